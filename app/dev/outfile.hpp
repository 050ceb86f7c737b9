// outfile: the files and folders that the developer outputs write. Failures come back as the system's
// text of the error alone, without the path (the commands' messages carry no path unless they add
// one). A file is written through a buffer of 8192 bytes; its close reports a failed last write.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "sim/base/result.hpp"

namespace outfile {

// The system's text of an error number (errno).
std::string io_text(int err);

// Makes a folder with all missing parents; an existing folder is fine.
Result<void> make_dirs(const std::filesystem::path& dir);

// A file being written. Moves, never copies; closed (errors dropped) when destroyed unclosed.
class File {
public:
    // Creates or truncates the file.
    static Result<File> create(const std::filesystem::path& path);

    File() = default;  // no file open

    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    Result<void> write(std::span<const std::uint8_t> bytes);
    Result<void> write(std::string_view text);
    // Flushes and closes; the first failure of a write or of the close.
    Result<void> close();
    bool is_open() const { return file_ != nullptr; }

private:
    explicit File(std::FILE* f) : file_(f) {}
    std::FILE* file_ = nullptr;
};

// Creates or truncates a file and writes the bytes into it.
Result<void> write_all(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
Result<void> write_all(const std::filesystem::path& path, std::string_view text);

}  // namespace outfile
