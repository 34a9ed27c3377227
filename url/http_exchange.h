// The form post's own HTTP/1.0 client over Windows Sockets.
#pragma once
#include <string>

namespace http {

// One request and its response over a new socket. Fails (false) when the scheme is
// not HTTP, the host is empty or does not resolve, the port is outside 1..65535, or
// Windows Sockets, the socket or the connection cannot be had; shows nothing.
// Otherwise true with the response body exactly as received: the header section is
// skipped, and a receive error, a time-out or the server's close ends the reading
// (what arrived counts). `body` null: a GET; otherwise a POST of these bytes.
bool HttpExchange(const std::string& address, const std::string& extraHeader,
                  const std::string* body, std::string* responseBody);

// With `post`, *text holds the form data on entry and is posted as
// application/x-www-form-urlencoded; otherwise a GET. On success the response body
// up to its first zero byte replaces *text. On failure shows the "Retrieve Failed"
// box, leaves *text as it was and returns false.
bool RetrieveByAddress(bool post, const std::string& address, std::string* text);

}  // namespace http
