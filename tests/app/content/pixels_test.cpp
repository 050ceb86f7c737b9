// The pixel editor: the document's puts, mask, undo and redo; the canvas widget's tools, strokes, flood
// fill, eyedropper, zoom, pan, grid and drawing; the shortcuts; the palette of used colours.
#include "app/content/pixels.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

namespace pixels = editor::pixels;
namespace ui = editor::ui;
using editor::EditorEvent;
using pixels::PixelDoc;
using pixels::Tool;

// Colours are 0xAABBGGRR: red sits in the lowest byte and alpha in the highest, so opaque red is
// 0xFF0000FF and opaque blue 0xFFFF0000.
constexpr std::uint32_t RED = 0xFF0000FF, BLUE = 0xFFFF0000, GREEN = 0xFF00FF00, CLEAR = 0;

// Builds an image from colours listed row by row, writing the lowest byte first so memory holds
// red, green, blue, alpha. The final resize sets the length to w * h * 4 bytes: pixels left out of
// the list become transparent zeros, so an empty list gives a wholly clear image, and surplus ones
// are cut off.
art::Image image_of(std::int32_t w, std::int32_t h, std::initializer_list<std::uint32_t> px) {
    art::Image img{{}, w, h};
    for (std::uint32_t p : px)
        for (int i = 0; i < 4; ++i) img.pixels.push_back(static_cast<std::uint8_t>(p >> (8 * i)));
    img.pixels.resize(static_cast<std::size_t>(w * h * 4), 0);
    return img;
}

// Reads the document row by row in the order that `image_of` takes, so expected lists can be laid
// out alike. The loops stay inside the image, which is why the result of `get` is dereferenced
// without a test.
std::vector<std::uint32_t> colours(const PixelDoc& d) {
    std::vector<std::uint32_t> out;
    for (std::int32_t y = 0; y < d.image.height; ++y)
        for (std::int32_t x = 0; x < d.image.width; ++x) out.push_back(*d.get(x, y));
    return out;
}

// Reads one canvas pixel as a 32-bit value; memcpy avoids reading a byte buffer through a wider
// pointer. There is no bounds check, so x and y must lie on the canvas, and comparing with the
// colour constants relies on a little-endian machine.
std::uint32_t px(const ui::Canvas& c, int x, int y) {
    std::uint32_t v;
    std::memcpy(&v, c.pixels.data() + (static_cast<std::size_t>(y) * c.width + x) * 4, 4);
    return v;
}

// ---------------------------------------------------------------------------------------------------
// The document

TEST(PixelDoc, PutStoresTransparentAsZeroAndReportsOnlyRealChanges) {
    PixelDoc d(image_of(3, 1, {RED, CLEAR, CLEAR}));
    // The area covers columns 0 and 1, which leaves column 2 inside the image but locked.
    d = std::move(d).with_limits(std::vector<pixels::Area>{{0, 0, 2, 1}});
    struct Case {
        const char* rule;
        std::int32_t x, y;
        std::uint32_t colour;
        bool changed;
        std::vector<std::uint32_t> after;
    };
    // The rows run in order on one document, so each `after` includes the changes of the rows
    // before it: the "same colour again" row is no change only because the row above it has just
    // put BLUE there.
    const Case cases[] = {
        {"alpha 0 with red stores 0", 0, 0, 0x000000FF, true, {CLEAR, CLEAR, CLEAR}},
        {"the first put of a colour changes the pixel", 1, 0, BLUE, true, {CLEAR, BLUE, CLEAR}},
        {"the same colour again is no change", 1, 0, BLUE, false, {CLEAR, BLUE, CLEAR}},
        {"a locked pixel does not change", 2, 0, BLUE, false, {CLEAR, BLUE, CLEAR}},
        {"outside the image nothing happens", 3, 0, BLUE, false, {CLEAR, BLUE, CLEAR}},
        {"a negative position is outside", -1, 0, BLUE, false, {CLEAR, BLUE, CLEAR}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(d.put(c.x, c.y, c.colour), c.changed);
        EXPECT_EQ(colours(d), c.after);
    }
    EXPECT_EQ(d.version, 0u) << "put counts nothing itself";
    EXPECT_FALSE(d.dirty);
    EXPECT_FALSE(d.get(3, 0));
}

TEST(PixelDoc, ATransparentPixelCountsAsZeroWhateverItsColourBytes) {
    // Images read from files may hold colour bytes under alpha 0; erasing such a pixel changes nothing.
    constexpr std::uint32_t HIDDEN_RED = 0x000000FF;
    // The comparison in `put` treats alpha 0 as the value 0 on both sides, while `get` still
    // returns the raw bytes. Pixel 0 therefore stays 0x000000FF after two refused puts, and
    // changes only once an opaque colour arrives.
    PixelDoc d(image_of(2, 1, {HIDDEN_RED, RED}));
    EXPECT_FALSE(d.put(0, 0, CLEAR));
    EXPECT_FALSE(d.put(0, 0, 0x00FF0000)) << "another transparent colour is the same pixel";
    EXPECT_EQ(*d.get(0, 0), HIDDEN_RED) << "the stored bytes stay";
    EXPECT_TRUE(d.put(0, 0, RED));

    // A stroke of the eraser over such a pixel makes no undo step and leaves the doc clean.
    PixelDoc e(image_of(2, 1, {HIDDEN_RED, RED}));
    pixels::PixelView view;
    view.zoom = 10;
    ui::Ui u;
    ui::Canvas canvas(40, 20);
    auto frame = [&](std::initializer_list<EditorEvent> events) {
        u.begin_frame();
        for (const EditorEvent& ev : events) u.input.add(ev);
        pixels::canvas(u, canvas, {0, 0, 40, 20}, e, view, Tool::Eraser, RED, {});
        u.end_frame();
    };
    // The press and the release come in separate frames, so the stroke is held open across a frame
    // boundary before it ends with nothing to record.
    frame({EditorEvent::mouse_canvas(5, 5), EditorEvent::mouse_button(1, true)});
    frame({EditorEvent::mouse_button(1, false)});
    EXPECT_TRUE(e.undo.empty());
    EXPECT_EQ(e.version, 0u);
    EXPECT_FALSE(e.dirty);
}

TEST(PixelDoc, LimitsMakeExactlyThePixelsOfTheAreasEditable) {
    // Areas are x, y, width, height and are clipped to the image. The first covers -1..0 both
    // ways, leaving only pixel (0, 0); the second starts at (3, 1) and leaves column 3 of rows 1
    // and 2. The last two have a zero width and a negative height, so they unlock nothing.
    PixelDoc d = PixelDoc(image_of(4, 3, {})).with_limits(std::vector<pixels::Area>{{-1, -1, 2, 2}, {3, 1, 5, 5}, {1, 1, 0, 3}, {2, 0, 1, -1}});
    std::string got;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) got += d.editable(x, y) ? '#' : '.';
        got += '/';
    }
    EXPECT_EQ(got, "#.../...#/...#/");
}

