// clip_sheet: draws the built-in animation clips as stick figures into PNG contact sheets, so that a
// clip is reviewed as pictures and not only as numbers. A developer tool, built for the host only.
//
// `clip_sheet --help` prints the usage (USAGE below). A sheet shows the clip sampled at every whole
// frame, each frame placed by `clip_check::place` (the pose of `anim::sample`, laid out by the drawn
// kinematics and stood on the floor as a fighter is); `--lint` prints the faults of `clip_check`.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/base/disk.hpp"
#include "app/assets/art.hpp"
#include "app/assets/png.hpp"
#include "app/dev/clip_outlines.hpp"
#include "embedded.hpp"
#include "sim/anim/clip_check.hpp"
#include "sim/profile/profile.hpp"
#include "sim/anim/anim.hpp"
#include "sim/tables/moves.hpp"
#include "sim/anim/rig.hpp"

namespace {

// ---------------------------------------------------------------------------------------------------
// Canvas

struct Rgb {
    std::uint8_t r, g, b;
};

// A picture of 8-bit RGBA rows from the top, opaque white at first. The shapes all draw through
// set, which drops what falls outside the clip rectangle, so they may be given coordinates off the
// canvas.
struct Canvas {
    int w = 0;
    int h = 0;
    std::vector<std::uint8_t> px;

    Canvas(int width, int height) : w(width), h(height), px(static_cast<std::size_t>(width) * height * 4, 255) {}

    // These initial values read w and h, so they must stay declared after them.
    int cx0 = 0, cy0 = 0, cx1 = w, cy1 = h;  // drawing stays inside this rectangle

    // The rectangle is half-open and cut to the canvas, which is why the single test in set is
    // enough to keep writes inside px. clip_to(0, 0, w, h) lifts the limit again.
    void clip_to(int x0, int y0, int x1, int y1) {
        cx0 = std::max(0, x0);
        cy0 = std::max(0, y0);
        cx1 = std::min(w, x1);
        cy1 = std::min(h, y1);
    }

    void set(int x, int y, Rgb c) {
        if (x < cx0 || y < cy0 || x >= cx1 || y >= cy1) return;
        std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = 255;
    }

    void fill(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) set(x, y, c);
    }

    // Tests pixel centres, which lie at +0.5. A disc of radius 0.5 at (2.5, 2.5) fills pixel (2,
    // 2) alone, since the centre of (3, 2) is 1 away.
    void disc(float cx, float cy, float r, Rgb c) {
        for (int y = static_cast<int>(std::floor(cy - r)); y <= static_cast<int>(std::ceil(cy + r)); ++y)
            for (int x = static_cast<int>(std::floor(cx - r)); x <= static_cast<int>(std::ceil(cx + r)); ++x) {
                const float dx = static_cast<float>(x) + 0.5f - cx;
                const float dy = static_cast<float>(y) + 0.5f - cy;
                if (dx * dx + dy * dy <= r * r) set(x, y, c);
            }
    }

    // Stamps discs of radius r about half a pixel apart: a length of 10 gives n = 20 and so 21
    // discs. The floor of 1 keeps a line of no length from dividing by zero; it then draws its
    // point twice.
    void line(float x0, float y0, float x1, float y1, float r, Rgb c) {
        const float len = std::hypot(x1 - x0, y1 - y0);
        const int n = std::max(1, static_cast<int>(len * 2.0f));
        for (int i = 0; i <= n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n);
            disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, r, c);
        }
    }

    void ring(float cx, float cy, float r, float width, Rgb c) {
        for (int y = static_cast<int>(std::floor(cy - r)); y <= static_cast<int>(std::ceil(cy + r)); ++y)
            for (int x = static_cast<int>(std::floor(cx - r)); x <= static_cast<int>(std::ceil(cx + r)); ++x) {
                const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
                if (d <= r && d >= r - width) set(x, y, c);
            }
    }

    // Both corners are included, unlike in fill, so a frame round a whole cell passes its far
    // edges less 1.
    void frame_rect(int x0, int y0, int x1, int y1, Rgb c) {
        for (int x = x0; x <= x1; ++x) {
            set(x, y0, c);
            set(x, y1, c);
        }
        for (int y = y0; y <= y1; ++y) {
            set(x0, y, c);
            set(x1, y, c);
        }
    }
};

// Glyphs 3 by 5 pixels, one row per 3 bits (top row first, high bit left): digits, '.', '_', '-', ' '
// and the lower-case letters.
constexpr std::string_view GLYPHS = "0123456789._- abcdefghijklmnopqrstuvwxyz";
constexpr std::array<std::array<std::uint8_t, 5>, 40> FONT = {{
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
    {0, 0, 0, 0, 2}, {0, 0, 0, 0, 7}, {0, 0, 7, 0, 0}, {0, 0, 0, 0, 0},
    {2, 5, 7, 5, 5}, {6, 5, 6, 5, 6}, {3, 4, 4, 4, 3}, {6, 5, 5, 5, 6}, {7, 4, 6, 4, 7},  // a-e
    {7, 4, 6, 4, 4}, {3, 4, 5, 5, 3}, {5, 5, 7, 5, 5}, {7, 2, 2, 2, 7}, {1, 1, 1, 5, 2},  // f-j
    {5, 5, 6, 5, 5}, {4, 4, 4, 4, 7}, {5, 7, 7, 5, 5}, {6, 5, 5, 5, 5}, {2, 5, 5, 5, 2},  // k-o
    {6, 5, 6, 4, 4}, {2, 5, 5, 6, 3}, {6, 5, 6, 5, 5}, {3, 4, 2, 1, 6}, {7, 2, 2, 2, 2},  // p-t
    {5, 5, 5, 5, 7}, {5, 5, 5, 5, 2}, {5, 5, 7, 7, 5}, {5, 5, 2, 5, 5}, {5, 5, 2, 2, 2},  // u-y
    {7, 1, 2, 4, 7},                                                                       // z
}};
// A character's place in GLYPHS is its row in FONT, so both must grow together and in the same
// order.
static_assert(FONT.size() == GLYPHS.size());

