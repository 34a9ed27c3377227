// The least a Windows program does to read a file into memory and hand it on:
// one ReadFile of the whole file into a fresh buffer, one WriteFile of it to
// stdout. usage: floor_read FILE
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    HANDLE file = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size) || size.QuadPart > 0x7FFFFFF0) return 1;
    const DWORD n = static_cast<DWORD>(size.QuadPart);
    char* data = static_cast<char*>(VirtualAlloc(nullptr, n + 1, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    DWORD got = 0, written = 0;
    if (!data || !ReadFile(file, data, n, &got, nullptr)) return 1;
    CloseHandle(file);
    if (!WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), data, got, &written, nullptr) || written != got) return 1;
    return 0;
}
