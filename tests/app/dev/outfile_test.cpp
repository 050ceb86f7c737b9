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
    struct Case {
        const char* what;
        bool by_a_job;  // the failure is a job's own (an encoder's), else a file that cannot be made
    };
    for (const Case& c : {Case{"a file that cannot be made", false}, Case{"a job that fails at its place", true}}) {
        SCOPED_TRACE(c.what);
        test_support::TempDir dir;
        fs::create_directories(dir.path() / "in the way");
        outfile::Sequence files;
        outfile::Place before = files.reserve();
        outfile::Place failing = files.reserve();
        // Places after the failing one: a file of this thread, held, and a job's.
        ASSERT_TRUE(outfile::write_all(dir.path() / "held", "h").has_value());
        outfile::Place later = files.reserve();

        std::string message;
        if (c.by_a_job) {
            message = "the encoder failed";
            failing.fail(message);
        } else {
            write_elsewhere(std::move(before), dir.path() / "before", "b");
            Result<outfile::File> f = outfile::File::create(std::move(failing), dir.path() / "in the way");
            ASSERT_FALSE(f.has_value());
            message = f.error();
        }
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

TEST(Sequence, WithoutOneFilesAreWrittenAtOnce) {
    test_support::TempDir dir;
    EXPECT_TRUE(outfile::Sequence::current_status().has_value());
    Result<outfile::File> f = outfile::File::create(dir.path() / "plain");
    ASSERT_TRUE(f.has_value() && f->write("p").has_value());
    EXPECT_TRUE(fs::exists(dir.path() / "plain"));
    EXPECT_TRUE(f->close().has_value());
    EXPECT_EQ(test_support::read_all(dir.path() / "plain"), "p");
}

}  // namespace
