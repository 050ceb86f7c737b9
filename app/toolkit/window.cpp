/*
 * Places the canvas in a window of any size and turns Windows messages into editor events.
 * `letterbox` picks the scale and offsets, `to_canvas` inverts them for mouse positions, and
 * `WindowBuffer::fit` compares each placement with the last to decide whether the picture restarts
 * from the margin colour. `on_message` makes no system call: it appends to the caller's queue and
 * returns a `Reaction` for the caller to carry out. The `EditorWindow` defaults need only
 * `present` and a sleep.
 */
#include "app/toolkit/window.hpp"

#include <algorithm>
#include <cstring>
#include <thread>

namespace editor::window {

// ---------------------------------------------------------------------------------------------------
// Letterbox

namespace {

// Integer division rounding toward minus infinity.
std::int32_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    // C++ division truncates toward zero, so an inexact negative quotient is one too high: -1 / 2
    // gives 0 and becomes -1, while -4 / 2 stays -2.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return static_cast<std::int32_t>(q);
}

}  // namespace

Letterbox letterbox(std::int32_t w, std::int32_t h) {
    Letterbox box;
    // A 1500x900 window gives min(2, 2) = 2 and offsets of 30 and 30. The floor of 1 also keeps
    // `to_canvas` from dividing by zero when the window is tiny or empty.
    box.k = std::max(1, std::min(w / ui::CANVAS_W, h / ui::CANVAS_H));
    box.ox = std::max(0, w - ui::CANVAS_W * box.k) / 2;
    box.oy = std::max(0, h - ui::CANVAS_H * box.k) / 2;
    return box;
}

ui::Point to_canvas(const Letterbox& box, std::int32_t x, std::int32_t y) {
    // With ox = 30 and k = 2, x = 29 gives -1, not column 0. Nothing is clamped, so positions past
    // the right or bottom edge give coordinates beyond the canvas.
    return {floor_div(std::int64_t{x} - box.ox, box.k), floor_div(std::int64_t{y} - box.oy, box.k)};
}

