// The result tokens, spelled in one place.
#pragma once
#include <string>

namespace fmx {

inline constexpr char kOk[] = "<<OK>>";
inline constexpr char kError[] = "<<ERROR>>";
inline constexpr char kFileNotFound[] = "<<ERROR : 2>>";
inline constexpr char kFolderNotFound[] = "<<ERROR : 3>>";
inline constexpr char kCancel[] = "<<CANCEL>>";
inline constexpr char kNoOutputFile[] = "<<NO OUTPUT FILE>>";

// "<<ERROR : n>>"
inline std::string ErrorToken(long number) { return "<<ERROR : " + std::to_string(number) + ">>"; }

}  // namespace fmx
