// preview (weapon sheets): `--weapon-frames` draws the long weapons in the player's hands frame by
// frame (stances, then every frame of each move, with the hitbox and reach marks in active frames),
// the halberd and the two-handed grips facing both ways, and a spear throw in a live duel.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sim/anim/rig.hpp"
#include "app/dev/figures.hpp"
#include "app/dev/outfile.hpp"
#include "app/dev/preview.hpp"
#include "app/dev/scenes.hpp"
#include "sim/base/fmath.hpp"

namespace preview {

using items::ItemKind;
using moves::MoveId;
using world::World;

namespace {

constexpr std::string_view PLAYER = "player_male";
// These colours are packed with the lowest byte first in memory, the order put() writes them:
// HITBOX 0xFFFFFF00 becomes the bytes 00, FF, FF, FF. The top byte is the fourth channel and is FF
// in all four, so a mark covers what lies under it.
constexpr std::uint32_t CELL_BG = 0xFF282420u;
constexpr std::uint32_t CELL_BORDER = 0xFF3C3834u;
constexpr std::uint32_t HITBOX = 0xFFFFFF00u;
constexpr std::uint32_t REACH_MARK = 0xFF00E6FFu;
// Cell sizes are in unscaled pixels, and the scale is applied once to the finished sheet. A weapon
// cell ends up 84 * 4 = 336 by 52 * 4 = 208 pixels, a facing cell 84 * 6 = 504 by 68 * 6 = 408.
constexpr std::int32_t W_CELL_W = 84, W_CELL_H = 52, W_SCALE = 4;
constexpr std::int32_t F_CELL_W = 84, F_CELL_H = 68, F_SCALE = 6;

// Writes without a range check, so the caller must keep x and y inside the image. The offset is (y
// * width + x) * 4 bytes: in an image 84 wide, the pixel (2, 1) starts at byte 344.
void put(Pixels& px, std::int32_t width, std::int32_t x, std::int32_t y, std::uint32_t c) {
    std::uint8_t* p = &px[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
    p[0] = static_cast<std::uint8_t>(c);
    p[1] = static_cast<std::uint8_t>(c >> 8);
    p[2] = static_cast<std::uint8_t>(c >> 16);
    p[3] = static_cast<std::uint8_t>(c >> 24);
}

// The clipped way to reach put(), for marks worked out from hitboxes and reach, which may fall
// outside the figure image. Coordinates stay 64-bit until they have passed the range test, so
// narrowing them cannot wrap a far-off value back into the picture.
void put_in_figure(Pixels& img, std::int64_t x, std::int64_t y, std::uint32_t c) {
    if (x < 0 || x >= paint::ARENA_W || y < 0 || y >= paint::ARENA_H) return;
    put(img, paint::ARENA_W, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), c);
}

// The held weapon as the figure shows it.
figure::HeldLook holding(ItemKind kind, std::optional<MoveId> move, std::uint8_t blade, bool lowered) {
    figure::HeldLook h;
    h.kind = static_cast<std::uint8_t>(kind);
    // A stance has no move, and the look needs the NO_MOVE marker for that, since a plain 0 could
    // be read as a move number.
    h.move_id = move ? static_cast<std::uint8_t>(*move) : figure::NO_MOVE;
    h.charge = blade;
    h.in_hand = 4;
    h.lowered = lowered;
    h.bottle_broken = 0;
    return h;
}

// A figure with what it holds, and the feet row of the same pose with empty hands (45 without one).
struct Drawn {
    Pixels image;
    // The same fallback as in draw(), for a figure that reports no feet row.
    std::int32_t feet = 45;
};

// Draws the pose twice. The picture comes from the version with the weapon, the feet row from the
// empty-handed one, so the row used to line up cells and hitboxes does not shift with what is
// held. A failure in either drawing is passed to the caller.
Result<Drawn> draw(paint::View& view, const anim::Pose& pose, std::int8_t facing, const figure::HeldLook& held) {
    const figure::Figure with = TRY(figures::figure_holding(view, PLAYER, pose, facing, std::nullopt, std::nullopt, held));
    const figure::Figure bare =
        TRY(figures::figure_holding(view, PLAYER, pose, facing, std::nullopt, std::nullopt, figure::NOTHING));
    return Drawn{with.pixels, bare.feet_row.value_or(45)};
}

// Gives the names in list order, as in "[a, b]", and "[]" for an empty list.
std::string names_of(std::span<const MoveId> list) {
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out += ", ";
        out += moves::name(list[i]);
    }
    return out + "]";
}

// Flushes after the line, so progress shows up as the sheets are written even when stdout is a
// pipe or a file.
void say(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// -------------------------------------------------------------------------------------------------
// Weapon sheets

struct Weapon {
    // The file stem, to which weapon_sheet() adds ".png". The order of the moves below is also the
    // order of the rows in the sheet.
    const char* file;
    ItemKind kind;
    std::vector<MoveId> moves;
    const char* guard;
    const char* walk;
};

// Built on the first call and then shared by reference. The clip names must match those in the
// loaded clips. Some weapons share them: the halberd and the zweihander stand and walk with the
// spear's guard clips, and the halberd also takes four of the spear's moves.
const std::vector<Weapon>& weapons() {
    static const std::vector<Weapon> list = {
        {"war-axe", ItemKind::WarAxe, {MoveId::AxeSwing, MoveId::AxeHook, MoveId::AxeCleave, MoveId::AxeWhirl}, "guard_axe",
         "walk_guard_axe"},
        {"long-stick", ItemKind::LongStick, {MoveId::PoleJab, MoveId::PoleButt, MoveId::PoleSwing, MoveId::PoleLunge},
         "guard_pole", "walk_guard_pole"},
        {"spear", ItemKind::Spear,
         {MoveId::SpearJab, MoveId::SpearStab, MoveId::SpearThrust, MoveId::SpearLunge, MoveId::SpearThrow}, "guard_spear",
         "walk_guard_spear"},
        {"halberd", ItemKind::Halberd,
         {MoveId::SpearJab, MoveId::SpearStab, MoveId::SpearThrust, MoveId::SpearLunge, MoveId::HalberdSwing},
         "guard_spear", "walk_guard_spear"},
        {"zweihander", ItemKind::Zweihander,
         {MoveId::ZweiSlash, MoveId::ZweiBackhand, MoveId::ZweiCleave, MoveId::ZweiSpin, MoveId::ZweiHalfJab,
          MoveId::ZweiHalfStab, MoveId::ZweiHalfThrust},
         "guard_spear", "walk_guard_spear"},
        {"brightsaber-plus3", ItemKind::BrightsaberPlus3,
         {MoveId::TwinSlash, MoveId::TwinReverse, MoveId::TwinTwirl, MoveId::TwinCyclone}, "guard_twin", "walk_guard_twin"},
    };
    return list;
}

// One picture to draw: a clip and the time to sample it at, counted in frames. Without a move it
// is a stance and gets no hitbox or reach marks.
struct Cell {
    std::string clip;
    float time = 0.0f;
    std::optional<MoveId> move;
    std::uint8_t blade = 3;
};

// One weapon cell (84 x 52) drawn into the sheet at (x0, y0).
Result<void> weapon_cell(paint::View& view, ItemKind kind, const Cell& cell, Pixels& sheet, std::int32_t sheet_w,
                         std::int32_t x0, std::int32_t y0) {
    // Only the clip and the time decide the body's pose. The move is used for the look of the
    // weapon and for the marks.
    const anim::Pose pose = anim::sample(view.assets.clips, cell.clip, cell.time);
    figure::HeldLook held = holding(kind, cell.move, cell.blade, false);
    if (cell.move == MoveId::SpearThrow && cell.time >= rig::move_def(MoveId::SpearThrow).startup)
        held = figure::NOTHING;  // the spear has left the hand
    // Weapon cells face right (1), which the mark positions below rely on, since they add the
    // hitbox's x without mirroring it.
    Drawn d = TRY(draw(view, pose, 1, held));

    if (cell.move) {
        const moves::MoveDef def = rig::move_def(*cell.move);
        // The clamp keeps the conversion to an integer in range, and the fraction is cut off, so
        // 7.9 counts as frame 7.
        const std::int32_t frame = static_cast<std::int32_t>(std::clamp(cell.time, 0.0f, 255.0f));
        // The end is exclusive: with a startup of 8 and 3 active frames, the marks appear on
        // frames 8, 9 and 10.
        if (frame >= def.startup && frame < def.startup + def.active) {
            const moves::Box& b = def.hitbox;
            // Column 87 of the figure image is the fighter's own x, so a box with x 10 and width
            // 12 spans columns 97 to 109. Both edge columns are drawn.
            const std::int64_t left = static_cast<std::int64_t>(fmath::round(b.x)) + 87;
            const std::int64_t right = static_cast<std::int64_t>(fmath::round(b.x + b.w)) + 87;
            // Hitbox heights count upwards from the feet while image rows count downwards, hence
            // the subtraction, and hence the box's upper edge gives the smaller row. With the feet
            // on row 45, y 20 and height 6, the outline runs from row 19 to row 25.
            const std::int64_t top = d.feet - static_cast<std::int64_t>(fmath::round(b.y + b.h));
            const std::int64_t bottom = d.feet - static_cast<std::int64_t>(fmath::round(b.y));
            // Only the outline is drawn, so the figure inside the box stays visible. The sides
            // follow in the second loop, and parts beyond the image are dropped by
            // put_in_figure().
            for (std::int64_t x = left; x <= right; ++x) {
                put_in_figure(d.image, x, top, HITBOX);
                put_in_figure(d.image, x, bottom, HITBOX);
            }
            for (std::int64_t y = top; y <= bottom; ++y) {
                put_in_figure(d.image, left, y, HITBOX);
                put_in_figure(d.image, right, y, HITBOX);
            }
            // The back reach is negated so that the same formula puts its mark on the other side
            // of the grip, along the same line.
            const float reaches[2] = {items::reach_for(kind, *cell.move), -items::back_reach_for(kind, *cell.move)};
            for (const float v : reaches) {
                // A zero reach means there is nothing to mark. This also catches a back reach of
                // 0, which the minus sign turns into -0.0, because the two compare equal.
                if (v == 0.0f) continue;
                // The grip is found from the pose alone. When the pose yields none, there is no
                // point to measure from and the mark is left out.
                const std::optional<figures::Grip> g = figures::grip_of(view, PLAYER, pose);
                if (!g) continue;
                const float rad = g->angle * 3.14159265358979f / 180.0f;
                // The angle is measured from straight down the image, which is why sine goes with
                // x and cosine with y. For a reach of 20, angle 0 moves the mark 20 rows down and
                // angle 90 moves it 20 columns to the right.
                float x = g->x + v * std::sin(rad);
                const float y = g->y + v * std::cos(rad);
                // A turned pose is mirrored, so the mark has to change sides with it. This must
                // come before the shift by 87, as the mirroring is about the fighter's own x.
                if (pose.turn) x = -x;
                // Grip coordinates start from column 87 and the fixed row 45, not from the
                // measured feet row the hitbox uses. Rounding down keeps negative positions on the
                // same grid as positive ones, where a plain cast would pull them towards zero.
                put_in_figure(d.image, static_cast<std::int64_t>(std::floor(x)) + 87,
                              static_cast<std::int64_t>(std::floor(y)) + 45, REACH_MARK);
            }
        }
    }
    // Made after the marks are drawn, so they are part of the picture that gets cropped below.
    const Pixels img = opaque(d.image);
    for (std::int32_t r = 0; r < W_CELL_H; ++r) {
        for (std::int32_t k = 0; k < W_CELL_W; ++k) {
            std::uint32_t c = CELL_BG;
            // Only the top and left edges are drawn, because the next cell's border closes the
            // right and the bottom. Two borders side by side would give a double line.
            if (r == 0 || k == 0) {
                c = CELL_BORDER;
            } else {
                // Crops a window from the figure image with the feet on cell row 46, leaving 5
                // rows below, and the fighter's x (column 87) on cell column 24. With the feet on
                // row 45, cell row 1 shows image row 0. Rows can leave the image and then keep the
                // background. Columns run from 64 to 146, which the arena width has to cover.
                const std::int32_t iy = d.feet - 46 + r, ix = 63 + k;
                if (iy >= 0 && iy < paint::ARENA_H) {
                    const std::uint8_t* p = &img[(static_cast<std::size_t>(iy) * paint::ARENA_W + static_cast<std::size_t>(ix)) * 4];
                    // Packs the bytes in the order put() unpacks them and sets the top byte to FF.
                    c = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | 0xFF000000u;
                }
            }
            put(sheet, sheet_w, x0 + k, y0 + r, c);
        }
    }
    return {};
}

// Lists the cells of each row first, since the sheet's size depends on the longest row, and only
// then allocates and draws. An error in a cell ends the function before the PNG is saved.
Result<void> weapon_sheet(paint::View& view, const std::filesystem::path& dir, const Weapon& w) {
    std::vector<std::vector<Cell>> rows;
    std::vector<Cell> stance;
    // Two clips at four times each give 8 stance cells: four of the guard, then four of the walk.
    for (const char* clip : {w.guard, w.walk})
        for (float t : {0.0f, 6.0f, 12.0f, 18.0f}) stance.push_back(Cell{clip, t, std::nullopt, 3});
    // This weapon's look also depends on the blade value, so its guard is repeated for blade 0 to
    // 3, which makes the first row 12 cells long.
    if (w.kind == ItemKind::BrightsaberPlus3)
        for (std::uint8_t blade = 0; blade <= 3; ++blade) stance.push_back(Cell{w.guard, 0.0f, std::nullopt, blade});
    rows.push_back(std::move(stance));
    for (const MoveId m : w.moves) {
        const moves::MoveDef def = rig::move_def(m);
        std::vector<Cell> row;
        // One cell for each frame of the move, with the cell's index as its time. A move with 5
        // startup, 3 active and 10 recovery frames gets 18 cells, timed 0 to 17.
        const int frames = def.startup + def.active + def.recovery;
        for (int i = 0; i < frames; ++i) row.push_back(Cell{std::string(moves::clip(m)), static_cast<float>(i), m, 3});
        rows.push_back(std::move(row));
    }
    std::size_t cols = 0;
    for (const auto& r : rows) cols = std::max(cols, r.size());
    const std::int32_t sw = static_cast<std::int32_t>(cols) * W_CELL_W;
    const std::int32_t sh = static_cast<std::int32_t>(rows.size()) * W_CELL_H;
    // Zero-filled, so the space to the right of a row shorter than the longest one stays fully
    // transparent.
    Pixels sheet(static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh) * 4, 0);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t i = 0; i < rows[r].size(); ++i)
            TRY_VOID(weapon_cell(view, w.kind, rows[r][i], sheet, sw, static_cast<std::int32_t>(i) * W_CELL_W,
                                 static_cast<std::int32_t>(r) * W_CELL_H));
    const std::string file = std::string(w.file) + ".png";
    // Scaling comes last, and the width and height handed to save_png must be the scaled ones to
    // match the enlarged pixels.
    TRY_VOID(save_png(dir / file, scale_px(sheet, static_cast<std::size_t>(sw), static_cast<std::size_t>(sh), W_SCALE),
                      static_cast<std::uint32_t>(sw * W_SCALE), static_cast<std::uint32_t>(sh * W_SCALE)));
    say(file + ": " + std::to_string(rows.size()) + " rows (stances, then " + names_of(w.moves) + ")");
    return {};
}

}  // namespace

