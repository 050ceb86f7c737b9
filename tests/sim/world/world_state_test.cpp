// world state: building worlds (new, at a stage, practice), keeping the player's fighter and the
// per-fighter lists in step, waves and ground sets, items in hand, and the fingerprint.
#include "sim/world/world_state.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "sim/base/rng.hpp"
#include "sim/catalog/combos.hpp"
#include "sim/profile/mastery.hpp"

namespace {

using fighter::Fighter;
using fighter::FighterState;
using items::Held;
using items::ItemKind;
using world::FightPhase;
using profile::Profile;
using world::World;

// A default profile but for its fixed ground seed, so worlds built from it differ only by the
// world seed, the stage and what a test changes itself.
Profile plain_profile() {
    Profile p;
    p.ground_seed = 42;
    return p;
}

// World seed 0 keeps the expected numbers simple: the player's random stream then starts from the
// bare constant passed to fresh below, where the practice world mixes its seed into the same
// constant.
TEST(WorldNew, SeedsTheWorldAndThePlayer) {
    const World w = World::create(0, plain_profile());
    // This is read after the first wave has been spawned, so an extra draw from w.rng while the
    // world is built would show up here.
    EXPECT_EQ(w.rng, rng::GOLDEN);
    EXPECT_EQ(w.seed, 0u);
    ASSERT_FALSE(w.fighters.empty());
    const Fighter& p = w.fighters[0];
    // The expected fighter is rebuilt from the player's own stats and mind, so the comparisons
    // that follow test just what fresh derives from the random seed: the stream's state, the
    // temper, the intent timer and the reaction jitter.
    const Fighter want = Fighter::fresh(0, 40.0f, p.stats, p.mind, 0xD1B54A32D192ED03ULL);
    EXPECT_EQ(p.rng, want.rng);
    EXPECT_EQ(p.temper, want.temper);
    EXPECT_EQ(p.intent_ticks, want.intent_ticks);
    EXPECT_EQ(p.reaction_jitter, want.reaction_jitter);
    EXPECT_EQ(p.x, 40.0f);
    EXPECT_EQ(p.side, 0);
    EXPECT_EQ(w.stage, 1u);
    EXPECT_EQ(w.wave, 0u);
    EXPECT_EQ(w.tick, 0u);
    EXPECT_EQ(w.phase, FightPhase::Fighting);
    EXPECT_EQ(w.ground_set, 0);
    EXPECT_EQ(w.fade, 0);
    EXPECT_TRUE(w.arena.platforms_on);
    EXPECT_EQ(w.arena.edges.size(), 10u);
    EXPECT_EQ(w.position, device::Position{});
    EXPECT_EQ(w.potion_flight, fighter::NO_POTION);
    // the first wave is spawned, and every fighter has its two slots
    EXPECT_GE(w.fighters.size(), 2u);
    EXPECT_EQ(w.forced.size(), w.fighters.size());
    EXPECT_EQ(w.seen.size(), w.fighters.size());
    EXPECT_EQ(w.target, 1u);
    // The serial counts the player too: a first wave of one enemy leaves it at 2.
    EXPECT_EQ(w.spawn_serial, w.fighters.size());
}

// A profile may arrive with zeros, while stages count from 1, so create has to lift both records
// before anything reads them.
TEST(WorldNew, RaisesABestStageOfZero) {
    Profile p = plain_profile();
    p.best_stage = 0;
    p.stage_record = 0;
    const World w = World::create(7, p);
    EXPECT_EQ(w.profile.best_stage, 1u);
    EXPECT_GE(w.profile.stage_record, 1u);
}

// Zero uses means different things by kind: a sword does not wear out by uses and is handed over
// with 0, while a grenade, pistol or rifle needs at least one use left.
TEST(WorldNew, HandsOverTheProfilesHeldItemWhenItIsUsable) {
    struct Case {
        std::string name;
        std::optional<Held> held;
        bool given;
    };
    const Case cases[] = {
        {"a sword always", Held{ItemKind::IronSword, 0, 0, 0, false}, true},
        {"a grenade with no uses stays behind", Held{ItemKind::Grenade, 0, 0, 0, false}, false},
        {"a grenade with a use", Held{ItemKind::Grenade, 1, 0, 0, false}, true},
        {"a pistol with rounds", Held{ItemKind::Pistol, 4, 0, 0, false}, true},
        {"an empty rifle stays behind", Held{ItemKind::Rifle, 0, 0, 0, false}, false},
        {"nothing", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Profile p = plain_profile();
        p.held = c.held;
        const World w = World::create(3, p);
        // The whole optional is compared, so an item that is handed over must keep its count (the
        // pistol still has 4), and one that is refused must leave the hand empty.
        EXPECT_EQ(w.fighters[0].held, c.given ? c.held : std::nullopt);
    }
}

// The fighters are compared directly as well as by fingerprint, because the fingerprint leaves out
// some fighter fields, such as the cooldown. The third world guards against a fingerprint that
// ignores the seed.
TEST(WorldNew, SameSeedAndProfileGiveTheSameWorld) {
    const World a = World::create(99, plain_profile());
    const World b = World::create(99, plain_profile());
    EXPECT_EQ(a.fingerprint(), b.fingerprint());
    EXPECT_EQ(a.fighters, b.fighters);
    EXPECT_NE(a.fingerprint(), World::create(100, plain_profile()).fingerprint());
}

// Stage 0 is taken as stage 1, and the two worlds must match in full, not just in their stage
// number. Starting at stage 9 also lifts both records to 9, as if the player had got there.
TEST(WorldNew, AtStageZeroIsStageOneAndAHigherStageRaisesTheRecords) {
    const World one = World::at_stage(5, plain_profile(), 1);
    const World zero = World::at_stage(5, plain_profile(), 0);
    EXPECT_EQ(zero.stage, 1u);
    EXPECT_EQ(zero.fingerprint(), one.fingerprint());
    EXPECT_EQ(zero.fighters, one.fighters);

    const World w = World::at_stage(5, plain_profile(), 9);
    EXPECT_EQ(w.stage, 9u);
    EXPECT_EQ(w.profile.best_stage, 9u);
    EXPECT_EQ(w.profile.stage_record, 9u);
    EXPECT_EQ(w.ground_set, stage::ground_set_for(5, 9));
    EXPECT_EQ(w.prev_ground_set, w.ground_set);  // a world that has not ticked changes without a fade
    EXPECT_EQ(w.fade, 0);
}

TEST(WorldSparring, TwoEqualFightersFaceEachOther) {
    const World w = World::sparring_world(11);
    ASSERT_EQ(w.fighters.size(), 2u);
    EXPECT_EQ(w.forced.size(), 2u);
    EXPECT_EQ(w.seen.size(), 2u);
    EXPECT_TRUE(w.sparring);
    EXPECT_EQ(w.phase, FightPhase::Fighting);
    const Fighter& a = w.fighters[0];
    const Fighter& b = w.fighters[1];
    EXPECT_EQ(a.x, 40.0f);
    EXPECT_EQ(b.x, 135.0f);
    EXPECT_EQ(a.y, 11.0f);
    EXPECT_EQ(b.y, 11.0f);
    EXPECT_TRUE(a.on_ground && b.on_ground);
    EXPECT_EQ(a.facing, 1);
    EXPECT_EQ(b.facing, -1);
    EXPECT_EQ(a.side, 0);
    EXPECT_EQ(b.side, 1);
    EXPECT_EQ(a.stats, world::SPARRING_STATS);
    EXPECT_EQ(b.stats, world::SPARRING_STATS);
    EXPECT_EQ(a.mind.book, combos::ComboBook::full());
    EXPECT_FLOAT_EQ(a.mind.error_chance, 0.08f);
    EXPECT_FLOAT_EQ(b.mind.dodge_bias, 0.5f);
    // Each fighter gets its own stream from the one world seed. The partner's constant is twice
    // the player's, cut to 64 bits: 2 * 0xD1B54A32D192ED03 is 0x1A36A9465A325DA06, and without the
    // carry that is 0xA36A9465A325DA06. With equal constants the two would draw the same numbers.
    EXPECT_EQ(a.rng, Fighter::fresh(0, 40.0f, a.stats, a.mind, rng::mix(11, 0xD1B54A32D192ED03ULL)).rng);
    EXPECT_EQ(b.rng, Fighter::fresh(1, 135.0f, b.stats, b.mind, rng::mix(11, 0xA36A9465A325DA06ULL)).rng);
    EXPECT_FALSE(a.held);
    // The practice world takes no profile from the caller but makes its own, with ground seed 1.
    EXPECT_EQ(w.profile.ground_seed, 1u);
}

// sync_player recomputes the player's stats from the profile and then fits the current values to
// them: hp is scaled with its maximum, stamina is only capped. The reference p stays valid because
// the fighter list is not resized.
TEST(WorldSync, SyncPlayerKeepsTheShareOfHp) {
    World w = World::create(1, plain_profile());
    Fighter& p = w.fighters[0];
    ASSERT_EQ(p.stats.max_hp, 100.0f);
    p.hp = 50.0f;
    p.stamina = 140.0f;
    w.profile.upgrades.hp = 1;  // max hp 108
    w.sync_player();
    EXPECT_FLOAT_EQ(p.stats.max_hp, 108.0f);
    // 50 of 100 is half, and half of 108 is 54. Keeping the plain 50 would make an upgrade lower
    // the player's share of health.
    EXPECT_FLOAT_EQ(p.hp, 54.0f);
    EXPECT_EQ(p.stamina, 140.0f);
    // a nearly dead fighter keeps at least 1 hp
    p.hp = 0.001f;
    // The maximum is 108 before and after this call, so the share alone would leave hp at 0.001;
    // the floor lifts it to 1.
    w.sync_player();
    EXPECT_EQ(p.hp, 1.0f);
    // stamina comes down to a lower maximum
    p.stamina = 500.0f;
    w.sync_player();
    EXPECT_EQ(p.stamina, p.stats.max_stamina);
}

// The lists forced and seen run parallel to fighters by index. Whoever adds or removes fighters
// directly must call sync_slots before the next use: it appends empty slots or cuts from the end,
// and leaves the remaining slots as they were.
TEST(WorldSync, SlotsFollowTheFighterList) {
    World w = World::sparring_world(2);
    w.forced[1] = fighter::Input::neutral();
    w.fighters.push_back(w.fighters[1]);
    w.sync_slots();
    EXPECT_EQ(w.forced.size(), 3u);
    EXPECT_EQ(w.seen.size(), 3u);
    EXPECT_EQ(w.forced[2], std::nullopt);
    EXPECT_EQ(w.forced[1], fighter::Input::neutral());
    w.fighters.resize(1);
    w.sync_slots();
    EXPECT_EQ(w.forced.size(), 1u);
    EXPECT_EQ(w.seen.size(), 1u);
}

// The mastery on the fighter is a copy worked out from the held item and the profile's experience,
// so it must be synced after either changes. With an empty hand or a gun it is cleared, or the
// sword's bonus would stay on after the switch.
TEST(WorldSync, WeaponMasteryFollowsTheHeldMeleeWeapon) {
    World w = World::create(4, plain_profile());
    w.sync_weapon_mastery();
    EXPECT_FALSE(w.fighters[0].weapon_mastery);
    w.fighters[0].held = Held{ItemKind::IronSword, 0, 0, 0, false};
    w.profile.weapon_xp[ItemKind::IronSword] = 1000000;
    w.sync_weapon_mastery();
    ASSERT_TRUE(w.fighters[0].weapon_mastery);
    EXPECT_EQ(w.fighters[0].weapon_mastery->kind, ItemKind::IronSword);
    EXPECT_EQ(w.fighters[0].weapon_mastery->dots, mastery::by_combo(ItemKind::IronSword, 1000000));
    w.fighters[0].held = Held{ItemKind::Pistol, 3, 0, 0, false};
    w.sync_weapon_mastery();
    EXPECT_FALSE(w.fighters[0].weapon_mastery);
}

// Each case changes a fresh copy of the base world, so no change can hide behind an earlier one. A
// field newly added to the digest belongs in this list, and it also moves the golden values of the
// scripted run.
TEST(WorldFingerprint, ChangesWithAnyFieldItDigests) {
    const World base = World::create(21, plain_profile());
    struct Case {
        std::string name;
        std::function<void(World&)> change;
    };
    const Case cases[] = {
        {"a fighter's x", [](World& w) { w.fighters[1].x += 0.5f; }},
        {"a fighter's hp", [](World& w) { w.fighters[0].hp -= 1.0f; }},
        {"a fighter's state", [](World& w) { w.fighters[0].state = FighterState::Block; }},
        {"an attack's frame", [](World& w) { w.fighters[0].state = FighterState::Attack; w.fighters[0].frame = 3; }},
        {"a held item", [](World& w) { w.fighters[0].held = Held{ItemKind::Stick, 0, 0, 0, false}; }},
        {"a heal trickle", [](World& w) { w.fighters[0].heal.add(5.0f, 10); }},
        {"a carried potion", [](World& w) { w.fighters[1].carried_potion = 2; }},
        {"the tick", [](World& w) { w.tick += 1; }},
        {"the phase", [](World& w) { w.phase = FightPhase::Cleared; }},
        {"the coins banked", [](World& w) { w.profile.coins = money::Money{5}; }},
        {"a potion stocked", [](World& w) { w.profile.strength_potions = 1; }},
        {"a coin on the ground", [](World& w) { w.coins.emplace_back(); }},
        {"a drop carry", [](World& w) { w.drop_carry = 3; }},
        {"a ground item", [](World& w) { w.items.emplace_back(); }},
        {"a projectile", [](World& w) { w.shots.emplace_back(); }},
        {"the fade", [](World& w) { w.fade = 10; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = base;
        c.change(w);
        EXPECT_NE(w.fingerprint(), base.fingerprint());
    }
    // What the world does not show leaves it alone.
    World w = base;
    // Both fields are changed before one comparison, so the check fails if either of them enters
    // the digest.
    w.position.margin = 30;
    w.fighters[0].cooldown = 9;
    EXPECT_EQ(w.fingerprint(), base.fingerprint());
}

TEST(WorldQueries, CountStandingEnemiesAndThoseInReach) {
    World w = World::sparring_world(6);
    EXPECT_EQ(w.alive_enemies(), 1u);
    EXPECT_EQ(w.foes_in_reach(), 0u);  // 95 apart
    EXPECT_FALSE(w.field_clear(0));
    EXPECT_FALSE(w.field_clear(1));
    // 45 apart at the same height is within reach and 95 is not; the exact limit lies between and
    // is not fixed here. Height counts separately: 24 higher at the same distance is out of reach
    // again.
    w.fighters[1].x = w.fighters[0].x + 45.0f;
    EXPECT_EQ(w.foes_in_reach(), 1u);
    w.fighters[1].y = w.fighters[0].y + 24.0f;
    EXPECT_EQ(w.foes_in_reach(), 0u);
    // A withdrawn enemy is still in the fighter list but no longer counts as standing, so the
    // player's field is clear before the list shrinks.
    w.fighters[1].withdrawn = true;
    EXPECT_EQ(w.alive_enemies(), 0u);
    EXPECT_TRUE(w.field_clear(0));
    EXPECT_FALSE(w.field_clear(1));  // an enemy never has a clear field
    w.fighters.resize(1);
    EXPECT_EQ(w.alive_enemies(), 0u);
    EXPECT_TRUE(w.field_clear(0));
}

TEST(WorldStep, FightUntilEndWithNoStepsIsUndecided) {
    World w = World::sparring_world(8);
    // The result is 0 when the player won, 1 when the partner did, and 2 when the steps ran out
    // first.
    EXPECT_EQ(w.fight_until_end(0), 2);
    EXPECT_EQ(w.tick, 0u);
}

// Index 0 is the player, so enemy i comes from planned entry i - 1. A wave may plan more enemies
// than stand in the arena at once, so the loop runs over the fighters and not over the plan.
TEST(WorldWaves, EnemiesSpawnAwayFromThePlayerWithTheirPlannedSelves) {
    for (std::uint64_t seed : {1ULL, 77ULL, 0xBEEFULL}) {
        for (std::uint32_t st : {1u, 3u, 12u}) {
            SCOPED_TRACE(std::to_string(seed) + " stage " + std::to_string(st));
            const World w = World::at_stage(seed, plain_profile(), st);
            ASSERT_GE(w.fighters.size(), 2u);
            EXPECT_LE(w.fighters.size(), 4u);  // at most 3 at once
            const auto& planned = w.plan.waves[0];
            for (std::size_t i = 1; i < w.fighters.size(); ++i) {
                const Fighter& e = w.fighters[i];
                EXPECT_EQ(e.side, 1);
                EXPECT_GE(e.x, 10.0f);
                EXPECT_LE(e.x, 165.0f);
                // With the player at 40, the limits leave 10 to 16 and 64 to 165 as places to
                // spawn. The small tolerance allows for float rounding at exactly 24.
                EXPECT_GE(std::fabs(e.x - w.fighters[0].x), 24.0f - 1e-4f);
                EXPECT_EQ(e.facing, e.x < w.fighters[0].x ? 1 : -1);
                EXPECT_EQ(e.enemy_id, planned[i - 1].id);
                // Stage 1 halves the enemies' health: a planned maximum of 80 becomes 40. Current
                // hp must equal the scaled maximum, or enemies would start above it.
                const float scale = st == 1 ? 0.5f : 1.0f;
                EXPECT_FLOAT_EQ(e.stats.max_hp, planned[i - 1].stats.max_hp * scale);
                EXPECT_EQ(e.hp, e.stats.max_hp);
                if (planned[i - 1].item) {
                    ASSERT_TRUE(e.held);
                    EXPECT_EQ(e.held->kind, *planned[i - 1].item);
                }
            }
            EXPECT_EQ(w.forced.size(), w.fighters.size());
            EXPECT_EQ(w.seen.size(), w.fighters.size());
        }
    }
}

TEST(WorldWaves, AGroundSetChangeInARunningWorldFadesAndDropsFightersFromRaisedPlatforms) {
    World w = World::create(1, plain_profile());
    // A world at tick 0 switches its ground without a fade, so the tick must be past 0 for the
    // fade to start.
    w.tick = 10;
    Fighter& p = w.fighters[0];
    p.x = 30.0f;
    p.y = 36.0f;
    p.platform = 1;
    w.items.push_back(world::GroundItem{});
    w.items.back().x = 30.0f;
    w.items.back().y = 36.2f;
    w.items.back().resting = true;
    // The new set has its platforms off, so what stood on platform 1 loses its support. The
    // fighter must go to the air state and the item must stop resting, or both would hang where
    // the platform was.
    w.change_ground_set(5);
    EXPECT_EQ(w.ground_set, 1);
    EXPECT_EQ(w.prev_ground_set, 0);
    EXPECT_EQ(w.fade, 120);
    EXPECT_FALSE(w.arena.platforms_on);
    EXPECT_FALSE(p.on_ground);
    EXPECT_EQ(p.platform, fighter::NO_PLATFORM);
    EXPECT_EQ(p.state, FighterState::Air);
    EXPECT_FALSE(w.items.back().resting);
    // the same set again changes nothing
    w.fade = 7;
    // In this world 5 and 6 both give set 1. The fade is put at 7 beforehand because a repeated
    // change would set it back to 120.
    w.change_ground_set(6);
    EXPECT_EQ(w.fade, 7);
}

TEST(WorldItems, PilesMergeUpToTheirCapAndOtherItemsAreDroppedFirst) {
    World w = World::sparring_world(3);
    w.sparring = false;  // the player's hand is mirrored in the profile outside practice
    w.give(0, Held{ItemKind::Stone, 3, 0, 0, false});
    w.give(0, Held{ItemKind::Stone, 4, 0, 0, false});
    // 3 and 4 stones make 7, but a pile holds 5. The 2 left over are lost, not laid on the ground,
    // as the empty item list shows.
    EXPECT_EQ(w.fighters[0].held->uses, 5);
    EXPECT_TRUE(w.items.empty());
    EXPECT_EQ(w.profile.held, w.fighters[0].held);
    // A different kind cannot merge, so the stones leave the hand first and keep their count of 5
    // on the ground.
    w.give(0, Held{ItemKind::IronSword, 0, 0, 0, false});
    EXPECT_EQ(w.fighters[0].held->kind, ItemKind::IronSword);
    ASSERT_EQ(w.items.size(), 1u);
    EXPECT_EQ(w.items[0].kind, ItemKind::Stone);
    EXPECT_EQ(w.items[0].uses, 5);
    // Owner 0 is the player and is not the same as no owner, which is what an item fallen from the
    // rain has.
    EXPECT_EQ(w.items[0].owner, std::optional<std::uint64_t>{0});
    EXPECT_FALSE(w.items[0].spent);
    EXPECT_FLOAT_EQ(w.items[0].y, w.fighters[0].y + 12.0f);
    EXPECT_EQ(w.give(9, Held{ItemKind::Stick, 0, 0, 0, false}), 0);  // out of range: nothing
    w.drop_held(1);                                                    // an empty hand: nothing
    EXPECT_EQ(w.items.size(), 1u);
}

}  // namespace
