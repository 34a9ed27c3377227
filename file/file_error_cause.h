// The file error causes (0 to 14) that KQ_File reports in "<<ERROR : n>>".
#pragma once
#include <cstdint>

#include "error_cause.h"
#include "result_tokens.h"

namespace kqfile {

// The cause for a Win32 error code: 0 for no error, 1 for every code the table
// does not list.
inline int FileErrorCause(uint32_t win32Code) {
    return static_cast<int>(fmx::CauseOfWindowsError(win32Code, fmx::CauseTable::kFile));
}

using fmx::ErrorToken;

}  // namespace kqfile
