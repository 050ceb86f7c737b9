/*
 * Checks that clip and skeleton texts become an anim::Clips, and that sampling its keys at a time
 * gives the right pose, arm stretch, limb lengths and shoulder shifts. Some tests parse small
 * texts or build clips in code so that the expected numbers can be worked out by hand; others read
 * the built-in clips, so their expectations change with that data. Parsing tests come first, then
 * plain sampling, then the punch and weapon reach added to a pose, then the measures read from it.
 * The tests share no fixture, but the key reach preview switch is global and must be off again
 * when its test ends. The last test runs the sampling and the limb lookups on short-lived threads
 * and compares them with the main thread's results.
 */
#include "sim/anim/anim.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "embedded.hpp"
#include "sim/anim/rig.hpp"
#include "sim/world/fighter.hpp"

namespace {

const char* const REST = R"((rest: [("torso", 1.0), ("arm_l_b", 15.0), ("arm_l_f", 10.0)]))";

// The error is streamed only when the expectation fails, so r.error() is not touched on success.
// The expectation does not stop the test: a failed parse hands back empty Clips, which is why
// callers assert that get() is not null before they read a clip.
anim::Clips parsed(const std::string& clips, const char* skeleton = REST) {
    auto r = anim::Clips::parse(clips, skeleton);
    EXPECT_TRUE(r.has_value()) << r.error();
    return r ? *r : anim::Clips{};
}

const anim::Clips& builtin() { return rig::rig().clips; }

// ---------------------------------------------------------------------------------------------------
// Reading

TEST(ClipsParse, EveryNotationErrorNamesTheTextItCameFrom) {
    // The prefix must open the message and so tells which of the two texts was at fault; the
    // contained text may stand anywhere after it.
    struct Case {
        const char* rule;
        std::string clips;
        std::string skeleton;
        std::string prefix;
        std::string contains;
    };
    // A complete clip record, so that with Key written in front of it the record name is the one
    // thing wrong in the text.
    const std::string ok_clip = R"((name: "a", length: 4, looped: false, keys: []))";
    const Case cases[] = {
        {"a syntax error", "(clips: [", REST, "clips.nota: 1:", "expected"},
        {"a missing clip field", R"((clips: [(name: "a", length: 4, keys: [])]))", REST, "clips.nota: ",
         "missing field `looped`"},
        {"a missing key frame", R"((clips: [(name: "a", length: 4, looped: true, keys: [(hip_dy: 1)])]))", REST,
         "clips.nota: ", "missing field `frame`"},
        {"a missing clips list", "()", REST, "clips.nota: ", "missing field `clips`"},
        {"a field given twice", R"((clips: [(name: "a", name: "b", length: 4, looped: false, keys: [])]))", REST,
         "clips.nota: ", "duplicate field `name`"},
        {"a wrong top-level record name", "Clipz(clips: [])", REST, "clips.nota: ", "struct ClipsFile"},
        {"a wrong clip record name", "(clips: [Key" + ok_clip + "])", REST, "clips.nota: ", "struct Clip"},
        {"an unknown ease", R"((clips: [(name: "a", length: 4, looped: false, keys: [(frame: 0, ease: Snap)])]))",
         REST, "clips.nota: ", "`Snap`"},
        {"a value of the wrong type", R"((clips: [(name: "a", length: "4", looped: false, keys: [])]))", REST,
         "clips.nota: ", "`length`"},
        {"trailing text", "(clips: []) x", REST, "clips.nota: 1:", ""},
        {"the clips text fails first, the skeleton text is then not read", "(", "(", "clips.nota: ", ""},
        {"a skeleton text without rest angles", "(clips: [])", "(bones: [])", "skeleton.nota: ",
         "missing field `rest`"},
        {"a skeleton record named for the skeleton readers", "(clips: [])", "SkeletonFile(rest: [])",
         "skeleton.nota: ", "struct RestSkeleton"},
        {"a skeleton syntax error", "(clips: [])", "(rest: [(\"torso\" 1.0)])", "skeleton.nota: 1:", ""},
        {"a rest entry that is no pair", "(clips: [])", "(rest: [(\"torso\", 1.0, 2.0)])", "skeleton.nota: ",
         "tuple"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        auto r = anim::Clips::parse(c.clips, c.skeleton);
        // Fatal on purpose: a text that parses has no error for the next two lines to read.
        ASSERT_FALSE(r.has_value());
        EXPECT_TRUE(r.error().starts_with(c.prefix)) << r.error();
        EXPECT_NE(r.error().find(c.contains), std::string::npos) << r.error();
    }
}

TEST(ClipsParse, ASyntaxErrorCarriesTheReadersTextUnchanged) {
    // The stray comma sits on the second line, and the expected message is taken from nota::parse
    // itself. The clip reader may therefore add only its file prefix, and a rewording in the text
    // reader does not break the test.
    const std::string text = "(clips: [\n  (name: 3,, )])";
    auto r = anim::Clips::parse(text, REST);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "clips.nota: " + nota::parse(text).error());
}

TEST(ClipsParse, AnUnknownEaseListsTheFiveEasesInOrder) {
    auto r = anim::Clips::parse(R"((clips: [(name: "a", length: 4, looped: false, keys: [(frame: 0, ease: Snap)])]))",
                                REST);
    ASSERT_FALSE(r.has_value());
    const std::string& m = r.error();
    // Each search starts just past the previous hit, so a name found out of order fails. The
    // backticks are part of the searched text: without them In and Out would also match inside
    // InOut.
    std::size_t at = 0;
    for (const char* name : {"`Linear`", "`In`", "`Out`", "`InOut`", "`Hold`"}) {
        const std::size_t found = m.find(name, at);
        ASSERT_NE(found, std::string::npos) << name << " in " << m;
        at = found + 1;
    }
}

// The frame is the one field a key must give. The frame is 2 rather than 0 so that a value that
// was read cannot be mistaken for a default.
TEST(ClipsParse, AKeyGivingOnlyItsFrameTakesTheDefaults) {
    const anim::Clips c = parsed(R"((clips: [(name: "a", length: 4, looped: false, keys: [(frame: 2)])]))");
    ASSERT_NE(c.get("a"), nullptr);
    ASSERT_EQ(c.get("a")->keys.size(), 1u);
    const anim::Key& k = c.get("a")->keys[0];
    EXPECT_EQ(k.frame, 2.0f);
    EXPECT_TRUE(k.bones.empty());
    EXPECT_TRUE(k.squish.empty());
    EXPECT_EQ(k.hip_dy, 0.0f);
    EXPECT_EQ(k.ease, anim::Ease::InOut);
    EXPECT_FALSE(k.turn);
}

// The hip_dy values only tag the keys. The three keys at frame 4 carry 1, 2 and 3 in text order
// and must come out that way, which needs a stable sort; the key at 8 is written first and must
// end up last.
TEST(ClipsParse, KeysAreSortedByFrameKeepingTheOrderOfEqualFrames) {
    const anim::Clips c = parsed(R"((clips: [(name: "a", length: 8, looped: false, keys: [
        (frame: 8), (frame: 4, hip_dy: 1), (frame: 0), (frame: 4, hip_dy: 2), (frame: 4, hip_dy: 3)])]))");
    const anim::Clip* clip = c.get("a");
    ASSERT_NE(clip, nullptr);
    std::vector<std::pair<float, float>> got;
    for (const anim::Key& k : clip->keys) got.emplace_back(k.frame, k.hip_dy);
    const std::vector<std::pair<float, float>> want = {{0, 0}, {4, 1}, {4, 2}, {4, 3}, {8, 0}};
    EXPECT_EQ(got, want);
}

