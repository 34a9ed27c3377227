/*
 * Prepares the small F: drive for the full-disk tests: checks that it exists, makes and later
 * empties a folder on it for the running test, and fills the drive with one file. The fill writes
 * 4096-byte blocks until a write falls short, then cuts the file back so that exactly `room` bytes
 * are free again.
 */
#include "full_disk.h"

#include "plugin_test.h"

namespace kqtest {
namespace {

const char kSmallDrive[] = "F:\\";

}  // namespace

// A drive letter with no root folder reports DRIVE_NO_ROOT_DIR; any other drive type counts as
// present.
bool HasSmallDrive() { return GetDriveTypeA(kSmallDrive) != DRIVE_NO_ROOT_DIR; }

std::string FolderOnSmallDrive() {
    const std::string folder =
        std::string(kSmallDrive) + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    EXPECT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
    return folder;
}

void RemoveSmallDriveFolder(const std::string& folder) {
    for (const std::string& name : ListFolder(folder)) {
        const std::string path = folder + "\\" + name;
        // Attributes go back to normal first, or a read-only file could not be deleted.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
    }
    RemoveDirectoryA(folder.c_str());
}

::testing::AssertionResult FillSmallDriveLeaving(const std::string& fillPath, DWORD room) {
    HANDLE file = CreateFileA(fillPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return ::testing::AssertionFailure() << "cannot create " << fillPath;
    const std::string block(4096, 'f');
    DWORD written = 0;
    // Bounded: a drive that takes 4 MiB is not the small one.
    for (int blocks = 0; blocks < 1024; ++blocks)
        if (!WriteFile(file, block.data(), static_cast<DWORD>(block.size()), &written, nullptr) ||
            written != block.size())
            break;
    LARGE_INTEGER size;
    const bool sized = GetFileSizeEx(file, &size) != 0;
    bool cut = false;
    // Cutting the end returns `room` bytes to the drive. For example, a file that reached
    // 1,040,384 bytes with room 8192 ends at 1,032,192. A file no larger than `room` counts as a
    // failure.
    if (sized && size.QuadPart > room) {
        LARGE_INTEGER end = size;
        end.QuadPart -= room;
        cut = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    }
    CloseHandle(file);
    if (!sized || !cut) return ::testing::AssertionFailure() << "could not leave " << room << " bytes";
    // 1024 blocks of 4096 bytes make exactly 4 MiB, so a file this size means no write ever hit a
    // full drive.
    if (size.QuadPart >= (4LL << 20)) return ::testing::AssertionFailure() << "the drive is not small";
    return ::testing::AssertionSuccess();
}

}  // namespace kqtest
