// preview (toolkit): crops, GIFs, sheets, grids, the recorded step, the standing duels, and the fight
// and stance animations of `--anim`.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>

#include "sim/base/text.hpp"
#include "app/assets/png.hpp"
#include "app/dev/jobs.hpp"
#include "app/dev/outfile.hpp"
#include "app/dev/preview.hpp"
#include "app/dev/scenes.hpp"
#include "sim/base/disk.hpp"
#include "sim/base/utf8.hpp"
#include "sim/catalog/combos.hpp"

namespace preview {

using world::World;

namespace {

// Cuts rendered arena frames into crops, records them as GIFs and sheets, and sets up the duels
// being filmed. A frame goes through crop_frame_wh, which blends it over BG; Gif and Sheet keep
// their crops at scale 1 and enlarge them only when encoding, so step can hand one crop to both.
// Saves runs encoding as jobs, and settle waits for them and reports the status of their shared
// file sequence. fight and stance step a world, paint it and push the result inside with_gif,
// which closes the GIF on success and failure alike.
constexpr std::uint8_t BG[3] = {32, 36, 40};

// Integer blend that rounds down: a channel of 200 at alpha 128 over 32 gives (200 * 128 + 32 *
// 127) / 255 = 116. Alpha 255 keeps the colour and alpha 0 gives BG.
void put_opaque(std::uint8_t* out, const std::uint8_t* in) {
    const unsigned a = in[3];
    for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>((in[c] * a + BG[c] * (255u - a)) / 255u);
    out[3] = 255;
}

void put_bg(std::uint8_t* out) {
    out[0] = BG[0];
    out[1] = BG[1];
    out[2] = BG[2];
    out[3] = 255;
}

}  // namespace

// =================================================================================================
// Environment
// =================================================================================================

std::optional<std::uint8_t> parse_u8(std::string_view text) {
    text = text::trim(text);
    // One plus sign is accepted, so "+7" is 7; "++7" still has a sign left and fails the digit
    // test.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // 256 parses but fails on the range, while a number too big for unsigned comes back as an
    // error code.
    if (ec != std::errc{} || end != text.data() + text.size() || value > 255) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

std::optional<std::uint8_t> env_u8(const char* name) {
    const std::optional<std::string> v = disk::env_value(name);
    return v ? parse_u8(*v) : std::nullopt;
}

// =================================================================================================
// Pixels
// =================================================================================================

Pixels crop_frame_wh(std::span<const std::uint8_t> frame, const Crop& crop, std::int32_t w, std::int32_t h) {
    // Clamped before the cast, since a negative int would become a huge size_t. A scale below 1
    // counts as 1, a negative width or height as 0.
    const std::size_t s = static_cast<std::size_t>(std::max(crop.scale, 1));
    const std::size_t cw = static_cast<std::size_t>(std::max(crop.width, 0));
    const std::size_t ch = static_cast<std::size_t>(std::max(crop.height, 0));
    const std::size_t ow = cw * s, oh = ch * s;
    Pixels out(ow * oh * 4);
    // One source row at a time, made opaque once and then enlarged.
    Pixels row(cw * 4);
    for (std::size_t r = 0; r < ch; ++r) {
        const std::int64_t sy = std::int64_t{crop.y} + static_cast<std::int64_t>(r);
        for (std::size_t c = 0; c < cw; ++c) {
            const std::int64_t sx = std::int64_t{crop.x} + static_cast<std::int64_t>(c);
            // For a negative sx or sy this wraps to a meaningless index, which goes unused because
            // the test below must pass first.
            const std::size_t src = (static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(sx)) * 4;
            // The last condition covers a frame buffer shorter than w * h * 4; what it lacks is
            // filled with background, like the area outside the frame.
            if (sx >= 0 && sx < w && sy >= 0 && sy < h && src + 4 <= frame.size()) put_opaque(&row[c * 4], &frame[src]);
            else put_bg(&row[c * 4]);
        }
        std::uint8_t* first = &out[r * s * ow * 4];
        if (s == 1) {
            std::memcpy(first, row.data(), cw * 4);
            continue;
        }
        for (std::size_t x = 0; x < ow; ++x) std::memcpy(first + x * 4, &row[(x / s) * 4], 4);
        for (std::size_t k = 1; k < s; ++k) std::memcpy(first + k * ow * 4, first, ow * 4);
    }
    return out;
}

// Nearest-neighbour enlargement without blending, alpha included: at factor 3 output row 7 reads
// source row 2. The caller must pass at least width * height * 4 bytes.
Pixels scale_px(std::span<const std::uint8_t> pixels, std::size_t width, std::size_t height, std::size_t factor) {
    if (factor == 0) factor = 1;
    const std::size_t ow = width * factor, oh = height * factor;
    Pixels out(ow * oh * 4);
    for (std::size_t y = 0; y < oh; ++y) {
        const std::uint8_t* src = &pixels[(y / factor) * width * 4];
        std::uint8_t* dst = &out[y * ow * 4];
        for (std::size_t x = 0; x < ow; ++x) std::memcpy(dst + x * 4, src + (x / factor) * 4, 4);
    }
    return out;
}

Pixels opaque(std::span<const std::uint8_t> pixels) {
    Pixels out(pixels.size() / 4 * 4);
    for (std::size_t i = 0; i + 4 <= out.size(); i += 4) put_opaque(&out[i], &pixels[i]);
    return out;
}

Result<void> save_png(const std::filesystem::path& path, std::span<const std::uint8_t> pixels, std::uint32_t width,
                      std::uint32_t height) {
    outfile::File f = TRY(outfile::File::create(path));
    const std::vector<std::uint8_t> bytes = TRY(png::encode_rgba(pixels, width, height));
    TRY_VOID(f.write(bytes));
    return f.close();
}

Pixels arena_frame(paint::View& view, const World& w) {
    return std::move(view.render(w, paint::PAGE_NONE, std::nullopt).pixels);
}

// =================================================================================================
// Gif and Sheet
// =================================================================================================

Result<Gif> Gif::create(const std::filesystem::path& path, const Crop& crop) {
    const std::int32_t w = crop.out_width(), h = crop.out_height();
    // GIF stores its screen size in 16-bit fields, so the range is checked before the narrowing
    // casts below; a crop of zero width is refused here too.
    if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF)
        return fail("GIF screen of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is out of range");
    gif::Writer writer = TRY(gif::Writer::create(path, static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h)));
    return Gif(std::move(writer), crop);
}

