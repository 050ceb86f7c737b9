// editor::chars, the save plan: the files a save of the edited entry writes, with notes on what the change
// does to the game. Developer mode writes the game's own forms (full character files, enemy files with a
// header or patched line by line, other types moved up a tier, names in the ten game catalogs); workshop
// mode writes the work folder's reduced forms and its one names file. Nothing is written here.
//
// Index of this file
//   [SECTION] Helpers
//   [SECTION] Character files
//   [SECTION] Game catalogs
//   [SECTION] The plan

#include <algorithm>

#include "sim/base/disk.hpp"
#include "app/content/chars.hpp"
#include "app/pack/files.hpp"
#include "sim/base/nota.hpp"
#include "sim/base/text.hpp"
#include "sim/base/utf8.hpp"
#include "sim/catalog/mods.hpp"
#include "sim/profile/profile.hpp"

namespace editor::chars {

// =================================================================================================
// [SECTION] Helpers
// =================================================================================================

namespace {

constexpr std::array<std::string_view, 2> BODY = {"male", "female"};
constexpr std::size_t WORKSHOP_NAME_MAX = 24;

std::string_view lstrip(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

std::string_view rstrip(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::string leading(std::string_view s) { return std::string(s.substr(0, s.size() - lstrip(s).size())); }

// The lines of a text (at "\n", a "\r" before it dropped, no line after a final "\n").
std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> out;
    for (const text::Line& l : text::split_lines(text, text::Ends::File)) out.emplace_back(l.text);
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += '\n';
        out += lines[i];
    }
    return out;
}

// A file of the project root as text; "{path}: {reason}" when it cannot be read.
Result<std::string> read_under(const project::Project& project, const std::string& rel) {
    const std::filesystem::path path = store::under(project.root, rel);
    auto text = disk::read_file(path);
    if (!text) return with_prefix(art::path_text(path), text.error());
    return text;
}

// The name a language gets: its own when not blank, else the English one.
std::string name_for(const std::vector<std::string>& names, std::size_t i) {
    const std::string en = names.empty() ? std::string() : names[0];
    if (i < names.size() && !text::trim_unicode(names[i]).empty()) return names[i];
    return en;
}

std::size_t scalar_count(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) i += std::max<std::size_t>(utf8::sequence_length(s, i), 1);
    return n;
}

// =================================================================================================
// [SECTION] Character files
// =================================================================================================

std::string fresh_character_nota(std::string_view atlas, std::string_view body, std::string_view owner,
                                 std::int32_t sink) {
    std::string out = "// Made in the editor (" + std::string(body) + " body of " + std::string(owner) + ").\n";
    out += "(\n    id: " + store::nota_string(atlas) + ",\n";
    out += "    layout: \"../layout_humanoid.nota\",\n    atlas: Some(\"atlas.png\"),\n    overrides: {},\n";
    if (sink > 0) out += "    lying_sink: " + std::to_string(sink) + ",\n";
    out += ")\n";
    return out;
}

// The lying sink line of an existing character file set, removed or added; every other line kept.
Result<std::string> patch_character_nota(std::string_view text, std::int32_t sink) {
    std::vector<std::string> lines = lines_of(text);
    const std::string line = "    lying_sink: " + std::to_string(sink) + ",";
    auto key = std::find_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return lstrip(l).starts_with("lying_sink:"); });
    if (key != lines.end()) {
        if (sink < 1)
            lines.erase(key);
        else
            *key = line;
    } else if (sink >= 1) {
        auto close = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) {
            return text::trim_unicode(l) == ")";
        });
        if (close == lines.rend()) return fail("character.nota does not end in )");
        lines.insert(close.base() - 1, line);
    }
    return joined(lines) + "\n";
}

// =================================================================================================
// [SECTION] Game catalogs
// =================================================================================================

// The language catalog text with the type's name line set (or added), read back to prove it.
Result<std::string> patch_catalog(std::string_view text, std::string_view id, const std::string& name) {
    const std::string key = "outfit_" + std::string(id);
    const std::string prefix = store::nota_string(key) + ":";
    const std::string quoted = store::nota_string(name);
    std::vector<std::string> lines = lines_of(text);
    auto is_code = [](const std::string& l) { return !lstrip(l).starts_with("//"); };
    auto own = std::find_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return is_code(l) && lstrip(l).starts_with(prefix); });
    if (own != lines.end()) {
        *own = leading(*own) + prefix + " " + quoted + ",";
    } else {
        std::size_t at = lines.size();
        auto tier = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return lstrip(l).starts_with("\"outfit_tier\":"); });
        if (tier != lines.end()) {
            at = static_cast<std::size_t>(tier - lines.begin());
        } else {
            auto close = std::find_if(lines.rbegin(), lines.rend(),
                                      [](const std::string& l) { return text::trim_unicode(l) == "}"; });
            if (close == lines.rend()) return fail("catalog does not end in }");
            at = static_cast<std::size_t>(lines.rend() - close) - 1;
        }
        if (at > 0) {
            const std::string before(rstrip(lines[at - 1]));
            if (!before.empty() && !lstrip(before).starts_with("//") && !before.ends_with(",") &&
                !before.ends_with("{"))
                lines[at - 1] = before + ",";
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), "    " + prefix + " " + quoted + ",");
    }
    std::string out = joined(lines);
    if (text.ends_with("\n")) out += "\n";

    auto back = nota::read_text<std::map<std::string, std::string>>(out);
    if (!back) return fail("patched catalog does not parse: " + back.error());
    auto it = back->find(key);
    if (it == back->end() || it->second != name) return fail(key + " reads back wrong");
    return out;
}

}  // namespace

