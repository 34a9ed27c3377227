// The error descriptions for a failed file operation.
#include <gtest/gtest.h>

#include <string>

#include "error_text.h"

namespace {

using kqurl::FileCause;

TEST(FileErrorCause, EveryListedNumberReachesItsCause) {
    const struct {
        FileCause cause;
        std::initializer_list<uint32_t> errors;
    } rows[] = {
        {FileCause::kNone, {0}},
        {FileCause::kFileNotFound, {2, 6, 18, 107}},
        {FileCause::kBadPath, {3, 15, 17, 34, 53, 67, 123, 124, 125, 161, 206}},
        {FileCause::kTooManyOpenFiles, {4, 36, 68, 113}},
        {FileCause::kAccessDenied, {5, 12, 19, 29, 54, 58, 64, 65, 71, 80, 82, 86, 170, 183, 999}},
        {FileCause::kInvalidFile, {11, 26, 60, 66, 114, 182, 191, 193}},
        {FileCause::kRemoveCurrentDir, {16, 145}},
        {FileCause::kDirectoryFull, {62}},
        {FileCause::kBadSeek, {24, 25, 27, 30, 131, 132}},
        {FileCause::kHardIO, {20, 21, 22, 23, 57, 59, 88, 117, 995, 996, 997}},
        {FileCause::kSharingViolation, {32}},
        {FileCause::kLockViolation, {33, 108, 167}},
        {FileCause::kDiskFull, {39, 112}},
        {FileCause::kEndOfFile, {38}},
        {FileCause::kGeneric, {1, 7, 31, 35, 122, 126, 998, 1000, 12029, 0xFFFFFFFFu}},
    };
    for (const auto& row : rows)
        for (uint32_t error : row.errors)
            EXPECT_EQ(row.cause, kqurl::CauseOfWindowsError(error)) << "error " << error;
}

TEST(FileErrorDescription, PutsThePathInPlaceOfTheMark) {
    EXPECT_EQ("C:\\No\\x.txt contains an invalid path.",
              kqurl::FileErrorDescription(FileCause::kBadPath, "C:\\No\\x.txt"));
    EXPECT_EQ("Access to an unnamed file was denied.",
              kqurl::FileErrorDescription(FileCause::kAccessDenied, ""));
    EXPECT_EQ("No error occurred.", kqurl::FileErrorDescription(FileCause::kNone, "p"));
    // A "%1" inside the path is not filled in again.
    EXPECT_EQ("%1 was not found.", kqurl::FileErrorDescription(FileCause::kFileNotFound, "%1"));
}

TEST(FileErrorDescription, IsCutAt253Characters) {
    const std::string path(300, 'p');
    const std::string text = kqurl::FileErrorDescription(FileCause::kDiskFull, path);
    EXPECT_EQ(253u, text.size());
    EXPECT_EQ("Disk full while accessing " + path.substr(0, 253 - 26), text);
    EXPECT_EQ(std::string(253, 'x'), kqurl::CutDescription(std::string(254, 'x')));
    EXPECT_EQ("short", kqurl::CutDescription("short"));
}

}  // namespace
