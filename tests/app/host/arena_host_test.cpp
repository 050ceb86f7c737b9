// The host loop against a fake clock, window, desktop, painter and sound output: the turn's pacing,
// placement and saving, the input, and the action of every kind of menu zone.
#include "app/host/arena_host.hpp"

#include <gtest/gtest.h>

#include <deque>

namespace {

using namespace std::chrono_literals;
using arena_host::Outcome;
using hot::Hot;
using hot::Kind;
using pacing::Nanos;
using arena_host::PAGE_NONE;
using arena_host::PAGE_PRESTIGE;

// Stands in for the real window and keeps track of its own spot: `place` and `move_to` both write
// `at`, and `rect` answers from it. A drag or a placement can therefore be checked by where the
// window ends up as well as by the recorded calls.
struct FakeWindow final : arena_window::ArenaWindow {
    int presented = 0;
    std::uint32_t scale = 0;
    std::vector<host::Point> placed;
    std::vector<host::Point> moved;
    host::Point at{100, 100};
    // One batch is handed out per `pump` call. Empty batches are useful too: 40 of them followed
    // by a quit keep a loop going for 40 quiet pumps before it ends.
    std::deque<std::vector<arena_window::ArenaEvent>> events;
    // While set, each `present` fails with this text and neither `presented` nor `scale` changes.
    std::optional<std::string> present_error;

    Result<void> present(std::span<const std::uint8_t>, std::uint32_t s) override {
        if (present_error) return fail(*present_error);
        ++presented;
        scale = s;
        return {};
    }
    Result<void> resize_surface(std::uint32_t) override { return {}; }
    void place(host::Point p, std::uint32_t s, bool) override {
        placed.push_back(p);
        at = p;
        scale = s;
    }
    void move_to(host::Point p) override {
        moved.push_back(p);
        at = p;
    }
    Result<host::Area> rect() override {
        // The window is 211 by 135 art pixels times the scale factor. At (100, 100) with a factor
        // of 2 the area runs to (522, 370).
        const std::int32_t s = host::scale_factor(scale);
        return host::Area{at.x, at.y, at.x + 211 * s, at.y + 135 * s};
    }
    std::vector<arena_window::ArenaEvent> pump() override {
        if (events.empty()) return {};
        // The batch is moved out before the pop, since `pop_front` destroys the element that
        // `front` refers to.
        std::vector<arena_window::ArenaEvent> e = std::move(events.front());
        events.pop_front();
        return e;
    }
    std::uintptr_t handle() const override { return 0; }
    // Takes no time. The fake clock moves where a test sets it or in the sleep function given to
    // the host.
    void wait(std::chrono::nanoseconds, bool) override {}
};

// Paints nothing, but hands the host whatever `zones` a test has set, so a test can lay out the
// clickable areas of the next frame. The other calls are counted or recorded for the checks.
struct FakePainter final : arena_host::Painter {
    std::vector<hot::Zone> zones;
    std::vector<host::Monitor> list;
    std::vector<std::pair<std::uint8_t, std::int32_t>> scrolls;
    int frames = 0, debug = 0, impact = 0, squish = 0, forgotten = 0;
    int given_back = 0;  // shown frames handed back whole

    arena_host::Frame render_window(const world::World&, std::uint8_t, const std::optional<Hot>&, bool) override {
        ++frames;
        // Four bytes a pixel, so 4 * 211 * 135 = 113 940 zero bytes. `zones` is copied, so the
        // same layout is there for the next frame too.
        return {std::vector<std::uint8_t>(4u * 211 * 135, 0), zones, {}};
    }
    // The comparison adds 1 only for a buffer of the full frame size. A buffer that was already
    // moved from or cut short adds 0 and shows up as a missing count.
    void give_back(std::vector<std::uint8_t>&& pixels) override { given_back += pixels.size() == 4u * 211 * 135; }
    void scroll(std::uint8_t page, std::int32_t d) override { scrolls.emplace_back(page, d); }
    // Returned by reference because the host writes the current monitors into it during a turn.
    // Tests of single clicks run no turn and fill `list` themselves.
    std::vector<host::Monitor>& monitors() override { return list; }
    void flip_debug() override { ++debug; }
    void flip_impact() override { ++impact; }
    void flip_squish() override { ++squish; }
    void forget_fighters() override { ++forgotten; }
};

const host::Monitor MONITOR_A{"A", {0, 0, 1920, 1040}};
// Joins the right edge of the first monitor at x = 1920 and is 1280 by 1024 in size, as the
// numbers are left, top, right and bottom.
const host::Monitor MONITOR_B{"B", {1920, 0, 3200, 1024}};

// A zone at arena (x, y) with the given size; clicks land at its top-left pixel.
hot::Zone zone(Kind k, std::int32_t x, std::int32_t y, std::int32_t w = 10, std::int32_t h = 10,
               std::uint8_t param = 0, std::uint64_t index = 0) {
    // The first three values form the `Hot` that identifies a zone: kind, param and index. A
    // release is matched against the press by all three, so tests that need two distinct zones of
    // one kind vary `param` or `index`.
    return {{k, param, index}, x, y, w, h};
}

// Wires a host to the fakes. The host works on the fixture's own members, so a test may assign a
// new world or painter in place and the host sees it. Members are constructed in the order
// written, so what the host is given must stay above it.
struct Rig : ::testing::Test {
    Nanos clock{0};
    world::World w = world::World::create(1, profile::Profile{});
    // A real file in the temporary directory, because the tests of an unconfirmed place read back
    // what was written. All tests share the one path, so it is removed before and after each.
    placement::Placement place{(std::filesystem::temp_directory_path() / "tavvik-host-test-position.nota").string(),
                               device::make_guard({})};
    std::vector<std::string> saved;
    // The synchronous form has written by the time the call returns, so `saved` can be checked
    // right after a click without waiting for another thread.
    autosave::Autosave saver = autosave::Autosave::synchronous(
        "save", [this](std::string_view, std::string_view text) -> Result<void> {
            saved.emplace_back(text);
            return {};
        });
    std::vector<std::pair<sfx::Cue, float>> sounds;
    // The output function records the cue and its gain instead of playing it. A muted sound still
    // arrives here, with gain 0.
    arena_host::Speaker speaker{7, {}, [this](sfx::Cue c, float g) { sounds.emplace_back(c, g); }};
    FakeWindow window;
    FakePainter painter;
    std::vector<host::Monitor> monitors{MONITOR_A};
    // Both functions read `monitors` at the time of the call, so a test that assigns a new list
    // changes the desktop under a running host.
    arena_host::Desktop desktop{
        [this] { return monitors; },
        [this](std::uint32_t s, const device::Position& p) -> Result<host::Point> {
            return host::place_for(monitors, host::Area{}, s, p);
        }};
    std::vector<std::string> logged;
    int input_wakes = 0;  // sleeps that the window's input may end early
    // The sleep function adds the requested time to the clock and returns at once. A whole loop
    // therefore runs without real waiting, and the clock ends up as the sum of the sleeps.
    arena_host::Host h{w, place, saver, speaker, window, painter, desktop,
                       [this] { return clock; },
                       [this](Nanos d, bool wake_on_input) {
                           clock += d;
                           input_wakes += wake_on_input ? 1 : 0;
                       },
                       [this](const std::string& l) { logged.push_back(l); }, {}};

