// `--punch-reach` and `--punch-reach-w` end to end: the comparison GIFs with their screens, frame counts
// and delays (giflib), the frame sheet, the measurement text and the weight table with their headers,
// standard output equal to the files, and the same bytes on a second run.
#include <gtest/gtest.h>

#include <regex>

#include "tests/app/dev/dev_files.hpp"
#include "tests/app/dev/gif_reader.hpp"

namespace {

namespace fs = std::filesystem;
using dev_files::Size;

// The first line of the measurement text in both modes, compared letter for letter, so a change of
// wording in the program has to be made here too.
const char* HEADER =
    "frame move f | fist x links -> rechts (veld-px, rechterrand vuist; links = oud / keys) | reach w (nieuwe modus)";

// The measurement text: its tick lines (checked) and the GIF lines at its end.
std::size_t tick_lines(const std::vector<std::string>& lines) {
    // One row holds the tick, the move and its frame (dashes while standing), the fist's x before
    // and after with a signed difference, and two values with two decimals.
    const std::regex tick(" *\\d+ +(-|[A-Za-z]+) +(-|\\d+) \\| -?\\d+ -> -?\\d+ \\([+-]\\d+\\) \\| b \\d+\\.\\d\\d f \\d+\\.\\d\\d");
    std::size_t n = 0;
    while (n + 1 < lines.size() && std::regex_match(lines[n + 1], tick)) ++n;
    // Counting starts after the header and ends at the first line of another form, so a malformed
    // row shows up as a wrong total in the caller.
    return n;
}

// The last frame stays for 80 hundredths of a second before the loop starts again; the others use
// the given delay. The count is asserted because the loop indexes by it. A failed assert leaves
// only this function, and the caller goes on to the next GIF.
void expect_gif(const fs::path& p, int h, std::size_t frames, int delay) {
    SCOPED_TRACE(p.filename().string());
    const gif_reader::Gif g = gif_reader::scan(p);
    ASSERT_TRUE(g.ok) << g.error;
    EXPECT_EQ(g.width, 924);
    EXPECT_EQ(g.height, h);
    EXPECT_EQ(g.loop, std::optional<int>(0));
    ASSERT_EQ(g.frames.size(), frames);
    for (std::size_t i = 0; i < frames; ++i) EXPECT_EQ(g.frames[i].delay, i + 1 == frames ? 80 : delay) << i;
}

TEST(PunchReach, ComparisonGifsSheetAndMeasurements) {
    test_support::TempDir dir;
    dev_files::Runner runner(dir.path());
    const fs::path out = dir.path() / "reach";
    const test_support::Run run = runner.run("--punch-reach", out);
    ASSERT_EQ(run.code, 0) << run.err;
    const auto files = dev_files::tree(out);
    // Text order puts one-two-oud.gif before one-two.gif, since a dash sorts before a dot.
    EXPECT_EQ(dev_files::names(files), (std::vector<std::string>{"frames-nieuw.png", "metingen.txt", "one-two-oud.gif",
                                                                 "one-two.gif", "vergelijk-echt.gif", "vergelijk-hitbox.gif",
                                                                 "vergelijk.gif"}));
    const std::string text = files.at("metingen.txt");
    EXPECT_EQ(run.out, text);
    const std::vector<std::string> lines = dev_files::lines_of(text);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], HEADER);
    const std::size_t n = tick_lines(lines);
    EXPECT_GE(n, 6u + 11u);
    // One header, n ticks and a line for each of the five GIFs.
    EXPECT_EQ(lines.size(), 1 + n + 5);
    // The standing ticks come first, then the jab.
    EXPECT_EQ(lines[1].rfind("   0     -  - | ", 0), 0u) << lines[1];
    EXPECT_NE(text.find(" Jab "), std::string::npos);
    EXPECT_NE(text.find(" Cross "), std::string::npos);
    // The real-time comparison shows every third tick, rounded up: 17 ticks give (17 + 2) / 3 = 6
    // frames, for ticks 0, 3 and so on to 15.
    const std::size_t third = (n + 2) / 3;
    EXPECT_EQ(lines[1 + n], "one-two.gif: " + std::to_string(n) + " frames");
    EXPECT_EQ(lines[4 + n], "vergelijk-echt.gif: " + std::to_string(third) + " frames");
    expect_gif(out / "one-two.gif", 470, n, 7);
    expect_gif(out / "one-two-oud.gif", 470, n, 7);
    // Two rows of 470 with a gap of 4 make 944; the GIFs with one row are 470 high. All are two
    // cells wide, 2 * 460 + 4 = 924.
    expect_gif(out / "vergelijk.gif", 944, n, 7);
    expect_gif(out / "vergelijk-echt.gif", 944, third, 5);
    expect_gif(out / "vergelijk-hitbox.gif", 470, n, 7);
    // Eight cells to a row: 8 * 460 + 7 * 4 = 3708. Each row adds 474, less the gap after the last
    // one, so 17 ticks in 3 rows would be 1418 high.
    EXPECT_EQ(dev_files::png_size(out / "frames-nieuw.png"),
              (Size{3708, static_cast<std::uint32_t>((n + 7) / 8 * 474 - 4)}));

    // Writes into the same folder again, so it also shows that existing files are replaced and
    // none are added.
    ASSERT_EQ(runner.run("--punch-reach", out).code, 0);
    EXPECT_TRUE(dev_files::tree(out) == files) << "a second run wrote other bytes";
}

