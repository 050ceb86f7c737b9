// paint: the pixel primitives of the arena painter.
//
// Index of this file:
//   [SECTION] Blending
//   [SECTION] Shapes and images
//   [SECTION] Tile strips and scaled sprites
//   [SECTION] Masks and enlargement
//   [SECTION] Text
//   [SECTION] Prices
#include "app/paint/paint.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/assets/damage.hpp"
#include "app/assets/font.hpp"
#include "sim/base/fmath.hpp"

namespace paint {

namespace {

// The byte offset of arena pixel (x, y), or -1 when it lies outside the canvas.
inline std::ptrdiff_t offset(std::span<std::uint8_t> canvas, std::int32_t x, std::int32_t y) {
    if (x < 0 || y < 0 || x >= ARENA_W || y >= ARENA_H) return -1;
    const std::size_t at = 4u * (static_cast<std::size_t>(x) + static_cast<std::size_t>(ARENA_W) * y);
    return at + 4 <= canvas.size() ? static_cast<std::ptrdiff_t>(at) : -1;
}

inline void over_colour(std::uint8_t* dst, std::uint32_t colour) {
    over(dst, colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, colour >> 24);
}

}  // namespace

// =================================================================================================
// [SECTION] Blending
// =================================================================================================

std::vector<std::uint8_t> arena_canvas() { return std::vector<std::uint8_t>(ARENA_BYTES, 0); }

// =================================================================================================
// [SECTION] Shapes and images
// =================================================================================================

void plot(std::span<std::uint8_t> canvas, std::int32_t x, std::int32_t y, std::uint32_t colour) {
    if ((colour >> 24) == 0) return;
    const std::ptrdiff_t at = offset(canvas, x, y);
    if (at < 0) return;
    over_colour(canvas.data() + at, colour);
    damage::note(canvas, x, y, x, y);
}

void rect(std::span<std::uint8_t> canvas, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
          std::uint32_t colour) {
    if (w <= 0 || h <= 0 || (colour >> 24) == 0) return;
    // Only the part inside the canvas is visited; 64-bit ends so that huge sizes cannot wrap.
    const std::int64_t x0 = std::max<std::int64_t>(x, 0), x1 = std::min<std::int64_t>(std::int64_t{x} + w, ARENA_W);
    const std::int64_t y0 = std::max<std::int64_t>(y, 0), y1 = std::min<std::int64_t>(std::int64_t{y} + h, ARENA_H);
    if (x0 >= x1 || y0 >= y1) return;
    damage::note(canvas, static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0), static_cast<std::int32_t>(x1 - 1),
                 static_cast<std::int32_t>(y1 - 1));
    for (std::int64_t row = y0; row < y1; ++row)
        for (std::int64_t col = x0; col < x1; ++col) {
            const std::ptrdiff_t at = offset(canvas, static_cast<std::int32_t>(col), static_cast<std::int32_t>(row));
            if (at >= 0) over_colour(canvas.data() + at, colour);
        }
}

void blit(std::span<std::uint8_t> canvas, const art::Image& image, std::int32_t x, std::int32_t y,
          std::uint8_t brightness) {
    if (image.width <= 0 || image.height <= 0) return;
    if (image.pixels.size() < 4u * static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) return;
    // Only the rows and columns of the image that land on the canvas (in 64 bits: far positions cannot
    // wrap); a canvas short of a whole arena is checked pixel by pixel.
    const auto v0 = static_cast<std::int32_t>(std::clamp<std::int64_t>(-std::int64_t{y}, 0, image.height));
    const auto v1 = static_cast<std::int32_t>(std::clamp<std::int64_t>(ARENA_H - std::int64_t{y}, v0, image.height));
    const auto u0 = static_cast<std::int32_t>(std::clamp<std::int64_t>(-std::int64_t{x}, 0, image.width));
    const auto u1 = static_cast<std::int32_t>(std::clamp<std::int64_t>(ARENA_W - std::int64_t{x}, u0, image.width));
    if (u0 >= u1 || v0 >= v1) return;
    damage::note(canvas, x + u0, y + v0, x + u1 - 1, y + v1 - 1);
    const bool whole = canvas.size() >= ARENA_BYTES;
    for (std::int32_t v = v0; v < v1; ++v) {
        const std::uint8_t* p = &image.pixels[4u * (static_cast<std::size_t>(v) * image.width + u0)];
        std::int32_t u = u0;
#if defined(__SSE2__)
        // Four pixels at a time on a whole canvas: four opaque ones replace what lies under them and four
        // clear ones leave it, as `over` does one by one; any others go one by one.
        if (whole && brightness > 99) {
            const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
            std::uint8_t* to = canvas.data() + 4u * (static_cast<std::size_t>(x + u) +
                                                     static_cast<std::size_t>(ARENA_W) * static_cast<std::size_t>(y + v));
            for (; u + 4 <= u1; u += 4, p += 16, to += 16) {
                const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                const __m128i a = _mm_and_si128(px, alpha);
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alpha)) == 0xFFFF) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), px);
                } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128())) != 0xFFFF) {
                    for (std::int32_t k = 0; k < 4; ++k) {
                        const std::uint8_t* q = p + 4 * k;
                        if (q[3] != 0) over(to + 4 * k, q[0], q[1], q[2], q[3]);
                    }
                }
            }
        }
