// world (coins): a knock-out's burst of coins, coin physics, the player's fighter walking over coins and
// potions, enemies drinking potions that have lain a while, the mouse sweep, and the potion effects.
// See world_state.hpp.
#include <algorithm>
#include <array>
#include <cmath>

#include "sim/base/per_thread.hpp"
#include "sim/profile/economy.hpp"
#include "sim/world/world_state.hpp"

namespace world {

namespace {

using fighter::Fighter;
using fighter::FighterState;

constexpr std::uint64_t COIN_SPIN_SALT = 0xC01A41F0ULL;
constexpr float GRAVITY = 0.26f;
constexpr std::uint16_t PICKUP_AGE = 16;       // a coin can be taken once older than this
constexpr std::uint16_t ENEMY_DRINK_AGE = 300;  // a potion lies this long before enemies drink it

struct Burst {
    float vx;
    float vy;
};
// The burst speeds of the pieces, row i mod 10 for piece i.
constexpr std::array<Burst, 10> BURST = {{{0.6f, 3.4f},
                                          {1.3f, 3.6f},
                                          {-0.9f, 3.3f},
                                          {1.8f, 2.7f},
                                          {-1.6f, 3.1f},
                                          {0.2f, 3.9f},
                                          {-0.4f, 2.8f},
                                          {2.1f, 2.5f},
                                          {-2.0f, 2.6f},
                                          {0.9f, 3.5f}}};
static_assert(BURST.size() == 10);

bool within(const GroundCoin& c, const Fighter& f) {
    return (std::fabs(c.x - f.x) < 8.0f) & (std::fabs(c.y - f.y) < 12.0f);
}

// Whether an enemy gains from a potion now: healing only when hurt, energy only when short of stamina,
// and never while the same effect runs.
bool useful(const Fighter& f, std::uint8_t kind) {
    switch (kind) {
        case 0: return f.hp < f.stats.max_hp && f.heal.ticks == 0;
        case 1: return (f.stamina < f.stats.max_stamina || f.exhausted) && f.refill.ticks == 0;
        case 2: return f.strength_ticks == 0;
        default: return f.speed_ticks == 0;
    }
}

}  // namespace

void World::add_coin(const GroundCoin& c) {
    if (coins.size() < GROUND_COIN_CAP) {
        coins.push_back(c);
    } else if (is_coin(c)) {
        drop_carry = std::min(economy::MAX_DROP, money::sat_add(drop_carry, c.value));
    }
}

u128 World::spawn_coins(std::span<const rig::Segment> segments) { return spawn_coins_with(segments, 0); }

u128 World::spawn_coins_with(std::span<const rig::Segment> segments, std::size_t n) {
    const u128 value = economy::prestige_coins(economy::coin_drop(stage, rng::next_unit(rng)), profile.prestige_bonus);
    const u128 total = std::min(economy::MAX_DROP, money::sat_add(value, drop_carry));
    const std::vector<u128> pieces = economy::split_drop_extra(total, 24, 30, 10);
    u128 sum = 0;
    for (u128 p : pieces) sum += p;  // never more than the total
    drop_carry = total - sum;

    const std::vector<rig::Vec2> points = rig::spread(segments, pieces.size());
    u128 laid = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const float k = 0.85f + 0.3f * rng::next_unit(rng);
        const rig::Vec2 at = i < points.size() ? points[i] : rig::Vec2{};
        const std::uint64_t spin_key = static_cast<std::uint64_t>(coins.size()) ^ (tick << 16);
        GroundCoin c;
        c.value = pieces[i];
        c.x = at.x;
        c.y = at.y;
        c.vx = k * BURST[i % BURST.size()].vx;
        c.vy = k * BURST[i % BURST.size()].vy;
        c.spin = static_cast<std::uint8_t>(rng::output(rng::step(rng::keyed(spin_key, seed, COIN_SPIN_SALT))));
        c.kind = COIN_KIND;
        if (coins.size() < GROUND_COIN_CAP) laid += pieces[i];
        add_coin(c);
    }

    const float chance = static_cast<float>(economy::potion_drop_permille(n)) / 1000.0f;
    if (chance > rng::next_unit(rng)) {
        const auto kind = static_cast<std::uint8_t>(rng::next(rng) & 3);
        GroundCoin potion;
        potion.kind = kind;
        potion.vx = 2.4f * rng::next_unit(rng) - 1.2f;
        potion.vy = 3.2f;
        if (!points.empty()) {
            potion.x = points[0].x;
            potion.y = points[0].y;
        }
        add_coin(potion);
    }
    coins_dropped += laid;  // wrapping
    return laid;
}

void World::drink(std::size_t i, std::uint8_t kind, StepEvents& ev) {
    if (i >= fighters.size()) return;
    Fighter& f = fighters[i];
    const bool player = i == 0;
    switch (kind) {
        case 0:
            f.heal.add(0.55f * f.stats.max_hp, 300);
            if (player) {
                heal_glow = 30;
                ev.heal_potion = 1;
            }
            break;
        case 1:
            f.refill.add(f.stats.max_stamina, 300);
            f.regen_delay = 0;
            if (player) ev.energy_potion = 1;
            break;
        case 2:
            f.strength_ticks = 600;
            if (player) ev.strength_potion = 1;
            break;
        default:
            f.speed_ticks = 600;
            if (player) ev.speed_potion = 1;
            break;
    }
}

