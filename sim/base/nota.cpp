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

// Fills the buffer from its end, since dividing by ten yields the last digit first. The largest
// value, 2^128 - 1, has 39 digits, so 40 bytes are enough. The loop body runs before the test so
// that zero gives "0" and not an empty text.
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
    // Tests the magnitude as well as the flag, so a zero with `negative` set by hand still prints
    // as `0`.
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
// kind_name() indexes this table with the enum value. The assertion compares only the number of
// entries, so whoever adds or moves a Kind must also keep the names in the same order.
static_assert(KIND_NAMES.size() == static_cast<std::size_t>(Kind::Option) + 1);

// "line:col: " at the start of a message, or empty.
std::size_t position_prefix(std::string_view m) {
    // Returns the length of the prefix, or 0 when the message does not start with one. For "4:12:
    // x" the first pass ends after "4:", the second after "12:", and with the space the result is
    // 6, the index of the `x`.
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
    // Because each context goes directly behind the position, calls made while an error travels
    // outwards end up in reading order, outermost first: "4:12: in field `a`: in element 2:
    // expected bool".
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
            // The limit counts bytes of the raw text. Escapes are added afterwards, so the quoted
            // form can be longer than 40.
            if (v.text.size() <= 40) return "string " + quoted(v.text);
            // `cut` is the first byte left out. If it is a continuation byte, the cut would split
            // a character, so it moves back to that character's first byte: with a three-byte
            // character at bytes 39 to 41, the cut goes from 40 to 39.
            std::size_t cut = 40;
            while (cut > 0 && (static_cast<unsigned char>(v.text[cut]) & 0xC0) == 0x80) --cut;
            std::string q = quoted(v.text.substr(0, cut));
            // Puts the dots inside the closing quote, which is the last character that quoted()
            // writes.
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
    // Zero is kept without a sign, so `-0` from a text and a plain `0` give the same value.
    v.negative = negative && magnitude != 0;
    return v;
}

Value Value::int_of(std::int64_t i) {
    if (i >= 0) return integer(static_cast<u128>(i));
    // Negating the smallest int64 directly would overflow. Adding 1 first keeps the negation in
    // range, and the missing 1 is added back in 128 bits: -2^63 becomes 2^63 - 1 and then 2^63.
    return integer(static_cast<u128>(-(i + 1)) + 1, true);
}

// Floats are stored as text, made here from the float itself. Going through double would show
// digits the float never had: 0.1f would become 0.10000000149011612 instead of 0.1.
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

// An Option without items is `None`, and some() stores exactly one item. The writers and
// read_some() rely on this when they take `items[0]` after is_none() was false.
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

// pretty() writes the name of a record only when `show_name` is set, while compact() writes it in
// either case. Use this builder where the name carries meaning and must survive pretty printing.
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

// Keeps `names`, `name_pos` and `items` in step, so that one index reaches all parts of a field.
// The empty position stands for a field that comes from code. Duplicate names are not checked
// here, unlike in the parser.
Value& Value::add_field(std::string name, Value v) {
    names.push_back(std::move(name));
    name_pos.push_back(Pos{});
    items.push_back(std::move(v));
    return *this;
}

