// File_Replace: the new content goes to a temporary file beside the original,
// which then takes the original's place; the pause that tests meet before the swap.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "file_functions.h"
#include "file_io_win.h"
#include "host_io.h"
#include "paths_win.h"
#include "replace.h"

namespace kqfile {
namespace {

using fmx::FailureCode;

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
