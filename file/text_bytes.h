// Byte forms of the texts that File_Append and File_Create2 write.
#pragma once
#include <string>

namespace kqfile {

// Every CR becomes CR LF (a CR LF already present becomes CR LF LF).
std::string CrToCrLf(const std::string& text);

// A UTF-16LE text file as File_Create2 writes it: the byte-order mark FF FE, then
// every code unit of `units` (which ends with its terminating zero unit) in
// little-endian order, each LF written as CR LF.
std::string Utf16TextFileBytes(const std::u16string& units);

}  // namespace kqfile
