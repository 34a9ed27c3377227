/*
 * Maps a Windows error code to a FileCause by a linear scan of inclusive code ranges. Codes the
 * ranges miss fall through to a short list that counts as a bad path only for the file table, and
 * everything else is generic. Zero is checked first, so it never reaches the scan.
 */
#include "error_cause.h"

namespace fmx {
namespace {

// One inclusive range of codes and its cause; a single code has first equal to last, and {20, 23}
// covers four codes.
struct CauseRow {
    uint32_t first;
    uint32_t last;  // inclusive
    FileCause cause;
};

using C = FileCause;
// Rows ascend without overlap, so at most one row covers any code; no row covers a code of
// kBadPathForFileOnly.
const CauseRow kCauses[] = {
    {2, 2, C::kFileNotFound},       {3, 3, C::kBadPath},          {4, 4, C::kTooManyOpenFiles},
    {5, 5, C::kAccessDenied},       {6, 6, C::kFileNotFound},     {11, 11, C::kInvalidFile},
    {12, 12, C::kAccessDenied},     {15, 15, C::kBadPath},        {16, 16, C::kRemoveCurrentDir},
    {17, 17, C::kBadPath},          {18, 18, C::kFileNotFound},   {19, 19, C::kAccessDenied},
    {20, 23, C::kHardIO},           {24, 25, C::kBadSeek},        {26, 26, C::kInvalidFile},
    {27, 27, C::kBadSeek},          {29, 29, C::kAccessDenied},   {30, 30, C::kBadSeek},
    {32, 32, C::kSharingViolation}, {33, 33, C::kLockViolation},  {34, 34, C::kBadPath},
    {36, 36, C::kTooManyOpenFiles}, {38, 38, C::kEndOfFile},      {39, 39, C::kDiskFull},
    {53, 53, C::kBadPath},          {54, 54, C::kAccessDenied},   {57, 57, C::kHardIO},
    {58, 58, C::kAccessDenied},     {59, 59, C::kHardIO},         {60, 60, C::kInvalidFile},
    {62, 62, C::kDirectoryFull},    {64, 65, C::kAccessDenied},   {66, 66, C::kInvalidFile},
    {67, 67, C::kBadPath},          {68, 68, C::kTooManyOpenFiles}, {71, 71, C::kAccessDenied},
    {80, 80, C::kAccessDenied},     {82, 82, C::kAccessDenied},   {86, 86, C::kAccessDenied},
    {88, 88, C::kHardIO},           {107, 107, C::kFileNotFound}, {108, 108, C::kLockViolation},
    {112, 112, C::kDiskFull},       {113, 113, C::kTooManyOpenFiles}, {114, 114, C::kInvalidFile},
    {117, 117, C::kHardIO},         {123, 125, C::kBadPath},      {131, 132, C::kBadSeek},
    {145, 145, C::kRemoveCurrentDir}, {161, 161, C::kBadPath},    {167, 167, C::kLockViolation},
    {170, 170, C::kAccessDenied},   {182, 182, C::kInvalidFile},  {183, 183, C::kAccessDenied},
    {191, 191, C::kInvalidFile},    {193, 193, C::kInvalidFile},  {206, 206, C::kBadPath},
    {995, 997, C::kHardIO},         {999, 999, C::kAccessDenied},
};

}  // namespace

// Network names and folders that cannot be reached or used.
const uint32_t kBadPathForFileOnly[9] = {52, 55, 70, 85, 111, 144, 154, 208, 267};

// Example: 22 falls in {20, 23} and gives kHardIO for either table.
FileCause CauseOfWindowsError(uint32_t code, CauseTable table) {
    if (code == 0) return C::kNone;
    for (const CauseRow& row : kCauses)
        if (code >= row.first && code <= row.last) return row.cause;
    // Reached only after the scan misses: with CauseTable::kFile, 267 gives kBadPath, with kUrl it
    // gives kGeneric.
    if (table == CauseTable::kFile)
        for (uint32_t listed : kBadPathForFileOnly)
            if (code == listed) return C::kBadPath;
    return C::kGeneric;
}

}  // namespace fmx
