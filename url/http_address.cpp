/*
 * Splits an address into scheme, host, port and path in one pass over an upper-cased copy, never
 * failing. Scheme and host come from the copy, while the path is taken from the original at the
 * same index so that it keeps its case. The port is read the way atoi reads it, and each field is
 * cut to its limit at the end.
 */
#include "http_address.h"

#include <climits>

namespace kqurl {

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool InHostPart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.' || c == ':';
}

// The C runtime's atoi over the port text: optional sign, leading digits, 0 when
// there are none. Out-of-range values are clamped instead of overflowing.
int ReadPort(const std::string& text) {
    size_t i = 0;
    bool negative = false;
    // One sign is allowed; "+" and "-" both advance past it.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The value is held at INT_MAX + 1 so that it cannot overflow; after negation a very long
        // negative number then ends at INT_MIN, and a positive one is cut to INT_MAX below.
        if (value > INT_MAX) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::string Cut(std::string text, size_t max) {
    if (text.size() > max) text.resize(max);
    return text;
}

}  // namespace

Address SplitHttpAddress(const std::string& address) {
    std::string upper(address);
    for (char& c : upper) c = Upper(c);

    Address parts;
    size_t rest = 0;
    const size_t colon = upper.find(':');
    if (colon != std::string::npos) {
        parts.scheme = upper.substr(0, colon);
        rest = colon + 1;
    } else {
        parts.scheme = "HTTP";
    }
    if (upper.compare(rest, 2, "//") == 0) rest += 2;

    size_t end = rest;
    while (end < upper.size() && InHostPart(upper[end])) ++end;
    std::string hostPart = upper.substr(rest, end - rest);
    // The copy has the same length as address, so end indexes both.
    parts.path = address.substr(end);

    // The first ":" in the host part is taken, and ReadPort stops at the next non-digit: "H:80:90"
    // gives the port 80 and the host "H".
    const size_t portColon = hostPart.find(':');
    if (portColon != std::string::npos) {
        parts.port = ReadPort(hostPart.substr(portColon + 1));
        hostPart.resize(portColon);
    } else if (parts.scheme == "HTTPS") {
        parts.port = 443;
    }
    parts.host = hostPart;

    // The cuts come after the port choice, which saw the whole scheme.
    parts.scheme = Cut(parts.scheme, kMaxScheme);
    parts.host = Cut(parts.host, kMaxHost);
    parts.path = Cut(parts.path, kMaxPath);
    return parts;
}

}  // namespace kqurl
