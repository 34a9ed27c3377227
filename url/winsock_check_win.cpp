#include <winsock2.h>
#include <windows.h>

#include "internet.h"
#include "winsock_check.h"

namespace urlfn {

WinsockCheck::WinsockCheck() {
    WSADATA data;
    if (WSAStartup(MAKEWORD(1, 1), &data) == 0) {
        if (data.wVersion == MAKEWORD(1, 1)) {
            started_ = true;
            return;
        }
        WSACleanup();
    }
    MessageBoxA(GetActiveWindow(), "Could not initialize Windows Sockets!",
                ApplicationName().c_str(), MB_ICONEXCLAMATION | MB_OK);
}

WinsockCheck::~WinsockCheck() {
    if (started_) WSACleanup();
}

}  // namespace urlfn