// A repeated field within one record is an error, but a repeated name in a list is not: the later
// entry replaces the earlier one whole. Both length and looped differ between the two clips, so a
// merge of them would show. The skeleton's further lists are skipped.
TEST(ClipsParse, ALaterClipOfANameAndALaterRestAngleWin) {
    const anim::Clips c = parsed(R"((clips: [
        (name: "jab", length: 1, looped: false, keys: []),
        (name: "jab", length: 2, looped: true, keys: []),
    ]))",
                                 R"((rest: [("torso", 1.0), ("torso", -3.0)], bones: [], draw_order: []))");
    ASSERT_NE(c.get("jab"), nullptr);
    EXPECT_EQ(c.get("jab")->length, 2.0f);
    EXPECT_TRUE(c.get("jab")->looped);
    EXPECT_EQ(c.get("nothing"), nullptr);
    EXPECT_EQ(c.rest.at("torso"), -3.0f);
    EXPECT_EQ(c.rest.size(), 1u);
}

TEST(ClipsParse, RecordNamesAreOptionalAndUnknownFieldsAreSkipped) {
    const anim::Clips named = parsed(R"(ClipsFile(clips: [Clip(name: "a", length: 4, looped: false, mood: "calm",
        keys: [Key(frame: 0, bones: [("torso", 2.0)], squish: [("arm_u_b", 0.9)], ease: Hold, turn: true,
                   hip_dy: 1.5, note: [1, {2: 3}])])]))",
                                     "RestSkeleton(rest: [], bones: [(id: \"torso\")])");
    const anim::Clips bare = parsed(R"((clips: [(name: "a", length: 4, looped: false,
        keys: [(frame: 0, bones: [("torso", 2.0)], squish: [("arm_u_b", 0.9)], ease: Hold, turn: true,
               hip_dy: 1.5)])]))",
                                    "(rest: [])");
    ASSERT_NE(named.get("a"), nullptr);
    // The skipped fields include a list with a map nested in it. Comparing whole clips shows that
    // skipping them neither loses a field that follows nor leaves a trace in the result.
    EXPECT_EQ(*named.get("a"), *bare.get("a"));
    const anim::Key& k = bare.get("a")->keys[0];
    EXPECT_EQ(k.bones, (std::vector<anim::BoneValue>{{"torso", 2.0f}}));
    EXPECT_EQ(k.squish, (std::vector<anim::BoneValue>{{"arm_u_b", 0.9f}}));
    EXPECT_EQ(k.ease, anim::Ease::Hold);
    EXPECT_TRUE(k.turn);
    EXPECT_EQ(k.hip_dy, 1.5f);
}

TEST(ClipsParse, TheBuiltInTextsParseWithEveryClipAndRestAngle) {
    auto r = anim::Clips::parse(embedded::clips_nota(), embedded::skeleton_nota());
    ASSERT_TRUE(r.has_value()) << r.error();
    // These counts belong to the embedded texts: adding or removing a clip or a rest angle there
    // means changing them here.
    EXPECT_EQ(r->clips.size(), 122u);
    EXPECT_EQ(r->rest.size(), 14u);
    EXPECT_EQ(r->rest.at("arm_u_f"), -35.0f);
    for (moves::MoveId m : moves::ALL) {
        SCOPED_TRACE(moves::name(m));
        const anim::Clip* clip = r->get(moves::clip(m));
        ASSERT_NE(clip, nullptr);
        const moves::MoveDef d = moves::base_move_def(m);
        // The clip must last exactly as long as its move, and its keys must span that time from 0
        // to the end. A change to a move's start-up, active or recovery frames therefore needs its
        // clip's length and last key changed with it.
        EXPECT_EQ(clip->length, static_cast<float>(d.startup + d.active + d.recovery));
        ASSERT_FALSE(clip->keys.empty());
        EXPECT_EQ(clip->keys.front().frame, 0.0f);
        EXPECT_EQ(clip->keys.back().frame, clip->length);
    }
}

