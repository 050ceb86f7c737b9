#include "app/dev/clip_outlines.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/paint/atlas.hpp"
#include "sim/anim/rig.hpp"
#include "tests/support/shipped.hpp"

namespace {

using moves::MoveId;

const art::Assets& shipped() { return test_support::shipped_assets(); }

// The clip set with one move's clip made a copy of another's, stretched to its own length.
anim::Clips made_alike(MoveId model, MoveId copy) {
    anim::Clips clips = shipped().clips;
    const anim::Clip& from = *clips.get(moves::clip(model));
    anim::Clip& to = clips.clips.at(std::string(moves::clip(copy)));
    const float stretch = to.length / from.length;
    to.keys = from.keys;
    for (anim::Key& k : to.keys) k.frame *= stretch;
    return clips;
}

bool names(const std::vector<clip_outlines::Alike>& list, MoveId a, MoveId b) {
    return std::any_of(list.begin(), list.end(), [&](const clip_outlines::Alike& x) {
        return (x.a == a && x.b == b) || (x.a == b && x.b == a);
    });
}

TEST(ClipOutlines, ShippedMovesStayApartAtGameSize) {
    const std::vector<clip_outlines::Alike> list = clip_outlines::alike(shipped(), shipped().clips);
    for (const clip_outlines::Alike& a : list)
        ADD_FAILURE() << moves::clip(a.a) << " and " << moves::clip(a.b) << " overlap by " << a.overlap;
}

TEST(ClipOutlines, TwoMovesMadeAlikeAreCaught) {
    struct Case {
        MoveId model, copy;
    };
    const Case cases[] = {{MoveId::SwordChop, MoveId::SwordSlash}, {MoveId::KiBlast, MoveId::KiVolley},
                          {MoveId::Jab, MoveId::Cross}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(moves::clip(c.copy)) + " made like " + std::string(moves::clip(c.model)));
        const anim::Clips clips = made_alike(c.model, c.copy);
        EXPECT_GT(clip_outlines::mean_overlap(shipped(), clips, c.model, c.copy), clip_outlines::MOST_ALIKE);
        EXPECT_TRUE(names(clip_outlines::alike(shipped(), clips), c.model, c.copy));
    }
}

TEST(ClipOutlines, OutlinesAreDrawnWithTheMovesItemOnTheFloor) {
    // A spear jab reaches much further than a bare jab; both stand on the same floor row.
    const auto jab = clip_outlines::outline(shipped(), shipped().clips, MoveId::Jab, 5.0f);
    const auto spear = clip_outlines::outline(shipped(), shipped().clips, MoveId::SpearJab, 6.0f);
    ASSERT_EQ(jab.size(), 175u * 90u);
    auto right = [](const std::vector<std::uint8_t>& o) {
        int most = -1;
        for (std::size_t i = 0; i < o.size(); ++i)
            if (o[i]) most = std::max(most, static_cast<int>(i % 175));
        return most;
    };
    auto lowest = [](const std::vector<std::uint8_t>& o) {
        int row = -1;
        for (std::size_t i = 0; i < o.size(); ++i)
            if (o[i]) row = std::max(row, static_cast<int>(i / 175));
        return row;
    };
    EXPECT_GT(right(spear), right(jab) + 10);
    EXPECT_EQ(lowest(jab), 80);
    EXPECT_EQ(lowest(spear), 80);
}

// The clip set with one move's held item turned to hang straight down from the hand on every key: a
// long blade then runs down through the feet to the floor.
anim::Clips hung_down(MoveId m) {
    anim::Clips clips = shipped().clips;
    anim::Clip& clip = clips.clips.at(std::string(moves::clip(m)));
    for (anim::Key& k : clip.keys) {
        float above = 0.0f;
        anim::BoneValue* hand = nullptr;
        for (anim::BoneValue& b : k.bones) {
            if (b.bone == "torso" || b.bone == "arm_u_f" || b.bone == "arm_l_f") above += b.value;
            if (b.bone == "hand_f") hand = &b;
        }
        if (hand != nullptr) hand->value = -above;
    }
    return clips;
}

TEST(ClipOutlines, ShippedItemsStayOffTheFloor) {
    for (const clip_outlines::Floored& f : clip_outlines::floored(shipped(), shipped().clips))
        ADD_FAILURE() << moves::clip(f.move) << " brings its item down to the floor from frame " << f.frame << ", "
                      << f.worst << " pixels";
}

