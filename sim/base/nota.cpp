// nota: the reader and the writers of the notation (interface and rules: nota.hpp).
//
// Index of this file
//   [SECTION] Messages
//   [SECTION] Value builders
//   [SECTION] Characters: UTF-8 and the escapes of texts
//   [SECTION] Numbers as text
//   [SECTION] Parser
//   [SECTION] Writers: pretty and compact
//   [SECTION] Typed reading
//
// NOTE: the parser recurses once per nesting level and checks the limit before it descends, so no input
// can take it deeper than `max_depth` frames. The writers check the same limit for trees built in code.
#include "sim/base/nota.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "sim/base/utf8.hpp"

namespace nota {

namespace {

std::string u128_text(u128 v) {
    char buf[40];
    char* p = buf + sizeof buf;
    do {
        *--p = static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    } while (v != 0);
    return std::string(p, buf + sizeof buf);
}

std::string int_text(const Value& v) {
    std::string s = v.negative && v.magnitude != 0 ? "-" : "";
    return s + u128_text(v.magnitude);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] Messages

std::string at(Pos pos, std::string_view message) {
    if (pos.line == 0) return std::string(message);
    return std::to_string(pos.line) + ":" + std::to_string(pos.col) + ": " + std::string(message);
}

namespace {

constexpr std::array<std::string_view, 12> KIND_NAMES = {
    "unit", "boolean", "integer", "float", "string", "char", "identifier", "list", "map", "tuple", "record", "option",
};
static_assert(KIND_NAMES.size() == static_cast<std::size_t>(Kind::Option) + 1);

// "line:col: " at the start of a message, or empty.
std::size_t position_prefix(std::string_view m) {
    std::size_t i = 0;
    for (int part = 0; part < 2; ++part) {
        std::size_t start = i;
        while (i < m.size() && m[i] >= '0' && m[i] <= '9') ++i;
        if (i == start || i >= m.size() || m[i] != ':') return 0;
        ++i;
    }
    if (i >= m.size() || m[i] != ' ') return 0;
    return i + 1;
}

// The message with `context` put after its position: "4:12: {context}{rest}".
std::string insert_context(std::string_view message, std::string_view context) {
    std::size_t p = position_prefix(message);
    std::string out(message.substr(0, p));
    out += context;
    out += message.substr(p);
    return out;
}

std::string backticked(std::string_view s) {
    std::string out = "`";
    out += s;
    out += '`';
    return out;
}

std::string one_of(std::span<const std::string_view> names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += ", ";
        out += backticked(names[i]);
    }
    return out;
}

}  // namespace

std::string_view kind_name(Kind k) { return KIND_NAMES[static_cast<std::size_t>(k)]; }

namespace {

// What a value is, for "found ..." in messages: its kind and, for short scalars, the value itself.
std::string describe(const Value& v) {
    switch (v.kind) {
        case Kind::Unit: return "unit `()`";
        case Kind::Bool: return v.boolean ? "boolean `true`" : "boolean `false`";
        case Kind::Int: return "integer `" + int_text(v) + "`";
        case Kind::Float: return "float `" + v.text + "`";
        case Kind::Str: {
            if (v.text.size() <= 40) return "string " + quoted(v.text);
            std::size_t cut = 40;
            while (cut > 0 && (static_cast<unsigned char>(v.text[cut]) & 0xC0) == 0x80) --cut;
            std::string q = quoted(v.text.substr(0, cut));
            q.insert(q.size() - 1, "...");
            return "string " + q;
        }
        case Kind::Char: return "char " + compact(v);
        case Kind::Ident: return "identifier `" + v.text + "`";
        case Kind::List: return "a list";
        case Kind::Map: return "a map";
        case Kind::Tuple: return v.text.empty() ? "a tuple" : "tuple `" + v.text + "(...)`";
        case Kind::Record: return v.text.empty() ? "a record" : "record `" + v.text + "(...)`";
        case Kind::Option: return v.is_none() ? "`None`" : "`Some(...)`";
    }
    return "a value";
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] Value builders

Value Value::unit() { return Value{}; }

Value Value::boolean_of(bool b) {
    Value v;
    v.kind = Kind::Bool;
    v.boolean = b;
    return v;
}

Value Value::integer(u128 magnitude, bool negative) {
    Value v;
    v.kind = Kind::Int;
    v.magnitude = magnitude;
    v.negative = negative && magnitude != 0;
    return v;
}

Value Value::int_of(std::int64_t i) {
    if (i >= 0) return integer(static_cast<u128>(i));
    return integer(static_cast<u128>(-(i + 1)) + 1, true);
}

Value Value::f32(float f) {
    Value v;
    v.kind = Kind::Float;
    v.text = f32_text(f);
    return v;
}

Value Value::f64(double d) {
    Value v;
    v.kind = Kind::Float;
    v.text = f64_text(d);
    return v;
}

Value Value::str(std::string s) {
    Value v;
    v.kind = Kind::Str;
    v.text = std::move(s);
    return v;
}

Value Value::ident(std::string name) {
    Value v;
    v.kind = Kind::Ident;
    v.text = std::move(name);
    return v;
}

Value Value::none() {
    Value v;
    v.kind = Kind::Option;
    return v;
}

Value Value::some(Value inner) {
    Value v;
    v.kind = Kind::Option;
    v.items.push_back(std::move(inner));
    return v;
}

Value Value::list(std::vector<Value> items) {
    Value v;
    v.kind = Kind::List;
    v.items = std::move(items);
    return v;
}

Value Value::map() {
    Value v;
    v.kind = Kind::Map;
    return v;
}

Value Value::record(std::string name) {
    Value v;
    v.kind = Kind::Record;
    v.text = std::move(name);
    return v;
}

Value Value::variant(std::string name) {
    Value v = record(std::move(name));
    v.show_name = true;
    return v;
}

Value Value::tuple(std::string name, std::vector<Value> items) {
    Value v;
    v.kind = Kind::Tuple;
    v.text = std::move(name);
    v.items = std::move(items);
    return v;
}

Value& Value::add_field(std::string name, Value v) {
    names.push_back(std::move(name));
    name_pos.push_back(Pos{});
    items.push_back(std::move(v));
    return *this;
}

Value& Value::add_entry(Value key, Value v) {
    items.push_back(std::move(key));
    items.push_back(std::move(v));
    return *this;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Characters: UTF-8 and the escapes of texts

namespace {

struct Range {
    char32_t lo, hi;
};

// Characters written as \u{...}: controls, format characters, separators other than the plain space,
// surrogates, private use and unassigned code points, and the combining marks (Unicode 14.0).
constexpr Range ESCAPED[] = {
    {0x0, 0x1F}, {0x7F, 0xA0}, {0xAD, 0xAD}, {0x300, 0x36F}, {0x378, 0x379}, {0x380, 0x383}, {0x38B, 0x38B},
    {0x38D, 0x38D}, {0x3A2, 0x3A2}, {0x483, 0x489}, {0x530, 0x530}, {0x557, 0x558}, {0x58B, 0x58C}, {0x590, 0x5BD},
    {0x5BF, 0x5BF}, {0x5C1, 0x5C2}, {0x5C4, 0x5C5}, {0x5C7, 0x5CF}, {0x5EB, 0x5EE}, {0x5F5, 0x605}, {0x610, 0x61A},
    {0x61C, 0x61C}, {0x64B, 0x65F}, {0x670, 0x670}, {0x6D6, 0x6DD}, {0x6DF, 0x6E4}, {0x6E7, 0x6E8}, {0x6EA, 0x6ED},
    {0x70E, 0x70F}, {0x711, 0x711}, {0x730, 0x74C}, {0x7A6, 0x7B0}, {0x7B2, 0x7BF}, {0x7EB, 0x7F3}, {0x7FB, 0x7FD},
    {0x816, 0x819}, {0x81B, 0x823}, {0x825, 0x827}, {0x829, 0x82F}, {0x83F, 0x83F}, {0x859, 0x85D}, {0x85F, 0x85F},
    {0x86B, 0x86F}, {0x88F, 0x89F}, {0x8CA, 0x903}, {0x93A, 0x93C}, {0x93E, 0x94F}, {0x951, 0x957}, {0x962, 0x963},
    {0x981, 0x984}, {0x98D, 0x98E}, {0x991, 0x992}, {0x9A9, 0x9A9}, {0x9B1, 0x9B1}, {0x9B3, 0x9B5}, {0x9BA, 0x9BC},
    {0x9BE, 0x9CD}, {0x9CF, 0x9DB}, {0x9DE, 0x9DE}, {0x9E2, 0x9E5}, {0x9FE, 0xA04}, {0xA0B, 0xA0E}, {0xA11, 0xA12},
    {0xA29, 0xA29}, {0xA31, 0xA31}, {0xA34, 0xA34}, {0xA37, 0xA37}, {0xA3A, 0xA58}, {0xA5D, 0xA5D}, {0xA5F, 0xA65},
    {0xA70, 0xA71}, {0xA75, 0xA75}, {0xA77, 0xA84}, {0xA8E, 0xA8E}, {0xA92, 0xA92}, {0xAA9, 0xAA9}, {0xAB1, 0xAB1},
    {0xAB4, 0xAB4}, {0xABA, 0xABC}, {0xABE, 0xACF}, {0xAD1, 0xADF}, {0xAE2, 0xAE5}, {0xAF2, 0xAF8}, {0xAFA, 0xB04},
    {0xB0D, 0xB0E}, {0xB11, 0xB12}, {0xB29, 0xB29}, {0xB31, 0xB31}, {0xB34, 0xB34}, {0xB3A, 0xB3C}, {0xB3E, 0xB5B},
    {0xB5E, 0xB5E}, {0xB62, 0xB65}, {0xB78, 0xB82}, {0xB84, 0xB84}, {0xB8B, 0xB8D}, {0xB91, 0xB91}, {0xB96, 0xB98},
    {0xB9B, 0xB9B}, {0xB9D, 0xB9D}, {0xBA0, 0xBA2}, {0xBA5, 0xBA7}, {0xBAB, 0xBAD}, {0xBBA, 0xBCF}, {0xBD1, 0xBE5},
    {0xBFB, 0xC04}, {0xC0D, 0xC0D}, {0xC11, 0xC11}, {0xC29, 0xC29}, {0xC3A, 0xC3C}, {0xC3E, 0xC57}, {0xC5B, 0xC5C},
    {0xC5E, 0xC5F}, {0xC62, 0xC65}, {0xC70, 0xC76}, {0xC81, 0xC83}, {0xC8D, 0xC8D}, {0xC91, 0xC91}, {0xCA9, 0xCA9},
    {0xCB4, 0xCB4}, {0xCBA, 0xCBC}, {0xCBE, 0xCDC}, {0xCDF, 0xCDF}, {0xCE2, 0xCE5}, {0xCF0, 0xCF0}, {0xCF3, 0xD03},
    {0xD0D, 0xD0D}, {0xD11, 0xD11}, {0xD3B, 0xD3C}, {0xD3E, 0xD4D}, {0xD50, 0xD53}, {0xD57, 0xD57}, {0xD62, 0xD65},
    {0xD80, 0xD84}, {0xD97, 0xD99}, {0xDB2, 0xDB2}, {0xDBC, 0xDBC}, {0xDBE, 0xDBF}, {0xDC7, 0xDE5}, {0xDF0, 0xDF3},
    {0xDF5, 0xE00}, {0xE31, 0xE31}, {0xE34, 0xE3E}, {0xE47, 0xE4E}, {0xE5C, 0xE80}, {0xE83, 0xE83}, {0xE85, 0xE85},
    {0xE8B, 0xE8B}, {0xEA4, 0xEA4}, {0xEA6, 0xEA6}, {0xEB1, 0xEB1}, {0xEB4, 0xEBC}, {0xEBE, 0xEBF}, {0xEC5, 0xEC5},
    {0xEC7, 0xECF}, {0xEDA, 0xEDB}, {0xEE0, 0xEFF}, {0xF18, 0xF19}, {0xF35, 0xF35}, {0xF37, 0xF37}, {0xF39, 0xF39},
    {0xF3E, 0xF3F}, {0xF48, 0xF48}, {0xF6D, 0xF84}, {0xF86, 0xF87}, {0xF8D, 0xFBD}, {0xFC6, 0xFC6}, {0xFCD, 0xFCD},
    {0xFDB, 0xFFF}, {0x102B, 0x103E}, {0x1056, 0x1059}, {0x105E, 0x1060}, {0x1062, 0x1064}, {0x1067, 0x106D},
    {0x1071, 0x1074}, {0x1082, 0x108D}, {0x108F, 0x108F}, {0x109A, 0x109D}, {0x10C6, 0x10C6}, {0x10C8, 0x10CC},
    {0x10CE, 0x10CF}, {0x1249, 0x1249}, {0x124E, 0x124F}, {0x1257, 0x1257}, {0x1259, 0x1259}, {0x125E, 0x125F},
    {0x1289, 0x1289}, {0x128E, 0x128F}, {0x12B1, 0x12B1}, {0x12B6, 0x12B7}, {0x12BF, 0x12BF}, {0x12C1, 0x12C1},
    {0x12C6, 0x12C7}, {0x12D7, 0x12D7}, {0x1311, 0x1311}, {0x1316, 0x1317}, {0x135B, 0x135F}, {0x137D, 0x137F},
    {0x139A, 0x139F}, {0x13F6, 0x13F7}, {0x13FE, 0x13FF}, {0x1680, 0x1680}, {0x169D, 0x169F}, {0x16F9, 0x16FF},
    {0x1712, 0x171E}, {0x1732, 0x1734}, {0x1737, 0x173F}, {0x1752, 0x175F}, {0x176D, 0x176D}, {0x1771, 0x177F},
    {0x17B4, 0x17D3}, {0x17DD, 0x17DF}, {0x17EA, 0x17EF}, {0x17FA, 0x17FF}, {0x180B, 0x180F}, {0x181A, 0x181F},
    {0x1879, 0x187F}, {0x1885, 0x1886}, {0x18A9, 0x18A9}, {0x18AB, 0x18AF}, {0x18F6, 0x18FF}, {0x191F, 0x193F},
    {0x1941, 0x1943}, {0x196E, 0x196F}, {0x1975, 0x197F}, {0x19AC, 0x19AF}, {0x19CA, 0x19CF}, {0x19DB, 0x19DD},
    {0x1A17, 0x1A1D}, {0x1A55, 0x1A7F}, {0x1A8A, 0x1A8F}, {0x1A9A, 0x1A9F}, {0x1AAE, 0x1B04}, {0x1B34, 0x1B44},
    {0x1B4D, 0x1B4F}, {0x1B6B, 0x1B73}, {0x1B7F, 0x1B82}, {0x1BA1, 0x1BAD}, {0x1BE6, 0x1BFB}, {0x1C24, 0x1C3A},
    {0x1C4A, 0x1C4C}, {0x1C89, 0x1C8F}, {0x1CBB, 0x1CBC}, {0x1CC8, 0x1CD2}, {0x1CD4, 0x1CE8}, {0x1CED, 0x1CED},
    {0x1CF4, 0x1CF4}, {0x1CF7, 0x1CF9}, {0x1CFB, 0x1CFF}, {0x1DC0, 0x1DFF}, {0x1F16, 0x1F17}, {0x1F1E, 0x1F1F},
    {0x1F46, 0x1F47}, {0x1F4E, 0x1F4F}, {0x1F58, 0x1F58}, {0x1F5A, 0x1F5A}, {0x1F5C, 0x1F5C}, {0x1F5E, 0x1F5E},
    {0x1F7E, 0x1F7F}, {0x1FB5, 0x1FB5}, {0x1FC5, 0x1FC5}, {0x1FD4, 0x1FD5}, {0x1FDC, 0x1FDC}, {0x1FF0, 0x1FF1},
    {0x1FF5, 0x1FF5}, {0x1FFF, 0x200F}, {0x2028, 0x202F}, {0x205F, 0x206F}, {0x2072, 0x2073}, {0x208F, 0x208F},
    {0x209D, 0x209F}, {0x20C1, 0x20FF}, {0x218C, 0x218F}, {0x2427, 0x243F}, {0x244B, 0x245F}, {0x2B74, 0x2B75},
    {0x2B96, 0x2B96}, {0x2CEF, 0x2CF1}, {0x2CF4, 0x2CF8}, {0x2D26, 0x2D26}, {0x2D28, 0x2D2C}, {0x2D2E, 0x2D2F},
    {0x2D68, 0x2D6E}, {0x2D71, 0x2D7F}, {0x2D97, 0x2D9F}, {0x2DA7, 0x2DA7}, {0x2DAF, 0x2DAF}, {0x2DB7, 0x2DB7},
    {0x2DBF, 0x2DBF}, {0x2DC7, 0x2DC7}, {0x2DCF, 0x2DCF}, {0x2DD7, 0x2DD7}, {0x2DDF, 0x2DFF}, {0x2E5E, 0x2E7F},
    {0x2E9A, 0x2E9A}, {0x2EF4, 0x2EFF}, {0x2FD6, 0x2FEF}, {0x2FFC, 0x3000}, {0x302A, 0x302F}, {0x3040, 0x3040},
    {0x3097, 0x309A}, {0x3100, 0x3104}, {0x3130, 0x3130}, {0x318F, 0x318F}, {0x31E4, 0x31EF}, {0x321F, 0x321F},
    {0xA48D, 0xA48F}, {0xA4C7, 0xA4CF}, {0xA62C, 0xA63F}, {0xA66F, 0xA672}, {0xA674, 0xA67D}, {0xA69E, 0xA69F},
    {0xA6F0, 0xA6F1}, {0xA6F8, 0xA6FF}, {0xA7CB, 0xA7CF}, {0xA7D2, 0xA7D2}, {0xA7D4, 0xA7D4}, {0xA7DA, 0xA7F1},
    {0xA802, 0xA802}, {0xA806, 0xA806}, {0xA80B, 0xA80B}, {0xA823, 0xA827}, {0xA82C, 0xA82F}, {0xA83A, 0xA83F},
    {0xA878, 0xA881}, {0xA8B4, 0xA8CD}, {0xA8DA, 0xA8F1}, {0xA8FF, 0xA8FF}, {0xA926, 0xA92D}, {0xA947, 0xA95E},
    {0xA97D, 0xA983}, {0xA9B3, 0xA9C0}, {0xA9CE, 0xA9CE}, {0xA9DA, 0xA9DD}, {0xA9E5, 0xA9E5}, {0xA9FF, 0xA9FF},
    {0xAA29, 0xAA3F}, {0xAA43, 0xAA43}, {0xAA4C, 0xAA4F}, {0xAA5A, 0xAA5B}, {0xAA7B, 0xAA7D}, {0xAAB0, 0xAAB0},
    {0xAAB2, 0xAAB4}, {0xAAB7, 0xAAB8}, {0xAABE, 0xAABF}, {0xAAC1, 0xAAC1}, {0xAAC3, 0xAADA}, {0xAAEB, 0xAAEF},
    {0xAAF5, 0xAB00}, {0xAB07, 0xAB08}, {0xAB0F, 0xAB10}, {0xAB17, 0xAB1F}, {0xAB27, 0xAB27}, {0xAB2F, 0xAB2F},
    {0xAB6C, 0xAB6F}, {0xABE3, 0xABEA}, {0xABEC, 0xABEF}, {0xABFA, 0xABFF}, {0xD7A4, 0xD7AF}, {0xD7C7, 0xD7CA},
    {0xD7FC, 0xF8FF}, {0xFA6E, 0xFA6F}, {0xFADA, 0xFAFF}, {0xFB07, 0xFB12}, {0xFB18, 0xFB1C}, {0xFB1E, 0xFB1E},
    {0xFB37, 0xFB37}, {0xFB3D, 0xFB3D}, {0xFB3F, 0xFB3F}, {0xFB42, 0xFB42}, {0xFB45, 0xFB45}, {0xFBC3, 0xFBD2},
    {0xFD90, 0xFD91}, {0xFDC8, 0xFDCE}, {0xFDD0, 0xFDEF}, {0xFE00, 0xFE0F}, {0xFE1A, 0xFE2F}, {0xFE53, 0xFE53},
    {0xFE67, 0xFE67}, {0xFE6C, 0xFE6F}, {0xFE75, 0xFE75}, {0xFEFD, 0xFF00}, {0xFFBF, 0xFFC1}, {0xFFC8, 0xFFC9},
    {0xFFD0, 0xFFD1}, {0xFFD8, 0xFFD9}, {0xFFDD, 0xFFDF}, {0xFFE7, 0xFFE7}, {0xFFEF, 0xFFFB}, {0xFFFE, 0xFFFF},
    {0x1000C, 0x1000C}, {0x10027, 0x10027}, {0x1003B, 0x1003B}, {0x1003E, 0x1003E}, {0x1004E, 0x1004F},
    {0x1005E, 0x1007F}, {0x100FB, 0x100FF}, {0x10103, 0x10106}, {0x10134, 0x10136}, {0x1018F, 0x1018F},
    {0x1019D, 0x1019F}, {0x101A1, 0x101CF}, {0x101FD, 0x1027F}, {0x1029D, 0x1029F}, {0x102D1, 0x102E0},
    {0x102FC, 0x102FF}, {0x10324, 0x1032C}, {0x1034B, 0x1034F}, {0x10376, 0x1037F}, {0x1039E, 0x1039E},
    {0x103C4, 0x103C7}, {0x103D6, 0x103FF}, {0x1049E, 0x1049F}, {0x104AA, 0x104AF}, {0x104D4, 0x104D7},
    {0x104FC, 0x104FF}, {0x10528, 0x1052F}, {0x10564, 0x1056E}, {0x1057B, 0x1057B}, {0x1058B, 0x1058B},
    {0x10593, 0x10593}, {0x10596, 0x10596}, {0x105A2, 0x105A2}, {0x105B2, 0x105B2}, {0x105BA, 0x105BA},
    {0x105BD, 0x105FF}, {0x10737, 0x1073F}, {0x10756, 0x1075F}, {0x10768, 0x1077F}, {0x10786, 0x10786},
    {0x107B1, 0x107B1}, {0x107BB, 0x107FF}, {0x10806, 0x10807}, {0x10809, 0x10809}, {0x10836, 0x10836},
    {0x10839, 0x1083B}, {0x1083D, 0x1083E}, {0x10856, 0x10856}, {0x1089F, 0x108A6}, {0x108B0, 0x108DF},
    {0x108F3, 0x108F3}, {0x108F6, 0x108FA}, {0x1091C, 0x1091E}, {0x1093A, 0x1093E}, {0x10940, 0x1097F},
    {0x109B8, 0x109BB}, {0x109D0, 0x109D1}, {0x10A01, 0x10A0F}, {0x10A14, 0x10A14}, {0x10A18, 0x10A18},
    {0x10A36, 0x10A3F}, {0x10A49, 0x10A4F}, {0x10A59, 0x10A5F}, {0x10AA0, 0x10ABF}, {0x10AE5, 0x10AEA},
    {0x10AF7, 0x10AFF}, {0x10B36, 0x10B38}, {0x10B56, 0x10B57}, {0x10B73, 0x10B77}, {0x10B92, 0x10B98},
    {0x10B9D, 0x10BA8}, {0x10BB0, 0x10BFF}, {0x10C49, 0x10C7F}, {0x10CB3, 0x10CBF}, {0x10CF3, 0x10CF9},
    {0x10D24, 0x10D2F}, {0x10D3A, 0x10E5F}, {0x10E7F, 0x10E7F}, {0x10EAA, 0x10EAC}, {0x10EAE, 0x10EAF},
    {0x10EB2, 0x10EFF}, {0x10F28, 0x10F2F}, {0x10F46, 0x10F50}, {0x10F5A, 0x10F6F}, {0x10F82, 0x10F85},
    {0x10F8A, 0x10FAF}, {0x10FCC, 0x10FDF}, {0x10FF7, 0x11002}, {0x11038, 0x11046}, {0x1104E, 0x11051},
    {0x11070, 0x11070}, {0x11073, 0x11074}, {0x11076, 0x11082}, {0x110B0, 0x110BA}, {0x110BD, 0x110BD},
    {0x110C2, 0x110CF}, {0x110E9, 0x110EF}, {0x110FA, 0x11102}, {0x11127, 0x11135}, {0x11145, 0x11146},
    {0x11148, 0x1114F}, {0x11173, 0x11173}, {0x11177, 0x11182}, {0x111B3, 0x111C0}, {0x111C9, 0x111CC},
    {0x111CE, 0x111CF}, {0x111E0, 0x111E0}, {0x111F5, 0x111FF}, {0x11212, 0x11212}, {0x1122C, 0x11237},
    {0x1123E, 0x1127F}, {0x11287, 0x11287}, {0x11289, 0x11289}, {0x1128E, 0x1128E}, {0x1129E, 0x1129E},
    {0x112AA, 0x112AF}, {0x112DF, 0x112EF}, {0x112FA, 0x11304}, {0x1130D, 0x1130E}, {0x11311, 0x11312},
    {0x11329, 0x11329}, {0x11331, 0x11331}, {0x11334, 0x11334}, {0x1133A, 0x1133C}, {0x1133E, 0x1134F},
    {0x11351, 0x1135C}, {0x11362, 0x113FF}, {0x11435, 0x11446}, {0x1145C, 0x1145C}, {0x1145E, 0x1145E},
    {0x11462, 0x1147F}, {0x114B0, 0x114C3}, {0x114C8, 0x114CF}, {0x114DA, 0x1157F}, {0x115AF, 0x115C0},
    {0x115DC, 0x115FF}, {0x11630, 0x11640}, {0x11645, 0x1164F}, {0x1165A, 0x1165F}, {0x1166D, 0x1167F},
    {0x116AB, 0x116B7}, {0x116BA, 0x116BF}, {0x116CA, 0x116FF}, {0x1171B, 0x1172F}, {0x11747, 0x117FF},
    {0x1182C, 0x1183A}, {0x1183C, 0x1189F}, {0x118F3, 0x118FE}, {0x11907, 0x11908}, {0x1190A, 0x1190B},
    {0x11914, 0x11914}, {0x11917, 0x11917}, {0x11930, 0x1193E}, {0x11940, 0x11940}, {0x11942, 0x11943},
    {0x11947, 0x1194F}, {0x1195A, 0x1199F}, {0x119A8, 0x119A9}, {0x119D1, 0x119E0}, {0x119E4, 0x119FF},
    {0x11A01, 0x11A0A}, {0x11A33, 0x11A39}, {0x11A3B, 0x11A3E}, {0x11A47, 0x11A4F}, {0x11A51, 0x11A5B},
    {0x11A8A, 0x11A99}, {0x11AA3, 0x11AAF}, {0x11AF9, 0x11BFF}, {0x11C09, 0x11C09}, {0x11C2F, 0x11C3F},
    {0x11C46, 0x11C4F}, {0x11C6D, 0x11C6F}, {0x11C90, 0x11CFF}, {0x11D07, 0x11D07}, {0x11D0A, 0x11D0A},
    {0x11D31, 0x11D45}, {0x11D47, 0x11D4F}, {0x11D5A, 0x11D5F}, {0x11D66, 0x11D66}, {0x11D69, 0x11D69},
    {0x11D8A, 0x11D97}, {0x11D99, 0x11D9F}, {0x11DAA, 0x11EDF}, {0x11EF3, 0x11EF6}, {0x11EF9, 0x11FAF},
    {0x11FB1, 0x11FBF}, {0x11FF2, 0x11FFE}, {0x1239A, 0x123FF}, {0x1246F, 0x1246F}, {0x12475, 0x1247F},
    {0x12544, 0x12F8F}, {0x12FF3, 0x12FFF}, {0x1342F, 0x143FF}, {0x14647, 0x167FF}, {0x16A39, 0x16A3F},
    {0x16A5F, 0x16A5F}, {0x16A6A, 0x16A6D}, {0x16ABF, 0x16ABF}, {0x16ACA, 0x16ACF}, {0x16AEE, 0x16AF4},
    {0x16AF6, 0x16AFF}, {0x16B30, 0x16B36}, {0x16B46, 0x16B4F}, {0x16B5A, 0x16B5A}, {0x16B62, 0x16B62},
    {0x16B78, 0x16B7C}, {0x16B90, 0x16E3F}, {0x16E9B, 0x16EFF}, {0x16F4B, 0x16F4F}, {0x16F51, 0x16F92},
    {0x16FA0, 0x16FDF}, {0x16FE4, 0x16FFF}, {0x187F8, 0x187FF}, {0x18CD6, 0x18CFF}, {0x18D09, 0x1AFEF},
    {0x1AFF4, 0x1AFF4}, {0x1AFFC, 0x1AFFC}, {0x1AFFF, 0x1AFFF}, {0x1B123, 0x1B14F}, {0x1B153, 0x1B163},
    {0x1B168, 0x1B16F}, {0x1B2FC, 0x1BBFF}, {0x1BC6B, 0x1BC6F}, {0x1BC7D, 0x1BC7F}, {0x1BC89, 0x1BC8F},
    {0x1BC9A, 0x1BC9B}, {0x1BC9D, 0x1BC9E}, {0x1BCA0, 0x1CF4F}, {0x1CFC4, 0x1CFFF}, {0x1D0F6, 0x1D0FF},
    {0x1D127, 0x1D128}, {0x1D165, 0x1D169}, {0x1D16D, 0x1D182}, {0x1D185, 0x1D18B}, {0x1D1AA, 0x1D1AD},
    {0x1D1EB, 0x1D1FF}, {0x1D242, 0x1D244}, {0x1D246, 0x1D2DF}, {0x1D2F4, 0x1D2FF}, {0x1D357, 0x1D35F},
    {0x1D379, 0x1D3FF}, {0x1D455, 0x1D455}, {0x1D49D, 0x1D49D}, {0x1D4A0, 0x1D4A1}, {0x1D4A3, 0x1D4A4},
    {0x1D4A7, 0x1D4A8}, {0x1D4AD, 0x1D4AD}, {0x1D4BA, 0x1D4BA}, {0x1D4BC, 0x1D4BC}, {0x1D4C4, 0x1D4C4},
    {0x1D506, 0x1D506}, {0x1D50B, 0x1D50C}, {0x1D515, 0x1D515}, {0x1D51D, 0x1D51D}, {0x1D53A, 0x1D53A},
    {0x1D53F, 0x1D53F}, {0x1D545, 0x1D545}, {0x1D547, 0x1D549}, {0x1D551, 0x1D551}, {0x1D6A6, 0x1D6A7},
    {0x1D7CC, 0x1D7CD}, {0x1DA00, 0x1DA36}, {0x1DA3B, 0x1DA6C}, {0x1DA75, 0x1DA75}, {0x1DA84, 0x1DA84},
    {0x1DA8C, 0x1DEFF}, {0x1DF1F, 0x1E0FF}, {0x1E12D, 0x1E136}, {0x1E13E, 0x1E13F}, {0x1E14A, 0x1E14D},
    {0x1E150, 0x1E28F}, {0x1E2AE, 0x1E2BF}, {0x1E2EC, 0x1E2EF}, {0x1E2FA, 0x1E2FE}, {0x1E300, 0x1E7DF},
    {0x1E7E7, 0x1E7E7}, {0x1E7EC, 0x1E7EC}, {0x1E7EF, 0x1E7EF}, {0x1E7FF, 0x1E7FF}, {0x1E8C5, 0x1E8C6},
    {0x1E8D0, 0x1E8FF}, {0x1E944, 0x1E94A}, {0x1E94C, 0x1E94F}, {0x1E95A, 0x1E95D}, {0x1E960, 0x1EC70},
    {0x1ECB5, 0x1ED00}, {0x1ED3E, 0x1EDFF}, {0x1EE04, 0x1EE04}, {0x1EE20, 0x1EE20}, {0x1EE23, 0x1EE23},
    {0x1EE25, 0x1EE26}, {0x1EE28, 0x1EE28}, {0x1EE33, 0x1EE33}, {0x1EE38, 0x1EE38}, {0x1EE3A, 0x1EE3A},
    {0x1EE3C, 0x1EE41}, {0x1EE43, 0x1EE46}, {0x1EE48, 0x1EE48}, {0x1EE4A, 0x1EE4A}, {0x1EE4C, 0x1EE4C},
    {0x1EE50, 0x1EE50}, {0x1EE53, 0x1EE53}, {0x1EE55, 0x1EE56}, {0x1EE58, 0x1EE58}, {0x1EE5A, 0x1EE5A},
    {0x1EE5C, 0x1EE5C}, {0x1EE5E, 0x1EE5E}, {0x1EE60, 0x1EE60}, {0x1EE63, 0x1EE63}, {0x1EE65, 0x1EE66},
    {0x1EE6B, 0x1EE6B}, {0x1EE73, 0x1EE73}, {0x1EE78, 0x1EE78}, {0x1EE7D, 0x1EE7D}, {0x1EE7F, 0x1EE7F},
    {0x1EE8A, 0x1EE8A}, {0x1EE9C, 0x1EEA0}, {0x1EEA4, 0x1EEA4}, {0x1EEAA, 0x1EEAA}, {0x1EEBC, 0x1EEEF},
    {0x1EEF2, 0x1EFFF}, {0x1F02C, 0x1F02F}, {0x1F094, 0x1F09F}, {0x1F0AF, 0x1F0B0}, {0x1F0C0, 0x1F0C0},
    {0x1F0D0, 0x1F0D0}, {0x1F0F6, 0x1F0FF}, {0x1F1AE, 0x1F1E5}, {0x1F203, 0x1F20F}, {0x1F23C, 0x1F23F},
    {0x1F249, 0x1F24F}, {0x1F252, 0x1F25F}, {0x1F266, 0x1F2FF}, {0x1F6D8, 0x1F6DC}, {0x1F6ED, 0x1F6EF},
    {0x1F6FD, 0x1F6FF}, {0x1F774, 0x1F77F}, {0x1F7D9, 0x1F7DF}, {0x1F7EC, 0x1F7EF}, {0x1F7F1, 0x1F7FF},
    {0x1F80C, 0x1F80F}, {0x1F848, 0x1F84F}, {0x1F85A, 0x1F85F}, {0x1F888, 0x1F88F}, {0x1F8AE, 0x1F8AF},
    {0x1F8B2, 0x1F8FF}, {0x1FA54, 0x1FA5F}, {0x1FA6E, 0x1FA6F}, {0x1FA75, 0x1FA77}, {0x1FA7D, 0x1FA7F},
    {0x1FA87, 0x1FA8F}, {0x1FAAD, 0x1FAAF}, {0x1FABB, 0x1FABF}, {0x1FAC6, 0x1FACF}, {0x1FADA, 0x1FADF},
    {0x1FAE8, 0x1FAEF}, {0x1FAF7, 0x1FAFF}, {0x1FB93, 0x1FB93}, {0x1FBCB, 0x1FBEF}, {0x1FBFA, 0x1FFFF},
    {0x2A6E0, 0x2A6FF}, {0x2B739, 0x2B73F}, {0x2B81E, 0x2B81F}, {0x2CEA2, 0x2CEAF}, {0x2EBE1, 0x2F7FF},
    {0x2FA1E, 0x2FFFF}, {0x3134B, 0x10FFFF},
};
static_assert(std::size(ESCAPED) == 757);

bool escaped_char(char32_t c) {
    auto it = std::upper_bound(std::begin(ESCAPED), std::end(ESCAPED), c,
                               [](char32_t x, const Range& r) { return x < r.lo; });
    return it != std::begin(ESCAPED) && c <= std::prev(it)->hi;
}

void append_hex_escape(std::string& out, char32_t c) {
    char buf[8];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint32_t>(c), 16);
    out += "\\u{";
    out.append(buf, r.ptr);
    out += '}';
}

// The contents of a text with its escapes. NOTE: bytes that are not UTF-8 become \u{fffd}.
void escape_into(std::string& out, std::string_view s, bool single_quote) {
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = utf8::sequence_length(s, i);
        if (n == 0) {
            append_hex_escape(out, 0xFFFD);
            ++i;
            continue;
        }
        char32_t c = utf8::decode(s, i, n);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\'': out += single_quote ? "\\'" : "'"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case 0: out += "\\0"; break;
            default:
                if (escaped_char(c)) append_hex_escape(out, c);
                else out.append(s.substr(i, n));
        }
        i += n;
    }
}

}  // namespace

