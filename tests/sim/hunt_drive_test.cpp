#include "sim/hunt_drive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "sim/map.h"

namespace sim {
namespace {

constexpr double DT = 1.0 / 30.0;

// The scenes with a small stand-in for the build-code decoder: the scenes' own codes and one
// custom code decode to their kind at full levels.
struct Scene : HuntDrive {
    std::optional<JoinSpec> _build(std::string_view code) override {
        static const std::map<std::string_view, int> known{
            {"19,333,2,33,33", 19}, {"12,333,3,223,333", 12}, {"52,333,2,33,33", 52}, {"7,000,1,0,0", 7}};
        const auto it = known.find(code);
        if (it == known.end()) return std::nullopt;
        JoinSpec spec;
        spec.kind = it->second;
        spec.levels = {3, 3, 3, 3};
        return spec;
    }

    // The scripted player: full gas, steering at the target car or along the road's centre line.
    Input pilot(int target = -1) const {
        const Car& me = cars[0];
        const Car* t = car_at(target);
        const Vec2 aim = t ? t->pos : Map::at(me.d + 8.0 + 0.38 * me.v, 0.0);
        Input in;
        in.gas = true;
        in.steer = std::clamp(2.65 * _turn(forward(me.yaw), aim - me.pos), -1.0, 1.0);
        return in;
    }
    // Drives until done() or the step limit; answers the steps taken.
    template <class Done>
    int drive(int limit, int target, Done done) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return i;
            advance(DT, pilot(target));
        }
        return limit;
    }
    int silver(int slot, const char* key) const {
        const auto& s = board[size_t(slot)].silver;
        const auto it = s.find(key);
        return it == s.end() ? 0 : it->second;
    }
    std::string notice() const { return notices.empty() ? "" : notices.front().text; }
};

TEST(HuntDrive, StagingClampsTheSceneAndSetsItsSeedAndCar) {
    struct Row {
        int idx;
        const char* custom;
        int scenario;
        uint32_t seed;
        int kind;
    };
    const Row rows[] = {
        {-3, "7,000,1,0,0", 0, 8617, 19},  // other scenes ignore the custom code
        {0, "", 0, 8617, 19},
        {1, "", 1, 8619, 12},
        {2, "", 2, 8619, 52},
        {3, "", 3, 8621, 19},
        {4, "7,000,1,0,0", 4, 8621, 7},
        {4, "7,000,1,0", 4, 8621, 19},  // a custom code that does not decode
        {12, "", 4, 8621, 19},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.idx);
        Scene s;
        const auto spec = s.stage_scene(r.idx, r.custom);
        ASSERT_TRUE(spec);
        EXPECT_EQ(spec->kind, r.kind);
        EXPECT_EQ(s.scenario, r.scenario);
        EXPECT_EQ(s.scatter_seed, r.seed);
        EXPECT_EQ(s.cars[0].kind, r.kind);
        EXPECT_EQ(s.cars[0].mission, 0);
        EXPECT_FALSE(s.running);
        if (r.scenario < 4) {
            EXPECT_FALSE(s.cars[0].started);
            EXPECT_TRUE(s.cars[0].departed);
            EXPECT_DOUBLE_EQ(s.cars[0].shield, 0.0);
            EXPECT_TRUE(s.cars[12].park) << "scenes 0..3 park the room's own cast";
        } else {
            EXPECT_FALSE(s.cars[12].park);
        }
    }
    // When no code decodes, the player keeps the room's own car and the scene still stages.
    struct Refusing : HuntDrive {
        std::optional<JoinSpec> _build(std::string_view) override { return std::nullopt; }
    } plain;
    EXPECT_FALSE(plain.stage_scene(1));
    EXPECT_EQ(plain.cars[0].kind, Room::STARTERS[0]);
    EXPECT_FALSE(plain.cars[0].bot);
    EXPECT_EQ(plain.leads, (std::vector<int>{1, 2, 3}));
}

TEST(HuntDrive, NothingMovesBeforeTheFirstGasOrBrake) {
    Scene s;
    s.stage_scene(1);
    const uint64_t before = hunt_digest(s);
    Input idle;
    idle.steer = 1.0;
    idle.fire = true;
    for (int i = 0; i < 30; ++i) s.advance(DT, idle);
    EXPECT_EQ(hunt_digest(s), before);
    EXPECT_DOUBLE_EQ(s._clock, 0.0);
    Input brake;
    brake.brake = true;
    s.advance(DT, brake);
    EXPECT_TRUE(s.running);
    EXPECT_TRUE(s.cars[0].started);
    EXPECT_DOUBLE_EQ(s.cars[0].launch, 0.0) << "no launch boost at the start of a scene";
    EXPECT_GT(s._clock, 0.0);
    // Once running, even an idle step moves the world.
    const double clock = s._clock;
    s.advance(DT, idle);
    EXPECT_GT(s._clock, clock);
}

TEST(HuntDrive, SeriesTheHeldSeriesMakesThePlayerTheRoadLeader) {
    Scene s;
    s.stage_scene(0);
    EXPECT_EQ(s.cars[0].road_ticks, 1230);
    EXPECT_EQ(s.cars[0].road_best, 1590);
    EXPECT_EQ(s.cars[0].road_cycle, 330);
    EXPECT_TRUE(s.cars[0].record_paid);
    ASSERT_EQ(s.featured.size(), 3u);
    EXPECT_EQ(s.featured[2].slot, 3);
    EXPECT_DOUBLE_EQ(s.featured[2].speed, 23.0);
    EXPECT_EQ(s.leads, (std::vector<int>{-1, -1, -1}));

    // Four seconds is the least; the leader is named at an election.
    const int steps = s.drive(300, -1, [&] { return s.leads[0] == 0; });
    EXPECT_GE(steps, 120);
    EXPECT_LT(steps, 300);
    EXPECT_GE(s.badges[0], 1350);
    EXPECT_EQ(s.tick_no % 3, 0);
    EXPECT_TRUE(s.cars[0].wanted);
    EXPECT_EQ(s.notice(), "Ты в розыске!   Сопернику до 16");
    // The rivals drove on their own along their lanes.
    for (const Featured& f : s.featured) {
        const Car& r = s.cars[size_t(f.slot)];
        EXPECT_FALSE(r.bot);
        EXPECT_GT(r.v, 10.0) << f.slot;
    }
}

