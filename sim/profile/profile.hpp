// profile: the player's saved record and what it is made of, and where the save file lies:
//   - `Lang`, the interface language, with its detection from locale names and the environment;
//   - `Corner` and `Options`, the settings saved with the progress;
//   - `Upgrades` and `Profile`, the save record, written by `to_nota` in the exact layout of the save
//     file and read back by `read_profile`;
//   - `save_path` and `user_data_folder`, where the save file lies (its reads and writes are disk's);
//   - the profile's lifecycle: fresh profiles, loading the save file, migration, saving.
// The prices are economy's, the world simulation is `world`'s (sim/world). The notation's own rules
// (syntax, repeated fields, nesting) are nota's.
//
// Paths are UTF-8 texts on every system.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "sim/catalog/traits.hpp"
#include "sim/tables/items.hpp"
#include "sim/base/disk.hpp"
#include "sim/base/money.hpp"
#include "sim/base/nota.hpp"
#include "sim/base/result.hpp"

namespace profile {

// ---------------------------------------------------------------------------------------------------
// Interface language

// One byte; the value indexes every per-language table. `En` is the fallback everywhere.
enum class Lang : std::uint8_t { En, Nl, De, Fr, Ja, Zh, Ko, Pl, Ru, Es };
inline constexpr std::size_t LANG_COUNT = 10;

inline constexpr std::array<std::string_view, LANG_COUNT> LANG_NAMES = {"En", "Nl", "De", "Fr", "Ja",
                                                                        "Zh", "Ko", "Pl", "Ru", "Es"};
// The two-letter codes, the lower-case forms of the names.
inline constexpr std::array<std::string_view, LANG_COUNT> LANG_CODES = {"en", "nl", "de", "fr", "ja",
                                                                        "zh", "ko", "pl", "ru", "es"};

constexpr std::string_view name(Lang l) { return LANG_NAMES[static_cast<std::size_t>(l)]; }
constexpr std::string_view code(Lang l) { return LANG_CODES[static_cast<std::size_t>(l)]; }

// The language whose code is exactly the text ("en"); no trimming, no case folding.
std::optional<Lang> lang_from_code(std::string_view code);
// The language a locale name names ("de_DE.UTF-8", "nl-BE", " fr "), or none ("C", "pt_BR", "eng").
std::optional<Lang> lang_from_locale(std::string_view locale);
// The first of LC_ALL, LC_MESSAGES and LANG that names a language, else `En`.
Lang lang_from_system();

// ---------------------------------------------------------------------------------------------------
// Options

// The screen corner of the window (also the type of the position file's corner).
enum class Corner : std::uint8_t { BottomRight, BottomLeft, TopRight, TopLeft };
inline constexpr std::array<std::string_view, 4> CORNER_NAMES = {"BottomRight", "BottomLeft", "TopRight",
                                                                 "TopLeft"};

// Defaults of the fields that a save file may leave out.
inline constexpr float DEFAULT_OPACITY = 1.0f;
inline constexpr float DEFAULT_VOL_MASTER = 0.8f;
inline constexpr float DEFAULT_VOL_ATTACKS = 1.0f;
inline constexpr float DEFAULT_VOL_COINS = 0.55f;
inline constexpr float DEFAULT_VOL_UI = 0.75f;
inline constexpr std::uint8_t DEFAULT_FPS = 60;

// The settings saved with the progress. The default value is that of a fresh profile, except that a
// fresh profile takes its language from `lang_from_system`.
struct Options {
    std::uint8_t scale = 3;  // whole-number window scale
    float opacity = DEFAULT_OPACITY;
    bool sound = true;
    float vol_master = DEFAULT_VOL_MASTER;  // the four gains, 0 to 1
    float vol_attacks = DEFAULT_VOL_ATTACKS;
    float vol_coins = DEFAULT_VOL_COINS;
    float vol_ui = DEFAULT_VOL_UI;
    std::optional<Corner> corner;        // legacy placement from before the position file
    std::optional<std::int32_t> margin;  // legacy placement from before the position file
    bool paused = false;
    Lang lang = Lang::En;
    std::uint8_t fps = DEFAULT_FPS;

    friend bool operator==(const Options&, const Options&) = default;
};

// Stores the value, limited to 0..1, as the gain of a channel: 0 master, 1 attacks, 2 coins, 3 ui.
// A channel above 3 changes nothing; so does a value that is not a number (the gain keeps its value).
void set_volume(Options& o, std::uint8_t channel, float value);

// The record as the save file holds it: no name, the legacy corner and margin written bare (no "Some")
// and only when set.
nota::Value to_value(const Options& o);

// ---------------------------------------------------------------------------------------------------
// Profile

// The upgrade levels bought. `combo` and `special` are legacy flags of old files: read, never written.
struct Upgrades {
    std::uint32_t hp = 0;
    std::uint32_t stamina = 0;
    std::uint32_t attack = 0;
    std::uint32_t reaction = 0;
    std::uint32_t speed = 0;
    bool combo = false;
    bool special = false;