std::string quoted(std::string_view s) {
    std::string out = "\"";
    escape_into(out, s, true);
    out += '"';
    return out;
}

std::string quoted_debug(std::string_view s) {
    std::string out = "\"";
    escape_into(out, s, false);
    out += '"';
    return out;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Numbers as text

namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The shortest decimal digits that read back as `f` and the decimal exponent of the first digit.
template <class F>
std::string shortest_digits(F f, int& exp) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific);  // "-1.5e+16", "1e-07"
    std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
    std::size_t e = sci.find('e');
    std::string_view x = sci.substr(e + 1);
    if (!x.empty() && x[0] == '+') x.remove_prefix(1);
    std::from_chars(x.data(), x.data() + x.size(), exp);
    std::string digits;
    for (char c : sci.substr(0, e))
        if (is_ascii_digit(c)) digits += c;
    return digits;
}

// NOTE: the plain form is built from the shortest digits; std::to_chars' fixed form would print large
// whole values with all their exact digits (3.4e38f as 339999995...).
template <class F>
std::string float_text(F f) {
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f < 0 ? "-inf" : "inf";
    std::string out = std::signbit(f) ? "-" : "";
    if (f == 0) return out + "0.0";
    int exp = 0;
    std::string digits = shortest_digits(f, exp);
    if (exp < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exp - 1), '0');
        out += digits;
    } else {
        const auto whole = static_cast<std::size_t>(exp) + 1;
        if (digits.size() < whole) digits.append(whole - digits.size(), '0');
        out += digits.substr(0, whole);
        out += '.';
        out += digits.size() > whole ? digits.substr(whole) : "0";
    }
    return out;
}

