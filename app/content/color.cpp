// Index of this file
//   [SECTION] Conversions
//   [SECTION] The picker
//   [SECTION] Swatches

#include "sim/base/text.hpp"
#include "app/content/color.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "sim/base/fmath.hpp"
#include "sim/base/utf8.hpp"

namespace editor::color {

namespace {

// Packed colours have red in the low byte, then green, blue and alpha in the top byte.
constexpr std::uint32_t OPAQUE = 0xFF000000u;
constexpr std::uint32_t WHITE = 0xFFFFFFFF, BLACK = 0xFF000000;

// Channel 0 is red, 1 green, 2 blue and 3 alpha: channel 0 of 0xFFA3D2F8 is 0xF8, or 248.
std::uint32_t channel(std::uint32_t c, int i) { return (c >> (8 * i)) & 0xFF; }

// A unit value to a byte: rounded, halves away from zero, clamped.
std::uint32_t to_byte(float unit) {
    // 0.5 becomes 127.5 and then 128. The clamp comes before the cast, because converting a
    // negative float to an unsigned integer is undefined.
    const float b = fmath::round(unit * 255.0f);
    return static_cast<std::uint32_t>(std::clamp(b, 0.0f, 255.0f));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] Conversions

std::uint32_t hsv_to_rgb(float h, float s, float v) {
    // Any angle is brought into one turn and then into six sectors of 60 degrees: -30 becomes 330
    // and then 5.5, in sector 5.
    float hh = std::fmod(h, 360.0f);
    if (hh < 0) hh += 360.0f;
    hh /= 60.0f;
    // c is the spread between the strongest and the weakest channel, x the middle channel and m
    // what is added to all three. Hue 30 with full saturation and value gives c = 1, x = 0.5 and m
    // = 0, so red 255, green 128, blue 0.
    const float c = s * v;
    const float x = c * (1.0f - std::abs(std::fmod(hh, 2.0f) - 1.0f));
    const float m = v - c;
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(hh)) {
    case 0: r = c, g = x, b = 0; break;
    case 1: r = x, g = c, b = 0; break;
    case 2: r = 0, g = c, b = x; break;
    case 3: r = 0, g = x, b = c; break;
    case 4: r = x, g = 0, b = c; break;
    // Also takes a 6, which rounding can produce when a tiny negative hue has 360 added. x is then
    // 0, so the result is the same as for hue 0.
    default: r = c, g = 0, b = x; break;
    }
    return to_byte(r + m) | (to_byte(g + m) << 8) | (to_byte(b + m) << 16) | OPAQUE;
}

// Alpha is ignored. The strongest channel picks the third of the colour circle, and the other two
// give the place within it.
Hsv rgb_to_hsv(std::uint32_t colour) {
    const float r = static_cast<float>(channel(colour, 0)) / 255.0f;
    const float g = static_cast<float>(channel(colour, 1)) / 255.0f;
    const float b = static_cast<float>(channel(colour, 2)) / 255.0f;
    const float max = std::max({r, g, b}), min = std::min({r, g, b});
    const float d = max - min;
    Hsv out;
    out.v = max;
    // Black would divide by zero, so its saturation is 0; a grey has no spread and gets hue 0
    // below for the same reason.
    out.s = max == 0 ? 0 : d / max;
    if (d == 0) {
        out.h = 0;
    } else if (max == r) {
        // fmod keeps the sign, so a red with more blue than green comes out negative: red 255,
        // green 0, blue 128 gives about -0.5, then 5.5, a hue of about 330.
        float k = std::fmod((g - b) / d, 6.0f);
        if (k < 0) k += 6.0f;
        out.h = 60.0f * k;
    } else if (max == g) {
        out.h = 60.0f * ((b - r) / d + 2.0f);
    } else {
        out.h = 60.0f * ((r - g) / d + 4.0f);
    }
    return out;
}

std::string code_of(std::uint32_t colour) {
    // Exactly "#", six digits and the closing zero. channel() returns at most 255, so no channel
    // takes a third digit.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", channel(colour, 0), channel(colour, 1), channel(colour, 2));
    return text;
}

std::optional<std::uint32_t> parse_code(std::string_view text) {
    // Spaces around the code and any number of leading "#" signs are accepted.
    text = text::trim(text);
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    std::string digits(text);
    // Three characters (not bytes) are doubled.
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!utf8::is_continuation(static_cast<unsigned char>(text[i]))) ++chars;
    // The short form doubles each character: "f80" becomes "ff8800". A character of several bytes
    // is copied whole, and is turned down later because it is no hex digit or makes the text too
    // long.
    if (chars == 3) {
        digits.clear();
        for (std::size_t i = 0; i < text.size();) {
            std::size_t n = 1;
            while (i + n < text.size() && utf8::is_continuation(static_cast<unsigned char>(text[i + n]))) ++n;
            digits.append(text.substr(i, n));
            digits.append(text.substr(i, n));
            i += n;
        }
    }
    // The length is tested before the sign is dropped, so "+12345" passes with five digits and
    // reads as 0x012345.
    if (digits.size() != 6) return std::nullopt;
    std::string_view hex = digits;
    if (hex.front() == '+') hex.remove_prefix(1);  // a sign is read as a number reads it
    std::uint32_t value = 0;
    for (char c : hex) {
        std::uint32_t d;
        if (c >= '0' && c <= '9')
            d = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = static_cast<std::uint32_t>(c - 'A' + 10);
        else
            return std::nullopt;
        value = value * 16 + d;
    }
    // The text has red first and the packed colour has red lowest, so the outer bytes trade
    // places: "FF8000" becomes 0xFF0080FF.
    const std::uint32_t r = (value >> 16) & 0xFF, g = (value >> 8) & 0xFF, b = value & 0xFF;
    return r | (g << 8) | (b << 16) | OPAQUE;
}

