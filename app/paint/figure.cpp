// figure: composing a fighter from its part sprites (see figure.hpp; the geometry of a pose's joints is
// in figure_joints.cpp). Index of this file:
//   [SECTION] Settings
//   [SECTION] Kept pieces
//   [SECTION] Drawing one bone
//   [SECTION] Composing a figure
#include "app/paint/figure.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/paint/held.hpp"
#include "app/paint/paint.hpp"
#include "app/paint/view.hpp"
#include "sim/anim/pose.hpp"
#include "sim/base/fmath.hpp"

namespace figure {

namespace {

void fold_max(std::optional<std::int32_t>& into, std::optional<std::int32_t> row) {
    if (row) into = into ? std::max(*into, *row) : *row;
}

}  // namespace

// =================================================================================================
// [SECTION] Settings
// =================================================================================================

std::pair<anim::BoneMap, anim::ShiftMap> scales_of(const anim::Pose& pose, Switches sw) {
    std::pair<anim::BoneMap, anim::ShiftMap> out;
    scales_of(pose, sw, out.first, out.second);
    return out;
}

void scales_of(const anim::Pose& pose, Switches sw, anim::BoneMap& scales, anim::ShiftMap& shifts) {
    scales.clear();
    shifts.clear();
    if (!sw.squish) return;
    if (sw.reach) {
        pose.limb_scales_with(1.4f, scales);
        pose.shoulder_shifts_with(2.0f, shifts);
        return;
    }
    anim::Pose plain = pose;
    plain.reach.clear();
    plain.limb_scales_with(1.4f, scales);
}

// =================================================================================================
// [SECTION] Kept pieces
// =================================================================================================

namespace {

bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// Whether two lays of one sprite draw the same pixels: the same fields, floats to the bit, the angle by
// the turn it is drawn with.
bool alike(const paint::SpriteLay& a, const paint::SpriteLay& b) {
    return a.pivot_x == b.pivot_x && a.pivot_y == b.pivot_y && same_bits(a.cx, b.cx) && same_bits(a.cy, b.cy) &&
           same_bits(paint::turn_steps(a.angle), paint::turn_steps(b.angle)) && a.brightness == b.brightness &&
           a.mirror == b.mirror && a.pale == b.pale && same_bits(a.along, b.along) && same_bits(a.across, b.across) &&
           a.ax == b.ax && a.ay == b.ay && a.split == b.split && a.clip_mode == b.clip_mode;
}

}  // namespace

paint::Scaled Parts::lay(std::span<std::uint8_t> canvas, const art::Sprite& sprite, const paint::SpriteLay& lay) {
    // Pieces are kept of whole arena canvases only.
    if (canvas.size() != paint::ARENA_BYTES) return paint::blit_scaled(canvas, sprite, lay);
    Piece* free = nullptr;
    for (Piece& p : pieces_) {
        if (p.sprite == nullptr) {
            if (free == nullptr) free = &p;
            continue;
        }
        if (p.sprite != &sprite || !p.laid.kept || !alike(p.lay, lay)) continue;
        p.round = round_;
        ++reusing_;
        return paint::lay_again(canvas, p.laid);
    }
    if (free == nullptr) free = &pieces_.emplace_back();
    free->sprite = &sprite;
    free->lay = lay;
    free->round = round_;
    return paint::blit_scaled_laid(canvas, sprite, lay, free->laid);
}

void Parts::forget() {
    for (Piece& p : pieces_) p.sprite = nullptr;
}

void Parts::end() {
    for (Piece& p : pieces_)
        if (p.round != round_) p.sprite = nullptr;
    reused_ = reusing_;
    reusing_ = 0;
}

std::size_t Parts::kept() const {
    return static_cast<std::size_t>(
        std::count_if(pieces_.begin(), pieces_.end(), [](const Piece& p) { return p.sprite != nullptr; }));
}

// =================================================================================================
// [SECTION] Drawing one bone
// =================================================================================================

std::optional<std::int32_t> draw_resolved(std::span<std::uint8_t> canvas, const RigBone& b, const Joint* at,
                                          const anim::BoneMap& scales, const std::optional<Impact>& impact,
                                          std::int8_t facing, Area* area, paint::Box* painted, Parts* parts) {
    if (b.sprite == nullptr || at == nullptr) return std::nullopt;
    const auto blit = [&](const art::Sprite& sprite, const paint::SpriteLay& lay) {
        return parts != nullptr ? parts->lay(canvas, sprite, lay) : paint::blit_scaled(canvas, sprite, lay);
    };
    const art::Sprite* sprite = b.sprite;
    const art::BoneDef& bone = *b.bone;
    const art::Point pivot = b.pivot;
    const bool left = facing < 0;
    const Joint joint = *at;
    const float cx = left ? static_cast<float>(ROOT_X) - joint.x : static_cast<float>(ROOT_X) + joint.x;
    const float cy = static_cast<float>(ROOT_Y) + joint.y;
    const float angle = left ? -joint.angle : joint.angle;
    const float m = scale_of(scales, bone.id);
    const bool is_impact = impact && impact->bone == bone.id;
    const float k = is_impact ? impact->scale : 1.0f;
    if (area != nullptr) {
        // The tip piece lies within the body's reach of the pivot, and draws at most k times its size.
        const float size = static_cast<float>(sprite->image.width + sprite->image.height);
        area->add(cx, cy, size * std::max({std::fabs(m) * std::max(k, 1.0f), k, 1.0f}) * 2.0f + 2.0f);
    }

    const auto& tip = b.tip;
    if (tip && (std::fabs(m - 1.0f) > 0.001f || (is_impact && std::fabs(k - 1.0f) > 0.001f))) {
        const auto body = blit(*sprite,
                                             {pivot.x, pivot.y, cx, cy, angle, bone.shade, left, false, m, 1.0f,
                                              tip->dir_x, tip->dir_y, tip->start, 0});
        const art::Point base{pivot.x + tip->dir_x * tip->start, pivot.y + tip->dir_y * tip->start};
        pose::Vec2 off = turn(pose::squish_delta_drawn(pivot, base, m), joint.angle);
        if (left) off.x = -off.x;
        const auto end = blit(*sprite,
                                            {base.x, base.y, cx + off.x, cy + off.y, angle, bone.shade, left, false,
                                             m * k, k, tip->dir_x, tip->dir_y, tip->start, 1});
        if (painted != nullptr) {
            painted->merge(body.painted);
            painted->merge(end.painted);
        }
        std::optional<std::int32_t> row;
        if (body.drawn) fold_max(row, body.lowest);
        if (end.drawn) fold_max(row, end.lowest);
        return row;
    }
    const auto whole = blit(
        *sprite, {pivot.x, pivot.y, cx, cy, angle, bone.shade, left, false, m, 1.0f, b.ax, b.ay, 0, 2});
    if (painted != nullptr) painted->merge(whole.painted);
    if (!whole.drawn) return std::nullopt;
    return whole.lowest;
}

std::optional<std::int32_t> draw_bone(std::span<std::uint8_t> canvas, const art::BoneDef& bone,
                                      const art::Character& character, const Joints& joints,
                                      const anim::BoneMap& scales, const std::optional<Impact>& impact,
                                      std::int8_t facing, Area* area, paint::Box* painted) {
    const auto j = joints.find(bone.id);
    return draw_resolved(canvas, rig_bone(bone, character), j == joints.end() ? nullptr : &j->second, scales, impact,
                         facing, area, painted);
}

// =================================================================================================
// [SECTION] Composing a figure
// =================================================================================================

namespace {

constexpr paint::Box WHOLE{0, 0, paint::ARENA_W - 1, paint::ARENA_H - 1};

// Clears `box` of an arena canvas of `bytes_per_pixel` (a canvas of the wrong size is made anew, all
// clear), then empties the box.
void clear(std::vector<std::uint8_t>& buf, paint::Box& box, std::size_t bytes_per_pixel = 4) {
    const std::size_t size = bytes_per_pixel * paint::ARENA_W * paint::ARENA_H;
    if (buf.size() != size) {
        buf.assign(size, 0);
    } else if (!box.empty()) {
        const std::size_t row = bytes_per_pixel * paint::ARENA_W;
        const std::size_t from = bytes_per_pixel * static_cast<std::size_t>(box.x0);
        const std::size_t count = bytes_per_pixel * static_cast<std::size_t>(box.x1 - box.x0 + 1);
        for (std::int32_t y = box.y0; y <= box.y1; ++y)
            std::memset(buf.data() + static_cast<std::size_t>(y) * row + from, 0, count);
    }
    box = {};
}

}  // namespace

void Composer::compose_into(Figure& out, const art::Assets& assets, Switches sw, const art::Character& character,
                            const anim::Pose& pose, std::int8_t facing, const std::optional<Impact>& impact,
                            std::optional<std::string_view> only, const HeldLook& held, Parts* parts) {
    compose_into(out, assets, sw, character, pose, facing, impact, only, held, rig_of(assets.skeleton, character),
                 parts);
}

namespace {

// What every pass of one composition reads: the rig, the joints and scales of the pose, the strike's
// enlarged bone and the facing drawn.
struct Pass {
    const Rig& rig;
    const std::vector<Joint>& joints;
    const anim::BoneMap& scales;
    const std::optional<Impact>& impact;
    std::int8_t face;
    bool whole_canvas;
    Parts* parts;
    bool arms_only;  // the pieces serve this composition alone: only the arms drawn twice keep theirs

