// The character editor's small texts and comparisons: stage runs, the derived-values line, the first stage
// whose roster changes, clipping to a width, and the blank body.
#include <gtest/gtest.h>

#include <vector>

#include "app/content/chars.hpp"
#include "app/toolkit/canvas.hpp"

using campaign::EnemyDef;

TEST(CharTexts, StageRunsJoinConsecutiveStagesAndMarkTheEndOfTheRange) {
    struct Case {
        std::vector<std::uint32_t> stages;
        const char* want;
    };
    const Case cases[] = {
        {{}, "geen"},
        {{5}, "5"},
        {{200}, "200+"},
        {{1, 2, 3, 7}, "1-3, 7"},
        {{12, 199, 200}, "12, 199-200+"},
        {{4, 6, 8}, "4, 6, 8"},
        {{198, 199, 200, 201}, "198-201+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(editor::chars::spans_text(c.stages), c.want);
    }
}

TEST(CharTexts, TheDerivedLineNamesWhatTheGameWorksOutFromTheTier) {
    EnemyDef d = EnemyDef::from_tier("x", 3);
    d.stats.max_hp = 120.0f;
    d.stats.max_stamina = 1.5f;
    d.stats.attack = 1.25f;
    d.stats.speed = 0.5f;
    d.min_stage = 7;
    EXPECT_EQ(editor::chars::derived_summary(d),
              "Uit tier 3 rekent het spel: vanaf stage 7, HP 120, conditie 1.5, aanval 1.25, snelheid 0.50");
}

TEST(CharTexts, TheFirstChangedStageComparesRostersWithTheirTiers) {
    std::vector<EnemyDef> old_defs;
    for (std::uint32_t t = 1; t <= 6; ++t) old_defs.push_back(EnemyDef::from_tier("e" + std::to_string(t), t));
    EXPECT_EQ(editor::chars::first_changed_stage(old_defs, old_defs), std::nullopt);

    // The tier of a type that stage 1 sends: the pairs carry the tier, so stage 1 differs.
    std::vector<EnemyDef> retiered = old_defs;
    ASSERT_EQ(retiered[0].min_stage, 1u);
    retiered[0].tier = 9;  // still sent from stage 1 on
    EXPECT_EQ(editor::chars::first_changed_stage(old_defs, retiered), 1u);

    // A new type of the next tier changes the roster from its first stage on, not before.
    std::vector<EnemyDef> grown = old_defs;
    grown.push_back(EnemyDef::from_tier("e7", 7));
    const auto s = editor::chars::first_changed_stage(old_defs, grown);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(*s, grown.back().min_stage);
    EXPECT_GT(*s, 1u);
}

TEST(CharTexts, ClippingCutsWholeCharactersUntilTheTextFits) {
    using editor::ui::text_width;
    struct Case {
        const char* text;
        std::int32_t width;
        const char* want;
    };
    const Case cases[] = {
        {"abc", text_width("abc"), "abc"},
        {"abc", text_width("abc") - 1, "ab"},
        {"abc", 0, ""},
        {"abc", -3, ""},
        {"ab\xC3\xA9", text_width("ab\xC3\xA9") - 1, "ab"},  // a wide character goes whole
        {"ab\xC3\xA9", text_width("ab\xC3\xA9"), "ab\xC3\xA9"},
        {"", 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string got = editor::chars::clip_text(c.text, c.width);
        EXPECT_EQ(got, c.want);
        EXPECT_LE(editor::ui::text_width(got), std::max(c.width, 0));
    }
}

TEST(CharTexts, TheBlankBodyTurnsClothesAndNearWhiteIntoOpaqueSkin) {
    struct Case {
        std::array<std::uint8_t, 4> in, want;
    };
    const Case cases[] = {
        {{200, 40, 40, 128}, {228, 192, 148, 255}},   // dark red: the dark tone
        {{210, 89, 89, 255}, {236, 199, 154, 255}},   // middle red
        {{255, 0, 0, 255}, {248, 210, 163, 255}},     // bright red: the light tone
        {{250, 250, 250, 255}, {248, 210, 163, 255}}, // near white
        {{240, 250, 250, 255}, {240, 250, 250, 255}}, // not quite
        {{120, 40, 40, 255}, {120, 40, 40, 255}},     // too dark for clothes
        {{150, 90, 40, 255}, {150, 90, 40, 255}},     // too green
        {{255, 0, 0, 0}, {255, 0, 0, 0}},             // transparent stays
    };
    art::Image img;
    img.width = static_cast<std::int32_t>(std::size(cases));
    img.height = 1;
    for (const Case& c : cases) img.pixels.insert(img.pixels.end(), c.in.begin(), c.in.end());
    const art::Image out = editor::chars::blank_base(img);
    ASSERT_EQ(out.width, img.width);
    ASSERT_EQ(out.height, 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ((std::array<std::uint8_t, 4>{out.pixels[4 * i], out.pixels[4 * i + 1], out.pixels[4 * i + 2],
                                                out.pixels[4 * i + 3]}),
                  cases[i].want);
    }
}