// ---------------------------------------------------------------------------------------------------
// Sampling

TEST(Ease, ShapesClampedTime) {
    // The expected values fit t squared for In, 1 - (1 - t) squared for Out and 3t² - 2t³ for
    // InOut: at 0.25 the last gives 0.1875 - 0.03125 = 0.15625. Time is clamped to 0..1 before
    // shaping; otherwise Out at -1 would give -3 instead of 0. Hold stays at 0 right up to the
    // next key.
    struct Case {
        anim::Ease e;
        float t, want;
    };
    const Case cases[] = {
        {anim::Ease::Linear, 0.25f, 0.25f}, {anim::Ease::In, 0.5f, 0.25f},     {anim::Ease::Out, 0.5f, 0.75f},
        {anim::Ease::InOut, 0.25f, 0.15625f}, {anim::Ease::InOut, 0.5f, 0.5f}, {anim::Ease::Hold, 0.9f, 0.0f},
        {anim::Ease::Linear, 1.5f, 1.0f},   {anim::Ease::Out, -1.0f, 0.0f},    {anim::Ease::InOut, 2.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(nota::EnumInfo<anim::Ease>::names()[static_cast<int>(c.e)]);
        SCOPED_TRACE(c.t);
        EXPECT_FLOAT_EQ(anim::apply(c.e, c.t), c.want);
    }
}

// The rest map is asked only for a bone the key does not list, so torso is 5 and neither 6 nor its
// rest angle 1.
TEST(KeyAngle, TakesTheFirstEntryThenTheRestAngleThenZero) {
    const std::vector<anim::BoneValue> bones = {{"torso", 5}, {"torso", 6}};
    const anim::BoneMap rest = {{"torso", 1}, {"head", 2}};
    EXPECT_EQ(anim::key_angle(bones, "torso", rest), 5.0f);
    EXPECT_EQ(anim::key_angle(bones, "head", rest), 2.0f);
    EXPECT_EQ(anim::key_angle(bones, "leg_u_b", rest), 0.0f);
}

TEST(Sample, IdleLoopsOver64Frames) {
    // Times wrap both ways: -16 + 64 is 48, and 48 + 192 is three whole loops later. The poses
    // must be equal exactly, so wrapping may not lose precision at these times. A plain remainder
    // would leave -16 negative.
    const anim::Pose at48 = anim::sample_plain(builtin(), "idle", 48);
    EXPECT_EQ(anim::sample_plain(builtin(), "idle", -16), at48);
    EXPECT_EQ(anim::sample_plain(builtin(), "idle", 48 + 64 * 3), at48);
    // Halfway from the key at 32 back to the key at 0.
    EXPECT_FLOAT_EQ(at48.angle("torso"), -3.0f);
    EXPECT_FLOAT_EQ(at48.angle("arm_u_f"), -9.5f);
    EXPECT_FLOAT_EQ(at48.angle("hand_f"), 75.0f);
    // Bones that no key lists keep their rest angle.
    EXPECT_EQ(at48.angle("foot_b"), 0.0f);
    EXPECT_EQ(at48.angles.size(), 14u);
}

TEST(Sample, AHoldKeyKeepsItsPoseUntilTheNextKey) {
    const anim::Pose at4 = anim::sample_plain(builtin(), "jab", 4);
    const anim::Pose at5 = anim::sample_plain(builtin(), "jab", 5);
    const anim::Pose at5_99 = anim::sample_plain(builtin(), "jab", 5.99f);
    // Whole poses are compared exactly, because under Hold the blend factor is 0 and not merely
    // small. The forearm shows the jump: 4 from the key at frame 4 until just before frame 6, then
    // 6.
    EXPECT_EQ(at5, at4);
    EXPECT_EQ(at5_99, at4);
    EXPECT_EQ(at5.angle("arm_u_b"), 106.0f);
    EXPECT_EQ(at5.angle("arm_l_b"), 4.0f);
    EXPECT_EQ(at5.squish, (anim::BoneMap{{"arm_l_b", 1.1f}}));
    EXPECT_EQ(anim::sample_plain(builtin(), "jab", 6).angle("arm_l_b"), 6.0f);  // then it jumps
}

// The jab's last key is at 16, so time 40 gives that key's pose, and a negative time gives the
// first key's. Neither wraps as it would in a looped clip.
TEST(Sample, OutsideItsTimeAClipThatIsNotLoopedGivesItsEndKeys) {
    const anim::Pose last = anim::sample_plain(builtin(), "jab", 16);
    EXPECT_EQ(anim::sample_plain(builtin(), "jab", 40), last);
    EXPECT_EQ(last.angle("arm_u_b"), 65.0f);
    EXPECT_EQ(last.angle("torso"), -10.0f);
    EXPECT_EQ(anim::sample_plain(builtin(), "jab", -5), anim::sample_plain(builtin(), "jab", 0));
}

TEST(Sample, BlendsAnglesSquishAndLiftWithTheCurrentKeysEase) {
    const anim::Clips c = parsed(R"((clips: [(name: "a", length: 10, looped: false, keys: [
        (frame: 0, hip_dy: 2, bones: [("head", 10.0)], squish: [("arm_u_b", 0.8)], ease: Linear),
        (frame: 10, hip_dy: 4, bones: [("head", 30.0), ("extra", 8.0)], turn: true),
    ])]))");
    // Time 5 of 10 under Linear is a factor of 0.5: the head goes from 10 to 30 and stands at 20,
    // and the lift from 2 to 4 stands at 3. A squish missing from a key counts as 1, so 0.8 blends
    // towards 1 and stands at 0.9.
    const anim::Pose p = anim::sample_plain(c, "a", 5);
    EXPECT_FLOAT_EQ(p.angle("head"), 20.0f);
    EXPECT_FLOAT_EQ(p.angle("extra"), 4.0f);    // blends from 0 in the key that lacks it
    EXPECT_FLOAT_EQ(p.angle("torso"), 1.0f);    // the rest angle
    EXPECT_FLOAT_EQ(p.squish_of("arm_u_b"), 0.9f);
    EXPECT_FLOAT_EQ(p.hip_dy, 3.0f);
    EXPECT_FALSE(p.turn);                       // the current key's
    EXPECT_TRUE(anim::sample_plain(c, "a", 10).turn);
    // A squish that has blended back to 1 is not kept.
    EXPECT_TRUE(anim::sample_plain(c, "a", 10).squish.empty());
    // The factor here is 0.99995, which makes the squish 0.8 + 0.2 * 0.99995 = 0.99999. That is
    // not exactly 1 but close enough to be dropped, so the map does not hold entries that have no
    // visible effect.
    EXPECT_EQ(anim::sample_plain(c, "a", 9.9995f).squish.count("arm_u_b"), 0u);
}

