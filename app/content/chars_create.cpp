// editor::chars, creating a character: the id rules of both modes, the atlases a new type starts from,
// its tier and names, and its place in the list. Nothing is written to disk.

#include <algorithm>

#include "app/content/chars.hpp"
#include "app/toolkit/i18n.hpp"
#include "sim/catalog/mods.hpp"

namespace editor::chars {

namespace {

constexpr std::int32_t BLANK_SINK = 2;  // the lying sink of a body made from the template

bool lower_letter(char c) { return c >= 'a' && c <= 'z'; }

Result<void> check_id(std::string_view id, bool workshop) {
    if (workshop) {
        if (!mods::valid_local_id(id)) return fail("'" + std::string(id) + "': a-z, 0-9, _ (max 24)");
        return {};
    }
    if (!mods::valid_asset_id(id)) return fail("'" + std::string(id) + "': alleen a-z, 0-9 en _, begint met een letter");
    return {};
}

art::Image empty_image(std::pair<std::int32_t, std::int32_t> size) {
    art::Image img;
    img.width = size.first;
    img.height = size.second;
    img.pixels.assign(static_cast<std::size_t>(size.first) * static_cast<std::size_t>(size.second) * 4, 0);
    return img;
}

struct Bodies {
    art::Image male, female;
    std::array<std::int32_t, 2> sinks{};
};

// The blank bodies of the asset tree, else bodies made from the type enemy7's atlases.
Result<Bodies> blank_bodies(const project::Project& project) {
    auto male = project.read_atlas("blank_male");
    auto female = project.read_atlas("blank_female");
    if (male && female)
        return Bodies{std::move(*male), std::move(*female),
                      {project.lying_sink("blank_male"), project.lying_sink("blank_female")}};
    auto tmpl = std::find_if(project.enemies.begin(), project.enemies.end(),
                             [](const campaign::EnemyDef& d) { return d.id == "enemy7"; });
    if (tmpl == project.enemies.end()) return fail("enemy7 (Beachwear) ontbreekt");
    art::Image m = TRY(project.read_atlas(tmpl->atlas_male));
    art::Image f = TRY(project.read_atlas(tmpl->atlas_female));
    // The sinks follow the blank male body when it can be read; without it, those of the template body.
    std::array<std::int32_t, 2> sinks = {BLANK_SINK, BLANK_SINK};
    if (male) sinks = {project.lying_sink("blank_male"), project.lying_sink("blank_female")};
    return Bodies{blank_base(m), blank_base(f), sinks};
}

}  // namespace

Result<void> CharEditor::create(const project::Project& project, paint::View& view, std::string_view id, Start start) {
    TRY_VOID(check_id(id, project.workshop));

    const std::string sid(id);
    const auto folders = project::character_ids_in(project.root);
    const bool taken =
        std::any_of(project.enemies.begin(), project.enemies.end(), [&](const campaign::EnemyDef& d) { return d.id == sid; }) ||
        std::find(folders.begin(), folders.end(), sid + "_male") != folders.end() ||
        std::find(folders.begin(), folders.end(), sid + "_female") != folders.end();
    if (taken) return fail(i18n::trf("err_exists", {{"id", id}}));

    const auto size = atlas_size(project.layout);
    Bodies bodies;
    switch (start) {
        case Start::Blank: bodies = TRY(blank_bodies(project)); break;
        case Start::Empty: bodies = {empty_image(size), empty_image(size), {0, 0}}; break;
        case Start::Copy: bodies = {docs[MALE].image, docs[FEMALE].image, lying_sinks}; break;
    }

    docs = {limited_doc(std::move(bodies.male), project.layout), limited_doc(std::move(bodies.female), project.layout)};
    std::uint32_t top = 0;
    for (const campaign::EnemyDef& d : project.enemies) top = std::max(top, d.tier);
    campaign::EnemyDef made = campaign::EnemyDef::from_tier(id, top + 1);
    atlas_names = {made.atlas_male, made.atlas_female};
    lying_sinks = bodies.sinks;
    saved_sinks = {0, 0};
    is_new = true;
    loaded = true;
    saved_def.reset();
    // The id starts with a-z (developer mode) or one of a-z, 0-9 and '_' (workshop mode): its upper case is
    // one ASCII character.
    std::string name = sid;
    if (lower_letter(name[0])) name[0] = static_cast<char>(name[0] - 'a' + 'A');
    names.assign(NAME_COUNT, name);
    saved_names.clear();
    def = std::move(made);

    if (!project.workshop && !entries.empty()) {
        entries.insert(entries.end() - 1, Entry{sid});
        selected = entries.size() - 2;
    } else {
        entries.push_back(Entry{sid});
        selected = entries.size() - 1;
    }
    synced = SyncMemo{};
    sync_with(view, project.layout);
    return {};
}

}  // namespace editor::chars
