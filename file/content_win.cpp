// File_Read, File_Create, File_Create2, File_Append and File_Replace.
#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "file_functions.h"
#include "file_error_cause.h"
#include "handles_win.h"
#include "host_io.h"
#include "replace.h"
#include "text_bytes.h"

namespace kqfile {
namespace {

const char kOk[] = "<<OK>>";
// The most a file may hold to be taken into memory (the result length is a 32-bit
// signed number); a 32-bit process usually runs out of address space earlier.
const ULONGLONG kMaxInMemory = 0x7FFFFFF0;
// Reads and writes go in pieces of this size: no call is too large for a network
// drive, none is per byte.
const DWORD kChunk = 16 * 1024 * 1024;

DWORD FailureCode() {
    const DWORD error = GetLastError();
    return error ? error : ERROR_GEN_FAILURE;
}

// Opens a file the way every content function does: paths of 260 characters or
// more are refused, the path is made absolute, the volume of a local path must
// answer, then CreateFileA. On failure the handle is invalid and *error says why.
ScopedHandle OpenChecked(const std::string& path, DWORD access, DWORD share, DWORD disposition,
                         DWORD* error) {
    *error = 0;
    if (path.size() >= MAX_PATH) {
        *error = ERROR_FILENAME_EXCED_RANGE;
        return ScopedHandle();
    }
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    if (length == 0) {
        *error = FailureCode();
        return ScopedHandle();
    }
    if (length >= MAX_PATH) {
        *error = ERROR_FILENAME_EXCED_RANGE;
        return ScopedHandle();
    }
    if (!PathIsUNCA(full)) {
        char root[MAX_PATH + 1];
        lstrcpynA(root, full, MAX_PATH);
        PathStripToRootA(root);
        PathAddBackslashA(root);
        if (!GetVolumeInformationA(root, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0)) {
            *error = FailureCode();
            return ScopedHandle();
        }
    }
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    ScopedHandle file(CreateFileA(path.c_str(), access, share, &inheritable, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) *error = FailureCode();
    return file;
}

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

// Running as an administrator (or as root under Wine) the platform lets a
// read-only file be opened for writing; these functions refuse it as Windows
// refuses everyone else.
DWORD ReadOnlyRefusal(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
    return (attributes & FILE_ATTRIBUTE_READONLY) ? ERROR_ACCESS_DENIED : 0;
}

// A sharing violation when some handle on the file does not share deletion.
DWORD RenameRefusal(const std::string& path) {
    ScopedHandle probe(CreateFileA(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                   nullptr));
    return probe.valid() ? 0 : FailureCode();
}

// Tests meet a File_Replace between its read and its swap: with the variable
// KQFILE_TEST_REPLACE_PAUSE naming events N.held and N.go that the test made, the
// call sets the first and waits (10 s at most) for the second. Without the
// variable, or without both events, nothing happens.
void TestPauseWhileHeld() {
    char name[96];
    const DWORD length = GetEnvironmentVariableA("KQFILE_TEST_REPLACE_PAUSE", name, sizeof name);
    if (length == 0 || length >= sizeof name) return;
    const std::string base(name, length);
    ScopedHandle held(OpenEventA(EVENT_MODIFY_STATE, FALSE, (base + ".held").c_str()));
    ScopedHandle go(OpenEventA(SYNCHRONIZE, FALSE, (base + ".go").c_str()));
    if (!held.valid() || !go.valid()) return;
    SetEvent(held.get());
    WaitForSingleObject(go.get(), 10000);
}

// A file's bytes, with room for a terminating zero (ToHostText needs it). Not
// zero-filled first: the read fills what is used.
struct FileBytes {
    std::unique_ptr<char[]> data;
    size_t size = 0;
};

// Reads the whole file into *content. Returns 0 or the Win32 error; a file too
// large to hold gives ERROR_FILE_TOO_LARGE or ERROR_NOT_ENOUGH_MEMORY.
DWORD ReadWhole(HANDLE file, FileBytes* content) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size)) return FailureCode();
    if (static_cast<ULONGLONG>(size.QuadPart) > kMaxInMemory) return ERROR_FILE_TOO_LARGE;
    const size_t n = static_cast<size_t>(size.QuadPart);
    content->data.reset(new (std::nothrow) char[n + 1]);
    if (!content->data) return ERROR_NOT_ENOUGH_MEMORY;
    size_t done = 0;
    while (done < n) {
        const DWORD want = static_cast<DWORD>(std::min<size_t>(n - done, kChunk));
        DWORD got = 0;
        if (!ReadFile(file, content->data.get() + done, want, &got, nullptr)) return FailureCode();
        if (got == 0) break;  // the file shrank since its size was taken
        done += got;
    }
    content->data[done] = '\0';
    content->size = done;
    return 0;
}

