// The file functions against what a hostile user or file system offers: links,
// names holding separators or line ends, FIFOs, read-only files, writers holding
// the file. Under Wine the odd entries are made from the Unix side, as a share
// hosted on another system can present them. Canaries outside each folder (and
// at the scratch drive's root) must survive every call.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "file_links.h"
#include "plugin_test.h"

namespace {

using kqtest::Exists;
using kqtest::ReadFileBytes;
using kqtest::WriteFileBytes;

// A handle of the test's own, closed when it goes.
class Held {
public:
    explicit Held(HANDLE handle) : handle_(handle) {}
    ~Held() {
        if (valid() && handle_) CloseHandle(handle_);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return valid() ? handle_ : nullptr; }

private:
    HANDLE handle_;
};

class Hostile : public kqtest::FileFixture {
protected:
    void SetUp() override {
        kqtest::FileFixture::SetUp();
        if (HasFatalFailure()) return;
        // What the Unix side made and the calls rightly left, from a run that
        // stopped early, goes the way it came.
        if (kqtest::OnWine()) {
            ASSERT_TRUE(kqtest::RemoveTreeFromUnix(folder_));
            ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr));
        }
        ASSERT_TRUE(CreateDirectoryA(Path("outside").c_str(), nullptr));
        ASSERT_TRUE(WriteFileBytes(Path("outside\\keep.txt"), "keep"));
    }
    void TearDown() override {
        EXPECT_EQ("keep", ReadFileBytes(Path("outside\\keep.txt")));
        EXPECT_EQ("canary 1: a delete reached the drive root\n", ReadFileBytes("S:\\canary-1.txt"));
        if (kqtest::OnWine()) {
            EXPECT_TRUE(kqtest::RemoveTreeFromUnix(folder_));
        }
        kqtest::FileFixture::TearDown();
    }
    std::string Result(const std::string& function, const std::string& argument) {
        return Outcome(function, argument).result;
    }
    // Runs a shell script in the folder `in` from the Unix side; its last step makes
    // the file "made" there, which is waited for.
    bool Unix(const std::string& in, const std::string& script) {
        return kqtest::RunUnixMaking(Path(in + "\\made"), "/bin/sh",
                                     {"-c", "cd ${0%/*} && " + script + " && touch $0", "%U"});
    }
};

// Each tree holds one hostile entry beside a plain file: the plain file goes, the
// hostile entry stays or goes as the row says, and the answer names its cause.
TEST_F(Hostile, FolderDeleteLeavesWhatItCannotDeleteSafelyAndSaysWhy) {
    if (!kqtest::OnWine()) GTEST_SKIP() << "the entries are made from the Unix side";
    ASSERT_TRUE(WriteFileBytes("S:\\work\\victim2", "victim2"));
    struct Row {
        const char* script;
        const char* token;
    } rows[] = {
        {"ln -s ../outside/keep.txt flink", "<<ERROR : 4390>>"},       // a file link leading outside
        {"ln -s ../outside dlink", "<<ERROR : 4390>>"},                // a folder link
        {"mkdir 'a\\b' && touch 'a\\b/in'", "<<ERROR : 123>>"},       // a separator in a name
        {"touch '..\\..\\..\\victim2'", "<<ERROR : 123>>"},           // would reach S:\work\victim2
        {"mkdir '..\\..' && touch '..\\../x'", "<<ERROR : 123>>"},     // once recursed without end
        {"touch 'dot.' 'space ' && mkdir 'dir.' && touch 'dir./f'", "<<OK>>"},
        {"mkfifo fifo", "<<ERROR : 50>>"},                               // neither a file nor a folder
        {"ln -s nowhere dangling", "<<ERROR : 4390>>"},                   // a link to nothing stays
        {"mkdir sub && touch sub/f && ln -s nowhere sub/dangling", "<<ERROR : 4390>>"},
    };
    int n = 0;
    for (const Row& row : rows) {
        const std::string tree = "tree" + std::to_string(n++);
        ASSERT_TRUE(CreateDirectoryA(Path(tree).c_str(), nullptr));
        ASSERT_TRUE(WriteFileBytes(Path(tree + "\\plain.txt"), "plain"));
        ASSERT_TRUE(Unix(tree, row.script)) << row.script;
        EXPECT_EQ(row.token, Result("Folder_Delete", Path(tree))) << row.script;
        EXPECT_FALSE(Exists(Path(tree + "\\plain.txt"))) << row.script;
        EXPECT_EQ(std::string(row.token) != "<<OK>>", Exists(Path(tree))) << row.script;
        EXPECT_EQ("keep", ReadFileBytes(Path("outside\\keep.txt"))) << row.script;
        EXPECT_EQ("victim2", ReadFileBytes("S:\\work\\victim2")) << row.script;
    }
    DeleteFileA("S:\\work\\victim2");
}

