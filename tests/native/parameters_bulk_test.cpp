// The word-at-a-time conversions against plain byte-by-byte references, on large
// random inputs of the kinds the plug-ins see: text of ASCII lines, text with
// converted bytes, binary bytes with zeros. Results must be byte-identical.
#include "parameters.h"
#include "tests/reference/text_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

enum class Kind { Lines, Latin, Binary, BinaryNoZero };

std::string Random(std::mt19937& random, size_t size, Kind kind) {
    std::string text(size, '\0');
    for (char& c : text) {
        const unsigned r = random();
        switch (kind) {
            case Kind::Lines: c = (r % 61 == 0) ? '\n' : static_cast<char>(' ' + r % 95); break;
            case Kind::Latin: c = (r % 53 == 0) ? '\n' : (r % 7 == 0) ? static_cast<char>(0x80 + (r >> 8) % 128)
                                                                        : static_cast<char>('a' + r % 26); break;
            case Kind::Binary: c = static_cast<char>(r >> 5); break;
            case Kind::BinaryNoZero: c = static_cast<char>(1 + (r >> 5) % 255); break;
        }
    }
    return text;
}

const Kind kKinds[] = {Kind::Lines, Kind::Latin, Kind::Binary, Kind::BinaryNoZero};

// Every test runs with SSE2 blocks (where the processor has them) and with words.
class BlockWidth : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { fmx::UseSse2(GetParam()); }
    void TearDown() override { fmx::UseSse2(true); }
};
INSTANTIATE_TEST_SUITE_P(Both, BlockWidth, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Sse2" : "Words"; });

TEST_P(BlockWidth, ResultConversionMatchesTheByteByByteReferenceOnLargeRandomTexts) {
    std::mt19937 random(20240611);
    for (Kind kind : kKinds) {
        for (size_t size : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(9), size_t(4 << 20) + 3}) {
            const std::string in = Random(random, size, kind);
            const std::string expected = reference::ToHost(in);
            const int32_t length = static_cast<int32_t>(in.size());

            EXPECT_EQ(static_cast<int32_t>(expected.size()), fmx::ToHostLength(in.data(), length));

            std::string copied(expected.size() + 16, '\x55');
            const int32_t copiedLength = fmx::ToHostCopy(in.data(), length, &copied[0]);
            ASSERT_EQ(static_cast<int32_t>(expected.size()), copiedLength) << size;
            EXPECT_TRUE(expected == copied.substr(0, copiedLength)) << "copy, size " << size;
            EXPECT_EQ(std::string(16, '\x55'), copied.substr(copiedLength)) << "written past the length";

            std::string inPlace = in + '\x55';
            const int32_t inPlaceLength = fmx::ToHostInPlace(&inPlace[0], length);
            ASSERT_EQ(static_cast<int32_t>(expected.size()), inPlaceLength);
            EXPECT_TRUE(expected == inPlace.substr(0, inPlaceLength)) << "in place, size " << size;
            // An empty text is left as it is, with no terminator written.
            EXPECT_EQ(size ? '\0' : '\x55', inPlace[inPlaceLength]);
        }
    }
}

TEST_P(BlockWidth, ResultConversionOfEveryByteValueAtEveryPositionOfABlock) {
    // A word with one special byte at each offset, from an unaligned start, so the
    // fall-back from the block loop is exercised for each byte value and position.
    for (int value = 0; value < 256; ++value) {
        for (size_t at = 0; at < 40; ++at) {
            std::string in = "x" + std::string(40, 'a');
            in[1 + at] = static_cast<char>(value);
            const std::string expected = reference::ToHost(in.substr(1));
            std::string copied(in.size() + 1, '\0');
            const int32_t length = fmx::ToHostCopy(in.data() + 1, static_cast<int32_t>(in.size() - 1), &copied[0]);
            ASSERT_EQ(expected, copied.substr(0, length)) << "byte " << value << " at " << at;
            ASSERT_EQ(static_cast<int32_t>(expected.size()),
                      fmx::ToHostLength(in.data() + 1, static_cast<int32_t>(in.size() - 1)));
        }
    }
}