TEST(PixelDoc, UndoKeepsTheLast200StepsAndANewChangeEmptiesRedo) {
    PixelDoc d(image_of(1, 1, {CLEAR}));
    // The copy must be taken before `put`, because `push_undo` stores the pixels as they were
    // before the change. Step i leaves the colour 0xFF000000 + i, so the pixel's value tells which
    // state is showing. The 201st push drops the oldest snapshot, the clear image.
    for (std::uint32_t i = 1; i <= 201; ++i) {
        std::vector<std::uint8_t> before = d.image.pixels;
        d.put(0, 0, 0xFF000000u | i);
        d.push_undo(std::move(before));
    }
    EXPECT_EQ(d.undo.size(), 200u);
    EXPECT_EQ(d.version, 201u);
    EXPECT_TRUE(d.dirty);
    int undone = 0;
    while (d.undo_last()) ++undone;
    EXPECT_EQ(undone, 200);
    EXPECT_EQ(*d.get(0, 0), 0xFF000001u) << "the state after the first step; the one before it is gone";
    EXPECT_EQ(d.redo.size(), 200u);
    // Redo walks forward from state 1 to state 2, which leaves 199 redo steps for the next change
    // to discard.
    ASSERT_TRUE(d.redo_last());
    EXPECT_EQ(*d.get(0, 0), 0xFF000002u);
    std::vector<std::uint8_t> before = d.image.pixels;
    d.put(0, 0, RED);
    d.push_undo(std::move(before));
    EXPECT_TRUE(d.redo.empty()) << "a new change empties redo";
    EXPECT_FALSE(d.redo_last());
    // The flag is cleared by hand so that the undo below has to set it again. Undo also moves
    // `version` forward instead of back to an earlier number, so code that compares versions
    // notices an undo as a change.
    d.dirty = false;
    const std::uint64_t v = d.version;
    ASSERT_TRUE(d.undo_last());
    EXPECT_TRUE(d.dirty);
    EXPECT_EQ(d.version, v + 1);
}

