// The fast single-byte search against a plain reference, and the character walk
// with lead bytes against its own invariants.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "replace.h"

namespace {

// Left to right, non-overlapping, never across a zero byte.
std::string Reference(const std::string& content, const std::string& find, const std::string& replacement,
                      size_t* count) {
    *count = 0;
    if (find.empty() || find.find('\0') != std::string::npos) return content;
    std::string out;
    size_t pos = 0;
    while (pos < content.size()) {
        if (content.compare(pos, find.size(), find) == 0) {
            out += replacement;
            pos += find.size();
            ++*count;
        } else {
            out += content[pos++];
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const size_t findLength = data[0] % 8;
    const size_t replacementLength = data[1] % 8;
    const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    if (rest.size() < findLength + replacementLength) return 0;
    const std::string find = rest.substr(0, findLength);
    const std::string replacement = rest.substr(findLength, replacementLength);
    const std::string content = rest.substr(findLength + replacementLength);

    size_t expectedCount = 0;
    const std::string expected = Reference(content, find, replacement, &expectedCount);
    size_t count = 0;
    if (kqfile::ReplaceAllInString(content, find, replacement, nullptr, &count) != expected || count != expectedCount)
        abort();
    kqfile::LeadBytes none;
    none.fill(false);
    if (kqfile::ReplaceAllInString(content, find, replacement, &none, &count) != expected || count != expectedCount)
        abort();
    // With lead bytes the result can only have fewer matches, never more.
    kqfile::LeadBytes high;
    for (size_t b = 0; b < 256; ++b) high[b] = b >= 0x80;
    kqfile::ReplaceAllInString(content, find, replacement, &high, &count);
    if (count > expectedCount) abort();
    return 0;
}