// Writes all bytes; 0 or the Win32 error (a short write counts as a full disk).
DWORD WriteAll(HANDLE file, const char* data, size_t size) {
    while (size > 0) {
        const DWORD want = static_cast<DWORD>(std::min<size_t>(size, kChunk));
        DWORD written = 0;
        if (!WriteFile(file, data, want, &written, nullptr)) return FailureCode();
        if (written != want) return ERROR_HANDLE_DISK_FULL;
        data += written;
        size -= written;
    }
    return 0;
}

// Writes the bytes and closes the file; 0 or the first Win32 error.
DWORD WriteAndClose(ScopedHandle& file, const std::string& bytes) {
    const DWORD written = WriteAll(file.get(), bytes.data(), bytes.size());
    const DWORD closed = file.Close();
    return written ? written : closed;
}

std::string CauseToken(DWORD error) { return ErrorToken(FileErrorCause(error)); }

// These functions write their token when it is longer than 1 byte.
void WriteToken(fmx::Handle result, const std::string& token) {
    if (token.size() > 1) fmx::WriteResult(result, token);
}

// A text parameter as a C string: it ends at its first zero byte.
std::string UpToZero(std::string text) {
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    return text;
}

// ---- File_Replace ----

// Collects the new content in a buffer and writes it to the file in large pieces;
// keeps the first error and writes nothing after it.
class FileSink : public ByteSink {
public:
    explicit FileSink(HANDLE file) : file_(file), buffer_(1024 * 1024) {}
    void Write(const char* data, size_t size) override {
        if (error_ || size == 0) return;
        if (used_ + size > buffer_.size()) {
            Flush();
            if (error_) return;
            if (size >= buffer_.size()) {
                error_ = WriteAll(file_, data, size);
                return;
            }
        }
        std::memcpy(buffer_.data() + used_, data, size);
        used_ += size;
    }
    // Writes what is buffered; returns the first error so far.
    DWORD Flush() {
        if (!error_ && used_ > 0) error_ = WriteAll(file_, buffer_.data(), used_);
        used_ = 0;
        return error_;
    }

private:
    HANDLE file_;
    std::vector<char> buffer_;
    size_t used_ = 0;
    DWORD error_ = 0;
};

// A temporary file beside the original; deleted again unless it was put in place.
class TemporaryFile {
public:
    ~TemporaryFile() {
        file.Close();
        if (!path.empty()) DeleteFileA(path.c_str());
    }
    void Release() { path.clear(); }
    std::string path;
    ScopedHandle file;
};

// Creates the temporary file under a name no existing file has: "<path>.tmp",
// else "<path>.1.tmp", "<path>.2.tmp", ... An existing file is never overwritten.
DWORD CreateTemporary(const std::string& path, TemporaryFile* temporary) {
    DWORD error = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = attempt == 0 ? path + ".tmp" : path + "." + std::to_string(attempt) + ".tmp";
        ScopedHandle file = OpenChecked(name, GENERIC_WRITE, 0, CREATE_NEW, &error);
        if (file.valid()) {
            temporary->path = name;
            temporary->file = std::move(file);
            return 0;
        }
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return error;
    }
    return error;
}

