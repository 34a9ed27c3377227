// The calendar pop-ups through the export, under Xvfb. The pop-up runs modally on
// the test's thread; a watcher thread finds it, checks it and drives it with real
// mouse and keyboard input, as a person would.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "plugin_test.h"

namespace {

using kqtest::CallByName;
using kqtest::LoadPlugin;

const int kCalendar = 1004;
const char kCancel[] = "<<CANCEL>>";
const DWORD kPopupTimeoutMs = 15000;

std::string DateText(int day, int month, int year) {
    char text[40];
    std::snprintf(text, sizeof text, "%.2d.%.2d.%d", day, month, year);
    return text;
}

std::string Today() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return DateText(now.wDay, now.wMonth, now.wYear);
}

// ---- input as a person gives it --------------------------------------------------

void SendInputs(std::vector<INPUT> inputs) {
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs);

// The pointer moved there first, then one press and release.
void ClickAt(POINT screen) {
    SetCursorPos(screen.x, screen.y);
    WaitUntil([&] {
        POINT at = {};
        return GetCursorPos(&at) && at.x == screen.x && at.y == screen.y;
    }, 1000);
    INPUT down = {};
    down.type = INPUT_MOUSE;
    down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    INPUT up = down;
    up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInputs({down, up});
}

void PressKeys(std::initializer_list<WORD> keys) {
    std::vector<INPUT> inputs;
    for (WORD key : keys) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        inputs.push_back(input);
    }
    for (auto it = keys.end(); it != keys.begin();) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = *--it;
        input.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    SendInputs(inputs);
}

POINT CenterOf(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

void ClickButton(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    ASSERT_TRUE(button) << "no button " << id;
    ClickAt(CenterOf(button));
}

// ---- reading the month calendar from the watcher's thread -------------------------

bool HitTest(HWND calendar, POINT client, MCHITTESTINFO* info) {
    *info = MCHITTESTINFO();
    info->cbSize = MCHITTESTINFO_V1_SIZE;
    info->pt = client;
    DWORD_PTR answer = 0;
    return SendMessageTimeoutA(calendar, MCM_HITTEST, 0, reinterpret_cast<LPARAM>(info),
                               SMTO_ABORTIFHUNG, 2000, &answer) != 0;
}

// Screen point in the middle of the first part of the calendar that `wanted`
// accepts, found by hit-testing its client area.
bool FindInCalendar(HWND calendar, const std::function<bool(const MCHITTESTINFO&)>& wanted,
                    POINT* screen, MCHITTESTINFO* found = nullptr) {
    RECT client = {};
    GetClientRect(calendar, &client);
    const int step = 2;
    for (int y = 0; y < client.bottom; y += step) {
        for (int x = 0; x < client.right; x += step) {
            MCHITTESTINFO info;
            if (!HitTest(calendar, POINT{x, y}, &info) || !wanted(info)) continue;
            // Extend along the row and the column to find the part's middle.
            int right = x, bottom = y;
            MCHITTESTINFO probe;
            while (right + step < client.right && HitTest(calendar, POINT{right + step, y}, &probe) &&
                   wanted(probe))
                right += step;
            while (bottom + step < client.bottom &&
                   HitTest(calendar, POINT{x, bottom + step}, &probe) && wanted(probe))
                bottom += step;
            POINT middle = {(x + right) / 2, (y + bottom) / 2};
            if (found) HitTest(calendar, middle, found);
            ClientToScreen(calendar, &middle);
            *screen = middle;
            return true;
        }
    }
    return false;
}

// A day of the month the calendar shows (not a trailing day of the next or last).
bool FindDay(HWND calendar, int day, POINT* screen, SYSTEMTIME* date = nullptr) {
    MCHITTESTINFO found;
    if (!FindInCalendar(calendar,
                        [day](const MCHITTESTINFO& i) {
                            return i.uHit == MCHT_CALENDARDATE && i.st.wDay == day;
                        },
                        screen, &found))
        return false;
    if (date) *date = found.st;
    return true;
}

bool FindPart(HWND calendar, UINT part, POINT* screen) {
    return FindInCalendar(calendar, [part](const MCHITTESTINFO& i) { return i.uHit == part; }, screen);
}

// Month of the calendar's page, read from where its day 17 is.
int ShownMonth(HWND calendar) {
    POINT ignored;
    SYSTEMTIME date = {};
    return FindDay(calendar, 17, &ignored, &date) ? date.wMonth : 0;
}

void ClickDay(HWND dialog, int day) {
    POINT point;
    ASSERT_TRUE(FindDay(GetDlgItem(dialog, kCalendar), day, &point)) << "day " << day << " not shown";
    ClickAt(point);
}

// ---- running one pop-up ------------------------------------------------------------

bool IsCalendarPopup(HWND window) {
    char className[64] = "";
    GetClassNameA(window, className, sizeof className);
    return std::string(className) == "#32770" && GetDlgItem(window, kCalendar) != nullptr;
}

struct ThreadPopups {
    bool visibleOnly;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectPopup(HWND window, LPARAM lParam) {
    ThreadPopups* popups = reinterpret_cast<ThreadPopups*>(lParam);
    if (IsCalendarPopup(window) && (!popups->visibleOnly || IsWindowVisible(window)))
        popups->found.push_back(window);
    return TRUE;
}

std::vector<HWND> PopupsOf(DWORD threadId, bool visibleOnly) {
    ThreadPopups popups = {visibleOnly, {}};
    EnumThreadWindows(threadId, CollectPopup, reinterpret_cast<LPARAM>(&popups));
    return popups.found;
}

// No part of the window waits to be painted.
bool Painted(HWND window) { return window && !GetUpdateRect(window, nullptr, FALSE); }

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(20);
    }
    return true;
}

