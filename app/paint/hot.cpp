// hot: hot zones, their equality, hit test, press and release.
#include "app/paint/hot.hpp"

#include <algorithm>
#include <cmath>

#include "sim/base/fmath.hpp"

namespace hot {

bool has_param(Kind kind) {
    return kind == Kind::BuyUpgrade || kind == Kind::Volume || kind == Kind::Audition || kind == Kind::Language;
}

bool has_index(Kind kind) { return kind == Kind::BuyCombo || kind == Kind::BuyGood || kind == Kind::Outfit; }

// The payload comparison keeps neighbours of one kind apart: a press on BuyCombo with index 2 let
// go over index 3 compares unequal, so `release` returns no action.
bool operator==(const Hot& a, const Hot& b) {
    if (a.kind != b.kind) return false;
    if (has_param(a.kind)) return a.param == b.param;
    if (has_index(a.kind)) return a.index == b.index;
    return true;
}

std::uint8_t kind_byte(const std::optional<Hot>& hot) {
    // NONE_BYTE equals KIND_COUNT, so `kind_of_byte` turns it back into none.
    return hot ? static_cast<std::uint8_t>(hot->kind) : NONE_BYTE;
}

std::optional<Kind> kind_of_byte(std::uint8_t byte) {
    if (byte >= KIND_COUNT) return std::nullopt;
    return static_cast<Kind>(byte);
}

std::optional<Hot> hit(std::span<const Zone> zones, std::int32_t px, std::int32_t py) {
    // Zones come in drawing order, so walking backwards lets the one drawn last win where
    // rectangles overlap.
    for (auto it = zones.rbegin(); it != zones.rend(); ++it) {
        const Zone& z = *it;
        if (z.w <= 0 || z.h <= 0) continue;
        // 64-bit ends: a zone reaching past the largest 32-bit value does not wrap.
        if (px >= z.x && std::int64_t{px} < std::int64_t{z.x} + z.w && py >= z.y &&
            std::int64_t{py} < std::int64_t{z.y} + z.h)
            return z.hot;
    }
    return std::nullopt;
}

Point arena_point(std::int32_t client_x, std::int32_t client_y, std::uint8_t scale) {
    const std::int32_t s = scale == 0 ? 1 : scale;
    // Integer division truncates toward zero, so a negative inexact quotient loses one more: -1 /
    // 2 gives 0, then -1. Without it, pixels on both sides of the window's edge would share column
    // 0.
    const auto floor_div = [](std::int32_t a, std::int32_t b) { return a / b - ((a % b != 0) && (a < 0)); };
    return {floor_div(client_x, s) - 18, floor_div(client_y, s) - 45};
}

void press(Press& state, const std::optional<Hot>& hovered) {
    state.pressed = hovered;
    if (hovered && hovered->kind == Kind::Drag) state.dragging = true;
}

std::optional<Hot> release(Press& state, const std::optional<Hot>& hovered) {
    std::optional<Hot> action;
    // This must read the state before the two resets below, which run even when no action results.
    if (state.pressed && hovered && *state.pressed == *hovered && !state.dragging) action = hovered;
    state.pressed.reset();
    state.dragging = false;
    return action;
}

bool clicks(Kind kind) {
    return kind != Kind::Volume && kind != Kind::Audition && kind != Kind::Drag && kind != Kind::Coin;
}

std::optional<float> volume_at(std::span<const Zone> zones, std::uint8_t channel, std::int32_t px) {
    for (const Zone& z : zones) {
        // The pointer's y plays no part, and the first zone of the channel decides.
        if (z.hot.kind != Kind::Volume || z.hot.param != channel) continue;
        const float fraction = static_cast<float>(std::int64_t{px} - z.x) / static_cast<float>(std::max(z.w, 1));
        // With a width of 50 and the pointer 18 pixels in, 0.36 * 20 = 7.2 rounds to 7, giving
        // 0.35.
        return fmath::round(std::clamp(fraction, 0.0f, 1.0f) * 20.0f) / 20.0f;
    }
    return std::nullopt;
}

}  // namespace hot
