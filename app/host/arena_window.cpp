#include "app/host/arena_window.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace arena_window {

// ---------------------------------------------------------------------------------------------------
// Events

void EventQueue::move(std::int32_t x, std::int32_t y) {
    events.push_back({static_cast<std::uint8_t>(Kind::Move), 0, x, y});
}

void EventQueue::button(bool pressed, std::int32_t x) {
    events.push_back({static_cast<std::uint8_t>(Kind::Button), static_cast<std::uint8_t>(pressed ? 1 : 0), x, 0});
}

void EventQueue::wheel(std::int32_t delta) {
    if (delta > -120 && delta < 120) return;
    events.push_back({static_cast<std::uint8_t>(Kind::Wheel), 0, delta / -120, 0});
}

void EventQueue::f3_down(bool repeat) {
    if (repeat || f3_held) return;
    f3_held = true;
    events.push_back({static_cast<std::uint8_t>(Kind::F3), 0, 0, 0});
}

void EventQueue::f3_up() { f3_held = false; }

void EventQueue::quit() { events.push_back({static_cast<std::uint8_t>(Kind::Quit), 0, 0, 0}); }

void EventQueue::leave() { events.push_back({static_cast<std::uint8_t>(Kind::Leave), 0, 0, 0}); }

std::vector<ArenaEvent> EventQueue::take() {
    std::vector<ArenaEvent> out;
    out.swap(events);
    return out;
}

namespace {

// The low and high 16 bits of a message's position, sign-extended.
std::int32_t low_word(std::int64_t v) { return static_cast<std::int16_t>(static_cast<std::uint64_t>(v) & 0xFFFF); }
std::int32_t high_word(std::int64_t v) {
    return static_cast<std::int16_t>((static_cast<std::uint64_t>(v) >> 16) & 0xFFFF);
}

}  // namespace

Reaction on_message(EventQueue& q, std::uint32_t message, std::uint64_t wparam, std::int64_t lparam) {
    switch (message) {
    case msg::DESTROY: q.quit(); return Reaction::PostQuit;
    case msg::CLOSE: q.quit(); return Reaction::DestroyWindow;
    case msg::KEYDOWN:
        if (wparam != msg::KEY_F3) return Reaction::Default;
        q.f3_down(((static_cast<std::uint64_t>(lparam) >> 30) & 1) != 0);
        return Reaction::Done;
    case msg::KEYUP:
        if (wparam != msg::KEY_F3) return Reaction::Default;
        q.f3_up();
        return Reaction::Done;
    case msg::MOUSEMOVE:
        q.move(low_word(lparam), high_word(lparam));
        if (q.tracking_leave) return Reaction::Done;
        q.tracking_leave = true;  // the system forgets the request once it has told of a leave
        return Reaction::TrackLeave;
    case msg::MOUSELEAVE:
        q.tracking_leave = false;
        q.leave();
        return Reaction::Done;
    case msg::LBUTTONDOWN: q.button(true, low_word(lparam)); return Reaction::Capture;
    case msg::LBUTTONUP: q.button(false, low_word(lparam)); return Reaction::ReleaseCapture;
    case msg::MOUSEWHEEL: q.wheel(high_word(static_cast<std::int64_t>(wparam))); return Reaction::Done;
    default: return Reaction::Default;
    }
}

// ---------------------------------------------------------------------------------------------------
// Frames

void premultiply_to_bgra(const std::uint8_t* rgba, std::uint8_t* bgra) {
    const unsigned a = rgba[3];
    bgra[0] = static_cast<std::uint8_t>((rgba[2] * a + 127) / 255);
    bgra[1] = static_cast<std::uint8_t>((rgba[1] * a + 127) / 255);
    bgra[2] = static_cast<std::uint8_t>((rgba[0] * a + 127) / 255);
    bgra[3] = static_cast<std::uint8_t>(a);
}

std::size_t premultiplied_size(std::size_t rgba_bytes, std::uint32_t width, std::uint32_t scale) {
    const std::size_t s = scale < 1 ? 1 : scale;
    if (width == 0) return 0;
    return rgba_bytes / (std::size_t{width} * 4) * s * std::size_t{width} * s * 4;
}