    void SetUp() override {
        w.profile.options.scale = 1;
        // A file left by a run that was cut off before `TearDown` would otherwise be found by the
        // next one.
        std::filesystem::remove(place.path);
        h.loop = arena_host::start_loop(w, painter, desktop, false);
    }
    void TearDown() override { std::filesystem::remove(place.path); }

    // The client point of arena pixel (x, y) at the options' scale.
    std::pair<std::int32_t, std::int32_t> client(std::int32_t x, std::int32_t y) const {
        // Arena pixel (0, 0) lies 18 pixels right and 45 down inside the window, before scaling.
        // Pixel (40, 20) is client (58, 65) at a factor of 1 and (116, 130) at 2. Negative rows
        // are valid and reach the strip above the arena.
        const std::int32_t s = host::scale_factor(w.profile.options.scale);
        return {(x + 18) * s, (y + 45) * s};
    }
    void move(std::int32_t ax, std::int32_t ay) {
        const auto [cx, cy] = client(ax, ay);
        arena_host::mouse_move(h, cx, cy);
    }
    // Press at arena (ax, ay), optionally move, release at the end point.
    Outcome click_at(std::int32_t ax, std::int32_t ay) {
        // The move has to come first: `press` is given just the client x, and `release` no point
        // at all, so the zone under the cursor must already be known from the last move.
        move(ax, ay);
        arena_host::press(h, client(ax, ay).first);
        return arena_host::release(h);
    }
    Outcome click(const hot::Zone& z) {
        // Replaces all zones with the one to be clicked, so no other zone can cover it and no
        // frame has to be painted first.
        h.loop.zones = {z};
        return click_at(z.x, z.y);
    }
    std::size_t clicks() const {
        // Counts by the kind of sound, so cues such as an auditioned coin are left out. Compare
        // with `sounds.size()` to see whether anything else was played.
        return static_cast<std::size_t>(std::count_if(sounds.begin(), sounds.end(), [](const auto& s) {
            return s.first.sound.kind == sfx::SoundKind::Click;
        }));
    }
};

// ---------------------------------------------------------------------------------------------------
// Menu actions

TEST_F(Rig, EveryKindActsOnThePageWorldOptionsPositionOrPainter) {
    // One row of the table: `setup` runs on a fresh world before the click on `zone`, and `check`
    // runs after it.
    struct Case {
        const char* name;
        hot::Zone zone;
        std::function<void(Rig&)> setup;
        std::function<void(Rig&)> check;
    };
    // The inner lambda takes `p` by value, because it is stored in the table and called long after
    // the outer one has returned.
    const auto page_is = [](std::uint8_t p) { return [p](Rig& r) { EXPECT_EQ(r.h.loop.page, p); }; };
    const auto page_at = [](std::uint8_t p) { return [p](Rig& r) { r.h.loop.page = p; }; };
    const auto nothing = [](Rig&) {};
    // The page numbers can be read from the rows: 0 is no page, 1 the menu, 2 and 3 the two shop
    // tabs, 4 sound, 5 language, 6 items, 7 outfits, 8 prestige and 9 position. A button whose own
    // page is open closes it; from another page it switches. Values off a cycle are included too,
    // such as opacity 0.8, which goes on to 0.92.
    const std::vector<Case> cases = {
        {"menu opens", zone(Kind::MenuButton, 0, 0), nothing, page_is(1)},
        {"menu closes", zone(Kind::MenuButton, 0, 0), page_at(1), page_is(0)},
        {"menu from another page", zone(Kind::MenuButton, 0, 0), page_at(4), page_is(1)},
        {"shop opens", zone(Kind::ShopButton, 0, 0), page_at(5), page_is(2)},
        {"shop closes from its second tab", zone(Kind::ShopButton, 0, 0), page_at(3), page_is(0)},
        {"items open", zone(Kind::ItemsButton, 0, 0), nothing, page_is(6)},
        {"items close", zone(Kind::ItemsButton, 0, 0), page_at(6), page_is(0)},
        {"close", zone(Kind::Close, 0, 0), page_at(9), page_is(0)},
        {"body", zone(Kind::Body, 0, 0), nothing,
         [](Rig& r) { EXPECT_EQ(r.w.profile.body, fighter::BodyKind::Female); }},
        {"scale 2 to 3", zone(Kind::Scale, 0, 0), [](Rig& r) { r.w.profile.options.scale = 2; },
         [](Rig& r) { EXPECT_EQ(r.w.profile.options.scale, 3); }},
        {"scale 3 to 4", zone(Kind::Scale, 0, 0), [](Rig& r) { r.w.profile.options.scale = 3; },
         [](Rig& r) { EXPECT_EQ(r.w.profile.options.scale, 4); }},
        {"scale 5 to 2", zone(Kind::Scale, 0, 0), [](Rig& r) { r.w.profile.options.scale = 5; },
         [](Rig& r) { EXPECT_EQ(r.w.profile.options.scale, 2); }},
        {"opacity off the cycle", zone(Kind::Opacity, 0, 0), [](Rig& r) { r.w.profile.options.opacity = 0.8f; },
         [](Rig& r) { EXPECT_FLOAT_EQ(r.w.profile.options.opacity, 0.92f); }},
        {"opacity 1 to 0.55", zone(Kind::Opacity, 0, 0), [](Rig& r) { r.w.profile.options.opacity = 1.0f; },
         [](Rig& r) { EXPECT_FLOAT_EQ(r.w.profile.options.opacity, 0.55f); }},
        {"opacity 0.55 to 0.75", zone(Kind::Opacity, 0, 0), [](Rig& r) { r.w.profile.options.opacity = 0.55f; },
         [](Rig& r) { EXPECT_FLOAT_EQ(r.w.profile.options.opacity, 0.75f); }},
        {"opacity 0.92 to 1", zone(Kind::Opacity, 0, 0), [](Rig& r) { r.w.profile.options.opacity = 0.92f; },
         [](Rig& r) { EXPECT_FLOAT_EQ(r.w.profile.options.opacity, 1.0f); }},
        {"sound page", zone(Kind::SoundPage, 0, 0), nothing, page_is(4)},
        {"corner", zone(Kind::Corner, 0, 0), [](Rig& r) { r.w.position.corner = profile::Corner::TopRight; },
         [](Rig& r) { EXPECT_EQ(r.w.position.corner, profile::Corner::BottomRight); }},
        {"corner from bottom right", zone(Kind::Corner, 0, 0), nothing,
         [](Rig& r) { EXPECT_EQ(r.w.position.corner, profile::Corner::BottomLeft); }},
        {"margin 12 to 0", zone(Kind::Margin, 0, 0), [](Rig& r) { r.w.position.margin = 12; },
         [](Rig& r) { EXPECT_EQ(r.w.position.margin, 0); }},
        {"margin 16 to 32", zone(Kind::Margin, 0, 0), [](Rig& r) { r.w.position.margin = 16; },
         [](Rig& r) { EXPECT_EQ(r.w.position.margin, 32); }},
        {"pause", zone(Kind::Pause, 0, 0), nothing, [](Rig& r) { EXPECT_TRUE(r.w.profile.options.paused); }},
        {"fps 45 to 60", zone(Kind::Fps, 0, 0), [](Rig& r) { r.w.profile.options.fps = 45; },
         [](Rig& r) { EXPECT_EQ(r.w.profile.options.fps, 60); }},
        {"fps 60 to 15", zone(Kind::Fps, 0, 0), [](Rig& r) { r.w.profile.options.fps = 60; },
         [](Rig& r) { EXPECT_EQ(r.w.profile.options.fps, 15); }},
        {"fps 15 to 30", zone(Kind::Fps, 0, 0), [](Rig& r) { r.w.profile.options.fps = 15; },
         [](Rig& r) { EXPECT_EQ(r.w.profile.options.fps, 30); }},
        {"language page", zone(Kind::LangPage, 0, 0), nothing, page_is(5)},
        {"stats tab", zone(Kind::StatsTab, 0, 0), page_at(3), page_is(2)},
        {"combos tab", zone(Kind::CombosTab, 0, 0), page_at(2), page_is(3)},
        {"scroll up", zone(Kind::ScrollUp, 0, 0), page_at(3),
         [](Rig& r) { EXPECT_EQ(r.painter.scrolls, (std::vector<std::pair<std::uint8_t, std::int32_t>>{{3, -1}})); }},
        {"scroll down", zone(Kind::ScrollDown, 0, 0), page_at(6),
         [](Rig& r) { EXPECT_EQ(r.painter.scrolls, (std::vector<std::pair<std::uint8_t, std::int32_t>>{{6, 1}})); }},
        {"sound off", zone(Kind::SoundToggle, 0, 0), nothing, [](Rig& r) { EXPECT_FALSE(r.w.profile.options.sound); }},
        {"back", zone(Kind::Back, 0, 0), page_at(4), page_is(1)},
        {"impact", zone(Kind::ImpactToggle, 0, 0), nothing, [](Rig& r) { EXPECT_EQ(r.painter.impact, 1); }},
        {"squish", zone(Kind::SquishToggle, 0, 0), nothing, [](Rig& r) { EXPECT_EQ(r.painter.squish, 1); }},
        {"language", zone(Kind::Language, 0, 0, 10, 10, 3), nothing,
         [](Rig& r) { EXPECT_EQ(r.w.profile.options.lang, profile::Lang::Fr); }},
        {"outfits open", zone(Kind::OutfitsButton, 0, 0), nothing, page_is(7)},
        {"outfits close", zone(Kind::OutfitsButton, 0, 0), page_at(7), page_is(0)},
        {"prestige page", zone(Kind::PrestigeButton, 0, 0), nothing, page_is(8)},
        {"prestige page closes", zone(Kind::PrestigeButton, 0, 0), page_at(8), page_is(0)},
        {"prestige refused closes the page and keeps the place", zone(Kind::ConfirmPrestige, 0, 0),
         [](Rig& r) {
             r.h.loop.page = 8;
             // A fresh world starts at the bottom right, so a corner other than that one shows
             // whether the refused prestige reset the position.
             r.w.position.corner = profile::Corner::TopLeft;
         },
         [](Rig& r) {
             EXPECT_EQ(r.h.loop.page, 0);
             EXPECT_EQ(r.w.position.corner, profile::Corner::TopLeft);
         }},
        {"always on top", zone(Kind::OnTop, 0, 0), nothing, [](Rig& r) { EXPECT_FALSE(r.w.position.always_on_top); }},
        {"position page", zone(Kind::PositionPage, 0, 0), nothing, page_is(9)},
        {"arena", zone(Kind::Coin, 0, 0), nothing, page_is(0)},
        {"out-of-range good", zone(Kind::BuyGood, 0, 0, 10, 10, 0, 29), nothing, page_is(0)},
        {"upgrade refused", zone(Kind::BuyUpgrade, 0, 0, 10, 10, 1), nothing, page_is(0)},
        {"combo refused", zone(Kind::BuyCombo, 0, 0, 10, 10, 0, 2), nothing, page_is(0)},
        {"outfit out of range", zone(Kind::Outfit, 0, 0, 10, 10, 0, 1000), nothing, page_is(0)},
    };
    // The saver is shared by all rows and does not write a text equal to the last one. Counting up
    // gives each row a different number of wins, hence a different text.
    std::uint32_t round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig& r = *this;
        // World, painter and loop are renewed for each row so that no page, option or count
        // carries over. The assignment is in place, which keeps the host working on the same
        // objects.
        w = world::World::create(1, profile::Profile{});
        w.profile.options.scale = 1;
        painter = FakePainter{};
        h.loop = arena_host::start_loop(w, painter, desktop, false);
        sounds.clear();
        saved.clear();
        c.setup(r);
        w.profile.wins = ++round;  // so that the click's save has something new to write
        EXPECT_EQ(click(c.zone), Outcome::Go);
        c.check(r);
        // Every click sounds (the arena's zone excepted), goes to the save and leaves nothing pressed.
        EXPECT_EQ(clicks(), hot::clicks(c.zone.hot.kind) ? 1u : 0u);
        EXPECT_EQ(saved.size(), 1u);
        EXPECT_FALSE(h.loop.press.pressed);
    }
}

