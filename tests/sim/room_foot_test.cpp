// People on foot: the parachute drop, walking and its walls, floors and stairs, knock-downs,
// thrown bodies and run-overs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "sim/crowd.h"
#include "sim/fleet.h"
#include "sim/map.h"
#include "sim/math.h"
#include "sim/paratrooper.h"
#include "sim/room.h"
#include "sim/section.h"

// Input records in the tables name only the controls they set.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace sim {
namespace {

constexpr double DT = 1.0 / 30.0;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The heading whose forward vector is d.
double heading(Vec2 d) { return math::wrap_angle(math::atan2(-d.x, -d.y)); }

// A site's own x and y axes in world coordinates.
Vec2 axis_x(const Site& h) { return section::world_point(h, {1, 0}) - h.pos; }
Vec2 axis_y(const Site& h) { return section::world_point(h, {0, 1}) - h.pos; }

// Gives each test its own Room and the means to put one person at a chosen place in it. Tests then
// call the room's foot methods directly, or run whole steps where the order of work inside a step
// matters.
class FootTest : public ::testing::Test {
protected:
    // A constant clock keeps the real time of day out of the results.
    FootTest() { room.wall_clock = [] { return 1.7e9; }; }

    // A player of slot 0 standing on the ground at p, unshielded.
    Car& walker(Vec2 p, double floor = 0.0) {
        // Joining by parachute is the way to get a person on foot, so the drop is undone
        // afterwards: height, shield and launch time go to zero, because a person in the air or
        // shielded cannot be knocked down. The result refers to the seat itself, so a second call
        // reuses the same Car and changes what an earlier reference shows.
        JoinSpec spec;
        spec.drop = true;
        room.join(0, spec);
        Car& c = room.cars[0];
        c.z = 0;
        c.shield = c.launch = 0;
        c.foot = c.pos = p;
        c.floor_y = floor;
        return c;
    }

    // A point whose site-grid cells within 20 m hold nothing.
    Vec2 open_ground() const {
        // Tries points 10 m apart and probes nine places around each, 20 m out. Tests that compare
        // exact strides need this, since a wall or tree nearby would shorten or turn the step.
        for (double x = -150; x <= 150; x += 10)
            for (double y = -150; y <= 150; y += 10) {
                bool empty = true;
                for (double dx : {-20.0, 0.0, 20.0})
                    for (double dy : {-20.0, 0.0, 20.0})
                        empty = empty && room._grid.near({x + dx, y + dy}).empty();
                if (empty) return {x, y};
            }
        ADD_FAILURE() << "no open ground";
        return {};
    }

    int site(const std::function<bool(const Site&)>& want) const {
        for (size_t i = 0; i < room.houses.size(); ++i)
            if (want(room.houses[i])) return int(i);
        // ADD_FAILURE marks the test as failed but does not stop it, so a usable index still has
        // to be returned.
        ADD_FAILURE() << "no such site";
        return 0;
    }

