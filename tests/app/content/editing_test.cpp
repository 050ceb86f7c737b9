// One editing session on the shipped assets, end to end: the project opened, an atlas drawn on with
// every tool inside its parts, undone and redone, colours picked with the picker and the swatches, and the
// exact file contents that a save would write, checked against the disk.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "app/content/color.hpp"
#include "app/content/pixels.hpp"
#include "app/project/project.hpp"
#include "app/project/store.hpp"
#include "tests/support/files.hpp"

namespace {

namespace fs = std::filesystem;
namespace pixels = editor::pixels;
namespace ui = editor::ui;
using editor::EditorEvent;

// The canvas widget at (0, 0, 400, 300), zoom 9, pan (4, 4): atlas pixel (x, y) is under (8 + 9x, 8 + 9y).
struct Session {
    ui::Ui u;
    ui::Canvas canvas{ui::CANVAS_W, ui::CANVAS_H};
    pixels::PixelDoc doc;
    pixels::PixelView view;
    pixels::Tool tool = pixels::Tool::Pencil;
    editor::color::Picker picker;

    std::optional<std::uint32_t> at(int x, int y, std::initializer_list<EditorEvent> events = {}) {
        u.input.add(EditorEvent::mouse_canvas(8 + 9 * x, 8 + 9 * y));
        for (const EditorEvent& e : events) u.input.add(e);
        u.begin_frame();
        pixels::shortcuts(u, tool, doc, view);
        const std::uint64_t before = doc.version;
        auto picked = pixels::canvas(u, canvas, {0, 0, 400, 300}, doc, view, tool, picker.colour, {});
        if (doc.version != before) picker.remember();
        u.end_frame();
        return picked;
    }
};

const EditorEvent DOWN = EditorEvent::mouse_button(1, true), UP = EditorEvent::mouse_button(1, false);

TEST(EditingSession, DrawOnAShippedAtlasUndoRedoPickAndPlanTheSave) {
    const fs::path assets = fs::path(TAVVIK_SOURCE_DIR) / "assets";
    auto project = editor::project::Project::load_from(assets, assets, false);
    ASSERT_TRUE(project) << project.error();
    auto atlas = project->read_atlas("enemy3_male");
    ASSERT_TRUE(atlas) << atlas.error();
    const art::Image original = *atlas;

    std::vector<pixels::Area> parts;
    for (const art::PartDef& p : project->layout.parts) parts.push_back({p.rect.x, p.rect.y, p.rect.w, p.rect.h});
    Session s;
    s.doc = pixels::PixelDoc(*atlas).with_limits(parts);
    s.view.zoom = 9;
    s.view.pan = {4, 4};
    s.picker = editor::color::Picker::at(0xFF0000FF);

    // Pencil: a stroke inside the torso (12, 2, 10, 13) from (13, 5) to (16, 5).
    s.at(13, 5, {DOWN});
    s.at(16, 5);
    s.at(16, 5, {UP});
    for (int x = 13; x <= 16; ++x) EXPECT_EQ(*s.doc.get(x, 5), 0xFF0000FFu) << x;
    EXPECT_EQ(s.doc.undo.size(), 1u);
    EXPECT_EQ(s.picker.recent, std::vector<std::uint32_t>{0xFF0000FFu});
    // The pencil on a locked pixel (between the parts: column 0 row 20) changes nothing.
    ASSERT_FALSE(s.doc.editable(0, 20));
    s.at(0, 20, {DOWN, UP});
    EXPECT_EQ(s.doc.undo.size(), 1u);
    // Eraser by its shortcut, one pixel.
    s.u.input.add(EditorEvent::key('e'));
    s.at(14, 6, {DOWN, UP});
    EXPECT_EQ(s.tool, pixels::Tool::Eraser);
    EXPECT_EQ(*s.doc.get(14, 6), 0u);
    // Picker: the red of the stroke becomes the colour through the picker's code path.
    s.u.input.add(EditorEvent::key('i'));
    auto red = s.at(15, 5, {DOWN, UP});
    ASSERT_TRUE(red);
    EXPECT_EQ(*red, 0xFF0000FFu);
    // Fill with green from the erased pixel: the region of transparent pixels around it within the mask.
    s.picker.set_rgb(0xFF00FF00);
    s.u.input.add(EditorEvent::key('g'));
    s.at(14, 6, {DOWN, UP});
    EXPECT_EQ(*s.doc.get(14, 6), 0xFF00FF00u);
    EXPECT_EQ(s.doc.undo.size(), 3u);
    for (std::int32_t y = 0; y < 21; ++y)
        for (std::int32_t x = 0; x < 36; ++x)
            if (!s.doc.editable(x, y)) {
                std::uint32_t was;
                std::memcpy(&was, original.pixels.data() + (y * 36 + x) * 4, 4);
                ASSERT_EQ(*s.doc.get(x, y), was) << "locked pixel " << x << "," << y;
            }
    // Undo the fill and the eraser, redo the eraser.
    const std::vector<std::uint8_t> after_eraser_and_fill = s.doc.image.pixels;
    s.u.input.add(EditorEvent::key('z', true));
    s.at(30, 30);
    s.u.input.add(EditorEvent::key('z', true));
    s.at(30, 30);
    EXPECT_EQ(*s.doc.get(14, 6), *pixels::PixelDoc(original).get(14, 6)) << "back to the atlas's own pixel";
    s.u.input.add(EditorEvent::key('y', true));
    s.at(30, 30);
    EXPECT_EQ(*s.doc.get(14, 6), 0u) << "the eraser again";
    EXPECT_TRUE(s.doc.dirty);
    EXPECT_EQ(s.doc.redo.size(), 1u);

    // The swatches offer the atlas's colours, most used first; pressing the first picks it.
    const art::Image* images[] = {&s.doc.image};
    const std::vector<std::uint32_t> palette = pixels::palette_of(images);
    ASSERT_FALSE(palette.empty());
    s.u.input.add(EditorEvent::mouse_canvas(205, 401));
    s.u.input.add(DOWN);
    EXPECT_EQ(editor::color::swatches(s.u, s.canvas, 400, palette, s.picker.colour), palette.front());
    s.u.end_frame();

    // The save: the atlas's PNG bytes and the enemy type moved to tier 4, exactly as they would be written.
    editor::store::Plan plan;
    auto png = editor::store::encode_png(s.doc.image);
    ASSERT_TRUE(png) << png.error();
    plan.push("characters/enemy3_male/atlas.png", std::move(*png), "atlas");
    const std::string enemy_text = test_support::read_all(assets / "enemies" / "enemy3.nota");
    campaign::EnemyDef wanted = *campaign::EnemyDef::from_nota(enemy_text);
    wanted.set_tier(4);
    auto patched = editor::store::patch_enemy_nota(enemy_text, wanted);
    ASSERT_TRUE(patched) << patched.error();
    EXPECT_EQ(*patched, "// Tier 3: white shirt, dark hair.\n(\n    id: \"enemy3\",\n    tier: 4,\n"
                        "    atlas_male: \"enemy3_male\",\n    atlas_female: \"enemy3_female\",\n)\n");
    plan.push("enemies/enemy3.nota", *patched, "enemy");
    plan.push("enemies/enemy9.nota", test_support::read_all(assets / "enemies" / "enemy9.nota"), "unchanged");
    std::vector<std::string> changed;
    for (const editor::store::Write* w : plan.changed(assets)) changed.push_back(w->label);
    EXPECT_EQ(changed, (std::vector<std::string>{"atlas", "enemy"}));
    // The atlas bytes read back as the edited pixels.
    test_support::TempDir out;
    ASSERT_TRUE(editor::store::write_atomic(out.path() / "atlas.png", plan.writes[0].bytes));
    auto back = art::read_rgba(out.path() / "atlas.png");
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->pixels, s.doc.image.pixels);
}

}  // namespace
