/*
 * Decodes PNG files into 8-bit RGBA images and copies rectangles out of them, with each refusal
 * returned as a line of text. Reading goes from the file check through the open and the PNG reader
 * to a test of colour type and depth, after which RGBA data is taken over and RGB data is widened
 * to four bytes a pixel. Cutting works on images already in memory and leaves its source
 * unchanged. The only shared state is the counter behind the serial numbers, which is atomic.
 */
#include "app/assets/art.hpp"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>

#include "sim/base/disk.hpp"
#include "app/assets/png.hpp"
#include "sim/base/utf8.hpp"
#include "sim/profile/profile.hpp"

namespace art {
namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a failed open never reaches fclose.
struct CloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::unique_ptr<std::FILE, CloseFile> open_for_reading(const std::filesystem::path& path) {
#ifdef _WIN32
    return std::unique_ptr<std::FILE, CloseFile>(_wfopen(path.c_str(), L"rb"));
#else
    return std::unique_ptr<std::FILE, CloseFile>(std::fopen(path.c_str(), "rb"));
#endif
}

}  // namespace

std::uint64_t Serial::next() {
    // Counting up before returning makes 1 the first number; the atomic step keeps two threads
    // from getting the same one.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

Result<Image> read_rgba(const std::filesystem::path& path) {
    if (disk::is_special_file(path)) return fail(path_text(path) + ": not a regular file");
    const auto file = open_for_reading(path);
    if (!file) return fail(path_text(path) + ": " + std::generic_category().message(errno));
    png::Decoded decoded = TRY(png::read(file.get()));

    if (decoded.color != png::Color::Rgb && decoded.color != png::Color::Rgba)
        return fail("unsupported png color " + std::string(png::color_name(decoded.color)) + " in " + path_text(path));
    // 16-bit samples would be walked as twice as many 8-bit ones: refused rather than garbled.
    if (decoded.bit_depth != 8)
        return fail("unsupported png bit depth " + std::to_string(decoded.bit_depth) + " in " + path_text(path));

    Image image;
    image.width = static_cast<std::int32_t>(decoded.width);    // the reader keeps both below 2^31
    image.height = static_cast<std::int32_t>(decoded.height);
    const std::size_t used = decoded.line_size * decoded.height;
    if (decoded.color == png::Color::Rgba) {
        // The reader's buffer is moved, not copied, so it is first cut to the bytes that the rows
        // really use.
        decoded.data.resize(used);
        image.pixels = std::move(decoded.data);
        return image;
    }
    // RGB: every pixel opaque, whatever transparency chunk the file carries.
    image.pixels.resize(used / 3 * 4);
    std::uint8_t* out = image.pixels.data();
    // A 2 x 2 RGB picture has 12 used bytes and fills 16: source bytes 3 to 5 land in 4 to 6, and
    // byte 7 becomes 255.
    for (std::size_t i = 0; i + 3 <= used; i += 3, out += 4) {
        out[0] = decoded.data[i];
        out[1] = decoded.data[i + 1];
        out[2] = decoded.data[i + 2];
        out[3] = 255;
    }
    return image;
}

Result<Image> crop(const Image& image, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    // Sums in 64 bits: x + w must not wrap around.
    const bool inside = x >= 0 && y >= 0 && w >= 0 && h >= 0 && std::int64_t{x} + w <= image.width &&
                        std::int64_t{y} + h <= image.height;
    if (!inside)
        return fail("crop " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
                    std::to_string(h) + " outside " + std::to_string(image.width) + "x" +
                    std::to_string(image.height));
    // A hand-made image whose buffer is shorter than its size says is refused rather than read past.
    const std::uint64_t holds = std::uint64_t(image.width) * std::uint64_t(image.height) * 4;
    // The inside test has already ruled out negative image sizes, and two 31-bit sizes times 4
    // still fit in 64 unsigned bits.
    if (image.pixels.size() < holds)
        return fail("crop from a " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                    " image of only " + std::to_string(image.pixels.size()) + " bytes");
    Image out;
    out.width = w;
    out.height = h;
    out.pixels.assign(std::size_t(w) * std::size_t(h) * 4, 0);
    const std::size_t src_line = std::size_t(image.width) * 4;
    const std::size_t row_bytes = std::size_t(w) * 4;
    // With w at 0 the buffers may be empty, and memcpy must not be given their null pointers even
    // for a length of 0.
    if (row_bytes == 0) return out;
    // For a 3 x 2 cut at (2, 1) from an image 10 wide, the 12-byte rows are copied from offsets 48
    // and 88.
    for (std::size_t r = 0; r < std::size_t(h); ++r)
        std::memcpy(out.pixels.data() + r * row_bytes,
                    image.pixels.data() + (std::size_t(y) + r) * src_line + std::size_t(x) * 4, row_bytes);
    return out;
}

}  // namespace art
