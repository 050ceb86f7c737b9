// Index of this file:
//   [SECTION] Settings and helpers
//   [SECTION] Order
//   [SECTION] Effects
//   [SECTION] The pass
#include "app/paint/fighters.hpp"

#include "sim/world/combat.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <numeric>
#include <string>
#include <vector>

#include "app/paint/energy.hpp"
#include "app/paint/paint.hpp"
#include "app/paint/view.hpp"
#include "sim/anim/pose.hpp"
#include "sim/base/fmath.hpp"
#include "sim/catalog/moves.hpp"

namespace fighters {

using fighter::FighterState;
using items::ItemKind;
using moves::MoveId;

// =================================================================================================
// [SECTION] Settings and helpers
// =================================================================================================

namespace {

constexpr std::int32_t W = paint::ARENA_W;
constexpr std::int32_t H = paint::ARENA_H;

// Buffers reused from frame to frame on the painting thread.
struct Buffers {
    figure::Composer composer;
    atlas::Placed placed;
    figure::Figure ghost;
    std::vector<figure::Figure> bones;
    std::vector<float> weights;
    std::vector<std::int32_t> halo;        // the figure's halo cells: index * 2 + (1 next to it, 0 further out)
    std::vector<std::int32_t> weapon_halo;
};

Buffers& buffers() {
    thread_local Buffers b;
    return b;
}

std::uint8_t alpha_at(std::span<const std::uint8_t> layer, std::int32_t x, std::int32_t y) {
    if (x < 0 || y < 0 || x >= W || y >= H) return 0;
    return layer[4u * static_cast<std::size_t>(x + W * y) + 3];
}

std::uint32_t rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return r | (std::uint32_t{g} << 8) | (std::uint32_t{b} << 16) | (std::uint32_t{a} << 24);
}

// The area grown by n pixels on every side, clipped to the canvas.
figure::Area grown(figure::Area a, std::int32_t n) {
    if (a.x1 < a.x0) return a;
    return {std::max(a.x0 - n, 0), std::max(a.y0 - n, 0), std::min(a.x1 + n, W - 1), std::min(a.y1 + n, H - 1)};
}

// Every opaque pixel of the layer as ((r + R) / 2, (g + G) / 2, (b + B) / 2) at alpha × f.
void tint(std::span<std::uint8_t> canvas, const figure::Figure& fig, std::int32_t dx, std::int32_t dy,
          std::int32_t R, std::int32_t G, std::int32_t B, float f) {
    const auto& layer = fig.pixels;
    for (std::int32_t y = fig.area.y0; y <= fig.area.y1; ++y)
        for (std::int32_t x = fig.area.x0; x <= fig.area.x1; ++x) {
            const std::uint8_t* s = &layer[4u * static_cast<std::size_t>(x + W * y)];
            if (s[3] == 0) continue;
            auto ch = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f)); };
            paint::plot(canvas, x + dx, y + dy,
                        rgba(ch(static_cast<float>((s[0] + R) / 2)), ch(static_cast<float>((s[1] + G) / 2)),
                             ch(static_cast<float>((s[2] + B) / 2)), ch(static_cast<float>(s[3]) * f)));
        }
}

void stamp(std::span<std::uint8_t> canvas, const figure::Figure& fig, std::int32_t dx, std::int32_t dy) {
    const auto& layer = fig.pixels;
    for (std::int32_t y = fig.area.y0; y <= fig.area.y1; ++y)
        for (std::int32_t x = fig.area.x0; x <= fig.area.x1; ++x) {
            const std::uint8_t* s = &layer[4u * static_cast<std::size_t>(x + W * y)];
            if (s[3] != 0) paint::plot(canvas, x + dx, y + dy, rgba(s[0], s[1], s[2], s[3]));
        }
}

void blend_at(std::span<std::uint8_t> canvas, std::int32_t x, std::int32_t y, std::uint8_t r, std::uint8_t g,
              std::uint8_t b, std::uint8_t a) {
    if (a == 0 || x < 0 || y < 0 || x >= W || y >= H) return;
    paint::over(&canvas[4u * static_cast<std::size_t>(x + W * y)], r, g, b, a);
}

