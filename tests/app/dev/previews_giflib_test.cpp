// The preview sheets end to end: `--weapon-frames`, `--grenade-frames`, `--tricky-sheets`,
// `--glow-sheets`, `--gem-sheets` and `--ki-gifs` through the real executable: their files, sizes, GIF
// frames (giflib), printed lines, and the same bytes on a second run.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "tests/app/dev/dev_files.hpp"
#include "tests/app/dev/gif_reader.hpp"

namespace {

namespace fs = std::filesystem;
using dev_files::Dumped;
using dev_files::Size;
using dev_files::twice;

// Reads a GIF and checks what its frames have in common. Delays count hundredths of a second, so 3
// means 30 ms, and a loop count of 0 repeats for ever; a file without a loop count fails, because
// an empty optional is not 0. The checks don't stop the test, so the caller gets the result even
// after a failure and must judge the frame count itself.
gif_reader::Gif gif_of(const fs::path& p, int w, int h, int delay) {
    gif_reader::Gif g = gif_reader::scan(p);
    EXPECT_TRUE(g.ok) << p << ": " << g.error;
    EXPECT_EQ(g.width, w) << p;
    EXPECT_EQ(g.height, h) << p;
    EXPECT_EQ(g.loop, std::optional<int>(0)) << p;
    for (const auto& f : g.frames) EXPECT_EQ(f.delay, delay) << p;
    return g;
}

// The folder must be declared before the runner, since members are built in order and the runner
// takes the folder's path.
class Previews : public ::testing::Test {
protected:
    test_support::TempDir dir;
    dev_files::Runner runner{dir.path()};
};

TEST_F(Previews, WeaponSheets) {
    const fs::path out = dir.path() / "weapons";
    const Dumped d = twice(runner, "--weapon-frames", out);
    // The sizes follow from rows and cells. A weapon sheet has 208 pixels a row: the 5 rows of the
    // war axe make 1040, the 8 of the zweihander 1664. The facing and two-handed sheets have two
    // rows of 408 and cells 504 wide, so 7 cells make 3528 and 12 make 6048. A new move or pose
    // changes these numbers.
    const std::vector<std::pair<std::string, Size>> sheets = {
        {"war-axe.png", {12096, 1040}},   {"long-stick.png", {10080, 1040}}, {"spear.png", {9408, 1248}},
        {"halberd.png", {10752, 1248}},   {"zweihander.png", {17472, 1664}}, {"brightsaber-plus3.png", {12096, 1040}},
        {"halberd-facing.png", {3528, 816}}, {"twohand-zweihander.png", {6048, 816}}, {"twohand-spear.png", {3024, 816}},
        {"twohand-halberd.png", {3024, 816}}, {"twohand-war-axe.png", {3024, 816}}, {"twohand-long-stick.png", {3528, 816}},
        {"twohand-brightsaber-plus3.png", {3528, 816}}, {"twohand-idle-spear.png", {2016, 816}},
        {"twohand-idle-halberd.png", {2016, 816}}, {"twohand-idle-long-stick.png", {2016, 816}},
        {"twohand-idle-zweihander.png", {2016, 816}}};
    // These two files depend on how the throw goes, so they have no fixed size in the table and
    // are looked at further down.
    std::set<std::string> want = {"spear-throw.gif", "spear-throw-sheet.png"};
    for (const auto& [name, size] : sheets) {
        want.insert(name);
        EXPECT_EQ(dev_files::png_size(out / name), size) << name;
    }
    const auto got = dev_files::names(d.files);
    // Comparing whole sets catches a file too many as well as one missing.
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), want);

    std::vector<std::string> lines = dev_files::lines_of(d.run.out);
    // The checks below use fixed positions, so the count has to stop the test when it is wrong.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "war-axe.png: 5 rows (stances, then [AxeSwing, AxeHook, AxeCleave, AxeWhirl])");
    EXPECT_EQ(lines[4],
              "zweihander.png: 8 rows (stances, then [ZweiSlash, ZweiBackhand, ZweiCleave, ZweiSpin, ZweiHalfJab, "
              "ZweiHalfStab, ZweiHalfThrust])");
    EXPECT_EQ(lines[6], "halberd-facing.png: right and left, 7 cells each");
    EXPECT_EQ(lines[7], "twohand-zweihander.png: right and left, 12 cells each");
    EXPECT_EQ(lines[11], "twohand-long-stick.png: right and left, 7 cells each");
    EXPECT_EQ(lines[12], "twohand-brightsaber-plus3.png and twohand-idle-*.png");
    std::smatch m;
    // Only the form of this line is fixed: the throw may start and land at any tick, or not at
    // all.
    ASSERT_TRUE(std::regex_match(lines[13], m,
                                 std::regex("spear throw: started (Some\\((\\d+)\\)|None), landed (Some\\(\\d+\\)|None), "
                                            "enemy alive (true|false)")))
        << lines[13];
    const gif_reader::Gif g = gif_of(out / "spear-throw.gif", 440, 248, 3);
    const Size sheet = dev_files::png_size(out / "spear-throw-sheet.png");
    // One cell for every second recorded frame, four to a row, cells of 440 x 248 plus the white strips.
    const std::size_t cells = std::max<std::size_t>((g.frames.size() + 1) / 2, 1);
    // With 5 frames there are 3 cells, so the sheet is 3 * 442 = 1326 wide; from 4 cells on it
    // stays at 1768. The lower limit of 1 above is there because a sheet without cells still has
    // the width of one.
    EXPECT_EQ(sheet.first, std::min<std::size_t>(cells, 4) * 442);
}

