// Index of this file
//   [SECTION] Glyphs and the width rule
//   [SECTION] Fit problems
//   [SECTION] Drawing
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
void store(std::uint8_t* p, std::uint32_t colour) {
    p[0] = static_cast<std::uint8_t>(colour);
    p[1] = static_cast<std::uint8_t>(colour >> 8);
    p[2] = static_cast<std::uint8_t>(colour >> 16);
    p[3] = static_cast<std::uint8_t>(colour >> 24);
}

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

}  // namespace

Canvas::Canvas(std::int32_t w, std::int32_t h)
    : pixels(static_cast<std::size_t>(std::max(w, 0)) * static_cast<std::size_t>(std::max(h, 0)) * 4, 0),
      width(std::max(w, 0)),
      height(std::max(h, 0)) {}

void Canvas::fill(Rect r, std::uint32_t colour) {
    const std::uint32_t a = colour >> 24;
    if (a == 0 || r.w <= 0 || r.h <= 0) return;
    const std::int64_t x0 = std::max<std::int64_t>(r.x, 0), x1 = std::min<std::int64_t>(std::int64_t{r.x} + r.w, width);
    const std::int64_t y0 = std::max<std::int64_t>(r.y, 0), y1 = std::min<std::int64_t>(std::int64_t{r.y} + r.h, height);
    if (x0 >= x1 || y0 >= y1) return;
    for (std::int64_t y = y0; y < y1; ++y) {
        std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x0)) * 4;
        if (a == 255) {
            for (std::int64_t x = x0; x < x1; ++x, p += 4) store(p, colour);
        } else {
            for (std::int64_t x = x0; x < x1; ++x, p += 4) blend(p, colour, a);
        }
    }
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
    for (std::int32_t r = 0; r < 7; ++r) {
        const std::int64_t py = std::int64_t{y} + r;
        if (py < 0 || py >= height) continue;
        for (std::int32_t c = 0; c < 5; ++c) {
            if (!(rows[static_cast<std::size_t>(r)] & (1u << (4 - c)))) continue;
            const std::int64_t px = std::int64_t{x} + c;
            if (px < 0 || px >= width) continue;
            put(pixels.data() + (static_cast<std::size_t>(py) * static_cast<std::size_t>(width) + static_cast<std::size_t>(px)) * 4, colour);
        }
    }
}

std::int32_t Canvas::text(std::int32_t x, std::int32_t y, std::string_view s, std::uint32_t colour) {
    std::int32_t pen = x;
    each_char(s, [&](char32_t c, std::string_view bytes) {
        if (printable_ascii(c)) {
            glyph(pen, y + 1, ascii_rows(c), colour);
            pen += 6;
        } else {
            font::draw(pixels, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), pen, y, bytes,
                       colour);
            pen += 8;
        }
    });
    if (pen - 1 > width)
        fit_problem(quote(s) + " runs off the canvas (x " + std::to_string(x) + " to " + std::to_string(pen) + ")");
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
    if (image.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) return;
    for (std::int32_t i = 0; i < h; ++i) {
        const std::int64_t by = std::int64_t{y} + std::int64_t{scale} * i;
        if (by >= height) break;
        const std::int64_t y0 = std::max<std::int64_t>(by, 0), y1 = std::min<std::int64_t>(by + scale, height);
        if (y0 >= y1) continue;
        for (std::int32_t j = 0; j < w; ++j) {
            const std::uint32_t colour = load(image.data() + (static_cast<std::size_t>(i) * static_cast<std::size_t>(w) + static_cast<std::size_t>(j)) * 4);
            const std::uint32_t a = colour >> 24;
            if (a == 0) continue;
            const std::int64_t bx = std::int64_t{x} + std::int64_t{scale} * j;
            if (bx >= width) break;
            const std::int64_t x0 = std::max<std::int64_t>(bx, 0), x1 = std::min<std::int64_t>(bx + scale, width);
            if (x0 >= x1) continue;
            for (std::int64_t py = y0; py < y1; ++py) {
                std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(py) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x0)) * 4;
                for (std::int64_t px = x0; px < x1; ++px, p += 4) {
                    if (a == 255)
                        std::memcpy(p, &colour, 4);
                    else
                        blend(p, colour, a);
                }
            }
        }
    }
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
    if (w <= 0 || h <= 0 || k <= 0 || canvas.width <= 0 || canvas.height <= 0) return;
    if (buffer.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) return;
    const std::size_t row_px = static_cast<std::size_t>(k) * static_cast<std::size_t>(canvas.width);
    if (ROW.size() < row_px * 4) ROW.resize(row_px * 4, 0);
    // Columns: the scratch row's pixels skip .. skip + n - 1 go to buffer columns max(ox, 0) onward.
    const std::int64_t skip = ox < 0 ? -std::int64_t{ox} : 0;
    const std::int64_t first_col = ox < 0 ? 0 : ox;
    const std::int64_t n = std::min<std::int64_t>(std::int64_t{w} - first_col, static_cast<std::int64_t>(row_px) - skip);
    if (n < 1) return;
    for (std::int32_t i = 0; i < canvas.height; ++i) {
        const std::int64_t top = std::int64_t{oy} + std::int64_t{k} * i;
        if (top >= h) break;
        if (top + k <= 0) continue;
        const std::uint8_t* src = canvas.pixels.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(canvas.width) * 4;
        if (k == 1) {
            std::memcpy(ROW.data(), src, static_cast<std::size_t>(canvas.width) * 4);
        } else {
            std::uint8_t* out = ROW.data();
            for (std::int32_t j = 0; j < canvas.width; ++j, src += 4)
                for (std::int32_t r = 0; r < k; ++r, out += 4) std::memcpy(out, src, 4);
        }
        for (std::int32_t r = 0; r < k; ++r) {
            const std::int64_t by = top + r;
            if (by < 0 || by >= h) continue;
            std::memcpy(buffer.data() + (static_cast<std::size_t>(by) * static_cast<std::size_t>(w) + static_cast<std::size_t>(first_col)) * 4,
                        ROW.data() + static_cast<std::size_t>(skip) * 4, static_cast<std::size_t>(n) * 4);
        }
    }
}

}  // namespace editor