// The halo of an arena-sized layer, as `paint::glow_outline` draws it: every transparent pixel with an
// opaque direct neighbour (full strength) or an opaque pixel one step further out (0.35 of it), in
// row-major order. Found once per figure, it serves every outline glow of that figure.
void halo_of(std::vector<std::int32_t>& cells, std::span<const std::uint8_t> layer, figure::Area area) {
    cells.clear();
    std::int32_t lo = W, hi = -1, top = H, bottom = -1;
    for (std::int32_t y = area.y0; y <= area.y1; ++y)
        for (std::int32_t x = area.x0; x <= area.x1; ++x)
            if (layer[4u * static_cast<std::size_t>(x + W * y) + 3] != 0) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (hi < 0) return;
    const auto op = [&](std::int32_t x, std::int32_t y) { return alpha_at(layer, x, y) != 0; };
    for (std::int32_t y = std::max(top - 2, 0); y <= std::min(bottom + 2, H - 1); ++y)
        for (std::int32_t x = std::max(lo - 2, 0); x <= std::min(hi + 2, W - 1); ++x) {
            if (op(x, y)) continue;
            const std::int32_t at = x + W * y;
            if (op(x + 1, y) || op(x - 1, y) || op(x, y + 1) || op(x, y - 1)) cells.push_back(at * 2 + 1);
            else if (op(x + 2, y) || op(x - 2, y) || op(x, y + 2) || op(x, y - 2) || op(x + 1, y + 1) ||
                     op(x + 1, y - 1) || op(x - 1, y + 1) || op(x - 1, y - 1))
                cells.push_back(at * 2);
        }
}

// Blends the colour's R, G, B around a layer by its halo, shifted by (dx, dy).
void glow(std::span<std::uint8_t> canvas, const std::vector<std::int32_t>& cells, std::int32_t dx, std::int32_t dy,
          std::uint32_t colour, float strength) {
    const std::uint8_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    for (const std::int32_t cell : cells) {
        const float t = (cell & 1) != 0 ? strength : 0.35f * strength;
        const float clamped = t >= 0.0f ? std::min(t, 1.0f) : 0.0f;
        const auto alpha = static_cast<std::uint8_t>(std::floor(clamped * 255.0f));
        const std::int32_t at = cell / 2;
        blend_at(canvas, at % W + dx, at / W + dy, r, g, b, alpha);
    }
}

}  // namespace

// =================================================================================================
// [SECTION] Order
// =================================================================================================

std::vector<std::size_t> depth_order(const world::World& world) {
    const auto& fs = world.fighters;
    std::vector<float> key(fs.size());
    for (std::size_t i = 0; i < fs.size(); ++i) {
        const auto& f = fs[i];
        if (f.platform < stage::PLATFORM_COUNT && f.on_ground) key[i] = world.arena.platforms[f.platform].top;
        else if (f.left_platform < stage::PLATFORM_COUNT) key[i] = world.arena.platforms[f.left_platform].top;
        else key[i] = f.y;
    }
    std::vector<std::size_t> order(fs.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (auto c = std::strong_order(key[b], key[a]); c != 0) return c < 0;
        if (auto c = std::strong_order(fs[a].x, fs[b].x); c != 0) return c < 0;
        return a < b;
    });
    return order;
}

// =================================================================================================
// [SECTION] Effects
// =================================================================================================