TEST(Sample, KeysOfManyBonesGiveEveryBoneItsFirstEntryBlendedToTheNextKeys) {
    // Short and long keys (long ones are looked up through an index), bones listed twice and out of
    // order, bones only one key lists, a bone of the rest map: each bone blends its first entry in
    // key i to its first entry in key j, exactly as `key_angle` reads them. Either the rest map holds
    // every listed bone or it lacks most of them. Every other name is long, and the long ones share
    // their first eight bytes, so that only their later bytes tell them apart.
    const auto name = [](int b) { return (b % 2 == 0 ? "b" : "shoulder_") + std::to_string(b); };
    for (const bool rest_has_all : {false, true})
    for (int n : {3, 30, 400}) {
        SCOPED_TRACE(testing::Message() << n << (rest_has_all ? " bones, all at rest" : " bones"));
        anim::Clips c;
        c.rest = {{"torso", 1.0f}, {name(0), 7.0f}};
        // Bone 0 has its rest angle 7 in both variants. The others get 7 + b only here; without
        // it, a bone missing from the second key blends to 0 instead.
        if (rest_has_all)
            for (int b = 1; b < n; ++b) c.rest.emplace(name(b), 7.0f + static_cast<float>(b));
        anim::Clip clip{.name = "a", .length = 8, .looped = false, .keys = {}};
        for (int k = 0; k < 2; ++k) {
            anim::Key key;
            key.frame = 8.0f * static_cast<float>(k);
            key.ease = anim::Ease::Linear;
            // The bones are listed from the highest number down, so a lookup that relied on the
            // keys being in rising order would miss them.
            for (int b = n - 1; b >= 0; --b) {
                if (k == 1 && b % 5 == 0) continue;  // only the first key lists these
                const std::string bone = name(b);
                key.bones.push_back({bone, static_cast<float>(b + 100 * k)});
                key.squish.push_back({bone, 1.0f + 0.01f * static_cast<float>(b % 7 + k)});
                if (b % 3 == 0) {
                    key.bones.push_back({bone, -500.0f});  // a later entry for the same bone is ignored
                    key.squish.push_back({bone, 0.5f});
                }
            }
            clip.keys.push_back(key);
        }
        c.clips.emplace("a", clip);
        const anim::Pose p = anim::sample_plain(c, "a", 2.0f);
        // Bone 0 is both listed and at rest and must count once; the torso is the one rest bone
        // that no key lists. With 30 bones the pose has 31 angles.
        EXPECT_EQ(p.angles.size(), static_cast<std::size_t>(n) + 1);  // the listed bones and the torso
        for (const auto& [bone, angle] : p.angles) {
            SCOPED_TRACE(bone);
            const float ai = anim::key_angle(clip.keys[0].bones, bone, c.rest);
            const float aj = anim::key_angle(clip.keys[1].bones, bone, c.rest);
            // Exact equality holds only if the sampler blends as ai + (aj - ai) * f. An equivalent
            // form such as ai * (1 - f) + aj * f can round differently and fail. The factor is 2 /
            // 8 = 0.25.
            EXPECT_EQ(angle, ai + (aj - ai) * 0.25f);
        }
        // With three bones there is no bone 3 or 5 to look up. For the larger counts, bone 3 goes
        // from 3 to 103 and stands at 28, and its squish goes from 1.03 to 1.04. Bone 5 is missing
        // from the second key, so its squish blends towards 1 and stands at 1.0375.
        if (n < 6) continue;
        EXPECT_FLOAT_EQ(p.angle(name(3)), 3.0f + 100.0f * 0.25f);
        EXPECT_FLOAT_EQ(p.angle(name(0)), 0.0f + (7.0f - 0.0f) * 0.25f);  // 0 in key i, the rest angle in key j
        EXPECT_FLOAT_EQ(p.squish_of(name(3)), 1.03f + 0.01f * 0.25f);
        EXPECT_FLOAT_EQ(p.squish_of(name(5)), 1.05f + (1.0f - 1.05f) * 0.25f);
    }
}

