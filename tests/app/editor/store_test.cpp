// The editor's PNG bytes of an image.
#include "app/editor/store.hpp"

#include <gtest/gtest.h>

#include "app/assets/png.hpp"

namespace {

// Pins down the editor's PNG encoder: equal images must give equal bytes that decode to the
// original pixels, and malformed images must give an exact error text.
art::Image gradient(std::int32_t w, std::int32_t h) {
    art::Image img{{}, w, h};
    // Each pixel differs and alpha varies too, so swapped or dropped channels show up; at 13x6 the
    // last i is 77, giving 77, 231, 7, 178 with no wrap.
    for (int i = 0; i < w * h; ++i) img.pixels.insert(img.pixels.end(), {std::uint8_t(i), std::uint8_t(i * 3), 7, std::uint8_t(255 - i)});
    return img;
}

TEST(EncodePng, SameImageGivesSameBytesThatReadBackAsTheImage) {
    const art::Image img = gradient(13, 6);
    const auto a = editor::store::encode_png(img);
    // Encodes a separate copy, so the match must come from the pixel values, not from a shared
    // buffer.
    const auto b = editor::store::encode_png(art::Image(img));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    const auto back = png::decode(*a);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->data, img.pixels);
}

TEST(EncodePng, BadImagesGiveTheWritersText) {
    struct Case {
        const char* rule;
        art::Image image;
        const char* message;
    };
    const Case cases[] = {
        {"0 x 0", {}, "cannot encode an empty PNG image (0x0)"},
        {"zero height", art::Image{{}, 4, 0}, "cannot encode an empty PNG image (4x0)"},
        {"byte count not w x h x 4", art::Image{std::vector<std::uint8_t>(5), 1, 1},
         "cannot encode PNG: 5 bytes of pixels for 1x1 RGBA, which needs 4"},
        {"negative height", art::Image{std::vector<std::uint8_t>(4), 1, -1}, "cannot encode a PNG image of 1x-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const auto r = editor::store::encode_png(c.image);
        // A failure here ends the whole test, since error() needs a failed result; the trace names
        // the case.
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.message);
    }
}

}  // namespace