#endif
        for (; u < u1; ++u, p += 4) {
            if (p[3] == 0) continue;
            const std::int32_t tx = x + u, ty = y + v;
            const std::ptrdiff_t at = whole ? static_cast<std::ptrdiff_t>(4u * (static_cast<std::size_t>(tx) +
                                                                                 static_cast<std::size_t>(ARENA_W) * ty))
                                            : offset(canvas, tx, ty);
            if (at < 0) continue;
            if (brightness <= 99)
                over(canvas.data() + at, p[0] * brightness / 100, p[1] * brightness / 100, p[2] * brightness / 100, p[3]);
            else
                over(canvas.data() + at, p[0], p[1], p[2], p[3]);
        }
    }
}

Rgb hue_colour(std::uint8_t hue) {
    const std::uint32_t n = 6u * hue;
    const std::uint8_t o = static_cast<std::uint8_t>(n % 256);
    switch (n / 256) {
        case 0: return {255, o, 0};
        case 1: return {static_cast<std::uint8_t>(255 - o), 255, 0};
        case 2: return {0, 255, o};
        case 3: return {0, static_cast<std::uint8_t>(255 - o), 255};
        case 4: return {o, 0, 255};
        default: return {255, 0, static_cast<std::uint8_t>(255 - o)};
    }
}

void blit_rainbow(std::span<std::uint8_t> canvas, const art::Image& image, std::int32_t x, std::int32_t y,
                  std::uint8_t hue) {
    if (image.width <= 0 || image.height <= 0) return;
    if (image.pixels.size() < 4u * static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) return;
    const Rgb pure = hue_colour(hue);
    const std::uint8_t pure_c[3] = {pure.r, pure.g, pure.b};
    damage::note(canvas, static_cast<std::int32_t>(std::clamp<std::int64_t>(x, -1, ARENA_W)),
                 static_cast<std::int32_t>(std::clamp<std::int64_t>(y, -1, ARENA_H)),
                 static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{x} + image.width - 1, -1, ARENA_W)),
                 static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{y} + image.height - 1, -1, ARENA_H)));
    for (std::int32_t v = 0; v < image.height; ++v) {
        const std::int64_t ty = std::int64_t{y} + v;
        if (ty < 0 || ty >= ARENA_H) continue;
        for (std::int32_t u = 0; u < image.width; ++u) {
            const std::int64_t tx = std::int64_t{x} + u;
            if (tx < 0 || tx >= ARENA_W) continue;
            const std::uint8_t* p = &image.pixels[4u * (static_cast<std::size_t>(v) * image.width + u)];
            if (p[3] == 0) continue;
            const std::ptrdiff_t at = offset(canvas, static_cast<std::int32_t>(tx), static_cast<std::int32_t>(ty));
            if (at < 0) continue;
            const float lum = 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
            const float m = std::clamp((lum - 100.0f) / 145.0f, 0.0f, 1.0f);
            std::uint8_t out[3];
            for (int i = 0; i < 3; ++i) {
                const float h = pure_c[i];
                const float c = m < 0.5f ? fmath::round(h * (0.6f + 0.4f * 2.0f * m))
                                         : fmath::round(h + (255.0f - h) * 0.45f * 2.0f * (m - 0.5f));
                out[i] = static_cast<std::uint8_t>(std::clamp(c, 0.0f, 255.0f));
            }
            over(canvas.data() + at, out[0], out[1], out[2], p[3]);
        }
    }
}

void glow_outline(std::span<std::uint8_t> canvas, std::span<const std::uint8_t> layer, std::int32_t dx,
                  std::int32_t dy, std::uint32_t colour, float strength) {
    const auto opaque = [&](std::int32_t x, std::int32_t y) {
        if (x < 0 || y < 0 || x >= ARENA_W || y >= ARENA_H) return false;
        const std::size_t at = 4u * (static_cast<std::size_t>(x) + static_cast<std::size_t>(ARENA_W) * y) + 3;
        return at < layer.size() && layer[at] != 0;
    };
    const std::uint8_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    damage::note(canvas, std::clamp(dx, -ARENA_W, ARENA_W), std::clamp(dy, -ARENA_H, ARENA_H),
                 std::clamp(ARENA_W - 1 + dx, -1, 2 * ARENA_W), std::clamp(ARENA_H - 1 + dy, -1, 2 * ARENA_H));
    for (std::int32_t y = 0; y < ARENA_H; ++y)
        for (std::int32_t x = 0; x < ARENA_W; ++x) {
            if (opaque(x, y)) continue;
            float t;
            if (opaque(x + 1, y) || opaque(x - 1, y) || opaque(x, y + 1) || opaque(x, y - 1))
                t = strength;
            else if (opaque(x + 2, y) || opaque(x - 2, y) || opaque(x, y + 2) || opaque(x, y - 2) ||
                     opaque(x + 1, y + 1) || opaque(x + 1, y - 1) || opaque(x - 1, y + 1) || opaque(x - 1, y - 1))
                t = 0.35f * strength;
            else
                continue;
            // A not-a-number strength draws nothing.
            const float clamped = t >= 0.0f ? std::min(t, 1.0f) : 0.0f;
            const auto alpha = static_cast<std::uint8_t>(std::floor(clamped * 255.0f));
            if (alpha == 0) continue;
            const std::ptrdiff_t at = offset(canvas, x + dx, y + dy);
            if (at >= 0) over(canvas.data() + at, r, g, b, alpha);
        }
}

// =================================================================================================
// [SECTION] Tile strips and scaled sprites
// =================================================================================================

