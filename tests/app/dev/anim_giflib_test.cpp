// `--anim` end to end: the real executable on the shipped assets, with the combos filtered to a few and
// one clip sheet, read back with giflib (the blocks of every file, the pixels of one) and our PNG reader: every file the command writes, the sizes,
// frame counts, delays and loop of its GIFs, the sheets' sizes from the frame counts, the report's
// lines, and the first frame of a move against the same frame painted here.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sim/anim/rig.hpp"
#include "app/dev/preview.hpp"
#include "sim/catalog/combos.hpp"
#include "tests/app/dev/gif_reader.hpp"
#include "tests/support/env.hpp"
#include "tests/support/files.hpp"
#include "tests/support/shipped.hpp"
#include "tests/support/tavvik_exe.hpp"

namespace {

namespace fs = std::filesystem;

std::pair<std::uint32_t, std::uint32_t> png_size(const fs::path& p) {
    // The size from the header (IHDR right after the signature), checked to be a PNG file.
    const std::string b = test_support::read_all(p);
    if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || b.compare(12, 4, "IHDR") != 0) return {0, 0};
    const auto be32 = [&](std::size_t at) {
        return std::uint32_t{static_cast<unsigned char>(b[at])} << 24 | std::uint32_t{static_cast<unsigned char>(b[at + 1])} << 16 |
               std::uint32_t{static_cast<unsigned char>(b[at + 2])} << 8 | std::uint32_t{static_cast<unsigned char>(b[at + 3])};
    };
    return {be32(16), be32(20)};
}

std::pair<std::uint32_t, std::uint32_t> sheet_size(std::size_t cells, std::uint32_t cw, std::uint32_t ch) {
    const std::size_t n = std::max<std::size_t>(cells, 1);
    const std::size_t c = std::min<std::size_t>(n, 4);
    return {static_cast<std::uint32_t>(c * (cw + 2)), static_cast<std::uint32_t>((n + c - 1) / c * (ch + 2))};
}

void expect_gif(const gif_reader::Gif& g, int w, int h, int delay) {
    ASSERT_TRUE(g.ok) << g.error;
    EXPECT_EQ(g.width, w);
    EXPECT_EQ(g.height, h);
    EXPECT_EQ(g.loop, std::optional<int>(0));
    for (const gif_reader::Frame& f : g.frames) {
        ASSERT_EQ(f.width, w);
        ASSERT_EQ(f.height, h);
        ASSERT_EQ(f.delay, delay);
        ASSERT_LE(f.palette_size, 256);
        ASSERT_FALSE(f.transparent.has_value());
    }
}

// One run of the command, shared by the tests of this file (it takes seconds).
class AnimCommand : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new test_support::TempDir;
        test_support::EnvGuard env;
        env.set("TAVVIK_ASSETS", test_support::utf8(fs::path(TAVVIK_SOURCE_DIR) / "assets"));
        env.set("APPDATA", test_support::utf8(dir->path() / "appdata"));
        env.set("TAVVIK_PREVIEW_ONLY", "one_two");
        env.set("TAVVIK_CLIP", "jab");
        env.set("TAVVIK_FRAMES", std::nullopt);
        env.set("TAVVIK_ONLY", std::nullopt);
        run = new test_support::Run(test_support::run_tavvik({"--anim", test_support::utf8(dir->path() / "anim")}, 240));
    }
    static void TearDownTestSuite() {
        delete run;
        delete dir;
    }
    void SetUp() override {
        ASSERT_EQ(run->code, 0) << run->err;
    }
    static fs::path out() { return dir->path() / "anim"; }

    static test_support::TempDir* dir;
    static test_support::Run* run;
};
test_support::TempDir* AnimCommand::dir = nullptr;
test_support::Run* AnimCommand::run = nullptr;

