// rig: the built-in rig, forward kinematics, fist references and punch extents.
//
// Index of this file
//   [SECTION] Reading the skeleton and layout texts
//   [SECTION] The built-in rig
//   [SECTION] Forward kinematics
//   [SECTION] A fighter's limbs in the arena
//   [SECTION] Fist references
//   [SECTION] Punch extents
#include "sim/anim/rig.hpp"
#include "sim/base/fmath.hpp"
#include "sim/base/per_thread.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "embedded.hpp"
#include "sim/base/nota.hpp"

static_assert([] {
    for (moves::MoveId m : moves::ALL)
        if (rig::is_fist_move(m) != moves::is_fist(m)) return false;
    for (std::size_t i = 0; i < rig::FIST_MOVES.size(); ++i)
        if (rig::FIST_MOVES[i].move != moves::FIST_MOVES[i]) return false;
    return true;
}(), "the fist moves of the rig and of the move list agree");

// ---------------------------------------------------------------------------------------------------
// [SECTION] Reading the skeleton and layout texts

namespace rig {
namespace {

constexpr std::string_view SKELETON_FIELDS[] = {"bones"};
constexpr std::string_view BONE_FIELDS[] = {"id", "part", "parent", "pivot", "attach"};
constexpr std::string_view LAYOUT_FIELDS[] = {"parts"};
constexpr std::string_view PART_FIELDS[] = {"id", "rect", "pivots"};

constexpr nota::RecordRules SKELETON_RULES{"struct SkeletonFile", "SkeletonFile", SKELETON_FIELDS};
constexpr nota::RecordRules BONE_RULES{"struct Bone", "Bone", BONE_FIELDS};
constexpr nota::RecordRules LAYOUT_RULES{"struct LayoutFile", "LayoutFile", LAYOUT_FIELDS};
constexpr nota::RecordRules PART_RULES{"struct Part", "Part", PART_FIELDS};

}  // namespace
}  // namespace rig

template <>
struct nota::Reader<rig::IPoint> {
    // `(25, 4)`
    static Result<rig::IPoint> read(const Value& v) {
        const auto [x, y] = TRY(nota::read<std::pair<std::int32_t, std::int32_t>>(v));
        return rig::IPoint{x, y};
    }
};

template <>
struct nota::Reader<rig::Rect> {
    // `(23, 2, 5, 7)`: x, y, width, height
    static Result<rig::Rect> read(const Value& v) {
        const auto [x, y, w, h] =
            TRY(nota::read<std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>>(v));
        return rig::Rect{x, y, w, h};
    }
};

template <>
struct nota::Reader<rig::Pivot> {
    // `("shoulder", (25, 4))`
    static Result<rig::Pivot> read(const Value& v) {
        auto [name, at] = TRY(nota::read<std::pair<std::string, rig::IPoint>>(v));
        return rig::Pivot{std::move(name), at};
    }
};

template <>
struct nota::Reader<rig::Bone> {
    static Result<rig::Bone> read(const Value& v) {
        const Fields f = TRY(Fields::open(v, rig::BONE_RULES));
        rig::Bone b;
        b.id = TRY(f.req<std::string>("id"));
        b.part = TRY(f.req<std::string>("part"));
        b.parent = TRY(f.opt<std::optional<std::string>>("parent", std::nullopt));
        b.pivot = TRY(f.req<std::string>("pivot"));
        b.attach = TRY(f.opt<std::optional<std::string>>("attach", std::nullopt));
        return b;
    }
};

template <>
struct nota::Reader<rig::Part> {
    static Result<rig::Part> read(const Value& v) {
        const Fields f = TRY(Fields::open(v, rig::PART_RULES));
        rig::Part p;
        p.id = TRY(f.req<std::string>("id"));
        p.rect = TRY(f.req<rig::Rect>("rect"));
        p.pivots = TRY(f.req<std::vector<rig::Pivot>>("pivots"));
        return p;
    }
};

template <>
struct nota::Reader<rig::SkeletonFile> {
    static Result<rig::SkeletonFile> read(const Value& v) {
        const Fields f = TRY(Fields::open(v, rig::SKELETON_RULES));
        return rig::SkeletonFile{TRY(f.req<std::vector<rig::Bone>>("bones"))};
    }
};

template <>
struct nota::Reader<rig::LayoutFile> {
    static Result<rig::LayoutFile> read(const Value& v) {
        const Fields f = TRY(Fields::open(v, rig::LAYOUT_RULES));
        return rig::LayoutFile{TRY(f.req<std::vector<rig::Part>>("parts"))};
    }
};

// ---------------------------------------------------------------------------------------------------
// [SECTION] The built-in rig

