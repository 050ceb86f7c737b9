// items: see items.hpp.
//
// Index of this file
// [SECTION] Combo lists
// [SECTION] Notation
// [SECTION] Prices and damage
// [SECTION] Reach and hitbox width
// [SECTION] Look-ups
// [SECTION] Permission
#include "sim/tables/items.hpp"
#include "sim/base/fmath.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace items {

namespace {

using enum MoveId;

//-----------------------------------------------------------------------------
// [SECTION] Combo lists
//-----------------------------------------------------------------------------

constexpr std::initializer_list<MoveId> STICK[] = {
    {SwordSlash, SwordThrust},
    {SwordRise, SwordChop},
    {SwordBackhand, SwordSlash},
    {SwordRise, SwordThrust},
    {SwordBackhand, SwordRise},
    {SwordSlash, SwordRise},
};
// The assert after each table pins its number of lists, so adding or dropping one stops the build
// until the count is changed with it. It checks neither the length of a list nor its moves.
static_assert(std::size(STICK) == 6);

// Three moves a list, and the first two already settle which list is followed. SwordSpin is in
// none of them, so `has_cut` refuses it for this kind.
constexpr std::initializer_list<MoveId> IRON_SWORD[] = {
    {SwordSlash, SwordBackhand, SwordThrust},
    {SwordRise, SwordChop, SwordThrust},
    {SwordSweep, SwordRise, SwordChop},
    {SwordSlash, SwordRise, SwordChop},
    {SwordRise, SwordBackhand, SwordThrust},
    {SwordSweep, SwordBackhand, SwordThrust},
};
static_assert(std::size(IRON_SWORD) == 6);

// Five moves a list, each closed by SwordThrust. No two lists share their first two moves, so a
// chain of two has one possible continuation.
constexpr std::initializer_list<MoveId> DIAMOND_SWORD[] = {
    {SwordSlash, SwordBackhand, SwordRise, SwordChop, SwordThrust},
    {SwordSweep, SwordRise, SwordSpin, SwordChop, SwordThrust},
    {SwordBackhand, SwordSlash, SwordSpin, SwordSweep, SwordThrust},
    {SwordRise, SwordBackhand, SwordSlash, SwordSpin, SwordThrust},
    {SwordSweep, SwordBackhand, SwordRise, SwordChop, SwordThrust},
    {SwordBackhand, SwordRise, SwordSlash, SwordChop, SwordThrust},
    {SwordSlash, SwordRise, SwordSpin, SwordBackhand, SwordThrust},
};
static_assert(std::size(DIAMOND_SWORD) == 7);

// Eight moves a list, each closed by SwordThrust. That last move has index 7, which
// `move_dps_part` weighs at 1 + 7 * 0.08 = 1.56 times its base damage.
constexpr std::initializer_list<MoveId> BRIGHTSABER[] = {
    {SwordSlash, SwordRise, SwordChop, SwordSlash, SwordSpin, SwordChop, SwordSpin, SwordThrust},
    {SwordBackhand, SwordSlash, SwordBackhand, SwordRise, SwordChop, SwordSweep, SwordSpin, SwordThrust},
    {SwordSweep, SwordRise, SwordSpin, SwordSlash, SwordBackhand, SwordChop, SwordSpin, SwordThrust},
    {SwordRise, SwordChop, SwordBackhand, SwordSlash, SwordSweep, SwordRise, SwordChop, SwordThrust},
    {SwordSlash, SwordBackhand, SwordSlash, SwordBackhand, SwordSpin, SwordRise, SwordChop, SwordThrust},
    {SwordSweep, SwordBackhand, SwordSlash, SwordRise, SwordSpin, SwordChop, SwordSweep, SwordThrust},
    {SwordBackhand, SwordRise, SwordChop, SwordSpin, SwordSlash, SwordBackhand, SwordChop, SwordThrust},
    {SwordRise, SwordSlash, SwordSpin, SwordBackhand, SwordChop, SwordRise, SwordSpin, SwordThrust},
};
static_assert(std::size(BRIGHTSABER) == 8);

// KnifeStab closes each list and stands nowhere else, so `has_cut` accepts it while `opens_with`
// does not.
constexpr std::initializer_list<MoveId> KNIFE[] = {
    {KnifeJab, KnifeSlash, KnifeJab, KnifeSlash, KnifeStab},
    {KnifeSlash, KnifeHook, KnifeJab, KnifeStab},
    {KnifeHook, KnifeSlash, KnifeHook, KnifeJab, KnifeStab},
    {KnifeJab, KnifeHook, KnifeSlash, KnifeJab, KnifeStab},
    {KnifeSlash, KnifeJab, KnifeHook, KnifeSlash, KnifeStab},
    {KnifeHook, KnifeJab, KnifeSlash, KnifeStab},
};
static_assert(std::size(KNIFE) == 6);

// NunSmash is the closing move of each list and opens none, so it can be linked but not started
// with.
constexpr std::initializer_list<MoveId> NUNCHUCKS[] = {
    {NunWhip, NunWhip, NunSpin, NunWhip, NunSpin, NunSmash},
    {NunSpin, NunSweep, NunWhip, NunSpin, NunSmash},
    {NunSweep, NunWhip, NunSweep, NunSpin, NunWhip, NunSmash},
    {NunWhip, NunSweep, NunSpin, NunWhip, NunSmash},
    {NunSpin, NunWhip, NunWhip, NunSweep, NunSmash},
    {NunSweep, NunSpin, NunWhip, NunSpin, NunSmash},
};
static_assert(std::size(NUNCHUCKS) == 6);

// Seven to ten moves a list, each with at least one SaberWhirl and a SwordThrust at the end. Two
// lists open with SaberWhirl, which makes it a valid first move too.
constexpr std::initializer_list<MoveId> BRIGHTSABER_PLUS[] = {
    {SwordSlash, SwordRise, SwordChop, SwordSlash, SaberWhirl, SwordBackhand, SwordChop, SwordSpin, SaberWhirl, SwordThrust},
    {SwordBackhand, SwordSlash, SaberWhirl, SwordRise, SwordChop, SwordSweep, SwordSpin, SaberWhirl, SwordThrust},
    {SwordSweep, SwordRise, SaberWhirl, SwordSlash, SwordBackhand, SwordChop, SaberWhirl, SwordThrust},
    {SwordRise, SwordChop, SwordBackhand, SwordSlash, SaberWhirl, SwordSweep, SwordRise, SwordChop, SwordThrust},
    {SwordSlash, SwordBackhand, SwordSlash, SwordBackhand, SaberWhirl, SwordRise, SaberWhirl, SwordChop, SwordThrust},
    {SaberWhirl, SwordSlash, SwordBackhand, SaberWhirl, SwordRise, SwordChop, SwordThrust},
    {SaberWhirl, SwordRise, SwordChop, SwordBackhand, SaberWhirl, SwordSlash, SwordSpin, SwordThrust},
    {SwordSweep, SwordBackhand, SaberWhirl, SwordRise, SwordChop, SwordSlash, SaberWhirl, SwordThrust},
    {SwordBackhand, SwordRise, SwordChop, SaberWhirl, SwordSlash, SwordSpin, SaberWhirl, SwordSweep, SwordThrust},
};
static_assert(std::size(BRIGHTSABER_PLUS) == 9);

// Each list holds SaberWhirl, SaberDoubleSpin and SaberJumpSpin at least once and ends in
// SwordThrust.
constexpr std::initializer_list<MoveId> BRIGHTSABER_PLUS2[] = {
    {SwordSlash, SwordRise, SaberWhirl, SwordChop, SwordBackhand, SaberDoubleSpin, SwordSlash, SaberWhirl, SwordRise, SaberJumpSpin, SwordChop, SwordThrust},
    {SwordBackhand, SaberWhirl, SwordSlash, SaberDoubleSpin, SwordSweep, SwordRise, SaberJumpSpin, SaberWhirl, SwordChop, SwordThrust},
    {SwordSweep, SwordRise, SaberJumpSpin, SaberWhirl, SwordBackhand, SwordSlash, SaberDoubleSpin, SwordChop, SwordThrust},
    {SaberWhirl, SaberDoubleSpin, SwordSlash, SwordBackhand, SwordRise, SaberJumpSpin, SwordChop, SwordThrust},
    {SwordRise, SwordChop, SaberWhirl, SwordBackhand, SwordSlash, SaberDoubleSpin, SwordSweep, SaberWhirl, SaberJumpSpin, SwordThrust},
    {SwordSlash, SwordBackhand, SaberDoubleSpin, SwordRise, SaberWhirl, SwordChop, SaberJumpSpin, SaberWhirl, SwordThrust},
    {SaberJumpSpin, SaberWhirl, SwordSlash, SwordRise, SaberDoubleSpin, SwordChop, SwordThrust},
    {SwordSweep, SaberWhirl, SwordBackhand, SaberDoubleSpin, SwordRise, SwordChop, SaberJumpSpin, SwordThrust},
    {SwordRise, SaberWhirl, SwordSlash, SaberJumpSpin, SwordBackhand, SaberDoubleSpin, SwordChop, SaberWhirl, SwordThrust},
    {SaberJumpSpin, SwordSlash, SaberDoubleSpin, SwordBackhand, SaberWhirl, SwordRise, SwordChop, SaberWhirl, SwordSweep, SwordThrust},
};
static_assert(std::size(BRIGHTSABER_PLUS2) == 10);

// MagicWave takes the closing place that SwordThrust has in the longer sword lists. It opens no
// list, so it is reached by linking through one of these to its end.
constexpr std::initializer_list<MoveId> MAGIC_SWORD[] = {
    {SwordSlash, SwordBackhand, SwordRise, SwordChop, SwordSpin, MagicWave},
    {SwordSweep, SwordRise, SwordBackhand, SwordChop, MagicWave},
    {SwordBackhand, SwordSlash, SwordSpin, SwordSweep, SwordRise, SwordChop, MagicWave},
    {SwordRise, SwordChop, SwordBackhand, SwordSlash, MagicWave},
    {SwordSlash, SwordRise, SwordBackhand, SwordChop, MagicWave},
    {SwordSweep, SwordBackhand, SwordSlash, SwordSpin, SwordRise, MagicWave},
    {SwordBackhand, SwordRise, SwordChop, SwordSlash, MagicWave},
};
static_assert(std::size(MAGIC_SWORD) == 7);

// Shared by two kinds in KIND_COMBOS, so an edit here changes the chains and the average damage of
// both.
constexpr std::initializer_list<MoveId> BAT[] = {
    {SwordSlash, SwordBackhand, SwordSpin},
    {SwordBackhand, SwordSlash, SwordChop},
    {SwordRise, SwordBackhand, SwordSlash},
    {SwordSweep, SwordSlash, SwordBackhand},
    {SwordChop, SwordBackhand, SwordSlash},
    {SwordSpin, SwordBackhand, SwordSlash},
};
static_assert(std::size(BAT) == 6);

// The lists differ in length: the chain PoleSwing, PoleLunge completes the third one, and as no
// longer list starts that way, nothing links after it.
constexpr std::initializer_list<MoveId> LONG_STICK[] = {
    {PoleJab, PoleButt, PoleJab, PoleButt},
    {PoleButt, PoleJab, PoleSwing},
    {PoleSwing, PoleLunge},
    {PoleJab, PoleJab, PoleButt, PoleSwing},
    {PoleButt, PoleButt, PoleJab, PoleLunge},
    {PoleSwing, PoleJab, PoleButt, PoleLunge},
};
static_assert(std::size(LONG_STICK) == 6);

// AxeCleave closes each list and also opens two. After AxeSwing, AxeHook two lists are still open,
// one going on with AxeSwing and one with AxeWhirl.
constexpr std::initializer_list<MoveId> WAR_AXE[] = {
    {AxeSwing, AxeHook, AxeSwing, AxeCleave},
    {AxeHook, AxeSwing, AxeWhirl, AxeCleave},
    {AxeSwing, AxeWhirl, AxeHook, AxeSwing, AxeCleave},
    {AxeCleave, AxeHook, AxeWhirl, AxeSwing, AxeHook, AxeCleave},
    {AxeHook, AxeSwing, AxeHook, AxeCleave},
    {AxeSwing, AxeHook, AxeWhirl, AxeCleave},
    {AxeCleave, AxeSwing, AxeHook, AxeCleave},
};
static_assert(std::size(WAR_AXE) == 7);

// Built from Twin moves alone, so a chain of Sword or Saber moves finds no continuation here.
constexpr std::initializer_list<MoveId> BRIGHTSABER_PLUS3[] = {
    {TwinSlash, TwinReverse, TwinSlash, TwinTwirl, TwinReverse, TwinSlash, TwinCyclone, TwinReverse, TwinSlash, TwinTwirl, TwinReverse, TwinCyclone},
    {TwinReverse, TwinSlash, TwinTwirl, TwinSlash, TwinReverse, TwinCyclone, TwinSlash, TwinTwirl, TwinCyclone},
    {TwinTwirl, TwinSlash, TwinReverse, TwinCyclone, TwinSlash, TwinReverse, TwinTwirl, TwinCyclone},
    {TwinSlash, TwinSlash, TwinReverse, TwinReverse, TwinTwirl, TwinSlash, TwinCyclone, TwinReverse, TwinTwirl, TwinCyclone},
    {TwinCyclone, TwinSlash, TwinReverse, TwinTwirl, TwinSlash, TwinReverse, TwinCyclone},
    {TwinReverse, TwinTwirl, TwinReverse, TwinSlash, TwinCyclone, TwinTwirl, TwinSlash, TwinReverse, TwinSlash, TwinCyclone},
    {TwinTwirl, TwinCyclone, TwinSlash, TwinReverse, TwinSlash, TwinTwirl, TwinReverse, TwinSlash, TwinCyclone},
    {TwinSlash, TwinReverse, TwinCyclone, TwinSlash, TwinReverse, TwinTwirl, TwinSlash, TwinCyclone},
    {TwinReverse, TwinCyclone, TwinSlash, TwinTwirl, TwinReverse, TwinSlash, TwinCyclone},
    {TwinCyclone, TwinTwirl, TwinReverse, TwinSlash, TwinReverse, TwinSlash, TwinTwirl, TwinCyclone},
};
static_assert(std::size(BRIGHTSABER_PLUS3) == 10);

// SpearThrow is in no list; `allows` grants it by a case of its own.
constexpr std::initializer_list<MoveId> SPEAR[] = {
    {SpearJab, SpearJab, SpearStab, SpearLunge},
    {SpearStab, SpearJab, SpearThrust},
    {SpearThrust, SpearJab, SpearJab, SpearLunge},
    {SpearJab, SpearStab, SpearJab, SpearThrust},
    {SpearStab, SpearStab, SpearJab, SpearLunge},
    {SpearThrust, SpearStab, SpearJab, SpearThrust},
};
static_assert(std::size(SPEAR) == 6);

// Mixes spear moves with HalberdSwing, which occurs in each list.
constexpr std::initializer_list<MoveId> HALBERD[] = {
    {SpearJab, SpearStab, HalberdSwing, SpearLunge},
    {HalberdSwing, SpearJab, SpearThrust},
    {SpearThrust, HalberdSwing, SpearJab, HalberdSwing},
    {SpearJab, HalberdSwing, SpearStab, SpearLunge},
    {HalberdSwing, SpearStab, SpearJab, HalberdSwing},
    {SpearThrust, SpearJab, HalberdSwing, SpearLunge},
};
static_assert(std::size(HALBERD) == 6);

// The first five lists and the last two share no move, so a chain begun with a ZweiHalf move stays
// among the ZweiHalf lists. `reach_for` gives those moves a longer or shorter reach of their own.
constexpr std::initializer_list<MoveId> ZWEIHANDER[] = {
    {ZweiSlash, ZweiBackhand, ZweiCleave},
    {ZweiBackhand, ZweiSlash, ZweiSpin},
    {ZweiSlash, ZweiSlash, ZweiBackhand, ZweiCleave},
    {ZweiCleave, ZweiBackhand, ZweiSlash},
    {ZweiBackhand, ZweiBackhand, ZweiSlash, ZweiSpin, ZweiCleave},
    {ZweiHalfJab, ZweiHalfStab, ZweiHalfJab, ZweiHalfThrust},
    {ZweiHalfStab, ZweiHalfJab, ZweiHalfJab, ZweiHalfStab, ZweiHalfThrust},
};
static_assert(std::size(ZWEIHANDER) == 7);

// The whole bottle's lists. SwordSlash occurs in them but opens none, unlike in the bat's lists.
constexpr std::initializer_list<MoveId> BOTTLE[] = {
    {SwordRise, SwordBackhand, SwordSlash},
    {SwordSweep, SwordSlash, SwordBackhand},
    {SwordChop, SwordBackhand, SwordSlash},
    {SwordBackhand, SwordSlash, SwordChop},
    {SwordSpin, SwordBackhand, SwordSlash},
};
static_assert(std::size(BOTTLE) == 5);

// Lists for a bottle once broken: KnifeJab and KnifeStab alone, so the knife's other moves are
// refused.
constexpr std::initializer_list<MoveId> BROKEN_BOTTLE[] = {
    {KnifeStab, KnifeJab, KnifeJab},
    {KnifeJab, KnifeStab, KnifeJab},
    {KnifeJab, KnifeJab, KnifeStab},
    {KnifeStab, KnifeStab, KnifeJab},
    {KnifeStab, KnifeJab, KnifeStab},
};
static_assert(std::size(BROKEN_BOTTLE) == 5);

template <std::size_t N>
constexpr std::array<Combo, N> views(const std::initializer_list<MoveId> (&lists)[N]) {
    // Wraps the lists without copying moves. The pointers stay valid because the tables are
    // constants at namespace scope, whose backing arrays live as long as the program.
    std::array<Combo, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = Combo(lists[i].begin(), lists[i].size());
    return out;
}

// Named constants, because KIND_COMBOS keeps spans over these arrays; a span over a temporary
// result of `views` would dangle.
constexpr auto STICK_V = views(STICK);
constexpr auto IRON_SWORD_V = views(IRON_SWORD);
constexpr auto DIAMOND_SWORD_V = views(DIAMOND_SWORD);
constexpr auto BRIGHTSABER_V = views(BRIGHTSABER);
constexpr auto KNIFE_V = views(KNIFE);
constexpr auto NUNCHUCKS_V = views(NUNCHUCKS);
constexpr auto BRIGHTSABER_PLUS_V = views(BRIGHTSABER_PLUS);
constexpr auto BRIGHTSABER_PLUS2_V = views(BRIGHTSABER_PLUS2);
constexpr auto MAGIC_SWORD_V = views(MAGIC_SWORD);
constexpr auto BAT_V = views(BAT);  // the crowbar fights with the bat's lists
constexpr auto LONG_STICK_V = views(LONG_STICK);
constexpr auto WAR_AXE_V = views(WAR_AXE);
constexpr auto BRIGHTSABER_PLUS3_V = views(BRIGHTSABER_PLUS3);
constexpr auto SPEAR_V = views(SPEAR);
constexpr auto HALBERD_V = views(HALBERD);
constexpr auto ZWEIHANDER_V = views(ZWEIHANDER);
constexpr auto BOTTLE_V = views(BOTTLE);
// Not a row of KIND_COMBOS: that table goes by kind, and being broken is a state of the held item.
// The lists are reached through `broken_bottle_combos` and the `Held` look-ups.
constexpr auto BROKEN_BOTTLE_V = views(BROKEN_BOTTLE);

// Per kind, by value; throwables and guns have none.
constexpr std::array<std::span<const Combo>, ITEM_KIND_COUNT> KIND_COMBOS = {{
    STICK_V,
    IRON_SWORD_V,
    DIAMOND_SWORD_V,
    BRIGHTSABER_V,
    {},  // Stone
    {},  // Pistol
    {},  // Rifle
    {},  // LaserRifle
    KNIFE_V,
    NUNCHUCKS_V,
    {},  // Banana
    {},  // Grenade
    {},  // Boomerang
    BRIGHTSABER_PLUS_V,
    BRIGHTSABER_PLUS2_V,
    MAGIC_SWORD_V,
    BAT_V,
    LONG_STICK_V,
    WAR_AXE_V,
    BRIGHTSABER_PLUS3_V,
    SPEAR_V,
    HALBERD_V,
    ZWEIHANDER_V,
    BAT_V,  // Crowbar
    BOTTLE_V,
}};

// A melee kind has lists, no other kind has.
constexpr bool lists_match_classes() {
    // The test fails in both directions, for a melee kind without lists and for another kind with
    // some. It does not notice two melee rows in the wrong order, so KIND_COMBOS must be kept in
    // step with the values of ItemKind by hand.
    for (std::size_t i = 0; i < ITEM_KIND_COUNT; ++i)
        if ((KINDS[i].item_class == ItemClass::Melee) != !KIND_COMBOS[i].empty()) return false;
    return true;
}
// `average_dps_of` relies on this, as it divides by the number of lists of a melee kind.
static_assert(lists_match_classes());

// Indexed by the value of the potion kind, so the order must follow that enum.
constexpr std::array<std::uint32_t, POTION_KIND_COUNT> POTION_PRICES = {13, 10, 35, 30};

// The size test comes first, so that `equal` does not read past a short list. An empty chain
// matches, and so does a list equal to the chain; callers that need a next move also ask for a
// longer list.
bool starts_with(Combo list, std::span<const MoveId> chain) {
    return list.size() >= chain.size() && std::equal(chain.begin(), chain.end(), list.begin());
}

// An empty list is passed over before `front`, which has no meaning there.
bool opens_in(std::span<const Combo> lists, MoveId m) {
    for (Combo c : lists)
        if (!c.empty() && c.front() == m) return true;
    return false;
}

// Any position counts, so this also accepts moves that can only follow others.
bool occurs_in(std::span<const Combo> lists, MoveId m) {
    for (Combo c : lists)
        if (std::find(c.begin(), c.end(), m) != c.end()) return true;
    return false;
}

// With an empty chain the question becomes whether `m` may open.
bool links_in(std::span<const Combo> lists, std::span<const MoveId> chain, MoveId m) {
    if (chain.empty()) return opens_in(lists, m);
    // The list must be longer than the chain for the index to be in range. With the war axe, the
    // chain AxeSwing, AxeHook takes AxeSwing from the first list or AxeWhirl from the sixth, but
    // not AxeCleave.
    for (Combo c : lists)
        if (c.size() > chain.size() && starts_with(c, chain) && c[chain.size()] == m) return true;
    return false;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Notation
//-----------------------------------------------------------------------------

nota::Value to_value(const Held& h) {
    // The field names must match those the reader at the end looks up. All five are written, zeros
    // included, though the reader can do without the last three.
    nota::Value v = nota::Value::record();
    v.add_field("kind", nota::member(h.kind));
    v.add_field("uses", nota::Value::integer(h.uses));
    v.add_field("fuse", nota::Value::integer(h.fuse));
    v.add_field("bottle_left", nota::Value::integer(h.bottle_left));
    v.add_field("bottle_broken", nota::Value::boolean_of(h.bottle_broken));
    return v;
}

//-----------------------------------------------------------------------------
// [SECTION] Prices and damage
//-----------------------------------------------------------------------------

std::uint32_t base_price(Good g) {
    // An item takes its price from its kind's row, a potion from POTION_PRICES, and a good that is
    // neither costs 0.
    if (auto k = item_of(g)) return info(*k).price;
    if (auto p = potion_of(g)) return POTION_PRICES[static_cast<std::size_t>(*p)];
    return 0;
}

money::u128 item_price(std::uint32_t base, std::uint32_t best_stage) {
    // Stages 0 and 1 both give the bare base; raising 0 to 1 first keeps the unsigned subtraction
    // from wrapping. Stage 3 gives n = 2, so a base of 100 becomes 127.69 and rounds to 128. From
    // stage 601 on the price no longer grows.
    const std::uint32_t n = std::min<std::uint32_t>(std::max<std::uint32_t>(best_stage, 1) - 1, 600);
    // The float literal is widened on purpose of the arithmetic, not rewritten: a plain 1.13 is a
    // slightly different double, and the power would carry that difference into large prices.
    const double growth = static_cast<double>(1.13f);
    // fmath::round: halves away from zero; from_double saturates at 2^128.
    return money::from_double(fmath::round(static_cast<double>(base) * fmath::pow(growth, static_cast<double>(n))));
}

// The share of one move at place `i` of a list, counted from 0: each place adds 8 percent of the
// base, so the fourth move (i = 3) counts 1.24 times. The frames are the whole move, wind-up and
// recovery included, so a slow move lowers the average.
DpsPart move_dps_part(ItemKind k, std::size_t i, MoveId m) {
    const moves::MoveDef d = moves::base_move_def(m);
    const float damage = static_cast<float>(d.hits) * d.damage * info(k).damage_factor *
                         (static_cast<float>(i) * 0.08f + 1.0f);
    const int frames = d.startup + d.active + d.recovery;
    return {damage, static_cast<float>(frames)};
}

namespace {

float average_dps_of(ItemKind k) {
    // Leaves before the division at the end, since other kinds have no lists to divide by.
    if (!is_melee(k)) return 0.0f;
    const std::span<const Combo> lists = combos(k);
    float sum = 0.0f;
    for (Combo c : lists) {
        // Damage and frames are summed over the list before dividing, so a long move weighs more
        // than a short one.
        float damage = 0.0f;
        float frames = 0.0f;
        for (std::size_t i = 0; i < c.size(); ++i) {
            const DpsPart p = move_dps_part(k, i, c[i]);
            damage += p.damage;
            frames += p.frames;
        }
        // Damage per 60 frames: 30 damage in 45 frames gives 40. A list with no frames adds 0
        // instead of dividing by zero.
        sum += frames == 0.0f ? 0.0f : damage / frames * 60.0f;
    }
    // A plain mean over the lists: a list of two moves counts as much as one of four.
    return sum / static_cast<float>(lists.size());
}

}  // namespace

float average_dps(ItemKind k) {
    // The AI weighs items on the ground by it every tick: worked out once per kind.
    static const std::array<float, ITEM_KIND_COUNT> table = [] {
        // Runs on the first call; later calls read the finished table. It depends on constant data
        // alone, so it has no need to be refreshed.
        std::array<float, ITEM_KIND_COUNT> out{};
        for (std::size_t i = 0; i < ITEM_KIND_COUNT; ++i) out[i] = average_dps_of(static_cast<ItemKind>(i));
        return out;
    }();
    // The check guards the index against a value outside the enum.
    return valid(k) ? table[static_cast<std::size_t>(k)] : 0.0f;
}

// Asks for 15 percent more, not just more: against an average of 40, `a` needs about 46. With
// averages above zero, two kinds therefore cannot both be upgrades over each other, and a kind is
// none over itself.
bool is_upgrade_over(ItemKind a, ItemKind b) {
    return is_melee(a) && is_melee(b) && average_dps(a) >= average_dps(b) * 1.15f;
}

float thrown_weapon_damage(ItemKind k, float attack, float factor) {
    return attack * thrown_damage_base(k) * factor;
}

// Equal to `thrown_weapon_damage` with the spear as its kind, so the two formulas should change
// together.
float spear_throw_damage(float attack, float factor) {
    return attack * thrown_damage_base(ItemKind::Spear) * factor;
}

//-----------------------------------------------------------------------------
// [SECTION] Reach and hitbox width
//-----------------------------------------------------------------------------

float reach_for(ItemKind k, MoveId m) {
    // A kind that is not melee has no reach here, whatever the move.
    if (!is_melee(k)) return 0.0f;
    // These fixed reaches replace the table's value for the named moves, so a change to the reach
    // of either kind in its row leaves them as they are.
    if (k == ItemKind::LongStick && (m == PoleSwing || m == PoleLunge)) return 29.0f;
    if (k == ItemKind::Zweihander && (m == ZweiHalfJab || m == ZweiHalfStab || m == ZweiHalfThrust)) return 22.0f;
    return info(k).reach;
}

float back_reach_for(ItemKind k, MoveId m) {
    // One kind reaches behind with all moves. The long stick does so with all but PoleSwing and
    // PoleLunge, which among its own moves leaves PoleJab and PoleButt.
    if (k == ItemKind::BrightsaberPlus3) return 14.0f;
    if (k == ItemKind::LongStick && m != PoleSwing && m != PoleLunge) return 14.0f;
    return 0.0f;
}

moves::MoveDef with_held(const moves::MoveDef& d, std::optional<ItemKind> kind) {
    // Returns the move unchanged unless the kind's own lists contain it. The test goes by kind, so
    // a broken bottle's knife moves, absent from the whole bottle's lists, pass through untouched.
    if (!kind || !is_melee(*kind) || !has_cut(*kind, d.id)) return d;
    // Works on a copy, leaving the caller's definition alone. For the trim that follows, a kind
    // with reach 10 turns a width of 12 into 7, and a width of 8 into 4 rather than 3. A move with
    // a shot keeps its width.
    moves::MoveDef out = d;
    // The short weapons lose what they lack of a blade's reach of 15.
    if ((*kind == ItemKind::Stick || *kind == ItemKind::Crowbar || *kind == ItemKind::Bottle) && !out.shot)
        out.hitbox.w = std::max(out.hitbox.w - (15.0f - info(*kind).reach), 4.0f);
    // Comes after the trim and its floor of 4, so the bonus is added in full: a SwordSlash trimmed
    // down to 4 ends at 8.5.
    if (*kind == ItemKind::Bottle) {
        switch (out.id) {
            case SwordSlash: out.hitbox.w += 4.5f; break;
            case SwordRise:
            case SwordChop: out.hitbox.w += 3.5f; break;
            case SwordSpin:
            case SwordBackhand: out.hitbox.w += 3.0f; break;
            default: break;  // SwordSweep keeps its width
        }
    }
    return out;
}

//-----------------------------------------------------------------------------
// [SECTION] Look-ups
//-----------------------------------------------------------------------------

std::span<const Combo> combos(ItemKind k) {
    // An invalid kind and a kind without lists give the same empty span. The result is a view of
    // constant tables, so callers may keep it and have nothing to free.
    if (!valid(k)) return {};
    return KIND_COMBOS[static_cast<std::size_t>(k)];
}

std::span<const Combo> broken_bottle_combos() { return BROKEN_BOTTLE_V; }

std::span<const Combo> combos(const Held& h) {
    // Tested before the kind, which would otherwise lead to the whole bottle's lists.
    if (is_broken_bottle(h)) return BROKEN_BOTTLE_V;
    return combos(h.kind);
}

Combo sword_combo(ItemKind k) {
    // The first list of the table stands for the kind, so reordering a table changes this result.
    // Without lists the combo is empty, and callers must expect that.
    const std::span<const Combo> lists = combos(k);
    return lists.empty() ? Combo{} : lists.front();
}

// The overloads differ for a broken bottle: asked by kind, KnifeStab opens nothing, while asked
// with the held item it opens three lists.
bool opens_with(ItemKind k, MoveId m) { return opens_in(combos(k), m); }
bool opens_with(const Held& h, MoveId m) { return opens_in(combos(h), m); }
bool has_cut(ItemKind k, MoveId m) { return occurs_in(combos(k), m); }
bool has_cut(const Held& h, MoveId m) { return occurs_in(combos(h), m); }

bool sword_links(ItemKind k, std::span<const MoveId> chain, MoveId m) { return links_in(combos(k), chain, m); }
// Use this one where the item itself is at hand, so that a broken bottle links by its own lists.
bool held_sword_links(const Held& h, std::span<const MoveId> chain, MoveId m) {
    return links_in(combos(h), chain, m);
}

// Returns whole lists, not their remainders: the next move of each is at index `chain.size()`,
// which exists because the lists are strictly longer than the chain. The table's order is kept, an
// empty chain gives all lists that have moves, and a finished or unknown chain gives an empty
// vector.
std::vector<Combo> combos_after_in(std::span<const Combo> lists, std::span<const MoveId> chain) {
    std::vector<Combo> out;
    for (Combo c : lists)
        if (c.size() > chain.size() && starts_with(c, chain)) out.push_back(c);
    return out;
}

std::vector<Combo> sword_combos_after(ItemKind k, std::span<const MoveId> chain) {
    // Goes by kind, so it answers for the whole bottle even when the one in hand is broken.
    return combos_after_in(combos(k), chain);
}

std::vector<Combo> held_combos_after(const Held& h, std::span<const MoveId> chain) {
    return combos_after_in(combos(h), chain);
}

//-----------------------------------------------------------------------------
// [SECTION] Permission
//-----------------------------------------------------------------------------

bool allows(const std::optional<Held>& held, MoveId m) {
    // The throws and shots named here are settled first: they stand in no combo list, so the list
    // test below could not grant them.
    switch (m) {
        case StoneThrow:
            // One move serves all throwable kinds, as long as a use is left.
            return held && is_throwable(held->kind) && held->uses > 0;
        case PistolShot:
            return held && held->kind == ItemKind::Pistol && held->uses > 0;
        case RifleBlast:
            return held && held->kind == ItemKind::Rifle && held->uses > 0;
        case LaserBolt:
            return held && held->kind == ItemKind::LaserRifle && held->uses > 0;
        case SpearThrow:
            // No count of uses is asked for here, and a bottle qualifies whole or broken.
            return held && (held->kind == ItemKind::Spear || held->kind == ItemKind::Bottle);
        default:
            break;
    }
    // The move must occur in the lists of the item as it is now: a broken bottle permits KnifeJab
    // and refuses SwordSlash. Place in a chain is not judged here; that is the work of the link
    // look-ups.
    if (moves::is_weapon(m)) return held && is_melee(held->kind) && has_cut(*held, m);
    // Bare-hand moves: free with empty hands; with an item, no ki, no hop, no nose whip, and nothing
    // struck with the hand that holds the item.
    if (!held) return true;
    if (moves::is_ki(m) || m == HopBack || m == NoseWhip) return false;
    // Read from the move's definition, so a new move with this strike bone is refused with an item
    // in hand without an entry here.
    return moves::base_move_def(m).strike_bone != "arm_l_f";
}

}  // namespace items

//-----------------------------------------------------------------------------
// Reading a held item
//-----------------------------------------------------------------------------

Result<items::Held> nota::Reader<items::Held>::read(const nota::Value& v) {
    // Each TRY leaves with the error at the first failure, so a caller does not receive a
    // half-filled item.
    const Fields f = TRY(Fields::open(v, items::HELD_RULES));
    items::Held h;
    h.kind = TRY(f.req<items::ItemKind>("kind"));
    h.uses = TRY(f.req<std::uint8_t>("uses"));
    // From here on a missing field is no error: it reads as 0 or false, meaning no fuse, nothing
    // left in the bottle and a bottle that is not broken.
    h.fuse = TRY(f.opt<std::uint16_t>("fuse", 0));
    h.bottle_left = TRY(f.opt<std::uint8_t>("bottle_left", 0));
    h.bottle_broken = TRY(f.opt<bool>("bottle_broken", false));
    return h;
}
