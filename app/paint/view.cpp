// view: the frames of the arena painter: the environment tunings, the arena frame (`scene`), the window
// frame with its margins (`render_window`) and the finishing pass.
//
// Index of this file:
//   [SECTION] Environment tunings
//   [SECTION] Ground and platforms
//   [SECTION] Held potions and mastery dots
//   [SECTION] HUD
//   [SECTION] The arena frame
//   [SECTION] The window frame
//   [SECTION] Finishing
#include "sim/base/disk.hpp"
#include "app/paint/view.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/paint/energy.hpp"
#include "app/assets/font.hpp"
#include "app/assets/i18n.hpp"
#include "app/paint/paint.hpp"
#include "sim/base/fmath.hpp"
#include "sim/base/text.hpp"
#include "sim/profile/mastery.hpp"

namespace paint {

// =================================================================================================
// [SECTION] Environment tunings
// =================================================================================================

float unit_setting(const char* text, float fallback) {
    if (text == nullptr) return fallback;
    std::string_view s = text::trim(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size() || std::isnan(value)) return fallback;
    return std::clamp(value, 0.0f, 1.0f);
}

bool spread_setting(const char* text) { return text == nullptr || text::trim(text) != "0"; }

namespace {

// The setting's text, or null when the variable is unset (read within the expression that holds `value`).
const char* setting_text(const std::optional<std::string>& value) { return value ? value->c_str() : nullptr; }

}  // namespace

float arm_shadow_alpha() {
    static const float ALPHA = unit_setting(setting_text(disk::env_set("TAVVIK_ARM_SHADOW")), 0.25f);
    return ALPHA;
}

float glow_spread_step() {
    static const float STEP = unit_setting(setting_text(disk::env_set("TAVVIK_GLOW_FALLOFF")), 0.6f);
    return STEP;
}

bool glow_spread_on() {
    static const bool ON = spread_setting(setting_text(disk::env_set("TAVVIK_GLOW_SPREAD")));
    return ON;
}

View View::create(art::Assets assets) {
    View v;
    v.assets = std::move(assets);
    return v;
}

// =================================================================================================
// [SECTION] Ground and platforms
// =================================================================================================

namespace {

const art::TileSet* set_at(const std::vector<art::TileSet>& sets, std::uint8_t index) {
    return sets.empty() ? nullptr : &sets[index % sets.size()];
}

// How far the platforms are sunk during a ground-set change, and whether the previous set still shows.
struct Sink {
    float d = 0.0f;
    bool previous = false;
};

Sink sink_of(std::uint16_t t) {
    if (t == 0) return {};
    if (t > 60) {
        const float f = static_cast<float>(120 - static_cast<std::int32_t>(t)) / 60.0f;
        return {60.0f * f * f, true};
    }
    const float f = static_cast<float>(t) / 60.0f;
    return {60.0f * f * f, false};
}

void platforms(std::span<std::uint8_t> canvas, const View& view, const world::World& w, const Sink& sink) {
    const art::TileSet* tiles =
        set_at(view.assets.platform_sets, sink.previous ? w.prev_ground_set : w.ground_set);
    if (tiles == nullptr) return;
    for (const stage::Platform& p : w.arena.platforms) {
        if (p.raised == 0) continue;
        const auto x0 = static_cast<std::int32_t>(p.x0), x1 = static_cast<std::int32_t>(p.x1);
        blit_span(canvas, *tiles, x0, x1 - x0, p.top - sink.d, 0);
    }
}

void ground(std::span<std::uint8_t> canvas, const View& view, const world::World& w) {
    const auto& sets = view.assets.ground_sets;
    if (sets.empty()) return;
    const std::size_t cur = w.ground_set % sets.size(), prev = w.prev_ground_set % sets.size();
    const std::uint64_t seed = w.profile.ground_seed;
    const std::uint16_t t = w.fade;
    if (t == 0 || cur == prev) {
        blit_span(canvas, sets[cur], 0, ARENA_W, 11.0f, seed);
        return;
    }
    std::vector<std::uint8_t> a = arena_canvas(), b = arena_canvas();
    blit_span(a, sets[prev], 0, ARENA_W, 11.0f, seed);
    blit_span(b, sets[cur], 0, ARENA_W, 11.0f, seed);
    const float mix = std::min(static_cast<float>(120 - static_cast<std::int32_t>(t)) / 120.0f, 1.0f);
    const auto wq = static_cast<std::uint32_t>(std::max(0.0f, std::floor(mix * 256.0f)));
    const std::uint32_t wp = 256 - std::min<std::uint32_t>(wq, 256);
    for (std::int32_t y = 0; y < ARENA_H; ++y)
        for (std::int32_t x = 0; x < ARENA_W; ++x) {
            const std::size_t at = 4u * (static_cast<std::size_t>(y) * ARENA_W + x);
            const std::uint32_t p = a[at + 3] * wp, q = b[at + 3] * wq;
            if (p + q == 0) continue;
            std::uint32_t colour = std::min<std::uint32_t>((p + q) >> 8, 255) << 24;
            for (int ch = 0; ch < 3; ++ch)
                colour |= ((a[at + ch] * p + b[at + ch] * q) / (p + q)) << (8 * ch);
            plot(canvas, x, y, colour);
        }
}

// =================================================================================================
// [SECTION] Held potions and mastery dots
// =================================================================================================

void held_potions(std::span<std::uint8_t> canvas, const View& view, const world::World& w) {
    const std::array<std::pair<std::uint8_t, const art::Image*>, 4> kinds = {{
        {w.profile.potions, &view.assets.potion},
        {w.profile.energy_potions, &view.assets.potion_energy},
        {w.profile.strength_potions, &view.assets.potion_strength},
        {w.profile.speed_potions, &view.assets.potion_speed},
    }};
    std::uint8_t i = 0;  // counted in one byte: the 256th icon starts over at the left
    for (const auto& [count, image] : kinds)
        for (std::uint32_t n = 0; n < count; ++n, ++i) {
            const std::int32_t left = 5 * i + 4 - image->width / 2;
            rect(canvas, left - 1, 79, image->width + 2, image->height + 2, 0x96080A10);
            blit(canvas, *image, left, 80, 100);
        }
}

bool has_mastery(items::ItemKind k) {
    using K = items::ItemKind;
    switch (k) {
        case K::Stone: case K::Pistol: case K::Rifle: case K::LaserRifle: case K::Banana: case K::Grenade:
        case K::Boomerang:
            return false;
        default:
            return true;
    }
}

// The mastery dots and bar as they are drawn: the dots' states, the bar's filled pixels and its colour,
// into `look`; nothing (`mastery` off) without a weapon of mastery in the player's hand.
void mastery_look(const world::World& w, Backdrop& look) {
    look.mastery = false;
    look.dots.clear();
    look.bar = 0;
    look.beyond = false;
    if (w.fighters.empty() || !w.fighters[0].held || !has_mastery(w.fighters[0].held->kind)) return;
    const items::ItemKind kind = w.fighters[0].held->kind;
    const auto found = w.profile.weapon_xp.find(kind);
    const money::u128 xp = found == w.profile.weapon_xp.end() ? money::u128{0} : found->second;
    const mastery::Progress progress = mastery::progress(kind, xp);
    look.mastery = true;
    look.dots = mastery::dots(kind, xp);
    look.bar = static_cast<std::int32_t>(fmath::round(progress.fill() * 27.0f));
    look.beyond = progress.level > progress.count;
}

void mastery_dots(std::span<std::uint8_t> canvas, const Backdrop& look) {
    if (!look.mastery) return;
    const std::vector<std::uint8_t>& states = look.dots;
    const auto n = static_cast<std::int32_t>(states.size());
    const std::int32_t first_x = 80 + (32 - 3 * n) / 2;

    // The outline: every free pixel touching a dot or the bar. The grid has a one-pixel border so that
    // occupied pixels just off the canvas still outline their neighbours on it.
    constexpr std::int32_t GW = ARENA_W + 2, GH = ARENA_H + 2;
    std::array<std::uint8_t, GW * GH> taken{};
    const auto take = [&](std::int32_t x, std::int32_t y) {
        if (x >= -1 && y >= -1 && x <= ARENA_W && y <= ARENA_H) taken[(y + 1) * GW + (x + 1)] = 1;
    };
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t k = 0; k < 4; ++k) take(first_x + 3 * i + k % 2, 82 + k / 2);
    for (std::int32_t x = 82; x <= 108; ++x) take(x, 85);
    // Only rows 81..86 and the columns around the dots and the bar can touch them.
    const std::int32_t x_lo = std::max(std::min(first_x, 82) - 1, 0);
    const std::int32_t x_hi = std::min(std::max(first_x + 3 * n, 109) + 1, ARENA_W);
    for (std::int32_t y = 81; y <= 86; ++y)
        for (std::int32_t x = x_lo; x < x_hi; ++x) {
            if (taken[(y + 1) * GW + (x + 1)]) continue;
            bool near = false;
            for (std::int32_t dy = -1; dy <= 1 && !near; ++dy)
                for (std::int32_t dx = -1; dx <= 1 && !near; ++dx) near = taken[(y + 1 + dy) * GW + (x + 1 + dx)] != 0;
            if (near) plot(canvas, x, y, 0x96080A10);
        }