namespace {

struct Ctx {
    Pass& pass;
    std::span<std::uint8_t> canvas;
    const world::World& world;
    const fighter::Fighter& f;
    const std::string& atlas;
    const figure::Figure& fig;
    std::int32_t dx = 0;
    std::int32_t dy = 0;
};

// A figure of the atlas from a clip at a time, nothing held, for afterimages.
const figure::Figure& ghost_of(Ctx& c, MoveId m, float t) {
    Buffers& b = buffers();
    const anim::Pose pose = anim::sample(c.pass.place.assets.clips, moves::clip(m), t);
    atlas::compose_atlas(c.pass.place, b.ghost, c.atlas, pose, c.f.facing, std::nullopt, std::nullopt,
                         figure::NOTHING);
    return b.ghost;
}

void afterimages(Ctx& c, MoveId m, std::int32_t s, std::int32_t a) {
    const std::int32_t fr = c.f.frame;
    const bool active = s <= fr && fr < s + a;
    const std::int32_t face = c.f.facing;
    switch (m) {
        case MoveId::Flurry:
            if (active) {
                const float t = fr % 3 == 0 ? static_cast<float>(fr) + 1.5f : static_cast<float>(fr) - 1.5f;
                tint(c.canvas, ghost_of(c, m, t), c.dx, c.dy, 255, 236, 210, 0.45f);
            }
            break;
        case MoveId::RushPunch:
        case MoveId::DashKick:
            if (s <= fr + 2 && fr < s + a + 3) {
                tint(c.canvas, c.fig, c.dx - 5 * face, c.dy, 200, 228, 255, 0.42f);
                tint(c.canvas, c.fig, c.dx - 10 * face, c.dy, 200, 228, 255, 0.2f);
            }
            break;
        case MoveId::RisingUpper:
            if (active) {
                tint(c.canvas, c.fig, c.dx, c.dy + 3, 255, 230, 160, 0.4f);
                tint(c.canvas, c.fig, c.dx, c.dy + 6, 255, 230, 160, 0.2f);
            }
            break;
        case MoveId::DiveKick:
            if (s <= fr + 3 && fr < s + a) {
                tint(c.canvas, c.fig, c.dx - 4 * face, c.dy - 4, 255, 220, 180, 0.4f);
                tint(c.canvas, c.fig, c.dx - 8 * face, c.dy - 8, 255, 220, 180, 0.2f);
            }
            break;
        case MoveId::Tornado:
        case MoveId::MachPunch:
            if (active) {
                const std::vector<float> at = m == MoveId::Tornado ? std::vector<float>{1.5f}
                                                                   : std::vector<float>{1.0f, 2.0f};
                for (std::size_t k = 0; k < at.size(); ++k)
                    tint(c.canvas, ghost_of(c, m, static_cast<float>(fr) + at[k]), c.dx, c.dy, 255, 236, 210,
                         0.45f - 0.15f * static_cast<float>(k));
            }
            break;
        default: break;
    }
}

void charge_glow(Ctx& c, MoveId m, std::int32_t s, std::int32_t a) {
    const std::int32_t fr = c.f.frame;
    bool on = false;
    if (m == MoveId::KiBeam || m == MoveId::KiBomb) on = fr < s;
    else if (m == MoveId::ChargeFist) on = fr < s + a;
    else if (m == MoveId::AuraBurst) on = s <= fr + 3 && fr < s + a;
    if (!on) return;
    std::uint8_t r = 255, g = 214, b = 90;
    if (m == MoveId::KiBeam || m == MoveId::KiBomb) {
        if (c.f.side == 1) r = 210, g = 120, b = 255;
        else r = 80, g = 165, b = 255;
    }
    const float p = std::min(static_cast<float>(fr) / static_cast<float>(std::max(s, 1)), 1.0f);
    const std::int32_t ring = p > 0.6f ? 2 : 1;
    const std::int32_t peak = ring + 1;
    const auto A = static_cast<std::int32_t>(std::clamp(p * 120.0f + 90.0f, 0.0f, 255.0f));
    const auto& px = c.fig.pixels;
    const std::int64_t half_tick = static_cast<std::int64_t>(c.world.tick / 2);
    const figure::Area around = grown(c.fig.area, 3);
    for (std::int32_t y = around.y0; y <= around.y1; ++y)
        for (std::int32_t x = around.x0; x <= around.x1; ++x) {
            if (alpha_at(px, x, y) != 0) continue;
            std::int32_t h = 0;
            for (std::int32_t d = 1; d <= ring; ++d)
                if (alpha_at(px, x + d, y) || alpha_at(px, x - d, y) || alpha_at(px, x, y + d) || alpha_at(px, x, y - d))
                    h = std::max(h, peak - d);
            const bool spark = y + 3 < H && alpha_at(px, x, y + 3) != 0 && y <= 86 && (x + half_tick) % 3 == 0;
            std::int32_t alpha = 0;
            if (h == ring) alpha = A;
            else if (h > 0) alpha = A >> 1;
            else if (spark) alpha = A / 3;
            if (alpha > 0) blend_at(c.canvas, x + c.dx, y + c.dy, r, g, b, static_cast<std::uint8_t>(alpha));
        }
}

// The mastered-link glow, spreading from the striking limb along the skeleton.
void spreading_glow(Ctx& c, MoveId m, float strength, bool active) {
    const auto& assets = c.pass.place.assets;
    const auto& bones = assets.skeleton.bones;
    const std::string_view strike = pose::strike_bone(m);
    std::vector<std::int32_t> dist(bones.size(), -1);
    std::deque<std::size_t> queue;
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const bool start = bones[i].id == strike || (bones[i].optional && bones[i].parent == strike);
        if (start) {
            dist[i] = 0;
            queue.push_back(i);
        }
    }
    if (queue.empty()) {
        glow(c.canvas, buffers().halo, c.dx, c.dy, 0xFFA05Au, strength);
        return;
    }
    while (!queue.empty()) {
        const std::size_t i = queue.front();
        queue.pop_front();
        for (std::size_t j = 0; j < bones.size(); ++j) {
            if (dist[j] >= 0) continue;
            const bool joined = bones[j].parent == bones[i].id || bones[i].parent == bones[j].id;
            if (!joined) continue;
            dist[j] = dist[i] + 1;
            queue.push_back(j);
        }
    }
    Buffers& b = buffers();
    b.weights.assign(static_cast<std::size_t>(W * H), 0.0f);
    const anim::Pose pose = anim::pose_of(assets.clips, c.f.track);
    const figure::Impact impact{std::string(strike), c.pass.place.impact && active ? 1.08f : 1.0f};
    const float step = paint::glow_spread_step();
    std::size_t used = 0;
    figure::Area lit;  // where the weights lie
    for (std::size_t i = 0; i < bones.size(); ++i) {
        if (dist[i] < 0) continue;
        const float weight = dist[i] == 0 ? 1.25f : std::pow(step, static_cast<float>(dist[i] - 1)) * 0.9375f;
        if (b.bones.size() <= used) b.bones.emplace_back();
        figure::Figure& img = b.bones[used++];
        atlas::compose_atlas(c.pass.place, img, c.atlas, pose, c.f.facing, impact, bones[i].id, figure::NOTHING);
        if (img.area.x1 >= img.area.x0) {
            const figure::Area g = grown(img.area, 2);
            if (lit.x1 < lit.x0) lit = g;
            lit = {std::min(lit.x0, g.x0), std::min(lit.y0, g.y0), std::max(lit.x1, g.x1), std::max(lit.y1, g.y1)};
        }
        // Spread the bone's weight onto the pixels around its opaque ones.
        for (std::int32_t y = img.area.y0; y <= img.area.y1; ++y)
            for (std::int32_t x = img.area.x0; x <= img.area.x1; ++x) {
                if (alpha_at(img.pixels, x, y) == 0) continue;
                auto raise = [&](std::int32_t px, std::int32_t py, float v) {
                    if (px < 0 || py < 0 || px >= W || py >= H) return;
                    float& cell = b.weights[static_cast<std::size_t>(px + W * py)];
                    cell = std::max(cell, v);
                };
                raise(x + 1, y, weight);
                raise(x - 1, y, weight);
                raise(x, y + 1, weight);
                raise(x, y - 1, weight);
                const float far = 0.35f * weight;
                raise(x + 2, y, far);
                raise(x - 2, y, far);
                raise(x, y + 2, far);
                raise(x, y - 2, far);
                raise(x + 1, y + 1, far);
                raise(x + 1, y - 1, far);
                raise(x - 1, y + 1, far);
                raise(x - 1, y - 1, far);
            }
    }
    for (std::int32_t y = lit.y0; y <= lit.y1; ++y)
        for (std::int32_t x = lit.x0; x <= lit.x1; ++x) {
            const float v = b.weights[static_cast<std::size_t>(x + W * y)];
            if (!(v > 0.0f) || alpha_at(c.fig.pixels, x, y) != 0) continue;
            const auto a = static_cast<std::uint8_t>(std::clamp(v * strength, 0.0f, 1.0f) * 255.0f);
            blend_at(c.canvas, x + c.dx, y + c.dy, 90, 160, 255, a);
        }
}

