// world (world state): the `World`, the whole state of one arena: the player's fighter and the
// enemies of the current wave, what lies and flies in the arena (coins, items, projectiles, blasts,
// shards, the loot rain), the plan of the current stage, the fight phase and its timers, the world's
// working copy of the player's profile and the run counters. This file owns the record and its
// companions, the constructors (`create`, `at_stage`, `sparring`), the operations that keep the
// player's fighter and the per-fighter lists in step with the profile and the fighter list, the start
// of a stage and a wave, handing items to fighters, and the read-only queries.
//
// The step that advances a World by one tick, and the user's actions on it (sweeping coins, buying,
// outfits, prestige), are the world step's (world_step.cpp); the inputs, perception and separation of
// the step are in world_inputs.cpp. The profile half of the `world` namespace
// (the save record) lives in sim/profile/world.hpp.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/base/money.hpp"
#include "sim/anim/rig.hpp"
#include "sim/base/rng.hpp"
#include "sim/catalog/campaign.hpp"
#include "sim/tables/items.hpp"
#include "sim/tables/moves.hpp"
#include "sim/catalog/outfits.hpp"
#include "sim/profile/device.hpp"
#include "sim/profile/profile.hpp"
#include "sim/world/combat.hpp"
#include "sim/world/fighter.hpp"
#include "sim/world/rain.hpp"
#include "sim/world/shot.hpp"
#include "sim/world/stage.hpp"

namespace world {

using money::u128;

// ---------------------------------------------------------------------------------------------------
// Companions of the World

// The fight phase. `Won` and `Lost` occur in practice (sparring) worlds only.
enum class FightPhase : std::uint8_t {
    Fighting = 0,    // the wave is being fought
    Won = 1,         // the partner is down; a new fight starts once the coins are taken
    Lost = 2,        // the player's fighter is down; the fight starts again after 90 ticks
    Cleared = 3,     // every enemy of the wave is down; the next wave or stage follows
    Defeated = 4,    // the player's fighter was knocked out; after 600 ticks the run goes back to stage 1
    Restarting = 5,  // back at stage 1 after a defeat; the first wave follows once the loot is taken
};

// What other fighters see of a fighter at one tick.
struct PerceptionSample {
    std::uint32_t attack_id = 0;    // while attacking, else 0
    float x = 0.0f;
    float y = 0.0f;
    std::uint8_t frame = 0;         // in the states with a meaningful frame, else 0
    std::int8_t facing = 1;
    moves::MoveId move = static_cast<moves::MoveId>(moves::MOVE_COUNT);  // while attacking, else none
    fighter::FighterState state = fighter::FighterState::Idle;  // `Down` and `JumpSquat` exchanged
    std::uint8_t platform = 0;
    bool on_ground = true;

    friend bool operator==(const PerceptionSample&, const PerceptionSample&) = default;
};

// The last 32 samples of one fighter.
struct PerceptionRing {
    static constexpr std::size_t DEPTH = 32;
    std::array<PerceptionSample, DEPTH> samples{};
    std::uint32_t count = 0;  // samples ever recorded, wrapping

    void record(const PerceptionSample& s) {
        samples[count % DEPTH] = s;
        ++count;
    }
    const PerceptionSample& newest() const { return samples[count == 0 ? 0 : (count - 1) % DEPTH]; }

    friend bool operator==(const PerceptionRing&, const PerceptionRing&) = default;
};

// The `kind` of a ground coin that is a coin; kinds below it are potions of that kind.
constexpr std::uint8_t COIN_KIND = 4;

// A coin or a potion in the arena.
struct GroundCoin {
    u128 value = 0;             // 0 for a potion
    float x = 0.0f;
    float y = 0.0f;
    float vx = 0.0f;
    float vy = 0.0f;
    std::uint16_t age = 0;      // stops at 65535
    std::uint8_t spin = 0;      // phase of the coin's picture
    std::uint8_t kind = COIN_KIND;  // 0..3 a potion of that kind, COIN_KIND a coin
    std::uint8_t from_rain = 0;
    std::uint8_t rain_spin = 0;
    bool resting = false;

    friend bool operator==(const GroundCoin&, const GroundCoin&) = default;
};

// Whether it is a coin rather than a potion.
constexpr bool is_coin(const GroundCoin& c) { return c.kind == COIN_KIND; }
constexpr bool is_potion(const GroundCoin& c) { return c.kind < COIN_KIND; }

// A swept coin on its way to the player's fighter.
struct CoinFlight {
    u128 value = 0;
    float from_x = 0.0f;
    float from_y = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    std::uint16_t age = 0;
    std::uint8_t spin = 0;
    std::uint8_t from_rain = 0;
    std::uint8_t rain_spin = 0;

