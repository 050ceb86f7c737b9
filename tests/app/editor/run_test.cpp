// The editor's run loop over a scripted window: the start scale, the folders of the two modes, window
// positions into canvas pixels, the close request with and without unsaved work, the window's end, a
// resize, and the window's failures.
#include "app/editor/run.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "app/pack/files.hpp"
#include "tests/support/files.hpp"
#include "tests/support/project_copy.hpp"

namespace {

namespace fs = std::filesystem;
namespace window = editor::window;
using editor::EditorEvent;
using editor::EventKind;
using editor::PassEnd;

// A window that hands out one scripted batch of events per poll and keeps what it was shown.
struct ScriptWindow : window::EditorWindow {
    std::int32_t w = 1440, h = 840;
    std::deque<std::vector<EditorEvent>> batches;
    std::vector<std::pair<std::int32_t, std::int32_t>> resizes;  // the size after each kind-6 batch
    std::vector<std::vector<std::uint8_t>> shown;
    std::optional<std::string> poll_error, present_error;

    std::pair<std::int32_t, std::int32_t> size() const override { return {w, h}; }
    Result<void> present(std::span<const std::uint8_t> rgba, std::int32_t pw, std::int32_t ph) override {
        if (present_error) return fail(*present_error);
        EXPECT_EQ(rgba.size(), static_cast<std::size_t>(pw) * ph * 4);
        shown.emplace_back(rgba.begin(), rgba.end());
        return {};
    }
    Result<std::vector<EditorEvent>> poll() override {
        if (poll_error) return fail(*poll_error);
        if (batches.empty()) return std::vector<EditorEvent>{};
        std::vector<EditorEvent> out = std::move(batches.front());
        batches.pop_front();
        for (const EditorEvent& e : out)
            if (e.kind == EventKind::Resized && !resizes.empty()) {
                std::tie(w, h) = resizes.front();
                resizes.erase(resizes.begin());
            }
        return out;
    }
};

std::uint32_t pixel(const std::vector<std::uint8_t>& rgba, std::int32_t w, std::int32_t x, std::int32_t y) {
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

struct Loop {
    test_support::ShippedCopy copy;
    editor::Editor ed = editor::Editor::open(copy.root(), copy.root(), std::nullopt, false, 0).value();
    ScriptWindow win;
    window::WindowBuffer buffer;

    Result<PassEnd> pass(std::vector<EditorEvent> events = {}) {
        win.batches.push_back(std::move(events));
        return editor::pass(ed, win, buffer);
    }
};

TEST(EditorStart, TheScaleIsClampedToOneToSixAndTheModeChoosesTheFolder) {
    struct Case {
        std::optional<std::int32_t> given;
        std::int32_t want;
    };
    for (const Case& c : {Case{9, 6}, Case{0, 1}, Case{-3, 1}, Case{std::nullopt, 2}, Case{3, 3}, Case{6, 6}}) {
        SCOPED_TRACE(c.given.value_or(-99));
        EXPECT_EQ(editor::start_scale(c.given), c.want);
    }
    EXPECT_EQ(editor::project_root("/a/assets", false), fs::path("/a/assets"));
    EXPECT_EQ(editor::project_root("/a/assets", true), editor::pack::workshop_root() / "creations");
}

TEST(EditorRunLoop, WindowPositionsBecomeCanvasPixelsByTheLetterboxOfTheSizeBeforeThePoll) {
    Loop l;
    l.win.w = 1600;  // k 2, ox 80, oy 0
    struct Case {
        std::int32_t wx, wy;
        editor::ui::Point want;
    };
    for (const Case& c : {Case{79, 0, {-1, 0}}, Case{83, 5, {1, 2}}, Case{80 + 1439, 839, {719, 419}}}) {
        ASSERT_TRUE(l.pass({EditorEvent::mouse_window(c.wx, c.wy)}));
        EXPECT_EQ(l.ed.ui.input.mouse, c.want);
    }
    // A canvas position goes in as it is.
    ASSERT_TRUE(l.pass({EditorEvent::mouse_canvas(7, 9)}));
    EXPECT_EQ(l.ed.ui.input.mouse, (editor::ui::Point{7, 9}));

    // The picture: margins in the margin colour, the canvas enlarged twice from x 80.
    const std::vector<std::uint8_t>& shown = l.win.shown.back();
    EXPECT_EQ(pixel(shown, 1600, 79, 100), window::MARGIN);
    EXPECT_EQ(pixel(shown, 1600, 1600 - 80, 100), window::MARGIN);
    EXPECT_EQ(pixel(shown, 1600, 80, 40), pixel(l.ed.canvas.pixels, 720, 0, 20));
    EXPECT_EQ(pixel(shown, 1600, 80 + 2 * 5, 2 * 4), pixel(l.ed.canvas.pixels, 720, 5, 4));
}

TEST(EditorRunLoop, AResizeMakesTheBufferAnewButThatPassStillPlacesByTheOldSize) {
    Loop l;
    ASSERT_TRUE(l.pass());
    l.win.resizes.push_back({2200, 1300});  // k 3, ox 20, oy 20
    ASSERT_TRUE(l.pass({EditorEvent::of(EventKind::Resized)}));
    std::vector<std::uint8_t> shown = l.win.shown.back();
    ASSERT_EQ(shown.size(), 2200u * 1300 * 4);
    EXPECT_EQ(pixel(shown, 2200, 0, 0), pixel(l.ed.canvas.pixels, 720, 0, 0));  // old box: k 2 at (0, 0)
    EXPECT_EQ(pixel(shown, 2200, 1440, 100), window::MARGIN);
    ASSERT_TRUE(l.pass());
    shown = l.win.shown.back();
    EXPECT_EQ(pixel(shown, 2200, 0, 0), window::MARGIN);  // the new box, the old picture gone
    EXPECT_EQ(pixel(shown, 2200, 20, 20), pixel(l.ed.canvas.pixels, 720, 0, 0));
}

TEST(EditorRunLoop, ACloseQuitsAfterOneMoreFrameOrWithUnsavedWorkAsksFirst) {
    Loop l;
    ASSERT_TRUE(l.pass({EditorEvent::of(EventKind::CloseRequested)}));
    EXPECT_TRUE(l.ed.quit);
    EXPECT_EQ(l.win.shown.size(), 1u);

    Loop u;
    u.ed.chars.docs[0].dirty = true;
    u.ed.show(editor::Modal{editor::InfoDialog{"open before"}});
    ASSERT_TRUE(u.pass({EditorEvent::of(EventKind::CloseRequested)}));
    EXPECT_FALSE(u.ed.quit);
    ASSERT_TRUE(u.ed.modal);
    ASSERT_EQ(u.ed.modal->index(), 3u);
    EXPECT_EQ(std::get<editor::UnsavedDialog>(*u.ed.modal).pending, (editor::Deferred{editor::Action::Quit, 0}));
}

TEST(EditorRunLoop, TheWindowsEndStopsAtOnceAndWarnsOnlyAboutUnsavedWork) {
    for (bool dirty : {false, true}) {
        SCOPED_TRACE(dirty);
        Loop l;
        l.ed.stages.ground.dirty = dirty;
        testing::internal::CaptureStderr();
        auto end = l.pass({EditorEvent::of(EventKind::Destroyed), EditorEvent::mouse_canvas(50, 60)});
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(end);
        EXPECT_EQ(*end, PassEnd::Stop);
        EXPECT_NE(l.ed.ui.input.mouse, (editor::ui::Point{50, 60}));  // later events are dropped
        EXPECT_TRUE(l.win.shown.empty());
        EXPECT_EQ(err, dirty ? "editor: window gone, unsaved changes are lost\n" : "");
    }
}

TEST(EditorRunLoop, TheWindowsErrorsEndTheLoopWithTheirText) {
    Loop l;
    l.win.poll_error = "poll broke";
    auto r = editor::run(l.ed, l.win);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "poll broke");
    l.win.poll_error.reset();
    l.win.present_error = "present broke";
    r = editor::run(l.ed, l.win);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "present broke");
    // A set quit flag ends the loop before any pass.
    l.ed.quit = true;
    l.win.present_error.reset();
    EXPECT_TRUE(editor::run(l.ed, l.win));
    EXPECT_TRUE(l.win.shown.empty());
}

}  // namespace