    friend bool operator==(const Upgrades&, const Upgrades&) = default;
};

nota::Value to_value(const Upgrades& u);

inline constexpr std::uint32_t PROFILE_VERSION = 7;

// All of the player's progress. The default value is a fresh profile with body `Male`, ground seed 0 and
// language `En`.
struct Profile {
    std::uint32_t version = PROFILE_VERSION;
    money::Money coins;
    traits::BodyKind body = traits::BodyKind::Male;
    std::uint64_t ground_seed = 0;
    Upgrades upgrades;
    std::uint32_t wins = 0;
    std::uint32_t losses = 0;
    Options options;
    std::map<std::string, std::uint8_t> combos;   // per combo name, its steps bought
    std::uint32_t combo_buys = 0;
    std::map<std::string, std::uint8_t> mastery;  // per combo name, its steps mastered
    std::uint32_t best_stage = 1;
    std::uint8_t potions = 0;
    std::uint8_t energy_potions = 0;
    std::uint8_t strength_potions = 0;
    std::uint8_t speed_potions = 0;
    std::optional<items::Held> held;
    std::optional<std::string> outfit;
    std::set<std::string> outfits;
    std::map<std::string, std::uint32_t> outfit_streak;  // per enemy type id
    std::uint32_t prestige_bonus = 0;
    std::uint32_t stage_record = 1;
    std::uint32_t record_before_run = 0;
    std::uint32_t prestiges = 0;
    std::map<items::ItemKind, money::u128> weapon_xp;

    friend bool operator==(const Profile&, const Profile&) = default;
};

// The save file's text: the pretty layout (no record names, four spaces, a comma after every field and
// element, CRLF, no line end after the final parenthesis). Fails only with the writer's message.
Result<std::string> to_nota(const Profile& p);

// Reads a save file's text as written, with the reader's defaults for missing optional fields. Does not
// judge the version and does not migrate. The error says what was wrong, for tests and logs.
Result<Profile> read_profile(std::string_view text);

// ---------------------------------------------------------------------------------------------------
// Files

// The save file: "<APPDATA>/tavvik/save.nota"; without APPDATA, on Linux the user's data folder (see
// `user_data_folder`), else the relative "tavvik/save.nota" (with the system's separator).
std::string save_path();

// Linux: the user's data folder, $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share;
// none without either, and always none on Windows (whose folders come from APPDATA and LOCALAPPDATA).
std::optional<std::string> user_data_folder();

// ---------------------------------------------------------------------------------------------------
// Profile lifecycle (profile_lifecycle.cpp)

// Combo names that changed, old name then new name; applied in this order.
struct ComboRename {
    std::string_view from;
    std::string_view to;
};
inline constexpr std::array<ComboRename, 8> COMBO_RENAMES = {{
    {"Star Destroyer", "Star Crusher"},
    {"Street Fighter", "Street Brawler"},
    {"Kamehameha", "Hamekameha"},
    {"Spirit Bomb", "Spirit Orb"},
    {"Final Flash", "Last Flash"},
    {"Ultra Instinct", "Pure Instinct"},
    {"Kaio Rush", "Crimson Rush"},
    {"Burst Limit", "Burst Point"},
}};

// A new profile with a random body and ground seed drawn from the system clock.
Profile fresh_random();
// The same for a given clock reading (a time before 1970 counts as 1 nanosecond after it).
Profile fresh_at(std::chrono::system_clock::time_point now);

// What loading the save file gave.
struct Loaded {
    Profile profile;
    bool is_new = false;   // no profile could be read: `profile` is fresh and should be saved at once
    bool may_save = true;  // false when an unreadable file could not be kept aside: do not save over it
};

// Reads the save file; a missing, unreadable or refused file gives a fresh profile. Never fails.
// An existing file that cannot be read or is refused (damaged, of a newer version) is first renamed to
// "<path>.unreadable-YYYYMMDD-HHMMSS" (UTC; "-2", "-3", ... added when that name is taken) and one line
// on standard error says where it went; when that fails, `may_save` is false and the file stays.
Loaded load_or_new(std::string_view path);
// The same with the clock reading given: it stamps the kept file and seeds a fresh profile.
Loaded load_or_new(std::string_view path, std::chrono::system_clock::time_point now);

// A save file's text as a profile of the current version, or none when the reader refuses it or its
// version is 0 or newer than this program's.
std::optional<Profile> from_nota(std::string_view text);

// Lifts a profile of an older version to the current one, then brings it in line with the game: combo
// names and the combo catalog in use, outfit ids, the potion limit, the held item. Running it twice
// gives what running it once gives.
void migrate(Profile& p);

// `to_nota`, then `write_atomic` to the path; the error of whichever failed, unchanged.
Result<void> save(const Profile& p, std::string_view path);

}  // namespace profile

template <>
struct nota::EnumInfo<profile::Lang> {
    static constexpr std::string_view type = "enum Lang";
    static std::span<const std::string_view> names() { return profile::LANG_NAMES; }
};

template <>
struct nota::EnumInfo<profile::Corner> {
    static constexpr std::string_view type = "enum Corner";
    static std::span<const std::string_view> names() { return profile::CORNER_NAMES; }
};

template <>
struct nota::Reader<profile::Options> {
    static Result<profile::Options> read(const nota::Value& v);
};

template <>
struct nota::Reader<profile::Upgrades> {
    static Result<profile::Upgrades> read(const nota::Value& v);
};

template <>
struct nota::Reader<profile::Profile> {
    static Result<profile::Profile> read(const nota::Value& v);
};
