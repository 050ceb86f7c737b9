// Index of this file:
//   [SECTION] Settings and helpers
//   [SECTION] Order
//   [SECTION] Effects
//   [SECTION] The pass
#include "app/paint/fighters.hpp"

#include "sim/anim/rig.hpp"
#include "sim/world/combat.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <compare>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "app/assets/damage.hpp"
#include "app/paint/energy.hpp"
#include "app/paint/paint.hpp"
#include "app/paint/view.hpp"
#include "sim/anim/pose.hpp"
#include "sim/catalog/campaign.hpp"
#include "sim/catalog/traits.hpp"
#include "sim/base/fmath.hpp"
#include "sim/tables/moves.hpp"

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

// A ghost figure of an afterimage: the clip's figure at a time, nothing held.
struct Ghost {
    bool valid = false;
    MoveId move = MoveId{};
    std::uint32_t time = 0;  // the time's bits
    figure::Figure figure;
    paint::Box opaque;  // the box of its opaque pixels
};

// The weights of the mastered-link glow around a figure, spread from the striking limb.
struct Spread {
    bool valid = false;
    anim::Pose pose;  // the fighter's pose without the weapon's reach
    MoveId move = MoveId{};
    float impact = 1.0f;
    bool from_limb = false;  // false: no bone to start from, the plain halo glows instead
    figure::Area lit;        // where the weights lie
    std::vector<float> weights;
};

// Where NoseWhip's whip leaves the head.
struct Nose {
    bool valid = false;
    anim::Pose pose;       // the fighter's pose without the weapon's reach
    std::int32_t col = -1;  // -1: the head draws nothing
    std::int32_t row = 0;
};

// The atlas a fighter is drawn with and the characters it names, looked up by name only when what
// names them changed: the art, the world's enemy catalog, the fighter's side and own atlas, the
// profile's body and worn outfit.
struct Named {
    const art::Assets* assets = nullptr;
    std::uint64_t serial = 0;  // of the assets
    const world::World* world = nullptr;
    const campaign::EnemyDef* defs = nullptr;
    std::size_t def_count = 0;
    bool player = false;
    traits::BodyKind body = traits::BodyKind::Male;
    std::optional<std::string> outfit;  // the player's
    std::string own;                    // an enemy's
    std::string atlas;
    const art::Character* character = nullptr;  // with the fallback
    const art::Character* named = nullptr;      // the atlas's own, if any

    bool names(const art::Assets& a, const world::World& w, const fighter::Fighter& f) const {
        if (assets != &a || serial != a.serial.value() || world != &w || defs != w.catalog.defs.data() ||
            def_count != w.catalog.defs.size() || player != (f.side == 0))
            return false;
        return player ? body == w.profile.body && outfit == w.profile.outfit : own == f.atlas;
    }
    void look_up(const art::Assets& a, const world::World& w, const fighter::Fighter& f) {
        assets = &a;
        serial = a.serial.value();
        world = &w;
        defs = w.catalog.defs.data();
        def_count = w.catalog.defs.size();
        player = f.side == 0;
        body = w.profile.body;
        outfit = w.profile.outfit;
        own = f.atlas;
        atlas = atlas::atlas_for(a, w, f);
        character = atlas::character_or_fallback(a, atlas);
        named = atlas::character_named(a, atlas);
    }
};

// One fighter's figure with what is worked out from it, kept so that the window's margin passes
// stamp what the arena pass composed. Each part holds the inputs it was made from: a pass whose
// inputs differ composes afresh, and the arena pass always does.
struct Slot {
    bool valid = false;
    const art::Assets* assets = nullptr;  // the art it was composed from
    std::uint64_t serial = 0;             // and its serial
    const art::Character* character = nullptr;
    anim::Pose pose;
    std::int8_t facing = 1;
    std::optional<figure::Impact> impact;
    figure::HeldLook look;
    figure::Switches switches;
    figure::Figure figure;
    figure::Parts parts;  // the figure's pieces, kept from frame to frame where the art cannot change

    bool halo_done = false;
    std::vector<std::int32_t> halo;  // the figure's halo cells: index * 2 + (1 next to it, 0 further out)
    bool weapon_halo_done = false;
    std::vector<std::int32_t> weapon_halo;
    bool opaque_done = false;
    paint::Box opaque;  // the box of the figure's opaque pixels
    std::array<Ghost, 2> ghosts;
    Spread spread;
    Nose nose;
    Named named;  // kept from frame to frame where the art cannot change

