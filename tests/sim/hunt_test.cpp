#include "sim/hunt.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "sim/map.h"
#include "sim/road_run.h"
#include "sim/showroom.h"

namespace sim {
namespace {

constexpr double DT = 1.0 / 30.0;

struct HuntRoom : Hunt {};

// A quiet hunt room: every car parked but the players joined in slots 0..2, each standing on the
// road far from the others.
class HuntTest : public ::testing::Test {
protected:
    HuntTest() {
        room.wall_clock = [] { return 1.8e9; };
        for (Car& c : room.cars) c.park = true;
        for (int s : {0, 1, 2}) {
            room.join(s, {});
            Car& c = room.cars[size_t(s)];
            room._place(c, 100.0 + 200.0 * s, 0.0, 0.0);
            c.started = true;
            c.shield = 0.0;
        }
    }

    void steps(int n) {
        for (int i = 0; i < n; ++i) room.step(DT, {});
    }
    // The clock moves on without stepping the world.
    void wait(double seconds) { room._clock += seconds; }

    // Gives slot two fresh wins: enough to lead the wrecks.
    void brawler(int slot) { room.board[size_t(slot)].wins = {{20, room._clock + 100}, {21, room._clock + 100}}; }

    // The hunter knocks a new part off the victim.
    void knock(int hunter, int victim) {
        Car& v = room.cars[size_t(victim)];
        const int before = v.mask;
        v.mask |= 1 << (4 + std::popcount(unsigned(before)) % 4);
        room._damage_reward(room.cars[size_t(hunter)], v, before, v.core);
    }
    // The hunter wrecks the victim.
    void wreck(int hunter, int victim) {
        Car& v = room.cars[size_t(victim)];
        const int before = v.mask, core = v.core;
        v.mask = 255;
        v.core = 3;
        v.rebuilding = true;
        room._damage_reward(room.cars[size_t(hunter)], v, before, core);
    }
    // Puts a wrecked car back in play.
    void mend(int slot) {
        Car& c = room.cars[size_t(slot)];
        c.mask = 0;
        c.core = 0;
        c.rebuilding = false;
    }
    std::string notice() const { return room.notices.empty() ? "" : room.notices.front().text; }
    int silver(int slot, const char* key) {
        const auto& s = room.board[size_t(slot)].silver;
        const auto it = s.find(key);
        return it == s.end() ? 0 : it->second;
    }