bool WindowBuffer::fit(std::int32_t width, std::int32_t height, const Letterbox& box) {
    // The sign test comes before the casts, which would turn a negative size into a huge one.
    const std::size_t bytes = width > 0 && height > 0
                                  ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4
                                  : 0;
    // Must be compared before `placed` is overwritten. On the first call `placed` is empty and
    // equals no box, so the buffer counts as made anew.
    const bool same_place = placed == box;
    placed = box;
    // The byte count alone is not enough: 200x100 and 100x200 need equally many.
    if (bytes == rgba.size() && width == w && height == h && same_place) return false;
    rgba.assign(bytes, 0);
    for (std::size_t i = 0; i < bytes; i += 4) std::memcpy(rgba.data() + i, &MARGIN, 4);  // R, G, B, A in memory
    w = width;
    h = height;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// The window's plain defaults

Result<void> EditorWindow::present_parts(std::span<const std::uint8_t> rgba, std::int32_t w, std::int32_t h,
                                         std::span<const ui::Rect> parts) {
    if (parts.empty()) return {};
    return present(rgba, w, h);
}

void EditorWindow::wait_until(std::chrono::steady_clock::time_point deadline) { std::this_thread::sleep_until(deadline); }

Woke EditorWindow::wait_for_input(std::optional<std::chrono::steady_clock::time_point> deadline,
                                  std::span<const std::intptr_t>) {
    // The wake handles are not looked at, so a caller learns of input only from its next poll.
    std::this_thread::sleep_until(deadline.value_or(std::chrono::steady_clock::now() + std::chrono::milliseconds(16)));
    return Woke::Deadline;
}

// ---------------------------------------------------------------------------------------------------
// Windows messages

std::uint32_t key_of_vk(std::uint32_t vk) {
    switch (vk) {
    case vk::BACK: return key::BACKSPACE;
    case vk::DEL: return key::DEL;
    case vk::RETURN: return key::ENTER;
    case vk::ESCAPE: return key::ESCAPE;
    case vk::TAB: return key::TAB;
    case vk::LEFT: return key::LEFT;
    case vk::RIGHT: return key::RIGHT;
    case vk::UP: return key::UP;
    case vk::DOWN: return key::DOWN;
    case vk::HOME: return key::HOME;
    case vk::END: return key::END;
    case vk::ADD: return key::PLUS;
    case vk::SUBTRACT:
    case vk::OEM_MINUS: return key::MINUS;
    case vk::OEM_PLUS: return key::EQUALS;
    default: break;
    }
    // Virtual keys of digits and letters equal their ASCII codes, capitals for letters. Codes from
    // 0x60 up are other keys, so 0x61 is not 'a' here and ends as `OTHER`.
    if (vk >= '0' && vk <= '9') return vk;
    if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 'a';
    return key::OTHER;
}

bool typed_char_passes(std::uint32_t c, bool ctrl) {
    if (ctrl) return false;
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    return c >= 32 && !(c >= 127 && c <= 159);
}

namespace {

// The low and high 16 bits of lParam, each sign-extended: a client position (negative left of or above
// the client area while the mouse is captured).
EditorEvent position_of(std::int64_t lparam) {
    const auto x = static_cast<std::int16_t>(static_cast<std::uint16_t>(lparam & 0xFFFF));
    const auto y = static_cast<std::int16_t>(static_cast<std::uint16_t>((lparam >> 16) & 0xFFFF));
    return EditorEvent::mouse_window(x, y);
}

}  // namespace

Reaction on_message(std::vector<EditorEvent>& queue, std::uint32_t message, std::uint64_t wparam,
                    std::int64_t lparam, Modifiers mods) {
    switch (message) {
    case msg::DESTROY: queue.push_back(EditorEvent::of(EventKind::Destroyed)); return Reaction::Done;
    case msg::SIZE: queue.push_back(EditorEvent::of(EventKind::Resized)); return Reaction::Done;
    // Until the window is validated, Windows keeps sending paint messages.
    case msg::PAINT: return Reaction::Validate;
    // Answered here because the default procedure would destroy the window at once.
    case msg::CLOSE: queue.push_back(EditorEvent::of(EventKind::CloseRequested)); return Reaction::Done;
    case msg::KEYDOWN:
        // Every auto-repeat is one more press; the repeat count in lParam is not read.
        queue.push_back(EditorEvent::key(key_of_vk(static_cast<std::uint32_t>(wparam & 0xFFFF)), mods.ctrl, mods.shift));
        return Reaction::Done;
    case msg::CHAR: {
        const std::uint64_t c = wparam;
        // The range test precedes the narrowing cast, which would otherwise turn 0x100000041 into
        // 'A'.
        if (c <= 0xFFFFFFFFu && typed_char_passes(static_cast<std::uint32_t>(c), mods.ctrl))
            queue.push_back(EditorEvent::typed(static_cast<char32_t>(c)));
        return Reaction::Done;
    }
    case msg::MOUSEMOVE: queue.push_back(position_of(lparam)); return Reaction::Done;
    case msg::LBUTTONDOWN:
    case msg::MBUTTONDOWN:
    case msg::RBUTTONDOWN:
    case msg::LBUTTONUP:
    case msg::MBUTTONUP:
    case msg::RBUTTONUP: {
        const bool down = message == msg::LBUTTONDOWN || message == msg::MBUTTONDOWN || message == msg::RBUTTONDOWN;
        const std::uint8_t button = (message == msg::LBUTTONDOWN || message == msg::LBUTTONUP)   ? 1
                                    : (message == msg::MBUTTONDOWN || message == msg::MBUTTONUP) ? 2
                                                                                                  : 3;
        // The position goes first, so the button event is handled where it happened even if no
        // move came before it.
        queue.push_back(position_of(lparam));
        queue.push_back(EditorEvent::mouse_button(button, down));
        return down ? Reaction::Capture : Reaction::ReleaseCapture;
    }
    case msg::MOUSEWHEEL: {
        // One notch per message whatever the delta: toward the user (0 or negative) is +1.
        const auto delta = static_cast<std::int16_t>(static_cast<std::uint16_t>((wparam >> 16) & 0xFFFF));
        // The signed cast above matters: a high word of 0xFF88 reads as -120 and gives +1, where
        // unsigned it would count as positive.
        queue.push_back(EditorEvent::wheel(delta > 0 ? -1 : 1));
        return Reaction::Done;
    }
    default: return Reaction::Default;
    }
}

}  // namespace editor::window
