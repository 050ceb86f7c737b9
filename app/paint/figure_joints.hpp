// figure (joints): a pose's geometry in figure space, beneath both the composition (figure) and the
// held-item drawing (held): where each joint of a pose lies (`joints`), a sprite's parts and pivots,
// where a limb's tip piece starts (`tip_at`) and the two-bone reach of an arm (`arm_onto`), with the
// record of what a figure holds (`HeldLook`).
//
// Figure space: x right, y down, root joint at (0, 0), always composed as facing right; a vector
// (dx, dy) turned by a degrees becomes (cos a·dx + sin a·dy, cos a·dy − sin a·dx).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/assets/art.hpp"
#include "sim/anim/anim.hpp"
#include "sim/base/flat_map.hpp"

namespace figure {

inline constexpr std::int32_t ROOT_X = 87;
inline constexpr std::int32_t ROOT_Y = 45;
inline constexpr std::uint8_t NO_MOVE = 80;

// What a figure holds and how.
struct HeldLook {
    float swing = 0.0f;              // angle of the free stick of nunchucks, degrees
    std::uint8_t charge = 0;         // ignition of a held brightsaber, 0 off .. 3 full blade
    std::uint8_t move_id = NO_MOVE;  // the current move, 80 when not attacking
    std::uint8_t kind = 0;           // the held item kind
    std::uint8_t in_hand = 0;        // 0..3: a potion of that kind is drunk; 4: the held item is shown
    bool lowered = false;            // a long weapon is carried down (idle or walking, guard down)
    std::uint8_t bottle_broken = 2;  // 1 broken bottle, 0 otherwise; 2: nothing is held

    bool holds() const { return bottle_broken != 2; }
    friend bool operator==(const HeldLook&, const HeldLook&) = default;
};

// Nothing held.
inline constexpr HeldLook NOTHING{};

// A canvas rectangle, both ends included; empty when x1 < x0.
struct Area {
    std::int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    // Grows to hold the square of half-size `r` around (cx, cy), clipped to the canvas.
    void add(float cx, float cy, float r);
};

// A joint in figure space and its bone's accumulated angle.
struct Joint {
    float x = 0.0f;
    float y = 0.0f;
    float angle = 0.0f;
};
// By bone id; a flat map, so that working out a pose's joints allocates once.
using Joints = flat_map::FlatMap<Joint>;

// Where the tip piece of a sprite starts, seen from one of its pivots: the direction toward the tip
// and the offset along it at which the tip begins.
struct TipPiece {
    std::int8_t dir_x = 0;
    std::int32_t dir_y = 0;
    std::int32_t start = 0;
    friend bool operator==(const TipPiece&, const TipPiece&) = default;
};

// The character's sprite of a part, or null.
const art::Sprite* sprite_of(const art::Character& c, std::string_view part);
// A sprite's named pivot, if it has one.
std::optional<art::Point> pivot_of(const art::Sprite& s, std::string_view name);

// Turns a figure-space vector by `degrees`.
pose::Vec2 turn(pose::Vec2 v, float degrees);

// The joints of a pose: every bone in file order whose parent has a joint and whose pivots exist.
// Optional bones without a sprite are left out.
Joints joints(std::span<const art::BoneDef> bones, const art::Character& character, const anim::Pose& pose,
              const anim::BoneMap& scales, const anim::ShiftMap& shifts);

// The tip piece of a sprite seen from `point`, which must be one of its pivots.
std::optional<TipPiece> tip_at(const art::Sprite& sprite, art::Point point);

// The absolute (upper arm, forearm) angles that put the arm's wrist on `target`, the arm given as
// (upper bone, lower bone); none when a sprite, pivot or the shoulder joint is missing or a segment is
// shorter than half a pixel. A target out of reach is met as closely as the arm allows.
std::optional<std::pair<float, float>> arm_onto(const art::Character& character, const Joints& joints,
                                                const anim::BoneMap& scales,
                                                std::pair<std::string_view, std::string_view> bones,
                                                pose::Vec2 target);

// The bone of that id in the skeleton, or null.
const art::BoneDef* find_bone(std::span<const art::BoneDef> bones, std::string_view id);

// ---------------------------------------------------------------------------------------------------
// A skeleton resolved against a character
//
// What working out a pose's joints and drawing its bones look up by name (bones, sprites, pivots, tip
// pieces), looked up once: `joints_of` and `draw_resolved` then read it by index and give what `joints`
// and `draw_bone` give. A rig points into the skeleton and the character it was made from, which must
// outlive it unchanged.

// A bone that gets a joint, in file order.
struct RigStep {
    const art::BoneDef* bone = nullptr;
    std::int32_t parent = -1;      // the step whose joint this one hangs from; -1 for a root
    art::Point pivot{}, attach{};  // on the parent's sprite: the parent's pivot and this bone's attach point
};

// A bone as drawing finds it: by id, the first bone of that id, and the sprite of its part.
struct RigBone {
    std::string_view id;
    const art::BoneDef* bone = nullptr;    // null: the skeleton has no bone of the id
    const art::Sprite* sprite = nullptr;   // null: the character has no sprite for the bone's part
    std::int32_t joint = -1;               // the step of the joint of the bone's id; -1: it has none
    art::Point pivot{};                    // the bone's pivot on its sprite ({0, 0} when the sprite lacks it)
    std::optional<TipPiece> tip;           // the sprite's tip piece seen from the pivot
    std::int32_t ax = 0, ay = 1;           // the axis a sprite without a tip piece is stretched along
    bool head = false;                     // its part is the head
    bool leg = false;                      // its part is a leg or the foot
};

struct Rig {
    std::vector<RigStep> steps;
    // Each joint's bone id once, in the order of `Joints`, with the step of its joint (the last of the id).
    std::vector<std::pair<std::string_view, std::int32_t>> ids;
    std::vector<RigBone> draw;  // the skeleton's draw order
    RigBone arm_u_f, arm_l_f, arm_l_b;  // the front arm (its shadow) and the lead forearm (the fist)
};

// The rig of a character on a skeleton.
Rig rig_of(const art::Skeleton& skeleton, const art::Character& character);
// One bone as drawing finds it, without its id and joint.
RigBone rig_bone(const art::BoneDef& bone, const art::Character& character);

// `joints` of a pose on a rig: the joint of each step into `out` (resized to the steps).
void joints_of(const Rig& rig, const anim::Pose& pose, const anim::BoneMap& scales, const anim::ShiftMap& shifts,
               std::vector<Joint>& out);
// The joints of `joints_of` by bone id, as `joints` gives them.
Joints joints_map(const Rig& rig, std::span<const Joint> steps);

// The rigs of the characters of one asset tree that does not change, made on first use. Copying gives
// an empty set: a rig points into the art of the set it was made for.
class Rigs {
public:
    Rigs() = default;
    Rigs(const Rigs&) {}
    Rigs& operator=(const Rigs&) {
        kept_.clear();
        return *this;
    }
    Rigs(Rigs&&) = default;
    Rigs& operator=(Rigs&&) = default;

    const Rig& of(const art::Skeleton& skeleton, const art::Character& character);

private:
    struct Kept {
        const art::Skeleton* skeleton;
        const art::Character* character;
        Rig rig;
    };
    std::deque<Kept> kept_;  // a rig stays where it is while others are added
};

// A bone's limb scale in a pose's scales; 1 when the pose gives none.
float scale_of(const anim::BoneMap& scales, std::string_view bone);

}  // namespace figure