// =================================================================================================
// [SECTION] The plan
// =================================================================================================

namespace {

// The atlas and the character file of each body, male then female, where they changed.
Result<void> add_bodies(const CharEditor& ed, const project::Project& project, store::Plan& plan) {
    const std::string owner = ed.def ? ed.def->id : "player";
    // What the next open would leave out is not written: the folders go by the rule it reads them by.
    const mods::Ids ids = project.workshop ? mods::Ids::Local : mods::Ids::Asset;
    for (std::size_t b : {MALE, FEMALE})
        if (!mods::valid_atlas_name(ed.atlas_names[b], ids))
            return fail("atlas '" + ed.atlas_names[b] + "' is not an id with _male or _female");
    for (std::size_t b : {MALE, FEMALE}) {
        const std::string dir = "characters/" + ed.atlas_names[b] + "/";
        const std::string body(BODY[b]);
        if (ed.docs[b].dirty || ed.is_new) {
            auto png = TRY(store::encode_png(ed.docs[b].image));
            plan.push(dir + "atlas.png", std::move(png), "atlas (" + body + ")");
        }
        if (!ed.is_new && ed.lying_sinks[b] == ed.saved_sinks[b]) continue;
        std::string text;
        if (project.workshop) {
            text = "(\n    lying_sink: " + std::to_string(ed.lying_sinks[b]) + ",\n)\n";
        } else {
            // A new entry, or an existing one without the file, gets a fresh file; one that is there but
            // cannot be read is refused, not written over (what it holds besides the sink would be lost).
            std::optional<std::string> old;
            if (!ed.is_new && store::has_metadata(store::under(project.root, dir + "character.nota")))
                old = TRY(read_under(project, dir + "character.nota"));
            text = old ? TRY(patch_character_nota(*old, ed.lying_sinks[b]))
                       : fresh_character_nota(ed.atlas_names[b], body, owner, ed.lying_sinks[b]);
        }
        plan.push(dir + "character.nota", std::string_view(text), "character.nota (" + body + ")");
    }
    return {};
}

// Workshop mode: the work folder's enemy file and the type's entry in its names file.
Result<void> add_workshop_type(const CharEditor& ed, const project::Project& project, const campaign::EnemyDef& norm,
                               store::Plan& plan) {
    if (ed.is_new || !same_def(ed.def, ed.saved_def)) {
        const std::string text = "(\n    id: " + store::nota_string(norm.id) + ",\n    tier: " +
                                 std::to_string(norm.tier) + ",\n    atlas_male: " +
                                 store::nota_string(norm.atlas_male) + ",\n    atlas_female: " +
                                 store::nota_string(norm.atlas_female) + ",\n)\n";
        plan.push("enemies/" + norm.id + ".nota", std::string_view(text), "enemy");
    }
    if (ed.is_new || ed.names != ed.saved_names) {
        pack::Names all = TRY(pack::load_names(project.root));
        std::map<std::string, std::string> entry;
        for (std::size_t i = 0; i < std::min(ed.names.size(), NAME_COUNT); ++i) {
            std::string name = name_for(ed.names, i);
            const std::string code(profile::LANG_CODES[i]);
            if (scalar_count(name) > WORKSHOP_NAME_MAX) return fail(code + ": name too long");
            entry[code] = std::move(name);
        }
        all[norm.id] = std::move(entry);
        plan.push("i18n/names.nota", std::string_view(pack::write_names(all)), "names");
    }
    return {};
}

// Developer mode: the type's own enemy file, new with its header or patched.
Result<void> add_enemy_file(const CharEditor& ed, const project::Project& project, const campaign::EnemyDef& norm,
                            store::Plan& plan) {
    const std::string enemy_path = "enemies/" + norm.id + ".nota";
    if (ed.is_new) {
        const std::string header = "Tier " + std::to_string(norm.tier) +
                                   ": made in the editor. The game works out the rest from the tier (" +
                                   std::string(campaign::TIER_RULES_SOURCE) + ").";
        plan.push(enemy_path, std::string_view(store::new_enemy_nota(norm, header)), "nieuw vijandtype");
    } else if (!same_def(ed.def, ed.saved_def)) {
        const std::string old = TRY(read_under(project, enemy_path));
        plan.push(enemy_path, std::string_view(TRY(store::patch_enemy_nota(old, norm))), "tier");
    }
    return {};
}

// Developer mode: the other types the save moves to another tier, each file patched, with a note.
Result<void> add_tier_moves(const project::Project& project, const campaign::EnemyDef& norm,
                            std::span<const campaign::EnemyDef> working, store::Plan& plan) {
    for (const campaign::EnemyDef& w : working) {
        if (w.id == norm.id) continue;
        auto was = std::find_if(project.enemies.begin(), project.enemies.end(),
                                [&](const campaign::EnemyDef& d) { return d.id == w.id; });
        if (was == project.enemies.end() || was->tier == w.tier) continue;
        const std::string path = "enemies/" + w.id + ".nota";
        const std::string old = TRY(read_under(project, path));
        const std::string from = std::to_string(was->tier), to = std::to_string(w.tier);
        plan.push(path, std::string_view(TRY(store::patch_enemy_nota(old, w))), "tier " + from + " -> " + to);
        plan.notes.push_back(w.id + " schuift op van tier " + from + " naar " + to +
                             ": zijn combo's en kans om gekozen te worden veranderen mee");
    }
    return {};
}

// Developer mode: the type's name in each game catalog whose name changed.
Result<void> add_catalog_names(const CharEditor& ed, const project::Project& project, const campaign::EnemyDef& norm,
                               store::Plan& plan) {
    if (ed.names == ed.saved_names) return {};
    for (std::size_t i = 0; i < NAME_COUNT; ++i) {
        const std::string name = name_for(ed.names, i);
        if (i < ed.saved_names.size() && ed.saved_names[i] == name) continue;
        const std::string code(profile::LANG_CODES[i]);
        const std::string path = "i18n/" + code + ".nota";
        const std::string old = TRY(read_under(project, path));
        plan.push(path, std::string_view(TRY(patch_catalog(old, norm.id, name))), "naam (" + code + ")");
    }
    return {};
}

// Developer mode: the notes on what the save does to the game, after those of the tier moves.
void add_notes(const CharEditor& ed, const project::Project& project, const campaign::EnemyDef& norm,
               std::span<const campaign::EnemyDef> working, store::Plan& plan) {
    const bool def_changed = !same_def(ed.def, ed.saved_def);
    if (auto s = first_changed_stage(project.enemies, working))
        plan.notes.push_back("Welke vijanden een stage krijgt verandert vanaf stage " + std::to_string(*s) +
                             " (seeds geven daar andere vijanden); stages ervoor blijven gelijk");
    else if (!ed.is_new && def_changed)
        plan.notes.emplace_back("Zelfde vijanden per stage; alleen de gevechten met dit type lopen anders (stats)");
    if (ed.is_new || def_changed) plan.notes.push_back(derived_summary(norm));
    if (ed.is_new)
        plan.notes.push_back("Nieuw type " + norm.id +
                             ": het spel leest assets/ bij het starten, dus het is meteen speelbaar; ook een nieuwe outfit");
    for (std::string& w : ed.warnings(false)) plan.notes.push_back(std::move(w));
}

}  // namespace

Result<store::Plan> CharEditor::plan(const project::Project& project) const {
    if (auto errs = errors(project); !errs.empty()) {
        std::string all;
        for (const std::string& e : errs) all += (all.empty() ? "" : "; ") + e;
        return fail(all);
    }
    store::Plan plan;
    // Without an open entry (a workshop without types, or none that could be opened) a drawing has no
    // character to go to: it is refused, as the terrain tab refuses one without an environment.
    if (!loaded) {
        if (docs[MALE].dirty || docs[FEMALE].dirty) return fail("no character id");
        return plan;
    }

    TRY_VOID(add_bodies(*this, project, plan));
    if (!def) return plan;  // the player: its bodies only
    const campaign::EnemyDef norm = store::normalized(*def);
    if (project.workshop) {
        TRY_VOID(add_workshop_type(*this, project, norm, plan));
        return plan;
    }
    const std::vector<campaign::EnemyDef> working = working_defs(project.enemies);
    TRY_VOID(add_enemy_file(*this, project, norm, plan));
    TRY_VOID(add_tier_moves(project, norm, working, plan));
    TRY_VOID(add_catalog_names(*this, project, norm, plan));
    add_notes(*this, project, norm, working, plan);
    return plan;
}

}  // namespace editor::chars
