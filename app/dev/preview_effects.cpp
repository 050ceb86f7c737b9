// preview (grenade, tricky and glow sheets): a grenade thrown into a row of standing enemies, one enemy
// type in a list of poses and running a chain of moves, and the player's glow outline during four
// basic moves.
#include <cstdio>
#include <string>

#include "sim/base/text.hpp"
#include "sim/base/disk.hpp"
#include "sim/anim/rig.hpp"
#include "app/dev/figures.hpp"
#include "app/dev/outfile.hpp"
#include "app/dev/preview.hpp"
#include "app/dev/scenes.hpp"
#include "app/dev/textfmt.hpp"
#include "sim/catalog/combos.hpp"

namespace preview {

using moves::MoveId;
using world::World;

namespace {

// This is both the health the enemies start with and the yardstick for the count at the end, which
// takes any enemy below it as hit. Use the same constant in both places, or untouched enemies get
// counted.
constexpr float TOUGH = 50000.0f;

// Flushes after each line, so a message shows at once even when stdout is a pipe or a file.
void say(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The fighters of the front layer alone on a clear 175 x 90 canvas, without the stage.
Pixels fighters_only(paint::View& view, const World& w) {
    Pixels canvas(paint::ARENA_BYTES, 0);
    view.fighters_at(canvas, w, false, 0);
    return canvas;
}

bool attacking(const fighter::Fighter& f) { return f.state == fighter::FighterState::Attack; }

// The move to link next in a chain: the chain's move k when the current move may be cancelled into it.
std::optional<MoveId> next_link(const fighter::Fighter& f, std::span<const MoveId> chain, std::size_t k) {
    // A finished chain gives no move, which callers turn into idle input.
    if (k >= chain.size()) return std::nullopt;
    // The cast relies on state_arg holding a move id, so call this only for a fighter in the
    // Attack state.
    const moves::MoveDef def = rig::move_def(static_cast<MoveId>(f.state_arg));
    if (!moves::in_cancel_window(def, f.frame)) return std::nullopt;
    // Inside the cancel window a move still needs state_flag 1 to link on, unless it hops back.
    // Without that exception the HopBack in the tricky chain could hold up the NoseWhip behind it.
    if (f.state_flag != 1 && !(def.hop_back > 0.0f)) return std::nullopt;
    return chain[k];
}

}  // namespace

// =================================================================================================
// Grenade
// =================================================================================================

Result<void> grenade_frames(paint::View& view, const std::filesystem::path& dir) {
    TRY_VOID(outfile::make_dirs(dir));
    World w = World::create(3, scenes::plain_profile(1));
    // The loop below copies fighter 1, so a world holding just the player has to be turned away
    // first.
    if (w.fighters.size() < 2) return fail("the first wave of stage 1 has no enemy to throw at");
    scenes::force_all(w, scenes::idle_input());
    // Tops the world up to four fighters, the player and three enemies, by copying the first
    // enemy. Each copy also gets idle input, so it stands still like the rest.
    while (w.fighters.size() < 4) {
        w.push_fighter(w.fighters[1]);
        w.forced.back() = scenes::idle_input();
    }
    w.fighters[0].x = 30.0f;
    w.fighters[0].facing = 1;
    static constexpr float SPOTS[] = {70.0f, 100.0f, 130.0f};
    for (std::size_t i = 1; i < w.fighters.size(); ++i) {
        fighter::Fighter& e = w.fighters[i];
        // Enemy 1 stands at 70, enemy 2 at 100 and enemy 3 at 130. The cap on the index keeps a
        // larger wave inside the table by putting the extra enemies at 130 too.
        e.x = SPOTS[std::min<std::size_t>(i - 1, 2)];
        e.facing = -1;
        e.hp = e.stats.max_hp = TOUGH;
    }
    (void)w.give(0, items::Held{items::ItemKind::Grenade, 1, 0, 0, false});
    // The grenade leaves through the ordinary stone throw move; what flies is decided by the item
    // given just above.
    w.forced[0] = scenes::move_input(MoveId::StoneThrow);

    Gif gif = TRY(Gif::create(dir / "grenade.gif", Crop{0, 16, 175, 70, 4}));
    Sheet sheet{{}, Crop{0, 16, 175, 70, 2}, 4};
    std::optional<Pixels> kept;
    float kept_x = 0.0f;
    // The recording runs in a lambda so that a failed push returns here and not from the whole
    // function; the GIF is then closed on both paths.
    Result<void> r = [&]() -> Result<void> {
        bool had_blast = false;
        for (int i = 0; i < 400; ++i) {
            (void)w.step();
            // The throw input covers steps 0 and 1 and is then replaced by idle, so that the
            // player doesn't go on throwing.
            if (i == 1) w.forced[0] = scenes::idle_input();
            const Pixels frame = arena_frame(view, w);
            TRY_VOID(gif.push(frame, 3));
            if (!w.blasts.empty()) {
                const world::Blast& b = w.blasts.front();
                // Odd ages go to the sheet, which gives one picture for each two ticks of the
                // blast. Age 7 also supplies the large still.
                if (b.age % 2 == 1) sheet.add(frame);
                if (b.age == 7) {
                    kept = frame;
                    kept_x = b.x;
                }
                had_blast = true;
            } else if (had_blast) {
                // The recording ends at the first step without a blast after one was seen. If none
                // ever appears, the limit of 400 steps ends it.
                break;
            }
        }
        return {};
    }();
    Result<void> closed = gif.close();
    // The recording error is checked before the closing error, so the earlier cause is the one
    // reported.
    TRY_VOID(r);
    TRY_VOID(closed);
    TRY_VOID(sheet.save(dir / "grenade_blast_sheet.png"));
    if (!kept) return fail("the grenade never went off");
    // Half the crop width of 100 is taken off, which centres the blast: one at x 90 gives a crop
    // from 40 to 140. The saved size, 600 by 420, is the crop size times its scale of 6.
    const std::int32_t x = static_cast<std::int32_t>(kept_x) - 50;
    TRY_VOID(save_png(dir / "grenade_blast.png", crop_frame_wh(*kept, Crop{x, 16, 100, 70, 6}, 175, 90), 600, 420));
    std::size_t hit = 0;
    for (std::size_t i = 1; i < w.fighters.size(); ++i) hit += w.fighters[i].hp < TOUGH;
    say("grenade: " + std::to_string(hit) + " of " + std::to_string(w.fighters.size() - 1) + " enemies hit");
    return {};
}

// =================================================================================================
// Tricky poses and duel
// =================================================================================================

Result<void> tricky_frames(paint::View& view, const std::filesystem::path& dir) {
    TRY_VOID(outfile::make_dirs(dir));
    static constexpr const char* CHARACTERS[] = {"enemy8_male", "enemy8_female"};
    struct Pose {
        const char* clip;
        float time;
    };
    static constexpr Pose POSES[] = {{"idle", 3},    {"guard", 3},    {"hit_high", 3}, {"dead", 3},
                                     {"getup", 3},   {"hop_back", 7}, {"nose_whip", 10}};
    for (const char* who : CHARACTERS) {
        for (std::size_t i = 0; i < std::size(POSES); ++i) {
            const anim::Pose pose = anim::sample(view.assets.clips, POSES[i].clip, POSES[i].time);
            const figure::Figure f =
                TRY(figures::figure_holding(view, who, pose, 1, std::nullopt, std::nullopt, figure::NOTHING));
            // The index in the name keeps the files of one character in table order when they are
            // sorted by name.
            const std::string file = std::string("pose_") + who + "_" + std::to_string(i) + "_" + POSES[i].clip + ".png";
            TRY_VOID(save_png(dir / file, crop_frame_wh(f.pixels, Crop{67, 15, 40, 50, 6}, 175, 90), 240, 300));
        }
    }
    static constexpr MoveId CHAIN[] = {MoveId::Heavy, MoveId::Heavy, MoveId::HopBack, MoveId::NoseWhip};
    for (const char* who : CHARACTERS) {
        World w = duel(15.0f);
        if (w.fighters.size() < 2) return fail("the duel has no second fighter");
        fighter::Fighter& e = w.fighters[1];
        e.atlas = who;
        // The enemy faces right at 60 and the player faces left at 75, which keeps the gap of 15
        // that the duel was asked for but sets the sides explicitly.
        e.x = 60.0f;
        e.facing = 1;
        e.mind.book = combos::ComboBook::full();
        fighter::Fighter& p = w.fighters[0];
        p.x = 75.0f;
        p.facing = -1;
        p.hp = p.stats.max_hp = 5000.0f;
        // k counts the moves the enemy has begun, so CHAIN[k] is the next one due; still numbers
        // the saved pictures.
        std::size_t k = 0, still = 0;
        for (int s = 0; s < 240; ++s) {
            const fighter::Fighter& f = w.fighters[1];
            std::optional<MoveId> m;
            // The opening Heavy is asked for until it starts. After that a move is requested only
            // as a link out of a running attack, so a chain that breaks off is not started again.
            if (attacking(f)) m = next_link(f, CHAIN, k);
            else if (k == 0) m = MoveId::Heavy;
            w.forced[1] = m ? scenes::move_input(*m) : scenes::idle_input();
            const std::uint32_t before = f.attack_serial;
            (void)w.step();
            // The serial shows that a new attack began even when the move is the same, as with the
            // two Heavy moves at the start, where comparing move ids would see no change.
            if (w.fighters[1].attack_serial != before) ++k;
            // Takes every third step once the first move has begun. The separate counter keeps the
            // file numbers free of gaps: 00, 01, 02.
            if (s % 3 == 0 && k > 0) {
                const std::string file = std::string(who) + "_" + textfmt::zeros(still, 2) + ".png";
                TRY_VOID(save_png(dir / file, crop_frame_wh(fighters_only(view, w), Crop{40, 38, 84, 48, 5}, 175, 90), 420, 240));
                ++still;
            }
            // Stops when the four moves have begun and the last is over; a chain that never
            // completes runs to the limit of 240 steps.
            if (k > 3 && !attacking(w.fighters[1])) break;
        }
    }
    return {};
}

// =================================================================================================
// Glow
// =================================================================================================

bool glow_hold(const std::optional<std::string>& value) {
    // Only a value of 1, with or without blanks around it, turns the hold on. An unset variable,
    // "0" or "true" leaves it off.
    if (!value) return false;
    return text::trim(*value) == "1";
}

Result<void> glow_frames(paint::View& view, const std::filesystem::path& dir) {
    TRY_VOID(outfile::make_dirs(dir));
    const bool hold = glow_hold(disk::env_value("TAVVIK_GLOW_HOLD"));
    static constexpr MoveId GLOW_MOVES[] = {MoveId::Jab, MoveId::FrontKick, MoveId::Cross, MoveId::Roundhouse};
    for (const MoveId m : GLOW_MOVES) {
        // The enemy stands 6 inside the move's reach, held between 14 and 30: a reach of 25 gives
        // 19, a reach of 18 gives 14 and a reach of 40 gives 30.
        const float gap = std::min(std::max(moves::reach(rig::move_def(m)) - 6.0f, 14.0f), 30.0f);
        World w = duel(gap);
        w.forced[0] = scenes::move_input(m);
        bool begun = false;
        for (int s = 0; s < 40; ++s) {
            (void)w.step();
            fighter::Fighter& p = w.fighters[0];
            // Waits for the move to start, then lights the glow once and drops the input so the
            // move isn't repeated. That first step is not drawn.
            if (!begun) {
                if (attacking(p)) {
                    begun = true;
                    p.link_glow = 12;
                    w.forced[0] = scenes::idle_input();
                }
                continue;
            }
            if (!attacking(p)) break;
            // With the hold on, the glow is set back to 12 before each picture, so the stills show
            // it at the same strength whatever the step did to it.
            if (hold) p.link_glow = 12;
            const std::uint8_t f = p.frame;
            if (f == 2 || f == 4 || f == 6 || f == 8 || f == 10) {
                // fighters_only draws the enemy as well, so it is put far below the ground before
                // the picture is taken. It is left there, as the remaining steps serve just the
                // player's pictures.
                if (w.fighters.size() > 1) w.fighters[1].y = -100.0f;
                // The name carries the move's frame number; if the move stays on one frame for two
                // steps, the later picture replaces the earlier.
                const std::string file = std::string(moves::clip(m)) + "_" + std::to_string(f) + ".png";
                TRY_VOID(save_png(dir / file, crop_frame_wh(fighters_only(view, w), Crop{38, 38, 48, 48, 1}, 175, 90), 48, 48));
            }
        }
    }
    return {};
}

}  // namespace preview
