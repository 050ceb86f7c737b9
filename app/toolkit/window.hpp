// window: the editor's window as the run loop sees it, whatever the system underneath.
//   - `EditorWindow`: the only platform seam of the editor (size, present, poll, and the cheaper
//     present_parts, wait_until and wait_for_input, which have plain defaults); implemented by
//     editor::window::win32 on Windows and editor::window::x11 on Linux, chosen at build time (`open`);
//   - `letterbox` and `to_canvas`: where the 720x420 canvas goes in a window of any size, and which
//     canvas pixel a window position falls on;
//   - the margin colour around the canvas and `WindowBuffer`, the window-sized picture kept from pass to
//     pass;
//   - how the Windows messages become `EditorEvent`s (`on_message`, `key_of_vk`), portable so that
//     they are tested everywhere; the window procedure only reads the modifiers and carries out the
//     `Reaction`. The X11 layer maps its keys through the same virtual-key table.
// What the events do is the editor's; when frames are made is the run loop's.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "app/toolkit/canvas.hpp"
#include "app/toolkit/events.hpp"
#include "sim/base/result.hpp"

namespace editor::window {

// ---------------------------------------------------------------------------------------------------
// The window

// What ended a wait for input: an event queued for the next poll (or the window lost what it showed),
// one of the other things waited on, or the time.
enum class Woke : std::uint8_t { Input, Wake, Deadline };

class EditorWindow {
public:
    virtual ~EditorWindow() = default;
    // The client area's size as last recorded: width, height.
    virtual std::pair<std::int32_t, std::int32_t> size() const = 0;
    // Shows an RGBA picture of w x h pixels (w x h x 4 bytes) at the client area's top left.
    virtual Result<void> present(std::span<const std::uint8_t> rgba, std::int32_t w, std::int32_t h) = 0;
    // The events queued since the last poll, in order. A resize among them updates `size` first.
    virtual Result<std::vector<EditorEvent>> poll() = 0;

    // Shows the parts `parts` (rectangles within the picture) of a picture like `present`'s whose other
    // pixels are those the window was shown last; where the window lost what it showed (uncovered, say)
    // it shows the whole picture. No parts and nothing lost: nothing is shown. By default the whole
    // picture by `present` when there are parts.
    virtual Result<void> present_parts(std::span<const std::uint8_t> rgba, std::int32_t w, std::int32_t h,
                                       std::span<const ui::Rect> parts);
    // Waits until `deadline` (returns at once when it has passed), taking the window's events as they
    // arrive, for the next poll. By default a sleep.
    virtual void wait_until(std::chrono::steady_clock::time_point deadline);
    // Waits, taking the window's events as they arrive, until one of them waits for the next poll or the
    // window lost what it showed (at once when that is so already), one of `wakes` is ready (system
    // handles: file descriptors on Linux, waitable handles on Windows) or `deadline` has passed; without
    // a deadline for as long as it takes. By default, for a window that cannot tell when something comes,
    // a sleep until the deadline or for one pass (16 ms) without one, and then `Deadline`.
    virtual Woke wait_for_input(std::optional<std::chrono::steady_clock::time_point> deadline,
                                std::span<const std::intptr_t> wakes);
};

// Opens the editor window titled "Tavvik editor" with a client area of 720·s by 420·s pixels, shown.
// Fails with the name of the failing system call.
Result<std::unique_ptr<EditorWindow>> open(std::int32_t scale);

// ---------------------------------------------------------------------------------------------------
// Letterbox

// The colour of the window around the canvas: red 16, green 17, blue 20, opaque.
inline constexpr std::uint32_t MARGIN = 0xFF141110;

// The canvas in a window: enlarged k times with its top-left corner at (ox, oy).
struct Letterbox {
    std::int32_t k = 1, ox = 0, oy = 0;
    friend bool operator==(const Letterbox&, const Letterbox&) = default;
};

// k = max(1, min(w div 720, h div 420)); the offsets centre the canvas, never below 0 (a window smaller
// than the canvas cuts it at the right and bottom).
Letterbox letterbox(std::int32_t w, std::int32_t h);

// The canvas pixel under a window position, rounding toward minus infinity (a position in the left or
// top margin gives a negative coordinate).
ui::Point to_canvas(const Letterbox& box, std::int32_t x, std::int32_t y);

// The window-sized picture of the run loop: made anew in the margin colour when the window's size
// changes, otherwise kept with the last pass's picture in it.
// NOTE: also made anew when the canvas goes to another place at the same size. A resize pass still
// places the canvas by the old size's letterbox; without this the next pass would leave that picture's
// edges standing in the new margins.
struct WindowBuffer {
    std::vector<std::uint8_t> rgba;
    std::int32_t w = 0, h = 0;
    std::optional<Letterbox> placed;  // where the canvas was last put into this buffer

    // Readies the buffer for a picture of w x h with the canvas placed by `box`; says whether it was
    // made anew.
    bool fit(std::int32_t w, std::int32_t h, const Letterbox& box);
};

// ---------------------------------------------------------------------------------------------------
// Windows messages

// The messages the window procedure handles, by their system numbers (known off Windows too, where the
// tests feed them), and the virtual keys that the key table names.
namespace msg {
inline constexpr std::uint32_t DESTROY = 0x0002, SIZE = 0x0005, PAINT = 0x000F, CLOSE = 0x0010, KEYDOWN = 0x0100,
                               CHAR = 0x0102, MOUSEMOVE = 0x0200, LBUTTONDOWN = 0x0201, LBUTTONUP = 0x0202,
                               RBUTTONDOWN = 0x0204, RBUTTONUP = 0x0205, MBUTTONDOWN = 0x0207, MBUTTONUP = 0x0208,
                               MOUSEWHEEL = 0x020A;
}  // namespace msg

namespace vk {
inline constexpr std::uint32_t BACK = 0x08, TAB = 0x09, RETURN = 0x0D, SHIFT = 0x10, CONTROL = 0x11, ESCAPE = 0x1B,
                               END = 0x23, HOME = 0x24, LEFT = 0x25, UP = 0x26, RIGHT = 0x27, DOWN = 0x28,
                               DEL = 0x2E, NUMPAD0 = 0x60, ADD = 0x6B, SUBTRACT = 0x6D, F1 = 0x70, OEM_PLUS = 0xBB,
                               OEM_MINUS = 0xBD;
}  // namespace vk

// The editor's key code of a virtual key: letters lower case, main-keyboard digits, the named keys,
// the plus and minus keys; every other key `key::OTHER`.
std::uint32_t key_of_vk(std::uint32_t vk);

// Whether a typed character is passed on as kind 4: a Unicode scalar value, not below 32, not in 127
// to 159, and Ctrl not held.
bool typed_char_passes(std::uint32_t c, bool ctrl);

// The modifiers held while a key message is handled.
struct Modifiers {
    bool ctrl = false;
    bool shift = false;
};

// What the window procedure does after `on_message`: hand the message to the default procedure, or
// answer 0 after one system call (or none).
enum class Reaction : std::uint8_t { Default, Done, Validate, Capture, ReleaseCapture };

// Queues the events of one window message and says what else the procedure must do. `mods` is read
// only for key and character messages.
Reaction on_message(std::vector<EditorEvent>& queue, std::uint32_t message, std::uint64_t wparam,
                    std::int64_t lparam, Modifiers mods);

}  // namespace editor::window
