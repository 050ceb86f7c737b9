/*
 * Checks the text notation in both directions. Text is parsed into a tree of Value nodes that
 * carry line and column, and nota::read turns such a tree into C++ types through the EnumInfo and
 * Reader specialisations defined here; the writers turn trees back into text. The sample types
 * stand for a save file and exercise defaults, older names, containers and members with payloads.
 * Most tests are tables whose error cases compare the whole message, so a change of wording or
 * position shows up as a failure.
 */
#include "sim/base/nota.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using nota::Kind;
using nota::u128;
using nota::Value;

namespace {

// The names table below is matched to the enumerators by position, so Heavy, with value 2, takes
// the third name. A new enumerator has to go into both places at the same index.
enum class Move : std::uint8_t { Jab, Cross, Heavy };
enum class Item : std::uint8_t { Stick, Brightsaber };

constexpr std::string_view MOVE_NAMES[] = {"Jab", "Cross", "Heavy"};
// Ties the table to a literal count, which has to be changed together with Move.
static_assert(std::size(MOVE_NAMES) == 3);
constexpr std::string_view ITEM_NAMES[] = {"Stick", "Brightsaber"};
// The names an error message offers, here with the older name at the end. It is kept apart from
// ITEM_NAMES because that table has one name per enumerator.
constexpr std::string_view ITEM_EXPECTED[] = {"Stick", "Brightsaber", "Lightsaber"};
// An accepted older spelling: reading Lightsaber gives Item::Brightsaber.
constexpr nota::Alias<Item> ITEM_ALIASES[] = {{"Lightsaber", Item::Brightsaber}};

}  // namespace

// A specialisation of a nota template cannot stand inside the unnamed namespace, which is why that
// namespace is closed here and opened again further down.
template <>
struct nota::EnumInfo<Move> {
    // This text goes into the messages as it is, as in "expected enum MoveId", and need not match
    // the C++ name.
    static constexpr std::string_view type = "enum MoveId";
    static std::span<const std::string_view> names() { return MOVE_NAMES; }
};

// Unlike the one for Move, this specialisation also supplies aliases and a list of expected names,
// so the tests cover an enumeration with these members and one without them.
template <>
struct nota::EnumInfo<Item> {
    static constexpr std::string_view type = "enum ItemKind";
    static std::span<const std::string_view> names() { return ITEM_NAMES; }
    static std::span<const nota::Alias<Item>> aliases() { return ITEM_ALIASES; }
    static std::span<const std::string_view> expected() { return ITEM_EXPECTED; }
};

namespace {

// The nested record of the sample save. Its narrow integers let the tests provoke range errors
// inside a nested field, such as 256 for uses.
struct Held {
    Item kind = Item::Stick;
    std::uint8_t uses = 0;
    std::uint16_t fuse = 0;
};

// A member with a payload: `Buy` or `Stage(n)`.
struct Unlock {
    // Tells the two members apart: true is `Buy`, false is `Stage(n)`. The stage number has a
    // meaning only when this is false.
    bool buy = true;
    std::uint32_t stage = 0;
};

// Read by a strict reader that refuses unknown fields, in contrast to Save.
struct Combo {
    std::string name;
    std::vector<Move> moves;
    Unlock unlock;
};

// Brings together the kinds of fields that the typed reader handles: a 128-bit integer, an option,
// a map, a set, a float, a signed integer and a list of pairs.
struct Save {
    std::uint32_t version = 0;
    u128 coins = 0;
    std::optional<Held> held;
    std::map<std::string, std::uint8_t> combos;
    std::set<std::string> outfits;
    float opacity = 1.0f;
    std::int32_t margin = 0;
    // A list of pairs keeps the written order and any repeated names, which the map and the set
    // above do not.
    std::vector<std::pair<std::string, float>> bones;
};

}  // namespace

template <>
struct nota::Reader<Held> {
    // Shows the usual shape of a reader: open the record, then take the fields one by one. TRY
    // leaves the function with the error as soon as a step fails, so a record that is half filled
    // does not reach the caller.
    static Result<Held> read(const Value& v) {
        static constexpr std::string_view FIELDS[] = {"kind", "uses", "fuse"};
        // The first text names the type in messages, the second is the record name a text may
        // write before the parenthesis, and the last lists the known fields.
        auto f = TRY(Fields::open(v, {"struct Held", "Held", FIELDS}));
        Held h;
        h.kind = TRY(f.req<Item>("kind"));
        h.uses = TRY(f.req<std::uint8_t>("uses"));
        // A missing fuse gives 0, while a missing kind or uses is an error.
        h.fuse = TRY(f.opt<std::uint16_t>("fuse", 0));
        return h;
    }
};

template <>
struct nota::Reader<Unlock> {
    // Works in two steps: read_member checks the name and gives its index in NAMES, then the code
    // here checks the shape of the payload. An unknown name such as `Later(2)` therefore fails on
    // the name, before its payload is looked at.
    static Result<Unlock> read(const Value& v) {
        static constexpr std::string_view NAMES[] = {"Buy", "Stage"};
        auto which = TRY(read_member(v, "enum Unlock", NAMES));
        if (which == 0) {
            // A bare name parses as an Ident, whereas `Buy()` parses as a Tuple with no items and
            // is refused here.
            if (v.kind != Kind::Ident) return fail(at(v.pos, "`Buy` takes no value"));
            return Unlock{};
        }
        // The size is checked before items[0] is used below, so `Stage()` and `Stage(1, 2)` give
        // an error instead of an access out of range.
        if (v.kind != Kind::Tuple || v.items.size() != 1) return fail(at(v.pos, "`Stage` takes one stage number"));
        return Unlock{false, TRY(nota::read<std::uint32_t>(v.items[0]))};
    }
};

template <>
struct nota::Reader<Combo> {
    static Result<Combo> read(const Value& v) {
        static constexpr std::string_view FIELDS[] = {"name", "moves", "unlock"};
        // The fourth value turns on the refusal of unknown fields. The readers of Held and Save
        // leave it out, and Save skips a field it does not know.
        auto f = TRY(Fields::open(v, {"struct RawCombo", "RawCombo", FIELDS, true}));
        Combo c;
        // The order of these calls decides which missing field is reported: `(unlock: Buy)` lacks
        // both name and moves, and the message names `name`.
        c.name = TRY(f.req<std::string>("name"));
        c.moves = TRY(f.req<std::vector<Move>>("moves"));
        c.unlock = TRY(f.req<Unlock>("unlock"));
        return c;
    }
};

