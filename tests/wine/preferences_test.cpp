// The preferences key at start-up and the error box that reports its problems.
#include <windows.h>

#include <gtest/gtest.h>

#include "plugin_test.h"

namespace {

// KQ_File.fmx and KQ_Calendar.fmx both read this key: the calendar test below finds the key that
// the file plug-in made.
const char kSharedKey[] = "Software\\FileMaker\\FileMaker Pro\\5.5\\PlugIns\\Tarvex Plugin\\2.0v1";
// KQ_URL.fmx keeps its values under this key of its own.
const char kUrlKey[] = "Software\\FileMaker\\FileMaker Pro\\5.5\\PlugIns\\Verovod Edizor\\2.0v1";
// The default value is 17 bytes in all. The first byte is 0x10, which is 16, and the 16 text bytes
// follow it.
const char kDefault[] = "\x10" "1 (###) ###-####";

// RegDeleteTreeA clears the key's subkeys and values, and RegDeleteKeyA then removes the empty
// key. Failures are ignored, so calling this when the key is already gone does no harm.
void DeleteKey(const char* key) { RegDeleteTreeA(HKEY_CURRENT_USER, key); RegDeleteKeyA(HKEY_CURRENT_USER, key); }

// Returns false when the key cannot be opened, or when format_string is missing, not REG_SZ, or
// larger than the 256-byte buffer. The key class is read even when the value is not.
bool ReadValue(const char* key, std::string* bytes, std::string* keyClass = nullptr) {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    char data[256];
    DWORD size = sizeof data, type = 0;
    const LONG rc = RegQueryValueExA(handle, "format_string", nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    if (keyClass) {
        char cls[64] = "";
        DWORD clsSize = sizeof cls;
        RegQueryInfoKeyA(handle, cls, &clsSize, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr);
        // After the call, clsSize holds the class length without its terminator, so keyClass gets
        // only the text.
        keyClass->assign(cls, clsSize);
    }
    RegCloseKey(handle);
    if (rc != ERROR_SUCCESS || type != REG_SZ) return false;
    // size counts whatever bytes the registry holds, so a stored terminator shows up as an extra
    // final byte.
    bytes->assign(data, size);
    return true;
}

// The value is written as REG_SZ with exactly the given bytes and no added terminator. The key is
// created if it is missing, and a failed ASSERT returns early.
void SetValue(const char* key, const std::string* bytes) {  // null: delete the value
    HKEY handle = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &handle, nullptr));
    if (bytes)
        RegSetValueExA(handle, "format_string", 0, REG_SZ, reinterpret_cast<const BYTE*>(bytes->data()),
                       static_cast<DWORD>(bytes->size()));
    else
        RegDeleteValueA(handle, "format_string");
    RegCloseKey(handle);
}

// Every test leaves both keys gone, so that the next start anywhere creates them
// afresh and shows no box.
class Preferences : public ::testing::Test {
protected:
    void TearDown() override {
        DeleteKey(kSharedKey);
        DeleteKey(kUrlKey);
    }
};

struct BoxSeen {
    std::string caption;
    std::string text;
};

// Starts the plug-in while a watcher answers any message box; returns the boxes seen.
std::vector<BoxSeen> StartWatching(const std::string& file, DWORD waitMs, int32_t* reply) {
    std::vector<BoxSeen> seen;
    auto plugin = kqtest::LoadPlugin(file, false);
    // A failed load returns an empty list, the same as a start with no boxes.
    if (!plugin) return seen;
    kqtest::WindowWatcher watcher("", [&](HWND box) {
        seen.push_back({kqtest::WindowTitle(box), kqtest::ControlText(box, 0xFFFF)});
        kqtest::PressButton(box, IDOK);
    }, waitMs);
    *reply = plugin->Startup(50);
    // Waits up to waitMs for boxes; the plug-in is unloaded when the function returns.
    watcher.Wait();
    return seen;
}

TEST_F(Preferences, FirstStartCreatesTheKeyWithTheDefaultAndShowsNoBox) {
    DeleteKey(kSharedKey);
    int32_t reply = 0;
    auto boxes = StartWatching("KQ_File.fmx", 1500, &reply);
    EXPECT_EQ(4, reply);
    // The message is built only when the check fails, so front() is never read from an empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front().caption << ": " << boxes.front().text;
    std::string bytes, keyClass;
    ASSERT_TRUE(ReadValue(kSharedKey, &bytes, &keyClass));
    EXPECT_EQ(std::string(kDefault, 17), bytes.substr(0, 17));
    // Comparing only the first 17 bytes allows for a terminator that the registry may store.
    EXPECT_LE(bytes.size(), 18u);  // 17 bytes, and at most the terminator the registry adds
    // The key's class text is checked as well as its value.
    EXPECT_EQ("REG_SZ", keyClass);
}

