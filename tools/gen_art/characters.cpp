// characters: the fighters' atlases. Two base bodies (male, female) are drawn as templates of the six
// parts of the 36 x 21 humanoid layout; each look is a recipe that starts from one of them, swaps in a
// head and changes garments, and a palette that colours the materials. Every part gets a dark outline
// traced from its own colours, so that fighters read over any desktop; bare skin on the limbs gets a
// deep skin-toned rim instead.
//
// Materials: S s L skin, its shade and its lit edge, E eye, m mouth, H h hair, T t top, C c collar or
// trim, P p trousers, K belt, B b boots and soles; digits are extras of one look.
//
// Skin and the back layer: the painter draws the far arm and leg as copies of the same parts at a fixed
// fraction of their brightness (62%). A darkened colour keeps its hue and loses colour with its light, so
// the skin tones are red and saturated (not the yellow of wheat, khaki or leather, which is what a
// darkened yellowish skin turns into, nor a pale peach, which turns taupe): the middle tan #F69876 is
// #985E49 on the back layer, a shaded skin. The shade is deep enough that the figure's own skin shows
// the far limbs' darker tone, and bare limbs are modelled round (shade behind, lit edge in front) and
// lined with a rim of the same skin, not with a dark line that the back layer would turn into a sleeve.
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/content/color.hpp"
#include "tools/gen_art/gen.hpp"

