// The life of a profile: fresh profiles, reading and migrating old save files, loading the save file
// without ever losing an unreadable one, and saving.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "sim/world/fighter.hpp"
#include "sim/catalog/combos.hpp"
#include "sim/profile/mastery.hpp"
#include "sim/profile/profile.hpp"
#include "tests/support/files.hpp"

namespace fs = std::filesystem;
using items::Held;
using items::ItemKind;
using profile::Profile;
using test_support::from_utf8;
using test_support::names_in;
using test_support::read_all;
using test_support::utf8;
using test_support::write_plain;

namespace {

// ---------------------------------------------------------------------------------------------------
// Helpers

// A scratch folder with a name outside ASCII, and the save file in it.
class TempDir : public test_support::TempDir {
public:
    // The literal is split in two because a hex escape takes in as many hex digits as follow it:
    // the "f" of "fiel" would otherwise become part of \xB6. The two bytes are an "o" with two
    // dots in UTF-8, so the tests that use this folder also run the path handling on a name that
    // is not ASCII.
    TempDir() : test_support::TempDir("tavvik_pr\xC3\xB6" "fiel_") {}
    std::string save() const { return utf8(path() / "save.nota"); }
};

// 2026-12-17 03:15:00 UTC and a little more.
const std::chrono::system_clock::time_point DEC_17 =
    std::chrono::sys_days{std::chrono::year{2026} / 12 / 17} + std::chrono::hours{3} + std::chrono::minutes{15} +
    std::chrono::milliseconds{250};
// This is the name an unreadable save file gets when it is set aside at DEC_17: the UTC time down
// to the second, with the extra 250 milliseconds dropped. The two constants belong together, so a
// change to one needs a change to the other.
constexpr const char* KEPT_NAME = "save.nota.unreadable-20261217-031500";

// A save file as an older program wrote it: only the fields of its time, `more` added at the end.
std::string old_save(std::uint32_t version, const std::string& more = "", const std::string& upgrades_more = "") {
    // Both additions are pasted in as they are, so each has to begin with a comma: upgrades_more
    // lands inside the upgrades and `more` behind the options. Fields that are not given, such as
    // best_stage, are missing from the text, which tests that the reader fills them in.
    return "(version: " + std::to_string(version) +
           ", coins: 10, body: Female, ground_seed: 77, upgrades: (hp: 1, stamina: 2, attack: 3, reaction: 4, "
           "speed: 5" +
           upgrades_more + "), wins: 3, losses: 2, options: (scale: 3, sound: true, paused: false, lang: Nl)" + more +
           ")";
}

// The name and the number of moves are what the migration looks at, as stored counts are capped at
// a combo's length; which moves they are does not matter.
combos::ComboDef combo(std::string name, std::size_t moves) {
    combos::ComboDef c;
    c.name = std::move(name);
    c.moves.assign(moves, moves::MoveId::Jab);
    return c;
}

// The catalog the migration tests run against.
const std::vector<combos::ComboDef> TEST_CATALOG = {combo("One-Two", 2), combo("Hamekameha", 3),
                                                    combo("Star Crusher", 8), combo("Rush Four", 4)};

// The profile is taken by value, so the caller's one stays unchanged and each table row can state
// just what differs from a default profile.
Profile with(Profile p, const std::function<void(Profile&)>& change) {
    change(p);
    return p;
}

Profile migrated(Profile p) {
    // The catalog is swapped for the length of the call. Otherwise the results would depend on the
    // built-in combos, since names the catalog does not know are dropped.
    combos::with_catalog(TEST_CATALOG, [&] { profile::migrate(p); });
    return p;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Fresh profiles

TEST(FreshProfile, BodyAndGroundSeedComeFromTheClock) {
    // Before 1970 the clock counts as 1: the seed is 0xA5A51234F00C, the same on every start.
    const auto before_1970 = std::chrono::system_clock::time_point{} - std::chrono::hours{24};
    // A time before 1970 would give a negative count. It is replaced by 1, which is why the
    // profile made one nanosecond after 1970 has to be equal to this one further down.
    const Profile a = profile::fresh_at(before_1970);
    EXPECT_EQ(a.body, fighter::BodyKind::Female);  // first draw 0.353
    EXPECT_EQ(a.ground_seed, 0xCF63869FB5091932ULL);
    EXPECT_EQ(profile::fresh_at(std::chrono::system_clock::time_point{} + std::chrono::nanoseconds{1}), a);

    const auto t = std::chrono::system_clock::time_point{} + std::chrono::seconds{1700000000};
    // One microsecond is enough to change the seed, so two new profiles made shortly after each
    // other still get different ground.
    EXPECT_NE(profile::fresh_at(t).ground_seed, profile::fresh_at(t + std::chrono::microseconds{1}).ground_seed);
}

TEST(FreshProfile, StartsFromNothingWithTheSystemLanguage) {
    const Profile p = profile::fresh_random();
    EXPECT_EQ(p.version, 7u);
    EXPECT_EQ(p.coins, money::Money{0});
    EXPECT_EQ(p.upgrades, profile::Upgrades{});
    EXPECT_EQ(p.wins + p.losses + p.combo_buys + p.prestige_bonus + p.prestiges + p.record_before_run, 0u);
    EXPECT_EQ(p.best_stage, 1u);
    EXPECT_EQ(p.stage_record, 1u);
    EXPECT_TRUE(p.combos.empty() && p.mastery.empty() && p.outfits.empty() && p.outfit_streak.empty() &&
                p.weapon_xp.empty());
    EXPECT_EQ(p.potions + p.energy_potions + p.strength_potions + p.speed_potions, 0);
    EXPECT_FALSE(p.held || p.outfit);
    profile::Options expected_options;
    // The language is the one option that does not come from the defaults but from the system the
    // test runs on, so it is asked for here and not written out.
    expected_options.lang = profile::lang_from_system();
    EXPECT_EQ(p.options, expected_options);
    // It reads back unchanged: the migration has nothing to do on a fresh profile.
    const std::optional<Profile> back = profile::from_nota(profile::to_nota(p).value());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, p);
}

// ---------------------------------------------------------------------------------------------------
// Reading a save file's text

TEST(FromNota, RefusesWhatTheReaderRefusesAndVersionsItDoesNotKnow) {
    struct Case {
        const char* what;
        std::string text;
        bool reads;
    };
    // Versions 1 to 7 are read, 0 and anything above 7 are refused, so a file from a newer program
    // is not misread as a current one. The bytes C3 28 are invalid because C3 announces a second
    // byte that 28 cannot be. The options must be present, while later fields such as best_stage
    // may be missing.
    const Case cases[] = {
        {"version 0", old_save(0), false},
        {"version 8", old_save(8), false},
        {"a version far ahead", old_save(4000000000u), false},
        {"version 1", old_save(1), true},
        {"version 7", old_save(7), true},
        {"empty", "", false},
        {"cut short", old_save(7).substr(0, 60), false},
        {"not UTF-8", old_save(7, ", outfit: Some(\"\xC3\x28\")"), false},
        {"lacking options", "(version: 7, coins: 0, body: Male, ground_seed: 1, upgrades: (hp: 0, stamina: 0, "
                            "attack: 0, reaction: 0, speed: 0), wins: 0, losses: 0)",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Profile> p = profile::from_nota(c.text);
        EXPECT_EQ(p.has_value(), c.reads);
        if (p) {
            EXPECT_EQ(p->version, 7u);
        }
    }
}

TEST(FromNota, AVersion1FileGetsItsLegacyUpgradesBackAsCoinsAndItsStageRecords) {
    const std::optional<Profile> p = profile::from_nota(old_save(1, ", best_stage: 0", ", combo: true, special: true"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->version, 7u);
    // The file has 10 coins; the combo flag is worth 80 and the special flag 140, so 10 + 80 + 140
    // = 230. Both flags are cleared in the same step, or the refund could be paid twice.
    EXPECT_EQ(p->coins, money::Money{230});
    EXPECT_FALSE(p->upgrades.combo || p->upgrades.special);
    EXPECT_EQ(p->best_stage, 1u);
    EXPECT_EQ(p->stage_record, 1u);
    EXPECT_EQ(p->record_before_run, 0u);
    EXPECT_EQ(p->prestiges, 0u);
    // What the migration does not touch comes through as read.
    EXPECT_EQ(p->body, fighter::BodyKind::Female);
    EXPECT_EQ(p->ground_seed, 77u);
    EXPECT_EQ(p->upgrades.speed, 5u);
    EXPECT_EQ(p->wins, 3u);
    EXPECT_EQ(p->options.lang, profile::Lang::Nl);

    // The coins here are 2^128 - 1, already the largest amount. The refund has to stop at that
    // limit instead of wrapping round to a small sum, and the flags are cleared although nothing
    // could be added.
    const std::optional<Profile> rich = profile::from_nota(
        "(version: 1, coins: 340282366920938463463374607431768211455, body: Male, ground_seed: 1, upgrades: (hp: 0, "
        "stamina: 0, attack: 0, reaction: 0, speed: 0, combo: true, special: true), wins: 0, losses: 0, options: "
        "(scale: 3, sound: true, paused: false, lang: En))");
    ASSERT_TRUE(rich);
    EXPECT_EQ(rich->coins, money::Money::max());
    EXPECT_FALSE(rich->upgrades.combo || rich->upgrades.special);
}

TEST(FromNota, AVersion6FileConvertsItsWeaponExperience) {
    // The file's spelling Lightsaber is read as ItemKind::Brightsaber. The pistol has no mastery,
    // so its experience becomes 0, but its entry stays in the map.
    const std::optional<Profile> p = profile::from_nota(old_save(6, ", weapon_xp: {Stick: 321, Pistol: 500, Lightsaber: 20000}"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->version, 7u);
    EXPECT_EQ(p->weapon_xp, (std::map<ItemKind, money::u128>{
                                {ItemKind::Stick, 411}, {ItemKind::Pistol, 0}, {ItemKind::Brightsaber, 26383}}));
    // The same numbers in a version-7 file are already current.
    const std::optional<Profile> now = profile::from_nota(old_save(7, ", weapon_xp: {Stick: 321}"));
    ASSERT_TRUE(now);
    EXPECT_EQ(now->weapon_xp.at(ItemKind::Stick), money::u128{321});
}

TEST(FromNota, RenamedCombosAndOutfitsArriveUnderTheirNewNames) {
    // The reading itself runs inside the test catalog because from_nota migrates before it
    // returns; swapping the catalog afterwards would be too late.
    const std::optional<Profile> p = combos::with_catalog(TEST_CATALOG, [] {
        return profile::from_nota(old_save(3, ", combos: {\"Kamehameha\": 2, \"One-Two\": 2}, "
                                            "mastery: {\"Star Destroyer\": 5}, outfit: Some(\"shade\"), "
                                            "outfits: [\"enemy1\", \"shade\"]"));
    });
    ASSERT_TRUE(p);
    EXPECT_EQ(p->combos, (std::map<std::string, std::uint8_t>{{"Hamekameha", 2}, {"One-Two", 2}}));
    EXPECT_EQ(p->mastery, (std::map<std::string, std::uint8_t>{{"Star Crusher", 5}}));
    EXPECT_EQ(p->outfit, std::optional<std::string>("enemy6"));
    EXPECT_EQ(p->outfits, (std::set<std::string>{"enemy1", "enemy6"}));
}

// ---------------------------------------------------------------------------------------------------
// Migration

TEST(Migrate, VersionStepsFollowTheVersionFound) {
    struct Case {
        const char* what;
        Profile before;
        Profile after;
    };
    // A default profile has version 7, best stage 1 and stage record 1. It serves as the base for
    // both columns, so an expected profile that sets no version also states that the version was
    // raised to 7.
    const Profile v7;
    // Which steps run depends on the version found. Below 2 the flags are refunded and cleared;
    // from 2 on they stay and pay nothing. Below 6 the stage record restarts from the best stage,
    // the prestiges become 0 and record_before_run is worked out anew: a bonus of 30 gives 10, no
    // bonus gives 0. Below 7 the weapon experience is converted. On version 7 the record is still
    // raised when the best stage is higher, as with 15 and 20.
    const Case cases[] = {
        {"version 1: refunds, best stage at least 1",
         with(v7, [](Profile& p) {
             p.version = 1;
             p.coins = 10;
             p.upgrades.combo = p.upgrades.special = true;
             p.best_stage = 0;
             p.stage_record = 0;
         }),
         with(v7, [](Profile& p) {
             p.coins = 230;
             p.best_stage = 1;
             p.stage_record = 1;
         })},
        {"version 0 is taken like 1",
         with(v7, [](Profile& p) {
             p.version = 0;
             p.upgrades.special = true;
         }),
         with(v7, [](Profile& p) { p.coins = 140; })},
        {"version 2 keeps its flags and gets nothing for them",
         with(v7, [](Profile& p) {
             p.version = 2;
             p.upgrades.combo = true;
             p.best_stage = 4;
         }),
         with(v7, [](Profile& p) {
             p.upgrades.combo = true;
             p.best_stage = 4;
             p.stage_record = 4;
         })},
        {"version 5 after a prestige: the record restarts from the best stage",
         with(v7, [](Profile& p) {
             p.version = 5;
             p.prestige_bonus = 30;
             p.best_stage = 12;
             p.stage_record = 40;
             p.prestiges = 3;
         }),
         with(v7, [](Profile& p) {
             p.prestige_bonus = 30;
             p.best_stage = 12;
             p.stage_record = 12;
             p.record_before_run = 10;
         })},
        {"version 4 without a prestige",
         with(v7, [](Profile& p) {
             p.version = 4;
             p.best_stage = 9;
             p.record_before_run = 6;
         }),
         with(v7, [](Profile& p) {
             p.best_stage = 9;
             p.stage_record = 9;
         })},
        {"version 6: experience converts, records stay",
         with(v7, [](Profile& p) {
             p.version = 6;
             p.weapon_xp = {{ItemKind::Stick, 321}, {ItemKind::Pistol, 500}};
             p.stage_record = 30;
             p.record_before_run = 10;
             p.prestiges = 2;
         }),
         with(v7, [](Profile& p) {
             p.weapon_xp = {{ItemKind::Stick, 411}, {ItemKind::Pistol, 0}};
             p.stage_record = 30;
             p.record_before_run = 10;
             p.prestiges = 2;
         })},
        {"version 7: no step, but the record is raised to the best stage",
         with(v7, [](Profile& p) {
             p.weapon_xp = {{ItemKind::Stick, 321}};
             p.best_stage = 20;
             p.stage_record = 15;
             p.record_before_run = 10;
             p.prestiges = 1;
         }),
         with(v7, [](Profile& p) {
             p.weapon_xp = {{ItemKind::Stick, 321}};
             p.best_stage = 20;
             p.stage_record = 20;
             p.record_before_run = 10;
             p.prestiges = 1;
         })},
        {"a newer version keeps its number",
         with(v7, [](Profile& p) { p.version = 9; }),
         with(v7, [](Profile& p) { p.version = 9; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Profile once = migrated(c.before);
        EXPECT_EQ(once, c.after);
        // Running the migration again must change nothing. Each load of a saved profile goes
        // through it, so a step that is not stable would alter the profile a little more with
        // every start.
        EXPECT_EQ(migrated(once), once);
    }
}

TEST(Migrate, SanitisesOutfitsPotionsTheHeldItemAndCombosOnEveryVersion) {
    struct Case {
        const char* what;
        Profile before;
        Profile after;
    };
    const Profile v7;
    using Counts = std::map<std::string, std::uint8_t>;
    // These rules apply even to a version 7 profile. Potions share 15 places, filled in the order
    // normal, energy, strength, speed: 10, 10, 10, 10 keeps 10 and 5, then nothing is left. A held
    // pistol or pile of stones without uses is dropped, while a stick or bottle with 0 uses stays.
    // A fuse is reset to 0. Combo counts are renamed before they are checked against the catalog
    // and capped: "Star Destroyer" with 200 survives as "Star Crusher" with 8.
    const Case cases[] = {
        {"the old outfit id, owned and worn",
         with(v7, [](Profile& p) {
             p.outfits = {"shade"};
             p.outfit = "shade";
         }),
         with(v7, [](Profile& p) {
             p.outfits = {"enemy6"};
             p.outfit = "enemy6";
         })},
        {"the old and the new id are one outfit",
         with(v7, [](Profile& p) { p.outfits = {"enemy6", "shade", "enemy2"}; }),
         with(v7, [](Profile& p) { p.outfits = {"enemy2", "enemy6"}; })},
        {"an outfit not owned is taken off",
         with(v7, [](Profile& p) {
             p.outfits = {"enemy2"};
             p.outfit = "enemy3";
         }),
         with(v7, [](Profile& p) { p.outfits = {"enemy2"}; })},
        {"potions 10, 10, 10, 10",
         with(v7, [](Profile& p) { p.potions = p.energy_potions = p.strength_potions = p.speed_potions = 10; }),
         with(v7, [](Profile& p) {
             p.potions = 10;
             p.energy_potions = 5;
         })},
        {"potions 0, 0, 20, 3",
         with(v7, [](Profile& p) {
             p.strength_potions = 20;
             p.speed_potions = 3;
         }),
         with(v7, [](Profile& p) { p.strength_potions = 15; })},
        {"potions 255, 1, 0, 1",
         with(v7, [](Profile& p) {
             p.potions = 255;
             p.energy_potions = 1;
             p.speed_potions = 1;
         }),
         with(v7, [](Profile& p) { p.potions = 15; })},
        {"an empty pistol is dropped", with(v7, [](Profile& p) { p.held = Held{ItemKind::Pistol, 0, 0, 0, false}; }),
         v7},
        {"an empty pile of stones is dropped",
         with(v7, [](Profile& p) { p.held = Held{ItemKind::Stone, 0, 0, 0, false}; }), v7},
        {"a pistol with shots stays, its fuse out",
         with(v7, [](Profile& p) { p.held = Held{ItemKind::Pistol, 3, 9, 0, false}; }),
         with(v7, [](Profile& p) { p.held = Held{ItemKind::Pistol, 3, 0, 0, false}; })},
        {"a stick stays whatever its uses",
         with(v7, [](Profile& p) { p.held = Held{ItemKind::Stick, 0, 0, 0, false}; }),
         with(v7, [](Profile& p) { p.held = Held{ItemKind::Stick, 0, 0, 0, false}; })},
        {"a lit grenade stays unlit",
         with(v7, [](Profile& p) { p.held = Held{ItemKind::Grenade, 1, 120, 0, false}; }),
         with(v7, [](Profile& p) { p.held = Held{ItemKind::Grenade, 1, 0, 0, false}; })},
        {"a broken bottle stays as it is",
         with(v7, [](Profile& p) { p.held = Held{ItemKind::Bottle, 0, 0, 2, true}; }),
         with(v7, [](Profile& p) { p.held = Held{ItemKind::Bottle, 0, 0, 2, true}; })},
        {"old and new name: the larger count",
         with(v7, [](Profile& p) { p.combos = p.mastery = Counts{{"Kamehameha", 3}, {"Hamekameha", 2}}; }),
         with(v7, [](Profile& p) { p.combos = p.mastery = Counts{{"Hamekameha", 3}}; })},
        {"old name only",
         with(v7, [](Profile& p) { p.combos = p.mastery = Counts{{"Kamehameha", 2}}; }),
         with(v7, [](Profile& p) { p.combos = p.mastery = Counts{{"Hamekameha", 2}}; })},
        {"a name the catalog does not know, or only in other letter case",
         with(v7, [](Profile& p) { p.combos = p.mastery = Counts{{"Gone Combo", 2}, {"one-two", 1}, {"One-Two", 1}}; }),
         with(v7, [](Profile& p) { p.combos = p.mastery = Counts{{"One-Two", 1}}; })},
        {"counts above the combo's length",
         with(v7, [](Profile& p) { p.combos = p.mastery = Counts{{"Rush Four", 9}, {"Star Destroyer", 200}}; }),
         with(v7, [](Profile& p) { p.combos = p.mastery = Counts{{"Rush Four", 4}, {"Star Crusher", 8}}; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Profile once = migrated(c.before);
        EXPECT_EQ(once, c.after);
        EXPECT_EQ(migrated(once), once);
    }
}

TEST(Migrate, TheRenamedCombosExistInTheBuiltInCatalog) {
    // This runs against the real catalog on purpose. If a new name were missing there, the
    // migration would rename the entry and then drop it as unknown. If an old name still existed,
    // the progress of a current combo would be moved to another one.
    for (const profile::ComboRename& r : profile::COMBO_RENAMES) {
        SCOPED_TRACE(std::string(r.to));
        EXPECT_TRUE(combos::index_of(r.to));
        EXPECT_FALSE(combos::index_of(r.from));
    }
}

// ---------------------------------------------------------------------------------------------------
// Loading and saving

TEST(LoadOrNew, AMissingFileGivesAFreshProfileAndKeepsNothing) {
    TempDir dir;
    // Googletest allows one capture of stderr at a time, so each CaptureStderr here is followed by
    // a GetCapturedStderr before the next one starts. A missing file is the normal first start and
    // must not print anything.
    testing::internal::CaptureStderr();
    const profile::Loaded l = profile::load_or_new(dir.save(), DEC_17);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(l.is_new);
    EXPECT_TRUE(l.may_save);
    EXPECT_EQ(l.profile, profile::fresh_at(DEC_17));
    EXPECT_TRUE(names_in(dir.path()).empty());

    // A missing folder is a missing file too.
    EXPECT_TRUE(profile::load_or_new(utf8(dir.path() / "nowhere" / "save.nota"), DEC_17).may_save);
    EXPECT_TRUE(names_in(dir.path()).empty());
}

TEST(LoadOrNew, AReadableFileIsLoadedMigratedAndLeftAsItIs) {
    TempDir dir;
    // Version 5 with a bonus of 30 is chosen because the migration leaves a visible trace:
    // record_before_run becomes 10, which a file that was merely read would not show.
    const std::string text = old_save(5, ", prestige_bonus: 30, best_stage: 12");
    write_plain(dir.path() / "save.nota", text);
    testing::internal::CaptureStderr();
    const profile::Loaded l = profile::load_or_new(dir.save(), DEC_17);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(l.is_new);
    EXPECT_TRUE(l.may_save);
    EXPECT_EQ(l.profile.version, 7u);
    EXPECT_EQ(l.profile.record_before_run, 10u);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"save.nota"});
    // The file keeps its old text and version. The migrated profile exists in memory until someone
    // calls save, so loading alone cannot damage the file on disk.
    EXPECT_EQ(read_all(dir.path() / "save.nota"), text);
}

TEST(LoadOrNew, AnUnreadableFileIsKeptAsideBeforeAFreshProfileTakesItsPlace) {
    std::string damaged = old_save(7);
    // Overwriting the first letter of "coins" keeps the length the same and makes the whole text
    // invalid UTF-8, although every other byte is intact.
    damaged[damaged.find("coins")] = '\xFF';  // one damaged byte: no longer UTF-8
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"a damaged byte", damaged},
        {"a newer version", old_save(8)},
        {"version 0", old_save(0)},
        {"cut short", old_save(7).substr(0, 100)},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_plain(dir.path() / "save.nota", c.text);
        testing::internal::CaptureStderr();
        const profile::Loaded l = profile::load_or_new(dir.save(), DEC_17);
        const std::string said = testing::internal::GetCapturedStderr();

        EXPECT_TRUE(l.is_new);
        EXPECT_TRUE(l.may_save);
        EXPECT_EQ(l.profile, profile::fresh_at(DEC_17));
        // The kept file is the single entry in the folder, so the original was moved and not
        // copied. Its name is free for the new profile, and no second file is left over.
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{KEPT_NAME});
        EXPECT_EQ(read_all(dir.path() / KEPT_NAME), c.text);
        // One line, naming where the file went.
        EXPECT_NE(said.find(utf8(dir.path() / KEPT_NAME)), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

        // The fresh profile may now be saved; the kept file stays.
        ASSERT_TRUE(profile::save(l.profile, dir.save()));
        EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"save.nota", KEPT_NAME}));
        EXPECT_EQ(read_all(dir.path() / KEPT_NAME), c.text);
    }
}

TEST(LoadOrNew, AFileThatFailsToReadIsKeptAsideLikeAnUnreadableOne) {
    // A folder where the save file should be: opening or reading it fails with a system error.
    TempDir dir;
    // The inner folder makes "save.nota" a folder with content, which could not be removed by a
    // plain delete. Finding "inside" under the kept name below shows that it was moved as a whole.
    fs::create_directories(dir.path() / "save.nota" / "inside");
    testing::internal::CaptureStderr();
    // The variable is declared before the macro because EXPECT_NO_THROW puts its statement in a
    // block of its own; a declaration inside it would be gone on the next line.
    profile::Loaded l;
    EXPECT_NO_THROW(l = profile::load_or_new(dir.save(), DEC_17));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(l.is_new);
    EXPECT_TRUE(l.may_save);
    EXPECT_EQ(l.profile, profile::fresh_at(DEC_17));
    EXPECT_TRUE(fs::is_directory(dir.path() / KEPT_NAME / "inside"));
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST(LoadOrNew, AKeptFileIsNeverOverwritten) {
    TempDir dir;
    // The time in the name has a resolution of one second, so two files kept within the same
    // second want the same name. The plain name and "-2" are taken here, and the next free one,
    // "-3", must be chosen.
    write_plain(dir.path() / KEPT_NAME, "kept before");
    write_plain(dir.path() / (std::string(KEPT_NAME) + "-2"), "kept before too");
    write_plain(dir.path() / "save.nota", old_save(8));
    testing::internal::CaptureStderr();
    const profile::Loaded l = profile::load_or_new(dir.save(), DEC_17);
    // The message is not checked here, but the capture still has to be ended or the next test that
    // starts one would fail.
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(l.may_save);
    EXPECT_EQ(read_all(dir.path() / KEPT_NAME), "kept before");
    EXPECT_EQ(read_all(dir.path() / (std::string(KEPT_NAME) + "-2")), "kept before too");
    EXPECT_EQ(read_all(dir.path() / (std::string(KEPT_NAME) + "-3")), old_save(8));
    EXPECT_FALSE(fs::exists(dir.path() / "save.nota"));
}

TEST(LoadOrNew, AFileThatCannotBeKeptIsNotToBeSavedOver) {
    TempDir dir;
    // Every name for keeping it is taken.
    write_plain(dir.path() / KEPT_NAME, "taken");
    // Together with the plain name this takes up all 100 names that are tried, from no suffix to
    // "-100". After that the search gives up; it does not go on counting.
    for (int n = 2; n <= 100; ++n) write_plain(dir.path() / (std::string(KEPT_NAME) + "-" + std::to_string(n)), "taken");
    write_plain(dir.path() / "save.nota", old_save(8));
    testing::internal::CaptureStderr();
    const profile::Loaded l = profile::load_or_new(dir.save(), DEC_17);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(l.is_new);
    // This is the one case in these tests where may_save is false. The player still gets a fresh
    // profile, but the old file is in its place with its content intact, and a caller that saved
    // anyway would destroy it.
    EXPECT_FALSE(l.may_save);
    EXPECT_EQ(l.profile, profile::fresh_at(DEC_17));
    EXPECT_EQ(read_all(dir.path() / "save.nota"), old_save(8));
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST(Save, WritesTheProfileTextAndReadsBackTheSameProfile) {
    TempDir dir;
    Profile p = profile::fresh_at(DEC_17);
    // The largest amount of coins needs all 128 bits, so the round trip would show any number that
    // passes through a smaller type on its way to the text or back.
    p.coins = money::Money::max();
    p.held = Held{ItemKind::Bottle, 0, 0, 3, true};
    p.weapon_xp = {{ItemKind::Stick, 411}};
    ASSERT_TRUE(profile::save(p, dir.save()));
    // The file must hold the text of to_nota and nothing else, with no header or line end added by
    // the writing.
    EXPECT_EQ(read_all(dir.path() / "save.nota"), profile::to_nota(p).value());
    const profile::Loaded l = profile::load_or_new(dir.save(), DEC_17);
    EXPECT_FALSE(l.is_new);
    EXPECT_EQ(l.profile, p);

    // A write that fails gives the write's message and changes nothing.
    write_plain(dir.path() / "file", "x");
    const Result<void> failed = profile::save(p, utf8(dir.path() / "file" / "save.nota"));
    ASSERT_FALSE(failed);
    EXPECT_FALSE(failed.error().empty());
    EXPECT_EQ(read_all(dir.path() / "file"), "x");
}
