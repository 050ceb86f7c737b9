// The arena window on a real display (Xvfb natively, Wine's desktop on Windows): shown over a coloured
// backdrop window and checked by screenshots; moved, resized, put in and out of the topmost band; driven
// with synthetic pointer input; closed. The platform's own calls for the backdrop, the screenshots and
// the input are in the `Desktop` below, one version per system.

#include "app/host/arena_window.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include "app/platform/win32.hpp"
#else
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/resource.h>
#include <spawn.h>
#include <sys/wait.h>
extern char** environ;
#endif

using arena_window::ArenaEvent;
using arena_window::ArenaWindow;
using arena_window::Kind;
using host::Area;
using host::Point;

namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

std::string text(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// A rectangle of screen pixels, row-major.
struct Shot {
    Area area;
    std::vector<Rgb> px;
    Rgb at(int x, int y) const { return px[static_cast<std::size_t>((y - area.y0) * (area.x1 - area.x0) + (x - area.x0))]; }
};

// Polls `done` until it holds or `limit` has passed; the desktop and the window are served meanwhile.
bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

#ifdef _WIN32

// ---------------------------------------------------------------------------------------------------
// Windows: a GDI backdrop window, screenshots by BitBlt from the screen, input by SendInput.

class Desktop {
public:
    Desktop() {
        const HINSTANCE module = GetModuleHandleW(nullptr);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = module;
        wc.hbrBackground = CreateSolidBrush(RGB(BACKDROP.r, BACKDROP.g, BACKDROP.b));
        wc.lpszClassName = L"TavvikTestBackdrop";
        RegisterClassExW(&wc);
        backdrop_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"TavvikTestBackdrop", L"backdrop", WS_POPUP, 0, 0,
                                    GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                    module, nullptr);
        ShowWindow(backdrop_, SW_SHOWNOACTIVATE);
        UpdateWindow(backdrop_);
    }
    ~Desktop() { DestroyWindow(backdrop_); }

    static constexpr Rgb BACKDROP{30, 60, 200};

    Area screen() const { return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

    // Messages of the test's own windows (the backdrop's painting).
    void serve() {
        MSG m;
        while (PeekMessageW(&m, backdrop_, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }

    Shot shot(Area a) {
        serve();
        const int w = a.x1 - a.x0, h = a.y1 - a.y0;
        Shot s{a, std::vector<Rgb>(static_cast<std::size_t>(w * h))};
        HDC screen_dc = GetDC(nullptr);
        HDC mem = CreateCompatibleDC(screen_dc);
        auto dib = win32::alloc_dib(mem, w, h);
        if (!dib) throw std::runtime_error(dib.error());
        HGDIOBJ old = SelectObject(mem, dib->first);
        BitBlt(mem, 0, 0, w, h, screen_dc, a.x0, a.y0, SRCCOPY | CAPTUREBLT);
        GdiFlush();
        const auto* p = static_cast<const std::uint8_t*>(dib->second);
        for (std::size_t i = 0; i < s.px.size(); ++i) s.px[i] = {p[i * 4 + 2], p[i * 4 + 1], p[i * 4]};
        SelectObject(mem, old);
        DeleteObject(dib->first);
        DeleteDC(mem);
        ReleaseDC(nullptr, screen_dc);
        return s;
    }

    void pointer_to(int x, int y) { SetCursorPos(x, y); mouse(MOUSEEVENTF_MOVE, 0); }
    void press() { mouse(MOUSEEVENTF_LEFTDOWN, 0); }
    void release() { mouse(MOUSEEVENTF_LEFTUP, 0); }
    // The wheel and keys go to the window that the click before them activated.
    void wheel(bool toward_user) { mouse(MOUSEEVENTF_WHEEL, static_cast<DWORD>(toward_user ? -WHEEL_DELTA : WHEEL_DELTA)); }
    void key_f3(bool down) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = VK_F3;
        in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
        SendInput(1, &in, sizeof in);
    }

    void close(const ArenaWindow& w) { PostMessageW(hwnd(w), WM_CLOSE, 0, 0); }

    // Puts the backdrop at the top of the non-topmost windows.
    void raise_backdrop() {
        SetWindowPos(backdrop_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    bool topmost(const ArenaWindow& w) { return (GetWindowLongPtrW(hwnd(w), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

    // Quit events that closing gives: the close, the destroy and the quit message.
    static constexpr std::size_t QUITS_ON_CLOSE = 3;
    // Wine (without a compositor) counts a layered window's transparent pixels as the window's: the
    // cursor there still moves in it, where Windows would tell of a leave.
    static constexpr bool MOVES_OVER_TRANSPARENT_PIXELS = true;

private:
    static HWND hwnd(const ArenaWindow& w) { return reinterpret_cast<HWND>(w.handle()); }

    static void mouse(DWORD flags, DWORD data) {
        INPUT in{};
        in.type = INPUT_MOUSE;
        in.mi.dwFlags = flags;
        in.mi.mouseData = data;
        SendInput(1, &in, sizeof in);
    }

    HWND backdrop_ = nullptr;
};

#else

// ---------------------------------------------------------------------------------------------------
// X11: a plain backdrop window, screenshots by XGetImage of the root window, input through XTest.

class Desktop {
public:
    Desktop() : d_(XOpenDisplay(nullptr)) {
        if (!d_) throw std::runtime_error("no display: run under xvfb-run");
        const int s = DefaultScreen(d_);
        const unsigned long pixel = (BACKDROP.r << 16) | (BACKDROP.g << 8) | BACKDROP.b;
        backdrop_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, DisplayWidth(d_, s), DisplayHeight(d_, s), 0,
                                        0, pixel);
        XSetWindowAttributes a{};
        a.override_redirect = True;
        XChangeWindowAttributes(d_, backdrop_, CWOverrideRedirect, &a);
        XMapWindow(d_, backdrop_);
        XSync(d_, False);
    }
    ~Desktop() {
        XDestroyWindow(d_, backdrop_);
        XCloseDisplay(d_);
    }

    static constexpr Rgb BACKDROP{30, 60, 200};

    Area screen() const {
        const int s = DefaultScreen(d_);
        return {0, 0, DisplayWidth(d_, s), DisplayHeight(d_, s)};
    }

    void serve() {}

    Shot shot(Area a) {
        const int w = a.x1 - a.x0, h = a.y1 - a.y0;
        Shot s{a, std::vector<Rgb>(static_cast<std::size_t>(w * h))};
        XImage* image = XGetImage(d_, DefaultRootWindow(d_), a.x0, a.y0, static_cast<unsigned>(w),
                                  static_cast<unsigned>(h), AllPlanes, ZPixmap);
        if (!image) throw std::runtime_error("XGetImage failed");
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                s.px[static_cast<std::size_t>(y * w + x)] = {static_cast<int>((p >> 16) & 0xFF),
                                                             static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
            }
        XDestroyImage(image);
        return s;
    }

    void pointer_to(int x, int y) {
        XTestFakeMotionEvent(d_, -1, x, y, CurrentTime);
        XFlush(d_);
    }
    void press() { button(1, true); }
    void release() { button(1, false); }
    void wheel(bool toward_user) {
        button(toward_user ? 5 : 4, true);
        button(toward_user ? 5 : 4, false);
    }
    void key_f3(bool down) {
        XTestFakeKeyEvent(d_, XKeysymToKeycode(d_, XK_F3), down ? True : False, CurrentTime);
        XFlush(d_);
    }

    // What a window manager does when the user closes the window.
    void close(const ArenaWindow& w) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = static_cast<Window>(w.handle());
        e.xclient.message_type = XInternAtom(d_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(d_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d_, e.xclient.window, False, NoEventMask, &e);
        XFlush(d_);
    }

    void raise_backdrop() {
        XRaiseWindow(d_, backdrop_);
        XFlush(d_);
    }

    bool topmost(const ArenaWindow& w) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        bool above = false;
        if (XGetWindowProperty(d_, static_cast<Window>(w.handle()), XInternAtom(d_, "_NET_WM_STATE", False), 0, 16,
                               False, XA_ATOM, &type, &format, &items, &after, &data) == Success &&
            data) {
            const Atom want = XInternAtom(d_, "_NET_WM_STATE_ABOVE", False);
            for (unsigned long i = 0; i < items; ++i) above |= reinterpret_cast<const Atom*>(data)[i] == want;
        }
        if (data) XFree(data);
        return above;
    }

    // A compositing manager for the length of one test: started, and waited for until it owns the
    // screen's compositing selection; stopped and waited for at the end.
    class Compositor {
    public:
        explicit Compositor(Display* d) : d_(d) {
            char* argv[] = {const_cast<char*>("xcompmgr"), nullptr};
            if (posix_spawnp(&pid_, "xcompmgr", nullptr, nullptr, argv, environ) != 0) pid_ = 0;
        }
        ~Compositor() {
            if (pid_ > 0) {
                // killed when it lingers past ten seconds, so it cannot hold the test to its limit
                kill(pid_, SIGTERM);
                if (!wait_for([&] { return waitpid(pid_, nullptr, WNOHANG) == pid_; })) {
                    kill(pid_, SIGKILL);
                    waitpid(pid_, nullptr, 0);
                }
                wait_for([&] { return !running(); });
            }
        }
        bool started() const { return pid_ > 0; }
        bool running() const { return XGetSelectionOwner(d_, XInternAtom(d_, "_NET_WM_CM_S0", False)) != None; }

    private:
        Display* d_;
        pid_t pid_ = 0;
    };
    Display* display() { return d_; }

    static constexpr std::size_t QUITS_ON_CLOSE = 2;  // the close and the destroy
    static constexpr bool MOVES_OVER_TRANSPARENT_PIXELS = false;

private:
    void button(unsigned b, bool down) {
        XTestFakeButtonEvent(d_, b, down ? True : False, CurrentTime);
        XFlush(d_);
    }

    Display* d_;
    Window backdrop_ = 0;
};

#endif

// ---------------------------------------------------------------------------------------------------
// The frame: transparent but for an opaque block with a one-pixel pattern in the arena, and a
// half-transparent block.

constexpr Rgb RED{220, 40, 10}, GREEN{10, 200, 90};
constexpr std::uint8_t HALF[4] = {255, 0, 128, 128};

bool in_block(int x, int y) { return x >= 30 && x < 110 && y >= 60 && y < 120; }
bool in_half(int x, int y) { return x >= 130 && x < 160 && y >= 60 && y < 90; }

std::vector<std::uint8_t> test_frame() {
    std::vector<std::uint8_t> f(host::FRAME_W * host::FRAME_H * 4, 0);
    for (int y = 0; y < host::FRAME_H; ++y)
        for (int x = 0; x < host::FRAME_W; ++x) {
            std::uint8_t* p = &f[static_cast<std::size_t>((y * host::FRAME_W + x) * 4)];
            if (in_block(x, y)) {
                const Rgb c = ((x + y) % 2 == 0 && x >= 70) ? GREEN : RED;  // checkered right half
                p[0] = static_cast<std::uint8_t>(c.r), p[1] = static_cast<std::uint8_t>(c.g),
                p[2] = static_cast<std::uint8_t>(c.b), p[3] = 255;
            } else if (in_half(x, y)) {
                std::copy(HALF, HALF + 4, p);
            }
        }
    return f;
}

// What the screen shows at frame pixel (fx, fy): the frame's opaque colour, the backdrop through a
// transparent pixel, or (for a half-transparent one) `half`.
Rgb expected(const std::vector<std::uint8_t>& frame, int fx, int fy, Rgb half) {
    const std::uint8_t* p = &frame[static_cast<std::size_t>((fy * host::FRAME_W + fx) * 4)];
    if (p[3] == 255) return {p[0], p[1], p[2]};
    if (p[3] == 0) return Desktop::BACKDROP;
    return half;
}

// Compares every on-screen pixel of the window at `origin` and `scale` with the frame. Pixels of
// partial alpha are checked only when `half` is given (with a tolerance of 2 per channel, for the
// compositor's rounding). Gives the first mismatch, or an empty text.
std::string compare(Desktop& desk, Point origin, std::uint32_t scale, const std::vector<std::uint8_t>& frame,
                    std::optional<Rgb> half = std::nullopt) {
    const int s = static_cast<int>(scale);
    const Area window{origin.x, origin.y, origin.x + host::FRAME_W * s, origin.y + host::FRAME_H * s};
    const Area seen = host::intersect(window, desk.screen());
    const Shot shot = desk.shot(seen);
    for (int y = seen.y0; y < seen.y1; ++y)
        for (int x = seen.x0; x < seen.x1; ++x) {
            const int fx = (x - origin.x) / s, fy = (y - origin.y) / s;
            const bool partial = in_half(fx, fy);
            if (partial && !half) continue;
            const Rgb want = expected(frame, fx, fy, half.value_or(Rgb{}));
            const Rgb got = shot.at(x, y);
            const int tolerance = partial ? 2 : 0;
            if (std::abs(got.r - want.r) > tolerance || std::abs(got.g - want.g) > tolerance ||
                std::abs(got.b - want.b) > tolerance)
                return "screen " + std::to_string(x) + "," + std::to_string(y) + " (frame " + std::to_string(fx) + "," +
                       std::to_string(fy) + ") shows " + text(got) + ", want " + text(want);
        }
    return {};
}

// Waits until the screen shows the frame; the last mismatch when it never does.
std::string shows(Desktop& desk, ArenaWindow& w, Point origin, std::uint32_t scale, const std::vector<std::uint8_t>& frame,
                  std::optional<Rgb> half = std::nullopt) {
    std::string last;
    wait_for([&] {
        desk.serve();
        (void)w.pump();
        last = compare(desk, origin, scale, frame, half);
        return last.empty();
    });
    return last;
}

// Pumps the window until an event satisfies `want`; everything pumped meanwhile is kept in `seen`.
bool pump_until(ArenaWindow& w, Desktop& desk, std::vector<ArenaEvent>& seen,
                const std::function<bool(const ArenaEvent&)>& want) {
    return wait_for([&] {
        desk.serve();
        for (const ArenaEvent& e : w.pump()) {
            seen.push_back(e);
            if (want(e)) return true;
        }
        return false;
    });
}

std::unique_ptr<ArenaWindow> open_at(Point at, std::uint32_t scale, bool topmost) {
    auto w = arena_window::open(at, scale, topmost);
    if (!w) throw std::runtime_error(w.error());
    return std::move(*w);
}

// The screen point of frame pixel (fx, fy), its centre at scale s.
Point screen_of(Point origin, std::uint32_t s, int fx, int fy) {
    return {origin.x + fx * static_cast<int>(s) + static_cast<int>(s) / 2, origin.y + fy * static_cast<int>(s) + static_cast<int>(s) / 2};
}

}  // namespace

TEST(ArenaWindowOnScreen, OpensAtACornerAndShowsTheFrameOverTheBackdrop) {
    Desktop desk;
    const auto monitors = arena_window::list_monitors();
    ASSERT_FALSE(monitors.empty());
    const auto work = arena_window::primary_work_area();
    ASSERT_TRUE(work) << work.error();
    EXPECT_EQ(monitors.front().work, *work) << "one monitor: its work area is the primary work area";

    device::Position corner;
    corner.corner = profile::Corner::BottomRight;
    corner.margin = 8;
    const auto at = arena_window::place(3, corner);
    ASSERT_TRUE(at) << at.error();
    EXPECT_EQ(*at, (Point{work->x1 - 525 - 8 - 54, work->y1 - 270 - 8 - 135}));

    auto w = open_at(*at, 3, true);
    const auto frame = test_frame();
    ASSERT_TRUE(w->present(frame, 3));
    EXPECT_EQ(shows(desk, *w, *at, 3, frame), "");
#ifndef _WIN32
    // Without a compositor a pixel shows fully or not at all: the half-transparent block, less than half
    // as strong as the opaque one, is left out (the desktop shows), not drawn as a black block.
    EXPECT_EQ(compare(desk, *at, 3, frame, Desktop::BACKDROP), "");
#endif
    const auto rect = w->rect();
    ASSERT_TRUE(rect) << rect.error();
    EXPECT_EQ(*rect, (Area{at->x, at->y, at->x + 633, at->y + 405}));

    // A frame of the wrong size is refused and the window keeps what it showed.
    const auto wrong = w->present(std::vector<std::uint8_t>(211 * 134 * 4), 3);
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error(), "frame is 1017864 bytes, window wants 1025460 (633x405)");
    EXPECT_EQ(compare(desk, *at, 3, frame), "");

    // The next frame changes a few rows, some in colour and shape, some in colour alone: the screen shows
    // all of it.
    std::vector<std::uint8_t> next = frame;
    for (int y = 20; y < 24; ++y)
        for (int x = 0; x < host::FRAME_W; ++x) {
            std::uint8_t* p = &next[static_cast<std::size_t>((y * host::FRAME_W + x) * 4)];
            const bool lit = x % 7 < 4;
            const Rgb c = x < 100 ? GREEN : RED;
            p[0] = static_cast<std::uint8_t>(c.r), p[1] = static_cast<std::uint8_t>(c.g),
            p[2] = static_cast<std::uint8_t>(c.b), p[3] = lit ? 255 : 0;
        }
    for (int y = 100; y < 103; ++y)  // the colour alone
        for (int x = 30; x < 110; ++x) next[static_cast<std::size_t>((y * host::FRAME_W + x) * 4 + 2)] ^= 0xFF;
    ASSERT_TRUE(w->present(next, 3));
    EXPECT_EQ(shows(desk, *w, *at, 3, next), "") << "a frame changed in some rows";
    ASSERT_TRUE(w->present(frame, 3));
    EXPECT_EQ(shows(desk, *w, *at, 3, frame), "") << "the first frame again";
}

TEST(ArenaWindowOnScreen, MovesResizesAndGoesInAndOutOfTheTopmostBand) {
    Desktop desk;
    const auto frame = test_frame();
    Point at{100, 120};
    auto w = open_at(at, 3, true);
    ASSERT_TRUE(w->present(frame, 3));
    ASSERT_EQ(shows(desk, *w, at, 3, frame), "");
    EXPECT_TRUE(desk.topmost(*w));

    at = {160, 90};
    w->move_to(at);
    EXPECT_TRUE(wait_for([&] { return w->rect() == Result<Area>(Area{160, 90, 160 + 633, 90 + 405}); }));
    ASSERT_TRUE(w->present(frame, 3));
    EXPECT_EQ(shows(desk, *w, at, 3, frame), "") << "after the move";

    ASSERT_TRUE(w->resize_surface(2));
    w->place(at, 2, true);
    EXPECT_TRUE(wait_for([&] { return w->rect() == Result<Area>(Area{160, 90, 160 + 422, 90 + 270}); }));
    ASSERT_TRUE(w->present(frame, 2));
    EXPECT_EQ(shows(desk, *w, at, 2, frame), "") << "at scale 2";
    EXPECT_FALSE(w->present(frame, 3)) << "a frame for the old size";

    // Out of the topmost band, a raised backdrop covers the window; back in, the window is on top again.
    w->place(at, 2, false);
    EXPECT_TRUE(wait_for([&] { return !desk.topmost(*w); }));
    desk.raise_backdrop();
    const Point inside = screen_of(at, 2, 40, 70);
    EXPECT_TRUE(wait_for([&] { desk.serve(); (void)w->pump(); return desk.shot({inside.x, inside.y, inside.x + 1, inside.y + 1}).px[0] == Desktop::BACKDROP; }))
        << "the backdrop should cover a window that is not topmost";
    w->place(at, 2, true);
    EXPECT_TRUE(wait_for([&] { return desk.topmost(*w); }));
    ASSERT_TRUE(w->present(frame, 2));
    EXPECT_EQ(shows(desk, *w, at, 2, frame), "") << "topmost again";
}

TEST(ArenaWindowOnScreen, PointerInputArrivesAsEventsAndClosingGivesQuit) {
    Desktop desk;
    const auto frame = test_frame();
    const Point at{200, 150};
    auto w = open_at(at, 3, true);
    ASSERT_TRUE(w->present(frame, 3));
    ASSERT_EQ(shows(desk, *w, at, 3, frame), "");

    std::vector<ArenaEvent> seen;
    const Point p = screen_of(at, 3, 50, 80);
    const int cx = p.x - at.x, cy = p.y - at.y;
    desk.pointer_to(p.x, p.y);
    EXPECT_TRUE(pump_until(*w, desk, seen, [&](const ArenaEvent& e) {
        return e == ArenaEvent{static_cast<std::uint8_t>(Kind::Move), 0, cx, cy};
    })) << "a move to " << cx << "," << cy;

    desk.press();
    EXPECT_TRUE(pump_until(*w, desk, seen, [&](const ArenaEvent& e) {
        return e == ArenaEvent{static_cast<std::uint8_t>(Kind::Button), 1, cx, 0};
    })) << "a press at x " << cx;
    // While the button is held, moves outside the window still come, left of it with a negative x.
    desk.pointer_to(at.x - 20, p.y);
    EXPECT_TRUE(pump_until(*w, desk, seen, [&](const ArenaEvent& e) {
        return e == ArenaEvent{static_cast<std::uint8_t>(Kind::Move), 0, -20, cy};
    })) << "a captured move to -20";
    desk.release();
    EXPECT_TRUE(pump_until(*w, desk, seen, [&](const ArenaEvent& e) {
        return e == ArenaEvent{static_cast<std::uint8_t>(Kind::Button), 0, -20, 0};
    })) << "the release outside";

    // Wheel and F3 with the pointer over the window.
    desk.pointer_to(p.x, p.y);
    desk.wheel(true);
    desk.wheel(false);
    std::vector<ArenaEvent> wheels;
    EXPECT_TRUE(pump_until(*w, desk, seen, [&](const ArenaEvent& e) {
        if (e.kind == static_cast<std::uint8_t>(Kind::Wheel)) wheels.push_back(e);
        return wheels.size() == 2;
    }));
    EXPECT_EQ(wheels, (std::vector<ArenaEvent>{{2, 0, 1, 0}, {2, 0, -1, 0}}));
    // Held F3 (presses without releases, as key repeat with detectable repeat), released, pressed again.
    int f3 = 0;
    for (bool down : {true, true, true, false, true, false}) desk.key_f3(down);
    desk.pointer_to(p.x + 3, p.y);  // a move after the keys marks the end of them
    pump_until(*w, desk, seen, [&](const ArenaEvent& e) {
        if (e.kind == static_cast<std::uint8_t>(Kind::F3)) ++f3;
        return e == ArenaEvent{static_cast<std::uint8_t>(Kind::Move), 0, cx + 3, cy};
    });
    EXPECT_EQ(f3, 2);

    // On through a pixel that shows nothing, where the window gets no more moves: it tells of the
    // leave, so that a hover (a tooltip) can end.
    const Point hole = screen_of(at, 3, 20, 100);  // transparent, left of the opaque block
    desk.pointer_to(p.x + 6, p.y);
    pump_until(*w, desk, seen, [&](const ArenaEvent& e) {
        return e == ArenaEvent{static_cast<std::uint8_t>(Kind::Move), 0, cx + 6, cy};
    });
    desk.pointer_to(hole.x, hole.y);
    EXPECT_TRUE(pump_until(*w, desk, seen, [&](const ArenaEvent& e) {
        return e.kind == static_cast<std::uint8_t>(Kind::Leave) ||
               (Desktop::MOVES_OVER_TRANSPARENT_PIXELS &&
                e == ArenaEvent{static_cast<std::uint8_t>(Kind::Move), 0, hole.x - at.x, hole.y - at.y});
    })) << "neither a leave nor a move over a transparent pixel";

    desk.close(*w);
    std::vector<ArenaEvent> after;  // the quits (the window going from under the cursor may add a leave)
    EXPECT_TRUE(wait_for([&] {
        desk.serve();
        for (const ArenaEvent& e : w->pump())
            if (e.kind != static_cast<std::uint8_t>(Kind::Leave)) after.push_back(e);
        return after.size() >= Desktop::QUITS_ON_CLOSE;
    }));
    EXPECT_EQ(after, std::vector<ArenaEvent>(Desktop::QUITS_ON_CLOSE, ArenaEvent{4, 0, 0, 0}));
}

TEST(ArenaWindowOnScreen, InputComesWhenEveryPumpFollowsAShownFrame) {
    // As in the game's turn: a changed frame is shown, then the input is taken, over and over. Moves and
    // a press made meanwhile all arrive, in order.
    Desktop desk;
    const auto frame = test_frame();
    auto other = frame;
    other[static_cast<std::size_t>((80 * host::FRAME_W + 60) * 4)] ^= 0xFF;  // a pixel of the opaque block
    const Point at{200, 150};
    auto w = open_at(at, 3, true);
    ASSERT_TRUE(w->present(frame, 3));
    // On screen before the pointer comes: a pointer that the server moves before the window takes its
    // first outline is already inside when the outline arrives, and the window hears of no move.
    ASSERT_EQ(shows(desk, *w, at, 3, frame), "");
    const Point p = screen_of(at, 3, 50, 80);
    const int cx = p.x - at.x, cy = p.y - at.y;
    const std::vector<ArenaEvent> want = {{static_cast<std::uint8_t>(Kind::Move), 0, cx, cy},
                                          {static_cast<std::uint8_t>(Kind::Move), 0, cx + 3, cy},
                                          {static_cast<std::uint8_t>(Kind::Button), 1, cx + 3, 0}};
    std::vector<ArenaEvent> seen;
    int shown = 0;
    const auto turns_until = [&](std::size_t count) {
        return wait_for([&] {
            desk.serve();
            if (!w->present(++shown % 2 ? other : frame, 3)) return false;
            for (const ArenaEvent& e : w->pump())
                if (e.kind != static_cast<std::uint8_t>(Kind::Leave)) seen.push_back(e);
            return seen.size() >= count;
        });
    };
    desk.pointer_to(p.x, p.y);
    EXPECT_TRUE(turns_until(1));
    desk.pointer_to(p.x + 3, p.y);
    desk.press();
    EXPECT_TRUE(turns_until(3));
    desk.release();
    EXPECT_EQ(std::vector<ArenaEvent>(seen.begin(), seen.begin() + std::min<std::size_t>(seen.size(), 3)), want);
#ifndef _WIN32
    // The sleep after a turn that input ends: input made during it ends it, and comes with the next pump.
    (void)turns_until(seen.size() + 1);  // the release
    const ArenaEvent last{static_cast<std::uint8_t>(Kind::Move), 0, cx + 6, cy};
    desk.pointer_to(p.x + 6, p.y);
    const auto start = std::chrono::steady_clock::now();
    w->wait(std::chrono::seconds(5), true);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "the sleep slept on";
    const std::vector<ArenaEvent> after = w->pump();
    EXPECT_NE(std::find(after.begin(), after.end(), last), after.end());
#endif
}

#ifndef _WIN32
TEST(ArenaWindowOnScreen, TheWorkAreaIsTheOneAWindowManagerPublishesElseTheWholeScreen) {
    Desktop desk;
    Display* d = desk.display();
    const Area screen = desk.screen();
    const Atom workarea = XInternAtom(d, "_NET_WORKAREA", False);
    ASSERT_EQ(arena_window::list_monitors().size(), 1u);  // listed before the change
    // A panel of 40 pixels at the bottom, as a window manager would publish it.
    const long published[4] = {0, 0, screen.x1, screen.y1 - 40};
    XChangeProperty(d, DefaultRootWindow(d), workarea, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(published), 4);
    XSync(d, False);
    const Area inner{0, 0, screen.x1, screen.y1 - 40};
    // The list follows the server's word of the change, which may come a moment after it.
    const auto listed_work = [](const Area& want) {
        return wait_for([&] {
            const auto m = arena_window::list_monitors();
            return m.size() == 1 && m[0].work == want;
        });
    };
    EXPECT_TRUE(listed_work(inner));
    auto monitors = arena_window::list_monitors();
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_EQ(monitors[0].work, inner);
    EXPECT_EQ(arena_window::primary_work_area(), Result<Area>(inner));
    EXPECT_EQ(arena_window::place(1, device::Position{}),
              Result<Point>(Point{screen.x1 - 175 - 8 - 18, screen.y1 - 40 - 90 - 8 - 45}));

    XDeleteProperty(d, DefaultRootWindow(d), workarea);
    XSync(d, False);
    EXPECT_TRUE(listed_work(screen));
    monitors = arena_window::list_monitors();
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_FALSE(monitors[0].name.empty());
    EXPECT_EQ(monitors[0].work, screen);
    EXPECT_EQ(arena_window::primary_work_area(), Result<Area>(screen));
}

// A monitor set up on the screen joins the list, and leaves it again when deleted.
TEST(ArenaWindowOnScreen, MonitorsSetUpAndDeletedAreListed) {
    Desktop desk;
    Display* d = desk.display();
    const Area screen = desk.screen();
    ASSERT_EQ(arena_window::list_monitors().size(), 1u);
    const Atom name = XInternAtom(d, "TAVVIK-TEST", False);
    XRRMonitorInfo* m = XRRAllocateMonitor(d, 0);
    ASSERT_NE(m, nullptr);
    m->name = name;
    m->x = screen.x1 / 2, m->y = 0, m->width = screen.x1 / 2, m->height = screen.y1;
    m->mwidth = 300, m->mheight = 300;
    XRRSetMonitor(d, DefaultRootWindow(d), m);
    XRRFreeMonitors(m);
    XSync(d, False);
    const auto listed = [](std::size_t n) {
        return wait_for([&] { return arena_window::list_monitors().size() == n; });
    };
    EXPECT_TRUE(listed(2)) << "the monitor set up";
    const auto monitors = arena_window::list_monitors();
    EXPECT_TRUE(std::any_of(monitors.begin(), monitors.end(), [&](const auto& mon) {
        return mon.name == "TAVVIK-TEST" && mon.work == Area{screen.x1 / 2, 0, screen.x1, screen.y1};
    }));
    XRRDeleteMonitor(d, DefaultRootWindow(d), name);
    XSync(d, False);
    EXPECT_TRUE(listed(1)) << "the monitor deleted";
}

// The frame is shown cut first; a compositor that comes then blends it without a new frame.
TEST(ArenaWindowOnScreen, UnderACompositorHalfTransparentPixelsBlend) {
    Desktop desk;
    const auto frame = test_frame();
    const Point at{120, 100};
    auto w = open_at(at, 3, true);
    ASSERT_TRUE(w->present(frame, 3));
    ASSERT_EQ(shows(desk, *w, at, 3, frame, Desktop::BACKDROP), "") << "cut, before the compositor";
    Desktop::Compositor compositor(desk.display());
    ASSERT_TRUE(compositor.started()) << "xcompmgr could not be started";
    ASSERT_TRUE(wait_for([&] { return compositor.running(); })) << "xcompmgr never took the screen";
    // (255, 0, 128) at alpha 128 over the backdrop: premultiplied colour plus the backdrop times 127/255.
    const auto blend = [](int premultiplied, int back) { return premultiplied + (back * 127 + 127) / 255; };
    const Rgb half{blend(128, Desktop::BACKDROP.r), blend(0, Desktop::BACKDROP.g), blend(64, Desktop::BACKDROP.b)};
    EXPECT_EQ(shows(desk, *w, at, 3, frame, half), "");
}

// Without a compositor, a change that lowers the strongest alpha lowers the cut: faint pixels that did
// not change, far from the change, join the outline and show.
TEST(ArenaWindowOnScreen, WhenTheCutMovesUnchangedPixelsThatJoinTheOutlineShow) {
    Desktop desk;
    const Point at{150, 100};
    desk.pointer_to(0, 0);
    auto w = open_at(at, 2, true);
    std::vector<std::uint8_t> frame(host::FRAME_W * host::FRAME_H * 4, 0);
    const auto block = [&](int y0, int y1, Rgb c, std::uint8_t alpha) {
        for (int y = y0; y < y1; ++y)
            for (int x = 20; x < 60; ++x) {
                std::uint8_t* p = &frame[static_cast<std::size_t>((y * host::FRAME_W + x) * 4)];
                p[0] = static_cast<std::uint8_t>(c.r), p[1] = static_cast<std::uint8_t>(c.g), p[2] = static_cast<std::uint8_t>(c.b);
                p[3] = alpha;
            }
    };
    block(100, 120, RED, 255);
    block(10, 20, GREEN, 128);  // under the cut of 129 while the strongest is 255
    const auto pixel = [&](Point p) { return desk.shot({p.x, p.y, p.x + 1, p.y + 1}).px[0]; };
    ASSERT_TRUE(w->present(frame, 2));
    const Point strong = screen_of(at, 2, 30, 110), faint = screen_of(at, 2, 30, 15);
    ASSERT_TRUE(wait_for([&] { (void)w->pump(); return pixel(strong) == RED; }));
    EXPECT_EQ(pixel(faint), Desktop::BACKDROP);
    block(100, 120, RED, 200);  // the strongest 200: the cut 101, and the faint block is in
    ASSERT_TRUE(w->present(frame, 2));
    const Rgb shown{10 * 128 / 255, 200 * 128 / 255, 90 * 128 / 255};  // premultiplied, over nothing
    EXPECT_TRUE(wait_for([&] {
        (void)w->pump();
        const Rgb got = pixel(faint);
        return std::abs(got.r - shown.r) <= 1 && std::abs(got.g - shown.g) <= 1 && std::abs(got.b - shown.b) <= 1;
    })) << "the faint block, unchanged, should show once the cut lets it in";
}

// A frame shown, even one that gives the window a new outline, leaves the server nothing to answer: a
// host asleep on the window's connection until the next frame is not woken by its own frames.
TEST(ArenaWindowOnScreen, FramesShownDoNotWakeTheSleepThatInputEnds) {
    Desktop desk;
    const auto frame = test_frame();
    std::vector<std::uint8_t> moved = frame;  // the opaque block five pixels lower: a new outline
    for (int y = host::FRAME_H - 1; y >= 0; --y)
        for (int x = 0; x < host::FRAME_W; ++x) {
            std::uint8_t* p = &moved[static_cast<std::size_t>((y * host::FRAME_W + x) * 4)];
            if (in_block(x, y) || in_block(x, y - 5)) {
                const std::uint8_t* q = in_block(x, y - 5) ? &frame[static_cast<std::size_t>(((y - 5) * host::FRAME_W + x) * 4)] : nullptr;
                for (int c = 0; c < 4; ++c) p[c] = q ? q[c] : 0;
            }
        }
    const Point at{140, 110};
    desk.pointer_to(0, 0);  // off the window, whose outline would otherwise move under it
    auto w = open_at(at, 3, true);
    ASSERT_TRUE(w->present(frame, 3));
    ASSERT_EQ(shows(desk, *w, at, 3, frame), "");
    (void)w->pump();  // exposures of the mapping, answered by puts that the server takes meanwhile
    w->wait(std::chrono::milliseconds(40), false);

    const auto sleeps = [] {
        rusage u{};
        getrusage(RUSAGE_THREAD, &u);
        return u.ru_nvcsw;
    };
    constexpr int FRAMES = 12;
    const long before = sleeps();
    for (int i = 0; i < FRAMES; ++i) {
        ASSERT_TRUE(w->present(i % 2 == 0 ? moved : frame, 3));
        w->wait(std::chrono::milliseconds(40), true);
    }
    // One sleep per frame; a server slow to read a frame may cost a round trip now and then, but its
    // answers to every frame (exposures, completions) would double the count.
    EXPECT_LT(sleeps() - before, FRAMES + FRAMES / 2) << "sleeps cut short by the server's answers";
    EXPECT_TRUE(w->pump().empty());
    EXPECT_EQ(shows(desk, *w, at, 3, frame), "") << "the last frame shown, whole";
    ASSERT_TRUE(w->present(moved, 3));
    EXPECT_EQ(shows(desk, *w, at, 3, moved), "") << "and the moved one";
}
#endif
