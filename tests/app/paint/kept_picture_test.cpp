// The window frame kept from frame to frame: what it paints again, finishes again and tells as changed
// is enough for the frame to be the one painted whole, pixel for pixel; the tiles of the watch hold
// every pixel a drawing call writes; the finish worked out in tiles is the plain finish.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "sim/anim/rig.hpp"
#include "app/assets/damage.hpp"
#include "app/assets/font.hpp"
#include "app/paint/energy.hpp"
#include "app/paint/paint.hpp"
#include "app/paint/view.hpp"
#include "bench/bench_worlds.hpp"
#include "sim/tables/moves.hpp"
#include "tests/support/scenes.hpp"
#include "tests/support/shipped.hpp"

namespace {

using hot::Kind;

bool in_tiles(const damage::Tiles& t, std::int32_t x, std::int32_t y) {
    return ((t.rows[static_cast<std::size_t>(y / damage::TILE)] >> (x / damage::TILE)) & 1u) != 0;
}

// The first pixel (x, y) of two pictures `width` wide that differs outside the tiles; none: (-1, -1).
std::pair<std::int32_t, std::int32_t> differs_outside(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                                                      std::int32_t width, const damage::Tiles& tiles) {
    for (std::size_t i = 0; i < a.size() / 4; ++i) {
        const auto x = static_cast<std::int32_t>(i % static_cast<std::size_t>(width));
        const auto y = static_cast<std::int32_t>(i / static_cast<std::size_t>(width));
        if (!std::equal(a.begin() + 4 * i, a.begin() + 4 * i + 4, b.begin() + 4 * i) && !in_tiles(tiles, x, y))
            return {x, y};
    }
    return {-1, -1};
}

// What the host does besides the world between two frames: the open page, the zone under the mouse and
// whether it is pressed, the switches the menu and F3 flip, and whether the frame shown is handed back.
struct Ui {
    std::uint8_t page = 0;
    std::optional<hot::Hot> hovered;
    bool pressed = false;
    bool give_back = true;
    bool debug = false, impact = true, squish = true, shadow = true;
};

// One frame to paint, with what the host does around it; false ends the run.
using Paint = std::function<bool(const world::World&, const Ui&)>;
// A run of frames: it calls back once a frame, the same frames each time it is run.
using Frames = std::function<void(const Paint&)>;

// What a frame shows: its pixels and zones, hashed (FNV-1a).
std::uint64_t hash_of(const paint::Frame& f) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    const auto add = [&](std::uint64_t v) {
        for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 0x100000001b3ull;
    };
    for (const std::uint8_t b : f.pixels) h = (h ^ b) * 0x100000001b3ull;
    for (const hot::Zone& z : f.zones)
        add((std::uint64_t{static_cast<std::uint8_t>(z.hot.kind)} << 48) ^ (std::uint64_t(static_cast<std::uint32_t>(z.x)) << 32) ^
            (std::uint64_t(static_cast<std::uint32_t>(z.y)) << 16) ^ static_cast<std::uint64_t>(z.w * 1000 + z.h) ^
            (std::uint64_t{z.hot.param} << 56) ^ (z.hot.index << 40));
    return h;
}

