// The external functions of KQ_URL in index order (the table is in
// url_plugin.cpp). Each line: index, name, parameters -> result. Index 2 is
// reserved and routed to no function.
#pragma once
#include "host_record.h"

namespace kqurl {

// 1 KQURL-Get: address|output file|user|password|document path -> "<<OK>>" or the
// error description (url_functions_win.cpp)
void GetFunction(fmx::Handle argument, fmx::Handle result);
// 3 KQURL-Read_File: path -> the file's content, or "<<ERROR : 2>>" (url_functions_win.cpp)
void ReadFileFunction(fmx::Handle argument, fmx::Handle result);
// 4 KQURL-ReadUrl: address|user|password -> the content, or the error description
// (url_functions_win.cpp)
void ReadUrlFunction(fmx::Handle argument, fmx::Handle result);
// 5 KQURL-Post: address|form data|output file -> "<<OK>>", "<<NO OUTPUT FILE>>",
// "Retrieve Failed" or the error description of the output file (url_functions_win.cpp)
void FormPostFunction(fmx::Handle argument, fmx::Handle result);

}  // namespace kqurl