TEST_F(Preferences, CalendarFindsTheKeyTheFilePluginMade) {
    DeleteKey(kSharedKey);
    int32_t reply = 0;
    EXPECT_TRUE(StartWatching("KQ_File.fmx", 1500, &reply).empty());
    EXPECT_TRUE(StartWatching("KQ_Calendar.fmx", 1500, &reply).empty());
    EXPECT_EQ(4, reply);
}

TEST_F(Preferences, UrlPluginKeepsAKeyOfItsOwn) {
    DeleteKey(kUrlKey);
    int32_t reply = 0;
    EXPECT_TRUE(StartWatching("KQ_URL.fmx", 1500, &reply).empty());
    std::string bytes;
    ASSERT_TRUE(ReadValue(kUrlKey, &bytes));
    EXPECT_EQ(std::string(kDefault, 17), bytes.substr(0, 17));
}

struct BoxCase {
    const char* file;
    const char* key;
    const char* caption;
};

class ErrorBoxes : public ::testing::TestWithParam<BoxCase> {
protected:
    void TearDown() override {
        DeleteKey(kSharedKey);
        DeleteKey(kUrlKey);
    }
};

TEST_P(ErrorBoxes, MissingValueShowsError2UnderThePluginsCaption) {
    const BoxCase& c = GetParam();
    SetValue(c.key, nullptr);
    int32_t reply = 0;
    // The wait is longer here because a box is expected, and the watcher must see it before the
    // time runs out.
    auto boxes = StartWatching(c.file, 15000, &reply);
    EXPECT_EQ(4, reply);  // start-up goes on
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(c.caption, boxes[0].caption);
    EXPECT_EQ("error 2", boxes[0].text);
}

TEST_P(ErrorBoxes, ValueOf40BytesShowsError0) {
    const BoxCase& c = GetParam();
    const std::string forty(40, 'x');
    SetValue(c.key, &forty);
    int32_t reply = 0;
    auto boxes = StartWatching(c.file, 15000, &reply);
    EXPECT_EQ(4, reply);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(c.caption, boxes[0].caption);
    EXPECT_EQ("error 0", boxes[0].text);
    std::string bytes;
    ASSERT_TRUE(ReadValue(c.key, &bytes));
    // The error is reported but the stored value is not overwritten with the default.
    EXPECT_EQ(forty, bytes.substr(0, 40));  // the stored value is left alone
}

INSTANTIATE_TEST_SUITE_P(Plugins, ErrorBoxes,
                         ::testing::Values(BoxCase{"KQ_File.fmx", kSharedKey, "KQ FILE Plugin Error"},
                                           BoxCase{"KQ_Calendar.fmx", kSharedKey, "KQ Calendar Plugin Error"},
                                           BoxCase{"KQ_URL.fmx", kUrlKey, "KQ-URL Plugin Error"}),
                         [](const ::testing::TestParamInfo<BoxCase>& info) {
                             std::string name = info.param.file;
                             // The file name minus its "KQ_" prefix and its extension, for example
                             // "KQ_File.fmx" gives File.
                             return name.substr(3, name.find('.') - 3);
                         });

TEST_F(Preferences, AStoredLengthByteLargerThanItsTextIsReadWithoutABox) {
    // Length byte 200, five text bytes: read as it is, no box, start-up replies 4.
    const std::string odd("\xC8" "abcde", 6);
    SetValue(kSharedKey, &odd);
    int32_t reply = 0;
    EXPECT_TRUE(StartWatching("KQ_File.fmx", 1500, &reply).empty());
    EXPECT_EQ(4, reply);
}

TEST_F(Preferences, RejectedVersionLeavesTheKeyUntouched) {
    DeleteKey(kSharedKey);
    auto plugin = kqtest::LoadPlugin("KQ_File.fmx", false);
    ASSERT_TRUE(plugin);
    EXPECT_EQ(-1, plugin->Startup(3));
    EXPECT_EQ(-1, plugin->Startup(256));
    HKEY handle = nullptr;
    // A rejected version does not create the key: opening it still fails.
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, kSharedKey, 0, KEY_READ, &handle));
}

}  // namespace
