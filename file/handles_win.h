// Owners of the Windows handles that the file functions open: every path out of a
// function closes them.
#pragma once
#include <windows.h>

#include <string>

namespace kqfile {

class ScopedHandle {
public:
    explicit ScopedHandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    ~ScopedHandle() { Close(); }
    ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = INVALID_HANDLE_VALUE; }
    ScopedHandle& operator=(ScopedHandle&& other) noexcept {
        if (this != &other) {
            Close();
            handle_ = other.handle_;
            other.handle_ = INVALID_HANDLE_VALUE;
        }
        return *this;
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE get() const { return handle_; }
    // Closes now; returns 0 or the Win32 error of the close.
    DWORD Close() {
        if (!valid()) return 0;
        const BOOL ok = CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return ok ? 0 : GetLastError();
    }

private:
    HANDLE handle_;
};

class ScopedFind {
public:
    ScopedFind(const std::string& pattern, WIN32_FIND_DATAA* data)
        : find_(FindFirstFileA(pattern.c_str(), data)) {}
    ~ScopedFind() {
        if (valid()) FindClose(find_);
    }
    ScopedFind(const ScopedFind&) = delete;
    ScopedFind& operator=(const ScopedFind&) = delete;

    bool valid() const { return find_ != INVALID_HANDLE_VALUE; }
    bool Next(WIN32_FIND_DATAA* data) { return FindNextFileA(find_, data) != 0; }

private:
    HANDLE find_;
};

// GetFullPathNameA without a length limit; empty when the path has no absolute
// form. *filePart (optional) gets the offset of the last component.
inline std::string FullPathName(const std::string& path, size_t* filePart = nullptr) {
    const DWORD needed = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return std::string();
    std::string full(needed, '\0');
    char* part = nullptr;
    const DWORD length = GetFullPathNameA(path.c_str(), needed, &full[0], &part);
    if (length == 0 || length >= needed) return std::string();
    if (filePart) *filePart = part ? static_cast<size_t>(part - full.data()) : length;
    full.resize(length);
    return full;
}

}  // namespace kqfile