void glows(Ctx& c, float pulse) {
    const auto& f = c.f;
    Buffers& b = buffers();
    halo_of(b.halo, c.fig.pixels, c.fig.area);
    if (f.strength_ticks > 0)
        glow(c.canvas, b.halo, c.dx, c.dy, 0x2424EBu, std::min(static_cast<float>(f.strength_ticks) / 60.0f, 1.0f) * pulse);
    if (f.speed_ticks > 0)
        glow(c.canvas, b.halo, c.dx, c.dy, 0xFF30A0u, std::min(static_cast<float>(f.speed_ticks) / 60.0f, 1.0f) * pulse);
    if (f.link_glow > 0) {
        const float t = static_cast<float>(f.link_glow) / 12.0f;
        const float strength = (2.0f - t) * t * 0.45f;
        if (paint::glow_spread_on() && f.state == FighterState::Attack && f.state_arg < moves::MOVE_COUNT) {
            const auto m = static_cast<MoveId>(f.state_arg);
            const auto def = moves::move_def(m);
            const bool active = f.frame >= def.startup && f.frame < def.startup + def.active;
            spreading_glow(c, m, strength, active);
        } else {
            glow(c.canvas, b.halo, c.dx, c.dy, 0xFFA05Au, strength);
        }
    }
    if (f.mastery_glow > 0 && c.fig.weapon) {
        const float t = static_cast<float>(f.mastery_glow) / 12.0f;
        const bool dot = f.mastery_dot == 1;
        halo_of(b.weapon_halo, *c.fig.weapon, c.fig.area);
        glow(c.canvas, b.weapon_halo, c.dx, c.dy, dot ? 0x5AE4FFu : 0xFFA05Au, (2.0f - t) * t * (dot ? 0.27f : 0.45f));
    }
}

