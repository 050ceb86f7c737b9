// shot: the runner of `--editor-shot`, its folders, the input driver and the recorders (see shot.hpp).
//
// Index of this file:
// [SECTION] Folders: copy_dir, scratch_assets
// [SECTION] Driver
// [SECTION] GifRec
// [SECTION] Runner: shot, run
#include "app/dev/shot.hpp"

#include <cstdio>
#include <string>
#include <system_error>
#include <utility>

#include "sim/base/disk.hpp"
#include "app/assets/art.hpp"
#include "app/dev/outfile.hpp"
#include "app/toolkit/canvas.hpp"
#include "app/toolkit/events.hpp"
#include "app/toolkit/i18n.hpp"
#include "app/project/store.hpp"
#include "app/pack/packages.hpp"
#include "app/platform/links.hpp"
#include "app/platform/tempdir.hpp"
#include "sim/base/utf8.hpp"
#include "sim/profile/profile.hpp"

namespace editor::shot {

namespace fs = std::filesystem;

namespace {

// The editor's backup folder, never copied.
constexpr std::string_view BACKUPS = ".editor-backups";
// The most characters a text field is assumed to hold: `set_field` sends this many Backspaces.
constexpr int FIELD_CLEAR = 24;
// The GIF's frames: 4 hundredths of a second each, NeuQuant sampling factor 20.
constexpr std::uint16_t GIF_DELAY = 4;
constexpr int GIF_SAMPLE = 20;
// A saved shot is the canvas enlarged this many times.
constexpr std::int32_t SHOT_SCALE = 2;

void say(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

constexpr EditorEvent PRESS = EditorEvent::mouse_button(1, true);
constexpr EditorEvent RELEASE = EditorEvent::mouse_button(1, false);
constexpr EditorEvent ENTER = EditorEvent::key(key::ENTER);
constexpr EditorEvent BACKSPACE = EditorEvent::key(key::BACKSPACE);

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] Folders

namespace {

// The copy of `from` into `to`, passing over the folder `top`: the target when it lies inside the tree
// being copied (a temporary folder inside the asset folder), which would otherwise be copied into
// itself without end.
Result<void> copy_tree(const fs::path& from, const fs::path& to, const fs::path& top) {
    TRY_VOID(outfile::make_dirs(to));
    std::error_code ec;
    fs::directory_iterator it(from, ec);
    if (ec) return fail(ec.message());
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return fail(ec.message());
        const fs::path& src = it->path();
        const fs::path name = src.filename();
        if (name == fs::path(BACKUPS)) continue;
        const links::EntryKind kind = TRY(links::entry_kind(src));
        switch (kind) {
            case links::EntryKind::Folder: {
                std::error_code same_ec;
                if (!fs::equivalent(src, top, same_ec)) TRY_VOID(copy_tree(src, to / name, top));
                break;
            }
            case links::EntryKind::File:
                // A file of that name is replaced: removed first, since the Windows build's library
                // refuses to copy over an existing file.
                if (fs::exists(fs::symlink_status(to / name, ec))) TRY_VOID(links::remove_entry(to / name));
                fs::copy_file(src, to / name, fs::copy_options::overwrite_existing, ec);
                if (ec) return fail(ec.message());
                break;
            // A link is neither followed nor copied: the scratch copy holds nothing that leads out of it.
            case links::EntryKind::Link:
            case links::EntryKind::Other: break;
        }
    }
    if (ec) return fail(ec.message());
    return {};
}

}  // namespace

Result<void> copy_dir(const fs::path& from, const fs::path& to) {
    return copy_tree(from, to, to);
}

Result<fs::path> scratch_assets(std::string_view tag) {
    const fs::path assets = art::assets_dir();
    const std::string prefix =
        "tavvik-editor-" + std::string(tag) + "-" + std::to_string(tempdir::process_id()) + "-";
    fs::path scratch = TRY(tempdir::make_private(prefix));
    TRY_VOID(copy_dir(assets, scratch));
    return scratch;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Driver

void Driver::frames(int n) {
    for (int i = 0; i < n; ++i) ed.frame();
}

void Driver::click(std::int32_t x, std::int32_t y) {
    ed.event(EditorEvent::mouse_canvas(x, y));
    ed.event(PRESS);
    ed.frame();
    ed.event(RELEASE);
    ed.frame();
}

void Driver::drag(std::span<const Pt> points) {
    if (points.empty()) return;
    ed.event(EditorEvent::mouse_canvas(points[0].x, points[0].y));
    ed.event(PRESS);
    ed.frame();
    for (const Pt& p : points.subspan(1)) {
        ed.event(EditorEvent::mouse_canvas(p.x, p.y));
        ed.frame();
    }
    ed.event(RELEASE);
    ed.frame();
}

void Driver::key() {
    ed.event(ENTER);
    ed.frame();
}

void Driver::set_field(std::int32_t x, std::int32_t y, std::string_view text) {
    click(x, y);
    for (int i = 0; i < FIELD_CLEAR; ++i) ed.event(BACKSPACE);
    ed.frame();
    type_text(text);
    key();
}

void Driver::type_text(std::string_view text) {
    // The scripts' texts are well-formed UTF-8; a broken byte is skipped.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = utf8::sequence_length(text, i);
        if (n == 0) {
            ++i;
            continue;
        }
        ed.event(EditorEvent::typed(utf8::decode(text, i, n)));
        i += n;
    }
    ed.frame();
}

Result<void> Driver::save(const fs::path& path) const {
    art::Image image;
    image.width = ed.canvas.width * SHOT_SCALE;
    image.height = ed.canvas.height * SHOT_SCALE;
    image.pixels.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4, 0);
    blit_scaled(ed.canvas, image.pixels, image.width, image.height, 0, 0, SHOT_SCALE);
    const std::vector<std::uint8_t> png = TRY(store::encode_png(image));
    return outfile::write_all(path, png);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] GifRec

