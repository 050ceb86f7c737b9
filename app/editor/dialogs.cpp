// editor dialogs: the dialog step of a frame, the five dialogs with their confirm actions, the guard
// that holds back actions which could lose unsaved work, and the running of those actions.
//
// Index of this file
//   [SECTION] Guard and deferred actions
//   [SECTION] The five dialogs (each gives whether it stays, closes, or closes confirmed)
//   [SECTION] Confirm actions
//   [SECTION] The dialog step
#include <algorithm>
#include <type_traits>
#include <variant>

#include "sim/base/disk.hpp"
#include "app/content/terrain.hpp"
#include "app/editor/editor.hpp"
#include "app/toolkit/panel.hpp"
#include "sim/base/nota.hpp"
#include "sim/base/text.hpp"
#include "sim/base/utf8.hpp"
#include "sim/profile/profile.hpp"

namespace editor {

namespace {

using i18n::Shell;
using ui::Rect;

constexpr std::uint32_t DARKEN = 0x8C000000;
constexpr std::uint32_t GREY = ui::TEXT_GREY;
constexpr std::uint32_t LIGHT = ui::TEXT;
constexpr std::uint32_t RED = ui::ERROR_RED;
constexpr std::uint32_t AMBER = ui::WARNING_AMBER;
constexpr std::uint32_t GREEN = ui::OK_GREEN;

constexpr std::size_t SAVE_ROWS = 16;
constexpr std::size_t INFO_LINES = 5;
// The info dialog with a list: its width and the most lines it shows.
constexpr std::int32_t LIST_W = 640;
constexpr std::size_t LIST_LINES = 36;
constexpr std::uint8_t AFTER_MAX = 8;

// How many characters an id field takes: well past every id rule, so that the rule, not the box, says
// when an id is too long.
constexpr std::size_t ID_LIMIT = 64;
// The lines a creation dialog has for its error.
constexpr std::size_t ERROR_LINES = 3;

constexpr ui::WidgetId NEW_CHAR_ID = ui::id("dialog.new_char.id");
constexpr ui::WidgetId NEW_SET_ID = ui::id("dialog.new_set.id");
constexpr ui::WidgetId NEW_SET_AFTER = ui::id("dialog.new_set.after");

enum class Close : std::uint8_t { Stay, Cancel, Confirm };

// A creation dialog's error wrapped to the width on at most `lines` lines (the last one cut).
std::vector<std::string> error_text(const std::string& error, std::int32_t width, std::size_t lines) {
    std::vector<std::string> wrapped = wrap(error, width);
    if (wrapped.size() > lines) {
        std::string rest;
        for (std::size_t i = lines - 1; i < wrapped.size(); ++i) rest += (rest.empty() ? "" : " ") + wrapped[i];
        wrapped.resize(lines - 1);
        wrapped.push_back(ui::fit_end(rest, width));
    }
    return wrapped;
}

// The error's lines in red, the first at y, 10 pixels apart.
void error_lines(ui::Canvas& c, std::int32_t x, std::int32_t y, const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) c.text(x, y + 10 * static_cast<std::int32_t>(i), lines[i], RED);
}

// Whether the frame's keys hold the code without Ctrl.
bool key_without_ctrl(const ui::Ui& ui, std::uint32_t code) {
    return std::any_of(ui.input.keys.begin(), ui.input.keys.end(),
                       [&](const ui::Key& k) { return k.code == code && !k.ctrl; });
}

}  // namespace

// =================================================================================================
// [SECTION] Guard and deferred actions
// =================================================================================================

void Editor::guard(Action action, std::size_t payload, std::int8_t step) {
    bool unsaved_work = false;
    switch (action) {
        case Action::OpenEntry:
        case Action::NewChar: unsaved_work = chars.changed(); break;
        case Action::OpenSet:
        case Action::NewSet: unsaved_work = terrain::unsaved(stages); break;
        // Quitting loses the work of every tab.
        case Action::Quit: unsaved_work = unsaved(); break;
    }
    if (unsaved_work)
        show(UnsavedDialog{{action, payload, step}});
    else
        run_pending(action, payload, step);
}

