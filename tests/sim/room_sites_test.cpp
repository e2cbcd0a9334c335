// Buildings and trees of the room: breaking, cars against walls and roofs, digging, building
// work, felled trees and rebuild blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "sim/bucket.h"
#include "sim/map.h"
#include "sim/math.h"
#include "sim/room.h"
#include "sim/section.h"
#include "standing_car.h"

namespace sim {
namespace {

constexpr double DT = 1.0 / 30.0;
constexpr double PI = math::PI;

// Site ids of the fixed layout used here.
constexpr int STATION = 0;
constexpr int STOREYED = 1;  // a two-storey house
constexpr int MILL = 2;
constexpr int BARN_RUIN = 3;
constexpr int BARN = 4;
constexpr int HOUSE = 5;     // a single-storey house
constexpr int HOUSE_RUIN = 15;
constexpr int TREE = 42;

// A room whose cars are all parked until a test takes one out.
class SitesTest : public ::testing::Test {
protected:
    SitesTest() {
        for (Car& c : room.cars) c.park = true;
        room._bodies.clear();
        room._clock = 100.0;
    }

    // The town as laid out, for a test that tries one room rule after another.
    void fresh_town(bool career = false) {
        room.houses = layout;
        room._ruins = ruins;
        room._replant.clear();
        room._rebuild_blocks.clear();
        room.earning_bots = career;
    }

    Site& site(int id) { return room.houses[size_t(id)]; }

    // Car `slot` standing still at a point in site `id`'s frame, with its forward vector along
    // the local direction `heading` (unit, local axes).
    Car& place(int slot, int id, Vec2 local, Vec2 heading) {
        Car& c = room.cars[size_t(slot)];
        const Site& h = site(id);
        stand_still(c);
        c.gas = c.brake = false;
        c.pos = section::world_point(h, local);
        // forward(yaw) = (-sin yaw, -cos yaw) in world axes.
        const Vec2 f = section::world_point(h, heading) - h.pos;
        c.yaw = math::atan2(-f.x, -f.y);
        return c;
    }

    // A plain test car: 4 m by 2 m, mass 2, with a frame stiff enough to pass every ram on.
    Car& rammer(int id, Vec2 local, Vec2 heading, double speed) {
        Car& c = place(2, id, local, heading);
        c.kind = 8;
        c.builder = false;
        c.bot = false;
        c.mass = 2.0;
        c.frame = 4.0;
        c.nose = c.tail = 4.0;
        c.half_length = 2.0;
        c.half_width = 1.0;
        c.height = 1.5;
        c.mask = 0;
        c.ram_site = -1;
        c.ram_until = 0.0;
        c.vel = Room::forward(c.yaw) * speed;
        return c;
    }

    Car& player_truck(int slot, int id, Vec2 local) {
        Car& c = place(slot, id, local, {0, 1});
        c.bot = false;
        c.reward_id = "r" + std::to_string(slot);
        c.mission = 2;
        c.earned = 0;
        c.jobs_by_site.clear();
        return c;
    }

    void pass(int steps = 1) {
        for (int i = 0; i < steps; ++i) {
            room._clock += DT;
            room._sites(DT);
        }
    }

