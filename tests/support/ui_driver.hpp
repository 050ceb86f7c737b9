// Test support: drives immediate-mode tab bodies without a window. Each `frame` call folds the queued
// events into the Ui's input, runs the body like the editor's frame does (tooltip and stale drag
// cleared first, per-frame input emptied after) and gives its result.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "app/toolkit/canvas.hpp"
#include "app/toolkit/events.hpp"
#include "app/toolkit/ui.hpp"

namespace test_support {

struct UiDriver {
    editor::ui::Ui ui;
    editor::ui::Canvas canvas{editor::ui::CANVAS_W, editor::ui::CANVAS_H};
    std::vector<editor::EditorEvent> queued;

    // Queues events for the next frame.
    UiDriver& with(std::initializer_list<editor::EditorEvent> events) {
        queued.insert(queued.end(), events);
        return *this;
    }
    // Queues a move to (x, y) and a left press there (released in the same frame).
    UiDriver& click(std::int32_t x, std::int32_t y) {
        return with({editor::EditorEvent::mouse_canvas(x, y), editor::EditorEvent::mouse_button(1, true),
                     editor::EditorEvent::mouse_button(1, false)});
    }
    UiDriver& move(std::int32_t x, std::int32_t y) { return with({editor::EditorEvent::mouse_canvas(x, y)}); }
    UiDriver& key(std::uint32_t code, bool ctrl = false) { return with({editor::EditorEvent::key(code, ctrl)}); }

    // One frame of `body(ui, canvas)`.
    template <class Body>
    auto frame(Body&& body) {
        for (const editor::EditorEvent& e : queued) ui.input.add(e);
        queued.clear();
        ui.begin_frame();
        canvas.fill({0, 0, canvas.width, canvas.height}, 0xFF26201E);
        if constexpr (std::is_void_v<decltype(body(ui, canvas))>) {
            body(ui, canvas);
            ui.end_frame();
        } else {
            auto out = body(ui, canvas);
            ui.end_frame();
            return out;
        }
    }
};

}  // namespace test_support