namespace {

Crop unscaled(const Crop& c) { return Crop{c.x, c.y, c.width, c.height, 1}; }

}  // namespace

Result<void> Gif::push(std::span<const std::uint8_t> frame, std::uint16_t delay) {
    return push_crop(crop_frame_wh(frame, unscaled(crop_), paint::ARENA_W, paint::ARENA_H), delay);
}

// Expects the rectangle of crop_ at scale 1: the writer enlarges it by crop_.scale, so a crop that
// was already enlarged would be enlarged twice.
Result<void> Gif::push_crop(Pixels crop, std::uint16_t delay) {
    // Once the command's files have failed nothing more is recorded.
    TRY_VOID(outfile::Sequence::current_status());
    // Enlarged and encoded on the workers: the same pixels as the enlarged crop.
    return writer_.push(std::move(crop), delay, GIF_SAMPLE, static_cast<std::uint16_t>(std::max(crop_.scale, 1)));
}

Result<void> Gif::close() { return writer_.close(); }

void Sheet::add(std::span<const std::uint8_t> frame) {
    cells.push_back(crop_frame_wh(frame, unscaled(crop), paint::ARENA_W, paint::ARENA_H));
}

void Sheet::add_crop(Pixels c) { cells.push_back(std::move(c)); }

namespace {

// w and h are a cell at scale 1, cw and ch the same cell enlarged; neither pair includes the
// 2-pixel strip to the right of and below a cell.
struct SheetShape {
    std::size_t c = 1, rows = 1, cw = 0, ch = 0, w = 0, h = 0, scale = 1;
};

SheetShape shape_of(const Sheet& s) {
    SheetShape k;
    // An empty sheet is laid out as one blank cell, which keeps the column count above zero for
    // the division below.
    const std::size_t n = std::max<std::size_t>(s.cells.size(), 1);
    k.c = std::min<std::size_t>(n, static_cast<std::size_t>(std::max(s.cols, 1)));
    // Rounds up: 10 cells in 4 columns give (10 + 3) / 4 = 3 rows.
    k.rows = (n + k.c - 1) / k.c;
    k.scale = static_cast<std::size_t>(std::max(s.crop.scale, 1));
    k.w = static_cast<std::size_t>(std::max(s.crop.width, 0));
    k.h = static_cast<std::size_t>(std::max(s.crop.height, 0));
    k.cw = k.w * k.scale;
    k.ch = k.h * k.scale;
    return k;
}

}  // namespace

