// anim: reading clips, sampling poses, the punch and weapon stretch and the pose measures.
//
// Index of this file
//   [SECTION] Reading the clips text
//   [SECTION] Pose accessors and measures
//   [SECTION] Sampling
//   [SECTION] Punch and weapon stretch
//   [SECTION] Clip selection
//   [SECTION] Cross-fade lengths
//   [SECTION] The animation track and the guard stance
//   [SECTION] Poses of a track: blending and breathing
#include "sim/anim/anim.hpp"
#include "sim/base/fmath.hpp"
#include "sim/base/per_thread.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "sim/anim/rig.hpp"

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
    ClipsFile file = TRY(nota::read_text<ClipsFile>(clips_text, "clips.nota"));
    RestSkeleton skeleton = TRY(nota::read_text<RestSkeleton>(skeleton_text, "skeleton.nota"));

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
    BoneMap out;
    limb_scales_with(full, out);
    return out;
}

void Pose::limb_scales_with(float full, BoneMap& out) const {
    // Every squished bone, then the arm bones of each reach entry that are not squished (at most the
    // four of both arms). A bone's factor depends on its name alone, so the order of adding is free.
    out.clear();
    auto consider = [&](std::string_view b) {
        const float v = limb_scale_with(b, full);
        if (std::fabs(v - 1.0f) > 0.0001f) out.insert_or_assign(b, v);
    };
    for (const auto& [bone, s] : squish) consider(bone);
    std::array<std::string_view, 4> arms;
    std::size_t arm_count = 0;
    auto consider_arm = [&](std::string_view b) {
        if (squish.contains(b) || std::find(arms.begin(), arms.begin() + arm_count, b) != arms.begin() + arm_count)
            return;
        arms[arm_count++] = b;
        consider(b);
    };
    for (const auto& [bone, r] : reach) {
        if (bone == "arm_u_b") {
            consider_arm("arm_u_b");
            consider_arm("arm_l_b");
        } else {
            consider_arm("arm_u_f");
            consider_arm("arm_l_f");
        }
    }
}

ShiftMap Pose::shoulder_shifts_with(float distance) const {
    ShiftMap out;
    shoulder_shifts_with(distance, out);
    return out;
}

void Pose::shoulder_shifts_with(float distance, ShiftMap& out) const {
    out.clear();
    for (const auto& [bone, t] : reach) {
        if (!(t > 0.0001f)) continue;
        const std::string_view forearm = bone == "arm_u_b" ? "arm_l_b" : "arm_l_f";
        const float torso = angle("torso");
        const float upper = angle(bone);
        const float fore = angle(forearm);
        const float a1 = (torso + upper) * pose::DEG_TO_RAD;
        const float a2 = (torso + upper + fore) * pose::DEG_TO_RAD;
        const float vx = fmath::sin(a1) + fmath::sin(a2);
        const float vy = fmath::cos(a1) + fmath::cos(a2);
        const float h = fmath::hypot(vx, vy);
        const Vec2 dir = h > 0.001f ? Vec2{vx / h, vy / h} : Vec2{1.0f, 0.0f};
        const float k = std::fmin(t, 1.0f) * distance;
        out.insert_or_assign(bone, Vec2{k * dir.x, k * dir.y});
    }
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

// An empty list of entries to gather before they go into a pose's map in one batch. It is kept on
// each thread so that its room is reused from sample to sample; each use fills it and hands it to the
// map with no call in between that could take it too.
std::vector<BoneMap::value_type>& batch() {
    auto& entries = per_thread::kept<struct Batch, std::vector<BoneMap::value_type>>();
    entries.clear();
    return entries;
}

pose::Blend blend_at(const Clip& clip, float t) {
    auto& frames = per_thread::kept<struct KeyFrames, std::vector<float>>();  // its room kept from sample to sample
    frames.clear();
    for (const Key& k : clip.keys) frames.push_back(k.frame);
    return pose::key_blend(frames, t, clip.length, clip.looped);
}

// The first entry of each bone in a key's list (a later entry for the same bone is ignored, as
// `key_angle` ignores it). A long list is indexed by bone once, so that sampling a key of thousands of
// bones stays at n log n; a short one, as every built-in key is, is scanned.
struct FirstValues {
    static constexpr std::size_t SCAN = 24;
    std::span<const BoneValue> list;
    std::vector<const BoneValue*> sorted;  // empty while the list is short

    explicit FirstValues(std::span<const BoneValue> l) : list(l) {
        if (list.size() <= SCAN) return;
        sorted.reserve(list.size());
        for (const BoneValue& b : list) sorted.push_back(&b);
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const BoneValue* a, const BoneValue* b) { return a->bone < b->bone; });
        sorted.erase(std::unique(sorted.begin(), sorted.end(),
                                 [](const BoneValue* a, const BoneValue* b) { return a->bone == b->bone; }),
                     sorted.end());
    }

    const float* find(std::string_view bone) const {
        if (sorted.empty()) {
            for (const BoneValue& b : list)
                if (b.bone == bone) return &b.value;
            return nullptr;
        }
        auto it = std::lower_bound(sorted.begin(), sorted.end(), bone,
                                   [](const BoneValue* a, std::string_view b) { return a->bone < b; });
        return it != sorted.end() && (*it)->bone == bone ? &(*it)->value : nullptr;
    }
    float angle_or_rest(std::string_view bone, const BoneMap& rest) const {
        const float* v = find(bone);
        return v ? *v : entry_or(rest, bone, 0.0f);
    }
    float squish(std::string_view bone) const {
        const float* v = find(bone);
        return v ? *v : 1.0f;
    }
};

