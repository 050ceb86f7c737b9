// Passes of the step whose rules live in their own modules: bottles, shots and throws, and projectiles.
// Each body here is an empty or minimal
// stand-in so that the step can call every pass by its name in its fixed order; the module that owns a
// pass defines it in its own file and removes its stand-in from here.
#include "sim/world/shot.hpp"
#include "sim/world/world_state.hpp"

namespace world {

std::uint8_t World::wear_bottles() { return 0; }
std::uint8_t World::charged_specials() const { return 0; }
void World::release_shots(StepEvents&, bool) {}
void World::release_throws(StepEvents&, bool) {}
void World::bat_items() {}
std::vector<std::size_t> World::hit_thrown_items(float, StepEvents&) { return {}; }
void World::break_thrown_bottles(const std::vector<std::size_t>&) {}
void World::strike_boomerangs(float, StepEvents&) {}

}  // namespace world

namespace shot {

std::pair<std::uint8_t, std::uint8_t> resolve(std::vector<Projectile>&, std::vector<fighter::Fighter>&,
                                              combat::Counters, float, std::uint64_t&) {
    return {0, 0};
}
void advance(std::vector<Projectile>&, const std::vector<fighter::Fighter>&) {}

}  // namespace shot

