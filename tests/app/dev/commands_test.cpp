// The developer commands run by the real executable on the shipped assets into a temporary folder: the
// order of precedence, the prefixed errors and exit codes, and the pose and ground sheets with their
// file names, sizes and same bytes on a second run. (The GIF-writing commands are read back with giflib
// in anim_giflib_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <thread>
#include <cstdint>
#include <optional>
#include <span>
#include <filesystem>
#include <string>
#include <vector>

#include "app/assets/png.hpp"
#include "app/dev/commands.hpp"
#include "app/dev/outfile.hpp"
#include "app/dev/preview.hpp"
#include "app/dev/scenes.hpp"
#include "app/paint/view.hpp"
#include "app/platform/files.hpp"
#include "sim/world/world_state.hpp"
#include "tests/support/env.hpp"
#include "tests/support/files.hpp"
#include "tests/support/full_disk.hpp"
#include "tests/support/shipped.hpp"
#include "tests/support/tavvik_exe.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::EnvGuard;
using test_support::TempDir;
using test_support::FullAt;

std::string path_arg(const fs::path& p) { return test_support::utf8(p); }

// Width and height of a PNG file; (0, 0) when it does not read.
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

// Every file under a folder with its content, by relative path.
std::vector<std::pair<std::string, std::string>> tree(const fs::path& dir) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out.emplace_back(test_support::utf8(fs::relative(e.path(), dir)), test_support::read_all(e.path()));
    std::sort(out.begin(), out.end());
    return out;
}

// A test of the commands: the assets of this source tree, no save file of the user touched.
class Commands : public ::testing::Test {
protected:
    void SetUp() override {
        env.set("TAVVIK_ASSETS", path_arg(fs::path(TAVVIK_SOURCE_DIR) / "assets"));
        env.set("APPDATA", path_arg(dir.path() / "appdata"));
        for (const char* name : {"TAVVIK_CLIP", "TAVVIK_FRAMES", "TAVVIK_ONLY", "TAVVIK_PREVIEW_ONLY",
                                 "TAVVIK_GROUND_FROM", "TAVVIK_GROUND_TO"})
            env.set(name, std::nullopt);
    }
    EnvGuard env;
    TempDir dir;
};

TEST_F(Commands, PoseSheetsOfOneClipAtChosenTimes) {
    env.set("TAVVIK_CLIP", "jab");
    env.set("TAVVIK_FRAMES", "0, 5,x,10");
    const fs::path out = dir.path() / "a" / "b";
    const test_support::Run run = test_support::run_tavvik({"--anim-sheets", path_arg(out)});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(test_support::names_in(out), std::vector<std::string>{"clip_jab.png"});
    EXPECT_EQ(png_size(out / "clip_jab.png"), (std::pair<std::uint32_t, std::uint32_t>{960, 228}));

    // Default times: every clip gets its sheet; a second run writes the same bytes.
    env.set("TAVVIK_FRAMES", std::nullopt);
    env.set("TAVVIK_CLIP", "idle");
    const fs::path again = dir.path() / "again";
    ASSERT_EQ(test_support::run_tavvik({"--anim-sheets", path_arg(again)}).code, 0);
    const std::string first = test_support::read_all(again / "clip_idle.png");
    ASSERT_EQ(test_support::run_tavvik({"--anim-sheets", path_arg(again)}).code, 0);
    EXPECT_EQ(test_support::read_all(again / "clip_idle.png"), first);
    EXPECT_EQ(png_size(again / "clip_idle.png").first, 960u);

    // A clip that does not exist writes nothing and succeeds.
    env.set("TAVVIK_CLIP", "no_such_clip");
    const fs::path none = dir.path() / "none";
    ASSERT_EQ(test_support::run_tavvik({"--anim-sheets", path_arg(none)}).code, 0);
    EXPECT_TRUE(test_support::names_in(none).empty());
}

TEST_F(Commands, APoseSheetOfOnePartDrawsThatPartAloneAndAnEmptyNameNone) {
    env.set("TAVVIK_CLIP", "jab");
    const auto sheet = [&](const char* name, std::optional<std::string> only) {
        env.set("TAVVIK_ONLY", only);
        const fs::path out = dir.path() / name;
        const test_support::Run run = test_support::run_tavvik({"--anim-sheets", path_arg(out)});
        EXPECT_EQ(run.code, 0) << run.err;
        return test_support::read_all(out / "clip_jab.png");
    };
    const std::string whole = sheet("whole", std::nullopt);
    const std::string head = sheet("head", std::string("head"));
    const std::string empty = sheet("empty", std::string());
    const std::string no_part = sheet("no_part", std::string("no_such_part"));
    EXPECT_NE(head, whole);
    EXPECT_NE(empty, whole) << "set, even to the empty name, the figure is drawn with that part alone";
    EXPECT_EQ(empty, no_part);
}

