// clip_check: the checks of a clip set, measured on its drawn poses.
//
// Index of this file
//   [SECTION] What a clip holds and how it stands
//   [SECTION] Placing a frame
//   [SECTION] The checks of one clip
//   [SECTION] Clips too much alike
#include "sim/anim/clip_check.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include "sim/anim/rig.hpp"

namespace clip_check {

// ---------------------------------------------------------------------------------------------------
// [SECTION] What a clip holds and how it stands

std::optional<Weapon> weapon_of(std::string_view clip) {
    auto has = [&](std::string_view part) { return clip.find(part) != std::string_view::npos; };
    if (has("twin")) return Weapon{17, 14, true};
    if (has("pole")) return Weapon{17, 14, true};
    if (has("spear") || has("halberd")) return Weapon{22, 6, false};
    if (has("zwei")) return Weapon{20, 3, false};
    if ((clip.starts_with("axe_") && clip != "axe_kick") || clip.ends_with("_axe")) return Weapon{14, 2, false};
    if (has("saber")) return Weapon{15, 2, false};
    if (has("sword") || has("magic_wave")) return Weapon{14, 2, false};
    if (has("knife")) return Weapon{6, 1, false};
    if (has("nun_") || has("chucks")) return Weapon{4, 0, false};
    if (has("pistol")) return Weapon{5, 0, false};
    if (has("rifle") || has("laser")) return Weapon{14, 4, false};
    if (has("throw")) return Weapon{1.5f, 0, false};
    return std::nullopt;
}

std::optional<moves::MoveId> move_of(std::string_view clip) {
    for (moves::MoveId m : moves::ALL)
        if (moves::clip(m) == clip) return m;
    return std::nullopt;
}

bool spins(std::string_view clip) {
    static constexpr std::string_view SPINNING[] = {"spin_kick", "tornado", "sword_spin", "saber_whirl",
                                                    "saber_double_spin", "saber_jump_spin", "nun_spin",
                                                    "axe_whirl", "twin_cyclone", "zwei_spin"};
    return std::ranges::find(SPINNING, clip) != std::end(SPINNING);
}

Floor floor_of(std::string_view clip) {
    if (clip == "dead" || clip == "getup" || clip == "tumble") return Floor::Everything;
    if (clip == "jump" || clip == "double_jump" || clip == "fall" || clip == "air_kick") return Floor::Air;
    return Floor::Legs;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Placing a frame

namespace {

float floor_offset(const std::vector<rig::Segment>& segs, Floor mode) {
    static const float idle_legs = [] {
        const anim::Pose idle = anim::sample(rig::rig().clips, "idle", 0.0f);
        float a = 0;
        for (const rig::Segment& s : rig::local(idle.angles, {}))
            if (s.bone.starts_with("leg_")) a = std::max({a, s.start.y, s.end.y});
        return a;
    }();
    if (mode == Floor::Air) return idle_legs;
    float a = 0;
    for (const rig::Segment& s : segs)
        if (mode == Floor::Everything || s.bone.starts_with("leg_")) a = std::max({a, s.start.y, s.end.y});
    return a;
}

const rig::Segment* find(const std::vector<rig::Segment>& segs, std::string_view bone) {
    for (const rig::Segment& s : segs)
        if (s.bone == bone) return &s;
    return nullptr;
}

float wrapped(float a) {
    a = std::fmod(a, 360.0f);
    if (a > 180.0f) a -= 360.0f;
    if (a <= -180.0f) a += 360.0f;
    return a;
}

float dist(pose::Vec2 a, pose::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool inside(pose::Vec2 p, const moves::Box& b) {
    return p.x >= b.x - HIT_SLACK && p.x <= b.x + b.w + HIT_SLACK && p.y >= b.y - HIT_SLACK &&
           p.y <= b.y + b.h + HIT_SLACK;
}

std::string fmt(const char* f, double a, double b = 0, double c = 0, double d = 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, f, a, b, c, d);
    return buf;
}

}  // namespace

Placed place(const anim::Clips& clips, const anim::Clip& clip, float t) {
    Placed out;
    out.pose = anim::sample(clips, clip.name, t);
    if (clip.name.starts_with("knife_")) anim::add_weapon_reach(out.pose, clips, clip.name, t);
    out.segs = rig::local_drawn(out.pose.angles, out.pose.limb_scales(), out.pose.shoulder_shifts());
    const float a = floor_offset(out.segs, floor_of(clip.name));
    const float g = out.pose.turn ? -1.0f : 1.0f;
    const float lift = out.pose.hip_dy;
    auto to_world = [&](pose::Vec2 p) { return pose::Vec2{g * p.x, a - p.y + lift}; };

    if (const auto weapon = weapon_of(clip.name)) {
        if (const rig::Segment* fore = find(out.segs, "arm_l_f")) {
            const anim::Pose& p = out.pose;
            const float world = p.angle("torso") + p.angle("arm_u_f") + p.angle("arm_l_f") + p.angle("hand_f");
            const float rad = world * pose::DEG_TO_RAD;
            const pose::Vec2 dir{std::sin(rad), std::cos(rad)};
            const pose::Vec2 grip = fore->end;
            out.grip = to_world(grip);
            out.tip = to_world({grip.x + dir.x * weapon->ahead, grip.y + dir.y * weapon->ahead});
            out.butt = to_world({grip.x - dir.x * weapon->behind, grip.y - dir.y * weapon->behind});
        }
    }
    for (rig::Segment& s : out.segs) {
        s.start = to_world(s.start);
        s.end = to_world(s.end);
    }
    return out;
}

std::optional<float> screen_angle(const Placed& p) {
    if (!p.tip) return std::nullopt;
    const float dx = p.tip->x - p.grip.x;
    const float dz = p.tip->y - p.grip.y;
    if (std::hypot(dx, dz) < 0.001f) return std::nullopt;
    const float a = std::atan2(dx, -dz) / pose::DEG_TO_RAD;
    return a < 0 ? a + 360.0f : a;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] The checks of one clip

namespace {

// The widest sweep of the weapon on screen, in degrees, over runs of frames that turn it by at most
// SWEEP_STEP each; `from` and `to` get the run's first and last frame. The two ends of a double-ended
// weapon look alike: half a turn shows it as it was.
float widest_sweep(const std::vector<Placed>& placed, bool double_ended, int& from, int& to) {
    float best = 0;
    float lo = 0, hi = 0, at = 0, last = 0;
    int start = -1;
    bool running = false;
    for (int f = 0; f < static_cast<int>(placed.size()); ++f) {
        const std::optional<float> a = screen_angle(placed[static_cast<std::size_t>(f)]);
        if (!a) {
            running = false;
            continue;
        }
        float step = running ? wrapped(*a - last) : 0.0f;
        if (double_ended) step = step > 90.0f ? step - 180.0f : step <= -90.0f ? step + 180.0f : step;
        if (!running || std::fabs(step) > SWEEP_STEP) {
            start = f;
            at = lo = hi = 0;
        } else {
            at += step;
            lo = std::min(lo, at);
            hi = std::max(hi, at);
        }
        running = true;
        last = *a;
        if (hi - lo > best) {
            best = hi - lo;
            from = start;
            to = f;
        }
    }
    return best;
}

// Whether the forearm from `elbow` to `fist` lies folded back across the face of the head segment
// `head`, the body facing +x (g 1) or -x (g -1): pointing back toward the nape by more than
// FOLDED_BACK of its length while at least FACE_SHARE of it lies over the face. A forearm that reaches
// forward past the face (a punch at the chin) or down before it (a chop) is not folded back.
bool folded_across_face(const rig::Segment& head, float g, pose::Vec2 elbow, pose::Vec2 fist) {
    const float hx = head.end.x - head.start.x, hy = head.end.y - head.start.y;
    const float len = std::hypot(hx, hy);
    const float dx = fist.x - elbow.x, dy = fist.y - elbow.y;
    const float arm = std::hypot(dx, dy);
    if (len < 0.001f || arm < 0.001f) return false;
    const pose::Vec2 up{hx / len, hy / len};
    const pose::Vec2 fwd{g * up.y, -g * up.x};
    if (-(dx * fwd.x + dy * fwd.y) / arm <= FOLDED_BACK) return false;
    constexpr int STEPS = 16;
    int over = 0;
    for (int i = 0; i <= STEPS; ++i) {
        const float s = static_cast<float>(i) / STEPS;
        const pose::Vec2 p{elbow.x + dx * s - head.start.x, elbow.y + dy * s - head.start.y};
        const float f = p.x * fwd.x + p.y * fwd.y;
        const float u = p.x * up.x + p.y * up.y;
        if (f >= FACE_FORWARD_MIN && f <= FACE_FORWARD_MAX && u >= FACE_UP_MIN && u <= FACE_UP_MAX) ++over;
    }
    return static_cast<float>(over) >= FACE_SHARE * (STEPS + 1);
}

}  // namespace

std::vector<Fault> check_clip(const anim::Clips& clips, const anim::Clip& clip) {
    std::vector<Fault> out;
    auto fault = [&](std::string_view check, std::string what) {
        out.push_back({clip.name, std::string(check), std::move(what)});
    };
    const std::optional<moves::MoveId> move = move_of(clip.name);
    std::optional<moves::MoveDef> def;
    if (move) def = rig::move_def(*move);
    const std::optional<Weapon> weapon = weapon_of(clip.name);

    const int frames = std::max(0, static_cast<int>(std::ceil(clip.length)));
    std::vector<Placed> placed;
    for (int f = 0; f <= frames; ++f) placed.push_back(place(clips, clip, static_cast<float>(f)));

    // Bend and floor, frame by frame; one fault per kind and clip names the first frame and the worst.
    struct Worst {
        int first = -1;
        float value = 0;
        std::string what;
    };
    Worst elbow, knee, floor;
    for (int f = 0; f <= frames; ++f) {
        const Placed& p = placed[static_cast<std::size_t>(f)];
        for (std::string_view bone : {"arm_l_f", "arm_l_b"}) {
            const float a = wrapped(p.pose.angle(bone));
            const float off = a < ELBOW_MIN ? ELBOW_MIN - a : a > ELBOW_MAX ? a - ELBOW_MAX : 0.0f;
            if (off > 0 && (elbow.first < 0 || off > elbow.value)) {
                if (elbow.first < 0) elbow.first = f;
                elbow.value = off;
                elbow.what = std::string(bone) + fmt(" at %.1f degrees in frame %.0f", a, f);
            }
        }
        for (std::string_view bone : {"leg_l_f", "leg_l_b"}) {
            const float a = wrapped(p.pose.angle(bone));
            const float off = a > KNEE_MAX ? a - KNEE_MAX : a < KNEE_MIN ? KNEE_MIN - a : 0.0f;
            if (off > 0 && (knee.first < 0 || off > knee.value)) {
                if (knee.first < 0) knee.first = f;
                knee.value = off;
                knee.what = std::string(bone) + fmt(" at %.1f degrees in frame %.0f", a, f);
            }
        }
        const bool grounded = floor_of(clip.name) != Floor::Air && p.pose.hip_dy <= 0.001f;
        if (!grounded) continue;
        auto low = [&](std::string_view what, pose::Vec2 q) {
            if (q.y < -FLOOR_SLACK && (floor.first < 0 || -q.y > floor.value)) {
                if (floor.first < 0) floor.first = f;
                floor.value = -q.y;
                floor.what = std::string(what) + fmt(" %.1f below the floor in frame %.0f", -q.y, f);
            }
        };
        for (const rig::Segment& s : p.segs)
            if (s.bone == "leg_l_f" || s.bone == "leg_l_b") low("boot " + s.bone, s.end);
        if (p.tip) low("weapon tip", *p.tip);
        if (p.butt && weapon && weapon->behind > 0) low("weapon butt", *p.butt);
    }
    if (elbow.first >= 0) fault("bend", "elbow bends backwards or folds through: worst " + elbow.what);
    if (knee.first >= 0) fault("bend", "knee bends the wrong way or folds through: worst " + knee.what);
    if (floor.first >= 0) fault("floor", "below the floor from frame " + std::to_string(floor.first) +
                                             ": worst " + floor.what);

    // The body as the sheets draw it and as a fighter on the ground stands: its lowest leg point on the
    // floor, lifted by `hip_dy`. No part of it dips below the floor then: a roll or a somersault that does
    // passes through the ground.
    // Lying clips are stood by every part on the ground instead (a fighter that is down is), so a hand
    // pushing on the floor may reach below the legs.
    Worst body;
    const bool lying = clip.name == "dead" || clip.name == "getup";
    for (int f = 0; f <= frames && !lying; ++f) {
        const Placed& p = placed[static_cast<std::size_t>(f)];
        float legs = std::numeric_limits<float>::infinity();
        for (const rig::Segment& s : p.segs)
            if (s.bone.starts_with("leg_")) legs = std::min({legs, s.start.y, s.end.y});
        if (!std::isfinite(legs)) continue;
        const float down = legs - p.pose.hip_dy;  // how far the legs' placement lifts this one
        for (const rig::Segment& s : p.segs) {
            const float y = std::min(s.start.y, s.end.y) - down;
            if (y < -FLOOR_SLACK && (body.first < 0 || -y > body.value)) {
                if (body.first < 0) body.first = f;
                body.value = -y;
                body.what = s.bone + fmt(" %.1f below the floor in frame %.0f", -y, f);
            }
        }
    }
    if (body.first >= 0) fault("body", "a body part below the floor from frame " + std::to_string(body.first) +
                                           ": worst " + body.what);

    // The frames that can land a hit of a melee move.
    std::vector<int> hit_frames;
    if (def && !def->shot && !def->thrown && def->hop_back == 0.0f && def->strike_bone != "torso") {
        if (def->hits <= 1) {
            for (int f = def->startup; f < def->startup + def->active; ++f) hit_frames.push_back(f);
        } else {
            for (int i = 0; i < def->hits; ++i) hit_frames.push_back(def->startup + i * def->hit_interval);
        }
    }

    // The hitbox on the frames that can hit.
    if (!hit_frames.empty()) {
        std::string missed;
        for (int f : hit_frames) {
            if (f > frames) continue;
            const Placed& p = placed[static_cast<std::size_t>(f)];
            bool hit = false;
            pose::Vec2 where{};
            if (weapon && p.tip) {
                hit = inside(*p.tip, def->hitbox) || (weapon->double_ended && p.butt && inside(*p.butt, def->hitbox));
                where = *p.tip;
            } else if (const rig::Segment* s = find(p.segs, def->strike_bone)) {
                hit = inside(s->end, def->hitbox);
                where = s->end;
            }
            if (!hit) missed += fmt(" %.0f (at %.1f, %.1f)", f, where.x, where.y);
        }
        if (!missed.empty()) {
            const moves::Box& b = def->hitbox;
            fault("hitbox", std::string(weapon ? "weapon tip" : def->strike_bone) + " outside the hitbox x " +
                                fmt("%.1f..%.1f z %.1f..%.1f", b.x, b.x + b.w, b.y, b.y + b.h) +
                                " on frame(s)" + missed);
        }
    }

    // The front forearm folded back over the face on the frames that can hit.
    {
        std::string crossed;
        for (int f : hit_frames) {
            if (f > frames) continue;
            const Placed& p = placed[static_cast<std::size_t>(f)];
            const rig::Segment* head = find(p.segs, "head");
            const rig::Segment* fore = find(p.segs, "arm_l_f");
            if (head && fore && folded_across_face(*head, p.pose.turn ? -1.0f : 1.0f, fore->start, fore->end))
                crossed += fmt(" %.0f", f);
        }
        if (!crossed.empty()) fault("face", "the front forearm lies folded back across the face on hitting frame(s)" + crossed);
    }

    // A spin turns the body round and sweeps its weapon round.
    if (spins(clip.name)) {
        const bool turned = std::ranges::any_of(placed, [](const Placed& p) { return p.pose.turn; });
        if (!turned) fault("spin", "the body is never shown turned round");
        if (weapon) {
            int from = 0, to = 0;
            const float sweep = widest_sweep(placed, weapon->double_ended, from, to);
            if (sweep < SPIN_SWEEP)
                fault("spin", fmt("the weapon sweeps round only %.0f degrees on screen (frames %.0f to %.0f), ", sweep,
                                  from, to) +
                                  fmt("less than %.0f at most %.0f a frame", SPIN_SWEEP, SWEEP_STEP));
        }
    }

    // Steps between frames.
    if (!(def && def->vanish)) {
        float worst_joint = 0, worst_tip = 0;
        std::string joint_what, tip_what;
        // A looped clip's last frame samples its length, which wraps to its first key.
        for (int f = 1; f <= frames; ++f) {
            const Placed& a = placed[static_cast<std::size_t>(f - 1)];
            const Placed& b = placed[static_cast<std::size_t>(f)];
            for (std::size_t i = 0; i < a.segs.size() && i < b.segs.size(); ++i) {
                const float d = dist(a.segs[i].end, b.segs[i].end);
                if (d > JOINT_STEP && d > worst_joint) {
                    worst_joint = d;
                    joint_what = a.segs[i].bone + fmt(" end moves %.1f from frame %.0f to %.0f", d, f - 1, f);
                }
            }
            if (a.tip && b.tip) {
                // The two ends of a double-ended weapon look alike: ends that trade places do not jump.
                float d = dist(*a.tip, *b.tip);
                if (weapon && weapon->double_ended && b.butt) d = std::min(d, dist(*a.tip, *b.butt));
                if (d > TIP_STEP && d > worst_tip) {
                    worst_tip = d;
                    tip_what = fmt("weapon tip moves %.1f from frame %.0f to %.0f", d, f - 1, f);
                }
            }
        }
        if (worst_joint > 0) fault("step", "a joint jumps: worst " + joint_what);
        if (worst_tip > 0) fault("step", "the weapon tip jumps: worst " + tip_what);
    }

    // Keys packed close frame after frame: the pose jumps to a new one on every frame (a strobe) rather
    // than moving between keys.
    {
        int run = 0, worst = 0, from = 0, start = 0;
        for (std::size_t i = 1; i < clip.keys.size(); ++i) {
            if (clip.keys[i].frame - clip.keys[i - 1].frame < MIN_KEY_GAP) {
                if (run++ == 0) start = static_cast<int>(i - 1);
                if (run > worst) {
                    worst = run;
                    from = start;
                }
            } else {
                run = 0;
            }
        }
        if (worst > DENSE_KEYS)
            fault("keys", fmt("%.0f keys in a row", worst + 1) +
                              fmt(" less than %.0f frames apart from frame ", MIN_KEY_GAP) +
                              fmt("%.2f", clip.keys[static_cast<std::size_t>(from)].frame));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Clips too much alike

namespace {
constexpr int APART_SAMPLES = 24;

std::vector<anim::Pose> samples_of(const anim::Clips& clips, const anim::Clip& clip) {
    std::vector<anim::Pose> out;
    for (int i = 0; i < APART_SAMPLES; ++i)
        out.push_back(anim::sample_plain(clips, clip.name,
                                         clip.length * (static_cast<float>(i) + 0.5f) / APART_SAMPLES));
    return out;
}

float apart(const std::vector<anim::Pose>& a, const std::vector<anim::Pose>& b) {
    double sum = 0;
    int n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        for (const auto& [bone, x] : a[i].angles) {
            sum += std::fabs(wrapped(x - b[i].angle(bone)));
            ++n;
        }
        // A body shown turned round is as far from one that is not as half a turn of every bone.
        if (a[i].turn != b[i].turn) sum += 180.0 * static_cast<double>(a[i].angles.size());
    }
    return n == 0 ? 0.0f : static_cast<float>(sum / n);
}
}  // namespace

float mean_apart(const anim::Clips& clips, const anim::Clip& a, const anim::Clip& b) {
    return apart(samples_of(clips, a), samples_of(clips, b));
}

std::vector<Fault> check_apart(const anim::Clips& clips) {
    std::vector<std::pair<const anim::Clip*, std::vector<anim::Pose>>> list;
    for (const auto& [name, clip] : clips.clips)
        if (move_of(name)) list.emplace_back(&clip, samples_of(clips, clip));
    std::vector<Fault> out;
    for (std::size_t i = 0; i < list.size(); ++i)
        for (std::size_t j = i + 1; j < list.size(); ++j) {
            const float d = apart(list[i].second, list[j].second);
            if (d < MIN_APART) {
                const std::string what = fmt("%.1f degrees apart on average, below %.0f", d, MIN_APART);
                out.push_back({list[i].first->name, "apart", "close to " + list[j].first->name + ": " + what});
                out.push_back({list[j].first->name, "apart", "close to " + list[i].first->name + ": " + what});
            }
        }
    return out;
}

std::vector<Fault> check_all(const anim::Clips& clips) {
    std::vector<Fault> out;
    for (const auto& [name, clip] : clips.clips) {
        std::vector<Fault> f = check_clip(clips, clip);
        out.insert(out.end(), f.begin(), f.end());
    }
    std::vector<Fault> a = check_apart(clips);
    out.insert(out.end(), a.begin(), a.end());
    return out;
}

}  // namespace clip_check
