#include "app/project/project.hpp"

#include <algorithm>
#include <set>
#include <system_error>

#include "app/project/store.hpp"
#include "sim/base/nota.hpp"
#include "sim/catalog/mods.hpp"

namespace editor::project {

namespace fs = std::filesystem;

namespace {

// How far a shade's red, green and blue may each lie from the skin colour's.
constexpr int SHADE_REACH = 24;
// How many shades the palette takes, the smallest by (red, green, blue).
constexpr std::size_t MAX_SHADES = 10;
// The rows at the bottom of the forearm that show the skin.
constexpr std::int32_t SKIN_ROWS = 3;

using Rgb = std::array<std::uint8_t, 3>;

bool is_dir(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

void add_unique(std::vector<Rgba>& palette, Rgba c) {
    if (std::find(palette.begin(), palette.end(), c) == palette.end()) palette.push_back(c);
}

// The near-skin shades of an atlas: visible pixels other than the skin with red > green > blue, each
// channel within SHADE_REACH of the skin's.
void collect_shades(const art::Image& atlas, const Rgb& skin, std::set<Rgb>& shades) {
    for (std::size_t i = 0; i + 3 < atlas.pixels.size(); i += 4) {
        if (atlas.pixels[i + 3] == 0) continue;
        const Rgb c{atlas.pixels[i], atlas.pixels[i + 1], atlas.pixels[i + 2]};
        if (c == skin || !(c[0] > c[1] && c[1] > c[2])) continue;
        bool near = true;
        for (int ch = 0; ch < 3; ++ch) near = near && std::abs(int{c[ch]} - int{skin[ch]}) <= SHADE_REACH;
        if (near) shades.insert(c);
    }
}

}  // namespace

LeftOut LeftOut::of(const fs::path& folder, std::string rel, std::string_view error) {
    for (const std::string& path : {art::path_text(store::under(folder, rel)), rel}) {
        if (!path.empty() && error.starts_with(path + ": ")) {
            error.remove_prefix(path.size() + 2);
            break;
        }
    }
    return {std::move(rel), std::string(error)};
}

std::string LeftOut::line(const fs::path& root) const {
    // What the file's name and the reader quote of its text stay on one line; the root is our own folder.
    return (rel.empty() ? art::path_text(root) : nota::escaped_line(rel)) + ": " + nota::escaped_line(reason);
}

bool LeftOut::covers(std::string_view path) const {
    return rel.empty() || path == rel || (path.starts_with(rel) && path.size() > rel.size() && path[rel.size()] == '/');
}

std::optional<Rgba> skin_of(const art::Image& forearm) {
    const std::int32_t first = std::max(0, forearm.height - SKIN_ROWS);
    std::vector<std::pair<Rgb, std::uint32_t>> counts;  // in the order first met
    for (std::int32_t y = first; y < forearm.height; ++y) {
        for (std::int32_t x = 0; x < forearm.width; ++x) {
            const std::uint8_t* p = forearm.pixels.data() + (static_cast<std::size_t>(y) * forearm.width + x) * 4;
            if (p[3] == 0) continue;
            const Rgb c{p[0], p[1], p[2]};
            auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& e) { return e.first == c; });
            if (it == counts.end())
                counts.push_back({c, 1});
            else
                ++it->second;
        }
    }
    if (counts.empty()) return std::nullopt;
    const auto* best = &counts.front();
    for (const auto& e : counts)
        if (e.second >= best->second) best = &e;  // among equal counts the one met last
    return Rgba{best->first[0], best->first[1], best->first[2], 255};
}

std::vector<std::string> character_ids_in(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    fs::directory_iterator it(folder / "characters", ec);
    if (ec) return out;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (store::has_metadata(it->path() / "character.nota")) out.push_back(art::path_text(it->path().filename()));
    }
    std::sort(out.begin(), out.end());
    return out;
}

