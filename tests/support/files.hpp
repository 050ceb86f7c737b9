// Test support: scratch folders and plain file access for tests of code that reads and writes files.
// These go through the standard library only, never through the code under test.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include <sys/sysmacros.h>
#include <sys/types.h>
#endif

namespace test_support {

#ifndef _WIN32
// The device number of a stand-in device node that a test makes in its own folder: major 0 is kept for
// devices without a driver, so even a wrong open of the node reaches no real device (it fails with ENXIO).
inline dev_t stand_in_device() { return makedev(0, 42); }
#endif

// A path as UTF-8 text, and back.
std::string utf8(const std::filesystem::path& p);
std::filesystem::path from_utf8(const std::string& s);

// The id of this process, in decimal.
std::string process_id();

// The whole content of a file (empty when it cannot be read).
std::string read_all(const std::filesystem::path& p);
// The names of a ZIP file's entries in the order of their local headers (stored entries only).
std::vector<std::string> zip_entries(const std::filesystem::path& zip);
// Writes `text` as the whole content of a file.
void write_plain(const std::filesystem::path& p, const std::string& text);
// The names of the entries of a folder, as UTF-8, sorted.
std::vector<std::string> names_in(const std::filesystem::path& dir);

#ifndef _WIN32
// An atomic write's temporary file never is written through what stands at its name, nor waits on it:
// for each of a link to a file outside, a link to a file outside that is not there yet, a link to a
// folder outside, a hard link to a file outside and a named pipe, made at `temp_of(target)` for a target
// holding "old", `write(target)` must return by itself with success, leave the target a regular file
// with "new" and the only entry of its folder, and change nothing outside.
void expect_written_past_what_stands_at_the_temporary_name(
    const std::function<std::filesystem::path(const std::filesystem::path& target)>& temp_of,
    const std::function<std::optional<std::string>(const std::filesystem::path& target)>& write);
#endif

// A fresh empty folder under the system's temporary folder, removed with everything in it at the end.
// Its name is `prefix`, the running test's name, the process id and a count within the process.
class TempDir {
public:
    explicit TempDir(std::string_view prefix = "tavvik_");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes `text` as the whole content of the file `name` in the folder.
    void write(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path path_;
};

}  // namespace test_support
