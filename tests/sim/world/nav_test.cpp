// nav and ai::navigate: predicted flights, the power-jump search with its safety step, and the input
// that takes a fighter between platforms, down to the whole trip played through the fighter's body.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "sim/world/ai.hpp"
#include "sim/world/fighter.hpp"
#include "sim/world/nav.hpp"
#include "sim/world/stage.hpp"

namespace {

using fighter::Fighter;
using fighter::Input;
using S = fighter::FighterState;

constexpr fighter::Stats PLAIN = {100.0f, 100.0f, 1.0f, 1.0f, 1.0f};

class Nav : public ::testing::Test {
protected:
    stage::Stage st = stage::Stage::standard();

    // A fighter standing on platform p at x.
    Fighter standing(std::uint8_t p, float x) const {
        Fighter f = Fighter::fresh(0, x, PLAIN, {}, 5);
        f.platform = p;
        f.y = st.platforms[p].top;
        f.on_ground = true;
        return f;
    }

    // A fighter in the air at (x, y) with speeds (vx, vy) that left platform `from`.
    Fighter flying(std::uint8_t from, float x, float y, float vx, float vy) const {
        Fighter f = Fighter::fresh(0, x, PLAIN, {}, 5);
        f.on_ground = false;
        f.platform = stage::NO_PLATFORM;
        f.left_platform = from;
        f.state = S::Air;
        f.x = x;
        f.y = y;
        f.vx = vx;
        f.vy = vy;
        return f;
    }
};

TEST_F(Nav, FlightsLandWhereTheBodyWould) {
    // Standing still with no upward speed lands on the ground at once.
    const nav::FlightResult still = nav::fly(st, 80.0f, 11.0f, 0.0f, 0.0f, 1.0f, 80.0f, stage::NO_PLATFORM);
    EXPECT_EQ(still, (nav::FlightResult{80.0f, 1, 0}));
    // A full jump under platform 1, steering to its middle, lands on it.
    const nav::FlightResult up = nav::fly(st, 30.0f, 11.0f, 0.0f, nav::power_v(100), 1.0f, 30.0f, stage::NO_PLATFORM);
    EXPECT_EQ(up.platform, 1);
    EXPECT_TRUE(nav::lands_on(up, st.platforms[1]));
    // The same flight agrees with the shared steering tick at speed factor 1.
    stage::Flight b{30.0f, 11.0f, 0.0f, nav::power_v(100)};
    int ticks = 0;
    std::uint8_t on = stage::NO_PLATFORM;
    while (on == stage::NO_PLATFORM && ticks < nav::MAX_FLIGHT_TICKS) {
        on = stage::steer_tick(b, 30.0f, st.platforms, stage::NO_PLATFORM);
        ++ticks;
    }
    EXPECT_EQ(up, (nav::FlightResult{b.x, static_cast<std::uint16_t>(ticks), on}));
    // Steering hard at a wall stops at it.
    const nav::FlightResult wall = nav::fly(st, 10.0f, 40.0f, -3.0f, 0.0f, 1.0f, -400.0f, stage::NO_PLATFORM);
    EXPECT_EQ(wall.platform, 0);
    // It lands one tick's drift past the wall line, never farther.
    EXPECT_LE(wall.x, 6.0f);
    EXPECT_GE(wall.x, 6.0f - stage::AIR_ACCEL);
    // A slower fighter steers less far in the same time.
    const nav::FlightResult slow = nav::fly(st, 80.0f, 11.0f, 0.0f, 5.0f, 0.5f, 170.0f, stage::NO_PLATFORM);
    const nav::FlightResult fast = nav::fly(st, 80.0f, 11.0f, 0.0f, 5.0f, 1.0f, 170.0f, stage::NO_PLATFORM);
    EXPECT_LT(slow.x, fast.x);
    // No floor in reach: no landing, every field 0.
    stage::Stage pit = st;
    pit.platforms_on = false;
    pit.platforms[0].top = -5000.0f;
    EXPECT_EQ(nav::fly(pit, 80.0f, 11.0f, 0.0f, 0.0f, 1.0f, 80.0f, stage::NO_PLATFORM),
              (nav::FlightResult{0.0f, 0, stage::NO_PLATFORM}));
}

TEST_F(Nav, AimStaysInsideThePlatformAndTheWalls) {
    struct Case {
        std::uint8_t p;
        float x, want;
    };
    const Case cases[] = {
        {0, -50.0f, 7.0f}, {0, 500.0f, 168.0f}, {1, 0.0f, 13.0f}, {1, 60.0f, 48.0f},
        {2, 170.0f, 162.0f}, {3, 90.0f, 90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.p) + " " + std::to_string(c.x));
        EXPECT_EQ(nav::aim_on(st.platforms[c.p], c.x), c.want);
    }
}

