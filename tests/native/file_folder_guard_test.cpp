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
