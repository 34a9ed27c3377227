// What the frame does with handlers that fail, and what the host simulator reports
// about handlers that mishandle the host's handles.
#include <windows.h>

#include <gtest/gtest.h>

#include "moving_heap.h"
#include "plugin_test.h"

namespace {

std::unique_ptr<host::Plugin> LoadFaulty() {
    std::string error;
    auto plugin = host::Plugin::Load(kqtest::ProgramFolder() + "\\faulty_plugin.fmx", &error);
    EXPECT_TRUE(plugin) << error;
    return plugin;
}

TEST(FrameFaults, AnExceptionEndsTheCallNormally) {
    auto plugin = LoadFaulty();
    ASSERT_TRUE(plugin);
    host::CallOutcome outcome = plugin->Call(1, "x");
    EXPECT_EQ("before", outcome.result);  // what the handler wrote before it failed
    EXPECT_TRUE(outcome.problems.empty());  // the lock was released on the way out
    // The plug-in is still usable afterwards.
    EXPECT_EQ("b", plugin->Call(5, "a|b").result);
}

TEST(FrameFaults, AFailedAllocationNeverReachesTheHost) {
    auto plugin = LoadFaulty();
    ASSERT_TRUE(plugin);
    host::CallOutcome outcome = plugin->Call(2, "x");
    EXPECT_FALSE(outcome.written);
    EXPECT_TRUE(outcome.problems.empty());
    EXPECT_EQ("ok", plugin->Call(5, "|ok").result);
}

TEST(FrameFaults, HostReportsUnbalancedLocks) {
    auto plugin = LoadFaulty();
    ASSERT_TRUE(plugin);
    host::CallOutcome locked = plugin->Call(3, "x");
    ASSERT_EQ(1u, locked.problems.size());
    EXPECT_NE(std::string::npos, locked.problems[0].find("left locked 1 time")) << locked.problems[0];
    host::CallOutcome unlocked = plugin->Call(4, "x");
    ASSERT_EQ(1u, unlocked.problems.size());
    EXPECT_NE(std::string::npos, unlocked.problems[0].find("not locked")) << unlocked.problems[0];
    // A well-behaved call reports nothing.
    EXPECT_TRUE(plugin->Call(5, "a|b").problems.empty());
}

TEST(FrameFaults, ParameterReadingLocksAndUnlocksInPairs) {
    auto plugin = LoadFaulty();
    ASSERT_TRUE(plugin);
    // Index 5 reads parameter 2 (its own lock plus the reader's) and converts the
    // result for the host: LF dropped, cut at a zero byte, ANSI back to Mac Roman.
    struct {
        std::string argument;
        std::string result;
    } rows[] = {
        {"a|x\r\ny", "x\ry"},
        {std::string("a|x\0y", 5), "x"},
        {"a|\x8A\x88", "\x8A\x88"},  // Mac Roman in, the same bytes back out
        {"a", ""},
    };
    for (const auto& r : rows) {
        host::CallOutcome outcome = plugin->Call(5, r.argument);
        EXPECT_EQ(r.result, outcome.result);
        EXPECT_TRUE(outcome.problems.empty());
    }
}

// Pointers kept into a handle seem to work with a host that leaves memory alone and
// break with one that moves it, as a busy host may: the simulator is such a host by
// default. (A write through a stale pointer is not tried on the quiet host: it lands
// in freed heap memory and corrupts the heap.)
TEST(FrameFaults, PointersKeptIntoAHandleFailUnderTheBusyHost) {
    auto plugin = LoadFaulty();
    ASSERT_TRUE(plugin);
    const std::string argument = "some argument";
    host::CallOptions quiet;
    quiet.busyHeap = false;

    host::CallOutcome write = plugin->Call(6, argument);
    ASSERT_EQ(1u, write.problems.size());
    EXPECT_NE(std::string::npos, write.problems[0].find("after the host moved it")) << write.problems[0];

    for (uint32_t index : {7u, 8u}) {  // reads before the lock, after the unlock
        host::CallOutcome busy = plugin->Call(index, argument);
        EXPECT_EQ(std::string(argument.size(), static_cast<char>(host::kMovedPoison)), busy.result) << index;
        EXPECT_EQ(argument, plugin->Call(index, argument, quiet).result) << index;
    }
    // A well-behaved call is unaffected.
    host::CallOutcome good = plugin->Call(5, "a|b");
    EXPECT_EQ("b", good.result);
    EXPECT_TRUE(good.problems.empty());
}

// A resize neither clears nor copies more than a host would; the guard after the
// handle's end still finds an overrun on either host, and the result's bytes can be
// taken out of the handle instead of copied.
TEST(FrameFaults, ResizesKeepTheirChecksOnEitherHost) {
    auto plugin = LoadFaulty();
    ASSERT_TRUE(plugin);
    host::CallOptions busy, quiet;
    quiet.busyHeap = false;
    for (const host::CallOptions* options : {&busy, &quiet}) {
        SCOPED_TRACE(options->busyHeap ? "busy host" : "quiet host");
        host::CallOutcome overrun = plugin->Call(9, "", *options);
        ASSERT_EQ(1u, overrun.problems.size());
        EXPECT_EQ("bytes written past the end of a handle", overrun.problems[0]);
        EXPECT_EQ("shru", overrun.result);

        host::CallOptions taken = *options;
        taken.takeResult = true;
        host::CallOutcome good = plugin->Call(5, "a|bc", taken);
        EXPECT_TRUE(good.written);
        EXPECT_EQ("", good.result);
        ASSERT_EQ(2u, good.resultSize);
        EXPECT_EQ("bc", std::string(good.resultBytes.get(), good.resultSize));
        EXPECT_TRUE(good.problems.empty());
        host::CallOutcome none = plugin->Call(4, "", taken);
        EXPECT_FALSE(none.written);
        EXPECT_EQ(host::kUnwrittenSentinel, std::string(none.resultBytes.get(), none.resultSize));
    }
    // The busy host shows the part a plug-in left unwritten as the garbage it is.
    EXPECT_EQ("abc" + std::string(5, static_cast<char>(host::kGrownFill)), plugin->Call(10, "", busy).result);
}

}  // namespace

namespace {

TEST(FrameParameters, MaximumLengthThroughTheExport) {
    auto plugin = LoadFaulty();
    ASSERT_TRUE(plugin);
    const std::string x255(255, 'x');
    // Index 5 reads parameter 2 with a limit of 255.
    EXPECT_EQ(x255, plugin->Call(5, "a|" + x255).result);        // exactly 255, ends the text
    EXPECT_EQ("", plugin->Call(5, "a|" + x255 + "|b").result);   // 255 and more follows
    EXPECT_EQ("", plugin->Call(5, "a|" + x255 + "x").result);    // 256
    EXPECT_EQ("", plugin->Call(5, "a||" + x255).result);         // empty parameter 2
}

}  // namespace