TEST_F(Rig, ClickSoundUsesTheVolumesAfterTheAction) {
    // Must be on before the click, as the toggle flips it: the click then switches it off, and the
    // gain is worked out from the new setting.
    w.profile.options.sound = true;
    click(zone(Kind::SoundToggle, 0, 0));
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].second, 0.0f);  // sound switched off by this very click
    EXPECT_EQ(sounds[0].first.pitch, 1.0f);
}

// Each row differs from a match in one respect: the kind, the index, the param, or there being no
// zone under the cursor at all.
TEST_F(Rig, ReleaseActsOnlyOnTheZoneItWasPressedOn) {
    struct Case {
        const char* name;
        hot::Zone pressed, released;
    };
    const std::vector<Case> cases = {
        {"other kind", zone(Kind::Pause, 0, 0), zone(Kind::Fps, 20, 0)},
        {"goods of other indexes", zone(Kind::BuyGood, 0, 0, 10, 10, 0, 1), zone(Kind::BuyGood, 20, 0, 10, 10, 0, 2)},
        {"languages of other params", zone(Kind::Language, 0, 0, 10, 10, 1), zone(Kind::Language, 20, 0, 10, 10, 2)},
        {"no zone", zone(Kind::Pause, 0, 0), zone(Kind::Pause, 100, 60, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sounds.clear();
        saved.clear();
        // The whole profile is compared, so an action of either zone would show, not just that of
        // the pressed one.
        const profile::Profile before = w.profile;
        // Both zones are listed from the start, since the same frame serves the press and the
        // release. They cover columns 0 to 9 and 20 to 29 and do not overlap.
        h.loop.zones = {c.pressed, c.released};
        move(c.pressed.x, c.pressed.y);
        arena_host::press(h, client(c.pressed.x, c.pressed.y).first);
        move(c.released.x, c.released.y);
        EXPECT_EQ(arena_host::release(h), Outcome::Go);
        EXPECT_EQ(w.profile, before);
        EXPECT_TRUE(sounds.empty());
        EXPECT_TRUE(saved.empty());
        EXPECT_FALSE(h.loop.press.pressed);
    }
}

TEST_F(Rig, QuitClicksAndEndsWithoutSaving) {
    // Without a difference to write, an empty `saved` would prove nothing, as the saver skips a
    // text it has already written.
    w.profile.options.fps = 15;  // a change the next save would write
    EXPECT_EQ(click(zone(Kind::Quit, 0, 0)), Outcome::Quit);
    EXPECT_EQ(clicks(), 1u);
    EXPECT_TRUE(saved.empty());
}

TEST_F(Rig, VolumeSliderFollowsTheCursorInTwentieths) {
    w.profile.options.scale = 2;
    // Param 2 is the coins' volume and param 1 the attacks'. Two sliders are laid out so that a
    // lookup by kind alone, which would find the attacks first, fails the test.
    const hot::Zone slider = zone(Kind::Volume, 50, 20, 40, 6, 2);
    h.loop.zones = {zone(Kind::Volume, 50, 40, 40, 6, 1), slider};
    move(89, 21);
    // Pixel 89 is 39 of 40 along, or 0.975. In twentieths that is 19.5, which rounds up to 20, so
    // the full volume can be reached with the cursor still inside the slider.
    arena_host::press(h, client(89, 21).first);  // its last pixel: 39/40 rounds to 1
    EXPECT_EQ(w.profile.options.vol_coins, 1.0f);
    EXPECT_EQ(clicks(), 1u);
    // The press holds the slider, so moves outside it still count and the value stops at 0 instead
    // of going negative.
    move(20, 21);  // beyond its left edge, the other slider untouched
    EXPECT_EQ(w.profile.options.vol_coins, 0.0f);
    EXPECT_EQ(w.profile.options.vol_attacks, profile::Profile{}.options.vol_attacks);
    h.loop.zones = {zone(Kind::Volume, 50, 20, 100, 6, 2)};
    // The slider's place is taken from the current zones, not from those at the press: 97 - 50 =
    // 47 of 100 is 9.4 twentieths, rounded to 9, or 0.45. With the old width of 40 the result
    // would be 1. Row 60 is far below the slider, so the height plays no part while it is held.
    move(97, 60);  // 47 % along a wider slider: 0.45
    EXPECT_FLOAT_EQ(w.profile.options.vol_coins, 0.45f);
    EXPECT_EQ(arena_host::release(h), Outcome::Go);
    EXPECT_EQ(clicks(), 1u);  // the release of a slider plays nothing more
}

TEST_F(Rig, AuditionPlaysTheGroupsCueInsteadOfTheClick) {
    click(zone(Kind::Audition, 0, 0, 10, 10, 2));
    // Exactly one sound, so the cue of the chosen group replaces the click rather than joining it.
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].first.sound.kind, sfx::SoundKind::Coin);
}

