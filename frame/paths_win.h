// Paths and error codes as every plug-in needs them from the platform.
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>

namespace fmx {

// The calling thread's last Win32 error, never 0: ERROR_GEN_FAILURE stands in
// when a failed call left none, so that a failure can never read as success.
DWORD FailureCode();

// The code page's text as wide characters, and back (for names the caller gave
// in the code page). Empty in, empty out.
std::wstring Widen(const std::string& text);
std::string Narrow(const wchar_t* text, int units);

// The absolute form of a path, without the MAX_PATH limit of the ANSI function
// (which stops there even for a short relative name in a deep current folder);
// empty when the path has none. *filePart (optional) gets the offset of the last
// component in the returned text.
std::wstring FullPathName(const std::wstring& path, size_t* filePart = nullptr);
std::string FullPathName(const std::string& path, size_t* filePart = nullptr);

}  // namespace fmx
