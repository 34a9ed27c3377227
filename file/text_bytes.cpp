/*
 * Builds the byte forms of written texts: CR widened to CR LF, or UTF-16LE bytes behind an FF FE
 * mark with CR before each LF.
 */
#include "text_bytes.h"

#include <algorithm>

namespace kqfile {

std::string CrToCrLf(const std::string& text) {
    const size_t crs = static_cast<size_t>(std::count(text.begin(), text.end(), '\r'));
    std::string result;
    result.reserve(text.size() + crs);
    for (char c : text) {
        result += c;
        if (c == '\r') result += '\n';
    }
    return result;
}

std::string Utf16TextFileBytes(const std::u16string& units) {
    const size_t lfs = static_cast<size_t>(std::count(units.begin(), units.end(), u'\n'));
    std::string bytes;
    // Mark plus two bytes per unit and per added CR: three units with one LF give 2 + 2*4 = 10.
    bytes.reserve(2 + 2 * (units.size() + lfs));
    bytes += "\xFF\xFE";
    auto put = [&bytes](char16_t unit) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    };
    for (char16_t unit : units) {
        if (unit == u'\n') put(u'\r');
        put(unit);
    }
    return bytes;
}

}  // namespace kqfile
