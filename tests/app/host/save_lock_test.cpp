// The game's hold on its save folder: taken beside the save (the folder made when missing, nothing else
// written), a second hold refused with the folder named, and a folder that cannot hold the lock leaving
// the game to start as it always did.
#include "app/host/save_lock.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/files.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using test_support::utf8;

TEST(SaveLock, TheGameHoldsItsSaveFolderAndASecondGameIsRefusedWithTheFolderNamed) {
    TempDir data;
    const fs::path folder = data.path() / "tavvik";
    const std::string save = utf8(folder / "save.nota");

    Result<file_lock::Lock> first = save_lock::hold(save);
    ASSERT_TRUE(first) << first.error();
    EXPECT_TRUE(first->held());
    // The missing folder was made for the lock; no save was written.
    EXPECT_EQ(test_support::names_in(folder), std::vector<std::string>{"save.lock"});

    const Result<file_lock::Lock> second = save_lock::hold(save);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "het spel draait al met de opslag in " + utf8(folder));
    EXPECT_EQ(test_support::names_in(folder), std::vector<std::string>{"save.lock"});

    *first = file_lock::Lock();
    const Result<file_lock::Lock> after = save_lock::hold(save);
    ASSERT_TRUE(after) << after.error();
    EXPECT_TRUE(after->held());
}

TEST(SaveLock, AFolderThatCannotHoldTheLockLetsTheGameStartUnguarded) {
    struct Case {
        const char* name;
        std::function<bool(const TempDir&)> make;  // false: cannot be shown here, skipped
    };
    const std::vector<Case> cases = {
        {"a file where the save folder should be", [](const TempDir& d) {
             d.write("tavvik", "a file");
             return true;
         }},
#ifndef _WIN32
        // The superuser writes into a read-only folder all the same: then there is nothing to show.
        {"a read-only folder without the lock file",
         [](const TempDir& d) {
             fs::create_directories(d.path() / "tavvik");
             fs::permissions(d.path() / "tavvik", fs::perms::owner_read | fs::perms::owner_exec);
             return geteuid() != 0;
         }},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir data;
        if (!c.make(data)) {
            std::printf("skipped: %s\n", c.name);
            continue;
        }
        const std::string save = utf8(data.path() / "tavvik" / "save.nota");
        const Result<file_lock::Lock> first = save_lock::hold(save);
        ASSERT_TRUE(first) << first.error();
        EXPECT_FALSE(first->held());
        // Nor does a second game find anything held.
        EXPECT_TRUE(save_lock::hold(save));
        std::error_code ec;  // nothing to give back where no folder was made
        fs::permissions(data.path() / "tavvik", fs::perms::owner_all, fs::perm_options::add, ec);
    }
}

// Something other than a regular file at the lock's name would let every game start unseen: the start is
// refused with the lock's path named, and what stands there stays as it is.
TEST(SaveLock, SomethingOtherThanAFileAtTheLockNameRefusesTheStartNamingIt) {
    struct Case {
        const char* name;
        std::function<bool(const fs::path& lock)> make;  // false: cannot be made here, skipped
    };
    const std::vector<Case> cases = {
        {"a folder", [](const fs::path& l) { return fs::create_directories(l / "inside"); }},
#ifndef _WIN32
        {"a pipe", [](const fs::path& l) { return mkfifo(l.c_str(), 0600) == 0; }},
        {"a link to nothing",
         [](const fs::path& l) {
             std::error_code ec;
             fs::create_symlink(l.parent_path() / "elsewhere", l, ec);
             return !ec;
         }},
        // A stand-in for a device, made in the test's own folder; only the superuser may make one.
        {"a device", [](const fs::path& l) { return geteuid() == 0 && mknod(l.c_str(), S_IFCHR | 0600, test_support::stand_in_device()) == 0; }},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir data;
        const fs::path folder = data.path() / "tavvik";
        fs::create_directories(folder);
        if (!c.make(folder / "save.lock")) {
            std::printf("skipped: %s cannot be made here\n", c.name);
            continue;
        }
        const std::vector<std::string> before = test_support::names_in(folder);
        const Result<file_lock::Lock> held = save_lock::hold(utf8(folder / "save.nota"));
        ASSERT_FALSE(held);
        EXPECT_EQ(held.error(), utf8(folder / "save.lock") + ": not a regular file");
        EXPECT_EQ(test_support::names_in(folder), before);
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(folder / "save.lock")));
    }
}

}  // namespace