// Exponent form when the shortest text's decimal exponent is below -4 or at least 16.
template <class F>
std::string float_debug(F f) {
    if (std::isnan(f) || std::isinf(f) || f == 0) return float_text(f);
    int exp = 0;
    std::string digits = shortest_digits(f, exp);
    if (exp >= -4 && exp < 16) return float_text(f);
    std::string out = std::signbit(f) ? "-" : "";
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    return out + "e" + std::to_string(exp);
}

}  // namespace

std::string f32_text(float f) { return float_text(f); }
std::string f64_text(double d) { return float_text(d); }
std::string f32_debug(float f) { return float_debug(f); }
std::string f64_debug(double d) { return float_debug(d); }

// ---------------------------------------------------------------------------------------------------
// [SECTION] Parser

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ident_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_ident_char(char c) { return is_ident_start(c) || is_digit(c); }

int digit_value(char c, int radix) {
    int d = 99;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    return d < radix ? d : -1;
}


class Parser {
public:
    Parser(std::string_view text, int max_depth) : s_(text), max_depth_(max_depth) {}

    Result<Value> run() {
        for (std::size_t i = 0; i < s_.size();) {
            std::size_t n = utf8::sequence_length(s_, i);
            if (n == 0) {
                while (i_ < i) bump();
                return error(pos_, "invalid UTF-8");
            }
            i += n;
        }
        TRY_VOID(skip_blank());
        Value v = TRY(value(0));
        TRY_VOID(skip_blank());
        if (i_ < s_.size()) return error(pos_, "expected the end of the text after the value, found " + found());
        return v;
    }

private:
    std::string_view s_;
    std::size_t i_ = 0;
    Pos pos_{1, 1};
    int max_depth_;

