// The file error causes (0 to 14) that KQ_File reports in "<<ERROR : n>>".
#pragma once
#include <cstdint>

namespace kqfile {

// The cause for a Win32 error code: 0 for no error, 1 for every code the table
// does not list.
int FileErrorCause(uint32_t win32Code);

}  // namespace kqfile

#include <string>

namespace kqfile {

// The token "<<ERROR : n>>".
inline std::string ErrorToken(long number) { return "<<ERROR : " + std::to_string(number) + ">>"; }

}  // namespace kqfile