TEST(ClipOutlines, AnItemHungDownToTheFloorIsCaught) {
    struct Case {
        MoveId move;
        bool caught;  // a move made along the floor may bring its item down to it
    };
    const Case cases[] = {{MoveId::ZweiSpin, true}, {MoveId::SaberWhirl, true}, {MoveId::SpearJab, true},
                          {MoveId::SwordSweep, false}, {MoveId::PoleSwing, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(moves::name(c.move));
        const anim::Clips clips = hung_down(c.move);
        const auto list = clip_outlines::floored(shipped(), clips);
        const bool named = std::any_of(list.begin(), list.end(),
                                       [&](const clip_outlines::Floored& f) { return f.move == c.move; });
        EXPECT_EQ(named, c.caught);
        // Only the changed move is named.
        EXPECT_LE(list.size(), 1u);
    }
    // Bare-handed, at the guard's frame, nothing is drawn on the floor's last rows but the boots, which are
    // the figure's own.
    EXPECT_EQ(clip_outlines::on_floor(shipped(), shipped().clips, MoveId::Sweep, 0.0f), 0);
}

TEST(ClipOutlines, ItemOfAMove) {
    struct Case {
        MoveId move;
        std::optional<items::ItemKind> kind;
    };
    const Case cases[] = {
        {MoveId::Jab, std::nullopt},
        {MoveId::PistolShot, items::ItemKind::Pistol},
        {MoveId::RifleBlast, items::ItemKind::Rifle},
        {MoveId::StoneThrow, items::ItemKind::Stone},
        {MoveId::SpearThrow, items::ItemKind::Spear},
        {MoveId::SaberWhirl, items::ItemKind::BrightsaberPlus},  // the plain saber has no whirl
        {MoveId::ZweiSpin, items::ItemKind::Zweihander},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(moves::name(c.move));
        EXPECT_EQ(clip_outlines::kind_of(c.move), c.kind);
    }
}

TEST(ClipOutlines, AThrownSpearLeavesTheHandWhenLetGo) {
    // The world lets the spear go on the move's start-up frame. Past the active frames (the strike bone
    // no longer enlarged) the thrower is drawn as the bare figure; before the release, and with the
    // spear named as what is held, the spear shows.
    const anim::Clips& clips = shipped().clips;
    const moves::MoveDef d = rig::move_def(MoveId::SpearThrow);
    const float before = static_cast<float>(d.startup - 2), after = static_cast<float>(d.startup + d.active);
    const auto bare = [&](float t) { return clip_outlines::drawn(shipped(), clips, "spear_throw", std::nullopt, t); };
    EXPECT_EQ(clip_outlines::drawn(shipped(), clips, "spear_throw", MoveId::SpearThrow, after), bare(after));
    EXPECT_NE(clip_outlines::drawn(shipped(), clips, "spear_throw", MoveId::SpearThrow, before), bare(before));
    EXPECT_NE(clip_outlines::drawn(shipped(), clips, "spear_throw", MoveId::SpearThrow, after, items::ItemKind::Spear),
              bare(after));
}

TEST(ClipOutlines, TheChucksFreeStickSwingsThroughTheMove) {
    // Swung as the arena swings it, the free stick leaves the straight-down hang in every chucks move,
    // and is drawn where it swung to; in the spin and the sweep it whirls on by 48 degrees a frame
    // through the active frames.
    struct Case {
        MoveId move;
        bool whirls;
    };
    const Case cases[] = {{MoveId::NunWhip, false}, {MoveId::NunSpin, true}, {MoveId::NunSweep, true},
                          {MoveId::NunSmash, false}};
    const anim::Clips& clips = shipped().clips;
    for (const Case& c : cases) {
        SCOPED_TRACE(moves::name(c.move));
        const std::vector<float> swung = clip_outlines::swings(shipped(), clips, c.move);
        ASSERT_EQ(swung.size(), static_cast<std::size_t>(clips.get(moves::clip(c.move))->length) + 1);
        const auto most = std::max_element(swung.begin(), swung.end(),
                                           [](float a, float b) { return std::abs(a) < std::abs(b); });
        EXPECT_GT(std::abs(*most), 45.0f);
        const float t = static_cast<float>(most - swung.begin());
        const std::string_view clip = moves::clip(c.move);
        EXPECT_NE(clip_outlines::drawn(shipped(), clips, clip, c.move, t, std::nullopt, clip_outlines::BODY, *most),
                  clip_outlines::drawn(shipped(), clips, clip, c.move, t));
        if (!c.whirls) continue;
        const moves::MoveDef d = rig::move_def(c.move);
        for (std::int32_t f = d.startup; f < d.startup + d.active; ++f) {
            SCOPED_TRACE(f);
            EXPECT_NEAR(atlas::wrap_degrees(swung[static_cast<std::size_t>(f)] - swung[static_cast<std::size_t>(f - 1)]),
                        48.0f, 1e-3f);
        }
    }
}

TEST(ClipOutlines, OverlapIsSharedOverEither) {
    struct Case {
        std::vector<std::uint8_t> a, b;
        float want;
    };
    const Case cases[] = {
        {{1, 1, 0, 0}, {1, 1, 0, 0}, 1.0f},
        {{1, 1, 0, 0}, {0, 0, 1, 1}, 0.0f},
        {{1, 1, 1, 0}, {0, 1, 1, 1}, 0.5f},
        {{0, 0, 0, 0}, {0, 0, 0, 0}, 1.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(clip_outlines::overlap(c.a, c.b), c.want);
}

}  // namespace