// Paints the run with a view that keeps its picture, then again with one painting every frame whole, each
// on its own (the kept view keeps its figures from frame to frame, and they are its own): the frames
// must be the same, and each kept frame may differ from the one before only in the tiles it tells.
::testing::AssertionResult same_as_painted_whole(const Frames& run, int* frames = nullptr) {
    std::vector<std::uint64_t> kept;
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    {
        paint::View view = paint::View::create(test_support::shipped_assets());
        std::vector<std::uint8_t> shown;
        std::uint64_t shown_serial = 0;
        run([&](const world::World& w, const Ui& ui) {
            view.debug = ui.debug, view.impact = ui.impact, view.squish = ui.squish, view.shadow = ui.shadow;
            paint::Frame f = view.render_window(w, ui.page, ui.hovered, ui.pressed);
            if (f.change.after != 0 && f.change.after != shown_serial) {
                result = ::testing::AssertionFailure() << "frame " << kept.size() << ": the change follows frame "
                                                       << f.change.after << ", not " << shown_serial;
                return false;
            }
            if (f.change.after != 0) {
                const auto [x, y] = differs_outside(f.pixels, shown, paint::WINDOW_W, f.change.tiles);
                if (x >= 0) {
                    result = ::testing::AssertionFailure() << "frame " << kept.size() << ": (" << x << ", " << y
                                                           << ") changed outside the tiles told";
                    return false;
                }
            }
            kept.push_back(hash_of(f));
            shown = f.pixels;
            shown_serial = f.change.serial;
            if (ui.give_back) view.give_back(std::move(f.pixels));
            return true;
        });
    }
    if (!result) return result;
    paint::View view = paint::View::create(test_support::shipped_assets());
    view.keep_picture = false;
    std::size_t at = 0;
    run([&](const world::World& w, const Ui& ui) {
        view.debug = ui.debug, view.impact = ui.impact, view.squish = ui.squish, view.shadow = ui.shadow;
        paint::Frame f = view.render_window(w, ui.page, ui.hovered, ui.pressed);
        if (at >= kept.size() || hash_of(f) != kept[at]) {
            result = ::testing::AssertionFailure() << "frame " << at << " differs from the one painted whole";
            return false;
        }
        ++at;
        view.give_back(std::move(f.pixels));
        return true;
    });
    if (frames != nullptr) *frames = static_cast<int>(at);
    return result;
}

TEST(KeptPicture, FramesOfPlayedWorldsAreThoseOfFramesPaintedWhole) {
    // Worlds played on their own as the game plays them, two ticks a frame and one: a fresh profile's
    // first minutes (the entrance, fights, knock-outs, coins, the next waves and stages, whose ground
    // changes), a full wave under a loot rain, and stage 200 with everything armed, potions and a mastered
    // sword. Now and then a fighter is put off the stage's side, so that it rises back in from below.
    std::size_t behind = 0, fading = 0, sinking = 0;
    const Frames run = [&](const Paint& paint) {
        behind = fading = sinking = 0;
        const auto play = [&](world::World w, int frames, int ticks) {
            for (int i = 0; i < frames; ++i) {
                if (i % 300 == 150 && !w.fighters.empty())
                    w.fighters[static_cast<std::size_t>(i / 300) % w.fighters.size()].x = -4.0f;
                for (int t = 0; t < ticks; ++t) w.step();
                fading += w.fade != 0;
                for (const fighter::Fighter& f : w.fighters) behind += f.present && f.reentering;
                for (const world::GroundItem& item : w.items) sinking += item.sink != 0;
                if (!paint(w, {})) return false;
            }
            return true;
        };
        (void)(play(bench_worlds::fresh_world(), 5400, 2) && play(bench_worlds::fresh_world(), 1800, 1) &&
               play(bench_worlds::mid_stage_world(), 900, 2) && play(bench_worlds::stage_200_world(), 900, 2));
    };
    int frames = 0;
    ASSERT_TRUE(same_as_painted_whole(run, &frames));
    EXPECT_EQ(frames, 9000);
    EXPECT_GT(fading, 0u) << "a ground change was painted";
    EXPECT_GT(behind, 0u) << "a fighter rising back in from below was painted";
    EXPECT_GT(sinking, 0u) << "an item sinking away was painted";
}

