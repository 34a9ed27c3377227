// File_Info and List_Files_and_Folders through the export.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "plugin_test.h"

namespace {

using kqtest::FreshFolder;
using kqtest::WriteFileBytes;

// Tests File_Info and List_Files_and_Folders through the export. Each test builds entries in the
// fixture's folder_ and calls the function through Outcome with "path|selector" or
// "pattern|mode|prefix" arguments. It then compares the returned text, or checks whether anything
// was written at all. Search lists a pattern in the platform's own order, so a test can derive its
// expected answer from that order rather than assume one. SortedLines turns a CR-ended listing
// into sorted lines, because listing order is not fixed.
class FileInfo : public kqtest::FileFixture {
protected:
    host::CallOutcome Info(const std::string& path, const std::string& selector) {
        return Outcome("File_Info", path + "|" + selector);
    }
    host::CallOutcome List(const std::string& argument) {
        return Outcome("List_Files_and_Folders", argument);
    }
    void Folder(const std::string& name) { ASSERT_TRUE(CreateDirectoryA((folder_ + "\\" + name).c_str(), nullptr)); }
    void File(const std::string& name, const std::string& bytes = "x") {
        ASSERT_TRUE(WriteFileBytes(folder_ + "\\" + name, bytes));
    }
    // Names of a search in the platform's order, with whether each is a folder.
    std::vector<std::pair<std::string, bool>> Search(const std::string& pattern) {
        std::vector<std::pair<std::string, bool>> entries;
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA(pattern.c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) return entries;
        // FindFirstFileA has already filled data with the first match, so the do-while pushes it
        // before asking for the next; no match returns the empty vector.
        do entries.push_back({data.cFileName, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
        while (FindNextFileA(find, &data));
        FindClose(find);
        return entries;
    }
};

std::vector<std::string> SortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\r') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // Text after the last CR stays in line and is reported here, not kept: "b\ra\r" gives
    // {"a","b"}, while "a\rb" gives {"a"} and fails.
    EXPECT_EQ("", line) << "the last line must end in CR too";
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST_F(FileInfo, AnswersForOneFile) {
    File("report.final.txt", std::string(1024, 'r'));
    const std::string path = folder_ + "\\report.final.txt";
    EXPECT_EQ("report.final.txt", Info(path, "1").result);
    EXPECT_EQ(path, Info(path, "2").result);
    // Selector 3 drops only the last extension: "report.final.txt" gives "report.final".
    EXPECT_EQ("report.final", Info(path, "3").result);
    EXPECT_EQ("1024 byte(s)", Info(path, "11").result);
    // Zero, out of range, negative, non-numeric and empty selectors all give "(unavailable)"
    // rather than an error.
    for (const char* selector : {"0", "15", "-3", "abc", ""})
        EXPECT_EQ("(unavailable)", Info(path, selector).result) << selector;
}

TEST_F(FileInfo, AttributeSelectorsFollowTheFileAttributes) {
    File("flags.txt");
    const std::string path = folder_ + "\\flags.txt";
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    const DWORD attributes = GetFileAttributesA(path.c_str());
    const struct {
        const char* selector;
        DWORD bit;
    } rows[] = {{"4", 0x20}, {"5", 0x800}, {"6", 0x2}, {"7", 0x80}, {"8", 0x1}, {"9", 0x4}, {"10", 0x100}};
    // Each expected value is read from the attributes actually set, so a bit the file system adds
    // on its own, such as archive (0x20), does not break the row.
    for (const auto& row : rows)
        EXPECT_EQ((attributes & row.bit) ? "1" : "0", Info(path, row.selector).result) << row.selector;
    EXPECT_EQ("1", Info(path, "8").result);
    EXPECT_EQ("1", Info(path, "6").result);
    EXPECT_EQ("0", Info(path, "7").result);  // other bits are set

    // Normal is answered only for an entry without any other attribute.
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL));
    const DWORD plain = GetFileAttributesA(path.c_str());
    // The platform may report another bit instead of exactly FILE_ATTRIBUTE_NORMAL, so the
    // expectation is derived from what it reports.
    EXPECT_EQ(plain == FILE_ATTRIBUTE_NORMAL ? "1" : "0", Info(path, "7").result);
}

TEST_F(FileInfo, TimesInLocalTimeAsMonthDayYearAnd24Hours) {
    File("timed.txt");
    const std::string path = folder_ + "\\timed.txt";
    SYSTEMTIME local = {};
    local.wYear = 2011, local.wMonth = 3, local.wDay = 5, local.wHour = 14, local.wMinute = 7, local.wSecond = 9;
    FILETIME localTime, utc;
    // 14:07:09 local on 5 March 2011 is turned into UTC and set as access and write time.
    // Selectors 13 and 14 must show it back in local time as month/day/two-digit year.
    ASSERT_TRUE(SystemTimeToFileTime(&local, &localTime));
    ASSERT_TRUE(LocalFileTimeToFileTime(&localTime, &utc));
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    ASSERT_TRUE(SetFileTime(file, nullptr, &utc, &utc));
    CloseHandle(file);
    EXPECT_EQ("03/05/11 14:07:09", Info(path, "13").result);
    EXPECT_EQ("03/05/11 14:07:09", Info(path, "14").result);
    const std::string created = Info(path, "12").result;
    // Creation time is left unset (nullptr above), so only its shape is checked: 17 characters
    // like "MM/DD/YY HH:MM:SS", with '/' at index 2 and a space at index 8.
    EXPECT_TRUE(created == "(unavailable)" || (created.size() == 17 && created[2] == '/' && created[8] == ' '))
        << created;
}

TEST_F(FileInfo, NothingMatchingIsError2) {
    // A missing file, a pattern matching nothing and an empty path all give cause 2.
    EXPECT_EQ("<<ERROR : 2>>", Info(folder_ + "\\missing.txt", "1").result);
    EXPECT_EQ("<<ERROR : 2>>", Info(folder_ + "\\*.none", "1").result);
    EXPECT_EQ("<<ERROR : 2>>", Info("", "1").result);
}

TEST_F(FileInfo, FolderPathIsOneLineWhateverTheSelector) {
    Folder("Data");
    for (const char* selector : {"1", "2", "11", "99"}) {
        host::CallOutcome outcome = Info(folder_ + "\\Data", selector);
        EXPECT_TRUE(outcome.written);
        // A folder answers " Data\r" even for selector 99, which a file answers with
        // "(unavailable)".
        EXPECT_EQ(" Data\r", outcome.result) << selector;
    }
}

TEST_F(FileInfo, NameThatIsOnlyAnExtensionGivesNothing) {
    File(".profile");
    host::CallOutcome outcome = Info(folder_ + "\\.profile", "3");
    // The name without its extension is empty, so nothing is written and the result keeps the
    // sentinel.
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(host::kUnwrittenSentinel, outcome.result);
    EXPECT_EQ(".profile", Info(folder_ + "\\.profile", "1").result);
}

// The answer is for the last file visited: folder lines before it are dropped,
// folder lines after it are added.
TEST_F(FileInfo, PatternAnswersForTheLastFileWithTheFoldersAfterIt) {
    Folder("m1");
    File("m2.txt");
    Folder("m3");
    File("m4.txt");
    Folder("m5");
    const std::string pattern = folder_ + "\\m*";
    // Enough folders that the platform's order puts some before and some after the
    // last file, whatever that order is.
    for (int i = 6;; ++i) {
        // Folders m6, m7, … are added one per pass until the search order shows a folder before
        // the last file and something after it, bounded at i = 66.
        Folder("m" + std::to_string(i));
        auto entries = Search(pattern);
        size_t lastFile = 0;
        for (size_t j = 0; j < entries.size(); ++j)
            if (!entries[j].second) lastFile = j;
        const bool folderBefore = std::any_of(entries.begin(), entries.begin() + lastFile,
                                              [](const std::pair<std::string, bool>& e) { return e.second; });
        if (folderBefore && lastFile + 1 < entries.size()) {
            std::string expected = entries[lastFile].first;
            // Example: order m1, m2.txt, m3, m4.txt, m5, m6 expects "m4.txt m5\r m6\r"; m1 and m3
            // are dropped.
            for (size_t j = lastFile + 1; j < entries.size(); ++j) expected += " " + entries[j].first + "\r";
            EXPECT_EQ(expected, Info(pattern, "1").result);
            return;
        }
        ASSERT_LT(i, 66) << "the platform never put folders on both sides of the last file";
    }
}

TEST_F(FileInfo, FullPathOfARelativePatternIsAbsolute) {
    File("rel.txt");
    char current[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, current);
    // The relative name is folder_'s last component plus the file, and the answer must be it
    // joined to the current folder.
    const std::string relative = folder_.substr(folder_.find_last_of('\\') + 1) + "\\rel.txt";
    EXPECT_EQ(std::string(current) + "\\" + relative, Info(relative, "2").result);
}

TEST_F(FileInfo, NamesReachTheHostInItsCharacters) {
    File("K\xE4se.txt");  // "Käse" in the platform's ANSI characters
    // The argument is given in the host's bytes and the answer comes back in them, from a file
    // made with the platform's ANSI byte.
    EXPECT_EQ("K\x8Ase.txt", Info(folder_ + "\\K\x8A" "se.txt", "1").result);
    EXPECT_EQ("K\x8Ase.txt\r", List(folder_ + "\\*|1|").result);
}

TEST_F(FileInfo, ListModesAndFolderPrefix) {
    Folder("A");
    Folder("B");
    File("one.txt");
    File("two.txt");
    using Lines = std::vector<std::string>;
    // Mode 2 lists only folders, each with the third field as prefix. Mode 1 lists only files and
    // puts no prefix on them. Other modes, or none, list both with no prefix.
    EXPECT_EQ((Lines{"Dir A", "Dir B"}), SortedLines(List(folder_ + "\\*|2|Dir ").result));
    EXPECT_EQ((Lines{"one.txt", "two.txt"}), SortedLines(List(folder_ + "\\*|1|Dir ").result));
    for (const char* mode : {"0", "", "x", "3", "-1"})
        EXPECT_EQ((Lines{"A", "B", "one.txt", "two.txt"}), SortedLines(List(folder_ + "\\*|" + mode).result))
            << mode;
    EXPECT_EQ((Lines{"one.txt"}), SortedLines(List(folder_ + "\\o*.txt").result));
}

TEST_F(FileInfo, ListOfAFolderPathWithoutWildcardIsTheFolderItself) {
    Folder("Data");
    ASSERT_TRUE(WriteFileBytes(folder_ + "\\Data\\inner.txt", "x"));
    // Without a wildcard the folder itself is listed, with its prefix, in mode 0. Mode 1, files
    // only, writes nothing.
    EXPECT_EQ(">Data\r", List(folder_ + "\\Data|0|>").result);
    EXPECT_FALSE(List(folder_ + "\\Data|1|>").written);
}

TEST_F(FileInfo, ListOfAnEmptyFolderOrNoMatchWritesNothing) {
    Folder("empty");
    // An empty folder, a missing folder and an empty argument each leave the result unwritten.
    for (const std::string& argument : {folder_ + "\\empty\\*", folder_ + "\\missing\\*", std::string()}) {
        host::CallOutcome outcome = List(argument);
        EXPECT_FALSE(outcome.written) << argument;
        EXPECT_EQ(host::kUnwrittenSentinel, outcome.result);
    }
}

}  // namespace
