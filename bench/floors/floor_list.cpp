// The least a Windows program does to list a folder: FindFirstFileA and
// FindNextFileA over the pattern, the names kept in one growing buffer and
// written out once. usage: floor_list PATTERN
#include <windows.h>

#include <string>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA(argv[1], &entry);
    if (find == INVALID_HANDLE_VALUE) return 1;
    std::string names;
    do {
        names += entry.cFileName;
        names += '\r';
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), names.data(), static_cast<DWORD>(names.size()), &written, nullptr);
    return 0;
}
