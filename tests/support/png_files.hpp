// Test helpers: PNG files put together by hand, chunk by chunk, and a scratch folder to keep them in.
// These build only what the tests need (filter 0 everywhere) and share no code with the reader.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace testpng {

using Bytes = std::vector<std::uint8_t>;

inline const Bytes signature = {137, 80, 78, 71, 13, 10, 26, 10};

// One chunk: length, type, data, CRC.
Bytes chunk(std::string_view type, std::span<const std::uint8_t> data);
// The IHDR chunk.
Bytes ihdr(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t color,
           std::uint8_t interlace = 0);
// The zlib stream of rows of `line` bytes each, every row behind filter byte 0.
Bytes zlib_rows(std::span<const std::uint8_t> rows, std::size_t line);
// The zlib stream of an Adam7-interlaced image whose pixels are `bytes_per_pixel` bytes each (8 bits or more).
Bytes zlib_adam7(std::span<const std::uint8_t> rows, std::uint32_t width, std::uint32_t height,
                 std::size_t bytes_per_pixel);

// Glues parts (signature, chunks) together.
Bytes join(std::initializer_list<Bytes> parts);

// A whole non-interlaced file: signature, IHDR, `before_idat` chunks, one IDAT of `rows`, IEND.
Bytes file(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t color,
           std::span<const std::uint8_t> rows, const std::vector<Bytes>& before_idat = {});

// A folder of its own under the system's temporary folder, removed with everything in it at the end.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes `bytes` to the file `name` in the folder and returns its path.
    std::filesystem::path write(const std::string& name, std::span<const std::uint8_t> bytes) const;
    std::filesystem::path write(const std::string& name, std::string_view text) const;

private:
    std::filesystem::path path_;
};

// The whole content of a file.
Bytes read_file(const std::filesystem::path& path);

}  // namespace testpng
