// The fighter pass and the placing of fighters, on the shipped asset tree and a practice world.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>

#include "sim/anim/rig.hpp"
#include "app/paint/atlas.hpp"
#include "tests/support/shipped.hpp"
#include "app/paint/fighters.hpp"
#include "app/paint/paint.hpp"
#include "app/paint/view.hpp"
#include "bench/bench_worlds.hpp"
#include "sim/tables/moves.hpp"
#include "sim/catalog/outfits.hpp"
#include "tests/support/scenes.hpp"

namespace {

namespace fs = std::filesystem;
using fighter::FighterState;
using items::ItemKind;

// One asset tree is shared by the tests; those that need a changed tree edit a copy of it.
const art::Assets& shipped() { return test_support::shipped_assets(); }

// Counts pixels whose alpha is not zero, so translucent ones count as well. Alpha is the fourth
// byte, hence the start at 3.
std::size_t opaque(std::span<const std::uint8_t> px) {
    std::size_t n = 0;
    for (std::size_t i = 3; i < px.size(); i += 4) n += px[i] != 0;
    return n;
}

// Pixels of exactly this colour.
std::size_t count(std::span<const std::uint8_t> px, std::uint32_t colour) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < px.size(); i += 4) {
        // Packs the four bytes with the first one lowest and alpha highest: 60 C4 60 FF becomes
        // 0xFF60C460. The colours in these tests are written in that order.
        const std::uint32_t c = px[i] | (px[i + 1] << 8) | (px[i + 2] << 16) | (std::uint32_t{px[i + 3]} << 24);
        n += c == colour;
    }
    return n;
}

// A view with a world of its own. The view carries state from one draw to the next, such as the
// charge and swing of weapons and the measured atlas offsets, so a test that needs independent
// pictures makes a new Scene for each.
struct Scene {
    paint::View view = paint::View::create(shipped());
    world::World world = world::World::sparring_world(7);

    std::vector<std::uint8_t> draw(bool back) {
        // Each draw starts on a fresh canvas, so what is counted afterwards comes from this one
        // pass.
        auto canvas = paint::arena_canvas();
        view.fighters_at(canvas, world, back, 0);
        return canvas;
    }
    // Only fighter i takes part.
    void alone(std::size_t i) {
        // Also sets the flag of fighter i itself, so a test that wants it absent has to clear the
        // flag after this call.
        for (std::size_t k = 0; k < world.fighters.size(); ++k) world.fighters[k].present = k == i;
    }
};

// The health bar's colour tells whether bars were drawn at all, apart from the pixels of the
// figure.
constexpr std::uint32_t PLAYER_HEALTH = 0xFF60C460u;

TEST(Atlas, UnknownOrEmptyEnemyAtlasesFallBackToEnemy1) {
    Scene s;
    auto& enemy = s.world.fighters[1];
    struct Case {
        std::string atlas;
        std::string drawn;
    };
    for (const Case& c : {Case{"enemy3_male", "enemy3_male"}, Case{"no_such_folder", "enemy1"}, Case{"", "enemy1"}}) {
        SCOPED_TRACE(c.atlas);
        enemy.atlas = c.atlas;
        EXPECT_EQ(atlas::atlas_for(shipped(), s.world, enemy), c.drawn);
    }
    // The player: the body's character, dressed only when the dressed character exists.
    s.world.profile.body = fighter::BodyKind::Female;
    EXPECT_EQ(atlas::atlas_for(shipped(), s.world, s.world.fighters[0]), "player_female");
    EXPECT_EQ(atlas::player_atlas(shipped(), s.world, std::string("no_such_outfit")), "player_female");
    // A dressed character is stored under a name with an '@' in it. Removing those from a copy
    // leaves the undressed bodies, so each outfit in the catalog must fall back to the plain
    // "player_female".
    art::Assets bare = shipped();
    for (auto it = bare.characters.begin(); it != bare.characters.end();)
        it = it->first.find('@') != std::string::npos ? bare.characters.erase(it) : std::next(it);
    for (const auto& o : outfits::catalog(s.world.catalog.defs)) {
        SCOPED_TRACE(o.id);
        EXPECT_EQ(atlas::player_atlas(bare, s.world, o.id), "player_female");
    }
}

