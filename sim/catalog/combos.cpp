// combos: the combo catalog and the combo books. See combos.hpp.
//
// Index of this file
//   [SECTION] Measures of a move list
//   [SECTION] Order and derived values
//   [SECTION] The combo text
//   [SECTION] The catalog in use
//   [SECTION] Combo books
#include "sim/catalog/combos.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "embedded.hpp"
#include "sim/anim/rig.hpp"

namespace combos {

using moves::MoveId;

namespace {

// Hits x damage of one move.
float move_damage(MoveId m) {
    // Both factors come from the rig's table, so a move with several hits counts every one of
    // them: 3 hits of 4 damage give 12.
    const moves::MoveDef def = rig::move_def(m);
    return static_cast<float>(def.hits) * def.damage;
}

// Key of the IEEE total order of a float: the bits as a signed integer, all but the sign flipped when
// negative.
std::int32_t total_order_key(float f) {
    // Flipping the low 31 bits of a negative float reverses the order of its magnitudes, so -2
    // sorts below -1, and -0 becomes -1, just under the 0 of +0. Comparing these keys also gives
    // not-a-number a fixed place, which the sort needs for a consistent order.
    auto bits = std::bit_cast<std::int32_t>(f);
    if (bits < 0) bits ^= 0x7FFFFFFF;
    return bits;
}

// Whether `chain` is the leading part of `moves`.
bool starts_with(std::span<const MoveId> moves, std::span<const MoveId> chain) {
    // The size test has to come first: `std::equal` walks the whole chain and would read past the
    // end of a shorter `moves`. An empty chain is the leading part of every list.
    return chain.size() <= moves.size() && std::equal(chain.begin(), chain.end(), moves.begin());
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] Measures of a move list

float raw_damage(std::span<const MoveId> chain) {
    // Negative zero is the true neutral element of float addition, since -0 + x keeps even the
    // sign of x. An empty chain therefore sums to -0.
    float sum = -0.0f;
    for (MoveId m : chain) sum += move_damage(m);
    return sum;
}

// The opener is kept apart from the rest because a combo's `power` multiplies only the moves after
// it; `total_damage` and `assign_power` both build on this split.
std::pair<float, float> split_raw_damage(std::span<const MoveId> chain) {
    if (chain.empty()) return {0.0f, 0.0f};
    return {move_damage(chain.front()), raw_damage(chain.subspan(1))};
}

// One move that is not ki, or that has no shot, makes the whole chain count as melee. The empty
// chain is refused up front, as the loop would otherwise accept it and `strength` would work with
// the gap of no moves.
bool is_ranged_string(std::span<const MoveId> chain) {
    if (chain.empty()) return false;
    for (MoveId m : chain) {
        if (!moves::is_ki(m) || !rig::move_def(m).shot) return false;
    }
    return true;
}

// Takes the shortest reach among the first n moves, less a margin of 4, and less 3 more when one
// of them hops back. Moves with reaches 50 and 44 give 40 for n = 2; if a third considered move
// hops back, its own reach is skipped and the result is 37.
float reach_gap(std::span<const MoveId> chain, std::uint8_t n) {
    // n = 0 still looks at the opener, but skips the hop-back deduction below. The cap at the
    // chain's size keeps `first(k)` within the span.
    const std::size_t k = std::min<std::size_t>(chain.size(), n == 0 ? 1 : n);
    float m = std::numeric_limits<float>::max();
    for (MoveId id : chain.first(k)) {
        const moves::MoveDef def = rig::move_def(id);
        if (def.hop_back != 0.0f) continue;
        const float r = moves::reach(def);
        if (r < m) m = r;  // a reach that is not a number changes nothing
    }
    if (!chain.empty()) m -= 4.0f;  // stays the largest float when no move counted
    if (n > 0) {
        const auto considered = chain.first(std::min<std::size_t>(chain.size(), n));
        if (std::any_of(considered.begin(), considered.end(),
                        [](MoveId id) { return rig::move_def(id).hop_back > 0.0f; }))
            m -= 3.0f;
    }
    return m;
}

// Raw damage, raised for all-shot chains by how far away they still connect: a gap of 40 or less
// adds nothing, 60 gives f = 0.5 and so 1.5 times the damage, 80 or more doubles it.
float strength(std::span<const MoveId> chain) {
    float s = raw_damage(chain);
    if (is_ranged_string(chain)) {
        // `reach_gap` takes a `uint8_t`, so the length is capped before the cast; 256 moves would
        // otherwise wrap to 0 and measure the opener alone.
        const float g = reach_gap(chain, static_cast<std::uint8_t>(std::min<std::size_t>(chain.size(), 255)));
        float f = (g - 40.0f) / 40.0f;
        if (f < 0.0f) f = 0.0f;
        if (f > 1.0f) f = 1.0f;
        s = s * (1.0f + f);
    }
    return s;
}

// Weaker first, then shorter, then by the numeric move ids from the front. The result is equal
// only for identical move lists, so combos with different moves have a definite order.
std::strong_ordering place_order(std::span<const MoveId> a, std::span<const MoveId> b) {
    if (auto c = total_order_key(strength(a)) <=> total_order_key(strength(b)); c != 0) return c;
    if (auto c = a.size() <=> b.size(); c != 0) return c;
    // The sizes are equal once this loop is reached, so indexing `b` by the length of `a` stays in
    // range.
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (auto c = static_cast<unsigned>(a[i]) <=> static_cast<unsigned>(b[i]); c != 0) return c;
    }
    return std::strong_ordering::equal;
}

float ComboDef::strength() const { return combos::strength(moves); }

bool ComboDef::is_ranged() const { return is_ranged_string(moves); }

float ComboDef::max_gap(std::uint8_t n) const { return reach_gap(moves, n); }

// Only the moves after the opener are scaled. This is the same expression `assign_power` uses to
// carry its running total, so the two must change together.
float ComboDef::total_damage() const {
    const auto [first, rest] = split_raw_damage(moves);
    return rest * power + first;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Order and derived values

void sort_list(std::vector<ComboDef>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const ComboDef& a, const ComboDef& b) { return place_order(a.moves, b.moves) < 0; });
}