namespace {

// One pixel as premultiplied B, G, R, A in one word (the bytes in memory order): a clear pixel is 0
// and an opaque one its channels swapped, (c * 255 + 127) / 255 being c.
inline std::uint32_t premultiplied_word(const std::uint8_t* rgba) {
    const unsigned a = rgba[3];
    std::uint8_t px[4] = {0, 0, 0, 0};
    if (a == 255) {
        px[0] = rgba[2], px[1] = rgba[1], px[2] = rgba[0], px[3] = 255;
    } else if (a != 0) {
        px[0] = static_cast<std::uint8_t>((rgba[2] * a + 127) / 255);
        px[1] = static_cast<std::uint8_t>((rgba[1] * a + 127) / 255);
        px[2] = static_cast<std::uint8_t>((rgba[0] * a + 127) / 255);
        px[3] = static_cast<std::uint8_t>(a);
    }
    std::uint32_t word;
    std::memcpy(&word, px, 4);
    return word;
}

#if defined(__SSE2__)
// Four pixels at once, as `premultiplied_word` gives them: each channel times its alpha (the alpha
// times 255) plus 128, t, then (t + t / 256) / 256, which is (c * a + 127) / 255 for every c and a.
inline __m128i premultiplied_quad(const std::uint8_t* rgba) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha_lanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i full = _mm_set1_epi16(255), half = _mm_set1_epi16(128);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba));
    const auto half_of = [&](__m128i px) {  // two pixels, one channel per 16-bit lane
        __m128i by = _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        by = _mm_or_si128(_mm_andnot_si128(alpha_lanes, by), _mm_and_si128(alpha_lanes, full));
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(px, by), half);
        const __m128i c = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
    };
    return _mm_packus_epi16(half_of(_mm_unpacklo_epi8(v, zero)), half_of(_mm_unpackhi_epi8(v, zero)));
}
#endif

// The row's pixels enlarged S times across into `out` (S = 0: `s` times).
template <std::size_t S>
void premultiply_across_by(const std::uint8_t* rgba, std::size_t width, std::size_t s, std::uint8_t* out) {
    const std::size_t n = S == 0 ? s : S;
    std::size_t x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= width; x += 4) {
        const __m128i quad = premultiplied_quad(rgba + x * 4);
        std::uint8_t* to = out + x * n * 4;
        if (n == 1) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to), quad);
            continue;
        }
        std::uint32_t words[4];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(words), quad);
        for (std::size_t i = 0; i < 4; ++i)
            for (std::size_t k = 0; k < n; ++k) std::memcpy(to + (i * n + k) * 4, &words[i], 4);
    }
#endif
    for (; x < width; ++x) {
        const std::uint32_t word = premultiplied_word(rgba + x * 4);
        std::uint8_t* to = out + x * n * 4;
        for (std::size_t k = 0; k < n; ++k) std::memcpy(to + k * 4, &word, 4);
    }
}

void premultiply_across(const std::uint8_t* rgba, std::size_t width, std::size_t s, std::uint8_t* out) {
    switch (s) {
        case 1: premultiply_across_by<1>(rgba, width, s, out); break;
        case 2: premultiply_across_by<2>(rgba, width, s, out); break;
        case 3: premultiply_across_by<3>(rgba, width, s, out); break;
        case 4: premultiply_across_by<4>(rgba, width, s, out); break;
        default: premultiply_across_by<0>(rgba, width, s, out); break;
    }
}

// Pixels x0 .. x1 - 1 of a row of `width` pixels enlarged `s` times into the `s` rows at `out`, whose
// other pixels are left as they are.
void premultiply_span(const std::uint8_t* rgba, std::size_t x0, std::size_t x1, std::size_t width, std::size_t s,
                      std::uint8_t* out) {
    const std::size_t out_row = width * s * 4, at = x0 * s * 4, bytes = (x1 - x0) * s * 4;
    premultiply_across(rgba + x0 * 4, x1 - x0, s, out + at);
    for (std::size_t k = 1; k < s; ++k) std::memcpy(out + k * out_row + at, out + at, bytes);
}

}  // namespace

void premultiply_row(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t scale, std::uint8_t* out) {
    premultiply_span(rgba, 0, width, width, scale < 1 ? 1 : scale, out);
}

