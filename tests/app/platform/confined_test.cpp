// Files inside a folder: the way below it opened part by part and never through a link, missing
// folders made, what stands at a file's name replaced and never written through, trees removed without
// following their links; and a folder swapped for a link to elsewhere while files are written never
// carries a byte out of the root.
#include "app/platform/confined.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/platform/files.hpp"
#include "tests/support/files.hpp"
#include "tests/support/swap.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;
using test_support::read_all;
using test_support::TempDir;
using test_support::tree_of;
using test_support::write_plain;

// A root and a folder beside it that nothing may reach through the root; the outside holds keep.txt.
struct Scene {
    TempDir dir;
    fs::path root = dir.path() / "root", outside = dir.path() / "outside";
    Scene() {
        fs::create_directories(root);
        fs::create_directories(outside);
        write_plain(outside / "keep.txt", "keep");
    }
    bool link(const std::string& rel) {
        std::string why;
        fs::create_directories((root / rel).parent_path());
        return test_support::make_folder_link(outside, root / rel, why);
    }
    confined::Folder top() const {
        Result<confined::Folder> f = confined::open_root(root, false);
        EXPECT_TRUE(f) << f.error();
        return f ? std::move(*f) : confined::Folder();
    }
};

// Writes `text` as the file `name` of the opened folder: made afresh, written, flushed, closed.
Result<void> write_in(const confined::Folder& dir, const std::string& name, const std::string& text) {
    std::unique_ptr<files::Writer> w = TRY(files::system_disk().create(dir, name));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::size_t done = 0; done < text.size();) done += TRY(w->write({bytes + done, text.size() - done}));
    TRY_VOID(w->sync());
    return w->close();
}

TEST(Confined, TheWayBelowTheRootIsOpenedPartByPartNeverThroughALink) {
    struct Case {
        const char* rule;
        const char* link;  // made below the root, to the outside folder; "" for none
        const char* file;  // a plain file made below the root; "" for none
        const char* rel;
        bool make;
        const char* error;  // "" when the way opens
    };
    const std::string not_a_folder = std::make_error_code(std::errc::not_a_directory).message();
    const Case cases[] = {
        {"a missing chain is made", "", "", "a/b/c", true, ""},
        {"empty and . parts are passed over", "", "", "a//./b/", true, ""},
        {"a missing folder, not to be made", "", "", "a/b", false, ""},
        {"a file in the way of a folder", "", "a/file", "a/file/c", true, ""},
        {"a part that leaves the folder", "", "", "a/../b", true, "illegal path a/../b"},
        // Last: where the test cannot make a link, the rest is skipped.
        {"a link as a folder on the way", "a/link", "", "a/link/c", true, "a/link is a link"},
        {"a link as the last folder", "a/link", "", "a/link", false, "a/link is a link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Scene s;
        if (*c.link && !s.link(c.link)) GTEST_SKIP() << "this system does not let the test make a link";
        if (*c.file) {
            fs::create_directories((s.root / c.file).parent_path());
            write_plain(s.root / c.file, "a file");
        }
        const confined::Folder top = s.top();
        const Result<confined::Folder> opened = confined::open_below(top, c.rel, c.make);
        std::string want = c.error;
        if (std::string_view(c.rule) == "a missing folder, not to be made") {
            // The system's own text, whichever it is: what matters is that nothing was made.
            ASSERT_FALSE(opened);
            EXPECT_FALSE(fs::exists(s.root / "a"));
            continue;
        }
        if (std::string_view(c.rule) == "a file in the way of a folder") want = not_a_folder;
        if (want.empty()) {
            ASSERT_TRUE(opened) << opened.error();
            EXPECT_TRUE(fs::is_directory(s.root / fs::path(c.rel)));
            // Made and opened where it was asked for: a file made in it stands there.
            ASSERT_TRUE(write_in(*opened, "f.txt", "inside"));
            EXPECT_EQ(read_all(s.root / fs::path(c.rel) / "f.txt"), "inside");
        } else {
            ASSERT_FALSE(opened);
            EXPECT_EQ(opened.error(), want);
        }
        EXPECT_EQ(tree_of(s.outside), "keep.txt\n");
    }
}

#ifndef _WIN32
// What stands at a file's name (a leftover temporary file, a link to a file or folder outside, a link
// to nothing yet, a pipe) is taken away as the entry it is; the file is made there afresh, and nothing
// outside is written or waited on.
TEST(Confined, WhatStandsAtTheNameIsReplacedNeverFollowed) {
    struct Case {
        const char* rule;
        int kind;  // 0 leftover file, 1 link to a file outside, 2 link to nothing, 3 link to a folder, 4 pipe
    };
    const Case cases[] = {{"a leftover file", 0},          {"a link to a file outside", 1},
                          {"a link to nothing yet", 2},    {"a link to the outside folder", 3},
                          {"a named pipe", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Scene s;
        const fs::path at = s.root / ".a.txt.editor-tmp";
        std::error_code ec;
        switch (c.kind) {
            case 0: write_plain(at, "left over from a write that failed, and longer"); break;
            case 1: fs::create_symlink(s.outside / "keep.txt", at, ec); break;
            case 2: fs::create_symlink(s.outside / "new.txt", at, ec); break;
            case 3: fs::create_directory_symlink(s.outside, at, ec); break;
            case 4: ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); break;
        }
        ASSERT_FALSE(ec) << ec.message();
        ASSERT_TRUE(write_in(s.top(), ".a.txt.editor-tmp", "new"));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at)));
        EXPECT_EQ(read_all(at), "new");
        EXPECT_EQ(tree_of(s.outside), "keep.txt\n");
        EXPECT_EQ(read_all(s.outside / "keep.txt"), "keep");
    }
}
#endif

