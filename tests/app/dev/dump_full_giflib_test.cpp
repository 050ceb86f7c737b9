// `--dump` end to end: every file of the full dump and of its item, outfit and platform dumps, their
// sizes and GIF frame counts (giflib reads the GIFs), nothing printed, and the same bytes on a second
// run over the same folder.
#include <gtest/gtest.h>

#include <set>

#include "tests/app/dev/dev_files.hpp"
#include "tests/app/dev/gif_reader.hpp"

namespace {

using dev_files::Size;

// Checks one GIF as a whole: screen size, endless loop (a loop count of 0), number of frames, and
// in each frame the delay, in hundredths of a second, and the full width. The ASSERTs leave this
// helper and not the test, so after one bad file the next ones are still checked. The trace names
// the file, as most calls sit in loops.
void expect_gif(const std::filesystem::path& p, int w, int h, std::size_t frames, int delay) {
    SCOPED_TRACE(p.filename().string());
    const gif_reader::Gif g = gif_reader::scan(p);
    ASSERT_TRUE(g.ok) << g.error;
    EXPECT_EQ(g.width, w);
    EXPECT_EQ(g.height, h);
    EXPECT_EQ(g.loop, std::optional<int>(0));
    EXPECT_EQ(g.frames.size(), frames);
    // ASSERT stops at the first wrong frame, so a GIF of 240 frames with a wrong delay gives one
    // failure and not 240.
    for (const auto& f : g.frames) {
        ASSERT_EQ(f.delay, delay);
        ASSERT_EQ(f.width, w);
        ASSERT_FALSE(f.transparent.has_value());
    }
}

TEST(FullDump, EveryFileSizesFramesAndTheSameBytesAgain) {
    test_support::TempDir dir;
    dev_files::Runner runner(dir.path());
    // The dump folder lies beside the runner's appdata folder, not around it, so anything the
    // program keeps there does not show up in the tree.
    const auto out = dir.path() / "dump";
    const test_support::Run run = runner.run("--dump", out);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const auto files = dev_files::tree(out);

    const std::vector<std::string> stills = {"coins.png", "combos-end.png", "combos-ja.png", "combos-scrolled.png",
                                             "combos.png", "defeat.png", "enemies.png", "female.png", "fight.png",
                                             "flags.png", "menu-zh.png", "menu.png", "shop-ja.png", "shop.png",
                                             "sound.png", "wave.png"};
    // Each name with its number of frames; at the delay of 4 checked below, 80 frames play for 3.2
    // seconds and 240 for 9.6.
    const std::vector<std::pair<std::string, std::size_t>> gifs = {
        {"wave.gif", 80},          {"defeat.gif", 80},      {"fight.gif", 90},         {"fight-superhuman.gif", 240},
        {"fight-energy.gif", 240}, {"recovery.gif", 100},   {"turnaround.gif", 120},   {"coin-burst.gif", 100},
        {"coin-ko-stage1.gif", 150}, {"knockdown.gif", 110}, {"defeat-getup.gif", 111}};
    const std::vector<std::string> item_stills = {"items.png", "items-crowbar.png", "items-scrolled.png",
                                                  "items-affordable-first.png", "items-de.png", "items-ja.png",
                                                  "items-ru.png", "pool.png"};
    const std::vector<std::pair<std::string, std::size_t>> item_gifs = {
        {"potion.gif", 75},        {"stick.gif", 210},         {"bat.gif", 210},         {"crowbar.gif", 210},
        {"iron-sword.gif", 210},   {"diamond-sword.gif", 210}, {"brightsaber.gif", 210}, {"stones.gif", 210},
        {"pistol.gif", 210},       {"rifle.gif", 210},         {"laser-rifle.gif", 210}, {"pickup.gif", 180},
        {"bottle.gif", 300},       {"bottle-broken.gif", 210}, {"bottle-break.gif", 75}, {"knife.gif", 300},
        {"nunchucks.gif", 300},    {"banana.gif", 300},        {"grenade.gif", 300},     {"boomerang.gif", 300},
        {"potions.gif", 210}};
    const std::vector<std::string> stances = {"stance-fists.gif", "stance-sword.gif", "stance-saber.gif",
                                              "stance-pistol.gif", "stance-rifle.gif", "stance-throw.gif",
                                              "stance-knife.gif", "stance-chucks.gif"};

    // The names gather here with their subfolder in front, in the '/' form that dev_files::tree
    // gives. The lists themselves stay without it, since the size checks below build their paths
    // from them.
    std::set<std::string> want = {"getup.png"};
    for (const auto& s : stills) want.insert(s);
    for (const auto& [g, n] : gifs) want.insert(g);
    for (const auto& s : item_stills) want.insert("items/" + s);
    for (const auto& [g, n] : item_gifs) want.insert("items/" + g);
    for (const auto& s : stances) want.insert("items/" + s);
    want.insert("items/stances.png");
    for (const char* o : {"outfits-male.png", "outfits-locked-male.png", "outfits-female.png", "outfits-locked-female.png",
                          "outfits-nl.png", "outfits-ja.png", "outfits-ru.png", "lineup.png", "enemy6-atlases.png",
                          "enemy6-fight-male.gif", "enemy6-fight-female.gif"})
        want.insert(std::string("outfits/") + o);
    for (const char* p : {"platform-jumps.gif", "coin-platform.gif", "low-hp-evade.gif", "draw-order.png"})
        want.insert(std::string("platforms/") + p);
    const std::vector<std::string> got = dev_files::names(files);
    // Equality of the sets works both ways: a missing file fails, and so does an extra one.
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), want);

    // The parentheses around Size{...} keep the macro from splitting its arguments at the comma
    // inside the braces.
    for (const auto& s : stills) EXPECT_EQ(dev_files::png_size(out / s), (Size{525, 270})) << s;
    for (const auto& s : item_stills) EXPECT_EQ(dev_files::png_size(out / "items" / s), (Size{525, 270})) << s;
    for (const auto& [g, n] : gifs) expect_gif(out / g, 525, 270, n, 4);
    for (const auto& [g, n] : item_gifs) expect_gif(out / "items" / g, 525, 270, n, 4);
    for (const auto& s : stances) expect_gif(out / "items" / s, 240, 276, 72, 4);
    // Eight stances, each 240 wide as in its GIF: 8 x 240 = 1920.
    EXPECT_EQ(dev_files::png_size(out / "items" / "stances.png"), (Size{1920, 276}));
    EXPECT_EQ(dev_files::png_size(out / "getup.png"), (Size{960, 3 * 228}));
    expect_gif(out / "outfits" / "enemy6-fight-male.gif", 525, 270, 180, 4);
    expect_gif(out / "platforms" / "low-hp-evade.gif", 525, 270, 180, 4);
    EXPECT_EQ(dev_files::png_size(out / "platforms" / "draw-order.png"), (Size{525, 270}));
    // The trial of the coin GIFs adds 20 steps to the steps it needed: at least 10 frames.
    for (const char* g : {"platform-jumps.gif", "coin-platform.gif"}) {
        // These two have no fixed length, so expect_gif does not fit. With a frame for every
        // second step, 460 frames hold 920 steps: the 20 added ones and at most 900 before them.
        const gif_reader::Gif c = gif_reader::scan(out / "platforms" / g);
        ASSERT_TRUE(c.ok) << c.error;
        EXPECT_GE(c.frames.size(), 10u);
        EXPECT_LE(c.frames.size(), 460u);
    }
    // The width must be a whole number of 168-pixel columns, however many figures there are. A
    // file that is no PNG gives (0, 0), which would pass the remainder check but not the height of
    // 480.
    const Size lineup = dev_files::png_size(out / "outfits" / "lineup.png");
    EXPECT_EQ(lineup.second, 480u);
    EXPECT_EQ(lineup.first % 168, 0u);

    // The folder still holds the first dump, so this also shows that old files are replaced, not
    // added to. EXPECT_TRUE on the compared maps keeps a failure from printing the bytes of the
    // files.
    const test_support::Run again = runner.run("--dump", out);
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_TRUE(dev_files::tree(out) == files) << "a second run wrote other bytes";
}

}  // namespace
