// Files and their names: whole files read as they stand, atomic writes that never pass through what
// stands at the temporary name nor leave the target half written, and paths as text: a name that is not
// valid Unicode still gives valid UTF-8, its faulty parts shown as U+FFFD.
#include "sim/base/disk.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/support/env.hpp"
#include "tests/support/files.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using test_support::from_utf8;
using test_support::names_in;
using test_support::process_id;
using test_support::read_all;
using test_support::TempDir;
using test_support::utf8;
using test_support::write_plain;

namespace {

#ifdef _WIN32
constexpr char SEP = '\\';
#else
constexpr char SEP = '/';
#endif

}  // namespace

// ---------------------------------------------------------------------------------------------------
// read_file

TEST(ReadFile, GivesTheBytesAsTheyStand) {
    TempDir dir;
    const std::string text("a\r\nb\0\xFF\n", 7);
    write_plain(dir.path() / "f.bin", text);
    EXPECT_EQ(disk::read_file(dir.path() / "f.bin"), text);
    EXPECT_EQ(disk::read_bytes(dir.path() / "f.bin"), std::vector<std::uint8_t>(text.begin(), text.end()));
    write_plain(dir.path() / "empty", "");
    EXPECT_EQ(disk::read_file(dir.path() / "empty"), "");
    EXPECT_EQ(disk::read_bytes(dir.path() / "empty"), std::vector<std::uint8_t>{});
    // Many reads long.
    const std::string big(100000, 'z');
    write_plain(dir.path() / "big", big);
    EXPECT_EQ(disk::read_file(dir.path() / "big"), big);
}

#ifndef _WIN32
TEST(ReadFile, APipeIsRefusedWithoutWaitingOnIt) {
    TempDir dir;
    const fs::path pipe = dir.path() / "pipe.nota";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const auto text = disk::read_file(pipe);
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error(), "not a regular file");
    const auto bytes = disk::read_bytes(pipe);
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error(), "not a regular file");
}
#endif

TEST(ReadFile, AFileThatCannotBeReadGivesTheSystemsTextWithoutThePath) {
    TempDir dir;
    const auto missing = disk::read_file(dir.path() / "missing.nota");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), std::generic_category().message(ENOENT));

    fs::create_directories(dir.path() / "folder.nota");
    const auto folder = disk::read_file(dir.path() / "folder.nota");
    ASSERT_FALSE(folder) << "a folder is not read as an empty file";
    EXPECT_FALSE(folder.error().empty());
    EXPECT_EQ(folder.error().find("folder"), std::string::npos) << folder.error();
}

// ---------------------------------------------------------------------------------------------------
// write_atomic

TEST(WriteAtomic, MakesMissingFoldersAndWritesTheBytesAsGiven) {
    TempDir dir;
    const fs::path target = dir.path() / "a" / "b" / "save.nota";
    const std::string text = "(\r\n    version: 7,\r\n)";
    ASSERT_TRUE(disk::write_atomic(utf8(target), text));
    EXPECT_EQ(read_all(target), text);
    EXPECT_EQ(names_in(target.parent_path()), std::vector<std::string>{"save.nota"});
}

TEST(WriteAtomic, ReplacesAnExistingFileWholeAndLeavesNoTemporaryFile) {
    TempDir dir;
    const fs::path target = dir.path() / "save.nota";
    write_plain(target, std::string(5000, 'x'));
    ASSERT_TRUE(disk::write_atomic(utf8(target), "short"));
    EXPECT_EQ(read_all(target), "short");
    ASSERT_TRUE(disk::write_atomic(utf8(target), ""));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(read_all(target), "");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"save.nota"});
}

// A reader that holds the save open for a moment (on Windows, an open file cannot be replaced) delays
// the save instead of failing it.
TEST(WriteAtomic, AReaderHoldingTheTargetForAMomentDelaysTheReplacement) {
    TempDir dir;
    const fs::path target = dir.path() / "save.nota";
    write_plain(target, "old");
    auto reader = std::make_unique<std::ifstream>(target, std::ios::binary);
    ASSERT_TRUE(reader->is_open());
    std::thread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        reader.reset();
    });
    const auto written = disk::write_atomic(utf8(target), "new");
    closer.join();
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(read_all(target), "new");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"save.nota"});
}

