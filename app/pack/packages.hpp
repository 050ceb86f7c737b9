// editor::packages (stand-in): the Packages tab's state as the editor record holds it, with the lists it
// starts from. The full tab (drawing, checking, exporting) replaces this file when it lands; until then
// only what the editor's start needs is here, under the same names.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/pack/files.hpp"
#include "sim/catalog/mods.hpp"

namespace editor::packages {

struct PackageEditor {
    std::string id;                        // names the spec file
    pack::PackageSpec spec;                // edited in memory
    std::vector<std::string> package_ids;  // the packages on disk
    std::vector<std::string> skins;        // the work folder's enemy ids
    std::vector<std::string> envs;         // the work folder's environment ids
    std::vector<std::string> combos;       // the ids of the work folder's combos
    std::string status;
    std::size_t selected = 0;

    // The packages of the folder listed, the first opened, else "my_pack" titled "My pack".
    static PackageEditor create(const std::filesystem::path& packages_folder);
    // Loads "<id>.nota" of the folder; a spec that cannot be read gives a fresh spec titled with the id.
    void open(std::string_view id, const std::filesystem::path& packages_folder);
};

// A fresh spec: the title, nothing ticked, the default icon.
inline pack::PackageSpec fresh_spec(std::string title) {
    pack::PackageSpec s;
    s.title = std::move(title);
    return s;
}

// The stems of the files "<id>.nota" in a folder whose stem is a slug, sorted by bytes.
inline std::vector<std::string> list_slugs(const std::filesystem::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto& p = it->path();
        if (p.extension() != ".nota") continue;
        std::string stem = p.stem().string();
        if (mods::valid_slug(stem)) out.push_back(std::move(stem));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The file stems of the work folder's "enemies" folder that are local ids, sorted by bytes.
inline std::vector<std::string> list_enemies(const std::filesystem::path& work) {
    std::vector<std::string> out;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(work / "enemies", ec), end; !ec && it != end; it.increment(ec)) {
        std::string stem = it->path().stem().string();
        if (mods::valid_local_id(stem)) out.push_back(std::move(stem));
    }
    std::sort(out.begin(), out.end());
    return out;
}

inline void PackageEditor::open(std::string_view open_id, const std::filesystem::path& packages_folder) {
    id = std::string(open_id);
    spec = fresh_spec(id);
    std::ifstream in(packages_folder / (id + ".nota"), std::ios::binary);
    if (in) {
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (auto parsed = pack::parse_spec(text)) spec = std::move(*parsed);
    }
    status.clear();
}

inline PackageEditor PackageEditor::create(const std::filesystem::path& packages_folder) {
    PackageEditor st;
    st.package_ids = list_slugs(packages_folder);
    if (!st.package_ids.empty()) {
        st.open(st.package_ids.front(), packages_folder);
    } else {
        st.id = "my_pack";
        st.spec = fresh_spec("My pack");
    }
    return st;
}

}  // namespace editor::packages
