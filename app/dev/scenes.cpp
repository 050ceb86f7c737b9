// scenes: the fixed situations of the developer outputs (see the header).
#include "app/dev/scenes.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "sim/catalog/combos.hpp"

namespace scenes {

using fighter::Fighter;
using fighter::FighterState;
using items::ItemKind;
using world::World;

// =================================================================================================
// Profiles and inputs
// =================================================================================================

profile::Profile plain_profile(std::uint64_t seed) {
    profile::Profile p;  // version 7, male, nothing earned or bought, default options
    p.ground_seed = seed;
    return p;
}

// Uses a different level for each upgrade, among them a 0 and values of one, two and three digits,
// so a mixed-up or badly fitting number is easy to spot on screen.
profile::Profile stats_profile(profile::Lang lang) {
    profile::Profile p = plain_profile(1);
    p.coins = 5'000'000;
    p.upgrades.hp = 20;
    p.upgrades.stamina = 57;
    p.upgrades.attack = 133;
    p.upgrades.reaction = 0;
    p.upgrades.speed = 200;
    p.options.lang = lang;
    return p;
}

fighter::Input idle_input() { return fighter::Input::neutral(); }

fighter::Input walk_input(std::int8_t dir) {
    fighter::Input in = idle_input();
    in.dir = dir;
    return in;
}

fighter::Input move_input(moves::MoveId m) {
    fighter::Input in = idle_input();
    in.attack = m;
    return in;
}

// Indexes the table directly by kind, so the value must be a real item kind. Callers with a raw
// number compare it with ITEM_KIND_COUNT first.
std::uint8_t starting_uses(ItemKind kind) {
    return items::KINDS[static_cast<std::size_t>(kind)].uses_when_bought;
}

items::Held starting_item(ItemKind kind) { return items::Held{kind, starting_uses(kind), 0, 0, false}; }

// Advances the world n times and ignores what each step returns. With n = 0 the world is left as
// it is.
void steps(World& w, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) (void)w.step();
}

// Fills the slots that exist already and adds none, so it has to run after the world has its
// fighters.
void force_all(World& w, const fighter::Input& in) {
    for (auto& slot : w.forced) slot = in;
}

// Keeps fighter 0, the player. sync_slots() has to follow the resize so that it works from the new
// number of fighters.
void only_player(World& w) {
    if (w.fighters.size() > 1) w.fighters.resize(1);
    w.sync_slots();
}

// =================================================================================================
// The set-ups
// =================================================================================================

namespace {

// Fighter i, when the world has it.
Fighter* fighter_at(World& w, std::size_t i) { return i < w.fighters.size() ? &w.fighters[i] : nullptr; }

world::GroundCoin resting_coin(float x, float y, std::uint16_t age, std::uint8_t spin) {
    world::GroundCoin c;
    c.value = 1;
    c.x = x;
    c.y = y;
    c.age = age;
    c.spin = spin;
    c.resting = true;
    return c;
}

// Fields not named here, such as resting, keep their defaults, unlike in resting_coin(), which
// sets that flag itself.
world::GroundItem lying_item(ItemKind kind, std::uint8_t uses, float x, float y) {
    world::GroundItem it;
    it.kind = kind;
    it.uses = uses;
    it.x = x;
    it.y = y;
    return it;
}

// The player at `player_x`, every enemy at `enemy_x` facing it from the right.
void face_off(World& w, float player_x, float enemy_x) {
    w.fighters[0].x = player_x;
    for (std::size_t i = 1; i < w.fighters.size(); ++i) {
        w.fighters[i].x = enemy_x;
        w.fighters[i].facing = -1;
    }
}

}  // namespace

World lone_world() {
    World w = World::create(7, plain_profile(1));
    only_player(w);
    // Set before the steps, so the player stands still at x 120 while the world settles.
    w.forced[0] = idle_input();
    w.fighters[0].x = 120.0f;
    steps(w, 30);
    return w;
}

World pickup_demo() {
    World w = World::sparring_world(9);
    w.fighters[0].x = 50.0f;
    if (Fighter* f = fighter_at(w, 1)) f->x = 150.0f;
    // Both items lie between the fighters at 50 and 150, each 25 away from one of them, at the
    // height (11) where loot_demo() stands the player.
    w.add_item(lying_item(ItemKind::DiamondSword, 0, 75.0f, 11.0f));
    w.add_item(lying_item(ItemKind::Pistol, 12, 125.0f, 11.0f));
    return w;
}

World potion_demo() {
    profile::Profile p = plain_profile(7);
    // The potions go into the profile before the world is created from it.
    p.potions = 3;
    World w = World::create(11, p);
    force_all(w, idle_input());
    face_off(w, 96.0f, 150.0f);
    // Health is set twice. The world runs 20 steps at half health, then drops to a quarter, so the
    // caller starts right at the fall: with a maximum of 100, from 50 to 25.
    w.fighters[0].hp = 0.5f * w.fighters[0].stats.max_hp;
    steps(w, 20);
    w.fighters[0].hp = 0.25f * w.fighters[0].stats.max_hp;
    return w;
}

