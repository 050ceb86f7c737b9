// figure (joints): a pose's geometry in figure space, beneath both the composition (figure) and the
// held-item drawing (held): where each joint of a pose lies (`joints`), a sprite's parts and pivots,
// where a limb's tip piece starts (`tip_at`) and the two-bone reach of an arm (`arm_onto`), with the
// record of what a figure holds (`HeldLook`).
//
// Figure space: x right, y down, root joint at (0, 0), always composed as facing right; a vector
// (dx, dy) turned by a degrees becomes (cos a·dx + sin a·dy, cos a·dy − sin a·dx).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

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

// A bone's limb scale in a pose's scales; 1 when the pose gives none.
float scale_of(const anim::BoneMap& scales, std::string_view bone);

}  // namespace figure