// Places after 0 go in pairs that share g and so the stage: 1 and 2 have g = 1, 7 and 8 have g =
// 4. Two-move combos at places 7 and 8 both get stage 6, the first with tier 2 and the second with
// tier 3.
EnemyKnows derived_enemy(std::size_t place, std::size_t len) {
    const std::size_t g = place - place / 2;  // half the place, rounded up
    // The base tier is 1 up to place 6, 2 for places 7 to 16, and 3 from place 17 on.
    const std::uint32_t h = g < 4 ? 1 : g < 9 ? 2 : 3;
    // Length raises the tier but does not lower it: three moves need at least tier 2, four or more
    // need tier 3.
    const std::uint32_t t = len < 3 ? h : len == 3 ? std::max<std::uint32_t>(h, 2) : 3;
    const bool even_pair_member = place >= 2 && place % 2 == 0;
    return {even_pair_member ? std::min<std::uint32_t>(t + 1, 3) : t, static_cast<std::uint32_t>(g + 2)};
}

// Reads the position in the list as the combo's place, so the list has to be sorted already.
void assign_enemy(std::vector<ComboDef>& list) {
    for (std::size_t p = 0; p < list.size(); ++p) {
        const EnemyKnows e = derived_enemy(p, list[p].moves.size());
        list[p].enemy_tier = e.tier;
        list[p].enemy_stage = e.stage;
    }
}