TEST(Sample, EachKeyGivesItsRestBonesWhenTheOtherNamesABoneTheRestPoseLacks) {
    // Key i names only a bone the rest pose lacks; key j moves a rest bone: both keys are read.
    anim::Clips c;
    c.rest = {{"torso", 1.0f}};
    anim::Clip clip{.name = "a", .length = 8, .looped = false, .keys = {}};
    anim::Key i{.frame = 0.0f, .hip_dy = 0.0f, .bones = {{"tail", 5.0f}}, .squish = {}, .ease = anim::Ease::Linear,
                .turn = false};
    anim::Key j{.frame = 8.0f, .hip_dy = 0.0f, .bones = {{"torso", 9.0f}}, .squish = {}, .ease = anim::Ease::Linear,
                .turn = false};
    clip.keys = {i, j};
    c.clips.emplace("a", clip);
    const anim::Pose p = anim::sample_plain(c, "a", 2.0f);
    // A quarter of the way, the torso goes from its rest angle 1 towards 9 and stands at 3, and
    // the tail goes from 5 towards 0 and stands at 3.75.
    EXPECT_EQ(p.angle("torso"), 1.0f + (9.0f - 1.0f) * 0.25f);
    EXPECT_EQ(p.angle("tail"), 5.0f + (0.0f - 5.0f) * 0.25f);  // not in key j nor at rest: 0 there
    EXPECT_EQ(p.angles.size(), 2u);
}

// The keyless clip is looped, so the sampler must give up before it looks for a pair of keys to
// blend or a time to wrap.
TEST(Sample, AnUnknownClipOrOneWithoutKeysGivesTheRestPose) {
    const anim::Clips c = parsed(R"((clips: [(name: "empty", length: 4, looped: true, keys: [])]))");
    for (const char* name : {"empty", "nothing"}) {
        SCOPED_TRACE(name);
        const anim::Pose p = anim::sample(c, name, 2);
        EXPECT_EQ(p.angles, c.rest);
        EXPECT_TRUE(p.squish.empty());
        EXPECT_TRUE(p.reach.empty());
        EXPECT_EQ(p.hip_dy, 0.0f);
        EXPECT_FALSE(p.turn);
        // A bone the pose does not hold reads as the value that changes nothing: no rotation, a
        // length factor of 1 and no reach.
        EXPECT_EQ(p.angle("nothing"), 0.0f);
        EXPECT_EQ(p.squish_of("nothing"), 1.0f);
        EXPECT_EQ(p.reach_of("nothing"), 0.0f);
    }
}

TEST(Sample, OnlyTheStretchingSamplerAddsPunchReach) {
    // Steps of 0.5 are exact in a float, so the loop does reach 22.
    for (float t = 0; t <= 22; t += 0.5f) EXPECT_TRUE(anim::sample_plain(builtin(), "cross", t).reach.empty()) << t;
    // Cross punches with the front arm over frames 6 to 8.
    for (float t : {6.0f, 7.0f, 8.5f}) {
        SCOPED_TRACE(t);
        const anim::Pose p = anim::sample(builtin(), "cross", t);
        EXPECT_GT(p.reach_of("arm_u_f"), 0.0001f);
        EXPECT_EQ(p.reach.count("arm_u_b"), 0u);
        // With the reach removed the pose must equal the plain one, so the stretching sampler may
        // add reach but must leave angles, squish, lift and turn alone.
        anim::Pose plain = p;
        plain.reach.clear();
        EXPECT_EQ(plain, anim::sample_plain(builtin(), "cross", t));
    }
    // A clip of no fist move is never stretched.
    EXPECT_TRUE(anim::sample(builtin(), "front_kick", 8).reach.empty());
}

TEST(Sample, ThePreviewSwitchTakesThePunchStretchFromTheKeys) {
    // The switch is global, so it has to be turned off again before the test ends or later tests
    // in the same process would sample differently. The checks in between are EXPECT and not
    // ASSERT, because a fatal failure would return before the reset.
    anim::set_key_reach_preview(true);
    for (float t : {5.0f, 6.0f, 8.0f, 9.5f, 12.0f}) {
        SCOPED_TRACE(t);
        EXPECT_FLOAT_EQ(anim::sample(builtin(), "cross", t).reach_of("arm_u_f"),
                        anim::punch_reach(builtin(), "cross", t, "arm_u_f"));
    }
    anim::set_key_reach_preview(false);
    EXPECT_FALSE(anim::KEY_REACH_PREVIEW.load());
}

// Reach is clamped to 0..1 and then scales the extra length: 1 + 0.5 * 0.4 = 1.2, with 1.4 as the
// most. The second function takes the factor at full reach as an argument, so 0.5 with 2.0 gives 1
// + 0.5 * 1 = 1.5.
TEST(ReachStretch, TurnsAStretchIntoALengthFactor) {
    EXPECT_EQ(anim::reach_stretch(0.5f), 1.2f);
    EXPECT_EQ(anim::reach_stretch(2.0f), 1.4f);
    EXPECT_EQ(anim::reach_stretch(-1.0f), 1.0f);
    EXPECT_EQ(anim::reach_stretch_with(0.5f, 2.0f), 1.5f);
}

// ---------------------------------------------------------------------------------------------------
// Punch and weapon stretch