    friend bool operator==(const CoinFlight&, const CoinFlight&) = default;
};

// The outward and return flight of a thrown boomerang.
struct BoomerangFlight {
    std::uint64_t thrower = 0;
    std::uint32_t attack_id = 0;
    std::uint16_t ticks = 0;
    std::int8_t dir = 1;
    std::uint32_t out_mask = 0;
    std::uint32_t back_mask = 0;

    friend bool operator==(const BoomerangFlight&, const BoomerangFlight&) = default;
};

// A weapon, throwable, bottle or peel lying or flying in the arena.
struct GroundItem {
    std::optional<std::uint64_t> owner;    // the fighter that dropped or threw it
    std::optional<std::uint64_t> thrower;  // while a thrown item can still hit
    std::int32_t throw_serial = 0;
    std::optional<BoomerangFlight> boomerang;
    std::optional<float> damage;           // what a thrown item deals when it hits
    float x = 0.0f;
    float y = 0.0f;
    float vx = 0.0f;
    float vy = 0.0f;
    std::uint16_t fuse = 0;                // the `Held` fields: what it is, as it would be held
    std::uint8_t uses = 0;
    std::uint8_t bottle_left = 0;
    items::ItemKind kind = items::ItemKind::Stick;
    bool bottle_broken = false;
    std::uint16_t ground_age = 0;
    std::uint16_t rest_age = 0;
    std::uint16_t sink = 0;
    bool resting = false;
    bool spent = false;
    bool peel = false;
    bool lingering = false;
    bool batted = false;

    items::Held held() const { return {kind, uses, fuse, bottle_left, bottle_broken}; }

    friend bool operator==(const GroundItem&, const GroundItem&) = default;
};

// What the AI sees of one ground item.
struct ItemSpot {
    float x = 0.0f;
    float y = 0.0f;
    std::uint16_t fuse = 0;
    items::ItemKind kind = items::ItemKind::Stick;
    bool pickable = false;

    friend bool operator==(const ItemSpot&, const ItemSpot&) = default;
};

// A grenade explosion being shown; drawn while its age is at most 21.
struct Blast {
    float x = 0.0f;
    float y = 0.0f;
    std::uint8_t age = 0;

    friend bool operator==(const Blast&, const Blast&) = default;
};

// A glass or debris particle.
struct Shard {
    float x = 0.0f;
    float y = 0.0f;
    float vx = 0.0f;
    float vy = 0.0f;
    std::uint8_t age = 0;      // stops at 255
    std::uint8_t variant = 0;  // the picture, 0..2