// The angle of each bone of a pose in a key, in the pose's order: the bone's first entry in the key's
// list, else its angle in the pose (the rest angle). A pose of the usual few dozen bones is held
// without allocating.
struct KeyAngles {
    static constexpr std::size_t KEPT = 48;
    std::array<float, KEPT> kept{};
    std::vector<float> more;
    std::span<float> angles;

    KeyAngles(const KeyAngles&) = delete;  // `angles` may point into `kept`
    KeyAngles& operator=(const KeyAngles&) = delete;

    explicit KeyAngles(const BoneMap& pose) {
        if (pose.size() <= KEPT) {
            angles = std::span<float>(kept.data(), pose.size());
        } else {
            more.resize(pose.size());
            angles = more;
        }
        for (std::size_t n = 0; const auto& entry : pose) angles[n++] = entry.second;
    }

    // Takes the entries of `list` (the last first, so that the first entry of a bone is the one kept);
    // whether every entry names a bone of the pose, whose places `where` finds.
    template <class Where>
    bool take(std::span<const BoneValue> list, const Where& where) {
        bool all = true;
        for (auto e = list.rbegin(); e != list.rend(); ++e) {
            const std::size_t at = where(e->bone);
            if (at == NONE) {
                all = false;
                continue;
            }
            angles[at] = e->value;
        }
        return all;
    }
    static constexpr std::size_t NONE = static_cast<std::size_t>(-1);
};

// The places of a pose's bones, found by comparing each name's length and first eight bytes as numbers
// before its bytes: a key names the same few bones again and again, and the binary search of the map
// compared their bytes several times for each. The names are hashed by those numbers into a table of
// places, so that a lookup compares one or two of them instead of passing over a few dozen. A pose of
// more bones than kept is searched in the map.
struct PosePlaces {
    static constexpr std::size_t KEPT = KeyAngles::KEPT;
    static constexpr std::size_t SLOTS = 128;  // a power of two, over twice KEPT: probes stay short
    static_assert(KEPT < 255 && SLOTS > 2 * KEPT && std::has_single_bit(SLOTS));
    std::array<std::uint64_t, KEPT> head{};
    std::array<std::size_t, KEPT> size{};
    std::array<std::uint8_t, SLOTS> slot{};  // the place + 1 of a bone hashed here, 0 for an empty slot
    const BoneMap& pose;

    // The first eight bytes of a name; of a shorter one, all of them. With the length, the number tells
    // a name of up to eight bytes from every other.
    static std::uint64_t head_of(std::string_view name) {
        const std::size_t n = name.size();
        const char* d = name.data();
        std::uint64_t h = 0;
        if (n >= 8) {
            std::memcpy(&h, d, 8);
        } else if (n >= 4) {
            std::uint32_t lo = 0, hi = 0;  // the first four and the last four, overlapping
            std::memcpy(&lo, d, 4);
            std::memcpy(&hi, d + n - 4, 4);
            h = lo | std::uint64_t{hi} << 32;
        } else {
            for (std::size_t i = 0; i < n; ++i) h |= std::uint64_t{static_cast<unsigned char>(d[i])} << (8 * i);
        }
        return h;
    }

    static std::size_t first_slot(std::uint64_t head, std::size_t size) {
        return static_cast<std::size_t>(((head ^ size) * 0x9E3779B97F4A7C15ull) >> 57);  // the top 7 bits
    }
    static_assert(SLOTS == 128);

