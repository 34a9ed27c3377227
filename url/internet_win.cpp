#include <windows.h>
#include <wininet.h>

#include <vector>

#include "error_text.h"
#include "internet.h"
#include "network_limits.h"

namespace urlfn {

std::string ApplicationName() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ApplicationName), &module);
    std::vector<char> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameA(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::string();
        if (length < path.size()) {
            std::string name(path.data(), length);
            const size_t slash = name.find_last_of("\\/");
            if (slash != std::string::npos) name.erase(0, slash + 1);
            const size_t dot = name.rfind('.');
            if (dot != std::string::npos) name.resize(dot);
            return name;
        }
        path.resize(path.size() * 2);
    }
}

namespace {

std::string LastResponseText() {
    DWORD code = 0;
    DWORD size = 0;
    InternetGetLastResponseInfoA(&code, nullptr, &size);
    std::vector<char> text(size + 1, '\0');
    for (int attempt = 0; attempt < 3; ++attempt) {
        size = static_cast<DWORD>(text.size());
        if (InternetGetLastResponseInfoA(&code, text.data(), &size))
            return std::string(text.data(), size < text.size() ? size : text.size());
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::string();
        text.assign(size + 1, '\0');
    }
    return std::string();
}

}  // namespace

std::string InternetErrorDescription(DWORD error) {
    if (error == ERROR_INTERNET_EXTENDED_ERROR) return urlerr::CutDescription(LastResponseText());
    char* message = nullptr;
    // Both sources: the WinINet module's messages first, then the system's.
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM |
            FORMAT_MESSAGE_IGNORE_INSERTS,
        GetModuleHandleA("wininet.dll"), error, 0, reinterpret_cast<LPSTR>(&message), 0, nullptr);
    std::string text;
    if (length > 0 && message) text.assign(message, length);
    if (message) LocalFree(message);
    // A failure must never read like empty content: a number the platform has no
    // text for is named by its number.
    if (text.empty()) text = "Internet error " + std::to_string(error) + ".";
    return urlerr::CutDescription(std::move(text));
}

bool SetTimeouts(HINTERNET handle) {
    DWORD timeout = NetworkTimeoutMs();
    for (const DWORD option :
         {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT})
        if (!InternetSetOptionA(handle, option, &timeout, sizeof timeout)) return false;
    return true;
}

HINTERNET OpenSession() {
    HINTERNET session =
        InternetOpenA(ApplicationName().c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (session && !SetTimeouts(session)) {
        const DWORD error = GetLastError();
        InternetCloseHandle(session);
        SetLastError(error);
        return nullptr;
    }
    return session;
}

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

OutputFile::~OutputFile() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    // Not put in place by Close(): the content is incomplete, so it goes.
    if (!temporary_.empty()) DeleteFileA(temporary_.c_str());
}

std::string OutputFile::Describe(DWORD windowsError) const {
    return urlerr::FileErrorDescription(urlerr::CauseOfWindowsError(windowsError), path_);
}

bool OutputFile::Create(std::string* error) {
    // The full path must exist and be shorter than MAX_PATH. A path that fails
    // this is reported as an invalid path (the system's own verdict on a path
    // that is too long), never as "No error occurred.".
    const DWORD needed = path_.empty() ? 0 : GetFullPathNameA(path_.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        *error = urlerr::FileErrorDescription(urlerr::FileCause::kBadPath, path_);
        return false;
    }
    std::vector<char> full(needed + 1, '\0');
    const DWORD length = GetFullPathNameA(path_.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size() || length >= MAX_PATH) {
        *error = urlerr::FileErrorDescription(urlerr::FileCause::kBadPath, path_);
        return false;
    }
    fullPath_.assign(full.data(), length);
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
    for (int attempt = 0; attempt < 100 && file_ == INVALID_HANDLE_VALUE; ++attempt) {
        const std::string name = TemporaryName(fullPath_, attempt);
        file_ = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file_ != INVALID_HANDLE_VALUE) {
            temporary_ = name;
            return true;
        }
        failure = GetLastError();
        if (failure != ERROR_FILE_EXISTS && failure != ERROR_ALREADY_EXISTS) break;
    }
    *error = Describe(failure);
    return false;
}

bool OutputFile::Write(const char* bytes, size_t size, std::string* error) {
    pending_.append(bytes, size);
    return pending_.size() < kWriteBlock || Flush(error);
}

bool OutputFile::Flush(std::string* error) {
    size_t done = 0;
    while (done < pending_.size()) {
        const size_t left = pending_.size() - done;
        const DWORD piece = left > kWriteBlock ? static_cast<DWORD>(kWriteBlock) : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(file_, pending_.data() + done, piece, &written, nullptr)) {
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

bool OutputFile::Close(std::string* error) {
    if (!Flush(error)) return false;
    DWORD failure = FlushFileBuffers(file_) ? 0 : GetLastError();
    if (!CloseHandle(file_) && failure == 0) failure = GetLastError();
    file_ = INVALID_HANDLE_VALUE;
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

}  // namespace urlfn
