// world (the user's actions): buying goods, upgrades and combo steps, wearing outfits, prestige, and the
// weapon experience a knock-out brings. See world_state.hpp.
#include <algorithm>

#include "sim/catalog/combos.hpp"
#include "sim/profile/economy.hpp"
#include "sim/world/world_state.hpp"

namespace world {

namespace {

// Spends the player's coins and changes what the profile owns or wears. A purchase looks up its
// price, returns false with nothing changed if a check fails, and only then takes the coins and
// hands over the goods. Changes to upgrades, combos or weapon experience end in a sync call that
// carries them from the profile to the fighter. Prestige goes further and rebuilds the whole world
// from a changed profile.
constexpr std::uint32_t OUTFIT_STREAK = 10;

}  // namespace

std::optional<u128> World::good_price(std::size_t n) const {
    if (n >= items::GOOD_COUNT) return std::nullopt;
    const items::Good g{static_cast<std::uint8_t>(n)};
    // A full potion stock leaves the good without a price, which also blocks buying it and makes
    // it count as unaffordable.
    if (items::potion_of(g) && stocked_potions(profile) >= POTION_STOCK_LIMIT) return std::nullopt;
    return items::item_price(items::base_price(g), profile.best_stage);
}

bool World::can_afford_good(std::size_t n) const {
    const auto price = good_price(n);
    return price && profile.coins.v >= *price;
}

bool World::try_buy_good(std::size_t n) {
    const auto price = good_price(n);
    // The fighter check comes before payment because a bought item is handed to fighter 0.
    if (!price || profile.coins.v < *price || fighters.empty()) return false;
    profile.coins -= *price;
    const items::Good g{static_cast<std::uint8_t>(n)};
    if (const auto kind = items::item_of(g)) {
        give(0, items::Held{*kind, items::info(*kind).uses_when_bought, 0, 0, false});
    } else {
        std::uint8_t& count = potion_stock(profile, static_cast<std::uint8_t>(*items::potion_of(g)));
        // The sum is an int, so a count of 255 stays there instead of wrapping to 0.
        count = static_cast<std::uint8_t>(std::min(count + 1, 255));
    }
    return true;
}

std::vector<std::uint8_t> World::items_order() const {
    std::vector<std::uint8_t> order;
    order.reserve(SHOP_ORDER.size());
    // The first pass takes affordable goods, the second the rest, each in shop order. With four
    // places of which 1 and 3 are affordable, the result is 1, 3, 0, 2. The values are places in
    // SHOP_ORDER, not good numbers.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::uint8_t place = 0; place < SHOP_ORDER.size(); ++place) {
            if (can_afford_good(SHOP_ORDER[place]) == (pass == 0)) order.push_back(place);
        }
    }
    return order;
}

bool World::try_buy(std::size_t u) {
    if (u >= economy::SHOP_ITEM_COUNT) return false;
    const auto item = static_cast<economy::ShopItem>(u);
    // The price depends on the current level, so it must be read before the level is raised.
    const auto price = economy::cost(profile.upgrades, item);  // none at the level cap
    if (!price || profile.coins.v < *price) return false;
    profile.coins -= *price;
    switch (item) {
        case economy::ShopItem::Hp: profile.upgrades.hp += 1; break;
        case economy::ShopItem::Stamina: profile.upgrades.stamina += 1; break;
        case economy::ShopItem::Attack: profile.upgrades.attack += 1; break;
        case economy::ShopItem::Reaction: profile.upgrades.reaction += 1; break;
        case economy::ShopItem::Speed: profile.upgrades.speed += 1; break;
    }
    sync_player();
    return true;
}

bool World::try_buy_combo(std::size_t n) {
    const economy::ComboState st = economy::combo_state(profile, n);
    // Any other state has nothing to sell, so its price is not looked at.
    if (st.kind != economy::ComboState::Kind::NextStep && st.kind != economy::ComboState::Kind::NextMastery) return false;
    if (profile.coins.v < st.price) return false;
    const std::span<const combos::ComboDef> cat = combos::catalog();
    if (n >= cat.size()) return false;
    profile.coins -= st.price;
    const std::string& name = cat[n].name;
    if (st.kind == economy::ComboState::Kind::NextMastery) {
        // Mastery is written as the mastered step count plus one, whereas a plain step raises the
        // stored count.
        profile.mastery[name] = static_cast<std::uint8_t>(economy::mastered_steps(profile, n) + 1);
    } else {
        std::uint8_t& bought = profile.combos[name];
        bought = static_cast<std::uint8_t>(std::min(bought + 1, 255));
        // Counts bought steps only; mastery purchases leave it alone.
        profile.combo_buys += 1;
    }
    sync_player();
    return true;
}

std::vector<outfits::Outfit> World::outfits() const { return outfits::catalog(catalog.defs); }

bool World::try_outfit(std::string_view id) {
    // An outfit must be both owned and present in the current catalog before the choice changes.
    if (!profile.outfits.contains(std::string(id))) return false;
    const std::vector<outfits::Outfit> all = outfits();
    if (std::none_of(all.begin(), all.end(), [&](const outfits::Outfit& o) { return o.id == id; })) return false;
    // Choosing the worn outfit again takes it off.
    if (profile.outfit && *profile.outfit == id) {
        profile.outfit.reset();
    } else {
        profile.outfit = std::string(id);
    }
    return true;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> World::outfit_progress(const outfits::Outfit& o) const {
    if (profile.outfits.contains(o.id)) return std::nullopt;
    const auto streak = profile.outfit_streak.find(o.enemy);
    const std::uint32_t done = streak == profile.outfit_streak.end() ? 0 : streak->second;
    // Both numbers are capped at the goal: a streak of 13 shows as 10 of 10, and an enemy without
    // an entry as 0 of 10.
    return std::pair{std::min(done, OUTFIT_STREAK), OUTFIT_STREAK};
}

std::optional<outfits::Outfit> World::worn_outfit() const {
    if (!profile.outfit) return std::nullopt;
    for (outfits::Outfit& o : outfits()) {
        // The catalog list is a temporary that lives until the loop ends, so its entry can be
        // moved out.
        if (o.id == *profile.outfit) return std::move(o);
    }
    return std::nullopt;
}

bool World::prestige() {
    // Working on a copy leaves the world untouched when prestige is refused.
    profile::Profile next = profile;
    if (!economy::prestige(next)) return false;
    // The window placement is the host's, not the run's: a prestige never moves the window.
    device::Position placement = std::move(position);
    *this = World::create(seed, next);
    // Restored last, since the assignment above replaces every member; references into the old
    // world's contents must not be kept across this call.
    position = std::move(placement);
    return true;
}

void World::gain_weapon_xp(u128 coins) {
    if (fighters.empty() || coins == 0) return;
    const auto& held = fighters[0].held;
    // Only a melee weapon in fighter 0's hand gains experience; with empty hands or another kind
    // the coins add nothing here.
    if (!held || !items::is_melee(held->kind)) return;
    u128& xp = profile.weapon_xp[held->kind];
    xp = money::sat_add(xp, coins);
    sync_weapon_mastery();
}

}  // namespace world
