// rig: the built-in skeleton of every fighter, its forward kinematics and the punch reach tables.
//
// The built-in rig (`rig()`) is read once, on first use, from the skeleton, limb layout and clips
// texts compiled into the library: the bones in skeleton order (without those whose part the layout
// lacks), the layout's parts by id, and the built-in clips with the skeleton's rest angles.
//
// The kinematics turn bone angles and length scales into limb segments in the rig frame: atlas
// pixels, origin at the root joint (the torso's hip centre), x forward, y down. Angles are degrees
// local to the parent; a positive angle swings a limb forward.
//
// The punch reach tables are built once from the built-in clips, after the rig: `fist_refs()` keeps
// reference fist positions of each fist move and punching arm (from which `fist_progress` tells how
// far a punch has extended), `punch_extent_table()` how far the drawn punch carries each fist move's
// strike point beyond the plain arm; `rig::move_def` adds that to the hitbox.
//
// A fighter's segments in the arena (`segments`) are those of its current pose, stood on its feet and
// mirrored by its facing, in the world frame: arena units, x to the right, y up. `torso` and `mouth`
// are two points on that body.
//
// Everything here is a pure function of its arguments and of those tables; the tables are built safely
// when several threads ask first, and are read without locks afterwards.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/anim/anim.hpp"
#include "sim/tables/moves.hpp"
#include "sim/anim/pose.hpp"
#include "sim/base/result.hpp"