// =================================================================================================
// Facing sheets
// =================================================================================================

Result<void> facing_sheet(paint::View& view, const std::filesystem::path& path, ItemKind kind,
                          std::span<const FacingPose> poses) {
    const std::int32_t n = static_cast<std::int32_t>(poses.size());
    const std::int32_t sw = n * F_CELL_W, sh = 2 * F_CELL_H;
    Pixels sheet(static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh) * 4, 0);
    for (std::int32_t row = 0; row < 2; ++row) {
        // The upper row faces right, the lower one left, with the same poses in the same columns,
        // so the two can be compared directly.
        const std::int8_t facing = row == 0 ? 1 : -1;
        for (std::int32_t i = 0; i < n; ++i) {
            const FacingPose& fp = poses[static_cast<std::size_t>(i)];
            const anim::Pose pose = anim::sample(view.assets.clips, fp.clip, fp.time);
            // The weapon is carried lowered only in the plain idle and walk clips. This goes by
            // the clip's name, so a new relaxed clip would have to be added here.
            const bool lowered = fp.clip == "idle" || fp.clip == "walk";
            const Drawn d = TRY(draw(view, pose, facing, holding(kind, fp.move, 3, lowered)));
            const Pixels img = opaque(d.image);
            const std::int32_t x0 = i * F_CELL_W, y0 = row * F_CELL_H;
            for (std::int32_t r = 0; r < F_CELL_H; ++r) {
                for (std::int32_t k = 0; k < F_CELL_W; ++k) {
                    std::uint32_t c = CELL_BG;
                    if (r == 0 || k == 0) {
                        c = CELL_BORDER;
                    } else {
                        // The feet sit on cell row 62, 16 rows lower than in a weapon cell, which
                        // leaves more room for raised weapons. The two column starts mirror each
                        // other about column 87: facing right it falls on cell column 24, facing
                        // left on 87 - 28 = 59, which is 24 columns from the right edge (83 - 59).
                        const std::int32_t iy = d.feet - 62 + r, ix = (facing > 0 ? 63 : 28) + k;
                        if (iy >= 0 && iy < paint::ARENA_H) {
                            const std::uint8_t* p =
                                &img[(static_cast<std::size_t>(iy) * paint::ARENA_W + static_cast<std::size_t>(ix)) * 4];
                            c = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | 0xFF000000u;
                        }
                    }
                    put(sheet, sw, x0 + k, y0 + r, c);
                }
            }
        }
    }
    return save_png(path, scale_px(sheet, static_cast<std::size_t>(sw), static_cast<std::size_t>(sh), F_SCALE),
                    static_cast<std::uint32_t>(sw * F_SCALE), static_cast<std::uint32_t>(sh * F_SCALE));
}

