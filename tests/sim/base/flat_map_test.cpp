// The flat map against std::map<std::string, V, std::less<>>, whose behaviour it stands in for: the
// same entries in the same order after the same operations, with the same answers on the way.
#include "sim/base/flat_map.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using flat_map::FlatMap;
using Model = std::map<std::string, float, std::less<>>;

// The entries of either map, in iteration order.
template <class Map>
std::vector<std::pair<std::string, float>> entries(const Map& m) {
    std::vector<std::pair<std::string, float>> out;
    for (const auto& [key, value] : m) out.emplace_back(key, value);
    return out;
}

// Keys whose order is easy to get wrong: the empty key, prefixes, bytes above 0x7F (ordered as
// unsigned), an embedded NUL, and one too long for std::string's inline buffer.
const std::vector<std::string> KEYS = {
    "",
    "a",
    "ab",
    std::string("a\0b", 3),
    "b",
    "B",
    "\x7F",
    "\x80",
    "\xFF",
    "arm_u_f",
    "arm_u_b",
    "arm_l_f",
    "a key much longer than any inline string buffer holds",
};

TEST(FlatMap, KeysCompareAsStdStringDoes) {
    // Every pair of keys: those above, and longer ones differing in one byte at each place of the
    // first two eight-byte words and of the tail, by a byte above 0x7F or below.
    std::vector<std::string> keys = KEYS;
    const std::string base = "shoulder_front_upper";  // 20 bytes: two words and a tail
    for (std::size_t at = 0; at < base.size(); ++at)
        for (const char c : {'\x01', 'a', 'z', '\x80', '\xFF'}) {
            std::string k = base;
            k[at] = c;
            keys.push_back(k);
            keys.push_back(k.substr(0, at + 1));
        }
    keys.push_back(base);
    keys.push_back(base.substr(0, 8));
    keys.push_back(base.substr(0, 16));
    for (const std::string& a : keys)
        for (const std::string& b : keys) {
            ASSERT_EQ(flat_map::key_below(a, b), std::string_view(a) < std::string_view(b)) << a << " | " << b;
            ASSERT_EQ(flat_map::key_same(a, b), a == b) << a << " | " << b;
        }
}

TEST(FlatMap, IteratesInTheOrderOfStdMap) {
    FlatMap<float> flat;
    Model model;
    // Added back to front and in a shuffled order: the order must not depend on the insertion order.
    for (std::size_t i = KEYS.size(); i-- > 0;) {
        const std::string& key = KEYS[(i * 5) % KEYS.size()];
        flat.insert_or_assign(key, static_cast<float>(i));
        model.insert_or_assign(key, static_cast<float>(i));
    }
    ASSERT_EQ(flat.size(), KEYS.size());
    EXPECT_EQ(entries(flat), entries(model));
}

// One operation on both maps, with a key from KEYS.
enum class Op : std::uint8_t { Index, Emplace, Assign, EraseKey, EraseAt, InsertBatch, Clear };

TEST(FlatMap, FollowsStdMapThroughMixedOperations) {
    FlatMap<float> flat;
    Model model;
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    auto next = [&state](std::uint64_t n) {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return (state * 0x2545F4914F6CDD1DULL >> 33) % n;
    };
    for (int step = 0; step < 4000; ++step) {
        const auto op = static_cast<Op>(next(step % 500 == 499 ? 7 : 6));
        const std::string& key = KEYS[next(KEYS.size())];
        const auto value = static_cast<float>(step);
        switch (op) {
            case Op::Index:
                EXPECT_EQ(flat[key], model[key]) << "step " << step;
                flat[key] += value;
                model[key] += value;
                break;
            case Op::Emplace: {
                const auto [fi, fadded] = flat.emplace(key, value);
                const auto [mi, madded] = model.emplace(key, value);
                EXPECT_EQ(fadded, madded) << "step " << step;
                EXPECT_EQ(fi->first, mi->first) << "step " << step;
                EXPECT_EQ(fi->second, mi->second) << "step " << step;
                break;
            }
            case Op::Assign: {
                const auto [fi, fadded] = flat.insert_or_assign(key, value);
                const auto [mi, madded] = model.insert_or_assign(key, value);
                EXPECT_EQ(fadded, madded) << "step " << step;
                EXPECT_EQ(fi->first, mi->first) << "step " << step;
                break;
            }
            case Op::EraseKey: EXPECT_EQ(flat.erase(key), model.erase(key)) << "step " << step; break;
            case Op::EraseAt: {
                const auto fi = flat.find(key);
                const auto mi = model.find(key);
                ASSERT_EQ(fi == flat.end(), mi == model.end()) << "step " << step;
                if (fi == flat.end()) break;
                const auto fnext = flat.erase(fi);
                const auto mnext = model.erase(mi);
                ASSERT_EQ(fnext == flat.end(), mnext == model.end()) << "step " << step;
                if (fnext != flat.end()) {
                    EXPECT_EQ(fnext->first, mnext->first) << "step " << step;
                }
                break;
            }
            case Op::InsertBatch: {
                // Up to five entries, a key possibly twice: the first of them is kept, an existing
                // entry is left alone.
                std::vector<std::pair<std::string, float>> batch;
                for (std::uint64_t n = next(6); n > 0; --n)
                    batch.emplace_back(KEYS[next(KEYS.size())], value + static_cast<float>(n));
                flat.insert(batch.begin(), batch.end());
                model.insert(batch.begin(), batch.end());
                break;
            }
            case Op::Clear:
                flat.clear();
                model.clear();
                break;
        }
        ASSERT_EQ(entries(flat), entries(model)) << "step " << step;
        ASSERT_EQ(flat.empty(), model.empty());
        for (const std::string& k : KEYS) {
            ASSERT_EQ(flat.contains(k), model.contains(k)) << "step " << step;
            ASSERT_EQ(flat.count(k), model.count(k)) << "step " << step;
        }
    }
}

