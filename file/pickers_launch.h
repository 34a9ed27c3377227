// Text work of File_Path and File_Launch: reading the file-open dialog's selection
// buffer and building the command line. Pure; the dialogs live in
// pickers_launch_win.cpp.
#pragma once
#include <cstddef>
#include <string>

namespace kqfile {

// The dialog's buffer after OK: either one full path, or the folder followed by
// the picked names, each ended by a zero byte and the list by an empty text.
// Gives the path, or "folder|name1|name2|..." in the buffer's order, however long.
// Never reads past `size` bytes; a text without its zero byte ends at `size`.
std::string JoinSelection(const char* buffer, size_t size);

// The program in double quotes, one space, the arguments (the space also when
// there are none).
std::string LaunchCommandLine(const std::string& program, const std::string& arguments);

}  // namespace kqfile