    // Where the pose was worked out for: the world, its tick and the fighter's clip track and state. A
    // margin pass of the same frame finds them unchanged and takes the pose, impact and look kept here
    // instead of sampling the clips again.
    const world::World* world = nullptr;
    std::uint64_t tick = 0;
    anim::Track track;
    FighterState state = FighterState::Idle;
    std::uint8_t state_arg = 0;
    std::uint8_t frame = 0;

    bool posed_for(const world::World& w, const fighter::Fighter& f) const {
        return valid && world == &w && tick == w.tick && state == f.state && state_arg == f.state_arg &&
               frame == f.frame && track == f.track;
    }
    void posed_at(const world::World& w, const fighter::Fighter& f) {
        world = &w;
        tick = w.tick;
        track = f.track;
        state = f.state;
        state_arg = f.state_arg;
        frame = f.frame;
    }

    // Whether the figure was composed from these inputs.
    bool made_from(const art::Character* c, const atlas::Posed& p, std::int8_t face, figure::Switches sw) const {
        const bool same_impact = impact.has_value() == p.impact.has_value() &&
                                 (!impact || (impact->bone == p.impact->bone && impact->scale == p.impact->scale));
        return valid && character == c && facing == face && switches.squish == sw.squish &&
               switches.reach == sw.reach && look == p.look && same_impact && pose == p.pose;
    }
    // Takes the inputs of a new figure and forgets what was worked out from the last one.
    // The pose is swapped in, so that `p` keeps the storage of the one before for the next posing.
    void remake(const art::Character* c, atlas::Posed& p, std::int8_t face, figure::Switches sw) {
        valid = true;
        character = c;
        std::swap(pose, p.pose);
        facing = face;
        impact = std::move(p.impact);
        look = p.look;
        switches = sw;
        halo_done = weapon_halo_done = opaque_done = false;
        for (Ghost& g : ghosts) g.valid = false;
        spread.valid = false;
        nose.valid = false;
    }
};

// Buffers reused from frame to frame on the painting thread.
struct Buffers {
    std::vector<Slot> slots;  // by fighter index
    figure::Figure bone;  // one bone alone, for the spreading glow
    std::vector<float> depth_keys;      // for the fighters' depth order
    std::vector<std::size_t> depth;     // the last pass's depth order
    atlas::Posed posed;                 // the fighter being posed, its storage kept from fighter to fighter
};

Buffers& buffers() {
    thread_local Buffers b;
    return b;
}

std::uint8_t alpha_at(std::span<const std::uint8_t> layer, std::int32_t x, std::int32_t y) {
    if (x < 0 || y < 0 || x >= W || y >= H) return 0;
    return layer[4u * static_cast<std::size_t>(x + W * y) + 3];
}

// The area grown by n pixels on every side, clipped to the canvas.
figure::Area grown(figure::Area a, std::int32_t n) {
    if (a.x1 < a.x0) return a;
    return {std::max(a.x0 - n, 0), std::max(a.y0 - n, 0), std::min(a.x1 + n, W - 1), std::min(a.y1 + n, H - 1)};
}

// The part of the figure's area in its painted box: only there can its layers hold opaque pixels.
figure::Area painted_area(const figure::Figure& fig) {
    return {std::max(fig.area.x0, fig.painted.x0), std::max(fig.area.y0, fig.painted.y0),
            std::min(fig.area.x1, fig.painted.x1), std::min(fig.area.y1, fig.painted.y1)};
}

// The smallest box holding the figure's opaque pixels within its area (empty when it has none). Only
// its painted box can hold any.
paint::Box opaque_box(const figure::Figure& fig) {
    paint::Box box;
    const std::int32_t x0 = std::max(fig.area.x0, fig.painted.x0), x1 = std::min(fig.area.x1, fig.painted.x1);
    const std::int32_t y0 = std::max(fig.area.y0, fig.painted.y0), y1 = std::min(fig.area.y1, fig.painted.y1);
    for (std::int32_t y = y0; y <= y1; ++y) {
        const std::uint8_t* row = &fig.pixels[4u * static_cast<std::size_t>(W * y) + 3];
        std::int32_t first = x0;
        while (first <= x1 && row[4 * first] == 0) ++first;
        if (first > x1) continue;
        std::int32_t last = x1;
        while (row[4 * last] == 0) --last;
        box.add(first, y);
        box.add(last, y);
    }
    return box;
}