std::uint32_t Sheet::width() const {
    const SheetShape k = shape_of(*this);
    return static_cast<std::uint32_t>(k.c * (k.cw + 2));
}

std::uint32_t Sheet::height() const {
    const SheetShape k = shape_of(*this);
    return static_cast<std::uint32_t>(k.rows * (k.ch + 2));
}


namespace {

// Row y of a sheet: cells enlarged with their white strips, white after the last cell.
void sheet_row(const Sheet& s, const SheetShape& k, std::size_t y, std::uint8_t* row) {
    const std::size_t w = k.c * (k.cw + 2);
    // White first, so strips, missing cells and cells of the wrong size need no drawing of their
    // own.
    std::memset(row, 255, w * 4);
    // With ch 168 a band takes 170 rows, so row 345 falls in band 2 at in 5; at scale 4 that reads
    // source row 1.
    const std::size_t band = y / (k.ch + 2), in = y % (k.ch + 2);
    if (in >= k.ch) return;
    for (std::size_t col = 0; col < k.c; ++col) {
        const std::size_t i = band * k.c + col;
        if (i >= s.cells.size()) break;
        const Pixels& cell = s.cells[i];
        if (cell.size() != k.w * k.h * 4) continue;
        const std::uint8_t* src = &cell[(in / k.scale) * k.w * 4];
        std::uint8_t* dst = row + col * (k.cw + 2) * 4;
        for (std::size_t x = 0; x < k.cw; ++x) std::memcpy(dst + x * 4, src + (x / k.scale) * 4, 4);
    }
}

}  // namespace

Pixels Sheet::compose() const {
    const SheetShape k = shape_of(*this);
    const std::size_t w = k.c * (k.cw + 2), h = k.rows * (k.ch + 2);
    Pixels out(w * h * 4);
    for (std::size_t y = 0; y < h; ++y) sheet_row(*this, k, y, &out[y * w * 4]);
    return out;
}

Result<std::vector<std::uint8_t>> Sheet::encode() const {
    // Encoded row by row: a sheet of hundreds of cells is never put together whole.
    const SheetShape k = shape_of(*this);
    // A row depends only on y and the unchanged sheet, so the encoder may ask for rows in any
    // order.
    return png::encode_rows(width(), height(), [&](std::size_t y, std::uint8_t* row) { sheet_row(*this, k, y, row); });
}

Result<void> Sheet::save(const std::filesystem::path& path) const {
    outfile::File f = TRY(outfile::File::create(path));
    const std::vector<std::uint8_t> bytes = TRY(encode());
    TRY_VOID(f.write(bytes));
    return f.close();
}

namespace {

// The job of one file: encoded, then written at its place; every failure goes to the sequence. Nothing
// is encoded for a place that the sequence has already refused.
template <class Encode>
std::move_only_function<void()> save_job(outfile::Place place, std::filesystem::path path, Encode encode) {
    // The lambda is mutable because running it moves place on into the file; the job is therefore
    // good for one run.
    return [place = std::move(place), path = std::move(path), encode = std::move(encode)]() mutable {
        if (place.refused()) return;
        Result<std::vector<std::uint8_t>> bytes = encode();
        if (!bytes) {
            place.fail(bytes.error());
            return;
        }
        // From here the file holds the place, so the results below only decide whether to go on.
        Result<outfile::File> f = outfile::File::create(std::move(place), path);
        if (f && f->write(*bytes)) (void)f->close();
    };
}

}  // namespace