void to_premultiplied_bgra(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t scale,
                           std::span<std::uint8_t> out) {
    const std::size_t s = scale < 1 ? 1 : scale;
    if (out.empty() || out.size() != premultiplied_size(rgba.size(), width, scale)) return;
    const std::size_t rows = rgba.size() / (std::size_t{width} * 4);
    const std::size_t out_row = std::size_t{width} * s * 4;
    for (std::size_t y = 0; y < rows; ++y)
        premultiply_row(rgba.data() + y * width * 4, width, scale, out.data() + y * s * out_row);
}

std::vector<std::uint8_t> to_premultiplied_bgra(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                std::uint32_t scale) {
    // Built row by row onto reserved storage, so that the bytes are written once and never cleared first.
    const std::size_t size = premultiplied_size(rgba.size(), width, scale);
    std::vector<std::uint8_t> out;
    if (size == 0) return out;
    out.reserve(size);
    const std::size_t s = scale < 1 ? 1 : scale;
    const std::size_t out_row = std::size_t{width} * s * 4;
    std::vector<std::uint8_t> row(out_row);
    for (std::size_t y = 0; y < size / (out_row * s); ++y) {
        premultiply_across(rgba.data() + y * width * 4, width, s, row.data());
        for (std::size_t k = 0; k < s; ++k) out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

namespace {

// Where a frame's pixels went since the frame shown: each changed row's first and last change, the band
// of them, and the rectangles drawn again.
struct Changes {
    RowBand band;
    std::vector<Rect>* boxes = nullptr;
};

// Adds a box of changed pixels to the rectangles, joined with one whose box with it is not much larger
// than the two: each rectangle costs the window system a request or two, which outweighs a few thousand
// pixels more to copy.
void add_box(std::vector<Rect>& boxes, Rect r) {
    const auto area = [](const Rect& a) { return std::int64_t{a.w} * a.h; };
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const Rect& b = boxes[i];
            const std::int32_t x0 = std::min(r.x, b.x), y0 = std::min(r.y, b.y);
            const std::int32_t x1 = std::max(r.x + r.w, b.x + b.w), y1 = std::max(r.y + r.h, b.y + b.h);
            const Rect u{x0, y0, x1 - x0, y1 - y0};
            if (area(u) > 2 * (area(r) + area(b)) + 4096) continue;
            r = u;
            boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(i));
            joined = true;
            break;
        }
    }
    boxes.push_back(r);
}

// Compares the pixels x0 .. x1 - 1 of rows y0 .. y1 - 1 with the frame shown (`over_last`; else takes them
// all), converts those that changed into the surface and remembers them: in each changed row the pixels
// from its first change to its last.
void update_part(Shown& shown, std::span<const std::uint8_t> rgba, std::size_t width, std::size_t s,
                 std::span<std::uint8_t> surface, bool over_last, std::size_t y0, std::size_t y1, std::size_t x0,
                 std::size_t x1, Changes& out) {
    const std::size_t row = width * 4;
    std::size_t left = x1, right = x0, top = y1, bottom = y0;
    for (std::size_t y = y0; y < y1; ++y) {
        const std::uint8_t* from = rgba.data() + y * row;
        std::uint8_t* last = shown.rgba.data() + y * row;
        std::size_t a = x0, b = x1;  // the pixels to convert: a .. b - 1
        if (over_last) {
            if (std::memcmp(from + 4 * a, last + 4 * a, 4 * (b - a)) == 0) continue;
            // Two pixels at a time from either end, then the pixel of the pair that differs.
            const auto pair = [](const std::uint8_t* p) {
                std::uint64_t word;
                std::memcpy(&word, p, 8);
                return word;
            };
            while (a + 2 <= x1 && pair(from + 4 * a) == pair(last + 4 * a)) a += 2;
            while (std::memcmp(from + 4 * a, last + 4 * a, 4) == 0) ++a;
            while (b >= a + 2 && pair(from + 4 * (b - 2)) == pair(last + 4 * (b - 2))) b -= 2;
            while (std::memcmp(from + 4 * (b - 1), last + 4 * (b - 1), 4) == 0) --b;
        }
        top = std::min(top, y);
        bottom = y + 1;
        left = std::min(left, a);
        right = std::max(right, b);
        premultiply_span(from, a, b, width, s, surface.data() + y * s * row * s);
        std::memcpy(last + 4 * a, from + 4 * a, 4 * (b - a));
    }
    if (top >= bottom) return;
    RowBand& band = out.band;
    band.first = std::min(band.first, top);
    band.end = std::max(band.end, bottom);
    band.left = std::min(band.left, left);
    band.right = std::max(band.right, right);
    if (out.boxes != nullptr)
        add_box(*out.boxes, {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                             static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top)});
}