namespace {

// Opens entry `first` of `count`; with a step, an entry that does not open is stepped over to the next
// one that way, until one opens or the list ends. Gives the errors of the entries that did not open (of
// all tried when none did).
template <class Open>
std::vector<std::string> open_stepping(std::size_t first, std::int8_t step, std::size_t count, Open open) {
    std::vector<std::string> errors;
    for (std::size_t i = first;; i = step > 0 ? i + 1 : i - 1) {
        const Result<void> opened = open(i);
        if (opened) break;
        errors.push_back(opened.error());
        if (step == 0 || (step < 0 && i == 0) || (step > 0 && i + 1 >= count)) break;
    }
    return errors;
}

}  // namespace

void Editor::run_pending(Action action, std::size_t payload, std::int8_t step) {
    std::vector<std::string> errors;
    switch (action) {
        case Action::OpenEntry:
            chars.refresh_entries(project);
            errors = open_stepping(payload, step, chars.entries.size(),
                                   [&](std::size_t i) { return chars.open(project, view, i); });
            break;
        case Action::NewChar: {
            std::uint64_t n = 1;
            const auto taken = [&](const std::string& id) {
                return std::any_of(project.enemies.begin(), project.enemies.end(),
                                   [&](const campaign::EnemyDef& d) { return d.id == id; });
            };
            while (taken("enemy" + std::to_string(n))) ++n;
            show(NewCharDialog{"enemy" + std::to_string(n), chars::Start::Blank, std::nullopt});
            break;
        }
        case Action::OpenSet:
            if (workshop) {
                // Opening reads the list anew: the ids are the list as it stood.
                const std::vector<std::string> ids = stages.names;
                errors = open_stepping(payload, step, ids.size(), [&](std::size_t i) -> Result<void> {
                    if (i >= ids.size()) return fail("no terrain");
                    return stages.open_named(project, view, ids[i]);
                });
            } else {
                errors = open_stepping(payload, step, store::tile_sets_on_disk(project.root),
                                       [&](std::size_t i) { return stages.open(project, view, i); });
            }
            break;
        case Action::NewSet: show(NewSetDialog{"", 0, true, std::nullopt}); break;
        case Action::Quit: quit = true; break;
    }
    if (!errors.empty()) {
        std::string text;
        for (const std::string& e : errors) text += (text.empty() ? "" : "; ") + e;
        status = i18n::trf("status_error", {{"e", text}});
    }
}

// =================================================================================================
// [SECTION] The five dialogs
// =================================================================================================