World weapon_demo(ItemKind player_item, std::uint8_t enemy_item) {
    World w = World::sparring_world(3);
    steps(w, 30);
    (void)w.give(0, starting_item(player_item));
    // Stones get a second hand-out with 3 uses in place of the usual starting number.
    if (player_item == ItemKind::Stone) (void)w.give(0, items::Held{ItemKind::Stone, 3, 0, 0, false});
    // Any number from ITEM_KIND_COUNT up means an enemy without an item. The test must come before
    // the cast, since starting_item() indexes a table.
    if (enemy_item < items::ITEM_KIND_COUNT) (void)w.give(1, starting_item(static_cast<ItemKind>(enemy_item)));
    return w;
}

World potions_demo() {
    profile::Profile p = plain_profile(7);
    p.potions = 1;
    p.energy_potions = 2;
    p.strength_potions = 1;
    p.speed_potions = 1;
    World w = World::create(11, p);
    force_all(w, idle_input());
    face_off(w, 80.0f, 170.0f);
    w.fighters[0].stamina = 5.0f;
    // Replaces the idle input set above, so the enemy walks left from 170 towards the player, who
    // stands still at 80 with little stamina.
    if (w.forced.size() > 1) w.forced[1] = walk_input(-1);
    return w;
}

std::uint64_t roster_seed(std::uint64_t k) {
    // The product wraps at 64 bits. As the multiplier is odd, different k give different results,
    // and the XOR keeps them different.
    const std::uint64_t s = ((21 + k) * 0xD1B54A32D192ED03ull) ^ 0x9E3779B97F4A7C15ull;
    // Zero is swapped for a fixed value, so the seed returned is never 0.
    return s == 0 ? 0x9E3779B97F4A7C15ull : s;
}

World roster_world() {
    struct Slot {
        std::string_view id;
        float x;
        std::uint8_t platform;
        float y;
    };
    static constexpr std::array<Slot, 6> ROSTER = {{
        {"enemy1", 22.0f, 1, 36.0f},
        {"enemy1_female", 42.0f, 1, 36.0f},
        {"enemy2_male", 74.0f, 3, 54.0f},
        {"enemy2_female", 100.0f, 3, 54.0f},
        {"enemy3_male", 134.0f, 2, 36.0f},
        {"enemy3_female", 154.0f, 2, 36.0f},
    }};
    World w = World::create(1, plain_profile(1));
    only_player(w);
    Fighter& p = w.fighters[0];
    // Fighter 0 has to stay, as the code treats that place as the player's. It is marked absent
    // and moved to x -40, and the roster follows from index 1.
    p.present = false;
    p.state = FighterState::Down;
    p.x = -40.0f;
    for (std::size_t k = 0; k < ROSTER.size(); ++k) {
        const Slot& s = ROSTER[k];
        // All six get the same stats and an empty mind, and differ in look, place and seed. State,
        // platform and height are set by hand because no step is run to let them land.
        Fighter e = Fighter::fresh(1, s.x, fighter::Stats{100.0f, 100.0f, 1.0f, 1.0f, 1.0f}, fighter::Mind{},
                                   roster_seed(k));
        e.atlas = std::string(s.id);
        e.enemy_id = std::string(s.id);
        e.facing = 1;
        e.state = FighterState::Idle;
        e.platform = s.platform;
        e.on_ground = true;
        e.y = s.y;
        w.push_fighter(std::move(e));
    }
    w.phase = world::FightPhase::Cleared;
    return w;
}

World stance_world(std::uint8_t item) {
    World w = World::sparring_world(4);
    force_all(w, idle_input());
    w.fighters[0].x = 70.0f;
    w.fighters[0].facing = 1;
    if (Fighter* f = fighter_at(w, 1)) {
        f->x = 110.0f;
        f->facing = -1;
    }
    // Given before the 30 steps, so the stance with the item has time to settle.
    if (item < items::ITEM_KIND_COUNT) (void)w.give(0, starting_item(static_cast<ItemKind>(item)));
    steps(w, 30);
    return w;
}

World primed_defeat() {
    World w = World::at_stage(13, plain_profile(1), 5);
    steps(w, 20);
    w.fighters[0].hp = 0.0f;
    // Health at 0 starts the defeat, and the loop waits until the phase has changed and the body
    // is on the ground. After 180 steps the world is returned as it stands.
    for (int i = 0; i < 180; ++i) {
        (void)w.step();
        if (w.phase == world::FightPhase::Defeated && w.fighters[0].on_ground) break;
    }
    return w;
}

World recovery_demo() {
    World w = World::sparring_world(5);
    steps(w, 40);
    w.fighters[0].x = 30.0f;
    if (Fighter* f = fighter_at(w, 1)) {
        // Places the enemy in the air left of x 0. The ground flag and the platform must be
        // cleared along with the position, or it would still count as standing.
        f->x = -8.0f;
        f->y = 30.0f;
        f->on_ground = false;
        f->platform = fighter::NO_PLATFORM;
    }
    return w;
}

