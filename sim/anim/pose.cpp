// pose: key blending and the squish, joint and tip measures of sprites.
#include "sim/anim/pose.hpp"
#include "sim/base/fmath.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pose {

// The clock is first brought into the clip, then the last key at or before it becomes `i`, so of
// several keys on one frame the last wins.
Blend key_blend(std::span<const float> frames, float t, float length, bool looped) {
    const std::size_t n = frames.size();
    if (n == 0) return {};

    float c = 0.0f;
    // Negative times hold at 0 even in a looped clip; `std::fmod` would keep their sign.
    if (t < 0.0f) {
        c = 0.0f;
    } else if (looped) {
        c = length <= 0.0f ? 0.0f : std::fmod(t, length);
    } else {
        c = std::fmin(t, length);
    }

    std::size_t i = 0;
    for (std::size_t k = 0; k < n; ++k)
        if (frames[k] <= c) i = k;
    const std::size_t j = looped ? (i + 1) % n : std::min(i + 1, n - 1);
    // A single key, or a clip that is not looped and has reached its last key, has nothing to
    // blend toward.
    if (i == j) return {i, j, 0.0f};

    float span = frames[j] - frames[i];
    // With keys at 5 and 20 in a loop of 30, time 25 gives a span of 30 - 20 + 5 = 15 and a factor
    // of 5 / 15.
    if (frames[i] > frames[j]) span = length - frames[i] + frames[j];  // the wrap from last key to first
    if (span < 0.001f) span = 0.001f;
    const float g = (c - frames[i]) / span;
    const float factor = g < 0.0f ? length / span + g : g;
    return {i, j, std::clamp(factor, 0.0f, 1.0f)};
}

float clamp_squish(float k) { return std::clamp(k, SQUISH_MIN, SQUISH_MAX); }

namespace {
// Differences of pixel points are taken in 64 bits so that no coordinate can overflow them.
Vec2 squished(IPoint pivot, IPoint attach, float k) {
    const std::int64_t dx = std::int64_t{attach.x} - pivot.x;
    const std::int64_t dy = std::int64_t{attach.y} - pivot.y;
    if (dx == 0 && dy == 0) return {};
    if (std::abs(dy) < std::abs(dx)) return {static_cast<float>(dx) * k, static_cast<float>(dy)};
    return {static_cast<float>(dx), static_cast<float>(dy) * k};
}
}  // namespace

Vec2 squish_delta(IPoint pivot, IPoint attach, float k) { return squished(pivot, attach, clamp_squish(k)); }

// A stretch of 1.4 stays whole here, where `squish_delta` would cut it to 1.25.
Vec2 squish_delta_drawn(IPoint pivot, IPoint attach, float k) { return squished(pivot, attach, k); }

// Since y grows downward, an offset (0, L) turned by 90 degrees lands at (L, 0).
Vec2 child_joint(float x, float y, float a, IPoint pivot, IPoint attach, float squish) {
    const Vec2 v = squish_delta(pivot, attach, squish);
    const float r = a * DEG_TO_RAD;
    const float c = fmath::cos(r);
    const float s = fmath::sin(r);
    return {x + v.x * c + v.y * s, y + v.y * c - v.x * s};
}

// Squish never reaches a separate tip: s = 0.5 and f = 1.4 give body 0.7 and tip 1.4. An unsplit
// limb ignores `f`.
PieceScales piece_scales(bool split, bool stretched, float s, float f) {
    const float k = stretched ? f : 1.0f;
    const float c = clamp_squish(s);
    if (split) return {c * k, k};
    return {c, 1.0f};
}

// Pivot row 4, edge 10, step +1 and length 3 give 6 - 3 + 1 = 4, so the tip covers offsets 4 to 6.
std::int32_t tip_start(IPoint pivot, std::int32_t edge, IPoint step, std::int32_t tip_len) {
    const std::int64_t m = std::max(tip_len, 1);
    const std::int64_t v = step.x != 0 ? (std::int64_t{edge} - pivot.x) * step.x - m + 1
                                       : (std::int64_t{edge} - pivot.y) * step.y - m + 1;
    return static_cast<std::int32_t>(v);
}

std::string_view strike_bone(moves::MoveId move) { return moves::base_move_def(move).strike_bone; }

}  // namespace pose
