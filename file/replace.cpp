#include "replace.h"

#include <cstring>

namespace kqfile {
namespace {

// Single-byte code page: every byte starts a character, so a plain search gives
// the same matches as the character walk. Horspool's skip table keeps it fast.
size_t ReplaceSingleByte(const unsigned char* data, size_t size, const std::string& find,
                         const std::string& replacement, ByteSink& out) {
    const size_t m = find.size();
    const unsigned char* pattern = reinterpret_cast<const unsigned char*>(find.data());
    size_t count = 0;
    size_t copied = 0;  // bytes of data already passed on
    size_t pos = 0;
    auto emitMatch = [&](size_t at) {
        out.Write(reinterpret_cast<const char*>(data) + copied, at - copied);
        out.Write(replacement.data(), replacement.size());
        copied = at + m;
        ++count;
    };
    if (m == 1) {
        while (pos < size) {
            const void* hit = std::memchr(data + pos, pattern[0], size - pos);
            if (!hit) break;
            const size_t at = static_cast<const unsigned char*>(hit) - data;
            emitMatch(at);
            pos = at + 1;
        }
    } else {
        size_t skip[256];
        for (size_t& s : skip) s = m;
        for (size_t i = 0; i + 1 < m; ++i) skip[pattern[i]] = m - 1 - i;
        const unsigned char last = pattern[m - 1];
        while (pos + m <= size) {
            const unsigned char tail = data[pos + m - 1];
            if (tail == last && std::memcmp(data + pos, pattern, m - 1) == 0) {
                emitMatch(pos);
                pos += m;
            } else {
                pos += skip[tail];
            }
        }
    }
    out.Write(reinterpret_cast<const char*>(data) + copied, size - copied);
    return count;
}

// Double-byte code page: walk character by character and try a match only where
// a character starts; a zero byte is a character of its own and ends any pair.
size_t ReplaceDoubleByte(const unsigned char* data, size_t size, const std::string& find,
                         const std::string& replacement, const LeadBytes& lead, ByteSink& out) {
    const size_t m = find.size();
    const unsigned char first = static_cast<unsigned char>(find[0]);
    size_t count = 0;
    size_t copied = 0;
    size_t pos = 0;
    while (pos < size) {
        if (data[pos] == first && size - pos >= m && std::memcmp(data + pos, find.data(), m) == 0) {
            out.Write(reinterpret_cast<const char*>(data) + copied, pos - copied);
            out.Write(replacement.data(), replacement.size());
            pos += m;
            copied = pos;
            ++count;
        } else if (lead[data[pos]] && pos + 1 < size && data[pos + 1] != 0) {
            pos += 2;
        } else {
            pos += 1;
        }
    }
    out.Write(reinterpret_cast<const char*>(data) + copied, size - copied);
    return count;
}

class StringSink : public ByteSink {
public:
    explicit StringSink(std::string* text) : text_(text) {}
    void Write(const char* data, size_t size) override { text_->append(data, size); }

private:
    std::string* text_;
};

}  // namespace

size_t ReplaceAll(const char* content, size_t size, const std::string& find,
                  const std::string& replacement, const LeadBytes* leadBytes, ByteSink& out) {
    // A find text holding a zero byte could only match across one: no match.
    if (find.empty() || find.find('\0') != std::string::npos) {
        out.Write(content, size);
        return 0;
    }
    const unsigned char* data = reinterpret_cast<const unsigned char*>(content);
    if (!leadBytes) return ReplaceSingleByte(data, size, find, replacement, out);
    return ReplaceDoubleByte(data, size, find, replacement, *leadBytes, out);
}

std::string ReplaceAllInString(const std::string& content, const std::string& find,
                               const std::string& replacement, const LeadBytes* leadBytes,
                               size_t* count) {
    std::string result;
    result.reserve(content.size());
    StringSink sink(&result);
    const size_t n = ReplaceAll(content.data(), content.size(), find, replacement, leadBytes, sink);
    if (count) *count = n;
    return result;
}

}  // namespace kqfile
