// A small editor shell for the window test (editor_window_display.sh): opens the editor window at the
// scale given, runs the run loop's letterbox and buffer rules around a canvas drawn with widgets, and
// prints every event it polls, one line each, for the script that drives the window from outside:
//   open W H                the window is open with this client size
//   shown W H K OX OY       the first picture at this size placed by its own letterbox (k, ox, oy)
//   ev KIND BUTTON PRESSED A B [CX CY]   an event; kind 5 also gives the canvas pixel it falls on
// The first close request is only printed (the window stays); the second ends the loop after one more
// frame, as a clean close does; a destroyed window ends it at once. Between passes it sleeps until the
// window has an event or lost its picture, as the editor left alone does, so every event the script
// sends must wake it.
//
// The picture: the canvas filled with BG, 10x10 blocks of MARK_A at its top-left corner, MARK_B at its
// bottom-right corner and MARK_C at its bottom-left corner, and a button, a text field and a list that
// take the events.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/toolkit/canvas.hpp"
#include "app/toolkit/ui.hpp"
#include "app/toolkit/window.hpp"

namespace {

constexpr std::uint32_t BG = 0xFF204060;      // R 0x60, G 0x40, B 0x20
constexpr std::uint32_t MARK_A = 0xFF00C0FF;  // R 0xFF, G 0xC0, B 0x00
constexpr std::uint32_t MARK_B = 0xFF80FF00;  // R 0x00, G 0xFF, B 0x80
constexpr std::uint32_t MARK_C = 0xFFFF00C0;  // R 0xC0, G 0x00, B 0xFF

void draw(editor::ui::Ui& ui, editor::ui::Canvas& canvas, std::string& text, std::size_t& scroll) {
    using editor::ui::Rect;
    canvas.fill({0, 0, canvas.width, canvas.height}, BG);
    canvas.fill({0, 0, 10, 10}, MARK_A);
    canvas.fill({canvas.width - 10, canvas.height - 10, 10, 10}, MARK_B);
    canvas.fill({0, canvas.height - 10, 10, 10}, MARK_C);
    canvas.text(20, 20, "Tavvik editor window test", editor::ui::TEXT);
    ui.button(canvas, Rect{20, 40, 80, 16}, "Button");
    if (auto committed = ui.text_field(canvas, editor::ui::id("probe.text"), Rect{20, 64, 160, 14}, text))
        text = *committed;
    static const std::vector<std::string> items = {"one", "two", "three", "four", "five", "six", "seven"};
    ui.list(canvas, Rect{200, 40, 100, 42}, items, std::nullopt, scroll);
}

}  // namespace

int main(int argc, char** argv) {
    const std::int32_t scale = argc > 1 ? std::atoi(argv[1]) : 1;
    auto opened = editor::window::open(scale);
    if (!opened) {
        std::fprintf(stderr, "editor: %s\n", opened.error().c_str());
        return 1;
    }
    editor::window::EditorWindow& window = **opened;
    {
        const auto [w, h] = window.size();
        std::printf("open %d %d\n", w, h);
        std::fflush(stdout);
    }
    editor::ui::Canvas canvas(editor::ui::CANVAS_W, editor::ui::CANVAS_H);
    editor::ui::Ui ui;
    editor::window::WindowBuffer buffer;
    std::string text = "type here";
    std::size_t scroll = 0;
    std::int32_t reported_w = 0, reported_h = 0;
    int closes = 0;
    bool quit = false;
    while (!quit) {
        const auto t0 = std::chrono::steady_clock::now();
        const auto [w0, h0] = window.size();
        const editor::window::Letterbox box = editor::window::letterbox(w0, h0);
        auto events = window.poll();
        if (!events) {
            std::fprintf(stderr, "editor: %s\n", events.error().c_str());
            return 1;
        }
        for (const editor::EditorEvent& e : *events) {
            std::printf("ev %d %d %d %d %d", static_cast<int>(e.kind), e.button, e.pressed, e.a, e.b);
            if (e.kind == editor::EventKind::MouseWindow) {
                const editor::ui::Point p = editor::window::to_canvas(box, e.a, e.b);
                std::printf(" %d %d", p.x, p.y);
                ui.input.add(editor::EditorEvent::mouse_canvas(p.x, p.y));
            } else if (e.kind == editor::EventKind::CloseRequested) {
                quit = ++closes >= 2;
            } else if (e.kind == editor::EventKind::Destroyed) {
                std::printf("\n");
                std::fflush(stdout);
                return 0;
            } else {
                ui.input.add(e);
            }
            std::printf("\n");
        }
        std::fflush(stdout);
        ui.begin_frame();
        draw(ui, canvas, text, scroll);
        ui.end_frame();
        const auto [w, h] = window.size();
        buffer.fit(w, h, box);
        editor::blit_scaled(canvas, buffer.rgba, w, h, box.ox, box.oy, box.k);
        if (auto shown = window.present(buffer.rgba, w, h); !shown) {
            std::fprintf(stderr, "editor: %s\n", shown.error().c_str());
            return 1;
        }
        // The first picture of a size that is placed by that size's letterbox (in the pass of a resize
        // the picture is still placed as before).
        if ((w != reported_w || h != reported_h) && box == editor::window::letterbox(w, h)) {
            reported_w = w;
            reported_h = h;
            std::printf("shown %d %d %d %d %d\n", w, h, box.k, box.ox, box.oy);
            std::fflush(stdout);
        }
        // As the editor's loop does when nothing moves: after a pass without events the next one comes
        // with the next event, or when the window lost its picture. (A pass with events is followed by
        // another: in a resize's pass the picture was still placed by the old size.)
        if (quit) break;
        window.wait_until(t0 + std::chrono::milliseconds(16));
        if (events->empty()) window.wait_for_input(std::nullopt, {});
    }
    return 0;
}