    HuntRoom room;
};

TEST(HuntRules, LeadTierCountsPaidRoundsOfFifteenSeconds) {
    const int rows[][2] = {{0, 0}, {7, 0}, {8, 1}, {19, 1}, {20, 2}, {500, 2}, {-4, 0}};
    for (const auto& r : rows) EXPECT_EQ(Hunt::lead_tier(r[0]), r[1]) << r[0];
}

TEST_F(HuntTest, JoiningForcesTheRoadTaskAndAFreshRow) {
    room.board[1].wins = {{5, 100.0}};
    room.board[1].grudge = 4;
    JoinSpec spec;
    spec.mission = 3;
    room.join(1, spec);
    EXPECT_EQ(room.cars[1].mission, 0);
    EXPECT_TRUE(room.board[1].wins.empty());
    EXPECT_EQ(room.board[1].grudge, -1);
    EXPECT_TRUE(room.pursuit);
    EXPECT_EQ(room.board.size(), 44u);
}

TEST_F(HuntTest, ElectionsRunEveryThirdStepAndNameTheWantedCar) {
    brawler(0);
    steps(2);
    EXPECT_EQ(room.leads[1], -1) << "no election before the third step";
    EXPECT_FALSE(room.cars[0].wanted);
    steps(1);
    EXPECT_EQ(room.tick_no, 3);
    EXPECT_EQ(room.leads[1], 0);
    EXPECT_EQ(room.badges[1], 2);
    EXPECT_TRUE(room.cars[0].wanted);
    EXPECT_EQ(notice(), "Ты в розыске!   Сопернику до 22");
    EXPECT_NEAR(room.notices[0].until, room._clock + 3.3, 1e-9);
    EXPECT_EQ(room.notices[0].priority, 5);

    // A challenger passing the threshold between elections leads only at the next one, and
    // only with a strictly higher score.
    brawler(1);
    steps(3);
    EXPECT_EQ(room.leads[1], 0) << "a tie keeps the holder";
    room.board[1].wins[22] = room._clock + 100;
    steps(2);
    EXPECT_EQ(room.leads[1], 0);
    steps(1);
    EXPECT_EQ(room.leads[1], 1);
    EXPECT_EQ(room.badges[1], 3);
    EXPECT_FALSE(room.cars[0].wanted);
    EXPECT_TRUE(room.cars[1].wanted);

    // Below the threshold nobody leads; scores lapse after their time.
    room.board[0].wins.clear();
    room.board[1].wins = {{3, room._clock + 0.05}, {4, room._clock + 50}};
    steps(3);
    EXPECT_EQ(room.leads[1], -1);
    EXPECT_EQ(room.badges[1], 0);
    EXPECT_EQ(room.board[1].wins.size(), 1u);
}

TEST_F(HuntTest, EqualScoresGoToTheLowerSlotAndTheRoadNeedsFortyFiveSeconds) {
    for (int s : {2, 1}) brawler(s);
    room.cars[1].road_ticks = 1349;
    room.cars[2].road_ticks = 1350;
    room._elect();
    EXPECT_EQ(room.leads[1], 1);
    EXPECT_EQ(room.leads[0], 2);
    EXPECT_EQ(room.badges[0], 1350);

    // Out of play (parked, unstarted, wrecked) nobody is eligible; a wreck costs the scores.
    room.cars[1].park = true;
    room.cars[2].core = 3;
    room._elect();
    EXPECT_EQ(room.leads[0], -1);
    EXPECT_EQ(room.leads[1], -1);
    EXPECT_TRUE(room.board[2].down);
    EXPECT_TRUE(room.board[2].wins.empty());
    EXPECT_EQ(room.board[1].wins.size(), 2u) << "a parked car keeps its scores";
    room.cars[2].core = 0;
    room._elect();
    EXPECT_FALSE(room.board[2].down);
}

TEST_F(HuntTest, AnAdvanceThenTheWreckPayTheBountyLessTheAdvance) {
    brawler(1);
    room._elect();
    knock(0, 1);
    EXPECT_EQ(silver(0, "advance"), 4);
    EXPECT_EQ(silver(0, "damage"), 1);
    EXPECT_EQ(notice(), "Деталь лидера   +4");
    EXPECT_EQ(room._advance(room.board[0], 1), 4);
    auto tag = room.target_for(0, 1);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->value, 18);
    EXPECT_EQ(tag->advance, 4);
    // A second part while the deposit lives pays no second advance.
    wait(1.0);
    knock(0, 1);
    EXPECT_EQ(silver(0, "advance"), 4);

    const int earned = room.cars[0].earned;
    wait(10.0);
    wreck(0, 1);
    EXPECT_EQ(silver(0, "hunt"), 18);
    EXPECT_EQ(silver(0, "damage"), 1 + showroom::wreck_pay(room.cars[1].kind));
    EXPECT_EQ(room.cars[0].earned - earned, 18 + showroom::wreck_pay(room.cars[1].kind));
    EXPECT_EQ(notice(), "Громила разбит   +4 и +18");
    EXPECT_EQ(room.notices[0].priority, 6);
    EXPECT_EQ(room.leads[1], -1);
    EXPECT_TRUE(room.board[1].down);
    EXPECT_TRUE(room.board[1].wins.empty());
    EXPECT_EQ(room.board[1].grudge, 0);
    EXPECT_NEAR(room.board[1].end, room._clock + 90, 1e-9);
    EXPECT_EQ(room.board[0].wins.count(1), 1u);
    EXPECT_EQ(room._available(room.board[0]), 32 - 4 - 18);

    // A settled wreck is not settled twice.
    room._settle(room.cars[0], room.cars[1]);
    EXPECT_EQ(silver(0, "hunt"), 18);

