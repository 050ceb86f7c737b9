// figures: single figures for the developer outputs (see the header).
#include "app/dev/figures.hpp"

#include "app/paint/atlas.hpp"
#include "app/paint/figure_joints.hpp"
#include "app/paint/held.hpp"

namespace figures {

// Composes one figure outside any world. An unknown character comes back as an error that names
// it, so a mistyped name can be told from a drawing problem.
Result<figure::Figure> figure_holding(const paint::View& view, std::string_view character, const anim::Pose& pose,
                                      std::int8_t facing, const std::optional<figure::Impact>& impact,
                                      std::optional<std::string_view> only, const figure::HeldLook& held) {
    const auto it = view.assets.characters.find(character);
    if (it == view.assets.characters.end()) return fail("no character " + std::string(character) + " in the assets");
    // Kept between calls, one per thread, so the composer is not built anew for each figure and
    // threads do not share it.
    thread_local figure::Composer composer;
    return composer.compose(view.assets, figure::Switches{view.squish, view.reach}, it->second, pose, facing, impact,
                            only, held);
}

std::vector<std::uint8_t> place_at(paint::View& view, const world::World& w, std::size_t index, std::string_view atlas) {
    thread_local figure::Composer composer;
    atlas::Place place{view.assets, {view.squish, view.reach}, view.impact,   view.margin_pass, view.y_shift,
                       view.atlas_offsets, view.swing, view.charge, composer};
    atlas::Placed placed;
    // Comes before `w.fighters[index]` is read. An index past the end yields an all-zero buffer of
    // arena size, so the caller still gets a full picture.
    if (index >= w.fighters.size()) return std::vector<std::uint8_t>(paint::ARENA_BYTES, 0);
    atlas::place_at(place, placed, w, atlas, w.fighters[index], index);
    // `placed` is local and about to go, so its pixels are moved out instead of copied.
    return std::move(placed.figure.pixels);
}

// Empty in two cases: the character is unknown, or `grip_point` finds no grip for this pose.
std::optional<Grip> grip_of(const paint::View& view, std::string_view character, const anim::Pose& pose) {
    const auto it = view.assets.characters.find(character);
    if (it == view.assets.characters.end()) return std::nullopt;
    // The pose's own limb scales and shoulder shifts go into the joints, so the grip follows a
    // stretched or shifted arm.
    const figure::Joints joints =
        figure::joints(view.assets.skeleton.bones, it->second, pose, pose.limb_scales(), pose.shoulder_shifts());
    const std::optional<held::Grip> g = held::grip_point(it->second, joints, pose);
    if (!g) return std::nullopt;
    return Grip{g->x, g->y, g->angle};
}

// Passes on the view's assets, so callers need the view alone; `atlas_for` does the same for a
// given fighter.
std::string player_atlas(const paint::View& view, const world::World& w, const std::optional<std::string>& outfit) {
    return atlas::player_atlas(view.assets, w, outfit);
}

std::string atlas_for(const paint::View& view, const world::World& w, const fighter::Fighter& f) {
    return atlas::atlas_for(view.assets, w, f);
}

}  // namespace figures
