// Index of this file:
//   [SECTION] Texts
//   [SECTION] Widgets
//   [SECTION] Box and header
//   [SECTION] Settings pages
//   [SECTION] Panel
#include "app/menu/menu.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "app/assets/font.hpp"
#include "app/assets/i18n.hpp"
#include "app/paint/paint.hpp"
#include "app/assets/text_keys.hpp"
#include "app/paint/view.hpp"
#include "sim/base/fmath.hpp"
#include "sim/base/utf8.hpp"
#include "sim/profile/economy.hpp"

namespace paint {

using hot::Kind;
using hot::Zone;

// =================================================================================================
// [SECTION] Texts
// =================================================================================================

namespace {
// The list that text() also records into, or null when nothing is recorded. It is per thread, so a
// log on one thread does not see another's drawing.
thread_local std::vector<DrawnText>* text_log = nullptr;
}  // namespace

// Recording lasts as long as this object, and `into` must outlive it because only its address is
// kept. Use one at a time per thread: a second one takes over the pointer, and the first
// destructor to run ends recording altogether.
TextLog::TextLog(std::vector<DrawnText>& into) { text_log = &into; }
TextLog::~TextLog() { text_log = nullptr; }

// The one place in this menu code that calls font::draw; text_right and text_row go through it, so
// a TextLog sees their texts too. The log gets its own copy of the string, since the view may
// point at a temporary.
void text(std::span<std::uint8_t> canvas, std::int32_t x, std::int32_t y, std::string_view s, std::uint32_t colour) {
    font::draw(canvas, ARENA_W, ARENA_H, x, y, s, colour);
    if (text_log) text_log->push_back({x, y, std::string(s), colour});
}

void text_right(std::span<std::uint8_t> canvas, std::int32_t right, std::int32_t y, std::string_view s,
                std::uint32_t colour) {
    const std::int32_t w = font::width(s);
    // The text's last pixel column lands on `right` itself: a width of 5 with right = 158 starts
    // at 154 and covers 154 to 158. An empty width starts at `right`.
    text(canvas, w > 0 ? right - w + 1 : right, y, s, colour);
}

std::string fraction(std::uint64_t a, std::uint64_t b) { return std::to_string(a) + "/" + std::to_string(b); }

void price_right(std::span<std::uint8_t> canvas, std::int32_t right, std::int32_t y, money::u128 price,
                 money::u128 coins) {
    // Having exactly the price counts as enough, so equal amounts show the bright gold.
    text_right(canvas, right, y, short_price(price), coins >= price ? colour::GOLD : colour::DIM_GOLD);
}

namespace {

std::string joined(std::string_view a, std::string_view b) {
    std::string out(a);
    out += ' ';
    out += b;
    return out;
}

// round(v) as a signed 32-bit value, saturating; not-a-number gives 0.
std::int32_t round_i32(float v) {
    // Tested first because comparisons with not-a-number are false, so the limits below would let
    // it through to the cast.
    if (std::isnan(v)) return 0;
    // Done in double, which holds both 32-bit limits exactly; float would round 2147483647 up to
    // 2147483648.
    const double r = fmath::round(static_cast<double>(v));
    if (r >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (r <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

// Picks the languages for which menu_page uses its two-column layout with taller rows.
bool cjk(profile::Lang l) { return l == profile::Lang::Ja || l == profile::Lang::Zh || l == profile::Lang::Ko; }

// Indexed by the number of the corner, so the order must follow profile::Corner. The assertion
// checks the count and not the order.
constexpr std::array<std::string_view, 4> CORNER_KEYS = {"corner_br", "corner_bl", "corner_tr", "corner_tl"};
static_assert(CORNER_KEYS.size() == 4);

// The mask keeps the index within the four keys whatever value the corner holds.
std::string_view corner_key(profile::Corner c) { return CORNER_KEYS[static_cast<std::size_t>(c) & 3]; }

}  // namespace

// =================================================================================================
// [SECTION] Widgets
// =================================================================================================

bool hovers(const Hovered& hovered, Kind kind) { return hovered && hovered->kind == kind; }
// Compares the whole Hot, index included. Zones that share a kind, such as the goods rows or the
// volume sliders, need this one; by kind alone they would light up together.
bool hovers(const Hovered& hovered, const hot::Hot& h) { return hovered && *hovered == h; }

// Draws the two arrows, the track and the thumb, and returns the up zone and then the down zone.
// Both zones are returned even when an arrow is disabled; that shows only in its colour and in the
// missing highlight. The caller passes the list's top as y and keeps the scroll position itself.
std::array<Zone, 2> scrollbar(std::span<std::uint8_t> canvas, const Hovered& hovered, std::int32_t y,
                              std::uint64_t scroll, std::uint64_t count) {
    // The highest scroll position, with a short list giving 0 instead of an unsigned wrap-around.
    const std::uint64_t max = count < LIST_ROWS ? 0 : count - LIST_ROWS;
    struct Arrow {
        Kind kind;
        std::int32_t top;
        bool enabled;
        bool up;
    };
    const std::array<Arrow, 2> arrows = {{{Kind::ScrollUp, y, scroll != 0, true},
                                          {Kind::ScrollDown, y + 38, scroll < max, false}}};
    std::array<Zone, 2> zones;
    for (std::size_t i = 0; i < arrows.size(); ++i) {
        const Arrow& a = arrows[i];
        if (a.enabled && hovers(hovered, a.kind)) rect(canvas, 161, a.top, 9, 7, colour::HOVER);
        const std::uint32_t c = a.enabled ? colour::LIGHT : colour::DARK;
        // Three rows widening away from the tip: 1, 3 and 5 pixels.
        for (std::int32_t r = 0; r < 3; ++r) {
            // The up arrow's tip is its top line and the down arrow's its bottom one. With top =
            // 15, up fills rows 17, 18 and 19 with 1, 3 and 5 pixels, and down fills 19, 18 and
            // 17.
            const std::int32_t row = a.up ? a.top + 2 + r : a.top + 4 - r;
            rect(canvas, 165 - r, row, 1 + 2 * r, 1, c);
        }
        zones[i] = {{a.kind}, 161, a.top, 9, 7};
    }
    // The track covers y + 8 to y + 36, which leaves one free row between it and either arrow
    // zone.
    rect(canvas, 165, y + 8, 1, 29, colour::DARK);
    // The thumb appears only when there is something to scroll. The test also keeps max above 0
    // for the division below.
    if (count > LIST_ROWS) {
        // The thumb shrinks as the list grows but stays at least 3 pixels long: 20 entries give
        // 145 / 20 = 7, and 60 entries would give 2 and are raised to 3.
        const std::int32_t len = static_cast<std::int32_t>(std::max<std::uint64_t>(145 / count, 3));
        const std::uint64_t s = std::min(scroll, max);
        // Spreads the positions over the free part of the track. With a thumb of 7 there are 22
        // free pixels, so position 0 gives 0 and the last position gives 22, flush with the
        // track's end.
        const std::int32_t off = static_cast<std::int32_t>(s * static_cast<std::uint64_t>(29 - len) / max);
        rect(canvas, 164, y + 8 + off, 3, len, colour::GOLD_LINE);
    }
    return zones;
}

// Draws the two tabs that link pages 2 and 3 and returns their zones. The current tab gets a zone
// as well, so clicking it is reported like the other.
std::array<Zone, 2> shop_tabs(std::span<std::uint8_t> canvas, profile::Lang lang, std::uint8_t page,
                              const Hovered& hovered) {
    struct Tab {
        std::string_view key;
        Kind kind;
        std::uint8_t page;
    };
    constexpr std::array<Tab, 2> TABS = {{{"stats", Kind::StatsTab, 2}, {"combos", Kind::CombosTab, 3}}};
    std::array<Zone, 2> zones;
    for (std::size_t i = 0; i < TABS.size(); ++i) {
        const Tab& t = TABS[i];
        // The tabs start at 8 and 72; at 62 wide that leaves a gap of two pixels.
        const std::int32_t x = 8 + 64 * static_cast<std::int32_t>(i);
        const bool active = page == t.page;
        // The active colour is chosen before the hover colour, so the current tab does not change
        // under the pointer.
        rect(canvas, x, 12, 62, 10, active ? 0xFF343860 : hovers(hovered, t.kind) ? colour::HOVER : 0xFF242030);
        if (active) rect(canvas, x, 21, 62, 1, colour::GOLD_LINE);
        const std::string_view label = i18n::t(lang, t.key);
        text(canvas, x + (62 - text_keys::ink_width(label)) / 2, 13, label, active ? colour::TITLE : colour::LIGHT);
        zones[i] = {{t.kind}, x, 12, 62, 10};
    }
    return zones;
}

// One clickable line of text. An inactive row is drawn in the caller's colour but gets no
// highlight and no zone, so it cannot be hit; greying it out is up to the caller.
void text_row(const Hovered& hovered, std::vector<Zone>& zones, std::span<std::uint8_t> canvas, const Zone& zone,
              std::string_view s, std::uint32_t colour, bool active) {
    if (active && hovers(hovered, zone.hot)) rect(canvas, zone.x, zone.y, zone.w, zone.h, colour::HOVER);
    text(canvas, zone.x + 2, zone.y + 1, s, colour);
    if (active) zones.push_back(zone);
}

// Finds the most frequent colour in a body part's image, to stand for the whole part in a small
// swatch. A part that is missing or fully transparent gives grey.
std::uint32_t swatch(const art::Character& character, std::string_view part) {
    const auto found = character.sprites.find(part);
    if (found == character.sprites.end()) return colour::GREY;
    const art::Image& img = found->second.image;
    struct Seen {
        std::uint32_t rgb;
        std::uint32_t count;
    };
    // `seen` keeps the colours in the order they first appear and `at` finds a colour's place in
    // it. The order matters because it settles ties below.
    std::vector<Seen> seen;
    std::map<std::uint32_t, std::size_t> at;
    const std::size_t n = img.pixels.size() / 4;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* p = &img.pixels[i * 4];
        if (p[3] == 0) continue;
        // Alpha is left out of the key, so pixels of one colour with different transparency count
        // together.
        const std::uint32_t rgb = p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16);
        // seen.size() is the place the new colour is about to get, so the push must follow before
        // anything else is added.
        const auto [it, fresh] = at.try_emplace(rgb, seen.size());
        if (fresh) seen.push_back({rgb, 0});
        ++seen[it->second].count;
    }
    const Seen* best = nullptr;
    // On equal counts the colour that appeared later wins: counts of 5, 7 and 7 give the third.
    // The result therefore does not depend on the map's order.
    for (const Seen& s : seen)
        if (!best || s.count >= best->count) best = &s;
    // The colour is made fully opaque, since alpha was dropped while counting.
    return best ? 0xFF000000u | best->rgb : colour::GREY;
}

// Moves the scroll position of the list on `page` by delta and keeps it within that list; pages
// without a list are left as they are. The number of outfits is passed in because it depends on
// the world, unlike the combo catalogue and the goods.
void scroll(Scrolls& scrolls, std::uint8_t page, std::int32_t delta, std::uint64_t outfit_count) {
    const auto moved = [delta](std::uint64_t pos, std::uint64_t max) {
        // The position is capped before it becomes signed, so adding a 32-bit delta cannot
        // overflow 64 bits. Position 2 with delta -5 gives -3, which the clamp turns into 0.
        const std::int64_t p = static_cast<std::int64_t>(std::min<std::uint64_t>(pos, 0x7FFFFFFF)) + delta;
        return static_cast<std::uint64_t>(std::clamp<std::int64_t>(p, 0, static_cast<std::int64_t>(max)));
    };
    // The same limit as in scrollbar: a list shorter than the window cannot scroll.
    const auto rows_less = [](std::uint64_t n) { return n < LIST_ROWS ? 0 : n - LIST_ROWS; };
    switch (page) {
        case 3: scrolls.combos = moved(scrolls.combos, rows_less(combos::catalog().size())); break;
        case 6: scrolls.items = moved(scrolls.items, items::GOOD_COUNT - LIST_ROWS); break;
        case 7: scrolls.outfits = moved(scrolls.outfits, rows_less(outfit_count)); break;
        default: break;
    }
}

// =================================================================================================
// [SECTION] Box and header
// =================================================================================================

namespace {

// Page 8 is not listed because draw_panel returns before the header for it; page 1 gets its title
// from the default.
std::string_view title_key(std::uint8_t page) {
    switch (page) {
        case 2:
        case 3: return "shop";
        case 4: return "sound";
        case 5: return "lang";
        case 6: return "items";
        case 7: return "outfits";
        case 9: return "position";
        default: return "menu";
    }
}

void box(std::span<std::uint8_t> canvas, std::uint8_t page) {
    // The background is slightly translucent, and a little less so on page 8.
    rect(canvas, 4, 2, 167, 76, page == 8 ? 0xF01C1824 : 0xEB1C1824);
    rect(canvas, 4, 2, 167, 1, colour::GOLD_LINE);
    rect(canvas, 4, 77, 167, 1, colour::GOLD_LINE);
}

// Draws the title, the coins, the closing cross and the language flag, and adds the zones for the
// last two. The coin amount is placed from its right edge, so a longer number grows to the left,
// towards the title.
void header(const MenuView& view, std::span<std::uint8_t> canvas, const world::World& world, std::uint8_t page,
            const Hovered& hovered, std::vector<Zone>& zones) {
    const profile::Lang lang = world.profile.options.lang;
    text(canvas, 8, 4, i18n::t(lang, title_key(page)), colour::TITLE);

    const std::string coins = short_price(world.profile.coins.v);
    const std::int32_t w = text_keys::ink_width(coins);
    // The third coin image is used, so both the list and its frames are checked; without it the
    // amount stands alone.
    if (view.assets.coins.size() > 2 && !view.assets.coins[2].frames.empty()) {
        const art::Image& icon = view.assets.coins[2].frames[0];
        // The icon ends one pixel before the amount, which starts at 135 - w.
        blit(canvas, icon, 134 - w - icon.width, 5, 100);
    }
    text(canvas, 135 - w, 4, coins, colour::GOLD);

    text(canvas, 156, 4, "X", colour::CROSS);
    zones.push_back({{Kind::Close}, 152, 3, 14, 9});

    // Drawn before the flag so that the highlight lies behind it.
    if (hovers(hovered, Kind::LangPage)) rect(canvas, 136, 3, 13, 10, colour::HOVER);
    if (const auto flag = view.assets.flags.find(lang); flag != view.assets.flags.end())
        blit(canvas, flag->second, 138, 5, 100);
    rect(canvas, 137, 4, 11, 1, colour::GOLD_LINE);
    // Added even when the language has no flag image, so the language page stays reachable.
    zones.push_back({{Kind::LangPage}, 136, 3, 13, 10});
}

// =================================================================================================
// [SECTION] Settings pages
// =================================================================================================

void prestige_page(const MenuView& view, std::span<std::uint8_t> canvas, const world::World& world,
                   const Hovered& hovered, std::vector<Zone>& zones) {
    // The prestige page brings its own text and buttons, as it is drawn without the header. The
    // translated text may hold "{pct}" more than once or not at all.
    std::string s(i18n::t(world.profile.options.lang, "prestige"));
    const std::string pct = std::to_string(economy::prestige_percent(world.profile));
    // The search resumes behind the inserted number; "{pct}" is the five characters being
    // replaced.
    for (std::size_t at = s.find("{pct}"); at != std::string::npos; at = s.find("{pct}", at + pct.size()))
        s.replace(at, 5, pct);
    const std::vector<std::string> lines = text_keys::wrap(s, 160);
    // Centres each line in the 167-pixel box. Lines are 8 pixels apart from row 6, so the seventh
    // starts at 54 and an eighth, at 62, would reach the buttons at 66.
    for (std::size_t i = 0; i < lines.size(); ++i)
        text(canvas, 4 + (167 - text_keys::ink_width(lines[i])) / 2, 6 + 8 * static_cast<std::int32_t>(i), lines[i],
             0xFFD8E4EC);

    rect(canvas, 59, 66, 24, 10, hovers(hovered, Kind::ConfirmPrestige) ? 0xFFDC3CC8 : 0xFFAA2896);
    rect(canvas, 91, 66, 24, 10, hovers(hovered, Kind::Close) ? 0xFF363CAA : 0xFF2C3078);
    const art::Image& icon = view.assets.ui_prestige;
    blit(canvas, icon, 59 + (24 - icon.width) / 2, 66 + (10 - icon.height) / 2, 100);
    text(canvas, 100, 67, "X", colour::CROSS);
    zones.push_back({{Kind::ConfirmPrestige}, 59, 66, 24, 10});
    // Refusing uses the same Close kind as the header's cross, which this page does not have.
    zones.push_back({{Kind::Close}, 91, 66, 24, 10});
}

struct SettingRow {
    std::string_view label;
    Kind kind;
};
// Row i shows the label here beside values[i] in menu_page, so both must keep the same order. The
// assertion guards the count, not the order; swapping rows in one place would put values beside
// the wrong labels.
constexpr std::array<SettingRow, 6> SETTINGS = {{
    {"scale", Kind::Scale},
    {"opacity", Kind::Opacity},
    {"sound", Kind::SoundPage},
    {"position", Kind::PositionPage},
    {"pause", Kind::Pause},
    {"character", Kind::Body},
}};
static_assert(SETTINGS.size() == 6);

std::string_view on_off(profile::Lang lang, bool on) { return i18n::t(lang, on ? "on" : "off"); }

// Draws the settings rows, the stage, the frame rate and the quit button in one of two layouts.
// Both push the same kinds of zones in the same order, and only the places and sizes differ.
void menu_page(std::span<std::uint8_t> canvas, const world::World& world, const Hovered& hovered,
               std::vector<Zone>& zones) {
    const profile::Options& o = world.profile.options;
    const profile::Lang lang = o.lang;
    // In the order of SETTINGS; opacity is shown as a percentage, so 0.85 becomes 85.
    const std::array<std::string, 6> values = {
        std::to_string(o.scale),
        std::to_string(round_i32(o.opacity * 100.0f)),
        std::string(on_off(lang, o.sound)),
        std::string(i18n::t(lang, corner_key(world.position.corner))),
        std::string(on_off(lang, o.paused)),
        std::string(i18n::t(lang, world.profile.body == fighter::BodyKind::Female ? "female" : "male")),
    };
    const std::string stage = joined(i18n::t(lang, "stage"), std::to_string(world.stage));
    const std::string fps = joined(i18n::t(lang, "fps"), std::to_string(o.fps));
    const std::string_view quit = i18n::t(lang, "quit");
    const bool two_columns = cjk(lang);

    if (two_columns) text(canvas, 8, 66, stage, 0xFF8CB0C8);
    for (std::size_t i = 0; i < SETTINGS.size(); ++i) {
        const std::int32_t n = static_cast<std::int32_t>(i);
        // Two columns take four rows in the first and the rest in the second. Row 5 then has c = 1
        // and r = 1 and lands at (86, 27); in one column it lands at (6, 52).
        const std::int32_t c = two_columns ? n / 4 : 0, r = two_columns ? n % 4 : n;
        const std::int32_t x = 6 + 80 * c, y = two_columns ? 15 + 12 * r : 12 + 8 * r;
        const std::int32_t fill_w = two_columns ? 78 : 96, h = two_columns ? 10 : 8;
        if (hovers(hovered, SETTINGS[i].kind)) rect(canvas, x, y, fill_w, h, colour::HOVER);
        text(canvas, x + 2, y + 1, joined(i18n::t(lang, SETTINGS[i].label), values[i]), colour::LIGHT);
        zones.push_back({{SETTINGS[i].kind}, x, y, 78, h});
    }
    // With one column the stage and frame rate fit to the right of the rows. With two columns that
    // space is taken, so they move to the bottom line beside quit.
    if (!two_columns) {
        text(canvas, 114, 13, stage, 0xFF8CB0C8);
        if (hovers(hovered, Kind::Fps)) rect(canvas, 112, 21, 56, 8, colour::HOVER);
        text(canvas, 114, 22, fps, colour::LIGHT);
        zones.push_back({{Kind::Fps}, 112, 21, 56, 8});
    } else {
        if (hovers(hovered, Kind::Fps)) rect(canvas, 60, 65, 50, 10, colour::HOVER);
        text(canvas, 62, 66, fps, colour::LIGHT);
        zones.push_back({{Kind::Fps}, 60, 65, 50, 10});
    }
    const std::int32_t quit_y = two_columns ? 65 : 68;
    if (hovers(hovered, Kind::Quit)) rect(canvas, 112, quit_y, 56, 8, 0xFF2C3078);
    text(canvas, 114, quit_y + 1, quit, 0xFFC4D2FF);
    zones.push_back({{Kind::Quit}, 112, quit_y, 56, 8});
}

// Shared by the sound and language pages; the position page draws its own back row at another
// place.
void back_button(std::span<std::uint8_t> canvas, profile::Lang lang, const Hovered& hovered, std::vector<Zone>& zones) {
    if (hovers(hovered, Kind::Back)) rect(canvas, 86, 15, 40, 8, colour::HOVER);
    text(canvas, 88, 16, i18n::t(lang, "back"), colour::CROSS);
    zones.push_back({{Kind::Back}, 86, 15, 42, 8});
}

void sound_page(std::span<std::uint8_t> canvas, const world::World& world, const Hovered& hovered,
                std::vector<Zone>& zones) {
    const profile::Options& o = world.profile.options;
    back_button(canvas, o.lang, hovered, zones);
    if (hovers(hovered, Kind::SoundToggle)) rect(canvas, 8, 15, 70, 8, colour::HOVER);
    text(canvas, 10, 16, on_off(o.lang, o.sound), colour::LIGHT);
    zones.push_back({{Kind::SoundToggle}, 8, 15, 70, 8});

    constexpr std::array<std::string_view, 4> LABELS = {"vol_master", "vol_attacks", "vol_coins", "vol_ui"};
    // Parallel to LABELS. The channel number c is also the index in the slider and play zones, so
    // a change of order here changes what those zones mean.
    const std::array<float, 4> volumes = {o.vol_master, o.vol_attacks, o.vol_coins, o.vol_ui};
    for (std::uint8_t c = 0; c < 4; ++c) {
        const std::int32_t y = 28 + 12 * c;
        text(canvas, 8, y, i18n::t(o.lang, LABELS[c]), colour::LIGHT);
        // Not-a-number is caught separately because std::clamp would hand it back unchanged.
        const float v = std::isnan(volumes[c]) ? 0.0f : std::clamp(volumes[c], 0.0f, 1.0f);
        // At least one pixel is filled, so a silent channel still shows where its bar starts. A
        // volume of 0.5 fills 43 of the 86 pixels.
        const std::int32_t n = std::max(round_i32(v * 86.0f), 1);
        rect(canvas, 58, y, 86, 7, 0xFF0E1018);
        rect(canvas, 58, y, n, 7, 0xFF48B0E8);
        const hot::Hot slider{Kind::Volume, c};
        // The hover shows in the bar's top line alone, drawn after the fill so that it stays
        // visible at full volume.
        rect(canvas, 58, y, 86, 1, hovers(hovered, slider) ? 0xFF8CD6FF : 0xFF283A5A);
        zones.push_back({slider, 58, y, 86, 7});
        const hot::Hot play{Kind::Audition, c};
        rect(canvas, 148, y, 11, 8, hovers(hovered, play) ? 0xFF60C4E8 : 0xFF306096);
        // A bar of four pixels and a smaller block to its right form the play symbol.
        rect(canvas, 152, y + 2, 1, 4, 0xFF101424);
        rect(canvas, 153, y + 3, 2, 2, 0xFF101424);
        zones.push_back({play, 148, y, 11, 8});
    }
}

void language_page(const MenuView& view, std::span<std::uint8_t> canvas, const world::World& world,
                   const Hovered& hovered, std::vector<Zone>& zones) {
    const profile::Lang current = world.profile.options.lang;
    back_button(canvas, current, hovered, zones);
    for (std::uint8_t l = 0; l < profile::LANG_COUNT; ++l) {
        // Five flags to a row: language 7 is third in the second row, at (84, 52).
        const std::int32_t x = 24 + 30 * (l % 5), y = 32 + 20 * (l / 5);
        const hot::Hot h{Kind::Language, l};
        // The current language keeps its frame while hovered, so the selection stays visible.
        if (static_cast<std::uint8_t>(current) == l)
            rect(canvas, x, y, 13, 10, 0xFF8CD6FF);
        else if (hovers(hovered, h))
            rect(canvas, x, y, 13, 10, colour::HOVER);
        // A language without a flag image still gets its zone and can be chosen.
        if (const auto flag = view.assets.flags.find(static_cast<profile::Lang>(l)); flag != view.assets.flags.end())
            blit(canvas, flag->second, x + 2, y + 2, 100);
        zones.push_back({h, x, y, 13, 10});
    }
}

// The text without its last code point.
void drop_last(std::string& s) {
    // Steps back over the continuation bytes and then drops the lead byte before them. For a
    // one-byte letter followed by a two-byte one, n goes from 3 to 2 and one byte is left. An
    // empty string stays empty.
    std::size_t n = s.size();
    while (n > 0 && utf8::is_continuation(static_cast<unsigned char>(s[n - 1]))) --n;
    s.resize(n > 0 ? n - 1 : 0);
}

std::size_t code_points(std::string_view s) {
    std::size_t n = 0;
    // Counts the bytes that start a code point, by adding 1 for those that are not continuation
    // bytes.
    for (char c : s) n += !utf8::is_continuation(static_cast<unsigned char>(c));
    return n;
}

// Draws the window position settings. Monitor, corner and margin apply to a fixed position, so
// with a custom one they are dimmed and get no zones, and the drag bar appears instead.
void position_page(std::span<std::uint8_t> canvas, const world::World& world, const Hovered& hovered,
                   std::vector<Zone>& zones) {
    const profile::Lang lang = world.profile.options.lang;
    const device::Position& p = world.position;
    text_row(hovered, zones, canvas, {{Kind::Custom}, 6, 15, 118, 9}, joined(i18n::t(lang, "custom"), on_off(lang, p.custom)),
             colour::LIGHT, true);
    text_row(hovered, zones, canvas, {{Kind::Back}, 128, 15, 38, 9}, i18n::t(lang, "back"), colour::CROSS, true);

    const bool fixed = !p.custom;
    const std::uint32_t dim = fixed ? colour::LIGHT : 0xFF6C707C;
    // No stored monitor is shown as the automatic choice.
    std::string name = p.monitor ? *p.monitor : std::string(i18n::t(lang, "monitor_auto"));
    const std::string_view monitor = i18n::t(lang, "monitor");
    std::string row = joined(monitor, name);
    // Shortens the monitor name by one code point at a time until the row fits 154 pixels, the
    // row's 158 less 2 on either side. The whole row is measured again after each cut. It stops at
    // one code point, so a very long label can still run over.
    while (text_keys::ink_width(row) > 154 && code_points(name) >= 2) {
        drop_last(name);
        row = joined(monitor, name);
    }
    text_row(hovered, zones, canvas, {{Kind::Monitor}, 6, 26, 158, 9}, row, dim, fixed);
    text_row(hovered, zones, canvas, {{Kind::Corner}, 6, 36, 158, 9},
             joined(i18n::t(lang, "corner"), i18n::t(lang, corner_key(p.corner))), dim, fixed);
    text_row(hovered, zones, canvas, {{Kind::Margin}, 6, 46, 158, 9},
             joined(i18n::t(lang, "margin"), std::to_string(p.margin)), dim, fixed);
    // Stays active in both modes, unlike the three rows above it.
    text_row(hovered, zones, canvas, {{Kind::OnTop}, 6, 56, 158, 9},
             joined(i18n::t(lang, "ontop"), on_off(lang, p.always_on_top)), colour::LIGHT, true);
    // Offered only with a custom position, the mode in which the monitor, corner and margin rows
    // have no zones.
    if (p.custom) {
        rect(canvas, 6, 66, 158, 9, hovers(hovered, Kind::Drag) ? 0xFF345478 : 0xFF283A54);
        rect(canvas, 6, 66, 158, 1, colour::GOLD_LINE);
        const std::string_view drag = i18n::t(lang, "drag");
        text(canvas, 6 + (158 - text_keys::ink_width(drag)) / 2, 67, drag, colour::TITLE);
        zones.push_back({{Kind::Drag}, 6, 66, 158, 9});
    }
}

void append(std::vector<Zone>& zones, const std::vector<Zone>& more) { zones.insert(zones.end(), more.begin(), more.end()); }

}  // namespace

// =================================================================================================
// [SECTION] Panel
// =================================================================================================

std::vector<Zone> draw_panel(const MenuView& view, std::span<std::uint8_t> canvas, const world::World& world,
                             std::uint8_t page, const Hovered& hovered) {
    // The zones gather in drawing order: the header's first and then the page's. The box goes
    // first because it is the background the rest is drawn on.
    std::vector<Zone> zones;
    box(canvas, page);
    // The prestige page uses the full box and skips the header, so its own buttons are its only
    // zones.
    if (page == 8) {
        prestige_page(view, canvas, world, hovered, zones);
        return zones;
    }
    header(view, canvas, world, page, hovered, zones);
    switch (page) {
        case 1: menu_page(canvas, world, hovered, zones); break;
        case 2: append(zones, stats_tab(canvas, world, hovered)); break;
        case 3: append(zones, combos_tab(view, canvas, world, hovered)); break;
        case 4: sound_page(canvas, world, hovered, zones); break;
        case 5: language_page(view, canvas, world, hovered, zones); break;
        case 6: append(zones, items_page(view, canvas, world, hovered)); break;
        case 7: append(zones, outfits_page(view, canvas, world, hovered)); break;
        case 9: position_page(canvas, world, hovered, zones); break;
        // An unknown page number still gets the box and header, so it can be closed.
        default: break;
    }
    return zones;
}

std::vector<Zone> View::panel(std::span<std::uint8_t> canvas, const world::World& w, std::uint8_t page,
                              const std::optional<hot::Hot>& hovered) {
    // The View's scroll positions are copied into the MenuView in the order combos, items,
    // outfits. Drawing works on this copy, so the pages' limits on it do not change what the View
    // stores.
    const MenuView view{assets, {combo_scroll, items_scroll, outfit_scroll}, items_order};
    std::vector<Zone> zones = draw_panel(view, canvas, w, page, hovered);
    // Comes after the panel because the figure is drawn over it; the other order would let the box
    // cover it.
    if (page == 7) wardrobe_preview(*this, canvas, w, hovered);
    return zones;
}

// Copies the three positions out, lets the free function move the one for this page and writes
// them back. The outfit limit comes from outfit_count, which must match the list being shown. The
// paint:: prefix is needed because this method hides the free function's name.
void View::scroll(std::uint8_t page, std::int32_t delta) {
    Scrolls s{combo_scroll, items_scroll, outfit_scroll};
    paint::scroll(s, page, delta, outfit_count);
    combo_scroll = s.combos;
    items_scroll = s.items;
    outfit_scroll = s.outfits;
}

// Page 3 is the combos tab.
void View::scroll_combos(std::int32_t delta) { scroll(3, delta); }

}  // namespace paint