    static constexpr std::array<std::array<std::uint32_t, 4>, 3> DOT = {{
        {0xFF9B8C8C, 0xFF686060, 0xFF686060, 0xFF3A3333},
        {0xFF5AE4FF, 0xFF30A3BA, 0xFF30A3BA, 0xFF006A80},
        {0xFFFFA05A, 0xFFBA6B30, 0xFFBA6B30, 0xFF803600},
    }};
    for (std::int32_t i = 0; i < n; ++i) {
        const auto& c = DOT[std::min<std::uint8_t>(states[i], 2)];
        for (std::int32_t k = 0; k < 4; ++k) plot(canvas, first_x + 3 * i + k % 2, 82 + k / 2, c[k]);
    }
    for (std::int32_t x = 82; x <= 108; ++x) {
        std::uint8_t* px = canvas.data() + 4u * (85u * ARENA_W + x);
        px[0] = 0x34, px[1] = 0x2E, px[2] = 0x2C, px[3] = 0xFF;
    }
    if (look.bar > 0) rect(canvas, 82, 85, look.bar, 1, look.beyond ? 0xFFBA6B30 : 0xFF30A3BA);
}

// =================================================================================================
// [SECTION] HUD
// =================================================================================================

struct Button {
    hot::Kind kind;
    const art::Image* image;
    std::int32_t x;
    std::string_view label;  // the tooltip's key; empty: none
};

bool is_kind(const std::optional<hot::Hot>& h, hot::Kind k) { return h && h->kind == k; }

// The ink width of a text: its advance width less the blank column after the last glyph.
std::int32_t ink_width(std::string_view text) {
    const std::int32_t w = font::width(text);
    return w > 0 ? w - 1 : 0;
}

}  // namespace

// =================================================================================================
// [SECTION] The arena frame
// =================================================================================================

Frame View::scene(const world::World& w, std::uint8_t page, const std::optional<hot::Hot>& hovered, bool pressed) {
    Frame frame{arena_canvas(), {}, {}};
    scene_into(frame, w, page, hovered, pressed);
    return frame;
}

namespace {

// The caches a frame refreshes: the number of outfits offered and the order of the items page.
void refresh_caches(View& v, const world::World& w, std::uint8_t page, const std::optional<hot::Hot>& hovered) {
    v.outfit_count = outfit_count_of(w);
    if (page == PAGE_ITEMS) {
        const bool scrolling = is_kind(hovered, hot::Kind::ScrollUp) || is_kind(hovered, hot::Kind::ScrollDown) ||
                               is_kind(hovered, hot::Kind::BuyGood);
        if (!(scrolling && v.items_order.size() == 29)) v.items_order = items_order_of(w);
    } else {
        v.items_order.clear();
    }
}

// What lies beneath the fighters and items in front: the platforms, what sinks or rises behind the
// ground strip, the strip, the potions held and the mastery dots.
void paint_under(View& v, std::span<std::uint8_t> canvas, const world::World& w) {
    const Sink sink = sink_of(w.fade);
    platforms(canvas, v, w, sink);
    if (sink.d > 0.0f) std::fill(canvas.begin() + 4u * 77 * ARENA_W, canvas.end(), std::uint8_t{0});

    v.fighters_at(canvas, w, true, 0);
    v.ground_items(canvas, w.items, true);
    ground(canvas, v, w);
    held_potions(canvas, v, w);
    Backdrop look;
    mastery_look(w, look);
    mastery_dots(canvas, look);
}

// The fighters, items, coins and effects in front of the ground strip.
void paint_front(View& v, std::span<std::uint8_t> canvas, const world::World& w) {
    v.ground_items(canvas, w.items, false);
    v.front_layer(canvas, w);
}

// Drawn over everything else, with the frame's zones: the coins' zones, the HUD buttons, the paused
// note, the open menu page, the debug rows and the tooltip.
void paint_over(View& v, std::span<std::uint8_t> canvas, std::vector<hot::Zone>& zones, const world::World& w,
                std::uint8_t page, const std::optional<hot::Hot>& hovered, bool pressed) {
    for (const world::GroundCoin& c : w.coins) {
        if (!world::is_coin(c)) continue;
        const float bottom = std::floor(c.y + 6.0f), top = std::ceil(c.y - 4.0f);
        const float left = std::ceil(c.x - 5.5f), right = std::floor(c.x + 4.5f);
        const auto i32 = [](float v) { return std::isnan(v) ? -1000000 : static_cast<std::int32_t>(std::clamp(v, -1e6f, 1e6f)); };
        zones.push_back({{hot::Kind::Coin}, i32(left), arena_row(i32(bottom)), i32(right) - i32(left) + 1,
                         i32(bottom) - i32(top) + 1});
    }

    const art::Assets& assets = v.assets;
    const std::array<Button, 5> buttons = {{
        {hot::Kind::PrestigeButton, &assets.ui_prestige, 113, ""},
        {hot::Kind::OutfitsButton, &assets.ui_outfits, 124, "outfits"},
        {hot::Kind::ItemsButton, &assets.ui_items, 135, "items"},
        {hot::Kind::ShopButton, &assets.ui_upgrade, 146, "shop"},
        {hot::Kind::MenuButton, &assets.ui_menu, 157, "menu"},
    }};
    for (const Button& b : buttons) {
        if (b.kind == hot::Kind::PrestigeButton && w.profile.best_stage < 5) continue;
        const bool hot_here = is_kind(hovered, b.kind);
        blit(canvas, *b.image, b.x, hot_here && pressed ? 81 : 80, hot_here ? 140 : 100);
        zones.push_back({{b.kind}, b.x, 80, 9, 8});
    }

    const profile::Lang lang = w.profile.options.lang;
    if (w.profile.options.paused)
        font::draw(canvas, ARENA_W, ARENA_H, 4, 4, i18n::t(lang, "paused"), 0xFFD2ECFF);

    if (page != PAGE_NONE) {
        std::vector<hot::Zone> menu = v.panel(canvas, w, page, hovered);
        zones.insert(zones.end(), menu.begin(), menu.end());
    }

    if (v.debug) {
        const std::array<std::tuple<hot::Kind, std::int32_t, std::string_view, bool>, 2> rows = {{
            {hot::Kind::ImpactToggle, 2, "impact", v.impact},
            {hot::Kind::SquishToggle, 12, "squish", v.squish},
        }};
        for (const auto& [kind, y, key, on] : rows) {
            std::string text{i18n::t(lang, key)};
            text += ' ';
            text += i18n::t(lang, on ? "on" : "off");
            const std::int32_t iw = ink_width(text);
            rect(canvas, 2, y - 1, iw + 4, 9, 0xE61C1014);
            font::draw(canvas, ARENA_W, ARENA_H, 4, y, text, 0xFFA0DCFF);
            zones.push_back({{kind}, 2, y - 1, iw + 4, 9});
        }
    }

    if (page == PAGE_NONE)
        for (const Button& b : buttons) {
            if (b.label.empty() || !is_kind(hovered, b.kind)) continue;
            const std::string_view text = i18n::t(lang, b.label);
            const std::int32_t iw = ink_width(text);
            const std::int32_t x = std::min(172 - iw, b.x);
            rect(canvas, x - 2, 69, iw + 4, 9, 0xE6181620);
            font::draw(canvas, ARENA_W, ARENA_H, x, 70, text, 0xFFE6F4FF);
        }
}

}  // namespace

