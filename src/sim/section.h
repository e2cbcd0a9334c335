#pragma once
// Building geometry: every building of the village is the same simple destructible box of
// walls (3.3 m a storey, two wall sections per face, doors in the +y and -y faces, a window
// in every wall half, a stair well in two-storey houses) with a roof on top; these
// functions answer what the rest of the game asks of that shape, above all the segment
// cast: what a moving segment (bullet, beam, thrown body, camera ray, a step) meets first.
//
// Everything here is a pure read of a site record. The roof, canopy and windmill parts of
// the cast live in sim/roof.

#include <array>
#include <limits>
#include <string_view>

#include "sim/map.h"
#include "sim/vec.h"

namespace sim {

struct Car;

// What a cast hit, and where along the segment (t in 0..1; infinite with no hit).
// `section`: -1 nothing, 0..7 a ground-floor wall section (its wall-mask bit), 8 the roof,
// 9..16 an upper-storey section (9 + its bit), 17 the upper floor, 18..21 a mill blade.
struct SectionHit {
    int section = -1;
    double t = std::numeric_limits<double>::infinity();

    bool operator==(const SectionHit&) const = default;
};

namespace section {

inline constexpr double WALL_HEIGHT = 3.3;  // one storey's walls
inline constexpr int TOP = 8;               // the roof, canopy, tower or hub
inline constexpr int UPPER = 9;             // first upper-storey section
inline constexpr int SLAB = 17;             // the upper floor
inline constexpr int BLADE = 18;            // first windmill blade
inline constexpr SectionHit MISS{};
inline constexpr int COLLAPSE = 5;          // broken sections that bring a storey down
inline constexpr double DIG_STROKE = 1.2 / COLLAPSE;  // dig time per section before the rate

// Openings, the same in every storey of every kind.
inline constexpr double DOOR = 1.0;           // half width of a door gap
inline constexpr double DOOR_TOP = 2.65;
inline constexpr double WINDOW = 0.84;        // half width of a window
inline constexpr double WINDOW_OFFSET = 0.62; // window centre, in wall half lengths from the middle
inline constexpr double WINDOW_BASE = 0.87;   // above the storey's floor
inline constexpr double WINDOW_TOP = 2.3;
// The stair well of a two-storey house, rising from local y = +RUN to -RUN.
inline constexpr double HALF_STAIR = 0.97;
inline constexpr double RUN = 2.46;
inline constexpr int STEPS = 16;

// Per building kind, in this order.
inline constexpr std::array<std::string_view, 4> SHAPED = {"house", "barn", "station", "mill"};
inline constexpr std::array<Vec2, 4> SIZE = {{{4.0, 3.7}, {4.7, 3.8}, {6.5, 3.9}, {3.65, 3.65}}};
inline constexpr std::array<double, 4> DIG_RATE = {0.5, 1.0, 0.4, 0.36};  // sections' dig speed
inline constexpr std::array<int, 4> PANEL_WEAR = {12, 3, 15, 18};          // hits a section withstands

// Half extents before scale; (1, 1) for a kind without a shape.
Vec2 size(std::string_view kind);
// DIG_RATE and PANEL_WEAR of a kind; 0 for a kind without a shape.
double dig_rate(std::string_view kind);
int panel_wear(std::string_view kind);

// The site has a standing upper storey.
bool upstairs(const Site& h);
bool in_stair(Vec2 p);             // local point in the stair well
double stair_y(Vec2 p);            // floor height on the stair at a local point
double person_y(const Car& c);     // the floor a person stands on

// The impact ratio that breaks `count` sections at once, and the sections one impact breaks.
double impact_limit(std::string_view kind, int count, bool reinforced);
int impact_loss(std::string_view kind, double ratio, bool reinforced);

Vec2 half(const Site& h);
// Sine and cosine of a site's heading. A site keeps its heading, and a step asks for it many
// times, so the answers are remembered by the heading's exact bits (the same bits as sincos).
void turn(const Site& h, double& s, double& c);
Vec2 local_point(const Site& h, Vec2 p);
Vec2 world_point(const Site& h, Vec2 p);
// World point within the walls of a built site that is not a tree.
bool inside(const Site& h, Vec2 p);
// Built, with every wall section, the roof, the upper storey and the blades whole.
bool intact(const Site& h);
// Roof height above a storey's floor at local point p, for half extents `size`.
double roof_height(std::string_view kind, Vec2 size, Vec2 p);
// Set bits among the low eight bits (wall, blade and damage masks alike).
int supports_lost(int mask);
// The wall section (0..7) facing world point p.
int side(const Site& h, Vec2 p);
// World point 0.48 m outside the middle of the door wall on p's side.
Vec2 door(const Site& h, Vec2 p);

// The first thing the segment from start to finish hits. Its height runs from `height` to
// `finish_height`; without finish_height it is level and `radius` + 0.065 thick at walls.
// radius also widens the wall ends and narrows the openings.
SectionHit cast(const Site& h, Vec2 start, Vec2 finish, double height, double radius = 0.0,
                double finish_height = std::numeric_limits<double>::infinity());
int trace(const Site& h, Vec2 start, Vec2 finish, double height, double radius = 0.0,
          double finish_height = std::numeric_limits<double>::infinity());

}  // namespace section
}  // namespace sim