namespace {

Close new_char_dialog(Editor& ed, NewCharDialog& d, bool esc) {
    ui::Ui& ui = ed.ui;
    ui::Canvas& c = ed.canvas;
    const bool ws = ed.workshop;
    const std::int32_t h = ws ? 130 : 170;
    panel(c, {170, 110, 380, h}, i18n::shell_text(ed.texts, Shell::ModalNewChar, ws));
    c.text(176, 132, i18n::shell_text(ed.texts, Shell::NewCharId, ws), GREY);
    if (auto committed = ui.text_field(c, NEW_CHAR_ID, {210, 130, 120, 12}, d.id, ID_LIMIT)) d.id = std::move(*committed);
    if (!ws) c.text(340, 132, "-> atlassen <id>_male, <id>_female", GREY);
    c.text(176, 152, i18n::shell_text(ed.texts, Shell::LabelStart, ws), GREY);
    const Shell labels[] = {Shell::LabelBlank, Shell::LabelEmpty, Shell::LabelCopy};
    for (std::uint8_t i = 0; i < 3; ++i) {
        const bool chosen = static_cast<std::uint8_t>(d.start) == i;
        if (ui.button_ex(c, {176 + 124 * i, 162, 120, 13}, i18n::shell_text(ed.texts, labels[i], ws), chosen, true))
            d.start = static_cast<chars::Start>(i);
    }
    if (!ws) {
        c.text(176, 184, "Blanco: Gusks lege lichamen (blank_male, blank_female); geen vijandtype.", GREY);
        c.text(176, 194, "Daarna: kies de tier in Gegevens; de rest berekent het spel.", GREY);
        c.text(176, 204, "Er wordt pas iets geschreven bij Opslaan.", GREY);
    }
    if (d.error) error_lines(c, 176, ws ? 184 : 218, error_text(*d.error, 368, ERROR_LINES));
    bool confirm = ui.button(c, {176, h + 92, 100, 13}, i18n::shell_text(ed.texts, Shell::BtnMake, ws));
    const bool cancel = ui.button(c, {460, h + 92, 84, 13}, i18n::shell_text(ed.texts, Shell::BtnCancel, ws));
    if (!confirm && !ui.edit && key_without_ctrl(ui, key::ENTER)) confirm = true;
    if (confirm) return Close::Confirm;
    return cancel || esc ? Close::Cancel : Close::Stay;
}

Close new_set_dialog(Editor& ed, NewSetDialog& d, bool esc) {
    ui::Ui& ui = ed.ui;
    ui::Canvas& c = ed.canvas;
    const bool ws = ed.workshop;
    const std::int32_t h = ws ? 130 : 80;
    const std::int32_t y = ws ? 196 : 162;
    panel(c, {200, 140, 320, h}, i18n::shell_text(ed.texts, Shell::ModalNewSet, ws));
    if (ws) {
        c.text(206, 160, ed.texts.t("label_id"), GREY);
        if (auto committed = ui.text_field(c, NEW_SET_ID, {240, 158, 120, 12}, d.id, ID_LIMIT)) d.id = std::move(*committed);
        c.text(206, 178, ed.texts.t("label_after"), GREY);
        const ui::NumberResult after = ui.number(c, NEW_SET_AFTER, {280, 176, 40, 12}, d.after, 0, AFTER_MAX);
        if (after.changed) d.after = static_cast<std::uint8_t>(std::clamp(after.value, 0.0, 255.0));
    }
    if (ui.button_ex(c, {206, y, 120, 13}, i18n::shell_text(ed.texts, Shell::CopySet, ws), d.copy, true)) d.copy = true;
    if (ui.button_ex(c, {330, y, 120, 13}, i18n::shell_text(ed.texts, Shell::LabelEmpty, ws), !d.copy, true))
        d.copy = false;
    if (!ws) c.text(206, 182, "Wordt ground-N.png en platform-N.png.", GREY);
    if (d.error) {
        // The last line where a one-line error stands, above the buttons; the lines before it rise into
        // the room under the copy choice, which developer mode gives to its note.
        const std::vector<std::string> lines = error_text(*d.error, 300, ws ? ERROR_LINES : 1);
        error_lines(c, 206, h + 110 - 10 * static_cast<std::int32_t>(lines.size() - 1), lines);
    }
    const bool confirm = ui.button(c, {206, h + 122, 100, 13}, i18n::shell_text(ed.texts, Shell::BtnMake, ws));
    const bool cancel = ui.button(c, {430, h + 122, 84, 13}, i18n::shell_text(ed.texts, Shell::BtnCancel, ws));
    if (confirm) return Close::Confirm;
    return cancel || esc ? Close::Cancel : Close::Stay;
}

// The number of characters of a text (an ill-formed byte counts as one).
std::size_t char_count(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) {
        const std::size_t len = utf8::sequence_length(s, i);
        i += len == 0 ? 1 : len;
    }
    return n;
}

// The text with every ill-formed byte replaced by U+FFFD.
std::string lossy(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = utf8::sequence_length(s, i);
        if (len == 0) {
            utf8::append(out, U'\uFFFD');
            ++i;
        } else {
            out.append(s.substr(i, len));
            i += len;
        }
    }
    return out;
}

