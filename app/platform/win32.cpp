// Index of this file
//   [SECTION] Class and window procedure
//   [SECTION] The window
//   [SECTION] Monitors
//   [SECTION] The platform calls of arena_window

#include "app/platform/win32.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include "sim/base/utf8.hpp"

namespace win32 {

using arena_window::ArenaEvent;
using arena_window::ArenaWindow;
using arena_window::EventQueue;
using arena_window::Reaction;

static_assert(arena_window::msg::DESTROY == WM_DESTROY && arena_window::msg::CLOSE == WM_CLOSE &&
              arena_window::msg::QUIT == WM_QUIT && arena_window::msg::KEYDOWN == WM_KEYDOWN &&
              arena_window::msg::KEYUP == WM_KEYUP && arena_window::msg::MOUSEMOVE == WM_MOUSEMOVE &&
              arena_window::msg::LBUTTONDOWN == WM_LBUTTONDOWN && arena_window::msg::LBUTTONUP == WM_LBUTTONUP &&
              arena_window::msg::MOUSEWHEEL == WM_MOUSEWHEEL && arena_window::msg::MOUSELEAVE == WM_MOUSELEAVE &&
              arena_window::msg::KEY_F3 == VK_F3);

// ---------------------------------------------------------------------------------------------------
// [SECTION] Class and window procedure

namespace {

constexpr const wchar_t* CLASS_NAME = L"TavvikArena";
// A timer that wakes at its time rather than at the next clock tick (Windows 10 1803 on; the headers
// here do not have the flag yet).
constexpr DWORD HIGH_RESOLUTION_TIMER = 0x00000002;
constexpr const wchar_t* TITLE = L"Tavvik";

}  // namespace

Result<void> register_class() {
    static std::once_flag once;
    Result<void> result;
    std::call_once(once, [&] {
        HINSTANCE module = GetModuleHandleW(nullptr);
        if (!module) {
            result = fail("GetModuleHandleW failed");
            return;
        }
        WNDCLASSEXW wc{};
        static_assert(sizeof(WNDCLASSEXW) == 80);
        wc.cbSize = sizeof wc;
        wc.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = wndproc;
        wc.hInstance = module;
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
        wc.lpszClassName = CLASS_NAME;
        if (!RegisterClassExW(&wc)) result = fail("RegisterClassExW failed");
    });
    return result;
}

LRESULT CALLBACK wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* queue = reinterpret_cast<EventQueue*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!queue) return DefWindowProcW(window, message, wparam, lparam);
    switch (arena_window::on_message(*queue, message, wparam, lparam)) {
    case Reaction::Default: return DefWindowProcW(window, message, wparam, lparam);
    case Reaction::Done: break;
    case Reaction::Capture: SetCapture(window); break;
    case Reaction::ReleaseCapture: ReleaseCapture(); break;
    case Reaction::PostQuit: PostQuitMessage(0); break;
    case Reaction::DestroyWindow: DestroyWindow(window); break;
    case Reaction::TrackLeave: {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window, 0};
        TrackMouseEvent(&track);
        break;
    }
    }
    return 0;
}

Result<std::pair<HBITMAP, void*>> alloc_dib(HDC dc, std::int32_t w, std::int32_t h) {
    if (w == 0 || h == 0) return fail("invalid window size");
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        if (bitmap) DeleteObject(bitmap);
        return fail("CreateDIBSection failed");
    }
    return std::pair{bitmap, bits};
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] The window

namespace {

std::int32_t frame_w(std::uint32_t scale) { return host::FRAME_W * host::scale_factor(scale); }
std::int32_t frame_h(std::uint32_t scale) { return host::FRAME_H * host::scale_factor(scale); }

class Win32Win final : public ArenaWindow {
public:
    Win32Win() = default;
    Win32Win(const Win32Win&) = delete;
    Win32Win& operator=(const Win32Win&) = delete;

    // Teardown: the procedure lets go of the queue first, so the destroy below queues nothing and posts
    // no quit; then the surfaces, the window DC and the window.
    ~Win32Win() override {
        if (timer) CloseHandle(timer);
        if (window) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        if (memory_dc && old_bitmap) SelectObject(memory_dc, old_bitmap);
        if (dib) DeleteObject(dib);
        if (memory_dc) DeleteDC(memory_dc);
        if (dc) ReleaseDC(window, dc);
        if (window) DestroyWindow(window);
    }

    Result<void> present(std::span<const std::uint8_t> rgba, std::uint32_t scale) override {
        return present_changed(rgba, scale, {});
    }

