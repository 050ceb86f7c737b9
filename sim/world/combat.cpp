// combat: see combat.hpp.
#include "sim/world/combat.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "sim/anim/rig.hpp"
#include "sim/base/fmath.hpp"
#include "sim/catalog/combos.hpp"
#include "sim/profile/mastery.hpp"

namespace combat {

namespace {

using fighter::Fighter;
using fighter::FighterState;
using items::ItemKind;
using moves::MoveId;

constexpr float CHIP = 0.14f;
constexpr std::uint8_t FLASH_TICKS = 6;
constexpr std::uint8_t FLASH_HIT = 1;
constexpr std::uint8_t FLASH_BLOCK = 2;
// Widens the guarded side past the victim's own centre, so an attacker overlapping it slightly
// from behind still counts as in front. A guard at x = 100 facing right covers every x from 97 up.
constexpr float FRONT_SLACK = 3.0f;

// Only meaningful in the Attack state: enter_hit stores the stun in the same field.
MoveId attack_move(const Fighter& f) { return static_cast<MoveId>(f.state_arg); }

moves::MoveDef def_with_held(MoveId m, const Fighter& f) {
    std::optional<ItemKind> kind;
    if (f.held) kind = f.held->kind;
    return items::with_held(rig::move_def(m), kind);
}

// A cleaving attack judges every fighter it touches on its own.
bool cleaves(const Fighter& a, MoveId m) {
    if (!a.held) return false;
    const ItemKind k = a.held->kind;
    // With these weapons a swing cleaves and the listed thrusts do not; the bottle below works the
    // other way round, cleaving only with the moves it lists.
    if (is_brightsaber(k) || k == ItemKind::Halberd || k == ItemKind::Zweihander) {
        switch (m) {
            case MoveId::SwordThrust:
            case MoveId::SpearJab:
            case MoveId::SpearStab:
            case MoveId::SpearThrust:
            case MoveId::SpearLunge:
            case MoveId::ZweiHalfJab:
            case MoveId::ZweiHalfStab:
            case MoveId::ZweiHalfThrust: return false;
            default: return true;
        }
    }
    if (k == ItemKind::Bottle) {
        switch (m) {
            case MoveId::SwordSlash:
            case MoveId::SwordRise:
            case MoveId::SwordChop:
            case MoveId::SwordSpin:
            case MoveId::SwordBackhand:
            case MoveId::SwordSweep: return true;
            default: return false;
        }
    }
    return false;
}

bool in_front(const Fighter& v, float x) { return v.facing > 0 ? x >= v.x - FRONT_SLACK : x <= v.x + FRONT_SLACK; }

bool guards(const Fighter& v) { return v.state == FighterState::Block && v.on_ground; }

void count(std::array<std::uint32_t, 2>& c, std::uint8_t side) { c[side & 1] += 1; }

void lose_hp(Fighter& v, float amount) { v.hp = std::max(v.hp - amount, 0.0f); }

void set_velocity(Fighter& v, float vx, float vy) {
    v.vx = std::clamp(vx, -7.5f, 7.5f);
    v.vy = std::clamp(vy, -8.0f, 8.5f);
}

// The stun of a block goes into the frame counter, not into state_arg as for a hit. The push along
// `dir` replaces the speed the victim had.
void enter_block(Fighter& v, std::uint8_t frame, std::int8_t dir) {
    v.state = FighterState::Block;
    v.frame = frame;
    v.vx = 1.5f * static_cast<float>(dir);
    v.vy = 0.0f;
}

// The follow-up power of the catalog combo the attacker pursues, when its chain is a longer opening
// of it; else 1.
float combo_power(const Fighter& a) {
    if (a.chain_len <= 1 || !a.combo_pick) return 1.0f;
    const auto cat = combos::catalog();
    if (*a.combo_pick >= cat.size()) return 1.0f;
    const combos::ComboDef& c = cat[*a.combo_pick];
    const auto chain = a.chain_moves();
    // The length test must come first, because std::equal reads as many moves from the combo as
    // the chain holds. A chain as long as the whole combo still earns its power; one differing
    // move gives 1.
    if (c.moves.size() < chain.size() || !std::equal(chain.begin(), chain.end(), c.moves.begin())) return 1.0f;
    return c.power;
}

}  // namespace

bool is_brightsaber(ItemKind k) {
    return k == ItemKind::Brightsaber || k == ItemKind::BrightsaberPlus || k == ItemKind::BrightsaberPlus2 ||
           k == ItemKind::BrightsaberPlus3;
}

void block_flash(Fighter& v) {
    if (!(v.flash.kind == FLASH_HIT && v.flash.ticks > 0)) v.flash = {FLASH_BLOCK, FLASH_TICKS};
}

void enter_hit(Fighter& v, std::uint8_t stun, std::uint8_t hit_class) {
    v.state = FighterState::Hit;
    v.frame = 0;
    v.state_arg = stun;
    v.on_ground = false;
    v.platform = fighter::NO_PLATFORM;
    v.chain = {};
    v.chain_len = 0;
    v.chain_hits = 0;
    v.track.hit = hit_class;
}

moves::MoveDef attack_def(const Fighter& f) { return def_with_held(attack_move(f), f); }

float weapon_factor(ItemKind k) { return items::valid(k) ? items::info(k).damage_factor : 1.0f; }

float mastery_factor(std::uint8_t dot) {
    switch (dot) {
        case 1: return 1.25f;
        case 2: return 1.5f;
        default: return 1.0f;
    }
}

float weapon_power(const Fighter& f, MoveId m) {
    if (!moves::is_weapon(m) || !f.held) return 1.0f;
    // The first move of a chain earns no bonus, and an empty chain counts as one move. The third
    // move has two links, so 1 + 0.08 * 2 = 1.16 times the held kind's factor.
    const int links = std::max<int>(f.chain_len, 1) - 1;
    return (1.0f + 0.08f * static_cast<float>(links)) * weapon_factor(f.held->kind);
}

float mastery_power(const Fighter& f) {
    std::optional<std::size_t> pick;
    if (f.combo_pick) pick = *f.combo_pick;
    return f.mind.book.mastered_link(pick, f.chain_moves()) ? 2.0f : 1.0f;
}

Outcome landing(const Fighter& v, float x) {
    // Tested before the guard, so invulnerability wins when both would apply.
    if (v.iframes()) return Outcome::Evade;
    if (guards(v) && in_front(v, x)) return Outcome::Block;
    return Outcome::Hit;
}

std::optional<WorldBox> hitbox_of_any(const Fighter& f) {
    if (f.state != FighterState::Attack) return std::nullopt;
    const moves::MoveDef md = attack_def(f);
    // The window is half open: with startup 4 and active 3 the box exists on frames 4, 5 and 6.
    if (f.frame < md.startup || f.frame >= md.startup + md.active) return std::nullopt;
    // The box is stored for a fighter facing right and mirrored for the other side. With x = 100,
    // offset 5 and width 20 it spans 105 to 125 facing right and 75 to 95 facing left.
    const float left = f.facing > 0 ? f.x + md.hitbox.x : f.x - md.hitbox.x - md.hitbox.w;
    return WorldBox{left, f.y + md.hitbox.y, md.hitbox.w, md.hitbox.h};
}

std::optional<WorldBox> hitbox_of(const Fighter& f) {
    // apply sets the flag to 1 for a hit, 2 for a block and 3 for an evade, so a blocked or evaded
    // attack has no box here either.
    if (f.state_flag != 0) return std::nullopt;
    return hitbox_of_any(f);
}

// Only judges and changes neither fighter; apply and note_victim do the writing, which lets both
// directions be judged on the same state.
std::optional<Contact> contact(const Fighter& a, const Fighter& v, std::uint8_t bit) {
    if (a.state != FighterState::Attack || !a.present) return std::nullopt;
    if (!v.present || v.reentering || v.state == FighterState::Down) return std::nullopt;
    const MoveId m = attack_move(a);
    const moves::MoveDef md = attack_def(a);
    if (md.hop_back > 0.0f || md.shot || md.thrown) return std::nullopt;

    if (cleaves(a, m)) {
        // The masks belong to the attack named by victim_attack. While that differs from the
        // current attack they are leftovers of an earlier one, and every victim counts as
        // untouched. Otherwise a victim already hit can be hit again only when rehits_on allows it
        // for the frame of its own last hit, and one that blocked or evaded is done with.
        if (a.victim_attack == a.attack_id) {
            if ((a.hit_mask & bit) != 0) {
                // Turns the victim's bit back into its place in victim_frames: 0b00000100 gives
                // slot 2.
                const std::size_t slot = static_cast<std::size_t>(std::countr_zero(bit)) & 7;
                if (!moves::rehits_on(md, a.frame, a.victim_frames[slot])) return std::nullopt;
            } else if ((a.touched_mask & bit) != 0) {
                return std::nullopt;
            }
        }
    } else if (a.state_flag == 1) {
        // Without cleaving, one flag and one last hit frame serve all victims: a hit on one
        // fighter limits the attack against the others too, and a block or evade ends it for
        // everyone.
        if (!moves::rehits_on(md, a.frame, a.last_hit_frame)) return std::nullopt;
    } else if (a.state_flag != 0) {
        return std::nullopt;
    }

    const std::optional<WorldBox> box = hitbox_of_any(a);
    if (!box) return std::nullopt;
    const bool touches = box->x + box->w > v.x - BODY_HALF_WIDTH && box->x < v.x + BODY_HALF_WIDTH &&
                         v.y + BODY_TOP > box->y && v.y + BODY_BOTTOM < box->y + box->h;
    if (!touches) return std::nullopt;
    // Front or back is judged from the attacker's position, not from where the box lies.
    return Contact{a.attack_id, m, landing(v, a.x)};
}

void apply(Fighter& a, Fighter& v, const Contact& c, Counters counters, float scale, std::int8_t dir) {
    // False when the attacker was itself struck earlier in the same exchange and now reels. Its
    // blow still lands, but the attack flags are left alone.
    const bool own_attack = a.state == FighterState::Attack && a.attack_id == c.attack_id;
    if (c.outcome == Outcome::Evade) {
        // Remembers the attack, so that one attack adds at most one dodge while it stays the last
        // one evaded.
        if (v.evaded_id != c.attack_id) {
            v.evaded_id = c.attack_id;
            count(counters.dodges, v.side);
        }
        if (own_attack && a.state_flag != 1 && a.state_flag != 2) a.state_flag = 3;
        return;
    }
    if (c.outcome != Outcome::Hit && c.outcome != Outcome::Block) return;

    const moves::MoveDef md = def_with_held(c.move, a);
    const float w = weapon_power(a, c.move);
    // Factors multiply: base 10 with w and attack at 1 gives 20 under strength, 40 with a mastered
    // link and 50 with dot 1, at scale 1. In a trade, the fighter struck first has lost its chain
    // to enter_hit, so its answering blow gets no chain bonus or combo power.
    float damage = md.damage * w * a.stats.attack * (a.strength_ticks > 0 ? 2.0f : 1.0f);
    damage = damage * scale * mastery_power(a) * mastery_factor(fighter::chain_dot(a));
    const float d = static_cast<float>(dir);

    if (c.outcome == Outcome::Block) {
        // An earlier hit keeps its 1, so a later block does not take away the attack's remaining
        // re-hits.
        if (own_attack) a.state_flag = a.state_flag == 1 ? 1 : 2;
        // Combo power is not part of chip damage: 50 blocked costs 7 hp. Chip damage can bring hp
        // down to 0.
        lose_hp(v, CHIP * damage);
        block_flash(v);
        enter_block(v, md.block_stun, dir);
        count(counters.blocks, v.side);
    } else {
        if (own_attack) {
            a.state_flag = 1;
            a.last_hit_frame = a.frame;
            // bottle_id limits this to once per attack, however many victims or re-hits it has.
            if (a.held && a.held->kind == ItemKind::Bottle && moves::is_weapon(c.move) && a.bottle_id != c.attack_id) {
                a.bottle_id = c.attack_id;
                a.bottle_struck = true;
            }
        }
        const float p = combo_power(a);
        const float dealt = damage * p;
        const float hp_before = v.hp;
        lose_hp(v, dealt);
        v.flash = {FLASH_HIT, FLASH_TICKS};

        // Taken from the hp before this blow, so a heavy hit does not add to its own knock-back.
        // The factor runs from 1 at full health to 2.15 at none; at half health, with attack and
        // weight 1, k is 1.575.
        const float health = std::clamp(hp_before / v.stats.max_hp, 0.0f, 1.0f);
        const float k = a.stats.attack * (1.0f + 1.15f * (1.0f - health)) / v.stats.weight;
        set_velocity(v, d * md.knockback.x * k, md.knockback.y * k);

        const float share = dealt / std::max(v.stats.max_hp, 1.0f);
        const std::uint8_t down = fighter::knockdown_roll(v, share, p);
        // Has to follow set_velocity, which would overwrite the lift.
        if (down > 0) v.vy = std::max(v.vy, 2.6f);
        v.knockdown = std::max(v.knockdown, down);

        // Harder knock-back also stuns longer, by the whole part of k up to 6 ticks: 1.575 adds
        // one. The sum is capped at 255 to fit the byte.
        const int extra = static_cast<int>(std::min(std::trunc(std::clamp(k, 0.0f, 255.0f)), 6.0f));
        enter_hit(v, static_cast<std::uint8_t>(std::min(md.hit_stun + extra, 255)),
                  static_cast<std::uint8_t>(md.hit_class));

        // Raised before the test below, so the second hit of a chain is the first to count as a
        // combo hit. It stops at 255 rather than wrapping to 0.
        if (a.chain_hits < 255) ++a.chain_hits;
        count(counters.hits, a.side);
        if (a.chain_hits >= 2) count(counters.combo_hits, a.side);
    }
    a.hit_stop = std::max(a.hit_stop, md.hit_stop);
    v.hit_stop = std::max(v.hit_stop, md.hit_stop);
}

namespace {

// The attacker's record of whom its current attack touched and hit.
void note_victim(Fighter& a, std::size_t victim, const Contact& c) {
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << (victim & 7));
    // The first contact of a new attack wipes the record of the previous one; later contacts add
    // to it.
    if (a.victim_attack == c.attack_id) {
        a.touched_mask |= bit;
    } else {
        a.victim_attack = c.attack_id;
        a.hit_mask = 0;
        a.victim_frames.fill(255);
        a.touched_mask = bit;
    }
    if (c.outcome == Outcome::Hit) {
        a.hit_mask |= bit;
        // An attacker knocked out of its attack has had its frame reset by enter_hit, so there is
        // no attack frame to record.
        if (a.state == FighterState::Attack) a.victim_frames[victim & 7] = a.frame;
    }
}

}  // namespace