Result<void> halberd_facing(paint::View& view, const std::filesystem::path& dir) {
    // The swing is sampled at four times to follow the weapon through the move, while the two
    // spear moves get one cell each.
    const FacingPose poses[] = {
        {"guard_spear", 0, std::nullopt},
        {"halberd_swing", 5, MoveId::HalberdSwing},
        {"halberd_swing", 11, MoveId::HalberdSwing},
        {"halberd_swing", 13, MoveId::HalberdSwing},
        {"halberd_swing", 19, MoveId::HalberdSwing},
        {"spear_thrust", 8, MoveId::SpearThrust},
        {"spear_lunge", 11, MoveId::SpearLunge},
    };
    TRY_VOID(facing_sheet(view, dir / "halberd-facing.png", ItemKind::Halberd, poses));
    say("halberd-facing.png: right and left, " + std::to_string(std::size(poses)) + " cells each");
    return {};
}

Result<void> two_hand_grips(paint::View& view, const std::filesystem::path& dir) {
    struct Grips {
        const char* file;
        ItemKind kind;
        std::vector<FacingPose> poses;
    };
    // The times are frame numbers picked by hand for each clip. If a clip's length or timing
    // changes, they need another look, as nothing here ties them to the move's startup or active
    // frames.
    const std::vector<Grips> list = {
        {"zweihander",
         ItemKind::Zweihander,
         {{"guard_spear", 0, std::nullopt},
          {"walk_guard_spear", 6, std::nullopt},
          {"zwei_slash", 15, MoveId::ZweiSlash},
          {"zwei_spin", 20, MoveId::ZweiSpin},
          {"zwei_cleave", 22, MoveId::ZweiCleave},
          {"zwei_half_jab", 6, MoveId::ZweiHalfJab},
          {"zwei_slash", 0, MoveId::ZweiSlash},
          {"zwei_slash", 37, MoveId::ZweiSlash},
          {"zwei_spin", 0, MoveId::ZweiSpin},
          {"zwei_spin", 51, MoveId::ZweiSpin},
          {"zwei_half_jab", 0, MoveId::ZweiHalfJab},
          {"zwei_half_jab", 16, MoveId::ZweiHalfJab}}},
        {"spear",
         ItemKind::Spear,
         {{"guard_spear", 0, std::nullopt},
          {"walk_guard_spear", 6, std::nullopt},
          {"spear_jab", 6, MoveId::SpearJab},
          {"spear_stab", 7, MoveId::SpearStab},
          {"spear_thrust", 9, MoveId::SpearThrust},
          {"spear_lunge", 11, MoveId::SpearLunge}}},
        {"halberd",
         ItemKind::Halberd,
         {{"guard_spear", 0, std::nullopt},
          {"walk_guard_spear", 6, std::nullopt},
          {"halberd_swing", 5, MoveId::HalberdSwing},
          {"halberd_swing", 12, MoveId::HalberdSwing},
          {"halberd_swing", 16, MoveId::HalberdSwing},
          {"spear_thrust", 9, MoveId::SpearThrust}}},
        {"war-axe",
         ItemKind::WarAxe,
         {{"guard_axe", 0, std::nullopt},
          {"walk_guard_axe", 6, std::nullopt},
          {"axe_swing", 12, MoveId::AxeSwing},
          {"axe_hook", 8, MoveId::AxeHook},
          {"axe_whirl", 10, MoveId::AxeWhirl},
          {"axe_cleave", 16, MoveId::AxeCleave}}},
        {"long-stick",
         ItemKind::LongStick,
         {{"guard_pole", 0, std::nullopt},
          {"walk_guard_pole", 6, std::nullopt},
          {"pole_jab", 7, MoveId::PoleJab},
          {"pole_butt", 4, MoveId::PoleButt},
          {"pole_butt", 10, MoveId::PoleButt},
          {"pole_swing", 15, MoveId::PoleSwing},
          {"pole_lunge", 12, MoveId::PoleLunge}}},
    };
    for (const Grips& g : list) {
        const std::string file = std::string("twohand-") + g.file + ".png";
        TRY_VOID(facing_sheet(view, dir / file, g.kind, g.poses));
        say(file + ": right and left, " + std::to_string(g.poses.size()) + " cells each");
    }
    const FacingPose twin[] = {
        {"guard_twin", 0, std::nullopt},         {"walk_guard_twin", 6, std::nullopt}, {"twin_slash", 8, MoveId::TwinSlash},
        {"twin_reverse", 8, MoveId::TwinReverse}, {"twin_twirl", 8, MoveId::TwinTwirl},  {"twin_twirl", 15, MoveId::TwinTwirl},
        {"twin_cyclone", 20, MoveId::TwinCyclone},
    };
    TRY_VOID(facing_sheet(view, dir / "twohand-brightsaber-plus3.png", ItemKind::BrightsaberPlus3, twin));
    // These are the clip names facing_sheet() draws with the weapon lowered, so these sheets show
    // the relaxed carry and not the guard.
    const FacingPose idle[] = {
        {"idle", 0, std::nullopt}, {"idle", 32, std::nullopt}, {"walk", 6, std::nullopt}, {"walk", 18, std::nullopt}};
    for (const auto& [file, kind] : {std::pair<const char*, ItemKind>{"spear", ItemKind::Spear},
                                     {"halberd", ItemKind::Halberd},
                                     {"long-stick", ItemKind::LongStick},
                                     {"zweihander", ItemKind::Zweihander}})
        TRY_VOID(facing_sheet(view, dir / (std::string("twohand-idle-") + file + ".png"), kind, idle));
    say("twohand-brightsaber-plus3.png and twohand-idle-*.png");
    return {};
}

