#include "sim/world/nav.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace nav {

using stage::AIR_ACCEL;
using stage::AIR_SPEED;
using stage::NO_PLATFORM;

namespace {

// The horizontal half of a flight: air steering toward the aim. It never depends on the height, so one
// steering serves every flight from the same start, whatever its take-off speed.
struct Steering {
    float x = 0.0f;
    float vx = 0.0f;
    float aim = 0.0f;
    float accel = 0.0f;
    float brake = 0.0f;
    float top_speed = 0.0f;

    Steering(float x0, float vx0, float speed, float aim_x)
        : x(x0), vx(vx0), aim(aim_x), accel(AIR_ACCEL * speed), brake(2.0f * AIR_ACCEL * std::max(speed, 0.1f)),
          top_speed(AIR_SPEED * speed) {}

    // One tick: the x at which this tick's landing is tested. The limits and walls apply afterwards,
    // for the next tick, when the flight goes on.
    float step() {
        const float d = aim - x;
        float want = 0.0f;
        const bool near = std::fabs(d) < 1.0f;
        const bool braking = vx * d > 0.0f && std::fabs(vx) + vx * vx / brake >= std::fabs(d);
        if (!near && !braking) want = d > 0.0f ? top_speed : -top_speed;
        const float gap = want - vx;
        if (std::fabs(gap) <= accel) {
            vx = want;
        } else {
            vx += gap > 0.0f ? accel : -accel;
        }
        x += vx;
        const float tested = x;
        vx = std::clamp(vx, -7.5f, 7.5f);
        stage::keep_between_walls(x, vx);
        return tested;
    }
};

// The x of every tick of one steering, worked out as far as a flight asks.
struct SteeringTrack {
    Steering steering;
    std::array<float, MAX_FLIGHT_TICKS> xs{};
    int known = 0;

    float at(int n) {  // n from 1
        while (known < n) xs[static_cast<std::size_t>(known++)] = steering.step();
        return xs[static_cast<std::size_t>(n - 1)];
    }
};

// The vertical half of a flight, with the x of each tick from `track` (asked only on the ticks that
// test a landing: the track works out the ticks between by itself). With a `goal`, the flight is given
// up (landing nowhere) once it falls below the goal's top: from there it can only land lower.
FlightResult fly_with(const stage::Stage& st, float y, float vy, std::uint8_t skip, SteeringTrack& track,
                      const stage::Platform* goal = nullptr) {
    // (-infinity: no y is below it, as no y is below the top of a missing goal.)
    const float give_up_below = goal ? goal->top - 0.01f : -std::numeric_limits<float>::infinity();
    for (int n = 1; n <= MAX_FLIGHT_TICKS; ++n) {
        vy -= stage::GRAVITY;
        const float new_y = y + vy;
        // Nothing is landed on while rising.
        if (!(vy > 0.0f)) {
            const float x = track.at(n);
            const std::uint8_t on = st.landing(y, x, new_y, vy, skip);
            if (on != NO_PLATFORM) return {x, static_cast<std::uint16_t>(n), on};
        }
        vy = std::clamp(vy, -8.0f, 8.5f);
        if (new_y > stage::CEILING) {
            y = stage::CEILING;
            vy = std::min(vy, 0.0f);
        } else {
            y = new_y;
        }
        if (vy <= 0.0f && y < give_up_below) return {};
    }
    return {};
}

}  // namespace

FlightResult fly(const stage::Stage& st, float x, float y, float vx, float vy, float speed, float aim,
                 std::uint8_t skip) {
    SteeringTrack track{Steering(x, vx, speed, aim)};
    return fly_with(st, y, vy, skip, track);
}

bool lands_on(const FlightResult& r, const stage::Platform& p) {
    return r.platform == p.id && r.x >= p.x0 + 2.0f && r.x <= p.x1 - 2.0f;
}

float power_v(int power) { return static_cast<float>(std::clamp(power, 40, 100)) * 5.55f / 100.0f; }

JumpPower jump_power(const stage::Stage& st, float x, float y, float vx, float speed, const stage::Platform& p,
                     float aim) {
    // Every power steers the same way: the track is shared.
    SteeringTrack track{Steering(x, vx, speed, aim)};
    for (int power = 40; power <= 100; power += 2) {
        if (!lands_on(fly_with(st, y, power_v(power), NO_PLATFORM, track, &p), p)) continue;
        const int higher = std::min(power, 96) + 4;
        const bool safe = lands_on(fly_with(st, y, power_v(higher), NO_PLATFORM, track, &p), p);
        return {true, static_cast<std::uint8_t>(safe ? higher : power)};
    }
    return {};
}

bool double_lands(const stage::Stage& st, float x, float y, float vx, float /*vy_ignored*/, float speed,
                  const stage::Platform& p, float aim) {
    return lands_on(fly(st, x, y, vx, DOUBLE_JUMP_VY, speed, aim, NO_PLATFORM), p);
}

bool coasts_to(const stage::Stage& st, float x, float y, float vx, float vy, float speed, const stage::Platform& p,
               float aim) {
    return lands_on(fly(st, x, y, vx, vy, speed, aim, NO_PLATFORM), p);
}

float aim_on(const stage::Platform& p, float x) {
    const float lo = std::max(p.x0 + 5.0f, 7.0f);
    const float hi = std::min(p.x1 - 5.0f, 168.0f);
    return std::clamp(x, lo, hi);
}

}  // namespace nav
