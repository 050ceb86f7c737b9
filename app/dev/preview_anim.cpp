// preview (move and combo previews): `--anim` records every move and catalog combo as the player's
// fighter performs it against a standing foe, and `--anim-sheets` draws every animation clip as a pose
// sheet.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "sim/base/text.hpp"
#include "sim/base/disk.hpp"
#include "sim/anim/rig.hpp"
#include "app/assets/png.hpp"
#include "app/dev/clip_outlines.hpp"
#include "app/dev/figures.hpp"
#include "app/dev/jobs.hpp"
#include "app/dev/outfile.hpp"
#include "app/dev/preview.hpp"
#include "app/dev/scenes.hpp"
#include "app/dev/textfmt.hpp"
#include "app/paint/paint.hpp"
#include "sim/catalog/combos.hpp"

namespace preview {

using moves::MoveId;
using world::World;

// =================================================================================================
// Names and times
// =================================================================================================

std::string slug(std::string_view name) {
    std::string out;
    for (const char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 'A' && c <= 'Z') out.push_back(static_cast<char>(c - 'A' + 'a'));
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out.push_back(ch);
        else if ((c == ' ' || c == '-') && (out.empty() || out.back() != '_')) out.push_back('_');
    }
    const std::size_t first = out.find_first_not_of('_');
    if (first == std::string::npos) return {};
    const std::size_t last = out.find_last_not_of('_');
    return out.substr(first, last - first + 1);
}

std::string combo_preview_name(std::size_t number, std::string_view name) {
    return textfmt::zeros(number, 2) + "_" + slug(name);
}

std::vector<float> default_times(float length) {
    const float step = length <= 24.0f ? 2.0f : 3.0f;
    const float pieces = length > 0.0f ? std::ceil(length / step) : 0.0f;
    const int n = std::clamp(static_cast<int>(std::min(pieces, 1000.0f)) + 1, 1, 18);
    std::vector<float> out;
    for (int k = 0; k < n; ++k) out.push_back(static_cast<float>(k) * step);
    return out;
}

std::vector<float> parse_times(std::string_view text) {
    std::vector<float> out;
    for (;;) {
        const std::size_t comma = text.find(',');
        std::string_view piece = text::trim(text.substr(0, comma));
        if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
        float v = 0.0f;
        const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
        if (!piece.empty() && ec == std::errc{} && end == piece.data() + piece.size() && std::isfinite(v))
            out.push_back(v);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return out;
}

Result<std::vector<float>> frame_times() {
    const std::optional<std::string> text = disk::env_value("TAVVIK_FRAMES");
    std::vector<float> times = text ? parse_times(*text) : std::vector<float>{};
    if (times.size() > MAX_FRAME_TIMES)
        return fail("TAVVIK_FRAMES lists " + textfmt::unum(times.size()) + " sample times; a pose sheet takes at most " +
                    textfmt::unum(MAX_FRAME_TIMES));
    return times;
}

bool file_name_ok(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(), [](char ch) {
        const unsigned char c = static_cast<unsigned char>(ch);
        return c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
               c == '<' || c == '>' || c == '|';
    });
}

namespace {

// The file name "{prefix}{name}{suffix}" of an asset name, refused when the name could leave the folder.
Result<std::string> file_of(std::string_view prefix, std::string_view name, std::string_view suffix) {
    if (!file_name_ok(name)) return fail("clip name \"" + std::string(name) + "\" cannot be a file name");
    std::string out(prefix);
    out += name;
    out += suffix;
    return out;
}

float clamp_gap(float g) { return std::min(std::max(g, 14.0f), 30.0f); }

// The power, in percent of a full jump, of the hop the air kick's preview starts from.
constexpr std::uint8_t AIR_KICK_HOP_POWER = 45;

// The gap the stone throw's preview stands at. A stone leaves the hand rising and passes over the head
// of a foe nearer than about 35; at this gap it comes down onto the foe's face. Both fighters stand
// STONE_THROW_SHIFT to the left of the duel's places, so that both stay in the picture.
constexpr float STONE_THROW_GAP = 46.0f;
constexpr float STONE_THROW_SHIFT = 8.0f;

}  // namespace

// =================================================================================================
// Recording a string of moves
// =================================================================================================

