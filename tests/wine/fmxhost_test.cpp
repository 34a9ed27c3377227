// fmxhost's command line is a contract that scripts and documentation rely on.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "fmxhost_run.h"
#include "plugin_test.h"

namespace {

using kqtest::HostRun;
using kqtest::RunFmxhost;
// This gives the quoted path of a plug-in beside the test program, ready to put first on fmxhost's
// command line.
std::wstring Plugin(const char* name) { return kqtest::PluginArgument(name); }

// A start-up that meets a damaged preferences value shows a box and waits for a
// person; start every case from a clean profile.
class Fmxhost : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* key : {"Software\\FileMaker\\FileMaker Pro\\5.5\\PlugIns\\Tarvex Plugin\\2.0v1",
                                "Software\\FileMaker\\FileMaker Pro\\5.5\\PlugIns\\Verovod Edizor\\2.0v1"})
        {
            // Return codes are ignored, because a key that is already absent is the normal case
            // for a clean profile.
            RegDeleteTreeA(HKEY_CURRENT_USER, key);
            RegDeleteKeyA(HKEY_CURRENT_USER, key);
        }
    }
};

TEST_F(Fmxhost, ListsNameOptionsThenIndexTabName) {
    HostRun run = RunFmxhost(Plugin("KQ_URL.fmx") + L" --list");
    EXPECT_EQ(0u, run.exitCode);
    // The listing prints the plug-in's name line and options line, then one "index TAB function
    // name" line per function, starting at 0.
    EXPECT_EQ("KQ URL\nKQ131YYYYnY\n0\tKQURL-Version\n1\tKQURL-Get\n2\tKQURL-Reserved\n"
              "3\tKQURL-Read_File\n4\tKQURL-ReadUrl\n5\tKQURL-Post\n",
              run.out);
    HostRun file = RunFmxhost(Plugin("KQ_File.fmx") + L" --list");
    // Only entry 20 is checked here, which shows that KQ_File lists at least 21 functions.
    EXPECT_NE(std::string::npos, file.out.find("\n20\tKQFile-File_Create2\n"));
}

TEST_F(Fmxhost, CallsByNameAndByIndexPrintingTheResultAlone) {
    // The name, the index "#0" and a call with a quoted argument containing a pipe must all reach
    // Version. "KQ-File Plugin 3.1" is 18 characters, which is the byte count on the last stderr
    // line.
    for (const wchar_t* function : {L" KQFile-Version", L" #0", L" KQFile-Version \"a|b\""}) {
        HostRun run = RunFmxhost(Plugin("KQ_File.fmx") + function);
        EXPECT_EQ(0u, run.exitCode) << run.err;
        EXPECT_EQ("KQ-File Plugin 3.1", run.out);
        EXPECT_EQ("result: 18 bytes", run.LastErrLine());
    }
}

TEST_F(Fmxhost, ToldApartAnUntouchedResultAndAFailedResize) {
    // Function #1 with argument "x" leaves the result untouched. A host that refuses the resize
    // (--memory-error) gives the same report: empty stdout, exit 0 and "result: not written".
    HostRun gap = RunFmxhost(Plugin("KQ_File.fmx") + L" #1 x");
    EXPECT_EQ(0u, gap.exitCode);
    EXPECT_EQ("", gap.out);
    EXPECT_EQ("result: not written", gap.LastErrLine());

    HostRun failed = RunFmxhost(Plugin("KQ_Calendar.fmx") + L" --memory-error KQCalendar-Version");
    EXPECT_EQ(0u, failed.exitCode);
    EXPECT_EQ("", failed.out);
    EXPECT_EQ("result: not written", failed.LastErrLine());
}

TEST_F(Fmxhost, RejectedStartupVersionStillCalls) {
    // With host version 3 the start-up is refused, yet the call still runs and prints the
    // 17-character version string.
    HostRun run = RunFmxhost(Plugin("KQ_URL.fmx") + L" --host-version 3 KQURL-Version");
    EXPECT_EQ(0u, run.exitCode);
    EXPECT_EQ("KQ-URL Plugin 2.0", run.out);
}

