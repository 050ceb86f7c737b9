// pose: the small measures under every pose: where a time falls between two keys of a clip, how a
// squish shortens the offset between two sprite points, where a child joint sits on a squished and
// turned parent, how a limb's body and tip pieces scale, and where a tip piece begins in its sprite.
// Pure functions of plain values; the clip sets and poses that use them live in `anim`, the skeleton
// in `rig`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "sim/tables/moves.hpp"

namespace pose {

// A point or offset in floats (rig frame or sprite frame, as the caller says).
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

// A pixel point of a sprite or atlas.
struct IPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const IPoint&, const IPoint&) = default;
};

// Where a time lies among the keys of a clip: the current key, the next key, and how far along (0..1).
struct Blend {
    std::size_t i = 0;
    std::size_t j = 0;
    float factor = 0.0f;
    friend bool operator==(const Blend&, const Blend&) = default;
};

// The scale of a limb's body piece and of its tip piece (fist, boot).
struct PieceScales {
    float body = 1.0f;
    float tip = 1.0f;
    friend bool operator==(const PieceScales&, const PieceScales&) = default;
};

// Smallest and largest squish factor that geometry accepts.
inline constexpr float SQUISH_MIN = 0.4f;
inline constexpr float SQUISH_MAX = 1.25f;

// Degrees to radians as the kinematics turn them.
inline constexpr float DEG_TO_RAD = 0.017453292f;

// The two keys around time `t` of a clip whose key frames are `frames` (ascending) and the blend
// between them. A looped clip wraps from its last key to its first; one that is not looped stops at
// its last key.
Blend key_blend(std::span<const float> frames, float t, float length, bool looped);

// A squish factor clamped to 0.4..1.25.
float clamp_squish(float k);

// The offset from `pivot` to `attach` with its main component (x when |dy| < |dx|, else y) multiplied
// by the clamped squish `k`.
Vec2 squish_delta(IPoint pivot, IPoint attach, float k);
// The same with `k` unclamped: where a drawn limb's end lies when it is drawn at another length.
Vec2 squish_delta_drawn(IPoint pivot, IPoint attach, float k);

// Where a child joint lies on a parent whose joint is (x, y) at angle `a` (degrees), given the
// parent sprite's pivot and attach points and the parent's squish.
Vec2 child_joint(float x, float y, float a, IPoint pivot, IPoint attach, float squish);

// Scales of a limb's body and tip pieces: `split` when the limb has a separate tip piece, `stretched`
// when the stretch factor `f` applies, `s` the limb's squish.
PieceScales piece_scales(bool split, bool stretched, float s, float f);

// Offset from a sprite's pivot, along the unit `step`, at which a tip piece of `tip_len` pixels begins
// when it ends at the sprite's far row or column `edge`.
std::int32_t tip_start(IPoint pivot, std::int32_t edge, IPoint step, std::int32_t tip_len);

// The bone that strikes in a move.
std::string_view strike_bone(moves::MoveId move);

}  // namespace pose