bool span_alternate(std::uint64_t seed, std::uint64_t i) {
    const std::uint64_t s = seed == 0 ? 1 : seed;
    const std::uint64_t z = s ^ (i * 0x9E3779B97F4A7C15ull);
    std::uint32_t m = static_cast<std::uint32_t>(z ^ (z >> 30));
    m *= 0x1CE4E5B9u;
    return ((m ^ (m >> 27)) & 1u) != 0;
}

void blit_span(std::span<std::uint8_t> canvas, const art::TileSet& tiles, std::int32_t x, std::int32_t width,
               float y, std::uint64_t seed) {
    // Wide enough that no strip position can overflow; a float far off the canvas lands far off it.
    const double row = 89.0 - fmath::round(static_cast<double>(y)) - tiles.surface_row;
    if (std::isnan(row)) return;
    const auto top = static_cast<std::int32_t>(std::clamp(row, -1e6, 1e6));
    blit(canvas, tiles.left, x, top, 100);
    std::int64_t cursor = std::int64_t{x} + tiles.left.width;
    const std::int64_t end = std::int64_t{x} + width - tiles.right.width;
    const std::int32_t mid_w = tiles.mid.width;
    if (mid_w > 0) {
        // Tiles wholly right of the canvas draw nothing, but the cursor still has to reach the right cap.
        for (std::uint64_t i = 0; cursor + mid_w <= end; ++i, cursor += mid_w) {
            if (cursor >= ARENA_W) {
                cursor += (end - cursor) / mid_w * mid_w;
                break;
            }
            const bool alt = tiles.mid_b.has_value() && span_alternate(seed, i);
            blit(canvas, alt ? *tiles.mid_b : tiles.mid, static_cast<std::int32_t>(cursor), top, 100);
        }
    }
    if (cursor < ARENA_W && cursor > -(std::int64_t{1} << 31))
        blit(canvas, tiles.right, static_cast<std::int32_t>(cursor), top, 100);
}

