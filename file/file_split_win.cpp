// KQFile-File_Split: the splitter over the platform's files, and the handler.
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "file_functions.h"
#include "file_splitter.h"
#include "host_io.h"
#include "result_tokens.h"
#include "scoped_win.h"

namespace kqfile {
namespace {

// Reads the source for the splitter and remembers a failed read, because Read returns 0 both at
// the end of the file and on failure.
class Input : public SplitSource {
public:
    explicit Input(HANDLE handle) : file_(handle) {}
    size_t Read(char* buffer, size_t size) override {
        DWORD read = 0;
        if (!ReadFile(file_.get(), buffer, static_cast<DWORD>(size), &read, nullptr)) {
            // Lets WriteParts report kReadFailed instead of taking a broken read for the end of
            // the file.
            failed_ = true;
            return 0;
        }
        return read;
    }
    bool Failed() const override { return failed_; }

private:
    fmx::ScopedHandle file_;
    bool failed_ = false;
};

// A failed WriteFile returns 0, which WriteParts sees as a short write and reports as
// kWriteFailed.
class Output : public SplitPart {
public:
    explicit Output(HANDLE handle) : file_(handle) {}
    size_t Write(const char* bytes, size_t size) override {
        DWORD written = 0;
        if (!WriteFile(file_.get(), bytes, static_cast<DWORD>(size), &written, nullptr)) return 0;
        return written;
    }

private:
    fmx::ScopedHandle file_;
};

// Which file a handle holds: its volume and its number there.
struct FileIdentity {
    DWORD volume = 0, high = 0, low = 0;
    bool known = false;
    // Two identities match only when both are known, so a file that cannot be looked up, such as a
    // copy target that does not exist yet, never counts as the source.
    bool operator==(const FileIdentity& other) const {
        return known && other.known && volume == other.volume && high == other.high && low == other.low;
    }
};

FileIdentity IdentityOf(HANDLE handle) {
    FileIdentity identity;
    BY_HANDLE_FILE_INFORMATION info;
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) return identity;
    identity.volume = info.dwVolumeSerialNumber;
    identity.high = info.nFileIndexHigh;
    identity.low = info.nFileIndexLow;
    identity.known = true;
    return identity;
}

FileIdentity IdentityOf(const std::string& path) {
    // Only attributes are asked for, with every kind of sharing, so the open does not clash with
    // handles already open; backup semantics let a folder be identified too.
    fmx::ScopedHandle file(CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return IdentityOf(file.get());
}

class WindowsSplitPlatform : public SplitPlatform {
public:
    explicit WindowsSplitPlatform(const std::string& source)
        : splitMessage_(RegisterWindowMessageA("WM_SPLITMSG")), source_(IdentityOf(source)) {}

    // As a text-mode open for reading would: others may go on reading and writing.
    bool CanOpenForReading(const std::string& path) override {
        // The empty check makes Split refuse a source that SetSource never stored; the handle
        // opened here closes at once.
        return !path.empty() && fmx::ScopedHandle(OpenForReading(path)).valid();
    }
    uint64_t FileSize(const std::string& path) override {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
        // High word shifted up by 32: high 1, low 5 gives 4294967301.
        return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    // A destination that is the source itself (a link to it, say) is refused.
    bool CopyReplacing(const std::string& from, const std::string& to) override {
        if (IdentityOf(to) == IdentityOf(from)) return false;
        // FALSE lets an existing target be overwritten.
        return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
    }
    std::unique_ptr<SplitSource> OpenInput(const std::string& path) override {
        const HANDLE handle = OpenForReading(path);
        if (handle == INVALID_HANDLE_VALUE) return nullptr;
        return std::unique_ptr<SplitSource>(new Input(handle));
    }
    std::unique_ptr<SplitPart> CreateOutput(const std::string& path) override {
        // Opened without truncating, so that a part name that is the source file
        // itself (a link to it) is refused before a byte of the source is lost.
        const HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return nullptr;
        std::unique_ptr<SplitPart> output(new Output(handle));  // owns it from here
        // A part that is the source is dropped with its handle closed and the file untouched;
        // otherwise SetEndOfFile at position 0 empties a file left from an earlier run.
        if (IdentityOf(handle) == source_ || !SetEndOfFile(handle)) return nullptr;
        return output;
    }
    // Only ever a new file, removed by the platform when it is closed: a file of
    // the same name that was there before is never opened, let alone deleted.
    Probe ProbeWithNewFile(const std::string& file) override {
        // Delete-on-close needs DELETE access; share mode 0 keeps anyone else from opening the
        // probe meanwhile.
        fmx::ScopedHandle probe(CreateFileA(file.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        if (probe.valid()) return Probe::kCreatedAndRemoved;
        const DWORD error = GetLastError();
        // Both codes mean a file of that name exists, which also shows the folder exists.
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? Probe::kAlreadyThere
                                                                         : Probe::kCannotCreate;
    }
    bool CreateFolder(const std::string& folder) override {
        if (CreateDirectoryA(folder.c_str(), nullptr)) return true;
        // A failed create still succeeds when a folder of that name is already there; a file of
        // that name gives false.
        const DWORD attributes = GetFileAttributesA(folder.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    void PostSplitMessage(int32_t code) override {
        // Sent to every top-level window with wParam 1 and the error code as lParam.
        PostMessageA(HWND_BROADCAST, splitMessage_, 1, static_cast<LPARAM>(code));
    }

private:
    static HANDLE OpenForReading(const std::string& path) {
        return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    }

    UINT splitMessage_;
    FileIdentity source_;
};

}  // namespace

void FileSplit(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string source = fmx::Parameter(argument, 1);
    // Text that is not a number gives 0, which Split turns into kGeneralError.
    const uint32_t partSize = static_cast<uint32_t>(std::atol(fmx::Parameter(argument, 2).c_str()));
    const std::string destination = fmx::Parameter(argument, 3);

    WindowsSplitPlatform platform(source);
    FileSplitter splitter(platform);
    // The split still runs: with no path stored, Split raises kSourceMissing again.
    if (!splitter.SetSource(source))
        MessageBoxA(nullptr, "Error: File does not exist", "An error has occurred", MB_ICONERROR);
    splitter.SetDestination(destination);
    splitter.SetPartSize(partSize);
    const bool done = splitter.Split();
    // A code SplitMessage does not name, such as kReadFailed or the silent kGeneralError of a
    // failed one-part copy, gives "An error has occurred."
    fmx::WriteResult(result, done ? fmx::kOk : SplitMessage(splitter.errorCode()));
}

}  // namespace kqfile
