// The editor window's portable rules: the letterbox of the canvas in a window of any size, window
// positions to canvas pixels, the kept window buffer, virtual keys to key codes, and the Windows messages
// to events.
#include "app/toolkit/window.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using editor::EditorEvent;
using editor::EventKind;
namespace key = editor::key;
namespace w = editor::window;
namespace msg = editor::window::msg;
namespace vk = editor::window::vk;

TEST(Letterbox, TheLargestWholeScaleThatFitsCentredAndNeverBelowOne) {
    struct Case {
        std::int32_t w, h;
        w::Letterbox box;
    };
    // The canvas is 720 by 420. The scale is the smaller of the two whole quotients: 2160 by 900
    // gives 3 and 2, so 2, with margins (2160 - 1440) / 2 = 360 and (900 - 840) / 2 = 30. A window
    // smaller than the canvas keeps scale 1 and offset 0, never a negative one, and an odd pixel
    // left over is rounded away.
    const Case cases[] = {
        {1440, 840, {2, 0, 0}},  {1600, 840, {2, 80, 0}}, {700, 840, {1, 0, 210}}, {700, 400, {1, 0, 0}},
        {720, 420, {1, 0, 0}},   {2160, 900, {2, 360, 30}}, {1441, 841, {2, 0, 0}}, {1, 1, {1, 0, 0}},
        {2880, 1261, {3, 360, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(w::letterbox(c.w, c.h), c.box);
    }
}

TEST(Letterbox, WindowPositionsRoundTowardMinusInfinity) {
    const w::Letterbox box{2, 80, 10};
    struct Case {
        std::int32_t x, y;
        editor::ui::Point canvas;
    };
    // Plain integer division rounds toward zero and would put x 79, one pixel into the left
    // margin, on canvas column 0. Rounding down gives (79 - 80) / 2 = -1, which is outside. The
    // last case is the far corner: (1519 - 80) / 2 = 719.
    const Case cases[] = {
        {80, 10, {0, 0}},   {79, 9, {-1, -1}},  {78, 8, {-1, -1}},   {77, 7, {-2, -2}},
        {83, 13, {1, 1}},   {0, 0, {-40, -5}},  {-5, -32768, {-43, -16389}}, {1519, 849, {719, 419}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(w::to_canvas(box, c.x, c.y), c.canvas);
    }
}

TEST(WindowBuffer, MadeInTheMarginColourWhenTheSizeOrThePlaceChanges) {
    w::WindowBuffer b;
    const w::Letterbox one{1, 0, 0};
    b.fit(3, 2, one);
    ASSERT_EQ(b.rgba.size(), 24u);
    const std::uint8_t margin[4] = {16, 17, 20, 255};
    for (std::size_t i = 0; i < b.rgba.size(); i += 4) EXPECT_EQ(std::memcmp(b.rgba.data() + i, margin, 4), 0);
    // A byte that differs from the margin's 16 marks the buffer, so the checks below can tell a
    // kept buffer from one made anew.
    b.rgba[0] = 99;
    b.fit(3, 2, one);
    EXPECT_EQ(b.rgba[0], 99) << "the same size and place keep the last picture";
    // Both sizes take 24 bytes, so comparing the byte count alone would keep a picture whose rows
    // have the wrong length.
    b.fit(2, 3, one);
    EXPECT_EQ(b.rgba[0], 16) << "the same byte count at another size is made anew";
    EXPECT_EQ(b.w, 2);
    b.rgba[0] = 99;
    b.fit(2, 3, {1, 1, 0});
    EXPECT_EQ(b.rgba[0], 16) << "a picture placed elsewhere leaves nothing of the last one in the margins";
    // A window without any width gives an empty buffer and must not fail.
    b.fit(0, 5, one);
    EXPECT_TRUE(b.rgba.empty());
}

// The passes around a resize: the resize pass places the canvas by the old size's letterbox into the
// new buffer; the next pass by the new one, with clean margins.
TEST(WindowBuffer, NoStaleCanvasInTheMarginsAfterAResize) {
    editor::ui::Canvas canvas(720, 420);
    canvas.fill({0, 0, 720, 420}, 0xFF00FF00);
    w::WindowBuffer b;
    // The box comes from the size before the pass and the buffer from the size now, so the two can
    // disagree for one pass, as they do while a window is being resized.
    auto pass = [&](std::int32_t before_w, std::int32_t before_h, std::int32_t now_w, std::int32_t now_h) {
        const w::Letterbox box = w::letterbox(before_w, before_h);
        b.fit(now_w, now_h, box);
        editor::blit_scaled(canvas, b.rgba, now_w, now_h, box.ox, box.oy, box.k);
    };
    pass(720, 420, 720, 420);
    pass(720, 420, 1600, 900);  // the resize pass
    // The size is the same as in the pass before, but the box moves from scale 1 at (0, 0) to
    // scale 2 at (80, 30). That change alone has to clear the buffer; otherwise the small picture
    // would still show in the new margins.
    pass(1600, 900, 1600, 900);
    auto pixel = [&](int x, int y) {
        std::uint32_t v;
        std::memcpy(&v, b.rgba.data() + (static_cast<std::size_t>(y) * 1600 + x) * 4, 4);
        return v;
    };
    // Both margin points lie within the 720 by 420 area that the resize pass painted green, so
    // they catch leftovers. The picture runs from (80, 30) up to but not including (80 + 1440, 30
    // + 840) = (1520, 870).
    EXPECT_EQ(pixel(79, 100), w::MARGIN) << "left margin";
    EXPECT_EQ(pixel(100, 29), w::MARGIN) << "top margin";
    EXPECT_EQ(pixel(80, 30), 0xFF00FF00u);
    EXPECT_EQ(pixel(1520, 870), w::MARGIN);
}

TEST(Keys, VirtualKeysToKeyCodes) {
    struct Case {
        std::uint32_t vk;
        std::uint32_t code;
    };
    // Letters become lower case because Shift travels separately in the event. Both minus keys
    // give the same code, while the two plus keys differ: the number pad's gives '+', the main one
    // its unshifted '='.
    const Case cases[] = {
        {'A', 'a'},           {'Z', 'z'},          {'0', '0'},          {'9', '9'},
        {vk::BACK, key::BACKSPACE}, {vk::DEL, key::DEL}, {vk::RETURN, key::ENTER}, {vk::ESCAPE, key::ESCAPE},
        {vk::TAB, key::TAB},  {vk::LEFT, key::LEFT}, {vk::RIGHT, key::RIGHT}, {vk::UP, key::UP},
        {vk::DOWN, key::DOWN}, {vk::HOME, key::HOME}, {vk::END, key::END},
        {vk::ADD, '+'},       {vk::SUBTRACT, '-'}, {vk::OEM_MINUS, '-'}, {vk::OEM_PLUS, '='},
        {vk::NUMPAD0 + 5, key::OTHER}, {vk::F1, key::OTHER}, {vk::SHIFT, key::OTHER}, {vk::CONTROL, key::OTHER},
        {0xBA, key::OTHER},   {'a', key::OTHER},  // 0x61 is VK_NUMPAD1, not a letter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        EXPECT_EQ(w::key_of_vk(c.vk), c.code);
    }
}

// Runs one message on an empty queue, so what comes back is that message's events alone. The
// reaction goes out through the pointer if there is one.
std::vector<EditorEvent> events_of(std::uint32_t message, std::uint64_t wparam, std::int64_t lparam,
                                   w::Modifiers mods = {}, w::Reaction* reaction = nullptr) {
    std::vector<EditorEvent> q;
    const w::Reaction r = w::on_message(q, message, wparam, lparam, mods);
    if (reaction) *reaction = r;
    return q;
}

// Packs x into the low 16 bits and y into the next 16, as Windows does for mouse messages. The
// casts to 16 bits matter for negative values: -3 becomes 0xFFFD, while without the cast its sign
// bits would run over y. The receiver has to read both halves as signed.
std::int64_t position(int x, int y) {
    return static_cast<std::int64_t>(static_cast<std::uint16_t>(x)) | (static_cast<std::int64_t>(static_cast<std::uint16_t>(y)) << 16);
}

TEST(Messages, EachMessageGivesItsEventsAndReaction) {
    struct Case {
        const char* rule;
        std::uint32_t message;
        std::uint64_t wparam;
        std::int64_t lparam;
        w::Modifiers mods;
        std::vector<EditorEvent> events;
        w::Reaction reaction;
    };
    // A button message gives its position first, so the press is judged where it happened and not
    // at the last move. Of the wheel's delta, held in the high half of wparam, only the sign
    // counts: +240 is one notch, and 0 goes with the negatives. Ctrl drops even a printable
    // character, so a shortcut types nothing, and Backspace arrives as a key only, not as a
    // character too.
    const Case cases[] = {
        {"destroy", msg::DESTROY, 0, 0, {}, {EditorEvent::of(EventKind::Destroyed)}, w::Reaction::Done},
        {"size", msg::SIZE, 0, position(100, 50), {}, {EditorEvent::of(EventKind::Resized)}, w::Reaction::Done},
        {"paint validates and draws nothing", msg::PAINT, 0, 0, {}, {}, w::Reaction::Validate},
        {"close queues a request and keeps the window", msg::CLOSE, 0, 0, {}, {EditorEvent::of(EventKind::CloseRequested)}, w::Reaction::Done},
        {"Shift itself is another key with Shift held", msg::KEYDOWN, vk::SHIFT, 0, {false, true}, {EditorEvent::key(key::OTHER, false, true)}, w::Reaction::Done},
        {"A with Shift is a with Shift", msg::KEYDOWN, 'A', 0, {false, true}, {EditorEvent::key('a', false, true)}, w::Reaction::Done},
        {"S with Ctrl", msg::KEYDOWN, 'S', 0x401F0001, {true, false}, {EditorEvent::key('s', true, false)}, w::Reaction::Done},
        {"only the low 16 bits name the key", msg::KEYDOWN, 0x10008, 0, {}, {EditorEvent::key(key::BACKSPACE)}, w::Reaction::Done},
        {"a typed capital", msg::CHAR, 0x41, 0, {false, true}, {EditorEvent::typed(U'A')}, w::Reaction::Done},
        {"a typed character with Ctrl is dropped", msg::CHAR, 0x13, 0, {true, false}, {}, w::Reaction::Done},
        {"a printable character with Ctrl is dropped", msg::CHAR, 'a', 0, {true, false}, {}, w::Reaction::Done},
        {"Backspace's character is below 32", msg::CHAR, 0x08, 0, {}, {}, w::Reaction::Done},
        {"DEL and C1 are dropped", msg::CHAR, 0x9F, 0, {}, {}, w::Reaction::Done},
        {"a surrogate half is dropped", msg::CHAR, 0xD83D, 0, {}, {}, w::Reaction::Done},
        {"non-breaking space passes", msg::CHAR, 0xA0, 0, {}, {EditorEvent::typed(0xA0)}, w::Reaction::Done},
        {"a move", msg::MOUSEMOVE, 0, position(300, 200), {}, {EditorEvent::mouse_window(300, 200)}, w::Reaction::Done},
        {"a captured move left of and above the window", msg::MOUSEMOVE, 0, position(-3, -70), {}, {EditorEvent::mouse_window(-3, -70)}, w::Reaction::Done},
        {"left down: position, then the button; capture", msg::LBUTTONDOWN, 1, position(5, 6), {},
         {EditorEvent::mouse_window(5, 6), EditorEvent::mouse_button(1, true)}, w::Reaction::Capture},
        {"left up: position, then the button; release", msg::LBUTTONUP, 0, position(7, 8), {},
         {EditorEvent::mouse_window(7, 8), EditorEvent::mouse_button(1, false)}, w::Reaction::ReleaseCapture},
        {"middle down", msg::MBUTTONDOWN, 0, position(1, 2), {}, {EditorEvent::mouse_window(1, 2), EditorEvent::mouse_button(2, true)}, w::Reaction::Capture},
        {"right up", msg::RBUTTONUP, 0, position(1, 2), {}, {EditorEvent::mouse_window(1, 2), EditorEvent::mouse_button(3, false)}, w::Reaction::ReleaseCapture},
        {"wheel delta 0 is toward the user", msg::MOUSEWHEEL, 0, 0, {}, {EditorEvent::wheel(1)}, w::Reaction::Done},
        {"a negative delta is one notch toward the user", msg::MOUSEWHEEL, std::uint64_t{0xFF88} << 16, 0, {}, {EditorEvent::wheel(1)}, w::Reaction::Done},
        {"+240 is one notch away, not two", msg::MOUSEWHEEL, std::uint64_t{240} << 16, position(9, 9), {}, {EditorEvent::wheel(-1)}, w::Reaction::Done},
        {"key up goes to the default", 0x0101, 'A', 0, {}, {}, w::Reaction::Default},
        {"Alt keys go to the default", 0x0104, 'A', 0, {}, {}, w::Reaction::Default},
        {"double clicks are not asked for", 0x0203, 0, 0, {}, {}, w::Reaction::Default},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        w::Reaction reaction{};
        // Compares whole lists, so an extra event or the wrong order fails as well as a missing
        // one.
        EXPECT_EQ(events_of(c.message, c.wparam, c.lparam, c.mods, &reaction), c.events);
        EXPECT_EQ(reaction, c.reaction);
    }
}

}  // namespace
