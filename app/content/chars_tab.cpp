// editor::chars, the characters tab (see chars_tab.hpp).
//
// Index of this file
//   [SECTION] Helpers
//   [SECTION] Header bar
//   [SECTION] Pixel editor (left)
//   [SECTION] Order view
//   [SECTION] Preview view
//   [SECTION] The frame

#include "app/content/chars_tab.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "sim/catalog/combos.hpp"

namespace editor::chars {

namespace {

// ---------------------------------------------------------------------------------------------------
// [SECTION] Helpers

constexpr std::uint32_t DIM = ui::TEXT_GREY;
constexpr std::uint32_t LIGHT = ui::TEXT;
constexpr std::uint32_t NEW_COLOUR = ui::WARNING_AMBER;      // a new entry's title, the edited type in the order
// Colours are packed with red in the low byte and alpha in the top one: 0xFF66442C is red 0x2C,
// green 0x44, blue 0x66, opaque.
constexpr std::uint32_t ORDER_BAND = 0xFF66442C;
constexpr std::uint32_t COMEBACK = 0xFF604A3C;
constexpr std::uint32_t NO_STAGE = 0xFF2C2624;
constexpr std::uint32_t PREVIEW_BACK = ui::PREVIEW_BACK;
// The right column runs from x 362 to 714. Its 352 pixels are exactly the 88-pixel preview picture
// at scale 4, so a change here also touches the sizes in preview_view.
constexpr std::int32_t RIGHT_X = 362;
constexpr std::int32_t RIGHT_END = 714;
// The cell of stage s starts at 403 + 7 * s and is 6 wide: stage 43 ends at 710, while a stage 44
// would end at 717, past RIGHT_END.
constexpr std::int32_t ORDER_STAGES = 43;
// The title box spans x 19 to 229 and its text starts at 22, so 204 pixels leave the same margin
// of 3 on the right.
constexpr std::int32_t TITLE_ROOM = 204;
// Three full rows of SWATCH_ROW.
constexpr std::size_t PALETTE_SHOWN = 45;
// Must equal PER_ROW in color::swatches: the rows counted here decide where the next group of
// swatches starts.
constexpr std::size_t SWATCH_ROW = 15;
constexpr std::int32_t ZOOM_MAX = 32;

// A button's width: its label's width plus 8, at least `min`.
std::int32_t width_of(std::string_view label, std::int32_t min) { return std::max(ui::text_width(label) + 8, min); }

// Pads but does not cut: a text of n bytes or more comes back whole and pushes the rest of its
// line to the right. The count is in bytes, so the columns line up for plain ASCII ids.
std::string padded_left(const std::string& s, std::size_t n) { return s.size() >= n ? s : std::string(n - s.size(), ' ') + s; }
std::string padded_right(const std::string& s, std::size_t n) { return s.size() >= n ? s : s + std::string(n - s.size(), ' '); }

// A colour taken from a swatch or the canvas: opaque, with the picker's hue, saturation and value.
void take_colour(CharEditor& ed, std::uint32_t colour) { ed.picker.set_rgb(colour | 0xFF000000u); }

// ---------------------------------------------------------------------------------------------------
// [SECTION] Header bar

std::string title_of(const CharEditor& ed) {
    if (ed.entries.empty()) return std::string();  // nothing is open (a workshop without characters)
    // Without a type the open entry is the player, which has no id, name or tier to show.
    if (!ed.def) return "Speler (eigen kleren en hoofd)";
    const std::string name = ed.names.empty() || ed.names[0].empty() ? std::string(i18n::tr("no_name")) : ed.names[0];
    return ed.def->id + " - " + name + " (tier " + std::to_string(ed.def->tier) + ")";
}

// What was asked for in the header during this frame. It is only collected here; frame() turns it
// into an Action after the rest of the tab has run.
struct HeaderResult {
    bool save = false, create = false;
    std::optional<std::size_t> open;
    std::int8_t step = 0;
};

HeaderResult header(CharEditor& ed, ui::Ui& ui, ui::Canvas& c) {
    HeaderResult out;
    // The button call stands before the && so that it also runs on the first entry, where a click
    // then does nothing. With the tests swapped, the button would vanish there.
    if (ui.button(c, {4, 19, 13, 13}, "<") && ed.selected > 0) {
        out.open = ed.selected - 1;
        out.step = -1;
    }
    c.fill({19, 19, 210, 13}, ui::FACE);
    c.frame({19, 19, 210, 13}, ui::BORDER);
    c.text(22, 21, ui::fit_end(title_of(ed), TITLE_ROOM), ed.is_new ? NEW_COLOUR : LIGHT);
    // Written as selected + 1 < size because size() - 1 would wrap around to a huge number when
    // there are no entries.
    if (ui.button(c, {231, 19, 13, 13}, ">") && ed.selected + 1 < ed.entries.size()) {
        out.open = ed.selected + 1;
        out.step = 1;
    }

    const std::string_view male = i18n::tr("label_male"), female = i18n::tr("label_female");
    // Each button starts where the previous one ends, so a longer translation moves the rest
    // along. A label 30 pixels wide keeps the minimum of 42, one of 50 gives 58.
    ui::Rect r{250, 19, width_of(male, 42), 13};
    if (ui.button_ex(c, r, male, ed.sex == 0, true)) ed.sex = 0;
    r = {r.x + r.w + 2, 19, width_of(female, 42), 13};
    if (ui.button_ex(c, r, female, ed.sex == 1, true)) ed.sex = 1;

    const std::string_view new_label = i18n::tr("btn_new_dots");
    r = {r.x + r.w + 6, 19, width_of(new_label, 50), 13};
    out.create = ui.button(c, r, new_label);
    // The star is part of the label and counts in the width, so undo and redo can shift a little
    // once there is something to save.
    const std::string save_label = std::string(i18n::tr("btn_save")) + (ed.changed() ? "*" : "");
    r = {r.x + r.w + 2, 19, width_of(save_label, 60), 13};
    out.save = ui.button(c, r, save_label);
    const std::string_view undo = i18n::tr("btn_undo"), redo = i18n::tr("btn_redo");
    r = {r.x + r.w + 2, 19, width_of(undo, 40), 13};
    // The last argument is false while the undo stack is empty, and undo_last() runs only on a
    // click. Redo follows the same pattern with its own stack.
    if (ui.button_ex(c, r, undo, false, !ed.doc().undo.empty())) ed.doc().undo_last();
    r = {r.x + r.w + 2, 19, width_of(redo, 40), 13};
    if (ui.button_ex(c, r, redo, false, !ed.doc().redo.empty())) ed.doc().redo_last();
    // Comes after the save button on purpose: that line assigns out.save and would otherwise wipe
    // out the key press.
    if (ui.ctrl_key('s')) out.save = true;
    return out;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Pixel editor (left)

std::vector<pixels::Overlay> overlays_of(const art::LayoutFile& layout) {
    // One overlay per part, in the order of the layout. Only positions and a colour are copied, so
    // the result does not refer back to the layout.
    std::vector<pixels::Overlay> out;
    out.reserve(layout.parts.size());
    for (const art::PartDef& p : layout.parts) {
        pixels::Overlay o;
        for (const rig::Pivot& pv : p.pivots) o.pivots.push_back({pv.at.x, pv.at.y});
        o.rect = {p.rect.x, p.rect.y, p.rect.w, p.rect.h};
        o.colour = part_colour(p.id);
        out.push_back(std::move(o));
    }
    return out;
}

// Division rounded up: 0 colours take 0 rows, 15 take 1 and 16 take (16 + 14) / 15 = 2.
std::int32_t swatch_rows(std::size_t n) { return static_cast<std::int32_t>((n + SWATCH_ROW - 1) / SWATCH_ROW); }

// Runs the canvas first, then the shortcuts, tools, view buttons, picker and swatches. A colour
// chosen further down is therefore used by the canvas from the next frame on.
void pixel_editor(CharEditor& ed, ui::Ui& ui, ui::Canvas& c, const project::Project& project) {
    const std::vector<pixels::Overlay> overlays = overlays_of(project.layout);
    // The version is read before the canvas runs and compared right after it, so a colour enters
    // the recent list only when the canvas changed the image. The comparison must stay ahead of
    // the shortcuts, which also get the document and whose changes should not count.
    const std::uint64_t before = ed.doc().version;
    const std::optional<std::uint32_t> picked =
        pixels::canvas(ui, c, {4, 36, 352, 200}, ed.doc(), ed.pixel_view, ed.tool, ed.picker.colour, overlays);
    if (picked) pixels::take_pick(*picked, ed.tool, ed.picker);
    if (ed.doc().version != before) ed.picker.remember();
    pixels::shortcuts(ui, ed.tool, ed.doc(), ed.pixel_view);
    pixels::tool_buttons(ui, c, 240, ed.tool);

    pixels::PixelView& pv = ed.pixel_view;
    const std::string_view grid = i18n::tr("btn_grid"), limits = i18n::tr("btn_limits"), fit = i18n::tr("btn_fit");
    ui::Rect r{4, 255, width_of(grid, 64), 13};
    if (ui.button_ex(c, r, grid, pv.grid, true)) pv.grid = !pv.grid;
    r = {r.x + r.w + 2, 255, width_of(limits, 70), 13};
    if (ui.button_ex(c, r, limits, pv.limits, true)) pv.limits = !pv.limits;
    r = {r.x + r.w + 2, 255, 50, 13};
    // The zoom stays between 1 and ZOOM_MAX, whichever button is used.
    if (ui.button(c, r, "Zoom -")) pv.zoom = std::max(pv.zoom - 1, 1);
    r = {r.x + r.w + 2, 255, 50, 13};
    if (ui.button(c, r, "Zoom +")) pv.zoom = std::min(pv.zoom + 1, ZOOM_MAX);
    r = {r.x + r.w + 2, 255, width_of(fit, 50), 13};
    if (ui.button(c, r, fit)) {
        // A fixed view, not one worked out from the size of the image.
        pv.zoom = 9;
        pv.pan = {4, 4};
    }
    // Drawn after the three buttons, so it already shows the zoom they set in this frame.
    c.text(r.x + r.w + 4, 258, "x" + std::to_string(pv.zoom), DIM);

    color::picker(ui, c, 4, 272, ed.picker);

    // The project's palette comes as separate bytes and is packed with red lowest: {248, 210, 163,
    // 255} becomes 0xFFA3D2F8.
    std::vector<std::uint32_t> skin;
    skin.reserve(project.palette.size());
    for (const project::Rgba& p : project.palette)
        skin.push_back(p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24));
    const art::Image* image = &ed.doc().image;
    // palette_of takes a list of images; the span over one pointer limits it to the atlas being
    // edited. The result is cut to PALETTE_SHOWN so that the recent colours below keep their room.
    std::vector<std::uint32_t> used = pixels::palette_of(std::span<const art::Image* const>(&image, 1));
    if (used.size() > PALETTE_SHOWN) used.resize(PALETTE_SHOWN);
    const std::vector<std::uint32_t> recent = ed.picker.recent;
    const std::int32_t r1 = swatch_rows(skin.size()), r2 = swatch_rows(used.size());

    // Held back until all three groups are drawn, so that each of them marks the same current
    // colour in this frame.
    std::optional<std::uint32_t> chosen;
    const auto group = [&](std::string_view key, std::int32_t y, const std::vector<std::uint32_t>& colours) {
        c.text(204, y, i18n::tr(key), DIM);
        if (auto s = color::swatches(ui, c, y + 9, colours, ed.picker.colour)) chosen = s;
    };
    // A group is a title, its swatches 9 pixels lower and 10 pixels per row, with 2 pixels before
    // the next title. With one skin row and three used rows the titles stand at y 271, 292 and
    // 333.
    group("skin_fixed", 271, skin);
    group("on_this_char", 282 + 10 * r1, used);
    group("recent", 293 + 10 * (r1 + r2), recent);
    if (chosen) {
        // Taking a swatch also switches to the pencil, so the next stroke draws with the new
        // colour whatever tool was active.
        take_colour(ed, *chosen);
        ed.tool = pixels::Tool::Pencil;
    }

    // The help texts start at x 4 and have 354 pixels, so they end at 358, just before the right
    // column.
    for (const auto& [key, y] : {std::pair<std::string_view, std::int32_t>{"help_draw_mouse", 396}, {"help_draw_keys", 406}}) {
        const std::string_view text = i18n::tr(key);
        c.text(4, y, text, DIM);
        ui::check_fit(text, 354);
    }
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Order view

void order_view(CharEditor& ed, ui::Ui& ui, ui::Canvas& c, const project::Project& project) {
    // Shown only for a type with a definition, outside a workshop project. The switch is read
    // again through ed when the working definitions are made, so it is handled first and the order
    // below already follows it.
    if (!project.workshop && ed.def) {
        if (ui.button_ex(c, {RIGHT_X, 54, 228, 13}, "Hogere tiers opschuiven bij botsing", ed.shift_tiers, true))
            ed.shift_tiers = !ed.shift_tiers;
    }
    // The catalogue lives for this call only and owns the definitions. The rosters below hold
    // pointers into it, so it must not be changed or moved while they are in use.
    campaign::EnemyCatalog working{ed.working_defs(project.enemies)};
    const std::vector<campaign::EnemyDef>& defs = working.defs;
    const auto n = static_cast<std::int32_t>(defs.size());
    // Compares ids, and is false for every row while the player is open.
    const auto edited = [&](std::size_t i) { return ed.def && defs[i].id == ed.def->id; };

    c.text(RIGHT_X, 72, i18n::tr("order_header"), DIM);
    for (std::size_t i = 0; i < defs.size(); ++i) {
        const auto row = static_cast<std::int32_t>(i);
        if (edited(i)) c.fill({360, 81 + 10 * row, RIGHT_END - 360, 10}, ORDER_BAND);
        const std::string line = padded_left(std::to_string(defs[i].tier), 4) + "  " + padded_right(defs[i].id, 12) +
                                 std::to_string(defs[i].min_stage) + "+";
        c.text(RIGHT_X, 82 + 10 * row, line, edited(i) ? LIGHT : DIM);
    }

    // Everything below the list moves with the number of types n: the list takes 10 pixels a row
    // and the stage chart 9. For n = 10 the stage numbers stand at y 188, the first chart row at
    // 198 and the legend at 292.
    const std::int32_t label_y = 88 + 10 * n;
    c.text(RIGHT_X, label_y, i18n::tr("stage_label"), DIM);
    // Uses the same 403 + 7 * s as the cells, so a number starts at the left edge of its stage's
    // column.
    for (std::int32_t s : {1, 5, 10, 15, 20, 25, 30, 35, 40}) c.text(403 + 7 * s, label_y, std::to_string(s), DIM);

    // One roster per stage, looked up once for every row.
    const std::set<std::string> none;
    // Stages count from 1 and these lists from 0, so stage s is found at s - 1.
    std::vector<std::vector<const campaign::EnemyDef*>> available, legacy;
    for (std::int32_t s = 1; s <= ORDER_STAGES; ++s) {
        available.push_back(working.available(static_cast<std::uint32_t>(s)));
        legacy.push_back(working.legacy(static_cast<std::uint32_t>(s), none));
    }
    for (std::size_t i = 0; i < defs.size(); ++i) {
        const auto row = static_cast<std::int32_t>(i);
        const bool mine = edited(i);
        c.text(RIGHT_X, 98 + 10 * n + 9 * row, ui::fit_end(defs[i].id, 44), mine ? LIGHT : DIM);
        for (std::int32_t s = 1; s <= ORDER_STAGES; ++s) {
            // Compares addresses, not ids: the rosters point at the elements of the catalogue's
            // own list, which defs refers to.
            const auto holds = [&](const std::vector<const campaign::EnemyDef*>& list) {
                return std::find(list.begin(), list.end(), &defs[i]) != list.end();
            };
            // A type found in both lists gets the normal colour, because available is tested
            // before legacy. Only the normal colour tells the edited type apart; a comeback looks
            // the same for each type.
            std::uint32_t colour = NO_STAGE;
            if (holds(available[static_cast<std::size_t>(s - 1)]))
                colour = mine ? NEW_COLOUR : ui::ACCENT;
            else if (holds(legacy[static_cast<std::size_t>(s - 1)]))
                colour = COMEBACK;
            c.fill({403 + 7 * s, 99 + 10 * n + 9 * row, 6, 7}, colour);
        }
    }

    const std::int32_t legend_y = 102 + 19 * n;
    c.fill({RIGHT_X, legend_y, 7, 7}, ui::ACCENT);
    const std::string_view normal = i18n::tr("legend_normal");
    c.text(372, 101 + 19 * n, normal, DIM);
    // The room runs from the text at x 372 to 2 pixels before the second legend square at 542, so
    // 168 pixels.
    ui::check_fit(normal, 542 - 372 - 2);
    c.fill({542, legend_y, 7, 7}, COMEBACK);
    c.text(552, 101 + 19 * n, i18n::tr("legend_comeback"), DIM);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Preview view

void restart(live::Live& l, live::Anim anim) {
    // The animation is set before reset() so that the reset starts from the new one. It is passed
    // by value, which lets a caller hand in l.anim itself to start the same animation over.
    l.anim = anim;
    l.message.reset();
    l.reset();
}

void preview_view(CharEditor& ed, ui::Ui& ui, ui::Canvas& c, paint::View& view, const i18n::EditorText& texts) {
    live::Live& l = ed.live;
    // 88 by 52 pixels, drawn at scale 4 into the box of 352 by 208. Size, scale and box have to
    // change together.
    const std::vector<std::uint8_t> picture = l.render(view, 88, 52);
    c.fill({RIGHT_X, 52, 352, 208}, PREVIEW_BACK);
    c.blit_scaled(picture, 88, 52, RIGHT_X, 52, 4);
    c.frame({RIGHT_X, 52, 352, 208}, ui::BORDER);
    c.text(366, 55, std::string(i18n::tr(ed.sex == 1 ? "label_female" : "label_male")) + " - " + l.anim.label(), DIM);
    if (l.message) c.text(366, 249, *l.message, NEW_COLOUR);

    std::int32_t x = RIGHT_X;
    for (const live::Anim a : {live::Anim::idle(), live::Anim::walk(), live::Anim::run(), live::Anim::jump()}) {
        const std::string label = a.label();
        const ui::Rect r{x, 264, std::max(54, ui::text_width(label) + 8), 13};
        if (ui.button_ex(c, r, label, l.anim == a, true)) restart(l, a);
        x = r.x + r.w + 2;
    }
    const std::string_view outfit = texts.t("toggle_outfit_preview");
    // Takes the rest of the row, but never less than its label needs. With four buttons of 54
    // before it, x is 586 and the button is 128 wide.
    const ui::Rect outfit_rect{x, 264, std::max(RIGHT_END - x, width_of(outfit, 40)), 13};
    if (ui.button_ex(c, outfit_rect, outfit, ed.outfit_preview, true)) ed.outfit_preview = !ed.outfit_preview;
    if (ui.hovered(outfit_rect)) ui.tooltip = std::string(i18n::tr("tip_outfit_preview"));

    // Row 279 is laid out from its right end; the stance button takes what is left.
    const std::string_view opponent = i18n::tr("btn_opponent"), pause = i18n::tr("btn_pause"),
                           slow = i18n::tr("btn_slow"), replay = i18n::tr("btn_replay");
    // With each label at its minimum width, replay starts at x 672, slow at 628, pause at 584 and
    // opponent at 522, which leaves 158 pixels for the stance.
    const ui::Rect replay_r{RIGHT_END - width_of(replay, 42), 279, width_of(replay, 42), 13};
    const ui::Rect slow_r{replay_r.x - 2 - width_of(slow, 42), 279, width_of(slow, 42), 13};
    const ui::Rect pause_r{slow_r.x - 2 - width_of(pause, 42), 279, width_of(pause, 42), 13};
    const ui::Rect opponent_r{pause_r.x - 2 - width_of(opponent, 60), 279, width_of(opponent, 60), 13};
    const ui::Rect stance_r{RIGHT_X, 279, opponent_r.x - 2 - RIGHT_X, 13};
    if (ui.button_ex(c, stance_r, i18n::tr(l.hands_up ? "btn_hands_up" : "btn_hands_down"), l.hands_up, true))
        l.hands_up = !l.hands_up;
    // Unlike the stance, pause and slow switches, this one starts the current animation again, so
    // the fight begins in its new setup.
    if (ui.button_ex(c, opponent_r, opponent, l.opponent, true)) {
        l.opponent = !l.opponent;
        restart(l, l.anim);
    }
    if (ui.button_ex(c, pause_r, pause, l.paused, true)) l.paused = !l.paused;
    if (ui.button_ex(c, slow_r, slow, l.slow, true)) l.slow = !l.slow;
    if (ui.button(c, replay_r, replay)) l.reset();

    c.text(RIGHT_X, 296, i18n::tr("attacks"), DIM);
    c.text(538, 296, i18n::tr("tab_combos"), DIM);

    // Rows follow ed.attack_moves one to one, so a clicked row number is also the index of its
    // move. The first row that matches the playing move is marked.
    std::vector<std::string> attacks;
    std::optional<std::size_t> attack_selected;
    for (std::size_t i = 0; i < ed.attack_moves.size(); ++i) {
        attacks.emplace_back(moves::clip(ed.attack_moves[i]));
        if (!attack_selected && l.anim.kind == live::Anim::Kind::Move && l.anim.move == ed.attack_moves[i])
            attack_selected = i;
    }
    if (auto hit = ui.list(c, {RIGHT_X, 305, 172, 111}, attacks, attack_selected, ed.attack_scroll))
        restart(l, live::Anim::of_move(ed.attack_moves[*hit]));

    // A combo's row number is its index in the catalogue, the number that Anim also carries. A
    // combo of three moves shows "(3)" after its name.
    std::vector<std::string> combo_rows;
    for (const ::combos::ComboDef& d : ::combos::catalog())
        combo_rows.push_back(d.name + " (" + std::to_string(d.moves.size()) + ")");
    // Empty unless a combo plays. The attack list tests for Kind::Move in the same way, so at most
    // one of the two lists has a marked row.
    const std::optional<std::size_t> combo_selected =
        l.anim.kind == live::Anim::Kind::Combo ? std::optional<std::size_t>(l.anim.combo) : std::nullopt;
    if (auto hit = ui.list(c, {538, 305, 176, 111}, combo_rows, combo_selected, ed.combo_scroll))
        restart(l, live::Anim::of_combo(*hit));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] The frame

std::uint32_t part_colour(std::string_view part) {
    // Names must match exactly; any other part gets the grey at the end. The values have red in
    // the low byte, so the head's 0xFFFFD250 is red 0x50, green 0xD2, blue 0xFF.
    static constexpr std::array<std::pair<std::string_view, std::uint32_t>, 6> COLOURS = {{
        {"head", 0xFFFFD250},
        {"torso", 0xFF46AAFF},
        {"forearm", 0xFFB464FF},
        {"upper_arm", 0xFF82E65A},
        {"upper_leg", 0xFFFF82B4},
        {"lower_leg", 0xFF46D7FF},
    }};
    for (const auto& [name, colour] : COLOURS)
        if (name == part) return colour;
    return 0xFFC8C8C8;
}

Action frame(CharEditor& ed, ui::Ui& ui, ui::Canvas& c, paint::View& view, const project::Project& project,
             const i18n::EditorText& texts) {
    // The header goes first so that a switch of atlas, an undo or a redo is already in place when
    // the pixel editor draws.
    const HeaderResult head = header(ed, ui, c);
    pixel_editor(ed, ui, c, project);

    // The position in this list is the number kept in ed.view, and the switch below relies on it:
    // a new or moved entry needs its case changed too.
    static constexpr std::array<std::string_view, 3> VIEWS = {"preview", "data", "order"};
    std::int32_t x = RIGHT_X;
    for (std::size_t i = 0; i < VIEWS.size(); ++i) {
        const std::string_view label = i18n::tr(VIEWS[i]);
        const ui::Rect r{x, 36, width_of(label, 70), 13};
        if (ui.button_ex(c, r, label, ed.view == i, true)) ed.view = static_cast<std::uint8_t>(i);
        x = r.x + r.w + 2;
    }

    // Comes after the header and the pixel editor, so this frame's edits reach the preview before
    // it steps and is drawn.
    ed.sync_with(view, project.layout);
    ed.live.step();
    // Only the preview view shows the preview; stepped while another view is shown, it moves unseen.
    if (ed.view == 0 && ed.preview_plays()) ui.moving = true;

    switch (ed.view) {
        case 1: data_tab(ed, ui, c, project); break;
        case 2: order_view(ed, ui, c, project); break;
        default: preview_view(ed, ui, c, view, texts); break;
    }

    // At most one action leaves a frame, with saving before a new character and that before
    // opening an entry. Returning only here means the edits made in this frame are already in the
    // editor when the action is carried out.
    if (head.save) return {Action::Kind::Save, 0};
    if (head.create) return {Action::Kind::New, 0};
    if (head.open) return {Action::Kind::Open, *head.open, head.step};
    return {};
}

}  // namespace editor::chars