TEST(Atlas, WithoutEnemy1AnUnknownAtlasDrawsNothing) {
    art::Assets bare = shipped();
    // With the fallback gone, the unknown atlas name set below finds no pictures at all.
    bare.characters.erase("enemy1");
    paint::View view = paint::View::create(std::move(bare));
    world::World w = world::World::sparring_world(7);
    w.fighters[0].present = false;
    w.fighters[1].atlas = "no_such_folder";
    auto canvas = paint::arena_canvas();
    view.fighters_at(canvas, w, false, 0);
    // The hurt fighter shows its bars, and nothing else.
    w.fighters[1].hp = 1.0f;
    auto hurt = paint::arena_canvas();
    view.fighters_at(hurt, w, false, 0);
    EXPECT_EQ(opaque(canvas), 0u);
    // The same 28 pixels that the two bars cover in the vanish test. The first canvas was drawn at
    // the original health and must be empty, so the bars account for everything here.
    EXPECT_EQ(opaque(hurt), 28u);
}

TEST(Atlas, RootRowFollowsTheFeetAndTheShift) {
    Scene s;
    auto& f = s.world.fighters[0];
    // Height counts upwards and rows count downwards, so 11 units in the air take 11 away from the
    // root row.
    f.y = 11.0f;
    figure::Composer composer;
    // Place works on the view's own offset map and does not copy it: the entries that place_at
    // measures appear in s.view.atlas_offsets, and edits made there reach the next call.
    atlas::Place place{s.view.assets, {}, true, false, 0, s.view.atlas_offsets, s.view.swing, s.view.charge,
                       composer};
    atlas::Placed placed;
    atlas::place_at(place, placed, s.world, "player_male", f, 0);
    ASSERT_TRUE(placed.figure.feet_row.has_value());
    // The offset is how far below row 45 the feet of the figure lie. Feet on row 47 would give 2,
    // and the root row would then be 89 - 11 - 2 = 76 less the hip's own shift.
    const std::int32_t offset = *placed.figure.feet_row - 45;
    const auto hip = paint::nearest(anim::pose_of(shipped().clips, f.track).hip_dy);
    EXPECT_EQ(placed.root_row, 89 - 11 - offset - hip);
    // The idle offset is measured once per atlas and again after it is forgotten.
    ASSERT_TRUE(s.view.atlas_offsets.contains("player_male"));
    // A value that measuring would not give. If it survives the next placement, the stored offset
    // was used and not measured again.
    s.view.atlas_offsets["player_male"] = 99;
    atlas::place_at(place, placed, s.world, "player_male", f, 0);
    EXPECT_EQ(s.view.atlas_offsets.at("player_male"), 99);
    atlas::forget_character(s.view.atlas_offsets, "player_male");
    // This call also puts the correct root row back into placed, which the shifted placement is
    // compared with below; the call before it ran with the false offset of 99.
    atlas::place_at(place, placed, s.world, "player_male", f, 0);
    EXPECT_EQ(s.view.atlas_offsets.at("player_male"), offset);
    // In a margin pass everything is drawn y_shift rows lower.
    place.y_shift = 45;
    atlas::Placed shifted;
    atlas::place_at(place, shifted, s.world, "player_male", f, 0);
    EXPECT_EQ(shifted.root_row, placed.root_row + 45);
}

