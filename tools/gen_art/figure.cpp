// figure: fighters composed from their atlas parts.
#include "tools/gen_art/figure.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "sim/base/fmath.hpp"

namespace gen {

using pix::Image;
using pix::Rgba;

namespace {

Result<std::string> read_text(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as stored. An empty file is not a failure: it gives an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(path.string() + ": cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Back to front, as the skeleton's draw order paints them.
const char* const DRAW_ORDER[] = {"arm_u_b", "arm_l_b", "leg_u_b", "leg_l_b", "head", "torso", "leg_u_f", "leg_l_f", "arm_u_f", "arm_l_f"};

// Position is in pixels from the root joint, y downward; the angle is in degrees with every
// ancestor's turn already added.
struct Joint {
    float x, y, a;
};

// Draws an item rotated about its grip, which lands on (cx, cy); angle 90 draws it as stored.
void draw_item(Image& canvas, const Image& img, float px, float py, float cx, float cy, float angle) {
    const float a = angle * pose::DEG_TO_RAD, s = std::sin(a), c = std::cos(a);
    const int r = std::max(img.w, img.h) + 2;
    for (int y = static_cast<int>(std::floor(cy - r)); y <= static_cast<int>(std::ceil(cy + r)); ++y)
        for (int x = static_cast<int>(std::floor(cx - r)); x <= static_cast<int>(std::ceil(cx + r)); ++x) {
            // Works backwards from canvas pixel to item pixel, so turning leaves no holes. At 90
            // the item's right end points right, at 0 it points down, like a hanging forearm. With
            // cx 87.5 and angle 90, column 87 gives qx 0 and so reads column px.
            const float qx = x + 0.5f - cx, qy = y + 0.5f - cy;
            const int sx = static_cast<int>(std::floor(s * qx + c * qy + px + 0.5f));
            const int sy = static_cast<int>(std::floor(s * qy - c * qx + py + 0.5f));
            canvas.over(x, y, img.get(sx, sy));
        }
}

}  // namespace

Image compose(const rig::Rig& r, const Image& atlas, const anim::Pose& pose, Held held, const std::vector<std::string_view>& leave_out) {
    std::map<std::string, Joint> joints;
    std::map<std::string, const rig::Bone*> bones;
    for (const rig::Bone& b : r.bones) {
        bones[b.id] = &b;
        const float a = pose.angle(b.id);
        if (!b.parent) {
            joints[b.id] = {0, 0, a};
            continue;
        }
        const auto pj = joints.find(*b.parent);
        // Parents must come before children in the skeleton. A bone whose parent has no joint gets
        // none either, and so drops out with all its descendants.
        if (pj == joints.end()) continue;
        // The lookup cannot yield null here, since a bone enters `joints` only after it has
        // entered `bones`.
        const rig::Bone& parent = *bones[*b.parent];
        const rig::Part& pp = r.parts.at(parent.part);
        const auto piv = rig::find_pivot(pp, parent.pivot);
        const auto att = rig::find_pivot(pp, b.attach.value_or(""));
        if (!piv || !att) continue;
        const pose::Vec2 at = pose::child_joint(pj->second.x, pj->second.y, pj->second.a, *piv, *att, 1.0f);
        // Angles add up unrounded along the chain; snapping happens only at painting, so it never
        // shifts a child's joint.
        joints[b.id] = {at.x, at.y, a + pj->second.a};
    }
    Image canvas(175, 90);
    for (const char* id : DRAW_ORDER) {
        // The grip: the front forearm's wrist, one pixel on into the fist, turned with the forearm.
        if (std::string_view(id) == "arm_u_f" && held.image && joints.contains("arm_l_f")) {
            const rig::Part& fore = r.parts.at("forearm");
            const auto e = rig::find_pivot(fore, "elbow");
            const auto w = rig::find_pivot(fore, "wrist");
            if (e && w) {
                const Joint j = joints.at("arm_l_f");
                const float a = j.a * pose::DEG_TO_RAD;
                const float dx = static_cast<float>(w->x - e->x), dy = static_cast<float>(w->y - e->y + 1);
                // With the wrist 10 rows below the elbow, dx is 0 and dy 11: angle 0 puts the grip
                // 11 below the elbow, angle 90 puts it 11 ahead.
                const float gx = j.x + std::cos(a) * dx + std::sin(a) * dy, gy = j.y + std::cos(a) * dy - std::sin(a) * dx;
                draw_item(canvas, *held.image, static_cast<float>(held.grip_x), static_cast<float>(held.grip_y), 87.0f + gx,
                          45.0f + gy, held.upright ? 90.0f : j.a + pose.angle("hand_f"));
            }
        }
        const auto bi = bones.find(id);
        const auto ji = joints.find(id);
        if (bi == bones.end() || ji == joints.end()) continue;
        // Skips the painting only; joints are already placed, so the limbs further along stay
        // where they were.
        if (std::ranges::find(leave_out, std::string_view(id)) != leave_out.end()) continue;
        const rig::Part& part = r.parts.at(bi->second->part);
        const Image sprite = pix::cut(atlas, part.rect.x, part.rect.y, part.rect.w, part.rect.h);
        const auto piv = rig::find_pivot(part, bi->second->pivot);
        if (!piv) continue;
        // Pivots are in atlas pixels, the cut sprite starts at 0: a pivot at 46 in a part at 40
        // becomes 6.
        const float px = static_cast<float>(piv->x - part.rect.x);
        const float py = static_cast<float>(piv->y - part.rect.y);
        const int shade = std::string_view(id).ends_with("_b") ? 62 : 100;
        // A joint at 50 degrees is painted at 45: 50 / 15 rounds to 3.
        const float theta = fmath::round(ji->second.a / 15.0f) * 15.0f * pose::DEG_TO_RAD;
        const float s = std::sin(theta), c = std::cos(theta);
        const float cx = 87.0f + ji->second.x, cy = 45.0f + ji->second.y;
        // Width plus height exceeds the sprite's diagonal, so a pivot inside the part keeps every
        // corner within the box at any angle.
        const int k = sprite.w + sprite.h;
        for (int y = static_cast<int>(std::floor(cy - k)); y <= static_cast<int>(std::ceil(cy + k)); ++y)
            for (int x = static_cast<int>(std::floor(cx - k)); x <= static_cast<int>(std::ceil(cx + k)); ++x) {
                const float dx = x - cx, dy = y - cy;
                // The inverse turn, as for items, but angle 0 draws a part as stored, and at 90
                // its lower end points right.
                const float u = c * dx - s * dy, v = s * dx + c * dy;
                const int sx = static_cast<int>(fmath::round(u + px)), sy = static_cast<int>(fmath::round(v + py));
                const Rgba p = sprite.get(sx, sy);
                if (p.a != 0) canvas.over(x, y, pix::shade(p, shade));
            }
    }
    return canvas;
}

// The lowest painted row of a figure.
int lowest_row(const Image& fig) {
    for (int y = fig.h - 1; y >= 0; --y)
        for (int x = 0; x < fig.w; ++x)
            if (fig.get(x, y).a) return y;
    // A blank figure yields the root joint's row instead of an error value.
    return 45;
}

Result<rig::Rig> read_rig(const std::filesystem::path& root) {
    const std::string skel = TRY(read_text(root / "characters/skeleton.nota"));
    const std::string layout = TRY(read_text(root / "characters/layout_humanoid.nota"));
    const std::string clips = TRY(read_text(root / "anim/clips.nota"));
    // All three arguments are strings, so the compiler would not notice a swapped order.
    return rig::build(skel, layout, clips);
}

}  // namespace gen