    // Back in play and leading again, the car is locked for this hunter: value 0, and the lock
    // counts down from 120 s. Another hunter sees the full bounty.
    mend(1);
    brawler(1);
    wait(30.0);
    room._elect();
    ASSERT_EQ(room.leads[1], 1);
    tag = room.target_for(0, 1);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->value, 0);
    EXPECT_NEAR(tag->left, 90.0, 1e-9);
    const auto other = room.target_for(2, 1);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->value, 22);
    EXPECT_DOUBLE_EQ(other->left, 0.0);
    // The advance has lapsed with its 120 s, the lock with its own.
    wait(91.0);
    tag = room.target_for(0, 1);
    EXPECT_EQ(tag->advance, 0);
    EXPECT_EQ(tag->value, 22);
}

TEST_F(HuntTest, AFullPotPaysNothingButStillLocks) {
    brawler(1);
    room._elect();
    room.board[0].paid = {{room._clock + 30, 20}, {room._clock + 50, 12}};
    auto tag = room.target_for(0, 1);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->value, 0);
    knock(0, 1);
    EXPECT_EQ(silver(0, "advance"), 0);
    wreck(0, 1);
    EXPECT_EQ(silver(0, "hunt"), 0);
    EXPECT_EQ(notice(), "Разгром  ·  1 разных соперников");
    EXPECT_EQ(room.notices[0].priority, 2);
    EXPECT_EQ(room.leads[1], -1);
    EXPECT_EQ(room.board[0].locks.count(1), 0u) << "no advance, no bounty: no lock";

    // The pot refills as its bookings lapse, front first.
    wait(30.0);
    EXPECT_EQ(room._available(room.board[0]), 20);
    EXPECT_EQ(room.board[0].paid.size(), 1u);
    wait(20.0);
    EXPECT_EQ(room._available(room.board[0]), 32);

    // With an advance live the hunter is locked on the car even when the pot left no bounty.
    mend(1);
    brawler(1);
    room._elect();
    knock(0, 1);
    EXPECT_EQ(silver(0, "advance"), 4);
    room.board[0].paid.push_back({room._clock + 40, 28});
    wreck(0, 1);
    EXPECT_EQ(silver(0, "hunt"), 0);
    EXPECT_NEAR(room.board[0].locks.at(1), room._clock + 120, 1e-9);
}

TEST_F(HuntTest, AWreckedCarMayTakeRevengeForNinetySeconds) {
    wreck(1, 0);  // slot 1 leads nothing
    EXPECT_EQ(room.board[0].grudge, 1);
    EXPECT_EQ(silver(1, "hunt"), 0);
    mend(0);
    room._elect();
    auto tag = room.target_for(0, 1);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->why, 3);
    EXPECT_EQ(tag->flags, std::vector<int>{3});
    EXPECT_EQ(tag->value, 8);
    EXPECT_FALSE(room.target_for(2, 1)) << "only the wronged car sees it";
    ASSERT_EQ(room.labels(0).size(), 1u);

    wreck(0, 1);
    EXPECT_EQ(silver(0, "revenge"), 8);
    EXPECT_EQ(silver(0, "hunt"), 0);
    EXPECT_EQ(notice(), "Реванш взят   +8");
    EXPECT_EQ(room.board[0].grudge, -1);
    EXPECT_EQ(room.board[1].grudge, 0);

    // After 90 s the right lapses.
    mend(1);
    room._elect();
    EXPECT_TRUE(room.target_for(1, 0));
    wait(90.0);
    EXPECT_FALSE(room.target_for(1, 0));
    EXPECT_TRUE(room.labels(1).empty());
}

TEST_F(HuntTest, ACulpritThatLeadsPaysItsCategoryBountyIntoHunt) {
    wreck(1, 0);
    mend(0);
    brawler(1);
    room._elect();
    const auto tag = room.target_for(0, 1);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->why, 1);
    EXPECT_EQ(tag->flags, (std::vector<int>{1, 3}));
    EXPECT_EQ(tag->value, 22);
    ASSERT_EQ(room.labels(0).size(), 1u) << "a grudge that also leads is tagged once";
    wreck(0, 1);
    EXPECT_EQ(silver(0, "hunt"), 22);
    EXPECT_EQ(silver(0, "revenge"), 0);
    EXPECT_EQ(notice(), "Громила разбит   +22");
}