// What the watcher saw of a pop-up.
struct Seen {
    bool came = false;
    RECT rect = {};
    HWND owner = nullptr;
    bool ownerEnabled = true;
};

// Calls `function` with `argument` on this thread while a watcher thread waits for
// the pop-up and runs `drive` on it. A pop-up still open after `drive` is closed
// with a failure, so that no test can hang.
host::CallOutcome RunPopup(host::Plugin& plugin, const std::string& function,
                           const std::string& argument, const std::function<void(HWND)>& drive,
                           Seen* seen = nullptr) {
    const DWORD threadId = GetCurrentThreadId();
    std::atomic<bool> returned{false};
    Seen local;
    Seen* out = seen ? seen : &local;
    std::thread watcher([&] {
        HWND popup = nullptr;
        WaitUntil(
            [&] {
                std::vector<HWND> popups = PopupsOf(threadId, true);
                if (!popups.empty()) popup = popups.front();
                return popup != nullptr || returned;
            },
            kPopupTimeoutMs);
        if (!popup) {
            ADD_FAILURE() << function << ": no pop-up came";
            for (HWND hidden : PopupsOf(threadId, false)) PostMessageA(hidden, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        out->came = true;
        GetWindowRect(popup, &out->rect);
        out->owner = GetWindow(popup, GW_OWNER);
        out->ownerEnabled = out->owner ? IsWindowEnabled(out->owner) != FALSE : true;
        // Input goes to a pop-up only once it has painted itself and its calendar.
        WaitUntil([&] { return Painted(popup) && Painted(GetDlgItem(popup, kCalendar)); }, 3000);
        drive(popup);
        if (!WaitUntil([&] { return returned || !IsWindow(popup); }, 5000)) {
            ADD_FAILURE() << function << ": the pop-up stayed open";
            PostMessageA(popup, WM_COMMAND, IDCANCEL, 0);
        }
    });
    host::CallOutcome outcome = CallByName(plugin, function, argument);
    returned = true;
    watcher.join();
    return outcome;
}

// Drivers: what the person does.
void PressOk(HWND dialog) { ClickButton(dialog, IDOK); }
void PressAbbrechen(HWND dialog) { ClickButton(dialog, IDCANCEL); }
void PressEscape(HWND) { PressKeys({VK_ESCAPE}); }
void PressEnter(HWND) { PressKeys({VK_RETURN}); }
void CloseWindow(HWND) { PressKeys({VK_MENU, VK_F4}); }
std::function<void(HWND)> PickDay(int day) {
    return [day](HWND dialog) { ClickDay(dialog, day); };
}

class CalendarPopup : public kqtest::CalendarFixture {
protected:
    // With the pointer at (x, y), as the dispatcher reads it.
    host::CallOutcome RunAt(int x, int y, const std::string& function, const std::string& argument,
                            const std::function<void(HWND)>& drive, Seen* seen = nullptr) {
        SetCursorPos(x, y);
        return RunPopup(*plugin_, function, argument, drive, seen);
    }
};

// ---- the date in, the date out ---------------------------------------------------

TEST_F(CalendarPopup, OkOnAnUntouchedCalendarReturnsTheInitialDateOrToday) {
    const struct {
        const char* argument;
        std::string expected;
    } rows[] = {
        {"05.03.2011", "05.03.2011"},
        {"29.02.2012|3|4", "29.02.2012"},
        {"5.3.2011", Today()},     // its month characters are ".2": no date
        {"", Today()},
        {"05.03.11", Today()},     // year 3, which the calendar refuses
        {"31.02.2011", Today()},   // no such day
        {"-1.-1.-999", Today()},
    };
    for (const auto& row : rows) {
        host::CallOutcome outcome = RunAt(300, 200, "KQCalendar-ShowCalendar", row.argument, PressOk);
        EXPECT_EQ(row.expected, outcome.result) << row.argument;
        EXPECT_EQ(1, outcome.resizeCount) << row.argument;
    }
}

TEST_F(CalendarPopup, EveryFunctionOpensOnTheInitialDate) {
    // Enter confirms in all three; ShowCalendar3 reads its date through its own reader.
    for (const char* function :
         {"KQCalendar-ShowCalendar", "KQCalendar-ShowCalendar2", "KQCalendar-ShowCalendar3"}) {
        EXPECT_EQ("05.03.2011", RunAt(300, 200, function, "05.03.2011|0|0|", PressEnter).result)
            << function;
        EXPECT_EQ(Today(), RunAt(300, 200, function, "05.03.11", PressEnter).result) << function;
    }
}

TEST_F(CalendarPopup, ShowCalendarConfirmsWithOkAndCancelsEveryOtherWay) {
    const struct {
        const char* way;
        std::function<void(HWND)> drive;
        std::string expected;
    } rows[] = {
        {"OK", PressOk, "05.03.2011"},
        {"Enter", PressEnter, "05.03.2011"},
        {"Abbrechen", PressAbbrechen, kCancel},
        {"Escape", PressEscape, kCancel},
        {"closing the window", CloseWindow, kCancel},
        // A click on a day only selects it here; OK then takes it.
        {"a day, then OK",
         [](HWND dialog) {
             ClickDay(dialog, 17);
             EXPECT_FALSE(WaitUntil([&] { return !IsWindowVisible(dialog); }, 300))
                 << "a click on a day closed ShowCalendar";
             ClickButton(dialog, IDOK);
         },
         "17.03.2011"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.expected, RunAt(300, 200, "KQCalendar-ShowCalendar", "05.03.2011", row.drive).result)
            << row.way;
}

TEST_F(CalendarPopup, ShowCalendar2And3CloseOnADayAndCancelWithEscape) {
    for (const char* function : {"KQCalendar-ShowCalendar2", "KQCalendar-ShowCalendar3"}) {
        EXPECT_EQ("17.03.2011", RunAt(300, 200, function, "05.03.2011", PickDay(17)).result) << function;
        EXPECT_EQ("01.03.2011", RunAt(300, 200, function, "05.03.2011", PickDay(1)).result) << function;
        EXPECT_EQ(kCancel, RunAt(300, 200, function, "05.03.2011", PressEscape).result) << function;
        EXPECT_EQ(kCancel, RunAt(300, 200, function, "05.03.2011", CloseWindow).result) << function;
    }
}

TEST_F(CalendarPopup, TheMonthArrowsTurnThePageWithoutClosing) {
    for (const char* function : {"KQCalendar-ShowCalendar2", "KQCalendar-ShowCalendar3"}) {
        host::CallOutcome outcome = RunAt(300, 200, function, "05.03.2011", [](HWND dialog) {
            HWND calendar = GetDlgItem(dialog, kCalendar);
            ASSERT_EQ(3, ShownMonth(calendar));
            POINT arrow;
            ASSERT_TRUE(FindPart(calendar, MCHT_TITLEBTNPREV, &arrow));
            ClickAt(arrow);
            EXPECT_TRUE(WaitUntil([&] { return ShownMonth(calendar) == 2; }, 3000))
                << "the arrow did not turn to February";
            ASSERT_FALSE(WaitUntil([&] { return !IsWindowVisible(dialog); }, 300))
                << "the arrow closed the pop-up";
            ClickDay(dialog, 17);
        });
        EXPECT_EQ("17.02.2011", outcome.result) << function;
    }
}

// ---- where the pop-up opens --------------------------------------------------------

TEST_F(CalendarPopup, ShowCalendarAndShowCalendar2OpenAtThePointerPlusTheShifts) {
    const struct {
        const char* function;
        const char* argument;
        int x, y;  // pointer
        int left, top;
    } rows[] = {
        {"KQCalendar-ShowCalendar", "05.03.2011|-20|10", 300, 200, 280, 210},
        {"KQCalendar-ShowCalendar", "05.03.2011|-20|10", 300, 200, 280, 210},  // not 260, 220
        {"KQCalendar-ShowCalendar2", "05.03.2011|-20|10", 400, 300, 380, 310},
        {"KQCalendar-ShowCalendar2", "05.03.2011|15", 400, 300, 415, 300},
        {"KQCalendar-ShowCalendar2", "05.03.2011||+7", 400, 300, 400, 307},
        {"KQCalendar-ShowCalendar", "05.03.2011|abc|12px", 500, 100, 500, 112},
        {"KQCalendar-ShowCalendar", "", 20, 30, 20, 30},
        // A corner on the screen is kept, though the pop-up runs past the edge.
        {"KQCalendar-ShowCalendar2", "|-10|-10", 1279, 1023, 1269, 1013},
    };
    for (const auto& row : rows) {
        Seen seen;
        RunAt(row.x, row.y, row.function, row.argument, PressEscape, &seen);
        EXPECT_TRUE(seen.came);
        EXPECT_EQ(row.left, seen.rect.left) << row.function << " " << row.argument;
        EXPECT_EQ(row.top, seen.rect.top) << row.function << " " << row.argument;
    }
}

// A corner off every monitor would hide a modal pop-up that blocks the host.
TEST_F(CalendarPopup, ACornerOffEveryMonitorComesWhollyOntoTheWorkArea) {
    RECT work = {};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    enum Edge { kRightBottom, kLeftTop, kLeftOnly };
    const struct {
        const char* function;
        const char* argument;
        int x, y;  // pointer
        Edge edge;
    } rows[] = {
        {"KQCalendar-ShowCalendar", "05.03.2011|2147483647|2147483647", 300, 200, kRightBottom},
        {"KQCalendar-ShowCalendar2", "05.03.2011|-2147483648|-2147483648", 300, 200, kLeftTop},
        {"KQCalendar-ShowCalendar2", "|1200|1000", 100, 20, kRightBottom},
        {"KQCalendar-ShowCalendar", "|-400|0", 300, 200, kLeftOnly},
        // ShowCalendar3 without a host window opens at the point the last one left.
        {"KQCalendar-ShowCalendar3", "05.03.2011|0|0|", 10, 10, kLeftOnly},
    };
    for (const auto& row : rows) {
        Seen seen;
        RunAt(row.x, row.y, row.function, row.argument, PressEscape, &seen);
        ASSERT_TRUE(seen.came) << row.argument;
        const RECT& r = seen.rect;
        EXPECT_TRUE(r.left >= work.left && r.top >= work.top && r.right <= work.right &&
                    r.bottom <= work.bottom)
            << row.function << " " << row.argument << ": " << r.left << "," << r.top;
        switch (row.edge) {
            case kRightBottom:
                EXPECT_EQ(work.right, r.right) << row.argument;
                EXPECT_EQ(work.bottom, r.bottom) << row.argument;
                break;
            case kLeftTop:
                EXPECT_EQ(work.left, r.left) << row.argument;
                EXPECT_EQ(work.top, r.top) << row.argument;
                break;
            case kLeftOnly:  // the other axis stays where it was asked for
                EXPECT_EQ(work.left, r.left) << row.argument;
                EXPECT_EQ(200, r.top) << row.argument;
                break;
        }
    }
}

TEST_F(CalendarPopup, ShowCalendar3WithoutAWindowOpensAtTheOriginOnAFreshLoad) {
    ASSERT_EQ(nullptr, GetActiveWindow());
    Seen seen;
    EXPECT_EQ("17.03.2011", RunAt(500, 400, "KQCalendar-ShowCalendar3", "05.03.2011|30|40|x",
                                  PickDay(17), &seen)
                                .result);
    EXPECT_EQ(0, seen.rect.left);
    EXPECT_EQ(0, seen.rect.top);
}

TEST_F(CalendarPopup, ShowCalendar3WithoutAWindowOpensWhereTheLastPopUpOpened) {
    RunAt(300, 200, "KQCalendar-ShowCalendar", "05.03.2011|5|7", PressEscape);
    Seen seen;
    // The pointer has moved since, and ShowCalendar3's own shifts do not count.
    RunAt(600, 500, "KQCalendar-ShowCalendar3", "05.03.2011|30|40", PressEscape, &seen);
    EXPECT_EQ(305, seen.rect.left);
    EXPECT_EQ(207, seen.rect.top);
    // And it leaves that point as it is for the next ShowCalendar3.
    RunAt(10, 10, "KQCalendar-ShowCalendar3", "", PressEscape, &seen);
    EXPECT_EQ(305, seen.rect.left);
    EXPECT_EQ(207, seen.rect.top);
}

// A host window tree on the test's thread: an active top-level window, its child,
// and the child's titled children (the layout windows ShowCalendar3 looks through).
class HostWindows {
public:
    explicit HostWindows(const std::vector<std::string>& titles, bool withChild = true) {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "KQTestHost";
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        RegisterClassA(&windowClass);
        top_ = CreateWindowExA(0, "KQTestHost", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80,
                               700, 500, nullptr, nullptr, windowClass.hInstance, nullptr);
        if (withChild)
            child_ = CreateWindowExA(0, "KQTestHost", "", WS_CHILD | WS_VISIBLE, 0, 0, 680, 450,
                                     top_, nullptr, windowClass.hInstance, nullptr);
        int offset = 0;
        for (const std::string& title : titles) {
            layouts_.push_back(CreateWindowExA(0, "KQTestHost", title.c_str(), WS_CHILD | WS_VISIBLE,
                                               10 + offset, 20 + offset / 2, 200, 150, child_,
                                               nullptr, windowClass.hInstance, nullptr));
            offset += 90;
        }
        SetForegroundWindow(top_);
        SetActiveWindow(top_);
        Pump();
    }
    ~HostWindows() {
        DestroyWindow(top_);
        Pump();
    }
    HWND top() const { return top_; }
    HWND layout(size_t i) const { return layouts_.at(i); }
    // Where ShowCalendar3 places itself inside a window: past its frame, taken from
    // the frame's height on both axes, and its caption.
    static POINT Inside(HWND window, int dx, int dy) {
        RECT rect = {};
        GetWindowRect(window, &rect);
        const int frame = GetSystemMetrics(SM_CYFRAME);
        return POINT{rect.left + frame + 2 + dx, rect.top + frame + 2 + GetSystemMetrics(SM_CYCAPTION) + dy};
    }

private:
    static void Pump() {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }
    HWND top_ = nullptr;
    HWND child_ = nullptr;
    std::vector<HWND> layouts_;
};

TEST_F(CalendarPopup, ShowCalendar3OpensInsideTheHostWindowWithTheTitle) {
    // The first title holds "Kunden" only past its 99th character.
    const std::string longTitle = std::string(99, '.') + "Kunden";
    HostWindows host({longTitle, "Rechnungen", "B\xFC" "cher", "Artikel"});
    ASSERT_EQ(host.top(), GetActiveWindow());
    const struct {
        const char* argument;
        size_t layout;
        int dx, dy;
    } rows[] = {
        {"05.03.2011|0|0|Rechnungen", 1, 0, 0},
        {"05.03.2011|-5|12|chnung", 1, -5, 12},  // a part of the title is enough
        {"05.03.2011|3|3|", 0, 3, 3},            // an empty title: the first window
        {"05.03.2011|0|0", 0, 0, 0},
        {"05.03.2011|0|0|Lager", 3, 0, 0},       // no title matches: the last window
        {"05.03.2011|0|0|rechnungen", 3, 0, 0},  // case counts
        {"05.03.2011|0|0|Kunden", 3, 0, 0},      // only 99 characters of a title are read
        {"05.03.2011|0|0|B\x9F" "cher", 2, 0, 0},   // the host's characters are converted
        {"05.03.2011|7|-4|Artikel", 3, 7, -4},
        // A shift of ten characters or more reads as empty.
        {"05.03.2011|0000000012|5|Artikel", 3, 0, 5},
        {"05.03.2011|000000012|5|Artikel", 3, 12, 5},
        {"05.03.2011|9|-0000000012|Artikel", 3, 9, 0},
    };
    bool first = true;
    for (const auto& row : rows) {
        Seen seen;
        // One pick of a day shows the pop-up works in place; Escape is quicker.
        host::CallOutcome outcome = RunAt(5, 5, "KQCalendar-ShowCalendar3", row.argument,
                                          first ? PickDay(17) : PressEscape, &seen);
        EXPECT_EQ(first ? "17.03.2011" : kCancel, outcome.result) << row.argument;
        first = false;
        const POINT expected = HostWindows::Inside(host.layout(row.layout), row.dx, row.dy);
        EXPECT_EQ(expected.x, seen.rect.left) << row.argument;
        EXPECT_EQ(expected.y, seen.rect.top) << row.argument;
        // The host's window is the owner and waits while the pop-up is open.
        EXPECT_EQ(host.top(), seen.owner) << row.argument;
        EXPECT_FALSE(seen.ownerEnabled) << row.argument;
    }
    EXPECT_TRUE(IsWindowEnabled(host.top()));
}

TEST_F(CalendarPopup, ShowCalendar3FallsBackToThePopUpPointWithoutLayoutWindows) {
    RunAt(300, 200, "KQCalendar-ShowCalendar2", "|11|22", PressEscape);
    for (bool withChild : {false, true}) {  // no child, or a child without children
        HostWindows host({}, withChild);
        ASSERT_EQ(host.top(), GetActiveWindow());
        Seen seen;
        RunAt(5, 5, "KQCalendar-ShowCalendar3", "05.03.2011|1|1|", PressEscape, &seen);
        EXPECT_EQ(311, seen.rect.left) << withChild;
        EXPECT_EQ(222, seen.rect.top) << withChild;
    }
}

// ---- what a person sees ---------------------------------------------------------

std::string StyleCheck(HWND dialog) {
    HWND calendar = GetDlgItem(dialog, kCalendar);
    const LONG style = GetWindowLongA(calendar, GWL_STYLE);
    std::string facts;
    POINT week;
    if (FindPart(calendar, MCHT_CALENDARWEEKNUM, &week)) facts += "week numbers;";
    if (style & MCS_NOTODAYCIRCLE) facts += "no today circle;";
    if ((GetWindowLongA(dialog, GWL_STYLE) & WS_CAPTION) == WS_CAPTION) facts += "caption;";
    return facts;
}

TEST_F(CalendarPopup, TheTemplatesShowButtonsWeekNumbersAndTheTodayCircleAsDesigned) {
    RunAt(300, 200, "KQCalendar-ShowCalendar", "05.03.2011", [](HWND dialog) {
        EXPECT_EQ("OK", kqtest::ControlText(dialog, IDOK));
        EXPECT_EQ("Abbrechen", kqtest::ControlText(dialog, IDCANCEL));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDOK)));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDCANCEL)));
        EXPECT_EQ("week numbers;no today circle;", StyleCheck(dialog));
        PressEscape(dialog);
    });
    for (const char* function : {"KQCalendar-ShowCalendar2", "KQCalendar-ShowCalendar3"}) {
        RunAt(300, 200, function, "05.03.2011", [function](HWND dialog) {
            EXPECT_EQ(nullptr, GetDlgItem(dialog, IDOK)) << function;
            EXPECT_EQ(nullptr, GetDlgItem(dialog, IDCANCEL)) << function;
            EXPECT_EQ("week numbers;", StyleCheck(dialog)) << function;
            PressEscape(dialog);
        });
    }
}

