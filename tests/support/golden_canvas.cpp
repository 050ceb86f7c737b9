/*
 * Compares a drawn canvas with a stored picture byte by byte, or rewrites that picture when the
 * environment asks for it. Its gtest assertions and the skip return from this function only, so
 * the calling test goes on after it.
 */
#include "tests/support/golden_canvas.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/assets/art.hpp"
#include "app/assets/png.hpp"

namespace test_support {

void expect_golden_canvas(const editor::ui::Canvas& canvas, const std::filesystem::path& file,
                          const std::string& drawn, std::string_view program) {
    const char* regen = std::getenv("TAVVIK_REGEN_GOLDEN");
    if (regen != nullptr && std::string(regen) == "1") {
        const auto written = png::write_rgba(file, canvas.pixels, canvas.width, canvas.height);
        ASSERT_TRUE(written.has_value()) << written.error();
        GTEST_SKIP() << "regenerated " << file.string();
    }
    const auto want = art::read_rgba(file);
    ASSERT_TRUE(want.has_value()) << want.error() << " (regenerate: TAVVIK_REGEN_GOLDEN=1 " << program << ")";
    // Sizes must agree first, as the loop below reads both pixel buffers at the same offsets.
    ASSERT_EQ(want->width, canvas.width);
    ASSERT_EQ(want->height, canvas.height);
    std::size_t differ = 0, first = 0;
    // Four bytes make a pixel; `first` is kept only at the first difference. Byte 4100 is pixel
    // 1025, at width 320 the point (65, 3).
    for (std::size_t i = 0; i < canvas.pixels.size(); i += 4)
        if (!std::equal(canvas.pixels.begin() + i, canvas.pixels.begin() + i + 4, want->pixels.begin() + i) &&
            differ++ == 0)
            first = i / 4;
    if (differ != 0) {
        const std::filesystem::path got = std::filesystem::current_path() / drawn;
        (void)png::write_rgba(got, canvas.pixels, canvas.width, canvas.height);
        ADD_FAILURE() << differ << " pixels differ, the first at (" << first % canvas.width << ", "
                      << first / canvas.width << "); the canvas drawn is in " << got.string();
    }
}

}  // namespace test_support