TEST_F(Rig, NextMonitorCyclesAutomaticThenEachListedMonitor) {
    painter.list = {MONITOR_A, MONITOR_B};
    const hot::Zone z = zone(Kind::Monitor, 0, 0);
    // An empty value means automatic, which is also where a new profile starts. The fourth click
    // shows that the cycle begins again.
    const std::vector<std::optional<std::string>> seen = {"A", "B", std::nullopt, "A"};
    for (const auto& expected : seen) {
        click(z);
        EXPECT_EQ(w.position.monitor, expected);
    }
    // A stored name that is not in the list, as after a monitor was unplugged, goes to automatic
    // and not to the first monitor. The empty list below ends the same way.
    w.position.monitor = "gone";
    click(z);
    EXPECT_EQ(w.position.monitor, std::nullopt);
    painter.list.clear();
    w.position.monitor = "A";
    click(z);
    EXPECT_EQ(w.position.monitor, std::nullopt);
}

TEST_F(Rig, CustomFreezesTheCornerSoTheWindowStays) {
    painter.list = {MONITOR_A};
    // Worked out before the click with the function that also places the window, so the comparison
    // below is between the corner's spot and the frozen one.
    const host::Point corner = host::place_for(painter.list, {}, 1, w.position);
    click(zone(Kind::Custom, 0, 0));
    ASSERT_TRUE(w.position.custom);
    ASSERT_TRUE(w.position.custom_spot);
    EXPECT_EQ(host::place_for(painter.list, {}, 1, w.position), corner);
    // Off and on again: the existing spot is kept.
    w.position.custom_spot->x = 5;
    click(zone(Kind::Custom, 0, 0));
    click(zone(Kind::Custom, 0, 0));
    EXPECT_EQ(w.position.custom_spot->x, 5);
}

