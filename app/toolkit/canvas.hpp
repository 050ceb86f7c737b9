// canvas: the editor's drawing surface and everything that draws on it without being a widget.
//   - `Canvas`: 720x420 RGBA pixels (any size in tests) with filled rectangles, outlines, 5x7 glyphs,
//     text and enlarged images; colours are 0xAABBGGRR;
//   - the text width rule (`text_width`) by which every widget and tab fits its labels, and the 26
//     punctuation glyphs (`extra_glyph`) that complete the built-in font to all of printable ASCII;
//   - the collection of text-fit problems (`FIT`, per thread), which the scripted screenshots switch on
//     and print;
//   - kept frames: between `begin_frame` and `end_frame` the drawing calls are only noted, and the
//     frame's end draws again only where they differ from the last frame's (`Region`: the parts that
//     changed, which the window then shows);
//   - `editor::blit_scaled`: the canvas, or a part of it, enlarged into the window's buffer.
// The widgets are in ui; the window that shows the buffer is editor::window. Drawing never fails: what
// lies off the canvas is clipped away, and a text that does not fit is drawn anyway and only reported.
// NOTE: opaque colours are written without reading the target; only translucent ones blend, and the
// blend gives an opaque pixel (the target's own alpha plays no part).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/assets/font.hpp"

namespace editor::ui {

inline constexpr std::int32_t CANVAS_W = 720;
inline constexpr std::int32_t CANVAS_H = 420;
// The right margin of every tab's layout: right-aligned texts and the rightmost buttons end at
// RIGHT_EDGE; a box that must keep a gap of its own from the margin ends GAP before it.
inline constexpr std::int32_t MARGIN = 4;
inline constexpr std::int32_t RIGHT_EDGE = CANVAS_W - MARGIN;  // 716
inline constexpr std::int32_t GAP = 4;

// A canvas pixel position.
struct Point {
    std::int32_t x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// A rectangle of canvas pixels, origin top left, y downward.
struct Rect {
    std::int32_t x = 0, y = 0, w = 0, h = 0;