// ---- the templates as built ---------------------------------------------------------

// Reads a DLGTEMPLATEEX resource.
class TemplateReader {
public:
    TemplateReader(const BYTE* data, size_t size) : data_(data), end_(data + size) {}
    bool ok() const { return ok_; }
    WORD Word() { return Take<WORD>(); }
    DWORD Dword() { return Take<DWORD>(); }
    short Short() { return Take<short>(); }
    BYTE Byte() { return Take<BYTE>(); }
    // A name or an ordinal: "#N" for an ordinal.
    std::string NameOrOrdinal() {
        if (Peek() == 0xFFFF) {
            Word();
            return "#" + std::to_string(Word());
        }
        return Text();
    }
    std::string Text() {
        std::string text;
        for (WORD c = Word(); ok_ && c != 0; c = Word()) text += static_cast<char>(c < 0x80 ? c : '?');
        return text;
    }
    void AlignDword() {
        while ((data_ - start()) % 4) ++data_;
    }
    void Skip(size_t bytes) { data_ += bytes; }
    void SetStart(const BYTE* start) { start_ = start; }

private:
    const BYTE* start() const { return start_; }
    WORD Peek() {
        if (data_ + 2 > end_) return 0;
        WORD value;
        std::memcpy(&value, data_, 2);
        return value;
    }
    template <typename T>
    T Take() {
        T value = T();
        if (data_ + sizeof(T) > end_) {
            ok_ = false;
            return value;
        }
        std::memcpy(&value, data_, sizeof(T));
        data_ += sizeof(T);
        return value;
    }
    const BYTE* data_;
    const BYTE* end_;
    const BYTE* start_ = nullptr;
    bool ok_ = true;
};