Picker Picker::at(std::uint32_t colour) {
    Picker p;
    // Keeps the colour as given, alpha included, whereas set_rgb() makes it opaque.
    p.colour = colour;
    const Hsv hsv = rgb_to_hsv(colour);
    p.h = hsv.h;
    p.s = hsv.s;
    p.v = hsv.v;
    return p;
}

// The result is opaque, whatever alpha the colour had before.
void Picker::apply_hsv() { colour = hsv_to_rgb(h, s, v); }

void Picker::set_rgb(std::uint32_t rgb) {
    colour = (rgb & 0x00FFFFFFu) | OPAQUE;
    const Hsv hsv = rgb_to_hsv(colour);
    // A grey has no hue and black has no saturation either, so the old values are kept; otherwise
    // the picker would jump to red. From hue 200, setting 0xFF808080 leaves the hue at 200 with
    // saturation 0.
    if (hsv.v > 0 && hsv.s > 0) h = hsv.h;
    if (hsv.v > 0) s = hsv.s;
    v = hsv.v;
}

void Picker::remember() {
    // Removing the colour first keeps the list free of duplicates and moves a reused colour to the
    // front. The cut at the limit then drops the oldest.
    std::erase(recent, colour);
    recent.insert(recent.begin(), colour);
    if (recent.size() > RECENT_LIMIT) recent.resize(RECENT_LIMIT);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] The picker

