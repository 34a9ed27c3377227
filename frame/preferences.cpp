/*
 * Keeps the in-memory format record consistent: a length byte, the text and a zero byte within 32
 * bytes.
 */
#include "preferences.h"

#include <cstring>

namespace fmx {

void SetDefaultFormat(FormatRecord* record) {
    static const char kDefault[] = "1 (###) ###-####";
    std::memset(record->bytes, 0, sizeof record->bytes);
    record->bytes[0] = sizeof kDefault - 1;
    std::memcpy(record->bytes + 1, kDefault, sizeof kDefault - 1);
}

void TerminateFormat(FormatRecord* record, uint32_t read) {
    const uint32_t kMaxText = sizeof record->bytes - 2;  // length byte and zero byte
    uint32_t length = read == 0 ? 0 : record->bytes[0];
    // read includes the length byte. With read = 10 at most 9 text bytes count, so a stored length
    // of 20 becomes 9; the text is capped at 30 bytes.
    if (read > 0 && length > read - 1) length = read - 1;
    if (length > kMaxText) length = kMaxText;
    record->bytes[0] = static_cast<uint8_t>(length);
    record->bytes[1 + length] = 0;
}

}  // namespace fmx
