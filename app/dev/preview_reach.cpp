// preview (punch reach): `--punch-reach` and `--punch-reach-w` paint a one-two tick by tick in two
// ways (the painter's arm stretch on and off, or the key-reach switch off and on) as labelled close-ups,
// GIFs comparing them, a frame sheet and a measurement text; `--punch-reach-w` also writes the weight
// table of four punches.
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/assets/font.hpp"
#include "app/dev/figures.hpp"
#include "app/dev/dump.hpp"
#include "app/dev/gif.hpp"
#include "app/dev/outfile.hpp"
#include "app/dev/preview.hpp"
#include "app/dev/scenes.hpp"
#include "app/dev/textfmt.hpp"
#include "sim/anim/rig.hpp"

namespace preview {

using moves::MoveId;
using world::World;

namespace {

// Paints the same punches under two settings of the arm reach so that they can be compared tick by
// tick. punch_reach_run steps a duel, and after each step record_tick paints that tick twice into
// six labelled cells and one line of text; comparison_gif then picks cells by index and lays them
// out with grid. punch_weights plays four moves, each in a fresh duel, and tabulates fist
// position, travel and two reach weights. Both paths flip view.reach while measuring and leave it
// true, and record_tick also puts the key-reach switch back to false.
constexpr float DUEL_GAP = 14.49f;
// reach_cell makes this 46 * 10 = 460 by (36 + 11) * 10 = 470 pixels. grid drops cells that are
// not exactly GRID_CELL_W by GRID_CELL_H, so the two must change together.
constexpr Crop REACH_CROP = {48, 48, 46, 36, 10};
constexpr std::uint32_t ATTACK_BOX = 0xDC5050FFu;  // (255, 80, 80, 220)
constexpr std::uint32_t BODY_BOX = 0xDCFFB450u;    // (80, 180, 255, 220)
constexpr std::uint32_t LABEL_INK = 0xFFD2ECFFu;   // (255, 236, 210, 255)

// Overwrites four bytes, alpha included, without blending or a bounds check, so callers must clip
// x and y first. A box colour with alpha 220 is blended only later, when crop_frame_wh cuts the
// frame.
void put(std::span<std::uint8_t> px, std::int32_t width, std::int32_t x, std::int32_t y, std::uint32_t c) {
    std::uint8_t* p = &px[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
    p[0] = static_cast<std::uint8_t>(c);
    p[1] = static_cast<std::uint8_t>(c >> 8);
    p[2] = static_cast<std::uint8_t>(c >> 16);
    p[3] = static_cast<std::uint8_t>(c >> 24);
}

bool attacking(const fighter::Fighter& f) { return f.state == fighter::FighterState::Attack; }

// The rightmost column (0..174) of a drawn pixel of a 175-wide figure image, -1 when there is none.
std::int32_t rightmost(std::span<const std::uint8_t> figure) {
    std::int32_t m = -1;
    for (std::size_t i = 3; i < figure.size(); i += 4)
        if (figure[i] > 0) m = std::max(m, static_cast<std::int32_t>((i / 4) % paint::ARENA_W));
    return m;
}

void say_all(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

// =================================================================================================
// Cells, boxes and the fist
// =================================================================================================

Pixels reach_cell(std::span<const std::uint8_t> frame, const Crop& crop, std::string_view label) {
    const std::int32_t s = std::max(crop.scale, 1);
    // The label band is 11 source rows high on top of the crop: 110 of the 470 rows at scale 10.
    const std::int32_t cw = crop.width * s, band = 11 * s, ch = (crop.height + 11) * s;
    Pixels cell(static_cast<std::size_t>(cw) * static_cast<std::size_t>(ch) * 4);
    for (std::size_t i = 0; i < cell.size(); i += 4) {
        cell[i] = 32;
        cell[i + 1] = 36;
        cell[i + 2] = 40;
        cell[i + 3] = 255;
    }
    const Pixels close = crop_frame_wh(frame, crop, paint::ARENA_W, paint::ARENA_H);
    std::copy(close.begin(), close.end(), cell.begin() + static_cast<std::ptrdiff_t>(band) * cw * 4);
    for (std::int32_t x = 0; x < cw; ++x) put(cell, cw, x, band - 1, 0xFF3C3632u);  // (50, 54, 60)

    std::int32_t l = font::width(label) - 1;
    if (l < 2) l = 1;
    // The label is drawn small, 9 rows high, and enlarged five times by the loops below, whatever
    // the crop's scale.
    Pixels text(static_cast<std::size_t>(l) * 9 * 4, 0);
    font::draw(text, static_cast<std::uint32_t>(l), 9, 0, 0, label, LABEL_INK);
    std::int32_t x0 = (cw - 5 * l) / 2;
    if (x0 < 5) x0 = 4;
    const std::int32_t y0 = (band - 45) / 2;
    for (std::int32_t ty = 0; ty < 9; ++ty)
        for (std::int32_t tx = 0; tx < l; ++tx) {
            const std::uint8_t* p = &text[(static_cast<std::size_t>(ty) * static_cast<std::size_t>(l) + static_cast<std::size_t>(tx)) * 4];
            if (p[3] == 0) continue;
            const std::uint32_t c = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
            for (std::int32_t by = 0; by < 5; ++by)
                for (std::int32_t bx = 0; bx < 5; ++bx) {
                    const std::int32_t x = x0 + tx * 5 + bx, y = y0 + ty * 5 + by;
                    // Clipping to band rather than ch keeps the label out of the picture.
                    if (x >= 0 && x < cw && y >= 0 && y < band) put(cell, cw, x, y, c);
                }
        }
    return cell;
}

void box_outline(std::span<std::uint8_t> frame, float x, float y, float width, float height, std::uint32_t colour) {
    const std::int64_t left = dump::whole(x), right = dump::whole(x + width);
    const std::int64_t bottom = dump::whole(y), top = dump::whole(y + height);
    // World y grows upward and rows grow downward: y 0 is row 89, and a box from y 1 to 25 spans
    // rows 88 up to 64.
    const std::int64_t r_top = 89 - top, r_bottom = 89 - bottom;
    const auto set = [&](std::int64_t cx, std::int64_t cy) {
        if (cx >= 0 && cx < paint::ARENA_W && cy >= 0 && cy < paint::ARENA_H)
            put(frame, paint::ARENA_W, static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy), colour);
    };
    // Bounds one past each side stop a box far outside from looping over columns that set would
    // drop; -1 and ARENA_W are themselves dropped.
    for (std::int64_t cx = std::max<std::int64_t>(left, -1); cx <= std::min<std::int64_t>(right, paint::ARENA_W); ++cx) {
        set(cx, r_top);
        set(cx, r_bottom);
    }
    for (std::int64_t cy = std::max<std::int64_t>(r_top, -1); cy <= std::min<std::int64_t>(r_bottom, paint::ARENA_H); ++cy) {
        set(left, cy);
        set(right, cy);
    }
}

// Column 87 of the figure image stands for the fighter's x: a rightmost pixel at 104 with x 60
// gives 104 - 87 + 60 = 77. This is the fist's edge only while nothing else of the figure reaches
// further right, and it is measured under the reach switches set at the time.
std::int32_t fist_x(paint::View& view, const World& w) {
    const std::string atlas = figures::atlas_for(view, w, w.fighters[0]);
    const std::vector<std::uint8_t> fig = figures::place_at(view, w, 0, atlas);
    return rightmost(fig) - 87 + dump::whole(w.fighters[0].x);
}

// =================================================================================================
// The comparison
// =================================================================================================

namespace {

using Record = std::array<Pixels, 6>;

// stretch is put in view.reach and key_reach in the animation's preview switch, the latter only
// with wflag; old_box swaps in other hitboxes for the jab and the cross.
struct Variant {
    const char* label;
    bool stretch;
    bool key_reach;
    bool old_box;
};

// One tick painted both ways: six cells and one line of the measurement text.
void record_tick(paint::View& view, World& w, bool wflag, std::vector<Record>& records, std::string& text) {
    // Variant 0 fills cells 0 to 2 and the right-hand fist column, variant 1 cells 3 to 5 and the
    // left-hand one.
    const Variant variants[2] = {wflag ? Variant{"vuist", true, false, false} : Variant{"nieuw", true, false, false},
                                 wflag ? Variant{"keys", true, true, false} : Variant{"oud", false, false, true}};
    Record rec;
    std::int32_t fist[2] = {0, 0};
    for (int v = 0; v < 2; ++v) {
        const Variant& var = variants[v];
        view.reach = var.stretch;
        if (wflag) anim::set_key_reach_preview(var.key_reach);
        const Pixels scene = arena_frame(view, w);
        Pixels boxes = scene;
        const fighter::Fighter& p = w.fighters[0];
        if (attacking(p)) {
            const MoveId m = static_cast<MoveId>(p.state_arg);
            const moves::MoveDef def = rig::move_def(m);
            // Active frames run from startup up to but not including startup + active: 4 and 3
            // give frames 4, 5 and 6.
            if (p.frame >= def.startup && p.frame < def.startup + def.active) {
                moves::Box b = def.hitbox;
                if (var.old_box && m == MoveId::Jab) b = moves::Box{5.0f, 18.0f, 8.5f, 7.0f};
                if (var.old_box && m == MoveId::Cross) b = moves::Box{5.0f, 16.0f, 9.5f, 8.0f};
                // A box offset points forward, so facing left mirrors it: with x 60, b.x 5 and b.w
                // 8.5 it covers 65 to 73.5 facing right and 46.5 to 55 facing left.
                const float bx = p.facing > 0 ? p.x + b.x : p.x - b.x - b.w;
                box_outline(boxes, bx, p.y + b.y, b.w, b.h, ATTACK_BOX);
            }
        }
        if (w.fighters.size() > 1) {
            const fighter::Fighter& f = w.fighters[1];
            box_outline(boxes, f.x - 6.0f, f.y + 1.0f, 12.0f, 24.0f, BODY_BOX);
        }
        Pixels alone;
        if (w.fighters.size() > 1) {
            fighter::Fighter& f = w.fighters[1];
            // Saved because hiding the opponent changes the live world; both values go back right
            // after the painting, before fist_x and the next tick use the world.
            const float y = f.y;
            const bool present = f.present;
            f.y = -200.0f;
            f.present = false;
            alone = arena_frame(view, w);
            f.y = y;
            f.present = present;
        } else {
            alone = scene;
        }
        fist[v] = fist_x(view, w);
        const std::string label = var.label;
        rec[static_cast<std::size_t>(v) * 3] = reach_cell(scene, REACH_CROP, label);
        rec[static_cast<std::size_t>(v) * 3 + 1] = reach_cell(alone, REACH_CROP, label + " - alleen");
        rec[static_cast<std::size_t>(v) * 3 + 2] = reach_cell(boxes, REACH_CROP, label + " - hitbox");
    }
    // The switches outlive this call, so they are put back for whatever paints next.
    view.reach = true;
    anim::set_key_reach_preview(false);

    const fighter::Fighter& p = w.fighters[0];
    const anim::Pose pose = anim::pose_of(view.assets.clips, p.track);
    const bool att = attacking(p);
    text += textfmt::right(textfmt::unum(records.size()), 4) + " " +
            textfmt::right(att ? moves::name(static_cast<MoveId>(p.state_arg)) : "-", 5) + " " +
            textfmt::right(att ? textfmt::unum(p.frame) : "-", 2) + " | " + textfmt::num(fist[1]) + " -> " +
            textfmt::num(fist[0]) + " (" + textfmt::signed_num(std::int64_t{fist[0]} - fist[1]) + ") | b " +
            textfmt::fixed(pose.reach_of("arm_u_b"), 2) + " f " + textfmt::fixed(pose.reach_of("arm_u_f"), 2) + "\n";
    records.push_back(std::move(rec));
}

// A GIF of grids of cells: one frame per chosen tick, the last shown for 0.8 s.
Result<std::size_t> comparison_gif(const std::filesystem::path& path, const std::vector<Record>& records,
                                   std::span<const std::size_t> cells, std::size_t every, std::uint16_t delay) {
    constexpr std::int32_t COLS = 2;
    const std::int32_t rows = (static_cast<std::int32_t>(cells.size()) + COLS - 1) / COLS;
    // Same formula as in grid, because the writer's screen has to match the images pushed.
    const std::uint16_t w = static_cast<std::uint16_t>(COLS * (GRID_CELL_W + 4) - 4);
    const std::uint16_t h = static_cast<std::uint16_t>(rows * (GRID_CELL_H + 4) - 4);
    gif::Writer gif = TRY(gif::Writer::create(path, w, h));
    std::vector<std::size_t> ticks;
    // every must be at least 1 or the loop would not end. Only multiples are taken: 8 records with
    // every 3 give ticks 0, 3 and 6, so the last tick may be missing.
    for (std::size_t t = 0; t < records.size(); t += every) ticks.push_back(t);
    Result<void> r = [&]() -> Result<void> {
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            std::vector<Pixels> frames;
            for (const std::size_t c : cells) frames.push_back(records[ticks[i]][c]);
            std::int32_t gw = 0, gh = 0;
            Pixels g = grid(frames, COLS, gw, gh);
            TRY_VOID(gif.push(std::move(g), i + 1 == ticks.size() ? 80 : delay, GIF_SAMPLE));
        }
        return {};
    }();
    Result<void> closed = gif.close();
    TRY_VOID(r);
    TRY_VOID(closed);
    return ticks.size();
}

}  // namespace

Result<void> punch_reach_run(paint::View& view, const std::filesystem::path& dir, bool wflag) {
    TRY_VOID(outfile::make_dirs(dir));
    World w = duel(DUEL_GAP);
    if (w.fighters.size() < 2) return fail("the duel has no second fighter");
    w.fighters[1].hp = w.fighters[1].stats.max_hp = 10000.0f;
    std::string text =
        "frame move f | fist x links -> rechts (veld-px, rechterrand vuist; links = oud / keys) | reach w (nieuwe modus)\n";
    std::vector<Record> records;
    for (int i = 0; i < 6; ++i) {
        (void)w.step();
        record_tick(view, w, wflag, records, text);
    }
    static constexpr MoveId ONE_TWO[2] = {MoveId::Jab, MoveId::Cross};
    std::size_t j = 0, k = 0;
    for (int t = 0; t < 200; ++t) {
        const fighter::Fighter& p = w.fighters[0];
        std::optional<MoveId> m;
        if (attacking(p)) {
            const moves::MoveDef def = rig::move_def(static_cast<MoveId>(p.state_arg));
            // While a move runs, the next is asked for only inside its cancel window with
            // state_flag at 1; j < 2 also keeps the index within ONE_TWO.
            if (p.state_flag == 1 && moves::in_cancel_window(def, p.frame) && j < 2) m = ONE_TWO[j];
        } else if (j == 0) {
            m = MoveId::Jab;
        }
        // Kept by value, because p refers to the live fighter and would show the new serial after
        // the step.
        const std::uint32_t before = p.attack_serial;
        w.forced[0] = m ? scenes::move_input(*m) : scenes::idle_input();
        (void)w.step();
        // A changed serial shows that a move really began, so an input that was not taken up is
        // asked for again.
        if (w.fighters[0].attack_serial != before) ++j;
        record_tick(view, w, wflag, records, text);
        if (j >= 2 && !attacking(w.fighters[0])) {
            // Recording goes on until the eleventh tick without an attack after the cross: ten
            // raise k to 10 and the next one breaks.
            if (k == 10) break;
            ++k;
        }
    }
    if (j < 2) return fail("the one-two stopped after " + std::to_string(j) + " moves");

    // Lets both modes write to one directory without overwriting each other's files.
    const std::string prefix = wflag ? "w2-" : "";
    // cells are indexes into a Record; every and delay go to comparison_gif, and with_w marks the
    // films made with wflag as well.
    struct Film {
        const char* name;
        std::vector<std::size_t> cells;
        std::size_t every;
        std::uint16_t delay;
        bool with_w;
    };
    // With two columns, {3, 4, 0, 1} puts variant 1 above variant 0. A delay of 7 at every tick
    // gives 0.07 s per tick, while every third tick at 5 gives 0.05 s for three, about four times
    // faster.
    const Film films[] = {{"one-two.gif", {0, 1}, 1, 7, false},
                          {"one-two-oud.gif", {3, 4}, 1, 7, false},
                          {"vergelijk.gif", {3, 4, 0, 1}, 1, 7, true},
                          {"vergelijk-echt.gif", {3, 4, 0, 1}, 3, 5, true},
                          {"vergelijk-hitbox.gif", {5, 2}, 1, 7, true}};
    std::string lines;
    for (const Film& f : films) {
        if (wflag && !f.with_w) continue;
        const std::size_t n = TRY(comparison_gif(dir / (prefix + f.name), records, f.cells, f.every, f.delay));
        lines += std::string(f.name) + ": " + std::to_string(n) + " frames\n";
    }
    std::vector<Pixels> sheet;
    for (const Record& r : records) sheet.push_back(r[1]);
    std::int32_t sw = 0, sh = 0;
    const Pixels g = grid(sheet, 8, sw, sh);
    TRY_VOID(save_png(dir / (prefix + "frames-nieuw.png"), g, static_cast<std::uint32_t>(sw), static_cast<std::uint32_t>(sh)));
    text += lines;
    TRY_VOID(outfile::write_all(dir / (prefix + "metingen.txt"), text));
    say_all(text);
    return {};
}

// =================================================================================================
// The weight table
// =================================================================================================

namespace {

// The punching arm of a fist move, by its upper-arm bone.
std::string_view arm_of(MoveId m) {
    switch (m) {
        case MoveId::Jab:
        case MoveId::Heavy: return "arm_u_b";
        default: return "arm_u_f";
    }
}

anim::Vec2 fist_point(const anim::Clips& clips, std::string_view clip, float frame, std::string_view arm) {
    // A pose without a fist point gives the origin; when that happens for both reference points,
    // fist_travel has no length to divide by and returns none.
    return rig::fist_offset(anim::sample_plain(clips, clip, frame), arm).value_or(anim::Vec2{0.0f, 0.0f});
}

double dot(anim::Vec2 a, anim::Vec2 b) { return double{a.x} * b.x + double{a.y} * b.y; }
anim::Vec2 minus(anim::Vec2 a, anim::Vec2 b) { return anim::Vec2{a.x - b.x, a.y - b.y}; }

// The fist's way from wind-up to full reach and back, 0..1; none where the reference points coincide.
std::optional<double> fist_travel(anim::Vec2 p, std::uint32_t f, float wind, std::uint32_t until, anim::Vec2 w,
                                  anim::Vec2 s, anim::Vec2 e, anim::Vec2 r) {
    if (static_cast<float>(f) < wind) return 0.0;
    const anim::Vec2 a = f < until ? w : e;
    const anim::Vec2 b = f < until ? s : r;
    const double len = dot(minus(b, a), minus(b, a));
    if (len == 0.0) return std::nullopt;
    // The share of the straight way covered, ignoring sideways movement: from (2, 0) to (10, 0) a
    // fist at (8, 3) gives 6 * 8 / 64 = 0.75. On the way back that becomes 0.25, and the clamp
    // absorbs overshoot.
    const double t = dot(minus(p, a), minus(b, a)) / len;
    return std::clamp(f < until ? t : 1.0 - t, 0.0, 1.0);
}

}  // namespace

Result<void> punch_weights(paint::View& view, const std::filesystem::path& dir) {
    std::string text =
        "Vuistweg = hoe ver de vuist (zonder rek) is van opwind (0) naar volle reik (1) en terug; w-keys = gewicht uit "
        "de clip-keys; w-vuist = gewicht gekoppeld aan de vuist.\n";
    const anim::Clips& clips = view.assets.clips;
    for (const MoveId m : {MoveId::Jab, MoveId::Cross, MoveId::BodyHook, MoveId::Heavy}) {
        const moves::MoveDef def = rig::move_def(m);
        const std::string_view clip = moves::clip(m);
        const std::string_view arm = arm_of(m);
        const std::uint32_t s = def.startup, a = def.active;
        float wind = 0.0f;
        if (const anim::Clip* c = clips.get(clip))
            for (const anim::Key& key : c->keys)
                if (key.frame < static_cast<float>(s)) wind = key.frame;
        // Wind-up and startup bound the way out; the end of the active frames and frame 0, taken
        // as rest, bound the way back.
        const anim::Vec2 W = fist_point(clips, clip, wind, arm), S = fist_point(clips, clip, static_cast<float>(s), arm);
        const anim::Vec2 E = fist_point(clips, clip, static_cast<float>(s + a), arm), R = fist_point(clips, clip, 0.0f, arm);
        text += "\n" + std::string(moves::name(m)) + " (startup " + std::to_string(s) + ", active " + std::to_string(a) +
                ")\nframe | vuist-x zonder -> met rek | vuistweg | w-keys | w-vuist\n";

        World w = duel(DUEL_GAP);
        if (w.fighters.size() > 1) w.fighters[1].hp = w.fighters[1].stats.max_hp = 10000.0f;
        w.forced[0] = scenes::move_input(m);
        // Read before the first step, so the loop can tell an attack that has not begun from one
        // that is over.
        const std::uint32_t begun = w.fighters[0].attack_serial;
        for (int step = 0; step < 60; ++step) {
            (void)w.step();
            const fighter::Fighter& p = w.fighters[0];
            if (!attacking(p)) {
                if (p.attack_serial != begun) break;
                // Not started yet: the move stays the forced input, since idle is set only after a
                // measured attack tick.
                continue;
            }
            if (static_cast<MoveId>(p.state_arg) != m) break;
            const std::uint32_t f = p.frame;
            const std::string atlas = figures::player_atlas(view, w, w.profile.outfit);
            // The tick is drawn twice with the same atlas, differing only in view.reach, so x1 -
            // x0 is what the stretch adds. The sum is that of fist_x.
            view.reach = false;
            const std::int32_t x0 = dump::whole(p.x) + rightmost(figures::place_at(view, w, 0, atlas)) - 87;
            view.reach = true;
            const std::int32_t x1 = dump::whole(p.x) + rightmost(figures::place_at(view, w, 0, atlas)) - 87;
            const anim::Vec2 P = fist_point(clips, clip, static_cast<float>(f), arm);
            const std::optional<double> travel = fist_travel(P, f, wind, s + a, W, S, E, R);
            const float keys = anim::punch_reach(clips, clip, static_cast<float>(f), arm);
            const float fist = anim::sample(clips, clip, static_cast<float>(f)).reach_of(arm);
            text += textfmt::right(textfmt::unum(f), 5) + " | " + textfmt::right(textfmt::num(x0), 3) + " -> " +
                    textfmt::right(textfmt::num(x1), 3) + " (" + textfmt::signed_num(std::int64_t{x1} - x0) + ") | " +
                    textfmt::right(travel ? textfmt::fixed(*travel, 2) : "-", 8) + " | " +
                    textfmt::right(textfmt::fixed(keys, 2), 6) + " | " + textfmt::right(textfmt::fixed(fist, 2), 6) + "\n";
            w.forced[0] = scenes::idle_input();
        }
    }
    TRY_VOID(outfile::write_all(dir / "w2-tabel.txt", text));
    say_all(text);
    return {};
}

}  // namespace preview
