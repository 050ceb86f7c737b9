// editor::combotab: the combos tab, the body of the editor's third tab. Once per frame it draws the list
// of combos with its new, copy and delete buttons, the selected combo's name, (developer mode) its enemy
// values and unlock, its move table with the price of every step and mastery step, the move picker, the
// live preview of the combo with its controls, and the summary of its costs, strength and place; and it
// applies what the user did to the combo editor.
//
// The rows, their rules and the prices are the combo editor's (editor::combos); this module is layout,
// texts and the mapping of input to the editor's operations. Saving is the editor's: the tab only says
// that the user asked for it.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/content/combos.hpp"
#include "app/toolkit/canvas.hpp"
#include "app/toolkit/ui.hpp"
#include "app/paint/view.hpp"

namespace editor::combotab {

// Draws and runs the tab for one frame; true when the user asked to save (the button or Ctrl+S).
bool frame(combos::ComboEditor& ed, ui::Ui& ui, ui::Canvas& canvas, paint::View& view);

// Draws text so that it ends at x (begins at x minus its width by the text width rule).
void right(ui::Canvas& canvas, std::int32_t x, std::int32_t y, std::string_view text, std::uint32_t colour);

// Whether a combo's moves make it a ranged one for the preview: at least one move that is not a back-hop
// and no melee move (no shot, not thrown, no back-hop).
bool previewed_ranged(std::span<const moves::MoveId> chain);

}  // namespace editor::combotab
