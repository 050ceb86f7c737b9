// The package icon: the head, environment and default icons against committed pictures, the geometry of
// trimming, squaring, enlarging and centring, the tile strip, flattening, and every refusal.
//
// The golden icons are made from tests/golden/icon/in/, a copy of shipped art kept fixed (an atlas pair,
// a tile set, the tile rectangles and the default icon), which serves as work folder and asset folder.
// To redraw them after a deliberate change of the icon rules:
//     TAVVIK_REGEN_GOLDEN=1 ./build/test_app_pack_icon
// then look at tests/golden/icon/*.png before committing them.
#include "app/pack/icon.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/assets/png.hpp"
#include "app/pack/build.hpp"
#include "app/pack/check.hpp"
#include "tests/support/files.hpp"
#include "tests/support/workshop.hpp"

namespace fs = std::filesystem;
using namespace editor;
using art::Image;
using Bytes = std::vector<std::uint8_t>;

namespace {

const fs::path GOLDEN = fs::path(TAVVIK_SOURCE_DIR) / "tests" / "golden" / "icon";

using Px = std::array<std::uint8_t, 4>;
constexpr Px BG = {32, 36, 40, 255};
constexpr Px SKY = {58, 106, 154, 255};
constexpr Px CLEAR = {0, 0, 0, 0};

Px at(const Image& im, int x, int y) {
    Px p;
    std::memcpy(p.data(), &im.pixels[(static_cast<std::size_t>(y) * im.width + x) * 4], 4);
    return p;
}
void set(Image& im, int x, int y, Px p) {
    std::memcpy(&im.pixels[(static_cast<std::size_t>(y) * im.width + x) * 4], p.data(), 4);
}
Image blank(int w, int h, Px p = CLEAR) {
    Image im{std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4), w, h};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) set(im, x, y, p);
    return im;
}

void write_png(const fs::path& work, const std::string& rel, const Image& im) {
    const Bytes b = *png::encode_rgba(im.pixels, im.width, im.height);
    test_support::put(work, rel, std::string(b.begin(), b.end()));
}

// The icon of `spec` made and decoded again, as the check would see it.
Result<Image> icon_of(const fs::path& work, const pack::PackageSpec& spec, const fs::path& assets) {
    const Bytes bytes = TRY(pack::make_icon(work, spec, assets));
    return pack::decode_png(bytes);
}
pack::PackageSpec spec_with(pack::IconSrc icon) {
    pack::PackageSpec s;
    s.icon = std::move(icon);
    return s;
}

// The bounding box of the pixels that differ from `bg`: x, y, w, h.
std::array<int, 4> box_not(const Image& im, Px bg) {
    int x0 = im.width, y0 = im.height, x1 = -1, y1 = -1;
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width; ++x)
            if (at(im, x, y) != bg) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    return x1 < 0 ? std::array<int, 4>{0, 0, 0, 0} : std::array<int, 4>{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// ---------------------------------------------------------------------------------------------------
// Golden icons from the shipped art

TEST(IconGolden, HeadsEnvironmentsAndTheDefaultLookAsCommitted) {
    const fs::path in = GOLDEN / "in";
    struct Case {
        std::string name;
        pack::IconSrc icon;
    };
    const Case cases[] = {{"head_male", pack::IconSrc::head("brawler", false)},
                          {"head_female", pack::IconSrc::head("brawler", true)},
                          {"env", pack::IconSrc::env("beach")},
                          {"default", pack::IconSrc{}}};
    const bool regen = std::getenv("TAVVIK_REGEN_GOLDEN") != nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = pack::make_icon(in, spec_with(c.icon), in);
        ASSERT_TRUE(bytes) << bytes.error();
        const fs::path golden = GOLDEN / (c.name + ".png");
        if (regen) {
            fs::create_directories(GOLDEN);
            test_support::write_plain(golden, std::string(bytes->begin(), bytes->end()));
        }
        auto got = pack::decode_png(*bytes);
        ASSERT_TRUE(got) << got.error();
        EXPECT_EQ(got->width, 512);
        EXPECT_EQ(got->height, 512);
        auto want = art::read_rgba(golden);
        ASSERT_TRUE(want) << want.error();
        EXPECT_TRUE(*got == *want) << "differs from " << golden;
        // The package's own icon passes the check's icon rules (size, decode allowance).
        EXPECT_LE(bytes->size(), pack::MAX_ICON_BYTES);
    }
}

// ---------------------------------------------------------------------------------------------------
// Head icons

