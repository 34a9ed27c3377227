// The preferences key in the current user's registry and the error box.
#pragma once
#include <cstdint>

namespace fmx {

// The format text kept in memory: a length byte, the text, a zero byte; 32 bytes.
struct FormatRecord {
    uint8_t bytes[32];
};

// Sets the record to its default: length 16, "1 (###) ###-####".
void SetDefaultFormat(FormatRecord* record);
// After `read` bytes of a stored value were read into the record: puts the zero
// byte after the text, never past the record, and makes the length byte agree.
void TerminateFormat(FormatRecord* record, uint32_t read);

// Creates or reads the preferences key; failures are shown in error boxes.
void SynchronisePreferences();
// The format text as start-up left it.
const FormatRecord& CurrentFormat();

// Task-modal box: caption string `captionId`, text string captionId + 1 filled
// with the code.
void ShowErrorBox(uint32_t captionId, int32_t code);

}  // namespace fmx
