// art: the program's pictures and the asset tree they come from.
//
// `Image` is the common currency of the asset records and the painter: 8-bit RGBA pixels, straight
// alpha, row-major from the top-left corner. `read_rgba` reads one PNG file into an image (through the
// `png` reader) and `crop` cuts rectangles out of images.
//
// On top of these, the readers of the asset tree: character layouts and the sprites cut along them,
// character folders and the characters dressed in a player's head, tile sets, coin sheets, flags, the
// single interface and potion images, and item art. `load` reads the whole tree in a fixed order into one
// `Assets` value, stopping at the first fault with one line of text; `assets_dir` finds the tree.
// Every reader is a free function without state; nothing here refers to files once it has returned.
//
// Files: art.cpp (images), art_characters.cpp (layouts, sprites, characters, the character pass),
// art_tiles.cpp (tile sets), art_items.cpp (item art), art_load.cpp (the folder, the skeleton, coins,
// flags, single images and the load order).
//
// NOTE: the glyph file and the language catalogs of the tree are installed by their own modules; `load`
// hands them their files at its steps 6 and 7 and keeps nothing of them.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/anim/anim.hpp"
#include "sim/base/disk.hpp"
#include "sim/anim/rig.hpp"
#include "sim/base/flat_map.hpp"
#include "sim/base/result.hpp"
#include "sim/tables/items.hpp"
#include "sim/profile/profile.hpp"

