#include "error_text.h"

#include <utility>

namespace urlerr {

namespace {

struct ErrorRow {
    uint32_t first;
    uint32_t last;
    FileCause cause;
};

// Windows error numbers (ranges inclusive) and the cause each one reports.
const ErrorRow kCauses[] = {
    {2, 2, FileCause::kFileNotFound},       {3, 3, FileCause::kBadPath},
    {4, 4, FileCause::kTooManyOpenFiles},   {5, 5, FileCause::kAccessDenied},
    {6, 6, FileCause::kFileNotFound},       {11, 11, FileCause::kInvalidFile},
    {12, 12, FileCause::kAccessDenied},     {15, 15, FileCause::kBadPath},
    {16, 16, FileCause::kRemoveCurrentDir}, {17, 17, FileCause::kBadPath},
    {18, 18, FileCause::kFileNotFound},     {19, 19, FileCause::kAccessDenied},
    {20, 23, FileCause::kHardIO},           {24, 25, FileCause::kBadSeek},
    {26, 26, FileCause::kInvalidFile},      {27, 27, FileCause::kBadSeek},
    {29, 29, FileCause::kAccessDenied},     {30, 30, FileCause::kBadSeek},
    {32, 32, FileCause::kSharingViolation}, {33, 33, FileCause::kLockViolation},
    {34, 34, FileCause::kBadPath},          {36, 36, FileCause::kTooManyOpenFiles},
    {38, 38, FileCause::kEndOfFile},        {39, 39, FileCause::kDiskFull},
    {53, 53, FileCause::kBadPath},          {54, 54, FileCause::kAccessDenied},
    {57, 57, FileCause::kHardIO},           {58, 58, FileCause::kAccessDenied},
    {59, 59, FileCause::kHardIO},           {60, 60, FileCause::kInvalidFile},
    {62, 62, FileCause::kDirectoryFull},    {64, 65, FileCause::kAccessDenied},
    {66, 66, FileCause::kInvalidFile},      {67, 67, FileCause::kBadPath},
    {68, 68, FileCause::kTooManyOpenFiles}, {71, 71, FileCause::kAccessDenied},
    {80, 80, FileCause::kAccessDenied},     {82, 82, FileCause::kAccessDenied},
    {86, 86, FileCause::kAccessDenied},     {88, 88, FileCause::kHardIO},
    {107, 107, FileCause::kFileNotFound},   {108, 108, FileCause::kLockViolation},
    {112, 112, FileCause::kDiskFull},       {113, 113, FileCause::kTooManyOpenFiles},
    {114, 114, FileCause::kInvalidFile},    {117, 117, FileCause::kHardIO},
    {123, 125, FileCause::kBadPath},        {131, 132, FileCause::kBadSeek},
    {145, 145, FileCause::kRemoveCurrentDir}, {161, 161, FileCause::kBadPath},
    {167, 167, FileCause::kLockViolation},  {170, 170, FileCause::kAccessDenied},
    {182, 182, FileCause::kInvalidFile},    {183, 183, FileCause::kAccessDenied},
    {191, 191, FileCause::kInvalidFile},    {193, 193, FileCause::kInvalidFile},
    {206, 206, FileCause::kBadPath},        {995, 997, FileCause::kHardIO},
    {999, 999, FileCause::kAccessDenied},
};

}  // namespace

FileCause CauseOfWindowsError(uint32_t error) {
    if (error == 0) return FileCause::kNone;
    for (const ErrorRow& row : kCauses)
        if (error >= row.first && error <= row.last) return row.cause;
    return FileCause::kGeneric;
}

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
    return "";
}

std::string FileErrorDescription(FileCause cause, const std::string& path) {
    std::string text = FileCauseText(cause);
    const size_t mark = text.find("%1");
    if (mark != std::string::npos) text.replace(mark, 2, path.empty() ? "an unnamed file" : path);
    return CutDescription(std::move(text));
}

std::string CutDescription(std::string text) {
    if (text.size() > kMaxDescription) text.resize(kMaxDescription);
    return text;
}

}  // namespace urlerr