// Raises `power` where needed so that a combo's total is at least 1.03 times the total before it.
// After a total of 100 the floor is 103; an opener of 20 with 60 behind it makes only 80, so power
// becomes (103 - 20) / 60, about 1.38. The order includes the ranged bonus while this sum does
// not, so raw damage may drop from one place to the next.
void assign_power(std::vector<ComboDef>& list) {
    float prev = 0.0f;
    for (ComboDef& c : list) {
        const auto [first, rest] = split_raw_damage(c.moves);
        prev = prev * 1.03f;
        // Without damage after the opener there is nothing to scale, and the test on `rest` also
        // prevents a division by zero. Such a combo keeps power 1 and may restart the running
        // total at a lower value.
        c.power = rest > 0.0f && first + rest < prev ? (prev - first) / rest : 1.0f;
        prev = rest * c.power + first;
    }
}

// Sorting must come first: the enemy values depend on a combo's place, and its power on the combo
// before it.
void finish(std::vector<ComboDef>& list) {
    sort_list(list);
    assign_enemy(list);
    assign_power(list);
}

namespace {

// A strength with one decimal.
std::string one_decimal(float f) {
    // The largest float needs 39 digits before the point, so 64 characters hold any finite value
    // with its sign and one decimal, and the result code needs no check.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed, 1);
    return std::string(buf, r.ptr);
}

}  // namespace

// Compares neighbours in the order given, without sorting. A list that went through `finish`
// yields no warnings, so this is of use for lists ordered by other means. The place in the message
// is the zero-based index of the later combo.
std::vector<std::string> strength_warnings(std::span<const ComboDef> list) {
    std::vector<std::string> out;
    for (std::size_t i = 1; i < list.size(); ++i) {
        const ComboDef& a = list[i - 1];
        const ComboDef& b = list[i];
        const float sa = a.strength();
        const float sb = b.strength();
        if (sa > sb) {
            out.push_back(a.name + " (" + one_decimal(sa) + ") is stronger than " + b.name + " (" +
                          one_decimal(sb) + ") after it (place " + std::to_string(i) + ")");
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] The combo text

namespace {

// One entry as written: only what the author decides.
struct RawCombo {
    std::string name;
    std::vector<MoveId> moves;
    Unlock unlock;
};

constexpr std::string_view FILE_FIELDS[] = {"combos"};
constexpr std::string_view ENTRY_FIELDS[] = {"name", "moves", "unlock"};
// The order matters: the `Unlock` reader tells the members apart by index, 0 for `Buy` and the
// other for `Stage`.
constexpr std::string_view UNLOCK_MEMBERS[] = {"Buy", "Stage"};

constexpr nota::RecordRules FILE_RULES{"struct ComboFile", "ComboFile", FILE_FIELDS, false};
constexpr nota::RecordRules ENTRY_RULES{"struct RawCombo", "RawCombo", ENTRY_FIELDS, true};

// Length is counted in bytes, and the range 32 to 126 admits the space but no control characters
// and no byte of a multi-byte UTF-8 letter. An empty name passes.
bool plain_name(std::string_view name) {
    if (name.size() > MAX_NAME) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 32 && b <= 126;
    });
}

// The reader's message, or the hint that the enemy values are not written by hand.
std::string notation_error(std::string message) {
    // Works on the wording of the message: one that mentions either key gets the hint, with the
    // original text, and any position in it, kept in parentheses.
    if (message.find("enemy_tier") != std::string::npos || message.find("enemy_stage") != std::string::npos) {
        return "enemy_tier and enemy_stage are computed from the combo's place and are not set by hand; "
               "remove them (" + message + ")";
    }
    return message;
}

}  // namespace
}  // namespace combos

// This specialization has to stand in a namespace that encloses `nota`, hence the break in
// `combos`, and before `read_file`, whose request for a vector of `RawCombo` relies on it.
template <>
struct nota::Reader<combos::RawCombo> {
    static Result<combos::RawCombo> read(const nota::Value& v) {
        const nota::Fields fields = TRY(nota::Fields::open(v, combos::ENTRY_RULES));
        combos::RawCombo raw;
        raw.name = TRY(fields.req<std::string>("name"));
        raw.moves = TRY(fields.req<std::vector<moves::MoveId>>("moves"));
        raw.unlock = TRY(fields.req<combos::Unlock>("unlock"));
        return raw;
    }
};

