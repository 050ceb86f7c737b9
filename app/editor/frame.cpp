// editor, the frame: `Editor::event` folds one input event into the frame's input; `Editor::frame` draws
// the whole canvas anew in immediate mode: the top band with the title, the tab buttons and the status
// line, the current tab's body, the tooltip, and the open dialog over everything else. While a dialog is
// open the tabs are drawn but see no input: the frame holds it back for the dialog.
// The canvas keeps its frames: what the calls of a frame draw as the last frame's did is not drawn again.

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/content/chars.hpp"
#include "app/content/chars_tab.hpp"
#include "app/content/combotab.hpp"
#include "app/content/terrain.hpp"
#include "app/editor/editor.hpp"
#include "app/pack/packages.hpp"

namespace editor {

namespace {

constexpr std::uint32_t BACKGROUND = 0xFF26201E;
constexpr std::uint32_t BAND = 0xFF1D1816;
constexpr std::int32_t BAND_H = 16;
constexpr std::uint32_t TITLE = ui::ACCENT;
constexpr std::uint32_t STATUS = ui::TEXT_GREY;
constexpr std::uint32_t TIP_FILL = 0xE6141010;
constexpr std::uint32_t TIP_LINE = ui::BORDER;
constexpr std::uint32_t TIP_TEXT = ui::TEXT;
constexpr std::int32_t TAB_X = 104;
constexpr std::int32_t STATUS_END = ui::RIGHT_EDGE;
constexpr std::int32_t STATUS_LIMIT = ui::RIGHT_EDGE - 2 * ui::GAP;
// The packages tab's lists come from the work folder's enemies, tiles (and each set's env.nota) and
// combos folders, and from the packages folder: two levels of folders below each.
constexpr int LISTED_DEPTH = 2;

// The tab buttons; gives the right edge of the last one.
std::int32_t tab_buttons(Editor& ed) {
    std::vector<std::pair<Screen, std::string>> tabs = {
        {Screen::Chars, std::string(i18n::shell_text(ed.texts, i18n::Shell::TabChars, ed.workshop))},
        {Screen::Terrain, std::string(i18n::shell_text(ed.texts, i18n::Shell::TabTerrain, ed.workshop))},
        {Screen::Combos, std::string(i18n::shell_text(ed.texts, i18n::Shell::TabCombos, ed.workshop))},
    };
    if (ed.workshop) tabs.emplace_back(Screen::Packages, std::string(ed.texts.t("tab_packages")));
    const std::int32_t min = ed.workshop ? 70 : 62;
    std::int32_t x = TAB_X, right = TAB_X;
    for (const auto& [screen, label] : tabs) {
        const ui::Rect r{x, 1, std::max(ui::text_width(label) + 8, min), 14};
        if (ed.ui.button_ex(ed.canvas, r, label, ed.screen == screen, true)) ed.screen = screen;
        right = r.x + r.w;
        x = right + 2;
    }
    return right;
}

// Whether the tab has changed since its last save: unsaved work, or (combos) a list that cannot be saved.
bool tab_changed(const Editor& ed, Screen tab) {
    switch (tab) {
        case Screen::Chars: return ed.chars.changed();
        case Screen::Terrain: return terrain::unsaved(ed.stages);
        default: return ed.combos.changed() || ed.combos.problem.has_value();
    }
}

// The status of the last good save stands only while nothing changed since: once a tab that had no
// unsaved change after the save has one (the saved tab above all), it is taken down, and so it is while the
// tab on screen shows unsaved work or a list that cannot be saved (it never stands beside SAVE*). A status
// set since by anything else stays.
void drop_stale_saved(Editor& ed) {
    if (!ed.saved) return;
    if (ed.status != ed.saved->status) {
        ed.saved.reset();
        return;
    }
    const std::array<bool, 3> now = {tab_changed(ed, Screen::Chars), tab_changed(ed, Screen::Terrain),
                                     tab_changed(ed, Screen::Combos)};
    const auto on_screen = static_cast<std::size_t>(ed.screen);  // the order of `now`; the Packages tab has no save
    if (on_screen < now.size() && now[on_screen]) {
        ed.status.clear();
        ed.saved.reset();
        return;
    }
    if (!ed.saved->changed_then) {
        ed.saved->changed_then = now;
        return;
    }
    for (std::size_t t = 0; t < now.size(); ++t)
        if (now[t] && !(*ed.saved->changed_then)[t]) {
            ed.status.clear();
            ed.saved.reset();
            return;
        }
}

void status_line(Editor& ed, std::int32_t tabs_right) {
    const std::string shown = ui::fit_end(ed.status, STATUS_LIMIT - tabs_right);
    ed.canvas.text(STATUS_END - ui::text_width(shown), 4, shown, STATUS);
}

void tooltip(Editor& ed) {
    if (!ed.ui.tooltip) return;
    const std::string& tip = *ed.ui.tooltip;
    const std::int32_t w = ui::text_width(tip);
    const ui::Point m = ed.ui.input.mouse;
    const ui::Rect box{std::min(m.x + 10, ui::RIGHT_EDGE - ui::GAP - w), std::min(m.y + 12, 408), w + 6, 11};
    ed.canvas.fill(box, TIP_FILL);
    ed.canvas.frame(box, TIP_LINE);
    ed.canvas.text(box.x + 3, box.y + 1, tip, TIP_TEXT);
}

void body(Editor& ed) {
    if (ed.screen != Screen::Packages || !ed.workshop) ed.packages_shown = false;
    switch (ed.screen) {
        case Screen::Chars: {
            const chars::Action a = chars::frame(ed.chars, ed.ui, ed.canvas, ed.view, ed.project, ed.texts);
            switch (a.kind) {
                case chars::Action::Kind::Open: ed.guard(Action::OpenEntry, a.index, a.step); break;
                case chars::Action::Kind::New: ed.guard(Action::NewChar); break;
                case chars::Action::Kind::Save: ed.save(ed.screen); break;
                case chars::Action::Kind::None: break;
            }
            break;
        }
        case Screen::Terrain: {
            const terrain::Request r = terrain::frame(ed.stages, ed.ui, ed.canvas, ed.view, ed.project);
            switch (r.kind) {
                case terrain::Request::Kind::Open: ed.guard(Action::OpenSet, r.index, r.step); break;
                case terrain::Request::Kind::NewSet: ed.guard(Action::NewSet); break;
                case terrain::Request::Kind::Save: ed.save(ed.screen); break;
                case terrain::Request::Kind::None: break;
            }
            break;
        }
        case Screen::Combos:
            if (combotab::frame(ed.combos, ed.ui, ed.canvas, ed.view)) ed.save(ed.screen);
            break;
        case Screen::Packages: {
            if (!ed.workshop) break;
            // The lists follow the disk: read again on entering the tab, after an export, and whenever the
            // watches say something there may have changed (on a system that cannot tell, in every frame).
            if (!ed.packages_shown || ed.packages.wrote) ed.on_disk.forget();
            ed.packages.wrote = false;
            ed.packages_shown = true;
            const std::filesystem::path read[] = {ed.project.root, ed.folders.packages()};
            if (ed.on_disk.changed(read, LISTED_DEPTH)) packages::refill(ed.packages, ed.project.root, ed.folders.packages());
            if (auto path = packages::frame(ed.packages, ed.ui, ed.canvas, ed.project, ed.texts, ed.folders))
                ed.info(ed.texts.fmt("status_exported", {{"path", *path}}));
            break;
        }
    }
}

}  // namespace

void Editor::event(const EditorEvent& e) { ui.input.add(e); }

bool Editor::moving() const { return ui.moving || (packages_shown && !on_disk.told()); }

std::vector<std::intptr_t> Editor::wakes() const {
    if (!packages_shown) return {};
    return on_disk.wake_handles();
}

bool Editor::disk_changed() { return packages_shown && on_disk.pending(); }

void Editor::frame() {
    ui.begin_frame();
    canvas.begin_frame();
    const bool dialog = modal.has_value();
    ui::Input held;
    if (dialog) {
        // The tabs under the dialog see no input at all, no held button either: a stroke, a pan or a
        // slider drag that was running ends where it stands instead of following the pointer off the
        // canvas. The drag is dropped too, or it would take up the pointer again once the dialog closed
        // with the button still held (the dialogs drag nothing).
        held = std::move(ui.input);
        ui.input = ui::Input{};
        ui.input.mouse = {-1000, -1000};
        ui.drag.reset();
    }

    canvas.fill({0, 0, canvas.width, canvas.height}, BACKGROUND);
    canvas.fill({0, 0, ui::CANVAS_W, BAND_H}, BAND);
    canvas.text(4, 4, "TAVVIK EDITOR", TITLE);
    const std::int32_t tabs_right = tab_buttons(*this);
    drop_stale_saved(*this);
    status_line(*this, tabs_right);
    body(*this);
    tooltip(*this);

    if (dialog) {
        modal_frame(held);
        ui.input = std::move(held);  // the mouse and the held buttons carry over to the next frame
    }
    canvas.end_frame();
    ui.end_frame();
}

}  // namespace editor
