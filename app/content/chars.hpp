// editor::chars: the character editor's model. A character is an enemy type of the game with its art:
// an enemy definition (`enemies/<id>.nota`), a male and a female atlas (`characters/<name>/atlas.png`
// with its `character.nota`), ten display names and a lying sink per atlas; the player is one more
// entry with two atlases and nothing else.
//
// Owns the tab's state (`CharEditor`, `Entry`), opening and creating entries, the working list of
// definitions a tier change produces, the checks that block or only warn about a save, the save plan of
// an entry in developer and workshop mode, and the small texts the tab and the plan show. Drawing the
// atlases is the pixel editor's; the tab's layout is the characters tab's.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/assets/art.hpp"
#include "app/content/color.hpp"
#include "app/content/pixels.hpp"
#include "app/toolkit/canvas.hpp"
#include "app/project/live.hpp"
#include "app/project/project.hpp"
#include "app/project/store.hpp"
#include "app/toolkit/ui.hpp"
#include "app/paint/view.hpp"
#include "sim/base/result.hpp"
#include "sim/catalog/campaign.hpp"
#include "sim/tables/moves.hpp"

namespace editor::chars {

// ---------------------------------------------------------------------------------------------------
// The editor's state

// One row of the character list: an enemy type, or the player (no id).
struct Entry {
    std::optional<std::string> id;
    friend bool operator==(const Entry&, const Entry&) = default;
};

inline constexpr std::size_t MALE = 0;
inline constexpr std::size_t FEMALE = 1;
inline constexpr std::uint8_t NOTHING_SYNCED = 2;  // a sex no body has: the next sync runs
inline constexpr std::size_t NAME_COUNT = 10;      // one display name per interface language

// How a new character's atlases start.
enum class Start : std::uint8_t { Blank = 0, Empty = 1, Copy = 2 };

// The moves the preview's attack list offers: Jab to AuraBurst, then HopBack, NoseWhip and KiBomb.
std::vector<moves::MoveId> preview_moves();

// What was last sent to the preview.
struct SyncMemo {
    std::uint64_t version = 0;
    std::int32_t sink = 0;
    std::uint8_t sex = NOTHING_SYNCED;
    bool outfit = false;
    friend bool operator==(const SyncMemo&, const SyncMemo&) = default;
};

// The characters tab's state: the list, the entry being edited with its atlases, definition, names and
// lying sinks, those values as last opened or saved, and the tab's view state.
struct CharEditor {
    std::array<pixels::PixelDoc, 2> docs;       // male, female; edit mask: the layout's parts
    std::array<std::string, 2> atlas_names;     // the character folders
    std::optional<campaign::EnemyDef> def;      // none for the player
    std::optional<campaign::EnemyDef> saved_def;  // none for the player and a new entry
    std::vector<Entry> entries;
    std::size_t selected = 0;
    std::vector<std::string> names;             // one per language in catalog order; empty for the player
    std::vector<std::string> saved_names;
    std::array<std::int32_t, 2> lying_sinks{};
    std::array<std::int32_t, 2> saved_sinks{};
    std::uint8_t sex = 0;                       // 0 male, 1 female: the body shown and edited
    bool is_new = false;                        // made by `create`, not saved yet
    bool loaded = false;                        // an entry is open (`open` or `create` succeeded)
    bool shift_tiers = false;                   // a taken tier pushes the other types up
    bool outfit_preview = false;                // the preview shows the body worn by the player
    std::uint8_t view = 0;                      // 0 preview, 1 data, 2 order
    pixels::Tool tool = pixels::Tool::Pencil;
    pixels::PixelView pixel_view;
    color::Picker picker;                       // the drawing colour and the recent colours
    std::vector<moves::MoveId> attack_moves = preview_moves();  // the preview's attack list
    std::size_t attack_scroll = 0;
    std::size_t combo_scroll = 0;
    live::Live live = live::Live::create("__editor__");  // the sparring preview of the edited body
    SyncMemo synced;
    // The preview's fighter was last dressed in a body without one visible pixel (nothing drawn yet,
    // no outfit worn): it shows nothing, however it stands.
    bool shown_blank = false;