TEST(Fighters, DepthOrderHigherPlatformsFirstThenLeftToRight) {
    world::World w = world::World::sparring_world(7);
    // The copy makes three fighters on the same level, so that only x decides: 30, 60 and 90 give
    // the order 1, 2, 0.
    w.fighters.push_back(w.fighters[1]);
    w.fighters[0].x = 90.0f;
    w.fighters[1].x = 30.0f;
    w.fighters[2].x = 60.0f;
    EXPECT_EQ(fighters::depth_order(w), (std::vector<std::size_t>{1, 2, 0}));
    // Fighter 0 stands on the highest raised platform: drawn first, behind the others.
    std::uint8_t high = 0;
    // Finds the platform with the greatest top; the strict comparison keeps the first one when
    // several are equally high.
    for (std::uint8_t p = 0; p < stage::PLATFORM_COUNT; ++p)
        if (w.arena.platforms[p].top > w.arena.platforms[high].top) high = p;
    w.fighters[0].platform = high;
    // Platform and height are set together so that the fighter really stands there. It has the
    // greatest x and would come last from left to right, so coming first shows that height is
    // weighed before x.
    w.fighters[0].y = w.arena.platforms[high].top;
    EXPECT_EQ(fighters::depth_order(w), (std::vector<std::size_t>{0, 1, 2}));
}

