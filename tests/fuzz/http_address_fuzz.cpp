// SplitHttpAddress on any bytes: no fault, the parts within their limits, and
// the path always the tail of the address as written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "http_address.h"
#include "http_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string address(reinterpret_cast<const char*>(data), size);
    // The parts must stay within their limits, scheme and host must hold no lowercase letters, and
    // the host only A-Z, digits, hyphen and dot.
    const kqurl::Address parts = kqurl::SplitHttpAddress(address);
    if (parts.scheme.size() > kqurl::kMaxScheme || parts.host.size() > kqurl::kMaxHost ||
        parts.path.size() > kqurl::kMaxPath)
        std::abort();
    for (char c : parts.scheme + parts.host)
        if (c >= 'a' && c <= 'z') std::abort();
    for (char c : parts.host)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.')) std::abort();
    // A path at the limit may have been cut short, so only a shorter path must end the address
    // exactly.
    if (parts.path.size() < kqurl::kMaxPath && address.compare(address.size() - parts.path.size(),
                                                              parts.path.size(), parts.path) != 0)
        std::abort();
    // An address without a colon must come out with the scheme HTTP.
    if (address.find(':') == std::string::npos && parts.scheme != "HTTP") std::abort();
    const std::string request = kqurl::BuildHttpRequest(parts, "", nullptr);
    if (request.compare(0, 4, "GET ") != 0) std::abort();
    return 0;
}
