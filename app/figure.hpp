// figure: a fighter composed from its character's part sprites on a pose. Every time a fighter is
// drawn its pose is turned into an arena-sized image (175 x 90, root joint at (87, 45)): bones in the
// skeleton's draw order, each part sprite turned about its pivot, stretched by its limb scale, with the
// fist or boot drawn as a piece of its own; the held item between the torso and the front arm; the
// shadow that the front arm casts on the torso. The module also owns the joint positions of a pose
// (`joints`), where a limb's tip piece starts (`tip_at`) and the two-bone reach of an arm (`arm_onto`).
//
// Figure space: x right, y down, root joint at (0, 0), always composed as facing right; a vector
// (dx, dy) turned by a degrees becomes (cos a·dx + sin a·dy, cos a·dy − sin a·dx).
//
// What the hand holds and how it is fitted to both hands lives in `held`; where a figure lands in the
// arena, in `atlas`.
//
// NOTE: composition is the painter's hot spot; `Composer` keeps its scratch canvases between calls and
// `compose_into` refills a caller's `Figure` without allocating once its buffers exist.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/art.hpp"
#include "sim/anim/anim.hpp"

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

// A composed figure; rows are canvas rows and count pixels below the canvas too.
struct Figure {
    std::vector<std::uint8_t> pixels;                  // 175 x 90 RGBA
    std::optional<std::vector<std::uint8_t>> weapon;   // the held melee weapon alone, same place
    std::optional<std::int32_t> feet_row;              // lowest row of the legs and feet
    std::optional<std::int32_t> bottom_row;            // lowest row of any part
    std::optional<std::int32_t> rest_row;              // where a lying figure rests
    Area area;                                         // holds every painted pixel (of `weapon` too)
};

// A joint in figure space and its bone's accumulated angle.
struct Joint {
    float x = 0.0f;
    float y = 0.0f;
    float angle = 0.0f;
};
using Joints = std::map<std::string, Joint, std::less<>>;

// The bone drawn enlarged during a strike, and by how much.
struct Impact {
    std::string bone;
    float scale = 1.0f;
};

// Where the tip piece of a sprite starts, seen from one of its pivots: the direction toward the tip
// and the offset along it at which the tip begins.
struct TipPiece {
    std::int8_t dir_x = 0;
    std::int32_t dir_y = 0;
    std::int32_t start = 0;
    friend bool operator==(const TipPiece&, const TipPiece&) = default;
};

// The View's switches that change composition.
struct Switches {
    bool squish = true;  // limbs squashed and stretched by the pose
    bool reach = true;   // with squish: the punch reach's limb scales and shoulder shifts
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

// The limb scales and shoulder shifts of a pose under the switches.
std::pair<anim::BoneMap, anim::ShiftMap> scales_of(const anim::Pose& pose, Switches sw);

// Composes figures, keeping its scratch canvases between calls.
class Composer {
public:
    // The figure of `pose` for `character` into `out` (whose buffers are reused). `facing` is +1 or −1
    // (flipped once more by the pose's turn); `only` draws that single bone and nothing else.
    void compose_into(Figure& out, const art::Assets& assets, Switches sw, const art::Character& character,
                      const anim::Pose& pose, std::int8_t facing, const std::optional<Impact>& impact,
                      std::optional<std::string_view> only, const HeldLook& held);

    Figure compose(const art::Assets& assets, Switches sw, const art::Character& character, const anim::Pose& pose,
                   std::int8_t facing, const std::optional<Impact>& impact, std::optional<std::string_view> only,
                   const HeldLook& held);

private:
    std::vector<std::uint8_t> arm_;     // the front arm alone, for its shadow
    std::vector<std::uint8_t> before_;  // the canvas before the torso
    std::vector<std::uint8_t> mask_;    // torso pixels
    std::vector<std::uint8_t> grid_;    // alpha of the arm's box
    std::vector<std::uint8_t> fist_;    // the lead forearm alone, for the fist re-stamp
};

// Draws one bone of a composition into `canvas`; the lowest canvas row painted, if any.
// `area`, when given, grows to hold what the bone may paint.
std::optional<std::int32_t> draw_bone(std::span<std::uint8_t> canvas, const art::BoneDef& bone,
                                      const art::Character& character, const Joints& joints,
                                      const anim::BoneMap& scales, const std::optional<Impact>& impact,
                                      std::int8_t facing, Area* area = nullptr);

}  // namespace figure
