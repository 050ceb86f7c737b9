// view (fighter and item passes): the View's fighters and ground items, drawn by the `fighters` and
// `held` modules with the View's caches and switches.
#include "app/paint/atlas.hpp"
#include "app/paint/fighters.hpp"
#include "app/paint/held.hpp"
#include "app/paint/view.hpp"

namespace paint {

namespace {

figure::Composer& composer() {
    thread_local figure::Composer c;
    return c;
}

}  // namespace

void View::fighters_at(std::span<std::uint8_t> canvas, const world::World& w, bool back, std::int32_t shift) {
    // Only the window frame kept from frame to frame keeps figures and rigs from frame to frame: elsewhere
    // (the editor's preview) a character may be replaced in place.
    const bool across_frames = keep_picture && window_offset != 0;
    atlas::Place place{assets, {squish, reach}, impact, margin_pass, y_shift, atlas_offsets, swing, charge,
                       composer(), across_frames ? &rigs : nullptr};
    fighters::Pass pass{place, charge, debug, window_offset, keep_figures, across_frames};
    if (clip_margins) pass.clip = margin_block;
    fighters::fighters_at(pass, canvas, w, back, shift);
}

void View::ground_items(std::span<std::uint8_t> canvas, const std::vector<world::GroundItem>& items, bool back) {
    held::ground_items(assets, canvas, items, back, y_shift);
}

}  // namespace paint
