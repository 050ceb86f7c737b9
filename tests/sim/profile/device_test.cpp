// The window position: its text, its file with the move of the legacy placement, and the guard.
#include "sim/profile/device.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "sim/profile/profile.hpp"
#include "tests/support/files.hpp"

namespace fs = std::filesystem;
using device::CustomSpot;
using device::Duration;
using device::Position;
using profile::Corner;
using test_support::read_all;
using test_support::utf8;
using test_support::write_plain;

namespace {

// A scratch folder for one test.
struct TempDir : test_support::TempDir {
    // The prefix tells the folders of these tests apart from those of other tests that use the
    // same helper.
    TempDir() : test_support::TempDir("tavvik_device_") {}
};

// The exact bytes of a default placement: CRLF between lines and no line break after the closing
// bracket. Both the text tests and the file tests compare with it, so a change of layout shows up
// in both.
const std::string DEFAULT_TEXT =
    "(\r\n"
    "    monitor: None,\r\n"
    "    corner: BottomRight,\r\n"
    "    margin: 8,\r\n"
    "    always_on_top: true,\r\n"
    "    custom: false,\r\n"
    "    custom_spot: None,\r\n"
    ")";

// The remaining fields keep their defaults: no monitor, always on top, and no custom spot. The
// default margin of 8 is that of Position itself.
Position at_corner(Corner c, std::int32_t margin = 8) {
    Position p;
    p.corner = c;
    p.margin = margin;
    return p;
}

// The corner and margin keep their defaults beside the spot and still count when whole positions
// are compared.
Position at_spot(std::int32_t x, std::int32_t y) {
    Position p;
    p.custom = true;
    p.custom_spot = CustomSpot{std::nullopt, x, y};
    return p;
}

Duration secs(std::uint64_t s) { return Duration::seconds(s); }

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Text

TEST(PositionText, IsThePrettyLayoutWithTheSpotNestedInSome) {
    // Compared byte for byte, so field order, indentation and line ends are all fixed.
    EXPECT_EQ(device::to_nota(Position{}).value(), DEFAULT_TEXT);
    EXPECT_EQ(device::to_nota(at_spot(40, -12)).value(),
              "(\r\n"
              "    monitor: None,\r\n"
              "    corner: BottomRight,\r\n"
              "    margin: 8,\r\n"
              "    always_on_top: true,\r\n"
              "    custom: true,\r\n"
              "    custom_spot: Some((\r\n"
              "        monitor: None,\r\n"
              "        x: 40,\r\n"
              "        y: -12,\r\n"
              "    )),\r\n"
              ")");

    Position named = at_spot(-20000, 20000);
    // The monitor name holds backslashes and the spot's monitor holds quotes, so this text reads
    // back equal only if both are escaped on writing and restored on reading. The coordinates sit
    // on the edges of the allowed range and must come back unclamped.
    named.monitor = "\\\\.\\DISPLAY2";
    named.custom_spot->monitor = "Mon \"A\"";
    named.corner = Corner::TopLeft;
    named.margin = 0;
    named.always_on_top = false;
    const std::string text = device::to_nota(named).value();
    EXPECT_NE(text.find("    monitor: Some(\"\\\\\\\\.\\\\DISPLAY2\"),\r\n"), std::string::npos) << text;
    EXPECT_EQ(device::from_nota(text), named);
}

TEST(PositionText, ReadsFieldsInAnyOrderWithDefaultsAndClampsRanges) {
    struct Case {
        const char* what;
        const char* text;
        std::optional<Position> want;
    };
    // Expected result of the row with x 30000 and y -25000: each coordinate is pulled to the
    // nearest edge of -20000 to 20000.
    Position clamped_spot = at_spot(20000, -20000);
    Position named_monitor;
    named_monitor.monitor = "DISPLAY1";
    named_monitor.always_on_top = false;
    // Two kinds of bad input are treated differently. A number that fits in 32 bits but lies
    // outside its range is clamped, so margin 900 becomes 400. Anything else wrong refuses the
    // whole text with no partial result: an unknown corner, a repeated field, a spot lacking a
    // coordinate, a number past 32 bits. Unknown fields are skipped but must still be well formed,
    // which is why "[1, , 2]" fails.
    const Case cases[] = {
        {"empty record: all defaults", "()", Position{}},
        {"own name allowed", "Position(margin: 8)", Position{}},
        {"comments and blanks", "// placement\n( corner : TopRight , /* gap */ margin: 12 ) // end\n",
         at_corner(Corner::TopRight, 12)},
        {"any order", "(always_on_top: false, monitor: Some(\"DISPLAY1\"))", named_monitor},
        {"margin below 0", "(margin: -5)", at_corner(Corner::BottomRight, 0)},
        {"margin above 400", "(margin: 900)", at_corner(Corner::BottomRight, 400)},
        {"margin at its edges", "(margin: 400)", at_corner(Corner::BottomRight, 400)},
        {"spot clamped", "(custom: true, custom_spot: Some(CustomSpot(x: 30000, y: -25000)))", clamped_spot},
        {"unknown fields skipped", "(extra: [1, {\"a\": (b: 2)}], custom: true, custom_spot: Some((x: 40, y: -12, z: 1)))",
         at_spot(40, -12)},
        {"unknown corner", "(corner: Middle)", std::nullopt},
        {"corner as text", "(corner: \"TopLeft\")", std::nullopt},
        {"field given twice", "(margin: 1, margin: 2)", std::nullopt},
        {"spot without x", "(custom_spot: Some((y: 1)))", std::nullopt},
        {"spot without y", "(custom_spot: Some((x: 1)))", std::nullopt},
        {"spot not optional", "(custom_spot: (x: 1, y: 2))", std::nullopt},
        {"trailing text", "() ()", std::nullopt},
        {"other record name", "Placement()", std::nullopt},
        {"margin past 32 bits", "(margin: 4294967296)", std::nullopt},
        {"malformed unknown field", "(extra: [1, , 2])", std::nullopt},
        {"not a record", "[1, 2]", std::nullopt},
        {"empty text", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(device::from_nota(c.text), c.want);
    }
}

// ---------------------------------------------------------------------------------------------------
// File

TEST(PositionFile, ReadsClampedAndRefusesWhatIsNotAPositionText) {
    TempDir dir;
    const fs::path file = dir.path() / "position.nota";
    write_plain(file, "(margin: 900, custom: true, custom_spot: Some((monitor: None, x: -30000, y: 25000)))");
    // The margin and both coordinates in the file are out of range, so this shows that loading
    // clamps just as reading the text does.
    Position want = at_spot(-20000, 20000);
    want.margin = 400;
    EXPECT_EQ(device::load(utf8(file)), want);

    write_plain(file, "(monitor: Some(\"\xff\"))");  // not UTF-8
    // Bad bytes, a missing file and a folder all give the same empty result; the caller cannot
    // tell them apart.
    EXPECT_EQ(device::load(utf8(file)), std::nullopt);
    EXPECT_EQ(device::load(utf8(dir.path() / "missing.nota")), std::nullopt);
    EXPECT_EQ(device::load(utf8(dir.path())), std::nullopt);  // a folder
}

TEST(PositionFile, SaveWritesTheTextWholeAndItReadsBack) {
    TempDir dir;
    // The test does not make the subfolder, so saving has to create it.
    const fs::path file = dir.path() / "tavvik" / "position.nota";
    Position p = at_spot(40, -12);
    p.monitor = "DISPLAY\xc3\xa9";
    // A failed save ends the test, because the checks below need the file.
    ASSERT_TRUE(device::save(p, utf8(file)));
    EXPECT_EQ(read_all(file), device::to_nota(p).value());
    EXPECT_EQ(device::load(utf8(file)), p);
}

TEST(LoadPosition, AFileThatReadsWinsAndClearsTheLegacyPlacement) {
    TempDir dir;
    const fs::path file = dir.path() / "position.nota";
    const std::string text = "(corner: TopRight, margin: 30)";
    write_plain(file, text);
    profile::Options options;
    // The legacy values differ from those in the file, so the result shows which source won.
    options.corner = Corner::TopLeft;
    options.margin = 20;
    EXPECT_EQ(device::load_position(utf8(file), options), at_corner(Corner::TopRight, 30));
    // The legacy fields are cleared even though they were not used; otherwise they would linger
    // beside the file that replaced them.
    EXPECT_EQ(options.corner, std::nullopt);
    EXPECT_EQ(options.margin, std::nullopt);
    // The short text would have become the full eight-line layout had the file been written again.
    EXPECT_EQ(read_all(file), text);  // left as it was
}

TEST(LoadPosition, AMissingOrMalformedFileIsReplacedOnceFromTheLegacyOptions) {
    struct Case {
        const char* what;
        std::optional<std::string> file_text;  // none: no file
        std::optional<Corner> corner;
        std::optional<std::int32_t> margin;
        Position want;
    };
    // Corner and margin are taken over independently, and whichever is missing falls back to its
    // default. The last row keeps 900 as it is, both in the result and in the written file,
    // although reading a text clamps a margin to 400.
    const Case cases[] = {
        {"no file, legacy corner and margin", std::nullopt, Corner::TopLeft, 20, at_corner(Corner::TopLeft, 20)},
        {"no file, no legacy placement", std::nullopt, std::nullopt, std::nullopt, Position{}},
        {"unknown corner, legacy corner only", "(corner: Middle)", Corner::BottomLeft, std::nullopt,
         at_corner(Corner::BottomLeft, 8)},
        {"trailing text, legacy margin only", "() x", std::nullopt, 12, at_corner(Corner::BottomRight, 12)},
        {"legacy margin taken over unclamped", "(", std::nullopt, 900, at_corner(Corner::BottomRight, 900)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path file = dir.path() / "tavvik" / "position.nota";
        // With no text the folder is missing too, so those rows also check that it gets created.
        if (c.file_text) {
            fs::create_directories(file.parent_path());
            write_plain(file, *c.file_text);
        }
        profile::Options options;
        options.corner = c.corner;
        options.margin = c.margin;
        EXPECT_EQ(device::load_position(utf8(file), options), c.want);
        // The legacy fields may go only because the new file now holds the placement; the next
        // check compares that file.
        EXPECT_EQ(options.corner, std::nullopt);
        EXPECT_EQ(options.margin, std::nullopt);
        EXPECT_EQ(read_all(file), device::to_nota(c.want).value());

        // The next start reads the written file (here changed by hand) and makes nothing new.
        write_plain(file, "(margin: 33)");
        // Empty options, so the margin of 33 can only come from the file.
        profile::Options later;
        EXPECT_EQ(device::load_position(utf8(file), later), at_corner(Corner::BottomRight, 33));
        EXPECT_EQ(read_all(file), "(margin: 33)");
    }
    {
        SCOPED_TRACE("made with the defaults: the eight-line file");
        TempDir dir;
        const fs::path file = dir.path() / "position.nota";
        profile::Options options;
        EXPECT_EQ(device::load_position(utf8(file), options), Position{});
        EXPECT_EQ(read_all(file), DEFAULT_TEXT);
    }
}

TEST(LoadPosition, AFailedWriteStillGivesTheMadePositionAndKeepsTheLegacyFields) {
    TempDir dir;
    // A plain file stands where the folder would have to be, so creating the folder fails whatever
    // rights the test runs with.
    const fs::path blocker = dir.path() / "not_a_folder";
    write_plain(blocker, "x");
    const fs::path file = blocker / "position.nota";  // its folder cannot be made
    profile::Options options;
    options.corner = Corner::TopLeft;
    options.margin = 20;
    EXPECT_EQ(device::load_position(utf8(file), options), at_corner(Corner::TopLeft, 20));
    // With nothing on disk the legacy fields are the only stored copy. Clearing them here would
    // lose the placement at the next start.
    EXPECT_EQ(options.corner, Corner::TopLeft);
    EXPECT_EQ(options.margin, 20);
    EXPECT_FALSE(device::save(Position{}, utf8(file)));
}

// ---------------------------------------------------------------------------------------------------
// Guard

TEST(PositionGuard, StartsSettledWithTheGivenPlacementLiveAndConfirmed) {
    // A guard holds two placements: the live one in use and the confirmed one it falls back to. An
    // empty probation_since means it is settled, and then no amount of elapsed time changes
    // anything.
    const Position p = at_corner(Corner::TopLeft, 3);
    auto g = device::make_guard(p);
    EXPECT_EQ(g.live, p);
    EXPECT_EQ(g.confirmed, p);
    EXPECT_EQ(g.probation_since, std::nullopt);
    EXPECT_FALSE(g.unsaved);
    EXPECT_FALSE(device::tick(g, secs(100000)));
    EXPECT_EQ(device::time_left(g, secs(5)), std::nullopt);
    EXPECT_EQ(device::take_unsaved(g), std::nullopt);
}

TEST(PositionGuard, ADragStartsOrRestartsTheProbationUnlessItLandsOnTheConfirmedPlace) {
    const Position home = at_corner(Corner::BottomRight);
    auto g = device::make_guard(home);

    // A drag changes only the live placement and notes the time. The confirmed one stays as the
    // place to return to.
    device::moved(g, secs(10), at_spot(40, -12));
    EXPECT_EQ(g.live, at_spot(40, -12));
    EXPECT_EQ(g.probation_since, secs(10));

    // The time runs from the latest drag, so this probation would end at 320 seconds and not at
    // 310.
    device::moved(g, secs(20), at_spot(50, -12));  // restarts
    EXPECT_EQ(g.probation_since, secs(20));

    Position back = home;
    back.always_on_top = false;  // the same place: always-on-top does not count
    // Returning to the confirmed place ends the probation without a save. The live placement takes
    // the changed flag while the confirmed one keeps its own, so the two can differ in a settled
    // guard.
    device::moved(g, secs(30), back);
    EXPECT_EQ(g.live, back);
    EXPECT_EQ(g.probation_since, std::nullopt);
    EXPECT_EQ(g.confirmed, home);
    EXPECT_FALSE(g.unsaved);

    // A spot on another monitor is another place.
    Position other = at_spot(40, -12);
    // Same coordinates on a different monitor: the monitor name of the spot must be part of the
    // comparison of places.
    auto g2 = device::make_guard(other);
    other.custom_spot->monitor = "DISPLAY2";
    device::moved(g2, secs(1), other);
    EXPECT_EQ(g2.probation_since, secs(1));
}

TEST(PositionGuard, AProbationRevertsExactlyWhenThreeHundredSecondsHavePassed) {
    const Position home = at_corner(Corner::BottomRight);
    // The nanoseconds put the deadline at 1300 s and 500 ns, so a check that looked only at whole
    // seconds would fail.
    const Duration start{1000, 500};
    auto g = device::make_guard(home);
    device::moved(g, start, at_spot(40, -12));

    // An earlier time counts as no time passed. Subtracting it from the start in unsigned numbers
    // would give a huge duration and revert at once.
    EXPECT_FALSE(device::tick(g, Duration{999, 0}));  // before the start: never
    EXPECT_FALSE(device::tick(g, Duration{0, 0}));
    EXPECT_FALSE(device::tick(g, Duration{1300, 499}));  // 1 ns early
    EXPECT_EQ(g.live, at_spot(40, -12));
    EXPECT_EQ(g.probation_since, start);
    EXPECT_FALSE(g.unsaved);

    // The deadline is inclusive. The call returns true only for the tick that reverts; a later
    // tick finds a settled guard and returns false.
    EXPECT_TRUE(device::tick(g, Duration{1300, 500}));  // exactly 300 s
    EXPECT_EQ(g.live, home);
    EXPECT_EQ(g.confirmed, home);
    EXPECT_EQ(g.probation_since, std::nullopt);
    EXPECT_TRUE(g.unsaved);  // written once more although unchanged
    EXPECT_FALSE(device::tick(g, Duration{5000, 0}));

    // Taking hands out the confirmed placement and clears the mark in one step, so each change is
    // handed over for saving once.
    EXPECT_EQ(device::take_unsaved(g), home);
    EXPECT_FALSE(g.unsaved);
    EXPECT_EQ(device::take_unsaved(g), std::nullopt);

    // Long after the deadline it reverts too.
    device::moved(g, secs(0), at_spot(1, 1));
    // The largest possible time must not overflow the calculation of elapsed time.
    EXPECT_TRUE(device::tick(g, Duration{UINT64_MAX, 999999999}));
}

TEST(PositionGuard, TimeLeftCountsDownToZeroAndIsNoneWhenSettled) {
    auto g = device::make_guard(Position{});
    device::moved(g, Duration{100, 250000000}, at_spot(1, 2));
    struct Case {
        Duration now;
        Duration want;
    };
    // The probation starts at 100.25 s and ends at 400.25 s. At 101 s that leaves 299.25 s, and at
    // 90 s, before the start, 310.25 s. Zero means overdue but not yet reverted by a tick, while
    // none means there is no probation.
    const Case cases[] = {
        {Duration{100, 250000000}, secs(300)},
        {Duration{101, 0}, Duration{299, 250000000}},
        {Duration{400, 249999999}, Duration{0, 1}},
        {Duration{400, 250000000}, Duration{}},
        {secs(100000), Duration{}},         // after the deadline: zero, not none
        {Duration{90, 0}, Duration{310, 250000000}},  // before the start
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.now.secs << "s " << c.now.nanos << "ns");
        EXPECT_EQ(device::time_left(g, c.now), c.want);
    }
    auto late = device::make_guard(Position{});
    device::moved(late, Duration{UINT64_MAX, 0}, at_spot(1, 2));
    // The deadline lies 300 s past the largest number of seconds, so the time left stops at the
    // largest duration instead of wrapping.
    EXPECT_EQ(device::time_left(late, Duration{0, 0}), (Duration{UINT64_MAX, 999999999}));
}

// A click does two things in order: it confirms the place that was live, then compares the clicked
// placement with it. A different place goes live on probation and the same place leaves the guard
// settled. The save mark follows changes to the confirmed placement, not to the live one.
TEST(PositionGuard, AClickConfirmsWhatWasLiveAndPutsItsOwnPlacementOnProbation) {
    const Position home = at_corner(Corner::BottomRight);
    const Position dragged = at_spot(40, -12);

    {
        SCOPED_TRACE("a click after a drag keeps the dragged spot");
        auto g = device::make_guard(home);
        device::moved(g, secs(5), dragged);
        // The click carries the dragged spot itself, so after confirming it there is nothing left
        // to wait for.
        device::ui_click(g, secs(6), dragged);
        EXPECT_EQ(g.confirmed, dragged);
        EXPECT_EQ(g.live, dragged);
        EXPECT_EQ(g.probation_since, std::nullopt);
        EXPECT_TRUE(g.unsaved);
        EXPECT_EQ(device::take_unsaved(g), dragged);
    }
    {
        SCOPED_TRACE("a new corner chosen in the menu goes live on probation");
        auto g = device::make_guard(home);
        device::ui_click(g, secs(7), at_corner(Corner::TopLeft));
        EXPECT_EQ(g.confirmed, home);
        EXPECT_EQ(g.live, at_corner(Corner::TopLeft));
        EXPECT_EQ(g.probation_since, secs(7));
        EXPECT_FALSE(g.unsaved);  // what was live was already confirmed
        // Exactly 300 seconds after the click at 7 the choice is dropped and the old corner
        // returns.
        EXPECT_TRUE(device::tick(g, secs(307)));
        EXPECT_EQ(g.live, home);
    }
    {
        SCOPED_TRACE("a drag then a menu choice: the drag is confirmed, the choice waits");
        auto g = device::make_guard(home);
        device::moved(g, secs(5), dragged);
        device::ui_click(g, secs(8), at_corner(Corner::TopRight));
        // The drag was only 3 seconds into its probation; the click itself confirms it, not the
        // passing of time.
        EXPECT_EQ(g.confirmed, dragged);
        EXPECT_EQ(g.live, at_corner(Corner::TopRight));
        EXPECT_EQ(g.probation_since, secs(8));
        EXPECT_TRUE(g.unsaved);
    }
    {
        SCOPED_TRACE("always-on-top alone is confirmed at once");
        auto g = device::make_guard(home);
        Position off = home;
        off.always_on_top = false;
        // The flag is no part of the place, so no probation starts. It still changes the confirmed
        // placement, which therefore has to be saved.
        device::ui_click(g, secs(9), off);
        EXPECT_EQ(g.probation_since, std::nullopt);
        EXPECT_EQ(g.confirmed, off);
        EXPECT_EQ(g.live, off);
        EXPECT_TRUE(g.unsaved);
    }
    {
        SCOPED_TRACE("always-on-top with a new place: the flag is confirmed, the place waits");
        auto g = device::make_guard(home);
        Position moved_off = at_corner(Corner::TopLeft);
        moved_off.always_on_top = false;
        device::ui_click(g, secs(9), moved_off);
        // The confirmed placement is a mix: the old corner with the new flag. The revert returns
        // to this mix, so the flag survives although the new corner is dropped.
        Position want = home;
        want.always_on_top = false;
        EXPECT_EQ(g.confirmed, want);
        EXPECT_EQ(g.probation_since, secs(9));
        EXPECT_TRUE(device::tick(g, secs(309)));
        EXPECT_EQ(g.live, want);
    }
    {
        SCOPED_TRACE("the unchanged live placement clicked during a probation ends it");
        auto g = device::make_guard(home);
        device::ui_click(g, secs(1), dragged);  // dragged goes on probation
        EXPECT_FALSE(g.unsaved);
        // The second click finds the dragged spot live and confirms it, which only now makes it
        // worth saving.
        device::ui_click(g, secs(2), dragged);
        EXPECT_EQ(g.confirmed, dragged);
        EXPECT_EQ(g.probation_since, std::nullopt);
        EXPECT_TRUE(g.unsaved);
    }
    {
        SCOPED_TRACE("a click that changes nothing marks nothing");
        auto g = device::make_guard(home);
        device::ui_click(g, secs(1), home);
        // Comparing the whole guard shows that no field changed, the save mark included.
        EXPECT_EQ(g, device::make_guard(home));
    }
}

TEST(PositionGuard, SetConfirmedMarksOnlyARealChange) {
    const Position home = at_corner(Corner::BottomRight);
    auto g = device::make_guard(home);
    device::set_confirmed(g, home);
    EXPECT_FALSE(g.unsaved);
    Position off = home;
    off.always_on_top = false;  // all six fields count here
    // The two differ only in the flag and are the same place, yet confirming the second one is a
    // change: this comparison is stricter than the one that decides on a probation.
    EXPECT_TRUE(device::same_place(home, off));
    device::set_confirmed(g, off);
    EXPECT_TRUE(g.unsaved);
    EXPECT_EQ(g.confirmed, off);
    EXPECT_EQ(g.live, home);  // the live placement is not touched
}
