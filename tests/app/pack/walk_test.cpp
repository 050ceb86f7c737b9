// Package paths on disk: the safe join and the folder walk, links included.
#include "app/pack/walk.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "tests/support/files.hpp"

namespace fs = std::filesystem;
using namespace editor::pack;

namespace {

// Accepted paths are compared with the plain filesystem join as paths, element by element, so
// "a//b" may lose its doubled slash but the dots in "./a" and "a/./b/." must survive. The base is
// never created on disk here, so the verdict has to come from the text of the path alone.
TEST(SafeJoin, JoinsPlainPathsUnchangedAndRefusesEveryWayOut) {
    const fs::path base = fs::path("staging") / "p";
    struct Case {
        std::string rel;
        bool joins;
    };
    // The refusals go by form and not by where the path would land: "a/../b" would end at "b"
    // inside the base and is still refused. Backslashes count as separators on each system, hence
    // "a\..\b". The last case passes a length of 3 because a string built from the literal alone
    // would stop at the zero byte and become the legal "a".
    const Case cases[] = {
        {"enemies/a.nota", true},
        {"./a", true},
        {"a//b", true},
        {"a/./b/.", true},
        {"..a/b..", true},
        {"a/C:b", true},  // a colon past the first component is a plain name
        {"1:x", true},    // only a letter makes a drive
        {"", false},
        {"/x", false},
        {"..", false},
        {"a/../b", false},
        {"a/..", false},
        {"a\\..\\b", false},
        {"C:x", false},
        {"z:/x", false},
        {"\\x", false},
        {"\\\\server\\share\\x", false},
        {"//server/share/x", false},
        {"\\\\?\\C:\\x", false},
        {"\\\\.\\COM1", false},
        {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rel);
        const auto joined = safe_join(base, c.rel);
        if (c.joins) {
            // ASSERT leaves the test on failure, so the next line cannot dereference a result that
            // holds an error.
            ASSERT_TRUE(joined) << joined.error();
            EXPECT_EQ(*joined, base / fs::path(c.rel));
        } else {
            ASSERT_FALSE(joined);
            // The message repeats the path as it was given; for the last case that includes the
            // zero byte, since std::string compares its whole length.
            EXPECT_EQ(joined.error(), "illegal path " + c.rel);
        }
    }
}

// A symbolic link made for a test; false when this system does not let the test make one.
bool make_link(const fs::path& target, const fs::path& link, bool folder) {
    // The overloads with an error_code report a failure instead of throwing, which lets the caller
    // skip the test where links are not permitted.
    std::error_code ec;
    // Windows keeps file links and folder links apart, so the kind has to be told by the caller;
    // it cannot be read from a target that does not exist.
    if (folder) fs::create_directory_symlink(target, link, ec);
    else fs::create_symlink(target, link, ec);
    return !ec;
}

// Folder iteration has no promised order, so the paths are sorted before they are compared. The
// sort goes by unsigned bytes, which puts a name starting with 0xC3 after the ASCII ones.
std::vector<std::string> paths_of(const std::vector<PackFile>& files) {
    std::vector<std::string> out;
    for (const PackFile& f : files) out.push_back(f.path);
    std::sort(out.begin(), out.end());
    return out;
}

TEST(CollectWalk, GivesEveryFileBelowTheBaseWithSlashPaths) {
    test_support::TempDir dir;
    const fs::path base = dir.path() / "stage";
    fs::create_directories(base / "enemies");
    fs::create_directories(base / "tiles" / "cave" / "deeper");
    // Folders without files must leave no trace in the result: neither "empty" nor "emptier"
    // appears in the expected list.
    fs::create_directories(base / "empty" / "emptier");
    test_support::write_plain(base / "mod.nota", "(format: 1)");
    test_support::write_plain(base / "enemies" / "a.nota", "");
    test_support::write_plain(base / "tiles" / "cave" / "deeper" / "x.png", "png");
    // The name goes in through a u8 literal, so it is converted to the system's own form, and must
    // come back from the walk as UTF-8 bytes.
    test_support::write_plain(base / fs::path(u8"\u00e9t\u00e9.nota"), "\xC3\xA9");

    std::vector<PackFile> files;
    const auto walked = collect_walk(base, base, files);
    ASSERT_TRUE(walked) << walked.error();
    EXPECT_EQ(paths_of(files), (std::vector<std::string>{"enemies/a.nota", "mod.nota", "tiles/cave/deeper/x.png",
                                                         "\xC3\xA9t\xC3\xA9.nota"}));
    for (const PackFile& f : files) {
        if (f.path == "mod.nota") {
            EXPECT_EQ(std::string(f.bytes.begin(), f.bytes.end()), "(format: 1)");
        }
    }

    // A sub-folder walked on its own keeps paths relative to the base, also with a trailing separator.
    files.clear();
    // Joining an empty path adds the trailing separator. The first argument is the base that paths
    // are relative to and the second the folder to walk, so the result keeps its "tiles/" prefix.
    ASSERT_TRUE(collect_walk(base / "", base / "tiles", files));
    EXPECT_EQ(paths_of(files), std::vector<std::string>{"tiles/cave/deeper/x.png"});
}

TEST(CollectWalk, StopsAtFoldersItCannotListAndFilesOutsideTheBase) {
    test_support::TempDir dir;
    fs::create_directories(dir.path() / "a");
    fs::create_directories(dir.path() / "b");
    test_support::write_plain(dir.path() / "b" / "x.nota", "x");
    std::vector<PackFile> files;

    auto walked = collect_walk(dir.path(), dir.path() / "missing", files);
    ASSERT_FALSE(walked);
    // The start of the message is all that is compared, because what follows the colon is not
    // fixed by this test.
    EXPECT_TRUE(walked.error().starts_with(test_support::utf8(dir.path() / "missing") + ": ")) << walked.error();

    // Here the folder exists and can be listed, but its file does not lie below the base "a". The
    // error names the file first and then the base.
    walked = collect_walk(dir.path() / "a", dir.path() / "b", files);
    ASSERT_FALSE(walked);
    EXPECT_EQ(walked.error(), test_support::utf8(dir.path() / "b" / "x.nota") + " is outside " +
                                  test_support::utf8(dir.path() / "a"));
    // Neither failed walk may leave an entry behind; the vector is shared by both calls and was
    // not cleared between them.
    EXPECT_TRUE(files.empty());
}

TEST(CollectWalk, RefusesEveryLinkEvenOneThatPointsInside) {
    struct Case {
        const char* rule;
        std::string target;  // relative to the link's folder
        bool folder;
    };
    const Case cases[] = {
        {"a link to a file inside", "mod.nota", false},
        {"a link to a folder inside", "enemies", true},
        {"a link to a folder outside", "../..", true},
        {"a dangling link", "nowhere", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        test_support::TempDir dir;
        const fs::path base = dir.path() / "stage";
        fs::create_directories(base / "enemies");
        test_support::write_plain(base / "mod.nota", "m");
        const fs::path link = base / "enemies" / "link";
        // The link sits in stage/enemies, so "mod.nota" needs the leading ".." to reach
        // stage/mod.nota, while "../.." climbs from there to the folder above stage. A skip ends
        // the whole test at the first link that cannot be made.
        if (!make_link(c.target == "mod.nota" ? fs::path("..") / c.target : fs::path(c.target), link, c.folder))
            GTEST_SKIP() << "this system does not let the test make a symbolic link";
        std::vector<PackFile> files;
        const auto walked = collect_walk(base, base, files);
        ASSERT_FALSE(walked);
        // The error names the link itself and not what it points to, so the dangling link gives
        // the same message as the others.
        EXPECT_EQ(walked.error(), test_support::utf8(link) + ": symlink not allowed");
    }
}

// A link made by ctest before the program starts (app_pack_links_setup), so that the Windows build under
// Wine, which cannot make one itself, meets one too: TAVVIK_LINK_FIXTURE names a folder with a file and,
// in its sub-folder "enemies", the link "up" to its parent.
TEST(CollectWalk, RefusesALinkToAFolderMadeBeforeTheProgramRan) {
    const char* fixture = std::getenv("TAVVIK_LINK_FIXTURE");
    // An unset and an empty variable are treated alike; testing the pointer first keeps the
    // dereference from touching null.
    if (!fixture || !*fixture) GTEST_SKIP() << "TAVVIK_LINK_FIXTURE is not set";
    const fs::path base(fixture);
    std::vector<PackFile> files;
    const auto walked = collect_walk(base, base, files);
    ASSERT_FALSE(walked);
    // Following this link would lead back to a folder that holds the link again, so the walk has
    // to stop at the link instead of descending through it.
    EXPECT_EQ(walked.error(), test_support::utf8(base / "enemies" / "up") + ": symlink not allowed");
}

#ifndef _WIN32
TEST(CollectWalk, RefusesPipesInsteadOfBlockingOnThem) {
    test_support::TempDir dir;
    const fs::path fifo = dir.path() / "pipe";
    // Opening a pipe for reading waits until someone opens it for writing, and nobody does here.
    // The walk must therefore tell by its type that the entry is no regular file before it tries
    // to read it; otherwise the test would hang rather than fail.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::vector<PackFile> files;
    const auto walked = collect_walk(dir.path(), dir.path(), files);
    ASSERT_FALSE(walked);
    EXPECT_EQ(walked.error(), test_support::utf8(fifo) + ": not a regular file");
}

TEST(CollectWalk, ABackslashInANameBecomesASeparatorAndNamesThatDoNotConvertAreReplaced) {
    test_support::TempDir dir;
    // On these systems a backslash is an ordinary character, so this makes one file in the top
    // folder and no sub-folder.
    test_support::write_plain(dir.path() / "a\\b.nota", "");
    // The byte 0xFF cannot occur in UTF-8. The expected path has EF BF BD in its place, the UTF-8
    // form of the replacement character U+FFFD.
    test_support::write_plain(dir.path() / "x\xFFy", "");
    std::vector<PackFile> files;
    ASSERT_TRUE(collect_walk(dir.path(), dir.path(), files));
    EXPECT_EQ(paths_of(files), (std::vector<std::string>{"a/b.nota", "x\xEF\xBF\xBDy"}));

    test_support::TempDir other;
    // One file whose name turns into "../up" once its backslash becomes a slash. The error shows
    // the converted path, so the check for illegal paths has to run after the conversion; run
    // before it, the name could pass as a plain one.
    test_support::write_plain(other.path() / "..\\up", "");
    files.clear();
    const auto walked = collect_walk(other.path(), other.path(), files);
    ASSERT_FALSE(walked);
    EXPECT_EQ(walked.error(), "illegal path ../up");
}
#endif

}  // namespace
