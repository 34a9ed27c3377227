// The bytes of one HTTP/1.0 request of the form post's client.
#pragma once
#include <string>

#include "http_address.h"

namespace kqurl {

// The whole request: request line ("POST " when a body is given, even an empty one,
// else "GET "; an empty path is sent as "/"), the fixed Accept, Accept-Language,
// Accept-Encoding and User-Agent lines, "Content-Length" only for a body of one
// byte or more, "Host: " with the upper-case host (never the port), the extra
// header as given (it carries its own line end), the empty line, then the body.
std::string BuildHttpRequest(const Address& address, const std::string& extraHeader,
                             const std::string* body);

}  // namespace kqurl
