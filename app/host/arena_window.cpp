#include "app/host/arena_window.hpp"

#include <algorithm>
#include <cstring>
#include <string>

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

void premultiply_row(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t scale, std::uint8_t* out) {
    const std::size_t s = scale < 1 ? 1 : scale;
    const std::size_t out_row = std::size_t{width} * s * 4;
    for (std::size_t x = 0; x < width; ++x) {
        std::uint8_t px[4] = {0, 0, 0, 0};
        if (rgba[x * 4 + 3] != 0) premultiply_to_bgra(rgba + x * 4, px);
        for (std::size_t k = 0; k < s; ++k) std::memcpy(out + (x * s + k) * 4, px, 4);
    }
    for (std::size_t k = 1; k < s; ++k) std::memcpy(out + k * out_row, out, out_row);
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
    std::vector<std::uint8_t> out(premultiplied_size(rgba.size(), width, scale));
    to_premultiplied_bgra(rgba, width, scale, std::span<std::uint8_t>(out));
    return out;
}

RowBand update_surface(Shown& shown, std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t scale,
                       std::span<std::uint8_t> surface) {
    RowBand band;
    const std::size_t row = std::size_t{width} * 4;
    if (width == 0 || surface.size() != premultiplied_size(rgba.size(), width, scale)) return band;
    const std::size_t rows = rgba.size() / row, s = scale < 1 ? 1 : scale;
    const bool over_last = shown.scale == scale && shown.rgba.size() == rows * row;
    if (!over_last) shown.rgba.assign(rows * row, 0);
    shown.scale = scale;
    band.first = rows;
    for (std::size_t y = 0; y < rows; ++y) {
        const std::uint8_t* from = rgba.data() + y * row;
        std::uint8_t* last = shown.rgba.data() + y * row;
        if (over_last && std::memcmp(from, last, row) == 0) continue;
        band.first = std::min(band.first, y);
        band.end = y + 1;
        premultiply_row(from, width, scale, surface.data() + y * s * row * s);
        std::memcpy(last, from, row);
    }
    return band;
}

Result<void> check_frame_size(std::size_t bytes, std::int32_t w, std::int32_t h) {
    const std::size_t want = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    if (bytes == want) return {};
    return fail("frame is " + std::to_string(bytes) + " bytes, window wants " + std::to_string(want) + " (" +
                std::to_string(w) + "x" + std::to_string(h) + ")");
}

std::vector<Rect> opaque_rects(std::span<const std::uint8_t> pixels, std::int32_t w, std::int32_t h,
                               std::uint8_t min_alpha) {
    const std::uint8_t least = std::max<std::uint8_t>(min_alpha, 1);
    std::vector<Rect> out;
    std::vector<Rect> band;  // the runs of the rows merged so far, heights growing together
    std::vector<Rect> runs;
    const auto flush_band = [&] { out.insert(out.end(), band.begin(), band.end()); band.clear(); };
    for (std::int32_t y = 0; y < h; ++y) {
        runs.clear();
        const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * w * 4;
        for (std::int32_t x = 0; x < w;) {
            if (row[x * 4 + 3] < least) { ++x; continue; }
            const std::int32_t start = x;
            while (x < w && row[x * 4 + 3] >= least) ++x;
            runs.push_back({start, y, x - start, 1});
        }
        const bool same = runs.size() == band.size() &&
                          std::equal(runs.begin(), runs.end(), band.begin(), [](const Rect& a, const Rect& b) {
                              return a.x == b.x && a.w == b.w;
                          });
        if (same && !band.empty()) {
            for (Rect& r : band) ++r.h;
        } else {
            flush_band();
            band = runs;
        }
    }
    flush_band();
    return out;
}

std::uint8_t shape_alpha(std::span<const std::uint8_t> rgba) {
    unsigned strongest = 0;
    for (std::size_t i = 3; i < rgba.size(); i += 4) strongest = std::max<unsigned>(strongest, rgba[i]);
    return static_cast<std::uint8_t>((strongest + 3) / 2);
}

std::vector<Rect> scale_rects(std::vector<Rect> rects, std::uint32_t scale) {
    const std::int32_t s = scale < 1 ? 1 : static_cast<std::int32_t>(scale);
    for (Rect& r : rects) r = {r.x * s, r.y * s, r.w * s, r.h * s};
    return rects;
}

}  // namespace arena_window
