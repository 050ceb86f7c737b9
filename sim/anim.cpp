// anim: reading clips, sampling poses, the punch and weapon stretch and the pose measures.
//
// Index of this file
//   [SECTION] Reading the clips text
//   [SECTION] Pose accessors and measures
//   [SECTION] Sampling
//   [SECTION] Punch and weapon stretch
#include "sim/anim.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "sim/rig.hpp"

namespace {
constexpr std::string_view EASE_NAMES[] = {"Linear", "In", "Out", "InOut", "Hold"};
static_assert(std::size(EASE_NAMES) == static_cast<std::size_t>(anim::Ease::Hold) + 1);
}  // namespace

std::span<const std::string_view> nota::EnumInfo<anim::Ease>::names() { return EASE_NAMES; }

// ---------------------------------------------------------------------------------------------------
// [SECTION] Reading the clips text

namespace anim {
namespace {

// What the reader fills before a `Clips` is built.
struct ClipsFile {
    std::vector<Clip> clips;
};
// The skeleton text as far as the clips need it: its rest angles.
struct RestSkeleton {
    std::vector<BoneValue> rest;
};

constexpr std::string_view CLIPS_FILE_FIELDS[] = {"clips"};
constexpr std::string_view CLIP_FIELDS[] = {"name", "length", "looped", "keys"};
constexpr std::string_view KEY_FIELDS[] = {"frame", "hip_dy", "bones", "squish", "ease", "turn"};
constexpr std::string_view REST_FIELDS[] = {"rest"};

constexpr nota::RecordRules CLIPS_FILE_RULES{"struct ClipsFile", "ClipsFile", CLIPS_FILE_FIELDS};
constexpr nota::RecordRules CLIP_RULES{"struct Clip", "Clip", CLIP_FIELDS};
constexpr nota::RecordRules KEY_RULES{"struct Key", "Key", KEY_FIELDS};
constexpr nota::RecordRules REST_RULES{"struct RestSkeleton", "RestSkeleton", REST_FIELDS};

// Reads a whole text as one `T`.
template <class T>
Result<T> read_text(std::string_view text, std::string_view file) {
    auto tree = nota::parse(text);
    if (!tree) return with_prefix(file, tree.error());
    auto value = nota::read<T>(*tree);
    if (!value) return with_prefix(file, value.error());
    return value;
}

// Keys in ascending order of frame; keys of equal frame keep their order. A NaN frame (which the
// notation can express) sorts after every number, so the order stays well defined.
void sort_keys(std::vector<Key>& keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (std::isnan(a.frame)) return false;
        if (std::isnan(b.frame)) return true;
        return a.frame < b.frame;
    });
}

}  // namespace
}  // namespace anim

template <>
struct nota::Reader<anim::BoneValue> {
    // `("torso", -2.0)`
    static Result<anim::BoneValue> read(const Value& v) {
        auto [bone, value] = TRY(nota::read<std::pair<std::string, float>>(v));
        return anim::BoneValue{std::move(bone), value};
    }
};

template <>
struct nota::Reader<anim::Key> {
    static Result<anim::Key> read(const Value& v) {
        const Fields f = TRY(Fields::open(v, anim::KEY_RULES));
        anim::Key k;
        k.frame = TRY(f.req<float>("frame"));
        k.hip_dy = TRY(f.opt<float>("hip_dy", 0.0f));
        k.bones = TRY(f.opt<std::vector<anim::BoneValue>>("bones", {}));
        k.squish = TRY(f.opt<std::vector<anim::BoneValue>>("squish", {}));
        k.ease = TRY(f.opt<anim::Ease>("ease", anim::Ease::InOut));
        k.turn = TRY(f.opt<bool>("turn", false));
        return k;
    }
};

template <>
struct nota::Reader<anim::Clip> {
    static Result<anim::Clip> read(const Value& v) {
        const Fields f = TRY(Fields::open(v, anim::CLIP_RULES));
        anim::Clip c;
        c.name = TRY(f.req<std::string>("name"));
        c.length = TRY(f.req<float>("length"));
        c.looped = TRY(f.req<bool>("looped"));
        c.keys = TRY(f.req<std::vector<anim::Key>>("keys"));
        return c;
    }
};

