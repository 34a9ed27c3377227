// What the content functions (File_Read, File_Create, File_Create2, File_Append,
// File_Replace) share: the checked open, whole-file reads and writes, the
// read-only refusal and the result token of a Win32 error.
#pragma once
#include <windows.h>

#include <cstddef>
#include <memory>
#include <string>

#include "scoped_win.h"

namespace kqfile {

using fmx::ScopedHandle;

// Opens a file the way every content function does: paths of 260 characters or
// more are refused, the path is made absolute, the volume of a local path must
// answer, then CreateFileA (inheritable, FILE_ATTRIBUTE_NORMAL). On failure the
// handle is invalid and *error says why.
ScopedHandle OpenChecked(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD* error);

// Running as an administrator (or as root under Wine) the platform lets a
// read-only file be opened for writing; these functions refuse it as Windows
// refuses everyone else: ERROR_ACCESS_DENIED for a read-only file, else 0.
DWORD ReadOnlyRefusal(const std::string& path);

// A file's bytes, followed by a terminating zero. Not zero-filled first: the
// read fills what is used.
struct FileBytes {
    std::unique_ptr<char[]> data;
    size_t size = 0;
};

// The file's size into *size when it may be taken into memory; else
// ERROR_FILE_TOO_LARGE, or the error of the size query.
DWORD SizeToHold(HANDLE file, size_t* size);

// Reads from the file position into buffer until `size` bytes are in or the file
// ends; *got gets how many came. Returns 0 or the Win32 error.
DWORD ReadUpTo(HANDLE file, char* buffer, size_t size, size_t* got);

// Reads the whole file into *content. Returns 0 or the Win32 error; a file too
// large to hold gives ERROR_FILE_TOO_LARGE or ERROR_NOT_ENOUGH_MEMORY.
DWORD ReadWhole(HANDLE file, FileBytes* content);

// Writes all bytes; 0 or the Win32 error (a short write counts as a full disk).
DWORD WriteAll(HANDLE file, const char* data, size_t size);

// "<<ERROR : n>>" with the file cause of a Win32 error.
std::string CauseToken(DWORD error);

// A text parameter as a C string: it ends at its first zero byte.
std::string UpToZero(std::string text);

}  // namespace kqfile
