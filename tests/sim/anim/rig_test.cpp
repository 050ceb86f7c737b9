/*
 * Checks the rig from its texts to the hitboxes: parsing bones, parts and clips, placing every
 * bone from its parent, and measuring arms and punches on the placed result. Most tests use the
 * one shared rig of `rig::rig()`; the parsing and misplaced-bone tests build small rigs of their
 * own. Coordinates are in the rig frame, where the root joint is (0, 0) and y grows downward, so
 * the head ends at -19 and the legs at 14. The later sections build on the earlier ones, since
 * fist progress and punch extents come from sampled poses of the built-in clips.
 */
#include "sim/anim/rig.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "embedded.hpp"

namespace {

using rig::Segment;
using rig::Vec2;

// Tolerance 0 selects a comparison relative to the size of the numbers. Turned limbs need an
// absolute tolerance instead: a coordinate that should be 0 may come out as a tiny remainder,
// which a relative comparison rejects.
void expect_segment(const Segment& got, const Segment& want, float tolerance = 0.0f) {
    SCOPED_TRACE(want.bone);
    EXPECT_EQ(got.bone, want.bone);
    if (tolerance == 0.0f) {
        EXPECT_FLOAT_EQ(got.start.x, want.start.x);
        EXPECT_FLOAT_EQ(got.start.y, want.start.y);
        EXPECT_FLOAT_EQ(got.end.x, want.end.x);
        EXPECT_FLOAT_EQ(got.end.y, want.end.y);
    } else {
        EXPECT_NEAR(got.start.x, want.start.x, tolerance);
        EXPECT_NEAR(got.start.y, want.start.y, tolerance);
        EXPECT_NEAR(got.end.x, want.end.x, tolerance);
        EXPECT_NEAR(got.end.y, want.end.y, tolerance);
    }
}

// Returns a pointer into `segments`, or null when the bone has none. The callers dereference it
// unchecked, so they ask only for bones that are expected to be placed, and the vector must
// outlive the pointer.
const Segment* find(const std::vector<Segment>& segments, std::string_view bone) {
    for (const Segment& s : segments)
        if (s.bone == bone) return &s;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// The built-in rig

TEST(BuiltInRig, KeepsTheBonesThatHaveAPartInSkeletonOrder) {
    const rig::Rig& r = rig::rig();
    std::vector<std::string> ids;
    for (const rig::Bone& b : r.bones) ids.push_back(b.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"torso", "head", "arm_u_b", "arm_l_b", "leg_u_b", "leg_l_b", "leg_u_f",
                                             "leg_l_f", "arm_u_f", "arm_l_f"}));
    EXPECT_EQ(r.parts.size(), 6u);
    EXPECT_EQ(r.parts.at("forearm").rect, (rig::Rect{23, 9, 5, 8}));
    EXPECT_EQ(rig::find_pivot(r.parts.at("torso"), "hip_front"), (rig::IPoint{18, 13}));
    // The torso is the root: it has no parent, and the other bones hang on it directly or through
    // a chain.
    EXPECT_FALSE(r.bones[0].parent.has_value());
    EXPECT_EQ(r.bones[4].attach, "hip_front");
    EXPECT_EQ(r.clips.clips.size(), 122u);
    EXPECT_EQ(r.clips.rest.at("leg_u_b"), 12.0f);
    // A second call must return the same object, since references to it are kept.
    EXPECT_EQ(&rig::rig(), &r);
}

