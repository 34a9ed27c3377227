// fmxhost as a workbench: scripts of calls in one loaded plug-in, the callback
// trace, --repeat and --time, and --check of any plug-in of the interface.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fmxhost_run.h"
#include "plugin_test.h"

namespace {

using kqtest::HostRun;
using kqtest::PluginArgument;
using kqtest::RunFmxhost;

// Each byte becomes one UTF-16 unit, which is correct only for ASCII paths.
std::wstring Wide(const std::string& ansi) { return std::wstring(ansi.begin(), ansi.end()); }
std::string PluginPath(const char* name) { return kqtest::ProgramFolder() + "\\" + name; }

// Script lines spell a backslash of a path as \\.
std::string Escaped(const std::string& path) {
    std::string out;
    // Every backslash is doubled and nothing else changes, so "C:\a" becomes "C:\\a".
    for (char c : path) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out;
}

class Workbench : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* key : {"Software\\FileMaker\\FileMaker Pro\\5.5\\PlugIns\\Tarvex Plugin\\2.0v1",
                                "Software\\FileMaker\\FileMaker Pro\\5.5\\PlugIns\\Verovod Edizor\\2.0v1"})
            RegDeleteTreeA(HKEY_CURRENT_USER, key);
        // Each test gets its own folder, and every Script call rewrites calls.txt there. Each run
        // therefore has to finish before the next script is written, and RunFmxhost waits for
        // that.
        folder_ = kqtest::FreshFolder();
    }
    // Writes a script into the test's folder and returns its path for the command line.
    std::wstring Script(const std::string& text) {
        const std::string path = folder_ + "\\calls.txt";
        EXPECT_TRUE(kqtest::WriteFileBytes(path, text));
        // The path is quoted so that a folder name with spaces stays one argument.
        return L"\"" + Wide(path) + L"\"";
    }
    std::string folder_;
};

// ---- scripts ---------------------------------------------------------------------

struct Popup {
    // This is the dialog's handle and its screen rectangle when it was first seen.
    HWND window;
    RECT rect;
};

BOOL CALLBACK CollectDialogs(HWND window, LPARAM lParam) {
    // lParam carries the process id to match and the list of dialogs found so far.
    auto* found = reinterpret_cast<std::pair<DWORD, std::vector<HWND>>*>(lParam);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    char className[16] = "";
    // The 16-byte buffer holds the dialog class name "#32770". A longer class name is cut off and
    // never matches.
    GetClassNameA(window, className, sizeof className);
    if (processId == found->first && IsWindowVisible(window) && std::string(className) == "#32770")
        found->second.push_back(window);
    // Returning TRUE lets EnumWindows visit every top-level window.
    return TRUE;
}

TEST_F(Workbench, AScriptKeepsThePluginsStateBetweenCalls) {
    // The first pop-up opens at the pointer plus its shifts; the pointer then moves
    // away, and ShowCalendar3 (no host window to find) opens where the first one did.
    // The pointer moves for every process only once this one talks to the display.
    HWND display = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    SetCursorPos(300, 200);
    const DWORD moved = GetTickCount();
    POINT at = {};
    while (GetCursorPos(&at) && (at.x != 300 || at.y != 200) && GetTickCount() - moved < 2000) Sleep(20);
    DestroyWindow(display);
    ASSERT_EQ(300, at.x) << "the pointer did not move";
    std::vector<Popup> popups;
    // "--script -" reads the two tab-separated call lines from standard input, and the lambda runs
    // every 50 ms with the child's process id.
    const HostRun run = RunFmxhost(
        PluginArgument("KQ_Calendar.fmx") + L" --script -",
        "KQCalendar-ShowCalendar\t05.03.2011|5|7\nKQCalendar-ShowCalendar3\t05.03.2011|30|40\n",
        [&](DWORD processId) {
            std::pair<DWORD, std::vector<HWND>> found(processId, {});
            EnumWindows(CollectDialogs, reinterpret_cast<LPARAM>(&found));
            for (HWND window : found.second) {
                // A dialog stays open until the posted cancel is handled, so it shows up again on
                // later polls. Only a repeat of the last dialog recorded is skipped.
                if (!popups.empty() && popups.back().window == window) continue;
                Popup popup = {window, {}};
                GetWindowRect(window, &popup.rect);
                popups.push_back(popup);
                // The pointer moves before the cancel, so if the second pop-up followed the
                // pointer it would open near (600, 500), not at the first spot.
                SetCursorPos(600, 500);
                PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
            }
        });
    EXPECT_EQ(0u, run.exitCode) << run.err;
    EXPECT_EQ("KQCalendar-ShowCalendar\tresult: 10 bytes\t<<CANCEL>>\n"
              "KQCalendar-ShowCalendar3\tresult: 10 bytes\t<<CANCEL>>\n",
              run.out);
    ASSERT_EQ(2u, popups.size());
    for (const Popup& popup : popups) {
        // The first line's shifts 5 and 7 added to (300, 200) give (305, 207). The second pop-up
        // must open there too, not at 30 and 40 past the new pointer.
        EXPECT_EQ(305, popup.rect.left);
        EXPECT_EQ(207, popup.rect.top);
    }
}

