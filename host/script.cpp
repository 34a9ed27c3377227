/*
 * Reads fmxhost script text into ScriptLine records and writes host bytes back as text.
 * ParseScript splits the text on newlines and hands each line to ParseScriptLine, which tells
 * loads, calls, blanks and comments apart and passes the argument to Unescape. EscapeHostBytes
 * writes only escapes Unescape knows and UTF-8 that FromUtf8 maps back.
 */
#include "script.h"

#include <cstdint>
#include <cstdio>

#include "macroman.h"

namespace host {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Column(size_t index) { return " at column " + std::to_string(index + 1); }

// Unescapes `text` that starts at `offset` in its line. Plain runs are UTF-8 turned
// into Mac Roman (when `toHost`); escapes give their bytes exactly.
bool Unescape(const std::string& text, size_t offset, bool toHost, std::string* out,
              std::string* error) {
    out->clear();
    std::string run;
    // Plain bytes gather in run and are converted together at each escape and at the end, so
    // escaped bytes never pass through FromUtf8. at is just past the run, so the column named is
    // its last character's.
    auto flush = [&](size_t at) {
        if (run.empty()) return true;
        std::string converted, bad;
        if (toHost && !FromUtf8(run, &converted, &bad)) {
            *error = bad + " (in the text ending" + Column(offset + at - 1) + ")";
            return false;
        }
        *out += toHost ? converted : run;
        run.clear();
        return true;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Only the first tab of a line separates function from argument; any later raw tab is
        // refused, and EscapeHostBytes always writes \t instead.
        if (c == '\t') {
            *error = "a tab inside the argument" + Column(offset + i) + " must be written \\t";
            return false;
        }
        if (c != '\\') {
            run += c;
            continue;
        }
        if (!flush(i)) return false;
        if (i + 1 >= text.size()) {
            *error = "a lone \\ at the end of the line (write \\\\ for a backslash)";
            return false;
        }
        const char e = text[++i];
        switch (e) {
            case 't': *out += '\t'; break;
            case 'n': *out += '\n'; break;
            case 'r': *out += '\r'; break;
            case '\\': *out += '\\'; break;
            case 'x': {
                // i points at the x, so offset+i-1 is the backslash's position. Example: \x41
                // gives 4*16+1 = 0x41 and i skips both digits; \x4 at the end fails.
                const int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
                const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
                if (high < 0 || low < 0) {
                    *error = "\\x needs two hex digits" + Column(offset + i - 1);
                    return false;
                }
                *out += static_cast<char>(high * 16 + low);
                i += 2;
                break;
            }
            default:
                *error = std::string("unknown escape \\") + e + Column(offset + i - 1) +
                         " (known: \\t \\n \\r \\\\ \\xHH)";
                return false;
        }
    }
    return flush(text.size());
}

}  // namespace

bool ParseFunctionIndex(const std::string& function, unsigned long* index) {
    // At most ten digits, so the value cannot overflow before the 0x7FFFFFFF check. Example: #5
    // and #05 give 5, #2147483648 fails.
    if (function.size() < 2 || function[0] != '#' || function.size() > 11) return false;
    unsigned long long value = 0;
    for (size_t i = 1; i < function.size(); ++i) {
        if (function[i] < '0' || function[i] > '9') return false;
        value = value * 10 + static_cast<unsigned>(function[i] - '0');
    }
    if (value > 0x7FFFFFFFull) return false;
    *index = static_cast<unsigned long>(value);
    return true;
}

bool ParseScriptLine(const std::string& raw, ScriptLine* out, std::string* error) {
    std::string line = raw;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    *out = ScriptLine();
    if (line.find_first_not_of(" \t") == std::string::npos) return true;  // blank
    // A # followed by a digit is a call by index such as #5; a # alone is a comment.
    if (line[0] == '#' && (line.size() < 2 || line[1] < '0' || line[1] > '9')) return true;

    // A bare "load" with nothing after it is not matched here and reads as a call to a function
    // named load.
    if (line.compare(0, 5, "load ") == 0 || line.compare(0, 5, "load\t") == 0) {
        out->kind = ScriptLine::kLoad;
        if (!Unescape(line.substr(5), 5, false, &out->argument, error)) return false;
        if (out->argument.empty()) {
            *error = "load needs the path of a plug-in";
            return false;
        }
        return true;
    }
    const size_t tab = line.find('\t');
    out->kind = ScriptLine::kCall;
    // With no tab, npos takes the whole line as the function, and the argument stays empty from
    // the reset above.
    out->function = line.substr(0, tab);
    if (out->function.empty()) {
        *error = "no function before the tab";
        return false;
    }
    unsigned long index = 0;
    if (out->function[0] == '#' && !ParseFunctionIndex(out->function, &index)) {
        *error = "#N needs a function index from 0, as #5, not " + out->function;
        return false;
    }
    if (tab == std::string::npos) return true;
    return Unescape(line.substr(tab + 1), tab + 1, true, &out->argument, error);
}

bool ParseScript(const std::string& text, std::vector<ScriptLine>* lines, std::string* error) {
    lines->clear();
    size_t start = 0;
    int number = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        ++number;
        ScriptLine line;
        std::string why;
        if (!ParseScriptLine(text.substr(start, end - start), &line, &why)) {
            *error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        // Skipped lines still count, so numbers in messages match the file.
        line.number = number;
        if (line.kind != ScriptLine::kSkip) lines->push_back(line);
        start = end + 1;
    }
    return true;
}

std::string EscapeHostBytes(const std::string& bytes, bool raw) {
    std::string out;
    char hex[5];
    for (char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        // Tab, newline, CR and backslash get named escapes first, so none of them appears raw in
        // the one-line output.
        switch (c) {
            case '\t': out += "\\t"; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\\': out += "\\\\"; continue;
            default: break;
        }
        // Other control bytes, and with raw every byte from 80, become \xHH: 01 gives \x01; hex
        // holds four characters and the terminator.
        if (b < 0x20 || b == 0x7F || (raw && b >= 0x80)) {
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        } else if (b >= 0x80) {
            // A high byte goes through ToUtf8 alone, giving the two or three UTF-8 bytes that
            // FromUtf8 maps back.
            out += ToUtf8(std::string(1, c));
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace host
