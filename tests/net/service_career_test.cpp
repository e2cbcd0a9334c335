// The career server over in-process links: the career hellos, private rooms and their trials,
// bulletins and their cadence, suspended worlds, checkpoints and the shared room's seats.

#include "service_fixture.h"

#include "net/career_checkpoint.h"
#include "sim/shared_career.h"

namespace {

sim::Input gas() {
    sim::Input in;
    in.gas = true;
    return in;
}

// The JSON texts a client got, bulletins and join replies alike.
std::vector<nlohmann::json> texts_of(Client& c) {
    std::vector<nlohmann::json> out;
    for (auto& m : c.texts()) out.push_back(nlohmann::json::parse(std::string(m.data.begin(), m.data.end()), nullptr, false));
    return out;
}

std::vector<nlohmann::json> bulletins(Client& c) {
    std::vector<nlohmann::json> out;
    for (auto& j : texts_of(c))
        if (j.is_object() && j.contains("career")) out.push_back(j);
    return out;
}

sim::Career* career_of(Service::LinkRecord* rec) {
    return rec && rec->room ? dynamic_cast<sim::Career*>(rec->room->world.get()) : nullptr;
}

// Sends the input record before every tick and reads what came, as a client does.
void send(Server& s, Client& c, const sim::Input& in, int ticks) {
    for (int i = 0; i < ticks; ++i) {
        c.input(in);
        s.run(1);
        c.drain();
    }
}

void drive(Server& s, Client& c, int ticks) { send(s, c, gas(), ticks); }

const std::string PAGE = token(900);
const std::string OTHER_PAGE = token(901);

TEST(CareerHello, FormsTrialsAndPrivateRooms) {
    struct Case {
        std::string hello;
        bool placed;
        std::string session;
        bool on_foot;
    };
    const std::string t = token(1);
    const std::vector<Case> cases{
        {t, true, "", false},
        {"C" + t + PAGE, true, PAGE, false},
        {"S" + t, true, "1", false},
        {"W" + t, true, "works", false},
        {"B" + t, true, "bucket", false},
        {"L" + t, true, "laser", false},
        {"T" + t, true, "squad", false},
        {"P" + t, true, "rpg", true},
        {"Y" + t, true, "city", true},
        {"M" + t, true, "mill", true},
        {"D" + t, false, "", false},  // career servers take no plain on-foot hello
        {"X" + t, false, "", false},
        {"C" + t + std::string(32, 'G'), false, "", false},
        {"C" + t + PAGE.substr(1), false, "", false},
    };
    for (const auto& c : cases) {
        Server s({"--career"});
        ASSERT_TRUE(s.ok);
        Client cl = s.join(c.hello);
        auto* rec = s.record(0);
        ASSERT_NE(rec, nullptr) << c.hello;
        EXPECT_EQ(rec->room != nullptr, c.placed) << c.hello;
        if (!c.placed) continue;
        EXPECT_EQ(rec->session, c.session) << c.hello;
        EXPECT_EQ(rec->trial, c.session.size() > 0 && c.session != PAGE) << c.hello;
        EXPECT_EQ(rec->drop, c.on_foot) << c.hello;
        EXPECT_EQ(rec->slot, 0);
        EXPECT_TRUE(rec->roster);
        sim::Career* room = career_of(rec);
        ASSERT_NE(room, nullptr) << c.hello;
        EXPECT_FALSE(room->cars[0].bot) << c.hello;
        EXPECT_EQ(room->garages.size(), 30u) << c.hello;  // begun: the bots have their garages
        EXPECT_EQ(rec->profile->data.mission, 0);
    }
    // Every private player gets a room of its own, up to `capacity`.
    Server s({"--career", "--rooms=2"});
    Client a = s.join("C" + token(2) + PAGE, "10.0.0.2");
    Client b = s.join("C" + token(3) + PAGE, "10.0.0.3");
    Client c = s.join("C" + token(4) + PAGE, "10.0.0.4");
    EXPECT_EQ(s.service.rooms.size(), 2u);
    EXPECT_EQ(c.ws->close_code(), 1008);
    EXPECT_EQ(c.ws->close_reason(), "Room limit");
}

TEST(CareerHello, OneAddressHoldsAtMostItsShareOfThePrivateWorlds) {
    struct Case {
        std::vector<std::string> args;
        std::string peer;
        int placed;  // of five hellos from the peer
    };
    const std::vector<Case> cases{
        {{"--career", "--rooms=5"}, "10.0.0.9", 3},
        {{"--career", "--rooms=4"}, "10.0.0.9", 2},
        {{"--career", "--rooms=1"}, "10.0.0.9", 1},
        // A career host's own page and the proxy in front of it connect from its loopback,
        // every player of the host alike: only the capacity holds them.
        {{"--career", "--rooms=5"}, "127.0.0.1", 5},
        {{"--career", "--rooms=5"}, "127.0.0.2", 5},
        {{"--career", "--rooms=5"}, "::1", 5},
        {{"--career", "--rooms=5"}, "::ffff:127.0.0.1", 5},
        {{"--career", "--rooms=4"}, "127.0.0.1", 4},
        // An account gateway's players all come through its own address.
        {{"--career", "--shared", "--account-gateway", "--rooms=4"}, "127.0.0.1", 4},
        {{"--career", "--shared", "--account-gateway", "--rooms=4"}, "10.0.0.9", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back() + " " + c.peer + (c.args.size() > 2 ? " gateway" : ""));
        Server s(c.args);
        std::vector<Client> players;
        int placed = 0;
        for (int i = 0; i < 5; ++i) {
            players.push_back(s.join("S" + token(500 + i), c.peer));
            placed += players.back().reply().has_value();
        }
        EXPECT_EQ(placed, c.placed);
        EXPECT_EQ(players.back().ws->close_reason(), c.placed < 5 ? "Room limit" : "");
        // Another address still finds a world while any is left.
        Client other = s.join("S" + token(600), "10.0.0.77");
        EXPECT_EQ(other.reply().has_value(), placed < s.service.capacity);
    }
}

TEST(CareerSend, BulletinsCarryTheRosterOnceAndFollowTheWorld) {
    Server s({"--career"});
    Client c = s.join("C" + token(5) + PAGE);
    ASSERT_TRUE(c.reply());
    c.got.clear();
    send(s, c, {}, 2);  // one sending tick
    auto first = bulletins(c);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]["live"], false);
    ASSERT_TRUE(first[0].contains("roster"));
    EXPECT_EQ(first[0]["roster"].size(), 30u);
    ASSERT_TRUE(first[0].contains("inventory"));
    ASSERT_FALSE(first[0]["inventory"].empty());
    EXPECT_EQ(first[0]["inventory"][0].size(), 5u);  // [kind, levels, crew, loadout, skills]
    EXPECT_FALSE(first[0].contains("shared"));

    // A world that has not started is frozen: a snapshot (and a bulletin) once a second.
    c.got.clear();
    send(s, c, {}, 90);
    EXPECT_EQ(c.snapshots(), 3);
    for (auto& b : bulletins(c)) EXPECT_FALSE(b.contains("roster"));

    // Running: 15 snapshots a second, a bulletin every third, "live" set, no roster.
    drive(s, c, 4);
    c.got.clear();
    drive(s, c, 30);
    EXPECT_EQ(c.snapshots(), 15);
    auto live = bulletins(c);
    EXPECT_EQ(live.size(), 5u);
    for (auto& b : live) {
        EXPECT_EQ(b["live"], true);
        EXPECT_EQ(b["running"], true);
        EXPECT_FALSE(b.contains("roster"));
    }

    // Into the garage: the transition brings the roster, then the parked world goes once a second.
    c.got.clear();
    c.input(parked());
    s.run(4);
    auto garage = bulletins(c);
    ASSERT_EQ(garage.size(), 1u);
    EXPECT_EQ(garage[0]["live"], false);
    EXPECT_TRUE(garage[0].contains("roster"));
    c.got.clear();
    send(s, c, parked(), 60);
    EXPECT_EQ(c.snapshots(), 2);

    // A player silent for more than 18 ticks counts as parked: the world stops.
    drive(s, c, 4);
    c.got.clear();
    s.run(Service::INPUT_AGE + 2);
    EXPECT_TRUE(career_of(s.record(0))->parked);
}