TEST(KeptPicture, FramesAreThoseOfFramesPaintedWholeWhateverTheHostAndMenuDo) {
    // The busy scene (every kind of coin, flight, shot and effect, a ground change) tick after tick while
    // the mouse hovers and presses the HUD, pages open and close, F3 and the menu's switches flip, the
    // game pauses, the corner, the opacity and the shadow change, the potions and the player's weapon
    // change under the HUD, fighters reach the margins, and frames are not always handed back.
    const Frames run = [](const Paint& paint) {
        std::mt19937 rng(63);
        const auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        const Kind buttons[] = {Kind::PrestigeButton, Kind::OutfitsButton, Kind::ItemsButton, Kind::ShopButton,
                                Kind::MenuButton, Kind::Coin};
        const profile::Corner corners[] = {profile::Corner::BottomRight, profile::Corner::BottomLeft,
                                         profile::Corner::TopRight, profile::Corner::TopLeft};
        Ui ui;
        profile::Corner corner = profile::Corner::BottomRight;
        float opacity = 1.0f;
        bool paused = false;
        std::uint8_t potions = 3;
        for (std::uint64_t t = 0; t < 1500; ++t) {
            world::World w = scenes::busy_world(t / 3);
            const int what = below(40);
            if (what == 0) ui.hovered.reset();
            else if (what == 1) ui.hovered = hot::Hot{buttons[below(6)]};
            else if (what == 2) ui.pressed = !ui.pressed;
            else if (what == 3) ui.page = below(3) == 0 ? static_cast<std::uint8_t>(1 + below(9)) : 0;
            else if (what == 4) ui.debug = !ui.debug;
            else if (what == 5) ui.impact = !ui.impact;
            else if (what == 6) ui.squish = !ui.squish;
            else if (what == 7) paused = !paused;
            else if (what == 8) corner = corners[below(4)];
            else if (what == 9) opacity = below(2) == 0 ? 1.0f : 0.55f + 0.1f * static_cast<float>(below(5));
            else if (what == 10) ui.shadow = !ui.shadow;
            else if (what == 11) potions = static_cast<std::uint8_t>(below(6));
            ui.give_back = below(8) != 0;
            w.profile.options.paused = paused;
            w.position.corner = corner;
            w.profile.options.opacity = opacity;
            w.profile.potions = potions;
            w.profile.best_stage = t % 200 < 100 ? 3 : 7;  // the prestige button comes and goes
            if (t % 300 > 250 && !w.fighters.empty()) w.fighters[0].held.reset();  // no mastery dots
            if (t % 97 < 20 && w.fighters.size() > 1) {
                w.fighters[1].x = 3.0f + static_cast<float>(t % 7);  // the left margin, sometimes high up
                w.fighters[1].y = t % 2 == 0 ? 60.0f : 20.0f;
            }
            if (!paint(w, ui)) return;
        }
    };
    int frames = 0;
    ASSERT_TRUE(same_as_painted_whole(run, &frames));
    EXPECT_EQ(frames, 1500);
}

TEST(KeptPicture, FramesAreThoseOfFramesPaintedWholeWhileTheFightersChangeClothesAndWeapons) {
    // A full wave fights on its own while, between frames, the player's outfit is put on, changed and
    // taken off, the body changes, weapons come and go, an enemy takes another enemy's atlas or one that
    // does not exist, and a fighter leaves the list so that the next takes its place: the kept view,
    // which keeps what each fighter's names were found to be, must paint what a view painting every
    // frame whole paints.
    const Frames run = [](const Paint& paint) {
        world::World w = bench_worlds::mid_stage_world();
        const std::vector<outfits::Outfit> outfits = w.outfits();
        const items::ItemKind weapons[] = {items::ItemKind::IronSword, items::ItemKind::Nunchucks,
                                           items::ItemKind::Spear, items::ItemKind::Brightsaber};
        for (int frame = 0; frame < 900; ++frame) {
            w.step();
            w.step();
            if (frame % 23 == 0 && !outfits.empty()) w.profile.outfit = outfits[(frame / 23) % outfits.size()].id;
            if (frame % 61 == 0) w.profile.outfit.reset();
            if (frame % 89 == 0)
                w.profile.body = w.profile.body == traits::BodyKind::Male ? traits::BodyKind::Female
                                                                           : traits::BodyKind::Male;
            if (frame % 31 == 0) w.fighters[0].held = items::Held{weapons[(frame / 31) % std::size(weapons)], 3, 0, 0, false};
            if (frame % 43 == 0) w.fighters[0].held.reset();
            if (frame % 37 == 0 && w.fighters.size() > 2) w.fighters[1].atlas = w.fighters[2].atlas;
            if (frame % 71 == 0 && w.fighters.size() > 1) w.fighters.back().atlas = frame % 142 == 0 ? "nobody" : "enemy2_male";
            if (frame == 450 && w.fighters.size() > 2) w.fighters.erase(w.fighters.begin() + 1);
            if (!paint(w, {})) return;
        }
    };
    int frames = 0;
    ASSERT_TRUE(same_as_painted_whole(run, &frames));
    EXPECT_EQ(frames, 900);
}

