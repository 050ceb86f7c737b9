// editor::terrain: the terrain tab, the body of the editor's second tab. It edits the ground and the
// platform image of one terrain set at once with the pixel editor and the colour picker, shows the set in
// a small sparring arena painted by the game's painter and, for the numbered sets of developer mode, which
// stages of the game would use the set and the enemies they send; for a named environment of workshop
// mode, its `after` value.
//
// Everything the tab works on lives in the tile-set editor (editor::stages::StageEditor). Opening another
// set, starting a new one and saving can lose or write work: the tab hands them back as a `Request`,
// which the editor carries out through its unsaved-changes guard.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/content/stages.hpp"
#include "app/toolkit/canvas.hpp"
#include "app/project/project.hpp"
#include "app/toolkit/ui.hpp"
#include "app/paint/view.hpp"

namespace editor::terrain {

// What the tab asks of the editor after a frame.
struct Request {
    enum class Kind : std::uint8_t { None, Open, NewSet, Save };
    Kind kind = Kind::None;
    std::size_t index = 0;  // Open: the set's number or the environment's place in the list
    std::int8_t step = 0;   // Open from "<" (-1) or ">" (+1): the way on past one that does not open
    friend bool operator==(const Request&, const Request&) = default;
};

// Draws and runs the tab for one frame.
Request frame(stages::StageEditor& ed, ui::Ui& ui, ui::Canvas& canvas, paint::View& view,
              const project::Project& project);

// The unsaved-changes rule of the terrain editor (never while no environment is open): a new set, an
// edited image, or (named) an `after` that differs from the saved one.
bool unsaved(const stages::StageEditor& ed);

// The ground set of a stage as the game picks it, with `n` sets instead of the game's own count: the
// first n blocks of four stages take sets 0 to n - 1, every later block a set drawn from the seed that
// differs from the block before it.
std::uint8_t set_of_stage(std::uint32_t stage, std::uint8_t n, std::uint64_t seed);

}  // namespace editor::terrain