TEST(HeadIcon, TrimSquareEnlargeAndCentre) {
    constexpr Px RED = {200, 10, 20, 255};
    struct Case {
        std::string name;
        std::vector<std::pair<std::array<int, 2>, Px>> pixels;  // head pixels, in head coordinates
        std::array<int, 4> box;                                  // where the icon is not background
    };
    std::vector<std::pair<std::array<int, 2>, Px>> full;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 11; ++x) full.push_back({{x, y}, RED});
    const Case cases[] = {
        // 11 x 12 -> square 14, factor 36: 504 x 504 at (4, 4), the head 396 x 432 inside at (40, 40).
        {"the whole head", full, {40, 40, 396, 432}},
        // 1 x 1 -> square 3, factor 170: 510 x 510 at (1, 1), the pixel a 170 block at (171, 171).
        {"one pixel", {{{5, 7}, RED}}, {171, 171, 170, 170}},
        // 9 x 10 -> square 12, factor 42: 504 x 504 at (4, 4), the head at (46, 46).
        {"a trimmed head", {{{1, 1}, RED}, {{9, 10}, RED}}, {46, 46, 378, 420}},
        {"a transparent head", {}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempDir work;
        Image atlas = blank(36, 21, {9, 9, 9, 255});  // the head lies inside an opaque atlas
        for (int y = 0; y < 12; ++y)
            for (int x = 1; x < 12; ++x) set(atlas, x, y, CLEAR);
        for (const auto& [xy, p] : c.pixels) set(atlas, 1 + xy[0], xy[1], p);
        write_png(work.path(), "characters/a_male/atlas.png", atlas);
        auto icon = icon_of(work.path(), spec_with(pack::IconSrc::head("a", false)), test_support::shipped_folder());
        ASSERT_TRUE(icon) << icon.error();
        EXPECT_EQ(box_not(*icon, BG), c.box);
        if (!c.pixels.empty()) {
            EXPECT_EQ(at(*icon, c.box[0], c.box[1]), RED);
        }
        for (int y = 0; y < 512; y += 7)
            for (int x = 0; x < 512; x += 7) ASSERT_EQ(at(*icon, x, y)[3], 255) << x << "," << y;
    }
}

TEST(HeadIcon, HalfTransparentPixelsBecomeOpaqueInTheirOwnColourAndTheFlagPicksTheAtlas) {
    test_support::TempDir work;
    Image male = blank(36, 21), female = blank(36, 21);
    set(male, 6, 6, {100, 150, 200, 128});
    set(female, 6, 6, {1, 2, 3, 255});
    write_png(work.path(), "characters/x_male/atlas.png", male);
    write_png(work.path(), "characters/x_female/atlas.png", female);
    const fs::path assets = test_support::shipped_folder();
    auto m = icon_of(work.path(), spec_with(pack::IconSrc::head("x", false)), assets);
    auto f = icon_of(work.path(), spec_with(pack::IconSrc::head("x", true)), assets);
    ASSERT_TRUE(m && f);
    EXPECT_EQ(at(*m, 256, 256), (Px{100, 150, 200, 255}));
    EXPECT_EQ(at(*f, 256, 256), (Px{1, 2, 3, 255}));
}

TEST(HeadIcon, AtlasesThatCannotGiveAHeadAreRefused) {
    struct Case {
        std::string name;
        int w, h;
        bool write;
        std::string message_start;
    };
    const Case cases[] = {
        {"narrower than 12", 11, 21, true, "head crop is outside the atlas"},
        {"lower than 12", 36, 11, true, "head crop is outside the atlas"},
        {"no atlas", 0, 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempDir work;
        if (c.write) write_png(work.path(), "characters/x_male/atlas.png", blank(c.w, c.h, {1, 1, 1, 255}));
        auto r = pack::make_icon(work.path(), spec_with(pack::IconSrc::head("x", false)), test_support::shipped_folder());
        ASSERT_FALSE(r);
        if (c.write)
            EXPECT_EQ(r.error(), c.message_start);
        else
            EXPECT_NE(r.error().find("atlas.png"), std::string::npos) << r.error();
    }
}

// ---------------------------------------------------------------------------------------------------
// Environment icons and the tile strip

TEST(EnvIcon, StripsLieOnTheirRowsOverTheSkyAndKeepTheirAlpha) {
    test_support::TempDir work;
    // Ground pixels: opaque brown, but alpha 100 in the left cap's top-left pixel; platform all grey.
    Image ground = blank(35, 14, {120, 80, 40, 255});
    set(ground, 0, 0, {10, 20, 30, 100});
    write_png(work.path(), "tiles/e/ground.png", ground);
    write_png(work.path(), "tiles/e/platform.png", blank(45, 14, {90, 90, 90, 255}));
    test_support::put(work.path(), "tiles/e/env.nota", "(\n    after: 1,\n)\n");
    auto icon = icon_of(work.path(), spec_with(pack::IconSrc::env("e")), test_support::shipped_folder());
    ASSERT_TRUE(icon) << icon.error();
    struct Probe {
        int scene_x, scene_y;
        Px want;
    };
    const Probe probes[] = {
        {0, 0, SKY},    {63, 27, SKY},  {0, 28, {90, 90, 90, 255}}, {63, 41, {90, 90, 90, 255}},
        {30, 42, SKY},  {30, 49, SKY},  {0, 50, {10, 20, 30, 100}}, {1, 50, {120, 80, 40, 255}},
        {63, 63, {120, 80, 40, 255}},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(std::to_string(p.scene_x) + "," + std::to_string(p.scene_y));
        for (int d : {0, 7}) EXPECT_EQ(at(*icon, p.scene_x * 8 + d, p.scene_y * 8 + d), p.want);
    }
}

TEST(EnvIcon, TheGroundIsReadFirstAndEveryMissingPieceIsNamed) {
    test_support::TempDir work;
    const fs::path assets = test_support::shipped_folder();
    auto r = pack::make_icon(work.path(), spec_with(pack::IconSrc::env("e")), assets);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("ground.png"), std::string::npos) << r.error();
    write_png(work.path(), "tiles/e/ground.png", blank(35, 14));
    r = pack::make_icon(work.path(), spec_with(pack::IconSrc::env("e")), assets);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("platform.png"), std::string::npos) << r.error();
    // A platform image too small for its right cap: the crop's message, nothing else.
    write_png(work.path(), "tiles/e/platform.png", blank(30, 14));
    r = pack::make_icon(work.path(), spec_with(pack::IconSrc::env("e")), assets);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "head crop is outside the atlas");
    // An asset folder without tile definitions.
    write_png(work.path(), "tiles/e/platform.png", blank(45, 14));
    r = pack::make_icon(work.path(), spec_with(pack::IconSrc::env("e")), work.path());
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("tiles.nota"), std::string::npos) << r.error();
}

