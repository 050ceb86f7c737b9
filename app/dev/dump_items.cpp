// dump (items and swords): `--dump-items` writes the items page of the menu in its states and
// languages, the potion pool, one arena GIF per item scene and the stance GIFs; `--dump-swords2` the
// combo close-ups of the larger weapons, the magic wave, a potion drunk, the stats page, the stamina
// display and the window's drop shadow.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/dev/dump.hpp"
#include "app/dev/outfile.hpp"
#include "app/dev/scenes.hpp"
#include "app/host/arena_host.hpp"

namespace dump {

using items::ItemKind;
using arena_host::PAGE_SHOP;
using arena_host::PAGE_ITEMS;

namespace {

profile::Profile item_scene_profile() {
    profile::Profile p = scenes::plain_profile(7);
    p.coins = 120;
    p.potions = 2;
    return p;
}

}  // namespace

// =================================================================================================
// `--dump-items`
// =================================================================================================

Result<void> dump_items(paint::View& view, const std::filesystem::path& dir) {
    TRY_VOID(outfile::make_dirs(dir));
    World w = World::create(7, item_scene_profile());
    scenes::steps(w, 40);

    TRY_VOID(save_png(dir / "items.png", on_bg(render3(view, w, PAGE_ITEMS, Hot{Kind::BuyGood, 0, 0}), GIF_BG)));
    // Scrolls by an amount from wherever the view stands. The steps of 99 further down rely on
    // `scroll` stopping at the ends of the list.
    view.scroll(PAGE_ITEMS, 4);
    TRY_VOID(save_png(dir / "items-crowbar.png", on_bg(shot(view, w, PAGE_ITEMS), GIF_BG)));
    view.scroll(PAGE_ITEMS, -99);
    (void)w.give(0, items::Held{ItemKind::Stone, 3, 0, 0, false});
    view.scroll(PAGE_ITEMS, 99);
    TRY_VOID(save_png(dir / "items-scrolled.png", on_bg(render3(view, w, PAGE_ITEMS, Hot{Kind::BuyGood, 0, 25}), GIF_BG)));
    view.scroll(PAGE_ITEMS, -99);
    // Takes away the stone given for the scrolled picture, so that the pictures after it show the
    // player with empty hands.
    w.fighters[0].held.reset();
    // Kept so that the 30 coins apply to a single still; the language pictures have the earlier
    // amount again.
    const money::Money coins = w.profile.coins;
    w.profile.coins = 30;
    TRY_VOID(save_png(dir / "items-affordable-first.png", on_bg(shot(view, w, PAGE_ITEMS), GIF_BG)));
    w.profile.coins = coins;
    for (const profile::Lang l : {profile::Lang::De, profile::Lang::Ja, profile::Lang::Ru}) {
        w.profile.options.lang = l;
        TRY_VOID(save_png(dir / ("items-" + code_of(l) + ".png"), shot(view, w, PAGE_ITEMS)));
    }
    w.profile.options.lang = profile::Lang::En;
    w.profile.potions = 4;
    // Drawn with no page open, after the potions are raised to 4, so the pool shows that number
    // and not the 2 of the scene profile.
    TRY_VOID(save_png(dir / "pool.png", render3(view, w, paint::PAGE_NONE, Hot{Kind::ItemsButton, 0, 0})));

    const auto weapon = [](ItemKind p, std::uint8_t e) { return scenes::weapon_demo(p, e); };
    constexpr std::uint8_t NONE = scenes::NO_ITEM;
    // File name and step count, then the maker of the world. `std::function` is needed because the
    // weapon rows capture a local lambda. Worlds are built one at a time in the loop; 420 steps
    // give 210 frames, 8.4 seconds.
    const std::vector<std::pair<std::pair<const char*, std::uint32_t>, std::function<World()>>> gifs = {
        {{"potion.gif", 150}, scenes::potion_demo},
        {{"stick.gif", 420}, [&] { return weapon(ItemKind::Stick, NONE); }},
        {{"bat.gif", 420}, [&] { return weapon(ItemKind::Bat, NONE); }},
        {{"crowbar.gif", 420}, [&] { return weapon(ItemKind::Crowbar, NONE); }},
        {{"iron-sword.gif", 420}, [&] { return weapon(ItemKind::IronSword, NONE); }},
        {{"diamond-sword.gif", 420}, [&] { return weapon(ItemKind::DiamondSword, NONE); }},
        {{"brightsaber.gif", 420}, [&] { return weapon(ItemKind::Brightsaber, static_cast<std::uint8_t>(ItemKind::IronSword)); }},
        {{"stones.gif", 420}, [&] { return weapon(ItemKind::Stone, static_cast<std::uint8_t>(ItemKind::Stone)); }},
        {{"pistol.gif", 420}, [&] { return weapon(ItemKind::Pistol, NONE); }},
        {{"rifle.gif", 420}, [&] { return weapon(ItemKind::Rifle, NONE); }},
        {{"laser-rifle.gif", 420}, [&] { return weapon(ItemKind::LaserRifle, NONE); }},
        {{"pickup.gif", 360}, scenes::pickup_demo},
        {{"bottle.gif", 600}, [&] { return weapon(ItemKind::Bottle, NONE); }},
        {{"bottle-broken.gif", 420}, scenes::bottle_broken_demo},
        {{"bottle-break.gif", 150}, scenes::bottle_crack_demo},
        {{"knife.gif", 600}, [&] { return weapon(ItemKind::Knife, static_cast<std::uint8_t>(ItemKind::Stick)); }},
        {{"nunchucks.gif", 600}, [&] { return weapon(ItemKind::Nunchucks, NONE); }},
        {{"banana.gif", 600}, [&] { return weapon(ItemKind::Banana, NONE); }},
        {{"grenade.gif", 600}, [&] { return weapon(ItemKind::Grenade, NONE); }},
        {{"boomerang.gif", 600}, [&] { return weapon(ItemKind::Boomerang, NONE); }},
        {{"potions.gif", 420}, scenes::potions_demo},
    };
    for (const auto& [what, make] : gifs) {
        World scene = make();
        TRY_VOID(write_gif(view, dir, what.first, scene, what.second));
    }
    return dump_stances(view, dir);
}

// =================================================================================================
// `--dump-swords2`
// =================================================================================================

namespace {

// Flushed at once, so that the name appears when its GIF is done even if standard output is
// buffered, as it is in a pipe.
void announce(const std::string& file) {
    std::printf("%s\n", file.c_str());
    std::fflush(stdout);
}

// The two stamina close-ups: the lock after dodging (form 1) and the panting (form 2).
Result<void> closeup_gif(paint::View& view, const std::filesystem::path& dir, World& w, int form) {
    // Any form but 1 gives the panting picture. The choice also sets the crop (90 x 60 or 60 x
    // 50), the background and the length.
    const bool lock = form == 1;
    Closeup gif = TRY(Closeup::create(dir / (lock ? "stamina-lock.gif" : "stamina-panting.gif"), lock ? 90 : 60,
                                      lock ? 60 : 50, 4, 3, lock ? GIF_BG : LIGHT_BG));
    // The TRY_VOID inside leaves only this lambda, so `closing` still closes the GIF when a push
    // fails. Here each step is a frame, unlike in `write_gif`: 420 frames of 3 hundredths last
    // 12.6 seconds.
    return closing(gif, [&]() -> Result<void> {
        const std::uint32_t frames = lock ? 420 : 90;
        for (std::uint32_t f = 0; f < frames; ++f) {
            // Fetched again each frame, so that no reference into the vector of fighters is kept
            // across a step.
            fighter::Fighter& p = w.fighters[0];
            if (lock) {
                // Five dodges, at frames 0, 24, 48, 72 and 96, directions -1, 1, -1, 1, -1. On the
                // frames between them the input goes back to idle, so each dodge is asked for in
                // one step only; after frame 96 the player just stands.
                if (f < 120 && f % 24 == 0) {
                    fighter::Input dodge = scenes::walk_input((f / 24) % 2 == 0 ? -1 : 1);
                    dodge.dodge = 1;
                    w.forced[0] = dodge;
                } else {
                    w.forced[0] = scenes::idle_input();
                }
            } else {
                // Set again before every step, so that stamina regained in one step can't add up
                // and end the panting.
                p.stamina = 0.15f * p.stats.max_stamina;
            }
            (void)w.step();
            TRY_VOID(gif.push(view, w));
        }
        return {};
    });
}

}  // namespace

Result<void> dump_swords2(paint::View& view, const std::filesystem::path& dir) {
    TRY_VOID(outfile::make_dirs(dir));
    static constexpr ItemKind KINDS[] = {ItemKind::MagicSword, ItemKind::BrightsaberPlus, ItemKind::BrightsaberPlus2,
                                         ItemKind::LongStick,  ItemKind::WarAxe,          ItemKind::BrightsaberPlus3,
                                         ItemKind::Spear,      ItemKind::Halberd,         ItemKind::Zweihander};
    TRY_VOID(dump_combos(view, dir, KINDS, 150));

    // The magic wave, let go at frame 10 with the partner in the air far away or close by.
    for (const auto& [tag, distance] : {std::pair<const char*, float>{"air", 400.0f}, {"hit", 42.0f}}) {
        World w = scenes::stance_world(static_cast<std::uint8_t>(ItemKind::MagicSword));
        if (w.fighters.size() > 1) {
            // The crop reaches 75 columns to each side of the player: a partner 400 away starts
            // outside the picture, one 42 away inside it.
            w.fighters[1].x = w.fighters[0].x + distance;
            w.fighters[1].hp = w.fighters[1].stats.max_hp = 10000.0f;
        }
        const std::string file = std::string("magic-sword-wave-") + tag + ".gif";
        Closeup gif = TRY(Closeup::create(dir / file, 150, 56, 4, 3, GIF_BG));
        TRY_VOID(closing(gif, [&]() -> Result<void> {
            for (std::uint32_t f = 0; f < 80; ++f) {
                // Set before the step of this frame, so frames 0 to 9 show the stance and frame 10
                // is the first of the move. The move is started by writing the fighter's state
                // directly: `state_arg` names the move and `frame` starts it from its beginning.
                if (f == 10) {
                    fighter::Fighter& p = w.fighters[0];
                    p.state = fighter::FighterState::Attack;
                    p.state_arg = static_cast<std::uint8_t>(moves::MoveId::MagicWave);
                    p.frame = 0;
                    p.attack_id = 7000;
                    p.attack_serial = 7000;
                }
                (void)w.step();
                TRY_VOID(gif.push(view, w));
            }
            return {};
        }));
        // Reached only if the GIF was written and closed, so a name on standard output stands for
        // a finished file.
        announce(file);
    }

    // A potion drunk, the partner on either side.
    for (const auto& [tag, x] : {std::pair<const char*, float>{"right", 150.0f}, {"left", 10.0f}}) {
        profile::Profile prof = scenes::plain_profile(1);
        prof.potions = 2;
        World w = World::create(3, prof);
        scenes::force_all(w, scenes::idle_input());
        w.fighters[0].x = 70.0f;
        // The player stands at 70, so the partner is 80 to its right or 60 to its left.
        for (std::size_t i = 1; i < w.fighters.size(); ++i) w.fighters[i].x = x;
        // Guarded so that the resize can only shorten the list to the player and one partner.
        // `sync_slots` follows once the list has its final length.
        if (w.fighters.size() > 2) w.fighters.resize(2);
        w.sync_slots();
        // The loop below only steps the world with idle input, so the drink has to come out of
        // this state: 0.3 of full health and two potions in the profile.
        w.fighters[0].hp = 0.3f * w.fighters[0].stats.max_hp;
        const std::string file = std::string("potion-to-head-") + tag + ".gif";
        Closeup gif = TRY(Closeup::create(dir / file, 130, 70, 4, 3, GIF_BG));
        TRY_VOID(closing(gif, [&]() -> Result<void> {
            for (std::uint32_t f = 0; f < 60; ++f) {
                (void)w.step();
                TRY_VOID(gif.push(view, w));
            }
            return {};
        }));
        announce(file);
    }

    for (const profile::Lang l : {profile::Lang::En, profile::Lang::Nl, profile::Lang::Ru, profile::Lang::Ja}) {
        const World w = World::create(7, scenes::stats_profile(l));
        TRY_VOID(save_png(dir / ("stats-" + code_of(l) + ".png"), on_bg(shot(view, w, PAGE_SHOP), GIF_BG)));
    }
    {
        profile::Profile prof = scenes::stats_profile(profile::Lang::En);
        prof.best_stage = 20;
        const World w = World::create(7, prof);
        // Sets the position outright, so earlier scrolling has no effect on it. It is put back to
        // 0 below because the view is shared with whatever is drawn next.
        view.items_scroll = 4;
        TRY_VOID(save_png(dir / "items-panel.png", on_bg(shot(view, w, PAGE_ITEMS), GIF_BG)));
        view.items_scroll = 12;
        TRY_VOID(save_png(dir / "items-panel-zweihander.png", on_bg(shot(view, w, PAGE_ITEMS), GIF_BG)));
        view.items_scroll = 0;
    }
    {
        World w = scenes::lone_world();
        w.fighters[0].hp = 0.6f * w.fighters[0].stats.max_hp;
        TRY_VOID(closeup_gif(view, dir, w, 1));
        // A fresh world, so the stamina spent on the dodges of the first GIF does not carry over.
        World v = scenes::lone_world();
        v.fighters[0].stamina = 0.15f * v.fighters[0].stats.max_stamina;
        TRY_VOID(closeup_gif(view, dir, v, 2));
    }

    struct Stamina {
        const char* file;
        float share;
        bool locked;
        std::uint64_t tick;
    };
    // The two locked pictures differ only in the tick, 0 and 8, which picks the phase of the
    // display that is drawn.
    for (const Stamina& s : {Stamina{"stamina-line.png", 0.5f, false, 0}, Stamina{"stamina-locked-on.png", 0.3f, true, 0},
                             Stamina{"stamina-locked-off.png", 0.3f, true, 8}}) {
        // Never stepped, so the stamina, the lock and the tick are drawn exactly as set here.
        World w = scenes::lone_world();
        fighter::Fighter& p = w.fighters[0];
        p.hp = 0.6f * p.stats.max_hp;
        p.stamina = s.share * p.stats.max_stamina;
        p.exhausted = s.locked;
        w.tick = s.tick;
        // The size given must be the enlarged one: 40 * 8 = 320 and 44 * 8 = 352.
        TRY_VOID(save_png_sized(dir / s.file, on_bg(scale_any(stance_crop(view, w, 40, 44), 40, 44, 8), LIGHT_BG), 320, 352));
    }

    for (const auto& [name, corner] : {std::pair<const char*, profile::Corner>{"bottom-right", profile::Corner::BottomRight},
                                       {"top-left", profile::Corner::TopLeft}}) {
        World w = World::create(7, scenes::plain_profile(1));
        // Set before the 120 steps, so the whole run takes place with the window in that corner.
        w.position.corner = corner;
        scenes::steps(w, 120);
        TRY_VOID(save_png(dir / (std::string("shadows-") + name + ".png"), on_bg(times3(arena(view, w), paint::ARENA_W), LIGHT_BG)));
        // The same moment as the full frame above, cut to 60 x 50 around the player and enlarged 8
        // times to 480 x 400.
        TRY_VOID(save_png_sized(dir / (std::string("shadows-") + name + "-zoom.png"),
                                on_bg(scale_any(stance_crop(view, w, 60, 50), 60, 50, 8), LIGHT_BG), 480, 400));
    }
    return {};
}

}  // namespace dump
