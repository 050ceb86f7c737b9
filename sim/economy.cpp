// economy: see economy.hpp.
#include "sim/economy.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace world {

// ---------------------------------------------------------------------------------------------------
// Grown prices and drops

u128 grown_price_by(double base, double growth, std::uint32_t n) {
    // Growth stops once n reaches PRICE_EXPONENT_CAP, so every later step costs the same.
    return money::grown(base, growth, static_cast<double>(std::min(n, PRICE_EXPONENT_CAP)));
}

u128 grown_price(double base, std::uint32_t n) { return grown_price_by(base, PRICE_GROWTH, n); }

u128 combo_price(std::uint32_t n) { return grown_price(COMBO_STEP_BASE, n); }

namespace {
// The exponent of a stage's drop: stage 0 counts as 1.
std::uint32_t drop_exponent(std::uint32_t stage) { return std::min(std::max(stage, 1u) - 1, DROP_EXPONENT_CAP); }
}  // namespace

u128 coin_drop(std::uint32_t stage, float u) {
    const double n = static_cast<double>(drop_exponent(stage));
    // A NaN fails both comparisons and becomes 0, so the factor below stays within 1 - DROP_SPREAD
    // to 1 + DROP_SPREAD; u = 0.5 gives exactly 1.
    const float x = u > 1.0f ? 1.0f : (u > 0.0f ? u : 0.0f);
    const double f = (2.0 * static_cast<double>(x) - 1.0) * DROP_SPREAD + 1.0;
    double v = std::round((std::pow(DROP_GROWTH, n) * DROP_BASE) * f);  // halves away from zero
    v = std::max(v, 1.0);
    // The cap is tested while the value is still a double, so only values below MAX_DROP_F64 are
    // converted.
    if (v >= MAX_DROP_F64) return MAX_DROP;
    return money::from_double(v);
}

// The drop at u = 0.5 before rounding; neither the floor of 1 nor the MAX_DROP cap is applied
// here.
double coin_mean(std::uint32_t stage) {
    return DROP_BASE * std::pow(DROP_GROWTH, static_cast<double>(drop_exponent(stage)));
}

std::uint32_t potion_drop_permille(std::size_t n) {
    // Doubles from 100 per step: 100, 200, 400, 800, then 1000 from n = 4 on. Limiting the shift
    // to 10 keeps the product within 32 bits for any n.
    return std::min<std::uint32_t>(100u << std::min<std::size_t>(n, 10), 1000u);
}

// ---------------------------------------------------------------------------------------------------
// Coin denominations

static_assert([] {
    for (std::size_t k = 5; k <= 8; ++k)
        if (COIN_DENOMS[k] != COIN_DENOMS[k - 1] * 50) return false;
    for (std::size_t k = 9; k < DENOM_COUNT; ++k) {  // within half a coin of the one before times 49.25
        // Both sides are taken times 4 so that 49.25 becomes the integer 197; half a coin is then
        // 2.
        const u128 exact4 = COIN_DENOMS[k - 1] * 197, got4 = COIN_DENOMS[k] * 4;
        if ((got4 > exact4 ? got4 - exact4 : exact4 - got4) > 2) return false;
    }
    return true;
}());

// Index of the largest denomination not above v, which relies on the table ascending; v = 0 gives
// index 0.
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
    SplitSearch(u128 v, std::size_t lo) : v_(v), lo_(lo) {}

    // Chooses a count for index k, then recurses with the value and the piece allowance that are
    // left. The lowest index takes as many as fit. Higher ones try at most five counts, so a span
    // of nine indices has at most 5^8 leaves.
    void walk(std::size_t k, u128 rem, std::uint64_t n) {
        const std::uint64_t q = static_cast<std::uint64_t>(std::min<u128>(rem / COIN_DENOMS[k], n));
        if (k == lo_) {
            count_[k] = q;
            leaf(rem - static_cast<u128>(q) * COIN_DENOMS[k]);
            count_[k] = 0;
            return;
        }
        std::array<std::uint64_t, 5> candidates{};
        std::size_t m = 0;
        // Drops repeated counts so that no branch is walked twice: q = 3 leaves 0, 1, 3, 2, and q
        // = 1 leaves 0, 1.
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
        // Each denomination used earns 1 and each piece 0.05, up to 6 pieces; the unpaid share
        // costs 20 times itself. Leaving 5 of 100 unpaid thus cancels one denomination. v_ must
        // not be 0, which split_drop ensures.
        double score = (static_cast<double>(r) * -20.0) / static_cast<double>(v_);
        score = static_cast<double>(distinct) + score;
        score = 0.05 * static_cast<double>(std::min<std::uint64_t>(pieces, 6)) + score;
        // Scores within 1e-9 count as equal; then the smaller remainder wins, then fewer pieces,
        // and on a full tie the leaf found first stays.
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
    double best_score_ = std::numeric_limits<double>::lowest();
    std::uint64_t best_pieces_ = std::numeric_limits<std::uint64_t>::max();
    Counts best_counts_{};
};