TEST(WriteAtomic, TheTemporaryFileIsTheTargetNameWithTheProcessId) {
    // A temporary file left by a crashed write of this process is taken over and gone afterwards.
    TempDir dir;
    const fs::path target = dir.path() / "save.nota";
    const fs::path leftover = dir.path() / ("save.nota." + process_id() + ".tmp");
    write_plain(leftover, "half a save");
    ASSERT_TRUE(disk::write_atomic(utf8(target), "whole"));
    EXPECT_EQ(read_all(target), "whole");
    EXPECT_FALSE(fs::exists(leftover));
}

#ifndef _WIN32
// Whatever stands at the temporary file's name (the process id makes it easy to guess) is taken away as
// the entry it is, and the file made there afresh: the save is never written through a link or a hard
// link into a file outside, and never waits on a pipe.
TEST(WriteAtomic, WhatStandsAtTheTemporaryNameIsReplacedNeverWrittenThrough) {
    test_support::expect_written_past_what_stands_at_the_temporary_name(
        [](const fs::path& target) { return fs::path(utf8(target) + "." + process_id() + ".tmp"); },
        [](const fs::path& target) -> std::optional<std::string> {
            const auto r = disk::write_atomic(utf8(target), "new");
            if (!r) return r.error();
            return std::nullopt;
        });
}
#endif

TEST(WriteAtomic, PathsAreUtf8) {
    TempDir dir;
    const std::string folder = utf8(dir.path()) + SEP + "f\xC3\xBCr \xE6\x97\xA5\xE6\x9C\xAC";
    const std::string target = folder + SEP + "sav\xC3\xA9.nota";
    ASSERT_TRUE(disk::write_atomic(target, "ok"));
    EXPECT_EQ(read_all(from_utf8(target)), "ok");
    EXPECT_EQ(names_in(from_utf8(folder)), std::vector<std::string>{"sav\xC3\xA9.nota"});
}

TEST(WriteAtomic, AFailedRenameKeepsTheTargetAndRemovesTheTemporaryFile) {
    // The target is a folder: the temporary file is written, the rename is refused.
    TempDir dir;
    const fs::path target = dir.path() / "save.nota";
    fs::create_directories(target / "inside");
    const auto r = disk::write_atomic(utf8(target), "text");
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.error().empty());
    EXPECT_EQ(r.error().find(utf8(target)), std::string::npos) << "the message carries no path";
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"save.nota"});
}

// A folder or a device at the temporary name is never removed (a device's entry gone would take the
// device from the whole system): it stays as it is, the target keeps its old content, and the refusal
// names what stands in the way.
TEST(WriteAtomic, AFolderOrADeviceAtTheTemporaryNameStaysAndTheSaveIsRefusedNamingIt) {
    struct Case {
        const char* name;
        std::function<bool(const fs::path& temp)> make;  // false: cannot be made here, the case is skipped
        std::function<bool(const fs::path& temp)> still_there;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"a folder with something in it",
         [](const fs::path& t) { return fs::create_directories(t / "inside"); },
         [](const fs::path& t) { return fs::is_directory(t / "inside"); },
         std::make_error_code(std::errc::is_a_directory).message()},
        {"an empty folder", [](const fs::path& t) { return fs::create_directory(t); },
         [](const fs::path& t) { return fs::is_directory(t); }, std::make_error_code(std::errc::is_a_directory).message()},
#ifndef _WIN32
        // A stand-in for a device, made in the test's own folder; only the superuser may make one.
        {"a character device",
         [](const fs::path& t) { return geteuid() == 0 && mknod(t.c_str(), S_IFCHR | 0600, test_support::stand_in_device()) == 0; },
         [](const fs::path& t) {
             struct stat st {};
             return lstat(t.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
         },
         "not a regular file"},
        {"a block device",
         [](const fs::path& t) { return geteuid() == 0 && mknod(t.c_str(), S_IFBLK | 0600, test_support::stand_in_device()) == 0; },
         [](const fs::path& t) {
             struct stat st {};
             return lstat(t.c_str(), &st) == 0 && S_ISBLK(st.st_mode);
         },
         "not a regular file"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path target = dir.path() / "save.nota";
        write_plain(target, "old");
        const std::string temp = utf8(target) + "." + process_id() + ".tmp";
        if (!c.make(from_utf8(temp))) {
            std::printf("skipped: %s cannot be made here\n", c.name);
            continue;
        }
        const auto r = disk::write_atomic(utf8(target), "new");
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), temp + ": " + c.reason);
        EXPECT_TRUE(c.still_there(from_utf8(temp)));
        EXPECT_EQ(read_all(target), "old");
    }
}

