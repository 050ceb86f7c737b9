// editor::packages: the Packages tab of workshop mode, where the user makes packages of the work folder's
// content. It lists the package specs of the workshop's "packages" folder, edits one spec at a time (id,
// title, the ticked skins, environments and combos, the icon), checks it by building it in memory, and
// exports it: the package spec saved, the package built, its files written to the staging folder, read back and
// checked again, and only then the ZIP file "<id>.zip" written into the "exports" folder.
//
// The tab is immediate-mode: `frame` draws it into the editor's canvas and acts on this frame's input.
// A check or an export runs to its end inside the frame whose button was pressed. The editor owns the
// `PackageEditor`, refills its four lists from disk (`refill`) when the tab is entered, after an export
// (`wrote`) and whenever the disk may have changed, and shows the path that `frame` gives after an
// export in its info dialog.
//
// NOTE: unlike a bare reading of the rules this tab
//   - shows the green "ok" mark only under a status that reports success (a failed export's status is
//     never marked ok), and names the first error of a failed report in the status, not a warning;
//   - asks before an export overwrites the package spec and ZIP file of another package that exists on disk
//     (a second press of Export under the same id confirms);
//   - removes an old staging folder without following links or junctions out of it;
//   - names a package spec that is there but does not read when it is opened (its path and the reader's
//     error, as the status), and never lets an export write over such a file: the fresh spec shown in its
//     place holds nothing of it;
//   - writes nothing through a symbolic link, junction or other reparse point below the workshop folder:
//     the spec file, the staging folder and the ZIP file are checked before the first byte is written, and
//     every write and removal then goes through the opened workshop folder, folder by folder, so that a
//     folder swapped for a link meanwhile is refused too.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/toolkit/canvas.hpp"
#include "app/toolkit/i18n.hpp"
#include "app/project/project.hpp"
#include "app/toolkit/ui.hpp"
#include "app/pack/files.hpp"
#include "sim/base/result.hpp"

namespace editor::packages {

// ---------------------------------------------------------------------------------------------------
// State

// The workshop folders that the tab reads and an export writes into.
struct Folders {
    std::filesystem::path root;  // the workshop folder: no write passes a link below it
    // Its sub-folders "packages", "staging" and "exports".
    std::filesystem::path packages() const { return root / pack::PACKAGES; }
    std::filesystem::path staging() const { return root / pack::STAGING; }
    std::filesystem::path exports() const { return root / pack::EXPORTS; }
    // The workshop's own (`editor::pack::workshop_root`).
    static Folders workshop() { return {pack::workshop_root()}; }
};

struct PackageEditor {
    std::string id;                         // names the package spec file, the staging folder and the ZIP file
    pack::PackageSpec spec;                 // edited in memory; saved only by an export
    std::vector<std::string> package_ids;   // the packages on disk (`list_slugs` of the packages folder)
    std::vector<std::string> skins;         // the work folder's enemy ids
    std::vector<std::string> envs;          // the work folder's environment ids
    std::vector<std::string> combos;        // the ids of the work folder's combos
    std::string status;                     // one status line; empty when there is none
    std::vector<std::string> report_lines;  // "{path}: {message}" per issue, or a failed build's message
    std::size_t selected = 0;               // the row of `package_ids` shown open; past the end: none

    // The id whose spec is being edited (opened, or made by the new button); an export under another
    // id whose spec exists asks first.
    std::string opened;
    // Whether `status` reports a success (a clean check or an export), the only kind that earns the mark.
    bool status_ok = false;
    // The id whose overwrite the last Export press asked about; the next press under it goes ahead.
    std::optional<std::string> confirm;
    // The id of the open package when its spec file was there but did not read: the fresh spec stands in
    // for it, and no export writes over the file.
    std::optional<std::string> unread;
    // Set by a frame in which an export ran, whatever came of it: it may have written the package spec
    // and files beside it. The editor clears it once it has taken note.
    bool wrote = false;

    // The state the editor starts with: the packages of the packages folder listed, the first one opened,
    // else the id "my_pack" with a fresh spec titled "My pack".
    static PackageEditor create(const Folders& folders);

    // Opens the package `id` from "<id>.nota" in the packages folder. A missing file gives a fresh spec
    // titled with the id, without a message; so does one that is there but cannot be read or parsed, with
    // the status "packages/<id>.nota: {error}" (marked `unread`). Empties the report.
    void open(std::string_view id, const Folders& folders);
    // The same in the workshop's folders.
    void open(std::string_view id);

    // Starts a new package "pack_{n}" (the first n of 1 to 98 not on disk, else "pack") with a fresh
    // spec; nothing is written.
    void make_new();
};

// A fresh spec: the title, nothing ticked, the default icon, no description and no workshop id.
pack::PackageSpec fresh_spec(std::string title);

// ---------------------------------------------------------------------------------------------------
// Lists

// The package ids of a folder: every entry "<id>.nota" whose id is a slug, sorted by bytes; what cannot
// be listed is skipped.
std::vector<std::string> list_slugs(const std::filesystem::path& folder);

// The enemy ids of a work folder: the file stems of its "enemies" folder that are local ids, sorted by
// bytes, repeats kept; what cannot be listed is skipped.
std::vector<std::string> list_enemies(const std::filesystem::path& work);

// Refills the four lists from disk, as the editor does before a frame of the tab when the disk may have
// changed: the skins and
// environments of the work folder, the ids of its combos (none when its combos file is broken) and the
// packages of `packages_folder`.
void refill(PackageEditor& st, const std::filesystem::path& work, const std::filesystem::path& packages_folder);

// ---------------------------------------------------------------------------------------------------
// Actions (what the check and export buttons run)

// Builds the package in memory and shows its report; writes nothing.
void check(PackageEditor& st, const std::filesystem::path& work, const std::filesystem::path& assets);

// Saves the package spec, builds, stages, checks the staged files again and writes "<id>.zip" into the exports
// folder. Gives the ZIP file's path as text on success; otherwise the status says why. Refused before
// anything is written: a spec file that did not read when opened, or does not read now ("{path}: could
// not be read, so no export writes over it"), and a link on the way from the workshop folder to the spec
// file, the staging folder or the ZIP file ("{rel}: {part} is a link"); a staged file behind a link is
// refused the same way before it is written.
std::optional<std::string> export_package(PackageEditor& st, const std::filesystem::path& work,
                                          const std::filesystem::path& assets, const Folders& folders);

// Removes a folder and everything in it without following a link or junction: a link is removed as the
// entry it is. A path that does not exist is no failure. Gives the system's error text.
Result<void> remove_tree(const std::filesystem::path& path);

// ---------------------------------------------------------------------------------------------------
// Drawing

// One column of toggle buttons at column x from row 88: pressing an id that `selection` holds removes
// every copy, pressing another appends it.
void tick_list(ui::Ui& ui, ui::Canvas& canvas, const std::vector<std::string>& ids, std::vector<std::string>& selection,
               std::int32_t x);

// The first 70 characters of a text, and "…" when it had more.
std::string clip(std::string_view text);

// Draws and runs the tab for one frame on the project's work folder (root) and asset folder (base).
// Gives the ZIP file's path when an export finished in this frame.
std::optional<std::string> frame(PackageEditor& st, ui::Ui& ui, ui::Canvas& canvas, const project::Project& project,
                                 const i18n::EditorText& texts);
// The same with the workshop folders given (tests).
std::optional<std::string> frame(PackageEditor& st, ui::Ui& ui, ui::Canvas& canvas, const project::Project& project,
                                 const i18n::EditorText& texts, const Folders& folders);

}  // namespace editor::packages
