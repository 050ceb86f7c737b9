// Golden frames of composed fighters: key poses of each move family, every item kind held, and every
// variant art a hand can show. The frames are drawn from the shipped asset tree and compared with the
// committed sheets in tests/golden/figure/ byte for byte (in the native and the Windows build alike).
//
// To redraw the sheets after a deliberate change of the art or the composer:
//     TAVVIK_REGEN_GOLDEN=1 ./build/test_app_paint_figure_golden
// then look at tests/golden/figure/*.png enlarged before committing them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/assets/art.hpp"
#include "tests/support/shipped.hpp"
#include "app/paint/figure.hpp"
#include "app/paint/paint.hpp"
#include "app/assets/png.hpp"
#include "sim/tables/moves.hpp"

namespace {

namespace fs = std::filesystem;
using items::ItemKind;
using moves::MoveId;

// The path hangs from the TAVVIK_SOURCE_DIR macro and not from the working directory, so comparing
// and redrawing use the same folder wherever the test is started.
const fs::path GOLDEN = fs::path(TAVVIK_SOURCE_DIR) / "tests" / "golden" / "figure";

const art::Assets& shipped() { return test_support::shipped_assets(); }

// One cell of a sheet. The lists below fill it by position, so the order of the fields matters:
// clip, time, held look, facing.
struct Frame {
    std::string clip;
    float time = 0.0f;
    figure::HeldLook held{};
    std::int8_t facing = 1;
};

// An `in_hand` of 4 lies outside the 0 to 3 that `drinking` is given for potions. The swing is a
// fixed number, so that the picture depends on nothing but the arguments.
figure::HeldLook holding(ItemKind k, std::uint8_t move = figure::NO_MOVE, std::uint8_t charge = 0,
                         bool lowered = false, std::uint8_t broken = 0) {
    figure::HeldLook h;
    h.kind = static_cast<std::uint8_t>(k);
    h.in_hand = 4;
    h.move_id = move;
    h.charge = charge;
    h.lowered = lowered;
    h.bottle_broken = broken;
    h.swing = 30.0f;
    return h;
}

figure::HeldLook drinking(std::uint8_t potion) {
    figure::HeldLook h;
    h.kind = 4;
    h.in_hand = potion;
    h.bottle_broken = 0;
    return h;
}

// The move's clip at its first active frame, holding `held` while attacking with it.
Frame striking(MoveId m, figure::HeldLook held = figure::NOTHING, std::int8_t facing = 1) {
    // The startup count serves directly as the clip time: a move with a startup of 4 is sampled at
    // 4.0.
    const auto def = moves::base_move_def(m);
    // Whatever move the caller put in the look is overwritten here, so the 0 that `weapon_frames`
    // passes to `holding` only fills the place before the charge. Empty hands keep the look as it
    // came.
    if (held.holds()) held.move_id = static_cast<std::uint8_t>(m);
    return {std::string(moves::clip(m)), static_cast<float>(def.startup), held, facing};
}

// The place in this list is the place on the sheet. The 20 frames fill 4 rows of 5, which is 500
// by 344 pixels; moving, adding or removing an entry changes the committed picture.
std::vector<Frame> family_frames() {
    return {
        {"idle", 0.0f, figure::NOTHING, 1}, {"guard", 0.0f, figure::NOTHING, -1},
        {"run", 3.0f, figure::NOTHING, 1},  {"jump", 4.0f, figure::NOTHING, 1},
        striking(MoveId::Jab),              striking(MoveId::Cross, figure::NOTHING, -1),
        striking(MoveId::FrontKick),        striking(MoveId::Roundhouse),
        striking(MoveId::Flurry),           striking(MoveId::RisingUpper),
        striking(MoveId::DiveKick),         striking(MoveId::KiBeam),
        striking(MoveId::AuraBurst),        striking(MoveId::NoseWhip),
        {"hit_high", 3.0f, figure::NOTHING, 1}, {"hit_launch", 6.0f, figure::NOTHING, 1},
        {"fall", 8.0f, figure::NOTHING, 1},  {"dead", 30.0f, figure::NOTHING, 1},
        {"block", 2.0f, figure::NOTHING, 1}, {"dodge_back", 3.0f, figure::NOTHING, 1},
    };
}

// These 21 frames need a fifth row, of which only the first cell is used.
std::vector<Frame> weapon_frames() {
    return {
        striking(MoveId::SwordSlash, holding(ItemKind::IronSword)),
        striking(MoveId::SwordThrust, holding(ItemKind::DiamondSword), -1),
        striking(MoveId::SaberWhirl, holding(ItemKind::Brightsaber, 0, 3)),
        striking(MoveId::KnifeStab, holding(ItemKind::Knife)),
        striking(MoveId::NunWhip, holding(ItemKind::Nunchucks)),
        striking(MoveId::NunSpin, holding(ItemKind::Nunchucks)),
        striking(MoveId::StoneThrow, holding(ItemKind::Stone)),
        striking(MoveId::PistolShot, holding(ItemKind::Pistol)),
        striking(MoveId::RifleBlast, holding(ItemKind::Rifle)),
        striking(MoveId::LaserBolt, holding(ItemKind::LaserRifle)),
        striking(MoveId::PoleSwing, holding(ItemKind::LongStick)),
        striking(MoveId::PoleJab, holding(ItemKind::LongStick)),
        striking(MoveId::AxeSwing, holding(ItemKind::WarAxe)),
        striking(MoveId::AxeCleave, holding(ItemKind::WarAxe), -1),
        striking(MoveId::TwinSlash, holding(ItemKind::BrightsaberPlus3, 0, 3)),
        striking(MoveId::SpearThrust, holding(ItemKind::Spear)),
        striking(MoveId::SpearThrow, holding(ItemKind::Spear)),
        striking(MoveId::HalberdSwing, holding(ItemKind::Halberd)),
        striking(MoveId::ZweiSlash, holding(ItemKind::Zweihander)),
        striking(MoveId::ZweiHalfJab, holding(ItemKind::Zweihander)),
        striking(MoveId::MagicWave, holding(ItemKind::MagicSword)),
    };
}

// Every kind in its guard, then every variant a hand can show.
std::vector<Frame> item_frames() {
    std::vector<Frame> out;
    // The loop follows ITEM_KIND_COUNT, so a new kind gets its cell by itself. That cell also
    // shifts every variant after it, and the sheet has to be redrawn. Charge 3 is given to every
    // kind.
    for (std::uint8_t k = 0; k < items::ITEM_KIND_COUNT; ++k)
        out.push_back({"guard", 0.0f, holding(static_cast<ItemKind>(k), figure::NO_MOVE, 3), 1});
    // Charges 0 to 2 only, because the loop above has already drawn both sabers at charge 3.
    for (std::uint8_t c = 0; c < 3; ++c) {
        out.push_back({"guard", 0.0f, holding(ItemKind::Brightsaber, figure::NO_MOVE, c), 1});
        out.push_back({"guard", 0.0f, holding(ItemKind::BrightsaberPlus3, figure::NO_MOVE, c), 1});
    }
    out.push_back({"idle", 0.0f, holding(ItemKind::Spear, figure::NO_MOVE, 0, true), 1});
    out.push_back({"idle", 0.0f, holding(ItemKind::Halberd, figure::NO_MOVE, 0, true), 1});
    out.push_back({"idle", 0.0f, holding(ItemKind::Zweihander, figure::NO_MOVE, 0, true), -1});
    // The bottle in the loop above is whole; this is the same bottle with its broken flag set.
    out.push_back({"guard", 0.0f, holding(ItemKind::Bottle, figure::NO_MOVE, 0, false, 1), 1});
    for (std::uint8_t p = 0; p < 4; ++p) out.push_back({"idle", 0.0f, drinking(p), 1});
    return out;
}

// Each frame keeps the part of the figure canvas around the root joint where figures and what they
// hold lie.
constexpr std::int32_t CELL_X = 37, CELL_Y = 2, CELL_W = 100, CELL_H = 86;

// The frames drawn side by side, `cols` to a row, on a light checked ground so that dark outlines show.
std::vector<std::uint8_t> sheet(const std::vector<Frame>& frames, std::int32_t cols, std::int32_t& w,
                                std::int32_t& h) {
    // Each figure is composed on its own canvas, and a window of that canvas is then blended into
    // its cell. `w` and `h` are results: the caller needs them to write or compare the picture.
    const art::Assets& a = shipped();
    figure::Composer composer;
    const auto& who = a.characters.at("player_male");
    // The division rounds up: 21 frames in 5 columns give (21 + 4) / 5 = 5 rows.
    const std::int32_t rows = (static_cast<std::int32_t>(frames.size()) + cols - 1) / cols;
    w = cols * CELL_W;
    h = rows * CELL_H;
    // Everything starts as transparent black, and cells of the last row without a frame stay so.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w * h) * 4, 0);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        const anim::Pose pose = anim::sample(a.clips, f.clip, f.time);
        const auto fig = composer.compose(a, {}, who, pose, f.facing, std::nullopt, std::nullopt, f.held);
        // The operators run from left to right: the column or row is found first and then scaled.
        // Frame 7 of 5 columns starts at x = 2 * 100 and y = 1 * 86.
        const std::int32_t ox = static_cast<std::int32_t>(i) % cols * CELL_W;
        const std::int32_t oy = static_cast<std::int32_t>(i) / cols * CELL_H;
        for (std::int32_t y = 0; y < CELL_H; ++y)
            for (std::int32_t x = 0; x < CELL_W; ++x) {
                std::uint8_t* d = &out[4u * static_cast<std::size_t>(ox + x + w * (oy + y))];
                // Squares of 8 pixels are counted from the cell's own corner, so each cell has the
                // same ground wherever it stands.
                const bool checker = ((x / 8) + (y / 8)) % 2 == 0;
                // A line on the left and top sides alone is enough to part neighbouring cells.
                const bool edge = x == 0 || y == 0;
                d[0] = d[1] = d[2] = edge ? 150 : checker ? 222 : 200;
                d[3] = 255;
                // The window covers columns 37 to 136 and rows 2 to 87 of the canvas, which must
                // be at least that large.
                const std::uint8_t* s =
                    &fig.pixels[4u * static_cast<std::size_t>(CELL_X + x + paint::ARENA_W * (CELL_Y + y))];
                paint::over(d, s[0], s[1], s[2], s[3]);
            }
    }
    return out;
}

