// The boards' flat map must walk, find and erase exactly as std::map does, or the room digests
// and stored checkpoints would change with it.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <stdexcept>

#include "sim/flat_map.h"

namespace {

TEST(FlatMap, ARandomRunOfInsertsLookupsAndExpiriesMatchesStdMap) {
    sim::FlatMap<int, double> flat;
    std::map<int, double> tree;
    // The fixed seed replays the same operations on each run, so a failure reported at operation i
    // can be reproduced.
    uint64_t state = 12345;
    auto next = [&state](int bound) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The low bits of this generator repeat quickly, so the draw comes from the high bits.
        return int((state >> 33) % uint64_t(bound));
    };
    for (int i = 0; i < 20000; ++i) {
        const int key = next(60) - 10;
        switch (next(5)) {
        case 0: flat[key] = i; tree[key] = i; break;
        // On a missing key both maps must first insert 0.0, leaving 1.5.
        case 1: flat[key] += 1.5; tree[key] += 1.5; break;
        case 2: EXPECT_EQ(flat.erase(key), tree.erase(key)); break;
        case 3: EXPECT_EQ(flat.emplace(key, -i).second, tree.emplace(key, -i).second); break;
        default: {
            // Case 0 stores the step number, so this expires entries written 40 or more steps ago:
            // at i = 100 a stored 60 goes and a 61 stays.
            const double clock = i - 40.0;
            EXPECT_EQ(erase_if(flat, [clock](const auto& e) { return e.second <= clock; }),
                      std::erase_if(tree, [clock](const auto& e) { return e.second <= clock; }));
        }
        }
        EXPECT_EQ(flat.count(key), tree.count(key));
        ASSERT_EQ(flat, tree) << "after operation " << i;
    }
    flat.clear();
    EXPECT_TRUE(flat.empty());
    EXPECT_THROW(flat.at(3), std::out_of_range);
}

TEST(FlatMap, AListKeepsTheFirstOfEqualKeysInKeyOrder) {
    const sim::FlatMap<int, double> flat{{7, 1.0}, {2, 2.0}, {7, 3.0}, {-1, 4.0}};
    // std::map also drops later equal keys, so 7 stays 1.0 on both sides.
    EXPECT_EQ(flat, (std::map<int, double>{{7, 1.0}, {2, 2.0}, {7, 3.0}, {-1, 4.0}}));
    EXPECT_EQ(flat.at(7), 1.0);
    EXPECT_EQ(flat.begin()->first, -1);
}

}  // namespace