void nose_whip(Ctx& c, std::int32_t s, std::int32_t a) {
    const std::int32_t fr = c.f.frame;
    if (fr < s) return;
    const auto& assets = c.pass.place.assets;
    const anim::Pose pose = anim::pose_of(assets.clips, c.f.track);
    Buffers& b = buffers();
    atlas::compose_atlas(c.pass.place, b.ghost, c.atlas, pose, c.f.facing, std::nullopt, "head", figure::NOTHING);
    const std::int32_t F = c.f.facing;
    const std::int32_t eff = pose.turn ? -F : F;
    std::int32_t col = -1;
    for (std::int32_t x = 0; x < W; ++x)
        for (std::int32_t y = 0; y < H; ++y)
            if (alpha_at(b.ghost.pixels, x, y) != 0) {
                if (col < 0 || (eff > 0 ? x > col : x < col)) col = x;
                break;
            }
    if (col < 0) return;
    std::vector<std::int32_t> rows;
    for (std::int32_t y = 0; y < H; ++y)
        if (alpha_at(b.ghost.pixels, col, y) != 0) rows.push_back(y);
    const std::int32_t nose_row = rows[rows.size() / 2];
    const auto box = moves::move_def(MoveId::NoseWhip).hitbox;
    const float L = (box.x + box.w) - static_cast<float>((col - figure::ROOT_X) * F);
    float q = 0.0f;
    if (fr < s + a) q = std::min(static_cast<float>(fr - s + 1) * 0.5f, 1.0f);
    else q = 1.0f - static_cast<float>(fr - s - a + 1) / 6.0f;
    if (q <= 0.0f) return;
    const std::int32_t n = std::max(static_cast<std::int32_t>(std::lround(q * L)), 1);
    const float amp = 3.5f * q;
    const float phase = static_cast<float>(fr) * 0.9f;
    std::int32_t prev = nose_row + c.dy;
    for (std::int32_t i = 0; i <= n; ++i) {
        const float along = std::min(static_cast<float>(i) / std::max(L, 1.0f), 1.0f);
        const auto off = static_cast<std::int32_t>(
            std::lround(fmath::sin(0.38f * static_cast<float>(i) - phase) * amp * along));
        const std::int32_t row = nose_row + c.dy + off;
        const std::int32_t x = col + c.dx + i * F;
        for (std::int32_t y = std::min(prev, row); y <= std::max(prev, row); ++y)
            if (x >= 0 && y >= 0 && x < W && y < H) {
                std::uint8_t* p = &c.canvas[4u * static_cast<std::size_t>(x + W * y)];
                p[0] = p[1] = p[2] = 0;
                p[3] = 255;
            }
        prev = row;
    }
}

