// figure (joints): the geometry of a pose in figure space, shared by the composition and the held-item
// drawing (see figure_joints.hpp).
#include "app/paint/figure_joints.hpp"

#include <algorithm>
#include <cmath>

#include "app/paint/paint.hpp"
#include "sim/anim/pose.hpp"
#include "sim/base/flat_map.hpp"
#include "sim/base/fmath.hpp"

namespace figure {

namespace {

// Used where `arm_onto` turns its radian results into the degrees that `turn` takes.
constexpr float RAD_TO_DEG = 57.29578f;

int sign(std::int32_t v) { return (v > 0) - (v < 0); }

}  // namespace

// The first bone with the id wins, so when ids repeat, the later definitions are not reachable
// through this lookup. The pointer refers into `bones`.
const art::BoneDef* find_bone(std::span<const art::BoneDef> bones, std::string_view id) {
    for (const auto& b : bones)
        if (flat_map::key_same(b.id, id)) return &b;
    return nullptr;
}

// A bone missing from the map is drawn unstretched, so a pose needs entries just for the limbs it
// scales.
float scale_of(const anim::BoneMap& scales, std::string_view bone) {
    auto it = scales.find(bone);
    return it == scales.end() ? 1.0f : it->second;
}

const art::Sprite* sprite_of(const art::Character& c, std::string_view part) {
    auto it = c.sprites.find(part);
    return it == c.sprites.end() ? nullptr : &it->second;
}

std::optional<art::Point> pivot_of(const art::Sprite& s, std::string_view name) {
    auto it = s.pivots.find(name);
    if (it == s.pivots.end()) return std::nullopt;
    return it->second;
}

// A positive angle turns +y towards +x: 90 degrees take (0, 1) to (1, 0). `arm_onto` measures its
// directions as atan2(x, y) to match, so turning a vector by some degrees adds just that much to
// its direction.
pose::Vec2 turn(pose::Vec2 v, float degrees) {
    const float r = degrees * pose::DEG_TO_RAD;
    const float c = fmath::cos(r);
    const float s = fmath::sin(r);
    return {c * v.x + s * v.y, c * v.y - s * v.x};
}

// Grows the box by the square around a circle, rounded outwards to whole pixels and cut to the
// arena. With cx = 10.5 and r = 3, columns 7 to 14 are added.
void Area::add(float cx, float cy, float r) {
    // Clamped before the cast, since converting a float outside the int32 range is undefined. Both
    // limits lie outside the arena, so a circle wholly off one side still comes out as an empty
    // span below.
    const auto lo = [](float v) { return static_cast<std::int32_t>(std::clamp(std::floor(v), -1.0f, 1000.0f)); };
    const auto hi = [](float v) { return static_cast<std::int32_t>(std::clamp(std::ceil(v), -1.0f, 1000.0f)); };
    const std::int32_t ax0 = std::max(lo(cx - r), 0), ay0 = std::max(lo(cy - r), 0);
    const std::int32_t ax1 = std::min(hi(cx + r), paint::ARENA_W - 1), ay1 = std::min(hi(cy + r), paint::ARENA_H - 1);
    if (ax1 < ax0 || ay1 < ay0) return;
    // x1 < x0 marks an area that holds nothing yet; the first box replaces it, because merging
    // with those bounds would give a wrong extent.
    if (x1 < x0) {
        *this = {ax0, ay0, ax1, ay1};
        return;
    }
    x0 = std::min(x0, ax0);
    y0 = std::min(y0, ay0);
    x1 = std::max(x1, ax1);
    y1 = std::max(y1, ay1);
}

// Walks the bones once, placing each from its parent's finished joint, so a parent must stand
// before its children in `bones`. A bone that can't be placed is left out, and its descendants
// drop out with it unless another bone of the same id was placed. `rig_of` and `joints_of` split
// this same work in two; a change to the rules here must be made there too.
Joints joints(std::span<const art::BoneDef> bones, const art::Character& character, const anim::Pose& pose,
              const anim::BoneMap& scales, const anim::ShiftMap& shifts) {
    Joints out;
    out.reserve(bones.size());
    for (const auto& bone : bones) {
        if (bone.optional && sprite_of(character, bone.part) == nullptr) continue;
        const float a = pose.angle(bone.id);
        if (!bone.parent) {
            out.insert_or_assign(bone.id, Joint{0.0f, 0.0f, a});
            continue;
        }
        auto pj = out.find(*bone.parent);
        if (pj == out.end()) continue;
        const art::BoneDef* parent = find_bone(bones, *bone.parent);
        if (parent == nullptr) continue;
        const art::Sprite* ps = sprite_of(character, parent->part);
        if (ps == nullptr || !bone.attach) continue;
        const auto p = pivot_of(*ps, parent->pivot);
        const auto at = pivot_of(*ps, *bone.attach);
        if (!p || !at) continue;
        // The parent's limb scale applies here, not the bone's own: it is the parent's stretch
        // that moves the attachment point. The offset is then turned by the parent's accumulated
        // angle.
        const pose::Vec2 d = turn(pose::squish_delta_drawn(*p, *at, scale_of(scales, parent->id)), pj->second.angle);
        pose::Vec2 shift{};
        if (auto s = shifts.find(bone.id); s != shifts.end()) shift = s->second;
        const Joint parent_joint = pj->second;
        // The shift is added after the turn, so it runs along the figure's axes whatever the
        // parent's angle. Angles add up down the chain: a parent at 30 with a child at 15 gives
        // the child 45.
        out.insert_or_assign(bone.id, Joint{parent_joint.x + d.x + shift.x, parent_joint.y + d.y + shift.y,
                                            a + parent_joint.angle});
    }
    return out;
}

// =================================================================================================
// Rigs
// =================================================================================================

RigBone rig_bone(const art::BoneDef& bone, const art::Character& character) {
    // Works out what drawing needs of a bone that does not depend on the pose. The result points
    // at the bone and its sprite, so both must outlive it.
    RigBone b;
    b.bone = &bone;
    b.sprite = sprite_of(character, bone.part);
    b.head = bone.part == "head";
    b.leg = bone.part.find("leg") != std::string::npos || bone.part == "foot";
    if (b.sprite == nullptr) return b;
    b.pivot = pivot_of(*b.sprite, bone.pivot).value_or(art::Point{});
    b.tip = tip_at(*b.sprite, b.pivot);
    if (b.tip) {
        b.ax = b.tip->dir_x;
        b.ay = b.tip->dir_y;
    } else {
        // Along the farthest other pivot (the first of equal ones), the straighter way of its offset.
        std::int32_t best = -1;
        for (const auto& [name, at] : b.sprite->pivots) {
            const std::int32_t dx = at.x - b.pivot.x;
            const std::int32_t dy = at.y - b.pivot.y;
            const std::int32_t dist = std::abs(dx) + std::abs(dy);
            // A pivot on the bone's own pivot gives no direction and is passed over. An equal
            // distance does not replace the earlier find, so the order of `pivots` settles ties.
            if (dist == 0 || dist <= best) continue;
            best = dist;
            // An offset of (3, -10) gives the axis (0, -1). Equal parts, such as (4, 4), count as
            // vertical.
            if (std::abs(dy) < std::abs(dx)) {
                b.ax = sign(dx);
                b.ay = 0;
            } else {
                b.ax = 0;
                b.ay = sign(dy);
            }
        }
    }
    return b;
}

namespace {

// A bone of the skeleton as drawing finds it by id, with the step of its joint on the rig.
RigBone rig_bone_of(std::span<const art::BoneDef> bones, const art::Character& character, const Rig& rig,
                    std::string_view id) {
    const art::BoneDef* bone = find_bone(bones, id);
    RigBone b = bone != nullptr ? rig_bone(*bone, character) : RigBone{};
    b.id = id;
    // Reads `rig.ids`, which must be complete by now. A bone that got no step keeps the default
    // `joint`.
    if (bone != nullptr)
        for (const auto& [name, step] : rig.ids)
            if (flat_map::key_same(name, bone->id)) b.joint = step;
    return b;
}

}  // namespace

// Does the lookups of `joints` once: each placed bone becomes a step with its parent's step index
// and the two pivots, leaving just the pose's arithmetic to `joints_of`. The rig points into the
// skeleton and the character, which must outlive it.
Rig rig_of(const art::Skeleton& skeleton, const art::Character& character) {
    Rig rig;
    const std::span<const art::BoneDef> bones = skeleton.bones;
    // As `joints` makes them: a bone's joint hangs from the last joint made before it of its parent's id.
    const auto last_of = [&](std::string_view id) {
        // Searched backwards so that a repeated id yields its latest step, as overwriting the map
        // entry does in `joints`. The parent's sprite still comes from the first definition,
        // through `find_bone`.
        for (std::size_t k = rig.steps.size(); k-- > 0;)
            if (flat_map::key_same(rig.steps[k].bone->id, id)) return static_cast<std::int32_t>(k);
        return std::int32_t{-1};
    };
    for (const auto& bone : bones) {
        if (bone.optional && sprite_of(character, bone.part) == nullptr) continue;
        if (!bone.parent) {
            rig.steps.push_back({&bone, -1, {}, {}});
            continue;
        }
        const std::int32_t parent = last_of(*bone.parent);
        if (parent < 0) continue;
        const art::BoneDef* parent_bone = find_bone(bones, *bone.parent);
        if (parent_bone == nullptr) continue;
        const art::Sprite* ps = sprite_of(character, parent_bone->part);
        if (ps == nullptr || !bone.attach) continue;
        const auto p = pivot_of(*ps, parent_bone->pivot);
        const auto at = pivot_of(*ps, *bone.attach);
        if (!p || !at) continue;
        // `parent` is the index of a step already pushed, so it is always below this step's own.
        rig.steps.push_back({&bone, parent, *p, *at});
    }
    for (std::size_t k = 0; k < rig.steps.size(); ++k) {
        const std::string_view id = rig.steps[k].bone->id;
        bool known = false;
        // One entry for each id, holding its last step: if steps 1 and 2 share an id, the entry
        // ends at 2.
        for (auto& [name, step] : rig.ids)
            if (flat_map::key_same(name, id)) step = static_cast<std::int32_t>(k), known = true;
        if (!known) rig.ids.emplace_back(id, static_cast<std::int32_t>(k));
    }
    // Sorted by key so that `joints_map` can append in order.
    std::sort(rig.ids.begin(), rig.ids.end(),
              [](const auto& a, const auto& b) { return flat_map::key_below(a.first, b.first); });
    rig.draw.reserve(skeleton.draw_order.size());
    for (const std::string& id : skeleton.draw_order) rig.draw.push_back(rig_bone_of(bones, character, rig, id));
    rig.arm_u_f = rig_bone_of(bones, character, rig, "arm_u_f");
    rig.arm_l_f = rig_bone_of(bones, character, rig, "arm_l_f");
    rig.arm_l_b = rig_bone_of(bones, character, rig, "arm_l_b");
    return rig;
}

// Refills `out` with one joint for each step, indexed as `rig.steps`. Parents have lower indices,
// so a single forward pass finds each parent's joint already written for this pose.
void joints_of(const Rig& rig, const anim::Pose& pose, const anim::BoneMap& scales, const anim::ShiftMap& shifts,
               std::vector<Joint>& out) {
    out.resize(rig.steps.size());
    for (std::size_t k = 0; k < rig.steps.size(); ++k) {
        const RigStep& step = rig.steps[k];
        const float a = pose.angle(step.bone->id);
        if (step.parent < 0) {
            out[k] = Joint{0.0f, 0.0f, a};
            continue;
        }
        const Joint parent_joint = out[static_cast<std::size_t>(step.parent)];
        const pose::Vec2 d =
            turn(pose::squish_delta_drawn(step.pivot, step.attach, scale_of(scales, *step.bone->parent)), parent_joint.angle);
        pose::Vec2 shift{};
        if (!shifts.empty())
            if (auto s = shifts.find(step.bone->id); s != shifts.end()) shift = s->second;
        out[k] = Joint{parent_joint.x + d.x + shift.x, parent_joint.y + d.y + shift.y, a + parent_joint.angle};
    }
}

// `steps` must come from `joints_of` on this same rig, since the stored step numbers index
// straight into it.
Joints joints_map(const Rig& rig, std::span<const Joint> steps) {
    Joints out;
    out.reserve(rig.ids.size());
    // In key order: each entry goes to the end.
    for (const auto& [id, step] : rig.ids) out.insert_or_assign(std::string(id), steps[static_cast<std::size_t>(step)]);
    return out;
}

const Rig& Rigs::of(const art::Skeleton& skeleton, const art::Character& character) {
    // Matched by address, not by content: equal characters at two addresses get a rig each, and
    // art changed in place keeps the rig made earlier.
    for (const Kept& k : kept_)
        if (k.skeleton == &skeleton && k.character == &character) return k.rig;
    kept_.push_back({&skeleton, &character, rig_of(skeleton, character)});
    return kept_.back().rig;
}

// There is a tip piece only when `point` is exactly one of the sprite's pivots and the named tip
// pivot exists elsewhere. The piece runs along the straighter axis towards that pivot: from (5, 4)
// to (5, 20) the direction is (0, 1) and the edge is the sprite's last row.
std::optional<TipPiece> tip_at(const art::Sprite& sprite, art::Point point) {
    if (!sprite.tip) return std::nullopt;
    bool is_pivot = false;
    for (const auto& [name, at] : sprite.pivots) is_pivot = is_pivot || at == point;
    if (!is_pivot) return std::nullopt;
    const auto t = pivot_of(sprite, sprite.tip->first);
    if (!t || *t == point) return std::nullopt;
    const std::int32_t dx = t->x - point.x;
    const std::int32_t dy = t->y - point.y;
    TipPiece tip;
    std::int32_t edge = 0;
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

// Solves the triangle of shoulder, elbow and target by the law of cosines. `target` is in the same
// space as `joints`. Both angles are absolute, so the forearm's already includes the upper arm's
// turn. With both lengths 10, both sprites pointing along +y and the target 10 straight below the
// shoulder, a and b are 60 and the result is (-60, 60).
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
    const pose::Vec2 f =
        pose::squish_delta_drawn(*elbow_f, {wrist->x, wrist->y + 1}, scale_of(scales, bones.second));
    const float l1 = fmath::hypot(u.x, u.y);
    const float l2 = fmath::hypot(f.x, f.y);
    // Lengths of at least 0.5 keep the divisions below finite and the lower limit of the clamp
    // under its upper one.
    if (l1 < 0.5f || l2 < 0.5f) return std::nullopt;
    const float dx = target.x - sj->second.x;
    const float dy = target.y - sj->second.y;
    // A target out of reach is treated as lying just within it, in the same direction: with two
    // lengths of 10, a distance of 30 becomes 19.99 and the arm is almost straight.
    const float d = std::clamp(fmath::hypot(dx, dy), std::fabs(l1 - l2) + 0.01f, l1 + l2 - 0.01f);
    const float theta = fmath::atan2(dx, dy);
    auto acos = [](float x) {
        // Rounding can push the cosine slightly past 1, which would put a negative number under
        // the root.
        x = std::clamp(x, -1.0f, 1.0f);
        return fmath::atan2(std::sqrt(std::max(0.0f, 1.0f - x * x)), x);
    };
    const float a = acos((d * d + l1 * l1 - l2 * l2) / (2.0f * l1 * d));
    const float b = acos((d * d + l2 * l2 - l1 * l1) / (2.0f * l2 * d));
    // Subtracting a here and adding b below picks one of the two possible elbow bends. The atan2
    // term removes the direction the limb already has in its unturned sprite.
    const float up = (theta - a - fmath::atan2(u.x, u.y)) * RAD_TO_DEG;
    const float fa = (theta + b - fmath::atan2(f.x, f.y)) * RAD_TO_DEG;
    return std::pair{up, fa};
}

}  // namespace figure
