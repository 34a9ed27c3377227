// The small drive of the full-disk tests: F: is a 1 MiB tmpfs that
// tools/wine-env.sh mounts when the machine lets it (else the tests skip).
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace kqtest {

bool HasSmallDrive();

// A fresh folder on the small drive named after the running test.
std::string FolderOnSmallDrive();

// Removes the folder's files (read-only ones too) and the folder.
void RemoveSmallDriveFolder(const std::string& folder);

// Fills the drive with the file `fillPath`, then gives back `room` bytes: the
// drive is then full to a few pages at most.
::testing::AssertionResult FillSmallDriveLeaving(const std::string& fillPath, DWORD room);

}  // namespace kqtest
