// preview: the preview commands of the developer outputs and their toolkit. The toolkit turns arena
// frames (175 x 90, as `paint::View::render` paints them) into crops (`Crop`: a rectangle of the frame
// enlarged by a whole factor, made opaque over the GIF background), GIF files of such crops (`Gif`),
// sheets of them (`Sheet`), and offers the standing duels in which the previews happen. The commands:
// move and combo previews with the pose sheets of every clip (`run`, `sheets_only`), the ground change
// (`ground_frames`); the weapon, grenade, ki, tricky, glow and gem sheets and the punch reach come with
// their own files.
//
// Everything runs on the command's thread, except that GIF frames are encoded on the shared workers
// (gif::Writer) and the sheets of `run` and `clip_sheets` are encoded and written there (`Saves`), in
// their places of the command's sequence of files (outfile::Sequence); every output is the same on every
// run. Errors are the texts of outfile and of the PNG and GIF writers, without a path.
//
// Index of this header:
//   [SECTION] Toolkit (preview_kit.cpp)
//   [SECTION] Move and combo previews, pose sheets (preview_anim.cpp)
//   [SECTION] Weapon sheets (preview_weapons.cpp)
//   [SECTION] Grenade, tricky and glow sheets (preview_effects.cpp)
//   [SECTION] Gem sheets and ki GIFs (preview_gems.cpp)
//   [SECTION] Punch reach comparison and weight table (preview_reach.cpp)
//   [SECTION] Ground change (preview_ground.cpp)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <future>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/dev/gif.hpp"
#include "app/dev/outfile.hpp"
#include "app/paint/view.hpp"
#include "sim/base/result.hpp"
#include "sim/world/world_state.hpp"

namespace preview {

using Pixels = std::vector<std::uint8_t>;

// =================================================================================================
// [SECTION] Toolkit (preview_kit.cpp)
// =================================================================================================

// The GIF background, behind every crop: opaque (32, 36, 40), as 0xAABBGGRR.
inline constexpr std::uint32_t GIF_BG = 0xFF282420u;
// The sampling factor of the NeuQuant palettes of the preview GIFs.
inline constexpr int GIF_SAMPLE = 10;

// A rectangle of a source frame (it may reach outside it) and its whole enlargement (at least 1).
struct Crop {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t scale = 1;

    std::int32_t out_width() const { return width * scale; }
    std::int32_t out_height() const { return height * scale; }
};

// A number 0..255 from text: blanks around it ignored, a leading '+' allowed; none otherwise.
std::optional<std::uint8_t> parse_u8(std::string_view text);
// The same for an environment variable (unset or unreadable: none).
std::optional<std::uint8_t> env_u8(const char* name);

// The crop of a W x H frame, opaque over the GIF background; outside the frame the background.
Pixels crop_frame_wh(std::span<const std::uint8_t> frame, const Crop& crop, std::int32_t w, std::int32_t h);
// Nearest-neighbour enlargement, every byte copied (alpha too); a factor of 0 counts as 1.
Pixels scale_px(std::span<const std::uint8_t> pixels, std::size_t width, std::size_t height, std::size_t factor);
// Every pixel made opaque over the GIF background.
Pixels opaque(std::span<const std::uint8_t> pixels);
// Writes an 8-bit RGBA PNG of width x height pixels.
Result<void> save_png(const std::filesystem::path& path, std::span<const std::uint8_t> pixels, std::uint32_t width,
                      std::uint32_t height);

// The arena frame of a world as the previews show it: no menu, nothing hovered, finished.
Pixels arena_frame(paint::View& view, const world::World& w);

// A GIF of crops of arena frames.
class Gif {
public:
    // Creates the file with a screen of the crop's size; the I/O error text on failure.
    static Result<Gif> create(const std::filesystem::path& path, const Crop& crop);
    // Adds the crop of a 175 x 90 frame, shown for `delay` hundredths of a second.
    Result<void> push(std::span<const std::uint8_t> frame, std::uint16_t delay);
    // Adds a crop already made at scale 1 (crop width x height, opaque).
    Result<void> push_crop(Pixels crop, std::uint16_t delay);
    // Writes the trailer and closes the file; the first write failure of the file.
    Result<void> close();
    const Crop& crop() const { return crop_; }
    std::size_t frames() const { return writer_.frames(); }

private:
    Gif(gif::Writer w, const Crop& c) : writer_(std::move(w)), crop_(c) {}
    gif::Writer writer_;
    Crop crop_;
};

// Crops gathered into one PNG grid: cells in rows of `cols`, each followed by a 2-pixel white strip on
// its right and below. The cells are kept as opaque crops at scale 1 (crop width x height) and enlarged
// when the sheet is composed.
struct Sheet {
    std::vector<Pixels> cells;
    Crop crop;
    std::int32_t cols = 1;