// Each character moves on by 4 * scale, three columns and a gap. One that GLYPHS lacks, such as a
// capital, leaves a blank of the same width, so the rest stays in place.
void text(Canvas& c, int x, int y, std::string_view s, int scale, Rgb color) {
    for (char ch : s) {
        const std::size_t glyph = GLYPHS.find(ch);
        if (glyph != std::string_view::npos) {
            for (int row = 0; row < 5; ++row)
                for (int col = 0; col < 3; ++col)
                    if ((FONT[glyph][static_cast<std::size_t>(row)] >> (2 - col)) & 1)
                        c.fill(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale,
                               color);
        }
        x += 4 * scale;
    }
}

// ---------------------------------------------------------------------------------------------------
// One figure

constexpr int CELL_W = 56;    // rig units
constexpr int CELL_H = 52;
constexpr int ORIGIN_X = 20;  // the fighter's x within its cell
constexpr int FLOOR_Y = 47;   // the floor's row within its cell

// How big a sheet draws: pixels per rig unit (1 is the game's own size).
struct View {
    // At 4 a cell is 224 by 208 pixels. line() is a radius and not a full width: 1.5 at scale 4,
    // while at 1 the 0.375 is raised to 0.5.
    int scale = 4;
    int cw() const { return CELL_W * scale; }
    int ch() const { return CELL_H * scale; }
    float line() const { return std::max(0.5f, 0.375f * static_cast<float>(scale)); }
};

// strike only views its text, so the string behind it has to outlive the drawing. ghost takes
// precedence over it.
struct Style {
    bool ghost = false;  // everything pale
    Rgb ghost_colour{222, 222, 222};
    std::string_view strike;
};

// The pointer leads into segs and dies with it; null means the figure has no such bone, and the
// drawing then leaves that part out.
const rig::Segment* find(const std::vector<rig::Segment>& segs, std::string_view bone) {
    for (const rig::Segment& s : segs)
        if (s.bone == bone) return &s;
    return nullptr;
}

// Rig y grows upwards from the floor, picture y downwards. At scale 4 in a cell at (0, 0), the
// point (5, 10) lands at ((20 + 5) * 4, (47 - 10) * 4) = (100, 148).
std::pair<float, float> to_px(View v, int cx, int cy, pose::Vec2 p) {
    return {static_cast<float>(cx) + (static_cast<float>(ORIGIN_X) + p.x) * static_cast<float>(v.scale),
            static_cast<float>(cy) + (static_cast<float>(FLOOR_Y) - p.y) * static_cast<float>(v.scale)};
}

// Later strokes cover earlier ones, so the order is the depth: the _b limbs, torso, head, the _f
// limbs, then the weapon. A bone absent from fig.segs is skipped.
void draw_figure(Canvas& c, View v, int cx, int cy, const clip_check::Placed& fig, Style style) {
    auto colour = [&](std::string_view bone) -> Rgb {
        if (style.ghost) return style.ghost_colour;
        if (bone == style.strike) return {220, 30, 30};
        if (bone == "torso" || bone == "head") return {70, 70, 70};
        if (bone.ends_with("_b")) return {30, 50, 140};
        return {110, 160, 235};
    };
    const float r = v.line();
    auto bone_line = [&](std::string_view bone, float width) {
        const rig::Segment* s = find(fig.segs, bone);
        if (!s) return;
        const auto [x0, y0] = to_px(v, cx, cy, s->start);
        const auto [x1, y1] = to_px(v, cx, cy, s->end);
        c.line(x0, y0, x1, y1, width, colour(bone));
    };
    for (std::string_view b : {"arm_u_b", "arm_l_b", "leg_u_b", "leg_l_b"}) bone_line(b, r);
    bone_line("torso", r + 0.1f * static_cast<float>(v.scale));
    if (const rig::Segment* head = find(fig.segs, "head")) {
        // The head's circle is centred 55% of the way along its segment, and the face dot goes 2.5
        // units to the side that turn selects.
        const pose::Vec2 mid{head->start.x + 0.55f * (head->end.x - head->start.x),
                             head->start.y + 0.55f * (head->end.y - head->start.y)};
        const auto [hx, hy] = to_px(v, cx, cy, mid);
        const float scale = static_cast<float>(v.scale);
        c.ring(hx, hy, 4.05f * scale, std::max(1.0f, 0.5f * scale), colour("head"));
        // The face: a dot toward the facing side.
        const float g = fig.pose.turn ? -1.0f : 1.0f;
        const auto [nx, ny] = to_px(v, cx, cy, {mid.x + 2.5f * g, mid.y});
        c.disc(nx, ny, std::max(0.5f, 0.375f * scale), colour("head"));
    }
    for (std::string_view b : {"leg_u_f", "leg_l_f", "arm_u_f", "arm_l_f"}) bone_line(b, r);

    // The held weapon: from its butt through the grip to the tip.
    if (fig.tip && fig.butt) {
        // Butt and tip are both needed for a line; the tip's dot is left off pale copies.
        const auto [x0, y0] = to_px(v, cx, cy, *fig.butt);
        const auto [x1, y1] = to_px(v, cx, cy, *fig.tip);
        c.line(x0, y0, x1, y1, std::max(0.5f, 0.225f * static_cast<float>(v.scale)),
               style.ghost ? style.ghost_colour : Rgb{150, 95, 30});
        if (!style.ghost) c.disc(x1, y1, std::max(0.5f, 0.5f * static_cast<float>(v.scale)), {200, 140, 40});
    }
}

