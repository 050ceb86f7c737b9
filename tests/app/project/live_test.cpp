// The live sparring preview: its switches, walking, moves and combos played through and restarted, the
// editor's own combo list in force, the view it renders, and the same course on every run and build.
#include "app/project/live.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/toolkit/i18n.hpp"
#include "app/paint/paint.hpp"
#include "tests/support/shipped.hpp"

using editor::live::Anim;
using editor::live::Live;
using enum moves::MoveId;

namespace {

// The reset must follow the change of anim: create() sets the scene up for idling, and the
// partner's place depends on the animation. A test that also sets a catalog cannot use this helper
// and does the same steps by hand.
Live with(Anim anim) {
    Live l = Live::create("enemy1_male");
    l.anim = anim;
    l.reset();
    return l;
}

// Steps until `done` holds, at most `limit` times; the steps taken, or limit + 1.
template <class Done>
int steps_until(Live& l, int limit, Done done) {
    // `done` is called exactly once after each step, never before the first one. Predicates that
    // remember the previous call, such as was_reset, rely on that.
    for (int i = 1; i <= limit; ++i) {
        l.step();
        if (done(l)) return i;
    }
    return limit + 1;
}

// A reset shows as the world's clock going back.
bool was_reset(const Live& l, std::uint64_t& last_world_tick) {
    // Compare first, then store: the other way round the clock would be compared with itself and
    // no reset would ever show. The caller starts last_world_tick at the current tick and asks
    // after every step.
    const bool back = l.world.tick < last_world_tick;
    last_world_tick = l.world.tick;
    return back;
}

}  // namespace

TEST(LivePreview, ANewPreviewStandsIdleAndSettled) {
    Live l = Live::create("enemy1_male");
    EXPECT_EQ(l.anim, Anim::idle());
    EXPECT_EQ(l.atlas, "enemy1_male");
    EXPECT_EQ(l.world.fighters[1].atlas, "enemy1_male");
    // The two clocks differ from the start: the world's stands at 14 when the preview is handed
    // out, while l.tick, which counts the preview's own steps, is still 0.
    EXPECT_EQ(l.world.tick, 14u);
    EXPECT_EQ(l.tick, 0u);
    EXPECT_EQ(l.dir, 1);
    EXPECT_FALSE(l.paused || l.slow || l.hands_up || l.opponent);
    EXPECT_FLOAT_EQ(l.world.fighters[0].x, 160.0f);  // 60 + 100 without the opponent switch
    EXPECT_EQ(l.world.fighters[0].facing, -1);
    EXPECT_EQ(l.world.fighters[1].facing, 1);
    EXPECT_TRUE(l.world.fighters[1].on_ground);
}

TEST(LivePreview, PausedStandsStillAndSlowMovesOnEverySecondStep) {
    Live l = with(Anim::walk());
    l.paused = true;
    // The fingerprint is compared as well as l.tick, so that a world changed by a paused step
    // would show even if the preview's counter stood still.
    const auto fp = l.world.fingerprint();
    for (int i = 0; i < 10; ++i) l.step();
    EXPECT_EQ(l.world.fingerprint(), fp);
    EXPECT_EQ(l.tick, 0u);

    l.paused = false;
    l.slow = true;
    // l.tick counts every slow step, the world's clock only every second one: ten steps give 10
    // and t0 + 5. The exact 10 also relies on the paused steps above having counted nothing.
    const std::uint64_t t0 = l.world.tick;
    for (int i = 0; i < 10; ++i) l.step();
    EXPECT_EQ(l.tick, 10u);
    EXPECT_EQ(l.world.tick, t0 + 5);
}

TEST(LivePreview, TheWalkerTurnsPast120AndBelow25) {
    for (Anim anim : {Anim::walk(), Anim::run()}) {
        SCOPED_TRACE(anim.kind == Anim::Kind::Run ? "run" : "walk");
        Live l = with(anim);
        float max_x = 0.0f, min_x = 1000.0f;
        int turns = 0;
        std::int8_t dir = l.dir;
        // Three turns mean right end, left end and right end again, so both bounds are met and the
        // way back is covered. The 1500 steps are only a cap, so that a walker that never turns
        // fails the test and does not hang it.
        for (int i = 0; i < 1500 && turns < 3; ++i) {
            l.step();
            const float x = l.world.fighters[1].x;
            max_x = std::max(max_x, x);
            // The lowest point is taken only after the first turn, when the walker is heading
            // left, so that its starting place cannot pass for the left end.
            if (turns >= 1) min_x = std::min(min_x, x);
            if (l.dir != dir) {
                // It turns only once past a bound.
                EXPECT_TRUE(l.dir < 0 ? x > 120.0f : x < 25.0f) << x;
                dir = l.dir;
                ++turns;
            }
        }
        EXPECT_EQ(turns, 3);
        EXPECT_GT(max_x, 120.0f);
        EXPECT_LT(min_x, 25.0f);
    }
}