namespace rig {
namespace {

}  // namespace

Result<Rig> build(std::string_view skeleton_text, std::string_view layout_text, std::string_view clips_text) {
    SkeletonFile skeleton = TRY(nota::read_text<SkeletonFile>(skeleton_text, "skeleton.nota"));
    LayoutFile layout = TRY(nota::read_text<LayoutFile>(layout_text, "layout_humanoid.nota"));
    auto clips = anim::Clips::parse(clips_text, skeleton_text);
    if (!clips) return with_prefix("clips.nota", nota::quoted_debug(clips.error()));

    Rig out;
    out.clips = std::move(*clips);
    for (Part& p : layout.parts) {
        std::string id = p.id;
        out.parts.insert_or_assign(std::move(id), std::move(p));  // a later part of an id wins
    }
    for (Bone& b : skeleton.bones)
        if (out.parts.contains(b.part)) out.bones.push_back(std::move(b));
    return out;
}

const Rig& rig() {
    static const Rig built = [] {
        auto r = build(embedded::skeleton_nota(), embedded::layout_humanoid_nota(), embedded::clips_nota());
        if (!r) {
            std::fprintf(stderr, "%s\n", r.error().c_str());
            std::abort();
        }
        return std::move(*r);
    }();
    return built;
}

const anim::Clips* builtin_clips_of(std::string_view clips_text, std::string_view skeleton_text) {
    if (clips_text != embedded::clips_nota() || skeleton_text != embedded::skeleton_nota()) return nullptr;
    return &rig().clips;
}

std::optional<IPoint> find_pivot(const Part& part, std::string_view name) {
    for (const Pivot& p : part.pivots)
        if (p.name == name) return p.at;
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Forward kinematics

namespace {

float value_or(const anim::BoneMap& map, std::string_view bone, float def) {
    auto it = map.find(bone);
    return it == map.end() ? def : it->second;
}

const Bone* first_bone(const Rig& r, std::string_view id) {
    for (const Bone& b : r.bones)
        if (b.id == id) return &b;
    return nullptr;
}

const Part* part_of(const Rig& r, std::string_view id) {
    auto it = r.parts.find(id);
    return it == r.parts.end() ? nullptr : &it->second;
}

}  // namespace

namespace {

// What the kinematics of one rig take from the rig alone, worked out once: the bones that get a joint,
// in rig order, each with the table place of its id, the table place of its parent's joint, the vector
// from the parent's pivot to its attach point and, when it is drawn, its length.
struct BoneStep {
    const Bone* bone = nullptr;
    std::size_t slot = 0;
    std::optional<std::size_t> parent_slot;
    std::int64_t dx = 0;
    std::int64_t dy = 0;
    bool drawn = false;
    float len = 0.0f;
};

struct Plan {
    std::vector<BoneStep> steps;
    std::size_t slots = 0;
};

// The drawn length of a bone: from its pivot to the far row of its part.
float drawn_length(const Part& part, IPoint pivot) {
    const Rect& rc = part.rect;
    const std::int64_t far_row = 2 * std::int64_t{pivot.y} > 2 * std::int64_t{rc.y} + rc.h
                                     ? std::int64_t{rc.y}
                                     : std::int64_t{rc.y} + rc.h - 1;
    return static_cast<float>(far_row - pivot.y);
}

Plan plan_of(const Rig& r) {
    Plan plan;
    std::vector<std::string_view> ids;  // by table place
    std::vector<bool> placed;
    auto slot_of = [&](std::string_view id) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == id) return i;
        return std::nullopt;
    };
    for (const Bone& bone : r.bones) {
        const Part* part = part_of(r, bone.part);
        if (!part) continue;
        BoneStep step;
        step.bone = &bone;
        if (bone.parent) {
            const std::optional<std::size_t> parent = slot_of(*bone.parent);
            const Bone* parent_bone = first_bone(r, *bone.parent);
            if (!parent || !placed[*parent] || !parent_bone || !bone.attach) continue;
            const Part* parent_part = part_of(r, parent_bone->part);
            if (!parent_part) continue;
            const std::optional<IPoint> pivot = find_pivot(*parent_part, parent_bone->pivot);
            const std::optional<IPoint> attach = find_pivot(*parent_part, *bone.attach);
            if (!pivot || !attach) continue;
            step.parent_slot = parent;
            step.dx = std::int64_t{attach->x} - pivot->x;  // 64 bits: no overflow
            step.dy = std::int64_t{attach->y} - pivot->y;
        }
        std::optional<std::size_t> slot = slot_of(bone.id);
        if (!slot) {
            slot = ids.size();
            ids.push_back(bone.id);
            placed.push_back(false);
        }
        step.slot = *slot;
        placed[*slot] = true;
        if (const std::optional<IPoint> pivot = find_pivot(*part, bone.pivot)) {
            step.drawn = true;
            step.len = drawn_length(*part, *pivot);
        }
        plan.steps.push_back(step);
    }
    plan.slots = ids.size();
    return plan;
}

// A placed joint with the turn of its bone, kept for the children (the same turn gives the same cosine
// and sine).
struct Joint {
    Vec2 at;
    float world = 0.0f;
    float c = 0.0f;
    float s = 0.0f;
    bool turned = false;
};

// Turns a vector of the rig frame by the joint's angle; (0, L) hanging down turns to (L sin, L cos).
Vec2 rotate_by(const Joint& j, Vec2 v) { return {v.x * j.c + v.y * j.s, v.y * j.c - v.x * j.s}; }

void turn_of(Joint& j) {
    if (j.turned) return;
    const float r = j.world * pose::DEG_TO_RAD;
    fmath::sincos(r, j.s, j.c);
    j.turned = true;
}

// The plan run on the angles and length factors that `angle_of(i)`, `scale_of(i)` and
// `parent_scale_of(i)` give for step i (by default 0, 1 and 1).
// `emit(i, start, end)` receives the segment of each drawn step; with `wanted`, only the steps it marks
// are run (each with the steps its joint hangs from marked too).
template <class Angle, class Scale, class ParentScale, class Emit>
void walk_steps(const Plan& plan, Angle angle_of, Scale scale_of, ParentScale parent_scale_of,
                const anim::ShiftMap& offsets, const std::vector<bool>* wanted, Emit emit) {
    auto& joints = per_thread::kept<struct Walked, std::vector<Joint>>();
    joints.assign(plan.slots, Joint{});
    for (std::size_t i = 0; i < plan.steps.size(); ++i) {
        if (wanted && !(*wanted)[i]) continue;
        const BoneStep& step = plan.steps[i];
        const Bone& bone = *step.bone;
        const float own = angle_of(i);
        Joint j;
        j.world = own;
        if (step.parent_slot) {
            Joint& parent = joints[*step.parent_slot];
            const float sp = parent_scale_of(i);
            const Vec2 v = std::abs(step.dx) > std::abs(step.dy)
                               ? Vec2{sp * static_cast<float>(step.dx), static_cast<float>(step.dy)}
                               : Vec2{static_cast<float>(step.dx), sp * static_cast<float>(step.dy)};
            turn_of(parent);
            const Vec2 turned = rotate_by(parent, v);
            j.at = {parent.at.x + turned.x, parent.at.y + turned.y};
            if (!offsets.empty()) {
                if (auto off = offsets.find(bone.id); off != offsets.end()) {
                    j.at.x += off->second.x;
                    j.at.y += off->second.y;
                }
            }
            j.world = own + parent.world;
        }
        joints[step.slot] = j;
        if (!step.drawn) continue;
        const float s = scale_of(i);
        Joint& placed = joints[step.slot];
        turn_of(placed);
        const Vec2 along = rotate_by(placed, {0.0f, s * step.len});
        emit(i, placed.at, Vec2{placed.at.x + along.x, placed.at.y + along.y});
    }
}

template <class Angle, class Scale, class ParentScale>
std::vector<Segment> run_steps(const Plan& plan, Angle angle_of, Scale scale_of, ParentScale parent_scale_of,
                               const anim::ShiftMap& offsets) {
    std::vector<Segment> out;
    out.reserve(plan.steps.size());
    walk_steps(plan, angle_of, scale_of, parent_scale_of, offsets, nullptr,
               [&](std::size_t i, Vec2 start, Vec2 end) { out.push_back({plan.steps[i].bone->id, start, end}); });
    return out;
}

std::vector<Segment> run_plan(const Plan& plan, const anim::BoneMap& angles, const anim::BoneMap& scales,
                              const anim::ShiftMap& offsets) {
    return run_steps(
        plan, [&](std::size_t i) { return value_or(angles, plan.steps[i].bone->id, 0.0f); },
        [&](std::size_t i) { return value_or(scales, plan.steps[i].bone->id, 1.0f); },
        [&](std::size_t i) { return value_or(scales, *plan.steps[i].bone->parent, 1.0f); }, offsets);
}

const Plan& built_in_plan() {
    static const Plan plan = plan_of(rig());
    return plan;
}

}  // namespace