struct ControlFacts {
    DWORD id;
    std::string className;
    std::string text;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
};

struct TemplateFacts {
    DWORD style;
    DWORD exStyle;
    short cx, cy;
    std::string title;
    WORD pointSize, weight;
    BYTE italic, charset;
    std::string font;
    std::vector<ControlFacts> controls;
};

bool ReadTemplate(HMODULE module, WORD id, TemplateFacts* facts) {
    HRSRC found = FindResourceExA(module, MAKEINTRESOURCEA(5) /* RT_DIALOG */, MAKEINTRESOURCEA(id),
                                  MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN));
    if (!found) return false;
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    TemplateReader reader(data, SizeofResource(module, found));
    reader.SetStart(data);
    if (reader.Word() != 1 || reader.Word() != 0xFFFF) return false;  // version 1, DLGTEMPLATEEX
    reader.Dword();                                                    // help id
    facts->exStyle = reader.Dword();
    facts->style = reader.Dword();
    const WORD count = reader.Word();
    reader.Short();
    reader.Short();
    facts->cx = reader.Short();
    facts->cy = reader.Short();
    reader.NameOrOrdinal();  // menu
    reader.NameOrOrdinal();  // class
    facts->title = reader.Text();
    facts->pointSize = reader.Word();
    facts->weight = reader.Word();
    facts->italic = reader.Byte();
    facts->charset = reader.Byte();
    facts->font = reader.Text();
    for (WORD i = 0; i < count && reader.ok(); ++i) {
        reader.AlignDword();
        ControlFacts control;
        reader.Dword();  // help id
        control.exStyle = reader.Dword();
        control.style = reader.Dword();
        control.x = reader.Short();
        control.y = reader.Short();
        control.cx = reader.Short();
        control.cy = reader.Short();
        control.id = reader.Dword();
        control.className = reader.NameOrOrdinal();
        control.text = reader.NameOrOrdinal();
        reader.Skip(reader.Word());  // creation data
        facts->controls.push_back(control);
    }
    return reader.ok();
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void ExpectControl(const ControlFacts& actual, DWORD id, const char* className, const char* text,
                   DWORD style, DWORD exStyle, short x, short y, short cx, short cy) {
    SCOPED_TRACE("control " + std::to_string(id));
    EXPECT_EQ(id, actual.id);
    // The button class may be stored as its predefined ordinal.
    const std::string storedClass = actual.className == "#128" ? "button" : Lower(actual.className);
    EXPECT_EQ(Lower(className), storedClass);
    EXPECT_EQ(text, actual.text);
    EXPECT_EQ(style, actual.style);
    EXPECT_EQ(exStyle, actual.exStyle);
    EXPECT_EQ(x, actual.x);
    EXPECT_EQ(y, actual.y);
    EXPECT_EQ(cx, actual.cx);
    EXPECT_EQ(cy, actual.cy);
}