TEST_F(HuntTest, TwoLeadsShowOneTagForTheHigherBounty) {
    struct Row {
        int first, second;
        bool career;
        int why;
        int value;
    };
    const Row rows[] = {
        {0, 1, false, 1, 22},  // 16 < 22
        {0, 2, false, 2, 18},  // 16 < 18
        {1, 2, false, 1, 22},  // 22 > 18
        {2, 4, true, 2, 18},   // a tie keeps the earlier category
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.first * 10 + r.second);
        room.earning_bots = r.career;
        room.leads.assign(r.career ? 5 : 3, -1);
        room.leads[size_t(r.first)] = room.leads[size_t(r.second)] = 1;
        const auto tag = room.target_for(0, 1);
        ASSERT_TRUE(tag);
        EXPECT_EQ(tag->why, r.why);
        EXPECT_EQ(tag->flags, (std::vector<int>{r.first, r.second}));
        EXPECT_EQ(tag->value, r.value);
    }
    // The leader's tier raises its bounty.
    room.board[1].lead_rounds = 20;
    EXPECT_EQ(room._bounty(1, 1), 30);
    room.board[1].lead_rounds = 8;
    EXPECT_EQ(room._bounty(1, 0), 20);
}

TEST_F(HuntTest, TagsRefuseOddSlotsAndLabelsKeepLeadOrder) {
    room.leads = {2, 1, 2};
    room.board[0].grudge = 1;
    room.board[0].end = 50.0;
    for (int slot : {-1, 0, 36, 40, 43, 99}) EXPECT_FALSE(room.target_for(0, slot)) << slot;
    EXPECT_FALSE(room.target_for(-5, 1));
    EXPECT_FALSE(room.target_for(70, 1));
    EXPECT_TRUE(room.labels(99).empty());
    const auto tags = room.labels(0);
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0].slot, 2);
    EXPECT_EQ(tags[0].flags, (std::vector<int>{0, 2}));
    EXPECT_EQ(tags[1].slot, 1);
    EXPECT_EQ(tags[1].flags, (std::vector<int>{1, 3}));
    // A leader out of play is not tagged.
    room.cars[2].park = true;
    EXPECT_EQ(room.labels(0).size(), 1u);
}

TEST_F(HuntTest, ABotOfAPlainHuntClearsTheLeadButEarnsNothing) {
    brawler(1);
    room._elect();
    Car& bot = room.cars[12];
    bot.park = false;
    bot.started = true;
    room.notices.clear();
    wreck(12, 1);
    EXPECT_EQ(room.leads[1], -1);
    EXPECT_EQ(room.board[1].grudge, 12);
    EXPECT_EQ(bot.earned, 0);
    EXPECT_EQ(silver(12, "hunt"), 0);
    EXPECT_TRUE(room.notices.empty());
}

