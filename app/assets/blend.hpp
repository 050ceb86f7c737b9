// blend: the one rule by which every picture of the program lays a straight-alpha pixel over another.
// The glyphs of `font` and every pass of the painter use it; it lives here, beneath both.
//
// `over` is the painter's innermost step, so it is written for speed: the two common cases (an opaque
// source, a transparent destination) store the source at once, and the division by the new alpha is a
// multiplication by a table of exact reciprocals. `over_plain` is the rule written out as it reads; the
// tests hold the two equal.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace blend {

// The rule as it reads: integer arithmetic on straight alpha; a source with alpha 0 leaves the pixel
// alone, an opaque source replaces it, and a source over a transparent pixel is stored exactly.
inline void over_plain(std::uint8_t* dst, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    if (a == 0) return;
    const std::uint32_t k = (255u - a) * dst[3];
    const std::uint32_t out_a = std::min<std::uint32_t>(a + k / 255u, 255u);
    const std::uint8_t src[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t c = (src[i] * static_cast<std::uint32_t>(a) + k * dst[i] / 255u) / out_a;
        dst[i] = static_cast<std::uint8_t>(std::min<std::uint32_t>(c, 255u));
    }
    dst[3] = static_cast<std::uint8_t>(out_a);
}

// ceil(2^32 / d) for d = 1..255 (entry 0 unused): floor(n * RECIPROCAL[d] / 2^32) is n / d for every
// n below 2^17, and the numerators of `over` stay below 2 * 255 * 255.
inline constexpr std::array<std::uint64_t, 256> RECIPROCAL = [] {
    std::array<std::uint64_t, 256> t{};
    for (std::uint64_t d = 1; d < 256; ++d) t[d] = ((std::uint64_t{1} << 32) + d - 1) / d;
    return t;
}();

// n / d for n < 2^17 and d in 1..255, by the reciprocal table.
inline std::uint32_t divide(std::uint32_t n, std::uint32_t d) {
    return static_cast<std::uint32_t>((n * RECIPROCAL[d]) >> 32);
}

// Blends the source (r, g, b, a) over the 4-byte pixel `dst` by the rule of `over_plain`.
inline void over(std::uint8_t* dst, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    if (a == 0) return;
    if (a == 255 || dst[3] == 0) {
        dst[0] = r, dst[1] = g, dst[2] = b, dst[3] = a;
        return;
    }
    const std::uint32_t k = (255u - a) * dst[3];
    // a + k / 255 never exceeds 255: k is at most (255 - a) * 255.
    const std::uint32_t out_a = a + k / 255u;
    const std::uint64_t inv = RECIPROCAL[out_a];
    const std::uint32_t sa = a;
    const auto channel = [&](std::uint32_t src, std::uint32_t under) {
        const auto c = static_cast<std::uint32_t>(((src * sa + k * under / 255u) * inv) >> 32);
        return static_cast<std::uint8_t>(std::min<std::uint32_t>(c, 255u));
    };
    dst[0] = channel(r, dst[0]);
    dst[1] = channel(g, dst[1]);
    dst[2] = channel(b, dst[2]);
    dst[3] = static_cast<std::uint8_t>(out_a);
}

}  // namespace blend