void resolve_attackers_at(Fighter& a, std::size_t ia, Fighter& b, std::size_t ib, Counters counters, float scale,
                          bool a_attacks, bool b_attacks) {
    const auto bit = [](std::size_t i) { return static_cast<std::uint8_t>(1u << (i & 7)); };
    // Both are judged before either is applied, since applying the first can put b in the Hit
    // state, where contact finds no attack. This is what lets two blows trade.
    const std::optional<Contact> ab = a_attacks ? contact(a, b, bit(ib)) : std::nullopt;
    const std::optional<Contact> ba = b_attacks ? contact(b, a, bit(ia)) : std::nullopt;
    if (ab) {
        apply(a, b, *ab, counters, scale, a.facing);
        note_victim(a, ib, *ab);
    }
    if (ba) {
        apply(b, a, *ba, counters, scale, b.facing);
        note_victim(b, ia, *ba);
    }
}

void resolve_attackers(Fighter& a, Fighter& b, Counters counters, float scale, bool a_attacks, bool b_attacks) {
    resolve_attackers_at(a, 0, b, 1, counters, scale, a_attacks, b_attacks);
}

void resolve(Fighter& a, Fighter& b, Counters counters, float scale) {
    resolve_attackers(a, b, counters, scale, true, true);
}

Outcome strike(std::uint8_t side, Fighter& v, const Strike& k, std::int8_t dir, float hit_x, Counters counters) {
    // Leaves before any counter or state changes, so an unreachable victim records neither a dodge
    // nor a hit.
    if (!exposed(v)) return Outcome::None;
    if (v.iframes()) {
        count(counters.dodges, v.side);
        return Outcome::Evade;
    }
    if (k.blockable && guards(v) && in_front(v, hit_x)) {
        lose_hp(v, CHIP * k.damage);
        block_flash(v);
        // A block costs half the strike's stun, rounded down: 9 becomes 4.
        enter_block(v, static_cast<std::uint8_t>(k.stun / 2), dir);
        count(counters.blocks, v.side);
        v.hit_stop = std::max<std::uint8_t>(v.hit_stop, 3);
        return Outcome::Block;
    }
    lose_hp(v, k.damage);
    v.flash = {FLASH_HIT, FLASH_TICKS};
    // Unlike a melee hit, the push depends only on the strike and the victim's weight, not on its
    // remaining health.
    set_velocity(v, static_cast<float>(dir) * k.knockback_x / v.stats.weight, k.knockback_y / v.stats.weight);
    if (k.knocks_down) {
        v.vy = std::max(v.vy, 2.6f);
        // A fixed value instead of the roll used in apply; a larger one already set is kept.
        v.knockdown = std::max<std::uint8_t>(v.knockdown, 30);
    }
    enter_hit(v, k.stun, k.hit_class);
    v.hit_stop = std::max<std::uint8_t>(v.hit_stop, 4);
    count(counters.hits, side);
    return Outcome::Hit;
}

}  // namespace combat
