#include "delete_tree_win.h"

#include <string>
#include <vector>

#include "folder_guard.h"
#include "paths_win.h"
#include "scoped_win.h"

namespace kqfile {
namespace {

// The longest path the platform's wide functions take.
const size_t kLongestPath = 32767;

using fmx::FailureCode;
using fmx::ScopedHandle;

// The absolute form of an ANSI path in the "\\?\" form, which reaches past
// MAX_PATH and keeps names ending in a point or a space as they are. Empty when
// the path has no absolute form.
std::wstring LongForm(const std::string& path) {
    const std::wstring full = fmx::FullPathName(fmx::Widen(path));
    if (full.empty()) return std::wstring();
    if (full.compare(0, 4, L"\\\\?\\") == 0 || full.compare(0, 4, L"\\\\.\\") == 0) return full;
    if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// Opens an entry as itself (a link is not followed where the platform can help it)
// with the right to delete it, sharing everything so that nothing else is kept out.
ScopedHandle OpenEntry(const std::wstring& path, DWORD access, DWORD* error) {
    ScopedHandle entry(CreateFileW(path.c_str(), access | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!entry.valid()) *error = FailureCode();
    return entry;
}

// Where the handle's object really is: its volume's serial number and its path
// on that volume ("1234abcd:\work\a.txt"); empty when unknown. (Asked of the
// file name information rather than for the final path name, which Wine cannot
// give past MAX_PATH.)
std::wstring FinalPath(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) return std::wstring();
    std::vector<char> buffer(sizeof(FILE_NAME_INFO) + kLongestPath * sizeof(wchar_t));
    FILE_NAME_INFO* name = reinterpret_cast<FILE_NAME_INFO*>(buffer.data());
    if (!GetFileInformationByHandleEx(handle, FileNameInfo, name, static_cast<DWORD>(buffer.size())))
        return std::wstring();
    wchar_t volume[16];
    wsprintfW(volume, L"%08lx:", static_cast<unsigned long>(info.dwVolumeSerialNumber));
    return volume + std::wstring(name->FileName, name->FileNameLength / sizeof(wchar_t));
}

bool SameName(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() &&
           CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
               CSTR_EQUAL;
}

// A name without the points and spaces at its end, which some platforms drop
// from the names they report.
std::wstring Trimmed(std::wstring name) {
    while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
    return name;
}

// True when the entry open in `entry` is `name` directly inside the folder whose
// final path is `folderFinal`: not a link that the platform resolved on opening.
bool IsWhereNamed(HANDLE entry, std::wstring folderFinal, const std::wstring& name) {
    if (folderFinal.empty()) return false;
    if (folderFinal.back() != L'\\') folderFinal += L'\\';
    const std::wstring final = FinalPath(entry);
    if (final.size() <= folderFinal.size() || !SameName(final.substr(0, folderFinal.size()), folderFinal))
        return false;
    const std::wstring leaf = final.substr(folderFinal.size());
    return leaf.find(L'\\') == std::wstring::npos && SameName(Trimmed(leaf), Trimmed(name));
}

// Marks the open entry for deletion; it goes when its last handle closes. A
// read-only file and a folder that is not empty are refused by the platform.
DWORD DeleteThroughHandle(ScopedHandle& entry) {
    FILE_DISPOSITION_INFO disposition;
    disposition.DeleteFile = TRUE;
    if (!SetFileInformationByHandle(entry.get(), FileDispositionInfo, &disposition, sizeof disposition))
        return FailureCode();
    return entry.Close();
}

// Opens `path` again, now with the right to delete it, and deletes it when it is
// still the entry found at `final`. (A handle that may delete a folder would keep
// the folder's own listing out, so folders are opened this way only at the end.)
DWORD DeleteVerified(const std::wstring& path, const std::wstring& final) {
    DWORD error = 0;
    ScopedHandle entry = OpenEntry(path, DELETE, &error);
    if (!entry.valid()) return error;
    if (final.empty() || !SameName(FinalPath(entry.get()), final)) return ERROR_NOT_A_REPARSE_POINT;
    return DeleteThroughHandle(entry);
}

// A pipe or device among the entries (a FIFO on a share hosted elsewhere) is
// neither a file nor a folder: it is left, and named as the cause.
DWORD RefusedKind(HANDLE entry) {
    return GetFileType(entry) == FILE_TYPE_DISK ? 0 : ERROR_NOT_SUPPORTED;
}

bool IsPlainFolder(HANDLE entry) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(entry, &info)) return false;
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// An entry named by the caller, opened and checked against its folder.
struct NamedEntry {
    std::wstring path;
    std::wstring final;
    ScopedHandle handle;
};

// Opens what `ansiPath` names (trailing separators already removed) and proves it
// is that entry of its folder. Returns 0 or the Win32 error.
DWORD OpenNamed(const std::string& ansiPath, NamedEntry* entry) {
    entry->path = LongForm(ansiPath);
    if (entry->path.empty()) return ansiPath.empty() ? ERROR_PATH_NOT_FOUND : FailureCode();
    if (entry->path.find_first_of(L"*?", 4) != std::wstring::npos) return ERROR_INVALID_NAME;  // after "\\?\"
    const size_t slash = entry->path.find_last_of(L'\\');
    if (slash == std::wstring::npos || slash + 1 == entry->path.size()) return ERROR_INVALID_NAME;
    DWORD error = 0;
    entry->handle = OpenEntry(entry->path, 0, &error);
    if (!entry->handle.valid()) return error;
    if (DWORD refused = RefusedKind(entry->handle.get())) return refused;
    // The name as the folder lists it (a short name given is matched to it).
    std::wstring name = entry->path.substr(slash + 1);
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW(entry->path.c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        name = data.cFileName;
        FindClose(find);
    }
    ScopedHandle folder(CreateFileW(entry->path.substr(0, slash + 1).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder.valid()) return FailureCode();
    if (!IsWhereNamed(entry->handle.get(), FinalPath(folder.get()), name)) return ERROR_NOT_A_REPARSE_POINT;
    entry->final = FinalPath(entry->handle.get());
    return 0;
}

// One folder being emptied: a handle that holds it (without the right to delete,
// which would keep its listing out), and the entries still to delete.
struct Level {
    std::wstring path;
    std::wstring final;
    ScopedHandle handle;
    std::vector<std::wstring> names;
    size_t next = 0;
};

std::vector<std::wstring> ListNames(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

// Deletes one entry of the folder on top of the stack, or puts it on the stack
// when it is a folder to empty first. Returns 0 or the reason it stays.
DWORD VisitEntry(std::vector<Level>& stack, const std::wstring& name) {
    // Joined onto the folder, such a name would reach outside it.
    if (!IsPlainEntryName(std::u16string(name.begin(), name.end()))) return ERROR_INVALID_NAME;
    const std::wstring path = stack.back().path + L"\\" + name;
    if (path.size() >= kLongestPath) return ERROR_FILENAME_EXCED_RANGE;
    DWORD error = 0;
    ScopedHandle entry = OpenEntry(path, 0, &error);
    if (!entry.valid()) {
        // Listed but not there to open: a link to nothing, which stays.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ERROR_NOT_A_REPARSE_POINT : error;
    }
    if (DWORD refused = RefusedKind(entry.get())) return refused;
    if (!IsWhereNamed(entry.get(), stack.back().final, name)) return ERROR_NOT_A_REPARSE_POINT;
    const std::wstring final = FinalPath(entry.get());
    if (!IsPlainFolder(entry.get())) {  // a file, or a link as itself
        entry.Close();
        return DeleteVerified(path, final);
    }
    Level level;
    level.path = path;
    level.final = final;
    level.handle = std::move(entry);
    level.names = ListNames(path);
    stack.push_back(std::move(level));
    return 0;
}

}  // namespace

DWORD DeleteNamedFile(const std::string& path) {
    NamedEntry entry;
    if (WithoutTrailingSeparators(path) != path) return ERROR_INVALID_NAME;  // names a folder
    if (DWORD error = OpenNamed(path, &entry)) return error;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(entry.handle.get(), &info)) return FailureCode();
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return ERROR_ACCESS_DENIED;  // a folder is not a file
    entry.handle.Close();
    return DeleteVerified(entry.path, entry.final);
}

DWORD DeleteFolderTree(const std::string& path) {
    NamedEntry top;
    if (DWORD error = OpenNamed(WithoutTrailingSeparators(path), &top)) return error;
    if (!IsPlainFolder(top.handle.get())) {
        top.handle.Close();
        return DeleteVerified(top.path, top.final);
    }

    // Depth-first without recursion: a tree of any depth costs heap, not stack.
    std::vector<Level> stack(1);
    stack[0].path = top.path;
    stack[0].final = top.final;
    stack[0].handle = std::move(top.handle);
    stack[0].names = ListNames(top.path);
    DWORD first = 0;
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next < level.names.size()) {
            const std::wstring name = level.names[level.next++];
            const DWORD error = VisitEntry(stack, name);
            if (error && !first) first = error;
            continue;
        }
        level.handle.Close();
        DWORD error = DeleteVerified(level.path, level.final);
        // Not empty, yet nothing is listed: the folder holds entries the platform
        // does not show, as Wine hides a link to nothing. Such a link stays.
        if (error == ERROR_DIR_NOT_EMPTY && ListNames(level.path).empty()) error = ERROR_NOT_A_REPARSE_POINT;
        if (error && !first) first = error;
        stack.pop_back();
    }
    return first;
}

}  // namespace kqfile
