// Links for the file tests: folder links (a junction where the platform makes one,
// else under Wine a Unix symbolic link, which Wine shows as a reparse point) and
// Unix links to devices such as /dev/full.
#pragma once
#include <string>
#include <vector>

namespace kqtest {

bool OnWine();

// Makes `link` (a new name) a link to the existing folder `target`; false when the
// platform can make none.
bool MakeFolderLink(const std::string& target, const std::string& link);

// Under Wine: makes the Windows path `link` a Unix symbolic link to `unixTarget`.
bool MakeUnixLink(const std::string& unixTarget, const std::string& link);

// Under Wine: runs a Unix program (e.g. "/bin/mkdir") whose arguments may name
// `windowsPath` by its Unix form, written "%U" in them, and waits until that path
// exists. False when it could not be run or the path did not come.
bool RunUnixMaking(const std::string& windowsPath, const std::string& program,
                   const std::vector<std::string>& arguments);

// Under Wine: removes the folder `windowsPath` and everything in it from the Unix
// side (links as links), for what the test made there that Windows calls cannot
// remove. True when it is gone.
bool RemoveTreeFromUnix(const std::string& windowsPath);

// Removes a link made above, never what it points to.
bool RemoveLinkOnly(const std::string& link);

}  // namespace kqtest