RowBand update_changed(Shown& shown, std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t scale,
                       std::span<std::uint8_t> surface, const damage::Change* change, std::vector<Rect>* boxes) {
    if (boxes != nullptr) boxes->clear();
    const std::size_t row = std::size_t{width} * 4;
    if (width == 0 || surface.size() != premultiplied_size(rgba.size(), width, scale)) return {};
    const std::size_t rows = rgba.size() / row, s = scale < 1 ? 1 : scale;
    const bool over_last = shown.scale == scale && shown.rgba.size() == rows * row;
    const bool told = over_last && change != nullptr && change->after != 0 && change->after == shown.serial;
    if (!over_last) shown.rgba.assign(rows * row, 0);
    shown.scale = scale;
    shown.serial = change != nullptr ? change->serial : 0;
    Changes out{{rows, 0, width, 0}, boxes};
    if (!told) {
        // Every row, a band of rows of tiles at a time (the rectangles stay a tile row high at most).
        for (std::size_t y = 0; y < rows; y += damage::TILE)
            update_part(shown, rgba, width, s, surface, over_last, y, std::min(y + damage::TILE, rows), 0, width, out);
    } else {
        damage::each_run(change->tiles, static_cast<std::int32_t>(width), static_cast<std::int32_t>(rows),
                         [&](const damage::Rect& r) {
                             update_part(shown, rgba, width, s, surface, true, static_cast<std::size_t>(r.y0),
                                         static_cast<std::size_t>(r.y1) + 1, static_cast<std::size_t>(r.x0),
                                         static_cast<std::size_t>(r.x1) + 1, out);
                         });
    }
    if (out.band.first >= out.band.end) return {};
    return out.band;
}

}  // namespace

RowBand update_surface(Shown& shown, std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t scale,
                       std::span<std::uint8_t> surface) {
    return update_changed(shown, rgba, width, scale, surface, nullptr, nullptr);
}

RowBand update_surface(Shown& shown, std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t scale,
                       std::span<std::uint8_t> surface, const damage::Change& change, std::vector<Rect>* boxes) {
    return update_changed(shown, rgba, width, scale, surface, &change, boxes);
}

Result<void> check_frame_size(std::size_t bytes, std::int32_t w, std::int32_t h) {
    const std::size_t want = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    if (bytes == want) return {};
    return fail("frame is " + std::to_string(bytes) + " bytes, window wants " + std::to_string(want) + " (" +
                std::to_string(w) + "x" + std::to_string(h) + ")");
}

namespace {

// The pixels of a row of `w` RGBA pixels whose alpha is at least `least`, one bit each: bit x % 64 of
// word x / 64. Sixteen pixels at a time where the processor has SSE2 (every x86-64 one).
void strong_bits(const std::uint8_t* row, std::int32_t w, std::uint8_t least, std::vector<std::uint64_t>& bits) {
    bits.assign(static_cast<std::size_t>(w + 63) / 64, 0);
    std::int32_t x = 0;
#if defined(__SSE2__)
    const __m128i floor = _mm_set1_epi8(static_cast<char>(least));
    for (; x + 16 <= w; x += 16) {
        const auto* at = reinterpret_cast<const __m128i*>(row + 4 * x);
        const __m128i a = _mm_srli_epi32(_mm_loadu_si128(at), 24), b = _mm_srli_epi32(_mm_loadu_si128(at + 1), 24);
        const __m128i c = _mm_srli_epi32(_mm_loadu_si128(at + 2), 24), d = _mm_srli_epi32(_mm_loadu_si128(at + 3), 24);
        const __m128i alpha = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
        const __m128i strong = _mm_cmpeq_epi8(_mm_max_epu8(alpha, floor), alpha);
        const auto mask = static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(strong)));
        bits[static_cast<std::size_t>(x / 64)] |= mask << (x % 64);
    }