TEST(BuildRig, ReadsOnlyWhatTheKinematicsNeed) {
    // Struct names before the parentheses, fields the rig does not read, a bone whose part is missing
    // (optional or not), a part given twice.
    const char* named_skeleton = R"(
        (rest: [("torso", 5.0)], draw_order: ["torso"], bones: [
            Bone(id: "torso", part: "body", pivot: "hip", shade: 100),
            Bone(id: "hand", part: "hand", parent: Some("torso"), pivot: "p", attach: Some("a"), optional: true),
            Bone(id: "head", part: "skull", parent: Some("torso"), pivot: "p", attach: Some("a"), shade: 62),
            Bone(id: "arm", part: "body", parent: Some("torso"), pivot: "hip", attach: Some("hip"), optional: false),
        ]))";
    const char* named_layout = R"(LayoutFile(id: "x", atlas_size: (9, 9), parts: [
            Part(id: "body", rect: (0, 0, 9, 9), pivots: [("hip", (1, 1))], tip: Some(("hip", 2))),
            Part(id: "body", rect: (1, 2, 3, 4), pivots: [("hip", (2, 3)), ("hip", (5, 5))]),
        ]))";
    // The same skeleton without record names and without the fields the rig ignores. It also
    // leaves out `optional`, which must not change which bones are kept.
    const char* bare_skeleton = R"((rest: [], bones: [
            (id: "torso", part: "body", pivot: "hip"),
            (id: "hand", part: "hand", parent: Some("torso"), pivot: "p", attach: Some("a")),
            (id: "head", part: "skull", parent: Some("torso"), pivot: "p", attach: Some("a")),
            (id: "arm", part: "body", parent: Some("torso"), pivot: "hip", attach: Some("hip")),
        ]))";
    // Holds only the later of the two "body" parts, which is the one that has to win in the named
    // layout.
    const char* bare_layout = R"((parts: [(id: "body", rect: (1, 2, 3, 4), pivots: [("hip", (2, 3)), ("hip", (5, 5))])]))";
    const char* clips = "(clips: [])";

    auto named = rig::build(named_skeleton, named_layout, clips);
    auto bare = rig::build(bare_skeleton, bare_layout, clips);
    // The lines below dereference both results, so the test has to stop here if either build
    // failed.
    ASSERT_TRUE(named.has_value()) << named.error();
    ASSERT_TRUE(bare.has_value()) << bare.error();
    EXPECT_EQ(named->bones, bare->bones);
    EXPECT_EQ(named->parts, bare->parts);
    // Of the four bones, "hand" and "head" name parts that the layout does not have, so only
    // "torso" and "arm" remain.
    ASSERT_EQ(named->bones.size(), 2u);
    EXPECT_EQ(named->bones[0], (rig::Bone{"torso", "body", std::nullopt, "hip", std::nullopt}));
    EXPECT_EQ(named->bones[1].id, "arm");
    EXPECT_EQ(named->parts.at("body").rect, (rig::Rect{1, 2, 3, 4}));  // the later part of an id
    EXPECT_EQ(rig::find_pivot(named->parts.at("body"), "hip"), (rig::IPoint{2, 3}));  // the first pivot of a name
    // The clips text is empty, so this angle can only come from the `rest` list of the skeleton.
    EXPECT_EQ(named->clips.rest.at("torso"), 5.0f);
}

