// campaign: who the player fights. Three parts, in this order:
//   - enemy files and definitions: the hand-written file of one enemy type (id, tier, two atlas names),
//     the `EnemyDef` it becomes (everything else follows from the tier), and its growth with the stage;
//   - the enemy catalog: the enemy files of a folder, or the 12 texts built into the program, and the
//     questions a stage asks of them (the current types, the older types that may come back);
//   - stage plans: the seeded waves of a stage, the items enemies carry and the coin rain's weapons.
// The tier rules themselves live in `tiers`; the combo books in `combos`; the outfits, made from the
// definitions, in `outfits`. Everything here is a pure function of its arguments except the catalog's
// folder search, which reads the file system and `TAVVIK_ASSETS`.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/catalog/traits.hpp"
#include "sim/tables/items.hpp"
#include "sim/base/nota.hpp"
#include "sim/base/result.hpp"
#include "sim/catalog/tiers.hpp"

namespace campaign {

using tiers::EnemyMind;

// ---------------------------------------------------------------------------------------------------
// Enemy files and definitions

// The keys of an enemy file, in the order its reader lists them: four required, then six that the tier
// decides and a file may not set.
inline constexpr std::array<std::string_view, 10> ENEMY_FILE_KEYS = {
    "id", "tier", "atlas_male", "atlas_female", "min_stage", "max_stage", "stats", "mind", "combo_len", "combo_ahead",
};
inline constexpr nota::RecordRules ENEMY_FILE_RULES = {"struct EnemyFile", "EnemyFile", ENEMY_FILE_KEYS, true};

// Where the tier rules live in the source tree; a file that sets derived values is sent there.
inline constexpr std::string_view TIER_RULES_SOURCE = "sim/tiers.cpp";

// An enemy file as read. The refused keys are only remembered as present, with whatever value they had.
struct EnemyFile {
    std::string id;
    std::uint32_t tier = 0;
    std::string atlas_male;
    std::string atlas_female;
    std::optional<nota::Value> min_stage;
    std::optional<nota::Value> max_stage;  // a key of older files
    std::optional<nota::Value> stats;
    std::optional<nota::Value> mind;
    std::optional<nota::Value> combo_len;
    std::optional<nota::Value> combo_ahead;

    // Reads one enemy file text: one record, unnamed or named `EnemyFile`, its keys in any order, the
    // four required ones present. The error is "line:col: message".
    static Result<EnemyFile> from_nota(std::string_view text);
};

// A fighter's stats and AI block for one stage.
struct Scaled {
    traits::Stats stats;
    traits::Mind mind;
};

// One enemy type. `min_stage`, `stats`, `mind`, `combo_len` and `combo_ahead` are always what
// `tiers::for_tier` gives for `tier`; only `set_tier` changes them, and it keeps them so.
struct EnemyDef {
    std::string id;
    std::uint32_t tier = 0;  // as the file gave it (0 stays 0, and counts as 1 for the derived values)
    std::uint32_t min_stage = 1;
    std::string atlas_male;
    std::string atlas_female;
    traits::Stats stats;
    EnemyMind mind;
    std::uint8_t combo_len = 0;
    std::uint32_t combo_ahead = 0;

    // Reads an enemy file and converts it; a refusal is positioned like the reader's errors.
    static Result<EnemyDef> from_nota(std::string_view text);
    // The definition of a file, or the refusal of a file that sets values the tier decides.
    static Result<EnemyDef> try_from(const EnemyFile& file);
    // A new type with the atlases "{id}_male" and "{id}_female".
    static EnemyDef from_tier(std::string_view id, std::uint32_t tier);

    // Moves the type to another tier; the id and the atlases stay.
    void set_tier(std::uint32_t tier);
    // The stats, AI values and combo book of the type's fighters at a stage (0 counts as 1 for the
    // growth; the combo book looks `combo_ahead` stages past the given stage).
    Scaled scaled(std::uint32_t stage) const;

    friend bool operator==(const EnemyDef&, const EnemyDef&) = default;
};

// Sorts definitions by (tier, id), ids compared byte for byte, stably: the catalog's order.
void sort_by_tier(std::vector<EnemyDef>& defs);

// The one-line debug text: `EnemyDef { id: "enemy1", tier: 1, ..., combo_ahead: 0 }`. Two definitions
// are the same for the editor when these texts are equal byte for byte.
std::string debug_text(const EnemyDef& def);

// ---------------------------------------------------------------------------------------------------
// Enemy catalog

// One built-in enemy text: its file name and the text compiled into the program.
struct BuiltinEnemy {
    std::string_view file;
    std::string_view (*text)();
};
// The 12 built-in enemy texts, in their fixed order (by file name).
std::span<const BuiltinEnemy> builtin_enemies();

// One enemy file of a folder as read on its own: its name, and its definition or why it gave none.
struct EnemyFileRead {
    std::string name;            // the file name, as UTF-8
    std::filesystem::path path;  // the file
    bool text_read = false;      // the text was read: a failure is the reader's "line:col: message",
                                 // else the system's text for the file
    Result<EnemyDef> def;
};

// The enemy types of a game or an editor project, sorted by (tier, id), stably; ids need not be unique.
struct EnemyCatalog {
    std::vector<EnemyDef> defs;

