// tiles: nine terrains, each a ground set (35 x 14, walking line on row 2) and a platform set (45 x 14,
// walking line on row 3), all cut into 5-pixel tiles: left cap, middle, bright middle, right cap. The
// columns between the named tiles repeat the middle, so each image reads as a piece of real terrain.
//
// A terrain is a painter of one tile column: given the tile's kind, the column inside the tile (0..4)
// and the row, it gives a colour. Patterns repeat every 5 pixels, so any run of middles joins up.
#include <array>
#include <functional>
#include <string>

#include "tools/gen_art/gen.hpp"

namespace gen {

namespace {

using pix::Rgba;
using pix::rgb;

enum class Kind { Left, Mid, Bright, Right };

// Per-pixel hash for fixed speckle: the same (x, y, salt) always gives the same value.
unsigned speck(int x, int y, unsigned salt) {
    unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u + salt * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

struct Terrain {
    const char* name;
    // Ground: colour of (kind, column in tile, row); alpha 0 for nothing.
    std::function<Rgba(Kind, int, int)> ground;
    std::function<Rgba(Kind, int, int)> platform;
};

// A vertical ramp of soil colours: light at the top, darker downward, with speckles.
Rgba soil(Rgba top, Rgba deep, int lx, int y, int from, unsigned salt) {
    const int t = std::clamp((y - from) * 256 / 10, 0, 256);
    Rgba c = pix::mix(top, deep, t);
    const unsigned s = speck(lx, y, salt) % 11;
    if (s == 0) c = pix::shade(c, 118);
    if (s == 1) c = pix::shade(c, 80);
    return c;
}

// The outline of a platform slab's end: a cap is rounded on its outer side.
bool cap_cut(Kind k, int lx, int y, int top, int bottom) {
    if (k == Kind::Left) return (lx == 0 && (y == top || y == bottom)) ;
    if (k == Kind::Right) return (lx == 4 && (y == top || y == bottom));
    return false;
}

// Slab rows of a platform: surface on row 3, body to row 7.
constexpr int PT = 3, PB = 7;

Rgba slab(Kind k, int lx, int y, Rgba surf, Rgba body, Rgba deep, unsigned salt) {
    if (y < PT || y > PB || cap_cut(k, lx, y, PT, PB)) return {};
    Rgba c = y == PT ? surf : pix::mix(body, deep, (y - PT - 1) * 256 / 4);
    if (y == PB) c = pix::shade(deep, 80);
    if ((k == Kind::Left && lx == 0) || (k == Kind::Right && lx == 4)) c = pix::shade(c, 78);
    if (y > PT && y < PB && speck(lx, y, salt) % 9 == 0) c = pix::shade(c, 115);
    return c;
}

std::array<Terrain, 9> terrains() {
    return {{
        // 1. Meadow: grass over brown earth with pebbles; flowers on the bright middle.
        {"meadow",
         [](Kind k, int lx, int y) -> Rgba {
             const Rgba g1 = rgb(110, 200, 70), g2 = rgb(70, 160, 50), g3 = rgb(44, 112, 40);
             if (y < 2) {
                 if (k == Kind::Bright && lx == 2 && y == 0) return rgb(255, 230, 80);
                 if (k == Kind::Bright && lx == 2 && y == 1) return rgb(70, 160, 50);
                 return (y == 1 && (lx == 1 || lx == 3)) ? g1 : Rgba{};
             }
             if (y == 2) return g1;
             if (y == 3) return lx % 2 ? g2 : g1;
             if (y == 4) return lx == 2 ? g3 : g2;
             if (y == 5) return lx % 2 ? g3 : rgb(120, 84, 50);
             if ((lx == 3 && y == 8) || (lx == 1 && y == 11)) return rgb(150, 140, 128);
             return soil(rgb(120, 84, 50), rgb(70, 46, 30), lx, y, 6, 1);
         },
         [](Kind k, int lx, int y) -> Rgba {
             if (y == 2 && (lx == 1 || lx == 3) && k != Kind::Left && k != Kind::Right) return rgb(110, 200, 70);
             if (k == Kind::Bright && y == 2 && lx == 2) return rgb(255, 120, 160);
             if (y == PT) return cap_cut(k, lx, y, PT, PB) ? Rgba{} : rgb(110, 200, 70);
             if (y == PT + 1 && !cap_cut(k, lx, y, PT, PB)) return rgb(70, 160, 50);
             if (k == Kind::Bright && y >= 8 && y <= 10 && lx == 1) return rgb(60, 140, 50);
             return slab(k, lx, y, rgb(110, 200, 70), rgb(120, 84, 50), rgb(80, 54, 34), 2);
         }},
        // 2. Beach: pale sand with shells; platforms are wooden jetty planks on posts.
        {"beach",
         [](Kind k, int lx, int y) -> Rgba {
             if (y < 2) return {};
             if (k == Kind::Bright && y == 2 && (lx == 1 || lx == 3)) return rgb(250, 140, 120);
             if (k == Kind::Bright && y == 3 && lx == 2) return rgb(250, 140, 120);
             if (y == 2) return rgb(252, 236, 180);
             return soil(rgb(240, 214, 150), rgb(200, 160, 100), lx, y, 3, 3);
         },
         [](Kind k, int lx, int y) -> Rgba {
             if (y < PT) return {};
             if (y <= 6) {
                 if (cap_cut(k, lx, y, PT, 6)) return {};
                 Rgba c = y == PT ? rgb(214, 170, 110) : y == 6 ? rgb(120, 80, 46) : rgb(176, 126, 76);
                 if (lx == 4 && y > PT) c = rgb(120, 80, 46);
                 return c;
             }
             if (k != Kind::Bright && k != Kind::Left && k != Kind::Right) return {};
             if (lx >= 1 && lx <= 2 && y <= 12) return lx == 1 ? rgb(140, 96, 56) : rgb(110, 74, 42);
             return {};
         }},
        // 3. City: a kerb and paving slabs over asphalt; the bright middle has a drain grate.
        {"city",
         [](Kind k, int lx, int y) -> Rgba {
             if (y < 2) return {};
             if (y == 2) return rgb(200, 200, 206);
             if (y <= 4) return lx == 4 ? rgb(120, 122, 130) : rgb(168, 170, 178);
             if (y == 5) return rgb(90, 92, 100);
             if (k == Kind::Bright && y >= 7 && y <= 9 && lx >= 1 && lx <= 3) return (lx + y) % 2 ? rgb(30, 30, 36) : rgb(70, 72, 80);
             if (y == 10 && lx % 5 == 2) return rgb(220, 200, 80);
             return soil(rgb(78, 80, 88), rgb(52, 54, 62), lx, y, 6, 5);
         },
         [](Kind k, int lx, int y) -> Rgba {
             // A steel girder: flanges on rows 3 and 7, a web with rivets between.
             if (y < PT || y > PB) return {};
             if (cap_cut(k, lx, y, PT, PB)) return {};
             if (y == PT) return rgb(230, 120, 60);
             if (y == PB) return rgb(150, 66, 30);
             if ((y == 5) && lx == 2) return rgb(120, 50, 24);
             return lx == 0 || lx == 4 ? rgb(180, 84, 40) : rgb(206, 100, 48);
         }},
        // 4. Snow: a snow cap over frozen earth; platforms are ice with icicles.
        {"snow",
         [](Kind k, int lx, int y) -> Rgba {
             if (y < 1) return {};
             if (y == 1) return (lx == 1 || lx == 2) ? rgb(250, 252, 255) : Rgba{};
             if (y <= 3) return rgb(250, 252, 255);
             if (y == 4) return lx % 2 ? rgb(210, 226, 246) : rgb(236, 242, 252);
             if (k == Kind::Bright && y == 5 && lx == 3) return rgb(160, 200, 240);
             return soil(rgb(120, 140, 170), rgb(70, 82, 110), lx, y, 5, 7);
         },
         [](Kind k, int lx, int y) -> Rgba {
             if (y == PT || y == PT + 1) return cap_cut(k, lx, y, PT, PB) ? Rgba{} : rgb(250, 252, 255);
             if (y > PT && y <= PB) {
                 if (cap_cut(k, lx, y, PT, PB)) return {};
                 return (lx + y) % 4 == 0 ? rgb(220, 240, 255) : rgb(150, 200, 236);
             }
             if (y > PB && y <= PB + (k == Kind::Bright ? 4 : 2) && lx == 2) return rgb(190, 224, 250);
             if (y == PB + 1 && lx == 4 && k == Kind::Mid) return rgb(190, 224, 250);
             return {};
         }},
        // 5. Dojo: polished boards over a dark frame; platforms are red lacquered beams.
        {"dojo",
         [](Kind k, int lx, int y) -> Rgba {
             if (y < 2) return {};
             if (y == 2) return rgb(232, 190, 120);
             if (y <= 5) return lx == 4 ? rgb(150, 100, 56) : (y == 3 ? rgb(214, 164, 98) : rgb(196, 146, 84));
             if (y == 6) return rgb(90, 56, 30);
             if (k == Kind::Bright && y >= 8 && y <= 11 && lx >= 1 && lx <= 3) return y == 8 || y == 11 ? rgb(40, 60, 40) : rgb(170, 180, 110);
             return (y % 3 == 0) ? rgb(70, 44, 26) : rgb(100, 66, 38);
         },
         [](Kind k, int lx, int y) -> Rgba {
             if (y < PT || y > 6) return {};
             if (cap_cut(k, lx, y, PT, 6)) return {};
             if (y == PT) return rgb(40, 30, 30);
             if (k == Kind::Bright && y == 5 && lx == 2) return rgb(250, 210, 90);
             return y == 6 ? rgb(140, 24, 24) : rgb(200, 40, 36);
         }},
        // 6. Volcano: black basalt with glowing cracks; the bright middle is a lava seam.
        {"volcano",
         [](Kind k, int lx, int y) -> Rgba {
             if (y < 2) return {};
             if (y == 2) return rgb(90, 80, 84);
             const bool crack = (y >= 4 && y <= 8 && lx == (y / 2) % 5) || (k == Kind::Bright && lx >= 1 && lx <= 3 && y >= 4 && y <= 6);
             if (crack) return y % 2 ? rgb(255, 120, 30) : rgb(255, 200, 60);
             return soil(rgb(60, 52, 56), rgb(30, 26, 30), lx, y, 3, 11);
         },
         [](Kind k, int lx, int y) -> Rgba {
             if (k == Kind::Bright && y == 1 && lx == 2) return rgb(255, 160, 40);
             if (y > PB && y <= PB + 1 && lx == 2 && k == Kind::Mid) return rgb(255, 120, 30);
             Rgba c = slab(k, lx, y, rgb(100, 90, 94), rgb(60, 52, 56), rgb(36, 30, 34), 12);
             if (c.a && y == PB - 1 && lx == 3) return rgb(255, 120, 30);
             return c;
         }},
        // 7. Space deck: riveted steel panels with a hazard edge; platforms are floating light bars.
        {"space",
         [](Kind k, int lx, int y) -> Rgba {
             if (y < 2) return {};
             if (y == 2) return rgb(200, 210, 226);
             if (y == 3) return (lx % 5 < 2 || lx == 4) ? rgb(250, 200, 40) : rgb(40, 40, 46);
             if (k == Kind::Bright && y >= 6 && y <= 7 && lx >= 1 && lx <= 3) return rgb(90, 240, 255);
             if (y == 4 || lx == 4) return rgb(70, 78, 96);
             if (lx == 1 && y == 5) return rgb(170, 180, 200);
             return y < 9 ? rgb(120, 130, 150) : rgb(96, 104, 124);
         },
         [](Kind k, int lx, int y) -> Rgba {
             if (y < PT || y > 6) return {};
             if (cap_cut(k, lx, y, PT, 6)) return {};
             if (y == PT) return rgb(210, 220, 236);
             if (y == 6) return (k == Kind::Bright || lx == 2) ? rgb(90, 240, 255) : rgb(60, 66, 84);
             return lx == 4 ? rgb(80, 88, 108) : rgb(130, 140, 160);
         }},
        // 8. Crystal cave: violet stone with crystals growing out of it.
        {"crystal",
         [](Kind k, int lx, int y) -> Rgba {
             if (k == Kind::Bright) {
                 if (lx == 2 && y >= 0 && y <= 2) return y == 0 ? rgb(240, 200, 255) : rgb(200, 120, 250);
                 if (lx == 3 && y >= 1 && y <= 2) return rgb(160, 90, 230);
             }
             if (y < 2) return {};
             if (y == 2) return rgb(150, 120, 180);
             if ((lx == 1 && (y == 7 || y == 8)) || (lx == 3 && y == 11)) return rgb(130, 230, 255);
             return soil(rgb(100, 80, 130), rgb(50, 38, 70), lx, y, 3, 17);
         },
         [](Kind k, int lx, int y) -> Rgba {
             if (k == Kind::Bright && lx == 2 && y >= 0 && y < PT) return y == 0 ? rgb(240, 200, 255) : rgb(200, 120, 250);
             if (y > PB && y <= PB + 2 && lx == 3 && k != Kind::Left && k != Kind::Right) return rgb(130, 230, 255);
             return slab(k, lx, y, rgb(170, 140, 200), rgb(100, 80, 130), rgb(60, 46, 84), 18);
         }},
        // 9. Castle: grey stone blocks with moss; platforms are battlements.
        {"castle",
         [](Kind k, int lx, int y) -> Rgba {
             if (y < 2) return {};
             if (y == 2) return lx == 1 || lx == 2 ? rgb(110, 170, 80) : rgb(176, 176, 170);
             const int row = (y - 3) / 3;
             const int joint_x = row % 2 ? 2 : 4;
             if ((y - 3) % 3 == 2 || lx == joint_x) return rgb(70, 70, 74);
             if (k == Kind::Bright && y >= 6 && y <= 7 && lx <= 1) return rgb(90, 150, 70);
             Rgba c = pix::mix(rgb(150, 150, 148), rgb(100, 100, 104), (y - 3) * 256 / 11);
             if (speck(lx, y, 23) % 7 == 0) c = pix::shade(c, 112);
             return c;
         },
         [](Kind k, int lx, int y) -> Rgba {
             if (y < PT || y > PB) return {};
             if (cap_cut(k, lx, y, PT, PB)) return {};
             if (y == PT) return k == Kind::Bright && lx <= 2 ? rgb(110, 170, 80) : rgb(190, 190, 184);
             if (y == 5 || lx == (y < 5 ? 4 : 2)) return rgb(80, 80, 84);
             return rgb(150, 150, 148);
         }},
    }};
}

// Tile kinds of the slots of one image: caps at the ends, the bright middle at `bright`.
pix::Image draw_strip(const std::function<Rgba(Kind, int, int)>& paint, int slots, int bright) {
    pix::Image img(slots * 5, 14);
    for (int s = 0; s < slots; ++s) {
        const Kind k = s == 0 ? Kind::Left : s == slots - 1 ? Kind::Right : s == bright ? Kind::Bright : Kind::Mid;
        for (int y = 0; y < 14; ++y)
            for (int lx = 0; lx < 5; ++lx) img.set(s * 5 + lx, y, paint(k, lx, y));
    }
    return img;
}

}  // namespace

Result<void> tiles(const fs::path& root) {
    const auto all = terrains();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string suffix = i == 0 ? "" : "-" + std::to_string(i + 1);
        TRY_VOID(pix::save(root / ("tiles/ground" + suffix + ".png"), draw_strip(all[i].ground, 7, 3)));
        TRY_VOID(pix::save(root / ("tiles/platform" + suffix + ".png"), draw_strip(all[i].platform, 9, 4)));
    }
    return write_text(root / "tiles/tiles.nota",
                      "// Tile sets: where the caps and middles lie in the tile images, and the row fighters stand on.\n"
                      "// Every piece is 5 pixels wide, so spans of 45, 55 and 175 pixels fill exactly. The sets\n"
                      "// ground-2.png ... ground-9.png and platform-2.png ... platform-9.png share these rectangles.\n"
                      "(\n"
                      "    platform: (\n"
                      "        file: \"platform.png\",\n"
                      "        left: (0, 0, 5, 14),\n"
                      "        mid: (5, 0, 5, 14),\n"
                      "        mid_b: Some((20, 0, 5, 14)),\n"
                      "        right: (40, 0, 5, 14),\n"
                      "        surface_row: 3,\n"
                      "    ),\n"
                      "    ground: (\n"
                      "        file: \"ground.png\",\n"
                      "        left: (0, 0, 5, 14),\n"
                      "        mid: (5, 0, 5, 14),\n"
                      "        mid_b: Some((15, 0, 5, 14)),\n"
                      "        right: (30, 0, 5, 14),\n"
                      "        surface_row: 2,\n"
                      "    ),\n"
                      ")\n");
}

}  // namespace gen