    // Adds the crop of a 175 x 90 frame.
    void add(std::span<const std::uint8_t> frame);
    // Adds a crop already made at scale 1 (crop width x height, opaque).
    void add_crop(Pixels crop);
    // The sheet's size and pixels.
    std::uint32_t width() const;
    std::uint32_t height() const;
    Pixels compose() const;
    // The PNG file's bytes.
    Result<std::vector<std::uint8_t>> encode() const;
    Result<void> save(const std::filesystem::path& path) const;
};

// Files encoded and written on the shared workers while the command goes on (sheets, PNG files), each
// in its place of the command's sequence of files (outfile::Sequence): they come out in the order they
// were started, among the files the command writes itself, and the first failure ends the sequence.
// Destroying it waits for what still runs.
class Saves {
public:
    explicit Saves(outfile::Sequence& files) : files_(files) {}
    Saves(const Saves&) = delete;
    Saves& operator=(const Saves&) = delete;
    ~Saves();
    void start_sheet(Sheet sheet, std::filesystem::path path);
    void start_png(Pixels pixels, std::uint32_t width, std::uint32_t height, std::filesystem::path path);
    // Waits until at most `running` writes are left; the sequence's first failure, if any.
    Result<void> settle(std::size_t running);

private:
    outfile::Sequence& files_;
    std::deque<std::future<void>> pending_;
};

// Frames of 460 x 470 in `cols` columns, 4 pixels apart, on (16, 18, 20).
inline constexpr std::int32_t GRID_CELL_W = 460;
inline constexpr std::int32_t GRID_CELL_H = 470;
Pixels grid(std::span<const Pixels> frames, std::int32_t cols, std::int32_t& width, std::int32_t& height);

// One step of the world recorded as one GIF frame (delay 3) and one sheet cell.
Result<void> step(paint::View& view, world::World& w, Gif& gif, Sheet& sheet);

// A sparring duel (seed 5): the player at x 60 facing right, the partner `gap` further facing left,
// both held idle, 14 steps taken.
world::World duel(float gap);
// `duel`, then the attacker (0 or 1) at x 30 facing right and the other `gap` further facing left; the
// attacker knows every combo; everyone has 50000 hp.
world::World ki_duel(float gap, std::size_t attacker);

// "fight.gif": 720 frames of a stage-6 fight.
Result<void> fight(paint::View& view, const std::filesystem::path& dir);
// "stance.gif" and "stance.png": the player standing and walking up to and away from its foe.
Result<void> stance(paint::View& view, const std::filesystem::path& dir);

// =================================================================================================
// [SECTION] Move and combo previews, pose sheets (preview_anim.cpp)
// =================================================================================================

// The crop of the move and combo previews, and the scales of their GIFs and sheets.
inline constexpr Crop PREVIEW_CROP = {40, 32, 72, 54, 1};
inline constexpr std::int32_t PREVIEW_GIF_SCALE = 6;
inline constexpr std::int32_t PREVIEW_SHEET_SCALE = 4;
// A recording stops after this many steps whatever happens.
inline constexpr std::uint32_t MAX_STRING_STEPS = 400;
// A pose sheet takes at most this many sample times from TAVVIK_FRAMES (128 rows of cells, a sheet of
// 112 MiB while it is drawn); a longer list is refused.
inline constexpr std::size_t MAX_FRAME_TIMES = 512;

// The slug of a combo name: ASCII letters lower-cased, digits kept, spaces and hyphens one '_', the
// rest dropped, no '_' at either end.
std::string slug(std::string_view name);
// "07_boxers_four": the combo's number (from 1) with at least two digits, '_', its slug.
std::string combo_preview_name(std::size_t number, std::string_view name);
// The sample times of a clip of `length` frames: every 2 frames up to 24, else every 3; at most 18.
std::vector<float> default_times(float length);
// The numbers of a comma-separated list (pieces trimmed; pieces that are no finite number skipped).
std::vector<float> parse_times(std::string_view text);
// The sample times of TAVVIK_FRAMES (empty when it is unset or lists no number); refused when it lists
// more than MAX_FRAME_TIMES.
Result<std::vector<float>> frame_times();
// Whether a name can be used as one file name in a folder: not empty, no path separator, drive or
// control character, not "." or "..".
bool file_name_ok(std::string_view name);

// `--anim`: every move and previewed combo as a GIF and a sheet with a report, the stance and fight
// animations, and the pose sheets of every clip in dir/sheets.
Result<void> run(paint::View& view, const std::filesystem::path& dir);
// Drives fighter 0 through `moves` as one chain, one recorded step at a time; the hits its side landed.
Result<std::uint64_t> run_string(paint::View& view, world::World& w, std::span<const moves::MoveId> moves, Gif& gif,
                                 Sheet& sheet, std::uint32_t tail);
// `--anim-sheets`: the pose sheets of every clip, straight into dir.
Result<void> sheets_only(paint::View& view, const std::filesystem::path& dir);
// One pose sheet per clip of the painter's clips (TAVVIK_CLIP, TAVVIK_FRAMES) into `dir`.
Result<void> clip_sheets(paint::View& view, const std::filesystem::path& dir);
// The pose sheet of a clip for the male player: 960 wide, a 240 x 228 cell per time, 4 to a row.
Result<void> pose_sheet(paint::View& view, const std::filesystem::path& path, std::string_view clip,
                        std::span<const float> times);
Result<Pixels> pose_sheet_pixels(paint::View& view, std::string_view clip, std::span<const float> times);

// =================================================================================================
// [SECTION] Weapon sheets (preview_weapons.cpp)
// =================================================================================================

// A pose of a facing sheet: a clip at a time, with the move in progress (none for stances).
struct FacingPose {
    std::string_view clip;
    float time = 0.0f;
    std::optional<moves::MoveId> move;
};

// `--weapon-frames`: the weapon sheets, the halberd facing both ways, the two-hand grips and a spear
// throw, each announced on standard output.
Result<void> weapon_frames(paint::View& view, const std::filesystem::path& dir);
// Two rows of cells (84 x 68, facing right, then left) of the male player holding `kind` in each pose,
// enlarged 6 times.
Result<void> facing_sheet(paint::View& view, const std::filesystem::path& path, items::ItemKind kind,
                          std::span<const FacingPose> poses);
Result<void> halberd_facing(paint::View& view, const std::filesystem::path& dir);
Result<void> two_hand_grips(paint::View& view, const std::filesystem::path& dir);
Result<void> spear_throw(paint::View& view, const std::filesystem::path& dir);

// =================================================================================================
// [SECTION] Grenade, tricky and glow sheets (preview_effects.cpp)
// =================================================================================================

// `--grenade-frames`: a grenade thrown into three standing enemies; fails when it never goes off.
Result<void> grenade_frames(paint::View& view, const std::filesystem::path& dir);
// `--tricky-sheets`: one enemy type in fixed poses and running a fixed chain of moves.
Result<void> tricky_frames(paint::View& view, const std::filesystem::path& dir);
// `--glow-sheets`: the player's glow outline in four moves (held at full strength when
// TAVVIK_GLOW_HOLD is "1" after trimming).
Result<void> glow_frames(paint::View& view, const std::filesystem::path& dir);
// Whether a TAVVIK_GLOW_HOLD value turns the hold on.
bool glow_hold(const std::optional<std::string>& value);

// =================================================================================================
// [SECTION] Gem sheets and ki GIFs (preview_gems.cpp)
// =================================================================================================

// `--gem-sheets`: the coin kinds and value splits, the kind table and the coin piles of four stages.
Result<void> gem_frames(paint::View& view, const std::filesystem::path& dir);
// `--ki-gifs`: the ki moves and combos of both sides, then the ki blast still.
Result<void> ki_frames(paint::View& view, const std::filesystem::path& dir);
Result<void> ki_blast_still(paint::View& view, const std::filesystem::path& dir);
// The chart of the coin kinds and of how the test values split (431 x 116, unenlarged).
Pixels split_chart(const paint::View& view);
// The table of the 21 coin kinds with their names (392 x 168).
Pixels kind_table(const paint::View& view);

// =================================================================================================
// [SECTION] Punch reach comparison and weight table (preview_reach.cpp)
// =================================================================================================

// `--punch-reach` (w clear) and `--punch-reach-w` (w set): a one-two painted two ways, tick by tick.
Result<void> punch_reach_run(paint::View& view, const std::filesystem::path& dir, bool w);
// The table "w2-tabel.txt" of `--punch-reach-w`, also printed.
Result<void> punch_weights(paint::View& view, const std::filesystem::path& dir);
// A labelled close-up: a band of 11 x scale rows with the label, then the crop of the frame.
Pixels reach_cell(std::span<const std::uint8_t> frame, const Crop& crop, std::string_view label);
// A one-pixel outline of a rectangle (arena units, y up) in a 175 x 90 frame, colour 0xAABBGGRR.
void box_outline(std::span<std::uint8_t> frame, float x, float y, float width, float height, std::uint32_t colour);
// The arena column of the rightmost drawn pixel of fighter 0's figure.
std::int32_t fist_x(paint::View& view, const world::World& w);

// =================================================================================================
// [SECTION] Ground change (preview_ground.cpp)
// =================================================================================================

// The frames at which `ground_frames` takes a still.
inline constexpr std::array<std::uint32_t, 12> GROUND_STILLS = {0, 15, 30, 45, 60, 75, 90, 105, 119, 120, 135, 150};

// `--ground-sheets`: stills of the window while the ground set changes (TAVVIK_GROUND_FROM,
// TAVVIK_GROUND_TO), "swap_NNN.png" and the sheet "swap.png". Makes `dir` first.
Result<void> ground_frames(paint::View& view, const std::filesystem::path& dir);
// The world of the ground change, ready for its first still.
world::World ground_world(std::optional<std::uint8_t> from, std::optional<std::uint8_t> to);

}  // namespace preview
