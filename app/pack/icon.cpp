// editor::icon. Index of this file:
//   [SECTION] Image operations
//   [SECTION] Head icon
//   [SECTION] Environment icon
//   [SECTION] Default icon

#include "app/pack/icon.hpp"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "sim/catalog/mods.hpp"

namespace editor::icon {

namespace {

// Highest x the middle tiles of a strip may start beyond; ends a strip whose tiles do not advance.
constexpr std::int32_t STRIP_STOP = 128;

// Pixels lie row after row without padding, 4 bytes each: in an image 11 wide, (2, 3) starts at
// byte (3 * 11 + 2) * 4 = 140. Nothing is bounds-checked, so callers clip or validate x and y
// first, and `width` must be set before the first call.
std::uint8_t* px(art::Image& image, std::int32_t x, std::int32_t y) {
    return image.pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                  static_cast<std::size_t>(x)) * 4;
}
const std::uint8_t* px(const art::Image& image, std::int32_t x, std::int32_t y) {
    return image.pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                  static_cast<std::size_t>(x)) * 4;
}

// Alpha 0 becomes the background colour; every other pixel keeps its colour and becomes opaque.
void flatten(art::Image& image) {
    for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        // BACKGROUND is itself opaque, so afterwards no pixel has an alpha below 255. A
        // half-transparent pixel is not mixed with the background: it shows its stored colour at
        // full strength.
        if (image.pixels[i + 3] == 0)
            std::memcpy(&image.pixels[i], BACKGROUND, 4);
        else
            image.pixels[i + 3] = 255;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] Image operations

Result<art::Image> crop(const art::Image& image, const art::Rect& r) {
    // Widened so that no sum overflows.
    const std::int64_t x = r.x, y = r.y, w = r.w, h = r.h;
    // The right and bottom edges are exclusive: HEAD_RECT (x 1, w 11, h 12) needs an atlas at
    // least 12 wide and 12 high.
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > image.width || y + h > image.height)
        return fail(std::string(CROP_OUTSIDE));
    art::Image out;
    out.width = r.w;
    out.height = r.h;
    out.pixels.resize(static_cast<std::size_t>(w * h * 4));
    // Row by row, because the rows of the source are usually longer than those of the copy.
    for (std::int32_t row = 0; row < r.h; ++row)
        std::memcpy(px(out, 0, row), px(image, r.x, r.y + row), static_cast<std::size_t>(r.w) * 4);
    return out;
}

void blit(art::Image& dst, const art::Image& src, std::int32_t x, std::int32_t y) {
    for (std::int32_t sy = 0; sy < src.height; ++sy) {
        // Widened so that the sum cannot overflow. Once it has passed the range test it fits 32
        // bits again, which makes the narrowing below lossless.
        const std::int64_t ty = static_cast<std::int64_t>(y) + sy;
        if (ty < 0 || ty >= dst.height) continue;
        for (std::int32_t sx = 0; sx < src.width; ++sx) {
            const std::int64_t tx = static_cast<std::int64_t>(x) + sx;
            if (tx < 0 || tx >= dst.width) continue;
            const std::uint8_t* s = px(src, sx, sy);
            if (s[3] == 0) continue;
            std::memcpy(px(dst, static_cast<std::int32_t>(tx), static_cast<std::int32_t>(ty)), s, 4);
        }
    }
}

art::Image scale_nn(const art::Image& image, std::int32_t factor) {
    // At least 1, which also keeps the divisions by `f` below away from zero.
    const std::int32_t f = std::max<std::int32_t>(factor, 1);
    art::Image out;
    out.width = image.width * f;
    out.height = image.height * f;
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
    for (std::int32_t y = 0; y < out.height; ++y)
        for (std::int32_t x = 0; x < out.width; ++x) std::memcpy(px(out, x, y), px(image, x / f, y / f), 4);
    return out;
}

Result<void> blit_strip(art::Image& dst, const art::Image& tiles, const art::TileRect& rect, std::int32_t y) {
    // All three pieces are cut before the first blit, so a bad rectangle leaves `dst` untouched.
    const art::Image left = TRY(crop(tiles, rect.left));
    const art::Image mid = TRY(crop(tiles, rect.mid));
    const art::Image right = TRY(crop(tiles, rect.right));
    blit(dst, left, 0, y);
    // A crop is at least 1 wide, so the step is too; the stop guards all the same.
    const std::int32_t step = std::max<std::int32_t>(mid.width, 1);
    // The last middle tile may run into the right cap's columns. With caps 8 wide, a middle of 20
    // and a target of 64, tiles start at 8, 28 and 48; the last is clipped at the edge, and the
    // cap then covers columns 56 to 63.
    for (std::int32_t x = left.width; x + right.width < dst.width; x += step) {
        blit(dst, mid, x, y);
        if (x + step > STRIP_STOP) break;
    }
    // Drawn last so that it lies over the end of the last middle tile, which still shows through
    // where the cap has alpha 0.
    blit(dst, right, dst.width - right.width, y);
    return {};
}

