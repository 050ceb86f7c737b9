// profile: see profile.hpp. Where the save file lies is in profile_files.cpp; its reads and writes are disk's.
//
// Index of this file
// [SECTION] Interface language
// [SECTION] Options
// [SECTION] Profile
#include "sim/profile/profile.hpp"

#include <algorithm>
#include <cmath>
#include "sim/base/disk.hpp"

#include "sim/base/text.hpp"

namespace profile {

namespace {

// A gain as it may be kept: not a number becomes `fallback`, anything else is limited to 0..1.
float volume_in_range(float v, float fallback) {
    // The test has to come before the clamp: comparisons with a NaN are false, so std::clamp would
    // hand it back unchanged. Infinities need no case of their own; they end at 0 or 1.
    if (std::isnan(v)) return fallback;
    return std::clamp(v, 0.0f, 1.0f);
}

// These names are plain strings repeated in `to_value` and in the reader below, and the compiler
// does not compare them, so a renamed or added field has to be changed in all three places. corner
// and margin are listed although the writer leaves them out while they are unset.
constexpr std::array<std::string_view, 12> OPTIONS_FIELDS = {
    "scale",    "opacity", "sound",  "vol_master", "vol_attacks", "vol_coins",
    "vol_ui",   "corner",  "margin", "paused",     "lang",        "fps",
};
constexpr nota::RecordRules OPTIONS_RULES = {"struct Options", "Options", OPTIONS_FIELDS, false};

// combo and special stay in the list for files of version 1, where `migrate` turns them into
// coins; `to_value` writes just the other five.
constexpr std::array<std::string_view, 7> UPGRADES_FIELDS = {"hp",    "stamina", "attack", "reaction",
                                                             "speed", "combo",   "special"};
constexpr nota::RecordRules UPGRADES_RULES = {"struct Upgrades", "Upgrades", UPGRADES_FIELDS, false};

// The size is spelled out: a name too many does not compile, but a name too few leaves an empty
// one at the end, so the number has to change together with the list.
constexpr std::array<std::string_view, 25> PROFILE_FIELDS = {
    "version",        "coins",          "body",           "ground_seed",      "upgrades",
    "wins",           "losses",         "options",        "combos",           "combo_buys",
    "mastery",        "best_stage",     "potions",        "energy_potions",   "strength_potions",
    "speed_potions",  "held",           "outfit",         "outfits",          "outfit_streak",
    "prestige_bonus", "stage_record",   "record_before_run", "prestiges",     "weapon_xp",
};
constexpr nota::RecordRules PROFILE_RULES = {"struct Profile", "Profile", PROFILE_FIELDS, false};

// Serves the maps keyed by text, whatever the width of their counts. A std::map is walked in key
// order, so equal maps give their entries in the same order regardless of how they were filled.
template <class V>
nota::Value text_map(const std::map<std::string, V>& m) {
    nota::Value out = nota::Value::map();
    for (const auto& [key, value] : m) out.add_entry(nota::Value::str(key), nota::Value::integer(value));
    return out;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Interface language
//-----------------------------------------------------------------------------

std::optional<Lang> lang_from_code(std::string_view code) {
    // The index found is cast straight to the enum, which holds because LANG_CODES lists the codes
    // in the order of the enumerators: "de" is found at 2, and `Lang::De` is 2.
    for (std::size_t i = 0; i < LANG_COUNT; ++i)
        if (LANG_CODES[i] == code) return static_cast<Lang>(i);
    return std::nullopt;
}

// Cuts the name down step by step: "de_DE.UTF-8" becomes "de_DE", then "de". "pt_BR" passes the
// cuts as "pt" and yields none at the final lookup, as no language has that code.
std::optional<Lang> lang_from_locale(std::string_view locale) {
    std::string_view s = text::trim_unicode(locale);
    if (s.empty()) return std::nullopt;
    // Without a dot, find gives npos and substr keeps the whole text; the cut at the territory
    // below relies on the same behaviour, so a bare "fr" comes through whole.
    s = s.substr(0, s.find('.'));  // the character set
    const std::size_t cut = s.find_first_of("_-");  // the territory or script
    if (cut == 0) return std::nullopt;
    s = s.substr(0, cut);
    // Turns away "C" and "eng", and also "C.UTF-8", which is down to "C" by now.
    if (s.size() != 2) return std::nullopt;
    std::string lower(s);
    // Folds ASCII letters by hand, so the result does not depend on the C locale of the process.
    // `lang_from_code` compares exactly and would miss "DE".
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lang_from_code(lower);
}

Lang lang_from_system() {
    // The order is the precedence of the POSIX locale variables, but a value that names no known
    // language does not end the search: LC_ALL=C with LANG=nl_NL.UTF-8 gives `Nl`.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (auto value = disk::env_value(var))
            if (auto lang = lang_from_locale(*value)) return *lang;
    }
    return Lang::En;
}

//-----------------------------------------------------------------------------
// [SECTION] Options
//-----------------------------------------------------------------------------

void set_volume(Options& o, std::uint8_t channel, float value) {
    // Every case that reaches the store below has set the pointer, because an unknown channel
    // returns from the switch. The current gain doubles as the fallback, which is how a NaN leaves
    // it as it was.
    float* gain = nullptr;
    switch (channel) {
        case 0: gain = &o.vol_master; break;
        case 1: gain = &o.vol_attacks; break;
        case 2: gain = &o.vol_coins; break;
        case 3: gain = &o.vol_ui; break;
        default: return;
    }
    *gain = volume_in_range(value, *gain);
}

nota::Value to_value(const Options& o) {
    nota::Value v = nota::Value::record();
    v.add_field("scale", nota::Value::integer(o.scale));
    v.add_field("opacity", nota::Value::f32(o.opacity));
    v.add_field("sound", nota::Value::boolean_of(o.sound));
    v.add_field("vol_master", nota::Value::f32(o.vol_master));
    v.add_field("vol_attacks", nota::Value::f32(o.vol_attacks));
    v.add_field("vol_coins", nota::Value::f32(o.vol_coins));
    v.add_field("vol_ui", nota::Value::f32(o.vol_ui));
    // The legacy placement is written bare, and only while it is set.
    if (o.corner) v.add_field("corner", nota::member(*o.corner));
    if (o.margin) v.add_field("margin", nota::Value::int_of(*o.margin));
    v.add_field("paused", nota::Value::boolean_of(o.paused));
    v.add_field("lang", nota::member(o.lang));
    v.add_field("fps", nota::Value::integer(o.fps));
    return v;
}

//-----------------------------------------------------------------------------
// [SECTION] Profile
//-----------------------------------------------------------------------------

nota::Value to_value(const Upgrades& u) {
    nota::Value v = nota::Value::record();
    v.add_field("hp", nota::Value::integer(u.hp));
    v.add_field("stamina", nota::Value::integer(u.stamina));
    v.add_field("attack", nota::Value::integer(u.attack));
    v.add_field("reaction", nota::Value::integer(u.reaction));
    v.add_field("speed", nota::Value::integer(u.speed));
    return v;  // the legacy flags are never written
}

Result<std::string> to_nota(const Profile& p) {
    nota::Value v = nota::Value::record();
    v.add_field("version", nota::Value::integer(p.version));
    // The bare number is written; the reader wraps it in `Money` again.
    v.add_field("coins", nota::Value::integer(p.coins.v));
    v.add_field("body", nota::member(p.body));
    v.add_field("ground_seed", nota::Value::integer(p.ground_seed));
    v.add_field("upgrades", to_value(p.upgrades));
    v.add_field("wins", nota::Value::integer(p.wins));
    v.add_field("losses", nota::Value::integer(p.losses));
    v.add_field("options", to_value(p.options));
    v.add_field("combos", text_map(p.combos));
    v.add_field("combo_buys", nota::Value::integer(p.combo_buys));
    v.add_field("mastery", text_map(p.mastery));
    v.add_field("best_stage", nota::Value::integer(p.best_stage));
    v.add_field("potions", nota::Value::integer(p.potions));
    v.add_field("energy_potions", nota::Value::integer(p.energy_potions));
    v.add_field("strength_potions", nota::Value::integer(p.strength_potions));
    v.add_field("speed_potions", nota::Value::integer(p.speed_potions));
    // Unlike the legacy corner and margin, an empty held item or outfit is written out as an
    // explicit none, and a present one is wrapped in some.
    v.add_field("held", p.held ? nota::Value::some(items::to_value(*p.held)) : nota::Value::none());
    v.add_field("outfit", p.outfit ? nota::Value::some(nota::Value::str(*p.outfit)) : nota::Value::none());
    // The set is walked in sorted order, so the list does not depend on the order in which outfits
    // were gained.
    nota::Value outfits = nota::Value::list();
    for (const std::string& id : p.outfits) outfits.items.push_back(nota::Value::str(id));
    v.add_field("outfits", std::move(outfits));
    v.add_field("outfit_streak", text_map(p.outfit_streak));
    v.add_field("prestige_bonus", nota::Value::integer(p.prestige_bonus));
    v.add_field("stage_record", nota::Value::integer(p.stage_record));
    v.add_field("record_before_run", nota::Value::integer(p.record_before_run));
    v.add_field("prestiges", nota::Value::integer(p.prestiges));
    // The keys are enum members rather than texts, so `text_map` does not fit here.
    nota::Value xp = nota::Value::map();
    for (const auto& [kind, amount] : p.weapon_xp) xp.add_entry(nota::member(kind), nota::Value::integer(amount));
    v.add_field("weapon_xp", std::move(xp));
    // Nothing above returns early, so an error can come from this call alone.
    return nota::pretty(v);
}

Result<Profile> read_profile(std::string_view text) {
    // A syntax error ends the read here, before any field is looked at. `from_nota` builds on this
    // function and adds the version check and the migration.
    const nota::Value v = TRY(nota::parse(text));
    return nota::read<Profile>(v);
}

}  // namespace profile

//-----------------------------------------------------------------------------
// Readers of the three records
//-----------------------------------------------------------------------------

Result<profile::Options> nota::Reader<profile::Options>::read(const nota::Value& v) {
    using namespace profile;
    const Fields f = TRY(Fields::open(v, OPTIONS_RULES));
    profile::Options o;
    o.scale = TRY(f.req<std::uint8_t>("scale"));
    o.opacity = TRY(f.opt<float>("opacity", profile::DEFAULT_OPACITY));
    o.sound = TRY(f.req<bool>("sound"));
    // A file may hold any float here; the gains are brought into range so that a broken file cannot
    // break the sound later.
    o.vol_master = volume_in_range(TRY(f.opt<float>("vol_master", profile::DEFAULT_VOL_MASTER)), profile::DEFAULT_VOL_MASTER);
    // A missing gain and a NaN both end at the default, while other values are clamped: for
    // vol_coins, no field gives 0.55 and 3.0 gives 1.0. `set_volume` differs, as it falls back to
    // the current gain.
    o.vol_attacks = volume_in_range(TRY(f.opt<float>("vol_attacks", profile::DEFAULT_VOL_ATTACKS)), profile::DEFAULT_VOL_ATTACKS);
    o.vol_coins = volume_in_range(TRY(f.opt<float>("vol_coins", profile::DEFAULT_VOL_COINS)), profile::DEFAULT_VOL_COINS);
    o.vol_ui = volume_in_range(TRY(f.opt<float>("vol_ui", profile::DEFAULT_VOL_UI)), profile::DEFAULT_VOL_UI);
    // Bare values only: "None" and "Some(...)" are refused for the legacy placement.
    if (f.has("corner")) o.corner = TRY(f.req<profile::Corner>("corner"));
    // An absent margin stays unset, so `to_value` leaves it out again on the next save.
    if (f.has("margin")) o.margin = TRY(f.req<std::int32_t>("margin"));
    o.paused = TRY(f.req<bool>("paused"));
    o.lang = TRY(f.req<profile::Lang>("lang"));
    o.fps = TRY(f.opt<std::uint8_t>("fps", profile::DEFAULT_FPS));
    return o;
}

Result<profile::Upgrades> nota::Reader<profile::Upgrades>::read(const nota::Value& v) {
    using namespace profile;
    const Fields f = TRY(Fields::open(v, UPGRADES_RULES));
    profile::Upgrades u;
    u.hp = TRY(f.req<std::uint32_t>("hp"));
    u.stamina = TRY(f.req<std::uint32_t>("stamina"));
    u.attack = TRY(f.req<std::uint32_t>("attack"));
    u.reaction = TRY(f.req<std::uint32_t>("reaction"));
    u.speed = TRY(f.req<std::uint32_t>("speed"));
    // Absent flags count as not bought. As `to_value` never writes them, a profile that has been
    // migrated and saved cannot bring them back for a second refund.
    u.combo = TRY(f.opt<bool>("combo", false));
    u.special = TRY(f.opt<bool>("special", false));
    return u;
}

Result<profile::Profile> nota::Reader<profile::Profile>::read(const nota::Value& v) {
    using namespace profile;
    using TextCounts = std::map<std::string, std::uint8_t>;
    const Fields f = TRY(Fields::open(v, PROFILE_RULES));
    profile::Profile p;
    // Taken as it stands, even 0 or a number above the current version; `from_nota` refuses those,
    // and `migrate` picks its steps by this value.
    p.version = TRY(f.req<std::uint32_t>("version"));
    p.coins = money::Money{TRY(f.req<money::u128>("coins"))};
    p.body = TRY(f.req<traits::BodyKind>("body"));
    p.ground_seed = TRY(f.req<std::uint64_t>("ground_seed"));
    // The nested records go through their own readers above, and an error in one of them fails the
    // whole profile.
    p.upgrades = TRY(f.req<profile::Upgrades>("upgrades"));
    p.wins = TRY(f.req<std::uint32_t>("wins"));
    p.losses = TRY(f.req<std::uint32_t>("losses"));
    p.options = TRY(f.req<profile::Options>("options"));
    // The names and counts are not checked here; `migrate` renames old combos, drops those the
    // catalog lacks and caps the counts at the combo's number of moves.
    p.combos = TRY(f.opt<TextCounts>("combos", {}));
    p.combo_buys = TRY(f.opt<std::uint32_t>("combo_buys", 0));
    p.mastery = TRY(f.opt<TextCounts>("mastery", {}));
    p.best_stage = TRY(f.opt<std::uint32_t>("best_stage", 1));
    // Each kind may hold up to 255 here. `migrate` then limits all four together to 15, filling in
    // this order: 10, 8, 3 and 0 become 10, 5, 0 and 0.
    p.potions = TRY(f.opt<std::uint8_t>("potions", 0));
    p.energy_potions = TRY(f.opt<std::uint8_t>("energy_potions", 0));
    p.strength_potions = TRY(f.opt<std::uint8_t>("strength_potions", 0));
    p.speed_potions = TRY(f.opt<std::uint8_t>("speed_potions", 0));
    p.held = TRY(f.opt<std::optional<items::Held>>("held", std::nullopt));
    // May name an outfit the player does not own; `migrate` takes such a one off.
    p.outfit = TRY(f.opt<std::optional<std::string>>("outfit", std::nullopt));
    p.outfits = TRY(f.opt<std::set<std::string>>("outfits", {}));
    p.outfit_streak = TRY(f.opt<std::map<std::string, std::uint32_t>>("outfit_streak", {}));
    p.prestige_bonus = TRY(f.opt<std::uint32_t>("prestige_bonus", 0));
    // The default is 0 here, not the 1 of a fresh profile, and `migrate` lifts it to at least
    // best_stage: a file with best_stage 12 and no record ends at 12.
    p.stage_record = TRY(f.opt<std::uint32_t>("stage_record", 0));
    p.record_before_run = TRY(f.opt<std::uint32_t>("record_before_run", 0));
    p.prestiges = TRY(f.opt<std::uint32_t>("prestiges", 0));
    // The amounts are still on the scale of the file's own version; for files before version 7,
    // `migrate` converts them through `mastery::xp_from_v6`.
    p.weapon_xp = TRY(f.opt<std::map<items::ItemKind, money::u128>>("weapon_xp", {}));
    return p;
}