void World::step_coins(StepEvents& ev) {
    // One pass over the list: each coin falls, then the player's fighter may walk over it; the potions
    // that stay and have lain long enough are noted for the enemies. (Each coin's fall and pickup depend
    // on nothing of the other coins, so this is the order of a fall pass followed by a pickup pass.)
    const bool player_takes = !fighters.empty() && fighters[0].present;
    const bool enemies_drink = phase == FightPhase::Fighting;
    const Fighter* player = player_takes ? &fighters[0] : nullptr;
    // The places of those potions, the list kept from step to step.
    auto& lying = per_thread::kept<struct LyingPotions, std::vector<std::size_t>>();
    lying.clear();
    std::size_t kept = 0;
    for (std::size_t k = 0; k < coins.size(); ++k) {
        GroundCoin& c = coins[k];
        if (c.age < 0xFFFF) ++c.age;
        if (!c.resting) {
            const float prev_y = c.y;
            c.vy -= GRAVITY;
            c.x += c.vx;
            c.y += c.vy;
            c.vx *= 0.985f;
            const std::uint8_t p = arena.landing(prev_y, c.x, c.y, c.vy, stage::NO_PLATFORM);
            if (p != stage::NO_PLATFORM) {
                c.y = arena.platforms[p].top;
                c.vy *= -0.42f;
                c.vx *= 0.75f;
                if (std::fabs(c.vy) < 0.7f) {
                    c.vx = 0.0f;
                    c.vy = 0.0f;
                    c.resting = true;
                }
            }
            if (c.x < 3.0f) {
                c.x = 3.0f;
                c.vx = std::fabs(c.vx);
            } else if (c.x > 172.0f) {
                c.x = 172.0f;
                c.vx = -std::fabs(c.vx);
            }
        }

        // The tests are combined without branches: they are cheap, and which coins pass is hard to foresee.
        if (player && ((c.age > PICKUP_AGE) & within(c, *player))) {
            bump(ev.coins_banked);
            if (is_coin(c)) {
                profile.coins += c.value;
                coins_collected += c.value;
            } else if (stocked_potions(profile) >= POTION_STOCK_LIMIT) {
                drink(0, c.kind, ev);
            } else {
                potion_stock(profile, c.kind) += 1;
            }
            continue;
        }
        if (kept != k) coins[kept] = c;
        if (enemies_drink && (is_potion(c) & c.resting & (c.age >= ENEMY_DRINK_AGE))) lying.push_back(kept);
        ++kept;
    }
    coins.resize(kept);

    // Enemies drink the potions that have lain a while: each enemy in turn looks at them in list order,
    // and the drunk ones leave the list.
    if (lying.empty()) return;
    constexpr std::size_t DRUNK = std::size_t{1} << 63;  // set on the place of a potion drunk
    bool drunk = false;
    for (std::size_t i = 1; i < fighters.size(); ++i) {
        const Fighter& e = fighters[i];
        if (!e.present || e.withdrawn || lying_down(e.state)) continue;
        for (std::size_t& k : lying) {
            if ((k & DRUNK) != 0) continue;
            const GroundCoin& c = coins[k];
            if (within(c, e) && useful(e, c.kind)) {
                drink(i, c.kind, ev);
                bump(ev.enemy_potions);
                k |= DRUNK;
                drunk = true;
            }
        }
    }
    if (!drunk) return;
    std::size_t left = 0;
    std::size_t next = 0;  // the first place in `lying` not passed yet
    for (std::size_t k = 0; k < coins.size(); ++k) {
        if (next < lying.size() && (lying[next] & ~DRUNK) == k) {
            if ((lying[next++] & DRUNK) != 0) continue;
        }
        if (left != k) coins[left] = coins[k];
        ++left;
    }
    coins.resize(left);
}

std::size_t World::sweep_coins(float x, float y) {
    if (fighters.empty() || !fighters[0].present || fighters[0].withdrawn) return 0;
    std::size_t swept = 0;
    std::size_t kept = 0;
    for (std::size_t k = 0; k < coins.size(); ++k) {
        const GroundCoin c = coins[k];
        // Coins in flight bank within 36 ticks; past FLIGHT_CAP the rest wait on the ground.
        if (is_coin(c) && c.age > PICKUP_AGE && std::fabs(c.x - x) <= 5.0f && std::fabs(c.y + 1.5f - y) <= 5.0f &&
            flights.size() < FLIGHT_CAP) {
            CoinFlight f;
            f.value = c.value;
            f.from_x = c.x;
            f.from_y = c.y;
            f.x = c.x;
            f.y = c.y;
            f.spin = c.spin;
            f.from_rain = c.from_rain;
            f.rain_spin = c.rain_spin;
            flights.push_back(f);
            ++swept;
            continue;
        }
        coins[kept++] = c;
    }
    coins.resize(kept);
    return swept;
}

bool World::speed_crowd() const {
    if (profile.speed_potions > 2) return true;
    const bool potion_lies = std::any_of(coins.begin(), coins.end(), [](const GroundCoin& c) { return is_potion(c); });
    if (potion_lies && stocked_potions(profile) > 14) return true;
    if (fighters.empty()) return false;
    std::size_t crowd = 0;
    float foes = 0.0f;
    for (std::size_t i = 1; i < fighters.size(); ++i) {
        const Fighter& e = fighters[i];
        if (!e.present || e.withdrawn) continue;
        ++crowd;
        foes += std::max(e.hp, 0.0f) * e.stats.attack * e.stats.speed;
    }
    if (crowd > 2) return true;
    if (crowd < 2) return false;
    const Fighter& p = fighters[0];
    return foes >= std::max(p.stats.max_hp, 0.0f) * p.stats.attack * p.stats.speed;
}

}  // namespace world
