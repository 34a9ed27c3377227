// What may be handed to WinINet: the address of KQURL-Get and KQURL-ReadUrl, and
// the server, document path and credentials of their authenticated requests.
// Checked before any WinINet call, so that WinINet never sees an address it may
// fault on, nor a control byte it would send on as a request line.
#pragma once
#include <cstdint>
#include <string>

namespace kqurl {

// The WinINet error numbers whose descriptions a refused address gets.
const uint32_t kInvalidAddress = 12005;     // ERROR_INTERNET_INVALID_URL
const uint32_t kUnrecognizedScheme = 12006; // ERROR_INTERNET_UNRECOGNIZED_SCHEME

enum class Scheme { kNone, kHttp, kHttps, kFile, kOther };

// The scheme named before the first ":" (any case); kNone when there is no ":" or
// nothing before it.
Scheme SchemeOf(const std::string& address);

// True when the text holds a byte below 0x20 or the byte 0x7F.
bool HasControlBytes(const std::string& text);

// 0 when the address may be opened; otherwise kInvalidAddress (control bytes, no
// scheme, "http:"/"https:" without "//", an empty host, a port that is not a number
// from 1 to 65535) or kUnrecognizedScheme (anything but http, https and file).
uint32_t CheckAddress(const std::string& address);

// 0 when a server name may be connected to: not empty, no control bytes. (A whole
// address there is passed on and fails as a name that does not resolve.)
uint32_t CheckServerName(const std::string& server);

}  // namespace kqurl
