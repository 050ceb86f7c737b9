// preview (gems and ki): `--gem-sheets` charts the coin kinds and how values split into coin pieces,
// tabulates the 21 kinds and shows the coin piles of defeated enemies on four stages; `--ki-gifs`
// records the ki moves and combos from both sides and marks where a ki blast meets its target.
#include <cmath>
#include <cstdio>
#include <string>

#include "app/assets/font.hpp"
#include "app/dev/outfile.hpp"
#include "app/dev/preview.hpp"
#include "app/dev/scenes.hpp"
#include "app/paint/paint.hpp"
#include "sim/anim/rig.hpp"
#include "sim/catalog/combos.hpp"
#include "sim/profile/economy.hpp"

namespace preview {

using moves::MoveId;
using money::u128;
using world::World;

namespace {

// Colours are packed with the first pixel byte in the lowest bits, as the marker code in
// ki_blast_still unpacks them: 0xFF3C3CFF becomes the bytes 255, 60, 60, 255.
constexpr std::uint32_t LABEL = 0xFFC8C8C8u;
constexpr std::uint32_t SPLIT_EXACT = 0xFF96DC96u;
constexpr std::uint32_t SPLIT_SHORT = 0xFF60C4F0u;
constexpr std::uint32_t HEIGHT_MARK = 0xFF3C3CFFu;
constexpr std::uint32_t TORSO_MARK = 0xFF5AFF3Cu;

constexpr std::array<std::string_view, 21> KIND_NAMES = {
    "bronze",  "silver",     "gold",      "amethyst", "opal",       "sapphire", "emerald",
    "ruby",    "diamond",    "citrine",   "aquamarine", "garnet",   "topaz",    "tourmaline",
    "peridot", "tanzanite",  "amber",     "morganite", "iolite",    "heliodor", "alexandrite",
};
// The names are looked up by kind index, so a change in the number of kinds stops the build here.
// Add the name along with the new size: an array made longer without one would compile with an
// empty last label.
static_assert(KIND_NAMES.size() == economy::DENOM_COUNT);

void say(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Fills the canvas with an opaque dark grey, so stamp can skip transparent sprite pixels and leave
// the background showing.
Pixels canvas_of(std::int32_t w, std::int32_t h) {
    Pixels px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = 32;
        px[i + 1] = 36;
        px[i + 2] = 40;
        px[i + 3] = 255;
    }
    return px;
}

// The sheet frame that the charts show of a coin kind: the second frame (the only one when there is one).
const art::Image* coin_sprite(const paint::View& view, std::size_t kind) {
    // An unknown kind or one without frames gives a null pointer, which stamp accepts and draws as
    // nothing. The pointer refers into the view's assets, so it must not outlive them.
    if (kind >= view.assets.coins.size()) return nullptr;
    const std::vector<art::Image>& frames = view.assets.coins[kind].frames;
    if (frames.empty()) return nullptr;
    return &frames[std::min<std::size_t>(1, frames.size() - 1)];
}

// The sprite's visible pixels copied opaque, each as a scale x scale block, at (x, y).
void stamp(Pixels& px, std::int32_t width, std::int32_t height, const art::Image* sprite, std::int32_t x,
           std::int32_t y, std::int32_t scale = 1) {
    if (!sprite) return;
    for (std::int32_t sy = 0; sy < sprite->height; ++sy)
        for (std::int32_t sx = 0; sx < sprite->width; ++sx) {
            const std::uint8_t* s = &sprite->pixels[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(sprite->width) +
                                                     static_cast<std::size_t>(sx)) * 4];
            // Only fully transparent pixels are left out; a half-transparent one is written with
            // alpha 255 and its colour unblended.
            if (s[3] == 0) continue;
            // One sprite pixel fills a square: at scale 8, sprite column 2 covers canvas columns x
            // + 16 to x + 23.
            for (std::int32_t by = 0; by < scale; ++by)
                for (std::int32_t bx = 0; bx < scale; ++bx) {
                    const std::int32_t px_ = x + sx * scale + bx, py = y + sy * scale + by;
                    // Clipping is done per target pixel, so a sprite may hang over an edge or lie
                    // wholly outside. split_chart needs this for long rows of pieces.
                    if (px_ < 0 || py < 0 || px_ >= width || py >= height) continue;
                    std::uint8_t* d = &px[(static_cast<std::size_t>(py) * static_cast<std::size_t>(width) + static_cast<std::size_t>(px_)) * 4];
                    d[0] = s[0];
                    d[1] = s[1];
                    d[2] = s[2];
                    d[3] = 255;
                }
        }
}

void text(Pixels& px, std::int32_t width, std::int32_t height, std::int32_t x, std::int32_t y, const std::string& t,
          std::uint32_t colour) {
    font::draw(px, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), x, y, t, colour);
}

}  // namespace

