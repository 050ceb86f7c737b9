// view (effects): the coins and potions on the ground, the coins flying to the counter, the potion
// flying to its drinker, the heal sparkles, the grenade blasts and the glass shards. Each reads the
// world only and draws on the arena canvas, `y_shift` rows lower while a window margin is painted.
#include <algorithm>
#include <array>
#include <cmath>

#include "app/paint/paint.hpp"
#include "app/paint/view.hpp"
#include "sim/base/fmath.hpp"
#include "sim/profile/economy.hpp"

namespace paint {

namespace {

// Packs red into the lowest byte and alpha into the highest. Alpha comes in a wider type and is
// capped first, because a larger value would lose its top bits in the shift: 340 becomes 255 here
// instead of wrapping to 84.
std::uint32_t rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint32_t a) {
    return r | (std::uint32_t{g} << 8) | (std::uint32_t{b} << 16) | (std::min<std::uint32_t>(a, 255) << 24);
}

// The potion picture of a kind 0..3.
const art::Image* potion_image(const art::Assets& assets, std::uint8_t kind) {
    switch (kind) {
        case 0: return &assets.potion;
        case 1: return &assets.potion_energy;
        case 2: return &assets.potion_strength;
        case 3: return &assets.potion_speed;
        // `potion_flight` relies on this null: it returns on it before using the same kind as an
        // index into its four trail colours.
        default: return nullptr;
    }
}

// The coin picture of a value at an age and spin; none when its sheet has no frames.
const art::Image* coin_picture(const art::Assets& assets, money::u128 value, std::uint16_t age, std::uint8_t spin) {
    const std::size_t index = economy::denom_index(value);
    // A denomination without a sheet gives null just as an empty sheet does, and both callers then
    // leave the picture out. The result points into `assets`, which keeps owning the image.
    if (index >= assets.coins.size()) return nullptr;
    const art::CoinSheet& sheet = assets.coins[index];
    if (sheet.frames.empty()) return nullptr;
    return &sheet.frames[coin_frame(sheet.frames.size(), sheet.fps, age, spin)];
}

}  // namespace

std::size_t coin_frame(std::size_t frames, std::uint32_t fps, std::uint16_t age, std::uint8_t spin) {
    if (frames <= 1) return 0;
    // The length of one trip forward and back, with both end frames shown once: 4 frames give m =
    // 6 and the order 0 1 2 3 2 1. The early return above also keeps m from being 0, which the
    // remainders below could not take.
    const std::size_t m = 2 * frames - 2;
    // Whole ticks per step: 8 fps gives 7. A rate of 0 counts as 1, and a rate above 60 gives 0,
    // which the next line raises to one tick.
    const std::uint32_t step = 60 / std::max<std::uint32_t>(fps, 1);
    const std::size_t k = (spin % m + age / std::max<std::uint32_t>(step, 1)) % m;
    return k < frames ? k : m - k;
}

void View::coins(std::span<std::uint8_t> canvas, const std::vector<world::GroundCoin>& ground) const {
    for (const world::GroundCoin& c : ground) {
        const art::Image* img = world::is_potion(c) ? potion_image(assets, c.kind) : coin_picture(assets, c.value, c.age, c.spin);
        if (img == nullptr) continue;
        const std::int32_t left = nearest(c.x) - img->width / 2;
        // The picture stands on its world height: its bottom row is y_shift + 89 - y. At height 0
        // with no shift, a picture 10 rows tall fills rows 80 to 89.
        const std::int32_t top = y_shift + 90 - nearest(c.y) - img->height;
        // Only rain coins of the three lowest denomination indices take the rainbow; potions and
        // higher coins keep their own colours.
        if (world::is_coin(c) && c.from_rain == 1 && economy::denom_index(c.value) <= 2)
            blit_rainbow(canvas, *img, left, top, c.rain_spin);
        else
            blit(canvas, *img, left, top, 100);
    }
}

