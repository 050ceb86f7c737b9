// shot scripts: the three stories that `--editor-shot` walks the editor through (see shot.hpp).
//
// Each script is a straight sequence of steps with fixed canvas coordinates, a shot after each chapter.
// The comment beside a click names the widget that the coordinates hit in the editor's layout; a click
// that misses does nothing and the script goes on.
//
// Index of this file:
// [SECTION] Default script: the character editor, a new character, the terrain editor, the drawing GIF
// [SECTION] Combos script: the combos tab
// [SECTION] Workshop script: every tab in workshop mode, the texts that do not fit
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "sim/base/disk.hpp"
#include "app/dev/shot.hpp"
#include "app/toolkit/canvas.hpp"
#include "sim/tables/moves.hpp"
#include "sim/profile/profile.hpp"

namespace editor::shot {

namespace fs = std::filesystem;

namespace {

void say(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The centre of image pixel (c, r) of a pixel view whose canvas area starts at `area`.
Pt pixel_centre(const pixels::PixelView& v, Pt area, std::int32_t c, std::int32_t r) {
    return {area.x + v.pan.x + c * v.zoom + v.zoom / 2, area.y + v.pan.y + r * v.zoom + v.zoom / 2};
}

// The first tier from 11 up that no type of the project holds: the new character must save without a
// clash (the shipped types hold tiers 1 to 12), or the save is refused and the chapters after it show
// the refusal instead of the saved character and the terrain editor.
std::uint32_t free_tier(const project::Project& project) {
    std::uint32_t tier = 11;
    while (std::any_of(project.enemies.begin(), project.enemies.end(),
                       [&](const campaign::EnemyDef& d) { return d.tier == tier; }))
        ++tier;
    return tier;
}

// The top-left corners of the characters tab's and the terrain tab's pixel canvas areas.
constexpr Pt CHAR_AREA{4, 36};
constexpr Pt GROUND_AREA{4, 46};

// The drawn block of the default script: atlas rows 6 to 12, columns 13 to 20.
constexpr std::int32_t BLOCK_ROW0 = 6, BLOCK_ROW1 = 12, BLOCK_COL0 = 13, BLOCK_COL1 = 20;

// The combo rows hold at most this many moves.
constexpr std::size_t MAX_MOVES = 8;

// Selects the first row of that name (else row 0) when it is another than the selected one.
void select_by_name(combos::ComboEditor& c, std::string_view name) {
    std::size_t index = 0;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        if (c.rows[i].name == name) {
            index = i;
            break;
        }
    }
    if (index < c.rows.size() && index != c.selected) {
        c.selected = index;
        c.touch(true);
    }
}

// The selected row, when the selection lies inside the list.
combos::Item* selected_row(combos::ComboEditor& c) {
    return c.selected < c.rows.size() ? &c.rows[c.selected] : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] Default script

Result<void> run_default(Driver& d, const fs::path& dir, const fs::path& scratch) {
    Editor& ed = d.ed;
    d.frames(30);
    TRY_VOID(shot(d, dir, "01-karakter-editor.png"));

    d.set_field(30, 346, "#3050C0");  // the colour picker's code field
    GifRec gif = TRY(GifRec::create(dir / "demo-tekenen.gif"));

    // A block drawn pixel by pixel, row by row, every second point recorded.
    std::vector<Pt> stroke;
    for (std::int32_t r = BLOCK_ROW0; r <= BLOCK_ROW1; ++r)
        for (std::int32_t c = BLOCK_COL0; c <= BLOCK_COL1; ++c) stroke.push_back(pixel_centre(ed.chars.pixel_view, CHAR_AREA, c, r));
    ed.event(EditorEvent::mouse_canvas(stroke[0].x, stroke[0].y));
    ed.event(EditorEvent::mouse_button(1, true));
    d.frames(1);
    for (std::size_t i = 0; i < stroke.size(); ++i) {
        ed.event(EditorEvent::mouse_canvas(stroke[i].x, stroke[i].y));
        d.frames(1);
        if (i % 2 == 0) TRY_VOID(gif.push(ed.canvas.pixels));
    }
    ed.event(EditorEvent::mouse_button(1, false));
    for (int i = 0; i < 40; ++i) {
        d.frames(1);
        TRY_VOID(gif.push(ed.canvas.pixels));
    }
    TRY_VOID(shot(d, dir, "02-getekend-live-preview.png"));

    d.click(380, 284);  // the preview's hands toggle
    d.click(440, 268);  // the walk button of the preview's animation row
    d.frames(25);
    TRY_VOID(shot(d, dir, "03-lopen-handen-omhoog.png"));

    d.click(600, 330);  // a row of the preview's combo list
    for (int i = 0; i < 50; ++i) {
        d.frames(1);
        TRY_VOID(gif.push(ed.canvas.pixels));
    }
    d.frames(5);
    TRY_VOID(shot(d, dir, "04-combo.png"));
    // A GIF that cannot be finished (its trailer or last frames unwritten) fails the run.
    TRY_VOID(gif.close());

    d.click(460, 42);  // view button: data
    d.frames(2);
    TRY_VOID(shot(d, dir, "05-gegevens.png"));
    d.click(560, 42);  // view button: order
    d.frames(2);
    TRY_VOID(shot(d, dir, "06-volgorde-stages.png"));

    d.click(368, 25);  // the new button; the drawing is unsaved, so the unsaved-changes dialog opens
    d.frames(2);
    TRY_VOID(shot(d, dir, "07-niet-opgeslagen.png"));
    d.click(250, 217);  // discard; the new-character dialog opens
    d.frames(2);
    d.click(260, 136);  // the dialog's id field
    for (int i = 0; i < 12; ++i) ed.event(EditorEvent::key(key::BACKSPACE));
    d.frames(1);
    d.type_text("pirate");
    TRY_VOID(shot(d, dir, "08-nieuw-karakter.png"));
    d.click(220, 267);  // the dialog's make button
    d.frames(5);
    TRY_VOID(shot(d, dir, "09-nieuw-gegevens.png"));

    d.set_field(430, 69, std::to_string(free_tier(d.ed.project)));  // tier
    d.set_field(400, 221, "Pirate");  // English name
    d.set_field(578, 221, "Piraat");  // Dutch name
    d.frames(2);
    TRY_VOID(shot(d, dir, "10-nieuw-ingevuld.png"));
    d.click(560, 42);  // view button: order
    d.frames(2);
    TRY_VOID(shot(d, dir, "11-nieuw-volgorde.png"));
    d.click(398, 42);  // view button: preview
    d.frames(30);
    TRY_VOID(shot(d, dir, "12-nieuw-blanco-preview.png"));

    d.click(420, 25);  // the save button; the save confirmation opens
    d.frames(2);
    TRY_VOID(shot(d, dir, "13-opslaan-bevestigen.png"));
    d.click(130, 357);  // confirm: the plan is written into the scratch folder
    d.frames(2);
    TRY_VOID(shot(d, dir, "14-opgeslagen.png"));

    d.click(198, 7);  // the terrain tab
    d.frames(10);
    TRY_VOID(shot(d, dir, "15-stage-editor.png"));
    const pixels::PixelView ground = ed.stages.views[0];
    d.set_field(30, 396, "#C04040");  // the terrain tab's colour code field
    std::vector<Pt> line;
    for (std::int32_t c = 0; c < 35; ++c) line.push_back(pixel_centre(ground, GROUND_AREA, c, 4));
    d.drag(line);
    d.frames(5);
    TRY_VOID(shot(d, dir, "16-stage-getekend.png"));

    say("written to scratch assets only: " + disk::path_text(scratch));
    return {};
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Combos script

Result<void> run_combos(Driver& d, const fs::path& dir, const fs::path& scratch) {
    combos::ComboEditor& c = d.ed.combos;
    d.click(263, 7);  // the combos tab
    d.frames(40);
    TRY_VOID(shot(d, dir, "01-combo-tab.png"));

    select_by_name(c, "Tricky style");
    d.frames(95);
    TRY_VOID(shot(d, dir, "02-tricky-style-preview.png"));

    d.click(32, 308);  // the new-combo button: a new combo, selected
    // Six edits of the new combo's moves; `edited` re-sorts, so each reads the selection afresh.
    enum class Edit { RemoveSecond, AppendKi, RemoveFirst };
    for (const Edit e : {Edit::RemoveSecond, Edit::AppendKi, Edit::RemoveSecond, Edit::AppendKi, Edit::RemoveFirst,
                         Edit::AppendKi}) {
        combos::Item* row = selected_row(c);
        if (!row) continue;
        bool changed = false;
        if (e == Edit::RemoveSecond && row->moves.size() >= 2) {
            row->moves.erase(row->moves.begin() + 1);
            changed = true;
        } else if (e == Edit::RemoveFirst && !row->moves.empty()) {
            row->moves.erase(row->moves.begin());
            changed = true;
        } else if (e == Edit::AppendKi && row->moves.size() < MAX_MOVES) {
            row->moves.push_back(moves::MoveId::KiBlast);
            changed = true;
        }
        if (changed) c.edited();
    }
    c.set_name("Ki Test");

    for (int i = 0; i < 400 && c.live.world.shots.empty(); ++i) d.frames(1);
    d.frames(6);
    TRY_VOID(shot(d, dir, "03-nieuw-afstand-preview.png"));

    if (!c.rows.empty() && c.selected != 0) {
        c.selected = 0;
        c.touch(true);
    }
    for (int i = 0; i < 5; ++i) {
        combos::Item* row = selected_row(c);
        if (row && row->moves.size() < MAX_MOVES) {
            row->moves.push_back(moves::MoveId::Heavy);
            c.edited();
        }
    }
    d.frames(30);
    TRY_VOID(shot(d, dir, "04-bewerkt-plek-volgt.png"));

    select_by_name(c, "Hamekameha");
    d.frames(60);
    TRY_VOID(shot(d, dir, "05-hamekameha-op-de-ladder.png"));

    d.click(672, 25);  // the combos tab's save button
    d.frames(2);
    TRY_VOID(shot(d, dir, "06-opslaan-bevestigen.png"));
    d.click(130, 357);  // confirm
    d.frames(2);
    TRY_VOID(shot(d, dir, "07-opgeslagen.png"));

    say("written to scratch assets only: " + disk::path_text(scratch));
    return {};
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Workshop script

Result<void> run_workshop(Driver& d, const fs::path& dir, std::string_view lang) {
    Editor& ed = d.ed;
    const auto step = [&](std::string_view name) {
        return shot(d, dir, "editor-" + std::string(lang) + "-" + std::string(name) + ".png");
    };

    TRY_VOID(ed.chars.create(ed.project, ed.view, "outlaw", chars::Start::Blank));
    if (ed.chars.names.empty()) ed.chars.names.resize(profile::LANG_COUNT);
    ed.chars.names[0] = "Outlaw";
    d.frames(30);
    TRY_VOID(step("1-karakters"));
    ed.chars.view = 1;  // data
    d.frames(2);
    TRY_VOID(step("2-gegevens"));
    ed.chars.view = 2;  // order
    d.frames(2);
    TRY_VOID(step("3-plek"));

    ed.screen = Screen::Terrain;
    TRY_VOID(ed.stages.create_named(ed.project, ed.view, "canyon", true, 2));
    d.frames(20);
    TRY_VOID(step("4-terrein"));

    ed.screen = Screen::Combos;
    ed.combos.add_combo();
    ed.combos.set_name("Outlaw Rush");
    d.frames(60);
    TRY_VOID(step("5-combos"));

    ed.screen = Screen::Packages;
    d.frames(2);
    TRY_VOID(step("6-pakketten"));

    ed.screen = Screen::Combos;
    d.frames(2);
    ed.save(Screen::Combos);  // the save confirmation opens
    d.frames(2);
    d.key();  // Enter confirms: the combos file is written into the work folder
    d.frames(30);
    TRY_VOID(step("7-opgeslagen"));

    for (const std::string& problem : ui::fit_check_take()) say("does not fit: " + problem);
    say("status: " + ed.status);
    return {};
}

}  // namespace editor::shot