    friend bool operator==(const Shard&, const Shard&) = default;
};

// ---------------------------------------------------------------------------------------------------
// Bounds of the world's lists
//
// A world at a very high stage must not grow without limit: the loot rain's potions grow with the
// stage, and coins and items that nobody takes would pile up over many stages. Every list of the world
// stays under these bounds whatever the stage:
//   - a rain holds at most rain::DROP_CAP drops: it plans at most rain::POTION_CAP potions (see rain.hpp);
//   - the ground-coin list holds at most GROUND_COIN_CAP coins and potions: a coin that finds it full is
//     not laid out but owed (its value joins `drop_carry` and is paid out with the next drop), a potion
//     that finds it full is not placed;
//   - the ground-item list holds at most GROUND_ITEM_CAP items: an item that finds it full pushes out
//     the oldest item that lies at rest (as if it had sunk away), else the oldest of all;
//   - coin flights come only from swept ground coins and bank within 36 ticks: at most GROUND_COIN_CAP;
//   - shards and blasts belong to the grenade and bottle rules, which keep them under SHARD_CAP and
//     BLAST_CAP.
inline constexpr std::size_t GROUND_COIN_CAP = 512;
inline constexpr std::size_t GROUND_ITEM_CAP = 128;
inline constexpr std::size_t FLIGHT_CAP = GROUND_COIN_CAP;
inline constexpr std::size_t SHARD_CAP = 256;
inline constexpr std::size_t BLAST_CAP = 64;

// Potions the player may stock, all kinds together; a potion picked up beyond it is drunk at once.
inline constexpr std::size_t POTION_STOCK_LIMIT = 15;
// The potions a profile stocks, all kinds together.
std::size_t stocked_potions(const profile::Profile& p);
// The stock of one potion kind (0 healing, 1 energy, 2 strength, 3 speed; anything above counts as 3).
std::uint8_t& potion_stock(profile::Profile& p, std::uint8_t kind);
std::uint8_t potion_stock(const profile::Profile& p, std::uint8_t kind);
// The hand's cap of a pile item (stones 5, bananas and grenades 3), 0 for any other kind.
std::uint8_t pile_cap(items::ItemKind k);
// Fallen, dead or knocked down.
bool lying_down(fighter::FighterState s);

// The shop's goods in the menu's fixed order: place p shows good SHOP_ORDER[p] (goods 0..24 are the item
// kinds, 25..28 the healing, energy, strength and speed potions).
inline constexpr std::array<std::uint8_t, items::GOOD_COUNT> SHOP_ORDER = {
    25, 26, 27, 28, 24, 0, 17, 16, 8, 23, 9, 1, 20, 21, 18, 2, 22, 15, 3, 13, 14, 19, 4, 10, 11, 12, 5, 6, 7};
static_assert(SHOP_ORDER.size() == 29);

// A coin or potion as the AI sees it.
struct CoinSpot {
    float x = 0.0f;
    float y = 0.0f;
    std::uint16_t age = 0;
    friend bool operator==(const CoinSpot&, const CoinSpot&) = default;
};

// What the AI is shown of one fighter's surroundings when it decides; built for one decision.
struct Sight {
    std::vector<CoinSpot> coin_spots;      // every coin and potion on the ground, in list order
    std::vector<ItemSpot> item_spots;      // the ground items as this fighter sees them
    std::vector<CoinSpot> wanted_potions;  // the potions on the ground this fighter wants
    std::vector<fighter::Spot> own_peels;  // the banana peels it threw that lie in wait
    std::uint64_t standing = 0;            // player: enemies present and not withdrawn; enemy: 1
    std::uint64_t near = 0;                // player: those within 46 across and 24 up or down; enemy: 1
    const stage::Stage* stage = nullptr;   // the world's arena (a view; set in every decision)
    std::uint32_t clock = 0;               // the fight clock
    PerceptionSample delayed;              // the foe as it was d ticks ago
    PerceptionSample glimpse;              // the foe as it was about d / 3 ticks ago
    bool lull = false;                     // won, cleared or restarting: time to gather loot
};

// What happened in one step, for the host's sounds: 27 one-byte counters and flags in this order.
// Counts stop at 255 unless said otherwise.
struct StepEvents {
    std::uint8_t heal_potion = 0;      // the player drank a healing potion
    std::uint8_t outfit_unlocked = 0;  // a knock-out unlocked a new outfit
    std::uint8_t energy_potion = 0;
    std::uint8_t strength_potion = 0;
    std::uint8_t speed_potion = 0;
    std::uint8_t outcome = 2;          // 2 undecided, 1 an enemy down (or the partner), 0 the player down
    std::uint8_t hits = 0;             // hits landed by either side
    std::uint8_t blocks = 0;
    std::uint8_t misses = 0;           // fighters whose attack missed (wrapping)
    std::uint8_t weapon_swings = 0;    // melee swings with anything but a brightsaber
    std::uint8_t saber_swings = 0;
    std::uint8_t saber_grade = 0;      // highest brightsaber grade swung, 0..3
    std::uint8_t coins_banked = 0;
    std::uint8_t enemy_potions = 0;
    std::uint8_t weapon_pickups = 0;
    std::uint8_t shot_hits = 0;        // hits by projectiles of non-gun moves
    std::uint8_t energy_launches = 0;
    std::uint8_t gun_shots = 0;
    std::uint8_t laser_shots = 0;
    std::uint8_t gun_hits = 0;
    std::uint8_t throws = 0;
    std::uint8_t throw_hits = 0;
    std::uint8_t peel_slips = 0;
    std::uint8_t blasts = 0;
    std::uint8_t boomerang_hits = 0;
    std::uint8_t pickups = 0;          // returning boomerangs caught
    std::uint8_t bottles_broken = 0;

