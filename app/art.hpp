// art: the program's pictures. `Image` is the common currency of the asset records and the painter:
// 8-bit RGBA pixels, straight alpha, row-major from the top-left corner. This module reads PNG files
// into images (through the `png` reader) and cuts rectangles out of them; cutting atlases into sprites,
// tiles and items is left to the readers that use it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "sim/base/result.hpp"

namespace art {

// An RGBA picture; pixel (x, y) starts at byte (y * width + x) * 4.
struct Image {
    std::vector<std::uint8_t> pixels;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool operator==(const Image&) const = default;
};

// Reads one PNG file as 8-bit RGBA. RGB files come out fully opaque (a transparency chunk is ignored);
// RGBA files come out byte for byte. Other colour types and 16-bit samples are refused.
// Messages: "{path}: {system text}" when the file cannot be opened, the PNG reader's text alone when it
// fails, "unsupported png color {name} in {path}", "unsupported png bit depth 16 in {path}".
Result<Image> read_rgba(const std::filesystem::path& path);

// Cuts the w x h rectangle at (x, y) out of `image`; fails with "crop {x},{y} {w}x{h} outside {W}x{H}"
// unless the rectangle lies inside (a negative w or h never does). A zero w or h gives an empty image.
Result<Image> crop(const Image& image, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);

}  // namespace art
