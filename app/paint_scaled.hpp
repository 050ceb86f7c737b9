// paint_scaled: the rotated and scaled drawing of body-part sprites, a primitive of the painter.
#pragma once

#include <cstdint>
#include <span>

#include "app/art.hpp"

namespace paint {

// Whether a scaled blit kept any source pixel, and the lowest canvas row among them (also below the
// canvas).
struct ScaledDraw {
    bool drawn = false;
    std::int32_t lowest_row = 0;
};

// Draws the sprite turned by `angle` (snapped to 15 degrees) about its pivot, which lands on (cx, cy),
// stretched by `along` in the axis direction and by `across` across it. Clip mode 0 keeps the part
// before `split` steps along the axis, 1 the part from it on, 2 everything.
ScaledDraw blit_scaled(std::span<std::uint8_t> canvas, const art::Sprite& sprite, std::int32_t pivot_x,
                       std::int32_t pivot_y, float cx, float cy, float angle, std::uint8_t brightness, bool mirror,
                       bool pale, float along, float across, std::int32_t axis_x, std::int32_t axis_y,
                       std::int32_t split, std::uint8_t clip_mode);

}  // namespace paint
