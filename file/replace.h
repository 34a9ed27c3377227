// Byte-exact search and replace over a file's content (File_Replace).
#pragma once
#include <array>
#include <cstddef>
#include <string>

namespace kqfile {

// Marks the bytes that open a double-byte character in the system's code page.
typedef std::array<bool, 256> LeadBytes;

// Receives the new content piece by piece, in order.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void Write(const char* data, size_t size) = 0;
};

// Passes `content` to `out` with every occurrence of `find` replaced by
// `replacement` and returns the number of replacements. The search runs left to
// right, case-sensitive and byte-exact, without overlap and without looking into
// inserted text. A match never spans a zero byte and, when `leadBytes` is given,
// never starts on the second byte of a double-byte character; the character walk
// starts afresh after every zero byte. Null `leadBytes` means a single-byte code
// page. An empty find text replaces nothing.
size_t ReplaceAll(const char* content, size_t size, const std::string& find,
                  const std::string& replacement, const LeadBytes* leadBytes, ByteSink& out);

// ReplaceAll into a string.
std::string ReplaceAllInString(const std::string& content, const std::string& find,
                               const std::string& replacement, const LeadBytes* leadBytes,
                               size_t* count);

}  // namespace kqfile