TEST_F(Workbench, EveryEscapeAndEveryByteRoundTrips) {
    // Every byte by \xHH, then the named escapes and UTF-8 text; the echo plug-in
    // answers with the bytes it got.
    std::string all;
    char hex[5];
    for (int b = 0; b < 256; ++b) {
        // The five-byte buffer holds "\xHH" and its terminator, and 256 escapes make a 256-byte
        // argument.
        snprintf(hex, sizeof hex, "\\x%02X", b);
        all += hex;
    }
    const std::string named = "a\\tb\\nc\\rd\\\\e\\x00f \xC3\xA4 \xE2\x80\xA0";  // "ä" 8A, "†" A0
    const HostRun first =
        RunFmxhost(PluginArgument("echo_plugin.fmx") + L" --script " + Script("#1\t" + all + "\n#1\t" + named + "\n"));
    ASSERT_EQ(0u, first.exitCode) << first.err;
    // The second line's bytes are a, tab, b, newline, c, CR, d, backslash, e, zero, f, space, ä,
    // space and †, 15 in all. They print back in the same escaped and UTF-8 form as the input.
    EXPECT_EQ("#1\tresult: 15 bytes\ta\\tb\\nc\\rd\\\\e\\x00f \xC3\xA4 \xE2\x80\xA0\n",
              first.out.substr(first.out.find('\n') + 1));
    const std::string line = first.out.substr(0, first.out.find('\n'));
    // Low bytes print as \xHH, but tab, newline and CR use their named escapes, as the next check
    // shows. 0x08, 0x0B, 0x0C and 0x0E stay in hex.
    EXPECT_EQ(0u, line.find("#1\tresult: 256 bytes\t\\x00\\x01")) << line;
    EXPECT_NE(std::string::npos, line.find("\\x08\\t\\n\\x0B\\x0C\\r\\x0E")) << line;
    // The backslash, 0x5C, sits between '[' and ']', and it must print as a doubled backslash.
    EXPECT_NE(std::string::npos, line.find("[\\\\]")) << line;

    // What it printed, fed back as a script, prints the same again.
    std::string again;
    for (size_t start = 0; start < first.out.size();) {
        const size_t end = first.out.find('\n', start);
        const std::string l = first.out.substr(start, end - start);
        // The text after the second tab, at or past column 3, is the escaped result. Prefixing
        // "#1\t" turns each printed line back into a call line.
        again += "#1\t" + l.substr(l.find('\t', 3) + 1) + "\n";
        start = end + 1;
    }
    const HostRun second = RunFmxhost(PluginArgument("echo_plugin.fmx") + L" --script " + Script(again));
    EXPECT_EQ(first.out, second.out) << second.err;
    // --raw prints the high bytes as \xHH.
    const HostRun raw = RunFmxhost(PluginArgument("echo_plugin.fmx") + L" --raw --script " + Script("#1\t\xC3\xA4\\xFF\n"));
    // The UTF-8 "ä" arrives as the Mac Roman byte 8A and \xFF as FF. --raw prints both high bytes
    // as \xHH, for a total of 2 bytes.
    EXPECT_EQ("#1\tresult: 2 bytes\t\\x8A\\xFF\n", raw.out);
}

