#include "calendar_date.h"

#include <cstdio>
#include <cstdlib>

namespace calendar {
namespace {

// atoi of at most four characters: no overflow is possible.
int Number(const std::string& text, size_t from, size_t count) {
    if (from >= text.size()) return 0;
    return std::atoi(text.substr(from, count).c_str());
}

}  // namespace

bool ReadInitialDate(const std::string& text, Date* date) {
    if (text.empty()) return false;
    date->day = Number(text, 0, 2);
    date->month = text.size() < 4 ? 0 : Number(text, 3, 2);
    date->year = Number(text, text.size() < 4 ? 0 : text.size() - 4, 4);
    return true;
}

std::string FormatDate(const Date& date) {
    char text[48];  // three ints of at most 11 characters each, two points, the zero
    const int length = std::snprintf(text, sizeof text, "%.2d.%.2d.%d", date.day, date.month, date.year);
    return std::string(text, length > 0 ? static_cast<size_t>(length) : 0);
}

}  // namespace calendar