void View::scene_into(Frame& frame, const world::World& w, std::uint8_t page, const std::optional<hot::Hot>& hovered,
                      bool pressed) {
    refresh_caches(*this, w, page, hovered);
    paint_under(*this, frame.pixels, w);
    paint_front(*this, frame.pixels, w);
    paint_over(*this, frame.pixels, frame.zones, w, page, hovered, pressed);
}

void View::front_layer(std::span<std::uint8_t> canvas, const world::World& w) {
    coins(canvas, w.coins);
    fighters_at(canvas, w, false, 0);
    energy::shots(canvas, w.shots, w.fighters);
    potion_flight(canvas, w);
    coin_flights(canvas, w.flights);
    heal_sparkles(y_shift, canvas, w);
    blasts(y_shift, canvas, w.blasts);
    shards(canvas, w.shards);
}

Frame View::render(const world::World& w, std::uint8_t page, const std::optional<hot::Hot>& hovered) {
    Frame frame = scene(w, page, hovered, false);
    finish_kept(arena_shadow, shadow, frame.pixels, ARENA_W, w.position.corner, w.profile.options.opacity);
    return frame;
}

// =================================================================================================
// [SECTION] The window frame
// =================================================================================================

namespace {

// Sets the row shifts and the margin switch for one margin pass and restores them when it ends.
struct MarginPass {
    View& view;
    MarginPass(View& v, std::int32_t shift, const Box& block) : view(v) {
        view.margin_pass = true;
        view.margin_block = block;
        view.y_shift = shift;
        energy::VSHIFT = shift;
    }
    ~MarginPass() {
        view.margin_pass = false;
        view.margin_block = {0, 0, ARENA_W - 1, ARENA_H - 1};
        view.y_shift = 0;
        energy::VSHIFT = 0;
    }
    MarginPass(const MarginPass&) = delete;
    MarginPass& operator=(const MarginPass&) = delete;
};

// Copies `rows` rows of `cols` columns from the arena-sized scratch at (sx, sy) to the window at (wx, wy).
void copy_block(std::span<std::uint8_t> window, std::span<const std::uint8_t> scratch, std::int32_t sx,
                std::int32_t sy, std::int32_t wx, std::int32_t wy, std::int32_t cols, std::int32_t rows) {
    for (std::int32_t r = 0; r < rows; ++r) {
        const std::uint8_t* from = scratch.data() + 4u * (static_cast<std::size_t>(sy + r) * ARENA_W + sx);
        std::uint8_t* to = window.data() + 4u * (static_cast<std::size_t>(wy + r) * WINDOW_W + wx);
        std::copy(from, from + 4u * cols, to);
    }
}

// Clears the block of `rows` rows of `cols` columns at (x, y) of an arena-sized margin canvas, the only
// part a margin pass copies: every pass draws pixel by pixel onto what lies under each pixel alone, so
// what is left elsewhere changes nothing in the block. A canvas of another size is made anew, clear.
void clear_block(std::vector<std::uint8_t>& canvas, std::int32_t x, std::int32_t y, std::int32_t cols,
                 std::int32_t rows) {
    if (canvas.size() != ARENA_BYTES) {
        canvas.assign(ARENA_BYTES, 0);
        return;
    }
    for (std::int32_t r = y; r < y + rows; ++r)
        std::fill_n(canvas.begin() + 4 * (static_cast<std::ptrdiff_t>(r) * ARENA_W + x), 4 * cols, 0);
}

// A window frame to paint into: the spare, its pixels outside the arena within `written` cleared (the
// arena is painted over whole), or new clear memory.
std::vector<std::uint8_t> take_window(std::vector<std::uint8_t>& spare, const Box& written) {
    if (spare.size() != WINDOW_BYTES) return std::vector<std::uint8_t>(WINDOW_BYTES, 0);
    std::vector<std::uint8_t> out = std::move(spare);
    spare.clear();
    const Box b{std::max(written.x0, 0), std::max(written.y0, 0), std::min(written.x1, WINDOW_W - 1),
                std::min(written.y1, WINDOW_H - 1)};
    const auto clear = [&](std::int32_t y, std::int32_t x0, std::int32_t x1) {
        if (x1 >= x0) std::fill_n(out.begin() + 4 * (static_cast<std::ptrdiff_t>(y) * WINDOW_W + x0), 4 * (x1 - x0 + 1), 0);
    };
    for (std::int32_t y = b.y0; y <= b.y1; ++y) {
        if (y < ARENA_Y || y >= ARENA_Y + ARENA_H) {
            clear(y, b.x0, b.x1);
            continue;
        }
        clear(y, b.x0, std::min(b.x1, ARENA_X - 1));
        clear(y, std::max(b.x0, ARENA_X + ARENA_W), b.x1);
    }
    return out;
}

bool needs_top_margin(const world::World& w) {
    const auto high = [](const auto& list, float limit) {
        return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.y > limit; });
    };
    return high(w.fighters, 49.0f) || high(w.coins, 59.0f) || high(w.flights, 59.0f) || high(w.shots, 59.0f) ||
           high(w.items, 59.0f) || (w.potion_flight != fighter::NO_POTION && w.drink_at[1] > 59.0f) ||
           high(w.blasts, 7.0f) || (!w.fighters.empty() && w.heal_glow > 0 && w.fighters[0].y > 39.0f);
}

// One margin pass of the window frame: the top margin's, or a side's at a row shift (0 or 45), and the
// block it copies, from (sx, 0) of its arena-sized canvas to (wx, wy) of the window.
struct Margin {
    bool top = false;
    bool left = false;
    std::int32_t shift = 0;
    std::int32_t sx = 0, wx = 0, wy = 0, cols = 0, rows = 0;
};

// Calls f(Margin) for each margin pass the world needs, in order: the top margin when anything lies or
// flies high, then each side near which a fighter stands, at row shift 0 and, when a fighter is high,
// 45.
template <typename F>
void each_margin(const world::World& w, F&& f) {
    if (needs_top_margin(w)) f(Margin{true, false, ARENA_Y, 0, ARENA_X, 0, ARENA_W, ARENA_Y});
    const bool any_high = std::any_of(w.fighters.begin(), w.fighters.end(), [](const auto& g) { return g.y > 49.0f; });
    for (const bool left : {true, false}) {
        const bool near = std::any_of(w.fighters.begin(), w.fighters.end(),
                                      [&](const auto& g) { return left ? g.x < 48.0f : g.x > 127.0f; });
        if (!near) continue;
        for (const std::int32_t s : {0, ARENA_Y}) {
            if (s == ARENA_Y && !any_high) break;
            f(Margin{false, left, s, left ? 0 : ARENA_W - ARENA_X, left ? 0 : ARENA_X + ARENA_W, s == 0 ? ARENA_Y : 0,
                     ARENA_X, s == 0 ? ARENA_H : ARENA_Y});
        }
    }
}

