// File_Path, Folder_Path and File_Launch through the export; the dialogs are
// answered from a watcher as a person would.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "plugin_test.h"

namespace {

using kqtest::FreshFolder;
using kqtest::WindowWatcher;
using kqtest::WriteFileBytes;

const int kFileNameEdit = 0x47C;
const char kOpenTitle[] = "Open";
const char kBrowseTitle[] = "Browse for Folder";

class Pickers : public kqtest::FileFixture {
public:
    using kqtest::FileFixture::Outcome;  // the helpers below call through the test
    void SetUp() override {
        kqtest::FileFixture::SetUp();
        if (HasFatalFailure()) return;
        GetCurrentDirectoryA(MAX_PATH, current);
    }
    void TearDown() override {
        // The dialogs must not move the host's current folder.
        char after[MAX_PATH] = "";
        GetCurrentDirectoryA(MAX_PATH, after);
        EXPECT_STREQ(current, after);
        SetCurrentDirectoryA(current);
        kqtest::FileFixture::TearDown();
    }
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

// Text of the item selected in the folder browser's tree ("" while none is).
std::string TreeSelection(HWND browser) {
    HWND tree = FindWindowExA(browser, nullptr, "SysTreeView32", nullptr);
    DWORD_PTR item = 0;
    if (!tree || !SendMessageTimeoutA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0, SMTO_ABORTIFHUNG, 2000, &item) || !item)
        return std::string();
    char text[MAX_PATH] = "";
    TVITEMA request = {};
    request.mask = TVIF_TEXT;
    request.hItem = reinterpret_cast<HTREEITEM>(item);
    request.pszText = text;
    request.cchTextMax = sizeof text;
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&request), SMTO_ABORTIFHUNG, 2000, &ignored);
    return text;
}

// The browser shows itself before its tree has settled on a folder: wait (bounded)
// until the tree's selection is `folder`'s last component on three polls in a row.
// The result of the call is what the tests judge; this only keeps a quick watcher
// from racing the browser.
void WaitForSelection(HWND browser, const std::string& folder) {
    const std::string leaf = folder.substr(folder.find_last_of('\\') + 1);
    kqtest::WaitFor([&] { return TreeSelection(browser) == leaf; }, 5000, 3);
}

// Once the browser has opened on `initial`, selects `path` (empty: keeps the
// selection) and presses OK.
std::function<void(HWND)> SelectAndOk(const std::string& initial, const std::string& path) {
    return [initial, path](HWND browser) {
        WaitForSelection(browser, initial);
        if (!path.empty()) {
            DWORD_PTR ignored = 0;
            SendMessageTimeoutA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(path.c_str()),
                                SMTO_ABORTIFHUNG, 2000, &ignored);
            if (path.size() > 3) WaitForSelection(browser, path);
        }
        kqtest::PressButton(browser, IDOK);
    };
}

BOOL CALLBACK CollectText(HWND child, LPARAM lParam) {
    *reinterpret_cast<std::string*>(lParam) += kqtest::WindowTitle(child) + "\n";
    return TRUE;
}

TEST_F(Pickers, FilePathWithOneFilePicked) {
    ASSERT_TRUE(WriteFileBytes(folder_ + "\\a.txt", "a"));
    WindowWatcher watcher(kOpenTitle, TypeAndOpen("a.txt"));
    host::CallOutcome outcome = Outcome("File_Path", folder_);
    ASSERT_TRUE(watcher.Wait()) << "the file-open dialog never came";
    EXPECT_EQ(folder_ + "\\a.txt", outcome.result);
}

TEST_F(Pickers, FilePathWithThreeFilesPickedIsTheFolderAndTheNames) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) ASSERT_TRUE(WriteFileBytes(folder_ + "\\" + name, name));
    WindowWatcher watcher(kOpenTitle, TypeAndOpen("\"a.txt\" \"b.txt\" \"c.txt\""));
    host::CallOutcome outcome = Outcome("File_Path", folder_);
    ASSERT_TRUE(watcher.Wait()) << "the file-open dialog never came";
    EXPECT_EQ(folder_ + "|a.txt|b.txt|c.txt", outcome.result);
}

TEST_F(Pickers, FilePathCancelledIsAnEmptyResult) {
    WindowWatcher watcher(kOpenTitle, [](HWND dialog) { kqtest::PressButton(dialog, IDCANCEL); });
    host::CallOutcome outcome = Outcome("File_Path", folder_);
    ASSERT_TRUE(watcher.Wait()) << "the file-open dialog never came";
    EXPECT_TRUE(outcome.written);
    EXPECT_EQ("", outcome.result);
}

// A device name, or a folder that is not there, as the start folder: the dialog
// opens elsewhere (given such a name, it once wrote to address 0 and took the host
// with it), and cancelling it still answers with an empty result.
TEST_F(Pickers, FilePathWithADeviceOrMissingStartFolderOpensAndCancelsCleanly) {
    for (const char* start : {"CON", "NUL", "AUX", "PRN", "LPT1", "COM1", "CONIN$", "CON:", "S:\\CON", "C:\\NUL",
                              "nul.txt", "S:\\no such folder"}) {
        WindowWatcher watcher(kOpenTitle, [](HWND dialog) { kqtest::PressButton(dialog, IDCANCEL); });
        host::CallOutcome outcome = Outcome("File_Path", start);
        EXPECT_TRUE(watcher.Wait()) << start << ": the file-open dialog never came";
        EXPECT_TRUE(outcome.written) << start;
        EXPECT_EQ("", outcome.result) << start;
    }
    // The host goes on: the next dialog picks as usual.
    ASSERT_TRUE(WriteFileBytes(folder_ + "\\a.txt", "a"));
    WindowWatcher watcher(kOpenTitle, TypeAndOpen("a.txt"));
    EXPECT_EQ(folder_ + "\\a.txt", Outcome("File_Path", folder_).result);
    EXPECT_TRUE(watcher.Wait());
}

