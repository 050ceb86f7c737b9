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

// The blank-body fallback of the editor turns strong reds (R >= 150, G <= 89, B <= 89) and near whites
// (every channel above 240) into skin. Beachwear drawn in such reds and whites leaves a clean body: what
// remains below the head are skin tones, their shades and their dark lines, all with red >= green >= blue.
TEST(ShippedArt, BeachwearTurnsIntoAPlainBodyUnderTheBlankFallback) {
    for (const char* folder : {"enemy7_male", "enemy7_female"}) {
        SCOPED_TRACE(folder);
        const auto atlas = art::read_rgba(fs::path(TAVVIK_SOURCE_DIR) / "assets/characters" / folder / "atlas.png");
        ASSERT_TRUE(atlas) << atlas.error();
        int recoloured = 0;
        for (const Rect& r : BODY)
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x) {
                    const std::uint8_t* p = &atlas->pixels[(static_cast<std::size_t>(y) * atlas->width + x) * 4];
                    if (p[3] == 0) continue;
                    const bool red = p[0] >= 150 && p[1] <= 89 && p[2] <= 89;
                    const bool white = p[0] > 240 && p[1] > 240 && p[2] > 240;
                    if (red || white) {
                        ++recoloured;
                        continue;
                    }
                    EXPECT_TRUE(p[0] >= p[1] && p[1] >= p[2])
                        << "pixel " << x << "," << y << " (" << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2])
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

// The CIELAB hue angle of an sRGB colour, in degrees (D65 white).
double lab_hue(std::array<int, 3> c) {
    auto lin = [](int v) {
        const double u = v / 255.0;
        return u <= 0.04045 ? u / 12.92 : std::pow((u + 0.055) / 1.055, 2.4);
    };
    const double r = lin(c[0]), g = lin(c[1]), b = lin(c[2]);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return std::atan2(200.0 * (f(y) - f(z)), 500.0 * (f(x) - f(y))) * 180.0 / 3.14159265358979;
}

// The painter draws the far arm and leg as the same parts darkened to the back layer's shade, which keeps
// a colour's hue. A skin tone with the yellow hue of wheat turns khaki there, a tan with the hue of brown
// leather turns into a brown boot; a tone with the rosy hue of skin still reads as skin in shadow. So every
// human skin (a fist with red above green above blue; gauntlets and the alien's green or violet skin are
// none) keeps a CIELAB hue between 40 and 62 degrees at that shade.
TEST(ShippedArt, BareSkinKeepsTheHueOfSkinOnTheBackLayer) {
    const fs::path root = fs::path(TAVVIK_SOURCE_DIR) / "assets/characters";
    std::ifstream in(root / "skeleton.nota", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto skeleton = art::parse_skeleton(text);
    ASSERT_TRUE(skeleton) << skeleton.error();
    int shade = 100;
    for (const art::BoneDef& b : skeleton->bones) shade = std::min<int>(shade, b.shade);
    ASSERT_LT(shade, 100) << "no back layer";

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
        const std::array<int, 3> back{skin[0] * shade / 100, skin[1] * shade / 100, skin[2] * shade / 100};
        const double hue = lab_hue(back);
        EXPECT_TRUE(hue >= 40.0 && hue <= 62.0)
            << "skin (" << skin[0] << ", " << skin[1] << ", " << skin[2] << ") is (" << back[0] << ", " << back[1]
            << ", " << back[2] << ") on the back layer, hue " << hue;
    }
    EXPECT_GE(skins, 20) << "the human skins were not found";
}

}  // namespace
