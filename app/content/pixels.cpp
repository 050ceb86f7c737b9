// Index of this file
//   [SECTION] The document
//   [SECTION] Drawing the canvas
//   [SECTION] Canvas input
//   [SECTION] Tool buttons, picks, shortcuts and palette

#include "app/content/pixels.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "app/toolkit/i18n.hpp"

namespace editor::pixels {

namespace {

// Zoom limits of the wheel; a zoom above these shows the grid and the parts' labels.
constexpr std::int32_t MIN_ZOOM = 1, MAX_ZOOM = 32;
// Both bounds are inclusive: zoom 4 and 5 show labels without a grid, and from 6 on both can show.
constexpr std::int32_t GRID_FROM_ZOOM = 6, LABELS_FROM_ZOOM = 4;
// The grid darkens each channel to 215/255.
constexpr std::uint32_t GRID_SHADE = 215;
constexpr std::uint32_t INNER_OUTLINE_ALPHA = 90, LABEL_ALPHA = 200;
constexpr std::uint32_t WIDGET_BORDER = ui::BORDER;

// A colour of alpha 0 counts as 0.
constexpr std::uint32_t norm(std::uint32_t c) { return (c >> 24) == 0 ? 0 : c; }
// Replaces the top byte and keeps the colour: 0xFF102030 with alpha 90 becomes 0x5A102030. The
// alpha must be at most 255.
constexpr std::uint32_t with_alpha(std::uint32_t c, std::uint32_t a) { return (c & 0x00FFFFFFu) | (a << 24); }

// Rounds down where C++ division rounds towards zero. At zoom 8 an offset of -1 gives cell -1;
// plain division would give 0 and take a point left of the image for its first column. Exact
// results stay: -8 / 8 is -1. The divisor must not be 0.
std::int32_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return static_cast<std::int32_t>(q);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] The document

PixelDoc PixelDoc::with_limits(std::span<const Area> areas) && {
    // Builds a mask of one byte per pixel, 1 where at least one area covers it, and hands the
    // document on by move. An empty list of areas locks the whole image, unlike having no mask,
    // which leaves it all open.
    const std::int32_t w = std::max(image.width, 0), h = std::max(image.height, 0);
    std::vector<std::uint8_t> m(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    for (const Area& a : areas) {
        if (a.w <= 0 || a.h <= 0) continue;
        // The areas are cut to the image, with the sums in 64 bits so that x + w can't overflow.
        // In an image 16 wide, an area at x -2 of width 5 gives 0 to 3, so columns 0 to 2.
        const std::int64_t x0 = std::max<std::int64_t>(a.x, 0), x1 = std::min<std::int64_t>(std::int64_t{a.x} + a.w, w);
        const std::int64_t y0 = std::max<std::int64_t>(a.y, 0), y1 = std::min<std::int64_t>(std::int64_t{a.y} + a.h, h);
        for (std::int64_t y = y0; y < y1; ++y)
            for (std::int64_t x = x0; x < x1; ++x) m[static_cast<std::size_t>(y * w + x)] = 1;
    }
    mask = std::move(m);
    return std::move(*this);
}

std::optional<std::uint32_t> PixelDoc::get(std::int32_t x, std::int32_t y) const {
    // Outside the image there is no pixel, so callers must check the result or first make sure
    // that the position is inside, as flood_fill does through editable.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return std::nullopt;
    std::uint32_t v;
    // memcpy reads four bytes as one number without needing alignment. The offset is computed in
    // size_t, so a large image doesn't overflow 32 bits. The buffer must hold width * height * 4
    // bytes.
    std::memcpy(&v, image.pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4, 4);
    return v;
}

bool PixelDoc::editable(std::int32_t x, std::int32_t y) const {
    // The bounds go first, because the mask is indexed by the same position.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return false;
    return !mask || (*mask)[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)] != 0;
}

// True only if the pixel's colour changed. It leaves undo, dirty and version alone; callers record
// those, so that a stroke or a fill becomes one step.
bool PixelDoc::put(std::int32_t x, std::int32_t y, std::uint32_t colour) {
    if (!editable(x, y)) return false;
    colour = norm(colour);
    std::uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4;
    std::uint32_t old;
    std::memcpy(&old, p, 4);
    // Erasing a pixel stored as 0x00FFFFFF compares 0 with 0: nothing changes and its bytes stay
    // as they are.
    if (norm(old) == colour) return false;  // colour bytes under alpha 0 are no colour
    std::memcpy(p, &colour, 4);
    return true;
}

// Takes the pixels from before a change that is already in the image. Beyond the limit the oldest
// states go first.
void PixelDoc::push_undo(std::vector<std::uint8_t> before) {
    undo.push_back(std::move(before));
    while (undo.size() > UNDO_LIMIT) undo.pop_front();
    // The redo states followed from the pixels just replaced, so they no longer apply.
    redo.clear();
    dirty = true;
    ++version;
}

bool PixelDoc::undo_last() {
    if (undo.empty()) return false;
    // The current pixels move to redo before the older ones take their place, so no buffer is
    // copied. The steps hold pixels only, so the image's size must stay the same through its
    // history.
    redo.push_back(std::move(image.pixels));
    image.pixels = std::move(undo.back());
    undo.pop_back();
    dirty = true;
    ++version;
    return true;
}

bool PixelDoc::redo_last() {
    if (redo.empty()) return false;
    // The mirror of undo_last. It needs no trimming, since a redo only gives back a step that
    // undo_last took from the undo list.
    undo.push_back(std::move(image.pixels));
    image.pixels = std::move(redo.back());
    redo.pop_back();
    dirty = true;
    ++version;
    return true;
}

// Fills the region joined by its sides, not its corners, and returns how many pixels changed.
// Locked pixels stop it like a border. It records no undo step; canvas does that.
std::size_t flood_fill(PixelDoc& doc, std::int32_t x, std::int32_t y, std::uint32_t colour) {
    if (!doc.editable(x, y)) return 0;
    const std::uint32_t start = norm(*doc.get(x, y));
    // Needed for the loop to end: if the new colour equalled the old one, a filled pixel would
    // still match and its neighbours would be pushed again and again.
    if (start == norm(colour)) return 0;
    std::size_t changed = 0;
    // A stack of its own instead of recursion, so a large region can't exhaust the call stack.
    std::vector<ui::Point> stack{{x, y}};
    while (!stack.empty()) {
        const ui::Point p = stack.back();
        stack.pop_back();
        // Neighbours are pushed unchecked and sorted out here. A pixel may be on the stack several
        // times; after its first visit it no longer has the start colour and is skipped.
        if (!doc.editable(p.x, p.y) || norm(*doc.get(p.x, p.y)) != start) continue;
        if (doc.put(p.x, p.y, colour)) ++changed;
        stack.push_back({p.x + 1, p.y});
        stack.push_back({p.x - 1, p.y});
        stack.push_back({p.x, p.y + 1});
        stack.push_back({p.x, p.y - 1});
    }
    return changed;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Drawing the canvas

namespace {

ui::Rect intersect(ui::Rect a, ui::Rect b) {
    const std::int32_t x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const std::int32_t x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Rectangles that don't meet give a size of 0, not a negative one: x 0 to 10 against x 20 to
    // 25 gives 10 - 20 = -10, which becomes 0.
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Black at the alpha that takes each of R, G, B to GRID_SHADE/255 of itself (rounded down), alpha 255.
constexpr std::uint32_t GRID_DARKEN = (255u - GRID_SHADE) << 24;

void draw_cells(ui::Canvas& c, ui::Rect r, const PixelDoc& doc, const PixelView& view, std::int32_t z, std::int32_t ox,
                std::int32_t oy) {
    const art::Image& img = doc.image;
    // Only the cells that reach into the widget.
    const std::int32_t px0 = std::max(0, floor_div(std::int64_t{r.x} - ox, z));
    const std::int32_t py0 = std::max(0, floor_div(std::int64_t{r.y} - oy, z));
    // The widget's last pixel column is divided and 1 added, so the end is exclusive. With r.x
    // 100, r.w 50, ox 80 and z 8, px0 is 20 / 8 = 2 and px1 is 69 / 8 + 1 = 9: cells 2 to 8, with
    // the outer ones partly visible and cut by the clip.
    const std::int32_t px1 = std::min(img.width, floor_div(std::int64_t{r.x} + r.w - 1 - ox, z) + 1);
    const std::int32_t py1 = std::min(img.height, floor_div(std::int64_t{r.y} + r.h - 1 - oy, z) + 1);
    // With the image panned out of the widget the range is empty; leaving here keeps the sizes
    // below positive.
    if (px0 >= px1 || py0 >= py1) return;
    // Each cell is its background (the checker, or the locked cell's dark with its diagonal), then its
    // pixel over it (alpha 0 leaves the background, other alphas blend). The cells do not overlap, so the
    // backgrounds of them all and their pixels are drawn as two images enlarged z times, the locked
    // cells' diagonals between them: a few calls for the canvas to keep instead of two or more a cell.
    const std::int32_t w = px1 - px0, h = py1 - py0;
    // Kept between calls to reuse their memory. resize doesn't clear old contents, but the loops
    // below write each cell of both buffers.
    thread_local std::vector<std::uint8_t> under, over;
    under.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    over.resize(under.size());
    bool locked = false;
    for (std::int32_t py = py0; py < py1; ++py) {
        const std::size_t row = static_cast<std::size_t>(py - py0) * static_cast<std::size_t>(w);
        std::memcpy(over.data() + row * 4,
                    img.pixels.data() + (static_cast<std::size_t>(py) * static_cast<std::size_t>(img.width) +
                                         static_cast<std::size_t>(px0)) * 4,
                    static_cast<std::size_t>(w) * 4);
        for (std::int32_t px = px0; px < px1; ++px) {
            // With the limits switched off, locked cells look like open ones, and locked stays
            // false.
            const bool open = !view.limits || doc.editable(px, py);
            locked = locked || !open;
            const std::uint32_t back = !open ? LOCKED : (px + py) % 2 == 0 ? CHECK_EVEN : CHECK_ODD;
            std::memcpy(under.data() + (row + static_cast<std::size_t>(px - px0)) * 4, &back, 4);
        }
    }
    c.blit_scaled(under, w, h, ox + px0 * z, oy + py0 * z, z);
    // Skipped unless a locked cell was found, which also implies that the limits are shown; so
    // editable alone decides here.
    for (std::int32_t py = py0; locked && py < py1; ++py)
        for (std::int32_t px = px0; px < px1; ++px) {
            if (doc.editable(px, py)) continue;
            const ui::Rect cell{ox + px * z, oy + py * z, z, z};
            // One pixel per column, from the cell's bottom left to its top right.
            for (std::int32_t k = 0; k < z; ++k) c.fill({cell.x + k, cell.y + z - 1 - k, 1, 1}, LOCKED_LINE);
        }
    c.blit_scaled(over, w, h, ox + px0 * z, oy + py0 * z, z);
}

// The grid lines darken the cells' edges, where two lines cross twice.
void draw_grid(ui::Canvas& c, const art::Image& img, std::int32_t z, std::int32_t ox, std::int32_t oy) {
    // Runs up to and including the width, so the image's right edge gets its line as well; the
    // rows do the same for the bottom.
    for (std::int32_t i = 0; i <= img.width; ++i) c.fill({ox + i * z, oy, 1, img.height * z}, GRID_DARKEN);
    for (std::int32_t j = 0; j <= img.height; ++j) c.fill({ox, oy + j * z, img.width * z, 1}, GRID_DARKEN);
}

// Turns the overlay's image pixels into canvas pixels by zoom and origin. It relies on the clip
// that canvas sets, as it draws outside the widget when the overlay reaches there.
void draw_overlay(ui::Canvas& c, const Overlay& o, std::int32_t z, std::int32_t ox, std::int32_t oy) {
    const ui::Rect R{ox + o.rect.x * z, oy + o.rect.y * z, o.rect.w * z, o.rect.h * z};
    c.frame(R, o.colour);
    c.frame({R.x + 1, R.y + 1, std::max(0, R.w - 2), std::max(0, R.h - 2)}, with_alpha(o.colour, INNER_OUTLINE_ALPHA));
    if (o.tip) {
        // Dashes of 2 pixels every 4, from the rectangle's edge.
        if (o.tip->horizontal) {
            const std::int32_t row = oy + o.tip->at * z;
            // The last dash is cut at the rectangle's end: a width of 9 gives dashes at 0, 4 and
            // 8, the last one 1 wide.
            for (std::int32_t d = 0; d < R.w; d += 4) c.fill({R.x + d, row, std::min(2, R.w - d), 1}, o.colour);
        } else {
            const std::int32_t col = ox + o.tip->at * z;
            for (std::int32_t d = 0; d < R.h; d += 4) c.fill({col, R.y + d, 1, std::min(2, R.h - d)}, o.colour);
        }
    }
    // A third of a cell, but at least 1, so the cross stays visible at low zoom. At zoom 12 the
    // arm is 4 and the cross 9 wide, around the middle of the cell.
    const std::int32_t arm = std::max(1, z / 3);
    for (const ui::Point& p : o.pivots) {
        const std::int32_t cx = ox + p.x * z + z / 2, cy = oy + p.y * z + z / 2;
        c.fill({cx - arm, cy, 2 * arm + 1, 1}, PIVOT);
        c.fill({cx, cy - arm, 1, 2 * arm + 1}, PIVOT);
    }
    if (z >= LABELS_FROM_ZOOM && !o.label.empty()) c.text(R.x + 2, R.y + 2, o.label, with_alpha(o.colour, LABEL_ALPHA));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] Canvas input

namespace {

// Puts the colour on every pixel of the line from a to b (both ends), by Bresenham's integer rule;
// whether any pixel changed.
bool put_line(PixelDoc& doc, ui::Point a, ui::Point b, std::uint32_t colour) {
    bool changed = false;
    const std::int32_t dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const std::int32_t sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    // err weighs steps in x against steps in y; dy is kept negative. From (0,0) to (3,1) it starts
    // at 3 - 1 = 2, and the line takes (0,0), (1,0), (2,1) and (3,1).
    std::int32_t err = dx + dy;
    for (ui::Point p = a;;) {
        // put stands before the ||, so it runs for each point even after a change was found. It
        // refuses points outside the image and locked ones, so a line may pass over them.
        changed = doc.put(p.x, p.y, colour) || changed;
        if (p == b) break;
        const std::int32_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            p.x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            p.y += sy;
        }
    }
    return changed;
}

// Marks a change while a stroke is still going on; its undo step follows when the button is
// released.
void changed_pixels(PixelDoc& doc) {
    ++doc.version;
    doc.dirty = true;
}

}  // namespace

// Draws first and handles input after, so what the input changes shows in the next frame. Zoom and
// origin are read once at the start, so a click is matched to the cells as they were drawn, even
// if the wheel turns in the same frame.
std::optional<std::uint32_t> canvas(ui::Ui& ui, ui::Canvas& c, ui::Rect r, PixelDoc& doc, PixelView& view, Tool tool,
                                    std::uint32_t colour, std::span<const Overlay> overlays) {
    // At least 1, because the zoom is a divisor below.
    const std::int32_t z = std::max(1, view.zoom);
    const std::int32_t ox = r.x + view.pan.x, oy = r.y + view.pan.y;
    const ui::Point mouse = ui.input.mouse;
    const std::int32_t px = floor_div(std::int64_t{mouse.x} - ox, z), py = floor_div(std::int64_t{mouse.y} - oy, z);
    const bool inside = ui.hovered(r);
    const bool on_image = px >= 0 && py >= 0 && px < doc.image.width && py < doc.image.height;

    // Drawing, cut to the widget: cells, lines and labels need no clipping of their own.
    const std::optional<ui::Rect> outer = c.clip;
    // Narrows a clip that the caller may have set and doesn't widen it; the caller's clip is put
    // back after the drawing.
    c.clip = outer ? intersect(*outer, r) : r;
    c.fill(r, BACKDROP);
    draw_cells(c, r, doc, view, z, ox, oy);
    if (z >= GRID_FROM_ZOOM && view.grid) draw_grid(c, doc.image, z, ox, oy);
    if (view.limits)
        for (const Overlay& o : overlays) draw_overlay(c, o, z, ox, oy);
    c.frame(r, WIDGET_BORDER);
    if (inside && on_image) {
        // The locked hover colour follows the mask, not view.limits, so it still tells locked
        // cells apart when their marks are hidden.
        c.frame({ox + px * z, oy + py * z, z, z}, doc.mask && !doc.editable(px, py) ? HOVER_LOCKED : HOVER_CELL);
        ui.tooltip = std::to_string(px) + "," + std::to_string(py);
    }
    c.clip = outer;

    // Zoom about the mouse.
    if (inside && ui.input.wheel != 0 && !ui.edit) {
        // A positive wheel value lowers the zoom, one level per unit.
        const std::int32_t nz = std::clamp(z - ui.input.wheel, MIN_ZOOM, MAX_ZOOM);
        // Keeps the image point under the mouse in place. With r.x 0, mouse 100, ox 20 and a zoom
        // from 8 to 9, the mouse is 80 / 8 = 10 cells in, which is now 90 pixels, so the pan
        // becomes 10.
        view.pan.x = mouse.x - r.x - static_cast<std::int32_t>(std::trunc(static_cast<double>(mouse.x - ox) / z * nz));
        view.pan.y = mouse.y - r.y - static_cast<std::int32_t>(std::trunc(static_cast<double>(mouse.y - oy) / z * nz));
        view.zoom = nz;
    }
    // Panning with the middle button, also outside the widget once started.
    if (inside && ui.input.pressed[ui::MIDDLE]) {
        view.panning = true;
        view.anchor = mouse;
        // The pan is worked out from where the drag began, not added up per frame, so it can't
        // drift.
        view.anchor_pan = view.pan;
    }
    if (view.panning) {
        if (ui.input.down[ui::MIDDLE])
            view.pan = {view.anchor_pan.x + mouse.x - view.anchor.x, view.anchor_pan.y + mouse.y - view.anchor.y};
        else
            view.panning = false;
    }

    std::optional<std::uint32_t> picked;
    // The right button picks with whichever tool is chosen.
    if (inside && on_image && ui.input.pressed[ui::RIGHT]) picked = doc.get(px, py);

    const std::uint32_t paint = tool == Tool::Eraser ? 0u : colour;
    if (inside && ui.input.pressed[ui::LEFT] && !ui.drag) {
        switch (tool) {
        case Tool::Pencil:
        case Tool::Eraser:
            // Keeps the pixels from before the first dot, which become the stroke's undo step on
            // release.
            if (!doc.stroke) doc.stroke = doc.image.pixels;
            if (doc.put(px, py, paint)) changed_pixels(doc);
            // A stroke may begin beside the image, as long as the mouse is in the widget; dragging
            // onto the image then draws.
            view.stroke = true;
            view.last = {px, py};
            break;
        case Tool::Fill:
            // The same conditions under which flood_fill would change something, checked first so
            // that a useless click costs no copy of the pixels and adds no undo step.
            if (on_image && doc.editable(px, py) && norm(*doc.get(px, py)) != norm(colour)) {
                std::vector<std::uint8_t> before = doc.image.pixels;
                flood_fill(doc, px, py, colour);
                doc.push_undo(std::move(before));
            }
            break;
        case Tool::Picker:
            if (on_image) picked = doc.get(px, py);
            break;
        }
    } else if (ui.input.down[ui::LEFT] && view.stroke) {
        const ui::Point here{px, py};
        if (here != view.last) {
            // Joins the last position to this one, so a fast mouse leaves no gaps. This branch
            // doesn't ask for inside, so a stroke goes on when the mouse leaves the widget and
            // comes back.
            if (put_line(doc, view.last, here, paint)) changed_pixels(doc);
            view.last = here;
        }
    }
    if (!ui.input.down[ui::LEFT] && view.stroke) {
        view.stroke = false;
        if (doc.stroke) {
            std::vector<std::uint8_t> before = std::move(*doc.stroke);
            doc.stroke.reset();
            // The whole stroke becomes one undo step. One that ended with the same pixels as
            // before adds none, and so keeps the redo list.
            if (before != doc.image.pixels) doc.push_undo(std::move(before));
        }
    }
    return picked;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Tool buttons, picks, shortcuts and palette

void tool_buttons(ui::Ui& ui, ui::Canvas& c, std::int32_t y, Tool& tool) {
    static constexpr std::array<std::pair<std::string_view, Tool>, 4> TOOLS = {{
        {"tool_pencil", Tool::Pencil},
        {"tool_eraser", Tool::Eraser},
        {"tool_fill", Tool::Fill},
        {"tool_picker", Tool::Picker},
    }};
    for (std::size_t i = 0; i < TOOLS.size(); ++i) {
        // Buttons 86 wide, 88 apart: they start at 4, 92, 180 and 268.
        const ui::Rect r{4 + 88 * static_cast<std::int32_t>(i), y, 86, 13};
        if (ui.button_ex(c, r, i18n::tr(TOOLS[i].first), tool == TOOLS[i].second, true)) tool = TOOLS[i].second;
    }
}

void take_pick(std::uint32_t picked, Tool& tool, color::Picker& picker) {
    // Picking a transparent pixel switches to the eraser and leaves the picker's colour as it was.
    if ((picked >> 24) == 0) {
        tool = Tool::Eraser;
        return;
    }
    // The colour is taken as opaque: 0x80102030 is set as 0xFF102030.
    picker.set_rgb(picked | 0xFF000000u);
    // The picker tool gives way to the pencil after a pick; a right click made with another tool
    // keeps that tool.
    if (tool == Tool::Picker) tool = Tool::Pencil;
}

void shortcuts(const ui::Ui& ui, Tool& tool, PixelDoc& doc, PixelView& view) {
    // While a text field is being edited, letters belong to the text and must not switch tools.
    if (ui.edit) return;
    const auto& keys = ui.input.keys;
    // Whether such a key press is waiting in this frame's input. Without a shift argument, shift
    // may be either way.
    auto queued = [&](std::uint32_t code, bool ctrl, std::optional<bool> shift = std::nullopt) {
        return std::any_of(keys.begin(), keys.end(), [&](const ui::Key& k) {
            return k.code == code && k.ctrl == ctrl && (!shift || k.shift == *shift);
        });
    };
    constexpr std::pair<char, Tool> TOOL_KEYS[] = {{'b', Tool::Pencil}, {'e', Tool::Eraser}, {'g', Tool::Fill}, {'i', Tool::Picker}};
    for (const auto& [letter, t] : TOOL_KEYS)
        if (queued(static_cast<std::uint32_t>(letter), false)) tool = t;
    const bool ctrl_shift_z = queued('z', true, true);
    // Undo asks for shift to be up. If both combinations are queued in one frame, only the redo
    // runs, so the two don't cancel out.
    if (queued('z', true, false) && !ctrl_shift_z) doc.undo_last();
    if (queued('y', true) || ctrl_shift_z) doc.redo_last();
    if (queued('h', false)) view.grid = !view.grid;
    if (queued('l', false)) view.limits = !view.limits;
}

// Lists the colours used in the images, each once and opaque. The pointers must not be null, as
// they are followed unchecked.
std::vector<std::uint32_t> palette_of(std::span<const art::Image* const> images) {
    std::map<std::uint32_t, std::size_t> counts;
    for (const art::Image* img : images) {
        for (std::size_t i = 0; i + 3 < img->pixels.size(); i += 4) {
            // Transparent pixels have no colour to offer.
            if (img->pixels[i + 3] == 0) continue;
            std::uint32_t c;
            std::memcpy(&c, img->pixels.data() + i, 4);
            // Alpha is left out of the count: 0x80102030 and 0xFF102030 add up to 2 for one entry.
            ++counts[c | 0xFF000000u];
        }
    }
    std::vector<std::pair<std::uint32_t, std::size_t>> list(counts.begin(), counts.end());
    // By count, most used first; then by red, green and blue (the low, middle and high bytes).
    auto rgb_key = [](std::uint32_t c) { return std::tuple(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
    std::sort(list.begin(), list.end(), [&](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second > b.second;
        // No two entries share red, green and blue, so ties in count are settled fully and the
        // palette's order is the same each time.
        return rgb_key(a.first) < rgb_key(b.first);
    });
    std::vector<std::uint32_t> out;
    out.reserve(list.size());
    for (const auto& e : list) out.push_back(e.first);
    return out;
}

}  // namespace editor::pixels