TEST_F(Rig, ADragMovesTheWindowAndNeverActsOnRelease) {
    // The drag starts from where the window is, so the fake is first put where the settings would
    // have placed it.
    window.at = host::place_for(monitors, {}, 1, w.position);
    const host::Point start = window.at;
    // Rows -12 to -5 lie above the arena, at client rows 33 to 40 for a factor of 1.
    h.loop.zones = {zone(Kind::Drag, 60, -12, 55, 8)};
    move(61, -11);
    arena_host::press(h, client(61, -11).first);
    EXPECT_TRUE(h.loop.press.dragging);
    const auto [cx, cy] = client(61, -11);
    // Client points count from the window's corner, so a cursor 300 left and 200 up of the pixel
    // it grabbed shifts the window by exactly that much.
    arena_host::mouse_move(h, cx - 300, cy - 200);
    ASSERT_FALSE(window.moved.empty());
    EXPECT_EQ(window.at, (host::Point{start.x - 300, start.y - 200}));
    EXPECT_TRUE(w.position.custom);
    // The drag has already moved the window, so the applied position has to agree with the new
    // settings and no placement is left over.
    EXPECT_EQ(h.loop.applied.position, w.position);
    // A dragged place starts out unconfirmed, like a corner chosen in the menu.
    EXPECT_TRUE(place.guard.probation_since);
    sounds.clear();
    // Puts the cursor over the same zone that was pressed, the one case in which a release would
    // normally act.
    arena_host::mouse_move(h, cx, cy);  // back over the handle
    EXPECT_EQ(arena_host::release(h), Outcome::Go);
    EXPECT_TRUE(sounds.empty());
    EXPECT_FALSE(h.loop.press.dragging);
}

