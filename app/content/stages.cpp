// editor::stages: the tile-set editor's model. See stages.hpp.

#include "app/content/stages.hpp"

#include <algorithm>

namespace editor::stages {

namespace {

constexpr std::uint64_t PREVIEW_SEED = 3;
constexpr float LEFT_X = 50.0f;
constexpr float RIGHT_X = 125.0f;

}  // namespace

world::World preview_world(std::size_t index) {
    world::World w = world::World::sparring_world(PREVIEW_SEED);
    w.fighters[0].x = LEFT_X;
    w.fighters[1].x = RIGHT_X;
    for (auto& slot : w.forced) slot = fighter::Input::neutral();
    // The world holds one set index, a byte, for its ground and its platforms.
    w.ground_set = static_cast<std::uint8_t>(std::min<std::size_t>(index, 255));
    w.prev_ground_set = w.ground_set;
    return w;
}

void put(std::vector<art::TileSet>& list, std::size_t index, const art::TileSet& set) {
    if (index < list.size()) {
        list[index] = set;
        return;
    }
    const art::TileSet filler = list.empty() ? set : list.back();
    list.resize(index, filler);
    list.push_back(set);
}

}  // namespace editor::stages
