// The shipped character art keeps the colour rules that the editor reads it by. The pictures are the
// source from now on and are touched up by hand, so these rules are held by a test and not only by the
// generator that first drew them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/assets/art.hpp"

namespace {

namespace fs = std::filesystem;

struct Rect {
    int x, y, w, h;
};
// The body parts of the humanoid layout below the head.
constexpr Rect BODY[] = {{12, 2, 10, 13}, {23, 2, 5, 7}, {23, 9, 5, 8}, {29, 2, 5, 7}, {29, 9, 6, 11}};

// A painted pixel of an atlas.
struct Painted {
    int x, y;
    std::array<int, 3> rgb;
};
// The painted pixels of an atlas within the rectangles, row by row.
template <std::size_t N>
std::vector<Painted> painted(const art::Image& atlas, const Rect (&rects)[N]) {
    std::vector<Painted> out;
    for (const Rect& r : rects)
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                const std::uint8_t* p = &atlas.pixels[(static_cast<std::size_t>(y) * atlas.width + x) * 4];
                if (p[3] != 0) out.push_back({x, y, {p[0], p[1], p[2]}});
            }
    return out;
}

// The blank-body fallback of the editor turns strong reds (R >= 150, G <= 89, B <= 89) and near whites
// (every channel above 240) into skin. Beachwear drawn in such reds and whites leaves a clean body: what
// remains below the head are skin tones, their shades and their dark lines, all with red >= green >= blue.
TEST(ShippedArt, BeachwearTurnsIntoAPlainBodyUnderTheBlankFallback) {
    for (const char* folder : {"enemy7_male", "enemy7_female"}) {
        SCOPED_TRACE(folder);
        const auto atlas = art::read_rgba(fs::path(TAVVIK_SOURCE_DIR) / "assets/characters" / folder / "atlas.png");
        ASSERT_TRUE(atlas) << atlas.error();
        int recoloured = 0;
        for (const auto& [x, y, p] : painted(*atlas, BODY)) {
            const bool red = p[0] >= 150 && p[1] <= 89 && p[2] <= 89;
            const bool white = p[0] > 240 && p[1] > 240 && p[2] > 240;
            if (red || white) {
                ++recoloured;
                continue;
            }
            EXPECT_TRUE(p[0] >= p[1] && p[1] >= p[2])
                << "pixel " << x << "," << y << " (" << p[0] << ", " << p[1] << ", " << p[2]
                << ") would stay a garment colour";
        }
        EXPECT_GT(recoloured, 10) << "no swimwear left for the fallback to clear";
    }
}

// The skin colour of an atlas as the editor reads it: the commonest colour of the forearm's last three
// rows (the fist), ties going to the one met last.
std::array<int, 3> fist_colour(const art::Image& atlas) {
    std::vector<std::pair<std::array<int, 3>, int>> counts;
    for (int y = 14; y < 17; ++y)
        for (int x = 23; x < 28; ++x) {
            const std::uint8_t* p = &atlas.pixels[(static_cast<std::size_t>(y) * atlas.width + x) * 4];
            if (p[3] == 0) continue;
            const std::array<int, 3> c{p[0], p[1], p[2]};
            auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& e) { return e.first == c; });
            if (it == counts.end()) counts.emplace_back(c, 1);
            else ++it->second;
        }
    std::array<int, 3> best{};
    int n = 0;
    for (const auto& [c, k] : counts)
        if (k >= n) best = c, n = k;
    return best;
}

// An sRGB colour in CIELAB's lightness (0 to 100), chroma (how far from grey) and hue angle in degrees
// (D65 white).
struct Lch {
    double l, c, h;
};
Lch lch(std::array<int, 3> c) {
    auto lin = [](int v) {
        const double u = v / 255.0;
        return u <= 0.04045 ? u / 12.92 : std::pow((u + 0.055) / 1.055, 2.4);
    };
    const double r = lin(c[0]), g = lin(c[1]), b = lin(c[2]);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    const double la = 500.0 * (f(x) - f(y)), lb = 200.0 * (f(y) - f(z));
    return {116.0 * f(y) - 16.0, std::hypot(la, lb), std::atan2(lb, la) * 180.0 / 3.14159265358979};
}

