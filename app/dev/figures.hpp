// figures: single figures drawn by the painter for the developer outputs: a character on a pose with
// what it holds (pose sheets, weapon and tricky sheets), a fighter as the arena would draw it, and the
// atlas a fighter or the player is drawn with. These use the View's assets and switches (squish and
// the arm stretch) and leave its caches alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// The character of the player's figure: by the world's body, or dressed in `outfit` when the assets
// hold that dressed character.
std::string player_atlas(const paint::View& view, const world::World& w, const std::optional<std::string>& outfit);
// The character a fighter is drawn with.
std::string atlas_for(const paint::View& view, const world::World& w, const fighter::Fighter& f);

}  // namespace figures