    // The first of the candidate folders that yields at least one type, else the built-in types.
    // Never fails and never reports: a folder that fails to read is passed over.
    static EnemyCatalog load();
    // Every "*.nota" file of a folder, read in the byte order of the file names. The first failure
    // fails the whole call: the system's text for a folder or file that cannot be read, "{path}: {error}"
    // for a file that does not read as an enemy file.
    static Result<EnemyCatalog> from_dir(const std::filesystem::path& folder);
    // Every "*.nota" file of a folder in the byte order of the file names, each read on its own, so that
    // one broken file leaves the others usable. Fails only with the system's text for a folder that
    // cannot be listed.
    static Result<std::vector<EnemyFileRead>> read_dir(const std::filesystem::path& folder);
    // The 12 built-in types. WARNING: a built-in text that fails to read stops the program.
    static EnemyCatalog builtin();

    // The folders `load` tries, in order: `enemies` under `TAVVIK_ASSETS` (when set, valid Unicode and
    // not empty), the source tree's `assets/enemies` (builds that compile it in), "assets/enemies".
    static std::vector<std::filesystem::path> candidates();
    // `load` over the given folders: the first that yields a type, else the built-in types.
    static EnemyCatalog first_found(std::span<const std::filesystem::path> folders);

    // The first type with this id, or null.
    const EnemyDef* get(std::string_view id) const;
    // The current types of a stage: the (at most) four most recently unlocked ones, sorted by (tier, id).
    // With none unlocked yet, every type counts as a candidate.
    std::vector<const EnemyDef*> available(std::uint32_t stage) const;
    // The unlocked types that may come back: not among `available` (compared by id) and not left out.
    std::vector<const EnemyDef*> legacy(std::uint32_t stage, const std::set<std::string>& leave_out) const;
};

// ---------------------------------------------------------------------------------------------------
// Stage plans

// One enemy of a wave.
struct PlannedEnemy {
    std::string id;
    std::string atlas;    // the type's female or male atlas
    bool female = false;  // whether the female atlas was chosen
    std::uint32_t tier = 0;
    traits::Stats stats;  // grown for the stage
    traits::Mind mind;
    std::optional<items::ItemKind> item;  // what it enters with
};

// The waves of one stage, in fighting order; no wave is empty.
struct StagePlan {
    std::vector<std::vector<PlannedEnemy>> waves;
    std::uint32_t stage = 1;  // at least 1

    std::uint32_t enemy_count() const;
    // Length of the longest wave; 0 without waves.
    std::uint32_t max_wave() const;
    // Highest tier of a planned enemy; 0 without enemies.
    std::uint32_t max_tier() const;
    // How hard the plan is: counts, waves, and each enemy's stats, AI values and tier.
    float heft() const;
};

// The random streams of a plan. A stream for a key h starts in the state (h * K + K) XOR (seed * G)
// (0 replaced by G); each step is one xorshift64* output.
struct Stream {
    std::uint64_t state = 0;

    static Stream start(std::uint64_t key, std::uint64_t seed);
    // The key of the stage stream, of wave i's size stream and of the k-th placed enemy's armed stream.
    static std::uint64_t stage_key(std::uint32_t stage);
    static std::uint64_t wave_key(std::uint32_t stage, std::uint64_t wave);
    static std::uint64_t armed_key(std::uint32_t stage, std::uint64_t k);

    std::uint64_t next();
    // (y >> 40) * 2^-24 of the next output, in single precision.
    float unit();
    // The next output mod n (n > 0).
    std::uint64_t below(std::uint64_t n);
};

// The waves and enemies of a stage (0 plans as 1), drawn from the catalog; `excluded` are ids that do
// not come back as older types (the outfits the player owns). Never fails.
StagePlan generate_stage(std::uint64_t seed, std::uint32_t stage, const EnemyCatalog& catalog,
                         const std::set<std::string>& excluded);

// min(stage + 1, 12).
std::uint32_t total_enemies(std::uint32_t stage);
// Weights out of 18 of waves of 1, 2 and 3 enemies: (9 - m, 6, m + 3), m = min(max(stage, 1) - 1, 6).
std::array<std::uint32_t, 3> wave_weights(std::uint32_t stage);
// The drawn size of wave i (1 to 3) before it is cut to the enemies left.
std::uint32_t wave_size(std::uint64_t seed, std::uint32_t stage, std::uint64_t wave);
// Wave sizes that add up to `total`.
std::vector<std::uint32_t> split_waves(std::uint64_t seed, std::uint32_t stage, std::uint32_t total);
// min(n + 1, 3); 1 when n + 1 overflows.
std::uint32_t wave_cap(std::uint32_t n);
// The item budget of a stage in coins: 20 x 1.35^min(max(stage - 3, 0), 60), in single precision.
float armed_budget(std::uint32_t stage);
// The kinds enemies and the coin rain may carry at a stage, by base price: the cheapest gun and
// throwable, the cheapest kinds up to five, and every kind priced from budget / 4.484034 to the budget.
std::vector<items::ItemKind> armory(std::uint32_t stage);
// The item of the k-th enemy placed in a stage, or none.
std::optional<items::ItemKind> armed_with(std::uint64_t seed, std::uint32_t stage, std::uint32_t k);

}  // namespace campaign
