// font: every text of the game is drawn here, straight into RGBA byte buffers.
//
// Two kinds of glyph. The built-in 5x7 capitals cover the narrow characters (space, digits, the ASCII
// letters, lower case drawn as capitals, and % ' + - . /) with an advance of 6 pixels. Every other
// character is wide: its 8x8 glyph comes from the process-wide glyph table read once from the glyph
// file ("fonts/unifont-8x8.bin"), or, when the table lacks it, the outline of its 8x8 cell is drawn;
// either way it advances 8 pixels. Built-in glyphs sit one row lower than 8x8 ones, so both share the
// cell's bottom row.
//
// Glyph file: a little-endian unsigned 32-bit count N, then N records of 12 bytes: the code point
// (unsigned 32-bit) and eight row bytes, top row first, the most significant bit leftmost. Bytes after
// the last record are ignored; records for surrogates or code points above U+10FFFF are skipped; a later
// record of a code point replaces an earlier one.
//
// The table is installed at most once per process (the first successful `load_unifont`) and only read
// afterwards, so any thread may draw at any time. Layout of the text (alignment, centring) is the
// callers' business; they measure with `width`.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <unordered_map>

#include "sim/base/result.hpp"

namespace font {

// The eight row bytes of one 8x8 glyph, top row first, bit 7 the leftmost column.
using Rows8 = std::array<std::uint8_t, 8>;
// The seven row bytes of one built-in glyph, top row first, bit 4 (0x10) the leftmost of five columns.
using Rows7 = std::array<std::uint8_t, 7>;
// 8x8 glyphs by code point.
using Glyphs = std::unordered_map<char32_t, Rows8>;

// ---------------------------------------------------------------------------------------------------
// Built-in glyphs and widths

// Whether the character is drawn with a built-in glyph: space, % ' + - . /, digits, ASCII letters.
constexpr bool is_narrow(char32_t c) {
    return c == U' ' || c == U'%' || c == U'\'' || c == U'+' || c == U'-' || c == U'.' || c == U'/' ||
           (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}

// The pen advance of one character: 6 for a narrow character, 8 for any other.
constexpr std::int32_t advance(char32_t c) { return is_narrow(c) ? 6 : 8; }

// The advance width of a text: the sum of its characters' advances (0 for the empty text). An ill-formed
// byte counts as one wide character, as `draw` draws it.
std::int32_t width(std::string_view text);

// The built-in rows of a code: lower-case letters have their capitals' rows; every code that is not a
// narrow character gets a hollow 5x7 box.
Rows7 glyph(std::uint32_t code);

// ---------------------------------------------------------------------------------------------------
// The glyph file and the process-wide table

// Reads glyph file bytes into a table. Messages: "unifont glyph file is too short" (3 bytes or fewer),
// "unifont glyph file is truncated" (fewer whole records than the count says).
Result<Glyphs> parse_unifont(std::span<const std::uint8_t> bytes);

// Reads a glyph file into a table; a file that cannot be read gives "{path}: {system text}".
Result<Glyphs> read_unifont(const std::filesystem::path& path);

// Reads a glyph file and installs its table for the process unless one is installed already (then the
// new table is dropped and the first stays). Success either way; a failure installs nothing.
Result<void> load_unifont(const std::filesystem::path& path);

// The installed table, or none before the first successful `load_unifont`.
const Glyphs* wide();

// ---------------------------------------------------------------------------------------------------
// Drawing

// Draws UTF-8 text into `pixels` (width x height RGBA, row-major, at least 4 * width * height bytes) with
// the first cell's top-left corner at (x, y), in the colour (0xAABBGGRR), with the installed glyph table,
// blended by the painter's over rule (`paint::over`).
// Pixels outside the buffer are skipped; a newline or tab is just another wide character. Allocates
// nothing.
void draw(std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height, std::int32_t x,
          std::int32_t y, std::string_view text, std::uint32_t colour);

// As `draw`, with the given table for the wide characters (none: every wide character is a cell outline).
void draw_with(const Glyphs* table, std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
               std::int32_t x, std::int32_t y, std::string_view text, std::uint32_t colour);

}  // namespace font
