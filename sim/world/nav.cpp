#include "sim/world/nav.hpp"

#include <algorithm>
#include <cmath>

namespace nav {

using stage::AIR_ACCEL;
using stage::AIR_SPEED;
using stage::NO_PLATFORM;

FlightResult fly(const stage::Stage& st, float x, float y, float vx, float vy, float speed, float aim,
                 std::uint8_t skip) {
    const float accel = AIR_ACCEL * speed;
    const float brake = 2.0f * AIR_ACCEL * std::max(speed, 0.1f);
    const float top_speed = AIR_SPEED * speed;
    for (int n = 1; n <= MAX_FLIGHT_TICKS; ++n) {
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
        vy -= stage::GRAVITY;
        x += vx;
        const float new_y = y + vy;
        // Nothing is landed on while rising.
        const std::uint8_t on = vy > 0.0f ? NO_PLATFORM : st.landing(y, x, new_y, vy, skip);
        if (on != NO_PLATFORM) return {x, static_cast<std::uint16_t>(n), on};
        vx = std::clamp(vx, -7.5f, 7.5f);
        vy = std::clamp(vy, -8.0f, 8.5f);
        stage::keep_between_walls(x, vx);
        if (new_y > stage::CEILING) {
            y = stage::CEILING;
            vy = std::min(vy, 0.0f);
        } else {
            y = new_y;
        }
    }
    return {};
}

bool lands_on(const FlightResult& r, const stage::Platform& p) {
    return r.platform == p.id && r.x >= p.x0 + 2.0f && r.x <= p.x1 - 2.0f;
}

float power_v(int power) { return static_cast<float>(std::clamp(power, 40, 100)) * 5.55f / 100.0f; }

JumpPower jump_power(const stage::Stage& st, float x, float y, float vx, float speed, const stage::Platform& p,
                     float aim) {
    for (int power = 40; power <= 100; power += 2) {
        if (!lands_on(fly(st, x, y, vx, power_v(power), speed, aim, NO_PLATFORM), p)) continue;
        const int higher = std::min(power, 96) + 4;
        const bool safe = lands_on(fly(st, x, y, vx, power_v(higher), speed, aim, NO_PLATFORM), p);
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