#endif
    for (; x < w; ++x)
        if (row[x * 4 + 3] >= least) bits[static_cast<std::size_t>(x / 64)] |= std::uint64_t{1} << (x % 64);
}

// The first pixel from `x` on whose bit is `set`; the row's width when there is none.
std::int32_t next_bit(const std::vector<std::uint64_t>& bits, std::int32_t x, std::int32_t w, bool set) {
    if (x >= w) return w;
    std::size_t i = static_cast<std::size_t>(x / 64);
    std::uint64_t m = (set ? bits[i] : ~bits[i]) & (~std::uint64_t{0} << (x % 64));
    while (m == 0) {
        if (++i == bits.size()) return w;
        m = set ? bits[i] : ~bits[i];
    }
    return std::min(static_cast<std::int32_t>(i * 64) + std::countr_zero(m), w);
}

// The strongest alpha of an RGBA span.
unsigned strongest_alpha(std::span<const std::uint8_t> rgba) {
    unsigned strongest = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    // The greatest byte of each lane's alpha, sixteen bytes at a time, then the greatest of the four.
    const __m128i alpha_bytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    __m128i most = _mm_setzero_si128();
    for (; i + 16 <= rgba.size(); i += 16)
        most = _mm_max_epu8(most, _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba.data() + i)),
                                                alpha_bytes));
    alignas(16) std::uint8_t lanes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), most);
    strongest = std::max({lanes[3], lanes[7], lanes[11], lanes[15]});
#endif
    for (i += 3; i < rgba.size(); i += 4) strongest = std::max<unsigned>(strongest, rgba[i]);
    return strongest;
}

using Runs = std::vector<std::pair<std::int32_t, std::int32_t>>;

// The runs (x, end) of a row's pixels at least `least` strong.
void row_runs(const std::uint8_t* row, std::int32_t w, std::uint8_t least, std::vector<std::uint64_t>& bits,
              Runs& runs) {
    runs.clear();
    strong_bits(row, w, least, bits);
    for (std::int32_t x = next_bit(bits, 0, w, true); x < w;) {
        const std::int32_t stop = next_bit(bits, x, w, false);
        runs.emplace_back(x, stop);
        x = next_bit(bits, stop, w, true);
    }
}

// The rectangles of rows of runs: a row with the same runs as the row above grows its rectangles.
void merge_rows(std::span<const Runs> rows, std::vector<Rect>& out) {
    std::size_t band = 0;  // where the rectangles of the rows merged so far begin in `out`
    for (std::size_t y = 0; y < rows.size(); ++y) {
        if (y > 0 && !rows[y].empty() && rows[y] == rows[y - 1]) {
            for (std::size_t i = band; i < out.size(); ++i) ++out[i].h;
            continue;
        }
        band = out.size();
        for (const auto& [x, stop] : rows[y]) out.push_back({x, static_cast<std::int32_t>(y), stop - x, 1});
    }
}

}  // namespace

std::vector<Rect> opaque_rects(std::span<const std::uint8_t> pixels, std::int32_t w, std::int32_t h,
                               std::uint8_t min_alpha) {
    const std::uint8_t least = std::max<std::uint8_t>(min_alpha, 1);
    std::vector<Runs> runs(static_cast<std::size_t>(std::max(h, 0)));
    std::vector<std::uint64_t> bits;
    for (std::size_t y = 0; y < runs.size(); ++y)
        row_runs(pixels.data() + y * static_cast<std::size_t>(w) * 4, w, least, bits, runs[y]);
    std::vector<Rect> out;
    merge_rows(runs, out);
    return out;
}

std::uint8_t shape_alpha(std::span<const std::uint8_t> rgba) {
    return static_cast<std::uint8_t>((strongest_alpha(rgba) + 3) / 2);
}

