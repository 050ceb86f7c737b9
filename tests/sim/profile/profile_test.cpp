// The save record: its exact text, the reading rules, the options and the interface language.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "sim/world/fighter.hpp"
#include "sim/profile/profile.hpp"
#include "tests/support/env.hpp"

namespace {

using profile::Corner;
using profile::Lang;
using profile::Options;
using profile::Profile;

// Lines joined with CRLF, no line end after the last.
std::string crlf(std::initializer_list<std::string_view> lines) {
    // The separator goes in only once out holds text, so a leading empty line adds nothing. An
    // empty last entry does add a line end: {"a", "b", ""} gives "a\r\nb\r\n", which the tests use
    // when a block must end at a full line.
    std::string out;
    for (std::string_view l : lines) {
        if (!out.empty()) out += "\r\n";
        out += l;
    }
    return out;
}

// Serves both as the exact expected output for a default Profile and as the base that most reading
// tests edit. The edits find their place by literal pieces of this text, indentation included, so
// a change to a field's name, value or indent here must be carried into those pieces too.
const std::string FRESH_TEXT = crlf({
    "(",
    "    version: 7,",
    "    coins: 0,",
    "    body: Male,",
    "    ground_seed: 0,",
    "    upgrades: (",
    "        hp: 0,",
    "        stamina: 0,",
    "        attack: 0,",
    "        reaction: 0,",
    "        speed: 0,",
    "    ),",
    "    wins: 0,",
    "    losses: 0,",
    "    options: (",
    "        scale: 3,",
    "        opacity: 1.0,",
    "        sound: true,",
    "        vol_master: 0.8,",
    "        vol_attacks: 1.0,",
    "        vol_coins: 0.55,",
    "        vol_ui: 0.75,",
    "        paused: false,",
    "        lang: En,",
    "        fps: 60,",
    "    ),",
    "    combos: {},",
    "    combo_buys: 0,",
    "    mastery: {},",
    "    best_stage: 1,",
    "    potions: 0,",
    "    energy_potions: 0,",
    "    strength_potions: 0,",
    "    speed_potions: 0,",
    "    held: None,",
    "    outfit: None,",
    "    outfits: [],",
    "    outfit_streak: {},",
    "    prestige_bonus: 0,",
    "    stage_record: 1,",
    "    record_before_run: 0,",
    "    prestiges: 0,",
    "    weapon_xp: {},",
    ")",
});

// The text with one piece replaced; the piece must occur.
std::string replaced(const std::string& text, std::string_view from, std::string_view to) {
    // Only the first occurrence is replaced, so a short piece has to be checked against the whole
    // text. For example, "potions: 0" also occurs inside energy_potions, but the plain potions
    // line comes first and is the one edited.
    const std::size_t at = text.find(from);
    // A fatal ASSERT can't be used in a function that returns a value, so the failure is recorded
    // here and the next line returns the text unchanged. Without that return, out.replace at npos
    // would throw std::out_of_range.
    EXPECT_NE(at, std::string::npos) << "no `" << from << "` in the text";
    if (at == std::string::npos) return text;
    std::string out = text;
    out.replace(at, from.size(), to);
    return out;
}

std::string without_line(const std::string& text, std::string_view line) {
    // The line end goes with the line, so no blank line stays behind. The closing parenthesis of
    // FRESH_TEXT has no line end after it and can't be removed this way. The line must be given
    // with its full indent, or the leftover spaces would join the next line.
    return replaced(text, std::string(line) + "\r\n", "");
}

Profile read_ok(const std::string& text) {
    // The result is kept whole so that a failed read shows the reader's message. The streamed
    // r.error() is evaluated only when the expectation fails, so it is not reached on success.
    auto r = profile::read_profile(text);
    EXPECT_TRUE(r) << r.error();
    // A failed read yields a default Profile so the calling test can run on; the failure is
    // already recorded, even if a later comparison with defaults happens to pass.
    return r ? *r : Profile{};
}

// A profile with every field away from its default.
Profile busy_profile() {
    Profile p;
    // Differs from the 7 of a fresh profile, so the round trip shows that the writer puts out the
    // stored version and does not stamp its own.
    p.version = 6;
    p.coins = money::Money{123456789012345678ULL};
    p.body = fighter::BodyKind::Female;
    // The largest 64-bit value; a reader or writer that went through a signed or floating type
    // would lose it.
    p.ground_seed = 0xFFFFFFFFFFFFFFFFULL;
    // Five levels, then the legacy flags. The flags stay false because the writer leaves them out:
    // a true one would read back as false and break the round trip's equality.
    p.upgrades = {1, 2, 3, 4, 5, false, false};
    p.wins = 10;
    // The largest 32-bit value, the upper edge for this counter.
    p.losses = 4294967295u;
    p.options.scale = 4;
    p.options.opacity = 0.55f;
    p.options.sound = false;
    p.options.vol_master = 0.35f;
    p.options.corner = Corner::TopLeft;
    p.options.margin = -3;
    p.options.paused = true;
    p.options.lang = Lang::Zh;
    p.options.fps = 15;
    // One key has a space in it, and 255 is the most that the std::uint8_t values of this map can
    // hold.
    p.combos = {{"Hamekameha", 3}, {"Street Brawler", 255}};
    p.combo_buys = 7;
    p.mastery = {{"Hamekameha", 1}};
    p.best_stage = 12;
    p.potions = 1;
    p.energy_potions = 2;
    p.strength_potions = 3;
    p.speed_potions = 4;
    p.held = items::Held{items::ItemKind::Bottle, 0, 300, 2, true};
    p.outfit = "enemy6";
    // Holds the characters that a quoted text must escape or pass through unharmed: a double
    // quote, a backslash, single quotes, a tab and a two-byte UTF-8 letter.
    p.outfits = {"enemy6", "quote\" back\\slash 'tick' tab\t \xC3\xA9"};
    p.outfit_streak = {{"enemy1", 2}, {"enemy10", 0}};
    p.prestige_bonus = 30;
    p.stage_record = 40;
    p.record_before_run = 10;
    p.prestiges = 2;
    // The inverted zero is the largest 128-bit number, so weapon experience is tested at the same
    // limit as the coins.
    p.weapon_xp = {{items::ItemKind::Stick, 411}, {items::ItemKind::Brightsaber, ~static_cast<money::u128>(0)}};
    return p;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Writing

TEST(SaveText, AFreshProfileIsWrittenExactly) {
    const auto text = profile::to_nota(Profile{});
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(*text, FRESH_TEXT);
    // Reading the exact text back ties the reader to the same defaults, so the two directions
    // can't drift apart together with FRESH_TEXT.
    EXPECT_EQ(read_ok(*text), Profile{});
}

TEST(SaveText, CoinsTakeAll39DigitsOfTheLargestCount) {
    Profile p;
    p.coins = money::Money::max();
    const std::string text = profile::to_nota(p).value();
    // The line end and the four-space indent pin the match to the top-level field at the start of
    // its line; a bare "coins: " would also fit the tail of vol_coins.
    EXPECT_NE(text.find("\r\n    coins: 340282366920938463463374607431768211455,\r\n"), std::string::npos);
    EXPECT_EQ(read_ok(text).coins, money::Money::max());
}

TEST(SaveText, EveryFieldReadsBackEqual) {
    const Profile p = busy_profile();
    const std::string text = profile::to_nota(p).value();
    EXPECT_EQ(read_ok(text), p);
    // Writing what was read must give the same bytes, so loading and saving an untouched profile
    // leaves its text as it was.
    EXPECT_EQ(profile::to_nota(read_ok(text)).value(), text);
}

TEST(SaveText, AHeldItemOpensOnTheLineOfItsField) {
    Profile p;
    p.held = items::Held{items::ItemKind::Grenade, 1, 90, 0, false};
    const std::string text = profile::to_nota(p).value();
    // The wrapper and the record open together on the field's line and close together as ")),", so
    // the inner fields are indented by one level only, not two. The empty last entry makes the
    // expected block end with a line end.
    const std::string expected = crlf({
        "    held: Some((",
        "        kind: Grenade,",
        "        uses: 1,",
        "        fuse: 90,",
        "        bottle_left: 0,",
        "        bottle_broken: false,",
        "    )),",
        "",
    });
    EXPECT_NE(text.find(expected), std::string::npos) << text;
}

TEST(SaveText, MapsSetsAndTextsAreWrittenInKeyOrder) {
    Profile p;
    // Inserted out of order on purpose. Texts sort by byte value, so the capital "B" comes before
    // "a" and "b"; an order that ignored case would put "a" first.
    p.combos = {{"b", 2}, {"B", 1}, {"a", 3}};
    p.outfits = {"z", "A"};
    // Item kinds sort by their enum value and not by their name: Stick is expected before Bottle,
    // though the alphabet would have it the other way round.
    p.weapon_xp = {{items::ItemKind::Bottle, 1}, {items::ItemKind::Stick, 2}};
    const std::string text = profile::to_nota(p).value();
    EXPECT_NE(text.find(crlf({"    combos: {", "        \"B\": 1,", "        \"a\": 3,", "        \"b\": 2,", "    },"})),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(crlf({"    outfits: [", "        \"A\",", "        \"z\",", "    ],"})), std::string::npos);
    EXPECT_NE(text.find(crlf({"    weapon_xp: {", "        Stick: 2,", "        Bottle: 1,", "    },"})),
              std::string::npos);
}

TEST(SaveText, LegacyPlacementIsWrittenBareAndOnlyWhenSet) {
    Profile p;
    p.options.corner = Corner::TopLeft;
    p.options.margin = -3;
    const std::string text = profile::to_nota(p).value();
    // The neighbouring lines are part of the match, so it checks the place of the two fields,
    // between vol_ui and paused, as well as their bare form without Some.
    EXPECT_NE(text.find(crlf({"        vol_ui: 0.75,", "        corner: TopLeft,", "        margin: -3,",
                              "        paused: false,"})),
              std::string::npos)
        << text;
    EXPECT_EQ(read_ok(text).options, p.options);
    // FRESH_TEXT is compared whole with the writer's output in AFreshProfileIsWrittenExactly, so
    // the absence of both names here means that unset placement is left out and not written as
    // None.
    EXPECT_EQ(FRESH_TEXT.find("corner"), std::string::npos);
    EXPECT_EQ(FRESH_TEXT.find("margin"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------------
// Reading

TEST(SaveReading, FollowsTheRulesOfTheRecord) {
    // One rule for each entry: the text to read and whether it must be accepted. error_names may
    // be left out, and then a failure's message is not looked at.
    struct Case {
        const char* rule;
        std::string text;
        bool ok;
        const char* error_names = nullptr;  // a failure's message names this field
    };
    // Each text is FRESH_TEXT with a small edit, apart from the empty one, so the outcome can be
    // traced to that edit. The two kinds of optional value differ: held must be None or wrapped in
    // Some, while the legacy corner and margin are either absent or bare, and both None and Some
    // fail for them. Unknown fields are skipped, yet their names still count when duplicates are
    // looked for.
    const Case cases[] = {
        {"the record's own name may stand before it", "Profile" + FRESH_TEXT, true},
        {"any other name fails", "Save" + FRESH_TEXT, false},
        {"nested records may carry their own names",
         replaced(replaced(FRESH_TEXT, "upgrades: (", "upgrades: Upgrades("), "options: (", "options: Options("), true},
        {"a nested record with another name fails", replaced(FRESH_TEXT, "options: (", "options: Settings("), false},
        {"fields come in any order",
         replaced(without_line(FRESH_TEXT, "    version: 7,"), "    wins: 0,", "    wins: 0,\r\n    version: 7,"), true},
        {"an unknown field is skipped, whatever its value",
         replaced(FRESH_TEXT, "    wins: 0,", "    wins: 0,\r\n    later: [1, 2],\r\n    other: Some((a: \"x\")),"),
         true},
        {"an unknown field of a nested record is skipped", replaced(FRESH_TEXT, "        fps: 60,", "        fps: 60,\r\n        hue: 3,"),
         true},
        {"a field given twice fails", replaced(FRESH_TEXT, "    wins: 0,", "    wins: 0,\r\n    wins: 1,"), false},
        {"an unknown field given twice fails",
         replaced(FRESH_TEXT, "    wins: 0,", "    wins: 0,\r\n    later: 1,\r\n    later: 2,"), false},
        {"a missing required field fails", without_line(FRESH_TEXT, "    coins: 0,"), false, "coins"},
        {"options are required",
         replaced(FRESH_TEXT, FRESH_TEXT.substr(FRESH_TEXT.find("    options: ("), FRESH_TEXT.find("    combos:") - FRESH_TEXT.find("    options: (")), ""),
         false, "options"},
        {"an upgrade level is required", without_line(FRESH_TEXT, "        speed: 0,"), false, "speed"},
        {"the scale is required", without_line(FRESH_TEXT, "        scale: 3,"), false, "scale"},
        {"the sound switch is required", without_line(FRESH_TEXT, "        sound: true,"), false, "sound"},
        {"the paused switch is required", without_line(FRESH_TEXT, "        paused: false,"), false, "paused"},
        {"the language is required", without_line(FRESH_TEXT, "        lang: En,"), false, "lang"},
        {"a held item needs its uses", replaced(FRESH_TEXT, "held: None", "held: Some((kind: Stick))"), false, "uses"},
        {"a held item needs its kind", replaced(FRESH_TEXT, "held: None", "held: Some((uses: 1))"), false, "kind"},
        {"a held item with another record name fails", replaced(FRESH_TEXT, "held: None", "held: Some(Item(kind: Stick, uses: 1))"),
         false},
        {"a held item must be wrapped", replaced(FRESH_TEXT, "held: None", "held: (kind: Stick, uses: 1)"), false},
        {"an unknown body fails", replaced(FRESH_TEXT, "body: Male", "body: Other"), false},
        {"member names are matched with their case", replaced(FRESH_TEXT, "lang: En", "lang: en"), false},
        {"an unknown language fails", replaced(FRESH_TEXT, "lang: En", "lang: Pt"), false},
        {"an integer past its field's width fails", replaced(FRESH_TEXT, "potions: 0", "potions: 256"), false},
        {"a negative count fails", replaced(FRESH_TEXT, "wins: 0", "wins: -1"), false},
        {"a text where a number belongs fails", replaced(FRESH_TEXT, "wins: 0", "wins: \"0\""), false},
        {"a second record after the first fails", FRESH_TEXT + "\r\n()", false},
        {"any other trailing character fails", FRESH_TEXT + " x", false},
        {"a trailing line end and comment are fine", FRESH_TEXT + "\r\n// saved\r\n", true},
        {"comments may stand between tokens", replaced(FRESH_TEXT, "    wins: 0,", "    wins: /* none yet */ 0, // so far"), true},
        {"a legacy corner given as None fails", replaced(FRESH_TEXT, "        paused:", "        corner: None,\r\n        paused:"), false},
        {"a legacy corner wrapped in Some fails",
         replaced(FRESH_TEXT, "        paused:", "        corner: Some(TopLeft),\r\n        paused:"), false},
        {"a legacy margin wrapped in Some fails", replaced(FRESH_TEXT, "        paused:", "        margin: Some(3),\r\n        paused:"),
         false},
        {"a legacy margin as None fails", replaced(FRESH_TEXT, "        paused:", "        margin: None,\r\n        paused:"), false},
        {"an unknown corner fails", replaced(FRESH_TEXT, "        paused:", "        corner: Middle,\r\n        paused:"), false},
        {"an empty text fails", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const auto r = profile::read_profile(c.text);
        // The message is chosen by the actual outcome: error() may be asked for only when the read
        // failed, so a text that was wrongly accepted prints "read" instead.
        EXPECT_EQ(r.has_value(), c.ok) << (r ? std::string("read") : r.error());
        // Checks only that the field's name occurs somewhere in the message, which leaves the
        // wording free to change.
        if (!r && c.error_names) {
            EXPECT_NE(r.error().find(c.error_names), std::string::npos) << r.error();
        }
    }
}

TEST(SaveReading, MissingOptionalFieldsTakeTheReadersDefaults) {
    std::string text = FRESH_TEXT;
    // Removes every top-level field that the reader can do without. The required ones stay:
    // version, coins, body, ground_seed, upgrades, wins, losses and options.
    for (std::string_view line : {"    combos: {},", "    combo_buys: 0,", "    mastery: {},", "    best_stage: 1,",
                                  "    potions: 0,", "    energy_potions: 0,", "    strength_potions: 0,",
                                  "    speed_potions: 0,", "    held: None,", "    outfit: None,", "    outfits: [],",
                                  "    outfit_streak: {},", "    prestige_bonus: 0,", "    stage_record: 1,",
                                  "    record_before_run: 0,", "    prestiges: 0,"})
        text = without_line(text, line);
    text = replaced(text, "    weapon_xp: {},\r\n", "");
    const Profile p = read_ok(text);
    Profile expected;
    expected.stage_record = 0;  // the reader's default, unlike a fresh profile's 1
    EXPECT_EQ(p, expected);
    // The comparison above would still pass if the default in Profile and the reader's default
    // changed together, so the value 1 is pinned here on its own.
    EXPECT_EQ(p.best_stage, 1u);
}

TEST(SaveReading, LegacyUpgradeFlagsAreReadButNeverWritten) {
    // The flag goes in after the last upgrade level, inside the upgrades record. Only combo is
    // given, which also shows that an absent special reads as false.
    const std::string text = replaced(FRESH_TEXT, "        speed: 0,", "        speed: 0,\r\n        combo: true,");
    const Profile p = read_ok(text);
    EXPECT_TRUE(p.upgrades.combo);
    EXPECT_FALSE(p.upgrades.special);
    const std::string again = profile::to_nota(p).value();
    // Equality with the whole fresh text shows that the flag is dropped on saving and that reading
    // it changed none of the written fields.
    EXPECT_EQ(again, FRESH_TEXT);
}

TEST(SaveReading, RepeatedKeysKeepTheLastAndRepeatedOutfitsCountOnce) {
    // Keys inside a map follow another rule than the fields of a record: a field given twice fails
    // the read, while a repeated key is accepted and its later value wins, here 5 over 2.
    std::string text = replaced(FRESH_TEXT, "combos: {}", "combos: {\"Orb\": 2, \"Orb\": 5}");
    text = replaced(text, "outfits: []", "outfits: [\"enemy6\", \"enemy6\"]");
    const Profile p = read_ok(text);
    EXPECT_EQ(p.combos, (std::map<std::string, std::uint8_t>{{"Orb", 5}}));
    EXPECT_EQ(p.outfits, (std::set<std::string>{"enemy6"}));
    const std::string again = profile::to_nota(p).value();
    EXPECT_NE(again.find(crlf({"    outfits: [", "        \"enemy6\",", "    ],"})), std::string::npos) << again;
}

TEST(SaveReading, TheVersionIsNotJudged) {
    // Below the current number, just above it, and the largest 32-bit value. All are read and kept
    // as they stand, so deciding what to do with a foreign version is left to the code that calls
    // the reader.
    for (const char* version : {"0", "8", "4294967295"}) {
        SCOPED_TRACE(version);
        EXPECT_EQ(read_ok(replaced(FRESH_TEXT, "version: 7", std::string("version: ") + version)).version,
                  std::stoul(version));
    }
}

TEST(SaveReading, IntegersMayUseTheNotationsForms) {
    // Digit groups may be split by underscores, and the prefixes 0x, 0b and 0o choose the base:
    // 0x1F is 16 + 15 = 31, 0b101 is 4 + 1 = 5, and 0o17 is 8 + 7 = 15.
    std::string text = replaced(FRESH_TEXT, "coins: 0", "coins: 1_000_000");
    text = replaced(text, "wins: 0", "wins: 0x1F");
    text = replaced(text, "losses: 0", "losses: 0b101");
    text = replaced(text, "prestiges: 0", "prestiges: 0o17");
    const Profile p = read_ok(text);
    EXPECT_EQ(p.coins, money::Money{1000000});
    EXPECT_EQ(p.wins, 31u);
    EXPECT_EQ(p.losses, 5u);
    EXPECT_EQ(p.prestiges, 15u);
}

TEST(SaveReading, OlderItemNamesBecomeCurrentKinds) {
    // Older names are accepted both as a field's value and as map keys, so the two places are
    // tested in one text.
    std::string text = replaced(FRESH_TEXT, "held: None", "held: Some((kind: Lightsaber, uses: 0))");
    text = replaced(text, "weapon_xp: {}", "weapon_xp: {Shotgun: 5, Carbine: 6, LightsaberPlus2: 7}");
    const Profile p = read_ok(text);
    ASSERT_TRUE(p.held);
    EXPECT_EQ(p.held->kind, items::ItemKind::Brightsaber);
    // Shotgun becomes Rifle and Carbine becomes LaserRifle, so the mapping is a table of names and
    // not a shared prefix swap.
    EXPECT_EQ(p.weapon_xp, (std::map<items::ItemKind, money::u128>{{items::ItemKind::Rifle, 5},
                                                                    {items::ItemKind::LaserRifle, 6},
                                                                    {items::ItemKind::BrightsaberPlus2, 7}}));
    // Saving writes the current names only, so an older record is brought up to date by one load
    // and save. The search for "Lightsaber" can't hit "Brightsaber" by accident, since the capital
    // L does not occur in it.
    const std::string again = profile::to_nota(p).value();
    EXPECT_NE(again.find("        kind: Brightsaber,\r\n"), std::string::npos);
    EXPECT_EQ(again.find("Lightsaber"), std::string::npos);
    EXPECT_EQ(again.find("Shotgun"), std::string::npos);

    // Names are matched with their case, so "stick" is not Stick. The message has to quote the
    // rejected word, so that the bad entry can be found in the file.
    const auto bad = profile::read_profile(replaced(FRESH_TEXT, "held: None", "held: Some((kind: stick, uses: 0))"));
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().find("stick"), std::string::npos) << bad.error();
}

TEST(SaveReading, HeldItemFieldsDefaultToZero) {
    // Also covers the record's own name, Held, inside the Some wrapper and an unknown field,
    // colour, which is skipped here as in the other records.
    const Profile p = read_ok(replaced(FRESH_TEXT, "held: None", "held: Some(Held(kind: Pistol, uses: 12, colour: 3))"));
    EXPECT_EQ(p.held, (items::Held{items::ItemKind::Pistol, 12, 0, 0, false}));
}

// ---------------------------------------------------------------------------------------------------
// Options

TEST(Options, ARecordOfOnlyTheRequiredFieldsTakesTheDefaults) {
    // Cuts from the start of the options line up to the start of the combos line, so the block
    // includes its final line end. The replacement must bring its own, or combos would follow on
    // the same line.
    const std::string options_block =
        FRESH_TEXT.substr(FRESH_TEXT.find("    options: ("), FRESH_TEXT.find("    combos:") - FRESH_TEXT.find("    options: ("));
    const Profile p = read_ok(replaced(FRESH_TEXT, options_block, "    options: (scale: 2, sound: false, paused: true, lang: De),\r\n"));
    // Only the four required fields are set; the rest come from the defaults of Options, which the
    // reader has to match.
    Options expected;
    expected.scale = 2;
    expected.sound = false;
    expected.paused = true;
    expected.lang = Lang::De;
    EXPECT_EQ(p.options, expected);
    // The literal values are checked as well, because the comparison above takes its expectations
    // from Options itself and would follow any change made to those defaults.
    EXPECT_EQ(p.options.opacity, 1.0f);
    EXPECT_EQ(p.options.vol_master, 0.8f);
    EXPECT_EQ(p.options.vol_attacks, 1.0f);
    EXPECT_EQ(p.options.vol_coins, 0.55f);
    EXPECT_EQ(p.options.vol_ui, 0.75f);
    EXPECT_EQ(p.options.fps, 60);
    EXPECT_FALSE(p.options.corner);
    EXPECT_FALSE(p.options.margin);
}

TEST(Options, SetVolumeLimitsTheGainToZeroToOne) {
    // The member pointer names the one gain that a channel may touch: 0 is vol_master, 1
    // vol_attacks, 2 vol_coins and 3 vol_ui.
    struct Case {
        std::uint8_t channel;
        float value;
        float Options::*field;
        float expected;
    };
    // Comparisons with a NaN are false, so a plain clamp would let it through, and an Options
    // holding one would not even equal itself. Infinity, in contrast, has an order and is limited
    // to 1.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {2, 1.7f, &Options::vol_coins, 1.0f},
        {1, -0.2f, &Options::vol_attacks, 0.0f},
        {0, 0.35f, &Options::vol_master, 0.35f},
        {3, 0.05f, &Options::vol_ui, 0.05f},
        {3, nan, &Options::vol_ui, 0.75f},  // not a number: the gain keeps its value
        {0, std::numeric_limits<float>::infinity(), &Options::vol_master, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << int(c.channel) << " value " << c.value);
        Options o;
        // The expected record is a copy with one field changed, and the whole record is compared,
        // so a call that also altered another option would fail.
        Options expected = o;
        expected.*c.field = c.expected;
        profile::set_volume(o, c.channel, c.value);
        EXPECT_EQ(o, expected);
    }
    Options o;
    profile::set_volume(o, 4, 0.1f);
    EXPECT_EQ(o, Options{}) << "a channel above 3 changes nothing";
}

TEST(Options, VolumesReadFromAFileAreBroughtIntoRange) {
    // The same limits hold on reading: -0.5 becomes 0, while 1.7 and inf become 1. A NaN does not
    // fail the read; the field keeps its default, 0.8 for vol_master.
    std::string text = replaced(FRESH_TEXT, "vol_master: 0.8", "vol_master: NaN");
    text = replaced(text, "vol_attacks: 1.0", "vol_attacks: -0.5");
    text = replaced(text, "vol_coins: 0.55", "vol_coins: 1.7");
    text = replaced(text, "vol_ui: 0.75", "vol_ui: inf");
    const Options o = read_ok(text).options;
    EXPECT_EQ(o.vol_master, 0.8f);
    EXPECT_EQ(o.vol_attacks, 0.0f);
    EXPECT_EQ(o.vol_coins, 1.0f);
    EXPECT_EQ(o.vol_ui, 1.0f);
    // A value within the range passes through unchanged, so the limiting does not round or rescale
    // it.
    EXPECT_EQ(read_ok(replaced(FRESH_TEXT, "vol_ui: 0.75", "vol_ui: 0.3")).options.vol_ui, 0.3f);
}

// ---------------------------------------------------------------------------------------------------
// Interface language

TEST(Lang, LocaleNamesNameTheirLanguage) {
    // An empty expected value means that the name gives no supported language, which is not the
    // same as falling back to English.
    struct Case {
        std::string_view locale;
        std::optional<Lang> expected;
    };
    // White space around the name is dropped, the part before the first "_", "-", "." or "@" is
    // taken, and it must be a supported two-letter code in either case: "de_DE.UTF-8" gives "de",
    // while "eng" is too long and "_US" leaves nothing. The literal before "es_ES" is split in two
    // because a hex escape takes every hex digit after it and would swallow the "e".
    const Case cases[] = {
        {"de_DE.UTF-8", Lang::De},
        {"nl-BE", Lang::Nl},
        {"zh_Hant_TW", Lang::Zh},
        {"EN", Lang::En},
        {"  fr  ", Lang::Fr},
        {"\t\xE3\x80\x80" "es_ES\xC2\xA0\n", Lang::Es},  // Unicode white space around
        {"ja.eucJP", Lang::Ja},
        {"Ko", Lang::Ko},
        {"pl_PL@euro", Lang::Pl},
        {"ru", Lang::Ru},
        {"pt_BR", std::nullopt},
        {"C", std::nullopt},
        {"POSIX", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"eng", std::nullopt},
        {"_US", std::nullopt},
        {"-en", std::nullopt},
        {".UTF-8", std::nullopt},
        {"e n", std::nullopt},
        {"\xC3\xA9n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale));
        EXPECT_EQ(profile::lang_from_locale(c.locale), c.expected);
    }
}

TEST(Lang, CodesMatchExactly) {
    // Unlike lang_from_locale, this lookup does no trimming, cutting or case folding, so only the
    // bare lower-case code is accepted.
    EXPECT_EQ(profile::lang_from_code("en"), Lang::En);
    EXPECT_EQ(profile::lang_from_code("es"), Lang::Es);
    EXPECT_EQ(profile::lang_from_code("EN"), std::nullopt);
    EXPECT_EQ(profile::lang_from_code("en_US"), std::nullopt);
    EXPECT_EQ(profile::lang_from_code(" en"), std::nullopt);
    // Walks the enum by number, which needs the Lang values to run from 0 to LANG_COUNT - 1
    // without gaps. Each code must lead back to its own language, so two languages can't share
    // one.
    for (std::size_t i = 0; i < profile::LANG_COUNT; ++i) {
        const auto lang = static_cast<Lang>(i);
        EXPECT_EQ(profile::lang_from_code(profile::code(lang)), lang);
    }
}

TEST(Lang, TheSystemLanguageIsTheFirstVariableThatNamesOne) {
    // The three values are for LC_ALL, LC_MESSAGES and LANG, in the order in which they are
    // consulted.
    struct Case {
        const char* name;
        std::optional<std::string> lc_all, lc_messages, lang;
        Lang expected;
    };
    // A variable that is set but names no supported language does not end the search: with LC_ALL
    // as "C" and LANG as "ja_JP.UTF-8" the answer is Ja. English is the answer only after all
    // three have failed or when one of them names it.
    const Case cases[] = {
        {"C is passed over", std::string("C"), std::nullopt, std::string("ja_JP.UTF-8"), Lang::Ja},
        {"LC_ALL wins over LANG", std::string("ru_RU.UTF-8"), std::nullopt, std::string("de_DE"), Lang::Ru},
        {"LC_MESSAGES before LANG", std::nullopt, std::string("ko_KR"), std::string("de_DE"), Lang::Ko},
        {"an empty value is passed over", std::string(), std::string(), std::string("pl_PL"), Lang::Pl},
        {"none set", std::nullopt, std::nullopt, std::nullopt, Lang::En},
        {"none recognised", std::string("pt_BR"), std::string("POSIX"), std::string("sv_SE"), Lang::En},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::EnvGuard env;
        // All three are given for every case, the empty optionals too, so that the locale of the
        // machine running the tests can't decide the result.
        env.set("LC_ALL", c.lc_all);
        env.set("LC_MESSAGES", c.lc_messages);
        env.set("LANG", c.lang);
        EXPECT_EQ(profile::lang_from_system(), c.expected);
    }
}