    explicit PosePlaces(const BoneMap& p) : pose(p) {
        if (pose.size() > KEPT) return;
        for (std::size_t n = 0; const auto& entry : pose) {
            head[n] = head_of(entry.first);
            size[n] = entry.first.size();
            std::size_t s = first_slot(head[n], size[n]);
            while (slot[s] != 0) s = (s + 1) % SLOTS;
            slot[s] = static_cast<std::uint8_t>(n + 1);
            ++n;
        }
    }

    std::size_t operator()(std::string_view bone) const {
        if (pose.size() > KEPT) {
            const auto it = pose.find(bone);
            return it == pose.end() ? KeyAngles::NONE : static_cast<std::size_t>(it - pose.begin());
        }
        const std::uint64_t h = head_of(bone);
        for (std::size_t s = first_slot(h, bone.size()); slot[s] != 0; s = (s + 1) % SLOTS) {
            const std::size_t n = slot[s] - 1u;
            if (head[n] == h && size[n] == bone.size() &&
                (bone.size() <= 8 || flat_map::key_same((pose.begin() + static_cast<std::ptrdiff_t>(n))->first, bone)))
                return n;
        }
        return KeyAngles::NONE;
    }
};

// A clip name with the first move and the first weapon move, in value order, that play it.
struct ClipMoves {
    std::string_view clip;
    std::optional<moves::MoveId> any;
    std::optional<moves::MoveId> weapon;
};

// Every move clip with its moves, by name: the track asks at every change of clip.
const ClipMoves* clip_moves(std::string_view name) {
    static const std::vector<ClipMoves> table = [] {
        std::vector<ClipMoves> out;
        for (moves::MoveId m : moves::ALL) {
            const std::string_view c = moves::clip(m);
            auto it = std::find_if(out.begin(), out.end(), [c](const ClipMoves& e) { return e.clip == c; });
            if (it == out.end()) it = out.insert(out.end(), ClipMoves{c, m, std::nullopt});
            if (moves::is_weapon(m) && !it->weapon) it->weapon = m;
        }
        std::sort(out.begin(), out.end(), [](const ClipMoves& a, const ClipMoves& b) { return a.clip < b.clip; });
        return out;
    }();
    // `key_below` orders as the sort's `<` does, without a call for each comparison.
    const auto below = [](const ClipMoves& e, std::string_view n) { return flat_map::key_below(e.clip, n); };
    const auto it = std::lower_bound(table.begin(), table.end(), name, below);
    return it != table.end() && flat_map::key_same(it->clip, name) ? &*it : nullptr;
}

// The first move, in value order, that plays the clip of this name.
std::optional<moves::MoveId> move_of_clip(std::string_view name) {
    const ClipMoves* c = clip_moves(name);
    return c ? c->any : std::nullopt;
}

void add_punch_stretch(Pose& out, const Clips& clips, std::string_view name, float t);

}  // namespace

Pose sample_with(const Clips& clips, std::string_view name, float t, bool stretch) {
    Pose out;
    sample_with(clips, name, t, stretch, out);
    return out;
}

