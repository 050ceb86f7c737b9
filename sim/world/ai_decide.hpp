// ai_decide: the per-tick decision of a fighter, in its fixed order of concerns: staggered, fallen off,
// grenade danger, a lit grenade or a spear in hand, defence, combos, punishing, fetching items, and an
// intent carried out over several ticks; between waves the player's fighter gathers loot. Written over
// the surroundings record the world builds for every decision (`Sight`: coin, item and peel spots, the
// foe's delayed samples, counts, clock, lull), which it only reads; the fighter's own memory changes.
// Every random choice draws from the fighter's own generator.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

#include "sim/anim/rig.hpp"
#include "sim/world/ai.hpp"

namespace ai {

namespace detail {

using fighter::Fighter;
using fighter::FighterState;
using fighter::Input;
using moves::MoveId;

// Lets the decision code run over a Sight that holds its stage by pointer or by value or
// reference. With a value member the result refers into `s`, so it must not outlive it.
template <class Sight>
const stage::Stage& stage_of(const Sight& s) {
    if constexpr (std::is_pointer_v<std::remove_cvref_t<decltype(s.stage)>>) {
        return *s.stage;
    } else {
        return s.stage;
    }
}

// The dead zone of 1.5 on each side gives 0, so a fighter standing almost on its goal does not
// flip direction every tick. Callers that need a direction to strike in must replace the 0
// themselves, as `punish` does with the facing.
inline std::int8_t toward(float d) { return d > 1.5f ? 1 : (d < -1.5f ? -1 : 0); }
// One unit from the fighter's generator, centred and scaled: a draw of 0 gives -0.09, a draw of 1
// gives +0.09.
inline float noise(Fighter& f) { return (f.draw_unit() - 0.5f) * 0.18f; }
inline bool heal_runs(const Fighter& f) { return f.heal.ticks > 0; }
inline bool refill_runs(const Fighter& f) { return f.refill.ticks > 0; }
inline bool resting_now(const Fighter& f) { return f.resting && !refill_runs(f); }
// It is the foe that is spent here, not `f`. A fighter that is itself resting gets false, so it
// does not press an exhausted foe.
inline bool spent(const Fighter& f, const Fighter& foe) { return !resting_now(f) && foe.present && foe.exhausted; }
// Saturates before narrowing; a plain cast would turn 256 into 0.
inline std::uint8_t near_count(std::uint64_t n) { return static_cast<std::uint8_t>(std::min<std::uint64_t>(n, 255)); }
inline bool is_stackable(items::ItemKind k) {
    using K = items::ItemKind;
    return k == K::Stone || k == K::Banana || k == K::Grenade || k == K::Boomerang;
}
float fetch_value(items::ItemKind k);
float held_min_range(const Fighter& f);
// The greatest reach of the usable throw and gun moves, 0 when none is usable.
float ranged_weapon_reach(const Fighter& f);
// Keep-distance and retreat: step back 10 from the foe, 8 inside the platform's ends.
Input back_off(const Fighter& f, const Fighter& foe, const stage::Stage& st);
// The own-peel rule applied to a chosen input.
Input avoid_peels(const Fighter& f, Input in, float goal, float foe_x, std::span<const fighter::Spot> peels,
                  const stage::Stage& st);

template <class Sight>
Input chase(const Fighter& f, const Fighter& foe, const Sight& s) {
    const stage::Stage& st = stage_of(s);
    const float mx = meet_x(f, foe, st);
    // Under a foe more than 12 higher and at most 40 to the side, the first 20 ticks of every 60
    // are spent only walking to the meeting point, standing still within 2.5 of it. In the other
    // 40 ticks `navigate` may jump.
    if (f.on_ground && foe.y - f.y > 12.0f && std::fabs(foe.x - f.x) <= 40.0f && s.clock % 60 < 20) {
        Input in;
        const float d = mx - f.x;
        if (std::fabs(d) >= 2.5f) in.dir = d > 0.0f ? 1 : -1;
        return in;
    }
    return navigate(f, st, mx, foe.y, foe.on_ground);
}

}  // namespace detail

// The defence against the foe's attack as glimpsed: block, dodge, or nothing.
template <class Sight>
std::optional<fighter::Input> defence(fighter::Fighter& f, const Sight& s) {
    const auto& g = s.glimpse;
    if (g.state != fighter::FighterState::Attack || static_cast<std::size_t>(g.move) >= moves::MOVE_COUNT)
        return std::nullopt;
    // The choices are drawn once per attack id and kept in the fighter. Drawn again each tick, a
    // small chance to ignore the attack would add up to near certainty over its frames.
    // `dodge_pick` and `no_guard` draw only in some cases, so changing these conditions shifts
    // every later random choice.
    if (g.attack_id != f.seen_attack) {
        f.seen_attack = g.attack_id;
        const float e = f.mind.error_chance;
        // A higher block bias lowers the chance to overlook the attack. With error chance 0.2 and
        // bias 0.5 it is (1 - 0.175) x 0.2 = 0.165; the clamp keeps it within 0.01 and 0.5.
        f.ignoring = f.draw_unit() < std::clamp((1.0f - 0.35f * f.mind.block_bias) * e, 0.01f, 0.5f);
        f.reckless = f.draw_unit() < e;
        const float b = f.mind.dodge_bias;
        f.dodge_pick = b >= 1.0f ? true : (b <= 0.0f ? false : f.draw_unit() < b);
        f.no_guard = f.side == 1 ? f.draw_unit() >= 0.6f : false;
    }
    if (f.ignoring) return std::nullopt;
    const moves::MoveDef& md = rig::move_def(g.move);
    if (g.frame > md.startup + md.active) return std::nullopt;
    // Distance measured along the attacker's facing, positive in front of it: an attacker at 100
    // facing -1 and a fighter at 90 give 10. Up to 6 behind the attacker still counts as
    // threatened.
    const float front = (f.x - g.x) * static_cast<float>(g.facing);
    if (front < -6.0f || std::fabs(f.y - g.y) >= 28.0f) return std::nullopt;
    // The hitbox reach is only the default. The flags are tested in order, so a move that is both
    // thrown and shot uses 72.
    float reach = md.hitbox.x + md.hitbox.w + 10.0f;
    if (md.thrown) reach = 72.0f;
    else if (md.vanish) reach = 100.0f;
    else if (md.shot) reach = moves::reach(md);
    if (front >= reach) return std::nullopt;

    const bool blocking = f.state == fighter::FighterState::Block;
    fighter::Input block;
    block.block = 1;
    // `no_guard` forbids raising a new guard but does not drop one already up, so a block begun
    // earlier can be held.
    const auto guard = [&](bool want) -> std::optional<fighter::Input> {
        if (!want || (f.no_guard && !blocking)) return std::nullopt;
        return block;
    };
    // An exhausted fighter may keep its guard up but neither starts one nor dodges, whatever it
    // drew for this attack.
    if (f.exhausted) return blocking ? std::optional<fighter::Input>(block) : std::nullopt;
    const bool block_rule = f.reckless || f.stamina > 20.0f || blocking;
    if (!f.dodge_pick) return guard(block_rule);
    // Dodging asks for more stamina than blocking, and a fighter that cannot afford it falls back
    // to the guard. With 25 stamina, not reckless, a fighter that picked the dodge fails the 32
    // here but passes the 20 of `block_rule`.
    if (f.reckless || f.stamina > 32.0f) {
        fighter::Input in;
        in.dodge = 1;
        in.dir = f.x < g.x ? -1 : 1;
        return in;
    }
    return guard(block_rule);
}

// An attack into the foe's recovery, as seen with the fighter's delay.
template <class Sight>
std::optional<fighter::Input> punish(fighter::Fighter& f, const fighter::Fighter& foe, const Sight& s) {
    if (!can_act(f) || detail::resting_now(f)) return std::nullopt;
    const auto& d = s.delayed;
    if (d.state != fighter::FighterState::Attack || static_cast<std::size_t>(d.move) >= moves::MOVE_COUNT)
        return std::nullopt;
    const moves::MoveDef& md = rig::move_def(d.move);
    const int end_active = md.startup + md.active;
    // The window opens when the active frames end and needs at least 2 frames of the move left.
    // With startup 6, active 3 and recovery 12, the seen frames 9 to 19 qualify.
    if (d.frame < end_active || end_active + md.recovery - d.frame < 2) return std::nullopt;
    const auto sp = melee_spacing(f);
    const float across = sp ? std::max(0.8f * sp->reach, 26.0f) : 26.0f;
    // The move and its frame come from the delayed sample, but the distance uses the foe's record
    // as passed in.
    if (std::fabs(foe.x - f.x) > across || std::fabs(foe.y - f.y) > 16.0f) return std::nullopt;
    const moves::MoveId m =
        pick_attack(f, foe, md.recovery >= 16, lean_for(f, s.standing), detail::near_count(s.near));
    if (static_cast<std::size_t>(m) >= moves::MOVE_COUNT) return std::nullopt;
    fighter::Input in = pulse(f, m, detail::toward(foe.x - f.x));
    // An attack needs a side even when the foe is within the dead zone of `toward`. The input is
    // returned whether or not `pulse` could start the move, so `think` goes no further on this
    // tick.
    if (in.dir == 0) in.dir = f.facing;
    return in;
}

// The best weapon on the ground to take between waves.
template <class Sight>
std::optional<typename std::remove_cvref_t<decltype(Sight{}.item_spots)>::value_type> loot_weapon(
    const fighter::Fighter& f, const Sight& s) {
    using Spot = typename std::remove_cvref_t<decltype(s.item_spots)>::value_type;
    const bool melee_held = f.held && items::is_melee(f.held->kind);
    // A held item that is not a melee weapon ends the search. With a melee weapon only other melee
    // weapons count, compared by damage per second; with an empty hand every pickable, unlit item
    // counts by its price.
    if (f.held && !melee_held) return std::nullopt;
    // The 15 percent margin stops swaps for tiny gains: holding 20 damage per second, a find must
    // reach 23.
    const float floor_dps = melee_held ? 1.15f * items::average_dps(f.held->kind) : 0.0f;
    const Spot* best = nullptr;
    float best_value = 0.0f;
    float best_dist = 0.0f;
    for (const Spot& sp : s.item_spots) {
        if (!sp.pickable || sp.fuse != 0) continue;
        float value = 0.0f;
        if (melee_held) {
            if (!items::is_melee(sp.kind)) continue;
            value = items::average_dps(sp.kind);
            if (value < floor_dps) continue;
        } else {
            value = static_cast<float>(items::base_price(items::good(sp.kind)));
        }
        const float dist = std::fabs(sp.x - f.x);
        // Equal values go to the nearer item, and at equal distance to the later one in the list.
        if (!best || value > best_value || (value == best_value && dist <= best_dist)) {
            best = &sp;
            best_value = value;
            best_dist = dist;
        }
    }
    if (!best) return std::nullopt;
    return *best;
}

// The coin to go for next: the cheapest, or the remembered one while the way to it is not too long.
template <class Sight>
std::optional<typename std::remove_cvref_t<decltype(Sight{}.coin_spots)>::value_type> pick_coin(
    const fighter::Fighter& f, const Sight& s) {
    using Coin = typename std::remove_cvref_t<decltype(s.coin_spots)>::value_type;
    const stage::Stage& st = detail::stage_of(s);
    // In the air the fighter has no platform of its own, so the one below it stands in as the
    // start of the way.
    const std::uint8_t own = f.on_ground && f.platform < stage::PLATFORM_COUNT ? f.platform : st.below(f.x, f.y);
    const auto cost = [&](const Coin& c) {
        // Each platform change counts as 30 of walking: a coin 50 away and two changes off costs
        // 110. The lookup starts 1 above the coin so that one lying level with a platform's top is
        // found on that platform.
        return std::fabs(c.x - f.x) + 30.0f * static_cast<float>(platform_changes(st, own, st.below(c.x, c.y + 1.0f)));
    };
    const Coin* cheapest = nullptr;
    float cheapest_cost = 0.0f;
    const Coin* goal = nullptr;
    float goal_dist = 0.0f;
    const Coin* away = nullptr;  // the cheapest coin farther than 6 from the goal
    float away_cost = 0.0f;
    for (const Coin& c : s.coin_spots) {
        if (c.age <= 12) continue;
        const float k = cost(c);
        if (!cheapest || k < cheapest_cost) {
            cheapest = &c;
            cheapest_cost = k;
        }
        if (f.coin_goal) {
            const float gx = std::fabs(c.x - f.coin_goal->x);
            const float gy = std::fabs(c.y - f.coin_goal->y);
            // The goal is remembered as a position, not as an index into the spots, so it is found
            // again as the closest coin within 6 on both axes. A coin that is gone simply finds no
            // match.
            if (gx <= 6.0f && gy <= 6.0f && (!goal || gx + gy < goal_dist)) {
                goal = &c;
                goal_dist = gx + gy;
            }
            if (gx + gy > 6.0f && (!away || k < away_cost)) {
                away = &c;
                away_cost = k;
            }
        }
    }
    if (!cheapest) return std::nullopt;
    if (goal) {
        // Keeping the goal until another coin is more than 16 cheaper prevents wavering between
        // two similar ones: against a goal costing 60, a coin at 44 does not win but one at 43
        // does. From 361 ticks on the same goal the fighter takes the cheapest coin away from it,
        // if there is one.
        if (f.coin_stuck < 361) {
            if (!(cheapest_cost < cost(*goal) - 16.0f)) return *goal;
        } else if (away) {
            return *away;
        }
    }
    return *cheapest;
}

// Going for a weapon, a throwable or a potion on the ground when it is worth the way.
template <class Sight>
std::optional<fighter::Input> fetch(fighter::Fighter& f, const fighter::Fighter& foe, const Sight& s) {
    if (!f.on_ground || !can_act(f)) return std::nullopt;
    const float foe_dx = foe.x - f.x;
    // Leaves out items that lie on the foe's side and level with or past it, and all but the
    // nearest ones while the foe is within 16. With the foe 30 to the right, an item 28 to the
    // right is skipped, since 28 is more than 26 and its cost exceeds 10.
    const auto skipped = [&](float dx, float c) {
        if (!foe.present) return false;
        if (dx * foe_dx > 0.0f && std::fabs(dx) > std::fabs(foe_dx) - 4.0f && c > 10.0f) return true;
        return std::fabs(foe_dx) <= 16.0f && c > 12.0f;
    };
    bool found = false;
    float best = 0.0f;
    float bx = 0.0f;
    float by = 0.0f;
    const auto consider = [&](float x, float y, float value) {
        if (value <= 0.0f) return;
        const float dx = x - f.x;
        // Height counts one and a half times as much as width, and the cap of 56 means the way
        // takes at most 1 off the value. A value of 0.7 at cost 28 scores 0.2. There is no minimum
        // score, so a lone item with a positive value is fetched even at a negative score.
        const float c = std::min(std::fabs(dx) + 1.5f * std::fabs(y - f.y), 56.0f);
        if (skipped(dx, c)) return;
        const float score = value - c / 56.0f;
        if (!found || score > best) {
            found = true;
            best = score;
            bx = x;
            by = y;
        }
    };
    using K = items::ItemKind;
    for (const auto& sp : s.item_spots) {
        float value = 0.0f;
        if (sp.kind == K::Grenade && sp.fuse > 0) {
            // A lit grenade is worth picking up only with an empty hand and at least 61 ticks
            // left. `flee_grenades` uses the same limit from the other side; if the two differed,
            // a fighter could run from a grenade it wants, or walk to one it should flee.
            value = sp.pickable && !f.held && sp.fuse >= 61 ? 2.0f : 0.0f;
        } else if (sp.kind == K::Banana && !sp.pickable) {
            value = 0.0f;
        } else if (f.held) {
            if (detail::is_stackable(sp.kind) && sp.kind == f.held->kind) {
                value = 0.5f;
            } else if (items::is_upgrade_over(sp.kind, f.held->kind)) {
                // Only a melee weapon is bettered by one: a gun or a pile in hand has no damage per
                // second to compare (and a hand holding one takes no weapon from the ground).
                value = detail::fetch_value(sp.kind);
            }
        } else if (items::is_melee(sp.kind)) {
            value = detail::fetch_value(sp.kind);
        } else if (detail::is_stackable(sp.kind)) {
            value = 0.7f;
        } else if (items::is_gun(sp.kind)) {
            value = 1.2f;
        }
        consider(sp.x, sp.y, value);
    }
    for (const auto& p : s.wanted_potions) consider(p.x, p.y, 1.5f);
    if (!found) return std::nullopt;
    return navigate(f, detail::stage_of(s), bx, by, true);
}

// Chooses the intent to carry out, keeping the current one for its remaining ticks.
template <class Sight>
Intent choose_intent(fighter::Fighter& f, const fighter::Fighter& foe, const Sight& s) {
    const stage::Stage& st = detail::stage_of(s);
    const float dx = std::fabs(foe.x - f.x);
    const float dy = std::fabs(foe.y - f.y);
    const float a = f.mind.aggression;
    const auto sp = melee_spacing(f);
    const bool resting = detail::resting_now(f);
    const bool spent = detail::spent(f, foe);
    const bool spacing_counts = sp && !resting && !spent;
    const Intent current = static_cast<Intent>(f.intent);

    // While the intent lasts nothing is scored and no noise is drawn. Keeping distance and
    // approaching end early once their distance is reached, so the fighter does not overshoot.
    if (f.intent_ticks > 0) {
        bool drop = false;
        if (spacing_counts) {
            if (current == Intent::KeepDistance && dx >= sp->mid) drop = true;
            if (current == Intent::Approach && dy <= 12.0f && dx <= sp->far) drop = true;
        }
        if (!drop) {
            --f.intent_ticks;
            return current;
        }
    }

    bool room = false;
    // Backing off starts inside the near distance but goes on until the mid one. With reach 40
    // that is 20 and 28: at 24 a fighter already keeping its distance continues, while another
    // does not begin.
    if (spacing_counts && dy < 16.0f && (dx < sp->near || (current == Intent::KeepDistance && dx < sp->mid))) {
        const stage::Platform& p = st.platforms[f.platform < stage::PLATFORM_COUNT ? f.platform : 0];
        const bool foe_right = foe.x - f.x >= 1.5f;
        // Measures the platform behind the fighter, less the 8 that `back_off` leaves at the end.
        // Only 10 behind gives 2, too little to retreat into.
        room = (foe_right ? f.x - p.x0 : p.x1 - f.x) - 8.0f > 4.0f;
    }

    const float u = spent ? 0.5f : 0.0f;
    Intent best = Intent::Approach;
    float best_score = -std::numeric_limits<float>::infinity();
    // Each offer draws noise even when its score is 0, so adding, removing or reordering offers
    // changes all later draws. An intent may be offered several times, and its best score counts.
    const auto offer = [&](Intent i, float score) {
        score += detail::noise(f);
        if (score > best_score) {
            best = i;
            best_score = score;
        }
    };
    const float far_a = sp && !spent ? sp->far : 20.0f;
    offer(Intent::Approach, resting ? 0.0f : (dy > 12.0f || dx > far_a ? 0.45f * a + 0.55f + u : 0.12f));
    const float far_e = sp && !spent ? sp->far : 24.0f;
    // The extra 0.01 makes the far distance itself belong to engaging, while approaching needs
    // more than it. At aggression 0.5 with the foe not spent, approaching from outside scores
    // 0.775 and engaging inside scores 0.8, before noise.
    offer(Intent::Engage, resting ? 0.0f : (dx < far_e + 0.01f && dy < 16.0f ? 0.6f * a + 0.5f + u : 0.05f));
    const KiReach ki = ranged_ki_reach(f);
    const float ki_floor = foe.present && foe.exhausted ? 18.5f : 22.0f;
    if (!spent && ki.known && !f.exhausted && f.stamina > ki_floor)
        offer(Intent::Engage, !resting && dx > 30.0f && dx < ki.reach && dy < 10.0f ? 0.45f * a + 0.55f : 0.0f);
    const float m = detail::ranged_weapon_reach(f);
    if (m > 0.0f)
        offer(Intent::Engage,
              !resting && m > dx && dy < 10.0f && dx > detail::held_min_range(f) ? u + 0.4f * a + 0.75f : 0.0f);
    offer(Intent::KeepDistance, room ? 1.3f : (dx < 8.0f && !spent ? 0.45f : 0.02f));
    if (resting) offer(Intent::KeepDistance, dx < 34.0f ? 0.95f : 0.3f);
    offer(Intent::Retreat, !spent && f.hp < 0.28f * f.stats.max_hp && a < 0.7f ? 0.55f : 0.0f);
    if (f.refuge_budget > 0 && foe.present && !s.lull) {
        const bool heal = detail::heal_runs(f);
        const bool low = f.hp < 0.35f * f.stats.max_hp && !(!heal && foe.exhausted);
        const bool wants = low || heal || (f.exhausted && !foe.exhausted && !detail::refill_runs(f));
        bool place = false;
        // Entering a refuge needs the foe within 50 across and less than 30 in height. Once there
        // the fighter stays until the heights differ by 30, and a running heal lifts both limits,
        // so the refuge is not left halfway through.
        if (dx <= 50.0f) {
            place = current == Intent::Refuge ? !(dy >= 30.0f && !heal) : dy < 30.0f;
        } else {
            place = current == Intent::Refuge && heal;
        }
        if (wants && place) offer(Intent::Refuge, heal ? 1.15f : (1.0f - a) * 0.5f + 0.62f);
    }
    // Each temper gets its own 160 ticks in a cycle of 960, so fighters of different temper do not
    // climb together. Temper 2 may climb at clock 320 to 479.
    const bool climb = (s.clock / 160) % 6 == f.temper && f.on_ground && f.platform == 0 && !resting && !spent &&
                       dx > 18.0f;
    offer(Intent::Climb, climb ? 0.72f : 0.04f);

    f.intent = static_cast<std::uint8_t>(best);
    // Gives 6 to 10 further ticks; with the tick of the choice an undisturbed intent lasts 7 to
    // 11.
    f.intent_ticks = static_cast<std::uint8_t>(6 + f.draw() % 5);
    // Forgetting the platform makes the next refuge choose by where the foe is then.
    if (best != Intent::Refuge) f.refuge = stage::NO_PLATFORM;
    return best;
}

// Carries out an intent for one tick.
template <class Sight>
fighter::Input execute(fighter::Fighter& f, const fighter::Fighter& foe, const Sight& s, Intent intent) {
    const stage::Stage& st = detail::stage_of(s);
    const float dx = std::fabs(foe.x - f.x);
    const float dy = std::fabs(foe.y - f.y);
    const std::int8_t to = detail::toward(foe.x - f.x);
    const auto sp = melee_spacing(f);
    const bool resting = detail::resting_now(f);
    const bool spent = detail::spent(f, foe);
    switch (intent) {
        case Intent::Approach:
            if (sp && !spent && !resting && dx <= sp->far && dy <= 12.0f) return fighter::Input::neutral();
            return detail::chase(f, foe, s);
        case Intent::Engage: {
            const KiReach ki = ranged_ki_reach(f);
            const float far = sp && !resting && !spent ? sp->far : 0.0f;
            // Takes the longest reach of any kind available, so the fighter stops chasing as soon
            // as some attack could land; `pick_attack` then chooses among them.
            const float reach = std::max({reach_fold(f), detail::ranged_weapon_reach(f), ki.known ? ki.reach : 0.0f, far});
            if (!(dy < 20.0f && dx < 8.0f + reach)) return detail::chase(f, foe, s);
            const moves::MoveId m = pick_attack(f, foe, false, lean_for(f, s.standing), detail::near_count(s.near));
            fighter::Input in;
            if (static_cast<std::size_t>(m) < moves::MOVE_COUNT) return pulse(f, m, to);
            // With no move to make, the fighter holds its place between the near and far distances
            // and otherwise steps toward the foe.
            if (sp && !resting && !spent && dx >= sp->near && dx <= sp->far) return in;
            in.dir = to;
            return in;
        }
        case Intent::KeepDistance:
            if (resting && dx >= 34.0f) return fighter::Input::neutral();
            return detail::back_off(f, foe, st);
        case Intent::Retreat: return detail::back_off(f, foe, st);
        case Intent::Climb: {
            const stage::Platform& top = st.platforms[3];
            return navigate(f, st, (top.x0 + top.x1) / 2.0f, top.top, false);
        }
        case Intent::Refuge: {
            const std::uint8_t fp = foe.platform < stage::PLATFORM_COUNT ? foe.platform : st.below(foe.x, foe.y);
            std::uint8_t p = f.refuge;
            // The chosen platform is kept while the foe is not on it; scoring afresh every tick
            // could send the fighter back and forth between two of them.
            if (!(p >= 1 && p <= 3 && p != fp)) {
                p = stage::NO_PLATFORM;
                float best = 0.0f;
                for (std::uint8_t q = 1; q < stage::PLATFORM_COUNT; ++q) {
                    if (q == fp || st.platforms[q].raised == 0) continue;
                    const float score = refuge_score(f, foe, st, q);
                    // Equal scores go to the higher index. Platforms that are not raised and the
                    // foe's own do not compete.
                    if (p == stage::NO_PLATFORM || score >= best) {
                        p = q;
                        best = score;
                    }
                }
                if (p == stage::NO_PLATFORM) return detail::chase(f, foe, s);
            }
            f.refuge = p;
            const stage::Platform& pl = st.platforms[p];
            return navigate(f, st, refuge_spot(pl, foe.x), pl.top, true);
        }
    }
    return fighter::Input::neutral();
}

// The fight itself once nothing more urgent answers: a combo link, a punish, a fetch, else the intent.
template <class Sight>
fighter::Input think(fighter::Fighter& f, const fighter::Fighter& foe, const Sight& s) {
    // The intent is chosen only when no earlier step answers, so its remaining ticks do not run
    // down during combos, punishes and fetches.
    if (const auto in = combo(f, foe, lean_for(f, s.standing))) return *in;
    if (const auto in = punish(f, foe, s)) return *in;
    if (const auto in = fetch(f, foe, s)) return *in;
    return execute(f, foe, s, choose_intent(f, foe, s));
}

// The bookkeeping of a tick before any choice: the heal's refuge budget, whether to rest, and the
// refuge given up once its budget runs out.
inline void keep_books(fighter::Fighter& f, const fighter::Fighter& foe, bool lull) {
    const bool heal = detail::heal_runs(f);
    // Acts only on the first tick a heal is seen. Raising the budget on every tick would undo the
    // countdown below and keep the refuge open for the whole heal.
    if (heal && !f.heal_seen) f.refuge_budget = std::max(f.refuge_budget, f.heal.ticks);
    f.heal_seen = heal;
    // The floor of 1 avoids dividing by zero for a fighter without maximum stamina.
    const float own = f.stamina / std::max(f.stats.max_stamina, 1.0f);
    const float theirs = foe.stamina / std::max(foe.stats.max_stamina, 1.0f);
    const bool foe_fresh = foe.present && !foe.exhausted;
    bool rest = false;
    if (!lull) {
        // Resting starts below 15 percent stamina but ends only above 70 percent or at more than 5
        // points over the foe's share. At 0.4 against 0.5 a resting fighter goes on while one not
        // resting does not start. Exhaustion forces rest either way, except in a lull.
        rest = f.resting ? f.exhausted || (own <= 0.7f && foe_fresh && own <= theirs + 0.05f)
                         : f.exhausted || (foe_fresh && own < 0.15f && own <= theirs);
    }
    // A change of rest voids the remaining ticks, so the old intent is not carried on under the
    // new condition.
    if (rest != f.resting) f.intent_ticks = 0;
    f.resting = rest;
    if (foe.present && foe.exhausted) f.cooldown = std::min<std::uint8_t>(f.cooldown, 4);
    if (f.intent == static_cast<std::uint8_t>(Intent::Refuge)) {
        const std::uint16_t was = f.refuge_budget;
        if (f.refuge_budget > 0) --f.refuge_budget;
        // Tests the budget from before the decrement: the tick that spends the last one already
        // gives the refuge up, ahead of any choice made in the same tick.
        if (was < 2) {
            f.intent = static_cast<std::uint8_t>(Intent::Approach);
            f.intent_ticks = 0;
        }
    }
}

// Between fights the player's fighter fetches a weapon worth having, else the coin it picks; `goal` is
// where it goes.
template <class Sight>
inline fighter::Input loot(fighter::Fighter& f, const Sight& s, const stage::Stage& st, float& goal) {
    if (const auto w = loot_weapon(f, s)) {
        goal = w->x;
        return navigate(f, st, w->x, w->y, true);
    }
    if (const auto c = pick_coin(f, s)) {
        goal = c->x;
        // Must be compared before `coin_goal` is overwritten below, or the coin would match itself
        // and the stuck count would never restart.
        const bool same =
            f.coin_goal && std::fabs(c->x - f.coin_goal->x) <= 6.0f && std::fabs(c->y - f.coin_goal->y) <= 6.0f;
        f.coin_stuck = same ? static_cast<std::uint16_t>(std::min(f.coin_stuck + 1, 65535)) : 0;
        f.coin_goal = fighter::Spot{c->x, c->y};
        return navigate(f, st, c->x, c->y, true);
    }
    f.coin_goal.reset();
    return fighter::Input::neutral();
}

// A fighter fallen off the stage heads for the middle and jumps while it can.
inline std::optional<fighter::Input> climb_back(const fighter::Fighter& f) {
    if (f.on_ground || !(f.y < 5.0f || f.x < 2.0f || f.x > 173.0f)) return std::nullopt;
    fighter::Input in;
    in.dir = f.x < stage::ARENA_MIDDLE ? 1 : -1;
    // Waits until the upward speed is nearly gone, so that an air jump is not wasted on a fighter
    // still rising.
    if (f.vy < 0.3f && f.air_jumps > 0) in.jump = 1;
    return in;
}

// A grenade about to go off nearby: run from the one with the shortest fuse, jumping out of a corner.
template <class Sight>
inline std::optional<fighter::Input> flee_grenades(const fighter::Fighter& f, const Sight& s) {
    bool danger = false;
    std::uint16_t fuse = 0;
    float g = 0.0f;
    for (const auto& sp : s.item_spots) {
        if (sp.fuse == 0 || std::fabs(sp.x - f.x) > 46.0f || std::fabs(sp.y - f.y) > 30.0f) continue;
        // An empty-handed fighter does not flee a grenade it could still pick up and throw; with
        // something in hand every lit one nearby is a danger.
        if (!f.held && !(sp.fuse < 61 || !sp.pickable)) continue;
        if (!danger || sp.fuse < fuse) {
            danger = true;
            fuse = sp.fuse;
            g = sp.x;
        }
    }
    if (!danger) return std::nullopt;
    fighter::Input in;
    in.run = 1;
    const bool can_jump = f.on_ground || f.air_jumps > 0;
    // Running away would lead off the left edge here, so the fighter jumps across the grenade
    // toward the middle. The branch for x above 161 mirrors this, and a grenade at exactly the
    // fighter's x counts as lying to its left.
    if (f.x < 14.0f && f.x < g) {
        in.dir = 1;
        if (can_jump) in.jump = 1;
    } else if (f.x < g) {
        in.dir = -1;
    } else if (f.x > 161.0f) {
        in.dir = -1;
        if (can_jump) in.jump = 1;
    } else {
        in.dir = 1;
    }
    return in;
}

// A lit grenade in hand: thrown from far enough, or carried away from the foe until it is.
inline std::optional<fighter::Input> use_lit_grenade(const fighter::Fighter& f, const fighter::Fighter& foe) {
    using moves::MoveId;
    if (!(f.held && f.held->kind == items::ItemKind::Grenade && f.held->fuse > 0 && f.on_ground && can_act(f)))
        return std::nullopt;
    const float d = foe.x - f.x;
    const float ad = std::fabs(d);
    const std::uint16_t fz = f.held->fuse;
    const bool can_throw = f.cooldown == 0 && f.stamina >= 3.0f && f.held->uses > 0;
    fighter::Input in;
    // From 44 away the grenade is thrown at the foe, but beyond 76 only once the fuse is under 30.
    // With a longer fuse the fighter first walks into the band from 44 to 76, from either side.
    if (ad >= 44.0f && (fz < 30 || ad <= 76.0f)) {
        in.dir = ad <= 1.5f ? f.facing : (d > 0.0f ? 1 : -1);
        if (can_throw) in.attack = MoveId::StoneThrow;
    } else if (fz >= 30) {
        if (ad > 1.5f) in.dir = ad < 44.0f ? (d > 0.0f ? -1 : 1) : (d > 0.0f ? 1 : -1);
    } else {
        // Too close with a short fuse, the throw goes away from the foe, so that the fighter is
        // rid of the grenade without it bursting between them.
        in.dir = ad <= 1.5f ? f.facing : (d > 0.0f ? -1 : 1);
        if (can_throw) in.attack = MoveId::StoneThrow;
    }
    return in;
}

// A spear or a bottle thrown at a foe in range when the throw would finish it; while the throw cannot
// start, the fighter defends or fights on.
// NOTE: taken into decide_in whole: most ticks it only looks at the held item.
template <class Sight>
[[gnu::always_inline]] inline std::optional<fighter::Input> throw_to_finish(
    fighter::Fighter& f, const fighter::Fighter& foe, const Sight& s) {
    using fighter::FighterState;
    if (!(f.held && (f.held->kind == items::ItemKind::Spear || f.held->kind == items::ItemKind::Bottle) &&
          foe.present && !foe.withdrawn && !foe.reentering && foe.state != FighterState::Down && f.on_ground &&
          can_act(f) && !f.exhausted))
        return std::nullopt;
    const float ad = std::fabs(foe.x - f.x);
    const float least = f.held->kind == items::ItemKind::Spear ? 46.0f : 30.0f;
    if (!(ad >= least && ad <= 80.0f && std::fabs(foe.y - f.y) <= 8.0f && spear_throw_is_lethal(f, foe)))
        return std::nullopt;
    const fighter::Input in = pulse(f, moves::MoveId::SpearThrow, detail::toward(foe.x - f.x));
    // From here on some input is returned in every case, so the later steps of `decide_in` are not
    // reached. The defence therefore has to be asked here as well, before `think`.
    if (in.attacks()) return in;
    if (const auto d = defence(f, s)) return *d;
    return think(f, foe, s);
}

// One tick's input of a fighter that fights `foe` (a copy of its record) in the surroundings `s`.
template <class Sight>
fighter::Input decide_in(fighter::Fighter& f, const fighter::Fighter& foe, const Sight& s) {
    using fighter::FighterState;
    using fighter::Input;
    if (!f.present) return Input::neutral();
    const stage::Stage& st = detail::stage_of(s);
    keep_books(f, foe, s.lull);

    // During a lull side 0 only loots: grenades, defence and the foe are not looked at, and only
    // being hit comes first.
    const bool looting = s.lull && f.side == 0;
    float goal = foe.x;
    // The first answer that applies, in the order of urgency.
    Input in;
    if (f.state == FighterState::Hit) in.dir = f.x < stage::ARENA_MIDDLE ? 1 : -1;
    else if (looting) in = loot(f, s, st, goal);
    else if (const auto a = climb_back(f)) in = *a;
    else if (const auto a = flee_grenades(f, s)) in = *a;
    else if (const auto a = use_lit_grenade(f, foe)) in = *a;
    else if (const auto a = throw_to_finish(f, foe, s)) in = *a;
    else if (const auto a = defence(f, s)) in = *a;
    else if (foe.present && (foe.reentering || foe.state == FighterState::Down)) in = Input::neutral();
    else in = think(f, foe, s);
    // Overrides whatever jump value the chosen answer set, whichever step it came from.
    if (f.jump_held) in.jump = 3;
    // Comes last so that the peel rule covers every answer above; `goal` is the loot's x when
    // `loot` found something, otherwise the foe's.
    return detail::avoid_peels(f, in, goal, foe.x, s.own_peels, st);
}

}  // namespace ai
