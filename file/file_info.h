// What File_Info and List_Files_and_Folders make of the entries a file search
// yields: the selector answers, the time format and the listing text. Pure text
// work; the search itself lives in file_info_win.cpp.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

namespace kqfile {

// A local calendar time; `valid` is false when the file time could not be
// converted (or the file system keeps no such time).
struct LocalTime {
    bool valid = false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// One entry of a file search.
struct Entry {
    std::string name;  // without folder
    uint32_t attributes = 0;
    uint64_t size = 0;
    LocalTime created, accessed, written;
};

const uint32_t kAttributeReadOnly = 0x1;
const uint32_t kAttributeHidden = 0x2;
const uint32_t kAttributeSystem = 0x4;
const uint32_t kAttributeDirectory = 0x10;
const uint32_t kAttributeArchive = 0x20;
const uint32_t kAttributeNormal = 0x80;
const uint32_t kAttributeTemporary = 0x100;
const uint32_t kAttributeCompressed = 0x800;

extern const char kUnavailable[];  // "(unavailable)"

// "MM/dd/yy HH:mm:ss" in 24-hour form, or "(unavailable)".
std::string FormatTime(const LocalTime& time);

// The name before its last point (".profile" gives an empty text, "a" gives "a").
std::string NameWithoutExtension(const std::string& name);

// Folder part of a search pattern, up to and including its last "\" or "/" (or the
// drive "C:" of "C:name"); empty when the pattern has no folder part.
std::string FolderPart(const std::string& pattern);

// The folder, a backslash unless it already ends in "\" or "/", and the name.
std::string JoinPath(const std::string& folder, const std::string& name);

// A name as one line of a result: a CR or LF in it (a name that some file
// systems allow) becomes '?', as a character the code page cannot spell does.
std::string OneLineName(std::string name);

// File_Info's answer to `selector` for a file entry; `fullPath` is asked only for
// selector 2 (it is the one answer that needs the platform).
template <typename FullPath>
std::string SelectorAnswer(int selector, const Entry& entry, FullPath fullPath);

// File_Info's output, fed with the entries in the order of the search: a folder
// adds a line " name" + CR, any other entry replaces the output with its answer.
class InfoOutput {
public:
    explicit InfoOutput(int selector) : selector_(selector) {}
    template <typename FullPath>
    void Visit(const Entry& entry, FullPath fullPath) {
        if (entry.attributes & kAttributeDirectory) {
            text_ += ' ';
            text_ += OneLineName(entry.name);
            text_ += '\r';
        } else {
            text_ = SelectorAnswer(selector_, entry, fullPath);
        }
    }
    const std::string& text() const { return text_; }

private:
    int selector_;
    std::string text_;
};

// List_Files_and_Folders' output: mode 1 files only, 2 folders only, anything
// else both; folders get the prefix; "." and ".." are skipped. One line per entry,
// each ended by CR.
class Listing {
public:
    Listing(int mode, std::string folderPrefix) : mode_(mode), prefix_(std::move(folderPrefix)) {}
    void Visit(const std::string& name, bool isFolder);
    const std::string& text() const { return text_; }
    std::string Take() { return std::move(text_); }

private:
    int mode_;
    std::string prefix_;
    std::string text_;
};

// ---- template definitions ----

std::string AttributeFlag(const Entry& entry, uint32_t bit);
std::string SizeText(uint64_t size);

template <typename FullPath>
std::string SelectorAnswer(int selector, const Entry& entry, FullPath fullPath) {
    switch (selector) {
        case 1: return entry.name;
        case 2: return fullPath();
        case 3: return NameWithoutExtension(entry.name);
        case 4: return AttributeFlag(entry, kAttributeArchive);
        case 5: return AttributeFlag(entry, kAttributeCompressed);
        case 6: return AttributeFlag(entry, kAttributeHidden);
        case 7: return AttributeFlag(entry, kAttributeNormal);
        case 8: return AttributeFlag(entry, kAttributeReadOnly);
        case 9: return AttributeFlag(entry, kAttributeSystem);
        case 10: return AttributeFlag(entry, kAttributeTemporary);
        case 11: return SizeText(entry.size);
        case 12: return FormatTime(entry.created);
        case 13: return FormatTime(entry.accessed);
        case 14: return FormatTime(entry.written);
        default: return kUnavailable;
    }
}

}  // namespace kqfile
