// device: the window's place on the desktop, kept per machine in the position file apart from the save
// file.
//   - `Position` (with `CustomSpot`): monitor, corner, margin, always-on-top and a dragged-to spot; its
//     text in the notation (`to_nota`, `from_nota`) and its file (`load`, `save`, `position_path`);
//   - `load_position`: the position to start with, which moves a legacy corner and margin of the
//     profile's options into a new position file once;
//   - `PositionGuard`: every change of place runs on probation and is put back after 300 s unless the
//     user confirms it by clicking the window; only confirmed placements reach the file.
// The guard reads no clock: the caller passes the time, as a `Duration` on a monotonic clock of its
// choice. `Monitor` is the record by which the host lists the desktop and the painter shows it; moving
// the window, listing monitors and mapping offsets to the screen belong to the host.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sim/base/disk.hpp"
#include "sim/base/nota.hpp"
#include "sim/base/result.hpp"
#include "sim/profile/profile.hpp"

namespace device {

// ---------------------------------------------------------------------------------------------------
// Monitors

// A rectangle on the virtual screen: left, top, right, bottom; right and bottom exclusive.
struct Area {
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    friend bool operator==(const Area&, const Area&) = default;
};

// One monitor as the arena sees it: its device name (what a `Position` names) and its work area.
struct Monitor {
    std::string name;
    Area work;
    friend bool operator==(const Monitor&, const Monitor&) = default;
};

// ---------------------------------------------------------------------------------------------------
// Position

// Margins and spot offsets are brought into these ranges when read.
inline constexpr std::int32_t MARGIN_MIN = 0;
inline constexpr std::int32_t MARGIN_MAX = 400;
inline constexpr std::int32_t SPOT_LIMIT = 20000;  // x and y of a custom spot: -20000 to 20000
inline constexpr std::int32_t DEFAULT_MARGIN = 8;

// A spot the user dragged the window to: offsets in pixels on a monitor (by its device name).
struct CustomSpot {
    std::optional<std::string> monitor;
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const CustomSpot&, const CustomSpot&) = default;
};

// Where the window stands. The default value is the default placement: the bottom-right corner of the
// main monitor's work area, 8 pixels from its edges, above other windows.
struct Position {
    std::optional<std::string> monitor;  // device name of the chosen monitor
    profile::Corner corner = profile::Corner::BottomRight;
    std::int32_t margin = DEFAULT_MARGIN;  // gap to the two work-area edges of the corner
    bool always_on_top = true;
    bool custom = false;  // the window stands at `custom_spot` instead of in the corner
    std::optional<CustomSpot> custom_spot;

    friend bool operator==(const Position&, const Position&) = default;
};

// The position file's text: the pretty layout of the save file (no record names, four spaces, a comma
// after every field, CRLF, no line end after the final parenthesis).
Result<std::string> to_nota(const Position& p);

// Reads a position file's text: fields in any order, unknown ones skipped, missing ones defaulted; the
// margin is clamped to 0..400 and a spot's offsets to -20000..20000. Any error gives none.
std::optional<Position> from_nota(std::string_view text);

// The position in the file at `path` (a UTF-8 path); none when the file is missing, unreadable, not
// UTF-8 or not a position.
std::optional<Position> load(std::string_view path);

// Writes the position to the file at `path` with `disk::write_atomic`; the error is the system's.
Result<void> save(const Position& p, std::string_view path);

// The position to start with. A file that reads well wins, and the options' legacy corner and margin
// are cleared. Otherwise a position is made from the legacy corner and margin (or the defaults) and
// written to `path`; only when that write succeeds are the legacy fields cleared. A failed write is
// not reported: the made position is used all the same.
Position load_position(std::string_view path, profile::Options& options);

// The position file: "<LOCALAPPDATA>/tavvik/position.nota", else "<APPDATA>/tavvik/position.nota", else
// on Linux in the user's data folder (`profile::user_data_folder`), else the relative
// "tavvik/position.nota" (with the system's separator). Only variables that are set, not
// empty and valid Unicode count.
std::string position_path();

// ---------------------------------------------------------------------------------------------------
// Time

// A time on the caller's monotonic clock, or a span of time: whole seconds and nanoseconds (always
// below a second).
struct Duration {
    std::uint64_t secs = 0;
    std::uint32_t nanos = 0;

    static constexpr Duration seconds(std::uint64_t s) { return {s, 0}; }
    static constexpr Duration from_nanos(std::uint64_t ns) {
        return {ns / 1000000000u, static_cast<std::uint32_t>(ns % 1000000000u)};
    }

    friend constexpr auto operator<=>(const Duration&, const Duration&) = default;
};

// ---------------------------------------------------------------------------------------------------
// Guard

// How long a new placement waits for a confirmation before it is put back.
inline constexpr Duration PROBATION = Duration::seconds(300);

// The live placement beside the last confirmed one, and the probation that may run between them.
struct PositionGuard {
    Position live;                           // the placement the window has now
    Position confirmed;                      // what the position file holds or is about to hold
    std::optional<Duration> probation_since; // when the running probation started; none when settled
    bool unsaved = false;                    // `confirmed` has to be written to the position file

    friend bool operator==(const PositionGuard&, const PositionGuard&) = default;
};

// A settled guard with `p` live and confirmed.
PositionGuard make_guard(const Position& p);

// A drag moved the window to `p`: back onto the confirmed place it settles, anywhere else the
// probation (re)starts at `now`.
void moved(PositionGuard& g, Duration now, const Position& p);

// A click on the window's menu left the placement `p`: the click confirms what was live before it,
// `p` goes live (on probation unless at the confirmed place), and a change of always-on-top alone is
// confirmed at once.
void ui_click(PositionGuard& g, Duration now, const Position& p);

// True when a probation has run 300 s or more at `now`: the confirmed placement goes live again and is
// marked to be written once more. A `now` before the probation's start never reverts.
bool tick(PositionGuard& g, Duration now);

// The time left until the running probation ends (zero once it has passed), or none when settled.
std::optional<Duration> time_left(const PositionGuard& g, Duration now);

// The confirmed placement when it has to be written, clearing that mark; else none.
std::optional<Position> take_unsaved(PositionGuard& g);

// Whether two positions are at the same place: all fields equal but `always_on_top`.
bool same_place(const Position& a, const Position& b);

// Makes `p` the confirmed placement, marked to be written, unless it equals the confirmed one.
void set_confirmed(PositionGuard& g, const Position& p);

}  // namespace device

template <>
struct nota::Reader<device::CustomSpot> {
    static Result<device::CustomSpot> read(const nota::Value& v);
};

template <>
struct nota::Reader<device::Position> {
    static Result<device::Position> read(const nota::Value& v);
};
