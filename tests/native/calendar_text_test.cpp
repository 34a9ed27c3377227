// The calendar's date texts and pop-up places.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "calendar_date.h"
#include "calendar_place.h"

namespace {

struct DateRow {
    const char* text;
    int day, month, year;
};

TEST(InitialDate, ReadsDayMonthAndTheLastFourCharacters) {
    const DateRow rows[] = {
        {"05.03.2011", 5, 3, 2011},
        {"31.12.1999", 31, 12, 1999},
        {"5.3.2011", 5, 0, 2011},     // the month characters are ".2": no month
        {"05.03.11", 5, 3, 3},        // a two-digit year reads from "3.11"
        {"05.03.2011 ", 5, 3, 11},    // a trailing space moves the year's window: "011 "
        {"xx.yy.zzzz", 0, 0, 0},      // text that is no number counts as 0
        {"-5.-3.-999", -5, -3, -999}, // signs pass as atoi reads them
        {"12", 12, 0, 12},            // shorter than four: no month, the whole text is the year
        {"123", 12, 0, 123},
        {"1234", 12, 4, 1234},        // four characters: the month is the one at position 3
        {"05.03.2011|rest", 5, 3, 0}, // the year comes from the very end ("rest")
    };
    for (const DateRow& row : rows) {
        calendar::Date date = {-7, -7, -7};
        ASSERT_TRUE(calendar::ReadInitialDate(row.text, &date)) << row.text;
        EXPECT_EQ(row.day, date.day) << row.text;
        EXPECT_EQ(row.month, date.month) << row.text;
        EXPECT_EQ(row.year, date.year) << row.text;
    }
}

TEST(InitialDate, EmptyTextGivesNoDate) {
    calendar::Date date = {1, 2, 3};
    EXPECT_FALSE(calendar::ReadInitialDate("", &date));
}

TEST(InitialDate, LongTextsReadOnlyTheirEdges) {
    const std::string text = std::string(240, '9') + "01.01.2020";
    calendar::Date date = {};
    ASSERT_TRUE(calendar::ReadInitialDate(text, &date));
    EXPECT_EQ(99, date.day);
    EXPECT_EQ(99, date.month);
    EXPECT_EQ(2020, date.year);
}

TEST(FormatDate, TwoDigitDayAndMonthThenThePlainYear) {
    EXPECT_EQ("05.03.2011", calendar::FormatDate({5, 3, 2011}));
    EXPECT_EQ("31.12.9999", calendar::FormatDate({31, 12, 9999}));
    EXPECT_EQ("01.01.1752", calendar::FormatDate({1, 1, 1752}));
    EXPECT_EQ("01.02.3", calendar::FormatDate({1, 2, 3}));
    // The longest text the calendar's 16-bit fields can give fits the capacity.
    const std::string longest = calendar::FormatDate({65535, 65535, 65535});
    EXPECT_EQ("65535.65535.65535", longest);
    EXPECT_EQ(calendar::kDateTextCapacity, longest.size() + 1);
}

TEST(Shift, ReadsAsAtoiDoes) {
    const struct {
        const char* text;
        int expected;
    } rows[] = {
        {"-20", -20}, {"10", 10}, {"+7", 7}, {"  15", 15}, {"12px", 12}, {"px12", 0},
        {"", 0}, {"-", 0}, {"0x10", 0}, {"--3", 0}, {"\t-4", -4},
        // Held to an int rather than overflowing.
        {"99999999999999999999", INT_MAX}, {"-99999999999999999999", INT_MIN},
        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
    };
    for (const auto& row : rows) EXPECT_EQ(row.expected, calendar::ReadShift(row.text)) << row.text;
}

TEST(Place, CoordinatesSaturate) {
    EXPECT_EQ(310, calendar::AddCoordinate(300, 10));
    EXPECT_EQ(-20, calendar::AddCoordinate(0, -20));
    EXPECT_EQ(INT_MAX, calendar::AddCoordinate(INT_MAX, 1));
    EXPECT_EQ(INT_MIN, calendar::AddCoordinate(INT_MIN, -5));
}

TEST(Place, InsideHostWindowPassesFrameAndCaption) {
    // frame 4 and caption 19: x = 100 + 4 + 2 + 5, y = 50 + 4 + 2 + 19 - 3
    const calendar::Place place = calendar::InsideHostWindow(100, 50, 4, 19, 5, -3);
    EXPECT_EQ(111, place.x);
    EXPECT_EQ(72, place.y);
    const calendar::Place far = calendar::InsideHostWindow(INT_MAX - 1, INT_MIN, 4, 19, INT_MAX, INT_MIN);
    EXPECT_EQ(INT_MAX, far.x);
    EXPECT_EQ(INT_MIN, far.y);
}

TEST(Place, IntoAreaMovesTheLeastDistanceIntoTheArea) {
    const calendar::Area screen = {0, 0, 1280, 1024};
    const struct {
        long x, y, width, height;
        long left, top;
    } rows[] = {
        {300, 200, 200, 150, 300, 200},                // inside: unchanged
        {1300, 1020, 200, 150, 1080, 874},             // past the bottom-right corner
        {INT_MAX, INT_MAX, 200, 150, 1080, 874},       // shifts at the end of the range
        {INT_MIN, INT_MIN, 200, 150, 0, 0},
        {-50, 500, 200, 150, 0, 500},                  // only one axis out
        {900, -10, 2000, 150, 0, 0},                   // wider than the area: left edge wins
    };
    for (const auto& row : rows) {
        const calendar::Place place = calendar::IntoArea({row.x, row.y}, row.width, row.height, screen);
        EXPECT_EQ(row.left, place.x) << row.x << "," << row.y;
        EXPECT_EQ(row.top, place.y) << row.x << "," << row.y;
    }
    // A second monitor left of the first, its work area short of a taskbar.
    const calendar::Place left = calendar::IntoArea({-5000, 900}, 200, 150, {-1920, 0, 0, 1040});
    EXPECT_EQ(-1920, left.x);
    EXPECT_EQ(890, left.y);
}

}  // namespace
