#include "folder_guard.h"

#include <gtest/gtest.h>

namespace {

struct Row {
    const char* parameter;
    const char* fullPath;  // as GetFullPathNameA gives it ("" when it fails)
    bool refused;
};

TEST(FolderDeleteRefused, DrivesVolumesAndSharesAreRefused) {
    const Row rows[] = {
        {"", "", true},
        {"C:", "C:\\work\\", true},                // a bare drive designator, whatever it resolves to
        {"z:", "Z:\\", true},
        {"C:\\", "C:\\", true},
        {"C:/", "C:\\", true},
        {"\\", "S:\\", true},
        {"..", "S:\\", true},
        {"C:\\\\\\", "C:\\\\\\", true},
        {"C:\\x", "C:", true},
        {"\\\\server\\share", "\\\\server\\share", true},
        {"\\\\server\\share\\", "\\\\server\\share\\", true},
        {"//server/share/", "\\\\server\\share\\", true},
        {"\\\\server\\\\share", "\\\\server\\\\share", true},
        {"\\\\server", "\\\\server", true},
        {"\\\\", "\\\\", true},
        {"\\\\?\\C:\\", "\\\\?\\C:\\", true},
        {"\\\\?\\C:", "\\\\?\\C:", true},
        {"\\\\.\\C:\\", "\\\\.\\C:\\", true},
        {"\\\\?\\Volume{1}\\", "\\\\?\\Volume{1}\\", true},
        {"\\\\?\\UNC\\server\\share\\", "\\\\?\\UNC\\server\\share\\", true},
        {"\\\\?\\unc\\server\\share\\x", "\\\\?\\unc\\server\\share\\x", false},
        {"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\", "\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\", true},
        {"\\\\?\\C:\\..", "\\\\?\\C:\\..", true},     // not resolved: cannot be judged
        {"\\\\?\\C:\\x\\.", "\\\\?\\C:\\x\\.", true},
        {"relative", "relative", true},                // no absolute form known
        {"x", "", true},                               // GetFullPathNameA failed
        // Folders below a root are allowed.
        {"C:\\Data", "C:\\Data", false},
        {"C:\\Data\\", "C:\\Data\\", false},
        {"sub", "S:\\work\\sub", false},
        {"\\\\server\\share\\folder", "\\\\server\\share\\folder", false},
        {"\\\\?\\C:\\Data", "\\\\?\\C:\\Data", false},
        {"\\\\.\\C:\\Data", "\\\\.\\C:\\Data", false},
        {"C:\\...", "C:\\...", false},                 // a name, not a step up
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.refused, kqfile::FolderDeleteRefused(row.parameter, row.fullPath))
            << "[" << row.parameter << "] -> [" << row.fullPath << "]";
}

}  // namespace

namespace {

TEST(WithoutTrailingSeparators, KeepsTheLastComponentAndRoots) {
    const struct {
        const char* path;
        const char* expected;
    } rows[] = {
        {"S:\\keep\\lnk\\", "S:\\keep\\lnk"},  // the link itself, not the folder behind it
        {"S:\\keep\\lnk/", "S:\\keep\\lnk"},
        {"S:\\keep\\lnk\\\\/\\", "S:\\keep\\lnk"},
        {"S:\\keep\\lnk", "S:\\keep\\lnk"},
        {"lnk\\", "lnk"},
        {"C:\\", "C:\\"},                        // a root stays a root, not "C:" (the current folder)
        {"C:\\\\\\", "C:\\"},
        {"C:/", "C:/"},
        {"C:", "C:"},
        {"\\", "\\"},
        {"\\\\\\", "\\"},
        {"", ""},
        {"\\\\server\\share\\", "\\\\server\\share"},
    };
    for (const auto& row : rows) EXPECT_EQ(row.expected, kqfile::WithoutTrailingSeparators(row.path)) << row.path;
}

TEST(IsSameOrInside, ComparesWholeComponentsWithoutCase) {
    const struct {
        const char* path;
        const char* folder;
        bool inside;
    } rows[] = {
        {"R:\\a", "R:\\a", true},
        {"R:\\a\\b\\cwd\\deeper", "R:\\a", true},
        {"r:/A/B", "R:\\a\\", true},
        {"R:\\a\\\\b", "R:\\a", true},
        {"R:\\ab", "R:\\a", false},           // a sibling sharing the first letters
        {"R:\\a", "R:\\a\\b", false},         // the parent is not inside its child
        {"S:\\a", "R:\\a", false},
        {"\\\\server\\share\\a", "\\server\\share", false},  // a share is not a rooted path
        {"R:\\a", "", false},
        {"", "R:\\a", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.inside, kqfile::IsSameOrInside(row.path, row.folder)) << row.path << " in " << row.folder;
}

TEST(IsPlainEntryName, RefusesNamesThatWouldLeaveTheFolder) {
    const struct {
        const char16_t* name;
        bool plain;
    } rows[] = {
        {u"a.txt", true},      {u"dot.", true},        {u"space ", true},  {u"...", true},
        {u"line1\rINJECTED", true},  // one entry (the listing shows it on one line)
        {u"", false},          {u".", false},          {u"..", false},     {u"a\\b", false},
        {u"..\\..\\victim2", false}, {u"../x", false},  {u"\\", false},     {u"/", false},
    };
    for (const auto& row : rows) {
        const std::u16string name(row.name);
        EXPECT_EQ(row.plain, kqfile::IsPlainEntryName(name)) << std::string(name.begin(), name.end());
    }
}

}  // namespace
