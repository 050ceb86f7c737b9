// energy: pixel and disc blends of the energy effects, and the shot pass.
#include "app/paint/energy.hpp"

#include <algorithm>
#include <cmath>

#include "app/assets/damage.hpp"
#include "app/paint/paint.hpp"
#include "sim/anim/rig.hpp"
#include "sim/tables/moves.hpp"

namespace energy {

void plot(std::span<std::uint8_t> canvas, std::int32_t x, std::int32_t y, std::uint32_t colour, std::uint8_t alpha) {
    // Masks off the colour's top byte so that the alpha takes its place: 0xFFA550 with alpha 110
    // is passed on as 0x6EFFA550.
    paint::plot(canvas, x, y, (colour & 0xFFFFFFu) | (std::uint32_t{alpha} << 24));
}

void disc(std::span<std::uint8_t> canvas, float cx, float cy, float radius, std::uint32_t colour, std::uint8_t alpha) {
    // The negated comparison also turns away a radius that is not a number; a negative radius,
    // which thin beams can ask for, draws nothing.
    if (alpha == 0 || !(radius >= 0.0f)) return;
    const float top = std::floor(cy - radius), bottom = std::ceil(cy + radius);
    const float left = std::floor(cx - radius), right = std::ceil(cx + radius);
    // Only rows and columns that can land on the canvas are visited.
    const auto y0 = static_cast<std::int32_t>(std::fmax(top, -1.0f)), y1 = static_cast<std::int32_t>(std::fmin(bottom, paint::ARENA_H));
    // The limits are applied while the values are still floats, because converting a huge float to
    // an integer is undefined. The range runs from -1 to ARENA_W, so plot is also called one pixel
    // off the canvas.
    const auto x0 = static_cast<std::int32_t>(std::fmax(left, -1.0f)), x1 = static_cast<std::int32_t>(std::fmin(right, paint::ARENA_W));
    const float r2 = radius * radius;
    for (std::int32_t y = y0; y <= y1; ++y)
        for (std::int32_t x = x0; x <= x1; ++x) {
            // Distance is measured from the pixel's centre. A disc at (10.5, 10.5) with radius 1
            // covers pixel (10, 10) and its four direct neighbours, whose centres lie exactly on
            // the edge.
            const float ex = static_cast<float>(x) + 0.5f - cx, ey = static_cast<float>(y) + 0.5f - cy;
            if (ex * ex + ey * ey <= r2) plot(canvas, x, y, colour, alpha);
        }
}

thread_local std::int32_t VSHIFT = 0;

namespace {

using moves::MoveId;

struct Palette {
    std::uint32_t outer, core;
};

Palette palette_of(std::uint8_t side) { return side == 0 ? Palette{PLAYER_OUTER, PLAYER_CORE} : Palette{ENEMY_OUTER, ENEMY_CORE}; }

// A float coordinate rounded down to a pixel; what is not a number or far away lands off the canvas.
std::int32_t cell(float v) { return std::isnan(v) ? -1000000 : static_cast<std::int32_t>(std::clamp(std::floor(v), -1e6f, 1e6f)); }

// An alpha made from a float, truncated to a byte.
std::uint8_t alpha_of(float a) { return static_cast<std::uint8_t>(std::clamp(a, 0.0f, 255.0f)); }

// Replaces a pixel (no blending).
void set(std::span<std::uint8_t> canvas, std::int32_t x, std::int32_t y, std::uint32_t rgb) {
    if (x < 0 || y < 0 || x >= paint::ARENA_W || y >= paint::ARENA_H) return;
    // The bytes are written directly here, so the touched pixel has to be noted here too.
    damage::note(canvas, x, y, x, y);
    std::uint8_t* px = canvas.data() + 4u * (static_cast<std::size_t>(y) * paint::ARENA_W + x);
    px[0] = rgb & 0xFF, px[1] = (rgb >> 8) & 0xFF, px[2] = (rgb >> 16) & 0xFF, px[3] = 0xFF;
}

// Draws the growing ball above the raised hands from frame 4 until startup ends. state_arg is read
// as a move only once the state is known to be Attack.
void ki_bomb_glow(std::span<std::uint8_t> canvas, const fighter::Fighter& f) {
    if (f.state != fighter::FighterState::Attack || static_cast<MoveId>(f.state_arg) != MoveId::KiBomb || !f.present) return;
    const moves::MoveDef def = rig::move_def(MoveId::KiBomb);
    const std::int32_t g = f.frame;
    if (g < 4 || g >= def.startup) return;
    // One is added back below, so the ball ends at half the spawned shot's width: a width of 9
    // gives growth 3.5 and a final radius of 4.5.
    const float growth = def.shot ? def.shot->spawn.w / 2.0f - 1.0f : 3.5f;
    // At least 1, so the division below is never by zero. With startup 20 the span is 12: the
    // radius starts at 1 on frame 4, is full on frame 16 and stays so through frame 19.
    const float span = static_cast<float>(std::max(std::max(static_cast<std::int32_t>(def.startup) - 8, 0), 1));
    const float l = std::min(static_cast<float>(g - 4) / span, 1.0f) * growth + 1.0f;
    if (l <= 0.0f) return;
    // front and back point into this vector, so it must outlive them.
    const std::vector<rig::Segment> segs = fighter::segments(f);
    const rig::Segment *front = nullptr, *back = nullptr;
    for (const rig::Segment& s : segs) {
        if (s.bone == "arm_l_f") front = &s;
        if (s.bone == "arm_l_b") back = &s;
    }
    if (front == nullptr || back == nullptr) return;
    const float x = (front->end.x + back->end.x) / 2.0f;
    // World y grows upward and rows grow downward. The centre is raised by the radius plus half a
    // pixel, so the ball's body rests just above the higher of the two arm ends.
    const float row = static_cast<float>(VSHIFT + 89) - (std::max(front->end.y, back->end.y) + l + 0.5f);
    const Palette p = palette_of(f.side);
    // Painted from the widest disc to the core, each over the last; the outermost radius flickers
    // with the frame's parity.
    disc(canvas, x, row, l + (g % 2 == 0 ? 1.6f : 1.0f), p.outer, 110);
    disc(canvas, x, row, l, p.outer, 230);
    disc(canvas, x, row, std::max(l - 1.2f, 0.7f), p.core, 255);
}

void gun_shot(std::span<std::uint8_t> canvas, const shot::Projectile& s, float row) {
    // On screen y grows downward.
    const float len = std::max(std::sqrt(s.vx * s.vx + s.vy * s.vy), 0.01f);
    // A unit step along the flight on screen. The floor on len makes a motionless shot give a zero
    // step instead of dividing by zero.
    const float dx = s.vx / len, dy = -s.vy / len;
    const bool laser = s.move == MoveId::LaserBolt;
    if (s.age < 2) {
        const float age = s.age;
        // Steps back by age times velocity, so at constant velocity the flash stays where the shot
        // was at age 0.
        const float mx = s.x - age * s.vx, my = row + age * s.vy;
        disc(canvas, mx, my, s.age == 0 ? 2.2f : 1.4f, laser ? 0x00FF00u : 0x5AD2FFu, 200);
        disc(canvas, mx, my, 0.9f, 0xE6FFFFu, 255);
    }
    if (laser) {
        // The bolt is walked backward from its head, one unit per step. With n = 10, steps 0 to 7
        // are pale and the last two, at the tail, pure green.
        const std::int32_t n = paint::nearest(s.w);
        for (std::int32_t i = 0; i < n && i < 4096; ++i) {
            const float px = s.x - static_cast<float>(i) * dx, py = row - static_cast<float>(i) * dy;
            disc(canvas, px, py, 1.4f, 0x00FF00u, 90);
            set(canvas, cell(px), cell(py), i >= n - 2 ? 0x00FF00u : 0xC8FFC8u);
        }
        return;
    }
    static constexpr std::uint8_t TRAIL[3] = {140, 80, 40};
    for (std::int32_t k = 1; k <= 3; ++k)
        plot(canvas, cell(s.x - static_cast<float>(k) * dx), cell(row - static_cast<float>(k) * dy), 0xAAECFFu, TRAIL[k - 1]);
    set(canvas, cell(s.x), cell(row), 0xFFFFFFu);
    set(canvas, cell(s.x + dx), cell(row + dy), 0xAAECFFu);
}

void ki_shot(std::span<std::uint8_t> canvas, const shot::Projectile& s, float row, const Palette& p) {
    const float m = s.w / 2.0f;
    static constexpr std::uint8_t TRAIL[3] = {90, 55, 30};
    for (std::int32_t k = 1; k <= 3; ++k) {
        const float t = 0.6f * static_cast<float>(k);
        // The trail goes first so that the body covers it. For m = 4 the radii are 3.6, 3.2 and
        // 2.8, set 0.6, 1.2 and 1.8 ticks of travel behind.
        disc(canvas, s.x - t * s.vx, row + t * s.vy, std::max(m - 0.4f * static_cast<float>(k), 0.8f), p.outer, TRAIL[k - 1]);
    }
    disc(canvas, s.x, row, m + (s.age % 2 == 0 ? 1.2f : 0.8f), p.outer, 150);
    disc(canvas, s.x, row, m, p.outer, 230);
    // No point is further than about 0.71 from a pixel centre, so the floor of 0.9 leaves even a
    // tiny shot a visible core.
    disc(canvas, s.x, row, std::max(m - 1.0f, 0.9f), p.core, 255);
}

void beam(std::span<std::uint8_t> canvas, const shot::Projectile& s, float row, const Palette& p) {
    if (!(s.length >= 1.0f)) return;
    const float x0 = s.x, x1 = s.x + s.length * static_cast<float>(s.facing);
    const float m = s.h / 2.0f + (s.age % 2 == 0 ? 0.5f : 0.0f);
    // x1 is left of x0 when facing is negative, hence the min and max. Clamping to the canvas
    // bounds the loop however long the beam is.
    const std::int32_t v0 = std::max(cell(std::min(x0, x1)), -1), v1 = std::min(paint::nearest(std::ceil(std::max(x0, x1))), paint::ARENA_W);
    const auto fill = [&](std::int32_t v, float hw, std::uint32_t colour, std::uint8_t alpha) {
        // The end row is excluded: row 50 with half-width 3 fills rows 47 to 52. A negative
        // half-width, as the core gets in a thin beam, fills nothing.
        const std::int32_t end = std::min(paint::nearest(row + hw), paint::ARENA_H);
        for (std::int32_t y = std::max(paint::nearest(row - hw), 0); y < end; ++y) plot(canvas, v, y, colour, alpha);
    };
    for (std::int32_t v = v0; v <= v1; ++v) {
        // Every fourth column is slightly wider, and the pattern moves one column toward lower x
        // with each step of age.
        fill(v, (v + s.age) % 4 == 0 ? m + 0.5f : m, p.outer, 120);
        fill(v, m - 1.0f, p.outer, 220);
        fill(v, m - 2.5f, p.core, 255);
    }
    disc(canvas, x1, row, m + 1.5f, p.outer, 170);
    disc(canvas, x1, row, m - 0.5f, p.core, 240);
    disc(canvas, x0, row, s.age % 2 == 0 ? 3.5f : 3.0f, p.core, 230);
}

void wave(std::span<std::uint8_t> canvas, const shot::Projectile& s, float row) {
    const float hh = s.h / 2.0f;
    // Opacity follows the square root of the remaining life, so it drops fastest at the end: at
    // age 3 of 4 the factor is 0.5. A life of 0 counts as 1 to avoid dividing by zero.
    const float f = std::sqrt(std::clamp(1.0f - static_cast<float>(s.age) / static_cast<float>(std::max<std::uint8_t>(s.life, 1)), 0.0f, 1.0f));
    const float facing = static_cast<float>(s.facing);
    const std::int32_t rows = std::min(paint::nearest(2.0f * hh), 4096);
    for (std::int32_t i = 0; i <= rows; ++i) {
        const float u = static_cast<float>(i) - hh;
        const std::int32_t y = cell(row + u);
        // Runs from -1 to 1 over the height. A zero height gives 0 / 0 here, which cell then sends
        // off the canvas.
        const float r = u / hh;
        // Bows the front: the middle leads s.x by 1.5 pixels in the facing direction and both ends
        // lag by 1.5.
        const float head = s.x + facing * (3.0f * (1.0f - r * r) - 1.5f);
        plot(canvas, cell(head - 3.0f * facing), y, 0xD2E646u, alpha_of(40.0f * f));
        plot(canvas, cell(head - 2.0f * facing), y, 0xD2E646u, alpha_of(80.0f * f));
        plot(canvas, cell(head - 1.0f * facing), y, 0xD2E646u, alpha_of(170.0f * f));
        plot(canvas, cell(head), y, std::fabs(r) < 0.8f ? 0xFAFFDCu : 0xD2E646u, alpha_of(std::floor(std::min(240.0f * f, 255.0f))));
    }
}

}  // namespace

void shots(std::span<std::uint8_t> canvas, const std::vector<shot::Projectile>& projectiles,
           const std::vector<fighter::Fighter>& fighters) {
    for (const fighter::Fighter& f : fighters) ki_bomb_glow(canvas, f);
    for (const shot::Projectile& s : projectiles) {
        const float row = static_cast<float>(VSHIFT + 89) - s.y;
        // The owner is an index into fighters; one out of range gets the player's palette.
        const Palette p = palette_of(s.owner < fighters.size() ? fighters[s.owner].side : 0);
        // The move is tested before the kind, so these three use the gun drawing whatever their
        // kind; anything neither Shot nor Beam is drawn as a wave.
        if (s.move == MoveId::PistolShot || s.move == MoveId::RifleBlast || s.move == MoveId::LaserBolt)
            gun_shot(canvas, s, row);
        else if (s.kind == shot::ProjectileKind::Shot)
            ki_shot(canvas, s, row, p);
        else if (s.kind == shot::ProjectileKind::Beam)
            beam(canvas, s, row, p);
        else
            wave(canvas, s, row);
    }
}

}  // namespace energy
