// Handlers of KQ_File for copy and move, file information and listing, the
// pickers and launch, and splitting; registered in file_plugin.cpp.
#pragma once
#include "host_record.h"

namespace kqfile {

void FileCopy(fmx::Handle argument, fmx::Handle result);              // copy_move_win.cpp
void FileOrFolderMove(fmx::Handle argument, fmx::Handle result);      // copy_move_win.cpp
void FileInfo(fmx::Handle argument, fmx::Handle result);              // file_info_win.cpp
void ListFilesAndFolders(fmx::Handle argument, fmx::Handle result);   // file_info_win.cpp
void FilePath(fmx::Handle argument, fmx::Handle result);              // pickers_launch_win.cpp
void FolderPath(fmx::Handle argument, fmx::Handle result);            // pickers_launch_win.cpp
void FileLaunch(fmx::Handle argument, fmx::Handle result);            // pickers_launch_win.cpp
void FileSplit(fmx::Handle argument, fmx::Handle result);             // file_split_win.cpp

}  // namespace kqfile
