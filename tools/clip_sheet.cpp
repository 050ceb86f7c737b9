// clip_sheet: draws the built-in animation clips as stick figures into PNG contact sheets, so that a
// clip is reviewed as pictures and not only as numbers. A developer tool, built for the host only.
//
//   clip_sheet OUTDIR [CLIP...]      one sheet OUTDIR/CLIP.png per clip; every clip when none is named
//   clip_sheet --rows OUT.png CLIP...  the clips' keys and the midpoints between them, clip after clip
//   clip_sheet --reach               prints the fist moves' punch extents against their base reach, and
//                                    the reference fists they are measured by
//
// A sheet shows the clip sampled at every whole frame, six frames to a row. Each frame is the pose of
// `anim::sample` (with the punch stretch; a knife clip also with the weapon stretch) laid out by
// `rig::local_drawn` with the pose's limb scales and shoulder shifts, and stood on the floor the way a
// fighter is: by its legs on the ground, by every segment when lying, by the idle legs in the air; then
// lifted by `hip_dy` and mirrored while `turn` is set.
//
// Colours: lead (back-layer) limbs dark blue, rear (front-layer) limbs light blue, the move's striking
// bone red, a held weapon brown from the grip at the hand's angle. The cell is white in start-up, pink
// in the active frames (with the move's hitbox in green) and grey-blue in recovery; a pale copy of frame
// 0 stands behind every frame of a move, so that the reach of the strike shows against the stance.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/png.hpp"
#include "sim/anim/anim.hpp"
#include "sim/catalog/moves.hpp"
#include "sim/anim/rig.hpp"

namespace {

// ---------------------------------------------------------------------------------------------------
// Canvas

struct Rgb {
    std::uint8_t r, g, b;
};

struct Canvas {
    int w = 0;
    int h = 0;
    std::vector<std::uint8_t> px;

    Canvas(int width, int height) : w(width), h(height), px(static_cast<std::size_t>(width) * height * 4, 255) {}

