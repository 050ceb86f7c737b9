// Kept frames against drawing every frame anew: two editors on the same project take the same inputs,
// one drawing each frame's calls at once (the canvas keeps no frames), the other drawing again only what
// differs from its last frame. After every frame of a scripted sequence (hovering, clicks, strokes on the
// atlas, the colour picker, text fields, lists and the wheel, every tab, dialogs opening and closing) both
// canvases are the same bit for bit, and the parts the kept canvas reports as changed hold every pixel
// that changed.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/editor/editor.hpp"
#include "tests/support/files.hpp"
#include "tests/support/project_copy.hpp"

namespace {

using editor::Editor;
using editor::EditorEvent;
using editor::Screen;
using editor::ui::Rect;
using test_support::TempDir;

Editor open_editor(bool workshop, const TempDir& scratch) {
    auto opened = workshop ? Editor::open(test_support::shipped_dir(), scratch.path() / "creations", std::nullopt, true, 0)
                           : Editor::open(test_support::shipped_dir(), test_support::shipped_dir(), std::nullopt, false, 1);
    EXPECT_TRUE(opened) << opened.error();
    if (!opened) std::abort();
    if (!workshop) opened->project.root = scratch.path();
    opened->status = "Status";  // the start's status names the folder, which differs between the two
    return std::move(*opened);
}

// One step of a script: the events of a frame, or something done to the editor between frames.
struct Step {
    std::string what;
    std::vector<EditorEvent> events;
    std::function<void(Editor&)> change;
};

EditorEvent at(int x, int y) { return EditorEvent::mouse_canvas(x, y); }
EditorEvent down() { return EditorEvent::mouse_button(1, true); }
EditorEvent up() { return EditorEvent::mouse_button(1, false); }
EditorEvent key(std::uint32_t code, bool ctrl = false) { return EditorEvent::key(code, ctrl, false); }

std::vector<Step> click(const std::string& what, int x, int y) { return {{what, {at(x, y), down(), up()}, {}}}; }

// A stroke with the left button held from (x0, y) to (x1, y), a frame every 4 pixels.
std::vector<Step> stroke(const std::string& what, int x0, int x1, int y) {
    std::vector<Step> out{{what + ": press", {at(x0, y), down()}, {}}};
    for (int x = x0; x <= x1; x += 4) out.push_back({what + " at x " + std::to_string(x), {at(x, y)}, {}});
    out.push_back({what + ": release", {up()}, {}});
    return out;
}

std::vector<Step> idle(const std::string& what, int frames) {
    std::vector<Step> out;
    for (int i = 0; i < frames; ++i) out.push_back({what + " " + std::to_string(i), {}, {}});
    return out;
}

std::vector<Step> hover_row(const std::string& what, int x0, int x1, int y, int by) {
    std::vector<Step> out;
    for (int x = x0; x <= x1; x += by) out.push_back({what + " at x " + std::to_string(x), {at(x, y)}, {}});
    return out;
}

template <class... Parts>
std::vector<Step> script(Parts&&... parts) {
    std::vector<Step> out;
    (out.insert(out.end(), parts.begin(), parts.end()), ...);
    return out;
}

std::uint32_t px(const editor::ui::Canvas& c, int x, int y) {
    const std::uint8_t* p = &c.pixels[(static_cast<std::size_t>(y) * c.width + x) * 4];
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool inside(const editor::ui::Region& r, int x, int y) {
    for (const Rect& rect : r.rects)
        if (rect.contains(x, y)) return true;
    return false;
}

// Runs the script on both editors and compares after every frame; gives the number of frames whose
// changed parts were empty on the kept canvas.
int run_both(bool workshop, const std::vector<Step>& steps) {
    TempDir a("tavvik_kept_"), b("tavvik_plain_");
    Editor kept = open_editor(workshop, a);
    Editor plain = open_editor(workshop, b);
    plain.canvas.keep_frames = false;
    std::vector<std::uint8_t> before = kept.canvas.pixels;
    int unchanged = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        for (Editor* ed : {&kept, &plain}) {
            if (s.change) s.change(*ed);
            for (const EditorEvent& e : s.events) ed->event(e);
            ed->frame();
        }
        const editor::ui::Region changed = kept.canvas.take_changes();
        unchanged += changed.empty() ? 1 : 0;
        if (kept.canvas.pixels != plain.canvas.pixels) {
            for (int y = 0; y < kept.canvas.height; ++y)
                for (int x = 0; x < kept.canvas.width; ++x)
                    if (px(kept.canvas, x, y) != px(plain.canvas, x, y)) {
                        ADD_FAILURE() << "the first differing pixel is (" << x << ", " << y << "): kept " << std::hex
                                      << px(kept.canvas, x, y) << ", drawn anew " << px(plain.canvas, x, y);
                        return unchanged;
                    }
        }
        for (int y = 0; y < kept.canvas.height; ++y)
            for (int x = 0; x < kept.canvas.width; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * kept.canvas.width + x) * 4;
                if (std::memcmp(&before[i], &kept.canvas.pixels[i], 4) != 0 && !inside(changed, x, y)) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") changed outside the changed parts";
                    return unchanged;
                }
            }
        before = kept.canvas.pixels;
    }
    return unchanged;
}