namespace rig {

using Vec2 = pose::Vec2;
using IPoint = pose::IPoint;

// ---------------------------------------------------------------------------------------------------
// The rig

// A rectangle of an atlas: x, y, width, height in pixels.
struct Rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t w = 0;
    std::int32_t h = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// A named point of a part, in atlas coordinates.
struct Pivot {
    std::string name;
    IPoint at;
    friend bool operator==(const Pivot&, const Pivot&) = default;
};

// A bone of the skeleton as the kinematics need it.
struct Bone {
    std::string id;                     // key of the bone in poses and clips
    std::string part;                   // the layout part that draws and measures it
    std::optional<std::string> parent;  // none for the root
    std::string pivot;                  // point of its own part that sits on its joint
    std::optional<std::string> attach;  // point of the parent's part at which its joint is fixed
    friend bool operator==(const Bone&, const Bone&) = default;
};

// A part of the limb layout as the kinematics need it.
struct Part {
    std::string id;
    Rect rect;
    std::vector<Pivot> pivots;
    friend bool operator==(const Part&, const Part&) = default;
};

// The skeleton text as the rig reads it (its bones only).
struct SkeletonFile {
    std::vector<Bone> bones;
};

// The limb layout text as the rig reads it (its parts only).
struct LayoutFile {
    std::vector<Part> parts;
};

struct Rig {
    std::vector<Bone> bones;                        // skeleton order; every bone has a part
    std::map<std::string, Part, std::less<>> parts;  // by id
    anim::Clips clips;                              // with the skeleton's rest angles
};

// A rig from a skeleton text, a limb layout text and a clips text. Errors name the text:
// "skeleton.nota: {error}", "layout_humanoid.nota: {error}", or "clips.nota: {message}" with the
// message of `anim::Clips::parse` in its debug form (in double quotes, escaped as a text literal).
Result<Rig> build(std::string_view skeleton_text, std::string_view layout_text, std::string_view clips_text);

// The built-in rig, built from the compiled-in texts on the first call.
// WARNING: the built-in texts are valid; should an edit break them, the first call stops the program
// with the message of `build`.
const Rig& rig();

// The built-in rig's clip set when the clips and skeleton texts are the compiled-in ones, so that a
// reader of the same texts shares it instead of parsing them again; null for any other texts.
const anim::Clips* builtin_clips_of(std::string_view clips_text, std::string_view skeleton_text);

// The first pivot of that name in a part.
std::optional<IPoint> find_pivot(const Part& part, std::string_view name);

// ---------------------------------------------------------------------------------------------------
// Forward kinematics

// One limb segment: from the bone's joint to the far end of its part along the bone.
struct Segment {
    std::string bone;
    Vec2 start;
    Vec2 end;
    friend bool operator==(const Segment&, const Segment&) = default;
};

// The segments of a pose on the built-in rig, in rig order: bone angles (missing: 0), length scales
// (missing: 1) and joint offsets added to a bone's joint (missing: none). A bone whose parent, attach
// point or part cannot be found gets no segment, nor do its descendants.
std::vector<Segment> local_drawn(const anim::BoneMap& angles, const anim::BoneMap& scales,
                                 const anim::ShiftMap& offsets);
// The same on another rig.
std::vector<Segment> local_drawn(const Rig& r, const anim::BoneMap& angles, const anim::BoneMap& scales,
                                 const anim::ShiftMap& offsets);

// The segments of bone angles and squish factors (clamped to 0.4..1.25), without offsets.
std::vector<Segment> local(const anim::BoneMap& angles, const anim::BoneMap& squish);

// `n` points spread evenly along a chain of segments (the middles of n equal stretches).
std::vector<Vec2> spread(std::span<const Segment> segments, std::size_t n);

// ---------------------------------------------------------------------------------------------------
// A fighter's limbs in the arena

// Where a fighter stands and how, as the rig reads it of the fighter record (the world's).
struct Stand {
    fighter_state::FighterState state = fighter_state::FighterState::Idle;
    float x = 0.0f;              // the feet
    float y = 0.0f;
    std::int8_t facing = 1;
    bool on_ground = true;
    bool present = true;
    std::uint8_t knockdown = 0;  // non-zero while flying after a knocking-down hit
    const anim::Track& track;
};

// A pose's segments placed for a fighter in the world frame: the lowest point of the chosen segments
// (the whole body when down or tumbling, else the legs; in the air the legs of the standing pose) on
// the fighter's `y`, lifted by the pose's `hip_dy`, mirrored about `x` when it faces left (or turns).
std::vector<Segment> place(const anim::Pose& pose, const Stand& f);
// The segments of the fighter's current pose on the built-in clips, in the world frame.
std::vector<Segment> segments(const Stand& f);

// The aim point of shots: 0.55 of the way along the torso segment of `world` (the fighter's segments),
// or 16 above the fighter's feet without one.
Vec2 torso_in(std::span<const Segment> world, const Stand& f);
// The mouth: 0.35 of the way along the head segment, 1.5 toward the facing; without a head segment,
// 26 above the fighter's feet.
Vec2 mouth_in(std::span<const Segment> world, const Stand& f);
// `torso_in` and `mouth_in` of the fighter's own segments.
Vec2 torso(const Stand& f);
Vec2 mouth(const Stand& f);

struct ArmEnds {
    Vec2 shoulder;
    Vec2 fist;
    friend bool operator==(const ArmEnds&, const ArmEnds&) = default;
};

// The shoulder and fist of an arm ("arm_u_b" or "arm_u_f") in a pose, measured with the pose's drawing
// length scales but without its punch stretch and shoulder shifts; none when the arm is not found.
std::optional<ArmEnds> arm_ends(const anim::Pose& pose, std::string_view arm);
// The fist point minus the shoulder point of `arm_ends`.
std::optional<Vec2> fist_offset(const anim::Pose& pose, std::string_view arm);

// ---------------------------------------------------------------------------------------------------
// Fist moves and punch reach

// A fist move, the upper arm or arms it punches with (in stretch order) and whether its fist holds
// extended over the whole active frames.
struct FistMove {
    moves::MoveId move;
    std::array<std::string_view, 2> arms;
    std::uint8_t arm_count;
    bool hold;
};

// The fist moves in id order.
inline constexpr std::array<FistMove, 11> FIST_MOVES = {{
    {moves::MoveId::Jab, {"arm_u_b", ""}, 1, true},
    {moves::MoveId::Cross, {"arm_u_f", ""}, 1, true},
    {moves::MoveId::Heavy, {"arm_u_b", ""}, 1, true},
    {moves::MoveId::Special, {"arm_u_b", ""}, 1, true},
    {moves::MoveId::BackFist, {"arm_u_b", ""}, 1, true},
    {moves::MoveId::BodyHook, {"arm_u_f", ""}, 1, true},
    {moves::MoveId::Flurry, {"arm_u_b", "arm_u_f"}, 2, false},
    {moves::MoveId::RushPunch, {"arm_u_f", ""}, 1, true},
    {moves::MoveId::RisingUpper, {"arm_u_f", ""}, 1, true},
    {moves::MoveId::MachPunch, {"arm_u_b", "arm_u_f"}, 2, false},
    {moves::MoveId::ChargeFist, {"arm_u_f", ""}, 1, true},
}};

// Bit i set for move id i that is a fist move (no id above 26 is one).
inline constexpr std::uint32_t FIST_MASK = 0x44B0A0F;

constexpr bool is_fist_move(moves::MoveId m) {
    const auto i = static_cast<std::size_t>(m);
    return i <= 26 && ((FIST_MASK >> i) & 1u) != 0;
}

// The upper arms a fist move punches with; empty for any other move.
std::span<const std::string_view> punch_arms(moves::MoveId m);

// Reference fist offsets (fist minus shoulder, rig frame) of one fist move and punching arm.
struct FistRef {
    std::string_view arm;     // the upper-arm bone
    Vec2 wind_up;             // fist offset at `wind_up_frame`
    Vec2 extension;           // fully extended fist offset minus `wind_up`
    Vec2 recoil_from;         // fist offset at `active_until`
    Vec2 recoil;              // fist offset at frame 0 minus `recoil_from`
    float wind_up_frame = 0;  // the last key of the clip before the active frames, 0 when none
    float active_from = 0;    // the move's start-up
    float active_until = 0;   // start-up plus active frames
    moves::MoveId move = moves::MoveId::Jab;
    bool hold = false;        // the fist stays extended over the active frames
    friend bool operator==(const FistRef&, const FistRef&) = default;
};

// The reference rows, at most one per fist move and punching arm, in id order then arm order.
// Built once from the built-in rig's clips.
std::span<const FistRef> fist_refs();

// How far the drawn punch carries a fist move's strike point beyond the plain arm, in half pixels.
struct PunchExtent {
    moves::MoveId move = moves::MoveId::Jab;
    float x = 0.0f;  // forward
    float y = 0.0f;  // upward
    friend bool operator==(const PunchExtent&, const PunchExtent&) = default;
};

// One row per fist move, in id order, measured with the drawing stretch 1.4 and shoulder shift 2.
// Built once from the built-in rig's clips.
std::span<const PunchExtent> punch_extent_table();

// The smallest gain of the strike point over the move's active frames when the punch is drawn
// stretched by `stretch` with its shoulder shifted by `shift`, rounded to half pixels, never negative.
Vec2 punch_extent_with(moves::MoveId m, float stretch, float shift);
// The move's row of the table, or (0, 0).
Vec2 punch_extent(moves::MoveId m);

namespace detail {
// The rows `move_def` reads, each worked out once: `moves::base_move_def` of every value a move id can
// hold (past the last move the empty record), and each fist move's with its punch extent (the second
// built, with the punch reach table, on its first use).
inline constexpr std::size_t MOVE_ID_VALUES = 256;
std::array<moves::MoveDef, MOVE_ID_VALUES> build_base_defs();
std::array<moves::MoveDef, FIST_MOVES.size()> build_fist_defs();
inline const std::array<moves::MoveDef, MOVE_ID_VALUES>& base_defs() {
    static const std::array<moves::MoveDef, MOVE_ID_VALUES> table = build_base_defs();
    return table;
}
inline const std::array<moves::MoveDef, FIST_MOVES.size()>& fist_defs() {
    static const std::array<moves::MoveDef, FIST_MOVES.size()> table = build_fist_defs();
    return table;
}
// The place of each fist move in `FIST_MOVES` by move id (the fist moves below it; `FIST_MOVES` lists
// them in id order).
inline constexpr std::array<std::uint8_t, 27> FIST_SLOTS = [] {
    std::array<std::uint8_t, 27> out{};
    for (std::size_t i = 0; i < FIST_MOVES.size(); ++i)
        out[moves::index(FIST_MOVES[i].move)] = static_cast<std::uint8_t>(i);
    return out;
}();
}  // namespace detail

// The frame data that fights use: `moves::base_move_def`, with the animated punch extent of a fist move
// added to the width and height of its hitbox. Other moves get `base_move_def` unchanged. (It builds the
// punch reach table on its first call for a fist move.)
// NOTE: called several times per fighter and tick: a kept row, which lives as long as the program.
inline const moves::MoveDef& move_def(moves::MoveId m) {
    if (is_fist_move(m)) return detail::fist_defs()[detail::FIST_SLOTS[moves::index(m)]];
    return detail::base_defs()[moves::index(m)];
}

// How far the fist of `arm` has extended at time `t` of a fist move (0..1), measured in `pose` against
// the reference row; none without a row or when the arm is not found in the pose.
std::optional<float> fist_progress(const anim::Pose& pose, moves::MoveId m, std::string_view arm, float t);

}  // namespace rig