// The lines of the new text that no line of the old one equals, and the other way round.
std::pair<std::size_t, std::size_t> line_changes(std::string_view old_text, std::string_view new_text) {
    std::vector<std::string> a, b;
    for (const text::Line& l : text::split_lines(old_text, text::Ends::File)) a.emplace_back(l.text);
    for (const text::Line& l : text::split_lines(new_text, text::Ends::File)) b.emplace_back(l.text);
    std::vector<std::string> sa = a, sb = b;
    std::sort(sa.begin(), sa.end());
    std::sort(sb.begin(), sb.end());
    const auto count_missing = [](const std::vector<std::string>& lines, const std::vector<std::string>& sorted) {
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return !std::binary_search(sorted.begin(), sorted.end(), l);
        }));
    };
    return {count_missing(b, sa), count_missing(a, sb)};
}

}  // namespace

std::pair<std::string, bool> save_row(const store::Write& w, const std::filesystem::path& root) {
    const std::string new_mark(i18n::tr("file_new"));
    const std::string changed_mark(i18n::tr("file_changed"));
    const std::filesystem::path target = store::under(root, w.path);
    const bool is_new = !store::has_metadata(target);
    std::string mark = is_new ? new_mark : changed_mark;
    const std::size_t width = std::max(char_count(new_mark), char_count(changed_mark)) + 1;
    mark.append(width - char_count(mark), ' ');
    std::string detail;
    if (w.path.ends_with(".nota")) {
        // The file there is compared line by line; one that cannot be read (a pipe is not opened) is no
        // empty file: the row says why instead.
        auto old = is_new ? Result<std::string>(std::string()) : disk::read_file(target);
        if (old) {
            const std::string planned = lossy(std::string_view(reinterpret_cast<const char*>(w.bytes.data()), w.bytes.size()));
            const auto [added, removed] = line_changes(*old, planned);
            detail = i18n::trf("n_lines", {{"a", std::to_string(added)}, {"r", std::to_string(removed)}});
        } else {
            detail = nota::escaped_line(w.path + ": " + old.error());
        }
    } else {
        detail = i18n::trf("n_bytes", {{"n", std::to_string(w.bytes.size())}});
    }
    return {mark + w.path + "  (" + w.label + "; " + detail + ")", is_new};
}

namespace {

Close save_dialog(Editor& ed, SaveDialog& d, bool esc) {
    ui::Ui& ui = ed.ui;
    ui::Canvas& c = ed.canvas;
    const bool ws = ed.workshop;
    panel(c, {80, 50, 560, 320}, i18n::shell_text(ed.texts, Shell::SaveTitle, ws));
    const auto changed = d.plan.changed(ed.project.root);
    const std::size_t shown = std::min(changed.size(), SAVE_ROWS);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto [text, is_new] = save_row(*changed[i], ed.project.root);
        c.text(86, 70 + 10 * std::int32_t(i), ui::fit_end(text, 548), is_new ? GREEN : LIGHT);
    }
    std::int32_t y = 70 + 10 * std::int32_t(shown);
    if (changed.size() > SAVE_ROWS) {
        c.text(86, y, i18n::trf("and_more", {{"n", std::to_string(changed.size() - SAVE_ROWS)}}), GREY);
        y += 10;
    }
    c.text(86, y + 6, i18n::tr("consequences"), GREY);
    std::int32_t line_y = y + 16;
    for (const std::string& note : d.plan.notes) {
        for (const std::string& line : wrap(note, 540)) {
            c.text(86, line_y, line, AMBER);
            line_y += 10;
        }
    }
    if (!ws) c.text(86, 340, "Vervangen bestanden gaan eerst naar assets/.editor-backups/<tijd>/.", GREY);
    const bool confirm = ui.button(c, {86, 352, 100, 13}, i18n::shell_text(ed.texts, Shell::SaveButton, ws));
    const bool cancel = ui.button(c, {550, 352, 84, 13}, i18n::shell_text(ed.texts, Shell::BtnCancel, ws));
    if (confirm || key_without_ctrl(ui, key::ENTER)) return Close::Confirm;
    return cancel || esc ? Close::Cancel : Close::Stay;
}