TEST_F(Nav, JumpPowerTakesTheSafetyStepOnlyWhenItStillLands) {
    struct Case {
        float x, y, vx;
        std::uint8_t p;
        float aim;
    };
    // From the ground to each raised platform, from a standing start and at a run, and from a
    // raised platform up to the top one.
    const Case cases[] = {
        {30.0f, 11.0f, 0.0f, 1, 30.0f},   {60.0f, 11.0f, -1.4f, 1, 40.0f}, {140.0f, 11.0f, 0.0f, 2, 145.0f},
        {115.0f, 11.0f, 1.4f, 2, 130.0f}, {87.0f, 11.0f, 0.0f, 3, 87.0f},  {45.0f, 36.0f, 1.4f, 3, 70.0f},
        {130.0f, 36.0f, -1.4f, 3, 105.0f},
    };
    bool stepped = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " -> " + std::to_string(c.p));
        const stage::Platform& p = st.platforms[c.p];
        const nav::JumpPower jp = nav::jump_power(st, c.x, c.y, c.vx, 1.0f, p, c.aim);
        ASSERT_TRUE(jp.found);
        EXPECT_LE(jp.power, 100);
        EXPECT_TRUE(nav::lands_on(nav::fly(st, c.x, c.y, c.vx, nav::power_v(jp.power), 1.0f, c.aim, 4), p));
        int first = 40;
        while (!nav::lands_on(nav::fly(st, c.x, c.y, c.vx, nav::power_v(first), 1.0f, c.aim, 4), p)) first += 2;
        if (jp.power != first) {
            EXPECT_EQ(jp.power, first + 4);
            stepped = true;
        }
    }
    EXPECT_TRUE(stepped);
    // Far out of reach: not found.
    EXPECT_FALSE(nav::jump_power(st, 160.0f, 11.0f, 0.0f, 1.0f, st.platforms[1], 30.0f).found);
}

// The search shares one steering among its flights and stops a flight once it falls below the goal:
// over a sweep of starts it must answer exactly as flights played one by one do.
TEST_F(Nav, JumpPowerAgreesWithFlightsPlayedOneByOne) {
    auto played = [&](float x, float y, float vx, float speed, const stage::Platform& p, float aim) {
        for (int power = 40; power <= 100; power += 2) {
            if (!nav::lands_on(nav::fly(st, x, y, vx, nav::power_v(power), speed, aim, stage::NO_PLATFORM), p))
                continue;
            const int higher = std::min(power, 96) + 4;
            const bool safe =
                nav::lands_on(nav::fly(st, x, y, vx, nav::power_v(higher), speed, aim, stage::NO_PLATFORM), p);
            return nav::JumpPower{true, static_cast<std::uint8_t>(safe ? higher : power)};
        }
        return nav::JumpPower{};
    };
    int found = 0;
    for (std::uint8_t from : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}}) {
        const stage::Platform& start = st.platforms[from];
        for (std::uint8_t to = 1; to < stage::PLATFORM_COUNT; ++to) {
            const stage::Platform& p = st.platforms[to];
            for (float x = start.x0 + 2.0f; x <= start.x1 - 2.0f; x += 7.0f) {
                for (float vx : {-1.4f, 0.0f, 0.9f}) {
                    for (float speed : {1.0f, 1.35f}) {
                        const float aim = nav::aim_on(p, x + 20.0f * vx);
                        SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to) + " x " + std::to_string(x));
                        const nav::JumpPower jp = nav::jump_power(st, x, start.top, vx, speed, p, aim);
                        ASSERT_EQ(jp, played(x, start.top, vx, speed, p, aim));
                        found += jp.found ? 1 : 0;
                    }
                }
            }
        }
    }
    EXPECT_GT(found, 20);  // the sweep does find jumps
}

TEST_F(Nav, JumpPowerNeverGoesAbove100) {
    // Only the strongest jumps reach the top platform from the ground's left end.
    for (float x = 40.0f; x <= 60.0f; x += 1.0f) {
        const nav::JumpPower jp = nav::jump_power(st, x, 11.0f, 0.0f, 1.0f, st.platforms[3], 70.0f);
        if (jp.found) {
            EXPECT_LE(jp.power, 100) << x;
        }
    }
    EXPECT_EQ(nav::power_v(120), nav::power_v(100));
    EXPECT_EQ(nav::power_v(10), nav::power_v(40));
}

