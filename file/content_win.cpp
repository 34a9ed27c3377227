// File_Read, File_Create, File_Create2 and File_Append (File_Replace is in
// replace_win.cpp).
#include <windows.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "file_functions.h"
#include "file_io_win.h"
#include "host_io.h"
#include "parameters.h"
#include "paths_win.h"
#include "result_tokens.h"
#include "text_bytes.h"

namespace kqfile {
namespace {

using fmx::FailureCode;

ScopedHandle ReadOpen(const std::string& path, DWORD* error) {
    return OpenChecked(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, error);
}

ScopedHandle CreateOpen(const std::string& path, DWORD* error) {
    return OpenChecked(path, GENERIC_WRITE, 0, CREATE_ALWAYS, error);
}

// *oldLength gets the length the file had, where the appended bytes start.
ScopedHandle AppendOpen(const std::string& path, LARGE_INTEGER* oldLength, DWORD* error) {
    ScopedHandle file = OpenChecked(path, GENERIC_WRITE, 0, OPEN_ALWAYS, error);
    LARGE_INTEGER zero = {};
    if (file.valid() && !SetFilePointerEx(file.get(), zero, oldLength, FILE_END)) {
        *error = FailureCode();
        return ScopedHandle();
    }
    return file;
}

// Writes the bytes and closes the file; 0 or the first Win32 error.
DWORD WriteAndClose(ScopedHandle& file, const std::string& bytes) {
    const DWORD written = WriteAll(file.get(), bytes.data(), bytes.size());
    const DWORD closed = file.Close();
    return written ? written : closed;
}

// File_Read takes a file larger than this straight into the result handle when its
// first piece of this size keeps some text after the conversion; every other file
// goes through a buffer of its own, read whole.
const size_t kHeadPiece = 64 * 1024;
// The rest comes into the result in pieces of this size, each converted in place
// while the processor's cache still holds it.
const size_t kResultPiece = 256 * 1024;

// Whether the address space has `size` bytes in one piece, as a buffer of the file
// needs: a file that does not fit fails as it always did, before the host is asked.
bool RoomFor(size_t size) {
    void* room = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
    if (!room) return false;
    VirtualFree(room, 0, MEM_RELEASE);
    return true;
}

// The result is sized to the file, the rest of the file read into it after the
// converted head and each piece converted in place (the converted text never runs
// ahead of the bytes read), then the result is cut to the converted length. Bytes
// after a zero byte are still read, so that a failing read fails the call however
// early the text ends. Returns 0 or the Win32 error.
DWORD ReadIntoResult(HANDLE file, size_t size, const char* head, size_t headSize, fmx::Handle result) {
    if (!RoomFor(size + 1)) return ERROR_NOT_ENOUGH_MEMORY;
    char* text = fmx::SizeResult(result, static_cast<uint32_t>(size));
    if (!text) return 0;  // the host has no room: the result stays as the host left it
    bool ended = false;
    size_t converted = fmx::ToHostCopy(head, static_cast<int32_t>(headSize), text, &ended);
    size_t done = headSize;
    while (done < size) {
        const size_t want = std::min(size - done, kResultPiece);
        size_t got = 0;
        if (DWORD error = ReadUpTo(file, text + done, want, &got)) return error;
        if (!ended) converted += fmx::ToHostCopy(text + done, static_cast<int32_t>(got), text + converted, &ended);
        done += got;
        if (got < want) break;  // the file shrank since its size was taken
    }
    // A host that cannot cut the result is asked to empty it: the bytes past the
    // text must not reach the caller.
    if (converted < size && !fmx::SizeResult(result, static_cast<uint32_t>(converted))) fmx::SizeResult(result, 0);
    return 0;
}

// Writes the file's text as the result (LFs dropped, ended at the first zero byte;
// an empty text writes nothing). Returns 0 or the Win32 error of the read.
DWORD ReadText(HANDLE file, fmx::Handle result) {
    size_t size = 0;
    if (DWORD error = SizeToHold(file, &size)) return error;
    if (size > kHeadPiece) {
        std::unique_ptr<char[]> head(new (std::nothrow) char[kHeadPiece]);
        if (!head) return ERROR_NOT_ENOUGH_MEMORY;
        size_t got = 0;
        if (DWORD error = ReadUpTo(file, head.get(), kHeadPiece, &got)) return error;
        if (fmx::ToHostLength(head.get(), static_cast<int32_t>(got)) > 0)
            return ReadIntoResult(file, size, head.get(), got, result);
        // Whether anything is left after a head that converts to nothing only the
        // whole file tells: read it again from its start.
        LARGE_INTEGER start = {};
        if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return FailureCode();
    }
    FileBytes text;
    if (DWORD error = ReadWhole(file, &text)) return error;
    fmx::WriteResultAsHostText(result, text.data.get(), static_cast<uint32_t>(text.size));
    return 0;
}

}  // namespace

void FileRead(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string path = fmx::Parameter(argument, 1);
    DWORD error = 0;
    ScopedHandle file = ReadOpen(path, &error);
    if (file.valid()) {
        error = ReadText(file.get(), result);
        const DWORD closed = file.Close();
        if (!error) error = closed;
    }
    // Whatever a failed read left in the result is overwritten.
    if (error) fmx::WriteResult(result, fmx::kFileNotFound);
}

void FileCreate(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string path = fmx::Parameter(argument, 1);
    const std::string content = fmx::ParameterRest(argument, 2);
    DWORD error = ReadOnlyRefusal(path);
    ScopedHandle file;
    if (!error) file = CreateOpen(path, &error);
    if (file.valid()) error = WriteAndClose(file, content);
    fmx::WriteResult(result, error ? CauseToken(error) : fmx::kOk);
}

void FileCreate2(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string path = fmx::Parameter(argument, 1);
    const std::string content = UpToZero(fmx::ParameterRest(argument, 2));
    // The conversions count the terminating zero, which is written too.
    auto wide = [](const std::string& text) {
        const int units = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
        std::u16string converted(units > 0 ? units : 1, u'\0');
        if (units > 0)
            MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, reinterpret_cast<wchar_t*>(&converted[0]), units);
        return converted;
    };
    if (DWORD error = ReadOnlyRefusal(path)) return fmx::WriteResult(result, CauseToken(error));
    const std::u16string widePath = wide(path);
    // Inheritable like the handles of OpenChecked.
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    ScopedHandle file(CreateFileW(reinterpret_cast<const wchar_t*>(widePath.c_str()), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return;  // a file that cannot be opened leaves the result empty
    const DWORD error = WriteAndClose(file, Utf16TextFileBytes(wide(content)));
    fmx::WriteResult(result, error ? CauseToken(error) : fmx::kOk);
}

void FileAppend(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string path = fmx::Parameter(argument, 1);
    const std::string content = CrToCrLf(fmx::ParameterRest(argument, 2));
    DWORD error = ReadOnlyRefusal(path);
    LARGE_INTEGER oldLength = {};
    ScopedHandle file;
    if (!error) file = AppendOpen(path, &oldLength, &error);
    if (file.valid()) {
        error = WriteAll(file.get(), content.data(), content.size());
        // A failed append leaves the file as it was, not with a fragment that a
        // retry would double.
        if (error && SetFilePointerEx(file.get(), oldLength, nullptr, FILE_BEGIN)) SetEndOfFile(file.get());
        const DWORD closed = file.Close();
        if (!error) error = closed;
    }
    fmx::WriteResult(result, error ? CauseToken(error) : fmx::kOk);
}

}  // namespace kqfile
