/*
 * Sets up WinINet sessions and describes WinINet errors. OpenSession names its agent after the
 * module through ApplicationName and applies SetTimeouts, closing the session again when that
 * fails. InternetErrorDescription turns an error number into text, taking the server's last
 * response for the extended error.
 */
#include <windows.h>
#include <wininet.h>

#include <vector>

#include "error_text.h"
#include "internet.h"
#include "network_limits.h"

namespace kqurl {

std::string ApplicationName() {
    HMODULE module = nullptr;
    // FROM_ADDRESS finds the module holding this function rather than the host executable;
    // UNCHANGED_REFCOUNT needs no later FreeLibrary. If the call fails, module stays null and the
    // executable's name is read instead.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ApplicationName), &module);
    std::vector<char> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameA(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::string();
        // A length equal to the buffer size means the name was cut, so the buffer is doubled and
        // the call repeated.
        if (length < path.size()) {
            std::string name(path.data(), length);
            const size_t slash = name.find_last_of("\\/");
            if (slash != std::string::npos) name.erase(0, slash + 1);
            // The extension is taken only after the folder is removed, so dots in folder names
            // don't count: "C:\p\KQ_URL.fmx" gives "KQ_URL".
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
    // Called with no buffer to learn the size the text needs.
    InternetGetLastResponseInfoA(&code, nullptr, &size);
    std::vector<char> text(size + 1, '\0');
    for (int attempt = 0; attempt < 3; ++attempt) {
        size = static_cast<DWORD>(text.size());
        if (InternetGetLastResponseInfoA(&code, text.data(), &size))
            return std::string(text.data(), size < text.size() ? size : text.size());
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::string();
        // The response text may change between calls, so a buffer too small is resized from the
        // returned size and retried, at most three times.
        text.assign(size + 1, '\0');
    }
    return std::string();
}

}  // namespace

std::string InternetErrorDescription(DWORD error) {
    if (error == ERROR_INTERNET_EXTENDED_ERROR) return CutDescription(LastResponseText());
    char* message = nullptr;
    // Both sources: the WinINet module's messages first, then the system's.
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM |
            FORMAT_MESSAGE_IGNORE_INSERTS,
        GetModuleHandleA("wininet.dll"), error, 0, reinterpret_cast<LPSTR>(&message), 0, nullptr);
    std::string text;
    if (length > 0 && message) text.assign(message, length);
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the caller free the message with LocalFree.
    if (message) LocalFree(message);
    // A failure must never read like empty content: a number the platform has no
    // text for is named by its number.
    if (text.empty()) text = "Internet error " + std::to_string(error) + ".";
    return CutDescription(std::move(text));
}

bool SetTimeouts(HINTERNET handle) {
    // The same single value serves all three options, each given by address.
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
        // InternetCloseHandle may change the last error, so the option's failure is restored for
        // the caller.
        SetLastError(error);
        return nullptr;
    }
    return session;
}

}  // namespace kqurl
