// nota: the text notation of every data file of the game.
//
// A nota text is one value: records in parentheses with an optional own name (`Clip(name: "idle", ...)`
// or `(name: "idle", ...)`), tuples (`(1, 2)`, `Stage(3)`), lists `[...]`, maps `{key: value, ...}`,
// optional values `None` / `Some(v)`, bare enumeration members (`Jab`), booleans, texts with escapes,
// integers (decimal, 0x, 0o, 0b, `_` between digits) and floats; blanks and `//` or `/* */` comments may
// stand between any two tokens. A trailing comma is allowed after every field and element.
//
// Reading happens in two steps. `parse` reads the whole text into a tree of `Value`s that remember where
// they stood; it enforces the notation's own rules (syntax, a field given twice, the nesting limit, only
// blanks and comments after the value). Then a format reads the tree into its own structs with `Fields`
// (one record: its name, its known and unknown fields, required fields in order) and `read<T>` (scalars,
// enumerations, lists, maps, optional values), each error carrying "line:column: " and naming the field
// or value concerned. A format's reader is therefore a few lines per record.
//
// Writing builds a tree of `Value`s (`Value::record`, `Value::list`, ...) and prints it with `pretty`,
// the layout of the save files (no record names, four spaces, a comma after every field and element,
// CRLF line ends, no line end after the final parenthesis). Enumeration members keep their names: `Jab`,
// `Stage(3)` (a named tuple, on one line) and `Head(` ... `)` (a record built with `Value::variant`).
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "sim/base/result.hpp"

namespace nota {

using u128 = unsigned __int128;

inline constexpr int MAX_DEPTH = 128;

// A place in a text: 1-based line and column (columns count characters). Line 0 means "unknown".
struct Pos {
    std::uint32_t line = 0;
    std::uint32_t col = 0;
};

// "line:col: message", or the bare message when the position is unknown.
std::string at(Pos pos, std::string_view message);

enum class Kind : std::uint8_t {
    Unit,    // `()`
    Bool,    // `true`, `false`
    Int,     // `-12`, `0x1F`, `1_000`
    Float,   // `1.5`, `-2e3`, `1e-7`, `inf`, `-inf`, `NaN` (text: the literal without `_` and `+`)
    Str,     // `"text"`
    Char,    // `'c'`
    Ident,   // a bare identifier: an enumeration member or unit record (`Jab`, `Male`)
    List,    // `[a, b]`
    Map,     // `{k: v}`
    Tuple,   // `(a, b)` or `Name(a, b)`: a named tuple is also an enumeration member with a payload;
             // `Name()` is a named tuple without items
    Record,  // `(f: v)` or `Name(f: v)`
    Option,  // `None` or `Some(v)`
};

// Human name of a kind for messages ("integer", "record", ...).
std::string_view kind_name(Kind k);

struct Value {
    Kind kind = Kind::Unit;
    Pos pos;                         // where the value starts
    bool boolean = false;            // Bool
    bool negative = false;           // Int: a minus sign was given (and the magnitude is not 0)
    u128 magnitude = 0;              // Int: absolute value
    std::string text;                // Str/Char: contents; Float: the literal; Ident: the name;
                                     // Record/Tuple: the own name, empty when bare
    std::vector<Value> items;        // List, Tuple: elements; Record: field values; Option: none or one;
                                     // Map: key, value, key, value, ...
    std::vector<std::string> names;  // Record: field names, parallel to `items`
    std::vector<Pos> name_pos;       // Record: where each field name stands
    bool show_name = false;          // Record: `pretty` writes the own name (set by `variant` only)

    // --- builders for writing ---
    static Value unit();
    static Value boolean_of(bool b);
    static Value integer(u128 magnitude, bool negative = false);
    static Value int_of(std::int64_t v);
    static Value f32(float f);   // shortest decimal that reads back the same float, no exponent
    static Value f64(double d);  // likewise for a double
    static Value str(std::string s);
    static Value ident(std::string name);
    static Value none();
    static Value some(Value v);
    static Value list(std::vector<Value> items = {});
    static Value map();          // add entries with `add_entry`
    static Value record(std::string name = {});  // add fields with `add_field`; `pretty` leaves the name out
    static Value variant(std::string name);      // an enumeration member with named fields: `Head(id: ...)`
    static Value tuple(std::string name, std::vector<Value> items);

    Value& add_field(std::string name, Value v);
    Value& add_entry(Value key, Value v);