namespace gen {

namespace {

using pix::Grid;
using pix::Palette;
using pix::Rgba;
using pix::rgb;

// ---------------------------------------------------------------------------------------------------
// Layout: where each part lies in the atlas (the layout file's rectangles).

struct PartRect {
    const char* id;
    int x, y, w, h;
};
constexpr std::array<PartRect, 6> PARTS{{
    {"head", 1, 0, 11, 12},
    {"torso", 12, 2, 10, 13},
    {"upper_arm", 23, 2, 5, 7},
    {"forearm", 23, 9, 5, 8},
    {"upper_leg", 29, 2, 5, 7},
    {"lower_leg", 29, 9, 6, 11},
}};
constexpr int ATLAS_W = 36;
constexpr int ATLAS_H = 21;

struct Body {
    Grid head, torso, uarm, farm, uleg, lleg;
    Grid& part(int i) {
        Grid* all[] = {&head, &torso, &uarm, &farm, &uleg, &lleg};
        return *all[i];
    }
};

// ---------------------------------------------------------------------------------------------------
// Heads (11 x 12, facing right, the neck on column 4 at rows 10 and 11)

const Grid HEAD_MALE{
    "...........",
    "...........",
    "....HHHH...",
    "...HHHHHHH.",
    "..HHHHHHHS.",
    "..HHHsSSES.",
    "..HHsSSSSSS",
    "..hHSSSSSS.",
    "...hSSSSm..",
    "....SSSS...",
    "....sS.....",
    "....sS.....",
};
const Grid HEAD_FEMALE{
    "...........",
    "....HHHH...",
    "...HHHHHHH.",
    "..HHHHHHHH.",
    "..HHHHHHSH.",
    ".HHHHsSSES.",
    ".HHHsSSSSSS",
    ".HHHHSSSSS.",
    ".hHHhSSSm..",
    ".hHh.SSSS..",
    "..h.sS.....",
    "....sS.....",
};
// Turns a material and its shade into another pair.
void recolor(Grid& g, char from, char from_shade, char to, char to_shade) {
    g.swap(from, to);
    g.swap(from_shade, to_shade);
}

// Bald head, for blank bodies and helmets: the hair of the male head in skin.
Grid bald(Grid g) {
    recolor(g, 'H', 'h', 'S', 's');
    return g;
}

// ---------------------------------------------------------------------------------------------------
// Torsos (10 x 13, chest to the right; neck (4,2), shoulder (2,3), hips on row 11)
// The front line runs down without a notch at the waist where the far fist hangs in the rest pose: a
// notch there showed the fist as a one-pixel line beside the belt.

const Grid TORSO_MALE{
    "..........",
    "..........",
    "....SS....",
    ".tTTTTTT..",
    ".tTTTTTTT.",
    ".tTTTTTTT.",
    ".tTTTTTTT.",
    ".tTTTTTTT.",
    ".tTTTTTTT.",
    ".tTTTTTTT.",
    ".KKKKKKKK.",
    ".PPPPPPPP.",
    ".pPPPPPPP.",
};
// The female build: shoulders two columns narrower than the male's, the bust forward at the chest, a
// waist four pixels wide and the hips flaring back out to the male's width, so that the front and back
// lines of the body curve in and out where his run straight down.
const Grid TORSO_FEMALE{
    "..........",
    "..........",
    "....SS....",
    "...tTTT...",
    "..tTTTTT..",
    "..tTTTTTTT",
    "..tTTTTTT.",
    "...tTTTT..",
    "...tTTT...",
    "..tTTTTTT.",
    ".tKKKKKKK.",
    ".PPPPPPPP.",
    ".pPPPPPPP.",
};

// ---------------------------------------------------------------------------------------------------
// Limbs. Arms hang straight down from the shoulder (2,2) to the elbow (2,6); the forearm runs from the
// elbow (2,1) to the wrist (2,5) and ends in the fist (rows 5 to 7). Legs: hip (2,1) to knee (2,6),
// knee (2,1) to ankle (2,7), the boot in rows 7 to 10 with the toe forward.

const Grid UARM_SHORT{
    ".....",
    ".TTT.",
    ".tTT.",
    ".tTT.",
    ".sSS.",
    ".sSS.",
    ".sSS.",
};
// Her arms are two pixels wide, as the forearm is, where his upper arms are three.
const Grid UARM_FEMALE{
    ".....",
    "..TT.",
    "..tT.",
    "..sS.",
    "..sS.",
    "..sS.",
    "..sS.",
};
// The fist is a lit block of skin, 3 by 3, wider than the wrist: its knuckles lit on top ('L'), a deep
// skin line ('k') down their front, the underside in shade, and the dark rim of the limbs all round, so
// that it reads as a closed fist where it crosses the face, the chest or the other fist whichever way the
// forearm points (a dark bar across its end read as a mitten when the forearm pointed up). Skin still
// leads its rows (the editor reads the skin there).
const Grid FARM{
    "..sS.",
    "..sS.",
    "..sS.",
    "..sS.",
    "..sS.",
    ".SSLk",
    ".SSSk",
    ".sss.",
};
const Grid ULEG{
    ".PPP.",
    ".pPP.",
    ".pPP.",
    ".pPP.",
    ".pPP.",
    ".pPP.",
    ".pPP.",
};
const Grid LLEG{
    ".PPP..",
    ".pPP..",
    ".pPP..",
    ".pPP..",
    ".pPP..",
    ".pPP..",
    ".pPP..",
    ".BBB..",
    ".BBBB.",
    ".BBBBB",
    ".bbbbb",
};
// Her shins taper from the knee to a slim ankle two pixels wide, over a shorter, lower shoe.
const Grid LLEG_FEMALE{
    ".PPP..",
    ".pPP..",
    ".pPP..",
    "..pP..",
    "..pP..",
    "..pP..",
    "..pP..",
    "..BB..",
    "..BBB.",
    ".BBBBB",
    ".bbbbb",
};

Body male_body() { return {HEAD_MALE, TORSO_MALE, UARM_SHORT, FARM, ULEG, LLEG}; }
Body female_body() { return {HEAD_FEMALE, TORSO_FEMALE, UARM_FEMALE, FARM, ULEG, LLEG_FEMALE}; }

// ---------------------------------------------------------------------------------------------------
// Garment edits shared by several looks

// Sleeves down to the wrist (the fist stays bare).
void long_sleeves(Body& b, char top = 'T', char shade = 't') {
    for (int y = 0; y < b.uarm.h; ++y)
        for (int x = 0; x < b.uarm.w; ++x) {
            if (b.uarm.at(x, y) == 'S') b.uarm.set(x, y, top);
            if (b.uarm.at(x, y) == 's') b.uarm.set(x, y, shade);
        }
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < b.farm.w; ++x) {
            if (b.farm.at(x, y) == 'S') b.farm.set(x, y, top);
            if (b.farm.at(x, y) == 's') b.farm.set(x, y, shade);
        }
}
// A band of `c` across the limb columns 1 to 3 of a row (knee plates, boot tops).
void band(Grid& g, int row, char c) {
    for (int x = 1; x < 4; ++x)
        if (g.at(x, row) != '.') g.set(x, row, c);
}

// A cuff of `c` on the last sleeve row of the forearm.
void cuffs(Body& b, char c) {
    for (int x = 2; x < 4; ++x) b.farm.set(x, 4, c);
}
// Gloves over the fist, modelled as the bare fist is (knuckles lit on top, a deep line down their front,
// the underside in shade) in '5' lit, '6' and '7' deep. An outfit's fists are worn by the player too, so
// an outfit whose own skin would show as the player's bare hand gloves it.
void gloves(Body& b, Palette& p, Rgba lit, Rgba mid, Rgba deep) {
    for (int y = 5; y < b.farm.h; ++y)
        for (int x = 0; x < b.farm.w; ++x) {
            const char c = b.farm.at(x, y);
            if (c == 'S') b.farm.set(x, y, '6');
            if (c == 'L') b.farm.set(x, y, '5');
            if (c == 'k' || c == 's') b.farm.set(x, y, '7');
        }
    p['5'] = lit;
    p['6'] = mid;
    p['7'] = deep;
}
// Bare upper arms (sleeveless top).
void bare_arms(Body& b) {
    recolor(b.uarm, 'T', 't', 'S', 's');
}
// Bare shins and feet (shorts, swimwear, bare feet).
void bare_shins(Body& b) {
    recolor(b.lleg, 'P', 'p', 'S', 's');
}
// A bare foot is no boot: the ankle narrower than the shin, the heel just behind it, the instep
// sloping down to the toes, and no sole line.
void bare_feet(Body& b) {
    pix::overlay(b.lleg, Grid{
        "__sL__",
        "__sL__",
        "_sSSL_",
        "_sSSSS",
    }, 0, 7);
}
// ---------------------------------------------------------------------------------------------------
// Palettes

struct Colors {
    Rgba skin, hair, top, pants, boots;
};

// The tones of bare skin, from one skin colour. Each darker tone is a little redder than the one above
// it, as skin is in shade. The lit edge is lighter but keeps nearly all of the skin's saturation, so that
// it stays a warm light when the back layer darkens it instead of turning grey. The rim, which lines
// bare limbs in place of the dark outline, and the knuckle line of the fist are deep tones of the same
// skin (the knuckles below a red of 150, so that no skin tone falls among the swimwear reds).
struct SkinRamp {
    Rgba lit, mid, shade, rim, knuckle;
};

SkinRamp skin_ramp(Rgba skin) {
    const auto c = editor::color::rgb_to_hsv(0xFF000000u | skin.r | skin.g << 8 | skin.b << 16);
    SkinRamp r;
    r.mid = skin;
    r.lit = pix::hsv(c.h + 3.0f, c.s * 0.94f, std::min(1.0f, c.v * 1.06f + 0.05f));
    r.shade = pix::hsv(c.h - 4.0f, std::min(1.0f, c.s * 1.16f), c.v * 0.80f);
    r.rim = pix::hsv(c.h - 4.0f, std::min(1.0f, c.s * 1.15f), c.v * 0.49f);
    r.knuckle = pix::hsv(c.h - 5.0f, std::min(1.0f, c.s * 1.1f), c.v * 0.58f);
    return r;
}

Palette palette(const Colors& c, bool female) {
    Palette p;
    const SkinRamp skin = skin_ramp(c.skin);
    p['S'] = skin.mid;
    p['s'] = skin.shade;
    p['L'] = skin.lit;
    p['k'] = skin.knuckle;
    p['E'] = rgb(36, 28, 40);
    p['m'] = female ? rgb(200, 70, 80) : pix::shade(c.skin, 72);
    p['H'] = c.hair;
    p['h'] = pix::shade(c.hair, 72);
    p['T'] = c.top;
    p['t'] = pix::shade(c.top, 80);
    p['C'] = rgb(240, 240, 236);
    p['c'] = rgb(196, 198, 204);
    p['P'] = c.pants;
    p['p'] = pix::shade(c.pants, 80);
    p['K'] = pix::shade(c.pants, 55);
    p['B'] = c.boots;
    p['b'] = pix::shade(c.boots, 62);
    return p;
}

constexpr Rgba SKIN_LIGHT = rgb(255, 178, 146);
constexpr Rgba SKIN_MIDDLE = rgb(250, 166, 132);
constexpr Rgba SKIN_DARK = rgb(240, 156, 122);
constexpr Rgba SKIN_TAN = rgb(246, 152, 118);
constexpr Rgba SKIN_BROWN = rgb(172, 98, 70);

// ---------------------------------------------------------------------------------------------------
// Looks

struct Look {
    std::string folder;
    bool female = false;
    Colors colors;
    std::function<void(Body&, Palette&)> edit;
    // The materials that must lead the torso and the upper leg: the outfit list shows them as swatches.
    // None (0) for the blank bodies, which are no outfit.
    char top = 'T';
    char legs = 'P';
    // The near-black garments (materials) that take a sheen along their lit front edge.
    std::string sheen;
};

// Heads of the players: a red headband with its knot at the back of the head.
void headband(Grid& head, bool female) {
    if (female) {
        pix::overlay(head, Grid{
            "...........",
            "...........",
            "...........",
            "..1111111..",
            ".1.........",
            "1..........",
        });
    } else {
        pix::overlay(head, Grid{
            "...........",
            "...........",
            "...........",
            "..11111111.",
            ".1.........",
            "1..........",
        });
    }
}

std::vector<Look> looks() {
    std::vector<Look> all;
    auto add = [&](std::string folder, bool female, Colors c, std::function<void(Body&, Palette&)> edit) {
        Look look;
        look.folder = std::move(folder);
        look.female = female;
        look.colors = c;
        look.edit = std::move(edit);
        all.push_back(std::move(look));
    };
    // The swatch materials of the last look added.
    auto swatches = [&](char top, char legs) {
        all.back().top = top;
        all.back().legs = legs;
    };
    // The near-black garments of the last look added, lit along their front edge.
    auto sheen = [&](std::string materials) { all.back().sheen = std::move(materials); };

    // Players: green tee, red headband, blue jeans, white trainers; the female wears a high ponytail.
    const Colors player_m{SKIN_LIGHT, rgb(104, 62, 34), rgb(52, 178, 88), rgb(52, 78, 150), rgb(236, 236, 232)};
    add("player_male", false, player_m, [](Body& b, Palette& p) {
        headband(b.head, false);
        p['1'] = rgb(220, 40, 44);
    });
    const Colors player_f{SKIN_LIGHT, rgb(150, 70, 36), rgb(52, 178, 88), rgb(44, 46, 70), rgb(236, 236, 232)};
    add("player_female", true, player_f, [](Body& b, Palette& p) {
        pix::overlay(b.head, Grid{
            "...........",
            "..H........",
            ".HH........",
            "HHh........",
            "Hh.........",
            "h..........",
        });
        headband(b.head, true);
        p['1'] = rgb(220, 40, 44);
    });

    // enemy1: the plain brawler: shaved head and a beard, grey tank top, brown trousers, black boots.
    add("enemy1", false, {SKIN_MIDDLE, rgb(70, 56, 48), rgb(150, 150, 156), rgb(112, 80, 52), rgb(44, 40, 44)},
        [](Body& b, Palette&) {
            // Shaved head, a dark beard round the jaw.
            b.head = bald(HEAD_MALE);
            pix::overlay(b.head, Grid{
                "...........",
                "...........",
                "...........",
                "...........",
                "...........",
                "...........",
                "...H.......",
                "...HH......",
                "...HHHHHm..",
                "....HHHH...",
            });
            bare_arms(b);
        });
    add("enemy1_female", true, {SKIN_MIDDLE, rgb(60, 44, 40), rgb(150, 150, 156), rgb(112, 80, 52), rgb(44, 40, 44)},
        [](Body& b, Palette&) {
            pix::overlay(b.head, Grid{
                "...........",
                "...........",
                "...........",
                "...........",
                "...........",
                "...........",
                "...........",
                "...........",
                ".hHHh......",
                ".hh._......",
                "..__.......",
            });
            bare_arms(b);
        });

    // enemy2: blue shirt, blond hair, dark jeans.
    const Rgba blond = rgb(236, 200, 92);
    add("enemy2_male", false, {SKIN_LIGHT, blond, rgb(52, 96, 210), rgb(58, 60, 84), rgb(92, 60, 40)},
        [](Body& b, Palette&) {
            // A tall quiff swept up over the forehead.
            pix::overlay(b.head, Grid{
                "......HHH..",
                "....HHHHHH.",
                "...HHHHHHHH",
                "..HHHHHHHH.",
            });
        });
    add("enemy2_female", true, {SKIN_LIGHT, blond, rgb(52, 96, 210), rgb(58, 60, 84), rgb(92, 60, 40)},
        [](Body&, Palette&) {});

    // enemy3: white shirt, dark hair, grey trousers.
    const Rgba dark_hair = rgb(46, 36, 34);
    add("enemy3_male", false, {SKIN_DARK, dark_hair, rgb(232, 232, 228), rgb(96, 98, 108), rgb(40, 36, 40)},
        [](Body& b, Palette& p) {
            long_sleeves(b);
            // A neat side parting, the fringe combed forward, and a collar.
            pix::overlay(b.head, Grid{
                "...........",
                "...........",
                "...hHHHH...",
                "..HHHhHHHH.",
                "..HHHHHHHH.",
            });
            pix::overlay(b.torso, Grid{
                "..........",
                "..........",
                "..........",
                "......CC..",
            });
            p['t'] = rgb(196, 198, 206);
            p['C'] = rgb(255, 255, 255);
        });
    add("enemy3_female", true, {SKIN_DARK, dark_hair, rgb(232, 232, 228), rgb(96, 98, 108), rgb(40, 36, 40)},
        [](Body& b, Palette& p) {
            long_sleeves(b);
            p['t'] = rgb(196, 198, 206);
        });

    // enemy4: dark suit, white collar, red tie, blond hair.
    auto suit = [](Body& b, Palette& p, bool female) {
        long_sleeves(b);
        cuffs(b, 'C');
        if (female) {
            pix::overlay(b.torso, Grid{
                "..........",
                "..........",
                "..........",
                ".....CC...",
                "......C1..",
                ".......1..",
                ".......1..",
                "..........",
            });
        } else {
            pix::overlay(b.torso, Grid{
                "..........",
                "..........",
                "..........",
                "......CC..",
                "......C1C.",
                ".......1..",
                ".......1..",
                ".......1..",
            });
        }
        p['1'] = rgb(210, 30, 36);
        p['K'] = rgb(30, 30, 36);
    };
    const Colors suit_c{SKIN_LIGHT, blond, rgb(52, 54, 66), rgb(46, 48, 58), rgb(24, 22, 26)};
    add("enemy4_male", false, suit_c, [suit](Body& b, Palette& p) {
        suit(b, p, false);
        pix::overlay(b.head, Grid{
            "...........",
            "...........",
            "...hHHHH...",
            "..hHHHHHHH.",
        });
    });
    sheen("TPKB");
    add("enemy4_female", true, suit_c, [suit](Body& b, Palette& p) {
        suit(b, p, true);
        // Hair up in a bun.
        pix::overlay(b.head, Grid{
            "...........",
            "..hh.......",
            ".hHHh......",
            ".hHh.......",
            "...........",
            "...........",
            "...........",
            "...........",
            "..HHh......",
            "._Hh.......",
            "._._.......",
        });
    });
    sheen("TPKB");

    // enemy5: the knight: a closed helmet with a plume, plate armour over mail.
    auto knight = [](Body& b, Palette& p, bool female) {
        b.head = female ? Grid{
            "...........",
            "..44.......",
            ".4444......",
            "44.1111....",
            "4.111111...",
            "..1111111..",
            "..11122221.",
            "..111111E1.",
            "..1111111..",
            "...222222..",
            "....HH.....",
            "....hh.....",
        } : Grid{
            "...........",
            "...444.....",
            "..44444....",
            ".44111111..",
            ".4111111111",
            "..111111111",
            "..112222221",
            "..11111E111",
            "..111111111",
            "...2222222.",
            "....22.....",
            "....22.....",
        };
        recolor(b.torso, 'T', 't', '1', '2');
        b.torso.swap('K', '3');
        pix::overlay(b.torso, Grid{
            "..........",
            "..........",
            "....22....",
            "..........",
            "......1...",
            ".......3..",
            "..........",
            "..........",
            "..........",
            female ? "...3.3.3.." : ".3.3.3.3..",
        });
        long_sleeves(b, '1', '2');
        // The pauldron flares forward only: a flare behind peeked out at the back of the shoulder as
        // a dark fleck when the far arm swings forward.
        b.uarm = Grid{
            ".....",
            ".1111",
            ".1221",
            ".111.",
            ".211.",
            ".211.",
            ".322.",
        };
        // Gauntlets: a flared cuff over the wrist, plates over the back of the hand, dark knuckles.
        pix::overlay(b.farm, Grid{".111.", ".1111", ".1221", ".333."}, 0, 4);
        recolor(b.uleg, 'P', 'p', '1', '2');
        recolor(b.lleg, 'P', 'p', '1', '2');
        band(b.lleg, 0, '3');
        p['1'] = rgb(188, 194, 206);
        p['2'] = rgb(128, 134, 150);
        p['3'] = rgb(90, 94, 108);
        p['4'] = female ? rgb(244, 120, 190) : rgb(214, 36, 40);
        p['B'] = rgb(150, 156, 170);
        p['b'] = rgb(90, 94, 108);
    };
    const Colors knight_c{SKIN_MIDDLE, rgb(120, 90, 60), rgb(188, 194, 206), rgb(188, 194, 206), rgb(150, 156, 170)};
    add("enemy5_male", false, knight_c, [knight](Body& b, Palette& p) { knight(b, p, false); });
    add("enemy5_female", true, knight_c, [knight](Body& b, Palette& p) { knight(b, p, true); });

    // enemy6: the red jacket, open over a black shirt; the female is the female player in the jacket.
    auto jacket = [](Body& b, Palette& p) {
        long_sleeves(b);
        pix::overlay(b.torso, Grid{
            "..........",
            "..........",
            "..........",
            ".....11...",
            "......11..",
            "......11..",
            "......1...",
            "......1...",
            "......1...",
        });
        p['1'] = rgb(34, 32, 38);
    };
    add("enemy6_male", false, {SKIN_MIDDLE, rgb(30, 28, 32), rgb(206, 34, 40), rgb(40, 42, 52), rgb(30, 28, 30)},
        [jacket](Body& b, Palette& p) {
            jacket(b, p);
            pix::overlay(b.head, Grid{
                "...........",
                "....HHHHH..",
                "...HHHHHHHH",
                "..HHHHHHH..",
            });
        });
    sheen("PKB");
    add("enemy6_female", true, {SKIN_MIDDLE, rgb(30, 28, 32), rgb(206, 34, 40), rgb(44, 46, 70), rgb(236, 236, 232)},
        [jacket](Body& b, Palette& p) {
            pix::overlay(b.head, Grid{
                "...........",
                "..H........",
                ".HH........",
                "HHh........",
                "Hh.........",
                "h..........",
            });
            jacket(b, p);
        });
    sheen("PK");

    // enemy7: beachwear. The swimwear is pure red with white trim: the blank-body fallback turns
    // exactly such reds and whites into skin.
    const Rgba swim = rgb(220, 40, 36);
    add("enemy7_male", false, {SKIN_TAN, rgb(240, 214, 120), swim, swim, SKIN_TAN}, [](Body& b, Palette& p) {
        recolor(b.torso, 'T', 't', 'S', 's');
        b.torso.swap('K', 'C');
        bare_arms(b);
        bare_shins(b);
        bare_feet(b);
        // Trunks to mid-thigh: the bare knee shows that the far leg is a leg.
        pix::overlay(b.uleg, Grid{".....", ".....", ".....", ".....", ".sSS.", ".sSS.", ".sSS."});
        p['t'] = rgb(172, 28, 28);
        p['p'] = rgb(172, 28, 28);
        p['C'] = rgb(248, 248, 248);
        pix::overlay(b.head, Grid{
            "...........",
            "...H.H.....",
            "...HHHHHH..",
            "..HHHHHHHH.",
        });
    });
    swatches('S', 'P');
    add("enemy7_female", true, {SKIN_TAN, rgb(240, 214, 120), swim, swim, SKIN_TAN}, [](Body& b, Palette& p) {
        b.torso = Grid{
            "..........",
            "..........",
            "....SS....",
            "...sSSS...",
            "..sSSSSS..",
            "..sSSSTTTT",
            "..sSSSTTT.",
            "...sSSSS..",
            "...sSSS...",
            "..sSSSSSS.",
            ".sCCCCCCC.",
            ".PPPPPPPP.",
            ".SpPPPPPS.",
        };
        recolor(b.uarm, 'T', 't', 'S', 's');
        bare_shins(b);
        bare_feet(b);
        b.uleg = Grid{
            ".PPP.",
            ".pPP.",
            ".pPP.",
            ".CCC.",
            ".sSS.",
            ".sSS.",
            ".sSS.",
        };
        p['t'] = rgb(172, 28, 28);
        p['p'] = rgb(172, 28, 28);
        p['C'] = rgb(248, 248, 248);
    });
    swatches('S', 'P');

    // enemy8: light-blue top, dark trousers, a big golden afro.
    const Rgba gold = rgb(222, 170, 50);
    auto afro = [](Body& b, bool female) {
        pix::overlay(b.head, female ? Grid{
            "...HHHHH...",
            ".HHHHHHHHH.",
            "HHHHHHHHHHH",
            "HHHHHHHHHHH",
            "HHHHHHHHhS.",
            "HHHHHsSSES.",
            "HHHHsSSSSSS",
            "hHHHHSSSSS.",
            "hHHHhSSSm..",
            ".hhh.SSSS..",
            "..1.sS.....",
            "....sS.....",
        } : Grid{
            "...HHHHH...",
            "..HHHHHHHH.",
            ".HHHHHHHHHH",
            "HHHHHHHHHHH",
            "HHHHHHHHhS.",
            "HHHHHsSSES.",
            "hHHHsSSSSSS",
            ".hHHSSSSSS.",
            "..hhSSSSm..",
            "....SSSS...",
            "....sS.....",
            "....sS.....",
        });
    };
    // The disco shirt's sleeves run to the wrist and flare there, and white gloves match the shoes: the
    // player wearing the outfit shows neither the dancer's skin nor his own on the arms.
    auto disco_arms = [](Body& b, Palette& p) {
        long_sleeves(b);
        pix::overlay(b.farm, Grid{"..tTT", ".tTTT"}, 0, 3);
        gloves(b, p, rgb(252, 252, 250), rgb(226, 226, 222), rgb(150, 150, 156));
    };
    add("enemy8_male", false, {SKIN_BROWN, gold, rgb(130, 200, 240), rgb(40, 40, 56), rgb(236, 236, 232)},
        [afro, disco_arms](Body& b, Palette& p) {
            afro(b, false);
            disco_arms(b, p);
        });
    add("enemy8_female", true, {SKIN_BROWN, gold, rgb(130, 200, 240), rgb(40, 40, 56), rgb(236, 236, 232)},
        [afro, disco_arms](Body& b, Palette& p) {
            afro(b, true);
            disco_arms(b, p);
            p['1'] = rgb(250, 220, 80);
        });

    // enemy9: an alien in a spacesuit: a glass dome over a green head, white suit with orange trim.
    auto alien = [](Body& b, Palette& p, bool female) {
        b.head = female ? Grid{
            "..2...2....",
            "...2.2.....",
            "..1111111..",
            ".111SSSS11.",
            "11SSSSSSS1.",
            "1SSSSSSEE1.",
            "1SsSSSSEE1.",
            "1SSSSSSSS1.",
            ".1sSSSSm1..",
            "..1111111..",
            "...3333....",
            "....33.....",
        } : Grid{
            "...2..2....",
            "...2.2.....",
            "..1111111..",
            ".11SSSSS11.",
            "11SSSSSSS11",
            "1SSSSSSEES1",
            "1SsSSSSEES1",
            "1SSSSSSSSS1",
            ".1sSSSSSS1.",
            "..1111111..",
            "...3333....",
            "....33.....",
        };
        b.torso.swap('K', '3');
        long_sleeves(b);
        cuffs(b, '3');
        // The suit's gloves: the wearer of the outfit keeps no alien hands.
        gloves(b, p, rgb(250, 250, 252), rgb(222, 224, 232), rgb(140, 144, 160));
        pix::overlay(b.torso, Grid{
            "..........",
            "..........",
            "....33....",
            "..........",
            "......44..",
            "......44..",
            "..........",
        });
        recolor(b.uleg, 'P', 'p', 'T', 't');
        recolor(b.lleg, 'P', 'p', 'T', 't');
        band(b.lleg, 6, '3');
        p['1'] = rgb(170, 220, 240);
        p['2'] = rgb(120, 220, 90);
        p['3'] = rgb(240, 130, 30);
        p['4'] = rgb(60, 140, 230);
        p['E'] = rgb(20, 16, 30);
        // The suit's trousers are the suit itself.
        p['P'] = p['T'];
    };
    add("enemy9_male", false, {rgb(126, 206, 98), rgb(0, 0, 0), rgb(232, 234, 240), rgb(232, 234, 240), rgb(110, 114, 130)},
        [alien](Body& b, Palette& p) { alien(b, p, false); });
    add("enemy9_female", true, {rgb(190, 150, 220), rgb(0, 0, 0), rgb(232, 234, 240), rgb(232, 234, 240), rgb(110, 114, 130)},
        [alien](Body& b, Palette& p) { alien(b, p, true); });

    // enemy10: orange gi with a black belt, bare feet, spiky black hair.
    auto gi = [](Body& b, Palette& p) {
        pix::overlay(b.torso, Grid{
            "..........",
            "..........",
            "..........",
            ".....1....",
            "......1...",
            ".......1..",
            "..........",
        });
        recolor(b.uarm, 'S', 's', 'T', 't');
        bare_feet(b);
        p['1'] = rgb(190, 96, 20);
        p['K'] = rgb(24, 22, 26);
    };
    const Rgba orange = rgb(250, 140, 30);
    add("enemy10_male", false, {SKIN_MIDDLE, rgb(26, 24, 30), orange, orange, SKIN_MIDDLE}, [gi](Body& b, Palette& p) {
        gi(b, p);
        pix::overlay(b.head, Grid{
            "..H.H.H....",
            "..HHHHHH.H.",
            ".HHHHHHHHH.",
            "HHHHHHHHHH.",
            ".HHHHHHHHS.",
        });
    });
    add("enemy10_female", true, {SKIN_MIDDLE, rgb(26, 24, 30), orange, orange, SKIN_MIDDLE}, [gi](Body& b, Palette& p) {
        gi(b, p);
        pix::overlay(b.head, Grid{
            "...H.H.....",
            "..HHHHHH...",
            "..HHHHHHHH.",
            "HHHHHHHHHH.",
            ".HHHHHHHSH.",
        });
    });

    // enemy11: the mime: white face paint, black-and-white stripes, black trousers, a beret.
    auto mime = [](Body& b, Palette& p, bool female) {
        for (int y = 0; y < b.torso.h; y += 2)
            for (int x = 0; x < b.torso.w; ++x) {
                if (b.torso.at(x, y) == 'T') b.torso.set(x, y, '1');
                if (b.torso.at(x, y) == 't') b.torso.set(x, y, '2');
            }
        // Her narrow waist leaves fewer stripes than trousers: the belt stays a belt, so that the white
        // still leads the torso.
        if (!female) b.torso.swap('K', 'P');
        for (int y = 1; y < b.uarm.h; y += 2)
            for (int x = 0; x < b.uarm.w; ++x) {
                if (b.uarm.at(x, y) == 'T') b.uarm.set(x, y, '1');
                if (b.uarm.at(x, y) == 't') b.uarm.set(x, y, '2');
            }
        // White face paint with dark eyes and red lips; the neck keeps its skin.
        for (int y = 3; y < 10; ++y)
            for (int x = 4; x < b.head.w; ++x) {
                if (b.head.at(x, y) == 'S') b.head.set(x, y, '3');
                if (b.head.at(x, y) == 's') b.head.set(x, y, '4');
            }
        pix::overlay(b.head, female ? Grid{
            "...........",
            "...55555...",
            "..55555555.",
            "..6666666..",
        } : Grid{
            "...........",
            "...55555...",
            "..55555555.",
            "...HHHHHH..",
        });
        p['m'] = rgb(210, 30, 40);
        p['1'] = rgb(24, 24, 28);
        p['2'] = rgb(18, 18, 22);
        p['3'] = rgb(250, 250, 250);
        p['4'] = rgb(214, 214, 220);
        p['5'] = female ? rgb(200, 30, 50) : rgb(24, 24, 28);
        p['6'] = rgb(150, 20, 36);
    };
    add("enemy11_male", false, {SKIN_LIGHT, rgb(24, 24, 28), rgb(244, 244, 244), rgb(28, 28, 32), rgb(20, 20, 24)},
        [mime](Body& b, Palette& p) { mime(b, p, false); });
    sheen("PKB");
    add("enemy11_female", true, {SKIN_LIGHT, rgb(24, 24, 28), rgb(244, 244, 244), rgb(28, 28, 32), rgb(20, 20, 24)},
        [mime](Body& b, Palette& p) { mime(b, p, true); });
    sheen("PKB");

    // chicken1: a chicken suit: a feathered hood with comb, beak and wattle, wing sleeves, a tail, and
    // yellow chicken legs. The rooster is white with a big red comb, the hen brown with a small one.
    auto chicken = [](Body& b, Palette& p, bool female) {
        b.head = female ? Grid{
            "...........",
            "...........",
            ".....11....",
            "...TTTTT...",
            "..TTTTTTT..",
            "..TTTsSES..",
            "..TTsSSSS22",
            "..tTSSSS22.",
            "..tTTSS1...",
            "..tTTTTT...",
            "....tT.....",
            "....tT.....",
        } : Grid{
            "....1.1....",
            "...11111...",
            "...TTTTTT..",
            "..TTTTTTTT.",
            "..TTTTTTT..",
            "..TTTsSES..",
            "..TTsSSSS22",
            "..tTSSSS22.",
            "..tTTSSS1..",
            "...TTTTT11.",
            "....tT.....",
            "....tT.....",
        };
        // Tail feathers at the back of the hips.
        pix::overlay(b.torso, Grid{
            "..........",
            "..........",
            "..........",
            "..........",
            "..........",
            "..........",
            "3.........",
            "33........",
            "T3........",
            "TT........",
        });
        recolor(b.torso, 'K', 'P', 'T', 'T');
        b.torso.swap('p', 't');
        long_sleeves(b);
        recolor(b.uleg, 'P', 'p', 'T', 't');
        b.lleg = Grid{
            ".TTT..",
            ".tTT..",
            "..2...",
            "..2...",
            "..2...",
            "..2...",
            "..2...",
            "..2...",
            "..2...",
            ".2222.",
            "2.2.22",
        };
        p['1'] = rgb(226, 30, 36);
        p['2'] = rgb(246, 180, 30);
        // The tail takes a shade of the suit's own feathers: a colour of its own read as a stain on
        // the chest wherever a pose turns the hips.
        p['3'] = female ? rgb(96, 56, 30) : rgb(176, 172, 164);
    };
    add("chicken1_male", false, {SKIN_LIGHT, rgb(0, 0, 0), rgb(248, 246, 240), rgb(248, 246, 240), rgb(246, 180, 30)},
        [chicken](Body& b, Palette& p) {
            chicken(b, p, false);
            p['t'] = rgb(206, 204, 200);
        });
    add("chicken1_female", true, {SKIN_LIGHT, rgb(0, 0, 0), rgb(176, 110, 60), rgb(176, 110, 60), rgb(246, 180, 30)},
        [chicken](Body& b, Palette& p) { chicken(b, p, true); });

    // Blank bodies: skin only, for the editor's "blank" start.
    auto blank = [](Body& b, Palette&) {
        b.head = bald(b.head);
        for (int i = 1; i < 6; ++i) {
            Grid& g = b.part(i);
            for (char c : {'T', 'P', 'K', 'B', 'C'}) g.swap(c, 'S');
            for (char c : {'t', 'p', 'b', 'c'}) g.swap(c, 's');
        }
    };
    add("blank_male", false, {SKIN_LIGHT, SKIN_LIGHT, SKIN_LIGHT, SKIN_LIGHT, SKIN_LIGHT}, blank);
    swatches(0, 0);
    add("blank_female", true, {SKIN_LIGHT, SKIN_LIGHT, SKIN_LIGHT, SKIN_LIGHT, SKIN_LIGHT}, blank);
    swatches(0, 0);
    return all;
}

// ---------------------------------------------------------------------------------------------------
// Drawing


// A dark line around the part, traced from its own colours: every clear pixel beside a painted one
// takes the darkest painted neighbour, darkened toward a warm ink; beside bare skin (`skin`, the tones
// of the look) the ink is a deep red-brown, the line of flesh rather than of a garment's seam. Both inks
// keep red above green above blue, so that the line along the beachwear's reds stays a skin-like dark
// when the editor's blank-body fallback turns those reds into skin. On the limbs (`rim` given) bare skin
// is lined with the rim tone of the skin instead, a deep skin that the painter's darkening of the far
// arm and leg keeps a shaded skin rather than a brown sleeve or boot; garments on the limbs take a line
// nearer the ink than the body's, so that the steps a turned limb makes read as its outline and not as
// a ragged edge of its own colour. The torso's line beside bare skin is deeper too: where a bare far
// arm hangs behind a bare chest, that line is all that sets the two apart.
pix::Image outlined(const pix::Image& img, const std::vector<Rgba>& skin, std::optional<Rgba> rim, bool torso) {
    pix::Image out = img;
    const Rgba ink = rgb(30, 22, 16);
    const Rgba skin_ink = rgb(84, 30, 20);
    const int garment = rim ? 208 : 176;
    const int flesh = torso ? 216 : 176;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            if (img.get(x, y).a != 0) continue;
            Rgba best{};
            int best_l = 999;
            for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                const Rgba n = img.get(x + dx, y + dy);
                if (n.a != 0 && pix::luma(n) < best_l) best = n, best_l = pix::luma(n);
            }
            if (best_l == 999) continue;
            const bool bare = std::find(skin.begin(), skin.end(), best) != skin.end();
            if (bare && rim) out.set(x, y, *rim);
            else out.set(x, y, bare ? pix::mix(best, skin_ink, flesh) : pix::mix(best, ink, garment));
        }
    return out;
}

