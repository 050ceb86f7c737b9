// Test support: see cut_mark.hpp.
#include "tests/support/cut_mark.hpp"

#include <cstring>

#include "app/toolkit/ui.hpp"

namespace test_support {

// Does no bounds check, so the caller must keep (x, y) inside the canvas.
std::uint32_t pixel_at(const editor::ui::Canvas& c, int x, int y) {
    std::uint32_t v = 0;
    std::memcpy(&v, c.pixels.data() + (static_cast<std::size_t>(y) * c.width + x) * 4, 4);
    return v;
}

// Goes from the right edge leftwards, so the first column with ink is the answer; x1 itself is
// left out.
int ink_end(const editor::ui::Canvas& c, int y, int x0, int x1, std::uint32_t ground) {
    for (int x = x1 - 1; x >= x0; --x)
        for (int r = 0; r < 8; ++r)
            if (pixel_at(c, x, y + r) != ground) return x;
    return -1;
}

// Draws the mark alone on a small canvas and compares which pixels are ink, not their colours, so
// the text may have any colour that differs from the ground.
bool ends_in_cut_mark(const editor::ui::Canvas& c, int y, int x0, int x1, std::uint32_t ground) {
    editor::ui::Canvas mark(16, 8);
    mark.fill({0, 0, 16, 8}, 0xFF000000);
    mark.text(0, 0, editor::ui::CUT_MARK, 0xFFFFFFFF);
    const int mark_end = ink_end(mark, 0, 0, 16, 0xFF000000);
    const int end = ink_end(c, y, x0, x1, ground);
    if (mark_end < 0 || end < x0 + mark_end) return false;
    for (int dx = 0; dx <= mark_end; ++dx)
        for (int r = 0; r < 8; ++r)
            if ((pixel_at(c, end - mark_end + dx, y + r) != ground) != (pixel_at(mark, dx, r) != 0xFF000000))
                return false;
    return true;
}

}  // namespace test_support