namespace {

// The runs of a row's pixels x0 .. x1 - 1 at least `least` strong, added to `runs`.
void span_runs(const std::uint8_t* row, std::int32_t x0, std::int32_t x1, std::uint8_t least,
               std::vector<std::uint64_t>& bits, Runs& runs) {
    const std::int32_t n = x1 - x0;
    if (n <= 0) return;
    strong_bits(row + 4 * static_cast<std::size_t>(x0), n, least, bits);
    for (std::int32_t x = next_bit(bits, 0, n, true); x < n;) {
        const std::int32_t stop = next_bit(bits, x, n, false);
        runs.emplace_back(x0 + x, x0 + stop);
        x = next_bit(bits, stop, n, true);
    }
}

// A row's runs brought up to date where its pixels x0 .. x1 - 1 changed, found at the same cut as
// before: the span is widened to the runs that touch it, which ends it on either side at a pixel
// under the cut that did not change, and only the widened span is read again.
void splice_runs(const std::uint8_t* row, std::int32_t w, std::int32_t x0, std::int32_t x1, std::uint8_t least,
                 std::vector<std::uint64_t>& bits, Runs& runs, Runs& scratch) {
    std::int32_t a = x0, b = x1;
    for (const auto& [x, stop] : runs) {
        if (x <= a - 1 && a - 1 < stop) a = x;
        if (x <= b && b < stop) b = stop;
    }
    a = std::max(a, 0), b = std::min(b, w);
    scratch.clear();
    std::size_t i = 0;
    while (i < runs.size() && runs[i].second <= a) scratch.push_back(runs[i++]);
    span_runs(row, a, b, least, bits, scratch);
    while (i < runs.size() && runs[i].first < b) ++i;
    scratch.insert(scratch.end(), runs.begin() + static_cast<std::ptrdiff_t>(i), runs.end());
    runs.swap(scratch);
}

}  // namespace

namespace {

// The parts of the runs `a` that the runs `b` do not cover, into `out` (each sorted, runs apart).
void runs_minus(const Runs& a, const Runs& b, Runs& out) {
    out.clear();
    std::size_t j = 0;
    for (auto [x, stop] : a) {
        while (j < b.size() && b[j].second <= x) ++j;
        for (std::size_t k = j; x < stop; ++k) {
            if (k == b.size() || b[k].first >= stop) {
                out.emplace_back(x, stop);
                break;
            }
            if (b[k].first > x) out.emplace_back(x, b[k].first);
            x = std::max(x, b[k].second);
        }
    }
}

// Rectangles of rows of runs handed over one row at a time, by rising y: a row with the same runs as the
// row right above it grows that row's rectangles.
struct Bands {
    std::vector<Rect>& out;
    std::int32_t last_y = -2;  // the row handed over last, when it had runs
    std::size_t band = 0;      // where its rectangles begin in `out`

    void row(std::int32_t y, const Runs& runs) {
        if (runs.empty()) return;
        const auto same = [&] {
            if (y != last_y + 1 || out.size() - band != runs.size()) return false;
            for (std::size_t i = 0; i < runs.size(); ++i)
                if (out[band + i].x != runs[i].first || out[band + i].x + out[band + i].w != runs[i].second)
                    return false;
            return true;
        };
        last_y = y;
        if (same()) {
            for (std::size_t i = band; i < out.size(); ++i) ++out[i].h;
            return;
        }
        band = out.size();
        for (const auto& [x, stop] : runs) out.push_back({x, y, stop - x, 1});
    }
};

}  // namespace

