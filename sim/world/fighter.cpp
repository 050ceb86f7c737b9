// fighter: see fighter.hpp.
//
// Index of this file
// [SECTION] Stats, Trickle, construction and small queries
// [SECTION] Body: tick_body_with, physics, take_off, regen, advance
// [SECTION] Actions: try_act, begin_attack, tick_attack, knock-downs
#include "sim/world/fighter.hpp"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>

#include "sim/anim/rig.hpp"
#include "sim/base/fmath.hpp"
#include "sim/base/rng.hpp"
#include "sim/profile/mastery.hpp"

namespace fighter {

namespace {

using moves::MoveId;
using S = FighterState;

using stage::AIR_ACCEL;
using stage::AIR_SPEED;
using stage::CEILING;
using stage::GRAVITY;
using stage::WALL_LEFT;
using stage::WALL_RIGHT;
constexpr float RUN_FACTOR = stage::RUN_SPEED;
constexpr float WALK_FACTOR = 0.805f;
constexpr float DODGE_SPEED = 3.15f;
constexpr float DOUBLE_JUMP = 4.35f;
constexpr float FULL_JUMP = 5.55f;
constexpr float HOP = 3.15f;
// A dodge runs through frames 0 to 19. The invulnerable part in iframes covers frames 2 to 13, so
// frames 14 to 19 are an open tail in which hits count again.
constexpr std::uint8_t DODGE_TICKS = 20;
constexpr std::uint8_t GET_UP_TICKS = 32;
constexpr std::uint8_t GLOW_TICKS = 12;
constexpr std::uint8_t REGEN_DELAY = 60;
// Costs are checked against exhaustion, not against the stamina left: a fighter with 5 stamina may
// still dodge for 32, and spend then stops at 0 and exhausts it.
constexpr float DODGE_COST = 32.0f;
constexpr float BLOCK_COST = 20.0f;

bool is_weapon_move(MoveId m) { return moves::is_weapon(m) || moves::is_throw(m) || moves::is_gun(m); }

// Enters a state; the frame starts again at 0 when the state changes.
void enter(Fighter& f, S s) {
    // Entering the state already held keeps its frame running. Callers that need a restart in such
    // a case, like a landing, set frame to 0 themselves.
    if (f.state != s) f.frame = 0;
    f.state = s;
}

// Free again after an action: standing on the ground, else in the air.
void settle(Fighter& f) { enter(f, f.on_ground ? S::Idle : S::Air); }

float approach(float v, float target, float step) {
    if (v < target) return std::min(v + step, target);
    if (v > target) return std::max(v - step, target);
    return v;
}

// +1 when the target is to the right, -1 to the left, else the current facing.
std::int8_t toward(const Fighter& f, float target_x) {
    if (target_x > f.x) return 1;
    if (target_x < f.x) return -1;
    return f.facing;
}

// Valid in the Attack state. Other states use state_arg for a duration or a jump kind, which would
// be read here as a move id.
MoveId attack_move(const Fighter& f) { return static_cast<MoveId>(f.state_arg); }

// An attack that ends without having hit counts as missed, except a weapon swing.
void note_miss(Fighter& f) {
    // Has to run while state_arg still holds the move id and state_flag the attack's result, so
    // callers note the miss before they write the next state's parameter.
    if (f.state_flag == 0 && !moves::is_weapon(attack_move(f))) f.missed = true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] Stats, Trickle, construction and small queries

void Trickle::add(float more, std::uint16_t n) {
    // With 10 left over 5 ticks, adding 20 over 60 gives 30 over 60 ticks, 0.5 in the first tick.
    // The floor of 1 tick keeps an amount from being stored with no tick to pay it out.
    amount += more;
    ticks = std::max<std::uint16_t>(n, 1);
}

float Trickle::take() {
    if (ticks == 0) return 0.0f;
    // Handing out the remainder instead of a division makes the shares add up to the stored amount
    // despite float rounding, and leaves exactly 0 behind.
    if (ticks == 1) {
        const float last = amount;
        amount = 0.0f;
        ticks = 0;
        return last;
    }
    const float share = amount / static_cast<float>(ticks);
    amount -= share;
    ticks -= 1;
    return share;
}

Fighter Fighter::fresh(std::uint8_t side, float x, const Stats& stats, const Mind& mind, std::uint64_t seed) {
    // Three successive generator states feed the draws below, so one seed gives one fighter.
    // Reordering the steps or taking another state for a field changes the fighters that existing
    // seeds produce.
    const std::uint64_t s1 = rng::step(seed);
    const std::uint64_t s2 = rng::step(s1);
    const std::uint64_t s3 = rng::step(s2);
    Fighter f;
    f.intent_ticks = static_cast<std::uint8_t>((s2 & 3) + 1);
    f.temper = static_cast<std::uint8_t>(rng::output(s1) % 5);
    const float u = rng::unit(rng::output(s3));
    // Roughly a third each: a draw of 0.2 gives -1, 0.5 gives 0 and 0.9 gives 1. perceived_delay
    // adds this to the reaction delay.
    f.reaction_jitter = u < 0.33f ? -1 : (u < 0.66f ? 0 : 1);
    f.rng = s3;
    f.side = side;
    f.x = x;
    f.y = 11.0f;
    f.facing = side == 0 ? 1 : -1;
    f.hp = stats.max_hp;
    f.stamina = stats.max_stamina;
    f.hp_last = stats.max_hp;
    f.stats = stats;
    f.mind = mind;
    return f;
}

std::uint8_t Fighter::perceived_delay() const {
    // The sum is made in int because the jitter can be negative: a delay of 1 with jitter -1 gives
    // 0, which the clamp raises to 2.
    const int d = static_cast<int>(mind.reaction_delay) + static_cast<int>(reaction_jitter);
    return static_cast<std::uint8_t>(std::clamp(d, 2, 20));
}

bool Fighter::iframes() const { return state == S::Dodge && frame >= 2 && frame <= 13; }

namespace {

// The item half of `can_use`, worked out once per process for every way of holding something. What a
// held item allows depends only on its kind, whether uses are left and whether a bottle is broken; for
// each such hand, `usable` has bit m set when the hand permits move m (a weapon move also needs to open
// a combo of the held weapon), `needs_book` when a permitted move must also be known from the book.
struct HandTable {
    // A row is kind * 4, plus 1 when uses are left, plus 2 when the bottle is broken. The empty
    // hand takes the kind after the last one, and hand_row looks up just the first of its four
    // rows.
    static constexpr std::size_t HANDS = (items::ITEM_KIND_COUNT + 1) * 4;  // kind or empty x uses x broken
    std::array<std::bitset<moves::MOVE_COUNT>, HANDS> usable{};
    std::bitset<moves::MOVE_COUNT> needs_book{};
};

// The item's own rule comes first and can refuse any move. Throws and gun moves need nothing more,
// while a weapon move also needs a melee item in hand that has a combo starting with it.
bool hand_allows(const std::optional<items::Held>& held, MoveId m) {
    if (!items::allows(held, m)) return false;
    if (!is_weapon_move(m)) return true;
    if (moves::is_weapon(m)) return held && items::is_melee(held->kind) && items::opens_with(*held, m);
    return true;
}

const HandTable& hand_table() {
    // A function-local static is built on the first call and initialised once even when threads
    // race for it; afterwards the table is read-only.
    static const HandTable t = [] {
        HandTable out;
        for (std::size_t i = 0; i < moves::MOVE_COUNT; ++i) out.needs_book[i] = !is_weapon_move(static_cast<MoveId>(i));
        for (std::size_t h = 0; h < HandTable::HANDS; ++h) {
            std::optional<items::Held> held;
            // Decodes the row number in the layout hand_row encodes: row 7 is kind 1 with one use
            // and a broken bottle. Both places have to change together. A use count of 1 stands
            // for any number above 0.
            if (h / 4 < items::ITEM_KIND_COUNT)
                held = items::Held{static_cast<items::ItemKind>(h / 4), static_cast<std::uint8_t>(h & 1), 0, 0, (h & 2) != 0};
            for (std::size_t i = 0; i < moves::MOVE_COUNT; ++i) out.usable[h][i] = hand_allows(held, static_cast<MoveId>(i));
        }
        return out;
    }();
    return t;
}

// The row of the table for a hand; none for a held kind outside the catalog.
std::optional<std::size_t> hand_row(const std::optional<items::Held>& held) {
    if (!held) return items::ITEM_KIND_COUNT * 4;
    // Without this, a kind past the catalog would index beyond the last row. The empty result
    // sends the callers to the direct test instead.
    if (!items::valid(held->kind)) return std::nullopt;
    return static_cast<std::size_t>(held->kind) * 4 + (held->uses > 0 ? 1 : 0) + (held->bottle_broken ? 2 : 0);
}

}  // namespace

bool Fighter::can_use(MoveId m) const {
    const auto i = static_cast<std::size_t>(m);
    // The value for no attack equals MOVE_COUNT and ends here. The check has to come before the
    // lookup, because a bitset index out of range is undefined.
    if (i >= moves::MOVE_COUNT) return false;
    const std::optional<std::size_t> hand = hand_row(held);
    // The same rule as the table, worked out directly. A change to one has to be made in the
    // other, or held kinds outside the catalog would follow different rules.
    if (!hand) return hand_allows(held, m) && (is_weapon_move(m) || mind.book.knows_move(m));
    const HandTable& t = hand_table();
    return t.usable[*hand][i] && (!t.needs_book[i] || mind.book.knows_move(m));
}

std::bitset<moves::MOVE_COUNT> Fighter::usable_moves() const {
    // to_ullong throws when a bit above 63 is set, so the 128 known-move bits are cut into two
    // masked halves and joined again. Move 70 is bit 6 of the upper half and returns to 70 with
    // the shift by 64.
    constexpr std::bitset<128> LOW_WORD{~0ULL};
    const std::bitset<moves::MOVE_COUNT> known =
        std::bitset<moves::MOVE_COUNT>((mind.book.known_moves & LOW_WORD).to_ullong()) |
        (std::bitset<moves::MOVE_COUNT>((mind.book.known_moves >> 64 & LOW_WORD).to_ullong()) << 64);
    const std::optional<std::size_t> hand = hand_row(held);
    if (!hand) {
        std::bitset<moves::MOVE_COUNT> out;
        for (std::size_t i = 0; i < moves::MOVE_COUNT; ++i) out[i] = can_use(static_cast<MoveId>(i));
        return out;
    }
    const HandTable& t = hand_table();
    // can_use for all moves in one step: the hand permits the move, and the move either needs no
    // book entry or is known.
    return t.usable[*hand] & (~t.needs_book | known);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Body: tick_body_with, physics, take_off, regen, advance

void tick_body_with(Fighter& f, const Input& in_given, float face_x, const stage::Stage& st, bool calm,
                    bool boost) {
    const Input neutral = Input::neutral();
    // These effect timers stand before the early returns, so they also run out during hit-stop,
    // after defeat and while the fighter is absent.
    if (f.flash.ticks > 0 && --f.flash.ticks == 0) f.flash.kind = 0;
    if (f.link_glow > 0) --f.link_glow;
    if (f.mastery_glow > 0) --f.mastery_glow;

    if (f.state == S::Dead) {
        // A defeated body first sits out its hit-stop, then falls and brakes under neutral input.
        // It returns before actions and regeneration.
        if (f.hit_stop > 0) {
            --f.hit_stop;
            return;
        }
        physics(f, neutral, st);
        return;
    }
    if (f.state == S::Fallen || !f.present) {
        if (f.sinking) physics(f, neutral, st);
        return;
    }
    // The freeze also leaves cooldown and the held-button flags as they were. A count of 1 becomes
    // 0 here, so unless new hit-stop is set in between, the advance of the same tick already moves
    // the state clock on.
    if (f.hit_stop > 0) {
        --f.hit_stop;
        return;
    }
    if (f.reentering) {
        physics(f, neutral, st);
        if (f.on_ground) f.reentering = false;
        return;
    }
    // The platform stays excluded until the feet are more than 4 units below its top: with a top
    // at 50 it clears below 46. Clearing it at once would let the landing test see that platform
    // again while the fighter is still passing it.
    if (f.drop_platform < stage::PLATFORM_COUNT && f.y < st.platforms[f.drop_platform].top - 4.0f)
        f.drop_platform = NO_PLATFORM;

    Input in = in_given;
    switch (f.state) {
        // Actions come before physics, so a speed set by a dodge or a lunge already moves the
        // fighter in this tick.
        case S::Idle:
        case S::Walk:
        case S::Run:
        case S::Air:
        case S::Attack:
            try_act(f, in, face_x);
            break;
        case S::Block:
            // In Block the frame counts down, and the guard cannot be lowered until it is 0. Going
            // to Idle before try_act lets the released guard turn into an attack or a jump in the
            // same tick.
            if (f.frame == 0 && !in.blocks()) enter(f, S::Idle);
            try_act(f, in, face_x);
            break;
        case S::Hit:
            // In the second half of the stun the fighter drifts toward its input, or toward the
            // middle of the arena without one. With a stun of 20 ticks the push starts at frame
            // 10.
            if (static_cast<int>(f.frame) * 2 >= static_cast<int>(f.state_arg)) {
                const float d = in.dir != 0 ? static_cast<float>(in.dir) : (f.x < stage::ARENA_MIDDLE ? 1.0f : -1.0f);
                f.vx += 0.08f * d;
            }
            break;
        // The neutral input also reaches the held flags below, so a button kept down while lying
        // counts as a new press after getting up.
        case S::Down:
            in = neutral;
            break;
        default:
            break;
    }
    physics(f, in, st);
    regen(f, calm, boost);
    // Stored after try_act, which compares against the previous tick's flags. Stored earlier, a
    // fresh press would look held and no dodge, jump or unlinked attack would start.
    f.jump_held = in.jumps();
    f.attack_held = in.attacks();
    f.dodge_held = in.dodges();
    if (f.cooldown > 0) --f.cooldown;
}

namespace {

// The speed in x that the state and the input give: walking, running and steering in the air; the
// other states brake.
void steer(Fighter& f, const Input& in) {
    const float speed = f.stats.speed;
    const float dir = static_cast<float>(in.dir);
    switch (f.state) {
        case S::Idle:
        case S::Walk:
        case S::Run:
            if (f.on_ground) {
                if (in.dir == 0) {
                    f.vx *= 0.5f;
                    // Halving alone would approach 0 without a clean stop. From 1.0 the speed goes
                    // 0.5, 0.25, 0.125, and the next 0.0625 is below the limit and becomes 0.
                    if (std::fabs(f.vx) < 0.08f) f.vx = 0.0f;
                    enter(f, S::Idle);
                } else {
                    const bool run = in.runs() && !f.exhausted;
                    const float m = run ? RUN_FACTOR : WALK_FACTOR;
                    enter(f, run ? S::Run : S::Walk);
                    // The step is an eighth of the target speed, so a fighter reaches it from rest
                    // in 8 ticks and needs 16 to turn from full speed one way to full speed the
                    // other.
                    f.vx = approach(f.vx, dir * m * speed, speed * m * 0.125f);
                }
                break;
            }
            [[fallthrough]];
        case S::Air:
            f.vx = approach(f.vx, dir * AIR_SPEED * speed, speed * AIR_ACCEL);
            if (!f.on_ground) enter(f, S::Air);
            break;
        // act_in_attack computes the lunge from this 0.72, so the two have to change together.
        case S::Attack: f.vx *= 0.72f; break;
        case S::Block:
        case S::Land: f.vx *= 0.6f; break;
        case S::Hit: f.vx *= 0.86f; break;
        case S::Fallen:
        case S::Dead:
        case S::Down: f.vx *= 0.7f; break;
        // A dodge keeps its speed undamped: 20 ticks at 3.15 cover 63 units if nothing stops it. A
        // jump squat keeps its speed too, but walk_on does not move it, so the speed is carried
        // into the take-off.
        case S::Dodge:
        case S::JumpSquat: break;
    }
}

// A fighter on a raised platform that asks to drop falls through it; whether it did.
bool drop_through(Fighter& f, const Input& in, const stage::Stage& st) {
    // The platform must be raised, so the base floor cannot be dropped through. The squat is left
    // out because its jump is already on the way.
    if (f.state != S::JumpSquat && in.drops() && f.on_ground && f.platform < stage::PLATFORM_COUNT &&
        st.platforms[f.platform].raised != 0) {
        f.on_ground = false;
        f.drop_platform = f.platform;
        f.left_platform = f.platform;
        f.platform = NO_PLATFORM;
        // Puts the feet below the top with a small downward speed, so the fall that follows in the
        // same tick starts under the platform.
        f.y -= 1.0f;
        f.vy = -0.4f;
        if (f.state != S::Attack && f.state != S::Dodge) enter(f, S::Air);
        return true;
    }
    return false;
}

// A fighter standing on a platform walks along it, and off it past its ends.
void walk_on(Fighter& f, const stage::Stage& st) {
    if (f.platform < stage::PLATFORM_COUNT) {
        const stage::Platform& p = st.platforms[f.platform];
        f.y = p.top;
        f.vy = 0.0f;
        if (f.state != S::JumpSquat) {
            f.x += f.vx;
            // The ends themselves still carry the fighter. An attack or a dodge keeps its state
            // past the edge and ends in the air or at touch-down.
            if (f.x < p.x0 || f.x > p.x1) {
                f.left_platform = f.platform;
                f.platform = NO_PLATFORM;
                f.on_ground = false;
                f.air_jumps = 1;
                if (f.state == S::Idle || f.state == S::Walk || f.state == S::Run) enter(f, S::Air);
            }
        }
    }
}

// What touching down after a fall of `fall` per tick does to the state: a knocked-down body goes down;
// a jump, an attack or a dodge lands, and so does a hard enough fall.
void touch_down(Fighter& f, float fall) {
    // Kept because enter overwrites the state while the tests below still ask what the body was
    // doing.
    const S was = f.state;
    bool land = false;
    if (f.knockdown > 0 && f.present) {
        if (was == S::Air || was == S::Hit) {
            enter(f, S::Down);
            f.frame = 0;
            // The pending knock-down becomes the lying time, and advance adds 32 ticks of getting
            // up: a roll of 30 keeps the fighter down for 62 ticks.
            f.state_arg = f.knockdown;
            f.knockdown = 0;
            f.chain_len = 0;
            f.chain_hits = 0;
            f.lunged = false;
        } else if (was == S::Attack || was == S::Dodge) {
            land = true;
        } else if (was != S::Fallen && was != S::Dead && was != S::Down) {
            land = fall > 2.6f;
        }
    } else if (was == S::Air || was == S::Attack || was == S::Dodge) {
        // A stunned body without a pending knock-down stays in Hit and finishes its stun on the
        // ground. States outside both tests, such as a guard, are broken by a landing faster than
        // 2.6.
        land = true;
    } else if (was != S::Hit && was != S::Fallen && was != S::Dead && was != S::Down) {
        land = fall > 2.6f;
    }
    if (land) {
        if (was == S::Attack) note_miss(f);
        if (was == S::Air || was == S::Attack || was == S::Dodge) {
            f.chain_hits = 0;
            f.lunged = false;
        }
        enter(f, S::Land);
        f.frame = 0;
        // The landing lag: a fall of 4.0 per tick costs 6 ticks, one of 3.0 costs 3.
        f.state_arg = fall > 3.4f ? 6 : 3;
    }
}

// A body in the air falls and moves; one that reaches a platform stands on it.
void fly(Fighter& f, const stage::Stage& st) {
    // The landing test gets the height before and after the move, since one tick can carry the
    // feet past a platform's top.
    const float old_y = f.y;
    f.vy -= GRAVITY;
    f.x += f.vx;
    f.y += f.vy;
    const std::uint8_t on = st.landing(old_y, f.x, f.y, f.vy, f.drop_platform);
    if (on != NO_PLATFORM) {
        // Read before vy is cleared, because touch_down chooses the landing from this speed.
        const float fall = -f.vy;
        f.y = st.platforms[on].top;
        f.vy = 0.0f;
        f.on_ground = true;
        f.air_dodged = false;
        f.platform = on;
        f.air_jumps = 1;
        f.drop_platform = NO_PLATFORM;
        f.left_platform = NO_PLATFORM;
        touch_down(f, fall);
    }
}

// The walls and the ceiling keep a fighter inside; one walking or running against a wall stops.
void keep_inside(Fighter& f, const Input& in) {
    stage::keep_between_walls(f.x, f.vx);
    if (f.y > CEILING) {
        f.y = CEILING;
        // Cuts upward speed and leaves a falling speed alone, so the ceiling does not slow a fall.
        f.vy = std::min(f.vy, 0.0f);
    }
    const bool pushing = (f.x <= WALL_LEFT && in.dir < 0) || (f.x >= WALL_RIGHT && in.dir > 0);
    if (f.on_ground && pushing && (f.state == S::Walk || f.state == S::Run)) {
        enter(f, S::Idle);
        f.vx = 0.0f;
    }
}

}  // namespace

void physics(Fighter& f, const Input& in, const stage::Stage& st) {
    // Taken before the move: a fighter that starts the tick inside is held by the walls, while one
    // already outside is not pulled back in.
    const bool inside = stage::inside_arena(f.x, f.y);
    // Sinking skips steering, landing and walls, so the body falls through everything with the
    // speed it had.
    if (f.sinking) {
        f.on_ground = false;
        f.platform = NO_PLATFORM;
        f.vy -= GRAVITY;
        f.x += f.vx;
        f.y += f.vy;
        f.vx = std::clamp(f.vx, -7.5f, 7.5f);
        f.vy = std::clamp(f.vy, -8.0f, 8.5f);
        if (f.state != S::Fallen && f.state != S::Dead) enter(f, S::Air);
        return;
    }

    steer(f, in);
    // drop_through clears on_ground, and its true result sends the fighter into fly, so the fall
    // begins in the tick of the request.
    const bool airborne = drop_through(f, in, st) || !f.on_ground;
    if (airborne) fly(f, st);
    else walk_on(f, st);

    // The limits act after the position has moved, so they bound the speed that the next tick
    // starts from.
    f.vx = std::clamp(f.vx, -7.5f, 7.5f);
    f.vy = std::clamp(f.vy, -8.0f, 8.5f);
    if (inside && f.present && !f.withdrawn && !f.reentering) keep_inside(f, in);
}

void take_off(Fighter& f, std::uint8_t kind, std::uint8_t power) {
    switch (kind) {
        case 0: f.vy = HOP; break;
        // Power 70 gives 3.885 upward; 20 is raised to 40 and gives 2.22.
        case 2: f.vy = static_cast<float>(std::clamp<int>(power, 40, 100)) * FULL_JUMP / 100.0f; break;
        default: f.vy = FULL_JUMP; break;
    }
    // Has to come before platform is cleared, or the platform left would be lost.
    f.left_platform = f.platform;
    f.platform = NO_PLATFORM;
    f.on_ground = false;
    f.air_dodged = false;
    f.air_jumps = 1;
    enter(f, S::Air);
}

void regen(Fighter& f, bool calm, bool boost) {
    if (calm) {
        // Calm drops the delay altogether. Otherwise the tick that counts the delay down still
        // returns, so a spend is followed by 60 ticks without regeneration, its own included.
        f.regen_delay = 0;
    } else if (f.regen_delay > 0) {
        --f.regen_delay;
        return;
    }
    float r = 0.25f;
    switch (f.state) {
        case S::Run: r = 0.16f; break;
        case S::Attack: r = 0.04f; break;
        case S::Dodge: r = 0.0f; break;
        default: break;
    }
    // The factors multiply: an exhausted fighter standing idle in calm gains 0.25 * 1.5 * 2 = 0.75
    // per tick. A dodge stays at 0 whatever applies.
    if (f.exhausted) r *= 1.5f;
    if (calm) r *= 2.0f;
    if (boost) r *= 2.0f;
    f.stamina = std::min(f.stamina + r, f.stats.max_stamina);
    if (f.exhausted && f.stamina >= f.stats.max_stamina) f.exhausted = false;
}

void advance(Fighter& f) {
    // hp_last is the hp at the end of the previous advance, so damage dealt since then restarts
    // the wait for passive healing.
    if (f.hp < f.hp_last) {
        f.unhurt_ticks = 0;
    } else if (f.unhurt_ticks < 0xFFFF) {
        ++f.unhurt_ticks;
    }
    const bool hurt_state = f.state == S::Hit || f.state == S::Fallen || f.state == S::Dead || f.state == S::Down;
    // After 60 unhurt ticks the fighter regains 1 percent of its maximum per 60 ticks: with 120 hp
    // that is 0.02 per tick. Requiring hp above 0 keeps a beaten fighter from healing back up.
    if (!hurt_state && f.present && f.hp > 0.0f && f.unhurt_ticks >= 60)
        f.hp = std::min(f.hp + f.stats.max_hp * 0.01f / 60.0f, f.stats.max_hp);
    if (!f.present) {
        // An absent fighter loses the potion amounts still to come, so they do not resume if it is
        // present again.
        f.heal = {};
        f.refill = {};
        f.hp_last = f.hp;
        return;
    }
    if (f.strength_ticks > 0) --f.strength_ticks;
    if (f.speed_ticks > 0) --f.speed_ticks;
    if (f.heal.ticks > 0) f.hp = std::min(f.hp + f.heal.take(), f.stats.max_hp);
    if (f.refill.ticks > 0) {
        f.stamina = std::min(f.stamina + f.refill.take(), f.stats.max_stamina);
        if (f.stamina >= f.stats.max_stamina) f.exhausted = false;
    }
    f.hp_last = f.hp;

    // Potions and passive healing above run through hit-stop; the state clock below waits for its
    // end.
    if (f.hit_stop > 0) return;
    switch (f.state) {
        case S::Attack: tick_attack(f); break;
        case S::Block:
            if (f.frame > 0) --f.frame;
            break;
        case S::Dodge:
            if (++f.frame >= DODGE_TICKS) settle(f);
            break;
        case S::Hit:
            ++f.frame;
            // A body flying after a knocking-down hit must not leave its stun before it lands, so
            // the end is kept 2 frames ahead: at frame 20 a limit of 20 becomes 22. The cap fits
            // the byte and ends the stun at frame 255.
            if (!f.on_ground && f.knockdown > 0)
                f.state_arg = static_cast<std::uint8_t>(std::max<int>(f.state_arg, std::min(f.frame + 2, 255)));
            if (f.frame >= f.state_arg) {
                settle(f);
                f.state_arg = 0;
            }
            break;
        case S::Land:
            if (++f.frame >= f.state_arg) enter(f, S::Idle);
            break;
        case S::Down:
            ++f.frame;
            if (static_cast<int>(f.frame) >= static_cast<int>(f.state_arg) + GET_UP_TICKS) settle(f);
            break;
        case S::JumpSquat:
            // A squat that lost its ground becomes a plain fall. Otherwise the fourth tick takes
            // off with the jump kind and power that try_act stored.
            if (!f.on_ground) {
                enter(f, S::Air);
            } else if (++f.frame >= 4) {
                take_off(f, f.state_arg, f.state_flag);
            }
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Actions: try_act, begin_attack, tick_attack, knock-downs

void spend(Fighter& f, float cost) {
    // Set anew rather than added, so several spends in a row wait 60 ticks from the last one.
    f.regen_delay = REGEN_DELAY;
    f.stamina -= cost;
    // Landing exactly on 0 exhausts as well, and exhaustion lasts until stamina is full.
    if (f.stamina <= 0.0f) {
        f.stamina = 0.0f;
        f.exhausted = true;
    }
}

namespace {

// The link rule: the requested move continues the chain in a weapon combo of the held item, or in a
// combo of the catalog in force that the fighter's book knows.
bool links(const Fighter& f, MoveId n) {
    if (!items::allows(f.held, n)) return false;
    // A weapon move with an item in hand is judged by the weapon's combos alone; the book and the
    // length limit below concern the other moves.
    if (f.held && moves::is_weapon(n)) return items::held_sword_links(*f.held, f.chain_moves(), n);
    if (f.chain_len < 1 || f.chain_len > 7) return false;
    return f.mind.book.can_cancel(f.chain_moves(), n);
}

void act_in_attack(Fighter& f, const Input& in, float target_x) {
    const MoveId m = attack_move(f);
    const moves::MoveDef& md = rig::move_def(m);
    // The first recovery frame: with startup 6 and 3 active frames a guard can cancel the attack
    // from frame 9 on.
    const int s = md.startup + md.active;
    const int fr = f.frame;

    if (in.blocks() && fr >= s && !f.exhausted) {
        f.facing = toward(f, target_x);
        spend(f, BLOCK_COST);
        note_miss(f);
        enter(f, S::Block);
        f.frame = 0;
        f.chain_hits = 0;
        f.lunged = false;
        return;
    }
    // A link needs an attack that hit, except after a hop-back move, which links without one. The
    // held flag is not asked, so a button kept down links as soon as the window opens.
    if ((f.state_flag == 1 || md.hop_back > 0.0f) && in.attacks() && !f.exhausted &&
        moves::in_cancel_window(md, f.frame) && links(f, in.attack)) {
        f.facing = toward(f, target_x);
        begin_attack(f, in.attack, true);
        // Must return: md and fr still describe the old move, while the fighter is already in the
        // new one.
        return;
    }
    if (md.vanish && fr >= 6 && !f.vanished) {
        // Marked before the distance test, so a target out of range uses up the step too. In range
        // the fighter stops 12 short on its own side: from 100 toward 160 it lands at 148.
        f.vanished = true;
        const float d = target_x - f.x;
        if (std::fabs(d) > 12.0f && std::fabs(d) <= 100.0f) {
            f.x = target_x - 12.0f * (d > 0.0f ? 1.0f : -1.0f);
            f.vx = 0.0f;
        }
        f.facing = toward(f, target_x);
    }
    if (fr == md.startup && !f.lunged) {
        f.lunged = true;
        const float facing = static_cast<float>(f.facing);
        if (md.hop_back > 0.0f) {
            f.vx -= md.hop_back * facing;
        } else {
            // The attack brake multiplies the speed by 0.72 before each move, so a start speed v
            // covers v * 0.72 / 0.28 in total. At distance 21 the gap is 9 and v is 3.5, which
            // closes those 9 units unless md.lunge caps it or the attack ends sooner.
            f.vx += facing * std::min(md.lunge, std::max(std::fabs(target_x - f.x) - 12.0f, 0.0f) * 0.28f / 0.72f);
        }
    }
}

}  // namespace

void try_act(Fighter& f, const Input& in, float target_x) {
    if (f.state == S::Attack) {
        act_in_attack(f, in, target_x);
        return;
    }
    const bool free = f.state == S::Idle || f.state == S::Walk || f.state == S::Run || f.state == S::Air ||
                      (f.state == S::Block && f.frame == 0);
    const std::int8_t to = toward(f, target_x);

    if (free) {
        // A walking fighter with its guard down looks where it goes; otherwise a free fighter
        // turns to the target.
        const bool strolling = (f.state == S::Walk || f.state == S::Run) && f.on_ground && !f.track.guard_up &&
                               in.dir != 0 && !in.attacks() && !in.blocks() && !in.dodges();
        f.facing = strolling ? (in.dir > 0 ? 1 : -1) : to;
    }
    // Does not ask for free, so a dodge also breaks out of a guard whose frame is still counting
    // down. In the air it is allowed once until the next landing or take-off.
    if (in.dodges() && !f.dodge_held && !f.exhausted && (f.on_ground || !f.air_dodged)) {
        spend(f, DODGE_COST);
        enter(f, S::Dodge);
        f.frame = 0;
        if (!f.on_ground) f.air_dodged = true;
        // Without a direction the dodge goes away from the target.
        const float d = in.dir != 0 ? static_cast<float>(in.dir) : -static_cast<float>(to);
        f.vx = DODGE_SPEED * d;
        return;
    }
    // Holding the button keeps the guard up. The cost is paid once on raising it, and exhaustion
    // prevents raising a guard but does not drop one already up.
    if (in.blocks() && f.on_ground && (f.state == S::Block || !f.exhausted)) {
        f.facing = to;
        if (f.state != S::Block) {
            spend(f, BLOCK_COST);
            enter(f, S::Block);
            f.frame = 0;
        }
        return;
    }
    // The equality ties air moves to the air and the rest to the ground. The held flag makes one
    // press start one attack.
    if (in.attacks() && !f.attack_held && free && !f.exhausted && f.can_use(in.attack) &&
        moves::base_move_def(in.attack).air_only == !f.on_ground) {
        f.facing = to;
        begin_attack(f, in.attack, false);
        return;
    }
    if (in.jumps() && !f.jump_held && free) {
        if (f.on_ground) {
            enter(f, S::JumpSquat);
            f.frame = 0;
            f.state_arg = in.jump;
            f.state_flag = in.jump_power;
        } else if (f.air_jumps > 0) {
            // Replaces the vertical speed instead of adding to it, so the double jump rises
            // equally from a fast fall.
            f.vy = DOUBLE_JUMP;
            --f.air_jumps;
            enter(f, S::Air);
            f.track.air = 0;
        }
    }
}

void begin_attack(Fighter& f, MoveId m, bool chained) {
    float cost = moves::base_move_def(m).stamina_cost;
    if (chained) {
        cost *= 0.5f;
        // A link past the last slot still starts, but the chain no longer records it.
        if (f.chain_len < CHAIN_SLOTS) f.chain[f.chain_len++] = m;
    } else {
        f.chain = {};
        f.chain[0] = m;
        f.chain_len = 1;
        f.chain_hits = 0;
    }
    if (cost > 0.0f) spend(f, cost);
    std::optional<std::size_t> pick;
    if (f.combo_pick) pick = *f.combo_pick;
    // Both glows read the chain, so they come after the new move has been added to it.
    if (f.mind.book.mastered_link(pick, f.chain_moves())) f.link_glow = GLOW_TICKS;
    const std::uint8_t dot = chain_dot(f);
    if (dot > 0) {
        f.mastery_glow = GLOW_TICKS;
        f.mastery_dot = dot;
    }
    // The serial starts at 1, so the first attack gets id 2. A link gets its own id, which lets
    // melee_swing tell it from the move before.
    f.attack_serial += 1;
    f.attack_id = f.attack_serial;
    f.lunged = false;
    f.vanished = false;
    f.shots_fired = 0;
    f.last_hit_frame = 255;
    // Set directly, since a link goes from Attack to Attack and enter would not restart the frame.
    f.state = S::Attack;
    f.frame = 0;
    f.state_arg = static_cast<std::uint8_t>(m);
    f.state_flag = 0;
}

void tick_attack(Fighter& f) {
    const moves::MoveDef& md = rig::move_def(attack_move(f));
    const int total = md.startup + md.active + md.recovery;
    // With startup 5, active 3 and recovery 10 the frames run 0 to 17, and the tick that finds
    // frame 17 ends the attack.
    if (f.frame + 1 < total) {
        ++f.frame;
        return;
    }
    note_miss(f);
    f.chain_hits = 0;
    f.lunged = false;
    // Two draws in a fixed order, the error roll and then a cooldown of 10 to 14 ticks. Swapping
    // them changes what follows from the same generator state.
    f.reckless = f.draw_unit() < f.mind.error_chance;
    f.cooldown = static_cast<std::uint8_t>(10 + f.draw() % 5);
    settle(f);
}

bool melee_swing(Fighter& f) {
    if (f.state != S::Attack) return false;
    const MoveId m = attack_move(f);
    // Tests for at least the startup rather than equality, so the swing is still reported if that
    // exact frame was not seen; swing_id then blocks a repeat.
    if (!moves::is_weapon(m) || f.frame < moves::base_move_def(m).startup || f.swing_id == f.attack_id) return false;
    f.swing_id = f.attack_id;
    return true;
}

float knockdown_chance(float v, float damage_share, float combo_power) {
    if (v < 4.5f) return 0.0f;
    // Speed 6.5, damage share 0.1 and combo power 1.25 give 0.15 + 0.075 + 0.25 + 0.025 = 0.5. The
    // speed part stops growing at 8.5.
    const float c = 0.15f + 0.15f * std::clamp((v - 4.5f) * 0.25f, 0.0f, 1.0f) + 2.5f * std::max(damage_share, 0.0f) +
                    0.1f * std::max(combo_power - 1.0f, 0.0f);
    return std::min(c, 0.75f);
}

std::uint8_t knockdown_roll(Fighter& victim, float damage_share, float combo_power) {
    const float v = fmath::hypot(victim.vx, victim.vy);
    const float c = knockdown_chance(v, damage_share, combo_power);
    // Returns before drawing, so a hit that cannot knock down leaves the victim's generator
    // untouched.
    if (c <= 0.0f) return 0;
    const float u = victim.draw_unit();
    if (!(c > u)) return 0;
    return static_cast<std::uint8_t>(30 + victim.draw() % 61);
}

// ---------------------------------------------------------------------------------------------------
// Mastery of the chain

std::uint8_t chain_dot(const fighter::Fighter& f) {
    if (!f.weapon_mastery) return 0;
    // The length is capped at the slot count because taking more elements than the span holds is
    // undefined.
    const std::size_t len = std::min<std::size_t>(f.chain_len, f.chain.size());
    return mastery::chain_dot(f.held, f.weapon_mastery->kind, f.weapon_mastery->dots, std::span(f.chain).first(len));
}

float chain_power(const fighter::Fighter& f) {
    if (!f.weapon_mastery) return mastery::MASTERY_FACTORS[0];
    const std::size_t len = std::min<std::size_t>(f.chain_len, f.chain.size());
    return mastery::chain_power(f.held, f.weapon_mastery->kind, f.weapon_mastery->dots, std::span(f.chain).first(len));
}

// ---------------------------------------------------------------------------------------------------
// Animation and limbs

anim::Body anim_body(const Fighter& f) {
    // Designated initialisers must follow the declaration order of anim::Body, so a new field goes
    // in at its matching place; the same holds for rig::Stand below.
    return anim::Body{.state = f.state,
                      .frame = f.frame,
                      .state_arg = f.state_arg,
                      .held = f.held,
                      .hit_stop = f.hit_stop,
                      .knockdown = f.knockdown,
                      .on_ground = f.on_ground,
                      .present = f.present,
                      .exhausted = f.exhausted,
                      .stamina = f.stamina,
                      .max_stamina = f.stats.max_stamina,
                      .facing = f.facing,
                      .vx = f.vx,
                      .vy = f.vy,
                      .air_jumps = f.air_jumps,
                      .track = f.track};
}

rig::Stand stand(const Fighter& f) {
    return rig::Stand{.state = f.state,
                      .x = f.x,
                      .y = f.y,
                      .facing = f.facing,
                      .on_ground = f.on_ground,
                      .present = f.present,
                      .knockdown = f.knockdown,
                      .track = f.track};
}

anim::Sel select(const Fighter& f) { return anim::select(anim_body(f)); }
void track(Fighter& f) { anim::track(anim_body(f), f.track); }
void update_stance(Fighter& f, std::optional<anim::Vec2> foe) { anim::update_stance(anim_body(f), f.track, foe); }
void animate(Fighter& f, std::optional<anim::Vec2> foe) {
    // The stance changes only the track, which the view reads where it lies.
    const anim::Body body = anim_body(f);
    anim::update_stance(body, f.track, foe);
    anim::track(body, f.track);
}

std::vector<rig::Segment> place(const anim::Pose& pose, const Fighter& f) { return rig::place(pose, stand(f)); }
std::vector<rig::Segment> segments(const Fighter& f) { return rig::segments(stand(f)); }
// This and mouth_in work on segments the caller already has, while torso and mouth need just the
// fighter.
rig::Vec2 torso_in(std::span<const rig::Segment> world, const Fighter& f) { return rig::torso_in(world, stand(f)); }
rig::Vec2 mouth_in(std::span<const rig::Segment> world, const Fighter& f) { return rig::mouth_in(world, stand(f)); }
rig::Vec2 torso(const Fighter& f) { return rig::torso(stand(f)); }
rig::Vec2 mouth(const Fighter& f) { return rig::mouth(stand(f)); }

}  // namespace fighter
