/*
 * Draws UTF-8 text into RGBA buffers, with built-in 5x7 rows for narrow characters and a loaded
 * 8x8 table for the rest. Measuring and drawing both walk the text with `next_char` and `advance`,
 * so a measured width matches the distance the pen moves. Glyph file bytes go through
 * `read_unifont` and `parse_unifont` into a table that `load_unifont` publishes once through an
 * atomic pointer. `draw` picks that pointer up without a lock and passes it to `draw_with`, which
 * sends each set pixel through `Target::set` for clipping and blending. Text drawn before a table
 * is installed shows its wide characters as outlines.
 */
#include "app/assets/font.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "sim/base/disk.hpp"
#include "app/assets/blend.hpp"
#include "app/assets/damage.hpp"
#include "sim/base/utf8.hpp"
#include "sim/profile/profile.hpp"

namespace font {
namespace {

// ---------------------------------------------------------------------------------------------------
// Built-in glyph rows

constexpr Rows7 BOX = {0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F};

struct Narrow {
    char c;
    Rows7 rows;
};

// The narrow characters other than the lower-case letters, which take their capitals' rows.
constexpr Narrow NARROW[] = {
    {' ', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}, {'%', {0x19, 0x19, 0x02, 0x04, 0x08, 0x13, 0x13}},
    {'\'', {0x04, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00}}, {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x04}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}}, {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}}, {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}}, {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}}, {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}}, {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}}, {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}}, {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}}, {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}}, {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}}, {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}}, {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}}, {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}}, {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}}, {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}}, {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}}, {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
};
// Seven signs, ten digits and 26 capitals. The set has to agree with `is_narrow`: a character
// accepted there but absent here would be drawn as the box.
static_assert(std::size(NARROW) == 7 + 10 + 26);

constexpr std::uint32_t FIRST = 32;
constexpr std::uint32_t LAST = 122;

// Rows for every code from 32 to 122: the box for the codes that are not narrow characters.
constexpr std::array<Rows7, LAST - FIRST + 1> make_builtin() {
    // Every entry starts as the box and the narrow characters overwrite theirs, so codes in the
    // gaps, such as '?', keep the box.
    std::array<Rows7, LAST - FIRST + 1> table{};
    for (Rows7& rows : table) rows = BOX;
    for (const Narrow& n : NARROW) {
        const auto c = static_cast<std::uint32_t>(static_cast<unsigned char>(n.c));
        table[c - FIRST] = n.rows;
        // A capital also fills the slot 32 codes further on: 'A' (65) writes entries 33 and 65,
        // the latter belonging to 'a' (97).
        if (c >= 'A' && c <= 'Z') table[c + ('a' - 'A') - FIRST] = n.rows;
    }
    return table;
}
// Built during compilation, where an index outside the table would be a compile error.
constexpr std::array<Rows7, LAST - FIRST + 1> BUILTIN = make_builtin();
static_assert(BUILTIN['a' - FIRST] == BUILTIN['A' - FIRST] && BUILTIN['z' - FIRST] == BUILTIN['Z' - FIRST]);
static_assert(BUILTIN['?' - FIRST] == BOX && BUILTIN['_' - FIRST] == BOX);

// ---------------------------------------------------------------------------------------------------
// Text walking

// The character at text[i] and its length in bytes; an ill-formed byte is one U+FFFD of length 1.
std::pair<char32_t, std::size_t> next_char(std::string_view text, std::size_t i) {
    const std::size_t n = utf8::sequence_length(text, i);
    // Reporting length 1 for an ill-formed byte keeps the callers' loops moving; a length of 0
    // would never end them.
    if (n == 0) return {U'\uFFFD', 1};
    return {utf8::decode(text, i, n), n};
}

// ---------------------------------------------------------------------------------------------------
// The installed table

std::mutex install_mutex;
// Read and written only under `install_mutex`; drawing goes through `installed` instead.
std::unique_ptr<const Glyphs> installed_table;  // owned here for the rest of the process
std::atomic<const Glyphs*> installed{nullptr};

// Each byte is widened before its shift, because a plain `p[3] << 24` would work on a signed int.
// The caller guarantees four readable bytes.
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// ---------------------------------------------------------------------------------------------------
// Drawing

struct Target {
    std::span<std::uint8_t> pixels;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t colour;

