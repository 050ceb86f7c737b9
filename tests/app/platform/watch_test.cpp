// Watched folder trees: a look says "changed" at first, after any change to the names or files in the
// trees (also in folders made since the last look or while it walked the trees, and in a folder that did
// not exist at first), and for other trees; it says "nothing" when nothing changed, also after the files
// were read; a tree with a link in it always says "changed".
#include "app/platform/watch.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <thread>

#include "tests/support/files.hpp"

#ifndef _WIN32
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

void put(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Looks until a look says "changed", for a second at most: some systems tell of a change a moment after
// it (Windows' notifications under Wine come through the server).
bool seen(watch::Trees& w, const std::vector<fs::path>& tops, int depth) {
    for (int i = 0; i < 100; ++i) {
        if (w.changed(tops, depth)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Looks a few times over a short while: all of them say "nothing".
bool quiet(watch::Trees& w, const std::vector<fs::path>& tops, int depth) {
    for (int i = 0; i < 5; ++i) {
        if (w.changed(tops, depth)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(WatchedTrees, EveryChangeInTheTreesIsSeenAndNothingElse) {
    TempDir dir("tavvik_watch_");
    const fs::path root = dir.path() / "work", other = dir.path() / "packages";
    put(root / "enemies" / "a.nota", "a");
    put(root / "tiles" / "beach" / "env.nota", "(after: 1)");
    put(root / "combos" / "combos.nota", "(combos: [])");
    put(other / "one.nota", "x");
    const std::vector<fs::path> tops = {root, other};
    struct Case {
        const char* rule;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a file added to a folder in the tree", [&] { put(root / "enemies" / "b.nota", "b"); }},
        {"a file removed", [&] { fs::remove(root / "enemies" / "a.nota"); }},
        {"a file renamed", [&] { fs::rename(root / "enemies" / "b.nota", root / "enemies" / "c.nota"); }},
        {"a file two folders down made", [&] { put(root / "tiles" / "beach" / "ground.png", "g"); }},
        {"a file's bytes rewritten in place, the same length", [&] { put(root / "combos" / "combos.nota", "(combos: [ ])"); }},
        {"a file in the second tree", [&] { put(other / "two.nota", "y"); }},
        {"a folder made", [&] { fs::create_directories(root / "tiles" / "cave"); }},
        {"a file in the folder made since the last look", [&] { put(root / "tiles" / "cave" / "env.nota", "(after: 2)"); }},
        {"a folder removed with what is in it", [&] { fs::remove_all(root / "tiles" / "cave"); }},
    };
    watch::Trees w;
    EXPECT_TRUE(w.changed(tops, 2)) << "the first look";
    EXPECT_TRUE(quiet(w, tops, 2)) << "nothing changed since";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        c.change();
        EXPECT_TRUE(seen(w, tops, 2));
        EXPECT_TRUE(quiet(w, tops, 2)) << "once seen, the change is not told again";
    }
    (void)read(root / "combos" / "combos.nota");
    (void)read(root / "tiles" / "beach" / "env.nota");
    for (const auto& e : fs::directory_iterator(root / "enemies")) (void)e;
    EXPECT_TRUE(quiet(w, tops, 2)) << "reading is no change";
    EXPECT_TRUE(w.changed(std::vector<fs::path>{root}, 2)) << "other trees";
    EXPECT_TRUE(w.changed(std::vector<fs::path>{root}, 1)) << "another depth";
}

#ifndef _WIN32
// Looks until a look says "nothing", for a second at most: whether one did.
bool settles(watch::Trees& w, const std::vector<fs::path>& tops, int depth) {
    for (int i = 0; i < 100; ++i) {
        if (!w.changed(tops, depth)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Runs `look` and, on a thread of its own, `act` the moment that the listing of `folder` ends (the system
// tells when the folder is closed again), while the look is still walking the rest of the trees. False
// when no listing of the folder ended within a second, and nothing was done.
bool when_listed(const fs::path& folder, const std::function<void()>& look, const std::function<void()>& act) {
    const int fd = inotify_init1(IN_CLOEXEC);
    if (fd < 0 || inotify_add_watch(fd, folder.c_str(), IN_CLOSE_NOWRITE) < 0) return false;
    bool acted = false;
    std::thread actor([&] {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 1000) != 1) return;
        act();
        acted = true;
    });
    look();
    actor.join();
    close(fd);
    return acted;
}
#endif

// A folder is watched before it is listed: what comes into it or goes from it after its listing, while
// the look goes on with the other folders, is told, and the next look makes the watches anew over the
// trees as they are then (a folder gone before it could be watched leaves them blind no longer).
TEST(WatchedTrees, WhatChangesInAFolderWhileTheTreesAreWalkedIsSeen) {
#ifdef _WIN32
    GTEST_SKIP() << "the end of a folder's listing cannot be followed here";
#else
    struct Case {
        const char* rule;
        std::function<void(const fs::path& a)> during;  // in folder a, just listed
        std::function<void(const fs::path& a)> after;   // once the looks say nothing
    };
    const Case cases[] = {
        {"a folder made: a file put into it later",
         [](const fs::path& a) { fs::create_directory(a / "late"); },
         [](const fs::path& a) { put(a / "late" / "env.nota", "(after: 1)"); }},
        {"a folder removed: the tree is not blind afterwards",
         [](const fs::path& a) { fs::remove_all(a / "gone"); },
         [](const fs::path& a) { put(a / "x.nota", "y"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        TempDir dir("tavvik_watch_");
        const fs::path root = dir.path() / "work", a = root / "a";
        put(a / "x.nota", "x");
        fs::create_directories(a / "gone");
        // Enough folders beside a that the walk goes on well after a was listed, whichever comes first.
        for (int i = 0; i < 1500; ++i) fs::create_directories(root / "many" / ("s" + std::to_string(i)));
        const std::vector<fs::path> tops = {root};
        watch::Trees w;
        ASSERT_TRUE(when_listed(a, [&] { EXPECT_TRUE(w.changed(tops, 2)); }, [&] { c.during(a); }));
        EXPECT_TRUE(settles(w, tops, 2));
        c.after(a);
        EXPECT_TRUE(seen(w, tops, 2));
    }
#endif
}

TEST(WatchedTrees, AFolderThatComesLaterIsSeenWhenItComes) {
    TempDir dir("tavvik_watch_");
    const fs::path later = dir.path() / "packages";
    const std::vector<fs::path> tops = {later};
    watch::Trees w;
    EXPECT_TRUE(w.changed(tops, 1));
    EXPECT_TRUE(quiet(w, tops, 1));
    fs::create_directories(later);
    EXPECT_TRUE(seen(w, tops, 1));
    put(later / "one.nota", "x");
    EXPECT_TRUE(seen(w, tops, 1)) << "watched itself once it is there";
}

// A top's path is looked at anew, not only the folder it named: when it names another folder, or one
// comes where there was none, that is a change, and the folder it names now is the one watched.
TEST(WatchedTrees, ATopThatNamesAnotherFolderIsSeen) {
    struct Case {
        const char* rule;
        std::function<bool(const fs::path& dir)> before;  // false: cannot be done here
        std::function<void(const fs::path& dir)> change;
    };
    const Case cases[] = {
        {"a top that is a link, pointed at another folder",
         [](const fs::path& dir) {
             std::error_code ec;
             fs::create_directory_symlink(dir / "a", dir / "ws" / "creations", ec);
             return !ec;
         },
         [](const fs::path& dir) {
             fs::remove(dir / "ws" / "creations");
             fs::create_directory_symlink(dir / "b", dir / "ws" / "creations");
         }},
        {"the folder above the top renamed away and another put in its place",
         [](const fs::path& dir) {
             fs::rename(dir / "a", dir / "ws" / "creations");
             fs::create_directories(dir / "ws2");
             fs::rename(dir / "b", dir / "ws2" / "creations");
             return true;
         },
         [](const fs::path& dir) {
             fs::rename(dir / "ws", dir / "ws-old");
             fs::rename(dir / "ws2", dir / "ws");
         }},
        {"a top whose folder above is missing too, made with it",
         [](const fs::path& dir) {
             fs::remove_all(dir / "ws");
             return true;
         },
         [](const fs::path& dir) {
             fs::create_directories(dir / "ws");
             fs::rename(dir / "b", dir / "ws" / "creations");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        TempDir dir("tavvik_watch_");
        put(dir.path() / "a" / "enemies" / "x.nota", "x");
        put(dir.path() / "b" / "enemies" / "y.nota", "y");
        fs::create_directories(dir.path() / "ws");
        if (!c.before(dir.path())) {
            std::cout << "no links here: case skipped\n";
            continue;
        }
        const std::vector<fs::path> tops = {dir.path() / "ws" / "creations"};
        watch::Trees w;
        EXPECT_TRUE(w.changed(tops, 2));
        EXPECT_TRUE(quiet(w, tops, 2));
        c.change(dir.path());
        EXPECT_TRUE(seen(w, tops, 2));
        EXPECT_TRUE(quiet(w, tops, 2)) << "once seen, the change is not told again";
        put(tops[0] / "enemies" / "z.nota", "z");
        EXPECT_TRUE(seen(w, tops, 2)) << "the folder named now is watched";
    }
}

// The looks ask nothing of the disk while the watches tell of nothing: a top's path is asked about again
// only when a watch on its way told of a name there. A name made beside a top, or beside a folder on its
// way, concerns no tree; the trees' own changes wake a sleeper on the wake handles.
TEST(WatchedTrees, LooksAskTheDiskOnlyWhenAWatchTold) {
    TempDir dir("tavvik_watch_");
    const fs::path ws = dir.path() / "ws", top = ws / "creations";
    put(top / "enemies" / "a.nota", "a");
    const std::vector<fs::path> tops = {top};
    watch::Trees w;
    EXPECT_FALSE(w.told()) << "before the first look";
    EXPECT_TRUE(w.changed(tops, 2));
    ASSERT_TRUE(w.told());
    EXPECT_FALSE(w.wake_handles().empty());
    [[maybe_unused]] const std::uint64_t asked = w.asked();
    EXPECT_TRUE(quiet(w, tops, 2));
#ifndef _WIN32
    // (Windows cannot say which name changed in a folder on the way: a folder that another program makes
    // in the temp folder meanwhile has the next look ask once what the tops name.)
    EXPECT_EQ(w.asked(), asked) << "quiet looks";
#endif
    struct Case {
        const char* rule;
        fs::path made;
    };
    for (const Case& c : {Case{"beside the top", ws / "exports"}, Case{"beside the folder above it", dir.path() / "other"}}) {
        SCOPED_TRACE(c.rule);
        fs::create_directories(c.made);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(quiet(w, tops, 2));
        EXPECT_FALSE(w.pending());
    }
    put(top / "enemies" / "b.nota", "b");
    bool pending = false;
    for (int i = 0; i < 100 && !(pending = w.pending()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(pending);
    EXPECT_TRUE(w.changed(tops, 2)) << "what `pending` took is kept for the look";
    w.forget();
    EXPECT_TRUE(w.changed(tops, 2)) << "forgotten";
}

TEST(WatchedTrees, ATreeWithALinkInItAlwaysSaysChanged) {
    TempDir dir("tavvik_watch_");
    const fs::path root = dir.path() / "work", elsewhere = dir.path() / "elsewhere";
    put(elsewhere / "env.nota", "(after: 1)");
    fs::create_directories(root / "tiles");
    std::error_code ec;
    fs::create_directory_symlink(elsewhere, root / "tiles" / "linked", ec);
    if (ec) GTEST_SKIP() << "no links here: " << ec.message();
    const std::vector<fs::path> tops = {root};
    watch::Trees w;
    EXPECT_TRUE(w.changed(tops, 2));
    EXPECT_TRUE(w.changed(tops, 2));
    EXPECT_TRUE(w.changed(tops, 2));
}

}  // namespace
