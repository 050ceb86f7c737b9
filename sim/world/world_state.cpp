// world (world state): see world_state.hpp.
//
// Index of this file
// [SECTION] Construction
// [SECTION] Stages, waves and ground sets
// [SECTION] Keeping the lists and the player's fighter in step
// [SECTION] Items in hand
// [SECTION] Queries
#include "sim/world/world_state.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <utility>

#include "sim/base/per_thread.hpp"
#include "sim/catalog/combos.hpp"
#include "sim/profile/economy.hpp"
#include "sim/profile/mastery.hpp"

namespace world {

namespace {

using fighter::Fighter;
using fighter::FighterState;

// Seeds of the two fighters of a world: the player's, and a practice partner's.
constexpr std::uint64_t PLAYER_SALT = 0xD1B54A32D192ED03ULL;
// Also goes into the style seed of spawned enemies, so changing it changes them as well as the
// sparring partner.
constexpr std::uint64_t PARTNER_SALT = 0xA36A9465A325DA06ULL;
// Mixing constants of the waves.
constexpr std::uint64_t SPAWN_X_SALT = 0x5A574E00ULL;
constexpr std::uint64_t SPAWN_POTION_SALT = 0xE907104AULL;
constexpr std::uint64_t SPAWN_STYLE_MUL = 0xED09ED5FEAC1BD33ULL;
constexpr float AGGRESSION = 0.64f;
constexpr std::size_t WAVE_LIMIT = 3;  // enemies spawned at once; the rest follow as a wave of their own
constexpr std::uint16_t FADE_TICKS = 120;

// The player's stats and mind as the profile makes them.
std::pair<fighter::Stats, fighter::Mind> player_stats(const profile::Profile& p) {
    return {economy::stats(p.upgrades), economy::mind(p.upgrades, AGGRESSION, economy::book(p))};
}

// A platform index past the table counts as not raised, which keeps the lookup in bounds for
// fighters that stand on none.
bool is_raised(const stage::Stage& st, std::uint8_t platform) {
    return platform < stage::PLATFORM_COUNT && st.platforms[platform].raised != 0;
}

}  // namespace

std::size_t stocked_potions(const profile::Profile& p) {
    return std::size_t{p.potions} + p.energy_potions + p.strength_potions + p.speed_potions;
}

// Returns a reference into the profile, so callers can change the stock through it. Any kind above
// 2 means the speed potion. The const overload below must keep the same mapping.
std::uint8_t& potion_stock(profile::Profile& p, std::uint8_t kind) {
    switch (kind) {
        case 0: return p.potions;
        case 1: return p.energy_potions;
        case 2: return p.strength_potions;
        default: return p.speed_potions;
    }
}

std::uint8_t potion_stock(const profile::Profile& p, std::uint8_t kind) {
    switch (kind) {
        case 0: return p.potions;
        case 1: return p.energy_potions;
        case 2: return p.strength_potions;
        default: return p.speed_potions;
    }
}

// The most uses one hand can hold of a kind that piles up; 0 means the kind does not pile, and
// give then replaces the held item instead.
std::uint8_t pile_cap(items::ItemKind k) {
    switch (k) {
        case items::ItemKind::Stone: return 5;
        case items::ItemKind::Banana:
        case items::ItemKind::Grenade: return 3;
        default: return 0;
    }
}

bool lying_down(FighterState s) {
    return s == FighterState::Fallen || s == FighterState::Dead || s == FighterState::Down;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Construction

World World::create(std::uint64_t seed, const profile::Profile& profile) {
    // The steps depend on one another: the plan needs the catalog and the profile, the ground set
    // needs the seed, and spawn_wave needs the plan and the player at index 0, whose x decides
    // where enemies may appear.
    World w;
    const auto [st, md] = player_stats(profile);
    Fighter player = Fighter::fresh(0, 40.0f, st, md, rng::mix(seed, PLAYER_SALT));
    // A held item without uses left is not carried into the world, unless it is a melee weapon,
    // for which uses are not required.
    if (profile.held && (items::is_melee(profile.held->kind) || profile.held->uses > 0)) player.held = profile.held;
    w.arena = stage::Stage::standard();
    w.fighters.push_back(std::move(player));
    // forced and seen run parallel to fighters by index, so the player gets a slot in both.
    w.forced.emplace_back();
    w.seen.emplace_back();
    w.catalog = campaign::EnemyCatalog::load();
    w.profile = profile;
    w.rng = rng::nonzero(seed);
    w.seed = seed;
    w.target = 1;
    // A profile that has reached no stage yet is credited with stage 1, and the player is then
    // refreshed from the changed profile.
    if (w.profile.best_stage == 0) {
        w.profile.best_stage = 1;
        w.profile.stage_record = std::max<std::uint32_t>(w.profile.stage_record, 1);
        w.sync_player();
    }
    w.plan = campaign::generate_stage(seed, 1, w.catalog, w.profile.outfits);
    w.change_ground_set(1);
    w.wave = 0;
    w.spawn_wave();
    return w;
}

// Stage 1 is built and its first wave spawned before the jump to n, so the spawn serials of stage
// n continue after those enemies rather than from the start.
World World::at_stage(std::uint64_t seed, const profile::Profile& profile, std::uint32_t n) {
    World w = create(seed, profile);
    w.begin_stage(n);
    return w;
}

World World::sparring_world(std::uint64_t seed) {
    profile::Profile p;
    p.ground_seed = 1;
    p.body = fighter::BodyKind::Male;
    p.options.lang = profile::Lang::En;
    p.held.reset();
    // Builds a normal world first and then strips it: the wave that create spawned is cut off by
    // the resizes below, and both fighters are made anew with equal stats and the same mind.
    World w = create(seed, p);
    // From here on spawn_wave returns at once, give leaves the profile's held item alone, and
    // begin_stage does not overwrite the sparring stats.
    w.sparring = true;
    fighter::Mind m;
    m.book = combos::ComboBook::full();
    m.aggression = 0.64f;
    m.error_chance = 0.08f;
    m.dodge_bias = 0.5f;
    m.block_bias = 0.0f;
    m.reaction_delay = 8;
    w.fighters.resize(1);
    w.forced.resize(1);
    w.seen.resize(1);
    w.fighters[0] = Fighter::fresh(0, 40.0f, SPARRING_STATS, m, rng::mix(seed, PLAYER_SALT));
    w.fighters[0].facing = 1;
    Fighter partner = Fighter::fresh(1, 135.0f, SPARRING_STATS, m, rng::mix(seed, PARTNER_SALT));
    partner.facing = -1;
    // Goes through push_fighter so that the partner gets its forced and seen slots as well.
    w.push_fighter(std::move(partner));
    w.phase = FightPhase::Fighting;
    w.phase_ticks = 0;
    w.fight_ticks = 0;
    return w;
}

// The current plan is not rebuilt here; the new catalog takes effect when begin_stage next
// generates a stage.
void World::set_catalog(campaign::EnemyCatalog c) { catalog = std::move(c); }

// ---------------------------------------------------------------------------------------------------
// [SECTION] Stages, waves and ground sets

void World::begin_stage(std::uint32_t n) {
    // Stage numbers start at 1, so 0 is taken as 1.
    const std::uint32_t s = std::max<std::uint32_t>(n, 1);
    stage = s;
    // Going back to an earlier stage leaves the records alone. When the best stage rises, the
    // player's stats are computed again, except in sparring, where they do not come from the
    // profile.
    if (s > profile.best_stage) {
        profile.best_stage = s;
        profile.stage_record = std::max(profile.stage_record, s);
        if (!sparring) sync_player();
    }
    plan = campaign::generate_stage(seed, s, catalog, profile.outfits);
    change_ground_set(s);
    wave = 0;
    spawn_wave();
}

void World::spawn_wave() {
    if (sparring) return;
    // Everyone but the player is removed, and the player's own forced input and perception history
    // are reset as well. An empty list stays empty.
    fighters.resize(std::min<std::size_t>(fighters.size(), 1));
    forced.assign(1, std::nullopt);
    seen.assign(1, PerceptionRing{});

    std::vector<campaign::PlannedEnemy> now;
    if (wave < plan.waves.size()) {
        // A wave above the limit is split in place: 7 planned enemies become 3 now and a new next
        // wave of 4, which is split into 3 and 1 when its turn comes.
        auto& planned = plan.waves[wave];
        if (planned.size() > WAVE_LIMIT) {
            std::vector<campaign::PlannedEnemy> rest(planned.begin() + WAVE_LIMIT, planned.end());
            planned.resize(WAVE_LIMIT);
            plan.waves.insert(plan.waves.begin() + static_cast<std::ptrdiff_t>(wave) + 1, std::move(rest));
        }
        // Read again through plan.waves, because the insert above may have moved the storage and
        // left the reference planned dangling.
        now = plan.waves[wave];
    }
    // The first two waves of stage 1 have weaker enemies, at half and three quarters of their
    // health. A split wave moves the numbering, so its remainder counts as wave 1.
    float hp_scale = 1.0f;
    if (stage == 1 && wave == 0) hp_scale = 0.5f;
    if (stage == 1 && wave == 1) hp_scale = 0.75f;

    for (const campaign::PlannedEnemy& pe : now) {
        // The serial goes into the seeds for place, style and carried potion, so enemies of the
        // same kind still differ, while the same seed and serial give the same results.
        const std::uint64_t n = spawn_serial;
        spawn_serial += 1;
        const float player_x = fighters.empty() ? stage::ARENA_MIDDLE : fighters[0].x;
        const float u = rng::unit(rng::output(rng::step(rng::keyed(n, seed, SPAWN_X_SALT))));
        // Picks a place in two stretches joined end to end: from 10 to 24 left of the player, and
        // from 24 right of the player to 165. With the player at 40, a is 6 and b is 101; u = 0.5
        // gives r = 53.5, which is past a, so x = 53.5 - 6 + 64 = 111.5. A player too near one
        // edge leaves that side with length 0, and the enemy comes from the other.
        const float a = std::max(player_x - 34.0f, 0.0f);
        const float b = std::max(141.0f - player_x, 0.0f);
        const float r = (a + b) * u;
        const float x = r < a ? r + 10.0f : std::min(r - a + player_x + 24.0f, 165.0f);

        fighter::Stats st = pe.stats;
        st.max_hp *= hp_scale;
        const std::uint64_t style = rng::nonzero((n * SPAWN_STYLE_MUL + PARTNER_SALT) ^ (seed * rng::GOLDEN));
        Fighter e = Fighter::fresh(1, x, st, pe.mind, style);
        e.facing = player_x > x ? 1 : -1;
        e.enemy_id = pe.id;
        e.atlas = pe.atlas;
        push_fighter(std::move(e));
        // give works by index, so the enemy must already be in the list. Its index is at least 1
        // when there is a player, which keeps its item out of the profile.
        const std::size_t idx = fighters.size() - 1;
        if (pe.item) give(idx, items::Held{*pe.item, items::info(*pe.item).uses_when_bought, 0, 0, false});
        // About one enemy in ten carries a potion. The chance comes from the generator's output
        // and the kind from the key itself, modulo the four kinds.
        const std::uint64_t p = rng::keyed(n, seed, SPAWN_POTION_SALT);
        if (rng::unit(rng::output(rng::step(p))) < 0.1f) fighters[idx].carried_potion = static_cast<std::uint8_t>(p % 4);
    }
    // Also reached when the wave number is past the plan: the player then stands alone, with no
    // target, in the Fighting phase.
    target = fighters.size() > 1 ? 1 : 0;
    phase = FightPhase::Fighting;
    phase_ticks = 0;
    fight_ticks = 0;
}

// Does nothing if the set stays the same. At tick 0 the set is taken over directly, with both old
// and new equal, so a world does not begin with a fade.
void World::change_ground_set(std::uint32_t stage_number) {
    const std::uint8_t set = stage::ground_set_for(seed, stage_number);
    if (set == ground_set) return;
    if (tick == 0) {
        ground_set = set;
        prev_ground_set = set;
        return;
    }
    start_ground_fade(set);
}

// Turns the platforms off and makes everything that stood on a raised one fall. The raised flags
// themselves are not changed, which is why the loops below can still tell who and what was up
// there.
void World::start_ground_fade(std::uint8_t set) {
    prev_ground_set = ground_set;
    ground_set = set;
    fade = FADE_TICKS;
    arena.platforms_on = false;
    for (Fighter& f : fighters) {
        if (!f.on_ground || !is_raised(arena, f.platform)) continue;
        // Bodies that lie down do not fall: they are set straight onto platform 0 at height 11 and
        // stay grounded.
        if (f.state == FighterState::Fallen || f.state == FighterState::Dead || f.state == FighterState::Down) {
            f.y = 11.0f;
            f.on_ground = true;
            f.platform = 0;
            continue;
        }
        f.platform = fighter::NO_PLATFORM;
        f.drop_platform = fighter::NO_PLATFORM;
        f.on_ground = false;
        // Only the plain ground states turn into Air. Others, such as an attack, keep their state
        // and frame although the fighter is now off the ground.
        if (f.state == FighterState::Idle || f.state == FighterState::Walk || f.state == FighterState::Run) {
            f.state = FighterState::Air;
            f.frame = 0;
        }
    }
    // A thing counts as lying on a platform within its x range, ends included, and less than 0.5
    // from its top.
    auto on_raised = [this](float x, float y) {
        for (const stage::Platform& p : arena.platforms) {
            if (p.raised != 0 && p.x0 <= x && x <= p.x1 && std::fabs(y - p.top) < 0.5f) return true;
        }
        return false;
    };
    for (GroundItem& it : items) {
        if (it.resting && on_raised(it.x, it.y)) {
            it.resting = false;
            it.rest_age = 0;
        }
    }
    for (GroundCoin& c : coins) {
        // The coin's age is kept, so a potion that was already old enough to be wanted is wanted
        // again as soon as it rests.
        if (c.resting && on_raised(c.x, c.y)) c.resting = false;
    }
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Keeping the lists and the player's fighter in step

void World::sync_player() {
    if (fighters.empty()) return;
    Fighter& f = fighters[0];
    const auto [st, md] = player_stats(profile);
    // Health keeps its share of the maximum: 50 of 100 becomes 60 when the maximum rises to 120.
    // The result is lifted to at least 1 and then capped at the new maximum. Stamina is not
    // scaled, just cut down to the new limit.
    const float r = f.stats.max_hp > 0.0f ? f.hp / f.stats.max_hp : 1.0f;
    f.stats = st;
    f.mind = md;
    f.hp = std::min(st.max_hp, std::max(1.0f, r * st.max_hp));
    if (!std::isnan(f.stamina)) f.stamina = std::min(f.stamina, st.max_stamina);
}

// Needed after fighters was changed directly. Slots are added or removed at the end, so the
// existing ones stay with their index, not with a particular fighter.
void World::sync_slots() {
    forced.resize(fighters.size());
    seen.resize(fighters.size());
}

void World::sync_weapon_mastery() {
    if (fighters.empty()) return;
    Fighter& f = fighters[0];
    // Mastery belongs to the melee weapon in hand; with empty hands or another item it is cleared.
    if (!f.held || !items::is_melee(f.held->kind)) {
        f.weapon_mastery.reset();
        return;
    }
    const items::ItemKind k = f.held->kind;
    const auto found = profile.weapon_xp.find(k);
    const u128 xp = found == profile.weapon_xp.end() ? 0 : found->second;
    // Asked every step, answered again only when the weapon or its experience changed (the last
    // answer on this thread is kept).
    auto& asked = per_thread::kept<struct AskedWeapon, std::optional<std::pair<items::ItemKind, u128>>>();
    auto& dots = per_thread::kept<struct WeaponDots, std::vector<std::uint8_t>>();
    // The kept answer is shared by all worlds on the thread. That works because the dots are
    // computed from the kind and the experience alone, and both are compared here.
    if (!asked || asked->first != k || asked->second != xp) {
        dots = mastery::by_combo(k, xp);
        asked = std::pair{k, xp};
    }
    // Avoids copying the dots again when the fighter already has them.
    if (f.weapon_mastery && f.weapon_mastery->kind == k && f.weapon_mastery->dots == dots) return;
    f.weapon_mastery = fighter::WeaponMastery{k, dots};
}

// Extends the three parallel lists together; adding to fighters alone would leave the newcomer
// without forced and seen slots.
void World::push_fighter(Fighter f) {
    fighters.push_back(std::move(f));
    forced.emplace_back();
    seen.emplace_back();
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Items in hand

std::uint8_t World::give(std::size_t i, const items::Held& h) {
    if (i >= fighters.size()) return 0;
    Fighter& f = fighters[i];
    const std::uint8_t cap = pile_cap(h.kind);
    // Piling needs the same kind and no running fuse on either side, since a pile has a single
    // fuse. The sum is made as an int and capped, and the surplus is lost: 4 stones plus 3 make 5.
    if (cap > 0 && f.held && f.held->kind == h.kind && f.held->fuse == 0 && h.fuse == 0) {
        f.held->uses = static_cast<std::uint8_t>(std::min<int>(cap, f.held->uses + h.uses));
        f.held->fuse = 0;
    } else {
        // The old item is thrown down before the new one is taken. h must therefore not refer to
        // this fighter's own held item, which drop_held resets.
        drop_held(i);
        f.held = h;
    }
    // The player's item is mirrored into the profile, except in sparring. drop_held does not write
    // the profile itself.
    if (i == 0 && !sparring) profile.held = f.held;
    return f.held->bottle_broken ? 1 : 0;
}

void World::drop_held(std::size_t i) {
    if (i >= fighters.size() || !fighters[i].held) return;
    Fighter& f = fighters[i];
    // Copied before the hand is emptied, because the ground item is filled from it.
    const items::Held h = *f.held;
    f.held.reset();
    GroundItem it;
    it.owner = i;
    it.x = f.x;
    it.y = f.y + 12.0f;
    // The item flies off behind the fighter, with a part of its speed: facing right and standing
    // still gives -0.7, moving right at 2 gives 0.6 - 0.7 = -0.1.
    it.vx = 0.3f * f.vx - 0.7f * static_cast<float>(f.facing);
    it.vy = 1.8f;
    it.fuse = h.fuse;
    it.uses = h.uses;
    it.bottle_left = h.bottle_left;
    it.kind = h.kind;
    it.bottle_broken = h.bottle_broken;
    // A melee weapon is not spent at 0 uses; anything else is.
    it.spent = !items::is_melee(h.kind) && h.uses == 0;
    add_item(it);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Queries

namespace {

// The multiplication before each new value makes the order count, so the same values mixed in
// another order give another digest.
std::uint64_t mixh(std::uint64_t h, std::uint64_t v) { return (h * rng::GOLDEN) ^ v; }
// Takes the exact bit pattern, so even the smallest difference between two floats changes the
// digest.
std::uint64_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
std::uint64_t lo64(u128 v) { return static_cast<std::uint64_t>(v); }
std::uint64_t hi64(u128 v) { return static_cast<std::uint64_t>(v >> 64); }

// The state as the digest numbers it: `Down` and `JumpSquat` exchanged.
std::uint64_t state_code(FighterState s) {
    if (s == FighterState::Down) return 12;
    if (s == FighterState::JumpSquat) return 11;
    return static_cast<std::uint64_t>(s);
}

std::uint64_t trickle_code(const fighter::Trickle& t) { return (bits(t.amount) << 16) | t.ticks; }

// The same test as in world_inputs.cpp. Targeting and the enemy counts below should agree, so
// change both together.
bool standing(const Fighter& f) { return f.present && !f.withdrawn; }

}  // namespace

// Folds selected state into one number for comparing worlds. The order of the calls is part of the
// result, so moving, adding or removing one changes the digests. Equal digests do not prove equal
// worlds: velocities, for instance, are left out.
std::uint64_t World::fingerprint() const {
    std::uint64_t h = (lo64(profile.coins.v) * 2) ^ tick;
    h = mixh(h, stage);
    h = mixh(h, wave);
    // Mixing even a 0 would change the digest, so optional parts such as this are mixed only when
    // they are in use.
    if (fade != 0) h = mixh(h, fade);
    for (const Fighter& f : fighters) {
        h = mixh(h, bits(f.x));
        h = mixh(h, bits(f.y));
        h = mixh(h, bits(f.hp));
        h = mixh(h, state_code(f.state));
        // Frames that do not show count as 0, as in the perception samples, so a hidden counter
        // makes no difference.
        h = mixh(h, fighter::frame_shows(f.state) ? f.frame : 0);
    }
    h = mixh(h, coins.size());
    if (drop_carry != 0) {
        h = mixh(h, lo64(drop_carry));
        if (hi64(drop_carry) != 0) h = mixh(h, hi64(drop_carry));
    }
    h = mixh(h, flights.size());
    for (const CoinFlight& c : flights) {
        h = mixh(h, (lo64(c.value) << 16) | c.age);
        // The shift above pushes the top 16 bits of the low half out, so they are mixed
        // separately. A value of 2^48 + 5 would otherwise look like 5.
        if ((lo64(c.value) >> 48) != 0) h = mixh(h, lo64(c.value) >> 48);
        if (hi64(c.value) != 0) h = mixh(h, hi64(c.value));
    }
    h = mixh(h, items.size());
    if (!rain.empty()) h = mixh(h, (static_cast<std::uint64_t>(rain.size()) << 16) | rain_ticks);
    h = mixh(h, profile.potions);
    h = mixh(h, (static_cast<std::uint64_t>(profile.speed_potions) << 16) |
                    (static_cast<std::uint64_t>(profile.energy_potions) << 8) | profile.strength_potions);
    for (const GroundItem& it : items) {
        h = mixh(h, bits(it.x));
        h = mixh(h, bits(it.y));
        h = mixh(h, it.uses);
        h = mixh(h, (static_cast<std::uint64_t>(it.peel ? 1 : 0) << 16) | it.fuse);
    }
    for (const Fighter& f : fighters) {
        // 0 stands for an empty hand; the + 1 below keeps an item of kind 0 with no uses from
        // looking the same.
        std::uint64_t held = 0;
        if (f.held)
            held = (static_cast<std::uint64_t>(f.held->fuse) << 20) + static_cast<std::uint64_t>(f.held->kind) * 16 +
                   f.held->uses + 1;
        h = mixh(h, held);
        h = mixh(h, f.strength_ticks);
        // The added constants mark which optional value was mixed: 3 speed ticks and carried
        // potion 3 would otherwise feed in the same number.
        if (f.speed_ticks != 0) h = mixh(h, f.speed_ticks + 0x5AED0000ULL);
        if (f.carried_potion != fighter::NO_POTION) h = mixh(h, f.carried_potion + 0x90710000ULL);
        h = mixh(h, f.unhurt_ticks);
        h = mixh(h, trickle_code(f.heal));
        h = mixh(h, trickle_code(f.refill));
    }
    for (const shot::Projectile& p : shots) {
        h = mixh(h, bits(p.x));
        h = mixh(h, bits(p.y));
        h = mixh(h, p.hits_left);
    }
    return mixh(h, static_cast<std::uint64_t>(phase));
}

// Everyone after index 0 is taken as an enemy without a look at the side. A fallen enemy still
// counts until it is withdrawn or no longer present.
std::size_t World::alive_enemies() const {
    std::size_t n = 0;
    for (std::size_t i = 1; i < fighters.size(); ++i) n += standing(fighters[i]) ? 1 : 0;
    return n;
}

// Reach is a box around the player, less than 46 to the side and less than 24 up or down: an enemy
// at 45 and 20 counts, one at exactly 46 does not.
std::size_t World::foes_in_reach() const {
    if (fighters.empty()) return 0;
    const Fighter& p = fighters[0];
    std::size_t n = 0;
    for (std::size_t i = 1; i < fighters.size(); ++i) {
        const Fighter& f = fighters[i];
        if (standing(f) && std::fabs(f.x - p.x) < 46.0f && std::fabs(f.y - p.y) < 24.0f) ++n;
    }
    return n;
}

// For a side 1 fighter the field is not clear, whatever the count. An index past the list is
// answered as for the player's side.
bool World::field_clear(std::size_t i) const {
    if (i < fighters.size() && fighters[i].side == 1) return false;
    return alive_enemies() == 0;
}

}  // namespace world