// Paints the pass of a margin into its canvas: everything that may leave the arena at the top, the
// front layer's fighters at the sides.
void paint_margin(View& v, std::span<std::uint8_t> canvas, const world::World& w, const Margin& m) {
    const MarginPass pass(v, m.shift, Box{m.sx, 0, m.sx + m.cols - 1, m.rows - 1});
    if (m.top) {
        v.fighters_at(canvas, w, true, 0);
        v.ground_items(canvas, w.items, true);
        v.ground_items(canvas, w.items, false);
        v.front_layer(canvas, w);
    } else {
        v.fighters_at(canvas, w, false, m.left ? ARENA_X : -ARENA_X);
    }
}

// The window frame painted whole: the arena, each margin pass on a cleared block, the finish.
Frame whole_window(View& v, const world::World& w, std::uint8_t page, const std::optional<hot::Hot>& hovered,
                   bool pressed) {
    v.window_offset = ARENA_Y;
    // The arena and margin canvases are kept from frame to frame, cleared for each pass.
    Frame arena{std::move(v.arena_scratch), {}, {}};
    arena.pixels.assign(ARENA_BYTES, 0);
    v.scene_into(arena, w, page, hovered, pressed);
    Frame frame{take_window(v.window_spare, v.window_spare_written), std::move(arena.zones), {}};
    std::span<std::uint8_t> window = frame.pixels;
    copy_block(window, arena.pixels, 0, 0, ARENA_X, ARENA_Y, ARENA_W, ARENA_H);
    v.arena_scratch = std::move(arena.pixels);
    std::vector<std::uint8_t>& scratch = v.margin_scratch;
    Box written;  // outside the arena: every pixel written lies in it
    each_margin(w, [&](const Margin& m) {
        clear_block(scratch, m.sx, 0, m.cols, m.rows);
        paint_margin(v, scratch, w, m);
        copy_block(window, scratch, m.sx, 0, m.wx, m.wy, m.cols, m.rows);
        written.merge({m.wx, m.wy, m.wx + m.cols - 1, m.wy + m.rows - 1});
    });
    v.window_offset = 0;
    // Before the shadow, only the arena and the margin blocks painted hold alpha.
    Box live{ARENA_X, ARENA_Y, ARENA_X + ARENA_W - 1, ARENA_Y + ARENA_H - 1};
    live.merge(written);
    View::finish_kept(v.window_shadow, v.shadow, window, WINDOW_W, w.position.corner, w.profile.options.opacity, live);
    written.merge(v.window_shadow.laid);
    v.window_last = frame.pixels.data();
    v.window_written = written;
    frame.change = {damage::next_serial(), 0, {}};
    frame.change.tiles.mark_all(WINDOW_W, WINDOW_H);
    return frame;
}

// ---------------------------------------------------------------------------------------------------
// The kept picture

// Whether the arena frame is its backdrop with what moves and the HUD painted over it: nothing lies
// behind the ground strip (what rises back in from below, what sinks away) and the ground does not
// change (which sinks the platforms and fades the strip).
bool over_backdrop(const world::World& w) {
    if (w.fade != 0) return false;
    const bool behind = std::any_of(w.fighters.begin(), w.fighters.end(), [](const fighter::Fighter& f) {
        return (f.present || f.state == fighter::FighterState::Dead) && f.reentering;
    });
    return !behind && std::none_of(w.items.begin(), w.items.end(), [](const world::GroundItem& i) { return i.sink != 0; });
}

// What `paint_under` reads of a world that `over_backdrop` holds for.
Backdrop backdrop_of(const world::World& w) {
    Backdrop b;
    b.platforms = w.arena.platforms;
    b.ground_set = w.ground_set;
    b.ground_seed = w.profile.ground_seed;
    b.potions = {w.profile.potions, w.profile.energy_potions, w.profile.strength_potions, w.profile.speed_potions};
    mastery_look(w, b);
    return b;
}

// Copies the pixels of a box of one arena-sized canvas into another.
void copy_arena(std::span<std::uint8_t> to, std::span<const std::uint8_t> from, const damage::Rect& r) {
    const std::size_t bytes = 4u * static_cast<std::size_t>(r.x1 - r.x0 + 1);
    for (std::int32_t y = r.y0; y <= r.y1; ++y) {
        const std::size_t at = 4u * (static_cast<std::size_t>(y) * ARENA_W + static_cast<std::size_t>(r.x0));
        std::memcpy(to.data() + at, from.data() + at, bytes);
    }
}

// The arena frame of the kept picture: its backdrop laid back where the last frame drew over it, then
// what moves and the HUD painted again; or, when the backdrop does not hold, painted whole. Gives the
// tiles of the arena that may have changed.
damage::Tiles kept_arena(View& v, std::vector<hot::Zone>& zones, const world::World& w, std::uint8_t page,
                         const std::optional<hot::Hot>& hovered, bool pressed) {
    KeptPicture& k = v.picture;
    refresh_caches(v, w, page, hovered);
    if (k.arena.size() != ARENA_BYTES) k.arena.assign(ARENA_BYTES, 0), k.split = false;
    damage::Tiles changed;
    if (!over_backdrop(w)) {
        std::fill(k.arena.begin(), k.arena.end(), std::uint8_t{0});
        paint_under(v, k.arena, w);
        paint_front(v, k.arena, w);
        paint_over(v, k.arena, zones, w, page, hovered, pressed);
        k.split = false;
        changed.mark_all(ARENA_W, ARENA_H);
        return changed;
    }
    Backdrop look = backdrop_of(w);
    changed = k.moving;
    changed.merge(k.over);
    if (!k.split || !(look == k.look) || k.backdrop.size() != ARENA_BYTES) {
        k.backdrop.assign(ARENA_BYTES, 0);
        paint_under(v, k.backdrop, w);
        k.look = std::move(look);
        changed.mark_all(ARENA_W, ARENA_H);
    }
    damage::each_run(changed, ARENA_W, ARENA_H, [&](const damage::Rect& r) { copy_arena(k.arena, k.backdrop, r); });
    damage::Watch moving, over;
    {
        const damage::Watching on(moving, k.arena);
        paint_front(v, k.arena, w);
    }
    {
        const damage::Watching on(over, k.arena);
        paint_over(v, k.arena, zones, w, page, hovered, pressed);
    }
    changed.merge(moving.tiles);
    changed.merge(over.tiles);
    k.moving = moving.tiles;
    k.over = over.tiles;
    k.split = true;
    return changed;
}

// Clears the pixels of a box of the window that lie outside the arena.
void clear_margins(std::span<std::uint8_t> window, const damage::Rect& r) {
    const auto clear = [&](std::int32_t y, std::int32_t x0, std::int32_t x1) {
        if (x1 >= x0)
            std::memset(window.data() + 4u * (static_cast<std::size_t>(y) * WINDOW_W + static_cast<std::size_t>(x0)), 0,
                        4u * static_cast<std::size_t>(x1 - x0 + 1));
    };
    for (std::int32_t y = r.y0; y <= r.y1; ++y) {
        if (y < ARENA_Y) {
            clear(y, r.x0, r.x1);
            continue;
        }
        clear(y, r.x0, std::min(r.x1, ARENA_X - 1));
        clear(y, std::max(r.x0, ARENA_X + ARENA_W), r.x1);
    }
}