TEST_F(Nav, GroundInputs) {
    struct Case {
        std::string name;
        std::uint8_t from;
        float x;
        float tx, ty;
        Input want;
    };
    Input run_right;
    run_right.dir = 1;
    run_right.run = 1;
    Input run_left = run_right;
    run_left.dir = -1;
    Input walk_right;
    walk_right.dir = 1;
    Input drop;
    drop.drop = 1;
    const Case cases[] = {
        {"same platform within reach", 0, 80.0f, 82.0f, 11.0f, Input::neutral()},
        {"same platform, target by the wall counts at the clamp", 1, 12.0f, 9.0f, 36.0f, Input::neutral()},
        {"same platform, short walk", 0, 80.0f, 90.0f, 11.0f, walk_right},
        {"same platform, long run", 0, 80.0f, 140.0f, 11.0f, run_right},
        // Platform 1 above, fighter far from the take-off spot and far from the platform's span.
        {"run to the take-off spot", 0, 150.0f, 30.0f, 36.0f, run_left},
        // Platform 3 (60..115) over platform 2 (122..167): the drop zone is 126..111, too small, so
        // the ground is reached by the drop at the edge's own x or walking off. From 1 to 0: drop.
        {"inside the drop zone, spot far", 1, 15.0f, 45.0f, 11.0f, drop},
        {"close to the drop spot", 1, 48.0f, 60.0f, 11.0f, drop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Fighter f = standing(c.from, c.x);
        EXPECT_EQ(ai::navigate(f, st, c.tx, c.ty, false), c.want);
    }
}

TEST_F(Nav, JumpsFromTheTakeOffSpot) {
    // Under platform 1: a power jump found by the search, in the direction of the aim.
    const Fighter f = standing(0, 30.0f);
    const Input in = ai::navigate(f, st, 30.0f, 36.0f, true);
    EXPECT_EQ(in.jump, 2);
    EXPECT_EQ(in.jump_power, nav::jump_power(st, 30.0f, 11.0f, 0.0f, 1.0f, st.platforms[1], 30.0f).power);
    EXPECT_EQ(in.run, 1);
    EXPECT_FALSE(in.attacks());
}

TEST_F(Nav, DoubleJumpOnlyWhenTheFlightFallsShort) {
    // Falling from a jump off the ground, going for platform 3 (top 54).
    const float aim = nav::aim_on(st.platforms[3], 87.0f);
    // Already high and moving up over the platform's middle: the flight lands; no double jump.
    Fighter coasting = flying(0, 87.0f, 60.0f, 0.0f, -0.1f);
    ASSERT_TRUE(nav::coasts_to(st, coasting.x, coasting.y, coasting.vx, coasting.vy, 1.0f, st.platforms[3], aim));
    EXPECT_EQ(ai::navigate(coasting, st, 87.0f, 54.0f, true).jump, 3);
    // Lower, falling: the flight misses, a double jump makes it.
    Fighter short_of = flying(0, 87.0f, 40.0f, 0.0f, -0.5f);
    ASSERT_FALSE(nav::coasts_to(st, short_of.x, short_of.y, short_of.vx, short_of.vy, 1.0f, st.platforms[3], aim));
    EXPECT_EQ(ai::navigate(short_of, st, 87.0f, 54.0f, true).jump, 1);
    // The same without an air jump left, or while still rising: no jump.
    Fighter spent = short_of;
    spent.air_jumps = 0;
    EXPECT_EQ(ai::navigate(spent, st, 87.0f, 54.0f, true).jump, 3);
    Fighter rising = short_of;
    rising.vy = 1.0f;
    EXPECT_EQ(ai::navigate(rising, st, 87.0f, 54.0f, true).jump, 3);
    // Steering: toward the aim, and none once the braking distance covers it.
    Fighter left_of = flying(0, 70.0f, 40.0f, 0.0f, -0.5f);
    EXPECT_EQ(ai::navigate(left_of, st, 87.0f, 54.0f, true).dir, 1);
    Fighter braking = flying(0, 84.0f, 40.0f, 1.9f, -0.5f);
    EXPECT_EQ(ai::navigate(braking, st, 87.0f, 54.0f, true).dir, 0);
}

// Plays the navigation through the fighter's body until it stands on the target platform.
TEST_F(Nav, EveryPlatformReachesEveryOther) {
    const float starts[] = {20.0f, 0.3f, 0.7f};  // x on the start platform: absolute for 20, else a share
    for (std::uint8_t from = 0; from < 4; ++from) {
        for (std::uint8_t to = 0; to < 4; ++to) {
            if (from == to) continue;
            const stage::Platform& a = st.platforms[from];
            const stage::Platform& b = st.platforms[to];
            for (float s : starts) {
                const float x = s > 1.0f ? std::max(a.x0 + s, 8.0f) : a.x0 + (a.x1 - a.x0) * s;
                SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to) + " from x " + std::to_string(x));
                Fighter f = standing(from, x);
                const float tx = (b.x0 + b.x1) / 2.0f;
                bool prev_jump = false;
                int t = 0;
                for (; t < 900; ++t) {
                    if (f.on_ground && f.platform == to && f.state != S::JumpSquat) break;
                    Input in = ai::navigate(f, st, tx, b.top, true);
                    if (prev_jump) in.jump = 3;  // every jump is a fresh press
                    prev_jump = in.jumps();
                    fighter::tick_body(f, in, tx, st);
                    fighter::advance(f);
                }
                EXPECT_LT(t, 900) << "ended at " << f.x << "," << f.y << " on " << int(f.platform);
            }
        }
    }
}

}  // namespace
