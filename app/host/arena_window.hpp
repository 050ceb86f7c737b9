// arena_window: the game's one desktop window as the host sees it, whatever the system underneath.
//   - `ArenaEvent` and `EventQueue`: input turned into plain records that the host loop drains;
//   - `on_message`: how a Windows message becomes events (the Windows layer's window procedure only
//     carries out the `Reaction`); the X11 layer feeds the same queue operations;
//   - `to_premultiplied_bgra`: the frame scaled and converted into the bytes a layered window shows;
//     `update_surface`: only what changed since the frame shown, looked for where the painter says the
//     frame may have changed (`damage::Change`), in a few rectangles;
//   - `opaque_rects` and `shape_alpha`: the pixels that make up the window's shape where the system
//     needs one (X11: the input region, and without a compositor also the picture's outline);
//     `Outline` and `update_outline` keep them from frame to frame and tell how they changed;
//   - `ArenaWindow` and `open`, `list_monitors`, `primary_work_area`, `place`: the platform edge,
//     implemented by win32 on Windows and by x11 on Linux, chosen at build time.
// When frames are made and what the events do belong to the host loop; where the window goes is host.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/assets/damage.hpp"
#include "app/host/host.hpp"
#include "sim/base/result.hpp"
#include "sim/profile/device.hpp"

namespace arena_window {

// ---------------------------------------------------------------------------------------------------
// Events

enum class Kind : std::uint8_t { Move = 0, Button = 1, Wheel = 2, F3 = 3, Quit = 4, Leave = 5 };

// One input event. Move: a, b = cursor x, y in client pixels. Button: pressed 1 down, 0 up, a = x.
// Wheel: a = notches, +1 toward the user. F3 and Quit carry nothing. Leave: the cursor is no longer
// over a painted pixel of the window (it left the window or went on through a transparent part, where
// no more moves come); carries nothing. Fields a kind does not use stay 0.
struct ArenaEvent {
    std::uint8_t kind = 0;
    std::uint8_t pressed = 0;
    std::int32_t a = 0;
    std::int32_t b = 0;
    friend bool operator==(const ArenaEvent&, const ArenaEvent&) = default;
};

// The events of the window since the host last drained them, plus whether F3 is held (so that key
// repeat gives one event per press) and whether the system was asked to tell when the cursor leaves.
struct EventQueue {
    std::vector<ArenaEvent> events;
    bool f3_held = false;
    bool tracking_leave = false;

