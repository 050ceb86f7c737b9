// The system's disk: a file made afresh in an opened folder takes the place of a file or a link at its
// name, and leaves a folder or a device there as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/platform/files.hpp"
#include "tests/support/files.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

TEST(SystemDisk, AFolderAtTheNameStaysAndTheCreateFails) {
    test_support::TempDir dir;
    fs::create_directories(dir.path() / "taken" / "inside");
    const auto top = confined::open_root(dir.path(), false);
    ASSERT_TRUE(top) << top.error();
    const auto made = files::system_disk().create(*top, "taken");
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error(), std::make_error_code(std::errc::is_a_directory).message());
    EXPECT_TRUE(fs::is_directory(dir.path() / "taken" / "inside"));
}

#ifndef _WIN32
// A device named as the file is refused, never removed: as the superuser the removal would take the
// device from the whole system. The device is a stand-in made in the test's own folder, which only the
// superuser may make.
TEST(SystemDisk, ADeviceAtTheNameStaysAndIsRefused) {
    struct Case {
        const char* name;
        mode_t kind;
        dev_t device;
    };
    const Case cases[] = {
        {"a character device", S_IFCHR, test_support::stand_in_device()},
        {"a block device", S_IFBLK, test_support::stand_in_device()},
    };
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser may make a device";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempDir dir;
        const fs::path device = dir.path() / "device";
        ASSERT_EQ(::mknod(device.c_str(), c.kind | 0600, c.device), 0);
        const auto top = confined::open_root(dir.path(), false);
        ASSERT_TRUE(top) << top.error();
        const auto made = files::system_disk().create(*top, "device");
        struct stat st {};
        EXPECT_TRUE(::lstat(device.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == c.kind) << "the device was removed";
        ASSERT_FALSE(made);
        EXPECT_EQ(made.error(), "not a regular file");
    }
}
#endif

}  // namespace
