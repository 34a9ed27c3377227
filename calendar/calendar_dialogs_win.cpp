// The calendar pop-ups: ShowCalendar (template 118, OK and "Abbrechen"),
// ShowCalendar2 and ShowCalendar3 (template 119, a click on a day confirms). Each
// runs one modal dialog whose creation parameter is a text buffer: it holds the text
// with the initial date on entry and the picked date after OK.
#include "calendar_dialogs.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "calendar_date.h"
#include "calendar_place.h"
#include "host_io.h"
#include "popup_point.h"

namespace calendar {
namespace {

const int kCalendarControl = 1004;
const WORD kTemplateWithButtons = 118;
const WORD kTemplateCalendarOnly = 119;
// The dialog keeps its buffer's address as a property under this integer atom.
const WORD kBufferAtom = 0xA0;
// Buffer of ShowCalendar and ShowCalendar2: parameter 1 is cut to its first 249
// bytes to fit.
const size_t kDialogBufferSize = 250;
const char kCancel[] = "<<CANCEL>>";

static_assert(kDialogBufferSize >= kDateTextCapacity, "the picked date must fit the buffer");

enum class Variant {
    kButtons,     // ShowCalendar
    kAtPointer,   // ShowCalendar2
    kHostWindow,  // ShowCalendar3
};

LPCSTR BufferProperty() { return MAKEINTATOM(kBufferAtom); }

// The month calendar's class comes from the common controls; the host need not
// have registered it. Registering again is harmless.
void EnsureDateClasses() {
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_DATE_CLASSES};
    InitCommonControlsEx(&classes);
}

// Parameter `number` of a text the dialog holds, converted with the calendar's table.
std::string TextParameter(const char* text, int16_t number, uint32_t max) {
    std::vector<char> buffer(static_cast<size_t>(max) + 1, '\0');
    uint32_t length = 0;
    fmx::ReadParameterFromText(text, number, max, buffer.data(), &length);
    return std::string(buffer.data(), length);
}

// Selects the date of a DD.MM.YYYY text. A text that is no date leaves the
// calendar's own selection (today): the control refuses it.
void SetInitialDate(HWND dialog, const std::string& text) {
    Date date;
    if (!ReadInitialDate(text, &date)) return;
    // SYSTEMTIME holds 16-bit fields; what does not fit is no date either.
    for (int field : {date.day, date.month, date.year})
        if (field < 0 || field > 0xFFFF) return;
    SYSTEMTIME selection = {};
    selection.wYear = static_cast<WORD>(date.year);
    selection.wMonth = static_cast<WORD>(date.month);
    selection.wDay = static_cast<WORD>(date.day);
    SendDlgItemMessageA(dialog, kCalendarControl, MCM_SETCURSEL, 0,
                        reinterpret_cast<LPARAM>(&selection));
}

// Top-left corner to (x, y). A corner on a monitor is kept exactly, even when the
// pop-up then runs past the screen's edge. A corner off every monitor (shifts far
// out of range) would hide a modal window that blocks the host: the pop-up goes
// wholly into the work area of the nearest monitor instead.
void MoveTo(HWND dialog, long x, long y) {
    const POINT corner = {x, y};
    Place place = {x, y};
    RECT size = {};
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!MonitorFromPoint(corner, MONITOR_DEFAULTTONULL) && GetWindowRect(dialog, &size) &&
        GetMonitorInfoA(MonitorFromPoint(corner, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& work = monitor.rcWork;
        place = IntoArea(place, size.right - size.left, size.bottom - size.top,
                         Area{work.left, work.top, work.right, work.bottom});
    }
    SetWindowPos(dialog, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE);
}

// The host window that ShowCalendar3 opens in: among the children of the active
// window's first child, the first whose title (its first 99 characters) contains
// `title`, else the last of them. Null when the active window has no grandchild.
HWND FindHostWindow(const std::string& title) {
    HWND active = GetActiveWindow();
    HWND child = active ? GetWindow(active, GW_CHILD) : nullptr;
    HWND candidate = child ? GetWindow(child, GW_CHILD) : nullptr;
    while (candidate) {
        char text[100] = "";
        GetWindowTextA(candidate, text, sizeof text);
        if (std::strstr(text, title.c_str())) return candidate;
        HWND next = GetWindow(candidate, GW_HWNDNEXT);
        if (!next) return candidate;
        candidate = next;
    }
    return nullptr;
}

// ShowCalendar3 reads its four parameters from its copy of the argument text.
void InitialiseInHostWindow(HWND dialog, const char* argument) {
    SetInitialDate(dialog, TextParameter(argument, 1, 255));
    HWND host = FindHostWindow(TextParameter(argument, 4, 255));
    const int dx = ReadShift(TextParameter(argument, 2, 10));
    const int dy = ReadShift(TextParameter(argument, 3, 10));
    RECT frame = {};
    if (host && GetWindowRect(host, &frame)) {
        // The frame's width is taken from its height metric on both axes.
        const Place place = InsideHostWindow(frame.left, frame.top, GetSystemMetrics(SM_CYFRAME),
                                             GetSystemMetrics(SM_CYCAPTION), dx, dy);
        MoveTo(dialog, place.x, place.y);
    } else {
        // No host window: the place of the last ShowCalendar or ShowCalendar2.
        MoveTo(dialog, PopupPoint().x, PopupPoint().y);
    }
}

void Initialise(HWND dialog, char* buffer, Variant variant) {
    SetPropA(dialog, BufferProperty(), buffer);
    if (variant == Variant::kHostWindow) {
        InitialiseInHostWindow(dialog, buffer);
    } else {
        SetInitialDate(dialog, buffer);
        MoveTo(dialog, PopupPoint().x, PopupPoint().y);
    }
}

// OK: the picked date goes over the buffer. Every buffer holds at least
// kDateTextCapacity bytes, room for any date the calendar can give.
void Confirm(HWND dialog) {
    SYSTEMTIME picked = {};
    if (!SendDlgItemMessageA(dialog, kCalendarControl, MCM_GETCURSEL, 0,
                             reinterpret_cast<LPARAM>(&picked))) {
        RemovePropA(dialog, BufferProperty());
        EndDialog(dialog, 0);  // no date to give: as a cancel
        return;
    }
    char* buffer = static_cast<char*>(GetPropA(dialog, BufferProperty()));
    if (buffer) {
        const std::string text = FormatDate(Date{picked.wDay, picked.wMonth, picked.wYear});
        lstrcpynA(buffer, text.c_str(), static_cast<int>(kDateTextCapacity));
    }
    RemovePropA(dialog, BufferProperty());
    EndDialog(dialog, 1);
}

void Cancel(HWND dialog) {
    RemovePropA(dialog, BufferProperty());
    EndDialog(dialog, 0);
}

// One procedure for the three pop-ups; it answers 0 to every message.
INT_PTR Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, Variant variant) {
    // Nothing may unwind through the dialog manager's frames.
    try {
        switch (message) {
            case WM_INITDIALOG:
                Initialise(dialog, reinterpret_cast<char*>(lParam), variant);
                break;
            case WM_CLOSE:
                PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                break;
            case WM_NOTIFY: {
                // A day picked with the mouse (not a move to another month) confirms.
                const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
                if (variant != Variant::kButtons && wParam == kCalendarControl && header &&
                    header->code == MCN_SELECT)
                    SendMessageA(dialog, WM_COMMAND, IDOK, 0);
                break;
            }
            case WM_COMMAND:
                if (wParam == IDOK)
                    Confirm(dialog);
                else if (wParam == IDCANCEL)
                    Cancel(dialog);
                break;
            default:
                break;
        }
    } catch (...) {
        Cancel(dialog);
    }
    return 0;
}

INT_PTR CALLBACK ButtonsProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return Procedure(dialog, message, wParam, lParam, Variant::kButtons);
}
INT_PTR CALLBACK AtPointerProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return Procedure(dialog, message, wParam, lParam, Variant::kAtPointer);
}
INT_PTR CALLBACK HostWindowProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return Procedure(dialog, message, wParam, lParam, Variant::kHostWindow);
}

