// stage: see stage.hpp.
#include "sim/world/stage.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "sim/base/rng.hpp"

namespace stage {

namespace {

constexpr int FLIGHT_TICKS = 103;    // a simulated flight is given up after this many ticks

float centre(const Platform& p) { return (p.x0 + p.x1) / 2.0f; }

// The point a flight aims at on the target platform: its centre kept inside the aim window.
float aim_on(const Platform& to) {
    // std::clamp needs lo <= hi, so a platform must be at least 10 wide. Platform 1 spans 8 to 53,
    // which gives a window of 13 to 48 around its centre of 30.5.
    const float lo = std::max(to.x0 + 5.0f, 7.0f);
    const float hi = std::min(to.x1 - 5.0f, 168.0f);
    return std::clamp(centre(to), lo, hi);
}

// Flies until the first landing; the platform and x of the landing, or none.
struct Landed {
    std::uint8_t platform = NO_PLATFORM;
    float x = 0.0f;
};
// Works on its own copy of the flight, so the caller's start state is untouched. The default
// result, NO_PLATFORM, means the ticks ran out, and it matches no target id.
Landed fly(Flight b, float aim, const std::array<Platform, PLATFORM_COUNT>& platforms, std::uint8_t skip) {
    for (int t = 0; t < FLIGHT_TICKS; ++t) {
        const std::uint8_t on = steer_tick(b, aim, platforms, skip);
        if (on != NO_PLATFORM) return {on, b.x};
    }
    return {};
}

// Tries take-off points from the nearest to the target's centre outward, each with rising jump
// strength, and keeps the first flight whose first landing is on the target. The edge is therefore
// the closest workable take-off, not the fastest way.
std::optional<JumpEdge> find_jump(const std::array<Platform, PLATFORM_COUNT>& platforms, const Platform& from,
                                  const Platform& to) {
    const float start = std::max(from.x0 + 4.0f, WALL_LEFT);
    const float end = std::min(from.x1 - 4.0f, WALL_RIGHT);
    // Points lie 3 apart, 4 in from the ends and inside the walls. The ground gives 6 to 169, so n
    // = 54 and there are 55 points up to 168. A span below 3 still yields its start.
    const int n = std::max(0, static_cast<int>(std::floor((end - start) / 3.0f)));
    const float c = centre(to);
    std::vector<float> candidates;
    for (int i = 0; i <= n; ++i) candidates.push_back(start + 3.0f * static_cast<float>(i));
    std::stable_sort(candidates.begin(), candidates.end(),
                     [c](float a, float b) { return std::fabs(c - a) < std::fabs(c - b); });
    const float aim = aim_on(to);
    for (float cand : candidates) {
        const std::int8_t dir = c >= cand ? 1 : -1;
        // A take-off nearly under the centre rises straight up; any other starts at run speed
        // toward it.
        const float vx0 = std::fabs(c - cand) < 4.0f ? 0.0f : static_cast<float>(dir) * RUN_SPEED;
        for (int p = 40; p <= 100; p += 2) {
            const Flight b{cand, from.top, vx0, static_cast<float>(p) * 5.55f / 100.0f};
            const Landed l = fly(b, aim, platforms, NO_PLATFORM);
            // Landing within 2 of an end is refused, so the edge does not rest on a marginal jump.
            if (l.platform == to.id && l.x >= to.x0 + 2.0f && l.x <= to.x1 - 2.0f)
                return JumpEdge{EdgeKind::Jump, dir, cand, from.id, to.id};
        }
    }
    return std::nullopt;
}

std::optional<JumpEdge> find_walk_off(const std::array<Platform, PLATFORM_COUNT>& platforms, const Platform& from,
                                      const Platform& to) {
    const float c = centre(to);
    const float s = centre(from);
    const std::int8_t dir = c < s ? -1 : 1;
    const float x = dir < 0 ? from.x0 : from.x1;
    const float d = static_cast<float>(dir);
    // The body starts one run step past the end with no rise. Skipping `from` keeps a flight that
    // steers back inward from landing where it began.
    const Flight b{x + d * RUN_SPEED, from.top, d * RUN_SPEED, 0.0f};
    const Landed l = fly(b, aim_on(to), platforms, from.id);
    if (l.platform != to.id) return std::nullopt;
    return JumpEdge{EdgeKind::WalkOff, dir, x, from.id, to.id};
}

}  // namespace

// Each id must equal its position in the array, because `next_edge` uses ids as indexes.
std::array<Platform, PLATFORM_COUNT> standard_platforms() {
    return {{
        {0.0f, 175.0f, 11.0f, 16, 0, 0},
        {8.0f, 53.0f, 36.0f, 2, 1, 1},
        {122.0f, 167.0f, 36.0f, 2, 2, 1},
        {60.0f, 115.0f, 54.0f, 3, 3, 1},
    }};
}

Stage Stage::standard() {
    Stage s;
    s.platforms = standard_platforms();
    s.edges = build_edges(s.platforms);
    return s;
}

std::uint8_t Stage::below(float x, float y) const {
    // The slack of 1 keeps a body slightly under a surface on it: at x = 30, y = 35.2 gives
    // platform 1 (top 36), while y = 34 gives the ground. The ground's id is also the answer when
    // nothing matches.
    const float h = y + 1.0f;
    std::uint8_t best = 0;
    float best_top = -1e9f;
    for (const Platform& p : platforms) {
        if (!platforms_on && p.raised != 0) continue;
        if (p.x0 <= x && x <= p.x1 && p.top <= h && p.top > best_top) {
            best = p.id;
            best_top = p.top;
        }
    }
    return best;
}

std::uint8_t steer_tick(Flight& b, float aim, const std::array<Platform, PLATFORM_COUNT>& platforms,
                        std::uint8_t skip) {
    const float diff = aim - b.x;
    float want = 0.0f;
    const bool near = std::fabs(diff) < 1.0f;
    // Speed is shed once the stopping distance v * v / (2 * AIR_ACCEL), plus one tick of travel,
    // reaches the aim; 0.44 is that doubled AIR_ACCEL and must follow it. At full speed 1.95
    // braking starts about 10.6 away.
    const bool braking = diff * b.vx > 0.0f && std::fabs(b.vx) + b.vx * b.vx / 0.44f >= std::fabs(diff);
    if (!near && !braking) want = diff > 0.0f ? AIR_SPEED : -AIR_SPEED;
    const float gap = want - b.vx;
    if (std::fabs(gap) <= AIR_ACCEL) {
        b.vx = want;
    } else {
        b.vx += gap > 0.0f ? AIR_ACCEL : -AIR_ACCEL;
    }
    b.vy -= GRAVITY;
    b.x += b.vx;
    const float new_y = b.y + b.vy;
    if (b.vy <= 0.0f) {
        // Tested only when not rising, so a jump passes up through a platform. On landing y stays
        // at new_y, which may lie below the surface, and the limits further down are skipped.
        const std::uint8_t on = landing_among(platforms, true, b.y, b.x, new_y, b.vy, skip);
        if (on != NO_PLATFORM) {
            b.y = new_y;
            return on;
        }
    }
    b.vy = std::clamp(b.vy, -8.0f, 8.5f);
    b.vx = std::clamp(b.vx, -7.5f, 7.5f);
    keep_between_walls(b.x, b.vx);
    if (new_y > CEILING) {
        b.y = CEILING;
        b.vy = std::min(b.vy, 0.0f);
    } else {
        b.y = new_y;
    }
    return NO_PLATFORM;
}

std::vector<JumpEdge> build_edges(const std::array<Platform, PLATFORM_COUNT>& platforms) {
    std::vector<JumpEdge> edges;
    for (const Platform& from : platforms) {
        for (const Platform& to : platforms) {
            if (from.id == to.id) continue;
            const float overlap = std::min(from.x1, to.x1) - std::max(from.x0, to.x0);
            // Dropping through comes before the other ways and ends the pair. Platform 1 to the
            // ground overlaps by 45, so it gets a drop at x = 30.5.
            if (from.raised != 0 && from.top > to.top + 4.0f && overlap >= 8.0f) {
                const float x = (std::min(from.x1, to.x1) + std::max(from.x0, to.x0)) / 2.0f;
                edges.push_back({EdgeKind::Drop, 0, x, from.id, to.id});
                continue;
            }
            std::optional<JumpEdge> e;
            // Height differences between these two limits get no edge: platforms 1 and 2, both at
            // 36, are not linked directly.
            if (to.top >= from.top + 8.0f) {
                e = find_jump(platforms, from, to);
            } else if (to.top <= from.top - 4.0f) {
                e = find_walk_off(platforms, from, to);
            }
            if (e) edges.push_back(*e);
        }
    }
    return edges;
}

std::optional<JumpEdge> next_edge(std::span<const JumpEdge> edges, std::uint8_t from, std::uint8_t to) {
    if (from == to || from >= PLATFORM_COUNT || to >= PLATFORM_COUNT) return std::nullopt;
    std::array<bool, PLATFORM_COUNT> visited{};
    std::array<std::optional<JumpEdge>, PLATFORM_COUNT> way{};
    // Breadth first; a platform is queued at most once, so the queue is a fixed array.
    std::array<std::uint8_t, PLATFORM_COUNT> queue{};
    std::size_t head = 0;
    std::size_t tail = 0;
    queue[tail++] = from;
    visited[from] = true;
    while (head < tail) {
        const std::uint8_t at = queue[head++];
        for (const JumpEdge& e : edges) {
            if (e.from != at || e.to >= PLATFORM_COUNT || visited[e.to]) continue;
            visited[e.to] = true;
            // Keeps the edge that first reached the platform. Every visited platform except `from`
            // has one, which makes the dereference in the walk back valid.
            way[e.to] = e;
            queue[tail++] = e.to;
        }
        // The way to `to` is fixed once it is reached: the platforms found later are not on it.
        if (visited[to]) break;
    }
    if (!visited[to]) return std::nullopt;
    // Walks back from the goal to the edge that leaves `from`. With edges 1 to 0 and 0 to 2, a
    // query from 1 to 2 steps from 2 to 0 and returns the edge 1 to 0.
    std::uint8_t at = to;
    for (std::size_t guard = 0; guard < PLATFORM_COUNT; ++guard) {
        const JumpEdge& e = *way[at];
        if (e.from == from) return e;
        at = e.from;
    }
    return std::nullopt;
}

std::uint8_t ground_set_for(std::uint64_t seed, std::uint32_t stage) {
    // Four stages share a set: 1 to 4 give 0, and 33 to 36 give 8. From stage 37 on the sets are
    // drawn.
    const std::uint32_t g = (std::max(stage, 1u) - 1) / 4;
    if (g <= 8) return static_cast<std::uint8_t>(g);
    const std::uint64_t m = (seed ^ 0x6F0D5E75ULL) * rng::GOLDEN;
    std::uint32_t set = 8;
    // Each draw depends on the set before it, so the chain is replayed from 9 every time; the same
    // seed and stage give the same set.
    for (std::uint64_t i = 9; i <= g; ++i) {
        const std::uint64_t s = rng::nonzero(((i + 1) * rng::KEY_MUL) ^ m);
        const std::uint64_t r = rng::output(rng::step(s));
        // Adding 1 to 8 modulo 9 can never give the same set twice running: from 8, a remainder of
        // 0 gives 0 and a remainder of 7 gives 7.
        set = static_cast<std::uint32_t>((set + 1 + r % 8) % 9);
    }
    return static_cast<std::uint8_t>(set);
}

}  // namespace stage