TEST(CareerSave, GarageEntryAndChangesStoreTheCheckpoint) {
    Server s({"--career"});
    const std::string t = token(6);
    Client c = s.join("C" + t + PAGE);
    auto* rec = s.record(0);
    sim::Career* room = career_of(rec);
    ASSERT_NE(room, nullptr);
    drive(s, c, 40);
    ASSERT_TRUE(room->running);
    room->changed = false;

    // The tick after the garage is entered stores the checkpoint and saves the file.
    room->play_time = 123.5;
    c.input(parked());
    s.run(2);
    net::Profile saved;
    saved.open(t);
    ASSERT_TRUE(saved.data.career);
    EXPECT_DOUBLE_EQ(net::decode_checkpoint(*saved.data.career).time.value_or(-1), 123.5);
    EXPECT_FALSE(room->changed);

    // A garage command from the garage: roster owed, checkpoint refreshed, profile saved.
    rec->roster = false;
    rec->profile->data.coins = 100000;
    room->play_time = 200.0;
    c.send(std::vector<uint8_t>{1, 0, 0});  // buy the engine
    s.service.poll();
    EXPECT_TRUE(rec->roster);
    net::Profile bought;
    bought.open(t);
    EXPECT_EQ(bought.data.parts[size_t(std::clamp(bought.data.slot, 0, 3))][0], 1);
    EXPECT_DOUBLE_EQ(net::decode_checkpoint(bought.data.career.value_or("")).time.value_or(-1), 200.0);
}