namespace {

constexpr std::int32_t SQUARE = 64;
// 64 pixels have 63 steps between them, so the first pixel stands for exactly 0 and the last for
// exactly 1.
constexpr std::int32_t SPAN = SQUARE - 1;  // the square's and the bar's steps
constexpr std::int32_t BAR_X = 67, BAR_W = 8;
constexpr std::int32_t ROWS_X = 80, ROW_H = 11;
constexpr std::int32_t TRACK_X = 8, TRACK_W = 52, TRACK_STEPS = 51;
constexpr std::int32_t NUMBER_X = 64, NUMBER_W = 46, NUMBER_H = 10;
// Just below 360, which hsv_to_rgb would treat as 0.
constexpr float MAX_HUE = 359.9f;

// The ids are fixed, so two pickers drawn in one frame would share their drags and their code
// field.
const ui::WidgetId SQUARE_ID = ui::id("color.square");
const ui::WidgetId BAR_ID = ui::id("color.bar");
const ui::WidgetId CODE_ID = ui::id("color.code");
ui::WidgetId slider_id(int k) { return ui::id("color.slider", static_cast<std::uint64_t>(k)); }
ui::WidgetId number_id(int k) { return ui::id("color.number", static_cast<std::uint64_t>(k)); }

// The saturation-value square of a hue as RGBA pixels (all opaque), kept for the thread while the hue
// stays: its 4096 colours are worked out when the hue changes, not in every frame.
const std::vector<std::uint8_t>& square_pixels(float hue) {
    // Empty at first, so the first call on a thread fills the pixels. The returned reference stays
    // valid, but its contents change with the next call for another hue.
    thread_local std::optional<float> kept_hue;
    thread_local std::vector<std::uint8_t> pixels(static_cast<std::size_t>(SQUARE) * SQUARE * 4);
    if (kept_hue == hue) return pixels;
    for (std::int32_t j = 0; j < SQUARE; ++j)
        for (std::int32_t i = 0; i < SQUARE; ++i) {
            // Saturation grows from left to right and value falls from top to bottom, so the top
            // right corner is the pure hue.
            const std::uint32_t rgba = hsv_to_rgb(hue, static_cast<float>(i) / SPAN, 1.0f - static_cast<float>(j) / SPAN);
            // Copies the packed word as it lies in memory, which on a little-endian machine is the
            // byte order red, green, blue, alpha.
            std::memcpy(&pixels[(static_cast<std::size_t>(j) * SQUARE + static_cast<std::size_t>(i)) * 4], &rgba, 4);
        }
    kept_hue = hue;
    return pixels;
}

struct Row {
    const char* label;
    double maximum;
    std::uint32_t bar;
};
// The index is the row number k used throughout: 0 to 2 are H, S and V, and 3 to 5 are the
// colour's channels k - 3.
constexpr std::array<Row, 6> ROWS = {{
    {"H", 359, 0xFF3CA0C8},
    {"S", 100, 0xFFC89696},
    {"V", 100, 0xFFBEBEBE},
    {"R", 255, 0xFF3C3CC8},
    {"G", 255, 0xFF46AA3C},
    {"B", 255, 0xFFDC6446},
}};

double shown_value(const Picker& p, int k) {
    switch (k) {
    case 0: return p.h;
    case 1: return p.s * 100.0;
    case 2: return p.v * 100.0;
    default: return channel(p.colour, k - 3);
    }
}

// A row's slider and number field; the new value when either changed (the field wins).
std::optional<double> slider_row(ui::Ui& ui, ui::Canvas& c, std::int32_t cx, std::int32_t ry, int k, double shown) {
    const Row& row = ROWS[static_cast<std::size_t>(k)];
    // Within the row's range: a hue of 359.9 shows as 359, not rounded up to 360.
    shown = std::clamp(shown, 0.0, row.maximum);
    c.text(cx, ry + 2, row.label, ui::TEXT_GREY);
    const ui::Rect track{cx + TRACK_X, ry + 2, TRACK_W, 6};
    // f is the knob's step along the track: 100 of 255 gives 20, so 21 pixels are filled and the
    // knob covers pixels 19 to 21.
    const std::int32_t f = static_cast<std::int32_t>(fmath::round(std::clamp(shown / row.maximum, 0.0, 1.0) * TRACK_STEPS));
    c.fill(track, ui::FACE);
    c.fill({track.x, track.y, f + 1, 6}, row.bar);
    c.frame(track, ui::BORDER);
    c.fill({track.x + f - 1, ry + 1, 3, 8}, ui::TEXT);
    std::optional<double> next;
    // The click only claims the drag. The value is then read from the pointer while the drag
    // lasts, also outside the track, which is why it is clamped.
    if (ui.clicked(track)) ui.drag = slider_id(k);
    if (ui.dragging(slider_id(k)))
        next = std::clamp(static_cast<double>(ui.input.mouse.x - cx - TRACK_X) / TRACK_STEPS, 0.0, 1.0) * row.maximum;
    const ui::NumberResult typed = ui.number(c, number_id(k), {cx + NUMBER_X, ry, NUMBER_W, NUMBER_H}, shown, 0, row.maximum);
    if (typed.changed) next = typed.value;
    return next;
}

}  // namespace

