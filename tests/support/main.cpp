// Entry point of every test executable.
//
// Every test program runs with a data folder of its own (XDG_DATA_HOME, on Windows APPDATA and
// LOCALAPPDATA, set to a fresh private folder that is removed at the end), so that no test reads or
// writes the user's save, position file or workshop, and test programs running side by side (or the
// real program that a test starts) never see each other's files. Tests that need other values set
// them for themselves.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/platform/tempdir.hpp"
#include "tests/support/env.hpp"
#include "tests/support/files.hpp"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const auto data = tempdir::make_private("tavvik-test-data-");
    if (!data) {
        std::fprintf(stderr, "no private data folder for the tests: %s\n", data.error().c_str());
        return 1;
    }
    const std::string folder = test_support::utf8(*data);
#ifdef _WIN32
    test_support::set_env("APPDATA", folder);
    test_support::set_env("LOCALAPPDATA", folder);
#else
    // The Windows folders come first on every system: a developer's own are set aside.
    test_support::set_env("XDG_DATA_HOME", folder);
    test_support::set_env("APPDATA", std::nullopt);
    test_support::set_env("LOCALAPPDATA", std::nullopt);
#endif
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(*data, ec);
    return rc;
}
