// The editor's run loop over a scripted window: the start scale, the folders of the two modes, window
// positions into canvas pixels, the close request with and without unsaved work, the window's end, a
// resize, the window's failures, and the picture shown in parts: what the window holds after each pass is
// the whole canvas enlarged, and a pass that changes nothing shows nothing; an editor left alone asks for
// no pass while nothing on screen moves, and sleeps until an event or a change on the disk that the tab
// on screen follows.
#include "app/editor/run.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <thread>

#include "app/pack/files.hpp"
#include "tests/support/files.hpp"
#include "tests/support/project_copy.hpp"

namespace editor {
void PrintTo(PassEnd e, std::ostream* os) { *os << (e == PassEnd::Go ? "Go" : e == PassEnd::Idle ? "Idle" : "Stop"); }
}  // namespace editor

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

// One pass of the loop over `ed` with these events in the window; a failed pass is reported and stops.
PassEnd pass_over(editor::Editor& ed, ScriptWindow& win, window::WindowBuffer& buffer,
                  std::vector<EditorEvent> events) {
    win.batches.push_back(std::move(events));
    const Result<PassEnd> end = editor::pass(ed, win, buffer);
    EXPECT_TRUE(end);
    return end ? *end : PassEnd::Stop;
}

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

// A window that keeps the picture it was shown, taking only the parts it is given.
struct PartsWindow : window::EditorWindow {
    std::int32_t w = 1600, h = 900;
    std::deque<std::vector<EditorEvent>> batches;
    std::optional<std::pair<std::int32_t, std::int32_t>> resize;
    std::vector<std::uint8_t> screen;
    int wholes = 0, part_calls = 0;
    std::size_t parts_shown = 0;

    std::pair<std::int32_t, std::int32_t> size() const override { return {w, h}; }
    Result<void> present(std::span<const std::uint8_t> rgba, std::int32_t, std::int32_t) override {
        screen.assign(rgba.begin(), rgba.end());
        ++wholes;
        return {};
    }
    Result<void> present_parts(std::span<const std::uint8_t> rgba, std::int32_t pw, std::int32_t ph,
                               std::span<const editor::ui::Rect> parts) override {
        EXPECT_EQ(screen.size(), rgba.size()) << "parts of a picture of another size";
        ++part_calls;
        parts_shown += parts.size();
        for (const editor::ui::Rect& r : parts) {
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= pw && r.y + r.h <= ph);
            for (std::int32_t y = r.y; y < r.y + r.h; ++y) {
                const std::size_t at = (static_cast<std::size_t>(y) * pw + r.x) * 4;
                std::copy_n(rgba.begin() + at, static_cast<std::size_t>(r.w) * 4, screen.begin() + at);
            }
        }
        return {};
    }
    Result<std::vector<EditorEvent>> poll() override {
        if (batches.empty()) return std::vector<EditorEvent>{};
        std::vector<EditorEvent> out = std::move(batches.front());
        batches.pop_front();
        for (const EditorEvent& e : out)
            if (e.kind == EventKind::Resized && resize) std::tie(w, h) = *std::exchange(resize, std::nullopt);
        return out;
    }
};

TEST(EditorRunLoop, WhatTheWindowHoldsAfterEachPassIsTheWholeCanvasEnlarged) {
    test_support::ShippedCopy copy;
    editor::Editor ed = editor::Editor::open(copy.root(), copy.root(), std::nullopt, false, 0).value();
    PartsWindow win;
    window::WindowBuffer buffer;
    auto mouse = [](int x, int y) { return EditorEvent::mouse_window(80 + 2 * x, 30 + 2 * y); };  // k 2, ox 80, oy 30
    std::vector<std::vector<EditorEvent>> passes = {{}, {}};
    for (int x = 90; x < 420; x += 37) passes.push_back({mouse(x, 7)});  // over the tab buttons
    passes.push_back({mouse(60, 150), EditorEvent::mouse_button(1, true)});  // a stroke on the atlas
    for (int x = 60; x < 200; x += 9) passes.push_back({mouse(x, 150)});
    passes.push_back({EditorEvent::mouse_button(1, false), EditorEvent::of(EventKind::Resized)});  // to 2200 x 1300
    passes.push_back({});
    passes.push_back({EditorEvent::mouse_window(20 + 3 * 600, 20 + 3 * 300)});  // k 3, ox 20, oy 20
    passes.push_back({EditorEvent::of(EventKind::CloseRequested)});  // unsaved: the dialog opens
    passes.push_back({});
    for (std::size_t i = 0; i < passes.size(); ++i) {
        SCOPED_TRACE("pass " + std::to_string(i));
        if (i + 1 < passes.size() && !passes[i].empty() && passes[i].back().kind == EventKind::Resized)
            win.resize = std::pair{2200, 1300};
        win.batches.push_back(passes[i]);
        ASSERT_TRUE(editor::pass(ed, win, buffer));
        // The buffer is the canvas enlarged where the pass placed it, in the margin colour around it.
        window::WindowBuffer whole;
        whole.fit(win.w, win.h, *buffer.placed);
        editor::blit_scaled(ed.canvas, whole.rgba, win.w, win.h, buffer.placed->ox, buffer.placed->oy, buffer.placed->k);
        ASSERT_EQ(buffer.rgba, whole.rgba);
        ASSERT_EQ(win.screen, buffer.rgba);
    }
    EXPECT_EQ(win.wholes, 3) << "the first picture and the two after the resize";
    ASSERT_TRUE(ed.modal);

    // With the preview paused, a pass with no input changes nothing and shows nothing.
    ed.chars.live.paused = true;
    ASSERT_TRUE(editor::pass(ed, win, buffer));
    const std::size_t before = win.parts_shown;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(editor::pass(ed, win, buffer));
    EXPECT_EQ(win.parts_shown, before);
}

