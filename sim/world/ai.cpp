// ai: index
//   [SECTION] Getting about: hop_landing, navigate
//   [SECTION] Move lists and reach estimates
//   [SECTION] Lean, attack choice, combos
#include "sim/world/ai.hpp"

#include <algorithm>
#include <bitset>
#include <cmath>

#include "sim/anim/rig.hpp"
#include "sim/catalog/combos.hpp"
#include "sim/world/ai_decide.hpp"

namespace ai {

using fighter::Fighter;
using fighter::FighterState;
using fighter::Input;
using moves::MoveId;
using stage::NO_PLATFORM;

namespace {

constexpr MoveId NO_MOVE = combos::NO_MOVE;

// +1 beyond 1.5 to the right, -1 beyond 1.5 to the left, else 0.
std::int8_t dir_of(float d) { return d > 1.5f ? 1 : (d < -1.5f ? -1 : 0); }

float middle(const stage::Platform& p) { return (p.x0 + p.x1) / 2.0f; }

// Any index at or past `PLATFORM_COUNT` becomes platform 0, so callers can index `st.platforms`
// with the result unchecked.
std::uint8_t or_ground(std::uint8_t platform) { return platform < stage::PLATFORM_COUNT ? platform : 0; }

Input moving(std::int8_t dir, bool run) {
    Input in;
    in.dir = dir;
    in.run = run ? 1 : 0;
    return in;
}

std::optional<items::ItemKind> held_kind(const Fighter& f) {
    if (!f.held) return std::nullopt;
    return f.held->kind;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] Getting about

nav::FlightResult hop_landing(const Fighter& f, const stage::Stage& st, int dir) {
    // The aim point lies 400 units off in `dir`, far beyond the x range of 6 to 169 that
    // `navigate_ground` walks in, so the steering keeps one direction throughout the predicted
    // flight. `avoid_peels` uses the result to see where a hop would come down.
    return nav::fly(st, f.x, f.y, f.vx, nav::HOP_VY, f.stats.speed, f.x + static_cast<float>(dir) * 400.0f,
                    NO_PLATFORM);
}

namespace {

// Plans a single tick: on the target platform it walks to the spot, otherwise it follows just the
// first edge of the route. The route is looked up again on the next call, so nothing has to be
// remembered between ticks.
Input navigate_ground(const Fighter& f, const stage::Stage& st, float tx, std::uint8_t target) {
    const std::uint8_t from = or_ground(f.platform);
    const stage::Platform& P = st.platforms[from];
    if (target == from) {
        // The goal is pulled 3 units in from the platform's ends and into 6..169. On a platform
        // from 0 to 175 a `tx` of 174 becomes 169. Stopping within 2.5 is wider than the 1.5 dead
        // zone of `dir_of`, so the direction given here is never 0; running starts beyond 26.
        const float g = std::clamp(tx, std::max(P.x0 + 3.0f, 6.0f), std::min(P.x1 - 3.0f, 169.0f)) - f.x;
        if (std::fabs(g) < 2.5f) return Input::neutral();
        return moving(dir_of(g), std::fabs(g) > 26.0f);
    }
    const std::optional<stage::JumpEdge> e = stage::next_edge(st.edges, from, target);
    if (!e) return moving(dir_of(tx - f.x), true);
    const stage::Platform& D = st.platforms[e->to];
    // The real destination matters only on the last leg. For a platform that is merely passed
    // through, the middle is the aim.
    const float a = nav::aim_on(D, e->to == target ? tx : middle(D));
    switch (e->kind) {
        case stage::EdgeKind::Jump: {
            // `k` is the take-off spot: the aim pulled 6 units in from the ends of the platform
            // stood on, then into 7..168. `std::clamp` needs its bounds in order, so a platform
            // with a jump edge must be at least 12 wide.
            const float k = std::clamp(std::clamp(a, P.x0 + 6.0f, P.x1 - 6.0f), 7.0f, 168.0f);
            const bool far = std::fabs(k - f.x) > 2.5f;
            const float lo = D.x0 + 5.0f;
            const float hi = D.x1 - 5.0f;
            // Horizontal distance to the landing span, which is the next platform less 5 units at
            // both ends. For a platform from 60 to 100 the span is 65..95: a fighter at 40 has a
            // gap of 25, one at 70 has a gap of 0.
            const float gap = f.x < lo ? lo - f.x : (f.x > hi ? f.x - hi : 0.0f);
            Input in = moving(dir_of(a - f.x), true);
            // Turns `in` into a powered jump if `nav::jump_power` finds one that reaches the
            // platform from here. On failure `in` is left untouched, so the plain jump below can
            // still use it.
            const auto power_jump = [&]() -> bool {
                const nav::JumpPower jp = nav::jump_power(st, f.x, f.y, f.vx, f.stats.speed, D, a);
                if (!jp.found) return false;
                in.jump = 2;
                in.jump_power = jp.power;
                return true;
            };
            // With a gap of at most 14 a powered jump is tried from where the fighter stands,
            // before any walking. With a wider gap the fighter first runs to the take-off spot,
            // and the power is worked out there.
            if (gap <= 14.0f) {
                if (power_jump()) return in;
                if (far) return moving(dir_of(k - f.x), true);
            } else {
                if (far) return moving(dir_of(k - f.x), true);
                if (power_jump()) return in;
            }
            // Reached at the take-off spot when no powered jump was found: a plain jump toward the
            // aim, so that the fighter doesn't stand there waiting for a solution.
            in.jump = 1;
            return in;
        }
        case stage::EdgeKind::Drop: {
            // The overlap of the two platforms, 4 units in at both ends. Platforms 20..80 and
            // 50..120 give 54..76, so an aim of 100 makes the spot 76. Without an overlap (`lo`
            // above `hi`) the edge's own x is the spot.
            const float lo = std::max(P.x0, D.x0) + 4.0f;
            const float hi = std::min(P.x1, D.x1) - 4.0f;
            const float spot = lo <= hi ? std::clamp(a, lo, hi) : e->x;
            const bool in_zone = lo <= hi && f.x >= lo && f.x <= hi;
            // Anywhere in the overlap will do for a drop, so the fighter doesn't walk on to the
            // exact spot first; the aim can be corrected in the air. The 3 units of tolerance
            // serve the case without an overlap.
            if (std::fabs(f.x - spot) <= 3.0f || in_zone) {
                Input in;
                in.drop = 1;
                return in;
            }
            return moving(dir_of(spot - f.x), true);
        }
        case stage::EdgeKind::WalkOff: return moving(e->dir, true);
    }
    return Input::neutral();
}

// Steers a flight toward the next platform of the route, counted from the platform last left and
// not from the one now below, so the goal doesn't change while the fighter passes over others. If
// no edge leads on, the target itself is the goal.
Input navigate_air(const Fighter& f, const stage::Stage& st, float tx, std::uint8_t target, bool snap) {
    const std::uint8_t origin = or_ground(f.left_platform);
    std::uint8_t goal = target;
    if (target != origin) {
        const std::optional<stage::JumpEdge> e = stage::next_edge(st.edges, origin, target);
        if (e) goal = e->to;
    }
    const stage::Platform& G = st.platforms[goal];
    float aim = tx;
    // An intermediate platform is aimed at by its middle. On the last leg the raw `tx` is kept
    // unless `snap` asks for a point on the platform itself.
    if (goal != target) {
        aim = nav::aim_on(G, middle(G));
    } else if (snap) {
        aim = nav::aim_on(G, tx);
    }
    Input in;
    const float d = aim - f.x;
    // The way needed to stop is one tick of travel plus vx squared over `brake`. With a `brake` of
    // 0.2 and a speed of 1 that is 1 + 5 = 6, so steering is released once 6 units or less remain.
    // The floor of 0.1 keeps a fighter with speed 0 from causing a division by zero.
    const float brake = 2.0f * stage::AIR_ACCEL * std::max(f.stats.speed, 0.1f);
    const bool braking = f.vx * d > 0.0f && std::fabs(f.vx) + f.vx * f.vx / brake >= std::fabs(d);
    if (std::fabs(d) >= 1.0f && !braking) in.dir = d > 0.0f ? 1 : -1;

    const stage::Platform& O = st.platforms[origin];
    // The air jump is kept until the fighter is falling and the goal lies more than 4 above the
    // platform left. It is then spent only if the present flight would miss the goal and a second
    // jump would reach it, so it isn't wasted on a flight that lands anyway.
    if (G.top > O.top + 4.0f && f.air_jumps > 0 && f.vy < 0.0f) {
        const float s = f.stats.speed;
        if (!nav::coasts_to(st, f.x, f.y, f.vx, f.vy, s, G, aim) &&
            nav::double_lands(st, f.x, f.y, f.vx, f.vy, s, G, aim))
            in.jump = 1;
    }
    return in;
}

}  // namespace

// `snap` raises the point used to find the target platform by 1 and, in the air, moves the final
// aim onto that platform. On the ground it has no effect beyond the choice of platform.
Input navigate(const Fighter& f, const stage::Stage& st, float tx, float ty, bool snap) {
    const std::uint8_t target = st.below(tx, snap ? ty + 1.0f : ty);
    if (f.on_ground) return navigate_ground(f, st, tx, target);
    return navigate_air(f, st, tx, target, snap);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Move lists and reach estimates

namespace {

// The order matters: the unarmed moves come first, and `strikes_in_melee` tells them by their
// place. Jab to AuraBurst less AirKick gives 28 entries, HopBack, NoseWhip and KiBomb make 31, and
// the two later ranges add 23 and 25. That makes 79, every move but AirKick.
constexpr std::array<MoveId, MOVE_LIST_LENGTH> build_move_list() {
    std::array<MoveId, MOVE_LIST_LENGTH> out{};
    std::size_t n = 0;
    for (std::size_t i = moves::index(MoveId::Jab); i <= moves::index(MoveId::AuraBurst); ++i)
        if (static_cast<MoveId>(i) != MoveId::AirKick) out[n++] = static_cast<MoveId>(i);
    out[n++] = MoveId::HopBack;
    out[n++] = MoveId::NoseWhip;
    out[n++] = MoveId::KiBomb;
    for (std::size_t i = moves::index(MoveId::SwordSlash); i <= moves::index(MoveId::MagicWave); ++i)
        out[n++] = static_cast<MoveId>(i);
    for (std::size_t i = moves::index(MoveId::PoleJab); i <= moves::index(MoveId::ZweiHalfThrust); ++i)
        out[n++] = static_cast<MoveId>(i);
    return out;
}

// The unarmed part of the list.
constexpr std::size_t UNARMED_LENGTH = 31;

constexpr bool is_ki_shot(MoveId m) {
    return m == MoveId::KiBlast || m == MoveId::KiVolley || m == MoveId::KiBeam || m == MoveId::KiBomb;
}

// What the AI asks of every move many times a tick, worked out once per process: the frame data, and
// by held kind (index 25 for an empty hand) the reach and whether the move strikes in melee.
struct MoveTables {
    std::array<moves::MoveDef, moves::MOVE_COUNT> defs{};
    std::array<std::array<float, moves::MOVE_COUNT>, items::ITEM_KIND_COUNT + 1> reach{};
    std::array<std::array<bool, moves::MOVE_COUNT>, items::ITEM_KIND_COUNT + 1> melee{};
    // By held kind, the moves that `melee_spacing` and `reach_fold` weigh, by the reach they count,
    // longest first (only reaches above 0): the longest usable one is the answer. Not used when a
    // reach is not a number (`ordered` false), where the comparisons of the full search decide.
    std::array<std::vector<std::uint8_t>, items::ITEM_KIND_COUNT + 1> spacing_order{};
    std::array<std::vector<std::uint8_t>, items::ITEM_KIND_COUNT + 1> fold_order{};
    // One flag serves all held kinds: a single reach that is not a number, in any row, sends
    // `melee_spacing` and `reach_fold` to their full searches for every fighter.
    bool ordered = true;
    // By held kind, the moves of the list in list order that `pick_attack` may offer (not the spear
    // throw, nor a move no hand of that kind can use).
    std::array<std::vector<MoveId>, items::ITEM_KIND_COUNT + 1> pick_order{};
};

// Expects the frame data already adjusted to the held item. A weapon move counts unless it shoots
// or throws. Of the others, only the unarmed part of the list counts, which rules out StoneThrow
// and the gun moves by place, and a lunge of 3 or more rules a move out as well.
bool strikes_in_melee(MoveId m, std::size_t list_place, const moves::MoveDef& md) {
    if (moves::is_weapon(m)) return !md.shot && !md.thrown;
    if (list_place >= UNARMED_LENGTH || md.lunge >= 3.0f) return false;
    return m != MoveId::HopBack && m != MoveId::NoseWhip && !is_ki_shot(m) && m != MoveId::Vanish &&
           m != MoveId::AuraBurst;
}

// Built on the first call and constant afterwards, so later changes to the rig's or the items'
// data would not show here. The reach and melee rows have to be filled before the second loop,
// which sorts and filters by them.
const MoveTables& tables() {
    static const MoveTables t = [] {
        MoveTables out;
        for (std::size_t i = 0; i < moves::MOVE_COUNT; ++i) out.defs[i] = rig::move_def(static_cast<MoveId>(i));
        const std::array<MoveId, MOVE_LIST_LENGTH> list = build_move_list();
        for (std::size_t k = 0; k <= items::ITEM_KIND_COUNT; ++k) {
            std::optional<items::ItemKind> kind;
            if (k < items::ITEM_KIND_COUNT) kind = static_cast<items::ItemKind>(k);
            for (std::size_t i = 0; i < moves::MOVE_COUNT; ++i)
                out.reach[k][i] = moves::reach(items::with_held(out.defs[i], kind));
            // Goes by list place and not by move value, because `strikes_in_melee` needs the
            // place. AirKick is not in the list, so its entry stays false in every row.
            for (std::size_t place = 0; place < list.size(); ++place) {
                const std::size_t i = moves::index(list[place]);
                out.melee[k][i] = strikes_in_melee(list[place], place, items::with_held(out.defs[i], kind));
            }
        }
        for (std::size_t k = 0; k <= items::ITEM_KIND_COUNT; ++k) {
            const bool long_stick = k == static_cast<std::size_t>(items::ItemKind::LongStick);
            const auto& reach = out.reach[k];
            // The moves some hand of this kind may ever use (with every move known): the others are left out.
            std::bitset<moves::MOVE_COUNT> ever;
            // A default fighter that knows every move shows what a hand of this kind can allow.
            // Whatever is missing from the union is never offered by `pick_attack`, so the union
            // must cover everything a real fighter could use; the fighter's own `usable_moves`
            // narrows it at query time.
            Fighter probe;
            probe.mind.book.known_moves.set();
            // The two low bits of `hand` go through the four combinations of the held item's
            // second and last fields, from 0 and false (0) to 1 and true (3). For the empty hand
            // the four rounds are alike.
            for (std::uint8_t hand = 0; hand < 4; ++hand) {
                if (k < items::ITEM_KIND_COUNT)
                    probe.held = items::Held{static_cast<items::ItemKind>(k), static_cast<std::uint8_t>(hand & 1), 0, 0,
                                             (hand & 2) != 0};
                ever |= probe.usable_moves();
            }
            for (MoveId m : list) {
                const std::size_t i = moves::index(m);
                // Tested before the filters, so even a move this kind can't use clears the flag.
                // Such a reach fails both tests against 0 below, which keeps it out of the two
                // sorted orders, where it would break the comparison that sorting relies on.
                if (std::isnan(reach[i])) out.ordered = false;
                if (m == MoveId::SpearThrow || !ever.test(i)) continue;
                out.pick_order[k].push_back(m);
                if (std::min(reach[i], 46.0f) > 0.0f) out.fold_order[k].push_back(static_cast<std::uint8_t>(i));
                // Comes after the first two lists are filled: with a LongStick these two moves may
                // still be picked and count for `reach_fold`, but they don't set the distance the
                // fighter keeps.
                if (long_stick && (m == MoveId::PoleSwing || m == MoveId::PoleLunge)) continue;
                if (out.melee[k][i] && reach[i] > 0.0f) out.spacing_order[k].push_back(static_cast<std::uint8_t>(i));
            }
            // Longest first, so a query can stop at the first usable move. Equal reaches keep
            // their list order.
            std::stable_sort(out.spacing_order[k].begin(), out.spacing_order[k].end(),
                             [&](std::uint8_t a, std::uint8_t b) { return reach[a] > reach[b]; });
            std::stable_sort(out.fold_order[k].begin(), out.fold_order[k].end(), [&](std::uint8_t a, std::uint8_t b) {
                return std::min(reach[a], 46.0f) > std::min(reach[b], 46.0f);
            });
        }
        return out;
    }();
    return t;
}

// An empty hand and an item of an invalid kind both use the last row, so the result is always a
// valid row number.
std::size_t kind_index(const Fighter& f) {
    return f.held && items::valid(f.held->kind) ? static_cast<std::size_t>(f.held->kind) : items::ITEM_KIND_COUNT;
}

moves::MoveDef held_def(const Fighter& f, MoveId m) { return items::with_held(rig::move_def(m), held_kind(f)); }

}  // namespace

// The compile-time copy lets the checks below tie `UNARMED_LENGTH` to the list: KiBomb must close
// the unarmed part at place 30 and SwordSlash must open the rest at 31. A move added to the first
// part without changing the length stops the build.
constexpr std::array<MoveId, MOVE_LIST_LENGTH> MOVE_LIST_VALUE = build_move_list();
static_assert(MOVE_LIST_VALUE[UNARMED_LENGTH - 1] == MoveId::KiBomb);
static_assert(MOVE_LIST_VALUE[UNARMED_LENGTH] == MoveId::SwordSlash);
static_assert(MOVE_LIST_VALUE.back() == MoveId::ZweiHalfThrust);
const std::array<MoveId, MOVE_LIST_LENGTH> MOVE_LIST = MOVE_LIST_VALUE;

// "No move" (80) has reach 0. Other moves are read from the row of the held kind, so this costs
// one look-up.
float move_reach(const Fighter& f, MoveId m) {
    if (moves::index(m) >= moves::MOVE_COUNT) return 0.0f;
    return tables().reach[kind_index(f)][moves::index(m)];
}

// Derives the fighting distances from the longest usable melee reach `r`: a reach of 20 gives 20,
// 10, 14 and 16. There is no spacing with a held item that isn't a melee one, nor when the longest
// reach is below 12.
std::optional<Spacing> melee_spacing(const Fighter& f) {
    if (f.held && !items::is_melee(f.held->kind)) return std::nullopt;
    const bool long_stick = f.held && f.held->kind == items::ItemKind::LongStick;
    const MoveTables& t = tables();
    const std::size_t k = kind_index(f);
    const std::bitset<moves::MOVE_COUNT> usable = f.usable_moves();
    float r = 0.0f;
    if (t.ordered) {
        // The order is sorted by falling reach, so the first usable move has the longest one. If
        // none is usable `r` stays 0 and falls under the limit of 12.
        for (std::uint8_t i : t.spacing_order[k]) {
            if (!usable.test(i)) continue;
            r = t.reach[k][i];
            break;
        }
        if (r < 12.0f) return std::nullopt;
        return Spacing{r, 0.5f * r, 0.7f * r, 0.8f * r};
    }
    // The same filters as for `spacing_order`, applied move by move, since no sorted order can be
    // trusted once a reach is not a number.
    for (MoveId m : MOVE_LIST_VALUE) {
        const std::size_t i = moves::index(m);
        if (!t.melee[k][i] || t.reach[k][i] <= r) continue;
        if (long_stick && (m == MoveId::PoleSwing || m == MoveId::PoleLunge)) continue;
        if (m == MoveId::SpearThrow || !usable.test(i)) continue;
        r = t.reach[k][i];
    }
    if (r < 12.0f) return std::nullopt;
    return Spacing{r, 0.5f * r, 0.7f * r, 0.8f * r};
}

// For a thrown item the kind decides the range. The 64 of the Banana and the 60 of the Boomerang
// equal the far limits in `throw_weight`, so a change to one belongs in the other too. Other moves
// use the table, capped at 70.
float ranged_reach(const Fighter& f, MoveId m) {
    if (m == MoveId::StoneThrow && f.held) {
        if (f.held->kind == items::ItemKind::Banana) return 64.0f;
        if (f.held->kind == items::ItemKind::Boomerang) return 60.0f;
        return 70.0f;
    }
    return std::min(move_reach(f, m), 70.0f);
}

namespace {

// The combos of the built-in catalog made of ki shots alone, in place order, with their reach gaps
// (at most 80) by the steps known; worked out once, as the built-in catalog never changes.
struct KiPlace {
    std::size_t place = 0;
    std::array<float, combos::MAX_MOVES + 1> gap{};  // by steps known, 0..MAX_MOVES
};

float ki_gap(std::span<const MoveId> ms, std::uint8_t k) { return std::min(combos::reach_gap(ms, k), 80.0f); }

// Keeps the catalog position with each combo, because `book.steps` is indexed by it. Storing the
// gap for every number of known steps spares the per-tick caller the walk through the moves.
const std::vector<KiPlace>& built_in_ki_places() {
    static const std::vector<KiPlace> places = [] {
        std::vector<KiPlace> out;
        const std::span<const combos::ComboDef> cat = combos::CATALOG.get();
        for (std::size_t i = 0; i < cat.size() && i < combos::MAX_COMBOS; ++i) {
            const auto& ms = cat[i].moves;
            if (!std::all_of(ms.begin(), ms.end(), is_ki_shot)) continue;
            KiPlace p;
            p.place = i;
            for (std::size_t k = 0; k < p.gap.size(); ++k) p.gap[k] = ki_gap(ms, static_cast<std::uint8_t>(k));
            out.push_back(p);
        }
        return out;
    }();
    return places;
}

}  // namespace

// The longest reach gap among the known combos made of ki shots alone. `known` tells "no such
// combo" apart from a small reach. The stored places apply only while the active catalog is the
// very same array as the built-in one; with another catalog the loop below scans it in full.
KiReach ranged_ki_reach(const Fighter& f) {
    KiReach out;
    const std::span<const combos::ComboDef> cat = combos::catalog();
    if (cat.data() == combos::CATALOG.get().data() && cat.size() == combos::CATALOG.get().size()) {
        for (const KiPlace& p : built_in_ki_places()) {
            const std::uint8_t k = f.mind.book.steps[p.place];
            // With fewer than two known steps there is no follow-up to play, so the combo doesn't
            // count.
            if (k < 2) continue;
            const float r = k < p.gap.size() ? p.gap[k] : ki_gap(cat[p.place].moves, k);
            // The first combo found sets the reach outright instead of being compared with the
            // initial value, so a gap below that value would still be reported.
            out.reach = out.known ? std::max(out.reach, r) : r;
            out.known = true;
        }
        return out;
    }
    for (std::size_t i = 0; i < cat.size() && i < combos::MAX_COMBOS; ++i) {
        const std::uint8_t k = f.mind.book.steps[i];
        if (k < 2) continue;
        const auto& ms = cat[i].moves;
        if (!std::all_of(ms.begin(), ms.end(), is_ki_shot)) continue;
        const float r = ki_gap(ms, k);
        out.reach = out.known ? std::max(out.reach, r) : r;
        out.known = true;
    }
    return out;
}

// Works as if a Spear were held when the hand is empty, and uses a factor of 1 for an invalid
// kind. A foe with healing ticks left is never judged lethal, since its health may rise before the
// throw lands.
bool spear_throw_is_lethal(const Fighter& f, const Fighter& foe) {
    const items::ItemKind kind = f.held ? f.held->kind : items::ItemKind::Spear;
    const float d = items::valid(kind) ? 9.0f * items::info(kind).damage_factor : 9.0f;
    if (foe.heal.ticks > 0) return false;
    const float strength = f.strength_ticks >= 28 ? 2.0f : 1.0f;
    // One percent of the foe's full health is added as a reserve. With a damage factor and attack
    // of 1 and a `max_hp` of 100, a throw counts as lethal at 8 health or less (8 + 1 <= 9), or at
    // 17 or less with the doubled strength.
    return foe.hp + 0.01f * foe.stats.max_hp <= d * f.stats.attack * strength;
}

// Unlike `melee_spacing`, this counts shots and other ranged moves too, with each reach capped at
// 46. The spear throw is left out, and the result is 0 if nothing usable has a reach.
float reach_fold(const Fighter& f) {
    const std::bitset<moves::MOVE_COUNT> usable = f.usable_moves();
    const MoveTables& t = tables();
    const std::size_t k = kind_index(f);
    if (t.ordered) {
        for (std::uint8_t i : t.fold_order[k])
            if (usable.test(i)) return std::min(t.reach[k][i], 46.0f);
        return 0.0f;
    }
    float r = 0.0f;
    for (MoveId m : MOVE_LIST_VALUE) {
        const float reach = std::min(move_reach(f, m), 46.0f);
        if (reach <= r || m == MoveId::SpearThrow || !usable.test(moves::index(m))) continue;
        r = reach;
    }
    return r;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Lean, attack choice, combos

Feel Feel::of(std::span<const MoveId> list, float power) {
    // Power and length are averaged per move: 12 power over two moves of 20 and 30 frames gives 6
    // and 25. An empty list is divided by 1, and the frames never fall below 1, so `lean_factors`
    // can divide by them.
    const float n = static_cast<float>(std::max<std::size_t>(list.size(), 1));
    int frames = 0;
    for (MoveId m : list) {
        const moves::MoveDef& d = rig::move_def(m);
        frames += d.startup + d.active + d.recovery;
    }
    return {power / n, std::max(static_cast<float>(frames) / n, 1.0f)};
}

// Lean 1 favours power above the mean, lean 2 favours moves shorter than the mean, and other
// values give 1 throughout. Only the first `count` entries of `out` are written, with `count` cut
// to the shorter span, so callers must not read further.
void lean_factors(std::span<const Feel> values, std::size_t count, Lean lean, std::span<float> out) {
    count = std::min({count, values.size(), out.size()});
    if (lean != 1 && lean != 2) {
        std::fill_n(out.begin(), count, 1.0f);
        return;
    }
    float sum = 0.0f;
    for (std::size_t i = 0; i < count; ++i) sum += lean == 1 ? values[i].power : values[i].frames;
    const float mean = sum / static_cast<float>(std::max<std::size_t>(count, 1));
    for (std::size_t i = 0; i < count; ++i) {
        // A quarter of the deviation counts, within 0.75 to 1.25. For lean 2 and lengths of 20, 30
        // and 40 the mean is 30: the ratios 1.5, 1 and 0.75 become 1.125, 1 and 0.9375. If every
        // power is 0 the division gives no finite number, and the factor is 1.
        const float v = lean == 1 ? values[i].power / mean : mean / values[i].frames;
        out[i] = std::isfinite(v) ? std::clamp(1.0f + (v - 1.0f) * 0.25f, 0.75f, 1.25f) : 1.0f;
    }
}

namespace {

// The starting weight in `pick_attack`, before distance and situation change it. A weight of 0 is
// no ban by itself: bonuses are added later, and a lone candidate is taken even with a score of 0.
float base_weight(MoveId m) {
    using M = MoveId;
    switch (m) {
        case M::Jab: return 1.0f;
        case M::Cross:
        case M::Knee: return 0.55f;
        case M::Heavy:
        case M::Sweep:
        case M::Elbow: return 0.45f;
        case M::FrontKick: return 0.75f;
        case M::Roundhouse:
        case M::JumpKnee: return 0.4f;
        case M::BackFist:
        case M::LowKick: return 0.6f;
        case M::BodyHook: return 0.5f;
        case M::Flurry:
        case M::RushPunch:
        case M::DashKick: return 0.35f;
        case M::KiVolley:
        case M::ChargeFist:
        case M::AuraBurst: return 0.25f;
        case M::KiBeam:
        case M::KiBomb: return 0.2f;
        case M::Vanish: return 0.15f;
        case M::StoneThrow: return 1.3f;
        case M::PistolShot:
        case M::RifleBlast:
        case M::LaserBolt: return 1.5f;
        case M::AirKick:
        case M::HopBack:
        case M::SpearThrow: return 0.0f;
        default: break;
    }
    return moves::is_weapon(m) ? 1.6f : 0.3f;
}

// The stamina kept back beyond a move's cost.
float stamina_margin(const Fighter& foe) { return foe.present && foe.exhausted ? 0.5f : 4.0f; }

// A throw's weight by the distance, for what is thrown.
float throw_weight(const Fighter& f, float dx) {
    using K = items::ItemKind;
    // An empty hand is weighed like a Stone. A Grenade gets 0 below 44, while other items keep 0.2
    // when too close. A Boomerang, for instance, weighs 0.2 at a distance of 10, 1 at 30 and 0.1
    // at 65. The near limits match `held_min_range`.
    const K kind = f.held ? f.held->kind : K::Stone;
    if (kind == K::Grenade) return dx < 44.0f ? 0.0f : (dx > 76.0f ? 0.1f : 1.0f);
    float lo = 14.0f;
    float hi = 72.0f;
    if (kind == K::Boomerang) {
        lo = 12.0f;
        hi = 60.0f;
    } else if (kind == K::Banana) {
        lo = 30.0f;
        hi = 64.0f;
    }
    return dx < lo ? 0.2f : (dx > hi ? 0.1f : 1.0f);
}

}  // namespace

// Gathers the usable, affordable moves that reach the foe, weighs them and takes the best
// randomized score. It advances the fighter's random sequence by one draw per candidate, so adding
// or removing a candidate shifts later draws too. In the air the answer is AirKick or nothing,
// without a draw.
MoveId pick_attack(Fighter& f, const Fighter& foe, bool big, Lean lean, std::uint8_t near) {
    const float dx = std::fabs(foe.x - f.x);
    const float dy = foe.y - f.y;
    if (!f.on_ground) return dy > -24.0f && dy < 6.0f && dx <= 24.385277f ? MoveId::AirKick : NO_MOVE;
    if (f.exhausted) return NO_MOVE;

    // Only the first n (n_melee for the feel of the melee moves) entries are written and read.
    std::array<MoveId, MOVE_LIST_LENGTH> cand;
    std::array<float, MOVE_LIST_LENGTH> weight;
    std::array<float, MOVE_LIST_LENGTH> feel_power;
    std::array<float, MOVE_LIST_LENGTH> feel_frames;
    // 255 can't clash with a real index, since the list has 79 entries.
    std::array<std::uint8_t, MOVE_LIST_LENGTH> melee_at;  // index into the feel, or 255
    std::size_t n = 0;
    std::size_t n_melee = 0;
    const float margin = stamina_margin(foe);
    const auto kind = held_kind(f);
    using K = items::ItemKind;
    const std::bitset<moves::MOVE_COUNT> usable = f.usable_moves();
    const MoveTables& t = tables();
    const std::size_t hand = kind_index(f);
    const std::bitset<256> openers = f.mind.book.openers();
    for (MoveId m : t.pick_order[hand]) {
        const std::size_t i = moves::index(m);
        if (!usable.test(i)) continue;
        const moves::MoveDef& md = t.defs[i];
        if (!f.reckless && md.stamina_cost + margin > f.stamina) continue;
        // A move must outreach the distance by at least 1: a reach of 20 is accepted at a distance
        // of 19 and refused at 19.5.
        if (t.reach[hand][i] - 1.0f < dx) continue;
        const bool half = m == MoveId::ZweiHalfJab || m == MoveId::ZweiHalfStab || m == MoveId::ZweiHalfThrust;
        float p = base_weight(m);
        if (kind == K::LongStick && (m == MoveId::PoleSwing || m == MoveId::PoleLunge) && dx < 30.0f) p *= 0.25f;
        // The half moves are offered only when close, with `near` below 2. There every weapon move
        // drops to 0.3 and the half moves are then tripled: from a base of 1.6 a full swing ends
        // at 0.48 and a half move at 1.44.
        if (kind == K::Zweihander) {
            const bool close = dx < 27.0f && near < 2;
            if (half && !close) continue;
            if (close && moves::is_weapon(m)) p *= 0.3f;
            if (close && half) p *= 3.0f;
        }
        if (m == MoveId::Special && dy > 6.0f) p += 1.2f;
        if ((m == MoveId::Knee || m == MoveId::Elbow) && dx > 17.0f) p *= 0.2f;
        if (is_ki_shot(m) && dx > 30.0f) p += 0.35f;
        if (m == MoveId::Vanish && dx > 40.0f) p += 0.45f;
        if (m == MoveId::AuraBurst && dx < 14.0f) p += 0.4f;
        if (m == MoveId::StoneThrow) p *= throw_weight(f, dx);
        if (moves::is_gun(m) && dx < 14.0f) p *= 0.25f;
        if (m != MoveId::Special && m != MoveId::Roundhouse && dy > 10.0f) p *= 0.15f;
        // Added after the penalties above, so they don't shrink it. A Knee at a distance of 20
        // falls from 0.55 to 0.11, but as an opener of a known combo it rises again to 0.46. The
        // damage bonus for `big` works the same way: 10 damage adds 0.8.
        if (openers.test(static_cast<std::size_t>(m))) p += 0.35f;
        if (big) p += 0.08f * md.damage;

        cand[n] = m;
        weight[n] = p;
        melee_at[n] = 255;
        // Only moves that strike for damage take part in the lean. Shots, throws and hop-backs
        // keep the mark 255 and thus a factor of 1, and they don't affect the mean the others are
        // compared with.
        if (!md.shot && !md.thrown && md.hop_back == 0.0f && md.damage > 0.0f) {
            const float frames = static_cast<float>(std::max(md.startup + md.active + md.recovery, 1));
            feel_power[n_melee] = md.damage * static_cast<float>(std::max<int>(md.hits, 1));
            feel_frames[n_melee] = frames;
            melee_at[n] = static_cast<std::uint8_t>(n_melee++);
        }
        ++n;
    }
    // Without a lean every factor is 1.
    const bool leaning = lean == 1 || lean == 2;
    std::array<float, MOVE_LIST_LENGTH> factor;  // the first n_melee written by lean_factors
    if (leaning) {
        std::array<Feel, MOVE_LIST_LENGTH> feel;
        for (std::size_t i = 0; i < n_melee; ++i) feel[i] = {feel_power[i], feel_frames[i]};
        lean_factors(std::span<const Feel>(feel.data(), n_melee), n_melee, lean, factor);
    }

    MoveId best = NO_MOVE;
    float best_score = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        // Drawn for every candidate, whatever its weight. With `u` between 0 and 1 the weight is
        // scaled by 0.6 to 1.4, so chance decides only between near weights: without bonuses or a
        // lean, a Roundhouse (0.4) reaches at most 0.56 and can't beat a Jab (1.0), which gets at
        // least 0.6.
        const float u = f.draw_unit();
        const float fac = melee_at[i] == 255 || !leaning ? 1.0f : factor[melee_at[i]];
        const float score = (0.6f + 0.8f * u) * fac * weight[i];
        if (best == NO_MOVE || score > best_score) {
            best = cand[i];
            best_score = score;
        }
    }
    return best;
}

// Depends on nothing but its arguments, so the draw stored once per attack gives the same choice
// on each tick with the same options. With no options it returns 0, which is not a valid index, so
// the caller must check for that first.
std::size_t blade_choice(std::span<const items::Combo> options, std::size_t count, std::uint8_t draw, Lean lean) {
    count = std::min(count, options.size());
    if (count == 0) return 0;
    if (count == 1 || lean == 0) return draw % count;
    constexpr std::size_t MAX_OPTIONS = 32;
    count = std::min(count, MAX_OPTIONS);
    std::array<Feel, MAX_OPTIONS> feel{};
    for (std::size_t i = 0; i < count; ++i) {
        float power = 0.0f;
        for (MoveId m : options[i]) {
            const moves::MoveDef& d = rig::move_def(m);
            power += static_cast<float>(std::max<int>(d.hits, 1)) * d.damage;
        }
        feel[i] = Feel::of(options[i], power);
    }
    std::array<float, MAX_OPTIONS> factor{};
    lean_factors(feel, count, lean, factor);
    float sum = 0.0f;
    for (std::size_t i = 0; i < count; ++i) sum += factor[i];
    // `draw` is expected in 0..250, and the added half keeps the point strictly inside the sum.
    // With factors 1.25 and 0.75, a draw of 150 gives about 1.20 and picks option 0; a draw of 200
    // gives about 1.60, leaves 0.35 after the first and picks option 1.
    float e = (static_cast<float>(draw) + 0.5f) / 251.0f * sum;
    for (std::size_t i = 0; i < count; ++i) {
        if (factor[i] > e) return i;
        e -= factor[i];
    }
    // Reached if rounding leaves a remainder after the last factor.
    return count - 1;
}

namespace {

// The catalog combo to play after the opener, drawn by weight, or none.
std::optional<std::uint8_t> draw_combo(Fighter& f, float dist, Lean lean) {
    // A combo qualifies if at least two steps are known, the chain so far can continue in it and
    // its reach gap plus 2 covers the distance. No random number is drawn when none qualifies.
    const std::span<const combos::ComboDef> cat = combos::catalog();
    const std::span<const MoveId> chain = f.chain_moves();
    std::array<std::uint8_t, combos::MAX_COMBOS> place{};
    std::array<float, combos::MAX_COMBOS> weight{};
    std::array<Feel, combos::MAX_COMBOS> feel{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < cat.size() && i < combos::MAX_COMBOS; ++i) {
        const std::uint8_t k = f.mind.book.steps[i];
        if (k < 2 || f.mind.book.next(i, chain) == NO_MOVE) continue;
        const std::span<const MoveId> ms = cat[i].moves;
        if (combos::reach_gap(ms, k) + 2.0f < dist) continue;
        place[n] = static_cast<std::uint8_t>(i);
        // Better known combos come up more often: two known steps weigh 1.3, four weigh 2.1. The
        // feel below is likewise taken over the known steps alone, not the whole combo.
        weight[n] = static_cast<float>(k) * 0.4f + 0.5f;
        const std::span<const MoveId> first = ms.first(std::min<std::size_t>(ms.size(), k));
        const auto [lead, rest] = combos::split_raw_damage(first);
        feel[n] = Feel::of(first, lead + cat[i].power * rest);
        ++n;
    }
    if (n == 0) return std::nullopt;
    if (lean != 0) {
        std::array<float, combos::MAX_COMBOS> factor{};
        lean_factors(feel, n, lean, factor);
        for (std::size_t i = 0; i < n; ++i) weight[i] *= factor[i];
    }
    float total = 0.0f;
    for (std::size_t i = 0; i < n; ++i) total += weight[i];
    // A point on the summed weights picks the combo whose stretch it falls in. The last one is
    // returned if rounding carries the point past the end.
    float t = f.draw_unit() * total;
    for (std::size_t i = 0; i < n; ++i) {
        if (t < weight[i]) return place[i];
        t -= weight[i];
    }
    return place[n - 1];
}

}  // namespace

// Gives the input that links the current attack into the next one, or none to let it run out. It
// may be asked on every tick of the attack; the random decisions are made once and stored in the
// fighter.
std::optional<Input> combo(Fighter& f, const Fighter& foe, Lean lean) {
    if (f.state != FighterState::Attack || f.chain_len == 0) return std::nullopt;
    const MoveId current = static_cast<MoveId>(f.state_arg);
    const moves::MoveDef cur = held_def(f, current);
    // A move that hops back has no melee contact, so it may be linked without the flag that other
    // moves need.
    if (f.state_flag != 1 && cur.hop_back == 0.0f) return std::nullopt;
    if (!moves::in_cancel_window(cur, f.frame)) return std::nullopt;

    // Runs on the first eligible tick of an attack, recognized by its id. Redrawing per tick would
    // ruin the odds: a 0.22 chance to stop, drawn anew on five ticks, would hold the combo back
    // through all five with a chance of only about 0.0005. The catalog combo is drawn after the
    // opener alone and kept for the rest of the chain.
    if (f.combo_attack != f.attack_id) {
        f.combo_attack = f.attack_id;
        f.combo_stop = f.draw_unit() < (foe.present && foe.exhausted ? 0.08f : 0.22f);
        if (f.chain_len == 1) f.combo_pick = draw_combo(f, std::fabs(foe.x - f.x), lean);
        f.blade_pick = static_cast<std::uint8_t>(f.draw() % 251);
    }
    if (f.combo_stop) return std::nullopt;

    const std::span<const MoveId> chain = f.chain_moves();
    MoveId next = NO_MOVE;
    constexpr std::size_t MAX_OPTIONS = 32;
    std::array<items::Combo, MAX_OPTIONS> options{};
    std::size_t n = 0;
    // Keeps the weapon combos that begin with the whole chain played so far and go on beyond it.
    // That is why reading the entry at `chain.size()` below is within bounds. After a lone
    // SwordSlash, for example, a combo SwordSlash, SwordRise would offer SwordRise.
    if (f.held && items::is_melee(f.held->kind)) {
        for (const items::Combo& c : items::combos(*f.held)) {
            if (n == MAX_OPTIONS) break;
            if (c.size() > chain.size() && std::equal(chain.begin(), chain.end(), c.begin())) options[n++] = c;
        }
    }
    if (n > 0) {
        next = options[blade_choice(options, n, f.blade_pick, lean)][chain.size()];
    } else {
        // Reached when no weapon combo continues the chain. The combo drawn after the opener has
        // priority; if it has ended or no longer fits, the book's best follow-up is used.
        if (f.combo_pick) next = f.mind.book.next(*f.combo_pick, chain);
        if (next == NO_MOVE) next = f.mind.book.best_followup(chain);
    }
    if (next == NO_MOVE || f.exhausted) return std::nullopt;
    const moves::MoveDef nd = held_def(f, next);
    // Half the cost plus the margin must be there: a follow-up costing 10 needs more than 9
    // stamina, or more than 5.5 against an exhausted foe. A reckless fighter skips this test.
    if (!f.reckless && !(f.stamina > nd.stamina_cost * 0.5f + stamina_margin(foe))) return std::nullopt;
    Input in;
    in.attack = next;
    in.dir = f.facing;
    return in;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Decision helpers

fighter::Input decide(Fighter& f, const Fighter& foe, const world::Sight& sight) { return decide_in(f, foe, sight); }

// A block counts as free to act only on its frame 0; attacks, stuns and the other states not named
// here don't.
bool can_act(const Fighter& f) {
    switch (f.state) {
        case FighterState::Idle:
        case FighterState::Walk:
        case FighterState::Run:
        case FighterState::Air: return true;
        case FighterState::Block: return f.frame == 0;
        default: return false;
    }
}

// Adds the attack only if it can start now; otherwise the result is plain movement. That makes it
// fit for repeated calls while waiting for the cooldown or for stamina.
Input pulse(const Fighter& f, MoveId m, std::int8_t dir) {
    Input in;
    in.dir = dir;
    if (f.cooldown == 0 && can_act(f) && f.can_use(m) && f.stamina >= held_def(f, m).stamina_cost) in.attack = m;
    return in;
}

// Where to go to meet the foe. At nearly the same height that is the foe's own x; otherwise it is
// a spot 16 to one side, so that the fighter doesn't end up straight above or below it.
float meet_x(const Fighter& f, const Fighter& foe, const stage::Stage& st) {
    if (std::fabs(foe.y - f.y) <= 12.0f) return foe.x;
    // The side the fighter is already on is preferred. With equal x the two sides of the match
    // choose opposite directions, so the fighters don't mirror each other's moves.
    const float side = f.x > foe.x ? 1.0f : (f.x < foe.x ? -1.0f : (f.side == 0 ? 1.0f : -1.0f));
    const std::uint8_t fp = foe.platform < stage::PLATFORM_COUNT ? foe.platform : st.below(foe.x, foe.y);
    const stage::Platform& p = st.platforms[fp];
    const float lo = std::max(p.x0 + 3.0f, 10.0f);
    const float hi = std::min(p.x1 - 3.0f, 165.0f);
    const float m = foe.x + 16.0f * side;
    if (m >= lo && m <= hi) return m;
    // The other side is tried when the first spot leaves the platform. With the foe at 100, the
    // fighter at 120 and a platform ending at 115, the limit is 112: 116 is out, so 84 is taken if
    // the platform reaches that far.
    const float other = foe.x - 16.0f * side;
    if (other >= lo && other <= hi) return other;
    return std::clamp(m, lo, hi);
}

// Counts the edges of the route, up to 3. If the route breaks off, the count so far is returned,
// so 0 can mean "same platform" or "no way there".
int platform_changes(const stage::Stage& st, std::uint8_t from, std::uint8_t to) {
    int n = 0;
    while (from != to && n < 3) {
        const std::optional<stage::JumpEdge> e = stage::next_edge(st.edges, from, to);
        if (!e) break;
        from = e->to;
        ++n;
    }
    return n;
}

// The end of the platform farther from the foe: its right end if the foe is left of the middle,
// else its left end.
float refuge_spot(const stage::Platform& p, float foe_x) {
    return nav::aim_on(p, foe_x < middle(p) ? p.x1 : p.x0);
}

// Higher is better: height over the foe and distance from it, less half the travel, with 30 added
// to the travel per change of platform. A spot at 80 that is 20 above a foe at 40, reached from 50
// with one change, scores 12 + 40 - 30 = 22.
float refuge_score(const Fighter& f, const Fighter& foe, const stage::Stage& st, std::uint8_t p) {
    const stage::Platform& pl = st.platforms[p];
    const std::uint8_t fp = foe.platform < stage::PLATFORM_COUNT ? foe.platform : st.below(foe.x, foe.y);
    const float spot = refuge_spot(pl, foe.x);
    const std::uint8_t own = f.on_ground ? or_ground(f.platform) : st.below(f.x, f.y);
    const float travel = std::fabs(spot - f.x) + 30.0f * static_cast<float>(platform_changes(st, own, p));
    float score = 0.6f * (pl.top - st.platforms[fp].top) + std::fabs(spot - foe.x) - 0.5f * travel;
    // The signs differ when the spot and the fighter lie on opposite sides of the foe. Getting
    // there would mean passing it, so the spot loses 80.
    if ((spot - foe.x) * (f.x - foe.x) < 0.0f) score -= 80.0f;
    return score;
}

// Side 0 alone gets a lean: power (1) at a standing of 1, quick moves (2) from 3 upward, and none
// at 0 or 2.
Lean lean_for(const Fighter& f, std::uint64_t standing) {
    if (f.side != 0) return 0;
    return standing == 1 ? 1 : (standing >= 3 ? 2 : 0);
}

namespace detail {

// Kinds not listed are worth 0, so a new item kind stays without value here until it gets a case
// of its own.
float fetch_value(items::ItemKind k) {
    using K = items::ItemKind;
    switch (k) {
        case K::Stick: return 1.24f;
        case K::IronSword: return 1.345f;
        case K::DiamondSword: return 1.45f;
        case K::Brightsaber: return 1.6f;
        case K::Knife: return 1.3f;
        case K::Nunchucks: return 1.3f;
        case K::BrightsaberPlus: return 1.69f;
        case K::BrightsaberPlus2: return 1.795f;
        case K::MagicSword: return 1.525f;
        case K::Bat: return 1.285f;
        case K::LongStick: return 1.255f;
        case K::WarAxe: return 1.45f;
        case K::BrightsaberPlus3: return 1.81f;
        case K::Spear: return 1.33f;
        case K::Halberd: return 1.405f;
        case K::Zweihander: return 1.57f;
        case K::Crowbar: return 1.306f;
        case K::Bottle: return 1.18f;
        default: return 0.0f;
    }
}

float held_min_range(const Fighter& f) {
    using K = items::ItemKind;
    if (!f.held) return 14.0f;
    switch (f.held->kind) {
        case K::Banana: return 30.0f;
        case K::Grenade: return 44.0f;
        case K::Boomerang: return 12.0f;
        default: return 14.0f;
    }
}

// The longest reach among the throw and the gun moves usable right now, or 0 if there are none.
float ranged_weapon_reach(const Fighter& f) {
    float m = 0.0f;
    for (MoveId r : {MoveId::StoneThrow, MoveId::PistolShot, MoveId::RifleBlast, MoveId::LaserBolt})
        if (f.can_use(r)) m = std::max(m, ranged_reach(f, r));
    return m;
}

// Walks toward a point 10 units away from the foe, kept 8 units inside the platform's ends so that
// the retreat doesn't lead over the edge. A fighter already closer to the end than that is sent
// back inward. The bounds need a platform at least 16 wide.
Input back_off(const Fighter& f, const Fighter& foe, const stage::Stage& st) {
    const stage::Platform& p = st.platforms[or_ground(f.platform)];
    const float target = std::clamp(f.x - 10.0f * static_cast<float>(toward(foe.x - f.x)), p.x0 + 8.0f, p.x1 - 8.0f);
    return moving(toward(target - f.x), false);
}

// Takes the input already decided and changes it only where it would carry the fighter onto a
// peel. The dodge, ground and air cases are handled apart, and an input without such a risk is
// returned as it came.
Input avoid_peels(const Fighter& f, Input in, float goal, float foe_x, std::span<const fighter::Spot> peels,
                  const stage::Stage& st) {
    if (!f.present || f.withdrawn || f.reentering) return in;
    switch (f.state) {
        case FighterState::Dodge:
        case FighterState::Hit:
        case FighterState::Fallen:
        case FighterState::Dead:
        case FighterState::Down: return in;
        default: break;
    }
    const auto level = [&](const fighter::Spot& p) { return std::fabs(p.y - f.y) <= 3.0f; };
    if (std::none_of(peels.begin(), peels.end(), level)) return in;

    // A dodge is taken to cover 66 units, in the input's direction or, without one, away from the
    // foe. Moving right, a peel up to 70 ahead cancels it, so one at 50 does and one at 80
    // doesn't. On the ground a block replaces the dodge.
    if (in.dodges()) {
        const float l = static_cast<float>(in.dir != 0 ? in.dir : (foe_x >= f.x ? -1 : 1));
        const float lo = std::min(66.0f * l, 0.0f) - 4.0f;
        const float hi = std::max(66.0f * l, 0.0f) + 4.0f;
        for (const fighter::Spot& p : peels) {
            if (!level(p)) continue;
            const float r = p.x - f.x;
            if (r >= lo && r <= hi && r * l > -4.0f) {
                in.dodge = 0;
                in.dir = 0;
                in.block = f.on_ground ? 1 : 0;
                return in;
            }
        }
        return in;
    }
    if (f.on_ground && f.state != FighterState::JumpSquat) {
        // The direction of travel. Without a pressed direction a fighter still sliding faster than
        // 0.4 counts as moving that way; a slower one is left alone.
        float b = static_cast<float>(in.dir);
        if (in.dir == 0) {
            if (std::fabs(f.vx) <= 0.4f) return in;
            b = f.vx > 0.0f ? 1.0f : -1.0f;
        }
        bool ahead = false;
        float k = 0.0f;
        for (const fighter::Spot& p : peels) {
            if (!level(p)) continue;
            // Distance along the direction of travel, so positive means ahead. Peels up to 4
            // behind still count, as the fighter may be standing on them, and the nearest one is
            // kept in `k`.
            const float rb = (p.x - f.x) * b;
            if (rb > -4.0f && (!ahead || rb < k)) {
                ahead = true;
                k = rb;
            }
        }
        if (!ahead) return in;
        bool keep_run = false;
        // The goal lies beyond the peel, so stopping short would not reach it and a hop is
        // considered. It waits until the peel is within 24 ticks of travel at the fighter's speed.
        if ((goal - f.x) * b > k + 4.0f) {
            if (in.jumps() || f.jump_held || k > std::max(f.stats.speed, 0.3f) * 24.0f) return in;
            const nav::FlightResult hop = hop_landing(f, st, static_cast<int>(b));
            // The predicted hop clears the peel if it lands on another level or at least 8 units
            // past it: with a peel 15 ahead the landing must be 23 or more ahead. Otherwise the
            // fighter falls through to the stop below and keeps its run flag.
            if (hop.landed() &&
                (std::fabs(st.platforms[hop.platform].top - f.y) > 3.0f || (hop.x - f.x) * b >= k + 8.0f)) {
                if (!can_act(f)) return in;
                in.jump = 0;
                in.dir = static_cast<std::int8_t>(b);
                return in;
            }
            keep_run = true;
        }
        if (k <= 10.0f) {
            in.dir = 0;
            if (!keep_run) in.run = 0;
        }
        return in;
    }
    if (f.state == FighterState::Air) {
        // With no direction pressed, the present drift is used for the prediction, or none when
        // the drift is 0.1 or slower. A flight that lands nowhere leaves the input alone.
        float d = static_cast<float>(in.dir);
        if (in.dir == 0) d = std::fabs(f.vx) > 0.1f ? (f.vx > 0.0f ? 1.0f : -1.0f) : 0.0f;
        const nav::FlightResult r =
            nav::fly(st, f.x, f.y, f.vx, f.vy, f.stats.speed, f.x + 400.0f * d, NO_PLATFORM);
        if (!r.landed()) return in;
        const float top = st.platforms[r.platform].top;
        // A peel within 8 units of the predicted landing on that surface turns the steering toward
        // the goal's side of it. With several such peels the last one in the list decides.
        for (const fighter::Spot& p : peels)
            if (std::fabs(p.y - top) <= 3.0f && std::fabs(p.x - r.x) <= 8.0f) in.dir = goal >= p.x ? 1 : -1;
    }
    return in;
}

}  // namespace detail

}  // namespace ai
