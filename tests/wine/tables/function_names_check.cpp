// The dispatch table that a plug-in ships, built into this program from the same
// objects, against the string table of the built plug-in: every entry's name is the
// string at 144 + its index, every id between entries holds a reserved name, and
// the list the host reads ends right after the last entry.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "plugin.h"
#include "plugin_test.h"

namespace {

const UINT kFirstName = 144;

class BuiltStrings {
public:
    BuiltStrings() {
        module_ = LoadLibraryExA((kqtest::ProgramFolder() + "\\" KQ_PLUGIN_FILE).c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE);
    }
    ~BuiltStrings() {
        if (module_) FreeLibrary(module_);
    }
    bool loaded() const { return module_ != nullptr; }
    // The string with this id; `present` says whether there is one.
    std::string At(UINT id, bool* present) const {
        char text[256] = "";
        const int length = LoadStringA(module_, id, text, sizeof text);
        *present = length > 0;
        return std::string(text, length > 0 ? length : 0);
    }

private:
    HMODULE module_ = nullptr;
};

TEST(FunctionNames, EveryEntryIsListedUnderItsIndexAndTheListEndsAfterTheLast) {
    BuiltStrings strings;
    ASSERT_TRUE(strings.loaded()) << KQ_PLUGIN_FILE;
    ASSERT_GT(fmx::kPlugin.functionCount, 0u);
    uint32_t expected = 0;
    for (size_t i = 0; i < fmx::kPlugin.functionCount; ++i) {
        const fmx::FunctionEntry& entry = fmx::kPlugin.functions[i];
        ASSERT_NE(nullptr, entry.name) << "index " << entry.index;
        ASSERT_GE(entry.index, expected) << entry.name << ": the table runs in index order";
        // An index without an entry keeps a reserved name, or the list would end there.
        for (; expected < entry.index; ++expected) {
            bool present = false;
            const std::string gap = strings.At(kFirstName + expected, &present);
            EXPECT_TRUE(present && gap.find("-Reserved") != std::string::npos)
                << "index " << expected << " holds \"" << gap << "\"";
        }
        bool present = false;
        EXPECT_EQ(entry.name, strings.At(kFirstName + entry.index, &present)) << "index " << entry.index;
        EXPECT_TRUE(present) << entry.name;
        expected = entry.index + 1;
    }
    bool present = true;
    strings.At(kFirstName + expected, &present);
    EXPECT_FALSE(present) << "a name past the last entry, at index " << expected;
}

}  // namespace
