// File_Path, Folder_Path and File_Launch through the export; the dialogs are
// answered from a watcher as a person would.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "plugin_test.h"

namespace {

using kqtest::CallByName;
using kqtest::FreshFolder;
using kqtest::WindowWatcher;
using kqtest::WriteFileBytes;

const int kFileNameEdit = 0x47C;
const char kOpenTitle[] = "Open";
const char kBrowseTitle[] = "Browse for Folder";

class Pickers : public ::testing::Test {
protected:
    void SetUp() override {
        plugin = kqtest::LoadPlugin("KQ_File.fmx");
        ASSERT_TRUE(plugin);
        folder = FreshFolder();
        GetCurrentDirectoryA(MAX_PATH, current);
    }
    void TearDown() override {
        // The dialogs must not move the host's current folder.
        char after[MAX_PATH] = "";
        GetCurrentDirectoryA(MAX_PATH, after);
        EXPECT_STREQ(current, after);
        SetCurrentDirectoryA(current);
    }
    host::CallOutcome Call(const std::string& name, const std::string& argument) {
        return CallByName(*plugin, name, argument);
    }
    std::unique_ptr<host::Plugin> plugin;
    std::string folder;
    char current[MAX_PATH] = "";
};

// Types into the dialog's file name field and presses Open.
std::function<void(HWND)> TypeAndOpen(const std::string& typed) {
    return [typed](HWND dialog) {
        HWND edit = GetDlgItem(dialog, kFileNameEdit);
        DWORD_PTR ignored = 0;
        SendMessageTimeoutA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()), SMTO_ABORTIFHUNG,
                            2000, &ignored);
        kqtest::PressButton(dialog, IDOK);
    };
}

// Selects a folder in the browser (empty: keep its selection) and presses OK.
std::function<void(HWND)> SelectAndOk(const std::string& path) {
    return [path](HWND browser) {
        if (!path.empty()) {
            DWORD_PTR ignored = 0;
            SendMessageTimeoutA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(path.c_str()),
                                SMTO_ABORTIFHUNG, 2000, &ignored);
        }
        kqtest::PressButton(browser, IDOK);
    };
}

BOOL CALLBACK CollectText(HWND child, LPARAM lParam) {
    *reinterpret_cast<std::string*>(lParam) += kqtest::WindowTitle(child) + "\n";
    return TRUE;
}

TEST_F(Pickers, FilePathWithOneFilePicked) {
    ASSERT_TRUE(WriteFileBytes(folder + "\\a.txt", "a"));
    WindowWatcher watcher(kOpenTitle, TypeAndOpen("a.txt"));
    host::CallOutcome outcome = Call("KQFile-File_Path", folder);
    ASSERT_TRUE(watcher.Wait()) << "the file-open dialog never came";
    EXPECT_EQ(folder + "\\a.txt", outcome.result);
}

TEST_F(Pickers, FilePathWithThreeFilesPickedIsTheFolderAndTheNames) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) ASSERT_TRUE(WriteFileBytes(folder + "\\" + name, name));
    WindowWatcher watcher(kOpenTitle, TypeAndOpen("\"a.txt\" \"b.txt\" \"c.txt\""));
    host::CallOutcome outcome = Call("KQFile-File_Path", folder);
    ASSERT_TRUE(watcher.Wait()) << "the file-open dialog never came";
    EXPECT_EQ(folder + "|a.txt|b.txt|c.txt", outcome.result);
}

TEST_F(Pickers, FilePathCancelledIsAnEmptyResult) {
    WindowWatcher watcher(kOpenTitle, [](HWND dialog) { kqtest::PressButton(dialog, IDCANCEL); });
    host::CallOutcome outcome = Call("KQFile-File_Path", folder);
    ASSERT_TRUE(watcher.Wait()) << "the file-open dialog never came";
    EXPECT_TRUE(outcome.written);
    EXPECT_EQ("", outcome.result);
}

TEST_F(Pickers, FolderPathOpensOnParameter1WithTheGermanTitle) {
    ASSERT_TRUE(CreateDirectoryA((folder + "\\start").c_str(), nullptr));
    std::string texts;
    WindowWatcher watcher(kBrowseTitle, [&texts](HWND browser) {
        EnumChildWindows(browser, CollectText, reinterpret_cast<LPARAM>(&texts));
        kqtest::PressButton(browser, IDOK);
    });
    host::CallOutcome outcome = Call("KQFile-Folder_Path", folder + "\\start");
    ASSERT_TRUE(watcher.Wait()) << "the folder browser never came";
    EXPECT_EQ(folder + "\\start", outcome.result);
    EXPECT_NE(std::string::npos, texts.find("Bitte einen Ordner ausw\xE4hlen")) << texts;
}

