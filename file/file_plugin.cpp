// KQ_File: the dispatch table. The index is the name's string id minus 144.
#include "file_functions.h"
#include "plugin.h"

namespace {

using fmx::FunctionEntry;

// The first field of each entry is its number (string id minus 144), not its place in the array:
// with 1 left out, every entry from 2 on sits one place earlier, so entry 20 is the last of
// twenty. File_Move (8) and Folder_Move (14) lead to the same handler.
const FunctionEntry kFunctions[] = {
    {0, "KQFile-Version", fmx::VersionFunction},
    // 1: reserved (string 145), never routed to a function
    {2, "KQFile-File_Copy", kqfile::FileCopy},
    {3, "KQFile-File_Create", kqfile::FileCreate},
    {4, "KQFile-File_Delete", kqfile::FileDelete},
    {5, "KQFile-File_Exist", kqfile::FileExist},
    {6, "KQFile-File_Info", kqfile::FileInfo},
    {7, "KQFile-File_Launch", kqfile::FileLaunch},
    {8, "KQFile-File_Move", kqfile::FileOrFolderMove},  // one handler with 14
    {9, "KQFile-File_Path", kqfile::FilePath},
    {10, "KQFile-File_Read", kqfile::FileRead},
    {11, "KQFile-Folder_Create", kqfile::FolderCreate},
    {12, "KQFile-Folder_Delete", kqfile::FolderDelete},
    {13, "KQFile-Folder_Exist", kqfile::FolderExist},
    {14, "KQFile-Folder_Move", kqfile::FileOrFolderMove},  // one handler with 8
    {15, "KQFile-Folder_Path", kqfile::FolderPath},
    {16, "KQFile-List_Files_and_Folders", kqfile::ListFilesAndFolders},
    {17, "KQFile-File_Append", kqfile::FileAppend},
    {18, "KQFile-File_Split", kqfile::FileSplit},
    {19, "KQFile-File_Replace", kqfile::FileReplace},
    {20, "KQFile-File_Create2", kqfile::FileCreate2},
};

}  // namespace

// The count is taken from the array itself, so adding or removing an entry in kFunctions keeps it
// right without a second edit.
const fmx::PluginDescriptor fmx::kPlugin = {
    kFunctions,
    sizeof kFunctions / sizeof kFunctions[0],
    &fmx::kFileHostToAnsi,
    "Software\\FileMaker\\FileMaker Pro\\5.5\\PlugIns\\Tarvex Plugin\\2.0v1",
    nullptr,
};