    Result<void> present_changed(std::span<const std::uint8_t> rgba, std::uint32_t scale,
                                 const damage::Change& change) override {
        const auto frame_w = static_cast<std::uint32_t>(host::FRAME_W);
        const std::size_t bytes = arena_window::premultiplied_size(rgba.size(), frame_w, scale);
        TRY_VOID(arena_window::check_frame_size(bytes, width, height));
        // Only the pixels that changed since the last frame (looked for where the frame says it may have
        // changed) are converted into the DIB, and the rectangle that holds them is named dirty in the
        // update; a frame like the one shown needs no update.
        const std::span<std::uint8_t> surface(static_cast<std::uint8_t*>(bits), bytes);
        const arena_window::RowBand band = arena_window::update_surface(shown, rgba, frame_w, scale, surface, change);
        if (band.empty()) return {};
        // A close handled while the loop waited has already destroyed the window; its queued event ends
        // the loop at the next pump, so there is nothing to show.
        if (!IsWindow(window)) return {};
        RECT r;
        if (!GetWindowRect(window, &r)) return fail("GetWindowRect failed");
        POINT dst{r.left, r.top};
        SIZE size{width, height};
        POINT src{0, 0};
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        const LONG s = host::scale_factor(scale);
        RECT dirty{static_cast<LONG>(band.left) * s, static_cast<LONG>(band.first) * s,
                   static_cast<LONG>(band.right) * s, static_cast<LONG>(band.end) * s};
        UPDATELAYEREDWINDOWINFO info{sizeof info, dc, &dst, &size, memory_dc, &src, 0, &blend, ULW_ALPHA, &dirty};
        if (!UpdateLayeredWindowIndirect(window, &info)) return fail("UpdateLayeredWindow failed");
        return {};
    }

    Result<void> resize_surface(std::uint32_t scale) override {
        const std::int32_t w = frame_w(scale), h = frame_h(scale);
        if (w == width && h == height) return {};
        const auto [bitmap, new_bits] = TRY(alloc_dib(memory_dc, w, h));
        SelectObject(memory_dc, old_bitmap);
        DeleteObject(dib);
        old_bitmap = SelectObject(memory_dc, bitmap);
        dib = bitmap;
        bits = new_bits;
        width = w;
        height = h;
        shown = {};
        return {};
    }

    void place(host::Point at, std::uint32_t scale, bool topmost) override {
        SetWindowPos(window, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, at.x, at.y, frame_w(scale), frame_h(scale),
                     SWP_NOACTIVATE);
    }

    void move_to(host::Point at) override {
        SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    Result<host::Area> rect() override {
        RECT r;
        if (!GetWindowRect(window, &r)) return fail("GetWindowRect failed");
        return host::Area{r.left, r.top, r.right, r.bottom};
    }

    std::vector<ArenaEvent> pump() override {
        dispatch();
        return queue->take();
    }

    // Sleeps on a timer and, with `wake_on_input`, the thread's message queue together: the first message
    // that makes an event ends the wait; other messages are dispatched and the wait goes on. Without, the
    // messages wait for the next pump.
    void wait(std::chrono::nanoseconds timeout, bool wake_on_input) override {
        const auto end = std::chrono::steady_clock::now() + timeout;
        if (!wake_on_input) {
            sleep_until(end);
            return;
        }
        for (;;) {
            dispatch();
            if (!queue->events.empty()) return;
            const auto left = end - std::chrono::steady_clock::now();
            if (left <= std::chrono::nanoseconds(0)) return;
            const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count() / 100;  // 100 ns units
            DWORD result = WAIT_FAILED;
            if (timer) {
                LARGE_INTEGER due;
                due.QuadPart = -std::max<long long>(ticks, 1);  // relative
                if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE))
                    result = MsgWaitForMultipleObjectsEx(1, &timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            }
            if (result == WAIT_FAILED) {
                const auto ms = static_cast<DWORD>((ticks + 9'999) / 10'000);  // whole milliseconds, rounded up
                MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            }
        }
    }

    // Sleeps until `end` on the timer (finer than the system's clock tick), or in whole milliseconds
    // rounded up where there is none.
    void sleep_until(std::chrono::steady_clock::time_point end) {
        for (;;) {
            const auto left = end - std::chrono::steady_clock::now();
            if (left <= std::chrono::nanoseconds(0)) return;
            // 100 ns units, rounded up so that the timer does not end a moment early and go round again
            const auto ticks = (std::chrono::duration_cast<std::chrono::nanoseconds>(left).count() + 99) / 100;
            LARGE_INTEGER due;
            due.QuadPart = -std::max<long long>(ticks, 1);  // relative
            if (timer && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE) &&
                WaitForSingleObject(timer, INFINITE) == WAIT_OBJECT_0)
                continue;
            Sleep(static_cast<DWORD>((ticks + 9'999) / 10'000));
        }
    }

    // Every waiting message of the thread through the window procedure; a quit message queues a quit.
    void dispatch() {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                queue->quit();
                continue;
            }
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }

