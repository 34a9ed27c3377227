// Owners of the Windows handles that the file functions open, and a path helper.
#pragma once
#include <windows.h>

#include <string>

#include "scoped_win.h"

namespace kqfile {

using fmx::ScopedHandle;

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