void aura_ring(Ctx& c, std::int32_t k, std::int32_t shift, std::int32_t root_row) {
    const float cx = static_cast<float>(std::lround(c.f.x) + shift) + 0.5f;
    const float cy = static_cast<float>(root_row) + 0.5f;
    const auto alpha = static_cast<std::uint8_t>(230 - 26 * k);
    const float rings[2] = {static_cast<float>(3 * k + 6), static_cast<float>(3 * k + 5)};
    const float r = rings[0];
    const auto n = static_cast<std::int32_t>(7.0f * r);
    for (std::int32_t i = 0; i < n; ++i) {
        const float th = 2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(n);
        const float co = fmath::cos(th);
        const float si = fmath::sin(th);
        energy::plot(c.canvas, static_cast<std::int32_t>(std::lround(cx + co * r)),
                     static_cast<std::int32_t>(std::lround(cy + si * r * 0.8f)), 0xF0FFFFu, alpha);
        energy::plot(c.canvas, static_cast<std::int32_t>(std::lround(cx + co * rings[1])),
                     static_cast<std::int32_t>(std::lround(cy + si * rings[1] * 0.8f)), 0x5AD6FFu,
                     static_cast<std::uint8_t>(alpha >> 1));
    }
}

void bars(Ctx& c, std::int32_t shift, std::int32_t root_row) {
    const auto& f = c.f;
    const bool show = f.track.guard_weight() >= 0.5f || f.hp < f.stats.max_hp || f.state == FighterState::Block ||
                      f.stamina < f.stats.max_stamina || f.exhausted;
    if (!f.present || f.reentering || !show) return;
    const std::int32_t left = static_cast<std::int32_t>(std::lround(f.x)) + shift - 7;
    std::int32_t first = -1;
    for (std::int32_t y = c.fig.area.y0; y <= c.fig.area.y1 && first < 0; ++y)
        for (std::int32_t x = c.fig.area.x0; x <= c.fig.area.x1; ++x)
            if (alpha_at(c.fig.pixels, x, y) != 0) {
                first = y;
                break;
            }
    std::int32_t top = (first >= 0 ? first + c.dy : root_row - 30) - 4;
    top = std::max(top, c.pass.place.y_shift - c.pass.window_offset + 1);
    auto width = [](float v, float max) {
        const float r = max > 0.0f ? v / max : 0.0f;
        return static_cast<std::int32_t>(std::lround(std::clamp(r, 0.0f, 1.0f) * 14.0f));
    };
    paint::rect(c.canvas, left, top, 14, 2, 0xDC121014u);
    paint::rect(c.canvas, left, top, width(f.hp, f.stats.max_hp), 2, f.side == 1 ? 0xFF4048D2u : 0xFF60C460u);
    if (f.stamina < f.stats.max_stamina || f.exhausted) {
        paint::rect(c.canvas, left, top + 2, 14, 1, 0xDC121014u);
        paint::rect(c.canvas, left, top + 2, width(f.stamina, f.stats.max_stamina), 1, 0xFF00F8FFu);
        if (f.exhausted && (c.world.tick & 8) == 0) paint::rect(c.canvas, left, top + 2, 14, 1, 0xFF2424FFu);
    }
}

bool is_saber(ItemKind k) {
    return k == ItemKind::Brightsaber || k == ItemKind::BrightsaberPlus || k == ItemKind::BrightsaberPlus2 ||
           k == ItemKind::BrightsaberPlus3;
}

}  // namespace

// =================================================================================================
// [SECTION] The pass
// =================================================================================================

namespace {

// The outline of the attack's hit box in the F3 overlay, written over whatever lies there.
void debug_box(std::span<std::uint8_t> canvas, const fighter::Fighter& f) {
    const std::optional<combat::WorldBox> box = combat::hitbox_of(f);
    if (!box) return;
    const auto col = [](float v) { return static_cast<std::int32_t>(std::lround(v)); };
    const std::int32_t x0 = col(box->x), x1 = col(box->x + box->w);
    const std::int32_t y0 = 89 - col(box->y + box->h), y1 = 89 - col(box->y);
    const auto put = [&](std::int32_t x, std::int32_t y) {
        if (x < 0 || y < 0 || x >= W || y >= paint::ARENA_H) return;
        std::uint8_t* p = &canvas[4u * static_cast<std::size_t>(x + W * y)];
        p[0] = 255, p[1] = 80, p[2] = 80, p[3] = 255;
    };
    // Only the rows and columns that can land on the canvas are visited.
    for (std::int32_t x = std::max(x0, -1); x <= std::min(x1, W); ++x) put(x, y0), put(x, y1);
    for (std::int32_t y = std::max(y0, -1); y <= std::min(y1, paint::ARENA_H); ++y) put(x0, y), put(x1, y);
}

}  // namespace