Close unsaved_dialog(Editor& ed, bool esc) {
    ui::Ui& ui = ed.ui;
    ui::Canvas& c = ed.canvas;
    const bool ws = ed.workshop;
    panel(c, {190, 160, 340, 70}, i18n::shell_text(ed.texts, Shell::ModalUnsaved, ws));
    c.text(196, 180, i18n::shell_text(ed.texts, Shell::ModalUnsavedBody, ws), LIGHT);
    const bool discard = ui.button(c, {196, 212, 120, 13}, i18n::shell_text(ed.texts, Shell::BtnDiscard, ws));
    const bool cancel = ui.button(c, {440, 212, 84, 13}, i18n::shell_text(ed.texts, Shell::BtnCancel, ws));
    if (discard) return Close::Confirm;
    return cancel || esc ? Close::Cancel : Close::Stay;
}

// The info dialog with a list under its message (the files left out at start): a box as tall as its
// lines, up to nearly the whole canvas; the items that do not fit are counted in a last line.
Close list_dialog(Editor& ed, const InfoDialog& d, bool esc) {
    ui::Ui& ui = ed.ui;
    ui::Canvas& c = ed.canvas;
    std::vector<std::string> lines = wrap(d.message, LIST_W - 12);
    std::vector<std::pair<std::string, bool>> shown;  // a line, and whether it belongs to the list
    for (const std::string& l : lines) shown.push_back({l, false});
    std::size_t listed = 0;
    for (const std::string& item : d.items) {
        const auto item_lines = wrap(item, LIST_W - 22);
        if (shown.size() + item_lines.size() + 1 > LIST_LINES) break;
        for (const std::string& l : item_lines) shown.push_back({l, true});
        ++listed;
    }
    if (listed < d.items.size())
        shown.push_back({i18n::trf("and_more", {{"n", std::to_string(d.items.size() - listed)}}), false});
    const std::int32_t h = 13 + 6 + 10 * static_cast<std::int32_t>(shown.size()) + 24;
    const Rect box{(CANVAS_W - LIST_W) / 2, std::max(2, (CANVAS_H - h) / 2), LIST_W, h};
    panel(c, box, i18n::shell_text(ed.texts, Shell::ModalInfo, ed.workshop));
    for (std::size_t k = 0; k < shown.size(); ++k)
        c.text(box.x + (shown[k].second ? 16 : 6), box.y + 18 + 10 * static_cast<std::int32_t>(k), shown[k].first, LIGHT);
    const bool ok = ui.button(c, {box.x + box.w - 60, box.y + box.h - 18, 54, 13}, "OK");
    return ok || key_without_ctrl(ui, key::ENTER) || esc ? Close::Cancel : Close::Stay;
}

Close info_dialog(Editor& ed, const InfoDialog& d, bool esc) {
    if (!d.items.empty()) return list_dialog(ed, d, esc);
    ui::Ui& ui = ed.ui;
    ui::Canvas& c = ed.canvas;
    panel(c, {160, 150, 400, 90}, i18n::shell_text(ed.texts, Shell::ModalInfo, ed.workshop));
    // A message longer than its lines ends in the cut mark.
    const auto lines = error_text(d.message, 390, INFO_LINES);
    for (std::size_t k = 0; k < lines.size(); ++k)
        c.text(166, 168 + 10 * std::int32_t(k), lines[k], LIGHT);
    const bool ok = ui.button(c, {500, 222, 54, 13}, "OK");
    return ok || key_without_ctrl(ui, key::ENTER) || esc ? Close::Cancel : Close::Stay;
}

