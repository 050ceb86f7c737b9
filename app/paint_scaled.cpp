/*
 * Draws a turned and stretched sprite by working backwards: it walks the canvas pixels around the
 * pivot's place and finds the source pixel each one shows, so enlarging leaves no holes. Each
 * source pixel found is clipped, tinted and laid over the arena canvas. What would be drawn is
 * also reported to the caller, whether or not it falls on the canvas.
 */
#include "app/paint_scaled.hpp"

#include <algorithm>
#include <cmath>

#include "app/paint.hpp"
#include "sim/base/fmath.hpp"

namespace paint {

ScaledDraw blit_scaled(std::span<std::uint8_t> canvas, const art::Sprite& sprite, std::int32_t pivot_x,
                       std::int32_t pivot_y, float cx, float cy, float angle, std::uint8_t brightness, bool mirror,
                       bool pale, float along, float across, std::int32_t axis_x, std::int32_t axis_y,
                       std::int32_t split, std::uint8_t clip_mode) {
    ScaledDraw out;
    const art::Image& img = sprite.image;
    if (img.width <= 0 || img.height <= 0) return out;
    // Snaps to the nearest 15 degrees before turning to radians: 22 becomes 15 and 23 becomes 30.
    const float theta = std::round(angle / 15.0f) * 15.0f * 0.017453292f;
    const float s = fmath::sin(theta);
    const float c = fmath::cos(theta);
    float big = 1.0f;
    if (!std::isnan(along)) big = std::max(big, along);
    if (!std::isnan(across)) big = std::max(big, across);
    // Width plus height is at least the diagonal, so this square holds the whole sprite at any
    // angle while the pivot lies within it. A 20 x 30 sprite stretched by 1.5 is searched 75
    // pixels each way.
    const float reach = static_cast<float>(img.width + img.height) * big;
    const std::int32_t y0 = static_cast<std::int32_t>(std::floor(cy - reach));
    const std::int32_t y1 = static_cast<std::int32_t>(std::ceil(cy + reach));
    const std::int32_t x0 = static_cast<std::int32_t>(std::floor(cx - reach));
    const std::int32_t x1 = static_cast<std::int32_t>(std::ceil(cx + reach));
    const float ax = static_cast<float>(axis_x);
    const float ay = static_cast<float>(axis_y);
    // The floor keeps the divisions below away from zero and negative scales; a scale that is not
    // a number takes it too.
    const float a_scale = std::isnan(along) ? 0.05f : std::max(along, 0.05f);
    const float s_scale = std::isnan(across) ? 0.05f : std::max(across, 0.05f);
    const std::int32_t axis_len = axis_x * axis_x + axis_y * axis_y;
    for (std::int32_t y = y0; y <= y1; ++y) {
        const float dy = static_cast<float>(y) - cy;
        for (std::int32_t x = x0; x <= x1; ++x) {
            const float dx = static_cast<float>(x) - cx;
            // Turns the canvas offset back into the sprite's own directions. At 90 degrees the
            // pixel right of the pivot reads the source row below it. Mirroring comes after the
            // turn, so it flips the sprite about its pivot column.
            float u = c * dx - s * dy;
            if (mirror) u = -u;
            const float v = s * dx + c * dy;
            // The part of the offset along the axis. It is divided by one scale and the remainder
            // by the other, which needs an axis of length 1: with axis (0, 1) and `along` 2, v =
            // 10 reads 5 rows below the pivot.
            const float al = u * ax + v * ay;
            const std::int32_t sx =
                static_cast<std::int32_t>(std::round((al / a_scale) * ax + (u - al * ax) / s_scale + static_cast<float>(pivot_x)));
            const std::int32_t sy =
                static_cast<std::int32_t>(std::round((al / a_scale) * ay + (v - al * ay) / s_scale + static_cast<float>(pivot_y)));
            if (clip_mode != 2) {
                // Clipping counts in whole source pixels from the pivot, so the cut stays at the
                // same place in the sprite at any angle or scale.
                const std::int32_t p = axis_x * (sx - pivot_x) + axis_y * (sy - pivot_y);
                if (clip_mode == 0 ? !(p < split) : !(p + split * axis_len >= split)) continue;
            }
            if (sx < 0 || sy < 0 || sx >= img.width || sy >= img.height) continue;
            const std::uint8_t* src = &img.pixels[4u * static_cast<std::size_t>(sx + img.width * sy)];
            if (src[3] == 0) continue;
            std::uint8_t r = src[0], g = src[1], b = src[2];
            // Pale moves each channel halfway to white and overrides brightness, which only
            // darkens: 100 and above change nothing.
            if (pale) {
                r = static_cast<std::uint8_t>((r + 255) >> 1);
                g = static_cast<std::uint8_t>((g + 255) >> 1);
                b = static_cast<std::uint8_t>((b + 255) >> 1);
            } else if (brightness <= 99) {
                r = static_cast<std::uint8_t>(r * brightness / 100);
                g = static_cast<std::uint8_t>(g * brightness / 100);
                b = static_cast<std::uint8_t>(b * brightness / 100);
            }
            // Noted before the canvas test, so rows outside the canvas count. The first hit sets
            // the row outright, as a negative one would lose to the initial 0.
            out.lowest_row = out.drawn ? std::max(out.lowest_row, y) : y;
            out.drawn = true;
            if (x < 0 || y < 0 || x >= ARENA_W || y >= ARENA_H) continue;
            over(&canvas[4u * static_cast<std::size_t>(x + ARENA_W * y)], r, g, b, src[3]);
        }
    }
    return out;
}

}  // namespace paint
