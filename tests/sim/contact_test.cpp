// Car contacts, damage, frame strain, injuries and damage pay of the room.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sim/road_run.h"
#include "sim/room.h"
#include "sim/showroom.h"
#include "ready_car.h"

namespace sim {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

class ContactTest : public ::testing::Test {
protected:
    ContactTest() { room.wall_clock = [this] { return now; }; }

    // A started, unshielded car of the given kind standing at p, heading yaw 0 (facing -y).
    Car& ready(int slot, int kind = 10, Vec2 p = {}, int crew = 0) { return ready_car(room, slot, kind, p, crew); }

    Room room;
    double now = 1.7e9;
};

TEST(RoomContact, ExtentIsHalfTheBodyAlongADirection) {
    Car c;
    c.kind = 10;
    Room::_stats(c);  // half width 1.23, half length 2.05
    const Vec2 f = Room::forward(0);
    EXPECT_NEAR(Room::_extent(c, f, {1, 0}), 1.23, 1e-12);
    EXPECT_NEAR(Room::_extent(c, f, {0, -1}), 2.05, 1e-12);
    EXPECT_NEAR(Room::_extent(c, f, Vec2{1, 1} * std::sqrt(0.5)), (1.23 + 2.05) * std::sqrt(0.5), 1e-12);
}

TEST_F(ContactTest, DamageBreaksWheelsAndCornersByShock) {
    // The minibus: axle 6.2, frame 7.8, both ends of strength 1, no armour.
    const struct {
        const char* name;
        double shock, side;
        bool front, wall;
        double shield, impact_cd;
        bool park;
        bool broke;
        int mask;
        double sway;
    } cases[] = {
        {"a light knock", 5.0, -1, true, false, 0, 0, false, false, 0, 0},
        {"exactly the axle", 6.2, -1, true, false, 0, 0, false, true, 0b1, 1},
        {"from the right, at the rear", 6.2, 1, false, false, 0, 0, false, true, 0b1000, 1},
        {"both wheels of the axle and the corner", 1.85 * 6.2, -1, true, false, 0, 0, false, true, 0b10011, 1},
        {"the blow carries to the other corner", 14.0, 1, true, false, 0, 0, false, true, 0b110011, 1},
        {"shielded", 20.0, 1, true, false, 1.0, 0, false, false, 0, 1},
        {"shielded, but a wall", 6.2, -1, true, true, 1.0, 0, false, true, 0b1, 1},
        {"just hit", 8.0, -1, true, false, 0, 0.3, false, false, 0, 1},
        {"parked", 8.0, -1, true, true, 0, 0, true, false, 0, 1},
        {"not a number", NaN, 1, true, false, 0, 0, false, false, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Car& c = ready(12);
        c.shield = k.shield;
        c.impact_cd = k.impact_cd;
        c.park = k.park;
        c.sway = 0;
        EXPECT_EQ(room._damage(c, k.shock, k.side, k.front, k.wall), k.broke);
        EXPECT_EQ(c.mask, k.mask);
        EXPECT_EQ(c.sway, k.sway);
        if (k.broke) {
            EXPECT_EQ(c.impact_cd, 0.45);
            EXPECT_GT(c.repair, 0.0);
            EXPECT_EQ(c.repair_part, __builtin_ctz(unsigned(k.mask)));
        }
        c.mask = 0;
        c.repair = 0;
    }
    // A wreck and a plane that is already hit take nothing more.
    Car& wreck = ready(13);
    wreck.core = 3;
    wreck.mask = 255;
    EXPECT_FALSE(room._damage(wreck, 30.0, 1, true));
    Car& plane = room.cars[42];
    plane.mask = 0b100;
    EXPECT_FALSE(room._damage(plane, 30.0, 1, true));
}

TEST_F(ContactTest, ArmourTakesTheFirstBlowsOnACorner) {
    Car& c = ready(12);
    c.levels[2] = 3;
    Room::_stats(c);  // frame 12.6, two layers, axle still 6.2
    ASSERT_EQ(c.armor_layers, 2);
    const double shock = 1.02 * c.frame;
    // Two blows just past the frame: the wheels go, each of the corner's layers holds once.
    for (int i = 0; i < 2; ++i) {
        c.impact_cd = 0;
        room._damage(c, shock, -1, true);
        EXPECT_FALSE(c.mask >> 4 & 1) << i;
    }
    c.impact_cd = 0;
    room._damage(c, shock, -1, true);
    EXPECT_TRUE(c.mask >> 4 & 1);
}

TEST_F(ContactTest, HardBlowsHurtTheNearestCrewMember) {
    const struct {
        const char* name;
        int kind, crew;
        double shock, side;
        bool front;
        int wounded;  // seat bits
    } cases[] = {
        {"below any crew blow, no new corner", 10, 3, 11.0, -1, true, 0},  // the wheel and corner of q0 break: corner 4
        {"a window seat at 16", 10, 3, 16.0, 1, false, 1 << 3},
        {"a tight cabin holds to 19", 3, 1, 17.0, -1, true, 1 << 0},
        {"an open cabin at 11.5", 8, 1, 11.5, 1, true, 1 << 1},
        {"the corner's seat is empty: the seat of its side", 10, 1, 11.0, 1, false, 1 << 1},
        {"a one-seat car's driver", 24, 0, 12.0, 1, true, 1 << 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Car& c = ready(12, k.kind, {}, k.crew);
        room._damage(c, k.shock, k.side, k.front);
        int wounded = 0;
        for (int i = 0; i < 4; ++i)
            if (c.wounds[size_t(i)] > 0) wounded |= 1 << i;
        // A new corner past 1.35 frames throws out the seat of the quarter too.
        EXPECT_EQ(wounded & k.wounded, k.wounded);
        EXPECT_EQ(c.ejected, wounded);
        for (int i = 0; i < 4; ++i)
            if (wounded >> i & 1) EXPECT_EQ(c.wounds[size_t(i)], Room::SEAT_RECOVERY);
        c = room._new_car(12);
    }
    // Unmanned, already hurt, on foot, parked: no injury.
    Car& c = ready(13, 10, {}, 1);
    room._injury(c, 2, true);
    EXPECT_EQ(c.wounds[2], 0.0);
    c.wounds[1] = 2.0;
    room._injury(c, 1, true);
    EXPECT_EQ(c.wounds[1], 2.0);
    EXPECT_EQ(c.ejected, 0);
    room._injury(c, 0, false);
    EXPECT_EQ(c.wounds[0], 6.0);
    EXPECT_EQ(c.ejected, 0);
    // Spilling hurts and throws every manned seat named.
    Car& d = ready(14, 10, {}, 2);
    room._spill(d, 0b1101);
    EXPECT_EQ(d.ejected, 0b101);
    EXPECT_GE(d.sway, 0.56);
    const struct { int seats, corner, seat; } seat_at[] = {
        {1, 0, 0}, {1, 1, 0}, {1, 3, 3}, {3, 2, 2}, {3, 3, 2}, {3, 1, 1}, {4, 3, 3}, {2, 2, 2}};
    for (auto [seats, corner, seat] : seat_at) {
        Car e;
        e.seats = seats;
        EXPECT_EQ(Room::_seat_at(e, corner), seat) << seats << " " << corner;
    }
}

TEST_F(ContactTest, StrainBuildsUpToAWreck) {
    Car& c = ready(12, 10, {}, 2);  // limit 7 + 5.7 * 7.8 + 0.95 * 6.2 = 57.35
    const double limit = 57.35;
    EXPECT_FALSE(room._stress(c, 10.0, 0, true));  // nothing broken: no strain
    EXPECT_EQ(c.strain, 0.0);
    c.mask = 1;
    const double R = c.recovery;
    EXPECT_FALSE(room._stress(c, 10.0, 4, true));
    EXPECT_NEAR(c.strain, 10.0, 1e-12);
    EXPECT_EQ(c.core, 1);
    EXPECT_NEAR(c.repair, 0.32 * R, 1e-12);
    EXPECT_EQ(c.hit_part, 4);
    EXPECT_GE(c.sway, 0.46);
    EXPECT_FALSE(room._stress(c, 100.0, 4, true));  // a crash adds at most 0.65 of the limit
    EXPECT_NEAR(c.strain, 10.0 + 0.65 * limit, 1e-9);
    EXPECT_EQ(c.core, 2);
    EXPECT_NEAR(c.repair, 0.64 * R, 1e-12);
    EXPECT_TRUE(room._stress(c, 100.0, 6, false, true));
    EXPECT_EQ(c.core, 3);
    EXPECT_EQ(c.mask, 255);
    EXPECT_TRUE(c.rebuilding);
    EXPECT_EQ(c.ejected, 0b111);
    EXPECT_EQ(c.wounds, (std::array<double, 4>{6.0, 6.0, 6.0, 0.0}));
    EXPECT_FALSE(room._stress(c, 100.0, 6, true));  // rebuilding: no more strain

    // Slow pushes fill the pressure buffer; beyond it they count 6 %.
    Car& d = ready(13);
    d.mask = 1;
    d.pressure = 10.0;
    room._stress(d, 10.0, 0, false);
    EXPECT_NEAR(d.pressure, 16.0, 1e-12);
    EXPECT_NEAR(d.strain, 6.0 + 0.06 * 4.0, 1e-12);
    room._stress(d, 100.0, 0, false);
    EXPECT_NEAR(d.strain, 6.24 + 6.0, 1e-12);
}

TEST_F(ContactTest, BumpsGiveARunningSeriesItsGrace) {
    const struct { double impact; int road, off; double x; int bump, expect; } cases[] = {
        {5, 10, 0, 2, 0, road_run::COLLISION}, {4, 10, 0, 2, 0, 0}, {5, 0, 0, 2, 0, 0},
        {5, 10, 1, 2, 0, 0}, {5, 10, 0, 8.3, 0, 0}, {5, 10, 0, -8.2, 0, road_run::COLLISION},
        {5, 10, 0, 2, 7, 7},
    };
    for (auto k : cases) {
        Car c;
        c.road_ticks = k.road;
        c.off_ticks = k.off;
        c.x = k.x;
        c.bump_ticks = k.bump;
        Room::_bump(c, k.impact);
        EXPECT_EQ(c.bump_ticks, k.expect) << k.impact << " " << k.x;
    }
}

TEST_F(ContactTest, DamagePayIsLockedPerVictimAndWindow) {
    Car& sender = ready(0, 10);
    Car& victim = ready(1, 3);
    const struct {
        const char* name;
        int before, mask, old_core, core;
        double advance;  // room time passing first
        int pay;
    } steps[] = {
        {"a first part", 0, 1, 0, 0, 0, 1},
        {"another part of the same victim", 1, 3, 0, 0, 5, 0},
        {"no new part", 3, 3, 0, 0, 1, 0},
        {"the wreck pays too", 3, 255, 0, 3, 1, showroom::wreck_pay(3)},
        {"a wreck that was one already", 255, 255, 3, 3, 1, 0},
        {"the first row has expired", 0, 1, 0, 0, 55, 1},
    };
    for (const auto& k : steps) {
        SCOPED_TRACE(k.name);
        room._clock += k.advance;
        victim.mask = k.mask;
        victim.core = k.core;
        const int earned = sender.earned;
        room._damage_reward(sender, victim, k.before, k.old_core);
        EXPECT_EQ(sender.earned - earned, k.pay);
    }
    EXPECT_EQ(sender.damage_silver, 1 + 3 + 1);
    EXPECT_EQ(sender.damage_stamp, room._clock);
    // The expired row went when it was paid again; the wreck row is 56 s old and stays.
    ASSERT_EQ(sender.paid_damage.size(), 2u);
    EXPECT_TRUE(sender.paid_damage[0].wreck);
    EXPECT_EQ(sender.paid_damage[1].victim, "pilot-1");
    EXPECT_EQ(sender.paid_damage[1].expiry, room._clock + 60);
}

TEST_F(ContactTest, DamagePayStaysWithinTheWindowsLimit) {
    const struct {
        const char* name;
        int live;       // coins in live rows for other victims
        int kind;       // victim's kind, wrecked
        bool earning;
        int pay;
    } cases[] = {
        {"a full window", 12, 10, false, 0},
        {"the excavator's nine with four left", 8, 55, false, 4},
        {"the dump truck in full", 0, 52, false, 7},
        {"the limit of earning rooms", 12, 55, true, 9},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        room.earning_bots = k.earning;
        Car& sender = ready(0);
        Car& victim = ready(13, k.kind);
        for (int i = 0; i < k.live; ++i) sender.paid_damage.push_back({room._clock + 30, "x" + std::to_string(i), false, 1});
        victim.mask = 255;
        victim.core = 3;
        const int earned = sender.earned;
        room._damage_reward(sender, victim, 0, 0);
        EXPECT_EQ(sender.earned - earned, k.pay);
    }
    room.earning_bots = false;
    // Who is never paid: a bot in a plain room, the victim itself, a plane victim, rewards off.
    Car& bot = ready(12);
    Car& victim = ready(13);
    victim.mask = 1;
    room._damage_reward(bot, victim, 0, 0);
    EXPECT_EQ(bot.damage_silver, 0);
    Car& player = ready(1);
    player.mask = 1;
    room._damage_reward(player, player, 0, 0);
    EXPECT_EQ(player.damage_silver, 0);
    room.cars[42].mask = 0b100;
    room._damage_reward(player, room.cars[42], 0, 0);
    EXPECT_EQ(player.damage_silver, 0);
    room.damage_rewards = false;
    room._damage_reward(player, victim, 0, 0);
    EXPECT_EQ(player.damage_silver, 0);
}

TEST_F(ContactTest, JoiningRestoresTheRewardIdAndLiveLocks) {
    room._clock = 100.0;
    JoinSpec spec;
    spec.damage_locks = {
        {now + 200, "a", false, 1},  // at most the window
        {now + 30, "b", true, 9},
        {now + 30, "c", true, 10},   // more than any wreck pays
        {now + 30, "d", false, 2},   // a part pays one
        {now + 30, "e", true, 0},
        {now - 1, "f", false, 1},    // expired
        {NaN, "g", false, 1},
    };
    room.join(0, spec);
    const Car& c = room.cars[0];
    EXPECT_EQ(c.reward_id, "pilot-0");
    ASSERT_EQ(c.paid_damage.size(), 2u);
    EXPECT_EQ(c.paid_damage[0].expiry, 160.0);
    EXPECT_EQ(c.paid_damage[0].victim, "a");
    EXPECT_EQ(c.paid_damage[1].expiry, 130.0);
    EXPECT_EQ(c.paid_damage[1].paid, 9);
    EXPECT_TRUE(c.paid_damage[1].wreck);

    // At most a window's worth of rows (twice that with earning bots).
    spec.reward_id = "0123456789abcdef01234567";
    spec.damage_locks.assign(30, {now + 10, "v", false, 1});
    room.join(1, spec);
    EXPECT_EQ(room.cars[1].reward_id, spec.reward_id);
    EXPECT_EQ(room.cars[1].paid_damage.size(), 12u);
    room.earning_bots = true;
    room.join(2, spec);
    EXPECT_EQ(room.cars[2].paid_damage.size(), 24u);
}

TEST_F(ContactTest, AHeadOnShovePaysTheCarThatMovedIntoTheOther) {
    Car& a = ready(0, 10, {0, 0});
    Car& b = ready(1, 10, {0, -4.0});  // 0.1 m into a's front
    a.vel = {0, -12.0};
    room._contact(a, b);
    // Closing 12 m/s, equal masses: impulse 12 * 1.31 / 2 along the forward axis.
    const double impulse = 12.0 * 1.31 / 2;
    EXPECT_NEAR(a.vel.y, -12.0 + impulse, 1e-12);
    EXPECT_NEAR(b.vel.y, -impulse, 1e-12);
    EXPECT_NEAR(a.pos.y, 0.054, 1e-12);
    EXPECT_NEAR(b.pos.y, -4.054, 1e-12);
    // Both break: a its front-left wheel and corner, b its rear-left.
    EXPECT_EQ(a.mask, 0b10001);
    EXPECT_EQ(b.mask, 0b1000100);
    // Only the car that moved into the other is paid; the struck car carries its push link.
    EXPECT_EQ(a.damage_silver, 1);
    EXPECT_EQ(b.damage_silver, 0);
    ASSERT_TRUE(b.carried.has_value());
    EXPECT_EQ(b.carried->slot, 0);
    EXPECT_EQ(b.carried->serial, a.serial);
    EXPECT_NEAR(b.carried->speed, impulse, 1e-12);
    EXPECT_NEAR(b.carried->until, room._clock + 0.7, 1e-12);
    EXPECT_FALSE(a.carried.has_value());
}

TEST_F(ContactTest, AChainPushIsCreditedToTheFirstPusher) {
    Car& a = ready(0, 10, {0, 0});
    Car& b = ready(12, 10, {0, -4.0});
    Car& c = ready(13, 10, {0, -8.2});
    a.vel = {0, -20.0};
    room._contact(a, b);
    ASSERT_TRUE(b.carried.has_value());
    b.pos = {0, -4.1};
    c.pos = {0, -8.0};  // b now 0.1 m into c
    room._contact(b, c);
    EXPECT_NE(c.mask, 0);
    // The bot in the middle earns nothing; the player who started the chain is paid for c too.
    ASSERT_EQ(a.paid_damage.size(), 2u);
    EXPECT_EQ(a.paid_damage[0].victim, "bot-12");
    EXPECT_EQ(a.paid_damage[1].victim, "bot-13");
    EXPECT_EQ(b.damage_silver, 0);
    ASSERT_TRUE(c.carried.has_value());
    EXPECT_EQ(c.carried->slot, 0);
    // b, already broken, was squeezed between its pusher and c: strained and marked.
    EXPECT_GT(b.strain, 0.0);
    EXPECT_EQ(b.pinch_by, 0);
    EXPECT_EQ(a.pinch_target, 12);
    EXPECT_NEAR(b.pinch_until, room._clock + 0.55, 1e-12);
    EXPECT_FALSE(b.carried.has_value());  // used up
}

TEST_F(ContactTest, BodiesWithinTheMarginStrikeRidersButExchangeNothing) {
    for (double gap : {0.2, 0.4}) {
        SCOPED_TRACE(gap);
        Car& a = ready(12, 10, {0, 0}, 1);
        Car& b = ready(13, 10, {2.46 + gap, 0}, 1);
        a.mask = 1 << 5;  // a's front-right corner is torn: its rider sticks out
        a.vel = {0, -10.0};
        room._contact(a, b);
        EXPECT_EQ(a.vel, (Vec2{0, -10.0}));
        EXPECT_EQ(b.vel, (Vec2{}));
        EXPECT_EQ(a.pos, (Vec2{}));
        EXPECT_EQ(a.ejected, gap < 0.34 ? 0b10 : 0);
        EXPECT_EQ(b.ejected, 0);  // behind a whole corner a window rider takes 13 m/s
    }
}

TEST_F(ContactTest, StackedCarsResolveVerticallyOnlyWhenFarApartInHeight) {
    // 1.7 m up, the vertical overlap (0.15 m) is the smallest: the upper car rests on a
    // grounded lower car, which does not move.
    Car& a = ready(12, 10, {0, 0});
    Car& b = ready(13, 10, {0.3, 0});
    b.z = 1.7;
    b.w = -5.0;
    room._contact(a, b);
    EXPECT_NEAR(b.z, 1.7 + 0.15 + 0.008, 1e-12);
    EXPECT_NEAR(b.w, -5.0 + 5.0 * 1.31, 1e-12);
    EXPECT_EQ(a.pos, (Vec2{}));
    EXPECT_EQ(a.z, 0.0);
    EXPECT_EQ(a.w, 0.0);
    EXPECT_EQ(b.pos, (Vec2{0.3, 0}));
    // 0.4 m up they meet side by side only.
    Car& c = ready(14, 10, {0, 100});
    Car& d = ready(15, 10, {0.3, 100});
    d.z = 0.4;
    room._contact(c, d);
    EXPECT_EQ(d.z, 0.4);
    EXPECT_NEAR(d.pos.x - c.pos.x, 2.46 + 0.008, 1e-12);
}

TEST_F(ContactTest, TheStepPaysDeferredCreditsOncePerVictim) {
    Car& a = ready(0, 10, {50, 180});
    Car& b = ready(1, 10, {50, 176});
    a.vel = {0, -14.0};
    a.launch = 0;
    Inputs inputs{};
    Input gas;
    gas.gas = true;
    inputs[0] = gas;
    room.step(1.0 / 30.0, inputs);
    // Both passes touch the pair; the victim's damage is paid once, after the contacts.
    EXPECT_NE(b.mask, 0);
    EXPECT_EQ(a.damage_silver, 1);
    EXPECT_TRUE(room._contact_pay.empty());
}

}  // namespace
}  // namespace sim
