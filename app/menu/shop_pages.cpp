// The shop's two tabs of the in-window menu (declared in menu.hpp): the stats tab with the five upgrades
// and the combos tab with its step boxes and the scrolling move strip. Prices and states come from the
// profile's economy; nothing here changes the world.
//
// Index of this file:
//   [SECTION] Stats tab
//   [SECTION] Combos tab
#include <algorithm>
#include <string>

#include "app/assets/damage.hpp"
#include "app/assets/font.hpp"
#include "app/assets/i18n.hpp"
#include "app/menu/menu.hpp"
#include "app/paint/paint.hpp"
#include "app/assets/text_keys.hpp"
#include "sim/catalog/combos.hpp"
#include "sim/tables/moves.hpp"
#include "sim/profile/economy.hpp"

namespace paint {

using hot::Kind;
using hot::Zone;


// =================================================================================================
// [SECTION] Stats tab
// =================================================================================================

std::vector<Zone> stats_tab(std::span<std::uint8_t> canvas, const world::World& world, const Hovered& hovered) {
    const profile::Profile& p = world.profile;
    const profile::Lang lang = p.options.lang;
    const money::u128 coins = p.coins.v;
    // The tabs go in first and the five upgrade rows follow, so the returned zones keep the order
    // in which they were drawn.
    const auto tabs = shop_tabs(canvas, lang, 2, hovered);
    std::vector<Zone> zones(tabs.begin(), tabs.end());
    // The index doubles as the ShopItem value and the Hot payload below, so the labels must stand
    // in the order of that enum. A swapped pair would show one upgrade's name beside another's
    // level and price.
    constexpr std::array<std::string_view, economy::SHOP_ITEM_COUNT> LABELS = {"hp", "stamina", "attack", "reaction",
                                                                            "move"};
    for (std::uint8_t u = 0; u < economy::SHOP_ITEM_COUNT; ++u) {
        const auto item = static_cast<economy::ShopItem>(u);
        // Text rows fall on 23, 32, 41, 50 and 59. The hover box and the zone start one row higher
        // and are 9 high, so the first covers 22..30 and the next begins at 31, with no gap or
        // overlap.
        const std::int32_t y = 23 + 9 * u;
        const hot::Hot h{Kind::BuyUpgrade, u};
        if (hovers(hovered, h)) rect(canvas, 8, y - 1, 158, 9, colour::HOVER);
        // An empty cost means there is nothing left to buy: the label turns grey and "max" takes
        // the place of the price.
        const std::optional<money::u128> cost = economy::cost(p.upgrades, item);
        text(canvas, 10, y, i18n::t(lang, LABELS[u]), cost ? colour::LIGHT : colour::GREY);
        text_right(canvas, 124, y, fraction(economy::level(p.upgrades, item), economy::UPGRADE_LEVEL_CAP), colour::GREY);
        if (cost)
            price_right(canvas, 164, y, *cost, coins);
        else
            text_right(canvas, 164, y, i18n::t(lang, "max"), colour::GOLD);
        // The row gets its zone even at the maximum or when the coins fall short, so whoever
        // handles the zone has to decide whether a purchase happens.
        zones.push_back({h, 8, y - 1, 158, 9});
    }
    return zones;
}

// =================================================================================================
// [SECTION] Combos tab
// =================================================================================================

std::int32_t strip_offset(std::int32_t excess, std::uint64_t tick) {
    // Besides keeping a strip that fits still, this guards the unsigned conversion below, where a
    // negative excess would become a huge period.
    if (excess <= 0) return 0;
    const std::uint64_t e = static_cast<std::uint64_t>(excess);
    // The period is two rests of 60 ticks plus two runs of 3 ticks per pixel. For an excess of 10
    // it is 180: offset 0 until tick 59, rising to 9 at tick 89, 10 for ticks 90..149, then down
    // to 1 at tick 179 before the cycle restarts at 0.
    const std::uint64_t t = tick % (6 * e + 120);
    std::uint64_t off;
    if (t < 60)
        off = 0;
    else if (t < 3 * e + 60)
        off = (t - 60) / 3;
    else if (t < 3 * e + 120)
        off = e;
    else
        off = e - (t - 3 * e - 120) / 3;
    return static_cast<std::int32_t>(off);
}

namespace {

// The labels of a combo's moves side by side, bright for the usable ones, scrolled by the tick, blended
// onto the bottom row of the page (columns 8..159, rows 69..76).
void move_strip(std::span<std::uint8_t> canvas, const combos::ComboDef& combo, std::uint8_t usable, std::uint64_t tick) {
    std::int32_t total = 0;
    for (moves::MoveId m : combo.moves) total += text_keys::ink_width(moves::short_label(m)) + 4;
    // The total counts a gap of 4 after the last label too, so 156 is the 152 visible columns plus
    // that gap. Three labels of 60 give a total of 192 and an excess of 36; fully scrolled, the
    // last label ends exactly at column 152.
    const std::int32_t offset = strip_offset(total - 156, tick);
    constexpr std::int32_t W = ARENA_W, H = 8;
    // Drawing into a separate transparent strip lets the copy below cut the labels at 152 columns,
    // so a long combo cannot run over the rest of the canvas.
    std::array<std::uint8_t, 4 * W * H> strip{};
    std::int32_t x = -offset;
    for (std::size_t j = 0; j < combo.moves.size(); ++j) {
        const std::string_view label = moves::short_label(combo.moves[j]);
        font::draw(strip, W, H, x, 0, label, j < usable ? colour::LIGHT : colour::GREY);
        x += text_keys::ink_width(label) + 4;
    }
    // The loop below writes canvas bytes directly, so the touched rectangle is noted here by its
    // inclusive corners, and must change together with the loop's bounds.
    damage::note(canvas, 8, 69, 8 + 151, 69 + H - 1);
    for (std::int32_t v = 0; v < H; ++v)
        for (std::int32_t u = 0; u < 152; ++u) {
            const std::uint8_t* s = &strip[4 * (u + W * v)];
            const std::uint32_t a = s[3];
            if (a == 0) continue;
            std::uint8_t* d = &canvas[4 * ((u + 8) + ARENA_W * (v + 69))];
            // Only the three colour bytes are mixed; the canvas keeps its own alpha. With alpha
            // 128, a source of 200 over 100 gives 38300 / 255, cut to 150.
            for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>((s[c] * a + d[c] * (255 - a)) / 255);
        }
}

}  // namespace

std::vector<Zone> combos_tab(const MenuView& view, std::span<std::uint8_t> canvas, const world::World& world,
                             const Hovered& hovered) {
    const profile::Profile& p = world.profile;
    const profile::Lang lang = p.options.lang;
    const money::u128 coins = p.coins.v;
    const auto tabs = shop_tabs(canvas, lang, 3, hovered);
    std::vector<Zone> zones(tabs.begin(), tabs.end());
    const std::span<const combos::ComboDef> catalog = combos::catalog();
    const std::uint64_t n = catalog.size();
    // Clamps a stored position that is past the end without changing the View: with 12 combos the
    // last first row is 7. The test for short catalogs keeps the unsigned subtraction from
    // wrapping.
    const std::uint64_t first = std::min(view.scrolls.combos, n < LIST_ROWS ? 0 : n - LIST_ROWS);
    using State = economy::ComboState::Kind;
    for (std::uint64_t i = 0; i < LIST_ROWS && first + i < n; ++i) {
        const std::uint64_t k = first + i;
        const combos::ComboDef& combo = catalog[k];
        const std::int32_t y = 22 + 9 * static_cast<std::int32_t>(i);
        // The payload is the place in the catalog, not the visible row, so it still names the same
        // combo after the list scrolls.
        const hot::Hot h{Kind::BuyCombo, 0, k};
        if (hovers(hovered, h)) rect(canvas, 8, y, 152, 9, colour::HOVER);
        const economy::ComboState state = economy::combo_state(p, k);
        const std::uint8_t steps = economy::combo_steps(p, k);
        const std::uint8_t free = economy::free_steps(p, k) ? 1 : 0;
        const std::uint8_t mastered = economy::mastered_steps(p, k);
        const bool bright = state.kind == State::NextMastery || state.kind == State::Mastered;
        text(canvas, 10, y + 1, combo.name,
             state.kind == State::NextStep ? colour::LIGHT : bright ? colour::GOLD : colour::GREY);
        // A locked combo has no step to show yet: its stage stands where the step boxes would, so that a
        // long text ("Niveau 20") never covers them.
        if (state.kind != State::Locked)
            for (std::size_t j = 0; j < combo.moves.size(); ++j) {
                const std::uint32_t c =
                    j < mastered ? 0xFFFFA860 : j < free ? 0xFF78C878 : j < steps ? colour::GOLD : colour::DARK;
                rect(canvas, 102 + 4 * static_cast<std::int32_t>(j), y + 2, 3, 5, c);
            }
        switch (state.kind) {
            case State::Locked:
                text_right(canvas, 158, y + 1,
                           std::string(i18n::t(lang, "stage")) + " " + std::to_string(state.stage), colour::GREY);
                break;
            case State::NextStep: price_right(canvas, 158, y + 1, state.price, coins); break;
            case State::NextMastery:
                // Mastery prices have their own bright and dim pair, which is why price_right,
                // with its fixed gold pair, is not used here.
                text_right(canvas, 158, y + 1, short_price(state.price), coins >= state.price ? 0xFFFFA860 : 0xFFA07456);
                break;
            case State::Mastered: text_right(canvas, 158, y + 1, i18n::t(lang, "max"), colour::GOLD); break;
            case State::Unavailable: break;
        }
        zones.push_back({h, 8, y, 152, 9});
    }
    // The bar receives the clamped first row, so the thumb agrees with the rows actually drawn.
    const auto bar = scrollbar(canvas, hovered, 22, first, n);
    zones.insert(zones.end(), bar.begin(), bar.end());
    // The index is checked against the catalog before it is used as a subscript. The last list row
    // ends at 66, so the strip at 69 stays below the list.
    if (hovered && hovered->kind == Kind::BuyCombo && hovered->index < n)
        move_strip(canvas, catalog[hovered->index], economy::combo_steps(p, hovered->index), world.tick);
    return zones;
}

}  // namespace paint
