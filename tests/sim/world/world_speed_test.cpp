// world step, second shares and swings: a fighter under a speed potion runs its attack twice as fast,
// and melee weapon swings are counted once per attack, brightsabers apart with their grade.
#include <gtest/gtest.h>

#include <optional>

#include "sim/world/world_state.hpp"

namespace {

using fighter::Input;
using items::ItemKind;
using moves::MoveId;
using S = fighter::FighterState;
using world::World;

Input strike(MoveId m) {
    Input in;
    in.attack = m;
    return in;
}

TEST(WorldSpeed, ASpedUpFighterAttacksAtTwiceThePace) {
    struct Case {
        std::uint16_t speed_ticks;
        std::uint8_t frame_after_three;
    };
    const Case cases[] = {{0, 3}, {100, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed_ticks);
        World w = World::sparring_world(3);
        w.fighters[0].speed_ticks = c.speed_ticks;
        w.forced[0] = strike(MoveId::Jab);
        for (int i = 0; i < 3; ++i) w.step();
        EXPECT_EQ(w.fighters[0].state, S::Attack);
        EXPECT_EQ(w.fighters[0].frame, c.frame_after_three);
    }
}

// The second share acts on this tick's input toward the same x as the first: a sped-up fighter that
// turned to its foe does not turn away when the foe flies past it later in the same tick.
TEST(WorldSpeed, TheSecondShareFacesTheSameXAsTheFirst) {
    struct Case {
        const char* name;
        float partner_vx;  // the partner starts 1 to the right of the player, in the air
        std::int8_t facing;
    };
    const Case cases[] = {
        {"the partner stays right", 0.0f, 1},
        {"the partner crosses to the left within the tick", -4.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = World::sparring_world(3);
        ASSERT_GE(w.fighters.size(), 2u);
        ASSERT_EQ(w.target, 1u);
        fighter::Fighter& p = w.fighters[0];
        p.speed_ticks = 100;
        p.facing = -1;
        fighter::Fighter& e = w.fighters[1];
        e.x = p.x + 1.0f;
        e.y = 60.0f;
        e.on_ground = false;
        e.platform = fighter::NO_PLATFORM;
        e.state = S::Air;
        e.vx = c.partner_vx;
        w.forced[0] = Input::neutral();
        w.forced[1] = Input::neutral();
        w.step();
        if (c.partner_vx < 0.0f) { ASSERT_LT(w.fighters[1].x, w.fighters[0].x); }
        EXPECT_EQ(w.fighters[0].facing, c.facing);
    }
}

TEST(WorldSpeed, WeaponSwingsAreCountedOncePerAttack) {
    struct Case {
        const char* name;
        std::optional<ItemKind> held;
        MoveId move;
        std::uint8_t weapon, saber, grade;
    };
    const Case cases[] = {
        {"iron sword", ItemKind::IronSword, MoveId::SwordSlash, 1, 0, 0},
        {"brightsaber", ItemKind::Brightsaber, MoveId::SwordSlash, 0, 1, 0},
        {"third brightsaber", ItemKind::BrightsaberPlus2, MoveId::SwordSlash, 0, 1, 2},
        {"a kick swings nothing", std::nullopt, MoveId::FrontKick, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = World::sparring_world(3);
        if (c.held) w.give(0, items::Held{*c.held, 0, 0, 0, false});
        w.forced[0] = strike(c.move);
        int weapon = 0;
        int saber = 0;
        std::uint8_t grade = 0;
        for (int i = 0; i < 30; ++i) {
            const world::StepEvents ev = w.step();
            weapon += ev.weapon_swings;
            saber += ev.saber_swings;
            grade = std::max(grade, ev.saber_grade);
            if (i == 0) { EXPECT_EQ(w.fighters[0].state, S::Attack); }
            w.forced[0] = Input::neutral();
        }
        EXPECT_EQ(weapon, c.weapon);
        EXPECT_EQ(saber, c.saber);
        EXPECT_EQ(grade, c.grade);
    }
}

}  // namespace
