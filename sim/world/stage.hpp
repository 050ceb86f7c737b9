// stage: the fixed geometry of the arena: the ground and three raised platforms, the ways between them
// (`JumpEdge`, found by simulating jumps and falls), the out-of-bounds lines, and the queries that bodies
// ask every tick (`below`, `landing`). It also picks a stage number's ground set (terrain art). The
// stage knows nothing of fighters; the world owns one and switches its raised platforms off while the
// ground set changes.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace stage {

// The value of an optional platform id that means none.
inline constexpr std::uint8_t NO_PLATFORM = 4;
inline constexpr std::size_t PLATFORM_COUNT = 4;

// One walking surface.
struct Platform {
    float x0 = 0.0f;          // left end
    float x1 = 0.0f;          // right end
    float top = 0.0f;         // height of the surface (y grows upward)
    std::uint8_t tag = 0;     // carried with the layout; no rule reads it
    std::uint8_t id = 0;      // equal to its index; 0 is the ground
    std::uint8_t raised = 0;  // 1 for a raised platform, 0 for the ground

    friend bool operator==(const Platform&, const Platform&) = default;
};

enum class EdgeKind : std::uint8_t { Jump = 0, Drop = 1, WalkOff = 2 };
// Where one byte holds an optional edge kind, this value means no edge.
inline constexpr std::uint8_t NO_EDGE = 3;

// One way from a platform to another.
struct JumpEdge {
    EdgeKind kind = EdgeKind::Jump;
    std::int8_t dir = 0;     // +1 right, -1 left, 0 for a drop
    float x = 0.0f;          // take-off point, platform end walked off, or the point to drop through at
    std::uint8_t from = 0;
    std::uint8_t to = 0;

    friend bool operator==(const JumpEdge&, const JumpEdge&) = default;
};

struct Stage {
    std::vector<JumpEdge> edges;  // in the order of the build
    std::array<Platform, PLATFORM_COUNT> platforms{};
    float kill_left = -18.0f;     // out of the arena left of this x
    float kill_right = 193.0f;    // right of this x
    float kill_bottom = -28.0f;   // below this y
    bool platforms_on = true;     // false: only the ground carries bodies

    // The standard layout with its edges built and the platforms on.
    static Stage standard();

    // The highest platform under the point that supports it (its top at most y + 1), else 0.
    std::uint8_t below(float x, float y) const;
    // The platform a body lands on while moving from prev_y to new_y at x with vertical speed vy, or
    // NO_PLATFORM; `skip` is ignored (a platform being dropped through; NO_PLATFORM ignores nothing).
    std::uint8_t landing(float prev_y, float x, float new_y, float vy, std::uint8_t skip) const;

    friend bool operator==(const Stage&, const Stage&) = default;
};

// The four platforms of the standard layout.
std::array<Platform, PLATFORM_COUNT> standard_platforms();

// Every way between the platforms, found by simulated jumps, drops and walk-offs.
std::vector<JumpEdge> build_edges(const std::array<Platform, PLATFORM_COUNT>& platforms);

// The first edge of a shortest way from one platform to another (ties go to the earlier edges), or
// none when from = to or `to` cannot be reached.
std::optional<JumpEdge> next_edge(std::span<const JumpEdge> edges, std::uint8_t from, std::uint8_t to);

// The ground set (0..8) of a stage number in a run with this seed (stage 0 counts as 1).
std::uint8_t ground_set_for(std::uint64_t seed, std::uint32_t stage);

// The arena's motion constants, shared by fighters, the edge build and the navigation: gravity per tick
// per tick, the air's steering speed and change per tick, the run speed at speed factor 1, and the walls
// and the ceiling that keep bodies inside.
inline constexpr float GRAVITY = 0.26f;
inline constexpr float AIR_SPEED = 1.95f;
inline constexpr float AIR_ACCEL = 0.22f;
inline constexpr float RUN_SPEED = 1.435f;
inline constexpr float WALL_LEFT = 6.0f;
inline constexpr float WALL_RIGHT = 169.0f;
inline constexpr float CEILING = 62.0f;

// The arena's width and its middle, where fighters come back in and the way they turn to when lost.
inline constexpr float ARENA_WIDTH = 175.0f;
inline constexpr float ARENA_MIDDLE = ARENA_WIDTH / 2.0f;
// A body below this height has fallen out of the arena (the ground line lies at 11).
inline constexpr float FALLEN_BELOW = 8.0f;

// Whether a body at (x, y) is still within the arena: between its sides and not fallen through the floor.
inline bool inside_arena(float x, float y) { return x >= 0.0f && x <= ARENA_WIDTH && y >= FALLEN_BELOW; }

// Puts x back between the walls; a body stopped by a wall keeps no speed into it. (Inline with the
// landing test: the navigation asks both in every tick of every simulated flight.)
inline void keep_between_walls(float& x, float& vx) {
    if (x < WALL_LEFT) {
        x = WALL_LEFT;
        vx = std::max(vx, 0.0f);
    } else if (x > WALL_RIGHT) {
        x = WALL_RIGHT;
        vx = std::min(vx, 0.0f);
    }
}

// `Stage::landing` over a platform list, the raised platforms counting only when `raised_on`.
inline std::uint8_t landing_among(const std::array<Platform, PLATFORM_COUNT>& platforms, bool raised_on,
                                  float prev_y, float x, float new_y, float vy, std::uint8_t skip) {
    if (vy > 0.0f) return NO_PLATFORM;
    std::uint8_t best = NO_PLATFORM;
    float best_top = 0.0f;
    for (const Platform& p : platforms) {
        if (p.id == skip) continue;
        if (!raised_on && p.raised != 0) continue;
        if (prev_y >= p.top - 0.01f && new_y <= p.top + 0.01f && p.x0 <= x && x <= p.x1) {
            if (best == NO_PLATFORM || p.top > best_top) {
                best = p.id;
                best_top = p.top;
            }
        }
    }
    return best;
}

inline std::uint8_t Stage::landing(float prev_y, float x, float new_y, float vy, std::uint8_t skip) const {
    return landing_among(platforms, platforms_on, prev_y, x, new_y, vy, skip);
}

// One tick of a body in the air steering toward `aim`, shared by the edge build and the navigation.
// Returns the platform landed on (NO_PLATFORM for none); `skip` as in `Stage::landing`. The landing test
// counts all four platforms.
struct Flight {
    float x = 0.0f;
    float y = 0.0f;
    float vx = 0.0f;
    float vy = 0.0f;
};
std::uint8_t steer_tick(Flight& b, float aim, const std::array<Platform, PLATFORM_COUNT>& platforms,
                        std::uint8_t skip);

}  // namespace stage
