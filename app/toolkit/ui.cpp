// Index of this file
//   [SECTION] Input
//   [SECTION] Button
//   [SECTION] Text field
//   [SECTION] Number
//   [SECTION] List

#include "sim/base/text.hpp"
#include "app/toolkit/ui.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>

#include "sim/base/fmath.hpp"
#include "sim/base/utf8.hpp"

namespace editor::ui {

namespace {

// Room a text field keeps at its right: characters are taken while the text is narrower than w - 8.
constexpr std::int32_t FIELD_ROOM = 8;
// The width of the number widget's "-" and "+" buttons.
constexpr std::int32_t STEP_W = 11;
// List rows and how far a wheel notch scrolls.
constexpr std::int32_t ROW_H = 10;
constexpr std::int32_t ROWS_PER_NOTCH = 2;
// Two changes of a number closer than this are the same value.
constexpr double SAME_VALUE = 1e-9;

// Characters a text field refuses: controls and the C1 range.
constexpr bool control(char32_t c) { return c < 32 || (c >= 127 && c <= 159); }

// What a scrolling field keeps free of its width for its text: 3 pixels before it, the caret after it.
constexpr std::int32_t FIELD_MARGINS = 7;

std::size_t char_count(std::string_view s) {
    std::size_t n = 0;
    for (char ch : s) n += !utf8::is_continuation(static_cast<unsigned char>(ch));
    return n;
}

void pop_last_char(std::string& s) {
    if (s.empty()) return;
    std::size_t i = s.size() - 1;
    while (i > 0 && utf8::is_continuation(static_cast<unsigned char>(s[i]))) --i;
    s.erase(i);
}

}  // namespace

std::string clip_end(std::string_view text, std::int32_t width) {
    std::string out(text);
    while (!out.empty() && text_width(out) > width) pop_last_char(out);
    return out;
}

std::string fit_end(std::string_view text, std::int32_t width) {
    if (text_width(text) <= width) return std::string(text);
    const std::int32_t mark = text_width(CUT_MARK) + 1;  // the mark and the gap before it
    std::string out = clip_end(text, width - mark);
    if (text_width(CUT_MARK) > width) return {};
    return out + std::string(CUT_MARK);
}

std::string clip_start(std::string_view text, std::int32_t width) {
    std::size_t from = 0;
    while (from < text.size() && text_width(text.substr(from)) > width) {
        ++from;
        while (from < text.size() && utf8::is_continuation(static_cast<unsigned char>(text[from]))) ++from;
    }
    return std::string(text.substr(from));
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Input

void Input::add(const EditorEvent& e) {
    switch (e.kind) {
    case EventKind::MouseCanvas: mouse = {e.a, e.b}; break;
    case EventKind::MouseButton: {
        if (e.button < 1 || e.button > 3) break;
        const std::size_t i = e.button - 1u;
        const bool now = e.pressed != 0;
        if (now && !down[i]) pressed[i] = true;
        if (!now && down[i]) released[i] = true;
        down[i] = now;
        break;
    }
    case EventKind::MouseWheel: wheel += e.a; break;
    case EventKind::KeyPress: keys.push_back({e.key_code(), e.ctrl(), e.shift()}); break;
    case EventKind::CharTyped: chars.push_back(static_cast<char32_t>(e.a)); break;
    default: break;
    }
}

void Input::end_frame() {
    keys.clear();
    chars.clear();
    wheel = 0;
    pressed = {};
    released = {};
}

void Ui::begin_frame() {
    tooltip.reset();
    moving = false;
    if (!input.down[LEFT]) drag.reset();
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Button

bool Ui::button_ex(Canvas& c, Rect r, std::string_view label, bool active, bool enabled) {
    const std::uint32_t face = active ? ACCENT : FACE;
    if (!enabled) {
        c.fill(r, face);
        c.frame(r, BORDER);
        c.text_center(r, label, TEXT_GREY);
        return false;
    }
    const bool inside = hovered(r);
    c.fill(r, inside ? (active ? ACCENT : HOVER) : face);
    c.frame(r, inside ? ACCENT : BORDER);
    c.text_center(r, label, active ? TEXT_ON_ACCENT : TEXT);
    return input.pressed[LEFT] && inside;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Text field

std::optional<std::string> Ui::text_field(Canvas& c, WidgetId field, Rect r, std::string_view text) {
    return field_of(c, field, r, text, std::nullopt);
}

std::optional<std::string> Ui::text_field(Canvas& c, WidgetId field, Rect r, std::string_view text,
                                          std::size_t limit) {
    return field_of(c, field, r, text, limit);
}

std::optional<std::string> Ui::field_of(Canvas& c, WidgetId field, Rect r, std::string_view text,
                                        std::optional<std::size_t> limit) {
    std::optional<std::string> result;
    const bool was_editing = editing(field);
    if (was_editing) {
        std::string& buffer = *edit;
        for (char32_t ch : input.chars) {
            if (control(ch) || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) continue;
            const bool room = limit ? char_count(buffer) < *limit : text_width(buffer) < r.w - FIELD_ROOM;
            if (room) utf8::append(buffer, ch);
        }
        bool commit = false, cancel = false;
        for (const Key& k : input.keys) {
            if (k.code == key::BACKSPACE)
                pop_last_char(buffer);
            else if (k.code == key::ENTER || k.code == key::TAB)
                commit = true;
            else if (k.code == key::ESCAPE)
                cancel = true;
        }
        if (commit || (input.pressed[LEFT] && !hovered(r))) {
            result = std::move(buffer);
            edit.reset();
        } else if (cancel) {
            edit.reset();
        }
    } else if (clicked(r)) {
        // Whichever field held the buffer loses its uncommitted text.
        edit = std::string(text);
        focus = field;
    }

    const bool now_editing = editing(field);
    c.fill(r, now_editing ? FIELD_EDITED : FACE);
    c.frame(r, now_editing ? ACCENT : (hovered(r) ? HOVER : BORDER));
    std::string shown(now_editing ? std::string_view(*edit) : text);
    if (limit) {
        // Inside the box: the end while edited (the caret follows it), else the start.
        const std::int32_t room = r.w - FIELD_MARGINS;
        shown = now_editing ? clip_start(shown, room) : clip_end(shown, room);
    }
    const std::int32_t end = c.text(r.x + 3, r.y + (r.h - 8) / 2, shown, TEXT);
    if (now_editing) c.fill({end + 1, r.y + 2, 1, r.h - 4}, ACCENT);
    return result;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Number

std::optional<double> parse_number(std::string_view text) {
    std::string s(text::trim(text));
    std::replace(s.begin(), s.end(), ',', '.');
    std::string_view v = s;
    bool negative = false;
    if (!v.empty() && (v.front() == '+' || v.front() == '-')) {
        negative = v.front() == '-';
        v.remove_prefix(1);
    }
    std::string lower(v);
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    if (lower == "inf" || lower == "infinity") return negative ? -HUGE_VAL : HUGE_VAL;
    // Digits, at most one point, at least one digit; then an optional exponent with digits.
    std::size_t i = 0, digits = 0;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i, ++digits;
    if (i < v.size() && v[i] == '.') {
        ++i;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
        ++i;
        if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
        std::size_t exp_digits = 0;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i, ++exp_digits;
        if (exp_digits == 0) return std::nullopt;
    }
    if (i != v.size()) return std::nullopt;
    double out = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    if (end != v.data() + v.size()) return std::nullopt;
    // Too large or too small for a double: the nearest, infinity or zero, as strtod gives it (the text is
    // plain digits and a point here, which no locale reads differently).
    if (ec == std::errc::result_out_of_range) out = std::strtod(std::string(v).c_str(), nullptr);
    return negative ? -out : out;
}

NumberResult Ui::number(Canvas& c, WidgetId field, Rect r, double value, double min, double max) {
    const Rect text_rect{r.x, r.y, r.w - 2 * STEP_W, r.h};
    char shown[64];
    std::snprintf(shown, sizeof shown, "%.0f", value);
    const std::optional<std::string> committed = text_field(c, field, text_rect, shown);
    const bool minus = button_ex(c, {r.x + r.w - 2 * STEP_W, r.y, STEP_W, r.h}, "-", false, true);
    const bool plus = button_ex(c, {r.x + r.w - STEP_W, r.y, STEP_W, r.h}, "+", false, true);

    std::optional<double> next;
    if (hovered(text_rect) && input.wheel != 0 && !edit)
        next = value - input.wheel;
    else if (plus)
        next = value + 1;
    else if (minus)
        next = value - 1;
    else if (committed)
        next = parse_number(*committed);
    if (!next) return {false, value};
    const double v = fmath::round(std::clamp(*next, min, max));
    return {std::abs(v - value) > SAME_VALUE, v};
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] List

std::optional<std::size_t> Ui::list(Canvas& c, Rect r, std::span<const std::string> items,
                                    std::optional<std::size_t> selected, std::size_t& scroll) {
    c.fill(r, FACE);
    c.frame(r, BORDER);
    const std::size_t n = items.size();
    const std::size_t visible = static_cast<std::size_t>(std::max<std::int32_t>(1, (r.h - 2) / ROW_H));
    const std::size_t largest = n > visible ? n - visible : 0;
    if (hovered(r) && input.wheel != 0) {
        // From the caller's scroll as it is: a list that shrank is corrected by the clamp.
        const std::int64_t moved = static_cast<std::int64_t>(std::min<std::size_t>(scroll, INT64_MAX / 2)) +
                                   std::int64_t{ROWS_PER_NOTCH} * input.wheel;
        scroll = static_cast<std::size_t>(std::clamp<std::int64_t>(moved, 0, static_cast<std::int64_t>(largest)));
    }
    scroll = std::min(scroll, largest);

    std::optional<std::size_t> result;
    for (std::size_t row = 0; row < visible && scroll + row < n; ++row) {
        const std::size_t item = scroll + row;
        const std::int32_t ry = r.y + 1 + ROW_H * static_cast<std::int32_t>(row);
        const Rect area{r.x + 1, ry, r.w - 6, ROW_H};
        const bool is_selected = selected == item;
        if (is_selected)
            c.fill(area, ACCENT);
        else if (hovered(area))
            c.fill(area, HOVER);
        // Within the row (from x + 1 to x + w - 6), cut with the mark when longer.
        c.text(r.x + 3, ry + 1, fit_end(items[item], r.w - 9), is_selected ? TEXT_ON_ACCENT : TEXT);
        if (clicked(area)) result = item;
    }

    if (n > visible) {
        const std::int32_t track_h = r.h - 2;
        c.fill({r.x + r.w - 4, r.y + 1, 3, track_h}, SCROLL_TRACK);
        const std::int64_t t = std::max<std::int64_t>(static_cast<std::int64_t>(visible) * track_h / static_cast<std::int64_t>(n), 4);
        const std::int64_t top = r.y + 1 + static_cast<std::int64_t>(scroll) * (track_h - t) /
                                               std::max<std::int64_t>(static_cast<std::int64_t>(largest), 1);
        c.fill({r.x + r.w - 4, static_cast<std::int32_t>(top), 3, static_cast<std::int32_t>(t)}, BORDER);
    }
    return result;
}

}  // namespace editor::ui
