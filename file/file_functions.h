// The external functions of KQ_File in index order (the table is in
// file_plugin.cpp). Each line: index, name, parameters -> result.
#pragma once
#include "host_record.h"

namespace kqfile {

// 2 File_Copy: source|destination -> "<<OK>>" or "<<ERROR>>" (copy_move_win.cpp)
void FileCopy(fmx::Handle argument, fmx::Handle result);
// 3 File_Create: path|content -> "<<OK>>" or "<<ERROR : n>>" (content_win.cpp)
void FileCreate(fmx::Handle argument, fmx::Handle result);
// 4 File_Delete: path -> "<<OK>>" or "<<ERROR>>" (existence_win.cpp)
void FileDelete(fmx::Handle argument, fmx::Handle result);
// 5 File_Exist: path or pattern -> "<<OK>>" or "<<ERROR : 2>>" (existence_win.cpp)
void FileExist(fmx::Handle argument, fmx::Handle result);
// 6 File_Info: pattern|selector -> the answer, or "<<ERROR : 2>>" (file_info_win.cpp)
void FileInfo(fmx::Handle argument, fmx::Handle result);
// 7 File_Launch: program|arguments -> "<<OK>>" or "<<ERROR>>" (pickers_launch_win.cpp)
void FileLaunch(fmx::Handle argument, fmx::Handle result);
// 8 File_Move and 14 Folder_Move: source|destination -> "<<OK>>" or "<<ERROR>>"
// (copy_move_win.cpp)
void FileOrFolderMove(fmx::Handle argument, fmx::Handle result);
// 9 File_Path: initial folder -> the picked path, "folder|name|...", or empty
// (pickers_launch_win.cpp)
void FilePath(fmx::Handle argument, fmx::Handle result);
// 10 File_Read: path -> the content, or "<<ERROR : 2>>" (content_win.cpp)
void FileRead(fmx::Handle argument, fmx::Handle result);
// 11 Folder_Create: path -> "<<OK>>" or "<<ERROR>>" (existence_win.cpp)
void FolderCreate(fmx::Handle argument, fmx::Handle result);
// 12 Folder_Delete: path -> "<<OK>>" or "<<ERROR : n>>", n a Win32 code (existence_win.cpp)
void FolderDelete(fmx::Handle argument, fmx::Handle result);
// 13 Folder_Exist: path -> "<<OK>>" or "<<ERROR : 3>>" (existence_win.cpp)
void FolderExist(fmx::Handle argument, fmx::Handle result);
// 15 Folder_Path: initial folder -> the picked folder, or the initial folder
// (pickers_launch_win.cpp)
void FolderPath(fmx::Handle argument, fmx::Handle result);
// 16 List_Files_and_Folders: pattern|mode|folder prefix -> one line per entry,
// each ended by CR (file_info_win.cpp)
void ListFilesAndFolders(fmx::Handle argument, fmx::Handle result);
// 17 File_Append: path|content -> "<<OK>>" or "<<ERROR : n>>" (content_win.cpp)
void FileAppend(fmx::Handle argument, fmx::Handle result);
// 18 File_Split: source|part size|destination folder -> "<<OK>>" or the error
// message (file_split_win.cpp)
void FileSplit(fmx::Handle argument, fmx::Handle result);
// 19 File_Replace: path|find|replacement -> the count, or "<<ERROR : n>>"
// (replace_win.cpp)
void FileReplace(fmx::Handle argument, fmx::Handle result);
// 20 File_Create2: path|content -> "<<OK>>", "<<ERROR : n>>", or nothing when the
// file cannot be opened (content_win.cpp)
void FileCreate2(fmx::Handle argument, fmx::Handle result);

}  // namespace kqfile
