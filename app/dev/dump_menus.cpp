// dump (menu pages): `--dump-tweaks` finds stages whose enemies come armed and films them, films the
// player idle facing either way, and writes the stats page and a full potion pool; `--dump-position`
// the main menu and the position page in three languages and the drop shadow; `--dump-prestige` the
// floor buttons, the prestige confirmation in every language and the arena after a prestige.
#include <algorithm>
#include <cstdio>
#include <string>

#include "sim/base/disk.hpp"
#include "app/dev/dump.hpp"
#include "app/dev/outfile.hpp"
#include "app/dev/scenes.hpp"
#include "app/host/arena_host.hpp"
#include "sim/profile/profile.hpp"

namespace dump {

using arena_host::PAGE_MENU;
using arena_host::PAGE_SHOP;
using arena_host::PAGE_PRESTIGE;
using arena_host::PAGE_POSITION;

namespace {

// Works on its own copy of the profile, so the caller's one keeps its language.
profile::Profile with_lang(profile::Profile p, Lang l) {
    p.options.lang = l;
    return p;
}

profile::Profile tweaks_stats_profile(Lang lang) {
    profile::Profile p = scenes::stats_profile(lang);
    p.upgrades.reaction = 6;
    // The four potion counts add up to 6 + 4 + 3 + 2 = 15, the number in the name "pool-15.png".
    p.potions = 6;
    p.energy_potions = 4;
    p.strength_potions = 3;
    p.speed_potions = 2;
    return p;
}

// The stage record is set to 1, below the `best` values of 9 and 12 used here, and no prestige has
// been made yet. `best` is thus what differs between the floor pictures.
profile::Profile prestige_profile(std::uint32_t best, Lang lang) {
    profile::Profile p = scenes::plain_profile(1);
    p.coins = 5000;
    p.best_stage = best;
    p.prestige_bonus = 13;
    p.stage_record = 1;
    p.record_before_run = 0;
    p.prestiges = 0;
    p.options.lang = lang;
    return p;
}

// `best` serves both as the profile's best stage and as the stage the world starts at.
World prestige_world(std::uint32_t best, Lang lang) { return World::at_stage(4, prestige_profile(best, lang), best); }

std::string lower(std::string_view s) {
    std::string out(s);
    // Changes ASCII capitals alone and leaves other bytes as they are, whatever the locale:
    // "IronSword" becomes "ironsword".
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Flushed line by line, so progress shows while the next picture is still being made.
void say(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

// =================================================================================================
// `--dump-tweaks`
// =================================================================================================

std::vector<Armed> armed_search() {
    // Seeds form the outer loop, so low seeds are preferred and a repeated run gives the same
    // choice. At worst 600 * 5 = 3000 worlds are built.
    static constexpr std::uint32_t STAGES[] = {4, 7, 10, 14, 18};
    std::vector<Armed> found;
    for (std::uint64_t seed = 0; seed < 600; ++seed) {
        for (const std::uint32_t stage : STAGES) {
            const World w = World::at_stage(seed, scenes::plain_profile(1), stage);
            // The search starts behind fighter 0, the player. The `min` keeps the start iterator
            // valid if the list is empty.
            const auto armed = std::find_if(w.fighters.begin() + std::min<std::size_t>(1, w.fighters.size()),
                                            w.fighters.end(), [](const fighter::Fighter& f) { return f.held.has_value(); });
            if (armed == w.fighters.end()) continue;
            const items::ItemKind kind = armed->held->kind;
            // A find must be new in both stage and weapon. After a stick at stage 4, another
            // weapon at stage 4 is turned down, and so is a stick at stage 7.
            const bool repeats = std::any_of(found.begin(), found.end(),
                                             [&](const Armed& a) { return a.stage == stage || a.kind == kind; });
            if (repeats) continue;
            found.push_back(Armed{seed, stage, kind});
            if (found.size() == 3) return found;
        }
    }
    // Reached when the seeds run out first; the list then has fewer than three entries, and the
    // caller films just those.
    return found;
}

Result<void> dump_tweaks(paint::View& view, const std::filesystem::path& dir) {
    TRY_VOID(outfile::make_dirs(dir));
    for (const Armed& a : armed_search()) {
        // Needs the same seed, profile and stage as in `armed_search`, or the enemy found there
        // might not appear armed here.
        World w = World::at_stage(a.seed, scenes::plain_profile(1), a.stage);
        fighter::Fighter& p = w.fighters[0];
        // Six times the health helps the player last through the 900 steps. Current health is set
        // after the maximum, so the fight starts with a full bar.
        p.stats.max_hp *= 6.0f;
        p.hp = p.stats.max_hp;
        const std::string file =
            "armed-enemy-stage" + std::to_string(a.stage) + "-" + lower(items::name(a.kind)) + ".gif";
        TRY_VOID(write_gif(view, dir, file, w, 900));
        say(file + ": seed " + std::to_string(a.seed));
    }
    for (const auto& [name, facing] : {std::pair<const char*, std::int8_t>{"left", -1}, {"right", 1}}) {
        World w = World::create(5, scenes::plain_profile(1));
        w.fighters[0].x = 90.0f;
        w.fighters[0].facing = facing;
        // Takes the enemies out of the scene: no health, not present and in the Down state. The
        // player then has nobody to react to and the chosen facing can be watched.
        for (std::size_t i = 1; i < w.fighters.size(); ++i) {
            w.fighters[i].hp = 0.0f;
            w.fighters[i].present = false;
            w.fighters[i].state = fighter::FighterState::Down;
        }
        TRY_VOID(write_gif(view, dir, std::string("idle-facing-") + name + ".gif", w, 240));
    }
    for (const Lang l : {Lang::En, Lang::Nl, Lang::Ru, Lang::Ja}) {
        const World w = World::create(7, tweaks_stats_profile(l));
        TRY_VOID(save_png(dir / ("stats-" + code_of(l) + ".png"), on_bg(shot(view, w, PAGE_SHOP), GIF_BG)));
        // The pool picture is taken once, from the English world, with no page open over the
        // arena.
        if (l == Lang::En) TRY_VOID(save_png(dir / "pool-15.png", on_bg(shot(view, w, paint::PAGE_NONE), GIF_BG)));
    }
    return {};
}

// =================================================================================================
// `--dump-position`
// =================================================================================================

Result<void> dump_position(paint::View& view, const std::filesystem::path& dir) {
    TRY_VOID(outfile::make_dirs(dir));
    static constexpr Lang LANGS[] = {Lang::En, Lang::Nl, Lang::Ja};
    for (const Lang l : LANGS) {
        const World w = World::create(4, with_lang(scenes::plain_profile(1), l));
        TRY_VOID(save_png(dir / ("menu-" + code_of(l) + ".png"), on_bg(shot(view, w, PAGE_MENU), GIF_BG)));
        TRY_VOID(save_png(dir / ("position-" + code_of(l) + ".png"), on_bg(shot(view, w, PAGE_POSITION), GIF_BG)));
    }
    for (const Lang l : LANGS) {
        World w = World::create(4, with_lang(scenes::plain_profile(1), l));
        // The flag is set on the world directly, so the page is drawn as for a custom position
        // without an actual drag. The hot zone shows the drag area as hovered.
        w.position.custom = true;
        TRY_VOID(save_png(dir / ("position-custom-" + code_of(l) + ".png"),
                          on_bg(render3(view, w, PAGE_POSITION, Hot{Kind::Drag, 0, 0}), GIF_BG)));
    }
    World w = World::create(4, scenes::plain_profile(1));
    // Lets the scene run for 90 steps, so the shadows are seen under fighters in play.
    scenes::steps(w, 90);
    const Pixels f = arena(view, w);
    TRY_VOID(save_png(dir / "shadow-50.png", on_bg(times3(f, paint::ARENA_W), LIGHT_BG)));
    Pixels piece(90 * 48 * 4);
    // Cuts 90 x 48 pixels from the left edge, rows 40 to 87. At scale 6 this gives the 540 x 288
    // passed to the writer below; the three sets of numbers must change together.
    for (std::size_t y = 0; y < 48; ++y)
        std::copy_n(&f[((40 + y) * paint::ARENA_W) * 4], 90 * 4, &piece[y * 90 * 4]);
    TRY_VOID(save_png_sized(dir / "shadow-50-zoom.png", on_bg(scale_any(piece, 90, 48, 6), LIGHT_BG), 540, 288));
    say("position stills in " + disk::path_text(dir));
    return {};
}

// =================================================================================================
// `--dump-prestige`
// =================================================================================================

Result<void> dump_prestige(paint::View& view, const std::filesystem::path& dir) {
    TRY_VOID(outfile::make_dirs(dir));
    // Common path of the stills: draw at three times the size, with an optional hovered zone, then
    // lay the result on the GIF background.
    const auto still = [&](const World& w, std::uint8_t page, const std::optional<Hot>& zone) {
        return on_bg(render3(view, w, page, zone), GIF_BG);
    };
    {
        World w = prestige_world(9, Lang::En);
        scenes::steps(w, 30);
        TRY_VOID(save_png(dir / "floor-stage9.png", still(w, paint::PAGE_NONE, std::nullopt)));
    }
    // Stepped once and used for three pictures, so the hover still differs from the plain one by
    // its hot zone alone.
    World w12 = prestige_world(12, Lang::En);
    scenes::steps(w12, 30);
    TRY_VOID(save_png(dir / "floor-stage12.png", still(w12, paint::PAGE_NONE, std::nullopt)));
    TRY_VOID(save_png(dir / "floor-star-hover.png", still(w12, paint::PAGE_NONE, Hot{Kind::PrestigeButton, 0, 0})));
    {
        // The background goes on before the cut, so the enlarged piece can be saved as it is.
        const Pixels f = on_bg(arena(view, w12), GIF_BG);
        Pixels piece(60 * 10 * 4);
        // Copies columns 111 to 170 of rows 78 to 87. The 60 x 10 piece times 8 gives the 480 x 80
        // named in the save.
        for (std::size_t y = 0; y < 10; ++y)
            std::copy_n(&f[((78 + y) * paint::ARENA_W + 111) * 4], 60 * 4, &piece[y * 60 * 4]);
        TRY_VOID(save_png_sized(dir / "floor-buttons-zoom.png", scale_any(piece, 60, 10, 8), 480, 80));
    }
    // Walks the languages by number, which needs the values of `Lang` to run from 0 to
    // `LANG_COUNT` - 1 without gaps. A language added that way is then covered here too.
    for (std::size_t i = 0; i < profile::LANG_COUNT; ++i) {
        const Lang l = static_cast<Lang>(i);
        const World w = prestige_world(12, l);
        TRY_VOID(save_png(dir / ("modal-" + code_of(l) + ".png"), still(w, PAGE_PRESTIGE, std::nullopt)));
    }
    {
        const World w = prestige_world(12, Lang::En);
        TRY_VOID(save_png(dir / "modal-hover-yes.png", still(w, PAGE_PRESTIGE, Hot{Kind::ConfirmPrestige, 0, 0})));
    }
    // A new world, because the prestige changes it; the 30 steps afterwards let the arena run on
    // before the picture.
    World w = prestige_world(12, Lang::En);
    (void)w.prestige();
    scenes::steps(w, 30);
    TRY_VOID(save_png(dir / "after-prestige.png", still(w, paint::PAGE_NONE, std::nullopt)));
    say("prestige stills in " + disk::path_text(dir));
    return {};
}

}  // namespace dump
