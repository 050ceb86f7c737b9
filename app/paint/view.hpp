// view: the arena painter. A `View` owns the loaded assets with a few caches and switches and turns a
// `World` (read only) into pictures: `scene` paints one 175 x 90 arena frame with its hot zones,
// `render` finishes such a frame for the editor and the developer outputs, `render_window` paints the
// 211 x 135 window frame (the arena at (18, 45), with side and top margins showing what leaves the
// arena), and `finish` adds the drop shadow and the window opacity. A View keeps its window frame from
// one to the next (`KeptPicture`): a frame paints again, finishes again and tells as changed only the
// tiles where something moved or changed.
//
// The passes of the frame live in their own files: view.cpp (the frame, the ground and the HUD),
// view_effects.cpp (coins, flights, potions, sparkles, blasts), energy.cpp (the energy shots), and the
// figure and menu modules (fighters, items, the in-window menu).
//
// Screen rows: a world height y lands on arena row y_shift + 89 - round(y); `y_shift` is 0 except while
// `render_window` repaints a margin.
//
// Index of this header:
//   [SECTION] Environment tunings
//   [SECTION] The View
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/assets/art.hpp"
#include "app/assets/damage.hpp"
#include "app/paint/figure_joints.hpp"
#include "app/paint/hot.hpp"
#include "app/paint/paint.hpp"
#include "sim/profile/device.hpp"
#include "sim/profile/profile.hpp"
#include "sim/world/world_state.hpp"

