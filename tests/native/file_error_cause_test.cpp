/*
 * Checks how numeric error codes map to small cause numbers, and the text token that carries a
 * code. One table of expected causes is checked code by code, and any code not listed must fall to
 * cause 1. A second test pins the codes on which the file and URL cause tables disagree, then
 * walks a wide range of codes to prove that they agree everywhere else.
 */
#include "file_error_cause.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// Cause 1 is the fallback: its row mixes a few listed codes with unlisted ones up to 0xFFFFFFFF,
// so any code outside the other rows must land there.
TEST(FileErrorCause, MapsEveryListedCodeAndDefaultsToGeneric) {
    const struct {
        int cause;
        std::vector<uint32_t> codes;
    } table[] = {
        {0, {0}},
        {2, {2, 6, 18, 107}},
        {3, {3, 15, 17, 34, 52, 53, 55, 67, 70, 85, 111, 123, 124, 125, 144, 154, 161, 206, 208, 267}},
        {4, {4, 36, 68, 113}},
        {5, {5, 12, 19, 29, 54, 58, 64, 65, 71, 80, 82, 86, 170, 183, 999}},
        {6, {11, 26, 60, 66, 114, 182, 191, 193}},
        {7, {16, 145}},
        {8, {62}},
        {9, {24, 25, 27, 30, 131, 132}},
        {10, {20, 21, 22, 23, 57, 59, 88, 117, 995, 996, 997}},
        {11, {32}},
        {12, {33, 108, 167}},
        {13, {39, 112}},
        {14, {38}},
        {1, {1, 7, 8, 14, 31, 87, 223, 1000, 4390, 0xFFFFFFFFu}},
    };
    for (const auto& row : table)
        for (uint32_t code : row.codes) EXPECT_EQ(row.cause, kqfile::FileErrorCause(code)) << "code " << code;
}

TEST(FileErrorCause, TokenCarriesTheNumber) {
    EXPECT_EQ("<<ERROR : 13>>", kqfile::ErrorToken(13));
    EXPECT_EQ("<<ERROR : 145>>", kqfile::ErrorToken(145));
}

// The one table answers both plug-ins; they part only on these codes, which
// KQ_File has always counted as a bad path and KQ_URL as an unknown error.
TEST(FileErrorCause, ThePlugInsDifferOnlyOnTheListedPathCodes) {
    // The constant array is copied into a vector so that it can be compared as a whole and
    // searched with std::find.
    const std::vector<uint32_t> differing(std::begin(fmx::kBadPathForFileOnly),
                                          std::end(fmx::kBadPathForFileOnly));
    EXPECT_EQ((std::vector<uint32_t>{52, 55, 70, 85, 111, 144, 154, 208, 267}), differing);
    // All codes from 0 to 19999 are tried, so a stray difference outside the pinned list is
    // caught, not only the listed ones.
    for (uint32_t code = 0; code < 20000; ++code) {
        const fmx::FileCause file = fmx::CauseOfWindowsError(code, fmx::CauseTable::kFile);
        const fmx::FileCause url = fmx::CauseOfWindowsError(code, fmx::CauseTable::kUrl);
        const bool listed = std::find(differing.begin(), differing.end(), code) != differing.end();
        if (listed) {
            EXPECT_EQ(fmx::FileCause::kBadPath, file) << "code " << code;
            EXPECT_EQ(fmx::FileCause::kGeneric, url) << "code " << code;
        } else {
            EXPECT_EQ(file, url) << "code " << code;
        }
    }
}

}  // namespace
