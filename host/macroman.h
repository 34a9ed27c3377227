// The host's character set (Mac Roman) to and from UTF-8, for the command line.
#pragma once
#include <cstddef>
#include <string>

namespace host {

// Converts UTF-8 text to Mac Roman bytes. Fails on invalid UTF-8 or on a character
// that Mac Roman cannot hold; *bad then names it.
bool FromUtf8(const std::string& utf8, std::string* out, std::string* bad);

// Converts Mac Roman bytes to UTF-8.
std::string ToUtf8(const std::string& bytes);
std::string ToUtf8(const char* bytes, size_t size);

}  // namespace host