TEST(FloodFill, FillsTheFourConnectedRegionOfTheStartColourAndStopsAtLockedPixels) {
    const std::uint32_t R = RED, B = BLUE, T = 0x00123456;  // T: a transparent pixel with colour bytes
    struct Case {
        const char* rule;
        art::Image image;
        std::vector<pixels::Area> limits;  // none: all editable
        std::int32_t x, y;
        std::uint32_t colour;
        std::size_t changed;
        std::vector<std::uint32_t> after;
    };
    // In the first case the fill from (0, 0) reaches (1, 0) and (0, 1), which makes 3; the red
    // pixels at the lower right touch that region only through a corner. In the second, pixel 3 is
    // editable and red, but locked pixel 2 cuts it off, so the count is 2. In the third, the start
    // is CLEAR and its neighbour T matches because both have alpha 0.
    const Case cases[] = {
        {"a region and not its diagonal neighbour", image_of(3, 3, {R, R, B, R, B, R, B, R, R}), {}, 0, 0, GREEN, 3,
         {GREEN, GREEN, B, GREEN, B, R, B, R, R}},
        {"the fill stops at locked pixels", image_of(4, 1, {R, R, R, R}), {{0, 0, 2, 1}, {3, 0, 1, 1}}, 0, 0, GREEN, 2,
         {GREEN, GREEN, R, R}},
        {"the start colour's transparent pixels count as 0", image_of(3, 1, {T, CLEAR, R}), {}, 1, 0, B, 2, {B, B, R}},
        {"the colour already there does nothing", image_of(2, 1, {R, R}), {}, 0, 0, R, 0, {R, R}},
        {"a locked start does nothing", image_of(2, 1, {R, R}), {{1, 0, 1, 1}}, 0, 0, GREEN, 0, {R, R}},
        {"filling with transparent clears", image_of(2, 1, {R, R}), {}, 1, 0, 0x00FFFFFF, 2, {CLEAR, CLEAR}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        PixelDoc d(c.image);
        // With an empty list `with_limits` is not called at all, so the document keeps its initial
        // state, in which the whole image is editable.
        if (!c.limits.empty()) d = std::move(d).with_limits(c.limits);
        EXPECT_EQ(pixels::flood_fill(d, c.x, c.y, c.colour), c.changed);
        EXPECT_EQ(colours(d), c.after);
    }
}

// ---------------------------------------------------------------------------------------------------
// The canvas widget
//
// The widget at (10, 10, 100, 80) with the image's corner at pan (4, 4), zoom 9: image pixel (x, y) is the
// cell (14 + 9x, 14 + 9y); `centre` gives its middle.

const ui::Rect R{10, 10, 100, 80};

// A cell is 9 canvas pixels wide, so adding 4 to its corner gives the middle: centre(0, 0) is (18,
// 18) and centre(4, 2) is (54, 36). This holds only while the view keeps zoom 9 and pan (4, 4);
// tests that change either use plain canvas positions.
ui::Point centre(int x, int y) { return {14 + 9 * x + 4, 14 + 9 * y + 4}; }

// The state for driving the widget one frame at a time. The input, document and view live on
// between calls, so a stroke or a pan can start in one frame and end in a later one. The canvas is
// larger than the widget, which lets tests check that nothing is drawn outside it.
struct Bench {
    ui::Ui ui;
    ui::Canvas canvas{200, 150};
    PixelDoc doc;
    pixels::PixelView view;
    Tool tool = Tool::Pencil;
    std::uint32_t colour = GREEN;
    std::vector<pixels::Overlay> overlays;

    explicit Bench(art::Image img) : doc(std::move(img)) {
        view.zoom = 9;
        view.pan = {4, 4};
    }

    // One frame with these events; gives the canvas's result.
    std::optional<std::uint32_t> frame(std::initializer_list<EditorEvent> events = {}) {
        // Events are queued before the frame begins and keep their order. `frame_at` queues its
        // mouse move ahead of them, so a button press in the same call lands at the new position.
        for (const EditorEvent& e : events) ui.input.add(e);
        ui.begin_frame();
        auto r = pixels::canvas(ui, canvas, R, doc, view, tool, colour, overlays);
        ui.end_frame();
        return r;
    }
    std::optional<std::uint32_t> frame_at(ui::Point p, std::initializer_list<EditorEvent> events = {}) {
        ui.input.add(EditorEvent::mouse_canvas(p.x, p.y));
        return frame(events);
    }
};

// Mouse buttons are numbered 1 for left, 2 for middle and 3 for right; the flag is true for a
// press and false for a release.
const EditorEvent LEFT_DOWN = EditorEvent::mouse_button(1, true), LEFT_UP = EditorEvent::mouse_button(1, false);
const EditorEvent RIGHT_DOWN = EditorEvent::mouse_button(3, true), RIGHT_UP = EditorEvent::mouse_button(3, false);
const EditorEvent MID_DOWN = EditorEvent::mouse_button(2, true), MID_UP = EditorEvent::mouse_button(2, false);

TEST(Canvas, AStrokeDrawsALineAcrossFramesAndIsOneUndoStep) {
    Bench b(image_of(5, 3, {}));
    b.frame_at(centre(0, 0), {LEFT_DOWN});
    EXPECT_EQ(*b.doc.get(0, 0), GREEN) << "the press paints at once";
    EXPECT_TRUE(b.view.stroke);
    // The mouse jumps four columns in one frame, so the widget has to join the last position to
    // the new one; painting only under the mouse would leave gaps. The line has one pixel in each
    // column: column 0 in row 0, columns 1 and 2 in row 1, columns 3 and 4 in row 2.
    b.frame_at(centre(4, 2));  // dragged: the line from (0, 0) to (4, 2)
    b.frame_at(centre(4, 2), {LEFT_UP});
    EXPECT_FALSE(b.view.stroke);
    const std::uint32_t G = GREEN;
    EXPECT_EQ(colours(b.doc), (std::vector<std::uint32_t>{G, 0, 0, 0, 0, 0, G, G, 0, 0, 0, 0, 0, G, G}));
    EXPECT_EQ(b.doc.undo.size(), 1u) << "one step for the whole stroke";
    EXPECT_FALSE(b.doc.stroke);
    EXPECT_TRUE(b.doc.dirty);
    ASSERT_TRUE(b.doc.undo_last());
    EXPECT_EQ(colours(b.doc), std::vector<std::uint32_t>(15, 0));

    // The eraser, pressed and released in one frame.
    Bench e(image_of(2, 1, {RED, RED}));
    e.tool = Tool::Eraser;
    // A quick click can deliver both events in one frame, and it must still paint, close the
    // stroke and leave its undo step.
    e.frame_at(centre(1, 0), {LEFT_DOWN, LEFT_UP});
    EXPECT_EQ(colours(e.doc), (std::vector<std::uint32_t>{RED, 0}));
    EXPECT_EQ(e.doc.undo.size(), 1u);
}

TEST(Canvas, AStrokeThatChangesNothingAddsNoUndoStep) {
    Bench b(image_of(2, 1, {GREEN, GREEN}));
    b.frame_at(centre(0, 0), {LEFT_DOWN});
    b.frame_at(centre(1, 0));
    // The release closes the stroke, but each `put` on the way found green already there, so no
    // snapshot is kept and `version` stays 0.
    b.frame_at(centre(1, 0), {LEFT_UP});
    EXPECT_TRUE(b.doc.undo.empty());
    EXPECT_EQ(b.doc.version, 0u);
    EXPECT_FALSE(b.doc.stroke);
}

TEST(Canvas, FillIsOneUndoStepAndDoesNothingForTheSameColour) {
    Bench b(image_of(2, 2, {RED, RED, RED, BLUE}));
    b.tool = Tool::Fill;
    b.frame_at(centre(0, 0), {LEFT_DOWN, LEFT_UP});
    EXPECT_EQ(colours(b.doc), (std::vector<std::uint32_t>{GREEN, GREEN, GREEN, BLUE}));
    EXPECT_EQ(b.doc.undo.size(), 1u);
    EXPECT_EQ(b.doc.version, 1u);
    b.frame_at(centre(1, 0), {LEFT_DOWN, LEFT_UP});
    EXPECT_EQ(b.doc.undo.size(), 1u) << "green on green: nothing";
    // The widget starts at (10, 10), so a press at (5, 5) is not its own and must not fill.
    b.frame_at({5, 5}, {LEFT_DOWN, LEFT_UP});  // outside the widget
    EXPECT_EQ(b.doc.undo.size(), 1u);
}

TEST(Canvas, TheRightButtonAndThePickerPickTheStoredValue) {
    const std::uint32_t T = 0x00ABCDEF;  // transparent, colour bytes kept from the file
    Bench b(image_of(2, 1, {RED, T}));
    EXPECT_EQ(b.frame_at(centre(0, 0), {RIGHT_DOWN, RIGHT_UP}), RED) << "with the pencil as the tool";
    EXPECT_EQ(b.doc.undo.size(), 0u);
    EXPECT_EQ(colours(b.doc), (std::vector<std::uint32_t>{RED, T}));
    // The pick returns the raw bytes 0x00ABCDEF, not the 0 that `put` would store for such a
    // colour.
    EXPECT_EQ(b.frame_at(centre(1, 0), {RIGHT_DOWN, RIGHT_UP}), T);
    b.tool = Tool::Picker;
    EXPECT_EQ(b.frame_at(centre(0, 0), {LEFT_DOWN, LEFT_UP}), RED);
    // centre(5, 0) is (63, 18): still inside the widget, but past the image's two columns, so
    // there is no pixel to return.
    EXPECT_FALSE(b.frame_at(centre(5, 0), {LEFT_DOWN, LEFT_UP})) << "off the image";
    EXPECT_FALSE(b.frame_at(centre(0, 0))) << "no press, no pick";
}

TEST(Canvas, TheWheelZoomsAboutTheMouseWithin1To32) {
    struct Case {
        const char* rule;
        std::int32_t zoom;
        std::int32_t wheel;
        std::int32_t result;
    };
    // Each wheel step changes the zoom by 1 and a negative count zooms in: 9 - (-2) = 11 and 9 - 3
    // = 6. The last two cases push against the ends of the range.
    const Case cases[] = {
        {"away from the user zooms in", 9, -2, 11},
        {"toward the user zooms out", 9, 3, 6},
        {"32 stays 32", 32, -1, 32},
        {"1 stays 1", 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Bench b(image_of(4, 4, {}));
        b.view.zoom = c.zoom;
        b.frame_at({40, 50}, {EditorEvent::wheel(c.wheel)});
        EXPECT_EQ(b.view.zoom, c.result);
        // The image point under the mouse stays there (to within a pixel).
        const double before = (40.0 - 14) / c.zoom, after = (40.0 - 10 - b.view.pan.x) / b.view.zoom;
        // `before` subtracts 14, the widget's x of 10 plus the starting pan of 4; `after` uses the
        // pan that the zoom has adjusted. The allowed error of 1 / zoom image pixels is one canvas
        // pixel.
        EXPECT_NEAR(before, after, 1.0 / b.view.zoom);
    }
    Bench edited(image_of(4, 4, {}));
    // Setting both the focus and the edit text puts the interface in the state of a text field
    // being edited, in which the wheel must leave the zoom alone.
    edited.ui.focus = 1;
    edited.ui.edit = "x";
    edited.frame_at({40, 50}, {EditorEvent::wheel(-1)});
    EXPECT_EQ(edited.view.zoom, 9) << "not while a text field is edited";
}

TEST(Canvas, TheMiddleButtonPansAlsoOutsideTheWidget) {
    Bench b(image_of(4, 4, {}));
    b.frame_at({50, 50}, {MID_DOWN});
    EXPECT_TRUE(b.view.panning);
    b.frame_at({150, 140});  // outside the widget, still held
    // The mouse moved by (100, 90) from the press, so the pan goes from (4, 4) to (104, 94). Once
    // a pan has begun, it follows the mouse beyond the widget's edge.
    EXPECT_EQ(b.view.pan, (ui::Point{104, 94}));
    b.frame_at({160, 140}, {MID_UP});
    EXPECT_FALSE(b.view.panning);
    // The last move, from x 150 to 160, came in the same frame as the release and is not added to
    // the pan.
    EXPECT_EQ(b.view.pan, (ui::Point{104, 94}));
}

TEST(Canvas, DrawsCellsGridLockedPixelsAndOnlyInsideTheWidget) {
    Bench b(image_of(3, 2, {RED, CLEAR, 0x80FFFFFF, CLEAR, CLEAR, CLEAR}));
    b.doc = std::move(b.doc).with_limits(std::vector<pixels::Area>{{0, 0, 2, 2}});
    b.canvas.fill({0, 0, 200, 150}, 0xFF010203);
    b.view.zoom = 5;
    b.view.grid = true;
    // The mouse is parked at (195, 5), outside the widget, so that no hover outline covers the
    // pixels being checked. The other drawing checks do the same.
    b.frame_at({195, 5});
    // zoom 5: no grid. Cell (0, 0) red; cell (1, 0) the odd checker; (2, 0) is locked: its dark look
    // with the diagonal (bottom-left to top-right), the white half blended over it.
    EXPECT_EQ(px(b.canvas, 14, 14), RED);
    EXPECT_EQ(px(b.canvas, 19, 14), pixels::CHECK_ODD);
    EXPECT_EQ(px(b.canvas, 14, 19), pixels::CHECK_ODD);
    EXPECT_EQ(px(b.canvas, 19, 19), pixels::CHECK_EVEN);
    // At zoom 5 column 2 covers x 24..28 and row 1 covers y 19..23. The diagonal runs from (24,
    // 23) up to (28, 19), so (25, 19) is off it and shows the plain locked colour.
    EXPECT_EQ(px(b.canvas, 25, 19), pixels::LOCKED) << "row 1, column 2: locked and clear";
    EXPECT_EQ(px(b.canvas, 24, 23), pixels::LOCKED_LINE) << "the diagonal's lower-left pixel";
    EXPECT_EQ(px(b.canvas, 28, 19), pixels::LOCKED_LINE) << "the diagonal's upper-right pixel";
    EXPECT_EQ(px(b.canvas, 50, 50), pixels::BACKDROP);
    EXPECT_EQ(px(b.canvas, 10, 10), 0xFF5C4F4Au) << "the widget's outline";
    EXPECT_EQ(px(b.canvas, 9, 9), 0xFF010203u) << "outside the widget nothing changes";
    EXPECT_EQ(px(b.canvas, 110, 50), 0xFF010203u);

    b.view.zoom = 6;
    b.frame_at({195, 5});
    // zoom 6: the cell edges darkened to 215/255; cell (0, 0) is 14..19, so column 20 is the next line.
    EXPECT_EQ(px(b.canvas, 14, 16), 0xFF0000D7u) << "red on the first grid column";
    EXPECT_EQ(px(b.canvas, 15, 16), RED);
    // Each grid line scales the red byte by 215 / 255 with the fraction dropped: 255 becomes 215
    // (0xD7), then 215 * 215 / 255 gives 181 (0xB5).
    EXPECT_EQ(px(b.canvas, 14, 14), 0xFF0000B5u) << "darkened twice where lines cross: 255 * 215 / 255 * 215 / 255";
    b.view.grid = false;
    b.frame_at({195, 5});
    EXPECT_EQ(px(b.canvas, 14, 16), RED);

    // Panned so that the image runs past the widget: nothing of it outside.
    b.view.zoom = 32;
    // The image's corner is now at (70, 60) and its cells are 32 wide, so column 1 spans x
    // 102..133 and crosses the widget's last column, 109. The point (115, 70) would show that cell
    // if drawing were not clipped.
    b.view.pan = {60, 50};
    b.frame_at({195, 5});
    EXPECT_EQ(px(b.canvas, 115, 70), 0xFF010203u);
    EXPECT_EQ(px(b.canvas, 60, 95), 0xFF010203u);
    EXPECT_EQ(px(b.canvas, 100, 88), RED);
}

// Each cell of the widget is its background (the checker, or with limits the locked pattern) with its
// pixel laid over it by the canvas's rule, whatever the zoom, the pan (cells cut by the widget's edge)
// and the pixels' alpha; around the cells the backdrop, and the widget's outline on its edge.
TEST(Canvas, EveryCellIsItsBackgroundWithItsPixelOverIt) {
    // 7 x 5 pixels of every kind of alpha, varied; the cells of the left three columns are editable.
    art::Image img{{}, 7, 5};
    for (std::uint32_t i = 0; i < 35; ++i) {
        // Alpha cycles through 0, 255, 128 and 37. The rows are 7 wide, not a multiple of 4, so
        // the kinds shift from row to row and fall on both editable and locked columns.
        const std::uint32_t a = i % 4 == 0 ? 0 : i % 4 == 1 ? 255 : i % 4 == 2 ? 128 : 37;
        const std::uint32_t c = (a << 24) | ((i * 53) & 0xFF) << 16 | ((i * 91) & 0xFF) << 8 | ((i * 17 + 5) & 0xFF);
        for (int k = 0; k < 4; ++k) img.pixels.push_back(static_cast<std::uint8_t>(c >> (8 * k)));
    }
    // The expected blend, worked out apart from the widget. Each channel is mixed in integers with
    // the fraction dropped and the result is opaque: 255 at alpha 128 over 10 gives (255 * 128 +
    // 10 * 127) / 255 = 132. The pixels are compared exactly, so a change to the widget's rounding
    // must be matched here.
    const auto over = [](std::uint32_t under, std::uint32_t colour) {
        const std::uint32_t a = colour >> 24;
        if (a == 255) return colour;
        if (a == 0) return under;
        std::uint32_t out = 0xFF000000u;
        for (int ch = 0; ch < 3; ++ch) {
            const std::uint32_t s = (colour >> (8 * ch)) & 0xFF, d = (under >> (8 * ch)) & 0xFF;
            out |= ((s * a + d * (255 - a)) / 255) << (8 * ch);
        }
        return out;
    };
    struct Case {
        std::int32_t zoom;
        ui::Point pan;
        bool limits;
    };
    for (const Case& k : {Case{1, {4, 4}, false}, Case{3, {-4, 7}, true}, Case{9, {4, 4}, true}, Case{13, {-20, -9}, false},
                          Case{32, {30, -40}, true}}) {
        SCOPED_TRACE(testing::Message() << "zoom " << k.zoom << " pan " << k.pan.x << "," << k.pan.y);
        Bench b(img);
        // The limits are set on the document in each case, but `view.limits` decides whether they
        // are shown: with it off, columns 3 and up are expected to have the ordinary checker.
        b.doc = std::move(b.doc).with_limits(std::vector<pixels::Area>{{0, 0, 3, 5}});
        b.view.zoom = k.zoom;
        b.view.pan = k.pan;
        b.view.limits = k.limits;
        // The grid is off because the expected picture below does not model its darkened lines.
        b.view.grid = false;
        b.canvas.fill({0, 0, 200, 150}, 0xFF010203);
        b.frame_at({195, 5});
        const std::int32_t z = k.zoom, ox = R.x + k.pan.x, oy = R.y + k.pan.y;
        for (std::int32_t y = 0; y < 150; ++y)
            for (std::int32_t x = 0; x < 200; ++x) {
                std::uint32_t want = 0xFF010203;
                if (R.contains(x, y)) {
                    want = pixels::BACKDROP;
                    // Integer division rounds toward zero, so a point one pixel left of the image
                    // would give -1 / 9 = 0 and pass for column 0. Negative offsets are therefore
                    // sent to -1 first.
                    const std::int32_t cx = x - ox < 0 ? -1 : (x - ox) / z, cy = y - oy < 0 ? -1 : (y - oy) / z;
                    if (cx >= 0 && cy >= 0 && cx < 7 && cy < 5) {
                        const bool locked = k.limits && cx >= 3;
                        const std::int32_t ix = x - ox - cx * z, iy = y - oy - cy * z;
                        // The checker goes by the parity of column plus row. On a locked cell the
                        // line runs from lower left to upper right: at zoom 9 the bottom row, iy =
                        // 8, has it at ix = 0.
                        const std::uint32_t back = !locked ? ((cx + cy) % 2 == 0 ? pixels::CHECK_EVEN : pixels::CHECK_ODD)
                                                   : ix == z - 1 - iy ? pixels::LOCKED_LINE
                                                                      : pixels::LOCKED;
                        want = over(back, *b.doc.get(cx, cy));
                    }
                    // The outline comes last because it covers whatever cell or backdrop lies on
                    // the widget's edge.
                    if (x == R.x || y == R.y || x == R.x + R.w - 1 || y == R.y + R.h - 1) want = 0xFF5C4F4Au;
                }
                // ASSERT stops at the first wrong pixel; EXPECT could report up to 30000 of them
                // for one case.
                ASSERT_EQ(px(b.canvas, x, y), want) << "at " << x << "," << y;
            }
    }
}

TEST(Canvas, TheCellUnderTheMouseIsOutlinedAndNamed) {
    Bench b(image_of(3, 2, {}));
    b.doc = std::move(b.doc).with_limits(std::vector<pixels::Area>{{0, 0, 1, 1}});
    // The frames here are run by hand instead of through `Bench::frame`, so the tooltip and pixels
    // are read before any `end_frame`.
    b.ui.input.add(EditorEvent::mouse_canvas(centre(0, 0).x, centre(0, 0).y));
    b.ui.begin_frame();
    pixels::canvas(b.ui, b.canvas, R, b.doc, b.view, b.tool, b.colour, b.overlays);
    EXPECT_EQ(b.ui.tooltip, "0,0");
    EXPECT_NE(px(b.canvas, 14, 14), pixels::CHECK_EVEN) << "outlined";
    b.ui.input.add(EditorEvent::mouse_canvas(centre(2, 1).x, centre(2, 1).y));
    b.ui.begin_frame();
    pixels::canvas(b.ui, b.canvas, R, b.doc, b.view, b.tool, b.colour, b.overlays);
    EXPECT_EQ(b.ui.tooltip, "2,1");
    EXPECT_EQ(px(b.canvas, 14 + 18, 14 + 9), pixels::HOVER_LOCKED) << "a locked cell's outline";
    // Column (80 - 14) / 9 = 7 lies beyond the image's three, so the name left by the previous
    // frame must be gone.
    b.ui.input.add(EditorEvent::mouse_canvas(80, 80));  // inside the widget, off the image
    b.ui.begin_frame();
    pixels::canvas(b.ui, b.canvas, R, b.doc, b.view, b.tool, b.colour, b.overlays);
    EXPECT_FALSE(b.ui.tooltip);
}

TEST(Canvas, OverlaysShowWithLimits) {
    Bench b(image_of(6, 6, {}));
    // The arm's pivot is pixel (2, 2), its tip row is 4 and its rectangle covers pixels 1..4 both
    // ways. The corner of that rectangle is at 14 + 9 * 1 = 23 on the canvas, and its side is 4 *
    // 9 = 36.
    pixels::Overlay o{"arm", {{2, 2}}, pixels::Tip{true, 4}, {1, 1, 4, 4}, 0xFF00FFFF};
    b.overlays.push_back(o);
    b.view.grid = false;
    b.frame_at({195, 5});
    // The part's rectangle in canvas pixels: (23, 23, 36, 36).
    EXPECT_EQ(px(b.canvas, 23, 40), 0xFF00FFFFu) << "outline";
    EXPECT_EQ(px(b.canvas, 14 + 9 * 2 + 4, 14 + 9 * 2 + 4 + 3), pixels::PIVOT) << "the pivot's cross, arm 3";
    // The tip line lies on the top edge of row 4, at y = 14 + 9 * 4 = 50, and is dashed from the
    // rectangle's left side, so x = 27 is painted and x = 25 is not.
    EXPECT_EQ(px(b.canvas, 23 + 4, 14 + 36), 0xFF00FFFFu) << "a dash of the tip row";
    EXPECT_NE(px(b.canvas, 23 + 2, 14 + 36), 0xFF00FFFFu) << "a gap of the tip row";
    b.view.limits = false;
    b.frame_at({195, 5});
    EXPECT_NE(px(b.canvas, 23, 40), 0xFF00FFFFu) << "hidden with limits off";
}

// ---------------------------------------------------------------------------------------------------
// Shortcuts

TEST(Shortcuts, ToolsUndoRedoAndSwitchesFromTheKeyQueue) {
    struct Case {
        const char* rule;
        std::vector<ui::Key> keys;
        bool editing;
        Tool tool;
        int undo_steps_left;  // of 2
        bool grid, limits;
    };
    // A key is its character, then Ctrl, then Shift. Each case starts with the eraser, two undo
    // steps and both switches on, so rows expecting those values show that a key was ignored.
    // Repeated keys count once in a call: two queued Ctrl+Z leave one step, and two h turn the
    // grid off instead of off and on again.
    const Case cases[] = {
        {"e chooses the eraser", {{'e', false, false}}, false, Tool::Eraser, 2, true, true},
        {"the last of b, e, g, i wins whatever the queue's order", {{'i', false, false}, {'b', false, false}}, false, Tool::Picker, 2, true, true},
        {"Shift does not matter for a tool", {{'g', false, true}}, false, Tool::Fill, 2, true, true},
        {"Ctrl+B is no tool", {{'b', true, false}}, false, Tool::Eraser, 2, true, true},
        {"Ctrl+Z undoes once", {{'z', true, false}, {'z', true, false}}, false, Tool::Eraser, 1, true, true},
        {"Ctrl+Z with a Ctrl+Shift+Z queued redoes only", {{'z', true, false}, {'z', true, true}}, false, Tool::Eraser, 2, true, true},
        {"h and l switch once a frame", {{'h', false, false}, {'h', false, false}, {'l', false, false}}, false, Tool::Eraser, 2, false, false},
        {"nothing while a text field is edited", {{'b', false, false}, {'z', true, false}, {'h', false, false}, {'l', false, false}}, true, Tool::Eraser, 2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        PixelDoc d(image_of(1, 1, {CLEAR}));
        // Makes the two undo steps that the cases count from: clear to red, then red to blue.
        for (std::uint32_t colour : {RED, BLUE}) {
            std::vector<std::uint8_t> before = d.image.pixels;
            d.put(0, 0, colour);
            d.push_undo(std::move(before));
        }
        ui::Ui u;
        u.input.keys = c.keys;
        if (c.editing) {
            u.focus = 5;
            u.edit = "";
        }
        Tool tool = Tool::Eraser;
        pixels::PixelView view;
        view.grid = view.limits = true;
        pixels::shortcuts(u, tool, d, view);
        EXPECT_EQ(tool, c.tool);
        EXPECT_EQ(static_cast<int>(d.undo.size()), c.undo_steps_left);
        EXPECT_EQ(view.grid, c.grid);
        EXPECT_EQ(view.limits, c.limits);
    }
    // Redo after an undo, by Ctrl+Y and by Ctrl+Shift+Z.
    for (const ui::Key redo : {ui::Key{'y', true, false}, ui::Key{'z', true, true}}) {
        PixelDoc d(image_of(1, 1, {CLEAR}));
        std::vector<std::uint8_t> before = d.image.pixels;
        d.put(0, 0, RED);
        d.push_undo(std::move(before));
        // Undoing the only step returns the pixel to clear, so finding RED at the end proves that
        // the key combination redid it.
        d.undo_last();
        ui::Ui u;
        u.input.keys = {redo};
        Tool tool = Tool::Pencil;
        pixels::PixelView view;
        pixels::shortcuts(u, tool, d, view);
        EXPECT_EQ(*d.get(0, 0), RED);
    }
}

// ---------------------------------------------------------------------------------------------------
// Palette

TEST(PaletteOf, MostUsedFirstThenByRedGreenBlue) {
    const std::uint32_t half_red = 0x800000FF, dark = 0xFF000010;
    // The last two pixels have alpha 0, one of them with colour bytes; neither may appear in the
    // palette.
    const art::Image a = image_of(4, 2, {RED, RED, RED, BLUE, BLUE, BLUE, CLEAR, 0x00FFFFFF});
    const art::Image b = image_of(5, 1, {dark, dark, dark, dark, half_red});
    const art::Image* images[] = {&a, &b};
    // dark 4 times; red 3 (+1 translucent, counted as opaque red) = 4, ties by red: dark (0x10) first;
    // blue 3.
    EXPECT_EQ(pixels::palette_of(images), (std::vector<std::uint32_t>{dark, RED, BLUE}));
    // Without the second image the translucent red is not counted, so red falls back to 3 and ties
    // with blue.
    const art::Image* only_a[] = {&a};
    EXPECT_EQ(pixels::palette_of(only_a), (std::vector<std::uint32_t>{BLUE, RED})) << "a tie: blue's red 0 first";
    EXPECT_TRUE(pixels::palette_of({}).empty());
}

}  // namespace
