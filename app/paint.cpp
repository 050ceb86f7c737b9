// paint: the pixel primitives of the arena painter.
//
// Index of this file:
//   [SECTION] Blending
//   [SECTION] Shapes and images
//   [SECTION] Masks and enlargement
//   [SECTION] Prices
#include "app/paint.hpp"

#include <algorithm>
#include <cmath>

namespace paint {

namespace {

// The byte offset of arena pixel (x, y), or -1 when it lies outside the canvas.
inline std::ptrdiff_t offset(std::span<std::uint8_t> canvas, std::int32_t x, std::int32_t y) {
    // Without this test x = ARENA_W would land on the first pixel of the next row, and a negative
    // value would become a huge unsigned index.
    if (x < 0 || y < 0 || x >= ARENA_W || y >= ARENA_H) return -1;
    const std::size_t at = 4u * (static_cast<std::size_t>(x) + static_cast<std::size_t>(ARENA_W) * y);
    return at + 4 <= canvas.size() ? static_cast<std::ptrdiff_t>(at) : -1;
}

// The packed colour holds red in its lowest byte and alpha in its highest: 0x80FF0000 is blue at
// alpha 128.
inline void over_colour(std::uint8_t* dst, std::uint32_t colour) {
    over(dst, colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, colour >> 24);
}

}  // namespace

// =================================================================================================
// [SECTION] Blending
// =================================================================================================

std::vector<std::uint8_t> arena_canvas() { return std::vector<std::uint8_t>(ARENA_BYTES, 0); }

// Source-over blending in whole numbers, with straight (not premultiplied) colour in and out.
// Value 200 at alpha 128 over an opaque 100: k = 127 * 255 = 32385, out_a = 128 + 127 = 255, and
// the channel becomes (25600 + 12700) / 255 = 150.
void over(std::uint8_t* dst, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    // This also keeps out_a above zero: a clear source over a clear pixel would divide by 0 below.
    if (a == 0) return;
    const std::uint32_t k = (255u - a) * dst[3];
    const std::uint32_t out_a = std::min<std::uint32_t>(a + k / 255u, 255u);
    const std::uint8_t src[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) {
        // out_a drops the fraction of k / 255 that this sum still carries, so at low alphas the
        // quotient can pass 255 and needs the minimum: 255 at alpha 1 over 255 at alpha 1 gives
        // (255 + 254) / 1 = 509.
        const std::uint32_t c = (src[i] * static_cast<std::uint32_t>(a) + k * dst[i] / 255u) / out_a;
        dst[i] = static_cast<std::uint8_t>(std::min<std::uint32_t>(c, 255u));
    }
    dst[3] = static_cast<std::uint8_t>(out_a);
}

// =================================================================================================
// [SECTION] Shapes and images
// =================================================================================================

void plot(std::span<std::uint8_t> canvas, std::int32_t x, std::int32_t y, std::uint32_t colour) {
    if ((colour >> 24) == 0) return;
    const std::ptrdiff_t at = offset(canvas, x, y);
    if (at >= 0) over_colour(canvas.data() + at, colour);
}

void rect(std::span<std::uint8_t> canvas, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
          std::uint32_t colour) {
    if (w <= 0 || h <= 0 || (colour >> 24) == 0) return;
    // Only the part inside the canvas is visited; 64-bit ends so that huge sizes cannot wrap.
    const std::int64_t x0 = std::max<std::int64_t>(x, 0), x1 = std::min<std::int64_t>(std::int64_t{x} + w, ARENA_W);
    const std::int64_t y0 = std::max<std::int64_t>(y, 0), y1 = std::min<std::int64_t>(std::int64_t{y} + h, ARENA_H);
    for (std::int64_t row = y0; row < y1; ++row)
        for (std::int64_t col = x0; col < x1; ++col) {
            // The clipping above knows the arena's size but not the span's length; offset still
            // rejects pixels that a short canvas lacks.
            const std::ptrdiff_t at = offset(canvas, static_cast<std::int32_t>(col), static_cast<std::int32_t>(row));
            if (at >= 0) over_colour(canvas.data() + at, colour);
        }
}

// The image's top left corner goes to (x, y). brightness is a percentage that can only darken: 50
// turns a channel of 200 into 100, while 100 or more changes nothing. Alpha is not scaled.
void blit(std::span<std::uint8_t> canvas, const art::Image& image, std::int32_t x, std::int32_t y,
          std::uint8_t brightness) {
    if (image.width <= 0 || image.height <= 0) return;
    // An image whose buffer is smaller than its stated size is not drawn at all, which keeps the
    // pixel index below in bounds.
    if (image.pixels.size() < 4u * static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) return;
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
            if (brightness <= 99)
                over(canvas.data() + at, p[0] * brightness / 100, p[1] * brightness / 100, p[2] * brightness / 100, p[3]);
            else
                over(canvas.data() + at, p[0], p[1], p[2], p[3]);
        }
    }
}

