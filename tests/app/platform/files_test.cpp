// The system's disk: a file made afresh takes the place of a file or a link at its name, and leaves a
// folder or a device there as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/platform/files.hpp"
#include "tests/support/files.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

namespace {

namespace fs = std::filesystem;

TEST(SystemDisk, AFolderAtTheNameStaysAndTheCreateFails) {
    test_support::TempDir dir;
    fs::create_directories(dir.path() / "taken" / "inside");
    const auto made = files::system_disk().create(dir.path() / "taken");
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error(), std::make_error_code(std::errc::is_a_directory).message());
    EXPECT_TRUE(fs::is_directory(dir.path() / "taken" / "inside"));
}

#ifndef _WIN32
// A device named as the file is refused, never removed: as the superuser the removal would take the
// device from the whole system.
TEST(SystemDisk, ADeviceAtTheNameStaysAndIsRefused) {
    const fs::path null_device = "/dev/null";
    const auto made = files::system_disk().create(null_device);
    struct stat st {};
    const bool still_there = ::lstat(null_device.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
    if (!still_there) {
        // Put back what was taken, so that the rest of the machine keeps working.
        ::unlink(null_device.c_str());
        ::mknod(null_device.c_str(), S_IFCHR | 0666, makedev(1, 3));
        ::chmod(null_device.c_str(), 0666);
    }
    EXPECT_TRUE(still_there) << "the device was removed";
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error(), "not a regular file");
}
#endif

}  // namespace