std::vector<Segment> local_drawn(const Rig& r, const anim::BoneMap& angles, const anim::BoneMap& scales,
                                 const anim::ShiftMap& offsets) {
    // The built-in rig's fixed part is worked out once; any other rig (the editor's) is planned afresh.
    if (&r == &rig()) return run_plan(built_in_plan(), angles, scales, offsets);
    return run_plan(plan_of(r), angles, scales, offsets);
}

std::vector<Segment> local_drawn(const anim::BoneMap& angles, const anim::BoneMap& scales,
                                 const anim::ShiftMap& offsets) {
    return local_drawn(rig(), angles, scales, offsets);
}

std::vector<Segment> local(const anim::BoneMap& angles, const anim::BoneMap& squish) {
    anim::BoneMap scales;
    for (const auto& [bone, k] : squish) scales.insert_or_assign(bone, pose::clamp_squish(k));
    return local_drawn(angles, scales, {});
}

std::vector<Vec2> spread(std::span<const Segment> segments, std::size_t n) {
    auto length = [](const Segment& s) {
        const float dx = s.end.x - s.start.x;
        const float dy = s.end.y - s.start.y;
        return std::sqrt(dx * dx + dy * dy);
    };
    float total = 0.0f;
    for (const Segment& s : segments) total += length(s);
    if (n == 0 || !(total > 0.0f)) return {};

    std::vector<Vec2> out;
    out.reserve(n);
    std::size_t cur = 0;
    float before = 0.0f;  // summed length of the segments before `cur`
    for (std::size_t k = 0; k < n; ++k) {
        const float d = (static_cast<float>(k) + 0.5f) / static_cast<float>(n) * total;
        while (cur + 1 < segments.size() && d > before + length(segments[cur])) {
            before += length(segments[cur]);
            ++cur;
        }
        const Segment& s = segments[cur];
        const float t = std::clamp((d - before) / std::max(length(s), 0.0001f), 0.0f, 1.0f);
        out.push_back({s.start.x + t * (s.end.x - s.start.x), s.start.y + t * (s.end.y - s.start.y)});
    }
    return out;
}

std::optional<ArmEnds> arm_ends(const anim::Pose& pose, std::string_view arm) {
    const std::string_view forearm = arm == "arm_u_b" ? "arm_l_b" : "arm_l_f";
    anim::Pose plain = pose;
    plain.reach.clear();
    const std::vector<Segment> segments = local_drawn(plain.angles, plain.limb_scales_with(1.4f), {});
    const Segment* upper = nullptr;
    const Segment* lower = nullptr;
    for (const Segment& s : segments) {
        if (!upper && s.bone == arm) upper = &s;
        if (!lower && s.bone == forearm) lower = &s;
    }
    if (!upper || !lower) return std::nullopt;
    return ArmEnds{upper->start, lower->end};
}

std::optional<Vec2> fist_offset(const anim::Pose& pose, std::string_view arm) {
    const std::optional<ArmEnds> ends = arm_ends(pose, arm);
    if (!ends) return std::nullopt;
    return Vec2{ends->fist.x - ends->shoulder.x, ends->fist.y - ends->shoulder.y};
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] A fighter's limbs in the arena

namespace {

bool is_leg(const Segment& s) { return s.bone.starts_with("leg_"); }

bool is_down(const Stand& f) {
    using fighter_state::FighterState;
    return f.state == FighterState::Fallen || f.state == FighterState::Dead || f.state == FighterState::Down;
}

// The legs of the standing pose ("idle" at its start, unsquished), which an airborne fighter's body
// hangs from. Built once from the built-in rig.
std::span<const Segment> standing_legs() {
    static const std::vector<Segment> legs = [] {
        const anim::Pose idle = anim::sample(rig().clips, "idle", 0.0f);
        std::vector<Segment> out;
        for (Segment& s : local(idle.angles, {}))
            if (is_leg(s)) out.push_back(std::move(s));
        return out;
    }();
    return legs;
}

// -1, 0 or +1.
float sign_of(std::int8_t v) { return static_cast<float>((v > 0) - (v < 0)); }

Vec2 along(const Segment& s, float t) { return {s.start.x + t * (s.end.x - s.start.x), s.start.y + t * (s.end.y - s.start.y)}; }

const Segment* first_of(std::span<const Segment> segments, std::string_view bone) {
    for (const Segment& s : segments)
        if (s.bone == bone) return &s;
    return nullptr;
}

}  // namespace

