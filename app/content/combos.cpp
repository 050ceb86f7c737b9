// editor::combos, the combo editor: opening a combo file into rows, keeping the rows in place order with
// their derived values, the problem check, the finished catalog cache and the preview it drives.
//
// Index of this file
//   [SECTION] Helpers
//   [SECTION] Opening
//   [SECTION] Derived values and checks
//   [SECTION] Edits
//   [SECTION] Catalog and text

#include <algorithm>
#include <numeric>

#include "app/assets/art_read.hpp"
#include "app/content/combos.hpp"
#include "app/toolkit/i18n.hpp"
#include "app/pack/files.hpp"
#include "sim/base/text.hpp"
#include "sim/base/utf8.hpp"

namespace editor::combos {

// =================================================================================================
// [SECTION] Helpers
// =================================================================================================

namespace {

constexpr std::string_view PREVIEW_ATLAS = "player_male";
constexpr std::string_view NEW_NAME = "New combo";
// Counted in characters, not bytes: `unique_name` turns it into a byte offset through
// `char_starts`, so the cut doesn't split a well-formed multi-byte character.
constexpr std::size_t NAME_BASE_CHARS = 13;

// The byte offsets of a text's characters; a byte that does not start a well-formed sequence counts as
// one character.
std::vector<std::size_t> char_starts(std::string_view s) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < s.size();) {
        out.push_back(i);
        // The floor of 1 keeps the loop advancing when no sequence length is found; a step of 0
        // would never end.
        i += std::max<std::size_t>(utf8::sequence_length(s, i), 1);
    }
    return out;
}

// The key is the caller's choice: `open` passes the combo's name for a game catalog and the id for
// a workshop file.
Item row_of(const ::combos::ComboDef& d, std::string key) {
    return Item{d.name, d.moves, d.unlock, d.enemy_tier, d.enemy_stage, d.power, std::move(key)};
}

::combos::ComboDef def_of(const Item& r) {
    return ::combos::ComboDef{r.name, r.moves, r.unlock, r.enemy_tier, r.enemy_stage, r.power};
}

}  // namespace

// Ends after at most rows.size() + 1 tries, since each row can block one number. With "New combo
// 2" taken, the base "New combo" gives "New combo 3".
std::string unique_name(std::span<const Item> rows, std::string_view base) {
    const auto starts = char_starts(base);
    if (starts.size() > NAME_BASE_CHARS) base = base.substr(0, starts[NAME_BASE_CHARS]);
    // Trimmed after the cut, because the cut can fall just behind a space and would then leave two
    // before the number.
    const std::string stem(text::trim_unicode(base, false, true));
    for (std::size_t n = 2;; ++n) {
        std::string candidate = stem + " " + std::to_string(n);
        if (std::none_of(rows.begin(), rows.end(), [&](const Item& r) { return r.name == candidate; }))
            return candidate;
    }
}

// =================================================================================================
// [SECTION] Opening
// =================================================================================================

namespace {

// The editor on a list as opened: its rows, the file's text, the preview on the first "player_male" of
// the atlases (else the first).
ComboEditor assembled(std::vector<::combos::ComboDef> list, std::vector<Item> rows, std::string text,
                      std::vector<std::string> atlases, bool workshop);

}  // namespace

Result<ComboEditor> ComboEditor::open(const std::filesystem::path& root, std::vector<std::string> atlases,
                                      bool workshop) {
    const std::filesystem::path path = root / "combos" / "combos.nota";
    std::vector<::combos::ComboDef> list;
    std::vector<Item> rows;
    std::string text;

    // Reads `text`, so the file must be loaded first. Clearing the rows lets it serve as a
    // complete replacement of whatever they held.
    auto read_game_catalog = [&]() -> Result<void> {
        list = TRY(::combos::parse(text));
        rows.clear();
        for (const auto& d : list) rows.push_back(row_of(d, d.name));
        return {};
    };

    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // A status error counts as absent. That matters only in workshop mode, where it gives an empty
    // list; developer mode reads the file regardless and reports the failure.
    const bool present = !ec && std::filesystem::exists(status);
    if (!workshop || present) {
        text = TRY(art::read::text_with_path(path));
        if (!workshop) {
            TRY_VOID(read_game_catalog());
        } else if (auto mod = pack::parse_combos(text)) {
            // Workshop combos carry no enemy values or power here, so each gets fixed starting
            // values; `touch` then derives the rows' tier and stage.
            for (const pack::ModCombo& c : mod->combos) {
                ::combos::ComboDef d{c.name, c.moves, ::combos::Unlock::buy(), 1, 1, 1.0f};
                // The row is copied from `d` before the next line moves `d` away.
                rows.push_back(row_of(d, c.id));
                list.push_back(std::move(d));
            }
        } else {
            // Text that isn't in the workshop form gets a second chance as a game catalog; if that
            // fails too, the catalog's error is the one returned.
            TRY_VOID(read_game_catalog());
        }
    }

    return assembled(std::move(list), std::move(rows), std::move(text), std::move(atlases), workshop);
}

