// art: the asset folder and the load of the whole tree (see art.hpp). Index of this file:
//   [SECTION] The skeleton file
//   [SECTION] Coin sheets
//   [SECTION] Flags and single images
//   [SECTION] Finding the asset folder
//   [SECTION] The load
#include <string>
#include <utility>
#include <vector>

#include "sim/base/disk.hpp"
#include "app/assets/art.hpp"
#include "app/assets/art_read.hpp"
#include "app/assets/font.hpp"
#include "app/assets/i18n.hpp"
#include "app/assets/png.hpp"
#include "app/platform/process.hpp"
#include "sim/anim/rig.hpp"
#include "sim/base/nota.hpp"


namespace art {
namespace {

// The skeleton as this module reads it: `rest` is required and checked, then dropped.
struct SkeletonFile {
    std::vector<std::pair<std::string, float>> rest;
    std::vector<BoneDef> bones;
    std::vector<std::string> draw_order;
};

constexpr std::string_view SKELETON_FIELDS[] = {"rest", "bones", "draw_order"};
constexpr std::string_view BONE_FIELDS[] = {"id", "part", "parent", "pivot", "attach", "shade", "optional"};
constexpr std::string_view COIN_FIELDS[] = {"images", "frame_w", "frame_h", "origins", "fps"};

constexpr nota::RecordRules SKELETON_RULES{"struct SkeletonFile", "SkeletonFile", SKELETON_FIELDS};
constexpr nota::RecordRules BONE_RULES{"struct BoneDef", "BoneDef", BONE_FIELDS};
constexpr nota::RecordRules COIN_RULES{"struct CoinFile", "CoinFile", COIN_FIELDS};

}  // namespace
}  // namespace art

// ---------------------------------------------------------------------------------------------------
// [SECTION] The skeleton file

template <>
struct nota::Reader<art::BoneDef> {
    static Result<art::BoneDef> read(const Value& v) {
        const Fields f = TRY(Fields::open(v, art::BONE_RULES));
        art::BoneDef b;
        b.id = TRY(f.req<std::string>("id"));
        b.part = TRY(f.req<std::string>("part"));
        b.parent = TRY(f.opt<std::optional<std::string>>("parent", std::nullopt));
        b.pivot = TRY(f.req<std::string>("pivot"));
        b.attach = TRY(f.opt<std::optional<std::string>>("attach", std::nullopt));
        b.shade = TRY(f.req<std::uint8_t>("shade"));
        b.optional = TRY(f.opt<bool>("optional", false));
        return b;
    }
};

template <>
struct nota::Reader<art::SkeletonFile> {
    static Result<art::SkeletonFile> read(const Value& v) {
        const Fields f = TRY(Fields::open(v, art::SKELETON_RULES));
        art::SkeletonFile out;
        out.rest = TRY(f.req<std::vector<std::pair<std::string, float>>>("rest"));
        out.bones = TRY(f.req<std::vector<art::BoneDef>>("bones"));
        out.draw_order = TRY(f.req<std::vector<std::string>>("draw_order"));
        return out;
    }
};

template <>
struct nota::Reader<art::CoinFile> {
    static Result<art::CoinFile> read(const Value& v) {
        const Fields f = TRY(Fields::open(v, art::COIN_RULES));
        art::CoinFile out;
        out.images = TRY(f.req<std::vector<std::string>>("images"));
        out.frame_w = TRY(f.req<std::int32_t>("frame_w"));
        out.frame_h = TRY(f.req<std::int32_t>("frame_h"));
        out.origins = TRY(f.req<std::vector<std::pair<std::int32_t, std::int32_t>>>("origins"));
        out.fps = TRY(f.req<std::uint32_t>("fps"));
        return out;
    }
};

