// Test support: see files.hpp.
#include "tests/support/files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace test_support {

// Goes through u8string because the plain string of a path is in the system's own encoding, which
// on Windows need not be UTF-8.
std::string utf8(const fs::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

fs::path from_utf8(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())); }

std::string process_id() {
#ifdef _WIN32
    return std::to_string(GetCurrentProcessId());
#else
    return std::to_string(getpid());
#endif
}

// A file that cannot be opened gives the same empty string as an empty file, so a test that must
// tell them apart has to check that the file exists.
std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_plain(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// Lists this folder alone, not those below it, and sorts because the order of a directory iterator
// is unspecified. A folder that is missing makes the iterator throw.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(utf8(e.path().filename()));
    std::sort(out.begin(), out.end());
    return out;
}

#ifndef _WIN32
namespace {

// Runs `write` and gives whether it returned by itself. When it has not after ten seconds, it is taken
// to wait on the named pipe `pipe` (opening one for writing waits for a reader): the pipe is then opened
// for reading and drained, so that the write goes on and the test can fail instead of hanging.
bool returns_without_a_reader(const fs::path& pipe, const std::function<void()>& write) {
    // The write needs a thread of its own, so that this one can time it and then act as the pipe's
    // reader.
    std::future<void> done = std::async(std::launch::async, write);
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return true;
    const int fd = ::open(pipe.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char buffer[4096];
        // read gives 0 once no writer holds the pipe open any more, which ends the loop.
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
        ::close(fd);
    }
    // The write must be over before this returns, since it refers to variables of the caller.
    done.wait();
    return false;
}

}  // namespace

void expect_written_past_what_stands_at_the_temporary_name(
    const std::function<fs::path(const fs::path& target)>& temp_of,
    const std::function<std::optional<std::string>(const fs::path& target)>& write) {
    struct Case {
        const char* rule;
        // Gives 0 on success, like the system calls behind it.
        int (*make)(const fs::path& temp, const fs::path& outside);
    };
    const Case cases[] = {
        {"a link to a file outside",
         [](const fs::path& t, const fs::path& o) { return symlink((o / "keep.txt").c_str(), t.c_str()); }},
        {"a link to a file outside that is not there yet",
         [](const fs::path& t, const fs::path& o) { return symlink((o / "new.txt").c_str(), t.c_str()); }},
        {"a link to a folder outside", [](const fs::path& t, const fs::path& o) { return symlink(o.c_str(), t.c_str()); }},
        {"a hard link to a file outside",
         [](const fs::path& t, const fs::path& o) { return link((o / "keep.txt").c_str(), t.c_str()); }},
        {"a named pipe", [](const fs::path& t, const fs::path&) { return mkfifo(t.c_str(), 0600); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        TempDir dir;
        const fs::path outside = dir.path() / "outside", target = dir.path() / "folder" / "file.dat";
        fs::create_directories(outside);
        fs::create_directories(target.parent_path());
        write_plain(outside / "keep.txt", "keep");
        write_plain(target, "old");
        const fs::path temp = temp_of(target);
        // A failed assertion here leaves the whole function, so the cases after it do not run.
        ASSERT_EQ(c.make(temp, outside), 0);
        std::optional<std::string> error;
        EXPECT_TRUE(returns_without_a_reader(temp, [&] { error = write(target); })) << "the write waited on the pipe";
        if (error) {
            ADD_FAILURE() << *error;
            // The checks below hold for a successful write; after an error the loop goes on with
            // the next case.
            continue;
        }
        // symlink_status does not follow links, so a link left in the target's place is seen as a
        // link.
        EXPECT_EQ(fs::symlink_status(target).type(), fs::file_type::regular);
        EXPECT_EQ(read_all(target), "new");
        // Catches a write that went through the dangling link, which would have made new.txt. The
        // next check catches one that went through a link, symbolic or hard, to keep.txt.
        EXPECT_EQ(names_in(outside), std::vector<std::string>{"keep.txt"});
        EXPECT_EQ(read_all(outside / "keep.txt"), "keep");
        EXPECT_EQ(names_in(target.parent_path()), std::vector<std::string>{"file.dat"});
    }
}
#endif

// The count lets one test hold several folders at once, and the process id keeps test programs
// running side by side apart. Outside a running test there is no test info, and the name "none" is
// used.
TempDir::TempDir(std::string_view prefix) {
    static std::atomic<unsigned> counter{0};
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string test = info ? info->name() : "none";
    path_ = fs::temp_directory_path() /
            from_utf8(std::string(prefix) + test + "_" + process_id() + "_" + std::to_string(++counter));
    // Clears what an earlier process with the same id may have left, so that the folder starts
    // empty.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The form with an error code does not throw on a failed removal, as an exception leaving a
    // destructor would end the program.
    fs::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& text) const { write_plain(path_ / name, text); }

// Walks the local headers from the start of the file and stops at the first place without their
// signature, normally the central directory. An empty or unreadable file gives an empty list.
std::vector<std::string> zip_entries(const std::filesystem::path& zip) {
    const std::string b = read_all(zip);
    // Reads little-endian; the casts to unsigned char keep bytes from 0x80 up from turning
    // negative.
    auto u16 = [&](std::size_t i) {
        return static_cast<std::size_t>(static_cast<unsigned char>(b[i]) | static_cast<unsigned char>(b[i + 1]) << 8);
    };
    auto u32 = [&](std::size_t i) { return u16(i) | u16(i + 2) << 16; };
    std::vector<std::string> out;
    for (std::size_t i = 0; i + 30 <= b.size() && u32(i) == 0x04034b50;) {
        const std::size_t name = u16(i + 26), extra = u16(i + 28), size = u32(i + 18);
        out.push_back(b.substr(i + 30, name));
        // The fixed part of a header is 30 bytes: with a name of 5, no extra field and 10 bytes of
        // data, the next header is at 45. The size must therefore stand in the header itself.
        i += 30 + name + extra + size;
    }
    return out;
}

}  // namespace test_support
