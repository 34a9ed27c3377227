// Owners of every kind of Windows handle the plug-ins open: each closes or
// releases its handle on every path out of a function, error paths included.
#pragma once
#include <winsock2.h>
#include <windows.h>
#include <shlobj.h>
#include <wininet.h>

#include "system_library_win.h"

namespace fmx {

// A kernel handle (a file, an event). Invalid is INVALID_HANDLE_VALUE or null.
class ScopedHandle {
public:
    explicit ScopedHandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    ~ScopedHandle() { Close(); }
    ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = INVALID_HANDLE_VALUE; }
    ScopedHandle& operator=(ScopedHandle&& other) noexcept {
        if (this != &other) {
            Close();
            handle_ = other.handle_;
            other.handle_ = INVALID_HANDLE_VALUE;
        }
        return *this;
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE get() const { return handle_; }
    // Closes now; returns 0 or the Win32 error of the close.
    DWORD Close() {
        if (!valid()) return 0;
        const BOOL ok = CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return ok ? 0 : GetLastError();
    }

private:
    HANDLE handle_;
};

// A search of FindFirstFileA; the first match is in *data when valid().
class ScopedFind {
public:
    ScopedFind(const char* pattern, WIN32_FIND_DATAA* data) : find_(FindFirstFileA(pattern, data)) {}
    ~ScopedFind() {
        if (valid()) FindClose(find_);
    }
    ScopedFind(const ScopedFind&) = delete;
    ScopedFind& operator=(const ScopedFind&) = delete;

    bool valid() const { return find_ != INVALID_HANDLE_VALUE; }
    bool Next(WIN32_FIND_DATAA* data) { return FindNextFileA(find_, data) != 0; }

private:
    HANDLE find_;
};

// A WinINet handle (session, connection, request or URL).
class ScopedInternet {
public:
    explicit ScopedInternet(HINTERNET handle = nullptr) : handle_(handle) {}
    ~ScopedInternet() { reset(nullptr); }
    ScopedInternet(const ScopedInternet&) = delete;
    ScopedInternet& operator=(const ScopedInternet&) = delete;
    HINTERNET get() const { return handle_; }
    void reset(HINTERNET handle) {
        if (handle_) InternetCloseHandle(handle_);
        handle_ = handle;
    }

private:
    HINTERNET handle_;
};

// A socket of Windows Sockets.
class ScopedSocket {
public:
    explicit ScopedSocket(SOCKET socket = INVALID_SOCKET) : socket_(socket) {}
    ~ScopedSocket() {
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
    }
    ScopedSocket(const ScopedSocket&) = delete;
    ScopedSocket& operator=(const ScopedSocket&) = delete;
    SOCKET get() const { return socket_; }

private:
    SOCKET socket_;
};

// One start of Windows Sockets 1.1, released at the end of the scope. started() is
// false when the start failed or another version answered. Never used while the
// plug-in is being loaded: starting Windows Sockets under the loader lock can
// deadlock the host.
class WinsockStartup {
public:
    WinsockStartup() {
        WSADATA data;
        if (WSAStartup(MAKEWORD(1, 1), &data) != 0) return;
        if (data.wVersion == MAKEWORD(1, 1)) started_ = true;
        else WSACleanup();
    }
    ~WinsockStartup() {
        if (started_) WSACleanup();
    }
    WinsockStartup(const WinsockStartup&) = delete;
    WinsockStartup& operator=(const WinsockStartup&) = delete;
    bool started() const { return started_; }

private:
    bool started_ = false;
};

// The shell's allocator, and an item list that the shell allocated with it.
class ShellAllocator {
public:
    ShellAllocator() {
        if (FAILED(SHGetMalloc(&malloc_))) malloc_ = nullptr;
    }
    ~ShellAllocator() {
        if (malloc_) malloc_->Release();
    }
    ShellAllocator(const ShellAllocator&) = delete;
    ShellAllocator& operator=(const ShellAllocator&) = delete;
    void Free(void* block) {
        if (malloc_) {
            malloc_->Free(block);
            return;
        }
        // The shell's allocator is the task allocator; ole32 is loaded only here, so
        // that no plug-in imports it.
        const SystemLibrary ole("ole32.dll");
        if (auto taskFree = ole.Function<void(WINAPI*)(void*)>("CoTaskMemFree")) taskFree(block);
    }

private:
    IMalloc* malloc_ = nullptr;
};

class ScopedItemList {
public:
    ScopedItemList(ShellAllocator& allocator, LPITEMIDLIST list) : allocator_(allocator), list_(list) {}
    ~ScopedItemList() {
        if (list_) allocator_.Free(list_);
    }
    ScopedItemList(const ScopedItemList&) = delete;
    ScopedItemList& operator=(const ScopedItemList&) = delete;
    LPITEMIDLIST get() const { return list_; }

private:
    ShellAllocator& allocator_;
    LPITEMIDLIST list_;
};

}  // namespace fmx