// The point a move strikes with: the weapon's tip, or the end of its striking bone.
std::optional<pose::Vec2> strike_point(const clip_check::Placed& fig, std::string_view strike) {
    // A weapon's tip wins over the bone. With neither there is no point, and the path in
    // draw_frames skips that frame.
    if (fig.tip) return fig.tip;
    if (const rig::Segment* s = find(fig.segs, strike)) return s->end;
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------------
// Sheets and strips

// The index of the key current at time t (as sampling picks it).
std::size_t current_key(const anim::Clip& clip, float t) {
    // Takes the last key whose frame is not after t: with keys at 0, 4 and 9, t = 6.5 gives 1. The
    // result is 0 too when t comes before the first key or there are no keys, so a caller must
    // test for an empty list before indexing.
    std::size_t i = 0;
    for (std::size_t k = 0; k < clip.keys.size(); ++k)
        if (clip.keys[k].frame <= t) i = k;
    return i;
}

// The frames of a clip drawn into cells from (x0, y0) on, `columns` to a row. Each cell shows the pose
// over a pale copy of frame 0 and the two frames before it (onion skin), the path of the strike point
// over the whole clip, the hitbox in the active frames, and markers: a black square when a key lies on
// the frame, an orange bar while a Hold key is current, a purple bar while the body is turned.
void draw_frames(Canvas& c, View v, int x0_cells, int y0_cells, int columns, const anim::Clips& clips,
                 const anim::Clip& clip, const std::vector<float>& times) {
    // A clip that belongs to no move has no def: it gets no hitbox, no coloured phases and no
    // striking bone.
    const std::optional<moves::MoveId> move = clip_check::move_of(clip.name);
    std::optional<moves::MoveDef> def;
    if (move) def = rig::move_def(*move);
    const std::string_view strike = def ? std::string_view(def->strike_bone) : std::string_view{};
    auto at = [&](float t) { return clip_check::place(clips, clip, t); };
    const clip_check::Placed first = at(0.0f);
    // The path is sampled at whole frames from 0 through the rounded-up length (7.5 gives 0 to 8)
    // and is the same in each cell, so it is worked out once. Clips without a move get one only
    // when a weapon is held at frame 0.
    std::vector<pose::Vec2> trail;
    if (def || first.tip)
        for (int f = 0; f <= static_cast<int>(std::ceil(clip.length)); ++f)
            if (auto p = strike_point(at(static_cast<float>(f)), strike)) trail.push_back(*p);
    const float scale = static_cast<float>(v.scale);

    for (std::size_t i = 0; i < times.size(); ++i) {
        const int n = static_cast<int>(i);
        // Cells fill row by row: with 6 columns, index 8 lands in column 2 of row 1. columns must
        // be above 0.
        const int x0 = (x0_cells + n % columns) * v.cw();
        const int y0 = (y0_cells + n / columns) * v.ch();
        const float t = times[i];
        // Limbs, weapon and path can reach past the cell; clipping keeps them out of the
        // neighbours, and the call after the markers lifts it for whatever the caller draws next.
        c.clip_to(x0, y0, x0 + v.cw(), y0 + v.ch());
        Rgb bg{255, 255, 255};
        bool active = false;
        if (def) {
            // Phases are half-open: with startup 5 and active 3, frames 0 to 4 are white, 5 to 7
            // pink, and those from 8 on grey-blue.
            if (t >= def->startup + def->active) bg = {232, 238, 248};
            else if (t >= def->startup) {
                bg = {255, 226, 226};
                active = true;
            }
        }
        c.fill(x0, y0, x0 + v.cw(), y0 + v.ch(), bg);
        c.frame_rect(x0, y0, x0 + v.cw() - 1, y0 + v.ch() - 1, {190, 190, 190});
        const int floor_px = y0 + FLOOR_Y * v.scale;
        c.fill(x0 + 1, floor_px, x0 + v.cw() - 1, floor_px + 1, {150, 150, 150});
        c.fill(x0 + ORIGIN_X * v.scale, floor_px, x0 + ORIGIN_X * v.scale + 1, floor_px + 2 * v.scale,
               {150, 150, 150});
        if (active) {
            // Box y is measured up from the floor, so the top edge is b.y + b.h. At scale 4 in a
            // cell at (0, 0), a box at x 8, y 20, 10 wide and 6 high spans x 112 to 152 and rows
            // 84 to 108.
            const moves::Box& b = def->hitbox;
            c.frame_rect(x0 + static_cast<int>((ORIGIN_X + b.x) * scale), floor_px - static_cast<int>((b.y + b.h) * scale),
                         x0 + static_cast<int>((ORIGIN_X + b.x + b.w) * scale), floor_px - static_cast<int>(b.y * scale),
                         {40, 170, 60});
        }
        // The pale figures go down from oldest to newest: frame 0 first, for moves only, then two
        // frames back, then one. The current pose comes after them and the path, so it stays on
        // top.
        if (move) draw_figure(c, v, x0, y0, first, {.ghost = true, .ghost_colour = {228, 228, 228}, .strike = {}});
        for (float back : {2.0f, 1.0f})
            if (t - back >= 0.0f)
                draw_figure(c, v, x0, y0, at(t - back),
                            {.ghost = true, .ghost_colour = back > 1.5f ? Rgb{236, 214, 236} : Rgb{214, 190, 226},
                             .strike = {}});
        for (std::size_t k = 1; k < trail.size(); ++k) {
            const auto [ax, ay] = to_px(v, x0, y0, trail[k - 1]);
            const auto [bx, by] = to_px(v, x0, y0, trail[k]);
            c.line(ax, ay, bx, by, std::max(0.5f, 0.12f * scale), {240, 150, 150});
        }
        draw_figure(c, v, x0, y0, at(t), {.ghost = false, .strike = strike});

        // Markers along the cell's top edge.
        const std::size_t k = current_key(clip, t);
        // Markers have fixed slots counted leftwards from the right edge, so all three can show at
        // once. At scale 4 in a cell at x 0, right is 216: the key square spans 204 to 216, the
        // Hold bar 168 to 196 and the turn bar 132 to 160.
        const int m = std::max(1, v.scale);
        const int right = x0 + v.cw() - 2 * m;
        // The test is for exact equality, so in a sheet of whole frames a key at 4.5 gets no
        // square; draw_rows passes the key frames themselves, and they match.
        for (const anim::Key& key : clip.keys)
            if (key.frame == t) c.fill(right - 3 * m, y0 + 2 * m, right, y0 + 5 * m, {0, 0, 0});
        if (!clip.keys.empty() && clip.keys[k].ease == anim::Ease::Hold)
            c.fill(right - 12 * m, y0 + 2 * m, right - 5 * m, y0 + 4 * m, {240, 140, 20});
        if (!clip.keys.empty() && clip.keys[k].turn)
            c.fill(right - 21 * m, y0 + 2 * m, right - 14 * m, y0 + 4 * m, {140, 40, 180});
        // Whole times print as "4", others as "4.50". Below scale 2 there is no label.
        if (v.scale >= 2) {
            char label[16];
            std::snprintf(label, sizeof label, t == std::floor(t) ? "%.0f" : "%.2f", static_cast<double>(t));
            text(c, x0 + 2 * m, y0 + 2 * m, label, std::max(1, v.scale / 2), {90, 90, 90});
        }
        c.clip_to(0, 0, c.w, c.h);
    }
}

constexpr int TITLE_H = 16;  // pixels of the name line above a sheet

// A sheet of every whole frame of one clip, `columns` to a row, its name above.
Result<void> draw_sheet(const std::filesystem::path& out, const anim::Clips& clips, const anim::Clip& clip,
                        View v, int columns) {
    // A looped clip leaves out its end frame: length 12 gives cells 0 to 11 when looped and 0 to
    // 12 otherwise. The floor of 0 in the loop below keeps at least one cell.
    const int last = static_cast<int>(std::ceil(clip.length)) - (clip.looped ? 1 : 0);
    std::vector<float> times;
    for (int i = 0; i <= std::max(last, 0); ++i) times.push_back(static_cast<float>(i));
    if (columns <= 0) columns = static_cast<int>(times.size());
    // Rounds up: 13 frames in 6 columns take 3 rows. A column count of 0 or less was turned into
    // one long row above, so it never reaches this division.
    const int rows = (static_cast<int>(times.size()) + columns - 1) / columns;
    const int title = v.scale >= 2 ? TITLE_H : 8;
    Canvas c(v.cw() * columns, v.ch() * rows + title);
    text(c, 2, 1, clip.name, v.scale >= 2 ? 3 : 1, {0, 0, 0});
    // draw_frames places cells in whole steps from the top, and the title's height is no such
    // step, so the cells get a canvas of their own. Both are equally wide, so one copy shifted by
    // title rows of w * 4 bytes puts it in place.
    Canvas body(v.cw() * columns, v.ch() * rows);
    draw_frames(body, v, 0, 0, columns, clips, clip, times);
    std::copy(body.px.begin(), body.px.end(), c.px.begin() + static_cast<std::ptrdiff_t>(title) * c.w * 4);
    return png::write_rgba(out, c.px, c.w, c.h);
}

// A sheet of several clips, each on rows of its own: the clip's keys and the midpoints between them.
Result<void> draw_rows(const std::filesystem::path& out, const anim::Clips& clips,
                       const std::vector<const anim::Clip*>& list) {
    constexpr int COLUMNS = 7;
    const View v{};
    std::vector<std::vector<float>> rows;
    int total_rows = 0;
    for (const anim::Clip* clip : list) {
        std::vector<float> times;
        for (std::size_t i = 0; i < clip->keys.size(); ++i) {
            const float f = clip->keys[i].frame;
            // Keys at 0, 4 and 9 give 0, 2, 4, 6.5 and 9: each midpoint goes in before its later
            // key, so the cells run in the clip's order.
            if (i > 0) times.push_back((clip->keys[i - 1].frame + f) * 0.5f);
            times.push_back(f);
        }
        // A clip without keys still shows frame 0, so each clip has at least one row.
        if (times.empty()) times.push_back(0);
        total_rows += (static_cast<int>(times.size()) + COLUMNS - 1) / COLUMNS;
        rows.push_back(std::move(times));
    }
    Canvas c(v.cw() * COLUMNS, v.ch() * total_rows);
    int row = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        draw_frames(c, v, 0, row, COLUMNS, clips, *list[r], rows[r]);
        // At this scale the frame label covers rows 8 to 17 of the cell, so the name starts right
        // below it.
        text(c, 4, row * v.ch() + 18, list[r]->name, 2, {0, 0, 0});
        const int used = (static_cast<int>(rows[r].size()) + COLUMNS - 1) / COLUMNS;
        c.fill(0, (row + used) * v.ch() - 3, c.w, (row + used) * v.ch(), {60, 60, 60});  // between clips
        row += used;
    }
    return png::write_rgba(out, c.px, c.w, c.h);
}