TEST_F(Commands, EveryTimeOfTheFramesListGetsItsCellOrTheListIsRefused) {
    const auto times = [](std::size_t n) {
        std::string text;
        for (std::size_t i = 0; i < n; ++i) text += (i ? "," : "") + std::to_string(i % 30);
        return text;
    };
    env.set("TAVVIK_CLIP", "jab");
    // 100 times: 25 rows of 228 pixels.
    env.set("TAVVIK_FRAMES", times(100));
    const fs::path out = dir.path() / "hundred";
    const test_support::Run run = test_support::run_tavvik({"--anim-sheets", path_arg(out)});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(png_size(out / "clip_jab.png"), (std::pair<std::uint32_t, std::uint32_t>{960, 5700}));

    // More than a sheet takes: refused with a message that says so, before anything is written, by
    // both commands that draw pose sheets.
    env.set("TAVVIK_FRAMES", times(600));
    for (const char* option : {"--anim-sheets", "--anim"}) {
        SCOPED_TRACE(option);
        const fs::path none = dir.path() / (std::string("refused") + option);
        const test_support::Run refused = test_support::run_tavvik({option, path_arg(none)});
        EXPECT_EQ(refused.code, 1);
        EXPECT_EQ(test_support::without_cr(refused.err), "anim: TAVVIK_FRAMES lists 600 sample times; a pose sheet takes at most 512\n");
        EXPECT_FALSE(fs::exists(none));
    }
}

// Every entry under a folder (files, folders, links), by its '/'-separated relative path.
std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        std::string rel = path_arg(e.path().lexically_relative(dir));
        std::replace(rel.begin(), rel.end(), '\\', '/');
        out.push_back(rel);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A developer command run in this process as `main` runs it, its standard error caught.
test_support::Run dispatch_here(cli::DevCommand c, const fs::path& out) {
    testing::internal::CaptureStderr();
    const int code = commands::dispatch(c, test_support::shipped_assets(), out);
    return {code, "", testing::internal::GetCapturedStderr()};
}

