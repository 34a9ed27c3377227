/*
 * Encodes bytes three at a time into four characters of kAlphabet, padding the last group with
 * "="; the Basic header joins user and password with ":" before encoding.
 */
#include "base64.h"

#include <cstdint>

namespace kqurl {

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string EncodeBase64(const void* bytes, size_t length) {
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    for (size_t i = 0; i < length; i += 3) {
        // count is 1 or 2 only for the last group; its missing bytes read as zero.
        const size_t count = length - i < 3 ? length - i : 3;
        const uint32_t b0 = in[i];
        const uint32_t b1 = count > 1 ? in[i + 1] : 0;
        const uint32_t b2 = count > 2 ? in[i + 2] : 0;
        out += kAlphabet[b0 >> 2];
        out += kAlphabet[((b0 & 0x03) << 4) | (b1 >> 4)];
        // For the single byte "M" (0x4D): 0x4D >> 2 is 19, "T"; (0x4D & 3) << 4 is 16, "Q"; then
        // "==", giving "TQ==".
        out += count > 1 ? kAlphabet[((b1 & 0x0F) << 2) | (b2 >> 6)] : '=';
        out += count > 2 ? kAlphabet[b2 & 0x3F] : '=';
    }
    return out;
}

std::string BuildBasicAuthorization(const std::string& user, const std::string& password) {
    const std::string joined = user + ":" + password;
    return "Authorization: Basic " + EncodeBase64(joined.data(), joined.size());
}

}  // namespace kqurl