TEST(KeptPicture, TheFinishInTilesIsThePlainFinish) {
    // Pictures that change a little (a blob moves, a pixel appears, colours change under the same
    // alpha), a lot (a new picture) or not at all, at the edges, with the corner, the switch, the
    // opacity and the size changing; the tiles told hold the changed pixels and at times more.
    std::mt19937 rng(64);
    const auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    paint::KeptFinish kept;
    int width = 211, height = 135;
    std::vector<std::uint8_t> picture(4u * width * height, 0), out(picture.size(), 0);
    const profile::Corner corners[] = {profile::Corner::BottomRight, profile::Corner::BottomLeft, profile::Corner::TopRight,
                                     profile::Corner::TopLeft};
    profile::Corner corner = profile::Corner::BottomRight;
    bool on = true;
    float opacity = 1.0f;
    for (int frame = 0; frame < 600; ++frame) {
        SCOPED_TRACE(frame);
        const std::vector<std::uint8_t> before = picture;
        damage::Tiles told;
        const auto put = [&](int x, int y, std::uint8_t a, std::uint8_t r) {
            if (x < 0 || y < 0 || x >= width || y >= height) return;
            std::uint8_t* px = &picture[4u * (static_cast<std::size_t>(y) * width + x)];
            px[0] = r, px[1] = static_cast<std::uint8_t>(y), px[2] = 7, px[3] = a;
        };
        bool whole = false;
        const int what = below(24);
        if (what == 0) corner = corners[below(4)];
        else if (what == 1) on = !on;
        else if (what == 2) opacity = below(2) == 0 ? 1.0f : 0.35f + 0.1f * static_cast<float>(below(7));
        else if (what == 3) {
            width = 5 + below(220), height = 3 + below(140);
            picture.assign(4u * width * height, 0);
            out.assign(picture.size(), 0);
            whole = true;
        } else if (what == 4) {
            for (std::size_t i = 3; i < picture.size(); i += 4) picture[i] = below(3) == 0 ? static_cast<std::uint8_t>(rng()) : 0;
        } else if (what < 18) {
            const int x = below(width + 6) - 3, y = below(height + 6) - 3, w = 1 + below(12), h = 1 + below(12);
            const auto a = static_cast<std::uint8_t>(below(4) == 0 ? 0 : 1 + below(255));
            const auto r = static_cast<std::uint8_t>(rng());
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i) put(x + i, y + j, a, r);
        }
        if (what == 5) whole = true;  // the pixels handed out last are not there to write over
        if (whole) out.assign(out.size(), 0xAB);
        // The tiles of every changed pixel, and now and then some that did not change. A picture of
        // another size was told whole; the one before it is not there to compare with.
        if (before.size() == picture.size())
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const std::size_t at = 4u * (static_cast<std::size_t>(y) * width + x);
                    if (!std::equal(before.begin() + at, before.begin() + at + 4, picture.begin() + at))
                        told.mark(x, y, x, y);
                }
        if (below(3) == 0) told.mark(below(width), below(height), below(width), below(height));
        std::vector<std::uint8_t> plain = picture;
        paint::View::finish(on, plain, width, corner, opacity);
        const std::vector<std::uint8_t> last = out;
        const damage::Tiles written =
            paint::View::finish_tiles(kept, on, picture, out, width, corner, opacity, told, whole);
        ASSERT_EQ(out, plain) << width << " x " << height << " corner " << int(corner) << " on " << on;
        if (!whole) {
            const auto [x, y] = differs_outside(out, last, width, written);
            ASSERT_LT(x, 0) << "(" << x << ", " << y << ") was written outside the tiles given";
        }
    }
}