    // The body being edited.
    pixels::PixelDoc& doc() { return docs[sex == 1 ? FEMALE : MALE]; }
    const pixels::PixelDoc& doc() const { return docs[sex == 1 ? FEMALE : MALE]; }
    std::int32_t& sink() { return lying_sinks[sex == 1 ? FEMALE : MALE]; }

    // The list: one entry per enemy type of the project, then (outside workshop mode) the player.
    void refresh_entries(const project::Project& project);
    // Loads the entry at `index` (clamped to the last row). Fails with "unknown type {id}" or the atlas
    // reader's text and then changes nothing.
    Result<void> open(const project::Project& project, paint::View& view, std::size_t index);
    // Makes a new enemy type in memory from an id and a start; nothing is written. On error nothing
    // changes.
    Result<void> create(const project::Project& project, paint::View& view, std::string_view id, Start start);

    // The project's definitions as a save of the current edit would leave them: the edited one in place
    // (or added), the others shifted up a tier when `shift_tiers` is on and its tier is taken; by tier,
    // then id.
    std::vector<campaign::EnemyDef> working_defs(std::span<const campaign::EnemyDef> defs) const;
    // The problems that block a save (none for the player).
    std::vector<std::string> errors(const project::Project& project) const;
    // Names with characters the game's font cannot draw; the short form in workshop mode.
    std::vector<std::string> warnings(bool workshop) const;
    // The unsaved-changes rule: new, a dirty atlas, or a definition, name or lying sink that differs
    // from the saved one; never while no entry is open (a drawing then belongs to no character).
    bool changed() const;
    // Rebuilds the preview character "__editor__" (and its outfit form) when the shown body, its
    // version, its lying sink or the outfit switch changed since the last time.
    void sync_with(paint::View& view, const art::LayoutFile& layout);
    // Whether the preview moves by itself as it is stepped: not while paused, nor while an invisible
    // body stands idle with no partner close by (the view shows the same ground frame after frame).
    bool preview_plays() const;

    // The files a save of the entry writes, with notes on what it does to the game (developer mode),
    // or the checks' errors joined by "; ", or the first failure; "no character id" for a drawing while
    // no entry is open (a workshop without types).
    Result<store::Plan> plan(const project::Project& project) const;
};

// Both none, or both present with the same normalized debug text.
bool same_def(const std::optional<campaign::EnemyDef>& a, const std::optional<campaign::EnemyDef>& b);

// ---------------------------------------------------------------------------------------------------
// Shared by the module's files

// The layout's atlas size, 36 x 21 when it names none.
std::pair<std::int32_t, std::int32_t> atlas_size(const art::LayoutFile& layout);
// The rectangles of the layout's parts.
std::vector<pixels::Area> part_areas(const art::LayoutFile& layout);
// An atlas as a doc in which only the layout's parts can be drawn.
pixels::PixelDoc limited_doc(art::Image image, const art::LayoutFile& layout);

// The data view of the characters tab: the tier, the values derived from it, the ten names, the stages
// that send the type, the errors and warnings; for the player its note and the body's lying sink.
void data_tab(CharEditor& ed, ui::Ui& ui, ui::Canvas& canvas, const project::Project& project);

// ---------------------------------------------------------------------------------------------------
// Texts and comparisons

// "Uit tier {} rekent het spel: vanaf stage {}, HP {}, conditie {}, aanval {}, snelheid {}": hit points
// and stamina in their shortest form, attack and speed with two decimals.
std::string derived_summary(const campaign::EnemyDef& def);

// The first stage from 1 to 200 whose roster (the available types, then the returning ones, each with its
// tier) differs between the two lists of definitions; none when all agree.
std::optional<std::uint32_t> first_changed_stage(std::span<const campaign::EnemyDef> old_defs,
                                                 std::span<const campaign::EnemyDef> new_defs);

// Ascending stage numbers as runs: "1-3, 7"; "+" after the last run when it reaches 200; "geen" for none.
std::string spans_text(std::span<const std::uint32_t> stages);

// The text cut from its end, one character at a time, until it is at most `width` pixels wide.
std::string clip_text(std::string_view text, std::int32_t width);

// A blank body from a template atlas: its red clothes and near-white pixels become skin, opaque.
art::Image blank_base(const art::Image& image);

}  // namespace editor::chars
