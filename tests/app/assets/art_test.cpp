// Reading PNG files as RGBA images, and cutting rectangles out of images.
#include "app/assets/art.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <string>
#include <system_error>

#include "app/assets/png.hpp"
#include "tests/support/png_files.hpp"

namespace {

using testpng::Bytes;

// The path as UTF-8 on every platform, where string() would use the native encoding. In C++20
// u8string holds char8_t, which does not convert to std::string, so the bytes are copied over.
std::string text_of(const std::filesystem::path& p) {
    const std::u8string u8 = p.u8string();
    return std::string(u8.begin(), u8.end());
}

TEST(ReadRgba, ConvertsRgbAndKeepsRgbaAndRefusesTheRest) {
    testpng::ScratchDir dir;
    using testpng::chunk;
    // The first two pixels have alpha 0 but still a colour. A reader that multiplied by alpha or
    // cleared transparent pixels would lose it and fail the comparison.
    const Bytes rgba_rows = {255, 0, 0, 0, 1, 2, 3, 0, 10, 20, 30, 128, 40, 50, 60, 255};  // 2 x 2
    // Colour type 6 is RGBA and the final 1 of the header selects Adam7 interlacing. The pixels
    // are the same rows as above, so both files must read alike.
    const Bytes laced_rgba = testpng::join({testpng::signature, testpng::ihdr(2, 2, 8, 6, 1),
                                            chunk("IDAT", testpng::zlib_adam7(rgba_rows, 2, 2, 4)), chunk("IEND", {})});
    // An empty message means the read must succeed with the given pixels and size; otherwise only
    // the message is compared and w and h are unused.
    struct Case {
        const char* rule;
        Bytes file;
        Bytes pixels;  // expected, when the read succeeds
        std::int32_t w, h;
        std::string message;  // expected, when it fails; "{path}" is replaced by the file's path
    };
    // The tRNS chunk holds three 16-bit samples, here 255, 0, 0: it declares red transparent, yet
    // the red pixel must come out with alpha 0xFF. The 16-bit grey file breaks two rules at once
    // and is refused for its colour, so colour is judged before bit depth.
    const Case cases[] = {
        {"an RGB file of red then green", testpng::file(2, 1, 8, 2, Bytes{255, 0, 0, 0, 255, 0}),
         {0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF}, 2, 1, ""},
        {"an RGB file with a transparency chunk stays opaque",
         testpng::file(2, 1, 8, 2, Bytes{255, 0, 0, 0, 255, 0}, {chunk("tRNS", Bytes{0, 255, 0, 0, 0, 0})}),
         {0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF}, 2, 1, ""},
        {"an RGBA file byte for byte, transparent pixels keep their colour", testpng::file(2, 2, 8, 6, rgba_rows),
         rgba_rows, 2, 2, ""},
        {"an interlaced RGBA file reads like the plain one", laced_rgba, rgba_rows, 2, 2, ""},
        {"indexed", testpng::file(2, 1, 8, 3, Bytes{0, 1}, {chunk("PLTE", Bytes(6, 9))}), {}, 0, 0,
         "unsupported png color Indexed in {path}"},
        {"grey", testpng::file(2, 1, 8, 0, Bytes{0, 1}), {}, 0, 0, "unsupported png color Grayscale in {path}"},
        {"grey with alpha", testpng::file(1, 1, 8, 4, Bytes{0, 1}), {}, 0, 0,
         "unsupported png color GrayscaleAlpha in {path}"},
        {"16-bit grey is named by its colour", testpng::file(1, 1, 16, 0, Bytes{0, 1}), {}, 0, 0,
         "unsupported png color Grayscale in {path}"},
        {"16-bit RGB", testpng::file(1, 1, 16, 2, Bytes(6, 1)), {}, 0, 0, "unsupported png bit depth 16 in {path}"},
        {"16-bit RGBA", testpng::file(1, 1, 16, 6, Bytes(8, 1)), {}, 0, 0, "unsupported png bit depth 16 in {path}"},
        {"a text file named .png gets the reader's text alone",
         Bytes{'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't', '\n'}, {}, 0, 0, "not a PNG file"},
        {"a truncated file", Bytes(testpng::signature.begin(), testpng::signature.end()), {}, 0, 0,
         "truncated PNG file"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const auto path = dir.write("case" + std::to_string(n++) + ".png", c.file);
        const auto r = art::read_rgba(path);
        if (c.message.empty()) {
            ASSERT_TRUE(r) << r.error();
            EXPECT_EQ(r->width, c.w);
            EXPECT_EQ(r->height, c.h);
            EXPECT_EQ(r->pixels, c.pixels);
        } else {
            ASSERT_FALSE(r);
            std::string expected = c.message;
            // Only some messages carry the path, and it is known only once the file is written, so
            // it is put in here. 6 is the length of "{path}".
            if (const auto at = expected.find("{path}"); at != std::string::npos) expected.replace(at, 6, text_of(path));
            EXPECT_EQ(r.error(), expected);
        }
    }
}

TEST(ReadRgba, AFileThatCannotBeOpenedGivesItsPathAndTheSystemText) {
    testpng::ScratchDir dir;
    const auto path = dir.path() / "missing.png";
    const auto r = art::read_rgba(path);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), text_of(path) + ": " + std::generic_category().message(ENOENT));
}

TEST(ReadRgba, AFileLargerThanTheLimitIsRefusedWithoutReadingItAll) {
    testpng::ScratchDir dir;
    const auto path = dir.write("big.png", testpng::file(1, 1, 8, 6, Bytes(4, 1)));
    // The file still begins with a valid 1x1 image and is stretched to 67108865 bytes, one more
    // than allowed, so nothing but its size can be the reason for the refusal.
    std::filesystem::resize_file(path, png::max_file_bytes + 1);
    const auto r = art::read_rgba(path);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "PNG file too large: more than 67108864 bytes");
}

// ---------------------------------------------------------------------------------------------------
// crop

// A 36 x 21 image whose every pixel tells where it is.
art::Image sample() {
    art::Image img;
    img.width = 36;
    img.height = 21;
    // Red is x and green is y, so any shift or mixed-up row shows. Blue is x * y cut to a byte: at
    // (35, 20) 700 becomes 188.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 36; ++x)
            img.pixels.insert(img.pixels.end(), {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x * y), std::uint8_t(200 + x % 7)});
    return img;
}

