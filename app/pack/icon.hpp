// editor::icon: the pictures behind a package's icon "icon.png", always 512 x 512.
//
// Three sources: the head of an enemy type's atlas (trimmed, squared, enlarged and centred on the dark
// background), an environment's ground and platform tiles drawn as a small 64 x 64 scene under a blue sky,
// or the asset tree's default icon. All are pixel art enlarged by a whole factor, nearest neighbour, so
// the edges stay hard. The small image operations here (crop, blit, strip, scale) serve only the icon.
//
// Choosing the source from the package spec and encoding the PNG is `editor::pack::make_icon`
// (app/pack/build.hpp); this module gives images.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/assets/art.hpp"
#include "sim/base/result.hpp"

namespace editor::icon {

// ---------------------------------------------------------------------------------------------------
// Constants

inline constexpr std::int32_t ICON_SIZE = 512;
inline constexpr std::int32_t SCENE_SIZE = 64;  // the environment and default icons before enlarging
inline constexpr std::int32_t SCENE_SCALE = 8;
inline constexpr std::uint8_t BACKGROUND[4] = {32, 36, 40, 255};
inline constexpr std::uint8_t SKY[4] = {58, 106, 154, 255};
// The head of a character atlas.
inline constexpr art::Rect HEAD_RECT{1, 0, 11, 12};
// Top rows of the two tile strips on the 64 x 64 scene.
inline constexpr std::int32_t GROUND_ROW = 50;
inline constexpr std::int32_t PLATFORM_ROW = 28;
// The default icon under the asset folder, and its one allowed size.
inline constexpr std::string_view DEFAULT_ICON = "workshop/default_icon.png";
inline constexpr std::int32_t DEFAULT_SIZE = 64;

inline constexpr std::string_view CROP_OUTSIDE = "head crop is outside the atlas";
inline constexpr std::string_view DEFAULT_MISSING =
    "default icon is missing (assets/workshop/default_icon.png); pick a skin or environment, or wait for the "
    "standard icon";

// ---------------------------------------------------------------------------------------------------
// Image operations

// A copy of the rectangle of `image`, or CROP_OUTSIDE unless the rectangle has a width and height above 0
// and lies wholly inside (tile crops fail with the same text).
Result<art::Image> crop(const art::Image& image, const art::Rect& rect);

// Copies `src` into `dst` with its top-left corner at (x, y): pixels of alpha 0 are skipped, every other
// pixel replaces the target's four bytes (no blending); what falls outside `dst` is skipped.
void blit(art::Image& dst, const art::Image& src, std::int32_t x, std::int32_t y);

// `image` enlarged `factor` times (below 1 counts as 1), each pixel a factor x factor block.
art::Image scale_nn(const art::Image& image, std::int32_t factor);

// One strip of tiles across the whole width of `dst`, top row `y`: the left cap at column 0, middle tiles
// from there while they leave room for the right cap, the right cap flush with the right edge. Draws
// nothing and gives the crop's message when a piece lies outside `tiles`.
Result<void> blit_strip(art::Image& dst, const art::Image& tiles, const art::TileRect& rect, std::int32_t y);

// A w x h image of one colour.
art::Image filled(std::int32_t w, std::int32_t h, const std::uint8_t (&rgba)[4]);

// ---------------------------------------------------------------------------------------------------
// The three icons, 512 x 512 RGBA (not yet encoded)

// The head of the atlas "characters/{id}_male|_female/atlas.png" under the work folder.
// NOTE: `id` is put into the path as it is; the caller makes sure it is a local id.
Result<art::Image> head_icon(const std::filesystem::path& work, std::string_view id, bool female);

// The environment "tiles/{id}/" of the work folder (ground read before platform), tiled by the asset
// folder's tile rectangles. Tile pixels keep their alpha. The same NOTE on `id` applies.
Result<art::Image> env_icon(const std::filesystem::path& work, std::string_view id,
                            const std::filesystem::path& assets);

// The asset folder's default icon, exactly 64 x 64, flattened onto the background and enlarged 8 times.
Result<art::Image> default_icon(const std::filesystem::path& assets);

}  // namespace editor::icon
