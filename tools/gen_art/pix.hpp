// pix: the small picture kit of the art generator. Colours, RGBA pictures, character templates (one
// character per pixel, each naming a material) and palettes that turn templates into pictures.
//
// A template is written as rows of text. '.' is always transparent; every other character is looked up
// in the palette given when the template is painted, so one template serves every look that follows its
// shape. Overlays change a template in place: '.' keeps the pixel below, '_' clears it, anything else
// replaces it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sim/base/result.hpp"

namespace pix {

// ---------------------------------------------------------------------------------------------------
// Colours

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
    auto operator<=>(const Rgba&) const = default;
};

constexpr Rgba rgb(int r, int g, int b) {
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), 255};
}
inline constexpr Rgba CLEAR{};

// The colour with its red, green and blue scaled by pct percent (clamped to 0..255).
Rgba shade(Rgba c, int pct);
// The mix of a and b, t of 256 parts b.
Rgba mix(Rgba a, Rgba b, int t);
// Luminance 0..255 (0.299, 0.587, 0.114).
int luma(Rgba c);
// A colour from hue (0..360), saturation and value (0..1).
Rgba hsv(float h, float s, float v);

// ---------------------------------------------------------------------------------------------------
// Pictures

struct Image {
    int w = 0;
    int h = 0;
    std::vector<Rgba> px;

    Image() = default;
    Image(int width, int height, Rgba fill = CLEAR);
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    // The pixel, or transparent outside the picture.
    Rgba get(int x, int y) const { return inside(x, y) ? px[static_cast<std::size_t>(y) * w + x] : CLEAR; }
    // Sets a pixel; outside the picture nothing happens.
    void set(int x, int y, Rgba c);
    // Blends a pixel over what is there (straight alpha).
    void over(int x, int y, Rgba c);
    void fill(int x, int y, int w, int h, Rgba c);
    // Draws `src` with its top-left at (x, y), blending by alpha.
    void blit(const Image& src, int x, int y);
    // Copies `src` with its top-left at (x, y), alpha included.
    void copy(const Image& src, int x, int y);
    bool operator==(const Image&) const = default;
};

// The picture enlarged `k` times, each pixel a k x k block.
Image scaled(const Image& img, int k);
// The w x h rectangle at (x, y).
Image cut(const Image& img, int x, int y, int w, int h);
// The picture mirrored left to right.
Image mirrored(const Image& img);

// The commonest opaque colour of a rectangle, ties going to the one met last (rows from the top, left to
// right), as the editor's skin palette and the outfit swatches count; transparent when none is opaque.
Rgba commonest(const Image& img, int x, int y, int w, int h);

// Writes the picture as an 8-bit RGBA PNG.
Result<void> save(const std::filesystem::path& path, const Image& img);
// Reads a PNG (RGB or RGBA, 8 bit).
Result<Image> load(const std::filesystem::path& path);

// ---------------------------------------------------------------------------------------------------
// Templates

struct Grid {
    int w = 0;
    int h = 0;
    std::vector<std::string> rows;

    Grid() = default;
    Grid(int width, int height);
    // Rows of equal width; a template of unequal rows is a fault of the generator.
    Grid(std::initializer_list<std::string_view> lines);
    char at(int x, int y) const;
    void set(int x, int y, char c);
    // Replaces every `from` by `to`.
    void swap(char from, char to);
    // Counts cells holding c.
    int count(char c) const;
};

// Lays `o` over `g` with its top-left at (x, y): '.' keeps, '_' clears, other characters replace.
void overlay(Grid& g, const Grid& o, int x = 0, int y = 0);

using Palette = std::map<char, Rgba>;

// Paints a template: '.' transparent, other characters from the palette; a character the palette lacks
// is a fault of the generator and ends it with a message naming the character and `what`.
Image paint(const Grid& g, const Palette& pal, std::string_view what);

// Ends the generator with a message on stderr: for faults in the generator's own templates and tables.
[[noreturn]] void die(const std::string& message);

}  // namespace pix