namespace {

// The segments of a pose in rig space (`local`) put where the fighter stands.
std::vector<Segment> place_local(std::vector<Segment> out, bool turn, float hip_dy, const Stand& f);

// What a fighter's pose depends on: the track's selections, the clip change's fade and the breathing.
// Compared bit for bit, floats included, and holding its own copies of the clip names.
struct PoseKey {
    struct SelKey {
        std::string clip;
        std::optional<std::string> overlay;
        std::uint32_t overlay_time = 0;
        std::uint32_t weight = 0;
        std::uint32_t time = 0;
        friend bool operator==(const SelKey&, const SelKey&) = default;
    };
    SelKey cur;
    std::optional<SelKey> prev;
    std::uint32_t tick = 0;
    std::uint8_t since = 0;
    std::uint8_t blend = 0;
    std::uint8_t pant = 0;
    friend bool operator==(const PoseKey&, const PoseKey&) = default;
};

PoseKey::SelKey sel_key(const anim::Sel& s) {
    PoseKey::SelKey k;
    k.clip = s.clip;
    if (s.overlay) k.overlay = std::string(*s.overlay);
    k.overlay_time = std::bit_cast<std::uint32_t>(s.overlay_time);
    k.weight = std::bit_cast<std::uint32_t>(s.weight);
    k.time = std::bit_cast<std::uint32_t>(s.time);
    return k;
}

bool same_sel(const PoseKey::SelKey& k, const anim::Sel& s) {
    return k.clip == s.clip && k.overlay.has_value() == s.overlay.has_value() &&
           (!k.overlay || *k.overlay == *s.overlay) && k.overlay_time == std::bit_cast<std::uint32_t>(s.overlay_time) &&
           k.weight == std::bit_cast<std::uint32_t>(s.weight) && k.time == std::bit_cast<std::uint32_t>(s.time);
}

bool same_pose(const PoseKey& k, const anim::Track& t) {
    return k.tick == t.tick && k.since == t.since && k.blend == t.blend && k.pant == t.pant &&
           k.prev.has_value() == t.prev.has_value() && same_sel(k.cur, t.cur) && (!k.prev || same_sel(*k.prev, *t.prev));
}

// A pose on the built-in rig in rig space, with what placing it needs and where its torso and head
// segments lie in the list (the first of each; none: the list's size).
struct LocalPose {
    std::vector<Segment> segments;
    bool turn = false;
    float hip_dy = 0.0f;
    std::size_t torso = 0;
    std::size_t head = 0;
};

// The built-in clip set by bone index, for the poses the world's rules ask for each step: the same
// sampling, fading and breathing as `anim::pose_of` and the same kinematics as `local`, on arrays of
// the bones the rig's plan reads instead of maps by bone name. It holds when every bone a key names
// has a rest angle, so that every sampled pose has the same bones (the rest bones) and a fade mixes
// each of them; otherwise, or with more bones than it has room for, the maps are used.
constexpr std::size_t INDEXED_BONES = 40;

struct IndexedPose {
    std::array<float, INDEXED_BONES> angles{};  // 0 for a bone without one
    std::array<float, INDEXED_BONES> squish{};  // 1 for a bone without one (as a map keeps it)
    float hip_dy = 0.0f;
    bool turn = false;
};

struct IndexedKey {
    std::array<float, INDEXED_BONES> angles{};  // the key's first entry, else the rest angle
    std::array<float, INDEXED_BONES> squish{};  // the key's first entry, else 1
};

struct IndexedClip {
    const anim::Clip* clip = nullptr;
    std::vector<float> frames;
    std::vector<IndexedKey> keys;
};

struct IndexedClips {
    bool usable = false;
    std::vector<std::string_view> names;           // the bones the plan reads
    std::array<bool, INDEXED_BONES> at_rest{};     // whether the bone has a rest angle
    IndexedPose rest;                              // the rest pose: what an unknown clip samples to
    std::map<std::string_view, IndexedClip, std::less<>> clips;
    std::vector<std::array<std::size_t, 2>> steps;  // each plan step's bone and parent (or 0)
    std::optional<std::size_t> torso, head, arm_u_f, arm_u_b;
};

const IndexedClips& indexed_clips() {
    static const IndexedClips built = [] {
        IndexedClips ix;
        const anim::Clips& clips = rig().clips;
        const Plan& plan = built_in_plan();
        auto index = [&](std::string_view bone) {
            const auto it = std::find(ix.names.begin(), ix.names.end(), bone);
            if (it != ix.names.end()) return static_cast<std::size_t>(it - ix.names.begin());
            ix.names.push_back(bone);
            return ix.names.size() - 1;
        };
        for (const BoneStep& step : plan.steps) {
            const std::size_t own = index(step.bone->id);
            ix.steps.push_back({own, step.bone->parent ? index(*step.bone->parent) : 0});
        }
        if (ix.names.size() > INDEXED_BONES) return ix;
        for (const auto& [name, clip] : clips.clips)
            for (const anim::Key& k : clip.keys)
                for (const anim::BoneValue& b : k.bones)
                    if (!clips.rest.contains(b.bone)) return ix;
        auto find = [&](std::string_view bone) -> std::optional<std::size_t> {
            const auto it = std::find(ix.names.begin(), ix.names.end(), bone);
            if (it == ix.names.end()) return std::nullopt;
            return static_cast<std::size_t>(it - ix.names.begin());
        };
        ix.torso = find("torso");
        ix.head = find("head");
        ix.arm_u_f = find("arm_u_f");
        ix.arm_u_b = find("arm_u_b");
        ix.rest.squish.fill(1.0f);
        for (std::size_t n = 0; n < ix.names.size(); ++n) {
            const auto it = clips.rest.find(ix.names[n]);
            ix.at_rest[n] = it != clips.rest.end();
            if (ix.at_rest[n]) ix.rest.angles[n] = it->second;
        }
        for (const auto& [name, clip] : clips.clips) {
            IndexedClip& c = ix.clips[name];
            c.clip = &clip;
            for (const anim::Key& k : clip.keys) {
                c.frames.push_back(k.frame);
                IndexedKey& x = c.keys.emplace_back();
                x.squish.fill(1.0f);
                for (std::size_t n = 0; n < ix.names.size(); ++n) {
                    x.angles[n] = ix.rest.angles[n];
                    for (const anim::BoneValue& b : k.bones)
                        if (b.bone == ix.names[n]) {
                            x.angles[n] = b.value;
                            break;
                        }
                    for (const anim::BoneValue& b : k.squish)
                        if (b.bone == ix.names[n]) {
                            x.squish[n] = b.value;
                            break;
                        }
                }
            }
        }
        ix.usable = true;
        return ix;
    }();
    return built;
}

// A squish factor as a pose keeps it: only when it differs from 1 by more than 0.001.
float kept_squish(float s) { return std::fabs(s - 1.0f) > 0.001f ? s : 1.0f; }

// `anim::sample` of the clip at time t, as far as the rig's limbs in rig space need it.
void sample_indexed(const IndexedClips& ix, std::string_view name, float t, IndexedPose& out) {
    out = ix.rest;
    const auto it = ix.clips.find(name);
    if (it == ix.clips.end() || it->second.keys.empty()) return;
    const anim::Clip& clip = *it->second.clip;
    if (clip.looped && clip.length > 0.0f) {
        t = std::fmod(t, clip.length);
        if (t < 0.0f) t += clip.length;
    }
    const pose::Blend b = pose::key_blend(it->second.frames, t, clip.length, clip.looped);
    const anim::Key& ki = clip.keys[b.i];
    const anim::Key& kj = clip.keys[b.j];
    const IndexedKey& xi = it->second.keys[b.i];
    const IndexedKey& xj = it->second.keys[b.j];
    const float w = anim::apply(ki.ease, b.factor);
    for (std::size_t n = 0; n < ix.names.size(); ++n) {
        if (ix.at_rest[n]) out.angles[n] = xi.angles[n] + (xj.angles[n] - xi.angles[n]) * w;
        out.squish[n] = kept_squish(xi.squish[n] + (xj.squish[n] - xi.squish[n]) * w);
    }
    out.hip_dy = ki.hip_dy + (kj.hip_dy - ki.hip_dy) * w;
    out.turn = ki.turn;
}

// `anim::blend` of two poses.
void blend_indexed(const IndexedClips& ix, const IndexedPose& a, IndexedPose& b, float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    auto mix = [x](float u, float v) { return u + (v - u) * x; };
    for (std::size_t n = 0; n < ix.names.size(); ++n) {
        if (ix.at_rest[n]) b.angles[n] = mix(a.angles[n], b.angles[n]);
        b.squish[n] = kept_squish(mix(a.squish[n], b.squish[n]));
    }
    b.hip_dy = mix(a.hip_dy, b.hip_dy);
    b.turn = x < 0.5f ? a.turn : b.turn;
}

void sample_sel_indexed(const IndexedClips& ix, const anim::Sel& sel, IndexedPose& out) {
    sample_indexed(ix, sel.clip, sel.time, out);
    if (!sel.overlay || !(sel.weight > 0.001f)) return;
    IndexedPose over;
    sample_indexed(ix, *sel.overlay, sel.overlay_time, over);
    IndexedPose main = out;
    out = over;
    blend_indexed(ix, main, out, sel.weight);
}

// `anim::pose_of`: the current selection, faded from the one before, breathing.
void pose_of_indexed(const IndexedClips& ix, const anim::Track& t, IndexedPose& pose) {
    sample_sel_indexed(ix, t.cur, pose);
    if (t.prev && t.since < t.blend) {
        IndexedPose before;
        sample_sel_indexed(ix, *t.prev, before);
        const auto done = static_cast<std::uint8_t>(t.since + 1);
        const auto span = static_cast<std::uint8_t>(t.blend + 1);
        const float x = std::fmin(static_cast<float>(done) / static_cast<float>(span), 1.0f);
        blend_indexed(ix, before, pose, x * x * (3.0f - 2.0f * x));
    }
    if (t.pant == 0) return;
    const float c = static_cast<float>(t.tick) * 6.2831855f / 18.0f;
    const float d = fmath::sin(c);
    const float g = static_cast<float>(t.pant) / 12.0f;
    if (ix.torso) pose.angles[*ix.torso] += (2.5f * d - 5.0f) * g;
    if (ix.head) pose.angles[*ix.head] += (2.5f * fmath::sin(c + 0.7f) + 3.0f) * g;
    for (const std::optional<std::size_t>& arm : {ix.arm_u_f, ix.arm_u_b})
        if (arm && ix.at_rest[*arm]) pose.angles[*arm] -= 2.0f * g * d;
    pose.hip_dy += (d + 1.0f) * (-0.5f * g);
}

// `local` of the pose: the limbs in rig space.
std::vector<Segment> local_indexed(const IndexedClips& ix, const IndexedPose& pose) {
    std::array<float, INDEXED_BONES> scales{};
    for (std::size_t n = 0; n < ix.names.size(); ++n) scales[n] = pose::clamp_squish(pose.squish[n]);
    return run_steps(
        built_in_plan(), [&](std::size_t i) { return pose.angles[ix.steps[i][0]]; },
        [&](std::size_t i) { return scales[ix.steps[i][0]]; }, [&](std::size_t i) { return scales[ix.steps[i][1]]; },
        {});
}

// The place of the first segment of that bone, or the list's size.
std::size_t index_of(std::span<const Segment> segments, std::string_view bone) {
    std::size_t i = 0;
    while (i < segments.size() && segments[i].bone != bone) ++i;
    return i;
}

// The pose of a track in rig space. Several rules of one step ask for the same fighter's limbs (the
// aim of each shot at it, a drink at its mouth): the last poses sampled on this thread are kept.
const LocalPose& local_pose(const anim::Track& t) {
    struct Kept {
        PoseKey key;
        LocalPose pose;
    };
    auto& kept = per_thread::kept<struct KeptLocal, std::array<std::optional<Kept>, 4>>();
    thread_local std::size_t next = 0;
    for (const std::optional<Kept>& k : kept)
        if (k && same_pose(k->key, t)) return k->pose;
    PoseKey key;
    key.cur = sel_key(t.cur);
    if (t.prev) key.prev = sel_key(*t.prev);
    key.tick = t.tick;
    key.since = t.since;
    key.blend = t.blend;
    key.pant = t.pant;
    std::optional<Kept>& slot = kept[next];
    next = (next + 1) % kept.size();
    if (const IndexedClips& ix = indexed_clips(); ix.usable) {
        IndexedPose pose;
        pose_of_indexed(ix, t, pose);
        slot = Kept{std::move(key), LocalPose{local_indexed(ix, pose), pose.turn, pose.hip_dy, 0, 0}};
    } else {
        const anim::Pose pose = anim::pose_of(rig().clips, t);
        slot = Kept{std::move(key), LocalPose{local(pose.angles, pose.squish), pose.turn, pose.hip_dy, 0, 0}};
    }
    slot->pose.torso = index_of(slot->pose.segments, "torso");
    slot->pose.head = index_of(slot->pose.segments, "head");
    return slot->pose;
}

// One point of the body (the torso's or the mouth's) worked out alone: the first drawn step of its bone
// and the steps it needs, alone (in the air, where the floor comes from the standing legs) or with the
// drawn leg steps that the floor of a fighter on the ground is found from. Each step comes with the
// steps its joint hangs from.
struct PointPlan {
    std::optional<std::size_t> target;
    std::vector<bool> alone;
    std::vector<bool> with_legs;
    std::vector<bool> leg;  // the drawn leg steps
};

PointPlan point_plan(std::string_view bone) {
    const Plan& plan = built_in_plan();
    PointPlan pp;
    pp.alone.assign(plan.steps.size(), false);
    pp.with_legs.assign(plan.steps.size(), false);
    pp.leg.assign(plan.steps.size(), false);
    auto need = [&](std::vector<bool>& marks, std::size_t i) {
        while (true) {
            marks[i] = true;
            const std::optional<std::size_t> parent = plan.steps[i].parent_slot;
            if (!parent) return;
            std::size_t j = i;  // the last step before this one that places the parent's joint
            while (j > 0 && plan.steps[j - 1].slot != *parent) --j;
            if (j == 0) return;
            i = j - 1;
        }
    };
    for (std::size_t i = 0; i < plan.steps.size(); ++i)
        if (plan.steps[i].drawn && plan.steps[i].bone->id == bone) {
            pp.target = i;
            break;
        }
    if (!pp.target) return pp;
    need(pp.alone, *pp.target);
    need(pp.with_legs, *pp.target);
    for (std::size_t i = 0; i < plan.steps.size(); ++i)
        if (plan.steps[i].drawn && plan.steps[i].bone->id.starts_with("leg_")) {
            pp.leg[i] = true;
            need(pp.with_legs, i);
        }
    return pp;
}

const PointPlan& torso_plan() {
    static const PointPlan pp = point_plan("torso");
    return pp;
}

const PointPlan& head_plan() {
    static const PointPlan pp = point_plan("head");
    return pp;
}



}  // namespace

