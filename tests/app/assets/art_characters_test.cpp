// Character layouts, sprites cut along them, characters from atlases and dressed characters.
#include <gtest/gtest.h>

#include <string>

#include "app/assets/art.hpp"
#include "embedded.hpp"
#include "tests/support/asset_tree.hpp"
#include "tests/support/files.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::solid;

// Builds a part without a tip. The pivots use the same atlas pixels as the rectangle, and they
// come as a list, not a map, so a test can give one name twice.
art::PartDef part(std::string id, art::Rect rect, std::vector<rig::Pivot> pivots) {
    art::PartDef p;
    p.id = std::move(id);
    p.rect = rect;
    p.pivots = std::move(pivots);
    return p;
}

TEST(Layout, TheHumanoidLayoutReadsBackWithItsTips) {
    test_support::TempDir dir;
    // The loader takes a path, so the embedded layout is first written out as a file.
    dir.write("layout.nota", std::string(embedded::layout_humanoid_nota()));
    const auto layout = art::load_layout(dir.path() / "layout.nota");
    ASSERT_TRUE(layout) << layout.error();
    EXPECT_EQ(layout->atlas_size, std::make_pair(36, 21));
    std::vector<std::string> ids;
    for (const art::PartDef& p : layout->parts) {
        ids.push_back(p.id);
        // Just the two outer limb parts carry a tip, a name with a number. A tip on any other part
        // fails here, with the part's id in the message.
        if (p.id == "forearm") EXPECT_EQ(p.tip, (art::Tip{"wrist", 3}));
        else if (p.id == "lower_leg") EXPECT_EQ(p.tip, (art::Tip{"ankle", 4}));
        else EXPECT_EQ(p.tip, std::nullopt) << p.id;
    }
    // The parts must keep this order: the next check takes the torso by its index 1, and cutting
    // reports the first part that does not fit.
    EXPECT_EQ(ids, (std::vector<std::string>{"head", "torso", "upper_arm", "forearm", "upper_leg", "lower_leg"}));
    EXPECT_EQ(layout->parts[1].rect, (art::Rect{12, 2, 10, 13}));

    // Every sprite cut along it has its rectangle's size, pivots inside.
    const auto c = art::character_from_atlas("x", solid(36, 21, 0xFFFFFFFF), layout->parts, 0);
    // This also covers the pivots: one outside its part would make the cut fail, so success on an
    // atlas of exactly 36x21 means that every rectangle and pivot fits.
    ASSERT_TRUE(c) << c.error();
    for (const art::PartDef& p : layout->parts) {
        const art::Sprite& s = c->sprites.at(p.id);
        EXPECT_EQ(std::make_pair(s.image.width, s.image.height), std::make_pair(p.rect.w, p.rect.h)) << p.id;
    }
    // Sprite pivots count from the part's own corner, not from the atlas corner.
    EXPECT_EQ(c->sprites.at("head").pivots.at("neck"), (art::Point{4, 10}));
    EXPECT_EQ(c->sprites.at("forearm").tip, (art::Tip{"wrist", 3}));
}

