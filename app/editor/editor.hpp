// editor: the one record that holds the whole editor between frames, and its top-level operations.
//
// Owns the `Editor` (project, painter, widgets, canvas, the four tab editors, texts, the open dialog,
// the status line, the mode and the current tab), the types of its current tab (`Screen`), of its open
// dialog (`Modal`, five kinds) and of the actions a dialog can hold back (`Action`, `Deferred`).
//
// The record's operations live in their own files:
//   - editor.cpp:  `Editor::open`, building a ready editor on a project;
//   - save.cpp:    `Editor::save` (a tab's plan, then the confirmation) and `Editor::commit` (the plan
//                  written, the project reloaded, the tab brought up to date); the disk work is
//                  editor::commit's;
//   - dialogs.cpp: the dialog step `modal_frame`, the five dialogs and their confirm actions, `guard`
//                  and `run_pending`;
//   - frame.cpp:   `event` and `frame`, the top band and the tab bodies; run.cpp: the run loop.
//
// NOTE: this folder (app/editor: this module and commit, dialogs, frame, run) is the top of the editor:
// it puts together the content editors (app/content) and the Packages tab (app/pack), which build on the
// widget toolkit (app/toolkit) and the project (app/project). Nothing below includes this folder.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/content/chars.hpp"
#include "app/content/combos.hpp"
#include "app/content/stages.hpp"
#include "app/toolkit/canvas.hpp"
#include "app/toolkit/events.hpp"
#include "app/toolkit/i18n.hpp"
#include "app/project/project.hpp"
#include "app/project/store.hpp"
#include "app/toolkit/ui.hpp"
#include "app/pack/packages.hpp"
#include "app/paint/view.hpp"
#include "app/platform/watch.hpp"
#include "sim/base/result.hpp"

namespace editor {

// ---------------------------------------------------------------------------------------------------
// Tabs, dialogs and held-back actions

inline constexpr std::int32_t CANVAS_W = 720;
inline constexpr std::int32_t CANVAS_H = 420;

// The current tab. The packages tab exists in workshop mode only.
enum class Screen : std::uint8_t { Chars = 0, Terrain = 1, Combos = 2, Packages = 3 };

// An action that could lose unsaved work; the guard runs it at once or holds it in a dialog.
enum class Action : std::uint8_t {
    OpenEntry = 0,  // open a character entry (payload: its index)
    NewChar = 1,    // open the new-character dialog
    OpenSet = 2,    // open a tile set (developer mode) or an environment (workshop mode) (payload: index)
    NewSet = 3,     // open the new-set dialog
    Quit = 4,       // quit the editor
};

// An action with its payload (an index; unused by some actions).
struct Deferred {
    Action action = Action::OpenEntry;
    std::size_t payload = 0;
    // For the open actions: 0 opens the entry of the payload only; -1 or +1 (the "<" and ">" buttons)
    // steps over one that cannot be opened to the next that way, until one opens or the list ends.
    std::int8_t step = 0;
    friend bool operator==(const Deferred&, const Deferred&) = default;
};

// The dialogs. Each holds what the user typed or chose in it, and what its confirm action needs.
struct NewCharDialog {
    std::string id;
    chars::Start start = chars::Start::Blank;
    std::optional<std::string> error;
};
struct NewSetDialog {
    std::string id;
    std::uint8_t after = 0;
    bool copy = true;
    std::optional<std::string> error;
};
struct SaveDialog {
    store::Plan plan;
    Screen tab = Screen::Chars;
};
struct UnsavedDialog {
    Deferred pending;
};
struct InfoDialog {
    std::string message;
    std::vector<std::string> items = {};  // listed under the message in a larger box (the files left out at start)
};

// The open dialog: the alternative's index is the dialog's kind (0 new character, 1 new tile set or
// environment, 2 save confirmation, 3 unsaved changes, 4 info).
using Modal = std::variant<NewCharDialog, NewSetDialog, SaveDialog, UnsavedDialog, InfoDialog>;

// One row of the save dialog for a planned write under `root`, and whether its file is new: the mark, the
// path, the label and, for a text file, the lines added and removed (or why the file there cannot be
// read), else the size.
std::pair<std::string, bool> save_row(const store::Write& w, const std::filesystem::path& root);

// ---------------------------------------------------------------------------------------------------
// The editor

struct Editor {
    project::Project project;       // the folders, enemy types, layout, tile definitions, skin palette
    paint::View view;               // the painter with the loaded assets; the previews draw with it
    ui::Ui ui;                      // widget state and the frame's input
    ui::Canvas canvas;              // the frame's drawing surface, 720 x 420
    chars::CharEditor chars;        // the characters tab
    stages::StageEditor stages;     // the terrain tab
    combos::ComboEditor combos;     // the combos tab
    packages::PackageEditor packages;  // the packages tab (shown in workshop mode)
    packages::Folders folders;         // the workshop's folders of the packages tab, found at the start
    watch::Trees on_disk;              // what the packages tab reads from disk, watched for changes
    bool packages_shown = false;       // the last frame showed the packages tab
    i18n::EditorText texts;         // the editor's texts in the user's language
    std::optional<Modal> modal;     // the open dialog
    std::string status;             // the status line
    // The tab of the last good save and the status text that said so: that text stands only while
    // nothing changed since (the frame takes it down once a tab that had no unsaved change has one).
    struct SavedMark {
        Screen tab = Screen::Chars;
        std::string status;
        std::optional<std::array<bool, 3>> changed_then;  // each editing tab's state, at the first frame after
    };
    std::optional<SavedMark> saved;
    bool workshop = false;          // workshop mode
    bool quit = false;              // set when the editor is to close
    Screen screen = Screen::Chars;  // the current tab
    std::vector<project::LeftOut> left_out;  // what could not be read; no save writes over it

