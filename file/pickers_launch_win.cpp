// KQFile-File_Path, KQFile-Folder_Path and KQFile-File_Launch: the file-open
// dialog, the folder browser and WinExec, all on the host's thread.
#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "file_functions.h"
#include "host_io.h"
#include "pickers_launch.h"
#include "result_tokens.h"
#include "scoped_win.h"
#include "system_library_win.h"

namespace kqfile {
namespace {

const DWORD kSelectionBufferSize = 320000;
const char kAllFilesFilter[] = "All\0*.*\0";  // the literal adds the closing zero
// "Bitte einen Ordner auswählen" in code page 1252.
const char kBrowseTitle[] = "Bitte einen Ordner ausw\xE4hlen";

static_assert(sizeof(OPENFILENAMEA) == 88, "the dialog record of this platform version");

typedef BOOL(WINAPI* OpenFileDialog)(OPENFILENAMEA*);

// The file-open dialog moves the process's current folder to where the user
// went; relative paths of later calls must not change with it.
class CurrentFolderKeeper {
public:
    CurrentFolderKeeper() {
        const DWORD needed = GetCurrentDirectoryA(0, nullptr);
        if (needed == 0) return;
        folder_.resize(needed);
        const DWORD length = GetCurrentDirectoryA(needed, &folder_[0]);
        folder_.resize(length < needed ? length : 0);
    }
    ~CurrentFolderKeeper() {
        if (!folder_.empty()) SetCurrentDirectoryA(folder_.c_str());
    }
    CurrentFolderKeeper(const CurrentFolderKeeper&) = delete;
    CurrentFolderKeeper& operator=(const CurrentFolderKeeper&) = delete;

private:
    std::string folder_;
};

// Opens the browser on the initial folder (lpData, a path text).
int CALLBACK BrowseCallback(HWND browser, UINT message, LPARAM, LPARAM lpData) {
    if (message == BFFM_INITIALIZED) SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, lpData);
    return 0;
}

}  // namespace

void FilePath(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const HWND owner = GetActiveWindow();
    const std::string initialFolder = fmx::Parameter(argument, 1);

    std::vector<char> selection(kSelectionBufferSize, '\0');
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = kAllFilesFilter;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = selection.data();
    dialog.nMaxFile = kSelectionBufferSize;
    // Only a folder that exists: the dialog crashes on a device name (CON, NUL,
    // S:\CON, ...) given as its start folder.
    const DWORD attributes = initialFolder.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(initialFolder.c_str());
    const bool folderExists = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    dialog.lpstrInitialDir = folderExists ? initialFolder.c_str() : nullptr;
    dialog.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;

    std::string picked;
    CurrentFolderKeeper keeper;
    // comdlg32 (and what it loads) only when the dialog is wanted: a plug-in that
    // imported it would load it with every start of the host. Missing, it reads as
    // a cancelled dialog.
    const fmx::SystemLibrary dialogs("comdlg32.dll");
    const auto openDialog = dialogs.Function<OpenFileDialog>("GetOpenFileNameA");
    if (openDialog && openDialog(&dialog) == 1) picked = JoinSelection(selection.data(), selection.size());
    fmx::WriteResult(result, fmx::ToHost(std::move(picked)));
}

void FolderPath(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const HWND owner = GetActiveWindow();
    const std::string initialFolder = fmx::Parameter(argument, 1);

    char displayName[MAX_PATH] = "";
    fmx::ShellAllocator allocator;
    BROWSEINFOA browse = {};
    browse.hwndOwner = owner;
    browse.pszDisplayName = displayName;
    browse.lpszTitle = kBrowseTitle;
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX;
    browse.lpfn = BrowseCallback;
    browse.lParam = reinterpret_cast<LPARAM>(initialFolder.c_str());

    std::string answer = initialFolder;
    {
        fmx::ScopedItemList picked(allocator, SHBrowseForFolderA(&browse));
        char path[MAX_PATH] = "";
        // Only a file-system path is an answer; anything else counts as cancelled.
        if (picked.get() && SHGetPathFromIDListA(picked.get(), path)) answer = path;
    }
    // Same characters as the host sent: parameter 1 was converted on the way in.
    fmx::WriteResult(result, fmx::ToHost(std::move(answer)));
}

void FileLaunch(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string commandLine =
        LaunchCommandLine(fmx::Parameter(argument, 1), fmx::Parameter(argument, 2));
    const UINT started = WinExec(commandLine.c_str(), SW_SHOWNORMAL);
    fmx::WriteResult(result, started > 31 ? fmx::kOk : fmx::kError);
}

}  // namespace kqfile
