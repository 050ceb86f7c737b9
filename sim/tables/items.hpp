// items: the 25 item kinds, the item a fighter holds, the shop's goods and the rules fights and the shop
// consult about them: prices, damage factors and thrown damage, reach in front and behind, each melee
// weapon's combo lists, which moves a held item permits, and the average damage per second by which
// weapons are compared. Constant tables and pure functions only; the world simulation owns picking up,
// buying, throwing and the effect of potions.
//
// The combo look-ups run inside the AI and the attack checks every tick: they scan the constant lists in
// place and never copy a move list (`combos_after_in` returns views of the constant lists).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "sim/base/money.hpp"
#include "sim/tables/moves.hpp"
#include "sim/base/nota.hpp"

namespace items {

using moves::MoveId;

// ---------------------------------------------------------------------------------------------------
// Item kinds

// One byte; the value indexes every per-kind table. Never reorder.
enum class ItemKind : std::uint8_t {
    Stick,
    IronSword,
    DiamondSword,
    Brightsaber,
    Stone,
    Pistol,
    Rifle,
    LaserRifle,
    Knife,
    Nunchucks,
    Banana,
    Grenade,
    Boomerang,
    BrightsaberPlus,
    BrightsaberPlus2,
    MagicSword,
    Bat,
    LongStick,
    WarAxe,
    BrightsaberPlus3,
    Spear,
    Halberd,
    Zweihander,
    Crowbar,
    Bottle,
};
inline constexpr std::size_t ITEM_KIND_COUNT = 25;

// Melee kinds fight through their combo lists; throwables are thrown with `StoneThrow`; guns fire
// `PistolShot`, `RifleBlast` or `LaserBolt`.
enum class ItemClass : std::uint8_t { Melee, Throwable, Gun };

struct KindInfo {
    std::string_view name;          // on file and in debug text
    ItemClass item_class;
    std::uint32_t price;            // base price in coins
    float damage_factor;
    std::uint8_t uses_when_bought;  // the `uses` a bought item starts with
    float reach;                    // in front; `reach_for` knows the two kinds whose reach depends on the move
};

inline constexpr std::array<KindInfo, ITEM_KIND_COUNT> KINDS = {{
    {"Stick", ItemClass::Melee, 15, 0.8f, 0, 10.0f},
    {"IronSword", ItemClass::Melee, 60, 1.15f, 0, 15.0f},
    {"DiamondSword", ItemClass::Melee, 240, 1.5f, 0, 15.0f},
    {"Brightsaber", ItemClass::Melee, 900, 2.0f, 0, 15.0f},
    {"Stone", ItemClass::Throwable, 8, 1.0f, 3, 0.0f},
    {"Pistol", ItemClass::Gun, 40, 1.0f, 12, 0.0f},
    {"Rifle", ItemClass::Gun, 90, 1.0f, 16, 0.0f},
    {"LaserRifle", ItemClass::Gun, 320, 1.0f, 20, 0.0f},
    {"Knife", ItemClass::Melee, 35, 1.0f, 0, 8.0f},
    {"Nunchucks", ItemClass::Melee, 55, 1.0f, 0, 9.0f},
    {"Banana", ItemClass::Throwable, 12, 1.0f, 2, 0.0f},
    {"Grenade", ItemClass::Throwable, 45, 1.0f, 1, 0.0f},
    {"Boomerang", ItemClass::Throwable, 70, 1.0f, 1, 0.0f},
    {"BrightsaberPlus", ItemClass::Melee, 1700, 2.3f, 0, 15.0f},
    {"BrightsaberPlus2", ItemClass::Melee, 3200, 2.65f, 0, 15.0f},
    {"MagicSword", ItemClass::Melee, 480, 1.75f, 0, 15.0f},
    {"Bat", ItemClass::Melee, 25, 0.95f, 0, 15.0f},
    {"LongStick", ItemClass::Melee, 22, 0.85f, 0, 17.0f},
    {"WarAxe", ItemClass::Melee, 150, 1.5f, 0, 15.0f},
    {"BrightsaberPlus3", ItemClass::Melee, 6000, 2.7f, 0, 17.0f},
    {"Spear", ItemClass::Melee, 65, 1.1f, 0, 24.0f},
    {"Halberd", ItemClass::Melee, 100, 1.35f, 0, 26.0f},
    {"Zweihander", ItemClass::Melee, 360, 1.9f, 0, 26.0f},
    {"Crowbar", ItemClass::Melee, 42, 1.02f, 0, 12.0f},
    {"Bottle", ItemClass::Melee, 12, 0.6f, 0, 6.0f},
}};

// The member names by value, for the notation.
inline constexpr std::array<std::string_view, ITEM_KIND_COUNT> ITEM_KIND_NAMES = [] {
    std::array<std::string_view, ITEM_KIND_COUNT> out{};
    for (std::size_t i = 0; i < ITEM_KIND_COUNT; ++i) out[i] = KINDS[i].name;
    return out;
}();

// The id of each kind in the item art file and in the text keys ("item_{id}"), by value.
inline constexpr std::array<std::string_view, ITEM_KIND_COUNT> ITEM_IDS = {
    "stick",          "iron_sword",    "diamond_sword", "brightsaber", "stone",          "pistol",
    "rifle",          "laser_rifle",   "knife",         "nunchucks",   "banana",         "grenade",
    "boomerang",      "brightsaber+",  "brightsaber++", "magic_sword", "bat",            "long_stick",
    "iron_waraxe",    "brightsaber+++", "spear",        "halberd",     "zweihander",     "crowbar",
    "bottle",
};

// Older names still accepted when reading; writing always uses the current name.
inline constexpr std::array<nota::Alias<ItemKind>, 5> ITEM_KIND_ALIASES = {{
    {"Lightsaber", ItemKind::Brightsaber},
    {"LightsaberPlus", ItemKind::BrightsaberPlus},
    {"LightsaberPlus2", ItemKind::BrightsaberPlus2},
    {"Shotgun", ItemKind::Rifle},
    {"Carbine", ItemKind::LaserRifle},
}};

// The names a reader lists as expected when it meets an unknown kind, older names beside their heirs.
inline constexpr std::array<std::string_view, 30> ITEM_KIND_EXPECTED = {
    "Stick",          "IronSword",        "DiamondSword",    "Brightsaber",     "Lightsaber",
    "Stone",          "Pistol",           "Rifle",           "Shotgun",         "Carbine",
    "LaserRifle",     "Knife",            "Nunchucks",       "Banana",          "Grenade",
    "Boomerang",      "BrightsaberPlus",  "LightsaberPlus",  "BrightsaberPlus2", "LightsaberPlus2",
    "MagicSword",     "Bat",              "LongStick",       "WarAxe",          "BrightsaberPlus3",
    "Spear",          "Halberd",          "Zweihander",      "Crowbar",         "Bottle",
};

// Whether a byte names one of the 25 kinds.
constexpr bool valid(ItemKind k) { return static_cast<std::size_t>(k) < ITEM_KIND_COUNT; }
// NOTE: the kind must be valid.
constexpr const KindInfo& info(ItemKind k) { return KINDS[static_cast<std::size_t>(k)]; }
constexpr std::string_view name(ItemKind k) { return info(k).name; }
// NOTE: the kind must be valid.
constexpr std::string_view id(ItemKind k) { return ITEM_IDS[static_cast<std::size_t>(k)]; }

// False for a value outside the 25 kinds.
constexpr bool is_melee(ItemKind k) { return valid(k) && info(k).item_class == ItemClass::Melee; }
constexpr bool is_throwable(ItemKind k) { return valid(k) && info(k).item_class == ItemClass::Throwable; }
constexpr bool is_gun(ItemKind k) { return valid(k) && info(k).item_class == ItemClass::Gun; }

// 9 times the damage factor, as a single-precision product (9.900001 for the spear).
constexpr float thrown_damage_base(ItemKind k) { return 9.0f * info(k).damage_factor; }

// ---------------------------------------------------------------------------------------------------
// Held items, potions and goods

// The item in a fighter's hands (a fighter holds at most one: `std::optional<Held>`).
struct Held {
    ItemKind kind = ItemKind::Stick;
    std::uint8_t uses = 0;          // shots of a gun, items in a pile of throwables
    std::uint16_t fuse = 0;         // a grenade's fuse counter; 0 while not lit
    std::uint8_t bottle_left = 0;   // kept by the world for a bottle; the catalog never reads it
    bool bottle_broken = false;     // a `Bottle` that fights with the broken-bottle combos