TEST_F(Previews, Grenade) {
    const fs::path out = dir.path() / "grenade";
    const Dumped d = twice(runner, "--grenade-frames", out);
    EXPECT_EQ(dev_files::names(d.files), (std::vector<std::string>{"grenade.gif", "grenade_blast.png", "grenade_blast_sheet.png"}));
    const gif_reader::Gif g = gif_of(out / "grenade.gif", 700, 280, 3);
    // The length depends on the fight, so only its limits are checked: more than 8 frames and at
    // most 400.
    EXPECT_GT(g.frames.size(), 8u);
    EXPECT_LE(g.frames.size(), 400u);
    EXPECT_EQ(dev_files::png_size(out / "grenade_blast.png"), (Size{600, 420}));
    // A cell is 350 wide, half of the GIF's 700, plus a strip of 2. The number of columns is left
    // open.
    EXPECT_EQ(dev_files::png_size(out / "grenade_blast_sheet.png").first % 352, 0u);
    const std::vector<std::string> lines = dev_files::lines_of(d.run.out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("grenade: [0-3] of 3 enemies hit"))) << lines[0];
}

TEST_F(Previews, Tricky) {
    const fs::path out = dir.path() / "tricky";
    const Dumped d = twice(runner, "--tricky-sheets", out);
    EXPECT_EQ(d.run.out, "");
    // The place in this list is also the number in the file name, as in
    // pose_enemy8_male_4_getup.png, so the order matters.
    static const char* CLIPS[] = {"idle", "guard", "hit_high", "dead", "getup", "hop_back", "nose_whip"};
    for (const char* who : {"enemy8_male", "enemy8_female"}) {
        for (int i = 0; i < 7; ++i) {
            const std::string name = std::string("pose_") + who + "_" + std::to_string(i) + "_" + CLIPS[i] + ".png";
            EXPECT_EQ(dev_files::png_size(out / name), (Size{240, 300})) << name;
        }
        // The duel stills are numbered from 00 without gaps.
        std::size_t n = 0;
        while (d.files.contains(std::string(who) + "_" + (n < 10 ? "0" : "") + std::to_string(n) + ".png")) ++n;
        EXPECT_GT(n, 0u) << who;
        // The loop above stops at the first missing number, while this counts every still of the
        // fighter. With 00, 01 and 03 they would be 2 and 3, which shows the gap. The pose files
        // begin with "pose_" and are not counted.
        std::size_t all = 0;
        for (const auto& [name, bytes] : d.files)
            if (name.rfind(std::string(who) + "_", 0) == 0) ++all;
        EXPECT_EQ(all, n) << who;
        EXPECT_EQ(dev_files::png_size(out / (std::string(who) + "_00.png")), (Size{420, 240}));
    }
}

