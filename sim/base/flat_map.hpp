// flat_map: a small map from text keys to values, kept as one vector of entries sorted by key.
//
// Made for maps of short names searched often and changed seldom (a pose's bone angles and length
// factors, the clips by name, a character's sprites and their pivots): copying one is a single
// allocation instead of one per entry, and a lookup is a binary search over adjacent entries.
// It behaves as std::map<std::string, V, std::less<>> does for the operations it offers: iteration in
// ascending key order (bytes compared as unsigned, shorter prefix first), lookups by any text
// (std::string, std::string_view, C string) without building a std::string, `operator[]` adding a
// value-initialised entry, `emplace` leaving an existing entry alone, `insert_or_assign` replacing it,
// and equality entry by entry in key order.
//
// NOTE: unlike std::map's, iterators and references into the map are invalidated by any insertion or
// erasure (as a vector's are). The keys are not const through an iterator; changing one breaks the
// order, so never do it.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace flat_map {

// Whether key `a` orders before key `b` as std::string orders them: bytes compared as unsigned, a
// shorter prefix first. Eight bytes at a time and inline: keys are short, and a call to the library's
// compare for each of them cost more than the comparing.
inline bool key_below(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x = 0, y = 0;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x == y) continue;
        if constexpr (std::endian::native == std::endian::little) {
            x = std::byteswap(x);
            y = std::byteswap(y);
        }
        return x < y;
    }
    for (; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

// Whether the two keys are the same bytes.
inline bool key_same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    std::size_t i = 0;
    for (; i + 8 <= a.size(); i += 8) {
        std::uint64_t x = 0, y = 0;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y) return false;
    }
    for (; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

template <class V>
class FlatMap {
public:
    using key_type = std::string;
    using mapped_type = V;
    using value_type = std::pair<std::string, V>;
    using size_type = std::size_t;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    FlatMap() = default;
    // As std::map's: of entries with the same key, the first is kept.
    FlatMap(std::initializer_list<value_type> entries) {
        items_.reserve(entries.size());
        for (const value_type& e : entries) emplace(e.first, e.second);
    }

    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }

    bool empty() const { return items_.empty(); }
    size_type size() const { return items_.size(); }
    void clear() { items_.clear(); }
    void reserve(size_type n) { items_.reserve(n); }

    iterator find(std::string_view key) {
        const iterator it = lower_bound(key);
        return it != items_.end() && key_same(it->first, key) ? it : items_.end();
    }
    const_iterator find(std::string_view key) const {
        const const_iterator it = lower_bound(key);
        return it != items_.end() && key_same(it->first, key) ? it : items_.end();
    }
    bool contains(std::string_view key) const { return find(key) != end(); }
    size_type count(std::string_view key) const { return contains(key) ? 1 : 0; }

    // The value of `key`, which must have an entry: a missing one is a caller's mistake and throws
    // std::out_of_range, as std::map's `at` does.
    V& at(std::string_view key) {
        const iterator it = find(key);
        if (it == items_.end()) throw std::out_of_range("FlatMap::at: no entry for the key");
        return it->second;
    }
    const V& at(std::string_view key) const {
        const const_iterator it = find(key);
        if (it == items_.end()) throw std::out_of_range("FlatMap::at: no entry for the key");
        return it->second;
    }

    // The value of `key`, added value-initialised when missing.
    V& operator[](std::string_view key) {
        const iterator it = lower_bound(key);
        if (it != items_.end() && key_same(it->first, key)) return it->second;
        return items_.emplace(it, std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple())
            ->second;
    }

    // Adds an entry built from `args` unless `key` has one; the iterator is to the key's entry and the
    // flag tells whether it was added.
    template <class K, class... Args>
    std::pair<iterator, bool> emplace(K&& key, Args&&... args) {
        const std::string_view view(key);
        const iterator it = lower_bound(view);
        if (it != items_.end() && key_same(it->first, view)) return {it, false};
        return {items_.emplace(it, std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                               std::forward_as_tuple(std::forward<Args>(args)...)),
                true};
    }

    // Sets the value of `key`, adding the entry when missing; the flag tells whether it was added.
    template <class K, class M>
    std::pair<iterator, bool> insert_or_assign(K&& key, M&& value) {
        const std::string_view view(key);
        const iterator it = lower_bound(view);
        if (it != items_.end() && key_same(it->first, view)) {
            it->second = std::forward<M>(value);
            return {it, false};
        }
        return {items_.emplace(it, std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                               std::forward_as_tuple(std::forward<M>(value))),
                true};
    }

    // Adds the entries of [first, last) whose keys have none yet, as std::map's range insert does: of
    // entries with the same key in the range, the first is kept. The new entries are sorted once and
    // merged in, so that a large batch costs n log n where adding them one by one would move the
    // entries behind each.
    // A few entries are added one by one: sorting and merging would cost more than moving the
    // entries behind them.
    template <class It>
    void insert(It first, It last) {
        if (std::distance(first, last) <= SMALL_BATCH) {
            for (; first != last; ++first) {
                value_type e = *first;
                emplace(std::move(e.first), std::move(e.second));
            }
            return;
        }
        const auto old = static_cast<std::ptrdiff_t>(items_.size());
        items_.insert(items_.end(), first, last);
        const auto below = [](const value_type& a, const value_type& b) {
            return key_below(a.first, b.first);
        };
        const auto same = [](const value_type& a, const value_type& b) { return a.first == b.first; };
        // Both steps are stable: the map's own entries come first among equal keys, then the range's
        // in their order, and `unique` keeps the first of each run.
        std::stable_sort(items_.begin() + old, items_.end(), below);
        std::inplace_merge(items_.begin(), items_.begin() + old, items_.end(), below);
        items_.erase(std::unique(items_.begin(), items_.end(), same), items_.end());
    }

    // Removes the entry of `key`; the number removed (0 or 1).
    size_type erase(std::string_view key) {
        const iterator it = find(key);
        if (it == items_.end()) return 0;
        items_.erase(it);
        return 1;
    }
    // Removes the entry at `pos`; the iterator to the entry after it.
    iterator erase(const_iterator pos) { return items_.erase(pos); }
    iterator erase(iterator pos) { return items_.erase(pos); }

    friend bool operator==(const FlatMap&, const FlatMap&) = default;

private:
    static constexpr std::ptrdiff_t SMALL_BATCH = 8;

    // The first entry whose key is not below `key`.
    iterator lower_bound(std::string_view key) {
        return std::lower_bound(items_.begin(), items_.end(), key,
                                [](const value_type& e, std::string_view k) { return key_below(e.first, k); });
    }
    const_iterator lower_bound(std::string_view key) const {
        return std::lower_bound(items_.begin(), items_.end(), key,
                                [](const value_type& e, std::string_view k) { return key_below(e.first, k); });
    }

    std::vector<value_type> items_;  // ascending by key, keys unique
};

}  // namespace flat_map