// As File_Read converts a large file: piece after piece in one buffer, each piece
// converted to just after the text so far (so `to` lies before the piece), and no
// piece converted once one has said that a zero byte ended the text.
TEST_P(BlockWidth, PieceByPieceConversionInPlaceMatchesTheWholeText) {
    std::mt19937 random(99);
    for (Kind kind : kKinds) {
        const std::string in = Random(random, (1 << 20) + 11, kind);
        const std::string expected = reference::ToHost(in);
        const bool endsAtZero = in.find('\0') != std::string::npos;
        for (size_t piece : {size_t(1), size_t(15), size_t(16), size_t(4093), size_t(65536), in.size()}) {
            std::string buffer = in;
            size_t converted = 0;
            bool ended = false;
            for (size_t done = 0; done < in.size() && !ended; done += piece) {
                const size_t n = std::min(piece, in.size() - done);
                converted += fmx::ToHostCopy(&buffer[done], static_cast<int32_t>(n), &buffer[converted], &ended);
            }
            EXPECT_EQ(endsAtZero, ended) << "piece " << piece;
            ASSERT_EQ(expected.size(), converted) << "piece " << piece;
            EXPECT_TRUE(expected == buffer.substr(0, converted)) << "piece " << piece;
        }
    }
    bool ended = true;
    EXPECT_EQ(0, fmx::ToHostCopy("abc", 0, nullptr, &ended));
    EXPECT_FALSE(ended);  // an empty piece ends nothing
}

TEST_P(BlockWidth, ExtractRestMatchesTheByteByByteReferenceOnLargeRandomArguments) {
    std::mt19937 random(7);
    const fmx::CharTable* tables[] = {&fmx::kFileHostToAnsi, &fmx::kUrlHostToAnsi, &fmx::kIdentity,
                                      &fmx::kCalendarTextHostToAnsi};
    for (Kind kind : kKinds) {
        const std::string content = Random(random, (3 << 20) + 5, kind);
        for (const fmx::CharTable* table : tables) {
            const std::string text = "C:\\a\\b.txt|" + content;
            for (size_t max : {text.size(), content.size(), content.size() - 1}) {
                const std::string expected = reference::Rest(text, 2, max, *table);
                std::string buffer(max + 1, '\0');
                const uint32_t length = fmx::Extract(text.data(), text.size(), 2, static_cast<uint32_t>(max),
                                                     *table, true, &buffer[0]);
                ASSERT_EQ(expected.size(), length) << "max " << max;
                EXPECT_TRUE(expected == buffer.substr(0, length));
            }
        }
    }
}

TEST_P(BlockWidth, ExtractRestWithLeadingSeparatorsAndShortTails) {
    struct {
        std::string text;
        int number;
        size_t max;
    } rows[] = {{"a||\x8A|b", 2, 255}, {"a||\x8A|b", 3, 255}, {"a|||", 2, 255}, {"|x", 1, 255},
                {"|x", 2, 255},     {"a|0123456789", 2, 10}, {"a|0123456789", 2, 9}, {"a|\x80\x81", 2, 1}};
    for (const auto& r : rows) {
        const std::string expected = reference::Rest(r.text, r.number, r.max, fmx::kFileHostToAnsi);
        std::string buffer(r.max + 1, '\0');
        const uint32_t length = fmx::Extract(r.text.data(), r.text.size(), static_cast<int16_t>(r.number),
                                             static_cast<uint32_t>(r.max), fmx::kFileHostToAnsi, true, &buffer[0]);
        EXPECT_EQ(expected, buffer.substr(0, length)) << r.text << " #" << r.number << " max " << r.max;
    }
}

}  // namespace