// The shipped art, for the checks and pictures drawn with the real sprites; null (with a message) when
// it does not load.
const art::Assets* shipped_art() {
    // Loaded at the first call and kept until the program ends, so the pointer stays good. A
    // failure is kept as well: the message is printed once and later calls give null.
    static const std::optional<art::Assets> assets = []() -> std::optional<art::Assets> {
        auto loaded = art::load(art::assets_dir());
        if (!loaded) {
            std::fprintf(stderr, "assets: %s\n", loaded.error().c_str());
            return std::nullopt;
        }
        return std::move(*loaded);
    }();
    return assets ? &*assets : nullptr;
}

// Pairs of moves whose outlines at game size overlap more than `limit`, as faults of both clips.
std::vector<clip_check::Fault> outline_faults(const art::Assets& assets, const anim::Clips& clips, float limit) {
    // Each pair gives two faults, one under each clip's name, so a check of either clip alone
    // reports it.
    std::vector<clip_check::Fault> out;
    for (const clip_outlines::Alike& a : clip_outlines::alike(assets, clips, limit)) {
        const std::string ca(moves::clip(a.a)), cb(moves::clip(a.b));
        char what[160];
        // The text is formatted once for both clips: the first %s is filled with a literal "%s",
        // which say then replaces by the other clip's name.
        std::snprintf(what, sizeof what, "outline at game size overlaps %s's by %.2f (at most %.2f)", "%s", a.overlap,
                      static_cast<double>(clip_outlines::MOST_ALIKE));
        auto say = [&](const std::string& other) {
            std::string w = what;
            w.replace(w.find("%s"), 2, other);
            return w;
        };
        out.push_back({ca, "alike", say(cb)});
        out.push_back({cb, "alike", say(ca)});
    }
    return out;
}

