// fighters: the fighter drawing pass. Orders the fighters of one layer by depth, places each figure
// and surrounds it with what makes attacks readable at this tiny scale: afterimages of fast moves,
// the charge glow of ki and charged moves, the fade of Vanish, potion glows and the mastered-link
// glow that spreads along the skeleton from the striking limb, hit and block tints, the whip of
// NoseWhip, the ring of AuraBurst, and the health and stamina bars.
//
// The pass owns the per-fighter saber charge (advanced once per frame outside margin passes). Each
// fighter's figure, with what is worked out from it (halos, afterimage figures, the spreading glow's
// weights, the nose of NoseWhip), is composed by the arena pass and kept for the window's margin
// passes, which stamp it at their own offsets; a pass whose inputs differ from the kept ones composes
// afresh. The kept figures and buffers live on the painting thread.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/paint/atlas.hpp"
#include "sim/world/world_state.hpp"

namespace fighters {

// What the pass reads of the View besides the placing.
struct Pass {
    atlas::Place& place;
    atlas::Charges& charges;  // the same map `place` reads, written here
    bool debug = false;
    std::int32_t window_offset = 0;
    bool keep_figures = true;  // off: margin passes compose their own figures too
    // The arena pass stamps a figure kept from the last frame when its inputs are the same. Only where the
    // art cannot change between frames under the same character (the game's window frame): the inputs
    // compared name the character by its address.
    bool across_frames = false;
    // The canvas pixels the pass is drawn for (a margin pass keeps its block alone): the figures and
    // their tints are laid only there, which gives the same pixels there.
    paint::Box clip{0, 0, paint::ARENA_W - 1, paint::ARENA_H - 1};
};

// Draws every fighter of one layer (`back`: those rising back in from below) into the arena canvas,
// `shift` columns to the side (margin passes).
void fighters_at(Pass& pass, std::span<std::uint8_t> canvas, const world::World& world, bool back,
                 std::int32_t shift);

// The drawing order of the fighters: higher platforms first, then left to right, then by index.
std::vector<std::size_t> depth_order(const world::World& world);

// The halo of an arena-sized layer around the opaque pixels of `area`, as `paint::glow_outline` draws
// it: every transparent pixel with an opaque direct neighbour or, else, one a step further out (two
// across or down, or one diagonally), in row-major order, each as its index times 2 plus 1 next to the
// opaque pixel, plus 0 further out. Found once per figure, it serves every outline glow of it.
void halo_of(std::vector<std::int32_t>& cells, std::span<const std::uint8_t> layer, figure::Area area);

}  // namespace fighters