// Runs the pop-up owned by the host's active window. Returns 1 after OK (the buffer
// holds the picked date), 0 after a cancel, -1 when no dialog could be made (the
// buffer is unchanged).
INT_PTR RunDialog(WORD templateId, DLGPROC procedure, HWND owner, char* buffer) {
    EnsureDateClasses();
    return DialogBoxParamA(fmx::CurrentRecord()->instance, MAKEINTRESOURCEA(templateId), owner,
                           procedure, reinterpret_cast<LPARAM>(buffer));
}

// The buffer's text after the dialog: "<<CANCEL>>" after a cancel, else the picked
// date, or the text handed in when no dialog could be made.
std::string Outcome(INT_PTR ended, const std::vector<char>& buffer) {
    if (ended == 0) return kCancel;
    const size_t length = std::find(buffer.begin(), buffer.end(), '\0') - buffer.begin();
    return std::string(buffer.data(), length);
}

// ShowCalendar and ShowCalendar2: at the pointer (taken by the dispatcher) plus
// the shifts of parameters 2 and 3.
void ShowAtPointer(fmx::Handle argument, fmx::Handle result, WORD templateId, DLGPROC procedure) {
    fmx::ArgumentLock lock(argument);
    HWND owner = GetActiveWindow();
    const std::string date = fmx::Parameter(argument, 1);
    const std::string dx = fmx::Parameter(argument, 2);
    const std::string dy = fmx::Parameter(argument, 3);
    POINT& point = PopupPoint();
    if (!dx.empty()) point.x = AddCoordinate(point.x, ReadShift(dx));
    if (!dy.empty()) point.y = AddCoordinate(point.y, ReadShift(dy));

    std::vector<char> buffer(kDialogBufferSize, '\0');
    std::memcpy(buffer.data(), date.data(), std::min(date.size(), kDialogBufferSize - 1));
    const INT_PTR ended = RunDialog(templateId, procedure, owner, buffer.data());
    fmx::WriteResult(result, Outcome(ended, buffer));
}

}  // namespace

void ShowCalendar(fmx::Handle argument, fmx::Handle result) {
    ShowAtPointer(argument, result, kTemplateWithButtons, ButtonsProcedure);
}

void ShowCalendar2(fmx::Handle argument, fmx::Handle result) {
    ShowAtPointer(argument, result, kTemplateCalendarOnly, AtPointerProcedure);
}

// The dialog gets the whole argument text, zero-terminated, and reads its
// parameters itself. The pop-up point is left as it is.
void ShowCalendar3(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    HWND owner = GetActiveWindow();
    const uint32_t size = fmx::HandleSize(argument);
    std::vector<char> buffer(std::max<size_t>(static_cast<size_t>(size) + 1, kDateTextCapacity), '\0');
    if (size > 0) std::memcpy(buffer.data(), *argument, size);
    const INT_PTR ended = RunDialog(kTemplateCalendarOnly, HostWindowProcedure, owner, buffer.data());
    fmx::WriteResult(result, Outcome(ended, buffer));
}

}  // namespace calendar