Result<combos::Unlock> nota::Reader<combos::Unlock>::read(const nota::Value& v) {
    const std::size_t member = TRY(nota::read_member(v, "enum Unlock", combos::UNLOCK_MEMBERS));
    if (member == 0) {
        // `Buy` is accepted only as a bare identifier, so `Buy(3)` is refused here rather than
        // having its value silently dropped.
        if (v.kind != nota::Kind::Ident) return fail(nota::at(v.pos, "`Buy` takes no value"));
        return combos::Unlock::buy();
    }
    if (v.kind != nota::Kind::Tuple || v.items.size() != 1)
        return fail(nota::at(v.pos, "`Stage` takes the stage number in parentheses, as in `Stage(3)`"));
    return combos::Unlock::at_stage(TRY(nota::read<std::uint32_t>(v.items[0])));
}

namespace combos {
namespace {

Result<std::vector<RawCombo>> read_file(std::string_view text) {
    const nota::Value root = TRY(nota::parse(text, nota::MAX_DEPTH));
    const nota::Fields fields = TRY(nota::Fields::open(root, FILE_RULES));
    return fields.req<std::vector<RawCombo>>("combos");
}

}  // namespace

// Stops at the first problem, going entry by entry in text order. Errors found by the reader pass
// through `notation_error`; the later checks work on converted entries and name the combo instead
// of a position.
Result<std::vector<ComboDef>> parse(std::string_view text) {
    auto read = read_file(text);
    if (!read) return fail(notation_error(std::move(read).error()));
    std::vector<RawCombo>& raws = *read;

    // Books keep their steps in arrays of `MAX_COMBOS` places. Checking the count first also
    // bounds the pairwise comparisons below.
    if (raws.size() > MAX_COMBOS)
        return fail(std::to_string(raws.size()) + " combos, at most " + std::to_string(MAX_COMBOS));

    for (std::size_t i = 0; i < raws.size(); ++i) {
        const RawCombo& c = raws[i];
        if (c.moves.size() < MIN_MOVES || c.moves.size() > MAX_MOVES)
            return fail(c.name + ": 2 to " + std::to_string(MAX_MOVES) + " moves");
        if (std::any_of(c.moves.begin(), c.moves.end(), [](MoveId m) { return rig::move_def(m).air_only; }))
            return fail(c.name + ": combos stay on the ground");
        if (!plain_name(c.name))
            return fail(c.name + ": names are plain ASCII, at most " + std::to_string(MAX_NAME) + " letters");
        // Looking only at earlier entries covers each pair once and blames the later one. Names
        // are compared before moves, so an entry repeated in full is reported as a duplicate name.
        for (std::size_t j = 0; j < i; ++j) {
            if (raws[j].name == c.name) return fail(c.name + ": duplicate name");
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (raws[j].moves == c.moves) return fail(c.name + ": same moves as another combo");
        }
    }

    std::vector<ComboDef> list;
    list.reserve(raws.size());
    for (RawCombo& c : raws) {
        ComboDef def;
        def.name = std::move(c.name);
        def.moves = std::move(c.moves);
        def.unlock = c.unlock;
        list.push_back(std::move(def));
    }
    // The returned order is that of strength, not of the text. As no two combos share their moves,
    // `place_order` has no ties here and rearranging the entries in the text does not change the
    // result.
    finish(list);
    return list;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] The catalog in use

namespace {

constexpr std::string_view CATALOG_PATH = "assets/combos/combos.nota";

// This thread's substitute catalog; empty outside `with_catalog`. Borrowed, never owned.
thread_local std::optional<std::span<const ComboDef>> STAND_IN;

}  // namespace

std::string catalog_stop_message(std::string_view parse_error) {
    std::string out(CATALOG_PATH);
    out += ": ";
    out += nota::quoted_debug(parse_error);
    return out;
}

// The list is parsed on the first call, and the language makes that initialization happen once
// even when threads race for it. Later calls return the same storage, which `ComboBook::opens`
// relies on when it compares data pointers.
std::span<const ComboDef> BuiltInCatalog::get() const {
    static const std::vector<ComboDef> list = [] {
        auto parsed = parse(embedded::combos_nota());
        if (!parsed) {
            std::fprintf(stderr, "%s\n", catalog_stop_message(parsed.error()).c_str());
            std::abort();
        }
        return std::move(*parsed);
    }();
    return list;
}

// Books store places, not names, so a book means what was intended only under the catalog it was
// filled from; swapping in a substitute changes what the same steps refer to.
std::span<const ComboDef> catalog() {
    if (STAND_IN) return *STAND_IN;
    return CATALOG.get();
}

// The old value is saved before the new one is set, so substitutes can nest as long as they are
// undone in reverse order on the same thread. The span is borrowed, so the list must outlive this
// object.
Restore::Restore(std::span<const ComboDef> list) : previous_(STAND_IN) { STAND_IN = list; }

Restore::~Restore() { STAND_IN = previous_; }

std::optional<std::size_t> index_of(std::string_view name) {
    const auto list = catalog();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].name == name) return i;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Combo books