TEST(CalendarTemplates, AreGermanPopupsWithTheDesignedControls) {
    auto plugin = LoadPlugin("KQ_Calendar.fmx", false);
    ASSERT_TRUE(plugin);
    const DWORD common = WS_POPUP | WS_VISIBLE | DS_SETFONT | DS_FIXEDSYS | DS_CENTER | DS_SYSMODAL |
                         DS_LOCALEDIT;
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

    TemplateFacts buttons;
    ASSERT_TRUE(ReadTemplate(plugin->module(), 118, &buttons));
    EXPECT_EQ(common | DS_MODALFRAME, buttons.style);
    EXPECT_EQ(static_cast<DWORD>(WS_EX_STATICEDGE), buttons.exStyle);
    EXPECT_EQ(131, buttons.cx);
    EXPECT_EQ(114, buttons.cy);
    ASSERT_EQ(3u, buttons.controls.size());
    ExpectControl(buttons.controls[0], 1004, "SysMonthCal32", "", child | MCS_WEEKNUMBERS | MCS_NOTODAYCIRCLE,
                  WS_EX_DLGMODALFRAME, 0, 0, 130, 97);
    ExpectControl(buttons.controls[1], IDOK, "Button", "OK", child | BS_DEFPUSHBUTTON, 0, 68, 99, 62, 14);
    ExpectControl(buttons.controls[2], IDCANCEL, "Button", "Abbrechen", child | BS_PUSHBUTTON, 0, 1, 99, 63, 14);

    TemplateFacts only;
    ASSERT_TRUE(ReadTemplate(plugin->module(), 119, &only));
    EXPECT_EQ(common | WS_BORDER, only.style);
    EXPECT_EQ(0u, only.exStyle);
    EXPECT_EQ(126, only.cx);
    EXPECT_EQ(97, only.cy);
    ASSERT_EQ(1u, only.controls.size());
    ExpectControl(only.controls[0], 1004, "SysMonthCal32", "", child | MCS_WEEKNUMBERS, 0, 0, 0, 126, 96);

    for (const TemplateFacts* facts : {&buttons, &only}) {
        EXPECT_EQ("", facts->title);  // no caption
        EXPECT_EQ(8, facts->pointSize);
        EXPECT_EQ(400, facts->weight);
        EXPECT_EQ(0, facts->italic);
        EXPECT_EQ(1, facts->charset);
        EXPECT_EQ("MS Shell Dlg", facts->font);
    }
}

