// arena_host: the turn, the input and the menu actions. See arena_host.hpp; the run with the real
// clock, window and sound is arena_host_run.cpp.
//
// Index of this file:
//   [SECTION] Sounds
//   [SECTION] Menu actions
//   [SECTION] Input
//   [SECTION] The turn
#include "app/host/arena_host.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/paint/paint.hpp"

namespace arena_host {

namespace {

// Clamps a negative time to zero first, because the cast to an unsigned count would turn even -1
// ns into an enormous duration.
device::Duration guard_time(pacing::Nanos t) {
    return device::Duration::from_nanos(t.count() < 0 ? 0 : static_cast<std::uint64_t>(t.count()));
}

std::uint32_t scale_of(const profile::Options& o) { return static_cast<std::uint32_t>(host::scale_factor(o.scale)); }

}  // namespace

// Advances the world by exactly one step and translates its events into the counts that
// `play_step` turns into sound, so each call moves the game on.
sfx::StepCounts step_world(world::World& w) {
    const world::StepEvents e = w.step();
    sfx::StepCounts c;
    c.hits = e.hits;
    c.projectile_hits = e.shot_hits + e.gun_hits;
    c.energy_launches = e.energy_launches;
    c.shots = e.gun_shots;
    c.laser_shots = e.laser_shots;
    c.throws = e.throws;
    c.blocks = e.blocks;
    c.saber_swings = e.saber_swings;
    c.saber_grade = e.saber_grade;
    c.whooshing = e.misses;
    c.melee_swings = e.weapon_swings;
    c.coins = e.coins_banked;
    c.outfit_unlocked = e.outfit_unlocked != 0;
    // Bitwise OR of the counts is zero only when every one of them is zero: 2 | 1 gives 3, hence
    // true. Potions drunk by enemies count too.
    c.potion_drunk = (e.heal_potion | e.energy_potion | e.strength_potion | e.speed_potion | e.enemy_potions) != 0;
    c.grenade_blasts = e.blasts;
    c.bottles_broken = e.bottles_broken;
    c.throw_hits = e.throw_hits;
    c.item_picked_up = e.weapon_pickups != 0;
    return c;
}

// =================================================================================================
// [SECTION] Sounds
// =================================================================================================

sfx::Volumes volumes_of(const profile::Options& o) {
    // Filled by position, so the order here must follow the members of `sfx::Volumes`. Callers
    // build it afresh from the options, which lets a moved slider affect the very next sound.
    return {o.vol_master, o.vol_attacks, o.vol_coins, o.vol_ui, o.sound};
}

namespace {

void click(Host& h) {
    const sfx::Sound s{sfx::SoundKind::Click, 0};
    h.speaker.play({1.0f, s}, volumes_of(h.world.profile.options).output(s));
}

}  // namespace

// The picker and random generator belong to the speaker, so their state carries over from one step
// to the next, while the cue list is new each time.
void play_step(Speaker& s, const sfx::Volumes& v, const sfx::StepCounts& e) {
    std::vector<sfx::Played> cues;
    sfx::step_sounds(e, v, s.picker, s.rng, cues);
    for (const sfx::Played& p : cues) s.play(p.cue, p.gain);
}

// =================================================================================================
// [SECTION] Menu actions
// =================================================================================================

namespace {

// Pressing the button of the page that is already open closes it; from any other page it switches
// straight over.
std::uint8_t toggle_page(std::uint8_t open, std::uint8_t page) { return open == page ? std::uint8_t{PAGE_NONE} : page; }

profile::Corner next_corner(profile::Corner c) {
    switch (c) {
        case profile::Corner::BottomRight: return profile::Corner::BottomLeft;
        case profile::Corner::BottomLeft: return profile::Corner::TopLeft;
        case profile::Corner::TopLeft: return profile::Corner::TopRight;
        case profile::Corner::TopRight: return profile::Corner::BottomRight;
    }
    // Reached only by a value outside the four enumerators, which then falls back to the bottom
    // right. The switch has no default, so a compiler can warn when a corner is added.
    return profile::Corner::BottomRight;
}

// Cycles 0.55, 0.75, 0.92, 1.0 and back to 0.55. The thresholds lie between those stops, so no
// exact float comparison is needed and an odd value such as 0.8 moves on to 0.92.
float next_opacity(float o) {
    if (o > 0.95f) return 0.55f;
    if (o < 0.7f) return 0.75f;
    if (o < 0.85f) return 0.92f;
    return 1.0f;
}

}  // namespace

// Changes the world, options, position and page in place and returns Quit for the quit zone alone.
// Click sound, saving and confirming are left to `release`; a new scale or position reaches the
// window when `turn` compares it with `applied`.
Outcome act(Host& h, const hot::Hot& zone) {
    using K = hot::Kind;
    world::World& w = h.world;
    profile::Options& o = w.profile.options;
    device::Position& pos = w.position;
    std::uint8_t& page = h.loop.page;
    switch (zone.kind) {
        case K::MenuButton: page = toggle_page(page, PAGE_MENU); break;
        // The shop spans two pages, and the button must close it from either; `toggle_page` would
        // send the second page back to the first.
        case K::ShopButton: page = (page == PAGE_SHOP || page == PAGE_SHOP_2) ? PAGE_NONE : PAGE_SHOP; break;
        case K::ItemsButton: page = toggle_page(page, PAGE_ITEMS); break;
        case K::Close: page = PAGE_NONE; break;
        case K::Quit: return Outcome::Quit;
        case K::Body:
            w.profile.body = w.profile.body == fighter::BodyKind::Male ? fighter::BodyKind::Female : fighter::BodyKind::Male;
            break;
        // Cycles 2, 3, 4 and back to 2; any other stored value also lands on 2.
        case K::Scale: o.scale = o.scale == 2 ? 3 : o.scale == 3 ? 4 : 2; break;
        case K::Opacity: o.opacity = next_opacity(o.opacity); break;
        case K::SoundPage: page = PAGE_SOUND; break;
        case K::Corner: pos.corner = next_corner(pos.corner); break;
        case K::Margin: pos.margin = pos.margin == 0 ? 8 : pos.margin == 8 ? 16 : pos.margin == 16 ? 32 : 0; break;
        case K::Pause: o.paused = !o.paused; break;
        // Cycles 15, 30, 60 and back to 15, with any other value going to 60. `turn` hands the
        // result to the pacer.
        case K::Fps: o.fps = o.fps == 15 ? 30 : o.fps == 30 ? 60 : o.fps == 60 ? 15 : 60; break;
        case K::LangPage: page = PAGE_LANGUAGE; break;
        case K::BuyUpgrade: w.try_buy(zone.param); break;
        case K::StatsTab: page = PAGE_SHOP; break;
        case K::CombosTab: page = PAGE_SHOP_2; break;
        case K::BuyCombo: w.try_buy_combo(static_cast<std::size_t>(zone.index)); break;
        case K::ScrollUp: h.painter.scroll(page, -1); break;
        case K::ScrollDown: h.painter.scroll(page, +1); break;
        case K::SoundToggle: o.sound = !o.sound; break;
        case K::Back: page = PAGE_MENU; break;
        // Nothing is left to do on release: `slide` has already set the volume on the press and on
        // each move.
        case K::Volume: break;
        case K::Audition: {
            const sfx::Cue cue = h.speaker.picker.cue(static_cast<sfx::Group>(zone.param), h.speaker.rng);
            h.speaker.play(cue, volumes_of(o).output(cue.sound));
            break;
        }
        case K::ImpactToggle: h.painter.flip_impact(); break;
        case K::SquishToggle: h.painter.flip_squish(); break;
        case K::Language:
            // The zone's number is cast to the enum only when it is below the language count;
            // otherwise the current language stays.
            if (zone.param < profile::LANG_COUNT) o.lang = static_cast<profile::Lang>(zone.param);
            break;
        case K::BuyGood:
            if (zone.index < world::SHOP_ORDER.size()) w.try_buy_good(world::SHOP_ORDER[zone.index]);
            break;
        case K::OutfitsButton: page = toggle_page(page, PAGE_OUTFITS); break;
        case K::Outfit: {
            const std::vector<outfits::Outfit> all = w.outfits();
            // The list is fetched anew while the zone comes from an earlier painted frame, so the
            // index is checked before use.
            if (zone.index < all.size()) w.try_outfit(all[zone.index].id);
            break;
        }
        case K::PrestigeButton: page = toggle_page(page, PAGE_PRESTIGE); break;
        case K::ConfirmPrestige: {
            // The painter drops its fighters only when the prestige went through; the page closes
            // either way.
            if (w.prestige()) h.painter.forget_fighters();
            page = PAGE_NONE;
            break;
        }
        case K::Monitor: pos.monitor = host::next_monitor(h.painter.monitors(), pos.monitor); break;
        case K::OnTop: pos.always_on_top = !pos.always_on_top; break;
        case K::Custom:
            pos.custom = !pos.custom;
            // The first switch to a custom place has no spot yet, so one is derived from the
            // present placement. A spot already stored is kept, and switching off and on again
            // returns to it.
            if (pos.custom && !pos.custom_spot) pos.custom_spot = host::freeze_corner(h.painter.monitors(), o.scale, pos);
            break;
        case K::Drag: break;
        case K::PositionPage: page = PAGE_POSITION; break;
        // Coins are collected by the pointer passing over them in `mouse_move`, not by clicking.
        case K::Coin: break;
    }
    return Outcome::Go;
}

// =================================================================================================
// [SECTION] Input
// =================================================================================================

namespace {

// Tells the guard that the user clicked at the current position, then flushes so that a change
// confirmed by this click is written without waiting for the next turn.
void confirm(Host& h) {
    device::ui_click(h.placement.guard, guard_time(h.now()), h.world.position);
    placement::flush(h.placement);
}

void drag(Host& h, std::int32_t x, std::int32_t y) {
    const Result<host::Area> r = h.window.rect();
    if (!r) return;
    const std::uint32_t s = scale_of(h.world.profile.options);
    // The movement is the pointer's distance from the grab point: grabbed at x = 40 and now at 55,
    // the window is asked to go 15 to the right. Both are window coordinates, so the grab point
    // stays fixed as the window follows.
    const std::optional<host::DragStep> step = host::drag_to(h.desktop.monitors(), {r->x0, r->y0},
                                                             x - h.loop.drag_x, y - h.loop.drag_y, s);
    if (!step) return;
    if (step->window != host::Point{r->x0, r->y0}) h.window.move_to(step->window);
    device::Position& pos = h.world.position;
    pos.custom = true;
    pos.custom_spot = step->spot;
    // Records the place as already applied; otherwise the next `turn` would see a changed position
    // and place the window a second time.
    h.loop.applied.position = pos;
    device::moved(h.placement.guard, guard_time(h.now()), pos);
}

}  // namespace

// Sets the volume of the pressed slider's group from the pointer's x and returns true only if a
// value was set. Since y is ignored, the pointer may stray above or below the slider while held.
bool slide(Host& h, std::int32_t x) {
    if (!h.loop.press.pressed) return false;
    const std::uint8_t group = h.loop.press.pressed->param;
    const hot::Point at = hot::arena_point(x, 0, static_cast<std::uint8_t>(scale_of(h.world.profile.options)));
    const std::optional<float> v = hot::volume_at(h.loop.zones, group, at.x);
    if (!v) return false;
    profile::set_volume(h.world.profile.options, group, *v);
    return true;
}

// What gets pressed is the zone found by the last `mouse_move`; `x` matters only for a volume
// slider. A drag zone just stores the grab point and returns without confirming the placement.
void press(Host& h, std::int32_t x) {
    hot::press(h.loop.press, h.loop.hovered);
    const std::optional<hot::Hot>& p = h.loop.press.pressed;
    if (!p) return;
    if (p->kind == hot::Kind::Drag) {
        h.loop.drag_x = h.loop.mouse_x;
        h.loop.drag_y = h.loop.mouse_y;
        return;
    }
    confirm(h);
    // The slide runs first, so the click is heard at the volume just chosen, and is left out when
    // no value was set.
    if (p->kind == hot::Kind::Volume && slide(h, x)) click(h);
}

// The order matters: the action comes before the click, so the click follows a sound switch just
// changed, and before saving and confirming, so both see the new state. Quit returns ahead of the
// save.
Outcome release(Host& h) {
    const std::optional<hot::Hot> zone = hot::release(h.loop.press, h.loop.hovered);
    if (!zone) return Outcome::Go;
    const Outcome out = act(h, *zone);
    if (hot::clicks(zone->kind)) click(h);
    if (out == Outcome::Quit) return out;
    h.autosave.submit(h.world.profile);
    confirm(h);
    return Outcome::Go;
}

void mouse_move(Host& h, std::int32_t x, std::int32_t y) {
    h.loop.mouse_x = x;
    h.loop.mouse_y = y;
    // While the window is dragged, neither the hovered zone nor the coins are updated.
    if (h.loop.press.dragging) {
        drag(h, x, y);
        return;
    }
    const profile::Options& o = h.world.profile.options;
    const hot::Point at = hot::arena_point(x, y, static_cast<std::uint8_t>(scale_of(o)));
    h.loop.hovered = hot::hit(h.loop.zones, at.x, at.y);
    if (h.loop.press.pressed && h.loop.press.pressed->kind == hot::Kind::Volume) slide(h, x);
    // Coins are swept only while the game runs and no zone other than a coin lies under the
    // pointer. Adding 0.5 aims at the pixel's centre: column 12 becomes 12.5.
    if (!o.paused && (!h.loop.hovered || h.loop.hovered->kind == hot::Kind::Coin))
        h.world.sweep_coins(static_cast<float>(at.x) + 0.5f, static_cast<float>(paint::arena_row(at.y)) + 0.5f);
}

Outcome handle(Host& h, const arena_window::ArenaEvent& e) {
    // Every event asks for a repaint, whether or not it changes something visible.
    h.loop.pacer.repaint = true;
    switch (static_cast<arena_window::Kind>(e.kind)) {
        case arena_window::Kind::Move: mouse_move(h, e.a, e.b); break;
        case arena_window::Kind::Button:
            if (e.pressed) {
                press(h, e.a);
            } else {
                return release(h);
            }
            break;
        case arena_window::Kind::Wheel: h.painter.scroll(h.loop.page, e.a); break;
        case arena_window::Kind::F3: h.painter.flip_debug(); break;
        case arena_window::Kind::Quit: return Outcome::Quit;
        case arena_window::Kind::Leave: h.loop.hovered.reset(); break;
    }
    return Outcome::Go;
}

// =================================================================================================
// [SECTION] The turn
// =================================================================================================

LoopState start_loop(const world::World& w, Painter& painter, const Desktop& desktop, bool pace_log) {
    LoopState l;
    l.pacer = pacing::Pacer::start(w.profile.options.fps, pace_log);
    // Starts with the saved scale and position marked as applied, so the first `turn` places the
    // window only if something differs from them.
    l.applied = {w.profile.options.scale, w.position};
    l.monitors = desktop.monitors();
    painter.monitors() = l.monitors;
    return l;
}

namespace {

// Saves after a change of wave, stage or fight phase once 5 s have passed since the last save, and
// every 60 s without one.
void autosave_timing(Host& h) {
    autosave::Autosave& a = h.autosave;
    const pacing::Nanos t = h.now();
    const world::World& w = h.world;
    const auto phase = static_cast<std::uint8_t>(w.phase);
    // While `seen_phase` is unset there is nothing to compare with, so the first call merely
    // records the state and is not taken for a change.
    if (a.seen_phase && (a.seen_wave != w.wave || a.seen_stage != w.stage || a.seen_phase != phase))
        a.dirty = true;
    a.seen_wave = w.wave;
    a.seen_stage = w.stage;
    a.seen_phase = phase;
    // Whole seconds, rounded down, and zero if the clock is not past the last save: 4.9 s counts
    // as 4 and is still too early for a dirty save.
    const auto e = t > a.last_save ? std::chrono::duration_cast<std::chrono::seconds>(t - a.last_save).count() : 0;
    if ((a.dirty && e >= 5) || (!a.dirty && e >= 60)) {
        a.dirty = false;
        a.last_save = t;
        a.submit(w.profile);
    }
}

}  // namespace

// One pass: placement, monitors, window, world steps, autosave, painting, then input. Input comes
// last so that hits are tested against the zones of the newest frame. A failed resize, placement
// or presentation ends the pass with its error.
Result<Outcome> turn(Host& h) {
    LoopState& l = h.loop;
    world::World& w = h.world;

    // Placement: the guard may put back an unconfirmed place; a confirmed change is written.
    if (device::tick(h.placement.guard, guard_time(h.now()))) w.position = h.placement.guard.live;
    placement::flush(h.placement);

    // Monitors, at most once a second; a new list places the window again.
    const pacing::Nanos scan = h.now();
    if (scan - l.last_scan >= std::chrono::seconds(1)) {
        l.last_scan = scan;
        std::vector<host::Monitor> listed = h.desktop.monitors();
        if (listed != l.monitors) {
            l.monitors = std::move(listed);
            h.painter.monitors() = l.monitors;
            // Zero differs from any real scale, which forces the comparison below to place the
            // window again even though scale and position are unchanged.
            l.applied.scale = 0;
        }
    }

    const std::uint32_t s = scale_of(w.profile.options);
    if (s != l.applied.scale || w.position != l.applied.position) {
        TRY_VOID(h.window.resize_surface(s));
        const host::Point at = TRY(h.desktop.place(s, w.position));
        h.window.place(at, s, w.position.always_on_top);
        l.applied = {static_cast<std::uint8_t>(s), w.position};
    }

    l.pacer.set_fps(w.profile.options.fps);
    const pacing::Nanos t = h.now();
    const std::uint32_t steps = l.pacer.advance(t, w.profile.options.paused);
    const bool framed = l.pacer.frame(t);
    if (std::optional<std::string> line = l.pacer.log(t, steps, framed)) h.log(*line);

    // Several steps may be due after a slow turn, or none; each one plays its own sounds.
    for (std::uint32_t i = 0; i < steps; ++i) {
        const sfx::StepCounts e = step_world(w);
        play_step(h.speaker, volumes_of(w.profile.options), e);
    }

    autosave_timing(h);

    if (framed) {
        Frame f = h.painter.render_window(w, l.page, l.hovered, l.press.pressed.has_value());
        // The zones are kept past this frame because `mouse_move` and `slide` look them up between
        // paints.
        l.zones = std::move(f.zones);
        TRY_VOID(h.window.present_changed(f.pixels, s, f.change));
        // Returned only after presenting, since the window reads the pixels until then; the
        // painter gets its buffer back.
        h.painter.give_back(std::move(f.pixels));
        if (l.first_frame_exit) {
            // For scripts/first_frame.sh, which compares this wall-clock time with the program's start.
            const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::system_clock::now().time_since_epoch());
            h.log("first frame presented at " + std::to_string(us.count()) + " us since the epoch");
            return Outcome::Quit;
        }
    }

    for (const arena_window::ArenaEvent& e : h.window.pump())
        if (handle(h, e) == Outcome::Quit) return Outcome::Quit;
    return Outcome::Go;
}

pacing::Nanos sleep_time(const Host& h) { return h.loop.pacer.sleep_for(h.now(), h.world.profile.options.paused); }

// Input may cut the sleep short when paused or when the wait exceeds one step; during shorter
// waits, events are picked up by the next turn.
bool wakes_on_input(const Host& h, pacing::Nanos wait) {
    return h.world.profile.options.paused || wait > pacing::STEP_TIME;
}

// Ends normally on Quit and with the error when a turn fails; in both cases without a further
// sleep.
Result<void> host_loop(Host& h) {
    for (;;) {
        const Outcome out = TRY(turn(h));
        if (out == Outcome::Quit) return {};
        const pacing::Nanos wait = sleep_time(h);
        h.sleep(wait, wakes_on_input(h, wait));
    }
}

}  // namespace arena_host