// Calls draw(source pixel, canvas pixel) for every opaque pixel of the figure inside `box` that lands on
// the canvas shifted by (dx, dy) within `clip` (canvas pixels), row by row.
template <typename Draw>
void each_opaque(std::span<std::uint8_t> canvas, const figure::Figure& fig, const paint::Box& box, std::int32_t dx,
                 std::int32_t dy, const paint::Box& clip, Draw draw) {
    if (box.empty() || canvas.size() < paint::ARENA_BYTES) return;
    const std::int32_t y0 = std::max({box.y0, -dy, clip.y0 - dy}), y1 = std::min({box.y1, H - 1 - dy, clip.y1 - dy});
    const std::int32_t x0 = std::max({box.x0, -dx, clip.x0 - dx}), x1 = std::min({box.x1, W - 1 - dx, clip.x1 - dx});
    if (x0 > x1 || y0 > y1) return;
    damage::note(canvas, x0 + dx, y0 + dy, x1 + dx, y1 + dy);
    for (std::int32_t y = y0; y <= y1; ++y) {
        const std::uint8_t* s = &fig.pixels[4u * static_cast<std::size_t>(W * y)];
        std::uint8_t* d = &canvas[4u * static_cast<std::size_t>(W * (y + dy) + dx)];
        for (std::int32_t x = x0; x <= x1; ++x)
            if (s[4 * x + 3] != 0) draw(s + 4 * x, d + 4 * x);
    }
}

// Every opaque pixel of the layer as ((r + R) / 2, (g + G) / 2, (b + B) / 2) at alpha × f.
void tint(std::span<std::uint8_t> canvas, const figure::Figure& fig, const paint::Box& box, std::int32_t dx,
          std::int32_t dy, const paint::Box& clip, std::int32_t R, std::int32_t G, std::int32_t B, float f) {
    auto ch = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f)); };
    each_opaque(canvas, fig, box, dx, dy, clip, [&](const std::uint8_t* s, std::uint8_t* d) {
        paint::over(d, ch(static_cast<float>((s[0] + R) / 2)), ch(static_cast<float>((s[1] + G) / 2)),
                    ch(static_cast<float>((s[2] + B) / 2)), ch(static_cast<float>(s[3]) * f));
    });
}

void stamp(std::span<std::uint8_t> canvas, const figure::Figure& fig, const paint::Box& box, std::int32_t dx,
           std::int32_t dy, const paint::Box& clip) {
    each_opaque(canvas, fig, box, dx, dy, clip,
                [](const std::uint8_t* s, std::uint8_t* d) { paint::over(d, s[0], s[1], s[2], s[3]); });
}

void blend_at(std::span<std::uint8_t> canvas, std::int32_t x, std::int32_t y, std::uint8_t r, std::uint8_t g,
              std::uint8_t b, std::uint8_t a) {
    if (a == 0 || x < 0 || y < 0 || x >= W || y >= H) return;
    damage::note(canvas, x, y, x, y);
    paint::over(&canvas[4u * static_cast<std::size_t>(x + W * y)], r, g, b, a);
}

}  // namespace

