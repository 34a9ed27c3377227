// File_Exist, Folder_Exist, Folder_Create, File_Delete and Folder_Delete.
#include <windows.h>

#include <memory>
#include <string>

#include "existence.h"
#include "file_error_cause.h"
#include "folder_guard.h"
#include "handles_win.h"
#include "host_io.h"

namespace kqfile {
namespace {

const char kOk[] = "<<OK>>";
const char kError[] = "<<ERROR>>";

// The last error of a failed call; never 0, so a failure cannot read as success.
DWORD FailureCode() {
    const DWORD error = GetLastError();
    return error ? error : ERROR_GEN_FAILURE;
}

// What a path names: 0 missing, 1 a file (anything but a folder), 2 a folder, -1
// attributes unreadable for another reason. *attributes gets what was read.
int GetPathKind(const std::string& path, DWORD* attributes = nullptr) {
    const DWORD found = GetFileAttributesA(path.c_str());
    if (attributes) *attributes = found;
    if (found == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : -1;
    }
    return (found & FILE_ATTRIBUTE_DIRECTORY) ? 2 : 1;
}

// Raised (as a pointer) inside DeleteFolderTree when a file cannot be deleted.
struct CFExeption {
    explicit CFExeption(DWORD errorCode) : code(errorCode) {
        char* text = nullptr;
        const DWORD length = FormatMessageA(
            FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
            nullptr, errorCode, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
            reinterpret_cast<char*>(&text), 0, nullptr);
        if (text) {
            message.assign(text, length);
            LocalFree(text);
        }
    }
    std::string message;
    DWORD code;
};

// Removes a folder that is a link (junction, symbolic link, mount point) without
// entering it. The link is opened as itself and deleted through that handle only
// when the handle proves to hold the reparse point: a platform that resolved the
// link on open would otherwise delete the target.
DWORD RemoveFolderLink(const std::string& path) {
    ScopedHandle link(CreateFileA(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!link.valid()) return FailureCode();
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(link.get(), &info)) return FailureCode();
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) return ERROR_NOT_A_REPARSE_POINT;
    FILE_DISPOSITION_INFO disposition;
    disposition.DeleteFile = TRUE;
    if (!SetFileInformationByHandle(link.get(), FileDispositionInfo, &disposition, sizeof disposition))
        return FailureCode();
    return link.Close();
}

// The name under which an entry can be reached through the "A" functions: a long
// name that the ANSI code page cannot spell comes back with '?' in it.
std::string EntryName(const WIN32_FIND_DATAA& data) {
    const std::string name = data.cFileName;
    if (name.find('?') != std::string::npos && data.cAlternateFileName[0]) return data.cAlternateFileName;
    return name;
}

// Deletes a file, or a folder with everything in it, the folder itself last.
// Returns 0 or the Win32 error of the final RemoveDirectoryA; raises CFExeption*
// when a file inside cannot be deleted. Links are removed, never entered.
DWORD DeleteFolderTree(std::string path) {
    DWORD attributes = 0;
    const int kind = GetPathKind(path, &attributes);
    if (kind == 1) {
        if (DeleteFileA(path.c_str())) return 0;
        throw new CFExeption(FailureCode());
    }
    if (kind == 2 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return RemoveFolderLink(path);

    std::string pattern = path;
    if (pattern.empty() || pattern.back() != '\\') pattern += '\\';
    pattern += "*.*";
    WIN32_FIND_DATAA data;
    {
        ScopedFind find(pattern, &data);
        if (find.valid()) {
            size_t filePart = 0;
            std::string folder = FullPathName(pattern, &filePart);
            folder = folder.empty() ? pattern.substr(0, pattern.size() - 3) : folder.substr(0, filePart);
            if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
            do {
                const std::string name = data.cFileName;
                if (name == "." || name == "..") continue;
                DeleteFolderTree(folder + EntryName(data));
            } while (find.Next(&data));
        }
    }
    return RemoveDirectoryA(path.c_str()) ? 0 : FailureCode();
}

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
    WriteToken(result, DeleteFileA(path.c_str()) ? kOk : kError);
}

void FolderDelete(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string path = fmx::Parameter(argument, 1);
    DWORD code = ERROR_INVALID_PARAMETER;
    if (!FolderDeleteRefused(path, FullPathName(path))) {
        try {
            code = DeleteFolderTree(path);
        } catch (CFExeption* raised) {
            std::unique_ptr<CFExeption> owned(raised);
            code = owned->code;
        }
    }
    WriteToken(result, code == 0 ? std::string(kOk) : ErrorToken(static_cast<long>(code)));
}

}  // namespace kqfile