    void move(std::int32_t x, std::int32_t y);
    void button(bool pressed, std::int32_t x);
    // A wheel turn in the system's units: 120 per notch, positive away from the user; less than a
    // notch gives nothing.
    void wheel(std::int32_t delta);
    // F3 went down; `repeat` when the system says the key was already down.
    void f3_down(bool repeat);
    void f3_up();
    void quit();
    void leave();
    // The whole list, leaving the queue empty (F3 stays held or not).
    std::vector<ArenaEvent> take();
};

// The Windows messages the window handles, by their system numbers (also known off Windows, where
// the tests feed them).
namespace msg {
inline constexpr std::uint32_t DESTROY = 0x0002, CLOSE = 0x0010, QUIT = 0x0012, KEYDOWN = 0x0100,
                               KEYUP = 0x0101, MOUSEMOVE = 0x0200, LBUTTONDOWN = 0x0201,
                               LBUTTONUP = 0x0202, MOUSEWHEEL = 0x020A, MOUSELEAVE = 0x02A3;
inline constexpr std::uint64_t KEY_F3 = 0x72;  // the virtual key of F3
}  // namespace msg

// What the window procedure does after `on_message`: hand the message to the default procedure, or
// answer 0 after one system call (or none). TrackLeave: ask for a message when the cursor leaves the
// window (a layered window gets no move once the cursor is over one of its transparent pixels).
enum class Reaction : std::uint8_t { Default, Done, Capture, ReleaseCapture, PostQuit, DestroyWindow, TrackLeave };

// Queues the events of one window message and says what else the procedure must do.
Reaction on_message(EventQueue& q, std::uint32_t msg, std::uint64_t wparam, std::int64_t lparam);

// ---------------------------------------------------------------------------------------------------
// Frames

// A straight-alpha RGBA pixel as premultiplied B, G, R, A, each channel rounded to nearest.
void premultiply_to_bgra(const std::uint8_t* rgba, std::uint8_t* bgra);

// The frame (rows of `width` RGBA pixels; a partial last row is dropped) enlarged by `scale` with
// nearest neighbour (0 counts as 1) and converted to premultiplied BGRA.
std::vector<std::uint8_t> to_premultiplied_bgra(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                std::uint32_t scale);
// The size in bytes of that enlarged copy.
std::size_t premultiplied_size(std::size_t rgba_bytes, std::uint32_t width, std::uint32_t scale);
// One row of `width` RGBA pixels enlarged by `scale` (at least 1) into the `scale` rows at `out`.
void premultiply_row(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t scale, std::uint8_t* out);
// The same into `out`, which must hold `premultiplied_size` bytes (a frame's storage kept from frame to
// frame); nothing is written when it does not.
void to_premultiplied_bgra(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t scale,
                           std::span<std::uint8_t> out);

// The frame a window shows, as the painter gave it, so that the next one costs only what changed, and
// its number (`damage::Change`; 0: not known).
struct Shown {
    std::vector<std::uint8_t> rgba;
    std::uint32_t scale = 0;
    std::uint64_t serial = 0;
};

// Source rows first .. end - 1 and, within them, the columns left .. right - 1; none when first >= end.
struct RowBand {
    std::size_t first = 0, end = 0;
    std::size_t left = 0, right = 0;
    bool empty() const { return first >= end; }
};

// Converts the pixels of `rgba` that differ from the frame shown into `surface` (which holds the whole
// frame premultiplied and enlarged by `scale`, see `premultiplied_size`) and remembers them: in each
// changed row the pixels from its first change to its last; every pixel when nothing was shown or at
// another scale. Gives the rows that changed and the columns that hold every change.
RowBand update_surface(Shown& shown, std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t scale,
                       std::span<std::uint8_t> surface);

// A rectangle of pixels: x, y, width, height.
struct Rect {
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The same for a frame told where it may differ from the frame numbered `change.after`: when that is the
// frame shown, only the pixels of `change.tiles` are compared with it. The frame shown takes the number
// `change.serial`. With `boxes`, it is given rectangles (of frame pixels) that hold every pixel changed,
// few and little more than what changed: what the window draws again.
RowBand update_surface(Shown& shown, std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t scale,
                       std::span<std::uint8_t> surface, const damage::Change& change, std::vector<Rect>* boxes = nullptr);

// Fails with "frame is {} bytes, window wants {} ({}x{})" unless `bytes` fills a w by h window.
Result<void> check_frame_size(std::size_t bytes, std::int32_t w, std::int32_t h);

// The pixels of an image of 4-byte pixels (alpha last: RGBA or BGRA) whose alpha is at least
// `min_alpha` (at least 1), as rectangles: runs of a row, with equal runs of the following rows merged
// into one rectangle. Sorted by y, then x, bands not overlapping.
std::vector<Rect> opaque_rects(std::span<const std::uint8_t> pixels, std::int32_t w, std::int32_t h,
                               std::uint8_t min_alpha = 1);
// The least alpha of a pixel that a window without a compositor shows (it can show a pixel only fully
// or not at all): more than half of the strongest alpha in the RGBA frame, so that the drop shadow
// (at most half as strong as what casts it, whatever the window's opacity) and other faint pixels stay
// out instead of showing as black blocks. At full opacity: 129.
std::uint8_t shape_alpha(std::span<const std::uint8_t> rgba);
// A rectangle of a picture enlarged by `scale` (0 counts as 1): the opaque rectangles of a frame scaled
// this way are those of the enlarged frame, found at a fraction of the cost.
Rect scale_rect(const Rect& r, std::uint32_t scale);

// How the outline changed with a frame: the pixels that joined it and those that left it, found in the
// rows whose outline changed, as rectangles in the order of `opaque_rects` (by y, then x, bands not
// overlapping). `whole`: there was no outline to change (nothing kept, another size or the other kind
// of cut), and only the whole outline tells the new one.
struct OutlineChange {
    bool whole = false;
    std::vector<Rect> added, removed;
    bool same() const { return !whole && added.empty() && removed.empty(); }
};

// The outline of the frame shown, kept from one frame to the next so that only the pixels that changed
// are read again: the frame's alpha, each row's strongest alpha and its runs at the cut they were found
// with.
struct Outline {
    bool cut = false;        // the cut is `shape_alpha` of the frame, else alpha 1
    std::uint8_t least = 0;  // the alpha the runs were found with; 0: nothing kept
    std::int32_t width = 0;  // of the frame
    std::vector<std::uint8_t> alpha;                                        // by row, `width` each
    std::vector<std::uint8_t> strongest;                                    // by row
    std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> runs;  // by row: x, end
    OutlineChange change;             // what the last call changed
    std::vector<std::int32_t> touched;  // the rows the last call found a pixel gone across the cut in
    std::vector<std::uint64_t> bits;  // scratch: a row's strong pixels
    std::vector<std::pair<std::int32_t, std::int32_t>> spare, before, joined, left;  // scratch: runs
    std::vector<Rect> rects;          // the last whole outline given
};

// Brings `outline` up to the outline of `opaque_rects(rgba, w, h, cut ? shape_alpha(rgba) : 1)` and
// tells how it changed. When `outline` was last brought up to date with the same frame but for the
// pixels of `changed` (as `update_surface` gives them), only the rows of `changed` are read, and in
// them only its columns, and of those only the rows where a pixel's alpha went across the cut are cut
// again (every row when the cut moved); nothing more when no alpha changed there. Otherwise (it holds nothing, another size
// or the other kind of cut) every row is read, and the change is `whole`. `forget` makes it start
// again. The change is kept in the outline until the next call.
const OutlineChange& update_outline(Outline& outline, std::span<const std::uint8_t> rgba, std::int32_t w,
                                    std::int32_t h, const RowBand& changed, bool cut);
// The whole outline as `update_outline` last left it, as rectangles, kept in the outline until the next
// call.
const std::vector<Rect>& outline_rects(Outline& outline);
// `update_outline`, then the whole outline.
const std::vector<Rect>& outline_rects(Outline& outline, std::span<const std::uint8_t> rgba, std::int32_t w,
                                         std::int32_t h, const RowBand& changed, bool cut);
inline void forget(Outline& outline) { outline.least = 0; }

// ---------------------------------------------------------------------------------------------------
// The window

// The open arena window: a borderless, per-pixel transparent tool window of 211·s by 135·s pixels.
class ArenaWindow {
public:
    virtual ~ArenaWindow() = default;
    // Shows a 211x135 straight-RGBA frame at `scale`; the window keeps its place.
    virtual Result<void> present(std::span<const std::uint8_t> rgba, std::uint32_t scale) = 0;
    // The same for a frame told where it may differ from the frame numbered `change.after`: a window
    // that shows that frame compares, converts and sends only those tiles (see `update_surface`).
    virtual Result<void> present_changed(std::span<const std::uint8_t> rgba, std::uint32_t scale,
                                         const damage::Change& change) {
        (void)change;
        return present(rgba, scale);
    }
    // Re-makes the drawing surface for `scale` when its size differs; the window is sized by `place`.
    virtual Result<void> resize_surface(std::uint32_t scale) = 0;
    // Moves and sizes the window (211·s by 135·s) and puts it in or out of the topmost band.
    virtual void place(host::Point at, std::uint32_t scale, bool topmost) = 0;
    // Moves the window, keeping its size and stacking.
    virtual void move_to(host::Point at) = 0;
    // The window's rectangle on the virtual screen.
    virtual Result<host::Area> rect() = 0;
    // Takes every waiting system message and gives the events they made, in order.
    virtual std::vector<ArenaEvent> pump() = 0;
    // Waits until `timeout` has passed. With `wake_on_input` the window's events end the wait early
    // (`pump` gives them) and its own work (repaints the system asks for, and the like) is done meanwhile
    // without returning; without, nothing is read or done until the time is up: what arrived meanwhile,
    // the replies to the window's own requests among it, waits for the next `pump`.
    virtual void wait(std::chrono::nanoseconds timeout, bool wake_on_input) = 0;
    // The system's handle of the window (HWND or X window id), for tests and tools.
    virtual std::uintptr_t handle() const = 0;
};

// Opens the window at `at` with size 211·s by 135·s, topmost or not, shown without taking the focus.
Result<std::unique_ptr<ArenaWindow>> open(host::Point at, std::uint32_t scale, bool topmost);

// The desktop's monitors, primary first; never fails, may be empty.
std::vector<host::Monitor> list_monitors();

// The primary monitor's work area, asked of the system apart from the monitor list.
Result<host::Area> primary_work_area();

// The window's top-left corner for `position` at `scale` on the monitors listed now.
Result<host::Point> place(std::uint32_t scale, const device::Position& position);

}  // namespace arena_window
