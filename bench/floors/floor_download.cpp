// The least a Windows program does to fetch an address with WinINet, with the
// flags of the plug-in's calls (nothing written to the Internet cache): into a file (get) or into memory and out to stdout
// (read); get-cached downloads with the flags that also write the Internet cache;
// get-flushed flushes the file to the disk before closing it, as KQURL-Get does
// before its download takes the output file's place.
// usage: floor_download get|get-cached|get-flushed URL FILE | floor_download read URL
#include <windows.h>
#include <wininet.h>

#include <cstring>
#include <string>

int main(int argc, char** argv) {
    const bool cached = argc == 4 && std::strcmp(argv[1], "get-cached") == 0;
    const bool flushed = argc == 4 && std::strcmp(argv[1], "get-flushed") == 0;
    const bool get = cached || flushed || (argc == 4 && std::strcmp(argv[1], "get") == 0);
    const bool read = argc == 3 && std::strcmp(argv[1], "read") == 0;
    if (!get && !read) return 2;
    HINTERNET session = InternetOpenA("floor", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (!session) return 1;
    const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_TRANSFER_BINARY | (cached ? 0 : INTERNET_FLAG_NO_CACHE_WRITE);
    HINTERNET url = InternetOpenUrlA(session, argv[2], nullptr, 0, flags, 0);
    if (!url) return 1;
    HANDLE out = get ? CreateFileA(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr)
                     : GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == INVALID_HANDLE_VALUE) return 1;
    std::string content;
    static char block[1 << 16];
    DWORD got = 0, written = 0;
    while (InternetReadFile(url, block, sizeof block, &got) && got > 0) {
        if (get) {
            if (!WriteFile(out, block, got, &written, nullptr)) return 1;
        } else {
            content.append(block, got);
        }
    }
    if (read) WriteFile(out, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    if (flushed && !FlushFileBuffers(out)) return 1;
    if (get) CloseHandle(out);
    InternetCloseHandle(url);
    InternetCloseHandle(session);
    return 0;
}
