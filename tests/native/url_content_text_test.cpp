// ReadUrl's content text: a zero byte drops the rest of its own 512-byte piece.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "content_text.h"

namespace {

// Reference: the content cut into 512-byte pieces, each kept up to its first zero.
std::string Expected(const std::string& content) {
    std::string text;
    for (size_t at = 0; at < content.size(); at += 512) {
        const std::string piece = content.substr(at, 512);
        text += piece.substr(0, piece.find('\0'));
    }
    return text;
}

std::string Fed(const std::string& content, size_t block) {
    kqurl::ContentText text;
    for (size_t at = 0; at < content.size(); at += block)
        text.Append(content.data() + at, std::min(block, content.size() - at));
    return text.text();
}

TEST(ContentText, ZeroByteDropsOnlyTheRestOfItsPiece) {
    const struct {
        const char* name;
        std::string content;
        std::string text;
    } rows[] = {
        {"no zero", std::string(1500, 'a'), std::string(1500, 'a')},
        {"zero in the first piece",
         std::string(100, 'a') + '\0' + std::string(411, 'b') + std::string(512, 'c') + "dd",
         std::string(100, 'a') + std::string(512, 'c') + "dd"},
        {"zero at the last byte of a piece", std::string(511, 'a') + '\0' + "next",
         std::string(511, 'a') + "next"},
        {"zero at the first byte of a piece", std::string(512, 'a') + '\0' + "gone",
         std::string(512, 'a')},
        {"zeros in every piece",
         std::string("x\0y", 3) + std::string(509, 'z') + std::string("p\0q", 3),
         "xp"},
        {"empty", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.text, Expected(row.content));  // the table agrees with the rule
        for (size_t block : {1u, 7u, 511u, 512u, 513u, 4096u, 65536u})
            EXPECT_EQ(row.text, Fed(row.content, block)) << "blocks of " << block;
    }
}

TEST(ContentText, MixedContentInOddBlocks) {
    std::string content;
    for (int i = 0; i < 200000; ++i) content += static_cast<char>((i * 7919) % 61);
    const std::string expected = Expected(content);
    for (size_t block : {3u, 500u, 1000u, 65536u}) EXPECT_EQ(expected, Fed(content, block));
}

// The announced length comes from the server: one no process can hold (or that is
// false) must not stop the text from growing as the content arrives.
TEST(ContentText, AnyAnnouncedLengthIsOnlyAHint) {
    for (size_t announced : {size_t(0), size_t(3), size_t(1) << 20, SIZE_MAX / 2, SIZE_MAX}) {
        SCOPED_TRACE(announced);
        kqurl::ContentText text;
        text.Reserve(announced);
        const std::string content = std::string(600, 'r') + '\0' + "cut";
        text.Append(content.data(), content.size());
        EXPECT_EQ(Expected(content), text.text());
    }
}

}  // namespace