// The assertions that stop early leave only this function, so each test below calls it as its last
// act.
void check_sheet(const std::string& name, const std::vector<Frame>& frames) {
    std::int32_t w = 0, h = 0;
    const auto pixels = sheet(frames, 5, w, h);
    const fs::path file = GOLDEN / (name + ".png");
    const char* regen = std::getenv("TAVVIK_REGEN_GOLDEN");
    // Only the exact value 1 redraws. Such a run returns before any comparison, so its passing
    // says nothing about the picture.
    if (regen != nullptr && std::string(regen) == "1") {
        fs::create_directories(GOLDEN);
        auto written = png::write_rgba(file, pixels, w, h);
        ASSERT_TRUE(written) << written.error();
        return;
    }
    auto golden = art::read_rgba(file);
    ASSERT_TRUE(golden) << golden.error();
    // The sizes are settled first because the loop below indexes the golden pixels by the size of
    // the new ones.
    ASSERT_EQ(golden->width, w);
    ASSERT_EQ(golden->height, h);
    std::size_t differing = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        if (std::memcmp(&pixels[i], &golden->pixels[i], 4) != 0) {
            // The post-increment makes this true for the first difference alone; later ones are
            // only counted.
            if (differing++ == 0) first = i / 4;
        }
    // The position leads to the frame: (203, 90) lies in column 203 / 100 = 2 and row 90 / 86 = 1,
    // which is frame 1 * 5 + 2 = 7 of the list.
    EXPECT_EQ(differing, 0u) << name << ": first differing pixel at (" << first % static_cast<std::size_t>(w)
                             << ", " << first / static_cast<std::size_t>(w) << ")";
}

TEST(FigureGolden, KeyPosesOfEachMoveFamily) { check_sheet("families", family_frames()); }

TEST(FigureGolden, WeaponsInTheirMoves) { check_sheet("weapons", weapon_frames()); }

TEST(FigureGolden, EveryItemKindAndVariantInHand) { check_sheet("items", item_frames()); }

}  // namespace