    Room room;
};

// A drop starts 9.2 m up, 3 m and 2 m short of the landing point, and sinks at 3.8 m/s. That takes
// 9.2 / 3.8 = 2.42 s, or 73 steps of 1/30 s.
TEST_F(FootTest, APlayerParachutesOntoHisSlotsLandingPoint) {
    const struct {
        int slot;
        Vec2 landing;
    } rows[] = {
        {0, Map::at(0) + Vec2{9.6, 0.65}},
        {1, Map::at(-10, 10)},
        {2, Map::at(-15, -10)},
        {7, Map::at(-40, 10)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.slot);
        JoinSpec spec;
        spec.drop = true;
        // A kind is asked for on purpose: a person who drops in must get the slot's starter
        // instead.
        spec.kind = 7;
        room.join(r.slot, spec);
        Car& c = room.cars[size_t(r.slot)];
        EXPECT_TRUE(c.walk);
        EXPECT_EQ(c.role, "drop");
        EXPECT_TRUE(c.started);
        EXPECT_EQ(c.kind, Room::STARTERS[size_t(r.slot)]) << "a drop skips the garage";
        EXPECT_DOUBLE_EQ(c.height, 1.82);
        EXPECT_DOUBLE_EQ(c.half_width, 0.48);
        EXPECT_DOUBLE_EQ(c.half_length, 0.48);
        EXPECT_DOUBLE_EQ(c.z, 9.2);
        EXPECT_EQ(c.crew, 0);
        EXPECT_EQ(c.dest, r.landing);
        EXPECT_EQ(c.foot, (r.landing + Vec2{-3, -2}));

        Inputs inputs{};
        inputs[size_t(r.slot)] = Input{};
        int steps = 0;
        // The limit of 200 steps ends the test if the person never reaches the ground.
        while (c.z > 0 && steps < 200) {
            room.step(DT, inputs);
            ++steps;
            // The glide runs straight down onto the landing point.
            const Vec2 glide = r.landing + Vec2{-3, -2} * (c.z / 9.2);
            ASSERT_NEAR((c.foot - glide).length(), 0.0, 1e-9);
            ASSERT_EQ(c.pos, c.foot);
        }
        EXPECT_NEAR(steps * DT, 9.2 / 3.8, DT);
        EXPECT_EQ(c.foot, r.landing);
        // Shield and launch time have their full 3 s and 15 s at touchdown, not at the jump; the
        // tolerance allows for one step already taken off.
        EXPECT_NEAR(c.shield, 3.0, DT + 1e-9);
        EXPECT_NEAR(c.launch, 15.0, DT + 1e-9);
        room.step(DT, inputs);
        EXPECT_NE(std::find(room._people.begin(), room._people.end(), &c), room._people.end());
    }

    // A record with a street of its own lands there.
    Car& c = room.cars[3];
    // The street takes the place of the slot's own landing point, and the approach offset of (-3,
    // -2) is added to it in the same way.
    c.street = Vec2{12, -30};
    room._drop(c);
    EXPECT_EQ(c.foot, (Vec2{12, -30} + Vec2{-3, -2}));
}

TEST_F(FootTest, SoldiersAreDroppedBesideTheirSitesAtCreation) {
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        // No step has run yet, so these are the values the Room was built with. Height and first
        // reload grow with k, from 7.8 m and 1.0 s to 10.0 m and 3.15 s, so the six neither land
        // nor fire together.
        const Car& c = room.cars[size_t(36 + k)];
        EXPECT_TRUE(c.walk);
        EXPECT_TRUE(c.bot);
        EXPECT_EQ(c.role, "drop");
        EXPECT_EQ(c.task, crowd::LANDING[k]);
        EXPECT_DOUBLE_EQ(c.z, 7.8 + 0.44 * k);
        EXPECT_DOUBLE_EQ(c.ai_reload, 1.0 + 0.43 * k);
        EXPECT_EQ(c.mode, k % 2);
        EXPECT_EQ(c.foot, (c.dest + Vec2{-3, -2}));
        EXPECT_FALSE(c.trooper) << "the soldiers of a plain room are no troopers";
    }
}