TEST_F(Workbench, ALineThatCannotBeReadIsNamedBeforeAnyCall) {
    const struct {
        const char* line;
        const char* why;
    } cases[] = {
        {"KQFile-File_Exist\tC:\\q", "unknown escape \\q at column 21"},
        {"KQFile-File_Exist\ta\\x4", "\\x needs two hex digits"},
        {"KQFile-File_Exist\ta\\", "a lone \\ at the end of the line"},
        {"KQFile-File_Exist\ta\tb", "a tab inside the argument at column 20"},
        {"#5x\ta", "#N needs a function index"},
        {"\ta", "no function before the tab"},
        {"KQFile-File_Exist\t\xD0\x96", "\"\xD0\x96\" (U+0416) has no Mac Roman form"},
        {"KQFile-File_Exist\t\xC3", "invalid UTF-8"},
        {"load ", "load needs the path of a plug-in"},
    };
    for (const auto& c : cases) {
        const HostRun run = RunFmxhost(PluginArgument("KQ_File.fmx") + L" --script " +
                                       Script("KQFile-Version\n# a comment\n" + std::string(c.line) + "\n"));
        // Exit code 2 means the script could not be read. Columns count from 1:
        // "KQFile-File_Exist" is 17 characters, the tab is column 18, "C:" takes 19 and 20, and
        // the backslash is at 21.
        EXPECT_EQ(2u, run.exitCode) << c.line;
        EXPECT_NE(std::string::npos, run.err.find("calls.txt line 3: ")) << run.err;
        EXPECT_NE(std::string::npos, run.err.find(c.why)) << run.err;
        EXPECT_EQ("", run.out) << "no call runs before the script is read whole";
    }
    // A function the plug-in does not have stops the script at that line.
    const HostRun unknown =
        RunFmxhost(PluginArgument("KQ_File.fmx") + L" --script -", "#0\nKQFile-Nothing\n#0\n");
    EXPECT_EQ(1u, unknown.exitCode);
    EXPECT_NE(std::string::npos, unknown.err.find("standard input line 2: the plug-in has no function named KQFile-Nothing"));
    EXPECT_EQ("#0\tresult: 18 bytes\tKQ-File Plugin 3.1\n", unknown.out);
}

TEST_F(Workbench, LoadLinesSwitchPluginsAndAMishandledHandleEndsWithThree) {
    // Each load line swaps the plug-in for the following calls. #3 in faulty_plugin leaves its
    // argument handle locked, so the run ends with exit code 3 even though later calls succeed.
    const HostRun run = RunFmxhost(
        L"--script -", "load\t" + Escaped(PluginPath("faulty_plugin.fmx")) + "\n#3\tx\nload\t" +
                           Escaped(PluginPath("KQ_URL.fmx")) + "\nKQURL-Version\n#2\n");
    EXPECT_EQ(3u, run.exitCode) << run.err;
    EXPECT_EQ("#3\tresult: not written\nKQURL-Version\tresult: 17 bytes\tKQ-URL Plugin 2.0\n"
              "#2\tresult: not written\n",
              run.out);
    EXPECT_NE(std::string::npos, run.err.find("standard input line 2: argument handle left locked 1 time(s)"))
        << run.err;
    EXPECT_EQ(std::string::npos, run.err.find("line 5")) << run.err;
    // Without a plug-in or a load line there is nothing to call.
    const HostRun none = RunFmxhost(L"--script -", "KQURL-Version\n");
    EXPECT_EQ(2u, none.exitCode);
    EXPECT_NE(std::string::npos, none.err.find("line 1: no plug-in loaded yet")) << none.err;
}

// ---- trace, repeat, time ---------------------------------------------------------

