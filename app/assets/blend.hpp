// blend: the one rule by which every picture of the program lays a straight-alpha pixel over another.
// The glyphs of `font` and every pass of the painter use it; it lives here, beneath both.
#pragma once

#include <algorithm>
#include <cstdint>

namespace blend {

// Blends the source (r, g, b, a) over the 4-byte pixel `dst`: integer arithmetic on straight alpha; a
// source with alpha 0 leaves the pixel alone, an opaque source replaces it, and a source over a
// transparent pixel is stored exactly.
inline void over(std::uint8_t* dst, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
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

}  // namespace blend
