// File_Exist, Folder_Exist, Folder_Create, File_Delete and Folder_Delete.
#include <windows.h>

#include <string>

#include "delete_tree_win.h"
#include "file_functions.h"
#include "folder_guard.h"
#include "host_io.h"
#include "paths_win.h"
#include "result_tokens.h"
#include "scoped_win.h"

namespace kqfile {
namespace {

// One search of the path or pattern: true when it yields at least one entry, and `data` then holds
// that first entry, which FolderExist reads.
bool AnythingMatches(const std::string& path, WIN32_FIND_DATAA* data) {
    fmx::ScopedFind find(path.c_str(), data);
    return find.valid();
}

}  // namespace

void FileExist(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string path = fmx::Parameter(argument, 1);
    WIN32_FIND_DATAA data;
    fmx::WriteResult(result, AnythingMatches(path, &data) ? fmx::kOk : fmx::kFileNotFound);
}

void FolderExist(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string path = fmx::Parameter(argument, 1);
    WIN32_FIND_DATAA data;
    // Only the first match decides: a pattern whose first match is a file answers folder not
    // found, even when later matches are folders.
    const bool folder = AnythingMatches(path, &data) && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    fmx::WriteResult(result, folder ? fmx::kOk : fmx::kFolderNotFound);
}

void FolderCreate(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string path = fmx::Parameter(argument, 1);
    // The platform creates one level only, so a folder that already exists, or whose parent is
    // missing, answers with the error.
    fmx::WriteResult(result, CreateDirectoryA(path.c_str(), nullptr) ? fmx::kOk : fmx::kError);
}

void FileDelete(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string path = fmx::Parameter(argument, 1);
    // Every Win32 code from DeleteNamedFile, whatever its cause, becomes the plain error token.
    fmx::WriteResult(result, DeleteNamedFile(path) == 0 ? fmx::kOk : fmx::kError);
}

void FolderDelete(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string path = fmx::Parameter(argument, 1);
    DWORD code = ERROR_INVALID_PARAMETER;
    // When FolderDeleteRefused objects to the path, nothing is deleted and ERROR_INVALID_PARAMETER
    // is reported; otherwise DeleteFolderTree's code of its first failing entry is reported.
    if (!FolderDeleteRefused(path, fmx::FullPathName(path))) code = DeleteFolderTree(path);
    fmx::WriteResult(result, code == 0 ? std::string(fmx::kOk) : fmx::ErrorToken(static_cast<long>(code)));
}

}  // namespace kqfile
