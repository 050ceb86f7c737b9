// world (inputs and bodies): what each fighter is told to do in a tick and what it has seen of the
// others, the player's choice of target, a withdrawn fighter's walk off the arena, pushing apart bodies
// that overlap, and the animation pass. See world_state.hpp.
//
// Index of this file
// [SECTION] Perception
// [SECTION] Target and inputs
// [SECTION] Sight
// [SECTION] Separation and animation
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "sim/anim/anim.hpp"
#include "sim/base/per_thread.hpp"
#include "sim/world/ai.hpp"
#include "sim/world/world_state.hpp"

namespace world {

namespace {

using fighter::Fighter;
using fighter::FighterState;
using fighter::Input;
using stage::ARENA_MIDDLE;

// A withdrawn fighter's exit_ticks rises before it is compared with this, so it walks for 47 ticks
// and starts to sink on the 48th.
constexpr std::uint16_t WALK_OFF_TICKS = 48;
constexpr std::uint16_t POTION_MIN_AGE = 300;
constexpr float SEPARATION = 14.0f;
constexpr float SEPARATION_PUSH = 0.09f;
constexpr float SAME_SPOT_PUSH = 0.45f;

// Looks at presence and withdrawal, not at health or state: a Fallen or Dead fighter that is still
// present counts as standing here.
bool standing(const Fighter& f) { return f.present && !f.withdrawn; }

PerceptionSample sample_of(const Fighter& f) {
    const bool attacking = f.state == FighterState::Attack;
    PerceptionSample s;
    // The attack id and the move have a meaning only during an attack; otherwise the id is 0 and
    // the move is MOVE_COUNT, one past the last real move.
    s.attack_id = attacking ? f.attack_id : 0;
    s.x = f.x;
    s.y = f.y;
    // A frame that does not show for the state is recorded as 0, so observers cannot tell such
    // states apart by frame.
    s.frame = fighter::frame_shows(f.state) ? f.frame : 0;
    s.facing = f.facing;
    s.move = attacking ? static_cast<moves::MoveId>(f.state_arg) : static_cast<moves::MoveId>(moves::MOVE_COUNT);
    // Down and JumpSquat are exchanged in the sample, so code that reads a sample's state must
    // expect JumpSquat for a fighter that is down. The fingerprint exchanges the same two.
    s.state = f.state == FighterState::Down        ? FighterState::JumpSquat
              : f.state == FighterState::JumpSquat ? FighterState::Down
                                                   : f.state;
    s.platform = f.platform;
    s.on_ground = f.on_ground;
    return s;
}

// The sample `back` ticks before the newest, never older than the oldest recorded.
const PerceptionSample& sample_back(const PerceptionRing& r, std::uint32_t back) {
    if (r.count == 0) return r.samples[0];
    // Signed 64-bit arithmetic lets the difference go below zero before it is clamped. With 3
    // samples and back = 5, m is 2, 2 - 5 gives -3, and sample 0 is returned. back must stay below
    // DEPTH, since sample k is read from slot k % DEPTH and older slots are reused.
    const std::int64_t m = static_cast<std::int64_t>(r.count) - 1;
    return r.samples[static_cast<std::size_t>(std::max<std::int64_t>(m - back, 0) % PerceptionRing::DEPTH)];
}

Input walk(std::int8_t dir) {
    Input in = Input::neutral();
    in.dir = dir;
    return in;
}

Input drop() {
    Input in = Input::neutral();
    in.drop = 1;
    return in;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] Perception

void World::record_perception() {
    // The two lists are paired by index, and the shorter one sets the limit in case they are out
    // of step.
    const std::size_t n = std::min(fighters.size(), seen.size());
    for (std::size_t i = 0; i < n; ++i) seen[i].record(sample_of(fighters[i]));
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Target and inputs

namespace {

// The player's target after this tick's choice.
std::uint64_t choose_target(const std::vector<Fighter>& fs, std::uint64_t target) {
    // Index 0 is the player, so 0 doubles as "no target". The caller must pass at least one
    // fighter, because the player's x is read below.
    const std::size_t n = fs.size();
    const bool valid = target != 0 && target < n && standing(fs[target]);
    const float px = fs[0].x;
    // Horizontal distance, with attackers treated as 20 nearer: an attacker 50 away ranks as 30,
    // ahead of an idle enemy at 35.
    auto key = [&](const Fighter& f) { return std::fabs(f.x - px) - (f.state == FighterState::Attack ? 20.0f : 0.0f); };

    std::size_t best = 0;
    bool loose = false;
    // The first pass skips enemies that are reentering or down; the second takes them too, and
    // runs only if the first found nobody. On equal keys the lower index wins.
    for (int pass = 0; pass < 2 && best == 0; ++pass) {
        loose = pass == 1;
        float best_key = 0.0f;
        for (std::size_t i = 1; i < n; ++i) {
            const Fighter& f = fs[i];
            if (!standing(f)) continue;
            if (!loose && (f.reentering || f.state == FighterState::Down)) continue;
            const float k = key(f);
            if (best == 0 || k < best_key) {
                best = i;
                best_key = k;
            }
        }
    }
    if (best == 0) return valid ? target : 0;
    if (!valid) return best;
    const Fighter& cur = fs[target];
    // The old target is kept unless there is a clear reason to leave it, which stops the choice
    // from flickering between two near enemies. Its plain distance is used here, without the
    // attack bonus: with the current target 50 away, a best key of 30 switches (46 < 50) while 35
    // does not (51).
    const bool switch_to_best = (!loose && (cur.reentering || cur.state == FighterState::Down)) ||
                                fs[best].state == FighterState::Attack ||
                                key(fs[best]) + 16.0f < std::fabs(cur.x - px);
    return switch_to_best ? best : target;
}

}  // namespace

std::vector<Input> World::collect_inputs() {
    std::vector<Input> inputs;
    collect_inputs_into(inputs);
    return inputs;
}

// More than a query: it updates the target and advances the walk-off of withdrawn fighters, so a
// second call in the same tick would count their exit twice. The result holds one input per
// fighter, in the order of the fighters list.
void World::collect_inputs_into(std::vector<Input>& inputs) {
    const std::size_t n = fighters.size();
    inputs.clear();
    if (n == 0) return;
    target = choose_target(fighters, target);
    inputs.reserve(n);
    // One sight for every decision of the thread, so that its lists keep their room from tick to tick.
    Sight& sight = per_thread::kept<struct DecidingSight, Sight>();
    // The low bit of the phase number marks a lull; fill_sight makes the same test, and both
    // depend on how the phases are numbered.
    const bool lull = (static_cast<std::uint8_t>(phase) & 1) != 0;
    // Checked once for all fighters, so that the search for wanted potions is skipped when none is
    // ready. The conditions must match those in add_wanted_potions, or potions would be missed.
    const bool potions_lie = std::any_of(coins.begin(), coins.end(), [](const GroundCoin& c) {
        return is_potion(c) && c.resting && c.age >= POTION_MIN_AGE;
    });

    for (std::size_t i = 0; i < n; ++i) {
        Fighter& f = fighters[i];
        Input in = Input::neutral();
        if (f.withdrawn) {
            const bool raised = f.platform < stage::PLATFORM_COUNT && arena.platforms[f.platform].raised != 0;
            // A withdrawn fighter on a raised platform first drops down; the walk-off count starts
            // once it stands on ground that is not raised.
            if (f.on_ground && raised) {
                in = drop();
            } else if (f.on_ground && !f.sinking) {
                // Stops at the largest 16-bit value instead of wrapping to 0, which would start
                // the walk again.
                if (f.exit_ticks < 0xFFFF) ++f.exit_ticks;
                if (f.exit_ticks < WALK_OFF_TICKS) {
                    in = walk(f.x >= ARENA_MIDDLE ? 1 : -1);
                } else {
                    // Leaving the ground state and nudging the body down starts the fall. From now
                    // on the sinking flag keeps this branch from running again, and the input
                    // stays neutral.
                    f.sinking = true;
                    f.on_ground = false;
                    f.platform = fighter::NO_PLATFORM;
                    f.y -= 0.5f;
                    f.vy = -0.35f;
                    // Must come before the state is set, since it asks whether the fighter was
                    // already in the air.
                    if (f.state != FighterState::Air) f.frame = 0;
                    f.state = FighterState::Air;
                }
            }
        } else if (f.present && f.state != FighterState::Fallen && f.state != FighterState::Dead) {
            // The player fights its chosen target and all others fight the player. A target of 0
            // makes the player its own foe, which leads to the lull branch or to a neutral input.
            const std::size_t foe = i == 0 ? static_cast<std::size_t>(target) : 0;
            if (i < forced.size() && forced[i]) {
                in = *forced[i];
            } else if (foe != i && foe < n) {
                // The foe is another fighter, which the decision only reads.
                fill_sight(sight, i, foe, lull && f.side == 0, potions_lie);
                in = ai::decide(f, fighters[foe], sight);
            } else if (f.side == 0 && lull) {
                // With nobody to fight in a lull, the fighter decides against a copy of itself,
                // with coins in sight and no enemies or potions. The copy keeps the foe unchanged
                // while the decision works on f.
                fill_sight(sight, i, i, true, false);
                sight.wanted_potions.clear();
                sight.standing = 0;
                sight.near = 0;
                const Fighter self_copy = f;
                in = ai::decide(f, self_copy, sight);
            }
        }
        // Fighters that are absent, fallen or dead get a neutral input too, which keeps the
        // indices aligned.
        inputs.push_back(in);
    }
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Sight

Sight World::sight_for(std::size_t i, std::size_t foe) const {
    Sight s;
    fill_sight(s, i, foe);
    return s;
}

// Rewrites a reused Sight completely, so nothing from the previous fighter may survive; the lists
// are cleared before they are filled. The static_assert fails when the size changes, as a reminder
// to set the new field here.
void World::fill_sight(Sight& s, std::size_t i, std::size_t foe, bool with_coins, bool with_potions) const {
    // Every field is set here, field by field (no fresh record to copy): the lists keep their room.
    static_assert(sizeof(Sight) == 168, "a new field of Sight must be set in fill_sight");
    s.coin_spots.clear();
    if (with_coins)
        for (const GroundCoin& c : coins) s.coin_spots.push_back({c.x, c.y, c.age});
    s.item_spots.clear();
    add_item_spots(s.item_spots, i);
    s.wanted_potions.clear();
    if (with_potions) add_wanted_potions(s.wanted_potions, i);
    s.own_peels.clear();
    add_own_peels(s.own_peels, i);
    s.standing = 0;
    s.near = 0;
    if (i == 0) {
        if (fighters.size() >= 2) {
            s.standing = alive_enemies();
            s.near = foes_in_reach();
        }
    } else {
        // An enemy has the player as its one foe, so both counts are simply 1.
        s.standing = 1;
        s.near = 1;
    }
    s.stage = &arena;
    s.clock = fight_ticks;
    s.lull = (static_cast<std::uint8_t>(phase) & 1) != 0;
    if (foe == i) {
        // Looking at itself: both samples are its own newest.
        const PerceptionSample own = i < seen.size() ? seen[i].newest() : PerceptionSample{};
        s.delayed = own;
        s.glimpse = own;
    } else if (foe < seen.size()) {
        // The delayed sample lags by the fighter's own perception delay, and the glimpse by a
        // third of it but at least one tick: a delay of 8 gives a glimpse 2 ticks old, a delay of
        // 2 gives 1.
        const std::uint32_t d = fighters[i].perceived_delay();
        s.delayed = sample_back(seen[foe], d);
        s.glimpse = sample_back(seen[foe], std::max<std::uint32_t>(d / 3, 1));
    } else {
        s.delayed = PerceptionSample{};
        s.glimpse = PerceptionSample{};
    }
}

std::vector<CoinSpot> World::wanted_potions(std::size_t i) const {
    std::vector<CoinSpot> out;
    add_wanted_potions(out, i);
    return out;
}

// Appends without clearing, so the caller empties the list first. Only side 1 fighters that are
// up, during the Fighting phase, want potions.
void World::add_wanted_potions(std::vector<CoinSpot>& out, std::size_t i) const {
    if (phase != FightPhase::Fighting || i >= fighters.size()) return;
    const Fighter& f = fighters[i];
    if (f.side != 1 || !standing(f) || f.state == FighterState::Fallen || f.state == FighterState::Dead ||
        f.state == FighterState::Down)
        return;
    // Which kinds it wants, by potion kind (heal, energy, strength, speed).
    const std::array<bool, 4> wants = {
        f.hp < f.stats.max_hp && f.heal.ticks == 0,
        (f.stamina < f.stats.max_stamina || f.exhausted) && f.refill.ticks == 0,
        f.strength_ticks == 0,
        f.speed_ticks == 0,
    };
    if (!(wants[0] || wants[1] || wants[2] || wants[3])) return;
    for (const GroundCoin& c : coins) {
        if (!is_potion(c) || !c.resting || c.age < POTION_MIN_AGE) continue;
        // The potion's kind is used directly as an index into wants, so potion kinds must stay
        // within 0 to 3 and in that order.
        if (wants[c.kind]) out.push_back({c.x, c.y, c.age});
    }
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Separation and animation

void World::separate_all(std::vector<Fighter>& fs) {
    // Visits each pair once and changes velocities, not positions. The two pushes are equal and
    // opposite, and pushes from several neighbours add up. Withdrawn or downed bodies take part as
    // long as they are present and on the same platform.
    for (std::size_t i = 0; i < fs.size(); ++i) {
        Fighter& a = fs[i];
        if (!a.present || !a.on_ground) continue;
        for (std::size_t j = i + 1; j < fs.size(); ++j) {
            Fighter& b = fs[j];
            if (!b.present || !b.on_ground || a.platform != b.platform) continue;
            const float dx = b.x - a.x;
            const float gap = std::fabs(dx);
            if (gap >= SEPARATION) continue;
            // Bodies at nearly the same x get a fixed push, and at exactly the same x the later
            // one goes right. Otherwise the push grows with the overlap: a gap of 4 gives (14 - 4)
            // * 0.09 = 0.9 for each.
            const bool b_right = gap < 0.05f ? b.x >= a.x : dx > 0.0f;
            const float push = gap < 0.05f ? SAME_SPOT_PUSH : (SEPARATION - gap) * SEPARATION_PUSH;
            a.vx += b_right ? -push : push;
            b.vx += b_right ? push : -push;
        }
    }
}

void World::animate(std::vector<Fighter>& fs) {
    struct Seen {
        float x, y;
        std::uint8_t side;
        bool standing;
    };
    auto& snap = per_thread::kept<struct SeenSnap, std::vector<Seen>>();  // keeps its room from step to step
    snap.clear();
    // Positions are copied before any fighter is animated, so the result does not depend on the
    // order of the loop.
    for (const Fighter& f : fs) snap.push_back({f.x, f.y, f.side, standing(f)});
    for (std::size_t i = 0; i < fs.size(); ++i) {
        const Seen& me = snap[i];
        std::optional<anim::Vec2> foe;
        float best = 0.0f;
        // Finds the nearest standing opponent by horizontal distance and passes its offset from
        // this fighter. Without one, foe stays empty.
        for (const Seen& o : snap) {
            if (!o.standing || o.side == me.side) continue;
            const float d = std::fabs(o.x - me.x);
            if (!foe || d < best) {
                best = d;
                foe = anim::Vec2{o.x - me.x, o.y - me.y};
            }
        }
        fighter::animate(fs[i], foe);
    }
}

}  // namespace world
