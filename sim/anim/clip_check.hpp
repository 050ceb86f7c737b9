// clip_check: what a clip set must hold beyond its notation, measured on the poses as they are drawn.
//
// A clip's frames are laid out by the rig's drawn kinematics (punch stretch included; a knife move
// also with its weapon stretch), stood on the floor as a fighter stands (by its legs, by everything
// while lying or tumbling, at the standing legs' height in the air clips), lifted by `hip_dy` and
// mirrored while `turn` is set. Points are in a fighter's frame: x forward along its facing from the
// hip centre, z up from the floor.
//
// The checks, each with its stated limit below:
//   * bend: elbows and knees bend only the way they can, on every frame;
//   * floor: on every frame that stands on the ground, no boot and no end of a held weapon lies below
//     the floor;
//   * body: on every frame, stood by its legs (as the sheets draw it and a fighter on the ground stands)
//     and lifted by `hip_dy`, no part of the body lies below the floor ("dead" and "getup", lying, are
//     stood by every part instead);
//   * hitbox: on every active frame of a melee move that can land a hit (every active frame of a
//     single hit, each hit's frame of a multi-hit move), the striking bone's end, or the held
//     weapon's tip (either end of a double-ended one), lies inside the move's hitbox;
//   * step: no joint moves further than JOINT_STEP and no weapon tip further than TIP_STEP from one
//     frame to the next, except in moves that teleport;
//   * keys: no more than DENSE_KEYS keys in a row closer than MIN_KEY_GAP frames to the key before;
//   * apart: no two move clips come closer than MIN_APART degrees, the mean over their bones and over
//     the same fractions of their lengths;
//   * spin: a spinning move shows the body turned round on at least one frame, and its weapon sweeps
//     round on screen by at least SPIN_SWEEP degrees in frames that turn it by at most SWEEP_STEP each;
//   * face: on the frames that can hit, the front forearm (drawn over the head) does not lie folded
//     back across the face.
// Nothing here reads files: the clip set is given. The sheet tool draws with `place` and prints these
// faults; the tests hold the built-in clips to them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/anim/anim.hpp"
#include "sim/tables/moves.hpp"
#include "sim/anim/rig.hpp"

namespace clip_check {

// Elbows (`arm_l_*`, positive bends) and knees (`leg_l_*`, negative bends), degrees after wrapping.
inline constexpr float ELBOW_MIN = -3.0f;
inline constexpr float ELBOW_MAX = 165.0f;
inline constexpr float KNEE_MIN = -165.0f;
inline constexpr float KNEE_MAX = 3.0f;
// How far a point may lie below the floor, or outside a hitbox, and still count as on or in it.
inline constexpr float FLOOR_SLACK = 0.25f;
inline constexpr float HIT_SLACK = 0.5f;
// Largest move of a joint, and of a weapon's tip, between two frames (rig units).
inline constexpr float JOINT_STEP = 11.0f;
inline constexpr float TIP_STEP = 24.0f;
// Keys closer than MIN_KEY_GAP frames to the key before, and the most of them in a row: a pose keyed on
// nearly every frame over a long stretch jumps to a new place on every frame (a strobe) rather than
// moving between keys. The quick alternating punches of the flurry and the mach punch come closest.
inline constexpr float MIN_KEY_GAP = 2.0f;
inline constexpr int DENSE_KEYS = 12;
// Smallest mean angle between two move clips (degrees).
inline constexpr float MIN_APART = 8.0f;
// A spin's weapon sweeps round at least this far on screen (degrees), turning at most SWEEP_STEP from
// one frame to the next: turned further, it is seen jumping between two places, not sweeping.
inline constexpr float SPIN_SWEEP = 270.0f;
inline constexpr float SWEEP_STEP = 100.0f;
// The face, in pixels from the neck joint: forward of the head's axis and up along it, from the chin to
// the brow. The head is drawn behind the front arm, so an arm there is drawn over the mouth or eyes.
inline constexpr float FACE_FORWARD_MIN = 0.5f;
inline constexpr float FACE_FORWARD_MAX = 6.5f;
inline constexpr float FACE_UP_MIN = 0.5f;
inline constexpr float FACE_UP_MAX = 7.5f;
// A forearm folded back across the face: pointing back toward the nape by more than this share of its
// length (its direction more than 30 degrees behind the head's upright), and at least FACE_SHARE of it
// over the face. It reads as a hand or a beard over the face, not as an arm.
inline constexpr float FOLDED_BACK = 0.5f;
inline constexpr float FACE_SHARE = 0.25f;

// A held weapon as the clip's name tells it: how far it reaches ahead of the grip and behind it.
struct Weapon {
    float ahead = 0.0f;
    float behind = 0.0f;
    bool double_ended = false;  // both ends strike
};
std::optional<Weapon> weapon_of(std::string_view clip);

// The move that plays a clip of this name, if any.
std::optional<moves::MoveId> move_of(std::string_view clip);

// Whether the clip is a spinning move: the body turns right round in it.
bool spins(std::string_view clip);

// How a clip stands its figure.
enum class Floor { Legs, Everything, Air };
Floor floor_of(std::string_view clip);

// One frame of a clip, placed.
struct Placed {
    anim::Pose pose;
    std::vector<rig::Segment> segs;  // x forward along the facing, y up from the floor
    std::optional<pose::Vec2> tip;   // the weapon's ends, when the clip holds one
    std::optional<pose::Vec2> butt;
    pose::Vec2 grip;
};

// The angle at which the weapon points on screen, in degrees: 0 down, 90 along the facing of an unturned
// body (toward +x), 180 up, 270 toward -x. Nothing when the clip holds no weapon.
std::optional<float> screen_angle(const Placed& p);
Placed place(const anim::Clips& clips, const anim::Clip& clip, float t);

// One fault: the clip, the check ("bend", "floor", "body", "hitbox", "step", "keys", "spin", "face",
// "apart") and
// what is wrong.
struct Fault {
    std::string clip;
    std::string check;
    std::string what;
};

// The faults of one clip (every check but "apart").
std::vector<Fault> check_clip(const anim::Clips& clips, const anim::Clip& clip);

// Mean angle in degrees between two clips, over their bones and 24 equal fractions of their lengths.
float mean_apart(const anim::Clips& clips, const anim::Clip& a, const anim::Clip& b);

// The pairs of move clips closer than MIN_APART, each fault naming both.
std::vector<Fault> check_apart(const anim::Clips& clips);

// Every fault of every clip, clip by clip in name order, then the pairs.
std::vector<Fault> check_all(const anim::Clips& clips);

}  // namespace clip_check
