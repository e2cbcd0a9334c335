/*
 * Drives loft::contact with a table of cars above, beside, under and inside building roofs. For
 * each row it builds a fresh Site and Car, derives the car's extent from its direction, and
 * compares the returned normal and depth with the row. Rows whose depth depends on the building's
 * shape hold 0 there, and the loop fills it in before the call.
 */
#include "sim/loft.h"

#include <gtest/gtest.h>

#include "sim/map.h"
#include "sim/room.h"
#include "sim/section.h"

namespace sim {
namespace {

// The half size is computed last because section::half receives the site itself, so the kind has
// to be set first.
Site building(const char* kind, bool roof_lost = false) {
    Site h;
    h.kind = kind;
    h.roof_lost = roof_lost;
    h.half = section::half(h);
    return h;
}

TEST(LoftContact, CarsMeetingRoofs) {
    constexpr double DT = 1.0 / 30.0;
    struct Case {
        const char* what;
        const char* kind;
        bool roof_lost;
        Vec2 local, dir;
        double z, w, height;
        // The order is nx, up, ny, depth. An empty {} is all zeros and stands for no contact.
        loft::Contact expected;
    };
    // A car of 4.4 x 2 m; extent follows from its direction.
    const Case cases[] = {
        {"above the ridge", "house", false, {0, 0}, {0, 1}, 7.7, -1.0, 1.5, {}},
        {"lands, falling", "house", false, {1, 0}, {0, 1}, 7.63, -3.0, 1.5, {0, 1, 0, 0.05}},
        {"roof lost", "house", true, {1, 0}, {0, 1}, 7.63, -3.0, 1.5, {}},
        {"below the wall top", "house", false, {1, 0}, {0, 1}, 1.0, 0.0, 1.5, {}},
        {"beside the roof", "house", false, {-8.0, 0}, {1, 0}, 4.0, 0.0, 1.5, {}},
        {"into a barn's eaves", "barn", false, {-6.5, 0}, {1, 0}, 4.0, 0.0, 1.5, {-1, 0, 0, 0.85}},
        {"deep in a barn's roof", "barn", false, {-4.0, 0}, {1, 0}, 4.0, 0.0, 1.5, {0, 1, 0, 0}},
        {"up under a station's eaves", "station", false, {0, 4.72}, {1, 0}, 1.85, 2.0, 1.5, {0, -1, 0, 0.05}},
        {"pushed off a mill's tower", "mill", false, {4.5, 0}, {0, 1}, 5.0, 0.0, 1.5, {1, 0, 0, 0}},
        {"above a mill's flank", "mill", false, {4.5, 0}, {0, 1}, 6.0, 0.0, 1.5, {}},
        {"lands on a mill's cap", "mill", false, {0, 0}, {0, 1}, 13.5, -2.0, 1.5, {0, 1, 0, 0.05}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Site h = building(c.kind, c.roof_lost);
        Car car;
        car.z = c.z;
        car.w = c.w;
        car.height = c.height;
        car.half_length = 2.2;
        car.half_width = 1.0;
        // Half the car's box along the building's two axes: heading {0, 1} gives {1.0, 2.2},
        // heading {1, 0} gives {2.2, 1.0}.
        const Vec2 extent{std::fabs(c.dir.x) * 2.2 + std::fabs(c.dir.y) * 1.0,
                          std::fabs(c.dir.y) * 2.2 + std::fabs(c.dir.x) * 1.0};
        loft::Contact want = c.expected;
        // Zero depth with up 1 marks a row to compute; landings that state 0.05 are left alone.
        // For the barn at x -4 the inner end is 4.0 - 2.2 = 1.8 m from the middle.
        if (want.up == 1.0 && want.depth == 0.0) {
            // Landing deep in the roof: raised to the roof line over the car's inner end.
            want.depth = section::roof_height(c.kind, h.half, {std::fabs(c.local.x) - extent.x, 0.0}) - c.z;
        }
        // The nx test keeps the mill row that expects no contact out of this. Here 3.869 - 3.5
        // gives 0.369 m.
        if (std::string(c.kind) == "mill" && want.up == 0.0 && want.depth == 0.0 && want.nx != 0.0)
            want.depth = 1.06 * 3.65 - 3.5;  // the tower's radius less the car's nearest point
        const loft::Contact got = loft::contact(h, car, c.local, c.dir, extent, DT);
        EXPECT_EQ(got.nx, want.nx);
        EXPECT_EQ(got.up, want.up);
        EXPECT_EQ(got.ny, want.ny);
        EXPECT_NEAR(got.depth, want.depth, 1e-9);
    }
}

}  // namespace
}  // namespace sim
