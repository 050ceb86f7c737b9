// Test support: editor projects on scratch folders. `ShippedCopy` is a private copy of this source tree's
// asset folder opened as a developer project; `Workshop` is an empty work folder opened in workshop mode
// on the shipped assets. Both come with a painter of no assets, enough for the editors' previews.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "app/project/project.hpp"
#include "app/paint/view.hpp"
#include "tests/support/files.hpp"

namespace test_support {

// The asset folder of this source tree.
std::filesystem::path shipped_dir();

struct ShippedCopy {
    TempDir dir{"tavvik_assets_"};
    editor::project::Project project;
    paint::View view = paint::View::create(art::Assets{});

    ShippedCopy();
    const std::filesystem::path& root() const { return dir.path(); }
    // Loads the project again (after files changed).
    void reload();
};

struct WorkshopProject {
    TempDir dir{"tavvik_creations_"};
    editor::project::Project project;
    paint::View view = paint::View::create(art::Assets{});

    WorkshopProject();
    const std::filesystem::path& root() const { return dir.path(); }
    // Writes a file of the work folder ("/" between folders), making its folders.
    void put(std::string_view relative, const std::string& text) const;
    void reload();
};

}  // namespace test_support
