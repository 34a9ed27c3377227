// File_Split through the export: parts, the whole copy, the limits, the folder
// walk and the missing-source box with its two posted split messages.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plugin_test.h"

namespace {

using kqtest::Exists;
using kqtest::FreshFolder;
using kqtest::ReadFileBytes;
using kqtest::WriteFileBytes;

// Binary bytes with zero bytes all through them.
std::string Binary(size_t size) {
    std::string bytes(size, '\0');
    // Every index divisible by 5 is a zero byte and the rest is (i*131)>>3 cut to a char, so i=1
    // gives 16, i=2 gives 32 and i=5 gives 0. A split or join that stops at a zero byte therefore
    // loses data, and the comparisons below show it.
    for (size_t i = 0; i < size; ++i) bytes[i] = (i % 5 == 0) ? '\0' : static_cast<char>((i * 131) >> 3);
    return bytes;
}

std::string Part(const std::string& folder, const std::string& name, int number) {
    char suffix[8];
    // The number is zero-padded to three digits, so 7 becomes ".007" and 999 becomes ".999". The
    // eight-byte buffer also holds ".1000" and its terminator, which the limit tests need when
    // they check part 1000.
    wsprintfA(suffix, ".%03d", number);
    return folder + "\\" + name + suffix;
}

class Split : public kqtest::FileFixture {
protected:
    void SetUp() override {
        kqtest::FileFixture::SetUp();
        // If the base SetUp failed, folder_ may be unusable, so the step stops here before it
        // builds the parts folder inside it.
        if (HasFatalFailure()) return;
        parts = folder_ + "\\parts";
        // This is an ASSERT because every test writes into this folder. CreateDirectoryA also
        // fails if the folder already exists, so each test starts with an empty one.
        ASSERT_TRUE(CreateDirectoryA(parts.c_str(), nullptr));
    }
    std::string Source(const std::string& name, const std::string& bytes) {
        const std::string path = Path(name);
        // This is an EXPECT, not an ASSERT: gtest's ASSERT macros only work in functions that
        // return void. A failed write is still reported, and the path is returned anyway.
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return path;
    }
    std::string SplitFile(const std::string& argument) {
        // The argument is "source|part size|destination", and only the plug-in's result text is
        // kept for comparison.
        return Outcome("File_Split", argument).result;
    }
    // The numbered parts in order, joined; checks that no further part exists.
    std::string Join(const std::string& in, const std::string& name, int count) {
        std::string joined;
        for (int n = 1; n <= count; ++n) joined += ReadFileBytes(Part(in, name, n));
        // Checking part count+1 catches a spurious trailing part, such as an empty ".003" after an
        // exact multiple.
        EXPECT_FALSE(Exists(Part(in, name, count + 1))) << "an extra part " << count + 1;
        return joined;
    }
    std::string parts;
};

TEST_F(Split, ExactMultipleGivesNoEmptyLastPart) {
    const std::string bytes = Binary(100000);
    // 100000 is exactly 2 × 50000, so there must be two full parts and no third, empty one; Join
    // checks that ".003" is absent.
    EXPECT_EQ("<<OK>>", SplitFile(Source("movie.avi", bytes) + "|50000|" + parts));
    EXPECT_EQ(50000u, ReadFileBytes(Part(parts, "movie.avi", 1)).size());
    EXPECT_EQ(50000u, ReadFileBytes(Part(parts, "movie.avi", 2)).size());
    EXPECT_EQ(bytes, Join(parts, "movie.avi", 2));
}

TEST_F(Split, OneByteMoreGivesAThirdPartOfOneByte) {
    const std::string bytes = Binary(100001);
    // 100001 = 2 × 50000 + 1, so part 3 holds one byte. The trailing backslash on the destination
    // must give the same part names as without it.
    EXPECT_EQ("<<OK>>", SplitFile(Source("data.bin", bytes) + "|50000|" + parts + "\\"));
    EXPECT_EQ(1u, ReadFileBytes(Part(parts, "data.bin", 3)).size());
    EXPECT_EQ(bytes, Join(parts, "data.bin", 3));  // zero bytes included, byte for byte
}

TEST_F(Split, FileThatFitsOnePartIsCopiedWholeUnderItsName) {
    const std::string bytes = Binary(50000);
    // An older file of the same name is already there, and the whole copy must replace it with the
    // source bytes instead of adding numbered parts.
    ASSERT_TRUE(WriteFileBytes(parts + "\\whole.bin", "an older copy"));
    EXPECT_EQ("<<OK>>", SplitFile(Source("whole.bin", bytes) + "|50000|" + parts));
    EXPECT_EQ(bytes, ReadFileBytes(parts + "\\whole.bin"));
    EXPECT_FALSE(Exists(Part(parts, "whole.bin", 1)));
}

TEST_F(Split, WholeCopyIntoTheSourcesOwnFolderKeepsTheSource) {
    const std::string bytes = Binary(1000);
    const std::string source = Source("self.bin", bytes);
    // The destination is the source's own folder, so the whole copy targets the source itself. The
    // result is not checked; only the unchanged source bytes are.
    SplitFile(source + "|5000|" + folder_);
    EXPECT_EQ(bytes, ReadFileBytes(source));
}

TEST_F(Split, At999PartsItSplits) {
    const std::string bytes = Binary(999);
    // 999 bytes at 1 byte per part makes exactly 999 parts, the limit itself; the refusals below
    // show that 1000 is one too many.
    EXPECT_EQ("<<OK>>", SplitFile(Source("many.bin", bytes) + "|1|" + parts));
    EXPECT_EQ(bytes, Join(parts, "many.bin", 999));
}

TEST_F(Split, DestinationTwoLevelsDeepIsCreated) {
    const std::string bytes = Binary(70000);
    const std::string deep = parts + "\\level1\\level2";
    EXPECT_EQ("<<OK>>", SplitFile(Source("deep.bin", bytes) + "|40000|" + deep));
    EXPECT_EQ(bytes, Join(deep, "deep.bin", 2));
    // The probe file name must be gone afterwards from both the parent and the newly created deep
    // folder.
    EXPECT_FALSE(Exists(parts + "\\fs2482405282.tmp"));
    EXPECT_FALSE(Exists(deep + "\\fs2482405282.tmp"));
}

TEST_F(Split, AProbeFileAlreadyThereIsLeftAlone) {
    // A user file that already has the probe file's name keeps its content while the new subfolder
    // is created beside it.
    ASSERT_TRUE(WriteFileBytes(parts + "\\fs2482405282.tmp", "a user's file"));
    const std::string bytes = Binary(70000);
    EXPECT_EQ("<<OK>>", SplitFile(Source("probe.bin", bytes) + "|40000|" + parts + "\\new"));
    EXPECT_EQ(bytes, Join(parts + "\\new", "probe.bin", 2));
    EXPECT_EQ("a user's file", ReadFileBytes(parts + "\\fs2482405282.tmp"));
}

// Every refusal answers its message and writes nothing: no part, no whole copy, no
// folder made on the way.
TEST_F(Split, RefusalsAnswerTheirMessageAndWriteNothing) {
    // A folder where folder + "\" + "long.bin" + ".001" comes to 260 characters,
    // one past the limit.
    const size_t folderLength = 260 - (1 + std::string("long.bin").size() + 4);
    // The path grows by "\" plus up to 60 'd's, one folder level at a time. When only one
    // character of room is left, a single 'd' is added to the last level, because "\" alone would
    // make an empty name. Example: room 61 adds "\" plus 60 d's, and room 1 adds "d".
    std::string deep = parts;
    while (deep.size() < folderLength) {
        const size_t room = folderLength - deep.size();
        deep += room == 1 ? std::string("d") : "\\" + std::string(std::min<size_t>(room - 1, 60), 'd');
    }
    // The exact sum is asserted because the refusal row depends on landing exactly one character
    // over 259.
    ASSERT_EQ(260u, deep.size() + 1 + std::string("long.bin").size() + 4);
    // This is parts plus the first added level, the folder a split would create first. If deep had
    // only one level, find returns npos and the whole deep path is used.
    const std::string firstDeepLevel = deep.substr(0, deep.find('\\', parts.size() + 1));

    const struct {
        const char* name;       // of the source
        size_t size;            // of the source
        const char* partSize;
        std::string destination;
        const char* expected;
        std::vector<std::string> absent;  // paths that must not exist afterwards
    } rows[] = {
        // 1000 parts of one byte: one past the limit.
        {"more.bin", 1000, "1", parts, "Splitlimit of 999 Files is reached.", {Part(parts, "more.bin", 1)}},
        {"zero.bin", 1000, "0", parts, "An error has occurred.",
         {Part(parts, "zero.bin", 1), parts + "\\zero.bin"}},
        {"zero.bin", 1000, "abc", parts, "An error has occurred.",
         {Part(parts, "zero.bin", 1), parts + "\\zero.bin"}},
        {"zero.bin", 1000, "", parts, "An error has occurred.",
         {Part(parts, "zero.bin", 1), parts + "\\zero.bin"}},
        // Part names past the path limit: not even the first folder is made.
        {"long.bin", 5000, "1000", deep, "Unable to open output file for writing.", {firstDeepLevel}},
        // No destination is refused rather than taken as the drive's root.
        {"root.bin", 5000, "1000", "", "Unable to open output file for writing.", {"\\root.bin.001"}},
    };
    // SCOPED_TRACE puts the row's name, part size and destination on any failure inside this
    // iteration. The three "zero.bin" rows rewrite the same source file each time.
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " by " + row.partSize + " into " + row.destination);
        const std::string source = Source(row.name, Binary(row.size));
        // Each refusal must both return its text and leave every path listed in absent missing.
        EXPECT_EQ(row.expected, SplitFile(source + "|" + row.partSize + "|" + row.destination));
        for (const std::string& path : row.absent) EXPECT_FALSE(Exists(path)) << path;
    }
}

