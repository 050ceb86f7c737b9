// The shipped character art keeps the colour rules that the editor reads it by. The pictures are the
// source from now on and are touched up by hand, so these rules are held by a test and not only by the
// generator that first drew them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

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

}  // namespace
