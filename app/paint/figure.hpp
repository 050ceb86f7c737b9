// figure: a fighter composed from its character's part sprites on a pose. Every time a fighter is
// drawn its pose is turned into an arena-sized image (175 x 90, root joint at (87, 45)): bones in the
// skeleton's draw order, each part sprite turned about its pivot, stretched by its limb scale, with the
// fist or boot drawn as a piece of its own; the held item between the torso and the front arm; the
// shadow that the front arm casts on the torso. The joint positions of a pose, tip pieces and the
// two-bone reach of an arm are the figure's geometry (figure_joints.hpp), which `held` shares.
//
// What the hand holds and how it is fitted to both hands lives in `held`; where a figure lands in the
// arena, in `atlas`.
//
// NOTE: composition is the painter's hot spot; `Composer` keeps its scratch canvases between calls and
// `compose_into` refills a caller's `Figure` without allocating once its buffers exist. Every canvas is
// cleared and searched only inside the box where something was drawn into it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/assets/art.hpp"
#include "app/paint/figure_joints.hpp"
#include "app/paint/paint.hpp"
#include "sim/anim/anim.hpp"

namespace figure {

// A composed figure; rows are canvas rows and count pixels below the canvas too.
struct Figure {
    std::vector<std::uint8_t> pixels;                  // 175 x 90 RGBA
    std::optional<std::vector<std::uint8_t>> weapon;   // the held melee weapon alone, same place
    std::optional<std::int32_t> feet_row;              // lowest row of the legs and feet
    std::optional<std::int32_t> bottom_row;            // lowest row of any part
    std::optional<std::int32_t> rest_row;              // where a lying figure rests
    Area area;                                         // holds every painted pixel (of `weapon` too)
    paint::Box painted;  // every byte of `pixels` and `weapon` that is not 0 lies in it; the next
                         // composition into this figure clears only this box
};

// The bone drawn enlarged during a strike, and by how much.
struct Impact {
    std::string bone;
    float scale = 1.0f;
};

// The View's switches that change composition.
struct Switches {
    bool squish = true;  // limbs squashed and stretched by the pose
    bool reach = true;   // with squish: the punch reach's limb scales and shoulder shifts
};

// The limb scales and shoulder shifts of a pose under the switches.
std::pair<anim::BoneMap, anim::ShiftMap> scales_of(const anim::Pose& pose, Switches sw);
// The same into `scales` and `shifts`, whose storage is reused.
void scales_of(const anim::Pose& pose, Switches sw, anim::BoneMap& scales, anim::ShiftMap& shifts);

// The pieces of one figure kept from its last composition to the next: each sprite laid, by what
// decides its pixels (the sprite, where its pivot lands to the bit, its turn in 15-degree steps, its
// stretches, mirror, brightness and clip), with what it blended. A bone laid the same way again is
// blended from its piece instead of sampled anew: where a pose moved only some limbs, only those are
// drawn afresh, and the front arm drawn for its shadow is drawn once. Each composition keeps the pieces
// it used and drops the others. The caller keeps one per figure it composes frame after frame.
class Parts {
public:
    // Draws the sprite as `paint::blit_scaled` does, from a kept piece when one was laid alike.
    paint::Scaled lay(std::span<std::uint8_t> canvas, const art::Sprite& sprite, const paint::SpriteLay& lay);
    // A composition starts; the pieces of the last one may be used again.
    void begin() { ++round_; }
    // Drops every piece (their storage kept).
    void forget();
    // A composition ends: the pieces it did not use are dropped (their storage kept for others).
    void end();
    // The pieces kept, and of the last composition's lays how many were blended from one.
    std::size_t kept() const;
    std::size_t reused() const { return reused_; }

private:
    struct Piece {
        const art::Sprite* sprite = nullptr;  // null: a free piece
        paint::SpriteLay lay;
        std::uint32_t round = 0;  // the last composition that used it
        paint::Laid laid;
    };
    std::vector<Piece> pieces_;
    std::uint32_t round_ = 0;
    std::size_t reused_ = 0, reusing_ = 0;
};

// Composes figures, keeping its scratch canvases between calls.
class Composer {
public:
    Composer() = default;
    // `whole_canvas`: every canvas is cleared and searched whole, as the rules read, instead of inside
    // the boxes drawn into, and every sprite is sampled anew, no piece kept (`Parts`). The pictures are
    // the same; the tests compare the two.
    explicit Composer(bool whole_canvas) : whole_canvas_(whole_canvas) {}

