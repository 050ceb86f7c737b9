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
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "app/paint/view.hpp"
#include "sim/base/result.hpp"
#include "sim/world/world_state.hpp"

namespace dump {

using Pixels = std::vector<std::uint8_t>;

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

}  // namespace dump
