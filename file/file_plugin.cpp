// KQ_File: the dispatch table. The index is the name's string id minus 144.
#include "content.h"
#include "copy_info_launch_split.h"
#include "existence.h"
#include "plugin.h"

namespace {

using fmx::FunctionEntry;

const FunctionEntry kFunctions[] = {
    {0, fmx::VersionFunction},  // KQFile-Version
    // 1: reserved (string 145), never routed to a function
    {2, kqfile::FileCopy},             // KQFile-File_Copy
    {3, kqfile::FileCreate},           // KQFile-File_Create
    {4, kqfile::FileDelete},           // KQFile-File_Delete
    {5, kqfile::FileExist},            // KQFile-File_Exist
    {6, kqfile::FileInfo},             // KQFile-File_Info
    {7, kqfile::FileLaunch},           // KQFile-File_Launch
    {8, kqfile::FileOrFolderMove},     // KQFile-File_Move (one handler with 14)
    {9, kqfile::FilePath},             // KQFile-File_Path
    {10, kqfile::FileRead},            // KQFile-File_Read
    {11, kqfile::FolderCreate},        // KQFile-Folder_Create
    {12, kqfile::FolderDelete},        // KQFile-Folder_Delete
    {13, kqfile::FolderExist},         // KQFile-Folder_Exist
    {14, kqfile::FileOrFolderMove},    // KQFile-Folder_Move (one handler with 8)
    {15, kqfile::FolderPath},          // KQFile-Folder_Path
    {16, kqfile::ListFilesAndFolders}, // KQFile-List_Files_and_Folders
    {17, kqfile::FileAppend},          // KQFile-File_Append
    {18, kqfile::FileSplit},           // KQFile-File_Split
    {19, kqfile::FileReplace},         // KQFile-File_Replace
    {20, kqfile::FileCreate2},         // KQFile-File_Create2
};

}  // namespace

const fmx::PluginDescriptor fmx::kPlugin = {
    kFunctions,
    sizeof kFunctions / sizeof kFunctions[0],
    &charset::kFileHostToAnsi,
    "Software\\FileMaker\\FileMaker Pro\\5.5\\PlugIns\\Tarvex Plugin\\2.0v1",
    nullptr,
};
