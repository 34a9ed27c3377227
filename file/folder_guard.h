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

// `path` without the `\` and `/` at its end, so that its last component is the
// entry itself ("lnk\" names the link, not the folder behind it). A path made only
// of separators, or a drive root such as "C:\", keeps one separator.
std::string WithoutTrailingSeparators(const std::string& path);

// True when the absolute path `path` is `folder` or lies inside it (compared
// without regard to case, `/` and `\` alike, trailing separators ignored).
bool IsSameOrInside(const std::string& path, const std::string& folder);

// True when a name from a folder listing can be joined onto its folder: not empty,
// not "." or "..", and holding neither `\` nor `/` (a share hosted elsewhere can
// offer names such as "..\..\x", which joined would reach outside the folder).
bool IsPlainEntryName(const std::u16string& name);

}  // namespace kqfile