TEST_F(HuntTest, RoadSeriesStarsAndRecordsPayThroughTheirChannels) {
    Car& c = room.cars[0];
    const Vec2 f = Room::forward(c.yaw);
    // One step of driving at 10 m/s, 0.3 m along the road, at road distance d and lane x.
    auto drive_at = [&](double d, double x) {
        c.d = d;
        c.previous = d - 0.3;
        c.x = x;
        c.vel = f * 10.0;
        room._progress(c);
    };

    // Three stars of one road cycle pay 1 + 1 + 1 + 6, all into "stars".
    const int before = c.earned;
    drive_at(room._stars[0].x, room._stars[0].y);
    EXPECT_EQ(room.board[0].hint, "Ещё 2 до тройки  ·  +6 серебра");
    EXPECT_EQ(room.board[0].hint_icon, "star");
    drive_at(room._stars[1].x, room._stars[1].y);
    drive_at(room._stars[2].x, room._stars[2].y);
    EXPECT_EQ(c.earned - before, 9);
    EXPECT_EQ(silver(0, "stars"), 9);
    EXPECT_EQ(room.board[0].stars, 3);
    EXPECT_EQ(room.board[0].hint, "Тройка собрана  ·  +9 со звёздами");
    EXPECT_EQ(notice(), "Три звезды   +6");
    // When the cycle wraps the count starts again and a star counts as new.
    c.road_cycle = road_run::PERIOD - 1;
    drive_at(room._stars[0].x, room._stars[0].y);
    EXPECT_EQ(room.board[0].stars, 1);
    EXPECT_EQ(silver(0, "stars"), 10);

    // The series notices, by what the step paid.
    struct Row {
        int ticks, best, off;
        double advance;
        bool moving;
        const char* line;
        int record;
    };
    const Row rows[] = {
        {899, 5000, 0, 0.0, true, "30 секунд пройдены   +30", 0},
        {1799, 1000, 0, 0.0, true, "Рекорд и серия   +65", 20},
        {300, 5000, road_run::GRACE, 30.0, false, "За остаток серии   +8", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        room.notices.clear();
        room.board[0].silver.erase("record");
        c.road_ticks = r.ticks;
        c.road_best = r.best;
        c.record_paid = false;
        c.off_ticks = r.off;
        c.road_advance = r.advance;
        c.d = 400.0;
        c.previous = r.moving ? 399.7 : 400.0;
        c.x = 0.0;
        c.vel = r.moving ? f * 10.0 : Vec2{};
        room._progress(c);
        EXPECT_EQ(notice(), r.line);
        EXPECT_EQ(silver(0, "record"), r.record);
    }

    // After a step the road channel holds what no other channel explains.
    room.step(DT, {});
    int others = 0;
    for (const auto& [key, coins] : room.board[0].silver)
        if (key != "road") others += coins;
    EXPECT_EQ(silver(0, "road"), c.earned - others);
    EXPECT_GT(silver(0, "road"), 0);
}

TEST_F(HuntTest, PlainHuntBotsBuildSeriesButKeepNoCoins) {
    Car& bot = room.cars[12];
    bot.park = false;
    bot.started = true;
    bot.road_ticks = 899;
    bot.road_best = 2000;
    bot.d = 50.0;
    bot.previous = 49.7;
    bot.x = 0.0;
    bot.vel = Room::forward(bot.yaw) * 10.0;
    room._progress(bot);
    EXPECT_EQ(bot.road_ticks, 900);
    EXPECT_EQ(bot.earned, 0);
    bot.road_ticks = 1500;
    room._elect();
    EXPECT_EQ(room.leads[0], 12);
}

TEST_F(HuntTest, BuildingPayRecoversAtNineTenthsOfACoinPerSecond) {
    Car& c = room.cars[0];
    struct Row {
        double at;
        int site, task;
        int pay;
    };
    const Row rows[] = {
        {0.0, 3, 2, 35},   // a first job pays the cap
        {10.0, 3, 3, 0},   // the site's own lock runs
        {10.0, 4, 3, 9},   // 0.9 x 10 s since the last paid job
        {30.0, 5, 2, 18},  // 20 s since the job at 10 s
        {80.0, 6, 2, 35},  // long enough
    };
    double clock = 0.0;
    int earned = c.earned;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.at);
        wait(r.at - clock);
        clock = r.at;
        room._contract(c, r.site, r.task);
        EXPECT_EQ(c.earned - earned, r.pay);
        earned = c.earned;
        if (r.pay > 0) {
            EXPECT_EQ(c.paid_site, r.site);
        }
    }
    EXPECT_EQ(silver(0, "build"), 35 + 18 + 35);
    EXPECT_EQ(silver(0, "demolish"), 9);
    EXPECT_EQ(notice(), "Здание восстановлено   +35");
    EXPECT_EQ(c.mission, 0);
    EXPECT_EQ(c.progress, 0);

    // Bots of a plain hunt, unstarted and rebuilding cars are not paid.
    Car& bot = room.cars[30];
    bot.started = true;
    room._contract(bot, 8, 2);
    EXPECT_EQ(bot.earned, 0);
    room.cars[1].rebuilding = true;
    room._contract(room.cars[1], 8, 2);
    room.cars[2].started = false;
    room._contract(room.cars[2], 8, 2);
    EXPECT_EQ(room.cars[1].earned + room.cars[2].earned, 0);
}

