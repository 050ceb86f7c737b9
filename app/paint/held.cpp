// Index of this file:
//   [SECTION] Grips and art
//   [SECTION] Drawing an item
//   [SECTION] Two-handed fitting
//   [SECTION] Ground items
#include "app/paint/held.hpp"

#include <algorithm>
#include <cmath>

#include "app/assets/damage.hpp"
#include "app/paint/paint.hpp"
#include "sim/anim/pose.hpp"
#include "sim/base/fmath.hpp"

namespace held {

using items::ItemKind;
using moves::MoveId;

namespace {

using figure::pivot_of;
using figure::sprite_of;

// Gives a pointer into `assets`, valid as long as its item map is, or null for an id the map
// lacks; both callers draw nothing for a null.
const art::ItemArt* variant(const art::Assets& assets, std::string_view id) {
    auto it = assets.items.find(id);
    return it == assets.items.end() ? nullptr : &it->second;
}

// Compares raw bytes, because `HeldLook` keeps the move as a number that may also be `NO_MOVE`.
bool is_move(std::uint8_t id, std::initializer_list<MoveId> moves) {
    for (MoveId m : moves)
        if (id == static_cast<std::uint8_t>(m)) return true;
    return false;
}

// The grip of the hand at the end of the forearm bone `lower`.
std::optional<Grip> wrist_of(const art::Character& character, const figure::Joints& joints,
                             const anim::Pose& pose, std::string_view lower) {
    auto j = joints.find(lower);
    const art::Sprite* fore = sprite_of(character, "forearm");
    // A missing joint, sprite or pivot gives no grip rather than a guessed one, so callers must
    // handle the empty result.
    if (j == joints.end() || fore == nullptr) return std::nullopt;
    const auto e = pivot_of(*fore, "elbow");
    const auto w = pivot_of(*fore, "wrist");
    if (!e || !w) return std::nullopt;
    // The limb scale stretches only the vector's y part, and the + 1 carries it past the wrist's
    // own row. With elbow (3, 2), wrist (4, 10) and scale 1, the vector is (1, 9); a forearm at 90
    // degrees turns it to (9, -1), so an arm hanging down at 0 points forward at 90.
    const float s = pose.limb_scale(lower);
    const pose::Vec2 d = figure::turn(
        {static_cast<float>(w->x - e->x), s * static_cast<float>(w->y - e->y + 1)}, j->second.angle);
    return Grip{j->second.x + d.x, j->second.y + d.y, j->second.angle};
}

// An angle wrapped into -180..180 (above 180 comes down by 360).
float wrap(float v) {
    // `fmod` keeps the sign of its input, so negative remainders are lifted by 360 first: -190
    // becomes 170 and 270 becomes -90. Exactly -180 comes out as 180.
    float r = std::fmod(v, 360.0f);
    if (r < 0.0f) r += 360.0f;
    if (r > 180.0f) r -= 360.0f;
    return r;
}

}  // namespace

// =================================================================================================
// [SECTION] Grips and art
// =================================================================================================

bool is_melee(ItemKind kind) {
    // The kinds listed here are the exceptions; a new item kind counts as melee until it is added
    // to them.
    switch (kind) {
        case ItemKind::Stone:
        case ItemKind::Pistol:
        case ItemKind::Rifle:
        case ItemKind::LaserRifle:
        case ItemKind::Banana:
        case ItemKind::Grenade:
        case ItemKind::Boomerang: return false;
        default: return true;
    }
}

// The hand's own angle turns the item about the wrist without moving it, so it is added to the
// angle after the position is worked out.
std::optional<Grip> grip_point(const art::Character& character, const figure::Joints& joints,
                               const anim::Pose& pose) {
    auto g = wrist_of(character, joints, pose, "arm_l_f");
    if (g) g->angle += pose.angle("hand_f");
    return g;
}

// The same wrist calculation for the other arm; the angle is dropped because this hand does not
// steer the item.
std::optional<pose::Vec2> lead_wrist(const art::Character& character, const figure::Joints& joints,
                                     const anim::Pose& pose) {
    auto g = wrist_of(character, joints, pose, "arm_l_b");
    if (!g) return std::nullopt;
    return pose::Vec2{g->x, g->y};
}

// Picks the picture from the item's state. An `id` left null means the item's plain art; a named
// variant that is absent from the assets gives no art at all, with no fall back to the plain one.
std::optional<HeldArt> held_art(const art::Assets& assets, const figure::HeldLook& held) {
    const auto kind = static_cast<ItemKind>(held.kind);
    const bool idle = held.move_id == figure::NO_MOVE;
    const char* id = nullptr;
    switch (kind) {
        case ItemKind::Stone:
        case ItemKind::Banana:
        case ItemKind::Grenade: {
            const art::ItemArt* a = assets.item_art(kind);
            if (a == nullptr) return std::nullopt;
            // The throwable flag makes `held_item` draw the item upright, whatever the angle of
            // the hand.
            return HeldArt{a, true};
        }
        case ItemKind::Brightsaber:
        case ItemKind::BrightsaberPlus:
        case ItemKind::BrightsaberPlus2:
            // Charges 1 to 3 share the plain art; `held_item` cuts its columns down for 1 and 2.
            if (held.charge == 0) id = "brightsaber_off";
            break;
        case ItemKind::BrightsaberPlus3:
            if (held.charge == 0) id = "brightsaber+++_off";
            break;
        case ItemKind::LongStick:
            // Here the variant is the usual case and the plain art is kept for the two listed
            // moves.
            if (!is_move(held.move_id, {MoveId::PoleSwing, MoveId::PoleLunge})) id = "long_stick_mid";
            break;
        case ItemKind::Spear:
            if (held.lowered && idle) id = "spear_down";
            break;
        case ItemKind::Halberd:
            if (held.lowered && idle) id = "halberd_down";
            break;
        case ItemKind::Zweihander:
            // The half-grip moves are tested first; the lowered picture needs both the flag and no
            // move, so an attack begun from a lowered carry shows the raised weapon.
            if (is_move(held.move_id, {MoveId::ZweiHalfJab, MoveId::ZweiHalfStab, MoveId::ZweiHalfThrust}))
                id = "zweihander_half";
            else if (idle && held.lowered)
                id = "zweihander_down";
            break;
        case ItemKind::Bottle:
            if (held.bottle_broken == 1) id = "bottle_broken";
            break;
        default: break;
    }
    const art::ItemArt* a = id != nullptr ? variant(assets, id) : assets.item_art(kind);
    if (a == nullptr) return std::nullopt;
    return HeldArt{a, false};
}

// =================================================================================================
// [SECTION] Drawing an item
// =================================================================================================

void draw_item(std::span<std::uint8_t> canvas, const art::Image& image, art::Point pivot, float cx, float cy,
               float angle, bool mirrored, std::int32_t first, std::int32_t end, paint::Box* painted) {
    const std::int32_t w = image.width;
    const std::int32_t h = image.height;
    if (w <= 0 || h <= 0) return;
    // Rows and columns farther from the centre than the image's farthest corner from the pivot map
    // outside the image: the window stops there.
    const float far = fmath::hypot(static_cast<float>(std::max(pivot.x + 1, w - pivot.x + 1)),
                                   static_cast<float>(std::max(pivot.y + 1, h - pivot.y + 1)));
    // The smaller of two bounds keeps the window tight. A 40 by 6 image with pivot (20, 3) has its
    // farthest corner about 21.4 away, which gives 22 + 2 = 24 instead of 42.
    const float r = std::min(static_cast<float>(std::max(w, h) + 2), std::ceil(far) + 2.0f);
    const float rad = angle * pose::DEG_TO_RAD;
    const float s = fmath::sin(rad);
    const float c = fmath::cos(rad);
    // Clipping to the canvas here is what lets the loops index `canvas` without a test of their
    // own. An item wholly outside leaves x0 > x1 or y0 > y1, and nothing is drawn or noted.
    const std::int32_t y0 = std::max(static_cast<std::int32_t>(std::floor(cy - r)), 0);
    const std::int32_t y1 = std::min(static_cast<std::int32_t>(std::ceil(cy + r)), paint::ARENA_H - 1);
    const std::int32_t x0 = std::max(static_cast<std::int32_t>(std::floor(cx - r)), 0);
    const std::int32_t x1 = std::min(static_cast<std::int32_t>(std::ceil(cx + r)), paint::ARENA_W - 1);
    const float px = static_cast<float>(pivot.x);
    const float py = static_cast<float>(pivot.y);
    // Two opposite corners are enough to grow the box over the window. It covers the whole window,
    // not just the pixels that end up painted.
    if (painted != nullptr && x0 <= x1 && y0 <= y1) {
        painted->add(x0, y0);
        painted->add(x1, y1);
    }
    if (x0 <= x1 && y0 <= y1) damage::note(canvas, x0, y0, x1, y1);
    // The source column and row of a pixel are linear in its column: a · col + b before their floor. Each
    // row visits only the columns where both lie within a pixel of the part of the image drawn, worked
    // out in doubles; the floats of the loop stray from them by far less than that pixel.
    const double dm = mirrored ? -1.0 : 1.0, ds = s, dc = c;
    const double shift = dm * (0.5 - static_cast<double>(cx));  // the column's part of the offset, less col
    // The columns asked for are cut to the image, then widened by the one-pixel margin. `first` is
    // inclusive and `end` exclusive.
    const double sx_lo = std::max(0, first) - 1.0, sx_hi = std::min(w, end) + 1.0;
    // Solves lo <= a · col + b <= hi for the column and cuts from..to down to the solution.
    const auto narrow = [](double a, double b, double lo, double hi, double& from, double& to) {
        // With the slope near zero the source coordinate is the same along the row, so either the
        // whole range stays or it is emptied (from 1, to 0); dividing by `a` would blow up.
        if (std::fabs(a) < 1e-9) {
            if (!(b >= lo && b <= hi)) from = 1.0, to = 0.0;
            return;
        }
        double c0 = (lo - b) / a, c1 = (hi - b) / a;
        // A negative slope swaps the ends: a = -1, b = 10 and limits -1..17 give 11 and -7, which
        // must become -7..11.
        if (c0 > c1) std::swap(c0, c1);
        from = std::max(from, c0), to = std::min(to, c1);
    };
    for (std::int32_t row = y0; row <= y1; ++row) {
        const float qy = static_cast<float>(row) + 0.5f - cy;
        std::int32_t col0 = x0, col1 = x1;
        {
            double from = x0, to = x1;
            // These two lines restate the `sx` and `sy` formulas of the inner loop as slope and
            // offset; a change to one must be made in the other, or visible pixels are skipped.
            narrow(ds * dm, ds * shift + dc * qy + pivot.x + 0.5, sx_lo, sx_hi, from, to);
            narrow(-dc * dm, -dc * shift + ds * qy + pivot.y + 0.5, -1.0, h + 1.0, from, to);
            // Written as a negation so that a NaN bound also skips the row.
            if (!(from <= to)) continue;
            // Converting a non-finite double to an integer is undefined, so in that case the full
            // window width is kept and the per-pixel test does the work.
            if (std::isfinite(from) && std::isfinite(to)) {
                col0 = std::max(x0, static_cast<std::int32_t>(std::floor(from)));
                col1 = std::min(x1, static_cast<std::int32_t>(std::ceil(to)));
            }
        }
        for (std::int32_t col = col0; col <= col1; ++col) {
            float qx = static_cast<float>(col) + 0.5f - cx;
            if (mirrored) qx = -qx;
            // Each canvas pixel is turned back into the image, which leaves no holes in a rotated
            // item. At angle 0 the image's columns run down the canvas; at 90 sine is 1 and cosine
            // 0, so sx follows qx and sy follows qy and the image stands upright. That is why
            // upright items are drawn at 90.
            const std::int32_t sx = static_cast<std::int32_t>(std::floor(s * qx + c * qy + px + 0.5f));
            const std::int32_t sy = static_cast<std::int32_t>(std::floor(s * qy - c * qx + py + 0.5f));
            // The column range is a pixel generous, so this exact test is still needed: it guards
            // the read of `pixels` and applies the cut to first..end.
            if (sx < 0 || sy < 0 || sx >= w || sy >= h || sx < first || sx >= end) continue;
            const std::uint8_t* src = &image.pixels[4u * static_cast<std::size_t>(sx + w * sy)];
            if (src[3] == 0) continue;
            paint::over(&canvas[4u * static_cast<std::size_t>(col + paint::ARENA_W * row)], src[0], src[1], src[2],
                        src[3]);
        }
    }
}

float held_reach(const art::Assets& assets, const figure::HeldLook& held) {
    std::int32_t w = 12, h = 12;  // nunchucks: 4 + 2 + 4 pixels from the hand
    // Takes the largest of the four potions, whichever is being drunk, so the reach does not
    // depend on the potion's kind.
    if (held.in_hand < 4) {
        w = std::max({assets.potion.width, assets.potion_energy.width, assets.potion_strength.width,
                      assets.potion_speed.width});
        h = std::max({assets.potion.height, assets.potion_energy.height, assets.potion_strength.height,
                      assets.potion_speed.height});
    } else if (const auto a = held_art(assets, held)) {
        w = a->art->image.width;
        h = a->art->image.height;
    }
    // `draw_item` looks at most max(w, h) + 2 from the pivot; the two further pixels leave room
    // for its rounding outward to whole pixels.
    return static_cast<float>(std::max(w, h) + 4);
}

void held_item(const art::Assets& assets, std::span<std::uint8_t> canvas, Grip grip, std::int8_t facing,
               const figure::HeldLook& held, paint::Box* painted) {
    // The grip is in figure space, which faces right, so facing left mirrors it about the root
    // column: grip.x = 10 lands at 97 facing right and at 77 facing left.
    const bool mirror = facing < 0;
    const float cx = mirror ? static_cast<float>(figure::ROOT_X) - grip.x : static_cast<float>(figure::ROOT_X) + grip.x;
    const float cy = static_cast<float>(figure::ROOT_Y) + grip.y;
    if (held.in_hand < 4) {
        const art::Image* potions[4] = {&assets.potion, &assets.potion_energy, &assets.potion_strength,
                                        &assets.potion_speed};
        const art::Image& img = *potions[held.in_hand];
        // The potion is held a third of its height above its bottom, at the fixed upright angle of
        // 90.
        draw_item(canvas, img, {img.width / 2, 2 * img.height / 3}, cx, cy, 90.0f, mirror, 0, img.width, painted);
        return;
    }
    // Values above 4 draw nothing.
    if (held.in_hand != 4) return;
    const auto kind = static_cast<ItemKind>(held.kind);
    // Nunchucks are plotted dot by dot instead of from an image, since their two sticks turn
    // independently.
    if (kind == ItemKind::Nunchucks) {
        const float a = grip.angle * pose::DEG_TO_RAD;
        const float b = held.swing * pose::DEG_TO_RAD;
        float s1 = fmath::sin(a);
        const float c1 = fmath::cos(a);
        float s2 = fmath::sin(b);
        const float c2 = fmath::cos(b);
        // Mirroring flips only the x parts, which are the sines; the cosines carry y and stay.
        if (mirror) {
            s1 = -s1;
            s2 = -s2;
        }
        auto dot = [&](float x, float y, std::uint32_t colour) {
            const auto px = static_cast<std::int32_t>(std::floor(x)), py = static_cast<std::int32_t>(std::floor(y));
            paint::plot(canvas, px, py, colour);
            // The box must stay within the canvas, so dots outside it are left out.
            if (painted != nullptr && px >= 0 && py >= 0 && px < paint::ARENA_W && py < paint::ARENA_H)
                painted->add(px, py);
        };
        constexpr std::uint32_t WOOD = 0xFF0D3052u;
        // The held stick starts one pixel behind the hand. At a grip angle of 90 its dots lie at
        // cx - 0.5 to cx + 2.5, and the chain begins at cx + 3.
        const float bx = cx - s1;
        const float by = cy - c1;
        for (float k : {0.5f, 1.5f, 2.5f, 3.5f}) dot(bx + k * s1, by + k * c1, WOOD);
        const float ux = bx + 4.0f * s1;
        const float uy = by + 4.0f * c1;
        // The chain and the free stick follow `swing` as an angle of its own, not one added to the
        // grip's. The half steps put the samples mid-pixel along the stick.
        for (float k : {0.5f, 1.5f}) dot(ux + k * s2, uy + k * c2, 0xFF9C9C9Cu);
        const float vx = ux + 2.0f * s2;
        const float vy = uy + 2.0f * c2;
        for (float k : {0.5f, 1.5f, 2.5f}) dot(vx + k * s2, vy + k * c2, WOOD);
        dot(vx + 3.5f * s2, vy + 3.5f * c2, 0xFF08223Cu);
        return;
    }
    const auto ha = held_art(assets, held);
    if (!ha) return;
    const art::ItemArt& it = *ha->art;
    const std::int32_t w = it.image.width;
    std::int32_t first = 0;
    std::int32_t end = w;
    const bool saber = kind == ItemKind::Brightsaber || kind == ItemKind::BrightsaberPlus ||
                       kind == ItemKind::BrightsaberPlus2;
    if (saber && (held.charge == 1 || held.charge == 2)) {
        // The blade grows from the grip by thirds. With w = 30 and grip.x = 6, charge 1 ends at 6
        // + 21 · 1 / 3 + 2 = 15 and charge 2 at 22; charge 3 keeps the full width. Multiplying
        // before the integer division keeps the thirds exact here.
        end = it.grip.x + (w - it.grip.x - 3) * held.charge / 3 + 2;
    } else if (kind == ItemKind::BrightsaberPlus3 && held.charge == 1) {
        // This blade grows at both ends, so both limits move: columns 8..23 at charge 1, then
        // 5..26 at charge 2.
        first = 8;
        end = 24;
    } else if (kind == ItemKind::BrightsaberPlus3 && held.charge == 2) {
        first = 5;
        end = 27;
    }
    draw_item(canvas, it.image, it.grip, cx, cy, ha->throwable ? 90.0f : grip.angle, mirror, first, end, painted);
}

// =================================================================================================
// [SECTION] Two-handed fitting
// =================================================================================================

pose::Vec2 item_point(Grip grip, art::Point item_grip, float p, float q) {
    // The forward counterpart of the mapping in `draw_item`, unmirrored: where the item's pixel
    // (p, q) lies in figure space. With the grip at (10, 5) and 90 degrees, and the item's grip at
    // (4, 3), pixel (14, 3) lies at (20, 5).
    const float a = grip.angle * pose::DEG_TO_RAD;
    const float s = fmath::sin(a);
    const float c = fmath::cos(a);
    const float dp = p - static_cast<float>(item_grip.x);
    const float dq = q - static_cast<float>(item_grip.y);
    return {grip.x + s * dp - c * dq, grip.y + c * dp + s * dq};
}

// Finds the item column nearest the preferred `hand` column that lies within the slide and within
// the arm's reach, by cutting the haft's line with a circle around the shoulder. It returns a
// column in every case, even when the arm can't get there.
float haft_position(const art::Character& character, const figure::Joints& joints, const anim::BoneMap& scales,
                    Grip grip, const art::ItemArt& art, art::Point hand, std::optional<art::Span> slide,
                    std::pair<std::string_view, std::string_view> arm) {
    if (!slide) return static_cast<float>(hand.x);
    const float lo = static_cast<float>(slide->first);
    const float hi = static_cast<float>(slide->second);
    // The slide must be given low end first, as `std::clamp` requires. This column is also the
    // answer when the arm can't be measured.
    const float t0 = std::clamp(static_cast<float>(hand.x), lo, hi);
    const art::Sprite* upper = sprite_of(character, "upper_arm");
    const art::Sprite* fore = sprite_of(character, "forearm");
    auto sj = joints.find(arm.first);
    if (upper == nullptr || fore == nullptr || sj == joints.end()) return t0;
    const auto sh = pivot_of(*upper, "shoulder");
    const auto eu = pivot_of(*upper, "elbow");
    const auto ef = pivot_of(*fore, "elbow");
    const auto wr = pivot_of(*fore, "wrist");
    if (!sh || !eu || !ef || !wr) return t0;
    auto scale = [&](std::string_view b) {
        auto it = scales.find(b);
        return it == scales.end() ? 1.0f : it->second;
    };
    const pose::Vec2 u = pose::squish_delta_drawn(*sh, *eu, scale(arm.first));
    // Uses the same + 1 on the wrist's row as `wrist_of`, so that the reach ends where the hand is
    // taken to be.
    const pose::Vec2 f = pose::squish_delta_drawn(*ef, {wr->x, wr->y + 1}, scale(arm.second));
    // Slightly less than the arm's full length, so the chosen column does not need a completely
    // straight arm.
    const float reach = fmath::hypot(u.x, u.y) + fmath::hypot(f.x, f.y) - 0.05f;
    const float ix = static_cast<float>(art.grip.x);
    const pose::Vec2 p0 = item_point(grip, art.grip, ix, static_cast<float>(hand.y));
    const float a = grip.angle * pose::DEG_TO_RAD;
    // The direction in which the item's columns increase, of length 1, so distances along it are
    // counted in columns.
    const pose::Vec2 ua{fmath::sin(a), fmath::cos(a)};
    const pose::Vec2 w{p0.x - sj->second.x, p0.y - sj->second.y};
    const float b = w.x * ua.x + w.y * ua.y;
    // Moving k columns from p0 gives a shoulder distance equal to `reach` at k = -b ± sqrt(disc).
    // A negative value means the whole line is out of reach, and the preferred column stands.
    const float disc = reach * reach + b * b - (w.x * w.x + w.y * w.y);
    if (disc < 0.0f) return t0;
    const float root = std::sqrt(disc);
    // With ix = 10, b = 4, reach = 15 and a squared distance of 97, disc is 225 + 16 - 97 = 144,
    // so columns -6 to 18 can be reached.
    const float near = ix - b - root;
    const float far = ix - b + root;
    const float from = std::max(near, lo);
    const float to = std::min(far, hi);
    if (from <= to) return std::clamp(t0, from, to);
    // The slide and the reachable columns do not meet, so the slide's end closest to them is
    // taken: for a slide 20..30 and far = 18, that is 20.
    return far < lo ? lo : hi;
}

// Leaves the weapon where `grip` puts it and bends the arms to it: choose a column for each hand,
// turn it into a point, solve the arm, then rebuild the joints. An empty result means no fit, and
// the caller's own pose is not changed.
std::optional<Fitted> fit_two_hands(const art::Assets& assets, const art::Character& character,
                                    const anim::Pose& pose, const figure::Joints& joints,
                                    const anim::BoneMap& scales, const anim::ShiftMap& shifts, Grip grip,
                                    const figure::HeldLook& held) {
    if (!held.holds() || held.in_hand != 4 || held.lowered) return std::nullopt;
    const auto kind = static_cast<ItemKind>(held.kind);
    const bool long_weapon = kind == ItemKind::LongStick || kind == ItemKind::WarAxe ||
                             kind == ItemKind::BrightsaberPlus3 || kind == ItemKind::Spear ||
                             kind == ItemKind::Halberd || kind == ItemKind::Zweihander;
    // A spear being thrown is left to the pose's own arm angles.
    if (!long_weapon || held.move_id == static_cast<std::uint8_t>(MoveId::SpearThrow)) return std::nullopt;
    const auto ha = held_art(assets, held);
    if (!ha || !ha->art->lead) return std::nullopt;
    const art::ItemArt& it = *ha->art;

    const std::pair<std::string_view, std::string_view> lead_arm{"arm_u_b", "arm_l_b"};
    const std::pair<std::string_view, std::string_view> rear_arm{"arm_u_f", "arm_l_f"};
    // Both arms are measured on the joints passed in, before any angle is replaced.
    const float t = haft_position(character, joints, scales, grip, it, *it.lead, it.slide, lead_arm);
    const pose::Vec2 lead_target = item_point(grip, it.grip, t, static_cast<float>(it.lead->y));
    std::optional<pose::Vec2> rear_target;
    if (it.rear) {
        const float tr = haft_position(character, joints, scales, grip, it, *it.rear, it.rear_slide, rear_arm);
        rear_target = item_point(grip, it.grip, tr, static_cast<float>(it.rear->y));
    }
    const auto lead = figure::arm_onto(character, joints, scales, lead_arm, lead_target);
    if (!lead) return std::nullopt;
    const float torso = joints.count("torso") ? joints.find("torso")->second.angle : 0.0f;
    Fitted out{pose, {}, std::nullopt};
    // `arm_onto` gives absolute angles, while the pose holds each bone's angle relative to its
    // parent. With the torso at 10, upper arm at 60 and forearm at 130, the pose gets 50 and 70.
    // Wrapping keeps a difference such as 200 as -160.
    out.pose.angles.insert_or_assign("arm_u_b", wrap(lead->first - torso));
    out.pose.angles.insert_or_assign("arm_l_b", wrap(lead->second - lead->first));
    if (rear_target) {
        const auto rear = figure::arm_onto(character, joints, scales, rear_arm, *rear_target);
        // A rear arm that can't be solved drops the lead arm's result too, so a half-fitted pose
        // is not returned.
        if (!rear) return std::nullopt;
        out.pose.angles.insert_or_assign("arm_u_f", wrap(rear->first - torso));
        out.pose.angles.insert_or_assign("arm_l_f", wrap(rear->second - rear->first));
    }
    // The joints passed in still describe the old arms, so they are worked out again before the
    // lead wrist is read from them.
    out.joints = figure::joints(assets.skeleton.bones, character, out.pose, scales, shifts);
    if (it.slide || it.rear) out.lead_wrist = lead_wrist(character, out.joints, out.pose);
    return out;
}

// =================================================================================================
// [SECTION] Ground items
// =================================================================================================

void ground_items(const art::Assets& assets, std::span<std::uint8_t> canvas,
                  std::span<const world::GroundItem> list, bool back, std::int32_t y_shift) {
    for (const auto& item : list) {
        // Items with a non-zero `sink` belong to the back pass and the rest to the front one;
        // calling once with each value of `back` draws every item in a single pass.
        if ((item.sink != 0) != back) continue;
        const art::ItemArt* a = nullptr;
        switch (item.kind) {
            case ItemKind::Brightsaber:
            case ItemKind::BrightsaberPlus:
            case ItemKind::BrightsaberPlus2: a = variant(assets, "brightsaber_off"); break;
            case ItemKind::BrightsaberPlus3: a = variant(assets, "brightsaber+++_off"); break;
            default:
                a = item.kind == ItemKind::Bottle && item.bottle_broken ? variant(assets, "bottle_broken")
                                                                         : assets.item_art(item.kind);
        }
        if (a == nullptr) continue;
        const art::Image& img = a->image;
        const std::int32_t w = img.width;
        const std::int32_t h = img.height;
        const float cx = item.x;
        // An item's y grows upward while canvas rows grow downward. With no shift, y = 0 gives
        // 89.5, the middle of row 89.
        const float cy = 89.0f + static_cast<float>(y_shift) - item.y + 0.5f;
        const std::int32_t left = paint::nearest(item.x) - w / 2;
        // Puts the image's bottom row on the row that `cy` falls in: for y = 10 and h = 6, top is
        // 74 and the last row 79, matching cy = 79.5.
        const std::int32_t top = 90 + y_shift - paint::nearest(item.y) - h;
        if (item.boomerang) {
            // Spins about the image's centre in steps of 60 degrees, a full turn every six ages.
            // This case comes first, so it overrides the ones below.
            draw_item(canvas, img, {w / 2, h / 2}, cx, cy, 60.0f * static_cast<float>(item.ground_age % 6), false, 0,
                      w);
            continue;
        }
        if (item.kind == ItemKind::Grenade && item.fuse > 0) {
            const std::uint16_t f = item.fuse;
            // The tested bit sets the blink rate: runs of 8 fuse values, then 4 below 37, then 2
            // below 16. Fuse 5 has bit 2 clear and shows the spark; fuse 6 has it set and falls
            // through to the normal drawing.
            const std::uint16_t m = f < 16 ? 2 : f < 37 ? 4 : 8;
            if ((f & m) == 0) {
                paint::blit(canvas, img, left, top, 100);
                auto set = [&](std::int32_t x, std::int32_t y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
                    // Without this clip a grenade at the canvas edge would write to a wrong pixel
                    // or outside the buffer.
                    if (x < 0 || y < 0 || x >= paint::ARENA_W || y >= paint::ARENA_H) return;
                    damage::note(canvas, x, y, x, y);
                    std::uint8_t* p = &canvas[4u * static_cast<std::size_t>(x + paint::ARENA_W * y)];
                    p[0] = r;
                    p[1] = g;
                    p[2] = b;
                    p[3] = 255;
                };
                set(left + 1, top + 1, 255, 60, 40);
                set(left + 1, top, 255, 200, 120);
                // A lit grenade is finished here, upright even in flight; the tumbling below
                // applies to the unlit values.
                continue;
            }
        }
        if (item.damage) {
            // Taking |vx| and mirroring for leftward flight keeps the image from turning upside
            // down. Level flight gives 90, upright; vx = -3 and vy = 3 give 45 + 90 = 135,
            // mirrored, with the nose tipped up. The pivot is the image's right end.
            const float angle = fmath::atan2(item.vy, std::fabs(item.vx)) * 57.29578f + 90.0f;
            draw_item(canvas, img, {w - 1, h / 2}, cx, cy, angle, item.vx < 0.0f, 0, w);
            continue;
        }
        const bool throwable = item.kind == ItemKind::Stone || item.kind == ItemKind::Banana ||
                               item.kind == ItemKind::Grenade;
        if (item.thrower || (throwable && !item.resting)) {
            // Tumbles about the art's grip in eighths of a turn, starting upright at age 0.
            draw_item(canvas, img, a->grip, cx, cy, 45.0f * static_cast<float>(item.ground_age % 8) + 90.0f,
                      item.vx < 0.0f, 0, w);
            continue;
        }
        paint::blit(canvas, img, left, top, item.spent ? 70 : 100);
    }
}

}  // namespace held
