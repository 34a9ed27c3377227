/*
 * Tests fmx::Extract, the CharTable contents, and ToHostInPlace. Extract reads parameter N of a
 * '|'-separated argument, or everything from N on when rest is set. It converts bytes through a
 * CharTable into a caller's buffer of max + 1 bytes and returns the length. ToHostInPlace turns
 * result text back to host form within the text's own buffer.
 */
#include "parameters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One Extract case: the argument, the 1-based parameter number, the byte limit, the rest mode and
// the text expected back.
struct Row {
    const char* text;
    int number;
    uint32_t max;
    bool rest;
    const char* expected;
};

std::string Read(const std::string& text, int number, uint32_t max, bool rest,
                 const fmx::CharTable& table = fmx::kIdentity) {
    // Room for max bytes plus one, prefilled with 0x7E so bytes Extract did not write stand out.
    // Only the reported length is compared.
    std::string buffer(max + 1, '\x7E');
    const uint32_t length = fmx::Extract(text.data(), text.size(), static_cast<int16_t>(number),
                                            max, table, rest, &buffer[0]);
    // Extract never reports more than max bytes, whatever the row.
    EXPECT_LE(length, max);
    return buffer.substr(0, length);
}

// Parameters count from 1. A number of 0, a negative number, or one past the last field gives
// empty text. Spaces and CRs stay as content.
TEST(ExtractParameter, SplitsFieldsAsTheHostWritesThem) {
    // With max 3, "abc|d" gives empty because its 3-byte parameter is followed by a separator, and
    // "abcd" is over the limit. In "x|abcd|y", parameter 3 is still found, so an over-long field
    // does not shift the count.
    const Row rows[] = {
        {"a|b|c", 2, 255, false, "b"},
        {"a|b|c", 4, 255, false, ""},
        {"a|b|c", 0, 255, false, ""},
        {"a|b|c", -1, 255, false, ""},
        {"a||c", 2, 255, false, ""},
        {"a||c", 3, 255, false, "c"},
        {"a|", 1, 255, false, "a"},
        {"a|", 2, 255, false, ""},
        {"|", 1, 255, false, ""},
        {"|", 2, 255, false, ""},
        {" x |y", 1, 255, false, " x "},
        {"a\rb|c", 1, 255, false, "a\rb"},
        {"", 1, 255, false, ""},
        // The length limit: only a parameter of exactly max bytes that ends the text
        // keeps its bytes.
        {"abc", 1, 3, false, "abc"},
        {"abc|d", 1, 3, false, ""},
        {"abcd", 1, 3, false, ""},
        {"x|abc", 2, 3, false, "abc"},
        {"x|abcd|y", 3, 3, false, "y"},
        // Rest of the text from parameter N on: '|' is content.
        {"a||c", 2, 255, true, "|c"},
        {"a||c", 3, 255, true, "c"},
        {"p|x|y", 2, 255, true, "x|y"},
        {"p", 2, 255, true, ""},
        {"p|", 2, 255, true, ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.expected, Read(r.text, r.number, r.max, r.rest))
            << "text \"" << r.text << "\" parameter " << r.number << " max " << r.max
            << (r.rest ? " rest" : "");
}

// Both plug-in tables convert 0x8A to 0xE4, but only the file table converts 0x88; kIdentity
// copies every byte.
TEST(ExtractParameter, ConvertsThroughThePluginTable) {
    EXPECT_EQ("\xE4", Read("\x8A", 1, 255, false, fmx::kFileHostToAnsi));
    EXPECT_EQ("\xE4", Read("\x8A", 1, 255, false, fmx::kUrlHostToAnsi));
    EXPECT_EQ("\x8A", Read("\x8A", 1, 255, false, fmx::kIdentity));
    EXPECT_EQ("\xE0", Read("\x88", 1, 255, false, fmx::kFileHostToAnsi));
    EXPECT_EQ("\x88", Read("\x88", 1, 255, false, fmx::kUrlHostToAnsi));
}

TEST(ExtractParameter, IsLinearOnALargeArgument) {
    // 10 MB through the reader; a quadratic reader would not finish in the test's time.
    std::string text = "path|" + std::string(10 << 20, 'x');
    // "path|" is 5 bytes, so the rest from parameter 2 with max equal to the whole size must
    // return all of the remaining 10 MiB.
    EXPECT_EQ(text.size() - 5, Read(text, 2, static_cast<uint32_t>(text.size()), true).size());
}

TEST(CharsetTables, MatchTheHostToAnsiPairs) {
    EXPECT_EQ(0xC4, fmx::kFileHostToAnsi[0x80]);
    EXPECT_EQ(0xDD, fmx::kFileHostToAnsi[0xA0]);
    EXPECT_EQ(0xB8, fmx::kFileHostToAnsi[0xFC]);
    EXPECT_EQ(0xA4, fmx::kFileHostToAnsi[0xDB]);
    EXPECT_EQ(0xD7, fmx::kFileHostToAnsi[0xD7]);
    // The calendar's text table changes four rows of the file table.
    EXPECT_EQ(0xB2, fmx::kCalendarTextHostToAnsi[0xD7]);
    EXPECT_EQ(0xB3, fmx::kCalendarTextHostToAnsi[0xDA]);
    EXPECT_EQ(0x80, fmx::kCalendarTextHostToAnsi[0xDB]);
    EXPECT_EQ(0xB9, fmx::kCalendarTextHostToAnsi[0xDE]);
    // 0x8A gives the same value as through kFileHostToAnsi, showing this row of the calendar table
    // matches the file table.
    EXPECT_EQ(0xE4, fmx::kCalendarTextHostToAnsi[0x8A]);
    // Counts the bytes each table changes: 81 in the file table and 7 in the URL table. Bytes
    // below 0x80 pass unchanged through the file table and kAnsiToHost.
    int fileChanged = 0, urlChanged = 0;
    for (int i = 0; i < 256; ++i) {
        if (i < 0x80) {
            EXPECT_EQ(i, fmx::kFileHostToAnsi[i]);
            EXPECT_EQ(i, fmx::kAnsiToHost[i]);
        }
        fileChanged += fmx::kFileHostToAnsi[i] != i;
        urlChanged += fmx::kUrlHostToAnsi[i] != i;
        // Every converted byte comes back through the result table.
        if (fmx::kFileHostToAnsi[i] != i)
            EXPECT_EQ(i, fmx::kAnsiToHost[fmx::kFileHostToAnsi[i]]) << i;
    }
    EXPECT_EQ(81, fileChanged);
    EXPECT_EQ(7, urlChanged);
}

// CR LF becomes CR, a lone LF is dropped, a zero byte ends the text, and 0xC4 and 0xDD map back to
// 0x80 and 0xA0, the reverse of kFileHostToAnsi's pairs checked above.
TEST(ToHostInPlace, DropsLineFeedsConvertsAndStopsAtZero) {
    struct {
        std::string in;
        std::string out;
    } rows[] = {
        {"a\r\nb", "a\rb"},
        {std::string("ab\0cd", 5), "ab"},
        {"\n\n", ""},
        {"\xC4\xDD", "\x80\xA0"},
        {"\x80", "\x80"},  // no ANSI pair: unchanged
    };
    for (auto& r : rows) {
        std::string text = r.in;
        text.push_back('\x55');  // the length + 1 byte the caller provides
        const int32_t length = fmx::ToHostInPlace(&text[0], static_cast<int32_t>(r.in.size()));
        EXPECT_EQ(r.out, text.substr(0, length));
        // The terminator is written right after the converted text, in the extra byte the caller
        // provides.
        EXPECT_EQ('\0', text[length]);
    }
    char untouched[] = "x";
    // A zero or negative length is returned as given and nothing is written, not even a
    // terminator.
    EXPECT_EQ(0, fmx::ToHostInPlace(untouched, 0));
    EXPECT_EQ(-1, fmx::ToHostInPlace(untouched, -1));
    EXPECT_EQ('x', untouched[0]);
}

}  // namespace
