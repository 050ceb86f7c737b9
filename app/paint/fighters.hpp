// fighters: the fighter drawing pass. Orders the fighters of one layer by depth, places each figure
// and surrounds it with what makes attacks readable at this tiny scale: afterimages of fast moves,
// the charge glow of ki and charged moves, the fade of Vanish, potion glows and the mastered-link
// glow that spreads along the skeleton from the striking limb, hit and block tints, the whip of
// NoseWhip, the ring of AuraBurst, and the health and stamina bars.
//
// The pass owns the per-fighter saber charge (advanced once per frame outside margin passes); its
// figure and per-bone glow buffers are reused from frame to frame on the painting thread.
#pragma once

#include <cstdint>
#include <span>

#include "app/paint/atlas.hpp"
#include "sim/world/world_state.hpp"

namespace fighters {

// What the pass reads of the View besides the placing.
struct Pass {
    atlas::Place& place;
    atlas::Charges& charges;  // the same map `place` reads, written here
    bool debug = false;
    std::int32_t window_offset = 0;
};

// Draws every fighter of one layer (`back`: those rising back in from below) into the arena canvas,
// `shift` columns to the side (margin passes).
void fighters_at(Pass& pass, std::span<std::uint8_t> canvas, const world::World& world, bool back,
                 std::int32_t shift);

// The drawing order of the fighters: higher platforms first, then left to right, then by index.
std::vector<std::size_t> depth_order(const world::World& world);

}  // namespace fighters