// =================================================================================================
// Gems
// =================================================================================================

Pixels split_chart(const paint::View& view) {
    constexpr std::int32_t W = 431, H = 116;
    Pixels px = canvas_of(W, H);
    text(px, W, H, 2, 0, "kinds", LABEL);
    // The top row shows one coin of each kind, 15 pixels apart: kind 0 at x 112 and kind 20 at x
    // 412.
    for (std::size_t i = 0; i < economy::DENOM_COUNT; ++i) stamp(px, W, H, coin_sprite(view, i), 112 + 15 * static_cast<std::int32_t>(i), 2);
    // The list ends with the last denomination and the largest drop, so the split is also shown at
    // the upper end of its range.
    const std::array<u128, 12> values = {7,           37,           187,         1234,       99999,
                                         1234567,     80000000,     1000000000,  40000000000ull, 468750000000ull,
                                         economy::COIN_DENOMS[economy::DENOM_COUNT - 1], economy::MAX_DROP};
    for (std::size_t r = 0; r < values.size(); ++r) {
        const u128 v = values[r];
        const std::vector<u128> pieces = economy::coin_pieces(v);
        u128 sum = 0;
        bool exact = true;
        for (const u128 p : pieces) {
            if (sum > ~u128{0} - p) exact = false;  // the sum would overflow: it cannot be v
            sum += p;
        }
        // Once an overflow was found the result stays false, even if the wrapped sum happens to
        // equal v.
        exact = exact && sum == v;
        const std::int32_t row = static_cast<std::int32_t>(r);
        // The label gives the value and its number of pieces; its colour tells whether the pieces
        // add up to exactly that value.
        text(px, W, H, 2, 8 + 8 * row, paint::short_price(v) + " " + std::to_string(pieces.size()),
             exact ? SPLIT_EXACT : SPLIT_SHORT);
        // Pieces are 5 pixels apart, so wider sprites overlap with the later one on top. Piece 63
        // starts at x 427 and piece 64 at 432, beyond the 431 wide canvas, so from there on just
        // the count in the label tells of them.
        for (std::size_t k = 0; k < pieces.size(); ++k)
            stamp(px, W, H, coin_sprite(view, economy::denom_index(pieces[k])), 112 + 5 * static_cast<std::int32_t>(k),
                  10 + 8 * row);
    }
    return px;
}

Pixels kind_table(const paint::View& view) {
    constexpr std::int32_t W = 392, H = 168, CELL = 56;
    Pixels px = canvas_of(W, H);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(economy::DENOM_COUNT); ++i) {
        // Seven columns and three rows of 56 pixel cells fill the 392 by 168 canvas: kind 9 lands
        // in column 2, row 1, with its corner at (112, 56).
        const std::int32_t col = i % 7, row = i / 7;
        const art::Image* sprite = coin_sprite(view, static_cast<std::size_t>(i));
        // The sprite is enlarged 8 times and centred across its cell: one 5 pixels wide covers 40
        // of the 56 and starts 8 in.
        if (sprite) stamp(px, W, H, sprite, CELL * col + (CELL - 8 * sprite->width) / 2, CELL * row + 4, 8);
        // The first three kinds carry a bare name and the rest are numbered from 1, so index 3
        // reads "1 amethyst" and index 20 reads "18 alexandrite".
        const std::string label =
            i < 3 ? std::string(KIND_NAMES[static_cast<std::size_t>(i)]) : std::to_string(i - 2) + " " + std::string(KIND_NAMES[static_cast<std::size_t>(i)]);
        const std::int32_t d = font::width(label) - 1;
        text(px, W, H, CELL * col + (CELL - d) / 2, CELL * row + 46, label, LABEL);
    }
    return px;
}

