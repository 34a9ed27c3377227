// KQ_File: read a file into the result, write a text into a file, replace a text
// throughout a file.
#pragma once
#include "host_record.h"

namespace kqfile {

void FileRead(fmx::Handle argument, fmx::Handle result);     // index 10
void FileCreate(fmx::Handle argument, fmx::Handle result);   // index 3
void FileCreate2(fmx::Handle argument, fmx::Handle result);  // index 20
void FileAppend(fmx::Handle argument, fmx::Handle result);   // index 17
void FileReplace(fmx::Handle argument, fmx::Handle result);  // index 19

}  // namespace kqfile
