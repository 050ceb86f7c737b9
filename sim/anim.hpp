// anim: animation clips and the poses sampled from them.
//
// A clip set (`Clips`) is read from the clips text together with the skeleton text, whose rest angles
// every clip falls back to. A clip is a list of key poses over time; sampling a clip at a time blends
// the two keys around it with the current key's ease into a `Pose`: bone angles, squish factors, the
// lift and turn of the body and, for punches, how far each punching arm is stretched out (`reach`).
// The pose measures here turn a pose into drawing length factors and shoulder shifts.
//
// NOTE: the punch stretch that `sample` adds reads the reference fists of the built-in rig
// (`rig::fist_progress`); `sample_plain` never does. `KEY_REACH_PREVIEW` switches the stretch to the
// clip's keys alone; only a developer command sets it.
//
// The geometry under this (key blending, squish offsets) is in `pose`; the skeleton, the kinematics
// and the punch reach tables are in `rig`.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/moves.hpp"
#include "sim/nota.hpp"
#include "sim/pose.hpp"
#include "sim/result.hpp"

namespace anim {

using Vec2 = pose::Vec2;

// ---------------------------------------------------------------------------------------------------
// Types

// How the way from a key to the next is shaped.
enum class Ease : std::uint8_t {
    Linear,  // straight
    In,      // slow start, snaps at the end
    Out,     // fast start, settles
    InOut,   // smooth at both ends
    Hold,    // stays at this key until the next
};

// A bone name with a value: an angle in degrees or a length factor.
struct BoneValue {
    std::string bone;
    float value = 0.0f;
    friend bool operator==(const BoneValue&, const BoneValue&) = default;
};

// One key pose of a clip.
struct Key {
    float frame = 0.0f;                // frames from the clip's start; fractions allowed
    float hip_dy = 0.0f;               // lift of the whole body in pixels, upward positive
    std::vector<BoneValue> bones;      // angle of each listed bone, local to its parent
    std::vector<BoneValue> squish;     // length factor of each listed bone (unlisted: 1)
    Ease ease = Ease::InOut;           // shape of the way to the next key
    bool turn = false;                 // the body is shown turned around while this key is current
    friend bool operator==(const Key&, const Key&) = default;
};

struct Clip {
    std::string name;
    float length = 0.0f;    // frames; the period of a looped clip
    bool looped = false;
    std::vector<Key> keys;  // ascending by frame once parsed
    friend bool operator==(const Clip&, const Clip&) = default;
};

// A map from bone name to a float, looked up by name.
using BoneMap = std::map<std::string, float, std::less<>>;
// A map from bone name to an offset.
using ShiftMap = std::map<std::string, Vec2, std::less<>>;

// A parsed clip set: every clip by name and the skeleton's rest angles.
struct Clips {
    std::map<std::string, Clip, std::less<>> clips;
    BoneMap rest;

    // Reads the clips text and the rest angles of the skeleton text. Errors: "clips.nota: {reader's
    // error}" or "skeleton.nota: {reader's error}".
    static Result<Clips> parse(std::string_view clips_text, std::string_view skeleton_text);

    // The clip of that name, or null.
    const Clip* get(std::string_view name) const;
};

// A sampled pose.
struct Pose {
    BoneMap angles;       // degrees, local to the parent bone
    BoneMap squish;       // length factor; kept only when it differs from 1 by more than 0.001
    BoneMap reach;        // punch stretch 0..1 by upper-arm bone; kept only above 0.0001
    float hip_dy = 0.0f;  // lift of the body in pixels, upward positive
    bool turn = false;    // shown turned around

    // Entries by bone, with 0 (angle, reach) or 1 (squish) for a bone without one.
    float angle(std::string_view bone) const;
    float reach_of(std::string_view bone) const;
    float squish_of(std::string_view bone) const;

    // The drawing length factor of a bone: its clamped squish, and for an arm its punch stretch
    // toward the full-stretch factor `full` (1.4 for `limb_scale`).
    float limb_scale_with(std::string_view bone, float full) const;
    float limb_scale(std::string_view bone) const { return limb_scale_with(bone, 1.4f); }

    // The length factors of the bones whose factor differs from 1.
    BoneMap limb_scales_with(float full) const;
    BoneMap limb_scales() const { return limb_scales_with(1.4f); }

    // How far each punching shoulder moves along its arm, by upper-arm bone, for a full shift of
    // `distance` pixels (2 for `shoulder_shifts`).
    ShiftMap shoulder_shifts_with(float distance) const;
    ShiftMap shoulder_shifts() const { return shoulder_shifts_with(2.0f); }

    friend bool operator==(const Pose&, const Pose&) = default;
};

// ---------------------------------------------------------------------------------------------------
// Sampling

// The eased value of `t` (clamped to 0..1 first).
float apply(Ease ease, float t);

// The angle of `bone` in a key: its first entry in `bones`, else its rest angle, else 0.
float key_angle(std::span<const BoneValue> bones, std::string_view bone, const BoneMap& rest);

// The pose of a clip at time `t` (frames), with the punch stretch when `stretch` is set. An unknown
// clip, or one without keys, gives the rest pose. Never fails.
Pose sample_with(const Clips& clips, std::string_view name, float t, bool stretch);
// Without the punch stretch: no `reach` entries at all.
Pose sample_plain(const Clips& clips, std::string_view name, float t);
// With the punch stretch of the fist moves.
Pose sample(const Clips& clips, std::string_view name, float t);

// The length factor of an arm stretched by `x` (0..1): 1 + (1.4 - 1) x.
float reach_stretch(float x);
// The same toward a full-stretch factor `full`.
float reach_stretch_with(float x, float full);

// ---------------------------------------------------------------------------------------------------
// Punch and weapon stretch

// The stretch of a punching arm as the clip's keys mark it (keys within the move's active frames
// punch), 0..1; 0 for a clip of no fist move or an arm that does not punch in it.
float punch_reach(const Clips& clips, std::string_view name, float t, std::string_view arm);

// How far the fist of `arm` has extended in `pose` at time `t` of `move`, measured against the
// built-in reference fists; nothing when the move and arm have none.
std::optional<float> fist_reach(const Pose& pose, moves::MoveId move, std::string_view arm, float t);

// Where the sampler takes the punch stretch from: off (the default) measures the fists, on reads the
// keys only. A developer switch, shared by all threads.
inline std::atomic<bool> KEY_REACH_PREVIEW{false};
void set_key_reach_preview(bool on);

// How far a weapon swing stretches the front arm at time `t` of a move's clip, 0..1.
float weapon_arm_reach(const Clips& clips, std::string_view name, float t);
// Stores that stretch under `arm_u_f` when it is above 0.0001.
void add_weapon_reach(Pose& pose, const Clips& clips, std::string_view name, float t);

}  // namespace anim

template <>
struct nota::EnumInfo<anim::Ease> {
    static constexpr std::string_view type = "enum Ease";
    static std::span<const std::string_view> names();
};
