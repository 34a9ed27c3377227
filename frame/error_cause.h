// The cause of a failed file operation, chosen by its Windows error code. KQ_File
// reports the cause's number in "<<ERROR : n>>"; KQ_URL reports its text.
#pragma once
#include <cstdint>

namespace fmx {

// The numbers are the ones KQ_File's tokens carry.
enum class FileCause {
    kNone = 0,
    kGeneric = 1,
    kFileNotFound = 2,
    kBadPath = 3,
    kTooManyOpenFiles = 4,
    kAccessDenied = 5,
    kInvalidFile = 6,
    kRemoveCurrentDir = 7,
    kDirectoryFull = 8,
    kBadSeek = 9,
    kHardIO = 10,
    kSharingViolation = 11,
    kLockViolation = 12,
    kDiskFull = 13,
    kEndOfFile = 14,
};

// Which plug-in asks. The two share one table except for the codes in
// kBadPathForFileOnly, which KQ_File counts as a bad path and KQ_URL, which has
// never listed them, as generic.
enum class CauseTable { kFile, kUrl };

extern const uint32_t kBadPathForFileOnly[9];

// 0 is kNone; a code the table does not list is kGeneric.
FileCause CauseOfWindowsError(uint32_t code, CauseTable table);

}  // namespace fmx