void View::coin_flights(std::span<std::uint8_t> canvas, const std::vector<world::CoinFlight>& flights) const {
    for (const world::CoinFlight& f : flights) {
        const std::int32_t r = y_shift + arena_row(nearest(f.y)), c = nearest(f.x);
        // Points from the coin back toward its start, so that the trail lies behind it: a coin
        // left of `from_x` has its dots on the right.
        const std::int32_t s = f.x < f.from_x ? 1 : -1;
        Rgb trail{255, 215, 110};
        if (f.from_rain != 0) trail = hue_colour(f.rain_spin);
        // The two dots go down before the picture, so the coin covers them where they meet, and
        // they appear even when the coin has no picture.
        plot(canvas, c + 2 * s, r + 1, rgba(trail.r, trail.g, trail.b, 140));
        plot(canvas, c + 4 * s, r + 2, rgba(trail.r, trail.g, trail.b, 70));
        const art::Image* img = coin_picture(assets, f.value, f.age, f.spin);
        if (img == nullptr) continue;
        // A flying coin is centred on its position, unlike one on the ground, which stands on it.
        const std::int32_t left = c - img->width / 2, top = r - img->height / 2;
        if (f.from_rain != 0 && economy::denom_index(f.value) <= 2)
            blit_rainbow(canvas, *img, left, top, f.rain_spin);
        else
            blit(canvas, *img, left, top, 100);
    }
}

void View::potion_flight(std::span<std::uint8_t> canvas, const world::World& w) const {
    const art::Image* img = potion_image(assets, w.potion_flight);
    if (img == nullptr) return;
    const float x = w.drink_at[0], y = w.drink_at[1], from = w.drink_from[0];
    const std::int32_t c = nearest(x), r0 = y_shift - nearest(y);
    // When the difference is not a number there is no direction to take, and the three dots share
    // the potion's column.
    const std::int32_t s = std::isnan(x - from) ? 0 : (x < from ? 1 : -1);
    // The parity of the tick makes the trail flicker: the dots lie 2, 2 and 4 rows below the
    // potion's centre row on even ticks, and 1, 3 and 3 on odd ones.
    const std::int32_t b = w.drink_tick % 2;
    static constexpr std::array<Rgb, 4> TRAIL = {{{255, 200, 210}, {190, 255, 190}, {255, 240, 170}, {220, 190, 255}}};
    const Rgb t = TRAIL[w.potion_flight];
    plot(canvas, c + 3 * s, r0 + 90 + (1 - b), rgba(t.r, t.g, t.b, 150));
    plot(canvas, c + 6 * s, r0 + 91 + b, rgba(t.r, t.g, t.b, 90));
    plot(canvas, c + 9 * s, r0 + 92 + (1 - b), rgba(t.r, t.g, t.b, 40));
    blit(canvas, *img, c - img->width / 2, r0 + 89 - img->height / 2, 100);
}

void View::heal_sparkles(std::int32_t row_shift, std::span<std::uint8_t> canvas, const world::World& w) {
    const std::uint32_t h = w.heal_glow;
    if (h == 0 || w.fighters.empty()) return;
    const fighter::Fighter& player = w.fighters[0];
    const std::int32_t c = nearest(player.x);
    // The sparkles rise one row for every two units the glow has dropped below 30. At a glow of 10
    // they are 10 rows up, so for a player at height 0 the first one moves from row 83 to row 73.
    const std::int32_t b = row_shift - nearest(player.y) - static_cast<std::int32_t>(((30 - h) % 256) / 2);
    // Fades with the glow: 10 gives 85 at the centre and 42 on the four arms. A glow above 30
    // gives more than 255, which `rgba` caps.
    const std::uint32_t alpha = 255 * h / 30;
    static constexpr std::array<std::array<std::int32_t, 2>, 5> CENTRES = {{{-7, 83}, {6, 78}, {-3, 73}, {8, 68}, {-8, 67}}};
    for (const auto& [dx, dy] : CENTRES) {
        const std::int32_t x = c + dx, y = b + dy;
        plot(canvas, x, y, rgba(140, 255, 150, alpha));
        const std::uint32_t edge = rgba(90, 220, 110, alpha / 2);
        plot(canvas, x - 1, y, edge);
        plot(canvas, x + 1, y, edge);
        plot(canvas, x, y - 1, edge);
        plot(canvas, x, y + 1, edge);
    }
}