TEST_F(Pickers, FolderPathPickedIsThatFolder) {
    ASSERT_TRUE(CreateDirectoryA((folder + "\\picked").c_str(), nullptr));
    WindowWatcher watcher(kBrowseTitle, SelectAndOk(folder + "\\picked"));
    host::CallOutcome outcome = Call("KQFile-Folder_Path", folder);
    ASSERT_TRUE(watcher.Wait()) << "the folder browser never came";
    EXPECT_EQ(folder + "\\picked", outcome.result);
}

TEST_F(Pickers, FolderPathOfADriveRootKeepsItsBackslash) {
    WindowWatcher watcher(kBrowseTitle, SelectAndOk("S:\\"));
    host::CallOutcome outcome = Call("KQFile-Folder_Path", folder);
    ASSERT_TRUE(watcher.Wait()) << "the folder browser never came";
    EXPECT_EQ("S:\\", outcome.result);
}

TEST_F(Pickers, FolderPathCancelledGivesParameter1Back) {
    for (const std::string& argument : {folder, std::string()}) {
        WindowWatcher watcher(kBrowseTitle, [](HWND browser) { kqtest::PressButton(browser, IDCANCEL); });
        host::CallOutcome outcome = Call("KQFile-Folder_Path", argument);
        ASSERT_TRUE(watcher.Wait()) << "the folder browser never came";
        EXPECT_TRUE(outcome.written);
        EXPECT_EQ(argument, outcome.result);
    }
}

// Parameter 1 arrives converted from the host's characters; what goes back is in
// the host's characters again, picked or cancelled.
TEST_F(Pickers, FolderPathAnswersInTheHostsCharacters) {
    ASSERT_TRUE(CreateDirectoryA((folder + "\\M\xFCller").c_str(), nullptr));  // "Müller", ANSI
    const std::string hostName = folder + "\\M\x9Fller";                         // the same in Mac Roman
    {
        WindowWatcher watcher(kBrowseTitle, [](HWND browser) { kqtest::PressButton(browser, IDCANCEL); });
        EXPECT_EQ(hostName, Call("KQFile-Folder_Path", hostName).result);
        ASSERT_TRUE(watcher.Wait());
    }
    WindowWatcher watcher(kBrowseTitle, SelectAndOk(""));
    EXPECT_EQ(hostName, Call("KQFile-Folder_Path", hostName).result);
    ASSERT_TRUE(watcher.Wait());
}

class Launch : public Pickers {
protected:
    // Starts the recorder through File_Launch and returns the command line it got.
    std::string Recorded(const std::string& arguments, std::string* result) {
        const std::string record = folder + "\\command-line.txt";
        SetEnvironmentVariableA("KQ_RECORD_TO", record.c_str());
        *result = Call("KQFile-File_Launch", Recorder() + "|" + arguments).result;
        for (int waited = 0; waited < 15000 && !kqtest::Exists(record); waited += 50) Sleep(50);
        return kqtest::ReadFileBytes(record);
    }
    static std::string Recorder() { return kqtest::ProgramFolder() + "\\record_command_line.exe"; }
};

TEST_F(Launch, EmptyArgumentsStillGiveTheSpace) {
    std::string result;
    EXPECT_EQ("\"" + Recorder() + "\" ", Recorded("", &result));
    EXPECT_EQ("<<OK>>", result);
}

TEST_F(Launch, ArgumentsFollowTheQuotedProgram) {
    std::string result;
    EXPECT_EQ("\"" + Recorder() + "\" -x \"two words\"", Recorded("-x \"two words\"", &result));
    EXPECT_EQ("<<OK>>", result);
}

TEST_F(Launch, DocumentsAndMissingProgramsAreErrors) {
    ASSERT_TRUE(WriteFileBytes(folder + "\\document.txt", "not a program"));
    EXPECT_EQ("<<ERROR>>", Call("KQFile-File_Launch", folder + "\\document.txt|").result);
    EXPECT_EQ("<<ERROR>>", Call("KQFile-File_Launch", folder + "\\missing.exe|a").result);
    EXPECT_EQ("<<ERROR>>", Call("KQFile-File_Launch", "|").result);
}

}  // namespace
