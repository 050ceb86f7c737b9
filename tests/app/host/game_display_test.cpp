// The game itself on a real display (Xvfb natively, Wine's desktop on Windows): the built executable is
// started on a fresh profile in a scratch data folder, found on the screen, photographed, clicked and
// closed like a user would, and started a second time on what the first run saved.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/host/arena_window.hpp"
#include "sim/profile/profile.hpp"
#include "tests/support/files.hpp"
#include "tests/support/game_process.hpp"
#include "tests/support/tavvik_exe.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#endif

namespace {

using host::Area;
using host::Point;
using namespace std::chrono_literals;
using test_support::Game;
using test_support::wait_for;

#ifdef _WIN32

// ---------------------------------------------------------------------------------------------------
// Windows: BitBlt from the screen, SendInput.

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
// The pointer to screen point p, the window under it told of the move.
void point_at(Point p) {
    SetCursorPos(p.x, p.y);
    mouse(MOUSEEVENTF_MOVE);
}
void click_at(Point p) {
    point_at(p);
    std::this_thread::sleep_for(100ms);
    mouse(MOUSEEVENTF_LEFTDOWN);
    std::this_thread::sleep_for(50ms);
    mouse(MOUSEEVENTF_LEFTUP);
}

#else

// ---------------------------------------------------------------------------------------------------
// X11: XGetImage of the root, XTest.

Display* display() {
    static Display* d = XOpenDisplay(nullptr);
    return d;
}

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

void point_at(Point p) {
    Display* d = display();
    XTestFakeMotionEvent(d, -1, p.x, p.y, CurrentTime);
    XFlush(d);
}
void click_at(Point p) {
    Display* d = display();
    point_at(p);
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
Point expected_at(profile::Corner corner) {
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
// The HUD's shop and prestige buttons, the shop page's stamina row and the prestige page's confirmation.
constexpr Point SHOP_BUTTON{150, 83};
constexpr Point PRESTIGE_BUTTON{117, 83};
constexpr Point STAMINA_ROW{15, 34};
constexpr Point CONFIRM_PRESTIGE{70, 70};

// Clicks arena point `arena` of the window at `origin` once the screen shows something settled around it
// (the page the last click opened, not a fighter passing by): a click where the window shows nothing
// goes to the desktop below it. False when nothing settled there within the limit (it clicks anyway).
bool click_shown(Point origin, Point arena) {
    const Point a = screen_of(origin, arena.x - 2, arena.y - 2);
    const std::int32_t s = static_cast<std::int32_t>(SCALE);
    const Area block{a.x, a.y, a.x + 4 * s + 1, a.y + 4 * s + 1};  // 5 x 5 arena pixels
    std::vector<std::uint32_t> last;
    int settled = 0;
    const bool shown = wait_for([&] {
        std::vector<std::uint32_t> now = shot(block);
        const bool lit = std::none_of(now.begin(), now.end(), [](std::uint32_t v) { return v == 0; });
        settled = lit && now == last ? settled + 1 : 0;
        last = std::move(now);
        if (settled < 2) std::this_thread::sleep_for(150ms);
        return settled >= 2;
    }, 10s);
    click_at(screen_of(origin, arena.x, arena.y));
    return shown;
}

// The profile in the save file now; none while there is no readable one.
std::optional<profile::Profile> saved_profile(const std::filesystem::path& save) {
    return profile::from_nota(test_support::read_all(save));
}

// One value per arena pixel (the middle of its square on the screen), rows of host::ARENA_W; 0 where the
// window shows nothing (the black desktop of the virtual display shows through).
using Picture = std::vector<std::uint32_t>;

Picture arena_picture(Point origin) {
    const Point a0 = screen_of(origin, 0, 0);
    const std::int32_t s = static_cast<std::int32_t>(SCALE);
    const Area area{a0.x - 1, a0.y - 1, a0.x - 1 + host::ARENA_W * s, a0.y - 1 + host::ARENA_H * s};
    const std::vector<std::uint32_t> px = shot(area);
    Picture out(static_cast<std::size_t>(host::ARENA_W * host::ARENA_H));
    for (std::int32_t y = 0; y < host::ARENA_H; ++y)
        for (std::int32_t x = 0; x < host::ARENA_W; ++x)
            out[static_cast<std::size_t>(y * host::ARENA_W + x)] =
                px[static_cast<std::size_t>((y * s + 1) * host::ARENA_W * s + x * s + 1)];
    return out;
}

// A group of touching lit pixels (arena pixels).
struct Blob {
    std::vector<std::size_t> pixels;
    std::int32_t x0 = host::ARENA_W, y0 = host::ARENA_H, x1 = -1, y1 = -1;
};

double lit_share(const Blob& b, const Picture& p) {
    const auto lit = std::count_if(b.pixels.begin(), b.pixels.end(), [&](std::size_t i) { return p[i] != 0; });
    return static_cast<double>(lit) / static_cast<double>(b.pixels.size());
}

// Whether any pixel of `b` differs between two pictures.
bool changes(const Blob& b, const Picture& before, const Picture& now) {
    return std::any_of(b.pixels.begin(), b.pixels.end(), [&](std::size_t i) { return before[i] != now[i]; });
}

constexpr std::int32_t TOP_OF_HUD = 78;

// The groups of touching pixels above the HUD lit in `now` but not in the stage (`fixed`).
std::vector<Blob> unfixed_blobs(const Picture& now, const std::vector<bool>& fixed) {
    constexpr std::int32_t W = host::ARENA_W;
    std::vector<bool> seen(now.size(), false);
    std::vector<Blob> out;
    for (std::size_t start = 0; start < now.size(); ++start) {
        if (seen[start] || now[start] == 0 || fixed[start] || static_cast<std::int32_t>(start) / W >= TOP_OF_HUD)
            continue;
        Blob b;
        std::vector<std::size_t> todo{start};
        seen[start] = true;
        while (!todo.empty()) {
            const std::size_t i = todo.back();
            todo.pop_back();
            b.pixels.push_back(i);
            const std::int32_t x = static_cast<std::int32_t>(i) % W, y = static_cast<std::int32_t>(i) / W;
            b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x), b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
            for (std::int32_t dy = -1; dy <= 1; ++dy)
                for (std::int32_t dx = -1; dx <= 1; ++dx) {
                    const std::int32_t nx = x + dx, ny = y + dy;
                    if (nx < 0 || nx >= W || ny < 0 || ny >= TOP_OF_HUD) continue;
                    const auto n = static_cast<std::size_t>(ny * W + nx);
                    if (seen[n] || now[n] == 0 || fixed[n]) continue;
                    seen[n] = true;
                    todo.push_back(n);
                }
        }
        out.push_back(std::move(b));
    }
    return out;
}

// The coins lying in the arena above the HUD, as far as pictures tell: groups of pixels lit in `now` but
// not in the stage, of a coin's size (at most 8 by 8, not a thin health bar), mostly lit in `before`
// too, but not the same there (coins spin where they lie; potions do not).
std::vector<Blob> still_small_things(const Picture& before, const Picture& now, const std::vector<bool>& fixed) {
    std::vector<Blob> out;
    for (Blob& b : unfixed_blobs(now, fixed)) {
        const std::int32_t w = b.x1 - b.x0 + 1, h = b.y1 - b.y0 + 1;
        const bool spins = changes(b, before, now);
        if (w >= 2 && w <= 8 && h >= 3 && h <= 8 && lit_share(b, before) >= 0.8 && spins) out.push_back(std::move(b));
    }
    return out;
}

// The fighters, standing or lying, as far as two pictures tell: groups of pixels lit in `now` but not in
// the stage, taller than any coin, or wider and moving (not the still, flat art of platforms drawn anew
// for a later stage).
std::vector<Blob> bodies(const Picture& before, const Picture& now, const std::vector<bool>& fixed) {
    std::vector<Blob> out;
    for (Blob& b : unfixed_blobs(now, fixed)) {
        const bool moves = changes(b, before, now);
        if (b.y1 - b.y0 + 1 >= 10 || (b.x1 - b.x0 + 1 >= 12 && moves)) out.push_back(std::move(b));
    }
    return out;
}

// How far apart two spans of columns (or rows) are: 1 where they touch, 0 where they overlap.
std::int32_t gap(std::int32_t a0, std::int32_t a1, std::int32_t b0, std::int32_t b1) {
    return std::max({0, b0 - a1, a0 - b1});
}

// Whether anything not of the stage is lit in `b`'s box in `p`: a coin lights some of the box of any of
// its turns.
bool box_lit(const Blob& b, const Picture& p, const std::vector<bool>& fixed) {
    for (std::int32_t y = b.y0; y <= b.y1; ++y)
        for (std::int32_t x = b.x0; x <= b.x1; ++x) {
            const auto i = static_cast<std::size_t>(y * host::ARENA_W + x);
            if (p[i] != 0 && !fixed[i]) return true;
        }
    return false;
}

TEST(GameOnScreen, StartsFreshPlaysSavesOnCloseAndStartsAgainFromTheSave) {
    test_support::TempDir data;
    const std::filesystem::path save = data.path() / "tavvik" / "save.nota";
    ASSERT_TRUE(std::filesystem::exists(test_support::tavvik_exe())) << test_support::tavvik_exe();

    {
        Game game(data.path());
        ASSERT_TRUE(game.started());
        std::optional<Area> win;
        ASSERT_TRUE(wait_for([&] { return (win = game.window()).has_value(); })) << "no game window";
        // The fresh profile was written before the window opened.
        EXPECT_TRUE(std::filesystem::exists(save));
        const Point origin{win->x0, win->y0};
        EXPECT_EQ(origin, expected_at(profile::Corner::BottomRight));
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
        const Point left = expected_at(profile::Corner::BottomLeft);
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
        EXPECT_EQ((Point{win->x0, win->y0}), expected_at(profile::Corner::BottomRight));
        game.close();
        EXPECT_EQ(game.wait_exit(20s), std::optional<int>(0));
    }
    EXPECT_NE(test_support::read_all(save).find("fps: 15,"), std::string::npos);
}

// A player some stages in: strong enough to knock enemies out, and so scatter coins, within seconds
// (weaker, the first coins that lie clear of every fighter can take minutes to come); with coins for the
// shop, and offered the prestige (from stage 5 on).
TEST(GameOnScreen, SweptCoinsBuyingAndAPrestigeReachTheSaveAndThePrestigeLeavesTheWindowAlone) {
    test_support::TempDir data;
    const std::filesystem::path save = data.path() / "tavvik" / "save.nota";
    ASSERT_TRUE(std::filesystem::exists(test_support::tavvik_exe())) << test_support::tavvik_exe();
    profile::Profile start;
    start.ground_seed = 7919;
    start.coins = 1000;
    start.upgrades.attack = 80;
    start.upgrades.hp = 80;
    start.best_stage = 5;
    start.options.lang = profile::Lang::En;
    std::filesystem::create_directories(save.parent_path());
    ASSERT_TRUE(profile::save(start, test_support::utf8(save)));

    {
        Game game(data.path());
        ASSERT_TRUE(game.started());
        std::optional<Area> win;
        ASSERT_TRUE(wait_for([&] { return (win = game.window()).has_value(); })) << "no game window";
        const Point origin{win->x0, win->y0};
        const auto at = [&](Point arena) { return screen_of(origin, arena.x, arena.y); };

        // The stage: what is lit in every picture of the first second and a half (the fighters move, and
        // the first knock-out, which scatters coins, comes later).
        constexpr std::int32_t W = host::ARENA_W;
        std::vector<bool> fixed(static_cast<std::size_t>(W * host::ARENA_H), true);
        ASSERT_TRUE(wait_for([&] {
            const Picture p = arena_picture(origin);
            return std::any_of(p.begin(), p.end(), [](std::uint32_t v) { return v != 0; });
        })) << "nothing drawn";
        for (int i = 0; i < 6; ++i) {
            const Picture p = arena_picture(origin);
            for (std::size_t k = 0; k < p.size(); ++k) fixed[k] = fixed[k] && p[k] != 0;
            std::this_thread::sleep_for(250ms);
        }

        // The sweep: the pointer passes over one of the small things lying still, one that no fighter is
        // near, and ends on its middle; a coin flies from there to the player's fighter at once. It is gone
        // within 300 ms with every fighter still well away from it: the fighter walking over it would have
        // had to run some 30 pixels towards it and be there. Another thing, too far from the pointer to be
        // swept with it, still lies there: the picture as a whole did not go dark. The pointer is over one
        // thing at a time: the game may see only the last of the moves it did not read yet (Windows merges
        // queued moves).
        const bool swept = wait_for([&] {
            const Picture before = arena_picture(origin);
            std::this_thread::sleep_for(300ms);
            const Picture now = arena_picture(origin);
            const std::vector<Blob> things = still_small_things(before, now, fixed);
            const auto clear_of = [&](const Blob& t, const std::vector<Blob>& fighters, std::int32_t columns) {
                return std::all_of(fighters.begin(), fighters.end(),
                                   [&](const Blob& f) { return gap(t.x0, t.x1, f.x0, f.x1) >= columns; });
            };
            const auto apart = [](const Blob& a, const Blob& b) {
                return std::max(gap(a.x0, a.x1, b.x0, b.x1), gap(a.y0, a.y1, b.y0, b.y1)) >= 12;
            };
            const std::vector<Blob> fighters = bodies(before, now, fixed);
            for (const Blob& target : things) {
                if (!clear_of(target, fighters, 40)) continue;
                std::vector<const Blob*> others;
                for (const Blob& b : things)
                    if (apart(b, target)) others.push_back(&b);
                if (others.empty()) continue;
                for (std::size_t i : target.pixels)
                    point_at(screen_of(origin, static_cast<std::int32_t>(i) % W, static_cast<std::int32_t>(i) / W));
                point_at(screen_of(origin, (target.x0 + target.x1) / 2, (target.y0 + target.y1) / 2));
                Picture dark;
                const bool gone =
                    wait_for([&] { return !box_lit(target, dark = arena_picture(origin), fixed); }, 300ms);
                const auto lies = [&](const Blob* b) { return box_lit(*b, dark, fixed); };
                return gone && clear_of(target, bodies(now, dark, fixed), 16) &&
                       std::any_of(others.begin(), others.end(), lies);
            }
            return false;
        }, 150s);
        ASSERT_TRUE(swept) << "no coins lying still were swept up in two and a half minutes";

        // A buy: every click hands the profile to the save at once, the swept coins with it.
        std::optional<profile::Profile> p;
        click_at(at(SHOP_BUTTON));
        EXPECT_TRUE(wait_for([&] {
            p = saved_profile(save);
            return p && p->coins > start.coins;
        }, 10s)) << "the swept coins did not reach the save";
        EXPECT_TRUE(click_shown(origin, STAMINA_ROW)) << "no shop page";
        EXPECT_TRUE(wait_for([&] {
            p = saved_profile(save);
            return p && p->upgrades.stamina == 1;
        }, 10s)) << "the stamina upgrade was not bought";
        click_at(at(SHOP_BUTTON));
        std::this_thread::sleep_for(400ms);

        // The prestige starts the run afresh; the window stays where it stands.
        ASSERT_TRUE((win = game.window()).has_value());
        const Area before = *win;
        click_at(at(PRESTIGE_BUTTON));
        EXPECT_TRUE(click_shown(origin, CONFIRM_PRESTIGE)) << "no prestige page";
        EXPECT_TRUE(wait_for([&] {
            p = saved_profile(save);
            return p && p->prestiges == 1;
        }, 10s)) << "no prestige reached the save";
        if (p) {
            EXPECT_EQ(p->upgrades.stamina, 0u);
        }
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(game.window(), std::optional<Area>(before)) << "the prestige moved the window";

        game.close();
        EXPECT_EQ(game.wait_exit(20s), std::optional<int>(0));
    }
    std::optional<profile::Profile> closed = saved_profile(save);
    ASSERT_TRUE(closed.has_value());
    EXPECT_EQ(closed->prestiges, 1u);
    EXPECT_GT(closed->prestige_bonus, 0u);

    // The second start plays on from that save (a start without it would have written a fresh one).
    {
        Game game(data.path());
        ASSERT_TRUE(game.started());
        ASSERT_TRUE(wait_for([&] { return game.window().has_value(); })) << "no game window";
        game.close();
        EXPECT_EQ(game.wait_exit(20s), std::optional<int>(0));
    }
    const std::optional<profile::Profile> again = saved_profile(save);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->prestiges, 1u);
    EXPECT_EQ(again->prestige_bonus, closed->prestige_bonus);
}

}  // namespace