// The margins of the kept window frame: what the last frame's passes left is cleared, and each pass of
// this frame paints on a clear canvas and copies what it wrote of its block. Gives the window's tiles
// that may have changed.
damage::Tiles kept_margins(View& v, const world::World& w) {
    KeptPicture& k = v.picture;
    damage::Tiles changed = k.margins;
    damage::each_run(k.margins, WINDOW_W, WINDOW_H, [&](const damage::Rect& r) { clear_margins(k.plain, r); });
    if (k.scratch.size() != ARENA_BYTES) k.scratch.assign(ARENA_BYTES, 0);
    damage::Tiles now;
    each_margin(w, [&](const Margin& m) {
        damage::Watch watch;
        {
            const damage::Watching on(watch, k.scratch);
            paint_margin(v, k.scratch, w, m);
        }
        damage::each_run(watch.tiles, ARENA_W, ARENA_H, [&](const damage::Rect& r) {
            const damage::Rect b{std::max(r.x0, m.sx), r.y0, std::min(r.x1, m.sx + m.cols - 1), std::min(r.y1, m.rows - 1)};
            if (!b.empty()) {
                copy_block(k.plain, k.scratch, b.x0, b.y0, b.x0 - m.sx + m.wx, b.y0 + m.wy, b.x1 - b.x0 + 1,
                           b.y1 - b.y0 + 1);
                now.mark(b.x0 - m.sx + m.wx, b.y0 + m.wy, b.x1 - m.sx + m.wx, b.y1 + m.wy);
            }
            const std::size_t bytes = 4u * static_cast<std::size_t>(r.x1 - r.x0 + 1);
            for (std::int32_t y = r.y0; y <= r.y1; ++y)
                std::memset(k.scratch.data() + 4u * (static_cast<std::size_t>(y) * ARENA_W + static_cast<std::size_t>(r.x0)),
                            0, bytes);
        });
    });
    changed.merge(now);
    k.margins = now;
    return changed;
}

// The window frame of the kept picture: the arena and the margins brought up to date, then finished
// where they changed.
Frame kept_window(View& v, const world::World& w, std::uint8_t page, const std::optional<hot::Hot>& hovered,
                  bool pressed) {
    KeptPicture& k = v.picture;
    Frame frame;
    v.window_offset = ARENA_Y;
    const damage::Tiles arena = kept_arena(v, frame.zones, w, page, hovered, pressed);
    damage::Tiles changed;
    if (k.plain.size() != WINDOW_BYTES) {
        k.plain.assign(WINDOW_BYTES, 0);
        k.margins.clear();
        changed.mark_all(WINDOW_W, WINDOW_H);
    }
    damage::each_run(arena, ARENA_W, ARENA_H, [&](const damage::Rect& r) {
        copy_block(k.plain, k.arena, r.x0, r.y0, r.x0 + ARENA_X, r.y0 + ARENA_Y, r.x1 - r.x0 + 1, r.y1 - r.y0 + 1);
        changed.mark(r.x0 + ARENA_X, r.y0 + ARENA_Y, r.x1 + ARENA_X, r.y1 + ARENA_Y);
    });
    changed.merge(kept_margins(v, w));
    v.window_offset = 0;
    const bool whole = k.out.size() != WINDOW_BYTES;
    if (whole) k.out.assign(WINDOW_BYTES, 0);
    frame.change.tiles = View::finish_tiles(k.finish, v.shadow, k.plain, k.out, WINDOW_W, w.position.corner,
                                            w.profile.options.opacity, changed, whole);
    frame.change.serial = damage::next_serial();
    frame.change.after = k.serial;
    k.serial = frame.change.serial;
    frame.pixels = std::move(k.out);
    k.out = {};
    k.handed = frame.pixels.data();
    return frame;
}

}  // namespace

Frame View::render_window(const world::World& w, std::uint8_t page, const std::optional<hot::Hot>& hovered,
                          bool pressed) {
    if (keep_picture) return kept_window(*this, w, page, hovered, pressed);
    picture.serial = 0;  // the next kept frame follows none of its own
    return whole_window(*this, w, page, hovered, pressed);
}

void View::give_back(std::vector<std::uint8_t>&& pixels) {
    if (pixels.size() != WINDOW_BYTES) return;
    if (picture.handed != nullptr && pixels.data() == picture.handed) {
        picture.out = std::move(pixels);
        picture.handed = nullptr;
        return;
    }
    if (pixels.data() != window_last) return;
    window_spare = std::move(pixels);
    window_spare_written = window_written;
    window_last = nullptr;
}

// =================================================================================================
// [SECTION] Finishing
// =================================================================================================

namespace {

// The step of the drop shadow toward the corner.
std::pair<std::int32_t, std::int32_t> shadow_step(profile::Corner corner) {
    switch (corner) {
        case profile::Corner::BottomRight: return {1, 1};
        case profile::Corner::BottomLeft: return {-1, 1};
        case profile::Corner::TopRight: return {1, -1};
        case profile::Corner::TopLeft: return {-1, -1};
    }
    return {1, 1};
}

// The alpha of each pixel of a row of `width` RGBA pixels into `out`, sixteen pixels at a time where
// the processor has SSE2 (every x86-64 one).
void alpha_row(const std::uint8_t* rgba, std::int32_t width, std::uint8_t* out) {
    std::int32_t x = 0;
#if defined(__SSE2__)
    for (; x + 16 <= width; x += 16) {
        const auto* at = reinterpret_cast<const __m128i*>(rgba + 4 * x);
        const __m128i a = _mm_srli_epi32(_mm_loadu_si128(at), 24), b = _mm_srli_epi32(_mm_loadu_si128(at + 1), 24);
        const __m128i c = _mm_srli_epi32(_mm_loadu_si128(at + 2), 24), d = _mm_srli_epi32(_mm_loadu_si128(at + 3), 24);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d)));
    }
#endif
    for (; x < width; ++x) out[x] = rgba[4 * x + 3];
}

// The first place in from .. to where the two byte rows differ, or to + 1 when they do not; sixteen
// bytes at a time where the processor has SSE2.
std::int32_t first_difference(const std::uint8_t* a, const std::uint8_t* b, std::int32_t from, std::int32_t to) {
    std::int32_t x = from;
#if defined(__SSE2__)
    for (; x + 16 <= to + 1; x += 16) {
        const __m128i same = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x)),
                                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x)));
        const auto differ = static_cast<unsigned>(_mm_movemask_epi8(same)) ^ 0xFFFFu;
        if (differ != 0) return x + std::countr_zero(differ);
    }
#endif
    for (; x <= to; ++x)
        if (a[x] != b[x]) return x;
    return to + 1;
}

// The last place in from .. to where the two byte rows differ, or from - 1 when they do not.
std::int32_t last_difference(const std::uint8_t* a, const std::uint8_t* b, std::int32_t from, std::int32_t to) {
    std::int32_t x = to;
#if defined(__SSE2__)
    for (; x - 15 >= from; x -= 16) {
        const __m128i same = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x - 15)),
                                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x - 15)));
        const auto differ = static_cast<unsigned>(_mm_movemask_epi8(same)) ^ 0xFFFFu;
        if (differ != 0) return x - 15 + (31 - std::countl_zero(differ));
    }
#endif
    for (; x >= from; --x)
        if (a[x] != b[x]) return x;
    return from - 1;
}