TEST(Fighters, LayersByReentering) {
    struct Case {
        const char* name;
        bool reentering, present;
        FighterState state;
        bool front, back;
    };
    const Case cases[] = {
        {"standing", false, true, FighterState::Idle, true, false},
        {"rising back in", true, true, FighterState::Air, false, true},
        {"defeated", false, false, FighterState::Dead, true, false},
        {"gone", false, false, FighterState::Idle, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // alone(1) comes before the case's own flags because it writes present too.
        Scene s;
        s.alone(1);
        auto& f = s.world.fighters[1];
        f.reentering = c.reentering;
        f.present = c.present;
        f.state = c.state;
        // Both layers are drawn for each case, so a fighter shown in the wrong one, or in both,
        // fails. A defeated fighter is no longer present and yet is still drawn in front, unlike
        // one that is simply gone.
        EXPECT_EQ(opaque(s.draw(false)) > 0, c.front);
        EXPECT_EQ(opaque(s.draw(true)) > 0, c.back);
    }
}

TEST(Fighters, BarsOnlyWhenTheyShouldShow) {
    struct Case {
        const char* name;
        float hp_share, stamina_share;
        bool guard, exhausted;
        bool bars;
    };
    const Case cases[] = {
        {"full and calm", 1.0f, 1.0f, false, false, false},
        {"hurt", 0.5f, 1.0f, false, false, true},
        {"tired", 1.0f, 0.5f, false, false, true},
        {"guard up", 1.0f, 1.0f, true, false, true},
        {"exhausted", 1.0f, 1.0f, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        s.alone(0);
        auto& f = s.world.fighters[0];
        f.hp = f.stats.max_hp * c.hp_share;
        f.stamina = f.stats.max_stamina * c.stamina_share;
        f.exhausted = c.exhausted;
        f.track.guard = c.guard ? 8 : 0;
        // The health colour is looked for even where stamina alone is low or the guard is up, so
        // the bars must appear as a pair and not one by one.
        EXPECT_EQ(count(s.draw(false), PLAYER_HEALTH) > 0, c.bars);
    }
    // A reentering fighter never shows bars.
    Scene s;
    s.alone(0);
    // Health this low would bring up the bars, so their absence below is due to reentering.
    s.world.fighters[0].hp = 1.0f;
    s.world.fighters[0].reentering = true;
    s.world.fighters[0].y = 40.0f;
    EXPECT_EQ(count(s.draw(true), PLAYER_HEALTH), 0u);
    // The fighter itself must still be painted; otherwise an empty canvas would satisfy the check
    // before it.
    EXPECT_GT(opaque(s.draw(true)), 0u);
}

TEST(Fighters, ExhaustedStaminaBarBlinksWithTheTick) {
    Scene s;
    s.alone(0);
    auto& f = s.world.fighters[0];
    f.exhausted = true;
    f.stamina = 0.0f;
    s.world.tick = 16;
    // Nothing but the tick changes between the two pictures. Ticks 16 and 24 fall into opposite
    // phases of the blink: 14 pixels have the colour in the first and none in the second.
    EXPECT_EQ(count(s.draw(false), 0xFF2424FFu), 14u);
    s.world.tick = 24;
    EXPECT_EQ(count(s.draw(false), 0xFF2424FFu), 0u);
}

TEST(Fighters, VanishFadesOutButKeepsTheBars) {
    auto at_frame = [](std::uint8_t frame) {
        Scene s;
        s.alone(0);
        auto& f = s.world.fighters[0];
        // At half health the bars are due, so they can be checked in the frame where the figure
        // has vanished.
        f.hp = f.stats.max_hp * 0.5f;
        f.state = FighterState::Attack;
        // While a fighter attacks, state_arg holds the number of the move and frame how far it has
        // come.
        f.state_arg = static_cast<std::uint8_t>(moves::MoveId::Vanish);
        f.frame = frame;
        return s.draw(false);
    };
    const auto normal = at_frame(1);
    const auto faint = at_frame(3);
    const auto fainter = at_frame(4);
    const auto gone = at_frame(5);
    EXPECT_EQ(opaque(gone), 28u);  // the two bars' backgrounds and fills only
    EXPECT_GT(count(gone, PLAYER_HEALTH), 0u);
    EXPECT_GT(opaque(faint), opaque(gone));
    // The faint frames are translucent where the normal frame is opaque.
    std::size_t solid_normal = 0, solid_faint = 0, solid_fainter = 0;
    // The canvases have the same size, so one index serves all three. Alpha 255 means fully solid;
    // this is stricter than opaque(), which also counts the faint pixels.
    for (std::size_t i = 3; i < normal.size(); i += 4) {
        solid_normal += normal[i] == 255;
        solid_faint += faint[i] == 255;
        solid_fainter += fainter[i] == 255;
    }
    EXPECT_GT(solid_normal, solid_faint);
    // Frames 3 and 4 must have equally many solid pixels, whatever the strength of the translucent
    // ones.
    EXPECT_EQ(solid_faint, solid_fainter);
}

TEST(Fighters, DebugOverlayOutlinesTheHitBoxOfAnActiveAttack) {
    constexpr std::uint32_t BOX = 0xFF5050FFu;
    auto jab = [](bool debug, std::uint8_t frame) {
        Scene s;
        s.alone(0);
        s.view.debug = debug;
        auto& f = s.world.fighters[0];
        f.state = FighterState::Attack;
        f.state_arg = static_cast<std::uint8_t>(moves::MoveId::Jab);
        f.frame = frame;
        return s.draw(false);
    };
    // Frames count from 0, so the first active frame has the number of startup frames: after
    // frames 0 to 2 of a startup of 3, frame 3 can hit.
    const std::uint8_t active = rig::move_def(moves::MoveId::Jab).startup;
    EXPECT_GT(count(jab(true, active), BOX), 0u) << "an active jab shows its box";
    EXPECT_EQ(count(jab(false, active), BOX), 0u) << "only in the overlay";
    Scene margin;
    margin.alone(0);
    margin.view.debug = true;
    auto& f = margin.world.fighters[0];
    f.state = FighterState::Attack;
    f.state_arg = static_cast<std::uint8_t>(moves::MoveId::Jab);
    f.frame = active;
    auto canvas = paint::arena_canvas();
    // Called directly because Scene::draw passes a shift of 0. The 18 rows of shift make this a
    // margin pass; fighter, frame and debug flag are those that showed the box above.
    margin.view.fighters_at(canvas, margin.world, false, 18);
    EXPECT_EQ(count(canvas, BOX), 0u) << "never in a margin pass";
}

TEST(Fighters, SaberChargeRisesWhileFightingAndStaysInMarginPasses) {
    Scene s;
    s.alone(0);
    auto& f = s.world.fighters[0];
    f.held = items::Held{ItemKind::Brightsaber, 0, 0, 0, false};
    f.state = FighterState::Block;
    std::vector<std::uint8_t> seen;
    // The charge moves by drawing and not by stepping the world: each draw in a fighting state
    // adds one, up to 3, so the fourth draw leaves it there.
    for (int i = 0; i < 4; ++i) {
        s.draw(false);
        seen.push_back(s.view.charge.at(0));
    }
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{1, 2, 3, 3}));
    // The fighter is idle now and an ordinary draw would lower the charge. A window frame is put
    // together from several passes, and the margin ones must not count as further steps.
    s.view.margin_pass = true;
    f.state = FighterState::Idle;
    s.draw(false);
    EXPECT_EQ(s.view.charge.at(0), 3);
    s.view.margin_pass = false;
    s.draw(false);
    EXPECT_EQ(s.view.charge.at(0), 2);
    // Another weapon in hand drops the charge to 0 at once instead of letting it sink by one. The
    // entry itself stays in the map, or at() would throw.
    f.held = items::Held{ItemKind::IronSword, 0, 0, 0, false};
    s.draw(false);
    EXPECT_EQ(s.view.charge.at(0), 0);
}

