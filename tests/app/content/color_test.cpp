// The colour picker: the HSV and RGB rules on a table of colours, colour codes, the picker's square,
// bar, rows and code field driven by scripted frames, the swatches and the recent colours.
#include "app/content/color.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

namespace color = editor::color;
namespace ui = editor::ui;
using editor::EditorEvent;

// Colours are packed with red in the lowest byte, then green, then blue, and alpha on top. A
// written code therefore reads back to front: #123456 becomes 0xFF563412.
constexpr std::uint32_t RED = 0xFF0000FF, GREEN = 0xFF00FF00, BLUE = 0xFFFF0000;

TEST(Hsv, ToRgbOnATableOfColours) {
    struct Case {
        float h, s, v;
        std::uint32_t rgb;
    };
    // Hues outside 0 to 360 wrap: -120 gives the blue of 240, and 840 the green of 120. For hue
    // 30, half saturation and value 120/255, the largest channel is 120, the smallest 60 and the
    // middle one 90, which is 0xFF3C5A78. At 359.9 the blue part is about 0.4 of a step and rounds
    // to 0, so the result is pure red.
    const Case cases[] = {
        {0, 1, 1, RED},           {120, 1, 1, GREEN},       {240, 1, 1, BLUE},         {60, 1, 1, 0xFF00FFFF},
        {300, 1, 1, 0xFFFF00FF},  {360, 1, 1, RED},         {-120, 1, 1, BLUE},        {720 + 120, 1, 1, GREEN},
        {77, 0, 0.5f, 0xFF808080}, {0, 0, 0, 0xFF000000},   {0, 0, 1, 0xFFFFFFFF},     {30, 0.5f, 120.0f / 255, 0xFF3C5A78},
        {359.9f, 1, 1, 0xFF0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.h) + " " + std::to_string(c.s) + " " + std::to_string(c.v));
        EXPECT_EQ(color::hsv_to_rgb(c.h, c.s, c.v), c.rgb);
    }
}

// The way back must hit the same integer channels exactly, so the conversion has to round and not
// truncate. The hue stays below 360, because 360 would be a second name for red.
TEST(Hsv, RgbRoundTripsThroughHsv) {
    const std::uint32_t colours[] = {RED, GREEN, BLUE, 0xFF000000, 0xFFFFFFFF, 0xFF808080, 0xFF3C5A78, 0xFFA3D2F8,
                                     0xFF88FF00, 0xFF010203, 0xFFFEFDFC, 0xFF123456, 0xFF654321, 0xFF00FF01};
    for (std::uint32_t c : colours) {
        SCOPED_TRACE(color::code_of(c));
        const color::Hsv hsv = color::rgb_to_hsv(c);
        EXPECT_GE(hsv.h, 0.0f);
        EXPECT_LT(hsv.h, 360.0f);
        EXPECT_EQ(color::hsv_to_rgb(hsv.h, hsv.s, hsv.v), c);
    }
    // Green is the largest channel, so the hue starts at 120 and gains 60 * 136 / 255 = 32 for the
    // blue, which makes 152.
    const color::Hsv teal = color::rgb_to_hsv(0xFF88FF00);  // red 0, green 255, blue 136
    EXPECT_NEAR(teal.h, 152.0f, 0.01f);
    EXPECT_EQ(teal.s, 1.0f);
    EXPECT_EQ(teal.v, 1.0f);
    // The plain formula gives -60 here, which has to be wrapped to 300 to stay in range.
    EXPECT_NEAR(color::rgb_to_hsv(0xFFFF00FF).h, 300.0f, 0.01f) << "red the largest, blue above green";
}

TEST(ColourCode, ReadsSixOrThreeHexDigitsAfterHashes) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> colour;
    };
    // Three digits are doubled, so 0f8 stands for 00FF88. Blanks around the code and repeated
    // hashes are skipped. Length alone is not enough: the three accented letters are six bytes and
    // are still refused, as is a blank in the middle.
    const Case cases[] = {
        {"#0f8", 0xFF88FF00},   {"0F8", 0xFF88FF00},      {"##aBcDeF", 0xFFEFCDAB}, {"  #123456\t", 0xFF563412},
        {"+12345", 0xFF452301}, {"#1234567", std::nullopt}, {"#12345", std::nullopt}, {"#GG0000", std::nullopt},
        {"", std::nullopt},     {"#", std::nullopt},       {"-12345", std::nullopt}, {"\xC3\xA9\xC3\xA9\xC3\xA9", std::nullopt},
        {"12 456", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(color::parse_code(c.text), c.colour);
    }
    EXPECT_EQ(color::code_of(0xFF88FF00), "#00FF88");
    // The alpha byte plays no part in the code, so an invisible colour still shows its three
    // channels.
    EXPECT_EQ(color::code_of(0x00ABCDEF), "#EFCDAB");
}

