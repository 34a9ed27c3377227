// The writers on a full disk: drive F: is a 1 MiB tmpfs (see tools/wine-env.sh).
// A write that runs out of room is answered with an error and leaves the file as
// the function promises: an append cut back to the old length, a replace with the
// original in place and no temporary file beside it.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "full_disk.h"
#include "plugin_test.h"

namespace {

using kqtest::ReadFileBytes;
using kqtest::WriteFileBytes;


class FullDisk : public kqtest::FileFixture {
protected:
    void SetUp() override {
        if (!kqtest::HasSmallDrive()) GTEST_SKIP() << "no small drive F: (mount refused)";
        kqtest::FileFixture::SetUp();
        if (HasFatalFailure()) return;
        folder_ = kqtest::FolderOnSmallDrive();
        ASSERT_FALSE(HasFailure());
    }
    void TearDown() override {
        if (!folder_.empty()) kqtest::RemoveSmallDriveFolder(folder_);
        kqtest::FileFixture::TearDown();
    }
    std::string Result(const std::string& function, const std::string& argument) {
        return Outcome(function, argument).result;
    }
    void FillLeaving(DWORD room) { ASSERT_TRUE(kqtest::FillSmallDriveLeaving(Path("fill"), room)); }
};

// The data is too large for the room left, but part of it fits: that part must go.
TEST_F(FullDisk, AFailedAppendLeavesTheFileAtItsOldLengthAndARetryAddsNoFragment) {
    ASSERT_TRUE(WriteFileBytes(Path("log.txt"), "before"));
    ASSERT_NO_FATAL_FAILURE(FillLeaving(16 * 1024));
    const std::string record(200000, 'r');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string result = Result("File_Append", Path("log.txt") + "|" + record);
        EXPECT_EQ("<<ERROR : ", result.substr(0, 10)) << result;
        EXPECT_EQ("before", ReadFileBytes(Path("log.txt"))) << attempt;
    }
    // With room again, the append is whole.
    DeleteFileA(Path("fill").c_str());
    EXPECT_EQ("<<OK>>", Result("File_Append", Path("log.txt") + "|" + record));
    EXPECT_EQ("before" + record, ReadFileBytes(Path("log.txt")));
}

TEST_F(FullDisk, AReplaceWithoutRoomKeepsTheOriginalAndLeavesNoTemporaryFile) {
    const std::string original(64 * 1024, 'a');
    ASSERT_TRUE(WriteFileBytes(Path("data.txt"), original));
    ASSERT_NO_FATAL_FAILURE(FillLeaving(16 * 1024));
    const std::string result = Result("File_Replace", Path("data.txt") + "|a|bb");
    EXPECT_EQ("<<ERROR : ", result.substr(0, 10)) << result;
    EXPECT_EQ(original, ReadFileBytes(Path("data.txt")));
    EXPECT_EQ(std::set<std::string>({"data.txt", "fill"}), kqtest::ListFolder(folder_));
}

// Creating writers have no old content to keep, but a short write is never success.
TEST_F(FullDisk, CreatingWritersReportTheFullDisk) {
    ASSERT_NO_FATAL_FAILURE(FillLeaving(8 * 1024));
    const std::string text(100000, 't');
    for (const char* function : {"File_Create", "File_Create2"}) {
        const std::string result = Result(function, Path("new.txt") + "|" + text);
        EXPECT_EQ("<<ERROR : ", result.substr(0, 10)) << function << ": " << result;
    }
}

}  // namespace
