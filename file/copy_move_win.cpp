// KQFile-File_Copy, KQFile-File_Move and KQFile-Folder_Move: one shell file
// operation each, with the shell's own progress, questions and error messages.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "file_functions.h"
#include "folder_guard.h"
#include "host_io.h"
#include "paths_win.h"
#include "result_tokens.h"
#include "scoped_win.h"

namespace kqfile {
namespace {

const uint32_t kShellPathLimit = 260;

// The shell takes lists of paths, each ended by a zero byte, the list by another.
std::vector<char> OneEntryList(const std::string& path) {
    std::vector<char> list(path.begin(), path.end());
    list.push_back('\0');
    list.push_back('\0');
    return list;
}

// Whether the source names anything: a file, a folder (a drive root included) or
// a pattern with at least one match.
bool SourceMatchesSomething(const std::string& source) {
    if (source.empty()) return false;
    if (GetFileAttributesA(source.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    WIN32_FIND_DATAA data;
    fmx::ScopedFind find(source.c_str(), &data);
    return find.valid();
}

// Whether the destination is an entry the source names or lies inside one: the
// shell would copy a folder into itself level after level, or report success for
// doing nothing. An empty destination is the current folder, as for the shell.
bool DestinationInsideSource(const std::string& source, const std::string& destination) {
    const std::string target = fmx::FullPathName(destination.empty() ? std::string(".") : destination);
    size_t filePart = 0;
    const std::string full = fmx::FullPathName(source, &filePart);
    if (target.empty() || full.empty()) return false;
    if (full.find_first_of("*?") == std::string::npos) return IsSameOrInside(target, full);
    WIN32_FIND_DATAA data;
    fmx::ScopedFind find(source.c_str(), &data);
    if (!find.valid()) return false;
    do {
        const std::string name = data.cFileName;
        if (name != "." && name != ".." && IsSameOrInside(target, full.substr(0, filePart) + name)) return true;
    } while (find.Next(&data));
    return false;
}

// The shell copies or moves, with its own questions and messages. Anything it
// does not finish is a failure for the caller: a refused replacement, and a source
// that matched nothing (which some shells report as done).
void ShellFileOperation(fmx::Handle argument, fmx::Handle result, UINT operation) {
    fmx::ArgumentLock lock(argument);
    const std::string source = fmx::Parameter(argument, 1, kShellPathLimit);
    std::vector<char> from = OneEntryList(source);
    const std::string destination = fmx::Parameter(argument, 2, kShellPathLimit);
    std::vector<char> to = OneEntryList(destination);
    const bool sourceFound = SourceMatchesSomething(source);
    if (sourceFound && DestinationInsideSource(source, destination)) {
        fmx::WriteResult(result, fmx::kError);
        return;
    }

    SHFILEOPSTRUCTA operationRecord = {};
    operationRecord.hwnd = GetActiveWindow();
    operationRecord.wFunc = operation;
    operationRecord.pFrom = from.data();
    operationRecord.pTo = to.data();
    operationRecord.fFlags = FOF_SIMPLEPROGRESS;
    const int outcome = SHFileOperationA(&operationRecord);
    const bool done = outcome == 0 && !operationRecord.fAnyOperationsAborted && sourceFound;
    fmx::WriteResult(result, done ? fmx::kOk : fmx::kError);
}

}  // namespace

void FileCopy(fmx::Handle argument, fmx::Handle result) {
    ShellFileOperation(argument, result, FO_COPY);
}

// File_Move and Folder_Move: the shell moves files and folders alike.
void FileOrFolderMove(fmx::Handle argument, fmx::Handle result) {
    ShellFileOperation(argument, result, FO_MOVE);
}

}  // namespace kqfile
