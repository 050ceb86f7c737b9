// Golden frames: worlds painted with the shipped art at fixed ticks, compared pixel for pixel with the
// PNGs in tests/app/golden. Both builds must match the same files.
//
// The files change only on purpose. After a deliberate change to the painter or the art, regenerate them
// with
//     TAVVIK_REGEN_GOLDEN=1 build/test_app_paint_view_golden
// look at the new pictures, and commit them with the change. A failing comparison writes the frame it
// got beside the test's working folder as golden-<name>.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/assets/art.hpp"
#include "app/assets/png.hpp"
#include "app/paint/view.hpp"
#include "tests/support/scenes.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path GOLDEN = fs::path(TAVVIK_SOURCE_DIR) / "tests" / "app" / "golden";

struct Golden {
    const char* name;
    std::function<world::World()> world;
    std::function<paint::Frame(paint::View&, const world::World&)> paint;
};

world::World stepped(world::World w, std::uint32_t ticks) {
    for (std::uint32_t i = 0; i < ticks; ++i) w.step();
    return w;
}

paint::Frame window(paint::View& v, const world::World& w) { return v.render_window(w, 0, std::nullopt, false); }

const std::vector<Golden>& goldens() {
    static const std::vector<Golden> list = {
        {"quiet-0", [] { return scenes::quiet_world(); }, window},
        {"quiet-120", [] { return stepped(scenes::quiet_world(), 120); }, window},
        {"busy-0", [] { return scenes::busy_world(0); }, window},
        {"busy-17", [] { return scenes::busy_world(17); }, window},
        {"busy-45", [] { return scenes::busy_world(45); }, window},
        // The arena frame alone, finished, with the debug rows, a tooltip and the items button pressed.
        {"busy-hud-30",
         [] {
             world::World w = scenes::busy_world(30);
             w.profile.options.paused = true;
             return w;
         },
         [](paint::View& v, const world::World& w) {
             v.debug = true;
             paint::Frame f = v.scene(w, 0, hot::Hot{hot::Kind::ItemsButton}, true);
             paint::View::finish(v.shadow, f.pixels, paint::ARENA_W, w.position.corner, w.profile.options.opacity);
             v.debug = false;
             return f;
         }},
    };
    return list;
}

class GoldenFrames : public ::testing::TestWithParam<std::size_t> {
protected:
    static void SetUpTestSuite() {
        auto loaded = art::load(fs::path(TAVVIK_SOURCE_DIR) / "assets");
        ASSERT_TRUE(loaded.has_value()) << loaded.error();
        view = new paint::View(paint::View::create(std::move(*loaded)));
    }
    static void TearDownTestSuite() {
        delete view;
        view = nullptr;
    }
    static paint::View* view;
};
paint::View* GoldenFrames::view = nullptr;

TEST_P(GoldenFrames, MatchTheCommittedPictures) {
    ASSERT_NE(view, nullptr);
    const Golden& g = goldens()[GetParam()];
    SCOPED_TRACE(g.name);
    const world::World w = g.world();
    const paint::Frame frame = g.paint(*view, w);
    const std::int64_t width = frame.pixels.size() == paint::WINDOW_BYTES ? paint::WINDOW_W : paint::ARENA_W;
    const std::int64_t height = static_cast<std::int64_t>(frame.pixels.size() / 4) / width;
    const fs::path file = GOLDEN / (std::string(g.name) + ".png");

    const char* regen = std::getenv("TAVVIK_REGEN_GOLDEN");
    if (regen != nullptr && std::string(regen) == "1") {
        const auto written = png::write_rgba(file, frame.pixels, width, height);
        ASSERT_TRUE(written.has_value()) << written.error();
        GTEST_SKIP() << "regenerated " << file.string();
    }

    const auto want = art::read_rgba(file);
    ASSERT_TRUE(want.has_value()) << want.error() << " (regenerate: TAVVIK_REGEN_GOLDEN=1 test_app_paint_view_golden)";
    ASSERT_EQ(want->width, width);
    ASSERT_EQ(want->height, height);
    std::size_t differ = 0, first = 0;
    for (std::size_t i = 0; i < frame.pixels.size(); i += 4)
        if (!std::equal(frame.pixels.begin() + i, frame.pixels.begin() + i + 4, want->pixels.begin() + i) && differ++ == 0)
            first = i / 4;
    if (differ != 0) {
        const fs::path got = fs::current_path() / ("golden-" + std::string(g.name) + ".png");
        (void)png::write_rgba(got, frame.pixels, width, height);
        ADD_FAILURE() << differ << " pixels differ, the first at (" << first % width << ", " << first / width
                      << "); the frame drawn is in " << got.string();
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, GoldenFrames, ::testing::Range<std::size_t>(0, 6),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string name = goldens()[info.param].name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
