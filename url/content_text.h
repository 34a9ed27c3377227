// The content text of KQURL-ReadUrl: the content is taken in pieces of 512 bytes
// from its start, and each piece only up to its first zero byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace kqurl {

class ContentText {
public:
    static const size_t kPieceSize = 512;

    // Takes the next bytes of the content, in blocks of any size: a zero byte drops
    // the rest of its own 512-byte piece, later pieces are kept.
    void Append(const char* bytes, size_t size);
    // Room for this many bytes of text, as announced before the content arrives. An
    // announcement too large to reserve is no error: the text then grows as it comes.
    void Reserve(size_t size);
    std::string& text() { return text_; }

private:
    uint64_t offset_ = 0;   // of the next byte within the whole content
    bool dropping_ = false; // a zero byte was seen in the current piece
    std::string text_;
};

}  // namespace kqurl
