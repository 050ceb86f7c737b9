// nav: flight prediction for getting between platforms. `fly` plays a jump or fall forward tick by
// tick with the air-steering rule and a fighter's speed factor; the rest are the questions the AI asks
// of it: which power jump lands on a platform, whether a double jump or the current flight does, and
// where on a platform to aim. Nothing here allocates; every call is a pure function of its arguments.
#pragma once

#include <cstdint>

#include "sim/world/stage.hpp"

namespace nav {

// The most ticks a predicted flight is played.
inline constexpr int MAX_FLIGHT_TICKS = 103;

// Where a predicted flight ends: landing x, ticks flown and the platform landed on (NO_PLATFORM when it
// does not land within the limit; the other fields are then 0). Fits in 64 bits.
struct FlightResult {
    float x = 0.0f;
    std::uint16_t ticks = 0;
    std::uint8_t platform = stage::NO_PLATFORM;

    bool landed() const { return platform != stage::NO_PLATFORM; }
    friend bool operator==(const FlightResult&, const FlightResult&) = default;
};
static_assert(sizeof(FlightResult) == 8);

// Take-off speeds of the double jump and the hop.
inline constexpr float DOUBLE_JUMP_VY = 4.35f;
inline constexpr float HOP_VY = 3.15f;

// Plays a flight from (x, y) with speeds (vx, vy), steering toward `aim` with speed factor `speed`, for
// at most MAX_FLIGHT_TICKS ticks. `skip` is a platform the flight passes through (NO_PLATFORM: none).
FlightResult fly(const stage::Stage& st, float x, float y, float vx, float vy, float speed, float aim,
                 std::uint8_t skip);

// Whether the flight ends on platform p, at least 2 inside either end.
bool lands_on(const FlightResult& r, const stage::Platform& p);

// The take-off speed of a power jump of `power` percent (40..100, clamped).
float power_v(int power);

// The power jump found for a platform.
struct JumpPower {
    bool found = false;
    std::uint8_t power = 0;
    friend bool operator==(const JumpPower&, const JumpPower&) = default;
};

// The lowest even power from 40 that lands on p, raised by 4 (at most 100) when that lands too.
JumpPower jump_power(const stage::Stage& st, float x, float y, float vx, float speed, const stage::Platform& p,
                     float aim);

// Whether a double jump taken now lands on p. The current vertical speed is not used.
bool double_lands(const stage::Stage& st, float x, float y, float vx, float vy_ignored, float speed,
                  const stage::Platform& p, float aim);

// Whether the current flight lands on p.
bool coasts_to(const stage::Stage& st, float x, float y, float vx, float vy, float speed, const stage::Platform& p,
               float aim);

// x clamped to the part of p that is safe to aim at: 5 in from its ends and 7 in from the walls.
float aim_on(const stage::Platform& p, float x);

}  // namespace nav