namespace art {

// ---------------------------------------------------------------------------------------------------
// Images

// An RGBA picture; pixel (x, y) starts at byte (y * width + x) * 4.
struct Image {
    std::vector<std::uint8_t> pixels;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool operator==(const Image&) const = default;
};

// Reads one PNG file as 8-bit RGBA. RGB files come out fully opaque (a transparency chunk is ignored);
// RGBA files come out byte for byte. Other colour types and 16-bit samples are refused.
// Messages: "{path}: {system text}" when the file cannot be opened, the PNG reader's text alone when it
// fails, "unsupported png color {name} in {path}", "unsupported png bit depth 16 in {path}".
Result<Image> read_rgba(const std::filesystem::path& path);

// Cuts the w x h rectangle at (x, y) out of `image`; fails with "crop {x},{y} {w}x{h} outside {W}x{H}"
// unless the rectangle lies inside (a negative w or h never does). A zero w or h gives an empty image.
Result<Image> crop(const Image& image, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);

// A path as UTF-8 text for messages and map keys; what is not valid Unicode becomes U+FFFD.
using disk::path_text;

using Point = pose::IPoint;
using Rect = rig::Rect;
// A span of columns x0..x1 on one row.
using Span = std::pair<std::int32_t, std::int32_t>;
// A pivot name and a pixel count: the last pixels of a part toward that pivot are a piece of their own.
using Tip = std::pair<std::string, std::int32_t>;

// ---------------------------------------------------------------------------------------------------
// Skeleton (the application's reading of characters/skeleton.nota)

// One bone: the kinematics' record, with how the painter draws it.
struct BoneDef : rig::Bone {
    std::uint8_t shade = 100;  // percent of the sprite's red, green and blue (back-layer limbs are darker)
    bool optional = false;     // skipped for a character without a sprite for its part
    friend bool operator==(const BoneDef&, const BoneDef&) = default;
};

struct Skeleton {
    std::vector<BoneDef> bones;           // file order
    std::vector<std::string> draw_order;  // bone ids, the first drawn first
};

// Reads a skeleton text (`rest`, `bones`, `draw_order` required; `rest` is checked, not kept). The error
// is the notation reader's text alone.
Result<Skeleton> parse_skeleton(std::string_view text);

// ---------------------------------------------------------------------------------------------------
// Layouts, sprites and characters

// One part of a layout: the kinematics' record, with the tip piece the painter cuts off.
struct PartDef : rig::Part {
    std::optional<Tip> tip;
    friend bool operator==(const PartDef&, const PartDef&) = default;
};

// A limb layout file: the atlas size it was drawn for and its parts in order.
struct LayoutFile {
    std::pair<std::int32_t, std::int32_t> atlas_size;
    std::vector<PartDef> parts;
};

// A character folder's character.nota. File names are relative to the folder.
struct CharacterFile {
    std::string id;
    std::string layout;
    std::optional<std::string> atlas;
    std::map<std::string, std::string> parts;      // without an atlas: part id -> its own image
    std::map<std::string, std::string> overrides;  // with an atlas: part id -> a replacement image
    std::int32_t lying_sink = 0;
};

// One body part ready to draw: its pixels (its rectangle's size) and its pivots relative to them.
struct Sprite {
    Image image;
    flat_map::FlatMap<Point> pivots;
    std::optional<Tip> tip;
    bool operator==(const Sprite&) const = default;
};

struct Character {
    std::string id;
    flat_map::FlatMap<Sprite> sprites;  // by part id
    std::int32_t lying_sink = 0;        // at least 0
    bool operator==(const Character&) const = default;
};

// Reads a layout file. Messages: "{path}: {system text}", "{path}: {reader's text}".
Result<LayoutFile> load_layout(const std::filesystem::path& path);

// Reads a character.nota text (the reader's text alone on failure).
Result<CharacterFile> parse_character(std::string_view text);

// A sprite from a part's cut pixels, `x` and `y` being the part's atlas position. Fails with
// "pivot {name} ({x}, {y}) outside {part} ({w}x{h})" for a pivot off the image.
Result<Sprite> sprite_from(Image image, const PartDef& part, std::int32_t x, std::int32_t y);

// A character cut out of an atlas along `parts` (no overrides); lying_sink below 1 counts as 0.
// Fails with the crop or the pivot message of the first part that does not fit.
Result<Character> character_from_atlas(const std::string& id, const Image& atlas, const std::vector<PartDef>& parts,
                                       std::int32_t lying_sink);

// `body` wearing the head sprite and lying sink of `head`, under the id "{body}@{head}".
Character dress(const Character& body, const Character& head);

// Every character folder under root/characters, by folder name, plus each plain character dressed in
// the heads of player_male and player_female (keys "{folder}@player_male" ...). The first fault ends it.
Result<std::map<std::string, Character, std::less<>>> load_characters(const std::filesystem::path& root);

// ---------------------------------------------------------------------------------------------------
// Tile sets

// Where the pieces of one tile set lie in its image.
struct TileRect {
    std::string file;  // the base image in root/tiles
    Rect left;
    Rect mid;
    std::optional<Rect> mid_b;
    Rect right;
    std::int32_t surface_row = 0;
};

struct TilesFile {
    TileRect platform;
    TileRect ground;
};

struct TileSet {
    Image left;
    Image mid;
    std::optional<Image> mid_b;
    Image right;
    std::int32_t surface_row = 0;
    bool operator==(const TileSet&) const = default;
};

// Reads root/tiles/tiles.nota. Messages: "{path}: {system text}", "{path}: {reader's text}".
Result<TilesFile> load_tiles_def(const std::filesystem::path& root);
// Cuts left, mid, mid_b and right out of `image`; the first crop that fails is reported.
Result<TileSet> tile_set_from(const Image& image, const TileRect& rect);
// Reads root/tiles/{file} and cuts it.
Result<TileSet> load_tiles(const std::filesystem::path& root, const TileRect& rect);
// The base set and its numbered variants ({file without .png}-2.png, -3.png ... up to the first gap),
// all cut alike. A variant of another size fails with
// "{variant} is {w}x{h}, but {file} is {w}x{h}: all sets share one tiling".
Result<std::vector<TileSet>> load_tile_sets(const std::filesystem::path& root, const TileRect& rect);

// ---------------------------------------------------------------------------------------------------
// Coins

// items/coin.nota.
struct CoinFile {
    std::vector<std::string> images;  // 21 sheets in root/items, by denomination
    std::int32_t frame_w = 0;
    std::int32_t frame_h = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> origins;  // top-left corners of the frames
    std::uint32_t fps = 0;
};

inline constexpr std::size_t COIN_SHEETS = 21;

// One animated coin look.
struct CoinSheet {
    std::vector<Image> frames;  // never empty
    std::uint32_t fps = 1;      // at least 1
    bool operator==(const CoinSheet&) const = default;
};

// Reads items/coin.nota and cuts its 21 sheets. Besides the reader's and the images' messages:
// "items/coin.nota lists {n} sheets, expected 21", "items/coin.nota lists no frame origins", and
// "items/coin.nota: ..." when its frames would take more memory than an image may.
Result<std::vector<CoinSheet>> load_coins(const std::filesystem::path& root);

// ---------------------------------------------------------------------------------------------------
// Item art

// One entry of items/items.nota; points are image pixels, the item pointing right.
struct ItemEntry {
    std::string id;
    std::string image;
    Point grip;
    std::optional<Point> muzzle;
    std::optional<Point> lead;
    std::optional<Point> rear;
    std::optional<Span> rear_slide;
    std::int32_t icon_cut = 0;
    std::optional<Span> slide;
    bool placeholder = false;
};

struct ItemsFile {
    std::vector<ItemEntry> items;
};

struct ItemArt {
    Image image;
    Image icon;  // the image without its icon_cut leftmost columns
    Point grip;
    std::optional<Point> muzzle;
    std::optional<Point> lead;
    std::optional<Point> rear;
    std::optional<Span> rear_slide;
    std::optional<Span> slide;
    bool placeholder = false;
    bool operator==(const ItemArt&) const = default;
};

// The item id of each kind, in kind order.
inline constexpr std::array<std::string_view, items::ITEM_KIND_COUNT> ITEM_IDS = {
    "stick",  "iron_sword", "diamond_sword", "brightsaber",  "stone",         "pistol",         "rifle",
    "laser_rifle", "knife", "nunchucks",     "banana",       "grenade",       "boomerang",      "brightsaber+",
    "brightsaber++", "magic_sword", "bat",   "long_stick",   "iron_waraxe",   "brightsaber+++", "spear",
    "halberd", "zweihander", "crowbar",      "bottle",
};
static_assert(ITEM_IDS.size() == items::ITEM_KIND_COUNT);

// Reads root/items/items.nota and every image it names, checking the points against the images and the
// order of the two fists. A later entry of an id replaces an earlier one.
Result<std::map<std::string, ItemArt, std::less<>>> load_items(const std::filesystem::path& root);

// ---------------------------------------------------------------------------------------------------
// The whole tree

// A number of its own for each Assets object, made anew when the object is copied or moved into: what
// a painter keeps from one frame to the next along with pointers into the art is keyed by it, so that
// art made anew, even at the same address, is never taken for the art that was there.
class Serial {
public:
    Serial() : value_(next()) {}
    Serial(const Serial&) : value_(next()) {}
    Serial(Serial&&) noexcept : value_(next()) {}
    Serial& operator=(const Serial&) {
        value_ = next();
        return *this;
    }
    Serial& operator=(Serial&&) noexcept {
        value_ = next();
        return *this;
    }
    std::uint64_t value() const { return value_; }

private:
    static std::uint64_t next();
    std::uint64_t value_;
};

struct Assets {
    Serial serial;
    std::map<std::string, Character, std::less<>> characters;
    Skeleton skeleton;
    anim::Clips clips;
    std::vector<CoinSheet> coins;                       // 21, by denomination index
    std::map<profile::Lang, Image> flags;                 // 9 x 6 each
    std::vector<TileSet> platform_sets;                 // never empty
    std::vector<TileSet> ground_sets;                   // never empty
    Image ui_menu, ui_upgrade, ui_items, ui_outfits, ui_prestige;
    Image potion, potion_energy, potion_strength, potion_speed;
    std::map<std::string, ItemArt, std::less<>> items;  // by item id

    // The art of an item kind, or null when the items file has no entry for its id.
    const ItemArt* item_art(items::ItemKind kind) const;
};

// Whether `folder` holds characters/layout_humanoid.nota (a file or a folder); any failure is false.
bool looks_like_assets(const std::filesystem::path& folder);

// The asset folder: TAVVIK_ASSETS when set and not empty (unchecked); else "assets" beside the running
// executable, or this source tree's assets/ in builds made to run in the source tree, when they look
// like assets; else the relative "assets". Asked anew at every call; the path need not exist.
std::filesystem::path assets_dir();

// Reads the whole tree under `root`, step by step in a fixed order: characters, skeleton, clips, tile
// definitions, coins, the language catalogs, the glyph file, flags, tile sets, the nine single images,
// item art. The first fault ends the load with its message, without a prefix of its own.
Result<Assets> load(const std::filesystem::path& root);

}  // namespace art
