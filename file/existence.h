// KQ_File: test, create and delete one file or folder.
#pragma once
#include "host_record.h"

namespace kqfile {

void FileExist(fmx::Handle argument, fmx::Handle result);     // index 5
void FolderExist(fmx::Handle argument, fmx::Handle result);   // index 13
void FolderCreate(fmx::Handle argument, fmx::Handle result);  // index 11
void FileDelete(fmx::Handle argument, fmx::Handle result);    // index 4
void FolderDelete(fmx::Handle argument, fmx::Handle result);  // index 12

}  // namespace kqfile