TEST(BuildRig, AFailureNamesTheTextThatFailed) {
    // Valid texts, of which each case replaces one, so the failure can be put down to the replaced
    // text.
    const std::string skeleton(embedded::skeleton_nota());
    const std::string layout(embedded::layout_humanoid_nota());
    const std::string clips(embedded::clips_nota());
    struct Case {
        const char* rule;
        std::string skeleton, layout, clips;
        // `prefix` is the start of the message, naming the text that failed; `contains` is a piece
        // of the reason found anywhere in it.
        std::string prefix, contains;
    };
    // Clip failures carry two names: the outer one is the clips step, and the quoted inner message
    // names the text it was reading. That is how the last case can start with clips.nota and then
    // blame skeleton.nota. That case puts its record name in front of the first parenthesis that
    // ends a line; were there none, `substr` would throw.
    const Case cases[] = {
        {"a bone without its pivot", R"((rest: [], bones: [(id: "torso", part: "torso")]))", layout, clips,
         "skeleton.nota: ", "missing field `pivot`"},
        {"a skeleton record of another name", "Skeleton(rest: [], bones: [])", layout, clips, "skeleton.nota: ",
         "struct SkeletonFile"},
        {"a bone record of another name", R"((rest: [], bones: [BoneDef(id: "a", part: "b", pivot: "c")]))",
         layout, clips, "skeleton.nota: ", "struct Bone"},
        {"a layout without parts", skeleton, R"((id: "humanoid_side"))", clips, "layout_humanoid.nota: ",
         "missing field `parts`"},
        {"a part record of another name", skeleton, R"((parts: [PartDef(id: "a", rect: (0, 0, 1, 1), pivots: [])]))",
         clips, "layout_humanoid.nota: ", "struct Part"},
        {"a rectangle of three numbers", skeleton, R"((parts: [(id: "a", rect: (0, 0, 1), pivots: [])]))", clips,
         "layout_humanoid.nota: ", "`rect`"},
        {"a broken clips text, quoted", skeleton, layout, "(clips: [(name: \"a\")])", "clips.nota: \"clips.nota: ",
         "missing field"},
        // The clips message in its debug form: a single quote stands as it is.
        {"a clips message with a single quote", skeleton, layout,
         "(clips: [(name: 'a', length: 4, looped: false, keys: [])])", "clips.nota: \"clips.nota: ", "char 'a'\""},
        // The skeleton readers accept the name, the rest angles do not: the clips fail on the skeleton text.
        {"a skeleton written as SkeletonFile", "SkeletonFile" + skeleton.substr(skeleton.find("(\n")), layout, clips,
         "clips.nota: \"skeleton.nota: ", "struct RestSkeleton"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        auto r = rig::build(c.skeleton, c.layout, c.clips);
        // An error message exists only when the build failed, so a success must stop the test
        // here.
        ASSERT_FALSE(r.has_value());
        EXPECT_TRUE(r.error().starts_with(c.prefix)) << r.error();
        EXPECT_NE(r.error().find(c.contains), std::string::npos) << r.error();
    }
}

// ---------------------------------------------------------------------------------------------------
// Forward kinematics

TEST(LocalDrawn, TheRestFrameOfTheBuiltInRig) {
    // Bones missing from the three maps take angle 0, scale 1 and no offset, so empty maps give
    // the rest frame.
    const auto segments = rig::local_drawn({}, {}, {});
    // A child starts at its attach point, which need not be its parent's end: the head starts at y
    // -9 although the torso ends at -11. The upper arm is 4 long, from -8 to -4, and the forearm
    // goes on from there for 6, to 2.
    const std::vector<Segment> want = {
        {"torso", {0, 0}, {0, -11}},     {"head", {0, -9}, {0, -19}},    {"arm_u_b", {-2, -8}, {-2, -4}},
        {"arm_l_b", {-2, -4}, {-2, 2}},  {"leg_u_b", {2, 0}, {2, 5}},    {"leg_l_b", {2, 5}, {2, 14}},
        {"leg_u_f", {-1, 0}, {-1, 5}},   {"leg_l_f", {-1, 5}, {-1, 14}}, {"arm_u_f", {-2, -8}, {-2, -4}},
        {"arm_l_f", {-2, -4}, {-2, 2}},
    };
    ASSERT_EQ(segments.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) expect_segment(segments[i], want[i]);
}

TEST(LocalDrawn, APositiveAngleSwingsALimbForward) {
    const auto segments = rig::local_drawn({{"arm_u_f", 90.0f}}, {}, {});
    // The upper arm's 4 pixels now point along +x, from -2 to 2. The forearm has no angle of its
    // own but inherits the 90 degrees, so its 6 pixels run on from 2 to 8.
    expect_segment(*find(segments, "arm_u_f"), {"arm_u_f", {-2, -8}, {2, -8}}, 1e-5f);
    expect_segment(*find(segments, "arm_l_f"), {"arm_l_f", {2, -8}, {8, -8}}, 1e-5f);
    expect_segment(*find(segments, "arm_u_b"), {"arm_u_b", {-2, -8}, {-2, -4}});  // the other arm stays

    // A child's world angle adds its parent's: the torso leaning back 180 degrees turns the head down.
    const auto flipped = rig::local_drawn({{"torso", 180.0f}}, {}, {});
    // The half turn about the hips takes the head's rest points (0, -9) and (0, -19) to (0, 9) and
    // (0, 19).
    expect_segment(*find(flipped, "head"), {"head", {0, 9}, {0, 19}}, 1e-5f);
}

TEST(LocalDrawn, ScalesAndOffsetsMoveJointsAndEnds) {
    const auto squished = rig::local({}, {{"arm_u_f", 1.25f}});
    // The upper arm grows from 4 to 4 * 1.25 = 5 and ends at -3. The forearm moves along with that
    // end but keeps its own length of 6, because a scale is not inherited.
    expect_segment(*find(squished, "arm_u_f"), {"arm_u_f", {-2, -8}, {-2, -3}});
    expect_segment(*find(squished, "arm_l_f"), {"arm_l_f", {-2, -3}, {-2, 3}});

    // `local` clamps the squish, `local_drawn` takes scales as they are.
    EXPECT_EQ(rig::local({}, {{"arm_u_f", 2.0f}}), rig::local_drawn({}, {{"arm_u_f", 1.25f}}, {}));
    EXPECT_EQ(rig::local({}, {{"leg_l_b", 0.1f}}), rig::local_drawn({}, {{"leg_l_b", 0.4f}}, {}));
    // Taken unclamped, the factor 2 makes the arm 8 long, from -8 to 0. The temporary vector lives
    // until the end of this statement, so the pointer from `find` is still valid while it is
    // compared.
    expect_segment(*find(rig::local_drawn({}, {{"arm_u_f", 2.0f}}, {}), "arm_u_f"), {"arm_u_f", {-2, -8}, {-2, 0}});

    // An offset moves a bone's joint and everything hanging on it; a root takes none.
    const auto shifted = rig::local_drawn({}, {}, {{"arm_u_b", {1, 2}}, {"torso", {5, 5}}});
    expect_segment(*find(shifted, "torso"), {"torso", {0, 0}, {0, -11}});
    // The joint moves from (-2, -8) by (1, 2) to (-1, -6), and the forearm below moves by the same
    // amount.
    expect_segment(*find(shifted, "arm_u_b"), {"arm_u_b", {-1, -6}, {-1, -2}});
    expect_segment(*find(shifted, "arm_l_b"), {"arm_l_b", {-1, -2}, {-1, 4}});
}

TEST(LocalDrawn, ABoneThatCannotBePlacedGetsNoSegmentNorDoItsDescendants) {
    rig::Rig r;
    // A bone reaches from its pivot to the last row of its part. The stick has 5 rows with the
    // pivot on row 0, so it is 4 long; the dot has a single row and so length 0.
    r.parts.emplace("stick", rig::Part{"stick", {0, 0, 1, 5}, {{"top", {0, 0}}, {"bottom", {0, 4}}}});
    r.parts.emplace("dot", rig::Part{"dot", {0, 0, 1, 1}, {{"top", {0, 0}}}});
    auto bone = [](std::string id, std::string part, std::optional<std::string> parent, std::string pivot,
                   std::optional<std::string> attach) {
        return rig::Bone{std::move(id), std::move(part), std::move(parent), std::move(pivot), std::move(attach)};
    };
    // Bones are placed in list order from parents already placed, so a bone listed before its
    // parent is lost together with its children. The other entries each break one more condition,
    // except "root", "late" and "point".
    r.bones = {
        bone("root", "stick", std::nullopt, "top", std::nullopt),
        bone("early", "stick", "late", "top", "bottom"),         // listed before its parent
        bone("early_child", "stick", "early", "top", "bottom"),
        bone("late", "stick", "root", "top", "bottom"),
        bone("loose", "stick", "root", "top", std::nullopt),     // a parent but no attach
        bone("loose_child", "stick", "loose", "top", "bottom"),
        bone("astray", "stick", "root", "top", "nowhere"),       // attach point not on the parent's part
        bone("unknown_part", "wing", "root", "top", "bottom"),
        bone("pivotless", "stick", "root", "nowhere", "bottom"),  // its own pivot is missing
        bone("point", "dot", "root", "top", "top"),              // far row on the pivot's row
    };
    const auto segments = rig::local_drawn(r, {}, {}, {});
    std::vector<std::string> ids;
    for (const Segment& s : segments) ids.push_back(s.bone);
    // "point" stays although it has no length: a zero-length bone can be placed, unlike one with a
    // missing pivot, part or attach point.
    EXPECT_EQ(ids, (std::vector<std::string>{"root", "late", "point"}));
    // Starts at the root's "bottom" point, row 4, and runs 4 further.
    expect_segment(*find(segments, "late"), {"late", {0, 4}, {0, 8}});
    expect_segment(*find(segments, "point"), {"point", {0, 0}, {0, 0}});
}

TEST(Spread, PlacesPointsAtTheMiddlesOfEqualStretches) {
    // The chain is 4 + 0 + 4 = 8 long. Four points take stretches of 2 with middles at 1, 3, 5 and
    // 7; the one at 5 lies 1 into "b", at (1, 4).
    const std::vector<Segment> chain = {
        {"a", {0, 0}, {0, 4}},
        {"z", {0, 4}, {0, 4}},  // zero length: stepped over
        {"b", {0, 4}, {4, 4}},
    };
    EXPECT_EQ(rig::spread(chain, 4), (std::vector<Vec2>{{0, 1}, {0, 3}, {1, 4}, {3, 4}}));
    // A single point sits at length 4, exactly where the segments meet.
    EXPECT_EQ(rig::spread(chain, 1), (std::vector<Vec2>{{0, 4}}));
    EXPECT_TRUE(rig::spread(chain, 0).empty());
    EXPECT_TRUE(rig::spread({}, 3).empty());
    // Segments without any length leave nothing to divide, so the result is empty even though
    // points were asked for.
    const std::vector<Segment> dots = {{"a", {1, 1}, {1, 1}}, {"b", {2, 2}, {2, 2}}};
    EXPECT_TRUE(rig::spread(dots, 3).empty());
}

TEST(ArmEnds, MeasureTheArmWithItsSquishButWithoutItsStretch) {
    anim::Pose p;
    // The upper arm's id stands for the whole arm: the result runs from the shoulder joint at y -8
    // to the end of the forearm at y 2, which gives the offset of 10 below.
    const auto rest = rig::arm_ends(p, "arm_u_b");
    ASSERT_TRUE(rest.has_value());
    EXPECT_EQ(*rest, (rig::ArmEnds{{-2, -8}, {-2, 2}}));
    EXPECT_EQ(rig::fist_offset(p, "arm_u_f"), (Vec2{0, 10}));

    p.reach = {{"arm_u_b", 1.0f}};
    // `reach` stretches the limb elsewhere but must leave this measure alone, so the result equals
    // the one taken at rest.
    EXPECT_EQ(rig::arm_ends(p, "arm_u_b"), rest);
    p.squish = {{"arm_l_b", 1.25f}};
    // The upper arm keeps its 4 and the forearm becomes 6 * 1.25 = 7.5, together 11.5.
    EXPECT_EQ(rig::fist_offset(p, "arm_u_b"), (Vec2{0, 11.5f}));

    // An unknown arm gives no value rather than a zero offset, which could be mistaken for a
    // measurement.
    EXPECT_FALSE(rig::arm_ends(p, "wing").has_value());
    EXPECT_FALSE(rig::fist_offset(p, "wing").has_value());
}

// ---------------------------------------------------------------------------------------------------
// Fist references and punch extents

TEST(FistRefs, ComeInIdOrderThenArmOrder) {
    const auto refs = rig::fist_refs();
    ASSERT_FALSE(refs.empty());
    // Maps a reference to twice its move id, plus 1 for the second arm of the move. The strict
    // comparison below therefore rejects duplicates as well as a wrong order.
    auto order = [](const rig::FistRef& r) {
        const auto arms = rig::punch_arms(r.move);
        return static_cast<std::size_t>(r.move) * 2 + static_cast<std::size_t>(arms[0] == r.arm ? 0 : 1);
    };
    for (std::size_t i = 1; i < refs.size(); ++i) EXPECT_LT(order(refs[i - 1]), order(refs[i])) << i;
    for (const rig::FistRef& r : refs) {
        SCOPED_TRACE(moves::name(r.move));
        const moves::MoveDef d = moves::base_move_def(r.move);
        EXPECT_TRUE(rig::is_fist_move(r.move));
        // The active window is taken from the base move record: it begins when the start-up ends
        // and lasts `active` frames.
        EXPECT_EQ(r.active_from, d.startup);
        EXPECT_EQ(r.active_until, d.startup + d.active);
        EXPECT_LT(r.wind_up_frame, r.active_from);
        // Both movements are at least 1.5 long, so neither the way out nor the way back can be a
        // zero vector.
        EXPECT_GE(std::hypot(r.extension.x, r.extension.y), 1.5f);
        EXPECT_GE(std::hypot(r.recoil.x, r.recoil.y), 1.5f);
        // `hold` is set for every referenced move except these two.
        EXPECT_EQ(r.hold, r.move != moves::MoveId::Flurry && r.move != moves::MoveId::MachPunch);
    }
    // The jab's wind-up is its key at frame 2, the last before its start-up at 4.
    ASSERT_EQ(refs[0].move, moves::MoveId::Jab);
    EXPECT_EQ(refs[0].arm, "arm_u_b");
    EXPECT_EQ(refs[0].wind_up_frame, 2.0f);
}

TEST(FistProgress, RunsFromTheWindUpToTheStrikeAndBack) {
    const anim::Clips& clips = rig::rig().clips;
    // No value means that the question does not apply: either the move is no fist move or the arm
    // is not one that it punches with.
    EXPECT_FALSE(rig::fist_progress({}, moves::MoveId::FrontKick, "arm_u_b", 5).has_value());
    EXPECT_FALSE(rig::fist_progress({}, moves::MoveId::Jab, "arm_u_f", 5).has_value());  // not its arm

    // The empty pose shows that before the wind-up and during the strike the time alone decides
    // the result, 0 or 1.
    EXPECT_EQ(rig::fist_progress({}, moves::MoveId::Jab, "arm_u_b", 1.5f), 0.0f);  // before the wind-up
    for (float t : {4.0f, 5.0f, 5.9f})
        EXPECT_EQ(rig::fist_progress({}, moves::MoveId::Jab, "arm_u_b", t), 1.0f) << t;  // held over the strike
    // Steps of 0.25 are exact in binary, so the loop reaches 16 without drift. Sampling the clip
    // at the same time as the query covers the way out, the strike and the way back.
    for (float t = 0; t <= 16; t += 0.25f) {
        const auto v = rig::fist_progress(anim::sample_plain(clips, "jab", t), moves::MoveId::Jab, "arm_u_b", t);
        ASSERT_TRUE(v.has_value()) << t;
        EXPECT_GE(*v, 0.0f) << t;
        EXPECT_LE(*v, 1.0f) << t;
    }
    // Back at the rest of frame 0 after the strike, the fist has returned.
    EXPECT_FLOAT_EQ(*rig::fist_progress(anim::sample_plain(clips, "jab", 16), moves::MoveId::Jab, "arm_u_b", 16),
                    0.0f);
    // Gives the plain number for the same question that `fist_progress` answers with an optional.
    EXPECT_EQ(anim::fist_reach({}, moves::MoveId::Jab, "arm_u_b", 5), 1.0f);
}

TEST(PunchExtent, TableRowsAreHalfPixelsAndNeverNegative) {
    const auto table = rig::punch_extent_table();
    // The rows follow the order of `FIST_MOVES`, which the loop relies on when it indexes both
    // with `i`; a different size has to stop the test first.
    ASSERT_EQ(table.size(), rig::FIST_MOVES.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const rig::PunchExtent& row = table[i];
        SCOPED_TRACE(moves::name(row.move));
        EXPECT_EQ(row.move, rig::FIST_MOVES[i].move);
        for (float v : {row.x, row.y}) {
            EXPECT_GE(v, 0.0f);
            // A multiple of one half becomes a whole number when doubled. Halves are exact in
            // binary, so no tolerance is needed.
            EXPECT_EQ(std::fmod(v * 2.0f, 1.0f), 0.0f) << v;
        }
        EXPECT_EQ(rig::punch_extent(row.move), (Vec2{row.x, row.y}));
    }
    // A move without a row has the extent (0, 0) rather than an error.
    EXPECT_EQ(rig::punch_extent(moves::MoveId::FrontKick), (Vec2{0, 0}));
    // The stretched and shifted punch reaches forward.
    EXPECT_GT(rig::punch_extent(moves::MoveId::Cross).x, 0.0f);
}

TEST(MoveDef, AddsThePunchExtentToTheHitboxOfFistMovesOnly) {
    for (moves::MoveId m : moves::ALL) {
        SCOPED_TRACE(moves::name(m));
        const moves::MoveDef base = moves::base_move_def(m);
        moves::MoveDef want = base;
        // The extent enlarges only the width and height; the rest of the record, including the
        // hitbox position, must stay as in the base record.
        if (rig::is_fist_move(m)) {
            const Vec2 e = rig::punch_extent(m);
            want.hitbox.w += e.x;
            want.hitbox.h += e.y;
        }
        EXPECT_EQ(rig::move_def(m), want);
    }
    // A value past the last move ("no move") gets the empty record, its own id kept.
    for (std::size_t i : {moves::MOVE_COUNT, std::size_t{200}, std::size_t{255}}) {
        SCOPED_TRACE(i);
        const auto m = static_cast<moves::MoveId>(i);
        // Ids past the last move must pass through both functions alike, with no extent added.
        EXPECT_EQ(rig::move_def(m), moves::base_move_def(m));
        EXPECT_EQ(rig::move_def(m).id, m);
    }
}

}  // namespace

