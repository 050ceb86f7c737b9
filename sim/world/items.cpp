// world (items): the item half of the item tick: automatic drops, boomerang flights, item physics,
// sinking away, pickups and the weapon swap; and what the AI and the step see of the ground items.
// Grenades, peels and shards (hazards.cpp) and potions (potions.cpp) have their own passes inside the
// same tick. See world_state.hpp.
//
// Index of this file
// [SECTION] The item tick
// [SECTION] Boomerangs, physics and sinking
// [SECTION] Pickups
// [SECTION] Queries
#include <algorithm>
#include <cmath>

#include "sim/world/world_state.hpp"

namespace world {

namespace {

using fighter::Fighter;
using fighter::FighterState;
using items::ItemKind;

constexpr float GRAVITY = 0.26f;
constexpr std::uint16_t AGE_MAX = 0xFFFF;
constexpr std::uint16_t SINK_TICKS = 24;    // an item that has sunk this long is gone
constexpr std::uint16_t REST_LIMIT = 899;   // an item resting longer than this sinks away
constexpr std::uint16_t TAKE_AGE = 9;       // anyone may take an item older than this ...
constexpr std::uint16_t OWNER_AGE = 44;     // ... its owner only once it is older than this
constexpr std::uint16_t PEEL_FRESH = 600;   // a resting peel counts as the thrower's own this long
constexpr float SWAP_FACTOR = 1.15f;        // a weapon worth swapping for hits this much harder

bool sinking(const GroundItem& it) { return it.sink > 0; }
bool lit_grenade(const GroundItem& it) { return it.kind == ItemKind::Grenade && it.fuse != 0; }

// Available to fighter i apart from the distance: at rest, usable, and old enough for this fighter.
bool takeable_by(const GroundItem& it, std::size_t i) {
    if (!it.resting || it.spent || sinking(it) || it.peel || it.ground_age <= TAKE_AGE) return false;
    return it.ground_age > OWNER_AGE || !it.owner || *it.owner != i;
}

bool in_reach(const GroundItem& it, const Fighter& f) {
    return std::fabs(it.x - f.x) <= 7.0f && std::fabs(it.y - f.y) <= 6.0f;
}

bool can_pick_up(const Fighter& f) {
    switch (f.state) {
        case FighterState::Idle:
        case FighterState::Walk:
        case FighterState::Run:
        case FighterState::Block:
        case FighterState::Land: break;
        default: return false;
    }
    return f.present && !f.withdrawn && !f.reentering && f.on_ground;
}

// Whether a hand holding `held` (or nothing) can take the item.
bool can_hold(const std::optional<items::Held>& held, const GroundItem& it) {
    if (!held) return true;
    const std::uint8_t cap = pile_cap(held->kind);
    return cap > 0 && it.kind == held->kind && it.fuse == 0 && held->fuse == 0 && held->uses < cap;
}

bool swap_candidate(const GroundItem& it, float own_dps) {
    return items::is_melee(it.kind) && it.fuse == 0 && items::average_dps(it.kind) >= own_dps * SWAP_FACTOR;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] The item tick

void World::add_item(const GroundItem& it) {
    if (items.size() >= GROUND_ITEM_CAP) {
        const auto at_rest = std::find_if(items.begin(), items.end(), [](const GroundItem& g) { return g.resting; });
        items.erase(at_rest != items.end() ? at_rest : items.begin());
    }
    items.push_back(it);
}

namespace {

// The passes of the item tick that are this file's, in the tick's order (below).
void drop_automatically(World& w);
void fly_boomerangs(World& w, StepEvents& ev);
void move_items(World& w);
void sink_items(World& w);
void pick_up_items(World& w, StepEvents& ev);

}  // namespace

void World::step_items(StepEvents& ev) {
    drop_automatically(*this);
    explode_grenades(ev);
    fly_boomerangs(*this, ev);
    kick_grenades();
    move_items(*this);
    sink_items(*this);
    trip_on_peels(ev);
    pick_up_items(*this, ev);
    drink_potions(ev);
    if (!sparring && !fighters.empty()) profile.held = fighters[0].held;
}

namespace {

// Drops what a fighter can no longer hold: it left the fight, lies down, or used a throwable up.
void drop_automatically(World& w) {
    for (std::size_t i = 0; i < w.fighters.size(); ++i) {
        const Fighter& f = w.fighters[i];
        if (!f.held) continue;
        const bool used_up = !items::is_melee(f.held->kind) && f.held->uses == 0 && f.state != FighterState::Attack;
        if (!f.present || lying_down(f.state) || used_up) w.drop_held(i);
    }
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Boomerangs, physics and sinking

// Boomerangs fly out and back; one that reaches its thrower's free hand is caught, one that stops or
// falls behind drops.
void fly_boomerangs(World& w, StepEvents& ev) {
    for (std::size_t k = 0; k < w.items.size();) {
        GroundItem& it = w.items[k];
        if (!it.boomerang) {
            ++k;
            continue;
        }
        BoomerangFlight& b = *it.boomerang;
        const float d = static_cast<float>(b.dir);
        const bool thrower_known = b.thrower < w.fighters.size();
        if (it.vx * d >= 0.0f || std::fabs(it.vx) < 4.0f) it.vx -= 0.13f * d;
        const bool returning = it.vx * d < 0.0f;
        if (returning) {
            it.vx = std::clamp(it.vx, -4.0f, 4.0f);
            if (thrower_known) it.vy = std::clamp((w.fighters[b.thrower].y + 16.0f - it.y) * 0.12f, -1.5f, 1.5f);
        }
        it.x += it.vx;
        it.y += it.vy;
        b.ticks = static_cast<std::uint16_t>(b.ticks + 1);
        const bool stops = it.x > 173.0f || it.x < 2.0f || b.ticks > 149;
        bool falls = stops;
        if (returning && thrower_known) {
            Fighter& t = w.fighters[b.thrower];
            const bool near = std::fabs(it.x - t.x) <= 9.0f && std::fabs(it.y - (t.y + 16.0f)) <= 9.0f;
            if (near && !t.held && t.present && !t.withdrawn && !lying_down(t.state)) {
                items::Held h = it.held();
                h.uses = 1;
                h.fuse = 0;
                t.held = h;
                w.items.erase(w.items.begin() + static_cast<std::ptrdiff_t>(k));
                bump(ev.pickups);
                continue;
            }
            if ((t.x - it.x) * d > 24.0f) falls = true;
        }
        if (falls) {
            it.boomerang.reset();
            it.vx *= 0.3f;
            it.vy = 0.0f;
        }
        ++k;
    }
}

// Items in the air fall, bounce on the platforms and come to rest; one fallen far below sinks.
void move_items(World& w) {
    for (GroundItem& it : w.items) {
        if (it.resting || sinking(it) || it.boomerang) continue;
        const float prev_y = it.y;
        it.vy -= GRAVITY;
        it.x += it.vx;
        it.y += it.vy;
        const std::uint8_t p = w.arena.landing(prev_y, it.x, it.y, it.vy, stage::NO_PLATFORM);
        if (p != stage::NO_PLATFORM) {
            it.y = w.arena.platforms[p].top;
            it.vx *= 0.5f;
            it.vy *= -0.3f;
            it.thrower.reset();
            it.damage.reset();
            it.lingering = false;
            if (std::fabs(it.vy) < 0.8f) {
                it.vx = 0.0f;
                it.vy = 0.0f;
                it.resting = true;
            }
        }
        it.x = std::clamp(it.x, 3.0f, 172.0f);
        if (it.y < -30.0f) it.sink = SINK_TICKS;
    }
}

// Items age; one spent or lying too long sinks through the floor and is gone.
void sink_items(World& w) {
    std::size_t kept = 0;
    for (std::size_t k = 0; k < w.items.size(); ++k) {
        GroundItem it = w.items[k];
        if (it.ground_age < AGE_MAX) ++it.ground_age;
        if (it.resting && it.rest_age < AGE_MAX) ++it.rest_age;
        const bool starts = it.resting && !lit_grenade(it) && (it.spent || it.rest_age > REST_LIMIT);
        if (sinking(it) || starts) {
            it.sink = static_cast<std::uint16_t>(it.sink + 1);
            it.y -= 0.75f;
            if (it.sink >= SINK_TICKS) continue;
        }
        w.items[kept++] = std::move(it);
    }
    w.items.resize(kept);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Pickups

// Each fighter that can takes an item in reach, or swaps its weapon for a clearly better one.
void pick_up_items(World& w, StepEvents& ev) {
    for (std::size_t i = 0; i < w.fighters.size(); ++i) {
        if (!can_pick_up(w.fighters[i])) continue;
        const std::optional<items::Held> held = w.fighters[i].held;
        // Between fights the player's empty hand reaches only for the dearest item in the arena.
        std::uint32_t floor_price = 0;
        if (i == 0 && !held &&
            (w.phase == FightPhase::Won || w.phase == FightPhase::Cleared || w.phase == FightPhase::Restarting)) {
            for (const GroundItem& it : w.items) {
                if (takeable_by(it, 0)) floor_price = std::max(floor_price, items::base_price(items::good(it.kind)));
            }
        }
        std::size_t chosen = w.items.size();
        for (std::size_t k = 0; k < w.items.size(); ++k) {
            const GroundItem& it = w.items[k];
            if (!takeable_by(it, i) || !in_reach(it, w.fighters[i]) || !can_hold(held, it)) continue;
            if (items::base_price(items::good(it.kind)) < floor_price) continue;
            chosen = k;
            break;
        }
        if (chosen < w.items.size()) {
            const items::Held taken = w.items[chosen].held();
            w.items.erase(w.items.begin() + static_cast<std::ptrdiff_t>(chosen));
            w.give(i, taken);
            bump(ev.weapon_pickups);
            continue;
        }
        if (!held || !items::is_melee(held->kind) || held->fuse != 0) continue;
        const float own = items::average_dps(held->kind);
        float best = 0.0f;
        for (std::size_t k = 0; k < w.items.size(); ++k) {
            const GroundItem& it = w.items[k];
            if (!takeable_by(it, i) || !in_reach(it, w.fighters[i]) || !swap_candidate(it, own)) continue;
            const float dps = items::average_dps(it.kind);
            if (chosen == w.items.size() || dps > best) {
                chosen = k;
                best = dps;
            }
        }
        if (chosen < w.items.size()) {
            const items::Held taken = w.items[chosen].held();
            w.items.erase(w.items.begin() + static_cast<std::ptrdiff_t>(chosen));
            w.drop_held(i);
            w.give(i, taken);
            bump(ev.weapon_pickups);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] Queries

std::vector<ItemSpot> World::item_spots(std::size_t i) const {
    std::vector<ItemSpot> spots;
    add_item_spots(spots, i);
    return spots;
}

void World::add_item_spots(std::vector<ItemSpot>& spots, std::size_t i) const {
    for (const GroundItem& it : items) {
        const bool pickable = takeable_by(it, i);
        const bool in_air = !it.resting && !sinking(it) && !it.spent && !it.thrower;
        if (!pickable && !lit_grenade(it) && !in_air) continue;
        spots.push_back({it.x, it.y, static_cast<std::uint16_t>(it.kind == ItemKind::Grenade ? it.fuse : 0), it.kind,
                         pickable});
    }
}

std::vector<fighter::Spot> World::own_peels(std::size_t i) const {
    std::vector<fighter::Spot> out;
    add_own_peels(out, i);
    return out;
}

void World::add_own_peels(std::vector<fighter::Spot>& out, std::size_t i) const {
    for (const GroundItem& it : items) {
        if (it.peel && it.owner && *it.owner == i && it.resting && !sinking(it) && it.rest_age <= PEEL_FRESH)
            out.push_back({it.x, it.y});
    }
}

bool World::weapon_to_fetch() const {
    if (fighters.empty() || !fighters[0].present || items.empty()) return false;
    const std::optional<items::Held>& held = fighters[0].held;
    if (!held) {
        return std::any_of(items.begin(), items.end(), [](const GroundItem& it) { return takeable_by(it, 0); });
    }
    if (!items::is_melee(held->kind) || held->fuse != 0) return false;
    const float own = items::average_dps(held->kind);
    return std::any_of(items.begin(), items.end(),
                       [own](const GroundItem& it) { return takeable_by(it, 0) && swap_candidate(it, own); });
}

}  // namespace world
