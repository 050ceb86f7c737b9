// arena_host: the game on the desktop. `run_host` loads the save and the placement, builds the world,
// starts the autosave and the sound, opens the arena window, runs the loop and shuts down so that the
// last state reaches the save file before anything else is released. One `turn` of the loop follows
// the placement guard, re-lists the monitors, keeps the window's size and place in step with the
// settings, steps the world against the clock (pacing), plays the steps' sounds, decides when to save,
// shows a frame when one is due and handles the window's input; `press` and `release` are what the
// left button does to the menu, the world, its options and position, and the painter.
//
// Everything here but `run_host` is portable and reads no clock, no desktop and no sound device of its
// own: the `Host` bundle hands it the clock, the window, the desktop, the painter and the sound output,
// so that the tests drive it with fakes.
//
// Index of this header:
//   [SECTION] What the loop uses
//   [SECTION] The host's state
//   [SECTION] Input, menu actions and sounds
//   [SECTION] The loop and the run
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/host/arena_window.hpp"
#include "app/assets/art.hpp"
#include "app/assets/damage.hpp"
#include "app/host/autosave.hpp"
#include "app/host/host.hpp"
#include "app/paint/hot.hpp"
#include "app/host/pacing.hpp"
#include "app/host/placement.hpp"
#include "sim/base/result.hpp"
#include "sim/sfx/sfx.hpp"
#include "sim/world/world_state.hpp"

namespace arena_host {

// =================================================================================================
// [SECTION] What the loop uses
// =================================================================================================

// A painted window frame: 211 x 135 straight-alpha RGBA pixels, its zones in arena pixels, and its
// number with where it may differ from the painter's frame before it (which the window shows).
struct Frame {
    std::vector<std::uint8_t> pixels;
    std::vector<hot::Zone> zones;
    damage::Change change;
};

// The arena painter as the host uses it: frames, the list scroll, the monitor copy of the position
// page, the switches the menu and F3 flip, and the per-fighter caches a prestige empties.
class Painter {
public:
    virtual ~Painter() = default;
    virtual Frame render_window(const world::World& w, std::uint8_t page, const std::optional<hot::Hot>& hovered,
                                bool pressed) = 0;
    // The pixels of the frame just shown, handed back for the next one to be painted into.
    virtual void give_back(std::vector<std::uint8_t>&& pixels) = 0;
    virtual void scroll(std::uint8_t page, std::int32_t delta) = 0;
    virtual std::vector<host::Monitor>& monitors() = 0;
    virtual void flip_debug() = 0;
    virtual void flip_impact() = 0;
    virtual void flip_squish() = 0;
    virtual void forget_fighters() = 0;
};

// The desktop around the window: its monitors and where a placement puts the window.
struct Desktop {
    std::function<std::vector<host::Monitor>()> monitors;
    std::function<Result<host::Point>(std::uint32_t scale, const device::Position&)> place;

    // The system's (arena_window::list_monitors and arena_window::place).
    static Desktop system();
};

// Where sounds go: the sound choice's generator and hit picker, and the output that never waits.
struct Speaker {
    std::uint64_t rng = 1;
    sfx::Picker picker;
    std::function<void(sfx::Cue, float gain)> play;
};

// Advances the world by one tick and gives what the tick made heard.
sfx::StepCounts step_world(world::World& w);

// =================================================================================================
// [SECTION] The host's state
// =================================================================================================

// The open menu page.
enum Page : std::uint8_t {
    PAGE_NONE = 0, PAGE_MENU = 1, PAGE_SHOP = 2, PAGE_SHOP_2 = 3, PAGE_SOUND = 4, PAGE_LANGUAGE = 5,
    PAGE_ITEMS = 6, PAGE_OUTFITS = 7, PAGE_PRESTIGE = 8, PAGE_POSITION = 9,
};

// The placement last applied to the window.
struct Applied {
    std::uint8_t scale = 0;
    device::Position position;
};

// The loop's own records.
struct LoopState {
    std::uint8_t page = PAGE_NONE;
    std::optional<hot::Hot> hovered;
    hot::Press press;  // the pressed zone and whether a window drag runs
    std::vector<hot::Zone> zones;  // the zones of the last frame
    pacing::Pacer pacer;
    Applied applied;
    std::vector<host::Monitor> monitors;
    pacing::Nanos last_scan{0};
    std::int32_t mouse_x = 0, mouse_y = 0;
    std::int32_t drag_x = 0, drag_y = 0;  // the client position of the press that started the drag
    bool first_frame_exit = false;  // TAVVIK_FIRST_FRAME: log the first presented frame's time, then quit
};

// Everything a turn touches, borrowed from the run.
struct Host {
    world::World& world;
    placement::Placement& placement;
    autosave::Autosave& autosave;
    Speaker& speaker;
    arena_window::ArenaWindow& window;
    Painter& painter;
    Desktop& desktop;
    std::function<pacing::Nanos()> now;  // time since the host started, monotonic
    // The wait between turns; with the flag set the window's input may end it early.
    std::function<void(pacing::Nanos, bool)> sleep;
    std::function<void(const std::string&)> log;  // the pace line (standard error)
    LoopState loop;
};

// The loop's start: no page, nothing hovered or pressed, the pacer at the options' frame rate with its
// first frame forced, the placement applied as loaded, the monitors listed into the painter's copy.
LoopState start_loop(const world::World& w, Painter& painter, const Desktop& desktop, bool pace_log);

// =================================================================================================
// [SECTION] Input, menu actions and sounds
// =================================================================================================

// What handling an event or running an action leads to.
enum class Outcome : std::uint8_t { Go, Quit };

// The left button went down (with the cursor's client x) or up.
void press(Host& h, std::int32_t x);
Outcome release(Host& h);

// The action of a clicked zone, without the click sound, the save and the guard call that follow it.
Outcome act(Host& h, const hot::Hot& zone);

// A mouse move to client (x, y): drags the window, or hovers, moves a pressed volume slider and sweeps.
void mouse_move(Host& h, std::int32_t x, std::int32_t y);

// Sets the volume of the pressed slider from the cursor's client x; false when no zone of its group is
// on screen.
bool slide(Host& h, std::int32_t x);

// Handles one window event.
Outcome handle(Host& h, const arena_window::ArenaEvent& e);

// Plays the sounds of one step's events.
void play_step(Speaker& s, const sfx::Volumes& v, const sfx::StepCounts& e);

// The volume settings of the options as they are now.
sfx::Volumes volumes_of(const profile::Options& o);

// =================================================================================================
// [SECTION] The loop and the run
// =================================================================================================

// One turn up to and including the input; the sleep after it is `sleep_time`. An error is a window's.
Result<Outcome> turn(Host& h);
pacing::Nanos sleep_time(const Host& h);
// Whether the window's input ends a sleep of `wait` early: when it is longer than one step (paused, or
// a frame rate under 60 that sleeps from frame to frame). A sleep of one step at most ends when the
// next step is due, and that turn takes the input, so the window's traffic (the replies to each frame
// shown) wakes nobody in between.
bool wakes_on_input(const Host& h, pacing::Nanos wait);

// Runs turns until a quit (nothing) or a failing window operation (its text).
Result<void> host_loop(Host& h);

// The game: start-up, loop and shutdown around the painter.
Result<void> run_host(Painter& painter);

// The game window over the loaded assets: the painter made, the host run, the painter released.
Result<void> run_window(art::Assets assets);

// The seed of a world: the profile's ground seed with 0xBEEF mixed in.
inline std::uint64_t world_seed(const profile::Profile& p) { return p.ground_seed ^ 0xBEEF; }

}  // namespace arena_host