art::Image filled(std::int32_t w, std::int32_t h, const std::uint8_t (&rgba)[4]) {
    art::Image out;
    out.width = w;
    out.height = h;
    out.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (std::size_t i = 0; i < out.pixels.size(); i += 4) std::memcpy(&out.pixels[i], rgba, 4);
    return out;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Head icon

Result<art::Image> head_icon(const std::filesystem::path& work, std::string_view id, bool female) {
    const std::string folder = mods::atlas_folder(id, female);
    const art::Image atlas = TRY(art::read_rgba(work / "characters" / folder / "atlas.png"));
    art::Image head = TRY(crop(atlas, HEAD_RECT));

    // Trim to the pixels that show; a head with none keeps its whole rectangle.
    std::int32_t x0 = head.width, y0 = head.height, x1 = -1, y1 = -1;
    // The bounds start inside out, so the first visible pixel sets all four, and `x1` stays -1
    // when there is none. Any alpha above 0 counts as visible.
    for (std::int32_t y = 0; y < head.height; ++y)
        for (std::int32_t x = 0; x < head.width; ++x)
            if (px(head, x, y)[3] != 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    // The bounds are inclusive, hence the + 1: columns 2 to 9 are 8 wide.
    if (x1 >= 0) head = TRY(crop(head, art::Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1}));

    // Square with a transparent border of at least one pixel, then enlarge as far as it fits.
    const std::int32_t side = std::max(head.width, head.height) + 2;
    // A trimmed head of 8 x 9 gives side 11, is placed at (1, 1) and enlarged 512 / 11 = 46 times
    // to 506, then drawn 3 pixels in from the icon's top left. Odd remainders go to the right and
    // bottom.
    art::Image square = filled(side, side, {0, 0, 0, 0});
    blit(square, head, (side - head.width) / 2, (side - head.height) / 2);
    const art::Image big = scale_nn(square, std::max<std::int32_t>(ICON_SIZE / side, 1));

    art::Image icon = filled(ICON_SIZE, ICON_SIZE, BACKGROUND);
    blit(icon, big, std::max(ICON_SIZE - big.width, 0) / 2, std::max(ICON_SIZE - big.height, 0) / 2);
    // The blit copies half-transparent head pixels with their alpha; this makes them opaque.
    flatten(icon);
    return icon;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Environment icon

Result<art::Image> env_icon(const std::filesystem::path& work, std::string_view id,
                            const std::filesystem::path& assets) {
    const std::filesystem::path folder = work / "tiles" / std::string(id);
    const art::Image ground = TRY(art::read_rgba(folder / "ground.png"));
    const art::Image platform = TRY(art::read_rgba(folder / "platform.png"));
    const art::TilesFile rects = TRY(art::load_tiles_def(assets));

    art::Image scene = filled(SCENE_SIZE, SCENE_SIZE, SKY);
    TRY_VOID(blit_strip(scene, ground, rects.ground, GROUND_ROW));
    // After the ground, so the platform wins wherever the two strips overlap.
    TRY_VOID(blit_strip(scene, platform, rects.platform, PLATFORM_ROW));
    return scale_nn(scene, SCENE_SCALE);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Default icon

Result<art::Image> default_icon(const std::filesystem::path& assets) {
    const std::filesystem::path path = assets / std::filesystem::path(std::string(DEFAULT_ICON));
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(path, ec);
    // A failed status query counts as missing too; a file that is there but does not decode gives
    // the message of `read_rgba` instead.
    if (ec || !std::filesystem::exists(st)) return fail(std::string(DEFAULT_MISSING));
    art::Image image = TRY(art::read_rgba(path));
    // The scale is fixed, so only 64 x 8 gives the 512 that an icon must have.
    if (image.width != DEFAULT_SIZE || image.height != DEFAULT_SIZE)
        return fail("default icon must be 64\u00d764, got " + std::to_string(image.width) + "\u00d7" +
                    std::to_string(image.height));
    // Before enlarging, which gives the same picture while touching 4096 pixels instead of 262144.
    flatten(image);
    return scale_nn(image, SCENE_SCALE);
}

}  // namespace editor::icon