// Black has neither hue nor saturation and a grey has no hue, so a plain conversion would reset
// them to 0. The picker keeps its old values instead, so that a user who passes through black or
// grey can return to the same colour.
TEST(Picker, SettingRgbKeepsHueOfGreysAndSaturationOfBlack) {
    color::Picker p = color::Picker::at(0xFF3C5A78);
    const float h = p.h, s = p.s;
    p.set_rgb(0xFF000000);
    EXPECT_EQ(p.h, h);
    EXPECT_EQ(p.s, s);
    EXPECT_EQ(p.v, 0.0f);
    // The HSV fields are plain floats: writing one leaves the packed colour as it was until
    // apply_hsv works it out again.
    p.v = 120.0f / 255;
    p.apply_hsv();
    EXPECT_EQ(p.colour, 0xFF3C5A78u) << "back from black to the same colour";
    p.set_rgb(0xFF808080);
    EXPECT_EQ(p.h, h) << "a grey keeps the hue";
    EXPECT_EQ(p.s, 0.0f);
}

TEST(Picker, RecentColoursAreUniqueMostRecentFirstAtMost16) {
    color::Picker p;
    // Seventeen different colours go into a list of sixteen, numbered 0 to 16. Number 16 ends in
    // front, number 0 drops out and number 1 becomes the last.
    for (std::uint32_t i = 0; i < 17; ++i) {
        p.colour = 0xFF000000u | i;
        p.remember();
    }
    ASSERT_EQ(p.recent.size(), 16u);
    EXPECT_EQ(p.recent.front(), 0xFF000010u);
    EXPECT_EQ(p.recent.back(), 0xFF000001u) << "the oldest fell off";
    // Colour 5 is already in the list, so remembering it again moves it to the front and neither
    // adds an entry nor pushes one out.
    p.colour = 0xFF000005u;
    p.remember();
    EXPECT_EQ(p.recent.size(), 16u);
    EXPECT_EQ(p.recent.front(), 0xFF000005u);
    EXPECT_EQ(std::count(p.recent.begin(), p.recent.end(), 0xFF000005u), 1);
}

// ---------------------------------------------------------------------------------------------------
// The picker on screen, at (10, 10): square 10..73, bar 77..84, rows at x 90 (track 98..149, number field
// 154..177 with "-" and "+" after it), row k at y 10 + 11k; the code field at (10, 78, 56, 12).

struct Screen {
    ui::Ui u;
    ui::Canvas c{720, 420};
    color::Picker p;

    // Runs one whole frame. The Ui and the picker live on between calls, so a press in one call
    // can be dragged in the next and released in a third.
    void frame(std::initializer_list<EditorEvent> events) {
        for (const EditorEvent& e : events) u.input.add(e);
        u.begin_frame();
        color::picker(u, c, 10, 10, p);
        u.end_frame();
    }
    // Presses into a text field, clears it and commits the text with Enter.
    void commit(ui::Point field, std::string_view text) {
        frame({EditorEvent::mouse_canvas(field.x, field.y), EditorEvent::mouse_button(1, true), EditorEvent::mouse_button(1, false)});
        // Twelve backspaces are more than the seven characters of a full code, so the field is
        // empty whatever it showed.
        for (int i = 0; i < 12; ++i) u.input.add(EditorEvent::key(editor::key::BACKSPACE));
        frame({});  // typed characters go in before the keys of their frame: the clearing comes first
        for (char ch : text) u.input.add(EditorEvent::typed(static_cast<unsigned char>(ch)));
        // The typed text and Enter share this frame. Since characters go in before keys, Enter
        // commits the complete text.
        frame({EditorEvent::key(editor::key::ENTER)});
    }
};

const ui::Point CODE{20, 84};
// Rows run H, S, V, R, G, B from 0 to 5. Row 3 starts at y 43, so the click lands at (160, 48),
// inside the number field and left of its buttons.
ui::Point number_field(int row) { return {160, 10 + 11 * row + 5}; }

TEST(PickerOnScreen, TheCodeFieldSetsTheColourAndItsHsv) {
    Screen s;
    s.p = color::Picker::at(0xFF3C5A78);
    s.commit(CODE, "#0f8");
    EXPECT_EQ(s.p.colour, 0xFF88FF00u);
    EXPECT_NEAR(s.p.h, 152.0f, 0.01f);
    EXPECT_EQ(s.p.s, 1.0f);
    EXPECT_EQ(s.p.v, 1.0f);
    s.commit(CODE, "1234567");
    EXPECT_EQ(s.p.colour, 0xFF88FF00u) << "seven digits change nothing";
    s.commit(CODE, "#12345G");
    EXPECT_EQ(s.p.colour, 0xFF88FF00u) << "a letter beyond F changes nothing";
}