// =================================================================================================
// [SECTION] Confirm actions
// =================================================================================================

void create_character(Editor& ed, const std::string& id, chars::Start start) {
    if (auto made = ed.chars.create(ed.project, ed.view, id, start); !made) {
        ed.show(NewCharDialog{id, start, made.error()});
        return;
    }
    ed.chars.view = 1;  // the data view: the tier comes next
    ed.status = ed.workshop ? ed.texts.fmt("status_created", {{"id", id}}) : "Nieuw: " + id + " (nog niet opgeslagen)";
}

// A numbered set's image made anew: a copy of its pixels or transparent, with no history.
void restart_doc(pixels::PixelDoc& doc, bool copy) {
    if (!copy) std::fill(doc.image.pixels.begin(), doc.image.pixels.end(), std::uint8_t{0});
    doc.undo.clear();
    doc.redo.clear();
    doc.stroke.reset();
    doc.mask.reset();
    doc.version = 0;
    doc.dirty = false;
}

void create_set(Editor& ed, const std::string& id, bool copy, std::uint8_t after) {
    stages::StageEditor& st = ed.stages;
    if (ed.workshop) {
        if (auto made = st.create_named(ed.project, ed.view, id, copy, after); !made) {
            ed.show(NewSetDialog{id, after, copy, made.error()});
            return;
        }
        ed.status = ed.texts.fmt("status_created", {{"id", id}});
        return;
    }
    const std::uint32_t n = store::tile_sets_on_disk(ed.project.root);
    restart_doc(st.ground, copy);
    restart_doc(st.platform, copy);
    st.index = n;
    st.count = std::size_t(n) + 1;
    st.is_new = true;
    st.synced = stages::Synced{};
    st.preview = stages::preview_world(n);
    st.sync(ed.project, ed.view);
}

}  // namespace

// =================================================================================================
// [SECTION] The dialog step
// =================================================================================================

void Editor::modal_frame(ui::Input input) {
    ui.input = std::move(input);
    if (!modal) return;
    canvas.fill({0, 0, CANVAS_W, CANVAS_H}, DARKEN);
    // Esc closes any dialog, unless it only ends the editing of a text field.
    const bool esc = key_without_ctrl(ui, key::ESCAPE) && !ui.edit;

    // Each dialog by its type: the variant's order can change without running another's step.
    const Close close = std::visit(
        [&](auto& d) -> Close {
            using D = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<D, NewCharDialog>) return new_char_dialog(*this, d, esc);
            else if constexpr (std::is_same_v<D, NewSetDialog>) return new_set_dialog(*this, d, esc);
            else if constexpr (std::is_same_v<D, SaveDialog>) return save_dialog(*this, d, esc);
            else if constexpr (std::is_same_v<D, UnsavedDialog>) return unsaved_dialog(*this, esc);
            else {
                static_assert(std::is_same_v<D, InfoDialog>, "a dialog without a step");
                return info_dialog(*this, d, esc);
            }
        },
        *modal);
    if (close == Close::Stay) return;

    // The dialog goes first; its action may open another, shown from the next frame.
    Modal closed = std::move(*modal);
    modal.reset();
    if (close != Close::Confirm) return;
    std::visit(
        [&](const auto& d) {
            using D = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<D, NewCharDialog>) {
                create_character(*this, std::string(text::trim(d.id)), d.start);
            } else if constexpr (std::is_same_v<D, NewSetDialog>) {
                create_set(*this, std::string(text::trim(d.id)), d.copy, d.after);
            } else if constexpr (std::is_same_v<D, SaveDialog>) {
                commit(d.plan, d.tab);
            } else if constexpr (std::is_same_v<D, UnsavedDialog>) {
                const Deferred held = d.pending;
                run_pending(held.action, held.payload, held.step);
            } else {
                static_assert(std::is_same_v<D, InfoDialog>, "a dialog without an action");
            }
        },
        closed);
}

}  // namespace editor