    char peek(std::size_t ahead = 0) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0'; }
    bool at_end() const { return i_ >= s_.size(); }

    // Steps over one byte; columns count characters, so continuation bytes do not move the column.
    void bump() {
        char c = s_[i_++];
        if (c == '\n') {
            ++pos_.line;
            pos_.col = 1;
        } else if (!utf8::is_continuation(static_cast<unsigned char>(c))) {
            ++pos_.col;
        }
    }

    static std::unexpected<std::string> error(Pos p, std::string_view message) { return fail(at(p, message)); }

    // The token at the cursor, for "found ..." in messages.
    std::string found() const {
        if (at_end()) return "the end of the text";
        if (is_ident_char(peek())) {
            std::size_t j = i_;
            while (j < s_.size() && is_ident_char(s_[j])) ++j;
            return backticked(s_.substr(i_, j - i_));
        }
        std::size_t n = utf8::sequence_length(s_, i_);
        char32_t c = utf8::decode(s_, i_, n);
        if (c > ' ' && c != 0x7F && !escaped_char(c) && c != '`') return backticked(s_.substr(i_, n));
        std::string out = "character ";
        append_hex_escape(out, c);
        return out;
    }

    Result<void> skip_blank() {
        while (!at_end()) {
            char c = peek();
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                bump();
            } else if (c == '/' && peek(1) == '/') {
                while (!at_end() && peek() != '\n') bump();
            } else if (c == '/' && peek(1) == '*') {
                Pos start = pos_;
                int open = 0;
                do {
                    if (at_end()) return error(start, "unterminated block comment");
                    if (peek() == '/' && peek(1) == '*') {
                        bump(), bump();
                        ++open;
                    } else if (peek() == '*' && peek(1) == '/') {
                        bump(), bump();
                        --open;
                    } else {
                        bump();
                    }
                } while (open > 0);
            } else {
                break;
            }
        }
        return {};
    }

    Result<void> expect(char c, std::string_view what) {
        TRY_VOID(skip_blank());
        if (peek() != c) return error(pos_, "expected `" + std::string(1, c) + "`" + std::string(what) + ", found " + found());
        bump();
        return {};
    }

    std::string_view ident() {
        std::size_t start = i_;
        while (!at_end() && is_ident_char(peek())) bump();
        return s_.substr(start, i_ - start);
    }

    Result<void> enter(Pos start, int depth) const {
        if (depth >= max_depth_)
            return error(start, "nesting deeper than " + std::to_string(max_depth_) + " levels");
        return {};
    }

    // After an element of a sequence: a comma (then maybe the close) or the close. True when closed.
    Result<bool> next_or_close(char close) {
        TRY_VOID(skip_blank());
        if (peek() == ',') {
            bump();
            TRY_VOID(skip_blank());
            if (peek() != close) return false;
        } else if (peek() != close) {
            return error(pos_, std::string("expected `,` or `") + close + "`, found " + found());
        }
        bump();
        return true;
    }

    Result<Value> value(int depth) {
        TRY_VOID(skip_blank());
        Pos start = pos_;
        char c = peek();
        Result<Value> r = fail("");
        if (c == '(') r = paren(start, "", depth);
        else if (c == '[') r = list(start, depth);
        else if (c == '{') r = map(start, depth);
        else if (c == '"') r = string(start);
        else if (c == '\'') r = character(start);
        else if (c == '-' || c == '+' || is_digit(c)) r = number(start);
        else if (is_ident_start(c)) r = word(start, depth);
        else return error(start, "expected a value, found " + found());
        if (r) r->pos = start;
        return r;
    }

    Result<Value> word(Pos start, int depth) {
        std::string_view w = ident();
        if (w == "true" || w == "false") return Value::boolean_of(w == "true");
        if (w == "None") return Value::none();
        if (w == "inf" || w == "NaN") {
            Value v;
            v.kind = Kind::Float;
            v.text = w;
            return v;
        }
        if (w == "Some") {
            TRY_VOID(enter(start, depth));
            TRY_VOID(expect('(', " after `Some`"));
            Value inner = TRY(value(depth + 1));
            TRY_VOID(skip_blank());
            if (peek() == ',') bump();
            TRY_VOID(expect(')', " to close `Some(`"));
            return Value::some(std::move(inner));
        }
        TRY_VOID(skip_blank());
        if (peek() == '(') return paren(start, w, depth);
        return Value::ident(std::string(w));
    }

    // A record, a tuple or `()`, after its own name if any.
    Result<Value> paren(Pos start, std::string_view name, int depth) {
        TRY_VOID(enter(start, depth));
        bump();
        TRY_VOID(skip_blank());
        if (peek() == ')') {
            bump();
            return name.empty() ? Value::unit() : Value::tuple(std::string(name), {});
        }
        if (looks_like_field()) return record(name, depth);
        Value v = Value::tuple(std::string(name), {});
        for (;;) {
            v.items.push_back(TRY(value(depth + 1)));
            if (TRY(next_or_close(')'))) return v;
        }
    }

    // At `name :` (the start of a record's first field)? Leaves the cursor where it was.
    bool looks_like_field() {
        if (!is_ident_start(peek())) return false;
        std::size_t i = i_;
        Pos p = pos_;
        ident();
        bool field = skip_blank() && peek() == ':';
        i_ = i;
        pos_ = p;
        return field;
    }

    Result<Value> record(std::string_view name, int depth) {
        Value v = Value::record(std::string(name));
        std::set<std::string_view> seen;
        for (;;) {
            TRY_VOID(skip_blank());
            Pos np = pos_;
            if (!is_ident_start(peek())) return error(np, "expected field identifier, found " + found());
            std::string_view field = ident();
            if (!seen.insert(field).second) return error(np, "duplicate field `" + std::string(field) + "`");
            TRY_VOID(expect(':', " after field `" + std::string(field) + "`"));
            Value item = TRY(value(depth + 1));
            v.names.emplace_back(field);
            v.name_pos.push_back(np);
            v.items.push_back(std::move(item));
            if (TRY(next_or_close(')'))) return v;
        }
    }

    Result<Value> list(Pos start, int depth) {
        TRY_VOID(enter(start, depth));
        bump();
        Value v = Value::list();
        TRY_VOID(skip_blank());
        if (peek() == ']') {
            bump();
            return v;
        }
        for (;;) {
            v.items.push_back(TRY(value(depth + 1)));
            if (TRY(next_or_close(']'))) return v;
        }
    }

    Result<Value> map(Pos start, int depth) {
        TRY_VOID(enter(start, depth));
        bump();
        Value v = Value::map();
        TRY_VOID(skip_blank());
        if (peek() == '}') {
            bump();
            return v;
        }
        for (;;) {
            Value key = TRY(value(depth + 1));
            TRY_VOID(expect(':', " after a map key"));
            Value item = TRY(value(depth + 1));
            v.add_entry(std::move(key), std::move(item));
            if (TRY(next_or_close('}'))) return v;
        }
    }

    // One character of a string or char literal, escapes resolved, appended to `out`.
    Result<void> one_char(std::string& out, Pos start, std::string_view what) {
        if (at_end()) return error(start, "unterminated " + std::string(what));
        if (peek() != '\\') {
            std::size_t n = utf8::sequence_length(s_, i_);
            out.append(s_.substr(i_, n));
            for (std::size_t k = 0; k < n; ++k) bump();
            return {};
        }
        Pos ep = pos_;
        bump();
        if (at_end()) return error(start, "unterminated " + std::string(what));
        char e = peek();
        bump();
        switch (e) {
            case 'n': out += '\n'; return {};
            case 'r': out += '\r'; return {};
            case 't': out += '\t'; return {};
            case '0': out += '\0'; return {};
            case '\\': out += '\\'; return {};
            case '"': out += '"'; return {};
            case '\'': out += '\''; return {};
            case 'x': {
                int hi = digit_value(peek(), 16), lo = digit_value(peek(1), 16);
                if (hi < 0 || lo < 0 || hi > 7) return error(ep, "invalid escape: `\\x` takes two hex digits up to 7f");
                bump(), bump();
                out += static_cast<char>(hi * 16 + lo);
                return {};
            }
            case 'u': {
                if (peek() != '{') return error(ep, "invalid escape: `\\u` takes a hex code in braces");
                bump();
                char32_t c = 0;
                int n = 0;
                for (int d; (d = digit_value(peek(), 16)) >= 0 && n <= 6; ++n) {
                    c = c * 16 + static_cast<char32_t>(d);
                    bump();
                }
                if (n == 0 || n > 6 || peek() != '}') return error(ep, "invalid escape: `\\u` takes 1 to 6 hex digits in braces");
                bump();
                if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return error(ep, "invalid escape: not a Unicode character");
                utf8::append(out, c);
                return {};
            }
            default: {
                std::string m = "unknown escape `\\";
                m += e;
                return error(ep, m + "`");
            }
        }
    }

    Result<Value> string(Pos start) {
        bump();
        Value v = Value::str("");
        for (;;) {
            if (at_end()) return error(start, "unterminated string");
            if (peek() == '"') {
                bump();
                return v;
            }
            TRY_VOID(one_char(v.text, start, "string"));
        }
    }

    Result<Value> character(Pos start) {
        bump();
        if (peek() == '\'') return error(start, "empty char");
        Value v;
        v.kind = Kind::Char;
        TRY_VOID(one_char(v.text, start, "char"));
        if (peek() != '\'') return error(start, "expected `'` closing a char of one character, found " + found());
        bump();
        return v;
    }

    // Digits of a number with `_` between digits; appends the digits to `text`. Counts the digits.
    Result<int> digits(int radix, std::string& text) {
        int count = 0;
        while (!at_end()) {
            char c = peek();
            if (c == '_') {
                if (count == 0 || digit_value(peek(1), radix) < 0)
                    return error(pos_, "`_` in a number must stand between digits");
                bump();
                continue;
            }
            if (digit_value(c, radix) < 0) break;
            text += c;
            ++count;
            bump();
        }
        return count;
    }

    Result<Value> number(Pos start) {
        bool negative = false;
        if (peek() == '-' || peek() == '+') {
            negative = peek() == '-';
            bump();
            if (is_ident_start(peek())) {
                std::string_view w = ident();
                if (w != "inf" && w != "NaN") return error(start, "expected a number after the sign, found `" + std::string(w) + "`");
                Value v;
                v.kind = Kind::Float;
                v.text = (negative ? "-" : "") + std::string(w);
                return v;
            }
            if (!is_digit(peek())) return error(start, "expected a number after the sign, found " + found());
        }
        int radix = 10;
        if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'o' || peek(1) == 'b')) {
            radix = peek(1) == 'x' ? 16 : peek(1) == 'o' ? 8 : 2;
            bump(), bump();
        }
        std::string text = negative ? "-" : "";
        std::string whole;
        if (TRY(digits(radix, whole)) == 0) return error(start, "expected digits after the number's prefix, found " + found());
        text += whole;
        bool is_float = false;
        if (radix == 10 && peek() == '.' && !is_ident_start(peek(1)) && peek(1) != '.') {
            is_float = true;
            bump();
            text += '.';
            TRY_VOID(digits(10, text));
        }
        if (radix == 10 && (peek() == 'e' || peek() == 'E')) {
            is_float = true;
            bump();
            text += 'e';
            if (peek() == '-' || peek() == '+') {
                text += peek();
                bump();
            }
            if (TRY(digits(10, text)) == 0) return error(start, "expected the digits of the exponent, found " + found());
        }
        if (is_ident_char(peek()) || peek() == '.') return error(start, "invalid number: unexpected " + found());
        Value v;
        if (is_float) {
            v.kind = Kind::Float;
            v.text = std::move(text);
            return v;
        }
        u128 m = 0;
        const u128 max = ~static_cast<u128>(0);
        for (char c : whole) {
            auto d = static_cast<unsigned>(digit_value(c, radix));
            if (m > (max - d) / static_cast<unsigned>(radix)) return error(start, "integer too large: more than 128 bits");
            m = m * static_cast<unsigned>(radix) + d;
        }
        return Value::integer(m, negative);
    }
};

}  // namespace