    // Whether (px, py) lies inside: x <= px < x + w and y <= py < y + h.
    constexpr bool contains(std::int32_t px, std::int32_t py) const {
        return px >= x && py >= y && px - x < w && py - y < h;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Parts of a canvas: a few rectangles (overlapping or touching ones are merged into their bounding box,
// and too many become one), the empty region none.
struct Region {
    std::vector<Rect> rects;

    // Adds a rectangle; an empty one adds nothing.
    void add(Rect r);
    void add(const Region& other);
    bool empty() const { return rects.empty(); }
    void clear() { rects.clear(); }
};

// One drawing call as a kept frame notes it: what `Canvas::fill`, `glyph`, `text` and `blit_scaled` were
// asked, and `box`, every pixel the call may change (within the canvas and its clip, never empty): the
// call draws nowhere else. Texts and images keep their bytes in the frame's store.
struct DrawCall {
    enum class Kind : std::uint8_t { Fill, Glyph, Text, Image };
    Kind kind = Kind::Fill;
    std::uint32_t colour = 0;
    std::int32_t x = 0, y = 0, w = 0, h = 0;  // Fill: the rectangle; Glyph, Text: the position; Image: both
    std::int32_t scale = 0;                   // Image
    std::uint64_t rows = 0;                   // Glyph: the seven rows, the top one lowest
    std::uint32_t at = 0, size = 0;           // Text, Image: the bytes in the store
    Rect box;
};

// The calls of one frame in order, with the bytes of their texts and images.
struct DrawList {
    std::vector<DrawCall> calls;
    std::vector<std::uint8_t> bytes;
    std::int32_t width = 0, height = 0;  // the canvas's size when it was noted

    void clear() {
        calls.clear();
        bytes.clear();
    }
};

// RGBA pixels, row-major, width x height x 4 bytes with no gaps.
struct Canvas {
    std::vector<std::uint8_t> pixels;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // While set, drawing is cut to this rectangle as well as to the canvas.
    std::optional<Rect> clip;
    // Frames are kept (below); off, every call draws at once also inside a frame, as outside one.
    bool keep_frames = true;

    Canvas() = default;
    // A canvas of transparent black pixels.
    Canvas(std::int32_t w, std::int32_t h);

    // Fills a rectangle, clipped to the canvas.
    void fill(Rect r, std::uint32_t colour);
    // A 1-pixel outline: four fills, so translucent corners blend twice.
    void frame(Rect r, std::uint32_t colour);
    // One 5x7 glyph with its top-left pixel at (x, y); rows top first, bit 4 the leftmost column.
    void glyph(std::int32_t x, std::int32_t y, const font::Rows7& rows, std::uint32_t colour);
    // UTF-8 text on the 8-pixel line whose top row is y; gives the x after the text. Printable ASCII
    // advances 6 (5x7 glyphs on rows y + 1 to y + 7), everything else 8 (the glyph file's 8x8 glyphs).
    // A text whose end runs past the right edge is reported as a fit problem.
    std::int32_t text(std::int32_t x, std::int32_t y, std::string_view s, std::uint32_t colour);
    // The text centred in r (reported when it is wider than w - 2); gives the x after the text.
    std::int32_t text_center(Rect r, std::string_view s, std::uint32_t colour);
    // An RGBA image (w x h) with its top-left corner at (x, y), each pixel a scale x scale block; pixels of
    // alpha 0 are skipped, translucent ones blend.
    void blit_scaled(std::span<const std::uint8_t> image, std::int32_t w, std::int32_t h, std::int32_t x,
                     std::int32_t y, std::int32_t scale);

    // Kept frames. A frame that begins with an opaque fill of the whole canvas (the editor's does) gives
    // a picture that follows from its own calls alone; so where a frame's calls are those of the last
    // one, in the same order, its pixels are the last frame's, and only the rest is drawn again. The
    // pixels after `end_frame` are bit for bit those that drawing every call at once gives.
    // NOTE: inside a frame the pixels are the last frame's until `end_frame`: nothing may read them.
    // NOTE: the canvas knows its pixels only through its calls. Pixels written straight into `pixels`
    // (inside a frame or between frames) stay wherever the next frame's calls are those of the last one;
    // leave `keep_frames` off to write them. A text's pixels follow from the glyph table too, which does
    // not belong to the calls: it is installed (`font::load_unifont`) before the first kept frame, or the
    // texts kept from frames before it go on showing cell outlines.
    void begin_frame();
    void end_frame();
    // The parts where pixels may have changed since the last call, drawn inside frames or out of them;
    // the region is emptied.
    Region take_changes();

private:
    // Draws a call at once, or notes it inside a kept frame.
    void draw(const DrawCall& call, std::span<const std::uint8_t> bytes);

    DrawList now_, last_;      // this frame's calls while it runs; the last frame's
    bool recording_ = false;   // inside a kept frame
    bool last_holds_ = false;  // the pixels are those of `last_`'s calls
    Region changed_;           // changed since the last `take_changes`
};

// The width of a text in pixels: 6 per printable ASCII character (32 to 126), 8 per other character
// (an ill-formed byte counts as one), minus 1 for the gap after the last; 0 for the empty text.
std::int32_t text_width(std::string_view s);

// The 26 punctuation glyphs of printable ASCII that the built-in font lacks: byte 0 is 1 when the
// character has one here, bytes 1 to 7 its rows top first; 0 for any other character.
std::uint64_t extra_glyph(char32_t c);

// The 5x7 rows with which `Canvas::text` draws a printable ASCII character.
font::Rows7 ascii_rows(char32_t c);

// ---------------------------------------------------------------------------------------------------
// Fit problems: collected per thread while collection is on, each message once.

// Turns collection on with an empty list (what the scripted screenshots do before driving the editor).
void fit_check_begin();
// Records "'{text}' is {width} px, room {room}" when the text is wider than room; draws nothing.
void check_fit(std::string_view text, std::int32_t room);
// Records one message while collection is on, unless it is there already.
void fit_problem(std::string message);
// The collected messages (empty when collection was off); collection is off afterwards.
std::vector<std::string> fit_check_take();

}  // namespace editor::ui

namespace editor {

// Copies the canvas, enlarged k times, into a buffer of W x H RGBA pixels with its top-left corner at
// (ox, oy); each canvas row is enlarged once into a per-thread scratch row that is kept, then copied k
// times. Rows and columns past the buffer's edges are cut; the rest of the buffer is left as it is.
// Nothing happens when W, H or k is not positive or the canvas is empty.
void blit_scaled(const ui::Canvas& canvas, std::span<std::uint8_t> buffer, std::int32_t w, std::int32_t h,
                 std::int32_t ox, std::int32_t oy, std::int32_t k);

// The same for the canvas pixels of `part` only (cut to the canvas): the buffer's pixels elsewhere are
// left as they are. Gives the buffer's rectangle that it wrote (empty when none).
ui::Rect blit_scaled(const ui::Canvas& canvas, ui::Rect part, std::span<std::uint8_t> buffer, std::int32_t w,
                     std::int32_t h, std::int32_t ox, std::int32_t oy, std::int32_t k);

}  // namespace editor
