// KQFile-File_Info and KQFile-List_Files_and_Folders: one pass of the platform's
// file search over parameter 1.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "file_functions.h"
#include "file_info.h"
#include "host_io.h"

namespace kqfile {
namespace {

// A find-first/find-next search, closed on every way out.
class FileSearch {
public:
    explicit FileSearch(const std::string& pattern)
        : handle_(FindFirstFileA(pattern.c_str(), &data_)) {}
    ~FileSearch() {
        if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
    }
    FileSearch(const FileSearch&) = delete;
    FileSearch& operator=(const FileSearch&) = delete;

    bool found() const { return handle_ != INVALID_HANDLE_VALUE; }
    const WIN32_FIND_DATAA& entry() const { return data_; }
    bool Next() { return FindNextFileA(handle_, &data_) != 0; }

private:
    WIN32_FIND_DATAA data_;
    HANDLE handle_;
};

// UTC file time to local calendar time; a zero time means the file system keeps
// none, so it is unavailable too.
LocalTime ToLocal(const FILETIME& utc) {
    LocalTime time;
    if (utc.dwLowDateTime == 0 && utc.dwHighDateTime == 0) return time;
    FILETIME local;
    SYSTEMTIME calendar;
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &calendar))
        return time;
    time.valid = true;
    time.year = calendar.wYear;
    time.month = calendar.wMonth;
    time.day = calendar.wDay;
    time.hour = calendar.wHour;
    time.minute = calendar.wMinute;
    time.second = calendar.wSecond;
    return time;
}

Entry ToEntry(const WIN32_FIND_DATAA& data) {
    Entry entry;
    entry.name = data.cFileName;
    entry.attributes = data.dwFileAttributes;
    entry.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    entry.created = ToLocal(data.ftCreationTime);
    entry.accessed = ToLocal(data.ftLastAccessTime);
    entry.written = ToLocal(data.ftLastWriteTime);
    return entry;
}

// The absolute form of a folder ("" is the current folder); the text as given
// when the platform cannot make it absolute.
std::string AbsoluteFolder(const std::string& folder) {
    const std::string path = folder.empty() ? std::string(".") : folder;
    const DWORD needed = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return folder;
    std::string absolute(needed, '\0');
    const DWORD length = GetFullPathNameA(path.c_str(), needed, &absolute[0], nullptr);
    if (length == 0 || length >= needed) return folder;
    absolute.resize(length);
    return absolute;
}

}  // namespace

void FileInfo(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string pattern = fmx::Parameter(argument, 1);
    const int selector = std::atoi(fmx::Parameter(argument, 2).c_str());

    std::string output;
    {
        FileSearch search(pattern);
        if (!search.found()) {
            output = kNotFound;
        } else {
            InfoOutput info(selector);
            do {
                const WIN32_FIND_DATAA& data = search.entry();
                info.Visit(ToEntry(data), [&] {
                    return JoinPath(AbsoluteFolder(FolderPart(pattern)),
                                              data.cFileName);
                });
            } while (search.Next());
            output = info.text();
        }
    }
    if (!output.empty()) fmx::WriteResult(result, fmx::ToHost(output));
}

void ListFilesAndFolders(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string pattern = fmx::Parameter(argument, 1);
    const int mode = std::atoi(fmx::Parameter(argument, 2).c_str());
    Listing listing(mode, fmx::Parameter(argument, 3));
    {
        FileSearch search(pattern);
        if (search.found()) {
            do {
                const WIN32_FIND_DATAA& data = search.entry();
                listing.Visit(data.cFileName, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
            } while (search.Next());
        }
    }
    if (listing.text().size() > 1) fmx::WriteResult(result, fmx::ToHost(listing.Take()));
}

}  // namespace kqfile
