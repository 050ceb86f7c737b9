// campaign: enemy files, definitions, the enemy catalog and stage plans.
//
// Index of this file
//   [SECTION] Enemy files
//   [SECTION] Enemy definitions
//   [SECTION] Enemy catalog
//   [SECTION] Random streams and wave sizes
//   [SECTION] Items of a stage
//   [SECTION] Stage plans
#include "sim/catalog/campaign.hpp"
#include "sim/base/fmath.hpp"
#include "sim/catalog/mods.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <system_error>
#include <utility>

#include "embedded.hpp"
#include "sim/catalog/combos.hpp"
#include "sim/base/rng.hpp"
#include "sim/base/utf8.hpp"
#include "sim/base/disk.hpp"

namespace campaign {

namespace {

// A defect of the program: says why and stops.
[[noreturn]] void stop(const std::string& message) {
    std::cerr << message << '\n';
    std::abort();
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] Enemy files

namespace {

// The refused keys of a file, in the order of ENEMY_FILE_KEYS from its fifth key on.
constexpr std::optional<nota::Value> EnemyFile::*REFUSED[] = {
    &EnemyFile::min_stage, &EnemyFile::max_stage, &EnemyFile::stats,
    &EnemyFile::mind,      &EnemyFile::combo_len, &EnemyFile::combo_ahead,
};
constexpr std::size_t FIRST_REFUSED = 4;
// Ties the two tables by length: a key added to ENEMY_FILE_KEYS without a member in REFUSED stops
// the build. The order is not checked, so both must be changed alike.
static_assert(FIRST_REFUSED + std::size(REFUSED) == ENEMY_FILE_KEYS.size());

// Reads the record of an enemy file, its fields in the order the text gives them.
Result<EnemyFile> read_enemy_file(const nota::Value& v) {
    // Unknown keys are let through `open` so that the loop below meets the fields in reading
    // order: a bad value that stands before an unknown key is then the error reported.
    nota::RecordRules lenient = ENEMY_FILE_RULES;
    lenient.refuse_unknown = false;
    const nota::Fields f = TRY(nota::Fields::open(v, lenient));

    EnemyFile out;
    std::array<bool, FIRST_REFUSED> seen{};
    for (const std::string& name : v.names) {
        const auto it = std::find(ENEMY_FILE_KEYS.begin(), ENEMY_FILE_KEYS.end(), name);
        if (it == ENEMY_FILE_KEYS.end()) {
            // The first unknown key in reading order: the strict rules name it and list the keys.
            auto strict = nota::Fields::open(v, ENEMY_FILE_RULES);
            if (!strict) return fail(std::move(strict).error());
            // Reached only if the strict rules accept the record after all. It must return, as the
            // position found is past the end of the key table.
            return fail(nota::at(v.pos, "unknown field `" + name + "`"));
        }
        const auto key = static_cast<std::size_t>(it - ENEMY_FILE_KEYS.begin());
        // The case numbers are positions in ENEMY_FILE_KEYS, so a change of order there has to be
        // repeated here.
        switch (key) {
            case 0: out.id = TRY(f.req<std::string>(name)); break;
            case 1: out.tier = TRY(f.req<std::uint32_t>(name)); break;
            case 2: out.atlas_male = TRY(f.req<std::string>(name)); break;
            case 3: out.atlas_female = TRY(f.req<std::string>(name)); break;
            // A refused key is no error yet. Its raw value is stored, and `EnemyDef::try_from`
            // refuses the file on finding it there. Key 6, for example, goes to REFUSED[2], which
            // is `stats`.
            default: out.*REFUSED[key - FIRST_REFUSED] = *f.find(name); break;
        }
        if (key < seen.size()) seen[key] = true;
    }
    // Required keys are checked after the loop, so an error in a field that is present wins over a
    // missing one. Of several missing keys the first in table order is named.
    for (std::size_t key = 0; key < seen.size(); ++key) {
        if (!seen[key]) return fail(f.missing(ENEMY_FILE_KEYS[key]) + " in " + std::string(ENEMY_FILE_RULES.type));
    }
    return out;
}

}  // namespace

Result<EnemyFile> EnemyFile::from_nota(std::string_view text) {
    const nota::Value v = TRY(nota::parse(text, nota::MAX_DEPTH));
    return read_enemy_file(v);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Enemy definitions

namespace {

// Sets the tier together with each value that follows from it. `try_from` and `set_tier` both go
// through here, which keeps the stored tier and its values in step; the id and the atlases are
// left alone.
void apply_tier(EnemyDef& def, std::uint32_t tier) {
    const tiers::TierValues tv = tiers::for_tier(tier);
    def.tier = tier;
    def.min_stage = tv.min_stage;
    def.stats = tv.stats;
    def.mind = tv.mind;
    def.combo_len = tv.combo_len;
    def.combo_ahead = tv.combo_ahead;
}

}  // namespace

// Collects the names of the refused keys before failing, so that one message lists them together,
// as in "stats, mind". Only a file that sets none of them becomes a definition, with its numbers
// taken from the tier.
Result<EnemyDef> EnemyDef::try_from(const EnemyFile& file) {
    std::string refused;
    for (std::size_t i = 0; i < std::size(REFUSED); ++i) {
        if (!(file.*REFUSED[i])) continue;
        if (!refused.empty()) refused += ", ";
        refused += ENEMY_FILE_KEYS[FIRST_REFUSED + i];
    }
    if (!refused.empty()) {
        return fail("enemy " + file.id + ": " + refused + " are computed from the tier (" +
                    std::string(TIER_RULES_SOURCE) + ") and are not set by hand; remove them from the file");
    }
    EnemyDef def;
    def.id = file.id;
    def.atlas_male = file.atlas_male;
    def.atlas_female = file.atlas_female;
    apply_tier(def, file.tier);
    return def;
}

Result<EnemyDef> EnemyDef::from_nota(std::string_view text) {
    const nota::Value v = TRY(nota::parse(text, nota::MAX_DEPTH));
    const EnemyFile file = TRY(read_enemy_file(v));
    auto def = try_from(file);
    // `try_from` sees only the fields, not where they stood, so the position of the record is put
    // on its error here.
    if (!def) return fail(nota::at(v.pos, def.error()));
    return def;
}

// Makes a definition without a file by filling in the id, the tier and the atlas folders derived
// from the id, then taking the same way as a file that was read. No refused key is set, so a
// failure can only be a defect of the program.
EnemyDef EnemyDef::from_tier(std::string_view id, std::uint32_t tier) {
    EnemyFile file;
    file.id = std::string(id);
    file.tier = tier;
    file.atlas_male = mods::atlas_folder(file.id, false);
    file.atlas_female = mods::atlas_folder(file.id, true);
    auto def = try_from(file);
    if (!def) stop("a file without refused keys");
    return std::move(*def);
}

void EnemyDef::set_tier(std::uint32_t new_tier) { apply_tier(*this, new_tier); }

Scaled EnemyDef::scaled(std::uint32_t stage) const {
    // The number of stages after the first. Stage 0 counts as stage 1, which also keeps the
    // unsigned subtraction from wrapping.
    const float s = static_cast<float>(stage == 0 ? 0 : stage - 1);

    Scaled out;
    // At stage 11, s is 10, so 100 hit points become 100 * 1.8 + 40 = 220. Weight is the one stat
    // that does not grow.
    out.stats.max_hp = stats.max_hp * (0.08f * s + 1.0f) + 4.0f * s;
    out.stats.max_stamina = stats.max_stamina * (0.05f * s + 1.0f) + 2.0f * s;
    out.stats.attack = stats.attack * (0.03f * s + 1.0f);
    out.stats.speed = stats.speed * (0.015f * s + 1.0f);
    out.stats.weight = stats.weight;

    // The book takes the stage as passed, not `s`, so stages 0 and 1 may differ here although
    // their stats are equal.
    out.mind.book = combos::enemy_book(tier, stage + combo_ahead, combo_len);  // wraps at 32 bits
    // Each factor is raised to its lower bound, then lowered to its upper bound.
    auto bound = [](float v, float lo, float hi) { return std::min(std::max(v, lo), hi); };
    // At stage 11 an aggression of 0.5 becomes 0.65, and an error chance of 0.25 falls to 0.17.
    // The bounds hold at the first stage too, so a tier value outside them is pulled in even
    // without growth.
    out.mind.aggression = bound(mind.aggression + 0.015f * s, 0.35f, 0.92f);
    out.mind.error_chance = bound(mind.error_chance - 0.008f * s, 0.02f, 0.25f);
    out.mind.dodge_bias = bound(mind.dodge_bias + 0.02f * s, 0.2f, 0.75f);
    out.mind.block_bias = bound(mind.block_bias + 0.025f * s, 0.0f, 0.8f);

    // One tick quicker every two stages, never below 2.
    const auto k = static_cast<std::uint8_t>(std::clamp(0.5f * s, 0.0f, 255.0f));
    const int delay = mind.reaction_delay > k ? mind.reaction_delay - k : 0;
    // A delay of 0, 1 or 2 comes out as 2, so a mind that starts below 2 is raised to it. From 10
    // at stage 5, k is 2 and the result 8.
    out.mind.reaction_delay = static_cast<std::uint8_t>(delay < 3 ? 2 : delay);
    return out;
}

namespace {

std::string mind_text(const EnemyMind& m) {
    return "EnemyMind { aggression: " + nota::f32_debug(m.aggression) +
           ", reaction_delay: " + std::to_string(m.reaction_delay) + ", error_chance: " +
           nota::f32_debug(m.error_chance) + ", dodge_bias: " + nota::f32_debug(m.dodge_bias) +
           ", block_bias: " + nota::f32_debug(m.block_bias) + " }";
}

}  // namespace

std::string debug_text(const EnemyDef& d) {
    return "EnemyDef { id: " + nota::quoted_debug(d.id) + ", tier: " + std::to_string(d.tier) +
           ", min_stage: " + std::to_string(d.min_stage) + ", atlas_male: " + nota::quoted_debug(d.atlas_male) +
           ", atlas_female: " + nota::quoted_debug(d.atlas_female) + ", stats: " + traits::debug_text(d.stats) +
           ", mind: " + mind_text(d.mind) + ", combo_len: " + std::to_string(d.combo_len) +
           ", combo_ahead: " + std::to_string(d.combo_ahead) + " }";
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Enemy catalog

namespace {

// The order of this table does not decide the order of the catalog: `builtin` sorts by tier and id
// after reading.
constexpr BuiltinEnemy BUILTIN_ENEMIES[] = {
    {"chicken1.nota", embedded::enemy_chicken1_nota}, {"enemy1.nota", embedded::enemy_enemy1_nota},
    {"enemy10.nota", embedded::enemy_enemy10_nota},   {"enemy11.nota", embedded::enemy_enemy11_nota},
    {"enemy2.nota", embedded::enemy_enemy2_nota},     {"enemy3.nota", embedded::enemy_enemy3_nota},
    {"enemy4.nota", embedded::enemy_enemy4_nota},     {"enemy5.nota", embedded::enemy_enemy5_nota},
    {"enemy6.nota", embedded::enemy_enemy6_nota},     {"enemy7.nota", embedded::enemy_enemy7_nota},
    {"enemy8.nota", embedded::enemy_enemy8_nota},     {"enemy9.nota", embedded::enemy_enemy9_nota},
};
static_assert(std::size(BUILTIN_ENEMIES) == 12);

// Tiers ascending, equal tiers by id byte for byte.
bool tier_id_less(const EnemyDef& a, const EnemyDef& b) {
    // Ids are compared as text, so within one tier "enemy10" comes before "enemy2".
    if (a.tier != b.tier) return a.tier < b.tier;
    return a.id < b.id;
}


using disk::path_text;

// The whole file as UTF-8 text, or the system's text of the failure.
Result<std::string> read_text(const std::filesystem::path& path) {
    std::string text = TRY(disk::read_file(path));
    if (!utf8::valid(text)) return fail("the file is not valid UTF-8 text");
    return text;
}

// The extension of a file name: after its last point, none without a point or when the only point
// leads the name.
std::optional<std::string_view> extension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // A file called just ".nota" has no extension and is not listed by `read_dir`, while
    // "a.b.nota" has the extension "nota".
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    return name.substr(dot + 1);
}

}  // namespace

// Stable, so definitions with the same tier and the same id stay in the order they came in.
void sort_by_tier(std::vector<EnemyDef>& defs) { std::stable_sort(defs.begin(), defs.end(), tier_id_less); }

std::span<const BuiltinEnemy> builtin_enemies() { return BUILTIN_ENEMIES; }

EnemyCatalog EnemyCatalog::builtin() {
    EnemyCatalog out;
    for (const BuiltinEnemy& b : BUILTIN_ENEMIES) {
        auto def = EnemyDef::from_nota(b.text());
        // These texts are part of the program, so one that does not read is a defect and stops it
        // instead of being returned as an error.
        if (!def) stop("assets/enemies/" + std::string(b.file) + ": " + def.error());
        out.defs.push_back(std::move(*def));
    }
    sort_by_tier(out.defs);
    return out;
}

Result<std::vector<EnemyFileRead>> EnemyCatalog::read_dir(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // Only a folder that cannot be opened fails the whole call. A file that cannot be read or
    // understood becomes an entry holding its error, and the others are still read.
    if (ec) return fail(ec.message());

    // (file name as UTF-8, path) of the entries with the extension "nota".
    std::vector<std::pair<std::string, fs::path>> files;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;  // an entry the listing cannot read ends what can be listed
        const std::string name = path_text(it->path().filename());
        if (extension(name) == "nota") files.emplace_back(name, it->path());
    }
    // A directory lists its entries in no given order. Sorting by name makes the result, and the
    // file whose error `from_dir` reports first, the same from run to run.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<EnemyFileRead> out;
    for (auto& [name, path] : files) {
        Result<std::string> text = read_text(path);
        // The definition starts out as an error, with the message of a failed read or an empty
        // one, and the next line replaces it once there is text. `text_read` tells the two kinds
        // of failure apart afterwards.
        EnemyFileRead read{name, path, text.has_value(), fail(text ? std::string() : text.error())};
        if (text) read.def = EnemyDef::from_nota(*text);
        out.push_back(std::move(read));
    }
    return out;
}

Result<EnemyCatalog> EnemyCatalog::from_dir(const std::filesystem::path& folder) {
    EnemyCatalog out;
    for (EnemyFileRead& read : TRY(read_dir(folder))) {
        // One bad file fails the whole folder. An error in the contents gets the path in front of
        // it, while a failed read is passed on as it came.
        if (!read.def) {
            if (!read.text_read) return fail(read.def.error());
            return with_prefix(path_text(folder / read.name), read.def.error());
        }
        out.defs.push_back(std::move(*read.def));
    }
    sort_by_tier(out.defs);
    return out;
}

// The folders in order of preference: the one named by the environment, the one fixed at build
// time if there is one, then a path relative to the working directory. Whether they exist is found
// out by `first_found`.
std::vector<std::filesystem::path> EnemyCatalog::candidates() {
    std::vector<std::filesystem::path> out;
    if (const std::optional<std::string> assets = disk::env_value("TAVVIK_ASSETS"))
        if (const std::optional<std::filesystem::path> folder = disk::native_path(*assets))
            out.push_back(*folder / "enemies");
#ifdef TAVVIK_TREE_ASSETS
    out.push_back(std::filesystem::path(TAVVIK_TREE_ASSETS) / "enemies");
#endif
    out.emplace_back("assets/enemies");
    return out;
}

EnemyCatalog EnemyCatalog::first_found(std::span<const std::filesystem::path> folders) {
    for (const auto& folder : folders) {
        auto found = from_dir(folder);
        // A folder that fails or holds no enemies is passed over and its error dropped. Folders
        // are not merged: the first that reads in full and is not empty supplies the whole
        // catalog, else the built-in one does.
        if (found && !found->defs.empty()) return std::move(*found);
    }
    return builtin();
}

EnemyCatalog EnemyCatalog::load() { return first_found(candidates()); }

// The pointer leads into `defs`, so it holds only as long as that list is neither changed nor
// destroyed. Of several definitions with the same id, the first is returned.
const EnemyDef* EnemyCatalog::get(std::string_view id) const {
    for (const EnemyDef& d : defs)
        if (d.id == id) return &d;
    return nullptr;
}

// Picks at most four types for a stage: those already unlocked, narrowed to the ones unlocked
// last, and handed back in tier order. The pointers lead into `defs`.
std::vector<const EnemyDef*> EnemyCatalog::available(std::uint32_t stage) const {
    std::vector<const EnemyDef*> out;
    for (const EnemyDef& d : defs)
        if (d.min_stage <= stage) out.push_back(&d);
    // When nothing is unlocked yet, the whole catalog is the choice, so the result is empty only
    // for an empty catalog.
    if (out.empty())
        for (const EnemyDef& d : defs) out.push_back(&d);
    std::stable_sort(out.begin(), out.end(), [](const EnemyDef* a, const EnemyDef* b) {
        if (a->min_stage != b->min_stage) return a->min_stage < b->min_stage;
        return a->tier < b->tier;
    });
    // The latest unlocked stand at the end. With minimum stages 1, 2, 3, 5, 7 and 9 at stage 9,
    // those of 3, 5, 7 and 9 remain; on equal minimum stages the higher tiers do.
    if (out.size() > 4) out.erase(out.begin(), out.end() - 4);
    // Back to tier order, because the weighted draw in `generate_stage` walks the list: another
    // order would give other enemies for the same seed.
    std::stable_sort(out.begin(), out.end(), [](const EnemyDef* a, const EnemyDef* b) { return tier_id_less(*a, *b); });
    return out;
}

// The unlocked types that `available` has dropped for the stage, less the ids in `leave_out`. If
// `available` fell back to the whole catalog, nothing is unlocked and this list is empty.
std::vector<const EnemyDef*> EnemyCatalog::legacy(std::uint32_t stage, const std::set<std::string>& leave_out) const {
    const std::vector<const EnemyDef*> current = available(stage);
    std::vector<const EnemyDef*> out;
    for (const EnemyDef& d : defs) {
        if (d.min_stage > stage || leave_out.contains(d.id)) continue;
        // Compared by id, not by address, so a second definition that shares its id with a current
        // type does not count as an older one.
        const bool is_current =
            std::any_of(current.begin(), current.end(), [&](const EnemyDef* c) { return c->id == d.id; });
        if (!is_current) out.push_back(&d);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Random streams and wave sizes

Stream Stream::start(std::uint64_t key, std::uint64_t seed) {
    // Equal to `rng::keyed(key, seed, 0)`, as key * KEY_MUL + KEY_MUL is (key + 1) * KEY_MUL in
    // wrapping arithmetic. A zero state is replaced, since a xorshift would stay at 0.
    return Stream{rng::nonzero((key * rng::KEY_MUL + rng::KEY_MUL) ^ (seed * rng::GOLDEN))};
}

// The three key functions give the stage plan, the wave sizes and the armed enemies streams of
// their own, so drawing from one does not move another. Changing a constant in them changes the
// stages of existing seeds.
std::uint64_t Stream::stage_key(std::uint32_t stage) { return (std::uint64_t{stage} * 40503) ^ 0xC0FFEE00ULL; }

std::uint64_t Stream::wave_key(std::uint32_t stage, std::uint64_t wave) {
    // The stage sits above bit 24, so different pairs of stage and wave have different keys while
    // the wave number is below 2^24.
    return wave ^ (std::uint64_t{stage} << 24) ^ 0x57A9E51EULL;
}

std::uint64_t Stream::armed_key(std::uint32_t stage, std::uint64_t k) {
    // As for waves, but with the stage from bit 20 up: keys stay distinct while k is below 2^20.
    return (k ^ 0xA43ED0ULL) ^ (std::uint64_t{stage} << 20);
}

std::uint64_t Stream::next() { return rng::next(state); }

float Stream::unit() { return rng::unit(next()); }

// `n` must not be 0, as the remainder would be undefined; callers check for an empty list or raise
// the total to 1 first.
std::uint64_t Stream::below(std::uint64_t n) { return next() % n; }

namespace {

// Rises from 0 at stages 0 and 1 to 6 at stage 7 and stays there. It moves weight from waves of
// one to waves of three.
std::uint32_t wave_m(std::uint32_t stage) { return std::min(std::max(stage, 1u) - 1, 6u); }

}  // namespace

// Stage 1 has 2 enemies, stage 10 has 11, and from stage 11 on there are 12.
std::uint32_t total_enemies(std::uint32_t stage) { return stage >= 11 ? 12 : stage + 1; }

std::array<std::uint32_t, 3> wave_weights(std::uint32_t stage) {
    const std::uint32_t m = wave_m(stage);
    // The weights of waves of one, two and three enemies. They add up to 18 at each stage: 9, 6, 3
    // at first and 3, 6, 9 from stage 7 on.
    return {9 - m, 6, m + 3};
}

std::uint32_t wave_size(std::uint64_t seed, std::uint32_t stage, std::uint64_t wave) {
    // The opening wave of the first stage is a single enemy, whatever the seed.
    if (stage <= 1 && wave == 0) return 1;
    const std::uint32_t m = wave_m(stage);
    Stream st = Stream::start(Stream::wave_key(stage, wave), seed);
    // Draws out of the 18 that the weights of `wave_weights` add up to; the limits below are their
    // running sums and must change with them. At stage 4, m is 3: 0 to 5 gives one, 6 to 11 two,
    // 12 to 17 three.
    const std::uint64_t r = st.below(18);
    if (r < 9 - m) return 1;
    if (r < 15 - m) return 2;
    return 3;
}

std::vector<std::uint32_t> split_waves(std::uint64_t seed, std::uint32_t stage, std::uint32_t total) {
    std::vector<std::uint32_t> out;
    std::uint32_t left = total;
    for (std::uint64_t i = 0; left > 0; ++i) {
        // The last wave is cut to what is left: a total of 5 with drawn sizes 2, 2 and 3 gives 2,
        // 2 and 1. A drawn size is at least 1, so the loop ends; a total of 0 gives no waves.
        const std::uint32_t n = std::min(wave_size(seed, stage, i), left);
        out.push_back(n);
        left -= n;
    }
    return out;
}

std::uint32_t wave_cap(std::uint32_t n) {
    // Here n + 1 would wrap to 0 and make the cap 0. The 1 returned instead is the lowest cap the
    // other line can give, for n = 0.
    if (n == UINT32_MAX) return 1;
    return std::min(n + 1, 3u);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Items of a stage

float armed_budget(std::uint32_t stage) {
    // Stages up to 3 keep the base of 20, and stage 5 has 20 * 1.35^2 = 36.45. The exponent stops
    // at 60, reached at stage 63, so the budget stays finite.
    const std::uint32_t e = std::min(stage > 3 ? stage - 3 : 0u, 60u);
    return 20.0f * fmath::pow(1.35f, static_cast<float>(e));
}

std::vector<items::ItemKind> armory(std::uint32_t stage) {
    using items::ItemKind;
    const float budget = armed_budget(stage);
    auto price = [](ItemKind k) { return items::info(k).price; };
    auto by_price = [&](ItemKind a, ItemKind b) { return price(a) < price(b); };

    std::vector<ItemKind> affordable;
    for (std::size_t i = 0; i < items::ITEM_KIND_COUNT; ++i) {
        const auto k = static_cast<ItemKind>(i);
        if (static_cast<float>(price(k)) <= budget) affordable.push_back(k);
    }
    // Sorted by price first, so that the two searches below find the cheapest gun and the cheapest
    // throwable. Equal prices keep the order of the item kinds.
    std::stable_sort(affordable.begin(), affordable.end(), by_price);

    std::vector<ItemKind> out;
    const auto gun = std::find_if(affordable.begin(), affordable.end(), items::is_gun);
    const auto throwable = std::find_if(affordable.begin(), affordable.end(), items::is_throwable);
    if (gun != affordable.end()) out.push_back(*gun);
    if (throwable != affordable.end()) out.push_back(*throwable);

    const float band = budget / 4.484034f;
    for (ItemKind k : affordable) {
        if (std::find(out.begin(), out.end(), k) != out.end()) continue;
        // The gun and the throwable count towards the five. Cheap items fill the list up to that
        // number, and beyond it only those priced at or above the band get in. At stage 5 the band
        // is 36.45 / 4.484034, about 8.13.
        if (out.size() < 5 || static_cast<float>(price(k)) >= band) out.push_back(k);
    }
    // The gun and the throwable were put in front, so the list is sorted again. `armed_with` picks
    // by position, which makes this order part of what a seed gives.
    std::stable_sort(out.begin(), out.end(), by_price);
    return out;
}

std::optional<items::ItemKind> armed_with(std::uint64_t seed, std::uint32_t stage, std::uint32_t k) {
    if (stage <= 2) return std::nullopt;
    Stream st = Stream::start(Stream::armed_key(stage, k), seed);
    // About one enemy in ten carries something. The draw comes from a stream keyed by stage and
    // `k`, so it depends neither on the other enemies nor on the draws of the plan.
    if (st.unit() >= 0.1f) return std::nullopt;
    const std::vector<items::ItemKind> kinds = armory(stage);
    if (kinds.empty()) return std::nullopt;
    return kinds[st.below(kinds.size())];
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Stage plans

StagePlan generate_stage(std::uint64_t seed, std::uint32_t stage, const EnemyCatalog& catalog,
                         const std::set<std::string>& excluded) {
    const std::uint32_t s = std::max(stage, 1u);
    StagePlan plan;
    plan.stage = s;

    const std::vector<std::uint32_t> sizes = split_waves(seed, s, total_enemies(s));
    // One stream runs through the whole stage. For each enemy it gives the chance of an older
    // type, if there are any, then the type, then the sex. A draw added, dropped or moved changes
    // the enemies after it.
    Stream st = Stream::start(Stream::stage_key(s), seed);
    const std::vector<const EnemyDef*> current = catalog.available(s);
    const std::vector<const EnemyDef*> older = catalog.legacy(s, excluded);

    // Chance that a slot brings back an older type.
    constexpr float LEGACY_CHANCE = 0.12f;
    std::uint32_t placed = 0;
    for (const std::uint32_t n : sizes) {
        std::vector<PlannedEnemy> wave;
        for (std::uint32_t slot = 0; slot < n; ++slot) {
            const EnemyDef* type = nullptr;
            if (!current.empty()) {
                // Without older types the test ends before `unit` is called and uses up no draw,
                // so whether that list is empty also shifts the later draws.
                if (!older.empty() && st.unit() < LEGACY_CHANCE) {
                    type = older[st.below(older.size())];
                } else {
                    std::uint32_t total = 0;
                    // Types are drawn in proportion to their tier, with tier 0 counting as 1. For
                    // tiers 1, 2 and 3 the total is 6: r = 0 picks the first, 1 and 2 the second,
                    // 3 to 5 the third.
                    for (const EnemyDef* d : current) total += std::max(d->tier, 1u);
                    const std::uint64_t r = st.below(std::max(total, 1u));
                    type = current.back();
                    std::uint32_t run = 0;
                    for (const EnemyDef* d : current) {
                        run += std::max(d->tier, 1u);
                        if (run > r) {
                            type = d;
                            break;
                        }
                    }
                }
            } else {
                if (older.empty()) break;
                if (st.unit() >= LEGACY_CHANCE) continue;
                type = older[st.below(older.size())];
            }

            PlannedEnemy e;
            e.female = st.unit() < 0.5f;
            e.id = type->id;
            e.atlas = e.female ? type->atlas_female : type->atlas_male;
            e.tier = type->tier;
            Scaled grown = type->scaled(s);
            e.stats = grown.stats;
            e.mind = std::move(grown.mind);
            // `placed` counts through the whole stage, not within a wave, so enemies in the same
            // slot of different waves have different armed keys.
            if (s >= 3) e.item = armed_with(seed, s, placed);
            wave.push_back(std::move(e));
            ++placed;
        }
        // Waves without an enemy are left out, so an empty catalog gives a plan with no waves.
        if (!wave.empty()) plan.waves.push_back(std::move(wave));
    }
    return plan;
}

std::uint32_t StagePlan::enemy_count() const {
    std::uint32_t n = 0;
    for (const auto& w : waves) n += static_cast<std::uint32_t>(w.size());
    return n;
}

std::uint32_t StagePlan::max_wave() const {
    // Stays 0 for a plan without waves, as do `enemy_count` and `max_tier`.
    std::size_t n = 0;
    for (const auto& w : waves) n = std::max(n, w.size());
    return static_cast<std::uint32_t>(n);
}

std::uint32_t StagePlan::max_tier() const {
    std::uint32_t t = 0;
    for (const auto& w : waves)
        for (const PlannedEnemy& e : w) t = std::max(t, e.tier);
    return t;
}

// Adds up one number for how much a stage asks of the player: the count of enemies, the largest
// wave, and for each enemy its stats, mind and tier plus the combos counted for the stage. A plan
// without waves gives 0.
float StagePlan::heft() const {
    // The combos a first-tier enemy of this stage knows to two steps or more.
    const combos::ComboBook book = combos::enemy_book(1, stage, 2);
    // The smaller of the catalog and MAX_COMBOS bounds the loop, which keeps the index within
    // both.
    const std::size_t places = std::min(combos::catalog().size(), combos::MAX_COMBOS);
    std::uint32_t c = 0;
    for (std::size_t i = 0; i < places; ++i)
        if (book.steps[i] >= 2) ++c;

    // Two enemies in waves of one start at 2 * 20 + 8 = 48.
    float h = static_cast<float>(enemy_count()) * 20.0f;
    h = h + static_cast<float>(max_wave()) * 8.0f;
    for (const auto& w : waves) {
        for (const PlannedEnemy& e : w) {
            h = h + e.stats.max_hp;
            h = h + e.stats.max_stamina * 0.5f;
            // `a` takes in the running total `h`, which is why `h` is assigned and not added to
            // further down. Float sums depend on their order, so regrouping these lines can change
            // the last digits.
            float a = e.stats.attack * 40.0f + h;
            // A quicker enemy weighs more: a delay of 10 adds 30, one of 20 nothing, and a longer
            // one takes away.
            a = static_cast<float>(20 - static_cast<int>(e.mind.reaction_delay)) * 3.0f + a;
            a = (1.0f - e.mind.error_chance) * 20.0f + a;
            const float b = e.mind.dodge_bias * 10.0f + e.mind.block_bias * 10.0f;
            // For tier 1, 100 hit points, 60 stamina, attack 1, delay 10, error chance 0.2, dodge
            // 0.3 and block 0.2, an enemy adds 100 + 30 + 40 + 30 + 16 + 5 + 12 = 233, and 3 more
            // for each combo counted.
            h = static_cast<float>(e.tier) * 12.0f + (a + b);
            h = h + static_cast<float>(c) * 3.0f;
        }
    }
    return h;
}

}  // namespace campaign
