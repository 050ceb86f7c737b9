// editor::text_keys: every key the editor asks its own text catalogs for (assets/i18n/editor/<code>.nota),
// where each text is drawn and how much room it has there. The catalogs must hold every key here and no
// other; their test measures every text of every language against each of its places, and the text sheet
// tool draws them on their rooms for review.
//
// A room is a width in canvas pixels by the editor's text width rule (6 per printable ASCII character, 8
// per other character, less 1), read from the layout of the editor's 720x420 canvas:
//   - a label centred in a button of width w has w - 2 (one pixel each side);
//   - a button that grows with its label (w = max(minimum, label + 8)) has the room that keeps its row
//     clear of its neighbours when every button of the row is as wide as its room allows;
//   - a text that ends where something else begins has the distance to it, less a 2-pixel gap.
// Some texts are followed on their line by a value; `tail` is the widest such value, measured with the
// text. Placeholders are measured filled: with the place's own `fill` where it has one, else with
// DEFAULT_FILL. A place of more than one line is word-wrapped to its room as the editor's dialogs wrap
// (at blanks, a word wider than the room broken between characters) and may take that many lines.
//
// Developer mode shows fixed Dutch texts in the shell and the dialogs; those are not catalog texts and
// are not listed here. The key a text has is the editor's; the wording is the catalogs'.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace editor::text_keys {

// A placeholder's value for measuring: "{name}" is replaced by `value`.
struct Sample {
    std::string_view name;
    std::string_view value;
};

struct Place {
    std::string_view key;
    std::string_view where;        // the screen and the widget, for messages
    int room;                      // most pixels the text may take (per line when `lines` > 1)
    int lines = 1;                 // above 1: wrapped into at most this many lines of `room`
    std::string_view tail = "";    // the widest value drawn after the text on its line
    std::array<Sample, 3> fill{};  // placeholder values of this place; unused entries have no name
    bool cut = false;              // the editor cuts a longer text to the room and ends it with the cut mark
};

// Whether a text (sampled for the place) may stand there: it fits its room (its lines, when wrapped), or
// the place cuts it with the cut mark.
bool fits(const Place& place, std::string_view sampled);

// Placeholder values where a place gives none: the longest a user is likely to see.
inline constexpr std::array<Sample, 7> DEFAULT_FILL = {{
    {"id", "pirate_captain_of_ice_99"},                        // the longest id there may be (24 bytes)
    {"e", "no terrain"},                                       // an error text (a status line cuts it)
    {"path", "C:\\Users\\Aleksandra\\AppData\\Roaming\\Tavvik\\workshop\\exports\\pirate_captain.zip"},
    {"n", "128"},
    {"max", "11"},
    {"a", "128"},
    {"b", "128"},
}};

// ---------------------------------------------------------------------------------------------------
// Rooms shared by several places (pixels)

// A tab button at its workshop-mode minimum width of 70, so that the status line keeps its room.
inline constexpr int TAB = 62;
// The status line: from 2 pixels after the last of four 70-pixel tab buttons (104 + 4 x 70 + 3 x 2 =
// 390) to x 708; it is cut from its end when longer, so this is the room its fixed words must leave.
inline constexpr int STATUS = 318;
// A dialog's message wrapped to 390 pixels, of which the info dialog shows 5 lines.
inline constexpr int INFO = 390;
inline constexpr int INFO_LINES = 5;
// Buttons of fixed width: dialog choices (120), confirm (100), cancel (84), tools (86), the combo list's
// buttons (56).
inline constexpr int CHOICE = 118;
inline constexpr int CONFIRM = 98;
inline constexpr int CANCEL = 82;
inline constexpr int TOOL = 84;
inline constexpr int LIST_BUTTON = 54;
// The label left of a dialog's id field (at 34 or 40 pixels right of the label).
inline constexpr int ID_LABEL = 32;
// The characters tab's header row from x 250: male, female, new, save (with "*"), undo and redo, each at
// most its room + 8 wide, end by x 714.
inline constexpr int HEADER_SEX = 60;
inline constexpr int HEADER_NEW = 72;
inline constexpr int HEADER_HISTORY = 66;
// The save button of the three editing tabs; its label gains "*" (6 pixels) while there are changes. On
// the combos tab it is right-aligned at 716: at this room it reaches x 630, over the end of the problem
// line (cut at x 646) only when that line is drawn at its full length.
inline constexpr int SAVE = 72;
// The preview's controls (characters and combos tabs): the pause, slow and replay buttons, the opponent
// switch, and the stance button filling the rest of its 352-pixel row.
inline constexpr int PREVIEW_SMALL = 48;
inline constexpr int OPPONENT = 66;
inline constexpr int STANCE = 100;
// The four animation buttons (at most 60 wide from x 362) and the outfit switch that fills the row to
// x 714 after them.
inline constexpr int ANIM = 52;
inline constexpr int OUTFIT_SWITCH = 102;
// A swatch group's label at x 204 over 15 swatches of 10 pixels, before the right half at 356.
inline constexpr int SWATCHES = 152;
// The right half of the characters tab (x 362 to 714) and the dialogs' and tabs' long lines.
inline constexpr int HALF = 352;
// A derived value's label in the data view; its value follows at max(90 or 102, label + 6).
inline constexpr int STAT = 120;
// The combos tab's summary rows: "{label}  {value}" fitted into 284 pixels.
inline constexpr int SUMMARY = 284;