TEST(CareerSave, ChangesOfManyWorldsInOneTickAreSpreadButAllSaved) {
    Server s({"--career"});
    constexpr int WORLDS = 5;
    std::vector<Client> clients;
    std::vector<std::string> keys;
    for (int i = 0; i < WORLDS; ++i) {
        keys.push_back(token(40 + i));
        // Each from its own address: one address holds only its share of the private worlds.
        clients.push_back(s.join("C" + keys.back() + PAGE, "10.0.0." + std::to_string(i + 1)));
    }
    for (int t = 0; t < 40; ++t) {
        for (auto& c : clients) c.input(gas());
        s.run(1);
        for (auto& c : clients) c.drain();
    }
    // Every world changes in the same tick (as bot purchases do), each with its own clock.
    for (int i = 0; i < WORLDS; ++i) {
        sim::Career* room = career_of(s.record(size_t(i)));
        ASSERT_NE(room, nullptr);
        ASSERT_TRUE(room->running);
        room->play_time = 1000.0 + i;
        room->changed = true;
    }
    auto saved_worlds = [&] {
        int n = 0;
        for (int i = 0; i < WORLDS; ++i) {
            net::Profile p;
            p.open(keys[size_t(i)]);
            if (p.data.career && net::decode_checkpoint(*p.data.career).time.value_or(-1) >= 1000.0 + i) ++n;
        }
        return n;
    };
    std::vector<int> after;
    for (int t = 0; t < 4; ++t) {
        for (auto& c : clients) c.input(gas());
        s.run(1);
        after.push_back(saved_worlds());
    }
    EXPECT_LE(after[0], 2);
    EXPECT_LT(after[0], after[1]);
    EXPECT_EQ(after[2], WORLDS);
    for (int i = 0; i < WORLDS; ++i) EXPECT_FALSE(career_of(s.record(size_t(i)))->changed);
}