namespace {

// A sprite pixel's colour as drawn: paled halfway to white, or darkened to `brightness` percent.
[[gnu::always_inline]] inline std::array<std::uint8_t, 3> tinted(const std::uint8_t* px, bool pale,
                                                                 std::uint8_t brightness) {
    std::uint8_t r = px[0], g = px[1], b = px[2];
    if (pale) {
        r = static_cast<std::uint8_t>((r + 255) >> 1);
        g = static_cast<std::uint8_t>((g + 255) >> 1);
        b = static_cast<std::uint8_t>((b + 255) >> 1);
    } else if (brightness <= 99) {
        r = static_cast<std::uint8_t>(r * brightness / 100);
        g = static_cast<std::uint8_t>(g * brightness / 100);
        b = static_cast<std::uint8_t>(b * brightness / 100);
    }
    return {r, g, b};
}

using V4f = float __attribute__((vector_size(16)));
using V4i = std::int32_t __attribute__((vector_size(16)));

// fmath::round of four values as indices below `limit` (under 2^22) into `out`, and a mask of the lanes
// that land inside 0..limit-1 (all bits set) or not (0): the truncation is exact below 2^22, and so is
// the fraction left over.
inline V4i rounded_indices(V4f v, std::int32_t limit, V4i& out) {
    const V4f magnitude = v < 0.0f ? -v : v;
    const V4i sane = magnitude < 4194304.0f;  // false for what is not a number
    const V4f kept = sane ? v : V4f{};          // no conversion of what is out of range
    V4i i = __builtin_convertvector(kept, V4i);
    const V4f frac = kept - __builtin_convertvector(i, V4f);
    i -= frac >= 0.5f;  // a true comparison is -1
    i += frac <= -0.5f;
    out = i;
    return sane & (i >= 0) & (i < limit);
}

// `rounded_indices` of four values known to be numbers of magnitude below 2^22: the same operations
// without the guard.
inline V4i rounded_indices_tame(V4f v, std::int32_t limit, V4i& out) {
    V4i i = __builtin_convertvector(v, V4i);
    const V4f frac = v - __builtin_convertvector(i, V4f);
    i -= frac >= 0.5f;
    i += frac <= -0.5f;
    out = i;
    return (i >= 0) & (i < limit);
}

// The lanes of a mask, one bit each.
inline unsigned lanes_of(V4i mask) {
#if defined(__SSE2__)
    return static_cast<unsigned>(_mm_movemask_ps(reinterpret_cast<__m128>(mask)));
#else
    return (mask[0] != 0 ? 1u : 0u) | (mask[1] != 0 ? 2u : 0u) | (mask[2] != 0 ? 4u : 0u) | (mask[3] != 0 ? 8u : 0u);
#endif
}

// The pixel loop of `blit_scaled`, its divisions by a stretch of exactly 1 left out (x / 1 is x).
template <bool ALONG_ONE, bool ACROSS_ONE>
void scaled_rows(std::span<std::uint8_t> canvas, const art::Image& img, std::int32_t pivot_x, std::int32_t pivot_y,
                 float cx, float cy, float s, float c, std::uint8_t brightness, bool mirror, bool pale, float A,
                 float S, std::int32_t ax, std::int32_t ay, std::int32_t split, std::uint8_t clip_mode,
                 std::int64_t r0, std::int64_t r1, std::int64_t c0, std::int64_t c1, Scaled& out, Laid* laid) {
    const float fax = static_cast<float>(ax), fay = static_cast<float>(ay);
    const float fpx = static_cast<float>(pivot_x), fpy = static_cast<float>(pivot_y);
    const float flip = mirror ? -1.0f : 1.0f;  // times -1 is the negation, times 1 the value itself
    const std::int64_t axis2 = std::int64_t{ax} * ax + std::int64_t{ay} * ay;
    const std::int32_t iw = img.width, ih = img.height;
    // Where the place and the stretches are sane, each row visits only the columns whose source point
    // lies in the image or within `slack` pixels of it, found from the map taken as exact (in doubles). A
    // pixel draws when its source rounds into the image: lies above -0.5 and below the size less 0.5.
    // The floats of the loop stray from the exact map by a few dozen float roundings of the pixel's
    // offset from the centre (under 2.5e-6 of it with a slanted axis, a third of that with a straight
    // one), divided by the smaller stretch; the slack is above that, so no column that can draw is left
    // out.
    const bool narrow = std::fabs(cx) < 4096.0f && std::fabs(cy) < 4096.0f && A <= 1000.0f && S <= 1000.0f &&
                        c0 > -8192 && c1 < 8192 && r0 > -8192 && r1 < 8192;
    // Within such a place, with a turn that is a number, a unit axis and a pivot and split of sane size,
    // every source coordinate is a number below 2^22 in magnitude and the offset along the axis fits 32
    // bits: the loop leaves out the guards that other places need.
    constexpr std::int32_t SANE = 1 << 20;
    const auto sane = [](std::int32_t v) { return v > -SANE && v < SANE; };
    const bool tame = narrow && std::isfinite(s) && std::isfinite(c) && ax >= -1 && ax <= 1 && ay >= -1 && ay <= 1 &&
                      sane(pivot_x) && sane(pivot_y) && sane(split);
    // The offset along the axis is ax (sx - pivot_x) + ay (sy - pivot_y) with ax, ay in -1..1: each term is
    // the difference negated (by the mask `neg`) or left out (by `on`). Clip mode 0 keeps offsets below the
    // split; mode 1 those where offset + split · |axis|² reaches the split, that is offsets not below
    // split · (1 − |axis|²).
    const std::int32_t neg_x = ax < 0 ? -1 : 0, on_x = ax != 0 ? -1 : 0;
    const std::int32_t neg_y = ay < 0 ? -1 : 0, on_y = ay != 0 ? -1 : 0;
    const std::int32_t split_at =
        !tame ? 0 : clip_mode == 0 ? split : static_cast<std::int32_t>(split * (1 - axis2));
    // Unstretched along an axis that is straight (or none), with every value a number, the map comes to
    // the turned point plus the pivot to the bit: with fax, fay in -1..1 and one of them 0, the part along
    // the axis is exactly ±u, ±v or 0 and the rest exactly what is left of u and v.
    const bool plain_turn = ALONG_ONE && ACROSS_ONE && tame && (ax == 0 || ay == 0);
    const double mir = mirror ? -1.0 : 1.0, ds = s, dc = c, dfax = fax, dfay = fay, dA = A, dS = S;
    // The source point (sx, sy) of a pixel dx, dy from the centre, less the pivot.
    const auto source = [&](double dx, double dy, double& sx, double& sy) {
        const double u = mir * (dc * dx - ds * dy), v = ds * dx + dc * dy;
        const double al = u * dfax + v * dfay;
        sx = al / dA * dfax + (u - al * dfax) / dS;
        sy = al / dA * dfay + (v - al * dfay) / dS;
    };
    // The map is linear: a column further moves the source by (step_x, step_y), a row further by
    // (row_x, row_y). Row by row the columns kept are those where both source coordinates lie in the
    // image grown by the slack; each bound is linear in the row.
    double step_x = 0.0, step_y = 0.0, row_x = 0.0, row_y = 0.0;
    source(1.0, 0.0, step_x, step_y);
    source(0.0, 1.0, row_x, row_y);
    // Where a · d + b lies in [from, to] as d0 + r · e .. d1 + r · e for a row r, b = b0 + r · rb; a
    // flat direction (a near 0) keeps every column of a row or none.
    struct Bound {
        bool flat = false;
        double b0 = 0.0, rb = 0.0, from = 0.0, to = 0.0;  // flat: the row's b must lie in [from, to]
        double d0 = 0.0, d1 = 0.0, e = 0.0;
    };
    const auto bound = [](double a, double b0, double rb, double from, double to) {
        Bound k;
        if (std::fabs(a) < 1e-9) {
            k.flat = true, k.b0 = b0, k.rb = rb, k.from = from, k.to = to;
            return k;
        }
        const double inv = 1.0 / a;
        k.d0 = (from - b0) * inv, k.d1 = (to - b0) * inv, k.e = -rb * inv;
        if (k.d0 > k.d1) std::swap(k.d0, k.d1);
        return k;
    };
    const double offset = std::max({std::fabs(static_cast<double>(c0) - cx), std::fabs(static_cast<double>(c1) - cx),
                                    std::fabs(static_cast<double>(r0) - cy), std::fabs(static_cast<double>(r1) - cy)});
    const double slack = 0.05 + 4e-6 * offset / std::min(dA, dS);
    const Bound bx = bound(step_x, pivot_x, row_x, -0.5 - slack, iw - 0.5 + slack);
    const Bound by = bound(step_y, pivot_y, row_y, -0.5 - slack, ih - 0.5 + slack);
    const auto keep = [](const Bound& k, double r, double& lo, double& hi) {
        if (k.flat) {
            const double b = k.b0 + r * k.rb;
            if (b < k.from || b > k.to) lo = 1.0, hi = 0.0;
            return;
        }
        lo = std::max(lo, k.d0 + r * k.e), hi = std::min(hi, k.d1 + r * k.e);
    };
    for (std::int64_t y = r0; y <= r1; ++y) {
        const float dy = static_cast<float>(y) - cy;
        const float sdy = s * dy, cdy = c * dy;
        // The columns of the row that lie on the canvas (none when the row does not; a canvas short of
        // the arena ends within a row).
        const std::int64_t held = y >= 0 && y < ARENA_H
                                      ? static_cast<std::int64_t>(canvas.size() / 4) - std::int64_t{ARENA_W} * y
                                      : 0;
        const std::int64_t write_from = 0, write_to = std::min<std::int64_t>(held, ARENA_W) - 1;
        std::uint8_t* row_pixels =
            held > 0 ? canvas.data() + 4u * static_cast<std::size_t>(ARENA_W) * static_cast<std::size_t>(y) : nullptr;
        bool row_drawn = false;
        std::int64_t x_from = c0, x_to = c1;
        if (narrow) {
            const double ddy = static_cast<double>(y) - static_cast<double>(cy);
            double lo = -1e9, hi = 1e9;
            keep(bx, ddy, lo, hi);
            keep(by, ddy, lo, hi);
            if (lo > hi) continue;
            const double ccx = static_cast<double>(cx);
            x_from = std::max(x_from, static_cast<std::int64_t>(std::floor(ccx + lo)));
            x_to = std::min(x_to, static_cast<std::int64_t>(std::ceil(ccx + hi)));
        }
        // Every column visited lies on the canvas: no lane needs its column checked.
        const bool all_written = x_from >= write_from && x_to <= write_to;
        // Four columns at a time: the same float operations on four lanes round exactly as on one.
        for (std::int64_t x4 = x_from; x4 <= x_to; x4 += 4) {
            const auto xi = static_cast<std::int32_t>(x4);
            const V4i cols = V4i{0, 1, 2, 3} + xi;
            const V4f dx = __builtin_convertvector(cols, V4f) - cx;
            const V4f u = (c * dx - sdy) * flip;
            const V4f v = s * dx + cdy;
            V4f fsx, fsy;
            if (plain_turn) {
                fsx = u + fpx, fsy = v + fpy;
            } else {
                const V4f al_len = u * fax + v * fay;
                const V4f along = ALONG_ONE ? al_len : al_len / A;
                const V4f ex = u - al_len * fax, ey = v - al_len * fay;
                fsx = along * fax + (ACROSS_ONE ? ex : ex / S) + fpx;
                fsy = along * fay + (ACROSS_ONE ? ey : ey / S) + fpy;
            }
            V4i sxs, sys;
            // The lanes whose source lies in the image, one bit each.
            unsigned live;
            if (tame) {
                live = lanes_of(rounded_indices_tame(fsx, iw, sxs) & rounded_indices_tame(fsy, ih, sys));
                // The split, lane by lane: the offset along the axis (exact in 32 bits here) against the
                // split as the clip mode reads it.
                if (clip_mode != 2) {
                    const V4i along_x = (((sxs - pivot_x) ^ neg_x) - neg_x) & on_x;
                    const V4i along_y = (((sys - pivot_y) ^ neg_y) - neg_y) & on_y;
                    const V4i below = along_x + along_y < split_at;
                    live &= lanes_of(clip_mode == 0 ? below : ~below);
                }
            } else {
                live = lanes_of(rounded_indices(fsx, iw, sxs) & rounded_indices(fsy, ih, sys));
                if (clip_mode != 2)
                    for (unsigned lanes = live; lanes != 0; lanes &= lanes - 1) {
                        const std::int32_t lane = std::countr_zero(lanes);
                        const std::int64_t p = std::int64_t{ax} * (sxs[lane] - pivot_x) +
                                               std::int64_t{ay} * (sys[lane] - pivot_y);
                        if (clip_mode == 0 ? !(p < split) : !(p + split * axis2 >= split)) live &= ~(1u << lane);
                    }
            }
            if (x_to - x4 < 3) live &= (1u << (x_to - x4 + 1)) - 1;
            for (; live != 0; live &= live - 1) {
                const std::int32_t lane = std::countr_zero(live);
                const std::int64_t x = x4 + lane;
                const std::int32_t sx = sxs[lane], sy = sys[lane];
                const std::uint8_t* px = img.pixels.data() + 4u * (static_cast<std::size_t>(sy) * iw + sx);
                if (px[3] == 0) continue;
                row_drawn = true;
                if (all_written || (x >= write_from && x <= write_to)) {
                    const auto [r, g, b] = tinted(px, pale, brightness);
                    over(row_pixels + 4 * x, r, g, b, px[3]);
                    if (laid != nullptr)
                        laid->pixels.push_back({static_cast<std::uint16_t>(ARENA_W * y + x), r, g, b, px[3]});
                }
            }
        }
        // Rows go down: the last row with a pixel kept is the lowest.
        if (row_drawn) out.drawn = true, out.lowest = static_cast<std::int32_t>(y);
    }
}

// The sine and cosine of an angle in degrees snapped to 15 degrees. The snaps of the first turns either
// way come from a table worked out with the same operations, so the bits are the same.
std::pair<float, float> snapped_turn(float angle) {
    constexpr std::int32_t TURNS = 48;  // -720 .. 720 degrees
    static const auto table = [] {
        std::array<std::pair<float, float>, 2 * TURNS + 1> t{};
        for (std::int32_t i = -TURNS; i <= TURNS; ++i) {
            const float theta = static_cast<float>(i) * 15.0f * 0.017453292f;
            t[static_cast<std::size_t>(i + TURNS)] = {fmath::sin(theta), fmath::cos(theta)};
        }
        return t;
    }();
    const float k = fmath::round(angle / 15.0f);
    // A snap to -0 keeps its sign through the sine: worked out, as are not-a-number and far turns.
    if (k >= -TURNS && k <= TURNS && !(k == 0.0f && std::signbit(k)))
        return table[static_cast<std::size_t>(static_cast<std::int32_t>(k) + TURNS)];
    const float theta = k * 15.0f * 0.017453292f;
    return {fmath::sin(theta), fmath::cos(theta)};
}

// What both scaled loops share: the turn snapped to 15 degrees, the scales kept above 0.05, and the
// window of canvas rows and columns whose source can lie in the image (with `out.painted`, its part
// on the canvas). None when no pixel can draw.
struct ScaledSetup {
    float s, c, A, S;
    std::int64_t r0, r1, c0, c1;
};

std::optional<ScaledSetup> scaled_setup(const art::Image& img, std::int32_t pivot_x, std::int32_t pivot_y, float cx,
                                        float cy, float angle, bool mirror, float along, float across,
                                        std::int32_t ax, std::int32_t ay, Scaled& out) {
    if (img.width <= 0 || img.height <= 0 ||
        img.pixels.size() < 4u * static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height))
        return std::nullopt;
    const auto [s, c] = snapped_turn(angle);  // the only use of the angle: see `turn_steps`
    // A scale that is not a number counts as the other one.
    const float al = std::isnan(along) ? across : along, ac = std::isnan(across) ? along : across;
    const float reach = static_cast<float>(img.width + img.height) * std::fmax(std::fmax(al, ac), 1.0f);
    const float A = std::fmax(along, 0.05f), S = std::fmax(across, 0.05f);
    const float fax = static_cast<float>(ax), fay = static_cast<float>(ay);
    float y_lo = std::floor(cy - reach), y_hi = std::ceil(cy + reach);
    float x_lo = std::floor(cx - reach), x_hi = std::ceil(cx + reach);
    if (!(y_lo <= y_hi) || !(x_lo <= x_hi)) return std::nullopt;
    // Only the canvas pixels whose source lies in the image draw: the corners of the image taken back
    // through the stretch and the turn bound them (the stretch is linear, so its inverse maps the image's
    // box onto a parallelogram spanned by the corners). Two pixels of slack cover the float rounding.
    {
        const float k = 1.0f / A - 1.0f / S;
        const float den = 1.0f + S * k * (fax * fax + fay * fay);
        float lo_x = 0.0f, hi_x = 0.0f, lo_y = 0.0f, hi_y = 0.0f;
        bool first = true;
        for (const float qx : {-0.5f - static_cast<float>(pivot_x), static_cast<float>(img.width) - 0.5f - static_cast<float>(pivot_x)})
            for (const float qy : {-0.5f - static_cast<float>(pivot_y), static_cast<float>(img.height) - 0.5f - static_cast<float>(pivot_y)}) {
                const float t = S * S * k * (fax * qx + fay * qy) / den;
                float u = S * qx - t * fax;
                const float v = S * qy - t * fay;
                if (mirror) u = -u;
                const float dx = c * u + s * v, dy = -s * u + c * v;
                lo_x = first ? dx : std::min(lo_x, dx), hi_x = first ? dx : std::max(hi_x, dx);
                lo_y = first ? dy : std::min(lo_y, dy), hi_y = first ? dy : std::max(hi_y, dy);
                first = false;
            }
        const float tx_lo = std::floor(cx + lo_x) - 2.0f, tx_hi = std::ceil(cx + hi_x) + 2.0f;
        const float ty_lo = std::floor(cy + lo_y) - 2.0f, ty_hi = std::ceil(cy + hi_y) + 2.0f;
        if (std::isfinite(den) && den != 0.0f && std::isfinite(tx_lo) && std::isfinite(tx_hi) &&
            std::isfinite(ty_lo) && std::isfinite(ty_hi)) {
            x_lo = std::max(x_lo, tx_lo), x_hi = std::min(x_hi, tx_hi);
            y_lo = std::max(y_lo, ty_lo), y_hi = std::min(y_hi, ty_hi);
            if (!(y_lo <= y_hi) || !(x_lo <= x_hi)) return std::nullopt;
        }
    }
    // Rows and columns far off the canvas cannot be drawn, but the lowest kept row is reported whatever
    // the canvas: visit them all when the reach is sane, else only a window around the canvas.
    const auto lim = [](float v) { return static_cast<std::int64_t>(std::clamp(v, -1e7f, 1e7f)); };
    const std::int64_t r0 = lim(y_lo), r1 = lim(y_hi), c0 = lim(x_lo), c1 = lim(x_hi);
    // Every pixel blended lies in the visited window's part on the canvas.
    if (r0 < ARENA_H && r1 >= 0 && c0 < ARENA_W && c1 >= 0)
        out.painted = {static_cast<std::int32_t>(std::max<std::int64_t>(c0, 0)),
                       static_cast<std::int32_t>(std::max<std::int64_t>(r0, 0)),
                       static_cast<std::int32_t>(std::min<std::int64_t>(c1, ARENA_W - 1)),
                       static_cast<std::int32_t>(std::min<std::int64_t>(r1, ARENA_H - 1))};
    return ScaledSetup{s, c, A, S, r0, r1, c0, c1};
}

}  // namespace

