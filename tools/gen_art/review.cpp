// review: pictures for judging the art, read back from the files of an asset tree (so they show what
// the game loads, not what the generator meant):
//
//   characters.png  every character: its atlas, then in the skeleton's rest pose, idle and in guard,
//                   composed from its parts at their pivots as the game composes them (angles snapped to
//                   15 degrees, back limbs at the skeleton's shade), enlarged 4x; characters_1x.png the
//                   same at game size
//   held.png        the player holding each item at its grip in the guard the game stands him in with
//                   it (a variant in its kind's guard), 3x
//   dressed.png     every body wearing the head of the player of its sex, as outfits are worn
//   arena_N.png     a 175 x 90 arena at 3x on ground set N with platforms, fighters, coins and items,
//                   to judge the pieces at game size
//   tiles.png, coins.png, items.png (hold points marked), small.png (potions, buttons), flags.png and
//   icon.png, all 4x
//
// Item marks, a ring round the pixel: grip red, lead blue, rear green, muzzle yellow; the lead slide a blue line under the item,
// the rear slide a green one, the icon cut a grey line above it.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "sim/anim/anim.hpp"
#include "sim/anim/pose.hpp"
#include "sim/anim/rig.hpp"
#include "sim/tables/items.hpp"
#include "sim/base/nota.hpp"
#include "tools/gen_art/figure.hpp"
#include "tools/gen_art/gen.hpp"
#include "tools/gen_art/items_def.hpp"