// ---- when no pop-up can be made --------------------------------------------------

// Refuses every dialog window this thread tries to make, as a host short of window
// resources would.
class NoDialogs {
public:
    NoDialogs() { hook_ = SetWindowsHookExA(WH_CBT, Refuse, nullptr, GetCurrentThreadId()); }
    ~NoDialogs() { UnhookWindowsHookEx(hook_); }
    bool active() const { return hook_ != nullptr; }

private:
    static LRESULT CALLBACK Refuse(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_CREATEWND) {
            char className[64] = "";
            GetClassNameA(reinterpret_cast<HWND>(wParam), className, sizeof className);
            if (std::string(className) == "#32770") return 1;
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    HHOOK hook_;
};

TEST_F(CalendarPopup, WithoutADialogTheTextHandedInComesBack) {
    NoDialogs refuse;
    ASSERT_TRUE(refuse.active());
    const std::string long255(255, 'd');
    const std::string long1000 = "01.01.2020|" + std::string(989, 'x');
    const struct {
        const char* function;
        std::string argument;
        std::string expected;
    } rows[] = {
        {"KQCalendar-ShowCalendar", "05.03.2011|-20|10", "05.03.2011"},
        {"KQCalendar-ShowCalendar2", "05.03.2011", "05.03.2011"},
        // Parameter 1 keeps what fits the dialog's buffer of 250 bytes.
        {"KQCalendar-ShowCalendar", long255, std::string(249, 'd')},
        {"KQCalendar-ShowCalendar2", std::string(254, 'd') + "|1|2", std::string(249, 'd')},
        // Reaching the reader's limit of 255 before its end: empty, and written as such.
        {"KQCalendar-ShowCalendar2", long255 + "|1|2", ""},
        {"KQCalendar-ShowCalendar", std::string(256, 'd'), ""},
        {"KQCalendar-ShowCalendar", "", ""},
        // ShowCalendar3 hands in the whole argument text, however long.
        {"KQCalendar-ShowCalendar3", "05.03.2011|1|2|Title", "05.03.2011|1|2|Title"},
        {"KQCalendar-ShowCalendar3", long1000, long1000},
        {"KQCalendar-ShowCalendar3", std::string("05.03.2011\0|x", 13), "05.03.2011"},
        {"KQCalendar-ShowCalendar3", "", ""},
    };
    for (const auto& row : rows) {
        host::CallOutcome outcome = CallByName(*plugin_, row.function, row.argument);
        EXPECT_TRUE(outcome.written) << row.function << " " << row.argument.substr(0, 40);
        EXPECT_EQ(row.expected, outcome.result) << row.function << " " << row.argument.substr(0, 40);
    }
}

}  // namespace