TEST(Fighters, NunchuckSwingHoldsStillDuringMarginPasses) {
    Scene s;
    s.alone(0);
    s.world.fighters[0].held = items::Held{ItemKind::Nunchucks, 0, 0, 0, false};
    s.draw(false);
    ASSERT_TRUE(s.view.swing.contains(0));
    s.draw(false);
    // A copy, because the entry in the map is what the next draw could change.
    const paint::Swing moving = s.view.swing.at(0);
    s.view.margin_pass = true;
    s.draw(false);
    EXPECT_EQ(s.view.swing.at(0), moving);
    s.view.margin_pass = false;
    // Without the weapon the entry is erased, unlike the saber's charge, which stays as a zero.
    s.world.fighters[0].held.reset();
    s.draw(false);
    EXPECT_FALSE(s.view.swing.contains(0));
}

TEST(Fighters, MarginPassesStampingTheArenaPassFiguresInTheirBlockPaintWhatComposingTheirOwnWholePaints) {
    // Window frames of running fights (the busy scene and the benchmark worlds, stepped) and of every
    // move at its frames on fighters at both edges and high up, with every glow, tint and whip on:
    // painted with the kept figures laid in each margin's block alone, with every pass composing its
    // own, and with the figures laid whole, frame after frame.
    paint::View kept = paint::View::create(shipped());
    paint::View own = paint::View::create(shipped());
    // The two switches are turned off one at a time, so a difference from the first view points to
    // either the reuse of figures or the clipping to the margin's block.
    own.keep_figures = false;
    paint::View whole = paint::View::create(shipped());
    whole.clip_margins = false;
    std::size_t frames = 0;
    // The three views live through the whole test and carry their state from frame to frame. Each
    // must therefore paint each frame: returning after the first mismatch would leave the third
    // view a step behind.
    const auto same = [&](const world::World& w) {
        const paint::Frame a = kept.render_window(w, 0, std::nullopt, false);
        const paint::Frame b = own.render_window(w, 0, std::nullopt, false);
        const paint::Frame c = whole.render_window(w, 0, std::nullopt, false);
        ++frames;
        return a.pixels == b.pixels && a.pixels == c.pixels;
    };
    // The worlds are taken by value because step() changes them and the elements of the list are
    // const.
    for (world::World w : {scenes::busy_world(0), bench_worlds::mid_stage_world(), bench_worlds::stage_200_world()})
        for (int t = 0; t < 240; ++t) {
            w.step();
            // Stepping 240 ticks and painting on the even ones gives 120 frames for each of the
            // three worlds, 360 together.
            if (t % 2 == 0) {
                ASSERT_TRUE(same(w)) << "tick " << t;
            }
        }
    for (std::size_t m = 0; m < moves::MOVE_COUNT; ++m) {
        const moves::MoveDef def = rig::move_def(static_cast<moves::MoveId>(m));
        // Runs eight frames beyond the active ones to take in what follows the strike: with a
        // startup of 3 and 2 active frames it paints frames 0, 2, and so on up to 12.
        for (int fr = 0; fr < def.startup + def.active + 8; fr += 2) {
            ASSERT_TRUE(same(scenes::striking_world(m, fr))) << "move " << m << " frame " << fr;
        }
    }
    // The fights give 360 frames, so more than 640 have to come from the moves. This notices when
    // a loop shrinks and the comparison passes on too little.
    EXPECT_GT(frames, 1000u);
}

