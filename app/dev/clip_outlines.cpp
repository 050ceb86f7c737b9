/*
 * Draws a move's clip through the figure composer, stands the picture on a fixed floor row and
 * reduces it to a mask of painted pixels, so that moves are compared by what they cover on screen.
 * `drawn` is the base: `outline` keeps only whether its alpha is set, while `on_floor` sets a
 * picture with the item against one without, and `floored` runs that over whole clips. `alike`
 * packs each outline into bits once before it compares the pairs; `mean_overlap` draws afresh for
 * a single pair. `swings` plays a clip from frame 0 and carries the swing along, giving angles
 * that `drawn` can take.
 */
#include "app/dev/clip_outlines.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>

#include "sim/anim/rig.hpp"
#include "app/paint/atlas.hpp"
#include "app/paint/figure.hpp"
#include "app/paint/held.hpp"
#include "app/paint/paint.hpp"
#include "sim/anim/pose.hpp"

namespace clip_outlines {

namespace {

using moves::MoveId;

// `drawn` copies the composer's rows with this width as the stride, so both numbers have to match
// the canvas the composer paints.
constexpr std::int32_t W = 175, H = 90;
constexpr std::int32_t FLOOR_ROW = 80;

// An outline as bits, for counting fast.
using Bits = std::vector<std::uint64_t>;

// Pixel i goes to bit i % 64 of word i / 64. The 15750 pixels of a canvas take 247 words; the
// spare bits of the last one stay 0 and so never count as painted.
Bits bits_of(const std::vector<std::uint8_t>& o) {
    Bits b((o.size() + 63) / 64, 0);
    for (std::size_t i = 0; i < o.size(); ++i)
        if (o[i]) b[i / 64] |= std::uint64_t{1} << (i % 64);
    return b;
}

float overlap_bits(const Bits& a, const Bits& b) {
    std::size_t both = 0, either = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        both += static_cast<std::size_t>(std::popcount(a[i] & b[i]));
        either += static_cast<std::size_t>(std::popcount(a[i] | b[i]));
    }
    // Two outlines that paint nothing count as equal, which also avoids 0 / 0. With 300 shared
    // pixels out of 400 painted in either, the result is 0.75.
    return either == 0 ? 1.0f : static_cast<float>(both) / static_cast<float>(either);
}

// The moves with a clip of their own in the set, each with the outlines of its samples.
std::map<MoveId, std::vector<Bits>> outlines_of(const art::Assets& assets, const anim::Clips& clips) {
    std::map<MoveId, std::vector<Bits>> out;
    std::map<std::string_view, MoveId> first;
    for (MoveId m : moves::ALL) {
        const std::string_view name = moves::clip(m);
        // Only the first move to name a clip is kept. A second move on the same clip would draw
        // much the same body and be reported as its double.
        if (clips.get(name) == nullptr || !first.emplace(name, m).second) continue;
        std::vector<Bits>& list = out[m];
        // The order of the samples matters: `alike` pairs entry k of one move with entry k of the
        // other.
        for (float t : sample_frames(m)) list.push_back(bits_of(outline(assets, clips, m, t)));
    }
    return out;
}

}  // namespace

std::optional<items::ItemKind> kind_of(MoveId m) {
    using items::ItemKind;
    switch (m) {
        case MoveId::PistolShot: return ItemKind::Pistol;
        case MoveId::RifleBlast: return ItemKind::Rifle;
        case MoveId::LaserBolt: return ItemKind::LaserRifle;
        case MoveId::StoneThrow: return ItemKind::Stone;
        case MoveId::SpearThrow: return ItemKind::Spear;
        default: break;
    }
    // Kinds are tried in the order of their numbers, so a move found in the combos of two kinds
    // gets the lower one.
    for (std::size_t i = 0; i < items::ITEM_KIND_COUNT; ++i) {
        const auto k = static_cast<ItemKind>(i);
        for (const items::Combo& c : items::combos(k))
            if (std::find(c.begin(), c.end(), m) != c.end()) return k;
    }
    return std::nullopt;
}

std::vector<float> sample_frames(MoveId m) {
    const moves::MoveDef d = rig::move_def(m);
    const float span = static_cast<float>(d.startup) + static_cast<float>(d.active) + 0.5f * static_cast<float>(d.recovery);
    std::vector<float> out;
    // Each sample sits in the middle of one of SAMPLES equal slices, so neither end of the span is
    // hit. With start-up 6, active 4 and recovery 12 the span is 16, and the 12 samples run from
    // about 0.67 to 15.33 in steps of 1.33.
    for (int k = 0; k < SAMPLES; ++k) out.push_back(span * (static_cast<float>(k) + 0.5f) / static_cast<float>(SAMPLES));
    return out;
}

