// panel: the two small drawing helpers of the editor's dialogs, also used by tabs that show long texts.
//   - `panel`: a framed box with a title band;
//   - `wrap`: a text broken into lines that fit a width by the editor's text width rule.
// The dialogs themselves (layouts, confirm actions) belong to the editor record (app/editor/dialogs).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/toolkit/canvas.hpp"
#include "app/toolkit/ui.hpp"

namespace editor {

inline constexpr std::uint32_t PANEL_FACE = ui::FACE;
inline constexpr std::uint32_t PANEL_OUTLINE = ui::ACCENT;
inline constexpr std::uint32_t PANEL_BAND = 0xFF5A3A22;
inline constexpr std::uint32_t PANEL_TITLE = ui::TEXT;
inline constexpr std::int32_t PANEL_BAND_H = 13;

// A box filled with the face colour, outlined with the accent, with a title band over its top 13 rows
// (drawn over the outline) and the title at (x + 5, y + 3).
void panel(ui::Canvas& canvas, ui::Rect r, std::string_view title);

// The text broken into lines of at most `width` pixels: at blanks (a blank at a break disappears, two
// blanks inside a line stay two), a word wider than the width between characters, a single character
// wider than the width on a line of its own. The empty text gives no lines.
std::vector<std::string> wrap(std::string_view text, std::int32_t width);

}  // namespace editor
