// rain: the plan of a loot rain; and the world's start of a rain and the landing of its due drops.
// See rain.hpp and world_state.hpp.
#include "sim/world/rain.hpp"

#include <algorithm>

#include "sim/catalog/campaign.hpp"
#include "sim/profile/economy.hpp"
#include "sim/world/world_state.hpp"

namespace rain {

namespace {

// Works out a whole loot rain ahead of time from a seed, then lets its drops fall as a clock
// passes their due ticks. World::start_rain stores the list made by plan and resets the clock;
// World::land_rain advances the clock and turns the front of the list into ground coins, potions
// and weapons. The list must stay sorted by due tick, because landing stops at the first drop not
// yet due. A repeatable plan also depends on the order of the random draws.
constexpr std::uint64_t POSITION_SALT = 0x5241494E5F535447ULL;
constexpr std::uint64_t SPIN_SALT = 0x5241494E424F5721ULL;
constexpr std::uint8_t SPIN_STEP = 98;
constexpr std::size_t WEAPON_TRIES = 3;

// The due tick, start point and speed of one drop, from the position generator.
void place(RainDrop& d, rng::Rng& pos) {
    // The four draws must keep this order, since each one moves the generator on. Unit draws of
    // 0.5 give x 87.5, y 111 and vx 0.
    d.due = static_cast<std::uint16_t>(pos.next() % 150);
    d.x = 8.0f + 159.0f * pos.next_unit();
    d.y = 98.0f + 26.0f * pos.next_unit();
    d.vx = 0.6f * pos.next_unit() - 0.3f;
}

}  // namespace

// The stage is widened before the multiplication, so a large one cannot overflow 32 bits.
money::u128 coin_total(std::uint32_t stage) { return static_cast<money::u128>(std::max<std::uint32_t>(stage, 1)) * 20; }

money::u128 rain_amount(std::uint32_t stage, std::uint32_t bonus) {
    // Adding 50 before the division rounds to the nearest coin: stage 1 with bonus 3 gives (20 *
    // 103 + 50) / 100 = 21.
    return (coin_total(stage) * (100 + static_cast<money::u128>(bonus)) + 50) / 100;
}

// Clearing the lowest bit rounds down to even: 7 gives 6, while 1 gives 0 and is raised to 2.
std::uint32_t potion_count(std::uint32_t stage) { return std::max<std::uint32_t>(stage & ~1u, 2); }

std::size_t planned_potions(std::uint32_t stage) { return std::min<std::size_t>(potion_count(stage), POTION_CAP); }

std::vector<RainDrop> plan(std::uint64_t seed, std::uint32_t stage, std::uint32_t bonus) {
    const std::uint32_t s = std::max<std::uint32_t>(stage, 1);
    rng::Rng pos{rng::keyed(s, seed, POSITION_SALT)};
    // Spins have their own generator, so drawing one does not shift the positions.
    rng::Rng spins{rng::keyed(s, seed, SPIN_SALT)};
    std::vector<RainDrop> drops;

    const std::vector<money::u128> pieces = economy::split_drop_extra(rain_amount(s, bonus), 20, 24, 6);
    std::uint8_t spin = pieces.empty() ? 0 : static_cast<std::uint8_t>(spins.next());
    for (money::u128 v : pieces) {
        RainDrop d;
        d.kind = RainKind::Coin;
        d.value = v;
        place(d, pos);
        d.spin = spin;
        // The byte wraps at 256: 200 + 98 becomes 42.
        spin = static_cast<std::uint8_t>(spin + SPIN_STEP);
        drops.push_back(d);
    }
    const std::size_t potions = planned_potions(s);
    for (std::size_t k = 0; k < potions; ++k) {
        RainDrop d;
        d.kind = RainKind::Potion;
        d.item = static_cast<std::uint8_t>(pos.next() % 4);
        place(d, pos);
        drops.push_back(d);
    }
    const std::vector<items::ItemKind> armory = campaign::armory(s);
    // An empty armory would make the modulo below divide by zero.
    if (!armory.empty()) {
        for (std::size_t t = 0; t < WEAPON_TRIES; ++t) {
            const float u = pos.next_unit();
            // Drawn even when the try fails, so a failed try uses exactly two draws.
            const std::uint64_t o = pos.next();
            if (u >= 0.1f) continue;
            RainDrop d;
            d.kind = RainKind::Weapon;
            d.item = static_cast<std::uint8_t>(armory[o % armory.size()]);
            place(d, pos);
            drops.push_back(d);
        }
    }
    // Stability keeps coins before potions before weapons when they share a due tick.
    std::stable_sort(drops.begin(), drops.end(), [](const RainDrop& a, const RainDrop& b) { return a.due < b.due; });
    return drops;
}

}  // namespace rain

