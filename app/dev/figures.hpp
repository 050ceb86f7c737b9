// figures: single figures drawn by the painter for the developer outputs: a character on a pose with
// what it holds (pose sheets, weapon and tricky sheets), a fighter as the arena would draw it, and the
// atlas a fighter or the player is drawn with. These use the View's assets and switches (squish and
// the arm stretch) and leave its caches alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/paint/figure.hpp"
#include "app/paint/view.hpp"
#include "sim/anim/anim.hpp"
#include "sim/base/result.hpp"
#include "sim/world/world_state.hpp"

namespace figures {

// The figure (175 x 90, the root joint at column 87, row 45) of a character on a pose with its feet,
// lowest and resting rows. `only` draws that one part of the draw order (an unknown name draws
// nothing). Fails when the assets have no such character.
Result<figure::Figure> figure_holding(const paint::View& view, std::string_view character, const anim::Pose& pose,
                                      std::int8_t facing, const std::optional<figure::Impact>& impact,
                                      std::optional<std::string_view> only, const figure::HeldLook& held);

// Fighter `index` of the world as the arena draws it now, with the View's switches and caches: its
// figure image, 175 x 90 with the fighter standing at column 87, drawn with `atlas`.
std::vector<std::uint8_t> place_at(paint::View& view, const world::World& w, std::size_t index, std::string_view atlas);

// The joints of a character on a pose with the pose's limb scales and shoulder shifts, and the grip of
// its front hand (figure space: relative to column 87 and row 45, y down; angle in degrees).
struct Grip {
    float x = 0.0f;
    float y = 0.0f;
    float angle = 0.0f;
};
std::optional<Grip> grip_of(const paint::View& view, std::string_view character, const anim::Pose& pose);

// The character of the player's figure: by the world's body, or dressed in `outfit` when the assets
// hold that dressed character.
std::string player_atlas(const paint::View& view, const world::World& w, const std::optional<std::string>& outfit);
// The character a fighter is drawn with.
std::string atlas_for(const paint::View& view, const world::World& w, const fighter::Fighter& f);

}  // namespace figures