// Bare skin on the body and the limbs takes a lit front edge: in each row whose frontmost pixel is skin
// with skin behind it, that pixel becomes 'L'. The fist and the foot keep their own drawing.
void light_edges(Body& b) {
    auto light = [](Grid& g, int from, int to) {
        for (int y = from; y < to; ++y)
            for (int x = g.w - 1; x > 0; --x) {
                const char c = g.at(x, y);
                if (c == '.') continue;
                const char behind = g.at(x - 1, y);
                if (c == 'S' && (behind == 'S' || behind == 's')) g.set(x, y, 'L');
                break;
            }
    };
    light(b.torso, 0, b.torso.h);
    light(b.uarm, 0, b.uarm.h);
    light(b.farm, 0, 5);
    light(b.uleg, 0, b.uleg.h);
    light(b.lleg, 0, 7);
}

// Near-black cloth (the suit, the mime's trousers) is lost over a dark desktop, outline and all: the
// listed materials, with their shades, take a cool sheen on the frontmost pixel of each row and a fainter
// one on the backmost, one pixel inside the outline, which stays the darkest line of the part. The fist
// keeps its own drawing.
void sheen_edges(Body& b, Palette& p, const std::string& materials) {
    const std::map<char, char> shade_of{{'T', 't'}, {'P', 'p'}, {'B', 'b'}, {'K', 'K'}};
    const std::map<char, char> sheen_of{{'T', 'U'}, {'P', 'Q'}, {'B', 'V'}, {'K', 'W'}};
    const Rgba cool = rgb(150, 162, 196);
    for (char m : materials) {
        if (!shade_of.contains(m)) pix::die(std::string("no sheen for the material '") + m + "'");
        p[sheen_of.at(m)] = pix::mix(p.at(m), cool, 180);
    }
    const std::map<char, char> back_of{{'T', 'u'}, {'P', 'q'}, {'B', 'v'}, {'K', 'w'}};
    for (char m : materials) p[back_of.at(m)] = pix::mix(p.at(m), cool, 130);
    // The frontmost pixel of each row takes the sheen, the backmost (of a row three or more wide) a
    // fainter one, so that the back of the figure keeps its line too.
    auto lit = [&](Grid& g, int from, int to, bool back = true) {
        auto take = [&](int x, int y, const std::map<char, char>& to_sheen) {
            const char c = g.at(x, y);
            for (char m : materials)
                if (c == m || c == shade_of.at(m)) g.set(x, y, to_sheen.at(m));
        };
        for (int y = from; y < to; ++y) {
            int first = -1, last = -1;
            for (int x = 0; x < g.w; ++x)
                if (g.at(x, y) != '.') {
                    if (first < 0) first = x;
                    last = x;
                }
            if (last < 0) continue;
            take(last, y, sheen_of);
            if (back && last - first >= 2) take(first, y, back_of);
        }
    };
    lit(b.torso, 0, b.torso.h);
    lit(b.uarm, 0, b.uarm.h);
    lit(b.farm, 0, 5);
    // The thigh is three pixels wide: its back stays in shade, so that the trousers still lead it.
    // The shin likewise: two lit lines a pixel apart down each leg turn to stripes at game size.
    lit(b.uleg, 0, b.uleg.h, false);
    lit(b.lleg, 0, b.lleg.h, false);
}

