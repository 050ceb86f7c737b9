// editor: building the editor record on a project.
#include "app/editor/editor.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

#include "app/content/terrain.hpp"
#include "app/pack/files.hpp"
#include "app/platform/confined.hpp"

namespace editor {

namespace fs = std::filesystem;

namespace {

// The characters tab's drawing colour when the project has no palette: red 248, green 210, blue 163.
constexpr std::uint32_t CHARS_START_COLOUR = 0xFFA3D2F8;
// The terrain tab's drawing colour: red 120, green 90, blue 60.
constexpr std::uint32_t TERRAIN_START_COLOUR = 0xFF3C5A78;
constexpr std::int32_t CHARS_ZOOM = 9;
constexpr std::int32_t GROUND_ZOOM = 8;
constexpr std::int32_t PLATFORM_ZOOM = 7;
constexpr ui::Point VIEW_PAN{4, 4};

// The folders a work folder needs, made in this order.
constexpr std::string_view WORK_FOLDERS[] = {"enemies", "characters", "tiles", "combos", "i18n"};

std::uint32_t colour_of(const project::Rgba& c) {
    return std::uint32_t(c[0]) | std::uint32_t(c[1]) << 8 | std::uint32_t(c[2]) << 16 | std::uint32_t(c[3]) << 24;
}

pixels::PixelView view_at(std::int32_t zoom) {
    pixels::PixelView v;
    v.zoom = zoom;
    v.pan = VIEW_PAN;
    v.grid = true;
    v.limits = true;
    return v;
}

bool is_dir(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// The work folder and its sub-folders, each made when missing; one that cannot be made is left out (the
// root itself, for all of them, when it is no folder).
void make_work_folders(Editor& ed, const fs::path& root) {
    std::error_code ec;
    fs::create_directories(root, ec);
    if (!is_dir(root)) {
        ed.left_out.push_back({"", ec ? ec.message() : "not a folder"});
        return;
    }
    // Each made inside the opened root, never through a link that stands at its name.
    Result<confined::Folder> top = confined::open_root(root, false);
    if (!top) {
        ed.left_out.push_back({"", top.error()});
        return;
    }
    for (std::string_view folder : WORK_FOLDERS) {
        if (Result<confined::Folder> made = confined::open_below(*top, folder, true); !made)
            ed.left_out.push_back({std::string(folder), made.error()});
    }
}

void start_chars(Editor& ed, std::optional<std::string_view> entry) {
    chars::CharEditor& ch = ed.chars;
    ch.picker = color::Picker::at(ed.project.palette.empty() ? CHARS_START_COLOUR : colour_of(ed.project.palette[0]));
    ch.pixel_view = view_at(CHARS_ZOOM);
    ch.refresh_entries(ed.project);
    std::size_t index = 0;
    if (entry) {
        for (std::size_t i = 0; i < ch.entries.size(); ++i) {
            const auto& id = ch.entries[i].id;
            if ((id && *id == *entry) || (!id && *entry == "player")) {
                index = i;
                break;
            }
        }
    }
    // The entry asked for, else the first that opens (the project has named the atlases that do not).
    if (index < ch.entries.size() && ch.open(ed.project, ed.view, index)) return;
    for (std::size_t i = 0; i < ch.entries.size(); ++i)
        if (i != index && ch.open(ed.project, ed.view, i)) return;
    const auto [w, h] = chars::atlas_size(ed.project.layout);
    art::Image blank{std::vector<std::uint8_t>(std::size_t(w) * std::size_t(h) * 4, 0), w, h};
    ch.docs = {chars::limited_doc(blank, ed.project.layout), chars::limited_doc(blank, ed.project.layout)};
}

Result<void> start_terrain(Editor& ed, const fs::path& assets) {
    stages::StageEditor& st = ed.stages;
    st.picker = color::Picker::at(TERRAIN_START_COLOUR);
    st.views = {view_at(GROUND_ZOOM), view_at(PLATFORM_ZOOM)};
    st.preview = stages::preview_world(0);
    st.named = ed.workshop;
    if (!ed.workshop) {
        st.count = store::tile_sets_on_disk(ed.project.root);
        return st.open(ed.project, ed.view, 0);
    }
    st.names = store::env_ids_on_disk(ed.project.root);
    st.count = st.names.size();
    for (const std::string& id : st.names)
        for (project::LeftOut& l : stages::unreadable_files(ed.project, id)) ed.left_out.push_back(std::move(l));
    // The first environment that opens (opening reads the list anew: the loop keeps its own).
    const std::vector<std::string> ids = st.names;
    for (const std::string& id : ids)
        if (st.open_named(ed.project, ed.view, id)) return {};
    auto [ground, platform] = TRY(store::base_tile_images(assets));
    st.ground = pixels::PixelDoc(std::move(ground));
    st.platform = pixels::PixelDoc(std::move(platform));
    st.name.clear();
    return {};
}

// The atlases the combo preview may wear: the painter's characters without the editor's own ("__"),
// and in workshop mode those of the asset folder's own characters that are missing.
std::vector<std::string> preview_atlases(const Editor& ed, const fs::path& assets) {
    std::vector<std::string> names;
    for (const auto& [id, character] : ed.view.assets.characters)
        if (!(id.size() >= 2 && id.starts_with("__"))) names.push_back(id);
    std::sort(names.begin(), names.end());
    if (ed.workshop && project::Project::load_from(assets, assets, false)) {
        for (std::string& id : project::character_ids_in(assets))
            if (std::find(names.begin(), names.end(), id) == names.end()) names.push_back(std::move(id));
        std::stable_sort(names.begin(), names.end());
    }
    return names;
}

void start_packages(Editor& ed, const packages::Folders& folders) {
    ed.folders = folders;
    ed.packages = packages::PackageEditor::create(ed.folders);
    ed.packages.skins = packages::list_enemies(ed.project.root);
    ed.packages.envs = store::env_ids_on_disk(ed.project.root);
    ed.packages.combos.clear();
    // As `packages::refill`: a broken combos file offers none; the check and the export name its fault.
    if (auto list = pack::load_creation_combos(ed.project.root))
        for (const pack::ModCombo& c : *list) ed.packages.combos.push_back(c.id);
}

}  // namespace

Result<Editor> Editor::open(const fs::path& assets, const fs::path& root, std::optional<std::string_view> entry,
                            bool workshop) {
    return open(assets, root, entry, workshop, i18n::system_lang());
}

Result<Editor> Editor::open(const fs::path& assets, const fs::path& root, std::optional<std::string_view> entry,
                            bool workshop, std::uint8_t lang) {
    return open(assets, root, entry, workshop, lang, packages::Folders::workshop());
}

Result<Editor> Editor::open(const fs::path& assets, const fs::path& root, std::optional<std::string_view> entry,
                            bool workshop, std::uint8_t lang, const packages::Folders& folders) {
    Editor ed;
    ed.workshop = workshop;
    if (workshop) make_work_folders(ed, root);
    ed.view = paint::View::create(TRY(art::load(assets)));
    ed.project = TRY(project::Project::load_from(assets, root, workshop));
    ed.left_out.insert(ed.left_out.end(), ed.project.left_out.begin(), ed.project.left_out.end());

    start_chars(ed, entry);
    TRY_VOID(start_terrain(ed, assets));
    std::vector<std::string> atlases = preview_atlases(ed, assets);
    if (auto opened = combos::ComboEditor::open(root, atlases, workshop)) {
        ed.combos = std::move(*opened);
    } else {
        ed.left_out.push_back(project::LeftOut::of(root, "combos/combos.nota", opened.error()));
        ed.combos = combos::ComboEditor::empty(std::move(atlases), workshop);
    }
    if (workshop)
        if (auto names = pack::load_names(root); !names)
            ed.left_out.push_back(project::LeftOut::of(root, "i18n/names.nota", names.error()));
    start_packages(ed, folders);

    ed.texts = i18n::EditorText::load(assets, lang);
    i18n::install(ed.texts);

    if (!workshop) ed.status = "Assets: " + root.string();
    ed.canvas = ui::Canvas(CANVAS_W, CANVAS_H);
    if (!ed.left_out.empty()) {
        std::vector<std::string> lines;
        for (const project::LeftOut& l : ed.left_out) lines.push_back(l.line(root));
        ed.show(InfoDialog{std::string(i18n::shell_text(ed.texts, i18n::Shell::LeftOut, workshop)), std::move(lines)});
    }
    return ed;
}

bool Editor::unsaved() const { return chars.changed() || terrain::unsaved(stages) || combos.changed(); }

}  // namespace editor