World knockdown_demo() {
    // High health keeps the fight going long enough for a knockdown to turn up. Both worlds need
    // the same change, or they would drift apart.
    const auto toughen = [](World& w) {
        for (Fighter& f : w.fighters) {
            f.hp = 2000.0f;
            f.stats.max_hp = 2000.0f;
        }
    };
    const std::size_t all = combos::catalog().size();
    // Two equal worlds: the first is played ahead to find the step of the first knockdown, the
    // second is then stopped shortly before it. This depends on equal worlds taking equal steps.
    World first = showcase(3, all);
    World second = showcase(3, all);
    toughen(first);
    toughen(second);
    std::uint32_t n = 0;
    for (std::uint32_t i = 1; i <= 7200; ++i) {
        (void)first.step();
        const bool launched = std::any_of(first.fighters.begin(), first.fighters.end(),
                                          [](const Fighter& f) { return f.knockdown != 0; });
        if (launched) {
            n = i;
            break;
        }
    }
    // With a knockdown at step 200 the second world runs 169 steps. If it comes within 31 steps,
    // or not at all in 7200, the world is returned unstepped.
    steps(second, n > 31 ? n - 31 : 0);
    return second;
}

World coin_burst_demo() {
    World w = World::sparring_world(3);
    if (Fighter* f = fighter_at(w, 1)) f->hp = 1.0f;
    return w;
}

World turnaround_demo() {
    World w = World::at_stage(4, plain_profile(1), 4);
    (void)w.step();
    // Enemies beyond the first are moved to x 167, clear of the pair below.
    for (std::size_t i = 2; i < w.fighters.size(); ++i) w.fighters[i].x = 167.0f;
    w.fighters[0].x = 100.0f;
    w.fighters[0].facing = 1;
    // The first enemy stands 20 behind the player and faces its back, so the player has to turn
    // round to meet it.
    if (Fighter* f = fighter_at(w, 1)) {
        f->x = 80.0f;
        f->facing = 1;
    }
    return w;
}

World bottle_crack_demo() {
    World w = weapon_demo(ItemKind::Bottle, NO_ITEM);
    (void)w.give(0, items::Held{ItemKind::Bottle, 0, 0, 1, false});
    return w;
}

World stage_one_ko_demo() {
    World w = World::create(7, plain_profile(1));
    // One point of health each, so almost any hit knocks an enemy out.
    for (std::size_t i = 1; i < w.fighters.size(); ++i) w.fighters[i].hp = 1.0f;
    return w;
}

World bottle_broken_demo() {
    World w = weapon_demo(ItemKind::Bottle, NO_ITEM);
    (void)w.give(0, items::Held{ItemKind::Bottle, 0, 0, 4, true});
    return w;
}

World showcase(std::uint64_t seed, std::size_t n) {
    World w = World::sparring_world(seed);
    combos::ComboBook book = combos::ComboBook::basic();
    // Limits n to the catalogue's size, so a caller may pass a larger number to get all combos.
    const std::size_t count = std::min(n, combos::catalog().size());
    for (std::size_t i = 0; i < count; ++i) book.set(i, 8);
    for (Fighter& f : w.fighters) f.mind.book = book;
    return w;
}

World loot_demo(float x, std::span<const std::pair<float, float>> points, std::uint8_t item) {
    World w = World::sparring_world(7);
    if (Fighter* f = fighter_at(w, 1)) {
        f->hp = 0.0f;
        f->state = FighterState::Down;
        f->present = false;
    }
    // The player fresh on its feet, keeping who it is (side, stats, mind, generator, serials).
    const Fighter old = w.fighters[0];
    Fighter p = Fighter::fresh(old.side, x, old.stats, old.mind, 1);
    // Overwrites the generator that fresh() was given with seed 1, so the random sequence goes on
    // from where it was.
    p.rng = old.rng;
    p.temper = old.temper;
    p.intent_ticks = old.intent_ticks;
    p.reaction_jitter = old.reaction_jitter;
    p.attack_serial = old.attack_serial;
    p.atlas = old.atlas;
    p.enemy_id = old.enemy_id;
    p.y = 11.0f;
    p.facing = 1;
    p.platform = 0;
    p.on_ground = true;
    if (item < items::ITEM_KIND_COUNT) p.held = starting_item(static_cast<ItemKind>(item));
    else p.held.reset();
    w.fighters[0] = std::move(p);
    // The profile keeps its own record of the held item, so it is copied from the new fighter, and
    // the mastery sync comes after both are in place.
    w.profile.held = w.fighters[0].held;
    w.sync_weapon_mastery();
    w.phase = world::FightPhase::Won;
    w.phase_ticks = 0;
    // Leftover coins are removed, so those at the given points are the only ones. With no points
    // the ground has none.
    w.coins.clear();
    for (const auto& [cx, cy] : points) w.coins.push_back(resting_coin(cx, cy, 100, 0));
    return w;
}

}  // namespace scenes