void sample_with(const Clips& clips, std::string_view name, float t, bool stretch, Pose& out) {
    out.angles = clips.rest;  // copied into the room the pose's map has, as are the entries below
    out.squish.clear();
    out.reach.clear();
    out.hip_dy = 0.0f;
    out.turn = false;
    const Clip* clip = clips.get(name);
    if (!clip || clip->keys.empty()) return;

    t = wrap_time(*clip, t);
    const pose::Blend b = blend_at(*clip, t);
    const Key& ki = clip->keys[b.i];
    const Key& kj = clip->keys[b.j];
    const float w = apply(ki.ease, b.factor);

    // Every bone of the rest pose and of either key gets its blended angle (a bone's value depends on
    // its name alone): the rest bones in place, the others added in one batch (a key may list
    // thousands of bones the rest pose lacks; one at a time, each would move the entries behind it).
    // The rest bones' angles in each key are found from the key's entries, each looked up in the pose.
    KeyAngles at_i(out.angles), at_j(out.angles);
    const PosePlaces places(out.angles);
    const bool all_rest = at_i.take(ki.bones, places) & at_j.take(kj.bones, places);
    for (std::size_t n = 0; auto& entry : out.angles) {
        const float ai = at_i.angles[n], aj = at_j.angles[n++];
        entry.second = ai + (aj - ai) * w;
    }
    if (!all_rest) {
        const FirstValues bones_i(ki.bones), bones_j(kj.bones);
        auto blended = [&](std::string_view bone) {
            const float ai = bones_i.angle_or_rest(bone, clips.rest);
            const float aj = bones_j.angle_or_rest(bone, clips.rest);
            return ai + (aj - ai) * w;
        };
        std::vector<BoneMap::value_type>& added = batch();
        for (const BoneValue& e : ki.bones)
            if (!out.angles.contains(e.bone)) added.emplace_back(e.bone, blended(e.bone));
        for (const BoneValue& e : kj.bones)
            if (!out.angles.contains(e.bone) && !bones_i.find(e.bone)) added.emplace_back(e.bone, blended(e.bone));
        out.angles.insert(std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    }

    const FirstValues squish_i(ki.squish), squish_j(kj.squish);
    std::vector<BoneMap::value_type>& squished = batch();
    auto blend_squish = [&](const std::string& bone) {
        const float si = squish_i.squish(bone);
        const float sj = squish_j.squish(bone);
        const float s = si + (sj - si) * w;
        if (std::fabs(s - 1.0f) > 0.001f) squished.emplace_back(bone, s);
    };
    for (const BoneValue& e : ki.squish) blend_squish(e.bone);
    for (const BoneValue& e : kj.squish)
        if (!squish_i.find(e.bone)) blend_squish(e.bone);
    out.squish.insert(std::make_move_iterator(squished.begin()), std::make_move_iterator(squished.end()));

    out.hip_dy = ki.hip_dy + (kj.hip_dy - ki.hip_dy) * w;
    out.turn = ki.turn;

    if (stretch) add_punch_stretch(out, clips, name, t);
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
        if (v > 0.0001f) out.reach.insert_or_assign(arm, v);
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

// ---------------------------------------------------------------------------------------------------
// [SECTION] Clip selection

namespace {

using fighter_state::FighterState;

// s(x) = x^2 (3 - 2x), for x in 0..1.
float smooth(float x) { return x * x * (3.0f - 2.0f * x); }

// The guard clip (idle) and walk-guard clip (walking) of a held item.
struct GuardClips {
    std::string_view guard;
    std::string_view walk_guard;
};

constexpr GuardClips UNARMED_GUARD{"guard", "walk_guard"};
constexpr GuardClips SWORD_GUARD{"guard_sword", "walk_guard_sword"};
constexpr GuardClips SABER_GUARD{"guard_saber", "walk_guard_saber"};
constexpr GuardClips TWIN_GUARD{"guard_twin", "walk_guard_twin"};
constexpr GuardClips THROW_GUARD{"guard_throw", "walk_guard_throw"};
constexpr GuardClips PISTOL_GUARD{"guard_pistol", "walk_guard_pistol"};
constexpr GuardClips RIFLE_GUARD{"guard_rifle", "walk_guard_rifle"};
constexpr GuardClips KNIFE_GUARD{"guard_knife", "walk_guard_knife"};
constexpr GuardClips CHUCKS_GUARD{"guard_chucks", "walk_guard_chucks"};
constexpr GuardClips POLE_GUARD{"guard_pole", "walk_guard_pole"};
constexpr GuardClips AXE_GUARD{"guard_axe", "walk_guard_axe"};
constexpr GuardClips SPEAR_GUARD{"guard_spear", "walk_guard_spear"};

// By item kind, in kind order.
constexpr std::array<GuardClips, items::ITEM_KIND_COUNT> GUARD_CLIPS = {
    SWORD_GUARD,   // Stick
    SWORD_GUARD,   // IronSword
    SWORD_GUARD,   // DiamondSword
    SABER_GUARD,   // Brightsaber
    THROW_GUARD,   // Stone
    PISTOL_GUARD,  // Pistol
    RIFLE_GUARD,   // Rifle
    RIFLE_GUARD,   // LaserRifle
    KNIFE_GUARD,   // Knife
    CHUCKS_GUARD,  // Nunchucks
    THROW_GUARD,   // Banana
    THROW_GUARD,   // Grenade
    THROW_GUARD,   // Boomerang
    SABER_GUARD,   // BrightsaberPlus
    SABER_GUARD,   // BrightsaberPlus2
    SWORD_GUARD,   // MagicSword
    SWORD_GUARD,   // Bat
    POLE_GUARD,    // LongStick
    AXE_GUARD,     // WarAxe
    TWIN_GUARD,    // BrightsaberPlus3
    SPEAR_GUARD,   // Spear
    SPEAR_GUARD,   // Halberd
    SPEAR_GUARD,   // Zweihander
    SWORD_GUARD,   // Crowbar
    SWORD_GUARD,   // Bottle
};
static_assert(GUARD_CLIPS.size() == items::ITEM_KIND_COUNT);

// The hit reaction clips by the track's `hit`.
constexpr std::array<std::string_view, 5> HIT_CLIPS = {"hit_high", "hit_body", "hit_low", "hit_launch", "hit_high"};

const GuardClips& guard_clips_of(std::optional<items::ItemKind> kind) {
    if (!kind) return UNARMED_GUARD;
    const auto i = static_cast<std::size_t>(*kind);
    return i < GUARD_CLIPS.size() ? GUARD_CLIPS[i] : UNARMED_GUARD;
}

const GuardClips& guard_clips(const std::optional<items::Held>& held) {
    return guard_clips_of(held ? std::optional(held->kind) : std::nullopt);
}

// A main clip alone.
Sel only(std::string_view clip, float time) { return Sel{clip, std::nullopt, 0.0f, 0.0f, time}; }

// A main clip with an overlay sampled at the same time.
Sel with_overlay(std::string_view clip, std::string_view overlay, float weight, float time) {
    return Sel{clip, overlay, time, weight, time};
}

}  // namespace

float Track::guard_weight() const { return smooth(std::fmin(static_cast<float>(guard) * 0.125f, 1.0f)); }

std::string_view guard_clip(std::optional<items::ItemKind> kind) { return guard_clips_of(kind).guard; }

Sel select(const Body& f) {
    const Track& t = f.track;
    const float weight = t.guard_weight();
    const GuardClips& g = guard_clips(f.held);
    const auto frame = static_cast<float>(f.frame);

    switch (f.state) {
        case FighterState::Idle: return with_overlay("idle", g.guard, weight, static_cast<float>(t.tick));
        case FighterState::Walk: return with_overlay("walk", g.walk_guard, weight, t.phase * 1.45f);
        case FighterState::Run: return only("run", t.phase * 0.62f);
        case FighterState::Air: {
            const std::string_view clip = f.vy > 0.6f ? (f.air_jumps != 0 ? "jump" : "double_jump") : "fall";
            return only(clip, static_cast<float>(t.air));
        }
        case FighterState::Attack: return only(moves::clip(static_cast<moves::MoveId>(f.state_arg)), frame);
        case FighterState::Block: return only("block", f.frame > 8 ? 0.0f : static_cast<float>(8 - f.frame));
        case FighterState::Dodge:
            return only(static_cast<float>(f.facing) * f.vx > 0.0f ? "dodge_fwd" : "dodge_back", frame);
        case FighterState::Hit:
            if (f.knockdown != 0) return only("tumble", static_cast<float>(t.tumbled));
            return only(HIT_CLIPS[std::min<std::size_t>(t.hit, HIT_CLIPS.size() - 1)], frame);
        case FighterState::Land:
            return only("land", frame * 6.0f / static_cast<float>(std::max<std::uint8_t>(f.state_arg, 1)));
        case FighterState::Fallen:
        case FighterState::Dead: return only("dead", 0.0f);
        case FighterState::Down:
            if (f.frame >= f.state_arg) return only("getup", static_cast<float>(f.frame - f.state_arg));
            return only("dead", 0.0f);
        case FighterState::JumpSquat: return only("jumpsquat", frame);
    }
    // A state value past the last one shows as standing.
    return with_overlay("idle", g.guard, weight, static_cast<float>(t.tick));
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Cross-fade lengths

namespace {

// How a row of the cross-fade table tests a clip name.
enum class ClipTest : std::uint8_t {
    Any,          // any name
    Named,        // one of `names`
    HitPrefix,    // a name beginning "hit_"
    MoveClip,     // the clip of one of the moves
    WeaponClip,   // the clip of one of the weapon moves
};

struct ClipMatch {
    ClipTest test = ClipTest::Any;
    std::span<const std::string_view> names;
};

// One row: entering a clip that matches `entered` from one that matches `left` fades over `ticks`;
// a `by_startup` row takes its length from the start-up of the weapon move that plays the entered clip.
struct BlendRule {
    ClipMatch entered;
    ClipMatch left;
    std::uint8_t ticks = 0;
    bool by_startup = false;
};

constexpr std::string_view DEAD[] = {"dead"};
constexpr std::string_view TUMBLE[] = {"tumble"};
constexpr std::string_view LAND[] = {"land"};
constexpr std::string_view JUMP[] = {"jump"};
constexpr std::string_view FALL[] = {"fall"};
constexpr std::string_view QUICK[] = {"getup", "block", "tumble", "jumpsquat", "dodge_fwd", "dodge_back", "double_jump"};
constexpr std::string_view RUN[] = {"run"};
constexpr std::string_view STAND[] = {"idle", "walk"};
constexpr std::string_view BLOCK[] = {"block"};
constexpr std::string_view GETUP[] = {"getup"};

constexpr ClipMatch ANY{};
constexpr ClipMatch HIT{ClipTest::HitPrefix, {}};
constexpr ClipMatch MOVE{ClipTest::MoveClip, {}};
constexpr ClipMatch WEAPON{ClipTest::WeaponClip, {}};
constexpr ClipMatch named(std::span<const std::string_view> names) { return {ClipTest::Named, names}; }

// The first matching row counts; the last row matches everything.
constexpr BlendRule BLEND_RULES[] = {
    {HIT, ANY, 1},
    {named(DEAD), named(TUMBLE), 2},
    {named(DEAD), ANY, 10},
    {named(LAND), ANY, 1},
    {named(JUMP), ANY, 2},
    {named(FALL), ANY, 7},
    {named(QUICK), ANY, 2},
    {WEAPON, MOVE, 0, true},
    {MOVE, MOVE, 2},
    {MOVE, ANY, 3},
    {named(RUN), ANY, 5},
    {named(STAND), MOVE, 6},
    {named(STAND), named(DEAD), 12},
    {named(STAND), named(BLOCK), 6},
    {named(STAND), named(GETUP), 3},
    {named(STAND), ANY, 5},
    {ANY, ANY, 4},
};
static_assert(std::size(BLEND_RULES) == 17);

// The first weapon move, in value order, that plays this clip.
std::optional<moves::MoveId> weapon_move_of_clip(std::string_view name) {
    const ClipMoves* c = clip_moves(name);
    return c ? c->weapon : std::nullopt;
}

bool matches(const ClipMatch& m, std::string_view name) {
    switch (m.test) {
        case ClipTest::Any: return true;
        case ClipTest::Named: return std::find(m.names.begin(), m.names.end(), name) != m.names.end();
        case ClipTest::HitPrefix: return name.starts_with("hit_");
        case ClipTest::MoveClip: return move_of_clip(name).has_value();
        case ClipTest::WeaponClip: return weapon_move_of_clip(name).has_value();
    }
    return false;
}

// The length a row gives for the clip entered.
std::uint8_t ticks_of(const BlendRule& rule, std::string_view entered) {
    if (!rule.by_startup) return rule.ticks;
    const int startup = rig::move_def(*weapon_move_of_clip(entered)).startup;
    return static_cast<std::uint8_t>(std::clamp(startup - 1, 2, 4));
}

// The rows whose tests a clip name passes: bit r of `entered` when row r's `entered` test, of `left`
// when its `left` test.
struct ClipRows {
    std::uint32_t entered = 0;
    std::uint32_t left = 0;
};
static_assert(std::size(BLEND_RULES) <= 32);

ClipRows rows_of(std::string_view name) {
    ClipRows r;
    for (std::size_t i = 0; i < std::size(BLEND_RULES); ++i) {
        if (matches(BLEND_RULES[i].entered, name)) r.entered |= std::uint32_t{1} << i;
        if (matches(BLEND_RULES[i].left, name)) r.left |= std::uint32_t{1} << i;
    }
    return r;
}

// `rows_of`, kept for the last names asked about on this thread (by their text, copied): a world's
// fighters change between a few dozen clips.
ClipRows kept_rows_of(std::string_view name) {
    struct Kept {
        std::string name;
        ClipRows rows;
    };
    auto& kept = per_thread::kept<struct KeptRows, std::array<Kept, 48>>();
    thread_local std::size_t used = 0;
    thread_local std::size_t next = 0;
    for (std::size_t i = 0; i < used; ++i)
        if (kept[i].name == name) return kept[i].rows;
    const ClipRows rows = rows_of(name);
    kept[next].name.assign(name);
    kept[next].rows = rows;
    next = (next + 1) % kept.size();
    used = std::max(used, next == 0 ? kept.size() : next);
    return rows;
}

}  // namespace

std::uint8_t blend_frames(const Sel& left, const Sel& entered) {
    // The first row both names pass; the last row passes every name.
    const std::uint32_t both = kept_rows_of(entered.clip).entered & kept_rows_of(left.clip).left;
    if (both == 0) return 4;
    return ticks_of(BLEND_RULES[static_cast<std::size_t>(std::countr_zero(both))], entered.clip);
}

std::uint8_t blend_frames_by_rows(const Sel& left, const Sel& entered) {
    for (const BlendRule& rule : BLEND_RULES)
        if (matches(rule.entered, entered.clip) && matches(rule.left, left.clip)) return ticks_of(rule, entered.clip);
    return 4;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] The animation track and the guard stance

namespace {

std::uint8_t up_to(std::uint8_t v, std::uint8_t cap) { return v < cap ? static_cast<std::uint8_t>(v + 1) : cap; }
std::uint8_t down_by(std::uint8_t v, std::uint8_t n) { return v > n ? static_cast<std::uint8_t>(v - n) : 0; }

bool walks_or_runs(const Body& f) {
    return f.state == FighterState::Walk || f.state == FighterState::Run;
}

// Out of breath: in the fight, standing, moving or blocking, and exhausted or low on stamina.
bool tired(const Body& f) {
    if (!f.present) return false;
    const bool calm = f.state == FighterState::Idle || walks_or_runs(f) || f.state == FighterState::Block;
    return calm && (f.exhausted || f.stamina < 0.25f * f.max_stamina);
}

}  // namespace

void track(const Body& f, Track& t) {
    const bool frozen = f.hit_stop != 0;
    if (!frozen) {
        ++t.tick;
        if (walks_or_runs(f) && f.on_ground) {
            t.phase += static_cast<float>(f.facing) * f.vx;
            if (std::fabs(t.phase) > 10000.0f) {
                t.phase = std::fmod(t.phase, 1000.0f);
                if (t.phase < 0.0f) t.phase += 1000.0f;
            }
            t.air = 0;
        } else if (f.on_ground) {
            t.air = 0;
        } else if (t.air < 65535) {
            ++t.air;
        }
        t.pant = tired(f) ? up_to(t.pant, 12) : down_by(t.pant, 1);
        t.tumbled = f.knockdown != 0 ? up_to(t.tumbled, 255) : 0;
    }

    const Sel next = select(f);
    if (next.clip != t.cur.clip) {
        t.blend = blend_frames(t.cur, next);
        t.prev = t.cur;
        t.since = 0;
    } else if (!frozen) {
        t.since = up_to(t.since, 255);
    }
    t.cur = next;
}

void update_stance(const Body& f, Track& t, std::optional<Vec2> foe) {
    if (!foe) {
        t.guard_up = false;
        t.back = 0;
        t.guard = down_by(t.guard, 1);
        return;
    }

    const float dx = std::fabs(foe->x);
    const float dy = std::fabs(foe->y);
    const float toward = foe->x < 0.0f ? -f.vx : f.vx;
    t.back = walks_or_runs(f) && toward < -0.3f ? up_to(t.back, 255) : down_by(t.back, 2);

    const bool near = dx < 46.0f && dy < 26.0f;
    const bool backing = t.back >= 10;
    bool wanted = false;
    if (dx > 58.0f) {
        t.guard_up = false;
    } else if (t.guard_up) {
        if ((backing && dx > 22.0f) || dy > 34.0f) t.guard_up = false;
        else wanted = true;
    } else if (near && (!backing || dx <= 22.0f)) {
        t.guard_up = true;
        wanted = true;
    }

    switch (f.state) {
        case FighterState::Attack:
        case FighterState::Block:
        case FighterState::Hit:
            t.guard_up = true;
            t.guard = up_to(t.guard, 8);
            break;
        case FighterState::Fallen:
        case FighterState::Dead:
        case FighterState::Down:
            t.guard_up = false;
            t.guard = down_by(t.guard, 1);
            break;
        default: t.guard = wanted ? up_to(t.guard, 8) : down_by(t.guard, 1); break;
    }
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Poses of a track: blending and breathing

namespace {

// A pose kept on each thread for the overlay of a selection or the previous selection of a track, so
// that its storage is reused from frame to frame.
struct KeptPose {
    Pose pose;
    bool lent = false;
};

KeptPose& kept_overlay() { return per_thread::kept<struct Overlay, KeptPose>(); }

KeptPose& kept_before() { return per_thread::kept<struct Before, KeptPose>(); }

// A kept pose lent for one call. Nothing that sampling calls poses a selection, so it is never lent
// twice; were it, the second borrower would get a pose of its own.
class Borrowed {
public:
    explicit Borrowed(KeptPose& kept) : kept_(kept.lent ? nullptr : &kept) {
        if (kept_ != nullptr) kept_->lent = true;
    }
    ~Borrowed() {
        if (kept_ != nullptr) kept_->lent = false;
    }
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;

    Pose& pose() { return kept_ != nullptr ? kept_->pose : own_; }

private:
    KeptPose* kept_;
    Pose own_;
};

}  // namespace

Pose sample_sel(const Clips& clips, const Sel& sel) {
    Pose out;
    sample_sel(clips, sel, out);
    return out;
}

void sample_sel(const Clips& clips, const Sel& sel, Pose& out) {
    sample_with(clips, sel.clip, sel.time, true, out);
    if (!sel.overlay || !(sel.weight > 0.001f)) return;
    Borrowed over(kept_overlay());
    sample_with(clips, *sel.overlay, sel.overlay_time, true, over.pose());
    blend_into(out, over.pose(), sel.weight);
    std::swap(out, over.pose());  // both keep their storage
}

Pose blend(const Pose& a, const Pose& b, float x) {
    Pose out = b;
    blend_into(a, out, x);
    return out;
}

void blend_into(const Pose& a, Pose& b, float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    auto mix = [x](float u, float v) { return u + (v - u) * x; };

    // The bones of both poses: those of b mixed in place, those only a has added in one batch. Both
    // maps ascend by bone, so each of a's bones is looked for in b from where the last was found (two
    // poses of the same rig have the same bones: one step each).
    std::vector<BoneMap::value_type>& only_a = batch();
    auto at = b.angles.begin();
    for (const auto& [bone, u] : a.angles) {
        while (at != b.angles.end() && flat_map::key_below(at->first, bone)) ++at;
        if (at != b.angles.end() && flat_map::key_same(at->first, bone)) at->second = mix(u, at->second);
        else only_a.emplace_back(bone, mix(u, u));
    }
    b.angles.insert(std::make_move_iterator(only_a.begin()), std::make_move_iterator(only_a.end()));

    // The squish and reach entries are worked out from both poses first, then replace b's.
    std::vector<BoneMap::value_type>& squished = batch();
    auto blend_squish = [&](const std::string& bone) {
        const float v = mix(entry_or(a.squish, bone, 1.0f), entry_or(b.squish, bone, 1.0f));
        if (std::fabs(v - 1.0f) > 0.001f) squished.emplace_back(bone, v);
    };
    for (const auto& [bone, v] : a.squish) blend_squish(bone);
    for (const auto& [bone, v] : b.squish)
        if (!a.squish.contains(bone)) blend_squish(bone);
    b.squish.clear();
    b.squish.insert(std::make_move_iterator(squished.begin()), std::make_move_iterator(squished.end()));

    std::vector<BoneMap::value_type>& reached = batch();
    auto blend_reach = [&](const std::string& bone) {
        const float v = mix(entry_or(a.reach, bone, 0.0f), entry_or(b.reach, bone, 0.0f));
        if (v > 0.0001f) reached.emplace_back(bone, v);
    };
    for (const auto& [bone, v] : a.reach) blend_reach(bone);
    for (const auto& [bone, v] : b.reach)
        if (!a.reach.contains(bone)) blend_reach(bone);
    b.reach.clear();
    b.reach.insert(std::make_move_iterator(reached.begin()), std::make_move_iterator(reached.end()));

    b.hip_dy = mix(a.hip_dy, b.hip_dy);
    b.turn = x < 0.5f ? a.turn : b.turn;
}

Pose pose_of(const Clips& clips, const Track& t) {
    Pose pose;
    pose_of(clips, t, pose);
    return pose;
}

void pose_of(const Clips& clips, const Track& t, Pose& out) {
    sample_sel(clips, t.cur, out);
    if (t.prev && t.since < t.blend) {
        Borrowed before(kept_before());
        sample_sel(clips, *t.prev, before.pose());
        const auto done = static_cast<std::uint8_t>(t.since + 1);
        const auto span = static_cast<std::uint8_t>(t.blend + 1);
        const float x = std::fmin(static_cast<float>(done) / static_cast<float>(span), 1.0f);
        blend_into(before.pose(), out, smooth(x));
    }
    pant(out, t.tick, t.pant);
}

void pant(Pose& pose, std::uint32_t tick, std::uint8_t level) {
    if (level == 0) return;
    const float c = static_cast<float>(tick) * 6.2831855f / 18.0f;
    const float d = fmath::sin(c);
    const float g = static_cast<float>(level) / 12.0f;
    pose.angles["torso"] += (2.5f * d - 5.0f) * g;
    pose.angles["head"] += (2.5f * fmath::sin(c + 0.7f) + 3.0f) * g;
    for (std::string_view arm : {"arm_u_f", "arm_u_b"})
        if (auto it = pose.angles.find(arm); it != pose.angles.end()) it->second -= 2.0f * g * d;
    pose.hip_dy += (d + 1.0f) * (-0.5f * g);
}

}  // namespace anim
