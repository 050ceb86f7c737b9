// pix: colours, pictures and templates of the art generator.
#include "tools/gen_art/pix.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/assets/art.hpp"
#include "app/assets/png.hpp"
#include "sim/base/fmath.hpp"

namespace pix {

namespace {
// Clamps before narrowing, because the cast alone would wrap: 260 would become 4 instead of 255.
std::uint8_t clamp8(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }
}  // namespace

// ---------------------------------------------------------------------------------------------------
// Colours

Rgba shade(Rgba c, int pct) {
    // Adding 50 before the division rounds to the nearest value. A channel of 200 at 130 percent
    // gives 26050 / 100 = 260, clamped to 255. Alpha passes through unscaled.
    return {clamp8((c.r * pct + 50) / 100), clamp8((c.g * pct + 50) / 100), clamp8((c.b * pct + 50) / 100), c.a};
}

Rgba mix(Rgba a, Rgba b, int t) {
    // The 128 rounds to nearest, so 10 and 21 at t = 128 give 4096 / 256 = 16. At t = 0 the result
    // is exactly a, at t = 256 exactly b. Alpha is mixed like the colours and does not weight
    // them.
    auto m = [t](int x, int y) { return clamp8((x * (256 - t) + y * t + 128) / 256); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

// The weights add up to 1000, so white gives exactly 255. Alpha plays no part.
int luma(Rgba c) { return (299 * c.r + 587 * c.g + 114 * c.b) / 1000; }

Rgba hsv(float h, float s, float v) {
    // fmod keeps the sign of its input, so a hue of -30 stays negative here and needs the added
    // turn to become 330.
    h = std::fmod(h, 360.0f);
    if (h < 0) h += 360.0f;
    const float c = v * s;
    const float x = c * (1.0f - std::fabs(std::fmod(h / 60.0f, 2.0f) - 1.0f));
    const float m = v - c;
    float r = 0, g = 0, b = 0;
    // Sectors are 60 degrees wide. The default case takes sector 5, and also 6, which a tiny
    // negative hue reaches when adding 360 rounds to 360 itself; x is then 0 and the result is the
    // red of hue 0.
    const int sector = static_cast<int>(h / 60.0f);
    switch (sector) {
        case 0: r = c, g = x; break;
        case 1: r = x, g = c; break;
        case 2: g = c, b = x; break;
        case 3: g = x, b = c; break;
        case 4: r = x, b = c; break;
        default: r = c, b = x; break;
    }
    // rgb() narrows without clamping, so s and v must stay within 0..1 or a channel wraps.
    auto q = [m](float f) { return static_cast<int>(fmath::round((f + m) * 255.0f)); };
    return rgb(q(r), q(g), q(b));
}

// ---------------------------------------------------------------------------------------------------
// Pictures

Image::Image(int width, int height, Rgba fill) : w(width), h(height), px(static_cast<std::size_t>(width) * height, fill) {}

void Image::set(int x, int y, Rgba c) {
    if (inside(x, y)) px[static_cast<std::size_t>(y) * w + x] = c;
}

void Image::over(int x, int y, Rgba c) {
    // Leaving on zero alpha also keeps the divisor `out` below at 1 or more.
    if (!inside(x, y) || c.a == 0) return;
    Rgba& d = px[static_cast<std::size_t>(y) * w + x];
    // An empty destination is replaced outright, so whatever colour its transparent pixel holds
    // cannot tint the result.
    if (c.a == 255 || d.a == 0) {
        d = c;
        return;
    }
    const int a = c.a;
    // k is the share of the old pixel that still shows through. With alpha 128 over an opaque
    // pixel, k = 127 and out = 255, so 200 over 100 gives 38300 / 255 = 150.
    const int k = (255 - a) * d.a / 255;
    const int out = a + k;
    auto ch = [&](int s, int t) { return clamp8((s * a + t * k) / out); };
    d = {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), clamp8(out)};
}

// Replaces pixels, alpha included, without blending. Parts outside the picture are dropped by
// set().
void Image::fill(int x, int y, int fw, int fh, Rgba c) {
    for (int j = y; j < y + fh; ++j)
        for (int i = x; i < x + fw; ++i) set(i, j, c);
}

void Image::blit(const Image& src, int x, int y) {
    for (int j = 0; j < src.h; ++j)
        for (int i = 0; i < src.w; ++i) over(x + i, y + j, src.get(i, j));
}

// Transparent source pixels erase what lies below, unlike in blit(). The review's dressed figures
// rely on this: no pixel of the old head is left around the new one.
void Image::copy(const Image& src, int x, int y) {
    for (int j = 0; j < src.h; ++j)
        for (int i = 0; i < src.w; ++i) set(x + i, y + j, src.get(i, j));
}

Image scaled(const Image& img, int k) {
    Image out(img.w * k, img.h * k);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) out.set(x, y, img.get(x / k, y / k));
    return out;
}

Image cut(const Image& img, int x, int y, int w, int h) {
    Image out(w, h);
    // get() yields transparent pixels outside the source, so the rectangle may overhang the
    // picture and the result still measures w x h.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) out.set(i, j, img.get(x + i, y + j));
    return out;
}

Image mirrored(const Image& img) {
    Image out(img.w, img.h);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) out.set(img.w - 1 - x, y, img.get(x, y));
    return out;
}

