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

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/assets/art.hpp"
#include "app/content/color.hpp"
#include "app/content/pixels.hpp"
#include "app/project/project.hpp"
#include "app/paint/view.hpp"
#include "sim/base/result.hpp"
#include "sim/world/world_state.hpp"

namespace editor::stages {

// What the painter's tile sets were last made from.
struct Synced {
    bool done = false;
    std::size_t index = 0;
    std::uint64_t ground_version = 0;
    std::uint64_t platform_version = 0;
    friend bool operator==(const Synced&, const Synced&) = default;
};

// Which files of the open set or environment a save must write: each image when the set is new or the
// image was edited; named, env.nota when the environment is new or its `after` changed.
struct Pending {
    bool ground = false;
    bool platform = false;
    bool env = false;
    // Whether there is anything to save: the tile-set editor's unsaved-changes rule.
    bool any() const { return ground || platform || env; }
    friend bool operator==(const Pending&, const Pending&) = default;
};

// The tile-set editor: one numbered set (developer mode) or one named environment (workshop mode) open.
struct StageEditor {
    pixels::PixelDoc ground;    // every pixel editable
    pixels::PixelDoc platform;
    std::array<pixels::PixelView, 2> views;  // ground, platform
    world::World preview;
    Synced synced;
    std::size_t index = 0;      // numbered: the set's number; named: the environment's place in `names`
    std::size_t count = 0;      // numbered: the sets on disk; named: the length of `names`
    std::string name;           // named: the environment's id ("" while none is open)
    std::vector<std::string> names;  // named: the environment ids
    std::uint8_t after = 0;     // named: the environment's `after` as edited ...
    std::uint8_t saved_after = 0;    // ... and as last opened or saved
    bool is_new = false;        // exists only in memory so far
    bool named = false;         // workshop mode, set once when the editor is made
    color::Picker picker;       // the terrain tab's drawing colour
    pixels::Tool tool = pixels::Tool::Pencil;
    std::uint8_t active = 0;    // the image the keys, the undo button and the tools act on: 0 ground, 1 platform
    std::uint64_t seed = 0;     // numbered: the seed of the random sets in the terrain tab's stage list; not saved

    // Opens numbered set `set` (the last set on disk when there are fewer; set 0 when there are none).
    // Fails with the image reader's text and then changes nothing.
    Result<void> open(const project::Project& project, paint::View& view, std::size_t set);
    // Opens the environment `tiles/<id>/`; a missing or broken env.nota means `after` 0.
    Result<void> open_named(const project::Project& project, paint::View& view, std::string_view id);
    // Makes a new environment in memory: copies of the open images (with `copy`, unless only a
    // placeholder is open), else transparent images of the base tile images' sizes. Writes nothing.
    Result<void> create_named(const project::Project& project, paint::View& view, std::string_view id, bool copy,
                              std::uint8_t after);
    // What a save of the open set or environment must write.
    Pending pending() const;
    // Cuts both images by the project's tile definitions and puts them into the painter's lists at
    // `index`, when an image or the index changed since the last time; a cut that fails puts nothing.
    void sync(const project::Project& project, paint::View& view);
};

// The files of numbered set `set` relative to a project root: ground, then platform.
std::array<std::string, 2> numbered_paths(std::size_t set);
// The files of environment `id`: ground, platform, env.nota.
std::array<std::string, 3> named_paths(std::string_view id);

// The files of environment `id` that are there but cannot be read: an image that does not read, or an
// env.nota that does not read as one (opening takes `after` 0 for it, but a save must not write over it).
std::vector<project::LeftOut> unreadable_files(const project::Project& project, std::string_view id);

// A sparring world (seed 3) whose fighters stand still at x 50 and 125, drawn with the tile sets at
// `index`.
world::World preview_world(std::size_t index);

// Puts a tile set at an index of a list: replaces the element there, or, past the end, fills the gap
// with copies of the last element (of the new set when the list is empty) and appends the set.
void put(std::vector<art::TileSet>& list, std::size_t index, const art::TileSet& set);

}  // namespace editor::stages