pix::Image draw_atlas(const Look& look) {
    Body body = look.female ? female_body() : male_body();
    Palette pal = palette(look.colors, look.female);
    look.edit(body, pal);
    light_edges(body);
    if (!look.sheen.empty()) sheen_edges(body, pal, look.sheen);
    // Bare skin, the fist's knuckle line with it.
    const std::vector<Rgba> skin{pal.at('S'), pal.at('s'), pal.at('L'), pal.at('k')};
    const SkinRamp ramp = skin_ramp(look.colors.skin);
    const Rgba rim = ramp.rim;
    // The editor's blank-body fallback turns strong reds (the beachwear's) into skin; a skin tone that
    // deep would be taken for swimwear.
    for (Rgba c : {ramp.lit, ramp.mid, ramp.shade, ramp.rim, ramp.knuckle})
        if (c.r >= 150 && c.g <= 89 && c.b <= 89)
            pix::die(look.folder + ": a skin tone is as red as the swimwear the blank-body fallback clears");
    pix::Image atlas(ATLAS_W, ATLAS_H);
    for (int i = 0; i < 6; ++i) {
        const PartRect& r = PARTS[static_cast<std::size_t>(i)];
        const Grid& g = body.part(i);
        if (g.w != r.w || g.h != r.h)
            pix::die(look.folder + " " + r.id + " template is not " + std::to_string(r.w) + "x" + std::to_string(r.h));
        const bool limb = i >= 2;
        pix::Image part = outlined(pix::paint(g, pal, look.folder + " " + r.id), skin, limb ? std::optional(rim) : std::nullopt, i == 1);
        // The line over the shoulder cap comes down onto the sleeve's top row, its corners with it: a row
        // higher, turned back in the idle and the guard, it stood alone behind the nape as a dark dot.
        if (i == 2)
            for (int x = 0; x < part.w; ++x) {
                if (g.at(x, 1) == '.') part.set(x, 1, Rgba{});
                else if (part.get(x, 0).a != 0) part.set(x, 1, part.get(x, 0));
                part.set(x, 0, Rgba{});
            }
        atlas.copy(part, r.x, r.y);
    }
    // The editor takes the skin from the fist; the outfit swatches take the garments from their parts.
    auto expect = [&](const PartRect& r, int rows_from, char material, const char* what) {
        if (pix::commonest(atlas, r.x, r.y + rows_from, r.w, r.h - rows_from) != pal.at(material))
            pix::die(look.folder + ": " + what + " is not led by '" + std::string(1, material) + "'");
    };
    // A gloved fist (the knight's gauntlets) has no skin to lead it.
    bool bare_fist = false;
    for (int y = 5; y < body.farm.h; ++y)
        for (int x = 0; x < body.farm.w; ++x) bare_fist |= body.farm.at(x, y) == 'S';
    if (bare_fist) expect(PARTS[3], 5, 'S', "the fist");
    if (look.top) expect(PARTS[1], 0, look.top, "the torso");
    if (look.legs) expect(PARTS[4], 0, look.legs, "the upper leg");
    return atlas;
}

std::string character_nota(const Look& look) {
    return "// " + look.folder + ": drawn by tools/gen_art from the " + (look.female ? "female" : "male") +
           " base body.\n(\n    id: \"" + look.folder +
           "\",\n    layout: \"../layout_humanoid.nota\",\n    atlas: Some(\"atlas.png\"),\n    overrides: {},\n"
           "    lying_sink: 2,\n)\n";
}

}  // namespace

std::vector<std::string> character_folders() {
    std::vector<std::string> out;
    for (const Look& l : looks()) out.push_back(l.folder);
    return out;
}

Result<void> characters(const fs::path& root) {
    for (const Look& look : looks()) {
        const fs::path dir = root / "characters" / look.folder;
        TRY_VOID(pix::save(dir / "atlas.png", draw_atlas(look)));
        TRY_VOID(write_text(dir / "character.nota", character_nota(look)));
    }
    return {};
}

}  // namespace gen
