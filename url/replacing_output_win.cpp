#include <windows.h>

#include "error_text.h"
#include "paths_win.h"
#include "replacing_output.h"

namespace kqurl {

namespace {

const size_t kWriteBlock = 1 << 16;

// "<path>.tmp", then "<path>.1.tmp", ...; a name too long for the folder's path
// becomes "~kq<n>.tmp" in the same folder.
std::string TemporaryName(const std::string& path, int attempt) {
    std::string name = attempt == 0 ? path + ".tmp" : path + "." + std::to_string(attempt) + ".tmp";
    if (name.size() < MAX_PATH) return name;
    return path.substr(0, path.find_last_of('\\') + 1) + "~kq" + std::to_string(attempt) + ".tmp";
}

}  // namespace

ReplacingOutput::~ReplacingOutput() {
    file_.Close();
    // Not put in place by Close(): the content is incomplete, so it goes.
    if (!temporary_.empty()) DeleteFileA(temporary_.c_str());
}

std::string ReplacingOutput::Describe(DWORD windowsError) const {
    return FileErrorDescription(CauseOfWindowsError(windowsError), path_);
}

bool ReplacingOutput::Create(std::string* error) {
    // The full path must exist and be shorter than MAX_PATH. A path that fails
    // this is reported as an invalid path (the system's own verdict on a path
    // that is too long), never as "No error occurred.".
    fullPath_ = fmx::FullPathName(path_);
    if (fullPath_.empty() || fullPath_.size() >= MAX_PATH) {
        *error = FileErrorDescription(FileCause::kBadPath, path_);
        return false;
    }
    // A folder, or a read-only file, is never replaced (a process with root rights
    // under Wine could otherwise write into it).
    const DWORD attributes = GetFileAttributesA(fullPath_.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
        *error = Describe(ERROR_ACCESS_DENIED);
        return false;
    }
    // The content goes to a new file beside it; the old file stays until the end.
    DWORD failure = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = TemporaryName(fullPath_, attempt);
        file_ = fmx::ScopedHandle(
            CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file_.valid()) {
            temporary_ = name;
            return true;
        }
        failure = GetLastError();
        if (failure != ERROR_FILE_EXISTS && failure != ERROR_ALREADY_EXISTS) break;
    }
    *error = Describe(failure);
    return false;
}

bool ReplacingOutput::Write(const char* bytes, size_t size, std::string* error) {
    pending_.append(bytes, size);
    return pending_.size() < kWriteBlock || Flush(error);
}

bool ReplacingOutput::Flush(std::string* error) {
    size_t done = 0;
    while (done < pending_.size()) {
        const size_t left = pending_.size() - done;
        const DWORD piece = left > kWriteBlock ? static_cast<DWORD>(kWriteBlock) : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(file_.get(), pending_.data() + done, piece, &written, nullptr)) {
            *error = Describe(GetLastError());
            return false;
        }
        if (written == 0) {  // nothing more fits
            *error = Describe(ERROR_DISK_FULL);
            return false;
        }
        done += written;
    }
    pending_.clear();
    return true;
}

bool ReplacingOutput::Close(std::string* error) {
    if (!Flush(error)) return false;
    DWORD failure = FlushFileBuffers(file_.get()) ? 0 : GetLastError();
    const DWORD closed = file_.Close();
    if (failure == 0) failure = closed;
    if (failure != 0) {
        *error = Describe(failure);
        return false;
    }
    // The whole content is on disk: it takes the output file's place in one rename.
    if (!MoveFileExA(temporary_.c_str(), fullPath_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        *error = Describe(GetLastError());
        return false;
    }
    temporary_.clear();
    return true;
}

}  // namespace kqurl