namespace art {

Result<Skeleton> parse_skeleton(std::string_view text) {
    SkeletonFile file = TRY(nota::read_text<SkeletonFile>(text));
    return Skeleton{std::move(file.bones), std::move(file.draw_order)};
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Coin sheets

Result<std::vector<CoinSheet>> load_coins(const std::filesystem::path& root) {
    const std::string text = TRY(disk::read_file(root / "items" / "coin.nota"));
    const CoinFile file = TRY(nota::read_text<CoinFile>(text));
    if (file.images.size() != COIN_SHEETS)
        return fail("items/coin.nota lists " + std::to_string(file.images.size()) + " sheets, expected " +
                    std::to_string(COIN_SHEETS));
    // Every coin is drawn from its sheet's frames (the menu shows frame 0 of sheet 2 on every page).
    if (file.origins.empty()) return fail("items/coin.nota lists no frame origins");
    // The frames of all sheets are bounded like one decoded image, before any of them is cut. A negative
    // size is left to the cut, which refuses it.
    const std::uint64_t frame_bytes = std::uint64_t(std::max(file.frame_w, 0)) * std::uint64_t(std::max(file.frame_h, 0)) * 4;
    if (frame_bytes > png::max_image_bytes / (COIN_SHEETS * file.origins.size()))
        return fail("items/coin.nota: " + std::to_string(file.origins.size()) + " frames of " +
                    read::size_text(file.frame_w, file.frame_h) + " on " + std::to_string(COIN_SHEETS) +
                    " sheets take more than " + std::to_string(png::max_image_bytes) + " bytes");

    std::vector<CoinSheet> out;
    out.reserve(COIN_SHEETS);
    for (const std::string& name : file.images) {
        const Image sheet = TRY(read_rgba(read::below(root / "items", name)));
        CoinSheet coin;
        coin.fps = file.fps == 0 ? 1 : file.fps;
        coin.frames.reserve(file.origins.size());
        for (const auto& [x, y] : file.origins)
            coin.frames.push_back(TRY(crop(sheet, x, y, file.frame_w, file.frame_h)));
        out.push_back(std::move(coin));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Flags and single images

namespace {

inline constexpr std::int32_t FLAG_W = 9;
inline constexpr std::int32_t FLAG_H = 6;

Result<std::map<profile::Lang, Image>> load_flags(const std::filesystem::path& root) {
    std::map<profile::Lang, Image> out;
    for (std::size_t i = 0; i < profile::LANG_COUNT; ++i) {
        const auto lang = static_cast<profile::Lang>(i);
        const std::string code(profile::code(lang));
        Image flag = TRY(read_rgba(root / "i18n" / "flags" / (code + ".png")));
        if (flag.width != FLAG_W || flag.height != FLAG_H)
            return fail("flag " + code + " is " + read::size_text(flag.width, flag.height) + ", expected " +
                        read::size_text(FLAG_W, FLAG_H));
        out.emplace(lang, std::move(flag));
    }
    return out;
}

// The nine single images, in the order they are read.
struct SingleImage {
    std::string_view folder;
    std::string_view file;
    Image Assets::*member;
};
constexpr std::array<SingleImage, 9> SINGLE_IMAGES = {{
    {"ui", "menu.png", &Assets::ui_menu},
    {"ui", "upgrade.png", &Assets::ui_upgrade},
    {"ui", "items.png", &Assets::ui_items},
    {"ui", "outfits.png", &Assets::ui_outfits},
    {"ui", "prestige.png", &Assets::ui_prestige},
    {"items", "potion.png", &Assets::potion},
    {"items", "potion_energy.png", &Assets::potion_energy},
    {"items", "potion_strength.png", &Assets::potion_strength},
    {"items", "potion_speed.png", &Assets::potion_speed},
}};
static_assert(SINGLE_IMAGES.size() == 9);

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] Finding the asset folder

namespace {


}  // namespace

bool looks_like_assets(const std::filesystem::path& folder) {
    return read::can_query(folder / "characters" / "layout_humanoid.nota");
}

std::filesystem::path assets_dir() {
    if (const std::optional<std::string> env = disk::env_value("TAVVIK_ASSETS"))
        if (const std::optional<std::filesystem::path> folder = disk::native_path(*env)) return *folder;
    if (const std::optional<std::filesystem::path> exe = process::executable_path(); exe && exe->has_parent_path()) {
        const std::filesystem::path beside = exe->parent_path() / "assets";
        if (looks_like_assets(beside)) return beside;
    }
#ifdef TAVVIK_TREE_ASSETS
    // Builds made to run in their source tree also find its assets/ folder.
    if (const std::filesystem::path tree = disk::native_path(TAVVIK_TREE_ASSETS).value_or(""); !tree.empty() &&
                                                                                                  looks_like_assets(tree))
        return tree;
#endif
    return "assets";
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] The load

Result<Assets> load(const std::filesystem::path& root) {
    Assets out;
    // 1. Characters, with the dressed ones.
    out.characters = TRY(load_characters(root));
    // 2. The skeleton.
    const std::string skeleton_text = TRY(disk::read_file(root / "characters" / "skeleton.nota"));
    out.skeleton = TRY(parse_skeleton(skeleton_text));
    // 3. The clips, with the skeleton's rest angles. Texts equal to the built-in ones share the clip set
    // the built-in rig has read (the world needs it anyway) instead of being parsed a second time.
    const std::string clips_text = TRY(disk::read_file(root / "anim" / "clips.nota"));
    if (const anim::Clips* builtin = rig::builtin_clips_of(clips_text, skeleton_text)) out.clips = *builtin;
    else out.clips = TRY(anim::Clips::parse(clips_text, skeleton_text));
    // 4. Where the tiles lie; the images are read at step 9.
    const TilesFile tiles = TRY(load_tiles_def(root));
    // 5. Coin sheets.
    out.coins = TRY(load_coins(root));
    // 6. The language catalogs.
    TRY_VOID(i18n::load(root / "i18n"));
    // 7. The 8 x 8 glyphs.
    TRY_VOID(font::load_unifont(root / "fonts" / "unifont-8x8.bin"));
    // 8. Flags.
    out.flags = TRY(load_flags(root));
    // 9. Tile sets.
    out.platform_sets = TRY(load_tile_sets(root, tiles.platform));
    out.ground_sets = TRY(load_tile_sets(root, tiles.ground));
    // 10. Interface and potion images, of any size.
    for (const SingleImage& s : SINGLE_IMAGES) out.*s.member = TRY(read_rgba(root / s.folder / s.file));
    // 11. Item art.
    out.items = TRY(load_items(root));
    return out;
}

}  // namespace art
