// x11: the arena window on Linux under X11 (compiled only there), answering the same calls as win32.
//   - the window: a 32-bit ARGB visual without a background; with a compositing manager the frame's
//     alpha blends and the input shape lets clicks through the pixels that show nothing; without one
//     the window's shape is cut from the pixels strong enough to show (XShape), kept in step with a
//     window manager's frame; the look follows a compositor that comes or goes (XFixes);
//     `_NET_WM_STATE_ABOVE` for topmost; a utility window kept off the taskbar and pager; not focused
//     when shown; a pointer grab during a press in the place of mouse capture; F3 with detectable
//     auto-repeat; a leave event when the cursor leaves the shape;
//   - frames through shared memory, written again once the server has said it read the last, only the
//     rectangles that changed; the server enlarges them to the window's scale (RENDER) when it can;
//   - waiting for events on the connection with a deadline (the host's sleep);
//   - monitors from XRandR, work areas from `_NET_WORKAREA` (the whole screen when no window manager
//     gives one), read again only when the server tells of a change.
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
