#include "sim/armor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "sim/room.h"

namespace sim::armor {

namespace {

// Layers by kind and frame grade 0..3; kinds not listed carry none.
constexpr std::array<std::pair<int, std::array<int, 4>>, 23> FIT = {{
    {3, {0, 0, 0, 1}},  {4, {0, 0, 1, 1}},  {5, {0, 0, 0, 1}},  {6, {0, 1, 1, 2}},
    {7, {1, 1, 2, 3}},  {8, {0, 0, 0, 0}},  {10, {0, 0, 1, 2}}, {12, {1, 1, 2, 2}},
    {13, {0, 1, 1, 2}}, {14, {0, 0, 0, 0}}, {15, {0, 0, 0, 1}}, {18, {0, 0, 1, 1}},
    {19, {0, 0, 1, 1}}, {20, {0, 0, 0, 1}}, {22, {0, 0, 0, 1}}, {24, {0, 0, 0, 0}},
    {26, {1, 1, 2, 2}}, {28, {0, 1, 1, 2}}, {29, {1, 1, 2, 3}}, {30, {0, 0, 0, 1}},
    {31, {1, 2, 2, 3}}, {52, {1, 2, 2, 3}}, {55, {2, 2, 3, 3}},
}};

constexpr double WEAR_LIFE = 10.0;  // the workshop's memory of wear

// One layer's worth of wear at a corner: the end's share of the frame.
double unit(const Car& c, int quarter) {
    return c.frame * (quarter < 2 ? c.nose : c.tail) * LAYER;
}

}  // namespace

int layers(int kind, int grade) {
    const int g = std::clamp(grade, 0, 3);
    for (const auto& [k, row] : FIT)
        if (k == kind) return row[size_t(g)];
    return 0;
}

double strength(int kind, int grade) { return 1.0 + LAYER * layers(kind, grade); }

int remaining(const Car& c, int quarter) {
    if (quarter < 0 || quarter > 3) return 0;
    if (c.armor_layers <= 0 || (c.mask >> (mask::FIRST_CORNER + quarter) & 1)) return 0;
    const double u = unit(c, quarter);
    // A corner without strength has no layer that could take anything.
    if (!(u > 0.0)) return 0;
    const double spent = std::floor(c.wear[size_t(mask::FIRST_CORNER + quarter)] / u + 0.000001);
    if (!std::isfinite(spent)) return 0;
    return std::max(0, c.armor_layers - int(std::min(spent, 1.0e6)));
}

bool tears(Car& c, int quarter, double shock, bool transmitted) {
    if (quarter < 0 || quarter > 3) return false;
    const double threshold = c.frame * (transmitted ? 1.75 : 1.0);
    if (!(shock >= threshold)) return false;
    const int left = remaining(c, quarter);
    if (shock >= threshold * (1.0 + left * (transmitted ? LAYER : IMPACT_LAYER))) return true;
    c.wear[size_t(mask::FIRST_CORNER + quarter)] += unit(c, quarter);
    c.wear_time = WEAR_LIFE;
    return false;
}

}  // namespace sim::armor