    const Joint* joint_of(const RigBone& b) const {
        return b.joint < 0 ? nullptr : &joints[static_cast<std::size_t>(b.joint)];
    }
    std::optional<std::int32_t> draw(std::span<std::uint8_t> canvas, const RigBone& b, Area* area,
                                     paint::Box* painted) const {
        const bool twice = b.bone != nullptr && (b.bone == rig.arm_u_f.bone || b.bone == rig.arm_l_f.bone ||
                                                 b.bone == rig.arm_l_b.bone);
        return draw_resolved(canvas, b, joint_of(b), scales, impact, face, area, painted,
                             arms_only && !twice ? nullptr : parts);
    }
};

// The lead forearm drawn alone into `fist`, and its pixels whose centres lie within 2 of the wrist
// stamped over the figure: the fist closes over the held item's grip.
void restamp_fist(Figure& out, const Pass& p, std::vector<std::uint8_t>& fist, paint::Box& fist_box,
                  pose::Vec2 wrist) {
    const RigBone& lead = p.rig.arm_l_b;
    if (p.whole_canvas) fist_box = WHOLE;
    clear(fist, fist_box);
    p.draw(fist, lead, nullptr, &fist_box);
    const float wx = p.face < 0 ? static_cast<float>(ROOT_X) - wrist.x : static_cast<float>(ROOT_X) + wrist.x;
    const float wy = static_cast<float>(ROOT_Y) + wrist.y;
    // Only pixel centres within 2 of the wrist are taken: a few rows and columns around it.
    paint::Box near = p.whole_canvas ? WHOLE : paint::Box{};
    if (!p.whole_canvas && std::isfinite(wx) && std::isfinite(wy) && std::fabs(wx) < 1e6f && std::fabs(wy) < 1e6f) {
        const auto lo = [](float v) { return static_cast<std::int32_t>(std::floor(v - 3.0f)); };
        const auto hi = [](float v) { return static_cast<std::int32_t>(std::ceil(v + 3.0f)); };
        near = {std::max({lo(wx), fist_box.x0, 0}), std::max({lo(wy), fist_box.y0, 0}),
                std::min({hi(wx), fist_box.x1, paint::ARENA_W - 1}), std::min({hi(wy), fist_box.y1, paint::ARENA_H - 1})};
    }
    for (std::int32_t y = near.y0; y <= near.y1; ++y)
        for (std::int32_t x = near.x0; x <= near.x1; ++x) {
            const std::size_t at = 4u * static_cast<std::size_t>(x + paint::ARENA_W * y);
            if (fist[at + 3] == 0) continue;
            const float dx = static_cast<float>(x) + 0.5f - wx;
            const float dy = static_cast<float>(y) + 0.5f - wy;
            if (dx * dx + dy * dy <= 4.0f) {
                std::memcpy(&out.pixels[at], &fist[at], 4);
                out.painted.add(x, y);
            }
        }
}

// The front arm drawn alone into `arm`, and the shadow it casts darkening the torso's pixels (`mask`,
// which holds `mask_box` alone, row by row).
void shade_torso(Figure& out, const Pass& p, std::vector<std::uint8_t>& arm, paint::Box& arm_box,
                 const std::vector<std::uint8_t>& mask, const paint::Box& mask_box, float strength) {
    if (p.whole_canvas) arm_box = WHOLE;
    clear(arm, arm_box);
    for (const RigBone* part : {&p.rig.arm_u_f, &p.rig.arm_l_f})
        if (part->bone != nullptr) p.draw(arm, *part, nullptr, &arm_box);
    // The arm's shadow on the torso: over each torso pixel, the [1 2 1] x [1 2 1] weighted sum S of the
    // arm's alpha around the point one step back from it along the shadow's step (±1, 1):
    // `paint::shadow_cover` of the arm's alpha with that step and radius 2, whose two read points
    // coincide. S is 0 unless an arm pixel lies next to that point, so only torso pixels within a pixel
    // and a step of the arm's box can darken.
    const std::int32_t dx = p.face < 0 ? 1 : -1;
    const auto alpha = [&](std::int32_t x, std::int32_t y) -> std::uint32_t {
        if (x < 0 || y < 0 || x >= paint::ARENA_W || y >= paint::ARENA_H) return 0;
        return arm[4u * static_cast<std::size_t>(x + paint::ARENA_W * y) + 3];
    };
    const paint::Box reach = p.whole_canvas ? WHOLE : arm_box;
    const std::int32_t x0 = std::max({reach.x0 - 1 + dx, mask_box.x0, 0});
    const std::int32_t x1 = std::min({reach.x1 + 1 + dx, mask_box.x1, paint::ARENA_W - 1});
    const std::int32_t y0 = std::max({reach.y0, mask_box.y0, 0});
    // Nothing of an arm that drew nothing.
    const std::int32_t y1 = reach.empty() ? y0 - 1 : std::min({reach.y1 + 2, mask_box.y1, paint::ARENA_H - 1});
    const float k = std::min(strength, 1.0f);
    // The sum reads the arm's alpha within a pixel of (x - dx, y - 1): off the canvas only near its
    // edges, where each read is checked; elsewhere the three rows are read straight.
    const bool inside = x0 - dx - 1 >= 0 && x1 - dx + 1 < paint::ARENA_W && y0 - 2 >= 0 && y1 < paint::ARENA_H;
    constexpr std::ptrdiff_t ROW = 4 * paint::ARENA_W;
    const std::size_t mask_w = mask_box.empty() ? 0 : static_cast<std::size_t>(mask_box.x1 - mask_box.x0 + 1);
    for (std::int32_t y = y0; y <= y1; ++y) {
        const std::uint8_t* torso = mask.data() + mask_w * static_cast<std::size_t>(y - mask_box.y0);
        for (std::int32_t x = x0; x <= x1; ++x) {
            const std::size_t cell = static_cast<std::size_t>(x + paint::ARENA_W * y);
            if (torso[x - mask_box.x0] == 0) continue;
            const std::int32_t px = x - dx, py = y - 1;
            std::uint32_t v = 0;
            if (inside) {
                const std::uint8_t* m = &arm[4u * static_cast<std::size_t>(px + paint::ARENA_W * py) + 3];
                const std::uint8_t* up = m - ROW;
                const std::uint8_t* down = m + ROW;
                v = 4u * m[0] + 2u * (m[4] + m[-4] + down[0] + up[0]) + down[4] + down[-4] + up[4] + up[-4];
            } else {
                const std::uint32_t side =
                    alpha(px + 1, py) + alpha(px - 1, py) + alpha(px, py + 1) + alpha(px, py - 1);
                const std::uint32_t corner = alpha(px + 1, py + 1) + alpha(px - 1, py + 1) +
                                             alpha(px + 1, py - 1) + alpha(px - 1, py - 1);
                v = 4 * alpha(px, py) + 2 * side + corner;
            }
            if (v == 0) continue;
            const float f = 1.0f - static_cast<float>(v) * k / 4080.0f;
            for (std::size_t c = 0; c < 3; ++c) {
                std::uint8_t& v8 = out.pixels[4 * cell + c];
                v8 = static_cast<std::uint8_t>(std::clamp(fmath::round(v8 * f), 0.0f, 255.0f));
            }
        }
    }
}

// Keeps the figure's canvas inside what was painted so far in `before`; gives that box.
paint::Box keep_before(const Figure& out, std::vector<std::uint8_t>& before, bool whole_canvas) {
    // Outside what was painted before the torso the canvas is clear, so only that box needs keeping.
    const paint::Box box = whole_canvas ? WHOLE : out.painted;
    if (box.empty()) return box;
    const std::size_t w = static_cast<std::size_t>(box.x1 - box.x0 + 1);
    before.resize(4u * w * static_cast<std::size_t>(box.y1 - box.y0 + 1));
    for (std::int32_t y = box.y0; y <= box.y1; ++y)
        std::memcpy(&before[4u * w * static_cast<std::size_t>(y - box.y0)],
                    &out.pixels[4u * static_cast<std::size_t>(box.x0 + paint::ARENA_W * y)], 4u * w);
    return box;
}

// The torso's pixels are those its drawing changed: marked 1 in `mask` (one byte a pixel, of the box the
// torso drew in alone, which becomes `mask_box`), compared with what `keep_before` kept in `before` (its
// box `before_box`).
void mark_torso(const Figure& out, const std::vector<std::uint8_t>& before, const paint::Box& before_box,
                const paint::Box& torso_box, std::vector<std::uint8_t>& mask, paint::Box& mask_box,
                bool whole_canvas) {
    const std::size_t before_w = before_box.empty() ? 0 : static_cast<std::size_t>(before_box.x1 - before_box.x0 + 1);
    const paint::Box changed = whole_canvas ? WHOLE : torso_box;
    // Every byte of the box is written below: nothing to clear first.
    const std::size_t mask_w = changed.empty() ? 0 : static_cast<std::size_t>(changed.x1 - changed.x0 + 1);
    mask.resize(changed.empty() ? 0 : mask_w * static_cast<std::size_t>(changed.y1 - changed.y0 + 1));
    const auto pixel = [](const std::uint8_t* p) {
        std::uint32_t v = 0;
        std::memcpy(&v, p, 4);
        return v;
    };
    for (std::int32_t y = changed.y0; y <= changed.y1; ++y) {
        const std::uint8_t* now = &out.pixels[4u * static_cast<std::size_t>(paint::ARENA_W * y)];
        std::uint8_t* into = mask.data() + mask_w * static_cast<std::size_t>(y - changed.y0);
        // The columns of the row kept in `before` (none outside its rows) hold what was there; the
        // others were clear.
        std::int32_t k0 = changed.x1 + 1, k1 = changed.x1;
        const std::uint8_t* then = nullptr;
        if (y >= before_box.y0 && y <= before_box.y1) {
            k0 = std::max(before_box.x0, changed.x0), k1 = std::min(before_box.x1, changed.x1);
            then = before.data() + 4u * before_w * static_cast<std::size_t>(y - before_box.y0);
        }
        for (std::int32_t x = changed.x0; x <= changed.x1; ++x) {
            const bool kept = x >= k0 && x <= k1;
            const std::uint32_t was = kept ? pixel(then + 4u * static_cast<std::size_t>(x - before_box.x0)) : 0u;
            into[x - changed.x0] = was != pixel(now + 4u * static_cast<std::size_t>(x)) ? 1 : 0;
        }
    }
    mask_box = changed;
}

}  // namespace

void Composer::compose_into(Figure& out, const art::Assets& assets, Switches sw, const art::Character& character,
                            const anim::Pose& pose, std::int8_t facing, const std::optional<Impact>& impact,
                            std::optional<std::string_view> only, const HeldLook& held, const Rig& rig,
                            Parts* kept) {
    // The figure's canvases were clear outside its painted box; the whole-canvas mode forgets the box.
    paint::Box was = whole_canvas_ ? WHOLE : out.painted;
    if (out.weapon) {
        paint::Box weapon_box = was;
        clear(*out.weapon, weapon_box);
        spare_weapon_ = std::move(*out.weapon);
    }
    clear(out.pixels, was);
    out.painted = {};
    out.area = {};
    out.weapon.reset();
    out.feet_row.reset();
    out.bottom_row.reset();
    out.rest_row.reset();
    const std::int8_t face = pose.turn ? static_cast<std::int8_t>(-facing) : facing;

    scales_of(pose, sw, scales_, shifts_);
    joints_of(rig, pose, scales_, shifts_, joints_);
    // Only a hand that holds something is looked for, and only its arms are fitted to the item.
    std::optional<held::Grip> grip;
    std::optional<pose::Vec2> wrist;
    if (held.holds()) {
        const Joints js = joints_map(rig, joints_);
        grip = held::grip_point(character, js, pose);
        if (grip) {
            if (auto fit = held::fit_two_hands(assets, character, pose, js, scales_, shifts_, *grip, held)) {
                // The fitted joints are those of the same bones: each id takes its fitted joint.
                for (const auto& [id, step] : rig.ids)
                    if (const auto it = fit->joints.find(id); it != fit->joints.end())
                        joints_[static_cast<std::size_t>(step)] = it->second;
                wrist = fit->lead_wrist;
            }
        }
    }
    // Without pieces kept from the figure's last composition, those of this one still serve it where a
    // bone is drawn twice: the front arm is laid for its shadow and then on the figure, the lead forearm
    // on the figure and again for the fist; only those bones keep their pieces then. The whole-canvas
    // mode samples every sprite anew.
    if (kept == nullptr) own_parts_.forget();
    Parts& parts = kept != nullptr ? *kept : own_parts_;
    parts.begin();
    const Pass pass{rig, joints_, scales_, impact, face, whole_canvas_, whole_canvas_ ? nullptr : &parts,
                    kept == nullptr};
    const float strength = only ? 0.0f : paint::arm_shadow_alpha();
    bool have_mask = false;
    std::optional<std::int32_t> body_low;  // lowest row of the parts other than the head

    for (const RigBone& drawn : rig.draw) {
        const std::string_view id = drawn.id;
        if (only && *only != id) continue;
        if (drawn.bone == nullptr || drawn.sprite == nullptr) continue;

        // The held item goes between the torso and the front arm, the fist closed over it.
        if (id == "arm_u_f" && held.holds() && !only && grip) {
            held::held_item(assets, out.pixels, *grip, face, held, &out.painted);
            const float gx = face < 0 ? static_cast<float>(ROOT_X) - grip->x : static_cast<float>(ROOT_X) + grip->x;
            out.area.add(gx, static_cast<float>(ROOT_Y) + grip->y, held::held_reach(assets, held));
            if (held.in_hand == 4 && held::is_melee(static_cast<items::ItemKind>(held.kind))) {
                if (spare_weapon_.size() == paint::ARENA_BYTES) out.weapon.emplace(std::move(spare_weapon_));
                else out.weapon.emplace(paint::ARENA_BYTES, 0);
                held::held_item(assets, *out.weapon, *grip, face, held, &out.painted);
            }
            if (wrist && rig.arm_l_b.bone != nullptr) restamp_fist(out, pass, scratch_, scratch_box_, *wrist);
        }
        if (id == "arm_u_f" && strength > 0.0f && have_mask)
            shade_torso(out, pass, scratch_, scratch_box_, mask_, mask_box_, strength);

        const bool is_torso = id == "torso";
        const paint::Box before_box = is_torso ? keep_before(out, before_, whole_canvas_) : paint::Box{};
        paint::Box torso_box;
        const auto row = pass.draw(out.pixels, drawn, &out.area, &torso_box);
        out.painted.merge(torso_box);
        if (is_torso) {
            mark_torso(out, before_, before_box, torso_box, mask_, mask_box_, whole_canvas_);
            have_mask = true;
        }
        fold_max(out.bottom_row, row);
        if (!drawn.head) fold_max(body_low, row);
        if (drawn.leg) fold_max(out.feet_row, row);
    }
    parts.end();
    if (out.bottom_row) {
        out.rest_row = body_low ? std::max(*out.bottom_row - character.lying_sink, *body_low) : *out.bottom_row;
    }
}

Figure Composer::compose(const art::Assets& assets, Switches sw, const art::Character& character,
                         const anim::Pose& pose, std::int8_t facing, const std::optional<Impact>& impact,
                         std::optional<std::string_view> only, const HeldLook& held) {
    Figure f;
    compose_into(f, assets, sw, character, pose, facing, impact, only, held);
    return f;
}

}  // namespace figure
