// The game playing in its window on a real display (Xvfb natively, Wine's desktop on Windows), alone,
// under a window manager, and under a window manager and a compositing manager: the host's turns run the
// world, the painter and the real window as the game does, and the screen is photographed after every
// turn. Each photograph must show, pixel by pixel, one of the last frames the game presented over the
// backdrop: never the backdrop where the frames have a fighter or a platform, never black where they
// have nothing. The photographs and the game's requests meet at the display in any order, so a
// photograph may show the frame before the last one, or a mixture of the two; that is all it may show.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/host/arena_host.hpp"
#include "app/paint/view.hpp"
#include "tests/support/shipped.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
extern char** environ;
#endif

namespace {

using namespace std::chrono_literals;
using host::Area;

struct Rgb {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
constexpr Rgb BACKDROP{30, 60, 200};

bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// How the screen shows a pixel of straight alpha a over the backdrop.
enum class Shows : std::uint8_t {
    Cut,      // shown fully from `arena_window::shape_alpha` of its frame on, else not at all
    Blended,  // premultiplied colour plus the backdrop times (255 - a) / 255
    Binary,   // Wine: nothing at 0, fully at 255, partial ones left unchecked
};

#ifdef _WIN32

// ---------------------------------------------------------------------------------------------------
// Windows: a GDI backdrop window, screenshots by BitBlt from the screen; the window manager is a
// program of the Unix side, which Wine starts like its own.

class Backdrop {
public:
    explicit Backdrop(Area a) {
        const HINSTANCE module = GetModuleHandleW(nullptr);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = module;
        wc.hbrBackground = CreateSolidBrush(RGB(BACKDROP.r, BACKDROP.g, BACKDROP.b));
        wc.lpszClassName = L"TavvikTestFramesBackdrop";
        RegisterClassExW(&wc);
        // Smaller than the screen and a tool window: Wine leaves it to itself, not to the window manager.
        window_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"TavvikTestFramesBackdrop", L"backdrop", WS_POPUP, a.x0, a.y0,
                                  a.x1 - a.x0, a.y1 - a.y0, nullptr, nullptr, module, nullptr);
        ShowWindow(window_, SW_SHOWNOACTIVATE);
        SetWindowPos(window_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        UpdateWindow(window_);
    }
    ~Backdrop() { DestroyWindow(window_); }
    void serve() {
        MSG m;
        while (PeekMessageW(&m, window_, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }

private:
    HWND window_ = nullptr;
};

std::vector<Rgb> shot(Area a) {
    const int w = a.x1 - a.x0, h = a.y1 - a.y0;
    std::vector<Rgb> px(static_cast<std::size_t>(w * h));
    HDC screen_dc = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen_dc);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, w, h, screen_dc, a.x0, a.y0, SRCCOPY | CAPTUREBLT);
    GdiFlush();
    const auto* p = static_cast<const std::uint8_t*>(bits);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = {p[i * 4 + 2], p[i * 4 + 1], p[i * 4]};
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen_dc);
    return px;
}

// Starts a command line of /bin/sh (Wine starts Unix programs too, but cannot wait for them: the
// command line leaves a file behind when it is done, which is waited for here). The command line must
// hold no double quote.
bool unix_shell(const std::string& script, const std::string& done_file, std::chrono::milliseconds limit) {
    const std::wstring done = L"Z:" + std::filesystem::path(done_file).make_preferred().wstring();
    DeleteFileW(done.c_str());
    std::wstring cmd = L"Z:\\bin\\sh -c \"";
    for (char c : script + "; touch " + done_file) cmd += static_cast<wchar_t>(c);
    cmd += L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    const bool finished = wait_for([&] { return GetFileAttributesW(done.c_str()) != INVALID_FILE_ATTRIBUTES; }, limit);
    DeleteFileW(done.c_str());
    return finished;
}

// openbox for the length of one scope, started and waited for until it manages the screen (it
// switches desktops back and forth on request, asked through xdotool), stopped by its process id and
// waited for at the end; what it leaves on the root window is taken away (xprop), so that later tests
// on this display see no window manager.
class WindowManager {
public:
    WindowManager() {
        base_ = "/tmp/tavvik-frames-wm-" + std::to_string(GetCurrentProcessId());
        running_ = unix_shell("xprop -root | sed -n 's/^\\([A-Za-z0-9_]*\\)(.*/\\1/p' > " + base_ +
                                  ".props; openbox >/dev/null 2>&1 & echo $! > " + base_ +
                                  ".pid; i=0; until xdotool set_desktop 1 >/dev/null 2>&1 && "
                                  "[ $(xdotool get_desktop) = 1 ] && xdotool set_desktop 0 && "
                                  "[ $(xdotool get_desktop) = 0 ]; do sleep 0.05; i=$((i+1)); "
                                  "[ $i -gt 400 ] && break; done; [ $i -le 400 ] && touch " + base_ + ".ok",
                              base_ + ".started", 30s) &&
                   GetFileAttributesW((L"Z:" + std::filesystem::path(base_ + ".ok").make_preferred().wstring()).c_str()) !=
                       INVALID_FILE_ATTRIBUTES;
    }
    ~WindowManager() {
        unix_shell("p=$(cat " + base_ + ".pid) && kill $p; while kill -0 $p 2>/dev/null; do sleep 0.05; done; "
                       "for n in $(xprop -root | sed -n 's/^\\([A-Za-z0-9_]*\\)(.*/\\1/p'); do grep -qx $n " + base_ +
                       ".props || xprop -root -remove $n; done; rm -f " + base_ + ".props " + base_ + ".pid " + base_ + ".ok",
                   base_ + ".stopped", 30s);
    }
    bool running() const { return running_; }

private:
    std::string base_;
    bool running_ = false;
};

// xcompmgr for the length of one scope, started through /bin/sh and waited for until its window (the
// owner of the compositing selection, made just before it takes the selection) is there; stopped by its
// process id and waited for at the end.
class Compositor {
public:
    Compositor() {
        base_ = "/tmp/tavvik-frames-cm-" + std::to_string(GetCurrentProcessId());
        running_ = unix_shell("xcompmgr >/dev/null 2>&1 & echo $! > " + base_ +
                                  ".pid; i=0; until xwininfo -root -children | grep -q xcompmgr; do sleep 0.05; "
                                  "i=$((i+1)); [ $i -gt 400 ] && break; done; sleep 0.2; [ $i -le 400 ] && touch " +
                                  base_ + ".ok",
                              base_ + ".started", 30s) &&
                   GetFileAttributesW((L"Z:" + std::filesystem::path(base_ + ".ok").make_preferred().wstring()).c_str()) !=
                       INVALID_FILE_ATTRIBUTES;
    }
    ~Compositor() {
        unix_shell("p=$(cat " + base_ + ".pid) && kill $p; while kill -0 $p 2>/dev/null; do sleep 0.05; done; rm -f " +
                       base_ + ".pid " + base_ + ".ok",
                   base_ + ".stopped", 30s);
    }
    bool running() const { return running_; }

private:
    std::string base_;
    bool running_ = false;
};

struct Config {
    const char* name;
    bool window_manager;
    bool compositor;
};
// Wine: alone, under openbox, and under openbox with xcompmgr. Wine cuts a layered window's outline
// from its fully transparent pixels; the partial ones show blended with a compositor, without one as
// Wine decides: only the pixels at 0 and 255 are checked.
const std::vector<Config> CONFIGS = {
    {"alone", false, false}, {"openbox", true, false}, {"openbox and xcompmgr", true, true}};
Shows shows(const Config&) { return Shows::Binary; }

#else

// ---------------------------------------------------------------------------------------------------
// X11: a plain backdrop window, screenshots by XGetImage of the root window, openbox and xcompmgr
// started as child processes.

Display* display() {
    static Display* d = XOpenDisplay(nullptr);
    return d;
}

class Backdrop {
public:
    explicit Backdrop(Area a) {
        Display* d = display();
        const unsigned long pixel = (BACKDROP.r << 16) | (BACKDROP.g << 8) | BACKDROP.b;
        window_ = XCreateSimpleWindow(d, DefaultRootWindow(d), a.x0, a.y0, static_cast<unsigned>(a.x1 - a.x0),
                                      static_cast<unsigned>(a.y1 - a.y0), 0, 0, pixel);
        XSetWindowAttributes attrs{};
        attrs.override_redirect = True;  // not the window manager's
        XChangeWindowAttributes(d, window_, CWOverrideRedirect, &attrs);
        XMapWindow(d, window_);
        XLowerWindow(d, window_);
        XSync(d, False);
    }
    ~Backdrop() {
        XDestroyWindow(display(), window_);
        XSync(display(), False);
    }
    void serve() {}

private:
    Window window_ = 0;
};

std::vector<Rgb> shot(Area a) {
    Display* d = display();
    const int w = a.x1 - a.x0, h = a.y1 - a.y0;
    std::vector<Rgb> px(static_cast<std::size_t>(w * h));
    XImage* image = XGetImage(d, DefaultRootWindow(d), a.x0, a.y0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                              AllPlanes, ZPixmap);
    if (!image) return px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            px[static_cast<std::size_t>(y * w + x)] = {static_cast<int>((p >> 16) & 0xFF),
                                                       static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
        }
    XDestroyImage(image);
    return px;
}

// A program of the desktop for the length of one scope, started and waited for until `ready`; stopped
// and waited for at the end, until `gone`.
class Helper {
public:
    Helper(const char* program, const std::function<bool()>& ready, std::function<bool()> gone)
        : gone_(std::move(gone)) {
        char* argv[] = {const_cast<char*>(program), nullptr};
        if (posix_spawnp(&pid_, program, nullptr, nullptr, argv, environ) != 0) pid_ = 0;
        running_ = pid_ > 0 && wait_for(ready, 30s);
    }
    // A helper that does not end on SIGTERM within ten seconds (openbox now and then lingers in its
    // own shutdown) is killed, so a stuck helper cannot hold the test until its time limit.
    ~Helper() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        if (!wait_for([this] { return waitpid(pid_, nullptr, WNOHANG) == pid_; }, 10s)) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        wait_for(gone_, 10s);
    }
    bool running() const { return running_; }

private:
    std::function<bool()> gone_;
    pid_t pid_ = 0;
    bool running_ = false;
};