TEST(FlatMap, IndexAddsAValueInitialisedEntry) {
    struct Point {
        float x, y;
        bool operator==(const Point&) const = default;
    };
    FlatMap<Point> m;
    EXPECT_EQ(m["head"], (Point{0.0f, 0.0f}));
    EXPECT_EQ(m.size(), 1u);
    m["head"].x = 3.0f;
    EXPECT_EQ(m["head"], (Point{3.0f, 0.0f}));
    EXPECT_EQ(m.size(), 1u);

    FlatMap<float> f;
    f["torso"] += 2.5f;
    EXPECT_EQ(f.at("torso"), 2.5f);
}

TEST(FlatMap, EmplaceKeepsTheFirstValueAndInsertOrAssignReplacesIt) {
    FlatMap<float> m;
    EXPECT_TRUE(m.emplace("arm_u_f", 1.0f).second);
    EXPECT_FALSE(m.emplace("arm_u_f", 2.0f).second);
    EXPECT_EQ(m.at("arm_u_f"), 1.0f);
    EXPECT_FALSE(m.insert_or_assign("arm_u_f", 3.0f).second);
    EXPECT_EQ(m.at("arm_u_f"), 3.0f);
    EXPECT_EQ(m.size(), 1u);

    // A list with a key twice keeps its first value, as std::map's list constructor does.
    const FlatMap<float> listed{{"torso", 1.0f}, {"head", 2.0f}, {"torso", 9.0f}};
    EXPECT_EQ(entries(listed), entries(Model{{"torso", 1.0f}, {"head", 2.0f}, {"torso", 9.0f}}));
}

TEST(FlatMap, BatchInsertKeepsExistingEntriesAndTheFirstOfEachKey) {
    // Long enough that sorting the batch without keeping the order of equal keys would show.
    std::vector<std::pair<std::string, float>> batch;
    for (int i = 0; i < 300; ++i) batch.emplace_back(KEYS[(static_cast<std::size_t>(i) * 7) % KEYS.size()], i);
    FlatMap<float> flat{{"b", -1.0f}, {"zz", -2.0f}};
    Model model{{"b", -1.0f}, {"zz", -2.0f}};
    flat.insert(batch.begin(), batch.end());
    model.insert(batch.begin(), batch.end());
    EXPECT_EQ(entries(flat), entries(model));
}

TEST(FlatMap, FindsByAnyTextWithoutANulAtTheEnd) {
    const FlatMap<float> m{{"arm_u_b", 1.0f}, {"arm_u_f", 2.0f}, {"arm", 3.0f}};
    const std::string text = "arm_u_fist";
    struct Case {
        std::string_view key;
        float value;  // 0: no entry
    };
    const Case cases[] = {
        {std::string_view(text).substr(0, 7), 2.0f},  // "arm_u_f", followed by more text
        {std::string_view(text).substr(0, 3), 3.0f},  // "arm", a prefix of the others
        {std::string_view(text).substr(0, 5), 0.0f},  // "arm_u", between keys
        {text, 0.0f},
        {"", 0.0f},
    };
    for (const Case& c : cases) {
        const auto it = m.find(c.key);
        if (c.value == 0.0f) {
            EXPECT_EQ(it, m.end()) << c.key;
            EXPECT_FALSE(m.contains(c.key)) << c.key;
        } else {
            ASSERT_NE(it, m.end()) << c.key;
            EXPECT_EQ(it->first, c.key);
            EXPECT_EQ(it->second, c.value);
        }
    }
    EXPECT_NE(m.find(std::string("arm_u_b")), m.end());
    EXPECT_NE(m.find("arm_u_b"), m.end());
    EXPECT_THROW((void)m.at("arm_u"), std::out_of_range);
}

TEST(FlatMap, EraseRemovesOnlyTheEntryOfTheKey) {
    FlatMap<float> m{{"a", 1.0f}, {"b", 2.0f}, {"c", 3.0f}};
    EXPECT_EQ(m.erase("b"), 1u);
    EXPECT_EQ(m.erase("b"), 0u);
    EXPECT_EQ(m.erase("bb"), 0u);
    EXPECT_EQ(entries(m), entries(Model{{"a", 1.0f}, {"c", 3.0f}}));
    const auto after = m.erase(m.find("a"));
    ASSERT_NE(after, m.end());
    EXPECT_EQ(after->first, "c");
    const auto last = m.erase(m.find("c"));
    EXPECT_EQ(last, m.end());
    EXPECT_TRUE(m.empty());
}

TEST(FlatMap, EqualityComparesEntriesInKeyOrder) {
    FlatMap<float> ab;
    ab.insert_or_assign("a", 1.0f);
    ab.insert_or_assign("b", 2.0f);
    FlatMap<float> ba;
    ba.insert_or_assign("b", 2.0f);
    ba.insert_or_assign("a", 1.0f);
    struct Case {
        FlatMap<float> other;
        bool equal;
        const char* why;
    };
    const Case cases[] = {
        {ba, true, "built in the other order"},
        {{{"a", 1.0f}, {"b", 2.5f}}, false, "a value differs"},
        {{{"a", 1.0f}, {"c", 2.0f}}, false, "a key differs"},
        {{{"a", 1.0f}}, false, "an entry fewer"},
        {{{"a", 1.0f}, {"b", 2.0f}, {"c", 0.0f}}, false, "an entry more"},
        {{}, false, "empty"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ab == c.other, c.equal) << c.why;
        EXPECT_EQ(c.other == ab, c.equal) << c.why;
    }
    EXPECT_EQ(FlatMap<float>{}, FlatMap<float>{});
}

}  // namespace
