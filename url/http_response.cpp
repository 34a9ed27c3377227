/*
 * Keeps its counts between calls, so a header end split across two Feed calls is still found;
 * bytes after it go straight to the body.
 */
#include "http_response.h"

namespace kqurl {

void ResponseReader::Feed(const char* data, size_t size) {
    if (tooLong_) return;
    size_t i = 0;
    for (; inHeader_ && i < size; ++i) {
        if (++headerBytes_ > kMaxHeaderSection) {
            tooLong_ = true;
            return;
        }
        const char c = data[i];
        if (c == '\n') {
            if (lineCharacters_ == 0) inHeader_ = false;
            lineCharacters_ = 0;
        } else if (c != '\r') {
            ++lineCharacters_;
        }
    }
    // i stopped just past the LF that ended the header section; the rest of this block is body.
    if (i < size) body_.append(data + i, size - i);
}

}  // namespace kqurl