std::vector<Segment> place(const anim::Pose& pose, const Stand& f) {
    return place_local(local(pose.angles, pose.squish), pose.turn, pose.hip_dy, f);
}

namespace {

// How a local pose is put where the fighter stands: x becomes x * g + f.x and y becomes h - y.
struct Placing {
    float g = 1.0f;
    float h = 0.0f;
};

Placing placing_with_floor(float floor, bool turn, float hip_dy, const Stand& f);

Placing placing_of(std::span<const Segment> local, bool turn, float hip_dy, const Stand& f) {
    // The floor offset: the lowest point (largest rig y) of the chosen segments, at least 0. A NaN
    // compares false and never wins.
    float floor = 0.0f;
    auto compete = [&](const Segment& s) {
        if (s.start.y > floor) floor = s.start.y;
        if (s.end.y > floor) floor = s.end.y;
    };
    if (is_down(f)) {
        for (const Segment& s : local) compete(s);
    } else if (f.on_ground) {
        for (const Segment& s : local)
            if (is_leg(s)) compete(s);
    } else if (f.knockdown != 0 && f.present) {  // tumbling through the air
        for (const Segment& s : local) compete(s);
    } else {
        for (const Segment& s : standing_legs()) compete(s);
    }
    return placing_with_floor(floor, turn, hip_dy, f);
}

Placing placing_with_floor(float floor, bool turn, float hip_dy, const Stand& f) {
    return {turn ? -sign_of(f.facing) : sign_of(f.facing), (floor + f.y) + hip_dy};
}

// The floor offset of an airborne fighter that is not tumbling: that of the standing legs.
float standing_floor() {
    static const float floor = [] {
        float low = 0.0f;
        for (const Segment& s : standing_legs()) {
            if (s.start.y > low) low = s.start.y;
            if (s.end.y > low) low = s.end.y;
        }
        return low;
    }();
    return floor;
}

void place_segment(Segment& s, Placing p, const Stand& f) {
    s.start = {s.start.x * p.g + f.x, p.h - s.start.y};
    s.end = {s.end.x * p.g + f.x, p.h - s.end.y};
}

std::vector<Segment> place_local(std::vector<Segment> out, bool turn, float hip_dy, const Stand& f) {
    const Placing p = placing_of(out, turn, hip_dy, f);
    for (Segment& s : out) place_segment(s, p, f);
    return out;
}

// The segment at `index` of the fighter's kept local pose, placed; none when there is none.
std::optional<Segment> placed_at(const LocalPose& p, std::size_t index, const Stand& f) {
    if (index >= p.segments.size()) return std::nullopt;
    Segment s = p.segments[index];
    place_segment(s, placing_of(p.segments, p.turn, p.hip_dy, f), f);
    return s;
}

// The placed segment of the point's bone, worked out without the limbs neither it nor the floor needs
// and without naming any segment, when the bone-index clips hold the fighter's pose (else `applies` is
// false and the kept pose is used); `has` is false when the rig has no such segment.
struct Alone {
    bool applies = false;
    bool has = false;
    Vec2 start;
    Vec2 end;
};

Alone point_alone(const PointPlan& pp, const Stand& f) {
    Alone a;
    // Down or tumbling through the air, the floor is the whole body's; on the ground the legs'.
    const bool whole = is_down(f) || (!f.on_ground && f.knockdown != 0 && f.present);
    const bool legs = !whole && f.on_ground;
    const IndexedClips& ix = indexed_clips();
    if (!ix.usable) return a;
    a.applies = true;
    if (!pp.target) return a;
    IndexedPose pose;
    pose_of_indexed(ix, f.track, pose);
    const Plan& plan = built_in_plan();
    float floor = 0.0f;
    walk_steps(
        plan, [&](std::size_t i) { return pose.angles[ix.steps[i][0]]; },
        [&](std::size_t i) { return pose::clamp_squish(pose.squish[ix.steps[i][0]]); },
        [&](std::size_t i) { return pose::clamp_squish(pose.squish[ix.steps[i][1]]); }, {},
        whole ? nullptr : legs ? &pp.with_legs : &pp.alone, [&](std::size_t i, Vec2 start, Vec2 end) {
            if (whole || (legs && pp.leg[i])) {
                if (start.y > floor) floor = start.y;
                if (end.y > floor) floor = end.y;
            }
            if (i == *pp.target) {
                a.start = start;
                a.end = end;
            }
        });
    if (!whole && !legs) floor = standing_floor();
    Segment s{{}, a.start, a.end};
    place_segment(s, placing_with_floor(floor, pose.turn, pose.hip_dy, f), f);
    a.has = true;
    a.start = s.start;
    a.end = s.end;
    return a;
}

}  // namespace