Result<void> gem_frames(paint::View& view, const std::filesystem::path& dir) {
    TRY_VOID(outfile::make_dirs(dir));
    // The saved size has to match the scaled chart: 431 and 116 times 5 are 2155 and 580. A change
    // to W or H in split_chart must be carried over here.
    TRY_VOID(save_png(dir / "gems.png", scale_px(split_chart(view), 431, 116, 5), 2155, 580));
    TRY_VOID(save_png(dir / "tiers-dump.png", kind_table(view), 392, 168));
    for (const std::uint32_t stage : {1u, 60u, 170u, 300u}) {
        World w = World::at_stage(5, scenes::plain_profile(1), stage);
        scenes::force_all(w, scenes::idle_input());
        w.fighters[0].x = 30.0f;
        // The loop starts at 1 to spare the player, who waits at x 30. The enemies are gathered at
        // x 140 with no health left, so their coins fall in one place, away from the player.
        for (std::size_t i = 1; i < w.fighters.size(); ++i) {
            w.fighters[i].x = 140.0f;
            w.fighters[i].hp = 0.0f;
        }
        // These steps let the defeats play out and the coins drop before the picture is taken.
        scenes::steps(w, 140);
        const paint::Frame frame = view.render_window(w, paint::PAGE_NONE, std::nullopt, false);
        TRY_VOID(save_png(dir / ("pile_" + std::to_string(stage) + ".png"),
                          crop_frame_wh(frame.pixels, Crop{0, 0, paint::WINDOW_W, paint::WINDOW_H, 3}, paint::WINDOW_W,
                                        paint::WINDOW_H),
                          3 * paint::WINDOW_W, 3 * paint::WINDOW_H));
        say("stage " + std::to_string(stage) + ": " + std::to_string(w.coins.size()) + " pieces, carry " +
            money::to_string(w.drop_carry));
    }
    return {};
}

// =================================================================================================
// Ki
// =================================================================================================

namespace {

std::string move_list(std::span<const MoveId> list) {
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out += ", ";
        out += moves::name(list[i]);
    }
    return out + "]";
}

Result<void> ki_case(paint::View& view, const std::filesystem::path& dir, const std::string& name,
                     std::span<const MoveId> list, float gap, std::size_t attacker, const char* side) {
    World w = ki_duel(gap, attacker);
    // The attacker is index 0 or 1, so two fighters must exist before either is looked up.
    if (w.fighters.size() < 2) return fail("the duel has no second fighter");
    Gif gif = TRY(Gif::create(dir / (name + "_" + side + ".gif"), Crop{0, 16, 175, 70, 4}));
    Sheet sheet{{}, Crop{0, 16, 175, 70, 2}, 4};
    // Counts the moves begun so far, and so is also the index of the next one to ask for. It lives
    // outside the lambda because the summary line reports it.
    std::size_t k = 0;
    Result<void> r = [&]() -> Result<void> {
        std::size_t quiet = 0;
        for (std::uint32_t i = 0; i < 400; ++i) {
            const fighter::Fighter& a = w.fighters[attacker];
            std::optional<MoveId> m;
            if (a.state == fighter::FighterState::Attack) {
                const moves::MoveDef def = rig::move_def(static_cast<MoveId>(a.state_arg));
                // The same rule as next_link in preview_effects.cpp: within the cancel window, a
                // move links on with state_flag 1 or when it hops back.
                if (k < list.size() && moves::in_cancel_window(def, a.frame) && (a.state_flag == 1 || def.hop_back > 0.0f))
                    m = list[k];
            } else if (k == 0 && i >= 7 && !list.empty()) {
                m = list[0];
            }
            w.forced[attacker] = m ? scenes::move_input(*m) : scenes::idle_input();
            // The serial is copied before the step, since the reference would show the new value
            // afterwards. A difference means another move began, even one with the same id.
            const std::uint32_t before = a.attack_serial;
            (void)w.step();
            if (w.fighters[attacker].attack_serial != before) ++k;
            const Pixels frame = arena_frame(view, w);
            TRY_VOID(gif.push(frame, 3));
            if (i % 4 == 0) sheet.add(frame);
            // The counter goes up only when the moves have begun, the attacker is out of its
            // attack and no shot is in flight, because the tests before it short-circuit. It is
            // never reset, so the 25 closing steps need not be consecutive.
            if (k >= list.size() && w.fighters[attacker].state != fighter::FighterState::Attack && w.shots.empty() &&
                ++quiet == 25)
                break;
        }
        return {};
    }();
    // Closed before the recording result is looked at, so the file is finished off even when a
    // frame could not be pushed.
    Result<void> closed = gif.close();
    TRY_VOID(r);
    TRY_VOID(closed);
    TRY_VOID(sheet.save(dir / (name + "_" + side + "_sheet.png")));
    // Hits are kept per side, not per fighter, and the cap keeps the index to the first two
    // entries.
    const std::uint32_t hits = w.hits[std::min<std::size_t>(w.fighters[attacker].side, 1)];
    say(name + " " + side + ": " + std::to_string(k) + "/" + std::to_string(list.size()) + " moves, " +
        std::to_string(hits) + " hits " + move_list(list));
    return {};
}

}  // namespace

