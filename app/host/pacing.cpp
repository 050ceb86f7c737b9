// pacing: the host's step and frame clock.
#include "app/host/pacing.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace pacing {

namespace {

std::uint64_t clamp_fps(std::uint8_t options_fps) {
    return std::clamp<std::uint64_t>(options_fps, 1, 60);
}

}  // namespace

// The division truncates: 60 fps gives 16,666,666 ns.
Nanos period(std::uint64_t fps) { return Nanos(static_cast<std::int64_t>(1'000'000'000 / std::max<std::uint64_t>(fps, 1))); }

Pacer Pacer::start(std::uint8_t options_fps, bool pace_log) {
    Pacer p;
    p.fps = clamp_fps(options_fps);
    if (pace_log) p.log_start = Nanos(0);
    return p;
}

void Pacer::set_fps(std::uint8_t options_fps) {
    const std::uint64_t f = clamp_fps(options_fps);
    // Clamped rates are compared, so going from 60 to 200 changes nothing and asks for no frame.
    if (f == fps) return;
    fps = f;
    repaint = true;
}

std::uint32_t Pacer::advance(Nanos now, bool paused) {
    // A clock reading earlier than the last one counts as no time passed.
    const Nanos dt = now > last ? now - last : Nanos(0);
    last = std::max(last, now);
    if (paused) {
        // `last` has already moved on, so resuming does not count the pause as elapsed time.
        acc = 0;
        return 0;
    }
    constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();
    const auto gained_ns = static_cast<std::uint64_t>(dt.count());
    // Scaling by 60 makes a step exactly 1,000,000,000 units, so no rounding error builds up. Both
    // this product and the sum below saturate rather than wrap.
    const std::uint64_t gained = gained_ns > MAX / 60 ? MAX : gained_ns * 60;
    const std::uint64_t total = acc > MAX - gained ? MAX : acc + gained;
    std::uint64_t steps = total / STEP_UNITS;
    // True from six due steps on. After 200 ms from empty, 12 are due: 5 run, 7 are dropped, and
    // only the fraction of a step is kept.
    if (total >= MAX_STEPS_PER_TURN * STEP_UNITS + STEP_UNITS) {
        steps = MAX_STEPS_PER_TURN;
        acc = total % STEP_UNITS;
    } else {
        acc = total - steps * STEP_UNITS;
    }
    if (steps != 0) stepped = true;
    return static_cast<std::uint32_t>(steps);
}

bool Pacer::frame(Nanos now) {
    if (now < next_frame || !(stepped || repaint)) return false;
    stepped = false;
    repaint = false;
    const Nanos p = period(fps);
    // Advancing from the due time rather than from `now` keeps small delays from adding up.
    next_frame += p;
    // At 60 fps a frame 5 ms late keeps the schedule; one 10 ms late is past half a period and
    // restarts it from `now`.
    if (next_frame <= now + p / 2) next_frame = now + p;
    return true;
}

std::optional<std::string> Pacer::log(Nanos now, std::uint32_t steps, bool framed) {
    if (!log_start) return std::nullopt;
    logged_steps += steps;
    if (framed) ++logged_frames;
    if (now < *log_start + std::chrono::seconds(1)) return std::nullopt;
    // Dividing by the real span keeps the rates right when a turn ends late: 90 steps in 1.5 s
    // print as 60.0.
    const double seconds = std::chrono::duration<double>(now - *log_start).count();
    char line[96];
    std::snprintf(line, sizeof line, "pace: %.1f sim steps/s, %.1f frames/s", static_cast<double>(logged_steps) / seconds,
                  static_cast<double>(logged_frames) / seconds);
    log_start = now;
    logged_steps = 0;
    logged_frames = 0;
    return std::string(line);
}

Nanos Pacer::sleep_for(Nanos now, bool paused) const {
    // The time until the accumulator holds `units` steps, rounded up to whole nanoseconds.
    const auto until_steps = [&](std::uint64_t units) {
        // Capping at one unit short keeps the unsigned subtraction from wrapping and the result at
        // 1 ns or more.
        const std::uint64_t have = std::min<std::uint64_t>(acc, units - 1);
        return Nanos(static_cast<std::int64_t>((units - have + 59) / 60));
    };
    Nanos wait(std::chrono::milliseconds(250));
    if (!paused) {
        // From an empty accumulator this is 83,333,334 ns, the longest wait while running.
        wait = until_steps(std::uint64_t{MAX_STEPS_PER_TURN} * STEP_UNITS);
        // A frame follows once a step has run, so without a pending one the first step comes first.
        Nanos frame_at = next_frame;
        if (!stepped && !repaint) frame_at = std::max(frame_at, now + until_steps(STEP_UNITS));
        wait = std::min(wait, frame_at > now ? frame_at - now : Nanos(0));
    } else if (stepped || repaint) {
        if (next_frame <= now)
            wait = Nanos(0);
        else if (next_frame - now < std::chrono::seconds(1))
            wait = std::min(wait, next_frame - now);
    }
    // The floor keeps the loop from spinning when a frame is already overdue.
    return std::max(wait, Nanos(std::chrono::milliseconds(1)));
}

}  // namespace pacing