    friend bool operator==(const Held&, const Held&) = default;
};

inline constexpr std::array<std::string_view, 5> HELD_FIELDS = {"kind", "uses", "fuse", "bottle_left",
                                                                 "bottle_broken"};
inline constexpr nota::RecordRules HELD_RULES = {"struct Held", "Held", HELD_FIELDS, false};

// A held item as a nameless record of its five fields, in order.
nota::Value to_value(const Held& h);

constexpr bool is_broken_bottle(const Held& h) { return h.kind == ItemKind::Bottle && h.bottle_broken; }

// The four potions, in the order of the profile's potion counts.
enum class PotionKind : std::uint8_t { Heal, Energy, Strength, Speed };
inline constexpr std::size_t POTION_KIND_COUNT = 4;

// One good of the shop, by number: an item kind by its value (0 to 24), then the potions `Heal` 25,
// `Energy` 26, `Strength` 27 and `Speed` 28.
struct Good {
    std::uint8_t number = 0;

    friend constexpr bool operator==(Good, Good) = default;
};
inline constexpr std::size_t GOOD_COUNT = ITEM_KIND_COUNT + POTION_KIND_COUNT;

constexpr Good good(ItemKind k) { return Good{static_cast<std::uint8_t>(k)}; }
constexpr Good good(PotionKind p) { return Good{static_cast<std::uint8_t>(ITEM_KIND_COUNT + static_cast<std::size_t>(p))}; }
constexpr std::optional<ItemKind> item_of(Good g) {
    if (g.number >= ITEM_KIND_COUNT) return std::nullopt;
    return static_cast<ItemKind>(g.number);
}
constexpr std::optional<PotionKind> potion_of(Good g) {
    if (g.number < ITEM_KIND_COUNT || g.number >= GOOD_COUNT) return std::nullopt;
    return static_cast<PotionKind>(g.number - ITEM_KIND_COUNT);
}

// ---------------------------------------------------------------------------------------------------
// Prices

// The kind's price for an item; 13, 10, 35 and 30 for the potions; 0 for a number past the last good.
std::uint32_t base_price(Good g);

// round(base * 1.13^n), n = min(max(stage, 1) - 1, 600), halves away from zero, saturating at 128 bits.
// 1.13 is the single-precision value; the power and product are in double precision.
money::u128 item_price(std::uint32_t base, std::uint32_t best_stage);

// ---------------------------------------------------------------------------------------------------
// Damage

// One move's part of a combo's damage and length: hits * damage * factor * (i * 0.08 + 1) for the move at
// position i of a list, and startup + active + recovery. NOTE: the kind must be valid.
struct DpsPart {
    float damage = 0.0f;
    float frames = 0.0f;
};
DpsPart move_dps_part(ItemKind k, std::size_t i, MoveId m);

// The mean damage per second of the kind's combo lists (0 for a kind that is not melee).
float average_dps(ItemKind k);

// Both melee and a's average damage per second at least 1.15 times b's.
bool is_upgrade_over(ItemKind a, ItemKind b);

// attack * the kind's thrown damage base * factor, multiplied in this order.
float thrown_weapon_damage(ItemKind k, float attack, float factor);
float spear_throw_damage(float attack, float factor);

// ---------------------------------------------------------------------------------------------------
// Reach and hitbox width

// How far the held weapon reaches in front for a move; 0 for throwables, guns and invalid values.
float reach_for(ItemKind k, MoveId m);
// How far it reaches behind (only the twin saber and the long stick reach back).
float back_reach_for(ItemKind k, MoveId m);

// A move's frame data adjusted to the kind held (the kind of a broken bottle is `Bottle`): only the
// hitbox width changes, and only for a melee kind whose lists hold the move. The stick, the crowbar and
// the bottle lose what they lack of a blade's reach; the bottle then widens its sword moves again.
moves::MoveDef with_held(const moves::MoveDef& d, std::optional<ItemKind> kind);

// ---------------------------------------------------------------------------------------------------
// Combo lists and look-ups

// One combo list: a view of constant moves.
using Combo = std::span<const MoveId>;

// The kind's combo lists in their fixed order; empty for a kind that is not melee.
std::span<const Combo> combos(ItemKind k);
// The five lists of a broken bottle.
std::span<const Combo> broken_bottle_combos();
// The lists a held item fights with: the broken-bottle lists, the kind's lists, or none.
std::span<const Combo> combos(const Held& h);

// The kind's first combo list, or an empty one.
Combo sword_combo(ItemKind k);
// Some non-empty list of the kind starts with the move.
bool opens_with(ItemKind k, MoveId m);
bool opens_with(const Held& h, MoveId m);
// The move occurs anywhere in the lists.
bool has_cut(ItemKind k, MoveId m);
bool has_cut(const Held& h, MoveId m);

// With an empty chain, `opens_with`; otherwise some list is longer than the chain, starts with it and
// has the move right after it.
bool sword_links(ItemKind k, std::span<const MoveId> chain, MoveId m);
bool held_sword_links(const Held& h, std::span<const MoveId> chain, MoveId m);

// The lists, in order, that start with the chain and are longer than it (an empty chain: every non-empty
// list). The result views the given lists; no move is copied.
std::vector<Combo> combos_after_in(std::span<const Combo> lists, std::span<const MoveId> chain);
std::vector<Combo> sword_combos_after(ItemKind k, std::span<const MoveId> chain);
std::vector<Combo> held_combos_after(const Held& h, std::span<const MoveId> chain);

// ---------------------------------------------------------------------------------------------------
// Permission

// Whether a fighter holding `held` (or nothing) may start the move.
bool allows(const std::optional<Held>& held, MoveId m);

}  // namespace items

template <>
struct nota::EnumInfo<items::ItemKind> {
    static constexpr std::string_view type = "enum ItemKind";
    static std::span<const std::string_view> names() { return items::ITEM_KIND_NAMES; }
    static std::span<const nota::Alias<items::ItemKind>> aliases() { return items::ITEM_KIND_ALIASES; }
    static std::span<const std::string_view> expected() { return items::ITEM_KIND_EXPECTED; }
};

// Reads a `Held` record: `kind` and `uses` required, the rest 0 or false when missing, unknown fields
// skipped, the record name `Held` or none.
template <>
struct nota::Reader<items::Held> {
    static Result<items::Held> read(const nota::Value& v);
};
