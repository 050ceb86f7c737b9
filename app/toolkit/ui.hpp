// ui: the editor's immediate-mode widgets. Every frame a tab draws its widgets into the `Canvas` and
// gets, from the same call, what the user did with them this frame (`if (ui.button_ex(...)) ...`).
//   - `Input`: one frame's input, folded from `EditorEvent`s of kinds 0 to 4;
//   - `Ui`: that input plus the little that outlives a frame, keyed by widget ids: the widget being
//     dragged, the text field that owns the one edit buffer, the tooltip of this frame;
//   - the theme colours and the widgets `button_ex`, `text_field`, `number` and `list`.
// Buttons act on the press of the left button, not on its release. The editor's frame clears the
// tooltip and a stale drag at its start (`begin_frame`) and the per-frame input at its end
// (`end_frame`); the widgets never clear anything. Scroll positions and selections belong to callers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/toolkit/canvas.hpp"
#include "app/toolkit/events.hpp"

namespace editor::ui {

// ---------------------------------------------------------------------------------------------------
// Theme (0xAABBGGRR)

inline constexpr std::uint32_t FACE = 0xFF352D2A;         // button, list background, text field at rest
inline constexpr std::uint32_t HOVER = 0xFF423834;        // hovered button, hovered list row
inline constexpr std::uint32_t BORDER = 0xFF5C4F4A;       // borders at rest, list scroll thumb
inline constexpr std::uint32_t ACCENT = 0xFFFF9D4F;       // active button, hovered border, edited field, selection
inline constexpr std::uint32_t TEXT = 0xFFEEE8E6;         // text
inline constexpr std::uint32_t TEXT_GREY = 0xFFA0928C;    // text of a disabled button
inline constexpr std::uint32_t TEXT_ON_ACCENT = 0xFF18100C;  // text on the accent
inline constexpr std::uint32_t FIELD_EDITED = 0xFF1B1614;    // text field background while edited
inline constexpr std::uint32_t SCROLL_TRACK = 0xFF26201E;    // list scroll track
inline constexpr std::uint32_t ERROR_RED = 0xFF5A5AFF;       // problems, refusals, a failed check
inline constexpr std::uint32_t WARNING_AMBER = 0xFF40B0FF;   // warnings and notices, what is new
inline constexpr std::uint32_t OK_GREEN = 0xFF7AD06A;        // a passed check, what costs nothing
inline constexpr std::uint32_t PREVIEW_BACK = 0xFF282420;    // behind a preview of the arena

// ---------------------------------------------------------------------------------------------------
// Input

// One key press: a key code of `editor::key` or a lower-case letter or digit, with the modifiers held.
struct Key {
    std::uint32_t code = 0;
    bool ctrl = false;
    bool shift = false;
    friend bool operator==(const Key&, const Key&) = default;
};

inline constexpr std::size_t LEFT = 0, MIDDLE = 1, RIGHT = 2;

struct Input {
    std::vector<Key> keys;        // in arrival order
    std::vector<char32_t> chars;  // typed characters in arrival order
    Point mouse;                  // canvas pixels
    std::int32_t wheel = 0;       // the frame's notches, +1 for each toward the user (scrolling down)
    std::array<bool, 3> down{};      // held (left, middle, right)
    std::array<bool, 3> pressed{};   // went down during this frame
    std::array<bool, 3> released{};  // went up during this frame

    // Adds an event of kind 0 to 4; other kinds are ignored. A repeated press of a held button (or
    // release of a free one) sets no second edge.
    void add(const EditorEvent& e);
    // Empties the per-frame parts: keys, characters, wheel, pressed and released. The mouse position
    // and the held buttons stay.
    void end_frame();
};

// ---------------------------------------------------------------------------------------------------
// Widgets

// A widget's id: a fixed value distinct from those of the widgets on screen with it.
using WidgetId = std::uint64_t;

// An id made from a name (FNV-1a), for widgets named in the code: `ui::id("terrain.after")`.
constexpr WidgetId id(std::string_view name) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}
// The id of the i-th of a family of widgets (rows of a table).
constexpr WidgetId id(std::string_view name, std::uint64_t i) { return id(name) ^ (i * 0x9E3779B97F4A7C15ull); }

// The result of `Ui::number`: whether the value changed, and the new value.
struct NumberResult {
    bool changed = false;
    double value = 0;
};

