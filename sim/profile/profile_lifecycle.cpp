// profile: the life of a profile (see profile.hpp): made fresh from the clock, loaded from the save file,
// migrated from older versions and sanitised, saved.
//
// A save file that exists but cannot be used is never simply replaced: `load_or_new` first renames it
// beside itself, and when that fails it tells its caller not to save over it.
//
// Index of this file
// [SECTION] Fresh profiles
// [SECTION] Migration
// [SECTION] Loading and saving
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "sim/base/disk.hpp"
#include "sim/catalog/combos.hpp"
#include "sim/profile/mastery.hpp"
#include "sim/base/rng.hpp"
#include "sim/profile/profile.hpp"

namespace profile {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t CLOCK_MIX = 0xA5A51234F00DULL;

// Refunds of the two legacy upgrades.
constexpr std::uint32_t REFUND_COMBO = 80;
constexpr std::uint32_t REFUND_SPECIAL = 140;

// Potions of all four kinds together.
constexpr std::uint8_t POTION_LIMIT = 15;

constexpr std::string_view OUTFIT_OLD_ID = "shade";
constexpr std::string_view OUTFIT_NEW_ID = "enemy6";

// Files of version 5 whose player had prestiged start their new prestige record from here.
constexpr std::uint32_t V5_RECORD_BEFORE_RUN = 10;

// Names of the kept file: "<file>.unreadable-<stamp>", then "-2", "-3", ... when taken.
constexpr std::string_view KEPT_MARK = ".unreadable-";
constexpr int KEPT_NAME_TRIES = 100;

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Fresh profiles
//-----------------------------------------------------------------------------

Profile fresh_at(std::chrono::system_clock::time_point now) {
    const auto since_epoch = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    const std::uint64_t nanos = since_epoch < 0 ? 1 : static_cast<std::uint64_t>(since_epoch);
    rng::Rng r = rng::Rng::seeded(nanos ^ CLOCK_MIX);

    Profile p;
    p.body = r.next_unit() < 0.5f ? traits::BodyKind::Female : traits::BodyKind::Male;
    p.ground_seed = r.next();
    p.options.lang = lang_from_system();
    return p;
}

Profile fresh_random() { return fresh_at(std::chrono::system_clock::now()); }

//-----------------------------------------------------------------------------
// [SECTION] Migration
//-----------------------------------------------------------------------------

namespace {

void rename_combos(std::map<std::string, std::uint8_t>& m, const ComboRename& r) {
    const auto old = m.find(std::string(r.from));
    if (old == m.end()) return;
    const std::uint8_t count = old->second;
    m.erase(old);
    std::uint8_t& now = m[std::string(r.to)];
    now = std::max(now, count);
}

// Drops names the catalog does not know and caps every count at its combo's number of moves.
void check_against(std::map<std::string, std::uint8_t>& m, std::span<const combos::ComboDef> catalog) {
    for (auto it = m.begin(); it != m.end();) {
        const auto def = std::find_if(catalog.begin(), catalog.end(),
                                      [&](const combos::ComboDef& c) { return c.name == it->first; });
        if (def == catalog.end()) {
            it = m.erase(it);
            continue;
        }
        it->second = static_cast<std::uint8_t>(std::min<std::size_t>(it->second, def->moves.size()));
        ++it;
    }
}

void step_to_6(Profile& p) {
    p.stage_record = p.best_stage;
    p.record_before_run = p.prestige_bonus != 0 ? V5_RECORD_BEFORE_RUN : 0;
    p.prestiges = 0;
    p.version = 6;
}

void step_to_7(Profile& p) {
    for (auto& [kind, xp] : p.weapon_xp) xp = mastery::xp_from_v6(kind, xp);
    p.version = 7;
}

}  // namespace

void migrate(Profile& p) {
    // 1. Version steps; 1 to 5 change nothing but the number, except the legacy upgrades of version 1.
    if (p.version <= 1) {
        if (p.upgrades.combo) p.coins += REFUND_COMBO;
        if (p.upgrades.special) p.coins += REFUND_SPECIAL;
        p.upgrades.combo = false;
        p.upgrades.special = false;
        p.best_stage = std::max<std::uint32_t>(p.best_stage, 1);
    }
    if (p.version <= 5) step_to_6(p);
    if (p.version == 6) step_to_7(p);

    // 2. The record over all runs is at least the best stage of this one.
    p.stage_record = std::max(p.stage_record, p.best_stage);

    // 3, 4. Outfit ids; a worn outfit must be owned.
    if (p.outfits.erase(std::string(OUTFIT_OLD_ID)) > 0) p.outfits.insert(std::string(OUTFIT_NEW_ID));
    if (p.outfit == OUTFIT_OLD_ID) p.outfit = std::string(OUTFIT_NEW_ID);
    if (p.outfit && !p.outfits.contains(*p.outfit)) p.outfit.reset();

    // 5. The potion limit; the earlier kinds keep their counts first.
    std::uint8_t room = POTION_LIMIT;
    for (std::uint8_t* count : {&p.potions, &p.energy_potions, &p.strength_potions, &p.speed_potions}) {
        *count = std::min(*count, room);
        room -= *count;
    }

    // 6. A gun or throwable with no uses left is gone; what stays is not burning.
    if (p.held) {
        if (items::is_melee(p.held->kind) || p.held->uses != 0) p.held->fuse = 0;
        else p.held.reset();
    }

    // 7, 8. Combo names: renamed ones, then only those of the catalog in use, at most their length.
    for (const ComboRename& r : COMBO_RENAMES) {
        rename_combos(p.combos, r);
        rename_combos(p.mastery, r);
    }
    const std::span<const combos::ComboDef> catalog = combos::catalog();
    check_against(p.combos, catalog);
    check_against(p.mastery, catalog);
}

std::optional<Profile> from_nota(std::string_view text) {
    Result<Profile> read = read_profile(text);
    if (!read || read->version == 0 || read->version > PROFILE_VERSION) return std::nullopt;
    migrate(*read);
    return std::move(*read);
}

//-----------------------------------------------------------------------------
// [SECTION] Loading and saving
//-----------------------------------------------------------------------------

namespace {

// "YYYYMMDD-HHMMSS" of the clock reading, in UTC.
std::string stamp(std::chrono::system_clock::time_point now) {
    const auto secs = std::chrono::floor<std::chrono::seconds>(now);
    const auto day = std::chrono::floor<std::chrono::days>(secs);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss time{secs - day};
    char out[32];
    std::snprintf(out, sizeof out, "%04d%02u%02u-%02d%02d%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return out;
}

// Renames the file to the first free kept name beside it and returns that name.
// NOTE: a name is taken as free when nothing stands there just before the rename.
Result<fs::path> keep_aside(const fs::path& file, std::chrono::system_clock::time_point now) {
    const std::string base = std::string(KEPT_MARK) + stamp(now);
    for (int n = 1; n <= KEPT_NAME_TRIES; ++n) {
        fs::path kept = file;
        kept += base + (n > 1 ? "-" + std::to_string(n) : std::string());
        std::error_code ec;
        const fs::file_status there = fs::symlink_status(kept, ec);
        if (there.type() == fs::file_type::none) return fail(ec.message());
        if (there.type() != fs::file_type::not_found) continue;
        fs::rename(file, kept, ec);
        if (ec) return fail(ec.message());
        return kept;
    }
    return fail("every name for keeping it is taken");
}

}  // namespace

Loaded load_or_new(std::string_view path, std::chrono::system_clock::time_point now) {
    const std::optional<fs::path> file = disk::native_path(path);
    if (!file) return {fresh_at(now), true, false};

    std::error_code ec;
    if (fs::status(*file, ec).type() == fs::file_type::not_found) return {fresh_at(now), true, true};

    if (const Result<std::string> text = disk::read_file(*file)) {
        if (std::optional<Profile> p = from_nota(*text)) return {std::move(*p), false, true};
    }

    // The file is there but gives no profile: keep it before anything may take its place.
    const Result<fs::path> kept = keep_aside(*file, now);
    if (!kept) {
        std::fprintf(stderr, "tavvik: the save file %s cannot be read and could not be kept aside (%s); "
                             "a new profile is used and will not be saved over it\n",
                     std::string(path).c_str(), kept.error().c_str());
        return {fresh_at(now), true, false};
    }
    std::fprintf(stderr, "tavvik: the save file could not be read; it was kept as %s\n", disk::path_text(*kept).c_str());
    return {fresh_at(now), true, true};
}

Loaded load_or_new(std::string_view path) { return load_or_new(path, std::chrono::system_clock::now()); }

Result<void> save(const Profile& p, std::string_view path) {
    const std::string text = TRY(to_nota(p));
    return disk::write_atomic(path, text);
}

}  // namespace profile