Result<std::uint64_t> run_string(paint::View& view, World& w, std::span<const MoveId> list, Gif& gif, Sheet& sheet,
                                 std::uint32_t tail) {
    std::size_t next = 0;      // the next move to ask for
    std::uint32_t taken = 0;   // steps taken
    std::uint32_t quiet = 0;   // idle steps after the last move
    while (taken < MAX_STRING_STEPS) {
        const fighter::Fighter& f = w.fighters[0];
        bool ask = false;
        if (f.state == fighter::FighterState::Attack) {
            const moves::MoveDef def = rig::move_def(static_cast<MoveId>(f.state_arg));
            const bool hit = f.state_flag == 1;
            ask = next < list.size() && moves::in_cancel_window(def, f.frame) && (hit || def.hop_back > 0.0f);
        } else {
            ask = next == 0 && !list.empty();
        }
        w.forced[0] = ask ? scenes::move_input(list[next]) : scenes::idle_input();
        const std::uint32_t begun = f.attack_serial;
        TRY_VOID(step(view, w, gif, sheet));
        ++taken;
        const fighter::Fighter& after = w.fighters[0];
        if (ask && after.attack_serial != begun) ++next;
        if (taken >= MAX_STRING_STEPS) break;
        if (!ask && next == list.size() && after.state != fighter::FighterState::Attack) {
            ++quiet;
            if (quiet > tail) break;
        }
    }
    return static_cast<std::uint64_t>(w.hits[0]);
}

// =================================================================================================
// `--anim`
// =================================================================================================

namespace {

// Records one string of moves into "{name}.gif" in `dir` and "{name}.png" in `dir/sheets`; `prepare`
// runs first on the fresh world with the GIF and sheet open, and gives the number of moves of the list
// that it began itself (they are not asked for again).
template <class Prepare>
Result<std::uint64_t> record(paint::View& view, Saves& saves, const std::filesystem::path& dir,
                             const std::string& name, float gap, std::span<const MoveId> list, std::uint32_t tail,
                             Prepare&& prepare) {
    Gif gif = TRY(Gif::create(dir / (name + ".gif"), Crop{PREVIEW_CROP.x, PREVIEW_CROP.y, PREVIEW_CROP.width,
                                                            PREVIEW_CROP.height, PREVIEW_GIF_SCALE}));
    Sheet sheet{{}, Crop{PREVIEW_CROP.x, PREVIEW_CROP.y, PREVIEW_CROP.width, PREVIEW_CROP.height, PREVIEW_SHEET_SCALE}, 4};
    Result<std::uint64_t> hits = [&]() -> Result<std::uint64_t> {
        World w = duel(gap);
        if (w.fighters.size() > 1) {
            w.fighters[1].hp = 10000.0f;
            w.fighters[1].stats.max_hp = 10000.0f;
        }
        const std::size_t begun = TRY(prepare(w, gif, sheet));
        return run_string(view, w, list.subspan(std::min(begun, list.size())), gif, sheet, tail);
    }();
    Result<void> closed = gif.close();
    if (!hits) return hits;
    if (!closed) return fail(closed.error());
    // The sheet is written on the workers, in its place among the command's files.
    saves.start_sheet(std::move(sheet), dir / "sheets" / (name + ".png"));
    TRY_VOID(saves.settle(jobs::workers()));
    return hits;
}

// The files of `run` in their order.
Result<void> record_all(paint::View& view, const std::filesystem::path& dir, Saves& saves) {
    std::string report;
    for (const MoveId m : moves::ALL) {
        const std::string name = "move_" + std::string(moves::clip(m));
        const float gap =
            m == MoveId::StoneThrow ? STONE_THROW_GAP : clamp_gap(moves::reach(rig::move_def(m)) - 6.0f);
        const std::optional<items::ItemKind> kind = clip_outlines::kind_of(m);
        const auto prepare = [&](World& w, Gif& gif, Sheet& sheet) -> Result<std::size_t> {
            if (m == MoveId::StoneThrow) {
                for (fighter::Fighter& f : w.fighters) f.x -= STONE_THROW_SHIFT;
            }
            if (kind) {
                // A weapon, gun or throw move: the fighter holds what it is made with. A weapon move that
                // opens none of the weapon's combos is never started by the world from a standstill; it is
                // begun here as the world begins an attack.
                (void)w.give(0, scenes::starting_item(*kind));
                if (w.fighters[0].can_use(m)) return 0;
                fighter::begin_attack(w.fighters[0], m, false);
                return 1;
            }
            if (m != MoveId::AirKick) return 0;
            // A kick that needs the air: a low power jump first (a full one leaves the picture and lands on
            // the platform above), and the kick asked for 9 steps later, on the way up, so that it strikes
            // near the top of the hop, where the foe stands in its reach.
            fighter::Input jump = scenes::idle_input();
            jump.jump = 2;
            jump.jump_power = AIR_KICK_HOP_POWER;
            w.forced[0] = jump;
            TRY_VOID(step(view, w, gif, sheet));
            w.forced[0] = scenes::idle_input();
            for (int i = 0; i < 8; ++i) TRY_VOID(step(view, w, gif, sheet));
            return 0;
        };
        const MoveId one[1] = {m};
        const std::uint64_t hits = TRY(record(view, saves, dir, name, gap, one, 22, prepare));
        report += std::string(moves::clip(m)) + ": hits " + textfmt::unum(hits) + "\n";
    }

    const std::optional<std::string> only = disk::env_value("TAVVIK_PREVIEW_ONLY");
    const std::span<const combos::ComboDef> list = combos::catalog();
    for (std::size_t k = 0; k < list.size(); ++k) {
        const combos::ComboDef& c = list[k];
        const std::string preview_name = combo_preview_name(k + 1, c.name);
        if (only && !only->empty() && preview_name.find(*only) == std::string::npos) continue;
        const float gap = clamp_gap(c.max_gap(static_cast<std::uint8_t>(std::min<std::size_t>(c.moves.size(), 255))) - 1.0f);
        const std::uint64_t hits = TRY(record(view, saves, dir, "combo_" + preview_name, gap, c.moves, 30,
                                              [](World&, Gif&, Sheet&) -> Result<std::size_t> { return 0; }));
        report += c.name + ": hits " + textfmt::unum(hits) + "/" + textfmt::unum(c.moves.size()) + "\n";
    }

    TRY_VOID(saves.settle(0));
    TRY_VOID(stance(view, dir));
    TRY_VOID(clip_sheets(view, dir / "sheets"));
    TRY_VOID(fight(view, dir));
    return outfile::write_all(dir / "report.txt", report);
}

}  // namespace