TEST_F(Workbench, TraceShowsEveryCallbackInOrder) {
    // "S:\none" is 7 bytes, which gives the argument size in the trace. The lock count goes 1, 2,
    // 1, 0, and the 13-byte result is "<<ERROR : 2>>".
    const HostRun run = RunFmxhost(PluginArgument("KQ_File.fmx") + L" --trace KQFile-File_Exist S:\\none");
    EXPECT_EQ(0u, run.exitCode);
    EXPECT_EQ("<<ERROR : 2>>", run.out);
    EXPECT_EQ("trace: lock argument (locked 1)\n"
              "trace: get size argument -> 7\n"
              "trace: before lock argument\n"
              "trace: lock argument (locked 2)\n"
              "trace: unlock argument (locked 1)\n"
              "trace: set size result 15 -> 13\n"
              "trace: memory error -> 0\n"
              "trace: unlock argument (locked 0)\n"
              "result: 13 bytes\n",
              run.err);
    const HostRun refused =
        RunFmxhost(PluginArgument("KQ_File.fmx") + L" --trace --memory-error KQFile-Version");
    // When the resize is refused, the trace shows the refusal and the memory error code -108, and
    // the result stays unwritten.
    EXPECT_EQ("trace: set size result 15 -> 18 (refused)\ntrace: memory error -> -108\nresult: not written\n",
              refused.err);
}

TEST_F(Workbench, RepeatCallsInOneLoadedPluginAndTimePrintsBeforeTheLastLine) {
    const std::string file = folder_ + "\\log.txt";
    // --repeat 3 runs the same call three times in the one loaded plug-in, so "ab" is appended
    // three times. Only the last result, "<<OK>>" at 6 bytes, is printed.
    const HostRun run = RunFmxhost(PluginArgument("KQ_File.fmx") + L" --repeat 3 --time KQFile-File_Append \"" +
                                   Wide(file) + L"|ab\"");
    EXPECT_EQ(0u, run.exitCode) << run.err;
    EXPECT_EQ("<<OK>>", run.out);
    EXPECT_EQ("ababab", kqtest::ReadFileBytes(file));
    const std::string err = run.err;
    const size_t time = err.find("time: ");
    ASSERT_NE(std::string::npos, time) << err;
    double total = -1, each = -1;
    unsigned calls = 0;
    // All three fields must parse. "each" must equal total divided by the call count to within a
    // microsecond, and the count must be 3.
    EXPECT_EQ(3, sscanf(err.c_str() + time, "time: %lf s for %u calls, %lf s each", &total, &calls, &each)) << err;
    EXPECT_EQ(3u, calls);
    EXPECT_GT(total, 0.0);
    EXPECT_NEAR(total / 3, each, 1e-6);
    // Only the result line may follow the time line, which shows that the time is printed just
    // before it.
    EXPECT_EQ("result: 6 bytes\n", err.substr(err.find('\n', time) + 1));

    // With --repeat 2 each script line runs twice but prints once: "c" is appended twice, giving
    // "abababcc". Each line gets its own time line, prefixed with its line number.
    const HostRun script = RunFmxhost(PluginArgument("KQ_File.fmx") + L" --repeat 2 --time --script -",
                                      "KQFile-File_Append\t" + Escaped(file) + "|c\n#0\n");
    EXPECT_EQ("KQFile-File_Append\tresult: 6 bytes\t<<OK>>\n#0\tresult: 18 bytes\tKQ-File Plugin 3.1\n",
              script.out);
    EXPECT_EQ("abababcc", kqtest::ReadFileBytes(file));
    for (const char* line : {"standard input line 1: time: ", "standard input line 2: time: "})
        EXPECT_NE(std::string::npos, script.err.find(line)) << script.err;
}

// ---- --check ---------------------------------------------------------------------

