// paint: the arena painter's pixel primitives. Everything the painter draws goes through these
// operations on the arena canvas: 175 x 90 pixels of straight-alpha RGBA, row-major, 700 bytes a row.
// There is one blending rule, `over`; every operation clips silently (pixels outside the canvas are
// skipped, never wrapped, never an error) and none of them allocates except `shadow_cover` and
// `scale_nearest_w`, which return new lists (`shadow_cover_into` only grows the list it is given).
//
// Colours are 32-bit values with the bytes R, G, B, A from the lowest (0xAABBGGRR); a colour with
// alpha 0 draws nothing. A brightness is a percentage: 100 and above draw an image's own colours.
//
// Index of this header:
//   [SECTION] Canvas and blending
//   [SECTION] Shapes and images
//   [SECTION] Masks and enlargement
//   [SECTION] Text
//   [SECTION] Prices
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/assets/art.hpp"
#include "app/assets/blend.hpp"
#include "sim/base/fmath.hpp"
#include "sim/base/money.hpp"

namespace paint {

// =================================================================================================
// [SECTION] Canvas and blending
// =================================================================================================

inline constexpr std::int32_t ARENA_W = 175;
inline constexpr std::int32_t ARENA_H = 90;
inline constexpr std::size_t ARENA_BYTES = 4u * ARENA_W * ARENA_H;  // 63000

// Heights in the arena grow upward from its bottom row, canvas rows downward from its top: the row of
// a height, and the height of a row (the flip is its own inverse).
inline constexpr std::int32_t arena_row(std::int32_t y) { return ARENA_H - 1 - y; }

// The whole pixel nearest to a coordinate, halves away from zero (fmath::round, so the same on every
// build); what is not a number or lies far off lands far off the canvas, at most a million pixels out.
inline std::int32_t nearest(float v) {
    return std::isnan(v) ? -1000000 : static_cast<std::int32_t>(std::clamp(fmath::round(v), -1e6f, 1e6f));
}

// A fresh, fully transparent arena canvas.
std::vector<std::uint8_t> arena_canvas();

// Blends the source (r, g, b, a) over the 4-byte pixel `dst` by the painter's over rule: integer
// arithmetic, divisions rounding down; alpha 0 changes nothing, alpha 255 replaces the pixel, and a
// source over a transparent pixel is stored exactly (the rule itself lives in `blend`, which the
// glyphs share).
using blend::over;

// =================================================================================================
// [SECTION] Shapes and images
// =================================================================================================

// Blends the colour into pixel (x, y).
void plot(std::span<std::uint8_t> canvas, std::int32_t x, std::int32_t y, std::uint32_t colour);

// Blends the colour into every pixel of the w x h rectangle at (x, y); nothing when w or h is not positive.
void rect(std::span<std::uint8_t> canvas, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
          std::uint32_t colour);

// Blends the image with its top-left corner at (x, y). A brightness of 99 or less scales R, G, B by
// brightness/100 (rounding down); the image's alpha is never changed.
void blit(std::span<std::uint8_t> canvas, const art::Image& image, std::int32_t x, std::int32_t y,
          std::uint8_t brightness);

// A horizontal strip of terrain from x, `width` wide, its surface at world height y: the left cap, as
// many whole middle tiles as fit before the right cap (a seeded hash swaps in the second middle tile
// where the set has one; seed 0 counts as 1), then the right cap.
void blit_span(std::span<std::uint8_t> canvas, const art::TileSet& tiles, std::int32_t x, std::int32_t width,
               float y, std::uint64_t seed);

// Whether the i-th middle tile of a strip with this seed is the second middle tile.
bool span_alternate(std::uint64_t seed, std::uint64_t i);

// A rectangle of canvas pixels, both ends included; empty when x1 < x0.
struct Box {
    std::int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool empty() const { return x1 < x0; }
    // Grows to hold pixel (x, y).
    void add(std::int32_t x, std::int32_t y) {
        if (empty()) {
            *this = {x, y, x, y};
            return;
        }
        x0 = x < x0 ? x : x0, x1 = x > x1 ? x : x1;
        y0 = y < y0 ? y : y0, y1 = y > y1 ? y : y1;
    }
    // Grows to hold the other box.
    void merge(const Box& o) {
        if (o.empty()) return;
        add(o.x0, o.y0);
        add(o.x1, o.y1);
    }
    friend bool operator==(const Box&, const Box&) = default;
};

// What `blit_scaled` drew: whether any source pixel was kept, the lowest canvas row among them, and a
// box of the canvas holding every pixel it blended into.
struct Scaled {
    bool drawn = false;
    std::int32_t lowest = 0;
    Box painted;
};

// How `blit_scaled` lays a body part's sprite: rotated (in 15-degree steps) and scaled about its pivot,
// which lands on (cx, cy), stretched by `along` in the direction (ax, ay) inside the sprite and by
// `across` across it.
struct SpriteLay {
    std::int32_t pivot_x = 0, pivot_y = 0;  // the pivot, in the sprite's pixels
    float cx = 0.0f, cy = 0.0f;             // where the pivot lands on the canvas
    float angle = 0.0f;                     // degrees
    std::uint8_t brightness = 100;          // percent, by the brightness rule
    bool mirror = false;                    // turned over left to right about the pivot
    bool pale = false;                      // halfway to white instead of the brightness rule
    float along = 1.0f, across = 1.0f;      // the stretch along the axis and across it
    std::int32_t ax = 0, ay = 0;            // the axis, in the sprite's pixels
    std::int32_t split = 0;                 // steps along the axis where clip modes 0 and 1 part
    std::uint8_t clip_mode = 2;             // 0: the source pixels before `split`; 1: those from there on; 2: all
};

// Draws a body part's sprite as `lay` says.
Scaled blit_scaled(std::span<std::uint8_t> canvas, const art::Sprite& sprite, const SpriteLay& lay);
// What one `blit_scaled` blended into a whole arena canvas, so that the same sprite and lay can be laid
// again without sampling the sprite: every canvas pixel it blended, once each, with the colour blended
// there. Blending those colours again by the over rule gives what `blit_scaled` gives on any canvas:
// it blends each canvas pixel at most once, and a colour blended over a transparent pixel is stored as is.
struct Laid {
    struct Pixel {
        std::uint16_t at;  // x + 175 y
        std::uint8_t r, g, b, a;
    };
    std::vector<Pixel> pixels;
    Scaled scaled;      // what `blit_scaled` returned
    bool kept = false;  // false: drawn into a canvas of another size, nothing kept
};
// `blit_scaled`, keeping what it blended in `laid` (its storage reused).
Scaled blit_scaled_laid(std::span<std::uint8_t> canvas, const art::Sprite& sprite, const SpriteLay& lay, Laid& laid);
// Blends again what `blit_scaled_laid` kept, into a whole arena canvas: the pixels and the result that
// `blit_scaled` of the same sprite and lay gives there.
Scaled lay_again(std::span<std::uint8_t> canvas, const Laid& laid);
// The turn that `blit_scaled` draws an angle with, in steps of 15 degrees: two angles of the same steps
// (to the bit) lay a sprite alike.
float turn_steps(float angle);

// The same written out plainly, one division and one fmath::round per coordinate: the reference that
// `blit_scaled` is held equal to.
Scaled blit_scaled_plain(std::span<std::uint8_t> canvas, const art::Sprite& sprite, const SpriteLay& lay);

// The pure colour of a hue byte (six sectors of 256 steps over 0..255 * 6), as R, G, B.
struct Rgb {
    std::uint8_t r, g, b;
};
Rgb hue_colour(std::uint8_t hue);

// Blends the image recoloured to the hue: dark source pixels darken the hue, light ones lighten it;
// the source's alpha is kept. Used for rainbow coins.
void blit_rainbow(std::span<std::uint8_t> canvas, const art::Image& image, std::int32_t x, std::int32_t y,
                  std::uint8_t hue);

// Blends a one-to-two-pixel halo of the colour (its own alpha ignored) around the opaque pixels of an
// arena-sized figure layer, shifted by (dx, dy): full strength next to the figure, 0.35 of it one
// pixel further out.
void glow_outline(std::span<std::uint8_t> canvas, std::span<const std::uint8_t> layer, std::int32_t dx,
                  std::int32_t dy, std::uint32_t colour, float strength);

// =================================================================================================
// [SECTION] Masks and enlargement
// =================================================================================================

// A directional soft cover of a mask (one alpha byte a pixel, width x height): each value is the mean
// of the mask's 3x3-weighted sum (at most 4080) taken (dx, dy) and k·(dx, dy) back, k = (radius + 1) / 2.
std::vector<std::uint32_t> shadow_cover(std::span<const std::uint8_t> mask, std::int32_t width,
                                        std::int32_t height, std::int32_t dx, std::int32_t dy,
                                        std::int32_t radius);
// The same into `out` (its storage kept).
void shadow_cover_into(std::span<const std::uint8_t> mask, std::int32_t width, std::int32_t height, std::int32_t dx,
                       std::int32_t dy, std::int32_t radius, std::vector<std::uint32_t>& out);

// The RGBA pixels (width wide) enlarged by a whole factor, each pixel becoming a factor x factor block;
// a factor of 0 counts as 1.
std::vector<std::uint8_t> scale_nearest_w(std::span<const std::uint8_t> pixels, std::int32_t width,
                                          std::int32_t factor);

// =================================================================================================
// [SECTION] Text
// =================================================================================================

// Draws the text on the arena canvas so that it ends at column `right_x` (starts there when empty).
void draw_right(std::span<std::uint8_t> canvas, std::int32_t right_x, std::int32_t y, std::string_view text,
                std::uint32_t colour);

// =================================================================================================
// [SECTION] Prices
// =================================================================================================

// The short text of a price: up to 5 digits as they are; 6 to 33 digits as the leading digits and a
// letter of "kMGTPEZYRQ" (the rest dropped without rounding: 999999 is "999k"); 34 digits and more as
// the first digit, "e" and the exponent ("1e33").
std::string short_price(money::u128 value);

}  // namespace paint