TEST(TileStrip, CapsAtTheEdgesMiddlesBetweenAndNothingOnABadCrop) {
    // Tiles: left cap 2 wide = colour 1, middle 3 wide = colour 2, right cap 4 wide = colour 3.
    Image tiles = blank(9, 1);
    for (int x = 0; x < 9; ++x) set(tiles, x, 0, {static_cast<std::uint8_t>(x < 2 ? 1 : x < 5 ? 2 : 3), 0, 0, 255});
    art::TileRect rect;
    rect.left = {0, 0, 2, 1};
    rect.mid = {2, 0, 3, 1};
    rect.right = {5, 0, 4, 1};
    struct Case {
        int width;
        std::string row;  // colour digit per column, '.' untouched
    };
    const Case cases[] = {
        {12, "112222223333"},  // middles at 2 and 5; the right cap at 8
        {11, "11222223333"},   // the same middles; the right cap at 7 covers the last middle's end
        {6, "113333"},         // no room for a middle
        {5, "13333"},          // the right cap covers the left cap's second column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Image dst = blank(c.width, 2);
        ASSERT_TRUE(icon::blit_strip(dst, tiles, rect, 1));
        std::string row;
        for (int x = 0; x < c.width; ++x) {
            EXPECT_EQ(at(dst, x, 0), CLEAR);
            row += at(dst, x, 1)[3] ? char('0' + at(dst, x, 1)[0]) : '.';
        }
        EXPECT_EQ(row, c.row);
    }
    // A wide target: the middles stop once they pass column 128, the right cap still ends the strip.
    Image wide = blank(300, 1);
    ASSERT_TRUE(icon::blit_strip(wide, tiles, rect, 0));
    EXPECT_EQ(at(wide, 130, 0)[0], 2);
    EXPECT_EQ(at(wide, 140, 0), CLEAR);
    EXPECT_EQ(at(wide, 299, 0)[0], 3);
    // A right cap outside the image: nothing is drawn.
    rect.right = {7, 0, 4, 1};
    Image dst = blank(10, 1);
    EXPECT_EQ(icon::blit_strip(dst, tiles, rect, 0).error(), "head crop is outside the atlas");
    EXPECT_EQ(box_not(dst, CLEAR), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST(ImageOps, CropsOutsideOrEmptyAreRefusedAndBlitsClipAndSkipClearPixels) {
    const Image im = blank(4, 3, {5, 5, 5, 255});
    const art::Rect bad[] = {{0, 0, 0, 1}, {0, 0, 1, 0}, {-1, 0, 2, 2}, {0, -1, 2, 2}, {3, 0, 2, 1},
                             {0, 2, 1, 2}, {0, 0, 5, 3}, {2147483647, 0, 1, 1}, {1, 1, 2147483647, 1}};
    for (const art::Rect& r : bad) {
        SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h));
        auto c = icon::crop(im, r);
        ASSERT_FALSE(c);
        EXPECT_EQ(c.error(), "head crop is outside the atlas");
    }
    EXPECT_TRUE(icon::crop(im, {0, 0, 4, 3}));
    EXPECT_EQ(icon::crop(im, {3, 2, 1, 1})->width, 1);

    Image src = blank(2, 2, {7, 7, 7, 200});
    set(src, 1, 1, CLEAR);
    Image dst = blank(3, 3, {1, 1, 1, 1});
    icon::blit(dst, src, 2, -1);  // only the source's (0, 1) lands, at (2, 0)
    icon::blit(dst, src, -1, 1);  // (1, 0) lands at (0, 1); (1, 1) is clear and skipped
    EXPECT_EQ(at(dst, 2, 0), (Px{7, 7, 7, 200}));
    EXPECT_EQ(at(dst, 0, 1), (Px{7, 7, 7, 200}));
    EXPECT_EQ(at(dst, 0, 2), (Px{1, 1, 1, 1}));
    EXPECT_EQ(at(dst, 1, 1), (Px{1, 1, 1, 1}));
    EXPECT_EQ(at(dst, 2, 1), (Px{1, 1, 1, 1}));

    EXPECT_EQ(icon::scale_nn(src, 0), src);
    const Image big = icon::scale_nn(src, 3);
    EXPECT_EQ(big.width, 6);
    EXPECT_EQ(at(big, 5, 5), CLEAR);
    EXPECT_EQ(at(big, 2, 5), (Px{7, 7, 7, 200}));
}

