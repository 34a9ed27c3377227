// Where a calendar pop-up opens: the shifts a designer passes and the place inside
// a host window. Pure arithmetic that saturates instead of overflowing.
#pragma once
#include <string>

namespace calendar {

// A shift in pixels as atoi reads it: an optional sign and digits, anything else
// ends the number, text that is no number is 0. Held to the range of an int.
int ReadShift(const std::string& text);

// a + b, held to the range of a 32-bit screen coordinate.
long AddCoordinate(long a, long b);

struct Place {
    long x;
    long y;
};

// Top-left corner of a pop-up inside a host window whose screen rectangle starts at
// (left, top): past the window's frame (frame + 2 on both axes) and its caption,
// then shifted by (dx, dy).
Place InsideHostWindow(long left, long top, int frame, int caption, int dx, int dy);

// A screen rectangle: left and top inside, right and bottom just past it.
struct Area {
    long left;
    long top;
    long right;
    long bottom;
};

// Top-left corner that puts a pop-up of width x height wholly inside `area`, moved
// the least distance from `place`; a pop-up larger than the area keeps its left and
// top edges on the area's.
Place IntoArea(Place place, long width, long height, const Area& area);

}  // namespace calendar
