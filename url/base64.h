// Base64 (the standard alphabet, "=" padding, no line breaks) and the Basic
// authorization header built with it.
#pragma once
#include <cstddef>
#include <string>

namespace kqurl {

// 4 * ceil(length / 3) characters; the bytes are taken as unsigned values.
std::string EncodeBase64(const void* bytes, size_t length);

// "Authorization: Basic " + Base64 of "user:password", joined unchanged; no line end.
std::string BuildBasicAuthorization(const std::string& user, const std::string& password);

}  // namespace kqurl