void fighters_at(Pass& pass, std::span<std::uint8_t> canvas, const world::World& world, bool back,
                 std::int32_t shift) {
    Buffers& b = buffers();
    const float pulse = 0.8f + 0.2f * fmath::sin(static_cast<float>(world.tick) * 0.25f);
    for (const std::size_t i : depth_order(world)) {
        const auto& f = world.fighters[i];
        if (!f.present && f.state != FighterState::Dead) continue;
        if (f.y > -20.0f ? f.reentering != back : !(back && f.reentering)) continue;

        const std::string atlas = atlas::atlas_for(pass.place.assets, world, f);
        if (!pass.place.margin_pass) {
            std::uint8_t c = pass.charges.contains(i) ? pass.charges.at(i) : 0;
            if (f.held && is_saber(f.held->kind)) {
                const bool lit = f.track.guard_up || f.state == FighterState::Attack ||
                                 f.state == FighterState::Block || f.state == FighterState::Dodge;
                c = lit ? static_cast<std::uint8_t>(std::min(c + 1, 3)) : static_cast<std::uint8_t>(std::max(c - 1, 0));
            } else {
                c = 0;
            }
            pass.charges.insert_or_assign(i, c);
        }
        atlas::place_at(pass.place, b.placed, world, atlas, f, i);
        const figure::Figure& fig = b.placed.figure;
        const std::int32_t root_row = b.placed.root_row;
        Ctx c{pass, canvas, world, f, atlas, fig,
              static_cast<std::int32_t>(std::lround(f.x)) + shift - figure::ROOT_X, root_row - figure::ROOT_Y};

        const bool attack = f.state == FighterState::Attack && f.state_arg < moves::MOVE_COUNT;
        const auto m = static_cast<MoveId>(attack ? f.state_arg : 0);
        std::int32_t s = 0, a = 0;
        if (attack) {
            const auto def = moves::move_def(m);
            s = def.startup;
            a = def.active;
        }
        const std::int32_t fr = f.frame;
        bool vanish_white = false;
        bool figure_done = false;
        if (attack && m == MoveId::Vanish && fr >= 3 && fr <= 5) {
            if (fr == 3) tint(canvas, fig, c.dx, c.dy, 235, 245, 255, 0.6f);
            if (fr == 4) tint(canvas, fig, c.dx, c.dy, 235, 245, 255, 0.3f);
            figure_done = true;
        }
        if (!figure_done) {
            if (attack) afterimages(c, m, s, a);
            if (attack) charge_glow(c, m, s, a);
            vanish_white = attack && m == MoveId::Vanish && fr >= 6 && fr <= 8;
            glows(c, pulse);
            stamp(canvas, fig, c.dx, c.dy);
            if (vanish_white) tint(canvas, fig, c.dx, c.dy, 255, 255, 255, 0.55f);
            else if (f.flash.kind == 1) tint(canvas, fig, c.dx, c.dy, 255, 48, 48, 0.55f);
            else if (f.flash.kind != 0) tint(canvas, fig, c.dx, c.dy, 255, 255, 255, 0.55f);
            else if (f.exhausted)
                for (std::int32_t y = fig.area.y0; y <= fig.area.y1; ++y)
                    for (std::int32_t x = fig.area.x0; x <= fig.area.x1; ++x) {
                        const std::uint8_t* p = &fig.pixels[4u * static_cast<std::size_t>(x + W * y)];
                        if (p[3] == 0) continue;
                        paint::plot(canvas, x + c.dx, y + c.dy,
                                    rgba(p[0] / 2, p[1] / 2, p[2] / 2,
                                         static_cast<std::uint8_t>(static_cast<float>(p[3]) * 0.22f)));
                    }
        }
        if (attack && m == MoveId::NoseWhip) nose_whip(c, s, a);
        if (attack && m == MoveId::AuraBurst && fr - s >= 0 && fr - s <= 8) aura_ring(c, fr - s, shift, root_row);
        bars(c, shift, root_row);
        if (pass.debug && shift == 0 && pass.place.y_shift == 0) debug_box(canvas, f);
    }
}

}  // namespace fighters