std::vector<std::uint8_t> drawn(const art::Assets& assets, const anim::Clips& clips, std::string_view clip,
                                std::optional<MoveId> move, float t, std::optional<items::ItemKind> kind,
                                std::string_view body_name, float swing) {
    const auto body = assets.characters.find(body_name);
    if (body == assets.characters.end()) return {};
    const anim::Pose pose = anim::sample(clips, clip, t);
    std::optional<figure::Impact> impact;
    figure::HeldLook held;
    bool let_go = false;
    if (move) {
        const moves::MoveDef d = rig::move_def(*move);
        // The window is half open: with start-up 6 and active 4 the bone is enlarged from t = 6 up
        // to, but not at, t = 10.
        const bool active = t >= static_cast<float>(d.startup) && t < static_cast<float>(d.startup + d.active);
        impact = figure::Impact{std::string(pose::strike_bone(*move)), active ? 1.08f : 1.0f};
        held.move_id = static_cast<std::uint8_t>(moves::index(*move));
        // The world lets the spear go on the start-up frame and the hand is empty from then on.
        let_go = !kind && *move == MoveId::SpearThrow && t >= static_cast<float>(d.startup);
        // Filled in only after `let_go` is worked out, since that test asks whether the caller
        // named a kind. The other way round, a thrown spear would never leave the hand.
        if (!kind) kind = kind_of(*move);
    }
    if (kind && !let_go) {
        held.kind = static_cast<std::uint8_t>(*kind);
        held.in_hand = 4;
        held.charge = 3;
        held.bottle_broken = 0;
        held.swing = swing;
    }
    figure::Composer composer;
    const figure::Figure fig = composer.compose(assets, figure::Switches{}, body->second, pose, 1, impact, std::nullopt, held);
    const std::optional<std::int32_t> feet = fig.feet_row ? fig.feet_row : fig.bottom_row;
    // Moves the feet to the floor row and then up by the clip's lift: feet on row 70 with a
    // `hip_dy` of 5 give a shift of 5, so they land on row 75, five above the floor. A figure with
    // no row to stand on is left where it is.
    const std::int32_t shift = feet ? FLOOR_ROW - *feet - paint::nearest(pose.hip_dy) : 0;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(4 * W * H), 0);
    for (std::int32_t y = 0; y < H; ++y) {
        const std::int32_t to = y + shift;
        // Rows pushed off the canvas are dropped, and rows that receive nothing stay transparent.
        if (to < 0 || to >= H) continue;
        std::copy_n(fig.pixels.begin() + 4 * W * y, 4 * W, out.begin() + 4 * W * to);
    }
    return out;
}

std::vector<float> swings(const art::Assets& assets, const anim::Clips& clips, MoveId move, std::string_view body_name) {
    const auto body = assets.characters.find(body_name);
    const anim::Clip* clip = clips.get(moves::clip(move));
    if (body == assets.characters.end() || clip == nullptr) return {};
    std::vector<float> out;
    paint::Swing swing{0.0f, 0.0f};
    // Each step builds on the swing of the frame before, so the frames have to run from 0 without
    // gaps. A length of 20.5 gives frames 0 to 20.
    for (std::int32_t f = 0; f <= static_cast<std::int32_t>(clip->length); ++f) {
        const anim::Pose pose = anim::sample(clips, clip->name, static_cast<float>(f));
        const auto js = figure::joints(assets.skeleton.bones, body->second, pose, pose.limb_scales(), pose.shoulder_shifts());
        // Without a grip point the swing stays as it was, but its angle is still added below, so
        // that entry f of the result belongs to frame f.
        if (const auto grip = held::grip_point(body->second, js, pose)) swing = atlas::swing_step(swing, grip->angle, move, f);
        out.push_back(swing.angle);
    }
    return out;
}

std::vector<std::uint8_t> outline(const art::Assets& assets, const anim::Clips& clips, MoveId m, float t) {
    const std::vector<std::uint8_t> rgba = drawn(assets, clips, moves::clip(m), m, t);
    if (rgba.empty()) return {};
    std::vector<std::uint8_t> out(static_cast<std::size_t>(W * H), 0);
    // Any alpha above 0 counts, so a faint pixel weighs as much as a solid one.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = rgba[4 * i + 3] != 0 ? 1 : 0;
    return out;
}

