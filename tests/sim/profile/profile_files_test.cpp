// The places of the save and position files.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "sim/base/disk.hpp"
#include "sim/profile/device.hpp"
#include "sim/profile/profile.hpp"
#include "tests/support/env.hpp"
#include "tests/support/files.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using test_support::EnvGuard;
using test_support::from_utf8;
using test_support::names_in;
using test_support::process_id;
using test_support::read_all;
using test_support::TempDir;
using test_support::utf8;
using test_support::write_plain;

namespace {

#ifdef _WIN32
// The paths are expected with the separator of the platform, so the tables below can be shared by
// Windows and the other systems.
constexpr char SEP = '\\';
#else
constexpr char SEP = '/';
#endif

}  // namespace

// ---------------------------------------------------------------------------------------------------
// File locations

TEST(FileLocations, TheSaveFileFollowsAppdataOnly) {
    const std::string rel_save = std::string("tavvik") + SEP + "save.nota";
    struct Case {
        const char* name;
        std::optional<std::string> appdata;
        std::optional<std::string> localappdata;
        std::string expected;
    };
    const std::string base = std::string("roaming");
    // An empty variable counts as unset, and both lead to a path relative to the working folder. A
    // separator at the end of the folder is not doubled. LOCALAPPDATA is given a value in one row
    // to show that it does not affect the save file.
    const Case cases[] = {
        {"set", base, std::nullopt, base + SEP + rel_save},
        {"ends in a separator", base + SEP, std::nullopt, base + SEP + rel_save},
        {"local folder ignored", base, std::string("local"), base + SEP + rel_save},
        {"empty", std::string(), std::nullopt, rel_save},
        {"unset", std::nullopt, std::nullopt, rel_save},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnvGuard env;
        env.set("APPDATA", c.appdata);
        env.set("LOCALAPPDATA", c.localappdata);
        // These two are cleared because outside Windows they are the next choice: with HOME left
        // as it is on the machine running the test, the "empty" and "unset" rows would give a path
        // below that folder instead of the relative one.
        env.set("XDG_DATA_HOME", std::nullopt);
        env.set("HOME", std::nullopt);
        EXPECT_EQ(profile::save_path(), c.expected);
    }
}

TEST(FileLocations, ThePositionFilePrefersLocalappdata) {
    const std::string rel_pos = std::string("tavvik") + SEP + "position.nota";
    struct Case {
        const char* name;
        std::optional<std::string> localappdata;
        std::optional<std::string> appdata;
        std::string expected;
    };
    // The order is LOCALAPPDATA, then APPDATA, then the relative path. An empty LOCALAPPDATA must
    // fall through to "roaming" and not end the search, which is why "local empty" expects the
    // same path as "local unset".
    const Case cases[] = {
        {"both set", std::string("local"), std::string("roaming"), std::string("local") + SEP + rel_pos},
        {"local unset", std::nullopt, std::string("roaming"), std::string("roaming") + SEP + rel_pos},
        {"local empty", std::string(), std::string("roaming"), std::string("roaming") + SEP + rel_pos},
        {"both unset", std::nullopt, std::nullopt, rel_pos},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnvGuard env;
        env.set("LOCALAPPDATA", c.localappdata);
        env.set("APPDATA", c.appdata);
        env.set("XDG_DATA_HOME", std::nullopt);
        env.set("HOME", std::nullopt);
        EXPECT_EQ(device::position_path(), c.expected);
    }
}

#ifndef _WIN32
TEST(FileLocations, WithoutTheWindowsFoldersLinuxUsesTheUsersDataFolder) {
    struct Case {
        const char* name;
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::string folder;  // where both files go
    };
    // XDG_DATA_HOME counts just when it is an absolute path; "data" is skipped and HOME is used
    // with .local/share added. The row with an empty XDG_DATA_HOME also gives HOME a trailing
    // slash, which must not turn into a double one. With neither variable the path is relative
    // again.
    const Case cases[] = {
        {"XDG_DATA_HOME", std::string("/data/me"), std::string("/home/me"), "/data/me/tavvik/"},
        {"relative XDG_DATA_HOME ignored", std::string("data"), std::string("/home/me"),
         "/home/me/.local/share/tavvik/"},
        {"empty XDG_DATA_HOME", std::string(), std::string("/home/me/"), "/home/me/.local/share/tavvik/"},
        {"HOME only", std::nullopt, std::string("/home/me"), "/home/me/.local/share/tavvik/"},
        {"neither", std::nullopt, std::nullopt, "tavvik/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnvGuard env;
        // Both Windows variables are cleared first, since either of them would win over the
        // folders under test.
        env.set("APPDATA", std::nullopt);
        env.set("LOCALAPPDATA", std::nullopt);
        env.set("XDG_DATA_HOME", c.xdg);
        env.set("HOME", c.home);
        EXPECT_EQ(profile::save_path(), c.folder + "save.nota");
        EXPECT_EQ(device::position_path(), c.folder + "position.nota");
    }
    // The Windows folders, when set, still come first.
    EnvGuard env;
    // This is a valid absolute folder that would be used by itself, so the two results below show
    // that APPDATA has precedence and is not merely a fallback.
    env.set("XDG_DATA_HOME", std::string("/data/me"));
    env.set("APPDATA", std::string("/roaming"));
    EXPECT_EQ(profile::save_path(), "/roaming/tavvik/save.nota");
    EXPECT_EQ(device::position_path(), "/roaming/tavvik/position.nota");
}
#endif

#ifndef _WIN32
TEST(FileLocations, AVariableThatIsNotUnicodeIsPassedOver) {
    EnvGuard env;
    // The byte 0xFF cannot occur in UTF-8. Such a value is treated as if the variable were unset,
    // so the lookup goes on to the next choice and ends at the relative path; no folder with a
    // mangled name is used. The table is left out on Windows, where the environment is not made of
    // bytes.
    env.set("APPDATA", std::string("bad\xFF"));
    env.set("LOCALAPPDATA", std::string("\xC0\xAF"));  // an overlong "/"
    env.set("XDG_DATA_HOME", std::nullopt);
    env.set("HOME", std::nullopt);
    EXPECT_EQ(profile::save_path(), std::string("tavvik/save.nota"));
    EXPECT_EQ(device::position_path(), std::string("tavvik/position.nota"));
}
#endif
