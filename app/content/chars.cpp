// editor::chars, the model: the entry list, opening an entry, the working definitions a tier change
// produces, the checks, the unsaved rule and the preview character.
//
// Index of this file
//   [SECTION] Helpers
//   [SECTION] Entries and opening
//   [SECTION] Working definitions and checks
//   [SECTION] Preview

#include <algorithm>

#include "sim/base/disk.hpp"
#include "app/content/chars.hpp"
#include "app/assets/font.hpp"
#include "app/toolkit/i18n.hpp"
#include "app/pack/files.hpp"
#include "app/paint/atlas.hpp"
#include "sim/base/nota.hpp"
#include "sim/base/text.hpp"
#include "sim/base/utf8.hpp"
#include "sim/profile/profile.hpp"

namespace editor::chars {

// =================================================================================================
// [SECTION] Helpers
// =================================================================================================

namespace {

constexpr std::string_view PREVIEW_ID = "__editor__";
constexpr std::string_view OUTFIT_ID = "__editor_outfit__";
// Checked in workshop mode only; together with the refusal of tier 0 it leaves tiers 1 to 11
// there.
constexpr std::uint32_t WORKSHOP_MAX_TIER = 11;

// The language catalog of the project root as a map of texts; none when missing or broken.
std::optional<std::map<std::string, std::string>> catalog_of(const std::filesystem::path& root, std::string_view code) {
    auto text = disk::read_file(root / "i18n" / (std::string(code) + ".nota"));
    if (!text) return std::nullopt;
    auto map = nota::read_text<std::map<std::string, std::string>>(*text);
    if (!map) return std::nullopt;
    return std::move(*map);
}

// The display names of a type in developer mode: "outfit_{id}" of each language's game catalog.
std::vector<std::string> catalog_names(const std::filesystem::path& root, std::string_view id) {
    const std::string key = "outfit_" + std::string(id);
    std::vector<std::string> out;
    // A language without a catalog or without the key still gets an empty string, so position i in
    // the result belongs to LANG_CODES[i]. The name checks below index the list that way.
    for (std::string_view code : profile::LANG_CODES) {
        std::string name;
        if (auto map = catalog_of(root, code))
            if (auto it = map->find(key); it != map->end()) name = it->second;
        out.push_back(std::move(name));
    }
    return out;
}

// The display names of a type in workshop mode: its entry of the work folder's names file. A missing,
// unreadable or broken file gives empty names (the save then reports the broken file).
std::vector<std::string> workshop_names(const std::filesystem::path& root, std::string_view id) {
    // Starting with NAME_COUNT empty strings lets the early returns hand back a list of full
    // length, and a language absent from the entry simply stays empty.
    std::vector<std::string> out(NAME_COUNT);
    auto names = pack::load_names(root);
    if (!names) return out;
    auto entry = names->find(std::string(id));
    if (entry == names->end()) return out;
    for (std::size_t i = 0; i < NAME_COUNT; ++i) {
        auto it = entry->second.find(std::string(profile::LANG_CODES[i]));
        if (it != entry->second.end()) out[i] = it->second;
    }
    return out;
}

}  // namespace

std::vector<moves::MoveId> preview_moves() {
    std::vector<moves::MoveId> out;
    for (moves::MoveId m : moves::ALL) {
        const std::size_t i = moves::index(m);
        // Both ranges compare move indices, so the order of the moves decides what is offered: a
        // move placed inside a range joins the list without a change here.
        if (i <= moves::index(moves::MoveId::AuraBurst) ||
            (i >= moves::index(moves::MoveId::HopBack) && i <= moves::index(moves::MoveId::KiBomb)))
            out.push_back(m);
    }
    return out;
}

std::vector<pixels::Area> part_areas(const art::LayoutFile& layout) {
    std::vector<pixels::Area> out;
    for (const art::PartDef& p : layout.parts) out.push_back({p.rect.x, p.rect.y, p.rect.w, p.rect.h});
    return out;
}

std::pair<std::int32_t, std::int32_t> atlas_size(const art::LayoutFile& layout) {
    // Only zero in both directions counts as no size; a size such as 0 x 21 is returned as it
    // stands.
    if (layout.atlas_size.first == 0 && layout.atlas_size.second == 0) return {36, 21};
    return layout.atlas_size;
}

pixels::PixelDoc limited_doc(art::Image image, const art::LayoutFile& layout) {
    const auto areas = part_areas(layout);
    return pixels::PixelDoc(std::move(image)).with_limits(areas);
}

// =================================================================================================
// [SECTION] Entries and opening
// =================================================================================================

void CharEditor::refresh_entries(const project::Project& project) {
    // Only the rows are rebuilt. The selected index is left alone and may no longer match its row
    // until an entry is opened again.
    entries.clear();
    for (const campaign::EnemyDef& d : project.enemies) entries.push_back({d.id});
    if (!project.workshop) entries.push_back({std::nullopt});
}

Result<void> CharEditor::open(const project::Project& project, paint::View& view, std::size_t index) {
    // The empty list is handled apart because size() - 1 would wrap around to a huge index.
    const std::size_t at = entries.empty() ? 0 : std::min(index, entries.size() - 1);
    std::optional<campaign::EnemyDef> found;
    // Male first, then female, to match MALE and FEMALE. The player's row has no id and keeps
    // these folders; an enemy type replaces them with its own.
    std::array<std::string, 2> folders = {"player_male", "player_female"};
    if (at < entries.size() && entries[at].id) {
        const std::string& id = *entries[at].id;
        auto it = std::find_if(project.enemies.begin(), project.enemies.end(),
                               [&](const campaign::EnemyDef& d) { return d.id == id; });
        if (it == project.enemies.end()) return fail("unknown type " + id);
        found = *it;
        folders = {it->atlas_male, it->atlas_female};
    }
    // Both atlases are read before the first member is assigned. TRY returns on an error, so a
    // failed read leaves the entry that was open before complete, not half replaced.
    art::Image male = TRY(project.read_atlas(folders[MALE]));
    art::Image female = TRY(project.read_atlas(folders[FEMALE]));

    selected = at;
    docs = {limited_doc(std::move(male), project.layout), limited_doc(std::move(female), project.layout)};
    for (std::size_t b : {MALE, FEMALE}) lying_sinks[b] = store::lying_sink_of(project.root, folders[b]);
    // The saved copies of sinks, names and definition are taken right at loading; they are the
    // baseline that changed() compares with.
    saved_sinks = lying_sinks;
    atlas_names = folders;
    is_new = false;
    loaded = true;

    if (!found)
        names.clear();
    else if (project.workshop)
        names = workshop_names(project.root, found->id);
    else
        names = catalog_names(project.root, found->id);
    saved_names = names;

    def = found;
    saved_def = found;
    shift_tiers = false;
    // The new docs may carry the same version, sink and sex as the previous entry's. Clearing the
    // memo makes the sync below rebuild the preview anyway; otherwise it could keep showing the
    // old character.
    synced = SyncMemo{};
    sync_with(view, project.layout);
    return {};
}

// =================================================================================================
// [SECTION] Working definitions and checks
// =================================================================================================

namespace {

void sort_defs(std::vector<campaign::EnemyDef>& defs) {
    std::stable_sort(defs.begin(), defs.end(), [](const campaign::EnemyDef& a, const campaign::EnemyDef& b) {
        if (a.tier != b.tier) return a.tier < b.tier;
        return a.id < b.id;
    });
}

}  // namespace

std::vector<campaign::EnemyDef> CharEditor::working_defs(std::span<const campaign::EnemyDef> defs) const {
    std::vector<campaign::EnemyDef> out(defs.begin(), defs.end());
    // With the player open there is no definition to merge, so the list is only sorted.
    if (!def) {
        sort_defs(out);
        return out;
    }
    const campaign::EnemyDef cur = store::normalized(*def);
    // The others move only if another type really holds the tier. With a at 1, b at 2 and c at 5,
    // moving a to 2 gives a 2, b 3, c 6: everything from the taken tier upwards shifts by one,
    // gaps included. Moving a to 3 instead shifts nothing.
    const bool clash = std::any_of(out.begin(), out.end(), [&](const campaign::EnemyDef& d) {
        return d.id != cur.id && d.tier == cur.tier;
    });
    if (shift_tiers && clash)
        for (campaign::EnemyDef& d : out)
            if (d.id != cur.id && d.tier >= cur.tier) d.set_tier(d.tier + 1);
    // The project's list still holds the edited type with its former values. It is matched by id
    // and overwritten, while a new type has no match and is appended; the sort then puts either in
    // its place.
    auto same = std::find_if(out.begin(), out.end(), [&](const campaign::EnemyDef& d) { return d.id == cur.id; });
    if (same != out.end())
        *same = cur;
    else
        out.push_back(cur);
    sort_defs(out);
    return out;
}

std::vector<std::string> CharEditor::errors(const project::Project& project) const {
    std::vector<std::string> out;
    if (!def) return out;
    // A taken tier is an error only in developer mode and only while shifting is off, since
    // shifting resolves the clash in working_defs. One message is enough, so the loop stops at the
    // first type found.
    if (!project.workshop && !shift_tiers) {
        for (const campaign::EnemyDef& d : project.enemies)
            if (d.id != def->id && d.tier == def->tier) {
                out.push_back("Tier " + std::to_string(def->tier) + " is al van " + d.id +
                              ": kies een vrije tier of zet 'hogere tiers opschuiven' aan");
                break;
            }
    }
    if (def->tier == 0)
        out.emplace_back(i18n::tr("err_tier_min"));
    else if (project.workshop && def->tier > WORKSHOP_MAX_TIER)
        out.push_back(i18n::trf("err_tier_max", {{"max", std::to_string(WORKSHOP_MAX_TIER)}}));
    // The emptiness test must come first, as names[0] does not exist in an empty list. Trimming
    // makes a name of nothing but white space count as missing.
    if (names.empty() || text::trim_unicode(names[0]).empty()) out.emplace_back(i18n::tr("err_need_en"));
    return out;
}

std::vector<std::string> CharEditor::warnings(bool workshop) const {
    std::vector<std::string> out;
    if (!def) return out;
    const font::Glyphs* table = font::wide();
    // Without a wide glyph table only the narrow characters count as drawable, so names in wide
    // scripts are then reported.
    auto drawable = [&](char32_t c) { return font::is_narrow(c) || (table != nullptr && table->contains(c)); };
    for (std::size_t i = 0; i < std::min(names.size(), NAME_COUNT); ++i) {
        const std::string& name = names[i];
        if (name.empty()) continue;
        bool missing = false;
        for (std::size_t at = 0; at < name.size() && !missing;) {
            // Malformed bytes have length 0 and are stepped over one at a time, so the scan
            // reaches the end of the name.
            const std::size_t n = std::max<std::size_t>(utf8::sequence_length(name, at), 1);
            missing = !drawable(utf8::decode(name, at, n));
            at += n;
        }
        if (!missing) continue;
        std::string line = std::string(profile::LANG_CODES[i]) + ": '" + name + "'";
        if (!workshop) line += " heeft tekens die het font niet heeft (scripts/font/unifont_subset.py)";
        out.push_back(std::move(line));
    }
    return out;
}

bool CharEditor::changed() const {
    // Without an open entry (a workshop without types) the atlases on screen belong to no character: a
    // drawing there is a sketch that only a new character's copy start takes over, nothing a save could
    // write, so nothing unsaved either.
    if (!loaded) return false;
    // Definition, names and sinks are compared by value, so an edit that is typed back to the
    // saved value leaves nothing unsaved. The atlases go by their own dirty flags, and a new entry
    // counts as changed whatever its values.
    return is_new || docs[MALE].dirty || docs[FEMALE].dirty || !same_def(def, saved_def) || names != saved_names ||
           lying_sinks != saved_sinks;
}

bool same_def(const std::optional<campaign::EnemyDef>& a, const std::optional<campaign::EnemyDef>& b) {
    // Two absent definitions are equal, as for the player; one absent and one present always
    // differ.
    if (!a || !b) return !a && !b;
    // The same fields normalize to the same text: the tab asks every pass, mostly of an unedited entry.
    if (*a == *b) return true;
    // Comparing the normalized forms keeps a difference that normalizing removes from counting as
    // an edit.
    return campaign::debug_text(store::normalized(*a)) == campaign::debug_text(store::normalized(*b));
}

// =================================================================================================
// [SECTION] Preview
// =================================================================================================

void CharEditor::sync_with(paint::View& view, const art::LayoutFile& layout) {
    const std::size_t body = sex == 1 ? FEMALE : MALE;
    // These four values alone trigger a rebuild. A change in the layout or in the player's own art
    // shows up only once one of them changes or the memo is reset.
    const SyncMemo now{docs[body].version, lying_sinks[body], sex, outfit_preview};
    if (synced == now) return;

    std::string shown(PREVIEW_ID);
    auto character = art::character_from_atlas(std::string(PREVIEW_ID), docs[body].image, layout.parts, lying_sinks[body]);
    shown_blank = false;  // a body that could not be cut leaves the one shown before
    if (character) {
        view.assets.characters.insert_or_assign(std::string(PREVIEW_ID), *character);
        // The id stays the same while the image behind it is replaced, so the offsets remembered
        // under that id have to go.
        atlas::forget_character(view.atlas_offsets, PREVIEW_ID);
        const std::string player = body == FEMALE ? "player_female" : "player_male";
        auto head = view.assets.characters.find(player);
        // The outfit is shown on the player of the same sex. When that character is not among the
        // assets, the plain body stays the one shown.
        if (outfit_preview && head != view.assets.characters.end()) {
            art::Character dressed = art::dress(*character, head->second);
            // The dressed form gets an id of its own, so it is stored beside the plain body
            // instead of replacing it.
            dressed.id = std::string(OUTFIT_ID);
            view.assets.characters.insert_or_assign(std::string(OUTFIT_ID), std::move(dressed));
            atlas::forget_character(view.atlas_offsets, OUTFIT_ID);
            shown = std::string(OUTFIT_ID);
        }
        const std::vector<std::uint8_t>& px = docs[body].image.pixels;
        bool visible = false;
        // Looks at every fourth byte from index 3, the alpha of each pixel, and stops at the first
        // that is not 0. A fully drawn body ends the scan early; only a blank one is read to the
        // end.
        for (std::size_t i = 3; i < px.size() && !visible; i += 4) visible = px[i] != 0;
        shown_blank = shown == PREVIEW_ID && !visible;
    }
    live.set_atlas(shown);
    // Recorded even when the body could not be cut, so a failing atlas is not cut again on each
    // pass but only after one of the watched values changes.
    synced = now;
}

bool CharEditor::preview_plays() const {
    if (live.paused) return false;
    // All three conditions are needed: a blank body still plays during any animation other than
    // idle, or while an opponent is there to be seen.
    return !(shown_blank && live.anim.kind == live::Anim::Kind::Idle && !live.opponent);
}

}  // namespace editor::chars