TEST_F(Rig, AnUnconfirmedCornerGoesBackAfter300sAndAPressKeepsIt) {
    const host::Point home = host::place_for(monitors, {}, 1, w.position);
    // The press comes before the release that changes the corner, so this click cannot confirm its
    // own change.
    click(zone(Kind::Corner, 0, 0));
    ASSERT_TRUE(arena_host::turn(h));
    // The turn has to move the window first; otherwise its return to `home` below would prove
    // nothing.
    EXPECT_NE(window.at, home);
    clock = 301s;
    ASSERT_TRUE(arena_host::turn(h));
    EXPECT_EQ(w.position.corner, profile::Corner::BottomRight);
    EXPECT_EQ(window.at, home);
    ASSERT_TRUE(device::load(place.path));  // the confirmed place is written once more
    EXPECT_EQ(device::load(place.path)->corner, profile::Corner::BottomRight);

    // Again, now confirmed by a press on the arena.
    click(zone(Kind::Corner, 0, 0));
    // The second change was made at 301 s, so this press comes 99 s later, within the 300 s.
    clock = 400s;
    // Covers the arena down to the last row of the window: 45 rows above it and these 90 make 135.
    h.loop.zones = {zone(Kind::Coin, 0, 0, 175, 90)};
    move(5, 5);
    arena_host::press(h, client(5, 5).first);
    arena_host::release(h);
    // 499 s after the change, well past the limit, so it is the press that has kept the corner.
    clock = 800s;
    ASSERT_TRUE(arena_host::turn(h));
    EXPECT_EQ(w.position.corner, profile::Corner::BottomLeft);
    const std::optional<device::Position> file = device::load(place.path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->corner, profile::Corner::BottomLeft);
}

TEST_F(Rig, ShopZonesBuyWhenAffordable) {
    w.profile.coins = 1'000'000'000;
    const money::u128 before = w.profile.coins.v;
    click(zone(Kind::BuyUpgrade, 0, 0, 10, 10, 0));
    EXPECT_EQ(w.profile.upgrades.hp, 1u);
    // Param and index are told apart by the kind: an upgrade is chosen by param, a good by its
    // index in the shop.
    click(zone(Kind::BuyGood, 0, 0, 10, 10, 0, 22));  // the stone, by the shop order
    ASSERT_TRUE(w.fighters[0].held);
    EXPECT_EQ(w.fighters[0].held->kind, items::ItemKind::Stone);
    EXPECT_LT(w.profile.coins.v, before);
    w.profile.coins = 0;
    // Taken after the coins are set to 0, so that the comparison covers everything a refused
    // purchase might still alter, the coins included.
    const profile::Profile broke = w.profile;
    click(zone(Kind::BuyUpgrade, 0, 0, 10, 10, 0));
    EXPECT_EQ(w.profile, broke);
    EXPECT_EQ(clicks(), 3u);  // a refused purchase still clicks
}

// A swept coin leaves `coins` and becomes a flight, so both lists are checked.
TEST_F(Rig, AMoveOverTheArenaOrNoZoneSweepsTheCoinsWithinReachOfTheCursor) {
    struct Case {
        const char* name;
        std::vector<hot::Zone> under;  // the zones of the last frame
        bool paused;
        std::int32_t dx, dy;  // the cursor's arena pixel, off (40, 20)
        bool swept;
    };
    // Arena pixel (40, 20) is the world point (40.5, 69.5), rows counting down from row 89 = y 0; a coin
    // is reached 1.5 above where it lies, 5 each way.
    const std::vector<Case> cases = {
        {"over no zone", {}, false, 0, 0, true},
        {"over the coin's own zone", {zone(Kind::Coin, 35, 15)}, false, 0, 0, true},
        {"at the edge of the reach", {}, false, 5, 4, true},
        {"a pixel too far sideways", {}, false, -6, 0, false},
        {"six rows up is six higher", {}, false, 0, -6, false},
        {"over a menu zone", {zone(Kind::MenuButton, 35, 15)}, false, 0, 0, false},
        {"over the drag bar", {zone(Kind::Drag, 35, 15)}, false, 0, 0, false},
        {"paused", {}, true, 0, 0, false},
    };
    ASSERT_TRUE(w.fighters[0].present);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world::GroundCoin coin;
        coin.value = 5;
        coin.x = 40.5f;
        coin.y = 68.0f;
        coin.age = 30;
        coin.resting = true;
        // Laid down anew for each row, since a sweep empties the list. The flights are cleared for
        // the same reason, to count this row's alone.
        w.coins = {coin};
        w.flights.clear();
        w.profile.options.paused = c.paused;
        h.loop.zones = c.under;
        move(40 + c.dx, 20 + c.dy);
        EXPECT_EQ(w.flights.size(), c.swept ? 1u : 0u);
        EXPECT_EQ(w.coins.empty(), c.swept);
    }
}

