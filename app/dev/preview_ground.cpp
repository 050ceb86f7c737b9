// preview (ground change): `--ground-sheets` shows the arena window while the ground set changes
// between two stages: the ground strip cross-fading and the raised platforms vanishing and coming back,
// as numbered stills and one sheet. TAVVIK_GROUND_FROM and TAVVIK_GROUND_TO choose the two sets.
#include <cstring>

#include "app/dev/outfile.hpp"
#include "app/dev/preview.hpp"
#include "app/dev/scenes.hpp"
#include "app/dev/textfmt.hpp"

namespace preview {

using world::World;

namespace {

constexpr std::int32_t STILL_W = 2 * paint::WINDOW_W;  // 422
constexpr std::int32_t STILL_H = 2 * paint::WINDOW_H;  // 270
constexpr std::int32_t SHEET_COLS = 3;
constexpr std::int32_t GUTTER = 4;

float platform_top(const World& w, std::size_t i) { return w.arena.platforms[i].top; }

// The still scene: the player standing on platform 3, a pile of stones lying on platform 1 and a coin on
// platform 2. Laid once before the set-up's step, and again when that step's own ground change is taken
// back.
void stand_player(World& w) {
    fighter::Fighter& p = w.fighters[0];
    p.x = 85.0f;
    p.y = platform_top(w, 3);
    p.vx = 0.0f;
    p.vy = 0.0f;
    p.platform = 3;
    p.on_ground = true;
    if (p.state == fighter::FighterState::Air) {
        p.state = fighter::FighterState::Idle;
        p.frame = 0;
    }
}

world::GroundItem laid_stone(const World& w) {
    world::GroundItem stone;
    stone.kind = items::ItemKind::Stone;
    stone.uses = 3;
    stone.x = 30.0f;
    stone.y = platform_top(w, 1);
    stone.resting = true;
    return stone;
}

world::GroundCoin laid_coin(const World& w) {
    world::GroundCoin coin;
    coin.value = 1;
    coin.x = 140.0f;
    coin.y = platform_top(w, 2);
    coin.age = 100;
    coin.resting = true;
    return coin;
}

}  // namespace

World ground_world(std::optional<std::uint8_t> from, std::optional<std::uint8_t> to) {
    World w = World::at_stage(5, scenes::plain_profile(1), 4);
    scenes::force_all(w, scenes::idle_input());
    w.wave = w.plan.waves.empty() ? 0 : w.plan.waves.size() - 1;
    w.phase = world::FightPhase::Fighting;

    stand_player(w);
    const std::size_t stone = w.items.size();
    w.add_item(laid_stone(w));
    const std::size_t coin = w.coins.size();
    w.add_coin(laid_coin(w));

    if (from) w.ground_set = w.prev_ground_set = *from;
    for (std::size_t i = 1; i < w.fighters.size(); ++i) w.fighters[i].hp = 0.0f;
    (void)w.step();
    if (w.fade != 0) {
        // No enemy is left in the last wave: that step won the stage, and the world began its own change
        // to the next stage's set. Taken back, so that only a change asked for below runs: the set shown
        // before, the platforms standing, the scene laid again (one step moves nothing of it in the
        // lists).
        w.ground_set = w.prev_ground_set;
        w.fade = 0;
        w.arena.platforms_on = true;
        stand_player(w);
        if (stone < w.items.size() && w.items[stone].kind == items::ItemKind::Stone) w.items[stone] = laid_stone(w);
        if (coin < w.coins.size() && w.coins[coin].value == 1) w.coins[coin] = laid_coin(w);
    }
    if (from) w.prev_ground_set = *from;
    if (to) w.ground_set = *to;
    if (w.prev_ground_set != w.ground_set && w.fade == 0) {
        const std::uint8_t target = w.ground_set;
        w.ground_set = w.prev_ground_set;
        w.start_ground_fade(target);
        w.rain.clear();
        w.rain_ticks = 0;
    }
    return w;
}

Result<void> ground_frames(paint::View& view, const std::filesystem::path& dir) {
    World w = ground_world(env_u8("TAVVIK_GROUND_FROM"), env_u8("TAVVIK_GROUND_TO"));
    std::vector<Pixels> stills;
    std::size_t next = 0;
    for (std::uint32_t n = 0; n <= GROUND_STILLS.back(); ++n) {
        if (next < GROUND_STILLS.size() && GROUND_STILLS[next] == n) {
            ++next;
            const paint::Frame frame = view.render_window(w, paint::PAGE_NONE, std::nullopt, false);
            Pixels still = crop_frame_wh(frame.pixels, Crop{0, 0, paint::WINDOW_W, paint::WINDOW_H, 2}, paint::WINDOW_W,
                                         paint::WINDOW_H);
            TRY_VOID(save_png(dir / ("swap_" + textfmt::zeros(n, 3) + ".png"), still, STILL_W, STILL_H));
            stills.push_back(std::move(still));
        }
        (void)w.step();
    }

    const std::size_t rows = (stills.size() + SHEET_COLS - 1) / SHEET_COLS;
    const std::size_t cw = STILL_W + GUTTER, ch = STILL_H + GUTTER;
    const std::size_t sw = SHEET_COLS * cw, sh = rows * ch;
    Pixels sheet(sw * sh * 4, 255);
    for (std::size_t k = 0; k < stills.size(); ++k) {
        const std::size_t x0 = (k % SHEET_COLS) * cw, y0 = (k / SHEET_COLS) * ch;
        for (std::size_t y = 0; y < STILL_H; ++y)
            std::memcpy(&sheet[((y0 + y) * sw + x0) * 4], &stills[k][y * STILL_W * 4], STILL_W * 4);
    }
    return save_png(dir / "swap.png", sheet, static_cast<std::uint32_t>(sw), static_cast<std::uint32_t>(sh));
}

}  // namespace preview
