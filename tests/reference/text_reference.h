// Byte-by-byte references of the frame's text conversions, for the tests and the
// fuzz target that hold the fast block-at-a-time versions against them.
#pragma once
#include <cstddef>
#include <string>

#include "parameters.h"

namespace reference {

// The result conversion one byte at a time: LF dropped, converted, cut at zero.
inline std::string ToHost(const std::string& in) {
    std::string out;
    for (unsigned char c : in) {
        if (c == 0x0A) continue;
        if (c == 0) break;
        out.push_back(static_cast<char>(fmx::kAnsiToHost[c]));
    }
    return out;
}

// Parameter `number` to the end of the text, one byte at a time; 0 bytes when it
// holds more than max.
inline std::string Rest(const std::string& in, int number, size_t max, const fmx::CharTable& table) {
    size_t start = 0;
    for (int field = 1; field < number; ++field) {
        const size_t bar = in.find('|', start);
        if (bar == std::string::npos) return "";
        start = bar + 1;
    }
    if (start >= in.size() || in.size() - start > max) return "";
    std::string out;
    for (size_t i = start; i < in.size(); ++i) out.push_back(static_cast<char>(table[static_cast<unsigned char>(in[i])]));
    return out;
}

}  // namespace reference
