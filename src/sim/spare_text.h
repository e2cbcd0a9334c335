#pragma once
// Strings kept for reuse by lists whose rows carry a copied name (a victim's reward id, say):
// a row that goes gives its string back and a new row takes one, so that once its owner has
// set the strings aside, such a list allocates nothing in play.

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

}  // namespace sim