// Walks the colour circle in six sectors of 256 steps, one channel rising or falling in each. Hue
// 128 gives n = 768, sector 3 with o = 0, so {0, 255, 255}; hue 255 gives n = 1530, sector 5 with
// o = 250, so {255, 0, 5}, just short of the red of hue 0.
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

// Clips like blit, but replaces each pixel's colour by a shade of the hue chosen from its
// luminance; the image's alpha is kept.
void blit_rainbow(std::span<std::uint8_t> canvas, const art::Image& image, std::int32_t x, std::int32_t y,
                  std::uint8_t hue) {
    if (image.width <= 0 || image.height <= 0) return;
    if (image.pixels.size() < 4u * static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) return;
    const Rgb pure = hue_colour(hue);
    const std::uint8_t pure_c[3] = {pure.r, pure.g, pure.b};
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
                // Two straight ramps that meet at the pure colour when m is 0.5. Luminance 100 or
                // less (m = 0) gives 60 % of the pure colour, 245 or more (m = 1) goes 45 % of the
                // way to white. Red thus runs from {153, 0, 0} through {255, 0, 0} to {255, 115,
                // 115}.
                const float c = m < 0.5f ? std::round(h * (0.6f + 0.4f * 2.0f * m))
                                         : std::round(h + (255.0f - h) * 0.45f * 2.0f * (m - 0.5f));
                out[i] = static_cast<std::uint8_t>(std::clamp(c, 0.0f, 255.0f));
            }
            over(canvas.data() + at, out[0], out[1], out[2], p[3]);
        }
    }
}

// Draws a two-step rim around the non-transparent pixels of layer, an RGBA image laid out like the
// arena. Neighbours are examined in layer coordinates; only the drawing is moved by (dx, dy). The
// alpha byte of colour is not read, as strength sets the opacity.
void glow_outline(std::span<std::uint8_t> canvas, std::span<const std::uint8_t> layer, std::int32_t dx,
                  std::int32_t dy, std::uint32_t colour, float strength) {
    const auto opaque = [&](std::int32_t x, std::int32_t y) {
        if (x < 0 || y < 0 || x >= ARENA_W || y >= ARENA_H) return false;
        const std::size_t at = 4u * (static_cast<std::size_t>(x) + static_cast<std::size_t>(ARENA_W) * y) + 3;
        return at < layer.size() && layer[at] != 0;
    };
    const std::uint8_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    for (std::int32_t y = 0; y < ARENA_H; ++y)
        for (std::int32_t x = 0; x < ARENA_W; ++x) {
            if (opaque(x, y)) continue;
            float t;
            // The side neighbours come first, because a pixel that touches the shape both on a
            // side and at a corner must take the full strength.
            if (opaque(x + 1, y) || opaque(x - 1, y) || opaque(x, y + 1) || opaque(x, y - 1))
                t = strength;
            else if (opaque(x + 2, y) || opaque(x - 2, y) || opaque(x, y + 2) || opaque(x, y - 2) ||
                     opaque(x + 1, y + 1) || opaque(x + 1, y - 1) || opaque(x - 1, y + 1) || opaque(x - 1, y - 1))
                t = 0.35f * strength;
            else
                continue;
            // A not-a-number strength draws nothing.
            const float clamped = t >= 0.0f ? std::min(t, 1.0f) : 0.0f;
            // Strength 1 gives alpha 255 beside the shape and 89 in the outer step. Strength 2
            // gives 255 and 178, since the clamp follows the factor 0.35.
            const auto alpha = static_cast<std::uint8_t>(std::floor(clamped * 255.0f));
            if (alpha == 0) continue;
            const std::ptrdiff_t at = offset(canvas, x + dx, y + dy);
            if (at >= 0) over(canvas.data() + at, r, g, b, alpha);
        }
}

