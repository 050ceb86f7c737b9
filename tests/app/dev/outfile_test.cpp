// Files kept in order: a file reaches the disk only after every file of an earlier place, whichever
// thread finishes first; the first failure ends the sequence, what came before it is written and
// nothing after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "app/dev/outfile.hpp"
#include "tests/support/files.hpp"
#include "tests/support/swap.hpp"

namespace {

namespace fs = std::filesystem;

// Writes a whole file at a place, on another thread, and waits for it.
void write_elsewhere(outfile::Place place, const fs::path& path, const std::string& text) {
    std::thread t([&] {
        Result<outfile::File> f = outfile::File::create(std::move(place), path);
        ASSERT_TRUE(f.has_value()) << f.error();
        ASSERT_TRUE(f->write(text).has_value());
        ASSERT_TRUE(f->close().has_value());
    });
    t.join();
}

// How a place fails: a job's own failure (an encoder's), or a file at it that cannot be made.
struct Failure {
    const char* what;
    bool by_a_job;
};
constexpr Failure FAILURES[] = {{"a file that cannot be made", false}, {"a job that fails at its place", true}};

// Fails `place` as `how` says (a file needs its turn: every earlier place done); gives the failure.
std::string fail_at(outfile::Place place, const Failure& how, const fs::path& dir) {
    if (how.by_a_job) {
        place.fail("the encoder failed");
        return "the encoder failed";
    }
    fs::create_directories(dir / "in the way");
    Result<outfile::File> f = outfile::File::create(std::move(place), dir / "in the way");
    EXPECT_FALSE(f.has_value());
    return f ? std::string() : f.error();
}

TEST(Sequence, AFileWaitsForEveryFileOfAnEarlierPlace) {
    test_support::TempDir dir;
    outfile::Sequence files;
    outfile::Place first = files.reserve();
    std::optional<outfile::Place> unused = files.reserve();
    // Created, written and closed here, after places taken for jobs: held until their files are.
    ASSERT_TRUE(outfile::write_all(dir.path() / "third", "3").has_value());
    EXPECT_FALSE(fs::exists(dir.path() / "third"));
    write_elsewhere(std::move(first), dir.path() / "first", "1");
    EXPECT_EQ(test_support::read_all(dir.path() / "first"), "1");
    EXPECT_FALSE(fs::exists(dir.path() / "third"));
    // A place given up counts as a file with nothing to write.
    unused.reset();
    ASSERT_TRUE(files.finish().has_value());
    EXPECT_EQ(test_support::read_all(dir.path() / "third"), "3");
    // In its turn a file goes straight to disk, before it is closed.
    Result<outfile::File> fourth = outfile::File::create(dir.path() / "fourth");
    ASSERT_TRUE(fourth.has_value());
    EXPECT_TRUE(fs::exists(dir.path() / "fourth"));
    ASSERT_TRUE(fourth->write("4").has_value());
    ASSERT_TRUE(fourth->close().has_value());
    EXPECT_EQ(test_support::read_all(dir.path() / "fourth"), "4");
}

TEST(Sequence, TheFirstFailureEndsItWhatCameBeforeIsWrittenNothingAfter) {
    for (const Failure& c : FAILURES) {
        SCOPED_TRACE(c.what);
        test_support::TempDir dir;
        outfile::Sequence files;
        outfile::Place before = files.reserve();
        outfile::Place failing = files.reserve();
        // Places after the failing one: a file of this thread, held, and a job's.
        ASSERT_TRUE(outfile::write_all(dir.path() / "held", "h").has_value());
        outfile::Place later = files.reserve();

        if (!c.by_a_job) write_elsewhere(std::move(before), dir.path() / "before", "b");
        const std::string message = fail_at(std::move(failing), c, dir.path());
        // Known at once, before anything else is written; every later file gives the same failure.
        EXPECT_EQ(files.status().error(), message);
        EXPECT_EQ(outfile::Sequence::current_status().error(), message);
        EXPECT_TRUE(later.refused());
        EXPECT_EQ(outfile::write_all(dir.path() / "after", "a").error(), message);
        if (c.by_a_job) write_elsewhere(std::move(before), dir.path() / "before", "b");
        EXPECT_EQ(files.finish().error(), message);

        EXPECT_EQ(test_support::read_all(dir.path() / "before"), "b");
        EXPECT_FALSE(fs::exists(dir.path() / "held"));
        EXPECT_FALSE(fs::exists(dir.path() / "after"));
    }
}

// A failure at an earlier place that comes after a later place has failed takes over: the earliest
// place's failure is the sequence's, and the one that the work's own outcome gives way to.
TEST(Sequence, AnEarlierPlaceThatFailsLaterTakesOver) {
    for (const Failure& c : FAILURES) {
        SCOPED_TRACE(c.what);
        test_support::TempDir dir;
        outfile::Sequence files;
        // Three places: one written, the one that fails last, the one that fails first.
        outfile::Place places[3] = {files.reserve(), files.reserve(), files.reserve()};
        places[2].fail("the later file failed");
        EXPECT_EQ(files.status().error(), "the later file failed");

        write_elsewhere(std::move(places[0]), dir.path() / "before", "b");
        const std::string message = fail_at(std::move(places[1]), c, dir.path());
        EXPECT_EQ(files.status().error(), message);
        EXPECT_EQ(outfile::write_all(dir.path() / "after", "a").error(), message);
        EXPECT_EQ(files.finish(fail("the later file failed")).error(), message);
        EXPECT_EQ(test_support::read_all(dir.path() / "before"), "b");
        EXPECT_FALSE(fs::exists(dir.path() / "after"));
    }
    // Without a failure of its files, the work's own outcome.
    outfile::Sequence files;
    EXPECT_EQ(files.finish(fail("drawing failed")).error(), "drawing failed");
    EXPECT_TRUE(files.finish(Result<void>{}).has_value());
}

// Below the output folder of a command no file or folder is made through a link, the file's own entry
// included; the output folder itself may be one.
TEST(Root, NothingIsMadeThroughALinkBelowTheOutputFolder) {
    test_support::TempDir dir;
    const fs::path outside = dir.path() / "outside", out = dir.path() / "out";
    fs::create_directories(outside);
    fs::create_directories(dir.path() / "elsewhere");
    test_support::write_plain(outside / "keep.txt", "keep");
    std::error_code ec;
    fs::create_directory_symlink(dir.path() / "elsewhere", out, ec);
    if (!ec) fs::create_directory_symlink(outside, out / "evil", ec);
    if (!ec) fs::create_symlink(outside / "keep.txt", out / "file", ec);
    if (ec) GTEST_SKIP() << "no links here: " << ec.message();

    const outfile::Root root(out);
    ASSERT_TRUE(outfile::write_all(out / "plain.txt", "p").has_value());
    EXPECT_EQ(test_support::read_all(dir.path() / "elsewhere" / "plain.txt"), "p");
    ASSERT_TRUE(outfile::make_dirs(out / "sub" / "deeper").has_value());

    EXPECT_EQ(outfile::write_all(out / "evil" / "x.txt", "x").error(), "evil/x.txt: evil is a link");
    EXPECT_EQ(outfile::make_dirs(out / "evil" / "new").error(), "evil/new: evil is a link");
    EXPECT_EQ(outfile::write_all(out / "file", "x").error(), "file: file is a link");
    {
        // In a sequence the refusal comes at once, at the file's place, before its turn.
        outfile::Sequence files;
        outfile::Place first = files.reserve();
        EXPECT_EQ(outfile::write_all(out / "evil" / "z.txt", "z").error(), "evil/z.txt: evil is a link");
        EXPECT_EQ(files.status().error(), "evil/z.txt: evil is a link");
        write_elsewhere(std::move(first), out / "first.txt", "1");
        EXPECT_EQ(files.finish().error(), "evil/z.txt: evil is a link");
    }
    EXPECT_EQ(test_support::read_all(out / "first.txt"), "1");
    EXPECT_EQ(test_support::names_in(outside), std::vector<std::string>{"keep.txt"});
    EXPECT_EQ(test_support::read_all(outside / "keep.txt"), "keep");
}

TEST(Sequence, OneOpenedWhileAnotherIsOpenJoinsIt) {
    test_support::TempDir dir;
    outfile::Sequence outer;
    outfile::Place first = outer.reserve();
    {
        outfile::Sequence inner;
        ASSERT_TRUE(outfile::write_all(dir.path() / "inner", "i").has_value());
    }
    EXPECT_FALSE(fs::exists(dir.path() / "inner"));
    write_elsewhere(std::move(first), dir.path() / "first", "1");
    ASSERT_TRUE(outer.finish().has_value());
    EXPECT_EQ(test_support::read_all(dir.path() / "inner"), "i");
}

// A file dropped without a close is closed with what it was given, in a sequence or not.
TEST(File, ADroppedFileIsClosedWithItsBytes) {
    test_support::TempDir dir;
    {
        Result<outfile::File> f = outfile::File::create(dir.path() / "plain");
        ASSERT_TRUE(f.has_value() && f->write("p").has_value());
    }
    EXPECT_EQ(test_support::read_all(dir.path() / "plain"), "p");
    outfile::Sequence files;
    outfile::Place first = files.reserve();
    {
        Result<outfile::File> f = outfile::File::create(dir.path() / "held");
        ASSERT_TRUE(f.has_value() && f->write("h").has_value());
    }
    write_elsewhere(std::move(first), dir.path() / "first", "1");
    ASSERT_TRUE(files.finish().has_value());
    EXPECT_EQ(test_support::read_all(dir.path() / "held"), "h");
}

TEST(Sequence, WithoutOneFilesAreWrittenAtOnce) {
    test_support::TempDir dir;
    EXPECT_TRUE(outfile::Sequence::current_status().has_value());
    Result<outfile::File> f = outfile::File::create(dir.path() / "plain");
    ASSERT_TRUE(f.has_value() && f->write("p").has_value());
    EXPECT_TRUE(fs::exists(dir.path() / "plain"));
    EXPECT_TRUE(f->close().has_value());
    EXPECT_EQ(test_support::read_all(dir.path() / "plain"), "p");
}

// A thread swaps a folder below the output folder for a link to a folder outside and back while the
// command makes its folders and writes its files, alone and in a sequence: each is refused or written
// inside, and not one byte reaches the outside folder.
TEST(Root, AFolderSwappedForALinkNeverTakesAByteOutside) {
    test_support::TempDir dir;
    const fs::path out = dir.path() / "out", outside = dir.path() / "outside";
    fs::create_directories(outside);
    test_support::write_plain(outside / "keep.txt", "keep");
    const outfile::Root root(out);
    ASSERT_TRUE(outfile::make_dirs(out));
    test_support::Swapper swapper(out / "sheets", outside);
    if (!swapper.ok()) GTEST_SKIP() << "no folder swapped for a link here: " << swapper.why();
    for (int i = 0; i < 300; ++i) {
        swapper.next();
        const std::string n = std::to_string(i % 5);
        // Refused or written: both are fine.
        (void)outfile::make_dirs(out / "sheets" / ("deep" + n));
        (void)outfile::write_all(out / "sheets" / ("a" + n + ".txt"), "bytes " + std::to_string(i));
        (void)outfile::write_all(out / "sheets" / ("deep" + n) / "b.txt", "bytes " + std::to_string(i));
        outfile::Sequence files;
        if (Result<outfile::File> f = outfile::File::create(out / "sheets" / "c.gif")) {
            (void)f->write("a frame");
            (void)f->close();
        }
        (void)files.finish();
    }
    swapper.stop();
    EXPECT_EQ(test_support::tree_of(outside), "keep.txt\n");
    EXPECT_EQ(test_support::read_all(outside / "keep.txt"), "keep");
}

}  // namespace
