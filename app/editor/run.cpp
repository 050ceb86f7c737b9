// run: the editor's start and run loop (see run.hpp).

#include "app/editor/run.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/pack/files.hpp"

namespace editor {

namespace {

constexpr std::int32_t DEFAULT_SCALE = 2;
constexpr std::int32_t MAX_SCALE = 6;
constexpr std::chrono::nanoseconds PASS_TIME = std::chrono::milliseconds(16);

}  // namespace

std::int32_t start_scale(std::optional<std::int32_t> given) {
    return given ? std::clamp(*given, 1, MAX_SCALE) : DEFAULT_SCALE;
}

std::filesystem::path project_root(const std::filesystem::path& assets, bool workshop) {
    return workshop ? pack::workshop_root() / "creations" : assets;
}

Result<PassEnd> pass(Editor& ed, window::EditorWindow& win, window::WindowBuffer& buffer) {
    const auto [w0, h0] = win.size();
    const window::Letterbox box = window::letterbox(w0, h0);
    Result<std::vector<EditorEvent>> events = win.poll();
    if (!events) return fail(events.error());
    for (const EditorEvent& e : *events) {
        switch (e.kind) {
            case EventKind::MouseWindow: ed.ui.input.mouse = window::to_canvas(box, e.a, e.b); break;
            case EventKind::Resized: break;  // poll has taken the new size already
            case EventKind::CloseRequested:
                if (ed.unsaved())
                    ed.show(Modal{UnsavedDialog{Deferred{Action::Quit, 0}}});
                else
                    ed.quit = true;
                break;
            case EventKind::Destroyed:
                if (ed.unsaved()) std::fputs("editor: window gone, unsaved changes are lost\n", stderr);
                return PassEnd::Stop;
            default: ed.event(e); break;
        }
    }
    ed.frame();

    // A buffer made anew is shown whole; otherwise only what the frames changed since the last pass is
    // enlarged into it and shown (nothing, when the picture stayed the same).
    const auto [w, h] = win.size();
    const bool fresh = buffer.fit(w, h, box);
    const ui::Region changed = ed.canvas.take_changes();
    Result<void> shown;
    if (fresh) {
        blit_scaled(ed.canvas, buffer.rgba, w, h, box.ox, box.oy, box.k);
        shown = win.present(buffer.rgba, w, h);
    } else {
        std::vector<ui::Rect> parts;
        for (const ui::Rect& r : changed.rects)
            if (const ui::Rect part = blit_scaled(ed.canvas, r, buffer.rgba, w, h, box.ox, box.oy, box.k); part.w > 0)
                parts.push_back(part);
        shown = win.present_parts(buffer.rgba, w, h, parts);
    }
    if (!shown) return fail(shown.error());
    // A frame after input may still differ (a dialog opened by it shows from the next frame on); a frame
    // that drew something new may be followed by one that settles it.
    const bool settled = events->empty() && !fresh && changed.empty() && !ed.moving();
    return settled ? PassEnd::Idle : PassEnd::Go;
}

void wait_for_change(Editor& ed, window::EditorWindow& win) {
    for (;;) {
        const std::vector<std::intptr_t> wakes = ed.wakes();
        if (win.wait_for_input(std::nullopt, wakes) != window::Woke::Wake || ed.disk_changed()) return;
    }
}

Result<void> run(Editor& ed, window::EditorWindow& win) {
    window::WindowBuffer buffer;
    while (!ed.quit) {
        const auto t0 = std::chrono::steady_clock::now();
        Result<PassEnd> end = pass(ed, win, buffer);
        if (!end) return fail(end.error());
        if (*end == PassEnd::Stop) return {};
        win.wait_until(t0 + PASS_TIME);  // at once when the pass took longer
        if (*end == PassEnd::Idle) wait_for_change(ed, win);
    }
    return {};
}

Result<void> start(const std::filesystem::path& assets, bool workshop, std::optional<std::string> entry,
                   std::int32_t scale) {
    const std::filesystem::path root = project_root(assets, workshop);
    Result<Editor> ed = Editor::open(assets, root, entry ? std::optional<std::string_view>(*entry) : std::nullopt, workshop);
    if (!ed) return fail(ed.error());
    Result<std::unique_ptr<window::EditorWindow>> win = window::open(scale);
    if (!win) return fail(win.error());
    return run(*ed, **win);
}

}  // namespace editor