template <>
struct nota::Reader<anim::ClipsFile> {
    static Result<anim::ClipsFile> read(const Value& v) {
        const Fields f = TRY(Fields::open(v, anim::CLIPS_FILE_RULES));
        return anim::ClipsFile{TRY(f.req<std::vector<anim::Clip>>("clips"))};
    }
};

template <>
struct nota::Reader<anim::RestSkeleton> {
    static Result<anim::RestSkeleton> read(const Value& v) {
        const Fields f = TRY(Fields::open(v, anim::REST_RULES));
        return anim::RestSkeleton{TRY(f.req<std::vector<anim::BoneValue>>("rest"))};
    }
};

namespace anim {

Result<Clips> Clips::parse(std::string_view clips_text, std::string_view skeleton_text) {
    ClipsFile file = TRY(read_text<ClipsFile>(clips_text, "clips.nota"));
    RestSkeleton skeleton = TRY(read_text<RestSkeleton>(skeleton_text, "skeleton.nota"));

    Clips out;
    for (Clip& clip : file.clips) {
        sort_keys(clip.keys);
        std::string name = clip.name;
        out.clips.insert_or_assign(std::move(name), std::move(clip));  // a later clip of a name wins
    }
    for (BoneValue& r : skeleton.rest) out.rest.insert_or_assign(std::move(r.bone), r.value);
    return out;
}

const Clip* Clips::get(std::string_view name) const {
    auto it = clips.find(name);
    return it == clips.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Pose accessors and measures

namespace {
float entry_or(const BoneMap& map, std::string_view bone, float def) {
    auto it = map.find(bone);
    return it == map.end() ? def : it->second;
}
}  // namespace

float Pose::angle(std::string_view bone) const { return entry_or(angles, bone, 0.0f); }
float Pose::reach_of(std::string_view bone) const { return entry_or(reach, bone, 0.0f); }
float Pose::squish_of(std::string_view bone) const { return entry_or(squish, bone, 1.0f); }

float Pose::limb_scale_with(std::string_view bone, float full) const {
    const float s = pose::clamp_squish(squish_of(bone));
    std::string_view upper;
    if (bone == "arm_u_b" || bone == "arm_l_b") upper = "arm_u_b";
    else if (bone == "arm_u_f" || bone == "arm_l_f") upper = "arm_u_f";
    else return s;
    const float r = std::clamp(reach_of(upper), 0.0f, 1.0f);
    return s * (1.0f + r * (full - 1.0f));
}

BoneMap Pose::limb_scales_with(float full) const {
    std::vector<std::string_view> bones;
    auto consider = [&](std::string_view b) {
        if (std::find(bones.begin(), bones.end(), b) == bones.end()) bones.push_back(b);
    };
    for (const auto& [bone, s] : squish) consider(bone);
    for (const auto& [bone, r] : reach) {
        if (bone == "arm_u_b") {
            consider("arm_u_b");
            consider("arm_l_b");
        } else {
            consider("arm_u_f");
            consider("arm_l_f");
        }
    }
    BoneMap out;
    for (std::string_view b : bones) {
        const float v = limb_scale_with(b, full);
        if (std::fabs(v - 1.0f) > 0.0001f) out.insert_or_assign(std::string(b), v);
    }
    return out;
}

ShiftMap Pose::shoulder_shifts_with(float distance) const {
    ShiftMap out;
    for (const auto& [bone, t] : reach) {
        if (!(t > 0.0001f)) continue;
        const std::string_view forearm = bone == "arm_u_b" ? "arm_l_b" : "arm_l_f";
        const float torso = angle("torso");
        const float upper = angle(bone);
        const float fore = angle(forearm);
        const float a1 = (torso + upper) * pose::DEG_TO_RAD;
        const float a2 = (torso + upper + fore) * pose::DEG_TO_RAD;
        const float vx = std::sin(a1) + std::sin(a2);
        const float vy = std::cos(a1) + std::cos(a2);
        const float h = std::hypot(vx, vy);
        const Vec2 dir = h > 0.001f ? Vec2{vx / h, vy / h} : Vec2{1.0f, 0.0f};
        const float k = std::fmin(t, 1.0f) * distance;
        out.insert_or_assign(bone, Vec2{k * dir.x, k * dir.y});
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Sampling

float apply(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::In: return t * t;
        case Ease::Out: return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOut: return t * t * (3.0f - 2.0f * t);
        case Ease::Hold: return 0.0f;
    }
    return t;
}

float key_angle(std::span<const BoneValue> bones, std::string_view bone, const BoneMap& rest) {
    for (const BoneValue& b : bones)
        if (b.bone == bone) return b.value;
    return entry_or(rest, bone, 0.0f);
}

namespace {

// A looped clip's time wrapped into 0..length.
float wrap_time(const Clip& clip, float t) {
    if (clip.looped && clip.length > 0.0f) {
        t = std::fmod(t, clip.length);
        if (t < 0.0f) t += clip.length;
    }
    return t;
}

pose::Blend blend_at(const Clip& clip, float t) {
    std::vector<float> frames;
    frames.reserve(clip.keys.size());
    for (const Key& k : clip.keys) frames.push_back(k.frame);
    return pose::key_blend(frames, t, clip.length, clip.looped);
}

float squish_in(const Key& key, std::string_view bone) {
    for (const BoneValue& s : key.squish)
        if (s.bone == bone) return s.value;
    return 1.0f;
}

// The first move, in value order, that plays the clip of this name.
std::optional<moves::MoveId> move_of_clip(std::string_view name) {
    for (moves::MoveId m : moves::ALL)
        if (moves::clip(m) == name) return m;
    return std::nullopt;
}

void add_punch_stretch(Pose& out, const Clips& clips, std::string_view name, float t);

}  // namespace

Pose sample_with(const Clips& clips, std::string_view name, float t, bool stretch) {
    Pose out;
    out.angles = clips.rest;
    const Clip* clip = clips.get(name);
    if (!clip || clip->keys.empty()) return out;

    t = wrap_time(*clip, t);
    const pose::Blend b = blend_at(*clip, t);
    const Key& ki = clip->keys[b.i];
    const Key& kj = clip->keys[b.j];
    const float w = apply(ki.ease, b.factor);

    auto blend_angle = [&](const std::string& bone) {
        const float ai = key_angle(ki.bones, bone, clips.rest);
        const float aj = key_angle(kj.bones, bone, clips.rest);
        out.angles.insert_or_assign(bone, ai + (aj - ai) * w);
    };
    for (const auto& [bone, a] : clips.rest) blend_angle(bone);
    for (const BoneValue& e : ki.bones) blend_angle(e.bone);
    for (const BoneValue& e : kj.bones) blend_angle(e.bone);

    auto blend_squish = [&](const std::string& bone) {
        const float si = squish_in(ki, bone);
        const float sj = squish_in(kj, bone);
        const float s = si + (sj - si) * w;
        if (std::fabs(s - 1.0f) > 0.001f) out.squish.insert_or_assign(bone, s);
    };
    for (const BoneValue& e : ki.squish) blend_squish(e.bone);
    for (const BoneValue& e : kj.squish) blend_squish(e.bone);

    out.hip_dy = ki.hip_dy + (kj.hip_dy - ki.hip_dy) * w;
    out.turn = ki.turn;

    if (stretch) add_punch_stretch(out, clips, name, t);
    return out;
}

Pose sample_plain(const Clips& clips, std::string_view name, float t) { return sample_with(clips, name, t, false); }

Pose sample(const Clips& clips, std::string_view name, float t) { return sample_with(clips, name, t, true); }

float reach_stretch(float x) { return 1.0f + (1.4f - 1.0f) * std::clamp(x, 0.0f, 1.0f); }

float reach_stretch_with(float x, float full) { return 1.0f + (full - 1.0f) * std::clamp(x, 0.0f, 1.0f); }

// ---------------------------------------------------------------------------------------------------
// [SECTION] Punch and weapon stretch

namespace {

// The forearm of an upper arm.
std::string_view forearm_of(std::string_view arm) { return arm == "arm_u_b" ? "arm_l_b" : "arm_l_f"; }

// Whether a forearm angle holds the elbow straight (within 20 degrees, at any number of whole turns).
bool elbow_straight(float a) {
    float x = std::fmod(a + 180.0f, 360.0f);
    if (x < 0.0f) x += 360.0f;
    return std::fabs(x - 180.0f) <= 20.0f;
}

// The blend, between the keys around `t`, of a mark that each key carries or not (1 or 0).
template <class Marked>
float marked_blend(const Clip& clip, float t, Marked marked) {
    if (clip.keys.empty()) return 0.0f;
    t = wrap_time(clip, t);
    const pose::Blend b = blend_at(clip, t);
    const Key& ki = clip.keys[b.i];
    const Key& kj = clip.keys[b.j];
    const float e = apply(ki.ease, b.factor);
    const float pi = marked(ki) ? 1.0f : 0.0f;
    const float pj = marked(kj) ? 1.0f : 0.0f;
    return pi + (pj - pi) * e;
}

// Whether a key lies within the move's active frames (with a margin of 0.001 at both ends).
bool in_active(const Key& key, const moves::MoveDef& d) {
    const float from = static_cast<float>(d.startup) - 0.001f;
    const float until = static_cast<float>(static_cast<std::uint8_t>(d.startup + d.active)) + 0.001f;
    return key.frame >= from && key.frame <= until;
}

void add_punch_stretch(Pose& out, const Clips& clips, std::string_view name, float t) {
    const std::optional<moves::MoveId> move = move_of_clip(name);
    if (!move || !rig::is_fist_move(*move)) return;
    const bool from_keys = KEY_REACH_PREVIEW.load(std::memory_order_relaxed);
    for (std::string_view arm : rig::punch_arms(*move)) {
        float v = 0.0f;
        if (from_keys) {
            v = punch_reach(clips, name, t, arm);
        } else if (std::optional<float> p = rig::fist_progress(out, *move, arm, t)) {
            v = *p;
        } else {
            v = punch_reach(clips, name, t, arm);
        }
        if (v > 0.0001f) out.reach.insert_or_assign(std::string(arm), v);
    }
}

}  // namespace

float punch_reach(const Clips& clips, std::string_view name, float t, std::string_view arm) {
    const std::optional<moves::MoveId> move = move_of_clip(name);
    if (!move || !rig::is_fist_move(*move)) return 0.0f;
    const auto arms = rig::punch_arms(*move);
    if (std::find(arms.begin(), arms.end(), arm) == arms.end()) return 0.0f;
    const Clip* clip = clips.get(name);
    if (!clip) return 0.0f;

    const moves::MoveDef d = moves::base_move_def(*move);
    const bool needs_straight = *move == moves::MoveId::Flurry || *move == moves::MoveId::MachPunch;
    const std::string_view forearm = forearm_of(arm);
    return marked_blend(*clip, t, [&](const Key& k) {
        if (!in_active(k, d)) return false;
        return !needs_straight || elbow_straight(key_angle(k.bones, forearm, clips.rest));
    });
}

std::optional<float> fist_reach(const Pose& pose, moves::MoveId move, std::string_view arm, float t) {
    return rig::fist_progress(pose, move, arm, t);
}

void set_key_reach_preview(bool on) { KEY_REACH_PREVIEW.store(on, std::memory_order_relaxed); }

float weapon_arm_reach(const Clips& clips, std::string_view name, float t) {
    const std::optional<moves::MoveId> move = move_of_clip(name);
    if (!move) return 0.0f;
    const Clip* clip = clips.get(name);
    if (!clip) return 0.0f;
    const moves::MoveDef d = moves::base_move_def(*move);
    return marked_blend(*clip, t, [&](const Key& k) { return in_active(k, d); });
}

void add_weapon_reach(Pose& pose, const Clips& clips, std::string_view name, float t) {
    const float v = weapon_arm_reach(clips, name, t);
    if (v > 0.0001f) pose.reach.insert_or_assign("arm_u_f", v);
}

}  // namespace anim
