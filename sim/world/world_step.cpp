// world (the step): advancing a World by one tick in its fixed order, the fight phases and their
// timers, the fight clock, coin flights, the due drops of the loot rain, the ground-set fade, the return
// of fighters that fell out of the arena, swings, knock-outs and the outcome. See world_state.hpp.
//
// Index of this file
// [SECTION] Small rules
// [SECTION] Coin flights, rain and fade
// [SECTION] Bodies and the speed pass
// [SECTION] Knock-outs and the outcome
// [SECTION] Phase timers
// [SECTION] The step
// [SECTION] Starting a fight
#include <algorithm>
#include <numbers>

#include "sim/anim/rig.hpp"
#include "sim/base/fmath.hpp"
#include "sim/base/per_thread.hpp"
#include "sim/catalog/outfits.hpp"
#include "sim/world/shot.hpp"
#include "sim/world/world_state.hpp"

namespace world {

namespace {

using fighter::Fighter;
using fighter::FighterState;
using items::ItemKind;
using moves::MoveId;

constexpr std::uint16_t FLIGHT_TICKS = 36;
constexpr float FLIGHT_ARC = 26.0f;
// Mixed into the key in `reward`, so that the draw for a dropped potion stays apart from other
// draws keyed by the same tick and seed.
constexpr std::uint64_t KO_POTION_SALT = 0x705517D0ULL;
constexpr std::uint16_t FADE_PLATFORMS_BACK = 30;
// Compared for equality with `phase_ticks` in `defeated_tick`, so the reset to stage 1 happens on
// exactly one tick of the defeat.
constexpr std::uint16_t DEFEAT_TICKS = 600;
// The phase timers, in ticks: how long a phase waits before the fight goes on (each is the last tick
// that still waits).
constexpr std::uint16_t LOST_WAIT = 89;             // a lost sparring round starts again after this
constexpr std::uint16_t WON_LOOT_WAIT = 1000;       // a won round waits this long for its loot
constexpr std::uint16_t CLEARED_PAUSE = 180;        // a cleared wave shows at least this long
constexpr std::uint16_t CLEARED_LOOT_WAIT = 899;    // the last wave's loot rain waits this long for sweeping
constexpr std::uint16_t RESTART_LOOT_WAIT = 331;    // a restart waits this long while coins lie
constexpr std::uint16_t RESTART_PAUSE = 91;         // and this long when none do
constexpr std::uint32_t OUTFIT_STREAK = 10;
constexpr std::uint32_t CLOCK_GRACE = 900;
constexpr float CLOCK_DOUBLING = 420.0f;

// Hit points play no part here: an enemy at 0 hp still counts as standing until `settle_run`
// clears its `present` flag, which is how each knock-out is found and paid once.
bool standing(const Fighter& f) { return f.present && !f.withdrawn; }

// The frame restarts only on a real change of state. `settle_sparring` sets `Fallen` again on
// every tick a fighter is down, and a reset each time would hold it at frame 0.
void set_state(Fighter& f, FighterState s) {
    if (f.state != s) f.frame = 0;
    f.state = s;
}

// Stops at 65535 instead of wrapping, so a timer that has passed its limit stays past it however
// long the phase lasts.
void tick_up(std::uint16_t& t) {
    if (t < 0xFFFF) ++t;
}

void count_up(std::uint32_t& n) {
    if (n < 0xFFFFFFFFu) ++n;
}

// A fighter leaving the fight: it walks off and sinks away; an attack or a guard is dropped.
void withdraw(Fighter& f) {
    f.withdrawn = true;
    // Other states, such as a knockdown, run on unchanged; just the two that could still affect
    // the fight are cut short, to `Air` when the fighter has no ground under it.
    if (f.state == FighterState::Attack || f.state == FighterState::Block)
        set_state(f, f.on_ground ? FighterState::Idle : FighterState::Air);
}

// The brightsaber grade 0..3, or none for any other kind.
std::optional<std::uint8_t> saber_grade(const std::optional<items::Held>& h) {
    // An empty result and grade 0 mean different things: the plain brightsaber has grade 0 and is
    // still counted as a saber swing, while an empty result is counted as an ordinary weapon
    // swing.
    if (!h) return std::nullopt;
    switch (h->kind) {
        case ItemKind::Brightsaber: return 0;
        case ItemKind::BrightsaberPlus: return 1;
        case ItemKind::BrightsaberPlus2: return 2;
        case ItemKind::BrightsaberPlus3: return 3;
        default: return std::nullopt;
    }
}

// There is no upper limit, so a fighter thrown high is still in play; standing exactly on a kill
// line also counts as inside.
bool out_of_bounds(const Fighter& f, const stage::Stage& st) {
    return f.x < st.kill_left || f.x > st.kill_right || f.y < st.kill_bottom;
}

// Both sides together. Callers take the difference of two totals around a pass, which comes out
// right even if a counter wraps in between, because the arithmetic is unsigned.
std::uint32_t total(const std::array<std::uint32_t, 2>& c) { return c[0] + c[1]; }

// The inputs of the step being taken on this thread; the list keeps its room from step to step.
std::vector<fighter::Input>& input_buffer() {
    // The tag type keeps this list distinct from others of the same element type on the thread.
    // One step at a time may use it: a step begun inside another on the same thread would
    // overwrite the inputs the outer one still needs for its speed pass.
    return per_thread::kept<struct StepInputs, std::vector<fighter::Input>>();
}

// The x each fighter turned to in the step being taken on this thread (kept for the speed pass).
std::vector<float>& faced_buffer() {
    return per_thread::kept<struct FacedXs, std::vector<float>>();
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] Small rules

float World::damage_factor(std::uint32_t clock) {
    // The factor is linear after the grace period: 1.0 at tick 900, 2.0 at 1320 (420 / 420 more)
    // and 3.0 at 1740. The early return also keeps the unsigned subtraction from wrapping for a
    // smaller clock.
    if (clock <= CLOCK_GRACE) return 1.0f;
    return 1.0f + static_cast<float>(clock - CLOCK_GRACE) / CLOCK_DOUBLING;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Coin flights, rain and fade

namespace {

// Moves each swept coin along an arc and banks those that arrive. The end point is the player's
// present position, read anew each tick, so a flight bends after a moving fighter and still ends
// on it. Without fighters there is no end point, and the flights simply wait.
void fly_coins(World& w, StepEvents& ev) {
    if (w.flights.empty() || w.fighters.empty()) return;
    const float tx = w.fighters[0].x;
    const float ty = w.fighters[0].y + 16.0f;
    u128 banked = 0;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < w.flights.size(); ++i) {
        CoinFlight c = w.flights[i];
        tick_up(c.age);
        const float t = std::min(static_cast<float>(c.age) / static_cast<float>(FLIGHT_TICKS), 1.0f);
        c.x = c.from_x + (tx - c.from_x) * t;
        // The sine lifts the straight path by nothing at either end and most in the middle: at age
        // 18, t is 0.5 and the coin is 26 above the line.
        c.y = c.from_y + (ty - c.from_y) * t + FLIGHT_ARC * fmath::sin(std::numbers::pi_v<float> * t);
        if (c.age >= FLIGHT_TICKS) {
            banked = money::sat_add(banked, c.value);
            bump(ev.coins_banked);
        } else {
            // Coins still in flight are packed to the front in their old order; `kept` never
            // passes `i`, so no unread coin is overwritten. The resize after the loop cuts off the
            // rest.
            w.flights[kept++] = c;
        }
    }
    w.flights.resize(kept);
    w.profile.coins += money::Money{banked};
    w.coins_collected += banked;
}

// Runs once per step while a ground-set change is showing. The platforms return before the fade is
// over, and the last tick of the fade may release the loot rain that `settle_run` held back.
void fade_ground(World& w) {
    if (w.fade == 0) return;
    const std::uint16_t was = w.fade;
    w.fade -= 1;
    // Tests the value before the decrement, so the platforms are solid again from the tick that
    // takes the fade from 30 to 29.
    if (was <= FADE_PLATFORMS_BACK) w.arena.platforms_on = true;
    if (w.fade != 0) return;
    w.prev_ground_set = w.ground_set;
    // `settle_run` starts the rain itself when the change of ground brings no fade; otherwise it
    // is started here. The check on `rain_ticks` prevents a second start. Writing `wave + 1 >=
    // size` rather than subtracting from the size also holds for an empty plan.
    if (w.phase == FightPhase::Cleared && w.wave + 1 >= w.plan.waves.size() && w.rain_ticks == 0) w.start_rain();
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] Bodies and the speed pass

namespace {

// The x a fighter turns to: the player's target (itself without one), the player's fighter for the rest.
float face_x(const World& w, std::size_t i) {
    // Target 0 means none, and index 0 is the player's own fighter, so both that case and an index
    // beyond the list give its own x.
    if (i == 0) return w.target < w.fighters.size() ? w.fighters[w.target].x : w.fighters[0].x;
    return w.fighters[0].x;
}

// Moves every fighter by its input; `faced` keeps the x each one turned to, for the speed pass.
void tick_bodies(World& w, const std::vector<fighter::Input>& inputs, std::vector<float>& faced) {
    // `inputs` must hold one entry per fighter, in list order. The player's fighter goes first, so
    // the enemies turn to where it stands after its own move of this tick.
    faced.resize(w.fighters.size());
    for (std::size_t i = 0; i < w.fighters.size(); ++i) {
        const bool player_side = w.fighters[i].side == 0;
        const bool calm = player_side && w.field_clear(i);
        const bool boost = player_side && !w.sparring;
        faced[i] = face_x(w, i);
        fighter::tick_body_with(w.fighters[i], inputs[i], faced[i], w.arena, calm, boost);
    }
}

// Fighters that fell out of the arena are thrown back in from below the middle.
void return_from_below(World& w) {
    for (Fighter& f : w.fighters) {
        // Withdrawn and sinking fighters are meant to leave by falling, and one already on its way
        // back must not be put at the start again while it is still below the arena.
        if (!f.present || f.withdrawn || f.sinking || f.reentering) continue;
        if (stage::inside_arena(f.x, f.y)) continue;
        f.x = stage::ARENA_MIDDLE;
        f.y = -21.0f;
        f.vx = 0.0f;
        f.vy = 5.6f;
        f.on_ground = false;
        f.platform = fighter::NO_PLATFORM;
        f.drop_platform = fighter::NO_PLATFORM;
        f.left_platform = fighter::NO_PLATFORM;
        // The return is a plain upward throw: with no air jump and the air dodge marked as used,
        // the fighter cannot add to it.
        f.air_jumps = 0;
        f.air_dodged = true;
        f.hit_stop = 0;
        f.lunged = false;
        f.chain_hits = 0;
        f.chain_len = 0;
        f.shots_fired = 0;
        f.knockdown = 0;
        f.reentering = true;
        // A move cut short by the fall counts as a miss if its flag is still 0 and it is no weapon
        // move. This has to be read before `set_state` replaces the attack.
        if (f.state == FighterState::Attack && f.state_flag == 0 && !moves::is_weapon(static_cast<MoveId>(f.state_arg)))
            f.missed = true;
        set_state(f, FighterState::Air);
    }
}

void advance_all(World& w) {
    for (Fighter& f : w.fighters) fighter::advance(f);
}

// Melee between the player's fighter and every standing enemy.
void melee(World& w, float scale, bool speed_pass) {
    // Index 0 is the player's fighter, so the pairs start at 1; enemies are never matched against
    // each other. Its presence is read again before each pair.
    for (std::size_t i = 1; i < w.fighters.size(); ++i) {
        if (!w.fighters[0].present) break;
        Fighter& e = w.fighters[i];
        if (!standing(e)) continue;
        bool a_attacks = true;
        bool b_attacks = true;
        if (speed_pass) {
            // A pair with no speed potion on either side has had its whole exchange in the first
            // pass.
            if (e.speed_ticks == 0 && w.fighters[0].speed_ticks == 0) continue;
            a_attacks = e.speed_ticks > 0;
            b_attacks = w.fighters[0].speed_ticks > 0;
        }
        combat::resolve_attackers_at(w.fighters[0], 0, e, i, w.counters(), scale, a_attacks, b_attacks);
    }
}

// The attack id ties a projectile to the one attack that fired it, so a shot left over from an
// earlier attack of the same fighter does not count.
bool has_live_shot(const World& w, std::size_t i, std::uint32_t attack_id) {
    for (const shot::Projectile& p : w.shots) {
        if (!p.dead && p.owner == i && p.serial == static_cast<std::int32_t>(attack_id)) return true;
    }
    return false;
}

// A second share of the tick for the fighters under a speed potion: the same input toward the same x
// as the first share (`faced`), not toward where the foe has moved since.
void speed_pass(World& w, const std::vector<fighter::Input>& inputs, const std::vector<float>& faced, float scale,
                StepEvents& ev) {
    // Evaluated afresh in both loops, so a fighter that this pass's own melee puts into hit stop
    // gets no extra attack tick afterwards.
    auto sped = [](const Fighter& f) { return f.present && f.speed_ticks > 0 && f.hit_stop == 0; };
    if (std::none_of(w.fighters.begin(), w.fighters.end(), sped)) return;

    for (std::size_t i = 0; i < w.fighters.size(); ++i) {
        Fighter& f = w.fighters[i];
        if (!sped(f) || f.reentering || f.withdrawn) continue;
        // These are the states in which the fighter is given a second chance to act; in any other
        // state, such as a knockdown, the potion gives no extra action.
        switch (f.state) {
            case FighterState::Idle:
            case FighterState::Walk:
            case FighterState::Run:
            case FighterState::Air:
            case FighterState::Attack:
            case FighterState::Block: fighter::try_act(f, inputs[i], faced[i]); break;
            default: break;
        }
    }
    w.release_shots(ev, true);
    w.release_throws(ev, true);

    const std::uint32_t hits0 = total(w.hits);
    const std::uint32_t blocks0 = total(w.blocks);
    melee(w, scale, true);
    // Added to what the first pass counted. `step` assigns `ev.hits` and `ev.blocks` beforehand,
    // and doing that after this pass would wipe out these hits.
    bump(ev.hits, total(w.hits) - hits0);
    bump(ev.blocks, total(w.blocks) - blocks0);

    for (std::size_t i = 0; i < w.fighters.size(); ++i) {
        Fighter& f = w.fighters[i];
        if (!sped(f)) continue;
        if (f.state != FighterState::Attack) {
            // An extra tick off the cooldown, so a sped-up fighter is ready to attack again
            // sooner.
            if (f.cooldown > 0) --f.cooldown;
            continue;
        }
        const auto m = static_cast<MoveId>(f.state_arg);
        const moves::MoveDef md = moves::base_move_def(m);
        // A ki move used from the ground holds its pose past the active frames while its own
        // projectile lives. With a startup of 10 and 4 active frames, for example, the extra tick
        // is withheld from frame 14 on until the shot is gone.
        const bool waits_for_shot = moves::is_ki(m) && !md.air_only && f.frame >= md.startup + md.active &&
                                    has_live_shot(w, i, f.attack_id);
        if (!waits_for_shot) fighter::tick_attack(f);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] Knock-outs and the outcome

namespace {

// Decides a practice round. Bodies are marked first and the phase is chosen from who is still
// present, so a double knock-out is seen as a draw and does not depend on list order. Wins and
// losses are counted only on leaving `Fighting`, hence once per round.
void settle_sparring(World& w, StepEvents& ev) {
    for (Fighter& f : w.fighters) {
        if (out_of_bounds(f, w.arena) || f.hp <= 0.0f) {
            f.present = false;
            f.hp = 0.0f;
            set_state(f, FighterState::Fallen);
        }
    }
    auto to = [&w](FightPhase p) {
        w.phase = p;
        w.phase_ticks = 0;
    };
    const bool player = w.fighters[0].present;
    if (w.phase == FightPhase::Fighting) {
        // Without a partner in the list the round ends on its first fighting tick: won if the
        // player's fighter is present, undecided if not.
        if (w.fighters.size() == 1) {
            if (player) count_up(w.profile.wins);
            ev.outcome = player ? 1 : 2;
            to(player ? FightPhase::Won : FightPhase::Lost);
        } else {
            const bool partner = w.fighters[1].present;
            if (player && !partner) {
                count_up(w.profile.wins);
                const u128 v = w.spawn_coins_with(fighter::segments(w.fighters[1]), 0);
                w.gain_weapon_xp(v);
                ev.outcome = 1;
                to(FightPhase::Won);
            } else if (!player && !partner) {
                // A draw goes through `Lost` to restart the round, but books neither a win nor a
                // loss.
                ev.outcome = 2;
                to(FightPhase::Lost);
            } else if (!player) {
                count_up(w.profile.losses);
                ev.outcome = 0;
                to(FightPhase::Lost);
            }
        }
    } else if (!player) {
        // The player's fighter fell after winning, while gathering: the coins on the ground are
        // forfeited and the round starts again, with no loss booked.
        w.coins.clear();
        to(FightPhase::Lost);
    }
    if (w.phase != FightPhase::Lost && w.phase != FightPhase::Defeated) w.step_coins(ev);
}

// What a reward needs, copied out of the fallen enemy, so that all knock-outs of a tick can be
// gathered before the first is paid.
struct KnockOut {
    std::string enemy_id;
    std::vector<rig::Segment> segments;
    std::uint8_t potion = fighter::NO_POTION;
};

// Pays for one knocked-out enemy: the win, coins with weapon experience from their value, the
// potion it carried, and progress towards its outfit.
void reward(World& w, const KnockOut& ko, std::size_t potion_rank, StepEvents& ev) {
    count_up(w.profile.wins);
    const u128 v = w.spawn_coins_with(ko.segments, potion_rank);
    w.gain_weapon_xp(v);
    if (ko.potion != fighter::NO_POTION) {
        const std::vector<rig::Vec2> at = rig::spread(ko.segments, 1);
        // Drawn from a key of tick and seed rather than from `w.rng`, so a carried potion does not
        // shift the later draws of the world's generator.
        const float u = rng::unit(rng::output(rng::step(rng::keyed(w.tick, w.seed, KO_POTION_SALT))));
        GroundCoin c;
        c.value = 0;
        c.x = at.empty() ? 0.0f : at[0].x;
        c.y = at.empty() ? 0.0f : at[0].y;
        // Maps a draw between 0 and 1 to a sideways speed between -1.2 and 1.2; 0.75 gives 0.6.
        c.vx = 2.4f * u - 1.2f;
        c.vy = 3.2f;
        c.kind = ko.potion;
        w.add_coin(c);
    }
    // A first knock-out of this enemy kind creates its entry at 0. The streak runs on past 10, and
    // a defeat clears the streaks of all kinds.
    std::uint32_t& streak = w.profile.outfit_streak[ko.enemy_id];
    count_up(streak);
    if (streak < OUTFIT_STREAK) return;
    for (const outfits::Outfit& o : outfits::catalog(w.catalog.defs)) {
        if (o.enemy != ko.enemy_id) continue;
        // Every further knock-out of a long streak comes here again; the set takes the outfit
        // once, so the unlock is reported a single time.
        if (w.profile.outfits.insert(o.id).second) ev.outfit_unlocked = 1;
        break;
    }
}

void settle_run(World& w, StepEvents& ev) {
    // Counted before anyone is marked out, because the potion ranks below start from the enemies
    // standing at the beginning of the tick.
    const std::size_t s = w.alive_enemies();
    std::vector<KnockOut> kos;
    for (std::size_t i = 1; i < w.fighters.size(); ++i) {
        Fighter& e = w.fighters[i];
        if (!standing(e) || !(out_of_bounds(e, w.arena) || e.hp <= 0.0f)) continue;
        // Marked out first: the limbs that pay out are those of the fallen body.
        e.present = false;
        e.hp = 0.0f;
        set_state(e, FighterState::Fallen);
        kos.push_back({e.enemy_id, fighter::segments(e), e.carried_potion});
        e.carried_potion = fighter::NO_POTION;
    }
    // The rank is the number of enemies left after this one. With 3 standing and 2 falling
    // together, the first is paid at rank 2 and the second at rank 1; the last enemy of a wave has
    // rank 0.
    for (std::size_t k = 1; k <= kos.size(); ++k) reward(w, kos[k - 1], s > k ? s - k : 0, ev);
    if (!kos.empty()) ev.outcome = 1;

    Fighter& p = w.fighters[0];
    const bool fighting = w.phase == FightPhase::Fighting;
    const bool none_left = w.alive_enemies() == 0;
    // Holds in every phase that reaches this function, so falling out while gathering loot after a
    // cleared wave is a defeat too. A player's fighter that is not present when the last enemy
    // goes down does not count as standing.
    const bool stands = p.hp > 0.0f && w.arena.kill_left <= p.x && p.x <= w.arena.kill_right &&
                        p.y >= w.arena.kill_bottom && !(fighting && none_left && !p.present);
    if (stands && fighting && none_left) {
        w.phase = FightPhase::Cleared;
        w.phase_ticks = 0;
        // Only the last wave changes the ground and brings the loot rain. If the change starts a
        // fade, the rain is left to `fade_ground`.
        if (w.wave + 1 >= w.plan.waves.size()) {
            w.change_ground_set(w.stage + 1);
            if (w.fade == 0) w.start_rain();
        }
    }
    // Comes after the enemies' settlement: when the player and the last enemy fall in the same
    // tick, the knock-out is still paid, but the phase becomes `Defeated` and the outcome 1 is
    // replaced by 0.
    if (!stands) {
        count_up(w.profile.losses);
        w.profile.outfit_streak.clear();
        p.hp = 0.0f;
        p.present = false;
        set_state(p, FighterState::Dead);
        p.vx *= 0.3f;
        for (std::size_t i = 1; i < w.fighters.size(); ++i) {
            if (!w.fighters[i].withdrawn) withdraw(w.fighters[i]);
        }
        w.phase = FightPhase::Defeated;
        w.phase_ticks = 0;
        ev.outcome = 0;
    }
    if (w.phase != FightPhase::Lost && w.phase != FightPhase::Defeated) w.step_coins(ev);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] Phase timers

namespace {

void restart_run(World& w) {
    w.stage = 1;
    if (w.profile.best_stage == 0) {
        w.profile.best_stage = 1;
        w.profile.stage_record = std::max<std::uint32_t>(w.profile.stage_record, 1);
        if (!w.sparring) w.sync_player();
    }
    // The plan and the wave index must both be set before `spawn_wave`, which takes the current
    // wave from them.
    w.plan = campaign::generate_stage(w.seed, 1, w.catalog, w.profile.outfits);
    w.change_ground_set(1);
    w.wave = 0;
    w.spawn_wave();
}

void run_timers(World& w) {
    const bool loot_left = !w.coins.empty() || !w.flights.empty();
    switch (w.phase) {
        case FightPhase::Won:
            tick_up(w.phase_ticks);
            // With coins lying or flying the next fight begins at tick 1001 at the latest. With
            // none it begins at once, unless there is a weapon to fetch, which has the same limit.
            if (loot_left ? w.phase_ticks > WON_LOOT_WAIT : !(w.weapon_to_fetch() && w.phase_ticks <= WON_LOOT_WAIT))
                w.start_fight(true);
            break;
        case FightPhase::Cleared: {
            tick_up(w.phase_ticks);
            // The pause ends at tick 180 itself, and a running fade prolongs it.
            if (w.phase_ticks < CLEARED_PAUSE || w.fade != 0) break;
            const bool last = w.wave + 1 >= w.plan.waves.size();
            if (!w.sparring && last) {
                // The rain must have begun and let go of all its drops. No time limit cuts this
                // short; the limit of 899 applies just to gathering what has landed.
                if (w.rain_ticks == 0 || !w.rain.empty()) break;
                if (!(w.phase_ticks > CLEARED_LOOT_WAIT || (!loot_left && !w.weapon_to_fetch()))) break;
            }
            if (!last) {
                w.wave += 1;
                w.spawn_wave();
            } else {
                // Stage 0 does not exist, so the highest stage number is followed by 1 instead of
                // wrapping to 0.
                w.begin_stage(w.stage == 0xFFFFFFFFu ? 1 : w.stage + 1);
            }
            break;
        }
        case FightPhase::Restarting: {
            tick_up(w.phase_ticks);
            // Coins on the ground hold the restart until tick 332. Without coins it comes at tick
            // 92, or, if a weapon is worth fetching, once that is taken and by tick 332 at the
            // latest. Coins in flight are not waited for.
            const bool go = !w.coins.empty()
                                ? w.phase_ticks > RESTART_LOOT_WAIT
                                : w.phase_ticks > RESTART_PAUSE && !(w.weapon_to_fetch() && w.phase_ticks <= RESTART_LOOT_WAIT);
            if (go) restart_run(w);
            break;
        }
        default: break;
    }
}

// The tick of a defeat: the enemies leave, bodies and loot go on, and after 600 ticks the player's
// fighter lies alone at stage 1.
void defeated_tick(World& w, StepEvents& ev) {
    for (std::size_t i = 1; i < w.fighters.size(); ++i) {
        if (!w.fighters[i].withdrawn) withdraw(w.fighters[i]);
    }
    // A shortened step: bodies move and loot goes on, but no shots, throws or blows are resolved
    // and no one is thrown back in from below, so the withdrawn enemies can sink out of sight.
    std::vector<fighter::Input>& inputs = input_buffer();
    w.collect_inputs_into(inputs);
    tick_bodies(w, inputs, faced_buffer());
    World::separate_all(w.fighters);
    advance_all(w);
    World::animate(w.fighters);
    w.step_coins(ev);
    w.step_items(ev);

    tick_up(w.phase_ticks);
    if (w.phase_ticks != DEFEAT_TICKS) return;
    Fighter& p = w.fighters[0];
    p.hp = p.stats.max_hp;
    p.stamina = p.stats.max_stamina;
    p.present = true;
    p.vx = 0.0f;
    p.vy = 0.0f;
    p.knockdown = 0;
    p.chain_hits = 0;
    p.chain_len = 0;
    p.hit_stop = 0;
    // Set up lying down with full hit points, so the fighter gets to its feet as the `Restarting`
    // phase begins.
    p.state = FighterState::Down;
    p.frame = 0;
    p.state_arg = 0;
    // The fighter list, `forced` and `seen` run in parallel by index and must shrink together. The
    // target and the shots are dropped as well, since they refer to fighters by index.
    w.fighters.resize(1);
    w.forced.resize(1);
    w.seen.resize(1);
    w.target = 0;
    w.shots.clear();
    w.stage = 1;
    w.wave = 0;
    w.phase = FightPhase::Restarting;
    w.phase_ticks = 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] The step

StepEvents World::step() {
    StepEvents ev;
    tick += 1;
    // The flag belongs to a single step: set during the moves and counted near the end.
    for (Fighter& f : fighters) f.missed = false;
    sync_slots();
    sync_weapon_mastery();  // changes no fighter list, so the slots stay fitted
    // Needs the slots fitted first, for one ring per fighter, and comes before any movement, so
    // every observer sees the fighters as they stood at the start of the tick.
    record_perception();
    fly_coins(*this, ev);
    land_rain();
    fade_ground(*this);
    if (fighters.empty()) return ev;

    if (phase == FightPhase::Lost) {
        tick_up(phase_ticks);
        // The 90th tick of the phase starts the fight again; until then nothing but the work above
        // goes on.
        if (phase_ticks > LOST_WAIT) start_fight(false);
        return ev;
    }
    if (phase == FightPhase::Defeated) {
        defeated_tick(*this, ev);
        return ev;
    }

    // Counted before the bodies act and again after the shots are released; the increase is
    // reported as energy launches.
    const std::uint8_t charged_before = charged_specials();
    std::vector<fighter::Input>& inputs = input_buffer();
    collect_inputs_into(inputs);
    std::vector<float>& faced = faced_buffer();
    tick_bodies(*this, inputs, faced);
    return_from_below(*this);
    separate_all(fighters);

    if (phase != FightPhase::Fighting) {
        advance_all(*this);
    } else {
        // Taken once, before the clock moves on, so the first pass and the speed pass of a tick
        // deal damage at the same scale.
        const float f = damage_factor(fight_ticks);
        const std::uint32_t hits0 = total(hits);
        const std::uint32_t blocks0 = total(blocks);

        release_shots(ev, false);
        const std::uint8_t charged_after = charged_specials();
        if (charged_after > charged_before) bump(ev.energy_launches, charged_after - charged_before);
        release_throws(ev, false);
        melee(*this, f, false);
        const auto [shot_hits, gun_hits] = shot::resolve(shots, fighters, counters(), f, rng);
        ev.shot_hits = shot_hits;
        ev.gun_hits = gun_hits;
        bat_items();
        // The struck bottles are given as indices into the item list, so they are worn at once,
        // before anything else can change that list.
        break_thrown_bottles(hit_thrown_items(f, ev));
        bump(ev.bottles_broken, wear_bottles());
        // The member gathers bottles shattered outside `wear_bottles`; clearing it after adding
        // keeps them from being counted again in the next step.
        bump(ev.bottles_broken, bottles_broken);
        bottles_broken = 0;
        strike_boomerangs(f, ev);

        ev.hits = static_cast<std::uint8_t>(total(hits) - hits0);
        ev.blocks = static_cast<std::uint8_t>(total(blocks) - blocks0);
        fight_ticks += 1;
        advance_all(*this);
        // Has to follow the first `advance_all`: this is the extra share on top of a complete
        // tick. The second `wear_bottles` then covers the bottles swung in it.
        speed_pass(*this, inputs, faced, f, ev);
        bump(ev.bottles_broken, wear_bottles());
    }

    // The common tail
    shot::advance(shots, fighters);
    std::erase_if(shots, [](const shot::Projectile& p) { return p.dead; });
    // The phase has not been settled yet for this tick, so the shots in the air when a wave is
    // cleared vanish one step later.
    if (phase != FightPhase::Fighting) shots.clear();
    animate(fighters);
    for (const Fighter& f : fighters) ev.misses = static_cast<std::uint8_t>(ev.misses + (f.missed ? 1 : 0));
    for (Fighter& f : fighters) {
        if (!f.present || !fighter::melee_swing(f)) continue;
        if (const auto grade = saber_grade(f.held)) {
            bump(ev.saber_swings);
            ev.saber_grade = std::max(ev.saber_grade, *grade);
        } else {
            bump(ev.weapon_swings);
        }
    }
    for (std::size_t i = 1; i < fighters.size(); ++i) {
        Fighter& e = fighters[i];
        // The settlement passes over withdrawn enemies, so this is where they are taken out after
        // sinking away, without coins or a win for the player.
        if (e.withdrawn && e.y < arena.kill_bottom) {
            e.present = false;
            set_state(e, FighterState::Fallen);
        }
    }

    if (sparring) {
        settle_sparring(*this, ev);
    } else {
        settle_run(*this, ev);
    }
    // A fight lost in this very step ends here; items and timers are not run for it, and the next
    // step takes the branch of the new phase near the top.
    if (phase == FightPhase::Lost || phase == FightPhase::Defeated) return ev;
    step_items(ev);
    run_timers(*this);
    return ev;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Starting a fight

namespace {

// A fighter back on its feet at x for a new fight, with the AI memory of a fresh fighter.
void stand_up(Fighter& f, float x) {
    // Supplies the default values for the AI's memory. The fighter is reset field by field and not
    // replaced, so what is not listed, such as the held item, carries over; a new field that must
    // not outlast a fight has to be added here.
    const Fighter blank;
    f.x = x;
    f.y = 11.0f;
    f.vx = 0.0f;
    f.vy = 0.0f;
    f.state = FighterState::Idle;
    f.frame = 0;
    f.on_ground = true;
    f.platform = 0;
    f.drop_platform = fighter::NO_PLATFORM;
    f.left_platform = fighter::NO_PLATFORM;
    f.air_jumps = 1;
    f.hit_stop = 0;
    f.air_dodged = false;
    f.lunged = false;
    f.chain_len = 0;
    f.chain_hits = 0;
    f.knockdown = 0;
    f.regen_delay = 0;
    f.unhurt_ticks = 0;
    f.exit_ticks = 0;
    f.exhausted = false;
    f.missed = false;
    f.withdrawn = false;
    f.sinking = false;
    f.reentering = false;
    f.present = true;
    f.facing = f.side == 0 ? 1 : -1;
    f.hp = f.stats.max_hp;
    f.hp_last = f.stats.max_hp;
    f.stamina = f.stats.max_stamina;
    f.track = anim::Track{};
    f.cooldown = blank.cooldown;
    f.reckless = blank.reckless;
    f.intent = blank.intent;
    f.refuge = blank.refuge;
    f.refuge_budget = blank.refuge_budget;
    f.resting = blank.resting;
    f.heal_seen = blank.heal_seen;
    f.seen_attack = blank.seen_attack;
    f.ignoring = blank.ignoring;
    f.dodge_pick = blank.dodge_pick;
    f.no_guard = blank.no_guard;
    f.combo_attack = blank.combo_attack;
    f.combo_stop = blank.combo_stop;
    f.combo_pick = blank.combo_pick;
    f.blade_pick = blank.blade_pick;
    f.coin_goal = blank.coin_goal;
    f.coin_stuck = blank.coin_stuck;
}

}  // namespace

void World::start_fight(bool won) {
    if (fighters.empty()) return;
    stand_up(fighters[0], 40.0f);
    if (sparring && fighters.size() > 1) stand_up(fighters[1], 135.0f);
    // Comes before the lines below, so that the phase and clocks end up as a fresh fight whatever
    // starting the stage did to them.
    if (!sparring && won) begin_stage(std::max<std::uint32_t>(stage, 1));
    // Coins not swept by now are lost; those already in flight are still banked.
    coins.clear();
    phase = FightPhase::Fighting;
    phase_ticks = 0;
    fight_ticks = 0;
}

std::uint8_t World::fight_until_end(std::uint32_t max_steps) {
    // `Lost` also covers a double knock-out, so the fighters are looked at: a partner still
    // standing makes it 1, both down makes it 2.
    auto judgement = [this]() -> std::uint8_t {
        if (!fighters.empty() && fighters[0].present) return 1;
        for (std::size_t i = 1; i < fighters.size(); ++i) {
            if (fighters[i].present && !fighters[i].withdrawn) return 1;
        }
        return 2;
    };
    for (std::uint32_t s = 0; s < max_steps; ++s) {
        step();
        const FightPhase p = phase;
        // A nonzero fight clock shows that the present fight has had at least one fighting tick.
        if (fight_ticks != 0 && (p == FightPhase::Won || p == FightPhase::Cleared)) return 0;
        if (p == FightPhase::Defeated) return 1;
        if (p == FightPhase::Lost) return judgement();
    }
    return 2;
}

}  // namespace world
