// The weapon dumps end to end: `--dump-melee` and `--dump-swords2`, their files in order of the item
// catalog's combos, the printed line of every combo close-up, the sizes and frame counts (giflib).
#include <gtest/gtest.h>

#include <set>

#include "app/dev/dump.hpp"
#include "sim/tables/items.hpp"
#include "tests/app/dev/dev_files.hpp"
#include "tests/app/dev/gif_reader.hpp"

namespace {

namespace fs = std::filesystem;
using dev_files::Size;
using items::ItemKind;

// Builds the list as the command prints it, such as "[SwordSlash, SwordThrust]"; an empty list
// gives "[]". The std::string on the right is what makes + join text, as the separator is a plain
// char pointer.
std::string move_list(std::span<const moves::MoveId> list) {
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + std::string(moves::name(list[i]));
    return out + "]";
}

// The combo close-ups of the kinds: their file names, and the printed lines in order.
void expect_combos(const fs::path& out, std::span<const ItemKind> kinds, int width, std::vector<std::string>& lines,
                   std::set<std::string>& files) {
    // The lines are appended in the order of kinds and, within a kind, of its combos, and the
    // caller compares them in order with the output. So kinds must stand in the order in which the
    // command prints them.
    for (const ItemKind k : kinds) {
        const auto list = items::combos(k);
        for (std::size_t i = 0; i < list.size(); ++i) {
            // Combos count from 1 in the file names, so the first one of WarAxe is
            // war-axe-combo1.gif.
            const std::string file = std::string(dump::file_word(k)) + "-combo" + std::to_string(i + 1) + ".gif";
            SCOPED_TRACE(file);
            // Noted before the GIF is read. One that does not read leaves the helper at the ASSERT
            // below, and any names after it are then missing from both lists, so the caller's
            // comparisons fail as well.
            files.insert(file);
            lines.push_back(file + ": " + move_list(list[i]));
            const gif_reader::Gif g = gif_reader::scan(out / file);
            ASSERT_TRUE(g.ok) << g.error;
            EXPECT_EQ(g.width, width);
            EXPECT_EQ(g.height, 224);
            EXPECT_EQ(g.loop, std::optional<int>(0));
            // 12 idle steps before the first move; the file ends 51 steps after the last move began.
            EXPECT_GE(g.frames.size(), 12u + 52u);
            // The least length is 64 frames: 12 idle, the one where the last move begins and the
            // 51 after it. So here every step is a frame, unlike the arena GIFs with one for two
            // steps. At the delay of 3 the limit of 600 is 18 seconds.
            EXPECT_LE(g.frames.size(), 600u);
            for (const auto& f : g.frames) ASSERT_EQ(f.delay, 3);
        }
    }
}

TEST(WeaponDumps, Melee) {
    test_support::TempDir dir;
    dev_files::Runner runner(dir.path());
    const fs::path out = dir.path() / "melee";
    const test_support::Run run = runner.run("--dump-melee", out);
    ASSERT_EQ(run.code, 0) << run.err;
    std::set<std::string> files = {"stances.png"};
    for (const char* s : {"fists", "sword", "saber", "pistol", "rifle", "throw", "knife", "chucks"})
        files.insert(std::string("stance-") + s + ".gif");
    std::vector<std::string> lines;
    static constexpr ItemKind KINDS[] = {ItemKind::Stick,       ItemKind::Bat,   ItemKind::IronSword, ItemKind::DiamondSword,
                                         ItemKind::Brightsaber, ItemKind::Knife, ItemKind::Nunchucks};
    expect_combos(out, KINDS, 400, lines, files);
    EXPECT_EQ(dev_files::lines_of(run.out), lines);
    // The other expected lines are computed with items::combos and dump::file_word; this one is
    // written out, so it holds the format and one combo fixed whatever those return.
    EXPECT_EQ(lines.front(), "stick-combo1.gif: [SwordSlash, SwordThrust]");
    const auto got = dev_files::names(dev_files::tree(out));
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), files);
    // One column of 240 pixels for each of the eight stances named above.
    EXPECT_EQ(dev_files::png_size(out / "stances.png"), (Size{1920, 276}));
}

