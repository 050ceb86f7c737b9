// menu: the in-window menu, drawn straight into the arena canvas after the HUD: a dark box over the upper
// part of the arena, a header (title, coin count, language flag, close cross) and one page at a time,
// each page returning its hot zones in drawing order. The pages read the World, the loaded Assets and the
// View's scroll positions and change none of them; every action behind a zone is the host's.
//
// The module holds the widgets the pages share (the scroll bar, the shop tabs, the text row of the
// position page, an outfit's colour swatch and the scrolling rule), the box and its header, and the
// settings pages (menu, sound, language, position, prestige confirmation). The shop and wardrobe pages
// (stats, combos, items, outfits) are shop_pages.cpp. Prices in short form are `paint::short_price`.
//
// Every text comes from the language catalogs through the keys of `text_keys`; layout measures texts by
// their ink width (`text_keys::ink_width`). These functions belong to the painter, hence namespace paint.
//
// Index of this header:
//   [SECTION] Colours and texts
//   [SECTION] Widgets
//   [SECTION] Panel
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/assets/art.hpp"
#include "app/paint/hot.hpp"
#include "sim/catalog/outfits.hpp"
#include "sim/base/money.hpp"
#include "sim/world/world_state.hpp"

namespace paint {

// =================================================================================================
// [SECTION] Colours and texts
// =================================================================================================

namespace colour {
inline constexpr std::uint32_t LIGHT = 0xFFD8E4EC;      // light text; enabled arrows
inline constexpr std::uint32_t GREY = 0xFF74788C;       // locked, unaffordable labels, hints
inline constexpr std::uint32_t HOVER = 0xFF2C2846;      // hover fill of rows and buttons
inline constexpr std::uint32_t GOLD_LINE = 0xFF78B0DC;  // box edges, active tab underline, scroll thumb
inline constexpr std::uint32_t GOLD = 0xFF60C4F0;       // coins, affordable prices, "max"
inline constexpr std::uint32_t DIM_GOLD = 0xFF6074A0;   // prices the player cannot pay
inline constexpr std::uint32_t DARK = 0xFF424056;       // disabled arrows; scroll track
inline constexpr std::uint32_t TITLE = 0xFFD2ECFF;      // titles and the active tab's label
inline constexpr std::uint32_t CROSS = 0xFFD2DCFF;      // close cross, back buttons
}  // namespace colour

// Draws a text with its left edge at x and its top row at y (`font::draw` on the arena canvas).
void text(std::span<std::uint8_t> canvas, std::int32_t x, std::int32_t y, std::string_view s, std::uint32_t colour);
// Draws a text so that it ends at column `right` (by its advance width; an empty text at `right`).
void text_right(std::span<std::uint8_t> canvas, std::int32_t right, std::int32_t y, std::string_view s,
                std::uint32_t colour);

// "{a}/{b}" (levels, progress, potion stock).
std::string fraction(std::uint64_t a, std::uint64_t b);
// The short price, ending at column `right`: gold when the coins pay it, else dim gold.
void price_right(std::span<std::uint8_t> canvas, std::int32_t right, std::int32_t y, money::u128 price,
                 money::u128 coins);

// One text as the menu drew it, for checks of the layout.
struct DrawnText {
    std::int32_t x = 0, y = 0;
    std::string text;
    std::uint32_t colour = 0;
};
// While one lives, every text that `text` and `text_right` draw on this thread is also appended to the
// list (the tests and the sheet tool measure the pages with it). Not nested.
class TextLog {
public:
    explicit TextLog(std::vector<DrawnText>& into);
    ~TextLog();
    TextLog(const TextLog&) = delete;
    TextLog& operator=(const TextLog&) = delete;
};

// =================================================================================================
// [SECTION] Widgets
// =================================================================================================

using Hovered = std::optional<hot::Hot>;

// Whether the hovered place is of the kind (payload not compared), or equals the Hot.
bool hovers(const Hovered& hovered, hot::Kind kind);
bool hovers(const Hovered& hovered, const hot::Hot& h);

// Every list of the menu shows this many rows.
inline constexpr std::uint64_t LIST_ROWS = 5;

// The up and down arrows (right column, the down arrow 38 rows below y), the track between them and,
// for more than 5 entries, the thumb. Returns both arrow zones, up first, also when they cannot scroll.
std::array<hot::Zone, 2> scrollbar(std::span<std::uint8_t> canvas, const Hovered& hovered, std::int32_t y,
                                   std::uint64_t scroll, std::uint64_t count);

// The shop's two tabs, stats (active on page 2) and combos (active on page 3). Returns their zones.
std::array<hot::Zone, 2> shop_tabs(std::span<std::uint8_t> canvas, profile::Lang lang, std::uint8_t page,
                                   const Hovered& hovered);

// One row of the position page: an active row gets the hover fill when hovered and adds its zone; an
// inactive one only shows its text. The text stands at (x + 2, y + 1) of the zone.
void text_row(const Hovered& hovered, std::vector<hot::Zone>& zones, std::span<std::uint8_t> canvas,
              const hot::Zone& zone, std::string_view s, std::uint32_t colour, bool active);

// The colour of a character's part sprite ("torso", "upper_leg"): its most frequent opaque RGB (the one
// first seen last among equals), opaque; grey (0xFF74788C) without such a sprite or opaque pixel.
std::uint32_t swatch(const art::Character& character, std::string_view part);

// The scroll positions of the three lists, kept by the View.
struct Scrolls {
    std::uint64_t combos = 0;
    std::uint64_t items = 0;
    std::uint64_t outfits = 0;
};
// The list of an open page moved by delta rows and clamped: page 3 over the combo catalog, page 6 over
// the 29 goods, page 7 over `outfit_count` outfits; other pages change nothing.
void scroll(Scrolls& scrolls, std::uint8_t page, std::int32_t delta, std::uint64_t outfit_count);

// =================================================================================================
// [SECTION] Panel
// =================================================================================================

// What the menu reads of the View besides the World.
struct MenuView {
    const art::Assets& assets;
    Scrolls scrolls;
    std::span<const std::size_t> items_order;  // places 0..28 of the goods, in the items page's order
};

// Draws the box and either the prestige confirmation (page 8) or the header and the page. Returns the
// zones: page 8 its two buttons; other pages close, language, then the page's own.
std::vector<hot::Zone> draw_panel(const MenuView& view, std::span<std::uint8_t> canvas, const world::World& world,
                                  std::uint8_t page, const Hovered& hovered);

// The shop and wardrobe pages' content below the header (shop_pages.cpp); each returns its zones.
std::vector<hot::Zone> stats_tab(std::span<std::uint8_t> canvas, const world::World& world, const Hovered& hovered);
std::vector<hot::Zone> combos_tab(const MenuView& view, std::span<std::uint8_t> canvas, const world::World& world,
                                  const Hovered& hovered);
std::vector<hot::Zone> items_page(const MenuView& view, std::span<std::uint8_t> canvas, const world::World& world,
                                  const Hovered& hovered);
std::vector<hot::Zone> outfits_page(const MenuView& view, std::span<std::uint8_t> canvas, const world::World& world,
                                    const Hovered& hovered);

// The outfit the wardrobe's preview shows: the hovered one, else the worn one (or none).
std::optional<outfits::Outfit> preview_outfit(const world::World& world, const Hovered& hovered);

// Stands a composed figure (an arena-sized RGBA layer) in the wardrobe's preview: its opaque pixels are
// blended centred on column 152 with the lowest of them on row 74. A layer without such pixels draws
// nothing.
void stand_figure(std::span<std::uint8_t> canvas, std::span<const std::uint8_t> layer);

struct View;

// The wardrobe's preview: the player in guard wearing the hovered outfit, else the worn one, else none,
// stood by `stand_figure`.
void wardrobe_preview(View& view, std::span<std::uint8_t> canvas, const world::World& world,
                      const std::optional<hot::Hot>& hovered);

// The offset of the combos tab's move strip at a tick, for a strip `excess` pixels wider than its room:
// 60 ticks still, one pixel left every 3 ticks to the end, 60 still, and back.
std::int32_t strip_offset(std::int32_t excess, std::uint64_t tick);

}  // namespace paint
