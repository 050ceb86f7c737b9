// editor::stages: the tile-set editor's model. See stages.hpp.

#include "app/content/stages.hpp"

#include <algorithm>

#include "sim/base/disk.hpp"
#include "app/toolkit/i18n.hpp"
#include "app/project/store.hpp"
#include "app/pack/files.hpp"
#include "sim/catalog/mods.hpp"
#include "sim/profile/profile.hpp"

namespace editor::stages {

namespace {

constexpr std::uint64_t PREVIEW_SEED = 3;
constexpr float LEFT_X = 50.0f;
constexpr float RIGHT_X = 125.0f;

// A path relative to the root, "/" between folders.
std::filesystem::path at_root(const std::filesystem::path& root, std::string_view relative) {
    // The bytes go in as char8_t so that the path takes them as UTF-8; from plain char, Windows
    // would read them in its own code page.
    return root / std::filesystem::path(std::u8string(relative.begin(), relative.end()));
}

// The fresh doc has no mask and no undo steps, is not dirty and starts at version 0. Two docs can
// thus share a version, which is why the methods that replace them also clear `synced`.
pixels::PixelDoc doc_of(art::Image image) {
    pixels::PixelDoc doc;
    doc.image = std::move(image);
    return doc;
}

art::Image transparent(const art::Image& like) {
    art::Image out;
    out.width = like.width;
    out.height = like.height;
    // Zero bytes mean alpha 0, which the pixel editor counts as transparent.
    out.pixels.assign(like.pixels.size(), 0);
    return out;
}

// The `after` of an environment: 0 when its env.nota is missing, unreadable or broken.
std::uint8_t read_after(const std::filesystem::path& file) {
    auto text = disk::read_file(file);
    if (!text) return 0;
    auto env = pack::parse_env(*text);
    return env ? env->after : 0;
}

}  // namespace

Pending StageEditor::pending() const {
    // With both images clean, an opened environment whose `after` goes from 2 to 3 gives only env,
    // and nothing once it is back at 2. Without `named`, env stays false even for a new set.
    return {is_new || ground.dirty, is_new || platform.dirty, named && (is_new || after != saved_after)};
}

std::array<std::string, 2> numbered_paths(std::size_t set) {
    // The first set carries no number and the second is 2: index 0 gives tiles/ground.png, index 1
    // gives tiles/ground-2.png.
    if (set == 0) return {"tiles/ground.png", "tiles/platform.png"};
    const std::string n = std::to_string(set + 1);
    return {"tiles/ground-" + n + ".png", "tiles/platform-" + n + ".png"};
}

std::array<std::string, 3> named_paths(std::string_view id) {
    const std::string dir = "tiles/" + std::string(id) + "/";
    return {dir + "ground.png", dir + "platform.png", dir + "env.nota"};
}

std::vector<project::LeftOut> unreadable_files(const project::Project& project, std::string_view id) {
    std::vector<project::LeftOut> out;
    const auto paths = named_paths(id);
    for (std::size_t k = 0; k < 2; ++k)
        if (auto image = art::read_rgba(at_root(project.root, paths[k])); !image)
            out.push_back(project::LeftOut::of(project.root, paths[k], image.error()));
    const std::filesystem::path env = at_root(project.root, paths[2]);
    // Unlike the images, env.nota is optional: it is tried only when has_metadata holds for it.
    if (store::has_metadata(env)) {
        auto text = disk::read_file(env);
        if (!text) out.push_back({paths[2], text.error()});
        else if (auto parsed = pack::parse_env(*text); !parsed) out.push_back({paths[2], parsed.error()});
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Opening and creating

Result<void> StageEditor::open(const project::Project& project, paint::View& view, std::size_t set) {
    const std::size_t n = store::tile_sets_on_disk(project.root);
    // With 3 sets on disk, a request for 7 opens index 2. With none, n - 1 would wrap to the
    // largest size_t, so 0 is chosen apart and the reads below decide whether opening succeeds.
    const std::size_t k = n == 0 ? 0 : std::min(set, n - 1);
    const auto paths = numbered_paths(k);
    // Both reads go into locals because TRY returns on an error: when the platform image fails,
    // the open images, their undo steps and the index are still untouched.
    art::Image g = TRY(art::read_rgba(at_root(project.root, paths[0])));
    art::Image p = TRY(art::read_rgba(at_root(project.root, paths[1])));
    ground = doc_of(std::move(g));
    platform = doc_of(std::move(p));
    index = k;
    count = n;
    is_new = false;
    // Reopening an index gives versions 0 and 0 again, which can equal what was last synced;
    // clearing `done` makes the sync below cut the images anew.
    synced = {};
    preview = preview_world(k);
    sync(project, view);
    return {};
}

Result<void> StageEditor::open_named(const project::Project& project, paint::View& view, std::string_view id) {
    const auto paths = named_paths(id);
    art::Image g = TRY(art::read_rgba(at_root(project.root, paths[0])));
    art::Image p = TRY(art::read_rgba(at_root(project.root, paths[1])));
    const std::uint8_t a = read_after(at_root(project.root, paths[2]));
    // The list is replaced by the one on disk, so an environment that was never saved drops out of
    // it here.
    names = store::env_ids_on_disk(project.root);
    const auto at = std::find(names.begin(), names.end(), id);
    index = at == names.end() ? 0 : static_cast<std::size_t>(at - names.begin());
    count = names.size();
    name = std::string(id);
    // Equal values keep env.nota out of `pending` until `after` is edited.
    after = saved_after = a;
    ground = doc_of(std::move(g));
    platform = doc_of(std::move(p));
    is_new = false;
    synced = {};
    preview = preview_world(index);
    sync(project, view);
    return {};
}

Result<void> StageEditor::create_named(const project::Project& project, paint::View& view, std::string_view id,
                                       bool copy, std::uint8_t new_after) {
    if (!mods::valid_local_id(id)) return fail("'" + std::string(id) + "': a-z, 0-9, _ (max 24)");
    const auto on_disk = store::env_ids_on_disk(project.root);
    // Only the disk and the open unsaved environment block an id; one that merely stands in
    // `names` may be used again.
    const bool taken = std::find(on_disk.begin(), on_disk.end(), id) != on_disk.end() || (is_new && name == id);
    if (taken) return fail(i18n::trf("err_exists", {{"id", id}}));

    art::Image g, p;
    // An image at most one pixel wide is the placeholder. A copy takes the images as they are in
    // memory, unsaved edits included.
    if (copy && ground.image.width > 1) {
        g = ground.image;
        p = platform.image;
    } else {
        // Only the sizes of the base images are used. A failure returns here, before any member
        // has changed.
        auto base = TRY(store::base_tile_images(project.base));
        g = transparent(base.first);
        p = transparent(base.second);
    }
    ground = doc_of(std::move(g));
    platform = doc_of(std::move(p));
    name = std::string(id);
    // `saved_after` can keep its old value, since `is_new` alone already makes env.nota pending.
    after = new_after;
    is_new = true;
    // The environment's own place in the list: the end when it is new to the list, else where it stands
    // (an earlier unsaved environment of the same id was left for another).
    auto at = std::find(names.begin(), names.end(), id);
    // Inserting may move the list's storage, so the iterator is taken afresh from insert before
    // the index is computed.
    if (at == names.end()) at = names.insert(names.end(), name);
    index = static_cast<std::size_t>(at - names.begin());
    count = names.size();
    synced = {};
    preview = preview_world(index);
    sync(project, view);
    return {};
}

// ---------------------------------------------------------------------------------------------------
// Keeping the painter's tile sets in step

void StageEditor::sync(const project::Project& project, paint::View& view) {
    const Synced now{true, index, ground.version, platform.version};
    if (synced == now) return;
    // Noted before the cut, so images that cannot be cut are not tried again every frame, only
    // after the next edit or change of index.
    synced = now;
    auto g = art::tile_set_from(ground.image, project.tiles.ground);
    auto p = art::tile_set_from(platform.image, project.tiles.platform);
    // Both cuts must succeed before either list is touched, so ground and platform at `index` stay
    // a pair.
    if (!g || !p) return;
    put(view.assets.ground_sets, index, *g);
    put(view.assets.platform_sets, index, *p);
}

world::World preview_world(std::size_t index) {
    world::World w = world::World::sparring_world(PREVIEW_SEED);
    w.fighters[0].x = LEFT_X;
    w.fighters[1].x = RIGHT_X;
    for (auto& slot : w.forced) slot = fighter::Input::neutral();
    // The world holds one set index, a byte, for its ground and its platforms.
    w.ground_set = static_cast<std::uint8_t>(std::min<std::size_t>(index, 255));
    w.prev_ground_set = w.ground_set;
    return w;
}

void put(std::vector<art::TileSet>& list, std::size_t index, const art::TileSet& set) {
    if (index < list.size()) {
        list[index] = set;
        return;
    }
    // For a list of 2 and index 4, the resize adds two copies of element 1 and the push puts the
    // set at 4. At index 2 the resize changes nothing and the set is simply appended.
    const art::TileSet filler = list.empty() ? set : list.back();
    list.resize(index, filler);
    list.push_back(set);
}

}  // namespace editor::stages
