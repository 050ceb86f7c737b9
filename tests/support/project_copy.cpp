// Test support: editor projects on scratch folders. See project_copy.hpp.

#include "tests/support/project_copy.hpp"

#include <cstdio>
#include <cstdlib>

namespace test_support {

namespace {

// Loads a project or ends the whole test program with the message on stderr, so the fixtures never
// go on with a project that failed to load.
editor::project::Project load_or_stop(const std::filesystem::path& assets, const std::filesystem::path& root,
                                      bool workshop) {
    auto p = editor::project::Project::load_from(assets, root, workshop);
    if (!p) {
        std::fprintf(stderr, "project: %s\n", p.error().c_str());
        std::abort();
    }
    return std::move(*p);
}

}  // namespace

std::filesystem::path shipped_dir() { return std::filesystem::path(TAVVIK_SOURCE_DIR) / "assets"; }

ShippedCopy::ShippedCopy() {
    // The target folder exists already, so the contents of assets land directly in it.
    std::filesystem::copy(shipped_dir(), dir.path(), std::filesystem::copy_options::recursive);
    reload();
}

// Assets and root are the same folder here, so edits touch the copy and not the source tree.
void ShippedCopy::reload() { project = load_or_stop(dir.path(), dir.path(), false); }

WorkshopProject::WorkshopProject() { reload(); }

void WorkshopProject::put(std::string_view relative, const std::string& text) const {
    const std::filesystem::path file = dir.path() / std::filesystem::path(std::string(relative));
    std::filesystem::create_directories(file.parent_path());
    write_plain(file, text);
}

// Assets come from the source tree, the work from the scratch folder.
void WorkshopProject::reload() { project = load_or_stop(shipped_dir(), dir.path(), true); }

}  // namespace test_support