// The shadow's alpha of a cover value: round(v * 127.5 / 4080) for v up to 4080, halves up, in integers.
// That is (v * 255 + 4080) / 8160, and 8160 is 255 * 32: (v + 16) / 32.
std::uint8_t shadow_alpha(std::uint32_t cover) {
    return static_cast<std::uint8_t>(std::min<std::uint32_t>((cover + 16u) >> 5, 255u));
}

// The window opacity: each alpha times the opacity, rounded down, by a table of the 256 values.
void apply_opacity(std::span<std::uint8_t> canvas, float opacity) {
    const float f = std::fmin(std::fmax(opacity, 0.35f), 1.0f);  // not a number counts as 0.35
    if (f >= 0.999f) return;
    std::array<std::uint8_t, 256> scaled{};
    for (std::size_t v = 0; v < 256; ++v)
        scaled[v] = static_cast<std::uint8_t>(std::clamp(std::floor(static_cast<float>(v) * f), 0.0f, 255.0f));
    const std::size_t pixels = canvas.size() / 4;
    for (std::size_t i = 0; i < pixels; ++i) canvas[4 * i + 3] = scaled[canvas[4 * i + 3]];
}

// Lays the shadow of `n` cells on the RGBA pixels: black with the cell's alpha where the cell is not 0;
// hold(i, j) is told of each run of cells i .. j that may hold one. Sixteen cells at a time, then eight,
// skipped while they are all clear.
template <typename Hold>
void lay_cells_with(const std::uint8_t* shade, std::uint8_t* px, std::size_t n, Hold&& hold) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Each cell as an alpha in the top byte of its pixel, four pixels at a time; a clear cell keeps the
    // pixel under it.
    const auto lay = [&](std::size_t at, __m128i quad) {
        auto* to = reinterpret_cast<__m128i*>(px + 4 * at);
        const __m128i keep = _mm_cmpeq_epi32(quad, zero);
        _mm_storeu_si128(to, _mm_or_si128(_mm_and_si128(keep, _mm_loadu_si128(to)), _mm_andnot_si128(keep, quad)));
    };
    for (; i + 16 <= n; i += 16) {
        const __m128i cells = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shade + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(cells, zero)) == 0xFFFF) continue;
        hold(i, i + 15);
        const __m128i lo = _mm_unpacklo_epi8(zero, cells), hi = _mm_unpackhi_epi8(zero, cells);
        lay(i, _mm_unpacklo_epi16(zero, lo));
        lay(i + 4, _mm_unpackhi_epi16(zero, lo));
        lay(i + 8, _mm_unpacklo_epi16(zero, hi));
        lay(i + 12, _mm_unpackhi_epi16(zero, hi));
    }
    if (i + 8 <= n) {
        const __m128i cells = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(shade + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(cells, zero)) != 0xFFFF) {
            hold(i, i + 7);
            const __m128i lo = _mm_unpacklo_epi8(zero, cells);
            lay(i, _mm_unpacklo_epi16(zero, lo));
            lay(i + 4, _mm_unpackhi_epi16(zero, lo));
        }
        i += 8;
    }
#endif
    for (; i < n; ++i) {
        if (shade[i] == 0) continue;
        hold(i, i);
        px[4 * i] = px[4 * i + 1] = px[4 * i + 2] = 0;
        px[4 * i + 3] = shade[i];
    }
}

// `lay_cells_with`, giving a box holding every cell laid on a canvas `width` wide.
Box lay_shadow(const std::uint8_t* shade, std::uint8_t* px, std::size_t n, std::int32_t width) {
    Box laid;
    const auto w = static_cast<std::size_t>(width);
    // The cells i .. j of a run into the box: its rows, whole when the run wraps onto the next one.
    lay_cells_with(shade, px, n, [&](std::size_t i, std::size_t j) {
        const auto y0 = static_cast<std::int32_t>(i / w), y1 = static_cast<std::int32_t>(j / w);
        if (y0 == y1) {
            laid.add(static_cast<std::int32_t>(i % w), y0);
            laid.add(static_cast<std::int32_t>(j % w), y1);
        } else {
            laid.add(0, y0);
            laid.add(width - 1, y1);
        }
    });
    return laid;
}

// `lay_cells_with` for a run of cells, the box not wanted.
void lay_cells(const std::uint8_t* shade, std::uint8_t* px, std::size_t n) {
    lay_cells_with(shade, px, n, [](std::size_t, std::size_t) {});
}

// The kept shadow's mask has a clear border this wide, so that every sum read needs no checks: the
// points read lie at most SECOND pixels off the picture and their sums reach one pixel further.
constexpr std::int32_t SECOND = 2;  // the second step back: (radius 3 + 1) / 2
constexpr std::int32_t BORDER = SECOND + 1;

// Works out the shade of the pixels x0 .. x1, y0 .. y1 from the kept mask (rows `stride` wide, with its
// border), the shadow stepping (dx, dy): the sums S of `shadow_cover` over the points read, as [1 2 1]
// across, then down.
void shade_box(KeptShadow& kept, std::int32_t stride, std::int32_t dx, std::int32_t dy, std::int32_t x0,
               std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    constexpr std::int32_t K = SECOND;
    const std::int32_t width = kept.width;
    const auto cell = [&](std::int32_t x, std::int32_t y) {
        return static_cast<std::size_t>(y + BORDER) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(x + BORDER);
    };
    const std::uint8_t* mask = kept.mask.data();
    const std::int32_t qx0 = std::min(x0 - dx, x0 - K * dx), qx1 = std::max(x1 - dx, x1 - K * dx);
    const std::int32_t qy0 = std::min(y0 - dy, y0 - K * dy), qy1 = std::max(y1 - dy, y1 - K * dy);
    const std::int32_t qw = qx1 - qx0 + 1, qh = qy1 - qy0 + 1;
    kept.across.resize(static_cast<std::size_t>(qw) * static_cast<std::size_t>(qh + 2));
    kept.sums.resize(static_cast<std::size_t>(qw) * static_cast<std::size_t>(qh));
    // A sum across is at most 4 * 255 and one down at most 4080: sixteen bits hold them, eight sums at a
    // time where the processor has SSE2.
    for (std::int32_t r = 0; r < qh + 2; ++r) {
        const std::uint8_t* m = mask + cell(qx0, qy0 - 1 + r);
        std::uint16_t* h = kept.across.data() + static_cast<std::size_t>(r) * qw;
        std::int32_t i = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        for (; i + 8 <= qw; i += 8) {
            const auto at = [&](std::int32_t k) {
                return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m + i + k)), zero);
            };
            const __m128i mid = at(0);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(h + i),
                             _mm_add_epi16(_mm_add_epi16(at(-1), at(1)), _mm_add_epi16(mid, mid)));
        }
#endif
        for (; i < qw; ++i) h[i] = static_cast<std::uint16_t>(m[i - 1] + 2u * m[i] + m[i + 1]);
    }
    for (std::int32_t r = 0; r < qh; ++r) {
        const std::uint16_t* up = kept.across.data() + static_cast<std::size_t>(r) * qw;
        std::uint16_t* out = kept.sums.data() + static_cast<std::size_t>(r) * qw;
        std::int32_t i = 0;
#if defined(__SSE2__)
        for (; i + 8 <= qw; i += 8) {
            const auto at = [&](std::int32_t k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(up + i + k)); };
            const __m128i mid = at(qw);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                             _mm_add_epi16(_mm_add_epi16(at(0), at(2 * qw)), _mm_add_epi16(mid, mid)));
        }
