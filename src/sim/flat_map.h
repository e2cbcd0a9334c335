#pragma once
// A small ordered map kept as a sorted vector. Keys iterate in ascending order and lookups,
// inserts and erases mean what they mean on std::map, so a board that swaps one for the other
// digests the same. Unlike std::map, erasing and re-inserting keys reuses the vector's storage:
// a board whose entries expire and come back every few seconds stops allocating once it has
// reached its working size.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace sim {

template <class K, class V>
class FlatMap {
public:
    using key_type = K;
    using mapped_type = V;
    using value_type = std::pair<K, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    // Room for a working board at its first entry, so it does not grow one step at a time.
    static constexpr std::size_t FIRST_CAPACITY = 8;

    FlatMap() = default;
    // As std::map's: the first of equal keys is kept.
    FlatMap(std::initializer_list<value_type> entries) {
        for (const value_type& e : entries) emplace(e.first, e.second);
    }

    iterator begin() { return rows_.begin(); }
    iterator end() { return rows_.end(); }
    const_iterator begin() const { return rows_.begin(); }
    const_iterator end() const { return rows_.end(); }
    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    // Keeps the storage for the next entries.
    void clear() { rows_.clear(); }
    void reserve(std::size_t n) { rows_.reserve(n); }

    iterator find(const K& key) {
        const iterator it = lower_bound(key);
        return it != rows_.end() && it->first == key ? it : rows_.end();
    }
    const_iterator find(const K& key) const {
        const const_iterator it = lower_bound(key);
        return it != rows_.end() && it->first == key ? it : rows_.end();
    }
    std::size_t count(const K& key) const { return find(key) != end() ? 1 : 0; }
    bool contains(const K& key) const { return find(key) != end(); }

    // A missing key fails as std::map's at does: std::out_of_range natively, an abort in the
    // browser build, which has no exceptions (the vector's own at() reports it either way).
    V& at(const K& key) {
        const iterator it = find(key);
        return it != end() ? it->second : rows_.at(rows_.size()).second;
    }
    const V& at(const K& key) const {
        const const_iterator it = find(key);
        return it != end() ? it->second : rows_.at(rows_.size()).second;
    }

    V& operator[](const K& key) { return emplace(key, V{}).first->second; }

    // Inserts (key, value) unless the key is present; the entry and whether it was inserted.
    std::pair<iterator, bool> emplace(const K& key, const V& value) {
        iterator it = lower_bound(key);
        if (it != rows_.end() && it->first == key) return {it, false};
        if (rows_.capacity() == 0) {
            const std::ptrdiff_t at = it - rows_.begin();
            rows_.reserve(FIRST_CAPACITY);
            it = rows_.begin() + at;
        }
        return {rows_.insert(it, value_type(key, value)), true};
    }

    std::size_t erase(const K& key) {
        const iterator it = find(key);
        if (it == end()) return 0;
        rows_.erase(it);
        return 1;
    }
    iterator erase(const_iterator it) { return rows_.erase(it); }

    template <class Pred>
    friend std::size_t erase_if(FlatMap& m, Pred pred) {
        const std::size_t before = m.rows_.size();
        m.rows_.erase(std::remove_if(m.rows_.begin(), m.rows_.end(), pred), m.rows_.end());
        return before - m.rows_.size();
    }

    // Equal to any map of the same entries in the same order (std::map included).
    template <class Other>
    friend bool operator==(const FlatMap& a, const Other& b)
        requires requires { b.begin()->first == b.begin()->first; b.size(); }
    {
        return a.size() == std::size_t(b.size()) &&
               std::equal(a.begin(), a.end(), b.begin(),
                          [](const auto& x, const auto& y) { return x.first == y.first && x.second == y.second; });
    }

private:
    iterator lower_bound(const K& key) {
        return std::lower_bound(rows_.begin(), rows_.end(), key,
                                [](const value_type& e, const K& k) { return e.first < k; });
    }
    const_iterator lower_bound(const K& key) const {
        return std::lower_bound(rows_.begin(), rows_.end(), key,
                                [](const value_type& e, const K& k) { return e.first < k; });
    }

    std::vector<value_type> rows_;
};

}  // namespace sim