TEST(PunchReach, FollowsTheKeysInTheActiveFramesOfThePunchingArm) {
    // Jab: start-up 4, active 2; keys at 0, 2, 4 (Hold), 6 (Out), 10, 16.
    EXPECT_EQ(anim::punch_reach(builtin(), "jab", 5, "arm_u_b"), 1.0f);   // both keys punch
    EXPECT_EQ(anim::punch_reach(builtin(), "jab", 1, "arm_u_b"), 0.0f);   // neither does
    EXPECT_FLOAT_EQ(anim::punch_reach(builtin(), "jab", 3, "arm_u_b"), 0.25f);  // only the next: ease In of 0.5
    EXPECT_FLOAT_EQ(anim::punch_reach(builtin(), "jab", 8, "arm_u_b"), 0.25f);  // only the current: 1 - Out(0.5)
    EXPECT_EQ(anim::punch_reach(builtin(), "jab", 5, "arm_u_f"), 0.0f);   // not its punching arm
    EXPECT_EQ(anim::punch_reach(builtin(), "front_kick", 8, "arm_u_b"), 0.0f);
    EXPECT_EQ(anim::punch_reach(builtin(), "nothing", 8, "arm_u_b"), 0.0f);
}

TEST(PunchReach, ARapidPunchCountsOnlyAStraightElbow) {
    // Mach fists: start-up 7, active 12.
    auto reach_with_forearm = [](float angle) {
        const anim::Clips c = parsed(R"((clips: [(name: "mach_punch", length: 35, looped: false, keys: [
            (frame: 0), (frame: 8, bones: [("arm_l_b", )" + std::to_string(angle) + R"()]), (frame: 35)])]))");
        return anim::punch_reach(c, "mach_punch", 8, "arm_u_b");
    };
    struct Case {
        float angle, want;
    };
    // The angle is taken to the nearest whole turn first: 360 counts as 0, and 740 is two turns
    // and 20. An elbow up to 20 degrees off straight still counts, so -20 passes and -21 does not.
    for (const Case& c : {Case{360, 1}, Case{0, 1}, Case{-20, 1}, Case{740, 1}, Case{25, 0}, Case{-21, 0}, Case{180, 0}}) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(reach_with_forearm(c.angle), c.want);
    }
    // A bone that the key does not list takes its rest angle: the rest forearm (15) is straight enough.
    const anim::Clips c = parsed(R"((clips: [(name: "flurry", length: 32, looped: false, keys: [
        (frame: 0), (frame: 7), (frame: 32)])]))");
    EXPECT_EQ(anim::punch_reach(c, "flurry", 7, "arm_u_b"), 1.0f);
}

TEST(WeaponReach, StretchesTheFrontArmOnlyInTheActiveFrames) {
    const anim::Clips c = parsed(R"((clips: [(name: "knife_stab", length: 19, looped: false, keys: [
        (frame: 0), (frame: 5, ease: Linear), (frame: 7, ease: Linear), (frame: 9), (frame: 19)])]))");
    // Knife stab: start-up 5, active 2.
    EXPECT_EQ(anim::weapon_arm_reach(c, "knife_stab", 6), 1.0f);
    // The key at 7 is the last active frame and still stretches the arm; the key at 9 does not.
    // Halfway between them under Linear, 0.5 is left.
    EXPECT_FLOAT_EQ(anim::weapon_arm_reach(c, "knife_stab", 8), 0.5f);
    EXPECT_EQ(anim::weapon_arm_reach(c, "knife_stab", 12), 0.0f);
    EXPECT_EQ(anim::weapon_arm_reach(c, "idle", 6), 0.0f);  // no move plays it

    // Keys at 9 and 19 around the time lie outside the active frames.
    anim::Pose p = anim::sample_plain(c, "knife_stab", 12);
    const anim::Pose before = p;
    anim::add_weapon_reach(p, c, "knife_stab", 12);
    // Full equality also means that no entry of value 0 is put into the reach map.
    EXPECT_EQ(p, before);
    p.reach["arm_u_f"] = 0.2f;
    anim::add_weapon_reach(p, c, "knife_stab", 6);
    // The pose already had a reach of 0.2 for this arm; the result is 1.0 and not the sum 1.2.
    EXPECT_EQ(p.reach, (anim::BoneMap{{"arm_u_f", 1.0f}}));
}

// ---------------------------------------------------------------------------------------------------
// Pose measures

TEST(LimbScale, AnArmStretchesByItsReachAndEveryBoneByItsClampedSquish) {
    // Reach is stored under the upper arm's name but lengthens the forearm too, here by 1 + 0.5 *
    // 0.4 = 1.2. The other arm stays at 1.
    anim::Pose p;
    p.reach = {{"arm_u_f", 0.5f}};
    EXPECT_FLOAT_EQ(p.limb_scale("arm_l_f"), 1.2f);
    EXPECT_FLOAT_EQ(p.limb_scale("arm_u_f"), 1.2f);
    EXPECT_EQ(p.limb_scale("arm_l_b"), 1.0f);
    EXPECT_EQ(p.limb_scales().size(), 2u);
    EXPECT_FLOAT_EQ(p.limb_scales().at("arm_u_f"), 1.2f);
    EXPECT_FLOAT_EQ(p.limb_scales().at("arm_l_f"), 1.2f);

    p.squish = {{"leg_u_b", 2.0f}, {"leg_l_b", 0.1f}, {"arm_l_f", 0.9f}, {"head", 1.00005f}};
    // Squish is held to 0.4..1.25 and then multiplied with the arm's stretch, so the front forearm
    // is 0.9 * 1.2 = 1.08. The map of scales leaves out factors too near 1: of five candidates it
    // keeps the two leg bones and the two front arm bones.
    EXPECT_EQ(p.limb_scale("leg_u_b"), 1.25f);
    EXPECT_EQ(p.limb_scale("leg_l_b"), 0.4f);
    EXPECT_FLOAT_EQ(p.limb_scale("arm_l_f"), 0.9f * 1.2f);
    EXPECT_EQ(p.limb_scales().count("head"), 0u);  // too close to 1
    EXPECT_EQ(p.limb_scales().size(), 4u);

    anim::Pose over;
    over.reach = {{"arm_u_b", 1.7f}};
    // A reach of 1.7 is cut to 1 before it is scaled, so the arm gets the full factor and no more.
    EXPECT_FLOAT_EQ(over.limb_scale("arm_u_b"), 1.4f);
    EXPECT_FLOAT_EQ(over.limb_scale_with("arm_l_b", 2.0f), 2.0f);
}

