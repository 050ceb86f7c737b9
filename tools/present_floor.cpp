// present_floor: what showing the game's window costs when next to nothing is drawn. Opens the arena
// window at scale 3 and, at the given frame rate, waits as the game's loop does (until the next frame
// is due, woken by input), takes its events and presents a frame in which one small block has moved:
// each frame one put of the pixels and one change of the outline, as a game frame in which little
// moved, without the painting. `scripts/measure_host.sh --floor` measures it as it measures the game.
// Usage: present_floor [fps]   (30 by default, 1 to 60; runs until killed or its window is closed)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/assets/damage.hpp"
#include "app/host/arena_window.hpp"
#include "app/host/host.hpp"

namespace {

constexpr std::uint32_t SCALE = 3;
constexpr std::int32_t BLOCK = 4;       // the moving block's side
constexpr std::int32_t BLOCK_ROW = 60;  // its top row
constexpr std::int32_t GROUND = 100;    // the first row of the still, opaque ground

// Fills the block at column x with `value` (opaque white, or clear when 0).
void block(std::vector<std::uint8_t>& frame, std::int32_t x, std::uint8_t value) {
    for (std::int32_t y = BLOCK_ROW; y < BLOCK_ROW + BLOCK; ++y)
        std::memset(frame.data() + 4u * (static_cast<std::size_t>(y) * host::FRAME_W + static_cast<std::size_t>(x)),
                    value, 4u * BLOCK);
}

}  // namespace

int main(int argc, char** argv) {
    const long fps = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 30;
    if (fps < 1 || fps > 60) {
        std::fprintf(stderr, "present_floor: the frame rate must be 1 to 60\n");
        return 1;
    }
    auto window = arena_window::open({0, 0}, SCALE, false);
    if (!window) {
        std::fprintf(stderr, "present_floor: %s\n", window.error().c_str());
        return 1;
    }
    std::vector<std::uint8_t> frame(4u * host::FRAME_W * host::FRAME_H, 0);
    std::memset(frame.data() + 4u * GROUND * host::FRAME_W, 255, 4u * (host::FRAME_H - GROUND) * host::FRAME_W);
    const auto period = std::chrono::nanoseconds(1'000'000'000 / fps);
    auto next = std::chrono::steady_clock::now();
    auto turn = next;  // when this turn began: its wait for the frame ended
    std::uint64_t shown = 0;
    std::int32_t last = -1;  // the block's column in the frame shown
    for (std::uint64_t n = 0;; ++n) {
        // Back and forth along the row, a column a frame.
        constexpr std::uint64_t span = host::FRAME_W - BLOCK;
        const auto x = static_cast<std::int32_t>(n % (2 * span) < span ? n % span : span - n % span);
        damage::Change change{damage::next_serial(), shown, {}};
        if (last >= 0) {
            block(frame, last, 0);
            change.tiles.mark(last, BLOCK_ROW, last + BLOCK - 1, BLOCK_ROW + BLOCK - 1);
        }
        block(frame, x, 255);
        change.tiles.mark(x, BLOCK_ROW, x + BLOCK - 1, BLOCK_ROW + BLOCK - 1);
        if (shown == 0) change.tiles.mark_all(host::FRAME_W, host::FRAME_H);
        last = x;
        if (auto done = (*window)->present_changed(frame, SCALE, change); !done) {
            std::fprintf(stderr, "present_floor: %s\n", done.error().c_str());
            return 1;
        }
        shown = change.serial;
        // The next frame a period on, or a period from the turn's start when the schedule has fallen
        // behind by more than half of one, as the game's pacing has it.
        next += period;
        if (next <= turn + period / 2) next = turn + period;
        for (bool first = true;; first = false) {
            const auto now = std::chrono::steady_clock::now();
            if (!first && now >= next) break;
            if (now < next) (*window)->wait(next - now, true);
            for (const arena_window::ArenaEvent& e : (*window)->pump())
                if (e.kind == static_cast<std::uint8_t>(arena_window::Kind::Quit)) return 0;
        }
        turn = std::chrono::steady_clock::now();
    }
}