    std::uintptr_t handle() const override { return reinterpret_cast<std::uintptr_t>(window); }

    std::unique_ptr<EventQueue> queue;  // at a stable address: the window procedure holds it
    HWND window = nullptr;
    HDC dc = nullptr;
    HDC memory_dc = nullptr;
    HBITMAP dib = nullptr;
    HGDIOBJ old_bitmap = nullptr;
    void* bits = nullptr;
    std::int32_t width = 0, height = 0;
    arena_window::Shown shown;  // the frame in the DIB, as the painter gave it
    HANDLE timer = nullptr;     // for waits finer than the system's clock tick, where the system has it
};

}  // namespace

Result<std::unique_ptr<ArenaWindow>> open(host::Point at, std::uint32_t scale, bool topmost) {
    const std::int32_t w = frame_w(scale), h = frame_h(scale);
    HINSTANCE module = GetModuleHandleW(nullptr);
    if (!module) return fail("GetModuleHandleW failed");
    HWND window = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, CLASS_NAME, TITLE, WS_POPUP,
                                  at.x, at.y, w, h, nullptr, nullptr, module, nullptr);
    if (!window) return fail("CreateWindowExW failed");
    SetWindowTextW(window, TITLE);
    HDC dc = GetDC(window);
    if (!dc) {
        DestroyWindow(window);
        return fail("GetDC failed");
    }
    HDC memory_dc = CreateCompatibleDC(dc);
    if (!memory_dc) {
        ReleaseDC(window, dc);
        DestroyWindow(window);
        return fail("CreateCompatibleDC failed");
    }
    auto dib = alloc_dib(memory_dc, w, h);
    if (!dib) {
        DeleteDC(memory_dc);
        ReleaseDC(window, dc);
        DestroyWindow(window);
        return std::unexpected(dib.error());
    }
    auto win = std::make_unique<Win32Win>();
    win->window = window;
    win->dc = dc;
    win->memory_dc = memory_dc;
    win->dib = dib->first;
    win->bits = dib->second;
    win->width = w;
    win->height = h;
    win->old_bitmap = SelectObject(memory_dc, dib->first);
    win->queue = std::make_unique<EventQueue>();
    win->timer = CreateWaitableTimerExW(nullptr, nullptr, HIGH_RESOLUTION_TIMER, TIMER_ALL_ACCESS);
    if (!win->timer) win->timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(win->queue.get()));
    // Created topmost; this takes it out of the topmost band when the setting is off.
    win->place(at, scale, topmost);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    return std::unique_ptr<ArenaWindow>(std::move(win));
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Monitors

namespace {

// The device name up to its first NUL, invalid UTF-16 replaced by U+FFFD.
std::string device_name(const wchar_t (&name)[CCHDEVICENAME]) {
    std::size_t n = 0;
    while (n < CCHDEVICENAME && name[n] != 0) ++n;
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        char32_t c = static_cast<char16_t>(name[i]);
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && name[i + 1] >= 0xDC00 && name[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(name[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        utf8::append(out, c);
    }
    return out;
}

BOOL CALLBACK add_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    auto& listed = *reinterpret_cast<std::vector<host::Listed>*>(data);
    MONITORINFOEXW info{};
    static_assert(sizeof(MONITORINFOEXW) == 104);
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    const RECT& w = info.rcWork;
    listed.push_back({{device_name(info.szDevice), {w.left, w.top, w.right, w.bottom}},
                      (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    return TRUE;
}

}  // namespace

std::vector<host::Monitor> list_monitors() {
    std::vector<host::Listed> listed;
    EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&listed));
    return host::primary_first(std::move(listed));
}

Result<host::Area> primary_work_area() {
    RECT r{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0)) return fail("SPI_GETWORKAREA failed");
    return host::Area{r.left, r.top, r.right, r.bottom};
}

Result<host::Point> place(std::uint32_t scale, const device::Position& position) {
    const std::vector<host::Monitor> monitors = list_monitors();
    const host::Area area = TRY(primary_work_area());
    return host::place_for(monitors, area, scale, position);
}

}  // namespace win32

// ---------------------------------------------------------------------------------------------------
// [SECTION] The platform calls of arena_window

namespace arena_window {

Result<std::unique_ptr<ArenaWindow>> open(host::Point at, std::uint32_t scale, bool topmost) {
    TRY_VOID(win32::register_class());
    return win32::open(at, scale, topmost);
}
std::vector<host::Monitor> list_monitors() { return win32::list_monitors(); }
Result<host::Area> primary_work_area() { return win32::primary_work_area(); }
Result<host::Point> place(std::uint32_t scale, const device::Position& position) {
    return win32::place(scale, position);
}

}  // namespace arena_window
