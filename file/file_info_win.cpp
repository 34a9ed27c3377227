// KQFile-File_Info and KQFile-List_Files_and_Folders: one pass of the platform's
// file search over parameter 1.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "file_functions.h"
#include "file_info.h"
#include "host_io.h"
#include "paths_win.h"
#include "result_tokens.h"
#include "scoped_win.h"

namespace kqfile {
namespace {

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
    const std::string absolute = fmx::FullPathName(folder.empty() ? std::string(".") : folder);
    return absolute.empty() ? folder : absolute;
}

}  // namespace

void FileInfo(fmx::Handle argument, fmx::Handle result) {
    fmx::ArgumentLock lock(argument);
    const std::string pattern = fmx::Parameter(argument, 1);
    const int selector = std::atoi(fmx::Parameter(argument, 2).c_str());

    std::string output;
    {
        WIN32_FIND_DATAA data;
        fmx::ScopedFind search(pattern.c_str(), &data);
        if (!search.valid()) {
            output = fmx::kFileNotFound;
        } else {
            InfoOutput info(selector);
            do {
                info.Visit(ToEntry(data), [&] {
                    return JoinPath(AbsoluteFolder(FolderPart(pattern)),
                                              data.cFileName);
                });
            } while (search.Next(&data));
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
        WIN32_FIND_DATAA data;
        fmx::ScopedFind search(pattern.c_str(), &data);
        if (search.valid()) {
            do {
                listing.Visit(data.cFileName, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
            } while (search.Next(&data));
        }
    }
    // Every listed entry adds a name and its CR, so "longer than 1" is "anything
    // listed": an empty listing leaves the result unwritten.
    if (listing.text().size() > 1) fmx::WriteResult(result, fmx::ToHost(listing.Take()));
}

}  // namespace kqfile