namespace paint {

// =================================================================================================
// [SECTION] Environment tunings
// =================================================================================================

// Each is read once per process on first use and kept (safe when several threads ask first).

// TAVVIK_ARM_SHADOW: the alpha of the arms' shading, 0..1; 0.25 when unset or not a number.
float arm_shadow_alpha();
// TAVVIK_GLOW_FALLOFF: the fall-off of the fighters' strike glow, 0..1; 0.6 when unset or not a number.
float glow_spread_step();
// TAVVIK_GLOW_SPREAD: whether the strike glow spreads; off only when the trimmed text is exactly "0".
bool glow_spread_on();

// The readings behind them, for any text (null: unset).
float unit_setting(const char* text, float fallback);
bool spread_setting(const char* text);

// =================================================================================================
// [SECTION] The View
// =================================================================================================

inline constexpr std::int32_t WINDOW_W = 211;
inline constexpr std::int32_t WINDOW_H = 135;
inline constexpr std::size_t WINDOW_BYTES = 4u * WINDOW_W * WINDOW_H;  // 113940
inline constexpr std::int32_t ARENA_X = 18;  // where the arena lies in the window frame
inline constexpr std::int32_t ARENA_Y = 45;

// The open menu page, one byte kept by the host.
inline constexpr std::uint8_t PAGE_NONE = 0;
inline constexpr std::uint8_t PAGE_ITEMS = 6;

// A painted frame: straight-alpha RGBA pixels and its hot zones in drawing order (arena pixels). A
// window frame also tells its number and where it may differ from the window frame made before it.
struct Frame {
    std::vector<std::uint8_t> pixels;
    std::vector<hot::Zone> zones;
    damage::Change change;
};

// The window's drop shadow kept from frame to frame: the alpha of the last frame finished and the
// shadow's alpha over each pixel (0 where it draws none). Only the pixels that an alpha change can
// reach are worked out again.
struct KeptShadow {
    std::int32_t width = 0;
    std::int32_t height = 0;
    profile::Corner corner = profile::Corner::BottomRight;
    std::vector<std::uint8_t> mask;     // with a clear border of three pixels
    std::vector<std::uint8_t> shade;
    std::vector<std::uint8_t> row;      // scratch: one row's alpha
    std::vector<std::int32_t> first;    // scratch: the changed columns of each row
    std::vector<std::int32_t> last;
    std::vector<std::uint16_t> across;  // scratch of the sums
    std::vector<std::uint16_t> sums;
    Box laid;                           // every pixel the last finish laid shadow on lies in it
    Box live{0, 0, 1 << 20, 1 << 20};   // every pixel whose alpha in `mask` is not 0 lies in it
    std::vector<Box> boxes;             // scratch: where the alpha changed
};

// A finish kept from frame to frame (`View::finish_tiles`): the drop shadow of the last picture finished
// and the switch, corner and opacity it was finished with.
struct KeptFinish {
    bool valid = false;
    bool shadow_on = false;
    profile::Corner corner = profile::Corner::BottomRight;
    float opacity = 1.0f;
    KeptShadow shadow;  // its mask and shade
};

// What the arena's backdrop is painted from: the stage (its platforms, the ground set and seed) and what
// lies on the ground strip (the potions held, the mastery dots and bar). Everything `View::scene` paints
// before the fighters and items in front, when nothing sinks, rises or changes the ground.
struct Backdrop {
    std::array<stage::Platform, stage::PLATFORM_COUNT> platforms{};
    std::uint8_t ground_set = 0;
    std::uint64_t ground_seed = 0;
    std::array<std::uint8_t, 4> potions{};
    std::vector<std::uint8_t> dots;  // the mastery dots' states; empty without a mastered weapon in hand
    bool mastery = false;
    std::int32_t bar = 0;      // the mastery bar's filled pixels
    bool beyond = false;       // the bar's colour: the level past the last
    friend bool operator==(const Backdrop&, const Backdrop&) = default;
};

// The window's picture kept from frame to frame, so that a frame repaints, finishes and shows only what
// changed. The arena's backdrop is painted once and laid back only where the last frame drew over it;
// what moves (fighters, items, coins and effects) and the HUD are painted over it and the tiles they
// wrote noted (`damage::Watch`); the window frame before the shadow, its margins and the finished frame
// follow those tiles, and the frame tells them.
struct KeptPicture {
    bool split = false;                // `arena` is `backdrop` but in the tiles of `moving` and `over`
    Backdrop look;                     // what `backdrop` was painted from
    std::vector<std::uint8_t> backdrop;
    std::vector<std::uint8_t> arena;   // the last arena frame
    damage::Tiles moving;              // its tiles that the fighters, items, coins and effects wrote
    damage::Tiles over;                // and those of the HUD and the menu drawn over them
    std::vector<std::uint8_t> plain;   // the last window frame before the shadow and the opacity
    damage::Tiles margins;             // its tiles that the margin passes wrote
    std::vector<std::uint8_t> scratch;  // the margin passes' canvas: clear outside what a pass writes
    KeptFinish finish;                 // of `plain`, as the frame handed out last shows it
    std::vector<std::uint8_t> out;     // the finished frame, when handed back
    const std::uint8_t* handed = nullptr;  // the pixels of the finished frame handed out last
    std::uint64_t serial = 0;          // its number (0: the last window frame was not made this way)
};

// The swing of a dangling held item: its angle in degrees and its angular speed per tick.
struct Swing {
    float angle = 0.0f;
    float speed = 0.0f;
    bool operator==(const Swing&) const = default;
};

struct View {
    art::Assets assets;                                              // moved in whole, never reloaded
    std::vector<std::size_t> items_order;                            // goods of the items page, cached while open
    std::vector<device::Monitor> monitors;                             // the host's latest list
    std::map<std::string, std::int32_t, std::less<>> atlas_offsets;  // row offset of each atlas's figure
    std::map<std::size_t, std::uint8_t> charge;                      // per fighter index
    std::map<std::size_t, Swing> swing;                              // per fighter index
    std::uint64_t combo_scroll = 0;
    std::uint64_t items_scroll = 0;
    std::uint64_t outfit_scroll = 0;
    std::uint64_t outfit_count = 0;  // outfits the world offers, refreshed by every scene
    std::int32_t y_shift = 0;        // rows added to screen rows while a margin is painted
    std::int32_t window_offset = 0;  // 45 while render_window runs
    bool debug = false;              // the F3 overlay
    bool impact = true;              // strike bones drawn larger during active frames
    bool squish = true;              // limbs squashed and stretched by the pose
    bool reach = true;               // with squish: the pose's drawn limb scales and shoulder shifts
    bool shadow = true;              // the drop shadow of finish
    bool margin_pass = false;        // a window margin is being painted: caches stay as they are
    Box margin_block{0, 0, ARENA_W - 1, ARENA_H - 1};  // the canvas block a margin pass keeps: its
                                                      // fighters' figures are laid there alone
    bool keep_figures = true;        // margin passes stamp the figures the arena pass composed; off, every
                                     // pass composes its own (the same pictures; the tests compare them)
    bool keep_picture = true;        // window frames repaint only what changed (`picture`); off, each is
                                     // painted whole (the same pictures; the tests compare them)
    bool clip_margins = true;        // margin passes lay their fighters' figures in the block they keep
                                     // alone; off, whole (the same pictures; the tests compare them)
    KeptShadow window_shadow;        // the drop shadow of the last window frame
    KeptShadow arena_shadow;         // the drop shadow of the last arena frame `render` finished
    std::vector<std::uint8_t> arena_scratch;   // render_window's arena canvas, kept from frame to frame
    std::vector<std::uint8_t> margin_scratch;  // the canvas of its margin passes
    // A window frame handed back (`give_back`) for the next one, and the box outside which it is clear
    // but for the arena; the frame last made, and that box of it.
    std::vector<std::uint8_t> window_spare;
    Box window_spare_written;
    const std::uint8_t* window_last = nullptr;
    Box window_written;
    KeptPicture picture;             // the window frame kept for the next one
    figure::Rigs rigs;               // the characters' rigs, for the window frame (its art never changes)

    // A View owning the assets, every other field at its default.
    static View create(art::Assets assets);

    // -- Frames (view.cpp)

