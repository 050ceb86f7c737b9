// `--dump-window` end to end (also under Wine): its 32 files with their sizes, transparency only where
// the window itself is transparent, and the same bytes on a second run.
#include <gtest/gtest.h>

#include "app/assets/png.hpp"
#include "tests/app/dev/dev_files.hpp"

namespace {

using dev_files::Size;

// The smallest alpha of a PNG file's pixels (256 when it does not read).
int min_alpha(const std::filesystem::path& p) {
    const std::string b = test_support::read_all(p);
    Result<png::Decoded> d = png::decode(std::span(reinterpret_cast<const std::uint8_t*>(b.data()), b.size()));
    if (!d || d->color != png::Color::Rgba) return 256;
    int low = 255;
    for (std::size_t i = 3; i < d->data.size(); i += 4) low = std::min<int>(low, d->data[i]);
    return low;
}

TEST(DumpWindow, ThirtyTwoFilesTheirSizesAndTransparency) {
    test_support::TempDir dir;
    dev_files::Runner runner(dir.path());
    const auto out = dir.path() / "window";
    const test_support::Run run = runner.run("--dump-window", out);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const auto files = dev_files::tree(out);

    std::vector<std::string> want;
    for (const char* side : {"left", "right"})
        for (const char* facing : {"faces-right", "faces-left"})
            for (const char* kind : {"-field.png", "-window.png", "-window-rgba.png"})
                want.push_back(std::string("edge-") + side + "-" + facing + kind);
    for (int i = 0; i < 4; ++i)
        for (const char* kind : {"-field.png", "-window.png", "-window-rgba.png"})
            want.push_back("top-" + std::to_string(i) + kind);
    for (int i = 0; i < 4; ++i)
        for (const char* kind : {"-window.png", "-window-rgba.png"}) want.push_back("rain-" + std::to_string(i) + kind);
    std::sort(want.begin(), want.end());
    ASSERT_EQ(dev_files::names(files), want);

    for (const std::string& name : want) {
        SCOPED_TRACE(name);
        const bool field = name.ends_with("-field.png");
        EXPECT_EQ(dev_files::png_size(out / name), (field ? Size{525, 270} : Size{633, 405}));
        EXPECT_EQ(min_alpha(out / name), name.ends_with("-rgba.png") ? 0 : 255);
    }

    ASSERT_EQ(runner.run("--dump-window", out).code, 0);
    EXPECT_TRUE(dev_files::tree(out) == files) << "a second run wrote other bytes";
}

}  // namespace
