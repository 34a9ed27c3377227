// The calendar pop-ups, one handler per external function.
#pragma once
#include "host_record.h"

namespace calendar {

// Index 2: template 118 at the pointer; OK or "Abbrechen".
void ShowCalendar(fmx::Handle argument, fmx::Handle result);
// Index 3: template 119 at the pointer; a click on a day confirms.
void ShowCalendar2(fmx::Handle argument, fmx::Handle result);
// Index 4: template 119 inside a host window found by its title.
void ShowCalendar3(fmx::Handle argument, fmx::Handle result);

}  // namespace calendar
