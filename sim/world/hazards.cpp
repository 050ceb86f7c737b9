// world (hazards): grenades that explode in a hand or on the ground, lit grenades kicked away, banana
// peels that trip walkers, bottles that wear down to a broken bottle and shatter, and what explosions
// and glass leave for the picture (blasts and shards). The passes run inside the item tick
// (items.cpp); `wear_bottles` and `spawn_shards` are called by the step too.
//
// Index of this file
// [SECTION] Grenades, blasts and shards
// [SECTION] Kicks
// [SECTION] Banana peels
// [SECTION] Bottles and glass
#include <algorithm>
#include <cmath>

#include "sim/base/fmath.hpp"
#include "sim/world/world_state.hpp"

namespace world {

namespace {

using fighter::Fighter;
using fighter::FighterState;
using items::ItemKind;
using moves::MoveId;

constexpr float BLAST_REACH = 36.0f;
constexpr float BLAST_DAMAGE = 32.0f;
// A new blast is aged in the tick that adds it, so it is seen at ages 1 to 21.
constexpr std::uint8_t BLAST_SHOWN = 21;  // a blast or shard older than this is gone
constexpr std::uint16_t KICK_AGE = 4;  // ground ticks before a grenade can be kicked again

// An explosion found this tick: where, and whose grenade it was.
struct Explosion {
    float x = 0.0f;
    float y = 0.0f;
    // Index into `fighters`. When it is empty or out of range, `blast` uses the plain damage and
    // counts its hits for side 0.
    std::optional<std::uint64_t> thrower;
};

// A move that isn't listed falls to the default and can't kick grenades, so a new kick has to be
// added here.
bool is_kick(MoveId m) {
    switch (m) {
        case MoveId::AirKick:
        case MoveId::FrontKick:
        case MoveId::Knee:
        case MoveId::Sweep:
        case MoveId::Roundhouse:
        case MoveId::LowKick:
        case MoveId::AxeKick:
        case MoveId::SpinKick:
        case MoveId::JumpKnee:
        case MoveId::Tornado:
        case MoveId::DiveKick:
        case MoveId::DashKick: return true;
        default: return false;
    }
}

// Takes one thing off a pile in the hand; the hand is empty when it held fewer than two.
void use_one(Fighter& f) {
    // The caller makes sure that something is held. Testing for fewer than two also covers a count
    // of 0, which would wrap if it were decremented.
    if (f.held->uses < 2) {
        f.held.reset();
    } else {
        --f.held->uses;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] Grenades, blasts and shards

void World::explode_grenades(StepEvents& ev) {
    // Both fuse loops finish before the first blast hurts anyone, so no fighter or item changes
    // through damage while they are being walked.
    std::vector<Explosion> found;
    for (std::size_t i = 0; i < fighters.size(); ++i) {
        Fighter& f = fighters[i];
        if (!f.held || f.held->kind != ItemKind::Grenade || f.held->fuse == 0) continue;
        // A fuse of 0 means unlit, so the count must reach 0 here from 1. What remains of a pile
        // then has fuse 0 and stays in the hand unlit.
        if (--f.held->fuse != 0) continue;
        found.push_back({f.x + 6.0f * static_cast<float>(f.facing), f.y + 18.0f, i});
        use_one(f);
    }
    for (std::size_t k = 0; k < items.size();) {
        GroundItem& it = items[k];
        // The order of the tests matters: the fuse is decremented only for a lit grenade that is
        // not sinking. An unlit one would wrap, and a sinking one keeps its fuse.
        if (it.kind != ItemKind::Grenade || it.fuse == 0 || it.sink != 0 || --it.fuse != 0) {
            ++k;
            continue;
        }
        found.push_back({it.x, it.y, it.owner});
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(k));
    }

    for (const Explosion& e : found) {
        if (blasts.size() >= BLAST_CAP) blasts.erase(blasts.begin());
        blasts.push_back({e.x, e.y, 0});
        bump(ev.blasts);
        // Outside the fighting phase an explosion is still shown and reported, but it hurts
        // nobody.
        if (phase == FightPhase::Fighting) blast(e.x, e.y, e.thrower);
    }
    for (Blast& b : blasts) ++b.age;
    std::erase_if(blasts, [](const Blast& b) { return b.age > BLAST_SHOWN; });

    for (Shard& s : shards) {
        if (s.age < 255) ++s.age;
        s.vy -= 0.26f;
        s.x += s.vx;
        s.y += s.vy;
    }
    std::erase_if(shards, [](const Shard& s) { return s.age > BLAST_SHOWN || s.y <= -2.0f; });
}

void World::blast(float x, float y, std::optional<std::uint64_t> thrower) {
    float damage = BLAST_DAMAGE;
    std::uint8_t side = 0;
    if (thrower && *thrower < fighters.size()) {
        const Fighter& t = fighters[*thrower];
        // The thrower's attack and strength are read when the grenade explodes, not when it was
        // thrown. With attack 1.5 and strength running, 32 becomes 48 and then 96, before the
        // factor for the fight's length.
        damage = BLAST_DAMAGE * t.stats.attack;
        if (t.strength_ticks > 0) damage *= 2.0f;
        side = t.side;
    }
    const float dealt = damage * damage_factor(fight_ticks);
    for (Fighter& v : fighters) {
        // Distance runs to a point 13 above the fighter's position. A blast at (0, 18) and a
        // fighter at (30, 0) are about 30.4 apart, so it hits. Damage does not fall off with
        // distance, and the thrower's own side is not spared.
        if (!combat::exposed(v) || fmath::hypot(v.x - x, v.y + 13.0f - y) > BLAST_REACH) continue;
        if (v.iframes()) {
            dodges[v.side & 1] += 1;
            continue;
        }
        v.hp = std::max(v.hp - dealt, 0.0f);
        v.flash = {1, 6};
        const float away = v.x >= x ? 1.0f : -1.0f;
        // Light fighters fly further, within limits. Weight 1 gives 4.0 sideways and 5.2 up;
        // weight 0.5 would give 8.0 and 10.4, and is held to 7.5 and 8.5.
        v.vx = std::clamp(4.0f / v.stats.weight, -7.5f, 7.5f) * away;
        v.vy = std::clamp(5.2f / v.stats.weight, 2.6f, 8.5f);
        combat::enter_hit(v, 28, 3);
        // The larger value wins, so a longer knockdown or hit stop already running is not cut
        // short.
        v.knockdown = std::max<std::uint8_t>(v.knockdown, 30);
        v.hit_stop = std::max<std::uint8_t>(v.hit_stop, 4);
        hits[side & 1] += 1;
    }
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Kicks

void World::kick_grenades() {
    for (const Fighter& f : fighters) {
        if (!f.present || f.state != FighterState::Attack || !is_kick(static_cast<MoveId>(f.state_arg))) continue;
        const std::optional<combat::WorldBox> box = combat::hitbox_of_any(f);
        if (!box) continue;
        // The kick reaches down to the ground under the kicker.
        const float bottom = f.y - 2.0f;
        // The top is at least one box height above the lowered bottom, so the reach stays upright
        // even when the box lies below the kicker.
        const combat::Edges reach{box->x, box->x + box->w, bottom, std::max(box->y + box->h, bottom + box->h)};
        for (GroundItem& it : items) {
            if (it.kind != ItemKind::Grenade || it.fuse == 0 || it.boomerang || it.ground_age < KICK_AGE)
                continue;
            const combat::Edges g = combat::around(it.x, it.y, 1.5f);
            if (!(g.left < reach.right && reach.left < g.right && g.bottom < reach.top && reach.bottom < g.top))
                continue;
            // `move_items` skips resting items, so without this the new speed would have no
            // effect. It runs later in the same tick. The fuse and the owner stay as they were.
            it.resting = false;
            it.rest_age = 0;
            // This keeps one kick, whose box may last several ticks, from hitting the grenade
            // again at once. `sink_items` ages it later in this tick, so it can be kicked again
            // four ticks from now.
            it.ground_age = 0;
            it.vx = 3.4f * static_cast<float>(f.facing);
            it.vy = 2.6f;
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Banana peels

void World::trip_on_peels(StepEvents& ev) {
    for (std::size_t k = 0; k < items.size();) {
        const GroundItem& peel = items[k];
        if (!peel.peel || !peel.resting || peel.sink != 0) {
            ++k;
            continue;
        }
        // The first match in the list trips. The peel's owner is not checked, so its thrower can
        // slip as well; someone standing still does not.
        const auto walker = std::find_if(fighters.begin(), fighters.end(), [&](const Fighter& f) {
            const bool moving =
                f.state == FighterState::Walk || f.state == FighterState::Run || std::fabs(f.vx) > 0.4f;
            return f.on_ground && f.present && !lying_down(f.state) && !f.withdrawn && !f.reentering && moving &&
                   std::fabs(f.x - peel.x) <= 4.0f && std::fabs(f.y - peel.y) <= 3.0f;
        });
        if (walker == fighters.end()) {
            ++k;
            continue;
        }
        Fighter& f = *walker;
        // Below a speed of 0.1 the sign of the speed says little, so the facing decides the
        // direction.
        const std::int8_t dir = std::fabs(f.vx) > 0.1f ? (f.vx > 0.0f ? 1 : -1) : f.facing;
        const combat::Strike trip{1.0f, 3.6f, 4.0f, 20, 2, true, false};
        const std::uint8_t side = f.side == 0 ? 1 : 0;
        // When the strike has no effect the peel stays for a later tick; otherwise it is used up.
        if (combat::strike(side, f, trip, dir, peel.x, counters()) == combat::Outcome::None) {
            ++k;
            continue;
        }
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(k));
        bump(ev.peel_slips);
    }
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Bottles and glass

std::uint8_t World::bottle_hits(bool broken) {
    const std::uint64_t r = rng::next(rng);
    // A whole bottle gets 3 to 5 hits, a broken one 5 to 10. With r = 11 that is 5 or 10.
    return static_cast<std::uint8_t>(broken ? 5 + r % 6 : 3 + r % 3);
}

std::uint8_t World::wear_bottles() {
    unsigned broke = 0;
    for (Fighter& f : fighters) {
        if (!f.bottle_struck) continue;
        // Cleared before the hand is checked, so a strike whose bottle is already gone can't wear
        // down a later one.
        f.bottle_struck = false;
        if (!f.held || f.held->kind != ItemKind::Bottle) continue;
        items::Held& b = *f.held;
        // Zero means the count has not been drawn yet. If 4 is drawn, the first three strikes
        // leave 3, 2 and 1, and the fourth breaks the bottle.
        const unsigned left = b.bottle_left != 0 ? b.bottle_left : bottle_hits(b.bottle_broken);
        if (left != 1) {
            b.bottle_left = static_cast<std::uint8_t>(left - 1);
            continue;
        }
        ++broke;
        const float x = f.x + 10.0f * static_cast<float>(f.facing);
        const float y = f.y + 20.0f;
        if (!b.bottle_broken) {
            spawn_shards(x, y, 4);
            b.bottle_broken = true;
            // Back to zero so that the next strike draws a fresh count for the broken bottle. Left
            // at 1, it would shatter on that strike.
            b.bottle_left = 0;
        } else {
            spawn_shards(x, y, 7);
            f.held.reset();
        }
    }
    return static_cast<std::uint8_t>(std::min(broke, 255u));
}

void World::spawn_shards(float x, float y, std::size_t n) {
    const float count = static_cast<float>(n);
    for (std::size_t j = 0; j < n; ++j) {
        // Two separate statements fix the order of the draws, so the same generator state gives
        // the same shards.
        const float u1 = rng::next_unit(rng);
        const float u2 = rng::next_unit(rng);
        // Each shard gets its own slice of a 2.4 radian fan that starts at 0.35, with some jitter
        // inside the slice. For n = 4, j = 1 and u1 = 0.5 the angle is 1.3 * 0.6 + 0.35 = 1.13.
        const float a = std::min((0.6f * u1 + static_cast<float>(j)) * 2.4f / count + 0.35f, 2.9f);
        const float s = 0.9f + 0.9f * u2;
        // Odd shards are mirrored sideways and slower, so the glass flies to both sides.
        const float m = j % 2 == 0 ? 1.0f : -0.6f;
        if (shards.size() >= SHARD_CAP) shards.erase(shards.begin());
        shards.push_back({x, y, s * fmath::cos(a) * m, s * fmath::sin(a) + 0.6f, 0, static_cast<std::uint8_t>(j % 3)});
    }
}

}  // namespace world
