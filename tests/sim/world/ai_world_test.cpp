// The AI in the running world: trips between platforms played through the step, and long headless runs
// that must make progress on their own (stages cleared, nobody stuck) and end the same every time: one
// from a fresh profile, and one in which every fighter comes armed with guns, throwables and weapons.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/world/ai.hpp"
#include "sim/world/world_state.hpp"

namespace {

using fighter::Fighter;
using fighter::Input;
using S = fighter::FighterState;
using world::FightPhase;
using world::World;

// A fighter is stuck when it takes part (present, not withdrawn, not knocked out) while an enemy is
// standing and the fight goes on, yet its position, state, platform and the player's target have not
// changed for STUCK_TICKS ticks.
constexpr std::uint32_t STUCK_TICKS = 600;

struct Pose {
    float x = 0.0f;
    float y = 0.0f;
    S state = S::Idle;
    std::uint8_t platform = 0;
    std::uint64_t target = 0;
    friend bool operator==(const Pose&, const Pose&) = default;
};

class StuckWatch {
public:
    // Records fighter slot i at this tick; `watched` false restarts its clock.
    void see(std::size_t i, const Pose& p, bool watched) {
        if (i >= last_.size()) {
            last_.resize(i + 1);
            since_.resize(i + 1, 0);
        }
        if (!watched || !(last_[i] == p)) {
            last_[i] = p;
            since_[i] = 0;
            return;
        }
        if (++since_[i] >= STUCK_TICKS) stuck_ = true;
    }
    bool stuck() const { return stuck_; }

private:
    std::vector<Pose> last_;
    std::vector<std::uint32_t> since_;
    bool stuck_ = false;
};

TEST(StuckWatch, FlagsOnlyTenStillSecondsOfAWatchedFighter) {
    struct Case {
        std::string name;
        std::uint32_t still;  // ticks without change
        bool watched;
        bool want;
    };
    const Case cases[] = {
        {"ten seconds", STUCK_TICKS + 1, true, true},
        {"just under", STUCK_TICKS - 1, true, false},
        {"not watched", 5 * STUCK_TICKS, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StuckWatch w;
        for (std::uint32_t t = 0; t < c.still; ++t) w.see(0, Pose{50.0f, 11.0f, S::Idle, 0, 1}, c.watched);
        EXPECT_EQ(w.stuck(), c.want);
    }
    // Any change restarts the clock.
    StuckWatch w;
    for (std::uint32_t t = 0; t < 3 * STUCK_TICKS; ++t)
        w.see(0, Pose{50.0f, 11.0f, S::Idle, 0, (t / (STUCK_TICKS / 2)) % 2}, true);
    EXPECT_FALSE(w.stuck());
}

void watch(StuckWatch& w, const World& world) {
    const bool fight_on = world.phase == FightPhase::Fighting && world.alive_enemies() > 0;
    for (std::size_t i = 0; i < world.fighters.size(); ++i) {
        const Fighter& f = world.fighters[i];
        const bool out = !f.present || f.withdrawn || f.state == S::Dead || f.state == S::Fallen ||
                         f.state == S::Down;
        w.see(i, Pose{f.x, f.y, f.state, f.platform, world.target}, fight_on && !out);
    }
}

profile::Profile fresh_profile() {
    profile::Profile p;
    p.ground_seed = 1;
    return p;
}

struct RunEnd {
    std::uint32_t stage = 0;
    std::uint32_t best_stage = 0;
    std::uint64_t fingerprint = 0;
    std::uint32_t player_hits = 0;
    std::uint32_t enemy_hits = 0;
    std::uint32_t cleared = 0;
    std::uint32_t defeated = 0;
    bool stuck = false;
    friend bool operator==(const RunEnd&, const RunEnd&) = default;
};

RunEnd headless_run(std::uint32_t ticks) {
    World w = World::create(0x5EED, fresh_profile());
    StuckWatch stuck;
    RunEnd end;
    FightPhase last = w.phase;
    for (std::uint32_t t = 0; t < ticks; ++t) {
        w.step();
        watch(stuck, w);
        if (w.phase != last) {
            if (w.phase == FightPhase::Cleared) ++end.cleared;
            if (w.phase == FightPhase::Defeated) ++end.defeated;
            last = w.phase;
        }
    }
    end.stage = w.stage;
    end.best_stage = w.profile.best_stage;
    end.fingerprint = w.fingerprint();
    end.player_hits = w.hits[0];
    end.enemy_hits = w.hits[1];
    end.stuck = stuck.stuck();
    return end;
}

TEST(AiWorld, TenMinutesAloneMakeProgressAndEndTheSameEveryTime) {
    const RunEnd a = headless_run(36000);
    std::printf("end: stage %u best %u cleared %u defeated %u hits %u/%u fingerprint 0x%016llx\n", a.stage,
                a.best_stage, a.cleared, a.defeated, a.player_hits, a.enemy_hits,
                static_cast<unsigned long long>(a.fingerprint));
    EXPECT_FALSE(a.stuck);
    EXPECT_GT(a.cleared, 0u);
    EXPECT_GT(a.player_hits, 0u);
    EXPECT_GT(a.enemy_hits, 0u);
    EXPECT_EQ(headless_run(36000), a);
    // The same end in every build. It moves whenever a rule of the fight changes: check the new run by
    // the expectations above, then take its printed end here.
    RunEnd golden;
    golden.stage = 1;
    golden.best_stage = 2;
    golden.fingerprint = 0x64c858bc57e7e7b9ull;
    golden.player_hits = 262;
    golden.enemy_hits = 242;
    golden.cleared = 24;
    golden.defeated = 10;
    EXPECT_EQ(a, golden);
}

// Event totals of a run, by kind.
struct RangedTotals {
    std::uint32_t gun_shots = 0, laser_shots = 0, gun_hits = 0, shot_hits = 0, energy_launches = 0;
    std::uint32_t throws = 0, throw_hits = 0, blasts = 0, boomerang_hits = 0, peel_slips = 0;
    std::uint32_t bottles_broken = 0, enemy_potions = 0, player_potions = 0;
    std::uint64_t fingerprint = 0;
    std::uint32_t stage = 0;
    std::uint32_t cleared = 0;
    bool stuck = false;
    friend bool operator==(const RangedTotals&, const RangedTotals&) = default;
};

// Stage 40 with a trained player who stocks potions; every wave's enemies are handed a gun, a pile of
// throwables, a spear, a cracked bottle (one strike from breaking) or a bat in turn, and the player a
// brightsaber or a bat.
RangedTotals armed_run(std::uint32_t ticks) {
    using items::ItemKind;
    profile::Profile p = fresh_profile();
    p.upgrades = {40, 40, 40, 40, 40, false, false};
    p.potions = p.energy_potions = p.strength_potions = p.speed_potions = 3;
    World w = World::at_stage(0x5EED, p, 40);
    constexpr std::array<items::Held, 10> ARMS = {{
        {ItemKind::Pistol, 12, 0, 0, false},    {ItemKind::Stone, 3, 0, 0, false},
        {ItemKind::Rifle, 16, 0, 0, false},     {ItemKind::Grenade, 1, 0, 0, false},
        {ItemKind::LaserRifle, 20, 0, 0, false}, {ItemKind::Banana, 2, 0, 0, false},
        {ItemKind::Boomerang, 1, 0, 0, false},  {ItemKind::Spear, 0, 0, 0, false},
        {ItemKind::Bottle, 0, 0, 1, false},     {ItemKind::Bat, 0, 0, 0, false},
    }};
    std::uint64_t armed_serial = 0;
    std::size_t handed = 0;
    RangedTotals t;
    StuckWatch stuck;
    FightPhase last = w.phase;
    for (std::uint32_t tick = 0; tick < ticks; ++tick) {
        if (w.spawn_serial != armed_serial) {
            armed_serial = w.spawn_serial;
            for (std::size_t i = 1; i < w.fighters.size(); ++i) w.give(i, ARMS[handed++ % ARMS.size()]);
            w.give(0, {handed / ARMS.size() % 2 == 0 ? ItemKind::Brightsaber : ItemKind::Bat, 0, 0, 0, false});
        }
        const world::StepEvents e = w.step();
        watch(stuck, w);
        if (w.phase != last && w.phase == FightPhase::Cleared) ++t.cleared;
        last = w.phase;
        t.gun_shots += e.gun_shots;
        t.laser_shots += e.laser_shots;
        t.gun_hits += e.gun_hits;
        t.shot_hits += e.shot_hits;
        t.energy_launches += e.energy_launches;
        t.throws += e.throws;
        t.throw_hits += e.throw_hits;
        t.blasts += e.blasts;
        t.boomerang_hits += e.boomerang_hits;
        t.peel_slips += e.peel_slips;
        t.bottles_broken += e.bottles_broken;
        t.enemy_potions += e.enemy_potions;
        t.player_potions += e.heal_potion + e.energy_potion + e.strength_potion + e.speed_potion;
    }
    t.fingerprint = w.fingerprint();
    t.stage = w.stage;
    t.stuck = stuck.stuck();
    return t;
}

TEST(AiWorld, TenMinutesArmedFireThrowAndDrinkAndEndTheSameEveryTime) {
    const RangedTotals a = armed_run(36000);
    std::printf("armed end: stage %u cleared %u guns %u lasers %u gun hits %u shot hits %u launches %u throws %u throw hits %u "
                "blasts %u boomerang hits %u slips %u bottles %u potions %u/%u fingerprint 0x%016llx\n",
                a.stage, a.cleared, a.gun_shots, a.laser_shots, a.gun_hits, a.shot_hits, a.energy_launches, a.throws,
                a.throw_hits, a.blasts, a.boomerang_hits, a.peel_slips, a.bottles_broken, a.player_potions,
                a.enemy_potions, static_cast<unsigned long long>(a.fingerprint));
    // Waves fall, and nobody stands still for ten seconds while the fight goes on (an enemy holding a
    // gun or a pile once waited on a weapon it could not take).
    EXPECT_GT(a.cleared, 5u);
    EXPECT_FALSE(a.stuck);
    for (std::uint32_t n : {a.gun_shots, a.laser_shots, a.gun_hits, a.throws, a.throw_hits, a.blasts,
                            a.boomerang_hits, a.peel_slips, a.bottles_broken, a.player_potions, a.enemy_potions}) {
        EXPECT_GT(n, 0u);
    }
    EXPECT_EQ(armed_run(36000), a);
    // The same end in every build; it moves whenever a rule of the fight changes (take the printed end).
    EXPECT_EQ(a.fingerprint, 0x99cee2e05bd6bbf2ull);
}

// A fighter steered by the navigation through the world's step, the partner standing aside.
TEST(AiWorld, EveryPlatformReachesEveryOtherThroughTheStep) {
    for (std::uint8_t from = 0; from < 4; ++from) {
        for (std::uint8_t to = 0; to < 4; ++to) {
            if (from == to) continue;
            SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
            World w = World::sparring_world(3);
            ASSERT_GE(w.fighters.size(), 2u);
            const stage::Platform& a = w.arena.platforms[from];
            const stage::Platform& b = w.arena.platforms[to];
            Fighter& f = w.fighters[0];
            f.x = (a.x0 + a.x1) / 2.0f + 7.0f;
            f.y = a.top;
            f.platform = from;
            f.on_ground = true;
            for (std::size_t i = 1; i < w.fighters.size(); ++i) {
                w.forced[i] = Input::neutral();
                w.fighters[i].x = 170.0f;
            }
            const float tx = (b.x0 + b.x1) / 2.0f;
            bool prev_jump = false;
            int t = 0;
            for (; t < 900; ++t) {
                const Fighter& g = w.fighters[0];
                if (g.on_ground && g.platform == to && g.state != S::JumpSquat) break;
                Input in = ai::navigate(g, w.arena, tx, b.top, true);
                if (prev_jump) in.jump = 3;
                prev_jump = in.jumps();
                w.forced[0] = in;
                w.step();
            }
            EXPECT_LT(t, 900) << "ended at " << w.fighters[0].x << "," << w.fighters[0].y;
        }
    }
}

}  // namespace
