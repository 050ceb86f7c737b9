// The game itself on a real display (Xvfb natively, Wine's desktop on Windows): the built executable is
// started on a fresh profile in a scratch data folder, found on the screen, photographed, clicked and
// closed like a user would, and started a second time on what the first run saved.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/arena_window.hpp"
#include "tests/support/env.hpp"
#include "tests/support/files.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
extern char** environ;
#endif

namespace {

using host::Area;
using host::Point;
using namespace std::chrono_literals;

bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

#ifdef _WIN32

// ---------------------------------------------------------------------------------------------------
// Windows: CreateProcessW, FindWindowW by the arena window's class, BitBlt from the screen, SendInput.

std::filesystem::path game_exe() {
    std::wstring buffer(32768, L'\0');
    buffer.resize(GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size())));
    return std::filesystem::path(buffer).parent_path() / "tavvik.exe";
}

class Game {
public:
    explicit Game(const std::filesystem::path& data) {
        env_.set("APPDATA", test_support::utf8(data));
        env_.set("LOCALAPPDATA", test_support::utf8(data));
        env_.set("LC_ALL", "en_US.UTF-8");  // the menu's one-column layout
        std::wstring cmd = L"\"" + game_exe().wstring() + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        started_ = CreateProcessW(game_exe().c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                                  &pi_) != 0;
    }
    ~Game() {
        if (started_ && !exited_) TerminateProcess(pi_.hProcess, 99);
        if (started_) {
            CloseHandle(pi_.hProcess);
            CloseHandle(pi_.hThread);
        }
    }
    bool started() const { return started_; }

    std::optional<Area> window() {
        HWND w = FindWindowW(L"TavvikArena", nullptr);
        RECT r;
        if (!w || !IsWindowVisible(w) || !GetWindowRect(w, &r)) return std::nullopt;
        return Area{r.left, r.top, r.right, r.bottom};
    }
    void close() {
        if (HWND w = FindWindowW(L"TavvikArena", nullptr)) PostMessageW(w, WM_CLOSE, 0, 0);
    }
    // The exit code, or none when the process still runs after the limit.
    std::optional<int> wait_exit(std::chrono::milliseconds limit) {
        if (WaitForSingleObject(pi_.hProcess, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) return std::nullopt;
        DWORD code = 0;
        GetExitCodeProcess(pi_.hProcess, &code);
        exited_ = true;
        return static_cast<int>(code);
    }

private:
    test_support::EnvGuard env_;
    PROCESS_INFORMATION pi_{};
    bool started_ = false;
    bool exited_ = false;
};

std::vector<std::uint32_t> shot(Area a) {
    const int w = a.x1 - a.x0, h = a.y1 - a.y0;
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w * h));
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, w, h, screen, a.x0, a.y0, SRCCOPY | CAPTUREBLT);
    GdiFlush();
    const auto* p = static_cast<const std::uint32_t*>(bits);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = p[i] & 0xFFFFFFu;
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return px;
}

void mouse(DWORD flags) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    SendInput(1, &in, sizeof in);
}
void click_at(Point p) {
    SetCursorPos(p.x, p.y);
    mouse(MOUSEEVENTF_MOVE);
    std::this_thread::sleep_for(100ms);
    mouse(MOUSEEVENTF_LEFTDOWN);
    std::this_thread::sleep_for(50ms);
    mouse(MOUSEEVENTF_LEFTUP);
}

#else

// ---------------------------------------------------------------------------------------------------
// X11: posix_spawn, the top-level window whose class is "tavvik", XGetImage of the root, XTest.

std::filesystem::path game_exe() { return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tavvik"; }

Display* display() {
    static Display* d = XOpenDisplay(nullptr);
    return d;
}

class Game {
public:
    explicit Game(const std::filesystem::path& data) {
        env_.set("XDG_DATA_HOME", test_support::utf8(data));
        env_.set("LC_ALL", "en_US.UTF-8");  // the menu's one-column layout
        env_.set("APPDATA", std::nullopt);
        env_.set("LOCALAPPDATA", std::nullopt);
        const std::string exe = game_exe().string();
        char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
        started_ = posix_spawn(&pid_, exe.c_str(), nullptr, nullptr, argv, environ) == 0;
    }
    ~Game() {
        if (started_ && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return started_; }

    std::optional<Area> window() {
        Display* d = display();
        const std::optional<Window> w = find();
        if (!w) return std::nullopt;
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, *w, &a) || a.map_state != IsViewable) return std::nullopt;
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(d, *w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
        return Area{x, y, x + a.width, y + a.height};
    }
    void close() {
        Display* d = display();
        const std::optional<Window> w = find();
        if (!w) return;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = *w;
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, *w, False, NoEventMask, &e);
        XFlush(d);
    }
    std::optional<int> wait_exit(std::chrono::milliseconds limit) {
        int status = 0;
        if (!wait_for([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit)) return std::nullopt;
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    std::optional<Window> find() {
        Display* d = display();
        Window root, parent, *children = nullptr;
        unsigned n = 0;
        std::optional<Window> found;
        if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return found;
        for (unsigned i = 0; i < n && !found; ++i) {
            XClassHint hint{};
            if (XGetClassHint(d, children[i], &hint)) {
                if (hint.res_name && std::string(hint.res_name) == "tavvik") found = children[i];
                if (hint.res_name) XFree(hint.res_name);
                if (hint.res_class) XFree(hint.res_class);
            }
        }
        if (children) XFree(children);
        return found;
    }

    test_support::EnvGuard env_;
    pid_t pid_ = 0;
    bool started_ = false;
    bool exited_ = false;
};

std::vector<std::uint32_t> shot(Area a) {
    Display* d = display();
    const int w = a.x1 - a.x0, h = a.y1 - a.y0;
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w * h));
    XImage* image = XGetImage(d, DefaultRootWindow(d), a.x0, a.y0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                              AllPlanes, ZPixmap);
    if (!image) return px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[static_cast<std::size_t>(y * w + x)] = XGetPixel(image, x, y) & 0xFFFFFFu;
    XDestroyImage(image);
    return px;
}

