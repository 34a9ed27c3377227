// KQURL-Get and KQURL-Post on a full disk: drive F: is a 1 MiB tmpfs (see
// tools/wine-env.sh). An answer larger than the room left is reported as the full
// disk, never as "<<OK>>"; the previous output file stays as it was and the
// temporary file is gone.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "http_server.h"
#include "full_disk.h"
#include "plugin_test.h"

namespace {

const char kPrevious[] = "the previous content";

class UrlFullDisk : public kqtest::UrlFixture {
protected:
    void SetUp() override {
        if (!kqtest::HasSmallDrive()) GTEST_SKIP() << "no small drive F: (mount refused)";
        kqtest::UrlFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(server_.listening());
        folder_ = kqtest::FolderOnSmallDrive();
        ASSERT_FALSE(HasFailure());
    }
    void TearDown() override {
        if (!folder_.empty()) kqtest::RemoveSmallDriveFolder(folder_);
        kqtest::UrlFixture::TearDown();
    }
    void FillLeaving(DWORD room) { ASSERT_TRUE(kqtest::FillSmallDriveLeaving(Path("fill"), room)); }

    kqtest::HttpTestServer server_;
};

// The answer (200,000 bytes) does not fit in the 16 KiB left, but its first blocks
// do: they must not take the previous file's place. With room again, the same call
// stores the whole answer.
TEST_F(UrlFullDisk, AnAnswerLargerThanTheRoomLeftKeepsThePreviousFile) {
    const std::string answer(200000, 'a');
    server_.Reply(kqtest::HttpResponse(answer));
    const std::string output = Path("answer.bin");
    const struct {
        const char* function;
        std::string argument;
    } rows[] = {
        {"Get", server_.Url("/big") + "|" + output},
        {"Post", server_.Url("/form") + "|a=1|" + output},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.function);
        ASSERT_TRUE(kqtest::WriteFileBytes(output, kPrevious));
        ASSERT_NO_FATAL_FAILURE(FillLeaving(16 * 1024));
        EXPECT_EQ("Disk full while accessing " + output + ".", Call(row.function, row.argument));
        EXPECT_EQ(kPrevious, kqtest::ReadFileBytes(output));
        EXPECT_EQ((std::set<std::string>{"answer.bin", "fill"}), Listing());

        ASSERT_TRUE(DeleteFileA(Path("fill").c_str()));
        EXPECT_EQ("<<OK>>", Call(row.function, row.argument));
        EXPECT_TRUE(kqtest::ReadFileBytes(output) == answer);
        EXPECT_EQ(std::set<std::string>{"answer.bin"}, Listing());
    }
}

// Without a previous file, a download that does not fit leaves nothing behind.
TEST_F(UrlFullDisk, AnAnswerThatDoesNotFitLeavesNoFile) {
    server_.Reply(kqtest::HttpResponse(std::string(200000, 'n')));
    ASSERT_NO_FATAL_FAILURE(FillLeaving(16 * 1024));
    const std::string output = Path("new.bin");
    EXPECT_EQ("Disk full while accessing " + output + ".", Call("Get", server_.Url("/big") + "|" + output));
    EXPECT_EQ(std::set<std::string>{"fill"}, Listing());
}

}  // namespace
