// win32: the arena window on Windows (compiled only there): the class "TavvikArena", the layered,
// topmost tool window with its DIB section, the window procedure that queues `ArenaEvent`s, frames
// shown with `UpdateLayeredWindow`, monitors and their work areas. Every failing call is reported by its
// name followed by " failed". The decisions (events, pixel bytes, placement) are in arena_window and host.
#pragma once

#include "app/platform/windows.hpp"

#include <utility>

#include "app/host/arena_window.hpp"

namespace win32 {

// Registers the window class once per process; later calls do nothing and report nothing.
Result<void> register_class();

// A top-down 32-bit DIB section of w by h pixels for `dc`: the bitmap and its pixel memory.
Result<std::pair<HBITMAP, void*>> alloc_dib(HDC dc, std::int32_t w, std::int32_t h);

// The window procedure of the class.
LRESULT CALLBACK wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Opens the arena window (the class must be registered).
Result<std::unique_ptr<arena_window::ArenaWindow>> open(host::Point at, std::uint32_t scale, bool topmost);

// The monitors, primary first; never fails, may be empty.
std::vector<host::Monitor> list_monitors();

// The primary work area from SPI_GETWORKAREA.
Result<host::Area> primary_work_area();

// The window's top-left corner: `host::place_for` on the monitors and the primary work area.
Result<host::Point> place(std::uint32_t scale, const device::Position& position);

}  // namespace win32
