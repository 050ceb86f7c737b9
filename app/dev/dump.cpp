// dump (shared writers): stills, PNG files, the arena GIF and the compositing over a background.
#include "app/dev/dump.hpp"

#include "app/assets/png.hpp"
#include "app/dev/gif.hpp"
#include "app/dev/outfile.hpp"
#include "app/paint/paint.hpp"

namespace dump {

std::string code_of(Lang l) { return std::string(profile::code(l)); }

Result<void> save_png(const std::filesystem::path& path, std::span<const std::uint8_t> pixels) {
    return save_png_sized(path, pixels, STILL_W, STILL_H);
}

// Creating, encoding, writing and closing run in that order, and the first failure ends the save.
// The result of `close` is returned rather than dropped, so an error that shows up only there
// still reaches the caller.
Result<void> save_png_sized(const std::filesystem::path& path, std::span<const std::uint8_t> pixels,
                            std::uint32_t width, std::uint32_t height) {
    outfile::File f = TRY(outfile::File::create(path));
    const std::vector<std::uint8_t> bytes = TRY(png::encode_rgba(pixels, width, height));
    TRY_VOID(f.write(bytes));
    return f.close();
}

Pixels shot(paint::View& view, const world::World& w, std::uint8_t page) {
    paint::Frame frame = view.scene(w, page, std::nullopt, false);
    // Finishing works at the arena's own width, so it has to come before the enlargement.
    paint::View::finish(view.shadow, frame.pixels, paint::ARENA_W, w.position.corner, w.profile.options.opacity);
    return paint::scale_nearest_w(frame.pixels, paint::ARENA_W, 3);
}

Pixels scale_any(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                 std::uint32_t factor) {
    // A factor of 0 would divide by zero below, so it is taken as 1.
    if (factor == 0) factor = 1;
    const std::size_t ow = std::size_t{width} * factor, oh = std::size_t{height} * factor;
    Pixels out(ow * oh * 4);
    for (std::size_t y = 0; y < oh; ++y) {
        const std::size_t sy = y / factor;
        for (std::size_t x = 0; x < ow; ++x) {
            // Each output pixel takes the source pixel it falls in: at width 10 and factor 3,
            // output (7, 4) reads source (2, 1), which starts at byte 48.
            const std::size_t src = (sy * width + x / factor) * 4;
            // Where the input is too short for the given size, the output is filled with
            // transparent black.
            for (int c = 0; c < 4; ++c) out[(y * ow + x) * 4 + c] = src + 3 < pixels.size() ? pixels[src + c] : 0;
        }
    }
    return out;
}

Pixels on_bg(std::span<const std::uint8_t> pixels, std::uint32_t colour) {
    // The lowest byte of `colour` is red, then green, then blue; the top byte is ignored.
    const unsigned bg[3] = {colour & 0xFFu, (colour >> 8) & 0xFFu, (colour >> 16) & 0xFFu};
    // Rounded down to whole pixels, so stray bytes at the end are left out.
    Pixels out(pixels.size() / 4 * 4);
    for (std::size_t i = 0; i + 4 <= out.size(); i += 4) {
        const unsigned a = pixels[i + 3];
        // Blends by alpha and rounds down: 200 at alpha 128 over a background of 100 gives 38300 /
        // 255, so 150.
        for (int c = 0; c < 3; ++c)
            out[i + c] = static_cast<std::uint8_t>((pixels[i + c] * a + bg[c] * (255u - a)) / 255u);
        out[i + 3] = 255;
    }
    return out;
}

Pixels arena(paint::View& view, const world::World& w) {
    return std::move(view.render(w, paint::PAGE_NONE, std::nullopt).pixels);
}

Pixels times3(std::span<const std::uint8_t> pixels, std::int32_t width) {
    return paint::scale_nearest_w(pixels, width, 3);
}

Pixels render3(paint::View& view, const world::World& w, std::uint8_t page, const std::optional<hot::Hot>& hovered) {
    paint::Frame frame = view.scene(w, page, hovered, false);
    paint::View::finish(view.shadow, frame.pixels, paint::ARENA_W, w.position.corner, w.profile.options.opacity);
    return times3(frame.pixels, paint::ARENA_W);
}

Result<void> write_gif(paint::View& view, const std::filesystem::path& dir, std::string_view name, world::World& w,
                       std::uint32_t steps) {
    // Going through `u8string` makes the path read the name as UTF-8, whatever the platform's own
    // narrow encoding is.
    gif::Writer gif = TRY(gif::Writer::create(dir / std::filesystem::path(std::u8string(name.begin(), name.end())),
                                              static_cast<std::uint16_t>(STILL_W), static_cast<std::uint16_t>(STILL_H)));
    // Inside the lambda a failed push returns only from the lambda, so the file is closed on that
    // way out too.
    Result<void> r = [&]() -> Result<void> {
        for (std::uint32_t i = 0; i < steps; ++i) {
            (void)w.step();
            // The world advances on every pass but is drawn on every second one, beginning with
            // the first: 5 steps give 3 pictures, after steps 1, 3 and 5.
            if (i % 2 != 0) continue;
            // Made opaque before the enlargement and enlarged on the workers: the same pixels.
            TRY_VOID(gif.push(on_bg(arena(view, w), GIF_BG), GIF_DELAY, GIF_SAMPLE, 3));
        }
        return {};
    }();
    Result<void> closed = gif.close();
    // An error from the drawing comes first, and one from closing is reported only when the
    // drawing went well.
    if (!r) return r;
    return closed;
}

}  // namespace dump
