#include "file_links.h"

#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <vector>

namespace kqtest {
namespace {

typedef const char*(__cdecl* WineVersionProc)();
typedef char*(__cdecl* UnixFileNameProc)(const wchar_t*);

// The Unix form of a Windows path (Wine only), or empty.
std::string UnixPath(const std::string& windowsPath) {
    UnixFileNameProc convert = reinterpret_cast<UnixFileNameProc>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!convert) return std::string();
    wchar_t wide[MAX_PATH * 2] = L"";
    MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide, MAX_PATH * 2);
    char* unixName = convert(wide);
    if (!unixName) return std::string();
    std::string result = unixName;
    HeapFree(GetProcessHeap(), 0, unixName);
    return result;
}

// Starts a Unix program under Wine, which runs ELF programs named by a path under
// "\\?\unix". Wine cannot report when such a program ends, so callers wait for
// its effect. False when it could not be started.
bool StartUnix(const std::string& program, const std::vector<std::string>& arguments) {
    std::string command = "\\\\?\\unix" + program;
    for (char& c : command)
        if (c == '/') c = '\\';
    for (const std::string& argument : arguments) command += " \"" + argument + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// Waits up to 10 s for a name to appear in its folder (or to go). Find-first, as
// Wine gives no attributes for a link to a device.
bool WaitForPath(const std::string& path, bool present) {
    for (int i = 0; i < 200; ++i) {
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA(path.c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) FindClose(find);
        if ((find != INVALID_HANDLE_VALUE) == present) return true;
        Sleep(50);
    }
    return false;
}

// A junction (mount-point reparse point) made the way Windows tools make one.
bool MakeJunction(const std::string& target, const std::string& link) {
    char full[MAX_PATH] = "";
    if (!GetFullPathNameA(target.c_str(), MAX_PATH, full, nullptr)) return false;
    if (!CreateDirectoryA(link.c_str(), nullptr)) return false;
    HANDLE handle = CreateFileA(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    bool made = false;
    if (handle != INVALID_HANDLE_VALUE) {
        wchar_t substitute[MAX_PATH + 8] = L"\\??\\";
        MultiByteToWideChar(CP_ACP, 0, full, -1, substitute + 4, MAX_PATH);
        wchar_t print[MAX_PATH] = L"";
        MultiByteToWideChar(CP_ACP, 0, full, -1, print, MAX_PATH);
        const WORD substituteBytes = static_cast<WORD>(wcslen(substitute) * 2);
        const WORD printBytes = static_cast<WORD>(wcslen(print) * 2);
        std::vector<BYTE> buffer(16 + substituteBytes + 2 + printBytes + 2, 0);
        BYTE* p = buffer.data();
        const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
        const WORD dataLength = static_cast<WORD>(buffer.size() - 8);
        const WORD printOffset = static_cast<WORD>(substituteBytes + 2);
        std::memcpy(p, &tag, 4);
        std::memcpy(p + 4, &dataLength, 2);
        std::memcpy(p + 10, &substituteBytes, 2);
        std::memcpy(p + 12, &printOffset, 2);
        std::memcpy(p + 14, &printBytes, 2);
        std::memcpy(p + 16, substitute, substituteBytes);
        std::memcpy(p + 16 + printOffset, print, printBytes);
        DWORD returned = 0;
        made = DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
                               nullptr, 0, &returned, nullptr) != 0;
        CloseHandle(handle);
    }
    if (!made) RemoveDirectoryA(link.c_str());
    return made;
}

}  // namespace

bool OnWine() {
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

bool MakeUnixLink(const std::string& unixTarget, const std::string& link) {
    // The link's folder exists; its Unix name plus the new last component.
    const size_t slash = link.find_last_of('\\');
    if (slash == std::string::npos) return false;
    const std::string folder = UnixPath(link.substr(0, slash));
    if (folder.empty()) return false;
    return StartUnix("/bin/ln", {"-s", unixTarget, folder + "/" + link.substr(slash + 1)}) &&
           WaitForPath(link, true);
}

bool RunUnixMaking(const std::string& windowsPath, const std::string& program,
                   const std::vector<std::string>& arguments) {
    const size_t slash = windowsPath.find_last_of('\\');
    if (slash == std::string::npos) return false;
    const std::string folder = UnixPath(windowsPath.substr(0, slash));
    if (folder.empty()) return false;
    const std::string unixPath = folder + "/" + windowsPath.substr(slash + 1);
    std::vector<std::string> filled;
    for (const std::string& argument : arguments) filled.push_back(argument == "%U" ? unixPath : argument);
    return StartUnix(program, filled) && WaitForPath(windowsPath, true);
}

bool RemoveTreeFromUnix(const std::string& windowsPath) {
    const std::string unixPath = UnixPath(windowsPath);
    if (unixPath.empty()) return false;
    return StartUnix("/bin/rm", {"-rf", unixPath}) && WaitForPath(windowsPath, false);
}

bool MakeFolderLink(const std::string& target, const std::string& link) {
    if (MakeJunction(target, link)) return true;
    if (!OnWine()) return false;
    // Wine 8 has no junctions; it shows a Unix symbolic link to a folder as a folder
    // with FILE_ATTRIBUTE_REPARSE_POINT.
    const std::string unixTarget = UnixPath(target);
    return !unixTarget.empty() && MakeUnixLink(unixTarget, link) &&
           (GetFileAttributesA(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool RemoveLinkOnly(const std::string& link) {
    const DWORD attributes = GetFileAttributesA(link.c_str());
    if (OnWine()) {
        // Wine's delete calls act on a Unix link's target; remove it from the Unix side.
        const size_t slash = link.find_last_of('\\');
        const std::string folder = UnixPath(link.substr(0, slash));
        return !folder.empty() && StartUnix("/bin/rm", {"-f", folder + "/" + link.substr(slash + 1)}) &&
               WaitForPath(link, false);
    }
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryA(link.c_str()) != 0
                                                   : DeleteFileA(link.c_str()) != 0;
}

}  // namespace kqtest
