// dump (melee and platforms): the close-ups around the player (`stance_crop`, `Closeup`), the stance
// GIFs of the held kinds with their sheet, one close-up GIF per weapon combo, and `--dump-melee` and
// `--dump-platforms`.
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "app/dev/dump.hpp"
#include "app/dev/outfile.hpp"
#include "app/dev/scenes.hpp"
#include "sim/anim/anim.hpp"
#include "sim/base/fmath.hpp"

namespace dump {

using items::ItemKind;

// =================================================================================================
// Close-ups
// =================================================================================================

std::int32_t whole(float v) {
    // NaN is caught before the comparisons, which would both be false for it and let it reach the
    // cast.
    if (std::isnan(v)) return 0;
    const float r = fmath::round(v);  // halves away from zero
    // As a float, 2147483647 becomes 2147483648, one past the int32 range. Clamping here and below
    // keeps the cast defined, since converting an out-of-range float to an integer is undefined.
    // In range, 87.5 gives 88 and -2.5 gives -3.
    if (r >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    if (r <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

// Renders the whole arena and copies out a window centred on fighter 0. The result has width *
// height * 4 bytes in every case: with no fighters, or where the window hangs over the arena's
// edge, the pixels stay zero and so transparent.
Pixels stance_crop(paint::View& view, const World& w, std::uint32_t width, std::uint32_t height) {
    const Pixels frame = arena(view, w);
    Pixels out(std::size_t{width} * height * 4, 0);
    if (w.fighters.empty()) return out;
    // 64-bit coordinates leave room for the subtractions below even when `whole` has clamped to an
    // int32 limit.
    const std::int64_t cx = whole(w.fighters[0].x), cy = whole(w.fighters[0].y);
    const std::int64_t x0 = cx - static_cast<std::int64_t>(width / 2);
    // World y grows upwards and image rows grow downwards, so a higher fighter moves the window
    // up. With height 46 and y = 11 the window starts at row 93 - 46 - 11 = 36 and ends at row 81.
    const std::int64_t y0 = 93 - static_cast<std::int64_t>(height) - cy;
    for (std::uint32_t r = 0; r < height; ++r) {
        const std::int64_t fy = y0 + r;
        if (fy < 0 || fy >= paint::ARENA_H) continue;
        for (std::uint32_t c = 0; c < width; ++c) {
            const std::int64_t fx = x0 + c;
            if (fx < 0 || fx >= paint::ARENA_W) continue;
            // Both offsets count bytes, four to a pixel. The source row is as long as the arena is
            // wide, the target row as long as the crop.
            const std::size_t src = static_cast<std::size_t>(fy * paint::ARENA_W + fx) * 4;
            const std::size_t dst = (std::size_t{r} * width + c) * 4;
            for (int k = 0; k < 4; ++k) out[dst + k] = frame[src + k];
        }
    }
    return out;
}

// The writer gets the enlarged size, while `width` and `height` stay in arena pixels for cropping.
// A 40 x 46 crop at scale 6 makes a 240 x 276 GIF. Each product must fit in 16 bits, because the
// casts would cut off anything larger.
Result<Closeup> Closeup::create(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
                                std::uint32_t scale, std::uint16_t delay, std::uint32_t background) {
    gif::Writer w = TRY(gif::Writer::create(path, static_cast<std::uint16_t>(width * scale),
                                            static_cast<std::uint16_t>(height * scale)));
    return Closeup(std::move(w), width, height, scale, delay, background);
}

// Crops with the size given to `create`, so the frame agrees with the size the writer was opened
// with.
Result<void> Closeup::push(paint::View& view, const World& w) { return push_crop(stance_crop(view, w, width_, height_)); }

// Takes a crop that is already made, so a caller can keep the same pixels for another use, as
// `dump_stances` does for its sheet. It must be unscaled and have the width and height given to
// `create`; the size is not checked here.
Result<void> Closeup::push_crop(std::span<const std::uint8_t> crop) {
    // Made opaque before the enlargement, which the writer does: the same pixels as the other way round.
    return gif_.push(on_bg(crop, background_), delay_, GIF_SAMPLE, static_cast<std::uint16_t>(scale_));
}

Result<void> Closeup::close() { return gif_.close(); }

// =================================================================================================
// Kinds: guard clips and file words
// =================================================================================================

namespace {

// Indexed by the numeric value of `ItemKind`, so the order must follow that enum. A kind inserted
// in the middle needs its word at the same place, or later kinds get their neighbour's file name.
// A word left out at the end compiles and yields an empty name.
constexpr std::array<std::string_view, items::ITEM_KIND_COUNT> FILE_WORDS = {
    "stick",          "iron-sword",        "diamond-sword",    "brightsaber", "stone",       "pistol",
    "rifle",          "laser-rifle",       "knife",            "nunchucks",   "banana",      "grenade",
    "boomerang",      "brightsaber-plus",  "brightsaber-plus2", "magic-sword", "bat",        "long-stick",
    "war-axe",        "brightsaber-plus3", "spear",            "halberd",     "zweihander",  "crowbar",
    "bottle",
};

}  // namespace

// Takes a raw byte because the stance list also holds `NO_ITEM`, which is passed on by the cast
// without a range check.
std::string_view guard_clip(std::uint8_t item) { return anim::guard_clip(static_cast<ItemKind>(item)); }

// The remainder keeps the index inside the table: a value equal to `ITEM_KIND_COUNT` wraps to
// entry 0, "stick".
std::string_view file_word(ItemKind kind) { return FILE_WORDS[static_cast<std::size_t>(kind) % items::ITEM_KIND_COUNT]; }

// =================================================================================================
// Combos and stances
// =================================================================================================

namespace {

constexpr std::uint32_t COMBO_CROP_H = 56;
// Upper limit on the steps of one recording, so a combo that never gets all its moves started
// still ends.
constexpr std::uint32_t COMBO_STEPS = 600;
// Steps filmed after the last move starts, so that its swing and the return to guard can be seen.
constexpr std::uint32_t COMBO_TAIL = 50;

// The names of moves in square brackets: "[SwordSlash, SwordThrust]".
std::string move_list(std::span<const moves::MoveId> list) {
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out += ", ";
        out += moves::name(list[i]);
    }
    return out + "]";
}

// Plays one combo by forcing the player's input step by step and films each step. Which move to
// ask for is read back from the fighter's own chain, so the script follows the simulation instead
// of a fixed timetable.
Result<void> combo_gif(paint::View& view, const std::filesystem::path& path, ItemKind kind,
                       std::span<const moves::MoveId> combo, std::uint32_t width) {
    Closeup gif = TRY(Closeup::create(path, width, COMBO_CROP_H, 4, 3, GIF_BG));
    return closing(gif, [&]() -> Result<void> {
        World w = scenes::stance_world(static_cast<std::uint8_t>(kind));
        if (w.fighters.size() > 1) {
            w.fighters[1].x = 88.0f;
            // The assignment runs from right to left, so maximum and current health both become
            // 10000 and the target can take the whole combo.
            w.fighters[1].hp = w.fighters[1].stats.max_hp = 10000.0f;
        }
        std::size_t starts = 0;
        // Stands for no attack seen yet, so that a first attack with id 0 still counts as new.
        std::uint32_t last = std::numeric_limits<std::uint32_t>::max();
        std::optional<std::uint32_t> done;
        const std::size_t n = combo.size();
        for (std::uint32_t s = 0; s < COMBO_STEPS; ++s) {
            fighter::Fighter& p = w.fighters[0];
            // The number of moves already chained is the index of the next one. For a combo of
            // three, sizes 0, 1 and 2 ask for moves 0, 1 and 2, while size 3 or more asks for move
            // 0 again.
            const std::size_t c = p.chain_moves().size();
            // The first 12 steps show the guard at rest. The test for `n == 0` also protects
            // `combo[0]` below from an empty list.
            if (s < 12 || done || n == 0) w.forced[0] = scenes::idle_input();
            else w.forced[0] = scenes::move_input(combo[c < n ? c : 0]);
            // Refilled before each step, so the cost of earlier moves cannot hold back the next
            // one.
            p.stamina = p.stats.max_stamina;
            (void)w.step();
            // The fighter is fetched again after the step, so nothing here relies on the vector
            // having kept its storage.
            const fighter::Fighter& q = w.fighters[0];
            // An attack lasts several steps under one id, so a start is counted just when the id
            // changes. Counting steps in the Attack state would end the recording too early.
            if (q.state == fighter::FighterState::Attack && q.attack_id != last) {
                ++starts;
                if (starts == n && !done) done = s;
                last = q.attack_id;
            }
            TRY_VOID(gif.push(view, w));
            // Checked after the frame is written. If the last move starts at step 100, the loop
            // ends at step 151, which leaves 51 frames after the start.
            if (done && s > *done + COMBO_TAIL) break;
        }
        return {};
    });
}

}  // namespace

// Writes one GIF for each combo of each melee kind; other kinds are skipped without a message. The
// first failure ends the run, and the files written before it stay.
Result<void> dump_combos(paint::View& view, const std::filesystem::path& dir, std::span<const ItemKind> kinds,
                         std::uint32_t width) {
    for (const ItemKind kind : kinds) {
        if (!items::is_melee(kind)) continue;
        const std::span<const items::Combo> list = items::combos(kind);
        for (std::size_t i = 0; i < list.size(); ++i) {
            // Combos are numbered from 1 in file names: the first of the iron sword is
            // "iron-sword-combo1.gif".
            const std::string file = std::string(file_word(kind)) + "-combo" + std::to_string(i + 1) + ".gif";
            TRY_VOID(combo_gif(view, dir / file, kind, list[i], width));
            std::printf("%s: %s\n", file.c_str(), move_list(list[i]).c_str());
            std::fflush(stdout);
        }
    }
    return {};
}

// Films one GIF per guard clip, not per kind, and collects one still of each for a sheet with the
// cells side by side.
Result<void> dump_stances(paint::View& view, const std::filesystem::path& dir) {
    static constexpr std::uint8_t KINDS[] = {scenes::NO_ITEM,
                                             static_cast<std::uint8_t>(ItemKind::IronSword),
                                             static_cast<std::uint8_t>(ItemKind::Brightsaber),
                                             static_cast<std::uint8_t>(ItemKind::Pistol),
                                             static_cast<std::uint8_t>(ItemKind::Rifle),
                                             static_cast<std::uint8_t>(ItemKind::Stone),
                                             static_cast<std::uint8_t>(ItemKind::Knife),
                                             static_cast<std::uint8_t>(ItemKind::Nunchucks)};
    constexpr std::uint32_t CW = 40, CH = 46, SCALE = 6;
    // Holds views, not copies, so the clip names must stay valid until the loop ends.
    std::vector<std::string_view> seen;
    std::vector<Pixels> cells;
    for (const std::uint8_t kind : KINDS) {
        const std::string_view clip = guard_clip(kind);
        // Kinds that share a clip would write the same file again and add a duplicate cell to the
        // sheet.
        if (std::find(seen.begin(), seen.end(), clip) != seen.end()) continue;
        seen.push_back(clip);
        std::string name(clip);
        while (name.rfind("guard_", 0) == 0) name.erase(0, 6);
        // A bare "guard" has no underscore, passes the prefix loop unchanged and becomes "fists".
        // The loop ends because the replacement does not itself contain "guard".
        for (std::size_t at; (at = name.find("guard")) != std::string::npos;) name.replace(at, 5, "fists");
        Closeup gif = TRY(Closeup::create(dir / ("stance-" + name + ".gif"), CW, CH, SCALE, 4, GIF_BG));
        TRY_VOID(closing(gif, [&]() -> Result<void> {
            World w = scenes::stance_world(kind);
            for (std::uint32_t s = 0; s < 144; ++s) {
                // Steps 48 to 119 walk, the rest stand. The quotient s / 36 is 1 up to step 71, 2
                // up to step 107 and 3 after that, so the direction goes -1, 1, -1.
                if (s >= 48 && s < 120) w.forced[0] = scenes::walk_input((s / 36) % 2 == 1 ? -1 : 1);
                else w.forced[0] = scenes::idle_input();
                (void)w.step();
                // Keeps every second step, so 144 steps give 72 frames.
                if (s % 2 != 0) continue;
                Pixels crop = stance_crop(view, w, CW, CH);
                // Step 24 lies in the standing stretch before the walk. The number must stay even,
                // or the skip above would pass over it and the sheet would lose its cells.
                if (s == 24) cells.push_back(crop);
                TRY_VOID(gif.push_crop(crop));
            }
            return {};
        }));
    }
    const std::uint32_t n = static_cast<std::uint32_t>(cells.size());
    Pixels sheet(std::size_t{CW} * n * CH * 4, 0);
    // Copies row by row, because a sheet row runs through all the cells. Row y of cell j starts at
    // pixel y * CW * n + j * CW.
    for (std::uint32_t j = 0; j < n; ++j)
        for (std::uint32_t y = 0; y < CH; ++y)
            std::copy_n(&cells[j][std::size_t{y} * CW * 4], CW * 4, &sheet[(std::size_t{y} * CW * n + std::size_t{j} * CW) * 4]);
    return save_png_sized(dir / "stances.png", on_bg(scale_any(sheet, CW * n, CH, SCALE), GIF_BG), CW * n * SCALE,
                          CH * SCALE);
}

// =================================================================================================
// `--dump-melee` and `--dump-platforms`
// =================================================================================================

Result<void> dump_melee(paint::View& view, const std::filesystem::path& dir) {
    // The directory has to exist before the first file is opened in it.
    TRY_VOID(outfile::make_dirs(dir));
    TRY_VOID(dump_stances(view, dir));
    static constexpr ItemKind KINDS[] = {ItemKind::Stick,        ItemKind::Bat,         ItemKind::IronSword,
                                         ItemKind::DiamondSword, ItemKind::Brightsaber, ItemKind::Knife,
                                         ItemKind::Nunchucks};
    return dump_combos(view, dir, KINDS, 100);
}

namespace {

using Points = std::vector<std::pair<float, float>>;

// Steps a world until no coin lies on the ground, at most 900 steps: the steps taken.
std::uint32_t steps_to_clear(World w) {
    // The world came in by value, so the steps run on a copy. The cap ends the count when a coin
    // is never picked up.
    std::uint32_t n = 0;
    while (!w.coins.empty() && n < 900) {
        (void)w.step();
        ++n;
    }
    return n;
}

World coin_platform_world() {
    static const Points POINTS = {{22, 36}, {34, 36}, {66, 54}, {79, 54}, {93, 54}};
    World w = scenes::loot_demo(100.0f, POINTS, static_cast<std::uint8_t>(ItemKind::Brightsaber));
    if (w.fighters.size() > 1) {
        // Puts the second fighter on platform 3, between the coins at x = 79 and x = 93. Height,
        // platform index and ground flag are set together, so that they describe one and the same
        // standing position.
        fighter::Fighter& f = w.fighters[1];
        f.x = 85.0f;
        f.y = 54.0f;
        f.platform = 3;
        f.on_ground = true;
    }
    return w;
}

}  // namespace

Result<void> dump_platforms(paint::View& view, const std::filesystem::path& dir) {
    TRY_VOID(outfile::make_dirs(dir));

    static const Points JUMPS = {{20, 36}, {100, 54}, {150, 36}, {66, 54}, {44, 36}, {130, 11}};
    {
        // A rehearsal counts the steps until the coins are gone; an identical new world is then
        // filmed for that long plus 20 steps. With the cap of 900 the film has at most 920 steps.
        // Both calls must get the same arguments, or the count belongs to another scene.
        const std::uint32_t n = steps_to_clear(scenes::loot_demo(87.0f, JUMPS, scenes::NO_ITEM));
        World w = scenes::loot_demo(87.0f, JUMPS, scenes::NO_ITEM);
        TRY_VOID(write_gif(view, dir, "platform-jumps.gif", w, n + 20));
    }
    {
        const std::uint32_t n = steps_to_clear(coin_platform_world());
        World w = coin_platform_world();
        TRY_VOID(write_gif(view, dir, "coin-platform.gif", w, n + 20));
    }
    {
        World w = World::sparring_world(5);
        fighter::Fighter& p = w.fighters[0];
        p.x = 80.0f;
        if (w.fighters.size() > 1) w.fighters[1].x = 104.0f;
        // Starts at a fifth of full health with a heal of 0.55 of the maximum added, which would
        // bring the fighter to 0.75 if no damage came in between.
        p.hp = 0.2f * p.stats.max_hp;
        p.heal.add(0.55f * p.stats.max_hp, 300);
        TRY_VOID(write_gif(view, dir, "low-hp-evade.gif", w, 360));
    }
    World w = World::sparring_world(5);
    fighter::Fighter& p = w.fighters[0];
    p.x = 32.0f;
    p.y = 20.0f;
    // The Air state, the cleared ground flag and `NO_PLATFORM` go together: the player hangs free
    // at this height instead of standing on something.
    p.state = fighter::FighterState::Air;
    p.on_ground = false;
    p.platform = fighter::NO_PLATFORM;
    p.left_platform = 0;
    if (w.fighters.size() > 1) {
        fighter::Fighter& f = w.fighters[1];
        f.x = 36.0f;
        // The height is read from the platform itself, so the fighter stands on it wherever the
        // arena puts it. The index must equal the one stored in `platform` below.
        f.y = w.arena.platforms[1].top;
        f.platform = 1;
        f.on_ground = true;
    }
    return save_png(dir / "draw-order.png", shot(view, w, paint::PAGE_NONE));
}

}  // namespace dump