namespace {

Scaled blit_scaled_into(std::span<std::uint8_t> canvas, const art::Sprite& sprite, const SpriteLay& lay, Laid* laid) {
    const auto& [pivot_x, pivot_y, cx, cy, angle, brightness, mirror, pale, along, across, ax, ay, split, clip_mode] = lay;
    Scaled out;
    const art::Image& img = sprite.image;
    const std::optional<ScaledSetup> set =
        scaled_setup(img, pivot_x, pivot_y, cx, cy, angle, mirror, along, across, ax, ay, out);
    if (!set) return out;
    const auto [s, c, A, S, r0, r1, c0, c1] = *set;
    if (!out.painted.empty()) damage::note(canvas, out.painted.x0, out.painted.y0, out.painted.x1, out.painted.y1);
    if (A == 1.0f && S == 1.0f)
        scaled_rows<true, true>(canvas, img, pivot_x, pivot_y, cx, cy, s, c, brightness, mirror, pale, A, S, ax, ay,
                                split, clip_mode, r0, r1, c0, c1, out, laid);
    else if (A == 1.0f)
        scaled_rows<true, false>(canvas, img, pivot_x, pivot_y, cx, cy, s, c, brightness, mirror, pale, A, S, ax, ay,
                                 split, clip_mode, r0, r1, c0, c1, out, laid);
    else if (S == 1.0f)
        scaled_rows<false, true>(canvas, img, pivot_x, pivot_y, cx, cy, s, c, brightness, mirror, pale, A, S, ax, ay,
                                 split, clip_mode, r0, r1, c0, c1, out, laid);
    else
        scaled_rows<false, false>(canvas, img, pivot_x, pivot_y, cx, cy, s, c, brightness, mirror, pale, A, S, ax, ay,
                                  split, clip_mode, r0, r1, c0, c1, out, laid);
    return out;
}

}  // namespace