ComboEditor ComboEditor::empty(std::vector<std::string> atlases, bool workshop) {
    return assembled({}, {}, {}, std::move(atlases), workshop);
}

namespace {

ComboEditor assembled(std::vector<::combos::ComboDef> list, std::vector<Item> rows, std::string text,
                      std::vector<std::string> atlases, bool workshop) {
    // Index 0 stands when the preferred atlas isn't listed. With no atlases at all, the preview is
    // still created with the preferred name.
    std::size_t atlas = 0;
    for (std::size_t i = 0; i < atlases.size(); ++i)
        if (atlases[i] == PREVIEW_ATLAS) {
            atlas = i;
            break;
        }
    std::string wears = atlases.empty() ? std::string(PREVIEW_ATLAS) : atlases[atlas];

    ComboEditor ed;
    ed.live = live::Live::create(std::move(wears));
    // Copies the list, so it has to come before `saved` takes it by move.
    ed.saved_catalog = std::make_shared<const std::vector<::combos::ComboDef>>(list);
    ed.text = std::move(text);
    ed.saved = std::move(list);
    ed.rows = std::move(rows);
    ed.atlases = std::move(atlases);
    ed.atlas = atlas;
    ed.workshop = workshop;
    // An empty workshop list skips `touch`, which would otherwise report the missing combo as a
    // problem right after opening.
    if (!workshop || !ed.rows.empty()) ed.touch(true);
    return ed;
}

}  // namespace

// =================================================================================================
// [SECTION] Derived values and checks
// =================================================================================================

void ComboEditor::refresh_enemy() {
    // Works on a temporary catalog in row order and copies back just the tier and stage, leaving
    // the other row fields alone. The rows must already be in place order for the values to fit.
    std::vector<::combos::ComboDef> list;
    list.reserve(rows.size());
    for (const Item& r : rows) list.push_back(def_of(r));
    ::combos::assign_enemy(list);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].enemy_tier = list[i].enemy_tier;
        rows[i].enemy_stage = list[i].enemy_stage;
    }
}

void ComboEditor::touch(bool rebuild) {
    refresh_enemy();
    // Deleting the last row can leave `selected` one past the end; it falls back to the new last
    // row, or to 0 for an empty list.
    selected = rows.empty() ? 0 : std::min(selected, rows.size() - 1);

    if (rows.empty()) {
        problem = std::string(i18n::tr("err_one_combo"));
    } else if (!workshop) {
        // In developer mode the check is a full trial of the save text, so a list without a
        // problem is one that `render` can write and read back.
        auto r = render();
        problem = r ? std::nullopt : std::optional<std::string>(r.error());
    } else {
        // Workshop rows are checked by joining their one-line forms into a game catalog in memory
        // and parsing that; the opened text plays no part.
        std::string all = "(combos: [";
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i > 0) all += ", ";
            all += render_combo(rows[i]);
        }
        all += "])";
        auto r = ::combos::parse(all);
        problem = r ? std::nullopt : std::optional<std::string>(r.error());
    }

    // A rename stops here: the problem is up to date, while the preview keeps playing undisturbed.
    if (!rebuild) return;
    // Called for its effect of filling `catalog_cache`, which the preview shares on the next line.
    catalog();
    live.catalog = catalog_cache;
    if (atlas < atlases.size()) live.set_atlas(atlases[atlas]);
    // The selected row plays as a combo only from two moves on; a shorter one, or an empty list,
    // shows the idle animation.
    if (selected < rows.size() && rows[selected].moves.size() > 1)
        live.anim = live::Anim::of_combo(selected);
    else
        live.anim = live::Anim::idle();
    live.message.reset();
    live.reset();
}

// Compares position by position, so the same combos in another order count as changed. Keys, enemy
// values and power don't.
bool ComboEditor::changed() const {
    if (rows.size() != saved.size()) return true;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!same_combo(rows[i], saved[i])) return true;
    return false;
}