TEST_F(HuntTest, EveryFourthFelledTreePaysThirtySix) {
    // Car `slot` runs into tree `id` hard enough to fell it.
    auto fell = [&](int slot, int id) {
        Car& c = room.cars[size_t(slot)];
        const Site& tree = room.houses[size_t(id)];
        const Vec2 f = Room::forward(c.yaw);
        c.pos = tree.pos - f * (c.half_length + tree.radius - 0.05);
        c.vel = f * 30.0;
        room._obstacle(c, tree.pos, tree.radius, id);
        EXPECT_FALSE(tree.built) << id;
    };
    const int first = Map::buildings;
    for (int i = 0; i < 3; ++i) {
        fell(0, first + i);
        EXPECT_EQ(room.board[0].trees, i + 1);
        EXPECT_EQ(room.board[0].hint, "Деревья  " + std::to_string(i + 1) + "/4   ·   за четвёртое +36");
        EXPECT_EQ(room.board[0].hint_icon, "tree");
    }
    EXPECT_EQ(silver(0, "trees"), 0);
    fell(0, first + 3);
    EXPECT_EQ(silver(0, "trees"), 36);
    EXPECT_EQ(room.board[0].trees, 0);
    EXPECT_EQ(notice(), "Четыре дерева   +36");
    // A felled tree struck again counts nothing; a plain hunt's bots count for nobody.
    room.cars[0].vel = {};
    room._obstacle(room.cars[0], room.houses[size_t(first)].pos, 1.0, first);
    EXPECT_EQ(room.board[0].trees, 0);
    Car& bot = room.cars[13];
    bot.park = false;
    for (int i = 4; i < 8; ++i) fell(13, first + i);
    EXPECT_EQ(room.board[13].trees, 0);
    EXPECT_EQ(bot.earned, 0);
}

TEST_F(HuntTest, ABuildingBroughtDownCountsForTheDemolitionsLead) {
    Car& c = room.cars[0];
    struct Row {
        int id;
        int pay;
        const char* hint;
    };
    const Row rows[] = {
        {5, 35, "Снос  1/3   ·   разные здания"},
        {4, 0, "Снос  2/3   ·   разные здания"},  // building pay recovers after the first job
        {1, 0, "Снос  2/3   ·   разные здания"},  // the third reaches the goal: no hint
    };
    int earned = c.earned;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        room._break_panels(&c, r.id, 0, 10);
        EXPECT_FALSE(room.houses[size_t(r.id)].built);
        EXPECT_NEAR(room.board[0].lots.at(r.id), room._clock + 180, 1e-9);
        EXPECT_EQ(c.demolished, r.id);
        EXPECT_EQ(c.earned - earned, r.pay);
        EXPECT_EQ(room.board[0].hint, r.hint);
        earned = c.earned;
    }
    EXPECT_EQ(silver(0, "demolish"), 35);
    EXPECT_EQ(room.board[0].hint_icon, "demolish");
    // Breaking what is already down scores nothing more; a null car is nobody's score.
    room._break_panels(&c, 5, 0, 10);
    room._break_panels(nullptr, 6, 0, 10);
    EXPECT_EQ(room.board[0].lots.size(), 3u);
    room._elect();
    EXPECT_EQ(room.leads[2], 0);
    EXPECT_EQ(room.badges[2], 3);
    // A bot's demolitions count for the lead, though it keeps no pay.
    Car& bot = room.cars[30];
    bot.park = false;
    room._break_panels(&bot, 7, 0, 10);
    EXPECT_EQ(room.board[30].lots.size(), 1u);
    EXPECT_EQ(bot.earned, 0);
}

TEST_F(HuntTest, EachPlanePaysOncePerCycle) {
    Car& c = room.cars[0];
    room._air_credit(c, 42);
    EXPECT_EQ(silver(0, "air"), 14);
    EXPECT_EQ(room.board[0].hint, "Ещё один самолёт  ·  +14");
    EXPECT_EQ(room.board[0].hint_icon, "air");
    room._air_credit(c, 42);
    room._air_credit(c, 41);
    room._air_credit(c, 44);
    EXPECT_EQ(silver(0, "air"), 14);
    room.board[0].hint.clear();
    room._air_credit(c, 43);
    EXPECT_EQ(silver(0, "air"), 28);
    EXPECT_EQ(c.air_ids, 3);
    EXPECT_EQ(room.board[0].hint, "") << "no hint once both planes are hit";
    room._air_credit(room.cars[12], 42);
    EXPECT_EQ(room.cars[12].earned, 0);
}

