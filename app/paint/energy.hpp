// energy: the energy effects of the arena: the two blends they are made of (single pixels and filled
// discs, by the painter's over rule) and the pass that draws every projectile (gun shots, ki shots, the
// ki beam, the magic wave) and the glow of a charging ki bomb.
//
// Shots are placed on screen rows VSHIFT + 89 - y; VSHIFT is a per-thread row shift, 0 except while the
// window frame repaints its top margin.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sim/world/fighter.hpp"
#include "sim/world/shot.hpp"

namespace energy {

// Blends the colour (R, G, B in the low 24 bits) with the alpha into pixel (x, y) of the arena canvas.
void plot(std::span<std::uint8_t> canvas, std::int32_t x, std::int32_t y, std::uint32_t colour, std::uint8_t alpha);

// Blends a filled disc: every pixel whose centre lies within the radius of (cx, cy).
void disc(std::span<std::uint8_t> canvas, float cx, float cy, float radius, std::uint32_t colour, std::uint8_t alpha);

// The row shift of the shot pass on this thread.
extern thread_local std::int32_t VSHIFT;

// The palettes by side: the player's side, and the enemies' (0xBBGGRR).
inline constexpr std::uint32_t PLAYER_OUTER = 0xFFA550, PLAYER_CORE = 0xFFF0E1;
inline constexpr std::uint32_t ENEMY_OUTER = 0xFF78D2, ENEMY_CORE = 0xFFECFF;

// Draws the ki-bomb charge glow of every fighter charging one, then every projectile in list order.
void shots(std::span<std::uint8_t> canvas, const std::vector<shot::Projectile>& projectiles,
           const std::vector<fighter::Fighter>& fighters);

}  // namespace energy