// The first value of a root property, when it has one.
std::optional<long> root_value(const char* property) {
    Display* d = display();
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<long> value;
    if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, property, False), 0, 1, False, AnyPropertyType,
                           &type, &format, &items, &after, &data) == Success &&
        data && items > 0 && format == 32)
        value = *reinterpret_cast<const long*>(data);
    if (data) XFree(data);
    return value;
}

// Asks the window manager to show desktop `n` and waits until it does: proof that it handles requests.
bool switch_desktop(long n) {
    Display* d = display();
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = DefaultRootWindow(d);
    e.xclient.message_type = XInternAtom(d, "_NET_CURRENT_DESKTOP", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = n;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(d);
    return wait_for([&] { return root_value("_NET_CURRENT_DESKTOP") == std::optional<long>(n); }, 500ms);
}

// The names of the root window's properties.
std::vector<Atom> root_properties() {
    int n = 0;
    Atom* list = XListProperties(display(), DefaultRootWindow(display()), &n);
    std::vector<Atom> out(list, list + n);
    if (list) XFree(list);
    return out;
}

// openbox publishes itself early in its start and only then takes up its work (a window mapped in
// between may never be managed): it is ready once it has switched desktops back and forth on request.
// What it may leave on the root window at its end is taken away, so that later tests on this display
// see no window manager.
class WindowManager {
public:
    WindowManager()
        : before_(root_properties()),
          helper_(std::in_place,
              "openbox",
              [] { return root_value("_NET_SUPPORTING_WM_CHECK") && switch_desktop(1) && switch_desktop(0); },
              [] { return true; }) {}
    ~WindowManager() {
        helper_.reset();
        for (Atom a : root_properties())
            if (std::find(before_.begin(), before_.end(), a) == before_.end())
                XDeleteProperty(display(), DefaultRootWindow(display()), a);
        XSync(display(), False);
    }
    bool running() const { return helper_ && helper_->running(); }

private:
    std::vector<Atom> before_;
    std::optional<Helper> helper_;
};

class Compositor : public Helper {
public:
    Compositor() : Helper("xcompmgr", [] { return owned(); }, [] { return !owned(); }) {}

private:
    static bool owned() {
        Display* d = display();
        return XGetSelectionOwner(d, XInternAtom(d, "_NET_WM_CM_S0", False)) != None;
    }
};

struct Config {
    const char* name;
    bool window_manager;
    bool compositor;
};
const std::vector<Config> CONFIGS = {
    {"alone", false, false}, {"openbox", true, false}, {"openbox and xcompmgr", true, true}};
Shows shows(const Config& c) { return c.compositor ? Shows::Blended : Shows::Cut; }

#endif

// ---------------------------------------------------------------------------------------------------
// The game: the shipped art, a fresh profile, the real window, turns of the host loop.

class ViewPainter final : public arena_host::Painter {
public:
    explicit ViewPainter(paint::View& v) : view_(v) {}
    arena_host::Frame render_window(const world::World& w, std::uint8_t page, const std::optional<hot::Hot>& hovered,
                                    bool pressed) override {
        paint::Frame f = view_.render_window(w, page, hovered, pressed);
        return {std::move(f.pixels), std::move(f.zones), f.change};
    }
    void give_back(std::vector<std::uint8_t>&& pixels) override { view_.give_back(std::move(pixels)); }
    void scroll(std::uint8_t, std::int32_t) override {}
    std::vector<host::Monitor>& monitors() override { return view_.monitors; }
    void flip_debug() override {}
    void flip_impact() override {}
    void flip_squish() override {}
    void forget_fighters() override {}

private:
    paint::View& view_;
};

// The real window, keeping the last frames it was given.
class Recording final : public arena_window::ArenaWindow {
public:
    explicit Recording(std::unique_ptr<arena_window::ArenaWindow> w) : w_(std::move(w)) {}
    Result<void> present(std::span<const std::uint8_t> rgba, std::uint32_t scale) override {
        keep(rgba);
        return w_->present(rgba, scale);
    }
    Result<void> present_changed(std::span<const std::uint8_t> rgba, std::uint32_t scale,
                                 const damage::Change& change) override {
        keep(rgba);
        return w_->present_changed(rgba, scale, change);
    }
    Result<void> resize_surface(std::uint32_t s) override { return w_->resize_surface(s); }
    void place(host::Point at, std::uint32_t s, bool topmost) override { w_->place(at, s, topmost); }
    void move_to(host::Point at) override { w_->move_to(at); }
    Result<host::Area> rect() override { return w_->rect(); }
    std::vector<arena_window::ArenaEvent> pump() override { return w_->pump(); }
    void wait(std::chrono::nanoseconds d, bool wake_on_input) override { w_->wait(d, wake_on_input); }
    std::uintptr_t handle() const override { return w_->handle(); }

    std::deque<std::vector<std::uint8_t>> frames;  // the newest last
    int presented = 0;

private:
    void keep(std::span<const std::uint8_t> rgba) {
        frames.emplace_back(rgba.begin(), rgba.end());
        if (frames.size() > 3) frames.pop_front();
        ++presented;
    }

    std::unique_ptr<arena_window::ArenaWindow> w_;
};

constexpr std::uint32_t SCALE = 3;
constexpr host::Point ORIGIN{40, 40};  // the whole window on the screen
constexpr std::int32_t WIN_W = host::FRAME_W * 3, WIN_H = host::FRAME_H * 3;

// What is wrong with one photograph of the window at ORIGIN: counts of pixels that match none of the
// frames.
struct Faults {
    int backdrop_over_picture = 0;  // the backdrop (or black) where every frame has an opaque pixel
    int black_over_nothing = 0;     // black where the frames have nothing
    int other = 0;
    int total() const { return backdrop_over_picture + black_over_nothing + other; }
    std::string text() const {
        return std::to_string(backdrop_over_picture) + " pixels of picture missing, " +
               std::to_string(black_over_nothing) + " black where there is nothing, " + std::to_string(other) +
               " otherwise wrong";
    }
};

Faults check(const std::vector<Rgb>& photo, const std::deque<std::vector<std::uint8_t>>& frames, Shows how) {
    std::vector<std::uint8_t> cuts;
    for (const auto& f : frames) cuts.push_back(arena_window::shape_alpha(f));
    // The colour a frame's pixel shows, or none when any colour will do.
    const auto expected = [&](std::size_t k, std::size_t pixel) -> std::optional<Rgb> {
        const std::uint8_t* p = &frames[k][pixel * 4];
        const int a = p[3];
        const auto pre = [&](int c) { return (c * a + 127) / 255; };
        if (a == 0) return BACKDROP;
        switch (how) {
            case Shows::Cut:
                if (a < cuts[k]) return BACKDROP;
                return Rgb{pre(p[0]), pre(p[1]), pre(p[2])};
            case Shows::Blended: {
                const auto over = [&](int c, int back) { return pre(c) + (back * (255 - a) + 127) / 255; };
                return Rgb{over(p[0], BACKDROP.r), over(p[1], BACKDROP.g), over(p[2], BACKDROP.b)};
            }
            case Shows::Binary:
                if (a == 255) return Rgb{p[0], p[1], p[2]};
                return std::nullopt;
        }
        return std::nullopt;
    };
    Faults f;
    for (std::int32_t y = 0; y < WIN_H; ++y)
        for (std::int32_t x = 0; x < WIN_W; ++x) {
            const Rgb got = photo[static_cast<std::size_t>(y * WIN_W + x)];
            const auto pixel = static_cast<std::size_t>((y / 3) * host::FRAME_W + x / 3);
            bool ok = false;
            for (std::size_t k = 0; k < frames.size() && !ok; ++k) {
                const std::optional<Rgb> want = expected(k, pixel);
                ok = !want || (std::abs(want->r - got.r) <= 2 && std::abs(want->g - got.g) <= 2 &&
                               std::abs(want->b - got.b) <= 2);
            }
            if (ok) continue;
            const bool opaque_in_all = std::all_of(frames.begin(), frames.end(), [&](const auto& fr) {
                return fr[pixel * 4 + 3] == 255;
            });
            const bool nothing_in_all = std::all_of(frames.begin(), frames.end(), [&](const auto& fr) {
                return fr[pixel * 4 + 3] == 0;
            });
            if (opaque_in_all && (got == BACKDROP || got == Rgb{}))
                ++f.backdrop_over_picture;
            else if (nothing_in_all && got == Rgb{})
                ++f.black_over_nothing;
            else
                ++f.other;
        }
    return f;
}

// What a run of photographs found: the faults of the first few bad ones (empty when all were right)
// and the counts, printed with the test's output.
struct Photographs {
    std::vector<std::string> faults;
    int bad = 0;
    int presented = 0;
    double seconds = 0;
};

// Plays the game in its window and photographs it after every turn.
Photographs play_and_photograph(Shows how, int photographs) {
    paint::View view = paint::View::create(test_support::shipped_assets());
    ViewPainter painter(view);
    profile::Profile profile;
    profile.options.lang = profile::Lang::En;
    profile.options.fps = 60;
    world::World w = world::World::create(arena_host::world_seed(profile), profile);
    const std::filesystem::path position =
        std::filesystem::temp_directory_path() / ("tavvik-frames-position-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    placement::Placement place{position.string(), device::make_guard(w.position)};
    autosave::Autosave saver =
        autosave::Autosave::synchronous("save", [](std::string_view, std::string_view) -> Result<void> { return {}; });
    arena_host::Speaker speaker{1, {}, [](sfx::Cue, float) {}};
    arena_host::Desktop desktop = arena_host::Desktop::system();

    const Area area{ORIGIN.x, ORIGIN.y, ORIGIN.x + WIN_W, ORIGIN.y + WIN_H};
    Backdrop backdrop({area.x0 - 20, area.y0 - 20, area.x1 + 20, area.y1 + 20});
    auto opened = arena_window::open(ORIGIN, SCALE, true);
    if (!opened) return {{"open: " + opened.error()}};
    Recording window(std::move(*opened));
    const auto start = std::chrono::steady_clock::now();
    arena_host::Host h{w, place, saver, speaker, window, painter, desktop,
                       [start] { return std::chrono::duration_cast<pacing::Nanos>(std::chrono::steady_clock::now() - start); },
                       [&window](pacing::Nanos d, bool wake_on_input) { window.wait(d, wake_on_input); },
                       [](const std::string&) {},
                       {}};
    h.loop = arena_host::start_loop(w, painter, desktop, false);

    // A wait and a turn, as in the loop: the photograph that follows is taken the moment a frame has
    // been sent, before the server and a window manager have had time to settle it.
    const auto turn = [&] {
        backdrop.serve();
        const pacing::Nanos wait = arena_host::sleep_time(h);
        window.wait(wait, arena_host::wakes_on_input(h, wait));
        (void)arena_host::turn(h);
    };
    // Shown at last (a window manager maps it in its own time), and in place.
    std::vector<std::string> faults;
    Result<Area> at = fail("none");
    Faults seen;
    const bool shown = wait_for([&] {
        turn();
        at = window.rect();
        if (!at || *at != area) return false;
        seen = check(shot(area), window.frames, how);
        return seen.total() == 0;
    }, 30s);
    if (!shown) {
        if (!at) return {{"the window's place: " + at.error()}};
        return {{"the window never showed its frame at " + std::to_string(ORIGIN.x) + "," + std::to_string(ORIGIN.y) +
                 " (it is at " + std::to_string(at->x0) + "," + std::to_string(at->y0) + ", " + seen.text() + ")"}};
    }

    const int first = window.presented;
    const auto began = std::chrono::steady_clock::now();
    int bad = 0;
    for (int i = 0; i < photographs; ++i) {
        turn();
        const Faults f = check(shot(area), window.frames, how);
        if (f.total() == 0) continue;
        if (++bad > 3) continue;
        at = window.rect();
        faults.push_back("photograph " + std::to_string(i) + ": " + f.text() +
                         (at && *at != area ? " (the window moved to " + std::to_string(at->x0) + "," + std::to_string(at->y0) + ")" : ""));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (bad > 3) faults.push_back("and " + std::to_string(bad - 3) + " more of " + std::to_string(photographs));
    // The game played: the frames changed all along.
    if (window.presented - first < photographs / 2)
        faults.push_back("only " + std::to_string(window.presented - first) + " frames in " + std::to_string(photographs) +
                         " turns");
    std::filesystem::remove(position);
    return {std::move(faults), bad, window.presented - first, seconds};
}

}  // namespace

TEST(GameFramesOnScreen, EveryPhotographShowsAFrameTheGamePresentedAloneAndUnderAWindowManager) {
    for (const Config& c : CONFIGS) {
        SCOPED_TRACE(c.name);
        std::optional<WindowManager> wm;
        if (c.window_manager) {
            wm.emplace();
            ASSERT_TRUE(wm->running()) << "openbox could not be started";
        }
#ifndef _WIN32
        std::optional<Compositor> compositor;
        if (c.compositor) {
            compositor.emplace();
            ASSERT_TRUE(compositor->running()) << "xcompmgr could not be started";
        }
#endif
        constexpr int PHOTOGRAPHS = 150;
        const Photographs run = play_and_photograph(shows(c), PHOTOGRAPHS);
        std::printf("[ frames   ] %s: %d of %d photographs wrong, %d frames presented, %.0f photographs a second\n",
                    c.name, run.bad, PHOTOGRAPHS, run.presented, run.seconds > 0 ? PHOTOGRAPHS / run.seconds : 0.0);
        std::fflush(stdout);
        std::string all;
        for (const std::string& f : run.faults) all += f + "\n";
        EXPECT_TRUE(run.faults.empty()) << all;
    }
}
