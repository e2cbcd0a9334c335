#pragma once
// The garage price table: upgrade parts, crew hire, weapon tiers per seat and crew training,
// for every vehicle a player can own. All prices are coins.

#include <array>
#include <cstddef>
#include <initializer_list>

namespace sim::prices {

namespace detail {
// Reached only when a table row holds more entries than its list can keep, which stops the
// constant evaluation of the table with a compile error.
inline void list_too_long() {}
}  // namespace detail

// A short list of at most N entries, usable in constant tables.
template <typename T, size_t N>
struct FixedList {
    std::array<T, N> items{};
    size_t count = 0;

    constexpr FixedList() = default;
    constexpr FixedList(std::initializer_list<T> init) {
        if (init.size() > N) detail::list_too_long();
        for (const T& v : init) items[count++] = v;
    }

    constexpr size_t size() const { return count; }
    constexpr bool empty() const { return count == 0; }
    constexpr const T& operator[](size_t i) const { return items[i]; }
    constexpr const T* begin() const { return items.data(); }
    constexpr const T* end() const { return items.data() + count; }
};

// Prices of one vehicle kind.
struct ModelPrices {
    int kind = -1;
    // part[i][l]: raising part i (engine, tires, frame) from level l to l + 1.
    std::array<std::array<int, 3>, 3> part{};
    // hire[c]: going from c to c + 1 extra crew members; capacity - 1 entries.
    FixedList<int, 3> hire;
    // gear[s][t]: raising seat s's weapon tier from t to t + 1; as long as the seat's limit.
    FixedList<FixedList<int, 3>, 4> gear;
    // train[s][r]: raising seat s's crew rank from r to r + 1.
    FixedList<std::array<int, 3>, 4> train;
};

// The table, keyed by kind.
struct PriceTable {
    std::array<ModelPrices, 23> rows;

