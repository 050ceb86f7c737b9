// mods: the naming rules of user content. A package has an id (its slug) and a title; the characters,
// enemies, environments and combos inside a package or the workshop's work folder are named by local
// ids. These are pure tests on text; the editor and the package code apply them.
//
// NOTE: none of them trims or changes its input; a text with surrounding blanks fails.
#pragma once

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

}  // namespace mods
