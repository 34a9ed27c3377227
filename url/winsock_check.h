// The URL functions' check that Windows Sockets 1.1 is there. Each function holds
// one fmx::WinsockStartup for the length of its call, the form post's own
// exchange included: nothing is started while the plug-in is being loaded (the
// loader lock is held then).
#pragma once
#include "scoped_win.h"

namespace kqurl {

// start.started(); when false, first shows "Could not initialize Windows Sockets!".
bool CheckWinsock(const fmx::WinsockStartup& start);

}  // namespace kqurl
