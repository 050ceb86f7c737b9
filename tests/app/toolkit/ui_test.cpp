// The editor's widgets against scripted frames of input: the input folded from events, buttons, the text
// field's editing and focus, the number widget's parsing, wheel and steps, and the list's scrolling.
#include "app/toolkit/ui.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/cut_mark.hpp"

namespace {

using editor::EditorEvent;
using editor::ui::Canvas;
using editor::ui::Rect;
using editor::ui::Ui;
namespace key = editor::key;
namespace ui = editor::ui;

// Reads the four bytes of one pixel as a single word, so that it can be compared with the theme's
// colour constants. It copies with memcpy because the pixels are bytes and a cast pointer could
// break the alignment and aliasing rules. There is no bounds check: x and y have to lie within the
// canvas.
std::uint32_t px(const Canvas& c, int x, int y) {
    std::uint32_t v;
    std::memcpy(&v, c.pixels.data() + (static_cast<std::size_t>(y) * c.width + x) * 4, 4);
    return v;
}

// One frame's input from events; the frame ends (per-frame input emptied) after the widgets ran.
void feed(Ui& u, std::initializer_list<EditorEvent> events) {
    // Adds to the input without emptying it first, so several calls before a widget runs build up
    // one frame. Only end_frame empties it; without that call the next widget sees the same
    // presses, keys and characters again.
    for (const EditorEvent& e : events) u.input.add(e);
}

// Takes canvas pixels, the same coordinates as the widgets' rectangles, so no letterbox is
// involved. The position stays in the input until another one comes.
EditorEvent at(int x, int y) { return EditorEvent::mouse_canvas(x, y); }
const EditorEvent PRESS = EditorEvent::mouse_button(1, true);
const EditorEvent RELEASE = EditorEvent::mouse_button(1, false);

// Makes one event per code point, not per byte, which is why it takes UTF-32: a character that
// needs two bytes in UTF-8 still arrives as one event.
std::vector<EditorEvent> typed(std::u32string_view s) {
    std::vector<EditorEvent> out;
    for (char32_t c : s) out.push_back(EditorEvent::typed(c));
    return out;
}

// The overload for event lists kept in case tables or made by typed(); a braced list goes to the
// one above.
void feed(Ui& u, const std::vector<EditorEvent>& events) {
    for (const EditorEvent& e : events) u.input.add(e);
}

// ---------------------------------------------------------------------------------------------------
// Input

TEST(Input, ButtonEdgesComeOncePerChangeAndTheFrameEndKeepsPositionAndHeldButtons) {
    ui::Input in;
    // The wheel adds up over the frame: 1 + 1 - 3 = -1. Buttons count from 1 and the arrays from
    // 0, so button 3 sets index 2. Button 9 has no place in the arrays and has to be ignored, as
    // does the Resized event.
    for (const EditorEvent& e : {at(5, 6), PRESS, PRESS, EditorEvent::mouse_button(3, true), EditorEvent::wheel(1),
                                 EditorEvent::wheel(1), EditorEvent::wheel(-3), EditorEvent::key('s', true, false),
                                 EditorEvent::typed(U'x'), EditorEvent::mouse_button(9, true),
                                 EditorEvent::of(editor::EventKind::Resized)})
        in.add(e);
    EXPECT_EQ(in.mouse, (ui::Point{5, 6}));
    EXPECT_EQ(in.down, (std::array<bool, 3>{true, false, true}));
    EXPECT_EQ(in.pressed, (std::array<bool, 3>{true, false, true}));
    EXPECT_EQ(in.released, (std::array<bool, 3>{}));
    EXPECT_EQ(in.wheel, -1);
    EXPECT_EQ(in.keys, (std::vector<ui::Key>{{'s', true, false}}));
    EXPECT_EQ(in.chars, std::vector<char32_t>{U'x'});

    // Held buttons have to outlive the frame: the next down event can only be told from a repeat,
    // and a release from a stray one, by what `down` says.
    in.end_frame();
    EXPECT_TRUE(in.keys.empty() && in.chars.empty());
    EXPECT_EQ(in.wheel, 0);
    EXPECT_EQ(in.pressed, (std::array<bool, 3>{}));
    EXPECT_EQ(in.down, (std::array<bool, 3>{true, false, true}));
    EXPECT_EQ(in.mouse, (ui::Point{5, 6}));

    in.add(RELEASE);
    in.add(RELEASE);
    in.add(EditorEvent::mouse_button(2, false));  // never down: no edge
    EXPECT_EQ(in.released, (std::array<bool, 3>{true, false, false}));
    // Button 3 was never released, so index 2 is still held two steps after its press.
    EXPECT_EQ(in.down, (std::array<bool, 3>{false, false, true}));
}

TEST(Ui, TheFrameStartDropsTheTooltipAndADragOnceTheLeftButtonIsUp) {
    Ui u;
    u.tooltip = "tip";
    // Set by hand, as if a widget had begun a drag in an earlier frame; the id itself has no
    // meaning here.
    u.drag = 7;
    feed(u, {PRESS});
    u.begin_frame();
    EXPECT_FALSE(u.tooltip);
    EXPECT_EQ(u.drag, 7u) << "held: the drag goes on";
    feed(u, {RELEASE});
    // The drag depends on the button's state at the frame start, so the release has to be fed
    // before begin_frame for the drag to end in this very frame.
    u.begin_frame();
    EXPECT_FALSE(u.drag);
}

// ---------------------------------------------------------------------------------------------------
// Button

TEST(Button, ActsOnTheFrameOfThePressOnlyAndNeverWhenDisabled) {
    // Covers columns 10 to 49 and rows 10 to 23. The right and bottom edges are exclusive: 10 + 40
    // = 50 is already outside, which the cases at (49, 23) and (50, 15) pin down.
    const Rect r{10, 10, 40, 14};
    struct Case {
        const char* rule;
        std::vector<EditorEvent> events;
        bool enabled;
        bool acts;
    };
    // In the first case the button is already up again when the widget runs, so acting has to
    // follow the frame's press edge and not the held state; a quick click that falls within one
    // frame would be lost otherwise.
    const Case cases[] = {
        {"pressed and released within one frame", {at(20, 15), PRESS, RELEASE}, true, true},
        {"pressed outside", {at(60, 15), PRESS}, true, false},
        {"released inside without a press this frame", {at(20, 15), RELEASE}, true, false},
        {"pressed on the bottom-right pixel", {at(49, 23), PRESS}, true, true},
        {"pressed just past the right edge", {at(50, 15), PRESS}, true, false},
        {"disabled", {at(20, 15), PRESS}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // A new Ui for each case, since a press or a held button left from the case before would
        // change the result.
        Ui u;
        Canvas canvas(80, 40);
        feed(u, c.events);
        EXPECT_EQ(u.button_ex(canvas, r, "Ok", false, c.enabled), c.acts);
    }
    // Held over the button: it acted on the first frame only.
    Ui u;
    Canvas canvas(80, 40);
    feed(u, {at(20, 15), PRESS});
    EXPECT_TRUE(u.button(canvas, r, "Ok"));
    // Empties the press edge but leaves the button held and the mouse at (20, 15), so the second
    // call sees a button held over it with no new press.
    u.end_frame();
    EXPECT_FALSE(u.button(canvas, r, "Ok"));
}

TEST(Button, ColoursAtRestHoveredActiveAndDisabled) {
    const Rect r{0, 0, 30, 12};
    struct Case {
        const char* rule;
        bool mouse_inside, active, enabled;
        std::uint32_t fill, border;
    };
    // Fill and border are chosen separately. The fill asks for active first, then for hovering;
    // the border follows hovering alone. Disabling takes away the hover effect but not the active
    // fill, so "disabled and active" has the accent inside and the plain border around it.
    const Case cases[] = {
        {"at rest", false, false, true, ui::FACE, ui::BORDER},
        {"hovered", true, false, true, ui::HOVER, ui::ACCENT},
        {"active", false, true, true, ui::ACCENT, ui::BORDER},
        {"active and hovered", true, true, true, ui::ACCENT, ui::ACCENT},
        {"disabled under the mouse keeps its rest colours", true, false, false, ui::FACE, ui::BORDER},
        {"disabled and active", true, true, false, ui::ACCENT, ui::BORDER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Ui u;
        Canvas canvas(40, 20);
        // (35, 15) lies on the canvas but outside the 30 by 12 button, so this one position makes
        // the difference between hovered and not.
        feed(u, {c.mouse_inside ? at(2, 2) : at(35, 15)});
        u.button_ex(canvas, r, "", c.active, c.enabled);
        // The label is empty, so no glyph can cover the sampled fill pixel; (0, 5) is on the left
        // border column.
        EXPECT_EQ(px(canvas, 2, 2), c.fill);
        EXPECT_EQ(px(canvas, 0, 5), c.border);
    }
    // Label colours: the text on the accent for an active button, grey for a disabled one.
    auto label_colour = [&](bool active, bool enabled) {
        Ui u;
        Canvas canvas(40, 20);
        feed(u, {at(35, 15)});
        u.button_ex(canvas, r, "I", active, enabled);  // "I": a bar at the middle column
        // Goes down the label's column and returns the first pixel that differs from the fill.
        // Rows 0 and 11 are the border and would differ too, so they are left out. The result is 0
        // if no glyph was drawn there, which then fails the comparison with the expected colour.
        for (int y = 0; y < 12; ++y)
            if (const std::uint32_t p = px(canvas, 14, y); p != (active ? ui::ACCENT : ui::FACE) && y > 0 && y < 11) return p;
        return 0u;
    };
    EXPECT_EQ(label_colour(false, true), ui::TEXT);
    EXPECT_EQ(label_colour(true, true), ui::TEXT_ON_ACCENT);
    EXPECT_EQ(label_colour(false, false), ui::TEXT_GREY);
}

// ---------------------------------------------------------------------------------------------------
// Text field

constexpr ui::WidgetId FIELD_A = ui::id("test.a"), FIELD_B = ui::id("test.b");

// A field being edited with `text` in its buffer (started by a press in an earlier frame).
Ui editing(const Rect& r, ui::WidgetId field, std::string_view text) {
    // Goes through a real press instead of setting the state by hand. The release in the same
    // frame leaves no button held, and end_frame removes the press edge, so the caller's next
    // frame starts with the field in focus and no press. The mouse stays one pixel inside the
    // field's corner.
    Ui u;
    Canvas canvas(200, 60);
    feed(u, {at(r.x + 1, r.y + 1), PRESS, RELEASE});
    u.text_field(canvas, field, r, text);
    u.end_frame();
    return u;
}

TEST(TextField, APressStartsEditingACopyAndThatFrameTypesNothing) {
    const Rect r{10, 10, 60, 12};
    Ui u;
    Canvas canvas(200, 60);
    feed(u, {at(12, 12), PRESS});
    // The field was not yet being edited when this input came, so neither the characters nor Enter
    // may reach it: Enter would otherwise commit at once and end the edit that the press has just
    // begun.
    feed(u, typed(U"zz"));
    feed(u, {EditorEvent::key(key::ENTER)});
    EXPECT_FALSE(u.text_field(canvas, FIELD_A, r, "abc"));
    EXPECT_TRUE(u.editing(FIELD_A));
    EXPECT_EQ(u.edit, "abc");
    // Column 12 is right of the border and left of the text, which starts at 13, so this pixel is
    // pure fill. Column 10 is the border itself.
    EXPECT_EQ(px(canvas, 12, 12), ui::FIELD_EDITED);
    EXPECT_EQ(px(canvas, 10, 15), ui::ACCENT);
    // The caret: one past the text's end x (13 + 18 = 31), so column 32, rows y + 2 to y + h - 3.
    EXPECT_EQ(px(canvas, 32, 12), ui::ACCENT);
    EXPECT_EQ(px(canvas, 32, 19), ui::ACCENT);
    EXPECT_EQ(px(canvas, 32, 20), ui::FIELD_EDITED);
}

TEST(TextField, CharactersThenKeysInTheOrderOfTheRules) {
    const Rect r{10, 10, 60, 12};
    struct Case {
        const char* rule;
        std::string start;
        std::vector<EditorEvent> events;
        // What the call returns: a text when the edit was committed, none while it goes on and
        // also when it was cancelled. Only the buffer afterwards tells those two apart.
        std::optional<std::string> result;
        std::optional<std::string> buffer_after;  // none: editing ended
    };
    // Input keeps characters and keys in separate lists, so their order relative to each other is
    // lost: all characters go in first, then the keys run in turn. With a, b, Backspace, Enter the
    // buffer goes "ab", "a", commit. A press outside also comes after the characters, so the y
    // typed in that frame is part of the committed "xy".
    const Case cases[] = {
        {"a, b, Backspace and Enter in one frame commit a", "",
         {EditorEvent::typed(U'a'), EditorEvent::typed(U'b'), EditorEvent::key(key::BACKSPACE), EditorEvent::key(key::ENTER)},
         "a", std::nullopt},
        {"Tab commits", "x", {EditorEvent::key(key::TAB)}, "x", std::nullopt},
        {"Enter on an unchanged text commits the same text", "same", {EditorEvent::key(key::ENTER)}, "same", std::nullopt},
        {"Esc cancels without a result", "x", {EditorEvent::typed(U'y'), EditorEvent::key(key::ESCAPE)}, std::nullopt, std::nullopt},
        {"a press outside commits", "x", {EditorEvent::typed(U'y'), at(150, 50), PRESS}, "xy", std::nullopt},
        {"a press inside goes on editing", "x", {EditorEvent::typed(U'y'), at(20, 15), PRESS}, std::nullopt, "xy"},
        {"Backspace removes one character, not one byte", "h\xC3\xA9", {EditorEvent::key(key::BACKSPACE)}, std::nullopt, "h"},
        {"Backspace on an empty buffer does nothing", "", {EditorEvent::key(key::BACKSPACE)}, std::nullopt, ""},
        {"controls and C1 characters are ignored, others taken", "",
         {EditorEvent::typed(U'\t'), EditorEvent::typed(0x7F), EditorEvent::typed(0x85), EditorEvent::typed(0xA0), EditorEvent::typed(U'\u00E9')},
         std::nullopt, "\xC2\xA0\xC3\xA9"},
        {"arrows and other keys are ignored", "ab", {EditorEvent::key(key::LEFT), EditorEvent::key(key::DEL), EditorEvent::typed(U'c')}, std::nullopt, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Ui u = editing(r, FIELD_A, c.start);
        Canvas canvas(200, 60);
        feed(u, c.events);
        // The caller passes its old value in every case; a running edit has to work from its own
        // buffer and not start again from this text.
        EXPECT_EQ(u.text_field(canvas, FIELD_A, r, c.start), c.result);
        // An ended edit leaves no buffer at all, which differs from an empty one: Backspace on ""
        // must keep the edit going with "".
        EXPECT_EQ(u.edit, c.buffer_after);
    }
}

TEST(TextField, TakesCharactersWhileTheTextIsNarrowerThanTheFieldLessEight) {
    // The limit is 60 - 8 = 52 pixels. A text of n characters is 6n - 1 wide here, five per glyph
    // and one between.
    const Rect r{0, 0, 60, 12};
    Ui u = editing(r, FIELD_A, "");
    Canvas canvas(200, 60);
    feed(u, typed(U"abcdefgh"));  // 47 px
    u.text_field(canvas, FIELD_A, r, "");
    // Without this the eight characters would still be in the input and be typed a second time.
    u.end_frame();
    // The width is checked before each character and not after it, so the last one taken may pass
    // the limit; the check also runs anew for each character within one frame.
    feed(u, typed(U"ij"));  // 47 < 52 takes i (53 px); 53 refuses j
    u.text_field(canvas, FIELD_A, r, "");
    EXPECT_EQ(u.edit, "abcdefghi");

    // The limit is 8 - 8 = 0, and an empty text of width 0 is not narrower than that, so even the
    // first character is refused.
    const Rect narrow{0, 0, 8, 12};
    Ui v = editing(narrow, FIELD_A, "");
    feed(v, typed(U"a"));
    v.text_field(canvas, FIELD_A, narrow, "");
    EXPECT_EQ(v.edit, "") << "a field of width 8 takes nothing";
}

TEST(TextField, AfterEscTheFieldShowsTheCallersValueAgain) {
    const Rect r{10, 10, 60, 12};
    Ui u = editing(r, FIELD_A, "old");
    Canvas canvas(200, 60);
    // The buffer becomes "oldxyz" and Esc drops it in the same frame, so the next frame has
    // nothing but the caller's value to show.
    feed(u, typed(U"xyz"));
    feed(u, {EditorEvent::key(key::ESCAPE)});
    u.text_field(canvas, FIELD_A, r, "old");
    u.end_frame();
    Canvas next(200, 60), shown(200, 60);
    u.text_field(next, FIELD_A, r, "old");
    Ui fresh;
    // The same spot where editing() left the mouse, so both fields are drawn hovered or not alike
    // and the whole canvases can be compared.
    feed(fresh, {at(11, 11)});
    fresh.text_field(shown, FIELD_A, r, "old");
    EXPECT_EQ(next.pixels, shown.pixels) << "drawn at rest with the caller's text";
}

TEST(TextField, TwoFieldsShareOneBufferByDrawingOrder) {
    const Rect a{10, 10, 60, 12}, b{10, 30, 60, 12};
    Canvas canvas(200, 60);
    // B edited; a press in A (drawn first) takes the buffer: B's text is dropped without a result.
    Ui u = editing(b, FIELD_B, "bee");
    feed(u, typed(U"!"));
    u.end_frame();
    feed(u, {at(12, 12), PRESS});
    // A is called first, sees the press inside itself and takes over focus and buffer. When B is
    // called it is no longer the edited field, so it has no text to commit and returns nothing.
    EXPECT_FALSE(u.text_field(canvas, FIELD_A, a, "ay"));
    EXPECT_FALSE(u.text_field(canvas, FIELD_B, b, "bee"));
    EXPECT_TRUE(u.editing(FIELD_A));
    EXPECT_EQ(u.edit, "ay");

    // A edited; a press in B (drawn later): A commits first, then B starts.
    Ui v = editing(a, FIELD_A, "ay");
    feed(v, typed(U"e"));
    feed(v, {at(12, 32), PRESS});
    // Here the edited field is called first: it takes the e, sees a press outside itself and
    // commits "aye". B then finds the press inside itself and loads its own value. The e does not
    // reach B, because the frame that starts an edit types nothing.
    EXPECT_EQ(v.text_field(canvas, FIELD_A, a, "ay"), "aye");
    EXPECT_FALSE(v.text_field(canvas, FIELD_B, b, "bee"));
    EXPECT_TRUE(v.editing(FIELD_B));
    EXPECT_EQ(v.edit, "bee");
}

// ---------------------------------------------------------------------------------------------------
// Number

// A text too wide for its room shows that it was cut: what is left, then the cut mark, all of it within
// the room; a text that fits stays whole.
TEST(FitEnd, ATextTooWideEndsInTheCutMarkWithinItsRoom) {
    const std::string mark(ui::CUT_MARK);
    struct Case {
        std::string text;
        std::int32_t width;
        std::string want;
    };
    const std::string id24 = "abcdefghijklmnopqrstuvwx";
    // The cut text needs its own width, one pixel of gap and the mark's 7. For the 24-byte id in
    // 138 pixels, 21 characters take 125 + 1 + 7 = 133, while 22 would take 139. Room for "abc"
    // and the mark but not the gap gives only "ab". Cuts fall between characters, so the two bytes
    // of an accented letter stay together.
    const Case cases[] = {
        {"abc", ui::text_width("abc"), "abc"},
        {"", 0, ""},
        {"abcdef", ui::text_width("abcdef") - 1, "abcd" + mark},  // 34: "abcd" and the mark take 23 + 1 + 7
        {"abcdef", ui::text_width("abc") + 1 + ui::text_width(mark), "abc" + mark},
        {"abcdef", ui::text_width("abc") + ui::text_width(mark), "ab" + mark},
        {id24, 138, std::string(id24.substr(0, 21)) + mark},       // a 24-byte id in a 140-pixel button
        {"ab\xC3\xA9\xC3\xA9\xC3\xA9", ui::text_width("ab\xC3\xA9") + 1 + ui::text_width(mark), "ab\xC3\xA9" + mark},
        {"abc", ui::text_width(mark), mark},                          // only the mark fits
        {"abc", ui::text_width(mark) - 1, ""},                        // not even the mark
        {"abc", -4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " in " + std::to_string(c.width));
        const std::string got = ui::fit_end(c.text, c.width);
        EXPECT_EQ(got, c.want);
        // Holds for each case, whatever text is expected. A negative width counts as no room,
        // since the empty result is 0 wide and not less.
        EXPECT_LE(ui::text_width(got), std::max(c.width, 0));
    }
}

TEST(ParseNumber, TrimmedDecimalWithCommaAsPoint) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // A number too large for a double is not an error but an infinity, as 1e999 shows. NaN,
    // hexadecimal, a second comma, a space after the sign and anything left over behind the number
    // give no value.
    const Case cases[] = {
        {"3,6", 3.6},    {" 42 ", 42},     {"-2.5", -2.5},  {"+7", 7},       {".5", 0.5},  {"5.", 5},
        {"1e3", 1000},   {"1E-1", 0.1},    {"inf", HUGE_VAL}, {"-Infinity", -HUGE_VAL}, {"1e999", HUGE_VAL},
        {"", std::nullopt}, {"abc", std::nullopt}, {"1,2,3", std::nullopt}, {"0x10", std::nullopt},
        {"1e", std::nullopt}, {"- 1", std::nullopt}, {"NaN", std::nullopt}, {".", std::nullopt}, {"12px", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ui::parse_number(c.text), c.value);
    }
}

TEST(Number, TheFirstRuleThatAppliesGivesTheValueClampedAndRounded) {
    const Rect r{10, 10, 60, 12};  // field 10..47, "-" 48..58, "+" 59..69
    constexpr ui::WidgetId N = ui::id("test.n");
    struct Case {
        const char* rule;
        std::optional<std::string> editing_with;  // the field's buffer, edited from an earlier frame
        std::vector<EditorEvent> events;
        double value, min, max;
        bool changed;
        double result;
    };
    // The wheel counts down toward the user, so the step is the value minus the notches: 5 - (-3)
    // = 8, clamped to 6. "Changed" compares the final number with the caller's, so 2.0000000001
    // rounds to 2 and reports nothing. In the last case Enter ends the edit, the wheel then starts
    // from the caller's 5 and gives 6, and the typed 8 is lost.
    const Case cases[] = {
        {"a committed 3,6 gives 4", "3,6", {EditorEvent::key(key::ENTER)}, 2, 0, 10, true, 4},
        {"committed letters change nothing", "abc", {EditorEvent::key(key::ENTER)}, 2, 0, 10, false, 2},
        {"a committed value past max is clamped", "99", {EditorEvent::key(key::ENTER)}, 2, 0, 10, true, 10},
        {"halves round away from zero", "-2.5", {EditorEvent::key(key::ENTER)}, 0, -10, 10, true, -3},
        {"committing the same value is no change", "2.0000000001", {EditorEvent::key(key::ENTER)}, 2, 0, 10, false, 2},
        {"three notches away over the field: 5 + 3 clamped to 6", std::nullopt, {at(20, 15), EditorEvent::wheel(-3)}, 5, 0, 6, true, 6},
        {"a notch toward the user takes one", std::nullopt, {at(20, 15), EditorEvent::wheel(1)}, 5, 0, 6, true, 4},
        {"the wheel over the + button does nothing", std::nullopt, {at(62, 15), EditorEvent::wheel(-1)}, 5, 0, 9, false, 5},
        {"the wheel while a field is edited does nothing", "5", {at(20, 15), EditorEvent::wheel(-1)}, 5, 0, 9, false, 5},
        {"+ adds one", std::nullopt, {at(62, 15), PRESS}, 5, 0, 9, true, 6},
        {"- takes one", std::nullopt, {at(52, 15), PRESS}, 5, 0, 9, true, 4},
        {"- at min stays", std::nullopt, {at(52, 15), PRESS}, 0, 0, 9, false, 0},
        {"the wheel wins over a commit in the same frame", "8", {EditorEvent::key(key::ENTER), at(20, 15), EditorEvent::wheel(-1)}, 5, 0, 9, true, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Ui u;
        if (c.editing_with) {
            // Puts the widget straight into the middle of an edit. The focus is the number's own
            // id, so its inner text field has to go by that same id, or Enter would commit
            // nothing.
            u.focus = N;
            u.edit = *c.editing_with;
        }
        Canvas canvas(100, 40);
        feed(u, c.events);
        const ui::NumberResult got = u.number(canvas, N, r, c.value, c.min, c.max);
        EXPECT_EQ(got.changed, c.changed);
        EXPECT_EQ(got.value, c.result);
    }
}

// ---------------------------------------------------------------------------------------------------
// List

std::vector<std::string> items(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back("item " + std::to_string(i));
    return out;
}

TEST(List, ScrollIsCorrectedAndMovedTwoRowsANotch) {
    const Rect r{10, 10, 80, 42};  // (42 - 2) / 10 = 4 rows
    struct Case {
        const char* rule;
        int n;
        std::size_t scroll;
        std::vector<EditorEvent> events;
        std::size_t after;
    };
    // The largest scroll is items minus rows: 10 - 4 = 6, and 5 - 4 = 1. The wheel moves first and
    // the correction follows: 9 - 2 = 7 becomes 1, whereas correcting first would give 1 and then
    // 0. The scroll is unsigned, so a step above the top, or fewer items than rows, must be caught
    // before the subtraction wraps around.
    const Case cases[] = {
        {"one notch toward the user from 5 stops at the largest, 6", 10, 5, {at(20, 20), EditorEvent::wheel(1)}, 6},
        {"two notches away from 5 give 1", 10, 5, {at(20, 20), EditorEvent::wheel(-2)}, 1},
        {"past the top stops at 0", 10, 1, {at(20, 20), EditorEvent::wheel(-1)}, 0},
        {"the wheel outside the list does nothing", 10, 3, {at(5, 5), EditorEvent::wheel(1)}, 3},
        {"a scroll of 9 for 5 items becomes 1", 5, 9, {}, 1},
        {"a notch away from a scroll of 9 for 5 items moves from 9: 7, corrected to 1", 5, 9,
         {at(20, 20), EditorEvent::wheel(-1)}, 1},
        {"fewer items than rows keep scroll at 0", 3, 2, {at(20, 20), EditorEvent::wheel(1)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Ui u;
        Canvas canvas(120, 80);
        feed(u, c.events);
        const auto list = items(c.n);
        // The list writes the corrected scroll back through this argument, so each case needs its
        // own copy.
        std::size_t scroll = c.scroll;
        u.list(canvas, r, list, std::nullopt, scroll);
        EXPECT_EQ(scroll, c.after);
    }
}

TEST(List, APressOnARowGivesItsItemAndTheSelectionIsFilled) {
    const Rect r{10, 10, 80, 42};
    const auto list = items(10);
    struct Case {
        const char* rule;
        std::vector<EditorEvent> events;
        std::optional<std::size_t> result;
    };
    // Rows start below the border at y 11 and are 10 high: y 49 gives (49 - 11) / 10 = 3, and with
    // a scroll of 3 that is item 6. Columns 85 and on belong to the scroll bar and the border.
    const Case cases[] = {
        {"the first visible row is the scroll's item", {at(20, 11), PRESS}, 3},
        {"the fourth row", {at(20, 49), PRESS}, 6},
        {"the list's top border row is no row", {at(20, 10), PRESS}, std::nullopt},
        {"the scroll bar's columns are no row", {at(86, 20), PRESS}, std::nullopt},
        {"hovering alone selects nothing", {at(20, 20)}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Ui u;
        Canvas canvas(120, 80);
        feed(u, c.events);
        std::size_t scroll = 3;
        EXPECT_EQ(u.list(canvas, r, list, std::size_t{4}, scroll), c.result);
        // The list only reports the pressed item; what it fills is the selection passed in, even
        // in a frame where another row is pressed. Column 84 is the row's last, clear of the
        // label, and y 21 is the second row's first line.
        EXPECT_EQ(px(canvas, 84, 21), ui::ACCENT) << "item 4, the second row, is selected";
    }
}

// An item a user named (a combo read from a file, say) stays within its row, cut with the mark.
TEST(List, AnItemWiderThanItsRowEndsInTheCutMark) {
    const Rect r{10, 10, 80, 42};
    // Forty glyphs are 239 pixels wide, about three times the whole list, so the cut cannot be
    // avoided.
    const std::vector<std::string> list = {"short", std::string(40, 'w')};
    Ui u;
    Canvas canvas(200, 80);
    canvas.fill({0, 0, 200, 80}, 0xFF000000);
    std::size_t scroll = 0;
    u.list(canvas, r, list, std::nullopt, scroll);
    const std::uint32_t ground = px(canvas, 12, 22);  // the list's face
    // Rows of 10 from y 11, their texts one pixel lower; the row's columns end at x + w - 6, the border
    // is at x + w - 1.
    EXPECT_TRUE(test_support::ends_in_cut_mark(canvas, 22, 13, r.x + r.w - 6, ground));
    EXPECT_LT(test_support::ink_end(canvas, 22, 13, r.x + r.w - 1, ground), r.x + r.w - 6) << "past the row";
    // The same test on the first row, with its text at y 12, shows that the mark is found only
    // where a text was cut.
    EXPECT_FALSE(test_support::ends_in_cut_mark(canvas, 12, 13, r.x + r.w - 6, ground)) << "a short item is whole";
}

TEST(List, TheScrollBarShowsOnlyWhenItemsOverflow) {
    const Rect r{0, 0, 60, 42};
    // Returns the 40 pixels of column 57 between the top and bottom border, so index 0 is y 1. The
    // column lies in the scroll bar, right of the rows and left of the border at 59. The scroll
    // comes by value because the list may correct it.
    auto bar = [&](int n, std::size_t scroll) {
        Ui u;
        Canvas canvas(60, 42);
        const auto list = items(n);
        u.list(canvas, r, list, std::nullopt, scroll);
        std::vector<std::uint32_t> column;
        for (int y = 1; y < 41; ++y) column.push_back(px(canvas, 57, y));
        return column;
    };
    const auto none = bar(3, 0);
    EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](std::uint32_t p) { return p == ui::FACE; }));
    // 10 items, 4 visible: thumb max(4 * 40 / 10, 4) = 16 rows; at scroll 6 it starts at 1 + 6 * 24 / 6 = 25.
    const auto bottom = bar(10, 6);
    // The thumb covers y 25 to 40, its 16 rows ending right above the bottom border, so at the
    // largest scroll no track may show below it.
    for (int y = 1; y < 41; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(bottom[static_cast<std::size_t>(y - 1)], y >= 25 ? ui::BORDER : ui::SCROLL_TRACK);
    }
}

}  // namespace
