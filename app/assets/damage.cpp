// damage: tiles of a picture and the watch on writes. See damage.hpp.
#include "app/assets/damage.hpp"

#include <atomic>

namespace damage {

thread_local Watch* watching = nullptr;

std::uint64_t next_serial() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

namespace {

// The bits of the tiles of a picture w pixels wide.
std::uint64_t row_bits(std::int32_t w) {
    const std::int32_t cols = std::clamp((w + TILE - 1) / TILE, 0, MAX_COLS);
    return cols >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << cols) - 1;
}

std::int32_t tile_rows(std::int32_t h) { return std::clamp((h + TILE - 1) / TILE, 0, MAX_ROWS); }

}  // namespace

Tiles grown_toward(const Tiles& t, std::int32_t dx, std::int32_t dy, std::int32_t w, std::int32_t h) {
    const std::uint64_t in = row_bits(w);
    const std::int32_t rows = tile_rows(h);
    Tiles across;
    for (std::int32_t j = 0; j < rows; ++j) {
        const std::uint64_t r = t.rows[static_cast<std::size_t>(j)];
        across.rows[static_cast<std::size_t>(j)] = (r | (dx > 0 ? r << 1 : dx < 0 ? r >> 1 : 0)) & in;
    }
    Tiles out = across;
    if (dy != 0)
        for (std::int32_t j = 0; j < rows; ++j) {
            const std::int32_t from = j - dy;
            if (from >= 0 && from < rows) out.rows[static_cast<std::size_t>(j)] |= across.rows[static_cast<std::size_t>(from)];
        }
    return out;
}

Tiles moved(const Tiles& t, std::int32_t dx, std::int32_t dy, std::int32_t w, std::int32_t h) {
    Tiles out;
    each_run(t, MAX_COLS * TILE, MAX_ROWS * TILE, [&](const Rect& r) {
        out.mark(clipped({r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy}, w, h));
    });
    return out;
}

}  // namespace damage