// Counts the split messages that reach a top-level window of this thread.
struct SplitMessages {
    // The window procedure is static, so it reaches the single live instance through this pointer.
    // The constructor sets it and the destructor clears it.
    static SplitMessages* current;
    // RegisterWindowMessageA returns the same id for the same string within a session, so any
    // poster that registers "WM_SPLITMSG" gets this id.
    UINT id = RegisterWindowMessageA("WM_SPLITMSG");
    std::vector<std::pair<WPARAM, LPARAM>> seen;
    HWND window = nullptr;

    SplitMessages() {
        current = this;
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "KQSplitMessageCounter";
        // From the second test on, the class already exists and registration fails. The failure is
        // ignored, and CreateWindowA uses the class registered first, which has the same
        // procedure.
        RegisterClassA(&windowClass);
        // The window has no parent, which makes it a top-level window of this thread. It is not
        // made visible.
        window = CreateWindowA("KQSplitMessageCounter", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    }
    ~SplitMessages() {
        DestroyWindow(window);
        current = nullptr;
    }
    void Pump() {
        MSG message;
        // There are 20 rounds with a 10 ms sleep after each, roughly 200 ms in all. Each round
        // dispatches every queued message, so late posts are still counted.
        for (int i = 0; i < 20; ++i, Sleep(10))
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        // Only messages with the registered id are recorded, with their parameters, and in arrival
        // order. Everything else goes to the default procedure.
        if (current && message == current->id) current->seen.push_back({wParam, lParam});
        return DefWindowProcA(window, message, wParam, lParam);
    }
};
SplitMessages* SplitMessages::current = nullptr;

TEST_F(Split, MissingSourceShowsTheBoxAndPostsTwice) {
    SplitMessages messages;
    ASSERT_TRUE(messages.window);
    std::string text;
    // The watcher looks for a window with this title, saves its text and presses OK, so the box
    // does not stay open waiting for a person.
    kqtest::WindowWatcher watcher("An error has occurred", [&text](HWND box) {
        text = kqtest::ControlText(box, 0xFFFF);
        kqtest::PressButton(box, IDOK);
    });
    // A missing source gets its own result text, distinct from the generic "An error has
    // occurred.".
    EXPECT_EQ("The file to split no longer exists.", SplitFile(folder_ + "\\missing.bin|1000|" + parts));
    ASSERT_TRUE(watcher.Wait()) << "the message box never came";
    EXPECT_EQ("An error has occurred", watcher.seenTitle());
    EXPECT_EQ("Error: File does not exist", text);
    // The messages were posted to this thread, so they are only seen after they are dispatched
    // here, once the call has returned.
    messages.Pump();
    const std::vector<std::pair<WPARAM, LPARAM>> expected = {{1, 1}, {1, 1}};
    EXPECT_EQ(expected, messages.seen);
}

TEST_F(Split, FailuresOtherThanAMissingSourcePostOnce) {
    SplitMessages messages;
    ASSERT_TRUE(messages.window);
    // 2000 bytes at 2 bytes per part would be 1000 parts, one past the limit. That single refusal
    // posts once, with lParam 2.
    EXPECT_EQ("Splitlimit of 999 Files is reached.", SplitFile(Source("limit.bin", Binary(2000)) + "|2|" + parts));
    messages.Pump();
    const std::vector<std::pair<WPARAM, LPARAM>> expected = {{1, 2}};
    EXPECT_EQ(expected, messages.seen);
}

}  // namespace