void click_at(Point p) {
    Display* d = display();
    XTestFakeMotionEvent(d, -1, p.x, p.y, CurrentTime);
    XFlush(d);
    std::this_thread::sleep_for(100ms);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XFlush(d);
    std::this_thread::sleep_for(50ms);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
}

#endif

// ---------------------------------------------------------------------------------------------------

constexpr std::uint32_t SCALE = 3;  // a fresh profile's

// The screen point of arena pixel (x, y) of a window at `origin`.
Point screen_of(Point origin, std::int32_t x, std::int32_t y) {
    return {origin.x + (x + host::ARENA_X) * static_cast<std::int32_t>(SCALE) + 1,
            origin.y + (y + host::ARENA_Y) * static_cast<std::int32_t>(SCALE) + 1};
}

// Where a position puts the window on this desktop.
Point expected_at(world::Corner corner) {
    device::Position p;
    p.corner = corner;
    const Result<Point> at = arena_window::place(SCALE, p);
    return at ? *at : Point{-1, -1};
}

// The buttons of the picture the game draws now: the menu button, and on the menu page the corner
// and frame-rate buttons.
// Arena points inside the HUD's menu button, the menu page's frame-rate and position buttons and the
// position page's corner row (the one-column menu of the languages written in Latin letters).
constexpr Point MENU_BUTTON{160, 83};
constexpr Point FPS_BUTTON{115, 24};
constexpr Point POSITION_BUTTON{10, 39};
constexpr Point CORNER_BUTTON{10, 40};

TEST(GameOnScreen, StartsFreshPlaysSavesOnCloseAndStartsAgainFromTheSave) {
    test_support::TempDir data;
    const std::filesystem::path save = data.path() / "tavvik" / "save.nota";
    ASSERT_TRUE(std::filesystem::exists(game_exe())) << game_exe();

    {
        Game game(data.path());
        ASSERT_TRUE(game.started());
        std::optional<Area> win;
        ASSERT_TRUE(wait_for([&] { return (win = game.window()).has_value(); })) << "no game window";
        // The fresh profile was written before the window opened.
        EXPECT_TRUE(std::filesystem::exists(save));
        const Point origin{win->x0, win->y0};
        EXPECT_EQ(origin, expected_at(world::Corner::BottomRight));
        EXPECT_EQ(win->x1 - win->x0, 211 * static_cast<std::int32_t>(SCALE));

        // The picture over the arena's width (which always lies on the screen) moves on by itself.
        const Point a0 = screen_of(origin, 0, -15);
        const Area arena{a0.x - 1, a0.y - 1, a0.x - 1 + host::ARENA_W * 3, a0.y - 1 + (host::ARENA_H + 15) * 3};
        std::vector<std::uint32_t> first;
        ASSERT_TRUE(wait_for([&] {
            first = shot(arena);
            return std::any_of(first.begin(), first.end(), [&](std::uint32_t p) { return p != first[0]; });
        })) << "nothing drawn";
        EXPECT_TRUE(wait_for([&] { return shot(arena) != first; }, 5s)) << "the picture stands still";

        // The menu: a slower frame rate (kept in the save), then a corner that is never confirmed.
        click_at(screen_of(origin, MENU_BUTTON.x, MENU_BUTTON.y));
        std::this_thread::sleep_for(400ms);
        click_at(screen_of(origin, FPS_BUTTON.x, FPS_BUTTON.y));
        std::this_thread::sleep_for(400ms);
        click_at(screen_of(origin, POSITION_BUTTON.x, POSITION_BUTTON.y));
        std::this_thread::sleep_for(400ms);
        click_at(screen_of(origin, CORNER_BUTTON.x, CORNER_BUTTON.y));
        const Point left = expected_at(world::Corner::BottomLeft);
        EXPECT_TRUE(wait_for([&] {
            win = game.window();
            return win && Point{win->x0, win->y0} == left;
        }, 5s)) << "the window did not go to the bottom-left corner";

        game.close();
        EXPECT_EQ(game.wait_exit(20s), std::optional<int>(0));
    }
    const std::string saved = test_support::read_all(save);
    EXPECT_NE(saved.find("fps: 15,"), std::string::npos) << saved;

    // The second start reads that save; the unconfirmed corner was not kept.
    {
        Game game(data.path());
        ASSERT_TRUE(game.started());
        std::optional<Area> win;
        ASSERT_TRUE(wait_for([&] { return (win = game.window()).has_value(); })) << "no game window";
        EXPECT_EQ((Point{win->x0, win->y0}), expected_at(world::Corner::BottomRight));
        game.close();
        EXPECT_EQ(game.wait_exit(20s), std::optional<int>(0));
    }
    EXPECT_NE(test_support::read_all(save).find("fps: 15,"), std::string::npos);
}

}  // namespace
