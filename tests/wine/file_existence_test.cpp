// File_Exist, Folder_Exist, Folder_Create, File_Delete and Folder_Delete through the
// export, as the host calls them. The current folder is S:\work on the scratch
// drive, whose root holds canary files: a guard that fails costs a canary.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "file_links.h"
#include "plugin_test.h"

namespace {

using kqtest::CallByName;
using kqtest::Exists;
using kqtest::FreshFolder;
using kqtest::ReadFileBytes;
using kqtest::WriteFileBytes;

class FileExistence : public kqtest::FileFixture {};

TEST_F(FileExistence, ExistTokensForFilesFoldersPatternsAndRoots) {
    ASSERT_TRUE(WriteFileBytes(Path("a.txt"), "a"));
    ASSERT_TRUE(CreateDirectoryA(Path("sub").c_str(), nullptr));
    struct Row {
        std::string path;
        const char* file;
        const char* folder;
    } rows[] = {
        {Path("a.txt"), "<<OK>>", "<<ERROR : 3>>"},
        {Path("sub"), "<<OK>>", "<<OK>>"},
        {Path("*.txt"), "<<OK>>", "<<ERROR : 3>>"},  // only a file matches
        {Path("s?b"), "<<OK>>", "<<OK>>"},           // only the folder matches
        {Path("*.doc"), "<<ERROR : 2>>", "<<ERROR : 3>>"},
        {Path("missing.txt"), "<<ERROR : 2>>", "<<ERROR : 3>>"},
        {Path("sub") + "\\", "<<ERROR : 2>>", "<<ERROR : 3>>"},  // a trailing backslash finds nothing
        {"S:\\", "<<ERROR : 2>>", "<<ERROR : 3>>"},              // nor does a drive root
        {"", "<<ERROR : 2>>", "<<ERROR : 3>>"},
        {Relative("a.txt"), "<<OK>>", "<<ERROR : 3>>"},  // against the current folder
        {Relative("sub"), "<<OK>>", "<<OK>>"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.file, Call("File_Exist", row.path)) << row.path;
        EXPECT_EQ(row.folder, Call("Folder_Exist", row.path)) << row.path;
    }
}

TEST_F(FileExistence, FolderCreateMakesOnlyTheLastComponent) {
    EXPECT_EQ("<<OK>>", Call("Folder_Create", Path("new")));
    EXPECT_EQ("<<OK>>", Call("Folder_Exist", Path("new")));
    EXPECT_EQ("<<ERROR>>", Call("Folder_Create", Path("new")));  // exists already
    EXPECT_EQ("<<ERROR>>", Call("Folder_Create", Path("missing\\child")));
    EXPECT_FALSE(Exists(Path("missing")));
    EXPECT_EQ("<<ERROR>>", Call("Folder_Create", ""));
    EXPECT_EQ("<<OK>>", Call("Folder_Create", Relative("relative")));
    EXPECT_TRUE(Exists(Path("relative")));
}

TEST_F(FileExistence, FileDeleteRemovesOneFileOnly) {
    ASSERT_TRUE(WriteFileBytes(Path("a.txt"), "a"));
    ASSERT_TRUE(WriteFileBytes(Path("b.txt"), "b"));
    ASSERT_TRUE(CreateDirectoryA(Path("sub").c_str(), nullptr));
    EXPECT_EQ("<<OK>>", Call("File_Delete", Path("a.txt")));
    EXPECT_FALSE(Exists(Path("a.txt")));
    EXPECT_EQ("<<ERROR>>", Call("File_Delete", Path("a.txt")));  // gone
    EXPECT_EQ("<<ERROR>>", Call("File_Delete", Path("*.txt")));  // no wildcards
    EXPECT_EQ("<<ERROR>>", Call("File_Delete", Path("sub")));    // a folder
    EXPECT_EQ("<<ERROR>>", Call("File_Delete", ""));
    EXPECT_TRUE(Exists(Path("b.txt")));
    EXPECT_TRUE(Exists(Path("sub")));
    EXPECT_EQ("<<OK>>", Call("File_Delete", Relative("b.txt")));
    EXPECT_FALSE(Exists(Path("b.txt")));
}

TEST_F(FileExistence, PathsOf259CharactersWork) {
    // Relative parameters (at most 255 characters) whose absolute form is 259 long.
    const std::string base = Path("");
    const std::string name(259 - base.size(), 'n');
    ASSERT_LE(name.size(), 255u);
    ASSERT_TRUE(WriteFileBytes(base + name, "x"));
    const std::string relative = Relative(name);
    ASSERT_EQ(259u, (base + name).size());
    EXPECT_EQ("<<OK>>", Call("File_Exist", relative));
    EXPECT_EQ("<<ERROR : 3>>", Call("Folder_Exist", relative));
    EXPECT_EQ("<<OK>>", Call("File_Delete", relative));
    EXPECT_FALSE(Exists(base + name));
    // A parameter beyond 255 characters reads as empty: nothing is found.
    EXPECT_EQ("<<ERROR : 2>>", Call("File_Exist", base + std::string(256, 'n')));
}

TEST_F(FileExistence, FolderDeleteRemovesTheWholeTree) {
    ASSERT_TRUE(CreateDirectoryA(Path("tree").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(Path("tree\\a").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(Path("tree\\a\\b").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(Path("tree\\empty").c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(Path("tree\\top.txt"), "1"));
    ASSERT_TRUE(WriteFileBytes(Path("tree\\a\\b\\deep.txt"), "2"));
    ASSERT_TRUE(WriteFileBytes(Path("tree\\a\\.hidden"), "3"));
    ASSERT_TRUE(WriteFileBytes(Path("tree-sibling.txt"), "keep"));
    EXPECT_EQ("<<OK>>", Call("Folder_Delete", Path("tree")));
    EXPECT_FALSE(Exists(Path("tree")));
    EXPECT_EQ("keep", ReadFileBytes(Path("tree-sibling.txt")));

    // A trailing separator names the same folder; so does a relative path.
    ASSERT_TRUE(CreateDirectoryA(Path("t2").c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(Path("t2\\x.txt"), "x"));
    EXPECT_EQ("<<OK>>", Call("Folder_Delete", Path("t2") + "\\"));
    EXPECT_FALSE(Exists(Path("t2")));
    ASSERT_TRUE(CreateDirectoryA(Path("t3").c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(Path("t3\\x.txt"), "x"));
    EXPECT_EQ("<<OK>>", Call("Folder_Delete", Relative("t3")));
    EXPECT_FALSE(Exists(Path("t3")));
}

TEST_F(FileExistence, FolderDeleteOfAFileDeletesItAndOfNothingReportsTheCode) {
    ASSERT_TRUE(WriteFileBytes(Path("a.txt"), "a"));
    EXPECT_EQ("<<OK>>", Call("Folder_Delete", Path("a.txt")));
    EXPECT_FALSE(Exists(Path("a.txt")));
    // The code RemoveDirectoryA gives for the missing folder.
    EXPECT_FALSE(RemoveDirectoryA(Path("missing").c_str()));
    const DWORD code = GetLastError();
    EXPECT_EQ("<<ERROR : " + std::to_string(code) + ">>", Call("Folder_Delete", Path("missing")));
    EXPECT_EQ(std::set<std::string>(), kqtest::ListFolder(folder_));
}

TEST_F(FileExistence, FolderDeleteReportsAFileThatCannotBeDeletedAndDeletesTheRest) {
    ASSERT_TRUE(CreateDirectoryA(Path("tree").c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(Path("tree\\held.txt"), "held"));
    ASSERT_TRUE(WriteFileBytes(Path("tree\\other.txt"), "other"));
    // Held open without delete sharing: the file cannot be deleted (a sharing
    // violation, the answer), everything else is, and the folder stays.
    HANDLE held = CreateFileA(Path("tree\\held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    const std::string result = Call("Folder_Delete", Path("tree"));
    CloseHandle(held);
    EXPECT_EQ("<<ERROR : 32>>", result);
    EXPECT_EQ("held", ReadFileBytes(Path("tree\\held.txt")));
    EXPECT_FALSE(Exists(Path("tree\\other.txt")));
}

// The drive and share roots Folder_Delete must refuse. With the guard gone, most
// of these would enumerate S:\ and delete the canaries at its root.
TEST_F(FileExistence, FolderDeleteRefusesDriveAndShareRoots) {
    ASSERT_TRUE(WriteFileBytes(Path("marker.txt"), "marker"));
    const std::set<std::string> rootBefore = kqtest::ListFolder("S:");
    ASSERT_TRUE(rootBefore.count("canary-1.txt")) << "the scratch drive holds no canaries";
    const char* refused[] = {
        "",                       // the root of the current drive
        "S:",                     // a bare drive designator
        "s:",
        "S:\\", "S:/", "S:\\\\",  // drive roots
        "\\", "/",                // the root of the current drive
        "..",                     // the parent of S:\work
        "S:..", "S:\\.", "S:\\work\\..", "S:\\work\\..\\", "S:\\work\\sub\\..\\..",
        "S:\\ ", "S:\\. ",        // trailing dots and spaces fall away
        "\\\\?\\S:\\", "\\\\?\\S:", "\\\\.\\S:\\",
        "\\\\server\\share", "\\\\server\\share\\", "//server/share/", "\\\\server",
        "\\\\?\\UNC\\server\\share", "\\\\?\\UNC\\server\\share\\",
    };
    for (const char* path : refused) EXPECT_EQ("<<ERROR : 87>>", Call("Folder_Delete", path)) << "[" << path << "]";
    EXPECT_EQ(rootBefore, kqtest::ListFolder("S:"));
    EXPECT_EQ("canary 1: a delete reached the drive root\n", ReadFileBytes("S:\\canary-1.txt"));
    EXPECT_EQ("marker", ReadFileBytes(Path("marker.txt")));
}

class FolderLinks : public FileExistence {
protected:
    void SetUp() override {
        FileExistence::SetUp();
        ASSERT_TRUE(CreateDirectoryA(Path("outside").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(Path("outside\\inner").c_str(), nullptr));
        ASSERT_TRUE(WriteFileBytes(Path("outside\\keep.txt"), "keep"));
        ASSERT_TRUE(WriteFileBytes(Path("outside\\inner\\deep.txt"), "deep"));
    }
    void TearDown() override {
        for (const std::string& link : links_) kqtest::RemoveLinkOnly(link);
    }
    bool Link(const std::string& target, const std::string& link) {
        if (!kqtest::MakeFolderLink(target, link)) return false;
        links_.push_back(link);
        return true;
    }
    void ExpectOutsideIntact() {
        EXPECT_EQ("keep", ReadFileBytes(Path("outside\\keep.txt")));
        EXPECT_EQ("deep", ReadFileBytes(Path("outside\\inner\\deep.txt")));
    }
    std::vector<std::string> links_;
};

TEST_F(FolderLinks, ALinkInsideTheTreeIsNeverEntered) {
    ASSERT_TRUE(CreateDirectoryA(Path("tree").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(Path("tree\\sub").c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(Path("tree\\sub\\a.txt"), "a"));
    if (!Link(Path("outside"), Path("tree\\sub\\link"))) GTEST_SKIP() << "no folder links on this platform";
    ASSERT_TRUE(GetFileAttributesA(Path("tree\\sub\\link").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
    const std::string result = Call("Folder_Delete", Path("tree"));
    ExpectOutsideIntact();
    EXPECT_FALSE(Exists(Path("tree\\sub\\a.txt")));
    if (kqtest::OnWine()) {
        // Wine resolves the link on every open, so the link cannot be removed as
        // itself: it stays, and with it its folders; the link is the cause.
        EXPECT_EQ("<<ERROR : 4390>>", result);
        EXPECT_TRUE(Exists(Path("tree\\sub\\link")));
    } else {
        EXPECT_EQ("<<OK>>", result);
        EXPECT_FALSE(Exists(Path("tree")));
    }
}

// A link to the root of the scratch drive: entering it would cost the canaries.
TEST_F(FolderLinks, ALinkToTheDriveRootIsNeverEntered) {
    ASSERT_TRUE(CreateDirectoryA(Path("tree").c_str(), nullptr));
    if (!Link("S:\\", Path("tree\\root")) || !Link("S:\\", Path("rootlink")))
        GTEST_SKIP() << "no folder links on this platform";
    const std::set<std::string> rootBefore = kqtest::ListFolder("S:");
    const std::string inTree = Call("Folder_Delete", Path("tree"));
    const std::string asParameter = Call("Folder_Delete", Path("rootlink"));
    EXPECT_EQ(rootBefore, kqtest::ListFolder("S:"));
    EXPECT_EQ("canary 1: a delete reached the drive root\n", ReadFileBytes("S:\\canary-1.txt"));
    if (kqtest::OnWine()) {  // the links stay (see above), and nothing else goes
        EXPECT_EQ("<<ERROR : 4390>>", inTree);
        EXPECT_EQ("<<ERROR : 4390>>", asParameter);
    } else {
        EXPECT_EQ("<<OK>>", inTree);
        EXPECT_EQ("<<OK>>", asParameter);
    }
}

TEST_F(FolderLinks, ALinkToAnEmptyFolderKeepsItsTarget) {
    ASSERT_TRUE(CreateDirectoryA(Path("empty").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(Path("tree").c_str(), nullptr));
    if (!Link(Path("empty"), Path("tree\\link"))) GTEST_SKIP() << "no folder links on this platform";
    const std::string result = Call("Folder_Delete", Path("tree"));
    EXPECT_TRUE(Exists(Path("empty")));
    if (kqtest::OnWine()) {
        // RemoveDirectoryA on this link would delete the empty target under Wine.
        EXPECT_EQ("<<ERROR : 4390>>", result);
    } else {
        EXPECT_EQ("<<OK>>", result);
        EXPECT_FALSE(Exists(Path("tree")));
    }
}

TEST_F(FolderLinks, ALinkAsParameterRemovesOnlyTheLink) {
    if (!Link(Path("outside"), Path("link"))) GTEST_SKIP() << "no folder links on this platform";
    const std::string result = Call("Folder_Delete", Path("link"));
    ExpectOutsideIntact();
    if (kqtest::OnWine()) {
        // The handle Wine gives for the link is the target's: refused.
        EXPECT_EQ("<<ERROR : 4390>>", result);
        EXPECT_TRUE(Exists(Path("link")));
    } else {
        EXPECT_EQ("<<OK>>", result);
        EXPECT_FALSE(Exists(Path("link")));
    }
}

}  // namespace
