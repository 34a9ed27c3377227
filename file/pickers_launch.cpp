#include "pickers_launch.h"

#include <cstring>

namespace kqfile {
namespace {

// Length of the zero-ended text at `at`, bounded by the end of the buffer.
size_t TextLength(const char* buffer, size_t size, size_t at) {
    const void* zero = std::memchr(buffer + at, '\0', size - at);
    return zero ? static_cast<size_t>(static_cast<const char*>(zero) - (buffer + at)) : size - at;
}

}  // namespace

std::string JoinSelection(const char* buffer, size_t size) {
    if (!buffer || size == 0) return std::string();
    size_t at = 0;
    size_t length = TextLength(buffer, size, at);
    std::string joined(buffer, length);
    at += length + 1;
    // One file: the byte after the first text is zero (or the buffer ends).
    while (at < size && buffer[at] != '\0') {
        length = TextLength(buffer, size, at);
        joined += '|';
        joined.append(buffer + at, length);
        at += length + 1;
    }
    return joined;
}

std::string LaunchCommandLine(const std::string& program, const std::string& arguments) {
    return "\"" + program + "\" " + arguments;
}

}  // namespace kqfile