    friend bool operator==(const StepEvents&, const StepEvents&) = default;
};
static_assert(sizeof(StepEvents) == 27);

// Adds to an event count, stopping at 255.
constexpr void bump(std::uint8_t& count, unsigned by = 1) {
    count = static_cast<std::uint8_t>(std::min<unsigned>(count + by, 255u));
}

// The stats and mind of a practice world's two fighters.
inline constexpr fighter::Stats SPARRING_STATS = {100.0f, 100.0f, 1.0f, 1.0f, 1.0f};

// ---------------------------------------------------------------------------------------------------
// The World

struct World {
    campaign::StagePlan plan;          // the waves of the current stage
    device::Position position;         // the window placement; put here by the host, read by no rule
    profile::Profile profile;                   // the world's working copy of the player's record
    u128 coins_dropped = 0;            // run counters (wrapping)
    u128 coins_rained = 0;
    u128 coins_collected = 0;
    std::array<std::uint32_t, 2> hits{};        // by side: hits landed
    std::array<std::uint32_t, 2> blocks{};      // blocks
    std::array<std::uint32_t, 2> dodges{};      // evasions while dodging
    std::array<std::uint32_t, 2> combo_hits{};  // hits by the second or later move of a chain
    u128 drop_carry = 0;               // value owed to the player, not yet paid out in coins
    stage::Stage arena;
    std::vector<fighter::Fighter> fighters;  // index 0 is the player's fighter
    std::vector<GroundCoin> coins;
    std::vector<shot::Projectile> shots;
    std::vector<GroundItem> items;
    std::vector<CoinFlight> flights;
    std::vector<rain::RainDrop> rain;  // in due order
    std::vector<Blast> blasts;
    std::vector<Shard> shards;
    std::vector<std::optional<fighter::Input>> forced;  // per fighter: an input that replaces the AI's
    std::vector<PerceptionRing> seen;                   // per fighter: what the AIs perceive of it
    campaign::EnemyCatalog catalog;
    std::uint64_t tick = 0;            // steps taken since construction
    std::uint64_t wave = 0;            // index of the current wave in `plan`
    std::uint64_t rng = rng::GOLDEN;   // the world's xorshift64* state, never 0
    std::uint64_t seed = 0;            // the run seed
    std::uint64_t target = 0;          // the enemy the player's fighter is after; 0 none
    std::uint64_t spawn_serial = 1;    // enemies spawned so far plus one
    std::array<float, 2> drink_from{};  // where the drink in flight started
    std::array<float, 2> drink_at{};    // where it is now
    std::uint16_t drink_tick = 0;       // ticks since it started
    std::uint8_t potion_flight = fighter::NO_POTION;  // the potion kind being drunk, shown flying
    std::uint32_t fight_ticks = 0;     // the fight clock of the current wave
    std::uint32_t stage = 1;           // never 0
    std::uint16_t rain_ticks = 0;      // since the loot rain began, saturating; 0 without rain
    std::uint16_t phase_ticks = 0;     // ticks in the current phase outside `Fighting`
    std::uint16_t fade = 0;            // ticks left of a ground-set change
    bool sparring = false;             // a practice world
    FightPhase phase = FightPhase::Fighting;
    std::uint8_t heal_glow = 0;        // ticks left of the heal sparkles around the player's fighter
    std::uint8_t bottles_broken = 0;   // bottles shattered since the step last counted them
    std::uint8_t ground_set = 0;       // the ground set shown
    std::uint8_t prev_ground_set = 0;  // the one shown before the last change

    // -- Construction

    // A new world from a run seed and the player's profile, with the first wave of stage 1.
    static World create(std::uint64_t seed, const profile::Profile& profile);
    // A new world moved straight to stage n.
    static World at_stage(std::uint64_t seed, const profile::Profile& profile, std::uint32_t n);
    // A practice world: the player and one partner of equal stats who know every combo.
    static World sparring_world(std::uint64_t seed);

    // Replaces the enemy catalog; the next stage plan is drawn from it.
    void set_catalog(campaign::EnemyCatalog c);
    // Moves to stage n (0 counts as 1) and spawns its first wave.
    void begin_stage(std::uint32_t n);
    // Starts the current wave of the plan: the enemies replace the previous ones.
    void spawn_wave();
    // Switches to the ground set of a stage, with a fade in a running world.
    void change_ground_set(std::uint32_t stage_number);
    // Starts the fade from the ground set shown to `set` as a change of stage does: the raised
    // platforms vanish for a while, and whoever and whatever stood on them falls.
    void start_ground_fade(std::uint8_t set);

    // -- Keeping the lists and the player's fighter in step