// Puts the temporary file in the place of `path`, which `held` keeps open.
// ReplaceFile swaps while the hold stands, so no writer gets in between. Where
// the platform refuses that while the file is open, the hold is given up just
// before a rename over it: a writer in that short gap makes the rename fail, its
// change is not overwritten. Returns 0 or the Win32 error, the file untouched;
// on success the temporary file's name is gone.
DWORD Swap(const std::string& path, TemporaryFile& temporary, ScopedHandle& held) {
    if (ReplaceFileA(path.c_str(), temporary.path.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                     nullptr))
        return 0;
    const DWORD refused = FailureCode();
    // The original is gone and the new content is still under its temporary name:
    // it must reach the name, or at least stay where it is.
    const bool originalGone = refused == ERROR_UNABLE_TO_MOVE_REPLACEMENT;
    if (DWORD error = held.Close()) {
        if (!originalGone) return error;
    }
    if (MoveFileExA(temporary.path.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    const DWORD error = FailureCode();
    if (originalGone) temporary.Release();
    return error;
}

// The lead bytes of the system's code page, or null for a single-byte code page.
const LeadBytes* SystemLeadBytes(LeadBytes* table) {
    CPINFO info;
    if (!GetCPInfo(CP_ACP, &info) || info.MaxCharSize < 2) return nullptr;
    table->fill(false);
    for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i]; i += 2)
        for (int b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; ++b) (*table)[b] = true;
    return table;
}

// Rewrites the file at `path` with every `find` replaced: the new content goes to a
// temporary file beside it, is flushed to disk and then takes the original's place
// in one rename. On any failure the original is untouched and the temporary file
// removed. Returns 0 or the Win32 error.
DWORD ReplaceInFile(const std::string& path, const std::string& find, const std::string& replacement,
                    size_t* count) {
    // Windows refuses to rename over a read-only file; say so before any work (a
    // process with root rights under Wine would otherwise replace it).
    if (DWORD error = ReadOnlyRefusal(path)) return error;
    // The source stays open from the read through the swap, shared for reading
    // (and for the swap itself) only: a writer (File_Append, another File_Replace,
    // any program) cannot change it meanwhile and gets a sharing violation, and one
    // that holds it open for writing already makes this call fail the same way.
    FileBytes content;
    DWORD error = 0;
    ScopedHandle source =
        OpenChecked(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING, &error);
    if (!source.valid()) return error;
    // A program that holds it without letting it be renamed keeps the swap out, as
    // Windows would; Wine's swap would not ask. Said before any work.
    if (DWORD refused = RenameRefusal(path)) return refused;
    if ((error = ReadWhole(source.get(), &content)) != 0) return error;

    TemporaryFile temporary;
    if ((error = CreateTemporary(path, &temporary)) != 0) return error;
    FileSink sink(temporary.file.get());
    LeadBytes leadTable;
    *count = ReplaceAll(content.data.get(), content.size, find, replacement, SystemLeadBytes(&leadTable), sink);
    if ((error = sink.Flush()) != 0) return error;
    if (!FlushFileBuffers(temporary.file.get())) return FailureCode();
    if (DWORD error = temporary.file.Close()) return error;
    TestPauseWhileHeld();
    if ((error = Swap(path, temporary, source)) != 0) return error;
    temporary.Release();
    return 0;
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
        fmx::WriteResult(result, "<<ERROR : 2>>");
        return;
    }
    const int32_t length = fmx::ToHostText(text.data.get(), static_cast<int32_t>(text.size));
    if (length > 0) fmx::WriteResultText(result, text.data.get(), static_cast<uint32_t>(length));
}

void FileCreate(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string path = fmx::Parameter(argument, 1);
    const std::string content = fmx::ParameterRest(argument, 2);
    DWORD error = ReadOnlyRefusal(path);
    ScopedHandle file;
    if (!error) file = CreateOpen(path, &error);
    if (file.valid()) error = WriteAndClose(file, content);
    WriteToken(result, error ? CauseToken(error) : kOk);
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
    if (DWORD error = ReadOnlyRefusal(path)) return WriteToken(result, CauseToken(error));
    const std::u16string widePath = wide(path);
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    ScopedHandle file(CreateFileW(reinterpret_cast<const wchar_t*>(widePath.c_str()), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return;  // a file that cannot be opened leaves the result empty
    const DWORD error = WriteAndClose(file, Utf16TextFileBytes(wide(content)));
    WriteToken(result, error ? CauseToken(error) : kOk);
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
    WriteToken(result, error ? CauseToken(error) : kOk);
}

void FileReplace(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string path = fmx::Parameter(argument, 1);
    const std::string find = UpToZero(fmx::Parameter(argument, 2));
    const std::string replacement = UpToZero(fmx::Parameter(argument, 3));
    size_t count = 0;
    const DWORD error = ReplaceInFile(path, find, replacement, &count);
    fmx::WriteResult(result, error ? CauseToken(error) : std::to_string(count));
}

}  // namespace kqfile
