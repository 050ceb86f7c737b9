// gif: the GIF89a writer of the developer outputs. A file has a logical screen, an empty global colour
// table (written as the two black entries of the smallest table the format allows), the looping
// extension with loop count 0 (endless), and frames: each with a graphic control extension (delay in
// hundredths of a second, transparency), a full-screen image descriptor at (0, 0), its own local colour
// table and LZW-compressed indices; then the trailer.
//
// A frame's palette: when its visible pixels hold at most 256 colours (255 with transparency) they are
// used exactly; otherwise NeuQuant learns 256 (255) colours at the sampling factor the caller gives.
// Pixels with alpha 0 become the frame's transparent index; every other pixel counts as opaque.
//
// `Writer` encodes frames on the shared workers (jobs) and writes them in the order pushed, so the
// bytes are the same as encoding them one after the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/dev/outfile.hpp"
#include "sim/base/result.hpp"

namespace gif {

// An image of palette indices.
struct Indexed {
    std::vector<std::uint8_t> palette;         // RGB triplets, 1 to 256 of them
    std::vector<std::uint8_t> indices;         // one per pixel
    std::optional<std::uint8_t> transparent;   // the index of the transparent pixels, if any
};

// The palette and indices of RGBA pixels (4 bytes a pixel), as described above.
Indexed quantize(std::span<const std::uint8_t> rgba, int sample);
// The exact palette (colours in ascending order, the transparent entry last) when the visible pixels
// hold few enough colours; none otherwise.
std::optional<Indexed> exact_palette(std::span<const std::uint8_t> rgba);

// The LZW code stream of indices of `min_code_size` bits (2 to 8), cut into data sub-blocks and
// ended by an empty block, as an image's data follows its LZW minimum code size byte.
std::vector<std::uint8_t> lzw(std::span<const std::uint8_t> indices, int min_code_size);

// The file's start: header, logical screen, empty global table and the endless looping extension.
std::vector<std::uint8_t> file_head(std::uint16_t width, std::uint16_t height);
// One frame of RGBA pixels: graphic control extension, image descriptor, local table and data.
std::vector<std::uint8_t> encode_frame(std::span<const std::uint8_t> rgba, std::uint16_t width,
                                       std::uint16_t height, std::uint16_t delay, int sample);
// The same frame from pixels (width / scale) x (height / scale) enlarged `scale` times: the bytes of
// `encode_frame` of the enlarged pixels.
std::vector<std::uint8_t> encode_scaled(std::span<const std::uint8_t> rgba, std::uint16_t width,
                                        std::uint16_t height, std::uint16_t scale, std::uint16_t delay, int sample);
// The frame blocks of an image of palette indices.
std::vector<std::uint8_t> frame_bytes(const Indexed& q, std::uint16_t width, std::uint16_t height,
                                      std::uint16_t delay);
inline constexpr std::uint8_t TRAILER = 0x3B;

// A GIF file being written.
class Writer {
public:
    // Creates or truncates the file and writes its head; the I/O error text on failure.
    static Result<Writer> create(const std::filesystem::path& path, std::uint16_t width, std::uint16_t height);

    Writer(Writer&&) noexcept = default;
    Writer& operator=(Writer&&) noexcept = default;
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    // Finishes the file as `close` does when it was not closed, dropping any error.
    ~Writer();

    // Adds a frame of width x height RGBA pixels, or of (width / scale) x (height / scale) pixels that
    // are enlarged `scale` times (nearest neighbour) before they are quantised, as if the caller had
    // enlarged them. The frame is encoded on the workers and written later; a failure to write it is
    // returned by a later push or by `close`. A frame of the wrong size fails at once.
    Result<void> push(std::vector<std::uint8_t> rgba, std::uint16_t delay, int sample, std::uint16_t scale = 1);
    // Writes the frames still pending and the trailer and closes the file; the first failure of any
    // write (the trailer's and the close's included). The frames written stay in the file.
    Result<void> close();

    std::uint16_t width() const { return width_; }
    std::uint16_t height() const { return height_; }
    std::size_t frames() const { return frames_; }

private:
    // A frame pushed lately, whose encoding is reused when the same frame comes again.
    struct Recent {
        std::size_t hash = 0;
        std::shared_ptr<const std::vector<std::uint8_t>> pixels;
        std::uint16_t delay = 0;
        std::uint16_t scale = 1;
        int sample = 0;
        std::shared_future<std::vector<std::uint8_t>> bytes;
    };

    Writer() = default;
    Result<void> write_front();

    outfile::File file_ = {};
    std::deque<std::shared_future<std::vector<std::uint8_t>>> pending_;
    std::deque<Recent> recent_;
    std::string error_;
    std::uint16_t width_ = 0;
    std::uint16_t height_ = 0;
    std::size_t frames_ = 0;
    bool closed_ = false;
};

}  // namespace gif
