/*
 * Each sum is widened to 64 bits and passed through Clamp, so shifts, frames and areas combine
 * without overflow. ReadShift's result feeds AddCoordinate, and InsideHostWindow and IntoArea
 * build on AddCoordinate and Clamp.
 */
#include "calendar_place.h"

#include <cctype>
#include <cstdint>

namespace calendar {
namespace {

int64_t Clamp(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return value;
}

}  // namespace

int ReadShift(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping once past 2^32 keeps value small enough to negate; "99999999999" thus ends as
        // INT32_MAX.
        if (value > INT64_C(1) << 32) break;  // far past any int: clamped below
    }
    return static_cast<int>(Clamp(negative ? -value : value));
}

long AddCoordinate(long a, long b) {
    return static_cast<long>(Clamp(static_cast<int64_t>(a) + static_cast<int64_t>(b)));
}

Place InsideHostWindow(long left, long top, int frame, int caption, int dx, int dy) {
    // With frame 4 the border is 6, added to both left and top.
    const long border = AddCoordinate(frame, 2);
    return Place{AddCoordinate(AddCoordinate(left, border), dx),
                 AddCoordinate(AddCoordinate(AddCoordinate(top, border), caption), dy)};
}

Place IntoArea(Place place, long width, long height, const Area& area) {
    auto fit = [](int64_t start, int64_t size, int64_t low, int64_t high) {
        // Example: start 1900, size 300, area 0 to 1920 gives 1620; a size wider than the area
        // then falls below low and is pinned there.
        if (start + size > high) start = high - size;
        if (start < low) start = low;
        return static_cast<long>(Clamp(start));
    };
    return Place{fit(place.x, width, area.left, area.right), fit(place.y, height, area.top, area.bottom)};
}

}  // namespace calendar
