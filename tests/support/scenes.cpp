// Test and benchmark helpers: worlds with hand-filled records for the painter.
#include "tests/support/scenes.hpp"

#include <cmath>

namespace scenes {

namespace {

// A fixed seed makes the worlds the same in every run.
constexpr std::uint64_t SEED = 0x5EED5EEDull;

}  // namespace

world::World quiet_world() { return world::World::create(SEED, profile::Profile{}); }

// Everything that moves is computed from `tick` alone, so the same tick gives the same world again
// and frames can be compared.
world::World busy_world(std::uint64_t tick) {
    profile::Profile p;
    p.best_stage = 5;
    p.ground_seed = 77;
    p.potions = 3;
    p.energy_potions = 2;
    p.strength_potions = 1;
    p.speed_potions = 1;
    p.weapon_xp[items::ItemKind::IronSword] = 5000;
    world::World w = world::World::at_stage(SEED, p, 5);
    w.tick = tick;
    w.give(0, items::Held{items::ItemKind::IronSword});
    const auto t = static_cast<std::uint32_t>(tick);

    // Fighters spread over the arena; one high up and one at each edge bring the margins in.
    const float spots[][2] = {{60, 11}, {12, 11}, {165, 11}, {90, 55}, {120, 41}, {30, 31}, {140, 11}};
    // With more than seven fighters the spots repeat. Only those at height 11 stand on the ground;
    // the exact comparison holds because the value is copied from the table unchanged.
    for (std::size_t i = 0; i < w.fighters.size(); ++i) {
        w.fighters[i].x = spots[i % 7][0];
        w.fighters[i].y = spots[i % 7][1];
        w.fighters[i].on_ground = spots[i % 7][1] == 11.0f;
    }

    // Ground coins of every denomination, the small ones partly from the rain, and the four potions.
    for (std::uint32_t i = 0; i < 24; ++i) {
        world::GroundCoin c;
        // Each value is eight times the one before; the last is 2 to the power 69, which needs the
        // 128-bit type.
        c.value = money::u128{1} << (i * 3);
        c.x = 8.0f + 7.0f * static_cast<float>(i);
        // Every fifth coin hangs at 11, 31 or 51 and changes height every ten ticks: coin 5 at
        // tick 20 gives (5 + 2) % 3 = 1, so 31.
        c.y = i % 5 == 0 ? 11.0f + 20.0f * static_cast<float>((i + t / 10) % 3) : 11.0f;
        c.age = static_cast<std::uint16_t>(t + i * 7);
        // The cast wraps at 256, which spreads the phases: coin 7 gets 259, stored as 3.
        c.spin = static_cast<std::uint8_t>(i * 37);
        c.from_rain = i % 2;
        c.rain_spin = static_cast<std::uint8_t>(t * 3 + i * 20);
        c.kind = i < 4 ? static_cast<std::uint8_t>(i) : 4;
        c.resting = c.y == 11.0f;
        w.coins.push_back(c);
    }
    // Coins flying to the counter, left and right, one above the top edge.
    for (std::uint32_t i = 0; i < 8; ++i) {
        world::CoinFlight f;
        f.value = money::u128{1} << (i * 5);
        f.from_x = 20.0f + 18.0f * static_cast<float>(i);
        f.from_y = 11.0f;
        // Even flights drift left and odd ones right, up to 39 units from their start, then begin
        // again.
        f.x = f.from_x + (i % 2 == 0 ? -1.0f : 1.0f) * static_cast<float>(t % 40);
        f.y = 20.0f + 6.0f * static_cast<float>(i) + static_cast<float>(t % 30);
        f.age = static_cast<std::uint16_t>(t);
        f.spin = static_cast<std::uint8_t>(i * 11);
        f.from_rain = i % 3 == 0;
        f.rain_spin = static_cast<std::uint8_t>(t * 5);
        w.flights.push_back(f);
    }
    w.potion_flight = static_cast<std::uint8_t>(t % 4);
    w.drink_from = {150.0f, 20.0f};
    w.drink_at = {150.0f - static_cast<float>(t % 50), 20.0f + static_cast<float>(t % 25)};
    w.drink_tick = static_cast<std::uint16_t>(t % 50);
    // Runs from 30 down to 1 and never reaches 0, so the glow is set at every tick.
    w.heal_glow = static_cast<std::uint8_t>(30 - t % 30);
    w.blasts.push_back({100.0f, 25.0f, static_cast<std::uint8_t>(t % 22)});
    // Half a cycle of 22 behind the first blast, so the two show different stages in one frame.
    w.blasts.push_back({35.0f, 15.0f, static_cast<std::uint8_t>((t + 11) % 22)});
    for (std::uint32_t i = 0; i < 12; ++i)
        w.shards.push_back({80.0f + static_cast<float>(i * 3), 14.0f + static_cast<float>((i * 7 + t) % 13), 0.0f, 0.0f,
                            static_cast<std::uint8_t>((t + i * 2) % 24), static_cast<std::uint8_t>(i % 3)});

    // Shots of both sides: a pistol shot and a laser bolt, ki shots, a beam and a wave.
    const auto age = static_cast<std::uint8_t>(t % 40);
    // Adds one shot with the common age; its facing follows the sign of vx.
    const auto shot = [&](moves::MoveId move, shot::ProjectileKind kind, std::uint64_t owner, float x, float y,
                          float vx, float vy, float sw, float sh) {
        shot::Projectile s;
        s.owner = owner, s.x = x, s.y = y, s.vx = vx, s.vy = vy, s.w = sw, s.h = sh;
        s.move = move, s.kind = kind, s.age = age, s.life = 60, s.facing = vx < 0 ? -1 : 1;
        w.shots.push_back(s);
    };
    // Start positions move with the age, so successive ticks show flight without a simulation: the
    // pistol shot is at x 80 at age 10.
    const float a = static_cast<float>(age);
    shot(moves::MoveId::PistolShot, shot::ProjectileKind::Shot, 0, 40.0f + 4.0f * a, 30.0f, 4.0f, 0.0f, 2, 2);
    shot(moves::MoveId::LaserBolt, shot::ProjectileKind::Shot, 1, 150.0f - 3.0f * a, 36.0f, -3.0f, 0.5f, 8, 2);
    shot(moves::MoveId::RifleBlast, shot::ProjectileKind::Shot, 1, 100.0f, 70.0f + a, -2.0f, 2.0f, 2, 2);
    shot(moves::MoveId::KiBlast, shot::ProjectileKind::Shot, 0, 20.0f + 2.0f * a, 45.0f, 2.0f, -0.3f, 6, 6);
    shot(moves::MoveId::KiBlast, shot::ProjectileKind::Shot, 2, 160.0f - 2.0f * a, 22.0f, -2.0f, 0.0f, 5, 5);
    // Filled by hand because the helper above sets no length; the beam grows 3 units a tick and
    // stays at 90 from age 30 on.
    shot::Projectile beam;
    beam.owner = 0, beam.x = 62.0f, beam.y = 26.0f, beam.h = 7.0f, beam.kind = shot::ProjectileKind::Beam;
    beam.length = std::fmin(3.0f * a, 90.0f), beam.facing = 1, beam.age = age, beam.move = moves::MoveId::KiBeam;
    w.shots.push_back(beam);
    shot(moves::MoveId::MagicWave, shot::ProjectileKind::Wave, 1, 170.0f - 2.0f * a, 18.0f, -2.0f, 0.0f, 4, 12);

    // Halfway through a ground-set change.
    w.prev_ground_set = 0;
    w.ground_set = 1;
    // Counts from 120 down to 1 and then starts over, so no tick shows a fade of 0.
    w.fade = static_cast<std::uint16_t>(120 - t % 120);
    return w;
}

world::World striking_world(std::size_t move, int frame) {
    // Move and frame together serve as the tick, so the surroundings change along with the strike.
    world::World w = busy_world(move + static_cast<std::size_t>(frame));
    for (std::size_t i = 0; i < w.fighters.size(); ++i) {
        fighter::Fighter& f = w.fighters[i];
        f.state = fighter::FighterState::Attack;
        f.state_arg = static_cast<std::uint8_t>(move);
        f.frame = static_cast<std::uint8_t>(frame + static_cast<int>(i % 2));
        f.facing = i % 2 == 0 ? 1 : -1;
        // Adding 1 after the remainder keeps both glows within 1 to 12, so every fighter has them
        // lit, at differing strengths.
        f.link_glow = static_cast<std::uint8_t>(1 + (static_cast<std::size_t>(frame) + i) % 12);
        f.mastery_glow = static_cast<std::uint8_t>(1 + (static_cast<std::size_t>(frame) + 2 * i) % 12);
        f.mastery_dot = static_cast<std::uint8_t>(i % 2);
        // Fighters take turns by threes: the first has strength, the second speed, the third
        // neither, so the two never meet on one fighter.
        f.strength_ticks = static_cast<std::uint16_t>(i % 3 == 0 ? 40 : 0);
        f.speed_ticks = static_cast<std::uint16_t>(i % 3 == 1 ? 40 : 0);
        // The kind moves on every two frames: frame 3 and fighter 1 give (1 + 1) % 3 = 2.
        f.flash.kind = static_cast<std::uint8_t>((static_cast<std::size_t>(frame) / 2 + i) % 3);
        // Needs at least four fighters to show, as fighter 3 is the first one exhausted.
        f.exhausted = i % 4 == 3;
    }
    return w;
}

}  // namespace scenes