// An editor of either mode on private folders: developer mode on a copy of the assets, workshop mode on
// a fresh workshop of its own.
struct Both {
    test_support::ShippedCopy copy;
    test_support::TempDir workshop{"tavvik_run_idle_"};
    editor::Editor open(bool ws) {
        if (!ws) return editor::Editor::open(copy.root(), copy.root(), std::nullopt, false, 0).value();
        return editor::Editor::open(test_support::shipped_dir(), workshop.path() / "creations", std::nullopt, true, 0,
                                    editor::packages::Folders{workshop.path()})
            .value();
    }
};

// Left alone, an editor settles within a few passes unless something on screen moves by itself; then
// every pass is followed by another. After input it passes again until the picture stands still.
TEST(EditorRunLoop, AnEditorLeftAloneAsksForNoPassWhileNothingOnScreenMoves) {
    using editor::Editor;
    using editor::Screen;
    using editor::live::Anim;
    struct Case {
        const char* rule;
        bool workshop;
        std::function<void(Editor&)> setup;
        bool moves;
    };
    const Case cases[] = {
        {"the characters tab with no character open", true, [](Editor&) {}, false},
        {"a character whose preview is paused", false, [](Editor& e) { e.chars.live.paused = true; }, false},
        {"the data view of a character", false, [](Editor& e) { e.chars.view = 1; }, false},
        {"the order view", false, [](Editor& e) { e.chars.view = 2; }, false},
        {"the combos tab with its preview paused", false,
         [](Editor& e) {
             e.screen = Screen::Combos;
             e.combos.live.paused = true;
         },
         false},
        {"the packages tab", true, [](Editor& e) { e.screen = Screen::Packages; }, false},
        {"an info dialog over a tab that stands still", true, [](Editor& e) { e.info("hello"); }, false},
        {"a character standing in its preview", false, [](Editor&) {}, true},
        {"no character open, walking", true,
         [](Editor& e) {
             e.chars.live.anim = Anim::walk();
             e.chars.live.reset();
         },
         true},
        {"no character open, jumping", true,
         [](Editor& e) {
             e.chars.live.anim = Anim::jump();
             e.chars.live.reset();
         },
         true},
        {"no character open, the partner close by", true,
         [](Editor& e) {
             e.chars.live.opponent = true;
             e.chars.live.reset();
         },
         true},
        {"no character open, worn by the player", true, [](Editor& e) { e.chars.outfit_preview = true; }, true},
        {"the terrain tab", false, [](Editor& e) { e.screen = Screen::Terrain; }, true},
        {"the combos tab", false, [](Editor& e) { e.screen = Screen::Combos; }, true},
        {"the combos tab in workshop mode", true, [](Editor& e) { e.screen = Screen::Combos; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Both folders;
        Editor ed = folders.open(c.workshop);
        c.setup(ed);
        ScriptWindow win;
        window::WindowBuffer buffer;
        auto pass = [&](std::vector<EditorEvent> events = {}) { return pass_over(ed, win, buffer, std::move(events)); };
        if (c.moves) {
            for (int i = 0; i < 12; ++i) ASSERT_EQ(pass(), PassEnd::Go) << "pass " << i;
            continue;
        }
        int settled_after = 0;
        while (pass() != PassEnd::Idle && settled_after < 3) ++settled_after;
        EXPECT_LT(settled_after, 3) << "never settles";
        const std::size_t shown = win.shown.size();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(pass(), PassEnd::Idle) << "stays idle";
        EXPECT_EQ(win.shown.size(), shown) << "an idle pass shows nothing";
        // Input brings passes back until the picture stands still again.
        EXPECT_EQ(pass({EditorEvent::mouse_window(2 * 150, 2 * 200)}), PassEnd::Go);
        int after_input = 0;
        while (pass() != PassEnd::Idle && after_input < 3) ++after_input;
        EXPECT_LT(after_input, 3) << "settles again";
    }
}

// A window whose waits take no time: the loop's calls are counted, and each wait for input hands over the
// next scripted batch of events.
struct SleeplessWindow : ScriptWindow {
    int paced = 0, slept = 0;
    std::optional<std::chrono::steady_clock::time_point> last_deadline;
    std::deque<std::vector<EditorEvent>> on_wake;
    // A loop that never sleeps is closed after a while, so that the test ends.
    void wait_until(std::chrono::steady_clock::time_point) override {
        if (++paced == 100) batches.push_back({EditorEvent::of(EventKind::CloseRequested)});
    }
    window::Woke wait_for_input(std::optional<std::chrono::steady_clock::time_point> deadline,
                                std::span<const std::intptr_t>) override {
        ++slept;
        last_deadline = deadline;
        if (on_wake.empty()) on_wake.push_back({EditorEvent::of(EventKind::CloseRequested)});
        batches.push_back(std::move(on_wake.front()));
        on_wake.pop_front();
        return window::Woke::Input;
    }
};

TEST(EditorRunLoop, AfterAnIdlePassTheLoopSleepsWithoutADeadlineUntilAnEventComes) {
    Both folders;
    editor::Editor ed = folders.open(true);  // the characters tab, no character open
    SleeplessWindow win;
    win.on_wake.push_back({EditorEvent::mouse_window(100, 100)});
    ASSERT_TRUE(editor::run(ed, win));
    EXPECT_TRUE(ed.quit);
    EXPECT_EQ(win.slept, 2) << "once before the mouse came, once before the close request";
    EXPECT_FALSE(win.last_deadline.has_value());
    EXPECT_LE(win.paced, 8) << "a few passes to settle after the start and after each event, no more";
}

// On the Packages tab the loop also sleeps on the watches of the work folder and the packages folder: a
// change there wakes it and shows in the next pass, another change beside them does not concern the tab;
// passes that find nothing changed ask nothing of the disk.
TEST(EditorRunLoop, ThePackagesTabSleepsOnTheWatchesAndReadsTheDiskOnlyWhenTheyTell) {
    Both folders;
    editor::Editor ed = folders.open(true);
    ed.screen = editor::Screen::Packages;
    ScriptWindow win;
    window::WindowBuffer buffer;
    auto pass = [&](std::vector<EditorEvent> events = {}) { return pass_over(ed, win, buffer, std::move(events)); };
    for (int i = 0; i < 3 && pass() != PassEnd::Idle; ++i) {
    }
    ASSERT_TRUE(ed.on_disk.told()) << "this system tells of every change";
    EXPECT_FALSE(ed.wakes().empty());
    EXPECT_FALSE(ed.disk_changed());

    // Idle passes, and passes with input that changes nothing on the disk, read nothing.
    ed.packages.skins.push_back("only_in_memory");  // gone at the next read of the lists
    [[maybe_unused]] const std::uint64_t asked = ed.on_disk.asked();
    for (int i = 0; i < 5; ++i) pass();
    for (int x = 0; x < 5; ++x) pass({EditorEvent::mouse_window(1000 + 10 * x, 800)});
#ifndef _WIN32
    // (Windows cannot say which name changed in a folder on the way: a folder that another program makes
    // in the temp folder meanwhile has the next look ask once what the tops name.)
    EXPECT_EQ(ed.on_disk.asked(), asked);
#endif
    EXPECT_EQ(ed.packages.skins, (std::vector<std::string>{"only_in_memory"}));

    // Beside the folders the tab reads: nothing that concerns it.
    test_support::write_plain(folders.workshop.path() / "notes.txt", "x");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(ed.disk_changed());

    // In the work folder: the watch tells (some systems a moment later), and the next pass shows it.
    test_support::write_plain(ed.project.root / "enemies" / "brute.nota", "()");
    bool told = false;
    for (int i = 0; i < 100 && !(told = ed.disk_changed()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(told);
    pass();
    EXPECT_EQ(ed.packages.skins, (std::vector<std::string>{"brute"}));

    // Leaving the tab and coming back reads the lists again, whatever the watches said.
    ed.screen = editor::Screen::Chars;
    pass();
    EXPECT_TRUE(ed.wakes().empty()) << "the other tabs sleep on the window alone";
    ed.packages.skins = {"only_in_memory"};
    ed.screen = editor::Screen::Packages;
    pass();
    EXPECT_EQ(ed.packages.skins, (std::vector<std::string>{"brute"}));
}

}  // namespace
