// `--editor-shot` with the default script, through the game executable: its sixteen screenshots, the
// drawing GIF (read by an independent decoder), the printed lines, and the shipped assets untouched.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/dev/dev_files.hpp"
#include "tests/app/dev/gif_reader.hpp"
#include "tests/app/dev/shot_runs.hpp"
#include "tests/support/files.hpp"

namespace {

namespace fs = std::filesystem;

TEST(EditorShotRun, DefaultScript) {
    test_support::TempDir t;
    shot_runs::Sandbox box(t.path());
    const auto before = dev_files::tree(shot_runs::shipped());
    const fs::path out = t.path() / "shots" / "shot";
    const test_support::Run r = box.run(out);
    ASSERT_EQ(r.code, 0) << r.err;

    const std::vector<std::string> names = {
        "01-karakter-editor.png",   "02-getekend-live-preview.png", "03-lopen-handen-omhoog.png",
        "04-combo.png",             "05-gegevens.png",              "06-volgorde-stages.png",
        "07-niet-opgeslagen.png",   "08-nieuw-karakter.png",        "09-nieuw-gegevens.png",
        "10-nieuw-ingevuld.png",    "11-nieuw-volgorde.png",        "12-nieuw-blanco-preview.png",
        "13-opslaan-bevestigen.png", "14-opgeslagen.png",           "15-stage-editor.png",
        "16-stage-getekend.png",
    };
    EXPECT_EQ(shot_runs::pngs_in(out), names);
    for (const std::string& n : names) shot_runs::expect_shot(out / n);

    const gif_reader::Gif g = gif_reader::read(out / "demo-tekenen.gif");
    ASSERT_TRUE(g.ok) << g.error;
    EXPECT_EQ(g.width, 720);
    EXPECT_EQ(g.height, 420);
    EXPECT_EQ(g.loop, 0);
    ASSERT_EQ(g.frames.size(), 118u);
    for (const gif_reader::Frame& f : g.frames) {
        EXPECT_EQ(f.delay, 4);
        EXPECT_EQ(f.width, 720);
        EXPECT_EQ(f.height, 420);
    }
    // The drawing shows: the first frame differs from the last of the stroke.
    EXPECT_NE(g.frames[0].indices, g.frames[27].indices);

    const std::vector<fs::path> scratch = box.temp_folders("tavvik-editor-shot-");
    ASSERT_EQ(scratch.size(), 1u);
    std::vector<std::string> lines = {"scratch assets: " + test_support::utf8(scratch[0])};
    for (const std::string& p : shot_runs::expected_paths(out, names)) lines.push_back(p);
    lines.push_back("written to scratch assets only: " + test_support::utf8(scratch[0]));
    EXPECT_EQ(dev_files::lines_of(r.out), lines);
    // The new character is saved into the scratch copy on a tier no shipped type holds (a clash would
    // leave the save refused and the last chapters showing the refusal).
    EXPECT_TRUE(fs::exists(scratch[0] / "enemies" / "pirate.nota"));
    EXPECT_TRUE(fs::exists(scratch[0] / "characters" / "pirate_male" / "atlas.png"));

    EXPECT_TRUE(dev_files::tree(shot_runs::shipped()) == before) << "the shipped assets changed";
}

}  // namespace
