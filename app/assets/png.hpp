// png: the one PNG reader and the one PNG writer of the program, on top of zlib.
//
// The reader decodes the first image of a PNG file exactly as stored: palettes are not expanded, samples
// below 8 bits are not widened, 16-bit samples stay big-endian, transparency chunks are checked but not
// applied. Interlaced (Adam7) images come out de-interlaced. Every chunk's CRC is checked, chunk order and
// lengths are validated, and the compressed data must fill the image exactly. What the pixels mean is the
// caller's business (`art::read_rgba` turns them into RGBA).
//
// The writer makes 8-bit RGBA files without interlacing: signature, IHDR, IDAT chunks, IEND and nothing
// else. Row filters are chosen per row by a fixed rule and compression is zlib's default, so the same
// pixels always give the same bytes (the editor compares new file bytes with those on disk).
//
// NOTE: limits are decided from the header before anything is allocated; see `max_file_bytes` and
// `max_image_bytes`. Error texts name their class first ("not a PNG file", "truncated PNG file",
// "bad PNG chunk: …", "bad PNG header: …", "corrupt PNG image data: …", "PNG image too large: …").
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <expected>
#include <string>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "sim/base/result.hpp"

namespace png {

// ---------------------------------------------------------------------------------------------------
// Types

// Colour types as the IHDR chunk numbers them.
enum class Color : std::uint8_t { Grayscale = 0, Rgb = 2, Indexed = 3, GrayscaleAlpha = 4, Rgba = 6 };

// One decoded image, samples as in the file.
struct Decoded {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Color color = Color::Rgba;
    std::uint8_t bit_depth = 8;
    bool interlaced = false;
    std::size_t line_size = 0;       // bytes of one decoded row (sub-byte samples packed, high bits first)
    std::vector<std::uint8_t> data;  // line_size * height bytes, rows from the top
};

// ---------------------------------------------------------------------------------------------------
// Limits of the reader. A file or header that asks for more is refused before any allocation.

// The largest file the reader takes in.
inline constexpr std::size_t max_file_bytes = std::size_t{64} << 20;
// The largest decoded image (line size x height), and likewise the largest filtered data behind it.
inline constexpr std::uint64_t max_image_bytes = std::uint64_t{128} << 20;
// Width and height are at most this, as the format itself demands.
inline constexpr std::uint32_t max_dimension = 0x7fffffffu;

// ---------------------------------------------------------------------------------------------------
// Reading

// What one decode may allocate. Once the header is read, the row decoder charges its working memory
// (two rows, and a reserve of 64 KiB that zlib's own allocations must stay within) before its caller sees
// the header; the caller charges the image it assembles the same way before making it. A charge that
// would pass `limit` fails the decode with "PNG image too large: decoding it needs more than {limit} bytes
// of memory".
struct Allowance {
    std::uint64_t limit = UINT64_MAX;
    std::uint64_t used = 0;
    std::uint64_t peak = 0;

    Result<void> charge(std::uint64_t bytes);
    void release(std::uint64_t bytes);
    std::unexpected<std::string> refusal() const;
};

// The header of the image, as the row decoder shows it before decoding.
struct Info {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Color color = Color::Rgba;
    std::uint8_t bit_depth = 8;
    bool interlaced = false;
    std::size_t line_size = 0;  // bytes of one decoded row of the whole image
};

// One decoded row, samples as in the file: for row `y` of the image, the `count` pixels that stand at
// x0, x0 + dx, x0 + 2dx, ... (the whole row with x0 0 and dx 1, or the row of an Adam7 pass).
struct Row {
    std::uint32_t y = 0;
    std::uint32_t x0 = 0;
    std::uint32_t dx = 1;
    std::uint32_t count = 0;
    std::span<const std::uint8_t> bytes;
};

using StartFn = std::function<Result<void>(const Info&)>;
using RowFn = std::function<void(const Row&)>;

// The name of a colour type: "Grayscale", "Rgb", "Indexed", "GrayscaleAlpha", "Rgba".
std::string_view color_name(Color color);

// Decodes the first image of a PNG file row by row: `on_start` sees the header once it has passed the
// limits and before anything is allocated for the image, and may refuse it (its error ends the decode);
// `on_row` then gets every row in the file's order (pass by pass for an interlaced image). Working memory
// is two rows and zlib's state, charged to `allowance` as said there.
Result<Info> decode_rows(std::span<const std::uint8_t> file, Allowance& allowance, const StartFn& on_start,
                         const RowFn& on_row);

// Decodes the first image of the PNG file held in `file`.
Result<Decoded> decode(std::span<const std::uint8_t> file);

// Reads an open file to its end (at most `max_file_bytes`) and decodes it. The caller keeps and closes it.
Result<Decoded> read(std::FILE* file);

// ---------------------------------------------------------------------------------------------------
// Writing

// Encodes 8-bit RGBA pixels (row-major, width x height x 4 bytes) as PNG file bytes. Fails for a width or
// height outside 1 .. 2^31 - 1 and for a pixel buffer of any other length.
Result<std::vector<std::uint8_t>> encode_rgba(std::span<const std::uint8_t> rgba, std::int64_t width,
                                              std::int64_t height);

// Encodes like `encode_rgba` an image whose rows are given one at a time: `fill(y, row)` writes the
// width x 4 bytes of row y (from the top) into `row`. Only two rows are held at once, so a large image
// need never be put together whole.
Result<std::vector<std::uint8_t>> encode_rows(std::int64_t width, std::int64_t height,
                                              const std::function<void(std::size_t, std::uint8_t*)>& fill);

// Encodes like `encode_rgba` and writes the bytes to `path` (created or truncated).
// NOTE: the pixels are encoded before the file is touched, so a bad buffer leaves no file behind; a failed
// write may leave the file cut short. Failures of the file are "{path}: {system error text}".
Result<void> write_rgba(const std::filesystem::path& path, std::span<const std::uint8_t> rgba,
                        std::int64_t width, std::int64_t height);

// ---------------------------------------------------------------------------------------------------
// Row filters of the writer

// Filters one row of `n` bytes of RGBA pixels (`up` the row above, nullptr for the first) with the
// filter whose output has the smallest sum of absolute values read as signed bytes (ties to the lower
// filter number); `out` gets the filter byte and the filtered row. `scratch` is working room.
void filter_row(const std::uint8_t* row, const std::uint8_t* up, std::size_t n, std::vector<std::uint8_t>& scratch,
                std::vector<std::uint8_t>& out);
// The same, one byte at a time: the reference that `filter_row` is tested against.
void filter_row_plain(const std::uint8_t* row, const std::uint8_t* up, std::size_t n,
                      std::vector<std::uint8_t>& scratch, std::vector<std::uint8_t>& out);

}  // namespace png