    // --- inspection ---
    bool is_none() const { return kind == Kind::Option && items.empty(); }
    std::size_t map_size() const { return items.size() / 2; }
    const Value& map_key(std::size_t i) const { return items[2 * i]; }
    const Value& map_value(std::size_t i) const { return items[2 * i + 1]; }
};

// Reads a whole text: one value, then only blanks and comments. Fails with "line:col: message" on a
// syntax error, a field given twice in one record, nesting deeper than `max_depth`, or trailing text.
Result<Value> parse(std::string_view text, int max_depth = MAX_DEPTH);

// The pretty layout of the save files. Fails only when the tree nests deeper than MAX_DEPTH.
Result<std::string> pretty(const Value& v);

// The same value on one line (`(a: 1, b: [1, 2])`), for messages and tests.
std::string compact(const Value& v);

// --- numbers and texts as the writers print them ---

// Shortest decimal that reads back as the same float, plain notation, ".0" added to whole values;
// "inf", "-inf", "NaN".
std::string f32_text(float f);
std::string f64_text(double d);
// Debug form: as f32_text, but with an exponent ("1e-7", "1.5e16") when the shortest text is, in
// magnitude, below 0.0001 (zero aside) or at least 1e16.
std::string f32_debug(float f);
std::string f64_debug(double d);
// A text in double quotes with the notation's escapes: `\\`, `\"`, `\'`, `\t`, `\n`, `\r`, `\0`, and
// `\u{hex}` (lower case) for control and format characters and for marks that combine with the character
// before them; every other character as it is.
std::string quoted(std::string_view s);
// The debug form of a text: as `quoted`, but a single quote stands as it is.
std::string quoted_debug(std::string_view s);
// A text for a one-line message: the characters that `quoted` escapes because they are not printable
// or combine with the one before (tab, line feed, carriage return, NUL, other control and format
// characters, combining marks) escaped as there, and the line and paragraph separators (U+2028, U+2029)
// too, which a written text carries as they are; quotes and backslashes stand as they are.
// NOTE: so a backslash and an n read as an escaped line break. Fit for a message of our own that may
// hold a path of the system (on Windows full of backslashes); what quotes a file is `escaped_line`.
std::string one_line(std::string_view s);
// A text quoted from a file, for a one-line message: as `one_line`, and each backslash doubled as
// `quoted` doubles it, so that an escape and the characters it is written with never look the same.
// Applying `one_line` to the result changes nothing.
std::string escaped_line(std::string_view s);

// --- typed reading ---

// Describes an enumeration for reading and writing. Specialise for each enum read from nota:
//   template <> struct EnumInfo<moves::MoveId> {
//       static constexpr std::string_view type = "enum MoveId";
//       static std::span<const std::string_view> names();        // by value: names()[v] is v's name
//       static std::span<const Alias<moves::MoveId>> aliases();  // optional older names
//       static std::span<const std::string_view> expected();     // optional: message order of names
//   };
template <class E>
struct EnumInfo;

template <class E>
struct Alias {
    std::string_view name;
    E value;
};

// An enumeration member as a bare identifier, for writing.
template <class E>
Value member(E e) {
    return Value::ident(std::string(EnumInfo<E>::names()[static_cast<std::size_t>(e)]));
}

// Describes a record read by `read<T>`: specialise with `static Result<T> read(const Value&)`.
template <class T>
struct Reader;

// The member of an enumeration by name, from a bare identifier or the name of a named tuple or record
// (a member with a payload; the caller reads the payload). The error names the unknown member and lists
// the expected ones (`names` when `expected` is empty).
Result<std::size_t> read_member(const Value& v, std::string_view type, std::span<const std::string_view> names,
                                std::span<const std::string_view> expected = {});

// Integer in [min, max] (signed or unsigned range given as 128-bit magnitudes and signs).
Result<u128> read_unsigned(const Value& v, u128 max, std::string_view type);
Result<std::int64_t> read_signed(const Value& v, std::int64_t min, std::int64_t max, std::string_view type);

// Generic reading; T is bool, an integer type (checked against its width), u128, float, double,
// std::string, an enum with EnumInfo (bare members only), std::vector, std::optional, std::map, std::set,
// std::pair or std::tuple (read from an unnamed tuple of that many values), or a record type with a Reader.
// An integer is accepted where a float is read.
template <class T>
Result<T> read(const Value& v);

// A whole text read as one T (`parse`, then `read<T>`). With a `file` name, an error reads "{file}: {error}".
template <class T>
Result<T> read_text(std::string_view text, std::string_view file = {});

// Rules of one record kind.
struct RecordRules {
    std::string_view type;                     // as messages name it: "struct Profile"
    std::string_view name;                     // the only own name allowed before "(" (empty: none allowed)
    std::span<const std::string_view> fields;  // the known fields, in declaration order
    bool refuse_unknown = false;               // an unknown field fails (listing `fields`) instead of being skipped
};

// The fields of one record, checked against its rules.
class Fields {
public:
    // Checks that `v` is a record (or `()`, or `Name()`), that its own name is absent or `rules.name`,
    // and, when the rules refuse unknown fields, that every field is known. `v` must outlive the Fields.
    static Result<Fields> open(const Value& v, const RecordRules& rules);

