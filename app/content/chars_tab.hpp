// editor::chars, the characters tab: one editor frame of the tab's header bar (stepping through the
// entries, male or female atlas, new, save, undo, redo), the pixel editor of the current atlas on the left
// with its tools, view buttons, colour picker and swatches, and on the right one of three views: the live
// preview of the body in a sparring fight, the data of the type (chars_data.cpp) or the order of all types
// with the stages that send them.
//
// What cannot lose work changes the `CharEditor` at once; opening another entry, starting a new character
// and saving are handed back as an `Action` for the editor to carry out (through its unsaved-changes guard
// for the first two).
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/content/chars.hpp"
#include "app/toolkit/canvas.hpp"
#include "app/toolkit/i18n.hpp"
#include "app/project/project.hpp"
#include "app/toolkit/ui.hpp"
#include "app/paint/view.hpp"

namespace editor::chars {

// What the tab asks of the editor after a frame.
struct Action {
    enum class Kind : std::uint8_t { None, Open, New, Save };
    Kind kind = Kind::None;
    std::size_t index = 0;  // Open: the entry to open
    std::int8_t step = 0;   // Open from "<" (-1) or ">" (+1): the way on past an entry that does not open
    friend bool operator==(const Action&, const Action&) = default;
};

// Draws and runs the characters tab for one frame. Texts come from the thread's editor texts; `texts`
// names the outfit switch.
Action frame(CharEditor& ed, ui::Ui& ui, ui::Canvas& canvas, paint::View& view, const project::Project& project,
             const i18n::EditorText& texts);

// The colour of a part's outline in the pixel editor, by the part's name.
std::uint32_t part_colour(std::string_view part);

}  // namespace editor::chars
