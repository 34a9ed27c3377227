// The rules fmxhost --check holds a plug-in to, and the PE facts it reads first.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "check_rules.h"
#include "pe_image.h"

namespace {

// ExpectedStartupReply gives 4 for versions 4 through 255 and -1 for every other value; both edges
// are checked on each side.
TEST(CheckRules, StartupReplyInsideTheAcceptedRangeOnly) {
    const struct {
        int16_t version;
        int32_t reply;
    } cases[] = {{-1, -1}, {0, -1}, {3, -1}, {4, 4}, {50, 4}, {255, 4}, {256, -1}, {32767, -1}};
    for (const auto& c : cases) EXPECT_EQ(c.reply, host::ExpectedStartupReply(c.version)) << c.version;
}

TEST(CheckRules, OptionsString) {
    EXPECT_TRUE(host::OptionsStringProblems("KQ021YYYYnY", true).empty());
    EXPECT_TRUE(host::OptionsStringProblems("ABCD1nnYnnY", false).empty());
    const struct {
        const char* options;
        bool names;
        const char* problem;
    } cases[] = {
        {"KQ021YYYYn", true, "has 10 characters, not 11"},
        {"", true, "has 0 characters, not 11"},
        {"KQ 21YYYYnY", true, "character 3 of the id"},
        {"KQ022YYYYnY", true, "character 5 is not \"1\""},
        {"KQ021YYyYnY", true, "character 8 is neither"},
        {"KQ021YYnYnY", true, "character 8 is not \"Y\""},
        {"KQ021YYYYYY", true, "character 10 is not \"n\""},
        {"KQ021YYYYnY", false, "string 144 is missing"},
        {"KQ021YnYYnY", true, "says there are no functions"},
    };
    // Each row only checks that its phrase appears among the joined problems, so a string may
    // report further problems without failing the row.
    for (const auto& c : cases) {
        const std::vector<std::string> problems = host::OptionsStringProblems(c.options, c.names);
        std::string all;
        for (const std::string& p : problems) all += p + "; ";
        EXPECT_NE(std::string::npos, all.find(c.problem)) << c.options << ": " << all;
    }
}

TEST(CheckRules, NamesPastTheEndOfTheList) {
    // NamePrefix keeps the text up to and including the hyphen, and gives empty when there is no
    // hyphen or nothing comes before it.
    EXPECT_EQ("KQFile-", host::NamePrefix("KQFile-Version"));
    EXPECT_EQ("", host::NamePrefix("Version"));
    EXPECT_EQ("", host::NamePrefix("-Version"));
    // Of the ids the predicate accepts, 152 and 160 are reported and 161 is not, so the second
    // argument is an inclusive upper bound.
    const std::vector<unsigned> past =
        host::StringsPastTheList(150, 160, [](unsigned id) { return id == 152 || id == 160 || id == 161; });
    EXPECT_EQ((std::vector<unsigned>{152, 160}), past);
}

// A minimal PE32 image: headers, one section holding an export directory.
std::string Image(uint16_t machine, uint16_t characteristics, const std::vector<std::string>& names) {
    // Builds a 0x400-byte image: the pointer at 0x3C leads to the PE signature at 0x80, the file
    // header follows at 0x84 and the optional header at 0x98, and the export directory sits at
    // file offset 0x200.
    std::string image(0x400, '\0');
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&image[at], &v, 2); };
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&image[at], &v, 4); };
    image[0] = 'M';
    image[1] = 'Z';
    put32(0x3C, 0x80);
    std::memcpy(&image[0x80], "PE\0\0", 4);
    put16(0x84, machine);
    put16(0x86, 1);        // one section
    put16(0x94, 0xE0);     // optional header size
    put16(0x96, characteristics);
    put16(0x98, 0x10B);    // PE32
    // The export entry is the first data directory, 96 bytes into a PE32 optional header.
    put32(0x98 + 96, 0x1000);  // export directory at RVA 0x1000
    // The section header follows the 0xE0-byte optional header at 0x178. It maps RVA 0x1000 to
    // file offset 0x200, so RVA r lies at file offset r - 0xE00.
    const size_t section = 0x98 + 0xE0;
    put32(section + 8, 0x200);   // virtual size
    put32(section + 12, 0x1000); // RVA
    put32(section + 16, 0x200);  // size of raw data
    put32(section + 20, 0x200);  // file offset
    const size_t exports = 0x200;
    // Offset 24 of the export directory holds the name count and offset 32 holds the name pointer
    // table's RVA, 0x1040, which is file offset 0x240.
    put32(exports + 24, static_cast<uint32_t>(names.size()));
    put32(exports + 32, 0x1040);  // name pointers
    // Name text starts 0x80 past the directory, so the first name is at RVA 0x1080 (file offset
    // 0x280), and each later name follows the previous terminator.
    size_t text = 0x80;
    for (size_t i = 0; i < names.size(); ++i) {
        put32(0x240 + 4 * i, static_cast<uint32_t>(0x1000 + text));
        std::memcpy(&image[0x200 + text], names[i].c_str(), names[i].size() + 1);
        text += names[i].size() + 1;
    }
    return image;
}

TEST(PeImage, ReadsMachineDllFlagAndExportNames) {
    // Characteristics 0x2102 and 0x0102 differ only in the 0x2000 bit, and only the image with
    // that bit is read as a DLL.
    const host::PeFacts ours = host::ReadPeFacts(Image(0x014C, 0x2102, {"FMExternCallProc"}));
    ASSERT_TRUE(ours.readable) << ours.error;
    EXPECT_EQ(0x014C, ours.machine);
    EXPECT_TRUE(ours.dll);
    EXPECT_EQ((std::vector<std::string>{"FMExternCallProc"}), ours.exports);

    // Export names come back exactly as stored, decoration kept, in table order.
    const host::PeFacts decorated = host::ReadPeFacts(Image(0x8664, 0x0102, {"_FMExternCallProc@4", "Other"}));
    EXPECT_EQ(0x8664, decorated.machine);
    EXPECT_FALSE(decorated.dll);
    EXPECT_EQ((std::vector<std::string>{"_FMExternCallProc@4", "Other"}), decorated.exports);
}

TEST(PeImage, DamagedFilesAreRefusedOrReadOnlyAsFarAsTheyGo) {
    EXPECT_FALSE(host::ReadPeFacts("not a library").readable);
    // The four 0xFF bytes at 0x3C form a header offset far past this 102-byte file, so the image
    // is unreadable.
    EXPECT_FALSE(host::ReadPeFacts(std::string("MZ") + std::string(100, '\xFF')).readable);
    std::string image = Image(0x014C, 0x2102, {"FMExternCallProc"});
    // Name pointers that lead outside the file, a count far too large, a cut file.
    std::string wild = image;
    // A name pointer to an RVA no section maps yields no names. Readability is not asserted here,
    // only that no export is taken from outside the file.
    const uint32_t far = 0x7FFFFFF0;
    std::memcpy(&wild[0x240], &far, 4);
    EXPECT_TRUE(host::ReadPeFacts(wild).exports.empty());
    std::string many = image;
    const uint32_t count = 0xFFFFFFFF;
    std::memcpy(&many[0x200 + 24], &count, 4);
    EXPECT_TRUE(host::ReadPeFacts(many).exports.empty());
    // Cut at 0x210, the file ends before the name count at 0x218 and the pointer table at 0x240.
    EXPECT_TRUE(host::ReadPeFacts(image.substr(0, 0x210)).exports.empty());
}

}  // namespace
