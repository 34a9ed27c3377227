// The frame through the real export, as the host calls it.
#include <windows.h>

#include <gtest/gtest.h>

#include "http_server.h"
#include "plugin_test.h"

namespace {

using kqtest::CallByName;
using kqtest::LoadPlugin;

// One row per plug-in under test: the file to load, the name and options text the host reads, the
// prefix that function names carry, the exact version text, a reserved index (firstGap) that must
// write nothing, and pastTable, the first index beyond the function table.
struct PluginFacts {
    const char* file;
    const char* name;
    const char* options;
    const char* prefix;
    const char* version;
    uint32_t firstGap;   // the reserved index
    uint32_t pastTable;  // the first index past the table
};

// Each row becomes one instance of every EachPlugin test through INSTANTIATE_TEST_SUITE_P below,
// so a new plug-in needs only a new row here.
const PluginFacts kPlugins[] = {
    {"KQ_File.fmx", "KQ File", "KQ021YYYYnY", "KQFile", "KQ-File Plugin 3.1", 1, 21},
    {"KQ_Calendar.fmx", "KQ Calendar", "KQ331YYYYnY", "KQCalendar", "KQ-Calendar Plugin 1.5", 1, 5},
    {"KQ_URL.fmx", "KQ URL", "KQ131YYYYnY", "KQURL", "KQ-URL Plugin 2.0", 2, 6},
};

class EachPlugin : public ::testing::TestWithParam<PluginFacts> {};

TEST_P(EachPlugin, VersionReturnsTheProductTextWithoutTerminator) {
    const PluginFacts& p = GetParam();
    auto plugin = LoadPlugin(p.file);
    ASSERT_TRUE(plugin);
    // Any argument, "|" included, is ignored.
    host::CallOutcome outcome = CallByName(*plugin, std::string(p.prefix) + "-Version", "x|y|z");
    EXPECT_TRUE(outcome.written);
    EXPECT_EQ(p.version, outcome.result);
    // A count of 1 means the version text reached the result through exactly one resize.
    EXPECT_EQ(1, outcome.resizeCount);
}

TEST_P(EachPlugin, HostReadsNameOptionsAndFunctionNames) {
    const PluginFacts& p = GetParam();
    auto plugin = LoadPlugin(p.file, false);
    ASSERT_TRUE(plugin);
    EXPECT_EQ(p.name, plugin->Name());
    EXPECT_EQ(p.options, plugin->Options());
    auto functions = plugin->Functions();
    // Checking the size first keeps functions[0] in range and makes sure the list reaches past the
    // reserved index.
    ASSERT_GT(functions.size(), p.firstGap);
    EXPECT_EQ(std::string(p.prefix) + "-Version", functions[0].second);
    // The list has no gap: every name keeps its index.
    for (size_t i = 0; i < functions.size(); ++i) EXPECT_EQ(i, functions[i].first);
}

TEST_P(EachPlugin, GapsAndIndexesPastTheTableLeaveTheResultUntouched) {
    const PluginFacts& p = GetParam();
    auto plugin = LoadPlugin(p.file);
    ASSERT_TRUE(plugin);
    // Covers the reserved slot, the first index past the table, one far past it, and the largest
    // 32-bit index.
    for (uint32_t index : {p.firstGap, p.pastTable, 200u, 0xFFFFFFFFu}) {
        host::CallOutcome outcome = plugin->Call(index, "a|b");
        EXPECT_FALSE(outcome.written) << "index " << index;
        // The result still holds the simulator's sentinel, so the call did not write to it at all,
        // not even an empty text.
        EXPECT_EQ(host::kUnwrittenSentinel, outcome.result);
        EXPECT_TRUE(outcome.problems.empty());
    }
}

TEST_P(EachPlugin, StartupAcceptsVersions4To255Only) {
    const PluginFacts& p = GetParam();
    auto plugin = LoadPlugin(p.file, false);
    ASSERT_TRUE(plugin);
    // Start-up replies -1 below 4, above 255 and for negative versions, and 4 at both ends of the
    // accepted range.
    EXPECT_EQ(-1, plugin->Startup(3));
    EXPECT_EQ(-1, plugin->Startup(256));
    EXPECT_EQ(-1, plugin->Startup(-5));
    EXPECT_EQ(4, plugin->Startup(4));
    EXPECT_EQ(4, plugin->Startup(255));
}

TEST_P(EachPlugin, OtherCallKindsDoNothing) {
    const PluginFacts& p = GetParam();
    auto plugin = LoadPlugin(p.file);
    ASSERT_TRUE(plugin);
    // Kinds 0 and 3 are not in this list; the Version call afterwards shows the other kinds left
    // the plug-in working.
    for (uint8_t kind : {1, 2, 4, 5, 6, 200}) plugin->CallKind(kind);
    EXPECT_EQ(p.version, CallByName(*plugin, std::string(p.prefix) + "-Version", "").result);
}

TEST_P(EachPlugin, MemoryErrorAfterResizeCopiesNothing) {
    const PluginFacts& p = GetParam();
    auto plugin = LoadPlugin(p.file);
    ASSERT_TRUE(plugin);
    host::CallOptions options;
    // With memoryError set, the simulator reports a failure after the resize, so the handler must
    // skip the copy and leave the sentinel in place.
    options.memoryError = true;
    host::CallOutcome outcome = CallByName(*plugin, std::string(p.prefix) + "-Version", "", options);
    EXPECT_EQ(1, outcome.resizeCount);
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(host::kUnwrittenSentinel, outcome.result);
}

// The form post is listed as KQURL-Post at index 5: the name and the index reach
// the same handler, with the same request and the same stored answer.
TEST(FormPostName, ReachesTheSameHandlerAsIndex5) {
    auto plugin = LoadPlugin("KQ_URL.fmx", false);
    ASSERT_TRUE(plugin);
    auto functions = plugin->Functions();
    ASSERT_EQ(6u, functions.size());
    EXPECT_EQ(5u, functions[5].first);
    EXPECT_EQ("KQURL-Post", functions[5].second);
    ASSERT_EQ(4, plugin->Startup(4));

    kqtest::HttpTestServer server;
    ASSERT_TRUE(server.listening());
    server.Reply(kqtest::HttpResponse("stored"));
    const std::string folder = kqtest::FreshFolder();
    std::string requests[2];
    int i = 0;
    // "#5" is the by-index form for CallByName; each form writes to its own file, so the second
    // file cannot show the first call's answer.
    for (const char* name : {"KQURL-Post", "#5"}) {
        SCOPED_TRACE(name);
        const std::string output = folder + "\\" + (name[0] == '#' ? "by-index.html" : "by-name.html");
        host::CallOutcome outcome = CallByName(*plugin, name, server.Url("/form") + "|a=1|" + output);
        EXPECT_EQ("<<OK>>", outcome.result);
        EXPECT_EQ("stored", kqtest::ReadFileBytes(output));
        // Only the latest request is kept, and that is the one this call just made.
        requests[i++] = server.Requests().back().bytes;
    }
    // rfind with position 0 matches only at the start, so this checks that the request begins with
    // the POST line.
    EXPECT_EQ(0u, requests[0].rfind("POST /form HTTP/1.0\r\n", 0)) << requests[0];
    EXPECT_EQ(requests[0], requests[1]);
}

INSTANTIATE_TEST_SUITE_P(Plugins, EachPlugin, ::testing::ValuesIn(kPlugins),
                         [](const ::testing::TestParamInfo<PluginFacts>& info) {
                             // Each suite instance is named after its plug-in's prefix, for
                             // example EachPlugin tests for KQ_File.fmx run under KQFile.
                             return std::string(info.param.prefix);
                         });

}  // namespace