// Prints the checks clip by clip; returns the number of faults.
int print_lint(const anim::Clips& clips, const std::vector<std::string>& names) {
    // Faults between clips are found once for the whole set, whatever names were asked for; the
    // loop below hands each clip its own.
    std::vector<clip_check::Fault> apart = clip_check::check_apart(clips);
    if (const art::Assets* assets = shipped_art()) {
        const auto alike = outline_faults(*assets, clips, clip_outlines::MOST_ALIKE);
        apart.insert(apart.end(), alike.begin(), alike.end());
        for (const clip_outlines::Floored& f : clip_outlines::floored(*assets, clips)) {
            char what[160];
            std::snprintf(what, sizeof what,
                          "the item drawn at game size comes down to the floor from frame %d: worst %d pixels on its "
                          "last %d rows (at most %d)",
                          f.frame, f.worst, clip_outlines::FLOOR_ROWS, clip_outlines::MOST_ON_FLOOR);
            apart.push_back({std::string(moves::clip(f.move)), "floored", what});
        }
    } else {
        // Without the art two checks cannot run. Returning 1, as if one fault were found, makes
        // the program exit with failure instead of passing clips that were only partly checked.
        std::fprintf(stderr, "the outline check needs the shipped art\n");
        return 1;
    }
    int faults = 0;
    for (const std::string& name : names) {
        // A name that get does not know is passed over here, as main has already reported and
        // counted it.
        const anim::Clip* clip = clips.get(name);
        if (!clip) continue;
        std::vector<clip_check::Fault> list = clip_check::check_clip(clips, *clip);
        for (const clip_check::Fault& f : apart)
            if (f.clip == name) list.push_back(f);
        if (list.empty()) {
            std::printf("%s: ok\n", name.c_str());
            continue;
        }
        for (const clip_check::Fault& f : list) std::printf("%s: %s: %s\n", name.c_str(), f.check.c_str(), f.what.c_str());
        faults += static_cast<int>(list.size());
    }
    return faults;
}