TEST_F(Previews, GlowHeldAndFading) {
    const fs::path fade = dir.path() / "fade", held = dir.path() / "held";
    const Dumped a = twice(runner, "--glow-sheets", fade);
    EXPECT_EQ(a.run.out, "");
    // The pattern limits which files may appear but does not ask for all twenty, as a move need
    // not give a still at every one of these frames.
    const std::regex name("(jab|front_kick|cross|roundhouse)_(2|4|6|8|10)\\.png");
    // With no files the loop below would check nothing and pass.
    ASSERT_FALSE(a.files.empty());
    for (const auto& [file, bytes] : a.files) {
        EXPECT_TRUE(std::regex_match(file, name)) << file;
        EXPECT_EQ(dev_files::png_size(fade / file), (Size{48, 48})) << file;
    }
    // Set only after the fading run, which must not see it. The blanks around the 1 also test the
    // trimming.
    runner.env().set("TAVVIK_GLOW_HOLD", " 1 ");
    ASSERT_EQ(runner.run("--glow-sheets", held).code, 0);
    const auto b = dev_files::tree(held);
    // Holding the glow may change the pictures but not which stills are written.
    EXPECT_EQ(dev_files::names(b), dev_files::names(a.files));
    // Held at full strength, the late frames differ from the fading ones.
    EXPECT_NE(b.at("jab_6.png"), a.files.at("jab_6.png"));
}

TEST_F(Previews, GemsAndPiles) {
    const fs::path out = dir.path() / "gems";
    const Dumped d = twice(runner, "--gem-sheets", out);
    // The names are in text order, so pile_170 and pile_300 come before pile_60. The printed lines
    // below go by stage number instead.
    EXPECT_EQ(dev_files::names(d.files), (std::vector<std::string>{"gems.png", "pile_1.png", "pile_170.png", "pile_300.png",
                                                                  "pile_60.png", "tiers-dump.png"}));
    EXPECT_EQ(dev_files::png_size(out / "gems.png"), (Size{2155, 580}));
    // The same size that the kind table has when it is drawn directly.
    EXPECT_EQ(dev_files::png_size(out / "tiers-dump.png"), (Size{392, 168}));
    for (const char* p : {"pile_1.png", "pile_60.png", "pile_170.png", "pile_300.png"})
        EXPECT_EQ(dev_files::png_size(out / p), (Size{633, 405})) << p;
    const std::vector<std::string> lines = dev_files::lines_of(d.run.out);
    ASSERT_EQ(lines.size(), 4u);
    const char* stages[] = {"1", "60", "170", "300"};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(std::string("stage ") + stages[i] + ": \\d+ pieces, carry \\d+")))
            << lines[i];
}

TEST_F(Previews, KiGifs) {
    const fs::path out = dir.path() / "ki";
    const Dumped d = twice(runner, "--ki-gifs", out);
    std::set<std::string> want = {"ki_blast_torso.png"};
    const std::vector<std::string> cases = {"ki_bomb", "spirit_orb_combo", "ki_blast", "ki_barrage", "hamekameha"};
    const std::vector<std::string> lines = dev_files::lines_of(d.run.out);
    // Five cases with two sides each print one line apiece, player before enemy; l walks through
    // them in that order.
    ASSERT_EQ(lines.size(), 10u);
    std::size_t l = 0;
    for (const std::string& c : cases) {
        for (const char* side : {"player", "enemy"}) {
            want.insert(c + "_" + side + ".gif");
            want.insert(c + "_" + side + "_sheet.png");
            const gif_reader::Gif g = gif_of(out / (c + "_" + side + ".gif"), 700, 280, 3);
            EXPECT_LE(g.frames.size(), 400u);
            // Every fourth frame in the sheet: cells of 350 x 140 with their strips.
            const std::size_t cells = (g.frames.size() + 3) / 4;
            // With 5 frames there are 2 cells, giving 704 x 142. At the limit of 400 frames there
            // are 100 cells in 25 rows, giving 1408 x 3550.
            EXPECT_EQ(dev_files::png_size(out / (c + "_" + side + "_sheet.png")),
                      (Size{static_cast<std::uint32_t>(std::min<std::size_t>(cells, 4) * 352),
                            static_cast<std::uint32_t>((cells + 3) / 4 * 142)}));
            // The case name goes into the pattern as it is, which works because it holds only
            // letters and underscores.
            EXPECT_TRUE(std::regex_match(lines[l], std::regex(c + " " + side + ": \\d+/\\d+ moves, \\d+ hits \\[[A-Za-z, ]+\\]")))
                << lines[l];
            ++l;
        }
    }
    // The right side borrows the rest of the line from the line itself, so only the start is
    // compared: the bomb must have begun its one move, whatever it hit.
    EXPECT_EQ(lines[0], "ki_bomb player: 1/1 moves, " + lines[0].substr(lines[0].find(", ") + 2));
    const auto got = dev_files::names(d.files);
    // Checked last, when the loop has added the GIF and sheet of each case to the set.
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), want);
    EXPECT_EQ(dev_files::png_size(out / "ki_blast_torso.png"), (Size{448, 336}));
}

}  // namespace