// The layer's rows are read as bits, 64 pixels to a word: the neighbours of a row are its bits shifted
// and the rows around it.
void halo_of(std::vector<std::int32_t>& cells, std::span<const std::uint8_t> layer, figure::Area area) {
    cells.clear();
    std::int32_t lo = W, hi = -1, top = H, bottom = -1;
    for (std::int32_t y = area.y0; y <= area.y1; ++y) {
        const std::uint8_t* row = &layer[4u * static_cast<std::size_t>(W * y) + 3];
        for (std::int32_t x = area.x0; x <= area.x1; ++x)
            if (row[4 * x] != 0) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    if (hi < 0) return;
    constexpr std::int32_t WORDS = (W + 63) / 64;
    using Bits = std::array<std::uint64_t, WORDS>;
    // The cells lie in rows y0 .. y1 and columns x0 .. x1; whether they are cells reads the layer two
    // pixels further out. Rows of bits y0 - 2 .. y1 + 2, clear off the canvas.
    const std::int32_t y0 = std::max(top - 2, 0), y1 = std::min(bottom + 2, H - 1);
    const std::int32_t x0 = std::max(lo - 2, 0), x1 = std::min(hi + 2, W - 1);
    const std::int32_t rows = y1 - y0 + 5;
    thread_local std::vector<Bits> opaque;
    opaque.assign(static_cast<std::size_t>(rows), Bits{});
    for (std::int32_t r = 0; r < rows; ++r) {
        const std::int32_t y = y0 - 2 + r;
        if (y < 0 || y >= H) continue;
        Bits& bits = opaque[static_cast<std::size_t>(r)];
        const std::uint8_t* row = &layer[4u * static_cast<std::size_t>(W * y) + 3];
        for (std::int32_t x = std::max(x0 - 2, 0); x <= std::min(x1 + 2, W - 1); ++x)
            if (row[4 * x] != 0) bits[static_cast<std::size_t>(x / 64)] |= std::uint64_t{1} << (x % 64);
    }
    // Bits moved toward higher x (n > 0) or lower x by |n| pixels.
    const auto moved = [](const Bits& b, std::int32_t n) {
        Bits out{};
        for (std::int32_t i = 0; i < WORDS; ++i) {
            const auto k = static_cast<std::size_t>(i);
            if (n > 0) {
                out[k] = b[k] << n;
                if (i > 0) out[k] |= b[k - 1] >> (64 - n);
            } else {
                out[k] = b[k] >> -n;
                if (i + 1 < WORDS) out[k] |= b[k + 1] << (64 + n);
            }
        }
        return out;
    };
    Bits span{};  // the columns of the cells
    for (std::int32_t x = x0; x <= x1; ++x) span[static_cast<std::size_t>(x / 64)] |= std::uint64_t{1} << (x % 64);
    for (std::int32_t y = y0; y <= y1; ++y) {
        const std::size_t r = static_cast<std::size_t>(y - y0 + 2);
        const Bits& here = opaque[r];
        const Bits& up = opaque[r - 1];
        const Bits& down = opaque[r + 1];
        const Bits& up2 = opaque[r - 2];
        const Bits& down2 = opaque[r + 2];
        const Bits l1 = moved(here, 1), r1 = moved(here, -1), l2 = moved(here, 2), r2 = moved(here, -2);
        const Bits ul = moved(up, 1), ur = moved(up, -1), dl = moved(down, 1), dr = moved(down, -1);
        for (std::int32_t i = 0; i < WORDS; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const std::uint64_t clear = ~here[k] & span[k];
            const std::uint64_t near = (l1[k] | r1[k] | up[k] | down[k]) & clear;
            const std::uint64_t far = (l2[k] | r2[k] | up2[k] | down2[k] | ul[k] | ur[k] | dl[k] | dr[k]) & clear & ~near;
            for (std::uint64_t m = near | far; m != 0; m &= m - 1) {
                const std::int32_t b = std::countr_zero(m);
                cells.push_back((i * 64 + b + W * y) * 2 + static_cast<std::int32_t>((near >> b) & 1));
            }
        }
    }
}

namespace {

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

namespace {

// `depth_order` into kept lists.
void depth_order_into(const world::World& world, std::vector<float>& key, std::vector<std::size_t>& order) {
    const auto& fs = world.fighters;
    key.resize(fs.size());
    for (std::size_t i = 0; i < fs.size(); ++i) {
        const auto& f = fs[i];
        if (f.platform < stage::PLATFORM_COUNT && f.on_ground) key[i] = world.arena.platforms[f.platform].top;
        else if (f.left_platform < stage::PLATFORM_COUNT) key[i] = world.arena.platforms[f.left_platform].top;
        else key[i] = f.y;
    }
    order.resize(fs.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // A strict total order (the index decides last): any sort gives this one order.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (auto c = std::strong_order(key[b], key[a]); c != 0) return c < 0;
        if (auto c = std::strong_order(fs[a].x, fs[b].x); c != 0) return c < 0;
        return a < b;
    });
}

}  // namespace

std::vector<std::size_t> depth_order(const world::World& world) {
    std::vector<float> key;
    std::vector<std::size_t> order;
    depth_order_into(world, key, order);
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
    Slot& slot;
    const figure::Figure& fig;
    bool fresh = true;  // the arena pass: everything is worked out afresh
    std::int32_t dx = 0;
    std::int32_t dy = 0;
};

// A figure of the atlas from a clip at a time, nothing held, for afterimages.
const Ghost& ghost_of(Ctx& c, MoveId m, float t, std::size_t k) {
    Ghost& g = c.slot.ghosts[k];
    const auto bits = std::bit_cast<std::uint32_t>(t);
    if (!c.fresh && g.valid && g.move == m && g.time == bits) return g;
    const anim::Pose pose = anim::sample(c.pass.place.assets.clips, moves::clip(m), t);
    atlas::compose_character(c.pass.place, g.figure, c.slot.named.character, pose, c.f.facing, std::nullopt,
                             std::nullopt, figure::NOTHING);
    g.valid = true;
    g.move = m;
    g.time = bits;
    g.opaque = opaque_box(g.figure);
    return g;
}

// The box of the fighter's opaque pixels.
const paint::Box& opaque(Ctx& c) {
    if (c.fresh || !c.slot.opaque_done) {
        c.slot.opaque = opaque_box(c.fig);
        c.slot.opaque_done = true;
    }
    return c.slot.opaque;
}

// The fighter's figure tinted, shifted by (dx, dy) from its place.
void tint_figure(Ctx& c, std::int32_t dx, std::int32_t dy, std::int32_t R, std::int32_t G, std::int32_t B, float f) {
    tint(c.canvas, c.fig, opaque(c), c.dx + dx, c.dy + dy, c.pass.clip, R, G, B, f);
}

// The effects of a few moves and states, drawn on few frames, are kept out of the pass's own code, so
// that a frame runs denser code.
[[gnu::noinline]] void afterimages(Ctx& c, MoveId m, std::int32_t s, std::int32_t a) {
    const std::int32_t fr = c.f.frame;
    const bool active = s <= fr && fr < s + a;
    const std::int32_t face = c.f.facing;
    switch (m) {
        case MoveId::Flurry:
            if (active) {
                const float t = fr % 3 == 0 ? static_cast<float>(fr) + 1.5f : static_cast<float>(fr) - 1.5f;
                const Ghost& g = ghost_of(c, m, t, 0);
                tint(c.canvas, g.figure, g.opaque, c.dx, c.dy, c.pass.clip, 255, 236, 210, 0.45f);
            }
            break;
        case MoveId::RushPunch:
        case MoveId::DashKick:
            if (s <= fr + 2 && fr < s + a + 3) {
                tint_figure(c, -5 * face, 0, 200, 228, 255, 0.42f);
                tint_figure(c, -10 * face, 0, 200, 228, 255, 0.2f);
            }
            break;
        case MoveId::RisingUpper:
            if (active) {
                tint_figure(c, 0, 3, 255, 230, 160, 0.4f);
                tint_figure(c, 0, 6, 255, 230, 160, 0.2f);
            }
            break;
        case MoveId::DiveKick:
            if (s <= fr + 3 && fr < s + a) {
                tint_figure(c, -4 * face, -4, 255, 220, 180, 0.4f);
                tint_figure(c, -8 * face, -8, 255, 220, 180, 0.2f);
            }
            break;
        case MoveId::Tornado:
        case MoveId::MachPunch:
            if (active) {
                const std::vector<float> at = m == MoveId::Tornado ? std::vector<float>{1.5f}
                                                                   : std::vector<float>{1.0f, 2.0f};
                for (std::size_t k = 0; k < at.size(); ++k) {
                    const Ghost& g = ghost_of(c, m, static_cast<float>(fr) + at[k], k);
                    tint(c.canvas, g.figure, g.opaque, c.dx, c.dy, c.pass.clip, 255, 236, 210,
                         0.45f - 0.15f * static_cast<float>(k));
                }
            }
            break;
        default: break;
    }
}

[[gnu::noinline]] void charge_glow(Ctx& c, MoveId m, std::int32_t s, std::int32_t a) {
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

// The weights of the mastered-link glow: from the striking limb along the skeleton, each bone's
// weight around its opaque pixels.
void spread_weights(Ctx& c, MoveId m, const anim::Pose& pose, float impact_scale) {
    Spread& out = c.slot.spread;
    out.valid = true;
    out.pose = pose;
    out.move = m;
    out.impact = impact_scale;
    out.lit = {};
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
    out.from_limb = !queue.empty();
    if (!out.from_limb) return;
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
    out.weights.assign(static_cast<std::size_t>(W * H), 0.0f);
    const figure::Impact impact{std::string(strike), impact_scale};
    const float step = paint::glow_spread_step();
    figure::Area& lit = out.lit;
    for (std::size_t i = 0; i < bones.size(); ++i) {
        if (dist[i] < 0) continue;
        const float weight = dist[i] == 0 ? 1.25f : std::pow(step, static_cast<float>(dist[i] - 1)) * 0.9375f;
        // Each bone alone, one after the other into the same figure.
        figure::Figure& img = b.bone;
        atlas::compose_character(c.pass.place, img, c.slot.named.character, pose, c.f.facing, impact, bones[i].id,
                                 figure::NOTHING);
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
                    float& cell = out.weights[static_cast<std::size_t>(px + W * py)];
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
}

const std::vector<std::int32_t>& halo(Ctx& c) {
    if (c.fresh || !c.slot.halo_done) {
        halo_of(c.slot.halo, c.fig.pixels, painted_area(c.fig));
        c.slot.halo_done = true;
    }
    return c.slot.halo;
}

// The mastered-link glow, spreading from the striking limb along the skeleton.
[[gnu::cold]] void spreading_glow(Ctx& c, MoveId m, float strength, bool active) {
    const anim::Pose pose = anim::pose_of(c.pass.place.assets.clips, c.f.track);
    const float impact_scale = c.pass.place.impact && active ? 1.08f : 1.0f;
    const Spread& sp = c.slot.spread;
    if (c.fresh || !sp.valid || sp.move != m || sp.impact != impact_scale || !(sp.pose == pose))
        spread_weights(c, m, pose, impact_scale);
    if (!sp.from_limb) {
        glow(c.canvas, halo(c), c.dx, c.dy, 0xFFA05Au, strength);
        return;
    }
    const figure::Area& lit = sp.lit;
    for (std::int32_t y = lit.y0; y <= lit.y1; ++y)
        for (std::int32_t x = lit.x0; x <= lit.x1; ++x) {
            const float v = sp.weights[static_cast<std::size_t>(x + W * y)];
            if (!(v > 0.0f) || alpha_at(c.fig.pixels, x, y) != 0) continue;
            const auto a = static_cast<std::uint8_t>(std::clamp(v * strength, 0.0f, 1.0f) * 255.0f);
            blend_at(c.canvas, x + c.dx, y + c.dy, 90, 160, 255, a);
        }
}

void glows(Ctx& c, float pulse) {
    const auto& f = c.f;
    if (f.strength_ticks > 0)
        glow(c.canvas, halo(c), c.dx, c.dy, 0x2424EBu, std::min(static_cast<float>(f.strength_ticks) / 60.0f, 1.0f) * pulse);
    if (f.speed_ticks > 0)
        glow(c.canvas, halo(c), c.dx, c.dy, 0xFF30A0u, std::min(static_cast<float>(f.speed_ticks) / 60.0f, 1.0f) * pulse);
    if (f.link_glow > 0) {
        const float t = static_cast<float>(f.link_glow) / 12.0f;
        const float strength = (2.0f - t) * t * 0.45f;
        if (paint::glow_spread_on() && f.state == FighterState::Attack && f.state_arg < moves::MOVE_COUNT) {
            const auto m = static_cast<MoveId>(f.state_arg);
            const auto def = rig::move_def(m);
            const bool active = f.frame >= def.startup && f.frame < def.startup + def.active;
            spreading_glow(c, m, strength, active);
        } else {
            glow(c.canvas, halo(c), c.dx, c.dy, 0xFFA05Au, strength);
        }
    }
    if (f.mastery_glow > 0 && c.fig.weapon) {
        const float t = static_cast<float>(f.mastery_glow) / 12.0f;
        const bool dot = f.mastery_dot == 1;
        if (c.fresh || !c.slot.weapon_halo_done) {
            halo_of(c.slot.weapon_halo, *c.fig.weapon, painted_area(c.fig));
            c.slot.weapon_halo_done = true;
        }
        glow(c.canvas, c.slot.weapon_halo, c.dx, c.dy, dot ? 0x5AE4FFu : 0xFFA05Au,
             (2.0f - t) * t * (dot ? 0.27f : 0.45f));
    }
}

// Where the whip leaves the head: the head's foremost column and the middle of its opaque rows there.
[[gnu::cold]] void find_nose(Ctx& c, const anim::Pose& pose) {
    Nose& n = c.slot.nose;
    n.valid = true;
    n.pose = pose;
    n.col = -1;
    thread_local figure::Figure head;
    atlas::compose_character(c.pass.place, head, c.slot.named.character, pose, c.f.facing, std::nullopt, "head",
                             figure::NOTHING);
    const std::int32_t F = c.f.facing;
    const std::int32_t eff = pose.turn ? -F : F;
    std::int32_t col = -1;
    for (std::int32_t x = 0; x < W; ++x)
        for (std::int32_t y = 0; y < H; ++y)
            if (alpha_at(head.pixels, x, y) != 0) {
                if (col < 0 || (eff > 0 ? x > col : x < col)) col = x;
                break;
            }
    if (col < 0) return;
    std::vector<std::int32_t> rows;
    for (std::int32_t y = 0; y < H; ++y)
        if (alpha_at(head.pixels, col, y) != 0) rows.push_back(y);
    n.col = col;
    n.row = rows[rows.size() / 2];
}

[[gnu::cold]] void nose_whip(Ctx& c, std::int32_t s, std::int32_t a) {
    const std::int32_t fr = c.f.frame;
    if (fr < s) return;
    const anim::Pose pose = anim::pose_of(c.pass.place.assets.clips, c.f.track);
    if (c.fresh || !c.slot.nose.valid || !(c.slot.nose.pose == pose)) find_nose(c, pose);
    const std::int32_t F = c.f.facing;
    const std::int32_t col = c.slot.nose.col;
    if (col < 0) return;
    const std::int32_t nose_row = c.slot.nose.row;
    const auto box = rig::move_def(MoveId::NoseWhip).hitbox;
    const float L = (box.x + box.w) - static_cast<float>((col - figure::ROOT_X) * F);
    float q = 0.0f;
    if (fr < s + a) q = std::min(static_cast<float>(fr - s + 1) * 0.5f, 1.0f);
    else q = 1.0f - static_cast<float>(fr - s - a + 1) / 6.0f;
    if (q <= 0.0f) return;
    const std::int32_t n = std::max(paint::nearest(q * L), 1);
    const float amp = 3.5f * q;
    const float phase = static_cast<float>(fr) * 0.9f;
    std::int32_t prev = nose_row + c.dy;
    for (std::int32_t i = 0; i <= n; ++i) {
        const float along = std::min(static_cast<float>(i) / std::max(L, 1.0f), 1.0f);
        const std::int32_t off = paint::nearest(fmath::sin(0.38f * static_cast<float>(i) - phase) * amp * along);
        const std::int32_t row = nose_row + c.dy + off;
        const std::int32_t x = col + c.dx + i * F;
        for (std::int32_t y = std::min(prev, row); y <= std::max(prev, row); ++y)
            if (x >= 0 && y >= 0 && x < W && y < H) {
                damage::note(c.canvas, x, y, x, y);
                std::uint8_t* p = &c.canvas[4u * static_cast<std::size_t>(x + W * y)];
                p[0] = p[1] = p[2] = 0;
                p[3] = 255;
            }
        prev = row;
    }
}

[[gnu::cold]] void aura_ring(Ctx& c, std::int32_t k, std::int32_t shift, std::int32_t root_row) {
    const float cx = static_cast<float>(paint::nearest(c.f.x) + shift) + 0.5f;
    const float cy = static_cast<float>(root_row) + 0.5f;
    const auto alpha = static_cast<std::uint8_t>(230 - 26 * k);
    const float rings[2] = {static_cast<float>(3 * k + 6), static_cast<float>(3 * k + 5)};
    const float r = rings[0];
    const auto n = static_cast<std::int32_t>(7.0f * r);
    for (std::int32_t i = 0; i < n; ++i) {
        const float th = 2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(n);
        const float co = fmath::cos(th);
        const float si = fmath::sin(th);
        energy::plot(c.canvas, paint::nearest(cx + co * r), paint::nearest(cy + si * r * 0.8f), 0xF0FFFFu, alpha);
        energy::plot(c.canvas, paint::nearest(cx + co * rings[1]), paint::nearest(cy + si * rings[1] * 0.8f),
                     0x5AD6FFu, static_cast<std::uint8_t>(alpha >> 1));
    }
}

void bars(Ctx& c, std::int32_t shift, std::int32_t root_row) {
    const auto& f = c.f;
    const bool show = f.track.guard_weight() >= 0.5f || f.hp < f.stats.max_hp || f.state == FighterState::Block ||
                      f.stamina < f.stats.max_stamina || f.exhausted;
    if (!f.present || f.reentering || !show) return;
    const std::int32_t left = paint::nearest(f.x) + shift - 7;
    const paint::Box& box = opaque(c);
    const std::int32_t first = box.empty() ? -1 : box.y0;
    std::int32_t top = (first >= 0 ? first + c.dy : root_row - 30) - 4;
    top = std::max(top, c.pass.place.y_shift - c.pass.window_offset + 1);
    auto width = [](float v, float max) {
        const float r = max > 0.0f ? v / max : 0.0f;
        return paint::nearest(std::clamp(r, 0.0f, 1.0f) * 14.0f);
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
[[gnu::cold]] void debug_box(std::span<std::uint8_t> canvas, const fighter::Fighter& f) {
    const std::optional<combat::WorldBox> box = combat::hitbox_of(f);
    if (!box) return;
    const auto col = paint::nearest;
    const std::int32_t x0 = col(box->x), x1 = col(box->x + box->w);
    const std::int32_t y0 = paint::arena_row(col(box->y + box->h)), y1 = paint::arena_row(col(box->y));
    const auto put = [&](std::int32_t x, std::int32_t y) {
        if (x < 0 || y < 0 || x >= W || y >= paint::ARENA_H) return;
        damage::note(canvas, x, y, x, y);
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
    const bool fresh = !pass.place.margin_pass || !pass.keep_figures;
    // Figures kept from an earlier pass are stamped again when made from the same inputs: always in the
    // margin passes, and in the arena pass too when the pass keeps figures from frame to frame.
    const bool reuse = !fresh || (pass.across_frames && pass.keep_figures);
    const float pulse = 0.8f + 0.2f * fmath::sin(static_cast<float>(world.tick) * 0.25f);
    depth_order_into(world, b.depth_keys, b.depth);
    for (const std::size_t i : b.depth) {
        const auto& f = world.fighters[i];
        if (!f.present && f.state != FighterState::Dead) continue;
        if (f.y > -20.0f ? f.reentering != back : !(back && f.reentering)) continue;

        // The figure: composed by the arena pass, stamped again by the margin passes that show it.
        if (b.slots.size() <= i) b.slots.resize(i + 1);
        Slot& slot = b.slots[i];
        if (!pass.across_frames || !slot.named.names(pass.place.assets, world, f))
            slot.named.look_up(pass.place.assets, world, f);
        const std::string& atlas = slot.named.atlas;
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
        const std::int32_t idle_offset = atlas::offset_of(pass.place, atlas);
        const art::Character* character = slot.named.character;
        const bool same_art = slot.assets == &pass.place.assets && slot.serial == pass.place.assets.serial.value();
        const bool kept = !fresh && same_art && slot.posed_for(world, f) && slot.character == character &&
                          slot.facing == f.facing && slot.switches.squish == pass.place.switches.squish &&
                          slot.switches.reach == pass.place.switches.reach;
        if (!kept) {
            atlas::Posed& posed = b.posed;
            atlas::posed_of(pass.place, world, slot.named.named, f, i, posed);
            if (!reuse || !same_art ||
                !slot.made_from(character, posed, f.facing, pass.place.switches)) {
                if (!same_art) slot.parts.forget();
                atlas::compose_character(pass.place, slot.figure, character, posed.pose, f.facing, posed.impact,
                                         std::nullopt, posed.look, pass.across_frames ? &slot.parts : nullptr);
                slot.remake(character, posed, f.facing, pass.place.switches);
                slot.assets = &pass.place.assets;
                slot.serial = pass.place.assets.serial.value();
            }
            slot.posed_at(world, f);
        }
        const figure::Figure& fig = slot.figure;
        const std::int32_t root_row = atlas::root_row_of(pass.place, fig, f, idle_offset, slot.pose);
        Ctx c{pass, canvas, world, f, atlas, slot, fig, !reuse,
              paint::nearest(f.x) + shift - figure::ROOT_X, root_row - figure::ROOT_Y};

        const bool attack = f.state == FighterState::Attack && f.state_arg < moves::MOVE_COUNT;
        const auto m = static_cast<MoveId>(attack ? f.state_arg : 0);
        std::int32_t s = 0, a = 0;
        if (attack) {
            const auto def = rig::move_def(m);
            s = def.startup;
            a = def.active;
        }
        const std::int32_t fr = f.frame;
        bool vanish_white = false;
        bool figure_done = false;
        if (attack && m == MoveId::Vanish && fr >= 3 && fr <= 5) {
            if (fr == 3) tint_figure(c, 0, 0, 235, 245, 255, 0.6f);
            if (fr == 4) tint_figure(c, 0, 0, 235, 245, 255, 0.3f);
            figure_done = true;
        }
        if (!figure_done) {
            if (attack) afterimages(c, m, s, a);
            if (attack) charge_glow(c, m, s, a);
            vanish_white = attack && m == MoveId::Vanish && fr >= 6 && fr <= 8;
            glows(c, pulse);
            stamp(canvas, fig, opaque(c), c.dx, c.dy, pass.clip);
            if (vanish_white) tint_figure(c, 0, 0, 255, 255, 255, 0.55f);
            else if (f.flash.kind == 1) tint_figure(c, 0, 0, 255, 48, 48, 0.55f);
            else if (f.flash.kind != 0) tint_figure(c, 0, 0, 255, 255, 255, 0.55f);
            else if (f.exhausted)
                each_opaque(canvas, fig, opaque(c), c.dx, c.dy, pass.clip, [](const std::uint8_t* p, std::uint8_t* d) {
                    paint::over(d, p[0] / 2, p[1] / 2, p[2] / 2, static_cast<std::uint8_t>(static_cast<float>(p[3]) * 0.22f));
                });
        }
        if (attack && m == MoveId::NoseWhip) nose_whip(c, s, a);
        if (attack && m == MoveId::AuraBurst && fr - s >= 0 && fr - s <= 8) aura_ring(c, fr - s, shift, root_row);
        bars(c, shift, root_row);
        if (pass.debug && shift == 0 && pass.place.y_shift == 0) debug_box(canvas, f);
    }
}

}  // namespace fighters
