// dump (full dump): `--dump` writes the game's main screens and scenes: the arena, both bodies, the
// menu pages, the combo list scrolled and in Japanese, the languages, a coin drop, the enemy roster, a
// wave, a defeat, fight and effect GIFs, a pose sheet of getting up; then the item, outfit and platform
// dumps into sub-folders.
#include <array>

#include "app/dev/dump.hpp"
#include "app/dev/preview.hpp"
#include "app/dev/scenes.hpp"
#include "app/host/arena_host.hpp"
#include "sim/catalog/combos.hpp"

namespace dump {

using arena_host::PAGE_MENU;
using arena_host::PAGE_SHOP;
using arena_host::PAGE_SHOP_2;
using arena_host::PAGE_SOUND;
using arena_host::PAGE_LANGUAGE;

// Takes most menu stills from one world `w`, changing its profile between them, so a still depends
// on the lines before it and each temporary change has to be undone. The scenes after that build
// their own worlds. The first failure ends the dump, leaving the files written so far.
Result<void> dump_frames(paint::View& view, const std::filesystem::path& dir) {
    const auto still = [&](const char* name, const World& w, std::uint8_t page) {
        return save_png(dir / name, shot(view, w, page));
    };
    // Differs from `still` in taking a hovered zone.
    const auto render = [&](const char* name, const World& w, std::uint8_t page, std::optional<Hot> zone) {
        return save_png(dir / name, times3(view.render(w, page, zone).pixels, paint::ARENA_W));
    };

    // The menu world.
    profile::Profile menu_profile = scenes::plain_profile(7);
    menu_profile.coins = 80;
    World w = World::create(7, menu_profile);
    scenes::steps(w, 40);
    TRY_VOID(still("fight.png", w, paint::PAGE_NONE));
    // Only the profile changes and no step is taken, so both bodies are shown at the same moment
    // of the fight.
    w.profile.body = fighter::BodyKind::Female;
    TRY_VOID(still("female.png", w, paint::PAGE_NONE));
    w.profile.body = fighter::BodyKind::Male;
    TRY_VOID(still("menu.png", w, PAGE_MENU));
    TRY_VOID(still("sound.png", w, PAGE_SOUND));
    w.profile.coins = 120;
    TRY_VOID(still("shop.png", w, PAGE_SHOP));

    // Kept with 120 coins and put back after the combo pictures, which need other coins, stage and
    // combos.
    const profile::Profile aside = w.profile;
    w.profile.coins = 400;
    w.profile.best_stage = 5;
    w.profile.combos = {{"One-Two", 2}, {"Double Jab", 1}, {"Body Shot", 1}};
    TRY_VOID(render("combos.png", w, PAGE_SHOP_2, Hot{Kind::BuyCombo, 0, 2}));
    // The scroll position lives in the view, not in the world, so it is cleared before use and
    // again after the last combo picture.
    view.combo_scroll = 0;
    view.scroll_combos(15);
    TRY_VOID(render("combos-scrolled.png", w, PAGE_SHOP_2, Hot{Kind::BuyCombo, 0, 17}));
    const std::size_t n = combos::catalog().size();
    // The test for an empty catalogue matters because `n` is unsigned: 0 - 1 would wrap to a huge
    // index.
    view.scroll_combos(static_cast<std::int32_t>(n > 0 ? n - 1 : 0));
    TRY_VOID(render("combos-end.png", w, PAGE_SHOP_2, Hot{Kind::BuyCombo, 0, n > 0 ? n - 1 : 0}));
    w.profile.options.lang = Lang::Ja;
    TRY_VOID(render("combos-ja.png", w, PAGE_SHOP_2, std::nullopt));
    TRY_VOID(render("shop-ja.png", w, PAGE_SHOP, std::nullopt));
    w.profile.options.lang = Lang::En;
    view.combo_scroll = 0;
    w.profile = aside;
    TRY_VOID(still("flags.png", w, PAGE_LANGUAGE));
    w.profile.options.lang = Lang::Zh;
    TRY_VOID(still("menu-zh.png", w, PAGE_MENU));
    w.profile.options.lang = Lang::En;

    {
        World coins = World::create(9, scenes::plain_profile(3));
        if (coins.fighters.size() > 1) coins.fighters[1].hp = 8.0f;
        // Stops once at least five coins are out, or after 720 steps; the still is written either
        // way.
        for (int i = 0; i < 720 && coins.coins.size() <= 4; ++i) (void)coins.step();
        TRY_VOID(still("coins.png", coins, paint::PAGE_NONE));
    }
    TRY_VOID(still("enemies.png", scenes::roster_world(), paint::PAGE_NONE));
    {
        World wave = World::at_stage(21, scenes::plain_profile(1), 5);
        scenes::steps(wave, 48);
        TRY_VOID(still("wave.png", wave, paint::PAGE_NONE));
        // Goes on from the world of the still, so the GIF covers steps 49 to 208 in 80 frames.
        TRY_VOID(write_gif(view, dir, "wave.gif", wave, 160));
    }
    {
        World defeat = scenes::primed_defeat();
        scenes::steps(defeat, 58);
        TRY_VOID(still("defeat.png", defeat, paint::PAGE_NONE));
    }

    struct Film {
        const char* file;
        // A plain function pointer, so the lambdas in the table can't capture anything.
        World (*make)();
        std::uint32_t steps;
    };
    // The size must match the number of rows: a row too few would leave a Film with a null `make`,
    // which the loop below would call.
    static const std::array<Film, 10> FILMS = {{
        {"defeat.gif", scenes::primed_defeat, 160},
        {"fight.gif", [] { return World::create(11, scenes::plain_profile(1)); }, 180},
        {"fight-superhuman.gif", [] { return scenes::showcase(21, 55); }, 480},
        {"fight-energy.gif", [] { return scenes::showcase(21, combos::catalog().size()); }, 480},
        {"recovery.gif", scenes::recovery_demo, 200},
        {"turnaround.gif", scenes::turnaround_demo, 240},
        {"coin-burst.gif", scenes::coin_burst_demo, 200},
        {"coin-ko-stage1.gif", scenes::stage_one_ko_demo, 300},
        {"knockdown.gif", scenes::knockdown_demo, 220},
        {"defeat-getup.gif",
         [] {
             World d = scenes::primed_defeat();
             // The first 560 steps are played unseen, so the GIF shows steps 561 to 782.
             scenes::steps(d, 560);
             return d;
         },
         222},
    }};
    for (const Film& f : FILMS) {
        World film = f.make();
        TRY_VOID(write_gif(view, dir, f.file, film, f.steps));
    }

    static constexpr float GETUP[] = {0, 4, 8, 12, 16, 20, 24, 28, 32};
    TRY_VOID(preview::pose_sheet(view, dir / "getup.png", "getup", GETUP));
    // The same view is handed on, so whatever scroll position it holds here is what the item dump
    // starts from.
    TRY_VOID(dump_items(view, dir / "items"));
    TRY_VOID(dump_outfits(view, dir / "outfits"));
    return dump_platforms(view, dir / "platforms");
}

}  // namespace dump