std::vector<Segment> segments(const Stand& f) {
    const LocalPose& p = local_pose(f.track);
    return place_local(p.segments, p.turn, p.hip_dy, f);
}

Vec2 torso_in(std::span<const Segment> world, const Stand& f) {
    if (const Segment* s = first_of(world, "torso")) return along(*s, 0.55f);
    return {f.x, f.y + 16.0f};
}

Vec2 mouth_in(std::span<const Segment> world, const Stand& f) {
    if (const Segment* s = first_of(world, "head")) {
        Vec2 p = along(*s, 0.35f);
        p.x += 1.5f * sign_of(f.facing);
        return p;
    }
    return {f.x, f.y + 26.0f};
}

// The two points of the fighter's own body, from its kept pose: only the segment asked for is placed.
Vec2 torso(const Stand& f) {
    if (const Alone a = point_alone(torso_plan(), f); a.applies) {
        if (a.has) return along(Segment{{}, a.start, a.end}, 0.55f);
        return {f.x, f.y + 16.0f};
    }
    const LocalPose& p = local_pose(f.track);
    if (const std::optional<Segment> s = placed_at(p, p.torso, f)) return along(*s, 0.55f);
    return {f.x, f.y + 16.0f};
}

Vec2 mouth(const Stand& f) {
    if (const Alone a = point_alone(head_plan(), f); a.applies) {
        if (a.has) {
            Vec2 at = along(Segment{{}, a.start, a.end}, 0.35f);
            at.x += 1.5f * sign_of(f.facing);
            return at;
        }
        return {f.x, f.y + 26.0f};
    }
    const LocalPose& p = local_pose(f.track);
    if (const std::optional<Segment> s = placed_at(p, p.head, f)) {
        Vec2 at = along(*s, 0.35f);
        at.x += 1.5f * sign_of(f.facing);
        return at;
    }
    return {f.x, f.y + 26.0f};
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Fist references

std::span<const std::string_view> punch_arms(moves::MoveId m) {
    for (const FistMove& f : FIST_MOVES)
        if (f.move == m) return {f.arms.data(), f.arm_count};
    return {};
}

namespace {

Vec2 minus(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float norm(Vec2 v) { return fmath::hypot(v.x, v.y); }

// The frame of the last key of a clip before `before`, 0 when there is none.
float wind_up_frame(const anim::Clips& clips, std::string_view clip, float before) {
    const anim::Clip* c = clips.get(clip);
    float g = 0.0f;
    if (!c) return g;
    for (const anim::Key& k : c->keys)
        if (k.frame < before) g = k.frame;
    return g;
}

std::optional<FistRef> reference(const FistMove& fist, std::string_view arm) {
    const anim::Clips& clips = rig().clips;
    const std::string_view clip = moves::clip(fist.move);
    const moves::MoveDef d = moves::base_move_def(fist.move);
    const float from = static_cast<float>(d.startup);
    const float until = static_cast<float>(static_cast<std::uint8_t>(d.startup + d.active));
    auto offset_at = [&](float t) { return fist_offset(anim::sample_plain(clips, clip, t), arm); };

    const float g = wind_up_frame(clips, clip, from);
    const std::optional<ArmEnds> at_end = arm_ends(anim::sample_plain(clips, clip, until), arm);
    if (!at_end) return std::nullopt;
    const Vec2 pe = minus(at_end->fist, at_end->shoulder);
    const std::optional<Vec2> pg = offset_at(g);
    const std::optional<Vec2> p0 = offset_at(0.0f);
    if (!pg || !p0) return std::nullopt;

    std::optional<Vec2> x;
    if (fist.hold) {
        x = offset_at(from);
    } else {
        // The sample farthest from the wind-up among the half frames of the active frames; the later
        // one of equal distances.
        float best = -1.0f;
        for (int k = 0;; ++k) {
            const float t = from + 0.5f * static_cast<float>(k);
            if (!(t < until)) break;
            const std::optional<Vec2> o = offset_at(t);
            if (!o) continue;
            const float dist = norm(minus(*o, *pg));
            if (dist >= best) {
                best = dist;
                x = o;
            }
        }
    }
    if (!x) return std::nullopt;
    if (norm(minus(*x, *pg)) < 1.5f || norm(minus(*p0, pe)) < 1.5f) return std::nullopt;

    FistRef row;
    row.arm = arm;
    row.wind_up = *pg;
    row.extension = minus(*x, *pg);
    row.recoil_from = pe;
    row.recoil = minus(*p0, pe);
    row.wind_up_frame = g;
    row.active_from = from;
    row.active_until = until;
    row.move = fist.move;
    row.hold = fist.hold;
    return row;
}

}  // namespace

std::span<const FistRef> fist_refs() {
    static const std::vector<FistRef> refs = [] {
        std::vector<FistRef> out;
        for (const FistMove& fist : FIST_MOVES)
            for (std::size_t a = 0; a < fist.arm_count; ++a)
                if (std::optional<FistRef> row = reference(fist, fist.arms[a])) out.push_back(*row);
        return out;
    }();
    return refs;
}

std::optional<float> fist_progress(const anim::Pose& pose, moves::MoveId m, std::string_view arm, float t) {
    const FistRef* row = nullptr;
    for (const FistRef& r : fist_refs())
        if (r.move == m && r.arm == arm) {
            row = &r;
            break;
        }
    if (!row) return std::nullopt;
    if (t < row->wind_up_frame) return 0.0f;
    if (row->hold && row->active_from <= t && t < row->active_until) return 1.0f;
    const std::optional<Vec2> o = fist_offset(pose, arm);
    if (!o) return std::nullopt;
    if (t < row->active_until)
        return std::clamp(dot(minus(*o, row->wind_up), row->extension) / dot(row->extension, row->extension),
                          0.0f, 1.0f);
    return std::clamp(1.0f - dot(minus(*o, row->recoil_from), row->recoil) / dot(row->recoil, row->recoil), 0.0f,
                      1.0f);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Punch extents

Vec2 punch_extent_with(moves::MoveId m, float stretch, float shift) {
    const moves::MoveDef d = moves::base_move_def(m);
    const std::uint8_t s = d.startup;
    const std::uint8_t e = static_cast<std::uint8_t>(d.startup + d.active);
    if (s >= e) return {};

    const anim::Clips& clips = rig().clips;
    const std::string_view clip = moves::clip(m);
    constexpr float NONE = std::numeric_limits<float>::max();
    float lx = NONE;
    float ly = NONE;
    for (std::uint8_t f = s; f < e; ++f) {
        const anim::Pose full = anim::sample(clips, clip, static_cast<float>(f));
        anim::Pose plain = full;
        plain.reach.clear();
        const std::vector<Segment> a = local_drawn(plain.angles, plain.limb_scales_with(stretch), {});
        const std::vector<Segment> b =
            local_drawn(full.angles, full.limb_scales_with(stretch), full.shoulder_shifts_with(shift));
        auto end_of = [&](const std::vector<Segment>& segs) -> const Vec2* {
            for (const Segment& seg : segs)
                if (seg.bone == d.strike_bone) return &seg.end;
            return nullptr;
        };
        const Vec2* pa = end_of(a);
        const Vec2* pb = end_of(b);
        if (!pa || !pb) continue;
        const float gx = pb->x - pa->x;
        const float gy = pa->y - pb->y;
        if (gx < lx) lx = gx;  // a NaN gain compares false and leaves the minimum
        if (gy < ly) ly = gy;
    }
    auto half_pixels = [&](float v) {
        if (v == NONE) return 0.0f;
        return fmath::round(std::max(v, 0.0f) * 2.0f) * 0.5f;
    };
    return {half_pixels(lx), half_pixels(ly)};
}

std::span<const PunchExtent> punch_extent_table() {
    static const std::array<PunchExtent, FIST_MOVES.size()> table = [] {
        std::array<PunchExtent, FIST_MOVES.size()> out{};
        for (std::size_t i = 0; i < FIST_MOVES.size(); ++i) {
            const Vec2 v = punch_extent_with(FIST_MOVES[i].move, 1.4f, 2.0f);
            out[i] = {FIST_MOVES[i].move, v.x, v.y};
        }
        return out;
    }();
    return table;
}

Vec2 punch_extent(moves::MoveId m) {
    if (!is_fist_move(m)) return {};  // no row: the table is not needed
    for (const PunchExtent& row : punch_extent_table())
        if (row.move == m) return {row.x, row.y};
    return {};
}

namespace detail {

static_assert([] {
    for (moves::MoveId m : moves::ALL)
        if (is_fist_move(m) && FIST_MOVES[FIST_SLOTS[moves::index(m)]].move != m) return false;
    return true;
}(), "each fist move has the slot of its row");

static_assert(sizeof(moves::MoveId) == 1, "a move id holds one byte");

std::array<moves::MoveDef, MOVE_ID_VALUES> build_base_defs() {
    std::array<moves::MoveDef, MOVE_ID_VALUES> out{};
    for (std::size_t i = 0; i < MOVE_ID_VALUES; ++i) out[i] = moves::base_move_def(static_cast<moves::MoveId>(i));
    return out;
}

std::array<moves::MoveDef, FIST_MOVES.size()> build_fist_defs() {
    std::array<moves::MoveDef, FIST_MOVES.size()> out{};
    for (std::size_t i = 0; i < FIST_MOVES.size(); ++i) {
        moves::MoveDef d = moves::base_move_def(FIST_MOVES[i].move);
        const Vec2 extent = punch_extent(FIST_MOVES[i].move);
        d.hitbox.w += extent.x;
        d.hitbox.h += extent.y;
        out[i] = d;
    }
    return out;
}

}  // namespace detail

}  // namespace rig
