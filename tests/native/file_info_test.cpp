// File_Info's answers and List_Files_and_Folders' text, from search entries.
#include <gtest/gtest.h>

#include "file_info.h"

namespace {

using kqfile::Entry;
using kqfile::InfoOutput;
using kqfile::LocalTime;

// Builds a time marked valid; a default LocalTime stays invalid and formats as "(unavailable)".
LocalTime Time(int y, int mo, int d, int h, int mi, int s) {
    LocalTime t;
    t.valid = true;
    t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi, t.second = s;
    return t;
}

Entry File(const std::string& name, uint32_t attributes, uint64_t size = 0) {
    Entry e;
    e.name = name;
    e.attributes = attributes;
    e.size = size;
    return e;
}

Entry Folder(const std::string& name) { return File(name, kqfile::kAttributeDirectory); }

// Passed wherever a full path should not be needed: if a selector calls it, the test fails, so
// only selector 2 may compute the path.
std::string NoPath() {
    ADD_FAILURE() << "the full path was asked for a selector that does not need it";
    return std::string();
}

TEST(FileInfoTime, FormatsMonthDayTwoDigitYearAnd24HourTime) {
    EXPECT_EQ("03/05/11 14:07:09", kqfile::FormatTime(Time(2011, 3, 5, 14, 7, 9)));
    EXPECT_EQ("12/31/99 23:59:59", kqfile::FormatTime(Time(1999, 12, 31, 23, 59, 59)));
    EXPECT_EQ("01/01/00 00:00:00", kqfile::FormatTime(Time(2000, 1, 1, 0, 0, 0)));
    EXPECT_EQ("(unavailable)", kqfile::FormatTime(LocalTime()));
}

// Attributes 0x20 | 0x2 make selectors 4 and 6 answer "1" and the other flag selectors "0";
// selectors outside 1 to 14 answer "(unavailable)".
TEST(FileInfoSelector, AnswersEachSelector) {
    Entry e = File("report.final.txt", 0x20 | 0x2, 1024);
    e.created = Time(2011, 3, 5, 14, 7, 9);
    e.written = Time(2024, 10, 1, 8, 0, 30);
    const struct {
        int selector;
        const char* answer;
    } rows[] = {
        {1, "report.final.txt"}, {3, "report.final"}, {4, "1"}, {5, "0"}, {6, "1"}, {7, "0"},
        {8, "0"}, {9, "0"}, {10, "0"}, {11, "1024 byte(s)"}, {12, "03/05/11 14:07:09"},
        {13, "(unavailable)"},  // no access time recorded
        {14, "10/01/24 08:00:30"},
        {0, "(unavailable)"}, {-1, "(unavailable)"}, {15, "(unavailable)"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.answer, kqfile::SelectorAnswer(row.selector, e, NoPath)) << row.selector;
    EXPECT_EQ("C:\\x\\report.final.txt",
              kqfile::SelectorAnswer(2, e, [] { return std::string("C:\\x\\report.final.txt"); }));
}

// Each flag selector is tried once with only its bit set and once with every other bit of the low
// 16 set, so it must react to its own bit alone.
TEST(FileInfoSelector, EachAttributeBitAndNormalOnlyAlone) {
    const struct {
        int selector;
        uint32_t bit;
    } rows[] = {{4, 0x20}, {5, 0x800}, {6, 0x2}, {7, 0x80}, {8, 0x1}, {9, 0x4}, {10, 0x100}};
    for (const auto& row : rows) {
        EXPECT_EQ("1", kqfile::SelectorAnswer(row.selector, File("a", row.bit), NoPath));
        EXPECT_EQ("0", kqfile::SelectorAnswer(row.selector, File("a", 0xFFFF & ~row.bit), NoPath));
    }
}

TEST(FileInfoSelector, SizeAbove4GiB) {
    EXPECT_EQ("6442450944 byte(s)", kqfile::SelectorAnswer(11, File("big", 0, 6442450944ull), NoPath));
}

// The stem ends at the last dot: "a.b.c" keeps "a.b", and a leading dot as in ".profile" leaves an
// empty stem.
TEST(FileInfoSelector, NameWithoutExtension) {
    const struct {
        const char* name;
        const char* stem;
    } rows[] = {{"a.txt", "a"}, {"a", "a"}, {".profile", ""}, {"a.b.c", "a.b"}, {"a.", "a"}, {"", ""}};
    for (const auto& row : rows) EXPECT_EQ(row.stem, kqfile::NameWithoutExtension(row.name)) << row.name;
}

// With selector 1, the "." entry gives nothing, each file's answer replaces all earlier text, and
// each later folder appends a space, its name and "\r".
TEST(FileInfoOutput, LastFileReplacesEarlierLinesAndLaterFoldersAppend) {
    InfoOutput output(1);
    output.Visit(Folder("."), NoPath);
    output.Visit(Folder("before"), NoPath);
    output.Visit(File("one.txt", 0x20), NoPath);
    output.Visit(File("two.txt", 0x20), NoPath);
    output.Visit(Folder("after"), NoPath);
    output.Visit(Folder("later"), NoPath);
    EXPECT_EQ("two.txt after\r later\r", output.text());
}

// A folder seen alone gives its space-prefixed line even for selector 99, which answers nothing
// for files.
TEST(FileInfoOutput, FolderAloneIsOneLineWhateverTheSelector) {
    for (int selector : {1, 2, 11, 99}) {
        InfoOutput output(selector);
        output.Visit(Folder("Data"), NoPath);
        EXPECT_EQ(" Data\r", output.text());
    }
}

// FolderPart keeps everything up to the last separator or drive colon; JoinPath adds a backslash
// only when the folder does not already end in one.
TEST(FileInfoPaths, FolderPartAndJoin) {
    EXPECT_EQ("C:\\Data\\", kqfile::FolderPart("C:\\Data\\*.txt"));
    EXPECT_EQ("C:/Data/", kqfile::FolderPart("C:/Data/a.txt"));
    EXPECT_EQ("C:", kqfile::FolderPart("C:a.txt"));
    EXPECT_EQ("", kqfile::FolderPart("a.txt"));
    EXPECT_EQ("C:\\Data\\a", kqfile::JoinPath("C:\\Data", "a"));
    EXPECT_EQ("C:\\Data\\a", kqfile::JoinPath("C:\\Data\\", "a"));
    EXPECT_EQ("C:/Data/a", kqfile::JoinPath("C:/Data/", "a"));
    EXPECT_EQ("C:\\a", kqfile::JoinPath("C:\\", "a"));
}

// Mode 1 lists files only and mode 2 folders only, with the prefix; any other mode lists both in
// visit order. "." and ".." never appear.
TEST(Listing, ModesPrefixAndDotEntries) {
    const struct {
        int mode;
        const char* text;
    } rows[] = {
        {1, "a.txt\rb.txt\r"},
        {2, "Dir A\rDir B\r"},
        {0, "Dir A\ra.txt\rDir B\rb.txt\r"},
        {3, "Dir A\ra.txt\rDir B\rb.txt\r"},
        {-7, "Dir A\ra.txt\rDir B\rb.txt\r"},
    };
    for (const auto& row : rows) {
        kqfile::Listing listing(row.mode, "Dir ");
        listing.Visit(".", true);
        listing.Visit("..", true);
        listing.Visit("A", true);
        listing.Visit("a.txt", false);
        listing.Visit("B", true);
        listing.Visit("b.txt", false);
        EXPECT_EQ(row.text, listing.text()) << row.mode;
    }
}

TEST(Listing, OnlyDotEntriesGiveNothing) {
    kqfile::Listing listing(0, "");
    listing.Visit(".", true);
    listing.Visit("..", true);
    EXPECT_EQ("", listing.text());
}

}  // namespace
