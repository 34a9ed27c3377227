// The form post's own HTTP/1.0 client over Windows Sockets.
#pragma once
#include <string>

namespace kqurl {

enum class Exchange {
    kDone,      // the server answered and closed the connection
    kFailed,    // no connection, a time-out, a reset, a header section too long
    kNoMemory,  // the answer does not fit in memory
};

// One request and its response over a new socket, inside TLS for the scheme HTTPS
// (the system's TLS; the certificate must chain to a trusted root, be valid now
// and name the host); the caller holds a started fmx::WinsockStartup. The request
// bytes are the same for both schemes. Fails when the scheme is neither HTTP nor
// HTTPS, the TLS handshake or the certificate check fails, the host is empty or
// does not resolve, the port is outside 1..65535, the address holds a control
// byte, or the socket or the connection cannot be had; shows nothing. The whole
// exchange has one deadline, and each connect, send and receive its own time-out:
// when either expires, or the connection is reset, the exchange fails, whatever
// arrived. Only the server's
// clean close (over TLS: its close_notify) ends a good answer: then *responseBody is the body exactly as
// received (the header section skipped; it may be at most 64 KB). `body` null: a
// GET; otherwise a POST of these bytes.
Exchange HttpExchange(const std::string& address, const std::string& extraHeader,
                      const std::string* body, std::string* responseBody);

// With `post`, *text holds the form data on entry and is posted as
// application/x-www-form-urlencoded; otherwise a GET. When done, the response body
// up to its first zero byte replaces *text. Otherwise shows the "Retrieve Failed"
// box and leaves *text as it was.
Exchange RetrieveByAddress(bool post, const std::string& address, std::string* text);

}  // namespace kqurl
