// editor::pack files: the workshop's folders and the text files that packages are made of.
//
// Owns where the workshop lives (`workshop_root` and its sub-folders), the package spec that the Packages
// tab edits (`PackageSpec`, `IconSrc`), a package's own files (the manifest `ModFile`, the combos file
// `ModCombosFile`, the environment file `EnvFile`, the reduced character file `CharFile`, the names file
// `Names`), their readers and their written form, and the two loaders of the work folder's combos and names.
//
// All readers follow one set of rules (nota's, see sim/base/nota.hpp): the record's own name may be given
// or left out but may not be another; a field given twice, a missing field without a default and an
// unknown field are errors (unknown fields are read and dropped in `PackageSpec` and in `IconSrc::Head`
// only); only blanks and comments may follow the record; values nest at most 128 levels deep.
//
// The written form of the package spec, the manifest, the combos and the names file is nota's pretty form: CR LF
// line breaks, four blanks per level, a comma after every field and element, "[]" for an empty list, map
// keys in ascending byte order, no line break after the closing ")". The environment and the reduced
// character file are fixed LF texts that end with a line break.
//
// Building packages, checking them and writing ZIP files are elsewhere in app/pack/.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/base/result.hpp"
#include "sim/catalog/combos.hpp"
#include "sim/tables/moves.hpp"

namespace editor::pack {

// ---------------------------------------------------------------------------------------------------
// Workshop folders

// The workshop folder: "workshop" beside the save file (`profile::save_path`). Creates nothing.
std::filesystem::path workshop_root();
// The names of its sub-folders (below).
inline constexpr std::string_view CREATIONS = "creations", PACKAGES = "packages", STAGING = "staging",
                                  EXPORTS = "exports";
// Its sub-folders: the work folder of workshop mode, the package specs, the staged exports, the ZIP files.
std::filesystem::path creations_dir();
std::filesystem::path packages_dir();
std::filesystem::path staging_dir();
std::filesystem::path exports_dir();

// ---------------------------------------------------------------------------------------------------
// Types

// Where a package's icon comes from: an enemy type's head, an environment's tiles, or the default icon.
struct IconSrc {
    enum class Kind : std::uint8_t { Head, Env, Default };
    Kind kind = Kind::Default;
    std::string id;       // Head: an enemy id; Env: an environment id
    bool female = false;  // Head: the female atlas instead of the male one

    static IconSrc head(std::string id, bool female) { return {Kind::Head, std::move(id), female}; }
    static IconSrc env(std::string id) { return {Kind::Env, std::move(id), false}; }
    friend bool operator==(const IconSrc&, const IconSrc&) = default;
};

// A package spec, the file "<id>.nota" in the packages folder (the id is the file name). The lists keep
// the order in which the user ticked their entries.
struct PackageSpec {
    std::string title;
    std::string description;
    std::vector<std::string> enemies;  // enemy ids of the work folder: the skins
    std::vector<std::string> tiles;    // environment ids of the work folder
    std::vector<std::string> combos;   // combo ids (not names) of the work folder's combos file
    IconSrc icon;
    std::optional<std::uint64_t> workshop_id;

    friend bool operator==(const PackageSpec&, const PackageSpec&) = default;
};

// The manifest "mod.nota" at the top of a package.
struct ModFile {
    std::uint32_t format = 1;
    std::string title;
    std::optional<std::uint64_t> workshop_id;

    friend bool operator==(const ModFile&, const ModFile&) = default;
};

// One user combo. Ids, names, move counts and unlocks are judged by the check, not by the reader.
struct ModCombo {
    std::string id;
    std::string name;
    std::vector<moves::MoveId> moves;
    ::combos::Unlock unlock;

    friend bool operator==(const ModCombo&, const ModCombo&) = default;
};

// "combos/combos.nota" of the work folder and of a package.
struct ModCombosFile {
    std::vector<ModCombo> combos;

    friend bool operator==(const ModCombosFile&, const ModCombosFile&) = default;
};

// "tiles/<id>/env.nota": when the environment comes (0 to 255; the check allows up to 9).
struct EnvFile {
    std::uint8_t after = 0;

    friend bool operator==(const EnvFile&, const EnvFile&) = default;
};

// The reduced character file "characters/<id><suffix>/character.nota": only the lying sink. A full
// character file of the asset tree does not read as one.
struct CharFile {
    std::int32_t lying_sink = 0;

    friend bool operator==(const CharFile&, const CharFile&) = default;
};

// "i18n/names.nota": enemy id to language code to display name.
using Names = std::map<std::string, std::map<std::string, std::string>>;

// ---------------------------------------------------------------------------------------------------
// Reading and writing. A reader's error is nota's "line:col: message".

Result<PackageSpec> parse_spec(std::string_view text);
std::string write_spec(const PackageSpec& spec);

Result<ModFile> parse_mod(std::string_view text);
std::string write_mod(const ModFile& mod);

Result<ModCombosFile> parse_combos(std::string_view text);
std::string write_combos(const ModCombosFile& file);

Result<EnvFile> parse_env(std::string_view text);
// The exact text "(\n    after: {},\n)\n".
std::string write_env(const EnvFile& env);

Result<CharFile> parse_char(std::string_view text);
// The exact text "(\n    lying_sink: {},\n)\n".
std::string write_char(const CharFile& file);

Result<Names> parse_names(std::string_view text);
std::string write_names(const Names& names);

// ---------------------------------------------------------------------------------------------------
// The work folder's combos and names

// The combos of "combos/combos.nota" under `folder`. A file that is not there gives an empty list; one
// that is there but cannot be read or does not parse gives "combos/combos.nota: {reason}".
// NOTE: the two cases differ on purpose: a caller must not take a broken file for "no combos".
Result<std::vector<ModCombo>> load_creation_combos(const std::filesystem::path& folder);

// The names of "i18n/names.nota" under `folder`, likewise: an absent file gives an empty map, one that
// cannot be read or does not parse "i18n/names.nota: {reason}".
Result<Names> load_names(const std::filesystem::path& folder);

}  // namespace editor::pack
