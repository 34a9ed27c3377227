// KQ_Calendar: the dispatch table. The index is the name's string id minus 144.
#include "calendar_dialogs.h"
#include "plugin.h"
#include "popup_point.h"

namespace calendar {

POINT& PopupPoint() {
    static POINT point = {0, 0};
    return point;
}

}  // namespace calendar

namespace {

using fmx::FunctionEntry;

const FunctionEntry kFunctions[] = {
    {0, "KQCalendar-Version", fmx::VersionFunction},
    // 1: reserved (string 145), never routed to a function
    {2, "KQCalendar-ShowCalendar", calendar::ShowCalendar},
    {3, "KQCalendar-ShowCalendar2", calendar::ShowCalendar2},
    {4, "KQCalendar-ShowCalendar3", calendar::ShowCalendar3},
};

// ShowCalendar (2) and ShowCalendar2 (3) open at the pointer; ShowCalendar3 (4)
// keeps the point of the last of those calls.
void TakePopupPoint(uint32_t index) {
    if (index == 2 || index == 3) GetCursorPos(&calendar::PopupPoint());
}

}  // namespace

const fmx::PluginDescriptor fmx::kPlugin = {
    kFunctions,
    sizeof kFunctions / sizeof kFunctions[0],
    &fmx::kIdentity,
    "Software\\FileMaker\\FileMaker Pro\\5.5\\PlugIns\\Tarvex Plugin\\2.0v1",
    TakePopupPoint,
};
