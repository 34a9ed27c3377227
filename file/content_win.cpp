// File_Read, File_Create, File_Create2 and File_Append (File_Replace is in
// replace_win.cpp).
#include <windows.h>

#include <string>

#include "file_functions.h"
#include "file_io_win.h"
#include "host_io.h"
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

}  // namespace

void FileRead(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string path = fmx::Parameter(argument, 1);
    FileBytes text;
    DWORD error = 0;
    {
        ScopedHandle file = ReadOpen(path, &error);
        if (file.valid()) {
            error = ReadWhole(file.get(), &text);
            if (!error) error = file.Close();
        }
    }
    if (error) {
        fmx::WriteResult(result, fmx::kFileNotFound);
        return;
    }
    fmx::WriteResultAsHostText(result, text.data.get(), static_cast<uint32_t>(text.size));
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