TEST_F(Rig, PrestigeRebuildsTheWorldButKeepsTheWindowWhereItIs) {
    // A world at a later stage, where the prestige is granted; in a fresh world the same click is
    // refused.
    w = world::World::at_stage(9, profile::Profile{}, 12);
    w.position.corner = profile::Corner::TopLeft;
    w.position.margin = 30;
    // The world is built anew, and its position with it unless it is carried over. The corner
    // differs from the default so that a reset would show.
    const device::Position placed = w.position;
    h.loop.page = PAGE_PRESTIGE;
    click(zone(Kind::ConfirmPrestige, 0, 0));
    EXPECT_EQ(w.profile.prestiges, 1u);
    EXPECT_EQ(w.position, placed);
    EXPECT_EQ(painter.forgotten, 1);
    EXPECT_EQ(h.loop.page, PAGE_NONE);
}

// ---------------------------------------------------------------------------------------------------
// The turn

TEST_F(Rig, TurnStepsAgainstTheClockAndFramesOnlyWhenSomethingChanged) {
    ASSERT_TRUE(arena_host::turn(h));  // the first frame is forced
    EXPECT_EQ(window.presented, 1);
    EXPECT_EQ(painter.given_back, 1) << "a frame shown is handed back to be painted into again";
    EXPECT_EQ(w.tick, 0u);
    clock = 100ms;
    ASSERT_TRUE(arena_host::turn(h));
    // Five steps of 16 666 667 ns make 83 333 335 ns, and five is the most that one turn takes.
    EXPECT_EQ(w.tick, 5u);
    EXPECT_EQ(window.presented, 2);
    // The 16 666 665 ns left over from the turn before are not carried on. With these 5 ms added,
    // a sixth step would be due and a frame would follow.
    clock = 105ms;  // no step due and no event: no frame even though one is due
    ASSERT_TRUE(arena_host::turn(h));
    EXPECT_EQ(window.presented, 2);
    clock = 10s;  // a long gap: 5 steps, the backlog dropped
    // Nearly 600 steps would fit into the gap, yet the tick rises from 5 to 10. The world slows
    // down after a stall instead of racing to catch up.
    ASSERT_TRUE(arena_host::turn(h));
    EXPECT_EQ(w.tick, 10u);
    w.profile.options.paused = true;
    clock = 20s;
    ASSERT_TRUE(arena_host::turn(h));
    EXPECT_EQ(w.tick, 10u);
    EXPECT_EQ(arena_host::sleep_time(h), 250ms);
}

TEST_F(Rig, TurnPlacesTheWindowWhenScaleOrMonitorsChange) {
    ASSERT_TRUE(arena_host::turn(h));
    EXPECT_TRUE(window.placed.empty());  // opened in place: nothing to do
    const std::size_t before = 0;
    // Set directly, without a click: the turn notices by itself that the settings differ from what
    // was applied.
    w.profile.options.scale = 2;
    ASSERT_TRUE(arena_host::turn(h));
    EXPECT_EQ(window.placed.size(), before + 1);
    EXPECT_EQ(window.scale, 2u);
    monitors = {{"A", {0, 0, 1280, 1000}}};
    // The clock is moved on before the turn that is to notice the smaller monitor.
    clock = 1500ms;
    ASSERT_TRUE(arena_host::turn(h));
    EXPECT_EQ(window.placed.size(), before + 2);
    EXPECT_EQ(painter.list, monitors);
    EXPECT_EQ(window.at, host::place_for(monitors, {}, 2, w.position));
}

TEST_F(Rig, AutosaveEverySixtySecondsOrFiveAfterAChange) {
    w.profile.options.fps = 30;  // unlike the last text, so that each submit writes
    ASSERT_TRUE(arena_host::turn(h));
    EXPECT_TRUE(saved.empty());
    clock = 59s;
    ASSERT_TRUE(arena_host::turn(h));
    EXPECT_TRUE(saved.empty());
    clock = 60s;
    ASSERT_TRUE(arena_host::turn(h));
    EXPECT_EQ(saved.size(), 1u);
    w.wave += 1;
    // The wins make the text differ from the one written at 60 s; an unchanged text would not be
    // written again.
    w.profile.wins += 1;
    clock = 62s;
    ASSERT_TRUE(arena_host::turn(h));
    EXPECT_EQ(saved.size(), 1u);
    // Five seconds after the save at 60 s, but just three after the turn that first saw the
    // change. The wait therefore does not start at that turn.
    clock = 65s;
    ASSERT_TRUE(arena_host::turn(h));
    EXPECT_EQ(saved.size(), 2u);
}