void View::blasts(std::int32_t row_shift, std::span<std::uint8_t> canvas, const std::vector<world::Blast>& list) {
    const auto mod = [](std::int32_t v, std::int32_t m) { return ((v % m) + m) % m; };
    for (const world::Blast& blast : list) {
        const std::int32_t cx = nearest(blast.x), cy = row_shift + arena_row(nearest(blast.y));
        const std::int32_t a = blast.age;
        const float t = static_cast<float>(a) / 22.0f, e = 1.0f - t;
        // Opacity falls evenly from 255 to 0 at age 22. The clamp holds older blasts at 0, since
        // converting a negative float to an unsigned integer is undefined.
        const auto A = static_cast<std::uint32_t>(std::floor(std::clamp(255.0f * e, 0.0f, 255.0f)));
        // The ring's radius grows from 4 to 36, quickly at first: at age 11, half way, it is
        // already 32. C is the bright core, which shrinks from 27 to nothing before age 9, and F
        // is the share of R filled with fire specks, gone by age 14.
        const float R = 4.0f + 32.0f * (1.0f - e * e * e);
        const float C = 27.0f * std::max(0.0f, 1.0f - 2.5f * t);
        const float F = std::max(0.0f, 1.0f - 1.6f * t);
        const auto n = static_cast<std::int32_t>(std::ceil(std::max(R, C)));
        // One pixel beyond n, because the ring is drawn out to R + 1.
        for (std::int32_t dy = -(n + 1); dy <= n + 1; ++dy) {
            const std::int32_t y = cy + dy;
            if (y < 0 || y >= ARENA_H) continue;
            for (std::int32_t dx = -(n + 1); dx <= n + 1; ++dx) {
                const std::int32_t x = cx + dx;
                if (x < 0 || x >= ARENA_W) continue;
                const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                // The first match wins: core, ring, fire specks, then smoke. The two remainder
                // tests pick one pixel in three and one in five along a row, and adding the age
                // moves the pattern every tick.
                if (d <= C)
                    plot(canvas, x, y, rgba(255, 248, 210, A));
                else if (R - 2.0f < d && d < R + 1.0f)
                    plot(canvas, x, y, rgba(255, 140, 40, A));
                else if (d < F * R && mod(5 * dx + 11 * dy + a, 3) == 0)
                    plot(canvas, x, y, rgba(255, 200, 70, A));
                else if (d < R && mod(7 * dx + 13 * dy + a, 5) == 0)
                    plot(canvas, x, y, rgba(120, 110, 104, A / 2));
            }
        }
        // Sparks are drawn up to age 16, as 17 / 22 is already past 0.75.
        if (!(t < 0.75f) || A == 0) continue;
        // Starts the sparks just outside the ring, with a gap that widens by 0.6 pixels a tick.
        const float s = 0.6f * static_cast<float>(a) + R + 2.0f;
        for (std::int32_t k = 0; k < 12; ++k) {
            // Twelve rays 30 degrees apart, turned by a further 0, 11 or 22 degrees in rotation so
            // that they look uneven: 0, 41, 82, 90, 131 and so on. Each is a streak of three
            // points.
            const float theta = static_cast<float>(30 * k + 11 * (k % 3)) * 0.017453292f;
            const float cs = fmath::cos(theta), sn = fmath::sin(theta);
            for (const float q : {s, s + 1.0f, s + 2.0f})
                plot(canvas, cx + nearest(cs * q), cy + nearest(sn * q), rgba(255, 230, 120, A));
        }
    }
}

void View::shards(std::span<std::uint8_t> canvas, const std::vector<world::Shard>& list) const {
    for (const world::Shard& s : list) {
        // Fades evenly to 0 at age 22, for example 127 at age 11; the clamp keeps older shards
        // from going negative before the unsigned conversion.
        const float f = std::clamp((1.0f - static_cast<float>(s.age) / 22.0f) * 255.0f, 0.0f, 255.0f);
        const auto alpha = static_cast<std::uint32_t>(std::floor(f));
        const Rgb c = s.variant == 0 ? Rgb{176, 91, 0} : s.variant == 1 ? Rgb{15, 105, 15} : Rgb{190, 230, 190};
        plot(canvas, nearest(s.x), y_shift + arena_row(nearest(s.y)), rgba(c.r, c.g, c.b, alpha));
    }
}

}  // namespace paint
