// energy: pixel and disc blends of the energy effects.
#include "app/energy.hpp"

#include <cmath>

#include "app/paint.hpp"

namespace energy {

void plot(std::span<std::uint8_t> canvas, std::int32_t x, std::int32_t y, std::uint32_t colour, std::uint8_t alpha) {
    // The mask drops whatever sits above the low 24 bits, so only the alpha argument reaches the
    // top byte: colour 0xFF102030 with alpha 0x80 becomes 0x80102030.
    paint::plot(canvas, x, y, (colour & 0xFFFFFFu) | (std::uint32_t{alpha} << 24));
}

void disc(std::span<std::uint8_t> canvas, float cx, float cy, float radius, std::uint32_t colour, std::uint8_t alpha) {
    // The negated comparison makes a NaN radius return here along with a negative one; radius 0
    // goes on.
    if (alpha == 0 || !(radius >= 0.0f)) return;
    const float top = std::floor(cy - radius), bottom = std::ceil(cy + radius);
    const float left = std::floor(cx - radius), right = std::ceil(cx + radius);
    // Only rows and columns that can land on the canvas are visited.
    const auto y0 = static_cast<std::int32_t>(std::fmax(top, -1.0f)), y1 = static_cast<std::int32_t>(std::fmin(bottom, paint::ARENA_H));
    const auto x0 = static_cast<std::int32_t>(std::fmax(left, -1.0f)), x1 = static_cast<std::int32_t>(std::fmin(right, paint::ARENA_W));
    const float r2 = radius * radius;
    for (std::int32_t y = y0; y <= y1; ++y)
        for (std::int32_t x = x0; x <= x1; ++x) {
            // Distances run from the pixel centre, hence the 0.5: a disc at (10.5, 10.5) with
            // radius 0.5 fills pixel (10, 10) alone, while one at (10, 10) with radius 1 fills the
            // four pixels around that corner.
            const float ex = static_cast<float>(x) + 0.5f - cx, ey = static_cast<float>(y) + 0.5f - cy;
            if (ex * ex + ey * ey <= r2) plot(canvas, x, y, colour, alpha);
        }
}

thread_local std::int32_t VSHIFT = 0;

void shots(std::span<std::uint8_t>, const std::vector<shot::Projectile>&, const std::vector<fighter::Fighter>&) {}

}  // namespace energy