const OutlineChange& update_outline(Outline& o, std::span<const std::uint8_t> rgba, std::int32_t w, std::int32_t h,
                                    const RowBand& changed, bool cut) {
    OutlineChange& change = o.change;
    change.whole = false;
    change.added.clear();
    change.removed.clear();
    const auto rows = static_cast<std::size_t>(std::max(h, 0));
    const auto width = static_cast<std::size_t>(std::max(w, 0));
    if (w <= 0 || rgba.size() != rows * width * 4) {  // no frame: nothing is kept of the last one either
        forget(o);
        change.whole = true;
        return change;
    }
    const auto row_of = [&](std::size_t y) { return rgba.data() + y * width * 4; };
    const bool kept = o.least != 0 && o.cut == cut && o.width == w && o.strongest.size() == rows &&
                      o.runs.size() == rows && o.alpha.size() == rows * width;
    o.cut = cut;
    o.width = w;
    if (!kept) {
        o.alpha.resize(rows * width);
        o.strongest.resize(rows);
        o.runs.resize(rows);
        unsigned strongest = 0;
        for (std::size_t y = 0; y < rows; ++y) {
            const std::uint8_t* px = row_of(y);
            std::uint8_t* a = o.alpha.data() + y * width;
            unsigned most = 0;
            for (std::size_t x = 0; x < width; ++x) most = std::max<unsigned>(most, a[x] = px[4 * x + 3]);
            o.strongest[y] = static_cast<std::uint8_t>(most);
            strongest = std::max(strongest, most);
        }
        o.least = cut ? static_cast<std::uint8_t>((strongest + 3) / 2) : 1;
        for (std::size_t y = 0; y < rows; ++y) row_runs(row_of(y), w, o.least, o.bits, o.runs[y]);
        change.whole = true;
        return change;
    }

    // The rows where an alpha changed within the columns that changed, and their strongest alpha: what
    // did not change is no stronger than the row's strongest was, so a changed span at least that strong
    // holds the row's strongest, else the whole row is looked at. A row needs cutting again only where
    // a pixel went from one side of the cut to the other, unless the cut moves.
    const std::size_t first = std::min(changed.first, rows), end = std::min(changed.end, rows);
    const std::size_t x0 = std::min(changed.left, width), x1 = std::min(changed.right, width);
    const unsigned was_least = o.least;
    bool any = false;
    o.touched.clear();
    for (std::size_t y = first; y < end && x0 < x1; ++y) {
        const std::uint8_t* px = row_of(y) + 4 * x0;
        std::uint8_t* a = o.alpha.data() + y * width + x0;
        unsigned differ = 0, crossed = 0, most = 0;
        for (std::size_t x = 0; x < x1 - x0; ++x) {
            const unsigned v = px[4 * x + 3], before = a[x];
            differ |= v ^ before;
            crossed |= static_cast<unsigned>(v >= was_least) ^ static_cast<unsigned>(before >= was_least);
            a[x] = static_cast<std::uint8_t>(v);
            most = std::max(most, v);
        }
        if (differ == 0) continue;
        any = true;
        if (crossed != 0) o.touched.push_back(static_cast<std::int32_t>(y));
        if (!cut) continue;
        if (most < o.strongest[y]) most = *std::max_element(a - x0, a - x0 + width);
        o.strongest[y] = static_cast<std::uint8_t>(most);
    }
    if (!any) return change;

    std::uint8_t least = 1;
    if (cut) {
        unsigned strongest = 0;
        for (const std::uint8_t s : o.strongest) strongest = std::max<unsigned>(strongest, s);
        least = static_cast<std::uint8_t>((strongest + 3) / 2);
    }
    if (least == o.least && o.touched.empty()) return change;
    Bands added{change.added}, removed{change.removed};
    const auto cut_row = [&](std::size_t y, bool whole_row) {
        o.before = o.runs[y];
        if (whole_row) {
            row_runs(row_of(y), w, least, o.bits, o.runs[y]);
        } else {
            splice_runs(row_of(y), w, static_cast<std::int32_t>(x0), static_cast<std::int32_t>(x1), least, o.bits,
                        o.runs[y], o.spare);
        }
        if (o.runs[y] == o.before) return;
        runs_minus(o.runs[y], o.before, o.joined);
        runs_minus(o.before, o.runs[y], o.left);
        added.row(static_cast<std::int32_t>(y), o.joined);
        removed.row(static_cast<std::int32_t>(y), o.left);
    };
    if (least != o.least) {  // a new cut: every row again, whole
        for (std::size_t y = 0; y < rows; ++y) cut_row(y, true);
    } else {
        for (const std::int32_t y : o.touched) cut_row(static_cast<std::size_t>(y), false);
    }
    o.least = least;
    return change;
}

const std::vector<Rect>& outline_rects(Outline& o) {
    o.rects.clear();
    if (o.least != 0) merge_rows(o.runs, o.rects);
    return o.rects;
}

const std::vector<Rect>& outline_rects(Outline& o, std::span<const std::uint8_t> rgba, std::int32_t w,
                                         std::int32_t h, const RowBand& changed, bool cut) {
    update_outline(o, rgba, w, h, changed, cut);
    return outline_rects(o);
}

Rect scale_rect(const Rect& r, std::uint32_t scale) {
    const std::int32_t s = scale < 1 ? 1 : static_cast<std::int32_t>(scale);
    return {r.x * s, r.y * s, r.w * s, r.h * s};
}

}  // namespace arena_window