    // Builds the editor on a project: in developer mode `assets` and `root` are the asset folder, in
    // workshop mode `root` is the work folder (made with its five sub-folders). `entry` names the
    // character to open first ("player": the player). Installs the texts as the thread's current set.
    // What the root holds cannot stop it: a file or folder there that cannot be read (or made) is left
    // out, listed in `left_out` and shown at once in an info dialog. Only the asset folder's own failures
    // end it, with the failing step's error text unchanged.
    static Result<Editor> open(const std::filesystem::path& assets, const std::filesystem::path& root,
                               std::optional<std::string_view> entry, bool workshop);
    // The same in the language given (tests).
    static Result<Editor> open(const std::filesystem::path& assets, const std::filesystem::path& root,
                               std::optional<std::string_view> entry, bool workshop, std::uint8_t lang);
    // The same with the workshop folder whose packages the Packages tab lists, opens and exports into
    // (the others take the user's own, `packages::Folders::workshop`; a scripted shot its scratch folder).
    static Result<Editor> open(const std::filesystem::path& assets, const std::filesystem::path& root,
                               std::optional<std::string_view> entry, bool workshop, std::uint8_t lang,
                               const packages::Folders& folders);

    // Adds one input event (kinds 0 to 4) to the frame's input.
    void event(const EditorEvent& e);
    // Draws and runs one frame.
    void frame();

    // Plans the tab's save: an error opens the info dialog, a plan that changes nothing sets the status,
    // any other opens the save confirmation. A plan that would write over something left out is such an
    // error ("{rel}: could not be read at start, ..."). Tabs other than characters and terrain save the
    // combos.
    void save(Screen tab);
    // Writes a confirmed plan (only the files that differ from the disk, developer mode with backups),
    // reloads the project, brings the tab up to date and sets the status; an error opens the info dialog.
    // The status follows the last save's outcome: a refused plan and a failed commit set it to their
    // message too.
    void commit(const store::Plan& plan, Screen tab);
    // The same at a given moment, in seconds since 1970 (tests).
    void commit_at(const store::Plan& plan, Screen tab, std::int64_t now);

    // The dialog step of a frame: `input` is what the frame held back from the tabs while a dialog was
    // open. Draws the dialog over the darkened canvas, runs it, and closes it on confirm, cancel or Esc,
    // running the confirm action after the dialog is gone.
    void modal_frame(ui::Input input);
    // Runs the action at once, or, when the editor it concerns has unsaved changes, opens the
    // unsaved-changes dialog holding it (`step`: see `Deferred`).
    void guard(Action action, std::size_t payload = 0, std::int8_t step = 0);
    // Carries out an action without asking. An open that fails, or steps over entries that fail, sets the
    // status to their errors.
    void run_pending(Action action, std::size_t payload = 0, std::int8_t step = 0);
    // Opens a dialog, replacing any open one.
    void show(Modal m) { modal = std::move(m); }
    // Opens the info dialog with a message.
    void info(std::string message) { modal = Modal{InfoDialog{std::move(message)}}; }
    // Whether any of the three editors has unsaved changes (the window's close request asks this).
    bool unsaved() const;

    // Whether the last frame showed something that moves by itself (a preview playing), or a tab that
    // reads the disk in every frame because no watch tells it of changes: the next frame is due without
    // any input.
    bool moving() const;
    // What the loop may sleep on besides the window while nothing moves: the watches of the disk that
    // the tab on screen follows (none on the other tabs).
    std::vector<std::intptr_t> wakes() const;
    // After a wake on one of `wakes`: whether the disk may have changed for the tab on screen (not for a
    // change elsewhere beside the folders it reads).
    bool disk_changed();
};

}  // namespace editor
