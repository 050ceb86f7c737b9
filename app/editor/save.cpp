// editor save: a tab's save plan, the confirmation, and the commit seen from the editor.
//
// Index of this file
//   [SECTION] Plans of the terrain and combos tabs
//   [SECTION] The commit: the tab brought up to date
//   [SECTION] Saving a tab
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "sim/base/disk.hpp"
#include "app/editor/commit.hpp"
#include "app/editor/editor.hpp"
#include "app/pack/files.hpp"
#include "app/paint/paint.hpp"
#include "sim/base/text.hpp"
#include "sim/catalog/mods.hpp"
#include "sim/profile/profile.hpp"

namespace editor {

namespace fs = std::filesystem;

namespace {

// The number of tile sets the simulation knows.
constexpr std::uint32_t SIM_SETS = 9;
// The longest name of a workshop combo, and of an id made from it.
constexpr std::size_t COMBO_NAME_MAX = 15;
constexpr std::size_t COMBO_ID_MAX = 24;
// How far a follow-up factor may move before a note says the damage changes.
constexpr float POWER_EPSILON = 0.001f;

// =================================================================================================
// [SECTION] Plans of the terrain and combos tabs
// =================================================================================================

Result<store::Plan> terrain_plan(const stages::StageEditor& st, const project::Project& project) {
    store::Plan plan;
    const stages::Pending pending = st.pending();
    if (st.named) {
        if (st.name.empty()) return fail("no terrain id");
        const auto paths = stages::named_paths(st.name);
        if (pending.ground) plan.push(paths[0], TRY(store::encode_png(st.ground.image)), "ground.png");
        if (pending.platform) plan.push(paths[1], TRY(store::encode_png(st.platform.image)), "platform.png");
        if (pending.env) plan.push(paths[2], pack::write_env({st.after}), "env.nota");
        return plan;
    }
    const std::size_t n = st.index + 1;
    const auto paths = stages::numbered_paths(st.index);
    if (pending.ground)
        plan.push(paths[0], TRY(store::encode_png(st.ground.image)), "ground set " + std::to_string(n));
    if (pending.platform)
        plan.push(paths[1], TRY(store::encode_png(st.platform.image)), "platform set " + std::to_string(n));
    const std::uint64_t count = st.is_new ? st.count : store::tile_sets_on_disk(project.root);
    if (count == SIM_SETS) {
        plan.notes.push_back("Zelfde aantal sets: geen invloed op seeds, alleen het uiterlijk");
    } else {
        const std::uint64_t stage = std::min<std::uint64_t>(count, SIM_SETS) * 4 + 1;
        plan.notes.push_back("Het spel telt de tegelsets bij het bouwen: na opnieuw bouwen zijn er " +
                             std::to_string(count) + " sets, tot dan gebruikt de simulatie er " +
                             std::to_string(SIM_SETS) + ". Vanaf stage " + std::to_string(stage) +
                             " kiezen de seeds andere sets.");
    }
    return plan;
}

// The id of a workshop combo made from its name: letters lower-cased, digits kept, blanks and '-' as
// '_', everything else dropped, at most 24 characters; "combo" when that is no valid id.
std::string id_from_name(std::string_view name) {
    std::string id;
    for (char c : name) {
        if (id.size() == COMBO_ID_MAX) break;
        if (c >= 'A' && c <= 'Z') id += char(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) id += c;
        else if (c == ' ' || c == '-') id += '_';
    }
    return mods::valid_local_id(id) ? id : "combo";
}

bool ascii_name(std::string_view name) {
    return !name.empty() && name.size() <= COMBO_NAME_MAX &&
           std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

Result<store::Plan> workshop_combos_plan(const combos::ComboEditor& ce) {
    if (ce.problem) return fail(*ce.problem);
    pack::ModCombosFile file;
    for (const combos::Item& row : ce.rows) {
        if (!ascii_name(row.name))
            return fail("combo name '" + row.name + "' must be ASCII, 1.." + std::to_string(COMBO_NAME_MAX));
        std::string id = row.key && mods::valid_local_id(*row.key) ? *row.key : id_from_name(row.name);
        const auto taken = [&](const std::string& candidate) {
            return std::any_of(file.combos.begin(), file.combos.end(),
                               [&](const pack::ModCombo& c) { return c.id == candidate; });
        };
        if (taken(id)) {
            std::uint64_t n = 2;
            while (taken(id + "_" + std::to_string(n))) ++n;
            id += "_" + std::to_string(n);
        }
        file.combos.push_back({std::move(id), row.name, row.moves, ::combos::Unlock::buy()});
    }
    store::Plan plan;
    plan.push("combos/combos.nota", pack::write_combos(file), "combos");
    return plan;
}

// The consequence notes of a developer save of the combo list.
void combo_notes(store::Plan& plan, const std::vector<::combos::ComboDef>& saved,
                 std::span<const ::combos::ComboDef> now) {
    std::map<std::string, money::u128, std::less<>> old_totals;
    for (std::size_t i = 0; i < saved.size(); ++i) old_totals.emplace(saved[i].name, combos::costs(saved, i).total());
    const auto changes = combos::cost_changes(old_totals, now);
    if (!changes.empty()) {
        const combos::CostChange& c = changes.front();
        plan.notes.push_back(std::to_string(changes.size()) +
                             " combo's krijgen een andere totaalprijs, want een prijs hangt af van de plek in de "
                             "lijst (bijv. " + c.name + ": " + paint::short_price(c.old_total) + " -> " +
                             paint::short_price(c.new_total) + ").");
    }

    const auto first_saved = [&](const std::string& name) -> const ::combos::ComboDef* {
        for (const ::combos::ComboDef& d : saved)
            if (d.name == name) return &d;
        return nullptr;
    };
    std::string gone;
    for (const ::combos::ComboDef& d : saved) {
        if (std::any_of(now.begin(), now.end(), [&](const ::combos::ComboDef& n) { return n.name == d.name; }))
            continue;
        if (!gone.empty()) gone += ", ";
        gone += d.name;
    }
    if (!gone.empty())
        plan.notes.push_back("Opgeslagen spellen kennen combo's op naam: wat gekocht is van " + gone +
                             " vervalt (verwijderd of hernoemd).");

    std::size_t power = 0;
    std::size_t enemies = 0;
    std::uint32_t from_stage = 0;
    for (const ::combos::ComboDef& n : now) {
        const ::combos::ComboDef* old = first_saved(n.name);
        if (old && old->moves == n.moves && std::fabs(old->power - n.power) > POWER_EPSILON) ++power;
        std::optional<std::uint32_t> stage;
        if (!old) stage = n.enemy_stage;
        else if (old->enemy_tier != n.enemy_tier || old->enemy_stage != n.enemy_stage)
            stage = std::min(old->enemy_stage, n.enemy_stage);
        if (stage) {
            from_stage = enemies == 0 ? *stage : std::min(from_stage, *stage);
            ++enemies;
        }
    }
    if (power > 0)
        plan.notes.push_back(std::to_string(power) +
                             " combo's met dezelfde moves krijgen een andere follow-up-factor (power), dus andere "
                             "schade.");
    if (enemies > 0)
        plan.notes.push_back(std::to_string(enemies) +
                             " combo's krijgen een andere vijand-tier of -stage (die volgen de plek in de lijst): "
                             "gevechten veranderen vanaf stage " + std::to_string(from_stage) + ".");
}

Result<store::Plan> developer_combos_plan(combos::ComboEditor& ce) {
    store::Plan plan;
    plan.push("combos/combos.nota", TRY(ce.render()), "combo's: lijst, volgorde en moves");
    plan.notes.push_back("combos.nota wordt in het spel meegebouwd: bouw het spel opnieuw om de wijziging te zien. "
                         "De editor schrijft alleen dit bestand.");
    plan.notes.push_back("Namen van combo's zijn Engels en staan in geen enkel i18n-bestand; er worden geen "
                         "vertalingen aangepast.");
    static const std::vector<::combos::ComboDef> none;
    // The catalog is cached by moves and unlocks only: it may still carry names from before a rename, and
    // the notes go by name.
    const auto cached = ce.catalog();
    std::vector<::combos::ComboDef> now(cached.begin(), cached.end());
    for (std::size_t i = 0; i < now.size() && i < ce.rows.size(); ++i) now[i].name = ce.rows[i].name;
    combo_notes(plan, ce.saved_catalog ? *ce.saved_catalog : none, now);
    return plan;
}

Result<store::Plan> plan_of(Editor& ed, Screen tab) {
    switch (tab) {
        case Screen::Chars: return ed.chars.plan(ed.project);
        case Screen::Terrain: return terrain_plan(ed.stages, ed.project);
        default:
            if (ed.combos.workshop || ed.project.workshop) return workshop_combos_plan(ed.combos);
            return developer_combos_plan(ed.combos);
    }
}

// =================================================================================================
// [SECTION] The commit: the tab brought up to date
// =================================================================================================

void refresh_chars(chars::CharEditor& ch, const project::Project& project) {
    const std::optional<std::string> id = ch.def ? std::optional(ch.def->id) : std::nullopt;
    for (auto& doc : ch.docs) doc.dirty = false;
    ch.is_new = false;
    if (ch.def) {
        ch.def = store::normalized(*ch.def);
        ch.saved_def = ch.def;
    }
    // A blank name was written as the English one (blank by the plan's rule: Unicode white space).
    for (std::string& name : ch.names)
        if (text::trim_unicode(name).empty() && !ch.names.empty()) name = ch.names.front();
    ch.saved_names = ch.names;
    ch.saved_sinks = ch.lying_sinks;
    ch.shift_tiers = false;
    ch.refresh_entries(project);
    if (id) {
        for (std::size_t i = 0; i < ch.entries.size(); ++i) {
            if (ch.entries[i].id == id) {
                ch.selected = i;
                break;
            }
        }
    }
}

void refresh_terrain(stages::StageEditor& st, const project::Project& project, bool workshop) {
    st.ground.dirty = false;
    st.platform.dirty = false;
    st.is_new = false;
    st.saved_after = st.after;
    if (st.named && !st.name.empty() && std::find(st.names.begin(), st.names.end(), st.name) == st.names.end())
        st.names.push_back(st.name);
    if (workshop) {
        st.names = store::env_ids_on_disk(project.root);
        st.count = st.names.size();
    } else {
        st.count = store::tile_sets_on_disk(project.root);
    }
}

// The combo list read back from the file just written; "combos/combos.nota: {reason}" when it does not
// read (the tab then keeps what it showed).
Result<void> refresh_combos(combos::ComboEditor& ce, const project::Project& project, bool workshop) {
    constexpr std::string_view REL = "combos/combos.nota";
    const auto failed = [&](std::string_view error) {
        return fail(project::LeftOut::of(project.root, std::string(REL), error).line(project.root));
    };
    if (workshop) {
        auto opened = combos::ComboEditor::open(project.root, ce.atlases, true);
        if (!opened) return failed(opened.error());
        ce = std::move(*opened);
        return {};
    }
    auto read = disk::read_file(store::under(project.root, REL));
    if (!read) return failed(read.error());
    std::string text = std::move(*read);
    auto parsed = ::combos::parse(text);
    if (!parsed) return failed(parsed.error());
    ce.rows.clear();
    for (const ::combos::ComboDef& d : *parsed)
        ce.rows.push_back({d.name, d.moves, d.unlock, d.enemy_tier, d.enemy_stage, d.power, d.name});
    ce.saved = *parsed;
    ce.saved_catalog = std::make_shared<const std::vector<::combos::ComboDef>>(*parsed);
    ce.text = std::move(text);
    ce.touch(true);
    return {};
}

// =================================================================================================
// [SECTION] Saving a tab
// =================================================================================================

// Refused when a write touches a file (or folder) that was left out: it could not be read, so what it
// holds is unknown and must not be lost.
Result<store::Plan> sparing(Result<store::Plan> plan, const std::vector<project::LeftOut>& left_out,
                            const fs::path& root) {
    if (!plan) return plan;
    for (const store::Write& w : plan->writes)
        for (const project::LeftOut& l : left_out)
            if (l.covers(w.path))
                return fail((l.rel.empty() ? art::path_text(root) : l.rel) +
                            ": could not be read at start, so no save writes over it");
    return plan;
}

}  // namespace

void Editor::save(Screen tab) {
    auto plan = sparing(plan_of(*this, tab), left_out, project.root);
    if (!plan) {
        // The status follows the last save: it says so too, so that no earlier "Saved" stays up.
        status = workshop ? texts.fmt("err_save", {{"e", plan.error()}}) : "Niet opgeslagen: " + plan.error();
        info(status);
        return;
    }
    if (plan->changed(project.root).empty()) {
        status = workshop ? std::string(texts.t("status_nothing")) : "Niets gewijzigd";
        return;
    }
    show(SaveDialog{std::move(*plan), tab});
}

void Editor::commit(const store::Plan& plan, Screen tab) { commit_at(plan, tab, commit::now_seconds()); }

void Editor::commit_at(const store::Plan& plan, Screen tab, std::int64_t now) {
    const commit::Outcome done = commit::run(plan, project.root, workshop, now);
    if (!done.ok()) {
        const std::string why = commit::failure_text(done);
        status = workshop ? texts.fmt("err_save", {{"e", why}}) : "Opslaan mislukt: " + why;
        info(status);
        return;
    }
    // The files were written; what does not read back is named in the status instead of "Saved".
    std::optional<std::string> reload_error;
    if (auto reloaded = project::Project::load_from(project.base, project.root, workshop)) {
        project = std::move(*reloaded);
        // What cannot be read now is spared too; a file just written that the project left out would be
        // missing at the next start.
        for (const project::LeftOut& l : project.left_out) {
            if (std::find(left_out.begin(), left_out.end(), l) != left_out.end()) continue;
            left_out.push_back(l);
            const bool written = std::any_of(plan.writes.begin(), plan.writes.end(),
                                             [&](const store::Write& w) { return l.covers(w.path); });
            if (written && !reload_error) reload_error = l.line(project.root);
        }
    } else {
        reload_error = reloaded.error();
    }

    switch (tab) {
        case Screen::Chars: refresh_chars(chars, project); break;
        case Screen::Terrain: refresh_terrain(stages, project, workshop); break;
        default:
            if (auto refreshed = refresh_combos(combos, project, workshop); !refreshed && !reload_error)
                reload_error = refreshed.error();
            break;
    }

    if (reload_error) {
        status = i18n::trf("status_reload_failed", {{"e", *reload_error}});
    } else if (workshop) {
        status = std::string(texts.t("status_saved"));
    } else if (done.written.empty()) {
        status = "Opgeslagen";
    } else {
        status = "Opgeslagen (" + std::to_string(done.file_count) + " bestanden). Backup: " + done.backup.value_or("");
    }
    // What says "saved" stands until the tab changes again (the frame takes it down then).
    saved = reload_error ? std::nullopt : std::optional<SavedMark>(SavedMark{tab, status, std::nullopt});
}

}  // namespace editor
