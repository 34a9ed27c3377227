/*
 * Converts between the ANSI code page and UTF-16, and resolves absolute paths through
 * GetFullPathNameW. The narrow overload widens the path, resolves it and narrows it back. Each
 * function returns an empty string on empty input or on failure.
 */
#include "paths_win.h"

namespace fmx {

DWORD FailureCode() {
    const DWORD error = GetLastError();
    return error ? error : ERROR_GEN_FAILURE;
}

std::wstring Widen(const std::string& text) {
    if (text.empty()) return std::wstring();
    // First a length query, then the conversion into a buffer of exactly that many units; if the
    // query fails, the result is empty.
    const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(units > 0 ? units : 0, L'\0');
    if (units > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], units);
    return wide;
}

std::string Narrow(const wchar_t* text, int units) {
    if (units <= 0) return std::string();
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text, units, nullptr, 0, nullptr, nullptr);
    std::string narrow(bytes > 0 ? bytes : 0, '\0');
    if (bytes > 0) WideCharToMultiByte(CP_ACP, 0, text, units, &narrow[0], bytes, nullptr, nullptr);
    return narrow;
}

std::wstring FullPathName(const std::wstring& path, size_t* filePart) {
    if (path.empty()) return std::wstring();
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return std::wstring();
    std::wstring full(needed, L'\0');
    wchar_t* part = nullptr;
    const DWORD length = GetFullPathNameW(path.c_str(), needed, &full[0], &part);
    // The first call gives the size including the terminator. A second result of 0, or one not
    // below that size, is treated as failure.
    if (length == 0 || length >= needed) return std::wstring();
    // When the path ends in a separator the file part comes back null, so the offset becomes the
    // full length.
    if (filePart) *filePart = part ? static_cast<size_t>(part - full.data()) : length;
    full.resize(length);
    return full;
}

std::string FullPathName(const std::string& path, size_t* filePart) {
    size_t widePart = 0;
    const std::wstring full = FullPathName(Widen(path), &widePart);
    if (full.empty()) return std::string();
    // The offset is found by narrowing the text before it, because one wide unit may become
    // several bytes in the code page.
    if (filePart) *filePart = Narrow(full.data(), static_cast<int>(widePart)).size();
    return Narrow(full.data(), static_cast<int>(full.size()));
}

}  // namespace fmx