TEST(PickerOnScreen, ValueToBlackAndBackKeepsHueAndSaturation) {
    Screen s;
    s.p = color::Picker::at(0xFF3C5A78);
    const float h = s.p.h, sat = s.p.s;
    s.commit(number_field(2), "0");
    EXPECT_EQ(s.p.colour, 0xFF000000u);
    // The value row counts in percent, so 47 stands for 0.47. Hue and saturation must have
    // survived the black in between, or the colour would come back as a grey.
    s.commit(number_field(2), "47");
    EXPECT_EQ(s.p.h, h);
    EXPECT_EQ(s.p.s, sat);
    EXPECT_EQ(s.p.colour, color::hsv_to_rgb(h, sat, 0.47f));
}

// An alpha of 0 means that no colour is chosen. The RGB rows then refuse input, while an HSV row
// builds a new opaque colour from the picker's own h, s and v, after which the RGB rows work
// again.
TEST(PickerOnScreen, RgbRowsNeedAVisibleColourHsvRowsMakeOneOpaque) {
    Screen s;
    s.p.colour = 0x00ABCDEF;  // picked from an empty pixel
    s.p.h = 10;
    s.p.s = 0.5f;
    s.p.v = 0.5f;
    s.commit(number_field(3), "200");
    EXPECT_EQ(s.p.colour, 0x00ABCDEFu) << "R changes nothing";
    s.commit(number_field(5), "7");
    EXPECT_EQ(s.p.colour, 0x00ABCDEFu) << "B changes nothing";
    s.commit(number_field(0), "120");
    EXPECT_EQ(s.p.h, 120.0f);
    EXPECT_EQ(s.p.colour, color::hsv_to_rgb(120, 0.5f, 0.5f)) << "opaque";
    s.commit(number_field(3), "255");
    EXPECT_EQ(s.p.colour & 0xFF, 255u) << "now R sets red";
    EXPECT_EQ(s.p.colour >> 24, 255u);
}

TEST(PickerOnScreen, SquareBarAndSlidersFollowTheDragAlsoOutside) {
    Screen s;
    s.p = color::Picker::at(RED);
    // The square: pressed at its middle, dragged far to the lower right.
    s.frame({EditorEvent::mouse_canvas(41, 41), EditorEvent::mouse_button(1, true)});
    // The square has 64 pixels, so 63 steps: x 41 is 31 steps from its left edge and gives
    // saturation 31/63. Value runs the other way, from 1 at the top to 0 at the bottom.
    EXPECT_NEAR(s.p.s, 31.0f / 63, 1e-6f);
    EXPECT_NEAR(s.p.v, 1.0f - 31.0f / 63, 1e-6f);
    // The drag holds on to the square outside its borders and clamps both axes. Saturation stays
    // at 1 although the colour is now black.
    s.frame({EditorEvent::mouse_canvas(300, 300)});
    EXPECT_EQ(s.p.s, 1.0f);
    EXPECT_EQ(s.p.v, 0.0f);
    EXPECT_EQ(s.p.colour, 0xFF000000u);
    s.frame({EditorEvent::mouse_button(1, false)});
    // The hue bar: dragged to its bottom and past it gives 359.9.
    s.frame({EditorEvent::mouse_canvas(80, 20), EditorEvent::mouse_button(1, true)});
    // The bar stops at 359.9 and not at 360, which would wrap to the hue of its top end.
    s.frame({EditorEvent::mouse_canvas(80, 200)});
    EXPECT_FLOAT_EQ(s.p.h, 359.9f);
    s.frame({EditorEvent::mouse_button(1, false)});
    // The S slider: pressed in its track and dragged to the far right: full saturation.
    s.frame({EditorEvent::mouse_canvas(100, 10 + 11 + 4), EditorEvent::mouse_button(1, true)});
    // This point is outside the S row and level with the H row, yet the slider that took the press
    // keeps following the pointer.
    s.frame({EditorEvent::mouse_canvas(400, 10)});
    EXPECT_EQ(s.p.s, 1.0f);
    s.frame({EditorEvent::mouse_button(1, false)});
    s.frame({EditorEvent::mouse_canvas(100, 10)});
    EXPECT_EQ(s.p.s, 1.0f) << "released: the slider no longer follows";
}