// The back layer's shade of the shipped skeleton, in percent (the far arm and leg's).
int back_shade() {
    std::ifstream in(fs::path(TAVVIK_SOURCE_DIR) / "assets/characters/skeleton.nota", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto skeleton = art::parse_skeleton(text);
    EXPECT_TRUE(skeleton) << skeleton.error();
    int shade = 100;
    if (skeleton)
        for (const art::BoneDef& b : skeleton->bones) shade = std::min<int>(shade, b.shade);
    return shade;
}

// A colour as the painter draws it on the back layer.
std::array<int, 3> on_back(std::array<int, 3> c, int shade) {
    return {c[0] * shade / 100, c[1] * shade / 100, c[2] * shade / 100};
}

std::string describe(std::array<int, 3> c, std::array<int, 3> back) {
    const Lch v = lch(back);
    return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ") is (" +
           std::to_string(back[0]) + ", " + std::to_string(back[1]) + ", " + std::to_string(back[2]) +
           ") on the back layer: lightness " + std::to_string(v.l) + ", chroma " + std::to_string(v.c) + ", hue " +
           std::to_string(v.h);
}

// The painter draws the far arm and leg as the same parts darkened to the back layer's shade, which keeps
// a colour's hue and takes colour away with the light. A skin tone with the yellow hue of wheat turns khaki
// there, a tan with the hue of brown leather turns into a brown boot, a pale peach into taupe; a red,
// saturated tone still reads as skin in shadow. So every human skin (a fist with red above green above
// blue; gauntlets and the alien's green or violet skin are none) keeps, at that shade, a CIELAB hue
// between 40 and 52 degrees and a chroma of 22 or more.
TEST(ShippedArt, BareSkinKeepsTheHueOfSkinOnTheBackLayer) {
    const int shade = back_shade();
    ASSERT_LT(shade, 100) << "no back layer";
    const fs::path root = fs::path(TAVVIK_SOURCE_DIR) / "assets/characters";
    int skins = 0;
    for (const auto& entry : fs::directory_iterator(root)) {
        if (!fs::exists(entry.path() / "atlas.png")) continue;
        const std::string folder = entry.path().filename().string();
        SCOPED_TRACE(folder);
        const auto atlas = art::read_rgba(entry.path() / "atlas.png");
        ASSERT_TRUE(atlas) << atlas.error();
        const std::array<int, 3> skin = fist_colour(*atlas);
        if (!(skin[0] > skin[1] && skin[1] > skin[2])) continue;
        ++skins;
        const std::array<int, 3> back = on_back(skin, shade);
        const Lch v = lch(back);
        EXPECT_TRUE(v.h >= 40.0 && v.h <= 52.0 && v.c >= 22.0) << "skin " << describe(skin, back);
    }
    EXPECT_GE(skins, 20) << "the human skins were not found";
}

// A bare arm or leg is all skin: its tones, its lit edge, its shade, the fist's knuckle line and the rim
// around it. On the back layer every one of them stays a skin in shadow: the hue of skin (36 to 58
// degrees), colour enough not to read as grey or taupe (chroma 16 or more), and no dark line (lightness
// 20 or more) that would make the limb a brown sleeve or boot at game size.
TEST(ShippedArt, BareLimbsStayShadedSkinOnTheBackLayer) {
    const int shade = back_shade();
    ASSERT_LT(shade, 100) << "no back layer";
    // Bodies whose upper arm, forearm and lower leg are bare.
    const char* const bare[] = {"enemy7_male", "enemy7_female", "blank_male", "blank_female"};
    // The upper arm, the forearm and the lower leg of the humanoid layout.
    constexpr Rect LIMBS[] = {{23, 2, 5, 7}, {23, 9, 5, 8}, {29, 9, 6, 11}};
    for (const char* folder : bare) {
        SCOPED_TRACE(folder);
        const auto atlas = art::read_rgba(fs::path(TAVVIK_SOURCE_DIR) / "assets/characters" / folder / "atlas.png");
        ASSERT_TRUE(atlas) << atlas.error();
        const std::vector<Painted> limbs = painted(*atlas, LIMBS);
        for (const auto& [x, y, c] : limbs) {
            const std::array<int, 3> back = on_back(c, shade);
            const Lch v = lch(back);
            EXPECT_TRUE(v.h >= 36.0 && v.h <= 58.0 && v.c >= 16.0 && v.l >= 20.0)
                << "pixel " << x << "," << y << " " << describe(c, back);
        }
        EXPECT_GT(limbs.size(), 40u) << "the limbs are empty";
    }
}

// A limb turned by the painter steps along its edges; the steps read as the limb's outline only when
// the line round it is well darker than the limb itself. Every pixel on a limb's edge (one beside a clear
// pixel of its part) is at most 65% as bright as the brightest inner pixel beside it, or near black.
TEST(ShippedArt, LimbsAreLinedDarkerThanTheyAre) {
    constexpr Rect LIMBS[] = {{23, 2, 5, 7}, {23, 9, 5, 8}, {29, 2, 5, 7}, {29, 9, 6, 11}};
    const fs::path root = fs::path(TAVVIK_SOURCE_DIR) / "assets/characters";
    int looks = 0;
    for (const auto& entry : fs::directory_iterator(root)) {
        if (!fs::exists(entry.path() / "atlas.png")) continue;
        SCOPED_TRACE(entry.path().filename().string());
        const auto atlas = art::read_rgba(entry.path() / "atlas.png");
        ASSERT_TRUE(atlas) << atlas.error();
        ++looks;
        for (const Rect& r : LIMBS) {
            auto at = [&](int x, int y) { return &atlas->pixels[(static_cast<std::size_t>(y) * atlas->width + x) * 4]; };
            auto inside = [&](int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; };
            auto luma = [&](int x, int y) {
                const std::uint8_t* p = at(x, y);
                return (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000;
            };
            // A pixel of the part's edge: painted, with a clear pixel of the part beside it.
            auto edge = [&](int x, int y) {
                if (at(x, y)[3] == 0) return false;
                for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
                    if (inside(x + dx, y + dy) && at(x + dx, y + dy)[3] == 0) return true;
                return false;
            };
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x) {
                    if (!edge(x, y)) continue;
                    int inner = -1;
                    for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
                        if (inside(x + dx, y + dy) && at(x + dx, y + dy)[3] != 0 && !edge(x + dx, y + dy))
                            inner = std::max(inner, luma(x + dx, y + dy));
                    if (inner < 0) continue;
                    EXPECT_TRUE(luma(x, y) * 100 <= inner * 65 || luma(x, y) <= 32)
                        << "edge " << x << "," << y << " of brightness " << luma(x, y) << " beside " << inner;
                }
        }
    }
    EXPECT_GE(looks, 20) << "the characters were not found";
}

}  // namespace