#endif
        for (; i < qw; ++i) out[i] = static_cast<std::uint16_t>(up[i] + 2u * up[i + qw] + up[i + 2 * qw]);
    }
    for (std::int32_t y = y0; y <= y1; ++y) {
        const std::uint8_t* m = mask + cell(0, y);
        std::uint8_t* shade = kept.shade.data() + static_cast<std::size_t>(y) * width;
        // Row starts of the sums one and K steps back, as offsets to add to x (the sum of the two lies in
        // `sums` for every x of the row; an offset alone may not).
        const std::ptrdiff_t one = std::ptrdiff_t{y - dy - qy0} * qw - qx0 - dx;
        const std::ptrdiff_t two = std::ptrdiff_t{y - K * dy - qy0} * qw - qx0 - K * dx;
        const std::uint16_t* sums = kept.sums.data();
        std::int32_t x = x0;
#if defined(__SSE2__)
        // shadow_alpha((a + b) / 2) is ((a + b) / 2 + 16) / 32, under 255 for sums up to 4080; 0 over alpha.
        const __m128i zero = _mm_setzero_si128(), sixteen = _mm_set1_epi16(16);
        for (; x + 8 <= x1 + 1; x += 8) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + (one + x)));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + (two + x)));
            const __m128i v = _mm_srli_epi16(_mm_add_epi16(_mm_srli_epi16(_mm_add_epi16(a, b), 1), sixteen), 5);
            const __m128i alpha = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m + x)), zero);
            const __m128i clear = _mm_cmpeq_epi16(alpha, zero);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(shade + x), _mm_packus_epi16(_mm_and_si128(v, clear), zero));
        }
#endif
        for (; x <= x1; ++x) shade[x] = m[x] != 0 ? 0 : shadow_alpha((std::uint32_t{sums[one + x]} + sums[two + x]) / 2);
    }
}

}  // namespace

void View::finish(bool shadow_on, std::span<std::uint8_t> canvas, std::int32_t width, profile::Corner corner,
                  float opacity) {
    if (width <= 0) return;
    const std::size_t pixels = canvas.size() / 4;
    const auto height = static_cast<std::int32_t>(pixels / static_cast<std::size_t>(width));
    if (shadow_on && height > 0) {
        const std::size_t n = static_cast<std::size_t>(width) * height;
        std::vector<std::uint8_t> mask(n);
        for (std::size_t i = 0; i < n; ++i) mask[i] = canvas[4 * i + 3];
        const auto [dx, dy] = shadow_step(corner);
        const std::vector<std::uint32_t> cover = shadow_cover(mask, width, height, dx, dy, 3);
        for (std::size_t i = 0; i < n; ++i) {
            if (mask[i] != 0 || cover[i] == 0) continue;
            const std::uint8_t a = shadow_alpha(cover[i]);
            if (a == 0) continue;
            canvas[4 * i] = canvas[4 * i + 1] = canvas[4 * i + 2] = 0;
            canvas[4 * i + 3] = a;
        }
    }
    apply_opacity(canvas, opacity);
}

void View::finish_kept(KeptShadow& kept, bool shadow_on, std::span<std::uint8_t> canvas, std::int32_t width,
                       profile::Corner corner, float opacity, const std::optional<Box>& live) {
    if (width <= 0) return;
    const std::size_t pixels = canvas.size() / 4;
    const auto height = static_cast<std::int32_t>(pixels / static_cast<std::size_t>(width));
    if (shadow_on && height > 0) {
        const std::size_t n = static_cast<std::size_t>(width) * height;
        const auto [dx, dy] = shadow_step(corner);
        constexpr std::int32_t K = SECOND, B = BORDER;
        const std::int32_t stride = width + 2 * B;
        const std::size_t padded = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height + 2 * B);
        const auto cell = [&](std::int32_t x, std::int32_t y) {
            return static_cast<std::size_t>(y + B) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(x + B);
        };
        const bool fresh = kept.width != width || kept.height != height || kept.corner != corner ||
                           kept.mask.size() != padded || kept.shade.size() != n;
        if (fresh) {
            kept.width = width, kept.height = height, kept.corner = corner;
            kept.mask.assign(padded, 0);
            kept.shade.assign(n, 0);
        }
        // The columns of each row whose alpha changed, first and last (none: first > last); a new size or
        // corner counts every pixel changed.
        kept.first.assign(static_cast<std::size_t>(height), fresh ? 0 : width);
        kept.last.assign(static_cast<std::size_t>(height), fresh ? width - 1 : -1);
        std::int32_t x0 = width, y0 = height, x1 = -1, y1 = -1;  // the rectangle of all changes
        if (fresh) x0 = 0, y0 = 0, x1 = width - 1, y1 = height - 1;
        // Where the alpha may have changed: inside what holds alpha now or held it last time; everywhere
        // for a fresh mask.
        Box scan{0, 0, width - 1, height - 1};
        if (live && !fresh) {
            Box both = *live;
            both.merge(kept.live);
            scan = both.empty() ? Box{} : Box{std::max(both.x0, 0), std::max(both.y0, 0),
                                              std::min(both.x1, width - 1), std::min(both.y1, height - 1)};
        }
        kept.live = live ? *live : Box{0, 0, width - 1, height - 1};
        const auto scan_w = static_cast<std::size_t>(std::max(scan.x1 - scan.x0 + 1, 0));
        kept.row.resize(static_cast<std::size_t>(width));
        for (std::int32_t y = scan.y0; y <= scan.y1 && scan_w > 0; ++y) {
            std::uint8_t* was = kept.mask.data() + cell(0, y);
            const std::uint8_t* px = canvas.data() + 4u * (static_cast<std::size_t>(y) * width + scan.x0);
            std::uint8_t* now = kept.row.data();
            alpha_row(px, static_cast<std::int32_t>(scan_w), now + scan.x0);
            const std::int32_t first = first_difference(now, was, scan.x0, scan.x1);
            if (first > scan.x1) continue;
            const std::int32_t last = last_difference(now, was, first, scan.x1);
            std::memcpy(was + first, now + first, static_cast<std::size_t>(last - first + 1));
            kept.first[static_cast<std::size_t>(y)] = std::min(kept.first[static_cast<std::size_t>(y)], first);
            kept.last[static_cast<std::size_t>(y)] = std::max(kept.last[static_cast<std::size_t>(y)], last);
            x0 = std::min(x0, first), x1 = std::max(x1, last);
            y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
        if (x1 >= 0) {
            // A pixel's shadow reads the mask within one pixel of the points one and K steps back, and
            // its own alpha: row by row, the columns to work out again are those changed in the row, and
            // those changed in the three rows around each point read, grown by one and carried forward.
            const auto range_of = [&](std::int32_t y, std::int32_t& lo, std::int32_t& hi) {
                lo = width, hi = -1;
                const auto take = [&](std::int32_t row, std::int32_t shift, std::int32_t grow) {
                    if (row < 0 || row >= height) return;
                    const std::int32_t f = kept.first[static_cast<std::size_t>(row)];
                    const std::int32_t l = kept.last[static_cast<std::size_t>(row)];
                    if (f > l) return;
                    lo = std::min(lo, f - grow + shift), hi = std::max(hi, l + grow + shift);
                };
                take(y, 0, 0);
                for (std::int32_t j = -1; j <= 1; ++j) {
                    take(y - dy + j, dx, 1);
                    take(y - K * dy + j, K * dx, 1);
                }
                lo = std::max(lo, 0), hi = std::min(hi, width - 1);
            };
            const std::int32_t uy0 = std::max(std::min({y0, y0 - 1 + dy, y0 - 1 + K * dy}), 0);
            const std::int32_t uy1 = std::min(std::max({y1, y1 + 1 + dy, y1 + 1 + K * dy}), height - 1);
            std::int64_t work = 0;
            for (std::int32_t y = uy0; y <= uy1; ++y) {
                std::int32_t lo = 0, hi = 0;
                range_of(y, lo, hi);
                work += std::max(hi - lo + 1, 0);
            }
            const std::uint8_t* mask = kept.mask.data();
            const std::int32_t ux0 = std::max(std::min({x0, x0 - 1 + dx, x0 - 1 + K * dx}), 0);
            const std::int32_t ux1 = std::min(std::max({x1, x1 + 1 + dx, x1 + 1 + K * dx}), width - 1);
            if (work * 2 < std::int64_t{ux1 - ux0 + 1} * (uy1 - uy0 + 1)) {
                // Few pixels: the sums one at a time, straight from the mask.
                const auto sum = [&](const std::uint8_t* m) -> std::uint32_t {
                    const std::uint8_t* up = m - stride;
                    const std::uint8_t* down = m + stride;
                    return 4u * m[0] + 2u * (m[-1] + m[1] + up[0] + down[0]) + up[-1] + up[1] + down[-1] + down[1];
                };
                for (std::int32_t y = uy0; y <= uy1; ++y) {
                    std::int32_t lo = 0, hi = 0;
                    range_of(y, lo, hi);
                    std::uint8_t* shade = kept.shade.data() + static_cast<std::size_t>(y) * width;
                    for (std::int32_t x = lo; x <= hi; ++x)
                        shade[x] = mask[cell(x, y)] != 0
                                       ? 0
                                       : shadow_alpha((sum(mask + cell(x - dx, y - dy)) +
                                                       sum(mask + cell(x - K * dx, y - K * dy))) /
                                                      2);
                }
            } else {
                // Many: the sums over the whole rectangle.
                shade_box(kept, stride, dx, dy, ux0, uy0, ux1, uy1);
            }
        }
        kept.laid = lay_shadow(kept.shade.data(), canvas.data(), n, width);
    } else {
        kept.laid = {};
    }
    apply_opacity(canvas, opacity);
}