namespace {

// Places of a catalog that a book can address.
std::size_t book_places(std::span<const ComboDef> list) { return std::min(list.size(), MAX_COMBOS); }

// The move that continues `chain` in combo i, as far as the book knows it. With 3 steps known of a
// 4-move combo, a chain of its first two moves gives the third, while a chain of three gives
// `NO_MOVE`.
MoveId next_in(const ComboBook& book, std::span<const ComboDef> list, std::size_t i, std::span<const MoveId> chain) {
    if (i >= book_places(list)) return NO_MOVE;
    const std::size_t known = book.steps[i];
    // An empty chain has nothing to follow, and a combo known for fewer than 2 steps offers only
    // its opener.
    if (chain.empty() || known < 2 || chain.size() >= known) return NO_MOVE;
    const auto& combo = list[i].moves;
    if (combo.size() <= chain.size() || !starts_with(combo, chain)) return NO_MOVE;
    return combo[chain.size()];
}

// ComboBook::set on a given catalog list.
void set_in(ComboBook& book, std::span<const ComboDef> list, std::size_t i, std::uint8_t n) {
    if (i >= book_places(list)) return;
    const auto& combo = list[i].moves;
    // Steps are cut to the combo's length, so later code may index the combo by any known step.
    book.steps[i] = static_cast<std::uint8_t>(std::min<std::size_t>(n, combo.size()));
    // Moves are only added to `known_moves`: setting a place to fewer steps later does not take
    // its moves away again.
    for (std::size_t k = 0; k < book.steps[i]; ++k) book.known_moves.set(static_cast<std::size_t>(combo[k]));
}

// Whether place i is known at least as far as the chain goes and begins with it.
bool qualifies(const ComboBook& book, const ComboDef& combo, std::size_t i, std::span<const MoveId> chain) {
    // The bound on i protects `steps`, because `mastered_link` checks a given place only against
    // the catalog's size.
    return i < MAX_COMBOS && book.steps[i] >= chain.size() && starts_with(combo.moves, chain);
}

}  // namespace

ComboBook ComboBook::basic() { return ComboBook{}; }

ComboBook ComboBook::full() {
    ComboBook book;
    const auto list = catalog();
    for (std::size_t i = 0; i < list.size(); ++i)
        set_in(book, list, i, static_cast<std::uint8_t>(std::min<std::size_t>(list[i].moves.size(), 255)));
    return book;
}

void ComboBook::set(std::size_t i, std::uint8_t n) { set_in(*this, catalog(), i, n); }

