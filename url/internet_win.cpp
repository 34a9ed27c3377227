#include <windows.h>
#include <wininet.h>

#include <vector>

#include "error_text.h"
#include "internet.h"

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
    return urlerr::CutDescription(std::move(text));
}

HINTERNET OpenSession() {
    return InternetOpenA(ApplicationName().c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
}

namespace {
const size_t kWriteBlock = 1 << 16;
}

OutputFile::~OutputFile() {
    if (file_ == INVALID_HANDLE_VALUE) return;
    // Not closed by Close(): the content is incomplete, so the file goes.
    CloseHandle(file_);
    DeleteFileA(fullPath_.c_str());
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
    file_ = CreateFileA(fullPath_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) {
        *error = Describe(GetLastError());
        return false;
    }
    return true;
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
    const HANDLE file = file_;
    file_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(file)) {
        *error = Describe(GetLastError());
        DeleteFileA(fullPath_.c_str());
        return false;
    }
    return true;
}

}  // namespace urlfn
