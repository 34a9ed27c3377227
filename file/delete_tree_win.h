// Deleting files and folder trees so that nothing outside the named entry is
// touched: every entry is opened, its handle shows what it really is, and only
// what lies where its name says is deleted, through that handle.
#pragma once
#include <windows.h>

#include <string>

namespace kqfile {

// Deletes the file `path` names (ANSI). Refused, with nothing deleted, when the
// name opens another file (a link the platform resolves), a folder, or a file that
// cannot be deleted. Returns 0 or the Win32 error.
DWORD DeleteNamedFile(const std::string& path);

// Deletes a file, or a folder with everything in it, the folder itself last. A
// folder link is removed as itself or left alone, never entered; an entry whose
// name cannot be joined onto its folder, or whose handle opens something outside
// the folder, is left alone. Every other entry that can be deleted is; the answer
// is 0 or the Win32 error of the first entry that could not be.
DWORD DeleteFolderTree(const std::string& path);

}  // namespace kqfile
