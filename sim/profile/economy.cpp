// economy: see economy.hpp.
#include "sim/profile/economy.hpp"
#include "sim/base/fmath.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <utility>

namespace economy {

// ---------------------------------------------------------------------------------------------------
// Grown prices and drops

u128 grown_price_by(double base, double growth, std::uint32_t n) {
    // For the growth 1.14 the capped power is about 10^114: still finite as a double, yet far past
    // 128 bits, so such a price has long been saturated.
    return money::grown(base, growth, static_cast<double>(std::min(n, PRICE_EXPONENT_CAP)));
}

u128 grown_price(double base, std::uint32_t n) { return grown_price_by(base, PRICE_GROWTH, n); }

// Position 0 costs 10 and position 5 costs 10 * 1.14^5 = 19.25, rounded to 19.
u128 combo_price(std::uint32_t n) { return grown_price(COMBO_STEP_BASE, n); }

namespace {
// The exponent of a stage's drop: stage 0 counts as 1.
std::uint32_t drop_exponent(std::uint32_t stage) { return std::min(std::max(stage, 1u) - 1, DROP_EXPONENT_CAP); }
}  // namespace

u128 coin_drop(std::uint32_t stage, float u) {
    const double n = static_cast<double>(drop_exponent(stage));
    // Both comparisons are false for a value that is not a number, so it falls through to 0.
    const float x = u > 1.0f ? 1.0f : (u > 0.0f ? u : 0.0f);
    // Maps 0..1 onto 0.8..1.2. At stage 1 the drop is 8 for u = 0, 10 for u = 0.5 and 12 for u =
    // 1.
    const double f = (2.0 * static_cast<double>(x) - 1.0) * DROP_SPREAD + 1.0;
    double v = fmath::round((fmath::pow(DROP_GROWTH, n) * DROP_BASE) * f);  // halves away from zero
    v = std::max(v, 1.0);
    // The comparison is made as doubles, which cannot hold `MAX_DROP` to the last coin, so the
    // exact constant is returned instead of a converted value. High stages do get here: at the
    // exponent cap the unbounded drop would be about 10^38.
    if (v >= MAX_DROP_F64) return MAX_DROP;
    return money::from_double(v);
}

double coin_mean(std::uint32_t stage) {
    return DROP_BASE * fmath::pow(DROP_GROWTH, static_cast<double>(drop_exponent(stage)));
}

std::uint32_t potion_drop_permille(std::size_t n) {
    // The shift is bounded first, because shifting a 32-bit value by 32 or more is undefined. n =
    // 3 gives 800; n = 4 would give 1600 and is held at 1000.
    return std::min<std::uint32_t>(100u << std::min<std::size_t>(n, 10), 1000u);
}

// ---------------------------------------------------------------------------------------------------
// Coin denominations

static_assert([] {
    for (std::size_t k = 5; k <= 8; ++k)
        if (COIN_DENOMS[k] != COIN_DENOMS[k - 1] * 50) return false;
    // 49.25 is 197 / 4, so both sides are compared in quarter coins and stay whole numbers; half a
    // coin is 2 quarters. For index 12 the two sides differ by 1, a quarter of a coin.
    for (std::size_t k = 9; k < DENOM_COUNT; ++k) {  // within half a coin of the one before times 49.25
        const u128 exact4 = COIN_DENOMS[k - 1] * 197, got4 = COIN_DENOMS[k] * 4;
        if ((got4 > exact4 ? got4 - exact4 : exact4 - got4) > 2) return false;
    }
    return true;
}());

// Climbs while the next denomination still fits: 49 gives index 2 (the 10) and 50 gives index 3.
// The bound on k stops the climb at the last entry for larger values.
std::uint8_t denom_index(u128 v) {
    std::uint8_t k = 0;
    while (k + 1u < DENOM_COUNT && COIN_DENOMS[k + 1] <= v) ++k;
    return k;
}

namespace {

// Pieces of each denomination, by index.
using Counts = std::array<std::uint64_t, DENOM_COUNT>;

// The search of `split_drop`: every leaf is a choice of counts from index d down to lo.
class SplitSearch {
public:
    // `v` must not be 0, since `leaf` divides by it; `split_drop` returns early for that case.
    SplitSearch(u128 v, std::size_t lo) : v_(v), lo_(lo) {}

