// editor::pixels: the pixel editor that the characters tab (atlases) and the terrain tab (ground and
// platform images) share.
//   - `PixelDoc`: the edited image with an optional mask of editable pixels, 200 steps of undo, redo, a
//     change counter for the previews (`version`) and the unsaved flag (`dirty`);
//   - `canvas`: the zoomed image widget with the four tools (pencil, eraser, flood fill, picker), the
//     right button as an eyedropper, wheel zoom about the mouse, middle-button panning, a grid and the
//     outlines of the atlas's parts (`Overlay`);
//   - `shortcuts`: the tools, undo, redo, grid and outlines from the keyboard;
//   - `palette_of`: the colours already used in images, most used first, for the swatches;
//   - `tool_buttons` and `take_pick`: the row of tool buttons and what a picked colour does, which both
//     tabs offer alike.
// Pixels are compared as 32-bit RGBA values (0xAABBGGRR) with every colour of alpha 0 counted as 0. The
// tabs keep the current tool, colour and view; how they are offered on screen is the tabs' business.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/assets/art.hpp"
#include "app/content/color.hpp"
#include "app/toolkit/canvas.hpp"
#include "app/toolkit/ui.hpp"

namespace editor::pixels {

// How many undo steps a doc keeps.
inline constexpr std::size_t UNDO_LIMIT = 200;

// A rectangle of image pixels.
struct Area {
    std::int32_t x = 0, y = 0, w = 0, h = 0;
};

struct PixelDoc {
    art::Image image;
    std::deque<std::vector<std::uint8_t>> undo;   // earlier pixel contents, oldest first
    std::vector<std::vector<std::uint8_t>> redo;  // contents undone, most recent last
    std::optional<std::vector<std::uint8_t>> stroke;  // the pixels when the running stroke began
    std::optional<std::vector<std::uint8_t>> mask;    // one byte a pixel, 1 editable; none: all editable
    std::uint64_t version = 0;  // grows with every change of the pixels
    bool dirty = false;         // set by every change; the tabs clear it when they save or open

    PixelDoc() = default;
    explicit PixelDoc(art::Image img) : image(std::move(img)) {}

    // The doc with a mask in which exactly the pixels inside any of the areas are editable.
    PixelDoc with_limits(std::span<const Area> areas) &&;

    // The pixel's colour, none outside the image.
    std::optional<std::uint32_t> get(std::int32_t x, std::int32_t y) const;
    // Whether the pixel may be changed: on the image and not locked by the mask.
    bool editable(std::int32_t x, std::int32_t y) const;
    // Stores a colour (alpha 0 as 0); whether the pixel changed (compared with alpha 0 as 0, so erasing a
    // transparent pixel is no change). Nothing outside the image or on a locked
    // pixel. Neither `version` nor `dirty` moves: the callers count their changes.
    bool put(std::int32_t x, std::int32_t y, std::uint32_t colour);
    // Records the pixels before a change as one undo step (the oldest beyond 200 is dropped), empties
    // redo, sets dirty and grows version.
    void push_undo(std::vector<std::uint8_t> before);
    // Undo and redo of one step; false when there is none.
    bool undo_last();
    bool redo_last();
};

enum class Tool : std::uint8_t { Pencil = 0, Eraser = 1, Fill = 2, Picker = 3 };

struct PixelView {
    std::int32_t zoom = 8;      // screen pixels per image pixel; below 1 counts as 1
    ui::Point pan;              // the image's top-left corner from the widget's, in canvas pixels
    bool grid = true;
    bool limits = true;         // the mask's locked look and the overlays
    bool stroke = false;        // a pencil or eraser stroke runs
    ui::Point last;             // the image pixel it last reached
    bool panning = false;       // a middle-button drag runs
    ui::Point anchor;           // the mouse at its start
    ui::Point anchor_pan;       // pan at its start
};

// A guide line of an overlay: a horizontal line at an image row, or a vertical one at a column.
struct Tip {
    bool horizontal = true;
    std::int32_t at = 0;
};

// An outlined region over the image (one per part of a character layout).
struct Overlay {
    std::string label;
    std::vector<ui::Point> pivots;  // image points
    std::optional<Tip> tip;
    Area rect;
    std::uint32_t colour = 0;
};

// Colours of the widget.
inline constexpr std::uint32_t BACKDROP = 0xFF1C1715;
inline constexpr std::uint32_t CHECK_EVEN = 0xFF463D3A, CHECK_ODD = 0xFF3C3431;
inline constexpr std::uint32_t LOCKED = 0xFF201B1A, LOCKED_LINE = 0xFF2E2826;
inline constexpr std::uint32_t HOVER_CELL = 0xC8FFFFFF, HOVER_LOCKED = 0xFF5A5AFF;
inline constexpr std::uint32_t PIVOT = 0xFF2828FF;

// The canvas widget: draws the doc zoomed into `r` and applies this frame's mouse input with the tool
// and colour. Gives the colour picked with the right button or the picker (the pixel's stored value).
std::optional<std::uint32_t> canvas(ui::Ui& ui, ui::Canvas& c, ui::Rect r, PixelDoc& doc, PixelView& view, Tool tool,
                                    std::uint32_t colour, std::span<const Overlay> overlays);

// The frame's editing keys while no text field is edited: b, e, g, i choose the tool; Ctrl+Z undoes,
// Ctrl+Y or Ctrl+Shift+Z redo; h switches the grid, l the outlines.
void shortcuts(const ui::Ui& ui, Tool& tool, PixelDoc& doc, PixelView& view);

// The row of the four tool buttons (pencil, eraser, fill, picker) from x 4 at row y, 86 by 13 and 88
// apart, the current tool's active; a press chooses its tool.
void tool_buttons(ui::Ui& ui, ui::Canvas& c, std::int32_t y, Tool& tool);

// A colour the canvas picked: a transparent pixel chooses the eraser; any other colour becomes the
// drawing colour (opaque, the picker's hue, saturation and value with it), and the picker tool gives way
// to the pencil.
void take_pick(std::uint32_t picked, Tool& tool, color::Picker& picker);

// The colours of the images' visible pixels, taken as opaque, most used first (ties by red, green,
// blue ascending).
std::vector<std::uint32_t> palette_of(std::span<const art::Image* const> images);

// The flood fill of the canvas's fill tool: the 4-connected region of editable pixels of the start
// pixel's colour gets the colour. Gives the number of pixels changed; 0 when the start is not editable or
// already has the colour. Neither undo nor version is touched.
std::size_t flood_fill(PixelDoc& doc, std::int32_t x, std::int32_t y, std::uint32_t colour);

}  // namespace editor::pixels
