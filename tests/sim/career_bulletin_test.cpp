/*
 * Checks what the career room pays for stunts and repairs, and what it tells the player through
 * hints, notices, standings, work info and the bulletin. The fixture puts the viewer in slot 0
 * with the clock at 100, calls the room's inner methods directly and reads the results from the
 * car, its board row and the notices. Locks and pays are stored with times on the room's clock, so
 * a test waits by adding to _clock. The last test instead drives a whole jump through step, from
 * ramp to landing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "sim/career.h"
#include "sim/kinds.h"
#include "sim/map.h"
#include "sim/section.h"
#include "sim/stunts.h"

namespace sim {
namespace {

class CareerScoreTest : public ::testing::Test {
protected:
    CareerScoreTest() {
        // A fixed wall clock, set before begin runs, keeps the real time of day out of the
        // results.
        room.wall_clock = [] { return 1.8e9; };
        room.begin(JoinSpec{});
        me().started = true;
        me().shield = 0.0;
        // Starting at 100 rather than 0 leaves room for entries that have already run out, such as
        // a lock that ended at 99.
        room._clock = 100.0;
    }
    // Car and board row share the slot number, so me() and row() must keep the same index.
    Car& me() { return room.cars[0]; }
    BoardRow& row() { return room.board[0]; }
    // A jump from `metres` behind the car that took `seconds` and reached `high`.
    JumpRecord jump(int pad, double metres, std::string hit = "", bool over = false, double high = 4.0,
                    double seconds = 1.2) {
        // The take-off point and time are worked out at the moment of the call, so the jump ends
        // where the car is now and at the present clock. Build it after moving either.
        return JumpRecord{pad, me().pos - Vec2{metres, 0.0}, room._clock - seconds, high, over, std::move(hit)};
    }
    // The newest notice is expected at the front of the list.
    std::string notice() const { return room.notices.empty() ? std::string() : room.notices.front().text; }
    Career room;
};

// The prizes add up from parts: 33 m gives 9, a roof or wall hit 8 and a car passed over 4, so the
// first row pays 9 + 8 + 4 = 21. At 9.5 m the distance gives nothing and the wall alone pays 8.
TEST_F(CareerScoreTest, StuntPrizesByDistanceHitsAndCarsPassedOver) {
    struct Case {
        double metres;
        const char* hit;
        bool over;
        int prize;
        const char* caption;
    } cases[] = {
        {33.0, "roof", true, 21, "Пробил крышу и перелёт"},
        {33.0, "", false, 9, "Прыжок"},
        {25.0, "", false, 6, "Прыжок"},
        {12.0, "", false, 3, "Прыжок"},
        {9.5, "wall", false, 8, "Влетел в стену"},
        {22.4, "wall", true, 15, "Влетел в стену и перелёт"},
        {15.0, "", true, 7, "Через машину"},
    };
    for (const Case& k : cases) {
        // Each row lands on ramp 2 again, so without a clean board row its lock and the stunt pot
        // would cut the next prize. The earned total lives on the car and is not reset, hence the
        // difference.
        row() = Hunt::_clean();
        const int before = me().earned;
        room._land(me(), row(), jump(2, k.metres, k.hit, k.over));
        EXPECT_EQ(me().earned - before, k.prize) << k.caption << " " << k.metres;
        EXPECT_EQ(row().silver["stunts"], k.prize);
        // The metres are cut down, not rounded: 22.4 reads as 22 and 9.5 as 9.
        const std::string m = std::to_string(int(k.metres));
        EXPECT_EQ(notice(), std::string(k.caption) + "  ·  " + m + " м   +" + std::to_string(k.prize));
        EXPECT_EQ(room.last_trick[0], std::string(k.caption) + " · " + m + " м");
        // Two separate timers: for 90 s the ramp does not pay again, and for 180 s it counts
        // towards the stunt score.
        EXPECT_EQ(row().trick_locks.at(2), room._clock + 90.0);
        EXPECT_EQ(row().jumps.at(2), room._clock + 180.0);
        EXPECT_EQ(row().hint, "Ещё один трамплин до розыска");
    }
}

// Each row fails on one point only: distance without a hit (12 m pays), distance with a hit (9.5 m
// pays), height, then time in the air.
TEST_F(CareerScoreTest, JumpsTooShortTooLowOrTooBriefPayNothingAndSayNothing) {
    struct Case {
        double metres;
        const char* hit;
        double high;
        double seconds;
    } cases[] = {{11.9, "", 4.0, 1.0}, {8.9, "roof", 4.0, 1.0}, {20.0, "", 1.9, 1.0}, {20.0, "", 4.0, 0.25}};
    for (const Case& k : cases) {
        room.airtime[0] = jump(1, k.metres, k.hit, false, k.high, k.seconds);
        // The jump passed in sits in the very slot that _land empties, so _land has to finish
        // reading it, or hold a copy, before clearing.
        room._land(me(), row(), *room.airtime[0]);
        EXPECT_FALSE(room.airtime[0]) << "the jump record is cleared";
        EXPECT_EQ(me().earned, 0) << k.metres << " m, " << k.high << " m high, " << k.seconds << " s";
        EXPECT_EQ(row().hint, "");
        EXPECT_TRUE(row().landings.empty());
    }
}

TEST_F(CareerScoreTest, TheStuntPotAndTheRampLock) {
    room._land(me(), row(), jump(1, 33.0, "roof", true));
    EXPECT_EQ(me().earned, 21);
    // The same ramp within 90 s pays once.
    room._clock += 10.0;
    room._land(me(), row(), jump(1, 33.0, "roof", true));
    EXPECT_EQ(me().earned, 21);
    EXPECT_EQ(row().hint, "Этот трамплин уже оплачен  ·  Найди другой");
    // Another ramp within 60 s: cut to what the pot of 30 has left.
    room._land(me(), row(), jump(2, 33.0, "roof", true));
    EXPECT_EQ(me().earned, 30);
    EXPECT_EQ(notice(), "Пробил крышу и перелёт  ·  33 м   +9");
    // The pot is full: the hint names the seconds until the oldest pay lapses.
    room._clock += 5.5;
    // The first pay was made at 100 and counts for 60 s. The clock now reads 115.5, so 44.5 s
    // remain, shown rounded up as 45.
    room._land(me(), row(), jump(3, 25.0));
    EXPECT_EQ(me().earned, 30);
    EXPECT_EQ(row().hint, "За трюки уже +30  ·  Ещё через 45 с");
    // Once the first pay lapsed, 21 coins of pot are free again.
    room._clock += 45.0;
    room._land(me(), row(), jump(4, 33.0));
    // At 160.5 only the 9 from the second ramp still counts, so the 9 for 33 m fits in full: 30 +
    // 9 = 39.
    EXPECT_EQ(me().earned, 39);
}

TEST_F(CareerScoreTest, TwoRepairsWithinThreeMinutesPayABonus) {
    const int a = 2, b = 3;
    room.houses[a].repair_pay = 10;
    room.houses[b].repair_pay = 12;
    room._contract(me(), a, 2);
    EXPECT_EQ(me().earned, 10);
    EXPECT_EQ(row().hint, "Строитель  ·  Почини другой дом за 3 мин  +6");
    EXPECT_EQ(row().fixes.size(), 1u);
    room._clock += 60.0;  // the site pay has recovered
    room._contract(me(), b, 2);
    EXPECT_EQ(me().earned, 10 + 12 + 6);
    // The notice names this repair with its bonus, 12 + 6 = 18, not the sum of both repairs.
    EXPECT_EQ(notice(), "Два здания  ·  за ремонт +18 с бонусом");
    // The pair is used up, otherwise the next repair would earn a second bonus from the same two.
    EXPECT_TRUE(row().fixes.empty());
    EXPECT_EQ(row().silver["build"], 28);
    // A repair after the bonus starts a new pair; one older than 180 s no longer counts.
    room._clock += 60.0;
    room._contract(me(), a, 2);
    // One second past the limit, so the last repair pays its plain 12.
    room._clock += 181.0;
    room._contract(me(), b, 2);
    EXPECT_EQ(me().earned, 28 + 10 + 12);
}

TEST_F(CareerScoreTest, StandingsRows) {
    Car& rival = room.cars[20];
    rival.started = true;
    rival.park = false;
    room.board[20].wins = {{1, 500.0}, {2, 500.0}};
    row().wins = {{3, 500.0}, {4, 500.0}, {5, 500.0}};
    room.leads = {25, 0, -1, -1, -1};
    room.badges = {900, 2, 0, 0, 0};
    me().road_ticks = 301;
    const auto s = room.standings(0);
    // The viewer's 301 ticks are shown in steps of 3, as 300. Passing the leader's 900 takes 903,
    // which leaves 603 to go.
    EXPECT_EQ(s[0], (std::vector<int>{300, 900, 603, 0})) << "road: one 3-tick step past the leader";
    // The second figure comes from badges as it stands, 2, although the viewer already has 3 wins.
    // The last figure is the rival's two wins.
    EXPECT_EQ(s[1], (std::vector<int>{3, 2, 0, 2})) << "led by the viewer: the best rival's score";
    EXPECT_EQ(s[2], (std::vector<int>{0, 0, 3, 0})) << "nobody leads: the election threshold";
    EXPECT_TRUE(s[3].empty());
    EXPECT_EQ(s[4], (std::vector<int>{0, 0, 2, 0}));
}

TEST_F(CareerScoreTest, BulletinKeysForAGivenRoom) {
    // Of each pair here and in the next line, one entry ends after the clock's 100 and one before
    // it; only the later one may reach the tips.
    row().trick_locks = {{3, 110.0}, {4, 99.0}};
    me().jobs_by_site = {{7, 105.0}, {8, 50.0}};
    // Pays of 21 and 9 fill the stunt pot of 30, which sets the limit tip.
    row().landings = {{120.0, 21}, {130.0, 9}};
    row().jumps = {{3, 200.0}};
    me().paid_damage = {{130.0, "a", false, 5}, {90.0, "b", true, 3}};
    me().bump_ticks = 12;
    room.garages[0].turn = 2;
    room.garages[5].turn = 1;
    room.latest = "Бот 01   ·   Мотор 1   −280";
    room.latest_until = 101.0;
    room.play_time = 50.0;
    room.leads[0] = 20;
    room.badges[0] = 1000;
    room.cars[20].road_ticks = 5;

    CareerBulletin b = room.bulletin();
    ASSERT_TRUE(b.tips);
    EXPECT_EQ(b.tips->locked, (std::vector<int>{3}));
    EXPECT_EQ(b.tips->sites, (std::vector<int>{7}));
    EXPECT_TRUE(b.tips->limit);
    EXPECT_TRUE(b.tips->almost);
    EXPECT_EQ(b.damage_left, 19);
    EXPECT_EQ(b.impact, 12);
    EXPECT_EQ(b.advanced, 2);
    // The turns of all garages added up: 2 + 1.
    EXPECT_EQ(b.purchases, 3);
    EXPECT_EQ(b.last, room.latest);
    EXPECT_EQ(b.icon, "star");
    EXPECT_TRUE(b.career);
    EXPECT_DOUBLE_EQ(b.played, 50.0);
    EXPECT_DOUBLE_EQ(b.time, 100.0);
    EXPECT_EQ(b.wreck_kind, -1);
    ASSERT_EQ(b.tags.size(), 1u);
    EXPECT_EQ(b.tags[0].tag.slot, 20);
    // The badge of 1000 ticks at 30 a second gives 33 whole seconds; the leader's current 5 ticks
    // would give 0.
    EXPECT_EQ(b.tags[0].score, 33) << "the leader's winning series in seconds, not its current one";
    EXPECT_DOUBLE_EQ(b.tags[0].span, room.cars[20].half_length);

    // The bulletin is the caller's own: changing it leaves the room as it was.
    b.leads[0] = 7;
    b.earnings["hunt"] = 99;
    b.notices.push_back({"x", 1.0, 1});
    b.tags[0].tag.flags.push_back(4);
    EXPECT_EQ(room.leads[0], 20);
    // Asked with count because operator[] would itself add the missing key.
    EXPECT_EQ(row().silver.count("hunt"), 0u);
    EXPECT_TRUE(room.notices.empty());
    EXPECT_EQ(room.labels(0)[0].flags, (std::vector<int>{0}));

    // Later: the purchase line is gone, and after 240 s of play there are no tips.
    room._clock = 102.0;
    room.play_time = 240.0;
    b = room.bulletin();
    EXPECT_EQ(b.last, "");
    EXPECT_FALSE(b.tips);
    room.leads[4] = 3;
    // The play time is passed in here, so 239 s brings the tips back although the room's own
    // play_time stands at 240.
    b = room._personal_bulletin(0, {}, true, 239.0);
    ASSERT_TRUE(b.tips);
    EXPECT_FALSE(b.tips->almost) << "somebody leads the stunts";
}

TEST_F(CareerScoreTest, WorkInfoStatusLines) {
    const int id = 2;
    Site& h = room.houses[id];
    h.sections = 0b11;
    h.progress = 0.5;
    // Price and duration come from the room's own functions, so this test pins the wording and not
    // the tariff.
    const int price = Room::repair_price(h);
    ASSERT_GT(price, 0);
    const std::string pay = "   +" + std::to_string(price);
    const double left = 0.5 * Room::repair_duration(h);
    char buf[64];
    std::snprintf(buf, sizeof buf, "Стены  ·  осталось %.1f с", left);
    struct Case {
        const char* what;
        double quiet;
        // Slot of the car standing on the site, or -1 for none: 0 is the viewer's own car and 7
        // somebody else's.
        int blocked;
        int demolished;
        bool build;
        bool locked;
        std::string detail;
    } cases[] = {
        {"dust", 1.5, -1, -1, true, false, "Ждём, пока осядет пыль  ·  1.5 с" + pay},
        {"own car in it", 0, 0, -1, true, false, "Выехай из здания" + pay},
        {"another car in it", 0, 7, -1, true, false, "Площадка занята" + pay},
        {"just demolished", 0, -1, id, true, false, "Для ремонта отъедь и вернись" + pay},
        {"building", 0, -1, -1, true, false, buf + pay},
        {"site lock", 0, -1, -1, true, true, std::string(buf) + "  ·  без оплаты"},
    };
    for (const Case& k : cases) {
        h.quiet = k.quiet;
        h.blocked = k.blocked;
        me().demolished = k.demolished;
        me().build = k.build ? id : -1;
        // Drops the lock left by an earlier row, which would turn the pay into "без оплаты".
        me().jobs_by_site.clear();
        if (k.locked) me().jobs_by_site[id] = room._clock + 50.0;
        const auto info = room._work_info(0);
        ASSERT_TRUE(info) << k.what;
        EXPECT_TRUE(info->own);
        EXPECT_EQ(info->id, id);
        EXPECT_FALSE(info->dig);
        EXPECT_EQ(info->label, "Ремонт  ·  " + std::string(Map::label(h.kind))) << k.what;
        EXPECT_EQ(info->detail, k.detail) << k.what;
        EXPECT_DOUBLE_EQ(info->fill, 0.5);
    }
    // On foot there is no work info.
    me().walk = true;
    EXPECT_FALSE(room._work_info(0));
    me().walk = false;
    // Another builder's work nearby is shown under its vehicle.
    me().build = -1;
    Car& truck = room.cars[30];
    truck.build = id;
    truck.push = -1;
    truck.park = false;
    truck.rebuilding = false;
    truck.pos = me().pos + Vec2{20.0, 0.0};
    const auto other = room._work_info(0);
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->own);
    // rfind with position 0 can match only at the very start, so this asks whether the label
    // begins with the vehicle's name.
    EXPECT_EQ(other->label.rfind("Самосвал  ·  ", 0), 0u) << other->label;
}

TEST_F(CareerScoreTest, AnExcavatorBesideAStandingHouseIsShownTheDemolition) {
    JoinSpec digger;
    digger.kind = kinds::EXCAVATOR;
    room.configure(0, digger);
    ASSERT_TRUE(me().builder);
    const int id = 2;
    Site& h = room.houses[id];
    ASSERT_TRUE(section::intact(h));
    me().pos = h.pos + Vec2{h.radius + 3.0, 0.0};
    auto info = room._work_info(0);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->id, id);
    EXPECT_TRUE(info->dig);
    EXPECT_EQ(info->label, "Снос  ·  " + std::string(Map::label(h.kind)));
    EXPECT_EQ(info->detail, "Упрись ковшом в стену и держи газ   +35");
    // Digging it: the supports broken so far and the stroke's progress.
    me().push = id;
    me().push_time = 0.6;
    // Each set bit is one broken support, so three bits read as 3 of 5.
    h.sections = 0b111;
    info = room._work_info(0);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->detail, "Сломано опор  3 из 5   +35");
    EXPECT_DOUBLE_EQ(info->fill, 0.5);
    // Far from every building and with nobody working near: no work info.
    me().push = -1;
    me().pos = {1000.0, 1000.0};
    EXPECT_FALSE(room._work_info(0));
}

// The first row meets every condition and each later row spoils just one of them. The flyer is at
// 3.5 m, so a car standing at 2.0 m comes too close beneath it.
TEST_F(CareerScoreTest, AJumpPassesOverAMovingCarBelowIt) {
    struct Case {
        const char* what;
        double gap;    // horizontal distance, m
        double speed;  // of the car below, m/s
        double z;      // of the car below, m
        bool park;
        bool over;
    } cases[] = {
        {"a moving car under the flight", 1.0, 6.0, 0.0, false, true},
        {"too slow", 1.0, 3.9, 0.0, false, false},
        {"too far to the side", 2.1, 6.0, 0.0, false, false},
        {"roof too high", 1.0, 6.0, 2.0, false, false},
        {"parked", 1.0, 6.0, 0.0, true, false},
    };
    for (const Case& k : cases) {
        Career r;
        r.wall_clock = [] { return 1.8e9; };
        r.begin(JoinSpec{});
        // Parks everyone first, so that the flyer and the one car placed below it are the only
        // ones that can matter.
        for (Car& c : r.cars) c.park = true;
        Car& c = r.cars[0];
        c.park = false;
        c.started = true;
        c.pos = {150.0, 150.0};
        c.z = 3.5;
        // The record starts with over false, so a true afterwards can only come from the single
        // _drive step below.
        r.airtime[0] = JumpRecord{1, c.pos, r._clock, 3.5, false, ""};
        Car& o = r.cars[20];
        o.park = k.park;
        o.started = true;
        o.pos = c.pos + Vec2{0.0, k.gap};
        o.vel = {k.speed, 0.0};
        o.z = k.z;
        r._drive(c, 1.0 / 30.0);
        ASSERT_TRUE(r.airtime[0]) << k.what;
        EXPECT_EQ(r.airtime[0]->over, k.over) << k.what;
        // The record keeps the highest point reached, so the step must not lower it from 3.5.
        EXPECT_GE(r.airtime[0]->high, 3.5);
    }
}

TEST(CareerJump, ARampLaunchStartsAJumpThatEndsOnLanding) {
    Career room;
    room.wall_clock = [] { return 1.8e9; };
    room.begin(JoinSpec{});
    stunts::start(room, "house");
    Car& me = room.cars[0];
    // Ramps of started stunts are numbered from 8 up in the jump records.
    const int pad = 8 + room.stunts[0].id;
    Inputs in;
    in[0] = Input{};
    in[0]->gas = true;
    bool flew = false, hinted = false;
    // At most 10 s of driving with the gas held; the loop leaves on the first tick after the
    // flight, so the checks below see the room just after landing.
    for (int i = 0; i < 300; ++i) {
        room.step(1.0 / 30.0, in);
        const auto& jump = room.airtime[0];
        if (jump) {
            EXPECT_EQ(jump->pad, pad);
            EXPECT_GE(jump->high, me.z);
            flew = true;
            hinted = hinted || room.board[0].hint.rfind("В полёте  ·  ", 0) == 0;
        } else if (flew) {
            break;
        }
    }
    ASSERT_TRUE(flew) << "the ramp throws the car into the air";
    EXPECT_TRUE(hinted);
    EXPECT_FALSE(room.airtime[0]) << "the landing ends the jump";
    // The car breaks through the house's roof at the end of its flight: a paid stunt, the ramp
    // locked for 90 s and counted for the stunt score.
    EXPECT_GT(room.board[0].silver["stunts"], 0);
    EXPECT_EQ(room.last_trick[0].rfind("Пробил крышу · ", 0), 0u) << room.last_trick[0];
    // The lock runs for 90 s from the landing; asking for more than 80 leaves some slack.
    EXPECT_GT(room.board[0].trick_locks.at(pad), room._clock + 80.0);
    EXPECT_EQ(room.board[0].jumps.count(pad), 1u);
}

}  // namespace
}  // namespace sim
