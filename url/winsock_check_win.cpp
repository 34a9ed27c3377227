/*
 * Tells a URL function whether Windows Sockets started, warning the user in a message box before
 * reporting failure.
 */
#include <windows.h>

#include "internet.h"
#include "winsock_check.h"

namespace kqurl {

bool CheckWinsock(const fmx::WinsockStartup& start) {
    if (start.started()) return true;
    MessageBoxA(GetActiveWindow(), "Could not initialize Windows Sockets!", ApplicationName().c_str(),
                MB_ICONEXCLAMATION | MB_OK);
    // The calling function then returns at once without writing any result.
    return false;
}

}  // namespace kqurl
