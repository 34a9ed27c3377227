// The word-at-a-time result conversion and parameter copy against plain
// byte-by-byte references: same length, same bytes, nothing written past either.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "parameters.h"
#include "tests/reference/text_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The high bit of the first byte picks the block width, its low bits the parameter number 1 to
    // 4; the second byte gives max, 0 to 255.
    fmx::UseSse2((data[0] & 0x80) != 0);  // both block widths
    const int number = data[0] % 4 + 1;
    const size_t max = data[1];
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    const int32_t length = static_cast<int32_t>(text.size());

    const std::string expected = reference::ToHost(text);
    // The length pass alone must predict the converted size.
    if (fmx::ToHostLength(text.data(), length) != static_cast<int32_t>(expected.size())) std::abort();
    // The 55 sentinel just past the expected length catches a copy that writes further.
    std::string copied(expected.size() + 1, '\x55');
    const int32_t copiedLength = fmx::ToHostCopy(text.data(), length, &copied[0]);
    if (copied.substr(0, copiedLength) != expected || copied.back() != '\x55') std::abort();
    std::string inPlace = text + '\x55';
    const int32_t inPlaceLength = fmx::ToHostInPlace(&inPlace[0], length);
    if (inPlace.substr(0, inPlaceLength) != expected) std::abort();

    const std::string rest = reference::Rest(text, number, max, fmx::kFileHostToAnsi);
    // buffer[max] is a sentinel: Extract may fill at most max bytes, and those must match the
    // reference rest.
    std::string buffer(max + 1, '\x55');
    const uint32_t restLength = fmx::Extract(text.data(), text.size(), static_cast<int16_t>(number),
                                             static_cast<uint32_t>(max), fmx::kFileHostToAnsi, true, &buffer[0]);
    if (buffer.substr(0, restLength) != rest || buffer[max] != '\x55') std::abort();
    return 0;
}
