#pragma once
// The fixed world every room, client and tool shares: the ring road with its track
// coordinates, the village side street, and the seeded layout of buildings and trees.
//
// The road samples and the layout are built once per process, by the first Map made,
// and never change afterwards; each Map then holds its own deep copy of the sites, so
// rooms never share site records with each other or with the layout. A site's id is its
// index in the layout, the same everywhere, so it is never sent over the wire.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/vec.h"

namespace sim {

// One storey's eight destructible wall sections, one bit each (set = broken), two per wall:
// bits 0/1 the local +y face (x < 0 / x >= 0), 2/3 the +x face (y < 0 / y >= 0),
// 4/5 the -y face, 6/7 the -x face. A collapsed storey, a ruin and a missing upper
// storey read WALLS_DOWN.
using WallMask = int;
inline constexpr WallMask WALLS_DOWN = 255;

// One building or tree of the village, in the fixed layout order (buildings first).
struct Site {
    // Written when the site is placed.
    std::string kind;          // "house", "barn", "mill", "station" or "tree"
    Vec2 pos;                  // centre on the ground
    double yaw = 0.0;          // heading of the site's local frame
    double scale = 1.0;        // size factor of the kind's dimensions
    int variant = 0;           // look variant 0..3; for trees it also picks the radius
    double radius = 0.0;       // footprint radius for spacing, obstacles and work distances
    double strength = 0.0;     // impact energy the site withstands
    bool built = true;         // false for a ruin or a felled tree
    WallMask sections = 0;     // broken ground-floor sections
    bool roof_lost = false;
    double progress = 1.0;     // repair or rebuild progress 0..1
    double grace = 0.0;        // protection after a completed repair, s

    // Only on the sites the layout gives them: two-storey houses and windmills.
    std::optional<WallMask> upper;  // broken upper-storey sections
    std::optional<int> blades;      // lost windmill blades, bit i = blade i
    std::optional<double> spin;     // rotor angle

    // Added when a room is set up.
    double until = 0.0;        // trees: room time when a felled tree grows back (0 = standing)
    int worker = -1;           // slot repairing the site this step
    double quiet = 0.0;        // dust-settling time after damage, s
    double hold = 0.0;         // earning rooms: hold of repair progress after the last work step
    int blocked = -1;          // earning rooms: car standing in the footprint during a repair
    std::vector<int> hits;     // wear counters by section hit
    Vec2 track;                // (d, lane) of pos; zero for trees
    Vec2 half;                 // half extents of the footprint; zero for trees
    double reach = 0.0;        // bounding radius of the footprint

    // Written at run time.
    int digger = -1;           // excavator bot that claimed the site
    int technician = -1;       // dump-truck bot that claimed the site
    double dig_pause = 0.0;    // s during which excavator bots leave a repaired site alone
    std::optional<int> repair_pay;  // earning rooms: price of the repair just completed

    bool operator==(const Site&) const = default;
};

class Map {
    // The storage behind the read-only class-level fields below.
    static inline std::vector<Vec2> _path;
    static inline std::vector<Vec2> _side;
    static inline std::vector<Site> _original;
    static inline int _buildings = 0;
    static inline Vec2 _junction;
    static inline std::vector<int> _mills;
    static inline std::vector<int> _storeys;

public:
    static constexpr double LENGTH = 763.68;       // track length; road distance wraps here
    static constexpr int N = 600;                  // road samples
    static constexpr double STEP = LENGTH / N;     // track spacing of the samples
    static constexpr double LIMIT = 206.0;         // radius of the playable world
    static constexpr int TOWN = 6;                 // town houses on the side street
    static constexpr double OMEGA = 0.58;          // windmill rotor rate, rad/s
    static constexpr std::array<int, 8> ROADSIDE = {1, 6, 9, 16, 18, 27, 28, 35};
    static constexpr double EXIT_D = 20.0;         // road distance of the side street's junction
    static constexpr double STREET_HALF = 4.18;
    static constexpr double TURN_X = 80.0;         // junction to the turning circle's centre
    static constexpr double TURN_R = 7.0;

    // Per-kind tables, indexed by kind_index.
    static constexpr std::array<std::string_view, 5> KINDS = {"house", "barn", "mill", "station", "tree"};
    static constexpr std::array<double, 5> STRENGTH = {155.0, 95.0, 350.0, 260.0, 32.0};
    static constexpr std::array<double, 5> RADIUS = {4.1, 4.5, 3.94, 5.6, 0.67};
    static constexpr std::array<double, 4> TREE_RADIUS = {0.67, 0.49, 1.15, 0.67};  // by variant
    static constexpr std::array<std::string_view, 5> LABEL = {
        "Дом", "Амбар", "Мельница", "Заправка", "Дерево"};

    // Index of a kind text in KINDS, -1 for an unknown kind.
    static int kind_index(std::string_view kind);
    // The name shown to players for a kind; empty for an unknown kind.
    static std::string_view label(std::string_view kind);

    // Class-level state, filled by the first Map of the process; read-only for everyone.
    static inline const std::vector<Vec2>& path = _path;      // road samples in road order
    static inline const std::vector<Vec2>& side = _side;      // unit right normals at the samples
    static inline const std::vector<Site>& original = _original;  // the laid-out sites
    static inline const int& buildings = _buildings;          // ids below it are buildings
    static inline const Vec2& junction = _junction;           // road point at EXIT_D
    static inline const std::vector<int>& mills = _mills;     // windmill ids in id order
    static inline const std::vector<int>& storeys = _storeys; // two-storey house ids

    // Bakes the road and lays out the town on the first call in the process.
    Map();

    std::vector<Site> sites;  // this instance's own copy of the layout

    // Track coordinates. These read the class-level samples: before the first Map is
    // made they answer zero (at, project, yaw) or false (paved).
    // The point at road distance d (any real), moved lane metres along the right normal.
    static Vec2 at(double d, double lane = 0.0);
    // Heading of the road at d: forward(yaw) points along the direction of travel.
    static double yaw(double d);
    // (d, lane) of a world point: d in [0, LENGTH), lane positive to the right.
    static Vec2 project(Vec2 pos);
    // The point lies on the side street or its turning circle, both grown by extra metres.
    static bool paved(Vec2 p, double extra = 0.0);

protected:
    static void _bake();
    static void _layout();
    // Appends a site to `into` unless it is out of the world, too near the road, a tree on
    // the street, or too close to a site already there.
    static bool _place(std::vector<Site>& into, std::string_view kind, Vec2 p, double rot, double s,
                       int variant, bool up = true);
};

}  // namespace sim
