// editor::pack build. Index of this file:
//   [SECTION] Icon
//   [SECTION] Files of the work folder
//   [SECTION] Lying sink
//   [SECTION] Build

#include "app/pack/build.hpp"

#include <algorithm>

#include "sim/base/disk.hpp"
#include "app/project/store.hpp"
#include "app/pack/check.hpp"
#include "app/pack/icon.hpp"
#include "sim/catalog/mods.hpp"
#include "sim/profile/profile.hpp"

namespace editor::pack {

namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Characters (Unicode scalar values) of UTF-8 text: every byte that does not continue a sequence.
std::size_t chars_in(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string quoted(std::string_view what, std::string_view id) {
    return std::string(what) + " '" + std::string(id) + "'";
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] Icon

Result<std::vector<std::uint8_t>> make_icon(const std::filesystem::path& work, const PackageSpec& spec,
                                            const std::filesystem::path& assets) {
    art::Image image;
    switch (spec.icon.kind) {
        case IconSrc::Kind::Head:
        case IconSrc::Kind::Env:
            // The id names a folder under the work folder: "..", a root or a separator would leave it.
            if (!mods::valid_local_id(spec.icon.id)) return fail(quoted("bad icon id", spec.icon.id));
            image = spec.icon.kind == IconSrc::Kind::Head ? TRY(icon::head_icon(work, spec.icon.id, spec.icon.female))
                                                          : TRY(icon::env_icon(work, spec.icon.id, assets));
            break;
        case IconSrc::Kind::Default:
            image = TRY(icon::default_icon(assets));
            break;
    }
    return store::encode_png(image);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Files of the work folder

Result<void> copy_into(std::vector<PackFile>& files, const std::filesystem::path& folder, std::string_view rel) {
    auto text = disk::read_file(folder / std::filesystem::path(std::string(rel)));
    if (!text) return with_prefix(rel, text.error());
    files.push_back(PackFile{std::string(rel), bytes_of(*text)});
    return {};
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Lying sink

std::int32_t lying_sink_of(std::string_view text) {
    if (auto file = parse_char(text)) return file->lying_sink;
    // A full character file of the asset tree does not read as the reduced one: its line tells.
    return store::lying_sink_in(text, store::SinkLine::Prefix);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Build

Result<Package> build(const std::filesystem::path& work, const PackageSpec& spec, std::string_view id,
                      const std::filesystem::path& assets, const std::set<std::string>& builtin_combos) {
    // What the package spec settles by itself, before any file is read.
    if (!mods::valid_slug(id)) return fail(quoted("bad package id", id));
    if (!mods::valid_title(spec.title)) return fail("title must be 1..=48 characters, no control chars");
    if (chars_in(spec.description) > MAX_DESCRIPTION) return fail("description too long");
    if (spec.enemies.empty() && spec.tiles.empty() && spec.combos.empty())
        return fail("select at least one skin, environment or combo");

    std::vector<PackFile> files;
    files.push_back(PackFile{"mod.nota", bytes_of(write_mod(ModFile{1, spec.title, spec.workshop_id}))});

    for (const std::string& enemy : spec.enemies) {
        if (!mods::valid_local_id(enemy)) return fail(quoted("bad enemy id", enemy));
        TRY_VOID(copy_into(files, work, "enemies/" + enemy + ".nota"));
        for (const bool female : {false, true}) {
            const std::string folder = "characters/" + mods::atlas_folder(enemy, female);
            TRY_VOID(copy_into(files, work, folder + "/atlas.png"));
            const std::string rel = folder + "/character.nota";
            auto text = disk::read_file(work / std::filesystem::path(rel));
            if (!text) return with_prefix(rel, text.error());
            files.push_back(PackFile{rel, bytes_of(write_char(CharFile{lying_sink_of(*text)}))});
        }
    }

    for (const std::string& env : spec.tiles) {
        if (!mods::valid_local_id(env)) return fail(quoted("bad environment id", env));
        for (const char* name : {"ground.png", "platform.png", "env.nota"})
            TRY_VOID(copy_into(files, work, "tiles/" + env + "/" + name));
    }

    if (!spec.combos.empty()) {
        const std::vector<ModCombo> have = TRY(load_creation_combos(work));
        ModCombosFile chosen;
        for (const std::string& want : spec.combos) {
            const auto it = std::find_if(have.begin(), have.end(), [&](const ModCombo& c) { return c.id == want; });
            if (it == have.end()) return fail("combo '" + want + "' not in the work folder");
            chosen.combos.push_back(*it);
        }
        files.push_back(PackFile{"combos/combos.nota", bytes_of(write_combos(chosen))});
    }

    if (!spec.enemies.empty()) {
        // A names file that is there but does not read is refused: the package would ship without its names.
        const Names all = TRY(load_names(work));
        Names chosen;
        for (const std::string& enemy : spec.enemies)
            if (const auto it = all.find(enemy); it != all.end()) chosen[enemy] = it->second;
        if (!chosen.empty()) files.push_back(PackFile{"i18n/names.nota", bytes_of(write_names(chosen))});
    }

    files.push_back(PackFile{"icon.png", TRY(make_icon(work, spec, assets))});

    std::stable_sort(files.begin(), files.end(), [](const PackFile& a, const PackFile& b) { return a.path < b.path; });

    Package package;
    package.id = std::string(id);
    package.title = spec.title;
    package.format = 1;
    package.workshop_id = spec.workshop_id;
    package.report = validate(files, builtin_combos);
    package.files = std::move(files);
    return package;
}

}  // namespace editor::pack