TEST(LivePreview, AMovePlaysAtOnceAndAgain41StepsAfterItsAttackEnds) {
    Live l = with(Anim::of_move(Jab));
    // A single step is enough to start the move; next_step then counts one move as handed out.
    l.step();
    EXPECT_EQ(l.next_step, 1u);
    EXPECT_EQ(l.world.fighters[1].state, fighter::FighterState::Attack);
    // While attacking nothing counts; then 41 steps after the attack ends the scene resets.
    int attack_left = 0;
    while (l.world.fighters[1].state == fighter::FighterState::Attack && attack_left < 200) {
        l.step();
        ++attack_left;
    }
    // The step on which the attack ends is already the first that counts. That leaves 40 of the 41
    // for the loop below.
    EXPECT_EQ(l.done_frames, 1u);
    std::uint64_t last = l.world.tick;
    const int to_reset = steps_until(l, 100, [&](const Live& x) { return was_reset(x, last); });
    EXPECT_EQ(to_reset, 40);  // the 41st step since the attack ended
    EXPECT_EQ(l.next_step, 0u);
    EXPECT_EQ(l.message, std::nullopt);
}

TEST(LivePreview, AMoveThatCannotStartShowsTheRetryNoticeAfter121Steps) {
    Live l = with(Anim::of_move(SwordSlash));  // needs a sword that nobody holds
    std::uint64_t last = l.world.tick;
    const int n = steps_until(l, 300, [&](const Live& x) { return was_reset(x, last); });
    EXPECT_EQ(n, 121);
    // The message is read after the reset, so it has to outlive it, while next_step has already
    // gone back to 0. A move that did play leaves no message, as the test before shows.
    EXPECT_EQ(l.message, std::string(editor::i18n::tr("live_retry")));
    EXPECT_EQ(l.next_step, 0u);
}

TEST(LivePreview, AComboPastTheListIsNeutralAndResetsEvery41Steps) {
    // An index past the end is not an error: it gives an empty label and no steps, and the partner
    // is still placed, at 80.
    Live l = with(Anim::of_combo(100000));
    EXPECT_EQ(l.anim.label(), "");
    EXPECT_TRUE(l.steps().empty());
    EXPECT_FLOAT_EQ(l.world.fighters[0].x, 80.0f);
    std::uint64_t last = l.world.tick;
    // With no move to wait for, counting starts on the very first step, hence 41 here and not 40.
    // The second call goes on with the same `last` and shows that the count starts afresh after a
    // reset.
    EXPECT_EQ(steps_until(l, 100, [&](const Live& x) { return was_reset(x, last); }), 41);
    EXPECT_EQ(steps_until(l, 100, [&](const Live& x) { return was_reset(x, last); }), 41);
    EXPECT_EQ(l.world.forced[1], fighter::Input::neutral());
}

TEST(LivePreview, TheEditorsOwnListIsInForceWhileSteppingAndIsPutBackAfter) {
    auto list = std::make_shared<std::vector<::combos::ComboDef>>();
    list->push_back(::combos::ComboDef{"Mine", {Jab, Cross}, ::combos::Unlock::buy(), 1, 2, 1.0f});
    Live l = Live::create("enemy1_male");
    // The list has to be in place before reset(), which takes the partner's distance from the
    // combo's reach.
    l.catalog = list;
    l.anim = Anim::of_combo(0);
    l.reset();
    // The reach gap of the edited combo places the partner, not the built-in catalog's first combo.
    const float want = std::min(60.0f + std::clamp((*list)[0].max_gap(2) - 1.0f, 14.0f, 30.0f), 170.0f);
    EXPECT_NEAR(l.world.fighters[0].x, want, 0.5f);
    bool played_both = false;
    // The loop stops as soon as both moves are handed out, because a later reset would put
    // next_step back to 0 and the sight of 2 would be lost.
    for (int i = 0; i < 200 && !played_both; ++i) {
        l.step();
        played_both = l.next_step == 2;
    }
    EXPECT_TRUE(played_both);
    // The data pointers are compared, not the contents: the global catalog must again be the
    // built-in list itself, or code outside the preview would go on with the editor's combos.
    EXPECT_EQ(::combos::catalog().data(), (*::combos::CATALOG).data());
}

TEST(LivePreview, ThePartnerNeverFallsAndTheShownFighterNeverTires) {
    Live l = with(Anim::of_combo(5));
    l.opponent = true;
    // The values are checked after every step and not just at the end, so that a loss made good
    // later also fails. Exact comparison of the floats is meant: nothing may be missing at all.
    for (int i = 0; i < 600; ++i) {
        l.step();
        const auto& shown = l.world.fighters[1];
        ASSERT_EQ(l.world.fighters[0].hp, 10000.0f) << i;
        ASSERT_EQ(shown.hp, shown.stats.max_hp) << i;
        ASSERT_EQ(shown.stamina, shown.stats.max_stamina) << i;
        ASSERT_FALSE(shown.resting) << i;
    }
}

