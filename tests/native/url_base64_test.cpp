// Base64 and the Basic authorization header.
#include <gtest/gtest.h>

#include <string>

#include "base64.h"

namespace {

TEST(EncodeBase64, MatchesTheStandardAlphabetAndPadding) {
    const struct {
        std::string in;
        const char* out;
    } rows[] = {
        {"", ""},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {"abcd", "YWJjZA=="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\0\0\0", 3), "AAAA"},
        {"\xFF\xFF\xFF", "////"},
        {"\xFB\xEF\xBE", "++++"},
        {"\xE4\xF6\xFC", "5Pb8"},  // ANSI bytes above 127 are encoded as unsigned
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.out, kqurl::EncodeBase64(row.in.data(), row.in.size())) << row.out;
}

TEST(EncodeBase64, NeverBreaksLines) {
    const std::string in(3000, 'x');
    const std::string out = kqurl::EncodeBase64(in.data(), in.size());
    EXPECT_EQ(4000u, out.size());
    EXPECT_EQ(std::string::npos, out.find_first_of("\r\n="));
}

TEST(BuildBasicAuthorization, JoinsUserAndPasswordUnchanged) {
    EXPECT_EQ("Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==",
              kqurl::BuildBasicAuthorization("Aladdin", "open sesame"));
    // A ":" in either part is not escaped.
    EXPECT_EQ("Authorization: Basic YTpiOmM6ZA==", kqurl::BuildBasicAuthorization("a:b", "c:d"));
    EXPECT_EQ("Authorization: Basic 5Pb8Onc=", kqurl::BuildBasicAuthorization("\xE4\xF6\xFC", "w"));
}

}  // namespace
