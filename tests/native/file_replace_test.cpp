#include "replace.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kqfile::LeadBytes;
using kqfile::ReplaceAllInString;

struct Row {
    std::string content;
    std::string find;
    std::string replacement;
    size_t count;
    std::string after;
};

// Both searches must agree wherever the code page has no lead bytes.
void ExpectRows(const Row* rows, size_t n, const LeadBytes* lead) {
    for (size_t i = 0; i < n; ++i) {
        const Row& row = rows[i];
        size_t count = 99;
        EXPECT_EQ(row.after, ReplaceAllInString(row.content, row.find, row.replacement, lead, &count)) << "row " << i;
        EXPECT_EQ(row.count, count) << "row " << i;
    }
}

const Row kRows[] = {
    {"abcb", "b", "xy", 2, "axycxy"},
    {"abcb", "", "xy", 0, "abcb"},
    {"aaaa", "aa", "b", 2, "bb"},
    {"aaaaa", "aa", "b", 2, "bba"},
    {"aaa", "a", "aa", 3, "aaaaaa"},
    {"ababab", "abab", "X", 1, "Xab"},
    {"Abab", "ab", "", 1, "Ab"},
    {"", "a", "b", 0, ""},
    {"abc", "abcd", "x", 0, "abc"},       // find longer than the content
    {"xabc", "abc", "", 1, "x"},          // match at the very end
    {"abcabc", "abc", "abc", 2, "abcabc"},
    {"mississippi", "issi", "I", 1, "mIssippi"},  // the Horspool skip must not jump a match
    {"aabaabaab", "aab", "-", 3, "---"},
    {std::string("ab\0ab", 5), "ab", "c", 2, std::string("c\0c", 3)},
    {std::string("a\0b", 3), "ab", "X", 0, std::string("a\0b", 3)},
    {std::string("a\0b", 3), std::string("a\0b", 3), "X", 0, std::string("a\0b", 3)},  // never across a zero
    {"\xE4\xF6\xFC", "\xF6", "oe", 1, "\xE4oe\xFC"},
};

TEST(ReplaceAll, SingleByteCodePage) { ExpectRows(kRows, sizeof kRows / sizeof kRows[0], nullptr); }

TEST(ReplaceAll, CharacterWalkWithoutLeadBytesGivesTheSameResults) {
    LeadBytes none;
    none.fill(false);
    ExpectRows(kRows, sizeof kRows / sizeof kRows[0], &none);
}

TEST(ReplaceAll, NeverStartsOnTheSecondByteOfADoubleByteCharacter) {
    // Shift-JIS style: 0x81-0x9F and 0xE0-0xFC open a pair.
    LeadBytes sjis;
    sjis.fill(false);
    for (int b = 0x81; b <= 0x9F; ++b) sjis[b] = true;
    for (int b = 0xE0; b <= 0xFC; ++b) sjis[b] = true;
    const Row rows[] = {
        {"\x83\x5C", "\x5C", "/", 0, "\x83\x5C"},            // 5C is the pair's trail byte
        {"\x5C\x83\x5C\x5C", "\x5C", "/", 2, "/\x83\x5C/"},
        {"\x83\x41\x41", "A", "B", 1, "\x83\x41" "B"},
        {"\x83\x83\x41", "\x83\x41", "X", 0, "\x83\x83\x41"},  // 83 83 is one character
        {"\x83\x83\x83\x41", "\x83\x41", "X", 1, "\x83\x83X"},
        // A lead byte before a zero stands alone; the walk starts afresh after the zero.
        {std::string("\x83\0\x41", 3), "A", "B", 1, std::string("\x83\0B", 3)},
        {"\x83", "\x83", "X", 1, "X"},                        // a lead byte at the end
        {"ab\x83\x5C" "ab", "ab", "", 2, "\x83\x5C"},
    };
    ExpectRows(rows, sizeof rows / sizeof rows[0], &sjis);
}

TEST(ReplaceAll, LargeContentIsLinear) {
    // 10 MB with a match every 100 bytes; a quadratic build would not finish here.
    std::string line(99, 'x');
    line += 'M';
    std::string content;
    for (int i = 0; i < 100000; ++i) content += line;
    size_t count = 0;
    const std::string after = ReplaceAllInString(content, "M", "NN", nullptr, &count);
    EXPECT_EQ(100000u, count);
    EXPECT_EQ(content.size() + 100000, after.size());
}

}  // namespace