TEST_F(AnimCommand, WritesEveryMoveAndTheFilteredCombosWithTheirReport) {
    EXPECT_EQ(run->out, "");
    const fs::path out = AnimCommand::out();

    // The files: one GIF and sheet per move and previewed combo, stance, fight, the one clip sheet,
    // the report; nothing else.
    std::set<std::string> want = {"fight.gif", "report.txt", "stance.gif", "stance.png", "sheets"};
    std::set<std::string> want_sheets = {"clip_jab.png"};
    std::vector<std::string> report_lines;
    for (const moves::MoveId m : moves::ALL) {
        want.insert("move_" + std::string(moves::clip(m)) + ".gif");
        want_sheets.insert("move_" + std::string(moves::clip(m)) + ".png");
    }
    std::vector<std::pair<std::string, const combos::ComboDef*>> previewed;
    const auto list = combos::catalog();
    for (std::size_t k = 0; k < list.size(); ++k) {
        const std::string name = preview::combo_preview_name(k + 1, list[k].name);
        if (name.find("one_two") == std::string::npos) continue;
        previewed.emplace_back(name, &list[k]);
        want.insert("combo_" + name + ".gif");
        want_sheets.insert("combo_" + name + ".png");
    }
    ASSERT_FALSE(previewed.empty());
    const std::vector<std::string> names = test_support::names_in(out);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), want);
    const std::vector<std::string> sheets = test_support::names_in(out / "sheets");
    EXPECT_EQ(std::set<std::string>(sheets.begin(), sheets.end()), want_sheets);

    // Every move and combo GIF: 432 x 324, delay 3, endless; its sheet holds one cell per frame.
    std::vector<std::string> lines;
    std::istringstream report(test_support::read_all(out / "report.txt"));
    for (std::string line; std::getline(report, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), moves::MOVE_COUNT + previewed.size());
    for (std::size_t i = 0; i < moves::MOVE_COUNT; ++i) {
        const std::string clip(moves::clip(moves::ALL[i]));
        SCOPED_TRACE(clip);
        EXPECT_EQ(lines[i].rfind(clip + ": hits ", 0), 0u) << lines[i];
        const gif_reader::Gif g = gif_reader::scan(out / ("move_" + clip + ".gif"));
        expect_gif(g, 432, 324, 3);
        EXPECT_GE(g.frames.size(), 24u);
        EXPECT_LE(g.frames.size(), preview::MAX_STRING_STEPS);
        EXPECT_EQ(png_size(out / "sheets" / ("move_" + clip + ".png")), sheet_size(g.frames.size(), 288, 216));
    }
    for (std::size_t i = 0; i < previewed.size(); ++i) {
        const auto& [name, combo] = previewed[i];
        SCOPED_TRACE(name);
        const std::string head = combo->name + ": hits ";
        ASSERT_EQ(lines[moves::MOVE_COUNT + i].rfind(head, 0), 0u) << lines[moves::MOVE_COUNT + i];
        EXPECT_EQ(lines[moves::MOVE_COUNT + i].substr(lines[moves::MOVE_COUNT + i].find('/')),
                  "/" + std::to_string(combo->moves.size()));
        const gif_reader::Gif g = gif_reader::scan(out / ("combo_" + name + ".gif"));
        expect_gif(g, 432, 324, 3);
        EXPECT_EQ(png_size(out / "sheets" / ("combo_" + name + ".png")), sheet_size(g.frames.size(), 288, 216));
    }

    const gif_reader::Gif stance = gif_reader::scan(out / "stance.gif");
    expect_gif(stance, 600, 168, 3);
    EXPECT_EQ(stance.frames.size(), 245u);
    EXPECT_EQ(png_size(out / "stance.png"), (std::pair<std::uint32_t, std::uint32_t>{2408, 3230}));
    const gif_reader::Gif fight = gif_reader::scan(out / "fight.gif");
    expect_gif(fight, 700, 360, 2);
    EXPECT_EQ(fight.frames.size(), 720u);
    EXPECT_EQ(png_size(out / "sheets" / "clip_jab.png").first, 960u);

    // The jab's first frame is the duel one step on, as painted here, within the quantiser's error.
    paint::View view = paint::View::create(test_support::shipped_assets());
    const float gap = std::clamp(moves::reach(rig::move_def(moves::MoveId::Jab)) - 6.0f, 14.0f, 30.0f);
    world::World w = preview::duel(gap);
    w.fighters[1].hp = w.fighters[1].stats.max_hp = 10000.0f;
    w.forced[0] = fighter::Input{};
    w.forced[0]->attack = moves::MoveId::Jab;
    (void)w.step();
    const preview::Pixels want_px =
        preview::crop_frame_wh(preview::arena_frame(view, w), preview::Crop{40, 32, 72, 54, 6}, 175, 90);
    const gif_reader::Gif jab = gif_reader::read(out / "move_jab.gif");
    ASSERT_TRUE(jab.ok && !jab.frames.empty());
    EXPECT_LT(gif_reader::mean_error(jab.frames[0], want_px), 3.0);
    EXPECT_LE(gif_reader::max_error(jab.frames[0], want_px), 64);
}

