// Index of this file
//   [SECTION] Glyphs and the width rule
//   [SECTION] Fit problems
//   [SECTION] Drawing
//   [SECTION] Kept frames
//   [SECTION] The canvas into the window's buffer

#include "app/toolkit/canvas.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "sim/base/utf8.hpp"

namespace editor::ui {

// ---------------------------------------------------------------------------------------------------
// [SECTION] Glyphs and the width rule

namespace {

struct ExtraGlyph {
    char c;
    font::Rows7 rows;
};

// The punctuation of printable ASCII beyond the built-in font's % ' + - . /, in code order.
constexpr std::array<ExtraGlyph, 26> EXTRA = {{
    {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
    {'"', {0x0a, 0x0a, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {'#', {0x0a, 0x0a, 0x1f, 0x0a, 0x1f, 0x0a, 0x0a}},
    {'$', {0x04, 0x0f, 0x14, 0x0e, 0x05, 0x1e, 0x04}},
    {'&', {0x0c, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0d}},
    {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
    {'*', {0x00, 0x04, 0x15, 0x0e, 0x15, 0x04, 0x00}},
    {',', {0x00, 0x00, 0x00, 0x00, 0x04, 0x04, 0x08}},
    {':', {0x00, 0x04, 0x04, 0x00, 0x04, 0x04, 0x00}},
    {';', {0x00, 0x04, 0x04, 0x00, 0x04, 0x04, 0x08}},
    {'<', {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02}},
    {'=', {0x00, 0x00, 0x1f, 0x00, 0x1f, 0x00, 0x00}},
    {'>', {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}},
    {'?', {0x0e, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
    {'@', {0x0e, 0x11, 0x17, 0x15, 0x17, 0x10, 0x0e}},
    {'[', {0x0e, 0x08, 0x08, 0x08, 0x08, 0x08, 0x0e}},
    {'\\', {0x10, 0x10, 0x08, 0x04, 0x02, 0x01, 0x01}},
    {']', {0x0e, 0x02, 0x02, 0x02, 0x02, 0x02, 0x0e}},
    {'^', {0x04, 0x0a, 0x11, 0x00, 0x00, 0x00, 0x00}},
    {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1f}},
    {'`', {0x08, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {'{', {0x06, 0x04, 0x04, 0x08, 0x04, 0x04, 0x06}},
    {'|', {0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'}', {0x0c, 0x04, 0x04, 0x02, 0x04, 0x04, 0x0c}},
    {'~', {0x00, 0x00, 0x08, 0x15, 0x02, 0x00, 0x00}},
}};

constexpr bool printable_ascii(char32_t c) { return c >= 32 && c <= 126; }

// Walks a UTF-8 text character by character: the code point (0xFFFD for an ill-formed byte) and the
// bytes it took.
template <class F>
void each_char(std::string_view s, F&& f) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = utf8::sequence_length(s, i);
        if (n == 0) {
            f(char32_t{0xFFFD}, s.substr(i, 1));
            ++i;
        } else {
            f(utf8::decode(s, i, n), s.substr(i, n));
            i += n;
        }
    }
}

}  // namespace

std::uint64_t extra_glyph(char32_t c) {
    for (const ExtraGlyph& g : EXTRA) {
        if (static_cast<char32_t>(static_cast<unsigned char>(g.c)) != c) continue;
        std::uint64_t v = 1;
        for (std::size_t r = 0; r < 7; ++r) v |= std::uint64_t{g.rows[r]} << (8 * (r + 1));
        return v;
    }
    return 0;
}

font::Rows7 ascii_rows(char32_t c) {
    if (const std::uint64_t extra = extra_glyph(c); extra != 0) {
        font::Rows7 rows{};
        for (std::size_t r = 0; r < 7; ++r) rows[r] = static_cast<std::uint8_t>(extra >> (8 * (r + 1)));
        return rows;
    }
    return font::glyph(static_cast<std::uint32_t>(c));
}

std::int32_t text_width(std::string_view s) {
    std::int32_t w = 0;
    each_char(s, [&](char32_t c, std::string_view) { w += printable_ascii(c) ? 6 : 8; });
    return w > 0 ? w - 1 : 0;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Fit problems

namespace {

// Absent: collection is off.
thread_local std::optional<std::vector<std::string>> FIT;

std::string quote(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace

void fit_check_begin() { FIT.emplace(); }

void fit_problem(std::string message) {
    if (!FIT) return;
    if (std::find(FIT->begin(), FIT->end(), message) != FIT->end()) return;
    FIT->push_back(std::move(message));
}

void check_fit(std::string_view text, std::int32_t room) {
    const std::int32_t w = text_width(text);
    if (w > room) fit_problem(quote(text) + " is " + std::to_string(w) + " px, room " + std::to_string(room));
}

std::vector<std::string> fit_check_take() {
    std::vector<std::string> out = FIT ? std::move(*FIT) : std::vector<std::string>{};
    FIT.reset();
    return out;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Drawing

namespace {

std::uint32_t load(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The little-endian bytes of a 0xAABBGGRR colour are R, G, B, A: the colour is the pixel as it lies in
// memory on the machines we build for.
void store(std::uint8_t* p, std::uint32_t colour) { std::memcpy(p, &colour, 4); }

// A translucent colour over a pixel: each of R, G, B becomes (source x a + target x (255 - a)) / 255,
// alpha 255.
void blend(std::uint8_t* p, std::uint32_t colour, std::uint32_t a) {
    for (int ch = 0; ch < 3; ++ch) {
        const std::uint32_t src = (colour >> (8 * ch)) & 0xFF;
        p[ch] = static_cast<std::uint8_t>((src * a + p[ch] * (255 - a)) / 255);
    }
    p[3] = 255;
}

void put(std::uint8_t* p, std::uint32_t colour) {
    const std::uint32_t a = colour >> 24;
    if (a == 255)
        store(p, colour);
    else if (a != 0)
        blend(p, colour, a);
}

// A half-open area of pixels, x0 <= x < x1 and y0 <= y < y1; drawing is cut to one.
struct Area {
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

Area whole(const Canvas& c) { return {0, 0, c.width, c.height}; }
Area area_of(Rect r) { return {r.x, r.y, std::int64_t{r.x} + r.w, std::int64_t{r.y} + r.h}; }
Area meet(Area a, Area b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}
// Where a call may draw: the canvas, cut to its clip.
Area limits(const Canvas& c) { return c.clip ? meet(whole(c), area_of(*c.clip)) : whole(c); }
// An area within a canvas as a rectangle (the empty area as the empty rectangle).
Rect rect_of(Area a) {
    if (a.empty()) return {};
    return {static_cast<std::int32_t>(a.x0), static_cast<std::int32_t>(a.y0), static_cast<std::int32_t>(a.x1 - a.x0),
            static_cast<std::int32_t>(a.y1 - a.y0)};
}

std::uint8_t* at(Canvas& c, std::int64_t x, std::int64_t y) {
    return c.pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(c.width) + static_cast<std::size_t>(x)) * 4;
}

// The drawing itself, cut to `clip` (which lies within the canvas).

void fill_in(Canvas& c, Area clip, Rect r, std::uint32_t colour) {
    const std::uint32_t a = colour >> 24;
    const Area in = meet(area_of(r), clip);
    if (a == 0 || in.empty()) return;
    for (std::int64_t y = in.y0; y < in.y1; ++y) {
        std::uint8_t* p = at(c, in.x0, y);
        if (a == 255) {
            for (std::int64_t x = in.x0; x < in.x1; ++x, p += 4) store(p, colour);
        } else {
            for (std::int64_t x = in.x0; x < in.x1; ++x, p += 4) blend(p, colour, a);
        }
    }
}

void glyph_in(Canvas& c, Area clip, std::int32_t x, std::int32_t y, const font::Rows7& rows, std::uint32_t colour) {
    if ((colour >> 24) == 0) return;
    for (std::int32_t r = 0; r < 7; ++r) {
        const std::int64_t py = std::int64_t{y} + r;
        if (py < clip.y0 || py >= clip.y1) continue;
        for (std::int32_t col = 0; col < 5; ++col) {
            if (!(rows[static_cast<std::size_t>(r)] & (1u << (4 - col)))) continue;
            const std::int64_t px = std::int64_t{x} + col;
            if (px < clip.x0 || px >= clip.x1) continue;
            put(at(c, px, py), colour);
        }
    }
}

// One character of the glyph file in its 8x8 cell at (x, y). The font draws into whole buffers only: a
// cell that the clip cuts is drawn into a copy of the cell, and what lies inside the clip copied back.
void wide_in(Canvas& c, Area clip, std::int32_t x, std::int32_t y, std::string_view bytes, std::uint32_t colour) {
    const Area cell{x, y, std::int64_t{x} + 8, std::int64_t{y} + 8};
    const Area in = meet(cell, clip);
    if (in.empty()) return;
    if (in.x0 == cell.x0 && in.y0 == cell.y0 && in.x1 == cell.x1 && in.y1 == cell.y1) {
        font::draw(c.pixels, static_cast<std::uint32_t>(c.width), static_cast<std::uint32_t>(c.height), x, y, bytes,
                   colour);
        return;
    }
    std::array<std::uint8_t, 8 * 8 * 4> copy{};
    for (std::int64_t py = in.y0; py < in.y1; ++py)
        std::memcpy(&copy[static_cast<std::size_t>((py - y) * 8 + (in.x0 - x)) * 4], at(c, in.x0, py),
                    static_cast<std::size_t>(in.x1 - in.x0) * 4);
    font::draw(copy, 8, 8, 0, 0, bytes, colour);
    for (std::int64_t py = in.y0; py < in.y1; ++py)
        std::memcpy(at(c, in.x0, py), &copy[static_cast<std::size_t>((py - y) * 8 + (in.x0 - x)) * 4],
                    static_cast<std::size_t>(in.x1 - in.x0) * 4);
}

void text_in(Canvas& c, Area clip, std::int32_t x, std::int32_t y, std::string_view s, std::uint32_t colour) {
    std::int32_t pen = x;
    each_char(s, [&](char32_t ch, std::string_view bytes) {
        if (printable_ascii(ch)) {
            glyph_in(c, clip, pen, y + 1, ascii_rows(ch), colour);
            pen += 6;
        } else {
            wide_in(c, clip, pen, y, bytes, colour);
            pen += 8;
        }
    });
}

void image_in(Canvas& c, Area clip, std::span<const std::uint8_t> image, std::int32_t w, std::int32_t h, std::int32_t x,
              std::int32_t y, std::int32_t scale) {
    for (std::int32_t i = 0; i < h; ++i) {
        const std::int64_t by = std::int64_t{y} + std::int64_t{scale} * i;
        if (by >= clip.y1) break;
        const std::int64_t y0 = std::max<std::int64_t>(by, clip.y0), y1 = std::min<std::int64_t>(by + scale, clip.y1);
        if (y0 >= y1) continue;
        for (std::int32_t j = 0; j < w; ++j) {
            const std::uint32_t colour = load(image.data() + (static_cast<std::size_t>(i) * static_cast<std::size_t>(w) + static_cast<std::size_t>(j)) * 4);
            const std::uint32_t a = colour >> 24;
            if (a == 0) continue;
            const std::int64_t bx = std::int64_t{x} + std::int64_t{scale} * j;
            if (bx >= clip.x1) break;
            const std::int64_t x0 = std::max<std::int64_t>(bx, clip.x0), x1 = std::min<std::int64_t>(bx + scale, clip.x1);
            if (x0 >= x1) continue;
            for (std::int64_t py = y0; py < y1; ++py) {
                std::uint8_t* p = at(c, x0, py);
                for (std::int64_t px = x0; px < x1; ++px, p += 4) {
                    if (a == 255)
                        store(p, colour);
                    else
                        blend(p, colour, a);
                }
            }
        }
    }
}

// Carries out a call within `clip` (within its box); `bytes` are its text's or image's.
void replay(Canvas& c, const DrawCall& call, std::span<const std::uint8_t> bytes, Area clip) {
    switch (call.kind) {
        case DrawCall::Kind::Fill: fill_in(c, clip, {call.x, call.y, call.w, call.h}, call.colour); break;
        case DrawCall::Kind::Glyph: {
            font::Rows7 rows{};
            for (std::size_t r = 0; r < 7; ++r) rows[r] = static_cast<std::uint8_t>(call.rows >> (8 * r));
            glyph_in(c, clip, call.x, call.y, rows, call.colour);
            break;
        }
        case DrawCall::Kind::Text:
            text_in(c, clip, call.x, call.y,
                    std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), call.colour);
            break;
        case DrawCall::Kind::Image: image_in(c, clip, bytes, call.w, call.h, call.x, call.y, call.scale); break;
    }
}

}  // namespace

Canvas::Canvas(std::int32_t w, std::int32_t h)
    : pixels(static_cast<std::size_t>(std::max(w, 0)) * static_cast<std::size_t>(std::max(h, 0)) * 4, 0),
      width(std::max(w, 0)),
      height(std::max(h, 0)) {}

void Canvas::fill(Rect r, std::uint32_t colour) {
    if ((colour >> 24) == 0) return;
    const Rect box = rect_of(meet(area_of(r), limits(*this)));
    if (box.w <= 0) return;
    draw({.kind = DrawCall::Kind::Fill, .colour = colour, .x = box.x, .y = box.y, .w = box.w, .h = box.h, .box = box}, {});
}

void Canvas::frame(Rect r, std::uint32_t colour) {
    if (r.w < 1 || r.h < 1) return;
    fill({r.x, r.y, r.w, 1}, colour);
    fill({r.x, r.y + r.h - 1, r.w, 1}, colour);
    fill({r.x, r.y, 1, r.h}, colour);
    fill({r.x + r.w - 1, r.y, 1, r.h}, colour);
}

void Canvas::glyph(std::int32_t x, std::int32_t y, const font::Rows7& rows, std::uint32_t colour) {
    if ((colour >> 24) == 0) return;
    const Rect box = rect_of(meet({x, y, std::int64_t{x} + 5, std::int64_t{y} + 7}, limits(*this)));
    if (box.w <= 0) return;
    std::uint64_t packed = 0;
    for (std::size_t r = 0; r < 7; ++r) packed |= std::uint64_t{rows[r]} << (8 * r);
    draw({.kind = DrawCall::Kind::Glyph, .colour = colour, .x = x, .y = y, .rows = packed, .box = box}, {});
}

std::int32_t Canvas::text(std::int32_t x, std::int32_t y, std::string_view s, std::uint32_t colour) {
    std::int32_t pen = x;
    each_char(s, [&](char32_t c, std::string_view) { pen += printable_ascii(c) ? 6 : 8; });
    if (pen - 1 > width)
        fit_problem(quote(s) + " runs off the canvas (x " + std::to_string(x) + " to " + std::to_string(pen) + ")");
    if ((colour >> 24) == 0) return pen;
    // Narrow glyphs lie on rows y + 1 to y + 7, the glyph file's on y to y + 7; each within its advance.
    const Rect box = rect_of(meet({x, y, pen, std::int64_t{y} + 8}, limits(*this)));
    if (box.w <= 0) return pen;
    draw({.kind = DrawCall::Kind::Text, .colour = colour, .x = x, .y = y, .box = box},
         std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
    return pen;
}

std::int32_t Canvas::text_center(Rect r, std::string_view s, std::uint32_t colour) {
    const std::int32_t w = text_width(s);
    if (w > r.w - 2)
        fit_problem(quote(s) + " is " + std::to_string(w) + " px in a " + std::to_string(r.w) + " px box at x " +
                    std::to_string(r.x));
    return text(r.x + (r.w - w) / 2, r.y + (r.h - 8) / 2, s, colour);
}

void Canvas::blit_scaled(std::span<const std::uint8_t> image, std::int32_t w, std::int32_t h, std::int32_t x,
                         std::int32_t y, std::int32_t scale) {
    if (w <= 0 || h <= 0 || scale <= 0) return;
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    if (image.size() < n) return;
    const Rect box = rect_of(meet({x, y, std::int64_t{x} + std::int64_t{w} * scale, std::int64_t{y} + std::int64_t{h} * scale},
                                  limits(*this)));
    if (box.w <= 0) return;
    draw({.kind = DrawCall::Kind::Image, .x = x, .y = y, .w = w, .h = h, .scale = scale, .box = box}, image.first(n));
}

void Canvas::draw(const DrawCall& call, std::span<const std::uint8_t> bytes) {
    if (recording_) {
        DrawCall& noted = now_.calls.emplace_back(call);
        noted.at = static_cast<std::uint32_t>(now_.bytes.size());
        noted.size = static_cast<std::uint32_t>(bytes.size());
        now_.bytes.insert(now_.bytes.end(), bytes.begin(), bytes.end());
        return;
    }
    replay(*this, call, bytes, area_of(call.box));
    changed_.add(call.box);
    last_holds_ = false;  // the pixels are no longer the last frame's alone
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Kept frames

namespace {

constexpr std::size_t MAX_RECTS = 8;

// Whether two rectangles overlap or touch (at an edge or a corner).
bool touch(Rect a, Rect b) {
    return std::int64_t{a.x} <= std::int64_t{b.x} + b.w && std::int64_t{b.x} <= std::int64_t{a.x} + a.w &&
           std::int64_t{a.y} <= std::int64_t{b.y} + b.h && std::int64_t{b.y} <= std::int64_t{a.y} + a.h;
}

Rect bound(Rect a, Rect b) {
    const std::int32_t x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const std::int32_t x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

std::span<const std::uint8_t> bytes_of(const DrawList& list, const DrawCall& call) {
    return std::span(list.bytes).subspan(call.at, call.size);
}

bool same(const DrawList& la, const DrawCall& a, const DrawList& lb, const DrawCall& b) {
    if (a.kind != b.kind || a.colour != b.colour || a.x != b.x || a.y != b.y || a.w != b.w || a.h != b.h ||
        a.scale != b.scale || a.rows != b.rows || a.size != b.size || !(a.box == b.box))
        return false;
    return a.size == 0 || std::memcmp(la.bytes.data() + a.at, lb.bytes.data() + b.at, a.size) == 0;
}

// Whether a frame's first call is an opaque fill of the whole canvas: then its picture follows from its
// calls alone, whatever the pixels were.
bool covers(const DrawList& list) {
    if (list.calls.empty()) return false;
    const DrawCall& first = list.calls.front();
    return first.kind == DrawCall::Kind::Fill && (first.colour >> 24) == 255 &&
           first.box == Rect{0, 0, list.width, list.height};
}

// The canvas pixels where two images drawn at the same place and scale, within the same box, differ: the
// enlarged box of the image pixels that differ (a pixel that is the same draws the same). Where the boxes
// differ, a pixel that is the same may be drawn in one frame and cut away in the other.
Rect image_change(const DrawList& la, const DrawCall& a, const DrawList& lb, const DrawCall& b, Area canvas) {
    const std::uint8_t* pa = la.bytes.data() + a.at;
    const std::uint8_t* pb = lb.bytes.data() + b.at;
    const std::size_t row = static_cast<std::size_t>(a.w) * 4;
    std::int64_t r0 = -1, r1 = -1, c0 = a.w, c1 = -1;
    for (std::int32_t i = 0; i < a.h; ++i) {
        const std::uint8_t* ra = pa + static_cast<std::size_t>(i) * row;
        const std::uint8_t* rb = pb + static_cast<std::size_t>(i) * row;
        if (std::memcmp(ra, rb, row) == 0) continue;
        if (r0 < 0) r0 = i;
        r1 = i;
        std::int64_t j = 0;
        while (j < c0 && std::memcmp(ra + j * 4, rb + j * 4, 4) == 0) ++j;
        c0 = std::min(c0, j);
        j = a.w - 1;
        while (j > c1 && std::memcmp(ra + j * 4, rb + j * 4, 4) == 0) --j;
        c1 = std::max(c1, j);
    }
    if (r0 < 0) return {};
    const std::int64_t k = a.scale;
    return rect_of(meet({a.x + c0 * k, a.y + r0 * k, a.x + (c1 + 1) * k, a.y + (r1 + 1) * k}, canvas));
}

// The parts where two frames' pictures may differ. Calls are paired in order: with as many calls in
// both, call for call; otherwise the common run at the start and at the end, the calls between unpaired.
// A pixel that no unpaired or differing call may change sees the same calls in the same order in both.
void differences(const DrawList& old, const DrawList& now, Area canvas, Region& out) {
    const std::size_t n0 = old.calls.size(), n1 = now.calls.size();
    if (n0 == n1) {
        for (std::size_t i = 0; i < n1; ++i) {
            const DrawCall& a = old.calls[i];
            const DrawCall& b = now.calls[i];
            if (same(old, a, now, b)) continue;
            // The same image at the same place and cut the same way: only its pixels that differ.
            if (a.kind == DrawCall::Kind::Image && b.kind == DrawCall::Kind::Image && a.x == b.x && a.y == b.y &&
                a.w == b.w && a.h == b.h && a.scale == b.scale && a.box == b.box) {
                out.add(image_change(old, a, now, b, canvas));
                continue;
            }
            out.add(a.box);
            out.add(b.box);
        }
        return;
    }
    std::size_t head = 0;
    while (head < n0 && head < n1 && same(old, old.calls[head], now, now.calls[head])) ++head;
    std::size_t tail = 0;
    while (tail < n0 - head && tail < n1 - head &&
           same(old, old.calls[n0 - 1 - tail], now, now.calls[n1 - 1 - tail]))
        ++tail;
    for (std::size_t i = head; i < n0 - tail; ++i) out.add(old.calls[i].box);
    for (std::size_t i = head; i < n1 - tail; ++i) out.add(now.calls[i].box);
}

}  // namespace

void Region::add(Rect r) {
    if (r.w <= 0 || r.h <= 0) return;
    for (std::size_t i = 0; i < rects.size();) {
        if (touch(rects[i], r)) {
            r = bound(rects[i], r);
            rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
            i = 0;
        } else {
            ++i;
        }
    }
    rects.push_back(r);
    if (rects.size() > MAX_RECTS) {
        Rect all = rects.front();
        for (const Rect& x : rects) all = bound(all, x);
        rects.assign(1, all);
    }
}

void Region::add(const Region& other) {
    for (const Rect& r : other.rects) add(r);
}

void Canvas::begin_frame() {
    if (!keep_frames) return;
    recording_ = true;
    now_.clear();
    now_.width = width;
    now_.height = height;
}

void Canvas::end_frame() {
    if (!recording_) return;
    recording_ = false;
    const Area all = whole(*this);
    Region dirty;
    if (last_holds_ && last_.width == width && last_.height == height && covers(last_) && covers(now_))
        differences(last_, now_, all, dirty);
    else
        dirty.add(rect_of(all));
    for (const Rect& part : dirty.rects) {
        const Area clip = area_of(part);
        for (const DrawCall& call : now_.calls) {
            const Area in = meet(area_of(call.box), clip);
            if (!in.empty()) replay(*this, call, bytes_of(now_, call), in);
        }
    }
    changed_.add(dirty);
    std::swap(now_, last_);
    last_holds_ = true;
}

Region Canvas::take_changes() {
    Region out = std::move(changed_);
    changed_.clear();
    return out;
}

}  // namespace editor::ui

// ---------------------------------------------------------------------------------------------------
// [SECTION] The canvas into the window's buffer

namespace editor {

namespace {
// One enlarged canvas row, kept for the thread; only grows.
thread_local std::vector<std::uint8_t> ROW;
}  // namespace

void blit_scaled(const ui::Canvas& canvas, std::span<std::uint8_t> buffer, std::int32_t w, std::int32_t h,
                 std::int32_t ox, std::int32_t oy, std::int32_t k) {
    blit_scaled(canvas, ui::Rect{0, 0, canvas.width, canvas.height}, buffer, w, h, ox, oy, k);
}

ui::Rect blit_scaled(const ui::Canvas& canvas, ui::Rect part, std::span<std::uint8_t> buffer, std::int32_t w,
                     std::int32_t h, std::int32_t ox, std::int32_t oy, std::int32_t k) {
    if (w <= 0 || h <= 0 || k <= 0 || canvas.width <= 0 || canvas.height <= 0) return {};
    if (buffer.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) return {};
    // The part within the canvas: columns cx0 .. cx1 - 1, rows cy0 .. cy1 - 1.
    const std::int64_t cx0 = std::max<std::int64_t>(part.x, 0), cx1 = std::min<std::int64_t>(std::int64_t{part.x} + part.w, canvas.width);
    const std::int64_t cy0 = std::max<std::int64_t>(part.y, 0), cy1 = std::min<std::int64_t>(std::int64_t{part.y} + part.h, canvas.height);
    if (cx0 >= cx1 || cy0 >= cy1) return {};
    const std::size_t row_px = static_cast<std::size_t>(k) * static_cast<std::size_t>(cx1 - cx0);
    if (ROW.size() < row_px * 4) ROW.resize(row_px * 4, 0);
    // Columns: the scratch row's pixels skip .. skip + n - 1 go to buffer columns first_col onward.
    const std::int64_t left = std::int64_t{ox} + k * cx0;
    const std::int64_t skip = left < 0 ? -left : 0;
    const std::int64_t first_col = left < 0 ? 0 : left;
    const std::int64_t n = std::min<std::int64_t>(std::int64_t{w} - first_col, static_cast<std::int64_t>(row_px) - skip);
    if (n < 1) return {};
    for (std::int64_t i = cy0; i < cy1; ++i) {
        const std::int64_t top = std::int64_t{oy} + std::int64_t{k} * i;
        if (top >= h) break;
        if (top + k <= 0) continue;
        const std::uint8_t* src = canvas.pixels.data() + (static_cast<std::size_t>(i) * static_cast<std::size_t>(canvas.width) + static_cast<std::size_t>(cx0)) * 4;
        if (k == 1) {
            std::memcpy(ROW.data(), src, static_cast<std::size_t>(cx1 - cx0) * 4);
        } else {
            std::uint8_t* out = ROW.data();
            for (std::int64_t j = cx0; j < cx1; ++j, src += 4)
                for (std::int32_t r = 0; r < k; ++r, out += 4) std::memcpy(out, src, 4);
        }
        for (std::int32_t r = 0; r < k; ++r) {
            const std::int64_t by = top + r;
            if (by < 0 || by >= h) continue;
            std::memcpy(buffer.data() + (static_cast<std::size_t>(by) * static_cast<std::size_t>(w) + static_cast<std::size_t>(first_col)) * 4,
                        ROW.data() + static_cast<std::size_t>(skip) * 4, static_cast<std::size_t>(n) * 4);
        }
    }
    const std::int64_t y0 = std::max<std::int64_t>(std::int64_t{oy} + k * cy0, 0);
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{oy} + k * cy1, h);
    if (y0 >= y1) return {};
    return {static_cast<std::int32_t>(first_col), static_cast<std::int32_t>(y0), static_cast<std::int32_t>(n),
            static_cast<std::int32_t>(y1 - y0)};
}

}  // namespace editor
