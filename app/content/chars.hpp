// editor::chars: the character editor's model. A character is an enemy type of the game with its art:
// an enemy definition (`enemies/<id>.nota`), a male and a female atlas (`characters/<name>/atlas.png`
// with its `character.nota`), ten display names and a lying sink per atlas; the player is one more
// entry with two atlases and nothing else.
//
// Owns the tab's state (`CharEditor`, `Entry`), opening and creating entries, the working list of
// definitions a tier change produces, the checks that block or only warn about a save, the save plan of
// an entry in developer and workshop mode, and the small texts the tab and the plan show. Drawing the
// atlases is the pixel editor's; the tab's layout is the characters tab's.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/assets/art.hpp"
#include "sim/catalog/campaign.hpp"

namespace editor::chars {

// ---------------------------------------------------------------------------------------------------
// Texts and comparisons

// "Uit tier {} rekent het spel: vanaf stage {}, HP {}, conditie {}, aanval {}, snelheid {}": hit points
// and stamina in their shortest form, attack and speed with two decimals.
std::string derived_summary(const campaign::EnemyDef& def);

// The first stage from 1 to 200 whose roster (the available types, then the returning ones, each with its
// tier) differs between the two lists of definitions; none when all agree.
std::optional<std::uint32_t> first_changed_stage(std::span<const campaign::EnemyDef> old_defs,
                                                 std::span<const campaign::EnemyDef> new_defs);

// Ascending stage numbers as runs: "1-3, 7"; "+" after the last run when it reaches 200; "geen" for none.
std::string spans_text(std::span<const std::uint32_t> stages);

// The text cut from its end, one character at a time, until it is at most `width` pixels wide.
std::string clip_text(std::string_view text, std::int32_t width);

// A blank body from a template atlas: its red clothes and near-white pixels become skin, opaque.
art::Image blank_base(const art::Image& image);

}  // namespace editor::chars
