// editor::live: the sparring preview. See live.hpp.
//
// Index of this file
//   [SECTION] Constants and helpers
//   [SECTION] Anim
//   [SECTION] Reset
//   [SECTION] Step
//   [SECTION] Render

#include "app/project/live.hpp"

#include <algorithm>
#include <cmath>

#include "sim/anim/rig.hpp"
#include "app/toolkit/i18n.hpp"
#include "app/paint/paint.hpp"

namespace editor::live {

// =================================================================================================
// [SECTION] Constants and helpers
// =================================================================================================

namespace {

constexpr std::uint64_t SEED = 5;
constexpr float HOME_X = 60.0f;          // where the previewed fighter starts
constexpr float PARTNER_MAX_X = 170.0f;
constexpr float PARTNER_HP = 10000.0f;   // the partner never falls
constexpr int SETTLE_STEPS = 14;         // steps after a reset so that both fighters land and stand
constexpr float TURN_RIGHT_OF = 120.0f;  // a walker turns left past this x ...
constexpr float TURN_LEFT_OF = 25.0f;    // ... and right below this one
constexpr std::uint64_t JUMP_EVERY = 70;
constexpr float AIR_MOVE_BELOW_VY = 0.5f;  // an air-only move is pressed once the rise slows below this
constexpr std::uint32_t RETRY_AFTER = 120; // steps a sequence step may wait before the scene restarts
constexpr std::uint32_t REPLAY_AFTER = 40; // steps after a finished sequence before it plays again
constexpr std::uint8_t GUARD_FULL = 8;
constexpr std::int32_t ARENA_W = 175;
constexpr std::int32_t ARENA_H = 90;
constexpr std::int32_t CENTRE = 72;

// Jump kinds of a forced input.
constexpr std::uint8_t LOW_JUMP = 0;
constexpr std::uint8_t HIGH_JUMP = 1;

// These two index both world.fighters and world.forced, so they must stay in step with the order
// in which the sparring world places its fighters.
constexpr std::size_t PARTNER = 0;
constexpr std::size_t SHOWN = 1;

using Kind = Anim::Kind;

bool attacking(const fighter::Fighter& f) { return f.state == fighter::FighterState::Attack; }
// Means something only while attacking() holds; step() checks that first.
moves::MoveId current_move(const fighter::Fighter& f) { return static_cast<moves::MoveId>(f.state_arg); }
bool performs(Kind k) { return k == Kind::Move || k == Kind::Combo; }

// A melee move that is neither a throw nor a hop back.
bool plain_melee(const moves::MoveDef& d) { return !d.shot && !d.thrown && d.hop_back == 0.0f; }

// Runs `body` with the preview's own combo list in use when it has one.
template <class Body>
void in_catalog(const std::shared_ptr<const std::vector<::combos::ComboDef>>& list, Body&& body) {
    // The list is in use only while the body runs, so whatever looks up a combo for the preview
    // has to happen inside. Calls may nest: step() calls reset() from within its own body.
    if (list)
        ::combos::with_catalog(std::span<const ::combos::ComboDef>(*list), body);
    else
        body();
}

}  // namespace

// =================================================================================================
// [SECTION] Anim
// =================================================================================================

std::string Anim::label() const {
    switch (kind) {
        case Kind::Idle: return std::string(i18n::tr("anim_idle"));
        case Kind::Walk: return std::string(i18n::tr("anim_walk"));
        case Kind::Run: return std::string(i18n::tr("anim_run"));
        case Kind::Jump: return std::string(i18n::tr("anim_jump"));
        case Kind::Move: return std::string(moves::clip(move));
        case Kind::Combo: {
            // An Anim holds no list, so the index is looked up in whatever catalog the caller has
            // in use; the result can differ inside and outside in_catalog.
            auto list = ::combos::catalog();
            return combo < list.size() ? list[combo].name : std::string();
        }
    }
    return {};
}

// =================================================================================================
// [SECTION] Reset
// =================================================================================================

Live Live::create(std::string atlas) {
    Live live;
    live.atlas = std::move(atlas);
    live.reset();
    return live;
}

std::vector<moves::MoveId> Live::steps() const {
    switch (anim.kind) {
        case Kind::Move: return {anim.move};
        case Kind::Combo: {
            auto list = ::combos::catalog();
            // An index past the end gives an empty sequence. step() treats that as already
            // finished, so such a scene just restarts after each replay pause.
            return anim.combo < list.size() ? list[anim.combo].moves : std::vector<moves::MoveId>{};
        }
        default: return {};
    }
}

void Live::reset() {
    in_catalog(catalog, [&] {
        // The new scene is built and settled in a local world and replaces the shown one only at
        // the end.
        world::World w = world::World::sparring_world(SEED);
        fighter::Fighter& shown = w.fighters[SHOWN];
        shown.atlas = atlas;
        shown.x = HOME_X;
        shown.facing = 1;

        float d = 0.0f;
        switch (anim.kind) {
            case Kind::Move:
                // Places the partner a little inside the move's reach, but never closer than 14 or
                // farther than 30: a reach of 30 gives 24, so the partner stands at x = 84; a
                // reach of 50 gives 30, and one of 10 gives 14.
                d = std::clamp(moves::reach(rig::move_def(anim.move)) - 6.0f, 14.0f, 30.0f);
                break;
            case Kind::Combo: {
                auto list = ::combos::catalog();
                if (anim.combo >= list.size()) {
                    d = 20.0f;
                    break;
                }
                const ::combos::ComboDef& c = list[anim.combo];
                bool any_not_hop = false, any_plain_melee = false;
                for (moves::MoveId m : c.moves) {
                    const moves::MoveDef md = rig::move_def(m);
                    any_not_hop = any_not_hop || md.hop_back == 0.0f;
                    any_plain_melee = any_plain_melee || plain_melee(md);
                }
                // A combo whose moves, apart from hops back, are all shots or throws is shown from
                // afar, with the partner at x = 132. One plain melee move is enough to bring the
                // partner close, and so is a combo of nothing but hops back, for which any_not_hop
                // stays false.
                if (any_not_hop && !any_plain_melee)
                    d = 72.0f;
                else
                    d = std::clamp(c.max_gap(static_cast<std::uint8_t>(c.moves.size())) - 1.0f, 14.0f, 30.0f);
                break;
            }
            // While not performing, the partner stands at x = 86 as an opponent and at x = 160
            // otherwise.
            default: d = opponent ? 26.0f : 100.0f; break;
        }

        fighter::Fighter& partner = w.fighters[PARTNER];
        partner.x = std::min(HOME_X + d, PARTNER_MAX_X);
        partner.facing = -1;
        partner.hp = PARTNER_HP;
        partner.stats.max_hp = PARTNER_HP;

        // Both fighters are held neutral so that nobody acts while the scene settles. step() later
        // rewrites only the SHOWN entry, so it never gives the partner anything to do.
        w.forced[PARTNER] = fighter::Input::neutral();
        w.forced[SHOWN] = fighter::Input::neutral();
        for (int i = 0; i < SETTLE_STEPS; ++i) w.step();

        // Replaces the whole world, so step() calls reset() last, when it no longer uses its
        // references to the fighters.
        world = std::move(w);
        next_step = 0;
        step_frames = 0;
        done_frames = 0;
        dir = 1;
    });
}

// =================================================================================================
// [SECTION] Step
// =================================================================================================

void Live::step() {
    if (paused || world.fighters.size() <= SHOWN) return;
    const std::uint64_t before = tick++;
    // Slow motion drops the frames where `before` is even, while tick counts on. Multiples of
    // JUMP_EVERY still get through because it is even: tick 70 has before = 69, which is stepped.
    // An odd JUMP_EVERY would lose every other jump.
    if (slow && before % 2 == 0) return;

    in_catalog(catalog, [&] {
        fighter::Fighter& f = world.fighters[SHOWN];
        fighter::Input in = fighter::Input::neutral();
        bool pressed = false;
        switch (anim.kind) {
            case Kind::Idle: break;
            case Kind::Walk:
            case Kind::Run:
                // Between the two limits dir keeps its value, so the walker crosses the whole
                // stretch from 25 to 120 before turning again.
                if (f.x > TURN_RIGHT_OF) dir = -1;
                if (f.x < TURN_LEFT_OF) dir = 1;
                in.dir = dir;
                in.run = anim.kind == Kind::Run ? 1 : 0;
                break;
            case Kind::Jump:
                // A jump that falls due in the air is skipped, not postponed; the next chance
                // comes 70 ticks later.
                if (tick % JUMP_EVERY == 0 && f.on_ground) in.jump = HIGH_JUMP;
                break;
            case Kind::Move:
            case Kind::Combo: {
                const std::vector<moves::MoveId> seq = steps();
                // With every move begun the input stays neutral, so the last one plays out until
                // the replay.
                if (next_step >= seq.size()) break;
                const moves::MoveId m = seq[next_step];
                if (attacking(f)) {
                    const moves::MoveDef cur = rig::move_def(current_move(f));
                    const bool hit = f.state_flag == 1;
                    // A following move is pressed only out of the current one: inside its cancel
                    // window, and after a hit unless the current move hops back. If the window
                    // passes unused, the attack ends with next_step above 0, no branch presses
                    // anything more, and the RETRY_AFTER limit below restarts the scene.
                    if ((hit || cur.hop_back != 0.0f) && moves::in_cancel_window(cur, f.frame)) {
                        in.attack = m;
                        pressed = true;
                    }
                } else if (next_step == 0) {
                    // The first move starts from standing. An air-only one takes several steps: a
                    // low jump from the ground, neutral input during the fast rise, then the
                    // press.
                    if (!rig::move_def(m).air_only) {
                        in.attack = m;
                        pressed = true;
                    } else if (f.on_ground) {
                        in.jump = LOW_JUMP;
                    } else if (f.vy < AIR_MOVE_BELOW_VY) {
                        in.attack = m;
                        pressed = true;
                    }
                }
                break;
            }
        }

        world.forced[SHOWN] = in;
        // Copied before the world steps, because f refers to the live fighter and its serial may
        // change in that step.
        const std::uint32_t begun = f.attack_serial;
        world.step();
        fighter::Fighter& g = world.fighters[SHOWN];
        // A press alone does not count as progress; the serial must show that an attack really
        // began. Otherwise next_step stays, and the same move is tried again while its conditions
        // hold.
        if (pressed && g.attack_serial != begun) {
            ++next_step;
            step_frames = 0;
        }

        g.resting = false;
        // Refilled after each step, so that damage and stamina costs do not add up over a preview
        // that runs on and on.
        g.hp = g.stats.max_hp;
        g.stamina = g.stats.max_stamina;
        // The guard is imposed only outside moves and combos; while performing it is left to the
        // simulation.
        if (!performs(anim.kind) && !attacking(g)) {
            g.track.guard_up = hands_up;
            g.track.guard = hands_up ? GUARD_FULL : 0;
        }
        world.fighters[PARTNER].hp = PARTNER_HP;

        if (!performs(anim.kind)) return;
        const std::size_t len = steps().size();
        if (next_step < len) {
            // The 121st step without progress restarts the scene. The message outlives the reset,
            // so the tabs can still show it.
            if (++step_frames > RETRY_AFTER) {
                message = std::string(i18n::tr("live_retry"));
                reset();
            }
        } else if (!attacking(g)) {
            // The pause counts only once the last attack is over, so a long move is never cut off;
            // the reset comes on the 41st such step.
            if (++done_frames > REPLAY_AFTER) reset();
        }
    });
}

void Live::set_atlas(std::string name) {
    atlas = std::move(name);
    // In an empty world only the name is kept, and the next reset() dresses the fighter in it.
    if (world.fighters.size() > SHOWN) world.fighters[SHOWN].atlas = atlas;
}

// =================================================================================================
// [SECTION] Render
// =================================================================================================

std::vector<std::uint8_t> Live::render(paint::View& view, std::int32_t w, std::int32_t h) const {
    const paint::Frame frame = view.render(world, 0, std::nullopt);
    std::int32_t c = CENTRE;
    // A walker or runner is followed by the view; the other animations keep a fixed centre, so
    // that jumps and attacks do not shake the picture.
    if ((anim.kind == Kind::Walk || anim.kind == Kind::Run) && world.fighters.size() > SHOWN)
        c = paint::nearest(world.fighters[SHOWN].x);
    const std::int32_t ww = std::max(w, 0), hh = std::max(h, 0);
    // Starts as all zero bytes, so pixels skipped below stay transparent. Negative sizes count as
    // 0 and give an empty result.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(ww) * static_cast<std::size_t>(hh) * 4, 0);
    for (std::int32_t r = 0; r < hh; ++r) {
        // Aligns the bottom edges: for h = 60 output row 0 reads arena row 30 and row 59 reads row
        // 89. For h = 100 the first ten rows fall above the arena and are skipped.
        const std::int32_t fy = ARENA_H - hh + r;
        if (fy < 0) continue;
        for (std::int32_t j = 0; j < ww; ++j) {
            // For w = 100 and centre 72 the columns read are 22 to 121.
            const std::int32_t fx = c - ww / 2 + j;
            if (fx < 0 || fx >= ARENA_W) continue;
            // Counts on the frame being exactly ARENA_W pixels wide, four bytes each; another
            // width would shear the picture.
            const std::size_t src = (static_cast<std::size_t>(fy) * ARENA_W + static_cast<std::size_t>(fx)) * 4;
            const std::size_t dst = (static_cast<std::size_t>(r) * static_cast<std::size_t>(ww) + static_cast<std::size_t>(j)) * 4;
            std::copy_n(frame.pixels.begin() + static_cast<std::ptrdiff_t>(src), 4,
                        out.begin() + static_cast<std::ptrdiff_t>(dst));
        }
    }
    return out;
}

}  // namespace editor::live