    // Chooses the count for index k, then goes on to k - 1 with the value `rem` still uncovered
    // and the n pieces still allowed. `count_` holds the choices along the current path, and
    // `leaf` judges them once the lowest index is set.
    void walk(std::size_t k, u128 rem, std::uint64_t n) {
        // The minimum is taken in 128 bits before the cast, since the quotient alone may not fit
        // in 64. It also keeps the pieces within the limit.
        const std::uint64_t q = static_cast<std::uint64_t>(std::min<u128>(rem / COIN_DENOMS[k], n));
        // The lowest denomination is not branched on: it takes as many pieces as fit, which leaves
        // the smallest rest for the choices above it.
        if (k == lo_) {
            count_[k] = q;
            leaf(rem - static_cast<u128>(q) * COIN_DENOMS[k]);
            count_[k] = 0;
            return;
        }
        // At most five counts are tried per index instead of all from 0 to q. With eight branching
        // levels that bounds the search at 5^8 = 390625 leaves. For q = 10 they are 0, 1, 10, 9
        // and 5.
        std::array<std::uint64_t, 5> candidates{};
        std::size_t m = 0;
        // Small q makes the candidates coincide: for q = 2 only 0, 1 and 2 remain. Dropping
        // repeats avoids walking the same subtree twice.
        const auto add = [&](std::uint64_t c) {
            if (std::find(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(m), c) ==
                candidates.begin() + static_cast<std::ptrdiff_t>(m))
                candidates[m++] = c;
        };
        add(0);
        if (q > 0) {
            add(1);
            add(q);
            add(q - 1);
            add(q / 2);
        }
        for (std::size_t i = 0; i < m; ++i) {
            const std::uint64_t c = candidates[i];
            count_[k] = c;
            walk(k - 1, rem - static_cast<u128>(c) * COIN_DENOMS[k], n - c);
        }
        count_[k] = 0;
    }

    const Counts& best() const { return best_counts_; }

private:
    void leaf(u128 r) {
        std::uint64_t pieces = 0;
        std::size_t distinct = 0;
        for (std::uint64_t c : count_) {
            pieces += c;
            if (c != 0) ++distinct;
        }
        // The score is the number of different denominations, less 20 times the uncovered share,
        // plus 0.05 per piece up to six. Leaving 5 percent uncovered thus costs as much as one
        // denomination gains. For v = 10 and limit 24, a single 10 scores 1.05, ten 1s score 1.3,
        // and a 5 with five 1s scores 2.3 and wins.
        double score = (static_cast<double>(r) * -20.0) / static_cast<double>(v_);
        score = static_cast<double>(distinct) + score;
        score = 0.05 * static_cast<double>(std::min<std::uint64_t>(pieces, 6)) + score;
        // Scores within 1e-9 count as equal, so rounding noise does not decide. The smaller rest
        // then wins, and after that the fewer pieces. A full tie keeps the choice found first.
        const bool better = score - best_score_ > 1e-9 ||
                            (std::fabs(score - best_score_) <= 1e-9 &&
                             (r < best_r_ || (r == best_r_ && pieces < best_pieces_)));
        if (!better) return;
        best_r_ = r;
        best_score_ = score;
        best_pieces_ = pieces;
        best_counts_ = count_;
    }