    // Refreshes the player's fighter from the profile, keeping its share of hp.
    void sync_player();
    // Fits `forced` and `seen` to the fighter list.
    void sync_slots();
    // Refreshes the mastery dots of the player's held melee weapon.
    void sync_weapon_mastery();
    // Appends a fighter with an empty forced slot and a fresh perception ring.
    void push_fighter(fighter::Fighter f);
    // Hands an item to fighter i (a pile of the same kind grows; anything else held is dropped first);
    // returns the held item's broken-bottle byte. Nothing happens for an index out of range.
    std::uint8_t give(std::size_t i, const items::Held& h);
    // Drops what fighter i holds into the arena.
    void drop_held(std::size_t i);
    // Appends a ground item, keeping the list within GROUND_ITEM_CAP.
    void add_item(const GroundItem& it);

    // -- Coins (coins.cpp)

    // Bursts a knocked-out body (its limb segments) into coins, and a potion with a chance that grows
    // with the potion rank n; returns the value of the coins spawned.
    u128 spawn_coins_with(std::span<const rig::Segment> segments, std::size_t n);
    u128 spawn_coins(std::span<const rig::Segment> segments);
    // Appends a ground coin or potion, keeping the list within GROUND_COIN_CAP (see the bounds above).
    void add_coin(const GroundCoin& c);
    // One tick of coin physics, the player's fighter walking over coins and potions, and enemies
    // drinking potions that have lain a while.
    void step_coins(StepEvents& ev);
    // The mouse sweep at arena point (x, y): coins old enough within reach fly to the player's fighter.
    // Returns the number of coins swept.
    std::size_t sweep_coins(float x, float y);
    // Whether the player's fighter should drink a stocked speed potion now.
    bool speed_crowd() const;
    // A potion's effect on fighter i; for the player's fighter also its flag and the heal glow.
    void drink(std::size_t i, std::uint8_t kind, StepEvents& ev);

    // -- Items (items.cpp)

    // One tick of all item work: drops, fuses, boomerangs, kicks, physics, sinking, peels, pickups,
    // potions; the passes of drops, boomerangs, physics, sinking and pickups are items.cpp's own.
    void step_items(StepEvents& ev);
    // What fighter i sees of the ground items.
    std::vector<ItemSpot> item_spots(std::size_t i) const;
    void add_item_spots(std::vector<ItemSpot>& out, std::size_t i) const;
    // The banana peels fighter i threw that lie in wait, fresh.
    std::vector<fighter::Spot> own_peels(std::size_t i) const;
    void add_own_peels(std::vector<fighter::Spot>& out, std::size_t i) const;
    // Whether the player's fighter has an item worth picking up.
    bool weapon_to_fetch() const;
    // The passes of the item tick that belong to grenades, peels and glass (hazards.cpp): fuses,
    // explosions, blasts and shards; kicks of lit grenades; peels tripping walkers.
    void explode_grenades(StepEvents& ev);
    void kick_grenades();
    void trip_on_peels(StepEvents& ev);
    // The last pass of the item tick (potions.cpp): the heal glow, the drink in flight, the player's
    // choice of a drink and the enemies' drinking.
    void drink_potions(StepEvents& ev);
    // The potion kind the player's fighter wants now and has in stock, if any (rules of the drink).
    std::optional<std::uint8_t> wanted_drink() const;

    // -- Loot rain (rain.cpp)

    // Plans and starts the loot rain of the world's stage; returns the rain's total.
    u128 start_rain();
    // Lands the drops whose due tick has passed (the rain clock runs in the step).
    void land_rain();

    // -- The user's actions (shop.cpp)

    // The price of good n; none for a potion while 15 potions are stocked, or for no such good.
    std::optional<u128> good_price(std::size_t n) const;
    bool can_afford_good(std::size_t n) const;
    // Buys good n for the player: an item goes to the hand, a potion to the stock.
    bool try_buy_good(std::size_t n);
    // The 29 menu places: the affordable goods' places first, then the others, each in place order.
    std::vector<std::uint8_t> items_order() const;
    // Buys one level of upgrade u (0 hp, 1 stamina, 2 attack, 3 reaction, 4 speed).
    bool try_buy(std::size_t u);
    // Buys the next step, or the next mastery step, of catalog combo n.
    bool try_buy_combo(std::size_t n);
    std::vector<outfits::Outfit> outfits() const;
    // Puts an unlocked outfit on, or off when it is the one worn.
    bool try_outfit(std::string_view id);
    // (done, needed) towards an outfit not yet unlocked; none once unlocked.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> outfit_progress(const outfits::Outfit& o) const;
    std::optional<outfits::Outfit> worn_outfit() const;
    // Starts the run over with the prestige bonus booked; false, changing nothing, below its stage.
    bool prestige();
    // Weapon experience for the player's held combo weapon from a knock-out's coins.
    void gain_weapon_xp(u128 coins);