// A map keeps its entries flat in `items`: the key of entry i is at 2 * i and its value at 2 * i +
// 1. Pushing one without the other would shift all later entries.
Value& Value::add_entry(Value key, Value v) {
    items.push_back(std::move(key));
    items.push_back(std::move(v));
    return *this;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Characters: UTF-8 and the escapes of texts

namespace {

// Both ends belong to the range.
struct Range {
    char32_t lo, hi;
};

// Characters written as \u{...}: controls, format characters and the marks that combine with the
// character before them (generated from the Unicode data; see the file).
#include "sim/base/escape_ranges.inc"

bool escaped_char(char32_t c) {
    // Finds the first range that starts after `c`, so only the range before it can contain `c`.
    // This needs ESCAPED sorted by `lo` and free of overlaps.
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

// How a text is escaped: for a quoted literal (with or without the single quote), for a message line
// (only what does not print), or for a line that quotes a file (also the backslash).
enum class Escapes : std::uint8_t { Quoted, QuotedDebug, Line, EscapedLine };

// The contents of a text with its escapes. NOTE: bytes that are not UTF-8 become \u{fffd}.
void escape_into(std::string& out, std::string_view s, Escapes escapes) {
    const bool quotes = escapes == Escapes::Quoted || escapes == Escapes::QuotedDebug;
    for (std::size_t i = 0; i < s.size();) {
        // A length of 0 means that no valid sequence starts here. Only one byte is then skipped,
        // so each bad byte gets its own escape and reading resumes at the next possible character.
        std::size_t n = utf8::sequence_length(s, i);
        if (n == 0) {
            append_hex_escape(out, 0xFFFD);
            ++i;
            continue;
        }
        char32_t c = utf8::decode(s, i, n);
        switch (c) {
            // With Line the backslash stays single, so its output cannot be turned back into the
            // original text: a real newline and a backslash followed by `n` look alike. The other
            // three modes double it.
            case '\\': out += escapes == Escapes::Line ? "\\" : "\\\\"; break;
            case '"': out += quotes ? "\\\"" : "\""; break;
            // Quoted is also used for char literals, where a bare single quote would end the
            // literal.
            case '\'': out += escapes == Escapes::Quoted ? "\\'" : "'"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case 0: out += "\\0"; break;
            case 0x2028:  // line and paragraph separators: a message line would break there
            case 0x2029:
                if (quotes) out.append(s.substr(i, n));
                else append_hex_escape(out, c);
                break;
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
    escape_into(out, s, Escapes::Quoted);
    out += '"';
    return out;
}

// Differs from quoted() only in leaving the single quote as it is.
std::string quoted_debug(std::string_view s) {
    std::string out = "\"";
    escape_into(out, s, Escapes::QuotedDebug);
    out += '"';
    return out;
}

std::string one_line(std::string_view s) {
    std::string out;
    escape_into(out, s, Escapes::Line);
    return out;
}

std::string escaped_line(std::string_view s) {
    std::string out;
    escape_into(out, s, Escapes::EscapedLine);
    return out;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Numbers as text

namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The shortest decimal digits that read back as `f` and the decimal exponent of the first digit.
template <class F>
std::string shortest_digits(F f, int& exp) {
    // Expects a finite value other than zero; both callers deal with the rest first. The sign is
    // dropped here and added again by them. For -1.5e+16 the result is the digits "15" with `exp`
    // 16.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific);  // "-1.5e+16", "1e-07"
    std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
    std::size_t e = sci.find('e');
    std::string_view x = sci.substr(e + 1);
    // std::from_chars accepts a minus sign but no plus sign, so the plus of "e+16" has to go.
    if (!x.empty() && x[0] == '+') x.remove_prefix(1);
    std::from_chars(x.data(), x.data() + x.size(), exp);
    std::string digits;
    // Keeping digits only removes the sign and the decimal point in one go.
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
    // Zero has no first significant digit to scale from, so it is written directly. The sign was
    // taken with signbit and therefore survives: negative zero gives "-0.0".
    if (f == 0) return out + "0.0";
    int exp = 0;
    std::string digits = shortest_digits(f, exp);
    // The first digit stands at place -exp after the point, so -exp - 1 zeros go before it. For
    // digits "15" and exponent -4 this gives "0." + "000" + "15", which is 0.00015.
    if (exp < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exp - 1), '0');
        out += digits;
    } else {
        // `whole` is the number of digits before the point. Digits "12345" with exponent 2 give
        // "123.45"; digits "15" with exponent 16 are padded to 17 digits and end in ".0".
        const auto whole = static_cast<std::size_t>(exp) + 1;
        if (digits.size() < whole) digits.append(whole - digits.size(), '0');
        out += digits.substr(0, whole);
        out += '.';
        // The ".0" is what makes the text read back as a float, because number() takes digits
        // without a point or exponent as an integer.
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
    // The limits apply to the exponent of the first digit: 0.0001 (exponent -4) stays plain and
    // 0.00001 becomes `1e-5`; 1e15 is written out in full and 1e16 becomes `1e16`.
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
    // 99 is above every radix in use, so a character that is no digit at all fails the same final
    // test as a digit too large for the radix, such as `a` in base 10 or `2` in base 2.
    int d = 99;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    return d < radix ? d : -1;
}


// A recursive descent reader with a single cursor. `i_` and `pos_` describe the same place and
// must move together, which is why everything advances through bump(). value() picks a method by
// the first character, and the container methods call value() again with a greater depth. The
// first error ends the parse: it is passed up unchanged through TRY.
class Parser {
public:
    Parser(std::string_view text, int max_depth) : s_(text), max_depth_(max_depth) {}

    Result<Value> run() {
        // Checks the whole text before reading any of it. Afterwards one_char() and found() can
        // rely on sequence_length() being nonzero at the start of a character; otherwise
        // one_char() would copy nothing and its caller would loop forever. On failure the cursor
        // is moved up to the bad byte only to learn its line and column.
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
        // A text holds exactly one value; after it only blanks and comments may follow.
        if (i_ < s_.size()) return error(pos_, "expected the end of the text after the value, found " + found());
        return v;
    }

private:
    // Only a view: the text must outlive the parser. ident() returns slices of it, and record()
    // keeps such slices in its set of names.
    std::string_view s_;
    std::size_t i_ = 0;
    Pos pos_{1, 1};
    int max_depth_;

    // Gives a zero byte past the end, so comparisons with a wanted character simply fail there
    // without a bounds test. A zero byte inside the text looks the same, so loops that consume
    // arbitrary content ask at_end() instead.
    char peek(std::size_t ahead = 0) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0'; }
    bool at_end() const { return i_ >= s_.size(); }

    // Steps over one byte; columns count characters, so continuation bytes do not move the column.
    void bump() {
        // There is no bounds check here, so a caller must already know that a byte is left.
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
        // Takes the whole run of letters, digits and underscores, so a message names `12abc` and
        // not just its first character.
        if (is_ident_char(peek())) {
            std::size_t j = i_;
            while (j < s_.size() && is_ident_char(s_[j])) ++j;
            return backticked(s_.substr(i_, j - i_));
        }
        std::size_t n = utf8::sequence_length(s_, i_);
        char32_t c = utf8::decode(s_, i_, n);
        // Blanks, controls and characters that do not show are given as a code, since they would
        // be unreadable between backticks. A backtick itself would be mistaken for the closing
        // one.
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
                // Remembers where the outermost comment opens, because at the end of the text that
                // is the useful place to report.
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
        // Skips blanks before the wanted character but not after it. `what` is put directly behind
        // the character in the message, so it begins with a space.
        TRY_VOID(skip_blank());
        if (peek() != c) return error(pos_, "expected `" + std::string(1, c) + "`" + std::string(what) + ", found " + found());
        bump();
        return {};
    }

    std::string_view ident() {
        // Accepts digits from the first character on, so callers test is_ident_start() beforehand.
        std::size_t start = i_;
        while (!at_end() && is_ident_char(peek())) bump();
        return s_.substr(start, i_ - start);
    }

    Result<void> enter(Pos start, int depth) const {
        // Must run before the recursion, since it is what bounds the stack. The outermost value
        // has depth 0: with a limit of 2, `[[1]]` is read, and `[[[1]]]` fails at its third
        // bracket. Scalars do not call this, so they may stand inside the deepest container.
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
            // A comma directly before the close is allowed, so `[1,]` ends here. In `[1,,2]` the
            // second comma is not the close; the caller goes on to value(), which reports it.
            if (peek() != close) return false;
        } else if (peek() != close) {
            return error(pos_, std::string("expected `,` or `") + close + "`, found " + found());
        }
        bump();
        return true;
    }

    Result<Value> value(int depth) {
        TRY_VOID(skip_blank());
        // Taken after the blanks, so the position points at the value's first character, which for
        // a named tuple or record is the start of its name.
        Pos start = pos_;
        char c = peek();
        // Only a starting value: each branch below assigns `r` or returns.
        Result<Value> r = fail("");
        if (c == '(') r = paren(start, "", depth);
        else if (c == '[') r = list(start, depth);
        else if (c == '{') r = map(start, depth);
        else if (c == '"') r = string(start);
        else if (c == '\'') r = character(start);
        else if (c == '-' || c == '+' || is_digit(c)) r = number(start);
        else if (is_ident_start(c)) r = word(start, depth);
        else return error(start, "expected a value, found " + found());
        // The one place where a value gets its position. The methods for the single kinds leave it
        // alone, so a new kind has to be reached through value() to have one.
        if (r) r->pos = start;
        return r;
    }

    Result<Value> word(Pos start, int depth) {
        std::string_view w = ident();
        if (w == "true" || w == "false") return Value::boolean_of(w == "true");
        if (w == "None") return Value::none();
        // Kept as text like any other float; read_float() recognises these two words.
        if (w == "inf" || w == "NaN") {
            Value v;
            v.kind = Kind::Float;
            v.text = w;
            return v;
        }
        // `Some(` counts as a nesting level like a bracket does, because its content recurses
        // through value() too.
        if (w == "Some") {
            TRY_VOID(enter(start, depth));
            TRY_VOID(expect('(', " after `Some`"));
            Value inner = TRY(value(depth + 1));
            TRY_VOID(skip_blank());
            // Allows one trailing comma, as in `Some(1,)`. A second value fails at the expect()
            // below.
            if (peek() == ',') bump();
            TRY_VOID(expect(')', " to close `Some(`"));
            return Value::some(std::move(inner));
        }
        // Blanks and comments may stand between a name and its parenthesis. Without a parenthesis
        // the cursor has merely moved past them, which does no harm because callers skip blanks
        // again.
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
            // `()` is the unit, while `Name()` becomes a tuple without items. Fields::open()
            // accepts both as a record without fields.
            return name.empty() ? Value::unit() : Value::tuple(std::string(name), {});
        }
        // The first element decides for the whole parenthesis. After a first field each further
        // element must be a field too, and in a tuple `(1, a: 2)` fails at the colon. Parentheses
        // never merely group: `(1)` is a tuple of one value.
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
        // A broken comment after the name counts as "no field" here. Its error is not lost: the
        // cursor goes back, and reading the element as a value meets the same comment again.
        bool field = skip_blank() && peek() == ':';
        // Both parts of the cursor have to be restored, or later messages would carry a wrong
        // position.
        i_ = i;
        pos_ = p;
        return field;
    }

    Result<Value> record(std::string_view name, int depth) {
        // Does not call enter(), because paren() has already checked this level and stepped over
        // the parenthesis.
        Value v = Value::record(std::string(name));
        std::set<std::string_view> seen;
        for (;;) {
            TRY_VOID(skip_blank());
            // Stored with the field, so that a later complaint about an unknown name can point at
            // the name and not at the whole record.
            Pos np = pos_;
            if (!is_ident_start(peek())) return error(np, "expected field identifier, found " + found());
            std::string_view field = ident();
            // Refusing duplicates means that for a parsed record Fields::find() has at most one
            // match.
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
            // Any value can be a key, including a list or a record. Repeated keys are not refused;
            // they stay as separate entries in the order of the text.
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
            // Copies a whole character but steps byte by byte, so that bump() counts one column
            // for it and notices a raw line break, which a string may contain.
            std::size_t n = utf8::sequence_length(s_, i_);
            out.append(s_.substr(i_, n));
            for (std::size_t k = 0; k < n; ++k) bump();
            return {};
        }
        // Errors in an escape point at its backslash, while a missing end points at the start of
        // the literal.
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
                // The first digit may be at most 7, which limits the result to one ASCII byte and
                // keeps the text valid UTF-8. `\x41` gives 4 * 16 + 1 = 65, an `A`.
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
                // Reads up to seven digits on purpose: the seventh brings `n` to 7, which the
                // check below refuses as too many. Seven hex digits are 28 bits, so `c` cannot
                // overflow before that.
                for (int d; (d = digit_value(peek(), 16)) >= 0 && n <= 6; ++n) {
                    c = c * 16 + static_cast<char32_t>(d);
                    bump();
                }
                if (n == 0 || n > 6 || peek() != '}') return error(ep, "invalid escape: `\\u` takes 1 to 6 hex digits in braces");
                bump();
                // Surrogates are code points but not characters, and UTF-8 has no valid form for
                // them.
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
            // Only a bare quote gets here. An escaped one is consumed together with its backslash
            // by one_char().
            if (peek() == '"') {
                bump();
                return v;
            }
            TRY_VOID(one_char(v.text, start, "string"));
        }
    }

    Result<Value> character(Pos start) {
        bump();
        // Without this test one_char() would take the closing quote as the content. A char holding
        // a single quote is written with a backslash before it.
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
                // The first test refuses a leading `_`, the second a trailing or doubled one. The
                // underscores are left out of `text` and of the count, so `1_000` gives "1000" and
                // 4. Finding no digit is not an error here; the callers decide whether that is
                // allowed.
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
            // Signed `inf` and `NaN` are handled here, since word() sees them only without a sign.
            // A plus is dropped, so `+inf` is stored as "inf".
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
        // `text` gathers the spelling of a float in the form std::from_chars reads: without
        // underscores and without a leading plus. `whole` holds only the integer digits, which the
        // loop at the end turns into a number.
        std::string text = negative ? "-" : "";
        std::string whole;
        // Zero digits can happen only after a prefix, as in `0x`; in the other cases a digit has
        // already been seen at the cursor.
        if (TRY(digits(radix, whole)) == 0) return error(start, "expected digits after the number's prefix, found " + found());
        text += whole;
        bool is_float = false;
        // A point starts a fraction unless a letter, an underscore or another point follows. `1.`
        // and `1.5` pass, while in `1.x` and `1..2` the point is left standing and refused by the
        // check for stray characters below.
        if (radix == 10 && peek() == '.' && !is_ident_start(peek(1)) && peek(1) != '.') {
            is_float = true;
            bump();
            text += '.';
            TRY_VOID(digits(10, text));
        }
        if (radix == 10 && (peek() == 'e' || peek() == 'E')) {
            is_float = true;
            bump();
            // Written in lower case whichever letter was used, because literal_too_large()
            // searches for `e` only.
            text += 'e';
            if (peek() == '-' || peek() == '+') {
                text += peek();
                bump();
            }
            if (TRY(digits(10, text)) == 0) return error(start, "expected the digits of the exponent, found " + found());
        }
        // Also catches digits that are too large for the radix: in `0b12` the digits end after the
        // 1 and the 2 is left over.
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
            // Tests before multiplying, because afterwards the value would have wrapped. It is the
            // condition m * radix + d > max, rearranged so that no step can overflow. In base 10
            // the largest number ends in 5: with the same digits before it, a last digit of 5
            // passes and 6 is refused.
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
// Ties the number in the message to the constant, so that a change of one without the other does
// not compile.
static_assert(MAX_DEPTH == 128);

void scalar(std::string& out, const Value& v) {
    switch (v.kind) {
        case Kind::Unit: out += "()"; break;
        case Kind::Bool: out += v.boolean ? "true" : "false"; break;
        case Kind::Int: out += int_text(v); break;
        case Kind::Float:
        // The text goes out unchanged, so a float read as `1.50` is written as `1.50` again.
        case Kind::Ident: out += v.text; break;
        case Kind::Str: out += quoted(v.text); break;
        case Kind::Char:
            out += '\'';
            escape_into(out, v.text, Escapes::Quoted);
            out += '\'';
            break;
        // Containers other than the unit write nothing here; both writers handle them before they
        // call this function.
        default: break;
    }
}

// Says which values count as a level, matching the places where the parser calls enter(). That is
// why the unit is included, as `()` goes through paren(), and `None` is not.
bool is_container(const Value& v) {
    return v.kind == Kind::List || v.kind == Kind::Map || v.kind == Kind::Tuple || v.kind == Kind::Record ||
           v.kind == Kind::Unit || (v.kind == Kind::Option && !v.is_none());
}

// Builds the text in `out`, with write() and block() calling each other. A result of false means
// the depth limit was reached; `out` then holds an unfinished text that must not be used, and
// pretty() returns an error instead.
class Pretty {
public:
    std::string out;

    // `depth` counts every level of nesting, `indent` only the open blocks. `Some(...)` and tuples
    // raise the depth but stay on the line, so a list inside `Some` is indented as if it stood
    // alone.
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
        // Lines end in a carriage return and a newline; the parser takes both as blanks.
        out += "\r\n";
        out.append(static_cast<std::size_t>(indent) * 4, ' ');
    }

    // Writes one element per line, indented one step deeper than the brackets, and handles all
    // three kinds in one loop because they differ only in brackets and in what precedes the value.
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
            // The last element gets a comma too, which next_or_close() accepts when the text is
            // read back.
            out += ',';
        }
        // An empty container stays on one line, as in `[]`.
        if (count > 0) line(indent);
        out += close;
        return true;
    }
};

void compact_into(std::string& out, const Value& v, int depth) {
    if (is_container(v) && depth >= MAX_DEPTH) {
        // This writer cannot fail. It serves messages too, through describe() and in_key(), so a
        // value that is too deep is shortened to dots. Such output is not meant to be read back.
        out += "...";
        return;
    }
    // One loop for all sequences. Maps pass a step of 2, so `i` is at a key and i + 1 at its
    // value; the others pass 1.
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

// The common form of a type error. Fields::named() recognises its first word, "expected ", so
// changing it here changes the messages there.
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
        // Stops growing at a billion, so an exponent with very many digits cannot overflow, and
        // the sign of the result is still right.
        for (char c : x) exp = std::min(exp * 10 + (c - '0'), 1'000'000'000LL);
        if (neg) exp = -exp;
        t = t.substr(0, e);
    }
    std::size_t dot = std::min(t.find('.'), t.size());
    std::size_t first = t.find_first_not_of("0.");
    if (first == std::string_view::npos) return false;
    // `order` is the power of ten for which the value reads 0.d... * 10^order. In "1e400" it is 1,
    // and 1 + 400 is positive: too large. In "0.001e-400" it is -2, and the sum -402 means too
    // small. The sign is enough, because the caller asks only about values already out of range.
    long long order = first < dot ? static_cast<long long>(dot - first) : -static_cast<long long>(first - dot - 1);
    return order + exp > 0;
}

template <class F>
Result<F> read_float(const Value& v, std::string_view type) {
    // A whole number is accepted where a float is wanted, so `1` need not be written `1.0`. Large
    // integers are rounded to what the type can hold.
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
    // std::from_chars reports the same error for too large and too small and leaves `f` unset, so
    // the text has to tell them apart. Too large is an error; too small becomes a zero that keeps
    // its sign.
    if (r.ec == std::errc::result_out_of_range) {
        if (literal_too_large(t)) return fail(at(v.pos, "float `" + v.text + "` is out of range for " + std::string(type)));
        return neg ? -F{0} : F{0};
    }
    // The whole text must be used up. A Value filled in by code may carry a text that is not a
    // number, and it ends here.
    if (r.ec != std::errc{} || r.ptr != t.data() + t.size()) return expected_found(v, type);
    return f;
}

}  // namespace

