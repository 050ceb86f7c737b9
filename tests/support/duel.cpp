/*
 * Builds a fight from a generated world by forcing it into a fixed state, so that a test can
 * reckon with exact positions and values. The fighters are placed first, then everything that
 * could disturb them is cleared. Tests then add enemies or put a fighter into a move directly,
 * without playing the frames before it.
 */
#include "tests/support/duel.hpp"

namespace duel {

namespace {

void settle(fighter::Fighter& f, float x, std::int8_t facing) {
    f.x = x;
    f.y = 11.0f;
    f.vx = 0.0f;
    f.vy = 0.0f;
    f.facing = facing;
    f.on_ground = true;
    f.platform = 0;
    f.state = fighter::FighterState::Idle;
    f.frame = 0;
    f.stats = PLAIN;
    f.hp = PLAIN.max_hp;
    f.stamina = PLAIN.max_stamina;
    f.held.reset();
    f.carried_potion = fighter::NO_POTION;
}

}  // namespace

world::World duel_world() {
    profile::Profile p;
    p.ground_seed = 42;
    world::World w = world::World::create(3, p);
    if (w.fighters.size() < 2) w.push_fighter(w.fighters[0]);
    w.fighters.resize(2);
    w.sync_slots();
    settle(w.fighters[0], 40.0f, 1);
    settle(w.fighters[1], 80.0f, -1);
    // settle leaves the side alone, so a second fighter copied from the player's would otherwise
    // stay on the player's side.
    w.fighters[1].side = 1;
    w.profile.held.reset();
    w.profile.potions = w.profile.energy_potions = w.profile.strength_potions = w.profile.speed_potions = 0;
    w.items.clear();
    w.coins.clear();
    w.shots.clear();
    w.phase = world::FightPhase::Fighting;
    return w;
}

std::size_t add_enemy(world::World& w, float x) {
    fighter::Fighter e = w.fighters[1];
    settle(e, x, -1);
    w.push_fighter(e);
    return w.fighters.size() - 1;
}

void attack(fighter::Fighter& f, moves::MoveId m, int frame) {
    f.state = fighter::FighterState::Attack;
    f.state_arg = static_cast<std::uint8_t>(m);
    // Any negative frame selects the move's startup count as the frame.
    f.frame = frame >= 0 ? static_cast<std::uint8_t>(frame) : moves::base_move_def(m).startup;
    f.attack_id = 9;
    f.shots_fired = 0;
    f.hit_stop = 0;
}

}  // namespace duel
