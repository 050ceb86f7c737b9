// host: where the arena window goes on the desktop, as pure computations over a list of monitors.
//   - `Monitor` and `Area`: a monitor by its device name and work area, as the platform lists them;
//   - `place_for`: a `Position` and a scale to the window's top-left corner on the virtual screen;
//   - `spot_for`: a window's top-left corner back to a free spot on the nearest monitor;
//   - `drag_to`: one step of dragging the window, snapped so the arena stays on a work area;
//   - `next_monitor`, `freeze_corner`: the position page's monitor cycle and the switch from a corner to
//     a free spot that keeps the window where it is.
// Every computation places the arena (175x90 at scale c), not the window around it: the window's
// margins (18·c on each side, 45·c above) may stand beyond the work area. Listing monitors and moving
// the window belong to the platform layer (arena_window); the loop that calls these comes later.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/profile/device.hpp"

namespace host {

// The arena inside the window frame, in frame pixels at scale 1.
inline constexpr std::int32_t FRAME_W = 211;
inline constexpr std::int32_t FRAME_H = 135;
inline constexpr std::int32_t ARENA_W = 175;
inline constexpr std::int32_t ARENA_H = 90;
inline constexpr std::int32_t ARENA_X = 18;  // the arena's left edge in the frame
inline constexpr std::int32_t ARENA_Y = 45;  // the arena's top edge in the frame

// A rectangle on the virtual screen (see device::Area).
using Area = device::Area;

// One monitor as the arena sees it: its device name and its work area (see device::Monitor).
using Monitor = device::Monitor;

struct Point {
    std::int32_t x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// The scale the window is drawn at: 0 and 1 both count as 1.
inline std::int32_t scale_factor(std::uint32_t scale) {
    return scale < 1 ? 1 : static_cast<std::int32_t>(scale);
}

// A monitor as the system lists it, before the list is put in order.
struct Listed {
    Monitor monitor;
    bool primary = false;
};

// The monitors in the host's order: the primary first, the others as the system listed them.
std::vector<Monitor> primary_first(std::vector<Listed> listed);

// The part of `a` inside `b`; an empty area (x1 <= x0 or y1 <= y0) when they do not overlap.
Area intersect(const Area& a, const Area& b);
inline bool empty(const Area& a) { return a.x1 <= a.x0 || a.y1 <= a.y0; }

// The window's top-left corner for `position` at `scale`. A free spot goes on its named monitor (else
// the first listed) clamped into the work area; a corner goes on the named monitor (else the first
// listed, else `fallback`) at the margin, unclamped. Negative margins count as 0.
Point place_for(std::span<const Monitor> monitors, Area fallback, std::uint32_t scale,
                const device::Position& position);

// The free spot for a window whose top-left corner is at (wx, wy): on the monitor whose work area is
// nearest to the arena's centre (the earlier one on equal distance), clamped so the whole arena stays
// in it when it fits. None when no monitor is listed.
std::optional<device::CustomSpot> spot_for(std::span<const Monitor> monitors, std::int32_t wx,
                                           std::int32_t wy, std::uint32_t scale);

// One step of a drag: where the window goes and the spot it stands at.
struct DragStep {
    Point window;
    device::CustomSpot spot;
};

// The window at `window` (its top-left corner when the drag step starts) follows the cursor by (dx, dy):
// the spot nearest to that, and the window position that puts the arena there. None when no monitor
// is listed or the spot's monitor is not among them; the caller then leaves the window where it is.
std::optional<DragStep> drag_to(std::span<const Monitor> monitors, Point window, std::int32_t dx,
                                std::int32_t dy, std::uint32_t scale);

// The monitor after `current` in the cycle automatic (none), each listed monitor in order, automatic.
// A name that is not listed goes back to automatic.
std::optional<std::string> next_monitor(std::span<const Monitor> monitors,
                                        const std::optional<std::string>& current);

// The free spot where the corner placement of `position` puts the arena now, so that switching to a
// free spot leaves the window in place. None when no monitor is listed.
std::optional<device::CustomSpot> freeze_corner(std::span<const Monitor> monitors, std::uint32_t scale,
                                                const device::Position& position);

}  // namespace host
