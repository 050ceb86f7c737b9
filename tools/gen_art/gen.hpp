// gen: the groups of the art generator. Each group draws its pictures from the templates and palettes
// of its own file and writes them, with their definition files, under the asset folder it is given.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "sim/base/result.hpp"
#include "tools/gen_art/pix.hpp"

namespace gen {

namespace fs = std::filesystem;

// Character folders: atlas.png and character.nota per look.
Result<void> characters(const fs::path& root);
// The folder names of every look the generator draws, in drawing order.
std::vector<std::string> character_folders();

// tiles/: nine ground and nine platform sets and tiles.nota.
Result<void> tiles(const fs::path& root);

// items/: 21 coin and gem sheets and coin.nota.
Result<void> coins(const fs::path& root);

// items/: the item images and items.nota, written from the hold points marked in the templates.
Result<void> items(const fs::path& root);

// Potions, interface buttons, flags and the default package icon.
Result<void> small(const fs::path& root);

// Writes a text file whole.
Result<void> write_text(const fs::path& path, const std::string& text);

// Review sheets of the tree under `root`, read back from its files, into `out`.
Result<void> review(const fs::path& root, const fs::path& out);

// Coin and gem sheets (name, first frame) that look alike: the same outline within a few pixels and
// colours close together. One fault per pair.
std::vector<std::string> coin_faults(const std::vector<std::pair<std::string, pix::Image>>& looks);

// The pieces of the far arm that show in a figure (`whole`, and `without` it painted) only as a line or
// a fleck: those holding no 2 x 2 block of the arm's pixels.
int far_arm_slivers(const pix::Image& whole, const pix::Image& without);

// Checks the written tree: sizes, names, points inside their images. Returns the faults found.
std::vector<std::string> check(const fs::path& root);

}  // namespace gen
