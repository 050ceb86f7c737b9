/*
 * Fills work folders for tests straight on disk from two building blocks, one that writes a text
 * and one that copies a file, each making the folders on the way and replacing a file already
 * there. Enemies and environments are put together from these, with the texts spelled out here and
 * the images taken from the shipped tree. Ids are pasted into paths and quoted texts as given, so
 * they have to suit both. A folder or copy that fails throws.
 */
#include "tests/support/workshop.hpp"

#include <fstream>

namespace fs = std::filesystem;

namespace test_support {

fs::path shipped_folder() { return fs::path(TAVVIK_SOURCE_DIR) / "assets"; }

void put(const fs::path& folder, const std::string& rel, const std::string& text) {
    const fs::path p = folder / fs::path(rel);
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << text;
}

void put_copy(const fs::path& folder, const std::string& rel, const fs::path& from) {
    const fs::path p = folder / fs::path(rel);
    fs::create_directories(p.parent_path());
    fs::copy_file(from, p, fs::copy_options::overwrite_existing);
}

void add_enemy(const fs::path& work, const std::string& id, const std::string& from, int sink_male, int sink_female) {
    put(work, "enemies/" + id + ".nota",
        "// made in the workshop\n(\n    id: \"" + id + "\",\n    tier: 3,\n    atlas_male: \"" + id +
            "_male\",\n    atlas_female: \"" + id + "_female\",\n)\n");
    // With id "ogre" and from "enemy7", the male round copies characters/enemy7_male/atlas.png to
    // characters/ogre_male/atlas.png and writes the character file beside it.
    for (const auto& [suffix, sink] : {std::pair{std::string("_male"), sink_male}, {std::string("_female"), sink_female}}) {
        const std::string folder = "characters/" + id + suffix;
        put_copy(work, folder + "/atlas.png", shipped_folder() / "characters" / (from + suffix) / "atlas.png");
        put(work, folder + "/character.nota",
            "(\n    id: \"" + id + suffix + "\",\n    layout: \"../layout_humanoid.nota\",\n    atlas: Some(\"atlas.png\"),\n"
            "    overrides: {},\n    lying_sink: " + std::to_string(sink) + ",\n)\n");
    }
}

void add_env(const fs::path& work, const std::string& id, int set, int after) {
    // Set 1 has no number in its names: 1 gives ground.png, 2 gives ground-2.png.
    const std::string tail = set == 1 ? ".png" : "-" + std::to_string(set) + ".png";
    put_copy(work, "tiles/" + id + "/ground.png", shipped_folder() / "tiles" / ("ground" + tail));
    put_copy(work, "tiles/" + id + "/platform.png", shipped_folder() / "tiles" / ("platform" + tail));
    put(work, "tiles/" + id + "/env.nota", "(\n    after: " + std::to_string(after) + ",\n)\n");
}

}  // namespace test_support
