// Sound choice: hits never repeat, the draws each choice makes, pitches and gains.
#include "sim/sfx/sfx.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "sim/base/rng.hpp"

namespace {

using sfx::Cue;
using sfx::Group;
using sfx::Picker;
using sfx::Sound;
using sfx::SoundKind;

// A kind's number indexes the tallies and the gain table in the tests below, so a new kind needs
// an entry here and one in that table, in the same order.
constexpr SoundKind ALL_KINDS[] = {SoundKind::Hit,   SoundKind::Miss,   SoundKind::Coin,    SoundKind::Click,
                                   SoundKind::Saber, SoundKind::Gun,    SoundKind::Laser,   SoundKind::Potion,
                                   SoundKind::Grenade, SoundKind::Bottle};

// The state after n draws from s.
std::uint64_t after(std::uint64_t s, int n) {
    // One draw is one step of the state, so comparing a state with after(start, n) counts the
    // draws an operation made without looking at what it drew.
    for (int i = 0; i < n; ++i) s = rng::step(s);
    return s;
}

// The two bands leave a gap around 1, so a jittered pitch can never pass for the fixed pitch 1.0.
bool is_jittered(float p) { return (p >= 0.92f && p <= 0.95f) || (p >= 1.05f && p <= 1.08f); }

TEST(HitChoice, FromStateOneTheKnownVariantsAndPitches) {
    std::uint64_t s = 1;
    Picker p;
    EXPECT_EQ(p.hit(s), (Sound{SoundKind::Hit, 12}));
    // The state is pinned as well as the sound: another generator step, or a second draw, would
    // change this number.
    EXPECT_EQ(s, 0x2000001u);

    // The same draw against a picker that just played 12 moves on to 13; after 13 comes 1.
    s = 1;
    Picker after12{12};
    EXPECT_EQ(after12.hit(s).variant, 13);
    // The picker must remember the variant it played, 13, and not the 12 it drew, or the next hit
    // could repeat 13.
    EXPECT_EQ(after12.last, std::optional<std::uint8_t>(13));

    std::uint64_t state13 = 0;
    // The draw gives variant (draw mod 13) + 1, so 12 mod 13 means 13. The search runs on a copy,
    // t, because state13 must hold the state before the draw. It has no upper limit and ends at
    // the first seed that fits.
    for (std::uint64_t seed = 1;; ++seed) {  // a state whose draw is 12 mod 13
        std::uint64_t t = seed;
        if (Picker{}.hit(t).variant == 13) {
            state13 = seed;
            break;
        }
    }
    Picker after13{13};
    // The draw gives 13 again, which was just played, so the choice moves on and wraps: 13 mod 13
    // + 1 = 1. Variant 0 is never a hit.
    EXPECT_EQ(after13.hit(state13).variant, 1);

    s = 1;
    Picker e;
    // From the same state the variant is 12 again, as for a plain hit, so the variant must come
    // from the first draw and the pitch from the second.
    const Cue energy = e.energy_hit(s);
    EXPECT_EQ(energy.sound, (Sound{SoundKind::Hit, 12}));
    EXPECT_FLOAT_EQ(energy.pitch, 0.78711373f);
    EXPECT_EQ(s, after(1, 2));

    s = 1;
    Picker m;
    const Cue miss = m.miss(s);
    EXPECT_EQ(miss.sound, (Sound{SoundKind::Miss, 0}));
    EXPECT_FLOAT_EQ(miss.pitch, 1.0584251f);
    // A miss has no variants and leaves the memory of the last hit untouched.
    EXPECT_FALSE(m.last.has_value());
}

TEST(HitChoice, NoHitRepeatsAcrossHitsEnergyHitsAndGroupTests) {
    std::uint64_t s = 0x1234567;
    Picker p;
    // Variants run from 1 to 13 and index this directly, so slot 0 stays unused.
    std::array<int, 14> count{};
    // 0 is no hit variant, so the first hit cannot clash with it.
    std::uint8_t prev = 0;
    for (int i = 0; i < 30000; ++i) {
        Sound h;
        switch (i % 3) {
            case 0: h = p.hit(s); break;
            case 1: h = p.energy_hit(s).sound; break;
            default: {
                const Cue c = p.cue(Group::Attacks, s);
                // A miss skips the checks but keeps prev, so two hits with a miss between them
                // must differ too.
                if (c.sound.kind != SoundKind::Hit) continue;
                h = c.sound;
            }
        }
        // The range is asserted before the variant is used as an index into count.
        ASSERT_GE(h.variant, 1);
        ASSERT_LE(h.variant, 13);
        ASSERT_NE(h.variant, prev) << "draw " << i;
        prev = h.variant;
        ++count[h.variant];
    }
    // The first two branches alone give 20000 hits, about 1538 for each of the 13 variants, and
    // the group's hits come on top, so 1500 catches a variant that is favoured or starved.
    for (int v = 1; v <= 13; ++v) EXPECT_GT(count[v], 1500) << "variant " << v;
}

TEST(Draws, EachOperationTakesItsFixedNumberOfDraws) {
    struct Case {
        const char* name;
        int draws;
        // The lambdas capture nothing, so they fit a plain function pointer; picker and state are
        // passed in fresh for each case.
        void (*run)(Picker&, std::uint64_t&);
    };
    // A group cue spends one draw on its choice. A click adds none, which makes 1; a coin adds two
    // for its jitter, which makes 3.
    const Case cases[] = {
        {"hit", 1, [](Picker& p, std::uint64_t& s) { p.hit(s); }},
        {"energy hit", 2, [](Picker& p, std::uint64_t& s) { p.energy_hit(s); }},
        {"miss", 2, [](Picker& p, std::uint64_t& s) { p.miss(s); }},
        {"coin", 2, [](Picker& p, std::uint64_t& s) { p.coin(s); }},
        {"ui test", 1, [](Picker& p, std::uint64_t& s) { p.cue(Group::Ui, s); }},
        {"coins test", 3, [](Picker& p, std::uint64_t& s) { p.cue(Group::Coins, s); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint64_t s = 99;
        Picker p;
        c.run(p, s);
        EXPECT_EQ(s, after(99, c.draws));
    }
    for (SoundKind k : ALL_KINDS) {
        SCOPED_TRACE(static_cast<int>(k));
        std::uint64_t s = 99;
        const float pitch = sfx::pitch_for(k, 5, s);
        // Hits and clicks keep pitch 1 and must leave the state alone; the other kinds take the
        // two draws of a jitter.
        const bool fixed = k == SoundKind::Hit || k == SoundKind::Click;
        EXPECT_EQ(s, after(99, fixed ? 0 : 2));
        if (fixed) {
            EXPECT_EQ(pitch, 1.0f);
        } else {
            EXPECT_TRUE(is_jittered(pitch)) << pitch;
        }
    }
}

TEST(GroupTest, EachGroupPlaysItsOwnSoundsWithTheirPitches) {
    struct Seen {
        std::array<int, sfx::KIND_COUNT> kinds{};
    };
    const Group groups[] = {Group::Master, Group::Attacks, Group::Coins, Group::Ui};
    std::array<Seen, 4> seen{};
    std::uint64_t s = 7;
    Picker p;
    // The four groups take turns, so each gets 4000 of the 16000 cues.
    for (int i = 0; i < 16000; ++i) {
        const Group g = groups[i % 4];
        const std::uint64_t before = s;
        const Cue c = p.cue(g, s);
        ++seen[static_cast<int>(g)].kinds[static_cast<int>(c.sound.kind)];
        const bool jittered = c.sound.kind == SoundKind::Miss || c.sound.kind == SoundKind::Coin;
        if (jittered) {
            ASSERT_TRUE(is_jittered(c.pitch)) << c.pitch;
        } else {
            ASSERT_EQ(c.pitch, 1.0f);
        }
        // A hit from a group costs one draw in total, so that draw settles both the kind and the
        // variant. Jitter adds two more for misses and coins.
        ASSERT_EQ(s, after(before, jittered ? 3 : 1));
        if (c.sound.kind != SoundKind::Hit) {
            ASSERT_EQ(c.sound.variant, 0);
        }
    }
    // Master: hits 13 times in 16, then miss, coin and click; attacks: hits and misses; coins; ui.
    const auto& m = seen[0].kinds;
    // Over 4000 cues the share of hits has a standard deviation of about 0.006, so 0.03 is a wide
    // margin. The other 3 in 16 are about 750 cues for three kinds, well above the floors of 100.
    EXPECT_NEAR(m[0] / 4000.0, 13.0 / 16.0, 0.03);
    EXPECT_GT(m[1], 100);
    EXPECT_GT(m[2], 100);
    EXPECT_GT(m[3], 100);
    const auto& a = seen[1].kinds;
    // The sum shows that the attacks group plays nothing besides hits and misses.
    EXPECT_EQ(a[0] + a[1], 4000);
    EXPECT_GT(a[1], 150);
    EXPECT_EQ(seen[2].kinds[2], 4000);
    EXPECT_EQ(seen[3].kinds[3], 4000);
}

TEST(Pitch, JitterAndEnergyStayInTheirRangesAndUseBothSides) {
    std::uint64_t s = 42;
    Picker p;
    int high = 0;
    for (int i = 0; i < 20000; ++i) {
        const float j = sfx::jitter(s);
        ASSERT_TRUE(is_jittered(j)) << j;
        // No jitter lies near 1, so this counts the upper band. The share of 20000 should be
        // within 0.02 of a half.
        high += j > 1.0f;
        const float e = p.energy_hit(s).pitch;
        ASSERT_GE(e, 0.72f);
        ASSERT_LE(e, 0.82f);
    }
    EXPECT_NEAR(high / 20000.0, 0.5, 0.02);
}

TEST(Gain, VolumesGiveEachKindItsGroupsGain) {
    const sfx::Volumes v{0.5f, 0.8f, 0.4f, 0.2f, true};
    // Indexed by kind. Master times group gives 0.5 × 0.8 = 0.4 for attacks, 0.5 × 0.4 = 0.2 for
    // coins and 0.5 × 0.2 = 0.1 for the click. The potion goes with the coins.
    const float expected[] = {0.4f, 0.4f, 0.2f, 0.1f, 0.4f, 0.4f, 0.4f, 0.2f, 0.4f, 0.4f};
    for (SoundKind k : ALL_KINDS) {
        SCOPED_TRACE(static_cast<int>(k));
        EXPECT_FLOAT_EQ(v.output({k, 3}), expected[static_cast<int>(k)]);
        sfx::Volumes off = v;
        off.on = false;
        EXPECT_EQ(off.output({k, 0}), 0.0f);
    }

    struct Case {
        const char* name;
        float master, group;
        bool on;
        float gain;
    };
    const Case cases[] = {
        {"master above 1 counts as 1", 1.5f, 0.6f, true, 0.6f},
        {"negative group gain counts as 0", 0.7f, -0.5f, true, 0.0f},
        {"master 0.8, attacks 1", 0.8f, 1.0f, true, 0.8f},
        {"off", 1.0f, 1.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(sfx::effective(c.master, c.group, c.on), c.gain);
        // All three groups get the same gain, so the result shows that output applies the same
        // limits as effective, whichever group the bottle is in.
        const sfx::Volumes w{c.master, c.group, c.group, c.group, c.on};
        EXPECT_FLOAT_EQ(w.output({SoundKind::Bottle, 0}), c.gain);
    }
}

}  // namespace

namespace {

// The kinds of a step's sounds, in order.
std::vector<SoundKind> kinds_of(const std::vector<sfx::Played>& v) {
    // Variants, pitches and gains are dropped, so the expected lists do not depend on the random
    // state.
    std::vector<SoundKind> k;
    for (const sfx::Played& p : v) k.push_back(p.cue.sound.kind);
    return k;
}

TEST(StepSounds, EachEventSoundsItsKindCappedAndWeighted) {
    using K = SoundKind;
    // Attacks have gain 0.5 and coins 0.4, so a row's weight shows in the first gain: launches 0.5
    // × 0.8 = 0.4, blocks 0.5 × 0.45 = 0.225, a pick-up 0.5 × 0.6 = 0.3.
    const sfx::Volumes vol{1.0f, 0.5f, 0.4f, 1.0f, true};
    struct Case {
        const char* name;
        sfx::StepCounts e;
        std::vector<K> kinds;
        float first_gain;
    };
    // Builds counts from the defaults, so a row names just the fields it sets.
    const auto with = [](auto set) {
        sfx::StepCounts e;
        set(e);
        return e;
    };
    // Laser shots are part of the shots: 9 shots with 3 lasers leave 6 guns, and each sort is then
    // cut to two. With 1 shot and 3 lasers the lasers are cut to 1 and no gun is left. The cap of
    // three covers the swings but not the whoosh, so 1 + 3 gives four sounds.
    const Case cases[] = {
        {"hits, the projectile ones energetic",
         with([](auto& e) { e.hits = 3, e.projectile_hits = 1; }), {K::Hit, K::Hit, K::Hit}, 0.5f},
        {"projectile hits at most the hits", with([](auto& e) { e.hits = 1, e.projectile_hits = 4; }), {K::Hit}, 0.5f},
        {"energy launches: three at most, quieter",
         with([](auto& e) { e.energy_launches = 5; }), {K::Miss, K::Miss, K::Miss}, 0.4f},
        {"shots: two guns and two lasers at most",
         with([](auto& e) { e.shots = 9, e.laser_shots = 3; }), {K::Gun, K::Gun, K::Laser, K::Laser}, 0.5f},
        {"laser shots at most the shots", with([](auto& e) { e.shots = 1, e.laser_shots = 3; }), {K::Laser}, 0.5f},
        {"blocks are hits at 0.45", with([](auto& e) { e.blocks = 2; }), {K::Hit, K::Hit}, 0.225f},
        {"saber swings: two at most", with([](auto& e) { e.saber_swings = 3; }), {K::Saber, K::Saber}, 0.5f},
        {"whooshes and at most three swings",
         with([](auto& e) { e.whooshing = 1, e.melee_swings = 7; }), {K::Miss, K::Miss, K::Miss, K::Miss}, 0.5f},
        {"coins and an outfit's three chimes",
         with([](auto& e) { e.coins = 2, e.outfit_unlocked = true; }), {K::Coin, K::Coin, K::Coin, K::Coin, K::Coin}, 0.4f},
        {"one potion", with([](auto& e) { e.potion_drunk = true; }), {K::Potion}, 0.4f},
        {"grenades, bottles, throw hits: two each",
         with([](auto& e) { e.grenade_blasts = 3, e.bottles_broken = 3, e.throw_hits = 3; }),
         {K::Grenade, K::Grenade, K::Bottle, K::Bottle, K::Hit, K::Hit}, 0.5f},
        {"a pick-up at 0.6", with([](auto& e) { e.item_picked_up = true; }), {K::Miss}, 0.3f},
        {"throws", with([](auto& e) { e.throws = 2; }), {K::Miss, K::Miss}, 0.5f},
        {"nothing", sfx::StepCounts{}, {}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint64_t s = 5;
        Picker p;
        std::vector<sfx::Played> out;
        sfx::step_sounds(c.e, vol, p, s, out);
        EXPECT_EQ(kinds_of(out), c.kinds);
        if (!out.empty()) {
            EXPECT_FLOAT_EQ(out[0].gain, c.first_gain);
        }
    }
}

TEST(StepSounds, PitchesAndDrawsFollowEachRow) {
    sfx::StepCounts e;
    e.hits = 2;
    e.projectile_hits = 1;
    e.energy_launches = 1;
    e.saber_swings = 1;
    e.saber_grade = 1;
    e.grenade_blasts = 1;
    std::uint64_t s = 77;
    Picker p;
    std::vector<sfx::Played> out;
    sfx::step_sounds(e, sfx::Volumes{}, p, s, out);
    // Two hits, one of them energetic, a launch, a saber and a grenade make five. The assert
    // protects the indexing below.
    ASSERT_EQ(out.size(), 5u);

    // The same by hand: hit (1 draw), energy hit (2), launch (1), saber (0), grenade (2).
    std::uint64_t t = 77;
    // A second picker and state replay the step. The calls must stay in the order of the sounds,
    // since each one starts from the state the last one left.
    Picker q;
    EXPECT_EQ(out[0].cue, (Cue{1.0f, q.hit(t)}));
    EXPECT_EQ(out[1].cue, q.energy_hit(t));
    // The state steps first and the output is taken from the new state. With u in [0, 1) the
    // launch pitch lies in [1.45, 1.70); u = 0.5 would give 1.575.
    const float u = rng::unit(rng::output(t = rng::step(t)));
    EXPECT_EQ(out[2].cue, (Cue{1.45f + 0.25f * u, {SoundKind::Miss, 0}}));
    EXPECT_GE(out[2].cue.pitch, 1.45f);
    EXPECT_LT(out[2].cue.pitch, 1.70f);
    EXPECT_EQ(out[3].cue, (Cue{1.08f, {SoundKind::Saber, 0}}));
    EXPECT_EQ(out[4].cue, (Cue{sfx::pitch_for(SoundKind::Grenade, 0, t), {SoundKind::Grenade, 0}}));
    // Equal states mean equal totals: 1 + 2 + 1 + 0 + 2 = 6 draws.
    EXPECT_EQ(s, t);
    // The plain and the energy hit share one picker, so they differ even within a single step.
    EXPECT_NE(out[0].cue.sound.variant, out[1].cue.sound.variant);
}

}  // namespace
