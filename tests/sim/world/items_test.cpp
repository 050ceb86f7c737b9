// Items on the ground and in hand: automatic drops, physics and sinking, boomerang flights, pickups and
// the weapon swap, piles, what the AI sees, and the bound of the item list.
#include <gtest/gtest.h>

#include <string>

#include "sim/world/world_state.hpp"

namespace {

using fighter::FighterState;
using items::Held;
using items::ItemKind;
using world::GroundItem;
using world::StepEvents;
using world::World;

// The player alone, standing at (40, 11), empty-handed, in a running stage-1 world.
World lone_world() {
    profile::Profile p;
    p.ground_seed = 42;
    World w = World::create(3, p);
    w.fighters.resize(1);
    w.sync_slots();
    w.fighters[0].held.reset();
    // The held item is kept in the profile as well as on the fighter, so both are emptied; a
    // pickup writes both.
    w.profile.held.reset();
    w.items.clear();
    return w;
}

// The default age of 100 is past both pickup waits, 9 ticks and 44 for the owner, so the item can
// be taken in the first step.
GroundItem resting_item(ItemKind k, float x, std::uint16_t age = 100, std::uint8_t uses = 0) {
    GroundItem it;
    it.kind = k;
    it.x = x;
    it.y = 11.0f;
    it.uses = uses;
    it.ground_age = age;
    it.resting = true;
    return it;
}

// The events are thrown away; a test that checks the pickup counts passes its own StepEvents to
// step_items().
void tick(World& w, int n = 1) {
    StepEvents ev;
    for (int t = 0; t < n; ++t) w.step_items(ev);
}

TEST(ItemPickup, OwnersWaitLongerThanOthers) {
    struct Case {
        const char* name;
        std::optional<std::uint64_t> owner;
        int first_tick;  // the item step in which it is taken
    };
    // The age goes up before it is compared, so an item dropped at age 0 is 45 on the 45th step,
    // over 44, and goes back to its owner then; for others the 10th step is the first over 9.
    const Case cases[] = {
        {"its own drop", 0, 45},   // ground age over 44
        {"another's drop", 3, 10},  // over 9
        {"nobody's", std::nullopt, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = lone_world();
        GroundItem it = resting_item(ItemKind::Knife, 42.0f, 0);
        it.owner = c.owner;
        w.items.push_back(it);
        tick(w, c.first_tick - 1);
        EXPECT_FALSE(w.fighters[0].held);
        StepEvents ev;
        w.step_items(ev);
        ASSERT_TRUE(w.fighters[0].held);
        EXPECT_EQ(w.fighters[0].held->kind, ItemKind::Knife);
        EXPECT_EQ(ev.weapon_pickups, 1);
        // The pickup must reach the profile in the same step, so that its hand and the fighter's
        // hand agree.
        EXPECT_EQ(w.profile.held, w.fighters[0].held);
        EXPECT_TRUE(w.items.empty());
    }
}

TEST(ItemPickup, OnlyStandingFightersWithinReachPickUp) {
    struct Case {
        const char* name;
        float dx, dy;
        FighterState state;
        bool on_ground;
        bool taken;
    };
    // The reach is a box, not a circle: 7 across and 6 up together are taken, while 7.5 across or
    // 6.5 up alone is too far.
    const Case cases[] = {
        {"at hand", 7.0f, 6.0f, FighterState::Idle, true, true},
        {"too far across", 7.5f, 0.0f, FighterState::Idle, true, false},
        {"too far up", 0.0f, 6.5f, FighterState::Idle, true, false},
        {"blocking", 0.0f, 0.0f, FighterState::Block, true, true},
        {"attacking", 0.0f, 0.0f, FighterState::Attack, true, false},
        {"in the air", 0.0f, 0.0f, FighterState::Air, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = lone_world();
        GroundItem it = resting_item(ItemKind::Stick, 40.0f + c.dx);
        it.y = 11.0f + c.dy;
        w.items.push_back(it);
        w.fighters[0].state = c.state;
        w.fighters[0].on_ground = c.on_ground;
        tick(w);
        EXPECT_EQ(w.fighters[0].held.has_value(), c.taken);
    }
}

TEST(ItemPickup, PilesGrowToTheirCapAndNoFurther) {
    World w = lone_world();
    w.give(0, Held{ItemKind::Stone, 4, 0, 0, false});
    // 4 held and 3 on the ground would make 7; the pile stops at 5 and the whole ground item is
    // gone, the 2 left over with it.
    w.items.push_back(resting_item(ItemKind::Stone, 41.0f, 100, 3));
    tick(w);
    EXPECT_EQ(w.fighters[0].held->uses, 5);
    EXPECT_TRUE(w.items.empty());
    // a full pile takes no more; another kind is not taken either
    w.items.push_back(resting_item(ItemKind::Stone, 41.0f, 100, 2));
    w.items.push_back(resting_item(ItemKind::Banana, 41.0f, 100, 2));
    tick(w);
    EXPECT_EQ(w.fighters[0].held->uses, 5);
    EXPECT_EQ(w.items.size(), 2u);
    // a lit grenade never joins a pile
    World g = lone_world();
    g.give(0, Held{ItemKind::Grenade, 1, 0, 0, false});
    GroundItem lit = resting_item(ItemKind::Grenade, 41.0f, 100, 1);
    lit.fuse = 50;
    g.items.push_back(lit);
    tick(g);
    EXPECT_EQ(g.fighters[0].held->uses, 1);
}

TEST(ItemPickup, ASwapTakesTheStrongestWeaponWorthIt) {
    World w = lone_world();
    w.give(0, Held{ItemKind::Stick, 0, 0, 0, false});
    w.items.push_back(resting_item(ItemKind::Bottle, 41.0f));  // weaker: ignored
    w.items.push_back(resting_item(ItemKind::IronSword, 42.0f));
    // The strongest lies furthest away of the three, so taking the first or the nearest item would
    // fail here.
    w.items.push_back(resting_item(ItemKind::DiamondSword, 43.0f));
    StepEvents ev;
    w.step_items(ev);
    EXPECT_EQ(w.fighters[0].held->kind, ItemKind::DiamondSword);
    EXPECT_EQ(ev.weapon_pickups, 1);
    ASSERT_EQ(w.items.size(), 3u);
    EXPECT_EQ(w.items.back().kind, ItemKind::Stick);  // dropped in its place
    EXPECT_EQ(w.items.back().owner, std::optional<std::uint64_t>{0});
    // holding the diamond sword, the iron sword is no longer worth a swap
    w.items.pop_back();
    // 60 steps outlast both pickup waits, so a refusal here is a matter of worth and not of age.
    tick(w, 60);
    EXPECT_EQ(w.fighters[0].held->kind, ItemKind::DiamondSword);
}

TEST(ItemPickup, BetweenFightsThePlayerTakesOnlyTheDearestItem) {
    World w = lone_world();
    w.phase = world::FightPhase::Cleared;
    w.items.push_back(resting_item(ItemKind::Stick, 41.0f));
    w.items.push_back(resting_item(ItemKind::DiamondSword, 120.0f));
    EXPECT_TRUE(w.weapon_to_fetch());
    tick(w);
    EXPECT_FALSE(w.fighters[0].held);  // walks past the cheap stick
    // Moving the player to 121 brings the sword at 120 within reach; distance alone held up the
    // pickup.
    w.fighters[0].x = 121.0f;
    tick(w);
    ASSERT_TRUE(w.fighters[0].held);
    EXPECT_EQ(w.fighters[0].held->kind, ItemKind::DiamondSword);
    // while fighting it takes what lies at hand
    World f = lone_world();
    f.items = w.items;
    f.items.push_back(resting_item(ItemKind::Stick, 41.0f));
    f.items.push_back(resting_item(ItemKind::DiamondSword, 120.0f));
    tick(f);
    ASSERT_TRUE(f.fighters[0].held);
    EXPECT_EQ(f.fighters[0].held->kind, ItemKind::Stick);
}

TEST(ItemDrops, UsedUpFallenAndAbsentFightersLetGo) {
    struct Case {
        const char* name;
        Held held;
        FighterState state;
        bool present;
        bool dropped;
        bool spent;
    };
    // uses at 0 means empty for a gun but nothing for a sword. An empty gun stays in hand while
    // the attack is still running, and is marked spent when it is let go; a sword that falls is
    // not.
    const Case cases[] = {
        {"an empty gun", {ItemKind::Pistol, 0, 0, 0, false}, FighterState::Idle, true, true, true},
        {"an empty gun while firing", {ItemKind::Pistol, 0, 0, 0, false}, FighterState::Attack, true, false, false},
        {"a loaded gun", {ItemKind::Pistol, 3, 0, 0, false}, FighterState::Idle, true, false, false},
        {"a sword", {ItemKind::IronSword, 0, 0, 0, false}, FighterState::Idle, true, false, false},
        {"a sword, knocked down", {ItemKind::IronSword, 0, 0, 0, false}, FighterState::Down, true, true, false},
        {"a sword, out of the fight", {ItemKind::IronSword, 0, 0, 0, false}, FighterState::Idle, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = lone_world();
        w.fighters[0].held = c.held;
        w.fighters[0].state = c.state;
        w.fighters[0].present = c.present;
        tick(w);
        EXPECT_EQ(!w.fighters[0].held, c.dropped);
        // The item stays on the list in the step that drops it: a fighter standing over it does
        // not take it straight back.
        ASSERT_EQ(w.items.size(), c.dropped ? 1u : 0u);
        if (c.dropped) {
            EXPECT_EQ(w.items[0].spent, c.spent);
        }
    }
}

TEST(ItemPhysics, ItemsLandRestAndSinkAway) {
    World w = lone_world();
    // An absent fighter picks nothing up, so the items are left to physics alone.
    w.fighters[0].present = false;
    GroundItem gun;
    gun.kind = ItemKind::Pistol;
    gun.spent = true;
    gun.x = 100.0f;
    gun.y = 30.0f;  // falls to the ground (under the high platform's 54, beside the raised ones)
    gun.vx = 0.5f;
    // The thrower, damage and lingering fields belong to the flight; all three must be gone once
    // the gun rests, or an item lying still could go on counting as a missile.
    gun.thrower = 1;
    gun.damage = 9.0f;
    gun.lingering = true;
    w.items.push_back(gun);
    int t = 0;
    while (!w.items[0].resting && t < 200) {
        tick(w);
        ++t;
    }
    ASSERT_TRUE(w.items[0].resting);
    EXPECT_EQ(w.items[0].sink, 1);  // a spent item starts sinking the tick it rests
    EXPECT_FALSE(w.items[0].thrower);
    EXPECT_FALSE(w.items[0].damage);
    EXPECT_FALSE(w.items[0].lingering);
    tick(w, 22);
    ASSERT_EQ(w.items.size(), 1u);
    EXPECT_EQ(w.items[0].sink, 23);
    tick(w);
    EXPECT_TRUE(w.items.empty());  // gone after 24 ticks of sinking

    // an unspent item lies 899 ticks, then sinks for 24
    w.items.push_back(resting_item(ItemKind::Stick, 100.0f, 0));
    // Step 900 is the first to sink it, at count 1, and 23 more bring it to 24, so an untouched
    // item is gone after 923 steps.
    tick(w, 899);
    EXPECT_EQ(w.items[0].sink, 0);
    tick(w);
    EXPECT_EQ(w.items[0].sink, 1);
    tick(w, 23);
    EXPECT_TRUE(w.items.empty());

    // a lit grenade never sinks while it lies; an item that falls out of the arena sinks at once
    GroundItem lit = resting_item(ItemKind::Grenade, 100.0f, 0, 1);
    lit.fuse = 3;
    // A rest age far over the 900 steps of an ordinary item shows that the lit fuse holds off the
    // sinking.
    lit.rest_age = 5000;
    w.items.push_back(lit);
    GroundItem lost;
    lost.x = 180.0f;  // kept within the walls: x 172
    lost.y = -29.9f;
    w.items.push_back(lost);
    tick(w);
    ASSERT_EQ(w.items.size(), 1u);
    EXPECT_EQ(w.items[0].kind, ItemKind::Grenade);
    EXPECT_EQ(w.items[0].sink, 0);
}

TEST(ItemBoomerang, ReturnsToAnEmptyHandOrFallsPastTheThrower) {
    struct Case {
        const char* name;
        bool hand_full;
        bool caught;
    };
    const Case cases[] = {{"caught", false, true}, {"the thrower picked something up", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = lone_world();
        if (c.hand_full) w.fighters[0].held = Held{ItemKind::Stick, 0, 0, 0, false};
        GroundItem b;
        b.kind = ItemKind::Boomerang;
        b.uses = 0;
        b.x = 46.0f;
        b.y = 27.0f;
        b.vx = 3.0f;
        b.boomerang = world::BoomerangFlight{0, 7, 0, 1, 0, 0};
        w.items.push_back(b);
        float furthest = 0.0f;
        std::uint8_t caught = 0;
        int t = 0;
        // The empty check must come before items[0] is read, since a catch removes the item. The
        // loop also ends when the flight does, with the item still on the list.
        for (; t < 200 && !w.items.empty() && w.items[0].boomerang; ++t) {
            StepEvents ev;
            w.step_items(ev);
            caught += ev.pickups;
            if (!w.items.empty()) furthest = std::max(furthest, w.items[0].x);
        }
        EXPECT_GT(furthest, 70.0f);  // it went out and came back
        if (c.caught) {
            EXPECT_TRUE(w.items.empty());
            EXPECT_EQ(caught, 1);
            // It flew with uses 0 and is back in the hand as a count of 1.
            EXPECT_EQ(w.fighters[0].held, (Held{ItemKind::Boomerang, 1, 0, 0, false}));
        } else {
            ASSERT_EQ(w.items.size(), 1u);
            EXPECT_FALSE(w.items[0].boomerang);
            // 24 past the thrower at 40 is x 16; the extra 4 leaves room around the step in which
            // the flight ends.
            EXPECT_LT(w.items[0].x, 40.0f - 24.0f + 4.0f);  // fell once 24 past the thrower
            EXPECT_LE(w.items[0].vy, 0.0f);  // its flight ended and it drops
            EXPECT_EQ(w.fighters[0].held->kind, ItemKind::Stick);
        }
    }
}

TEST(ItemQueries, SpotsPeelsAndWhatIsWorthFetching) {
    World w = lone_world();
    w.items.push_back(resting_item(ItemKind::Knife, 100.0f, 5));  // too young to take
    w.items.push_back(resting_item(ItemKind::Knife, 110.0f, 50));
    GroundItem lit = resting_item(ItemKind::Grenade, 120.0f, 2, 1);
    lit.fuse = 40;
    w.items.push_back(lit);
    GroundItem flying;
    flying.kind = ItemKind::Stone;
    flying.x = 130.0f;
    flying.y = 40.0f;
    w.items.push_back(flying);
    // A peel is left out of item_spots() and is listed by own_peels() for its owner, up to a rest
    // age of 600; the second copy, at 601, is already too old.
    GroundItem peel = resting_item(ItemKind::Banana, 140.0f, 300);
    peel.peel = true;
    peel.owner = 0;
    peel.rest_age = 600;
    w.items.push_back(peel);
    peel.rest_age = 601;
    w.items.push_back(peel);
    const std::vector<world::ItemSpot> spots = w.item_spots(0);
    ASSERT_EQ(spots.size(), 3u);
    // A spot gives x, y, fuse, kind and whether it may be picked up now. The knife of age 5 is
    // left out, being under the wait of 9, while the lit grenade is listed despite its age of 2.
    EXPECT_EQ(spots[0], (world::ItemSpot{110.0f, 11.0f, 0, ItemKind::Knife, true}));
    EXPECT_EQ(spots[1], (world::ItemSpot{120.0f, 11.0f, 40, ItemKind::Grenade, false}));
    EXPECT_EQ(spots[2], (world::ItemSpot{130.0f, 40.0f, 0, ItemKind::Stone, false}));
    EXPECT_EQ(w.own_peels(0), (std::vector<fighter::Spot>{{140.0f, 11.0f}}));
    EXPECT_TRUE(w.own_peels(1).empty());

    EXPECT_TRUE(w.weapon_to_fetch());  // an empty hand: the knife
    w.fighters[0].held = Held{ItemKind::Knife, 0, 0, 0, false};
    EXPECT_FALSE(w.weapon_to_fetch());  // nothing better than a knife
    w.items.push_back(resting_item(ItemKind::Zweihander, 20.0f, 50));
    EXPECT_TRUE(w.weapon_to_fetch());
    // A loaded gun in hand keeps its holder from going for even the Zweihander, which a knife
    // holder would fetch.
    w.fighters[0].held = Held{ItemKind::Pistol, 5, 0, 0, false};
    EXPECT_FALSE(w.weapon_to_fetch());
    w.fighters[0].present = false;
    // The hand is emptied so that absence is the one reason left for the refusal.
    w.fighters[0].held.reset();
    EXPECT_FALSE(w.weapon_to_fetch());
}

TEST(ItemBound, AFullListPushesOutTheOldestItemAtRest) {
    World w = lone_world();
    GroundItem flying;
    flying.kind = ItemKind::Stone;
    flying.y = 50.0f;
    w.add_item(flying);
    for (std::size_t k = 0; k < world::GROUND_ITEM_CAP + 20; ++k) {
        GroundItem it = resting_item(ItemKind::Stick, static_cast<float>(k % 170));
        // uses serves as a serial number to tell the sticks apart. It holds one byte, so the last
        // number, GROUND_ITEM_CAP + 19, must stay under 256 for the check on it to hold.
        it.uses = static_cast<std::uint8_t>(k);
        w.add_item(it);
        ASSERT_LE(w.items.size(), world::GROUND_ITEM_CAP);
    }
    EXPECT_EQ(w.items.size(), world::GROUND_ITEM_CAP);
    EXPECT_FALSE(w.items[0].resting);  // the item in the air stays
    // GROUND_ITEM_CAP + 21 items are added in all, so 21 must go: sticks 0 to 20, which leaves
    // stick 21 as the oldest.
    EXPECT_EQ(w.items[1].uses, 21);    // the 21 oldest at rest made room
    EXPECT_EQ(w.items.back().uses, world::GROUND_ITEM_CAP + 19);
}

}  // namespace