int on_floor(const art::Assets& assets, const anim::Clips& clips, MoveId m, float t) {
    const std::string_view clip = moves::clip(m);
    const std::vector<std::uint8_t> with = drawn(assets, clips, clip, m, t);
    // With neither a move nor a kind the hand stays empty, which gives the picture to compare
    // against.
    const std::vector<std::uint8_t> bare = drawn(assets, clips, clip, std::nullopt, t);
    if (with.empty() || bare.empty()) return 0;
    // The item's pixels: painted where the bare figure paints nothing, or over it in another colour.
    int n = 0;
    // Starts at row 77: the four rows 77 to 80 end on the floor line, and the rest of the canvas
    // below it is counted too.
    for (std::int32_t y = FLOOR_ROW + 1 - FLOOR_ROWS; y < H; ++y)
        for (std::int32_t x = 0; x < W; ++x) {
            const std::size_t i = static_cast<std::size_t>(4 * (y * W + x));
            if (with[i + 3] == 0) continue;
            if (bare[i + 3] == 0 || with[i] != bare[i] || with[i + 1] != bare[i + 1] || with[i + 2] != bare[i + 2]) ++n;
        }
    return n;
}

std::vector<Floored> floored(const art::Assets& assets, const anim::Clips& clips) {
    std::vector<Floored> out;
    std::map<std::string_view, MoveId> first;
    for (MoveId m : moves::ALL) {
        const std::string_view name = moves::clip(m);
        const anim::Clip* clip = clips.get(name);
        // The clip is claimed before the item is looked up, so a later move on the same clip is
        // passed over even when the first one has no item.
        if (clip == nullptr || !first.emplace(name, m).second || !kind_of(m)) continue;
        if (std::find(ALONG_THE_FLOOR.begin(), ALONG_THE_FLOOR.end(), m) != ALONG_THE_FLOOR.end()) continue;
        std::optional<Floored> found;
        // Rounded up so that the end of a clip with a broken length is looked at as well: 20.5
        // gives frames 0 to 21.
        const int frames = static_cast<int>(std::ceil(clip->length));
        for (int f = 0; f <= frames; ++f) {
            const int n = on_floor(assets, clips, m, static_cast<float>(f));
            if (n <= MOST_ON_FLOOR) continue;
            // Keeps the first frame over the limit, while `worst` goes on growing. Counts of 3, 6,
            // 9 and 5 from frame 0 give frame 1 and worst 9.
            if (!found) found = Floored{m, f, 0};
            found->worst = std::max(found->worst, n);
        }
        if (found) out.push_back(*found);
    }
    return out;
}

float overlap(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    return overlap_bits(bits_of(a), bits_of(b));
}

float mean_overlap(const art::Assets& assets, const anim::Clips& clips, MoveId a, MoveId b) {
    const std::vector<float> ta = sample_frames(a), tb = sample_frames(b);
    float sum = 0.0f;
    // Samples are paired by their place in the move, not by frame number, so a quick move and a
    // slow one are compared at the same stage.
    for (int k = 0; k < SAMPLES; ++k)
        sum += overlap(outline(assets, clips, a, ta[static_cast<std::size_t>(k)]),
                       outline(assets, clips, b, tb[static_cast<std::size_t>(k)]));
    return sum / static_cast<float>(SAMPLES);
}

std::vector<Alike> alike(const art::Assets& assets, const anim::Clips& clips, float limit) {
    const auto all = outlines_of(assets, clips);
    std::vector<Alike> out;
    for (auto i = all.begin(); i != all.end(); ++i)
        for (auto j = std::next(i); j != all.end(); ++j) {
            float sum = 0.0f;
            for (int k = 0; k < SAMPLES; ++k)
                sum += overlap_bits(i->second[static_cast<std::size_t>(k)], j->second[static_cast<std::size_t>(k)]);
            const float mean = sum / static_cast<float>(SAMPLES);
            if (mean > limit) out.push_back({i->first, j->first, mean});
        }
    // Pairs with equal means keep the order of the map, so the list comes out the same on every
    // run.
    std::stable_sort(out.begin(), out.end(), [](const Alike& x, const Alike& y) { return x.overlap > y.overlap; });
    return out;
}

}  // namespace clip_outlines