// A quick click or a touchpad tap brings the press and the release in one frame: it sets the value
// where it lands, as the first frame of a drag does.
TEST(PickerOnScreen, APressAndReleaseInOneFrameSetsTheValueWhereItLands) {
    struct Case {
        const char* what;
        ui::Point at;
        // A pointer to member lets one table check a different field of the picker per case.
        float color::Picker::*field;
        float expected;
    };
    // Expected values follow from the distance to the start of each control. On the bar, 21 of 63
    // steps give hue 120; in a slider track, 17 of 51 steps give a third. The H slider ends at
    // 359, unlike the bar, which reaches 359.9.
    const Case cases[] = {
        {"square, saturation", {41, 41}, &color::Picker::s, 31.0f / 63},
        {"square, value", {41, 41}, &color::Picker::v, 1.0f - 31.0f / 63},
        {"hue bar", {80, 10 + 21}, &color::Picker::h, 21.0f / 63 * 360},
        {"S slider", {98 + 17, 10 + 11 + 4}, &color::Picker::s, 17.0f / 51},
        {"V slider", {98 + 34, 10 + 22 + 4}, &color::Picker::v, 34.0f / 51},
        {"H slider", {98 + 51, 10 + 4}, &color::Picker::h, 359.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        s.p = color::Picker::at(0xFF3C5A78);
        const std::uint32_t before = s.p.colour;
        s.frame({EditorEvent::mouse_canvas(c.at.x, c.at.y), EditorEvent::mouse_button(1, true),
                 EditorEvent::mouse_button(1, false)});
        EXPECT_NEAR(s.p.*c.field, c.expected, 1e-4f);
        EXPECT_NE(s.p.colour, before);
        // Released: the next frame's pointer elsewhere moves nothing.
        const color::Picker after = s.p;
        // A drag that was still held would clamp to this far point and change the colour, so an
        // unchanged colour proves that the release was seen.
        s.frame({EditorEvent::mouse_canvas(300, 300)});
        EXPECT_EQ(s.p.colour, after.colour);
    }
}

TEST(PickerOnScreen, TheHueRowShowsAtMost359) {
    Screen s;
    s.p.h = 359.9f;
    s.p.s = s.p.v = 1;
    s.p.apply_hsv();
    s.frame({});
    // The H number field's text: "359" drawn at (157, 11); a field showing "360" would differ.
    Screen t;
    t.p = s.p;
    // Just the hue field differs between the two screens. Without apply_hsv the packed colour
    // stays equal, so the number text is what the comparison tests.
    t.p.h = 359.0f;
    t.frame({});
    // Copies the pixels of the number field alone, columns 154 to 177 of ten lines at four bytes
    // each. The slider track is left out because its position may differ between the two hues.
    const auto row = [](const ui::Canvas& c) {
        std::vector<std::uint8_t> out;
        for (int y = 10; y < 20; ++y)
            out.insert(out.end(), c.pixels.begin() + (y * 720 + 154) * 4, c.pixels.begin() + (y * 720 + 178) * 4);
        return out;
    };
    EXPECT_EQ(row(s.c), row(t.c));
}

TEST(Swatches, CellsOf15ARowClickAndTooltip) {
    ui::Ui u;
    ui::Canvas c(720, 420);
    std::vector<std::uint32_t> colours;
    for (std::uint32_t i = 0; i < 20; ++i) colours.push_back(0xFF000000u | (i * 10));
    // Cell 16: the second row's second cell at (214, 110).
    u.input.add(EditorEvent::mouse_canvas(216, 112));
    u.input.add(EditorEvent::mouse_button(1, true));
    EXPECT_EQ(color::swatches(u, c, 100, colours, colours[0]), colours[16]);
    EXPECT_EQ(u.tooltip, color::code_of(colours[16]));
    std::uint32_t v;
    // Copying four bytes gives the packed colour of one pixel, here the top left corner of cell 0
    // at (204, 100).
    std::memcpy(&v, c.pixels.data() + (100 * 720 + 204) * 4, 4);
    EXPECT_EQ(v, 0xFFFFFFFFu) << "the current colour's outline is white";
    std::memcpy(&v, c.pixels.data() + (110 * 720 + 214) * 4, 4);
    EXPECT_EQ(v, ui::ACCENT) << "the hovered cell's outline";
    ui::Ui idle;
    idle.input.add(EditorEvent::mouse_canvas(213, 105));  // in the gap between cells
    idle.input.add(EditorEvent::mouse_button(1, true));
    // Current colour 0 matches no swatch, since the swatches all have full alpha.
    EXPECT_FALSE(color::swatches(idle, c, 100, colours, 0));
    EXPECT_FALSE(idle.tooltip);
    // The first Ui still holds its press, but an empty list has no cell to hit and returns
    // nothing.
    EXPECT_FALSE(color::swatches(u, c, 100, {}, 0));
}

}  // namespace