    // The value of a field, or null when absent.
    const Value* find(std::string_view field) const;
    bool has(std::string_view field) const { return find(field) != nullptr; }

    // A required field: its absence fails with "missing field `name`" at the record's position.
    template <class T>
    Result<T> req(std::string_view field) const {
        const Value* v = find(field);
        if (!v) return fail(missing(field));
        return wrap(field, read<T>(*v));
    }
    // An optional field: `def` when absent.
    template <class T>
    Result<T> opt(std::string_view field, T def) const {
        const Value* v = find(field);
        if (!v) return def;
        return wrap(field, read<T>(*v));
    }
    // Reads a required field into `out`; for chains of `if (auto e = f.get(...); !e) return e;`.
    template <class T>
    Result<void> get(std::string_view field, T& out) const {
        auto r = req<T>(field);
        if (!r) return fail(std::move(r).error());
        out = std::move(*r);
        return {};
    }
    template <class T>
    Result<void> get_or(std::string_view field, T& out, T def) const {
        auto r = opt<T>(field, std::move(def));
        if (!r) return fail(std::move(r).error());
        out = std::move(*r);
        return {};
    }

    std::string missing(std::string_view field) const;
    const Value& value() const { return *v_; }
    const RecordRules& rules() const { return rules_; }

private:
    // A field's value error as it leaves the record: the reader's message with the field named.
    template <class T>
    static Result<T> wrap(std::string_view field, Result<T> r) {
        if (!r) return fail(named(field, r.error()));
        return r;
    }
    static std::string named(std::string_view field, const std::string& message);

