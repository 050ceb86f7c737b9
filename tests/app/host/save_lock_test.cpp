// The game's hold on its save folder: taken beside the save (the folder made when missing, nothing else
// written), a second hold refused with the folder named, and a folder that cannot hold the lock leaving
// the game to start as it always did.
#include "app/host/save_lock.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/files.hpp"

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
        std::function<void(const TempDir&)> make;
    };
    const std::vector<Case> cases = {
        {"a file where the save folder should be", [](const TempDir& d) { d.write("tavvik", "a file"); }},
        {"a folder where the lock file should be",
         [](const TempDir& d) { fs::create_directories(d.path() / "tavvik" / "save.lock"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir data;
        c.make(data);
        const std::string save = utf8(data.path() / "tavvik" / "save.nota");
        const Result<file_lock::Lock> first = save_lock::hold(save);
        ASSERT_TRUE(first) << first.error();
        EXPECT_FALSE(first->held());
        // Nor does a second game find anything held.
        EXPECT_TRUE(save_lock::hold(save));
    }
}

}  // namespace