Rgba commonest(const Image& img, int x, int y, int w, int h) {
    std::vector<std::pair<Rgba, int>> counts;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            const Rgba c = img.get(i, j);
            // Only fully transparent pixels are skipped. Equality includes alpha, so a half
            // transparent pixel counts as a colour of its own.
            if (c.a == 0) continue;
            auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& e) { return e.first == c; });
            if (it == counts.end()) counts.emplace_back(c, 1);
            else ++it->second;
        }
    Rgba best{};
    int n = 0;
    for (const auto& [c, k] : counts)
        if (k >= n) best = c, n = k;
    return best;
}

Result<void> save(const std::filesystem::path& path, const Image& img) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(img.px.size() * 4);
    for (const Rgba& c : img.px) {
        bytes.push_back(c.r);
        bytes.push_back(c.g);
        bytes.push_back(c.b);
        bytes.push_back(c.a);
    }
    std::error_code ec;
    // A folder that already exists is no error here, so saving many pictures into one folder
    // works.
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return fail(path.parent_path().string() + ": " + ec.message());
    return png::write_rgba(path, bytes, img.w, img.h);
}

Result<Image> load(const std::filesystem::path& path) {
    auto read = TRY(art::read_rgba(path));
    Image out(read.width, read.height);
    for (std::size_t i = 0; i < out.px.size(); ++i)
        out.px[i] = {read.pixels[i * 4], read.pixels[i * 4 + 1], read.pixels[i * 4 + 2], read.pixels[i * 4 + 3]};
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Templates

Grid::Grid(int width, int height) : w(width), h(height), rows(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), '.')) {}

Grid::Grid(std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) {
        // Each row is measured against the first, because at() and set() check x only against the
        // common width w.
        if (!rows.empty() && line.size() != rows.front().size())
            die("template row \"" + std::string(line) + "\" is not " + std::to_string(rows.front().size()) + " wide");
        rows.emplace_back(line);
    }
    h = static_cast<int>(rows.size());
    w = rows.empty() ? 0 : static_cast<int>(rows.front().size());
}

char Grid::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return '.';
    return rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
}

void Grid::set(int x, int y, char c) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = c;
}

void Grid::swap(char from, char to) {
    // This works one way only. Cells that already held `to` can no longer be told from the
    // replaced ones, so the order of successive calls matters.
    for (auto& row : rows) std::replace(row.begin(), row.end(), from, to);
}

int Grid::count(char c) const {
    int n = 0;
    for (const auto& row : rows) n += static_cast<int>(std::count(row.begin(), row.end(), c));
    return n;
}

void overlay(Grid& g, const Grid& o, int x, int y) {
    for (int j = 0; j < o.h; ++j)
        for (int i = 0; i < o.w; ++i) {
            const char c = o.at(i, j);
            if (c == '.') continue;
            // '_' is stored as '.', so it never reaches the palette from an overlay. Cells falling
            // outside g are dropped by set().
            g.set(x + i, y + j, c == '_' ? '.' : c);
        }
}

Image paint(const Grid& g, const Palette& pal, std::string_view what) {
    Image out(g.w, g.h);
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x) {
            const char c = g.at(x, y);
            // Skipped before the lookup, so a palette entry for '.' has no effect.
            if (c == '.') continue;
            const auto it = pal.find(c);
            if (it == pal.end()) die(std::string(what) + ": no colour for '" + std::string(1, c) + "'");
            out.set(x, y, it->second);
        }
    return out;
}

void die(const std::string& message) {
    std::fprintf(stderr, "gen_art: %s\n", message.c_str());
    // Ends the whole process with the same status 1 that main returns for a failed group. Pictures
    // saved earlier in the run stay on disk.
    std::exit(1);
}

}  // namespace pix