TEST(Confined, TreesGoWithoutFollowingTheirLinksAndReadsRefuseLinks) {
    Scene s;
    fs::create_directories(s.root / "stage/pack/deep");
    write_plain(s.root / "stage/pack/a.txt", "a");
    write_plain(s.root / "stage/pack/deep/b.txt", "b");
    if (!s.link("stage/pack/deep/out")) GTEST_SKIP() << "this system does not let the test make a link";
    const confined::Folder top = s.top();
    const Result<confined::Folder> stage = confined::open_below(top, "stage", false);
    ASSERT_TRUE(stage) << stage.error();

    const Result<std::optional<std::vector<std::uint8_t>>> through = confined::read(
        *confined::open_below(*stage, "pack/deep", false), "out");
    ASSERT_FALSE(through);
    EXPECT_EQ(through.error(), "out is a link");
    const auto absent = confined::read(*stage, "none.txt");
    ASSERT_TRUE(absent) << absent.error();
    EXPECT_FALSE(absent->has_value());

    ASSERT_TRUE(confined::remove_tree(*stage, "pack"));
    EXPECT_EQ(tree_of(s.root), "stage\n");
    EXPECT_EQ(tree_of(s.outside), "keep.txt\n");
    EXPECT_TRUE(confined::remove_tree(*stage, "pack")) << "nothing there is nothing to remove";
    const Result<void> name = confined::remove_tree(*stage, "a/b");
    ASSERT_FALSE(name);
    EXPECT_EQ(name.error(), "illegal name a/b");
}

// The same refusal with a link that ctest made before the program ran (app_confined_links_setup), so
// that the Windows build under Wine, which cannot make one itself, meets one too: TAVVIK_CONFINED_LINKS
// names a folder with "root/a/link", a link to its "outside" folder, which holds keep.txt.
TEST(Confined, ALinkMadeBeforeTheProgramRanIsRefused) {
    const char* fixture = std::getenv("TAVVIK_CONFINED_LINKS");
    if (!fixture || !*fixture) GTEST_SKIP() << "TAVVIK_CONFINED_LINKS is not set";
    const fs::path base(fixture);
    const Result<confined::Folder> top = confined::open_root(base / "root", false);
    ASSERT_TRUE(top) << top.error();
    for (const bool make : {true, false}) {
        SCOPED_TRACE(make ? "made when missing" : "opened only");
        const Result<confined::Folder> through = confined::open_below(*top, "a/link/c", make);
        ASSERT_FALSE(through);
        EXPECT_EQ(through.error(), "a/link is a link");
    }
    const Result<confined::Folder> a = confined::open_below(*top, "a", false);
    ASSERT_TRUE(a) << a.error();
    const auto read = confined::read(*a, "link");
    EXPECT_FALSE(read && read->has_value()) << "read through the link";
    EXPECT_EQ(tree_of(base / "outside"), "keep.txt\n");
}

// A thread swaps "tiles/x" for a link to the outside folder and back while files are written below it,
// each walk from the opened root: a walk meets either the folder or the link, refused, and not one byte
// reaches the outside folder.
TEST(Confined, AFolderSwappedForALinkWhileFilesAreWrittenNeverTakesAByteOutside) {
    Scene s;
    fs::create_directories(s.root / "tiles");
    test_support::Swapper swapper(s.root / "tiles" / "x", s.outside);
    if (!swapper.ok()) GTEST_SKIP() << "no folder swapped for a link here: " << swapper.why();
    const confined::Folder top = s.top();
    std::size_t written = 0, refused = 0;
    for (int i = 0; i < 300; ++i) {
        swapper.next();
        const Result<confined::Folder> dir = confined::open_below(top, "tiles/x/deep", true);
        if (!dir) {
            EXPECT_EQ(dir.error(), "tiles/x is a link");
            ++refused;
            continue;
        }
        const std::string name = "f" + std::to_string(i % 7);
        ASSERT_TRUE(write_in(*dir, "." + name + ".tmp", "bytes " + std::to_string(i)));
        ASSERT_TRUE(confined::rename(*dir, "." + name + ".tmp", name));
        ++written;
    }
    swapper.stop();
    EXPECT_EQ(written + refused, 300u);
    EXPECT_EQ(tree_of(s.outside), "keep.txt\n");
    EXPECT_EQ(read_all(s.outside / "keep.txt"), "keep");
}

}  // namespace
