// Build codes of test drives and the two scripted demos.
#include "sim/loaner.h"

#include <gtest/gtest.h>

#include <string>

#include "sim/fleet.h"
#include "sim/map.h"
#include "sim/modules.h"
#include "sim/pods.h"
#include "sim/room.h"
#include "sim/workshop.h"

namespace sim {
namespace {

struct Good {
    const char* code;
    int bay;
    net::Row4 parts;  // engine, tires, frame, driver gear
    int crew;
    net::Row4 tiers;
    net::Row4 ranks;
};

TEST(Loaner, ValidCodesGiveTheirBay) {
    const Good cases[] = {
        {"22,000,1,0,0", 0, {0, 0, 0, 0}, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"12,333,3,223,333", 0, {3, 3, 3, 2}, 2, {2, 2, 3, 0}, {3, 3, 3, 0}},
        {"4,003,4,2222,3333", 0, {0, 0, 3, 2}, 3, {2, 2, 2, 2}, {3, 3, 3, 3}},
        {"24,333,1,3,3", 0, {3, 3, 3, 3}, 0, {3, 0, 0, 0}, {3, 0, 0, 0}},
        {"3,120,2,12,01", 0, {1, 2, 0, 1}, 1, {1, 2, 0, 0}, {0, 1, 0, 0}},
        {"52,333,2,33,33", 1, {3, 3, 3, 3}, 1, {3, 3, 0, 0}, {3, 3, 0, 0}},
        {"55,210,1,3,2", 2, {2, 1, 0, 3}, 0, {3, 0, 0, 0}, {2, 0, 0, 0}},
        // The longest code the rules allow: 18 characters.
        {"10,333,4,2333,3333", 3, {3, 3, 3, 2}, 3, {2, 3, 3, 3}, {3, 3, 3, 3}},
    };
    for (const Good& g : cases) {
        SCOPED_TRACE(g.code);
        auto r = loaner::decode(g.code);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->slot, g.bay);
        EXPECT_EQ(r->coins, 0);
        EXPECT_FALSE(r->owned.has_value());  // every vehicle counts as owned
        const auto b = size_t(g.bay);
        EXPECT_EQ(r->parts[b], g.parts);
        EXPECT_EQ(r->crew[b], g.crew);
        EXPECT_EQ(r->loadouts[b], g.tiers);
        EXPECT_EQ(r->skills[b], g.ranks);
        // The other bays keep the new record's stock state.
        for (size_t other = 0; other < 4; ++other) {
            if (other == b) continue;
            EXPECT_EQ(r->parts[other], (net::Row4{})) << other;
            EXPECT_EQ(r->crew[other], 0) << other;
        }
        if (g.bay == 0) {
            const int kind = std::stoi(g.code);
            EXPECT_EQ(r->selected, kind);
            EXPECT_EQ(r->starter, kind);
        } else {
            // A special keeps the new record's random fleet car.
            EXPECT_TRUE(fleet::has(r->selected));
            EXPECT_EQ(r->selected, r->starter);
        }
    }
}

TEST(Loaner, AnythingButTheExactFormIsRefused) {
    const char* bad[] = {
        "",
        "022,000,1,0,0",        // leading zero
        "0,000,1,0,0",          // not a vehicle
        "22,0000,1,0,0",        // four part digits
        "22,00,1,0,0",          // two part digits
        "22,000,1,,0",          // empty field
        "22,000,1,0",           // four fields
        "22,000,1,0,0,0",       // six fields
        "22,000,1,0,0,",        // a trailing comma
        ",22,000,1,0,0",        // a leading comma
        "22, 000,1,0,0",        // a blank
        "22,000,1,0,0 ",        // a trailing blank
        "22,000,+1,0,0",        // a sign
        "22,000,1,0,0\n",       // a line end
        "22,400,1,0,0",         // engine level 4
        "22,040,1,0,0",         // tire level 4
        "22,004,1,0,0",         // frame level 4
        "22,000,0,,",           // nobody aboard
        "22,000,0,0,0",         // nobody aboard, seat digits anyway
        "22,000,3,000,000",     // kind 22 has two seats
        "22,000,11,0,0",        // two seat-count digits
        "22,000,2,0,00",        // too few tiers
        "22,000,2,00,0",        // too few ranks
        "22,000,1,00,0",        // too many tiers
        "22,000,1,0,4",         // rank 4
        "4,003,4,3222,3333",    // seat 0 of a four-seater stops at tier 2
        "24,333,2,33,33",       // a one-seater
        "55,000,2,00,00",       // the excavator is a one-seater
        "2,000,1,0,0",          // not a fleet kind
        "99,000,1,0,0",         // not a vehicle
        "16,000,1,0,0",         // an older model, not in the fleet
        "9999,000,1,0,0",       // four-digit kind
        "10,333,4,2333,33333",  // 19 characters
        "10,333,4,2333,3333,",  // 19 characters, checked before splitting
        "a2,000,1,0,0",
        "22,000,1,0,\xd9",
    };
    for (const char* code : bad) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(loaner::decode(code).has_value());
        EXPECT_FALSE(loaner::from_text(code).has_value());
    }
    // A zero byte inside the text is not the end of it.
    EXPECT_FALSE(loaner::decode(std::string_view("22,000,1,0,0\0", 13)).has_value());
}