// Clips drawn with the shipped art, one row of frames per clip (every `step`th frame), `scale` times
// the game's size: each cell 60 x 50 game pixels round the fighter, the floor line grey, the frames that
// can hit underlined red, the clip's name over its row.
Result<void> draw_figures(const std::filesystem::path& out, const art::Assets& assets, const anim::Clips& clips,
                          const std::vector<const anim::Clip*>& list, int scale, int step, std::string_view body) {
    constexpr int CW = 60, CH = 50, LABEL = 7, PER_ROW = 12;
    std::vector<int> rows_of;
    int rows = 0;
    for (const anim::Clip* clip : list) {
        // Length 20 with step 3 gives 20 / 3 + 1 = 7 frames, 0 to 18, so step must be at least 1.
        // The same sum is made again when drawing; the two must agree, or the rows would not fit
        // the canvas.
        const int frames = static_cast<int>(clip->length) / step + 1;
        rows_of.push_back((frames + PER_ROW - 1) / PER_ROW);
        rows += rows_of.back();
    }
    const int band = CH * scale;
    Canvas c(PER_ROW * CW * scale, static_cast<int>(list.size()) * LABEL + rows * band);
    // The same three numbers stand as the background in over below; change them together.
    c.fill(0, 0, c.w, c.h, {96, 104, 112});
    int top = 0;
    for (std::size_t r = 0; r < list.size(); ++r) {
        const anim::Clip& clip = *list[r];
        c.fill(0, top, c.w, top + LABEL, {180, 186, 192});
        text(c, 2, top + 1, clip.name, 1, {0, 0, 0});
        const std::optional<moves::MoveId> move = clip_check::move_of(clip.name);
        const int frames = static_cast<int>(clip.length) / step + 1;
        // Held nunchucks swing their free stick from frame to frame as the arena swings it.
        const std::vector<float> swung = move && clip_outlines::kind_of(*move) == items::ItemKind::Nunchucks
                                             ? clip_outlines::swings(assets, clips, *move, body)
                                             : std::vector<float>{};
        for (int i = 0; i < frames; ++i) {
            const float t = static_cast<float>(i * step);
            // swung is indexed by frame and not by cell. It is empty for clips without nunchucks,
            // and a frame past its end gets a swing of 0.
            const float swing = static_cast<std::size_t>(i * step) < swung.size() ? swung[static_cast<std::size_t>(i * step)] : 0.0f;
            const std::vector<std::uint8_t> fig =
                clip_outlines::drawn(assets, clips, clip.name, move, t, std::nullopt, body, swing);
            const int x0 = (i % PER_ROW) * CW * scale, y0 = top + LABEL + (i / PER_ROW) * band;
            c.fill(x0, y0 + 46 * scale, x0 + CW * scale, y0 + 47 * scale, {80, 84, 90});  // the floor (row 81)
            if (move) {
                const moves::MoveDef d = rig::move_def(*move);
                if (t >= d.startup && t < d.startup + d.active)
                    c.fill(x0 + scale, y0 + 48 * scale, x0 + (CW - 1) * scale, y0 + 49 * scale, {220, 40, 40});
            }
            for (int y = 0; y < CH && !fig.empty(); ++y)
                for (int x = 0; x < CW; ++x) {
                    // fig is RGBA, 175 pixels to a row. The cut takes columns 87 - 30 = 57 to 116
                    // and rows 35 to 84; an empty fig leaves just the background, floor and
                    // underline.
                    const std::size_t at = static_cast<std::size_t>(4 * ((87 - CW / 2 + x) + 175 * (35 + y)));
                    const std::uint32_t a = fig[at + 3];
                    if (a == 0) continue;
                    // Mixes by alpha over the flat background: 200 at alpha 128 over 96 gives
                    // (25600 + 12192) / 255 = 148.
                    auto over = [&](std::uint8_t v, std::uint8_t g) {
                        return static_cast<std::uint8_t>((v * a + g * (255 - a)) / 255);
                    };
                    const Rgb col{over(fig[at], 96), over(fig[at + 1], 104), over(fig[at + 2], 112)};
                    c.fill(x0 + x * scale, y0 + y * scale, x0 + (x + 1) * scale, y0 + (y + 1) * scale, col);
                }
            c.fill(x0 + CW * scale - 1, y0, x0 + CW * scale, y0 + band, {70, 74, 80});  // between cells
        }
        top += LABEL + rows_of[r] * band;
    }
    return png::write_rgba(out, c.px, c.w, c.h);
}

// Every item kind with the shipped art, four kinds to a row, each in three cells `scale` times the game's
// size: held in its guard, held in the first hitting frame of a move made with it, and lying on the
// ground as the painter blits a resting item.
Result<void> draw_held(const std::filesystem::path& out, const art::Assets& assets, const anim::Clips& clips, int scale,
                       std::string_view body) {
    constexpr int CW = 44, CH = 44, PER_ROW = 4;
    const int n = static_cast<int>(items::ITEM_KIND_COUNT);
    Canvas c(PER_ROW * 3 * CW * scale, ((n + PER_ROW - 1) / PER_ROW) * CH * scale);
    c.fill(0, 0, c.w, c.h, {96, 104, 112});
    // Cuts 44 by 44 pixels out of a picture 175 wide, with (fx, fy) as the top left corner. The
    // three calls below pass (65, 41), so cell row 40, the floor line, is picture row 81, the same
    // row as in draw_figures.
    auto cell = [&](int col, int row, const std::vector<std::uint8_t>& fig, int fx, int fy) {
        const int x0 = col * CW * scale, y0 = row * CH * scale;
        c.fill(x0, y0 + 40 * scale, x0 + CW * scale, y0 + 41 * scale, {80, 84, 90});
        for (int y = 0; y < CH && !fig.empty(); ++y)
            for (int x = 0; x < CW; ++x) {
                const std::size_t at = static_cast<std::size_t>(4 * ((fx + x) + 175 * (fy + y)));
                const std::uint32_t a = fig[at + 3];
                if (a == 0) continue;
                auto over = [&](std::uint8_t v, std::uint8_t g) { return static_cast<std::uint8_t>((v * a + g * (255 - a)) / 255); };
                c.fill(x0 + x * scale, y0 + y * scale, x0 + (x + 1) * scale, y0 + (y + 1) * scale,
                       {over(fig[at], 96), over(fig[at + 1], 104), over(fig[at + 2], 112)});
            }
        c.fill(x0 + CW * scale - 1, y0, x0 + CW * scale, y0 + CH * scale, {70, 74, 80});
    };
    for (int i = 0; i < n; ++i) {
        const auto kind = static_cast<items::ItemKind>(i);
        // Three cells per kind: kind 5 has its guard in column 3 of row 1, the hit in column 4 and
        // the ground in column 5.
        const int col = (i % PER_ROW) * 3, row = i / PER_ROW;
        cell(col, row, clip_outlines::drawn(assets, clips, anim::guard_clip(kind), std::nullopt, 0.0f, kind, body),
             87 - 22, 80 - 39);
        // The first move in moves::ALL that uses the kind stands for it. A kind with no move
        // leaves the middle cell plain, without even a floor line.
        std::optional<moves::MoveId> move;
        for (moves::MoveId m : moves::ALL)
            if (clip_outlines::kind_of(m) == kind) {
                move = m;
                break;
            }
        if (move)
            cell(col + 1, row, clip_outlines::drawn(assets, clips, moves::clip(*move), move,
                                                   static_cast<float>(rig::move_def(*move).startup), kind, body),
                 87 - 22, 80 - 39);
        // On the ground: the plain art blitted upright, bottom-centred on the floor.
        std::vector<std::uint8_t> ground(4 * 175 * 90, 0);
        // Without art the buffer stays clear and the cell shows the bare floor.
        if (const art::ItemArt* a = assets.item_art(kind)) {
            const art::Image& img = a->image;
            // A 20 by 10 image goes to columns 77 to 96 and rows 70 to 79. Nothing here clips it,
            // so it has to fit the 175 by 90 picture and be at most 80 rows tall.
            const int left = 87 - img.width / 2, top = 80 - img.height;
            for (int y = 0; y < img.height; ++y)
                for (int x = 0; x < img.width; ++x)
                    for (int k = 0; k < 4; ++k)
                        ground[static_cast<std::size_t>(4 * ((left + x) + 175 * (top + y)) + k)] =
                            img.pixels[static_cast<std::size_t>(4 * (x + img.width * y) + k)];
        }
        cell(col + 2, row, ground, 87 - 22, 80 - 39);
    }
    return png::write_rgba(out, c.px, c.w, c.h);
}