// Mastery is capped by the steps known at the time of the call, so `set` has to come before it:
// with 3 steps known, asking for 5 stores 3.
void ComboBook::set_mastered(std::size_t i, std::uint8_t n) {
    if (i >= book_places(catalog())) return;
    mastered[i] = std::min(n, steps[i]);
}

MoveId ComboBook::next(std::size_t i, std::span<const MoveId> chain) const {
    return next_in(*this, catalog(), i, chain);
}

// Among the combos that continue the chain, the one with the most known steps decides. The
// comparison is strict, so on a tie the earlier, lower place wins.
MoveId ComboBook::best_followup(std::span<const MoveId> chain) const {
    const auto list = catalog();
    MoveId answer = NO_MOVE;
    std::uint8_t answer_steps = 0;
    for (std::size_t i = 0; i < book_places(list); ++i) {
        if (steps[i] < 2) continue;
        const MoveId m = next_in(*this, list, i, chain);
        if (m == NO_MOVE) continue;
        if (answer == NO_MOVE || steps[i] > answer_steps) {
            answer = m;
            answer_steps = steps[i];
        }
    }
    return answer;
}

bool ComboBook::can_cancel(std::span<const MoveId> chain, MoveId move) const {
    // `NO_MOVE` must be refused here: `next_in` returns it for combos that do not match, and the
    // comparison below would take that for a valid follow-up.
    if (chain.empty() || chain.size() > MAX_MOVES - 1 || move == NO_MOVE) return false;
    const auto list = catalog();
    for (std::size_t i = 0; i < book_places(list); ++i) {
        if (next_in(*this, list, i, chain) == move) return true;
    }
    return false;
}

bool ComboBook::opens(MoveId move) const {
    const auto list = catalog();
    const auto built_in = CATALOG.get();
    // Asks whether the list in use is the very storage of the built-in catalog. Only then does the
    // table of openers apply; a substitute list is searched directly further down.
    if (list.data() == built_in.data() && list.size() == built_in.size()) {
        // The places of the built-in catalog (which never changes) by the move they start with: the AI
        // asks this of many moves every tick.
        static const std::array<std::vector<std::uint8_t>, 256> places = [built_in] {  // by every MoveId value
            std::array<std::vector<std::uint8_t>, 256> out{};
            for (std::size_t i = 0; i < book_places(built_in); ++i) {
                if (built_in[i].moves.empty()) continue;
                const auto v = static_cast<std::size_t>(built_in[i].moves.front());
                if (v < out.size()) out[v].push_back(static_cast<std::uint8_t>(i));
            }
            return out;
        }();
        const auto v = static_cast<std::size_t>(move);
        if (v >= places.size()) return false;
        for (std::uint8_t i : places[v])
            if (steps[i] >= 2) return true;
        return false;
    }
    for (std::size_t i = 0; i < book_places(list); ++i) {
        if (steps[i] >= 2 && !list[i].moves.empty() && list[i].moves.front() == move) return true;
    }
    return false;
}

namespace {

std::bitset<256> openers_in(std::span<const ComboDef> list, const std::array<std::uint8_t, MAX_COMBOS>& steps) {
    std::bitset<256> out;
    const std::size_t places = book_places(list);
    static_assert(MAX_COMBOS % 8 == 0);  // whole words of places lie inside `steps`
    // A book knows few combos: eight places at a time are passed over while none has 2 steps or more.
    for (std::size_t at = 0; at < places; at += 8) {
        // Copying through `memcpy` reads eight steps at once without breaking alignment or
        // aliasing rules. The last word may reach past `places`, which the inner loop's bound
        // accounts for.
        std::uint64_t word = 0;
        std::memcpy(&word, steps.data() + at, sizeof word);
        // The mask drops the lowest bit of each byte, so the word is zero exactly when all eight
        // steps are 0 or 1. This holds in either byte order.
        if ((word & 0xFEFEFEFEFEFEFEFEull) == 0) continue;
        for (std::size_t i = at; i < std::min(at + 8, places); ++i)
            if (steps[i] >= 2 && !list[i].moves.empty()) out.set(static_cast<std::size_t>(list[i].moves.front()));
    }
    return out;
}

}  // namespace

