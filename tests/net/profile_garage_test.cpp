/*
 * Exercises the garage rules of Profile in memory, without a profile file behind it. The command
 * tests start from the record made by sedan(), run one command per table row and compare the dirty
 * flag and the record. The spec and inventory tests read the bays, the stowed cars and the owned
 * list back out. The credit tests feed a sim::Car through Profile::credit, which remembers what it
 * booked before, so the order and repetition of its calls on one profile matter.
 */
#include <functional>
#include <map>
#include <span>
#include <utility>

#include <gtest/gtest.h>

#include "net/profile.h"
#include "sim/map.h"
#include "sim/seats.h"

namespace net {
namespace {

// A sedan (kind 4, four seats) in bay 0 with plenty of coins and an owned list.
Profile sedan() {
    Profile p;
    p.data = ProfileRecord{};
    p.data.starter = p.data.selected = 4;
    // Covers the dearest order below, 12000 for the excavator, so a refusal comes from another
    // rule unless the case lowers the coins.
    p.data.coins = 100000;
    // The list is optional. With it, equip is bound to the vehicles listed; without it, equip
    // accepts bays 2 and 3, but order is refused.
    p.data.owned = std::vector<int>{4};
    return p;
}

TEST(ProfilePrices, UpgradeAndGearPrices) {
    // Columns 0 to 2 are the vehicle's parts and column 3 is the driver's gear. Each takes the
    // current tier and gives the price of the next, so tiers 0, 1, 2 and 0 of kind 3 cost 280,
    // 670, 1610 and 120.
    EXPECT_EQ(Profile::prices({0, 1, 2, 0}, 3), (Row4{280, 670, 1610, 120}));
    // Tier 3 is the top for the parts, so there is nothing left to buy; -1 stands for no price.
    EXPECT_EQ(Profile::prices({3, 3, 3, 2}, 4), (Row4{-1, -1, -1, -1}));  // seat 0 stops at tier 2
    EXPECT_EQ(Profile::prices({0, 0, 0, 0}, 11), (Row4{-1, -1, -1, -1}));  // no price row
    // A tier below 0 voids only its own column; the two in the middle are still priced.
    EXPECT_EQ(Profile::prices({-1, 0, 0, -1}, 3), (Row4{-1, 230, 240, -1}));
    EXPECT_EQ(Profile::prices({0, 0, 0, 2}, 3)[3], 880);  // a two-seater's driver reaches tier 3
    // The arguments are kind, seat and current tier. In kind 12 seat 2 may go from tier 2 to 3,
    // while seat 1 already stops at 2.
    EXPECT_EQ(Profile::gear_price(12, 2, 2), 1870);
    EXPECT_EQ(Profile::gear_price(12, 1, 2), -1);
    EXPECT_EQ(Profile::gear_price(24, 1, 0), -1);  // no such seat
    EXPECT_EQ(Profile::gear_price(10, 3, 2), 850);
}

TEST(ProfilePrices, Ranks) {
    // Reals are cut towards zero and held within 0 to 3: 1.9 gives 1, -2 gives 0 and 7 gives 3.
    EXPECT_EQ(Profile::_ranks(std::vector<double>{1.9, -2, 7, 2}), (Row4{1, 0, 3, 2}));
    // A row without exactly four values is dropped as a whole, even though each 1 in it is a legal
    // rank.
    EXPECT_EQ(Profile::_ranks(std::vector<double>{1, 1, 1}), (Row4{0, 0, 0, 0}));
    EXPECT_EQ(Profile::_ranks(std::vector<double>{1, 1, 1, 1, 1}), (Row4{0, 0, 0, 0}));
    // 1e300 fits no int, so the limit has to be applied before the conversion, which would be
    // undefined for it.
    EXPECT_EQ(Profile::_ranks(std::vector<double>{-0.5, 3.99, 1e300, 0}), (Row4{0, 3, 3, 0}));
}

struct CommandCase {
    const char* name;
    // An empty function, written {} in the tables, leaves the sedan as it is. run_cases tests for
    // it because calling one throws std::bad_function_call.
    std::function<void(ProfileRecord&)> setup;
    const char* op;
    // Its meaning depends on op: a part for buy, a bay for equip, a seat for hire, gear and train,
    // a vehicle kind for select and order, a number for mission.
    int arg;
    // Doubles as the expected dirty flag, so an accepted command must mark the profile even where
    // it changes no value, as when selecting the car already in bay 0.
    bool accepted;
    std::function<void(const ProfileRecord&)> check;  // after an accepted command
};

// Runs every case on a fresh sedan: an accepted command marks the profile dirty and passes its
// check, a refused one leaves the record as it was.
void run_cases(std::span<const CommandCase> cases) {
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        Profile p = sedan();
        if (c.setup) c.setup(p.data);
        // Copied after setup, so the comparison for a refused command sees only what the command
        // itself did.
        const ProfileRecord before = p.data;
        // The last argument turns off the save that otherwise follows an accepted command and
        // that, on an opened profile, clears dirty again.
        EXPECT_EQ(p.command(c.op, c.arg, false), c.accepted);
        EXPECT_EQ(p.dirty, c.accepted);
        if (c.accepted && c.check) c.check(p.data);
        if (!c.accepted) {
            EXPECT_EQ(p.data, before);
        }
    }
}

// Mission 2 is the building task and belongs to the works vehicles. The mission command refuses it
// in bays 0 and 3, and equipping bay 0 clears it together with its progress, while moving from bay
// 1 to bay 2 keeps the progress.
TEST(ProfileGarage, PurchasesEquipmentAndMissions) {
    const CommandCase cases[] = {
        // buy
        {"buy engine", {}, "buy", 0, true,
         [](const ProfileRecord& r) {
             // parts is indexed by bay, then by part; the sedan's first engine tier costs 240.
             EXPECT_EQ(r.parts[0][0], 1);
             EXPECT_EQ(r.coins, 100000 - 240);
         }},
        {"buy at level 3", [](ProfileRecord& r) { r.parts[0][0] = 3; }, "buy", 0, false, {}},
        {"buy with exactly enough", [](ProfileRecord& r) { r.coins = 240; }, "buy", 1, true,
         [](const ProfileRecord& r) { EXPECT_EQ(r.coins, 0); }},
        {"buy one coin short", [](ProfileRecord& r) { r.coins = 239; }, "buy", 1, false, {}},
        {"buy driver gear", {}, "buy", 3, true, [](const ProfileRecord& r) { EXPECT_EQ(r.parts[0][3], 1); }},
        {"buy driver gear past a four-seater's limit", [](ProfileRecord& r) { r.parts[0][3] = 2; }, "buy", 3,
         false, {}},
        {"buy part 4", {}, "buy", 4, false, {}},
        {"buy part -1", {}, "buy", -1, false, {}},
        {"buy in the dump truck bay", [](ProfileRecord& r) { r.slot = 1; }, "buy", 2, true,
         [](const ProfileRecord& r) {
             // buy works on the bay named by slot and at that vehicle's prices, here 260 for part
             // 2 of the dump truck.
             EXPECT_EQ(r.parts[1][2], 1);
             EXPECT_EQ(r.coins, 100000 - 260);
         }},
        // equip
        {"equip an unowned bay", {}, "equip", 1, false, {}},
        {"equip an owned bay", [](ProfileRecord& r) { r.owned->push_back(52); }, "equip", 1, true,
         [](const ProfileRecord& r) { EXPECT_EQ(r.slot, 1); }},
        {"equip with no owned list", [](ProfileRecord& r) { r.owned.reset(); }, "equip", 3, true,
         [](const ProfileRecord& r) { EXPECT_EQ(r.slot, 3); }},
        {"equip bay 0 drops the building task",
         [](ProfileRecord& r) {
             r.slot = 1;
             r.mission = 2;
             r.progress = 1;
         },
         "equip", 0, true,
         [](const ProfileRecord& r) {
             EXPECT_EQ(r.mission, 0);
             EXPECT_EQ(r.progress, 0);
         }},
        {"equip the excavator keeps the building task",
         [](ProfileRecord& r) {
             // With no owned list the excavator's bay can be equipped without naming kind 55.
             r.owned.reset();
             r.slot = 1;
             r.mission = 2;
             r.progress = 1;
         },
         "equip", 2, true, [](const ProfileRecord& r) { EXPECT_EQ(r.progress, 1); }},
        {"equip bay 4", [](ProfileRecord& r) { r.owned.reset(); }, "equip", 4, false, {}},
        // mission
        {"mission 2 in the fleet car", {}, "mission", 2, false, {}},
        {"mission 2 in the minibus", [](ProfileRecord& r) { r.slot = 3; }, "mission", 2, false, {}},
        {"mission 2 in the dump truck", [](ProfileRecord& r) { r.slot = 1; }, "mission", 2, true,
         [](const ProfileRecord& r) { EXPECT_EQ(r.mission, 2); }},
        {"another mission resets progress",
         [](ProfileRecord& r) {
             r.mission = 4;
             r.progress = 2;
         },
         "mission", 5, true,
         [](const ProfileRecord& r) {
             EXPECT_EQ(r.mission, 5);
             EXPECT_EQ(r.progress, 0);
         }},
        {"the same mission keeps progress",
         [](ProfileRecord& r) {
             // Choosing the mission already set must not wipe the steps done so far, unlike the
             // change from 4 to 5 above.
             r.mission = 4;
             r.progress = 2;
         },
         "mission", 4, true, [](const ProfileRecord& r) { EXPECT_EQ(r.progress, 2); }},
        {"mission 6", {}, "mission", 6, false, {}},
    };
    run_cases(cases);
}

// crew counts the members besides the driver, so a seat above 0 is manned when its number is at
// most crew. hire must name the next seat, crew + 1: with no crew that is seat 1 and not 2, and a
// four-seater with crew 3 has no seat 4 to fill. gear refuses seat 0 because the driver's tier is
// kept in parts[bay][3] and bought with buy 3.
TEST(ProfileGarage, CrewGearAndTraining) {
    const CommandCase cases[] = {
        // hire
        {"hire the first member",
         [](ProfileRecord& r) {
             // Gear and rank left in the seat from before: the newcomer must start at 0 in both,
             // not inherit them.
             r.loadouts[0][1] = 2;
             r.skills[0][1] = 3;
         },
         "hire", 1, true,
         [](const ProfileRecord& r) {
             EXPECT_EQ(r.crew[0], 1);
             EXPECT_EQ(r.loadouts[0][1], 0);
             EXPECT_EQ(r.skills[0][1], 0);
             EXPECT_EQ(r.coins, 100000 - 310);
         }},
        {"hire 2 with no crew", {}, "hire", 2, false, {}},
        {"hire into a full car", [](ProfileRecord& r) { r.crew[0] = 3; }, "hire", 4, false, {}},
        {"hire on a one-seater", [](ProfileRecord& r) { r.selected = 24; }, "hire", 1, false, {}},
        {"hire on the excavator", [](ProfileRecord& r) { r.slot = 2; }, "hire", 1, false, {}},
        {"hire too poor", [](ProfileRecord& r) { r.coins = 309; }, "hire", 1, false, {}},
        // gear
        {"gear the driver's seat", {}, "gear", 0, false, {}},
        {"gear a manned seat", [](ProfileRecord& r) { r.crew[0] = 1; }, "gear", 1, true,
         [](const ProfileRecord& r) {
             // loadouts is indexed by bay, then by seat; the first tier costs 120 here.
             EXPECT_EQ(r.loadouts[0][1], 1);
             EXPECT_EQ(r.coins, 100000 - 120);
         }},
        {"gear an empty seat", [](ProfileRecord& r) { r.crew[0] = 1; }, "gear", 2, false, {}},
        {"gear seat 3 of a four-seater at tier 2",
         [](ProfileRecord& r) {
             // Crew 3 mans seat 3, so the refusal comes from the tier limit of 2 and not from an
             // empty seat.
             r.crew[0] = 3;
             r.loadouts[0][3] = 2;
         },
         "gear", 3, false, {}},
        {"gear seat 3 of the minibus at tier 2",
         [](ProfileRecord& r) {
             // In the minibus the same seat may reach tier 3. Crew and gear have to be set for bay
             // 3 as well, since each bay has its own rows.
             r.slot = 3;
             r.crew[3] = 3;
             r.loadouts[3][3] = 2;
         },
         "gear", 3, true, [](const ProfileRecord& r) { EXPECT_EQ(r.loadouts[3][3], 3); }},
        // train
        {"train the driver", {}, "train", 0, true,
         [](const ProfileRecord& r) {
             // The driver can be trained with no crew at all, as seat 0 counts as manned; rank 1
             // costs 160.
             EXPECT_EQ(r.skills[0][0], 1);
             EXPECT_EQ(r.coins, 100000 - 160);
         }},
        {"train at rank 3", [](ProfileRecord& r) { r.skills[0][0] = 3; }, "train", 0, false, {}},
        {"train an empty seat", {}, "train", 1, false, {}},
        {"train a manned seat", [](ProfileRecord& r) { r.crew[0] = 2; }, "train", 2, true,
         [](const ProfileRecord& r) { EXPECT_EQ(r.skills[0][2], 1); }},
        {"train seat 4", [](ProfileRecord& r) { r.crew[0] = 3; }, "train", 4, false, {}},
    };
    run_cases(cases);
}

// Bay 0 holds the selected fleet car, and fleet cars set aside wait in stowed under their kind;
// select and order swap through that map. The special vehicles 52, 55 and 10 have the fixed bays
// 1, 2 and 3, so ordering one changes the slot instead.
TEST(ProfileGarage, SelectionOrdersAndNonCommands) {
    const CommandCase cases[] = {
        // select
        {"select the car in bay 0",
         [](ProfileRecord& r) {
             // Selecting the car that is already in place must leave its tiers and crew where they
             // are, with no copy in stowed.
             r.parts[0] = {1, 2, 3, 1};
             r.crew[0] = 2;
         },
         "select", 4, true,
         [](const ProfileRecord& r) {
             EXPECT_EQ(r.parts[0], (Row4{1, 2, 3, 1}));
             EXPECT_EQ(r.crew[0], 2);
             EXPECT_TRUE(r.stowed.empty());
         }},
        {"select a special", [](ProfileRecord& r) { r.owned->push_back(52); }, "select", 52, false, {}},
        {"select an unowned car", {}, "select", 3, false, {}},
        {"select a stowed car",
         [](ProfileRecord& r) {
             r.owned->push_back(12);
             // The fields are parts, crew, loadout and skills. Crew 5 and gear tier 9 are out of
             // range: on the way into bay 0 they become 2 and 3.
             r.stowed[12] = {{1, 1, 1, 1}, 5, {1, 1, 9, 0}, {2, 0, 0, 0}};
             r.parts[0] = {3, 0, 0, 2};
             r.crew[0] = 1;
             // Starting in bay 1 with the building task checks that select also goes back to bay 0
             // and ends that task.
             r.slot = 1;
             r.mission = 2;
         },
         "select", 12, true,
         [](const ProfileRecord& r) {
             EXPECT_EQ(r.selected, 12);
             EXPECT_EQ(r.slot, 0);
             EXPECT_EQ(r.mission, 0);
             EXPECT_EQ(r.parts[0], (Row4{1, 1, 1, 1}));
             EXPECT_EQ(r.crew[0], 2);  // clamped to the pickup's three seats
             EXPECT_EQ(r.loadouts[0], (Row4{1, 1, 3, 0}));
             EXPECT_EQ(r.skills[0], (Row4{2, 0, 0, 0}));
             EXPECT_EQ(r.stowed.count(12), 0u);
             // The other half of the swap: the car that left bay 0 is stored under its kind with
             // its own parts and crew.
             const StowedCar& sedan = r.stowed.at(4);
             EXPECT_EQ(sedan.parts, (Row4{3, 0, 0, 2}));
             EXPECT_EQ(sedan.crew, 1);
         }},
        // order
        {"order a fleet car",
         [](ProfileRecord& r) {
             // The car costs 3000, which leaves 500.
             r.coins = 3500;
             r.parts[0] = {2, 2, 2, 2};
             r.crew[0] = 1;
             r.slot = 1;
         },
         "order", 22, true,
         [](const ProfileRecord& r) {
             EXPECT_EQ(r.coins, 500);
             EXPECT_EQ(*r.owned, (std::vector<int>{4, 22}));
             EXPECT_EQ(r.selected, 22);
             EXPECT_EQ(r.slot, 0);
             // A car just ordered starts with empty rows, so the sedan's tiers must have gone to
             // stowed before bay 0 is cleared.
             EXPECT_EQ(r.parts[0], (Row4{0, 0, 0, 0}));
             EXPECT_EQ(r.crew[0], 0);
             EXPECT_EQ(r.stowed.at(4).parts, (Row4{2, 2, 2, 2}));
             EXPECT_EQ(r.stowed.at(4).crew, 1);
         }},
        {"order the excavator", {}, "order", 55, true,
         [](const ProfileRecord& r) {
             // Ordering a special vehicle switches to its own bay and leaves the fleet car
             // selected.
             EXPECT_EQ(r.slot, 2);
             EXPECT_EQ(r.selected, 4);
             EXPECT_EQ(r.coins, 100000 - 12000);
         }},
        {"order the minibus drops the building task",
         [](ProfileRecord& r) {
             r.owned->push_back(52);
             r.slot = 1;
             r.mission = 2;
         },
         "order", 10, true,
         [](const ProfileRecord& r) {
             // The minibus cannot do building tasks, so moving to its bay ends mission 2.
             EXPECT_EQ(r.slot, 3);
             EXPECT_EQ(r.mission, 0);
         }},
        {"order an owned car", {}, "order", 4, false, {}},
        {"order with no owned list", [](ProfileRecord& r) { r.owned.reset(); }, "order", 3, false, {}},
        {"order a kind with no price", {}, "order", 11, false, {}},
        {"order too poor", [](ProfileRecord& r) { r.coins = 8999; }, "order", 52, false, {}},
        // not commands
        {"unknown op", {}, "sell", 0, false, {}},
        {"empty op", {}, "", 0, false, {}},
    };
    run_cases(cases);
}

TEST(ProfileGarage, CommandsByIndex) {
    Profile p = sedan();
    // A command may also come as a number. 0, 9 and -1 name none and are refused; 1 is buy and 7
    // is train.
    EXPECT_FALSE(p.command(0, 0, false));
    EXPECT_FALSE(p.command(9, 0, false));
    EXPECT_FALSE(p.command(-1, 0, false));
    EXPECT_TRUE(p.command(1, 0, false));  // "buy"
    EXPECT_EQ(p.data.parts[0][0], 1);
    EXPECT_EQ(Profile::COMMANDS[7], "train");
}

TEST(ProfileGarage, SpecOfTheActiveBay) {
    Profile p = sedan();
    p.reward_id = "r";
    ProfileRecord& r = p.data;
    // Bay 1 is active, so the spec describes the dump truck, kind 52, although the selected fleet
    // car is still 4.
    r.slot = 1;
    r.parts[1] = {1, 2, 3, 2};
    // Seat 0 is 0 here but 2 in the spec, which takes the driver's tier from parts[1][3].
    r.loadouts[1] = {0, 3, 1, 2};
    r.crew[1] = 3;
    r.skills[1] = {1, 2, 3, 0};
    r.mission = 2;
    r.progress = 1;
    r.road_best = 400;
    r.road_cycle = 12;
    r.stars = 5;
    // Keys are texts in the record and numbers in the spec; "x" and "-3" name no building and are
    // left out, so only 7 remains.
    r.sites = std::map<std::string, double>{{"7", 2e9}, {"x", 1}, {"-3", 1}};
    r.damage_locks = std::vector<sim::DamageLock>{{2e9, "v", true, 3}};

    sim::JoinSpec s = p.spec();
    EXPECT_EQ(s.kind, 52);
    EXPECT_EQ(s.levels, (std::vector<int>{1, 2, 3, 2}));
    EXPECT_EQ(s.loadout, (std::vector<int>{2, 3, 1, 2}));  // seat 0 is the driver gear
    EXPECT_EQ(s.crew, 3);
    EXPECT_EQ(s.skills, (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(s.mission, 2);
    EXPECT_EQ(s.progress, 1);
    EXPECT_EQ(s.road_best, 400);
    EXPECT_EQ(s.road_cycle, 12);
    EXPECT_EQ(s.stars, 5);
    // paid_lap was never set in the record; an absent optional value reads as 0 in the spec.
    EXPECT_EQ(s.paid_lap, 0);
    EXPECT_EQ(s.sites, (std::map<int, double>{{7, 2e9}}));
    EXPECT_EQ(s.reward_id, "r");
    ASSERT_EQ(s.damage_locks.size(), 1u);
    EXPECT_EQ(s.damage_locks[0].paid, 3);
    EXPECT_FALSE(s.drop);

    // With true the spec is for a drop: levels, crew, skills and mission go to zero, while gear,
    // progress and road values stay.
    sim::JoinSpec d = p.spec(true);
    EXPECT_EQ(d.kind, 52);
    EXPECT_EQ(d.levels, (std::vector<int>{0, 0, 0, 0}));
    // The driver's 2 survives although levels is all zero, so it has to come from the record's
    // parts and not from the cleared levels.
    EXPECT_EQ(d.loadout, (std::vector<int>{2, 3, 1, 2}));
    EXPECT_EQ(d.crew, 0);
    EXPECT_EQ(d.skills, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(d.mission, 0);
    EXPECT_EQ(d.progress, 1);
    EXPECT_EQ(d.road_best, 400);
    EXPECT_TRUE(d.drop);
}

TEST(ProfileGarage, InventoryListsOwnedVehiclesFromTheirPlaces) {
    Profile p = sedan();
    ProfileRecord& r = p.data;
    // Without a list, ensure_inventory infers one from the record: the car in bay 0, the stowed
    // kinds, then the special vehicles whose bays show use. Bay 1 is untouched, so the dump truck,
    // 52, is not listed.
    r.owned.reset();
    r.stowed[6] = {{1, 0, 0, 0}, 2, {0, 1, 1, 0}, {0, 0, 1, 0}};
    r.parts[2] = {0, 1, 0, 0};  // the excavator has been upgraded
    r.crew[3] = 1;              // and the minibus has crew
    r.parts[0] = {3, 3, 0, 0};
    // With no list inventory returns nothing, so ensure_inventory has to come first.
    EXPECT_TRUE(p.inventory().empty());
    p.ensure_inventory();
    EXPECT_TRUE(p.dirty);
    EXPECT_EQ(*r.owned, (std::vector<int>{4, 6, 55, 10}));
    std::vector<InventoryRow> rows = p.inventory();
    ASSERT_EQ(rows.size(), 4u);
    // The fields are kind, parts, crew, gear by seat and skills. The row for 4 is read from bay 0,
    // the one for 6 from stowed.
    EXPECT_EQ(rows[0], (InventoryRow{4, {3, 3, 0, 0}, 0, {0, 0, 0, 0}, {0, 0, 0, 0}}));
    EXPECT_EQ(rows[1], (InventoryRow{6, {1, 0, 0, 0}, 2, {0, 1, 1, 0}, {0, 0, 1, 0}}));
    EXPECT_EQ(rows[2], (InventoryRow{55, {0, 1, 0, 0}, 0, {0, 0, 0, 0}, {0, 0, 0, 0}}));
    EXPECT_EQ(rows[3].kind, 10);
    EXPECT_EQ(rows[3].crew, 1);

    // A list that is there is kept as it is.
    p.dirty = false;
    // This list omits the selected car 4 and must still be taken as it stands, in its own order.
    r.owned = std::vector<int>{52, 30};
    p.ensure_inventory();
    EXPECT_FALSE(p.dirty);
    rows = p.inventory();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].kind, 52);
    EXPECT_EQ(rows[1], (InventoryRow{30, {}, 0, {}, {}}));  // neither in bay 0 nor stowed: stock
}

sim::Car car_with(int earned) {
    sim::Car c;
    c.earned = earned;
    return c;
}

TEST(ProfileCredit, EarningsAreBookedOnce) {
    Profile p = sedan();
    p.data.coins = 100;
    // earned is a running total, and credit adds only its growth since the last call: 100 + 30
    // gives 130, and a second call with 30 adds nothing.
    sim::Car c = car_with(30);
    p.credit(c, 1000.0);
    EXPECT_EQ(p.data.coins, 130);
    EXPECT_TRUE(p.dirty);
    p.credit(c, 1000.0);  // the same tick again
    EXPECT_EQ(p.data.coins, 130);
    sim::Car fresh = car_with(5);  // a new car record: its earnings start over
    // 5 is below the 30 booked before, so it is taken as a new starting mark and adds nothing. The
    // later 12 then adds 12 - 5 = 7.
    p.credit(fresh, 1000.0);
    EXPECT_EQ(p.data.coins, 130);
    fresh.earned = 12;
    p.credit(fresh, 1000.0);
    EXPECT_EQ(p.data.coins, 137);
}

TEST(ProfileCredit, LocksProgressAndRoadValues) {
    Profile p = sedan();
    sim::Car c;
    c.damage_silver = 4;
    // The rows' expiries are on the car's clock, which this stamp puts at 50. The record keeps
    // them on the clock passed to credit: 1000 + 100 - 50 = 1050 and 1000 + 110 - 50 = 1060.
    c.damage_stamp = 50.0;
    c.paid_damage = {{100.0, "a", false, 1}, {110.0, "b", true, 3}};
    // A building just paid: credit locks it for 90 from now, until 1090, and sets the field back
    // to -1 so that the next call does not lock it again.
    c.paid_site = 17;
    c.stars = 3;
    c.air_ids = 1;
    c.road_best = 200;
    c.road_cycle = 45;
    c.mission = 4;
    c.progress = 2;
    p.credit(c, 1000.0);
    const ProfileRecord& r = p.data;
    ASSERT_TRUE(r.damage_locks);
    ASSERT_EQ(r.damage_locks->size(), 2u);
    EXPECT_DOUBLE_EQ((*r.damage_locks)[0].expiry, 1050.0);
    EXPECT_DOUBLE_EQ((*r.damage_locks)[1].expiry, 1060.0);
    EXPECT_EQ((*r.damage_locks)[1].victim, "b");
    EXPECT_TRUE((*r.damage_locks)[1].wreck);
    EXPECT_DOUBLE_EQ(r.sites->at("17"), 1090.0);
    EXPECT_EQ(c.paid_site, -1);
    EXPECT_EQ(r.stars, 3);
    EXPECT_EQ(r.paid_lap, 0);
    EXPECT_EQ(r.air_ids, 1);
    EXPECT_EQ(r.road_best, 200);
    EXPECT_EQ(r.road_cycle, 45);
    EXPECT_EQ(r.progress, 2);
    EXPECT_EQ(r.mission, 0);  // the garage's, not the car's

    // Unchanged silver leaves the locks; a shorter series leaves the best.
    c.paid_damage.clear();
    c.road_best = 10;
    p.credit(c, 2000.0);
    EXPECT_EQ(r.damage_locks->size(), 2u);
    EXPECT_EQ(r.road_best, 200);
    // With the road mission the car's progress is not taken.
    c.mission = 0;
    c.progress = 9;
    p.credit(c, 2000.0);
    EXPECT_EQ(r.progress, 2);
}

TEST(ProfileCredit, DamageRowsAndSiteLocksAreBookedAsTheCarHasThem) {
    // A profile made in place and one opened (which sets storage aside for the rows, their
    // victim ids and the buildings' locks) book the same.
    const sim::Map layout;  // the buildings whose locks an opened profile makes room for
    Profile opened;
    EXPECT_FALSE(opened.open(""));  // a bad token: no file, but opened all the same
    opened.data = sedan().data;
    Profile plain = sedan();
    // Pointers, because a list of the profiles themselves would hold copies.
    for (Profile* p : {&opened, &plain}) {
        sim::Car c;
        c.damage_stamp = 50.0;
        // Fewer rows than before, then more, in the car's order, long ids and short.
        const std::string long_id = "0123456789abcdef01234567";
        for (const auto& rows : {std::vector<sim::DamageLock>{{110.0, "a", false, 1}, {111.0, long_id, true, 3}},
                                 std::vector<sim::DamageLock>{{115.0, long_id, false, 1}},
                                 std::vector<sim::DamageLock>{{112.0, "b", true, 3}, {116.0, long_id, false, 1},
                                                              {117.0, "pilot-3", false, 1}}}) {
            c.paid_damage = rows;
            // The rows are taken over only when this total changes, so it has to rise with every
            // new set.
            c.damage_silver += 1;
            p->credit(c, 3000.0);
            const auto& booked = *p->data.damage_locks;
            ASSERT_EQ(booked.size(), rows.size());
            for (size_t i = 0; i < rows.size(); ++i) {
                // For the first row this is 3000 + 110 - 50 = 3060.
                EXPECT_DOUBLE_EQ(booked[i].expiry, 3000.0 + rows[i].expiry - 50.0);
                EXPECT_EQ(booked[i].victim, rows[i].victim);
                EXPECT_EQ(booked[i].wreck, rows[i].wreck);
                EXPECT_EQ(booked[i].paid, rows[i].paid);
            }
        }
        // A building booked again keeps one lock, the latest.
        for (const auto& [site, now] : {std::pair{17, 3000.0}, {4, 3001.0}, {17, 3002.0}}) {
            // Has to be set before every call, since credit resets it to -1. Building 17 is locked
            // until 3090 and then until 3092, building 4 until 3091.
            c.paid_site = site;
            p->credit(c, now);
        }
        EXPECT_EQ(*p->data.sites, (std::map<std::string, double>{{"17", 3092.0}, {"4", 3091.0}}));
    }
}

TEST(ProfileCredit, OnFootOnlyEarningsAndDamageLocks) {
    Profile p = sedan();
    p.data.coins = 0;
    sim::Car c;
    c.walk = true;
    c.earned = 7;
    c.damage_silver = 1;
    c.damage_stamp = 0.0;
    c.paid_damage = {{60.0, "a", false, 1}};
    c.paid_site = 3;
    c.stars = 1;
    c.road_best = 99;
    p.credit(c, 10.0);
    EXPECT_EQ(p.data.coins, 7);
    ASSERT_TRUE(p.data.damage_locks);
    EXPECT_EQ(p.data.damage_locks->size(), 1u);
    EXPECT_FALSE(p.data.sites);
    // The payment is not consumed on foot: the field keeps its 3 instead of going back to -1.
    EXPECT_EQ(c.paid_site, 3);
    // Still unset, not 0: the optional field must not even be created.
    EXPECT_FALSE(p.data.stars);
    EXPECT_EQ(p.data.road_best, 0);
}

TEST(ProfileCredit, NothingNewLeavesTheProfileClean) {
    Profile p = sedan();
    sim::Car c;  // zero earnings, no site, bit sets and road values as the record's
    // These fields start unset, and storing the car's zeros in them would count as a change.
    // Setting them to 0 first makes the record equal to the car.
    p.data.stars = 0;
    p.data.paid_lap = 0;
    p.data.air_ids = 0;
    p.credit(c, 10.0);
    EXPECT_FALSE(p.dirty);
}

}  // namespace
}  // namespace net