TEST(KeptPicture, EveryDrawingCallTellsTheWatchWhereItWrote) {
    // Each call on a canvas of random pixels, at places on it, across its edges and off it: every
    // pixel it changed lies in a tile the watch marked. Another canvas watched sees nothing.
    const art::Assets& assets = test_support::shipped_assets();
    ASSERT_FALSE(assets.coins.empty());
    const art::Image& coin = assets.coins[3].frames.at(0);
    const art::Sprite* sprite = nullptr;
    for (const auto& [name, c] : assets.characters)
        for (const auto& [part, s] : c.sprites)
            if (sprite == nullptr && s.image.width > 2) sprite = &s;
    ASSERT_NE(sprite, nullptr);
    std::vector<std::uint8_t> layer = paint::arena_canvas();
    paint::rect(layer, 80, 40, 6, 9, 0xFF00FF00u);
    struct Case {
        const char* name;
        std::function<void(std::span<std::uint8_t>, std::int32_t x, std::int32_t y)> draw;
    };
    const std::vector<Case> cases = {
        {"plot", [](auto c, std::int32_t x, std::int32_t y) { paint::plot(c, x, y, 0x80FF0000u); }},
        {"rect", [](auto c, std::int32_t x, std::int32_t y) { paint::rect(c, x, y, 13, 7, 0xC000FF00u); }},
        {"blit", [&](auto c, std::int32_t x, std::int32_t y) { paint::blit(c, coin, x, y, 100); }},
        {"blit dimmed", [&](auto c, std::int32_t x, std::int32_t y) { paint::blit(c, coin, x, y, 60); }},
        {"blit_rainbow", [&](auto c, std::int32_t x, std::int32_t y) { paint::blit_rainbow(c, coin, x, y, 90); }},
        {"blit_scaled",
         [&](auto c, std::int32_t x, std::int32_t y) {
             paint::blit_scaled(c, *sprite, {1, 1, static_cast<float>(x), static_cast<float>(y), 40.0f, 100, false,
                                false, 1.7f, 1.2f, 0, 1, 2, 2});
         }},
        {"blit_span",
         [&](auto c, std::int32_t x, std::int32_t y) {
             paint::blit_span(c, assets.ground_sets.at(0), x, 60, static_cast<float>(89 - y), 5);
         }},
        {"glow_outline",
         [&](auto c, std::int32_t x, std::int32_t y) { paint::glow_outline(c, layer, x - 80, y - 40, 0xFF0000FFu, 0.8f); }},
        {"energy disc",
         [](auto c, std::int32_t x, std::int32_t y) {
             energy::disc(c, static_cast<float>(x), static_cast<float>(y), 4.5f, 0x00FFFFu, 200);
         }},
        {"text", [](auto c, std::int32_t x, std::int32_t y) { font::draw(c, 175, 90, x, y, "Tavvik 63 é", 0xFFFFFFFFu); }},
        {"text right", [](auto c, std::int32_t x, std::int32_t y) { paint::draw_right(c, x, y, "1234", 0xFF00FFFFu); }},
    };
    std::mt19937 rng(65);
    for (const Case& c : cases)
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{{40, 30}, {-3, -4}, {170, 85}, {-20, 40}, {90, 200}}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(x) + "," + std::to_string(y));
            std::vector<std::uint8_t> canvas(paint::ARENA_BYTES), other(paint::ARENA_BYTES);
            for (std::uint8_t& b : canvas) b = static_cast<std::uint8_t>(rng() % 3 == 0 ? 0 : rng());
            const std::vector<std::uint8_t> before = canvas;
            damage::Watch watch, elsewhere;
            {
                const damage::Watching on(elsewhere, other);
                {
                    const damage::Watching inner(watch, canvas);
                    c.draw(canvas, x, y);
                }
                EXPECT_EQ(damage::watching, &elsewhere) << "the watch set before comes back";
            }
            EXPECT_EQ(damage::watching, nullptr);
            EXPECT_TRUE(elsewhere.tiles.empty());
            const auto [fx, fy] = differs_outside(canvas, before, paint::ARENA_W, watch.tiles);
            EXPECT_LT(fx, 0) << "(" << fx << ", " << fy << ") written, not told";
        }
}