Result<void> run(paint::View& view, const std::filesystem::path& dir) {
    // The clip sheets come last: a list of times they refuse is refused before anything is written.
    TRY_VOID(frame_times());
    TRY_VOID(outfile::make_dirs(dir));
    TRY_VOID(outfile::make_dirs(dir / "sheets"));
    // The files come out in the order written here, the sheets encoded and written on the workers; the
    // first failure ends the command, and nothing after it is written.
    outfile::Sequence files;
    Saves saves(files);
    // What the command meets first may be a later file's failure: the earliest file's is the one told.
    return files.finish(record_all(view, dir, saves));
}

// =================================================================================================
// Pose sheets
// =================================================================================================

namespace {

constexpr std::int32_t SHEET_W = 960;
constexpr std::int32_t CELL_W = 240;
constexpr std::int32_t CELL_H = 228;
constexpr std::int32_t BLOCK = 6;
constexpr std::int32_t WINDOW_X0 = 67;  // figure columns 67..106 are shown
constexpr std::int32_t WINDOW_X1 = 106;
constexpr std::int32_t ANCHOR_BLOCK = 34;  // the anchor row lands on this block row
constexpr std::int32_t BLOCK_ROWS = 38;
// The pixels of the pose sheets waiting to be encoded, at most (one sheet always may).
constexpr std::size_t SHEETS_IN_FLIGHT = std::size_t{256} << 20;

void put(Pixels& px, std::int32_t width, std::int32_t x, std::int32_t y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::uint8_t* p = &px[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = 255;
}

bool lies_down(std::string_view clip) { return clip == "dead" || clip == "getup" || clip == "tumble"; }

}  // namespace

Result<void> sheets_only(paint::View& view, const std::filesystem::path& dir) {
    TRY_VOID(frame_times());
    TRY_VOID(outfile::make_dirs(dir));
    return clip_sheets(view, dir);
}

Result<void> clip_sheets(paint::View& view, const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& [name, clip] : view.assets.clips.clips) names.push_back(name);
    std::sort(names.begin(), names.end());
    const std::optional<std::string> only = disk::env_value("TAVVIK_CLIP");
    const std::vector<float> chosen = TRY(frame_times());
    // Drawn here, encoded and written on the workers, as many at once as there are workers while the
    // sheets waiting for them stay within SHEETS_IN_FLIGHT; in order, the first failure the last.
    outfile::Sequence files;
    Saves saves(files);
    const Result<void> drawn = [&]() -> Result<void> {
        for (const std::string& name : names) {
            if (only && !only->empty() && name != *only) continue;
            const anim::Clip* clip = view.assets.clips.get(name);
            const std::vector<float> times = !chosen.empty() ? chosen : default_times(clip ? clip->length : 0.0f);
            const std::string file = TRY(file_of("clip_", name, ".png"));
            Pixels px = TRY(pose_sheet_pixels(view, name, times));
            const std::uint32_t height = static_cast<std::uint32_t>(px.size() / 4 / SHEET_W);
            const std::size_t bytes = std::max<std::size_t>(px.size(), 1);
            saves.start_png(std::move(px), SHEET_W, height, dir / file);
            TRY_VOID(saves.settle(std::clamp<std::size_t>(SHEETS_IN_FLIGHT / bytes, 1, jobs::workers())));
        }
        return saves.settle(0);
    }();
    // The earliest file's failure, whatever the drawing met first.
    return files.finish(drawn);
}