// =================================================================================================
// The spear throw
// =================================================================================================

namespace {

// Shows whether the event happened as well as its step: "Some(42)" or "None".
std::string some(std::optional<std::uint32_t> n) { return n ? "Some(" + std::to_string(*n) + ")" : "None"; }

}  // namespace

Result<void> spear_throw(paint::View& view, const std::filesystem::path& dir) {
    World w = World::sparring_world(5);
    // The fighters stand 60 apart and face each other, so the spear has a stretch to fly before it
    // reaches the enemy.
    w.fighters[0].x = 50.0f;
    w.fighters[0].facing = 1;
    if (w.fighters.size() > 1) {
        w.fighters[1].x = 110.0f;
        w.fighters[1].facing = -1;
    }
    // Clearing the player's forced input leaves the throw to come out of the duel itself, while
    // the enemy is held idle. No line below orders the throw, so it may fail to happen, and the
    // report then says "None".
    w.forced[0].reset();
    if (w.forced.size() > 1) w.forced[1] = scenes::idle_input();
    (void)w.give(0, items::Held{ItemKind::Spear, 0, 0, 0, false});
    // Half the damage worked out for a throw, so a hit for the full amount uses up the enemy's
    // health.
    if (w.fighters.size() > 1) w.fighters[1].hp = 0.5f * items::spear_throw_damage(w.fighters[0].stats.attack, 1.0f);

    const Crop crop{30, 24, 110, 62, 4};
    Gif gif = TRY(Gif::create(dir / "spear-throw.gif", crop));
    Sheet sheet{{}, crop, 4};
    // Step numbers of the first throw and the first landing. Once set, they are not changed again.
    std::optional<std::uint32_t> start, landing;
    // The loop runs inside a lambda so that a failed push returns only from here, and the GIF
    // below is closed in that case too.
    Result<void> r = [&]() -> Result<void> {
        for (std::uint32_t i = 0; i < 300; ++i) {
            (void)w.step();
            const Pixels frame = arena_frame(view, w);
            const fighter::Fighter& p = w.fighters[0];
            // Checked after the step, so the step in which the attack state first appears is
            // already recorded.
            if (!start && p.state == fighter::FighterState::Attack && p.state_arg == static_cast<std::uint8_t>(MoveId::SpearThrow))
                start = i;
            if (!landing)
                for (const world::GroundItem& it : w.items)
                    if (it.kind == ItemKind::Spear && it.resting) {
                        landing = i;
                        break;
                    }
            // Records from the throw until shortly after the landing: with a landing at step 60,
            // the last frame kept is 67. Without a landing, recording goes on until the loop ends.
            if (start && !(landing && i >= *landing + 8)) {
                TRY_VOID(gif.push(frame, 3));
                // The still sheet takes every second recorded frame, counted from the start, so
                // the first frame of the throw is in it.
                if ((i - *start) % 2 == 0) sheet.add(frame);
            }
            // Stops early once the outcome is settled. A landing at step 60 ends the loop at step
            // 81, otherwise it runs the full 300 steps.
            if (landing && i > *landing + 20) break;
        }
        return {};
    }();
    Result<void> closed = gif.close();
    // An error from the loop is reported before one from closing, as it came first and may be the
    // cause of the second.
    TRY_VOID(r);
    TRY_VOID(closed);
    TRY_VOID(sheet.save(dir / "spear-throw-sheet.png"));
    // Read after the loop, so it tells how the duel stood at the last step taken. It goes by the
    // present flag, not by health.
    const bool alive = w.fighters.size() > 1 && w.fighters[1].present;
    say("spear throw: started " + some(start) + ", landed " + some(landing) + ", enemy alive " + (alive ? "true" : "false"));
    return {};
}

// The folder must exist before the first sheet is saved. The first failure ends the run, and the
// sheets written before it stay on disk.
Result<void> weapon_frames(paint::View& view, const std::filesystem::path& dir) {
    TRY_VOID(outfile::make_dirs(dir));
    for (const Weapon& w : weapons()) TRY_VOID(weapon_sheet(view, dir, w));
    TRY_VOID(halberd_facing(view, dir));
    TRY_VOID(two_hand_grips(view, dir));
    return spear_throw(view, dir);
}

}  // namespace preview
