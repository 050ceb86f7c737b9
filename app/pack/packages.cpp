// editor::packages. Index of this file:
//   [SECTION] Constants
//   [SECTION] State
//   [SECTION] Lists
//   [SECTION] Check and export
//   [SECTION] Drawing

#include "app/pack/packages.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

#include "sim/base/disk.hpp"
#include "app/project/store.hpp"
#include "app/pack/build.hpp"
#include "app/pack/check.hpp"
#include "app/pack/walk.hpp"
#include "app/pack/zip.hpp"
#include "app/platform/confined.hpp"
#include "sim/base/nota.hpp"
#include "sim/catalog/mods.hpp"
#include "sim/profile/profile.hpp"

namespace editor::packages {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------------
// [SECTION] Constants

namespace {

// Colours (0xAABBGGRR).
constexpr std::uint32_t LABEL_GREY = ui::TEXT_GREY;
constexpr std::uint32_t PANEL = ui::FACE;
constexpr std::uint32_t LIGHT_TEXT = ui::TEXT;
constexpr std::uint32_t REPORT_RED = ui::ERROR_RED;
constexpr std::uint32_t OK_GREEN = ui::OK_GREEN;

constexpr std::size_t MAX_ID = 32;           // bytes of a package id
constexpr std::size_t MAX_TITLE = 48;        // characters of a title
constexpr std::size_t CLIP_CHARS = 70;       // characters of a status or report line
constexpr std::size_t REPORT_SHOWN = 8;      // report lines drawn
constexpr int NEW_CANDIDATES = 98;           // "pack_1" to "pack_98"
constexpr std::int32_t ROW_STEP = 14;        // package rows and tick rows
constexpr std::int32_t TICK_TOP = 88;
constexpr std::int32_t TICK_W = 140, BUTTON_H = 13;
// A status or report line from x 170 to the canvas's right margin (wide characters can take 8 pixels each).
constexpr std::int32_t LINE_ROOM = 544;

const std::string FRESH_ID = "my_pack";
const std::string FRESH_TITLE = "My pack";

// The end of the UTF-8 character that starts at byte i.
std::size_t next_char(std::string_view s, std::size_t i) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
}

// The first n characters of a text, and whether there were more.
std::pair<std::string_view, bool> first_chars(std::string_view s, std::size_t n) {
    std::size_t end = 0;
    for (std::size_t k = 0; k < n && end < s.size(); ++k) end = next_char(s, end);
    return {s.substr(0, end), end < s.size()};
}

bool holds(const std::vector<std::string>& list, std::string_view id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// "{} files, {} KB" of a report.
std::string size_status(const pack::Report& r) {
    return std::to_string(r.files) + " files, " + std::to_string(r.bytes / 1024) + " KB";
}

std::vector<std::string> lines_of(const pack::Report& r) {
    std::vector<std::string> out;
    for (const pack::Issue& i : r.issues) out.push_back(i.path + ": " + i.message);
    return out;
}

// The line of the report's first error (a report that fails holds one).
std::string first_error(const pack::Report& r) {
    for (const pack::Issue& i : r.issues)
        if (i.error) return i.path + ": " + i.message;
    return {};
}

// The status shows on one line whatever the message quotes of the files.
void set_status(PackageEditor& st, std::string text, bool ok) {
    st.status = nota::one_line(text);
    st.status_ok = ok;
}

// The spec file of a package, relative to the workshop folder: "packages/<id>.nota".
std::string spec_rel(std::string_view id) { return std::string(pack::PACKAGES) + "/" + std::string(id) + ".nota"; }

// What the spec file at `path` holds: none when nothing is there, else the spec or why it does not read.
Result<std::optional<pack::PackageSpec>> read_spec(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return std::optional<pack::PackageSpec>();
    const std::string text = TRY(disk::read_file(path));
    return std::optional<pack::PackageSpec>(TRY(pack::parse_spec(text)));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] State

pack::PackageSpec fresh_spec(std::string title) {
    pack::PackageSpec spec;
    spec.title = std::move(title);
    return spec;
}

PackageEditor PackageEditor::create(const Folders& folders) {
    PackageEditor st;
    st.package_ids = list_slugs(folders.packages());
    if (!st.package_ids.empty()) {
        st.open(std::string(st.package_ids.front()), folders);
    } else {
        st.id = FRESH_ID;
        st.opened = FRESH_ID;
        st.spec = fresh_spec(FRESH_TITLE);
    }
    return st;
}

void PackageEditor::open(std::string_view wanted, const Folders& folders) {
    id = std::string(wanted);
    if (const auto it = std::find(package_ids.begin(), package_ids.end(), id); it != package_ids.end())
        selected = static_cast<std::size_t>(it - package_ids.begin());
    // Only a slug names a file in the folder; anything else is a fresh spec like a missing file.
    std::optional<pack::PackageSpec> read;
    std::string problem;
    unread.reset();
    if (mods::valid_slug(id)) {
        if (auto got = read_spec(folders.packages() / (id + ".nota"))) {
            read = std::move(*got);
        } else {
            // Named, and spared: what the file holds is unknown, so nothing may be written over it.
            problem = spec_rel(id) + ": " + got.error();
            unread = id;
        }
    }
    spec = read ? std::move(*read) : fresh_spec(id);
    opened = id;
    confirm.reset();
    report_lines.clear();
    set_status(*this, std::move(problem), false);
}

void PackageEditor::open(std::string_view wanted) { open(wanted, Folders::workshop()); }

void PackageEditor::make_new() {
    std::string fresh = "pack";
    for (int n = 1; n <= NEW_CANDIDATES; ++n) {
        std::string candidate = "pack_" + std::to_string(n);
        if (!holds(package_ids, candidate)) {
            fresh = std::move(candidate);
            break;
        }
    }
    id = fresh;
    opened = fresh;
    spec = fresh_spec(fresh);
    selected = package_ids.size();
    confirm.reset();
    report_lines.clear();
    set_status(*this, {}, false);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Lists

namespace {

// The names of a folder's entries as UTF-8 (what does not convert cannot be an id anyway).
std::vector<std::string> entry_names(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) out.push_back(art::path_text(it->path().filename()));
    return out;
}

}  // namespace

std::vector<std::string> list_slugs(const fs::path& folder) {
    std::vector<std::string> out;
    for (const std::string& name : entry_names(folder)) {
        if (!name.ends_with(".nota")) continue;
        std::string id = name.substr(0, name.size() - 5);
        if (mods::valid_slug(id)) out.push_back(std::move(id));
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> list_enemies(const fs::path& work) {
    std::vector<std::string> out;
    for (const std::string& name : entry_names(work / "enemies")) {
        const std::size_t dot = name.rfind('.');
        // A name that only begins with its dot ("x" of ".x") has no extension.
        std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
        if (mods::valid_local_id(stem)) out.push_back(std::move(stem));
    }
    std::sort(out.begin(), out.end());
    return out;
}

void refill(PackageEditor& st, const fs::path& work, const fs::path& packages_folder) {
    st.skins = list_enemies(work);
    st.envs = store::env_ids_on_disk(work);
    st.combos.clear();
    // A combos file that cannot be read or is broken offers no combos to pick; its fault is not lost:
    // the check and the export read it again and name it.
    if (auto combos = pack::load_creation_combos(work))
        for (const pack::ModCombo& c : *combos) st.combos.push_back(c.id);
    st.package_ids = list_slugs(packages_folder);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Check and export

void check(PackageEditor& st, const fs::path& work, const fs::path& assets) {
    const std::set<std::string> builtin = pack::builtin_combo_names();
    auto package = pack::build(work, st.spec, st.id, assets, builtin);
    if (!package) {
        st.report_lines = {nota::one_line(package.error())};
        return;
    }
    st.report_lines = lines_of(package->report);
    if (package->report.passes()) set_status(st, size_status(package->report), true);
}

Result<void> remove_tree(const fs::path& path) {
    const fs::path parent = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    const Result<confined::Folder> dir = confined::open_root(parent, false);
    if (!dir) {
        std::error_code ec;
        // Nothing there is nothing to remove.
        if (!fs::exists(fs::symlink_status(path, ec))) return {};
        return fail(dir.error());
    }
    // A link goes as the entry it is: a file link or a junction never takes its target along.
    return confined::remove_tree(*dir, confined::name_text(path.filename()));
}

namespace {

// The two files that an export writes outside the staging folder.
struct Targets {
    fs::path spec, zip;
};

// Nothing is written through a link below the workshop folder: the spec file, the ZIP file and the
// staging folder of all packages are checked before the first byte. (The package's own staging folder is
// removed as the entry it is, link or not, and each staged file is checked as it is written.)
Result<Targets> targets(const Folders& f, const std::string& id) {
    TRY(pack::join_for_write(f.root, spec_rel(id)));
    TRY(pack::join_for_write(f.root, pack::STAGING));
    TRY(pack::join_for_write(f.root, std::string(pack::EXPORTS) + "/" + id + ".zip"));
    return Targets{f.packages() / (id + ".nota"), f.exports() / (id + ".zip")};
}

// The export from step 2 on: a failure is the status text, `report_lines` are set where the steps say.
Result<std::string> export_steps(PackageEditor& st, const fs::path& work, const fs::path& assets, const Folders& f,
                                 const Targets& to) {
    // Every write goes through the opened workshop folder, folder by folder, never through a link: one
    // swapped in after the checks is refused when a write meets it.
    const Result<confined::Folder> opened = confined::open_root(f.root, true);
    if (!opened) return with_prefix(art::path_text(f.root), opened.error());
    const confined::Folder& top = *opened;
    const std::string spec_text = pack::write_spec(st.spec);
    TRY_VOID(store::write_atomic_below(top, spec_rel(st.id),
                                       std::span(reinterpret_cast<const std::uint8_t*>(spec_text.data()), spec_text.size())));
    // From here the package spec on disk is this package's, whatever follows.
    st.opened = st.id;

    const std::set<std::string> builtin = pack::builtin_combo_names();
    const pack::Package package = TRY(pack::build(work, st.spec, st.id, assets, builtin));
    st.report_lines = lines_of(package.report);
    if (!package.report.passes()) return fail(first_error(package.report));

    const fs::path staging = f.staging() / st.id;
    const std::string staged_rel = std::string(pack::STAGING) + "/" + st.id + "/";
    {
        // The package's own staging folder goes as the entry it is, link or not, never what one leads to.
        auto all = confined::open_below(top, pack::STAGING, true);
        if (!all) return with_prefix(art::path_text(staging), all.error());
        if (auto removed = confined::remove_tree(*all, st.id); !removed)
            return with_prefix(art::path_text(staging), removed.error());
    }
    for (const pack::PackFile& file : package.files) {
        TRY(pack::safe_join(staging, file.path));  // "illegal path {path}" with the package's own path
        TRY(pack::join_for_write(f.root, staged_rel + file.path));
        TRY_VOID(store::write_atomic_below(top, staged_rel + file.path, file.bytes));
    }

    std::vector<pack::PackFile> staged;
    TRY_VOID(pack::collect_walk(staging, staging, staged));
    std::stable_sort(staged.begin(), staged.end(),
                     [](const pack::PackFile& a, const pack::PackFile& b) { return a.path < b.path; });
    const pack::Report again = pack::validate(staged, builtin);
    if (!again.passes()) {
        st.report_lines = lines_of(again);
        return fail("staging failed the check");
    }

    auto zip = pack::zip_package(package);
    if (!zip) return fail("file name too long for zip");
    TRY_VOID(store::write_atomic_below(top, std::string(pack::EXPORTS) + "/" + st.id + ".zip", *zip));
    return art::path_text(to.zip);
}

}  // namespace

std::optional<std::string> export_package(PackageEditor& st, const fs::path& work, const fs::path& assets,
                                          const Folders& folders) {
    if (!mods::valid_slug(st.id)) {
        set_status(st, "bad package id", false);
        return std::nullopt;
    }
    const auto to = targets(folders, st.id);
    if (!to) {
        set_status(st, to.error(), false);
        return std::nullopt;
    }
    // A spec file that does not read, or that did not when it was opened and is still there, is never
    // written over: the spec in memory holds nothing of it.
    const auto on_disk = read_spec(to->spec);
    if (!on_disk || (st.unread == st.id && on_disk->has_value())) {
        set_status(st, spec_rel(st.id) + ": could not be read, so no export writes over it", false);
        return std::nullopt;
    }
    // Another package's spec (and so its ZIP file) would be overwritten: ask first.
    std::error_code ec;
    const bool taken = st.id != st.opened && fs::exists(to->spec, ec);
    if (taken && st.confirm != st.id) {
        st.confirm = st.id;
        set_status(st, "package '" + st.id + "' exists: press Export again to overwrite it", false);
        return std::nullopt;
    }
    st.confirm.reset();
    auto done = export_steps(st, work, assets, folders, *to);
    if (!done) {
        set_status(st, done.error(), false);
        return std::nullopt;
    }
    set_status(st, *done, true);
    return done.value();
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Drawing

void tick_list(ui::Ui& ui, ui::Canvas& canvas, const std::vector<std::string>& ids, std::vector<std::string>& selection,
               std::int32_t x) {
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::string& id = ids[i];
        const ui::Rect r{x, TICK_TOP + ROW_STEP * static_cast<std::int32_t>(i), TICK_W, BUTTON_H};
        if (!ui.button_ex(canvas, r, ui::fit_end(id, r.w - 2), holds(selection, id), true)) continue;
        if (holds(selection, id))
            std::erase(selection, id);
        else
            selection.push_back(id);
    }
}

std::string clip(std::string_view text) {
    const auto [head, more] = first_chars(text, CLIP_CHARS);
    return more ? std::string(head) + "\u2026" : std::string(text);
}

std::optional<std::string> frame(PackageEditor& st, ui::Ui& ui, ui::Canvas& c, const project::Project& project,
                                 const i18n::EditorText& texts) {
    return frame(st, ui, c, project, texts, Folders::workshop());
}

namespace {

// An empty list says so in grey where its first row would be, so that a heading never stands over nothing;
// the text starts where the list's heading starts.
void none_row(ui::Canvas& c, const ui::Rect& first_row, std::int32_t heading_x, std::string_view text) {
    const std::int32_t room = first_row.x + first_row.w - 2 - heading_x;
    c.text(heading_x, first_row.y + (first_row.h - 8) / 2, ui::fit_end(text, room), LABEL_GREY);
}

}  // namespace

std::optional<std::string> frame(PackageEditor& st, ui::Ui& ui, ui::Canvas& c, const project::Project& project,
                                 const i18n::EditorText& texts, const Folders& folders) {
    std::optional<std::string> exported;

    // The package list.
    c.text(8, 40, texts.t("tab_packages"), LABEL_GREY);
    c.fill({4, 52, 150, 330}, PANEL);
    std::optional<std::string> to_open;
    for (std::size_t i = 0; i < st.package_ids.size(); ++i) {
        const ui::Rect r{6, 56 + ROW_STEP * static_cast<std::int32_t>(i), 146, BUTTON_H};
        if (ui.button_ex(c, r, ui::fit_end(st.package_ids[i], r.w - 2), i == st.selected, true) && i != st.selected)
            to_open = st.package_ids[i];
    }
    if (st.package_ids.empty()) none_row(c, {6, 56, 146, BUTTON_H}, 8, texts.t("pkg_none"));
    if (to_open) st.open(*to_open, folders);
    if (ui.button_ex(c, {4, 388, 150, BUTTON_H}, texts.t("pkg_new"), false, true)) st.make_new();

    // Id and title.
    c.text(170, 40, texts.t("label_id"), LABEL_GREY);
    if (auto text = ui.text_field(c, ui::id("packages.id"), {210, 38, 160, 12}, st.id, 2 * MAX_ID)) {
        std::string kept;
        for (char ch : *text)
            if (kept.size() < MAX_ID && (ch == '-' || ch == '_' || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')))
                kept += ch;
        st.id = std::move(kept);
        st.confirm.reset();
    }
    c.text(170, 56, texts.t("label_title"), LABEL_GREY);
    if (auto text = ui.text_field(c, ui::id("packages.title"), {210, 54, 280, 12}, st.spec.title, MAX_TITLE))
        st.spec.title = std::string(first_chars(*text, MAX_TITLE).first);

    // The tick columns.
    c.text(170, 76, texts.t("label_skins"), LIGHT_TEXT);
    tick_list(ui, c, st.skins, st.spec.enemies, 170);
    c.text(320, 76, texts.t("label_envs"), LIGHT_TEXT);
    tick_list(ui, c, st.envs, st.spec.tiles, 320);
    c.text(470, 76, texts.t("label_combos"), LIGHT_TEXT);
    tick_list(ui, c, st.combos, st.spec.combos, 470);
    for (const auto& [ids, x] : {std::pair{&st.skins, 170}, std::pair{&st.envs, 320}, std::pair{&st.combos, 470}})
        if (ids->empty()) none_row(c, {x, TICK_TOP, TICK_W, BUTTON_H}, x, texts.t("pkg_none"));

    // The icon.
    using Kind = pack::IconSrc::Kind;
    c.text(170, 250, texts.t("label_icon"), LIGHT_TEXT);
    if (ui.button_ex(c, {170, 264, 90, BUTTON_H}, texts.t("label_default"), st.spec.icon.kind == Kind::Default, true))
        st.spec.icon = {};
    if (!st.spec.enemies.empty()) {
        const pack::IconSrc head = pack::IconSrc::head(st.spec.enemies.front(), false);
        if (ui.button_ex(c, {264, 264, 110, BUTTON_H}, texts.t("label_head"), st.spec.icon == head, true))
            st.spec.icon = head;
    }
    if (!st.spec.tiles.empty()) {
        const pack::IconSrc env = pack::IconSrc::env(st.spec.tiles.front());
        if (ui.button_ex(c, {378, 264, 110, BUTTON_H}, texts.t("label_env"), st.spec.icon == env, true))
            st.spec.icon = env;
    }
    if (st.spec.icon.kind == Kind::Head &&
        ui.button_ex(c, {494, 264, 70, BUTTON_H}, texts.t("label_female"), st.spec.icon.female, true))
        st.spec.icon.female = !st.spec.icon.female;

    // Check and export.
    if (ui.button_ex(c, {170, 288, 90, BUTTON_H}, texts.t("btn_check"), false, true)) check(st, project.root, project.base);
    if (ui.button_ex(c, {266, 288, 110, BUTTON_H}, texts.t("btn_export"), false, true)) {
        exported = export_package(st, project.root, project.base, folders);
        st.wrote = true;
    }

    // Status, report and mark.
    std::int32_t y = 310;
    if (!st.status.empty()) {
        // A refusal in the error colour, as the report lines; a size or the ZIP file's path in light.
        c.text(170, y, ui::fit_end(clip(st.status), LINE_ROOM), st.status_ok ? LIGHT_TEXT : REPORT_RED);
        y = 320;
    }
    for (std::size_t i = 0; i < st.report_lines.size() && i < REPORT_SHOWN; ++i)
        c.text(170, y + 10 * static_cast<std::int32_t>(i), ui::fit_end(clip(st.report_lines[i]), LINE_ROOM), REPORT_RED);
    if (st.report_lines.empty() && !st.status.empty() && st.status_ok && !exported)
        c.text(170, y, texts.t("pkg_ok"), OK_GREEN);
    return exported;
}

}  // namespace editor::packages