// Wine's browser now and then drops the selection it is given while it starts (the
// tree is still filling): then it shows the desktop. A browser that the plug-in never
// told to open on parameter 1 does so every time, so a few tries tell them apart.
std::string OkOnInitialFolder(Pickers& test, const std::string& argument, const std::string& initial,
                              std::string* texts = nullptr) {
    std::string result;
    for (int attempt = 0; attempt < 3; ++attempt) {
        WindowWatcher watcher(kBrowseTitle, [&](HWND browser) {
            if (texts) EnumChildWindows(browser, CollectText, reinterpret_cast<LPARAM>(texts));
            SelectAndOk(initial, "")(browser);
        });
        result = test.Outcome("Folder_Path", argument).result;
        EXPECT_TRUE(watcher.Wait()) << "the folder browser never came";
        if (result != "C:\\users\\root\\Desktop") break;
    }
    return result;
}

TEST_F(Pickers, FolderPathOpensOnParameter1WithTheGermanTitle) {
    ASSERT_TRUE(CreateDirectoryA((folder_ + "\\start").c_str(), nullptr));
    std::string texts;
    EXPECT_EQ(folder_ + "\\start", OkOnInitialFolder(*this, folder_ + "\\start", folder_ + "\\start", &texts));
    EXPECT_NE(std::string::npos, texts.find("Bitte einen Ordner ausw\xE4hlen")) << texts;
}

TEST_F(Pickers, FolderPathPickedIsThatFolder) {
    ASSERT_TRUE(CreateDirectoryA((folder_ + "\\picked").c_str(), nullptr));
    WindowWatcher watcher(kBrowseTitle, SelectAndOk(folder_, folder_ + "\\picked"));
    host::CallOutcome outcome = Outcome("Folder_Path", folder_);
    ASSERT_TRUE(watcher.Wait()) << "the folder browser never came";
    EXPECT_EQ(folder_ + "\\picked", outcome.result);
}

TEST_F(Pickers, FolderPathOfADriveRootKeepsItsBackslash) {
    WindowWatcher watcher(kBrowseTitle, SelectAndOk(folder_, "S:\\"));
    host::CallOutcome outcome = Outcome("Folder_Path", folder_);
    ASSERT_TRUE(watcher.Wait()) << "the folder browser never came";
    EXPECT_EQ("S:\\", outcome.result);
}

TEST_F(Pickers, FolderPathCancelledGivesParameter1Back) {
    for (const std::string& argument : {folder_, std::string()}) {
        WindowWatcher watcher(kBrowseTitle, [](HWND browser) { kqtest::PressButton(browser, IDCANCEL); });
        host::CallOutcome outcome = Outcome("Folder_Path", argument);
        ASSERT_TRUE(watcher.Wait()) << "the folder browser never came";
        EXPECT_TRUE(outcome.written);
        EXPECT_EQ(argument, outcome.result);
    }
}

// Parameter 1 arrives converted from the host's characters; what goes back is in
// the host's characters again, picked or cancelled.
TEST_F(Pickers, FolderPathAnswersInTheHostsCharacters) {
    ASSERT_TRUE(CreateDirectoryA((folder_ + "\\M\xFCller").c_str(), nullptr));  // "Müller", ANSI
    const std::string hostName = folder_ + "\\M\x9Fller";                         // the same in Mac Roman
    {
        WindowWatcher watcher(kBrowseTitle, [](HWND browser) { kqtest::PressButton(browser, IDCANCEL); });
        EXPECT_EQ(hostName, Outcome("Folder_Path", hostName).result);
        ASSERT_TRUE(watcher.Wait());
    }
    EXPECT_EQ(hostName, OkOnInitialFolder(*this, hostName, folder_ + "\\M\xFCller"));
}

class Launch : public Pickers {
protected:
    // Starts the recorder through File_Launch and returns the command line it got.
    std::string Recorded(const std::string& arguments, std::string* result) {
        const std::string record = folder_ + "\\command-line.txt";
        SetEnvironment("KQ_RECORD_TO", record.c_str());
        *result = Outcome("File_Launch", Recorder() + "|" + arguments).result;
        kqtest::WaitFor([&] { return kqtest::Exists(record); });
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
    ASSERT_TRUE(WriteFileBytes(folder_ + "\\document.txt", "not a program"));
    EXPECT_EQ("<<ERROR>>", Outcome("File_Launch", folder_ + "\\document.txt|").result);
    EXPECT_EQ("<<ERROR>>", Outcome("File_Launch", folder_ + "\\missing.exe|a").result);
    EXPECT_EQ("<<ERROR>>", Outcome("File_Launch", "|").result);
}

}  // namespace