Saves::~Saves() {
    // Waits without fetching results, so that no job is still running when the members go away.
    for (auto& f : pending_) f.wait();
}

void Saves::start_sheet(Sheet sheet, std::filesystem::path path) {
    // reserve runs here, on the submitting thread, so places follow the order of the start calls
    // and not the order in which jobs finish. The sheet moves into the job, which then owns its
    // cells.
    pending_.push_back(jobs::submit(save_job(files_.reserve(), std::move(path), [s = std::move(sheet)] { return s.encode(); })));
}

void Saves::start_png(Pixels pixels, std::uint32_t width, std::uint32_t height, std::filesystem::path path) {
    pending_.push_back(jobs::submit(save_job(files_.reserve(), std::move(path), [px = std::move(pixels), width, height] {
        return png::encode_rgba(px, width, height);
    })));
}

Result<void> Saves::settle(std::size_t running) {
    // Takes the oldest jobs first: with 5 pending and running 2 it waits for three. Only after
    // settling with 0 does the status cover every file started.
    while (pending_.size() > running) {
        pending_.front().get();
        pending_.pop_front();
    }
    return files_.status();
}

Pixels grid(std::span<const Pixels> frames, std::int32_t cols, std::int32_t& width, std::int32_t& height) {
    cols = std::max(cols, 1);
    const std::size_t n = frames.size();
    const std::size_t rows = (n + static_cast<std::size_t>(cols) - 1) / static_cast<std::size_t>(cols);
    // Gaps of 4 lie between cells only, hence the 4 taken off: two columns are 2 * GRID_CELL_W + 4
    // wide.
    width = cols * (GRID_CELL_W + 4) - 4;
    height = static_cast<std::int32_t>(rows) * (GRID_CELL_H + 4) - 4;
    // No frames means no rows, which would make the height -4.
    if (height < 0) height = 0;
    const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    Pixels out(w * h * 4);
    for (std::size_t i = 0; i < w * h; ++i) {
        out[i * 4] = 16;
        out[i * 4 + 1] = 18;
        out[i * 4 + 2] = 20;
        out[i * 4 + 3] = 255;
    }
    const std::size_t cw = GRID_CELL_W, ch = GRID_CELL_H;
    for (std::size_t i = 0; i < n; ++i) {
        // A frame of any other size is left out and its place stays in the background colour.
        if (frames[i].size() != cw * ch * 4) continue;
        const std::size_t x0 = (i % static_cast<std::size_t>(cols)) * (cw + 4);
        const std::size_t y0 = (i / static_cast<std::size_t>(cols)) * (ch + 4);
        for (std::size_t y = 0; y < ch; ++y) std::memcpy(&out[((y0 + y) * w + x0) * 4], &frames[i][y * cw * 4], cw * 4);
    }
    return out;
}

// =================================================================================================
// Recorded steps and duels
// =================================================================================================

Result<void> step(paint::View& view, World& w, Gif& gif, Sheet& sheet) {
    (void)w.step();
    const Pixels frame = arena_frame(view, w);
    const Crop& g = gif.crop();
    const Crop& c = sheet.crop;
    // Scale is left out of the comparison because both sides store unscaled crops.
    if (g.x == c.x && g.y == c.y && g.width == c.width && g.height == c.height) {
        // The same rectangle at two scales: cut once, kept at scale 1 by both.
        Pixels crop = crop_frame_wh(frame, unscaled(g), paint::ARENA_W, paint::ARENA_H);
        TRY_VOID(gif.push_crop(crop, 3));
        sheet.add_crop(std::move(crop));
        return {};
    }
    TRY_VOID(gif.push(frame, 3));
    sheet.add(frame);
    return {};
}

