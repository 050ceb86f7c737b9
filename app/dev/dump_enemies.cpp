// dump (enemies and outfits): `--dump-enemies` writes a lineup of every enemy type in both bodies,
// fights against five chosen types, the strength glow and the floor buttons; `--dump-outfits` the
// outfits page for both bodies and three languages, a lineup of the player in every outfit, one type's
// two atlases side by side and fights in that type's outfit.
#include <string>

#include "app/assets/art.hpp"
#include "app/dev/dump.hpp"
#include "app/dev/figures.hpp"
#include "app/dev/outfile.hpp"
#include "app/dev/preview.hpp"
#include "app/dev/scenes.hpp"
#include "app/host/arena_host.hpp"
#include "sim/catalog/campaign.hpp"

namespace dump {

using arena_host::PAGE_OUTFITS;

namespace {

// Columns given to one figure. `place_in_lineup` centres in them but does not clip to them, so a
// wider figure reaches into its neighbours' slots.
constexpr std::uint32_t SLOT = 28;
constexpr std::uint32_t LINEUP_H = 80;
constexpr std::uint32_t LINEUP_SCALE = 6;
// Foot rows of the two lines of figures. Counting the foot row, a figure on row 37 has 38 rows
// before the canvas cuts it off; one on row 77 has 40 before it covers the upper line.
constexpr std::int32_t UPPER = 37;
constexpr std::int32_t LOWER = 77;

// The size passed on is the enlarged one, because the pixels are scaled before saving: 10 slots
// make a 280 x 80 canvas and a 1680 x 480 file.
Result<void> save_lineup(const std::filesystem::path& path, const Pixels& canvas, std::uint32_t slots) {
    return save_png_sized(path, preview::opaque(scale_any(canvas, SLOT * slots, LINEUP_H, LINEUP_SCALE)),
                          SLOT * slots * LINEUP_SCALE, LINEUP_H * LINEUP_SCALE);
}

Result<Pixels> guard_figure(paint::View& view, std::string_view atlas, std::int8_t facing) {
    const anim::Pose guard = anim::sample(view.assets.clips, "guard", 0.0f);
    const figure::Figure f =
        TRY(figures::figure_holding(view, atlas, guard, facing, std::nullopt, std::nullopt, figure::NOTHING));
    return f.pixels;
}

}  // namespace

// Finds the box around the visible pixels, then moves them so that the box is centred in the slot
// with its lowest row on `bottom`. Neither buffer's size is checked: the figure must be a whole
// arena frame in RGBA and the canvas SLOT * slots by LINEUP_H.
void place_in_lineup(Pixels& canvas, std::uint32_t slots, std::span<const std::uint8_t> figure, std::uint32_t k,
                     std::int32_t bottom) {
    const std::int32_t cw = static_cast<std::int32_t>(SLOT * slots);
    std::int32_t x0 = paint::ARENA_W, x1 = -1, y1 = -1;
    for (std::int32_t y = 0; y < paint::ARENA_H; ++y)
        for (std::int32_t x = 0; x < paint::ARENA_W; ++x)
            if (figure[static_cast<std::size_t>(y * paint::ARENA_W + x) * 4 + 3] > 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    // An empty figure leaves the canvas as it was; x1 still has its start value, so there is no
    // box to centre.
    if (x1 < 0) return;
    // Example: x0 = 80, x1 = 95 and k = 2 give 56 + (27 - 15) / 2 - 80 = -18, so the figure fills
    // columns 62 to 77 of the slot 56 to 83, six free on each side. If the free columns are odd in
    // number, the right side gets one more.
    const std::int32_t shift = static_cast<std::int32_t>(SLOT * k) + (27 - (x1 - x0)) / 2 - x0;  // truncating
    for (std::int32_t y = 0; y < paint::ARENA_H; ++y)
        for (std::int32_t x = 0; x < paint::ARENA_W; ++x) {
            const std::size_t src = static_cast<std::size_t>(y * paint::ARENA_W + x) * 4;
            // Skipped so that the clear surroundings of a figure do not erase a neighbour already
            // drawn.
            if (figure[src + 3] == 0) continue;
            const std::int32_t cx = x + shift, cy = y - y1 + bottom;
            // Clips at the canvas edges, not at the slot's; without it the index below could leave
            // the buffer or wrap into another row.
            if (cx < 0 || cx >= cw || cy < 0 || cy >= static_cast<std::int32_t>(LINEUP_H)) continue;
            std::copy_n(&figure[src], 4, &canvas[static_cast<std::size_t>(cy * cw + cx) * 4]);
        }
}

// =================================================================================================
// `--dump-enemies`
// =================================================================================================

Result<void> dump_enemies(paint::View& view, const std::filesystem::path& dir) {
    TRY_VOID(outfile::make_dirs(dir));
    const campaign::EnemyCatalog catalog = campaign::EnemyCatalog::load();

    const std::uint32_t slots = static_cast<std::uint32_t>(catalog.defs.size());
    Pixels canvas(std::size_t{SLOT} * slots * LINEUP_H * 4, 0);
    for (std::uint32_t i = 0; i < slots; ++i) {
        const campaign::EnemyDef& def = catalog.defs[i];
        place_in_lineup(canvas, slots, TRY(guard_figure(view, def.atlas_male, -1)), i, UPPER);
        place_in_lineup(canvas, slots, TRY(guard_figure(view, def.atlas_female, -1)), i, LOWER);
    }
    TRY_VOID(save_lineup(dir / "lineup.png", canvas, slots));

    for (const char* id : {"enemy4", "enemy5", "enemy7", "enemy8", "enemy10"}) {
        const campaign::EnemyDef* def = catalog.get(id);
        // Ends the whole command; the lineup and the GIFs of the earlier ids are already written
        // by then.
        if (!def) return fail(std::string("no ") + id);
        // The stage is at least 7: min_stage 5 gives 7, min_stage 12 gives 12. The stats below are
        // still scaled for min_stage itself.
        World w = World::at_stage(4, scenes::plain_profile(7), def->min_stage >= 8 ? def->min_stage : 7);
        const campaign::Scaled scaled = def->scaled(def->min_stage);
        // Index 0 is the player and is left alone. The others become the chosen type, odd indices
        // in the male body and even ones in the female; health and stamina are refilled because
        // the old values belong to the replaced stats.
        for (std::size_t i = 1; i < w.fighters.size(); ++i) {
            fighter::Fighter& f = w.fighters[i];
            f.enemy_id = def->id;
            f.atlas = i % 2 == 1 ? def->atlas_male : def->atlas_female;
            f.stats = scaled.stats;
            f.mind = scaled.mind;
            f.hp = scaled.stats.max_hp;
            f.stamina = scaled.stats.max_stamina;
        }
        w.fighters[0].hp = w.fighters[0].stats.max_hp = 2000.0f;
        TRY_VOID(write_gif(view, dir, std::string(id) + "-fight.gif", w, 480));
    }

    World glow = World::sparring_world(3);
    scenes::steps(glow, 30);
    // More than the 300 steps filmed, so a count that drops by one a step does not run out during
    // the GIF.
    glow.fighters[0].strength_ticks = 400;
    TRY_VOID(write_gif(view, dir, "strength-glow.gif", glow, 300));

    const World floor = World::create(7, scenes::plain_profile(1));
    const Pixels f = std::move(view.render(floor, paint::PAGE_NONE, Hot{Kind::MenuButton, 0, 0}).pixels);
    TRY_VOID(save_png(dir / "floor-buttons.png", preview::opaque(times3(f, paint::ARENA_W))));
    Pixels piece(50 * 16 * 4);
    // Copies rows 74 to 89, columns 118 to 167. Row 89 is the last of the frame, so a taller piece
    // or a lower start would read past its end.
    for (std::size_t y = 0; y < 16; ++y) std::copy_n(&f[((74 + y) * paint::ARENA_W + 118) * 4], 50 * 4, &piece[y * 50 * 4]);
    return save_png_sized(dir / "floor-buttons-zoom.png", preview::opaque(scale_any(piece, 50, 16, 10)), 500, 160);
}

// =================================================================================================
// `--dump-outfits`
// =================================================================================================

Result<void> dump_outfits(paint::View& view, const std::filesystem::path& dir) {
    TRY_VOID(outfile::make_dirs(dir));
    const auto page = [&](const World& w, const std::optional<Hot>& zone) {
        return preview::opaque(render3(view, w, PAGE_OUTFITS, zone));
    };
    for (const auto& [word, body] : {std::pair<const char*, fighter::BodyKind>{"male", fighter::BodyKind::Male},
                                     {"female", fighter::BodyKind::Female}}) {
        profile::Profile p = scenes::plain_profile(7);
        p.coins = 400;
        p.body = body;
        p.outfit_streak = {{"enemy1", 7}, {"enemy2", 2}};
        p.outfits = {"enemy3"};
        p.outfit = "enemy3";
        World w = World::create(7, p);
        scenes::steps(w, 40);
        // Two pictures of the same world that differ only in the hovered outfit, index 0 here and
        // index 2 next.
        TRY_VOID(save_png(dir / (std::string("outfits-") + word + ".png"), page(w, Hot{Kind::Outfit, 0, 0})));
        TRY_VOID(save_png(dir / (std::string("outfits-locked-") + word + ".png"), page(w, Hot{Kind::Outfit, 0, 2})));
    }
    for (const profile::Lang l : {profile::Lang::Nl, profile::Lang::Ja, profile::Lang::Ru}) {
        profile::Profile p = scenes::plain_profile(1);
        p.coins = 400;
        p.options.lang = l;
        const World w = World::create(7, p);
        TRY_VOID(save_png(dir / ("outfits-" + code_of(l) + ".png"), page(w, std::nullopt)));
    }

    const std::vector<outfits::Outfit> list = World::create(7, scenes::plain_profile(1)).outfits();
    // One slot more than there are outfits, for the player without one in slot 0. With 12 outfits
    // the canvas is 13 * 28 = 364 columns wide.
    const std::uint32_t slots = static_cast<std::uint32_t>(list.size()) + 1;
    Pixels canvas(std::size_t{SLOT} * slots * LINEUP_H * 4, 0);
    for (const auto& [body, bottom] : {std::pair<fighter::BodyKind, std::int32_t>{fighter::BodyKind::Male, UPPER},
                                       {fighter::BodyKind::Female, LOWER}}) {
        profile::Profile p = scenes::plain_profile(1);
        p.body = body;
        World w = World::create(7, p);
        for (std::uint32_t k = 0; k < slots; ++k) {
            std::optional<std::string> outfit;
            if (k > 0) {
                outfit = list[k - 1].id;
                // Put among the profile's outfits before `player_atlas` reads the world. The set
                // grows through the loop, so slot k is drawn with the first k outfits in it.
                w.profile.outfits.insert(*outfit);
            }
            const std::string atlas = figures::player_atlas(view, w, outfit);
            place_in_lineup(canvas, slots, TRY(guard_figure(view, atlas, 1)), k, bottom);
        }
    }
    TRY_VOID(save_lineup(dir / "lineup.png", canvas, slots));

    const std::filesystem::path chars = art::assets_dir() / "characters";
    const art::Image male = TRY(art::read_rgba(chars / "enemy6_male" / "atlas.png"));
    const art::Image female = TRY(art::read_rgba(chars / "enemy6_female" / "atlas.png"));
    // The copying below uses the male atlas's width and height for both images, so a smaller
    // female atlas would be read out of bounds.
    if (male.width != female.width || male.height != female.height)
        return fail("the atlases of enemy6_male and enemy6_female differ in size");
    const std::uint32_t aw = static_cast<std::uint32_t>(male.width), ah = static_cast<std::uint32_t>(male.height);
    // Four clear columns separate the atlases: at a width of 64 the sheet is 132 wide and the
    // female half starts at column 68.
    const std::uint32_t sw = 2 * aw + 4;
    Pixels sheet(std::size_t{sw} * ah * 4, 0);
    for (std::uint32_t y = 0; y < ah; ++y) {
        std::copy_n(&male.pixels[std::size_t{y} * aw * 4], aw * 4, &sheet[std::size_t{y} * sw * 4]);
        std::copy_n(&female.pixels[std::size_t{y} * aw * 4], aw * 4, &sheet[(std::size_t{y} * sw + aw + 4) * 4]);
    }
    TRY_VOID(save_png_sized(dir / "enemy6-atlases.png", preview::opaque(scale_any(sheet, sw, ah, 12)), sw * 12, ah * 12));

    for (const auto& [word, body] : {std::pair<const char*, fighter::BodyKind>{"male", fighter::BodyKind::Male},
                                     {"female", fighter::BodyKind::Female}}) {
        profile::Profile p = scenes::plain_profile(7);
        p.body = body;
        p.outfits = {"enemy6"};
        p.outfit = "enemy6";
        World w = World::create(21, p);
        TRY_VOID(write_gif(view, dir, std::string("enemy6-fight-") + word + ".gif", w, 360));
    }
    return {};
}

}  // namespace dump
