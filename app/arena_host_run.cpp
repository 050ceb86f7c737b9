// arena_host (the run): start-up, the loop on the real clock, window and sound, and the shutdown. See
// arena_host.hpp.
//
// Index of this file:
//   [SECTION] The desktop
//   [SECTION] The plain painter
//   [SECTION] Start-up and shutdown
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/arena_host.hpp"
#include "app/art.hpp"
#include "app/audio.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

namespace arena_host {

// =================================================================================================
// [SECTION] The desktop
// =================================================================================================

Desktop Desktop::system() {
    return {[] { return arena_window::list_monitors(); },
            [](std::uint32_t scale, const device::Position& p) { return arena_window::place(scale, p); }};
}

// =================================================================================================
// [SECTION] The plain painter
// =================================================================================================
// NOTE: the arena painter has not landed; until it does, the game shows this plain picture: the arena,
// its fighters as blocks, the coins as dots, a bar that grows with the ticks, and a row of buttons for
// the menu's placement and game switches.

namespace {

constexpr std::int32_t W = host::FRAME_W, H = host::FRAME_H;

void fill(std::vector<std::uint8_t>& px, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
          std::uint32_t rgba) {
    for (std::int32_t yy = std::max(y, 0); yy < std::min(y + h, H); ++yy)
        for (std::int32_t xx = std::max(x, 0); xx < std::min(x + w, W); ++xx) {
            std::uint8_t* p = &px[4u * static_cast<std::size_t>(yy * W + xx)];
            p[0] = static_cast<std::uint8_t>(rgba >> 24);
            p[1] = static_cast<std::uint8_t>(rgba >> 16);
            p[2] = static_cast<std::uint8_t>(rgba >> 8);
            p[3] = static_cast<std::uint8_t>(rgba);
        }
}

// The menu row of the plain picture: its kinds, left to right.
constexpr std::array<hot::Kind, 12> MENU_ROW = {
    hot::Kind::Scale, hot::Kind::Opacity, hot::Kind::Corner,  hot::Kind::Margin,  hot::Kind::Pause,
    hot::Kind::Fps,   hot::Kind::OnTop,   hot::Kind::Custom,  hot::Kind::Monitor, hot::Kind::SoundToggle,
    hot::Kind::PrestigeButton, hot::Kind::Close};

class PlainPainter final : public Painter {
public:
    Frame render_window(const world::World& w, std::uint8_t page, const std::optional<hot::Hot>& hovered,
                        bool) override {
        Frame f;
        f.pixels.assign(4u * W * H, 0);
        const std::int32_t ax = host::ARENA_X, ay = host::ARENA_Y;
        const auto zone = [&](hot::Kind k, std::int32_t x, std::int32_t y, std::int32_t zw, std::int32_t zh,
                              std::uint32_t rgba) {
            const hot::Hot hh{k, 0, 0};
            const bool lit = hovered && *hovered == hh;
            fill(f.pixels, ax + x, ay + y, zw, zh, lit ? 0xFFFFFFFFu : rgba);
            f.zones.push_back({hh, x, y, zw, zh});
        };
        zone(hot::Kind::Coin, 0, 0, host::ARENA_W, host::ARENA_H, 0x20283080u);
        fill(f.pixels, ax, ay + 80, host::ARENA_W, 10, 0x6B4A2AFFu);
        fill(f.pixels, ax, ay - 3, static_cast<std::int32_t>(w.tick % host::ARENA_W) + 1, 2, 0x40C0FFFFu);
        for (std::size_t i = 0; i < w.fighters.size(); ++i) {
            const fighter::Fighter& fi = w.fighters[i];
            if (!fi.present) continue;
            const auto fx = static_cast<std::int32_t>(std::lround(fi.x));
            const auto fy = 89 - static_cast<std::int32_t>(std::lround(fi.y));
            fill(f.pixels, ax + fx - 3, ay + fy - 14, 6, 14, i == 0 ? 0x30D050FFu : 0xD03030FFu);
        }
        for (const world::GroundCoin& c : w.coins)
            fill(f.pixels, ax + static_cast<std::int32_t>(c.x), ay + 88 - static_cast<std::int32_t>(c.y), 2, 2,
                 0xF0D020FFu);
        zone(hot::Kind::MenuButton, 2, 2, 10, 8, 0x5060A0FFu);
        zone(hot::Kind::ShopButton, 14, 2, 10, 8, 0x50A060FFu);
        zone(hot::Kind::Quit, 163, 2, 10, 8, 0xA03030FFu);
        zone(hot::Kind::Drag, 60, -12, 55, 8, 0x808080C0u);
        if (page == PAGE_MENU)
            for (std::size_t i = 0; i < MENU_ROW.size(); ++i)
                zone(MENU_ROW[i], 2 + static_cast<std::int32_t>(i) * 14, 14, 12, 10,
                     0x3050C0FFu + (static_cast<std::uint32_t>(i) << 16));
        return f;
    }
    void scroll(std::uint8_t, std::int32_t) override {}
    std::vector<host::Monitor>& monitors() override { return monitors_; }
    void flip_debug() override {}
    void flip_impact() override {}
    void flip_squish() override {}
    void forget_fighters() override {}

private:
    std::vector<host::Monitor> monitors_;
};

}  // namespace

Result<void> run_window(art::Assets assets) {
    (void)assets;  // the plain painter draws without them
    PlainPainter painter;
    return run_host(painter);
}

// =================================================================================================
// [SECTION] Start-up and shutdown
// =================================================================================================

Result<void> run_host(Painter& painter) {
    // The save: a fresh profile is written at once; a file that could not be kept aside is never
    // written over.
    const std::string save = world::save_path();
    world::Loaded loaded = world::load_or_new(save);
    if (loaded.is_new && loaded.may_save) (void)world::save(loaded.profile, save);

    // The placement under its guard.
    placement::Placement place{device::position_path(), {}};
    const device::Position position = device::load_position(place.path, loaded.profile.options);
    place.guard = device::make_guard(position);

    world::World w = world::World::create(world_seed(loaded.profile), loaded.profile);
    w.position = position;

    autosave::Autosave saver = loaded.may_save
        ? autosave::Autosave(save)
        : autosave::Autosave(save, [](std::string_view, std::string_view) -> Result<void> { return {}; });

    audio::Session session(audio::Engine::open(art::assets_dir().string()),
                           audio::clock_seed(std::chrono::system_clock::now()));
    Speaker speaker{session.rng, {}, [&session](sfx::Cue c, float gain) { session.play(c, gain); }};

#ifdef _WIN32
    SetProcessDPIAware();
#endif

    const std::uint32_t s = static_cast<std::uint32_t>(host::scale_factor(w.profile.options.scale));
    const host::Point at = TRY(arena_window::place(s, w.position));
    std::unique_ptr<arena_window::ArenaWindow> window = TRY(arena_window::open(at, s, w.position.always_on_top));

    Desktop desktop = Desktop::system();
    const auto start = std::chrono::steady_clock::now();
    Host h{w,
           place,
           saver,
           speaker,
           *window,
           painter,
           desktop,
           [start] { return std::chrono::duration_cast<pacing::Nanos>(std::chrono::steady_clock::now() - start); },
           [](pacing::Nanos d) { std::this_thread::sleep_for(d); },
           [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); },
           {}};
    h.loop = start_loop(w, painter, desktop, std::getenv("TAVVIK_PACE_LOG") != nullptr);

    const Result<void> result = host_loop(h);

    // The last state reaches the file before anything is released; the watchdog guards the rest.
    saver.submit(w.profile);
    saver.finish();
    window.reset();
    return result;
}

}  // namespace arena_host