damage::Tiles View::finish_tiles(KeptFinish& kept, bool shadow_on, std::span<const std::uint8_t> plain,
                                 std::span<std::uint8_t> out, std::int32_t width, profile::Corner corner, float opacity,
                                 const damage::Tiles& changed, bool whole) {
    damage::Tiles written;
    if (width <= 0) return written;
    const auto height = static_cast<std::int32_t>(plain.size() / 4 / static_cast<std::size_t>(width));
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (height <= 0 || out.size() < 4 * n) return written;
    const float f = std::fmin(std::fmax(opacity, 0.35f), 1.0f);  // not a number counts as 0.35
    KeptShadow& ks = kept.shadow;
    constexpr std::int32_t K = SECOND, B = BORDER;
    const std::int32_t stride = width + 2 * B;
    const std::size_t padded = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height + 2 * B);
    const auto cell = [&](std::int32_t x, std::int32_t y) {
        return static_cast<std::size_t>(y + B) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(x + B);
    };
    damage::Tiles todo = changed;
    if (!kept.valid || kept.shadow_on != shadow_on || kept.corner != corner || kept.opacity != f ||
        ks.width != width || ks.height != height || ks.mask.size() != padded || ks.shade.size() != n) {
        kept.valid = true, kept.shadow_on = shadow_on, kept.corner = corner, kept.opacity = f;
        ks.width = width, ks.height = height, ks.corner = corner;
        ks.mask.assign(padded, 0);
        ks.shade.assign(n, 0);
        todo.mark_all(width, height);
    }
    const auto [dx, dy] = shadow_step(corner);
    if (shadow_on) {
        // The alpha of the tiles that changed into the mask, and a box around what changed in each run.
        std::vector<Box>& boxes = ks.boxes;
        boxes.clear();
        ks.row.resize(static_cast<std::size_t>(width));
        damage::each_run(todo, width, height, [&](const damage::Rect& r) {
            const std::int32_t len = r.x1 - r.x0 + 1;
            Box box;
            for (std::int32_t y = r.y0; y <= r.y1; ++y) {
                std::uint8_t* was = ks.mask.data() + cell(r.x0, y);
                std::uint8_t* now = ks.row.data();
                alpha_row(plain.data() + 4u * (static_cast<std::size_t>(y) * width + r.x0), len, now);
                const std::int32_t first = first_difference(now, was, 0, len - 1);
                if (first >= len) continue;
                const std::int32_t last = last_difference(now, was, first, len - 1);
                std::memcpy(was + first, now + first, static_cast<std::size_t>(last - first + 1));
                box.add(r.x0 + first, y);
                box.add(r.x0 + last, y);
            }
            if (box.empty()) return;
            // Joined with a box it touches when their box costs little more than the two: the runs of
            // one figure, a row of tiles apart, become one box.
            const auto area = [](const Box& b) { return std::int64_t{b.x1 - b.x0 + 1} * (b.y1 - b.y0 + 1); };
            for (Box& other : boxes) {
                Box both = other;
                both.merge(box);
                if (area(both) > area(other) + area(box) + 64) continue;
                other = both;
                return;
            }
            boxes.push_back(box);
        });
        // A pixel's shade reads its own alpha and the mask within one pixel of the points one and K
        // steps back: what changed reaches K + 1 pixels toward the corner. The sums S of `shadow_cover`
        // over the points read, as [1 2 1] across, then down.
        for (Box& b : boxes) {
            b.x0 = dx > 0 ? b.x0 : std::max(b.x0 - (K + 1), 0);
            b.x1 = dx > 0 ? std::min(b.x1 + K + 1, width - 1) : b.x1;
            b.y0 = dy > 0 ? b.y0 : std::max(b.y0 - (K + 1), 0);
            b.y1 = dy > 0 ? std::min(b.y1 + K + 1, height - 1) : b.y1;
            shade_box(ks, stride, dx, dy, b.x0, b.y0, b.x1, b.y1);
        }
    }
    // The finished pixels where the picture or its shade changed: the picture's, the shadow laid where
    // its shade is not 0 (only where the alpha is 0), the opacity applied.
    std::array<std::uint8_t, 256> scaled{};
    const bool dim = f < 0.999f;
    if (dim)
        for (std::size_t v = 0; v < 256; ++v)
            scaled[v] = static_cast<std::uint8_t>(std::clamp(std::floor(static_cast<float>(v) * f), 0.0f, 255.0f));
    const auto finish_box = [&](const damage::Rect& r) {
        const auto len = static_cast<std::size_t>(r.x1 - r.x0 + 1);
        for (std::int32_t y = r.y0; y <= r.y1; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(r.x0);
            std::uint8_t* px = out.data() + 4 * at;
            std::memcpy(px, plain.data() + 4 * at, 4 * len);
            if (shadow_on) lay_cells(ks.shade.data() + at, px, len);
            if (dim)
                for (std::size_t i = 0; i < len; ++i) px[4 * i + 3] = scaled[px[4 * i + 3]];
        }
    };
    written = todo;
    if (shadow_on)
        for (const Box& b : ks.boxes) written.mark(b.x0, b.y0, b.x1, b.y1);
    if (whole) {
        damage::Tiles all;
        all.mark_all(width, height);
        damage::each_run(all, width, height, finish_box);
    } else {
        damage::each_run(todo, width, height, finish_box);
        if (shadow_on)
            for (const Box& b : ks.boxes) finish_box({b.x0, b.y0, b.x1, b.y1});
    }
    return written;
}

// One outfit per enemy type (`outfits::catalog`), counted without building the list each frame.
std::uint64_t outfit_count_of(const world::World& w) { return w.catalog.defs.size(); }

std::vector<std::size_t> items_order_of(const world::World& w) {
    const std::vector<std::uint8_t> order = w.items_order();
    return {order.begin(), order.end()};
}

}  // namespace paint