Scaled blit_scaled(std::span<std::uint8_t> canvas, const art::Sprite& sprite, const SpriteLay& lay) {
    return blit_scaled_into(canvas, sprite, lay, nullptr);
}

Scaled blit_scaled_laid(std::span<std::uint8_t> canvas, const art::Sprite& sprite, const SpriteLay& lay, Laid& laid) {
    laid.pixels.clear();
    laid.scaled = {};
    // Pixels are told by their place in a whole arena canvas; a shorter canvas is drawn and not kept.
    if (canvas.size() != ARENA_BYTES) {
        laid.kept = false;
        return blit_scaled_into(canvas, sprite, lay, nullptr);
    }
    laid.kept = true;
    laid.scaled = blit_scaled_into(canvas, sprite, lay, &laid);
    return laid.scaled;
}

Scaled lay_again(std::span<std::uint8_t> canvas, const Laid& laid) {
    const Scaled& out = laid.scaled;
    if (canvas.size() != ARENA_BYTES || !laid.kept) return out;
    if (!out.painted.empty()) damage::note(canvas, out.painted.x0, out.painted.y0, out.painted.x1, out.painted.y1);
    for (const Laid::Pixel& p : laid.pixels) over(canvas.data() + 4u * p.at, p.r, p.g, p.b, p.a);
    return out;
}

