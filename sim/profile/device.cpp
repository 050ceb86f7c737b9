// device: see device.hpp.
//
// Index of this file
// [SECTION] Position text
// [SECTION] Position file
// [SECTION] Guard
#include "sim/profile/device.hpp"

#include <algorithm>
#include <array>
#include <filesystem>

#include "sim/base/disk.hpp"
#include "sim/base/nota.hpp"
#include "sim/base/utf8.hpp"

namespace device {

// ---------------------------------------------------------------------------------------------------
// [SECTION] Position text

namespace {

// `to_nota` and the reader below spell these names again. A name changed in only one of those two
// is no longer found when a written file is read back.
constexpr std::array<std::string_view, 6> POSITION_FIELDS = {"monitor", "corner", "margin",
                                                             "always_on_top", "custom", "custom_spot"};
constexpr nota::RecordRules POSITION_RULES = {"struct Position", "Position", POSITION_FIELDS, false};

constexpr std::array<std::string_view, 3> SPOT_FIELDS = {"monitor", "x", "y"};
constexpr nota::RecordRules SPOT_RULES = {"struct CustomSpot", "CustomSpot", SPOT_FIELDS, false};

// An absent name is written as an explicit none, so the field is there in every written file.
nota::Value optional_text(const std::optional<std::string>& s) {
    return s ? nota::Value::some(nota::Value::str(*s)) : nota::Value::none();
}

}  // namespace

Result<std::string> to_nota(const Position& p) {
    nota::Value spot = nota::Value::none();
    // The spot is written whenever there is one, even while `custom` is false, so a window put
    // back in its corner keeps its last spot on file.
    if (p.custom_spot) {
        nota::Value r = nota::Value::record();
        r.add_field("monitor", optional_text(p.custom_spot->monitor));
        r.add_field("x", nota::Value::int_of(p.custom_spot->x));
        r.add_field("y", nota::Value::int_of(p.custom_spot->y));
        spot = nota::Value::some(std::move(r));
    }
    nota::Value r = nota::Value::record();
    r.add_field("monitor", optional_text(p.monitor));
    r.add_field("corner", nota::member(p.corner));
    r.add_field("margin", nota::Value::int_of(p.margin));
    r.add_field("always_on_top", nota::Value::boolean_of(p.always_on_top));
    r.add_field("custom", nota::Value::boolean_of(p.custom));
    r.add_field("custom_spot", std::move(spot));
    return nota::pretty(r);
}

std::optional<Position> from_nota(std::string_view text) {
    // A text that does not parse and a record that does not fit end the same way, as none.
    // `load_position` then makes a fresh position.
    const Result<nota::Value> v = nota::parse(text);
    if (!v) return std::nullopt;
    Result<Position> p = nota::read<Position>(*v);
    if (!p) return std::nullopt;
    return std::move(*p);
}

}  // namespace device

Result<device::CustomSpot> nota::Reader<device::CustomSpot>::read(const nota::Value& v) {
    using namespace device;
    const Fields f = TRY(Fields::open(v, SPOT_RULES));
    CustomSpot s;
    s.monitor = TRY(f.opt<std::optional<std::string>>("monitor", std::nullopt));
    // x and y have no default. A spot lacking either is an error, which the `Position` reader
    // passes on, so the whole text is refused. A value out of range is only pulled in: 25000
    // becomes 20000.
    s.x = std::clamp(TRY(f.req<std::int32_t>("x")), -SPOT_LIMIT, SPOT_LIMIT);
    s.y = std::clamp(TRY(f.req<std::int32_t>("y")), -SPOT_LIMIT, SPOT_LIMIT);
    return s;
}

Result<device::Position> nota::Reader<device::Position>::read(const nota::Value& v) {
    using namespace device;
    const Fields f = TRY(Fields::open(v, POSITION_RULES));
    Position p;
    p.monitor = TRY(f.opt<std::optional<std::string>>("monitor", std::nullopt));
    p.corner = TRY(f.opt<profile::Corner>("corner", profile::Corner::BottomRight));
    // The clamp runs on whatever was read: 500 becomes 400, -3 becomes 0, and a missing margin
    // becomes 8.
    p.margin = std::clamp(TRY(f.opt<std::int32_t>("margin", DEFAULT_MARGIN)), MARGIN_MIN, MARGIN_MAX);
    p.always_on_top = TRY(f.opt<bool>("always_on_top", true));
    p.custom = TRY(f.opt<bool>("custom", false));
    p.custom_spot = TRY(f.opt<std::optional<CustomSpot>>("custom_spot", std::nullopt));
    return p;
}