TEST_F(Hostile, ALinkWithATrailingSeparatorIsNeverEntered) {
    if (!kqtest::OnWine()) GTEST_SKIP() << "the links are made from the Unix side";
    ASSERT_TRUE(Unix("outside", "ln -s outside ../lnk && ln -s keep.txt flink"));
    for (const char* end : {"\\", "/", "\\\\"})
        EXPECT_EQ("<<ERROR : 4390>>", Result("Folder_Delete", Path("lnk") + end)) << end;
    EXPECT_EQ("<<ERROR>>", Result("File_Delete", Path("outside\\flink")));
    EXPECT_EQ("<<ERROR : 4390>>", Result("Folder_Delete", Path("outside\\flink")));
    EXPECT_TRUE(Exists(Path("outside\\flink")));
    kqtest::RemoveLinkOnly(Path("lnk"));
    kqtest::RemoveLinkOnly(Path("outside\\flink"));
}

// A relative name that is short but long once absolute, and a tree far deeper
// than a recursion could take.
TEST_F(Hostile, FolderDeleteTakesLongRelativeNamesAndDeepTrees) {
    const std::string name(255, 'n');
    const std::wstring base = L"\\\\?\\" + std::wstring(folder_.begin(), folder_.end()) + L"\\";
    std::wstring deep = base + std::wstring(name.begin(), name.end());
    ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(CreateDirectoryW((deep += L"\\level").c_str(), nullptr)) << i;
    ASSERT_TRUE(CloseHandle(CreateFileW((deep + L"\\f.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr)));
    char current[MAX_PATH] = "";
    ASSERT_NE(0u, GetCurrentDirectoryA(MAX_PATH, current));
    ASSERT_TRUE(SetCurrentDirectoryA(folder_.c_str()));
    const std::string result = Result("Folder_Delete", name);
    SetCurrentDirectoryA(current);
    EXPECT_EQ("<<OK>>", result);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((base + std::wstring(name.begin(), name.end())).c_str()));
    EXPECT_EQ(std::set<std::string>({"outside"}), kqtest::ListFolder(folder_));
}

TEST_F(Hostile, ReadOnlyFilesAreRefusedByEveryWriter) {
    const std::string file = Path("ro.txt");
    ASSERT_TRUE(WriteFileBytes(file, "before"));
    ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
    for (const char* function : {"File_Create", "File_Create2", "File_Append"})
        EXPECT_EQ("<<ERROR : 5>>", Result(function, file + "|after")) << function;
    EXPECT_EQ("<<ERROR : 5>>", Result("File_Replace", file + "|before|after"));
    EXPECT_EQ("<<ERROR>>", Result("File_Delete", file));
    EXPECT_EQ("<<ERROR : 5>>", Result("Folder_Delete", file));
    EXPECT_EQ("before", ReadFileBytes(file));
    SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A writer that holds the file (with any sharing) keeps File_Replace out, and a
// File_Replace holding it between its read and its swap keeps writers out: one
// side gets a sharing violation (cause 11), no change is lost unreported.
TEST_F(Hostile, ReplaceAndAWriterNeverBothSucceed) {
    const std::string file = Path("shared.txt");
    ASSERT_TRUE(WriteFileBytes(file, "one two"));
    {
        Held writer(CreateFileA(file.c_str(), GENERIC_WRITE,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                    OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(writer.valid());
        EXPECT_EQ("<<ERROR : 11>>", Result("File_Replace", file + "|one|1"));
    }
    {
        // The way File_Replace holds the file between its read and its swap.
        Held replacing(CreateFileA(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                                       nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(replacing.valid());
        EXPECT_EQ("<<ERROR : 11>>", Result("File_Append", file + "|record"));
        EXPECT_EQ("<<ERROR : 11>>", Result("File_Create", file + "|new"));
        EXPECT_EQ("<<ERROR : 11>>", Result("File_Replace", file + "|two|2"));
        EXPECT_EQ("one two", Result("File_Read", file));  // readers still read
    }
    EXPECT_EQ("one two", ReadFileBytes(file));
    EXPECT_EQ(std::set<std::string>({"outside", "shared.txt"}), kqtest::ListFolder(folder_));
    EXPECT_EQ("1", Result("File_Replace", file + "|two|2"));
    EXPECT_EQ("one 2", ReadFileBytes(file));
}

// Starts fmxhost.exe calling `function` of KQ_File with `argument`; its output
// goes to `output`. The environment variable `pause` names the test's events.
HANDLE StartHost(const std::string& function, const std::string& argument, const std::string& output,
                 const std::string& pause) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileA(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    HANDLE err = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                             nullptr);
    startup.hStdError = err;
    const std::string folder = kqtest::ProgramFolder();
    std::string command = "\"" + folder + "\\fmxhost.exe\" \"" + folder + "\\KQ_File.fmx\" KQFile-" + function +
                          " \"" + argument + "\"";
    PROCESS_INFORMATION process = {};
    SetEnvironmentVariableA("KQFILE_TEST_REPLACE_PAUSE", pause.c_str());
    const BOOL started =
        CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    SetEnvironmentVariableA("KQFILE_TEST_REPLACE_PAUSE", nullptr);
    CloseHandle(out);
    CloseHandle(err);
    if (!started) return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

// Another process's File_Replace, held between its read and its swap: every
// writer meanwhile is turned away with cause 11, readers still read the old
// content, and the replace then completes alone, leaving no temporary file.
TEST_F(Hostile, WritersMeetingAReplaceBetweenItsReadAndItsSwapAreTurnedAway) {
    const std::string file = Path("shared.txt");
    ASSERT_TRUE(WriteFileBytes(file, "one two"));
    const std::string pause = "kqfile-test-" + std::to_string(GetCurrentProcessId());
    Held held(CreateEventA(nullptr, TRUE, FALSE, (pause + ".held").c_str()));
    Held go(CreateEventA(nullptr, TRUE, FALSE, (pause + ".go").c_str()));
    ASSERT_TRUE(held.get() && go.get());
    Held child(StartHost("File_Replace", file + "|one|1", Path("host.out"), pause));
    ASSERT_TRUE(child.get());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(held.get(), 30000)) << "the replace never reached its pause";
    EXPECT_EQ("<<ERROR : 11>>", Result("File_Append", file + "|record"));
    EXPECT_EQ("<<ERROR : 11>>", Result("File_Replace", file + "|two|2"));
    EXPECT_EQ("<<ERROR : 11>>", Result("File_Create", file + "|new"));
    EXPECT_EQ("one two", Result("File_Read", file));
    SetEvent(go.get());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(child.get(), 60000)) << "fmxhost did not end";
    DWORD exitCode = 1;
    GetExitCodeProcess(child.get(), &exitCode);
    EXPECT_EQ(0u, exitCode);
    EXPECT_EQ("1", ReadFileBytes(Path("host.out")));
    EXPECT_EQ("1 two", ReadFileBytes(file));
    EXPECT_EQ(std::set<std::string>({"host.out", "outside", "shared.txt"}), kqtest::ListFolder(folder_));
    // Once it is done, writers are welcome again.
    EXPECT_EQ("<<OK>>", Result("File_Append", file + "|!"));
    EXPECT_EQ("1 two!", ReadFileBytes(file));
}

TEST_F(Hostile, SplitRefusesAPartThatIsTheSource) {
    if (!kqtest::OnWine()) GTEST_SKIP() << "the link is made from the Unix side";
    const std::string source(1000, 's');
    ASSERT_TRUE(WriteFileBytes(Path("a.bin"), source));
    ASSERT_TRUE(CreateDirectoryA(Path("parts").c_str(), nullptr));
    ASSERT_TRUE(Unix("parts", "ln -s ../a.bin a.bin.001 && ln -s ../a.bin a.bin"));
    EXPECT_EQ("Unable to open output file for writing.", Result("File_Split", Path("a.bin") + "|300|" + Path("parts")));
    EXPECT_EQ(source, ReadFileBytes(Path("a.bin")));
    // Small enough to be copied whole: onto a link to itself, refused too.
    EXPECT_EQ("An error has occurred.", Result("File_Split", Path("a.bin") + "|5000|" + Path("parts")));
    EXPECT_EQ(source, ReadFileBytes(Path("a.bin")));
    kqtest::RemoveLinkOnly(Path("parts\\a.bin.001"));
    kqtest::RemoveLinkOnly(Path("parts\\a.bin"));
}

TEST_F(Hostile, CopyAndMoveRefuseADestinationInsideTheSource) {
    ASSERT_TRUE(CreateDirectoryA(Path("a").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(Path("a\\b").c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(Path("a\\f.txt"), "f"));
    const std::string rows[] = {
        Path("a") + "|" + Path("a\\b\\deeper"), Path("a") + "|" + Path("a"), Path("a") + "|" + Path("A\\B"),
        Path("a\\f.txt") + "|" + Path("a\\f.txt"), Path("*") + "|" + Path("a\\b"), "..|",
    };
    for (const std::string& row : rows) {
        EXPECT_EQ("<<ERROR>>", Result("File_Copy", row)) << row;
        EXPECT_EQ("<<ERROR>>", Result("Folder_Move", row)) << row;
    }
    EXPECT_EQ(std::set<std::string>({"b", "f.txt"}), kqtest::ListFolder(Path("a")));
    EXPECT_EQ(std::set<std::string>(), kqtest::ListFolder(Path("a\\b")));
}

TEST_F(Hostile, ListingKeepsOneLinePerEntry) {
    if (!kqtest::OnWine()) GTEST_SKIP() << "the names are made from the Unix side";
    ASSERT_TRUE(CreateDirectoryA(Path("list").c_str(), nullptr));
    ASSERT_TRUE(Unix("list", "n=$(printf 'line1\\rINJECTED') && touch $n "));
    EXPECT_EQ("line1?INJECTED\rmade\r", [&] {
        // The file system's order is not fixed: sort the lines.
        std::string text = Result("List_Files_and_Folders", Path("list\\*") + "|1|");
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t cr; (cr = text.find('\r', start)) != std::string::npos; start = cr + 1)
            lines.push_back(text.substr(start, cr - start + 1));
        EXPECT_EQ(text.size(), start) << "text after the last line";
        std::sort(lines.begin(), lines.end());
        std::string sorted;
        for (const std::string& line : lines) sorted += line;
        return sorted;
    }());
}

}  // namespace