TEST(KeptPicture, WhatMovesAndWhatLiesOnTheGroundTellTheWatchWhereTheyWrote) {
    // The passes of what moves, on a canvas of random pixels: the busy scene (every coin, flight, shot and
    // effect) and every move at its frames with every glow, tint and whip, each moved a pixel at a time
    // across a tile, so that a pixel written a little beyond what was told lands in a tile not marked.
    paint::View view = paint::View::create(test_support::shipped_assets());
    std::mt19937 rng(66);
    std::vector<std::uint8_t> canvas(paint::ARENA_BYTES);
    const auto check = [&](const world::World& w, bool back) -> ::testing::AssertionResult {
        for (std::uint8_t& b : canvas) b = static_cast<std::uint8_t>(rng() % 4 == 0 ? 0 : rng());
        const std::vector<std::uint8_t> before = canvas;
        damage::Watch watch;
        {
            const damage::Watching on(watch, canvas);
            if (back) {
                view.fighters_at(canvas, w, true, 0);
                view.ground_items(canvas, w.items, true);
            } else {
                view.ground_items(canvas, w.items, false);
                view.front_layer(canvas, w);
            }
        }
        const auto [x, y] = differs_outside(canvas, before, paint::ARENA_W, watch.tiles);
        if (x >= 0) return ::testing::AssertionFailure() << "(" << x << ", " << y << ") written, not told";
        return ::testing::AssertionSuccess();
    };
    const auto shifted = [](world::World w, int dx, int dy) {
        for (fighter::Fighter& f : w.fighters) f.x += static_cast<float>(dx), f.y += static_cast<float>(dy);
        for (world::GroundCoin& c : w.coins) c.x += static_cast<float>(dx), c.y += static_cast<float>(dy);
        for (world::GroundItem& i : w.items) i.x += static_cast<float>(dx), i.y += static_cast<float>(dy);
        for (shot::Projectile& p : w.shots) p.x += static_cast<float>(dx), p.y += static_cast<float>(dy);
        for (world::Blast& b : w.blasts) b.x += static_cast<float>(dx), b.y += static_cast<float>(dy);
        return w;
    };
    for (std::uint64_t t = 0; t < 60; t += 3)
        for (int d = 0; d < damage::TILE; ++d) {
            const world::World w = shifted(scenes::busy_world(t), d, d % 3);
            ASSERT_TRUE(check(w, false)) << "tick " << t << " shifted " << d;
            ASSERT_TRUE(check(w, true)) << "tick " << t << " shifted " << d << ", the back layer";
        }
    for (std::size_t m = 0; m < moves::MOVE_COUNT; ++m) {
        const moves::MoveDef def = rig::move_def(static_cast<moves::MoveId>(m));
        for (int fr = 0; fr < def.startup + def.active + 8; fr += 3) {
            world::World w = scenes::striking_world(m, fr);
            if (w.fighters.size() > 3) w.fighters[3].reentering = true;
            const int d = static_cast<int>((m + static_cast<std::size_t>(fr)) % damage::TILE);
            ASSERT_TRUE(check(shifted(w, d, 0), false)) << "move " << m << " frame " << fr;
            ASSERT_TRUE(check(shifted(w, 0, d), true)) << "move " << m << " frame " << fr << ", the back layer";
        }
    }
}

TEST(Tiles, MarksAndRunsFollowThePixels) {
    struct Case {
        const char* rule;
        std::int32_t width;  // of the picture, 135 high
        std::vector<damage::Rect> marked;
        std::vector<damage::Rect> runs;
    };
    const std::vector<Case> cases = {
        {"one pixel marks its tile", 211, {{9, 9, 9, 9}}, {{8, 8, 15, 15}}},
        {"a box across tiles marks each", 211, {{7, 0, 8, 0}}, {{0, 0, 15, 7}}},
        {"off the picture's top left nothing", 211, {{-9, -9, -1, -1}}, {}},
        {"the last tiles are cut by the edge", 211, {{209, 133, 300, 300}}, {{208, 128, 210, 134}}},
        {"tiles apart in a row are two runs", 211, {{0, 0, 0, 0}, {20, 3, 20, 3}}, {{0, 0, 7, 7}, {16, 0, 23, 7}}},
        {"a box down the rows is a run a row", 211, {{30, 5, 33, 9}}, {{24, 0, 39, 7}, {24, 8, 39, 15}}},
        {"the tiles of the last column of the widest picture", 512, {{511, 0, 600, 0}}, {{504, 0, 511, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        damage::Tiles t;
        for (const damage::Rect& r : c.marked) t.mark(r);
        std::vector<damage::Rect> runs;
        damage::each_run(t, c.width, 135, [&](const damage::Rect& r) { runs.push_back(r); });
        EXPECT_EQ(runs, c.runs);
    }
    damage::Tiles all;
    all.mark_all(211, 135);
    int pixels = 0;
    damage::each_run(all, 211, 135, [&](const damage::Rect& r) { pixels += (r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1); });
    EXPECT_EQ(pixels, 211 * 135) << "every pixel once";
}

}  // namespace
