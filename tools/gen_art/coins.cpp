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
    Rgba outline, shade, face, rim, shine;
};

constexpr std::array<Metal, 3> METALS{{
    {"bronze", rgb(92, 40, 18), rgb(152, 74, 38), rgb(188, 102, 54), rgb(226, 150, 96), rgb(255, 224, 194)},
    {"silver", rgb(84, 90, 106), rgb(150, 156, 172), rgb(190, 196, 210), rgb(232, 236, 244), rgb(255, 255, 255)},
    {"gold", rgb(120, 80, 12), rgb(204, 146, 28), rgb(236, 186, 46), rgb(255, 228, 120), rgb(255, 252, 220)},
}};

// A coin as it turns, one template per width it shows (7 = face on, 1 = edge on), standing on the frame's
// bottom row: 'o' the dark outline, 'h' the raised rim lit from the top left, 'r' the rim's shaded
// side, 'f' the face, 's' the stamp in its middle. A disc, never a square: the corners stay empty.
const std::array<Grid, 4> COIN_TURNS{{
    {"..ooo..", ".ohhho.", "ohfffro", "ohfsfro", "ohfffro", ".orrro.", "..ooo.."},
    {".ooo...", "ohhro..", "ohfro..", "ohsro..", "ohfro..", "orrro..", ".ooo..."},
    {".o.....", "oho....", "oho....", "oso....", "ofo....", "oro....", ".o....."},
    {"o......", "h......", "h......", "f......", "s......", "r......", "o......"},
}};

// The widths each frame shows, and where the glint sits on the lit rim (column, row; -1 none).
constexpr int TURN_OF[6] = {0, 0, 1, 1, 2, 3};
constexpr std::array<std::array<int, 2>, 6> GLINT{{{2, 1}, {1, 3}, {1, 2}, {1, 4}, {1, 1}, {-1, -1}}};

pix::Image coin_frame(const Metal& m, int k) {
    const Grid& g = COIN_TURNS[static_cast<std::size_t>(TURN_OF[k])];
    const pix::Palette pal{{'o', m.outline}, {'h', m.rim}, {'r', m.shade}, {'f', m.face}, {'s', m.shade}};
    pix::Image drawn = pix::paint(g, pal, m.name);
    // Centred in the 7-column frame.
    int w = 0;
    for (int y = 0; y < F; ++y)
        for (int x = 0; x < F; ++x)
            if (g.at(x, y) != '.') w = std::max(w, x + 1);
    pix::Image f(F, F);
    f.copy(drawn, (F - w) / 2, 0);
    if (GLINT[k][0] >= 0) f.set((F - w) / 2 + GLINT[k][0], GLINT[k][1], m.shine);
    return f;
}

// Gem shapes, 7 x 7, standing on the bottom row: 'o' outline, '1' lit facet, '2' body, '3' shaded facet,
// '4' table (brightest), '5' a second colour. Two gems of one shape have colours far apart, and gems of
// near colours have outlines far apart (`coin_faults` in check.cpp holds every pair to that).
enum Shape { Round, Emerald, Baguette, Oval, Diamond, Heart, Trillion, Pear, Kite, Marquise, Cluster, Triangle, Star };
const std::array<Grid, 13> SHAPES{{
    {".......", "..ooo..", ".o142o.", "o11422o", "o12223o", ".o233o.", "..ooo.."},  // round brilliant
    {".......", ".......", ".ooooo.", "o14422o", "o12223o", "o22333o", ".ooooo."},  // emerald cut, lying
    {"..ooo..", "..o4o..", "..o1o..", "..o2o..", "..o2o..", "..o5o..", "..ooo.."},  // baguette, standing
    {"..ooo..", ".o142o.", ".o122o.", ".o122o.", ".o223o.", ".o233o.", "..ooo.."},  // oval cabochon
    {".......", ".......", ".ooooo.", "o14422o", ".o223o.", "..o3o..", "...o..."},  // diamond: crown, point
    {".......", ".oo.oo.", "o14o22o", "o12223o", ".o223o.", "..o3o..", "...o..."},  // heart
    {".......", ".......", "ooooooo", ".o142o.", "..o2o..", "..o3o..", "...o..."},  // trillion, point down
    {"...o...", "..o1o..", ".o142o.", ".o122o.", "o12223o", "o12333o", ".ooooo."},  // pear, point up
    {"...o...", "..o4o..", ".o142o.", "o12223o", ".o223o.", "..o3o..", "...o..."},  // kite
    {".......", ".......", ".......", "..ooo..", "o14422o", "o22333o", "..ooo.."},  // marquise, lying
    {"..o....", ".o4o...", ".o1o.o.", ".o2oo4o", ".o22o2o", "o122o3o", "ooooooo"},  // crystal cluster
    {".......", "...o...", "..o4o..", "..o1o..", ".o122o.", ".o123o.", "ooooooo"},  // triangle, point up
    {"...o...", "..o4o..", "oo142oo", ".o122o.", "..o3o..", ".oo.oo.", ".o...o."},  // star
}};

