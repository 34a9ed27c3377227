/*
 * Checks two ways of turning text into file bytes. CrToCrLf adds a line feed after every carriage
 * return, even one already followed by a line feed. Utf16TextFileBytes writes FF FE, then each
 * UTF-16 unit low byte first, with a line feed unit written as CR LF.
 */
#include "text_bytes.h"

#include <gtest/gtest.h>

namespace {

TEST(CrToCrLf, EveryCrGetsALineFeed) {
    EXPECT_EQ("a\r\nb", kqfile::CrToCrLf("a\rb"));
    EXPECT_EQ("a\r\n\nb", kqfile::CrToCrLf("a\r\nb"));  // CR LF becomes CR LF LF
    EXPECT_EQ("\r\n\r\n", kqfile::CrToCrLf("\r\r"));
    EXPECT_EQ("a\nb", kqfile::CrToCrLf("a\nb"));
    EXPECT_EQ("", kqfile::CrToCrLf(""));
    // An embedded zero byte passes through untouched, so the input length comes from the
    // std::string rather than from a terminator.
    EXPECT_EQ(std::string("\0\r\n", 3), kqfile::CrToCrLf(std::string("\0\r", 2)));
}

TEST(Utf16TextFileBytes, MarkUnitsLittleEndianAndLfAsCrLf) {
    EXPECT_EQ(std::string("\xFF\xFE\0\0", 4), kqfile::Utf16TextFileBytes(std::u16string(1, u'\0')));
    EXPECT_EQ(std::string("\xFF\xFE" "A\0B\0\0\0", 8), kqfile::Utf16TextFileBytes(std::u16string(u"AB", 3)));
    EXPECT_EQ(std::string("\xFF\xFE\r\0\n\0\0\0", 8), kqfile::Utf16TextFileBytes(std::u16string(u"\n", 2)));
    EXPECT_EQ(std::string("\xFF\xFE\xAC\x20\0\0", 6), kqfile::Utf16TextFileBytes(std::u16string(u"\u20AC", 2)));
}

}  // namespace
