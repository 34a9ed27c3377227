#include "file_io_win.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <new>

#include "file_error_cause.h"
#include "paths_win.h"

namespace kqfile {
namespace {

// The most a file may hold to be taken into memory (the result length is a 32-bit
// signed number); a 32-bit process usually runs out of address space earlier.
const ULONGLONG kMaxInMemory = 0x7FFFFFF0;
// Reads and writes go in pieces of this size: no call is too large for a network
// drive, none is per byte.
const DWORD kChunk = 16 * 1024 * 1024;

}  // namespace

using fmx::FailureCode;

ScopedHandle OpenChecked(const std::string& path, DWORD access, DWORD share, DWORD disposition,
                         DWORD* error) {
    *error = 0;
    if (path.size() >= MAX_PATH) {
        *error = ERROR_FILENAME_EXCED_RANGE;
        return ScopedHandle();
    }
    // The ANSI function with a MAX_PATH buffer on purpose (not fmx::FullPathName):
    // an absolute form of 260 characters or more is refused like a long path.
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    if (length == 0) {
        *error = FailureCode();
        return ScopedHandle();
    }
    if (length >= MAX_PATH) {
        *error = ERROR_FILENAME_EXCED_RANGE;
        return ScopedHandle();
    }
    if (!PathIsUNCA(full)) {
        char root[MAX_PATH + 1];
        lstrcpynA(root, full, MAX_PATH);
        PathStripToRootA(root);
        PathAddBackslashA(root);
        if (!GetVolumeInformationA(root, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0)) {
            *error = FailureCode();
            return ScopedHandle();
        }
    }
    // Inheritable, as the C runtime's open made the handles these functions were
    // first written with: kept so that nothing a caller can see changes. The
    // handle lives for one call on the host's thread; only a process that the
    // host starts from another thread meanwhile could inherit it.
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    ScopedHandle file(CreateFileA(path.c_str(), access, share, &inheritable, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) *error = FailureCode();
    return file;
}

DWORD ReadOnlyRefusal(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
    return (attributes & FILE_ATTRIBUTE_READONLY) ? ERROR_ACCESS_DENIED : 0;
}

DWORD SizeToHold(HANDLE file, size_t* size) {
    LARGE_INTEGER length;
    if (!GetFileSizeEx(file, &length)) return FailureCode();
    if (static_cast<ULONGLONG>(length.QuadPart) > kMaxInMemory) return ERROR_FILE_TOO_LARGE;
    *size = static_cast<size_t>(length.QuadPart);
    return 0;
}

DWORD ReadUpTo(HANDLE file, char* buffer, size_t size, size_t* got) {
    size_t done = 0;
    while (done < size) {
        const DWORD want = static_cast<DWORD>(std::min<size_t>(size - done, kChunk));
        DWORD read = 0;
        if (!ReadFile(file, buffer + done, want, &read, nullptr)) return FailureCode();
        if (read == 0) break;  // the file shrank since its size was taken
        done += read;
    }
    *got = done;
    return 0;
}

DWORD ReadWhole(HANDLE file, FileBytes* content) {
    size_t n = 0;
    if (DWORD error = SizeToHold(file, &n)) return error;
    content->data.reset(new (std::nothrow) char[n + 1]);
    if (!content->data) return ERROR_NOT_ENOUGH_MEMORY;
    size_t done = 0;
    if (DWORD error = ReadUpTo(file, content->data.get(), n, &done)) return error;
    content->data[done] = '\0';
    content->size = done;
    return 0;
}

DWORD WriteAll(HANDLE file, const char* data, size_t size) {
    while (size > 0) {
        const DWORD want = static_cast<DWORD>(std::min<size_t>(size, kChunk));
        DWORD written = 0;
        if (!WriteFile(file, data, want, &written, nullptr)) return FailureCode();
        if (written != want) return ERROR_HANDLE_DISK_FULL;
        data += written;
        size -= written;
    }
    return 0;
}

std::string CauseToken(DWORD error) { return ErrorToken(FileErrorCause(error)); }

std::string UpToZero(std::string text) {
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    return text;
}

}  // namespace kqfile
