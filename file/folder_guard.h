// Which folders Folder_Delete refuses to empty: a whole drive or share must never
// be reached through it.
#pragma once
#include <string>

namespace kqfile {

// True when Folder_Delete must refuse `parameter`, the path as the caller gave it,
// whose absolute form (GetFullPathNameA) is `fullPath` (empty when it could not be
// formed). Refused: an empty parameter, a bare drive designator ("C:"), and any
// path whose absolute form is the root of a drive, of a volume or of a network
// share, or keeps a "." or ".." component, so that it cannot be judged.
bool FolderDeleteRefused(const std::string& parameter, const std::string& fullPath);

}  // namespace kqfile
