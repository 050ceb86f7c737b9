// small: the four potions, the five buttons of the arena's corner, the ten language flags and the
// default package icon.
#include <algorithm>
#include <fstream>
#include <string>

#include "sim/anim/anim.hpp"
#include "tools/gen_art/figure.hpp"
#include "tools/gen_art/gen.hpp"

namespace gen {

namespace {

using pix::Grid;
using pix::Palette;
using pix::rgb;

// Potions, 4 x 7, each in its own bottle as well as its own colour, so that the kinds tell apart by
// shape alone: healing in a round flask, energy in a slim vial, strength in a square jar with a wide
// lid, speed in a flask that widens to a flat base. Cork, glass, the liquid lit above and dark below.
const Grid POTION_HEAL{
    ".cc.",
    ".gg.",
    "g22g",
    "2112",
    "2W12",
    "3113",
    ".33.",
};
const Grid POTION_ENERGY{
    ".cc.",
    ".gg.",
    ".22.",
    ".W1.",
    ".11.",
    ".13.",
    ".33.",
};
const Grid POTION_STRENGTH{
    "cccc",
    "gggg",
    "2222",
    "2W12",
    "2112",
    "3113",
    "3333",
};
const Grid POTION_SPEED{
    ".cc.",
    ".gg.",
    ".22.",
    ".W1.",
    "2112",
    "1111",
    "3333",
};

Palette potion_palette(pix::Rgba liquid) {
    return {{'c', rgb(150, 100, 60)},
            {'g', rgb(200, 220, 230)},
            {'1', liquid},
            {'2', pix::mix(liquid, rgb(255, 255, 255), 70)},
            {'3', pix::shade(liquid, 62)},
            {'W', rgb(255, 255, 255)}};
}

// Buttons, 9 x 8: a dark plate with rounded corners and a light symbol ('1', '2' its colours).
const Grid PLATE{
    ".ooooooo.",
    "oPPPPPPPo",
    "oPPPPPPPo",
    "oPPPPPPPo",
    "oPPPPPPPo",
    "oPPPPPPPo",
    "oppppppPo",
    ".ooooooo.",
};

Result<void> button(const fs::path& path, const Grid& symbol, pix::Rgba c1, pix::Rgba c2) {
    Grid g = PLATE;
    pix::overlay(g, symbol, 0, 0);
    const Palette pal{{'o', rgb(20, 16, 24)}, {'P', rgb(58, 52, 70)}, {'p', rgb(40, 36, 50)}, {'1', c1}, {'2', c2}};
    return pix::save(path, pix::paint(g, pal, path.filename().string()));
}

struct Flag {
    const char* code;
    Grid art;
    Palette pal;
};

const pix::Rgba WHITE = rgb(250, 250, 250), RED = rgb(214, 36, 46), BLUE = rgb(30, 60, 150);

// The default package icon, 64 x 64: the two players squaring up on the meadow under an evening sky,
// composed from the tree's own atlases and ground tiles (so this runs after those groups).
Result<void> icon(const fs::path& root) {
    const rig::Rig r = TRY(read_rig(root));
    const pix::Image ground = TRY(pix::load(root / "tiles/ground.png"));
    const pix::Image male = TRY(pix::load(root / "characters/player_male/atlas.png"));
    const pix::Image rival = TRY(pix::load(root / "characters/enemy1/atlas.png"));
    pix::Image img(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int dx = std::max({0, 4 - x, x - 59}), dy = std::max({0, 4 - y, y - 59});
            if (dx * dx + dy * dy > 16) continue;
            img.set(x, y, pix::mix(rgb(40, 40, 90), rgb(240, 150, 90), y * 256 / 64));
        }
    // Ground: its surface row lies on row 50 + 2, cut from the base set's middles.
    for (int x = 0; x < 64; x += 5) img.blit(pix::cut(ground, 5 + (x / 5 == 6 ? 10 : 0), 0, 5, 14), x, 50);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int dx = std::max({0, 4 - x, x - 59}), dy = std::max({0, 4 - y, y - 59});
            if (dx * dx + dy * dy > 16) img.set(x, y, pix::CLEAR);
        }
    const anim::Pose guard = anim::sample(r.clips, "guard", 0.0f);
    const anim::Pose idle = anim::sample(r.clips, "idle", 0.0f);
    const pix::Image a = compose(r, male, guard);
    const pix::Image b = pix::mirrored(compose(r, rival, guard));
    const int feet = lowest_row(compose(r, male, idle));
    img.blit(a, 20 - 87, 52 - feet);
    img.blit(b, 44 - 87, 52 - feet);
    return pix::save(root / "workshop/default_icon.png", img);
}

}  // namespace

Result<void> write_text(const fs::path& path, const std::string& text) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) return fail(path.parent_path().string() + ": " + ec.message());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) return fail(path.string() + ": cannot be written");
    return {};
}