TEST(Crop, RectanglesInsideAreCopiedRowByRow) {
    const art::Image src = sample();
    struct Case {
        std::int32_t x, y, w, h;
    };
    // The whole image, a piece from the middle, the last pixel, the last row and a single
    // full-height column: rectangles that touch the edges without crossing them.
    for (const Case c : {Case{0, 0, 36, 21}, Case{2, 3, 4, 5}, Case{35, 20, 1, 1}, Case{0, 20, 36, 1}, Case{10, 0, 1, 21}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        const auto r = art::crop(src, c.x, c.y, c.w, c.h);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->width, c.w);
        EXPECT_EQ(r->height, c.h);
        ASSERT_EQ(r->pixels.size(), std::size_t(c.w * c.h * 4));
        // Compares each byte with its source, whose rows are 36 pixels wide whatever the width of
        // the cut. For the 4x5 cut at (2, 3), pixel (1, 1) is byte 20 of the result and byte ((3 +
        // 1) * 36 + 2 + 1) * 4 = 588 of the source.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                for (int k = 0; k < 4; ++k)
                    ASSERT_EQ(r->pixels[(y * c.w + x) * 4 + k], src.pixels[((c.y + y) * 36 + c.x + x) * 4 + k]);
    }
    EXPECT_EQ(*art::crop(src, 0, 0, 36, 21), src);
}

TEST(Crop, EmptyRectanglesGiveImagesWithoutPixels) {
    const art::Image src = sample();
    struct Case {
        std::int32_t x, y, w, h;
    };
    // A rectangle without area is no error and keeps the size it was asked for, so 7x0 stays 7
    // wide. It may even start at (36, 21), just past the last pixel, because start plus size still
    // does not exceed the image.
    for (const Case c : {Case{0, 0, 0, 5}, Case{3, 4, 7, 0}, Case{36, 21, 0, 0}}) {
        const auto r = art::crop(src, c.x, c.y, c.w, c.h);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->width, c.w);
        EXPECT_EQ(r->height, c.h);
        EXPECT_TRUE(r->pixels.empty());
    }
}

TEST(Crop, RectanglesNotInsideFailWithTheCropMessage) {
    const art::Image src = sample();
    struct Case {
        const char* rule;
        std::int32_t x, y, w, h;
        const char* message;
    };
    // Comparing x + w with the width is not enough. For x = -1 and w = 1 the sum is 0, so the sign
    // needs its own check. 2 + 2147483647 does not fit in 32 bits and could wrap to -2147483647,
    // which would pass as small, so the range has to be tested without such a sum.
    const Case cases[] = {
        {"one column to the right", 1, 0, 36, 21, "crop 1,0 36x21 outside 36x21"},
        {"one row down", 0, 1, 36, 21, "crop 0,1 36x21 outside 36x21"},
        {"x = -1 even when the rest fits", -1, 0, 1, 1, "crop -1,0 1x1 outside 36x21"},
        {"y = -1", 0, -1, 1, 1, "crop 0,-1 1x1 outside 36x21"},
        {"negative width", 5, 5, -1, 1, "crop 5,5 -1x1 outside 36x21"},
        {"negative height", 5, 5, 1, -3, "crop 5,5 1x-3 outside 36x21"},
        {"x + w past the largest int", INT32_MAX, 0, 1, 1, "crop 2147483647,0 1x1 outside 36x21"},
        {"w + x wrapping to a small sum", 2, 0, INT32_MAX, 1, "crop 2,0 2147483647x1 outside 36x21"},
        {"the smallest ints", INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN,
         "crop -2147483648,-2147483648 -2147483648x-2147483648 outside 36x21"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const auto r = art::crop(src, c.x, c.y, c.w, c.h);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.message);
    }
}

TEST(Crop, AnImageShorterThanItsSizeIsRefused) {
    art::Image broken = sample();
    // 36 x 21 pixels need 3024 bytes. The 1x1 cut would need only the first four, so the refusal
    // shows that the whole buffer is measured against the stated size, not just the part to be
    // copied.
    broken.pixels.resize(100);
    const auto r = art::crop(broken, 0, 0, 1, 1);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "crop from a 36x21 image of only 100 bytes");
}

}  // namespace

// The serial belongs to the object and is not copied with the contents: a copy, an assignment and
// a move each leave the two objects with different values.
TEST(Serial, EveryAssetsObjectHasItsOwnAndAnObjectGivenNewArtANewOne) {
    art::Assets a;
    const art::Assets copy = a;
    EXPECT_NE(copy.serial.value(), a.serial.value());
    // Taken before the assignment, because a must afterwards differ both from its own old value
    // and from that of the object it was copied from.
    const std::uint64_t before = a.serial.value();
    a = copy;  // new art at the same address
    EXPECT_NE(a.serial.value(), before);
    EXPECT_NE(a.serial.value(), copy.serial.value());
    art::Assets moved = std::move(a);
    EXPECT_NE(moved.serial.value(), a.serial.value());
}