TEST_F(HuntTest, NoticesGiveWayByPriorityOrWhenLapsed) {
    Car& me = room.cars[0];
    room._note(me, "a", 4);
    room._note(me, "b", 3);
    EXPECT_EQ(notice(), "a");
    room._note(me, "c", 4);
    EXPECT_EQ(notice(), "c");
    wait(2.3);
    room._note(me, "d", 1);
    EXPECT_EQ(notice(), "d");
    room._note(room.cars[1], "e", 9);
    EXPECT_EQ(notice(), "d") << "only the player's slot gets notices";
    // Pay of zero or less books nothing.
    room._add(me, "damage", 0, "x");
    room._add(me, "damage", -3);
    EXPECT_EQ(silver(0, "damage"), 0);
    EXPECT_EQ(notice(), "d");
}

TEST_F(HuntTest, CareerLeadsPayRoundsAndKeepTheRoad) {
    room.earning_bots = true;
    room.leads.assign(5, -1);
    room.badges.assign(5, 0);
    Car& c = room.cars[1];
    c.road_ticks = 1500;
    room._elect();
    ASSERT_EQ(room.leads[0], 1);
    EXPECT_EQ(room.badges[0], 1500);

    // A broken series keeps the road lead while the holder stays in play; a challenger must beat
    // the holder's best.
    c.road_ticks = 0;
    room.cars[2].road_ticks = 1501;  // rounded down to 1500 in career rooms
    room._elect();
    EXPECT_EQ(room.leads[0], 1);
    EXPECT_EQ(room.badges[0], 1500);
    room.cars[2].road_ticks = 1503;
    room._elect();
    EXPECT_EQ(room.leads[0], 2);

    // Lead pay: rounds of 450 counted ticks, 5 then 7 from the ninth round; only while moving.
    Car& lead = room.cars[2];
    BoardRow& row = room.board[2];
    lead.vel = Room::forward(lead.yaw) * 6.0;
    for (int i = 0; i < 449; ++i) room._lead_pay(lead, row);
    EXPECT_EQ(lead.earned, 0);
    room._lead_pay(lead, row);
    EXPECT_EQ(lead.earned, 5);
    EXPECT_EQ(row.lead_rounds, 1);
    row.lead_rounds = 8;
    lead.vel = {};
    for (int i = 0; i < 450; ++i) room._lead_pay(lead, row);
    EXPECT_FALSE(row.lead_active);
    EXPECT_EQ(lead.earned, 5) << "standing still pauses the count";
    lead.vel = Room::forward(lead.yaw) * 6.0;
    for (int i = 0; i < 450; ++i) room._lead_pay(lead, row);
    EXPECT_EQ(lead.earned, 12);
    EXPECT_EQ(row.lead_rounds, 9);
    EXPECT_EQ(room.board[2].silver["lead"], 12);
    // Losing the lead loses the tier.
    room.leads[0] = -1;
    room._lead_pay(lead, row);
    EXPECT_EQ(row.lead_rounds, 0);
    EXPECT_EQ(row.lead_ticks, 0);
}

TEST_F(HuntTest, AChaseBotSteersAtANearLeaderAhead) {
    Car& bot = room.cars[24];
    bot.park = false;
    bot.started = true;
    room._place(bot, 300.0, 0.0, 10.0);
    bot.started = true;
    Car& lead = room.cars[1];
    const Vec2 f = Room::forward(bot.yaw);
    struct Row {
        double ahead, side;
        bool chased;
    };
    const Row rows[] = {{20.0, 6.0, true}, {20.0, -15.0, true}, {-10.0, 2.0, false}, {50.0, 0.0, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ahead * 100 + r.side);
        lead.pos = bot.pos + f * r.ahead + Room::right(f) * r.side;
        room.leads = {-1, 1, -1};
        bot.reverse_for = 0;
        room._bot(bot, DT);
        const double want = std::clamp(2.6 * Hunt::_turn(f, lead.pos - bot.pos), -1.0, 1.0);
        if (r.chased) {
            EXPECT_DOUBLE_EQ(bot.steer, want);
        } else if (std::fabs(want) > 0.05) {
            EXPECT_NE(bot.steer, want);
        }
    }
}

TEST_F(HuntTest, AStepThatIsNoNumberCountsNothing) {
    for (double dt : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) room.step(dt, {});
    EXPECT_EQ(room.tick_no, 0);
    EXPECT_DOUBLE_EQ(room._clock, 0.0);
}

}  // namespace
}  // namespace sim
