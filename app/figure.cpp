// Index of this file:
//   [SECTION] Settings and small measures
//   [SECTION] Joints, tips and arm reach
//   [SECTION] Drawing one bone
//   [SECTION] Composing a figure
#include "app/figure.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/held.hpp"
#include "app/paint.hpp"
#include "app/view.hpp"
#include "sim/anim/pose.hpp"
#include "sim/base/fmath.hpp"

namespace figure {

namespace {

// 180 / pi: arm_onto works in radians, while Joint::angle and turn take degrees.
constexpr float RAD_TO_DEG = 57.29578f;

// The first match wins. The result points into the span, so it lasts no longer than the bone list
// itself.
const art::BoneDef* find_bone(std::span<const art::BoneDef> bones, std::string_view id) {
    for (const auto& b : bones)
        if (b.id == id) return &b;
    return nullptr;
}

// A bone without an entry has scale 1, which is why scales_of can return an empty map to switch
// the squish off.
float scale_of(const anim::BoneMap& scales, std::string_view bone) {
    auto it = scales.find(bone);
    return it == scales.end() ? 1.0f : it->second;
}

int sign(std::int32_t v) { return (v > 0) - (v < 0); }

// Rows grow downwards, so the maximum is the lowest row on screen. An empty row (nothing drawn)
// changes nothing: folding 70, none and 64 into an empty value gives 70.
void fold_max(std::optional<std::int32_t>& into, std::optional<std::int32_t> row) {
    if (row) into = into ? std::max(*into, *row) : *row;
}

}  // namespace

// =================================================================================================
// [SECTION] Settings and small measures
// =================================================================================================

const art::Sprite* sprite_of(const art::Character& c, std::string_view part) {
    auto it = c.sprites.find(part);
    return it == c.sprites.end() ? nullptr : &it->second;
}

std::optional<art::Point> pivot_of(const art::Sprite& s, std::string_view name) {
    auto it = s.pivots.find(name);
    if (it == s.pivots.end()) return std::nullopt;
    return it->second;
}

// Angles count from straight down (+y) towards +x: 90 degrees turns (0, 1) into (1, 0). arm_onto
// takes its atan2 with x first to measure in the same way, so both must change together.
pose::Vec2 turn(pose::Vec2 v, float degrees) {
    const float r = degrees * pose::DEG_TO_RAD;
    const float c = fmath::cos(r);
    const float s = fmath::sin(r);
    return {c * v.x + s * v.y, c * v.y - s * v.x};
}

std::pair<anim::BoneMap, anim::ShiftMap> scales_of(const anim::Pose& pose, Switches sw) {
    // With squish off both maps stay empty: each limb then has scale 1 and no shoulder is shifted,
    // whatever the reach switch says.
    if (!sw.squish) return {};
    if (sw.reach) return {pose.limb_scales(), pose.shoulder_shifts()};
    // The reach is cleared on a copy, so the limb scales come out without it and the caller's pose
    // stays as it was.
    anim::Pose plain = pose;
    plain.reach.clear();
    return {plain.limb_scales(), {}};
}

// =================================================================================================
// [SECTION] Joints, tips and arm reach
// =================================================================================================

Joints joints(std::span<const art::BoneDef> bones, const art::Character& character, const anim::Pose& pose,
              const anim::BoneMap& scales, const anim::ShiftMap& shifts) {
    // Walks the bones once and places each from its parent's finished joint, so a parent must
    // stand before its children in the list. Positions are offsets from the root in the unmirrored
    // figure; draw_bone adds the root position and the mirroring. A bone that cannot be placed
    // gets no entry, and draw_bone then draws nothing for it.
    Joints out;
    for (const auto& bone : bones) {
        if (bone.optional && sprite_of(character, bone.part) == nullptr) continue;
        const float a = pose.angle(bone.id);
        if (!bone.parent) {
            out.insert_or_assign(bone.id, Joint{0.0f, 0.0f, a});
            continue;
        }
        // A parent that was skipped, or that stands later in the list, has no joint yet; the child
        // is left out too, and so is the whole chain below it.
        auto pj = out.find(*bone.parent);
        if (pj == out.end()) continue;
        const art::BoneDef* parent = find_bone(bones, *bone.parent);
        if (parent == nullptr) continue;
        const art::Sprite* ps = sprite_of(character, parent->part);
        if (ps == nullptr || !bone.attach) continue;
        const auto p = pivot_of(*ps, parent->pivot);
        const auto at = pivot_of(*ps, *bone.attach);
        if (!p || !at) continue;
        // The offset is measured in the parent's sprite, from its own pivot to the attach point,
        // squished by the parent's scale and then turned by the parent's summed angle. An offset
        // of (0, 10) under a parent at 90 degrees puts the child 10 to the +x side.
        const pose::Vec2 d = turn(pose::squish_delta_drawn(*p, *at, scale_of(scales, parent->id)), pj->second.angle);
        pose::Vec2 shift{};
        if (auto s = shifts.find(bone.id); s != shifts.end()) shift = s->second;
        const Joint parent_joint = pj->second;
        // The shift is added after the turn, so it runs along the figure's axes and not along the
        // parent's. Angles add up down the chain: a pose angle of 30 under a parent at 90 is
        // stored as 120.
        out.insert_or_assign(bone.id, Joint{parent_joint.x + d.x + shift.x, parent_joint.y + d.y + shift.y,
                                            a + parent_joint.angle});
    }
    return out;
}

std::optional<TipPiece> tip_at(const art::Sprite& sprite, art::Point point) {
    if (!sprite.tip) return std::nullopt;
    // The point has to be one of the sprite's own pivots. draw_bone falls back to (0, 0) for a
    // missing pivot, and this check keeps such a point from getting a tip piece unless a pivot
    // really lies there.
    bool is_pivot = false;
    for (const auto& [name, at] : sprite.pivots) is_pivot = is_pivot || at == point;
    if (!is_pivot) return std::nullopt;
    const auto t = pivot_of(sprite, sprite.tip->first);
    // Two distinct points guarantee that the larger of dx and dy is not zero, so the direction
    // below is a real one.
    if (!t || *t == point) return std::nullopt;
    const std::int32_t dx = t->x - point.x;
    const std::int32_t dy = t->y - point.y;
    TipPiece tip;
    std::int32_t edge = 0;
    // The tip points along the longer axis, and a tie goes to the vertical one. The edge is the
    // last column or row on that side: dx 5 and dy 2 in an image 12 wide give direction +x and
    // edge 11.
    if (std::abs(dy) < std::abs(dx)) {
        tip.dir_x = static_cast<std::int8_t>(sign(dx));
        edge = tip.dir_x > 0 ? sprite.image.width - 1 : 0;
    } else {
        tip.dir_y = sign(dy);
        edge = tip.dir_y > 0 ? sprite.image.height - 1 : 0;
    }
    tip.start = pose::tip_start(point, edge, {tip.dir_x, tip.dir_y}, sprite.tip->second);
    return tip;
}

// Solves the triangle of shoulder, elbow and target for the two arm angles, given as upper arm and
// forearm. Both are summed angles as in Joint::angle, not relative to the parent as in a pose. The
// target must be in the space of the joints: relative to the root and unmirrored. Returns nothing
// when a sprite, pivot or shoulder joint is missing.
std::optional<std::pair<float, float>> arm_onto(const art::Character& character, const Joints& joints,
                                                const anim::BoneMap& scales,
                                                std::pair<std::string_view, std::string_view> bones,
                                                pose::Vec2 target) {
    const art::Sprite* upper = sprite_of(character, "upper_arm");
    const art::Sprite* fore = sprite_of(character, "forearm");
    auto sj = joints.find(bones.first);
    if (upper == nullptr || fore == nullptr || sj == joints.end()) return std::nullopt;
    const auto shoulder = pivot_of(*upper, "shoulder");
    const auto elbow_u = pivot_of(*upper, "elbow");
    const auto elbow_f = pivot_of(*fore, "elbow");
    const auto wrist = pivot_of(*fore, "wrist");
    if (!shoulder || !elbow_u || !elbow_f || !wrist) return std::nullopt;
    const pose::Vec2 u = pose::squish_delta_drawn(*shoulder, *elbow_u, scale_of(scales, bones.first));
    // The forearm is measured to one pixel below the wrist pivot, so that is the point which lands
    // on the target.
    const pose::Vec2 f =
        pose::squish_delta_drawn(*elbow_f, {wrist->x, wrist->y + 1}, scale_of(scales, bones.second));
    const float l1 = fmath::hypot(u.x, u.y);
    const float l2 = fmath::hypot(f.x, f.y);
    // Both lengths are divisors below, so an arm squished to almost nothing is refused.
    if (l1 < 0.5f || l2 < 0.5f) return std::nullopt;
    const float dx = target.x - sj->second.x;
    const float dy = target.y - sj->second.y;
    // Keeps the distance within what the two lengths can span, with 0.01 to spare, so the triangle
    // exists and d is never zero. A target out of reach gives an almost straight arm pointing at
    // it.
    const float d = std::clamp(fmath::hypot(dx, dy), std::fabs(l1 - l2) + 0.01f, l1 + l2 - 0.01f);
    const float theta = fmath::atan2(dx, dy);
    // Arc cosine by way of atan2. The clamp and the max keep a cosine that rounding pushed just
    // past 1 from giving the root of a negative number.
    auto acos = [](float x) {
        x = std::clamp(x, -1.0f, 1.0f);
        return fmath::atan2(std::sqrt(std::max(0.0f, 1.0f - x * x)), x);
    };
    // Law of cosines: a is the angle at the shoulder, b the one at the target. Lengths 5 and 5
    // with the target 6 straight below give a cosine of 0.6, so both are about 53.1 degrees.
    const float a = acos((d * d + l1 * l1 - l2 * l2) / (2.0f * l1 * d));
    const float b = acos((d * d + l2 * l2 - l1 * l1) / (2.0f * l2 * d));
    // Taking a off and adding b picks one of the two possible elbow bends; swapping the signs
    // would flip the elbow. In the example above the elbow lies at (-4, 3) from the shoulder. The
    // last atan2 subtracts the direction the limb already has in its sprite, so slanted artwork
    // still hits the target.
    const float up = (theta - a - fmath::atan2(u.x, u.y)) * RAD_TO_DEG;
    const float fa = (theta + b - fmath::atan2(f.x, f.y)) * RAD_TO_DEG;
    return std::pair{up, fa};
}

// =================================================================================================
// [SECTION] Drawing one bone
// =================================================================================================

void Area::add(float cx, float cy, float r) {
    // The limits apply before the cast, because a large float does not fit an int32.
    const auto lo = [](float v) { return static_cast<std::int32_t>(std::clamp(std::floor(v), -1.0f, 1000.0f)); };
    const auto hi = [](float v) { return static_cast<std::int32_t>(std::clamp(std::ceil(v), -1.0f, 1000.0f)); };
    const std::int32_t ax0 = std::max(lo(cx - r), 0), ay0 = std::max(lo(cy - r), 0);
    const std::int32_t ax1 = std::min(hi(cx + r), paint::ARENA_W - 1), ay1 = std::min(hi(cy + r), paint::ARENA_H - 1);
    // A circle wholly off the canvas leaves the box as it was.
    if (ax1 < ax0 || ay1 < ay0) return;
    // Corners are inclusive and x1 < x0 marks an empty box, which the first circle replaces
    // instead of joining. Centre (10, 20) with radius 5 gives columns 5 to 15 and rows 15 to 25.
    if (x1 < x0) {
        *this = {ax0, ay0, ax1, ay1};
        return;
    }
    x0 = std::min(x0, ax0);
    y0 = std::min(y0, ay0);
    x1 = std::max(x1, ax1);
    y1 = std::max(y1, ay1);
}

// Draws one bone at its joint and returns the lowest row drawn, or nothing when no pixel was drawn
// or the bone has no sprite or joint. An impact counts only for the bone it names, and only if the
// sprite has a tip piece: the single blit at the end does not use its scale.
std::optional<std::int32_t> draw_bone(std::span<std::uint8_t> canvas, const art::BoneDef& bone,
                                      const art::Character& character, const Joints& joints,
                                      const anim::BoneMap& scales, const std::optional<Impact>& impact,
                                      std::int8_t facing, Area* area) {
    const art::Sprite* sprite = sprite_of(character, bone.part);
    auto j = joints.find(bone.id);
    if (sprite == nullptr || j == joints.end()) return std::nullopt;
    const art::Point pivot = pivot_of(*sprite, bone.pivot).value_or(art::Point{});
    const bool left = facing < 0;
    const Joint joint = j->second;
    // Joints are kept unmirrored, so facing left is applied here: x is subtracted from the root
    // and the angle changes sign.
    const float cx = left ? static_cast<float>(ROOT_X) - joint.x : static_cast<float>(ROOT_X) + joint.x;
    const float cy = static_cast<float>(ROOT_Y) + joint.y;
    const float angle = left ? -joint.angle : joint.angle;
    const float m = scale_of(scales, bone.id);
    const bool is_impact = impact && impact->bone == bone.id;
    const float k = is_impact ? impact->scale : 1.0f;
    if (area != nullptr) {
        // The tip piece lies within the body's reach of the pivot, and draws at most k times its size.
        const float size = static_cast<float>(sprite->image.width + sprite->image.height);
        // A generous bound, added before it is known whether anything gets drawn. An 8 x 12 sprite
        // with m = 1 and k = 1.5 adds radius 20 * 1.5 * 2 + 2 = 62.
        area->add(cx, cy, size * std::max({std::fabs(m) * std::max(k, 1.0f), k, 1.0f}) * 2.0f + 2.0f);
    }

    const auto tip = tip_at(*sprite, pivot);
    // Two pieces are needed only when the limb is stretched or its end enlarged; otherwise one
    // blit of the whole sprite does. The impact scale k goes to the second blit alone, so the body
    // keeps its size.
    if (tip && (std::fabs(m - 1.0f) > 0.001f || (is_impact && std::fabs(k - 1.0f) > 0.001f))) {
        const auto body = paint::blit_scaled(canvas, *sprite, pivot.x, pivot.y, cx, cy, angle, bone.shade, left,
                                             false, m, 1.0f, tip->dir_x, tip->dir_y, tip->start, 0);
        // The point in the sprite where the end piece begins: pivot (3, 2) with direction +y and
        // start 6 gives (3, 8).
        const art::Point base{pivot.x + tip->dir_x * tip->start, pivot.y + tip->dir_y * tip->start};
        // Moves the end piece to where the scaled body stops, so the two stay joined. The turn
        // uses the unmirrored joint angle and x is flipped afterwards; starting from the already
        // negated angle would mirror twice.
        pose::Vec2 off = turn(pose::squish_delta_drawn(pivot, base, m), joint.angle);
        if (left) off.x = -off.x;
        const auto end = paint::blit_scaled(canvas, *sprite, base.x, base.y, cx + off.x, cy + off.y, angle,
                                            bone.shade, left, false, m * k, k, tip->dir_x, tip->dir_y,
                                            tip->start, 1);
        std::optional<std::int32_t> row;
        if (body.drawn) fold_max(row, body.lowest);
        if (end.drawn) fold_max(row, end.lowest);
        return row;
    }
    // The axis along which m stretches the sprite: that of the tip piece, else towards the
    // farthest other pivot, else straight down.
    std::int32_t ax = 0;
    std::int32_t ay = 1;
    if (tip) {
        ax = tip->dir_x;
        ay = tip->dir_y;
    } else {
        std::int32_t best = -1;
        for (const auto& [name, at] : sprite->pivots) {
            const std::int32_t dx = at.x - pivot.x;
            const std::int32_t dy = at.y - pivot.y;
            const std::int32_t dist = std::abs(dx) + std::abs(dy);
            // Distance is |dx| + |dy|; the pivot itself is passed over and the first of equals
            // stays. From (2, 2), a pivot at (2, 10) scores 8 and beats one at (6, 3) with 5, so
            // the axis is +y.
            if (dist == 0 || dist <= best) continue;
            best = dist;
            if (std::abs(dy) < std::abs(dx)) {
                ax = sign(dx);
                ay = 0;
            } else {
                ax = 0;
                ay = sign(dy);
            }
        }
    }
    const auto whole =
        paint::blit_scaled(canvas, *sprite, pivot.x, pivot.y, cx, cy, angle, bone.shade, left, false, m, 1.0f, ax, ay, 0, 2);
    if (!whole.drawn) return std::nullopt;
    return whole.lowest;
}

// =================================================================================================
// [SECTION] Composing a figure
// =================================================================================================

namespace {

void clear(std::vector<std::uint8_t>& buf) {
    // Sets the size as well as the contents, so it also prepares a buffer that was still empty.
    buf.assign(paint::ARENA_BYTES, 0);
}

}  // namespace

// Settles the joints first, then paints the bones in draw order, later ones over earlier ones. The
// held item and the arm's shadow go in just before arm_u_f. The scratch buffers are members that
// each call overwrites, so two calls must not run on one Composer at the same time.
void Composer::compose_into(Figure& out, const art::Assets& assets, Switches sw, const art::Character& character,
                            const anim::Pose& pose, std::int8_t facing, const std::optional<Impact>& impact,
                            std::optional<std::string_view> only, const HeldLook& held) {
    clear(out.pixels);
    out.area = {};
    out.weapon.reset();
    out.feet_row.reset();
    out.bottom_row.reset();
    out.rest_row.reset();
    const std::int8_t face = pose.turn ? static_cast<std::int8_t>(-facing) : facing;
    const auto& bones = assets.skeleton.bones;

    const auto [scales, shifts] = scales_of(pose, sw);
    Joints js = joints(bones, character, pose, scales, shifts);
    const auto grip = held::grip_point(character, js, pose);
    std::optional<pose::Vec2> wrist;
    if (held.holds() && grip) {
        // The fit may replace the joints, so it has to come before the first bone is drawn. The
        // grip stays the one taken from the joints before the fit.
        if (auto fit = held::fit_two_hands(assets, character, pose, js, scales, shifts, *grip, held)) {
            js = std::move(fit->joints);
            wrist = fit->lead_wrist;
        }
    }
    // Drawing a single part leaves out the shadow, and further down the held item too.
    const float strength = only ? 0.0f : paint::arm_shadow_alpha();
    bool have_mask = false;
    std::optional<std::int32_t> body_low;  // lowest row of the parts other than the head

    for (const auto& id : assets.skeleton.draw_order) {
        if (only && *only != id) continue;
        const art::BoneDef* bone = find_bone(bones, id);
        if (bone == nullptr || sprite_of(character, bone->part) == nullptr) continue;

        // The item goes on before the upper arm, so the arm covers it while the parts already
        // drawn lie beneath it.
        if (id == "arm_u_f" && held.holds() && !only && grip) {
            held::held_item(assets, out.pixels, *grip, face, held);
            const float gx = face < 0 ? static_cast<float>(ROOT_X) - grip->x : static_cast<float>(ROOT_X) + grip->x;
            out.area.add(gx, static_cast<float>(ROOT_Y) + grip->y, held::held_reach(assets, held));
            if (held.in_hand == 4 && held::is_melee(static_cast<items::ItemKind>(held.kind))) {
                // The same item once more on a canvas of its own, with the same grip and facing,
                // so it can be had without the body. In other cases weapon stays empty.
                out.weapon.emplace(paint::ARENA_BYTES, 0);
                held::held_item(assets, *out.weapon, *grip, face, held);
            }
            const art::BoneDef* lead = find_bone(bones, "arm_l_b");
            if (wrist && lead != nullptr) {
                clear(fist_);
                draw_bone(fist_, *lead, character, js, scales, impact, face);
                const float wx = face < 0 ? static_cast<float>(ROOT_X) - wrist->x : static_cast<float>(ROOT_X) + wrist->x;
                const float wy = static_cast<float>(ROOT_Y) + wrist->y;
                for (std::int32_t y = 0; y < paint::ARENA_H; ++y)
                    for (std::int32_t x = 0; x < paint::ARENA_W; ++x) {
                        const std::size_t at = 4u * static_cast<std::size_t>(x + paint::ARENA_W * y);
                        if (fist_[at + 3] == 0) continue;
                        const float dx = static_cast<float>(x) + 0.5f - wx;
                        const float dy = static_cast<float>(y) + 0.5f - wy;
                        // Only pixels within 2 of the wrist are copied back over the item, which
                        // brings the fist to the front and leaves the rest of that arm behind.
                        // They replace what is there without blending.
                        if (dx * dx + dy * dy <= 4.0f) std::memcpy(&out.pixels[at], &fist_[at], 4);
                    }
            }
        }

        // The shadow needs the torso's mask, so it appears only if the torso came earlier in the
        // draw order. It is laid down before the arm is painted, which then covers its own part of
        // it.
        if (id == "arm_u_f" && strength > 0.0f && have_mask) {
            clear(arm_);
            for (std::string_view part : {std::string_view("arm_u_f"), std::string_view("arm_l_f")})
                if (const art::BoneDef* b = find_bone(bones, part))
                    draw_bone(arm_, *b, character, js, scales, impact, face);
            std::int32_t l = paint::ARENA_W, t = paint::ARENA_H, r = -1, btm = -1;
            for (std::int32_t y = 0; y < paint::ARENA_H; ++y)
                for (std::int32_t x = 0; x < paint::ARENA_W; ++x)
                    if (arm_[4u * static_cast<std::size_t>(x + paint::ARENA_W * y) + 3] != 0) {
                        l = std::min(l, x);
                        r = std::max(r, x);
                        t = std::min(t, y);
                        btm = std::max(btm, y);
                    }
            if (r >= 0) {
                // Widens the arm's box by 4 on each side without leaving the canvas: left 2
                // becomes 0, left 20 becomes 16, and right 172 becomes 174.
                l = std::max(l, 4) - 4;
                t = std::max(t, 4) - 4;
                r = std::min(r, 170) + 4;
                btm = std::min(btm, 85) + 4;
                const std::int32_t w = r - l + 1;
                const std::int32_t h = btm - t + 1;
                grid_.assign(static_cast<std::size_t>(w * h), 0);
                for (std::int32_t y = 0; y < h; ++y)
                    for (std::int32_t x = 0; x < w; ++x)
                        grid_[static_cast<std::size_t>(x + w * y)] =
                            arm_[4u * static_cast<std::size_t>(l + x + paint::ARENA_W * (t + y)) + 3];
                const auto cover = paint::shadow_cover(grid_, w, h, face < 0 ? 1 : -1, 1, 2);
                const float k = std::min(strength, 1.0f);
                for (std::int32_t y = 0; y < h; ++y)
                    for (std::int32_t x = 0; x < w; ++x) {
                        const std::uint32_t v = cover[static_cast<std::size_t>(x + w * y)];
                        const std::size_t cell = static_cast<std::size_t>(l + x + paint::ARENA_W * (t + y));
                        // Only cells that the torso painted are darkened, but whatever lies on
                        // them by now is darkened with it, the held item included.
                        if (v == 0 || mask_[cell] == 0) continue;
                        // v = 2040 with k = 0.5 gives f = 0.75, so a channel of 200 becomes 150.
                        // Alpha is left alone.
                        const float f = 1.0f - static_cast<float>(v) * k / 4080.0f;
                        for (std::size_t c = 0; c < 3; ++c) {
                            std::uint8_t& px = out.pixels[4 * cell + c];
                            px = static_cast<std::uint8_t>(std::clamp(std::lround(px * f), 0L, 255L));
                        }
                    }
            }
        }

        const bool is_torso = id == "torso";
        // Parts behind the torso are already on the canvas, so its pixels can only be told apart
        // by comparing the picture before and after. A pixel that came out unchanged does not
        // count as torso.
        if (is_torso) before_ = out.pixels;
        const auto row = draw_bone(out.pixels, *bone, character, js, scales, impact, face, &out.area);
        if (is_torso) {
            mask_.assign(paint::ARENA_BYTES / 4, 0);
            for (std::size_t i = 0; i < mask_.size(); ++i)
                mask_[i] = std::memcmp(&before_[4 * i], &out.pixels[4 * i], 4) != 0 ? 1 : 0;
            have_mask = true;
        }
        fold_max(out.bottom_row, row);
        if (bone->part != "head") fold_max(body_low, row);
        if (bone->part.find("leg") != std::string::npos || bone->part == "foot") fold_max(out.feet_row, row);
    }
    if (out.bottom_row) {
        // The head may sink by lying_sink, the other parts may not. With bottom row 80 and sink 3,
        // a body reaching row 75 gives 77, and one reaching row 79 gives 79. When nothing but the
        // head was drawn, the bottom row is taken as it is.
        out.rest_row = body_low ? std::max(*out.bottom_row - character.lying_sink, *body_low) : *out.bottom_row;
    }
}

Figure Composer::compose(const art::Assets& assets, Switches sw, const art::Character& character,
                         const anim::Pose& pose, std::int8_t facing, const std::optional<Impact>& impact,
                         std::optional<std::string_view> only, const HeldLook& held) {
    // Builds a new Figure, and so new pixel memory, on each call; compose_into can reuse the
    // buffers of the one it is given.
    Figure f;
    compose_into(f, assets, sw, character, pose, facing, impact, only, held);
    return f;
}

}  // namespace figure