TEST(CareerSuspend, AReconnectWithinNinetySecondsFindsTheSameWorld) {
    struct Case {
        std::string first, second;  // hellos
        int wait;                   // ticks between drop and return
        bool resumed;
        bool from_checkpoint;       // a new world begun from the checkpoint of the drop
    };
    const std::string t = token(7);
    const std::vector<Case> cases{
        {"C" + t + PAGE, "C" + t + PAGE, 60, true, false},
        {"C" + t + PAGE, "C" + t + PAGE, Service::REJOIN_TICKS + Service::PURGE_TICKS, false, true},  // expired
        {"C" + t + PAGE, "C" + t + OTHER_PAGE, 60, false, true},  // a reload: a new page id
        {t, t, 60, false, true},                                  // no page: never kept
        {"W" + t, "W" + t, 60, true, false},                      // a trial is kept by its mode
        // Past the kept world, the trial's cached record still carries the checkpoint.
        {"W" + t, "W" + t, Service::REJOIN_TICKS + Service::PURGE_TICKS, false, true},
        {"W" + t, "B" + t, 60, false, false},  // another trial starts afresh
    };
    for (const auto& k : cases) {
        Server s({"--career"});
        Client c = s.join(k.first);
        sim::Career* room = career_of(s.record(0));
        ASSERT_NE(room, nullptr);
        drive(s, c, 40);
        ASSERT_TRUE(room->running);
        const double played = room->play_time;
        const double clock = room->_clock;  // a new world's starts at 0
        c.ws.reset();
        s.run(1);
        EXPECT_TRUE(s.service.rooms.empty());
        EXPECT_EQ(s.service.suspended.count(t), k.first.size() != 32 ? 1u : 0u) << k.second;
        s.run(k.wait);
        Client back = s.join(k.second);
        auto* rec = s.record(0);
        ASSERT_TRUE(rec && rec->room) << k.second;
        ASSERT_GT(clock, 0.0);
        EXPECT_EQ(career_of(rec)->_clock == clock, k.resumed) << k.second;
        EXPECT_EQ(rec->input.park, k.resumed) << k.second;
        EXPECT_TRUE(s.service.suspended.empty()) << k.second;
        sim::Career* now = career_of(rec);
        if (k.resumed) {
            EXPECT_DOUBLE_EQ(now->play_time, played);
            EXPECT_TRUE(now->running);
        } else {
            EXPECT_FALSE(now->running);
            EXPECT_EQ(now->resumed, k.from_checkpoint) << k.second;
            EXPECT_NEAR(now->play_time, k.from_checkpoint ? played : 0.0, 1e-9) << k.second;
        }
    }
}

TEST(CareerSuspend, TheSamePageOnASecondLinkTakesTheWorldOverAndTheOldestKeptWorldGoesFirst) {
    Server s({"--career", "--rooms=2"});
    const std::string t = token(8);
    Client a = s.join("C" + t + PAGE);
    const uint32_t room_seed = career_of(s.record(0))->scatter_seed;
    drive(s, a, 40);
    Client b = s.join("C" + t + PAGE);
    ASSERT_EQ(s.service.clients.size(), 1u);
    auto* rec = s.record(0);
    EXPECT_FALSE(rec->guest);
    EXPECT_EQ(career_of(rec)->scatter_seed, room_seed);

    // With room for two kept worlds, a third pushes out the one kept first.
    Server k({"--career", "--rooms=2"});
    std::vector<Client> players;
    for (int i = 0; i < 2; ++i) {
        players.push_back(k.join("C" + token(20 + i) + PAGE, "10.0.0." + std::to_string(20 + i)));
        drive(k, players.back(), 40);
    }
    for (auto& p : players) p.ws.reset();
    k.run(1);
    ASSERT_EQ(k.service.suspended.size(), 2u);
    Client third = k.join("C" + token(22) + PAGE, "10.0.0.22");
    drive(k, third, 40);
    third.ws.reset();
    k.run(1);
    EXPECT_EQ(k.service.suspended.size(), 2u);
    EXPECT_FALSE(k.service.suspended.count(token(20)));
    EXPECT_TRUE(k.service.suspended.count(token(21)));
    EXPECT_TRUE(k.service.suspended.count(token(22)));
}

// -- The shared career server ------------------------------------------------------------------

