// The goods pages of the in-window menu (declared in menu.hpp): the items page with its prices and the
// outfits list of the wardrobe. Prices, progress and the outfit list come from the World; nothing here
// changes it.
//
// Index of this file:
//   [SECTION] Items page
//   [SECTION] Outfits page
#include <algorithm>
#include <string>

#include "app/assets/i18n.hpp"
#include "app/menu/menu.hpp"
#include "app/paint/atlas.hpp"
#include "app/paint/paint.hpp"
#include "app/assets/text_keys.hpp"
#include "sim/world/world_state.hpp"

namespace paint {

using hot::Kind;
using hot::Zone;


// =================================================================================================
// [SECTION] Items page
// =================================================================================================

namespace {

// The potions' images and names, by potion kind.
constexpr std::array<std::string_view, items::POTION_KIND_COUNT> POTION_KEYS = {
    "item_potion", "item_potion_energy", "item_potion_strength", "item_potion_speed"};

// Picks the shop icon that goes with a potion kind; items_page takes the potion's name from
// POTION_KEYS by the same kind, so a new kind needs an entry in both.
const art::Image& potion_image(const art::Assets& a, items::PotionKind k) {
    switch (k) {
        case items::PotionKind::Heal: return a.potion;
        case items::PotionKind::Energy: return a.potion_energy;
        case items::PotionKind::Strength: return a.potion_strength;
        case items::PotionKind::Speed: return a.potion_speed;
    }
    // Reached by a value outside the four named kinds, which then shows the plain potion.
    return a.potion;
}

// The most potions of all kinds the player may stock.
constexpr unsigned POTION_STOCK = 15;

}  // namespace

// Draws the visible window of the goods list and returns its click zones, rows first and scrollbar
// arrows after them. Two lookups lead from a row to a good: view.items_order gives the place, and
// world::SHOP_ORDER turns the place into the good.
std::vector<Zone> items_page(const MenuView& view, std::span<std::uint8_t> canvas, const world::World& world,
                             const Hovered& hovered) {
    const profile::Profile& p = world.profile;
    const profile::Lang lang = p.options.lang;
    const money::u128 coins = p.coins.v;
    std::vector<Zone> zones;
    constexpr std::uint64_t COUNT = items::GOOD_COUNT;
    // The stored scroll may lie past the end, so it is cut to the last full window here. The
    // subtraction is unsigned and needs at least LIST_ROWS goods.
    const std::uint64_t first = std::min<std::uint64_t>(view.scrolls.items, COUNT - LIST_ROWS);
    for (std::uint64_t r = 0; r < LIST_ROWS && first + r < view.items_order.size(); ++r) {
        const std::size_t place = view.items_order[first + r];
        // A place outside the shop order leaves its row blank and without a zone, and keeps the
        // SHOP_ORDER lookup below in range.
        if (place >= COUNT) continue;
        const std::size_t good = world::SHOP_ORDER[place];
        const std::int32_t y0 = 15 + 9 * static_cast<std::int32_t>(r);
        // The zone carries the place and not the row, so it names the same good however the list
        // is scrolled or sorted.
        const hot::Hot h{Kind::BuyGood, 0, place};
        if (hovers(hovered, h)) rect(canvas, 8, y0, 152, 9, colour::HOVER);
        // No price means the good cannot be bought further: its name turns grey and "max" stands
        // where the price would be.
        const std::optional<money::u128> price = world.good_price(good);

        const art::Image* icon = nullptr;
        std::string key;
        // A good is tried as a potion first and as an item second. One that is neither keeps a
        // null icon and an empty key.
        if (const auto potion = items::potion_of(items::Good{static_cast<std::uint8_t>(good)})) {
            icon = &potion_image(view.assets, *potion);
            key = POTION_KEYS[static_cast<std::size_t>(*potion)];
        } else if (const auto kind = items::item_of(items::Good{static_cast<std::uint8_t>(good)})) {
            if (const art::ItemArt* art = view.assets.item_art(*kind)) icon = &art->icon;
            key = text_keys::item_key(*kind);
        }
        // Centres the icon on column 15 and on the row's fifth pixel line. The max keeps a tall
        // icon out of the row above: at height 12 the centred top would be y0 - 2, so it starts at
        // y0 and runs further down instead.
        if (icon) blit(canvas, *icon, 15 - icon->width / 2, std::max(y0, y0 + 4 - icon->height / 2), 100);
        text(canvas, 24, y0 + 1, i18n::t(lang, key), price ? colour::LIGHT : colour::GREY);
        if (price)
            price_right(canvas, 158, y0 + 1, *price, coins);
        else
            text_right(canvas, 158, y0 + 1, i18n::t(lang, "max"), colour::GOLD);
        // Pushed for goods without a price too, so that hovering them still brings up the detail
        // line.
        zones.push_back({h, 8, y0, 152, 9});
    }
    const auto bar = scrollbar(canvas, hovered, 15, first, COUNT);
    zones.insert(zones.end(), bar.begin(), bar.end());

    // The detail goes by the hovered place and not by the rows just drawn; the index is checked
    // because it is used on SHOP_ORDER directly.
    if (hovered && hovered->kind == Kind::BuyGood && hovered->index < COUNT) {
        const items::Good good{world::SHOP_ORDER[hovered->index]};
        std::string detail;
        if (items::potion_of(good)) {
            // The stock limit is shared, so the four kinds are added up: 3 healing and 2 speed
            // potions show as 5/15 under either one.
            const unsigned held = p.potions + p.energy_potions + p.strength_potions + p.speed_potions;
            detail = fraction(held, POTION_STOCK);
        } else if (const auto kind = items::item_of(good); kind && items::info(*kind).uses_when_bought > 1) {
            // Guns and piles: the uses one purchase gives.
            detail = "x" + std::to_string(items::info(*kind).uses_when_bought);
        }
        // Goods that give a single use per purchase have no detail and leave this line empty.
        if (!detail.empty()) text(canvas, 24, 61, detail, colour::GREY);
    }
    return zones;
}

// =================================================================================================
// [SECTION] Outfits page
// =================================================================================================

namespace {

// An outfit's name in the language, else in English, else its tier's text.
std::string outfit_name(const outfits::Outfit& o, profile::Lang lang) {
    // The catalogues are searched directly because a missing name has to be noticed here, to move
    // on to English and then to the tier text.
    const std::string key = o.name_key();
    if (const i18n::Catalogs* all = i18n::installed()) {
        for (profile::Lang l : {lang, profile::Lang::En}) {
            const i18n::Catalog& c = (*all)[static_cast<std::size_t>(l)];
            if (const auto it = c.find(key); it != c.end()) return it->second;
        }
    }
    std::string s(i18n::t(lang, "outfit_tier"));
    const std::string tier = std::to_string(o.tier);
    // Fills in each "{n}" of the translated text. The search goes on behind the inserted number,
    // so the replaced part is not scanned again.
    for (std::size_t at = s.find("{n}"); at != std::string::npos; at = s.find("{n}", at + tier.size()))
        s.replace(at, 3, tier);
    return s;
}

// (dx, dy) of the check mark's pixels.
constexpr std::array<std::array<std::int8_t, 2>, 12> CHECK = {{
    {0, 3}, {1, 4}, {2, 5}, {3, 4}, {4, 3}, {5, 2}, {6, 1}, {1, 3}, {2, 4}, {3, 3}, {4, 2}, {5, 1},
}};

}  // namespace

// Draws the visible outfits with colour swatches and state, and returns their zones followed by
// the scrollbar's. The rows are 135 wide, against 152 on the items page, which leaves room for the
// figure that wardrobe_preview puts around column 152.
std::vector<Zone> outfits_page(const MenuView& view, std::span<std::uint8_t> canvas, const world::World& world,
                               const Hovered& hovered) {
    const profile::Profile& p = world.profile;
    const profile::Lang lang = p.options.lang;
    const std::vector<outfits::Outfit> list = world.outfits();
    const std::uint64_t n = list.size();
    // With fewer outfits than rows the subtraction would wrap around, so the limit is then 0.
    const std::uint64_t first = std::min(view.scrolls.outfits, n < LIST_ROWS ? 0 : n - LIST_ROWS);
    const bool female = p.body == fighter::BodyKind::Female;
    std::vector<Zone> zones;
    for (std::uint64_t i = 0; i < LIST_ROWS && first + i < n; ++i) {
        const std::uint64_t k = first + i;
        const outfits::Outfit& o = list[k];
        const std::int32_t y0 = 15 + 9 * static_cast<std::int32_t>(i);
        // The index counts in world.outfits(), the list preview_outfit looks it up in again; both
        // need the same order.
        const hot::Hot h{Kind::Outfit, 0, k};
        if (hovers(hovered, h)) rect(canvas, 8, y0, 135, 9, colour::HOVER);
        const std::string& atlas = female ? o.atlas_female : o.atlas_male;
        // Without the atlas the row just lacks its swatch. The swatch is a 9 by 9 dark frame with
        // four lines of torso colour over three of leg colour, one pixel in from the edge.
        if (const auto c = view.assets.characters.find(atlas); c != view.assets.characters.end()) {
            rect(canvas, 9, y0, 9, 9, 0xC8080A10);
            rect(canvas, 10, y0 + 1, 7, 4, swatch(c->second, "torso"));
            rect(canvas, 10, y0 + 5, 7, 3, swatch(c->second, "upper_leg"));
        }
        text(canvas, 20, y0 + 1, outfit_name(o, lang), p.outfits.contains(o.id) ? colour::LIGHT : colour::GREY);
        // The worn outfit gets the check mark, the others their progress if there is one. Both end
        // at column 141, as the mark's largest dx is 6.
        if (p.outfit == o.id) {
            for (const auto& d : CHECK) plot(canvas, 135 + d[0], y0 + 1 + d[1], 0xFF8CDC8C);
        } else if (const auto progress = world.outfit_progress(o)) {
            text_right(canvas, 141, y0 + 1, fraction(progress->first, progress->second), colour::GREY);
        }
        zones.push_back({h, 8, y0, 135, 9});
    }
    const auto bar = scrollbar(canvas, hovered, 15, first, n);
    zones.insert(zones.end(), bar.begin(), bar.end());

    if (hovered && hovered->kind == Kind::Outfit && hovered->index < n) {
        const outfits::Outfit& o = list[hovered->index];
        // Worn is tested before owned, so the worn outfit offers taking off instead of wearing.
        const std::string_view key = p.outfit == o.id          ? "outfit_take_off"
                                     : p.outfits.contains(o.id) ? "outfit_wear"
                                                                : "outfit_unlock";
        text(canvas, 10, 61, i18n::t(lang, key), colour::GREY);
    }
    return zones;
}

// The outfit the figure shows: the hovered one, owned or not, else the worn one. A hover index
// past the end of the list also falls back to the worn outfit.
std::optional<outfits::Outfit> preview_outfit(const world::World& world, const Hovered& hovered) {
    if (hovered && hovered->kind == Kind::Outfit) {
        const std::vector<outfits::Outfit> list = world.outfits();
        if (hovered->index < list.size()) return list[hovered->index];
    }
    return world.worn_outfit();
}

// Copies the figure out of a full arena layer so that it stands at a fixed spot in the panel,
// wherever it was composed. The layer must hold ARENA_W by ARENA_H pixels of four bytes, alpha
// last.
void stand_figure(std::span<std::uint8_t> canvas, std::span<const std::uint8_t> layer) {
    std::int32_t minx = ARENA_W, maxx = -1, maxy = -1;
    const auto opaque = [&](std::int32_t u, std::int32_t v) { return layer[4 * (u + ARENA_W * v) + 3] != 0; };
    for (std::int32_t v = 0; v < ARENA_H; ++v)
        for (std::int32_t u = 0; u < ARENA_W; ++u)
            if (opaque(u, v)) {
                minx = std::min(minx, u);
                maxx = std::max(maxx, u);
                // Rows are scanned from the top, so the last one with an opaque pixel is the
                // lowest.
                maxy = v;
            }
    // A fully transparent layer has no bounds to work with and draws nothing.
    if (maxy < 0) return;
    // Puts the middle of the figure at column 152 and its lowest pixel on row 74. Bounds of 60 to
    // 80 with lowest row 70 give dx = 82 and dy = 4.
    const std::int32_t dx = 152 - (minx + maxx) / 2, dy = 74 - maxy;
    for (std::int32_t v = 0; v <= maxy; ++v)
        for (std::int32_t u = minx; u <= maxx; ++u) {
            if (!opaque(u, v)) continue;
            const std::uint8_t* p = &layer[4 * (u + ARENA_W * v)];
            // Packs the bytes with the first one lowest and alpha highest, the layout of colour
            // constants such as 0xFF8CDC8C.
            plot(canvas, u + dx, v + dy, p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24));
        }
}

namespace {

// Kept between calls, one per thread, apart from the View passed in.
thread_local figure::Composer wardrobe_composer;

}  // namespace

// Draws the hovered or worn outfit on the player's figure over a finished outfits page. The figure
// is composed into its own layer first, and stand_figure then moves it into place.
void wardrobe_preview(View& v, std::span<std::uint8_t> canvas, const world::World& w,
                      const std::optional<hot::Hot>& hovered) {
    const std::optional<outfits::Outfit> outfit = preview_outfit(w, hovered);
    const std::string atlas =
        atlas::player_atlas(v.assets, w, outfit ? std::optional<std::string>(outfit->id) : std::nullopt);
    // The time is fixed at 0, so the figure holds one still pose.
    const anim::Pose pose = anim::sample(v.assets.clips, "guard", 0.0f);
    atlas::Place place{v.assets, {v.squish, v.reach}, false, v.margin_pass, 0, v.atlas_offsets, v.swing, v.charge,
                       wardrobe_composer};
    thread_local figure::Figure fig;
    atlas::compose_atlas(place, fig, atlas, pose, 1, std::nullopt, std::nullopt, figure::HeldLook{});
    stand_figure(canvas, fig.pixels);
}

}  // namespace paint
