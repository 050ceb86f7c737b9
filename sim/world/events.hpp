// events: what one step of the world reports to the host, from which it picks the tick's sounds. The
// step clears the record and each pass adds its counts; every count stops at 255 unless said otherwise.
#pragma once

#include <cstdint>

namespace world {

struct StepEvents {
    std::uint8_t heal_potion = 0;      // the player's fighter drank a healing potion
    std::uint8_t outfit_unlocked = 0;  // a knock-out unlocked an outfit
    std::uint8_t energy_potion = 0;
    std::uint8_t strength_potion = 0;
    std::uint8_t speed_potion = 0;
    std::uint8_t outcome = 2;          // 2 nothing decided, 1 an enemy knocked out, 0 the player defeated
    std::uint8_t hits = 0;
    std::uint8_t blocks = 0;
    std::uint8_t misses = 0;
    std::uint8_t weapon_swings = 0;
    std::uint8_t saber_swings = 0;
    std::uint8_t saber_grade = 0;
    std::uint8_t coins_banked = 0;     // coin flights that arrived and coins walked over
    std::uint8_t enemy_potions = 0;    // potions drunk by enemies
    std::uint8_t weapon_pickups = 0;   // items picked up from the ground
    std::uint8_t shot_hits = 0;
    std::uint8_t energy_launches = 0;
    std::uint8_t gun_shots = 0;
    std::uint8_t laser_shots = 0;
    std::uint8_t gun_hits = 0;
    std::uint8_t throws = 0;
    std::uint8_t throw_hits = 0;
    std::uint8_t peel_slips = 0;
    std::uint8_t blasts = 0;
    std::uint8_t boomerang_hits = 0;
    std::uint8_t pickups = 0;          // returning boomerangs caught by their thrower
    std::uint8_t bottles_broken = 0;

    friend bool operator==(const StepEvents&, const StepEvents&) = default;
};
static_assert(sizeof(StepEvents) == 27);

// Adds one to an event count, stopping at 255.
inline void bump(std::uint8_t& count) {
    if (count < 255) ++count;
}

}  // namespace world
