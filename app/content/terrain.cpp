// editor::terrain, the terrain tab (see terrain.hpp).
//
// Index of this file
//   [SECTION] Helpers
//   [SECTION] Set row
//   [SECTION] Images, tools and colours (left)
//   [SECTION] Preview and stage information (right)
//   [SECTION] The frame

#include "app/content/terrain.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "app/content/chars.hpp"
#include "app/toolkit/i18n.hpp"
#include "sim/catalog/campaign.hpp"

namespace editor::terrain {

namespace {

// ---------------------------------------------------------------------------------------------------
// [SECTION] Helpers

constexpr std::uint32_t GREY = ui::TEXT_GREY;
constexpr std::uint32_t LIGHT = ui::TEXT;
constexpr std::uint32_t AMBER = ui::WARNING_AMBER;
// Outline colours with alpha in the top byte and red in the lowest: the caps are light blue, the
// middle green, the second middle violet and the walk line red.
constexpr std::uint32_t CAP = 0xFFFFD250;
constexpr std::uint32_t MIDDLE = 0xFF82E65A;
constexpr std::uint32_t BRIGHT_MIDDLE = 0xFFFF82B4;
constexpr std::uint32_t WALK_LINE = 0xFF3C3CFF;
constexpr std::uint32_t PREVIEW_BACK = ui::PREVIEW_BACK;
constexpr std::uint32_t LAST_STAGE = 200;
constexpr std::uint32_t GAME_SETS = 9;
// Three full rows of 15 swatches, which bounds how far the recent colours below are pushed down.
constexpr std::size_t PALETTE_SHOWN = 45;
constexpr std::size_t RANDOM_SHOWN = 14;
constexpr std::size_t RANDOM_LISTED = 4;
constexpr std::size_t ENEMY_LINES = 12;
constexpr std::int32_t LINE_ROOM = 350;
// The set's or environment's name in its 150-pixel title panel from x 19, drawn at x 22.
constexpr std::int32_t TITLE_ROOM = 144;

// Any index but 0 means the platform, the same numbering as `views` and `active`.
pixels::PixelDoc& image(stages::StageEditor& ed, std::size_t k) { return k == 0 ? ed.ground : ed.platform; }

// A colour taken from the canvas or a swatch: opaque, with the picker's hue, saturation and value.
void take_colour(stages::StageEditor& ed, std::uint32_t colour) { ed.picker.set_rgb(colour | 0xFF000000u); }

std::string text_of(std::uint64_t v) { return std::to_string(v); }

// ---------------------------------------------------------------------------------------------------
// [SECTION] Set row

std::string set_label(const stages::StageEditor& ed) {
    if (ed.named) {
        if (ed.name.empty()) return "\xE2\x80\x94";  // an em dash: no environment open
        return ed.name + (ed.is_new ? " *" : "");
    }
    // Indices count from 0 and the label from 1: index 2 of 9 reads "Set 3 van 9".
    return "Set " + text_of(ed.index + 1) + " van " + text_of(ed.count) + (ed.is_new ? " (nieuw)" : "");
}

// Undo is carried out here at once, while opening, a new set and saving are only handed back as a
// request. There is room for one request a frame, and a later control replaces an earlier one:
// Ctrl+S wins over a press on "<".
Request set_row(stages::StageEditor& ed, ui::Ui& ui, ui::Canvas& c) {
    Request out;
    // The button call stands first in the condition because it also draws: with the checks before
    // it, the button would vanish at the first set. The index check keeps index - 1 from wrapping
    // below 0, and a set that exists only in memory cannot be stepped away from.
    if (ui.button(c, {4, 19, 13, 13}, "<") && ed.index > 0 && !ed.is_new) out = {Request::Kind::Open, ed.index - 1, -1};
    c.fill({19, 19, 150, 13}, ui::FACE);
    c.frame({19, 19, 150, 13}, ui::BORDER);
    c.text(22, 21, ui::fit_end(set_label(ed), TITLE_ROOM), ed.is_new ? AMBER : LIGHT);
    if (ui.button(c, {171, 19, 13, 13}, ">") && ed.index + 1 < ed.count && !ed.is_new)
        out = {Request::Kind::Open, ed.index + 1, 1};

    const std::string_view new_set = i18n::tr("btn_new_set");
    // Each button grows with its translated label, 4 pixels of room on either side, and the next
    // one is placed from its right edge, so a long label pushes the others along instead of
    // covering them.
    const ui::Rect new_r{190, 19, std::max(70, ui::text_width(new_set) + 8), 13};
    if (ui.button(c, new_r, new_set)) out = {Request::Kind::NewSet, 0};
    const std::string save = std::string(i18n::tr("btn_save")) + (unsaved(ed) ? "*" : "");
    const ui::Rect save_r{new_r.x + new_r.w + 2, 19, std::max(60, ui::text_width(save) + 8), 13};
    if (ui.button(c, save_r, save) || ui.ctrl_key('s')) out = {Request::Kind::Save, 0};
    const std::string_view undo = i18n::tr("btn_undo");
    const ui::Rect undo_r{save_r.x + save_r.w + 2, 19, std::max(32, ui::text_width(undo) + 8), 13};
    // `images` runs later in the frame, so this is the image the mouse was last over in an earlier
    // frame.
    pixels::PixelDoc& active = image(ed, ed.active);
    if (ui.button_ex(c, undo_r, undo, false, !active.undo.empty())) active.undo_last();
    return out;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Images, tools and colours (left)

std::vector<pixels::Overlay> overlays_of(const art::TileRect& t) {
    const auto area = [](const art::Rect& r) { return pixels::Area{r.x, r.y, r.w, r.h}; };
    std::vector<pixels::Overlay> out;
    out.push_back({"L", {}, std::nullopt, area(t.left), CAP});
    out.push_back({"M", {}, std::nullopt, area(t.mid), MIDDLE});
    out.push_back({"R", {}, std::nullopt, area(t.right), CAP});
    if (t.mid_b) out.push_back({"M2", {}, std::nullopt, area(*t.mid_b), BRIGHT_MIDDLE});
    // The walk line is an area one pixel high, from the left edge of the left cap to the right
    // edge of the right one: caps at x 0 and x 40, each 8 wide, give a width of 48.
    out.push_back({"", {}, std::nullopt, {t.left.x, t.surface_row, t.right.x + t.right.w - t.left.x, 1}, WALK_LINE});
    return out;
}

void images(stages::StageEditor& ed, ui::Ui& ui, ui::Canvas& c, const project::Project& project) {
    struct Place {
        std::string_view key;
        std::int32_t label_y;
        ui::Rect rect;
        const art::TileRect* tiles;
    };
    // The order must match `image` and `views`: the loop uses one index for the place, the doc and
    // its view.
    const std::array<Place, 2> places = {{
        {"tiles_ground", 36, {4, 46, 352, 120}, &project.tiles.ground},
        {"tiles_platform", 170, {4, 180, 352, 120}, &project.tiles.platform},
    }};
    for (std::size_t k = 0; k < places.size(); ++k) {
        const Place& p = places[k];
        c.text(4, p.label_y, i18n::tr(p.key), GREY);
        const std::vector<pixels::Overlay> overlays = overlays_of(*p.tiles);
        pixels::PixelDoc& doc = image(ed, k);
        // The version tells whether the canvas changed pixels this frame; only then does the
        // picker remember its colour, so merely trying out colours does not fill the recent list.
        const std::uint64_t before = doc.version;
        const std::optional<std::uint32_t> picked =
            pixels::canvas(ui, c, p.rect, doc, ed.views[k], ed.tool, ed.picker.colour, overlays);
        // Leaving the canvas does not reset `active`, so the undo button and the keys go on acting
        // on the image last hovered.
        if (ui.hovered(p.rect)) ed.active = static_cast<std::uint8_t>(k);
        if (picked) pixels::take_pick(*picked, ed.tool, ed.picker);
        if (doc.version != before) ed.picker.remember();
    }
    // Called after the loop so that a key pressed this frame reaches the image the mouse is over
    // now.
    pixels::shortcuts(ui, ed.tool, image(ed, ed.active), ed.views[ed.active == 0 ? 0 : 1]);
    pixels::tool_buttons(ui, c, 304, ed.tool);

    color::picker(ui, c, 4, 322, ed.picker);

    c.text(204, 321, i18n::tr("on_this_set"), GREY);
    const std::array<const art::Image*, 2> both = {&ed.ground.image, &ed.platform.image};
    std::vector<std::uint32_t> palette = pixels::palette_of(both);
    // The palette comes most used first, so the cut drops the rarest colours.
    if (palette.size() > PALETTE_SHOWN) palette.resize(PALETTE_SHOWN);
    if (auto s = color::swatches(ui, c, 330, palette, ed.picker.colour)) {
        // A swatch value of alpha 0 is ignored. Choosing from the palette also switches to the
        // pencil, whereas the recent colours below leave the tool as it is.
        if ((*s >> 24) != 0) {
            take_colour(ed, *s);
            ed.tool = pixels::Tool::Pencil;
        }
    }
    // Division rounded up, 15 swatches a row: 15 colours take (15 + 14) / 15 = 1 row, 16 take 2
    // and none take 0. With 2 rows the recent label moves from y 332 to 352.
    const auto rows = static_cast<std::int32_t>((palette.size() + 14) / 15);
    c.text(204, 332 + 10 * rows, i18n::tr("recent"), GREY);
    const std::vector<std::uint32_t> recent = ed.picker.recent;
    if (auto s = color::swatches(ui, c, 341 + 10 * rows, recent, ed.picker.colour); s && (*s >> 24) != 0)
        take_colour(ed, *s);

    if (!ed.named)
        c.text(4, 406, "Rode lijn: looplijn (surface_row). Beide afbeeldingen tegelijk; de preview loopt mee.", GREY);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Preview and stage information (right)

void preview(stages::StageEditor& ed, ui::Ui& ui, ui::Canvas& c, paint::View& view, const project::Project& project) {
    // Runs before the render, so pixels drawn earlier in this same frame already show in the
    // preview.
    ed.sync(project, view);
    (void)ed.preview.step();
    ui.moving = true;  // the two fighters stand and breathe
    const paint::Frame frame = view.render(ed.preview, 0, std::nullopt);
    c.fill({362, 36, 350, 180}, PREVIEW_BACK);
    c.blit_scaled(frame.pixels, paint::ARENA_W, paint::ARENA_H, 362, 36, 2);
    c.frame({362, 36, 350, 180}, ui::BORDER);
}

void after_field(stages::StageEditor& ed, ui::Ui& ui, ui::Canvas& c) {
    const std::string_view label = i18n::tr("label_after");
    c.text(362, 222, label, GREY);
    // The field starts 8 pixels after the label, whatever its language: a label 40 wide puts it at
    // x 410.
    const std::int32_t x = label.empty() ? 370 : 362 + ui::text_width(label) + 8;
    const auto r = ui.number(c, ui::id("terrain.after"), {x, 220, 40, 11}, ed.after, 0, 9);
    // Clamped to a byte's range before the cast, because converting a double outside it to uint8_t
    // is undefined.
    if (r.changed) ed.after = static_cast<std::uint8_t>(std::clamp(r.value, 0.0, 255.0));
}

void stage_info(stages::StageEditor& ed, ui::Ui& ui, ui::Canvas& c, const project::Project& project) {
    const auto n = static_cast<std::uint8_t>(ed.count);
    const std::size_t i = ed.index;
    c.text(362, 222, "Seed voor de willekeurige sets: " + text_of(ed.seed), GREY);
    // The field works in doubles, which hold whole numbers up to its limit of 1000000000 exactly.
    const auto r = ui.number(c, ui::id("terrain.seed"), {572, 220, 80, 11}, static_cast<double>(ed.seed), 0, 1000000000);
    if (r.changed) ed.seed = r.value < 0 ? 0 : static_cast<std::uint64_t>(r.value);

    std::vector<std::uint32_t> fixed, random;
    // Each stage is asked of `set_of_stage` or settled by its block of four. With 9 sets, set 2
    // has the fixed stages 9 to 12, and from stage 37 on the seed decides which further stages it
    // gets.
    for (std::uint32_t stage = 1; stage <= LAST_STAGE; ++stage) {
        const std::uint32_t block = (stage - 1) / 4;
        if (block < n) {
            if (block == i) fixed.push_back(stage);
        } else if (set_of_stage(stage, n, ed.seed) == i) {
            random.push_back(stage);
        }
    }
    c.text(362, 234, "Vaste stages: " + chars::spans_text(fixed), LIGHT);
    const std::vector<std::uint32_t> first(random.begin(), random.begin() + static_cast<std::ptrdiff_t>(
                                                                                std::min(random.size(), RANDOM_SHOWN)));
    c.text(362, 244, chars::clip_text("Daarna (seed " + text_of(ed.seed) + "): " + chars::spans_text(first) + "...", LINE_ROOM),
           GREY);

    std::int32_t y = 256;
    if (n != GAME_SETS) {
        c.text(362, 256, "Let op: de sim telt nu " + text_of(GAME_SETS) + " sets; na opnieuw bouwen " + text_of(n) + ".",
               AMBER);
        // The warning takes the line at 256, so the enemy list below starts 10 pixels lower.
        y = 266;
    }
    c.text(362, y, "Vijanden op die stages (normaal):", GREY);

    // The fixed stages come first, at most four of them as a block has four stages, followed by
    // the first few seeded ones.
    std::vector<std::uint32_t> listed = fixed;
    listed.insert(listed.end(), random.begin(), random.begin() + static_cast<std::ptrdiff_t>(std::min(random.size(), RANDOM_LISTED)));
    if (listed.size() > ENEMY_LINES) listed.resize(ENEMY_LINES);
    const campaign::EnemyCatalog catalog{project.enemies};
    for (std::size_t k = 0; k < listed.size(); ++k) {
        std::string ids;
        for (const campaign::EnemyDef* d : catalog.available(listed[k])) ids += (ids.empty() ? "" : ", ") + d->id;
        char head[32];
        // The width of 3 lines up the names for stages 1 to 200. Even a ten-digit number would
        // need only 18 characters and the ending zero, well within the 32.
        std::snprintf(head, sizeof head, "Stage %3u: ", listed[k]);
        c.text(362, y + 10 + 9 * static_cast<std::int32_t>(k), ui::fit_end(head + ids, LINE_ROOM), LIGHT);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] The frame

bool unsaved(const stages::StageEditor& ed) {
    // Without an environment open (a workshop without one) the tiles on screen belong to none: a drawing
    // there is a sketch that a new environment's copy takes over, nothing a save could write.
    if (ed.named && ed.name.empty()) return false;
    return ed.pending().any();
}

// Stages go in blocks of four: the first n blocks take sets 0 to n - 1 in order, and later ones
// are drawn from the seed. Each draw builds on the one before, so the walk has to start at block n
// every time. The same three arguments give the same set on every call.
std::uint8_t set_of_stage(std::uint32_t stage, std::uint8_t n, std::uint64_t seed) {
    // Stage 0 counts as stage 1; without the max, the subtraction would wrap to a huge block.
    const std::uint64_t block = (std::max<std::uint32_t>(stage, 1) - 1) / 4;
    if (block < n) return static_cast<std::uint8_t>(block);
    // With one set the remainder below would divide by 0, and with none n - 1 would wrap.
    if (n <= 1) return 0;
    // The set of the last fixed block, so that the first drawn block is compared with its real
    // predecessor.
    std::uint8_t h = static_cast<std::uint8_t>(n - 1);
    // With 9 sets, stage 41 lies in block 10, so the loop runs for blocks 9 and 10 and the second
    // result counts.
    for (std::uint64_t j = n; j <= block; ++j) {
        // Every block gets its own generator state from its number and the seed. The products wrap
        // modulo 2 to the 64, which is defined for unsigned values.
        std::uint64_t x = ((j + 1) * 0xD1B54A32D192ED03ull) ^ ((seed ^ 0x6F0D5E75ull) * 0x9E3779B97F4A7C15ull);
        // The shifts and xors below would turn 0 into 0 again, so a zero state is replaced.
        if (x == 0) x = 0x9E3779B97F4A7C15ull;
        x ^= x >> 12;
        x ^= x << 25;
        x ^= x >> 27;
        const std::uint64_t r = x * 0x2545F4914F6CDD1Dull;
        // The step is 1 to n - 1, never 0 or a full round, so a block does not repeat the set
        // before it. For n 9, h 8 and a remainder of 3, the sum is 12 and the new set 3. Up to n
        // 128 the sum, at most 2n - 2, fits the byte.
        const auto sum = static_cast<std::uint8_t>(h + static_cast<std::uint8_t>(r % (n - 1u)) + 1u);
        h = static_cast<std::uint8_t>(sum % n);
    }
    return h;
}

// The order matters: an undo from the set row is applied before the canvases draw, and the
// canvases change the images before the preview syncs them. The request is returned for the caller
// to carry out, so the whole frame still shows the set that was open.
Request frame(stages::StageEditor& ed, ui::Ui& ui, ui::Canvas& c, paint::View& view, const project::Project& project) {
    const Request request = set_row(ed, ui, c);
    images(ed, ui, c, project);
    preview(ed, ui, c, view, project);
    if (ed.named)
        after_field(ed, ui, c);
    else
        stage_info(ed, ui, c, project);
    return request;
}

}  // namespace editor::terrain
