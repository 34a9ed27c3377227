// KQFile-File_Copy, KQFile-File_Move and KQFile-Folder_Move: one shell file
// operation each, with the shell's own progress, questions and error messages.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "copy_info_launch_split.h"
#include "host_io.h"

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

// The shell copies or moves; anything it does not finish, a refused replacement
// included, is a failure for the caller.
void ShellFileOperation(fmx::Handle argument, fmx::Handle result, UINT operation) {
    fmx::ArgumentLock lock(argument);
    std::vector<char> from = OneEntryList(fmx::Parameter(argument, 1, kShellPathLimit));
    std::vector<char> to = OneEntryList(fmx::Parameter(argument, 2, kShellPathLimit));

    SHFILEOPSTRUCTA operationRecord = {};
    operationRecord.hwnd = GetActiveWindow();
    operationRecord.wFunc = operation;
    operationRecord.pFrom = from.data();
    operationRecord.pTo = to.data();
    operationRecord.fFlags = FOF_SIMPLEPROGRESS;
    const int outcome = SHFileOperationA(&operationRecord);
    const bool done = outcome == 0 && !operationRecord.fAnyOperationsAborted;
    fmx::WriteResult(result, done ? "<<OK>>" : "<<ERROR>>");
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
