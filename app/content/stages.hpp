// editor::stages: the tile-set editor's model. A terrain set is a ground image and a platform image from
// which the game cuts the ground strip and the platforms of a stage.
//
// Owns which files a set is read from (numbered sets in developer mode: tiles/ground.png and
// tiles/platform.png for the first, tiles/ground-{n+1}.png and tiles/platform-{n+1}.png for set n; named
// environments in workshop mode: tiles/<id>/ground.png, platform.png and env.nota), making a new
// environment in memory, the small sparring world that previews a set, and putting the edited images
// into the painter's tile-set lists whenever they change. Saving is the save plan's; the terrain tab
// draws and edits.
#pragma once

#include <cstddef>
#include <vector>

#include "app/assets/art.hpp"
#include "sim/world/world_state.hpp"

namespace editor::stages {

// A sparring world (seed 3) whose fighters stand still at x 50 and 125, drawn with the tile sets at
// `index`.
world::World preview_world(std::size_t index);

// Puts a tile set at an index of a list: replaces the element there, or, past the end, fills the gap
// with copies of the last element (of the new set when the list is empty) and appends the set.
void put(std::vector<art::TileSet>& list, std::size_t index, const art::TileSet& set);

}  // namespace editor::stages
