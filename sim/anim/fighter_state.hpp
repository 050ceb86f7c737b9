// fighter_state: what a fighter is doing (`FighterState`) and which of its states show their clock to
// others. A plain value, here beneath the animation that picks a fighter's clip by it; the fighter record
// that holds it is the world's (`fighter`, which names it as its own).
#pragma once

#include <cstdint>

namespace fighter_state {

// What a fighter is doing; `Fighter::frame` counts the ticks spent in it and `Fighter::state_arg` is
// its parameter. `Fallen`, `Dead` and `Down` are the down states.
enum class FighterState : std::uint8_t {
    Idle,       // standing
    Walk,       // walking on the ground
    Run,        // running on the ground
    Air,        // jumping or falling
    Attack,     // performing a move; `state_arg` is the `MoveId`, `frame` the move's frame
    Block,      // guarding; `frame` counts the block stun down
    Dodge,      // dodging
    Hit,        // staggered by a hit; `state_arg` is the hit stun
    Land,       // landing recovery; `state_arg` is the landing length
    Fallen,     // out of the fight, lying still
    Dead,       // the player's fighter defeated
    Down,       // knocked down: lying for `state_arg` ticks, then getting up
    JumpSquat,  // crouching before a jump
};

// The states whose `frame` others see (perception, the world's digest); in the rest it reads as 0.
constexpr bool frame_shows(FighterState s) {
    switch (s) {
        case FighterState::Attack:
        case FighterState::Block:
        case FighterState::Dodge:
        case FighterState::Hit:
        case FighterState::Land:
        case FighterState::Down:
        case FighterState::JumpSquat: return true;
        default: return false;
    }
}

}  // namespace fighter_state
