// The menu, enemy and outfit dumps end to end: `--dump-position`, `--dump-prestige`, `--dump-tweaks`
// and `--dump-enemies` with their files, sizes, GIF frame counts (giflib), printed lines, and the same
// bytes on a second run.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "sim/catalog/campaign.hpp"
#include "tests/app/dev/dev_files.hpp"
#include "tests/app/dev/gif_reader.hpp"

namespace {

using dev_files::Dumped;
using dev_files::twice;

namespace fs = std::filesystem;
using dev_files::Size;

// Returns a value, so it cannot use ASSERT, which needs a void function: a GIF that does not read
// is recorded as a failure, and the size of its frame list is still returned.
std::size_t frames_of(const fs::path& p) {
    const gif_reader::Gif g = gif_reader::scan(p);
    EXPECT_TRUE(g.ok) << p << ": " << g.error;
    EXPECT_EQ(g.loop, std::optional<int>(0)) << p;
    return g.frames.size();
}

class MenuDumps : public ::testing::Test {
protected:
    // dir must stay declared before runner: members are built in this order, and runner takes its
    // path from dir. They are destroyed the other way round, so dir outlives runner.
    test_support::TempDir dir;
    dev_files::Runner runner{dir.path()};
};

TEST_F(MenuDumps, Position) {
    const fs::path out = dir.path() / "position";
    const Dumped d = twice(runner, "--dump-position", out);
    // Compared as a list, so it must be in the byte order of the map's keys: '-' sorts before '.',
    // which puts shadow-50-zoom.png ahead of shadow-50.png.
    const std::vector<std::string> want = {"menu-en.png", "menu-ja.png", "menu-nl.png", "position-custom-en.png",
                                           "position-custom-ja.png", "position-custom-nl.png", "position-en.png",
                                           "position-ja.png", "position-nl.png", "shadow-50-zoom.png", "shadow-50.png"};
    EXPECT_EQ(dev_files::names(d.files), want);
    for (const auto& name : want)
        EXPECT_EQ(dev_files::png_size(out / name), (name == "shadow-50-zoom.png" ? Size{540, 288} : Size{525, 270})) << name;
    // The whole output is this one line, with the folder as it was passed in.
    EXPECT_EQ(dev_files::lines_of(d.run.out), std::vector<std::string>{"position stills in " + test_support::utf8(out)});
}

TEST_F(MenuDumps, Prestige) {
    const fs::path out = dir.path() / "prestige";
    const Dumped d = twice(runner, "--dump-prestige", out);
    std::set<std::string> want = {"floor-stage9.png", "floor-stage12.png", "floor-star-hover.png", "floor-buttons-zoom.png",
                                  "modal-hover-yes.png", "after-prestige.png"};
    for (const char* code : {"en", "nl", "de", "fr", "ja", "zh", "ko", "pl", "ru", "es"})
        want.insert(std::string("modal-") + code + ".png");
    const auto got = dev_files::names(d.files);
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), want);
    for (const auto& name : want)
        EXPECT_EQ(dev_files::png_size(out / name), (name == "floor-buttons-zoom.png" ? Size{480, 80} : Size{525, 270})) << name;
    EXPECT_EQ(dev_files::lines_of(d.run.out), std::vector<std::string>{"prestige stills in " + test_support::utf8(out)});
}

TEST_F(MenuDumps, Tweaks) {
    const fs::path out = dir.path() / "tweaks";
    const Dumped d = twice(runner, "--dump-tweaks", out);
    // Up to three armed-enemy GIFs, each announced with its seed; their stages and kinds all differ.
    const std::vector<std::string> lines = dev_files::lines_of(d.run.out);
    // No line at all passes too; the loop below then adds nothing to the wanted files.
    EXPECT_LE(lines.size(), 3u);
    // Group 1 is the file name, 2 the stage, 3 the kind and 4 the seed. The match covers the whole
    // line, and a kind is lower-case letters and digits without a hyphen.
    const std::regex line("(armed-enemy-stage(4|7|10|14|18)-([a-z0-9]+)\\.gif): seed ([0-9]+)");
    std::set<std::string> stages, kinds, want = {"idle-facing-left.gif", "idle-facing-right.gif", "stats-en.png",
                                                  "pool-15.png", "stats-nl.png", "stats-ru.png", "stats-ja.png"};
    for (const std::string& l : lines) {
        std::smatch m;
        // The groups are used below, so a line that does not match must end the test here.
        ASSERT_TRUE(std::regex_match(l, m, line)) << l;
        // The wanted files grow by what was printed: a GIF announced but not written fails the
        // comparison below, and so does one written but not announced.
        want.insert(m[1]);
        // insert gives second = false for a value already in the set, so a repeated stage or kind
        // fails.
        EXPECT_TRUE(stages.insert(m[2]).second) << l;
        EXPECT_TRUE(kinds.insert(m[3]).second) << l;
        EXPECT_EQ(frames_of(out / std::string(m[1])), 450u);
    }
    const auto got = dev_files::names(d.files);
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), want);
    EXPECT_EQ(frames_of(out / "idle-facing-left.gif"), 120u);
    EXPECT_EQ(frames_of(out / "idle-facing-right.gif"), 120u);
    for (const char* s : {"stats-en.png", "pool-15.png", "stats-nl.png", "stats-ru.png", "stats-ja.png"})
        EXPECT_EQ(dev_files::png_size(out / s), (Size{525, 270})) << s;
}

TEST_F(MenuDumps, Enemies) {
    const fs::path out = dir.path() / "enemies";
    const Dumped d = twice(runner, "--dump-enemies", out);
    EXPECT_EQ(d.run.out, "");
    // Byte order again, so enemy10 comes before enemy4: '1' is less than '4'.
    const std::vector<std::string> want = {"enemy10-fight.gif", "enemy4-fight.gif", "enemy5-fight.gif",
                                           "enemy7-fight.gif", "enemy8-fight.gif", "floor-buttons-zoom.png",
                                           "floor-buttons.png", "lineup.png", "strength-glow.gif"};
    EXPECT_EQ(dev_files::names(d.files), want);
    // The width follows the catalogue, one column of 168 pixels for each enemy definition: 10
    // definitions would give 1680.
    const std::size_t types = campaign::EnemyCatalog::load().defs.size();
    EXPECT_EQ(dev_files::png_size(out / "lineup.png"), (Size{static_cast<std::uint32_t>(168 * types), 480}));
    EXPECT_EQ(dev_files::png_size(out / "floor-buttons.png"), (Size{525, 270}));
    EXPECT_EQ(dev_files::png_size(out / "floor-buttons-zoom.png"), (Size{500, 160}));
    for (const char* g : {"enemy4-fight.gif", "enemy5-fight.gif", "enemy7-fight.gif", "enemy8-fight.gif", "enemy10-fight.gif"})
        EXPECT_EQ(frames_of(out / g), 240u) << g;
    EXPECT_EQ(frames_of(out / "strength-glow.gif"), 150u);
}

}  // namespace
