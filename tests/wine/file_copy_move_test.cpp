// File_Copy, File_Move and Folder_Move through the export, with the shell's own
// windows answered as a person would.
#include <windows.h>

#include <gtest/gtest.h>

#include "plugin_test.h"

namespace {

using kqtest::Exists;
using kqtest::FreshFolder;
using kqtest::ReadFileBytes;
using kqtest::WriteFileBytes;

// Title of the shell's overwrite confirmation box; the watchers in the overwrite tests look for a
// window with this title.
const char kOverwriteTitle[] = "Confirm file overwrite";
// Button ids handed to PressButton to answer that box.
const int kYes = 6;
const int kNo = 7;

// Each test starts with two empty folders, source and target, made inside the fixture's folder.
class CopyMove : public kqtest::FileFixture {
protected:
    void SetUp() override {
        kqtest::FileFixture::SetUp();
        // Stop if the base setup failed fatally, so no folders are made on top of a broken
        // fixture.
        if (HasFatalFailure()) return;
        source = Path("source");
        target = Path("target");
        ASSERT_TRUE(CreateDirectoryA(source.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
    }
    // Keeps only the result string of Outcome for tests that check nothing else.
    std::string Result(const std::string& function, const std::string& argument) {
        return Outcome(function, argument).result;
    }
    std::string source, target;
};

TEST_F(CopyMove, CopyOntoAnExistingFileAnsweredYesReplacesIt) {
    ASSERT_TRUE(WriteFileBytes(source + "\\a.txt", "new content"));
    ASSERT_TRUE(WriteFileBytes(target + "\\a.txt", "old"));
    // The watcher presses Yes when the overwrite box shows up during the call; Wait then tells
    // whether the box was seen at all.
    kqtest::WindowWatcher watcher(kOverwriteTitle, [](HWND box) { kqtest::PressButton(box, kYes); });
    EXPECT_EQ("<<OK>>", Result("File_Copy", source + "\\a.txt|" + target));
    EXPECT_TRUE(watcher.Wait()) << "the shell did not ask before replacing";
    EXPECT_EQ("new content", ReadFileBytes(target + "\\a.txt"));
    // A copy leaves the source as it was.
    EXPECT_EQ("new content", ReadFileBytes(source + "\\a.txt"));
}

TEST_F(CopyMove, CopyOntoAnExistingFileAnsweredNoKeepsItAndIsNoSuccess) {
    ASSERT_TRUE(WriteFileBytes(source + "\\a.txt", "new content"));
    ASSERT_TRUE(WriteFileBytes(target + "\\a.txt", "old"));
    kqtest::WindowWatcher watcher(kOverwriteTitle, [](HWND box) { kqtest::PressButton(box, kNo); });
    // Declining the overwrite makes the call report <<ERROR>>, and the old target content must
    // survive.
    EXPECT_EQ("<<ERROR>>", Result("File_Copy", source + "\\a.txt|" + target));
    EXPECT_TRUE(watcher.Wait()) << "the shell did not ask before replacing";
    EXPECT_EQ("old", ReadFileBytes(target + "\\a.txt"));
}

TEST_F(CopyMove, PatternCopiesEveryMatchingFile) {
    // Each file's name is also its content, so reading a copy shows which source it came from.
    for (const char* name : {"a.txt", "b.txt", "c.bin"})
        ASSERT_TRUE(WriteFileBytes(source + "\\" + name, name));
    // The argument is the source and the destination joined by '|'; the *.txt pattern picks a.txt
    // and b.txt, so c.bin must stay behind.
    EXPECT_EQ("<<OK>>", Result("File_Copy", source + "\\*.txt|" + target));
    EXPECT_EQ("a.txt", ReadFileBytes(target + "\\a.txt"));
    EXPECT_EQ("b.txt", ReadFileBytes(target + "\\b.txt"));
    EXPECT_FALSE(Exists(target + "\\c.bin"));
    EXPECT_TRUE(Exists(source + "\\a.txt"));
}

TEST_F(CopyMove, CopyToANewNameAndAFolderWithItsContent) {
    ASSERT_TRUE(CreateDirectoryA((source + "\\tree").c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(source + "\\tree\\inner.txt", "inner"));
    // A destination that does not exist yet is taken as the new file name.
    EXPECT_EQ("<<OK>>", Result("File_Copy", source + "\\tree\\inner.txt|" + target + "\\renamed.txt"));
    EXPECT_EQ("inner", ReadFileBytes(target + "\\renamed.txt"));
    // Copying a folder brings its content along, so tree\inner.txt appears under the target.
    EXPECT_EQ("<<OK>>", Result("File_Copy", source + "\\tree|" + target));
    EXPECT_EQ("inner", ReadFileBytes(target + "\\tree\\inner.txt"));
}

// The shell may or may not show a message of its own first; either way nothing
// was copied or moved, and the caller is told so.
TEST_F(CopyMove, MissingSourceOrPatternWithoutMatchIsAnError) {
    // Answers a shell message should one come (this shell shows none).
    kqtest::WindowWatcher message("", [](HWND box) { kqtest::PressButton(box, IDOK); }, 3000);
    // Every function must fail for four cases: a missing file, a file in a missing folder, a
    // pattern that matches nothing, and an empty source before the '|'.
    for (const char* function : {"File_Copy", "File_Move", "Folder_Move"}) {
        SCOPED_TRACE(function);
        EXPECT_EQ("<<ERROR>>", Result(function, source + "\\missing.txt|" + target));
        EXPECT_EQ("<<ERROR>>", Result(function, source + "\\missing\\a.txt|" + target));
        EXPECT_EQ("<<ERROR>>", Result(function, source + "\\*.none|" + target));
        EXPECT_EQ("<<ERROR>>", Result(function, "|" + target));
    }
    // Nothing of the failed calls may reach the target.
    EXPECT_FALSE(Exists(target + "\\missing.txt"));
}

// Both names run one handler: a file and a folder move alike under either.
TEST_F(CopyMove, FileMoveAndFolderMoveMoveFilesAndFolders) {
    // One round per function, each with fresh files; the end of the round swaps in new folders so
    // the next round starts empty.
    for (const char* function : {"File_Move", "Folder_Move"}) {
        SCOPED_TRACE(function);
        ASSERT_TRUE(WriteFileBytes(source + "\\moved.txt", "file"));
        ASSERT_TRUE(CreateDirectoryA((source + "\\folder").c_str(), nullptr));
        ASSERT_TRUE(WriteFileBytes(source + "\\folder\\in.txt", "in"));

        EXPECT_EQ("<<OK>>", Result(function, source + "\\moved.txt|" + target));
        EXPECT_FALSE(Exists(source + "\\moved.txt"));
        EXPECT_EQ("file", ReadFileBytes(target + "\\moved.txt"));

        // A whole folder moves with its content and is gone from the source.
        EXPECT_EQ("<<OK>>", Result(function, source + "\\folder|" + target));
        EXPECT_FALSE(Exists(source + "\\folder"));
        EXPECT_EQ("in", ReadFileBytes(target + "\\folder\\in.txt"));

        // A move to a new name renames.
        EXPECT_EQ("<<OK>>", Result(function, target + "\\moved.txt|" + target + "\\renamed.txt"));
        EXPECT_EQ("file", ReadFileBytes(target + "\\renamed.txt"));
        EXPECT_FALSE(Exists(target + "\\moved.txt"));
        // The old target still holds this round's results, so both folders are replaced; source is
        // named after the new target with a suffix.
        target = FreshFolder() + "\\next";
        source = target + "-source";
        ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(source.c_str(), nullptr));
    }
}

}  // namespace