TEST(Layout, AFileThatDoesNotReadGivesItsPathAndTheReason) {
    test_support::TempDir dir;
    const struct {
        const char* rule;
        const char* text;  // none: no file
        const char* error;
    } cases[] = {
        {"no file", nullptr, ""},
        {"no atlas size", "(parts: [])", "missing field `atlas_size`"},
        {"a part without rect", "(atlas_size: (1, 1), parts: [(id: \"head\", pivots: [])])", "missing field `rect`"},
        {"text after the record", "(atlas_size: (1, 1), parts: []) []", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        // The counter gives each case its own path, so no case can read a file that an earlier one
        // left behind.
        const fs::path path = dir.path() / ("layout" + std::to_string(n++) + ".nota");
        // The directory helper takes a name relative to itself, hence the bare filename here and
        // the full path for the loader. A null text leaves the path without a file.
        if (c.text) dir.write(art::path_text(path.filename()), c.text);
        const auto layout = art::load_layout(path);
        ASSERT_FALSE(layout);
        // Failing to open and failing to parse both put the path first, so the message alone tells
        // which layout is bad.
        EXPECT_TRUE(layout.error().starts_with(art::path_text(path) + ": ")) << layout.error();
        EXPECT_NE(layout.error().find(c.error), std::string::npos) << layout.error();
    }
    // A part without tip has none; an extra field anywhere is skipped.
    dir.write("extra.nota", "LayoutFile(id: \"x\", atlas_size: (2, 2), parts: [PartDef(id: \"a\", rect: (0, 0, 1, 1), "
                            "pivots: [], colour: 3)])");
    // The text also puts record names before the parentheses, where the cases above write them
    // bare; both forms must read. The unknown fields sit at both levels, id in the layout and
    // colour in the part.
    const auto layout = art::load_layout(dir.path() / "extra.nota");
    ASSERT_TRUE(layout) << layout.error();
    EXPECT_EQ(layout->parts.at(0).tip, std::nullopt);
}

TEST(Sprite, PivotsBecomeRelativeAndMustLieOnTheImage) {
    struct Case {
        const char* rule;
        art::Point at;  // in atlas pixels; the part's rectangle is (1, 0, 11, 12)
        std::string error;
    };
    // The part starts at x 1, so atlas x 11 becomes 10, the last of 11 columns, while 12 becomes
    // 11 and is refused. The last case takes the smallest 32-bit integer: minus 1 it no longer
    // fits in 32 bits, so the subtraction needs a wider type to report -2147483649.
    const Case cases[] = {
        {"the top-left pixel", {1, 0}, ""},
        {"the bottom-right pixel", {11, 11}, ""},
        {"on the right edge line", {12, 0}, "pivot p (11, 0) outside head (11x12)"},
        {"on the bottom edge line", {5, 12}, "pivot p (4, 12) outside head (11x12)"},
        {"left of the part", {0, 3}, "pivot p (-1, 3) outside head (11x12)"},
        {"far off without wrapping", {-2147483647 - 1, 0}, "pivot p (-2147483649, 0) outside head (11x12)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // The image passed in is already the cut part, 11x12, and not the whole atlas.
        const auto s = art::sprite_from(solid(11, 12, 0), part("head", {1, 0, 11, 12}, {{"p", c.at}}), 1, 0);
        if (c.error.empty()) {
            ASSERT_TRUE(s) << s.error();
            // Only x shifts, because the rectangle starts at y 0.
            EXPECT_EQ(s->pivots.at("p"), (art::Point{c.at.x - 1, c.at.y}));
        } else {
            ASSERT_FALSE(s);
            EXPECT_EQ(s.error(), c.error);
        }
    }
    // A name given twice keeps its last point.
    const auto twice = art::sprite_from(solid(11, 12, 0), part("head", {1, 0, 11, 12}, {{"p", {2, 2}}, {"p", {3, 4}}}), 1, 0);
    ASSERT_TRUE(twice) << twice.error();
    // The second point (3, 4) less the corner (1, 0) gives (2, 4); keeping the first would give
    // (1, 2).
    EXPECT_EQ(twice->pivots.at("p"), (art::Point{2, 4}));
}

TEST(CharacterFromAtlas, CutsEveryPartAndHoldsTheLyingSinkAtZero) {
    // Three parts share two ids. The second "a" covers columns 1 to 3 of row 1, which just fits
    // the 4x2 atlas, and its width of 3 tells it from the first, which is 2 wide.
    const std::vector<art::PartDef> parts = {part("a", {0, 0, 2, 2}, {}), part("b", {2, 0, 2, 2}, {}),
                                             part("a", {1, 1, 3, 1}, {})};
    const auto c = art::character_from_atlas("x", solid(4, 2, 0xFF00FF00), parts, -3);
    ASSERT_TRUE(c) << c.error();
    EXPECT_EQ(c->id, "x");
    // A negative sink of -3 is raised to 0, while the positive 2 below passes unchanged.
    EXPECT_EQ(c->lying_sink, 0);
    EXPECT_EQ(c->sprites.size(), 2u);
    EXPECT_EQ(c->sprites.at("a").image.width, 3);  // the later part of an id
    EXPECT_EQ(art::character_from_atlas("x", solid(4, 2, 0), parts, 2)->lying_sink, 2);

    // The humanoid layout on an atlas too narrow: the first part that does not fit is reported.
    test_support::TempDir dir;
    dir.write("layout.nota", std::string(embedded::layout_humanoid_nota()));
    const auto humanoid = art::load_layout(dir.path() / "layout.nota");
    ASSERT_TRUE(humanoid) << humanoid.error();
    const auto cut = art::character_from_atlas("x", solid(30, 21, 0), humanoid->parts, 0);
    ASSERT_FALSE(cut);
    // The head and the torso still fit, as the torso ends at 12 + 10 = 22. This crop would end at
    // 29 + 5 = 34, past the width of 30. The message gives the rectangle and the atlas size but no
    // part id.
    EXPECT_EQ(cut.error(), "crop 29,2 5x7 outside 30x21");
}

TEST(Dress, TheBodyWearsTheHeadsHeadAndLyingSink) {
    // The colour marks where a sprite came from, so comparing sprites shows which character
    // supplied each part.
    const auto sprite = [](std::uint32_t colour) { return art::Sprite{solid(1, 1, colour), {}, std::nullopt}; };
    // Both characters have a head and a torso, all in different colours, and different sinks, so a
    // value taken from the wrong side shows up.
    const art::Character body{"enemy3", {{"head", sprite(1)}, {"torso", sprite(2)}}, 4};
    const art::Character head{"player_male", {{"head", sprite(3)}, {"torso", sprite(4)}}, 1};
    const art::Character dressed = art::dress(body, head);
    // The id joins body and head with an @, the body first.
    EXPECT_EQ(dressed.id, "enemy3@player_male");
    EXPECT_EQ(dressed.sprites.at("head"), sprite(3));
    EXPECT_EQ(dressed.sprites.at("torso"), sprite(2));
    // The sink follows the head character, 1 here, even though the body has its own 4.
    EXPECT_EQ(dressed.lying_sink, 1);

    // A head character without a head: the body keeps its own; a body without one gets it.
    const art::Character headless{"h", {{"torso", sprite(4)}}, 0};
    // The same headless character serves first as the head and then as the body, so dressing must
    // cope with a missing head on either side.
    EXPECT_EQ(art::dress(body, headless).sprites.at("head"), sprite(1));
    EXPECT_EQ(art::dress(headless, head).sprites.at("head"), sprite(3));
}

}  // namespace
