// Test support: reading a text line of an editor canvas back, to see where its ink ends and whether it
// ends in the cut mark of a text cut to its room.
#pragma once

#include <cstdint>

#include "app/toolkit/canvas.hpp"

namespace test_support {

// The right end of the ink on the text line y (rows y to y + 7) between x0 and x1, where ink is any
// pixel other than `ground`; -1 when there is none.
int ink_end(const editor::ui::Canvas& c, int y, int x0, int x1, std::uint32_t ground);

// Whether the ink on the text line y from x0 up to the box's edge x1 ends in the cut mark.
bool ends_in_cut_mark(const editor::ui::Canvas& c, int y, int x0, int x1, std::uint32_t ground);

// The canvas pixel at (x, y) as 0xAABBGGRR.
std::uint32_t pixel_at(const editor::ui::Canvas& c, int x, int y);

}  // namespace test_support