// ---------------------------------------------------------------------------------------------------
// The places, by screen

inline constexpr Place PLACES[] = {
    // Top band and status line
    {"tab_chars", "tab button", TAB},
    {"tab_terrain", "tab button", TAB},
    {"tab_combos", "tab button", TAB},
    {"tab_packages", "tab button", TAB},
    {"status_saved", "status line", STATUS},
    {"status_created", "status line after creating a character or environment", STATUS, 1, "", {}, true},
    {"status_nothing", "status line", STATUS},
    {"status_error", "status line after opening failed", STATUS, 1, "", {}, true},
    {"status_reload_failed", "status line after a save whose reload failed", STATUS, 1, "", {}, true},

    // New-character dialog (panel 380 wide at x 170)
    {"modal_new_char", "new-character dialog: title", 370},
    {"label_id", "new-character dialog: id label (field at x 210)", ID_LABEL},
    {"label_start", "new-character dialog: start label", 368},
    {"label_blank", "new-character dialog: choice button", CHOICE},
    {"label_empty", "new-character dialog: choice button", CHOICE},
    {"label_copy", "new-character dialog: choice button", CHOICE},
    {"err_exists", "new-character dialog: error (cut to 368)", 368, 1, "", {}, true},
    {"btn_make", "dialog: confirm button", CONFIRM},
    {"btn_cancel", "dialog: cancel button", CANCEL},

    // New-environment dialog (panel 320 wide at x 200)
    {"modal_new_set", "new-set dialog: title", 310},
    {"label_id", "new-set dialog: id label (field at x 240)", ID_LABEL},
    {"label_after", "new-set dialog: after label (field at x 280)", 72},
    {"copy_set", "new-set dialog: choice button", CHOICE},
    {"label_empty", "new-set dialog: choice button", CHOICE},
    {"err_exists", "new-set dialog: error (cut to 300)", 300, 1, "", {}, true},

    // Save dialog (panel 560 wide at x 80; rows cut to 548)
    {"btn_save", "save dialog: title", 550},
    {"btn_save", "save dialog: confirm button", CONFIRM},
    {"file_new", "save dialog: mark of a new file", 60},
    {"file_changed", "save dialog: mark of a changed file", 60},
    {"n_bytes", "save dialog: size of a file", 120, 1, "", {{{"n", "1234567"}}}},
    {"n_lines", "save dialog: lines of a text file", 150, 1, "", {{{"a", "1234"}, {"r", "1234"}}}},
    {"and_more", "save dialog: line under 16 files", 548, 1, "", {{{"n", "1234"}}}},
    {"consequences", "save dialog: heading of the notes", 548},

    // Unsaved-changes dialog (panel 340 wide at x 190) and info dialog (panel 400 wide at x 160)
    {"modal_unsaved", "unsaved dialog: title", 330},
    {"modal_unsaved_body", "unsaved dialog: text (one line)", 328},
    {"btn_discard", "unsaved dialog: discard button", CHOICE},
    {"modal_info", "info dialog: title", 390},
    {"err_save", "info dialog: message", INFO, INFO_LINES},
    {"status_exported", "info dialog: message after an export", INFO, INFO_LINES},
    {"left_out", "start's info dialog: above the files that could not be read (628 wide)", 628, 2},
    {"and_more", "start's info dialog: line under the files shown", 628, 1, "", {{{"n", "1234"}}}},

    // Characters tab: header
    {"label_male", "characters tab: header button", HEADER_SEX},
    {"label_female", "characters tab: header button", HEADER_SEX},
    {"btn_new_dots", "characters tab: header button", HEADER_NEW},
    {"btn_save", "characters tab: header button", SAVE},
    {"btn_undo", "characters tab: header button", HEADER_HISTORY},
    {"btn_redo", "characters tab: header button", HEADER_HISTORY},
    // The header's title (cut at 204) holds "{id} - {name} (tier {n})": beside an id of 7 characters
    // ("enemy10", 42) and a tier of two digits (" (tier 12)", 60) the name has 204 - 42 - 18 - 60.
    {"no_name", "characters tab: title in place of the English name", 84},
    // Characters tab: pixel editor
    {"tool_pencil", "tool button", TOOL},
    {"tool_eraser", "tool button", TOOL},
    {"tool_fill", "tool button", TOOL},
    {"tool_picker", "tool button", TOOL},
    // View row from x 4: grid, limits, "Zoom -", "Zoom +" and fit, then "x32", all before x 356: at these
    // rooms 4 + 78 + 2 + 78 + 2 + 50 + 2 + 50 + 2 + 64 + 4 + 17 = 353
    {"btn_grid", "characters tab: view button", 70},
    {"btn_limits", "characters tab: view button", 70},
    {"btn_fit", "characters tab: view button", 56},
    {"skin_fixed", "characters tab: swatch label", SWATCHES},
    {"on_this_char", "characters tab: swatch label", SWATCHES},
    {"recent", "characters and terrain tabs: swatch label", SWATCHES},
    {"help_draw_mouse", "characters tab: help line", 354},
    {"help_draw_keys", "characters tab: help line", 354},
    // View switch: three buttons of at most 116 from x 362 to 714
    {"preview", "characters tab: view switch", 108},
    {"data", "characters tab: view switch", 108},
    {"order", "characters tab: view switch", 108},
    // Preview view
    {"anim_idle", "preview: animation button", ANIM},
    {"anim_walk", "preview: animation button", ANIM},
    {"anim_run", "preview: animation button", ANIM},
    {"anim_jump", "preview: animation button", ANIM},
    {"toggle_outfit_preview", "preview: outfit switch", OUTFIT_SWITCH},
    {"tip_outfit_preview", "preview: tooltip of the outfit switch", 400},
    {"btn_hands_up", "preview: stance button", STANCE},
    {"btn_hands_down", "preview: stance button", STANCE},
    {"btn_opponent", "preview: opponent switch", OPPONENT},
    {"btn_pause", "preview: pause button", PREVIEW_SMALL},
    {"btn_slow", "preview: slow button", PREVIEW_SMALL},
    {"btn_replay", "preview: replay button", PREVIEW_SMALL},
    {"attacks", "preview: heading of the attack list (172 wide)", 172},
    {"tab_combos", "preview: heading of the combo list (176 wide)", 176},
    {"live_retry", "preview: notice (in the combos tab's 284-pixel preview)", 276},
    // Order view: the stage label ends before the first stage number at x 410; the legend's first text
    // at x 372 before the second square at 542, its second text from 552 to 714
    {"order_header", "order view: heading", HALF},
    {"stage_label", "order view: label of the stage numbers", 46},
    {"legend_normal", "order view: legend", 168},
    {"legend_comeback", "order view: legend", 162},

    // Characters tab: data view
    {"player_no_data", "data view: player note", HALF},
    {"player_head", "data view: player note", HALF},
    {"id_atlases", "data view: first line (cut)", HALF, 1, "",
     {{{"id", "pirate_captain_of_ice_99"}, {"m", "pirate_captain_of_ice_99_male"}, {"f", "pirate_captain_of_ice_99_female"}}},
     true},
    // The tier's field stands at 362 + max(40, label + 6): at this room it stays at 402, and the note
    // 80 pixels right of it has the rest of the half
    {"label_tier", "data view: tier label", 34},
    {"rest_from_tier", "data view: note beside the tier", 232},
    {"stat_first_stage", "data view: value label", STAT},
    {"stat_hp", "data view: value label", STAT},
    {"stat_stamina", "data view: value label", STAT},
    {"stat_attack", "data view: value label", STAT},
    {"stat_speed", "data view: value label", STAT},
    {"stat_weight", "data view: value label", STAT},
    {"stat_combo_len", "data view: value label", STAT},
    {"stat_combo_ahead", "data view: value label", STAT},
    {"stat_aggression", "data view: value label", STAT},
    {"stat_reaction", "data view: value label", STAT},
    {"stat_error", "data view: value label", STAT},
    {"stat_dodge", "data view: value label", STAT},
    {"stat_block", "data view: value label", STAT},
    {"outfit_names", "data view: heading of the names", HALF},
    {"err_tier_min", "data view: error line", HALF},
    {"err_tier_max", "data view: error line", HALF},
    {"err_need_en", "data view: error line", HALF},

    // Terrain tab: the row from x 190 (new, save, undo) has room to spare; the images' labels stand
    // over their 352-pixel canvases
    {"btn_new_set", "terrain tab: new button", 150},
    {"btn_save", "terrain tab: save button", SAVE},
    {"btn_undo", "terrain tab: undo button", HEADER_HISTORY},
    {"tiles_ground", "terrain tab: image label", HALF},
    {"tiles_platform", "terrain tab: image label", HALF},
    {"on_this_set", "terrain tab: swatch label", SWATCHES},
    {"label_after", "terrain tab: after label", 300},

    // Combos tab
    {"combo_count", "combos tab: count before the problem line at x 74", 68},
    {"combo_cannot_save", "combos tab: problem line (cut to 572)", 572, 1, "", {}, true},
    {"err_one_combo", "combos tab: problem text", 400},
    {"btn_save", "combos tab: save button", SAVE},
    {"btn_new", "combos tab: list button", LIST_BUTTON},
    {"btn_copy", "combos tab: list button", LIST_BUTTON},
    {"btn_delete", "combos tab: list button", LIST_BUTTON},
    {"label_name", "combos tab: name label", 100},
    // Move table: move names at 194, the buy column right-aligned at 316, mastery at 368, 2 pixels apart
    {"col_move", "combos tab: column heading", 70},
    {"col_buy", "combos tab: column heading", 50},
    {"col_mastery", "combos tab: column heading", 50},
    {"free", "combos tab: price of a free step", 50},
    {"total", "combos tab: total row (value right-aligned at 316)", 86},
    {"add_move", "combos tab: line above the move picker", 248, 1, "", {{{"n", "8"}, {"max", "8"}}}},
    {"add_move_hint", "combos tab: hint beside the move picker", 88, 20},
    {"ranged_suffix", "combos tab: after the combo's name over the preview", 180},
    {"btn_pause", "combos tab: preview button", PREVIEW_SMALL},
    {"btn_slow", "combos tab: preview button", PREVIEW_SMALL},
    {"btn_replay", "combos tab: preview button", PREVIEW_SMALL},
    {"costs", "combos tab: heading of the summary", SUMMARY},
    {"cost_all_steps", "combos tab: summary row", SUMMARY, 1, "  99999"},
    {"cost_all_mastery", "combos tab: summary row", SUMMARY, 1, "  99999"},
    {"total", "combos tab: summary row", SUMMARY, 1, "  99999"},
    {"strength", "combos tab: summary row", SUMMARY, 1, "  999.9"},
    {"ranged_counts", "combos tab: summary row", SUMMARY, 1, "  999.9  (x9.99)"},
    {"in_game", "combos tab: summary row", SUMMARY, 1, "  999.9  (x9.99)"},
    {"list_place", "combos tab: summary row, before the place", 150},
    {"n_of_m", "combos tab: place in the list (right-aligned)", 120},

    // Packages tab
    {"tab_packages", "packages tab: heading before the fields at x 170", 160},
    {"pkg_new", "packages tab: new button", 148},
    {"pkg_none", "packages tab: first row of an empty list or column", 136},
    {"label_id", "packages tab: id label (field at x 210)", 38},
    {"label_title", "packages tab: title label (field at x 210)", 38},
    {"label_skins", "packages tab: column heading (columns 150 apart)", 148},
    {"label_envs", "packages tab: column heading", 148},
    {"label_combos", "packages tab: column heading", 148},
    {"label_icon", "packages tab: icon heading", 544},
    {"label_default", "packages tab: icon button", 88},
    {"label_head", "packages tab: icon button", 108},
    {"label_env", "packages tab: icon button", 108},
    {"label_female", "packages tab: female switch", 68},
    {"btn_check", "packages tab: check button", 88},
    {"btn_export", "packages tab: export button", 108},
    {"pkg_ok", "packages tab: mark under a clean status", 544},
};

// Every key, each once, in the order of PLACES.
std::vector<std::string_view> all_keys();

// The places of one key, in the order of PLACES.
std::vector<Place> places_of(std::string_view key);

// The text with its placeholders filled for measuring at a place (the place's fill, else DEFAULT_FILL),
// and the place's tail appended.
std::string sample(const Place& place, std::string_view text);

}  // namespace editor::text_keys