Result<art::Image> Project::read_atlas(std::string_view id) const {
    const std::string rel = "characters/" + std::string(id) + "/atlas.png";
    const fs::path in_root = store::under(root, rel);
    return art::read_rgba(store::has_metadata(in_root) ? in_root : store::under(base, rel));
}

std::int32_t Project::lying_sink(std::string_view id) const {
    const bool in_root = store::has_metadata(store::under(root, "characters/" + std::string(id) + "/character.nota"));
    return store::lying_sink_of(in_root ? root : base, id);
}

namespace {

// The enemy types of the folder, each file on its own: a broken one is left out, and so is each atlas
// of a type that cannot be read (the type stays, but cannot be opened).
void load_enemies(Project& p, const fs::path& folder) {
    auto files = campaign::EnemyCatalog::read_dir(folder);
    if (!files) {
        p.left_out.push_back({"enemies", files.error()});
        return;
    }
    for (campaign::EnemyFileRead& read : *files) {
        if (!read.def) {
            p.left_out.push_back({"enemies/" + read.name, read.def.error()});
            continue;
        }
        // An atlas name is a folder under characters/: one that is no id (with its body's suffix) could
        // lead anywhere.
        const mods::Ids ids = p.workshop ? mods::Ids::Local : mods::Ids::Asset;
        std::optional<std::string> bad;
        for (const auto& [key, name] : {std::pair{"atlas_male", &read.def->atlas_male}, {"atlas_female", &read.def->atlas_female}})
            if (!bad && !mods::valid_atlas_name(*name, ids))
                bad = std::string(key) + " '" + *name + "' is not an id with _male or _female";
        if (bad) {
            p.left_out.push_back({"enemies/" + read.name, *bad});
            continue;
        }
        p.enemies.push_back(std::move(*read.def));
    }
    campaign::sort_by_tier(p.enemies);
    for (const campaign::EnemyDef& d : p.enemies) {
        for (const std::string& atlas : {d.atlas_male, d.atlas_female}) {
            if (auto image = p.read_atlas(atlas); !image) {
                const std::string rel = "characters/" + atlas + "/atlas.png";
                const bool in_root = store::has_metadata(store::under(p.root, rel));
                p.left_out.push_back(LeftOut::of(in_root ? p.root : p.base, rel, image.error()));
            }
        }
    }
}

}  // namespace

Result<Project> Project::load_from(const fs::path& assets, const fs::path& root, bool workshop) {
    Project p;
    p.root = root;
    p.base = assets;
    p.workshop = workshop;
    p.layout = TRY(art::load_layout(assets / "characters" / "layout_humanoid.nota"));
    p.tiles = TRY(art::load_tiles_def(assets));
    const fs::path enemies = root / "enemies";
    if (!workshop || is_dir(enemies)) load_enemies(p, enemies);

    std::vector<std::string> ids = character_ids_in(root);
    if (workshop) {
        for (std::string& id : character_ids_in(assets))
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
        std::sort(ids.begin(), ids.end());
    }

    std::set<Rgb> shades;  // ordered by red, then green, then blue
    for (const std::string& id : ids) {
        auto atlas = p.read_atlas(id);
        if (!atlas) continue;
        auto character = art::character_from_atlas(id, *atlas, p.layout.parts, 0);
        if (!character) continue;
        auto forearm = character->sprites.find("forearm");
        if (forearm == character->sprites.end()) continue;
        const std::optional<Rgba> skin = skin_of(forearm->second.image);
        if (!skin) continue;
        add_unique(p.palette, *skin);
        collect_shades(*atlas, Rgb{(*skin)[0], (*skin)[1], (*skin)[2]}, shades);
    }
    std::size_t taken = 0;
    for (const Rgb& c : shades) {
        if (taken++ == MAX_SHADES) break;
        add_unique(p.palette, Rgba{c[0], c[1], c[2], 255});
    }
    return p;
}

}  // namespace editor::project