    void set(std::int64_t column, std::int64_t row) const {
        // Negative values must be turned away before the casts to an unsigned type below. This
        // also rules out a width of 0, by which the next check divides.
        if (column < 0 || row < 0 || column >= width || row >= height) return;
        // A pixel past the buffer is skipped, found without the cell's index overflowing on a canvas
        // whose sizes fill the 32-bit range.
        const std::size_t cells = pixels.size() / 4;
        const auto r = static_cast<std::size_t>(row), c = static_cast<std::size_t>(column);
        if (r > cells / width || r * width + c >= cells) return;
        // Four bytes per pixel: on a canvas 10 wide, column 2 of row 3 is cell 32 and starts at
        // byte 128.
        const std::size_t at = 4 * (r * width + c);
        // The colour is 0xAABBGGRR, so red comes from the lowest byte and alpha from the highest:
        // 0x80FF0000 is blue at alpha 0x80.
        blend::over(pixels.data() + at, colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, colour >> 24);
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Built-in glyphs and widths

std::int32_t width(std::string_view text) {
    std::int32_t sum = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto [c, n] = next_char(text, i);
        // "A?" gives 6 + 8 = 14, since '?' is a wide character although it is ASCII.
        sum += advance(c);
        i += n;
    }
    return sum;
}

Rows7 glyph(std::uint32_t code) {
    // The range is checked first because the subtraction is unsigned: a code below 32 would wrap
    // to a huge index.
    if (code < FIRST || code > LAST) return BOX;
    return BUILTIN[code - FIRST];
}

// ---------------------------------------------------------------------------------------------------
// The glyph file

Result<Glyphs> parse_unifont(std::span<const std::uint8_t> bytes) {
    // The count takes four bytes; passing this check also keeps `size() - 4` below from wrapping.
    if (bytes.size() <= 3) return fail("unifont glyph file is too short");
    const std::uint32_t count = le32(bytes.data());
    // The count is only trusted once the records it announces are all there.
    const std::size_t whole_records = (bytes.size() - 4) / 12;
    // With 28 bytes there are (28 - 4) / 12 = 2 whole records, so a count of 3 fails here, before
    // `reserve` could ask for memory on its behalf. Dividing the size avoids a product that might
    // overflow.
    if (count > whole_records) return fail("unifont glyph file is truncated");
    Glyphs table;
    table.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* record = bytes.data() + 4 + 12 * i;
        const std::uint32_t c = le32(record);
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) continue;
        Rows8 rows;
        for (std::size_t k = 0; k < 8; ++k) rows[k] = record[4 + k];
        // Assigning over an existing entry is what lets a later record win; a plain insert would
        // keep the first.
        table.insert_or_assign(static_cast<char32_t>(c), rows);
    }
    return table;
}

Result<Glyphs> read_unifont(const std::filesystem::path& path) {
    const Result<std::string> file = disk::read_file(path);
    if (!file) {
        return with_prefix(disk::path_text(path), file.error());
    }
    // The span only borrows the file's bytes. Parsing copies the rows into the table, so the
    // result outlives `file`.
    return parse_unifont({reinterpret_cast<const std::uint8_t*>(file->data()), file->size()});
}

Result<void> load_unifont(const std::filesystem::path& path) {
    // The file is read before the lock is taken, so no thread waits on another's disk access. Two
    // threads may both read, but only the first to lock installs its table.
    Glyphs table = TRY(read_unifont(path));
    const std::lock_guard lock(install_mutex);
    // Replacing the table would free the one that `wide` has already handed out to drawing
    // threads.
    if (installed_table) return {};
    installed_table = std::make_unique<const Glyphs>(std::move(table));
    // Stored last and with release order, so a thread that sees the pointer through the acquire
    // load in `wide` also sees the finished table.
    installed.store(installed_table.get(), std::memory_order_release);
    return {};
}

const Glyphs* wide() { return installed.load(std::memory_order_acquire); }

// ---------------------------------------------------------------------------------------------------
// Drawing

void draw(std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height, std::int32_t x,
          std::int32_t y, std::string_view text, std::uint32_t colour) {
    draw_with(wide(), pixels, width, height, x, y, text, colour);
}

void draw_with(const Glyphs* table, std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
               std::int32_t x, std::int32_t y, std::string_view text, std::uint32_t colour) {
    const Target target{pixels, width, height, colour};
    const bool visible = (colour >> 24) != 0;
    // Held in 64 bits so that a start near the 32-bit maximum can still advance.
    std::int64_t pen = x;
    for (std::size_t i = 0; i < text.size();) {
        const auto [c, n] = next_char(text, i);
        i += n;
        // A cell is 8 pixels each way, so at pen -7 its last column is still on the canvas and at
        // -8 nothing is. Fully transparent text notes no damage.
        if (visible && pen > -8 && pen < std::int64_t{width} && y > -8 && y < std::int64_t{height}) {
            // The glyph's cell, its ends clamped in 64 bits: on a canvas wider than the 32-bit range the
            // pen and the cell's far edge lie past it.
            const auto at = [](std::int64_t v) {
                return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -1, INT32_MAX));
            };
            // Corners are the first and last pixel of the whole 8x8 cell, even for a narrow glyph
            // that sets fewer.
            damage::note(pixels, at(pen), at(y), at(pen + 7), at(std::int64_t{y} + 7));
        }
        if (visible && is_narrow(c)) {
            const Rows7 rows = glyph(static_cast<std::uint32_t>(c));
            // Bit 4 is column 0: the top row of 'L', 0x10, sets only the leftmost pixel. The extra
            // 1 puts the seven rows on cell rows 1 to 7.
            for (std::int64_t k = 0; k < 7; ++k)
                for (std::int64_t j = 0; j < 5; ++j)
                    if (rows[k] >> (4 - j) & 1) target.set(pen + j, std::int64_t{y} + 1 + k);
        } else if (visible) {
            // Without a table the iterator is a mere placeholder; the test of `table` below comes
            // first, so it is never compared.
            const auto found = table ? table->find(c) : Glyphs::const_iterator{};
            if (table && found != table->end()) {
                for (std::int64_t k = 0; k < 8; ++k)
                    for (std::int64_t j = 0; j < 8; ++j)
                        if (found->second[k] >> (7 - j) & 1) target.set(pen + j, std::int64_t{y} + k);
            } else {
                // A single pass with one test per pixel touches each corner once; drawing four
                // separate edges would blend a translucent colour there twice.
                for (std::int64_t k = 0; k < 8; ++k)
                    for (std::int64_t j = 0; j < 8; ++j)
                        if (k == 0 || k == 7 || j == 0 || j == 7) target.set(pen + j, std::int64_t{y} + k);
            }
        }
        // The pen moves for clipped characters too, so text starting left of the canvas enters it
        // at the right column.
        pen += advance(c);
    }
}

}  // namespace font
