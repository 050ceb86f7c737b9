// damage: where a picture may have changed, kept as tiles of 8 x 8 pixels, and the watch through which
// every drawing call that writes into a canvas tells where it wrote.
//   - `Tiles`: a set of tiles of a picture up to 512 x 256 pixels, one 64-bit word per row of tiles;
//     marking a box, joining two sets, and the rectangles of its runs.
//   - `Watch` and `Watching`: while a watch is set on this thread, each drawing call that writes into
//     the watched canvas marks the box it may have written (the glyphs of `font` and every pixel
//     operation of the painter do; a pass that writes pixels itself must call `note` too). A canvas
//     watched is an arena canvas of the painter or any other picture whose tiles its caller reads.
// It lives here, beneath both `font` and the painter, as `blend` does. What is kept between frames and
// how the tiles are used (the painter's kept picture, the window's present) belongs to the callers.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <span>

namespace damage {

inline constexpr std::int32_t TILE = 8;       // pixels on a tile's side
inline constexpr std::int32_t MAX_ROWS = 32;  // rows of tiles: pictures up to 256 pixels high
inline constexpr std::int32_t MAX_COLS = 64;  // tiles in a row: pictures up to 512 pixels wide

// A box of pixels, both ends included; empty when x1 < x0 or y1 < y0.
struct Rect {
    std::int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool empty() const { return x1 < x0 || y1 < y0; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The part of a box that lies in a picture of w x h pixels.
inline Rect clipped(Rect r, std::int32_t w, std::int32_t h) {
    return {std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, w - 1), std::min(r.y1, h - 1)};
}

// Tiles of a picture: tile (i, j) holds the pixels 8i .. 8i + 7 across and 8j .. 8j + 7 down (the last
// ones cut by the picture's edge) and is bit i of `rows[j]`.
struct Tiles {
    std::array<std::uint64_t, MAX_ROWS> rows{};

    // Marks every tile that a pixel of the box lies in; the parts left of or above pixel 0 and beyond
    // the largest picture are left out.
    void mark(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
        x0 = std::max(x0, 0), y0 = std::max(y0, 0);
        x1 = std::min(x1, MAX_COLS * TILE - 1), y1 = std::min(y1, MAX_ROWS * TILE - 1);
        if (x1 < x0 || y1 < y0) return;
        const std::int32_t c0 = x0 / TILE, c1 = x1 / TILE;
        const std::uint64_t bits = (~std::uint64_t{0} >> (63 - (c1 - c0))) << c0;
        for (std::int32_t j = y0 / TILE; j <= y1 / TILE; ++j) rows[static_cast<std::size_t>(j)] |= bits;
    }
    void mark(const Rect& r) { mark(r.x0, r.y0, r.x1, r.y1); }
    // Every tile of a picture of w x h pixels.
    void mark_all(std::int32_t w, std::int32_t h) { mark(0, 0, w - 1, h - 1); }
    void merge(const Tiles& o) {
        for (std::size_t j = 0; j < rows.size(); ++j) rows[j] |= o.rows[j];
    }
    bool empty() const {
        return std::all_of(rows.begin(), rows.end(), [](std::uint64_t r) { return r == 0; });
    }
    void clear() { rows.fill(0); }
    friend bool operator==(const Tiles&, const Tiles&) = default;
};

// Calls f(Rect) for each run of marked tiles in a row of tiles, top row first and left to right, with the
// pixels of the run that lie in a picture of w x h pixels.
template <typename F>
void each_run(const Tiles& t, std::int32_t w, std::int32_t h, F&& f) {
    const std::int32_t rows = std::min((h + TILE - 1) / TILE, MAX_ROWS);
    const std::uint64_t in = w >= MAX_COLS * TILE ? ~std::uint64_t{0}
                                                  : (std::uint64_t{1} << ((w + TILE - 1) / TILE)) - 1;
    for (std::int32_t j = 0; j < rows; ++j) {
        std::uint64_t bits = t.rows[static_cast<std::size_t>(j)] & in;
        while (bits != 0) {
            const std::int32_t c0 = std::countr_zero(bits);
            const std::uint64_t from = bits >> c0;
            const std::int32_t n = from == ~std::uint64_t{0} ? 64 - c0 : std::countr_one(from);
            bits = n + c0 >= 64 ? 0 : bits & (~std::uint64_t{0} << (c0 + n));
            const Rect r = clipped({c0 * TILE, j * TILE, (c0 + n) * TILE - 1, j * TILE + TILE - 1}, w, h);
            if (!r.empty()) f(r);
        }
    }
}

// A frame's number and the tiles where it may differ from the frame numbered `after` (0: from none, so
// that every pixel may differ). Numbers are unique in the process.
struct Change {
    std::uint64_t serial = 0;
    std::uint64_t after = 0;
    Tiles tiles;
};

// The next frame number of the process, from 1.
std::uint64_t next_serial();

// A canvas whose writes are told, and the tiles they marked.
struct Watch {
    const std::uint8_t* canvas = nullptr;
    Tiles tiles;
};

// The watch set on this thread, if any.
extern thread_local Watch* watching;

// Tells the watch, if it watches `canvas`, that the box x0 .. x1, y0 .. y1 of it may have been written.
inline void note(std::span<const std::uint8_t> canvas, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                 std::int32_t y1) {
    Watch* w = watching;
    if (w != nullptr && w->canvas == canvas.data()) w->tiles.mark(x0, y0, x1, y1);
}

// Sets a watch on `canvas` for as long as it lives, putting back the one set before.
class Watching {
public:
    Watching(Watch& watch, std::span<const std::uint8_t> canvas) : before_(watching) {
        watch.canvas = canvas.data();
        watching = &watch;
    }
    ~Watching() { watching = before_; }
    Watching(const Watching&) = delete;
    Watching& operator=(const Watching&) = delete;

private:
    Watch* before_;
};

}  // namespace damage