TEST(ShoulderShift, MovesAPunchingShoulderAlongItsArm) {
    struct Case {
        const char* rule;
        float torso, upper, fore, reach;
        pose::Vec2 want;
    };
    // Angle 0 points along +y, which is down, and 90 along +x; the torso and upper arm angles add
    // up, so -90 and 90 give straight down. The shift is 2 times the reach cut to 1: 0.5 moves by
    // 1, and 1.7 moves by 2. An arm folded back by 180 has no direction of its own, as its two
    // halves cancel, so +x is used.
    const Case cases[] = {
        {"an arm hanging straight down shifts down", 0, 0, 0, 0.5f, {0, 1}},
        {"an arm folded back exactly shifts forward", 0, 0, 180, 0.5f, {1, 0}},
        {"a reach above 1 shifts the full distance", 0, 90, 0, 1.7f, {2, 0}},
        {"the torso turns the arm", -90, 90, 0, 1.0f, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        anim::Pose p;
        p.angles = {{"torso", c.torso}, {"arm_u_b", c.upper}, {"arm_l_b", c.fore}};
        p.reach = {{"arm_u_b", c.reach}};
        const anim::ShiftMap s = p.shoulder_shifts();
        ASSERT_EQ(s.size(), 1u);
        EXPECT_NEAR(s.at("arm_u_b").x, c.want.x, 1e-5f);
        EXPECT_NEAR(s.at("arm_u_b").y, c.want.y, 1e-5f);
    }
    anim::Pose none;
    // A reach this small counts as none and yields no entry at all, not a zero shift.
    none.reach = {{"arm_u_f", 0.00005f}};
    EXPECT_TRUE(none.shoulder_shifts().empty());
}

TEST(Sample, EveryRestBoneFindsItsFirstKeyEntryWhateverItsName) {
    // Rest poses on both sides of the 48 bones held without the map, of names that share a length and
    // their first eight bytes, of 4 to 7 bytes differing in one inner byte, empty, with a NUL byte or
    // bytes above 0x7f. Each key lists every rest bone (the last first, some twice with a later value
    // that must be ignored) and one bone the rest pose lacks. Each angle is its first entries blended.
    struct Case {
        const char* rule;
        std::vector<std::string> names;
    };
    // Two letters number the names and keep them all the same length: item 0 ends in Aa, item 26
    // in Ab and item 48 in Wb.
    auto many = [](std::size_t n, const std::string& stem) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < n; ++i) out.push_back(stem + static_cast<char>('A' + i % 26) + static_cast<char>('a' + i / 26));
        return out;
    };
    const Case cases[] = {
        {"47 long names sharing their first eight bytes", many(47, "shoulder_")},
        {"48 long names sharing their first eight bytes", many(48, "shoulder_")},
        {"49 long names sharing their first eight bytes", many(49, "shoulder_")},
        {"names of 4 to 7 bytes differing in one inner byte",
         {"abXd", "abYd", "abcXe", "abcYe", "abXcde", "abYcde", "aXbcdef", "aYbcdef", "abcdefg", "abcdefh"}},
        {"an empty name, NUL bytes and high bytes",
         {"", std::string(1, '\0'), std::string("a\0b", 3), std::string("a\0c", 3), std::string("ab\0\0", 4),
          std::string("ab\0\0\0", 5), "\x80", "\xff\xfe", "torso"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rule);
        anim::Clips c;
        for (std::size_t i = 0; i < k.names.size(); ++i) c.rest.insert_or_assign(k.names[i], static_cast<float>(i));
        anim::Clip clip{.name = "a", .length = 8, .looped = false, .keys = {}};
        for (int key = 0; key < 2; ++key) {
            anim::Key kk;
            kk.frame = 8.0f * static_cast<float>(key);
            kk.ease = anim::Ease::Linear;
            // The index is unsigned, so it is tested before it is decremented; a loop condition of
            // i >= 0 would never end.
            for (std::size_t i = k.names.size(); i-- > 0;) {
                if (key == 1 && i % 4 == 0) continue;  // only the first key lists these
                // Name i has i at rest, 100 + i in the first key and 200 + i in the second. Name 1
                // therefore blends from 101 to 201 and stands at 126, while name 4, missing from
                // the second key, goes from 104 to its rest angle 4 and stands at 79. Picking the
                // wrong name's entry or the -999 shows at once.
                kk.bones.push_back({k.names[i], 100.0f * static_cast<float>(key + 1) + static_cast<float>(i)});
                if (i % 3 == 0) kk.bones.push_back({k.names[i], -999.0f});
            }
            kk.bones.push_back({"not_at_rest", 5.0f});
            clip.keys.push_back(kk);
        }
        c.clips.emplace("a", clip);
        const anim::Pose p = anim::sample_plain(c, "a", 2.0f);
        ASSERT_EQ(p.angles.size(), c.rest.size() + 1);
        for (const auto& [bone, angle] : p.angles) {
            SCOPED_TRACE(testing::PrintToString(bone));
            const float ai = anim::key_angle(clip.keys[0].bones, bone, c.rest);
            const float aj = anim::key_angle(clip.keys[1].bones, bone, c.rest);
            // Comparing bits is stricter than comparing floats, where 0 and -0 are equal: a faster
            // lookup path may not change even the sign of a zero.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(angle), std::bit_cast<std::uint32_t>(ai + (aj - ai) * 0.25f));
        }
    }
}

