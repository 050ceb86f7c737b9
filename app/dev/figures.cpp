// figures: single figures for the developer outputs (see the header).
#include "app/dev/figures.hpp"

#include "app/paint/atlas.hpp"

namespace figures {

Result<figure::Figure> figure_holding(const paint::View& view, std::string_view character, const anim::Pose& pose,
                                      std::int8_t facing, const std::optional<figure::Impact>& impact,
                                      std::optional<std::string_view> only, const figure::HeldLook& held) {
    const auto it = view.assets.characters.find(character);
    if (it == view.assets.characters.end()) return fail("no character " + std::string(character) + " in the assets");
    thread_local figure::Composer composer;
    return composer.compose(view.assets, figure::Switches{view.squish, view.reach}, it->second, pose, facing, impact,
                            only, held);
}

std::string player_atlas(const paint::View& view, const world::World& w, const std::optional<std::string>& outfit) {
    return atlas::player_atlas(view.assets, w, outfit);
}

std::string atlas_for(const paint::View& view, const world::World& w, const fighter::Fighter& f) {
    return atlas::atlas_for(view.assets, w, f);
}

}  // namespace figures
