// The host's step and frame clock against a clock of the test's choosing.
#include "app/host/pacing.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using pacing::Nanos;
using pacing::Pacer;

TEST(Pacer, StepsFollowWallTimeAndDropTheBacklog) {
    struct Case {
        const char* rule;
        std::uint64_t acc_before;
        Nanos gap;
        std::uint32_t steps;
        std::uint64_t acc_after;
    };
    // acc counts nanoseconds times 60, so one step costs 1 000 000 000 and no rounding error
    // builds up. 90 ms add 5 400 000 000: five steps and 400 000 000 left. 100 ms are worth six
    // steps, but a turn runs at most five and drops the other whole ones. The stall adds 180 000
    // 001 020, of which only the 1020 below a whole step stays.
    const Case cases[] = {
        {"exactly 100 ms: five steps, nothing kept", 0, 100ms, 5, 0},
        {"90 ms: five steps and four tenths kept", 0, 90ms, 5, 400'000'000},
        {"10 ms from empty: no step yet", 0, 10ms, 0, 600'000'000},
        {"10 ms on top of 600 000 000: one step", 600'000'000, 10ms, 1, 200'000'000},
        {"a long stall: five steps, only the fraction kept", 0, 3'000'000'017ns, 5, 1020},
        {"a clock reading from the past runs nothing", 0, -5ms, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Pacer p = Pacer::start(60, false);
        // The gap is measured from last, so the -5 ms case reads a clock that lies before it.
        p.last = 1s;
        p.acc = c.acc_before;
        EXPECT_EQ(p.advance(1s + c.gap, false), c.steps);
        EXPECT_EQ(p.acc, c.acc_after);
        EXPECT_EQ(p.stepped, c.steps != 0);
    }
}

TEST(Pacer, PauseHoldsTheAccumulatorAndMakesNothingUp) {
    Pacer p = Pacer::start(60, false);
    EXPECT_EQ(p.advance(10ms, false), 0u);
    EXPECT_EQ(p.advance(10s, true), 0u);
    EXPECT_EQ(p.acc, 0u);
    // The paused turn must still move the clock reading on, or its ten seconds would count here.
    // 20 ms alone add 1 200 000 000: one step, 200 000 000 kept.
    EXPECT_EQ(p.advance(10s + 20ms, false), 1u) << "only the gap of the turn after unpausing counts";
    EXPECT_EQ(p.acc, 200'000'000u);
}

TEST(Pacer, FrameRatesAndPeriods) {
    EXPECT_EQ(pacing::period(60), 16'666'666ns);
    EXPECT_EQ(pacing::period(15), 66'666'666ns);
    // start() limits the rate to 1 to 60, so period() is not asked to divide by 0.
    EXPECT_EQ(Pacer::start(0, false).fps, 1u);
    EXPECT_EQ(Pacer::start(200, false).fps, 60u);
    Pacer p = Pacer::start(60, false);
    // A new pacer already asks for a frame; clearing that lets the next checks see what set_fps
    // does.
    p.repaint = false;
    p.set_fps(60);
    EXPECT_FALSE(p.repaint);
    p.set_fps(30);
    EXPECT_TRUE(p.repaint) << "a rate change asks for a frame";
    EXPECT_EQ(p.fps, 30u);
}

TEST(Pacer, FramesOnlyWhenDueAndSomethingChanged) {
    Pacer p = Pacer::start(60, false);
    EXPECT_TRUE(p.frame(0ns)) << "the first frame is asked for";
    EXPECT_EQ(p.next_frame, 16'666'666ns);
    EXPECT_FALSE(p.frame(20ms)) << "due, but no step and no event";
    EXPECT_EQ(p.next_frame, 16'666'666ns) << "the schedule stays";
    p.stepped = true;
    EXPECT_FALSE(p.frame(10ms)) << "not yet due";
    // The refusal at 10 ms must leave stepped set, since nothing sets it again before this call.
    EXPECT_TRUE(p.frame(16'666'666ns + 1ms));
    EXPECT_EQ(p.next_frame, 33'333'332ns) << "on schedule: one period on";

    Pacer late = Pacer::start(60, false);
    // One period after 100 ms is about 116.7 ms, already past at 120 ms. Adding to the old
    // schedule would make the next frame due at once.
    late.next_frame = 100ms;
    late.repaint = true;
    EXPECT_TRUE(late.frame(120ms));
    EXPECT_EQ(late.next_frame, 120ms + 16'666'666ns) << "20 ms late: starts afresh from now";
}

// The loop wakes once a frame while the game runs: the steps that came due meanwhile run in that turn.
TEST(Pacer, WaitsForTheNextFrameAndNoLongerThanFiveStepsWhileRunning) {
    struct Case {
        const char* name;
        std::uint8_t fps;
        std::uint64_t acc;
        bool stepped, repaint;
        Nanos next_frame, now, wait;
    };
    // The wait runs to the next frame, but not past the moment five steps are due, and not below 1
    // ms. With neither flag set it also lasts until the first step, as there would be nothing new
    // to draw. Step times round up: 16 666 666 ns times 60 is 999 999 960, just short of a step,
    // hence 16 666 667.
    const std::vector<Case> cases = {
        {"60 fps: until the frame", 60, 0, true, false, 16'666'666ns, 0ns, 16'666'666ns},
        {"30 fps: until the frame, two steps away", 30, 0, true, false, 33'333'333ns, 0ns, 33'333'333ns},
        {"15 fps: four steps, still one turn", 15, 300'000'000, true, false, 66'666'666ns, 0ns, 66'666'666ns},
        {"1 fps: woken when five steps are due", 1, 0, true, false, 1s, 0ns, 83'333'334ns},
        {"five steps less a bit", 1, 4'999'999'999, true, false, 1s, 0ns, 1ms},
        {"an overdue frame: at once, but a millisecond", 30, 0, true, false, 10ms, 20ms, 1ms},
        {"no step since the last frame: the first step comes first", 60, 0, false, false, 5ms, 0ns, 16'666'667ns},
        {"no step, but an event asked for a frame", 60, 0, false, true, 5ms, 0ns, 5ms},
        {"the first step is due before the frame", 60, 999'999'400, false, false, 16'666'666ns, 0ns, 16'666'666ns},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pacer p = Pacer::start(c.fps, false);
        p.acc = c.acc;
        p.stepped = c.stepped;
        p.repaint = c.repaint;
        p.next_frame = c.next_frame;
        EXPECT_EQ(p.sleep_for(c.now, false), c.wait);
    }
}

TEST(Pacer, WhilePausedWaitsAQuarterSecondOrForAPendingFrame) {
    Pacer p = Pacer::start(60, false);
    p.repaint = false;
    // With no repaint pending, next_frame has no say in the wait.
    EXPECT_EQ(p.sleep_for(0ns, true), 250ms);
    p.repaint = true;
    p.next_frame = 5ms;
    EXPECT_EQ(p.sleep_for(0ns, true), 5ms) << "a pending frame comes sooner";
    EXPECT_EQ(p.sleep_for(6ms, true), 1ms) << "an overdue frame: no wait, but a millisecond";
    p.next_frame = 2s;
    EXPECT_EQ(p.sleep_for(0ns, true), 250ms) << "a frame a second or more away does not shorten the wait";
}

// Turns at the wait the pacer asks for, each a little late as on a busy machine: the steps keep to 60
// a second and the frames to the rate, with one turn per frame.
TEST(Pacer, WakingOncePerFrameKeepsSixtyStepsASecondAtEveryRate) {
    for (std::uint8_t fps : {15, 30, 60}) {
        SCOPED_TRACE(static_cast<int>(fps));
        Pacer p = Pacer::start(fps, false);
        Nanos now{0}, last{0};
        std::uint64_t steps = 0, frames = 0, turns = 0;
        while (now < 10s) {
            // The order matters: advance sets the flag that frame reads, and frame moves the
            // schedule that sleep_for reads.
            steps += p.advance(now, false);
            if (p.frame(now)) ++frames;
            ++turns;
            last = now;
            now += p.sleep_for(now, false) + 300us;  // woken a little late
        }
        // Measured up to the last turn, because now has already moved on to a turn that did not
        // run.
        EXPECT_NEAR(static_cast<double>(steps), static_cast<double>(last.count()) * 60e-9, 1.0);
        EXPECT_NEAR(static_cast<double>(frames), fps * 10.0, fps * 0.5);
        EXPECT_LE(turns, frames + 2) << "a turn that neither steps into a frame nor makes one";
    }
}

TEST(Pacer, PaceLogOncePerSecond) {
    Pacer quiet = Pacer::start(60, false);
    EXPECT_FALSE(quiet.log(2s, 5, true).has_value());
    Pacer p = Pacer::start(60, true);
    EXPECT_FALSE(p.log(500ms, 30, true).has_value());
    // Both calls add to the same second: 30 + 30 steps and two turns with a frame. Reporting then
    // starts a new count from 1 s.
    const std::optional<std::string> line = p.log(1s, 30, true);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(*line, "pace: 60.0 sim steps/s, 2.0 frames/s");
    EXPECT_EQ(p.log_start, 1s);
    EXPECT_EQ(p.logged_steps, 0u);
}

}  // namespace