TEST(Fighters, FightersAcrossTheMarginsEdgesPaintTheSameLaidInTheBlocksAloneAsLaidWhole) {
    // A fighter in the air across each edge of each margin's block: the sides' inner edges at every
    // height, the bottom of the side passes shifted down, and the top margin's ends and bottom; with the
    // kept picture and painted whole.
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "kept picture" : "painted whole");
        // Both views are kept across all positions of one setting, so the kept picture is tested
        // while fighters move from frame to frame.
        paint::View clipped = paint::View::create(shipped());
        paint::View whole = paint::View::create(shipped());
        whole.clip_margins = false;
        clipped.keep_picture = whole.keep_picture = kept;
        const world::World striking = scenes::striking_world(static_cast<std::size_t>(moves::MoveId::DiveKick), 4);
        // Eight places across and 37 heights, 0 to 108 in steps of 3, make 296 windows for each
        // setting.
        for (const float x : {-6.0f, 3.0f, 10.0f, 17.0f, 160.0f, 168.0f, 175.0f, 182.0f})
            for (float y = 0.0f; y <= 110.0f; y += 3.0f) {
                // Starts again from the same striking world, so no position leaves a trace in the
                // next one.
                world::World w = striking;
                // Leaves two fighters; the second is the one moved over the edges.
                w.fighters.resize(2);
                w.fighters[1].x = x, w.fighters[1].y = y, w.fighters[1].on_ground = false;
                ASSERT_EQ(clipped.render_window(w, 0, std::nullopt, false).pixels,
                          whole.render_window(w, 0, std::nullopt, false).pixels)
                    << "at " << x << ", " << y;
            }
    }
}

}  // namespace

namespace {

// The halo as the outline glow's rule reads, pixel by pixel.
std::vector<std::int32_t> plain_halo(std::span<const std::uint8_t> layer, figure::Area area) {
    constexpr std::int32_t W = paint::ARENA_W, H = paint::ARENA_H;
    // Outside the canvas everything counts as clear, and the bounds are tested before the layer is
    // indexed. The area is not looked at, so an opaque pixel just outside it still rules out or
    // lights up its neighbours.
    const auto op = [&](std::int32_t x, std::int32_t y) {
        return x >= 0 && y >= 0 && x < W && y < H && layer[4u * static_cast<std::size_t>(x + W * y) + 3] != 0;
    };
    // The bounds start inside out, so the first opaque pixel sets all four. If hi is still -1
    // afterwards, the area has no opaque pixel and the halo is empty, even when there are some
    // outside the area.
    std::int32_t lo = W, hi = -1, top = H, bottom = -1;
    for (std::int32_t y = area.y0; y <= area.y1; ++y)
        for (std::int32_t x = area.x0; x <= area.x1; ++x)
            if (op(x, y)) lo = std::min(lo, x), hi = std::max(hi, x), top = std::min(top, y), bottom = std::max(bottom, y);
    std::vector<std::int32_t> cells;
    if (hi < 0) return cells;
    // The halo reaches two pixels beyond the opaque ones, so the box grows by two on each side and
    // is cut at the canvas. Going row by row also fixes the order of the cells, which the
    // comparison depends on.
    for (std::int32_t y = std::max(top - 2, 0); y <= std::min(bottom + 2, H - 1); ++y)
        for (std::int32_t x = std::max(lo - 2, 0); x <= std::min(hi + 2, W - 1); ++x) {
            if (op(x, y)) continue;
            // A cell holds the pixel's index doubled, with the lowest bit set for a direct
            // neighbour. Pixel 3 of row 0 is 7 next to an opaque pixel and 6 when it is two steps
            // away; a diagonal neighbour counts as two steps.
            if (op(x + 1, y) || op(x - 1, y) || op(x, y + 1) || op(x, y - 1)) cells.push_back((x + W * y) * 2 + 1);
            else if (op(x + 2, y) || op(x - 2, y) || op(x, y + 2) || op(x, y - 2) || op(x + 1, y + 1) ||
                     op(x + 1, y - 1) || op(x - 1, y + 1) || op(x - 1, y - 1))
                cells.push_back((x + W * y) * 2);
        }
    return cells;
}

}  // namespace