TEST(WeaponDumps, Swords2) {
    test_support::TempDir dir;
    dev_files::Runner runner(dir.path());
    const fs::path out = dir.path() / "swords";
    const test_support::Run run = runner.run("--dump-swords2", out);
    ASSERT_EQ(run.code, 0) << run.err;
    std::set<std::string> files;
    std::vector<std::string> lines;
    static constexpr ItemKind KINDS[] = {ItemKind::MagicSword, ItemKind::BrightsaberPlus, ItemKind::BrightsaberPlus2,
                                         ItemKind::LongStick,  ItemKind::WarAxe,          ItemKind::BrightsaberPlus3,
                                         ItemKind::Spear,      ItemKind::Halberd,         ItemKind::Zweihander};
    // These close-ups are 600 wide against 400 in the melee dump; the height of 224 is the same
    // for both.
    expect_combos(out, KINDS, 600, lines, files);
    // These four are announced by their bare names, after all the combos, so they join both the
    // lines and the files.
    for (const char* f : {"magic-sword-wave-air.gif", "magic-sword-wave-hit.gif", "potion-to-head-right.gif",
                          "potion-to-head-left.gif"}) {
        lines.push_back(f);
        files.insert(f);
    }
    // Compared before the files below are added: the stamina GIFs and the stills are written
    // without a printed line.
    EXPECT_EQ(dev_files::lines_of(run.out), lines);

    struct Gif {
        const char* file;
        int w, h;
        std::size_t frames;
    };
    for (const Gif& g : {Gif{"magic-sword-wave-air.gif", 600, 224, 80}, Gif{"magic-sword-wave-hit.gif", 600, 224, 80},
                         Gif{"potion-to-head-right.gif", 520, 280, 60}, Gif{"potion-to-head-left.gif", 520, 280, 60},
                         Gif{"stamina-lock.gif", 360, 240, 420}, Gif{"stamina-panting.gif", 240, 200, 90}}) {
        SCOPED_TRACE(g.file);
        // The first four names are in the set already; inserting them again changes nothing.
        files.insert(g.file);
        const gif_reader::Gif r = gif_reader::scan(out / g.file);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.width, g.w);
        EXPECT_EQ(r.height, g.h);
        EXPECT_EQ(r.frames.size(), g.frames);
    }
    struct Still {
        const char* file;
        Size size;
    };
    for (const Still& s : {Still{"stats-en.png", {525, 270}}, Still{"stats-nl.png", {525, 270}}, Still{"stats-ru.png", {525, 270}},
                           Still{"stats-ja.png", {525, 270}}, Still{"items-panel.png", {525, 270}},
                           Still{"items-panel-zweihander.png", {525, 270}}, Still{"stamina-line.png", {320, 352}},
                           Still{"stamina-locked-on.png", {320, 352}}, Still{"stamina-locked-off.png", {320, 352}},
                           Still{"shadows-bottom-right.png", {525, 270}}, Still{"shadows-bottom-right-zoom.png", {480, 400}},
                           Still{"shadows-top-left.png", {525, 270}}, Still{"shadows-top-left-zoom.png", {480, 400}}}) {
        files.insert(s.file);
        EXPECT_EQ(dev_files::png_size(out / s.file), s.size) << s.file;
    }
    // By now files holds the names from the combos and from both tables, so a missing or an extra
    // file fails.
    const auto got = dev_files::names(dev_files::tree(out));
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), files);
    // The locked stamina stills differ only by the blink of the world's tick.
    EXPECT_NE(test_support::read_all(out / "stamina-locked-on.png"), test_support::read_all(out / "stamina-locked-off.png"));
}

}  // namespace
