// shot: see shot.hpp.
//
// Index of this file
// [SECTION] Firing
// [SECTION] Hits
// [SECTION] Reflection
// [SECTION] Motion
#include "sim/world/shot.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <tuple>

#include "sim/base/rng.hpp"

namespace shot {

namespace {

using fighter::Fighter;
using fighter::FighterState;
using moves::MoveId;

// Creates projectiles from attacking fighters, tests them against opposing bodies, turns laser
// bolts back and moves what is still flying. A projectile names its owner by index into the
// fighter list, so that list must keep its order while shots exist. The fighter's shots_fired
// count stops fire from making the same shot twice, and the shot's freeze, age and next_hit decide
// when resolve may strike again and advance may move it. Spent shots are only marked dead here;
// they stay in the list.
constexpr float SLOPE_LIMIT = 0.6f;
constexpr float RIFLE_SPREAD = 0.16f;
constexpr float VOLLEY_DROP = 3.0f;  // every second shot of a ki volley starts this much lower

// The speed of a shot along a slope: `speed` * (facing, slope) / sqrt(1 + slope^2).
std::pair<float, float> along_slope(float speed, float facing, float slope) {
    // Dividing by r keeps the total speed the same at any slope: speed 5 at slope 0.6 gives about
    // 4.29 across and 2.57 up.
    const float r = std::sqrt(1.0f + slope * slope);
    return {speed * facing / r, speed * slope / r};
}

// The slope from (x, y) to (tx, ty), a distance under 1 across counting as 1, within the limit.
float slope_to(float x, float y, float tx, float ty) {
    // The minimum of 1 avoids a division by zero and the result holds no left or right, which the
    // facing supplies. A target 0.5 across and 10 up gives 10, clamped to 0.6.
    return std::clamp((ty - y) / std::max(std::fabs(tx - x), 1.0f), -SLOPE_LIMIT, SLOPE_LIMIT);
}

bool is_laser_reflector(const Fighter& f) { return f.held && combat::is_brightsaber(f.held->kind); }

std::uint8_t saturated(unsigned n) { return static_cast<std::uint8_t>(std::min(n, 255u)); }

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] Firing

bool fires_now(const Fighter& f) {
    if (f.state != FighterState::Attack || f.hit_stop != 0 || !f.present) return false;
    const moves::MoveDef md = moves::base_move_def(static_cast<MoveId>(f.state_arg));
    if (!md.shot) return false;
    const moves::ShotSpec& s = *md.shot;
    // The active window includes its first frame but not its end: startup 10 and active 6 allow
    // frames 10 to 15.
    if (f.shots_fired >= s.count || f.frame < md.startup || f.frame >= md.startup + md.active) return false;
    // Shots are spaced from the startup frame: with startup 10 and interval 4, they come due at
    // 10, 14 and 18.
    return f.frame >= md.startup + s.interval * f.shots_fired;
}

// Returns the shots due this frame and counts them in the fighter; an empty list means nothing was
// due. The owner must be this fighter's index, because later passes look it up by that number.
std::vector<Projectile> fire(std::uint64_t owner, Fighter& f, float aim_x, float aim_y) {
    std::vector<Projectile> made;
    if (!fires_now(f)) return made;
    const auto move = static_cast<MoveId>(f.state_arg);
    const moves::MoveDef md = moves::base_move_def(move);
    const moves::ShotSpec& s = *md.shot;

    const float facing = static_cast<float>(f.facing);
    const bool gun = moves::is_gun(move);
    // Makes every shot already due, not just one, so an interval of 0 releases the whole volley in
    // a single call.
    for (unsigned n = f.shots_fired; n < s.count && f.frame >= md.startup + s.interval * n; ++n) {
        Projectile p;
        p.x = f.x + facing * s.spawn.x;
        p.y = f.y + s.spawn.y;
        if (n % 2 == 1 && !gun) p.y -= VOLLEY_DROP;
        switch (s.kind) {
            case moves::ShotKind::Aimed: {
                float slope = slope_to(p.x, p.y, aim_x, aim_y);
                // Shots 0, 1 and 2 get -0.16, 0 and +0.16. The cast to int comes first because
                // unsigned 0 - 1 would wrap. The spread is added after the clamp, so a slope can
                // reach 0.76.
                if (move == MoveId::RifleBlast) slope += static_cast<float>(static_cast<int>(n) - 1) * RIFLE_SPREAD;
                std::tie(p.vx, p.vy) = along_slope(s.speed, facing, slope);
                p.kind = ProjectileKind::Shot;
                break;
            }
            case moves::ShotKind::Wave:
                p.vx = s.speed * facing;
                p.kind = ProjectileKind::Wave;
                break;
            // A beam gets no speed of its own, since advance places it at its owner each tick.
            case moves::ShotKind::Beam: p.kind = ProjectileKind::Beam; break;
        }
        const bool beam = p.kind == ProjectileKind::Beam;
        p.owner = owner;
        p.w = s.spawn.w;
        p.h = s.spawn.h;
        // Ties the shot to one attack; advance ends a beam once its owner's attack id differs.
        p.serial = static_cast<std::int32_t>(f.attack_id);
        p.facing = f.facing;
        // A beam lasts as long as the move's active frames and may strike several times, while
        // other shots strike once.
        p.life = beam ? md.active : s.life;
        p.hits_left = beam ? md.hits : 1;
        p.volley_index = static_cast<std::uint8_t>(n);
        p.move = move;
        made.push_back(p);
        f.shots_fired = static_cast<std::uint8_t>(n + 1);
    }
    return made;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Hits

std::pair<std::uint8_t, std::uint8_t> resolve(std::vector<Projectile>& shots, std::vector<Fighter>& fighters,
                                              combat::Counters counters, float damage_factor, std::uint64_t& rng) {
    unsigned shot_hits = 0;
    unsigned gun_hits = 0;
    for (Projectile& p : shots) {
        // A struck shot waits until its freeze has run out and its age has reached next_hit.
        if (p.dead || p.freeze > 0 || p.hits_left == 0 || p.age < p.next_hit) continue;
        const std::size_t owner = p.owner;
        if (owner >= fighters.size()) continue;
        const bool beam = p.kind == ProjectileKind::Beam;
        combat::Edges box{p.x - p.w / 2.0f, p.x + p.w / 2.0f, p.y - p.h / 2.0f, p.y + p.h / 2.0f};
        if (beam) {
            // A beam's x is its origin, not its centre, so the box reaches from there along the
            // facing by the current length.
            box.left = p.facing > 0 ? p.x : p.x - p.length;
            box.right = p.facing > 0 ? p.x + p.length : p.x;
        }
        // Takes a point 4 behind the shot, on the side it came from: a shot at 100 facing right is
        // judged from 96.
        const float test_x = beam ? p.x : p.x - 4.0f * static_cast<float>(p.facing);
        const bool gun = moves::is_gun(p.move);

        bool touched = false;
        bool reflected = false;
        const combat::Opponents opp = combat::opponents(owner, fighters.size());
        for (std::size_t c = opp.first; c < opp.end; ++c) {
            Fighter& v = fighters[c];
            if (c == owner || !combat::exposed(v) || !fighters[owner].present || !combat::meets_body(v, box)) continue;
            // Only a blocked laser bolt that has not been reflected before can turn back. It then
            // skips the normal contact and keeps its hit, because the loop is left with reflected
            // set.
            const combat::Outcome outcome = combat::landing(v, test_x);
            if (outcome == combat::Outcome::Block && p.move == MoveId::LaserBolt && !p.reflected &&
                is_laser_reflector(v)) {
                reflect(p, fighters, c, counters, rng);
                reflected = true;
                break;
            }
            if (outcome == combat::Outcome::Hit) ++(gun ? gun_hits : shot_hits);
            const combat::Contact contact{static_cast<std::uint32_t>(p.serial), p.move, outcome};
            // The owner was skipped above, so the two indices differ as pair requires.
            auto [a, d] = pair(fighters, owner, c);
            combat::apply(a, d, contact, counters, damage_factor, p.facing);
            // An evaded shot is not used up and goes on to the next opponent, though the contact
            // has already been applied.
            if (outcome == combat::Outcome::Evade) continue;
            touched = true;
            // A beam goes on to strike everyone in its box; other shots stop at the first body.
            if (!beam) break;
        }
        if (reflected || !touched) continue;
        // One hit is spent per pass, however many bodies were touched: a beam with 3 hits striking
        // two foes has 2 left.
        p.hits_left = static_cast<std::uint8_t>(p.hits_left - 1);
        const moves::MoveDef md = moves::base_move_def(p.move);
        p.freeze = md.hit_stop;
        // At least 1, so a beam cannot strike twice at the same age. At age 12 with rehit 4 it may
        // strike again from age 16.
        const unsigned rehit = md.shot ? std::max<unsigned>(md.shot->rehit, 1) : 1;
        p.next_hit = saturated(p.age + rehit);
        if (!beam) p.dead = true;
    }
    return {saturated(shot_hits), saturated(gun_hits)};
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Reflection

void reflect(Projectile& p, std::vector<Fighter>& fighters, std::size_t reflector, combat::Counters counters,
             std::uint64_t& rng) {
    const float speed = std::sqrt(p.vx * p.vx + p.vy * p.vy);
    float dir = 1.0f;
    float slope = 0.0f;
    bool aimed = false;
    // About three in ten reflections look for a foe. If none qualifies, the random direction below
    // is used instead, so the number of draws taken from the shared generator varies.
    if (rng::next_unit(rng) < 0.3f) {
        // The preferred foe: standing before down, anyone before the bolt's last owner, nearer before
        // farther, then the lower index.
        const combat::Opponents opp = combat::opponents(reflector, fighters.size());
        // The list size stands for no foe found yet.
        std::size_t best = fighters.size();
        auto rank = [&](std::size_t i) {
            const Fighter& t = fighters[i];
            const bool down = t.reentering || t.state == FighterState::Down;
            // Tuples compare from left to right and false sorts before true, so a standing foe 80
            // away beats a downed one 10 away. The index settles ties.
            return std::tuple{down, i == p.owner, std::fabs(t.x - p.x), i};
        };
        for (std::size_t i = opp.first; i < opp.end; ++i) {
            const Fighter& t = fighters[i];
            if (i == reflector || !t.present || t.withdrawn) continue;
            if (best == fighters.size() || rank(i) < rank(best)) best = i;
        }
        if (best < fighters.size()) {
            const Fighter& t = fighters[best];
            slope = slope_to(p.x, p.y, t.x, t.y + 13.0f);
            dir = p.x <= t.x ? 1.0f : -1.0f;
            aimed = true;
        }
    }
    if (!aimed) {
        const float u1 = rng::next_unit(rng);
        const float u2 = rng::next_unit(rng);
        dir = u1 < 0.5f ? 1.0f : -1.0f;
        // Runs from -1 to 1, wider than the aimed limit: u2 of 0.75 gives 0.5.
        slope = 2.0f * u2 - 1.0f;
    }
    std::tie(p.vx, p.vy) = along_slope(speed, dir, slope);
    p.facing = static_cast<std::int8_t>(dir);
    p.owner = reflector;
    // The bolt no longer belongs to the original attack, so it stops carrying that attack's id.
    p.serial = -1;
    p.reflected = true;
    // Restarts the bolt's life for the way back.
    p.age = 0;

    Fighter& r = fighters[reflector];
    combat::block_flash(r);
    r.state = FighterState::Block;
    r.frame = moves::base_move_def(p.move).block_stun;
    // Taking the larger value keeps a longer hit stop that is already running.
    r.hit_stop = std::max<std::uint8_t>(r.hit_stop, 3);
    counters.blocks[r.side & 1] += 1;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Motion

void advance(std::vector<Projectile>& shots, const std::vector<Fighter>& fighters) {
    for (Projectile& p : shots) {
        if (p.dead) continue;
        // A frozen shot neither moves nor ages, so the pause does not shorten its life.
        if (p.freeze > 0) {
            --p.freeze;
            continue;
        }
        if (p.owner >= fighters.size()) {
            p.dead = true;
            continue;
        }
        if (p.kind == ProjectileKind::Beam) {
            const Fighter& o = fighters[p.owner];
            // A beam ends with its attack: when the owner leaves the attack state, is no longer
            // present or has begun another attack.
            if (o.state != FighterState::Attack || !o.present || static_cast<std::int32_t>(o.attack_id) != p.serial) {
                p.dead = true;
                continue;
            }
            const moves::MoveDef md = moves::base_move_def(p.move);
            p.facing = o.facing;
            if (md.shot) {
                p.x = o.x + static_cast<float>(o.facing) * md.shot->spawn.x;
                p.y = o.y + md.shot->spawn.y;
                // The beam grows by the shot speed each tick up to its full length: speed 12 and
                // length 100 give 96 after eight ticks, then 100.
                p.length = std::min(p.length + md.shot->speed, md.shot->beam_length);
            }
        } else {
            p.x += p.vx;
            p.y += p.vy;
        }
        if (p.age < 255) ++p.age;
        // A life of 30 ends on the 30th unfrozen tick, or sooner outside the outer bounds.
        if (p.age >= p.life || p.y < -20.0f || p.y > 200.0f || std::fabs(p.x) > 400.0f) p.dead = true;
    }
}

std::pair<Fighter&, Fighter&> pair(std::vector<Fighter>& fighters, std::size_t i, std::size_t j) {
    // Equal indices would give two references to one fighter. The references hold only until the
    // vector is resized.
    assert(i != j && i < fighters.size() && j < fighters.size());
    return {fighters[i], fighters[j]};
}

}  // namespace shot