constexpr const char* USAGE =
    "usage: clip_sheet [--clips FILE] OUTDIR [CLIP...]\n"
    "       clip_sheet [--clips FILE] --rows OUT.png CLIP...\n"
    "       clip_sheet [--clips FILE] --lint [CLIP...]\n"
    "       clip_sheet [--clips FILE] --alike [LIMIT]\n"
    "       clip_sheet [--clips FILE] [--body ATLAS] --figures OUT.png SCALE STEP CLIP...\n"
    "       clip_sheet [--clips FILE] [--body ATLAS] --held OUT.png SCALE\n"
    "       clip_sheet --reach | --help\n"
    "\n"
    "  OUTDIR [CLIP...]   for each clip (every clip when none is named): OUTDIR/CLIP.png, a sheet of every\n"
    "                     frame six to a row at 4 pixels a unit; OUTDIR/CLIP.strip.png, the frames in one\n"
    "                     row at the game's size; OUTDIR/CLIP.strip4.png, the same at 4x\n"
    "  --rows OUT.png     the named clips' keys and the midpoints between them, clip after clip\n"
    "  --lint [CLIP...]   prints the clip checks per clip (bend, floor, hitbox, step, apart, alike, floored);\n"
    "                     exits 1 on a fault; \"alike\" and \"floored\" draw the moves with the shipped art\n"
    "  --figures ...      the named clips drawn with the shipped art (the move's item in hand, a thrown spear\n"
    "                     gone once let go, the chucks' free stick swinging), every STEPth frame in a row per\n"
    "                     clip, SCALE times the game's size; hitting frames underlined red\n"
    "  --held OUT.png N   every item kind with the shipped art: in its guard, in a hitting frame, on the ground\n"
    "  --alike [LIMIT]    prints every pair of moves whose outlines at game size overlap more than LIMIT\n"
    "                     (default 0.75), most alike first\n"
    "  --reach            prints the fist moves' punch extents against their base reach\n"
    "  --body ATLAS       the character that --figures and --held draw (default player_male)\n"
    "  --clips FILE       reads the clips from FILE (with the built-in skeleton) instead of the built-in set\n"
    "\n"
    "In a cell: the pose in colour (lead limbs dark blue, rear limbs light blue, the striking bone red, the\n"
    "weapon brown), frame 0 and the two frames before in pale, the strike point's path in pink, the hitbox\n"
    "green in the active frames (pink cells; recovery grey-blue); a black square on a key's frame, an orange\n"
    "bar while a Hold key is current, a purple bar while the body is turned.\n";

}  // namespace

// The punch extent table, each row with the move's base hitbox and reach.
void print_reach() {
    std::printf("%-12s %6s %6s   %-22s %s\n", "move", "x", "y", "base box x, y, w, h", "base reach");
    // These numbers come from the tables of rig and moves; the clips that main may have loaded are
    // not passed in.
    for (const rig::PunchExtent& row : rig::punch_extent_table()) {
        const moves::MoveDef d = moves::base_move_def(row.move);
        std::printf("%-12s %6.1f %6.1f   %4.1f %4.1f %4.1f %4.1f    %5.2f\n",
                    std::string(moves::name(row.move)).c_str(), row.x, row.y, d.hitbox.x, d.hitbox.y, d.hitbox.w,
                    d.hitbox.h, moves::reach(d));
    }
    std::printf("\nreference fists: move, arm, wind-up frame, extension, recoil\n");
    for (const rig::FistRef& r : rig::fist_refs())
        std::printf("%-12s %-8s %4.1f   (%5.1f, %5.1f)   (%5.1f, %5.1f)\n", std::string(moves::name(r.move)).c_str(),
                    std::string(r.arm).c_str(), r.wind_up_frame, r.extension.x, r.extension.y, r.recoil.x, r.recoil.y);
}