namespace {

// The items page draws an icon unscaled, centred on column 15 (its left column 15 - w/2), and the item's
// name from column 24: an icon of 17 columns or more ends on column 23 and runs into the name's first
// letter. Every shipped icon keeps at least one clear column before the name.
TEST(ShippedArt, ShopIconsKeepAClearColumnBeforeTheName) {
    const auto items = art::load_items(fs::path(TAVVIK_SOURCE_DIR) / "assets");
    ASSERT_TRUE(items) << items.error();
    ASSERT_GE(items->size(), art::ITEM_IDS.size());
    for (const auto& [id, item] : *items) {
        SCOPED_TRACE(id);
        const int left = 15 - item.icon.width / 2;
        EXPECT_LE(left + item.icon.width - 1, 22) << "an icon " << item.icon.width << " wide";
    }
}

// Over a dark desktop the outline of a figure is as dark as the desktop, so a garment shows its shape
// only by its own pixels inside that line. Near-black cloth (the boss suit, the mime's trousers) keeps a
// lit pixel one inside the outline at the front of most rows of the torso and the legs.
TEST(ShippedArt, DarkClothKeepsALitEdgeOverADarkDesktop) {
    struct Case {
        const char* folder;
        Rect part;
    };
    constexpr Rect TORSO{12, 2, 10, 13}, UPPER_LEG{29, 2, 5, 7}, LOWER_LEG{29, 9, 6, 11};
    const Case cases[] = {
        {"enemy4_male", TORSO},     {"enemy4_male", UPPER_LEG},     {"enemy4_male", LOWER_LEG},
        {"enemy4_female", TORSO},   {"enemy4_female", UPPER_LEG},   {"enemy4_female", LOWER_LEG},
        {"enemy6_male", UPPER_LEG}, {"enemy6_male", LOWER_LEG},     {"enemy11_male", UPPER_LEG},
        {"enemy11_male", LOWER_LEG}, {"enemy11_female", UPPER_LEG}, {"enemy11_female", LOWER_LEG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " at " + std::to_string(c.part.x) + "," + std::to_string(c.part.y));
        const auto atlas = art::read_rgba(fs::path(TAVVIK_SOURCE_DIR) / "assets/characters" / c.folder / "atlas.png");
        ASSERT_TRUE(atlas) << atlas.error();
        auto at = [&](int x, int y) { return &atlas->pixels[(static_cast<std::size_t>(y) * atlas->width + x) * 4]; };
        int rows = 0, lit = 0;
        for (int y = c.part.y; y < c.part.y + c.part.h; ++y) {
            int last = -1;
            for (int x = c.part.x; x < c.part.x + c.part.w; ++x)
                if (at(x, y)[3] != 0) last = x;
            // The outline, then the garment's frontmost pixel inside it.
            if (last - 1 <= c.part.x || at(last - 1, y)[3] == 0) continue;
            const std::uint8_t* p = at(last - 1, y);
            ++rows;
            lit += (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000 >= 70;
        }
        ASSERT_GT(rows, 0);
        EXPECT_GE(lit * 3, rows * 2) << lit << " of " << rows << " rows lit at the front";
    }
}

}  // namespace