World duel(float gap) {
    World w = World::sparring_world(5);
    w.fighters[0].x = 60.0f;
    w.fighters[0].facing = 1;
    if (w.fighters.size() > 1) {
        w.fighters[1].x = 60.0f + gap;
        w.fighters[1].facing = -1;
    }
    // The 14 ticks run after the placing, so the positions above are starting points and the
    // returned world is already 14 ticks on.
    scenes::force_all(w, scenes::idle_input());
    scenes::steps(w, 14);
    return w;
}

World ki_duel(float gap, std::size_t attacker) {
    World w = duel(gap);
    // Keeps 1 - attacker at 0 or 1; for an index above 1 the subtraction would wrap.
    attacker = std::min<std::size_t>(attacker, 1);
    if (w.fighters.size() > 1) {
        fighter::Fighter& a = w.fighters[attacker];
        fighter::Fighter& b = w.fighters[1 - attacker];
        // The attacker stands left and faces right whichever index it has; with gap 40 the other
        // is at 70.
        a.x = 30.0f;
        a.facing = 1;
        b.x = 30.0f + gap;
        b.facing = -1;
        a.mind.book = combos::ComboBook::full();
    }
    for (fighter::Fighter& f : w.fighters) {
        f.hp = 50000.0f;
        f.stats.max_hp = 50000.0f;
    }
    return w;
}

// =================================================================================================
// The fight and the stance
// =================================================================================================

namespace {

// Closes a GIF after `body`; the body's failure first, else the close's.
template <class Body>
Result<void> with_gif(Gif& gif, Body&& body) {
    Result<void> r = body();
    // Closed even after a failed body: TRY inside the body leaves only the lambda, so it cannot
    // skip this line.
    Result<void> closed = gif.close();
    if (!r) return r;
    return closed;
}

}  // namespace

Result<void> fight(paint::View& view, const std::filesystem::path& dir) {
    Gif gif = TRY(Gif::create(dir / "fight.gif", Crop{0, 0, paint::ARENA_W, paint::ARENA_H, 4}));
    return with_gif(gif, [&]() -> Result<void> {
        World w = World::at_stage(42, scenes::plain_profile(1), 6);
        scenes::steps(w, 20);
        // 720 rounds of two ticks are 1440 ticks; only the first tick of a round is drawn, and 720
        // frames of 0.02 s play for 14.4 s.
        for (int i = 0; i < 720; ++i) {
            (void)w.step();
            TRY_VOID(gif.push(arena_frame(view, w), 2));
            (void)w.step();
        }
        return {};
    });
}

Result<void> stance(paint::View& view, const std::filesystem::path& dir) {
    const Crop crop{0, 44, 150, 42, 4};
    Gif gif = TRY(Gif::create(dir / "stance.gif", crop));
    Sheet sheet{{}, crop, 4};
    TRY_VOID(with_gif(gif, [&]() -> Result<void> {
        World w = duel(90.0f);
        w.fighters[0].x = 20.0f;
        if (w.fighters.size() > 1) w.fighters[1].x = 125.0f;
        struct Phase {
            std::int8_t dir;
            int frames;
        };
        static constexpr Phase PHASES[] = {{0, 20}, {1, 70}, {0, 50}, {-1, 75}};
        for (const Phase& ph : PHASES) {
            w.forced[0] = scenes::walk_input(ph.dir);
            for (int k = 0; k < ph.frames; ++k) {
                (void)w.step();
                const Pixels frame = arena_frame(view, w);
                TRY_VOID(gif.push(frame, 3));
                // k restarts in each phase, so a phase's first frame is on the sheet: the four
                // phases give 7 + 24 + 17 + 25 = 73 cells.
                if (k % 3 == 0) sheet.add(frame);
            }
        }
        // This closing rest goes to the GIF alone.
        for (int k = 0; k < 30; ++k) {
            w.forced[0] = scenes::idle_input();
            (void)w.step();
            TRY_VOID(gif.push(arena_frame(view, w), 3));
        }
        return {};
    }));
    // Reached only when the GIF was recorded and closed without failure.
    return sheet.save(dir / "stance.png");
}

}  // namespace preview