Result<void> ki_frames(paint::View& view, const std::filesystem::path& dir) {
    TRY_VOID(outfile::make_dirs(dir));
    const std::span<const combos::ComboDef> catalog = combos::catalog();
    std::vector<std::vector<MoveId>> named;
    // The order matters: the case table below picks these combos by position, with named[0] for
    // Spirit Orb, named[1] for Ki Barrage and named[2] for Hamekameha.
    for (const char* name : {"Spirit Orb", "Ki Barrage", "Hamekameha"}) {
        const std::optional<std::size_t> at = combos::index_of(name);
        // A combo missing from the catalogue ends the run before anything is recorded, with its
        // name as the error.
        if (!at || *at >= catalog.size()) return fail(name);
        named.push_back(catalog[*at].moves);
    }
    struct Case {
        const char* name;
        std::vector<MoveId> moves;
        float gap;
    };
    // The single ki moves and the two long combos start 70 to 80 apart, while the Spirit Orb combo
    // starts at 16.
    const std::vector<Case> cases = {{"ki_bomb", {MoveId::KiBomb}, 70.0f},
                                     {"spirit_orb_combo", named[0], 16.0f},
                                     {"ki_blast", {MoveId::KiBlast}, 70.0f},
                                     {"ki_barrage", named[1], 80.0f},
                                     {"hamekameha", named[2], 75.0f}};
    // Each case is recorded twice, with fighter 0 and then fighter 1 attacking, which makes ten
    // recordings. The first failure ends the run.
    for (const Case& c : cases)
        for (const auto& [attacker, side] : {std::pair<std::size_t, const char*>{0, "player"}, {1, "enemy"}})
            TRY_VOID(ki_case(view, dir, c.name, c.moves, c.gap, attacker, side));
    return ki_blast_still(view, dir);
}

Result<void> ki_blast_still(paint::View& view, const std::filesystem::path& dir) {
    World w = ki_duel(60.0f, 0);
    if (w.fighters.size() < 2) return fail("the duel has no second fighter");
    w.forced[0] = scenes::move_input(MoveId::KiBlast);
    (void)w.step();
    // The move is asked for during a single step, so one blast is fired and the player then stands
    // idle.
    w.forced[0] = scenes::idle_input();
    std::optional<Pixels> kept;
    for (int i = 0; i < 60; ++i) {
        const std::uint32_t h = w.hits[0];
        // The frame is drawn before the step, so when the hit count rises the kept picture is the
        // last one before the hit, with the blast still on its way in.
        Pixels frame = arena_frame(view, w);
        (void)w.step();
        if (w.hits[0] > h) {
            kept = std::move(frame);
            break;
        }
    }
    if (!kept) return fail("the ki blast never landed");
    const fighter::Fighter& e = w.fighters[1];
    const std::int32_t x0 = static_cast<std::int32_t>(e.x);
    const auto mark = [&](std::int64_t row, std::uint32_t colour) {
        // Rows and columns off the arena are skipped, as a target near an edge would otherwise put
        // the write outside the pixel buffer.
        if (row < 0 || row >= paint::ARENA_H) return;
        // The mark is a short bar four pixels wide, 8 to 11 right of the enemy's x, so it sits
        // beside the figure's middle and not on it.
        for (std::int32_t x = x0 + 8; x <= x0 + 11; ++x) {
            if (x < 0 || x >= paint::ARENA_W) continue;
            std::uint8_t* p = &(*kept)[(static_cast<std::size_t>(row) * paint::ARENA_W + static_cast<std::size_t>(x)) * 4];
            p[0] = static_cast<std::uint8_t>(colour);
            p[1] = static_cast<std::uint8_t>(colour >> 8);
            p[2] = static_cast<std::uint8_t>(colour >> 16);
            p[3] = static_cast<std::uint8_t>(colour >> 24);
        }
    };
    // Heights grow upwards and rows downwards, with row 89 the lowest of the 90: an enemy at
    // height 0 gets this mark on row 76.
    mark(89 - paint::nearest(e.y + 13.0f), HEIGHT_MARK);
    // Drawn second, so the torso colour wins if both marks fall on one row.
    mark(89 - paint::nearest(fighter::torso(e).y), TORSO_MARK);
    // The crop starts 40 left of the enemy and is 56 wide, leaving most of the room on the side
    // the blast comes from. The marks appear at columns 48 to 51 before the scale of 8.
    return save_png(dir / "ki_blast_torso.png", crop_frame_wh(*kept, Crop{x0 - 40, 44, 56, 42, 8}, 175, 90), 448, 336);
}

}  // namespace preview