// Options are peeled off the front in a fixed order, --clips and then --body, so that args[0] is
// afterwards the mode or the output folder. Exit codes are 0 for success, 1 for a failed load,
// write or check or an unknown clip name, and 2 for a wrong command line.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::fputs(USAGE, args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    // Lives outside the block below because clips may point to it until the end.
    anim::Clips loaded;
    const anim::Clips* clips = &rig::rig().clips;
    if (args[0] == "--clips") {
        // Three words are the least here, --clips, FILE and something to do, so args[0] still
        // exists after two are erased.
        if (args.size() < 3) {
            std::fputs(USAGE, stderr);
            return 2;
        }
        auto text = disk::read_file(args[1]);
        if (!text) {
            std::fprintf(stderr, "%s\n", text.error().c_str());
            return 1;
        }
        auto parsed = anim::Clips::parse(*text, embedded::skeleton_nota());
        if (!parsed) {
            std::fprintf(stderr, "%s: %s\n", args[1].c_str(), parsed.error().c_str());
            return 1;
        }
        loaded = std::move(*parsed);
        clips = &loaded;
        args.erase(args.begin(), args.begin() + 2);
    }
    std::string body = clip_outlines::BODY;
    // With fewer than three words --body is left in place and ends as an unknown option below.
    if (args.size() >= 3 && args[0] == "--body") {
        body = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args[0] == "--reach") {
        print_reach();
        return 0;
    }
    if (args[0] == "--alike") {
        const art::Assets* assets = shipped_art();
        if (!assets) return 1;
        const float limit = args.size() > 1 ? std::strtof(args[1].c_str(), nullptr) : 0.75f;
        for (const clip_outlines::Alike& a : clip_outlines::alike(*assets, *clips, limit))
            std::printf("%.3f  %s  %s\n", static_cast<double>(a.overlap), std::string(moves::clip(a.a)).c_str(),
                        std::string(moves::clip(a.b)).c_str());
        return 0;
    }
    if (args[0] == "--held") {
        const art::Assets* assets = shipped_art();
        if (!assets || args.size() < 3) return assets ? 2 : 1;
        if (auto r = draw_held(args[1], *assets, *clips, std::max(1, std::atoi(args[2].c_str())), body); !r) {
            std::fprintf(stderr, "%s\n", r.error().c_str());
            return 1;
        }
        return 0;
    }
    if (args[0] == "--figures") {
        const art::Assets* assets = shipped_art();
        if (!assets || args.size() < 5) {
            if (assets) std::fputs(USAGE, stderr);
            return assets ? 2 : 1;
        }
        // All names are looked up before anything is drawn, so a misspelt one leaves no picture
        // behind.
        std::vector<const anim::Clip*> chosen;
        for (std::size_t i = 4; i < args.size(); ++i) {
            const anim::Clip* clip = clips->get(args[i]);
            if (!clip) {
                std::fprintf(stderr, "no clip named \"%s\"\n", args[i].c_str());
                return 1;
            }
            chosen.push_back(clip);
        }
        // Words that are no number read as 0 and are raised to 1; draw_figures divides by step.
        const int scale = std::max(1, std::atoi(args[2].c_str())), step = std::max(1, std::atoi(args[3].c_str()));
        if (auto r = draw_figures(args[1], *assets, *clips, chosen, scale, step, body); !r) {
            std::fprintf(stderr, "%s\n", r.error().c_str());
            return 1;
        }
        return 0;
    }
    // Catches a mistyped option before it is taken for an output folder.
    if (args[0].starts_with("-") && args[0] != "--rows" && args[0] != "--lint") {
        std::fprintf(stderr, "unknown option %s\n%s", args[0].c_str(), USAGE);
        return 2;
    }
    const bool lint = args[0] == "--lint";
    const bool rows = args[0] == "--rows";
    if (rows && args.size() < 3) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    // Names start after the mode word, and after OUT.png too for --rows. An empty list means the
    // whole set; --rows cannot get there, as it was refused with fewer than three words.
    std::vector<std::string> names(args.begin() + (lint ? 1 : rows ? 2 : 1), args.end());
    if (names.empty())
        for (const auto& [name, clip] : clips->clips) names.push_back(name);
    std::vector<const anim::Clip*> list;
    // An unknown name does not stop the loop: the other clips are still checked or drawn, and the
    // exit code tells. Of the modes left here only --rows gives up, before writing its single
    // picture.
    int failures = 0;
    for (const std::string& name : names) {
        const anim::Clip* clip = clips->get(name);
        if (!clip) {
            std::fprintf(stderr, "no clip named \"%s\"\n", name.c_str());
            ++failures;
        } else {
            list.push_back(clip);
        }
    }
    if (lint) return print_lint(*clips, names) == 0 && failures == 0 ? 0 : 1;
    if (rows) {
        if (failures) return 1;
        if (auto r = draw_rows(args[1], *clips, list); !r) {
            std::fprintf(stderr, "%s\n", r.error().c_str());
            return 1;
        }
        return 0;
    }
    const std::filesystem::path dir = args[0];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "%s: %s\n", dir.string().c_str(), ec.message().c_str());
        return 1;
    }
    // A clip "kick" gives kick.png, kick.strip.png and kick.strip4.png; 0 columns means one row. A
    // failed write is counted and the remaining sheets are still tried.
    for (const anim::Clip* clip : list) {
        const struct {
            const char* suffix;
            View view;
            int columns;
        } outputs[] = {{".png", View{4}, 6}, {".strip.png", View{1}, 0}, {".strip4.png", View{4}, 0}};
        for (const auto& o : outputs)
            if (auto r = draw_sheet(dir / (clip->name + o.suffix), *clips, *clip, o.view, o.columns); !r) {
                std::fprintf(stderr, "%s\n", r.error().c_str());
                ++failures;
            }
    }
    return failures == 0 ? 0 : 1;
}