namespace {

// The built-in rig's kinematics run from a plan worked out once and kept; any other rig is planned
// afresh. A copy of the built-in rig must place every bone alike, bit for bit, whatever the pose,
// stretch and shoulder shifts.
TEST(RigPlan, TheBuiltInRigsPlanPlacesEveryBoneAsAFreshWalkDoes) {
    const rig::Rig& built_in = rig::rig();
    // Equal in content but at another address, so the two calls below can differ only in how the
    // plan is obtained.
    const rig::Rig copy = built_in;
    std::size_t poses = 0;
    for (const auto& [name, clip] : built_in.clips.clips) {
        for (float t : {0.0f, 0.37f, 0.81f}) {
            const anim::Pose pose = anim::sample_with(built_in.clips, name, t, true);
            // Scales and shifts come from the sampled pose itself, so both rigs get the same
            // inputs, with whatever stretch the clip produces at that time.
            const anim::BoneMap scales = pose.limb_scales();
            const anim::ShiftMap shifts = pose.shoulder_shifts();
            EXPECT_EQ(rig::local_drawn(built_in, pose.angles, scales, shifts),
                      rig::local_drawn(copy, pose.angles, scales, shifts))
                << name << " at " << t;
            ++poses;
        }
    }
    // Guards against passing with nothing compared; the 122 built-in clips at three times each
    // give 366 poses.
    EXPECT_GT(poses, 30u);
}

}  // namespace
