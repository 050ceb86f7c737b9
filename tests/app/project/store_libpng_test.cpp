// The editor's PNG bytes read back by libpng (native build only): the same pixels, every alpha kept.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <vector>

#include "app/project/store.hpp"

namespace {

TEST(EncodePngLibpng, LibpngReadsBackExactlyThePixels) {
    struct Case {
        const char* rule;
        std::int32_t w, h;
    };
    const Case cases[] = {{"one pixel", 1, 1}, {"a wide strip", 300, 2}, {"an atlas-sized image", 36 * 9, 21 * 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        art::Image img{{}, c.w, c.h};
        std::uint32_t seed = 12345;
        for (std::int32_t i = 0; i < c.w * c.h * 4; ++i) {
            seed = seed * 1103515245u + 12345u;
            // Runs of equal bytes and noise, so that every row filter has something to do.
            img.pixels.push_back(static_cast<std::uint8_t>((i / 64) % 3 == 0 ? (seed >> 16) : i / 7));
        }
        const auto bytes = editor::store::encode_png(img);
        ASSERT_TRUE(bytes) << bytes.error();

        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes->data(), bytes->size())) << image.message;
        EXPECT_EQ(image.width, static_cast<png_uint_32>(c.w));
        EXPECT_EQ(image.height, static_cast<png_uint_32>(c.h));
        image.format = PNG_FORMAT_RGBA;
        std::vector<std::uint8_t> back(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr)) << image.message;
        EXPECT_EQ(back, img.pixels);
    }
}

}  // namespace
