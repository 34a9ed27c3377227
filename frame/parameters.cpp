#include "parameters.h"

#include <cstring>
#include <type_traits>

namespace fmx {
namespace {

// The bulk loops below look at a machine word at a time and fall back to the
// byte loop only for a word that holds a byte needing more than a plain copy.
typedef std::conditional<sizeof(void*) == 8, uint64_t, uint32_t>::type Word;
const size_t kWord = sizeof(Word);
const Word kOnes = static_cast<Word>(~static_cast<Word>(0)) / 0xFF;  // 0x0101...
const Word kHighs = kOnes * 0x80;
const Word kLineFeeds = kOnes * 0x0A;

inline Word Load(const unsigned char* p) {
    Word w;
    std::memcpy(&w, p, kWord);
    return w;
}

inline void Store(unsigned char* p, Word w) { std::memcpy(p, &w, kWord); }

// Non-zero when some byte of w is zero (exact as a yes/no answer).
inline Word HasZero(Word w) { return (w - kOnes) & ~w & kHighs; }

// A word the result conversion may copy as it is: no byte at or above 0x80 (the
// only ones the table changes), no LF, no zero.
inline bool PlainForResult(Word w) { return !((w & kHighs) | HasZero(w) | HasZero(w ^ kLineFeeds)); }

// True when the table leaves 00..7F unchanged, as every table of the plug-ins does.
bool LowHalfUnchanged(const CharTable& table) {
    for (int i = 0; i < 0x80; ++i)
        if (table[i] != i) return false;
    return true;
}

// to[0..n) = table applied to from[0..n).
void CopyThrough(const unsigned char* from, size_t n, const CharTable& table, char* to) {
    unsigned char* out = reinterpret_cast<unsigned char*>(to);
    size_t i = 0;
    if (LowHalfUnchanged(table)) {
        for (; i + kWord <= n; i += kWord) {
            const Word w = Load(from + i);
            if (w & kHighs) {
                for (size_t k = i; k < i + kWord; ++k) out[k] = table[from[k]];
            } else {
                Store(out + i, w);
            }
        }
    }
    for (; i < n; ++i) out[i] = table[from[i]];
}

// The result conversion from text[0..length) into out (which may be text itself:
// out never runs ahead of the byte being read). Returns the converted length.
int32_t ConvertToHost(const char* text, int32_t length, char* to) {
    const unsigned char* in = reinterpret_cast<const unsigned char*>(text);
    unsigned char* out = reinterpret_cast<unsigned char*>(to);
    const size_t n = static_cast<size_t>(length);
    size_t i = 0, o = 0;
    while (i < n) {
        if (i + kWord <= n) {
            const Word w = Load(in + i);
            if (PlainForResult(w)) {
                Store(out + o, w);
                i += kWord;
                o += kWord;
                continue;
            }
        }
        // One word (or the tail) byte by byte.
        const size_t end = i + kWord < n ? i + kWord : n;
        for (; i < end; ++i) {
            const unsigned char c = in[i];
            if (c == 0x0A) continue;
            if (c == 0) return static_cast<int32_t>(o);
            out[o++] = kAnsiToHost[c];
        }
    }
    return static_cast<int32_t>(o);
}

}  // namespace

uint32_t Extract(const char* text, size_t size, int16_t number, uint32_t max,
                 const fmx::CharTable& table, bool rest, char* buffer) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    int32_t separators = 0;
    uint32_t stored = 0;
    uint32_t length = 0;
    bool found = false;
    size_t j = 0;
    // Skip to the start of the wanted parameter in one pass: separators before it
    // are the only bytes that matter there.
    for (; j < size && !found && stored < max; ++j) {
        const unsigned char c = bytes[j];
        if (separators + 1 == number) {
            if (rest) {
                // Everything from here on is the parameter: copied in bulk, and like
                // any other parameter it reads as 0 when it holds more than max bytes.
                const size_t left = size - j;
                CopyThrough(bytes + j, left < max ? left : max, table, buffer);
                return left <= max ? static_cast<uint32_t>(left) : 0;
            }
            if (c == '|' && stored > 0) {
                found = true;
                length = stored;
                stored = 0;
            } else if (c == '|') {
                // an empty parameter: nothing stored
            } else {
                buffer[stored++] = static_cast<char>(table[c]);
            }
        }
        if (c == '|' && stored == 0) ++separators;
    }
    if (j >= size && !found) length = stored;
    return length;
}

int32_t ToHostInPlace(char* text, int32_t length) {
    if (length <= 0) return length;
    const int32_t out = ConvertToHost(text, length, text);
    text[out] = 0;
    return out;
}

int32_t ToHostCopy(const char* text, int32_t length, char* to) {
    return length <= 0 ? 0 : ConvertToHost(text, length, to);
}

int32_t ToHostLength(const char* text, int32_t length) {
    if (length <= 0) return 0;
    const unsigned char* in = reinterpret_cast<const unsigned char*>(text);
    const size_t n = static_cast<size_t>(length);
    size_t i = 0, counted = 0;
    while (i < n) {
        if (i + kWord <= n) {
            const Word w = Load(in + i);
            if (!(HasZero(w) | HasZero(w ^ kLineFeeds))) {
                i += kWord;
                counted += kWord;
                continue;
            }
        }
        const size_t end = i + kWord < n ? i + kWord : n;
        for (; i < end; ++i) {
            if (in[i] == 0) return static_cast<int32_t>(counted);
            if (in[i] != 0x0A) ++counted;
        }
    }
    return static_cast<int32_t>(counted);
}

}  // namespace fmx