Result<GifRec> GifRec::create(const fs::path& path) {
    gif::Writer w = TRY(gif::Writer::create(path, CANVAS_W, CANVAS_H));
    return GifRec(std::move(w));
}

Result<void> GifRec::push(std::span<const std::uint8_t> rgba) {
    return writer_.push(std::vector<std::uint8_t>(rgba.begin(), rgba.end()), GIF_DELAY, GIF_SAMPLE);
}

Result<void> GifRec::close() { return writer_.close(); }

// ---------------------------------------------------------------------------------------------------
// [SECTION] Runner

Result<void> shot(const Driver& d, const fs::path& dir, std::string_view name) {
    const fs::path path = dir / fs::path(std::u8string(name.begin(), name.end()));
    TRY_VOID(d.save(path));
    say(disk::path_text(path));
    return {};
}

namespace {

// The last named component of a folder path: a trailing separator or "." names no folder of its own
// ("shots/combos/" ends in "combos"); empty when there is none (a root, "." alone).
fs::path last_component(fs::path p) {
    while (!p.empty() && (p.filename().empty() || p.filename() == fs::path("."))) {
        fs::path parent = p.parent_path();
        if (parent == p) break;
        p = std::move(parent);
    }
    return p.filename();
}

}  // namespace

Result<void> run(const fs::path& dir) {
    // Nothing is written through a link below the folder the developer named (which may be one).
    const outfile::Root root(dir);
    TRY_VOID(outfile::make_dirs(dir));
    const fs::path last = last_component(dir);
    if (last == fs::path("combos")) {
        const fs::path scratch = TRY(scratch_assets("combos"));
        say("scratch assets: " + disk::path_text(scratch));
        Editor ed = TRY(Editor::open(scratch, scratch, std::nullopt, false, i18n::system_lang(), packages::Folders{scratch}));
        Driver d{std::move(ed)};
        return run_combos(d, dir, scratch);
    }
    if (last == fs::path("workshop")) {
        const fs::path assets = art::assets_dir();
        const fs::path work =
            TRY(tempdir::make_private("tavvik-editor-workshop-" + std::to_string(tempdir::process_id()) + "-"));
        // The Packages tab lists, opens and exports the scratch folder's packages, never the user's.
        const std::uint8_t system_lang = i18n::system_lang();
        Editor ed = TRY(Editor::open(assets, work, std::nullopt, true, system_lang, packages::Folders{work}));
        const std::string_view lang = profile::LANG_CODES[system_lang % profile::LANG_COUNT];
        say("language " + std::string(lang) + ", work folder " + disk::path_text(work));
        ui::fit_check_begin();
        Driver d{std::move(ed)};
        return run_workshop(d, dir, lang);
    }
    const fs::path scratch = TRY(scratch_assets("shot"));
    say("scratch assets: " + disk::path_text(scratch));
    Editor ed = TRY(Editor::open(scratch, scratch, std::string_view("enemy7"), false, i18n::system_lang(),
                                 packages::Folders{scratch}));
    Driver d{std::move(ed)};
    return run_default(d, dir, scratch);
}

}  // namespace editor::shot
