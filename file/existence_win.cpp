// File_Exist, Folder_Exist, Folder_Create, File_Delete and Folder_Delete.
#include <windows.h>

#include <string>

#include "delete_tree_win.h"
#include "file_functions.h"
#include "file_error_cause.h"
#include "folder_guard.h"
#include "handles_win.h"
#include "host_io.h"

namespace kqfile {
namespace {

const char kOk[] = "<<OK>>";
const char kError[] = "<<ERROR>>";

// These functions write their token when it is longer than 1 byte (every token is).
void WriteToken(fmx::Handle result, const std::string& token) {
    if (token.size() > 1) fmx::WriteResult(result, token);
}

bool AnythingMatches(const std::string& path, WIN32_FIND_DATAA* data) {
    ScopedFind find(path, data);
    return find.valid();
}

}  // namespace

void FileExist(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string path = fmx::Parameter(argument, 1);
    WIN32_FIND_DATAA data;
    WriteToken(result, AnythingMatches(path, &data) ? kOk : "<<ERROR : 2>>");
}

void FolderExist(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string path = fmx::Parameter(argument, 1);
    WIN32_FIND_DATAA data;
    const bool folder = AnythingMatches(path, &data) && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    WriteToken(result, folder ? kOk : "<<ERROR : 3>>");
}

void FolderCreate(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string path = fmx::Parameter(argument, 1);
    WriteToken(result, CreateDirectoryA(path.c_str(), nullptr) ? kOk : kError);
}

void FileDelete(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string path = fmx::Parameter(argument, 1);
    WriteToken(result, DeleteNamedFile(path) == 0 ? kOk : kError);
}

void FolderDelete(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string path = fmx::Parameter(argument, 1);
    DWORD code = ERROR_INVALID_PARAMETER;
    if (!FolderDeleteRefused(path, FullPathName(path))) code = DeleteFolderTree(path);
    WriteToken(result, code == 0 ? std::string(kOk) : ErrorToken(static_cast<long>(code)));
}

}  // namespace kqfile