    Room room;
    const std::vector<Site> layout = room.houses;
    const int ruins = room._ruins;
};

// ---------------------------------------------------------------------------------------------
// Price and duration

TEST_F(SitesTest, RepairPriceAndDurationFollowTheDamage) {
    struct Row {
        const char* what;
        int id;
        void (*harm)(Site&);
        int price;
        double duration;
    };
    const Row rows[] = {
        {"intact house", HOUSE, [](Site&) {}, 5, 1.35},
        {"two sections", HOUSE, [](Site& h) { h.sections = 0b101; }, 15, 2.05},
        {"four sections and the roof", HOUSE, [](Site& h) { h.sections = 0b1111; h.roof_lost = true; }, 30, 3.3},
        {"storey collapsed, roof lost", STOREYED, [](Site& h) { h.upper = 255; h.roof_lost = true; }, 30, 4.14},
        {"two upper sections", STOREYED, [](Site& h) { h.upper = 0b11; }, 11, 1.91},
        {"two blades", MILL, [](Site& h) { h.blades = 0b1001; }, 9, 1.83},
        {"house ruin", HOUSE_RUIN, [](Site&) {}, 35, 4.0},
        {"barn ruin", BARN_RUIN, [](Site&) {}, 35, 3.0},
        {"station ruin", STATION, [](Site& h) { h.built = false; h.sections = 255; }, 35, 5.0},
        {"mill ruin", MILL, [](Site& h) { h.built = false; h.sections = 255; }, 35, 6.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Site h = site(r.id);
        r.harm(h);
        EXPECT_EQ(Room::repair_price(h), r.price);
        EXPECT_NEAR(Room::repair_duration(h), r.duration, 1e-12);
    }
}

// ---------------------------------------------------------------------------------------------
// Breaking

TEST_F(SitesTest, BreakingWalksTheRingFromTheStruckSection) {
    struct Row {
        int panel, count, before, after;
    };
    const Row rows[] = {
        {0, 1, 0, 0b1},
        {0, 2, 0, 0b11},           // 0, then +1 on the ring: 1
        {3, 3, 0, 0b1110},         // 3, then 2 and 1 on either side
        {0, 1, 0b1, 0b11},         // a broken section is passed over
        {6, 2, 0b10000000, 0b11010000},  // 6, then (7 broken) 4 on the other side
        {7, 2, 0, 0b10000001},           // 7, then 0 across the ring's end
        {4, 0, 0, 0},              // nothing asked, nothing broken
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.panel << " x" << r.count);
        Site& h = site(HOUSE);
        h.sections = r.before;
        h.progress = 0.7;
        h.hold = 2.0;
        h.quiet = 0.0;
        room._break_panels(nullptr, HOUSE, r.panel, r.count);
        EXPECT_EQ(h.sections, r.after);
        EXPECT_TRUE(h.built);
        if (r.after != r.before) {
            EXPECT_EQ(h.progress, 0.0);
            EXPECT_EQ(h.hold, 0.0);
            EXPECT_EQ(h.quiet, 0.95);
        }
    }
}

TEST_F(SitesTest, TheFifthBrokenSectionBringsTheBuildingDown) {
    // More asked than remain: the rest break and the building is a ruin.
    for (int count : {1, 10}) {
        SCOPED_TRACE(count);
        fresh_town();
        Site& h = site(STOREYED);
        h.sections = 0b1111;
        room._break_panels(nullptr, STOREYED, 5, count);
        EXPECT_FALSE(h.built);
        EXPECT_EQ(h.sections, WALLS_DOWN);
        EXPECT_EQ(h.upper, WALLS_DOWN);
        EXPECT_TRUE(h.roof_lost);
        EXPECT_EQ(h.quiet, 2.2);
        EXPECT_EQ(h.worker, -1);
        EXPECT_EQ(room._ruins, ruins + 1);
        // A ruin takes no further breaks and is counted once.
        room._break_panels(nullptr, STOREYED, 0, 3);
        EXPECT_EQ(room._ruins, ruins + 1);
    }
}

TEST_F(SitesTest, GraceTheSlabAndBadSectionNumbersBreakNothing) {
    struct Row {
        const char* what;
        int id, panel;
        double grace;
    };
    const Row rows[] = {
        {"grace", HOUSE, 0, 0.5},
        {"the roof's number", HOUSE, section::TOP, 0.0},
        {"a negative section", HOUSE, -1, 0.0},
        {"the slab", STOREYED, section::SLAB, 0.0},
        {"upper section of a single storey", HOUSE, section::UPPER, 0.0},
        {"upper section under grace", STOREYED, section::UPPER + 2, 0.5},
        {"a tree", TREE, 0, 0.0},
        {"a site past the table", int(1000), 0, 0.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh_town();
        if (r.id < int(room.houses.size())) site(r.id).grace = r.grace;
        const std::vector<Site> before = room.houses;
        room._break_panels(nullptr, r.id, r.panel, 2);
        EXPECT_EQ(room.houses, before);
    }
}

TEST_F(SitesTest, FiveBrokenUpperSectionsDropTheStoreyButTheBuildingStands) {
    Site& h = site(STOREYED);
    const int ruins = room._ruins;
    for (int bit : {0, 3, 3, 5, 6}) room._break_panels(nullptr, STOREYED, section::UPPER + bit, 1);
    EXPECT_EQ(h.upper, 0b1101001);
    EXPECT_FALSE(h.roof_lost);
    EXPECT_EQ(h.quiet, 0.95);
    room._break_upper(h, section::UPPER + 7);
    EXPECT_EQ(h.upper, WALLS_DOWN);
    EXPECT_TRUE(h.roof_lost);
    EXPECT_TRUE(h.built);
    EXPECT_EQ(h.sections, 0);
    EXPECT_EQ(h.quiet, 2.2);
    EXPECT_EQ(room._ruins, ruins);
    // A collapsed storey takes no further breaks.
    room._break_upper(h, section::UPPER + 1);
    EXPECT_EQ(h.upper, WALLS_DOWN);
}

TEST_F(SitesTest, RoofsAndBladesGoOnceAndOnlyFromStandingBuildings) {
    Site& barn = site(BARN);
    barn.progress = 0.5;
    room._lose_roof(barn);
    EXPECT_TRUE(barn.roof_lost);
    EXPECT_EQ(barn.quiet, 0.95);
    EXPECT_EQ(barn.progress, 0.0);

    Site& mill = site(MILL);
    room._lose_blade(mill, section::BLADE + 2);
    room._lose_blade(mill, section::BLADE + 4);  // no fifth blade
    room._lose_blade(mill, section::BLADE - 1);
    EXPECT_EQ(mill.blades, 0b100);
    room._lose_roof(mill);
    room._lose_blade(mill, section::BLADE + 0);  // no blades to lose once the cap is gone
    EXPECT_EQ(mill.blades, 0b100);

    Site& ruin = site(HOUSE_RUIN);
    ruin.roof_lost = false;
    room._lose_roof(ruin);
    EXPECT_FALSE(ruin.roof_lost);
    Site& house = site(HOUSE);
    house.grace = 1.0;
    room._lose_roof(house);
    EXPECT_FALSE(house.roof_lost);
    room._lose_blade(house, section::BLADE);
    EXPECT_FALSE(house.blades);
}

// ---------------------------------------------------------------------------------------------
// Rebuild blocks and the demolition's pay

TEST_F(SitesTest, APlayersDemolitionBlocksHisRebuildingThereForAMinute) {
    Car& known = room.cars[3];
    known.bot = false;
    known.reward_id = "player-7";
    known.mission = 3;
    Car& guest = room.cars[4];
    guest.bot = false;
    guest.reward_id = "pilot-12";
    guest.serial = 40;
    Car& bot = room.cars[30];

    site(HOUSE).sections = 0b1111;
    room._break_panels(&known, HOUSE, 4, 1);
    EXPECT_FALSE(site(HOUSE).built);
    EXPECT_EQ(known.earned, 50);  // a demolition job
    EXPECT_NEAR(room.rebuild_wait(known, HOUSE), 60.0, 1e-9);
    EXPECT_EQ(room.rebuild_wait(known, BARN), 0.0);
    EXPECT_EQ(room.rebuild_wait(bot, HOUSE), 0.0);

    // The block is kept by the reward id, so it outlives a rejoin in another slot.
    Car rejoined = known;
    rejoined.slot = 9;
    rejoined.serial = 99;
    room._clock += 20.0;
    EXPECT_NEAR(room.rebuild_wait(rejoined, HOUSE), 40.0, 1e-9);

    // A guest is known only by the record's serial.
    site(BARN).sections = 0b1111;
    room._break_panels(&guest, BARN, 0, 1);
    EXPECT_EQ(room._site_key(guest, BARN), (SiteKey{"#40", BARN}));
    EXPECT_NEAR(room.rebuild_wait(guest, BARN), 60.0, 1e-9);
    Car other_guest = guest;
    other_guest.serial = 41;
    EXPECT_EQ(room.rebuild_wait(other_guest, BARN), 0.0);

    // A new block prunes the expired ones; a bot's demolition sets none.
    room._clock += 50.0;
    site(STATION).sections = 0b1111;
    room._break_panels(&guest, STATION, 0, 1);
    EXPECT_EQ(room._rebuild_blocks.count(room._site_key(known, HOUSE)), 0u);
    EXPECT_EQ(room._rebuild_blocks.size(), 2u);
    site(MILL).sections = 0b1111;
    room._break_panels(&bot, MILL, 0, 1);
    EXPECT_EQ(room._rebuild_blocks.size(), 2u);
    EXPECT_EQ(bot.earned, 0);
}

// ---------------------------------------------------------------------------------------------
// Trees

TEST_F(SitesTest, ATreeFallsWhenTheBlowReachesItsStrength) {
    struct Row {
        double speed;
        bool falls;
        double after;  // the car's speed along its heading afterwards
    };
    const Row rows[] = {
        {8.0, true, 8.0 * 0.82},    // 1/2 * 1 * 64 = 32: down it goes
        {7.9, false, -7.9 * 0.24},  // bounces back
        {1.5, false, 0.0},          // stopped
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.speed);
        Room fresh;
        fresh._clock = 10.0;
        Site& tree = fresh.houses[size_t(TREE)];
        Car& c = fresh.cars[2];
        c.bot = false;
        c.mission = 5;
        c.mass = 1.0;
        c.half_length = 2.0;
        c.half_width = 1.0;
        c.yaw = 0.0;  // forward (0, -1)
        const Vec2 f = Room::forward(c.yaw);
        c.pos = tree.pos - f * (c.half_length + tree.radius - 0.05);
        c.vel = f * r.speed;
        const Vec2 start = c.pos;
        fresh._obstacle(c, tree.pos, tree.radius, TREE);
        EXPECT_EQ(tree.built, !r.falls);
        EXPECT_NEAR(c.vel.dot(f), r.after, 1e-9);
        if (r.falls) {
            EXPECT_EQ(tree.sections, WALLS_DOWN);
            EXPECT_EQ(tree.progress, 0.0);
            EXPECT_NEAR(tree.until, 10.0 + 75.0 + TREE % 10, 1e-12);
            EXPECT_EQ(fresh._replant, std::vector<int>{TREE});
            EXPECT_EQ(c.progress, 1);  // a felled tree for the tree task
            EXPECT_EQ(c.pos, start);
        } else {
            EXPECT_NEAR((c.pos - start).dot(f), -0.05, 1e-9);  // pushed out
            EXPECT_TRUE(fresh._replant.empty());
        }
    }
}

TEST_F(SitesTest, AFelledTreeGrowsBackOnlyWithNobodyNear) {
    Site& tree = site(TREE);
    tree.built = false;
    tree.sections = WALLS_DOWN;
    tree.until = room._clock + 1.0;
    room._replant = {TREE};
    pass();  // not yet
    EXPECT_FALSE(tree.built);

    room._clock = tree.until;
    Car& near = room.cars[5];
    near.pos = tree.pos + Vec2{6.9, 0.0};
    room._index(near);
    room._sites(DT);
    EXPECT_FALSE(tree.built);
    EXPECT_NEAR(tree.until, room._clock + 2.0, 1e-12);

    room._bodies.clear();
    room._clock = tree.until;
    room._sites(DT);
    EXPECT_TRUE(tree.built);
    EXPECT_EQ(tree.sections, 0);
    EXPECT_EQ(tree.progress, 1.0);
    EXPECT_EQ(tree.until, 0.0);
    EXPECT_TRUE(room._replant.empty());
}

// ---------------------------------------------------------------------------------------------
// Building work

TEST_F(SitesTest, OutsideCareerRoomsAnyJobTakesThreeSecondsOfWork) {
    for (const int id : {HOUSE, HOUSE_RUIN}) {
        SCOPED_TRACE(id);
        fresh_town();
        Site& h = site(id);
        if (id == HOUSE) room._break_panels(nullptr, HOUSE, 2, 2);
        const int ruins = room._ruins;
        const bool was_ruin = !h.built;
        Car& c = player_truck(30, id, {h.half.x + 3.0, 0.0});
        int steps = 0;
        while (!section::intact(h) && steps < 200) {
            pass();
            ++steps;
            if (steps == 1) {
                EXPECT_EQ(c.build, id);
            }
        }
        EXPECT_NEAR(steps * DT, Room::BUILD_TIME, DT + 1e-9);
        EXPECT_TRUE(h.built);
        EXPECT_EQ(h.sections, 0);
        EXPECT_FALSE(h.roof_lost);
        EXPECT_EQ(h.grace, 6.0);
        EXPECT_EQ(h.dig_pause, 60.0);  // after a player's job
        EXPECT_EQ(c.build, -1);
        EXPECT_EQ(c.earned, 50);
        EXPECT_EQ(room._ruins, was_ruin ? ruins - 1 : ruins);
    }
}

TEST_F(SitesTest, AJobLeftHalfwayDecaysAndABotWorksOnlyItsTaskSite) {
    Site& h = site(HOUSE);
    room._break_panels(nullptr, HOUSE, 0, 1);
    Car& c = player_truck(30, HOUSE, {h.half.x + 3.0, 0.0});
    pass(45);
    EXPECT_NEAR(h.progress, 0.5, 1e-9);
    c.gas = true;  // drives on
    pass(15);
    EXPECT_NEAR(h.progress, 0.5 - 0.55 * 0.5, 1e-9);
    pass(30);
    EXPECT_EQ(h.progress, 0.0);
    EXPECT_EQ(c.build, -1);

    // A bot builder: only in role "build" and only on its task site.
    c.gas = false;
    c.bot = true;
    c.role = "build";
    c.task = BARN;
    pass();
    EXPECT_EQ(c.build, -1);
    c.task = HOUSE;
    pass();
    EXPECT_EQ(c.build, HOUSE);
    c.role = "dig";
    pass();
    EXPECT_EQ(c.build, -1);
    c.role = "build";
    while (!section::intact(h)) pass();
    EXPECT_EQ(h.dig_pause, 30.0);  // after a bot's job
}

TEST_F(SitesTest, TwoBuildersAtOneSiteCreditTheLowerSlot) {
    for (const bool career : {false, true}) {
        SCOPED_TRACE(career);
        fresh_town(career);
        Site& h = site(BARN);
        room._break_panels(nullptr, BARN, 0, 1);
        h.quiet = 0.0;
        Car& low = player_truck(30, BARN, {h.half.x + 3.0, 0.0});
        Car& high = player_truck(31, BARN, {-h.half.x - 3.0, 0.0});
        pass();
        EXPECT_EQ(low.build, BARN);
        EXPECT_EQ(high.build, career ? -1 : BARN);
        while (!section::intact(h)) pass();
        EXPECT_EQ(low.earned, 50);
        EXPECT_EQ(high.earned, 0);
    }
}

TEST_F(SitesTest, CareerJobsTakeTheirDurationAndHoldHalfDoneWork) {
    room.earning_bots = true;
    Site& h = site(HOUSE_RUIN);
    Car& c = player_truck(30, HOUSE_RUIN, {h.half.x + 3.0, 0.0});
    pass(60);  // two of four seconds
    EXPECT_NEAR(h.progress, 0.5, 1e-9);
    c.gas = true;
    pass(119);  // held for 4 s
    EXPECT_NEAR(h.progress, 0.5, 1e-9);
    pass(61);  // then decaying at 0.09 a second
    EXPECT_NEAR(h.progress, 0.5 - 2 * 0.09, 2 * DT * 0.09);
    c.gas = false;
    const int ruins = room._ruins;
    int steps = 0;
    while (h.progress < 1.0 && steps < 500) {
        pass();
        ++steps;
    }
    EXPECT_NEAR(steps * DT, (1.0 - 0.32) * 4.0, 2 * DT);
    EXPECT_TRUE(h.built);
    EXPECT_EQ(h.repair_pay, 35);
    EXPECT_EQ(room._ruins, ruins - 1);
}

TEST_F(SitesTest, DustSettlesInEveryRoomButHoldsUpWorkOnlyInCareerRooms) {
    for (const bool career : {false, true}) {
        SCOPED_TRACE(career);
        fresh_town(career);
        Site& h = site(HOUSE);
        room._break_panels(nullptr, HOUSE, 0, 1);
        ASSERT_EQ(h.quiet, 0.95);
        Car& c = player_truck(30, HOUSE, {h.half.x + 3.0, 0.0});
        pass();
        EXPECT_EQ(c.build, career ? -1 : HOUSE);
        pass(28);
        EXPECT_EQ(h.quiet, 0.0);  // so the dump-truck bots of any room come back to it
        pass();
        EXPECT_EQ(c.build, HOUSE);
    }
}

TEST_F(SitesTest, ACarStandingInACareerSiteStopsTheWork) {
    room.earning_bots = true;
    Site& h = site(HOUSE);
    room._break_panels(nullptr, HOUSE, 0, 1);
    h.quiet = 0.0;
    Car& worker = player_truck(30, HOUSE, {h.half.x + 3.0, 0.0});
    worker.bot = true;
    worker.role = "build";
    worker.task = HOUSE;
    Car& squatter = rammer(HOUSE, {0.5, 0.5}, {1, 0}, 0.0);
    EXPECT_EQ(room._occupant(h), squatter.slot);
    pass();
    EXPECT_EQ(h.blocked, squatter.slot);
    EXPECT_EQ(worker.build, -1);
    EXPECT_EQ(h.progress, 0.0);
    squatter.pos = section::world_point(h, {0.0, h.half.y + 2.5});
    EXPECT_EQ(room._occupant(h), -1);
    // A bot worker that is itself in the way backs off.
    worker.pos = section::world_point(h, {h.half.x - 0.5, 0.0});
    pass();
    EXPECT_EQ(h.blocked, worker.slot);
    EXPECT_NEAR(worker.reverse_for, 0.92, 1e-12);
}

TEST_F(SitesTest, APlainRoomsRebuiltBuildingPushesOutCarsInsideIt) {
    Site& h = site(HOUSE_RUIN);
    Car& c = player_truck(30, HOUSE_RUIN, {h.half.x + 3.0, 0.0});
    Car& inside = rammer(HOUSE_RUIN, {1.0, -0.5}, {0, 1}, 0.0);
    while (!section::intact(h)) pass();
    const Vec2 q = section::local_point(h, inside.pos);
    EXPECT_NEAR(q.x, h.half.x + inside.half_length + 0.45, 1e-9);
    EXPECT_NEAR(q.y, -0.5, 1e-9);
    EXPECT_EQ(c.build, -1);
}

TEST_F(SitesTest, ACarPastTheWorldsRimIsPutBackOnIt) {
    Car& c = rammer(HOUSE, {0, 0}, {0, 1}, 0.0);
    c.pos = {210.0, 0.0};
    c.vel = {10.0, 3.0};
    pass();
    EXPECT_NEAR(c.pos.x, Map::LIMIT, 1e-9);
    EXPECT_NEAR(c.pos.y, 0.0, 1e-9);
    EXPECT_NEAR(c.vel.x, -3.0, 1e-9);
    EXPECT_NEAR(c.vel.y, 3.0, 1e-9);
}

// ---------------------------------------------------------------------------------------------
// Cars against walls and roofs

TEST_F(SitesTest, ARamBreaksSectionsByItsEnergy) {
    struct Row {
        const char* what;
        double speed;
        bool builder;
        double grace;
        int before;
        int after;
        double bounce;  // the car's speed into the wall afterwards, over its speed before
    };
    const Row rows[] = {
        {"too slow to count", 1.5, false, 0.0, 0, 0, 0.0},
        {"below the first section", 6.0, false, 0.0, 0, 0, -0.24},
        {"one section", 10.0, false, 0.0, 0, 0b1000, -0.24},
        {"two sections", 17.0, false, 0.0, 0, 0b1100, -0.24},
        {"a builder's reinforced front", 12.0, true, 0.0, 0, 0b1100, -0.24},
        {"the same ram on a plain car", 12.0, false, 0.0, 0, 0b1000, -0.24},
        {"under grace", 17.0, false, 1.0, 0, 0, -0.24},
        // 0.645 / (1 - 4 * 0.085) = 0.977 breaks the fifth: the car ploughs on through the ruin
        // with work = 0.31 / 0.977.
        {"the fifth section", 10.0, false, 0.0, 0b110011, WALLS_DOWN, std::sqrt(1 - 0.84 * 0.31 / (0.645161 / 0.66))},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh_town();
        Site& h = site(HOUSE);
        h.sections = r.before;
        h.grace = r.grace;
        Car& c = rammer(HOUSE, {h.half.x + 2.0 + 0.05, 1.0}, {-1, 0}, r.speed);
        c.builder = r.builder;
        const Vec2 n = section::world_point(h, {-1, 0}) - h.pos;  // into the wall
        EXPECT_FALSE(room._shell(c, h, HOUSE, DT));
        EXPECT_EQ(h.sections, r.after);
        EXPECT_NEAR(c.vel.dot(n), r.bounce * r.speed, 1e-3);
        if (r.after != r.before) {
            EXPECT_EQ(c.ram_site, HOUSE);
            EXPECT_NEAR(c.ram_until, room._clock + 0.35, 1e-12);
        }
        if (r.after == WALLS_DOWN) {
            EXPECT_EQ(room._ruins, ruins + 1);
        } else {
            // Moved out of the wall.
            EXPECT_NEAR(section::local_point(h, c.pos).x, h.half.x + 2.0 + 0.11 + 0.003, 1e-9);
        }
    }
}

TEST_F(SitesTest, ARamLockStopsTheSameCarBreakingTheSameSiteAgainAtOnce) {
    Site& h = site(HOUSE);
    Car& c = rammer(HOUSE, {h.half.x + 2.05, 1.0}, {-1, 0}, 10.0);
    room._shell(c, h, HOUSE, DT);
    ASSERT_EQ(h.sections, 0b1000);
    rammer(HOUSE, {h.half.x + 2.05, -1.0}, {-1, 0}, 10.0);
    c.ram_site = HOUSE;
    c.ram_until = room._clock + 0.35;
    room._shell(c, h, HOUSE, DT);
    EXPECT_EQ(h.sections, 0b1000);
    room._clock += 0.36;
    rammer(HOUSE, {h.half.x + 2.05, -1.0}, {-1, 0}, 10.0);
    c.ram_site = HOUSE;
    c.ram_until = room._clock - 0.01;
    room._shell(c, h, HOUSE, DT);
    EXPECT_EQ(h.sections, 0b1100);
}

TEST_F(SitesTest, ACarPassesThroughABrokenHalfOfTheWall) {
    Site& h = site(HOUSE);
    h.sections = 0b1000;
    Car& c = rammer(HOUSE, {h.half.x + 1.9, 1.05}, {-1, 0}, 10.0);
    const Vec2 before = c.vel;
    room._shell(c, h, HOUSE, DT);
    EXPECT_EQ(c.vel, before);
    EXPECT_EQ(h.sections, 0b1000);
}

TEST_F(SitesTest, AnExcavatorAtItsAnchorBreaksASectionEveryStrokeAndTheArmFollows) {
    Site& h = site(HOUSE);
    Car& c = place(33, HOUSE, {h.half.x + 2.5 + 0.05, 0.3}, {-1, 0});
    c.bot = false;
    c.gas = true;
    int strokes = 0;
    double last_phase = 0.0;
    for (int i = 0; i < 30 && h.built; ++i) {
        pass();
        bucket::tick(room, c, DT);
        ASSERT_EQ(c.push, HOUSE);
        ASSERT_TRUE(c.boom);
        EXPECT_EQ(c.boom->mode, bucket::DIG);
        if (c.boom->phase < last_phase) ++strokes;  // a stroke ended
        last_phase = c.boom->phase;
        EXPECT_EQ(c.vel, Vec2{});
        EXPECT_EQ(c.pos, c.push_anchor);
        EXPECT_EQ(section::supports_lost(h.sections), strokes);
    }
    // 30 steps of 1/30 s at half a stroke a second: two sections (one each 0.48 s).
    EXPECT_EQ(section::supports_lost(h.sections), 2);
    EXPECT_GE(h.quiet, 0.9);
    // Letting go of the gas ends the dig.
    c.gas = false;
    pass();
    EXPECT_EQ(c.push, -1);
    EXPECT_EQ(c.push_time, 0.0);
}

TEST_F(SitesTest, AnExcavatorThatBrokeInDigsOnThroughTheGap) {
    struct Row {
        const char* what;
        double edge_left;  // s of its break-in left
        bool digs;
    };
    const Row rows[] = {
        {"just broke in", 1.0, true},
        {"broke in too long ago", -0.01, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh_town();
        Site& h = site(HOUSE);
        h.sections = 0b1000;  // the +x wall's half at y >= 0
        // Nose 0.3 m past the wall line, wholly within the gap.
        Car& c = place(33, HOUSE, {h.half.x + 2.5 - 0.3, 1.8}, {-1, 0});
        c.bot = false;
        c.gas = true;
        c.push = -1;
        c.vel = Room::forward(c.yaw) * 2.0;
        c.edge_id = HOUSE;
        c.edge_until = room._clock + r.edge_left;
        EXPECT_EQ(room._shell(c, h, HOUSE, DT), r.digs);
        EXPECT_EQ(c.push, r.digs ? HOUSE : -1);
        EXPECT_EQ(c.vel.length() == 0.0, r.digs);  // held at its anchor
    }
}

TEST_F(SitesTest, RoofsCarryLightLandingsAndBreakUnderHardOnes) {
    struct Row {
        const char* what;
        int id;
        double sink;
        bool breaks;
        double lift;  // the storey under the roof
    };
    const Row rows[] = {
        {"a barn, softly", BARN, 3.0, false, 0.0},
        {"a barn, hard", BARN, 8.0, true, 0.0},  // 64 >= 95 * 0.34
        {"a station, hard", STATION, 8.0, false, 0.0},  // 64 < 260 * 0.34
        {"a two-storey house, softly", STOREYED, 3.0, false, section::WALL_HEIGHT},
        {"a two-storey house, hard", STOREYED, 8.0, true, section::WALL_HEIGHT},  // 64 >= 155 * 0.34
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh_town();
        Site& h = site(r.id);
        Car& c = rammer(r.id, {0.3, 0.0}, {0, 1}, 0.0);
        const Vec2 extent{c.half_width, c.half_length};
        const double ceiling =
            section::roof_height(h.kind, h.half, {std::max(0.0, 0.3 - extent.x), 0.0});
        c.z = r.lift + ceiling - 0.05;
        c.w = -r.sink;
        room._shell(c, h, r.id, DT);
        EXPECT_EQ(h.roof_lost, r.breaks);
        if (r.breaks) {
            EXPECT_NEAR(c.w, -r.sink * 0.48, 1e-9);
            EXPECT_EQ(c.sway, 1.0);
        } else {
            EXPECT_NEAR(c.z, r.lift + ceiling + 0.004, 1e-9);  // lifted onto it
            EXPECT_EQ(c.w, r.sink > 3.0 ? -0.17 * -r.sink : 0.0);
            // Sliding towards the eaves on its own side.
            EXPECT_GT(section::local_point(h, c.pos + c.vel).x, section::local_point(h, c.pos).x);
        }
    }
}

TEST_F(SitesTest, DrivingIntoTheEavesPushesBackOrTearsTheRoofOff) {
    struct Row {
        double speed;
        bool breaks;
        double after;  // the car's speed along local x afterwards
        double w;
    };
    const Row rows[] = {
        {5.0, false, 0.22 * 5.0, 0.0},  // 25 < 95 * 0.48: thrown back
        // 64 >= 45.6: through the roof, keeping 1 - (0.66 + 0.23 * 45.6 / 64) of its speed,
        // and sinking at least at 1.25 m/s.
        {8.0, true, -8.0 * (1 - (0.66 + 0.23 * 45.6 / 64)), -1.25},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.speed);
        fresh_town();
        Site& h = site(BARN);
        // At 4 m, 0.1 m deep into the eaves' overhang beyond the +x wall, heading in.
        Car& c = rammer(BARN, {h.half.x + 0.45 + 2.0 - 0.1, 0.0}, {-1, 0}, r.speed);
        c.z = 4.0;
        const double before = section::local_point(h, c.pos).x;
        room._shell(c, h, BARN, DT);
        EXPECT_EQ(h.roof_lost, r.breaks);
        const Vec2 v = section::world_point(h, {0, 0});
        const double along = c.vel.dot(section::world_point(h, {1, 0}) - v);
        EXPECT_NEAR(along, r.after, 1e-9);
        EXPECT_NEAR(c.w, r.w, 1e-12);
        if (!r.breaks) {
            EXPECT_NEAR(section::local_point(h, c.pos).x - before, 0.104, 1e-9);
        }
    }
}

TEST_F(SitesTest, ACarDrivingIntoTheUpperStoreyBreaksItOrIsThrownBack) {
    struct Row {
        double speed;
        int upper;
        double after;  // the car's speed along local x afterwards
    };
    const Row rows[] = {
        {6.0, 0b1000, -6.0 * 0.49},  // 36 >= 0.22 * 155
        {5.0, 0, 5.0 * 0.18},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.speed);
        fresh_town();
        Site& h = site(STOREYED);
        // Level with the storey, its nose 0.2 m over the +x wall, y >= 0: upper section 3.
        Car& c = rammer(STOREYED, {h.half.x + 2.0 - 0.2, 0.5}, {-1, 0}, r.speed);
        c.z = 4.0;
        room._shell(c, h, STOREYED, DT);
        EXPECT_EQ(h.upper, r.upper);
        const double along = c.vel.dot(section::world_point(h, {1, 0}) - h.pos);
        EXPECT_NEAR(along, r.after, 1e-9);
    }
}

TEST_F(SitesTest, ADemolitionMarkLastsWhileTheJobCanGoOn) {
    struct Row {
        const char* what;
        void (*change)(Car&, Site&);
        bool kept;
    };
    const Row rows[] = {
        {"at work", [](Car&, Site&) {}, true},
        {"another task", [](Car& c, Site&) { c.mission = 2; }, false},
        {"driven away", [](Car& c, Site& h) { c.pos = h.pos + Vec2{h.radius + 6.5, 0.0}; }, false},
        {"rebuilt meanwhile", [](Car&, Site& h) { h.sections = 0; }, false},
        {"brought down", [](Car&, Site& h) { h.built = false; h.sections = WALLS_DOWN; }, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh_town();
        Site& h = site(HOUSE);
        h.sections = 0b1;
        Car& c = player_truck(30, HOUSE, {h.half.x + 3.0, 0.0});
        c.mission = 3;
        c.demolished = HOUSE;
        r.change(c, h);
        pass();
        EXPECT_EQ(c.demolished, r.kept ? HOUSE : -1);
        // Its own demolition is no building job for the car.
        if (r.kept) {
            EXPECT_EQ(c.build, -1);
        }
    }
}

TEST_F(SitesTest, AFallingCarBreaksAnUpperSectionOrBouncesOffIt) {
    Site& h = site(STOREYED);
    // Over the +x half of the storey, y >= 0: upper section 3.
    Car& c = rammer(STOREYED, {1.5, 1.0}, {0, 1}, 0.0);
    c.z = 3.5;
    c.w = -8.0;  // 1/2 * 2 * 64 >= 0.22 * 155
    room._shell(c, h, STOREYED, DT);
    EXPECT_EQ(h.upper, 0b1000);
    EXPECT_NEAR(c.w, -8.0 * 0.67, 1e-12);

    c.z = 3.35;
    c.w = -2.0;
    room._shell(c, h, STOREYED, DT);
    EXPECT_EQ(h.upper, 0b1000);
    EXPECT_NEAR(c.w, 0.44, 1e-12);
}

TEST_F(SitesTest, AHardDropOntoAWallTopBreaksASection) {
    Site& h = site(HOUSE);
    Car& c = rammer(HOUSE, {h.half.x + 2.05, 1.0}, {-1, 0}, 0.0);
    c.z = 3.1;  // above the wall top one step before
    c.w = -9.0;
    room._shell(c, h, HOUSE, DT);
    EXPECT_EQ(h.sections, 0b1000);
    EXPECT_NEAR(c.w, -9.0 * 0.76, 1e-12);
}

TEST(SitesTransfer, ARamsShareFallsWithLightFramesAndMissingCorners) {
    Car c;
    c.mass = 2.0;
    c.frame = 1.0;
    c.nose = 2.0;
    c.tail = 29.0;
    EXPECT_NEAR(Room::_transfer(c, true), std::sqrt(4.0 / 29.0), 1e-12);
    EXPECT_NEAR(Room::_transfer(c, false), 1.0, 1e-12);
    c.mask = 0b11000000;  // both rear corners broken
    EXPECT_NEAR(Room::_transfer(c, false), 0.6, 1e-12);
    c.mask = 0b00010000;
    EXPECT_NEAR(Room::_transfer(c, true), std::sqrt(4.0 / 29.0) * 0.8, 1e-12);
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

// The whole step: a player's excavator pressing its bucket side against a house digs it down,
// one section a stroke, and its arm strokes along.
TEST(SitesStep, APlayersExcavatorDigsAHouseDownThroughTheRoomStep) {
    Room room;
    room.wall_clock = [] { return 1.8e9; };
    JoinSpec spec;
    spec.kind = 55;
    room.join(0, spec);
    for (Car& other : room.cars) other.park = other.slot != 0;  // the town to itself
    Car& c = room.cars[0];
    ASSERT_EQ(c.kind, 55);
    const Site& h = room.houses[size_t(HOUSE)];
    const Vec2 f = section::world_point(h, {-1, 0}) - h.pos;  // into the +x wall
    c.pos = section::world_point(h, {h.half.x + c.half_length + 0.3, 0.5});
    c.yaw = math::atan2(-f.x, -f.y);
    c.vel = {};
    Inputs inputs{};
    Input gas;
    gas.gas = true;
    inputs[0] = gas;
    const int ruins = room._ruins;
    int steps = 0, strokes = 0;
    double phase = 0.0;
    for (; steps < 300 && h.built; ++steps) {
        room.step(DT, inputs);
        if (c.boom && c.boom->mode == bucket::DIG) {
            strokes += c.boom->phase < phase;
            phase = c.boom->phase;
        }
    }
    ASSERT_FALSE(h.built);
    EXPECT_EQ(room._ruins, ruins + 1);
    // Five sections at 0.48 s each, after a moment to reach the wall; the arm ended a stroke
    // for each of the first four (the fifth brought the house down).
    EXPECT_GE(steps * DT, 5 * 0.48);
    EXPECT_LE(steps * DT, 5 * 0.48 + 1.0);
    EXPECT_EQ(strokes, 4);
}

}  // namespace
}  // namespace sim
