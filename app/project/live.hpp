// editor::live: the live sparring preview of the characters and combos tabs.
//
// A `Live` owns a two-fighter sparring world of the game's own simulation and steps it once per editor
// frame. Fighter 1 is the previewed fighter, driven by forced inputs so that it stands, walks, runs,
// jumps, repeats one move or plays a combo through, and the scene restarts by itself when a move or
// combo has played or failed to start. Fighter 0 is its sparring partner, who cannot fall.
//
// The combo editor may hand the preview its own, unsaved combo list (`catalog`): every step and reset
// then runs with that list as the thread's catalog (`::combos::with_catalog`), so edited combos can be
// watched before they are saved. The list is shared and never changed, so it lives as long as either
// the editor or the preview holds it.
//
// Painting is the arena painter's (`paint::View`); the tabs that show a `Live` set its animation and
// switches and call `reset` after changing what the placement depends on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/paint/view.hpp"
#include "sim/catalog/combos.hpp"
#include "sim/tables/moves.hpp"
#include "sim/world/world_state.hpp"

namespace editor::live {

// What the previewed fighter does.
struct Anim {
    enum class Kind : std::uint8_t { Idle, Walk, Run, Jump, Move, Combo };
    Kind kind = Kind::Idle;
    moves::MoveId move = moves::MoveId::Jab;  // Move only
    std::size_t combo = 0;                    // Combo only: an index into the combo list in use

    static Anim idle() { return {}; }
    static Anim walk() { return {Kind::Walk}; }
    static Anim run() { return {Kind::Run}; }
    static Anim jump() { return {Kind::Jump}; }
    static Anim of_move(moves::MoveId m) { return {Kind::Move, m, 0}; }
    static Anim of_combo(std::size_t i) { return {Kind::Combo, moves::MoveId::Jab, i}; }

    // The editor text of Idle, Walk, Run and Jump; the move's clip name; the combo's name in the list in
    // use, or "" past its end.
    std::string label() const;

    friend bool operator==(const Anim&, const Anim&) = default;
};

// NOTE: a default-made `Live` has an empty world that steps and dresses nothing; `create` makes a
// working one.
struct Live {
    world::World world;
    Anim anim;
    // The combo list in use while stepping and resetting; none: whatever the thread has.
    std::shared_ptr<const std::vector<::combos::ComboDef>> catalog;
    std::string atlas;                   // the previewed character's atlas
    std::optional<std::string> message;  // the retry notice; the tabs clear it
    std::uint64_t tick = 0;              // steps taken while not paused
    std::size_t next_step = 0;           // index of the next move of the sequence
    std::uint32_t step_frames = 0;       // steps since the current sequence step began
    std::uint32_t done_frames = 0;       // steps since the sequence ended
    bool hands_up = false;               // raised guard while standing, walking or jumping
    bool opponent = false;               // the partner stands close by while not performing
    bool paused = false;
    bool slow = false;                   // half speed
    std::int8_t dir = 1;                 // walking direction

    // A preview of the atlas, idle, every switch off, freshly reset.
    static Live create(std::string atlas);

    // Advances the preview by one editor frame.
    void step();
    // Restarts the scene for the current animation (placement, counters; `tick`, `message` and the
    // switches are kept).
    void reset();
    // The moves of the animation's sequence: a combo's moves from the list in use, the one move, or none.
    std::vector<moves::MoveId> steps() const;
    // The bottom h rows of the arena around the scene's centre, as w x h RGBA pixels; columns and rows
    // outside the arena stay transparent.
    std::vector<std::uint8_t> render(paint::View& view, std::int32_t w, std::int32_t h) const;
    // Dresses fighter 1 in another atlas at once, without restarting.
    void set_atlas(std::string name);
};

}  // namespace editor::live