Result<std::size_t> read_member(const Value& v, std::string_view type, std::span<const std::string_view> names,
                                std::span<const std::string_view> expected) {
    // Accepts a bare name as well as a name with content, such as `Name(1)` or `Name(a: 1)`. Only
    // the name is compared here; reading the content is left to the caller.
    const bool named = v.kind == Kind::Ident || ((v.kind == Kind::Tuple || v.kind == Kind::Record) && !v.text.empty());
    if (!named) return expected_found(v, type);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == v.text) return i;
    // `names` decides what matches and fixes the returned index. `expected`, when given, only
    // replaces the list shown in the message.
    return fail(at(v.pos, "unknown member `" + v.text + "` of " + std::string(type) + ", expected one of " +
                              one_of(expected.empty() ? names : expected)));
}

Result<u128> read_unsigned(const Value& v, u128 max, std::string_view type) {
    // A number out of range is reported like a wrong kind. With `max` 255 and the type "u8", 300
    // gives "expected u8, found integer `300`".
    if (v.kind != Kind::Int || (v.negative && v.magnitude != 0) || v.magnitude > max) return expected_found(v, type);
    return v.magnitude;
}

Result<std::int64_t> read_signed(const Value& v, std::int64_t min, std::int64_t max, std::string_view type) {
    if (v.kind != Kind::Int) return expected_found(v, type);
    if (v.negative) {
        // The size of `min`, computed without negating it directly, which would overflow for the
        // smallest int64: -128 gives 127 + 1 = 128. When `min` is not negative, the limit 0
        // refuses every number below zero.
        const u128 limit = min < 0 ? static_cast<u128>(-(min + 1)) + 1 : 0;
        if (v.magnitude > limit) return expected_found(v, type);
        return static_cast<std::int64_t>(-static_cast<__int128>(v.magnitude));
    }
    // The test for a negative `max` has to come first, because the cast would turn it into a huge
    // unsigned number.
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
    // There are three outcomes: an error for another kind, a null pointer for `None`, and
    // otherwise a pointer into `v`, which is valid only as long as `v` lives and its items stay
    // unchanged.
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
    // A tuple with a name is refused even if its size fits.
    if (v.kind != Kind::Tuple || !v.text.empty()) return expected_found(v, what);
    if (v.items.size() != size)
        return fail(at(v.pos, "expected " + what + ", found a tuple of " + std::to_string(v.items.size())));
    return {};
}

}  // namespace detail

