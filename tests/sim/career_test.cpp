/*
 * Checks that a career room runs its bots' economy by the rules, restores a checkpoint without
 * trusting its numbers, and saves it so that a second room continues from the same state. Most
 * tests begin a room from a checkpoint, write the clock, coins or earnings straight into its
 * public state, then call a single rule such as _buy or _next, or drive the whole room with step.
 * Those writes must come after begin, which fills the garages and cars from the checkpoint. The
 * last tests stage the trial scenes and run a long scripted drive that samples the room's limits.
 */
#include "sim/career.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "sim/map.h"
#include "sim/section.h"
#include <limits>

namespace sim {
namespace {

// Thirty steps make one second of room time, so the step counts below convert directly: 60 steps
// are two seconds.
constexpr double DT = 1.0 / 30.0;

// Gives input to slot 0 alone; the other slots stay empty. Passing a plain {} to step instead
// means that nobody sends input, which the waiting-room test treats differently from a parked
// player.
Inputs gas() {
    Inputs in;
    in[0] = Input{};
    in[0]->gas = true;
    return in;
}

class CareerTest : public ::testing::Test {
protected:
    // The wall clock is pinned before begin runs, so no result here depends on the time of day the
    // test is run.
    CareerTest() { room.wall_clock = [] { return 1.8e9; }; }
    // Without an argument the checkpoint is empty and the room counts as new, not resumed. Tests
    // call this once, before they touch garages or cars.
    void start(const CareerCheckpoint& saved = {}) { room.begin(JoinSpec{}, saved); }
    // Dereferences the lookup unchecked, so pass only slots that have a garage: 12 to 41.
    BotGarage& garage(int slot) { return *room.garage_at(slot); }
    Career room;
};

// start() is left out on purpose: these values must already hold after construction, before any
// checkpoint is read.
TEST_F(CareerTest, CreationSwitchesToCareerRules) {
    EXPECT_TRUE(room.earning_bots);
    EXPECT_EQ(room.leads, (std::vector<int>{-1, -1, -1, -1, -1}));
    EXPECT_EQ(room.badges.size(), 5u);
    EXPECT_EQ(room.stunts.size(), 10u);  // two ramps of every room and eight career ramps
}

TEST_F(CareerTest, ANewCareerGivesEveryBotAFreshGarage) {
    start();
    EXPECT_FALSE(room.resumed);
    ASSERT_EQ(room.garages.size(), 30u);
    for (int i = 0; i < 30; ++i) {
        const BotGarage& g = room.garages[size_t(i)];
        EXPECT_EQ(g.slot, 12 + i);
        EXPECT_EQ(g.account.coins, 120);
        EXPECT_EQ(g.account.parts, (std::array<int, 4>{}));
        EXPECT_EQ(g.account.crew, 0);
        EXPECT_EQ(g.turn, 0);
        EXPECT_EQ(g.account.kind, room.cars[size_t(g.slot)].kind);
        EXPECT_TRUE(room.cars[size_t(g.slot)].earns);
    }
    // Nobody has earned anything: rich or not, no bot buys.
    for (BotGarage& g : room.garages) g.account.coins = 100000;
    // Wealth alone must not trigger a purchase. The cars' earnings are still zero here, so every
    // turn stays 0 and the room has nothing new to save.
    for (BotGarage& g : room.garages) room._buy(room.cars[size_t(g.slot)], g);
    for (const BotGarage& g : room.garages) EXPECT_EQ(g.turn, 0) << g.slot;
    EXPECT_FALSE(room.changed);
}

// Each row sets turn, crew and loadout by hand and asks _next for a plan, which buys nothing. The
// turn says where in the bot's own order the search starts; entries that cannot be bought are
// passed over. Slot 25 shows it: at turn 0 with no crew it hires, and with crew 1 the same entry
// is impossible, so the plan becomes gear.
TEST_F(CareerTest, PurchasePlansFollowTheBotsOrderAndTurn) {
    start();
    struct Case {
        int slot;
        int turn;
        int crew;
        std::array<int, 4> loadout;
        const char* op;
        int id;
        // Names count from one while ids count from zero: gear with id 1 is shown as 2, and hiring
        // id 1 as the second crew member.
        const char* name;
        int cost;
    };
    const Case cases[] = {
        {12, 0, 0, {}, "buy", 0, "Мотор 1", 280},         // race order 0 opens with the engine
        {13, 0, 0, {}, "buy", 1, "Колёса 1", 240},        // race order 1: tires of kind 19
        {14, 0, 0, {}, "train", 0, "Навык · 1", 160},     // race order 2: the driver's rank
        {24, 0, 0, {}, "buy", 3, "Оснащение 1", 120},     // chase order 3: driver gear
        {25, 0, 0, {}, "hire", 1, "Чувак 2", 340},        // chase order 4: one more crew member
        {25, 1, 1, {}, "gear", 1, "Оснащение · 2", 120},  // a full car walks on to the seat
        {25, 7, 1, {}, "gear", 1, "Оснащение · 2", 120},  // turn 7 enters where turn 0 did: hire is impossible
        {30, 0, 0, {}, "buy", 2, "Кузов 1", 260},         // builders: order 6, the frame
        {33, 0, 0, {}, "buy", 0, "Мотор 1", 300},         // order 7, the excavator's engine
        {15, 6, 3, {0, 0, 0, 0}, "gear", 1, "Оснащение · 2", 120},  // equal prices: the lower seat
        {15, 6, 3, {0, 1, 0, 0}, "gear", 2, "Оснащение · 3", 120},  // the cheapest seat
    };
    for (const Case& k : cases) {
        BotGarage& g = garage(k.slot);
        g.turn = k.turn;
        g.account.crew = k.crew;
        g.account.loadout = k.loadout;
        // The garage is reused by later rows for the same slot, which is why turn, crew and
        // loadout are all reset before each call.
        const auto plan = room._next(room.cars[size_t(k.slot)], g);
        ASSERT_TRUE(plan) << k.slot << " turn " << k.turn;
        EXPECT_EQ(plan->op, k.op) << k.slot;
        EXPECT_EQ(plan->id, k.id) << k.slot;
        EXPECT_EQ(plan->name, k.name) << k.slot;
        EXPECT_EQ(plan->cost, k.cost) << k.slot;
    }
    // A car with everything bought has no plan left.
    BotGarage& full = garage(17);  // kind 24: one seat, no crew to hire
    // Rank 3 is the top for parts and skills. Only the first skill is filled because this car has
    // no other seat; the zeros behind it must not produce a training plan.
    full.account.parts = {3, 3, 3, 3};
    full.account.skills = {3, 0, 0, 0};
    EXPECT_FALSE(room._next(room.cars[17], full));
}

TEST_F(CareerTest, APurchaseNeedsEarningsAndLeavesTwentyCoinsTheFirstTime) {
    start();
    Car& c = room.cars[12];
    BotGarage& g = garage(12);
    ASSERT_TRUE(g.plan);
    ASSERT_EQ(g.plan->cost, 280);
    // Any earnings above zero open the shop, so from here on only the coins decide.
    c.earned = 5;
    // The plan costs 280, so 299 coins would leave 19, one short of the reserve. With 300 exactly
    // 20 remain and the purchase goes through.
    g.account.coins = 299;
    room._buy(c, g);
    EXPECT_EQ(g.turn, 0) << "the first purchase must leave 20 coins";
    g.account.coins = 300;
    // The clock is set by hand to make the announcement's end predictable: it stays up four
    // seconds, from 12.5 to 16.5.
    room._clock = 12.5;
    room._buy(c, g);
    EXPECT_EQ(g.turn, 1);
    EXPECT_EQ(g.account.coins, 20);
    EXPECT_EQ(g.account.parts[0], 1);
    EXPECT_EQ(c.levels[0], 1) << "the car is configured from the account";
    EXPECT_EQ(g.last, "Мотор 1");
    EXPECT_EQ(room.latest, "Бот 01   ·   Мотор 1   −280");
    EXPECT_EQ(room.latest_slot, 12);
    EXPECT_DOUBLE_EQ(room.latest_until, 16.5);
    EXPECT_TRUE(room.changed);
    ASSERT_TRUE(g.plan);
    EXPECT_EQ(g.plan->name, "Колёса 1") << "the plan walks on from the new turn";
    // Later purchases may spend everything.
    g.account.coins = g.plan->cost;
    // The balance equals the price, so this succeeds only because the reserve no longer applies
    // after turn 0.
    room._buy(c, g);
    EXPECT_EQ(g.turn, 2);
    EXPECT_EQ(g.account.coins, 0);
    // A wrecked or rebuilding car buys nothing.
    g.account.coins = 100000;
    // Money and earnings are both sufficient at this point, which leaves the rebuilding flag as
    // the only reason for the refusal.
    c.rebuilding = true;
    room._buy(c, g);
    EXPECT_EQ(g.turn, 2);
}

TEST_F(CareerTest, PurchaseLinesNumberTheBotsFromOne) {
    // The number is the slot less 11, so slots 12 to 41 map to 1 to 30 and slot 29 below is
    // announced as 18.
    EXPECT_EQ(room._bot_number(12), 1);
    EXPECT_EQ(room._bot_number(41), 30);
    start();
    Car& c = room.cars[29];
    BotGarage& g = garage(29);
    c.earned = 1;
    g.account.coins = 5000;
    room._buy(c, g);
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // purchased item open.
    EXPECT_EQ(room.latest.rfind("Бот 18   ·   ", 0), 0u) << room.latest;
}

TEST_F(CareerTest, ARefusedPlanStaysAndIsTriedEveryThirtyTicks) {
    start();
    BotGarage& g = garage(13);
    Car& c = room.cars[13];
    g.plan = PurchasePlan{"buy", 9, "Мотор 9", 10};  // a command the account refuses
    g.account.coins = 1000;
    c.earned = 50;
    // The settled total is raised together with the car's earnings. Otherwise the first step would
    // book the 50 as fresh income and change the balance.
    g.account.previous = 50;
    room.step(DT, gas());
    // With the step above this makes 90 ticks, enough for three attempts. The refused plan must
    // survive all of them without advancing the turn or being replaced.
    for (int i = 1; i < 90; ++i) room.step(DT, gas());
    EXPECT_EQ(g.turn, 0);
    ASSERT_TRUE(g.plan);
    EXPECT_EQ(g.plan->id, 9);
    // Once the plan can be bought, it is bought at the bot's next attempt.
    g.plan = PurchasePlan{"buy", 1, "Колёса 1", 240};
    int bought_at = -1;
    // Thirty steps contain exactly one attempt for this bot, so the loop cannot miss it. Leaving
    // at the first purchase keeps the tick number for the check below.
    for (int i = 0; i < 30 && bought_at < 0; ++i) {
        room.step(DT, gas());
        if (g.turn == 1) bought_at = room.tick_no;
    }
    // Attempts are spread over the ticks by slot: slot 13 tries on ticks that leave 13 when
    // divided by 30.
    EXPECT_EQ(bought_at % 30, 13);
}

TEST_F(CareerTest, BotCoinsFollowTheirEarnings) {
    start();
    // This first step starts the world and settles any earlier difference, so the next one books
    // only the seven added by hand.
    room.step(DT, gas());
    BotGarage& g = garage(20);
    Car& c = room.cars[20];
    const int64_t coins = g.account.coins;
    c.earned += 7;
    room.step(DT, gas());
    // Income is the difference between the car's earnings and the last settled total. That total
    // must move along with it, or the same seven coins would be paid again on the next step.
    EXPECT_EQ(g.account.coins, coins + 7);
    EXPECT_EQ(g.account.previous, c.earned);
}

TEST_F(CareerTest, TheWorldWaitsForTheFirstStartAndStandsStillWhileParked) {
    start();
    const Vec2 bot = room.cars[12].pos;
    Inputs parked;
    parked[0] = Input{};
    parked[0]->park = true;
    // Gas is held as well, to show that parking wins: otherwise it would start the world.
    parked[0]->gas = true;
    for (int i = 0; i < 60; ++i) room.step(DT, parked);
    EXPECT_TRUE(room.parked);
    EXPECT_FALSE(room.running);
    EXPECT_EQ(room.play_time, 0.0);
    EXPECT_EQ(room._clock, 0.0);
    EXPECT_EQ(room.cars[12].pos, bot);
    // No input: still waiting.
    for (int i = 0; i < 10; ++i) room.step(DT, {});
    EXPECT_FALSE(room.running);
    EXPECT_FALSE(room.parked);
    EXPECT_EQ(room._clock, 0.0);
    // Gas starts the world; from then on it runs without input.
    room.step(DT, gas());
    EXPECT_TRUE(room.running);
    // One step with gas and 29 without make 30 steps, exactly one second of play. The 70 steps
    // before the start must not count.
    for (int i = 0; i < 29; ++i) room.step(DT, {});
    EXPECT_NEAR(room.play_time, 1.0, 1e-9);
    EXPECT_NEAR(room._clock, 1.0, 1e-9);
    EXPECT_NE(room.cars[12].pos, bot);
    // A step that is not a number changes nothing.
    room.step(std::nan(""), gas());
    EXPECT_NEAR(room.play_time, 1.0, 1e-9);
}

// Gas that starts a driver's world does nothing for a player on foot. The same input starts it as
// soon as manual is set.
TEST_F(CareerTest, OnFootTheFirstStartIsAManualInput) {
    start();
    room.cars[0].walk = true;
    Inputs in;
    in[0] = Input{};
    in[0]->gas = true;
    room.step(DT, in);
    EXPECT_FALSE(room.running);
    in[0]->manual = true;
    room.step(DT, in);
    EXPECT_TRUE(room.running);
}

TEST_F(CareerTest, ACheckpointRestoresGaragesAndCarsAndClampsWhatCannotBe) {
    CareerCheckpoint saved;
    saved.time = 321.5;
    CheckpointBot a;
    a.parts = {1, 2, 0, 1};
    a.skills = {1, 0, 0, 0};
    a.kit = {0, 1, 0, 0};
    a.crew = 1;
    a.coins = 777;
    a.turn = 4;
    a.last = "Кузов 1";
    a.total = 900;
    a.best = 1200;
    a.cycle = 3;
    a.stars = 5;
    a.air = 2;
    saved.roster[15] = a;
    CheckpointBot hostile;
    // Covers each way a rank can be wrong: 9 is cut to 3, -4 rises to 0, 2.7 loses its fraction
    // and becomes 2, and 1e300 must be limited before it is turned into an int, since that
    // conversion is undefined out of range.
    hostile.parts = {9, -4, 2.7, 1e300};  // ranks are clamped to 0..3
    hostile.skills = {1, 2, 3};           // not four entries: all 0
    hostile.crew = 99;
    hostile.coins = -50;
    hostile.turn = -3;
    // Far beyond 32 bits. A careless narrowing could turn this total into zero or a negative
    // number, so the check below asks only that it stays positive.
    hostile.total = int64_t(1) << 60;
    hostile.best = -7;
    hostile.stars = -1;
    hostile.air = 255;
    hostile.last = std::string(5000, 'x');
    saved.roster[16] = hostile;
    saved.roster[3] = a;    // a player slot: not a bot garage
    saved.roster[400] = a;  // no such slot
    start(saved);
    EXPECT_TRUE(room.resumed);
    EXPECT_DOUBLE_EQ(room.play_time, 321.5);

    const BotGarage& g = garage(15);
    EXPECT_EQ(g.account.coins, 777);
    EXPECT_EQ(g.account.parts, (std::array<int, 4>{1, 2, 0, 1}));
    EXPECT_EQ(g.account.crew, 1);
    EXPECT_EQ(g.turn, 4);
    // The saved total returns as the already settled amount, so 900 coins of old earnings are not
    // paid out a second time on top of the 777.
    EXPECT_EQ(g.previous, 900);
    EXPECT_EQ(g.last, "Кузов 1");
    const Car& c = room.cars[15];
    EXPECT_EQ(c.levels[0], 1);
    EXPECT_EQ(c.crew, 1);
    EXPECT_EQ(c.road_best, 1200);
    EXPECT_EQ(c.road_cycle, 3);
    EXPECT_EQ(c.stars, 5);
    EXPECT_EQ(c.air_ids, 2);

    const BotGarage& h = garage(16);
    EXPECT_EQ(h.account.parts, (std::array<int, 4>{3, 0, 2, 3}));
    EXPECT_EQ(h.account.skills, (std::array<int, 4>{}));
    EXPECT_LE(h.account.crew, 3);
    EXPECT_GE(h.account.crew, 0);
    EXPECT_EQ(h.account.coins, 0);
    EXPECT_EQ(h.turn, 0);
    EXPECT_GT(h.previous, 0);
    // An overlong text is dropped whole, not shortened.
    EXPECT_EQ(h.last, "");
    EXPECT_EQ(room.cars[16].road_best, 0);
    // Stars are bits, not a count. -1 has all bits set, and the mask keeps the lowest 21; in the
    // same way 255 keeps two bits for air_ids and becomes 3.
    EXPECT_EQ(room.cars[16].stars, (1 << 21) - 1);
    EXPECT_EQ(room.cars[16].air_ids, 3);
    // The entries for slots 3 and 400 must add no garage.
    EXPECT_EQ(room.roster_info().size(), 30u);
}

// A saved burst decides the mode whatever the turn: 0 with turn 5 still gives 0. Only its lowest
// bit counts, so 3 gives 1 and 2 gives 0. -1 must give 1, although the C++ remainder -1 % 2 is -1.
// Without a burst the turn decides.
TEST_F(CareerTest, FootSoldiersTakeTheirFireModeFromTheEntryOrTheirPurchases) {
    struct Case {
        std::optional<int> burst;
        int turn;
        int mode;
    } cases[] = {{std::nullopt, 0, 0}, {std::nullopt, 2, 1}, {0, 5, 0}, {3, 0, 1}, {2, 0, 0}, {-1, 0, 1}};
    for (const Case& k : cases) {
        Career r;
        r.wall_clock = [] { return 1.8e9; };
        CareerCheckpoint saved;
        saved.roster[37].turn = k.turn;
        saved.roster[37].burst = k.burst;
        r.begin(JoinSpec{}, saved);
        EXPECT_EQ(r.cars[37].mode, k.mode) << "burst " << k.burst.value_or(-99) << " turn " << k.turn;
        // The checkpoint stores the resolved mode, so after one save the mode no longer has to be
        // derived from the turn.
        EXPECT_EQ(r.checkpoint().roster.at(37).burst, k.mode);
    }
}

TEST_F(CareerTest, LimitsRestoreAsRoomTimesAndHostileEntriesAreDropped) {
    CareerCheckpoint saved;
    CheckpointLimits& mine = saved.limits[0];
    // One usable lock among four kinds of bad entry: an unknown slot, negative time left and NaN
    // are dropped, while a finite but far too long time is kept and cut to Hunt::RETRY.
    mine.locks = {{20, 30.0}, {99, 5.0}, {21, -1.0}, {22, std::nan("")}, {23, 1e9}};
    mine.trick_locks = {{3, 40.0}, {8 + Map::buildings, 10.0}, {-2, 10.0}};
    // Given out of order, because restoring has to sort by expiry. The entry worth 0 coins
    // disappears, which leaves 10, 20 and 50.
    mine.landings = {{50.0, 9}, {10.0, 6}, {20.0, 500}, {5.0, 0}};
    mine.paid = {{30.0, 8}, {-5.0, 4}};
    mine.advances = {{24, {500.0, 4}}, {77, {5.0, 4}}, {25, {5.0, -2}}};
    mine.trees = 17;
    mine.stars = -4;
    mine.sites = {{1, 50.0}};  // the player's site locks live in the profile
    CheckpointLimits& bot = saved.limits[20];
    // Infinity is dropped here, unlike the large finite time above that is merely cut.
    bot.sites = {{2, 40.0}, {100000, 10.0}, {3, std::numeric_limits<double>::infinity()}};
    bot.damage = {{30.0, "abc", true, 5}, {-1.0, "x", false, 1}, {10.0, "y", false, 1000}};
    const CheckpointLimits player = mine;  // copied: the entries below move the table's rows
    saved.limits[5] = player;  // a player slot other than 0: not restored
    saved.limits[42] = player;  // a plane
    saved.limits[-1] = player;
    start(saved);

    // A new room's clock starts at 0, so the seconds left in the checkpoint and the expiry times
    // in the room are the same numbers.
    const BoardRow& r = room.board[0];
    EXPECT_EQ(r.locks, (std::map<int, double>{{20, 30.0}, {23, Hunt::RETRY}}));
    EXPECT_EQ(r.trick_locks, (std::map<int, double>{{3, 40.0}}));
    ASSERT_EQ(r.landings.size(), 3u);
    EXPECT_EQ(r.landings[0].expiry, 10.0) << "in expiry order";
    EXPECT_EQ(r.landings[1].coins, 30) << "coins cut to the stunt pot";
    ASSERT_EQ(r.paid.size(), 1u);
    ASSERT_EQ(r.deposits.size(), 1u);
    EXPECT_EQ(r.deposits.at(24).expiry, Hunt::RETRY);
    EXPECT_EQ(r.trees, 3);
    EXPECT_EQ(r.stars, 0);
    EXPECT_TRUE(room.cars[0].jobs_by_site.empty());
    EXPECT_TRUE(room.board[5].locks.empty());

    const Car& b = room.cars[20];
    EXPECT_EQ(b.jobs_by_site, (std::map<int, double>{{2, 40.0}}));
    ASSERT_EQ(b.paid_damage.size(), 2u);
    EXPECT_EQ(b.paid_damage[0].victim, "abc");
    EXPECT_TRUE(b.paid_damage[0].wreck);
    // The claimed 1000 is cut to 9 and the row kept. Damage rows also keep their saved order: the
    // one expiring at 30 still stands before the one at 10.
    EXPECT_EQ(b.paid_damage[1].paid, 9);

    // The hostile room steps like any other.
    for (int i = 0; i < 300; ++i) room.step(DT, gas());
    for (const Car& c : room.cars) EXPECT_TRUE(car_finite(c)) << c.slot;
}

TEST_F(CareerTest, ACheckpointKeepsWhatStillRunsAsSecondsLeft) {
    start();
    // Times in the room are absolute, those in a checkpoint relative. At second 500 a lock until
    // 530 is saved as 30, the trick lock until 560 as 60 and the damage row until 510 as 10.
    room._clock = 500.0;
    room.board[0].locks[20] = 530.0;
    room.board[0].locks[21] = 400.0;  // lapsed: left out
    room.board[0].trick_locks[9] = 560.0;
    room.cars[14].jobs_by_site[4] = 520.0;
    room.cars[14].paid_damage.push_back({510.0, "v", false, 1});
    room.play_time = 77.0;
    garage(18).turn = 3;
    garage(18).account.coins = 42;
    const CareerCheckpoint saved = room.checkpoint();
    EXPECT_EQ(saved.limits.at(0).locks, (std::map<int, double>{{20, 30.0}}));
    EXPECT_EQ(saved.limits.at(0).trick_locks.at(9), 60.0);
    // Slot 0's site locks are left out, while the bot in slot 14 keeps its own.
    EXPECT_TRUE(saved.limits.at(0).sites.empty());
    EXPECT_EQ(saved.limits.at(14).sites.at(4), 20.0);
    EXPECT_EQ(saved.limits.at(14).damage.at(0).expiry, 10.0);
    EXPECT_EQ(saved.roster.size(), 30u);
    EXPECT_EQ(*saved.time, 77.0);

    Career next;
    next.wall_clock = [] { return 1.8e9; };
    next.begin(JoinSpec{}, saved);
    EXPECT_EQ(next.board[0].locks.at(20), 30.0) << "a lock to second 530 of a room saved at 500 runs to 30";
    EXPECT_EQ(next.cars[14].jobs_by_site.at(4), 20.0);
    EXPECT_EQ(next.garage_at(18)->turn, 3);
    EXPECT_EQ(next.garage_at(18)->account.coins, 42);
    EXPECT_EQ(next.play_time, 77.0);
    // Saved again at once, the checkpoint is the same.
    const CareerCheckpoint again = next.checkpoint();
    EXPECT_EQ(again.limits.at(0).locks, saved.limits.at(0).locks);
    EXPECT_EQ(again.roster.at(18).coins, saved.roster.at(18).coins);
    EXPECT_EQ(again.roster.at(18).total, saved.roster.at(18).total);
}

// Each trial gets its own room, because arranging one moves cars and sets timers that would
// disturb the next.
TEST_F(CareerTest, TrialsStageThePlayerAndTheirRivals) {
    start();
    room.arrange_works();
    const Site& h = room.houses[5];
    EXPECT_EQ(room.scatter_seed, 0u);
    EXPECT_EQ(h.digger, 33);
    EXPECT_EQ(room.cars[33].task, 5);
    EXPECT_DOUBLE_EQ(room.cars[0].yaw, h.yaw);
    // The distance combines two perpendicular offsets: 1 to the side, and the house's half depth
    // plus 5.25 away from its centre.
    EXPECT_NEAR((room.cars[0].pos - h.pos).length(), std::hypot(1.0, section::half(h).y + 5.25), 1e-9);

    Career squad;
    squad.wall_clock = [] { return 1.8e9; };
    squad.begin(JoinSpec{});
    squad.arrange_squad();
    EXPECT_EQ(squad.scatter_seed, 788u);
    const Car& me = squad.cars[0];
    const Car& scout = squad.cars[36];
    const Vec2 f = Room::forward(me.yaw);
    const Vec2 off = scout.pos - me.pos;
    // The dot products split the offset into ahead and to the right of the player, so the check
    // holds for any heading. -5.7 therefore means to the left.
    EXPECT_NEAR(off.dot(f), 13.0, 1e-9);
    EXPECT_NEAR(off.dot(Room::right(f)), -5.7, 1e-9);
    EXPECT_EQ(squad.cars[17].ready[0], 2.0);
    EXPECT_EQ(me.ready, (std::array<double, 4>{3.2, 3.2, 3.2, 3.2}));
    // With no plan the staged rival has nothing to buy.
    EXPECT_FALSE(squad.garage_at(36)->plan);
    EXPECT_EQ(squad.garage_at(36)->last, "Полигон");

    Career bucket;
    bucket.wall_clock = [] { return 1.8e9; };
    bucket.begin(JoinSpec{});
    const double yaw = bucket.cars[19].yaw;
    bucket.arrange_bucket();
    const Car& player = bucket.cars[0];
    const Vec2 g = Room::forward(player.yaw);
    const Vec2 gap = bucket.cars[36].pos - player.pos;
    EXPECT_NEAR(gap.dot(g), 24.0, 1e-9);
    EXPECT_NEAR(gap.dot(Room::right(g)), 2.65, 1e-9);
    EXPECT_NEAR(Map::project(player.pos).x, 185.0, 0.5);
    EXPECT_EQ(player.v, 0.0);
    // Player and rival start with the same reload time, so neither can fire before the other.
    EXPECT_EQ(player.reload, 3.3);
    EXPECT_EQ(bucket.cars[19].reload, 3.3);
    EXPECT_NE(bucket.cars[19].yaw, yaw);
    EXPECT_EQ(bucket.cars[36].wait, 4.0);
    EXPECT_EQ(bucket.cars[36].shield, 0.0);

    struct Drop {
        // A pointer to member lets one loop run both street trials; out is the expected distance
        // from the site's centre to the landing point.
        void (Career::*arrange)();
        int site;
        double out;
    } drops[] = {{&Career::arrange_city, Map::buildings - Map::TOWN, 9.2}, {&Career::arrange_mill, Map::mills[0], 28.5}};
    for (const Drop& d : drops) {
        Career r;
        r.wall_clock = [] { return 1.8e9; };
        r.begin(JoinSpec{});
        (r.*d.arrange)();
        // Must be an ASSERT, since the lines below dereference the optional.
        ASSERT_TRUE(r.cars[0].street);
        const Site& h = r.houses[size_t(d.site)];
        EXPECT_NEAR((*r.cars[0].street - h.pos).length(), d.out, 1e-9);
        EXPECT_TRUE(r.cars[0].walk) << "the player parachutes onto the street";
        EXPECT_EQ(r.cars[0].dest, *r.cars[0].street);
    }
}

TEST(CareerLong, TwentyThousandStepsKeepTheRoomSound) {
    Career room;
    room.wall_clock = [] { return 1.8e9; };
    room.begin(JoinSpec{});
    Inputs in;
    in[0] = Input{};
    int bought = 0;
    for (int i = 0; i < 20000; ++i) {
        // The script changes phase every 90 steps and brakes in the fourth of five, so steps 270
        // to 359 brake and step 360 returns to gas. Step 0 has gas, which starts the world at
        // once.
        in[0]->gas = (i / 90) % 5 != 3;
        in[0]->brake = (i / 90) % 5 == 3;
        // Steering moves through -0.5, -0.25, 0, 0.25 and 0.5, changing every 37 steps. As 37 and
        // 90 share no factor, the turns keep shifting against the gas and brake phases.
        in[0]->steer = double((i / 37) % 5 - 2) / 4.0;
        in[0]->park = i >= 9000 && i < 9100;
        room.step(DT, in);
        // The flag stays set until the test clears it, so without the reset one purchase would
        // count on every later step. Several purchases in one step count once.
        if (room.changed) {
            ++bought;
            room.changed = false;
        }
        // Runs the checks on every 500th step only, beginning with step 499.
        if (i % 500 != 499) continue;
        for (const Car& c : room.cars) {
            ASSERT_TRUE(car_finite(c)) << "slot " << c.slot << " step " << i;
            ASSERT_GE(c.mask, 0);
            ASSERT_LE(c.mask, 255);
        }
        for (const Site& h : room.houses) {
            ASSERT_TRUE(h.sections >= 0 && h.sections <= WALLS_DOWN);
            ASSERT_TRUE(std::isfinite(h.progress) && h.progress >= 0.0 && h.progress <= 1.0);
        }
        for (const BotGarage& g : room.garages) {
            ASSERT_GE(g.account.coins, 0);
            for (int v : g.account.parts) ASSERT_TRUE(v >= 0 && v <= 3);
            ASSERT_TRUE(g.account.crew >= 0 && g.account.crew <= 3);
        }
        const CareerBulletin b = room.bulletin();
        ASSERT_TRUE(std::isfinite(b.time) && std::isfinite(b.played));
        ASSERT_LE(b.damage_left, Room::CAREER_DAMAGE_LIMIT);
        for (const BoardRow& r : room.board) {
            int stunt = 0;
            // Lapsed landings may still be in the list, so only those expiring after the current
            // clock count towards the pot.
            for (const Booking& l : r.landings)
                if (l.expiry > room._clock) stunt += l.coins;
            ASSERT_LE(stunt, Career::STUNT_POT);
        }
    }
    EXPECT_TRUE(room.running);
    // The 100 parked steps add no time: 19900 steps of a thirtieth are about 663.3 seconds. The
    // tolerance is wider than in the short tests because rounding adds up over so many additions.
    EXPECT_NEAR(room.play_time, (20000 - 100) * DT, 1e-6);
    EXPECT_GT(bought, 10) << "bots earn and spend over a long run";
}

}  // namespace
}  // namespace sim
