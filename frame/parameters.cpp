#include "parameters.h"

#include <cstring>

namespace fmx {

uint32_t Extract(const char* text, size_t size, int16_t number, uint32_t max,
                 const fmx::CharTable& table, bool rest, char* buffer) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    int32_t separators = 0;
    uint32_t stored = 0;
    uint32_t length = 0;
    bool found = false;
    size_t j = 0;
    // Skip to the start of the wanted parameter in one pass: separators before it
    // are the only bytes that matter there.
    for (; j < size && !found && stored < max; ++j) {
        const unsigned char c = bytes[j];
        if (separators + 1 == number) {
            if (c == '|' && !rest && stored > 0) {
                found = true;
                length = stored;
                stored = 0;
            } else if (c == '|' && !rest) {
                // an empty parameter: nothing stored
            } else {
                buffer[stored++] = static_cast<char>(table[c]);
            }
        }
        if (c == '|' && stored == 0) ++separators;
    }
    if (j >= size && !found) length = stored;
    return length;
}

int32_t ToHostInPlace(char* text, int32_t length) {
    if (length <= 0) return length;
    int32_t out = 0;
    for (int32_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0x0A) continue;
        if (c == 0) break;
        text[out++] = static_cast<char>(fmx::kAnsiToHost[c]);
    }
    text[out] = 0;
    return out;
}

}  // namespace fmx
