/*
 * Converts between UTF-8 and Mac Roman bytes through one 128-entry table that gives the code point
 * of each byte from 80 to FF; bytes below 80 are the same in both. ToUtf8 looks each high byte up
 * and encodes it with AppendUtf8, so it cannot fail. FromUtf8 reads one code point at a time with
 * Decode and searches the table for it, failing with a message in *bad on malformed text or an
 * absent character.
 */
#include "macroman.h"

#include <cstdint>
#include <cstdio>

namespace host {
namespace {

// Unicode code points of Mac Roman bytes 80..FF.
const uint16_t kHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // A0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // A8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // B0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // B8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  // C0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // C8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // D0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  // D8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // E0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // E8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // F0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // F8
};

// Writes cp as one to three UTF-8 bytes; code points here come from ASCII or the table, so none
// needs four. Example: E9 becomes C0|(E9>>6) = C3, then 80|(E9&3F) = A9.
void AppendUtf8(std::string* out, uint32_t cp) {
    if (cp < 0x80) {
        *out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out += static_cast<char>(0xC0 | (cp >> 6));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out += static_cast<char>(0xE0 | (cp >> 12));
        *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[*i]; returns false when it is malformed.
bool Decode(const std::string& text, size_t* i, uint32_t* cp) {
    const unsigned char c = static_cast<unsigned char>(text[*i]);
    // The lead byte's top bits give the number of continuation bytes: 110xxxxx one, 1110xxxx two,
    // 11110xxx three; a stray continuation byte or F8..FF gives -1.
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return false;
    // 0x3F>>extra keeps the payload bits of the lead byte (1F, 0F or 07). Example: C3 A9 keeps 03,
    // then (03<<6)|29 = E9.
    uint32_t value = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        // A sequence cut off by the end of the text is malformed, and *i is left at its start.
        if (*i + k >= text.size()) return false;
        const unsigned char d = static_cast<unsigned char>(text[*i + k]);
        if ((d & 0xC0) != 0x80) return false;
        value = (value << 6) | (d & 0x3F);
    }
    *i += extra + 1;
    *cp = value;
    return true;
}

}  // namespace

bool FromUtf8(const std::string& utf8, std::string* out, std::string* bad) {
    out->clear();
    for (size_t i = 0; i < utf8.size();) {
        const size_t start = i;
        uint32_t cp = 0;
        if (!Decode(utf8, &i, &cp)) {
            *bad = "invalid UTF-8 at byte " + std::to_string(start);
            return false;
        }
        if (cp < 0x80) {
            *out += static_cast<char>(cp);
            continue;
        }
        if (cp == 0x00A4) cp = 0x20AC;  // the currency sign's place holds the euro today
        int found = -1;
        // The byte for cp is 80 plus the index at which the table holds it.
        for (int k = 0; k < 128 && found < 0; ++k)
            if (kHigh[k] == cp) found = k;
        if (found < 0) {
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
            *bad = "\"" + utf8.substr(start, i - start) + "\" (" + name + ") has no Mac Roman form";
            return false;
        }
        *out += static_cast<char>(0x80 + found);
    }
    return true;
}

std::string ToUtf8(const char* bytes, size_t size) {
    std::string out;
    // Each byte gives at least one output byte, so size is a lower bound; high bytes grow to two
    // or three.
    out.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        AppendUtf8(&out, c < 0x80 ? c : kHigh[c - 0x80]);
    }
    return out;
}

std::string ToUtf8(const std::string& bytes) { return ToUtf8(bytes.data(), bytes.size()); }

}  // namespace host
