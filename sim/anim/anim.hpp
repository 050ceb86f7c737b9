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
// Every fighter carries a `Track`, its animation state. Each tick the world calls `update_stance` (the
// guard stance from the distance to the nearest foe) and then `track` (timers, the clip the fighter's
// state calls for, a cross-fade when the clip changes); `pose_of` turns a track into the pose shown:
// the current clip with its guard overlay, faded in from the previous clip, with the breathing of a
// tired fighter on top.
//
// The geometry under this (key blending, squish offsets) is in `pose`; the skeleton, the kinematics
// and the punch reach tables are in `rig`.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/tables/items.hpp"
#include "sim/tables/moves.hpp"
#include "sim/base/flat_map.hpp"
#include "sim/base/nota.hpp"
#include "sim/anim/fighter_state.hpp"
#include "sim/anim/pose.hpp"
#include "sim/base/result.hpp"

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

// A map from bone name to a float, looked up by name; iterated in bone name order.
using BoneMap = flat_map::FlatMap<float>;
// A map from bone name to an offset.
using ShiftMap = flat_map::FlatMap<Vec2>;

// A parsed clip set: every clip by name and the skeleton's rest angles.
struct Clips {
    flat_map::FlatMap<Clip> clips;  // by name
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
    // The same into `out`, whose entries are replaced and whose storage is reused.
    void limb_scales_with(float full, BoneMap& out) const;

    // How far each punching shoulder moves along its arm, by upper-arm bone, for a full shift of
    // `distance` pixels (2 for `shoulder_shifts`).
    ShiftMap shoulder_shifts_with(float distance) const;
    ShiftMap shoulder_shifts() const { return shoulder_shifts_with(2.0f); }
    // The same into `out`, whose entries are replaced and whose storage is reused.
    void shoulder_shifts_with(float distance, ShiftMap& out) const;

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
// The same into `out`: every entry and field of `out` is replaced, and the storage of its maps is
// reused, so that a pose sampled again each frame allocates nothing once it has grown.
void sample_with(const Clips& clips, std::string_view name, float t, bool stretch, Pose& out);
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

// ---------------------------------------------------------------------------------------------------
// Clip selection and the animation track

// What to show: a main clip at a time, optionally with a clip blended over it (the guard stance).
// Clip names are static texts.
struct Sel {
    std::string_view clip = "idle";
    std::optional<std::string_view> overlay;
    float overlay_time = 0.0f;  // time at which the overlay is sampled
    float weight = 0.0f;        // blend weight of the overlay, 0..1
    float time = 0.0f;          // time at which the main clip is sampled, in frames
    friend bool operator==(const Sel&, const Sel&) = default;
};

// A fighter's animation state. A default `Track` is a new fighter's: "idle" from its start, no
// previous selection, counters 0, hit reaction 4. Besides `track` and `update_stance`, only the world
// writes to it: `hit` when a blow lands and `air` = 0 at a double jump.
struct Track {
    std::optional<Sel> prev;    // the selection before the last clip change; none before the first
    Sel cur;                    // the current selection
    std::uint32_t tick = 0;     // time base of the idle clip and of breathing
    float phase = 0.0f;         // distance walked or run forward on the ground, in pixels
    std::uint16_t air = 0;      // ticks since the fighter left the ground
    std::uint8_t since = 0;     // ticks since the last clip change
    std::uint8_t blend = 0;     // length of the last clip change's cross-fade, in ticks
    std::uint8_t guard = 0;     // guard ramp, 0..8
    std::uint8_t back = 0;      // ticks spent walking or running away from the foe
    std::uint8_t tumbled = 0;   // ticks of the current tumble
    std::uint8_t pant = 0;      // breathing level, 0..12
    std::uint8_t hit = 4;       // hit reaction to show: 0 high, 1 body, 2 low, 3 launch, 4 high
    bool guard_up = false;      // the guard stance is wanted (latch of the distance hysteresis)

    // The weight of the guard overlay from the guard ramp, smoothed; the painter reads it.
    float guard_weight() const;

    friend bool operator==(const Track&, const Track&) = default;
};

// What the animation reads of a fighter, as the fighter record (the world's) hands it over each call.
struct Body {
    fighter_state::FighterState state = fighter_state::FighterState::Idle;
    std::uint8_t frame = 0;      // ticks in the state
    std::uint8_t state_arg = 0;  // the state's parameter
    const std::optional<items::Held>& held;
    std::uint8_t hit_stop = 0;   // non-zero while frozen
    std::uint8_t knockdown = 0;  // non-zero while flying after a knocking-down hit
    bool on_ground = true;
    bool present = true;
    bool exhausted = false;
    float stamina = 0.0f;
    float max_stamina = 0.0f;
    std::int8_t facing = 1;
    float vx = 0.0f;
    float vy = 0.0f;
    std::uint8_t air_jumps = 1;
    const Track& track;          // the fighter's own track, which `track` and `update_stance` advance
};

// The clip, times and overlay that a fighter's state, held item and track call for.
Sel select(const Body& f);

// The guard clip that `select` stands a fighter in while it holds an item of `kind`, or "guard" with
// empty hands (none, or a value outside the kinds).
std::string_view guard_clip(std::optional<items::ItemKind> kind);

// Advances the fighter's track by one tick: timers (frozen in hit-stop), then the selection, with a
// cross-fade when the clip changes. Call once per tick, after `update_stance`. `t` is the track that
// `f` shows.
void track(const Body& f, Track& t);

// Ramps the guard stance up or down from the offset to the nearest living foe (the foe's position
// minus the fighter's), or down when no foe lives.
void update_stance(const Body& f, Track& t, std::optional<Vec2> foe);

// The cross-fade length in ticks when the clip of `left` gives way to that of `entered`.
std::uint8_t blend_frames(const Sel& left, const Sel& entered);
// The same, every row's tests asked again on each call (`blend_frames` keeps which rows a name passes).
std::uint8_t blend_frames_by_rows(const Sel& left, const Sel& entered);

// The pose of a selection: the main clip, with the overlay blended over it when it weighs above 0.001.
Pose sample_sel(const Clips& clips, const Sel& sel);
// The same into `out`, whose storage is reused.
void sample_sel(const Clips& clips, const Sel& sel, Pose& out);

// The pose between `a` and `b` at weight `x` (clamped to 0..1). NOTE: bones only `b` has keep b's
// angle whatever the weight; `turn` switches from a's to b's at 0.5.
Pose blend(const Pose& a, const Pose& b, float x);
// The same in place: `b` becomes the pose between `a` and `b` at weight `x`, its storage reused.
void blend_into(const Pose& a, Pose& b, float x);

// The pose a track shows: the current selection, faded in from the previous one, with breathing.
Pose pose_of(const Clips& clips, const Track& t);
// The same into `out`, whose storage is reused: the painter poses each fighter of each frame into a
// pose it keeps.
void pose_of(const Clips& clips, const Track& t, Pose& out);

// Lays the breathing of a tired fighter at `level` (0..12; 0 leaves the pose alone) on a pose, at
// animation tick `tick`.
void pant(Pose& pose, std::uint32_t tick, std::uint8_t level);

}  // namespace anim

template <>
struct nota::EnumInfo<anim::Ease> {
    static constexpr std::string_view type = "enum Ease";
    static std::span<const std::string_view> names();
};