// The report's hits of a move ("{clip}: hits {n}"); none when the line is missing.
std::optional<std::uint64_t> move_hits(const std::vector<std::string>& lines, std::string_view clip) {
    const std::string head = std::string(clip) + ": hits ";
    for (const std::string& line : lines)
        if (line.rfind(head, 0) == 0) return std::stoull(line.substr(head.size()));
    return std::nullopt;
}

// Whether two decoded frames show the same pixels.
bool same_picture(const gif_reader::Frame& a, const gif_reader::Frame& b) {
    if (a.indices.size() != b.indices.size()) return false;
    for (std::size_t p = 0; p < a.indices.size(); ++p)
        if (!std::equal(gif_reader::colour(a, p), gif_reader::colour(a, p) + 3, gif_reader::colour(b, p))) return false;
    return true;
}

TEST_F(AnimCommand, EveryWeaponGunAndThrowMovePlaysWithItsItemAndCountsItsHits) {
    std::vector<std::string> lines;
    std::istringstream report(test_support::read_all(out() / "report.txt"));
    for (std::string line; std::getline(report, line);) lines.push_back(line);

    std::size_t checked = 0;
    for (const moves::MoveId m : moves::ALL) {
        if (!moves::is_weapon(m) && !moves::is_gun(m) && !moves::is_throw(m)) continue;
        const std::string clip(moves::clip(m));
        SCOPED_TRACE(clip);
        ++checked;
        const std::optional<std::uint64_t> hits = move_hits(lines, clip);
        ASSERT_TRUE(hits.has_value());
        EXPECT_GT(*hits, 0u);

        // The move began and ended: the recording stopped after its quiet steps, well before the limit
        // that a move never begun runs to.
        const gif_reader::Gif g = gif_reader::read(out() / ("move_" + clip + ".gif"));
        ASSERT_TRUE(g.ok) << g.error;
        EXPECT_LT(g.frames.size(), preview::MAX_STRING_STEPS / 2);
        // Its active part moves: the frames from just before the first active frame to just after the
        // last are not all one picture. (Frame k of the GIF is the world after step k + 1; the move is
        // asked for, or begun, before the first step.)
        const moves::MoveDef d = rig::move_def(m);
        const std::size_t first = d.startup > 0 ? d.startup - 1u : 0u;
        const std::size_t last = std::min<std::size_t>(d.startup + d.active, g.frames.size() - 1);
        ASSERT_LT(first, last);
        bool moves_on = false;
        for (std::size_t k = first + 1; k <= last && !moves_on; ++k) moves_on = !same_picture(g.frames[first], g.frames[k]);
        EXPECT_TRUE(moves_on) << "frames " << first << " to " << last << " are one picture";
    }
    EXPECT_GT(checked, 40u);
    // The air kick, begun from a hop of its own, lands too.
    EXPECT_GT(move_hits(lines, "air_kick").value_or(0), 0u);
}

}  // namespace