TEST(KeptFrames, TheWorkshopsTabsAndDialogsLookAsWhenDrawnAnew) {
    const int new_button = 250 + 42 + 2 + 42 + 6 + 5;
    const auto steps = script(
        idle("start", 3), hover_row("over the tab buttons", 90, 400, 7, 9), click("a new character", new_button, 25),
        std::vector<Step>{{"the proposal confirmed", {key(editor::key::ENTER)}, {}}}, stroke("a stroke", 60, 140, 200),
        hover_row("over the preview's buttons", 360, 716, 270, 11), hover_row("over the lists", 360, 716, 330, 23),
        std::vector<Step>{{"the wheel over a list", {at(400, 340), EditorEvent::wheel(1), EditorEvent::wheel(1)}, {}},
                          {"the wheel back", {EditorEvent::wheel(-1)}, {}}},
        click("the data view", 440, 40), idle("data", 2), click("the order view", 520, 40), idle("order", 2),
        click("the preview view", 380, 40),
        std::vector<Step>{{"the unsaved-changes dialog",
                           {},
                           [](Editor& ed) { ed.show(editor::Modal{editor::UnsavedDialog{{editor::Action::Quit, 0}}}); }}},
        idle("under the dialog", 2), hover_row("over the dialog", 200, 520, 240, 16),
        std::vector<Step>{{"Esc closes it", {key(editor::key::ESCAPE)}, {}}}, idle("after the dialog", 2),
        click("the terrain tab", 210, 7), idle("terrain", 2), stroke("a stroke on the tile", 30, 90, 120),
        click("the combos tab", 280, 7), idle("combos", 2), hover_row("over the combo rows", 10, 420, 100, 19),
        click("the packages tab", 355, 7), idle("packages", 3), hover_row("over the packages tab", 10, 710, 60, 25),
        click("a text field", 120, 47),
        std::vector<Step>{{"typing", {EditorEvent::typed(U'm'), EditorEvent::typed(U'o'), EditorEvent::typed(U'd')}, {}},
                          {"backspace", {key(editor::key::BACKSPACE)}, {}},
                          {"enter", {key(editor::key::ENTER)}, {}}},
        idle("packages after typing", 2), click("back to the characters", 130, 7), idle("the preview plays", 20));
    run_both(true, steps);
}

TEST(KeptFrames, TheDeveloperTabsWithThePickerAndThePreviewLookAsWhenDrawnAnew) {
    const auto steps = script(
        idle("start", 3), stroke("a stroke on the atlas", 40, 180, 150), hover_row("over the picker", 200, 340, 250, 5),
        stroke("a drag over the colour square", 210, 260, 250), stroke("a drag on the hue bar", 270, 280, 260),
        stroke("a stroke in the new colour", 40, 120, 170),
        std::vector<Step>{{"the preview paused", {}, [](Editor& ed) { ed.chars.live.paused = true; }}},
        idle("paused", 3),
        std::vector<Step>{{"the preview plays again", {}, [](Editor& ed) { ed.chars.live.paused = false; }},
                          {"a status text", {}, [](Editor& ed) { ed.status = "Saved a thing"; }}},
        idle("the preview plays", 5), click("the terrain tab", 180, 7), idle("terrain", 3),
        click("the combos tab", 250, 7), idle("combos", 3), hover_row("over the combos tab", 420, 716, 220, 13),
        std::vector<Step>{{"an info dialog", {}, [](Editor& ed) { ed.info("Something to say"); }}},
        idle("under the info dialog", 3), click("its button", 360, 250), idle("after", 3));
    run_both(false, steps);
}

TEST(KeptFrames, AFrameLikeTheLastChangesNoPart) {
    // The packages tab in the workshop holds nothing that moves: after the first frame nothing changes.
    const int unchanged = run_both(true, script(std::vector<Step>{{"the packages tab", {}, [](Editor& ed) {
                                                                         ed.screen = Screen::Packages;
                                                                     }}},
                                                idle("idle", 5)));
    EXPECT_EQ(unchanged, 5);
}

}  // namespace
