// dump: the still and GIF writers that every developer command shares, and the dump commands. A still
// is the 175 x 90 arena frame of a world enlarged 3 times (525 x 270); PNG files are 8-bit RGBA; the
// arena GIF shows every second step of a world; `on_bg` makes pixels opaque over a background colour.
// The dump commands (one file each, dump_*.cpp) write the stills, sheets and GIFs of fixed scenes.
//
// Every writer returns success or the error text alone (the system's I/O text, the PNG or GIF writer's
// text), never a path.
//
// Index of this header:
//   [SECTION] Shared writers (dump.cpp)
//   [SECTION] Close-ups (dump_melee.cpp)
//   [SECTION] The dump commands
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/dev/gif.hpp"
#include "app/paint/hot.hpp"
#include "app/paint/view.hpp"
#include "sim/tables/items.hpp"
#include "sim/base/result.hpp"
#include "sim/world/world_state.hpp"

namespace dump {

using Pixels = std::vector<std::uint8_t>;
using hot::Hot;
using hot::Kind;
using profile::Lang;
using world::World;

// A language's code as a file name part ("en", "ja", ...).
std::string code_of(Lang l);

// =================================================================================================
// [SECTION] Shared writers (dump.cpp)
// =================================================================================================

inline constexpr std::uint32_t STILL_W = 525;
inline constexpr std::uint32_t STILL_H = 270;
// The sampling factor and frame delay of the arena GIFs.
inline constexpr int GIF_SAMPLE = 10;
inline constexpr std::uint16_t GIF_DELAY = 4;

// Writes a 525 x 270 still as a PNG file.
Result<void> save_png(const std::filesystem::path& path, std::span<const std::uint8_t> pixels);
// Writes a PNG file of any size.
Result<void> save_png_sized(const std::filesystem::path& path, std::span<const std::uint8_t> pixels,
                            std::uint32_t width, std::uint32_t height);
// The 525 x 270 still of a world with a menu page open (0: none).
Pixels shot(paint::View& view, const world::World& w, std::uint8_t page);
// Nearest-neighbour enlargement of a width x height image by a whole factor (0 counts as 1).
Pixels scale_any(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                 std::uint32_t factor);
// A copy made opaque over a background colour 0x__BBGGRR (the top byte is not used).
Pixels on_bg(std::span<const std::uint8_t> pixels, std::uint32_t colour);
// Steps the world `steps` times and writes `name` in `dir`: a 525 x 270 GIF of every second step
// (after steps 1, 3, 5, ...), each frame shown for 4 hundredths of a second.
Result<void> write_gif(paint::View& view, const std::filesystem::path& dir, std::string_view name, world::World& w,
                       std::uint32_t steps);

// The window background of `dump_window`: opaque (24, 24, 32).
inline constexpr std::uint32_t WINDOW_BG = 0x201818u;
// The light background behind the stamina and shadow pictures: opaque (184, 216, 224).
inline constexpr std::uint32_t LIGHT_BG = 0xE0D8B8u;
// The GIF background: opaque (32, 36, 40).
inline constexpr std::uint32_t GIF_BG = 0x282420u;

// The arena frame of a world (no page, nothing hovered, finished), 175 x 90.
Pixels arena(paint::View& view, const world::World& w);
// A frame enlarged 3 times: 525 x 270 for an arena frame.
Pixels times3(std::span<const std::uint8_t> pixels, std::int32_t width);
// `paint::View::scene` with a page and a hovered zone, finished and enlarged 3 times (525 x 270).
Pixels render3(paint::View& view, const world::World& w, std::uint8_t page, const std::optional<hot::Hot>& hovered);

// =================================================================================================
// [SECTION] Close-ups (dump_melee.cpp)
// =================================================================================================

// A float position as a whole pixel: rounded half away from zero, saturated to 32 bits, NaN as 0.
std::int32_t whole(float v);

// The w x h piece of the finished arena frame around the player: w / 2 columns left of its column,
// the bottom row 3 rows below its feet; transparent outside the frame.
Pixels stance_crop(paint::View& view, const world::World& w, std::uint32_t width, std::uint32_t height);

// A GIF of close-ups: each frame a `stance_crop` of width x height enlarged `scale` times and made
// opaque over a background.
class Closeup {
public:
    static Result<Closeup> create(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
                                  std::uint32_t scale, std::uint16_t delay, std::uint32_t background);
    // Adds the close-up of the world as it is now.
    Result<void> push(paint::View& view, const world::World& w);
    // Adds a crop already taken (width x height, straight alpha).
    Result<void> push_crop(std::span<const std::uint8_t> crop);
    Result<void> close();

private:
    Closeup(gif::Writer w, std::uint32_t width, std::uint32_t height, std::uint32_t scale, std::uint16_t delay,
            std::uint32_t background)
        : gif_(std::move(w)), width_(width), height_(height), scale_(scale), delay_(delay), background_(background) {}
    gif::Writer gif_;
    std::uint32_t width_ = 0, height_ = 0, scale_ = 1;
    std::uint16_t delay_ = 0;
    std::uint32_t background_ = GIF_BG;
};

// Runs `body` and closes the GIF, whatever the body did; the body's failure first, else the close's.
template <class Body>
Result<void> closing(Closeup& gif, Body&& body) {
    Result<void> r = body();
    Result<void> closed = gif.close();
    if (!r) return r;
    return closed;
}

// The guard clip a held kind stands in ("guard" for empty hands: `item` 25).
std::string_view guard_clip(std::uint8_t item);
// The word of a melee kind in file names ("iron-sword").
std::string_view file_word(items::ItemKind kind);

// One close-up GIF per combo of each melee kind (others skipped), crops width x 56 enlarged 4 times,
// each announced on standard output with its moves.
Result<void> dump_combos(paint::View& view, const std::filesystem::path& dir, std::span<const items::ItemKind> kinds,
                         std::uint32_t width);
// The stance GIFs of the held kinds and their sheet "stances.png".
Result<void> dump_stances(paint::View& view, const std::filesystem::path& dir);

// =================================================================================================
// [SECTION] The dump commands
// =================================================================================================

// Each makes its folder first (but `dump_frames`, whose folder `main` makes) and returns the first
// failure. What they print goes to standard output.
Result<void> dump_frames(paint::View& view, const std::filesystem::path& dir);      // --dump (dump_frames.cpp)
Result<void> dump_window(paint::View& view, const std::filesystem::path& dir);      // --dump-window (dump_window.cpp)
Result<void> dump_items(paint::View& view, const std::filesystem::path& dir);       // --dump-items (dump_items.cpp)
Result<void> dump_swords2(paint::View& view, const std::filesystem::path& dir);     // --dump-swords2 (dump_items.cpp)
Result<void> dump_melee(paint::View& view, const std::filesystem::path& dir);       // --dump-melee (dump_melee.cpp)
Result<void> dump_platforms(paint::View& view, const std::filesystem::path& dir);   // --dump-platforms (dump_melee.cpp)
Result<void> dump_tweaks(paint::View& view, const std::filesystem::path& dir);      // --dump-tweaks (dump_menus.cpp)
Result<void> dump_position(paint::View& view, const std::filesystem::path& dir);    // --dump-position (dump_menus.cpp)
Result<void> dump_prestige(paint::View& view, const std::filesystem::path& dir);    // --dump-prestige (dump_menus.cpp)
Result<void> dump_enemies(paint::View& view, const std::filesystem::path& dir);     // --dump-enemies (dump_enemies.cpp)
Result<void> dump_outfits(paint::View& view, const std::filesystem::path& dir);     // --dump-outfits (dump_enemies.cpp)

// The seed search of `dump_tweaks`: up to three (seed, stage, kind) whose world's first armed enemy
// holds a kind at a stage not found before.
struct Armed {
    std::uint64_t seed = 0;
    std::uint32_t stage = 0;
    items::ItemKind kind = items::ItemKind::Stick;
};
std::vector<Armed> armed_search();

// A figure placed in slot k of a lineup canvas (28 pixels a slot, 80 rows) standing on row `bottom`.
void place_in_lineup(Pixels& canvas, std::uint32_t slots, std::span<const std::uint8_t> figure, std::uint32_t k,
                     std::int32_t bottom);

}  // namespace dump