    void set(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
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

    void disc(float cx, float cy, float r, Rgb c) {
        for (int y = static_cast<int>(std::floor(cy - r)); y <= static_cast<int>(std::ceil(cy + r)); ++y)
            for (int x = static_cast<int>(std::floor(cx - r)); x <= static_cast<int>(std::ceil(cx + r)); ++x) {
                const float dx = static_cast<float>(x) + 0.5f - cx;
                const float dy = static_cast<float>(y) + 0.5f - cy;
                if (dx * dx + dy * dy <= r * r) set(x, y, c);
            }
    }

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

// Digits 0-9 and a '.', 3 by 5 pixels, one row per 3 bits (top row first, high bit left).
constexpr std::array<std::array<std::uint8_t, 5>, 11> DIGITS = {{
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
    {0, 0, 0, 0, 2},
}};

void text(Canvas& c, int x, int y, std::string_view s, int scale, Rgb color) {
    for (char ch : s) {
        int glyph = -1;
        if (ch >= '0' && ch <= '9') glyph = ch - '0';
        if (ch == '.') glyph = 10;
        if (glyph >= 0) {
            for (int row = 0; row < 5; ++row)
                for (int col = 0; col < 3; ++col)
                    if ((DIGITS[static_cast<std::size_t>(glyph)][static_cast<std::size_t>(row)] >> (2 - col)) & 1)
                        c.fill(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale,
                               color);
        }
        x += 4 * scale;
    }
}

// ---------------------------------------------------------------------------------------------------
// What a clip shows

enum class Floor { Legs, Everything, Air };

Floor floor_of(std::string_view clip) {
    if (clip == "dead" || clip == "getup" || clip == "tumble") return Floor::Everything;
    if (clip == "jump" || clip == "double_jump" || clip == "fall" || clip == "air_kick") return Floor::Air;
    return Floor::Legs;
}

// A weapon drawn from the grip: how far it reaches ahead of the hand and behind it.
struct Weapon {
    float ahead = 0;
    float behind = 0;
};

std::optional<Weapon> weapon_of(std::string_view clip) {
    auto has = [&](std::string_view part) { return clip.find(part) != std::string_view::npos; };
    if (has("twin")) return Weapon{17, 14};
    if (has("pole")) return Weapon{17, 14};
    if (has("spear") || has("halberd")) return Weapon{22, 6};
    if (has("zwei")) return Weapon{20, 3};
    if ((clip.starts_with("axe_") && clip != "axe_kick") || clip.ends_with("_axe")) return Weapon{14, 2};
    if (has("saber")) return Weapon{15, 2};
    if (has("sword") || has("magic_wave")) return Weapon{14, 2};
    if (has("knife")) return Weapon{6, 1};
    if (has("nun_") || has("chucks")) return Weapon{4, 0};
    if (has("pistol")) return Weapon{5, 0};
    if (has("rifle") || has("laser")) return Weapon{14, 4};
    if (has("throw")) return Weapon{1.5f, 0};
    return std::nullopt;
}

std::optional<moves::MoveId> move_of(std::string_view clip) {
    for (moves::MoveId m : moves::ALL)
        if (moves::clip(m) == clip) return m;
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------------
// One figure

constexpr int SCALE = 4;      // pixels per rig unit
constexpr int CELL_W = 56;    // rig units
constexpr int CELL_H = 52;
constexpr int ORIGIN_X = 20;  // the fighter's x within its cell
constexpr int FLOOR_Y = 47;   // the floor's row within its cell

const rig::Segment* find(const std::vector<rig::Segment>& segs, std::string_view bone) {
    for (const rig::Segment& s : segs)
        if (s.bone == bone) return &s;
    return nullptr;
}

float floor_offset(const std::vector<rig::Segment>& segs, Floor mode) {
    static const float idle_legs = [] {
        const anim::Pose idle = anim::sample(rig::rig().clips, "idle", 0.0f);
        float a = 0;
        for (const rig::Segment& s : rig::local(idle.angles, {}))
            if (s.bone.starts_with("leg_")) a = std::max({a, s.start.y, s.end.y});
        return a;
    }();
    if (mode == Floor::Air) return idle_legs;
    float a = 0;
    for (const rig::Segment& s : segs)
        if (mode == Floor::Everything || s.bone.starts_with("leg_")) a = std::max({a, s.start.y, s.end.y});
    return a;
}

struct Style {
    bool ghost = false;  // everything pale grey
    std::string_view strike;
};

void draw_figure(Canvas& c, int cx, int cy, const anim::Pose& pose, std::string_view clip, Style style) {
    const std::vector<rig::Segment> segs =
        rig::local_drawn(pose.angles, pose.limb_scales(), pose.shoulder_shifts());
    const float a = floor_offset(segs, floor_of(clip));
    const float g = pose.turn ? -1.0f : 1.0f;
    auto to_px = [&](pose::Vec2 p) {
        return std::pair<float, float>{static_cast<float>(cx) + (static_cast<float>(ORIGIN_X) + g * p.x) * SCALE,
                                       static_cast<float>(cy) +
                                           (static_cast<float>(FLOOR_Y) - (a - p.y) - pose.hip_dy) * SCALE};
    };
    const Rgb ghost{222, 222, 222};
    auto colour = [&](std::string_view bone) -> Rgb {
        if (style.ghost) return ghost;
        if (bone == style.strike) return {220, 30, 30};
        if (bone == "torso" || bone == "head") return {70, 70, 70};
        if (bone.ends_with("_b")) return {30, 50, 140};
        return {110, 160, 235};
    };
    auto bone_line = [&](std::string_view bone, float r) {
        const rig::Segment* s = find(segs, bone);
        if (!s) return;
        const auto [x0, y0] = to_px(s->start);
        const auto [x1, y1] = to_px(s->end);
        c.line(x0, y0, x1, y1, r, colour(bone));
    };
    const float r = 1.5f;
    for (std::string_view b : {"arm_u_b", "arm_l_b", "leg_u_b", "leg_l_b"}) bone_line(b, r);
    bone_line("torso", r + 0.4f);
    if (const rig::Segment* head = find(segs, "head")) {
        const pose::Vec2 mid{head->start.x + 0.55f * (head->end.x - head->start.x),
                             head->start.y + 0.55f * (head->end.y - head->start.y)};
        const auto [hx, hy] = to_px(mid);
        c.ring(hx, hy, 4.5f * SCALE * 0.9f, 2.0f, colour("head"));
        // The face: a dot toward the facing side.
        const auto [nx, ny] = to_px({mid.x + 2.5f, mid.y});
        c.disc(nx, ny, 1.5f, colour("head"));
    }
    for (std::string_view b : {"leg_u_f", "leg_l_f", "arm_u_f", "arm_l_f"}) bone_line(b, r);

    // The held weapon: from the grip at the front hand's angle.
    if (const auto weapon = weapon_of(clip); weapon && !style.ghost) {
        if (const rig::Segment* fore = find(segs, "arm_l_f")) {
            const float world = pose.angle("torso") + pose.angle("arm_u_f") + pose.angle("arm_l_f") +
                                pose.angle("hand_f");
            const float rad = world * pose::DEG_TO_RAD;
            const pose::Vec2 dir{std::sin(rad), std::cos(rad)};
            const pose::Vec2 grip = fore->end;
            const auto [x0, y0] = to_px({grip.x - dir.x * weapon->behind, grip.y - dir.y * weapon->behind});
            const auto [x1, y1] = to_px({grip.x + dir.x * weapon->ahead, grip.y + dir.y * weapon->ahead});
            c.line(x0, y0, x1, y1, 0.9f, {150, 95, 30});
            c.disc(x1, y1, 2.0f, {200, 140, 40});
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// One sheet

constexpr int CW = CELL_W * SCALE;
constexpr int CH = CELL_H * SCALE;

// The frames of a clip drawn into cells from (x0, y0) on, `columns` to a row.
void draw_frames(Canvas& c, int x0_cells, int y0_cells, int columns, const anim::Clip& clip,
                 const std::vector<float>& times) {
    const anim::Clips& clips = rig::rig().clips;
    const std::optional<moves::MoveId> move = move_of(clip.name);
    std::optional<moves::MoveDef> def;
    if (move) def = moves::move_def(*move);
    const bool knife = clip.name.starts_with("knife_");
    auto pose_at = [&](float t) {
        anim::Pose p = anim::sample(clips, clip.name, t);
        if (knife) anim::add_weapon_reach(p, clips, clip.name, t);
        return p;
    };
    const anim::Pose first = pose_at(0.0f);

    for (std::size_t i = 0; i < times.size(); ++i) {
        const int n = static_cast<int>(i);
        const int x0 = (x0_cells + n % columns) * CW;
        const int y0 = (y0_cells + n / columns) * CH;
        const float t = times[i];
        Rgb bg{255, 255, 255};
        bool active = false;
        if (def) {
            if (t >= def->startup + def->active) bg = {232, 238, 248};
            else if (t >= def->startup) {
                bg = {255, 226, 226};
                active = true;
            }
        }
        c.fill(x0, y0, x0 + CW, y0 + CH, bg);
        c.frame_rect(x0, y0, x0 + CW - 1, y0 + CH - 1, {190, 190, 190});
        const int floor_px = y0 + FLOOR_Y * SCALE;
        c.fill(x0 + 2, floor_px, x0 + CW - 2, floor_px + 1, {150, 150, 150});
        c.fill(x0 + ORIGIN_X * SCALE, floor_px, x0 + ORIGIN_X * SCALE + 1, floor_px + 2 * SCALE, {150, 150, 150});
        if (active) {
            const moves::Box& b = def->hitbox;
            c.frame_rect(x0 + static_cast<int>((ORIGIN_X + b.x) * SCALE),
                         floor_px - static_cast<int>((b.y + b.h) * SCALE),
                         x0 + static_cast<int>((ORIGIN_X + b.x + b.w) * SCALE),
                         floor_px - static_cast<int>(b.y * SCALE),
                         {40, 170, 60});
        }
        if (move) draw_figure(c, x0, y0, first, clip.name, {.ghost = true, .strike = {}});
        draw_figure(c, x0, y0, pose_at(t), clip.name,
                    {.ghost = false, .strike = def ? std::string_view(def->strike_bone) : std::string_view{}});
        char label[16];
        std::snprintf(label, sizeof label, t == std::floor(t) ? "%.0f" : "%.2f", static_cast<double>(t));
        text(c, x0 + 4, y0 + 4, label, 2, {90, 90, 90});
    }
}

// A sheet of every whole frame of one clip.
Result<void> draw_sheet(const std::filesystem::path& out, const anim::Clip& clip) {
    const int last = static_cast<int>(std::ceil(clip.length)) - (clip.looped ? 1 : 0);
    std::vector<float> times;
    for (int i = 0; i <= std::max(last, 0); ++i) times.push_back(static_cast<float>(i));
    constexpr int COLUMNS = 6;
    const int rows = (static_cast<int>(times.size()) + COLUMNS - 1) / COLUMNS;
    Canvas c(CW * COLUMNS, CH * rows);
    draw_frames(c, 0, 0, COLUMNS, clip, times);
    return png::write_rgba(out, c.px, c.w, c.h);
}

// A sheet of several clips, each on rows of its own: the clip's keys and the midpoints between them.
Result<void> draw_rows(const std::filesystem::path& out, const std::vector<const anim::Clip*>& list) {
    constexpr int COLUMNS = 7;
    std::vector<std::vector<float>> rows;
    int total_rows = 0;
    for (const anim::Clip* clip : list) {
        std::vector<float> times;
        for (std::size_t i = 0; i < clip->keys.size(); ++i) {
            const float f = clip->keys[i].frame;
            if (i > 0) times.push_back((clip->keys[i - 1].frame + f) * 0.5f);
            times.push_back(f);
        }
        if (times.empty()) times.push_back(0);
        total_rows += (static_cast<int>(times.size()) + COLUMNS - 1) / COLUMNS;
        rows.push_back(std::move(times));
    }
    Canvas c(CW * COLUMNS, CH * total_rows);
    int row = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        draw_frames(c, 0, row, COLUMNS, *list[r], rows[r]);
        const int used = (static_cast<int>(rows[r].size()) + COLUMNS - 1) / COLUMNS;
        c.fill(0, (row + used) * CH - 3, c.w, (row + used) * CH, {60, 60, 60});  // between clips
        row += used;
    }
    return png::write_rgba(out, c.px, c.w, c.h);
}

}  // namespace

// The punch extent table, each row with the move's base hitbox and reach.
void print_reach() {
    std::printf("%-12s %6s %6s   %-22s %s\n", "move", "x", "y", "base box x, y, w, h", "base reach");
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

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: clip_sheet OUTDIR [CLIP...] | clip_sheet --reach\n");
        return 2;
    }
    if (std::string_view(argv[1]) == "--reach") {
        print_reach();
        return 0;
    }
    if (std::string_view(argv[1]) == "--rows") {
        if (argc < 4) {
            std::fprintf(stderr, "usage: clip_sheet --rows OUT.png CLIP...\n");
            return 2;
        }
        std::vector<const anim::Clip*> list;
        for (int i = 3; i < argc; ++i) {
            const anim::Clip* clip = rig::rig().clips.get(argv[i]);
            if (!clip) {
                std::fprintf(stderr, "no clip named \"%s\"\n", argv[i]);
                return 1;
            }
            list.push_back(clip);
        }
        if (auto r = draw_rows(argv[2], list); !r) {
            std::fprintf(stderr, "%s\n", r.error().c_str());
            return 1;
        }
        return 0;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "%s: %s\n", dir.string().c_str(), ec.message().c_str());
        return 1;
    }
    const anim::Clips& clips = rig::rig().clips;
    std::vector<std::string> names;
    for (int i = 2; i < argc; ++i) names.emplace_back(argv[i]);
    if (names.empty())
        for (const auto& [name, clip] : clips.clips) names.push_back(name);
    int failures = 0;
    for (const std::string& name : names) {
        const anim::Clip* clip = clips.get(name);
        if (!clip) {
            std::fprintf(stderr, "no clip named \"%s\"\n", name.c_str());
            ++failures;
            continue;
        }
        const std::filesystem::path out = dir / (name + ".png");
        if (auto r = draw_sheet(out, *clip); !r) {
            std::fprintf(stderr, "%s\n", r.error().c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