TEST_F(Commands, AnimEndsAtItsFirstFailedFileAndWritesNothingAfterIt) {
    // The files of --anim in its order: the jab's GIF, its sheet (written on the workers), the cross's
    // GIF, ... A file that cannot be written ends the command there, whichever thread writes it.
    struct Case {
        const char* what;
        const char* broken;   // the file that fails
        bool full_device;     // its writes fail as on a full device (the command run here), else a folder
                              // stands in its way (the command run by the executable)
        std::vector<std::string> left;  // every entry afterwards
        bool no_space;        // the message is the full device's
    };
    const Case cases[] = {
        {"a full device under the first sheet", "sheets/move_jab.png", true,
         {"move_jab.gif", "sheets", "sheets/move_jab.png"}, true},
        {"a folder in the way of the first sheet", "sheets/move_jab.png", false,
         {"move_jab.gif", "sheets", "sheets/move_jab.png"}, false},
        {"a full device under the second GIF", "move_cross.gif", true,
         {"move_cross.gif", "move_jab.gif", "sheets", "sheets/move_jab.png"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path out = dir.path() / c.what;
        test_support::Run run;
        if (c.full_device) {
            FullAt disk(out / c.broken);
            const outfile::UseDisk use(disk);
            run = dispatch_here(cli::DevCommand::Anim, out);
        } else {
            fs::create_directories(out / c.broken);
            run = test_support::run_tavvik({"--anim", path_arg(out)});
        }
        EXPECT_EQ(run.code, 1);
        const std::string err = test_support::without_cr(run.err);
        if (c.no_space) {
            EXPECT_EQ(err, "anim: " + FullAt::no_space() + "\n");
        }
        EXPECT_EQ(err.rfind("anim: ", 0), 0u) << err;
        EXPECT_EQ(err.find(path_arg(out)), std::string::npos) << "no path in the message: " << err;
        EXPECT_EQ(entries(out), c.left);
        // What came before the failure is whole: the GIF ends in its trailer, the sheet is a PNG file of
        // four columns.
        const std::string gif = test_support::read_all(out / "move_jab.gif");
        ASSERT_GT(gif.size(), 6u);
        EXPECT_EQ(gif.substr(0, 6), "GIF89a");
        EXPECT_EQ(gif.back(), ';');
        if (std::string(c.broken) != "sheets/move_jab.png") {
            EXPECT_EQ(png_size(out / "sheets" / "move_jab.png").first, 4u * 290u);
        }
    }
}

// The clip sheets of every clip, in the order of their names: a sheet that cannot be written ends the
// command, with no sheet of a later clip written, whichever worker was at it.
TEST_F(Commands, AnimSheetsOfEveryClipEndAtTheFirstFailedSheet) {
    std::vector<std::string> names;
    for (const auto& [name, clip] : test_support::shipped_assets().clips.clips) names.push_back(name);
    std::sort(names.begin(), names.end());
    ASSERT_GT(names.size(), 4u);
    const fs::path out = dir.path() / "sheets";
    const std::string broken = "clip_" + names[2] + ".png";
    fs::create_directories(out / broken);
    const test_support::Run run = test_support::run_tavvik({"--anim-sheets", path_arg(out)});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(test_support::without_cr(run.err).rfind("anim: ", 0), 0u) << run.err;
    EXPECT_EQ(entries(out), (std::vector<std::string>{"clip_" + names[0] + ".png", "clip_" + names[1] + ".png", broken}));
    for (int i : {0, 1}) EXPECT_EQ(png_size(out / ("clip_" + names[i] + ".png")).first, 960u) << names[i];
}

// Folders with links for the commands: made by ctest before the program runs when TAVVIK_DEV_LINKS
// names them (the Windows build under Wine cannot make a link itself), else made here; none when this
// system lets no link be made. "outside" holds keep.txt; "anim/sheets", "airtight/move_cross.gif" and
// "named" are links to it.
std::optional<fs::path> dev_links(const fs::path& scratch) {
    if (const char* env = std::getenv("TAVVIK_DEV_LINKS"); env && *env) return fs::absolute(env);
    const fs::path base = scratch / "links";
    fs::create_directories(base / "outside");
    fs::create_directories(base / "anim");
    fs::create_directories(base / "airtight");
    test_support::write_plain(base / "outside" / "keep.txt", "keep\n");
    std::error_code ec;
    fs::create_directory_symlink("../outside", base / "anim" / "sheets", ec);
    if (!ec) fs::create_directory_symlink("../outside", base / "airtight" / "move_cross.gif", ec);
    if (!ec) fs::create_directory_symlink("outside", base / "named", ec);
    if (ec) return std::nullopt;
    return base;
}

// Below the folder the developer names nothing is written through a link, which the command refuses
// behind its prefix before the file's first byte; the named folder itself may be a link.
TEST_F(Commands, NothingIsWrittenThroughALinkBelowTheOutputFolder) {
    const std::optional<fs::path> links = dev_links(dir.path());
    if (!links) GTEST_SKIP() << "no links here";
    const fs::path outside = *links / "outside";
    const std::vector<std::string> before = entries(outside);

    const test_support::Run anim = test_support::run_tavvik({"--anim", path_arg(*links / "anim")});
    EXPECT_EQ(anim.code, 1);
    EXPECT_EQ(test_support::without_cr(anim.err), "anim: sheets: sheets is a link\n");
    EXPECT_EQ(test_support::names_in(*links / "anim"), std::vector<std::string>{"sheets"});
    EXPECT_EQ(entries(outside), before);

    env.set("TAVVIK_CLIP", "jab");
    const test_support::Run named = test_support::run_tavvik({"--anim-sheets", path_arg(*links / "named")});
    ASSERT_EQ(named.code, 0) << named.err;
    EXPECT_EQ(png_size(outside / "clip_jab.png").first, 960u);
    EXPECT_EQ(test_support::read_all(outside / "keep.txt"), "keep\n");

#ifndef _WIN32
    // Links to files (Wine shows a Unix link to a file as the file itself): the file's own entry.
    struct Case {
        const char* option;
        const char* clip;
        const char* link;
        const char* message;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"--anim-sheets", "jab", "clip_jab.png", "anim: clip_jab.png: clip_jab.png is a link\n", {"clip_jab.png"}},
        {"--ground-sheets", nullptr, "swap.png", "ground: swap.png: swap.png is a link\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        env.set("TAVVIK_CLIP", c.clip ? std::optional<std::string>(c.clip) : std::nullopt);
        const fs::path out = dir.path() / (std::string("linked") + c.option);
        fs::create_directories(out);
        fs::create_symlink(outside / "keep.txt", out / c.link);
        const test_support::Run run = test_support::run_tavvik({c.option, path_arg(out)});
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(test_support::without_cr(run.err), c.message);
        EXPECT_EQ(test_support::read_all(outside / "keep.txt"), "keep\n");
        if (!c.left.empty()) {
            EXPECT_EQ(test_support::names_in(out), c.left);
        }
    }
    // The ground stills before the refused sheet are written.
    EXPECT_TRUE(fs::exists(dir.path() / "linked--ground-sheets" / "swap_000.png"));
#endif
}

// When a later file fails first and an earlier one after it, the command tells the earlier one's
// failure, not the one it met first: here the cross's GIF is refused at once (a link), while the jab's
// sheet, written on a worker, fails a moment later.
TEST_F(Commands, TheEarliestFailedFileIsTheOneTold) {
    const std::optional<fs::path> links = dev_links(dir.path());
    if (!links) GTEST_SKIP() << "no links here";
    const fs::path out = *links / "airtight";
    for (const std::string& name : test_support::names_in(out))
        if (name != "move_cross.gif") fs::remove_all(out / name);
    const std::vector<std::string> outside = entries(*links / "outside");

    FullAt disk(out / "sheets" / "move_jab.png", std::chrono::milliseconds(1500));
    const outfile::UseDisk use(disk);
    const test_support::Run run = dispatch_here(cli::DevCommand::Anim, out);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(test_support::without_cr(run.err), "anim: " + FullAt::no_space() + "\n");
    // (Listed folder by folder: under Wine a walk of the tree would follow the link.)
    EXPECT_EQ(test_support::names_in(out), (std::vector<std::string>{"move_cross.gif", "move_jab.gif", "sheets"}));
    EXPECT_EQ(test_support::names_in(out / "sheets"), std::vector<std::string>{"move_jab.png"});
    EXPECT_EQ(entries(*links / "outside"), outside);
}

TEST_F(Commands, PrecedenceNotTheOrderOnTheCommandLine) {
    env.set("TAVVIK_CLIP", "idle");
    const fs::path a = dir.path() / "dump", b = dir.path() / "sheets", c = dir.path() / "later";
    // --anim-sheets comes before --dump whatever their order; a later value of an option wins.
    const test_support::Run run = test_support::run_tavvik(
        {"--dump", path_arg(a), "--anim-sheets", path_arg(b), "--anim-sheets", path_arg(c)});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(b));
    EXPECT_EQ(test_support::names_in(c), std::vector<std::string>{"clip_idle.png"});
}

TEST_F(Commands, AFolderUnderAFileFailsWithThePrefixAndExitCode1) {
    dir.write("file", "x");
    struct Case {
        const char* option;
        const char* prefix;
    };
    const Case cases[] = {{"--anim", "anim: "}, {"--anim-sheets", "anim: "}, {"--ground-sheets", "ground: "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        const test_support::Run run = test_support::run_tavvik({c.option, path_arg(dir.path() / "file" / "sub")});
        EXPECT_EQ(run.code, 1);
        const std::string err = test_support::without_cr(run.err);
        EXPECT_EQ(err.rfind(c.prefix, 0), 0u) << err;
        EXPECT_GT(err.size(), std::string(c.prefix).size() + 1) << err;
        EXPECT_EQ(err.back(), '\n');
        EXPECT_EQ(err.find("file"), std::string::npos) << "no path in the message: " << err;
    }
}

TEST_F(Commands, AssetsThatDoNotLoadStopEveryCommand) {
    env.set("TAVVIK_ASSETS", path_arg(dir.path() / "nothing here"));
    const test_support::Run run = test_support::run_tavvik({"--anim-sheets", path_arg(dir.path() / "out")});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(test_support::without_cr(run.err).rfind("assets: ", 0), 0u) << run.err;
    EXPECT_FALSE(fs::exists(dir.path() / "out"));
}

TEST_F(Commands, GroundSheetsStillsAndSheet) {
    env.set("TAVVIK_GROUND_TO", " 3 ");
    const fs::path out = dir.path() / "ground";
    const test_support::Run run = test_support::run_tavvik({"--ground-sheets", path_arg(out)});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const std::vector<std::string> want = {"swap.png",     "swap_000.png", "swap_015.png", "swap_030.png", "swap_045.png",
                                           "swap_060.png", "swap_075.png", "swap_090.png", "swap_105.png", "swap_119.png",
                                           "swap_120.png", "swap_135.png", "swap_150.png"};
    EXPECT_EQ(test_support::names_in(out), want);
    for (std::size_t i = 1; i < want.size(); ++i)
        EXPECT_EQ(png_size(out / want[i]), (std::pair<std::uint32_t, std::uint32_t>{422, 270})) << want[i];
    EXPECT_EQ(png_size(out / "swap.png"), (std::pair<std::uint32_t, std::uint32_t>{1278, 1096}));
    // The change runs: the first and the last still differ; a second run gives the same files.
    EXPECT_NE(test_support::read_all(out / "swap_000.png"), test_support::read_all(out / "swap_150.png"));
    const auto first = tree(out);
    ASSERT_EQ(test_support::run_tavvik({"--ground-sheets", path_arg(out)}).code, 0);
    EXPECT_EQ(tree(out), first);
}

// Pixels of a still (the window enlarged twice) in arena rows [row0, row1) and columns [x0, x1), RGBA.
std::vector<std::uint8_t> arena_band(const png::Decoded& still, std::int32_t x0, std::int32_t x1, std::int32_t row0,
                                     std::int32_t row1) {
    std::vector<std::uint8_t> out;
    for (std::int32_t sy = 2 * (paint::ARENA_Y + row0); sy < 2 * (paint::ARENA_Y + row1); ++sy) {
        const std::size_t at = static_cast<std::size_t>(sy) * still.line_size + 8 * static_cast<std::size_t>(paint::ARENA_X + x0);
        out.insert(out.end(), still.data.begin() + static_cast<std::ptrdiff_t>(at),
                   still.data.begin() + static_cast<std::ptrdiff_t>(at + 8 * static_cast<std::size_t>(x1 - x0)));
    }
    return out;
}

// Pixels of a band that show the bare GIF background: nothing drawn there.
std::size_t bare(const std::vector<std::uint8_t>& band) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 4 <= band.size(); i += 4) n += band[i] == 32 && band[i + 1] == 36 && band[i + 2] == 40 ? 1 : 0;
    return n;
}

