// shot: firing (aim and its clamp, the rifle's spread, volley timing and offsets, hit-stop), contacts
// (the first hit or block stops a shot, a dodge lets it through, a blocker facing away is hit, a beam
// grows and hits again after its pause, at most its hit count), laser bolts turned back by brightsabers,
// and motion and death.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "sim/base/rng.hpp"
#include "sim/catalog/combos.hpp"
#include "sim/world/shot.hpp"

namespace {

using fighter::Fighter;
using moves::MoveId;
using shot::Projectile;
using S = fighter::FighterState;

// The first 100 is the full health of a fresh fighter; the tests below read any hp under 100 as
// "was hurt" and exactly 100 as "untouched".
constexpr fighter::Stats PLAIN = {100.0f, 100.0f, 1.0f, 1.0f, 1.0f};

// Owns the counts that a resolve call writes through view(), so a tally has to outlive every view
// taken from it. The arrays are indexed by side: blocks[1] and dodges[1] count what the enemies
// did.
struct Tally {
    std::array<std::uint32_t, 2> hits{}, blocks{}, dodges{}, combo_hits{};
    combat::Counters view() { return {hits, blocks, dodges, combo_hits}; }
};

// Both enemies of a Range get the same seed, 12, because the seed depends on the side and not on
// the position.
Fighter make(std::uint8_t side, float x, std::int8_t facing) {
    fighter::Mind m;
    m.book = combos::ComboBook::full();
    Fighter f = Fighter::fresh(side, x, PLAIN, m, 11 + side);
    f.facing = facing;
    return f;
}

// A fighter at x facing right in the first active frame of the move.
Fighter firing(MoveId m, std::uint8_t side = 0, float x = 50.0f) {
    Fighter f = make(side, x, 1);
    f.state = S::Attack;
    f.state_arg = static_cast<std::uint8_t>(m);
    f.frame = moves::base_move_def(m).startup;
    // The shots carry this number as their serial, which ties them to the attack that fired them;
    // a beam dies once the two differ.
    f.attack_id = 7;
    return f;
}

// Needs a shot with sideways speed, since vx is the divisor. The sign is only comparable between
// shots flying the same way, and the fighters from firing() face right.
float slope_of(const Projectile& p) { return p.vy / p.vx; }

TEST(ShotFire, AimedShotsFollowTheAimWithinTheClampAndTheRifleSpreadsThree) {
    struct Case {
        const char* name;
        MoveId move;
        float aim_dx, aim_dy;  // from the spawn point
        std::vector<float> slopes;
    };
    // The slope is dy / dx, held within 0.6 either way: -8 / 40 gives -0.2, while -50 / 10 gives
    // -5 and is cut to -0.6. The rifle adds -0.16, 0 and 0.16 after the clamp, so 5 / 50 = 0.1
    // becomes -0.06, 0.1 and 0.26, and a clamped 0.6 may still reach 0.76.
    const Case cases[] = {
        {"level", MoveId::KiBlast, 40.0f, 0.0f, {0.0f}},
        {"gentle", MoveId::KiBlast, 40.0f, -8.0f, {-0.2f}},
        {"straight above counts as one across", MoveId::KiBlast, 0.0f, 30.0f, {0.6f}},
        {"steeply below is clamped", MoveId::PistolShot, 10.0f, -50.0f, {-0.6f}},
        {"rifle spread around the aim", MoveId::RifleBlast, 50.0f, 5.0f, {-0.06f, 0.1f, 0.26f}},
        {"rifle spread around the clamped aim", MoveId::RifleBlast, 0.0f, 30.0f, {0.44f, 0.6f, 0.76f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own fighter, because firing raises shots_fired and an attack whose
        // volley is spent fires nothing more.
        Fighter f = firing(c.move);
        const moves::ShotSpec spec = *moves::base_move_def(c.move).shot;
        const float sx = f.x + spec.spawn.x;
        const float sy = f.y + spec.spawn.y;
        // The aim is a point in the arena, not a direction, so the case's offsets are added to the
        // spawn point.
        const std::vector<Projectile> made = shot::fire(0, f, sx + c.aim_dx, sy + c.aim_dy);
        ASSERT_EQ(made.size(), c.slopes.size());
        EXPECT_EQ(f.shots_fired, c.slopes.size());
        for (std::size_t n = 0; n < made.size(); ++n) {
            const Projectile& p = made[n];
            EXPECT_EQ(p.volley_index, n);
            EXPECT_EQ(p.x, sx);
            EXPECT_EQ(p.y, sy);  // gun shots are never lowered
            EXPECT_NEAR(slope_of(p), c.slopes[n], 1e-5f);
            // A steeper aim turns the shot without making it faster: vx shrinks as vy grows.
            EXPECT_NEAR(std::hypot(p.vx, p.vy), spec.speed, 1e-5f);
            EXPECT_EQ(p.serial, 7);
            EXPECT_EQ(p.life, spec.life);
            EXPECT_EQ(p.hits_left, 1);
        }
    }
}

TEST(ShotFire, AVolleyFiresOnItsFramesEverySecondKiShotLowerAndNothingDuringHitStop) {
    Fighter f = firing(MoveId::KiVolley);
    const moves::MoveDef md = moves::base_move_def(MoveId::KiVolley);
    const moves::ShotSpec spec = *md.shot;
    ASSERT_EQ(spec.count, 4);
    ASSERT_EQ(spec.interval, 4);
    std::vector<float> heights;
    // The same fighter is kept through the loop so that its count of fired shots carries on. With
    // four shots at an interval of 4, shots leave 0, 4, 8 and 12 frames after startup, and the
    // other frames add nothing.
    for (std::uint8_t frame = md.startup; frame < md.startup + md.active; ++frame) {
        f.frame = frame;
        for (const Projectile& p : shot::fire(0, f, 200.0f, f.y + 20.0f)) heights.push_back(p.y - f.y);
    }
    // The second and fourth shots start 3 lower than the first and third. Heights are taken
    // relative to the fighter, so its own y does not matter.
    EXPECT_EQ(heights, (std::vector<float>{21.0f, 18.0f, 21.0f, 18.0f}));

    // A fighter frozen by hit-stop fires a tick later, while the frame is still active.
    Fighter g = firing(MoveId::PistolShot);
    g.hit_stop = 2;
    EXPECT_TRUE(shot::fire(0, g, 200.0f, 30.0f).empty());
    g.hit_stop = 0;
    EXPECT_EQ(shot::fire(0, g, 200.0f, 30.0f).size(), 1u);
    EXPECT_TRUE(shot::fire(0, g, 200.0f, 30.0f).empty());  // one volley per attack
    Fighter late = firing(MoveId::PistolShot);
    // Startup plus active is the first frame after the active window, so a volley not fired by
    // then is lost.
    late.frame = static_cast<std::uint8_t>(late.frame + moves::base_move_def(MoveId::PistolShot).active);
    EXPECT_TRUE(shot::fire(0, late, 200.0f, 30.0f).empty());
}

// The player's fighter shooting at enemies standing at 80 and, behind the first one's front, 79.
struct Range {
    // Order matters: index 0 is the player, and index 1 is met before index 2. The hit cases rely
    // on this, because the enemy at 79 stands nearer to the shooter yet the one at 80 takes the
    // shot.
    std::vector<Fighter> fighters;
    std::vector<Projectile> shots;
    Tally tally;
    std::uint64_t rng = 0x1234567;

    explicit Range(MoveId m = MoveId::KiBlast) {
        fighters.push_back(firing(m));
        fighters.push_back(make(1, 80.0f, -1));
        fighters.push_back(make(1, 79.0f, -1));
    }
    // A shot of the move placed level just in front of the first enemy.
    Projectile& place(MoveId m, float x = 73.0f) {
        // Works on a copy, so the player's own shot count stays unspent and place() can be called
        // again. The copy is shifted until its spawn point falls on x, and aiming at the spawn
        // height gives a slope of 0. The returned reference is valid only until shots grows again.
        Fighter f = fighters[0];
        f.x = x - moves::base_move_def(m).shot->spawn.x;
        std::vector<Projectile> made = shot::fire(0, f, 300.0f, f.y + moves::base_move_def(m).shot->spawn.y);
        shots.push_back(made.at(0));
        return shots.back();
    }
    std::pair<std::uint8_t, std::uint8_t> resolve() {
        // Returns the shot hits first and the gun hits second. The random state is a member, so
        // successive calls continue one sequence.
        return shot::resolve(shots, fighters, tally.view(), 1.0f, rng);
    }
};

TEST(ShotResolve, TheFirstHitOrBlockStopsAShotADodgeLetsItThroughABlockerFacingAwayIsHit) {
    enum class First { Standing, Dodging, BlockingFront, BlockingBack };
    struct Case {
        const char* name;
        First first;
        MoveId move;
        bool first_hurt, second_hurt;
        std::uint8_t shot_hits, gun_hits;
        std::uint32_t blocks, dodges;
    };
    // A block still hurts a little, so the front block expects first_hurt with no hit counted.
    // After a dodge the second enemy takes the same shot, which gives one dodge and one hit in a
    // single call.
    const Case cases[] = {
        {"hit stops it", First::Standing, MoveId::KiBlast, true, false, 1, 0, 0, 0},
        {"a gun hit counts apart", First::Standing, MoveId::PistolShot, true, false, 0, 1, 0, 0},
        {"a dodge passes it on", First::Dodging, MoveId::KiBlast, false, true, 1, 0, 0, 1},
        {"a block in front stops it", First::BlockingFront, MoveId::KiBlast, true, false, 0, 0, 1, 0},
        {"a blocker facing away is hit", First::BlockingBack, MoveId::KiBlast, true, false, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Range r(c.move);
        Fighter& e = r.fighters[1];
        switch (c.first) {
            case First::Standing: break;
            case First::Dodging:
                e.state = S::Dodge;
                e.frame = 5;
                break;
            case First::BlockingFront: e.state = S::Block; break;
            case First::BlockingBack:
                e.state = S::Block;
                // The shot comes from the left and the enemies are made facing left, so facing
                // right turns this blocker's back to it.
                e.facing = 1;
                break;
        }
        r.place(c.move);
        const auto [shot_hits, gun_hits] = r.resolve();
        EXPECT_EQ(shot_hits, c.shot_hits);
        EXPECT_EQ(gun_hits, c.gun_hits);
        EXPECT_EQ(r.fighters[1].hp < 100.0f, c.first_hurt);
        EXPECT_EQ(r.fighters[2].hp < 100.0f, c.second_hurt);
        EXPECT_EQ(r.tally.blocks[1], c.blocks);
        EXPECT_EQ(r.tally.dodges[1], c.dodges);
        // Holds for the dodge case too, because the second enemy uses up the shot there.
        EXPECT_TRUE(r.shots[0].dead);
        EXPECT_EQ(r.shots[0].hits_left, 0);
        EXPECT_EQ(r.shots[0].freeze, moves::base_move_def(c.move).hit_stop);
    }
}

TEST(ShotResolve, AnEnemysShotSeeksOnlyThePlayerAndADownedOneIsMissed) {
    Range r;
    r.fighters[1] = firing(MoveId::KiBlast, 1, 20.0f);
    r.fighters[0].x = 80.0f;  // the player stands where the first enemy stood
    // The other enemy shares the player's spot, so the shot overlaps both and only the side can
    // decide who is hit.
    r.fighters[2].x = 80.0f;
    Projectile p = shot::fire(1, r.fighters[1], 300.0f, 30.0f).at(0);
    p.x = 75.0f;
    r.shots.push_back(p);
    r.fighters[0].state = S::Down;
    r.resolve();
    EXPECT_FALSE(r.shots[0].dead);
    EXPECT_EQ(r.fighters[2].hp, 100.0f);  // never its own side
    // Nothing moves the shot between the two calls, so the player's state is the only thing that
    // changes the outcome.
    r.fighters[0].state = S::Idle;
    r.resolve();
    EXPECT_TRUE(r.shots[0].dead);
    EXPECT_LT(r.fighters[0].hp, 100.0f);
}

TEST(ShotBeam, ABeamGrowsToItsLengthAndHitsAfterEachPauseAtMostItsHitCount) {
    Range r(MoveId::KiBeam);
    r.fighters.pop_back();
    r.fighters[1].x = 105.0f;  // the beam root is at 60.5: reached once it is 39 long
    const moves::MoveDef md = moves::base_move_def(MoveId::KiBeam);
    const moves::ShotSpec spec = *md.shot;
    r.shots = shot::fire(0, r.fighters[0], 300.0f, 30.0f);
    ASSERT_EQ(r.shots.size(), 1u);
    EXPECT_EQ(r.shots[0].life, md.active);
    EXPECT_EQ(r.shots[0].hits_left, md.hits);

    std::vector<float> lengths;
    std::vector<int> hit_ticks;
    for (int t = 0; t < 40 && !r.shots.empty(); ++t) {
        // Contacts are resolved before the beam grows, so a hit on tick t uses the length left by
        // tick t - 1.
        const auto [hits, guns] = r.resolve();
        if (hits > 0) hit_ticks.push_back(t);
        r.fighters[1].state = S::Idle;  // stays in the beam's way
        shot::advance(r.shots, r.fighters);
        // advance only marks a shot dead and leaves it in the list, so it can still be read here.
        // Its length is not recorded once it has died.
        if (r.shots[0].dead) break;
        lengths.push_back(r.shots[0].length);
    }
    ASSERT_GE(lengths.size(), 3u);
    // The beam starts with no length and gains its speed every tick, until beam_length caps it.
    EXPECT_EQ(lengths[0], spec.speed);
    EXPECT_EQ(lengths[1], 2.0f * spec.speed);
    for (float l : lengths) EXPECT_LE(l, spec.beam_length);
    EXPECT_EQ(*std::max_element(lengths.begin(), lengths.end()), spec.beam_length);
    EXPECT_EQ(hit_ticks.size(), md.hits);
    for (std::size_t k = 1; k < hit_ticks.size(); ++k) EXPECT_GE(hit_ticks[k] - hit_ticks[k - 1], spec.rehit);

    // The beam dies with its owner's attack.
    std::vector<Projectile> beam = shot::fire(0, r.fighters[0] = firing(MoveId::KiBeam), 300.0f, 30.0f);
    // The beam's serial is still 7, so its owner now counts as being in another attack even though
    // its state and frame are unchanged.
    r.fighters[0].attack_id = 8;
    shot::advance(beam, r.fighters);
    EXPECT_TRUE(beam[0].dead);
}

TEST(ShotReflect, ABrightsaberSendsALaserBoltBackOnceAtItsSpeed) {
    Range r(MoveId::LaserBolt);
    r.fighters.pop_back();
    Fighter& saber = r.fighters[1];
    saber.state = S::Block;
    saber.held = items::Held{items::ItemKind::Brightsaber, 0, 0, 0, false};
    Projectile& bolt = r.place(MoveId::LaserBolt);
    // Taken before resolve, which rewrites the velocity of this same bolt.
    const float speed = std::hypot(bolt.vx, bolt.vy);
    r.resolve();
    const Projectile& back = r.shots[0];
    EXPECT_FALSE(back.dead);
    EXPECT_TRUE(back.reflected);
    // The bolt now belongs to the blocker's index and can hit the other side. Serial -1 cuts its
    // tie to the attack that fired it, and age 0 gives it its whole life again.
    EXPECT_EQ(back.owner, 1u);
    EXPECT_EQ(back.serial, -1);
    EXPECT_EQ(back.age, 0);
    EXPECT_NEAR(std::hypot(back.vx, back.vy), speed, 1e-5f);
    EXPECT_EQ(back.facing > 0, back.vx > 0.0f);
    // Unlike an ordinary block, turning a bolt back costs no health, though it still counts as a
    // block and brings block stun.
    EXPECT_EQ(saber.hp, 100.0f);
    EXPECT_EQ(saber.state, S::Block);
    EXPECT_EQ(saber.frame, moves::base_move_def(MoveId::LaserBolt).block_stun);
    EXPECT_GE(saber.hit_stop, 3);
    EXPECT_EQ(saber.flash.kind, 2);
    EXPECT_EQ(r.tally.blocks[1], 1u);

    // Blocked a second time it is only blocked.
    Range again(MoveId::LaserBolt);
    again.fighters[1] = saber;
    again.fighters[1].hp = 100.0f;
    Projectile& second = again.place(MoveId::LaserBolt);
    // The flag alone makes the difference: the blocker is the same fighter with the same weapon.
    second.reflected = true;
    again.resolve();
    EXPECT_TRUE(again.shots[0].dead);
    EXPECT_LT(again.fighters[1].hp, 100.0f);  // the chip of a block
}

TEST(ShotReflect, AReflectionAimsAtAStandingFoeOrFliesOffAtRandom) {
    // Whatever the draws, a bolt turned back by the player flies level or aimed within the clamp, and
    // one aimed flies toward the chosen foe.
    int aimed = 0;
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        std::vector<Fighter> fighters = {make(0, 50.0f, 1), make(1, 20.0f, 1), make(1, 120.0f, -1)};
        // The downed foe is 35 away from the bolt and the standing one 65, so being on its feet
        // outweighs being near.
        fighters[1].state = S::Down;  // down: the standing foe at 120 is preferred
        Projectile p;
        p.move = MoveId::LaserBolt;
        p.owner = 1;
        p.x = 55.0f;
        p.y = 30.0f;
        p.vx = -8.0f;
        Tally t;
        // An odd factor keeps the 200 start states distinct and nonzero, and spreads the small
        // seeds over all 64 bits.
        std::uint64_t state = seed * 0x9E3779B97F4A7C15ULL;
        const std::uint64_t before = state;
        shot::reflect(p, fighters, 0, t.view(), state);
        EXPECT_NE(state, before);
        EXPECT_NEAR(std::hypot(p.vx, p.vy), 8.0f, 1e-5f);
        // A reflected bolt may fly steeper than a fired one: its slope limit is 1, not 0.6. The
        // small excess allows for rounding.
        EXPECT_LE(std::fabs(p.vy / p.vx), 1.0f + 1e-6f);
        // The number of draws tells the two outcomes apart, so adding or removing a draw in
        // reflect breaks this check even if the flight stays right.
        if (state == rng::step(before)) {  // one draw: it was aimed
            ++aimed;
            EXPECT_GT(p.vx, 0.0f);
            // The bolt is aimed at a point 13 above the foe's y; 65 is the distance from 55 to
            // 120.
            EXPECT_NEAR(p.vy / p.vx, (fighters[2].y + 13.0f - 30.0f) / 65.0f, 1e-5f);
        }
    }
    // About 15 to 45 percent of the 200 bolts must be aimed. The seeds are fixed, so the count is
    // the same on every run.
    EXPECT_GT(aimed, 30);
    EXPECT_LT(aimed, 90);
}

TEST(ShotAdvance, ShotsMoveAgeAndDieAtTheirLifeOrOutOfBoundsAndAFrozenOneWaits) {
    std::vector<Fighter> fighters = {make(0, 50.0f, 1)};
    Projectile p;
    p.vx = 4.0f;
    p.vy = 1.0f;
    p.life = 3;
    std::vector<Projectile> shots = {p, p, p, p};
    shots[1].freeze = 2;
    // One step of vy takes this shot to 200.5, which is out of bounds.
    shots[2].y = 199.5f;
    // There is only one fighter, so index 5 names no owner and the shot dies instead of looking
    // one up.
    shots[3].owner = 5;
    shot::advance(shots, fighters);
    EXPECT_EQ(shots[0].x, 4.0f);
    EXPECT_EQ(shots[0].age, 1);
    EXPECT_FALSE(shots[0].dead);
    EXPECT_EQ(shots[1].x, 0.0f);
    EXPECT_EQ(shots[1].freeze, 1);
    EXPECT_TRUE(shots[2].dead);
    EXPECT_TRUE(shots[3].dead);
    // After three calls the first shot has age 3, equal to its life, and dies. The frozen one
    // spent two calls counting its freeze from 2 to 0, without moving or ageing, so only the third
    // call ages it.
    shot::advance(shots, fighters);
    shot::advance(shots, fighters);
    EXPECT_TRUE(shots[0].dead);
    EXPECT_FALSE(shots[1].dead);
    EXPECT_EQ(shots[1].age, 1);
}

}  // namespace
