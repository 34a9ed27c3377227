/*
 * Text work behind File_Info and List_Files_and_Folders, with no platform calls: the pieces of a
 * selector answer (time, name, folder part, flag, size) and the filtering and line-building of a
 * listing.
 */
#include "file_info.h"

#include <cstdio>

namespace kqfile {

const char kUnavailable[] = "(unavailable)";

std::string FormatTime(const LocalTime& time) {
    if (!time.valid) return kUnavailable;
    // The C library's "%c" of the "C" locale, written out so that no locale of the
    // runtime can change it.
    char text[32];
    // Each field is cut to two digits, so the text stays 17 characters: 3 March 2024 at 14:05:09
    // gives "03/03/24 14:05:09".
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", time.month % 100,
                  time.day % 100, time.year % 100, time.hour % 100, time.minute % 100,
                  time.second % 100);
    return text;
}

std::string NameWithoutExtension(const std::string& name) {
    // The last point splits the name: "archive.tar.gz" gives "archive.tar".
    const std::string::size_type point = name.rfind('.');
    return point == std::string::npos ? name : name.substr(0, point);
}

std::string FolderPart(const std::string& pattern) {
    const std::string::size_type separator = pattern.find_last_of("\\/");
    if (separator != std::string::npos) return pattern.substr(0, separator + 1);
    // "C:\work\*.txt" gives "C:\work\", "C:*.txt" gives "C:", and "*.txt" gives an empty text.
    if (pattern.size() >= 2 && pattern[1] == ':') return pattern.substr(0, 2);
    return std::string();
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder + name;
    return folder + '\\' + name;
}

std::string AttributeFlag(const Entry& entry, uint32_t bit) {
    return (entry.attributes & bit) ? "1" : "0";
}

std::string SizeText(uint64_t size) {
    return std::to_string(static_cast<unsigned long long>(size)) + " byte(s)";
}

std::string OneLineName(std::string name) {
    for (char& c : name)
        if (c == '\r' || c == '\n') c = '?';
    return name;
}

void Listing::Visit(const std::string& name, bool isFolder) {
    // These are skipped before the mode is looked at, so no mode lists them.
    if (name == "." || name == "..") return;
    if (isFolder) {
        if (mode_ == 1) return;
        text_ += prefix_;
    } else if (mode_ == 2) {
        return;
    }
    text_ += OneLineName(name);
    text_ += '\r';
}

}  // namespace kqfile
