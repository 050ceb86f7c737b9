// arena_host (the run): start-up, the loop on the real clock, window and sound, and the shutdown. See
// arena_host.hpp.
//
// Index of this file:
//   [SECTION] The desktop
//   [SECTION] The arena painter
//   [SECTION] Start-up and shutdown
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "sim/base/disk.hpp"
#include "app/host/arena_host.hpp"
#include "app/assets/art.hpp"
#include "app/host/audio.hpp"
#include "app/paint/view.hpp"
#include "app/platform/process.hpp"


namespace arena_host {

// =================================================================================================
// [SECTION] The desktop
// =================================================================================================

Desktop Desktop::system() {
    return {[] { return arena_window::list_monitors(); },
            [](std::uint32_t scale, const device::Position& p) { return arena_window::place(scale, p); }};
}

// =================================================================================================
// [SECTION] The arena painter
// =================================================================================================

namespace {

// The View as the host's painter.
class ViewPainter final : public Painter {
public:
    explicit ViewPainter(paint::View& view) : view_(view) {}
    Frame render_window(const world::World& w, std::uint8_t page, const std::optional<hot::Hot>& hovered,
                        bool pressed) override {
        paint::Frame f = view_.render_window(w, page, hovered, pressed);
        return {std::move(f.pixels), std::move(f.zones), f.change};
    }
    void give_back(std::vector<std::uint8_t>&& pixels) override { view_.give_back(std::move(pixels)); }
    void scroll(std::uint8_t page, std::int32_t delta) override { view_.scroll(page, delta); }
    std::vector<host::Monitor>& monitors() override { return view_.monitors; }
    void flip_debug() override { view_.debug = !view_.debug; }
    void flip_impact() override { view_.impact = !view_.impact; }
    void flip_squish() override { view_.squish = !view_.squish; }
    void forget_fighters() override {
        view_.charge.clear();
        view_.swing.clear();
    }

private:
    paint::View& view_;
};

}  // namespace

Result<void> run_window(art::Assets assets) {
    paint::View view = paint::View::create(std::move(assets));
    ViewPainter painter(view);
    return run_host(painter);
}

// =================================================================================================
// [SECTION] Start-up and shutdown
// =================================================================================================

Result<void> run_host(Painter& painter) {
    // The save: a fresh profile is written at once; a file that could not be kept aside is never
    // written over.
    const std::string save = profile::save_path();
    profile::Loaded loaded = profile::load_or_new(save);
    if (loaded.is_new && loaded.may_save) {
        // A refused first save (a folder at its temporary name, a full disk) is said as the autosave says
        // its failures; the game runs on and the autosave tries again.
        if (const Result<void> first = profile::save(loaded.profile, save); !first)
            std::fprintf(stderr, "opslaan mislukt: %s\n", first.error().c_str());
    }

    // The placement under its guard.
    placement::Placement place{device::position_path(), {}};
    const device::Position position = device::load_position(place.path, loaded.profile.options);
    place.guard = device::make_guard(position);

    world::World w = world::World::create(world_seed(loaded.profile), loaded.profile);
    w.position = position;

    autosave::Autosave saver = loaded.may_save
        ? autosave::Autosave(save)
        : autosave::Autosave(save, [](std::string_view, std::string_view) -> Result<void> { return {}; });

    audio::Session session(audio::Engine::open(art::assets_dir().string()),
                           audio::clock_seed(std::chrono::system_clock::now()));
    Speaker speaker{session.rng, {}, [&session](sfx::Cue c, float gain) { session.play(c, gain); }};

    process::dpi_aware();

    const std::uint32_t s = static_cast<std::uint32_t>(host::scale_factor(w.profile.options.scale));
    const host::Point at = TRY(arena_window::place(s, w.position));
    std::unique_ptr<arena_window::ArenaWindow> window = TRY(arena_window::open(at, s, w.position.always_on_top));

    Desktop desktop = Desktop::system();
    const auto start = std::chrono::steady_clock::now();
    Host h{w,
           place,
           saver,
           speaker,
           *window,
           painter,
           desktop,
           [start] { return std::chrono::duration_cast<pacing::Nanos>(std::chrono::steady_clock::now() - start); },
           [&window](pacing::Nanos d, bool wake_on_input) { window->wait(d, wake_on_input); },
           [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); },
           {}};
    h.loop = start_loop(w, painter, desktop, disk::env_set("TAVVIK_PACE_LOG").has_value());
    h.loop.first_frame_exit = disk::env_set("TAVVIK_FIRST_FRAME").has_value();

    const Result<void> result = host_loop(h);

    // The last state reaches the file before anything is released; the watchdog guards the rest.
    saver.submit(w.profile);
    saver.finish();
    window.reset();
    return result;
}

}  // namespace arena_host
