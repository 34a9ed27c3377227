/*
 * Builds the text of a content that arrives in blocks of any size, keeping each 512-byte piece
 * only up to its first zero byte. offset_ counts every byte seen, kept or dropped, so pieces line
 * up with the content's start and not with block edges.
 */
#include "content_text.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace kqurl {

void ContentText::Reserve(size_t size) {
    try {
        // A failed reservation leaves the text as it was; appending still works.
        text_.reserve(size);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
}

void ContentText::Append(const char* bytes, size_t size) {
    while (size > 0) {
        const size_t inPiece = static_cast<size_t>(offset_ % kPieceSize);
        // A new piece begins, so a zero byte in the previous piece no longer drops anything.
        if (inPiece == 0) dropping_ = false;
        const size_t left = kPieceSize - inPiece;
        // With offset_ at 500 and 20 bytes given, 12 are taken here; the next pass starts a new
        // piece with the other 8.
        const size_t take = size < left ? size : left;
        if (!dropping_) {
            const void* zero = std::memchr(bytes, 0, take);
            const size_t kept = zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : take;
            text_.append(bytes, kept);
            dropping_ = zero != nullptr;
        }
        bytes += take;
        size -= take;
        offset_ += take;
    }
}

}  // namespace kqurl
