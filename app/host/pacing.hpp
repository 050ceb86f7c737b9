// pacing: the host's step and frame clock. Steps run at a fixed 60 per second of wall time, at most 5
// in one turn of the host loop (a larger backlog is dropped); frames come at the chosen frame rate, and
// only when a step ran or an event asked for one. All times are durations since the host started, from
// a monotonic clock, so the pacer is tested with a clock of its caller's choosing.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace pacing {

using Nanos = std::chrono::nanoseconds;

// One step is due each time the accumulator gains this much; the accumulator counts nanoseconds x 60.
inline constexpr std::uint64_t STEP_UNITS = 1'000'000'000;
inline constexpr std::uint32_t MAX_STEPS_PER_TURN = 5;
// One step of 1/60 s, rounded up to whole nanoseconds.
inline constexpr Nanos STEP_TIME{(STEP_UNITS + 59) / 60};

struct Pacer {
    Nanos last{0};                  // the latest clock reading used for steps
    Nanos next_frame{0};            // when the next frame is due
    std::optional<Nanos> log_start;  // start of the current pace-log second, when logging
    std::uint64_t logged_steps = 0;
    std::uint64_t logged_frames = 0;
    std::uint64_t acc = 0;  // step accumulator, nanoseconds x 60
    std::uint64_t fps = 60;
    bool stepped = false;  // a step ran since the last frame
    bool repaint = true;   // an event or a rate change asks for a frame

    // A pacer for the options' frame rate; `pace_log` when the pace line is wanted.
    static Pacer start(std::uint8_t options_fps, bool pace_log);

    // Takes the options' frame rate (0 counts as 1, above 60 as 60); a change asks for a frame.
    void set_fps(std::uint8_t options_fps);

    // Advances the clock to `now` and returns the steps that are due (0 to 5). While paused no step
    // runs and the accumulator stays empty, so paused time is never made up.
    std::uint32_t advance(Nanos now, bool paused);

    // Whether a frame is made this turn: it is due and something changed since the last one. When it
    // is, the schedule moves on by one period, or starts afresh from `now` when it has fallen behind.
    bool frame(Nanos now);

    // Counts a turn's steps and frame for the pace log; once a second returns the line to print,
    // "pace: {steps/s} sim steps/s, {frames/s} frames/s" with one decimal.
    std::optional<std::string> log(Nanos now, std::uint32_t steps, bool framed);

    // How long the loop waits before its next turn, at least 1 ms. While the game runs: until the
    // next frame is due (the steps that came due meanwhile run in that turn, so the loop wakes once a
    // frame however the steps fall between frames), and no later than the moment a whole turn's worth
    // of steps (5) is due, so that no step is dropped at low frame rates. While paused: 250 ms, or
    // until a pending frame is due when that comes sooner. Input ends the wait early (the window's).
    Nanos sleep_for(Nanos now, bool paused) const;
};

// The frame period of a frame rate: 1 s / fps, in whole nanoseconds (a rate of 0 counts as 1).
Nanos period(std::uint64_t fps);

}  // namespace pacing