float turn_steps(float angle) { return fmath::round(angle / 15.0f); }

Scaled blit_scaled_plain(std::span<std::uint8_t> canvas, const art::Sprite& sprite, const SpriteLay& lay) {
    const auto& [pivot_x, pivot_y, cx, cy, angle, brightness, mirror, pale, along, across, ax, ay, split, clip_mode] = lay;
    Scaled out;
    const art::Image& img = sprite.image;
    const std::optional<ScaledSetup> set =
        scaled_setup(img, pivot_x, pivot_y, cx, cy, angle, mirror, along, across, ax, ay, out);
    if (!set) return out;
    const auto [s, c, A, S, r0, r1, c0, c1] = *set;
    if (!out.painted.empty()) damage::note(canvas, out.painted.x0, out.painted.y0, out.painted.x1, out.painted.y1);
    const float fax = static_cast<float>(ax), fay = static_cast<float>(ay);
    const std::int64_t axis2 = std::int64_t{ax} * ax + std::int64_t{ay} * ay;
    for (std::int64_t y = r0; y <= r1; ++y) {
        for (std::int64_t x = c0; x <= c1; ++x) {
            const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
            float u = c * dx - s * dy;
            if (mirror) u = -u;
            const float v = s * dx + c * dy;
            const float al_len = u * fax + v * fay;
            const float fsx = fmath::round((al_len / A) * fax + (u - al_len * fax) / S + static_cast<float>(pivot_x));
            const float fsy = fmath::round((al_len / A) * fay + (v - al_len * fay) / S + static_cast<float>(pivot_y));
            if (!(fsx >= 0.0f && fsy >= 0.0f && fsx < static_cast<float>(img.width) &&
                  fsy < static_cast<float>(img.height)))
                continue;
            const auto sx = static_cast<std::int32_t>(fsx), sy = static_cast<std::int32_t>(fsy);
            if (clip_mode != 2) {
                const std::int64_t p = std::int64_t{ax} * (sx - pivot_x) + std::int64_t{ay} * (sy - pivot_y);
                if (clip_mode == 0 ? !(p < split) : !(p + split * axis2 >= split)) continue;
            }
            const std::uint8_t* px = img.pixels.data() + 4u * (static_cast<std::size_t>(sy) * img.width + sx);
            if (px[3] == 0) continue;
            const auto [r, g, b] = tinted(px, pale, brightness);
            if (!out.drawn || y > out.lowest) out.lowest = static_cast<std::int32_t>(y);
            out.drawn = true;
            if (x >= 0 && y >= 0 && x < ARENA_W && y < ARENA_H) {
                const std::ptrdiff_t at = offset(canvas, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
                if (at >= 0) over(canvas.data() + at, r, g, b, px[3]);
            }
        }
    }
    return out;
}

// =================================================================================================
// [SECTION] Masks and enlargement
// =================================================================================================

std::vector<std::uint32_t> shadow_cover(std::span<const std::uint8_t> mask, std::int32_t width,
                                        std::int32_t height, std::int32_t dx, std::int32_t dy,
                                        std::int32_t radius) {
    std::vector<std::uint32_t> out;
    shadow_cover_into(mask, width, height, dx, dy, radius, out);
    return out;
}

void shadow_cover_into(std::span<const std::uint8_t> mask, std::int32_t width, std::int32_t height, std::int32_t dx,
                       std::int32_t dy, std::int32_t radius, std::vector<std::uint32_t>& out) {
    out.clear();
    if (width <= 0 || height <= 0) return;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // The mask with a border of two zero pixels, so that the weighted sum S can be taken without checks
    // wherever it can be non-zero: x -1..width, y -1..height.
    const std::size_t mw = static_cast<std::size_t>(width) + 4, mh = static_cast<std::size_t>(height) + 4;
    // Scratch kept by each thread from call to call: figures ask for this several times a frame.
    thread_local std::vector<std::uint32_t> m, sum;
    m.assign(mw * mh, 0);
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y)
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
            const std::size_t at = y * width + x;
            m[(y + 2) * mw + x + 2] = at < mask.size() ? mask[at] : 0;
        }
    const std::size_t sw = mw - 2, sh = mh - 2;  // S at x -1..width, y -1..height
    sum.resize(sw * sh);
    for (std::size_t y = 0; y < sh; ++y) {
        const std::uint32_t* up = &m[y * mw];
        const std::uint32_t* mid = up + mw;
        const std::uint32_t* down = mid + mw;
        for (std::size_t x = 0; x < sw; ++x)
            sum[y * sw + x] = 4 * mid[x + 1] + 2 * (mid[x + 2] + mid[x] + down[x + 1] + up[x + 1]) + down[x + 2] +
                              down[x] + up[x + 2] + up[x];
    }
    const auto s = [&](std::int64_t x, std::int64_t y) -> std::uint32_t {
        if (x < -1 || y < -1 || x > width || y > height) return 0;  // no mask pixel within reach
        return sum[static_cast<std::size_t>(y + 1) * sw + static_cast<std::size_t>(x + 1)];
    };
    const std::int64_t k = (std::int64_t{radius} + 1) / 2;
    out.resize(count);
    for (std::int32_t y = 0; y < height; ++y) {
        const std::int64_t y1 = std::int64_t{y} - dy, y2 = y - k * dy;
        const bool rows_in = y1 >= -1 && y1 <= height && y2 >= -1 && y2 <= height;
        for (std::int32_t x = 0; x < width; ++x) {
            const std::int64_t x1 = std::int64_t{x} - dx, x2 = x - k * dx;
            std::uint32_t v;
            if (rows_in && x1 >= -1 && x1 <= width && x2 >= -1 && x2 <= width)
                v = sum[static_cast<std::size_t>(y1 + 1) * sw + static_cast<std::size_t>(x1 + 1)] +
                    sum[static_cast<std::size_t>(y2 + 1) * sw + static_cast<std::size_t>(x2 + 1)];
            else
                v = s(x1, y1) + s(x2, y2);
            out[static_cast<std::size_t>(y) * width + x] = v / 2;
        }
    }
}

