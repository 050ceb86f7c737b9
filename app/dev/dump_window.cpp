// dump (window): `--dump-window` writes the whole 211 x 135 window frame, margins and transparency
// included, in three situations: a fighter at either side edge, coins flying above the arena's top,
// and a loot rain falling from above; each beside the bare arena frame.
#include <array>
#include <string>

#include "app/dev/dump.hpp"
#include "app/dev/outfile.hpp"
#include "app/dev/scenes.hpp"
#include "sim/world/rain.hpp"

namespace dump {

namespace {

// Writes the window twice, on a background and with its own alpha, and the bare arena as well if
// `field` is set. The view draws the window once, so both window files show the same moment.
Result<void> window_files(paint::View& view, const std::filesystem::path& dir, const std::string& name,
                          const World& w, bool field) {
    if (field) TRY_VOID(save_png(dir / (name + "-field.png"), on_bg(times3(arena(view, w), paint::ARENA_W), WINDOW_BG)));
    const paint::Frame frame = view.render_window(w, paint::PAGE_NONE, std::nullopt, false);
    const Pixels big = paint::scale_nearest_w(frame.pixels, paint::WINDOW_W, 3);
    // Three times 211 x 135 is 633 x 405. The factor must match the one given to
    // `scale_nearest_w`.
    constexpr std::uint32_t W = 3 * paint::WINDOW_W, H = 3 * paint::WINDOW_H;
    TRY_VOID(save_png_sized(dir / (name + "-window.png"), on_bg(big, WINDOW_BG), W, H));
    // Saved without a background, so the transparent margins can be checked in the file itself.
    return save_png_sized(dir / (name + "-window-rgba.png"), big, W, H);
}

}  // namespace

Result<void> dump_window(paint::View& view, const std::filesystem::path& dir) {
    TRY_VOID(outfile::make_dirs(dir));

    // Two sides times two facings give four scenes, each from a new world so that no change
    // carries over.
    for (const auto& [side, x] : {std::pair<const char*, float>{"left", 6.0f}, {"right", 169.0f}}) {
        for (const auto& [word, facing] : {std::pair<const char*, std::int8_t>{"faces-right", 1}, {"faces-left", -1}}) {
            World w = scenes::primed_defeat();
            w.fighters[0].facing = facing;
            w.fighters[0].x = x;
            // The others stand at x = 82, 94 and so on, away from the left edge, so the figure
            // there is seen alone.
            for (std::size_t i = 1; i < w.fighters.size(); ++i) w.fighters[i].x = 70.0f + 12.0f * static_cast<float>(i);
            TRY_VOID(window_files(view, dir, std::string("edge-") + side + "-" + word, w, true));
        }
    }

    struct Flying {
        float x, y, vx, vy;
    };
    // A fan around x = 87, where the player is put: the coins start 7.2 apart, drift outwards
    // evenly on both sides, and each rises 0.5 faster than the one to its left.
    static constexpr std::array<Flying, 5> COINS = {{
        {72.6f, 56.0f, -2.4f, 4.2f}, {79.8f, 56.0f, -1.2f, 4.7f}, {87.0f, 56.0f, 0.0f, 5.2f},
        {94.2f, 56.0f, 1.2f, 5.7f},  {101.4f, 56.0f, 2.4f, 6.2f},
    }};
    static constexpr std::array<std::uint32_t, 4> TOP_STEPS = {0, 6, 14, 24};
    for (std::size_t i = 0; i < TOP_STEPS.size(); ++i) {
        // Each still starts again from the same setup and steps to its own count, so one entry of
        // `TOP_STEPS` can change without moving the others. The first, with 0 steps, shows the
        // setup itself.
        World w = scenes::lone_world();
        fighter::Fighter& p = w.fighters[0];
        p.x = 87.0f;
        p.y = 62.0f;
        p.vx = p.vy = 0.0f;
        // With the ground flag off and no platform, the fighter starts in mid-air at y = 62, among
        // the coins.
        p.on_ground = false;
        p.platform = fighter::NO_PLATFORM;
        w.coins.clear();
        for (std::size_t k = 0; k < COINS.size(); ++k) {
            world::GroundCoin c;
            c.value = 1;
            c.x = COINS[k].x;
            c.y = COINS[k].y;
            c.vx = COINS[k].vx;
            c.vy = COINS[k].vy;
            c.age = 20;
            c.spin = static_cast<std::uint8_t>(k);
            c.resting = false;
            w.coins.push_back(c);
        }
        scenes::steps(w, TOP_STEPS[i]);
        TRY_VOID(window_files(view, dir, "top-" + std::to_string(i), w, true));
    }

    static constexpr std::array<std::uint32_t, 4> RAIN_STEPS = {30, 70, 110, 200};
    for (std::size_t i = 0; i < RAIN_STEPS.size(); ++i) {
        World w = scenes::lone_world();
        w.coins.clear();
        // The plan and its tick counter are set together, so the rain begins at its first tick in
        // every still.
        w.rain = rain::plan(5, 6, 0);
        w.rain_ticks = 0;
        for (std::uint8_t k = 0; k < 3; ++k) {
            world::GroundCoin c;
            c.value = 1;
            // Resting coins at x = 30, 60 and 90, which show coins on the ground beside the
            // falling ones.
            c.x = 30.0f * static_cast<float>(k + 1);
            c.y = 11.0f;
            c.age = 100;
            c.spin = k;
            c.resting = true;
            w.coins.push_back(c);
        }
        w.fighters[0].x = 160.0f;
        for (std::uint32_t s = 0; s < RAIN_STEPS[i]; ++s) {
            (void)w.step();
            // Put back after each step, so the player cannot wander off to the coins and change
            // the picture.
            w.fighters[0].x = 160.0f;
        }
        // `false` leaves out the arena picture; the rain gets the two window files.
        TRY_VOID(window_files(view, dir, "rain-" + std::to_string(i), w, false));
    }
    return {};
}

}  // namespace dump
