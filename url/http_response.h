// Reading an HTTP/1.0 response as it arrives: the status line and header lines are
// skipped, everything after them is the body.
#pragma once
#include <cstddef>
#include <string>
#include <utility>

namespace kqurl {

// Fed the received bytes in pieces of any size. The header section ends at the
// first LF that ends a line with no characters other than CR and LF, so a bare
// LF LF ends it just like CR LF CR LF. Nothing in the header lines is interpreted:
// no status, no length, no encoding. Every byte after that LF is body, kept as is.
// A header section longer than kMaxHeaderSection bytes is refused: the reader
// stops taking bytes and tooLong() is true.
class ResponseReader {
public:
    static const size_t kMaxHeaderSection = 64 * 1024;

    // Takes bytes; those past the end of the header section go to the body. May
    // throw std::bad_alloc when the body cannot grow.
    void Feed(const char* data, size_t size);
    bool inHeader() const { return inHeader_; }
    bool tooLong() const { return tooLong_; }
    const std::string& body() const { return body_; }
    std::string TakeBody() { return std::move(body_); }

private:
    bool inHeader_ = true;
    bool tooLong_ = false;
    size_t headerBytes_ = 0;
    size_t lineCharacters_ = 0;  // of the current header line, CR and LF not counted
    std::string body_;
};

}  // namespace kqurl
