// The file-open dialog's selection buffer and File_Launch's command line.
#include <gtest/gtest.h>

#include <string>

#include "pickers_launch.h"

namespace {

std::string Join(const std::string& bytes) { return kqfile::JoinSelection(bytes.data(), bytes.size()); }

TEST(JoinSelection, OneOrSeveralFiles) {
    using std::string;
    EXPECT_EQ("C:\\Data\\a.txt", Join(string("C:\\Data\\a.txt\0\0", 15)));
    EXPECT_EQ("C:\\Data|a.txt|b.txt|c.txt", Join(string("C:\\Data\0a.txt\0b.txt\0c.txt\0\0", 27)));
    // The dialog's buffer is larger than what it filled: the rest is zero.
    EXPECT_EQ("C:\\Data|b|a", Join(string("C:\\Data\0b\0a\0\0\0\0\0\0", 17)));
    EXPECT_EQ("", Join(string(10, '\0')));
    EXPECT_EQ("", kqfile::JoinSelection(nullptr, 0));
}

TEST(JoinSelection, NeverReadsPastTheBuffer) {
    // Regression guard: a buffer filled to its last byte without the closing zeros.
    EXPECT_EQ("C:\\Data|ab", Join(std::string("C:\\Data\0ab", 10)));
    EXPECT_EQ("abc", Join("abc"));
    EXPECT_EQ("C:\\D", Join(std::string("C:\\D\0", 5)));
}

TEST(JoinSelection, LongSelectionsComeBackWhole) {
    // Far more than 32000 bytes of names: the joined text is not cut.
    std::string buffer = std::string("C:\\Data") + '\0';
    std::string expected = "C:\\Data";
    for (int i = 0; i < 3000; ++i) {
        const std::string name = "file-number-" + std::to_string(i) + ".txt";
        buffer += name + '\0';
        expected += "|" + name;
    }
    buffer += '\0';
    ASSERT_GT(expected.size(), 32000u);
    EXPECT_EQ(expected, Join(buffer));
}

TEST(LaunchCommandLine, QuotedProgramOneSpaceArguments) {
    EXPECT_EQ("\"C:\\Tools\\app.exe\" ", kqfile::LaunchCommandLine("C:\\Tools\\app.exe", ""));
    EXPECT_EQ("\"C:\\Tools\\app.exe\" -a \"b c\"", kqfile::LaunchCommandLine("C:\\Tools\\app.exe", "-a \"b c\""));
    EXPECT_EQ("\"\" ", kqfile::LaunchCommandLine("", ""));
}

}  // namespace
