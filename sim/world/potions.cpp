// world (potions): the last pass of the item tick: the heal glow around the player's fighter, the potion
// flying from its icon in the potion row to the fighter's mouth, the player's choice of a stocked potion,
// and enemies drinking the potion they carry. A potion's effect itself is `World::drink` (coins.cpp),
// which picking one up applies the same way.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "sim/base/fmath.hpp"
#include "sim/world/world_state.hpp"

namespace world {

namespace {

using fighter::Fighter;

constexpr std::uint16_t DRINK_TICKS = 36;   // a drink flies this long
constexpr float DRINK_ARC = 26.0f;          // how high its path bows
constexpr float NEAR_X = 50.0f;             // a foe closer than this across is near
constexpr std::uint8_t GLOW_HOLD = 15;      // the heal glow while the healing runs

// Able to drink: in the fight, on its feet, not walking off nor thrown back in.
bool can_drink(const Fighter& f) { return f.present && !lying_down(f.state) && !f.withdrawn && !f.reentering; }

bool standing_enemy(const Fighter& e) { return e.present && !e.withdrawn; }

bool low_stamina(const Fighter& f) {
    return (f.stamina < 0.5f * f.stats.max_stamina || f.exhausted) && f.refill.ticks == 0;
}

bool low_hp(const Fighter& f) { return f.hp < 0.35f * f.stats.max_hp && f.heal.ticks == 0; }

}  // namespace

std::optional<std::uint8_t> World::wanted_drink() const {
    if (fighters.empty() || phase != FightPhase::Fighting) return std::nullopt;
    const Fighter& p = fighters[0];
    if (!can_drink(p)) return std::nullopt;

    bool foe_near = false;
    bool strong_foe_near = false;
    std::size_t crowd = 0;
    for (std::size_t i = 1; i < fighters.size(); ++i) {
        const Fighter& e = fighters[i];
        if (!standing_enemy(e)) continue;
        ++crowd;
        if (std::fabs(e.x - p.x) < NEAR_X) {
            foe_near = true;
            strong_foe_near = strong_foe_near || e.hp >= p.hp;
        }
    }
    const bool reason_for_strength = crowd > 1 || p.hp < 0.6f * p.stats.max_hp || strong_foe_near;
    const std::array<bool, 4> wanted = {
        low_hp(p),
        low_stamina(p),
        foe_near && reason_for_strength && p.strength_ticks == 0,
        foe_near && p.speed_ticks == 0 && speed_crowd(),
    };
    for (std::uint8_t kind = 0; kind < 4; ++kind) {
        if (wanted[kind] && potion_stock(profile, kind) > 0) return kind;
    }
    return std::nullopt;
}

void World::drink_potions(StepEvents& ev) {
    // The heal glow holds while the healing runs, then fades.
    if (!fighters.empty() && fighters[0].heal.ticks > 0) {
        heal_glow = std::max(heal_glow, GLOW_HOLD);
    } else if (heal_glow > 0) {
        --heal_glow;
    }

    if (potion_flight != fighter::NO_POTION) {
        if (drink_tick < 0xFFFF) ++drink_tick;
        if (drink_tick < DRINK_TICKS) {
            if (!fighters.empty()) {
                const float t = static_cast<float>(drink_tick) / static_cast<float>(DRINK_TICKS);
                const rig::Vec2 m = fighter::mouth(fighters[0]);
                drink_at[0] = drink_from[0] + (m.x - drink_from[0]) * t;
                drink_at[1] = drink_from[1] + (m.y - drink_from[1]) * t + DRINK_ARC * fmath::sin(std::numbers::pi_v<float> * t);
            }
        } else {
            const std::uint8_t kind = potion_flight;
            potion_flight = fighter::NO_POTION;
            if (!fighters.empty() && fighters[0].present) {
                drink(0, kind, ev);
            } else if (stocked_potions(profile) < POTION_STOCK_LIMIT) {
                ++potion_stock(profile, kind);
            }
        }
    }
    // A drink that ended this tick leaves the way open for the next one at once.
    const std::optional<std::uint8_t> kind =
        potion_flight == fighter::NO_POTION ? wanted_drink() : std::optional<std::uint8_t>{};
    if (kind) {
        // The potion leaves the last icon of its kind in the row.
        std::size_t slot = 0;
        for (std::uint8_t k = 0; k < *kind; ++k) slot += potion_stock(profile, k);
        std::uint8_t& count = potion_stock(profile, *kind);
        slot += count - 1u;
        --count;
        drink_from = {4.0f + 5.0f * static_cast<float>(slot), 6.0f};
        drink_at = drink_from;
        drink_tick = 0;
        potion_flight = *kind;
    }

    if (phase != FightPhase::Fighting || sparring || fighters.empty()) return;
    const Fighter& p = fighters[0];
    for (std::size_t i = 1; i < fighters.size(); ++i) {
        Fighter& e = fighters[i];
        if (!can_drink(e) || e.carried_potion == fighter::NO_POTION) continue;
        const bool near = p.present && std::fabs(p.x - e.x) < NEAR_X;
        bool drinks = false;
        switch (e.carried_potion) {
            case 0: drinks = low_hp(e); break;
            case 1: drinks = low_stamina(e); break;
            case 2: drinks = (p.hp >= e.hp || e.hp < 0.6f * e.stats.max_hp) && near && e.strength_ticks == 0; break;
            default: drinks = near && e.speed_ticks == 0; break;
        }
        if (!drinks) continue;
        drink(i, e.carried_potion, ev);
        e.carried_potion = fighter::NO_POTION;
        bump(ev.enemy_potions);
    }
}

}  // namespace world