    // One arena frame of the world with its zones. `page` is the open menu page (0 none), `hovered` the
    // zone under the mouse, `pressed` whether the host holds a pressed zone. Changes only the caches.
    Frame scene(const world::World& w, std::uint8_t page, const std::optional<hot::Hot>& hovered, bool pressed);
    // The same into `frame`, whose pixels are a clear arena canvas.
    void scene_into(Frame& frame, const world::World& w, std::uint8_t page, const std::optional<hot::Hot>& hovered,
                    bool pressed);
    // `scene` unpressed, finished on the 175-wide canvas (the shadow worked out again only where the
    // alpha changed since the last frame it finished).
    Frame render(const world::World& w, std::uint8_t page, const std::optional<hot::Hot>& hovered);
    // The 211 x 135 window frame; its zones are those of the arena, in arena pixels. Its change is
    // relative to the window frame this View made before (every tile when it did not keep its picture).
    Frame render_window(const world::World& w, std::uint8_t page, const std::optional<hot::Hot>& hovered,
                        bool pressed);
    // Takes back the pixels of the frame `render_window` made last, once they are shown, so that the
    // next frame is painted into them instead of new memory; other pixels are let go. They are known by
    // their address: hand back that frame's own vector, untouched, or none.
    void give_back(std::vector<std::uint8_t>&& pixels);
    // Drop shadow toward the corner (when `shadow_on`) and window opacity, on a canvas `width` wide.
    static void finish(bool shadow_on, std::span<std::uint8_t> canvas, std::int32_t width, profile::Corner corner,
                       float opacity);
    // The same, the shadow worked out only where the alpha changed since the frame `kept` remembers;
    // the pixels are those of `finish`. `live`, when given, holds every pixel of the canvas whose alpha
    // is not 0: the alpha is compared only inside it and the one of the canvas `kept` saw last.
    static void finish_kept(KeptShadow& kept, bool shadow_on, std::span<std::uint8_t> canvas, std::int32_t width,
                            profile::Corner corner, float opacity, const std::optional<Box>& live = std::nullopt);

    // `finish` of `plain` written into `out` (both `width` wide) only in the tiles where it may differ
    // from the finish `kept` made last: the tiles of `changed`, which must hold every pixel of `plain`
    // that changed since then, and those its drop shadow reaches from them; every tile when `kept`
    // holds nothing of this size, switch, corner and opacity. Gives those tiles. With `whole` (`out`
    // holds something else) every pixel is written all the same.
    static damage::Tiles finish_tiles(KeptFinish& kept, bool shadow_on, std::span<const std::uint8_t> plain,
                                      std::span<std::uint8_t> out, std::int32_t width, profile::Corner corner,
                                      float opacity, const damage::Tiles& changed, bool whole = false);

    // What lies and flies in front of the ground strip, fighters of the front layer included: coins,
    // fighters, shots, the potion and coin flights, sparkles, blasts and shards, in that order.
    void front_layer(std::span<std::uint8_t> canvas, const world::World& w);

    // -- Coins and effects (view_effects.cpp)

    void coins(std::span<std::uint8_t> canvas, const std::vector<world::GroundCoin>& ground) const;
    void coin_flights(std::span<std::uint8_t> canvas, const std::vector<world::CoinFlight>& flights) const;
    void potion_flight(std::span<std::uint8_t> canvas, const world::World& w) const;
    static void heal_sparkles(std::int32_t row_shift, std::span<std::uint8_t> canvas, const world::World& w);
    static void blasts(std::int32_t row_shift, std::span<std::uint8_t> canvas, const std::vector<world::Blast>& list);
    void shards(std::span<std::uint8_t> canvas, const std::vector<world::Shard>& list) const;

    // -- Passes drawn by the figure and menu modules (view_pending.cpp until they arrive)

    // The fighters of one layer (back: those rising back in from below), shifted by `shift` columns.
    void fighters_at(std::span<std::uint8_t> canvas, const world::World& w, bool back, std::int32_t shift);
    // The ground items of one layer (back: those sinking away).
    void ground_items(std::span<std::uint8_t> canvas, const std::vector<world::GroundItem>& items, bool back);
    // The open page of the in-window menu; returns its zones (menu.cpp).
    std::vector<hot::Zone> panel(std::span<std::uint8_t> canvas, const world::World& w, std::uint8_t page,
                                 const std::optional<hot::Hot>& hovered);
    // Moves the list of an open page (3 combos, 6 items, 7 outfits) by delta rows, clamped to the list;
    // other pages are left alone (menu.cpp).
    void scroll(std::uint8_t page, std::int32_t delta);
    // The same for the combos list alone.
    void scroll_combos(std::int32_t delta);
};

// The frame of a coin's animation: forward and back through the sheet's frames, one step every
// 60 / fps ticks, starting at the spin; frame 0 for a sheet of one frame.
std::size_t coin_frame(std::size_t frames, std::uint32_t fps, std::uint16_t age, std::uint8_t spin);

// What the frame reads of the world's shop: the number of outfits it offers and the order of the goods
// on the items page.
std::uint64_t outfit_count_of(const world::World& w);
std::vector<std::size_t> items_order_of(const world::World& w);

}  // namespace paint
