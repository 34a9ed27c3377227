// WinINet glue of KQURL-Get and KQURL-ReadUrl: the session, its time-outs and the
// text of a WinINet error.
#pragma once
#include <windows.h>
#include <wininet.h>

#include <string>

namespace kqurl {

// The plug-in module's file name without folder and extension ("KQ_URL").
std::string ApplicationName();

// The platform's text for a WinINet error (the WinINet module's messages, then
// the system's); for ERROR_INTERNET_EXTENDED_ERROR the server's last response
// text. Cut to 253 characters; a number the platform has no text for is named
// by its number ("Internet error 12345.").
std::string InternetErrorDescription(DWORD error);

// Every WinINet call of a retrieval passes this context value.
const DWORD_PTR kContext = 1;

// One session per call: the application name as agent, the preconfigured access,
// the time-outs of every connect, send and receive.
HINTERNET OpenSession();
// The same time-outs on a request (WinINet does not always pass them on).
bool SetTimeouts(HINTERNET handle);

}  // namespace kqurl
