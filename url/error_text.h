// Error descriptions of the URL functions: the texts for a failed file operation,
// chosen by the Windows error number, and the length limit of every description.
#pragma once
#include <cstdint>
#include <string>

#include "error_cause.h"

namespace kqurl {

using fmx::FileCause;

// Descriptions are cut to this many characters.
const size_t kMaxDescription = 253;

// The cause for a Windows error number; 0 is kNone, an unlisted number kGeneric.
inline FileCause CauseOfWindowsError(uint32_t error) {
    return fmx::CauseOfWindowsError(error, fmx::CauseTable::kUrl);
}

// The cause's text with "%1" in it, e.g. "%1 was not found.".
const char* FileCauseText(FileCause cause);

// The cause's text with the path in place of "%1" ("an unnamed file" for an empty
// path), cut to kMaxDescription characters.
std::string FileErrorDescription(FileCause cause, const std::string& path);

// A text cut to kMaxDescription characters.
std::string CutDescription(std::string text);

}  // namespace kqurl