TEST_F(Fmxhost, FailsClearlyOnBadInput) {
    // Exit code 1 marks a plug-in that cannot be found, loaded or called by that name. Exit code 2
    // marks a command line fault: an unknown option, bad hex, text with no Mac Roman form
    // (U+0416), a missing value or no plug-in at all.
    struct Case {
        std::wstring arguments;
        DWORD exitCode;
        const char* message;
    } cases[] = {
        {Plugin("KQ_File.fmx") + L" KQFile-No_Such", 1, "has no function named KQFile-No_Such"},
        {L"S:\\work\\missing.fmx KQFile-Version", 1, "no such file"},
        {L"C:\\windows\\system32\\version.dll --list", 1, "does not export FMExternCallProc"},
        {Plugin("KQ_File.fmx") + L" --bogus KQFile-Version", 2, "unknown option --bogus"},
        {Plugin("KQ_File.fmx") + L" --arg-hex 4G KQFile-Version", 2, "--arg-hex"},
        {Plugin("KQ_File.fmx") + L" KQFile-Version \x0416", 2, "has no Mac Roman form"},
        {Plugin("KQ_File.fmx") + L" --host-version", 2, "--host-version needs a value"},
        {L"", 2, "no plug-in given"},
    };
    for (const Case& c : cases) {
        HostRun run = RunFmxhost(c.arguments);
        EXPECT_EQ(c.exitCode, run.exitCode) << run.err;
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << run.err;
        EXPECT_EQ("", run.out);
    }
    // This case runs on its own because its path is built at run time in a fresh folder. A text
    // file named .fmx must fail as "cannot load", with exit code 1.
    std::string notADll = kqtest::FreshFolder() + "\\text.fmx";
    ASSERT_TRUE(kqtest::WriteFileBytes(notADll, "not a library"));
    HostRun run = RunFmxhost(std::wstring(notADll.begin(), notADll.end()) + L" --list");
    EXPECT_EQ(1u, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find("cannot load")) << run.err;
}

TEST_F(Fmxhost, HelpDescribesTheContract) {
    HostRun run = RunFmxhost(L"--help");
    EXPECT_EQ(0u, run.exitCode);
    // Every option and both result forms must appear somewhere in the help text.
    for (const char* word : {"--list", "#N", "--arg-hex", "--arg-file", "--raw", "--memory-error",
                             "--host-version", "result: N bytes", "result: not written", "Mac Roman"})
        EXPECT_NE(std::string::npos, run.out.find(word)) << word;
}

}  // namespace

namespace {

// Each byte becomes one UTF-16 unit, which is correct only for ASCII text.
std::wstring Wide(const std::string& ansi) { return std::wstring(ansi.begin(), ansi.end()); }

TEST_F(Fmxhost, ArgumentTravelsAsMacRomanAndTheResultComesBackAsUtf8) {
    const std::string file = kqtest::FreshFolder() + "\\umlaut.txt";
    // "ä" is 8A in Mac Roman, which KQ_File reads as the ANSI byte E4.
    HostRun create = RunFmxhost(Plugin("KQ_File.fmx") + L" KQFile-File_Create \"" + Wide(file) + L"|\x00E4|x\"");
    EXPECT_EQ(0u, create.exitCode) << create.err;
    EXPECT_EQ("<<OK>>", create.out);
    // On disk the byte is E4, not the UTF-8 pair, because the plug-in writes ANSI bytes.
    EXPECT_EQ("\xE4|x", kqtest::ReadFileBytes(file));

    HostRun read = RunFmxhost(Plugin("KQ_File.fmx") + L" KQFile-File_Read \"" + Wide(file) + L"\"");
    EXPECT_EQ("\xC3\xA4|x", read.out);  // UTF-8 of "ä|x"
    HostRun raw = RunFmxhost(Plugin("KQ_File.fmx") + L" --raw KQFile-File_Read \"" + Wide(file) + L"\"");
    // With --raw the Mac Roman byte 8A is printed unconverted, so the result is 3 bytes, not the 4
    // of its UTF-8 form.
    EXPECT_EQ("\x8A|x", raw.out);
    EXPECT_EQ("result: 3 bytes", raw.LastErrLine());

    HostRun hex = RunFmxhost(Plugin("KQ_File.fmx") + L" --arg-hex " +
                             Wide([&] {
                                 std::string h;
                                 char byte[3];
                                 // The path plus "|" and byte 0x80 is written as two uppercase hex
                                 // digits per byte. Using unsigned char makes 0x80 print as "80"
                                 // rather than a sign-extended value. Example: '|' becomes "7C".
                                 for (unsigned char c : file + "|\x80") {
                                     snprintf(byte, sizeof byte, "%02X", c);
                                     h += byte;
                                 }
                                 return h;
                             }()) +
                             L" KQFile-File_Create");
    EXPECT_EQ("<<OK>>", hex.out) << hex.err;
    EXPECT_EQ("\xC4", kqtest::ReadFileBytes(file));  // Mac Roman 80 is the ANSI byte C4
}

}  // namespace