struct Gem {
    const char* name;
    Rgba body;
    Shape shape;
};

constexpr std::array<Gem, 18> GEMS{{
    {"amethyst", rgb(150, 70, 210), Cluster},
    {"opal", rgb(220, 226, 240), Oval},
    {"sapphire", rgb(30, 70, 210), Round},
    {"emerald", rgb(30, 180, 80), Emerald},
    {"ruby", rgb(225, 20, 60), Heart},
    {"diamond", rgb(210, 240, 255), Diamond},
    {"citrine", rgb(250, 196, 40), Star},
    {"aquamarine", rgb(110, 220, 235), Trillion},
    {"garnet", rgb(130, 14, 36), Round},
    {"topaz", rgb(255, 140, 40), Pear},
    {"tourmaline", rgb(240, 80, 150), Baguette},
    {"peridot", rgb(150, 220, 30), Marquise},
    {"tanzanite", rgb(84, 50, 220), Kite},
    {"amber", rgb(176, 96, 16), Oval},
    {"morganite", rgb(250, 170, 170), Triangle},
    {"iolite", rgb(96, 110, 170), Marquise},
    {"heliodor", rgb(236, 226, 70), Emerald},
    {"alexandrite", rgb(40, 170, 150), Triangle},
}};

pix::Image gem_frame(const Gem& g, int frame) {
    const Grid& s = SHAPES[static_cast<std::size_t>(g.shape)];
    pix::Palette pal{{'o', pix::shade(g.body, 45)},
                     {'1', pix::mix(g.body, rgb(255, 255, 255), 110)},
                     {'2', g.body},
                     {'3', pix::shade(g.body, 70)},
                     {'4', pix::mix(g.body, rgb(255, 255, 255), 200)},
                     {'5', g.body}};
    const std::string_view name = g.name;
    // Opal shows flecks of colour; alexandrite turns from teal to purple across its frames; tourmaline
    // is pink with a green end; amber holds a dark speck.
    if (name == "opal") pal['3'] = rgb(140, 210, 240), pal['1'] = rgb(250, 200, 230);
    if (name == "alexandrite") pal['3'] = pix::mix(rgb(40, 110, 100), rgb(150, 60, 160), frame * 256 / (FRAMES - 1));
    if (name == "tourmaline") pal['5'] = rgb(60, 190, 90), pal['3'] = pix::shade(g.body, 80);
    pix::Image f = pix::paint(s, pal, g.name);
    if (name == "amber") f.set(3, 4, rgb(90, 44, 10));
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
    for (std::size_t i = 0; i < METALS.size(); ++i) {
        pix::Image sheet(F * FRAMES, F);
        for (int k = 0; k < FRAMES; ++k) sheet.copy(coin_frame(METALS[i], k), k * F, 0);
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
