#include "parameters.h"

#include <cstring>
#include <type_traits>

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace fmx {
namespace {

// The bulk loops below skip over runs of bytes that need no more than a plain copy
// a block at a time, and fall back to the byte loop only for a block that holds a
// byte needing more: 16 bytes at a time where the processor has SSE2 (every one
// that runs the host today), else a machine word at a time.
typedef std::conditional<sizeof(void*) == 8, uint64_t, uint32_t>::type Word;
const size_t kWord = sizeof(Word);
const Word kOnes = static_cast<Word>(~static_cast<Word>(0)) / 0xFF;  // 0x0101...
const Word kHighs = kOnes * 0x80;
const Word kLineFeeds = kOnes * 0x0A;
const size_t kBlock = 16;  // the fall-back to the byte loop covers this many bytes

// Which bytes end a run: zero and LF (lineEnds), 80..FF (highs).
struct Stops {
    bool lineEnds;
    bool highs;
};

// Non-zero when some byte of w is zero (exact as a yes/no answer).
inline Word HasZero(Word w) { return (w - kOnes) & ~w & kHighs; }

// The length of the run of whole words at the start of in[0..n) without a stop
// byte; the run is copied to out unless out is null. out may be in itself or lie
// before it: each word is read before anything is written over it.
size_t PlainRunWords(const unsigned char* in, size_t n, unsigned char* out, Stops stops) {
    size_t i = 0;
    for (; i + kWord <= n; i += kWord) {
        Word w;
        std::memcpy(&w, in + i, kWord);
        Word stop = stops.highs ? (w & kHighs) : 0;
        if (stops.lineEnds) stop |= HasZero(w) | HasZero(w ^ kLineFeeds);
        if (stop) break;
        if (out) std::memcpy(out + i, &w, kWord);
    }
    return i;
}

#if defined(__i386__) || defined(__x86_64__)
// As PlainRunWords, 16 bytes at a time.
__attribute__((target("sse2"))) size_t PlainRunSse2(const unsigned char* in, size_t n, unsigned char* out,
                                                    Stops stops) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lineFeed = _mm_set1_epi8(0x0A);
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        int stop = stops.highs ? _mm_movemask_epi8(v) : 0;
        if (stops.lineEnds)
            stop |= _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, lineFeed)));
        if (stop) break;
        if (out) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
    }
    return i;
}

// The converted length of the run of whole blocks at the start of in[0..n) without
// a zero byte (LFs are left out of the count): *scanned gets the run's length.
__attribute__((target("sse2"))) size_t CountToZeroSse2(const unsigned char* in, size_t n, size_t* scanned) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lineFeed = _mm_set1_epi8(0x0A);
    const __m128i one = _mm_set1_epi8(1);
    __m128i lineFeeds = _mm_setzero_si128();  // two 64-bit sums
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero))) break;
        lineFeeds = _mm_add_epi64(lineFeeds, _mm_sad_epu8(_mm_and_si128(_mm_cmpeq_epi8(v, lineFeed), one), zero));
    }
    // Each sum is below 2^31: a text is shorter than that.
    const size_t dropped = static_cast<size_t>(_mm_cvtsi128_si32(lineFeeds)) +
                           static_cast<size_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(lineFeeds, lineFeeds)));
    *scanned = i;
    return i - dropped;
}

bool HaveSse2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2");
}
bool g_sse2 = HaveSse2();

inline size_t PlainRun(const unsigned char* in, size_t n, unsigned char* out, Stops stops) {
    return g_sse2 ? PlainRunSse2(in, n, out, stops) : PlainRunWords(in, n, out, stops);
}

// As the counting loop of ToHostLength: the converted length of a run at the
// start of in[0..n) that holds no zero byte, its length into *scanned.
inline size_t CountRun(const unsigned char* in, size_t n, size_t* scanned) {
    if (g_sse2) return CountToZeroSse2(in, n, scanned);
    *scanned = PlainRunWords(in, n, nullptr, Stops{true, false});
    return *scanned;
}
#else
inline size_t PlainRun(const unsigned char* in, size_t n, unsigned char* out, Stops stops) {
    return PlainRunWords(in, n, out, stops);
}

inline size_t CountRun(const unsigned char* in, size_t n, size_t* scanned) {
    *scanned = PlainRunWords(in, n, nullptr, Stops{true, false});
    return *scanned;
}
#endif

// True when the table leaves 00..7F unchanged, as every table of the plug-ins does.
bool LowHalfUnchanged(const CharTable& table) {
    for (int i = 0; i < 0x80; ++i)
        if (table[i] != i) return false;
    return true;
}

// to[0..n) = table applied to from[0..n).
void CopyThrough(const unsigned char* from, size_t n, const CharTable& table, char* to) {
    unsigned char* out = reinterpret_cast<unsigned char*>(to);
    const bool lowHalfUnchanged = LowHalfUnchanged(table);
    size_t i = 0;
    while (i < n) {
        if (lowHalfUnchanged) i += PlainRun(from + i, n - i, out + i, Stops{false, true});
        const size_t end = i + kBlock < n ? i + kBlock : n;
        for (; i < end; ++i) out[i] = table[from[i]];
    }
}

// The result conversion from text[0..length) into `to`, which may be text itself:
// the output never runs ahead of the byte being read. Returns the converted length;
// *zero (unless null) tells whether a zero byte ended the text.
int32_t ConvertToHost(const char* text, int32_t length, char* to, bool* zero = nullptr) {
    const unsigned char* in = reinterpret_cast<const unsigned char*>(text);
    unsigned char* out = reinterpret_cast<unsigned char*>(to);
    const size_t n = static_cast<size_t>(length);
    size_t i = 0, o = 0;
    while (i < n) {
        const size_t run = PlainRun(in + i, n - i, out + o, Stops{true, true});
        i += run;
        o += run;
        const size_t end = i + kBlock < n ? i + kBlock : n;
        for (; i < end; ++i) {
            const unsigned char c = in[i];
            if (c == 0x0A) continue;
            if (c == 0) {
                if (zero) *zero = true;
                return static_cast<int32_t>(o);
            }
            out[o++] = kAnsiToHost[c];
        }
    }
    if (zero) *zero = false;
    return static_cast<int32_t>(o);
}

}  // namespace

bool UseSse2(bool wanted) {
#if defined(__i386__) || defined(__x86_64__)
    g_sse2 = wanted && HaveSse2();
    return g_sse2;
#else
    (void)wanted;
    return false;
#endif
}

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

int32_t ToHostCopy(const char* text, int32_t length, char* to, bool* zero) {
    *zero = false;
    return length <= 0 ? 0 : ConvertToHost(text, length, to, zero);
}

int32_t ToHostLength(const char* text, int32_t length) {
    if (length <= 0) return 0;
    const unsigned char* in = reinterpret_cast<const unsigned char*>(text);
    const size_t n = static_cast<size_t>(length);
    size_t i = 0, counted = 0;
    while (i < n) {
        size_t scanned = 0;
        counted += CountRun(in + i, n - i, &scanned);
        i += scanned;
        const size_t end = i + kBlock < n ? i + kBlock : n;
        for (; i < end; ++i) {
            if (in[i] == 0) return static_cast<int32_t>(counted);
            if (in[i] != 0x0A) ++counted;
        }
    }
    return static_cast<int32_t>(counted);
}

}  // namespace fmx