template <>
struct nota::Reader<Save> {
    // Mixes the two styles of taking a field, so both are tested: get and get_or fill a member
    // passed to them and take the type from it, while req and opt return a value whose type is
    // spelled out.
    static Result<Save> read(const Value& v) {
        static constexpr std::string_view FIELDS[] = {"version", "coins",   "held",   "combos",
                                                      "outfits", "opacity", "margin", "bones"};
        auto f = TRY(Fields::open(v, {"struct Profile", "Profile", FIELDS}));
        Save s;
        if (auto e = f.get("version", s.version); !e) return fail(e.error());
        if (auto e = f.get("coins", s.coins); !e) return fail(e.error());
        // With no held field the option gets the given default and stays empty. When the field is
        // there, it must be written as `None` or `Some(...)`, and a bare value is an error.
        if (auto e = f.get_or("held", s.held, {}); !e) return fail(e.error());
        s.combos = TRY(f.opt<std::map<std::string, std::uint8_t>>("combos", {}));
        s.outfits = TRY(f.opt<std::set<std::string>>("outfits", {}));
        s.opacity = TRY(f.opt<float>("opacity", 1.0f));
        s.margin = TRY(f.opt<std::int32_t>("margin", 0));
        s.bones = TRY(f.opt<std::vector<std::pair<std::string, float>>>("bones", {}));
        return s;
    }
};