    // The row of a kind, or nullptr when the kind cannot be owned.
    constexpr const ModelPrices* find(int kind) const {
        for (const ModelPrices& r : rows)
            if (r.kind == kind) return &r;
        return nullptr;
    }
    constexpr const ModelPrices* begin() const { return rows.data(); }
    constexpr const ModelPrices* end() const { return rows.data() + rows.size(); }
    constexpr size_t size() const { return rows.size(); }
};

// kind, part (engine / tires / frame), hire, gear by seat, train by seat.
inline constexpr PriceTable BY_MODEL = {{{
    {3, {{{280, 710, 1610}, {230, 670, 1600}, {240, 640, 1610}}}, {330}, {{120, 220, 880}, {120, 220, 2560}}, {{160, 180, 750}, {160, 240, 880}}},
    {4, {{{240, 660, 1540}, {240, 690, 1630}, {230, 810, 1500}}}, {310, 710, 1240}, {{120, 210}, {120, 240}, {120, 240}, {120, 240}}, {{160, 170, 330}, {160, 170, 390}, {160, 170, 390}, {160, 170, 390}}},
    {5, {{{230, 630, 1540}, {250, 700, 1570}, {250, 660, 1630}}}, {370}, {{120, 250, 1020}, {120, 250, 2120}}, {{160, 210, 870}, {160, 280, 780}}},
    {6, {{{240, 650, 1580}, {220, 660, 1600}, {310, 680, 1650}}}, {310, 710, 1240}, {{120, 210}, {120, 240}, {120, 240}, {120, 240}}, {{160, 170, 330}, {160, 170, 390}, {160, 170, 390}, {160, 170, 390}}},
    {7, {{{240, 640, 1460}, {240, 660, 1460}, {220, 740, 1570}}}, {280, 620, 1090}, {{120, 210}, {120, 210}, {120, 210}, {120, 210}}, {{160, 170, 330}, {160, 170, 340}, {160, 170, 340}, {160, 170, 340}}},
    {8, {{{240, 680, 1670}, {220, 650, 1480}, {230, 630, 1390}}}, {400}, {{120, 260, 1040}, {120, 270, 2270}}, {{160, 210, 880}, {160, 300, 840}}},
    {12, {{{250, 660, 1530}, {240, 660, 1480}, {240, 780, 1470}}}, {370, 970}, {{120, 240}, {120, 290}, {120, 290, 1870}}, {{160, 170, 380}, {160, 190, 460}, {160, 290, 890}}},
    {13, {{{260, 700, 1610}, {230, 660, 1570}, {280, 640, 1650}}}, {310, 710, 1240}, {{120, 210}, {120, 240}, {120, 240}, {120, 240}}, {{160, 170, 330}, {160, 170, 390}, {160, 170, 390}, {160, 170, 390}}},
    {14, {{{230, 650, 1590}, {250, 700, 1550}, {250, 660, 1380}}}, {400}, {{120, 260, 2150}, {120, 270, 1090}}, {{160, 280, 790}, {160, 220, 930}}},
    {15, {{{270, 700, 1590}, {220, 640, 1540}, {230, 620, 1570}}}, {330}, {{120, 220, 1630}, {120, 220, 2560}}, {{160, 210, 730}, {160, 240, 880}}},
    {18, {{{250, 670, 1550}, {230, 670, 1580}, {220, 780, 1450}}}, {330, 760, 1320}, {{120, 220}, {120, 260}, {120, 260}, {120, 260}}, {{160, 170, 360}, {160, 170, 420}, {160, 170, 420}, {160, 170, 420}}},
    {19, {{{240, 670, 1650}, {240, 700, 1590}, {230, 770, 1390}}}, {370}, {{120, 250, 1890}, {120, 250, 2120}}, {{160, 250, 840}, {160, 280, 780}}},
    {20, {{{250, 680, 1670}, {270, 750, 1650}, {260, 680, 1660}}}, {370, 970}, {{120, 240}, {120, 290}, {120, 290, 2420}}, {{160, 170, 380}, {160, 190, 460}, {160, 320, 890}}},
    {22, {{{280, 730, 1640}, {210, 610, 1470}, {230, 630, 1580}}}, {330}, {{120, 220, 880}, {120, 220, 2710}}, {{160, 180, 750}, {160, 250, 880}}},
    {24, {{{240, 680, 1670}, {230, 660, 1500}, {240, 660, 1440}}}, {}, {{120, 320, 2380}}, {{160, 320, 900}}},
    {26, {{{230, 630, 1530}, {220, 650, 1570}, {240, 780, 1410}}}, {340}, {{120, 230, 940}, {120, 230, 1950}}, {{160, 190, 800}, {160, 250, 720}}},
    {28, {{{240, 640, 1470}, {250, 680, 1510}, {280, 620, 1610}}}, {310, 690, 1200}, {{120, 230}, {120, 230}, {120, 230}, {120, 230}}, {{160, 170, 370}, {160, 170, 380}, {160, 170, 380}, {160, 170, 380}}},
    {29, {{{240, 640, 1550}, {220, 660, 1590}, {230, 760, 1560}}}, {240, 590, 1030}, {{120, 210}, {120, 180}, {120, 200}, {120, 200}}, {{160, 170, 340}, {160, 170, 300}, {160, 170, 330}, {160, 170, 320}}},
    {30, {{{240, 660, 1610}, {260, 730, 1620}, {250, 650, 1610}}}, {330, 750}, {{120, 250}, {120, 260}, {120, 230, 1690}}, {{160, 170, 400}, {160, 170, 420}, {160, 220, 750}}},
    {31, {{{250, 660, 1510}, {240, 660, 1460}, {260, 610, 1550}}}, {340}, {{120, 230, 1950}, {120, 230, 1730}}, {{160, 250, 720}, {160, 230, 770}}},
    {10, {{{220, 550, 1180}, {290, 700, 1430}, {250, 750, 1400}}}, {390, 760, 1150}, {{120, 230}, {120, 300, 760}, {120, 300, 940}, {120, 300, 850}}, {{160, 170, 370}, {160, 200, 490}, {160, 200, 490}, {160, 200, 490}}},
    {52, {{{270, 630, 1330}, {240, 620, 1300}, {260, 530, 1270}}}, {280, 790, 990}, {{120, 190, 690}, {120, 190, 740}, {120, 190, 1570}, {120, 190, 1400}}, {{160, 180, 620}, {160, 210, 580}, {160, 170, 310}, {160, 170, 310}}},
    {55, {{{300, 690, 1430}, {240, 620, 1300}, {210, 630, 1080}}}, {}, {{120, 300, 2850}}, {{160, 320, 1060}}},
}}};

}  // namespace sim::prices
