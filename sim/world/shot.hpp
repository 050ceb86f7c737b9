// shot: the projectiles of the world: ki blasts and volleys, beams, waves and gun shots. It owns the
// record the world keeps in its projectile list and the four things the step does with that list each
// tick: `fire` makes the projectiles of a fighter's attack, `resolve` tests them against the fighters of
// the other side and hands every contact to the combat, `reflect` turns a laser bolt back off a
// brightsaber, and `advance` moves, ages and kills them.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "sim/tables/moves.hpp"
#include "sim/world/combat.hpp"
#include "sim/world/fighter.hpp"

namespace shot {

// How a projectile moves: `Shot` flies straight (aimed when fired), `Beam` stays anchored at its owner
// and grows, `Wave` flies level.
enum class ProjectileKind : std::uint8_t { Shot = 0, Beam = 1, Wave = 2 };

// One live projectile.
struct Projectile {
    std::uint64_t owner = 0;     // index of the fighter that fired it, or last reflected it
    float x = 0.0f;              // centre; a beam's root
    float y = 0.0f;
    float vx = 0.0f;             // per tick; 0 for a beam
    float vy = 0.0f;
    float w = 0.0f;              // hit box
    float h = 0.0f;
    std::int32_t serial = 0;     // the firing fighter's attack id; -1 after a reflection
    float length = 0.0f;         // a beam's current length
    std::int8_t facing = 1;
    std::uint8_t age = 0;        // ticks lived, stops at 255
    std::uint8_t life = 0;       // ticks it lives; a beam: the move's active frames
    std::uint8_t hits_left = 1;  // contacts left
    std::uint8_t next_hit = 0;   // the age from which it may make contact again
    std::uint8_t freeze = 0;     // ticks during which it neither moves nor hits
    std::uint8_t volley_index = 0;
    moves::MoveId move = moves::MoveId::KiBlast;
    ProjectileKind kind = ProjectileKind::Shot;
    bool dead = false;           // finished; the step removes it
    bool reflected = false;

    friend bool operator==(const Projectile&, const Projectile&) = default;
};

// Whether the fighter's attack makes a projectile this tick (what `fire` would do, without aiming).
bool fires_now(const fighter::Fighter& f);
// The projectiles a fighter's attack makes this tick, aimed at (aim_x, aim_y) (usually none): the shots
// of the volley whose frame has come, counted in the fighter's `shots_fired`.
std::vector<Projectile> fire(std::uint64_t owner, fighter::Fighter& f, float aim_x, float aim_y);
// Contacts of the live projectiles with the fighters: (hits by non-gun projectiles, hits by gun
// projectiles), each stopping at 255. `rng` is the world's generator (for reflections).
std::pair<std::uint8_t, std::uint8_t> resolve(std::vector<Projectile>& shots, std::vector<fighter::Fighter>& fighters,
                                              combat::Counters counters, float damage_factor, std::uint64_t& rng);
// Sends a laser bolt blocked by fighter `reflector`'s brightsaber back: at a foe with a chance of 0.3,
// else in a random direction; the reflector shows a block.
void reflect(Projectile& p, std::vector<fighter::Fighter>& fighters, std::size_t reflector, combat::Counters counters,
             std::uint64_t& rng);
// One tick of motion and ageing of every projectile.
void advance(std::vector<Projectile>& shots, const std::vector<fighter::Fighter>& fighters);
// Fighters i and j of the list, both changeable; i must differ from j.
std::pair<fighter::Fighter&, fighter::Fighter&> pair(std::vector<fighter::Fighter>& fighters, std::size_t i,
                                                     std::size_t j);

}  // namespace shot