TEST(Fighters, TheHaloIsEveryClearPixelNextToOrAStepFromTheOpaqueOnes) {
    // Random blobs and single pixels, at the canvas's edges and across the words of a row, faint and
    // opaque, with opaque pixels just outside the area told, and the figures of a played fight.
    std::mt19937 rng(67);
    // Gives 0 to n - 1, so n must be positive. The generator's numbers are fixed by the C++
    // standard while those of its distributions are not, so taking the remainder yields the same
    // cases with each library.
    const auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Reused for all calls in this test, so halo_of must drop the cells of the call before.
    std::vector<std::int32_t> cells;
    for (int i = 0; i < 400; ++i) {
        SCOPED_TRACE(i);
        std::vector<std::uint8_t> layer = paint::arena_canvas();
        const int blobs = 1 + below(5);
        for (int b = 0; b < blobs; ++b) {
            // Corners lie from two pixels before the canvas to one past its last, so some blobs
            // are cut by the edges.
            const int x = below(paint::ARENA_W + 4) - 2, y = below(paint::ARENA_H + 4) - 2;
            // The first blob can be as large as 30 by 40, about the shape of a figure; the others
            // stay within 4 by 4, like loose specks.
            const int w = 1 + below(b == 0 ? 30 : 4), h = 1 + below(b == 0 ? 40 : 4);
            // About one pixel in five is left clear, which puts holes and ragged edges into the
            // blobs, and alpha runs from 1 to 255 because the halo treats faint pixels as opaque.
            for (int v = y; v < y + h; ++v)
                for (int u = x; u < x + w; ++u)
                    if (u >= 0 && v >= 0 && u < paint::ARENA_W && v < paint::ARENA_H && below(5) != 0)
                        layer[4u * static_cast<std::size_t>(u + paint::ARENA_W * v) + 3] = static_cast<std::uint8_t>(1 + below(255));
        }
        const int x0 = below(paint::ARENA_W), y0 = below(paint::ARENA_H);
        // The corners are inclusive and cut to the canvas. The area is drawn without regard to the
        // blobs, so it may miss them, or split one and leave opaque pixels just outside.
        const figure::Area area{x0, y0, std::min(x0 + below(120), paint::ARENA_W - 1), std::min(y0 + below(80), paint::ARENA_H - 1)};
        fighters::halo_of(cells, layer, area);
        ASSERT_EQ(cells, plain_halo(layer, area));
    }
    paint::View view = paint::View::create(shipped());
    world::World w = bench_worlds::stage_200_world();
    figure::Figure fig;
    figure::Composer composer;
    for (int t = 0; t < 120; ++t) {
        // The world is stepped before its figures are composed, so the poses change from tick to
        // tick.
        w.step();
        for (std::size_t i = 0; i < w.fighters.size(); ++i) {
            atlas::Place place{view.assets, {true, true}, true, false, 0, view.atlas_offsets, view.swing, view.charge,
                               composer};
            const std::string name = atlas::atlas_for(view.assets, w, w.fighters[i]);
            const atlas::Posed posed = atlas::posed_of(place, w, name, w.fighters[i], i);
            // Composes into the same figure each time, so pixels and area must be right for the
            // current pose whatever the one before it was.
            atlas::compose_atlas(place, fig, name, posed.pose, w.fighters[i].facing, posed.impact, std::nullopt, posed.look);
            fighters::halo_of(cells, fig.pixels, fig.area);
            ASSERT_EQ(cells, plain_halo(fig.pixels, fig.area)) << "tick " << t << " fighter " << i;
            // The weapon can have a layer of its own, whose halo is worked out apart from the
            // body's but within the same area.
            if (fig.weapon) {
                fighters::halo_of(cells, *fig.weapon, fig.area);
                ASSERT_EQ(cells, plain_halo(*fig.weapon, fig.area));
            }
        }
    }
}