#undef CHECK

Result<Value> parse(std::string_view text, int max_depth) { return Parser(text, max_depth).run(); }

// ---------------------------------------------------------------------------------------------------
// [SECTION] Writers: pretty and compact

namespace {

const char* const DEPTH_ERROR = "cannot write a value nested deeper than 128 levels";
static_assert(MAX_DEPTH == 128);

void scalar(std::string& out, const Value& v) {
    switch (v.kind) {
        case Kind::Unit: out += "()"; break;
        case Kind::Bool: out += v.boolean ? "true" : "false"; break;
        case Kind::Int: out += int_text(v); break;
        case Kind::Float:
        case Kind::Ident: out += v.text; break;
        case Kind::Str: out += quoted(v.text); break;
        case Kind::Char:
            out += '\'';
            escape_into(out, v.text, true);
            out += '\'';
            break;
        default: break;
    }
}

bool is_container(const Value& v) {
    return v.kind == Kind::List || v.kind == Kind::Map || v.kind == Kind::Tuple || v.kind == Kind::Record ||
           v.kind == Kind::Unit || (v.kind == Kind::Option && !v.is_none());
}

class Pretty {
public:
    std::string out;

    bool write(const Value& v, int depth, int indent) {
        if (is_container(v) && depth >= MAX_DEPTH) return false;
        switch (v.kind) {
            case Kind::Option:
                if (v.is_none()) {
                    out += "None";
                    return true;
                }
                out += "Some(";
                if (!write(v.items[0], depth + 1, indent)) return false;
                out += ')';
                return true;
            case Kind::Tuple:
                out += v.text;
                out += '(';
                for (std::size_t i = 0; i < v.items.size(); ++i) {
                    if (i > 0) out += ", ";
                    if (!write(v.items[i], depth + 1, indent)) return false;
                }
                out += ')';
                return true;
            case Kind::List:
            case Kind::Map:
            case Kind::Record: return block(v, depth, indent);
            default: scalar(out, v); return true;
        }
    }

private:
    void line(int indent) {
        out += "\r\n";
        out.append(static_cast<std::size_t>(indent) * 4, ' ');
    }

