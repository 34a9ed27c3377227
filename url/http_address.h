// Splitting a web address the way the form post's HTTP/1.0 client reads it.
#pragma once
#include <string>

namespace kqurl {

struct Address {
    std::string scheme;  // upper case, at most 19 characters; "HTTP" when none is named
    std::string host;    // upper case, without the port, at most 255 characters
    std::string path;    // as written, at most 1023 characters; may be empty
    int port = 80;       // atoi of the text after the host's ":"; when none, 443 for
                         // the scheme "HTTPS", 80 for any other
};

const size_t kMaxScheme = 19;
const size_t kMaxHost = 255;
const size_t kMaxPath = 1023;

// Never fails. The scheme is the text before the first ":" anywhere in the address
// (so "server:8080/x" has the scheme "SERVER"); "//" after it is skipped; the host
// part is the run of ASCII letters, digits, "-", "." and ":" that follows; the rest
// of the address, in its own case, is the path.
Address SplitHttpAddress(const std::string& address);

}  // namespace kqurl