Result<Fields> Fields::open(const Value& v, const RecordRules& rules) {
    const std::string type(rules.type);
    // A record without fields does not come back from the parser as a Record: `()` is read as the
    // unit and `Name()` as a tuple without items. Both are let through, and every field then
    // counts as missing.
    const bool empty_named = v.kind == Kind::Tuple && v.items.empty();
    if (v.kind != Kind::Record && v.kind != Kind::Unit && !empty_named) return expected_found(v, type);
    // The name may be left out, but if there is one it has to be the right one.
    if (!v.text.empty() && v.text != rules.name)
        return fail(at(v.pos, "expected " + type + ", found a record named `" + v.text + "`"));
    if (rules.refuse_unknown) {
        for (std::size_t i = 0; i < v.names.size(); ++i) {
            if (std::find(rules.fields.begin(), rules.fields.end(), v.names[i]) != rules.fields.end()) continue;
            std::string m = "unknown field `" + v.names[i] + "`, ";
            m += rules.fields.empty() ? "expected no fields" : "expected one of " + one_of(rules.fields);
            // Points at the name itself where its position is known, otherwise at the record.
            return fail(at(i < v.name_pos.size() ? v.name_pos[i] : v.pos, m));
        }
    }
    Fields f;
    // Keeps a pointer and no copy, so the value must outlive the Fields object.
    f.v_ = &v;
    f.rules_ = rules;
    return f;
}

// A linear search that returns the first match, or null when the field is absent; missing() makes
// the matching message for a caller that needs the field.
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
    // Tells an error about the field's own value from one further inside. "4:12: expected bool,
    // ..." becomes "4:12: invalid value for field `on`: expected bool, ...", while a message that
    // already starts with a context, such as "in element 2: ", gets "in field `on`: ". This
    // depends on the wording used by expected_found() and read_float().
    const bool own_value = rest.starts_with("expected ") || rest.starts_with("float ");
    return insert_context(message, (own_value ? "invalid value for field `" : "in field `") + std::string(field) + "`: ");
}

}  // namespace nota
