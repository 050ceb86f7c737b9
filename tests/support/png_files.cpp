/*
 * Builds PNG files in memory and keeps them in scratch folders. Pixel rows get their filter bytes
 * and are compressed with zlib, the result is wrapped into chunks with length and checksum, and
 * the chunks are joined behind the signature. Failing compression throws.
 */
#include "tests/support/png_files.hpp"

#include <zlib.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace testpng {

namespace {

void put_be32(Bytes& out, std::uint32_t v) {
    // Most significant byte first, as PNG wants: 258 becomes 0, 0, 1, 2.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

Bytes deflate_all(const Bytes& raw) {
    // compressBound gives the worst case; compress then sets size to the bytes used, and the
    // buffer is cut to that.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    if (compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size())) != Z_OK)
        throw std::runtime_error("compress failed");
    out.resize(size);
    return out;
}

}  // namespace

// `type` must have four characters, as the checksum reads exactly four. The length counts the data
// alone, while the checksum covers type and data.
Bytes chunk(std::string_view type, std::span<const std::uint8_t> data) {
    Bytes out;
    put_be32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
    if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));  // a null buffer would reset it
    put_be32(out, static_cast<std::uint32_t>(crc));
    return out;
}

Bytes ihdr(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t color, std::uint8_t interlace) {
    Bytes d;
    put_be32(d, width);
    put_be32(d, height);
    d.insert(d.end(), {depth, color, 0, 0, interlace});
    return chunk("IHDR", d);
}

// `line` must not be zero, and the rows must be a whole number of lines, or the last copy would
// read past the end.
Bytes zlib_rows(std::span<const std::uint8_t> rows, std::size_t line) {
    Bytes raw;
    for (std::size_t at = 0; at < rows.size(); at += line) {
        raw.push_back(0);
        raw.insert(raw.end(), rows.begin() + at, rows.begin() + at + line);
    }
    return deflate_all(raw);
}

Bytes zlib_adam7(std::span<const std::uint8_t> rows, std::uint32_t width, std::uint32_t height,
                 std::size_t bytes_per_pixel) {
    struct P { std::uint32_t x0, y0, dx, dy; };
    // Start column, start row and the steps across and down of the seven Adam7 passes.
    const P passes[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    Bytes raw;
    for (const P& p : passes) {
        // A pass without pixels must add nothing, not even filter bytes: an image one pixel wide
        // has no second pass, which starts at column 4.
        if (p.x0 >= width || p.y0 >= height) continue;
        for (std::uint32_t y = p.y0; y < height; y += p.dy) {
            raw.push_back(0);
            for (std::uint32_t x = p.x0; x < width; x += p.dx) {
                const std::size_t at = (std::size_t(y) * width + x) * bytes_per_pixel;
                raw.insert(raw.end(), rows.begin() + at, rows.begin() + at + bytes_per_pixel);
            }
        }
    }
    return deflate_all(raw);
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes file(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t color,
           std::span<const std::uint8_t> rows, const std::vector<Bytes>& before_idat) {
    Bytes out = join({signature, ihdr(width, height, depth, color)});
    for (const Bytes& c : before_idat) out.insert(out.end(), c.begin(), c.end());
    // The line length comes from the data, so height must not be zero: 24 bytes over 2 rows give
    // lines of 12.
    const Bytes idat = chunk("IDAT", zlib_rows(rows, rows.size() / height));
    out.insert(out.end(), idat.begin(), idat.end());
    const Bytes iend = chunk("IEND", {});
    out.insert(out.end(), iend.begin(), iend.end());
    return out;
}

ScratchDir::ScratchDir() {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    // The random number keeps programs running side by side apart, the counter the folders within
    // one program.
    path_ = std::filesystem::temp_directory_path() /
            ("tavvik-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    // With an error code the removal does not throw, which would end the program from a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path ScratchDir::write(const std::string& name, std::span<const std::uint8_t> bytes) const {
    const std::filesystem::path p = path_ / name;
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return p;
}

std::filesystem::path ScratchDir::write(const std::string& name, std::string_view text) const {
    return write(name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Bytes read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testpng
