/*
 * Converts between stored window positions and desktop coordinates, working on the arena's
 * rectangle and subtracting the frame's margins only at the end. A stored position becomes a
 * window corner in one direction; in the other, a window corner becomes an offset within the
 * nearest work area. Dragging and freezing a corner chain the two, so both directions share one
 * clamping helper. Sums are made in 64 bits and saturated when stored as 32-bit coordinates.
 * Nothing is kept between calls, and the monitor list is expected with the primary first, since
 * its front is the fallback.
 */
#include "app/host/host.hpp"

#include <algorithm>
#include <limits>

namespace host {

namespace {

using i64 = std::int64_t;

// Saturates instead of wrapping, so an extreme offset or scale ends at the edge of the 32-bit
// range.
std::int32_t narrow(i64 v) {
    return static_cast<std::int32_t>(std::clamp<i64>(v, std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max()));
}

// Null for no name and for a name that is not listed; callers choose the fallback. The pointer
// refers into the caller's list.
const Monitor* find(std::span<const Monitor> monitors, const std::optional<std::string>& name) {
    if (!name) return nullptr;
    for (const Monitor& m : monitors)
        if (m.name == *name) return &m;
    return nullptr;
}

// The arena's top-left corner for a spot offset within `work`: clamped so the arena stays inside when
// it fits, else at the work area's left or top edge.
Point arena_at_spot(const Area& work, i64 c, i64 sx, i64 sy) {
    // The room left beside the arena: a 1920 wide area at scale 2 leaves 1920 - 350 = 1570, so an
    // offset of 1800 becomes 1570. The floor of 0 keeps the clamp bounds ordered when the arena
    // does not fit.
    const i64 room_x = std::max<i64>(i64{work.x1} - ARENA_W * c - work.x0, 0);
    const i64 room_y = std::max<i64>(i64{work.y1} - ARENA_H * c - work.y0, 0);
    return {narrow(work.x0 + std::clamp<i64>(sx, 0, room_x)), narrow(work.y0 + std::clamp<i64>(sy, 0, room_y))};
}

Point window_of_arena(Point arena, i64 c) {
    return {narrow(arena.x - ARENA_X * c), narrow(arena.y - ARENA_Y * c)};
}

// How far `v` lies outside [lo, hi): 0 inside, counted in whole pixels past the edge.
i64 outside(i64 v, i64 lo, i64 hi) {
    // The upper edge is exclusive: for [0, 1920), 1919 gives 0, 1920 gives 1 and -5 gives 5.
    if (v < lo) return lo - v;
    if (v < hi) return 0;
    return v - hi + 1;
}

}  // namespace

std::vector<Monitor> primary_first(std::vector<Listed> listed) {
    // The partition must be stable to keep the system's order among the other monitors.
    std::stable_partition(listed.begin(), listed.end(), [](const Listed& l) { return l.primary; });
    std::vector<Monitor> out;
    out.reserve(listed.size());
    for (Listed& l : listed) out.push_back(std::move(l.monitor));
    return out;
}

Area intersect(const Area& a, const Area& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

Point place_for(std::span<const Monitor> monitors, Area fallback, std::uint32_t scale,
                const device::Position& position) {
    const i64 c = scale_factor(scale);
    // If the flag, the spot or the monitors are missing, placement falls through to the corner.
    if (position.custom && position.custom_spot && !monitors.empty()) {
        const device::CustomSpot& spot = *position.custom_spot;
        const Monitor* m = find(monitors, spot.monitor);
        if (!m) m = &monitors.front();
        return window_of_arena(arena_at_spot(m->work, c, spot.x, spot.y), c);
    }
    Area a = fallback;
    if (const Monitor* m = find(monitors, position.monitor)) a = m->work;
    else if (!monitors.empty()) a = monitors.front().work;
    const i64 e = std::max<i64>(position.margin, 0);
    // For a 1920x1040 area at the origin, scale 2 and margin 10, right is 1560 and bottom 850;
    // bottom right then puts the window at (1524, 760).
    const i64 left = i64{a.x0} + e, right = i64{a.x1} - ARENA_W * c - e;
    const i64 top = i64{a.y0} + e, bottom = i64{a.y1} - ARENA_H * c - e;
    i64 ax = 0, ay = 0;
    switch (position.corner) {
    case profile::Corner::BottomRight: ax = right, ay = bottom; break;
    case profile::Corner::BottomLeft: ax = left, ay = bottom; break;
    case profile::Corner::TopRight: ax = right, ay = top; break;
    case profile::Corner::TopLeft: ax = left, ay = top; break;
    }
    return window_of_arena({narrow(ax), narrow(ay)}, c);
}

std::optional<device::CustomSpot> spot_for(std::span<const Monitor> monitors, std::int32_t wx,
                                           std::int32_t wy, std::uint32_t scale) {
    if (monitors.empty()) return std::nullopt;
    const i64 c = scale_factor(scale);
    const i64 ax = i64{wx} + ARENA_X * c, ay = i64{wy} + ARENA_Y * c;
    // The arena's centre. Vertically that is 45 above the arena plus half its height of 90, hence
    // 90 times the scale from the window's top.
    const i64 cx = ax + ARENA_W * c / 2, cy = i64{wy} + 90 * c;
    const Monitor* best = nullptr;
    i64 best_score = 0;
    for (const Monitor& m : monitors) {
        // The larger of the two axis distances counts, so a score of 0 means the centre is inside
        // the work area.
        const i64 score = std::max(outside(cx, m.work.x0, m.work.x1), outside(cy, m.work.y0, m.work.y1));
        // The strict comparison keeps the earlier monitor on a tie.
        if (!best || score < best_score) best = &m, best_score = score;
    }
    const Area& w = best->work;
    const Point arena = arena_at_spot(w, c, ax - w.x0, ay - w.y0);
    // Stored relative to the work area, so the spot follows its monitor if the desktop layout
    // changes.
    return device::CustomSpot{best->name, arena.x - w.x0, arena.y - w.y0};
}

std::optional<DragStep> drag_to(std::span<const Monitor> monitors, Point window, std::int32_t dx,
                                std::int32_t dy, std::uint32_t scale) {
    auto spot = spot_for(monitors, narrow(i64{window.x} + dx), narrow(i64{window.y} + dy), scale);
    if (!spot) return std::nullopt;
    const Monitor* m = find(monitors, spot->monitor);
    if (!m) return std::nullopt;
    const i64 c = scale_factor(scale);
    // Braced initialisers are evaluated left to right, so the window is computed from the spot
    // before the spot is moved from.
    return DragStep{window_of_arena(arena_at_spot(m->work, c, spot->x, spot->y), c), std::move(*spot)};
}

std::optional<std::string> next_monitor(std::span<const Monitor> monitors,
                                        const std::optional<std::string>& current) {
    if (monitors.empty()) return std::nullopt;
    if (!current) return monitors.front().name;
    for (std::size_t i = 0; i < monitors.size(); ++i)
        if (monitors[i].name == *current)
            return i + 1 < monitors.size() ? std::optional(monitors[i + 1].name) : std::nullopt;
    return std::nullopt;
}

std::optional<device::CustomSpot> freeze_corner(std::span<const Monitor> monitors, std::uint32_t scale,
                                                const device::Position& position) {
    device::Position corner = position;
    // Only the copy is switched to corner placement; the caller's position is unchanged.
    corner.custom = false;
    // Without monitors the empty area only gives place_for something to work on; spot_for then
    // returns none.
    const Area fallback = monitors.empty() ? Area{} : monitors.front().work;
    const Point w = place_for(monitors, fallback, scale, corner);
    return spot_for(monitors, w.x, w.y, scale);
}

}  // namespace host