    // -- Queries

    // A digest of what the world shows, for determinism checks.
    std::uint64_t fingerprint() const;
    // Enemies that are present and not withdrawn.
    std::size_t alive_enemies() const;
    // Those of them within 46 across and 24 up or down of the player's fighter.
    std::size_t foes_in_reach() const;
    // Nothing left to fight for fighter i (always false for an enemy).
    bool field_clear(std::size_t i) const;

    // The run counters, for the combat.
    combat::Counters counters() { return {hits, blocks, dodges, combo_hits}; }

    // -- Stepping (world_step.cpp)

    // Advances the world by one tick and tells what happened in it.
    StepEvents step();
    // Starts the fight again: the player's fighter (and a practice partner) back on their feet; after a
    // won run fight, the stage again from its first wave.
    void start_fight(bool won);
    // The damage factor of the fight clock: 1 up to 900 ticks, then growing by 1 every 420 ticks.
    static float damage_factor(std::uint32_t clock);

    // -- Inputs and bodies (world_inputs.cpp)

    // Records what others can see of every fighter this tick into its perception ring.
    void record_perception();
    // One input per fighter: forced, the AI's, or a withdrawn fighter's walk off; updates `target`.
    std::vector<fighter::Input> collect_inputs();
    // The same into `inputs` (emptied first), which keeps its room.
    void collect_inputs_into(std::vector<fighter::Input>& inputs);
    // What fighter i is shown when it decides, seeing its foe (fighter `foe`) with a delay.
    Sight sight_for(std::size_t i, std::size_t foe) const;
    // The same into `s`, whose coin list keeps its room. The step leaves out what the decision cannot
    // read or cannot find: the coin list unless `coins` (only the player's fighter gathering loot reads
    // it), the wanted potions unless `potions` (some potion has lain long enough for an enemy to want it).
    void fill_sight(Sight& s, std::size_t i, std::size_t foe, bool coins = true, bool potions = true) const;
    // The potions on the ground that fighter i wants.
    std::vector<CoinSpot> wanted_potions(std::size_t i) const;
    // The same, appended to `out`.
    void add_wanted_potions(std::vector<CoinSpot>& out, std::size_t i) const;
    // Pushes apart fighters that stand too close on the same platform (speeds only).
    static void separate_all(std::vector<fighter::Fighter>& fighters);
    // The stance and animation of every fighter, one tick.
    static void animate(std::vector<fighter::Fighter>& fighters);

    // -- Grenades, peels, bottles and glass (hazards.cpp)

    // An explosion at (x, y) of a grenade thrown by `thrower` (none, or a bad index: the player's side,
    // unscaled): everyone near it is hurt and thrown, unless dodging.
    void blast(float x, float y, std::optional<std::uint64_t> thrower);
    // The hits a bottle takes before it breaks (whole) or shatters (broken), drawn from the world's
    // generator.
    std::uint8_t bottle_hits(bool broken);
    // Wears the bottles that struck this tick; returns how many broke or shattered.
    std::uint8_t wear_bottles();
    // Appends n glass shards flying out of (x, y).
    void spawn_shards(float x, float y, std::size_t n);

    // -- Shots, throws and thrown items in the step (throws.cpp)

    // Fighters in a charged special.
    std::uint8_t charged_specials() const;
    // Fires the projectiles that attacks produce (only the sped-up fighters in the speed pass).
    void release_shots(StepEvents& ev, bool speed_pass);
    // Releases thrown items (only the sped-up fighters in the speed pass).
    void release_throws(StepEvents& ev, bool speed_pass);
    // Bats send flying items back.
    void bat_items();
    // Thrown items hit fighters; returns the thrown bottles that struck, in list order.
    std::vector<std::size_t> hit_thrown_items(float damage_factor, StepEvents& ev);
    // Wears the thrown bottles that struck (the last first).
    void break_thrown_bottles(const std::vector<std::size_t>& bottles);
    // Boomerangs in flight strike fighters.
    void strike_boomerangs(float damage_factor, StepEvents& ev);
    // Steps until the fight is decided, at most max_steps times: 0 the player won, 1 the player lost,
    // 2 undecided or a draw.
    std::uint8_t fight_until_end(std::uint32_t max_steps);
};

}  // namespace world
