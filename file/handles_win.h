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

// The code page's text of wide characters (for names the caller gave in it).
inline std::string Narrow(const wchar_t* text, int units) {
    if (units <= 0) return std::string();
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text, units, nullptr, 0, nullptr, nullptr);
    std::string narrow(bytes > 0 ? bytes : 0, '\0');
    if (bytes > 0) WideCharToMultiByte(CP_ACP, 0, text, units, &narrow[0], bytes, nullptr, nullptr);
    return narrow;
}

// The absolute form of an ANSI path without a length limit (the ANSI function
// stops at MAX_PATH, even for a short relative name in a deep current folder);
// empty when the path has none. *filePart (optional) gets the offset of the last
// component.
inline std::string FullPathName(const std::string& path, size_t* filePart = nullptr) {
    const int units = MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    if (units <= 0) return std::string();
    std::wstring wide(units, L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), &wide[0], units);
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return std::string();
    std::wstring full(needed, L'\0');
    wchar_t* part = nullptr;
    const DWORD length = GetFullPathNameW(wide.c_str(), needed, &full[0], &part);
    if (length == 0 || length >= needed) return std::string();
    const int partUnits = part ? static_cast<int>(part - full.data()) : static_cast<int>(length);
    if (filePart) *filePart = Narrow(full.data(), partUnits).size();
    return Narrow(full.data(), static_cast<int>(length));
}

}  // namespace kqfile