TEST_F(Rig, EventsOfATurn) {
    // Set in the painter and not in the loop, because a frame brings its own zones along and the
    // hover is looked up in those.
    painter.zones = {zone(Kind::Pause, 0, 0)};
    const auto [cx, cy] = client(1, 1);
    using arena_window::ArenaEvent;
    // The first number tells the events apart: 0 is a move, 2 the wheel, 3 the F3 key and 4 the
    // quit. The next test adds 1, a button going down (1) or up (0) with just its x, and 5, the
    // cursor leaving.
    window.events.push_back({ArenaEvent{0, 0, cx, cy}, ArenaEvent{2, 0, -1, 0}, ArenaEvent{3, 0, 0, 0},
                             ArenaEvent{4, 0, 0, 0}, ArenaEvent{3, 0, 0, 0}});
    const Result<Outcome> out = arena_host::turn(h);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, Outcome::Quit);
    EXPECT_EQ(h.loop.hovered, (Hot{Kind::Pause, 0, 0}));
    EXPECT_EQ(painter.scrolls.size(), 1u);
    EXPECT_EQ(painter.debug, 1);  // the F3 after the quit is never handled
    EXPECT_TRUE(h.loop.pacer.repaint);
}

// The window tells when the cursor is no longer over a painted pixel (no more moves come then): the
// hover, and with it a tooltip, ends; a later release there does not click.
TEST_F(Rig, TheCursorLeavingEndsTheHover) {
    painter.zones = {zone(Kind::Pause, 0, 0)};
    const auto [cx, cy] = client(1, 1);
    using arena_window::ArenaEvent;
    window.events.push_back({ArenaEvent{0, 0, cx, cy}});
    ASSERT_TRUE(arena_host::turn(h));
    EXPECT_EQ(h.loop.hovered, (Hot{Kind::Pause, 0, 0}));
    // The button goes down on the zone, the cursor leaves, and the button goes up. With the hover
    // gone, the release finds no zone to match the pressed one.
    window.events.push_back({ArenaEvent{1, 1, cx, 0}, ArenaEvent{5, 0, 0, 0}, ArenaEvent{1, 0, cx, 0}});
    // Cleared by hand so that a request found afterwards must come from this turn's events.
    h.loop.pacer.repaint = false;
    ASSERT_TRUE(arena_host::turn(h));
    EXPECT_EQ(h.loop.hovered, std::nullopt);
    EXPECT_FALSE(w.profile.options.paused) << "released after the leave: no click";
    EXPECT_TRUE(h.loop.pacer.repaint) << "the picture without the tooltip";
}

TEST_F(Rig, AFailedPresentEndsTheLoopWithItsText) {
    // No quit is queued, so the failure is the loop's one way out. The first frame is forced,
    // which makes it come at once.
    window.present_error = "UpdateLayeredWindow failed";
    const Result<void> r = arena_host::host_loop(h);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "UpdateLayeredWindow failed");
}

TEST_F(Rig, LoopSleepsBetweenTurnsUntilAQuit) {
    w.profile.options.fps = 30;
    // Adds 40 empty batches, so the loop has turns without input to sleep between before the quit
    // ends it.
    window.events.resize(40);
    window.events.push_back({arena_window::ArenaEvent{4, 0, 0, 0}});
    ASSERT_TRUE(arena_host::host_loop(h));
    // The sleeps keep the steps on the clock: 60 a second, never more than one step behind.
    EXPECT_GT(clock, 400ms);
    // The clock counts nanoseconds, so 60e-9 turns it into steps: one second is 1 000 000 000 ns,
    // or 60 steps.
    EXPECT_NEAR(static_cast<double>(w.tick), static_cast<double>(clock.count()) * 60e-9, 1.0);
    // Sleeping from frame to frame (two steps at 30 frames a second), input ends the sleeps early.
    EXPECT_GT(input_wakes, 0);
}

TEST_F(Rig, InputEndsOnlySleepsLongerThanAStep) {
    // At 60 frames a second no sleep is longer than a step: the next turn takes the input.
    w.profile.options.fps = 60;
    window.events.resize(40);
    window.events.push_back({arena_window::ArenaEvent{4, 0, 0, 0}});
    ASSERT_TRUE(arena_host::host_loop(h));
    EXPECT_EQ(input_wakes, 0);
    // Paused, the sleeps are 250 ms long and input ends them.
    w.profile.options.paused = true;
    // The first run stopped at the quit, its last batch, so the queue starts out empty here. The
    // same host can be run again, with the clock going on from where it was.
    window.events.resize(3);
    window.events.push_back({arena_window::ArenaEvent{4, 0, 0, 0}});
    ASSERT_TRUE(arena_host::host_loop(h));
    EXPECT_GT(input_wakes, 0);
    // The edge: one step of 16 666 667 ns.
    w.profile.options.paused = false;
    // A sleep of exactly one step does not wake for input; one nanosecond more does.
    EXPECT_FALSE(arena_host::wakes_on_input(h, Nanos(16'666'667)));
    EXPECT_TRUE(arena_host::wakes_on_input(h, Nanos(16'666'668)));
}

}  // namespace
