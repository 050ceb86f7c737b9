// view (fighter and item passes): the View's fighters and ground items, drawn by the `fighters` and
// `held` modules with the View's caches and switches.
#include "app/atlas.hpp"
#include "app/fighters.hpp"
#include "app/held.hpp"
#include "app/menu.hpp"
#include "app/view.hpp"

namespace paint {

namespace {

// Bundles a view's caches and switches into an atlas::Place on each call and forwards the drawing.
// Fighters and the wardrobe preview both compose through the one figure::Composer returned here,
// built on a thread's first call and reused by later calls on that thread. Ground items need no
// Place and go straight to their module.
figure::Composer& composer() {
    thread_local figure::Composer c;
    return c;
}

}  // namespace

void View::fighters_at(std::span<std::uint8_t> canvas, const world::World& w, bool back, std::int32_t shift) {
    atlas::Place place{assets, {squish, reach}, impact, margin_pass, y_shift, atlas_offsets, swing, charge,
                       composer()};
    fighters::Pass pass{place, charge, debug, window_offset};
    fighters::fighters_at(pass, canvas, w, back, shift);
}

void wardrobe_preview(View& v, std::span<std::uint8_t> canvas, const world::World& w,
                      const std::optional<hot::Hot>& hovered) {
    const std::optional<outfits::Outfit> outfit = preview_outfit(w, hovered);
    const std::string atlas =
        atlas::player_atlas(v.assets, w, outfit ? std::optional<std::string>(outfit->id) : std::nullopt);
    const anim::Pose pose = anim::sample(v.assets.clips, "guard", 0.0f);
    // Passes false and 0 where fighters_at passes impact and y_shift, so those two settings of the
    // view do not reach the preview.
    atlas::Place place{v.assets, {v.squish, v.reach}, false, v.margin_pass, 0, v.atlas_offsets, v.swing, v.charge,
                       composer()};
    // Kept per thread and refilled by each call; compose_atlas must run before stand_figure reads
    // its pixels.
    thread_local figure::Figure fig;
    atlas::compose_atlas(place, fig, atlas, pose, 1, std::nullopt, std::nullopt, figure::HeldLook{});
    stand_figure(canvas, fig.pixels);
}

void View::ground_items(std::span<std::uint8_t> canvas, const std::vector<world::GroundItem>& items, bool back) {
    held::ground_items(assets, canvas, items, back, y_shift);
}

}  // namespace paint
