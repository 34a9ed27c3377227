// The calendar's date texts: reading the initial date a designer passes, and the
// day.month.year text of the picked date. Pure text work, no Windows calls.
#pragma once
#include <cstddef>
#include <string>

namespace calendar {

struct Date {
    int day;
    int month;
    int year;
};

// Room for the longest text FormatDate can make from the calendar's 16-bit date
// fields ("65535.65535.65535") and its terminator.
constexpr size_t kDateTextCapacity = 18;

// Reads an initial date laid out as DD.MM.YYYY: the day from the first two
// characters, the month from the characters at positions 3 and 4, the year from the
// last four (each as atoi reads it, so 5.3.2011 gives month 0). Nothing is checked
// beyond that; the calendar refuses what is not a date. False for an empty text.
bool ReadInitialDate(const std::string& text, Date* date);

// "%.2d.%.2d.%d" from day, month and year: 05.03.2011.
std::string FormatDate(const Date& date);

}  // namespace calendar