TEST_F(FootTest, StridesAimsAndModes) {
    const Vec2 at = open_ground();
    // A walker covers 7.2 m/s / 30 = 0.24 m a step. On a diagonal each axis gets 0.24 / sqrt(2),
    // about 0.17 m, so the length stays the same.
    const double s = 7.2 * DT;
    const double d = s / std::sqrt(2.0);
    // Heading 0 looks along -y and angles grow toward -x, so an aim of PI / 2 in local view walks
    // to -x and has its right hand at -y. Outside local view gas and steer follow the world's
    // axes, and an aim only turns the person. An aim beyond half a turn, such as 99 or 3.2, counts
    // as none and the old facing stays.
    const struct {
        const char* what;
        Input in;
        std::function<void(Car&)> setup;
        Vec2 move;
        double look;
        double pitch = 0.0;
        int mode = 0;
    } rows[] = {
        {"gas", {.gas = true}, nullptr, {0, -s}, 0.0},
        {"brake", {.brake = true}, nullptr, {0, s}, -math::PI},
        {"diagonal is not faster", {.steer = 1, .gas = true}, nullptr, {d, -d}, -math::PI / 4},
        {"steer is clamped", {.steer = 3}, nullptr, {s, 0}, -math::PI / 2},
        {"no number steers nowhere", {.steer = NaN, .gas = true}, nullptr, {0, -s}, 0.0},
        {"standing keeps the facing", {}, [](Car& c) { c.look = 0.5; }, {0, 0}, 0.5},
        {"no aim keeps the facing", {.aim = 99}, [](Car& c) { c.look = 0.5; }, {0, 0}, 0.5},
        {"an aim outside the view faces it after the stride", {.gas = true, .aim = 1.0}, nullptr, {0, -s}, 1.0},
        {"local view walks toward the aim", {.gas = true, .manual = true, .aim = math::PI / 2}, nullptr, {-s, 0}, math::PI / 2},
        {"local view steers to the aim's right", {.steer = 1, .manual = true, .aim = math::PI / 2}, nullptr, {0, -s}, math::PI / 2},
        {"local view past half a turn is no aim", {.gas = true, .manual = true, .aim = 3.2}, [](Car& c) { c.look = 0.5; }, {-s * std::sin(0.5), -s * std::cos(0.5)}, 0.5},
        {"pitch in local view", {.manual = true, .pitch = 0.4}, nullptr, {0, 0}, 0.0, 0.4},
        {"pitch is clamped", {.manual = true, .pitch = -3}, nullptr, {0, 0}, 0.0, -1.15},
        {"pitch that is no number", {.manual = true, .pitch = NaN}, [](Car& c) { c.pitch = 1; }, {0, 0}, 0.0, 0.0},
        {"pitch outside the view", {.pitch = 0.4}, nullptr, {0, 0}, 0.0, 0.0},
        {"mode is clamped", {.mode = 7}, nullptr, {0, 0}, 0.0, 0.0, 1},
        {"mode absent keeps it", {}, [](Car& c) { c.mode = 1; }, {0, 0}, 0.0, 0.0, 1},
        {"a fast trooper", {.gas = true}, [](Car& c) { paratrooper::begin(c, {0, 0, 3, 0}); }, {0, -9.4 * DT}, 0.0},
        {"a trooper faces his shot", {.steer = 1}, [](Car& c) { c.trooper = true; c.face_time = 0.3; c.look = 2.0; }, {s, 0}, 2.0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Car& c = walker(at);
        c.volley = 2;
        if (r.setup) r.setup(c);
        // Read after the setup, so that a mode the row itself put there does not count as a change
        // and the burst of 2 is kept.
        const int mode = c.mode;
        room._soldier(c, r.in, DT);
        EXPECT_NEAR(c.foot.x - at.x, r.move.x, 1e-12);
        EXPECT_NEAR(c.foot.y - at.y, r.move.y, 1e-12);
        EXPECT_NEAR(c.look, r.look, 1e-12);
        EXPECT_EQ(c.yaw, c.look);
        EXPECT_EQ(c.pos, c.foot);
        EXPECT_DOUBLE_EQ(c.pitch, r.pitch);
        EXPECT_EQ(c.mode, r.mode);
        EXPECT_EQ(c.volley, r.mode == mode ? 2 : 0) << "a change of mode restarts the burst";
    }
}

TEST_F(FootTest, WalkabilityQueries) {
    // An intact single-storey house is needed: its walls must still block, and the rows that break
    // or ruin it must be what opens the way.
    const int house = site([](const Site& h) { return h.kind == "house" && h.built && !h.upper; });
    const int tree = site([](const Site& h) { return h.kind == "tree" && h.built; });
    const Site& H = room.houses[size_t(house)];
    const Site& T = room.houses[size_t(tree)];
    const Vec2 out_y = section::world_point(H, {0, H.half.y + 1.0});  // before the door
    const Vec2 in_y = section::world_point(H, {0, H.half.y - 1.0});
    const Vec2 out_x = section::world_point(H, {H.half.x + 1.0, 0});  // before an end wall
    const Vec2 in_x = section::world_point(H, {H.half.x - 1.0, 0});
    // A point just inside the world's edge with no site near it.
    Vec2 edge;
    // Walks round the rim in steps of about one degree, 0.1 m inside the limit. The zero vector
    // stands for nothing found yet, which the assertion below relies on.
    for (int i = 0; i < 360 && edge == Vec2{}; ++i) {
        const Vec2 p = Vec2{math::cos(i * 0.0174), math::sin(i * 0.0174)} * (Map::LIMIT - 0.1);
        if (room._grid.near(p).empty() && room._grid.near(p * 0.99).empty()) edge = p;
    }
    ASSERT_NE(edge, Vec2{});
    // Height matters as well as place: the door lets a person through at 0.5 m but is wall at 2.8
    // m. The two tree rows sit on either side of the distance a body keeps, blocked at 0.27 m from
    // the trunk and free at 0.29 m. A target that is no number must be refused, although
    // comparisons with it are false.
    const struct {
        const char* what;
        std::function<void(Site&)> setup;
        Vec2 from, to;
        double height;
        bool clear;
    } rows[] = {
        {"through the door", nullptr, out_y, in_y, 0.5, true},
        {"above the door", nullptr, out_y, in_y, 2.8, false},
        {"into an end wall", nullptr, out_x, in_x, 0.5, false},
        {"through a broken end wall", [](Site& h) { h.sections = 0xff; }, out_x, in_x, 0.5, true},
        {"through a ruin", [](Site& h) { h.built = false; }, out_x, in_x, 0.5, true},
        {"to the world's edge", nullptr, edge * 0.99, edge, 0.5, true},
        {"past the world's edge", nullptr, edge, edge * 1.001, 0.5, false},
        {"to no number", nullptr, edge, Vec2{NaN, 0}, 0.5, false},
        {"into a tree", nullptr, T.pos + Vec2{T.radius + 1.0, 0}, T.pos + Vec2{T.radius + 0.27, 0}, 0.5, false},
        {"beside a tree", nullptr, T.pos + Vec2{T.radius + 1.0, 0}, T.pos + Vec2{T.radius + 0.29, 0}, 0.5, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // The whole site is copied and put back, since the next rows expect the same house
        // undamaged.
        Site saved = room.houses[size_t(house)];
        if (r.setup) r.setup(room.houses[size_t(house)]);
        EXPECT_EQ(room._foot_clear(r.from, r.to, r.height), r.clear);
        room.houses[size_t(house)] = saved;
    }
}

TEST_F(FootTest, AWallStopsAWalkerAndAnAngledStepSlidesAlongIt) {
    const int id = site([](const Site& h) { return h.kind == "house" && h.built && !h.upper; });
    const Site& h = room.houses[size_t(id)];
    const Vec2 ax = axis_x(h), ay = axis_y(h);
    // Twenty steps of 0.24 m make 4.8 m. At 45 degrees 3.39 m of that runs along the wall, and the
    // angled row demands at least 2.88 m, so a walker who merely sticks to the wall fails.
    const struct {
        const char* what;
        Vec2 dir;
        double min_slide;
    } rows[] = {
        {"straight at it", -ax, 0.0},
        {"at an angle", (ay - ax) * (1 / std::sqrt(2.0)), 20 * 7.2 * DT * 0.6},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Car& c = walker(section::world_point(h, {h.half.x + 0.6, -1.5}));
        for (int i = 0; i < 20; ++i) {
            room._soldier(c, {.gas = true, .manual = true, .aim = heading(r.dir)}, DT);
            const Vec2 q = section::local_point(h, c.foot);
            ASSERT_GT(q.x, h.half.x + 0.28) << "never into the wall, step " << i;
        }
        const Vec2 q = section::local_point(h, c.foot);
        // Walking straight in, one full step fits: 0.6 - 0.24 = 0.36 m from the wall. A second
        // would end at 0.12 m, inside the 0.28 m a body keeps.
        EXPECT_NEAR(q.x, h.half.x + 0.36, 0.25) << "stands at the wall";
        if (r.min_slide > 0)
            EXPECT_GT(q.y + 1.5, r.min_slide) << "kept moving along the wall";
        else
            EXPECT_NEAR(q.y, -1.5, 1e-9);
    }
}

TEST_F(FootTest, FloorsStairsAndFalls) {
    ASSERT_FALSE(Map::storeys.empty());
    // The house comes from the map's own list of storeyed ones, and its stair must be whole for
    // the heights below to hold.
    const int id = Map::storeys.front();
    Site& h = room.houses[size_t(id)];
    ASSERT_TRUE(section::upstairs(h));
    const auto world = [&](double x, double y) { return section::world_point(h, {x, y}); };
    const double top = section::WALL_HEIGHT, run = section::RUN;
    ASSERT_GT(h.half.y, run + 0.7) << "room for the walk below and above the stair";
    const Vec2 upper = world(0.6 * h.half.x, -0.8 * h.half.y);  // beside the stair well
    // The stair climbs evenly from local y = run at the ground to y = -run at the top, so the
    // height is top * (run - y) / (2 * run), and y = 0 gives half. Off the stair the present
    // height decides: from 2.92 m a person is taken up to the upper floor, from 2.90 m he belongs
    // to the ground below.
    const struct {
        const char* what;
        Vec2 p;
        double y, want;
    } heights[] = {
        {"stair foot", world(0, run - 0.01), 0, top * 0.01 / (2 * run)},
        {"stair middle", world(0, 0), 0, top / 2},
        {"stair middle from upstairs", world(0, 0), top, top / 2},
        {"stair head", world(0, -run + 0.01), top, top * (2 * run - 0.01) / (2 * run)},
        {"upper floor", upper, top, top},
        {"ground floor beneath it", upper, 0, 0},
        {"just above the snap", upper, 2.92, top},
        {"just below the snap", upper, 2.90, 0},
        {"outside the footprint", world(h.half.x + 0.2, 0), top, 0},
    };
    for (const auto& r : heights) EXPECT_NEAR(room._support_height(r.p, r.y), r.want, 1e-12) << r.what;

    // Up the stair and on to the upper floor in small rises, and back down without a fall.
    const Vec2 up = -axis_y(h);
    Car& c = walker(world(0, run + 0.3));
    double last = 0;
    for (int i = 0; i < 40; ++i) {
        room._soldier(c, {.gas = true, .manual = true, .aim = heading(up)}, DT);
        // A climb has to come in small rises. A jump from ground to upper floor in one step would
        // mean that the stair was skipped.
        ASSERT_LE(std::fabs(c.floor_y - last), 0.37);
        last = c.floor_y;
    }
    EXPECT_LT(section::local_point(h, c.foot).y, -run);
    EXPECT_DOUBLE_EQ(c.floor_y, top);
    // With the aim still up the stair, brake walks him backwards down it. The fall speed has to
    // stay zero, so the descent follows the slope and does not drop from one height to the next.
    for (int i = 0; i < 40; ++i) {
        room._soldier(c, {.brake = true, .manual = true, .aim = heading(up)}, DT);
        ASSERT_EQ(c.fall_speed, 0.0);
    }
    EXPECT_DOUBLE_EQ(c.floor_y, 0.0);

    // Upstairs when the storey comes down: a fall at growing speed.
    Car& f = walker(upper, top);
    // With the storey gone nothing holds him at the top, and the support beneath him becomes the
    // ground.
    h.upper = WALLS_DOWN;
    std::vector<double> floors{f.floor_y};
    while (f.floor_y > 0 && floors.size() < 100) {
        room._soldier(f, {}, DT);
        floors.push_back(f.floor_y);
    }
    ASSERT_GE(floors.size(), 4u);
    EXPECT_EQ(floors.back(), 0.0);
    // The last drop is left out because the ground cuts it short; the others must each be longer
    // than the one before.
    for (size_t i = 2; i + 1 < floors.size(); ++i)
        EXPECT_GT(floors[i - 1] - floors[i], floors[i - 2] - floors[i - 1]) << i;
    // Speed grows before the person moves, so even the first step falls: 19.6 / 30 = 0.653 m/s,
    // times 1/30 s is about 0.022 m.
    EXPECT_NEAR(floors[0] - floors[1], 19.6 * DT * DT, 1e-12);
}

TEST_F(FootTest, AVehicleThrowsAPersonByItsSpeedMassAndWhereItStruck) {
    // The throw is scaled by mass / (mass + 0.21), which gives 1 / 1.21, 3 / 3.21 and 0.2 / 0.41.
    // The upward speed and airtime are bounded after scaling, to 4.6..12 and 0.5..1.2, hence the
    // plain numbers in the last two rows. The limits of 15 along and 8 sideways come before it.
    // Near the centre line the slot's parity picks the side; further out the side that was struck
    // does, even against the parity.
    const struct {
        const char* what;
        int slot;
        double mass, speed, half_width, offset;
        double along, side, w, airtime;
    } rows[] = {
        // Dead centre at 20 m/s: 12.40 along, 5.95 to the side of the slot's parity, 9.92 up.
        {"centre, odd slot", 37, 1.0, 20, 1.0, 0.0, 15 / 1.21, 7.2 / 1.21, 12 / 1.21, 1.2 / 1.21},
        {"centre, even slot", 36, 1.0, 20, 1.0, 0.0, 15 / 1.21, -7.2 / 1.21, 12 / 1.21, 1.2 / 1.21},
        {"nearly centre", 36, 1.0, 20, 1.0, 0.019, 15 / 1.21, -7.2 / 1.21, (12 - 1.6 * 0.019) / 1.21, (1.2 - 0.16 * 0.019) / 1.21},
        {"right half", 36, 1.0, 20, 1.0, 0.5, 12.7 / 1.21, 7.2 / 1.21, 11.2 / 1.21, 1.12 / 1.21},
        {"left edge", 37, 1.0, 20, 1.0, -2.0, 10.2 / 1.21, -7.2 / 1.21, 10.4 / 1.21, 1.04 / 1.21},
        {"slow and heavy", 36, 3.0, 6, 1.4, 0.0, 4.56 * 3 / 3.21, -4.12 * 3 / 3.21, 7.24 * 3 / 3.21, 0.724 * 3 / 3.21},
        {"very fast", 37, 3.0, 60, 1.4, 0.0, 15 * 3 / 3.21, 8 * 3 / 3.21, 12, 1.2},
        {"light and slow", 37, 0.2, 6, 1.0, 0.0, 4.56 * 0.2 / 0.41, 4.12 * 0.2 / 0.41, 4.6, 0.5},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Car v;
        v.mass = r.mass;
        v.half_width = r.half_width;
        v.pos = {50, 50};
        v.vel = {r.speed, 0};  // along +x, whose right is +y
        Car p;
        p.slot = r.slot;
        p.walk = true;
        // One metre ahead of the car's centre and offset to its right. The left edge row lies at
        // -2.0, twice the half width, and is treated as a hit on the very edge.
        p.foot = p.pos = v.pos + Vec2{1.0, r.offset};
        room._down(p, &v);
        EXPECT_DOUBLE_EQ(p.out, 5.0);
        EXPECT_TRUE(p.launched);
        EXPECT_NEAR(p.vel.x, r.along, 1e-9);
        EXPECT_NEAR(p.vel.y, r.side, 1e-9);
        EXPECT_NEAR(p.w, r.w, 1e-9);
        EXPECT_NEAR(p.airtime, r.airtime, 1e-9);
        EXPECT_NEAR(p.v, p.vel.length(), 1e-12);
        // The body must look the way it flies. A zero cross product alone would also accept the
        // opposite direction, so the dot product has to be positive too.
        const Vec2 f = Room::forward(p.look);
        EXPECT_NEAR(f.cross(p.vel), 0.0, 1e-9);
        EXPECT_GT(f.dot(p.vel), 0.0);
    }

    // Who cannot be knocked down, and a fall without a vehicle.
    const struct {
        const char* what;
        std::function<void(Car&)> setup;
        bool falls;
    } who[] = {
        {"standing", nullptr, true},
        {"already down", [](Car& c) { c.out = 2.0; }, false},
        {"shielded", [](Car& c) { c.shield = 0.1; }, false},
        {"in the air", [](Car& c) { c.z = 0.5; }, false},
        {"in a vehicle", [](Car& c) { c.walk = false; }, false},
    };
    for (const auto& r : who) {
        SCOPED_TRACE(r.what);
        Car p;
        p.walk = true;
        p.vel = {1, 1};
        if (r.setup) r.setup(p);
        // Taken after the setup, so a refused fall can be seen to leave a running count of 2.0
        // alone. A fall without a vehicle stops the person where he stands and throws nobody.
        const double out = p.out;
        room._down(p);
        EXPECT_DOUBLE_EQ(p.out, r.falls ? 5.0 : out);
        EXPECT_EQ(p.vel, (r.falls ? Vec2{} : Vec2{1, 1}));
        EXPECT_FALSE(p.launched);
    }
}

TEST_F(FootTest, AThrownBodyBouncesSlidesAndReboundsFromWalls) {
    const Vec2 open = open_ground();
    const int id = site([](const Site& h) { return h.kind == "house" && h.built && !h.upper; });
    const Site& h = room.houses[size_t(id)];
    const Vec2 wall = section::world_point(h, {h.half.x + 0.4, 0});
    const Vec2 into = -axis_x(h);
    // One step of 1/30 s per row. Gravity of 20 m/s2 acts first, so the landing rows add 20 * DT
    // back to touch down at exactly 5 and 2 m/s: the harder one bounces at 1.6 and keeps 0.59 of
    // its speed, the softer one slides. Sliding loses 13 / 30 = 0.433 m/s a step, so 0.2 comes to
    // rest at once. A wall turns the motion back at 0.28 of its speed, holds the rise to 2 and
    // leaves the body where it was.
    const struct {
        const char* what;
        Vec2 at, vel;
        double z, w;
        Vec2 want_vel;
        double want_z, want_w;
        bool moved;
    } rows[] = {
        {"landing hard bounces", open, {5, 0}, 0.01, -5 + 20 * DT, {5 * 0.59, 0}, 0, 1.6, true},
        {"landing softly slides", open, {5, 0}, 0.01, -2 + 20 * DT, {5 - 13 * DT, 0}, 0, 0, true},
        {"sliding slows to rest", open, {0.2, 0}, 0, 0, {0, 0}, 0, 0, false},
        {"at rest nothing moves", open, {0, 0}, 0, 0, {0, 0}, 0, 0, false},
        {"in flight", open, {3, 4}, 2, 1, {3, 4}, 2 + (1 - 20 * DT) * DT, 1 - 20 * DT, true},
        {"into a wall rebounds", wall, into * 6, 1.0, 5, into * (-6 * 0.28), 1.0 + (5 - 20 * DT) * DT, 2, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Car p;
        p.walk = true;
        p.out = 3;
        p.foot = p.pos = r.at;
        p.vel = r.vel;
        p.z = r.z;
        p.w = r.w;
        room._tumble(p, DT);
        EXPECT_NEAR(p.vel.x, r.want_vel.x, 1e-9);
        EXPECT_NEAR(p.vel.y, r.want_vel.y, 1e-9);
        EXPECT_NEAR(p.z, r.want_z, 1e-9);
        EXPECT_NEAR(p.w, r.want_w, 1e-9);
        EXPECT_EQ(p.foot != r.at, r.moved);
        EXPECT_EQ(p.pos, p.foot);
        EXPECT_NEAR(p.v, p.vel.length(), 1e-12);
    }
}

TEST_F(FootTest, AKnockedDownPersonTumblesToRestAndParachutesInAgain) {
    const Vec2 open = open_ground();
    Car& c = walker(open);
    Car v;
    // A centred hit at 20 m/s by a mass of 1, with the person 1 m ahead of the car; slot 0 is
    // even, so he goes toward -y.
    v.mass = 1.0;
    v.half_width = 1.0;
    v.pos = open - Vec2{1, 0};
    v.vel = {20, 0};
    room._down(c, &v);
    double top = 0;
    int steps = 0;
    Vec2 rest;
    while (c.out > 0 && steps < 400) {
        // Noted before each step, because the step that ends the five seconds also moves him to
        // the start of a new drop.
        rest = c.foot;
        ASSERT_GE(c.z, 0.0);
        top = std::max(top, c.z);
        room._soldier(c, {.gas = true, .fire = true}, DT);
        ++steps;
    }
    EXPECT_NEAR(steps, 150, 1) << "five seconds down";
    // Height of a throw is w * w / (2 * 20), here 9.92 * 9.92 / 40 = 2.46 m; the tolerance covers
    // the error of stepping at 1/30 s.
    EXPECT_NEAR(top, 9.92 * 9.92 / 40, 0.2) << "thrown up at 9.92 m/s";
    // Thrown along the car's motion and to the side of the even slot, then at rest.
    EXPECT_GT(rest.x - open.x, 12.0);
    EXPECT_LT(rest.y - open.y, -5.0);
    EXPECT_EQ(c.out, 0.0);
    EXPECT_DOUBLE_EQ(c.z, 9.2) << "in the air again";
    EXPECT_FALSE(c.launched);
    EXPECT_EQ(c.foot, (Map::at(0) + Vec2{9.6, 0.65} + Vec2{-3, -2}));
}

TEST_F(FootTest, TheStepRunsOverPeopleOnlyWhenFastLowAndInside) {
    const struct {
        const char* what;
        double speed;
        std::function<void(Car& person, Car& car)> setup;
        bool down;
    } rows[] = {
        {"fast", 20, nullptr, true},
        {"slow", 3, nullptr, false},
        {"shielded", 20, [](Car& p, Car&) { p.shield = 1; }, false},
        {"car high above", 20, [](Car&, Car& v) { v.z = 3.0; }, false},
        {"person upstairs", 20, [](Car& p, Car&) { p.floor_y = 3.3; }, false},
        {"beside the car", 20, [](Car& p, Car& v) { p.foot += Room::right(Room::forward(v.yaw)) * (v.half_width + 0.8); }, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // A new Room for each row keeps the moved car and the knocked-down person out of the next
        // one.
        Room fresh;
        Car& v = fresh.cars[12];
        Car& p = fresh.cars[36];
        const Vec2 f = Room::forward(v.yaw);
        v.vel = f * r.speed;
        p.z = 0;
        p.shield = p.launch = 0;
        // Put 1.5 m ahead of the car's centre and under its body, so that the hit depends on
        // speed, shield and height. A row that shifts the foot has pos copied again below, as the
        // two must agree.
        p.foot = p.pos = v.pos + f * 1.5;
        if (r.setup) r.setup(p, v);
        p.pos = p.foot;
        // A whole step is run, with no direct call to _down, because finding the hit is what is
        // tested here.
        fresh.step(DT, {});
        EXPECT_EQ(p.out > 0, r.down);
        EXPECT_EQ(p.launched, r.down);
    }
}

TEST_F(FootTest, AWalkerGetsIntoACarAndOutAgain) {
    JoinSpec on_foot;
    on_foot.drop = true;
    JoinSpec car;
    car.kind = 7;
    Inputs inputs{};
    inputs[0] = Input{};

    room.join(0, on_foot);
    // Copied as a number: the next join fills the same seat, and a reference would show the new
    // serial.
    const int first = room.cars[0].serial;
    // Three seconds, enough for the 2.42 s of the drop.
    for (int i = 0; i < 90; ++i) room.step(DT, inputs);
    ASSERT_TRUE(room.cars[0].walk);
    ASSERT_EQ(room.cars[0].z, 0.0);
    inputs[0] = Input{.gas = true};
    for (int i = 0; i < 10; ++i) room.step(DT, inputs);
    EXPECT_NE(room.cars[0].foot, room.cars[0].dest) << "walked";

    // Into a car: the person ends, a car of the garage's kind stands on the grid.
    room.join(0, car);
    const Car& c = room.cars[0];
    EXPECT_FALSE(c.walk);
    EXPECT_EQ(c.kind, 7);
    EXPECT_EQ(c.role, "driver");
    EXPECT_GT(c.serial, first);
    EXPECT_NEAR((c.pos - Map::at(0)).length(), 0.0, 1e-9);
    EXPECT_EQ(c.height, fleet::get_car(7).height);
    room.step(DT, inputs);
    // The list of people must have let go of this seat after a step; a stale entry would have the
    // car handled as a walker too.
    EXPECT_EQ(std::find(room._people.begin(), room._people.end(), &room.cars[0]), room._people.end());
    EXPECT_FALSE(room.cars[0].walk);

    // Out again by parachute, and finally leaving the room parks the seat.
    room.join(0, on_foot);
    EXPECT_TRUE(room.cars[0].walk);
    EXPECT_DOUBLE_EQ(room.cars[0].z, 9.2);
    room.leave(0);
    EXPECT_FALSE(room.cars[0].walk);
    EXPECT_TRUE(room.cars[0].park);
}

TEST(FootReplay, TwoRoomsWithWalkersStayIdentical) {
    Room a, b;
    // Both rooms need the same seed as well as the same clock and inputs, or their digests could
    // differ for reasons that have nothing to do with walking.
    a.scatter_seed = b.scatter_seed = 9;
    JoinSpec spec;
    spec.drop = true;
    for (Room* r : {&a, &b}) {
        r->wall_clock = [] { return 1.8e9; };
        r->join(0, spec);
        r->join(3, spec);
    }
    Inputs inputs{};
    for (int i = 0; i < 3000; ++i) {
        for (int s : {0, 3}) {
            Input in;
            // The pattern depends on the step and slot alone. Gas is held for two of every three
            // stretches of 40 steps, steer runs through -1 to 1 in halves, and the mode changes
            // every 300 steps. Slot 0 uses local view with a turning aim, slot 3 world directions
            // with none.
            in.gas = (i / 40 + s) % 3 != 0;
            in.steer = double((i / 25 + s) % 5 - 2) / 2.0;
            in.manual = s == 0;
            in.aim = s == 0 ? double(i % 628) / 100.0 - 3.14 : 99.0;
            in.mode = (i / 300) % 2;
            inputs[size_t(s)] = in;
        }
        a.step(DT, inputs);
        b.step(DT, inputs);
        // Compared after each step, so a failure names the first step at which the rooms part.
        ASSERT_EQ(room_digest(a), room_digest(b)) << i;
    }
    // Without this, two rooms of people standing still would pass as well.
    EXPECT_NE(a.cars[0].foot, a.cars[0].dest) << "the walkers moved";
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

TEST(FootInput, HostileInputsLeaveWalkersSound) {
    Room room;
    room.wall_clock = [] { return 1.8e9; };
    JoinSpec spec;
    spec.drop = true;
    for (int s = 0; s < 4; ++s) room.join(s, spec);
    // Ordinary values are mixed with huge ones, infinity and NaN; 3.1426 lies just past half a
    // turn on either side.
    const double reals[] = {0.0, -1.0, 0.5, 3.1426, -3.1426, 1e300, -1e300, NaN,
                            std::numeric_limits<double>::infinity()};
    uint32_t n = 7;
    auto pick = [&](uint32_t count) {
        // A small generator with a fixed start, so a failing step comes back on each run. Overflow
        // of the unsigned product simply wraps, and the low 8 bits are dropped because they repeat
        // soonest.
        n = n * 1664525u + 1013904223u;
        return (n >> 8) % count;
    };
    Inputs inputs{};
    for (int i = 0; i < 6000; ++i) {
        for (int s = 0; s < 4; ++s) {
            Input in;
            in.steer = reals[pick(9)];
            in.gas = pick(2);
            in.brake = pick(3) == 0;
            in.fire = pick(2);
            in.manual = pick(2);
            in.aim = reals[pick(9)];
            in.pitch = reals[pick(9)];
            // Half of the inputs leave the mode out; the rest ask for -3 to 3, of which only 0 and
            // 1 are modes a person can have.
            if (pick(2)) in.mode = int(pick(7)) - 3;
            inputs[size_t(s)] = in;
        }
        room.step(DT, inputs);
        for (int s = 0; s < 4; ++s) {
            const Car& c = room.cars[size_t(s)];
            SCOPED_TRACE(s);
            ASSERT_TRUE(c.walk);
            ASSERT_TRUE(car_finite(c)) << i;
            ASSERT_EQ(c.pos, c.foot) << i;
            // The range is half open: a heading of exactly PI has to be stored as -PI, so one
            // direction has one value.
            ASSERT_TRUE(c.yaw >= -math::PI && c.yaw < math::PI) << i;
            ASSERT_TRUE(c.pitch >= -1.15 && c.pitch <= 1.15) << i;
            ASSERT_TRUE(c.mode == 0 || c.mode == 1) << i;
            ASSERT_TRUE(c.floor_y >= 0 && c.floor_y <= 3.3) << i;
            ASSERT_LE(c.foot.length(), Map::LIMIT) << i;
        }
    }
}

}  // namespace
}  // namespace sim
