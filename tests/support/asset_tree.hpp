// Test support: asset trees made by the tests themselves. `AssetTree::minimal()` holds, in memory, the
// smallest tree that loads whole (every file the load needs, small pictures drawn here and written with
// our PNG writer, the built-in skeleton, layout and clips); a test changes exactly one thing of it
// (`text`, `png`, `replace`, `remove`) to break one rule, then writes it into a folder.
//
// The minimal tree:
//   characters: player_male, player_female and enemy1 (atlas characters, each part's rectangle filled
//     with its own colour, see `part_colour`), ghost (one image per part, for head, torso and upper_arm
//     only), a folder without character.nota and a loose file;
//   tiles: platform.png (45x14, with a second middle tile), ground.png and ground-2.png (35x14);
//   items: coin.nota with 21 sheets of 2 frames of 7x7 at 10 fps (bronze, silver, gold, then one gem
//     sheet 18 times), three items (stick; long_stick, two-handed with a slide and an icon cut;
//     brightsaber+, with a muzzle, a placeholder), four potions of 4x7;
//   ui: five buttons of 9x8; i18n: ten catalogs and ten flags of 9x6; fonts: a glyph file of no glyphs.
// NOTE: this file needs nothing of GoogleTest, so that the benchmarks can build trees too.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/assets/art.hpp"

namespace test_support {

// A picture of one colour (0xAABBGGRR).
art::Image solid(std::int32_t w, std::int32_t h, std::uint32_t colour);

// The colour of part number `part` (layout order) in the atlas of a character whose tone is `tone`.
std::uint32_t part_colour(std::uint8_t tone, std::size_t part);

class AssetTree {
public:
    // The smallest tree that loads whole; see the file's comment.
    static AssetTree minimal();

    // Sets a file (path relative to the root, with '/').
    void text(const std::string& path, std::string_view text);
    void bytes(const std::string& path, std::vector<std::uint8_t> bytes);
    void png(const std::string& path, const art::Image& image);
    // Replaces the first `from` in a file by `to`; throws when the file or the text is not there.
    void replace(const std::string& path, std::string_view from, std::string_view to);
    // Removes a file, or every file below a folder.
    void remove(const std::string& path);

    // Writes every file below `root`, making the folders.
    void write(const std::filesystem::path& root) const;

    std::map<std::string, std::vector<std::uint8_t>> files;
};

}  // namespace test_support
