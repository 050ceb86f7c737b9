// held: items in a fighter's hand and on the ground. Which art stands for an item in each situation
// (the off saber, the carried-down spear, the broken bottle ...), where the front hand grips, how a
// two-handed weapon pulls the other arm (and possibly the holding arm) onto its haft, how an item is
// drawn rotated and mirrored, and how the world's ground items are drawn in the back and front passes.
//
// Item images lie with their long axis along image x, handle to the left. Points of a figure are in
// figure space (see `figure`).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/assets/art.hpp"
#include "app/paint/figure_joints.hpp"
#include "sim/world/world_state.hpp"

namespace held {

// Where the front hand holds an item: a figure-space point and an angle in degrees.
struct Grip {
    float x = 0.0f;
    float y = 0.0f;
    float angle = 0.0f;
};

// The art that stands for a held item, and whether it is a throwable drawn upright.
struct HeldArt {
    const art::ItemArt* art = nullptr;
    bool throwable = false;
};

// Whether a kind is a melee weapon (everything but the guns and the throwables).
bool is_melee(items::ItemKind kind);

// The grip of the front hand (the "arm_l_f" joint); none without its joint, sprite or pivots.
std::optional<Grip> grip_point(const art::Character& character, const figure::Joints& joints,
                               const anim::Pose& pose);

// The grip-like point of the lead (back) hand's wrist.
std::optional<pose::Vec2> lead_wrist(const art::Character& character, const figure::Joints& joints,
                                     const anim::Pose& pose);

// The art of what is held; none when its art, or the variant the situation calls for, is missing.
std::optional<HeldArt> held_art(const art::Assets& assets, const figure::HeldLook& held);

// How far from the grip what the hand shows may paint.
float held_reach(const art::Assets& assets, const figure::HeldLook& held);

// Draws what the hand shows into a figure canvas at the grip.
void held_item(const art::Assets& assets, std::span<std::uint8_t> canvas, Grip grip, std::int8_t facing,
               const figure::HeldLook& held);

// Draws an image rotated about its pivot, which lands on (cx, cy), limited to image columns
// first <= x < end. At angle 90 the image is drawn as stored; mirroring reflects it about the centre.
void draw_item(std::span<std::uint8_t> canvas, const art::Image& image, art::Point pivot, float cx, float cy,
               float angle, bool mirrored, std::int32_t first, std::int32_t end);

// An image point (p, q) of an item held at `grip` (its own grip point `item_grip`), in figure space.
pose::Vec2 item_point(Grip grip, art::Point item_grip, float p, float q);

// The position along the haft (image x) that the arm (upper bone, lower bone) takes for the hand point
// `hand`: hand.x without a slide; else clamped into the slide and into the stretch the arm can reach.
float haft_position(const art::Character& character, const figure::Joints& joints, const anim::BoneMap& scales,
                    Grip grip, const art::ItemArt& art, art::Point hand, std::optional<art::Span> slide,
                    std::pair<std::string_view, std::string_view> arm);

// A pose refitted so that both hands hold a long weapon.
struct Fitted {
    anim::Pose pose;
    figure::Joints joints;
    std::optional<pose::Vec2> lead_wrist;  // where the lead fist closes over the haft
};

// The two-handed fitting of a long weapon held at `grip`; none when it does not apply or an arm
// cannot be fitted.
std::optional<Fitted> fit_two_hands(const art::Assets& assets, const art::Character& character,
                                    const anim::Pose& pose, const figure::Joints& joints,
                                    const anim::BoneMap& scales, const anim::ShiftMap& shifts, Grip grip,
                                    const figure::HeldLook& held);

// Draws the ground items of one layer: those that have begun to sink when `back`, all others when not.
// `y_shift` moves every item down by that many rows (margin passes).
void ground_items(const art::Assets& assets, std::span<std::uint8_t> canvas,
                  std::span<const world::GroundItem> list, bool back, std::int32_t y_shift);

}  // namespace held