TEST_F(Workbench, CheckReportsEachPlantedFault) {
    // Any call slower than the 2-second limit is reported as not returning. Exit code 3 means at
    // least one check failed, and every planted fault below must appear in the report.
    const HostRun run = RunFmxhost(L"--check " + PluginArgument("frameless_faults_plugin.fmx") + L" --time-limit 2");
    EXPECT_EQ(3u, run.exitCode) << run.out << run.err;
    for (const char* fault : {
             "holds  a 32-bit DLL: x86, DLL",
             "holds  exports FMExternCallProc undecorated",
             "FAILS  string 131, the options: FLT1YY: has 6 characters, not 11",
             "FAILS  no names after a gap: string 152 is missing, so the host never lists strings 153",
             "FAILS  the entry returns with the stack as it found it (cdecl): it moved the stack pointer by 4 bytes",
             "FAILS  start-up, host version 3: reply 4, the interface asks for -1",
             "FAILS  start-up, host version 256: reply 4, the interface asks for -1",
             "holds  start-up, host version 50: reply 4",
             "argument handle left locked 1 time(s) [every call]",
             "unlock of a handle that is not locked [every call]",
             "bytes written past the end of a handle [empty argument, four 255-byte parameters, four 256-byte parameters]",
             "the result was written although the host refused to resize it [memory error on resize]",
             "FAILS  #5 Faults-NeverReturns: did not return within 2 s [every call]",
             "#6 Faults-OpensAWindow: the entry moved the stack pointer by 4 bytes (the host calls it as cdecl) [every call]; opens a window",
             "FAILS  #7 Faults-Crashes: crashed (exception C0000005) [every call]",
         })
        EXPECT_NE(std::string::npos, run.out.find(fault)) << fault << "\n" << run.out;
    // Functions named after the gap in the strings are never called, so their names never reach
    // the report.
    EXPECT_EQ(std::string::npos, run.out.find("AfterTheGap")) << "a name past the gap is not called";
    // Not a DLL of this interface at all.
    const HostRun other = RunFmxhost(L"--check C:\\windows\\system32\\version.dll");
    EXPECT_EQ(3u, other.exitCode);
    EXPECT_NE(std::string::npos, other.out.find("FAILS  exports FMExternCallProc undecorated: no such export"))
        << other.out;
    EXPECT_EQ(std::string::npos, other.out.find("start-up")) << "nothing of it is called";
}

TEST_F(Workbench, CheckFindsNothingWrongWithOurPlugins) {
    const struct {
        const char* file;
        std::vector<std::string> windows;
    } plugins[] = {
        {"KQ_File.fmx", {"KQFile-File_Path", "KQFile-Folder_Path"}},
        {"KQ_Calendar.fmx", {"KQCalendar-ShowCalendar", "KQCalendar-ShowCalendar2", "KQCalendar-ShowCalendar3"}},
        {"KQ_URL.fmx", {}},
    };
    // Each of these plug-ins must pass with exit code 0 and no "FAILS" line. The summary must end
    // with ", 0 do not", and each function listed must be reported as opening a window.
    for (const auto& plugin : plugins) {
        const HostRun run = RunFmxhost(L"--check " + PluginArgument(plugin.file));
        EXPECT_EQ(0u, run.exitCode) << run.out << run.err;
        EXPECT_EQ(std::string::npos, run.out.find("FAILS")) << run.out;
        EXPECT_NE(std::string::npos, run.out.find("holds  #0 ")) << run.out;
        EXPECT_NE(std::string::npos, run.out.find(", 0 do not\n")) << run.out;
        for (const std::string& function : plugin.windows)
            EXPECT_NE(std::string::npos, run.out.find(function + ": opens a window")) << run.out;
    }
}

TEST_F(Workbench, HelpShowsEveryModeWithAnExample) {
    const HostRun run = RunFmxhost(L"--help");
    EXPECT_EQ(0u, run.exitCode);
    // The help must name every mode and option and show the two example command lines.
    for (const char* word : {"--script FILE", "--trace", "--repeat N", "--time", "--check PLUGIN.fmx",
                             "--time-limit", "load<TAB>", "\\xHH", "opens a window",
                             "fmxhost KQ_Calendar.fmx --script calendar.txt", "fmxhost --check KQ_URL.fmx"})
        EXPECT_NE(std::string::npos, run.out.find(word)) << word;
}

}  // namespace