namespace {

// Two trees hold the same values (positions and the writer's name flag aside).
bool same(const Value& a, const Value& b) {
    // The sizes are compared here, before the loop indexes both lists with one counter. Field
    // names are compared in order, so two records with the same fields in a different order are
    // not the same.
    if (a.kind != b.kind || a.boolean != b.boolean || a.negative != b.negative || a.magnitude != b.magnitude ||
        a.text != b.text || a.names != b.names || a.items.size() != b.items.size())
        return false;
    // Items are matched by position at each level. Map entries follow the same rule, so their
    // order counts too.
    for (std::size_t i = 0; i < a.items.size(); ++i)
        if (!same(a.items[i], b.items[i])) return false;
    return true;
}

// Uses EXPECT because the ASSERT macros return without a value and so need a void function. On
// failure the caller gets an empty Value and its own checks go on.
Value parsed(std::string_view text) {
    auto v = nota::parse(text);
    EXPECT_TRUE(v) << v.error();
    return v ? *v : Value{};
}

// The counterpart of parsed for texts that must fail. If the text does parse, the empty string
// returned makes the comparison in the caller fail as well.
std::string error_of(std::string_view text) {
    auto v = nota::parse(text);
    EXPECT_FALSE(v) << "parsed: " << text;
    return v ? std::string() : v.error();
}

template <class T>
std::string read_error(std::string_view text) {
    // A syntax error gets its own prefix, so it cannot pass for the read error that a test
    // expects.
    auto v = nota::parse(text);
    if (!v) return "parse failed: " + v.error();
    auto r = nota::read<T>(*v);
    EXPECT_FALSE(r) << "read: " << text;
    return r ? std::string() : r.error();
}

// Parses and reads in one step. T has to be default constructible, because a failure is recorded
// and then answered with T{}.
template <class T>
T read_ok(std::string_view text) {
    auto v = nota::parse(text);
    EXPECT_TRUE(v) << v.error();
    if (!v) return T{};
    auto r = nota::read<T>(*v);
    EXPECT_TRUE(r) << r.error();
    return r ? *r : T{};
}

// Builds a tree by hand with nearly every kind of value and with awkward contents, such as the
// largest 128-bit integer, the smallest 64-bit one, a negative infinity and empty containers
// inside a list. The plain records are left without a name, since pretty drops such names and the
// comparison after reading back would then fail.
Value sample_tree() {
    Value held = Value::record();
    held.add_field("kind", Value::ident("Stick")).add_field("uses", Value::integer(3));
    Value combos = Value::map();
    combos.add_entry(Value::str("One-Two"), Value::integer(2)).add_entry(Value::str("Kick"), Value::integer(0));
    // A variant differs from a record in that its name is part of the value and is written out.
    Value head = Value::variant("Head");
    head.add_field("id", Value::str("enemy7")).add_field("female", Value::boolean_of(false));
    Value nested = Value::list({Value::list({Value::list()}), Value::map(), Value::unit()});
    Value v = Value::record();
    v.add_field("coins", Value::integer(~static_cast<u128>(0)))
        .add_field("margin", Value::int_of(std::numeric_limits<std::int64_t>::min()))
        .add_field("opacity", Value::f32(0.55f))
        .add_field("tiny", Value::f64(1e-300))
        .add_field("huge", Value::f32(-3.4e38f))
        .add_field("inf", Value::f32(-std::numeric_limits<float>::infinity()))
        .add_field("text", Value::str("tab\t \"quoted\" 'single' \\ \n\r\0 caf\xC3\xA9 e\xCC\x81 \x01"))
        .add_field("letter", Value::tuple("", {Value::str("x"), Value::f32(-2.0f)}))
        .add_field("sound", Value::boolean_of(true))
        .add_field("held", Value::some(held))
        .add_field("outfit", Value::none())
        .add_field("nested_some", Value::some(Value::some(Value::list({Value::integer(1)}))))
        .add_field("combos", combos)
        .add_field("outfits", Value::list())
        .add_field("unlock", Value::tuple("Stage", {Value::integer(3)}))
        .add_field("icon", head)
        .add_field("nested", nested);
    // The char node is filled in field by field. Its content is an apostrophe, which has to be
    // written with an escape, because bare between apostrophes it would start like an empty char.
    Value c;
    c.kind = Kind::Char;
    c.text = "'";
    v.add_field("quote_char", c);
    return v;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Writing and reading back

TEST(NotaRoundTrip, WhatPrettyWritesParsesBackToTheSameTree) {
    // One tree goes through both writers and back through the parser, and is compared with same,
    // which leaves positions out because the tree built by hand has none to match.
    const Value v = sample_tree();
    auto text = nota::pretty(v);
    ASSERT_TRUE(text) << text.error();
    auto back = nota::parse(*text);
    ASSERT_TRUE(back) << back.error() << "\n" << *text;
    // A variant keeps its name on paper; plain records lose theirs.
    EXPECT_NE(text->find("icon: Head("), std::string::npos);
    // For floats the comparison is on the node contents, without a tolerance.
    EXPECT_TRUE(same(*back, v)) << *text;
    // The one-line form reads back too (names of variants included).
    auto once = nota::parse(nota::compact(v));
    ASSERT_TRUE(once) << once.error() << "\n" << nota::compact(v);
    EXPECT_TRUE(same(*once, v));
}

// Fixes the exact bytes of the layout, so files written by one build stay comparable with those of
// another.
TEST(NotaPretty, SmallRecordIsWrittenInTheSaveFileLayout) {
    Value held = Value::record("Held");  // a record name is not written
    held.add_field("kind", Value::ident("Stick")).add_field("uses", Value::integer(3));
    Value map = Value::map();
    map.add_entry(Value::str("a"), Value::integer(1));
    // The compact form below keeps this name, while the pretty form starts with a bare
    // parenthesis.
    Value v = Value::record("Profile");
    v.add_field("version", Value::integer(7))
        .add_field("held", Value::some(held))
        .add_field("outfit", Value::none())
        .add_field("outfits", Value::list())
        .add_field("combos", Value::map())
        .add_field("moves", Value::list({Value::ident("Jab"), Value::ident("Cross")}))
        .add_field("mastery", map)
        .add_field("unlock", Value::tuple("Stage", {Value::integer(3)}))
        .add_field("margin", Value::int_of(-12))
        .add_field("opacity", Value::f32(1.0f));
    // Lines end in CRLF, each level is indented by four spaces, and every item on its own line has
    // a trailing comma. `Some(` adds no level of its own, so the fields of held sit at eight
    // spaces and the closing `)),` at four. Empty containers and the tuple `Stage(3)` stay on one
    // line, and no line end follows the last parenthesis.
    const std::string expected =
        "(\r\n"
        "    version: 7,\r\n"
        "    held: Some((\r\n"
        "        kind: Stick,\r\n"
        "        uses: 3,\r\n"
        "    )),\r\n"
        "    outfit: None,\r\n"
        "    outfits: [],\r\n"
        "    combos: {},\r\n"
        "    moves: [\r\n"
        "        Jab,\r\n"
        "        Cross,\r\n"
        "    ],\r\n"
        "    mastery: {\r\n"
        "        \"a\": 1,\r\n"
        "    },\r\n"
        "    unlock: Stage(3),\r\n"
        "    margin: -12,\r\n"
        "    opacity: 1.0,\r\n"
        ")";
    EXPECT_EQ(nota::pretty(v).value(), expected);
    // The compact form puts one space after commas and colons, has no trailing commas and writes
    // the record names.
    EXPECT_EQ(nota::compact(v),
              "Profile(version: 7, held: Some(Held(kind: Stick, uses: 3)), outfit: None, outfits: [], combos: {}, "
              "moves: [Jab, Cross], mastery: {\"a\": 1}, unlock: Stage(3), margin: -12, opacity: 1.0)");
}

TEST(NotaPretty, ValuesOtherThanRecordsStandAlone) {
    struct Case {
        Value v;
        const char* text;
    };
    // A unit and a record without fields have the same text. The second argument of integer is the
    // sign, and it is dropped for zero, so integer(0, true) is written as `0`.
    const Case cases[] = {
        {Value::list(), "[]"},
        {Value::map(), "{}"},
        {Value::unit(), "()"},
        {Value::record(), "()"},
        {Value::list({Value::integer(1)}), "[\r\n    1,\r\n]"},
        {Value::some(Value::str("x")), "Some(\"x\")"},
        {Value::integer(5, true), "-5"},
        {Value::integer(0, true), "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(nota::pretty(c.v).value(), c.text);
    }
}

TEST(NotaPretty, RefusesTreesNestedDeeperThanTheLimit) {
    // Wraps the integer 1 in the given number of lists, so the argument is the number of brackets
    // open at the centre.
    auto nest = [](int levels) {
        Value v = Value::integer(1);
        for (int i = 0; i < levels; ++i) v = Value::list({std::move(v)});
        return v;
    };
    EXPECT_TRUE(nota::pretty(nest(128)));
    EXPECT_FALSE(nota::pretty(nest(129)));
    // The writer and the parser share the limit, so the deepest tree that can be written can also
    // be read back.
    EXPECT_TRUE(nota::parse(nota::pretty(nest(128)).value()));
}

// ---------------------------------------------------------------------------------------------------
// The notation's forms

TEST(NotaParse, AcceptsCommentsTrailingCommasAndNamedForms) {
    // One text gathers the optional forms: comments in several places including nested ones,
    // trailing commas, mixed line ends, and names before a parenthesis.
    const Value v = parsed(
        "// save\r\n"
        "Profile /* own name */ (\n"
        "    a: 1, // one\n"
        "    b: [1, 2,],\n"
        "    c: { \"k\": Some(Stage(3),), },\n"
        "    d: (1, \"two\"),\n"
        "    e: Buy(),\n"
        "    f: (),\n"
        "    g: /* nested /* block */ comment */ None,\n"
        "    h: Jab,\n"
        "    i: 'x',\n"
        "    j: Head(id: 1),\n"
        "    k: true,\n"
        ")\n"
        "// the end\n");
    // ASSERT stops the test here, since the lines below index into items and would run out of
    // range on another kind of value.
    ASSERT_EQ(v.kind, Kind::Record);
    EXPECT_EQ(v.text, "Profile");
    // The record starts at its name and not at its parenthesis. The first line holds just a
    // comment, and its CRLF counts as one line end.
    EXPECT_EQ(v.pos.line, 2u);
    EXPECT_EQ(v.pos.col, 1u);
    const std::vector<std::string> names = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"};
    ASSERT_EQ(v.names, names);
    EXPECT_EQ(v.items[1].items.size(), 2u);
    // The map value is the `Some`, and its single item is the tuple `Stage(3)`.
    EXPECT_EQ(v.items[2].map_value(0).items[0].text, "Stage");
    EXPECT_EQ(v.items[3].kind, Kind::Tuple);
    // A name with empty parentheses is a tuple with no items, while bare parentheses, two lines
    // below, are a unit.
    EXPECT_EQ(v.items[4].kind, Kind::Tuple);
    EXPECT_EQ(v.items[4].text, "Buy");
    EXPECT_EQ(v.items[5].kind, Kind::Unit);
    EXPECT_TRUE(v.items[6].is_none());
    EXPECT_EQ(v.items[7].kind, Kind::Ident);
    EXPECT_EQ(v.items[8].kind, Kind::Char);
    EXPECT_EQ(v.items[9].kind, Kind::Record);
    EXPECT_EQ(v.items[9].text, "Head");
    EXPECT_TRUE(v.items[10].boolean);
    // Field names have positions of their own, apart from those of their values, so that a message
    // can point at the name.
    EXPECT_EQ(v.name_pos[1].line, 4u);
    EXPECT_EQ(v.name_pos[1].col, 5u);
    // In `    b: [1, 2,],` the bracket stands in column 8, the 1 in column 9 and the 2 in column
    // 12.
    EXPECT_EQ(v.items[1].items[1].pos.col, 12u);
}

TEST(NotaParse, StringEscapesGiveTheirCharacters) {
    struct Case {
        const char* text;
        std::string value;
    };
    // The length 4 keeps the trailing zero byte, which would otherwise end the string. The literal
    // before the final A is split because the compiler would take that A as another digit of the
    // hex escape.
    const Case cases[] = {
        {R"("a\\b\"c\'d")", "a\\b\"c'd"},
        {R"("\n\r\t\0")", std::string("\n\r\t\0", 4)},
        {R"("\u{e9}\u{1F600}\u{0041}")", "\xC3\xA9\xF0\x9F\x98\x80" "A"},
        {R"("\x41\x7f")", "A\x7f"},
        {"\"caf\xC3\xA9\nline\"", "caf\xC3\xA9\nline"},
        {R"("")", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Value v = parsed(c.text);
        EXPECT_EQ(v.kind, Kind::Str);
        EXPECT_EQ(v.text, c.value);
    }
    EXPECT_EQ(parsed(R"('\'')").text, "'");
    // The two bytes are one UTF-8 character, so they fit a char literal.
    EXPECT_EQ(parsed("'\xC3\xA9'").text, "\xC3\xA9");
}

// Each message starts with line and column, both counted from 1, and is compared as a whole.
TEST(NotaParse, ErrorsNameTheFaultAndItsLineAndColumn) {
    struct Case {
        const char* rule;
        std::string text;
        const char* error;
    };
    // The column marks where the faulty piece starts. An unterminated string is reported at its
    // opening quote, so `(a: "abc` gives 1:5, but an unknown escape at its backslash. Columns
    // count characters and not bytes: in the case with two accented or currency characters the x
    // is the ninth byte and stands in column 6.
    const Case cases[] = {
        {"empty text", "", "1:1: expected a value, found the end of the text"},
        {"comments only", "// nothing\n", "2:1: expected a value, found the end of the text"},
        {"missing comma", "(a: 1 b: 2)", "1:7: expected `,` or `)`, found `b`"},
        {"missing colon", "(a: 1,\n b 2)", "2:4: expected `:` after field `b`, found `2`"},
        {"value where a field is due", "(a: 1, 2)", "1:8: expected field identifier, found `2`"},
        {"unclosed record", "(a: 1,", "1:7: expected field identifier, found the end of the text"},
        {"unclosed list", "[1, 2", "1:6: expected `,` or `]`, found the end of the text"},
        {"map key without colon", "{\"a\" 1}", "1:6: expected `:` after a map key, found `1`"},
        {"stray character", "[1, ;]", "1:5: expected a value, found `;`"},
        {"duplicate field", "(\n    name: \"a\",\n    moves: [],\n    name: \"b\",\n)", "4:5: duplicate field `name`"},
        {"duplicate in nested record", "(a: (b: 1, b: 2))", "1:12: duplicate field `b`"},
        {"trailing text", "(a: 1) x", "1:8: expected the end of the text after the value, found `x`"},
        {"a second record", "()\r\n()", "2:1: expected the end of the text after the value, found `(`"},
        {"columns count characters", "\"\xC3\xA9\xE2\x82\xAC\" x", "1:6: expected the end of the text after the value, found `x`"},
        {"unterminated string", "(a: \"abc", "1:5: unterminated string"},
        {"unterminated string after escape", "\"abc\\", "1:1: unterminated string"},
        {"unterminated block comment", "1 /* x", "1:3: unterminated block comment"},
        {"unknown escape", "  \"a\\q\"", "1:5: unknown escape `\\q`"},
        {"\\x beyond ASCII", "\"\\x80\"", "1:2: invalid escape: `\\x` takes two hex digits up to 7f"},
        {"\\u without braces", "\"\\u41\"", "1:2: invalid escape: `\\u` takes a hex code in braces"},
        {"\\u too long", "\"\\u{1234567}\"", "1:2: invalid escape: `\\u` takes 1 to 6 hex digits in braces"},
        {"\\u beyond Unicode", "\"\\u{110000}\"", "1:2: invalid escape: not a Unicode character"},
        {"\\u surrogate", "\"\\u{d800}\"", "1:2: invalid escape: not a Unicode character"},
        {"empty char", "''", "1:1: empty char"},
        {"char of two", "'ab'", "1:1: expected `'` closing a char of one character, found `b`"},
        {"Some without parenthesis", "Some 1", "1:6: expected `(` after `Some`, found `1`"},
        {"Some of two", "Some(1, 2)", "1:9: expected `)` to close `Some(`, found `2`"},
        {"invalid UTF-8", "[\"a\xFF\"]", "1:4: invalid UTF-8"},
        {"control character", "\x01", "1:1: expected a value, found character \\u{1}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(error_of(c.text), c.error);
    }
}

TEST(NotaParse, NestingLimitIs128Levels) {
    // Gives n opening brackets followed by n closing ones, so n is the depth.
    auto lists = [](int n) { return std::string(static_cast<std::size_t>(n), '[') + std::string(static_cast<std::size_t>(n), ']'); };
    EXPECT_TRUE(nota::parse(lists(128)));
    // The error stands at the first bracket beyond the limit, the 129th character.
    EXPECT_EQ(error_of(lists(129)), "1:129: nesting deeper than 128 levels");
    // Every kind of bracket counts, `Some(` and named records too.
    std::string mixed;
    // Each round opens four levels, `Some(`, the map, the record and `Stage(`, so 32 rounds reach
    // exactly 128.
    for (int i = 0; i < 32; ++i) mixed += "Some({1: (a: Stage(";
    auto mixed_text = [&](const std::string& inner) {
        std::string t = mixed + inner;
        // Closes one round from the inside out: the tuple, the record, the map and the `Some`.
        for (int i = 0; i < 32; ++i) t += "))})";
        return t;
    };
    EXPECT_TRUE(nota::parse(mixed_text("0")));
    // The list around the 0 is level 129, one too many.
    EXPECT_FALSE(nota::parse(mixed_text("[0]")));
    // Input nested far beyond the limit fails without exhausting the stack.
    EXPECT_FALSE(nota::parse(std::string(1'000'000, '[')));
    EXPECT_FALSE(nota::parse(std::string(1'000'000, '(')));
    // A smaller limit can be asked for.
    EXPECT_TRUE(nota::parse(lists(3), 3));
    // The second argument replaces the default limit and is inclusive too: three levels pass and
    // four fail.
    EXPECT_FALSE(nota::parse(lists(4), 3));
}

// ---------------------------------------------------------------------------------------------------
// Integers

TEST(NotaIntegers, AllFormsGiveTheirValue) {
    // The sign and the magnitude are kept apart, so a negative number can also use the full 128
    // bits. A minus before zero leaves the negative flag unset.
    struct Case {
        const char* text;
        u128 magnitude;
        bool negative;
    };
    // All 128 bits set, which is 2^128 - 1.
    const u128 max = ~static_cast<u128>(0);
    const Case cases[] = {
        {"0", 0, false},
        {"-0", 0, false},
        {"42", 42, false},
        {"+7", 7, false},
        {"-12", 12, true},
        {"007", 7, false},
        {"1_000_000", 1000000, false},
        {"0x1F", 31, false},
        {"0xff_FF", 0xFFFF, false},
        {"-0x10", 16, true},
        {"0o17", 15, false},
        {"0b1010_0101", 0xA5, false},
        {"340282366920938463463374607431768211455", max, false},
        {"-340282366920938463463374607431768211455", max, true},
        {"0xffffffff_ffffffff_ffffffff_ffffffff", max, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Value v = parsed(c.text);
        EXPECT_EQ(v.kind, Kind::Int);
        EXPECT_TRUE(v.magnitude == c.magnitude);
        EXPECT_EQ(v.negative, c.negative);
    }
}

TEST(NotaIntegers, MalformedAndOversizedLiteralsFail) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The first two are both 2^128, one past the largest magnitude, once in decimal and once in
    // hex. A misplaced underscore is reported at the underscore itself, as in 1:3 for `0x_1`,
    // while the other faults point at the start of the number.
    const Case cases[] = {
        {"340282366920938463463374607431768211456", "1:1: integer too large: more than 128 bits"},
        {"[0x1_00000000_00000000_00000000_00000000]", "1:2: integer too large: more than 128 bits"},
        {"0x_1", "1:3: `_` in a number must stand between digits"},
        {"1__0", "1:2: `_` in a number must stand between digits"},
        {"1_", "1:2: `_` in a number must stand between digits"},
        {"0x", "1:1: expected digits after the number's prefix, found the end of the text"},
        {"0b102", "1:1: invalid number: unexpected `2`"},
        {"12abc", "1:1: invalid number: unexpected `abc`"},
        {"-", "1:1: expected a number after the sign, found the end of the text"},
        {"-x", "1:1: expected a number after the sign, found `x`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(error_of(c.text), c.error);
    }
}

// The parser accepts up to 128 bits, so the range of the target type is checked at this later
// step. Both ends of each range must be accepted, and the table below takes the neighbours just
// outside.
TEST(NotaIntegers, ReadingChecksTheWidthOfTheType) {
    EXPECT_EQ(read_ok<std::uint8_t>("255"), 255);
    EXPECT_EQ(read_ok<std::uint8_t>("0xff"), 255);
    EXPECT_EQ(read_ok<std::int8_t>("-128"), -128);
    EXPECT_EQ(read_ok<std::int8_t>("127"), 127);
    EXPECT_EQ(read_ok<std::uint16_t>("65535"), 65535);
    EXPECT_EQ(read_ok<std::int16_t>("-32768"), -32768);
    EXPECT_EQ(read_ok<std::uint32_t>("4294967295"), 4294967295u);
    EXPECT_EQ(read_ok<std::int32_t>("-2147483648"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(read_ok<std::uint64_t>("18446744073709551615"), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(read_ok<std::int64_t>("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(read_ok<std::int64_t>("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(read_ok<u128>("340282366920938463463374607431768211455") == ~static_cast<u128>(0));
    // Zero has no negative flag, so an unsigned type accepts it even with a minus.
    EXPECT_EQ(read_ok<std::uint32_t>("-0"), 0u);

    struct Case {
        // The messages are produced while the table is built, so a read that wrongly succeeds is
        // reported by read_error before the trace in the loop is set.
        std::string error;
        const char* expected;
    };
    // Signed ranges are lopsided: i8 takes -128 but neither 128 nor -129. A float is refused for
    // an integer type even when its value is whole, as with `1.0`.
    const Case cases[] = {
        {read_error<std::uint8_t>("300"), "1:1: expected u8, found integer `300`"},
        {read_error<std::uint8_t>("256"), "1:1: expected u8, found integer `256`"},
        {read_error<std::int8_t>("128"), "1:1: expected i8, found integer `128`"},
        {read_error<std::int8_t>("-129"), "1:1: expected i8, found integer `-129`"},
        {read_error<std::uint16_t>("65536"), "1:1: expected u16, found integer `65536`"},
        {read_error<std::int16_t>("-32769"), "1:1: expected i16, found integer `-32769`"},
        {read_error<std::uint32_t>("-1"), "1:1: expected u32, found integer `-1`"},
        {read_error<std::uint32_t>("4294967296"), "1:1: expected u32, found integer `4294967296`"},
        {read_error<std::int32_t>("2147483648"), "1:1: expected i32, found integer `2147483648`"},
        {read_error<std::uint64_t>("18446744073709551616"), "1:1: expected u64, found integer `18446744073709551616`"},
        {read_error<std::int64_t>("-9223372036854775809"), "1:1: expected i64, found integer `-9223372036854775809`"},
        {read_error<u128>("-1"), "1:1: expected u128, found integer `-1`"},
        {read_error<std::uint32_t>("1.0"), "1:1: expected u32, found float `1.0`"},
        {read_error<std::uint32_t>("\"1\""), "1:1: expected u32, found string \"1\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.error, c.expected);
    }
}

// ---------------------------------------------------------------------------------------------------
// Floats

TEST(NotaFloats, LiteralFormsReadAsFloats) {
    struct Case {
        const char* text;
        double value;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Integer literals count as well where a float is read, including hex, so `-0x10` gives -16.
    const Case cases[] = {
        {"1.5", 1.5},   {"-2e3", -2000},   {"1e-7", 1e-7},  {"2.5E+2", 250}, {"1.", 1},
        {"1_000.25", 1000.25}, {"+0.5", 0.5}, {"inf", inf}, {"-inf", -inf},  {"+inf", inf},
        {"7", 7},       {"-0x10", -16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read_ok<double>(c.text), c.value);
        // Every value in the table fits a float, so narrowing the double gives the number that the
        // direct read must produce.
        EXPECT_EQ(read_ok<float>(c.text), static_cast<float>(c.value));
    }
    // NaN is not equal to itself, so a table entry could not check it.
    EXPECT_TRUE(std::isnan(read_ok<float>("NaN")));
    EXPECT_TRUE(std::isnan(read_ok<double>("-NaN")));
    // An equality check would accept positive zero as well.
    EXPECT_TRUE(std::signbit(read_ok<float>("-0.0")));
    EXPECT_EQ(parsed("1.5").kind, Kind::Float);
    // The node keeps the literal as text, with the underscores removed, and the conversion to a
    // number waits until the target type is known.
    EXPECT_EQ(parsed("1_0.2_5e1_0").text, "10.25e10");
}

TEST(NotaFloats, A32BitFieldReadsTheLiteralDirectly) {
    // Just above the midpoint between 1 and the next float: read through a double it would round to the
    // midpoint and then, ties to even, down to 1.
    EXPECT_EQ(read_ok<float>("1.0000000596046447753906251"), std::nextafter(1.0f, 2.0f));
    EXPECT_EQ(read_ok<float>("0.1"), 0.1f);
    // Too small and too large are treated differently: 1e-50 lies below the smallest float and
    // quietly becomes 0, while 1e39 lies above the largest, about 3.4e38, and is an error.
    EXPECT_EQ(read_ok<float>("1e-50"), 0.0f);
    EXPECT_EQ(read_error<float>("1e39"), "1:1: float `1e39` is out of range for f32");
    // The same literal is fine as a double, so the range belongs to the type and not to the
    // notation.
    EXPECT_EQ(read_ok<double>("1e39"), 1e39);
    EXPECT_EQ(read_error<float>("Jab"), "1:1: expected f32, found identifier `Jab`");
    EXPECT_EQ(read_error<double>("true"), "1:1: expected f64, found boolean `true`");
}

TEST(NotaFloats, WriterGivesTheShortestPlainText) {
    // The text form spells out all the zeros. The debug form switches to an exponent for small and
    // large values: 0.0001 is still plain and 1e-5 is not, and 1e15 is still plain while 1e16 is
    // not.
    struct Case {
        float f;
        const char* text;
        const char* debug;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The digits are the shortest that give the float back, so 0.1f is written as 0.1 and not with
    // the digits of its exact value. A whole number keeps `.0`, which makes it read as a float
    // again. Negative zero keeps its sign.
    const Case cases[] = {
        {0.1f, "0.1", "0.1"},
        {0.55f, "0.55", "0.55"},
        {0.8f, "0.8", "0.8"},
        {1.0f, "1.0", "1.0"},
        {100.0f, "100.0", "100.0"},
        {0.52f, "0.52", "0.52"},
        {-2.5f, "-2.5", "-2.5"},
        {0.0f, "0.0", "0.0"},
        {-0.0f, "-0.0", "-0.0"},
        {1e-4f, "0.0001", "0.0001"},
        {1e-5f, "0.00001", "1e-5"},
        {1e-7f, "0.0000001", "1e-7"},
        {16777216.0f, "16777216.0", "16777216.0"},
        {1e15f, "1000000000000000.0", "1000000000000000.0"},
        {1e16f, "10000000000000000.0", "1e16"},
        {1.5e16f, "15000000000000000.0", "1.5e16"},
        {3.4e38f, "340000000000000000000000000000000000000.0", "3.4e38"},
        {std::numeric_limits<float>::max(), "340282350000000000000000000000000000000.0", "3.4028235e38"},
        {inf, "inf", "inf"},
        {-inf, "-inf", "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN", "NaN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(nota::f32_text(c.f), c.text);
        EXPECT_EQ(nota::f32_debug(c.f), c.debug);
    }
    EXPECT_EQ(nota::f64_text(0.1), "0.1");
    EXPECT_EQ(nota::f64_text(1e21), "1000000000000000000000.0");
    EXPECT_EQ(nota::f64_debug(2.5e-5), "2.5e-5");
    EXPECT_EQ(nota::f64_debug(123.25), "123.25");
}

TEST(NotaFloats, EveryFloatReadsBackFromItsText) {
    // A spread of bit patterns over all exponents, subnormals included.
    for (std::uint32_t bits = 1; bits < 0x7F800000u; bits += 7919u * 13u) {
        // The loop steps by 102947 patterns, much less than the 2^23 that share an exponent, so
        // each exponent gets about 80 samples. It begins with the smallest subnormal and stops
        // before infinity.
        float f;
        std::memcpy(&f, &bits, sizeof f);
        // The loop runs over positive patterns, so the negative values are added here.
        for (float x : {f, -f}) {
            auto v = nota::parse(nota::f32_text(x));
            ASSERT_TRUE(v) << bits;
            auto back = nota::read<float>(*v);
            ASSERT_TRUE(back);
            // The value must come back exactly, without a tolerance. ASSERT ends the test at the
            // first failure among some forty thousand values.
            ASSERT_EQ(*back, x) << nota::f32_text(x);
            // The exponent form must give the same float as the plain one.
            auto debug = nota::read<float>(nota::parse(nota::f32_debug(x)).value());
            ASSERT_TRUE(debug);
            ASSERT_EQ(*debug, x) << nota::f32_debug(x);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Texts

TEST(NotaTexts, QuotedEscapesWhatDoesNotPrintAndReadsBack) {
    struct Case {
        std::string text;
        const char* written;
        // Differs from the written form in the apostrophe, which stays bare here and gets a
        // backslash there.
        const char* debug;
        const char* line;  // one_line: what does not print, escaped; quotes and backslashes as they are
    };
    const Case cases[] = {
        {"plain", "\"plain\"", "\"plain\"", "plain"},
        {"a\\b", R"("a\\b")", R"("a\\b")", R"(a\b)"},
        {"say \"hi\"", R"("say \"hi\"")", R"("say \"hi\"")", R"(say "hi")"},
        {"it's", R"("it\'s")", R"("it's")", "it's"},
        {std::string("\t\n\r\0", 4), R"("\t\n\r\0")", R"("\t\n\r\0")", R"(\t\n\r\0)"},
        {"\x01\x1f\x7f", R"("\u{1}\u{1f}\u{7f}")", R"("\u{1}\u{1f}\u{7f}")", R"(\u{1}\u{1f}\u{7f})"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"",
         "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"e\xCC\x81", R"("e\u{301}")", R"("e\u{301}")", R"(e\u{301})"},              // combining acute accent
        {"a\xE2\x80\x8B" "b\xEF\xBB\xBF", R"("a\u{200b}b\u{feff}")", R"("a\u{200b}b\u{feff}")",
         R"(a\u{200b}b\u{feff})"},  // format characters
        {"\xE2\x9D\xA4\xEF\xB8\x8F", "\"\xE2\x9D\xA4\\u{fe0f}\"", "\"\xE2\x9D\xA4\\u{fe0f}\"",
         "\xE2\x9D\xA4\\u{fe0f}"},  // variation selector
        // Other characters stand as they are: spaces and separators, private use, CJK, Cyrillic; but in a
        // message line the line and paragraph separators are escaped, which would break it.
        {"a\xC2\xA0" "b\xE2\x80\xA8\xEE\x80\x80", "\"a\xC2\xA0" "b\xE2\x80\xA8\xEE\x80\x80\"",
         "\"a\xC2\xA0" "b\xE2\x80\xA8\xEE\x80\x80\"", "a\xC2\xA0" "b\\u{2028}\xEE\x80\x80"},
        {"\xE6\xBC\xA2\xD0\x96", "\"\xE6\xBC\xA2\xD0\x96\"", "\"\xE6\xBC\xA2\xD0\x96\"", "\xE6\xBC\xA2\xD0\x96"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(nota::quoted(c.text), c.written);
        EXPECT_EQ(nota::quoted_debug(c.text), c.debug);
        EXPECT_EQ(nota::one_line(c.text), c.line);
        // Both quoted forms must parse back to the original text. The one_line form is left out
        // because it leaves quotes and backslashes bare, so the original cannot be told from it.
        EXPECT_EQ(parsed(nota::quoted(c.text)).text, c.text);
        EXPECT_EQ(parsed(nota::quoted_debug(c.text)).text, c.text);
    }
    // A byte that is not valid UTF-8 is written as the replacement character U+FFFD, so such a
    // text does not read back unchanged.
    EXPECT_EQ(nota::quoted("a\xFF"), R"("a\u{fffd}")");
}

// A line that quotes a file doubles the backslash as the written form does, so that a backslash and an n
// never look like an escaped line break; the message line of our own leaves it (a path of the system).
TEST(NotaTexts, AnEscapedLineTellsABackslashAndAnNFromALineBreak) {
    struct Case {
        std::string text;
        const char* escaped;  // escaped_line
        const char* line;     // one_line
    };
    // In the first two cases one_line gives the same output for a backslash followed by n and for
    // a real line feed, whereas escaped_line doubles the backslash and so keeps them apart.
    const Case cases[] = {
        {"a\\nb", R"(a\\nb)", R"(a\nb)"},
        {"a\nb", R"(a\nb)", R"(a\nb)"},
        {"a\\\nb", R"(a\\\nb)", R"(a\\nb)"},  // a backslash before a line break
        {"C:\\users\\x", R"(C:\\users\\x)", R"(C:\users\x)"},
        {"say \"hi\", it's \x07", R"(say "hi", it's \u{7})", R"(say "hi", it's \u{7})"},
        {"e\xCC\x81\t", R"(e\u{301}\t)", R"(e\u{301}\t)"},
        // The line and paragraph separators break a line as a line feed does.
        {"a\xE2\x80\xA8" "b\xE2\x80\xA9" "c", R"(a\u{2028}b\u{2029}c)", R"(a\u{2028}b\u{2029}c)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escaped);
        EXPECT_EQ(nota::escaped_line(c.text), c.escaped);
        EXPECT_EQ(nota::one_line(c.text), c.line);
        // After the first escaping nothing is left that one_line would change, since it leaves
        // backslashes alone. A line that is already escaped can therefore pass through it again.
        EXPECT_EQ(nota::one_line(nota::escaped_line(c.text)), c.escaped) << "escaped once is escaped for good";
    }
}

// ---------------------------------------------------------------------------------------------------
// Typed reading

TEST(NotaRead, ARecordReadsWithDefaultsNamesAndContainers) {
    // The text departs from the order of the C++ fields, leaves margin out, names its records, and
    // holds a field that Save does not know, which must parse but is then skipped.
    const Save s = read_ok<Save>(
        "Profile(\n"
        "    coins: 340282366920938463463374607431768211455,\n"
        "    version: 7,\n"
        "    held: Some(Held(kind: Lightsaber, uses: 3)),\n"
        "    combos: {\"b\": 1, \"a\": 2, \"b\": 5},\n"
        "    outfits: [\"x\", \"y\", \"x\"],\n"
        "    opacity: 1,\n"
        "    bones: [(\"torso\", -2.0), (\"head\", 0.5)],\n"
        "    unknown: [1, {Jab: (x: Some(()))}],\n"
        ")");
    EXPECT_EQ(s.version, 7u);
    EXPECT_TRUE(s.coins == ~static_cast<u128>(0));
    // Stops the test if the option is empty, because the next lines dereference it.
    ASSERT_TRUE(s.held);
    EXPECT_EQ(s.held->kind, Item::Brightsaber);  // the older name
    EXPECT_EQ(s.held->uses, 3);
    // The text has no fuse, so this is the default that the reader gives.
    EXPECT_EQ(s.held->fuse, 0);
    const std::map<std::string, std::uint8_t> combos = {{"a", 2}, {"b", 5}};  // a key given twice keeps its last value
    EXPECT_EQ(s.combos, combos);
    // The repeated "x" collapses in the set without an error, just as a repeated map key is
    // accepted. A repeated field of a record, by contrast, is refused by the parser.
    EXPECT_EQ(s.outfits, (std::set<std::string>{"x", "y"}));
    EXPECT_EQ(s.opacity, 1.0f);  // an integer where a float is read
    ASSERT_EQ(s.bones.size(), 2u);
    EXPECT_EQ(s.bones[0].first, "torso");
    EXPECT_EQ(s.bones[0].second, -2.0f);

    EXPECT_FALSE(read_ok<Save>("(version: 1, coins: 0, held: None)").held);
    // `()` and `Held()` are records without fields.
    EXPECT_EQ(read_error<Held>("()"), "1:1: missing field `kind`");
    // The position is that of the record name after the leading space, and the space before the
    // parenthesis does not matter.
    EXPECT_EQ(read_error<Held>(" Held ()"), "1:2: missing field `kind`");
}

TEST(NotaRead, EnumerationMembersByNameWithPayloads) {
    // The fields come in another order than Combo reads them, which makes no difference as they
    // are looked up by name.
    const Combo c = read_ok<Combo>("RawCombo(name: \"One-Two\", unlock: Stage(3), moves: [Jab, Cross])");
    EXPECT_EQ(c.name, "One-Two");
    EXPECT_EQ(c.moves, (std::vector<Move>{Move::Jab, Move::Cross}));
    EXPECT_FALSE(c.unlock.buy);
    EXPECT_EQ(c.unlock.stage, 3u);
    EXPECT_TRUE(read_ok<Combo>("(name: \"\", moves: [], unlock: Buy)").unlock.buy);
    EXPECT_EQ(read_ok<Move>("Heavy"), Move::Heavy);
    // The opposite direction: an enumerator becomes a node with its name.
    EXPECT_EQ(nota::compact(nota::member(Move::Cross)), "Cross");
}

// The position in a message is that of the innermost value at fault, and the path to it is spelled
// out from the outside in.
TEST(NotaRead, ErrorsCarryThePositionAndTheFieldAsWritten) {
    struct Case {
        const char* rule;
        std::string error;
        const char* expected;
    };
    // A missing field is reported at the start of its record, as there is no value to point at. In
    // the nested case, `256` stands in column 57 and the message first names `held` and then
    // `uses`. Elements are counted from 0, so `jab` as the second move is element 1, and map
    // entries are named by their key.
    const Case cases[] = {
        {"missing field, at the record", read_error<Save>("\n\n    (version: 1)"), "3:5: missing field `coins`"},
        {"required fields in order", read_error<Combo>("(unlock: Buy)"), "1:1: missing field `name`"},
        {"unknown field refused",
         read_error<Combo>("(name: \"a\",\n        enemy_tier: 2, moves: [], unlock: Buy)"),
         "2:9: unknown field `enemy_tier`, expected one of `name`, `moves`, `unlock`"},
        {"wrong kind of value",
         read_error<Save>("(\n    version: 7,\n    opacity: 1.0,\n    coins: \"lots\")"),
         "4:12: invalid value for field `coins`: expected u128, found string \"lots\""},
        {"integer too wide for the field", read_error<Save>("(version: 300, coins: 0, held: Some((kind: Stick, uses: 256)))"),
         "1:57: in field `held`: invalid value for field `uses`: expected u8, found integer `256`"},
        {"missing field of a nested record", read_error<Save>("(version: 1, coins: 0, held: Some((kind: Stick)))"),
         "1:35: in field `held`: missing field `uses`"},
        {"another record name", read_error<Save>("Combos(version: 1)"),
         "1:1: expected struct Profile, found a record named `Combos`"},
        {"a list for a record", read_error<Save>("[1]"), "1:1: expected struct Profile, found a list"},
        {"a tuple for a record", read_error<Save>("(1, 2)"), "1:1: expected struct Profile, found a tuple"},
        {"Some where a bare value is due", read_error<Save>("(version: 1, coins: 0, margin: Some(3))"),
         "1:32: invalid value for field `margin`: expected i32, found `Some(...)`"},
        {"a bare value where an option is due", read_error<Save>("(version: 1, coins: 0, held: 3)"),
         "1:30: invalid value for field `held`: expected an option (`None` or `Some(...)`), found integer `3`"},
        {"unknown member, expected names in order", read_error<Combo>("(name: \"a\", moves: [Jab, jab], unlock: Buy)"),
         "1:26: in field `moves`: in element 1: unknown member `jab` of enum MoveId, expected one of `Jab`, `Cross`, "
         "`Heavy`"},
        {"unknown member with older names listed", read_error<Held>("(kind: Sword, uses: 1)"),
         "1:8: in field `kind`: unknown member `Sword` of enum ItemKind, expected one of `Stick`, `Brightsaber`, "
         "`Lightsaber`"},
        {"payload on a bare member", read_error<Move>("Jab(1)"), "1:1: expected enum MoveId, found tuple `Jab(...)`"},
        {"member of a payload enum", read_error<Unlock>("Later(2)"),
         "1:1: unknown member `Later` of enum Unlock, expected one of `Buy`, `Stage`"},
        {"text for a member", read_error<Move>("\"Jab\""), "1:1: expected enum MoveId, found string \"Jab\""},
        {"map value", read_error<Save>("(version: 1, coins: 0, combos: {\"a\": -1})"),
         "1:38: in field `combos`: in entry \"a\": expected u8, found integer `-1`"},
        {"tuple of the wrong size", read_error<Save>("(version: 1, coins: 0, bones: [(\"a\", 1.0, 2.0)])"),
         "1:32: in field `bones`: in element 0: expected a tuple of 2 values, found a tuple of 3"},
        {"tuple element", read_error<Save>("(version: 1, coins: 0, bones: [(\"a\", x)])"),
         "1:38: in field `bones`: in element 0: in element 1: expected f32, found identifier `x`"},
        {"boolean", read_error<bool>("1"), "1:1: expected bool, found integer `1`"},
        {"string", read_error<std::string>("'c'"), "1:1: expected a string, found char 'c'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(c.error, c.expected);
    }
}