// Greedy pieces from the largest denomination down, at most `budget` of them; lowers `rem`.
void top_up(std::vector<u128>& pieces, u128& rem, std::size_t budget) {
    for (std::size_t k = DENOM_COUNT; k-- > 0;) {
        // Taking the minimum before narrowing keeps a huge quotient from being cut off by the
        // cast.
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
    // Only the nine denominations from d down are searched, so d = 10 stops at index 2. What the
    // smaller ones would have paid stays out of the result.
    const std::size_t lo = d >= 8 ? d - 8 : 0;
    SplitSearch search(v, lo);
    search.walk(d, v, std::max<std::size_t>(limit, 1));
    const Counts& best = search.best();
    std::uint64_t total = 0;
    for (std::uint64_t c : best) total += c;
    std::vector<u128> pieces;
    pieces.reserve(static_cast<std::size_t>(total));
    // Goes from the largest index down, so the pieces come out in descending order; their sum may
    // fall short of v.
    for (std::size_t k = d + 1; k-- > 0;) pieces.insert(pieces.end(), static_cast<std::size_t>(best[k]), COIN_DENOMS[k]);
    return pieces;
}

std::vector<u128> split_drop_extra(u128 v, std::size_t limit, std::size_t total_limit, std::size_t rescue_limit) {
    std::vector<u128> pieces = split_drop(v, limit);
    u128 rem = v;
    // Cannot wrap below zero, since the search takes only pieces that fit in what is left.
    for (u128 p : pieces) rem -= p;
    // The test keeps the unsigned difference from wrapping. Pieces that split_drop left unused are
    // not added to this budget.
    top_up(pieces, rem, total_limit > limit ? total_limit - limit : 0);
    // A second round runs only when more than 8 percent of v is still unpaid; exactly 8 percent
    // does not start it.
    if (money::sat_mul(rem, 100) > money::sat_mul(v, 8)) top_up(pieces, rem, rescue_limit);
    // top_up appends its pieces behind the first ones, so the order has to be restored.
    std::sort(pieces.begin(), pieces.end(), std::greater<>());
    return pieces;
}

// At most 24 + 6 + 10 = 40 pieces.
std::vector<u128> coin_pieces(u128 v) { return split_drop_extra(v, 24, 30, 10); }

// ---------------------------------------------------------------------------------------------------
// Prestige

std::uint32_t prestige_points(std::uint32_t best, std::uint32_t offset, std::uint32_t record) {
    // 128 bits: T of a 32-bit count and twice that exceed 64 bits.
    const auto t = [](u128 n) { return n * (n + 3) / 2; };
    const u128 d = best > offset ? best - offset : 0;
    // Limiting the record to best keeps e at or below d, so the unsigned subtraction below cannot
    // wrap.
    const std::uint32_t top = std::min(record, best);
    const u128 e = top > offset ? top - offset : 0;
    // The part up to the record counts once and the part beyond it twice. With best 10, offset 0
    // and record 4: 2 x 65 - 14 = 116.
    const u128 points = 2 * t(d) - t(e);
    return static_cast<std::uint32_t>(std::min<u128>(points, std::numeric_limits<std::uint32_t>::max()));
}

u128 prestige_coins(u128 v, std::uint32_t bonus) {
    // The bonus is in percent, and adding 50 before the division rounds halves up: 10 coins with
    // bonus 25 give 1300 / 100 = 13.
    const u128 scaled = money::sat_add(money::sat_mul(v, 100 + static_cast<u128>(bonus)), 50) / 100;
    return std::min(scaled, MAX_DROP);
}

}  // namespace world
