// coins: the 21 coin looks by denomination: bronze, silver and gold coins that spin, then 18 gems that
// glint. Every sheet is six 7 x 7 frames in a row (the painter plays them forward and back); the picture
// sits on the frame's bottom row, since coins rest bottom-centred on the ground.
//
// The metal coins run from a dark rim to a bright highlight across the luminance range the rainbow
// recolouring of rain coins maps from dark to light, so that a rainbow coin keeps its shape.
#include <algorithm>
#include <array>
#include <string>

#include "tools/gen_art/gen.hpp"
#include "tools/gen_art/items_def.hpp"

namespace gen {

namespace {

using pix::Grid;
using pix::Rgba;
using pix::rgb;

constexpr int FRAMES = 6;
constexpr int F = 7;

struct Metal {
    const char* name;
    Rgba rim, dark, mid, light, shine;
};

constexpr std::array<Metal, 3> METALS{{
    {"bronze", rgb(116, 62, 30), rgb(168, 96, 48), rgb(206, 132, 72), rgb(236, 176, 112), rgb(255, 232, 196)},
    {"silver", rgb(96, 102, 116), rgb(150, 156, 170), rgb(196, 202, 214), rgb(226, 230, 238), rgb(255, 255, 255)},
    {"gold", rgb(128, 88, 14), rgb(200, 146, 30), rgb(240, 190, 50), rgb(255, 224, 110), rgb(255, 250, 210)},
}};

// A coin turned so that it shows `w` columns (7 = face on, 1 = edge on; odd, to stay centred), an ellipse standing on the
// frame's bottom row: a dark rim, a face lit from the top left, a stamped mark, and a glint at `glint`.
pix::Image coin_frame(const Metal& m, int w, int glint) {
    pix::Image f(F, F);
    const float a = w / 2.0f, b = 3.5f;
    auto in = [&](int x, int y) {
        const float dx = (x + 0.5f - 3.5f) / a, dy = (y + 0.5f - 3.5f) / b;
        return x >= 0 && y >= 0 && x < F && y < F && dx * dx + dy * dy <= 1.08f;
    };
    for (int y = 0; y < F; ++y)
        for (int x = 0; x < F; ++x) {
            if (!in(x, y)) continue;
            const bool rim = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
            Rgba c;
            if (w == 1) c = y <= 2 ? m.light : y >= 5 ? m.dark : m.mid;
            else if (rim) c = (x + y) <= 6 ? m.dark : m.rim;
            else {
                const int d = (x - (3 - w / 2)) + y;
                c = d <= 3 ? m.light : d >= 7 ? m.dark : m.mid;
            }
            f.set(x, y, c);
        }
    // A raised ring on a face, and the glint sliding across the upper half.
    if (w == 7) f.set(2, 4, m.dark), f.set(4, 2, m.light), f.set(3, 5, m.dark), f.set(5, 3, m.dark);
    if (glint >= 0 && w >= 3) {
        const int gx = 3 - w / 2 + 1 + glint % std::max(1, w - 2);
        if (in(gx, 2)) f.set(gx, 2, m.shine);
    }
    return f;
}

// Gem shapes, 7 x 7: 'o' outline, '1' lit facet, '2' body, '3' shaded facet, '4' table (brightest).
const std::array<Grid, 8> SHAPES{{
    // Round brilliant
    {".......", "..ooo..", ".o141o.", "o11422o", "o12223o", ".o233o.", "..ooo.."},
    // Emerald cut
    {".......", ".ooooo.", "o11112o", "o14422o", "o12223o", "o22333o", ".ooooo."},
    // Hexagon
    {".......", "..ooo..", ".o114o.", "o11222o", "o12223o", ".o233o.", "..ooo.."},
    // Diamond (crown over a point)
    {".......", ".ooooo.", "o14422o", "o12223o", ".o223o.", "..o3o..", "...o..."},
    // Heart
    {".......", ".oo.oo.", "o14o22o", "o12223o", ".o223o.", "..o3o..", "...o..."},
    // Pear / drop
    {"...o...", "..o1o..", ".o142o.", ".o122o.", "o12223o", "o12333o", ".ooooo."},
    // Trillion (triangle)
    {".......", "ooooooo", "o14223o", ".o123o.", ".o223o.", "..o3o..", "...o..."},
    // Cushion (small)
    {".......", ".......", ".ooooo.", ".o142o.", ".o123o.", ".o233o.", ".ooooo."},
}};

struct Gem {
    const char* name;
    Rgba body;
    int shape;
};

constexpr std::array<Gem, 18> GEMS{{
    {"amethyst", rgb(160, 80, 220), 2},
    {"opal", rgb(220, 226, 240), 7},
    {"sapphire", rgb(40, 80, 220), 0},
    {"emerald", rgb(30, 190, 90), 1},
    {"ruby", rgb(220, 20, 60), 4},
    {"diamond", rgb(200, 240, 255), 3},
    {"citrine", rgb(250, 200, 40), 7},
    {"aquamarine", rgb(100, 220, 230), 1},
    {"garnet", rgb(150, 20, 40), 0},
    {"topaz", rgb(250, 140, 40), 5},
    {"tourmaline", rgb(240, 90, 160), 2},
    {"peridot", rgb(160, 220, 40), 0},
    {"tanzanite", rgb(90, 70, 220), 6},
    {"amber", rgb(220, 130, 20), 5},
    {"morganite", rgb(250, 170, 170), 7},
    {"iolite", rgb(110, 100, 200), 3},
    {"heliodor", rgb(240, 220, 60), 6},
    {"alexandrite", rgb(40, 170, 150), 3},
}};

pix::Image gem_frame(const Gem& g, int frame) {
    const Grid& s = SHAPES[static_cast<std::size_t>(g.shape)];
    pix::Palette pal{{'o', pix::shade(g.body, 45)},
                     {'1', pix::mix(g.body, rgb(255, 255, 255), 110)},
                     {'2', g.body},
                     {'3', pix::shade(g.body, 70)},
                     {'4', pix::mix(g.body, rgb(255, 255, 255), 200)}};
    // Opal shows flecks of colour; alexandrite turns from teal to purple across its frames.
    if (std::string_view(g.name) == "opal") pal['3'] = rgb(140, 210, 240), pal['1'] = rgb(250, 200, 230);
    if (std::string_view(g.name) == "alexandrite") pal['3'] = pix::mix(rgb(40, 110, 100), rgb(150, 60, 160), frame * 256 / (FRAMES - 1));
    pix::Image f = pix::paint(s, pal, g.name);
    // The glint travels down-right across the stone, one step per frame, as a small white cross.
    const int gx = 2 + frame * 3 / (FRAMES - 1), gy = 2 + (frame % 3);
    auto inside = [&](int x, int y) { return s.at(x, y) != '.' && s.at(x, y) != 'o'; };
    if (inside(gx, gy)) {
        f.set(gx, gy, rgb(255, 255, 255));
        if (frame == FRAMES / 2)
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                if (inside(gx + dx, gy + dy)) f.set(gx + dx, gy + dy, pix::mix(f.get(gx + dx, gy + dy), rgb(255, 255, 255), 160));
    }
    return f;
}

}  // namespace

std::vector<std::string> coin_sheet_names() {
    std::vector<std::string> out;
    for (const Metal& m : METALS) out.push_back(std::string("coin_") + m.name + ".png");
    for (const Gem& g : GEMS) out.push_back(std::string("gem_") + g.name + ".png");
    return out;
}

Result<void> coins(const fs::path& root) {
    const auto names = coin_sheet_names();
    const int widths[FRAMES] = {7, 7, 5, 5, 3, 1};
    for (std::size_t i = 0; i < METALS.size(); ++i) {
        pix::Image sheet(F * FRAMES, F);
        for (int k = 0; k < FRAMES; ++k) sheet.copy(coin_frame(METALS[i], widths[k], k), k * F, 0);
        TRY_VOID(pix::save(root / "items" / names[i], sheet));
    }
    for (std::size_t i = 0; i < GEMS.size(); ++i) {
        pix::Image sheet(F * FRAMES, F);
        for (int k = 0; k < FRAMES; ++k) sheet.copy(gem_frame(GEMS[i], k), k * F, 0);
        TRY_VOID(pix::save(root / "items" / names[METALS.size() + i], sheet));
    }
    std::string text =
        "// Coin looks by denomination (0 to 20): three metal coins, then the gems. Six 7 x 7 frames per\n"
        "// sheet, played forward and back.\n(\n    images: [\n";
    for (const auto& n : names) text += "        \"" + n + "\",\n";
    text += "    ],\n    frame_w: 7,\n    frame_h: 7,\n    origins: [";
    for (int k = 0; k < FRAMES; ++k) text += (k ? ", (" : "(") + std::to_string(k * F) + ", 0)";
    text += "],\n    fps: 10,\n)\n";
    return write_text(root / "items/coin.nota", text);
}

}  // namespace gen
