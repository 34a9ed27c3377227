/*
 * Decides whether an address or a server name may be passed on, answering 0 or a WinINet error
 * number. CheckAddress runs its checks in a fixed order: control bytes, then the scheme from
 * SchemeOf, then, for http and https only, the "//" and the authority. ValidAuthority splits the
 * authority at its last "@" and leaves the port text to ValidPort. The scheme test and the port
 * test compare ASCII characters directly, without locale.
 */
#include "address_check.h"

namespace kqurl {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True when text equals lower apart from ASCII case; lower must already be lower case. Both must
// end together, so "HTTPS" against "http" fails because lower[4] is the terminator.
bool SameText(const std::string& text, const char* lower) {
    size_t i = 0;
    for (; i < text.size() && lower[i]; ++i)
        if (Lower(text[i]) != lower[i]) return false;
    return i == text.size() && !lower[i];
}

// The port text after a host's ":": empty (the scheme's port) or 1 to 65535.
bool ValidPort(const std::string& text) {
    if (text.empty()) return true;
    // Six or more characters are refused before summing, which also keeps value small; "000080"
    // therefore fails even though its number is 80.
    if (text.size() > 5) return false;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

// "[user[:password]@]host[:port]" of an http or https address.
bool ValidAuthority(const std::string& authority) {
    // The last "@" is taken, so an "@" inside the password stays out of the host: "u:p@ss@host"
    // leaves "host".
    const size_t at = authority.rfind('@');
    const std::string hostPort = at == std::string::npos ? authority : authority.substr(at + 1);
    if (hostPort.empty()) return false;
    if (hostPort[0] == '[') {  // an IPv6 literal
        const size_t close = hostPort.find(']');
        // close == 1 is the empty literal "[]"; what lies between the brackets is not checked.
        if (close == std::string::npos || close == 1) return false;
        if (close + 1 == hostPort.size()) return true;
        // Only ":port" may follow "]"; for "[::1]:" close + 2 equals the size, the port text is
        // empty and is accepted.
        return hostPort[close + 1] == ':' && ValidPort(hostPort.substr(close + 2));
    }
    const size_t colon = hostPort.find(':');
    // An empty host before the port, as in ":80".
    if (colon == 0) return false;
    // "host:" gives empty port text and passes; "a:b:c" hands "b:c" to ValidPort, which refuses
    // it.
    return colon == std::string::npos || ValidPort(hostPort.substr(colon + 1));
}

}  // namespace

Scheme SchemeOf(const std::string& address) {
    const size_t colon = address.find(':');
    if (colon == std::string::npos || colon == 0) return Scheme::kNone;
    const std::string scheme = address.substr(0, colon);
    if (SameText(scheme, "http")) return Scheme::kHttp;
    if (SameText(scheme, "https")) return Scheme::kHttps;
    if (SameText(scheme, "file")) return Scheme::kFile;
    return Scheme::kOther;
}

bool HasControlBytes(const std::string& text) {
    for (char c : text) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) return true;
    }
    return false;
}

uint32_t CheckAddress(const std::string& address) {
    if (HasControlBytes(address)) return kInvalidAddress;
    const Scheme scheme = SchemeOf(address);
    if (scheme == Scheme::kNone) return kInvalidAddress;
    if (scheme == Scheme::kOther) return kUnrecognizedScheme;
    // "file:" is five characters, so anything longer, such as "file:x", passes with no further
    // check.
    if (scheme == Scheme::kFile) return address.size() > 5 ? 0 : kInvalidAddress;
    // The ":" is known to exist because SchemeOf did not return kNone.
    const size_t start = address.find(':') + 1;
    if (address.compare(start, 2, "//") != 0) return kInvalidAddress;
    const size_t end = address.find_first_of("/?#\\", start + 2);
    const std::string authority =
        address.substr(start + 2, end == std::string::npos ? std::string::npos : end - start - 2);
    return ValidAuthority(authority) ? 0 : kInvalidAddress;
}

uint32_t CheckServerName(const std::string& server) {
    return server.empty() || HasControlBytes(server) ? kInvalidAddress : 0;
}

}  // namespace kqurl
