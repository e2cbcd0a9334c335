#pragma once
// Armour layers that a frame upgrade buys, and the rule by which a shock either tears a body
// corner or is taken by one of the layers there.

namespace sim {
struct Car;
}

namespace sim::armor {

inline constexpr double LAYER = 0.2;          // strength per layer, and the share of a corner's limit one layer takes
inline constexpr double IMPACT_LAYER = 0.03;  // how much a whole layer raises a direct shock's limit

// Layers of a kind at a frame grade (clamped to 0..3); 0 for a kind without armour.
int layers(int kind, int grade);
// 1 + LAYER per layer: divides pinch stress and blast transfer, multiplies body limits.
double strength(int kind, int grade);
// Layers still whole at body corner `quarter` (0..3) of c: 0 without layers or on a torn corner.
int remaining(const Car& c, int quarter);
// True when the shock tears body corner `quarter`; otherwise a shock at or above the corner's
// threshold spends one layer there (wear and wear time). `transmitted` is the shock reaching
// the other corner of the same end.
bool tears(Car& c, int quarter, double shock, bool transmitted = false);

}  // namespace sim::armor