TEST(PunchReach, WithTheWeightTable) {
    test_support::TempDir dir;
    dev_files::Runner runner(dir.path());
    const fs::path out = dir.path() / "reach-w";
    // Given together, --punch-reach-w wins.
    const test_support::Run run = test_support::run_tavvik(
        {"--punch-reach", test_support::utf8(dir.path() / "plain"), "--punch-reach-w", test_support::utf8(out)}, 200);
    ASSERT_EQ(run.code, 0) << run.err;
    // The option that loses must not even make its folder.
    EXPECT_FALSE(fs::exists(dir.path() / "plain"));
    const auto files = dev_files::tree(out);
    EXPECT_EQ(dev_files::names(files), (std::vector<std::string>{"w2-frames-nieuw.png", "w2-metingen.txt", "w2-tabel.txt",
                                                                 "w2-vergelijk-echt.gif", "w2-vergelijk-hitbox.gif",
                                                                 "w2-vergelijk.gif"}));
    const std::string metingen = files.at("w2-metingen.txt"), tabel = files.at("w2-tabel.txt");
    // Measurements first, then the table, with nothing printed between or after.
    EXPECT_EQ(run.out, metingen + tabel);
    EXPECT_EQ(dev_files::lines_of(metingen)[0], HEADER);
    const std::vector<std::string> lines = dev_files::lines_of(tabel);
    ASSERT_GT(lines.size(), 5u);
    EXPECT_EQ(lines[0],
              "Vuistweg = hoe ver de vuist (zonder rek) is van opwind (0) naar volle reik (1) en terug; w-keys = gewicht uit "
              "de clip-keys; w-vuist = gewicht gekoppeld aan de vuist.");
    const std::regex heading("(Jab|Cross|BodyHook|Heavy) \\(startup \\d+, active \\d+\\)");
    // The w-keys column may hold a dash instead of a number; the other two weights may not.
    const std::regex row(" {0,4}\\d+ \\| +-?\\d+ -> +-?\\d+ \\([+-]\\d+\\) \\| +(\\d+\\.\\d\\d|-) \\| +\\d+\\.\\d\\d \\| +\\d+\\.\\d\\d");
    std::vector<std::string> headings;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        if (std::regex_match(lines[i], heading)) {
            headings.push_back(lines[i].substr(0, lines[i].find(' ')));
            ASSERT_LT(i + 1, lines.size());
            // Steps on to the column titles, which must follow each heading directly, so that they
            // are not tested as a row. The assert above keeps this step inside the list.
            EXPECT_EQ(lines[++i], "frame | vuist-x zonder -> met rek | vuistweg | w-keys | w-vuist");
            continue;
        }
        EXPECT_TRUE(std::regex_match(lines[i], row)) << lines[i];
    }
    // Each move has exactly one block, in this order.
    EXPECT_EQ(headings, (std::vector<std::string>{"Jab", "Cross", "BodyHook", "Heavy"}));

    ASSERT_EQ(runner.run("--punch-reach-w", out).code, 0);
    EXPECT_TRUE(dev_files::tree(out) == files) << "a second run wrote other bytes";
}

}  // namespace