// =================================================================================================
// [SECTION] Masks and enlargement
// =================================================================================================

std::vector<std::uint32_t> shadow_cover(std::span<const std::uint8_t> mask, std::int32_t width,
                                        std::int32_t height, std::int32_t dx, std::int32_t dy,
                                        std::int32_t radius) {
    if (width <= 0 || height <= 0) return {};
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const auto m = [&](std::int64_t x, std::int64_t y) -> std::uint32_t {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        const std::size_t at = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
        return at < mask.size() ? mask[at] : 0;
    };
    const auto s = [&](std::int64_t x, std::int64_t y) -> std::uint32_t {
        if (x < -1 || y < -1 || x > width || y > height) return 0;  // no mask pixel within reach
        // A 3 x 3 blur with weights 4, 2 and 1, which sum to 16. The sum is not divided, so inside
        // an even area of mask value 255 it is 4080, and the returned cover keeps that scale.
        return 4 * m(x, y) + 2 * (m(x + 1, y) + m(x - 1, y) + m(x, y + 1) + m(x, y - 1)) + m(x + 1, y + 1) +
               m(x - 1, y + 1) + m(x + 1, y - 1) + m(x - 1, y - 1);
    };
    // The result is the mean of two blurred copies, one moved by (dx, dy) and the other by k times
    // that. Radius 3 gives k = 2, so with dx = 1 pixel x reads the mask around x - 1 and x - 2;
    // with radius 1 both copies coincide.
    const std::int64_t k = (std::int64_t{radius} + 1) / 2;
    std::vector<std::uint32_t> out(count);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            out[static_cast<std::size_t>(y) * width + x] =
                (s(std::int64_t{x} - dx, std::int64_t{y} - dy) + s(x - k * dx, y - k * dy)) / 2;
    return out;
}

std::vector<std::uint8_t> scale_nearest_w(std::span<const std::uint8_t> pixels, std::int32_t width,
                                          std::int32_t factor) {
    if (width <= 0) return {};
    const std::size_t f = factor <= 0 ? 1 : static_cast<std::size_t>(factor);
    const std::size_t w = static_cast<std::size_t>(width);
    // The height follows from the buffer, and bytes after the last whole row are ignored. 16 bytes
    // at width 2 are 2 rows; factor 3 makes them 6 rows of 6 pixels, 144 bytes.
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
// [SECTION] Prices
// =================================================================================================

std::string short_price(money::u128 value) {
    const std::string digits = money::to_string(value);
    const std::size_t n = digits.size();
    if (n < 6) return digits;
    if (n <= 33) {
        static constexpr char UNITS[] = "kMGTPEZYRQ";
        // c counts the groups of three digits that are cut off, without rounding: 999999 becomes
        // 999k and 1234567 becomes 1M. 33 digits give c = 10, the last of the ten letters, so
        // longer numbers need the exponent form below.
        const std::size_t c = (n - 1) / 3;
        return digits.substr(0, n - 3 * c) + UNITS[c - 1];
    }
    return digits.substr(0, 1) + "e" + std::to_string(n - 1);
}

}  // namespace paint
