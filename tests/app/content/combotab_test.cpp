// The combos tab driven frame by frame without a window: the list and its buttons, copying, the move
// table's buttons, the picker, the unlock switch of developer mode, the changed mark, the scroll that
// keeps the selection in sight, the empty list, and the save request.
#include <gtest/gtest.h>

#include "app/content/combotab.hpp"
#include "app/toolkit/i18n.hpp"
#include "tests/support/project_copy.hpp"
#include "tests/support/ui_driver.hpp"

namespace {

namespace combotab = editor::combotab;
using editor::combos::ComboEditor;
using editor::EditorEvent;
using moves::MoveId;

struct Tab {
    paint::View view = paint::View::create(art::Assets{});
    ComboEditor ed;
    test_support::UiDriver d;

    explicit Tab(ComboEditor e) : ed(std::move(e)) {}
    static Tab shipped() { return Tab(ComboEditor::open(test_support::shipped_dir(), {}, false).value()); }

    bool frame() {
        return d.frame([&](editor::ui::Ui& u, editor::ui::Canvas& c) { return combotab::frame(ed, u, c, view); });
    }
    bool click(int x, int y) {
        d.click(x, y);
        return frame();
    }
    // Selects a row with the given moves (put at its place) and returns its index.
    std::size_t select_moves(std::vector<MoveId> chain) {
        ed.rows[ed.selected].moves = std::move(chain);
        ed.edited();
        return ed.selected;
    }
};

// The middle of a move-table button of row i: 0 "^", 1 "v", 2 "x".
std::pair<int, int> table_button(std::size_t row, int which) { return {372 + 15 * which + 6, 93 + 11 * static_cast<int>(row) + 4}; }

TEST(CombosTab, CopyingAddsAJabOrDropsTheLastMoveAndMarksTheCopyAsNew) {
    Tab t = Tab::shipped();
    ASSERT_FALSE(t.ed.rows.empty());
    struct Case {
        std::vector<MoveId> moves;
        std::vector<MoveId> want;
    };
    using enum MoveId;
    const Case cases[] = {
        {{Jab, Cross, Heavy}, {Jab, Cross, Heavy, Jab}},
        {{Jab, Jab, Jab, Jab, Cross, Cross, Cross, Heavy}, {Jab, Jab, Jab, Jab, Cross, Cross, Cross}},
    };
    for (const Case& c : cases) {
        t.select_moves(c.moves);
        const std::string want_name = editor::combos::unique_name(t.ed.rows, t.ed.rows[t.ed.selected].name);
        const std::size_t rows = t.ed.rows.size();
        t.click(62 + 28, 304 + 6);
        ASSERT_EQ(t.ed.rows.size(), rows + 1);
        const editor::combos::Item& copy = t.ed.rows[t.ed.selected];
        EXPECT_EQ(copy.moves, c.want);
        EXPECT_EQ(copy.name, want_name);
        EXPECT_FALSE(copy.key.has_value());
        EXPECT_TRUE(t.ed.changed());
    }
    // A copy keeps the power of the row it copies.
    const auto body_shot = std::find_if(t.ed.rows.begin(), t.ed.rows.end(),
                                        [](const editor::combos::Item& r) { return r.name == "Body Shot"; });
    ASSERT_NE(body_shot, t.ed.rows.end());
    const float power = body_shot->power;
    ASSERT_NE(power, 1.0f);
    t.ed.selected = static_cast<std::size_t>(body_shot - t.ed.rows.begin());
    t.click(62 + 28, 304 + 6);
    EXPECT_EQ(t.ed.rows[t.ed.selected].name, "Body Shot 2");
    EXPECT_EQ(t.ed.rows[t.ed.selected].power, power);
}

TEST(CombosTab, TheMoveTableButtonsMoveAndRemoveAndThePickerStopsAtEight) {
    Tab t = Tab::shipped();
    using enum MoveId;
    t.select_moves({Jab, Cross, Heavy});
    auto [vx, vy] = table_button(0, 1);
    t.click(vx, vy);  // "v" on the first move
    EXPECT_EQ(t.ed.rows[t.ed.selected].moves, (std::vector<MoveId>{Cross, Jab, Heavy}));
    auto [ux, uy] = table_button(0, 0);
    t.click(ux, uy);  // "^" on the first move is disabled
    EXPECT_EQ(t.ed.rows[t.ed.selected].moves, (std::vector<MoveId>{Cross, Jab, Heavy}));
    auto [xx, xy] = table_button(2, 2);
    t.click(xx, xy);  // "x" on the last move
    EXPECT_EQ(t.ed.rows[t.ed.selected].moves, (std::vector<MoveId>{Cross, Jab}));

    // The picker's first candidate appended until the combo has 8 moves.
    const MoveId first = editor::combos::usable_moves().front();
    for (int i = 0; i < 8; ++i) t.click(182 + 20, 211 + 1 + 5);
    std::vector<MoveId> want = {Cross, Jab};
    want.resize(8, first);
    EXPECT_EQ(t.ed.rows[t.ed.selected].moves, want);

    // Removing every move leaves an empty combo with a problem.
    for (int i = 0; i < 8; ++i) {
        auto [rx, ry] = table_button(0, 2);
        t.click(rx, ry);
    }
    EXPECT_TRUE(t.ed.rows[t.ed.selected].moves.empty());
    EXPECT_TRUE(t.ed.problem.has_value());
}

TEST(CombosTab, StageAndKopenSwitchTheUnlockInDeveloperMode) {
    Tab t = Tab::shipped();
    t.ed.rows[t.ed.selected].unlock = ::combos::Unlock::buy();
    t.ed.touch(true);
    t.click(297 + 10, 66 + 6);  // "Stage"
    EXPECT_EQ(t.ed.rows[t.ed.selected].unlock, ::combos::Unlock::at_stage(10));
    t.click(253 + 10, 66 + 6);  // "Kopen"
    EXPECT_EQ(t.ed.rows[t.ed.selected].unlock.kind, ::combos::Unlock::Kind::Buy);
}

TEST(CombosTab, TheChangedMarkFollowsTheRowsAndTheListKeepsTheSelectionInSight) {
    Tab t = Tab::shipped();
    t.frame();
    EXPECT_FALSE(t.ed.changed());
    t.click(4 + 28, 304 + 6);  // new
    EXPECT_TRUE(t.ed.changed());
    EXPECT_FALSE(t.ed.rows[t.ed.selected].key.has_value());
    t.click(120 + 28, 304 + 6);  // delete the new one
    EXPECT_FALSE(t.ed.changed());

    if (t.ed.rows.size() > 40) {
        t.ed.selected = 40;
        t.ed.list_scroll = 0;
        t.frame();
        EXPECT_EQ(t.ed.list_scroll, 15u);
        t.ed.selected = 3;
        t.frame();
        EXPECT_EQ(t.ed.list_scroll, 3u);
    }
}

TEST(CombosTab, AtTheLimitsTheButtonsAreDisabled) {
    Tab t = Tab::shipped();
    while (t.ed.rows.size() < editor::combos::MAX_ROWS) t.ed.add_combo();
    t.ed.touch(true);
    t.click(4 + 28, 304 + 6);
    t.click(62 + 28, 304 + 6);
    EXPECT_EQ(t.ed.rows.size(), editor::combos::MAX_ROWS);

    t.ed.rows.resize(1);
    t.ed.selected = 0;
    t.ed.touch(true);
    t.click(120 + 28, 304 + 6);
    EXPECT_EQ(t.ed.rows.size(), 1u);
}

TEST(CombosTab, AnEmptyWorkshopListShowsOnlyTheCountButtonsAndPreview) {
    test_support::TempDir dir{"tavvik_combotab_"};
    Tab t(ComboEditor::open(dir.path(), {}, true).value());
    t.ed.touch(true);
    ASSERT_TRUE(t.ed.rows.empty());
    t.click(62 + 28, 304 + 6);  // copy: nothing to copy
    EXPECT_TRUE(t.ed.rows.empty());
    t.click(432 + 6, 214 + 6);  // "<" of the preview
    t.click(716 - 10, 214 + 6);  // replay
    EXPECT_EQ(t.ed.live.anim, editor::live::Anim::idle());
    t.click(4 + 28, 304 + 6);  // new
    EXPECT_EQ(t.ed.rows.size(), 1u);
}

TEST(CombosTab, SaveIsAskedByTheButtonOrCtrlS) {
    Tab t = Tab::shipped();
    EXPECT_FALSE(t.frame());
    t.d.move(200, 300).key('s');
    EXPECT_FALSE(t.frame());
    t.d.key('s', true);
    EXPECT_TRUE(t.frame());
    EXPECT_TRUE(t.click(716 - 10, 19 + 6));
}

TEST(CombosTab, OnlyCombosWithoutMeleeMovesArePreviewedWide) {
    using enum MoveId;
    struct Case {
        std::vector<MoveId> chain;
        bool ranged;
    };
    const Case cases[] = {
        {{KiBlast}, true},
        {{KiBlast, KiBlast, HopBack}, true},
        {{HopBack}, false},
        {{Jab}, false},
        {{KiBlast, Jab}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chain.size());
        EXPECT_EQ(combotab::previewed_ranged(c.chain), c.ranged);
    }
}

}  // namespace