std::vector<std::uint8_t> scale_nearest_w(std::span<const std::uint8_t> pixels, std::int32_t width,
                                          std::int32_t factor) {
    if (width <= 0) return {};
    const std::size_t f = factor <= 0 ? 1 : static_cast<std::size_t>(factor);
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t h = pixels.size() / (4 * w);
    std::vector<std::uint8_t> out(4 * w * f * h * f);
    const std::size_t out_row = 4 * w * f;
    for (std::size_t y = 0; y < h; ++y) {
        std::uint8_t* row = &out[y * f * out_row];
        for (std::size_t x = 0; x < w; ++x)
            for (std::size_t i = 0; i < f; ++i)
                std::copy_n(&pixels[4 * (y * w + x)], 4, &row[4 * (x * f + i)]);
        for (std::size_t i = 1; i < f; ++i) std::copy_n(row, out_row, row + i * out_row);
    }
    return out;
}

// =================================================================================================
// [SECTION] Text
// =================================================================================================

void draw_right(std::span<std::uint8_t> canvas, std::int32_t right_x, std::int32_t y, std::string_view text,
                std::uint32_t colour) {
    if (canvas.size() < ARENA_BYTES) return;
    const std::int32_t w = font::width(text);
    font::draw(canvas, ARENA_W, ARENA_H, w > 0 ? right_x - w + 1 : right_x, y, text, colour);
}

// =================================================================================================
// [SECTION] Prices
// =================================================================================================

std::string short_price(money::u128 value) {
    const std::string digits = money::to_string(value);
    const std::size_t n = digits.size();
    if (n < 6) return digits;
    if (n <= 33) {
        static constexpr char UNITS[] = "kMGTPEZYRQ";
        const std::size_t c = (n - 1) / 3;
        return digits.substr(0, n - 3 * c) + UNITS[c - 1];
    }
    return digits.substr(0, 1) + "e" + std::to_string(n - 1);
}

}  // namespace paint