std::bitset<256> ComboBook::openers() const {
    // Substitute lists bypass the cache, because its entries are keyed by the steps alone and
    // would give answers made for another catalog.
    if (STAND_IN) return openers_in(*STAND_IN, steps);
    // The built-in list never changes, and the fighters of a world ask again and again with books that
    // change only when one learns: the answers for the last books asked about on this thread are kept.
    struct Kept {
        std::array<std::uint8_t, MAX_COMBOS> steps;
        std::bitset<256> openers;
    };
    thread_local std::array<std::optional<Kept>, 8> kept;
    thread_local std::size_t next = 0;
    // The full step array is compared, so a book that has learned something simply misses and is
    // computed anew; no invalidation is needed.
    for (const std::optional<Kept>& k : kept)
        if (k && k->steps == steps) return k->openers;
    std::optional<Kept>& slot = kept[next];
    // Slots are replaced in rotation, the one filled longest ago first, whether or not it was used
    // since.
    next = (next + 1) % kept.size();
    slot = Kept{steps, openers_in(CATALOG.get(), steps)};
    return slot->openers;
}

bool ComboBook::mastered_link(std::optional<std::size_t> place, std::span<const MoveId> chain) const {
    if (chain.empty()) return false;
    const auto list = catalog();
    // A given place that fits the chain settles the answer alone: with 4 steps known and 2
    // mastered there, a chain of 3 is not mastered even if another combo has mastered it. Without
    // a fitting place, one mastered match anywhere is enough.
    if (place && *place < list.size() && qualifies(*this, list[*place], *place, chain))
        return mastered[*place] >= chain.size();
    for (std::size_t i = 0; i < book_places(list); ++i) {
        if (qualifies(*this, list[i], i, chain) && mastered[i] >= chain.size()) return true;
    }
    return false;
}

bool ComboBook::knows_move(MoveId move) const {
    const auto v = static_cast<std::size_t>(move);
    // The range check comes first because `test` throws for a position outside the bitset.
    return v < known_moves.size() && known_moves.test(v);
}

std::uint32_t ComboBook::total_steps() const {
    std::uint32_t sum = 0;
    for (std::uint8_t s : steps) sum += s;
    return sum;
}

// Adds one step for every 6 stages begun after stage 18: stages 19 to 24 add 1, stage 25 adds 2.
// The growth ends at `MAX_MOVES`, but a `combo_len` already above that is returned unchanged.
std::uint8_t enemy_combo_len(std::uint32_t stage, std::uint8_t combo_len) {
    const std::uint32_t d = stage > 18 ? stage - 18 : 0;
    const std::uint32_t extra = d / 6 + (d % 6 != 0 ? 1 : 0);
    const std::uint32_t sum = std::min<std::uint32_t>(combo_len + std::min<std::uint32_t>(extra, 255), 255);
    const auto n = static_cast<std::uint8_t>(std::min<std::uint32_t>(sum, MAX_MOVES));
    return std::max(n, combo_len);
}

ComboBook enemy_book(std::uint32_t tier, std::uint32_t stage, std::uint8_t combo_len) {
    ComboBook book = ComboBook::basic();
    const std::uint8_t n = enemy_combo_len(stage, combo_len);
    const auto list = catalog();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Both limits must be met, so a higher tier includes the combos of lower ones. All
        // admitted combos get the same n, which `set_in` cuts to each length; mastery is left as
        // `basic` gives it.
        if (list[i].enemy_tier <= tier && list[i].enemy_stage <= stage) set_in(book, list, i, n);
    }
    return book;
}

}  // namespace combos