Result<void> small(const fs::path& root) {
    // Healing red, energy green, strength orange, speed violet, as their trails in the arena.
    const struct {
        const char* file;
        const Grid& bottle;
        pix::Rgba colour;
    } potions[] = {
        {"potion.png", POTION_HEAL, rgb(230, 40, 60)},
        {"potion_energy.png", POTION_ENERGY, rgb(60, 210, 80)},
        {"potion_strength.png", POTION_STRENGTH, rgb(250, 150, 30)},
        {"potion_speed.png", POTION_SPEED, rgb(160, 90, 240)},
    };
    for (const auto& p : potions)
        TRY_VOID(pix::save(root / "items" / p.file, pix::paint(p.bottle, potion_palette(p.colour), p.file)));

    const pix::Rgba light = rgb(236, 232, 244), gold = rgb(250, 200, 60), green = rgb(110, 220, 100);
    TRY_VOID(button(root / "ui/menu.png", {
        ".........",
        ".........",
        "..11111..",
        ".........",
        "..11111..",
        ".........",
        "..11111..",
        ".........",
    }, light, light));
    TRY_VOID(button(root / "ui/upgrade.png", {
        ".........",
        "....1....",
        "...111...",
        "..11111..",
        ".1111111.",
        "...111...",
        "...111...",
        ".........",
    }, green, green));
    TRY_VOID(button(root / "ui/items.png", {
        ".........",
        "......11.",
        ".....111.",
        "....111..",
        ".2.111...",
        "..22.....",
        ".2.2.....",
        ".........",
    }, light, gold));
    // A T-shirt inside the plate's frame: the neck cut between the shoulders, short sleeves with the
    // plate showing under them, the body narrower than the sleeves.
    TRY_VOID(button(root / "ui/outfits.png", {
        ".........",
        "..11.11..",
        ".1111111.",
        ".1111111.",
        ".1.111.1.",
        "...111...",
        "...111...",
        ".........",
    }, rgb(110, 200, 250), light));
    TRY_VOID(button(root / "ui/prestige.png", {
        ".........",
        "....1....",
        "...121...",
        ".1111111.",
        "..11111..",
        "..11.11..",
        "..1...1..",
        ".........",
    }, gold, rgb(255, 250, 200)));

    const Flag flags[] = {
        // The red cross, its upright edged in white a pixel each side, and four blue fields that keep
        // a block of two by two each, the white diagonals only their outer corner pixel, so that the
        // blue carries at game size as the flag's main colour beside the red.
        {"en", {"WBBWRWBBW", "BBBWRWBBB", "RRRRRRRRR", "RRRRRRRRR", "BBBWRWBBB", "WBBWRWBBW"},
         {{'B', BLUE}, {'W', WHITE}, {'R', RED}}},
        {"nl", {"RRRRRRRRR", "RRRRRRRRR", "WWWWWWWWW", "WWWWWWWWW", "BBBBBBBBB", "BBBBBBBBB"},
         {{'R', rgb(200, 30, 46)}, {'W', WHITE}, {'B', rgb(30, 70, 150)}}},
        {"de", {"KKKKKKKKK", "KKKKKKKKK", "RRRRRRRRR", "RRRRRRRRR", "GGGGGGGGG", "GGGGGGGGG"},
         {{'K', rgb(24, 24, 24)}, {'R', rgb(220, 20, 30)}, {'G', rgb(255, 206, 0)}}},
        {"fr", {"BBBWWWRRR", "BBBWWWRRR", "BBBWWWRRR", "BBBWWWRRR", "BBBWWWRRR", "BBBWWWRRR"},
         {{'B', rgb(20, 50, 160)}, {'W', WHITE}, {'R', RED}}},
        // The disc: its corners in a half red, so that it reads round and not as a cross.
        {"ja", {"WWWWWWWWW", "WWpRRRpWW", "WWRRRRRWW", "WWRRRRRWW", "WWpRRRpWW", "WWWWWWWWW"},
         {{'W', WHITE}, {'R', rgb(200, 20, 50)}, {'p', pix::mix(rgb(200, 20, 50), WHITE, 110)}}},
        // The great star, and the four small ones in an arc facing it, one pixel each and none touching.
        {"zh", {"RYRYRRRRR", "YYYRRYRRR", "RYRRRRRRR", "RRRRRYRRR", "RRRYRRRRR", "RRRRRRRRR"},
         {{'R', rgb(222, 40, 16)}, {'Y', rgb(255, 222, 0)}}},
        // The red and blue disc with its S-shaped parting, and in each corner a trigram in two bars
        // laid across the corner's diagonal: its outer bar a dot in the corner, its middle bar two
        // pixels beyond a white gap, each black when whole and grey when broken. So the upper left is
        // all whole, the lower right all broken, and the other two each broken where the flag has it;
        // the side edges stay white between the upper and lower trigrams.
        {"ko", {"KWKWWWKWk", "WKWRRRWKW", "WWBRRRRWW", "WWBBBBRWW", "WkWBBBWkW", "KWkWWWkWk"},
         {{'W', WHITE}, {'R', rgb(200, 20, 50)}, {'B', rgb(0, 60, 150)}, {'K', rgb(24, 24, 24)},
          {'k', rgb(120, 120, 128)}}},
        {"pl", {"WWWWWWWWW", "WWWWWWWWW", "WWWWWWWWW", "RRRRRRRRR", "RRRRRRRRR", "RRRRRRRRR"},
         {{'W', WHITE}, {'R', rgb(220, 20, 60)}}},
        {"ru", {"WWWWWWWWW", "WWWWWWWWW", "BBBBBBBBB", "BBBBBBBBB", "RRRRRRRRR", "RRRRRRRRR"},
         {{'W', WHITE}, {'B', rgb(0, 56, 168)}, {'R', rgb(214, 40, 40)}}},
        {"es", {"RRRRRRRRR", "YYYYYYYYY", "YYRYYYYYY", "YYRYYYYYY", "YYYYYYYYY", "RRRRRRRRR"},
         {{'R', rgb(198, 11, 30)}, {'Y', rgb(255, 196, 0)}}},
    };
    for (const Flag& f : flags)
        TRY_VOID(pix::save(root / "i18n/flags" / (std::string(f.code) + ".png"), pix::paint(f.art, f.pal, f.code)));
    return icon(root);
}

}  // namespace gen