// =================================================================================================
// [SECTION] Edits
// =================================================================================================

void ComboEditor::edited() {
    // Sorts indices instead of rows so the selection can be followed: with `selected` 2 and a
    // resulting order of 2, 0, 1, the row is found at position 0, which becomes the new selection.
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Stable, so rows that tie in place order keep their relative order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return ::combos::place_order(rows[a].moves, rows[b].moves) < 0;
    });
    auto at = std::find(order.begin(), order.end(), selected);
    const std::size_t new_selected = at == order.end() ? 0 : static_cast<std::size_t>(at - order.begin());
    std::vector<Item> sorted;
    sorted.reserve(rows.size());
    for (std::size_t i : order) sorted.push_back(std::move(rows[i]));
    rows = std::move(sorted);
    selected = new_selected;
    touch(true);
}

// Place order looks at moves alone, so a new name can't shift the row. The check still runs
// because the name is part of the written text.
void ComboEditor::set_name(std::string_view name) {
    if (selected < rows.size()) rows[selected].name = std::string(text::trim_unicode(name));
    touch(false);
}

void ComboEditor::add_combo() {
    using enum moves::MoveId;
    if (rows.size() >= MAX_ROWS) return;
    const std::size_t at = rows.empty() ? 0 : selected + 1;
    const std::vector<moves::MoveId> usable = usable_moves();
    // Fallback moves, kept when no move is usable or when Jab followed by each usable move is
    // already a row.
    std::vector<moves::MoveId> moves = {Jab, Jab, Cross};
    if (!usable.empty()) {
        if (rows.empty()) {
            moves = {Jab, usable.front()};
        } else {
            for (moves::MoveId m : usable) {
                const std::vector<moves::MoveId> pair = {Jab, m};
                if (std::none_of(rows.begin(), rows.end(), [&](const Item& r) { return r.moves == pair; })) {
                    moves = pair;
                    break;
                }
            }
        }
    }
    // Tier and stage start at 0 until `edited` derives them. The empty key marks the row as absent
    // from the opened file, so `patch_text` writes it on a fresh line.
    Item row{unique_name(rows, NEW_NAME), std::move(moves), ::combos::Unlock::buy(), 0, 0, 1.0f, std::nullopt};
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(std::min(at, rows.size())), std::move(row));
    // Must point at the new row before `edited` runs, which carries the selection along to the
    // sorted position.
    selected = std::min(at, rows.size() - 1);
    edited();
}

// =================================================================================================
// [SECTION] Catalog and text
// =================================================================================================

std::span<const ::combos::ComboDef> ComboEditor::catalog() {
    // Done before the cache test, so the rows' enemy values are current even when the cached
    // catalog is returned.
    refresh_enemy();
    std::vector<CatalogKey> key;
    key.reserve(rows.size());
    for (const Item& r : rows) key.push_back({r.moves, r.unlock});
    if (catalog_cache && catalog_key && *catalog_key == key) return *catalog_cache;

    std::vector<::combos::ComboDef> list;
    list.reserve(rows.size());
    for (const Item& r : rows) list.push_back(def_of(r));
    // One row with fewer than two moves leaves the whole list unfinished, with the rows' own
    // values, until it is long enough.
    const bool whole = std::all_of(rows.begin(), rows.end(), [](const Item& r) { return r.moves.size() >= 2; });
    if (whole) ::combos::finish(list);
    // Makes a new list instead of altering the old one, which the preview or a save may still
    // hold. The returned span is good as long as this list is alive.
    catalog_cache = std::make_shared<const std::vector<::combos::ComboDef>>(std::move(list));
    catalog_key = std::move(key);
    return *catalog_cache;
}

// Names are written unescaped, so a name that upsets the notation shows up here, as a parse error
// or a mismatch with the rows.
Result<std::string> ComboEditor::render() const {
    std::string out = TRY(patch_text(text, rows));
    const auto parsed = TRY(::combos::parse(out));
    bool same = parsed.size() == rows.size();
    // Starting from the size comparison keeps the loop from indexing past a shorter parsed list.
    for (std::size_t i = 0; same && i < rows.size(); ++i) same = same_combo(rows[i], parsed[i]);
    if (!same) return fail("intern: het geschreven bestand komt niet overeen met de lijst");
    return out;
}

}  // namespace editor::combos