struct Ui {
    std::optional<WidgetId> drag;        // the widget that follows the mouse while the left button is held
    Input input;                         // this frame's input
    std::optional<std::string> tooltip;  // set by a widget under the mouse, drawn by the frame
    std::optional<WidgetId> focus;       // the text field that owns the edit buffer
    std::optional<std::string> edit;     // the edit buffer, present while a field is edited
    // Set during a frame by what moves by itself on screen (a preview playing): the next frame differs
    // from this one without any input. Cleared at the start of a frame.
    bool moving = false;

    // Start of a frame: no tooltip yet, nothing moving yet, and no drag once the left button is up.
    void begin_frame();
    // End of a frame: the per-frame input is emptied.
    void end_frame() { input.end_frame(); }

    // Whether the dragged widget `w` follows the mouse this frame: it holds the drag and the left button
    // is down, or went down this frame (a press and release within one frame, a quick click or a tap,
    // sets the value as a drag does).
    bool dragging(WidgetId w) const { return drag == w && (input.down[LEFT] || input.pressed[LEFT]); }
    // Whether the mouse is inside r.
    bool hovered(Rect r) const { return r.contains(input.mouse.x, input.mouse.y); }
    // Whether the left button went down this frame with the mouse inside r.
    bool clicked(Rect r) const { return input.pressed[LEFT] && hovered(r); }
    // Whether the text field `field` is being edited.
    bool editing(WidgetId field) const { return edit.has_value() && focus == field; }
    // Whether this frame's keys hold `code` pressed with Ctrl (Ctrl+S saves on every tab).
    bool ctrl_key(std::uint32_t code) const {
        for (const Key& k : input.keys)
            if (k.code == code && k.ctrl) return true;
        return false;
    }

    // A button: true when the left button went down inside it this frame; never for a disabled one,
    // which keeps its rest colours. Active buttons are filled with the accent.
    bool button_ex(Canvas& c, Rect r, std::string_view label, bool active, bool enabled);
    // A plain button: inactive, enabled.
    bool button(Canvas& c, Rect r, std::string_view label) { return button_ex(c, r, label, false, true); }

    // A one-line text field showing `text` while not edited. A press inside starts editing a copy;
    // typed characters go to the end while the text is narrower than w - 8; Backspace removes the last
    // character; Enter, Tab or a press outside commit (the committed text is the result, also when it
    // is unchanged); Esc cancels.
    std::optional<std::string> text_field(Canvas& c, WidgetId field, Rect r, std::string_view text);
    // The same, but taking characters up to `limit` of them however narrow the box is: a text wider than
    // the box scrolls inside it (its end in sight while edited, its start otherwise), so that nothing
    // typed is cut off without a word.
    std::optional<std::string> text_field(Canvas& c, WidgetId field, Rect r, std::string_view text, std::size_t limit);

    // A number: a text field with "-" and "+" buttons of 11 pixels at its right. The wheel over the field
    // (while no field is edited) takes one per notch toward the user; a committed text is read as a
    // decimal number (',' for '.'); the result is clamped to min..max and rounded, halves away from 0.
    NumberResult number(Canvas& c, WidgetId field, Rect r, double value, double min, double max);

    // A list of rows 10 pixels high: gives the index of the row pressed this frame. `scroll` is the
    // first visible item, kept by the caller and corrected here (the wheel moves it two rows a notch).
    std::optional<std::size_t> list(Canvas& c, Rect r, std::span<const std::string> items,
                                    std::optional<std::size_t> selected, std::size_t& scroll);

private:
    std::optional<std::string> field_of(Canvas& c, WidgetId field, Rect r, std::string_view text,
                                        std::optional<std::size_t> limit);
};

// The text cut from its end, one character at a time, until it is at most `width` pixels wide by the
// text width rule (possibly empty); and the same cut from its start.
std::string clip_end(std::string_view text, std::int32_t width);
std::string clip_start(std::string_view text, std::int32_t width);

// The mark that ends a text cut to its room, so that the cut shows.
inline constexpr std::string_view CUT_MARK = "\u2026";
// A text as it fits `width` pixels: whole when it does, else cut from its end, one character at a time,
// and ended with the cut mark, the whole within `width` (only the mark when nothing else fits, empty when
// not even that does). Every text a user makes (ids, names, paths, messages that quote them) is drawn
// through this where it has a box or a room to keep to.
std::string fit_end(std::string_view text, std::int32_t width);

// How a committed number text reads: trimmed, ',' as '.', a decimal number (NaN refused); none when it
// is not a number.
std::optional<double> parse_number(std::string_view text);

}  // namespace editor::ui