TEST(Loaner, FromTextGivesAProfileThatIsNeverSaved) {
    auto p = loaner::from_text("52,333,2,33,33");
    ASSERT_TRUE(p.has_value());
    EXPECT_TRUE(p->key.empty());
    EXPECT_EQ(p->data.slot, 1);
    EXPECT_EQ(p->model(p->data.slot), 52);
    // The room gets the build from the profile's join spec.
    const JoinSpec spec = p->spec();
    ASSERT_TRUE(spec.kind.has_value());
    EXPECT_EQ(*spec.kind, 52);
    EXPECT_EQ(spec.crew.value_or(-1), 1);
    p->dirty = true;
    EXPECT_TRUE(p->save());  // nothing to write to
}

TEST(Loaner, HuntScenesJoinWithTheCarsTheirCodesName) {
    struct Case {
        int scene;
        std::string custom;
        int kind;
    };
    const Case cases[] = {
        {0, "", 19}, {1, "", 12}, {2, "", 52}, {3, "", 19}, {4, "", 19},
        {4, "7,000,1,0,0", 7},     // the free scene takes a custom build
        {4, "7,000,1,0", 19},      // a bad custom code falls back to the scene's own
        {1, "7,000,1,0,0", 12},    // only the free scene reads a custom build
    };
    for (const Case& k : cases) {
        loaner::HuntScenes scenes;
        const net::Profile p = scenes.stage_scene(k.scene, k.custom);
        EXPECT_EQ(p.model(p.data.slot), k.kind) << k.scene << " " << k.custom;
        EXPECT_EQ(p.data.coins, 0) << k.scene << " " << k.custom;
        EXPECT_TRUE(p.key.empty()) << "a build's profile has no file";
        EXPECT_EQ(scenes.cars[0].kind, k.kind) << k.scene << " " << k.custom;
    }
    EXPECT_FALSE(loaner::build_spec("19,333,2,33"));
}

TEST(Loaner, PairStandsTwoCarsStillUntilStarted) {
    Room room;
    room.wall_clock = [] { return 1.8e9; };
    loaner::pair(room);
    struct Want {
        int slot, kind;
        std::array<int, 4> levels;
        double d, lane;
    };
    for (const Want& w : {Want{1, 7, {3, 3, 3, 0}, 15.0, 1.4}, Want{2, 6, {0, 0, 0, 0}, 15.8, -1.7}}) {
        SCOPED_TRACE(w.slot);
        const Car& c = room.cars[size_t(w.slot)];
        EXPECT_FALSE(c.bot);
        EXPECT_EQ(c.kind, w.kind);
        EXPECT_EQ(c.levels, w.levels);
        EXPECT_DOUBLE_EQ(c.d, w.d);
        EXPECT_DOUBLE_EQ(c.x, w.lane);
        const Vec2 at = Map::at(w.d, w.lane);
        EXPECT_DOUBLE_EQ(c.pos.x, at.x);
        EXPECT_DOUBLE_EQ(c.pos.y, at.y);
        EXPECT_DOUBLE_EQ(c.v, 0.0);
        EXPECT_FALSE(c.started);
        EXPECT_EQ(c.shield, 0.0);
    }
    // Unstarted, the cars stay where they stand.
    const Vec2 before = room.cars[1].pos;
    Inputs none{};
    for (int i = 0; i < 30; ++i) room.step(1.0 / 30.0, none);
    EXPECT_FALSE(room.cars[1].started);
    EXPECT_NEAR((room.cars[1].pos - before).length(), 0.0, 1e-9);

    loaner::start_pair(room);
    EXPECT_TRUE(room.cars[1].started);
    EXPECT_TRUE(room.cars[2].started);
    EXPECT_FALSE(room.cars[0].started);
    EXPECT_FALSE(room.cars[3].started);
}

TEST(Loaner, DamageDemoBreaksACornerAndWearsAWheel) {
    Room room;
    room.wall_clock = [] { return 1.8e9; };
    JoinSpec spec;
    spec.kind = 22;
    room.join(0, spec);
    Car& c = room.cars[0];
    loaner::damage_demo(c);
    EXPECT_EQ(c.mask, 1 << 4);
    EXPECT_DOUBLE_EQ(c.wear[3], 0.34 * c.axle);
    EXPECT_DOUBLE_EQ(c.wear_time, workshop::WEAR_LIFE);
    // The repair of the corner has begun.
    EXPECT_EQ(c.repair_part, 4);
    EXPECT_GT(c.repair, 0.0);
    EXPECT_GT(workshop::total_seconds(c), 0.0);
    EXPECT_EQ(c.pod_damage, 0);  // no roof pod: nothing more to break
    // Worn but not broken, the wheel shows as a dent.
    EXPECT_EQ(workshop::dents(c) & (1 << 3), 1 << 3);

    // Standing still, the workshop mends it.
    for (int i = 0; i < 30 * 40 && c.mask != 0; ++i) workshop::tick(c, 1.0 / 30.0);
    EXPECT_EQ(c.mask, 0);
}

TEST(Loaner, DamageDemoBreaksBothSidesOfARocketPod) {
    Room room;
    room.wall_clock = [] { return 1.8e9; };
    JoinSpec spec;
    spec.kind = 22;
    spec.crew = 1;
    spec.loadout = {0, 3};
    room.join(0, spec);
    Car& c = room.cars[0];
    ASSERT_EQ(c.pod_code, modules::ROCKET);
    loaner::damage_demo(c);
    EXPECT_EQ(c.pod_damage, pods::LEFT | pods::RIGHT);
    EXPECT_EQ(c.mask, 1 << 4);
}

}  // namespace
}  // namespace sim