TEST(CareerShared, FullSharedRoomsStillLeaveRoomForTrials) {
    Server s({"--career", "--shared", "--public-rooms=3", "--rooms=2"});
    std::vector<Client> players;
    for (int i = 0; i < 3 * Service::SHARED_SEATS; ++i) players.push_back(s.join(token(1000 + i)));
    ASSERT_EQ(s.service.rooms.size(), 3u);
    Client refused = s.join(token(2000));
    EXPECT_EQ(refused.ws->close_reason(), "Room limit");
    Client trial = s.join("W" + token(2001));
    auto reply = trial.reply();
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["shared"], false);
    EXPECT_GT((*reply)["room"].get<int>(), 3);  // private ids follow the shared ones
    Client second = s.join("S" + token(2002), "10.0.0.2");
    ASSERT_TRUE(second.reply());
    Client third = s.join("S" + token(2003), "10.0.0.3");
    EXPECT_EQ(third.ws->close_reason(), "Room limit");
}

TEST(CareerShared, EachSeatGetsItsOwnBulletinAndTheRacedMark) {
    Server s({"--career", "--shared", "--public-rooms=1"});
    s.service.real_shared = true;
    std::vector<Client> players;
    for (int i = 0; i < 3; ++i) players.push_back(s.join(token(300 + i)));
    ASSERT_EQ(s.service.rooms.size(), 1u);
    auto* room = dynamic_cast<sim::SharedCareer*>(s.service.rooms[0]->world.get());
    ASSERT_NE(room, nullptr);
    for (int i = 0; i < 12; ++i) {
        for (int p = 0; p < 3; ++p) players[size_t(p)].input(p == 2 ? sim::Input{} : gas());
        s.run(1);
    }
    for (int p = 0; p < 3; ++p) {
        auto bs = bulletins(players[size_t(p)]);
        ASSERT_FALSE(bs.empty()) << p;
        const auto& last = bs.back();
        EXPECT_EQ(last["viewer"], p);
        EXPECT_EQ(last["shared"], true);
        EXPECT_EQ(last["humans"], 3);
        EXPECT_EQ(last["bots"], 33);
        EXPECT_EQ(last["running"], p != 2) << p;
        EXPECT_EQ(s.record(size_t(p))->profile->data.raced.value_or(false), p != 2) << p;
    }
    // A shared room keeps no checkpoint.
    EXPECT_FALSE(s.record(0)->profile->data.career);

    // A held seat goes only to the token that held it.
    players[0].ws.reset();
    s.run(1);
    Client stranger = s.join(token(399));
    EXPECT_NE(s.service.clients.back()->slot, 0);
    EXPECT_EQ(s.service.rooms[0]->held.count(0), 1u);
    Client back = s.join(token(300));
    EXPECT_EQ(s.service.clients.back()->slot, 0);
    EXPECT_TRUE(s.service.clients.back()->resumed);
}

TEST(CareerShared, ARoleChangeKeepsTheSeatsPlayTimeAndOwesTheRoster) {
    Server s({"--career", "--shared", "--account-gateway", "--public-rooms=1"});
    s.service.real_shared = true;
    const std::string t = token(350);
    Client owner{s.listener->connect("/live/owner/vuda/" + t), {}};
    s.service.poll();
    owner.send(t);
    s.service.poll();
    ASSERT_TRUE(owner.reply());
    auto* rec = s.record(0);
    ASSERT_TRUE(rec->can_deploy);
    auto* room = dynamic_cast<sim::SharedCareer*>(rec->room->world.get());
    ASSERT_NE(room, nullptr);
    drive(s, owner, 45);
    send(s, owner, parked(), 2);  // the garage menu: the car drives on in the world
    const double played = room->played(rec->slot);
    ASSERT_GT(played, 1.0);
    rec->roster = false;
    owner.send(net::wire::request_drop);
    s.service.poll();
    EXPECT_TRUE(rec->drop);
    EXPECT_TRUE(rec->roster);
    EXPECT_DOUBLE_EQ(room->played(rec->slot), played);
    EXPECT_TRUE(room->bulletin_for(rec->slot)->resumed);
    EXPECT_TRUE(room->_reserve.count(rec->slot));  // the seat's bot stays aside
}

}  // namespace
