// editor::combotab, the combos tab (see combotab.hpp).
//
// Index of this file
//   [SECTION] Helpers
//   [SECTION] List, buttons, name and unlock (left and top)
//   [SECTION] Move table and picker (middle)
//   [SECTION] Preview and summaries (right)
//   [SECTION] The frame

#include "app/content/combotab.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "sim/anim/rig.hpp"
#include "app/content/chars.hpp"
#include "app/toolkit/i18n.hpp"
#include "app/toolkit/panel.hpp"
#include "app/paint/paint.hpp"
#include "sim/base/text.hpp"

namespace editor::combotab {

namespace {

// ---------------------------------------------------------------------------------------------------
// [SECTION] Helpers

constexpr std::uint32_t GREY = ui::TEXT_GREY;
constexpr std::uint32_t WHITE = ui::TEXT;
constexpr std::uint32_t PROBLEM = ui::ERROR_RED;
constexpr std::uint32_t FREE = ui::OK_GREEN;
constexpr std::uint32_t MASTERY = 0xFFFFB07F;
constexpr std::uint32_t ACCENT = ui::ACCENT;
constexpr std::uint32_t STRIPE = 0xFF2E2724;
constexpr std::uint32_t LINE = ui::BORDER;
constexpr std::uint32_t PREVIEW_BACK = ui::PREVIEW_BACK;
constexpr std::uint32_t NOTICE = ui::WARNING_AMBER;

// combo_list scrolls to keep the selection within a window of this many rows. It goes with the
// list box's height of 266 there, so change the two together.
constexpr std::size_t LIST_ROWS = 26;
// move_picker and copy_selected both hold to this limit. In move_table, eight rows of 11 from y 93
// fill up to y 180, just above the line at 183, so a higher limit also needs a new layout.
constexpr std::size_t MAX_MOVES = 8;
// The width of the preview frame, 284; summaries checks a label, two spaces and a value against
// it.
constexpr std::int32_t SUMMARY_ROOM = 284;


std::string num(std::uint64_t v) { return std::to_string(v); }

// The width grows with the label, so a longer translation widens the button and doesn't run over
// its edge. A label 50 wide with min 42 gives 58.
std::int32_t button_width(std::string_view label, std::int32_t min) { return std::max(min, ui::text_width(label) + 8); }

// False for an empty list and for a selection past the end. name_field, unlock_row, move_table and
// move_picker index rows[selected] unchecked, so frame must ask this before it calls them.
bool has_row(const combos::ComboEditor& ed) { return ed.selected < ed.rows.size(); }

// ---------------------------------------------------------------------------------------------------
// [SECTION] List, buttons, name and unlock (left and top)

void combo_list(combos::ComboEditor& ed, ui::Ui& ui, ui::Canvas& c) {
    std::vector<std::string> items;
    items.reserve(ed.rows.size());
    for (std::size_t i = 0; i < ed.rows.size(); ++i) {
        std::string number = std::to_string(i + 1);
        // Pads to three places so that the names line up: 7 becomes two spaces and "7". Numbers
        // from 1000 on just take the room they need.
        if (number.size() < 3) number.insert(0, 3 - number.size(), ' ');
        // A "+" marks a row without a key. Both marks are one character, which keeps the names in
        // step.
        items.push_back(number + " " + (ed.rows[i].key ? " " : "+") + ed.rows[i].name);
    }
    // Runs each frame, so a selection moved by other code (a new, copied or deleted combo) is
    // brought into view too. With scroll 0 and row 30 selected, 30 >= 26 sets the scroll to 30 -
    // 25 = 5, and rows 5 to 30 form the window.
    if (ed.selected < ed.list_scroll) ed.list_scroll = ed.selected;
    if (ed.selected >= ed.list_scroll + LIST_ROWS) ed.list_scroll = ed.selected - (LIST_ROWS - 1);
    const std::optional<std::size_t> selected = has_row(ed) ? std::optional<std::size_t>(ed.selected) : std::nullopt;
    // A hit on the row that is already selected is ignored, so it doesn't reach touch.
    if (auto hit = ui.list(c, {4, 34, 172, 266}, items, selected, ed.list_scroll);
        hit && *hit < ed.rows.size() && *hit != ed.selected) {
        ed.selected = *hit;
        ed.touch(true);
    }
}

// Inserts a copy right after the selected row and selects it. The copy's chain differs from its
// source by one move at the end. Key, enemy tier and enemy stage are not carried over. Does
// nothing without a selected row or when the list is full.
void copy_selected(combos::ComboEditor& ed) {
    if (!has_row(ed) || ed.rows.size() > combos::MAX_ROWS - 1) return;
    // A reference into ed.rows, which the insert below may invalidate; read what is needed from it
    // before that.
    const combos::Item& from = ed.rows[ed.selected];
    combos::Item copy;
    copy.name = combos::unique_name(ed.rows, from.name);
    copy.moves = from.moves;
    // Three moves become four, ending in Jab; a full chain of eight loses its last move and
    // becomes seven, so the copy stays within MAX_MOVES.
    if (copy.moves.size() < MAX_MOVES)
        copy.moves.push_back(moves::MoveId::Jab);
    else
        copy.moves.pop_back();
    copy.unlock = from.unlock;
    copy.power = from.power;
    ed.rows.insert(ed.rows.begin() + static_cast<std::ptrdiff_t>(ed.selected) + 1, std::move(copy));
    // The copy sits one place further on, so the selection moves to it before edited is called.
    ed.selected += 1;
    ed.edited();
}

void list_buttons(combos::ComboEditor& ed, ui::Ui& ui, ui::Canvas& c) {
    const bool room = ed.rows.size() < combos::MAX_ROWS;
    if (ui.button_ex(c, {4, 304, 56, 13}, i18n::tr("btn_new"), false, room)) ed.add_combo();
    if (ui.button_ex(c, {62, 304, 56, 13}, i18n::tr("btn_copy"), false, room)) copy_selected(ed);
    // Delete needs two rows or more, so this button can't empty the list. has_row is checked on
    // its own, because the row count says nothing about the selection.
    if (ui.button_ex(c, {120, 304, 56, 13}, i18n::tr("btn_delete"), false, ed.rows.size() >= 2) && has_row(ed)) {
        // The selection keeps its index and so falls on the row that followed. After deleting the
        // last row it equals rows.size() at the moment touch is called.
        ed.rows.erase(ed.rows.begin() + static_cast<std::ptrdiff_t>(ed.selected));
        ed.touch(true);
    }
}

void name_field(combos::ComboEditor& ed, ui::Ui& ui, ui::Canvas& c) {
    const std::string_view label = i18n::tr("label_name");
    c.text(182, 36, label, GREY);
    // The field starts after the label's measured width, so translations of different lengths
    // don't overlap it. The id holds the row's index, which gives each row a field identity of its
    // own.
    const ui::Rect r{188 + ui::text_width(label), 34, 110, 12};
    if (auto text = ui.text_field(c, ui::id("combotab.name", ed.selected), r, ed.rows[ed.selected].name))
        ed.set_name(*text);
}

// Developer mode: the derived enemy values and the unlock switch.
void unlock_row(combos::ComboEditor& ed, ui::Ui& ui, ui::Canvas& c) {
    // A copy from before the buttons run. The row is drawn from it throughout, so a switch made
    // here shows in the next frame, while the writes go to the live row.
    const combos::Item start = ed.rows[ed.selected];
    c.text(182, 52, "Vijand: tier", GREY);
    const std::string tier = num(start.enemy_tier);
    c.text(259, 52, tier, WHITE);
    const std::int32_t stage_x = 259 + ui::text_width(tier) + 10;
    c.text(stage_x, 52, "stage", GREY);
    const std::string stage = num(start.enemy_stage);
    c.text(stage_x + 35, 52, stage, WHITE);
    c.text(stage_x + 35 + ui::text_width(stage) + 10, 52, "(automatisch)", GREY);

    using Kind = ::combos::Unlock::Kind;
    const bool was_stage = start.unlock.kind == Kind::Stage;
    c.text(182, 68, "Ontgrendeld", GREY);
    // Acts only if the live unlock is still of the other kind, so pressing the button that is
    // already active changes nothing and doesn't call touch.
    if (ui.button_ex(c, {253, 66, 42, 13}, "Kopen", !was_stage, true) && ed.rows[ed.selected].unlock.kind == Kind::Stage) {
        ed.rows[ed.selected].unlock = ::combos::Unlock::buy();
        ed.touch(true);
    }
    if (ui.button_ex(c, {297, 66, 48, 13}, "Stage", was_stage, true) && ed.rows[ed.selected].unlock.kind == Kind::Buy) {
        // Switching to a stage unlock starts at stage 10; an earlier stage number is not
        // remembered once the buy unlock has replaced it.
        ed.rows[ed.selected].unlock = ::combos::Unlock::at_stage(10);
        ed.touch(true);
    }
    if (was_stage) {
        const auto r = ui.number(c, ui::id("combotab.stage", ed.selected), {349, 66, 58, 12}, start.unlock.stage, 1, 999);
        if (r.changed) {
            // Converting a double outside the target's range to an integer is undefined, so the
            // value is first held within 32 unsigned bits.
            const double v = std::clamp(r.value, 0.0, 4294967295.0);
            ed.rows[ed.selected].unlock.stage = static_cast<std::uint32_t>(v);
            ed.touch(true);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Move table and picker (middle)

void move_table(combos::ComboEditor& ed, ui::Ui& ui, ui::Canvas& c, const combos::Costs& costs) {
    // A copy, so the rows drawn and their indexes stay fixed during the loop. The buttons only
    // record an operation, which is applied to the live chain afterwards.
    const std::vector<moves::MoveId> chain = ed.rows[ed.selected].moves;
    c.text(182, 84, "#", GREY);
    c.text(194, 84, i18n::tr("col_move"), GREY);
    right(c, 316, 84, i18n::tr("col_buy"), GREY);
    right(c, 368, 84, i18n::tr("col_mastery"), GREY);

    enum class Op { Up, Down, Remove };
    // At most one operation is applied per frame. A later row replaces an earlier one, and within
    // a row remove goes before down, and down before up.
    std::optional<std::pair<std::size_t, Op>> last;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const std::int32_t top = 93 + 11 * static_cast<std::int32_t>(i);
        if (i % 2 == 0) c.fill({182, top, 367 - 182 + 1, 11}, STRIPE);
        c.text(183, top + 1, num(i + 1), GREY);
        c.text(194, top + 1, moves::label(chain[i]), WHITE);
        // The costs may have fewer steps than the chain has moves; such a move is listed without
        // prices.
        if (i < costs.steps.size()) {
            const combos::StepCost& step = costs.steps[i];
            // A step without a buy price is shown as free; its mastery price is drawn either way.
            if (step.buy)
                right(c, 316, top + 1, paint::short_price(*step.buy), WHITE);
            else
                right(c, 316, top + 1, i18n::tr("free"), FREE);
            right(c, 368, top + 1, paint::short_price(step.mastery), MASTERY);
        }
        // The first row can't go up and the last can't go down; with one move both are off. Remove
        // stays on, so a chain can be emptied.
        const bool up = ui.button_ex(c, {372, top, 14, 10}, "^", false, i > 0);
        const bool down = ui.button_ex(c, {387, top, 14, 10}, "v", false, i + 1 < chain.size());
        const bool remove = ui.button_ex(c, {402, top, 14, 10}, "x", false, true);
        if (remove)
            last = {i, Op::Remove};
        else if (down)
            last = {i, Op::Down};
        else if (up)
            last = {i, Op::Up};
    }
    if (last) {
        // The index is checked again against the live chain before it is used. Up on the third row
        // has i = 2 and swaps m[2] with m[1].
        std::vector<moves::MoveId>& m = ed.rows[ed.selected].moves;
        const auto [i, op] = *last;
        bool done = false;
        if (op == Op::Remove && i < m.size()) {
            m.erase(m.begin() + static_cast<std::ptrdiff_t>(i));
            done = true;
        } else if (op == Op::Up && i > 0 && i < m.size()) {
            std::swap(m[i], m[i - 1]);
            done = true;
        } else if (op == Op::Down && i + 1 < m.size()) {
            std::swap(m[i], m[i + 1]);
            done = true;
        }
        // Reports an edit only when the chain really changed.
        if (done) ed.edited();
    }

    if (c.height > 183) c.fill({182, 183, 417 - 182 + 1, 1}, LINE);
    c.text(194, 186, i18n::tr("total"), WHITE);
    right(c, 316, 186, paint::short_price(costs.all_steps), WHITE);
    right(c, 368, 186, paint::short_price(costs.all_mastery), MASTERY);
    c.text(182, 201, i18n::trf("add_move", {{"n", num(chain.size())}, {"max", num(MAX_MOVES)}}), GREY);
}

// What the picker offers: in the workshop each move of moves::ALL that isn't air_only, otherwise
// the list that combos::usable_moves gives.
std::vector<moves::MoveId> candidates(bool workshop) {
    if (!workshop) return combos::usable_moves();
    std::vector<moves::MoveId> out;
    for (moves::MoveId m : moves::ALL)
        if (!rig::move_def(m).air_only) out.push_back(m);
    return out;
}

void move_picker(combos::ComboEditor& ed, ui::Ui& ui, ui::Canvas& c) {
    // The items below are built in this same order, so the index of a hit in the list is also the
    // index of the move in offer.
    const std::vector<moves::MoveId> offer = candidates(ed.workshop);
    std::vector<std::string> items;
    items.reserve(offer.size());
    for (moves::MoveId m : offer) {
        const moves::MoveDef d = rig::move_def(m);
        // The number after the name is the move's damage over its hits: 3 hits of 2.5 show as 7.5.
        items.push_back(std::string(moves::label(m)) + " " + text::fixed(static_cast<double>(d.hits) * d.damage, 1));
    }
    if (auto hit = ui.list(c, {182, 211, 150, 205}, items, std::nullopt, ed.move_scroll)) {
        std::vector<moves::MoveId>& m = ed.rows[ed.selected].moves;
        // On a full chain a click does nothing. The same move may be added more than once.
        if (*hit < offer.size() && m.size() <= MAX_MOVES - 1) {
            m.push_back(offer[*hit]);
            ed.edited();
        }
    }
    std::int32_t y = 213;
    for (const std::string& line : wrap(i18n::tr("add_move_hint"), 88)) {
        c.text(338, y, line, GREY);
        y += 10;
    }
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Preview and summaries (right)

void preview(combos::ComboEditor& ed, ui::Ui& ui, ui::Canvas& c, paint::View& view) {
    live::Live& l = ed.live;
    l.step();
    if (!l.paused) ui.moving = true;
    // A ranged combo gets twice the view in each direction at half the scale. Both cases fill the
    // same frame: 142 x 88 at 2 and 71 x 44 at 4 both give 284 x 176. Keep these products equal to
    // the frame when changing one.
    const bool ranged = has_row(ed) && previewed_ranged(ed.rows[ed.selected].moves);
    const std::int32_t w = ranged ? 142 : 71, h = ranged ? 88 : 44, k = ranged ? 2 : 4;
    const std::vector<std::uint8_t> crop = l.render(view, w, h);
    // The background is drawn only if the canvas reaches at least the frame's first pixel, at 432,
    // 34.
    if (c.width >= 433 && c.height >= 35) c.fill({432, 34, 284, 176}, PREVIEW_BACK);
    c.blit_scaled(crop, w, h, 432, 34, k);
    c.frame({432, 34, 284, 176}, LINE);
    const std::string title = (has_row(ed) ? ed.rows[ed.selected].name : std::string()) +
                              (ranged ? std::string(i18n::tr("ranged_suffix")) : std::string());
    c.text(436, 37, ui::fit_end(title, 276), GREY);  // within the preview's frame
    if (l.message) c.text(436, 199, *l.message, NOTICE);

    const std::string_view pause = i18n::tr("btn_pause"), slow = i18n::tr("btn_slow"), replay = i18n::tr("btn_replay");
    const std::int32_t wp = button_width(pause, 42), ws = button_width(slow, 42), wr = button_width(replay, 42);
    // The three labels' widths decide where the row starts. It is laid out from the right edge, so
    // longer translations push the atlas name and its arrows closer together.
    const std::int32_t all = wp + ws + wr;
    if (ui.button(c, {432, 214, 13, 13}, "<") && ed.atlas > 0) {
        ed.atlas -= 1;
        ed.touch(true);
    }
    const std::string atlas = ed.atlas < ed.atlases.size() ? ed.atlases[ed.atlas] : std::string();
    // The name gets what is left between the arrows, less 4. With all = 126 the ">" stands at 568,
    // and the name may run from 449 to 564.
    c.text(449, 217, ui::fit_end(atlas, 241 - all), WHITE);
    if (ui.button(c, {694 - all, 214, 13, 13}, ">") && ed.atlas + 1 < ed.atlases.size()) {
        ed.atlas += 1;
        ed.touch(true);
    }
    if (ui.button_ex(c, {ui::RIGHT_EDGE - ui::GAP - all, 214, wp, 13}, pause, l.paused, true)) l.paused = !l.paused;
    if (ui.button_ex(c, {ui::RIGHT_EDGE - 2 - ws - wr, 214, ws, 13}, slow, l.slow, true)) l.slow = !l.slow;
    if (ui.button(c, {ui::RIGHT_EDGE - wr, 214, wr, 13}, replay)) {
        // Replay needs at least two moves to play the combo; with fewer, or without a row, it goes
        // back to idle. The animation is set before reset is called.
        const bool combo = has_row(ed) && ed.rows[ed.selected].moves.size() >= 2;
        l.anim = combo ? live::Anim::of_combo(ed.selected) : live::Anim::idle();
        l.message.reset();
        l.reset();
    }
}

void summary_row(ui::Canvas& c, std::int32_t y, std::string_view label, std::uint32_t label_colour,
                 const std::string& value, std::uint32_t value_colour) {
    c.text(432, y, label, label_colour);
    right(c, ui::RIGHT_EDGE, y, value, value_colour);
}

void summaries(combos::ComboEditor& ed, ui::Canvas& c) {
    // Computed anew here, because the table or the picker may have changed the chain since frame
    // computed its costs. This part is drawn even without a selected row.
    const combos::Costs costs = combos::costs(ed.catalog(), ed.selected);
    c.text(432, 234, i18n::tr("costs"), GREY);
    const struct {
        std::string_view key;
        money::u128 value;
        std::uint32_t colour;
    } rows[] = {
        {"cost_all_steps", costs.all_steps, WHITE},
        {"cost_all_mastery", costs.all_mastery, MASTERY},
        {"total", costs.total(), ACCENT},
    };
    std::int32_t y = 245;
    for (const auto& r : rows) {
        const std::string_view label = i18n::tr(r.key);
        const std::string value = paint::short_price(r.value);
        summary_row(c, y, label, WHITE, value, r.colour);
        ui::check_fit(std::string(label) + "  " + value, SUMMARY_ROOM);
        y += 10;
    }
    if (!has_row(ed)) return;

    const std::vector<moves::MoveId>& chain = ed.rows[ed.selected].moves;
    const float raw = ::combos::raw_damage(chain);
    const float strength = ::combos::strength(chain);
    // Used when the catalog has no entry for this row: power 1, and the damage in the game equal
    // to the strength.
    float power = 1.0f, in_game = strength;
    const std::span<const ::combos::ComboDef> catalog = ed.catalog();
    if (ed.selected < catalog.size()) {
        power = catalog[ed.selected].power;
        in_game = catalog[ed.selected].total_damage();
    }
    // The cost rows end at 245 + 3 * 10 = 275, so this leaves a gap of 4.
    y = 279;
    const std::string_view strength_label = i18n::tr("strength");
    summary_row(c, y, strength_label, WHITE, text::fixed(strength, 1), WHITE);
    ui::check_fit(std::string(strength_label) + "  " + text::fixed(strength, 1), SUMMARY_ROOM);
    y += 10;
    // Shown only when the strength is clearly above the raw damage; a smaller difference would
    // hardly show at one decimal. Raw 10 and strength 12.5 give "10.0  (x1.25)". The floor of
    // 0.001 keeps a raw damage of 0 from dividing by zero.
    if (strength - raw > 0.05f) {
        summary_row(c, y, i18n::tr("ranged_counts"), GREY,
                    text::fixed(raw, 1) + "  (x" + text::fixed(strength / std::max(raw, 0.001f), 2) + ")", GREY);
        y += 10;
    }
    const std::string_view in_game_label = i18n::tr("in_game");
    const std::string in_game_value = text::fixed(in_game, 1) + "  (x" + text::fixed(power, 2) + ")";
    summary_row(c, y, in_game_label, GREY, in_game_value, GREY);
    ui::check_fit(std::string(in_game_label) + "  " + in_game_value, SUMMARY_ROOM);
    y += 10;
    // Places count from 1: index 0 in a list of five is place 1 of 5.
    summary_row(c, y, i18n::tr("list_place"), WHITE,
                i18n::trf("n_of_m", {{"a", num(ed.selected + 1)}, {"b", num(ed.rows.size())}}), WHITE);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] The frame

void right(ui::Canvas& canvas, std::int32_t x, std::int32_t y, std::string_view text, std::uint32_t colour) {
    canvas.text(x - ui::text_width(text), y, text, colour);
}

// A single melee move decides it at once. An empty chain, or one of back-hops only, gives false. A
// back-hop doesn't count as ranged even if it also shoots, so a shot and a hop give true only
// through the shot.
bool previewed_ranged(std::span<const moves::MoveId> chain) {
    bool any = false;
    for (moves::MoveId m : chain) {
        const moves::MoveDef d = rig::move_def(m);
        const bool hop = d.hop_back > 0.0f;
        if (!d.shot && !d.thrown && !hop) return false;
        if (!hop) any = true;
    }
    return any;
}

bool frame(combos::ComboEditor& ed, ui::Ui& ui, ui::Canvas& c, paint::View& view) {
    // Read before the widgets run, so the star on the save button shows an edit from the next
    // frame on.
    const bool changed = ed.changed();
    c.text(4, 22, i18n::trf("combo_count", {{"n", num(ed.rows.size())}}), GREY);

    const std::string save_label = std::string(i18n::tr("btn_save")) + (changed ? "*" : "");
    const std::int32_t w = button_width(save_label, 64);
    const bool save = ui.button(c, {ui::RIGHT_EDGE - w, 19, w, 13}, save_label) || ui.ctrl_key('s');
    if (ed.problem)
        c.text(74, 22, ui::fit_end(i18n::trf("combo_cannot_save", {{"e", *ed.problem}}), 572), PROBLEM);

    // These two may change the selection or delete a row, so they run before the has_row check
    // that guards the selected row's widgets.
    combo_list(ed, ui, c);
    list_buttons(ed, ui, c);

    if (has_row(ed)) {
        name_field(ed, ui, c);
        if (!ed.workshop) unlock_row(ed, ui, c);
        // Taken after the list and its buttons, so the prices belong to the row that is selected
        // now.
        const combos::Costs costs = combos::costs(ed.catalog(), ed.selected);
        move_table(ed, ui, c, costs);
        move_picker(ed, ui, c);
    }
    preview(ed, ui, c, view);
    summaries(ed, c);
    // Returned last, so the edits of this frame are already in the rows when the caller saves.
    return save;
}

}  // namespace editor::combotab
