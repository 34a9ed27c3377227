/*
 * Tests the format record helpers and the Mac Roman conversion. SetDefaultFormat overwrites a
 * whole record with a length byte, the mask text and its terminator. TerminateFormat clamps the
 * length byte to the bytes actually read and to the record, then writes a zero after the text.
 * ToUtf8 and FromUtf8 round-trip all 256 bytes and refuse broken UTF-8 or characters with no Mac
 * Roman form.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "macroman.h"
#include "preferences.h"

namespace {

TEST(FormatRecord, DefaultIsLength16AndTheMask) {
    fmx::FormatRecord record;
    // Filling with 0x55 first proves SetDefaultFormat writes the terminator after the mask itself
    // instead of relying on a cleared record.
    std::memset(record.bytes, 0x55, sizeof record.bytes);
    fmx::SetDefaultFormat(&record);
    EXPECT_EQ(16, record.bytes[0]);
    EXPECT_EQ(std::string("1 (###) ###-####"), std::string(reinterpret_cast<char*>(record.bytes + 1)));
}

TEST(FormatRecord, ZeroByteStaysInsideTheRecordWhateverTheLengthByteSays) {
    struct {
        uint8_t lengthByte;
        uint32_t read;
        uint8_t expectedLength;
    } rows[] = {
        {5, 6, 5},      // well formed
        {200, 6, 5},    // length byte past the bytes read
        {200, 31, 30},  // past the record: at most 30 text bytes
        {30, 31, 30},
        {0, 1, 0},
        {7, 0, 0},      // nothing read
    };
    // In row {200, 6, 5}, six bytes read hold the length byte and five text bytes, so the length
    // drops to 5. With nothing read the length becomes 0.
    for (const auto& r : rows) {
        fmx::FormatRecord record;
        std::memset(record.bytes, 'x', sizeof record.bytes);
        record.bytes[0] = r.lengthByte;
        fmx::TerminateFormat(&record, r.read);
        EXPECT_EQ(r.expectedLength, record.bytes[0]) << int(r.lengthByte) << "/" << r.read;
        // Whatever length results, the zero lands at index 1 + length, the byte right after the
        // kept text.
        EXPECT_EQ(0, record.bytes[1 + record.bytes[0]]);
    }
}

TEST(MacRoman, RoundTripsEveryByte) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    std::string back, bad;
    ASSERT_TRUE(host::FromUtf8(host::ToUtf8(all), &back, &bad)) << bad;
    EXPECT_EQ(all, back);
}

TEST(MacRoman, ConvertsAndRefuses) {
    std::string out, bad;
    ASSERT_TRUE(host::FromUtf8("\xC3\xA4\xE2\x82\xAC|x", &out, &bad));  // ä € | x
    EXPECT_EQ("\x8A\xDB|x", out);
    EXPECT_FALSE(host::FromUtf8("\xD0\x96", &out, &bad));  // Cyrillic Zhe
    // The refusal message names the code point that has no Mac Roman form, so a caller can report
    // which character failed.
    EXPECT_NE(std::string::npos, bad.find("U+0416"));
    EXPECT_FALSE(host::FromUtf8("\xC3", &out, &bad));  // cut short
    EXPECT_FALSE(host::FromUtf8("\xFF", &out, &bad));
}

}  // namespace
