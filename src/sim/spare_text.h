#pragma once
// Storage kept for reuse by lists that gain and lose entries in play: strings for rows that
// carry a copied name (a victim's reward id, say), and the nodes of maps. An entry that goes
// gives its storage back and a new one takes it, so that once their owner has set the storage
// aside, such lists allocate nothing in play.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class SpareText {
public:
    // Sets aside `count` strings with room for `length` characters each.
    void prepare(std::size_t count, std::size_t length) {
        _kept.reserve(count);
        while (_kept.size() < count) {
            _kept.emplace_back();
            _kept.back().reserve(length);
        }
    }
    // Keeps a string's storage, while there is room to keep it.
    void give(std::string&& text) {
        if (_kept.size() < _kept.capacity() && text.capacity() > std::string().capacity())
            _kept.push_back(std::move(text));
    }
    // Sets `into` to `text`, in a kept string's storage when `into` has too little of its own.
    void set(std::string& into, std::string_view text) {
        if (into.capacity() < text.size() && !_kept.empty() && _kept.back().capacity() >= text.size()) {
            into.swap(_kept.back());
            _kept.pop_back();
        }
        into.assign(text);
    }

private:
    std::vector<std::string> _kept;
};

// Sets aside `count` nodes of `map`'s type, the key of each made by `make_key(key, i)` (keys
// that differ, and that may set aside storage of their own).
template <class Map, class MakeKey>
void prepare_nodes(std::vector<typename Map::node_type>& spares, std::size_t count, MakeKey&& make_key) {
    Map scratch;
    spares.reserve(count);
    for (std::size_t i = spares.size(); i < count; ++i) {
        typename Map::key_type key{};
        make_key(key, i);
        spares.push_back(scratch.extract(scratch.emplace(std::move(key), typename Map::mapped_type{}).first));
    }
}

// map[key] = value, the key written by `write_key(key)`; a new entry takes a node of `spares`
// (its key's storage reused) while there is one.
template <class Map, class WriteKey>
void put_with_spares(Map& map, std::vector<typename Map::node_type>& spares, WriteKey&& write_key,
                     const typename Map::mapped_type& value) {
    if (spares.empty()) {
        typename Map::key_type key{};
        write_key(key);
        map.insert_or_assign(std::move(key), value);
        return;
    }
    auto node = std::move(spares.back());
    spares.pop_back();
    write_key(node.key());
    node.mapped() = value;
    auto put = map.insert(std::move(node));
    if (!put.inserted) {
        put.position->second = value;
        spares.push_back(std::move(put.node));
    }
}

}  // namespace sim
