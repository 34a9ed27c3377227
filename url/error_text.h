// Error descriptions of the URL functions: the texts for a failed file operation,
// chosen by the Windows error number, and the length limit of every description.
#pragma once
#include <cstdint>
#include <string>

namespace urlerr {

enum class FileCause {
    kNone,
    kGeneric,
    kFileNotFound,
    kBadPath,
    kTooManyOpenFiles,
    kAccessDenied,
    kInvalidFile,
    kRemoveCurrentDir,
    kDirectoryFull,
    kBadSeek,
    kHardIO,
    kSharingViolation,
    kLockViolation,
    kDiskFull,
    kEndOfFile,
};

// Descriptions are cut to this many characters.
const size_t kMaxDescription = 253;

// The cause for a Windows error number; 0 is kNone, an unlisted number kGeneric.
FileCause CauseOfWindowsError(uint32_t error);

// The cause's text with "%1" in it, e.g. "%1 was not found.".
const char* FileCauseText(FileCause cause);

// The cause's text with the path in place of "%1" ("an unnamed file" for an empty
// path), cut to kMaxDescription characters.
std::string FileErrorDescription(FileCause cause, const std::string& path);

// A text cut to kMaxDescription characters.
std::string CutDescription(std::string text);

}  // namespace urlerr
