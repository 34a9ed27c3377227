// The least a Windows program does per existence test: FindFirstFileA and
// FindClose, repeated N times in one process; the loop's own time on stderr.
// usage: floor_exist N PATH
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const long n = std::strtol(argv[1], nullptr, 10);
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    int found = 0;
    for (long i = 0; i < n; ++i) {
        WIN32_FIND_DATAA entry;
        HANDLE find = FindFirstFileA(argv[2], &entry);
        if (find != INVALID_HANDLE_VALUE) {
            ++found;
            FindClose(find);
        }
    }
    QueryPerformanceCounter(&end);
    std::fprintf(stderr, "time: %.9f s\n", double(end.QuadPart - start.QuadPart) / frequency.QuadPart);
    std::printf("%d\n", found);
    return 0;
}
