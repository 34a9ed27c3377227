/*
 * Maps a file-error cause to an English template holding "%1" for the path, fills in the path, and
 * cuts the description to kMaxDescription characters.
 */
#include "error_text.h"

#include <utility>

namespace kqurl {

const char* FileCauseText(FileCause cause) {
    switch (cause) {
        case FileCause::kNone: return "No error occurred.";
        case FileCause::kGeneric: return "An unknown error occurred while accessing %1.";
        case FileCause::kFileNotFound: return "%1 was not found.";
        case FileCause::kBadPath: return "%1 contains an invalid path.";
        case FileCause::kTooManyOpenFiles:
            return "%1 could not be opened because there are too many open files.";
        case FileCause::kAccessDenied: return "Access to %1 was denied.";
        case FileCause::kInvalidFile: return "An invalid file handle was associated with %1.";
        case FileCause::kRemoveCurrentDir:
            return "%1 could not be removed because it is the current directory.";
        case FileCause::kDirectoryFull:
            return "%1 could not be created because the directory is full.";
        case FileCause::kBadSeek: return "Seek failed on %1";
        case FileCause::kHardIO: return "A hardware I/O error was reported while accessing %1.";
        case FileCause::kSharingViolation: return "A sharing violation occurred while accessing %1.";
        case FileCause::kLockViolation: return "A locking violation occurred while accessing %1.";
        case FileCause::kDiskFull: return "Disk full while accessing %1.";
        case FileCause::kEndOfFile: return "An attempt was made to access %1 past its end.";
    }
    // A value outside the listed causes gets empty text, which FileErrorDescription returns as an
    // empty description.
    return "";
}

std::string FileErrorDescription(FileCause cause, const std::string& path) {
    std::string text = FileCauseText(cause);
    // Only the first "%1" is replaced; each template holds one.
    const size_t mark = text.find("%1");
    // The path goes in before the cut, so a 300-character path in "%1 was not found." leaves just
    // the first 253 characters of the path and none of the sentence.
    if (mark != std::string::npos) text.replace(mark, 2, path.empty() ? "an unnamed file" : path);
    return CutDescription(std::move(text));
}

std::string CutDescription(std::string text) {
    if (text.size() > kMaxDescription) text.resize(kMaxDescription);
    return text;
}

}  // namespace kqurl