    // The figure of `pose` for `character` into `out` (whose buffers are reused). `facing` is +1 or −1
    // (flipped once more by the pose's turn); `only` draws that single bone and nothing else.
    // `parts`: the pieces of this figure kept from its last composition, drawn from and kept anew (null:
    // none kept; the picture is the same). They must have been kept from the same art.
    void compose_into(Figure& out, const art::Assets& assets, Switches sw, const art::Character& character,
                      const anim::Pose& pose, std::int8_t facing, const std::optional<Impact>& impact,
                      std::optional<std::string_view> only, const HeldLook& held, Parts* parts = nullptr);
    // The same on the character's rig on the assets' skeleton (`rig_of`), made beforehand.
    void compose_into(Figure& out, const art::Assets& assets, Switches sw, const art::Character& character,
                      const anim::Pose& pose, std::int8_t facing, const std::optional<Impact>& impact,
                      std::optional<std::string_view> only, const HeldLook& held, const Rig& rig,
                      Parts* parts = nullptr);

    Figure compose(const art::Assets& assets, Switches sw, const art::Character& character, const anim::Pose& pose,
                   std::int8_t facing, const std::optional<Impact>& impact, std::optional<std::string_view> only,
                   const HeldLook& held);

private:
    bool whole_canvas_ = false;
    Parts own_parts_;  // the pieces of one composition, for a caller that keeps none
    // One scratch canvas: the lead forearm alone, for the fist re-stamp, then the front arm alone, for
    // its shadow (one buffer, so that a figure touches the memory of one).
    std::vector<std::uint8_t> scratch_;
    std::vector<std::uint8_t> before_;  // the canvas before the torso, inside what was painted before it
    std::vector<std::uint8_t> mask_;    // torso pixels, one byte each, of mask_box_ alone
    std::vector<std::uint8_t> spare_weapon_;  // a clear weapon canvas kept for the next figure
    std::vector<Joint> joints_;               // the joints of the figure being composed, by rig step
    anim::BoneMap scales_;                    // its limb scales and shoulder shifts (`scales_of`)
    anim::ShiftMap shifts_;
    paint::Box scratch_box_;  // where scratch_ is not clear
    paint::Box mask_box_;     // what mask_ holds
};

// Draws one bone of a composition into `canvas` from its joint (none: nothing is drawn), as `draw_bone`.
// `parts`, when given, lays the bone's pieces (`Parts::lay`).
std::optional<std::int32_t> draw_resolved(std::span<std::uint8_t> canvas, const RigBone& bone, const Joint* joint,
                                          const anim::BoneMap& scales, const std::optional<Impact>& impact,
                                          std::int8_t facing, Area* area = nullptr, paint::Box* painted = nullptr,
                                          Parts* parts = nullptr);

// Draws one bone of a composition into `canvas`; the lowest canvas row painted, if any.
// `area`, when given, grows to hold what the bone may paint; `painted`, to hold every pixel it blended.
std::optional<std::int32_t> draw_bone(std::span<std::uint8_t> canvas, const art::BoneDef& bone,
                                      const art::Character& character, const Joints& joints,
                                      const anim::BoneMap& scales, const std::optional<Impact>& impact,
                                      std::int8_t facing, Area* area = nullptr, paint::Box* painted = nullptr);

}  // namespace figure