namespace gen {

namespace {

using pix::Image;
using pix::Rgba;
using pix::rgb;

// A checkerboard backdrop, so that transparent pixels show.
Image backdrop(int w, int h) {
    Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.set(x, y, ((x / 4 + y / 4) % 2) ? rgb(92, 98, 110) : rgb(104, 110, 122));
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Tree pieces read back

struct TileSetImg {
    Image img;
    int surface = 0;
};

struct Tree {
    rig::Rig rig;
    std::vector<std::pair<std::string, Image>> atlases;
    std::vector<Image> grounds, platforms, coins;
    std::vector<std::pair<ItemDef, Image>> items;
    std::vector<Image> smalls;
};

Result<Tree> read_tree(const fs::path& root) {
    Tree t;
    t.rig = TRY(read_rig(root));
    for (const std::string& f : character_folders())
        t.atlases.emplace_back(f, TRY(pix::load(root / "characters" / f / "atlas.png")));
    for (int n = 1; n <= 9; ++n) {
        const std::string suffix = n == 1 ? "" : "-" + std::to_string(n);
        t.grounds.push_back(TRY(pix::load(root / ("tiles/ground" + suffix + ".png"))));
        t.platforms.push_back(TRY(pix::load(root / ("tiles/platform" + suffix + ".png"))));
    }
    for (const std::string& name : coin_sheet_names()) t.coins.push_back(TRY(pix::load(root / "items" / name)));
    for (const ItemDef& d : TRY(read_items_nota(root))) t.items.emplace_back(d, TRY(pix::load(root / "items" / d.image)));
    for (const char* f : {"items/potion.png", "items/potion_energy.png", "items/potion_strength.png",
                          "items/potion_speed.png", "ui/menu.png", "ui/upgrade.png", "ui/items.png",
                          "ui/outfits.png", "ui/prestige.png"})
        t.smalls.push_back(TRY(pix::load(root / f)));
    for (const char* code : {"en", "nl", "de", "fr", "ja", "zh", "ko", "pl", "ru", "es"})
        t.smalls.push_back(TRY(pix::load(root / "i18n/flags" / (std::string(code) + ".png"))));
    t.smalls.push_back(TRY(pix::load(root / "workshop/default_icon.png")));
    return t;
}

// A span of tiles as the game lays it: left cap, whole middles (every third the bright one), right cap.
void tile_span(Image& canvas, const TileSetImg& set, bool ground, int x, int width, int y_world) {
    const int top = 89 - y_world - set.surface;
    const int mid_b_x = ground ? 15 : 20;
    const int right_x = ground ? 30 : 40;
    canvas.blit(pix::cut(set.img, 0, 0, 5, 14), x, top);
    int cursor = x + 5;
    int i = 0;
    while (cursor + 5 <= x + width - 5) {
        const int from = (i * 7 + 3) % 5 == 0 ? mid_b_x : 5;
        canvas.blit(pix::cut(set.img, from, 0, 5, 14), cursor, top);
        cursor += 5;
        ++i;
    }
    canvas.blit(pix::cut(set.img, right_x, 0, 5, 14), cursor, top);
}

Image arena(const Tree& t, int set) {
    Image canvas(175, 90);
    // A desktop behind the arena: a soft gradient.
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 175; ++x) canvas.set(x, y, pix::mix(rgb(70, 110, 160), rgb(180, 200, 220), y * 256 / 90));
    const TileSetImg plat{t.platforms[static_cast<std::size_t>(set)], 3};
    const TileSetImg ground{t.grounds[static_cast<std::size_t>(set)], 2};
    tile_span(canvas, plat, false, 8, 45, 36);
    tile_span(canvas, plat, false, 122, 45, 36);
    tile_span(canvas, plat, false, 60, 55, 54);
    tile_span(canvas, ground, true, 0, 175, 11);
    const anim::Pose idle = anim::sample(t.rig.clips, "idle", 0.0f);
    const anim::Pose guard = anim::sample(t.rig.clips, "guard", 0.0f);
    // Fighters: a few on the ground, one on each platform.
    struct Spot {
        int x, y;
        bool left;
    };
    const Spot spots[] = {{30, 11, false}, {60, 11, true}, {100, 11, false}, {140, 11, true}, {30, 36, false}, {88, 54, true}, {144, 36, true}};
    for (std::size_t i = 0; i < std::size(spots); ++i) {
        const auto& atlas = t.atlases[(static_cast<std::size_t>(set) * 3 + i * 5) % t.atlases.size()].second;
        Image fig = compose(t.rig, atlas, i % 2 ? guard : idle);
        const Image standing = compose(t.rig, atlas, idle);
        if (spots[i].left) fig = pix::mirrored(fig);
        const int feet = lowest_row(standing) - 45;
        const int root_row = 89 - spots[i].y - feet;
        canvas.blit(fig, spots[i].x - 87, root_row - 45);
    }
    // Coins and items on the ground.
    for (int k = 0; k < 7; ++k) {
        const Image& sheet = t.coins[static_cast<std::size_t>((set * 2 + k * 3) % 21)];
        canvas.blit(pix::cut(sheet, 7 * (k % 6), 0, 7, 7), 44 + k * 9, 90 - 11 - 7);
    }
    for (int k = 0; k < 3; ++k) {
        const Image& it = t.items[static_cast<std::size_t>((set * 4 + k * 7) % t.items.size())].second;
        canvas.blit(it, 112 + k * 16 - it.w / 2, 90 - 11 - it.h);
    }
    // The HUD: held potions at the left, the buttons at the right.
    for (int k = 0; k < 4; ++k) {
        const Image& p = t.smalls[static_cast<std::size_t>(k)];
        const int left = 5 * k + 4 - p.w / 2;
        for (int y = 79; y < 79 + p.h + 2; ++y)
            for (int x = left - 1; x < left + p.w + 1; ++x) canvas.over(x, y, {16, 10, 8, 150});
        canvas.blit(p, left, 80);
    }
    const int bx[] = {157, 146, 135, 124, 113};
    for (int k = 0; k < 5; ++k) canvas.blit(t.smalls[static_cast<std::size_t>(4 + k)], bx[k], 80);
    canvas.blit(t.smalls[static_cast<std::size_t>(9 + set % 10)], 138, 5);
    return canvas;
}

// Lays pictures in rows on a backdrop with `gap` pixels between them, `per_row` to a row.
Image sheet(const std::vector<Image>& pics, int per_row, int gap) {
    int cell_w = 0, cell_h = 0;
    for (const Image& p : pics) cell_w = std::max(cell_w, p.w), cell_h = std::max(cell_h, p.h);
    const int rows = (static_cast<int>(pics.size()) + per_row - 1) / per_row;
    Image out = backdrop(gap + per_row * (cell_w + gap), gap + rows * (cell_h + gap));
    for (std::size_t i = 0; i < pics.size(); ++i) {
        const int col = static_cast<int>(i) % per_row, row = static_cast<int>(i) / per_row;
        out.blit(pics[i], gap + col * (cell_w + gap), gap + row * (cell_h + gap));
    }
    return out;
}

// An item at 4x with its points marked.
Image marked_item(const ItemDef& d, const Image& img) {
    const int k = 4;
    Image out = backdrop(img.w * k + 8, img.h * k + 16);
    out.blit(pix::scaled(img, k), 4, 8);
    auto mark = [&](std::optional<Point> p, Rgba c) {
        if (!p) return;
        // A ring around the marked pixel, leaving the pixel itself to be seen.
        for (int i = -1; i <= k; ++i) {
            out.set(4 + p->x * k + i, 8 + p->y * k - 1, c);
            out.set(4 + p->x * k + i, 8 + p->y * k + k, c);
            out.set(4 + p->x * k - 1, 8 + p->y * k + i, c);
            out.set(4 + p->x * k + k, 8 + p->y * k + i, c);
        }
    };
    mark(d.grip, rgb(255, 40, 40));
    mark(d.lead, rgb(60, 120, 255));
    mark(d.rear, rgb(60, 220, 90));
    mark(d.muzzle, rgb(255, 230, 40));
    auto span = [&](std::optional<Span> s, Rgba c, int y) {
        if (!s) return;
        for (int x = 4 + s->x0 * k; x < 4 + (s->x1 + 1) * k; ++x) out.set(x, y, c), out.set(x, y + 1, c);
    };
    span(d.slide, rgb(60, 120, 255), 8 + img.h * k + 3);
    span(d.rear_slide, rgb(60, 220, 90), 8 + img.h * k + 6);
    if (d.icon_cut > 0)
        for (int x = 4 + d.icon_cut * k; x < 4 + img.w * k; ++x) out.set(x, 4, rgb(200, 200, 200));
    return out;
}

// The kind an entry of items.nota is drawn for: the kind of its id, or for a variant ("spear_down",
// "brightsaber+++_off") the kind whose id it extends by "_" and a word.
std::optional<items::ItemKind> kind_of(std::string_view id) {
    std::optional<items::ItemKind> best;
    std::size_t longest = 0;
    for (std::size_t i = 0; i < items::ITEM_KIND_COUNT; ++i) {
        const std::string_view k = items::ITEM_IDS[i];
        const bool extends = id.size() > k.size() && id.starts_with(k) && id[k.size()] == '_';
        if ((id == k || extends) && k.size() >= longest) best = static_cast<items::ItemKind>(i), longest = k.size();
    }
    return best;
}

}  // namespace

Result<void> review(const fs::path& root, const fs::path& out) {
    const Tree t = TRY(read_tree(root));
    const anim::Pose idle = anim::sample(t.rig.clips, "idle", 0.0f);
    const anim::Pose guard = anim::sample(t.rig.clips, "guard", 0.0f);

    // Characters: atlas, then the skeleton's rest pose, idle and guard side by side, one row per character.
    anim::Pose rest;
    rest.angles = t.rig.clips.rest;
    std::vector<Image> cells;
    for (const auto& [name, atlas] : t.atlases) {
        Image row(36 + 4 + 3 * 44, 46);
        row.blit(atlas, 0, 12);
        row.blit(pix::cut(compose(t.rig, atlas, rest), 87 - 22, 45 - 24, 44, 46), 40, 0);
        row.blit(pix::cut(compose(t.rig, atlas, idle), 87 - 22, 45 - 24, 44, 46), 84, 0);
        row.blit(pix::cut(compose(t.rig, atlas, guard), 87 - 22, 45 - 24, 44, 46), 128, 0);
        cells.push_back(row);
        std::printf("characters.png: %s\n", name.c_str());
    }
    const Image chars = sheet(cells, 2, 2);
    TRY_VOID(pix::save(out / "characters.png", pix::scaled(chars, 4)));
    // The same at game size, on the arena's desktop colour.
    TRY_VOID(pix::save(out / "characters_1x.png", chars));

    // Dressed: every body wearing the head of the player of its sex, standing idle, as the wardrobe
    // shows outfits; one row for the male bodies, one for the female.
    std::vector<Image> dressed;
    const Image* heads[2] = {nullptr, nullptr};
    for (const auto& [name, atlas] : t.atlases) {
        if (name == "player_male") heads[0] = &atlas;
        if (name == "player_female") heads[1] = &atlas;
    }
    for (int sex = 0; sex < 2; ++sex)
        for (const auto& [name, atlas] : t.atlases) {
            const bool female = name.find("female") != std::string::npos;
            if (female != (sex == 1) || name.starts_with("player_") || !heads[sex]) continue;
            Image worn = atlas;
            worn.copy(pix::cut(*heads[sex], 1, 0, 11, 12), 1, 0);
            dressed.push_back(pix::cut(compose(t.rig, worn, idle), 87 - 12, 45 - 22, 24, 42));
        }
    TRY_VOID(pix::save(out / "dressed.png", pix::scaled(sheet(dressed, 13, 2), 4)));

    // Held: the player with each item in the front hand (throwables upright), in the guard the game
    // stands him in with that item, at 3x, to judge where the grips sit. Two-handed weapons show the front
    // hand's grip only.
    std::vector<Image> held;
    const Image& player = t.atlases.front().second;
    for (const auto& [d, img] : t.items) {
        const bool upright = d.id == "stone" || d.id == "banana" || d.id == "grenade";
        const anim::Pose stance = anim::sample(t.rig.clips, anim::guard_clip(kind_of(d.id)), 0.0f);
        held.push_back(pix::cut(compose(t.rig, player, stance, {&img, d.grip.x, d.grip.y, upright}), 87 - 30, 45 - 30, 60, 56));
    }
    TRY_VOID(pix::save(out / "held.png", pix::scaled(sheet(held, 9, 2), 3)));

    for (int set = 0; set < 9; ++set)
        TRY_VOID(pix::save(out / ("arena_" + std::to_string(set + 1) + ".png"), pix::scaled(arena(t, set), 3)));

    std::vector<Image> tiles;
    for (int i = 0; i < 9; ++i) tiles.push_back(t.grounds[static_cast<std::size_t>(i)]), tiles.push_back(t.platforms[static_cast<std::size_t>(i)]);
    TRY_VOID(pix::save(out / "tiles.png", pix::scaled(sheet(tiles, 2, 3), 4)));
    TRY_VOID(pix::save(out / "coins.png", pix::scaled(sheet(t.coins, 3, 3), 4)));

    std::vector<Image> items;
    for (const auto& [d, img] : t.items) items.push_back(marked_item(d, img));
    TRY_VOID(pix::save(out / "items.png", sheet(items, 4, 8)));
    const std::vector<Image> potions_buttons(t.smalls.begin(), t.smalls.begin() + 9);
    const std::vector<Image> flags(t.smalls.begin() + 9, t.smalls.begin() + 19);
    TRY_VOID(pix::save(out / "small.png", pix::scaled(sheet(potions_buttons, 9, 3), 4)));
    TRY_VOID(pix::save(out / "flags.png", pix::scaled(sheet(flags, 10, 3), 4)));
    TRY_VOID(pix::save(out / "icon.png", pix::scaled(t.smalls.back(), 4)));
    std::printf("review pictures in %s\n", out.string().c_str());
    return {};
}

}  // namespace gen