    bool block(const Value& v, int depth, int indent) {
        const bool is_map = v.kind == Kind::Map, is_record = v.kind == Kind::Record;
        const char open = is_map ? '{' : is_record ? '(' : '[';
        const char close = is_map ? '}' : is_record ? ')' : ']';
        if (is_record && v.show_name) out += v.text;
        out += open;
        const std::size_t count = is_map ? v.map_size() : v.items.size();
        for (std::size_t i = 0; i < count; ++i) {
            line(indent + 1);
            if (is_map) {
                if (!write(v.map_key(i), depth + 1, indent + 1)) return false;
                out += ": ";
            } else if (is_record) {
                out += v.names[i];
                out += ": ";
            }
            if (!write(is_map ? v.map_value(i) : v.items[i], depth + 1, indent + 1)) return false;
            out += ',';
        }
        if (count > 0) line(indent);
        out += close;
        return true;
    }
};

void compact_into(std::string& out, const Value& v, int depth) {
    if (is_container(v) && depth >= MAX_DEPTH) {
        out += "...";
        return;
    }
    auto items = [&](std::size_t from, std::size_t step) {
        for (std::size_t i = from; i < v.items.size(); i += step) {
            if (i > from) out += ", ";
            if (v.kind == Kind::Record) out += v.names[i] + ": ";
            compact_into(out, v.items[i], depth + 1);
            if (v.kind == Kind::Map) {
                out += ": ";
                compact_into(out, v.items[i + 1], depth + 1);
            }
        }
    };
    switch (v.kind) {
        case Kind::Option:
            if (v.is_none()) {
                out += "None";
            } else {
                out += "Some(";
                compact_into(out, v.items[0], depth + 1);
                out += ')';
            }
            break;
        case Kind::Tuple:
        case Kind::Record:
            out += v.text + "(";
            items(0, 1);
            out += ')';
            break;
        case Kind::List:
            out += '[';
            items(0, 1);
            out += ']';
            break;
        case Kind::Map:
            out += '{';
            items(0, 2);
            out += '}';
            break;
        default: scalar(out, v);
    }
}

}  // namespace