    u128 v_;
    std::size_t lo_;
    Counts count_{};
    u128 best_r_ = money::U128_MAX;
    // The lowest double lets the first leaf win against the empty start.
    double best_score_ = std::numeric_limits<double>::lowest();
    std::uint64_t best_pieces_ = std::numeric_limits<std::uint64_t>::max();
    Counts best_counts_{};
};

// Greedy pieces from the largest denomination down, at most `budget` of them; lowers `rem`.
void top_up(std::vector<u128>& pieces, u128& rem, std::size_t budget) {
    for (std::size_t k = DENOM_COUNT; k-- > 0;) {
        // Once the budget is used up, n is 0 for the remaining denominations. As the last
        // denomination is 1, `rem` ends above 0 only when the budget ran out.
        const std::size_t n = static_cast<std::size_t>(std::min<u128>(rem / COIN_DENOMS[k], budget));
        pieces.insert(pieces.end(), n, COIN_DENOMS[k]);
        rem -= static_cast<u128>(n) * COIN_DENOMS[k];
        budget -= n;
    }
}

}  // namespace

std::vector<u128> split_drop(u128 v, std::size_t limit) {
    if (v == 0) return {};
    const std::size_t d = denom_index(v);
    // Nine denominations at most take part, from d - 8 to d, which keeps the depth of the search
    // fixed however large the value is.
    const std::size_t lo = d >= 8 ? d - 8 : 0;
    SplitSearch search(v, lo);
    search.walk(d, v, std::max<std::size_t>(limit, 1));
    const Counts& best = search.best();
    std::uint64_t total = 0;
    for (std::uint64_t c : best) total += c;
    std::vector<u128> pieces;
    pieces.reserve(static_cast<std::size_t>(total));
    // Going down from d puts the largest pieces first. Indexes above d were never visited and hold
    // no pieces.
    for (std::size_t k = d + 1; k-- > 0;) pieces.insert(pieces.end(), static_cast<std::size_t>(best[k]), COIN_DENOMS[k]);
    return pieces;
}

std::vector<u128> split_drop_extra(u128 v, std::size_t limit, std::size_t total_limit, std::size_t rescue_limit) {
    std::vector<u128> pieces = split_drop(v, limit);
    u128 rem = v;
    for (u128 p : pieces) rem -= p;
    // The allowance is the difference of the limits, not what `split_drop` left unused: 24 and 30
    // allow 6 more even if fewer than 24 pieces were chosen. The test keeps the unsigned
    // difference from wrapping.
    top_up(pieces, rem, total_limit > limit ? total_limit - limit : 0);
    // Compares rem / v with 8 / 100 without dividing: for v = 100 a rest of 9 gives 900 > 800 and
    // brings the extra pieces, a rest of 8 does not.
    if (money::sat_mul(rem, 100) > money::sat_mul(v, 8)) top_up(pieces, rem, rescue_limit);
    // The greedy pieces were appended behind the searched ones and may be larger than some of
    // them, so the order has to be restored.
    std::sort(pieces.begin(), pieces.end(), std::greater<>());
    return pieces;
}

std::vector<u128> coin_pieces(u128 v) { return split_drop_extra(v, 24, 30, 10); }

// ---------------------------------------------------------------------------------------------------
// profile::Upgrades

u128 price(ShopItem item, std::uint32_t level) {
    return grown_price(UPGRADE_BASE[static_cast<std::size_t>(item)], level);
}

namespace {
// The level field of each upgrade, by `ShopItem`.
constexpr std::array<std::uint32_t profile::Upgrades::*, SHOP_ITEM_COUNT> LEVEL_FIELD = {
    &profile::Upgrades::hp, &profile::Upgrades::stamina, &profile::Upgrades::attack, &profile::Upgrades::reaction, &profile::Upgrades::speed};
}  // namespace

// The enumerator is used as an index, so `LEVEL_FIELD` must list the fields in the order of
// `ShopItem`.
std::uint32_t level(const profile::Upgrades& u, ShopItem item) { return u.*LEVEL_FIELD[static_cast<std::size_t>(item)]; }

std::optional<u128> cost(const profile::Upgrades& u, ShopItem item) {
    const std::uint32_t n = level(u, item);
    if (n >= UPGRADE_LEVEL_CAP) return std::nullopt;
    // The price of the next level grows with the level already held, so the first purchase, at
    // level 0, has exponent 0.
    return price(item, n);
}

float effective_level(std::uint32_t level) {
    if (level <= 20) return static_cast<float>(level);
    // Past 20 the gain flattens to a logarithm. The curve leaves 20 with slope 1, so there is no
    // jump or kink; level 40 counts as 20 + 20 ln 2, about 33.9.
    return fmath::log1p(static_cast<float>(level - 20) / 20.0f) * 20.0f + 20.0f;
}

traits::Stats stats(const profile::Upgrades& u) {
    const float hp = effective_level(u.hp);
    const float speed = effective_level(u.speed);
    traits::Stats s;
    s.max_hp = 100.0f + 8.0f * hp;
    s.max_stamina = 150.0f + 12.0f * effective_level(u.stamina);
    s.attack = 1.0f + 0.07f * effective_level(u.attack);
    // Speed bends twice: the effective level is already flattened above 20, and each of its points
    // there adds 0.006 instead of 0.045. Level 20 gives 1.9, level 40 about 1.98.
    s.speed = (1.0f + 0.045f * std::min(speed, 20.0f)) + 0.006f * std::max(speed - 20.0f, 0.0f);
    s.weight = 1.0f + 0.012f * hp;
    return s;
}

traits::Mind mind(const profile::Upgrades& u, float aggression, combos::ComboBook book) {
    const std::uint32_t r = u.reaction;
    const float e = effective_level(r);
    traits::Mind m;
    m.book = std::move(book);
    m.aggression = aggression;
    // Falls by 0.01 per level from 0.11 and reaches its floor of 0.03 at level 8.
    m.error_chance = std::max(0.11f - 0.01f * static_cast<float>(std::min(r, 20u)), 0.03f);
    // Reaction levels up to 20 leave this at 0.42; only the flattened part above 20 raises it.
    m.dodge_bias = 0.42f + 0.004f * std::max(e - 20.0f, 0.0f);
    m.block_bias = 0.0f;
    // The inner minimum keeps the unsigned subtraction from wrapping at high levels. The delay
    // runs from 8 at level 0 to 3 at level 5 and stays there.
    m.reaction_delay = static_cast<std::uint8_t>(std::max(8u - std::min(r, 6u), 3u));
    return m;
}

// ---------------------------------------------------------------------------------------------------
// Combo progress

std::uint8_t free_step_count(const combos::ComboDef& c) {
    // This looks at the definition only, whether or not the player has reached the stage;
    // `free_steps` adds that test. Prices rest on this count and so do not shift with progress.
    return c.unlock.kind == combos::Unlock::Kind::Stage ? 1 : 0;
}

namespace {

// The buyable steps of a combo.
std::uint32_t buyable_steps(const combos::ComboDef& c) {
    const std::size_t n = c.moves.size(), free = free_step_count(c);
    // A combo without moves but with a free step would wrap the unsigned difference, so it counts
    // as 0.
    return static_cast<std::uint32_t>(n > free ? n - free : 0);
}

std::uint8_t length_of(const combos::ComboDef& c) {
    return static_cast<std::uint8_t>(std::min<std::size_t>(c.moves.size(), 255));
}

// The entry of a name in a map of counts, 0 when absent.
std::uint8_t count_of(const std::map<std::string, std::uint8_t>& m, const std::string& name) {
    const auto it = m.find(name);
    return it == m.end() ? 0 : it->second;
}

}  // namespace

std::optional<std::uint32_t> step_position(std::size_t place, std::uint8_t step) {
    const auto list = combos::catalog();
    if (place >= list.size()) return std::nullopt;
    std::uint32_t before = 0;
    // All combos share one ladder, in catalog order. If the first combo has 3 moves, one of them
    // free, it takes positions 0 and 1, and the second combo starts at 2. Inserting or moving a
    // catalog entry therefore changes the price of the steps after it.
    for (std::size_t i = 0; i < place; ++i) before += buyable_steps(list[i]);
    const combos::ComboDef& c = list[place];
    const std::uint8_t free = free_step_count(c);
    // A free step has no place on the ladder and hence no price.
    if (step < free || step >= c.moves.size()) return std::nullopt;
    return before + (step - free);
}

std::optional<u128> mastery_price(std::size_t place, std::uint8_t mastered) {
    const auto list = combos::catalog();
    if (place >= list.size()) return std::nullopt;
    // Mastery starts at the exponent of the combo's own first buyable step and climbs by one per
    // mastered step. With that step at position 2 and 3 steps mastered, the price is 20 * 1.14^5 =
    // 38.5, rounded to 39.
    const std::optional<std::uint32_t> first = step_position(place, free_step_count(list[place]));
    if (!first) return std::nullopt;
    if (mastered >= list[place].moves.size()) return std::nullopt;
    return grown_price(MASTERY_STEP_BASE, *first + mastered);
}

std::uint8_t free_steps(const profile::Profile& p, std::size_t place) {
    const auto list = combos::catalog();
    if (place >= list.size()) return 0;
    const combos::Unlock& u = list[place].unlock;
    return u.kind == combos::Unlock::Kind::Stage && p.best_stage >= u.stage ? 1 : 0;
}

std::uint8_t bought_steps(const profile::Profile& p, std::size_t place) {
    const auto list = combos::catalog();
    if (place >= list.size()) return 0;
    // The count as the profile holds it, not limited to the combo's length; `combo_steps` does
    // that.
    return count_of(p.combos, list[place].name);
}

std::uint8_t combo_steps(const profile::Profile& p, std::size_t place) {
    const auto list = combos::catalog();
    if (place >= list.size()) return 0;
    // Added as `unsigned`, because 255 bought steps and a free one would wrap to 0 in 8 bits.
    const unsigned usable = unsigned{free_steps(p, place)} + bought_steps(p, place);
    return static_cast<std::uint8_t>(std::min<unsigned>(length_of(list[place]), usable));
}

std::uint8_t mastered_steps(const profile::Profile& p, std::size_t place) {
    const auto list = combos::catalog();
    if (place >= list.size()) return 0;
    const std::uint8_t length = length_of(list[place]);
    // Mastery counts only while every step is usable. Until then the stored count is left alone
    // and reads as 0.
    if (combo_steps(p, place) < length) return 0;
    return std::min(length, count_of(p.mastery, list[place].name));
}

ComboState combo_state(const profile::Profile& p, std::size_t place) {
    const auto list = combos::catalog();
    if (place >= list.size()) return ComboState::unavailable();
    const combos::ComboDef& c = list[place];
    // The lock is tested before anything else, so a combo below its stage shows as locked even if
    // the profile holds steps of it.
    if (c.unlock.kind == combos::Unlock::Kind::Stage && p.best_stage < c.unlock.stage)
        return ComboState::locked(c.unlock.stage);
    const std::uint8_t usable = combo_steps(p, place), length = length_of(c);
    if (usable < length) {
        // Steps count from 0, so the number of usable steps is also the index of the next one to
        // buy.
        const std::optional<std::uint32_t> position = step_position(place, usable);
        if (!position) return ComboState::unavailable();
        return ComboState::next_step(usable, length, combo_price(*position));
    }
    const std::uint8_t mastered = mastered_steps(p, place);
    // No price is left once every step is mastered, and the state falls through to mastered.
    if (const std::optional<u128> price = mastery_price(place, mastered))
        return ComboState::next_mastery(mastered, length, *price);
    return ComboState::mastered(mastered, length);
}

std::optional<u128> combo_cost(const profile::Profile& p, std::size_t place) {
    // Taken from the state itself, so the cost asked for is the price that the state carries.
    const ComboState s = combo_state(p, place);
    if (s.kind == ComboState::Kind::NextStep || s.kind == ComboState::Kind::NextMastery) return s.price;
    return std::nullopt;
}

combos::ComboBook book(const profile::Profile& p) {
    combos::ComboBook b = combos::ComboBook::basic();
    const std::size_t n = combos::catalog().size();
    // The book is worked out anew from the profile, with the catalog place as index. Both counts
    // are already limited to the combo's length.
    for (std::size_t i = 0; i < n; ++i) {
        b.set(i, combo_steps(p, i));
        b.set_mastered(i, mastered_steps(p, i));
    }
    return b;
}

// ---------------------------------------------------------------------------------------------------
// Prestige

std::uint32_t prestige_points(std::uint32_t best, std::uint32_t offset, std::uint32_t record) {
    // 128 bits: T of a 32-bit count and twice that exceed 64 bits.
    const auto t = [](u128 n) { return n * (n + 3) / 2; };
    // e never exceeds d, so the subtraction cannot go below zero. For best 10, offset 4 and record
    // 7: d = 6, e = 3, and the points are 2 * 27 - 9 = 45. A run that does not beat the record has
    // e = d and earns T(d), here 27.
    const u128 d = best > offset ? best - offset : 0;
    const std::uint32_t top = std::min(record, best);
    const u128 e = top > offset ? top - offset : 0;
    const u128 points = 2 * t(d) - t(e);
    return static_cast<std::uint32_t>(std::min<u128>(points, std::numeric_limits<std::uint32_t>::max()));
}

u128 prestige_coins(u128 v, std::uint32_t bonus) {
    // The 50 turns the truncating division into rounding: 5 coins with 10 percent give 550 + 50 =
    // 600, hence 6. A saturated product is still far above `MAX_DROP` after the division, so the
    // cap below catches it.
    const u128 scaled = money::sat_add(money::sat_mul(v, 100 + static_cast<u128>(bonus)), 50) / 100;
    return std::min(scaled, MAX_DROP);
}

namespace {
std::uint32_t add_saturating(std::uint32_t a, std::uint32_t b) {
    return a > std::numeric_limits<std::uint32_t>::max() - b ? std::numeric_limits<std::uint32_t>::max() : a + b;
}
}  // namespace

std::uint32_t prestige_gain(const profile::Profile& p) {
    // The offset rises by one with each prestige, so the same stage earns less every time. With no
    // prestige yet and an old record of 4 or less, stage 5 gives d = 1 and 4 points.
    return prestige_points(p.best_stage, add_saturating(p.prestiges, 4), p.record_before_run);
}

std::uint32_t prestige_percent(const profile::Profile& p) {
    // The percentage that would hold after a prestige now: a bonus of 20 and a gain of 4 give 124.
    return add_saturating(add_saturating(100, p.prestige_bonus), prestige_gain(p));
}

bool prestige(profile::Profile& p) {
    if (p.best_stage < PRESTIGE_MIN_STAGE) return false;
    // The gain reads the best stage, the prestige count and the record before the run, all of
    // which change below, so it has to be added first.
    p.prestige_bonus = add_saturating(p.prestige_bonus, prestige_gain(p));
    p.stage_record = std::max(p.stage_record, p.best_stage);
    // The next run is measured against the record including this run, so stages already reached
    // earn only the single share.
    p.record_before_run = p.stage_record;
    p.prestiges = add_saturating(p.prestiges, 1);
    p.coins = money::Money{};
    p.upgrades = profile::Upgrades{};
    p.combos.clear();
    p.combo_buys = 0;
    p.mastery.clear();
    p.weapon_xp.clear();
    // Reset only after the gain and the record have used it.
    p.best_stage = 1;
    p.potions = 0;
    p.energy_potions = 0;
    p.strength_potions = 0;
    p.speed_potions = 0;
    p.held.reset();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Potions

std::optional<std::uint8_t> pool_slot_of(const profile::Profile& p, items::PotionKind kind) {
    // The order must follow `PotionKind`, which is used as the index below.
    const std::array<std::uint8_t, items::POTION_KIND_COUNT> counts = {p.potions, p.energy_potions,
                                                                       p.strength_potions, p.speed_potions};
    const std::size_t k = static_cast<std::size_t>(kind);
    if (k >= counts.size() || counts[k] == 0) return std::nullopt;
    std::uint8_t slot = 0;
    // The kinds lie one after another, so the sum up to and including this kind, less one, is its
    // last slot. With counts 2, 0, 3, 1 the third kind gives 2 + 0 + 3 - 1 = 4. The kind's own
    // count is at least 1 here, so the result cannot drop below 0.
    for (std::size_t i = 0; i <= k; ++i) slot = static_cast<std::uint8_t>(slot + counts[i]);
    return static_cast<std::uint8_t>(slot - 1);
}

}  // namespace economy