// Each part writes its change into p at once, so the parts drawn after it show the new colour in
// the same frame. The square and its marker are drawn before their own drag is handled and follow
// one frame later.
void picker(ui::Ui& ui, ui::Canvas& c, std::int32_t x, std::int32_t y, Picker& p) {
    const ui::Point mouse = ui.input.mouse;

    // The saturation-value square and its marker.
    c.blit_scaled(square_pixels(p.h), SQUARE, SQUARE, x, y, 1);
    c.frame({x, y, SQUARE, SQUARE}, ui::BORDER);
    // The marker is 5 by 5 with its centre on the colour, hence the -2. Value runs upwards, so it
    // is turned round for y.
    c.frame({x + static_cast<std::int32_t>(fmath::round(p.s * SPAN)) - 2, y + static_cast<std::int32_t>(fmath::round((1.0f - p.v) * SPAN)) - 2, 5, 5},
            p.v > 0.5f ? BLACK : WHITE);
    if (ui.clicked({x, y, SQUARE, SQUARE})) ui.drag = SQUARE_ID;
    if (ui.dragging(SQUARE_ID)) {
        p.s = std::clamp(static_cast<float>(mouse.x - x) / SPAN, 0.0f, 1.0f);
        p.v = std::clamp(1.0f - static_cast<float>(mouse.y - y) / SPAN, 0.0f, 1.0f);
        p.apply_hsv();
    }

    // The hue bar and its marker.
    for (std::int32_t j = 0; j < SQUARE; ++j)
        c.fill({x + BAR_X, y + j, BAR_W, 1}, hsv_to_rgb(static_cast<float>(j) / SPAN * 360.0f, 1.0f, 1.0f));
    c.frame({x + BAR_X, y, BAR_W, SQUARE}, ui::BORDER);
    // 12 wide from x + 65, so it sticks out 2 pixels on both sides of the bar.
    c.fill({x + 65, y + static_cast<std::int32_t>(fmath::round(p.h / 360.0f * SPAN)), 12, 1}, WHITE);
    if (ui.clicked({x + BAR_X, y, BAR_W, SQUARE})) ui.drag = BAR_ID;
    if (ui.dragging(BAR_ID)) {
        // The lowest row would give 360 and is held at MAX_HUE.
        p.h = std::clamp(static_cast<float>(mouse.y - y) / SPAN * 360.0f, 0.0f, MAX_HUE);
        p.apply_hsv();
    }

    // The six rows: H, S and V, then R, G and B.
    const std::int32_t cx = x + ROWS_X;
    // A change in H, S or V is turned into a colour once, just before the R row. The channel rows
    // then show the new colour, and do not work from the old one.
    bool hsv_changed = false;
    for (int k = 0; k < 6; ++k) {
        if (k == 3 && hsv_changed) p.apply_hsv();
        const std::optional<double> next = slider_row(ui, c, cx, y + ROW_H * k, k, shown_value(p, k));
        if (!next) continue;
        switch (k) {
        case 0: p.h = std::clamp(static_cast<float>(*next), 0.0f, MAX_HUE); break;
        case 1: p.s = std::clamp(static_cast<float>(*next / 100.0), 0.0f, 1.0f); break;
        case 2: p.v = std::clamp(static_cast<float>(*next / 100.0), 0.0f, 1.0f); break;
        default: {
            if ((p.colour >> 24) == 0) break;  // a fully transparent colour has no channels to set
            const auto byte = static_cast<std::uint32_t>(std::clamp(fmath::round(*next), 0.0, 255.0));
            const int shift = 8 * (k - 3);
            // Clears the one byte and puts the new one in its place: green 64 in 0xFF0080FF gives
            // 0xFF0040FF. Going through set_rgb keeps H, S and V in step.
            p.set_rgb((p.colour & ~(0xFFu << shift)) | (byte << shift));
            break;
        }
        }
        if (k < 3) hsv_changed = true;
    }

    // The colour code and a sample of the colour.
    if (auto committed = ui.text_field(c, CODE_ID, {x, y + 68, 56, 12}, code_of(p.colour)))
        if (auto parsed = parse_code(*committed)) p.set_rgb(*parsed);
    // Drawn last, so a code entered in this frame already shows.
    c.fill({x + 60, y + 68, 24, 12}, p.colour);
    c.frame({x + 60, y + 68, 24, 12}, WHITE);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Swatches

std::optional<std::uint32_t> swatches(ui::Ui& ui, ui::Canvas& c, std::int32_t y, std::span<const std::uint32_t> colours,
                                      std::uint32_t current) {
    // A cell of 9 in a step of 10 leaves one pixel between the swatches.
    constexpr std::int32_t LEFT = 204, PER_ROW = 15, STEP = 10, CELL = 9;
    constexpr std::uint32_t EDGE = 0x78000000;
    std::optional<std::uint32_t> picked;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        // Colour 17 falls in column 2 of row 1, at x 224 and 10 pixels below y.
        const ui::Rect cell{LEFT + static_cast<std::int32_t>(i % PER_ROW) * STEP, y + static_cast<std::int32_t>(i / PER_ROW) * STEP, CELL, CELL};
        const bool over = ui.hovered(cell);
        c.fill(cell, colours[i]);
        // The current colour keeps its white edge under the pointer too. The comparison includes
        // alpha, and a colour that occurs twice is marked twice.
        c.frame(cell, colours[i] == current ? WHITE : over ? ui::ACCENT : EDGE);
        if (over) {
            ui.tooltip = code_of(colours[i]);
            if (ui.input.pressed[ui::LEFT]) picked = colours[i];
        }
    }
    return picked;
}

}  // namespace editor::color