    const Value* v_ = nullptr;
    RecordRules rules_;
};

// ---------------------------------------------------------------------------------------------------
// Implementation of the templates.

namespace detail {
template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_map : std::false_type {};
template <class K, class V, class C, class A>
struct is_map<std::map<K, V, C, A>> : std::true_type {};
template <class T>
struct is_set : std::false_type {};
template <class K, class C, class A>
struct is_set<std::set<K, C, A>> : std::true_type {};

template <class T>
struct is_pair : std::false_type {};
template <class A, class B>
struct is_pair<std::pair<A, B>> : std::true_type {};
template <class T>
struct is_tuple : std::false_type {};
template <class... E>
struct is_tuple<std::tuple<E...>> : std::true_type {};

template <class T>
concept has_enum_info = requires { EnumInfo<T>::type; };
template <class T>
concept has_aliases = requires { EnumInfo<T>::aliases(); };
template <class T>
concept has_expected = requires { EnumInfo<T>::expected(); };

template <class T>
constexpr std::string_view int_type_name() {
    if constexpr (std::is_same_v<T, std::uint8_t>) return "u8";
    else if constexpr (std::is_same_v<T, std::uint16_t>) return "u16";
    else if constexpr (std::is_same_v<T, std::uint32_t>) return "u32";
    else if constexpr (std::is_same_v<T, std::uint64_t>) return "u64";
    else if constexpr (std::is_same_v<T, std::int8_t>) return "i8";
    else if constexpr (std::is_same_v<T, std::int16_t>) return "i16";
    else if constexpr (std::is_same_v<T, std::int32_t>) return "i32";
    else return "i64";
}

Result<bool> read_bool(const Value& v);
Result<float> read_f32(const Value& v);
Result<double> read_f64(const Value& v);
Result<std::string> read_string(const Value& v);
Result<void> expect_kind(const Value& v, Kind k, std::string_view what);
Result<const Value*> read_some(const Value& v);  // null for None
std::string in_element(std::size_t index, const std::string& message);
std::string in_key(const Value& key, const std::string& message);
Result<void> expect_tuple(const Value& v, std::size_t size);

template <class T>
Result<T> read_tuple(const Value& v);
}  // namespace detail

template <class T>
Result<T> read(const Value& v) {
    if constexpr (std::is_same_v<T, bool>) {
        return detail::read_bool(v);
    } else if constexpr (std::is_same_v<T, u128>) {
        return read_unsigned(v, ~static_cast<u128>(0), "u128");
    } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
        auto r = read_unsigned(v, static_cast<u128>(std::numeric_limits<T>::max()), detail::int_type_name<T>());
        if (!r) return fail(std::move(r).error());
        return static_cast<T>(*r);
    } else if constexpr (std::is_integral_v<T>) {
        auto r = read_signed(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(),
                             detail::int_type_name<T>());
        if (!r) return fail(std::move(r).error());
        return static_cast<T>(*r);
    } else if constexpr (std::is_same_v<T, float>) {
        return detail::read_f32(v);
    } else if constexpr (std::is_same_v<T, double>) {
        return detail::read_f64(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return detail::read_string(v);
    } else if constexpr (std::is_enum_v<T> && detail::has_enum_info<T>) {
        using Info = EnumInfo<T>;
        if constexpr (detail::has_aliases<T>) {
            if (v.kind == Kind::Ident) {
                for (const auto& a : Info::aliases())
                    if (a.name == v.text) return a.value;
            }
        }
        if (v.kind == Kind::Tuple || v.kind == Kind::Record)
            if (auto k = detail::expect_kind(v, Kind::Ident, Info::type); !k) return fail(std::move(k).error());
        std::span<const std::string_view> expected;
        if constexpr (detail::has_expected<T>) expected = Info::expected();
        auto r = read_member(v, Info::type, Info::names(), expected);
        if (!r) return fail(std::move(r).error());
        return static_cast<T>(*r);
    } else if constexpr (detail::is_vector<T>::value) {
        using E = typename T::value_type;
        if (auto k = detail::expect_kind(v, Kind::List, "a list"); !k) return fail(std::move(k).error());
        T out;
        out.reserve(v.items.size());
        for (std::size_t i = 0; i < v.items.size(); ++i) {
            auto r = read<E>(v.items[i]);
            if (!r) return fail(detail::in_element(i, r.error()));
            out.push_back(std::move(*r));
        }
        return out;
    } else if constexpr (detail::is_set<T>::value) {
        using E = typename T::key_type;
        if (auto k = detail::expect_kind(v, Kind::List, "a list"); !k) return fail(std::move(k).error());
        T out;
        for (std::size_t i = 0; i < v.items.size(); ++i) {
            auto r = read<E>(v.items[i]);
            if (!r) return fail(detail::in_element(i, r.error()));
            out.insert(std::move(*r));
        }
        return out;
    } else if constexpr (detail::is_map<T>::value) {
        using K = typename T::key_type;
        using V = typename T::mapped_type;
        if (auto k = detail::expect_kind(v, Kind::Map, "a map"); !k) return fail(std::move(k).error());
        T out;
        for (std::size_t i = 0; i < v.map_size(); ++i) {
            auto key = read<K>(v.map_key(i));
            if (!key) return fail(std::move(key).error());
            auto val = read<V>(v.map_value(i));
            if (!val) return fail(detail::in_key(v.map_key(i), val.error()));
            out.insert_or_assign(std::move(*key), std::move(*val));  // a key given twice keeps its last value
        }
        return out;
    } else if constexpr (detail::is_optional<T>::value) {
        using E = typename T::value_type;
        auto inner = detail::read_some(v);
        if (!inner) return fail(std::move(inner).error());
        if (!*inner) return T{};
        auto r = read<E>(**inner);
        if (!r) return fail(std::move(r).error());
        return T{std::move(*r)};
    } else if constexpr (detail::is_pair<T>::value || detail::is_tuple<T>::value) {
        return detail::read_tuple<T>(v);
    } else {
        return Reader<T>::read(v);
    }
}

namespace detail {
template <class T>
Result<T> read_tuple(const Value& v) {
    constexpr std::size_t n = std::tuple_size_v<T>;
    if (auto k = expect_tuple(v, n); !k) return fail(std::move(k).error());
    std::string error;
    auto one = [&]<std::size_t I>(std::integral_constant<std::size_t, I>) {
        using E = std::tuple_element_t<I, T>;
        auto r = read<E>(v.items[I]);
        if (!r) {
            error = in_element(I, r.error());
            return E{};
        }
        return std::move(*r);
    };
    // Elements are read in order; after the first error the rest are skipped.
    T out = [&]<std::size_t... I>(std::index_sequence<I...>) {
        return T{(error.empty() ? one(std::integral_constant<std::size_t, I>{}) : std::tuple_element_t<I, T>{})...};
    }(std::make_index_sequence<n>{});
    if (!error.empty()) return fail(std::move(error));
    return out;
}
}  // namespace detail

template <class T>
Result<T> read_text(std::string_view text, std::string_view file) {
    auto tree = parse(text);
    if (tree) {
        auto value = read<T>(*tree);
        if (value || file.empty()) return value;
        return with_prefix(file, value.error());
    }
    if (file.empty()) return fail(std::move(tree).error());
    return with_prefix(file, tree.error());
}

}  // namespace nota
