// File locks: one holder at a time, the lock going with its holder; what cannot hold a lock fails and is
// never taken for a held one. That the system takes a lock back from a killed process is shown with the
// game itself (save_lock_display_test).
#include "app/platform/file_lock.hpp"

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
using file_lock::Outcome;
using test_support::TempDir;

TEST(FileLock, AHeldFileRefusesEveryOtherTakeUntilItsLockIsDropped) {
    TempDir dir;
    const fs::path file = dir.path() / "game.lock";
    dir.write("game.lock", "left as it is");

    file_lock::Taken first = file_lock::take(file);
    ASSERT_EQ(first.outcome, Outcome::Held) << first.error;
    EXPECT_TRUE(first.lock.held());

    // Another open of the file, in this process as in any other, finds it held.
    file_lock::Taken second = file_lock::take(file);
    EXPECT_EQ(second.outcome, Outcome::Busy);
    EXPECT_FALSE(second.lock.held());
    EXPECT_EQ(second.error, "");

    // A moved lock is still the one lock; dropping it frees the file.
    {
        file_lock::Lock moved = std::move(first.lock);
        EXPECT_FALSE(first.lock.held());
        EXPECT_TRUE(moved.held());
        EXPECT_EQ(file_lock::take(file).outcome, Outcome::Busy);
    }
    file_lock::Taken again = file_lock::take(file);
    EXPECT_EQ(again.outcome, Outcome::Held) << again.error;
    EXPECT_EQ(test_support::read_all(file), "left as it is");

    // A missing file is made, empty.
    const fs::path fresh = dir.path() / "fresh.lock";
    EXPECT_EQ(file_lock::take(fresh).outcome, Outcome::Held);
    EXPECT_TRUE(fs::is_regular_file(fresh));
    EXPECT_EQ(fs::file_size(fresh), 0u);
}

TEST(FileLock, WhatCannotHoldALockFailsWithTheReasonAndIsNeverTakenForHeld) {
    struct Case {
        const char* name;
        const char* file;                               // the lock file, in the test's folder
        std::function<bool(const fs::path& dir)> make;  // sets the folder up; false: cannot here, skipped
        Outcome outcome;
        std::vector<std::string> after;  // the folder's entries afterwards
    };
    const std::vector<Case> cases = {
        {"a missing folder", "missing/game.lock", [](const fs::path&) { return true; }, Outcome::Failed, {}},
        {"a folder at the path", "game.lock", [](const fs::path& d) { return fs::create_directory(d / "game.lock"); },
         Outcome::NotAFile, {"game.lock"}},
#ifndef _WIN32
        // Opening a pipe for reading would wait for a writer.
        {"a pipe at the path", "game.lock", [](const fs::path& d) { return mkfifo((d / "game.lock").c_str(), 0600) == 0; },
         Outcome::NotAFile, {"game.lock"}},
        // A link is not followed: its missing target is not made.
        {"a link to nothing at the path", "game.lock",
         [](const fs::path& d) {
             std::error_code ec;
             fs::create_symlink(d / "target", d / "game.lock", ec);
             return !ec;
         },
         Outcome::NotAFile, {"game.lock"}},
        {"a link to a file at the path", "game.lock",
         [](const fs::path& d) {
             test_support::write_plain(d / "target", "");
             std::error_code ec;
             fs::create_symlink(d / "target", d / "game.lock", ec);
             return !ec;
         },
         Outcome::NotAFile, {"game.lock", "target"}},
        // A stand-in for a terminal-like device, made here; only the superuser may make one.
        {"a device at the path", "game.lock",
         [](const fs::path& d) { return geteuid() == 0 && mknod((d / "game.lock").c_str(), S_IFCHR | 0600, test_support::stand_in_device()) == 0; },
         Outcome::NotAFile, {"game.lock"}},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (!c.make(dir.path())) {
            std::printf("skipped: %s cannot be made here\n", c.name);
            continue;
        }
        const file_lock::Taken t = file_lock::take(dir.path() / fs::path(c.file));
        EXPECT_EQ(t.outcome, c.outcome);
        EXPECT_FALSE(t.lock.held());
        if (c.outcome == Outcome::NotAFile) EXPECT_EQ(t.error, "not a regular file");
        else EXPECT_NE(t.error, "");
        EXPECT_EQ(test_support::names_in(dir.path()), c.after);
    }
}

}  // namespace