// ---------------------------------------------------------------------------------------------------
// The default icon

TEST(DefaultIcon, EachPixelBecomesAnEightBlockOnTheBackground) {
    test_support::TempDir assets;
    Image small = blank(64, 64, {250, 1, 2, 77});
    set(small, 0, 0, {9, 9, 9, 0});
    set(small, 63, 63, {4, 5, 6, 255});
    write_png(assets.path(), "workshop/default_icon.png", small);
    auto icon = icon_of(assets.path(), pack::PackageSpec{}, assets.path());
    ASSERT_TRUE(icon) << icon.error();
    EXPECT_EQ(at(*icon, 0, 0), BG);
    EXPECT_EQ(at(*icon, 7, 7), BG);
    EXPECT_EQ(at(*icon, 8, 0), (Px{250, 1, 2, 255}));
    EXPECT_EQ(at(*icon, 504, 504), (Px{4, 5, 6, 255}));
    EXPECT_EQ(at(*icon, 511, 511), (Px{4, 5, 6, 255}));
}

TEST(DefaultIcon, MissingOrWrongSizedIsRefusedWithItsMessage) {
    const std::string missing =
        "default icon is missing (assets/workshop/default_icon.png); pick a skin or environment, or wait for the "
        "standard icon";
    struct Case {
        std::string name;
        int size;  // 0: no file; -1: a file that is not a PNG
        std::string message;
    };
    const Case cases[] = {
        {"missing", 0, missing},
        {"32 by 32", 32, "default icon must be 64\u00d764, got 32\u00d732"},
        {"65 by 65", 65, "default icon must be 64\u00d764, got 65\u00d765"},
        {"not a PNG", -1, "not a PNG file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempDir assets;
        if (c.size > 0) write_png(assets.path(), "workshop/default_icon.png", blank(c.size, c.size));
        if (c.size < 0) test_support::put(assets.path(), "workshop/default_icon.png", "hello, not an image");
        auto r = pack::make_icon(assets.path(), pack::PackageSpec{}, assets.path());
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().substr(0, c.message.size()), c.message);
    }
}

// ---------------------------------------------------------------------------------------------------
// Refused icon ids

TEST(MakeIcon, AnIdThatIsNotALocalIdIsRefusedBeforeAnyFileIsRead) {
    // Real images lie where "../a" and "../up" lead from the work folder's own folders.
    test_support::TempDir root;
    const fs::path work = root.path();
    const fs::path shipped = test_support::shipped_folder();
    test_support::put_copy(work, "a_male/atlas.png", shipped / "characters" / "enemy7_male" / "atlas.png");
    test_support::put_copy(work, "up/ground.png", shipped / "tiles" / "ground.png");
    test_support::put_copy(work, "up/platform.png", shipped / "tiles" / "platform.png");
    const pack::IconSrc icons[] = {pack::IconSrc::head("../a", false), pack::IconSrc::head("", false),
                                   pack::IconSrc::head("A", true),     pack::IconSrc::env("../up"),
                                   pack::IconSrc::env("/tmp"),         pack::IconSrc::env("x\\..\\..")};
    for (const pack::IconSrc& i : icons) {
        SCOPED_TRACE(i.id);
        auto r = pack::make_icon(work, spec_with(i), test_support::shipped_folder());
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "bad icon id '" + i.id + "'");
    }
}

}  // namespace
