// The external functions of KQ_URL (the table is in url_plugin.cpp).
#pragma once
#include "host_record.h"

namespace urlfn {

// KQURL-Get (1): address|output file|user|password|document path -> "<<OK>>" or
// the error description.
void GetFunction(fmx::Handle argument, fmx::Handle result);
// KQURL-Read_File (3): path -> the file's content, or "<<ERROR : 2>>".
void ReadFileFunction(fmx::Handle argument, fmx::Handle result);
// KQURL-ReadUrl (4): address|user|password -> the content, or the error description.
void ReadUrlFunction(fmx::Handle argument, fmx::Handle result);
// Index 5, no name: address|form data|output file -> "<<OK>>", "<<NO OUTPUT FILE>>",
// "Retrieve Failed" or the error description of the output file.
void FormPostFunction(fmx::Handle argument, fmx::Handle result);

}  // namespace urlfn
