#pragma once
// A small direct-mapped table of a pure function's results, keyed by the exact bits of its
// double argument: a step that asks the same question several times (one heading for every
// look along a car, one decay for the cars of one kind) runs the series once.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sim {

template <class Value, std::size_t N>
class BitsMemo {
    static_assert(std::has_single_bit(N), "the table is indexed by the top bits of a hash");

public:
    // Every entry starts as the answer for +0.0, whose bits are 0: computed by f, or given
    // (for a table that must be constant-initialised, with no guard on its use).
    template <class F>
    explicit BitsMemo(F f) {
        entries_.fill({0, f(0.0)});
    }
    constexpr explicit BitsMemo(const Value& at_zero) { entries_.fill({0, at_zero}); }

    template <class F>
    Value get(double x, F f) {
        std::uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        Entry& e = entries_[std::size_t((bits * 0x9E3779B97F4A7C15ull) >> SHIFT)];
        if (e.bits != bits) e = {bits, f(x)};
        return e.value;
    }

private:
    static constexpr int SHIFT = 64 - std::countr_zero(N);
    struct Entry {
        std::uint64_t bits;
        Value value;
    };
    std::array<Entry, N> entries_;
};

}  // namespace sim