TEST(WriteAtomic, AParentThatIsAFileFailsBeforeAnythingIsWritten) {
    TempDir dir;
    write_plain(dir.path() / "blocker", "a file, not a folder");
    const auto r = disk::write_atomic(utf8(dir.path() / "blocker" / "save.nota"), "text");
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.error().empty());
    EXPECT_EQ(read_all(dir.path() / "blocker"), "a file, not a folder");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"blocker"});
}

TEST(WriteAtomic, ABareFileNameIsWrittenInTheWorkingDirectory) {
    TempDir dir;
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    const auto r = disk::write_atomic("bare.nota", "here");
    fs::current_path(before);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(read_all(dir.path() / "bare.nota"), "here");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"bare.nota"});
}

// ---------------------------------------------------------------------------------------------------
// path_text

TEST(PathText, ANameThatIsNotUnicodeGivesValidUtf8WithReplacements) {
    struct Case {
        const char* name;
        fs::path path;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"plain", fs::path("save/a.nota"), "save/a.nota"},
        {"valid UTF-8 names", fs::path(u8"caf\u00e9/\u6f22.png"), "caf\xC3\xA9/\xE6\xBC\xA2.png"},
#ifdef _WIN32
        {"a lone high surrogate", fs::path(std::wstring{L'a', wchar_t(0xD800), L'b'}), "a\xEF\xBF\xBD" "b"},
        {"a lone low surrogate at the end", fs::path(std::wstring{L'x', wchar_t(0xDC01)}), "x\xEF\xBF\xBD"},
        {"a pair", fs::path(std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}), "\xF0\x9F\x98\x80"},
#else
        {"a byte that is no UTF-8", fs::path(std::string("a\xFF" "b")), "a\xEF\xBF\xBD" "b"},
        {"a sequence cut short", fs::path(std::string("dir/\xE6\xBC")), "dir/\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"an overlong slash", fs::path(std::string("x\xC0\xAFy")), "x\xEF\xBF\xBD\xEF\xBF\xBDy"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = disk::path_text(c.path);
        EXPECT_EQ(text, c.text);
    }
}

// ---------------------------------------------------------------------------------------------------
// The environment

TEST(Environment, SetEmptyAndUnsetAreToldApartOnlyWhereAsked) {
    struct Case {
        const char* name;
        std::optional<std::string> value;
        std::optional<std::string> set;    // env_set
        std::optional<std::string> given;  // env_value
    };
    const std::vector<Case> cases = {
        {"unset", std::nullopt, std::nullopt, std::nullopt},
        {"set to the empty text", std::string(), std::string(), std::nullopt},
        {"a value", std::string("x11"), std::string("x11"), std::string("x11")},
        {"blanks are kept", std::string(" a b "), std::string(" a b "), std::string(" a b ")},
#ifndef _WIN32
        {"bytes that are no UTF-8", std::string("de\xFF"), std::string("de\xEF\xBF\xBD"), std::nullopt},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::EnvGuard env;
        env.set("TAVVIK_DISK_TEST", c.value);
        EXPECT_EQ(disk::env_set("TAVVIK_DISK_TEST"), c.set);
        EXPECT_EQ(disk::env_value("TAVVIK_DISK_TEST"), c.given);
    }
}