Result<std::string> pretty(const Value& v) {
    Pretty p;
    if (!p.write(v, 0, 0)) return fail(DEPTH_ERROR);
    return std::move(p.out);
}

std::string compact(const Value& v) {
    std::string out;
    compact_into(out, v, 0);
    return out;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Typed reading

namespace {

std::unexpected<std::string> expected_found(const Value& v, std::string_view what) {
    return fail(at(v.pos, "expected " + std::string(what) + ", found " + describe(v)));
}

// Where a float literal that overflowed or underflowed lies: true when it is too large.
bool literal_too_large(std::string_view t) {
    if (!t.empty() && t[0] == '-') t.remove_prefix(1);
    std::size_t e = t.find('e');
    long long exp = 0;
    if (e != std::string_view::npos) {
        std::string_view x = t.substr(e + 1);
        bool neg = !x.empty() && x[0] == '-';
        if (!x.empty() && (x[0] == '-' || x[0] == '+')) x.remove_prefix(1);
        for (char c : x) exp = std::min(exp * 10 + (c - '0'), 1'000'000'000LL);
        if (neg) exp = -exp;
        t = t.substr(0, e);
    }
    std::size_t dot = std::min(t.find('.'), t.size());
    std::size_t first = t.find_first_not_of("0.");
    if (first == std::string_view::npos) return false;
    long long order = first < dot ? static_cast<long long>(dot - first) : -static_cast<long long>(first - dot - 1);
    return order + exp > 0;
}

template <class F>
Result<F> read_float(const Value& v, std::string_view type) {
    if (v.kind == Kind::Int) {
        F f = static_cast<F>(v.magnitude);
        return v.negative ? -f : f;
    }
    if (v.kind != Kind::Float) return expected_found(v, type);
    std::string_view t = v.text;
    bool neg = !t.empty() && t[0] == '-';
    std::string_view body = neg ? t.substr(1) : t;
    if (body == "inf") return neg ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
    if (body == "NaN") return std::numeric_limits<F>::quiet_NaN();
    F f{};
    auto r = std::from_chars(t.data(), t.data() + t.size(), f);
    if (r.ec == std::errc::result_out_of_range) {
        if (literal_too_large(t)) return fail(at(v.pos, "float `" + v.text + "` is out of range for " + std::string(type)));
        return neg ? -F{0} : F{0};
    }
    if (r.ec != std::errc{} || r.ptr != t.data() + t.size()) return expected_found(v, type);
    return f;
}

}  // namespace

Result<std::size_t> read_member(const Value& v, std::string_view type, std::span<const std::string_view> names,
                                std::span<const std::string_view> expected) {
    const bool named = v.kind == Kind::Ident || ((v.kind == Kind::Tuple || v.kind == Kind::Record) && !v.text.empty());
    if (!named) return expected_found(v, type);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == v.text) return i;
    return fail(at(v.pos, "unknown member `" + v.text + "` of " + std::string(type) + ", expected one of " +
                              one_of(expected.empty() ? names : expected)));
}

Result<u128> read_unsigned(const Value& v, u128 max, std::string_view type) {
    if (v.kind != Kind::Int || (v.negative && v.magnitude != 0) || v.magnitude > max) return expected_found(v, type);
    return v.magnitude;
}

Result<std::int64_t> read_signed(const Value& v, std::int64_t min, std::int64_t max, std::string_view type) {
    if (v.kind != Kind::Int) return expected_found(v, type);
    if (v.negative) {
        const u128 limit = min < 0 ? static_cast<u128>(-(min + 1)) + 1 : 0;
        if (v.magnitude > limit) return expected_found(v, type);
        return static_cast<std::int64_t>(-static_cast<__int128>(v.magnitude));
    }
    if (max < 0 || v.magnitude > static_cast<u128>(max)) return expected_found(v, type);
    return static_cast<std::int64_t>(v.magnitude);
}

namespace detail {

Result<bool> read_bool(const Value& v) {
    if (v.kind != Kind::Bool) return expected_found(v, "bool");
    return v.boolean;
}

Result<float> read_f32(const Value& v) { return read_float<float>(v, "f32"); }
Result<double> read_f64(const Value& v) { return read_float<double>(v, "f64"); }

Result<std::string> read_string(const Value& v) {
    if (v.kind != Kind::Str) return expected_found(v, "a string");
    return v.text;
}

Result<void> expect_kind(const Value& v, Kind k, std::string_view what) {
    if (v.kind != k) return expected_found(v, what);
    return {};
}

Result<const Value*> read_some(const Value& v) {
    if (v.kind != Kind::Option) return expected_found(v, "an option (`None` or `Some(...)`)");
    return v.is_none() ? nullptr : &v.items[0];
}

std::string in_element(std::size_t index, const std::string& message) {
    return insert_context(message, "in element " + std::to_string(index) + ": ");
}

std::string in_key(const Value& key, const std::string& message) {
    return insert_context(message, "in entry " + compact(key) + ": ");
}

Result<void> expect_tuple(const Value& v, std::size_t size) {
    std::string what = "a tuple of " + std::to_string(size) + (size == 1 ? " value" : " values");
    if (v.kind != Kind::Tuple || !v.text.empty()) return expected_found(v, what);
    if (v.items.size() != size)
        return fail(at(v.pos, "expected " + what + ", found a tuple of " + std::to_string(v.items.size())));
    return {};
}

}  // namespace detail

Result<Fields> Fields::open(const Value& v, const RecordRules& rules) {
    const std::string type(rules.type);
    const bool empty_named = v.kind == Kind::Tuple && v.items.empty();
    if (v.kind != Kind::Record && v.kind != Kind::Unit && !empty_named) return expected_found(v, type);
    if (!v.text.empty() && v.text != rules.name)
        return fail(at(v.pos, "expected " + type + ", found a record named `" + v.text + "`"));
    if (rules.refuse_unknown) {
        for (std::size_t i = 0; i < v.names.size(); ++i) {
            if (std::find(rules.fields.begin(), rules.fields.end(), v.names[i]) != rules.fields.end()) continue;
            std::string m = "unknown field `" + v.names[i] + "`, ";
            m += rules.fields.empty() ? "expected no fields" : "expected one of " + one_of(rules.fields);
            return fail(at(i < v.name_pos.size() ? v.name_pos[i] : v.pos, m));
        }
    }
    Fields f;
    f.v_ = &v;
    f.rules_ = rules;
    return f;
}

const Value* Fields::find(std::string_view field) const {
    for (std::size_t i = 0; i < v_->names.size(); ++i)
        if (v_->names[i] == field) return &v_->items[i];
    return nullptr;
}

std::string Fields::missing(std::string_view field) const {
    return at(v_->pos, "missing field `" + std::string(field) + "`");
}

std::string Fields::named(std::string_view field, const std::string& message) {
    std::string_view rest = std::string_view(message).substr(position_prefix(message));
    const bool own_value = rest.starts_with("expected ") || rest.starts_with("float ");
    return insert_context(message, (own_value ? "invalid value for field `" : "in field `") + std::string(field) + "`: ");
}

}  // namespace nota
