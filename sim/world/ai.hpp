// ai: what a fighter that no one drives does each tick. `decide` turns what the fighter sees (the
// `Sight` the world assembles, with its foe seen some ticks late) into one `fighter::Input`, and keeps
// the fighter's AI memory up to date.
#pragma once

#include "sim/world/fighter.hpp"
#include "sim/world/world_state.hpp"

namespace ai {

// The fighter's input for this tick; `foe` is a copy of the fighter it fights.
fighter::Input decide(fighter::Fighter& f, const fighter::Fighter& foe, const world::Sight& sight);

}  // namespace ai
