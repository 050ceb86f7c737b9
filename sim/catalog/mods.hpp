// mods: the naming rules of user content. A package has an id (its slug) and a title; the characters,
// enemies, environments and combos inside a package or the workshop's work folder are named by local
// ids. These are pure tests on text; the editor and the package code apply them.
//
// NOTE: none of them trims or changes its input; a text with surrounding blanks fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mods {

// A package id: 1 to 32 bytes, each `a`-`z`, `0`-`9`, `_` or `-`.
bool valid_slug(std::string_view text);

// A package title in UTF-8: 1 to 48 characters, none of them a control character (below 32, or 127 to
// 159). A text that is not valid UTF-8 fails.
bool valid_title(std::string_view text);

// A local id of a character, enemy or environment: 1 to 24 bytes, each `a`-`z`, `0`-`9` or `_`
// (no hyphen).
bool valid_local_id(std::string_view text);

// The id of an enemy type of the game's own asset tree, as the developer's editor makes it: 1 to 32 bytes,
// each `a`-`z`, `0`-`9` or `_`, the first a letter `a`-`z`.
bool valid_asset_id(std::string_view text);

// Which rule names the enemy types of a folder: local ids (a work folder, a package) or asset ids (the
// game's own asset tree, where a hand-written local id is taken as well).
enum class Ids : std::uint8_t { Local, Asset };

// The folder under characters/ of one body of an enemy type: its id followed by "_male" or "_female".
std::string atlas_folder(std::string_view id, bool female);

// The enemy type and body of a folder name made by `atlas_folder`.
struct AtlasOf {
    std::string_view id;
    bool female = false;
};

// The type and body of an atlas folder whose id passes `ids`; none for any other name.
std::optional<AtlasOf> atlas_of(std::string_view folder, Ids ids = Ids::Local);

// An atlas name that an enemy file may give (a folder under characters/, so never a path): a folder
// made by `atlas_folder` from an id that passes `ids`, or, in a file written by hand, such an id itself.
// The open of a folder, its save, the package check and the build all go by this one rule.
bool valid_atlas_name(std::string_view name, Ids ids = Ids::Local);

}  // namespace mods
