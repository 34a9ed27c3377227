// Where the calendar opens: a process-wide screen point, 0,0 at load. The dispatcher
// sets it to the mouse pointer before ShowCalendar and ShowCalendar2.
#pragma once
#include <windows.h>

namespace calendar {
POINT& PopupPoint();
}
