// world (throws): the ranged side of a fight inside the step: charged specials counted, projectiles fired
// (with the gun volleys' bookkeeping), spears, stones, bananas, grenades and boomerangs thrown, flying
// items batted back, thrown items and boomerangs striking, and thrown bottles wearing down. See
// world_state.hpp for the order in which the step calls these passes.
//
// Index of this file
// [SECTION] Charged specials and shots
// [SECTION] Throws
// [SECTION] Bats
// [SECTION] Thrown-item hits and thrown bottles
// [SECTION] Boomerangs
#include <algorithm>
#include <cmath>

#include "sim/anim/rig.hpp"
#include "sim/world/world_state.hpp"

namespace world {

namespace {

using fighter::Fighter;
using fighter::FighterState;
using items::ItemKind;
using moves::MoveId;

constexpr float ITEM_HALF = 1.5f;        // a thrown item's box around its position
constexpr float BOOMERANG_HALF = 3.0f;   // a boomerang's box while it flies
constexpr float SPEAR_REACH = 33.0f;     // a spear leaves the hand this far ahead, other things 9.5
constexpr float HAND_REACH = 9.5f;
// Height above the fighter's y at which a thrown thing starts.
constexpr float THROW_HEIGHT = 24.0f;
constexpr float ITEM_FALL = 0.26f;       // an item's fall per tick, which a batted item allows for

// `state_arg` is read as a move here, so callers first check that the state is Attack.
MoveId attack_move(const Fighter& f) { return static_cast<MoveId>(f.state_arg); }

// Whether the fighter fires in this pass: present and in the fight; in the speed pass only sped up.
bool fires(const Fighter& f, bool speed_pass) { return f.present && !f.withdrawn && (!speed_pass || f.speed_ticks > 0); }

// Whether the fighter may throw in this pass: present; in the speed pass also in the fight and sped up.
bool throws(const Fighter& f, bool speed_pass) { return f.present && (!speed_pass || fires(f, speed_pass)); }

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] Charged specials and shots

std::uint8_t World::charged_specials() const {
    // Counts the specials that are charged at the moment of the call and changes nothing, so one
    // that stays charged is counted again by the next call. The cap at the end keeps the cast to
    // one byte from wrapping.
    unsigned n = 0;
    for (const Fighter& f : fighters) {
        if (f.state != FighterState::Attack) continue;
        switch (attack_move(f)) {
            case MoveId::ChargeFist: n += f.frame >= 2 ? 1 : 0; break;
            case MoveId::AuraBurst: n += f.frame >= 9 ? 1 : 0; break;
            case MoveId::Vanish: n += f.vanished ? 1 : 0; break;
            default: break;
        }
    }
    return static_cast<std::uint8_t>(std::min(n, 255u));
}

// Lets `shot::fire` make the projectiles, then does the bookkeeping it leaves out: event counts,
// the gun's remaining uses and the world's list. `fire` counts what has left in `shots_fired`, so
// the fighter is passed changeable.
void World::release_shots(StepEvents& ev, bool speed_pass) {
    for (std::size_t i = 0; i < fighters.size(); ++i) {
        Fighter& f = fighters[i];
        if (!fires(f, speed_pass)) continue;
        // The aim (a whole pose of the target) is worked out only when a shot leaves this tick.
        if (!shot::fires_now(f)) continue;
        // Fighter 0 aims at the world's `target`; everybody else aims at fighter 0.
        const std::size_t aim_at = i == 0 ? target : 0;
        // Fallback aim when there is no valid target: a point to the right and a little up,
        // whatever way the fighter faces.
        float aim_x = f.x + 50.0f;
        float aim_y = f.y + 16.0f;
        if (aim_at < fighters.size() && aim_at != i) {
            const rig::Vec2 p = fighter::torso(fighters[aim_at]);
            aim_x = p.x;
            aim_y = p.y;
        }
        const std::vector<shot::Projectile> made = shot::fire(i, f, aim_x, aim_y);
        if (made.empty()) continue;
        bool volley = false;
        bool laser = false;
        for (const shot::Projectile& p : made) {
            if (moves::is_gun(p.move)) {
                // Only the projectile with index 0 opens a volley, so a volley of several shots
                // costs one use and counts as one gun shot, even when its later shots leave in
                // other ticks.
                volley = volley || p.volley_index == 0;
                laser = laser || p.move == MoveId::LaserBolt;
            } else {
                bump(ev.energy_launches);
            }
        }
        if (volley) {
            bump(ev.gun_shots);
            if (laser) bump(ev.laser_shots);
            // The test for uses above 0 keeps an empty gun at 0 instead of wrapping round.
            if (f.held && f.held->uses > 0) --f.held->uses;
        }
        shots.insert(shots.end(), made.begin(), made.end());
    }
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Throws

void World::release_throws(StepEvents& ev, bool speed_pass) {
    // A throw leaves on the exact frame where the move's startup ends, outside hit stop.
    // `shots_fired` is the latch: it is set once an item has left, so a later pass that finds the
    // fighter on the same frame throws nothing more.
    for (std::size_t i = 0; i < fighters.size(); ++i) {
        Fighter& f = fighters[i];
        if (!throws(f, speed_pass) || f.state != FighterState::Attack || f.hit_stop != 0 || f.shots_fired != 0)
            continue;
        const MoveId m = attack_move(f);
        if ((m != MoveId::SpearThrow && m != MoveId::StoneThrow) || !f.held) continue;
        if (f.frame != moves::base_move_def(m).startup) continue;
        // A copy, because the hand may be emptied below before all the fields have been read.
        const items::Held held = *f.held;
        const float facing = static_cast<float>(f.facing);

        GroundItem it;
        // `owner` is set for everything thrown, `thrower` only for spears, bottles and stones.
        // `hit_thrown_items` strikes only with items that have a `thrower`.
        it.owner = i;
        it.kind = held.kind;
        it.y = f.y + THROW_HEIGHT;
        if (m == MoveId::SpearThrow) {
            if (held.kind != ItemKind::Spear && held.kind != ItemKind::Bottle) continue;
            f.held.reset();
            it.thrower = i;
            it.throw_serial = static_cast<std::int32_t>(f.attack_id);
            const float strength = f.strength_ticks > 0 ? 2.0f : 1.0f;
            // Fixed at the moment of the throw, so strength that runs out in flight does not
            // weaken it. With attack 10, a weapon factor of 1 and strength active this is 180; the
            // world's damage factor comes in at the strike.
            it.damage = f.stats.attack * 9.0f * combat::weapon_factor(held.kind) * strength;
            it.x = f.x + (held.kind == ItemKind::Spear ? SPEAR_REACH : HAND_REACH) * facing;
            it.vx = 5.0f * facing;
            it.vy = 0.8f;
            // Wear and fuse travel with the item, so a half-worn bottle stays half-worn after the
            // throw.
            it.uses = held.uses;
            it.fuse = held.fuse;
            it.bottle_left = held.bottle_left;
            it.bottle_broken = held.bottle_broken;
        } else {
            const bool pile = held.kind == ItemKind::Stone || held.kind == ItemKind::Banana ||
                              held.kind == ItemKind::Grenade || held.kind == ItemKind::Boomerang;
            if (!pile || held.uses < 1) continue;
            if (held.uses < 2) {
                f.held.reset();
            } else {
                // One leaves the pile and takes the running fuse with it. Three grenades with fuse
                // 20 become a thrown one with fuse 20 and two in the hand with fuse 0.
                f.held->uses = static_cast<std::uint8_t>(held.uses - 1);
                f.held->fuse = 0;
                f.held->bottle_left = 0;
            }
            it.uses = 1;
            it.x = f.x + HAND_REACH * facing;
            switch (held.kind) {
                case ItemKind::Stone:
                    it.thrower = i;
                    it.throw_serial = static_cast<std::int32_t>(f.attack_id);
                    it.vx = 4.0f * facing;
                    it.vy = 1.4f;
                    break;
                case ItemKind::Banana:
                    it.vx = 1.5f * facing;
                    it.vy = 1.0f;
                    it.peel = true;
                    break;
                case ItemKind::Grenade:
                    it.vx = 2.0f * facing;
                    it.vy = 2.4f;
                    it.lingering = true;
                    // A grenade whose fuse is not yet running gets 60.
                    it.fuse = held.fuse != 0 ? held.fuse : 60;
                    break;
                default:
                    it.vx = 4.0f * facing;
                    // Only a boomerang reaches the default, since the pile test let through no
                    // other kind. Its thrower is recorded in the flight, which `strike_boomerangs`
                    // reads.
                    it.boomerang = BoomerangFlight{i, f.attack_id, 0, f.facing, 0, 0};
                    break;
            }
        }
        // Reached only when something really left the hand; the rejected cases above have already
        // moved on without setting the latch.
        f.shots_fired = 1;
        add_item(it);
        bump(ev.throws);
    }
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Bats

void World::bat_items() {
    // Sends a flying item back when the first opponent it meets blocks it with a bat in hand.
    // `batted` is set on the way, so one item is returned at most once.
    for (GroundItem& it : items) {
        if (it.resting || it.batted || it.boomerang || it.sink != 0) continue;
        std::optional<std::uint64_t> from = it.thrower;
        // A thrown grenade has no `thrower`, so its `owner` stands in. A banana peel has neither a
        // `thrower` nor the lingering mark and cannot be batted.
        if (!from && it.lingering) from = it.owner;
        if (!from || *from >= fighters.size()) continue;
        const std::size_t t = *from;

        // The first opponent the item meets decides; one dodging lets it through to the next.
        const combat::Edges box = combat::around(it.x, it.y, ITEM_HALF);
        // The list's size serves as "nobody", as no index can equal it.
        std::size_t batter = fighters.size();
        const combat::Opponents opp = combat::opponents(t, fighters.size());
        for (std::size_t o = opp.first; o < opp.end; ++o) {
            const Fighter& v = fighters[o];
            if (o == t || !combat::exposed(v) || !combat::meets_body(v, box)) continue;
            // A point 4 back along the flight, which tells the defence from which side the item
            // comes.
            const float p = it.vx >= 0.0f ? it.x - 4.0f : it.x + 4.0f;
            const combat::Outcome meets = combat::landing(v, p);
            if (meets == combat::Outcome::Evade) continue;
            if (meets == combat::Outcome::Block && v.held && v.held->kind == ItemKind::Bat) batter = o;
            break;
        }
        if (batter == fighters.size()) continue;

        // Back at the thrower: level speed at least 2, and the rise that brings it to the thrower's
        // chest after n ticks of falling.
        const Fighter& back_to = fighters[t];
        const float s = std::max(std::fabs(it.vx), 2.0f);
        const float dx = back_to.x - it.x;
        const float dy = back_to.y + 14.0f - it.y;
        // At least one tick, so an item level with the thrower's x does not lead to a division by
        // zero.
        const float n = std::max(std::ceil(std::fabs(dx) / s), 1.0f);
        it.vx = dx < 0.0f ? -s : s;
        // Over n ticks the fall adds up to ITEM_FALL * n * (n + 1) / 2, as speed drops before each
        // move; the rise must cover that and dy. With dx = 40, s = 4 and dy = 0, n is 10 and vy is
        // 1.43. The cap of 5 makes level returns of 38 ticks or more fall short.
        it.vy = std::clamp((dy + ITEM_FALL / 2.0f * n * (n + 1.0f)) / n, -2.0f, 5.0f);
        it.batted = true;
        it.owner = batter;
        // A spear, bottle or stone now strikes for the batter, against the batter's opponents, and
        // -1 unties it from the original attack. Its damage stays as thrown. A grenade only
        // changes owner and loses its lingering mark.
        if (it.thrower) {
            it.thrower = batter;
            it.throw_serial = -1;
        } else {
            it.lingering = false;
        }

        Fighter& b = fighters[batter];
        combat::block_flash(b);
        b.state = FighterState::Block;
        b.frame = 4;
        // A longer stop already running is kept.
        if (b.hit_stop < 4) b.hit_stop = 3;
        blocks[b.side & 1] += 1;
    }
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Thrown-item hits and thrown bottles

std::vector<std::size_t> World::hit_thrown_items(float damage_factor, StepEvents& ev) {
    // Collects the indexes of bottles that hit. This pass removes nothing from `items`, so they
    // stay valid and ascending, and `break_thrown_bottles` must use them before the list changes.
    std::vector<std::size_t> bottles;
    for (std::size_t k = 0; k < items.size(); ++k) {
        GroundItem& it = items[k];
        if (!it.thrower || *it.thrower >= fighters.size() || it.resting) continue;
        const std::size_t t = *it.thrower;
        const combat::Edges box = combat::around(it.x, it.y, it.boomerang ? BOOMERANG_HALF : ITEM_HALF);
        const std::int8_t d = it.vx >= 0.0f ? 1 : -1;
        const float hit_x = it.x - 4.0f * static_cast<float>(d);

        bool stopped = false;
        bool hit = false;
        // Remembered now because the damage is cleared before the bottle check at the end.
        const bool armed = it.damage.has_value();  // a spear or bottle; stones strike without damage
        const combat::Opponents opp = combat::opponents(t, fighters.size());
        for (std::size_t o = opp.first; o < opp.end && !stopped; ++o) {
            Fighter& v = fighters[o];
            if (o == t || !combat::exposed(v) || !combat::meets_body(v, box)) continue;
            if (it.damage) {
                const combat::Strike strike{2.0f, 2.0f, *it.damage * damage_factor, 20, 1, true, true};
                const combat::Outcome out =
                    combat::strike(fighters[t].side, v, strike, d, hit_x, counters());
                // An opponent who evades, or on whom the strike has no effect, lets the item
                // through to the next one; a hit or a block stops it.
                if (out == combat::Outcome::Evade || out == combat::Outcome::None) continue;
                hit = out == combat::Outcome::Hit;
            } else {
                const combat::Outcome out = combat::landing(v, hit_x);
                if (out == combat::Outcome::Evade) continue;
                hit = out == combat::Outcome::Hit;
                const combat::Contact contact{static_cast<std::uint32_t>(it.throw_serial), MoveId::StoneThrow, out};
                // `pair` needs two different fighters, which the test o == t above ensures.
                auto [a, victim] = shot::pair(fighters, t, o);
                combat::apply(a, victim, contact, counters(), damage_factor, d);
            }
            stopped = true;
        }
        if (!stopped) continue;
        // Without a thrower the item can strike nobody else. It bounces off at a quarter of its
        // speed, so 5 becomes -1.25, with a small hop.
        it.thrower.reset();
        it.damage.reset();
        it.vx *= -0.25f;
        it.vy = 1.0f;
        if (hit) {
            bump(ev.throw_hits);
            if (armed && it.kind == ItemKind::Bottle) bottles.push_back(k);
        }
    }
    return bottles;
}

void World::break_thrown_bottles(const std::vector<std::size_t>& bottles) {
    // From the back, because erasing an item shifts those behind it and would spoil higher indexes
    // still to come.
    for (auto k = bottles.rbegin(); k != bottles.rend(); ++k) {
        GroundItem& it = items[*k];
        // A count of 0 means no wear recorded yet, so the full number for the bottle's present
        // state applies.
        const unsigned left = it.bottle_left != 0 ? it.bottle_left : bottle_hits(it.bottle_broken);
        if (left != 1) {
            it.bottle_left = static_cast<std::uint8_t>(left - 1);
            continue;
        }
        bump(bottles_broken);
        // A whole bottle turns into a broken one and starts a fresh count; a broken one is removed
        // for good. The shards are spawned before the erase, as `it` is no longer valid after it.
        if (!it.bottle_broken) {
            spawn_shards(it.x, it.y, 4);
            it.bottle_broken = true;
            it.bottle_left = 0;
        } else {
            spawn_shards(it.x, it.y, 7);
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(*k));
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Boomerangs

void World::strike_boomerangs(float damage_factor, StepEvents& ev) {
    // A boomerang is not stopped by what it meets. Instead each leg of its flight has a mask of
    // fighters already struck, so a fighter can be struck once on the way out and once on the way
    // back.
    for (GroundItem& it : items) {
        if (!it.boomerang || it.boomerang->thrower >= fighters.size()) continue;
        BoomerangFlight& b = *it.boomerang;
        const std::size_t t = b.thrower;
        // Moving the way it was thrown, or standing still, counts as the way out: with dir 1, vx =
        // 4 uses `out_mask` and vx = -1 uses `back_mask`.
        std::uint32_t& mask = static_cast<float>(b.dir) * it.vx >= 0.0f ? b.out_mask : b.back_mask;
        const std::int8_t d = it.vx >= 0.0f ? 1 : -1;
        const float hit_x = it.x - 4.0f * static_cast<float>(d);
        const Fighter& thrower = fighters[t];
        // Worked out at every pass from the thrower's present state, unlike a spear's damage.
        // Attack 10 at factor 1 gives 60, or 120 while strength lasts.
        float damage = thrower.stats.attack * 6.0f * damage_factor;
        if (thrower.strength_ticks > 0) damage *= 2.0f;
        const combat::Strike strike{1.0f, 1.4f, damage, 16, 0, false, true};
        const std::uint8_t side = thrower.side;
        const combat::Edges box = combat::around(it.x, it.y, BOOMERANG_HALF);
        const combat::Opponents opp = combat::opponents(t, fighters.size());
        for (std::size_t o = opp.first; o < opp.end; ++o) {
            // Capped so that the shift stays within 32 bits; fighters from index 31 up share the
            // last bit.
            const std::uint32_t bit = 1u << std::min<std::size_t>(o, 31);
            if (o == t || (mask & bit) != 0 || !combat::meets_body(fighters[o], box)) continue;
            const combat::Outcome out = combat::strike(side, fighters[o], strike, d, hit_x, counters());
            // No effect leaves the bit clear, so the fighter can still be struck later on this
            // leg. A block or an evade sets it just as a hit does.
            if (out == combat::Outcome::None) continue;
            mask |= bit;
            if (out == combat::Outcome::Hit) bump(ev.boomerang_hits);
        }
    }
}

}  // namespace world