Result<Pixels> pose_sheet_pixels(paint::View& view, std::string_view clip, std::span<const float> times) {
    const std::int32_t rows = (static_cast<std::int32_t>(times.size()) + 3) / 4;
    const std::int32_t height = rows * CELL_H;
    Pixels px(static_cast<std::size_t>(SHEET_W) * static_cast<std::size_t>(height) * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = 32;
        px[i + 1] = 36;
        px[i + 2] = 40;
        px[i + 3] = 255;
    }
    for (std::size_t j = 0; j < times.size(); ++j) {
        const std::int32_t cx = CELL_W * static_cast<std::int32_t>(j % 4);
        const std::int32_t cy = CELL_H * static_cast<std::int32_t>(j / 4);
        const anim::Pose pose = anim::sample(view.assets.clips, clip, times[j]);
        const std::optional<std::string> only = disk::env_set("TAVVIK_ONLY");  // set, even empty: that part alone
        const figure::Figure fig = TRY(figures::figure_holding(
            view, "player_male", pose, 1, std::nullopt,
            only ? std::optional<std::string_view>(*only) : std::nullopt, figure::NOTHING));
        const std::optional<std::int32_t> anchor = lies_down(clip) ? fig.rest_row : fig.feet_row;
        const std::int32_t h = paint::nearest(pose.hip_dy);
        const std::int32_t a = anchor.value_or(58);
        for (std::int32_t y = 0; y < paint::ARENA_H; ++y) {
            const std::int32_t d = y + ANCHOR_BLOCK - a - h;
            if (d < 0 || d >= BLOCK_ROWS) continue;
            for (std::int32_t x = WINDOW_X0; x <= WINDOW_X1; ++x) {
                const std::uint8_t* p = &fig.pixels[(static_cast<std::size_t>(y) * paint::ARENA_W + static_cast<std::size_t>(x)) * 4];
                if (p[3] == 0) continue;
                for (std::int32_t by = 0; by < BLOCK; ++by)
                    for (std::int32_t bx = 0; bx < BLOCK; ++bx)
                        put(px, SHEET_W, cx + (x - WINDOW_X0) * BLOCK + bx, cy + d * BLOCK + by, p[0], p[1], p[2]);
            }
        }
        for (std::int32_t x = 0; x < CELL_W; ++x) put(px, SHEET_W, cx + x, cy + 210, 90, 90, 110);
        for (std::int32_t y = 0; y < CELL_H; ++y) put(px, SHEET_W, cx, cy + y, 0, 0, 0);
        for (std::int32_t y = 0; y < CELL_H; ++y)
            if (y % 6 < 2) put(px, SHEET_W, cx + 120, cy + y, 70, 70, 85);
    }
    return px;
}

Result<void> pose_sheet(paint::View& view, const std::filesystem::path& path, std::string_view clip,
                        std::span<const float> times) {
    const std::int32_t rows = (static_cast<std::int32_t>(times.size()) + 3) / 4;
    // The file is made first, as every writer here does: a folder that cannot take it fails first.
    outfile::File f = TRY(outfile::File::create(path));
    const Pixels px = TRY(pose_sheet_pixels(view, clip, times));
    const std::vector<std::uint8_t> bytes =
        TRY(png::encode_rgba(px, SHEET_W, static_cast<std::int64_t>(rows) * CELL_H));
    TRY_VOID(f.write(bytes));
    return f.close();
}

}  // namespace preview