namespace world {

namespace {
constexpr std::uint64_t COIN_SPIN_SALT = 0xC01A41F0ULL;
constexpr float DROP_VY = -0.5f;
}  // namespace

u128 World::start_rain() {
    rain = rain::plan(seed, stage, profile.prestige_bonus);
    const u128 total = rain::rain_amount(stage, profile.prestige_bonus);
    u128 coins_in_drops = 0;
    for (const rain::RainDrop& d : rain) {
        if (d.kind == rain::RainKind::Coin) coins_in_drops += d.value;
    }
    // Coins that the pieces leave over are carried into later drops instead of being lost, up to
    // MAX_DROP.
    drop_carry = std::min(economy::MAX_DROP, money::sat_add(drop_carry, total - coins_in_drops));
    rain_ticks = 0;
    return total;
}

void World::land_rain() {
    if (rain.empty()) return;
    if (rain_ticks < 0xFFFF) ++rain_ticks;
    std::size_t landed = 0;
    // The clock has already advanced, so a drop due at 0 lands on the first call and one due at
    // 149 on the 150th.
    for (; landed < rain.size() && rain[landed].due < rain_ticks; ++landed) {
        const rain::RainDrop& d = rain[landed];
        switch (d.kind) {
            case rain::RainKind::Coin: {
                GroundCoin c;
                c.value = d.value;
                c.x = d.x;
                c.y = d.y;
                c.vx = d.vx;
                c.vy = DROP_VY;
                c.kind = COIN_KIND;
                c.from_rain = 1;
                c.rain_spin = d.spin;
                // The list size separates coins landing in the same tick while the list grows, so
                // the key is taken before add_coin.
                const std::uint64_t key = static_cast<std::uint64_t>(coins.size()) ^ (tick << 16);
                c.spin = static_cast<std::uint8_t>(rng::output(rng::step(rng::keyed(key, seed, COIN_SPIN_SALT))));
                if (coins.size() < GROUND_COIN_CAP) {
                    coins_dropped += d.value;  // wrapping
                    coins_rained += d.value;
                }
                add_coin(c);
                break;
            }
            case rain::RainKind::Potion: {
                GroundCoin c;
                c.kind = static_cast<std::uint8_t>(d.item & 3);
                c.x = d.x;
                c.y = d.y;
                c.vx = d.vx;
                c.vy = DROP_VY;
                add_coin(c);
                break;
            }
            case rain::RainKind::Weapon: {
                const auto kind = static_cast<items::ItemKind>(d.item);
                // This leaves only the switch: an invalid weapon still counts as landed and is
                // removed below.
                if (!items::valid(kind)) break;
                GroundItem it;
                it.x = d.x;
                it.y = d.y;
                it.vx = d.vx;
                it.vy = DROP_VY;
                it.kind = kind;
                it.uses = items::info(kind).uses_when_bought;
                add_item(it);
                break;
            }
        }
    }
    // Erasing once after the loop keeps the indices and the reference d valid while drops land.
    rain.erase(rain.begin(), rain.begin() + static_cast<std::ptrdiff_t>(landed));
}

}  // namespace world
