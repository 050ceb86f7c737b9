// editor::pack check: judges a package given as files in memory and reports every problem as an issue.
//
// `validate` reads no file, keeps no state and never stops at the first problem: every finding goes into
// the `Report` in the order found, and the caller decides. Its steps, in order: the package-wide totals
// (at most 64 files, 1 MiB), the path pass (duplicates, paths of no known kind), the manifest, the icon,
// the content pass over every file in the order given (sizes, UTF-8, images, and the content rules of each
// nota file), then the counts, the cross checks between the files of one enemy type or environment, and
// "package is empty". Messages are English and fixed; the nota reader's and the PNG reader's own texts
// fill their placeholders.
//
// PNG files are decoded with an allowance of 2 MiB for everything the decode allocates (the image, two
// rows, zlib's state), checked before each allocation: a header that declares a huge image costs nothing.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "app/assets/art.hpp"
#include "app/pack/package.hpp"
#include "sim/base/nota.hpp"
#include "sim/base/result.hpp"

namespace editor::pack {

// ---------------------------------------------------------------------------------------------------
// Limits

inline constexpr std::size_t MAX_FILES = 64;
inline constexpr std::uint64_t MAX_PACKAGE_BYTES = 1048576;
inline constexpr std::size_t MAX_NOTA_BYTES = 65536;
inline constexpr std::size_t MAX_PNG_BYTES = 65536;
inline constexpr std::size_t MIN_ICON_BYTES = 16;
inline constexpr std::size_t MAX_ICON_BYTES = 1048576;
inline constexpr std::uint64_t PNG_ALLOWANCE = 2097152;
inline constexpr std::size_t MAX_COMBOS = 32;
inline constexpr std::size_t MAX_COMBO_NAME = 15;
inline constexpr std::size_t MAX_DISPLAY_NAME = 24;
inline constexpr std::size_t MAX_ENEMIES = 8;
inline constexpr std::size_t MAX_ENVIRONMENTS = 4;
inline constexpr std::int64_t MIN_TIER = 1, MAX_TIER = 11;
inline constexpr std::int32_t MAX_LYING_SINK = 4;
inline constexpr std::uint8_t MAX_AFTER = 9;

// Image sizes: an atlas, a ground tile image and a platform tile image.
inline constexpr std::uint32_t ATLAS_W = 36, ATLAS_H = 21;
inline constexpr std::uint32_t GROUND_W = 35, GROUND_H = 14;
inline constexpr std::uint32_t PLATFORM_W = 45, PLATFORM_H = 14;

// ---------------------------------------------------------------------------------------------------
// Path kinds

// What a package path is. `id` is set for the kinds of an enemy type or environment, `female` for
// atlases and character files.
struct Kind {
    enum class Tag : std::uint8_t { Mod, Icon, Combos, Names, Enemy, Atlas, Char, Ground, Platform, Env, Unknown };
    Tag tag = Tag::Unknown;
    std::string id;
    bool female = false;

    static Kind Ground(std::string id) { return {Tag::Ground, std::move(id), false}; }
    static Kind Platform(std::string id) { return {Tag::Platform, std::move(id), false}; }
    static Kind Env(std::string id) { return {Tag::Env, std::move(id), false}; }
    friend bool operator==(const Kind&, const Kind&) = default;
};

// The kind of a path: "mod.nota", "icon.png", "combos/combos.nota", "i18n/names.nota",
// "enemies/<id>.nota" (every trailing ".nota" taken off), "characters/<id>_male|_female/atlas.png" or
// ".../character.nota", "tiles/<id>/ground.png", "platform.png" or "env.nota"; every id a local id. Any
// other path is `Unknown`. Paths are compared byte for byte.
Kind kind_of(std::string_view path);

// ---------------------------------------------------------------------------------------------------
// The check

// The names of the game's built-in combos, from the catalog (not from any list the editor shows).
std::set<std::string> builtin_combo_names();

// Checks a package; the files may come in any order, which is then the order of their issues.
Report validate(std::span<const PackFile> files, const std::set<std::string>& builtin_combos);

// Appends "NOTA larger than 65536 bytes" and "not UTF-8" as they apply to the file.
void check_nota_size(Report& report, const PackFile& file);

// Appends at most one issue: the file too large, the decoder's message, or wrong dimensions.
void check_png(Report& report, const PackFile& file, std::uint32_t width, std::uint32_t height);

// The image of 8-bit RGB or RGBA PNG bytes as RGBA (RGB gets alpha 255), decoded within the allowance;
// else "PNG: {reader's message}" or "PNG must be RGB or RGBA 8-bit".
Result<art::Image> decode_png(std::span<const std::uint8_t> bytes);

// The fields of an enemy file that the check reads.
struct EnemyFields {
    std::string id;
    std::int64_t tier = 0;
    std::string atlas_male;
    std::string atlas_female;
};

// Reads an enemy file's value field by field and stops at the first failure: "expected a map",
// "missing id", "id '{}' does not match file {path}", "missing tier", "tier must be 1..=11",
// "refused field '{}'", "missing atlas_male", "missing atlas_female". Other fields are not looked at.
Result<EnemyFields> parse_enemy(const nota::Value& value, std::string_view path_id, std::string_view path);

}  // namespace editor::pack