namespace device {

// ---------------------------------------------------------------------------------------------------
// [SECTION] Position file

namespace {

// The whole content of a file, or none when it is not a plain file or cannot be read.
std::optional<std::string> read_bytes(std::string_view path) {
    const std::optional<std::filesystem::path> native = disk::native_path(path);
    if (!native) return std::nullopt;
    // With an error code the check reports a missing path or a directory as false instead of
    // throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*native, ec)) return std::nullopt;
    Result<std::string> text = disk::read_file(*native);
    if (!text) return std::nullopt;
    return std::move(*text);
}

}  // namespace

std::optional<Position> load(std::string_view path) {
    const std::optional<std::string> text = read_bytes(path);
    if (!text || !utf8::valid(*text)) return std::nullopt;
    return from_nota(*text);
}

Result<void> save(const Position& p, std::string_view path) {
    // The text is complete before the file is touched, so a position that cannot be written out
    // leaves the old file as it was.
    const std::string text = TRY(to_nota(p));
    return disk::write_atomic(path, text);
}

Position load_position(std::string_view path, profile::Options& options) {
    if (std::optional<Position> read = load(path)) {
        options.corner.reset();
        options.margin.reset();
        return std::move(*read);
    }
    Position made;
    made.corner = options.corner.value_or(profile::Corner::BottomRight);
    made.margin = options.margin.value_or(DEFAULT_MARGIN);  // taken over as it stands; clamped when read
    // After a failed write the legacy fields stay in the options, so the next start can try the
    // same move again.
    if (save(made, path)) {
        options.corner.reset();
        options.margin.reset();
    }
    return made;
}

std::string position_path() {
    std::optional<std::string> base = disk::env_value("LOCALAPPDATA");
    if (!base) base = disk::env_value("APPDATA");
    if (!base) base = profile::user_data_folder();
    return disk::join_path(base.value_or(std::string()), "tavvik", "position.nota");
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Guard

namespace {

// later - earlier, for later >= earlier.
Duration span(Duration earlier, Duration later) {
    // The seconds are unsigned, so swapped arguments would wrap to a huge span; callers compare
    // the two times first. When the nanoseconds run short, one second is borrowed: from 1.9 s to
    // 3.2 s gives 3 - 1 - 1 = 1 s and 0.2 + 1 - 0.9 = 0.3 s.
    if (later.nanos >= earlier.nanos) return {later.secs - earlier.secs, later.nanos - earlier.nanos};
    return {later.secs - earlier.secs - 1, later.nanos + 1000000000u - earlier.nanos};
}

}  // namespace

// Nothing is marked unsaved, so a position that was just loaded is not written back.
PositionGuard make_guard(const Position& p) { return PositionGuard{p, p, std::nullopt, false}; }

bool same_place(const Position& a, const Position& b) {
    return a.monitor == b.monitor && a.corner == b.corner && a.margin == b.margin && a.custom == b.custom &&
           a.custom_spot == b.custom_spot;
}

void set_confirmed(PositionGuard& g, const Position& p) {
    // The comparison covers all fields, `always_on_top` included, so confirming the same placement
    // again causes no write.
    if (p == g.confirmed) return;
    g.confirmed = p;
    g.unsaved = true;
}

// `confirmed` stays untouched here. Each further drag to another place restarts the 300 s, and the
// way back still leads to the last confirmed place, not to the previous drag.
void moved(PositionGuard& g, Duration now, const Position& p) {
    g.live = p;
    if (same_place(p, g.confirmed))
        g.probation_since.reset();
    else
        g.probation_since = now;
}

void ui_click(PositionGuard& g, Duration now, const Position& p) {
    // Copied first, because `live` is overwritten below. After a drag from A to B, a click that
    // leaves B confirms B and settles; a click that chooses C confirms B and puts C on probation.
    const Position before = g.live;
    set_confirmed(g, before);
    // This has to follow the confirmation above: `p` is measured against the newly confirmed
    // place, not the one before the click.
    const bool settles = same_place(p, g.confirmed);
    g.live = p;
    if (p.always_on_top != g.confirmed.always_on_top) {
        // Only the flag is carried over. The new place stays unconfirmed, and a later revert keeps
        // the user's choice of always-on-top.
        Position c = g.confirmed;
        c.always_on_top = p.always_on_top;
        set_confirmed(g, c);
    }
    if (settles)
        g.probation_since.reset();
    else
        g.probation_since = now;
}

bool tick(PositionGuard& g, Duration now) {
    if (!g.probation_since) return false;
    const Duration start = *g.probation_since;
    // The order of the tests matters, since `span` needs its first time to be the earlier one. At
    // exactly 300 s the placement reverts.
    if (now < start || span(start, now) < PROBATION) return false;
    g.live = g.confirmed;
    g.unsaved = true;
    g.probation_since.reset();
    return true;
}

std::optional<Duration> time_left(const PositionGuard& g, Duration now) {
    if (!g.probation_since) return std::nullopt;
    const Duration start = *g.probation_since;
    if (now < start) {  // (start - now) + 300 s, saturating
        const Duration ahead = span(now, start);
        // Adding 300 s could wrap the 64-bit seconds, so the largest duration stands in. In the
        // usual case a start at 10 s seen from 4 s gives 6 + 300 = 306 s.
        if (ahead.secs > UINT64_MAX - PROBATION.secs) return Duration{UINT64_MAX, 999999999u};
        return Duration{ahead.secs + PROBATION.secs, ahead.nanos};
    }
    const Duration passed = span(start, now);
    // This also keeps the arguments of `span` in order below: 299.5 s passed leaves 0.5 s.
    if (passed >= PROBATION) return Duration{};
    return span(passed, PROBATION);
}

std::optional<Position> take_unsaved(PositionGuard& g) {
    if (!g.unsaved) return std::nullopt;
    // The mark goes as the copy is handed out, before anything is written. A second call gives
    // none until the mark is set again.
    g.unsaved = false;
    return g.confirmed;
}

}  // namespace device