TEST(HuntDrive, ChaseThreeLeadersAreWantedFromTheStart) {
    Scene s;
    s.stage_scene(1);
    EXPECT_EQ(s.leads, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(s.badges, (std::vector<int>{1620, 3, 4}));
    EXPECT_EQ(s.cars[3].kind, kinds::EXCAVATOR);
    EXPECT_DOUBLE_EQ(s.cars[1].reload, 1.5);
    const auto tags = s.labels(0);
    ASSERT_EQ(tags.size(), 3u);
    const int values[] = {16, 22, 18};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(tags[i].slot, int(i) + 1);
        EXPECT_EQ(tags[i].value, values[i]);
    }
    EXPECT_TRUE(s.notices.empty()) << "the rivals' election reaches no one";

    // Ramming the wrecks leader knocks a part off it: an advance on its bounty.
    const int steps = s.drive(600, 2, [&] { return s.silver(0, "advance") > 0; });
    EXPECT_LT(steps, 600);
    EXPECT_EQ(s.silver(0, "advance"), 4);
    EXPECT_EQ(s.labels(0)[1].value, 18);
    EXPECT_EQ(s.labels(0)[1].advance, 4);
    // The rivals are players to the rules: the road leader's long series pays its record into
    // its own record, and the notice of it reaches no one.
    EXPECT_EQ(s.silver(1, "record"), 20);
    EXPECT_GE(s.cars[1].earned, 20);
    EXPECT_EQ(s.notice().rfind("Рекорд", 0), std::string::npos);
}

TEST(HuntDrive, MillTheDemolitionLeaderIsWorthEighteen) {
    Scene s;
    s.stage_scene(2);
    EXPECT_EQ(s.cars[0].kind, kinds::DUMP_TRUCK);
    EXPECT_EQ(s.cars[1].kind, kinds::TINY);
    EXPECT_TRUE(s.cars[1].started);
    EXPECT_EQ(s.leads[2], 1);
    EXPECT_EQ(s.badges[2], 3);
    ASSERT_EQ(s.labels(0).size(), 1u);
    EXPECT_EQ(s.labels(0)[0].value, 18);
    // The truck shoves the leader: a part off it pays the advance, and its wreck against the
    // wall then pays the demolitions bounty less the advance.
    const int steps = s.drive(600, 1, [&] { return s.cars[1].core == 3; });
    EXPECT_LT(steps, 600);
    EXPECT_EQ(s.silver(0, "advance"), 4);
    EXPECT_EQ(s.silver(0, "hunt"), 14);
    EXPECT_EQ(s.notice(), "Сносчик разбит   +4 и +14");
    EXPECT_EQ(s.leads[2], -1);
    EXPECT_TRUE(s.board[1].down);
    EXPECT_TRUE(s.board[1].lots.empty());
    EXPECT_EQ(s.board[1].grudge, 0);
}

TEST(HuntDrive, RevengeTheWreckerIsWorthEightForNinetySeconds) {
    Scene s;
    s.stage_scene(3);
    EXPECT_EQ(s.board[0].grudge, 1);
    auto tags = s.labels(0);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].why, 3);
    EXPECT_EQ(tags[0].value, 8);

    // Ramming wrecks the rival (revenge is no lead: no advance on the way), and the wreck within
    // the 90 s pays the revenge.
    const int steps = s.drive(1800, 1, [&] { return s.cars[1].core == 3; });
    EXPECT_LT(steps, 1800);
    EXPECT_LT(s._clock, Hunt::GRUDGE);
    EXPECT_EQ(s.silver(0, "advance"), 0);
    EXPECT_EQ(s.silver(0, "revenge"), 8);
    EXPECT_EQ(s.notice(), "Реванш взят   +8");
    EXPECT_EQ(s.board[0].grudge, -1);
    // Past 90 s of room time the right has lapsed.
    Scene late;
    late.stage_scene(3);
    late.drive(2800, -1, [&] { return late._clock >= Hunt::GRUDGE; });
    EXPECT_GE(late._clock, Hunt::GRUDGE);
    for (const TargetTag& t : late.labels(0))
        EXPECT_EQ(std::count(t.flags.begin(), t.flags.end(), 3), 0) << t.slot;
}

TEST(HuntDrive, FreeDriveRunsTheWholeCast) {
    Scene s;
    s.stage_scene(4, "7,000,1,0,0");
    EXPECT_TRUE(s.featured.empty());
    EXPECT_DOUBLE_EQ(s.cars[0].shield, 2.0) << "the room's own join state";
    s.drive(900, -1, [] { return false; });
    EXPECT_EQ(s.tick_no, 900);
    int moving = 0;
    for (int slot = 12; slot < 30; ++slot) moving += s.cars[size_t(slot)].vel.length() > 3.0;
    EXPECT_GT(moving, 9);
    for (const Car& c : s.cars) EXPECT_TRUE(car_finite(c)) << c.slot;
    EXPECT_GT(s.cars[0].earned, 0);
    for (int slot = 12; slot < 36; ++slot) EXPECT_EQ(s.cars[size_t(slot)].earned, 0) << slot;
}

}  // namespace
}  // namespace sim