TEST(LivePreview, HandsUpRaisesTheGuardWhileNotPerforming) {
    // The switch is changed without a reset, so it has to work on the very next step, in both
    // directions: the guard goes to 8 and back to 0 at once.
    Live l = with(Anim::idle());
    l.hands_up = true;
    l.step();
    EXPECT_TRUE(l.world.fighters[1].track.guard_up);
    EXPECT_EQ(l.world.fighters[1].track.guard, 8);
    l.hands_up = false;
    l.step();
    EXPECT_FALSE(l.world.fighters[1].track.guard_up);
    EXPECT_EQ(l.world.fighters[1].track.guard, 0);
}

TEST(LivePreview, LabelsNameTheAnimation) {
    EXPECT_EQ(Anim::idle().label(), std::string(editor::i18n::tr("anim_idle")));
    EXPECT_EQ(Anim::jump().label(), std::string(editor::i18n::tr("anim_jump")));
    // Moves and combos are labelled with their clip and catalog names, unlike idling and jumping,
    // whose labels come from the translations.
    EXPECT_EQ(Anim::of_move(BodyHook).label(), std::string(moves::clip(BodyHook)));
    EXPECT_EQ(Anim::of_combo(0).label(), (*::combos::CATALOG)[0].name);
}

TEST(LivePreview, TheViewFollowsTheWalkerAndLeavesWhatLiesOutsideTheArenaClear) {
    paint::View view = paint::View::create(test_support::shipped_assets());
    Live l = with(Anim::walk());
    // Walk to the right end.
    for (int i = 0; i < 1000 && l.dir > 0; ++i) l.step();
    const std::int32_t c = paint::nearest(l.world.fighters[1].x);
    ASSERT_GT(c, 120);
    const auto px = l.render(view, 120, 60);
    ASSERT_EQ(px.size(), 120u * 60u * 4u);
    // The whole arena, drawn from the same world, is the reference: each pixel of the view must
    // equal the pixel of this frame that it shows.
    const paint::Frame frame = view.render(l.world, 0, std::nullopt);
    for (std::int32_t r = 0; r < 60; ++r)
        for (std::int32_t j = 0; j < 120; ++j) {
            // The view is centred on the walker: with c = 121 its 120 columns are arena columns 61
            // to 180, and those from 175 on lie outside. The left edge needs no check, since c is
            // above 120 and fx cannot be negative.
            const std::int32_t fx = c - 60 + j;
            const std::size_t o = (static_cast<std::size_t>(r) * 120 + static_cast<std::size_t>(j)) * 4;
            if (fx >= 175) {
                ASSERT_EQ(px[o + 3], 0) << j;
            } else {
                // The view is aligned to the arena's floor: its 60 rows are rows 30 to 89 of the
                // frame.
                const std::size_t f = (static_cast<std::size_t>(30 + r) * 175 + static_cast<std::size_t>(fx)) * 4;
                ASSERT_EQ(std::vector<std::uint8_t>(px.begin() + o, px.begin() + o + 4),
                          std::vector<std::uint8_t>(frame.pixels.begin() + f, frame.pixels.begin() + f + 4))
                    << r << "," << j;
            }
        }
    // Taller than the arena: the rows above it stay clear.
    Live idle = with(Anim::idle());
    const auto tall = idle.render(view, 175, 100);
    // The arena is 90 rows high, so a view of 100 has 10 rows above it. Starting at 3 and going by
    // 4 visits just the alpha bytes.
    for (std::size_t i = 3; i < 175u * 10u * 4u; i += 4) ASSERT_EQ(tall[i], 0);
}

TEST(LivePreview, TheSameCourseOnEveryRunAndInEveryBuild) {
    std::size_t furthest = 0;
    auto run = [&] {
        Live l = with(Anim::of_combo(12));
        std::uint64_t mix = 0;
        for (int i = 0; i < 600; ++i) {
            l.step();
            furthest = std::max(furthest, l.next_step);
            // Multiplying before mixing in the next fingerprint makes the result depend on the
            // order of the steps as well as on their states. The unsigned arithmetic wraps on
            // overflow, the same in every build.
            mix = mix * 0x100000001B3ULL ^ l.world.fingerprint();
        }
        return mix;
    };
    const std::uint64_t a = run(), b = run();
    EXPECT_EQ(a, b);
    // Without this the golden value could be that of a combo that stalls early and still repeats
    // perfectly.
    EXPECT_EQ(furthest, (*::combos::CATALOG)[12].moves.size());  // the combo plays through
    // Golden: the same in the native and the Windows build. After a deliberate change of the rules or of
    // the preview, print the new value with TAVVIK_PRINT_GOLDEN=1 set for this test binary.
    if (std::getenv("TAVVIK_PRINT_GOLDEN") != nullptr) std::printf("golden live 0x%016" PRIX64 "\n", a);
    EXPECT_EQ(a, 0x9F6BE3EA155BEFEAULL);
}