TEST(Sample, OnlyAMoveClipsExactNameGetsItsPunchReach) {
    const float t = 7.0f;  // the cross's arm is out
    // Without this check the empty reaches below could come from a time at which the cross does
    // not stretch, rather than from the name.
    ASSERT_FALSE(anim::sample(builtin(), "cross", t).reach.empty());
    ASSERT_GT(anim::punch_reach(builtin(), "cross", t, "arm_u_f"), 0.0f);
    // The first name holds a NUL as its sixth byte, so a comparison that stops at NUL would take
    // it for the cross. The others are shorter, longer or differ in case.
    for (const std::string& name : {std::string("cross\0", 6), std::string("cros"), std::string("crossx"),
                                   std::string("Cross"), std::string("")}) {
        SCOPED_TRACE(testing::PrintToString(name));
        // A copy is changed because the built-in clips are shared. The same keys are stored under
        // the other name, so the name is the only thing that can stop the stretch.
        anim::Clips c = builtin();
        const anim::Clip* cross = builtin().get("cross");
        ASSERT_NE(cross, nullptr);
        c.clips.insert_or_assign(name, *cross);
        EXPECT_EQ(anim::punch_reach(c, name, t, "arm_u_f"), 0.0f);
        EXPECT_TRUE(anim::sample(c, name, t).reach.empty());
    }
}

TEST(PoseOf, ThreadsThatPoseAndEndFindWhatTheMainThreadFinds) {
    // Poses are sampled on threads that end (the tables' first users, worker threads). Each of many
    // short-lived threads samples, overlays and fades the same tracks, finds fighters' limbs in them and
    // the frames their clips blend over, and ends: it finds what is found here, and every thread ends
    // cleanly (what a thread keeps, the Windows runtime has not always destroyed safely as it ends).
    std::vector<anim::Track> tracks;
    // The six tracks mix the cases: the main clip alternates between cross and idle, tracks 0 and
    // 3 have no previous clip, and of the others 1 and 5 have a guard in it while 2 and 4 do not.
    // The since value stays below the blend length of 6.
    for (int i = 0; i < 6; ++i) {
        anim::Track t;
        t.cur = anim::Sel{i % 2 ? "idle" : "cross", "guard", 2.0f + static_cast<float>(i), 0.5f, static_cast<float>(i)};
        if (i % 3) t.prev = anim::Sel{"jab", i % 2 ? std::optional<std::string_view>("guard") : std::nullopt, 1.0f, 0.4f, 3.0f};
        t.since = static_cast<std::uint8_t>(i);
        t.blend = 6;
        t.pant = static_cast<std::uint8_t>(2 * i);
        t.tick = static_cast<std::uint32_t>(11 * i);
        tracks.push_back(t);
    }
    // What each thread works out: the poses, and what the rig finds of fighters in them (its kept
    // poses and walked joints) and which rows blend the tracks' clips (its kept rows).
    struct Seen {
        std::vector<anim::Pose> poses;
        std::vector<float> found;
        // Floats are compared exactly and in order, so a thread that differs in the last bit or
        // finds its values in another order fails.
        bool operator==(const Seen&) const = default;
    };
    auto pose_all = [&] {
        Seen out;
        // One pose is handed to each call with the previous track's result still in it, and it is
        // copied out before the next call writes to it again.
        anim::Pose kept;
        for (const anim::Track& t : tracks) {
            anim::pose_of(builtin(), t, kept);
            out.poses.push_back(kept);
            out.poses.push_back(anim::sample_sel(builtin(), t.cur));
            fighter::Fighter f;
            f.track = t;
            const rig::Vec2 torso = fighter::torso(f), mouth = fighter::mouth(f);
            out.found.insert(out.found.end(), {torso.x, torso.y, mouth.x, mouth.y});
            if (t.prev) out.found.push_back(static_cast<float>(anim::blend_frames(*t.prev, t.cur)));
        }
        return out;
    };
    // Worked out on this thread before any other starts, so it is the reference that the threads
    // are held to.
    const Seen want = pose_all();
    ASSERT_FALSE(want.found.empty());
    for (int round = 0; round < 4; ++round) {
        // Sized before the threads start and not resized afterwards, so the references they hold
        // stay valid. Each thread writes only its own element, and so no lock is needed.
        std::vector<Seen> got(16);
        std::vector<std::thread> threads;
        for (auto& g : got) threads.emplace_back([&g, &pose_all] { g = pose_all(); });
        // All threads are joined before anything is compared. That makes their writes visible
        // here, and a failed assertion below can return without destroying a thread that is still
        // joinable, which would end the program.
        for (std::thread& t : threads) t.join();
        for (const auto& g : got) ASSERT_EQ(g, want);
    }
}

}  // namespace
