// x11: the arena window on Linux under X11 (compiled only there), answering the same calls as win32.
//   - the window: a 32-bit ARGB visual; its shape cut from the frame's alpha (XShape) so that it looks
//     right without a compositor and blends with one; `_NET_WM_STATE_ABOVE` for topmost; a utility
//     window kept off the taskbar and pager; not focused when shown; a pointer grab during a press in
//     the place of mouse capture; F3 with detectable auto-repeat;
//   - monitors from XRandR, work areas from `_NET_WORKAREA` (the whole screen when no window manager
//     gives one).
// All decisions are in arena_window and host; this file only talks to the X server.
#pragma once

#include "app/host/arena_window.hpp"

namespace x11 {

// Opens the window on the default display ($DISPLAY). Fails with the name of the failing call.
Result<std::unique_ptr<arena_window::ArenaWindow>> open(host::Point at, std::uint32_t scale, bool topmost);

// The monitors of the default display, primary first; empty when the display or XRandR is missing.
std::vector<host::Monitor> list_monitors();

// `_NET_WORKAREA` of the first desktop, else the whole screen.
Result<host::Area> primary_work_area();

Result<host::Point> place(std::uint32_t scale, const device::Position& position);

}  // namespace x11
