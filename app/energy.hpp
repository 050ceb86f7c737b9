// energy: the two blends of the energy effects (shots, beams, ki): single pixels and filled discs, by
// the painter's over rule. The shapes of the effects themselves are drawn by the painter's effect pass.
#pragma once

#include <cstdint>
#include <span>

namespace energy {

// Blends the colour (R, G, B in the low 24 bits) with the alpha into pixel (x, y) of the arena canvas.
void plot(std::span<std::uint8_t> canvas, std::int32_t x, std::int32_t y, std::uint32_t colour, std::uint8_t alpha);

// Blends a filled disc: every pixel whose centre lies within the radius of (cx, cy).
void disc(std::span<std::uint8_t> canvas, float cx, float cy, float radius, std::uint32_t colour, std::uint8_t alpha);

}  // namespace energy