TEST_F(Commands, GroundSheetsWithNoChangeAskedForShowOneGroundSetInEveryStill) {
    const auto platforms = world::World::at_stage(5, scenes::plain_profile(1), 4).arena.platforms;
    struct Case {
        const char* name;
        std::optional<std::string> from, to;
    };
    const Case cases[] = {{"neither variable", std::nullopt, std::nullopt}, {"the same set twice", "2", "2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.set("TAVVIK_GROUND_FROM", c.from);
        env.set("TAVVIK_GROUND_TO", c.to);
        const fs::path out = dir.path() / c.name;
        const test_support::Run run = test_support::run_tavvik({"--ground-sheets", path_arg(out)});
        ASSERT_EQ(run.code, 0) << run.err;
        std::vector<png::Decoded> stills;
        for (const std::uint32_t n : preview::GROUND_STILLS) {
            const std::string name = "swap_" + std::string(n < 100 ? "0" : "") + (n < 10 ? "0" : "") + std::to_string(n) + ".png";
            const std::string bytes = test_support::read_all(out / name);
            Result<png::Decoded> still = png::decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
            ASSERT_TRUE(still.has_value()) << name << ": " << still.error();
            ASSERT_EQ(still->width, 422u);
            stills.push_back(std::move(*still));
        }
        for (std::size_t k = 0; k < stills.size(); ++k) {
            SCOPED_TRACE("still " + std::to_string(preview::GROUND_STILLS[k]));
            // The ground strip below its surface, where nothing lying on the ground reaches: the same in
            // every still (a change cross-fades it).
            EXPECT_TRUE(arena_band(stills[k], 0, paint::ARENA_W, 84, paint::ARENA_H) ==
                        arena_band(stills.back(), 0, paint::ARENA_W, 84, paint::ARENA_H));
            // The two rows under each raised platform's surface show the platform in every still, or a coin
            // of the beaten wave flying in front of it (a change sinks the platforms out of sight).
            for (const stage::Platform& p : platforms) {
                if (p.raised == 0) continue;
                const std::int32_t surface = 89 - static_cast<std::int32_t>(std::lround(p.top));
                const auto band = [&](const png::Decoded& still) {
                    return arena_band(still, static_cast<std::int32_t>(p.x0), static_cast<std::int32_t>(p.x1), surface + 1,
                                      surface + 3);
                };
                const std::vector<std::uint8_t> now = band(stills[k]), last = band(stills.back());
                ASSERT_EQ(bare(last), 0u) << "platform " << int(p.id);
                EXPECT_EQ(bare(now), 0u) << "platform " << int(p.id);
            }
        }
    }
}

}  // namespace

namespace {

TEST_F(Commands, PrintedLinesEndInALineFeedAloneOnEveryBuild) {
    // Standard output is binary on Windows too: the same bytes as on Linux, no "\r" added.
    const test_support::Run run = test_support::run_tavvik({"--gem-sheets", path_arg(dir.path() / "gems")});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out.find('\r'), std::string::npos);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 4);
    EXPECT_EQ(run.out.rfind("stage 1: ", 0), 0u) << run.out;
}

}  // namespace
