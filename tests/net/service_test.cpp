// The game server over in-process links: hellos, guests and reconnects, the room limit, input
// latches and markers, sending, back-pressure, saving, traffic limits and the shutdown.

#include "service_fixture.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <thread>

#include "raw_client.h"

namespace {

// -- Hellos ------------------------------------------------------------------------------------

TEST(ServiceHello, TableOfFormsOnAPlainServer) {
    struct Case {
        std::string hello;
        bool placed;
        bool on_foot;
    };
    const std::string t = token(1);
    std::string upper = t;
    for (char& ch : upper) ch = char(std::toupper(ch));
    const std::vector<Case> cases{
        {t, true, false},
        {"D" + t, true, true},
        {"S" + t, false, false},             // a trial: career servers only
        {"C" + t + token(2), false, false},  // a career seat: career servers only
        {t.substr(1), false, false},
        {t + "0", false, false},
        {upper, false, false},
        {std::string(32, 'g'), false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        Server s;
        ASSERT_TRUE(s.ok);
        Client cl = s.join(c.hello);
        auto* rec = s.record(0);
        ASSERT_NE(rec, nullptr) << c.hello;
        EXPECT_EQ(rec->room != nullptr, c.placed) << c.hello;
        if (!c.placed) {
            EXPECT_TRUE(cl.texts().empty()) << c.hello;
            continue;
        }
        EXPECT_EQ(rec->drop, c.on_foot);
        EXPECT_EQ(rec->ready, !c.on_foot);
        auto reply = cl.reply();
        ASSERT_TRUE(reply && reply->is_object());
        EXPECT_EQ(*reply, (nlohmann::json{{"room", 1}, {"shared", false}, {"guest", false}, {"can_deploy", false}}));
        EXPECT_TRUE(net::files::exists(s.file(t)));
    }
}

TEST(ServiceHello, OptionsAreClampedAndServerKinds) {
    {
        Server s({"--rooms=0"});
        EXPECT_EQ(s.service.capacity, 1);
    }
    {
        Server s({"--rooms=50", "--port=9000"});
        EXPECT_EQ(s.service.capacity, 20);
        EXPECT_EQ(s.service.port, 9000);
        EXPECT_EQ(s.service.link_limit(), 20 * 12 + 6);
    }
    for (const char* bad : {"--port=0", "--port=70000", "--port=x"}) {
        Server s({bad});
        EXPECT_FALSE(s.ok) << bad;
    }
    struct Kind {
        std::vector<std::string> args;
        bool career, shared, gateway;
        int link_limit;
    };
    for (const Kind& k : std::vector<Kind>{
             {{"--career"}, true, false, false, 5 * 12 + 6},
             {{"--shared"}, false, false, false, 5 * 12 + 6},  // --shared only with --career
             {{"--career", "--account-gateway"}, true, false, false, 5 * 12 + 6},
             {{"--career", "--shared", "--public-rooms=2"}, true, true, false, 2 * 36 + 5 + 6},
             {{"--career", "--shared", "--account-gateway", "--public-rooms=0"}, true, true, true, 36 + 5 + 6},
         }) {
        Server s(k.args);
        EXPECT_TRUE(s.ok);
        EXPECT_EQ(s.service.career, k.career);
        EXPECT_EQ(s.service.shared, k.shared);
        EXPECT_EQ(s.service.gateway, k.gateway);
        EXPECT_EQ(s.service.link_limit(), k.link_limit);
    }
    net::LoopbackListener* failing = new net::LoopbackListener;
    failing->fail_with = "address in use";
    Service svc{std::unique_ptr<net::Listener>(failing)};
    EXPECT_FALSE(svc.listen({"--server"}));
}

TEST(ServiceHello, GatewayPathIdentity) {
    const std::string t = token(7);
    struct Case {
        std::string path;
        bool valid;
        bool owner;
    };
    const std::vector<Case> cases{
        {"/vuda/" + t, true, false},
        {"/tavrik/live/vuda/" + t, true, false},
        {"/tavrik/live/owner/vuda/" + t, true, true},
        {"/vuda/" + t + "/vuda/" + token(8), true, false},
        {"/vuda/" + t + "/owner/vuda/" + t, false, false},  // the identity would read "<token>/owner"
        {"/owner/vuda/" + t + "?x", false, false},
        {"/vuda/" + t.substr(2), false, false},
        {"/" + t, false, false},
        {"/vuda/", false, false},
        {"/vuda/../../etc/passwd", false, false},
    };
    for (const auto& c : cases) {
        auto id = Service::path_identity(c.path);
        EXPECT_EQ(id.has_value(), c.valid) << c.path;
        if (id) {
            EXPECT_EQ(id->key, t);
            EXPECT_EQ(id->owner, c.owner) << c.path;
        }
    }
}

TEST(ServiceHello, PathIdentityIsTakenOnlyFromAllowedGatewayPeers) {
    for (const bool listed : {false, true}) {
        Server s(listed ? std::vector<std::string>{"--gateway-peers=10.1.2.3,::1"} : std::vector<std::string>{});
        EXPECT_EQ(s.service.gateway_peers,
                  listed ? (std::vector<std::string>{"10.1.2.3", "::1"}) : (std::vector<std::string>{"127.0.0.1", "::1"}));
        s.service.career = s.service.shared = s.service.gateway = true;
        struct Case {
            std::string path, peer;
            bool placed;
        };
        const std::vector<Case> cases{
            {"/vuda/" + token(31), "127.0.0.1", !listed},
            {"/vuda/" + token(32), "10.1.2.3", listed},
            {"/vuda/" + token(33), "10.9.9.9", false},
            {"/live/owner/vuda/" + token(34), "::1", true},
            {"/nothing/here", "127.0.0.1", false},
            {"/nothing/here", "10.1.2.3", false},
        };
        for (size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            Client cl{s.listener->connect(c.path, c.peer), {}};
            s.service.poll();
            cl.send(token(30));  // the hello's own token is not the identity here
            s.service.poll();
            auto reply = cl.reply();
            EXPECT_EQ(reply.has_value(), c.placed) << c.path << " " << c.peer;
            if (!reply) continue;
            auto* rec = s.service.clients.back().get();
            EXPECT_EQ(rec->key, c.path.substr(c.path.size() - 32));
            EXPECT_EQ((*reply)["shared"], true);
            EXPECT_EQ((*reply)["can_deploy"], c.path.find("/owner/") != std::string::npos);
        }
    }
}

// -- Same identity: guests and reconnects --------------------------------------------------------

TEST(ServiceGuests, SecondLiveWindowPlaysAsAnUnsavedGuest) {
    Server s;
    const std::string t = token(3);
    Client a = s.join(t);
    s.run(30);
    a.input({});
    Client b = s.join(t);
    auto reply = b.reply();
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["guest"], true);
    auto* guest = s.record(1);
    ASSERT_NE(guest, nullptr);
    EXPECT_TRUE(guest->guest);
    EXPECT_NE(guest->key, t);
    EXPECT_TRUE(Service::path_identity("/vuda/" + guest->key).has_value());  // a well-formed token
    EXPECT_TRUE(guest->profile->key.empty());
    // The guest's garage change is not saved anywhere.
    b.input(parked());
    b.send(std::vector<uint8_t>{2, 1, 0});  // equip bay 1
    s.run(1);
    EXPECT_EQ(guest->profile->data.slot, 1);
    EXPECT_FALSE(net::files::exists(s.file(guest->key)));
    auto own = net::Profile{};
    own.open(t);
    EXPECT_EQ(own.data.slot, 0);
    EXPECT_EQ(s.service.clients.size(), 2u);
}

TEST(ServiceGuests, HelloAfterTheOldLinkWentSilentIsAReconnect) {
    Server s;
    const std::string t = token(4);
    Client a = s.join(t);
    a.input(parked());
    a.send(std::vector<uint8_t>{2, 1, 0});  // equip bay 1: saved with the batch
    s.run(1);
    ASSERT_EQ(s.record(0)->profile->data.slot, 1);
    s.record(0)->profile->data.coins = 777;  // unsaved progress of the old link
    s.record(0)->profile->dirty = true;
    s.run(Service::STALE_TICKS + 2);
    ASSERT_EQ(s.service.clients.size(), 1u);

    testing::internal::CaptureStdout();
    Client b = s.join(t);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("LEAVE room=1 humans=0"), std::string::npos) << out;
    EXPECT_NE(out.find("JOIN room="), std::string::npos) << out;
    auto reply = b.reply();
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["guest"], false);
    ASSERT_EQ(s.service.clients.size(), 1u);
    EXPECT_EQ(a.ws->state(), LinkState::closed);
    auto* rec = s.record(0);
    EXPECT_FALSE(rec->guest);
    EXPECT_EQ(rec->key, t);
    EXPECT_EQ(rec->profile->data.slot, 1);
    EXPECT_EQ(rec->profile->data.coins, 777);
}

TEST(ServiceGuests, HelloAfterTheOldSocketClosedInTheSameFrameIsAReconnect) {
    Server s;
    const std::string t = token(22);
    Client a = s.join(t);
    a.input({});
    s.run(1);
    s.record(0)->profile->data.coins = 888;
    s.record(0)->profile->dirty = true;
    // The reload's new link is accepted while the old one is still open; the old socket then
    // closes in the frame, after the old link was looked at and before the hello is read.
    Client b = s.connect();
    ASSERT_EQ(s.service.clients.size(), 2u);
    a.ws.reset();
    b.send(t);
    const auto fresh = s.service.clients[1];  // held apart, as the frame's copy of the list is
    s.service._read(fresh);
    auto reply = b.reply();
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["guest"], false);
    ASSERT_EQ(s.service.clients.size(), 1u);
    auto* rec = s.record(0);
    EXPECT_EQ(rec->key, t);
    EXPECT_EQ(rec->profile->data.coins, 888);
    EXPECT_EQ(s.service.rooms.size(), 1u);
    EXPECT_EQ(s.service.rooms[0]->members.size(), 1u);
}

// -- The room limit and the link limit -----------------------------------------------------------

TEST(ServiceLimits, ThirteenthHelloOfAOneRoomServerIsRefused) {
    Server s({"--rooms=1"});
    std::vector<Client> players;
    for (int i = 0; i < 12; ++i) players.push_back(s.join(token(100 + i)));
    ASSERT_EQ(s.service.rooms.size(), 1u);
    EXPECT_EQ(s.service.rooms[0]->members.size(), 12u);
    std::vector<int> slots;
    for (auto& [slot, link] : s.service.rooms[0]->members) slots.push_back(slot);
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));

    Client late = s.join(token(200));
    EXPECT_EQ(late.ws->state(), LinkState::closed);
    EXPECT_EQ(late.ws->close_code(), 1008);
    EXPECT_EQ(late.ws->close_reason(), "Room limit");
    EXPECT_TRUE(late.texts().empty());
    s.run(1);
    EXPECT_EQ(s.service.clients.size(), 12u);

    // A seat freed is taken again, the lowest first.
    players[3].ws.reset();
    s.run(1);
    Client again = s.join(token(201));
    auto reply = again.reply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(s.service.rooms[0]->members.back().first, 3);
}

TEST(ServiceLimits, ConnectionsBeyondTheLinkLimitAreClosedBeforeTheHandshake) {
    Server s({"--rooms=1"});
    std::vector<Client> players;
    for (int i = 0; i < 12; ++i) players.push_back(s.join(token(700 + i)));
    // Taken in one frame: the table has room for six, and none of them can make room.
    std::vector<Client> links;
    for (int i = 0; i < 7; ++i) links.push_back(Client{s.listener->connect("/", "127.0.0.1", false), {}});
    s.service.poll();
    EXPECT_EQ(s.service.clients.size(), 18u);
    EXPECT_EQ(links[5].ws->state(), LinkState::connecting);
    EXPECT_EQ(links[6].ws->state(), LinkState::closed);
    EXPECT_EQ(links[6].ws->close_code(), 1006);  // refused before any handshake
    // A frame later the oldest still in its upgrade gives way to a newcomer.
    links.push_back(s.connect());
    EXPECT_EQ(s.service.clients.size(), 18u);
    EXPECT_EQ(links[0].ws->state(), LinkState::closed);
    EXPECT_EQ(links.back().ws->state(), LinkState::open);
}

TEST(ServiceLimits, SocketsStillClosingCountTowardTheLinkLimit) {
    Server s({"--rooms=1"});
    std::vector<Client> players;
    for (int i = 0; i < 6; ++i) players.push_back(s.join(token(720 + i)));
    // Dropped players whose sockets still finish their close hold descriptors.
    s.listener->closing = size_t(s.service.link_limit());
    Client turned = s.connect();
    EXPECT_EQ(turned.ws->state(), LinkState::closed);
    s.listener->closing = 0;
    Client taken = s.connect();
    EXPECT_EQ(taken.ws->state(), LinkState::open);
}

TEST(ServiceLimits, FilledRoomsOpenNewOnesUpToCapacity) {
    Server s({"--rooms=2"});
    std::vector<Client> players;
    for (int i = 0; i < 13; ++i) players.push_back(s.join(token(300 + i)));
    ASSERT_EQ(s.service.rooms.size(), 2u);
    EXPECT_EQ(s.service.rooms[1]->id, 2);
    EXPECT_EQ(s.service.rooms[1]->members.size(), 1u);
    // The room's last member leaving removes the room.
    players[12].ws.reset();
    s.run(1);
    EXPECT_EQ(s.service.rooms.size(), 1u);
}

// -- Input records, latches and markers ----------------------------------------------------------

TEST(ServiceInput, PressesBetweenTwoTicksAreLatchedOnce) {
    Server s;
    Client a = s.join(token(5));
    ASSERT_EQ(s.service.made.size(), 1u);
    RecordingRoom& room = *s.service.made[0];
    sim::Input press;
    press.jump = true;
    press.fire = true;  // a driver never fires by hand
    press.gas = true;
    a.input(press);
    sim::Input release;
    release.gas = true;
    a.input(release);
    s.run(2);
    ASSERT_EQ(room.steps.size(), 2u);
    ASSERT_TRUE(room.steps[0][0]);
    EXPECT_TRUE(room.steps[0][0]->jump);
    EXPECT_FALSE(room.steps[0][0]->fire);
    EXPECT_TRUE(room.steps[0][0]->gas);
    EXPECT_FALSE(room.steps[1][0]->jump);
    EXPECT_TRUE(room.steps[1][0]->gas);
    EXPECT_EQ(room.steps[1][0]->aim, sim::Room::NO_AIM);
    EXPECT_FALSE(room.steps[0][1]);  // slots without a member have no record

    // A held press is not a new one.
    a.input(press);
    s.run(1);
    a.input(press);
    s.run(1);
    EXPECT_TRUE(room.steps[2][0]->jump);
    EXPECT_TRUE(room.steps[3][0]->jump);  // the held record itself still says jump
    EXPECT_FALSE(s.record(0)->jump);
}

TEST(ServiceInput, OnFootShotCarriesItsAimAndHoldEndsWithTheFirstInput) {
    Server s;
    Client a = s.join("D" + token(6));
    RecordingRoom& room = *s.service.made[0];
    s.run(2);
    ASSERT_TRUE(room.steps[1][0]);
    EXPECT_TRUE(room.steps[1][0]->hold);  // no input yet

    sim::Input shot;
    shot.fire = true;
    shot.jump = true;  // no jumping on foot
    shot.park = true;  // nor parking
    shot.aim = 1.25;
    shot.pitch = 0.5;
    shot.manual = true;
    a.input(shot);
    sim::Input aiming;
    aiming.aim = 2.0;
    aiming.manual = true;
    a.input(aiming);
    s.run(1);
    const sim::Input& got = *room.steps.back()[0];
    EXPECT_FALSE(got.hold);
    EXPECT_TRUE(got.fire);
    EXPECT_NEAR(got.aim, 1.25, 1e-4);
    EXPECT_NEAR(got.pitch, 0.5, 1e-4);
    EXPECT_TRUE(got.manual);
    EXPECT_FALSE(got.jump);
    EXPECT_FALSE(got.park);
    s.run(1);
    EXPECT_FALSE(room.steps.back()[0]->fire);
    EXPECT_NEAR(room.steps.back()[0]->aim, 2.0, 1e-4);

    // A 3-byte packet on foot has no aim: it reads as straight ahead.
    a.input({});
    s.run(1);
    EXPECT_EQ(room.steps.back()[0]->aim, 0.0);
}

TEST(ServiceInput, HoldLastsAtMostTheStartTime) {
    Server s;
    Client a = s.join("D" + token(9));
    RecordingRoom& room = *s.service.made[0];
    s.run(Service::START_TICKS);
    EXPECT_TRUE(room.steps[size_t(Service::START_TICKS - 2)][0]->hold);
    EXPECT_FALSE(room.steps.back()[0]->hold);
    EXPECT_FALSE(room.steps.back()[0]->park);  // silent on foot: stands still, not parked
}

TEST(ServiceInput, SilenceMarkersAndDrops) {
    Server s;
    Client driver = s.join(token(10));
    RecordingRoom& room = *s.service.made[0];
    driver.input({});
    s.service.poll();
    s.run(Service::INPUT_AGE);
    EXPECT_FALSE(room.steps.back()[0]->park);
    s.run(1);
    EXPECT_TRUE(room.steps.back()[0]->park);  // 19 ticks without input
    driver.input({});
    s.run(1);
    EXPECT_FALSE(room.steps.back()[0]->park);

    // Messages that are not inputs do not count as being there.
    for (int i = 0; i < 30; ++i) {
        driver.send(net::wire::request_bullet_contacts);
        s.run(1);
    }
    EXPECT_TRUE(room.steps.back()[0]->park);

    Client idle = s.connect();  // never says hello
    s.run(Service::HELLO_TICKS);
    EXPECT_EQ(s.service.clients.size(), 2u);
    s.run(2);
    EXPECT_EQ(s.service.clients.size(), 1u);
    EXPECT_EQ(idle.ws->state(), LinkState::closed);
    s.run(Service::SILENCE_TICKS - Service::HELLO_TICKS - 32);
    EXPECT_EQ(s.service.clients.size(), 1u);
    s.run(2);
    EXPECT_TRUE(s.service.clients.empty());
    EXPECT_TRUE(s.service.rooms.empty());
}

// -- Garage commands -----------------------------------------------------------------------------

TEST(ServiceGarage, CommandsOnlyInTheGarageAndTrainOnlyFromTheShownRank) {
    struct Case {
        std::vector<uint8_t> command;
        bool in_garage;
        bool taken;
    };
    const std::vector<Case> cases{
        {{2, 1, 0}, true, true},    // equip the dump truck
        {{2, 1, 0}, false, false},  // driving: refused
        {{9, 1, 0}, true, false},   // no such command
        {{2, 9, 0}, true, false},   // no such bay
        {{7, 0, 1}, true, false},   // train from a rank the seat does not have
        {{7, 4, 0}, true, false},   // no such seat
    };
    for (const auto& c : cases) {
        Server s;
        const std::string t = token(11);
        Client a = s.join(t);
        sim::Input in;
        in.park = c.in_garage;
        a.input(in);
        a.send(c.command);
        s.run(1);
        auto* rec = s.record(0);
        const bool changed = rec->profile->data.slot == 1;
        if (c.command[0] == 2 && c.command[1] == 1) {
            EXPECT_EQ(changed, c.taken);
        }
        EXPECT_FALSE(rec->profile->dirty);  // saved with the batch, or unchanged
        net::Profile saved;
        saved.open(t);
        EXPECT_EQ(saved.data, rec->profile->data);
        if (c.taken) {
            EXPECT_EQ(s.service.made[0]->cars[0].kind, 52);
            EXPECT_EQ(saved.data.slot, 1);
        }
    }
}

TEST(ServiceGarage, TrainFromTheCurrentRankIsTaken) {
    Server s;
    const std::string t = token(12);
    Client a = s.join(t);
    auto* rec = s.record(0);
    rec->profile->data.coins = 100000;
    a.input(parked());
    a.send(std::vector<uint8_t>{7, 0, 0});
    a.send(std::vector<uint8_t>{7, 0, 0});  // repeated: its rank byte is stale now
    s.run(1);
    EXPECT_EQ(rec->profile->data.skills[0][0], 1);
}

// -- Sending ---------------------------------------------------------------------------------------

TEST(ServiceSend, RoomsAlternateAndEachMemberGetsFifteenSnapshotsASecond) {
    Server s;
    std::vector<Client> players;
    for (int i = 0; i < 13; ++i) players.push_back(s.join(token(400 + i)));
    ASSERT_EQ(s.service.rooms.size(), 2u);
    Client& first = players[0];    // room 1, slot 0
    Client& second = players[12];  // room 2, slot 0
    first.drain();
    second.drain();
    first.got.clear();
    second.got.clear();
    for (int i = 0; i < 30; ++i) {
        const int before1 = first.snapshots(), before2 = second.snapshots();
        s.run(1);
        const int64_t f = s.service.frame;
        EXPECT_EQ(first.snapshots() - before1, (f + 1) % 2 == 0 ? 1 : 0) << f;
        EXPECT_EQ(second.snapshots() - before2, (f + 2) % 2 == 0 ? 1 : 0) << f;
        for (auto& p : players) p.drain();
    }
    EXPECT_EQ(first.snapshots(), 15);
    EXPECT_EQ(second.snapshots(), 15);

    // Each snapshot decodes, with this member's slot and the server's tick.
    for (auto& m : players[5].got) {
        if (m.text) continue;
        auto fs = net::wire::decode(m.data);
        ASSERT_TRUE(fs);
        EXPECT_EQ(fs->id, 5);
    }
    auto last = net::wire::decode(first.got.back().data);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->tick, s.service.frame - (s.service.frame % 2 == 0 ? 1 : 0));
    EXPECT_EQ(last->profile.coins, s.record(0)->profile->data.coins);
}

TEST(ServiceSend, EachMemberGetsTheRoomsBytesWithItsOwnTail) {
    Server s;
    std::vector<Client> players;
    for (int i = 0; i < 3; ++i) players.push_back(s.join(token(430 + i)));
    sim::Input gas;
    gas.gas = true;
    for (int t = 0; t < 8; ++t) {
        players[1].input(gas);
        s.run(1);
        for (auto& p : players) {
            p.drain();
            p.got.clear();
        }
    }
    // Two sending ticks: the room's buffer is built again in place between them.
    for (int t = 0; t < 2 || (s.service.frame + 1) % 2 != 0; ++t) {
        for (auto& p : players) p.got.clear();
        s.run(1);
    }
    const sim::Room& room = *s.service.rooms[0]->world;
    const net::wire::Bytes common = net::wire::world(room, uint32_t(s.service.frame));
    for (size_t i = 0; i < players.size(); ++i) {
        players[i].drain();
        ASSERT_FALSE(players[i].got.empty()) << i;
        const Service::LinkRecord* link = s.record(i);
        const auto& d = link->profile->data;
        const net::wire::Bytes expected =
            net::wire::personal(common, room.cars[size_t(link->slot)], {d.selected, std::clamp(d.slot, 0, 3), d.coins});
        EXPECT_EQ(players[i].got.back().data, expected) << i;
    }
}

TEST(ServiceSend, BackPressureSkipsALinkThatDoesNotRead) {
    net::testing::TempDir logs;
    Server s({"--timing-log=" + logs / "health.log"});
    Client slow = s.join(token(13));
    Client quick = s.join(token(14));
    for (int i = 0; i < 60; ++i) {
        quick.input({});
        slow.input({});
        s.run(1);
        quick.drain();
    }
    const size_t queued = s.record(0)->ws->queued_bytes();
    EXPECT_GE(queued, Service::BACKLOG);
    // Not more than one snapshot beyond the limit was queued.
    auto size = net::wire::world(*s.service.rooms[0]->world, 0).size();
    EXPECT_LT(queued, Service::BACKLOG + size + 128);
    EXPECT_EQ(quick.snapshots(), 30);
    slow.drain();
    const int before = slow.snapshots();
    s.run(2);
    EXPECT_EQ(slow.snapshots(), before + 1);  // sending resumes once it reads

    // The skipped sends are counted in the health log's line.
    s.service.shutdown();
    auto text = net::files::read(logs / "health.log");
    ASSERT_TRUE(text);
    auto line = nlohmann::json::parse(*text, nullptr, false);
    ASSERT_TRUE(line.is_object()) << *text;
    EXPECT_GE(line["backpressure"].get<int>(), 20);
}

TEST(ServiceSend, FrameCapFollowsWhetherAnyoneIsConnected) {
    Server s;
    EXPECT_EQ(s.caps, (std::vector<int>{30}));
    Client a = s.connect();
    EXPECT_EQ(s.caps, (std::vector<int>{30, 90}));
    Client b = s.connect();
    a.ws.reset();
    b.ws.reset();
    s.run(1);
    EXPECT_EQ(s.caps, (std::vector<int>{30, 90, 30}));
}

TEST(ServiceSend, BulletContactsOnlyWhenAskedAndPresent) {
    Server s;
    Client a = s.join(token(15));
    a.send(net::wire::request_bullet_contacts);
    s.run(1);
    EXPECT_TRUE(s.record(0)->bullet_contacts);
    EXPECT_FALSE(s.record(0)->compact);  // the gzip form is for career servers
}

// -- Saving and the shutdown -----------------------------------------------------------------------

TEST(ServiceSave, PlainSeatsAreSavedEveryFourSecondsStaggeredBySlot) {
    Server s;
    Client a = s.join(token(16));
    Client b = s.join(token(17));
    s.run(1);
    auto* rb = s.record(1);
    ASSERT_EQ(rb->slot, 1);
    // Run up to just before slot 1's turn in the period.
    while (s.service.frame % Service::SAVE_TICKS != 6 * 1 - 1) s.run(1);
    a.input({});
    b.input({});
    rb->profile->data.coins = 4321;
    rb->profile->dirty = true;
    net::Profile before;
    before.open(token(17));
    EXPECT_NE(before.data.coins, 4321);
    s.run(1);
    EXPECT_FALSE(rb->profile->dirty);
    net::Profile after;
    after.open(token(17));
    EXPECT_EQ(after.data.coins, 4321);
}

TEST(ServiceSave, StopFileEndsAtTheNextTenthTickWithEveryProfileSaved) {
    net::testing::TempDir stop;
    Server s({"--stop-file=" + stop / "stop"});
    std::vector<Client> players;
    for (int i = 0; i < 3; ++i) players.push_back(s.join(token(500 + i)));
    for (int i = 0; i < 3; ++i) {
        s.record(size_t(i))->profile->data.coins = 1000 + i;
        s.record(size_t(i))->profile->dirty = true;
    }
    while (s.service.frame % 10 != 3) s.run(1);
    net::log::Capture lines;
    std::FILE* f = std::fopen((stop / "stop").c_str(), "w");
    ASSERT_TRUE(f);
    std::fclose(f);
    s.run(6);
    EXPECT_FALSE(s.service.stopped());
    s.run(1);
    EXPECT_TRUE(s.service.stopped());
    EXPECT_EQ(s.quit_code, 0);
    EXPECT_TRUE(lines.err_has("Stop file " + (stop / "stop") + " exists")) << "the end is said on standard error";
    EXPECT_EQ(s.service.frame % 10, 0);
    EXPECT_TRUE(s.service.clients.empty());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(players[size_t(i)].ws->state(), LinkState::closed);
        net::Profile p;
        p.open(token(500 + i));
        EXPECT_EQ(p.data.coins, 1000 + i);
    }
    const int64_t at = s.service.frame;
    s.run(5);  // nothing runs after the end
    EXPECT_EQ(s.service.frame, at);
}

// -- Held seats and role changes of shared rooms -------------------------------------------------

// A shared career server over the stand-in shared room.
void make_shared(Server& s, bool gateway = false) {
    s.service.career = s.service.shared = true;
    s.service.gateway = gateway;
}

TEST(ServiceHeld, DroppedSeatIsHeldForTwelveSecondsAndResumedWithTheSameCar) {
    Server s;
    make_shared(s);
    const std::string t = token(40);
    Client a = s.join(t);
    auto reply = a.reply();
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["shared"], true);
    ASSERT_EQ(s.service.rooms.size(), 1u);
    RecordingRoom& room = *s.service.made[0];
    s.run(5);
    const int serial = room.cars[0].serial;

    a.ws.reset();
    s.run(1);
    auto& entry = *s.service.rooms[0];
    EXPECT_TRUE(entry.members.empty());
    ASSERT_EQ(entry.held.count(0), 1u);
    EXPECT_EQ(entry.held[0].key, t);
    const size_t steps = room.steps.size();
    s.run(10);
    EXPECT_EQ(room.steps.size(), steps);  // nobody to play for: the room waits

    // Another player comes in: the held seat rides along parked.
    Client other = s.join(token(41));
    s.run(1);
    ASSERT_GT(room.steps.size(), steps);
    EXPECT_TRUE(room.steps.back()[0] && room.steps.back()[0]->park);
    EXPECT_EQ(s.service.rooms[0]->members[0].first, 1);

    Client back = s.join(t);
    auto* rec = s.service.clients.back().get();
    EXPECT_EQ(rec->slot, 0);
    EXPECT_TRUE(rec->resumed);
    EXPECT_EQ(room.cars[0].serial, serial);  // the car record continues
    EXPECT_TRUE(s.service.rooms[0]->held.empty());

    // Dropped again and not back in time: the bot has the seat, and the profile is saved.
    rec->profile->data.coins = 5555;
    rec->profile->dirty = true;
    back.ws.reset();
    s.run(Service::RETURN_TICKS - 1);
    EXPECT_EQ(s.service.rooms[0]->held.size(), 1u);
    s.run(2);
    EXPECT_TRUE(s.service.rooms[0]->held.empty());
    EXPECT_NE(room.cars[0].serial, serial);
    net::Profile saved;
    saved.open(t);
    EXPECT_EQ(saved.data.coins, 5555);

    // A room whose last member leaves goes once its held seats are released.
    other.ws.reset();
    s.run(Service::RETURN_TICKS + 2);
    EXPECT_TRUE(s.service.rooms.empty());
}

TEST(ServiceHeld, FullRoomReleasesTheSeatThatExpiresFirstForANewcomer) {
    Server s;
    make_shared(s);
    std::vector<Client> players;
    for (int i = 0; i < Service::SHARED_SEATS; ++i) players.push_back(s.join(token(600 + i)));
    ASSERT_EQ(s.service.rooms.size(), 1u);
    ASSERT_EQ(s.service.rooms[0]->members.size(), 36u);
    // Six drop, one a tick; slot 20 first.
    for (int slot : {20, 4, 9, 33, 12, 27}) {
        players[size_t(slot)].ws.reset();
        s.run(1);
    }
    auto& entry = *s.service.rooms[0];
    ASSERT_EQ(entry.held.size(), 6u);
    EXPECT_EQ(entry.members.size(), 30u);

    Client late = s.join(token(700));
    ASSERT_TRUE(late.reply());
    EXPECT_EQ(s.service.clients.back()->slot, 20);
    EXPECT_EQ(entry.held.size(), 5u);
    EXPECT_FALSE(entry.held.count(20));

    // A held player coming back still finds the seat.
    Client back = s.join(token(604));
    EXPECT_EQ(s.service.clients.back()->slot, 4);
    EXPECT_TRUE(s.service.clients.back()->resumed);
}

TEST(ServiceHeld, RoleRequestsOnlyForOwnersAndFromTheGarage) {
    Server s;
    make_shared(s, true);
    const std::string t = token(42);
    Client owner{s.listener->connect("/live/owner/vuda/" + t), {}};
    s.service.poll();
    owner.send(t);
    s.service.poll();
    ASSERT_TRUE(owner.reply());
    Client plain{s.listener->connect("/live/vuda/" + token(43)), {}};
    s.service.poll();
    plain.send(token(43));
    s.service.poll();
    ASSERT_TRUE(plain.reply());
    auto* rec = s.record(0);
    auto* other = s.record(1);
    ASSERT_TRUE(rec->can_deploy);
    ASSERT_FALSE(other->can_deploy);

    owner.input({});
    owner.send(net::wire::request_drop);  // driving: refused
    s.run(1);
    EXPECT_FALSE(rec->drop);
    owner.input(parked());
    owner.send(net::wire::request_car);  // already in the vehicle: refused
    s.run(1);
    EXPECT_FALSE(rec->drop);
    owner.send(net::wire::request_drop);
    s.run(1);
    EXPECT_TRUE(rec->drop);
    EXPECT_FALSE(rec->ready);
    EXPECT_EQ(rec->start_by, s.service.frame - 1 + Service::START_TICKS);
    EXPECT_EQ(rec->profile->previous, 0);
    owner.send(net::wire::request_drop);  // already on foot
    s.run(1);
    EXPECT_TRUE(rec->drop);
    owner.send(net::wire::request_car);
    s.run(1);
    EXPECT_FALSE(rec->drop);
    EXPECT_TRUE(rec->ready);

    plain.input(parked());
    plain.send(net::wire::request_drop);
    s.run(1);
    EXPECT_FALSE(other->drop);
}

// -- Traffic limits ------------------------------------------------------------------------------------

TEST(ServiceTraffic, FloodAndGarbageDropOnlyTheirOwnLink) {
    Server s;
    Client good = s.join(token(18));
    Client flood = s.join(token(19));
    Client junk = s.join(token(20));
    Client huge = s.join(token(21));
    Client never = s.connect();
    s.run(1);
    for (int round = 0; round < 30; ++round) {
        good.input({});
        for (int i = 0; i < 12; ++i) flood.input({});
        for (int i = 0; i < 3; ++i) junk.send(std::vector<uint8_t>{0xff, 0x00, 0x13, 0x37});
        never.send(std::string("not a hello"));
        never.send(std::string("not a hello"));
        s.service.poll();
        if (round % 3 == 0) s.run(1);
    }
    std::vector<uint8_t> big(5000, 0);
    huge.send(big);  // beyond the inbound limit: the link closes
    s.run(1);
    EXPECT_EQ(flood.ws->state(), LinkState::closed);
    EXPECT_EQ(junk.ws->state(), LinkState::closed);
    EXPECT_EQ(never.ws->state(), LinkState::closed);
    EXPECT_EQ(huge.ws->state(), LinkState::closed);
    ASSERT_EQ(s.service.clients.size(), 1u);
    EXPECT_EQ(s.record(0)->key, token(18));
    EXPECT_EQ(good.ws->state(), LinkState::open);
    const int before = good.snapshots();
    s.run(2);
    EXPECT_EQ(good.snapshots(), before + 1);
}

}  // namespace

namespace {

// Frames at 90 a second and ticks at 30, with the clock moving along.
void play(Server& s, int ticks, const std::function<void(int)>& each_frame) {
    for (int t = 0; t < ticks; ++t) {
        for (int f = 0; f < 3; ++f) {
            each_frame(3 * t + f);
            s.service.clock_us += 11'111;
            s.service.poll();
        }
        s.service.tick();
    }
}

TEST(ServiceTraffic, AStallDropsNoPlayerWhileASustainedFloodIsClosed) {
    for (const int stall : {8, 15, 30}) {
        SCOPED_TRACE(stall);
        Server s;
        net::log::Capture lines;
        Client player = s.join(token(40));
        Client flood = s.join(token(41));
        // A player sends 30 inputs a second, one each tick.
        auto steady = [&](int frame) {
            if (frame % 3 == 0) player.input({});
        };
        play(s, 60, steady);
        // The server stops; the inputs of the whole stall are waiting when it goes on, and
        // the ticks go on at their own pace.
        for (int i = 0; i < 30 * stall; ++i) player.input({});
        s.service.clock_us += int64_t(stall) * 1'000'000;
        play(s, 120, steady);
        EXPECT_EQ(player.ws->state(), LinkState::open);
        EXPECT_FALSE(lines.err_has("reason=message flood"));

        // Twelve messages every frame for four seconds: four times the limit.
        play(s, 120, [&](int frame) {
            steady(frame);
            for (int i = 0; i < 12; ++i) flood.input({});
        });
        EXPECT_EQ(flood.ws->state(), LinkState::closed);
        EXPECT_EQ(flood.ws->close_code(), Service::FLOOD_CLOSE);
        EXPECT_TRUE(lines.err_has("ABUSE peer=127.0.0.1 reason=message flood"));
        EXPECT_EQ(player.ws->state(), LinkState::open);
        ASSERT_EQ(s.service.clients.size(), 1u);
    }
}

TEST(ServiceTraffic, ARateJustOverTheLimitIsClosedWhenTheAllowanceRunsOut) {
    // Messages a second, and when the link must be closed: the allowance of a second's worth
    // runs out at the rate's excess over the limit.
    struct Case {
        int rate;
        double closed_by;  // seconds; 0: never within the run
    };
    const std::vector<Case> cases{{200, 0}, {240, 0}, {300, 4.0}, {400, 1.5}, {1080, 0.29}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        Server s;
        Client flood = s.join(token(45));
        double owed = 0;
        int frames = 0;
        play(s, 8 * sim::TICK_RATE, [&](int) {
            if (flood.ws->state() != LinkState::open) return;
            ++frames;
            for (owed += c.rate / 90.0; owed >= 1; owed -= 1) flood.input({});
        });
        const double seconds = frames / 90.0;
        if (c.closed_by == 0) {
            EXPECT_EQ(flood.ws->state(), LinkState::open);
        } else {
            EXPECT_EQ(flood.ws->state(), LinkState::closed);
            EXPECT_NEAR(seconds, c.closed_by, 0.25);
        }
    }
}

TEST(ServiceAbuse, HalfOpenLinksOfOnePeerLeaveRoomForNewPlayers) {
    Server s({"--rooms=1"});  // 12 seats, 18 links
    net::log::Capture lines;
    // The attacker keeps reopening links that never finish the upgrade or never say hello.
    std::vector<Client> attack;
    auto reopen = [&] {
        for (int i = 0; i < 4; ++i) attack.push_back(Client{s.listener->connect("/", "127.0.0.2", i % 2 == 0), {}});
    };
    std::vector<Client> players;
    for (int round = 0; round < 12; ++round) {
        reopen();
        s.run(1);
        Client c{s.listener->connect("/", "10.0.0." + std::to_string(round + 1)), {}};
        s.service.poll();
        c.send(token(60 + round));
        reopen();
        s.run(2);
        players.push_back(std::move(c));
    }
    for (size_t i = 0; i < players.size(); ++i) EXPECT_TRUE(players[i].reply()) << i;
    ASSERT_EQ(s.service.rooms.size(), 1u);
    EXPECT_EQ(s.service.rooms[0]->members.size(), 12u);
    int held = 0;
    for (const auto& link : s.service.clients) held += link->ws->peer_address() == "127.0.0.2";
    EXPECT_LE(held, s.service.unfinished_limit());
    // Closed to make room, not for anything they did.
    EXPECT_FALSE(lines.err_has("reason=unfinished links"));
}

TEST(ServiceAbuse, UnfinishedLinksTimeOutWithOneLinePerPeerAndInterval) {
    Server s({"--rooms=1"});
    net::log::Capture lines;
    Client stuck{s.listener->connect("/", "127.0.0.3", false), {}};
    Client mute{s.listener->connect("/", "127.0.0.3"), {}};
    s.run(1);
    EXPECT_EQ(stuck.ws->state(), LinkState::connecting);

    s.run(Service::UPGRADE_TICKS + 1);
    EXPECT_EQ(stuck.ws->state(), LinkState::closed);
    EXPECT_EQ(stuck.ws->close_code(), Service::FLOOD_CLOSE);
    EXPECT_TRUE(lines.err_has("ABUSE peer=127.0.0.3 reason=upgrade time-out count=1"));
    EXPECT_EQ(mute.ws->state(), LinkState::open);

    s.run(Service::HELLO_TICKS - Service::UPGRADE_TICKS);
    EXPECT_EQ(mute.ws->state(), LinkState::closed);
    // Within the interval the second is counted, not written; its line comes at the end.
    EXPECT_EQ(lines.err.size(), 1u);
    s.run(Service::ABUSE_TICKS);
    ASSERT_EQ(lines.err.size(), 2u);
    EXPECT_EQ(lines.err[1], "ABUSE peer=127.0.0.3 reason=no hello count=1");
}

TEST(ServiceAbuse, AnAccountGatewaysPeersNeverWeighAsTheAddressThatHoldsMost) {
    struct Case {
        std::vector<std::string> args;
        bool gateway_kept;  // the many links of 127.0.0.1 all stay
    };
    const std::vector<Case> cases{
        {{"--career", "--shared", "--account-gateway", "--public-rooms=1"}, true},
        {{"--career", "--shared", "--public-rooms=1"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gateway_kept ? "gateway" : "no gateway");
        Server s(c.args);
        net::log::Capture lines;
        // The share of unfinished links filled, by many of 127.0.0.1 and one of 10.0.0.5.
        std::vector<Client> many;
        for (int i = 0; i + 1 < s.service.unfinished_limit(); ++i) {
            many.push_back(Client{s.listener->connect("/", "127.0.0.1"), {}});
            if (i % 8 == 7) s.run(1);
        }
        Client one{s.listener->connect("/", "10.0.0.5"), {}};
        s.run(1);
        Client newcomer{s.listener->connect("/", "10.0.0.6"), {}};
        s.service.poll();
        EXPECT_EQ(newcomer.ws->state(), LinkState::open);
        int kept = 0;
        for (const auto& m : many) kept += m.ws->state() == LinkState::open;
        EXPECT_EQ(kept, int(many.size()) - (c.gateway_kept ? 0 : 1));
        EXPECT_EQ(one.ws->state(), c.gateway_kept ? LinkState::closed : LinkState::open);
        if (!c.gateway_kept) {
            EXPECT_EQ(many.front().ws->state(), LinkState::closed);
        }
        EXPECT_TRUE(lines.err.empty());
    }
}

TEST(ServiceAbuse, GatewayPeersCompareAsAddresses) {
    struct Case {
        std::string listed, peer;
        bool match;
    };
    const std::vector<Case> cases{
        {"0:0:0:0:0:0:0:1", "::1", true},
        {"::ffff:127.0.0.1", "127.0.0.1", true},
        {"127.0.0.1", "::ffff:127.0.0.1", true},
        {"fe80:0::1", "fe80::0:1", true},
        {"127.0.0.1", "127.0.0.2", false},
        {"::1", "127.0.0.1", false},
        {"10.0.0.1", "010.0.0.1", false},  // not an address
    };
    for (const Case& c : cases) {
        Service s;
        s.gateway_peers = {c.listed};
        EXPECT_EQ(s.gateway_peer(c.peer), c.match) << c.listed << " " << c.peer;
    }
    net::log::Capture lines;
    Server bad({"--gateway-peers=127.0.0.1,gateway.local"});
    EXPECT_FALSE(bad.ok);
    EXPECT_TRUE(lines.err_has("Listen failed: --gateway-peers: gateway.local is not an address"));
}

TEST(ServiceAbuse, AFullTableOfUnfinishedLinksClosesItsOldestForANewcomer) {
    Server s({"--rooms=1"});  // 12 seats, 18 links, 9 of them for unfinished ones
    net::log::Capture lines;
    std::vector<Client> players;
    for (int i = 0; i < 11; ++i) players.push_back(s.join(token(200 + i), "10.0.1." + std::to_string(i)));
    std::vector<Client> silent;
    for (int i = 0; i < 7; ++i) {
        silent.push_back(Client{s.listener->connect("/", "10.0.2." + std::to_string(i)), {}});
        s.run(2);
    }
    ASSERT_EQ(int(s.service.clients.size()), s.service.link_limit());
    Client newcomer = s.join(token(300), "10.0.3.1");
    EXPECT_TRUE(newcomer.reply());
    EXPECT_EQ(silent[0].ws->state(), LinkState::closed);
    EXPECT_EQ(silent[0].ws->close_code(), Service::MAKE_ROOM_CLOSE);
    for (size_t i = 1; i < silent.size(); ++i) EXPECT_EQ(silent[i].ws->state(), LinkState::open) << i;
    // Making room is no abuse of the one that gave way.
    EXPECT_TRUE(lines.err.empty());
    EXPECT_EQ(int(s.service.clients.size()), s.service.link_limit());
}

TEST(ServiceAbuse, AReconnectingSlowlorisFromThePlayersOwnAddressKeepsNoOneOut) {
    Server s;  // 60 seats, 66 links
    net::log::Capture lines;
    // 50 connections that never finish their upgrade, each opened again once closed: more
    // than the table leaves over the newcomers.
    std::vector<Client> attack(50);
    auto reconnect = [&] {
        for (auto& a : attack)
            if (!a.ws || a.ws->state() == LinkState::closed) a = Client{s.listener->connect("/", "127.0.0.1", false), {}};
    };
    int joined = 0;
    std::vector<Client> players;
    for (int i = 0; i < 24; ++i) {
        reconnect();
        s.run(1);
        Client c{s.listener->connect("/", "127.0.0.1"), {}};
        for (int f = 0; f < 6 && c.ws->state() != LinkState::open; ++f) {
            reconnect();
            s.service.poll();
        }
        c.send(token(100 + i));
        reconnect();
        s.run(1);
        joined += c.reply().has_value();
        players.push_back(std::move(c));
    }
    EXPECT_EQ(joined, 24);
    // Links closed to make room get no line; those that time out in their upgrade one per
    // interval.
    int abuse = 0;
    for (const auto& line : lines.err) abuse += line.rfind("ABUSE peer=127.0.0.1 ", 0) == 0;
    EXPECT_LE(abuse, 1 + int(s.service.frame / Service::ABUSE_TICKS));
    EXPECT_FALSE(lines.err_has("reason=unfinished links"));
}

TEST(ServiceAdmission, ABurstFromOneAddressIsKeptWhileTheShareHasRoom) {
    // Every player behind one address (a proxy, a restart) at once, on a server that falls
    // behind: the hellos come ticks after the upgrades.
    struct Case {
        int players;
        int hello_after;  // ticks after the last upgrade
    };
    for (const Case c : {Case{100, 0}, Case{100, Service::HELLO_GRACE_TICKS / 2}, Case{120, 2}}) {
        SCOPED_TRACE(std::to_string(c.players) + " players, hello after " + std::to_string(c.hello_after));
        Server s({"--rooms=20"});  // 240 seats, 246 links, 123 of them for unfinished ones
        net::log::Capture lines;
        std::vector<Client> players;
        for (int i = 0; i < c.players; ++i) {
            players.push_back(Client{s.listener->connect("/", "127.0.0.1"), {}});
            if (i % Service::MAX_ACCEPTS == Service::MAX_ACCEPTS - 1) s.run(1);
        }
        s.run(1 + c.hello_after);
        for (int i = 0; i < c.players; ++i) players[size_t(i)].send(token(1000 + i));
        s.run(1);
        int placed = 0;
        for (auto& p : players) placed += p.reply().has_value();
        EXPECT_EQ(placed, c.players);
        EXPECT_TRUE(lines.err.empty());
    }
}


TEST(ServiceAdmission, AFloodOfSilentLinksLosesItsOwnLinksNotTheHonestNewcomers) {
    // Silent links that finish their upgrade, 8 a tick (240 a second), from one address or
    // spread over forty; newcomers say their hello 5 ticks (a 150 ms round trip) after theirs.
    struct Case {
        std::string rooms;
        int addresses;
    };
    for (const Case& c : {Case{"--rooms=1", 1}, Case{"--rooms=1", 40}, Case{"--rooms=20", 1}, Case{"--rooms=20", 40}}) {
        SCOPED_TRACE(c.rooms + ", " + std::to_string(c.addresses) + " addresses");
        Server s({c.rooms});
        net::log::Capture lines;
        std::vector<Client> attack;
        int next = 0;
        const auto flood = [&](int ticks) {
            for (int t = 0; t < ticks; ++t) {
                for (int i = 0; i < 8; ++i, ++next)
                    attack.push_back(Client{s.listener->connect("/", "127.0.0." + std::to_string(2 + next % c.addresses)), {}});
                s.run(1);
            }
            std::erase_if(attack, [](const Client& a) { return a.ws->state() == LinkState::closed; });
        };
        flood(Service::HELLO_GRACE_TICKS * 2);
        int joined = 0;
        std::vector<Client> players;
        for (int i = 0; i < 12; ++i) {
            Client c2{s.listener->connect("/", "10.0.0.1"), {}};
            flood(5);
            c2.send(token(100 + i));
            flood(1);
            joined += c2.reply().has_value();
            players.push_back(std::move(c2));
        }
        EXPECT_EQ(joined, 12);
        EXPECT_FALSE(lines.err_has("peer=10.0.0.1"));
        EXPECT_FALSE(lines.err_has("reason=unfinished links"));
        // The flood holds no more than the share.
        EXPECT_LE(int(attack.size()), s.service.unfinished_limit());
    }
}

TEST(ServiceAdmission, SilentLinksThatNeverAnswerACloseKeepNoNewcomerOut) {
    // Over real sockets: links that upgrade, say nothing and never answer a close, opened as
    // fast as four threads can, against a one-room server.
    net::testing::TempDir dir;
    net::Profile::set_storage(dir.path());
    TestService service;
    uint16_t port = 0;
    {
        auto probe = net::make_beast_listener();  // a free port, let go again
        std::string error;
        ASSERT_TRUE(probe->listen("127.0.0.1", 0, error)) << error;
        port = probe->port();
    }
    ASSERT_TRUE(service.listen({"--server", "--bind=127.0.0.1", "--port=" + std::to_string(port), "--rooms=1"}));
    std::atomic<bool> stop{false};
    std::atomic<int> opened{0};
    std::vector<std::thread> attackers;
    for (int t = 0; t < 4; ++t)
        attackers.emplace_back([&] {
            std::deque<std::unique_ptr<net::testing::RawClient>> held;  // never read again
            while (!stop) {
                auto c = std::make_unique<net::testing::RawClient>(port, "127.0.0.2");
                if (c->connected()) ++opened;
                c->upgrade("/", 0.5);
                held.push_back(std::move(c));
                if (held.size() > 100) held.pop_front();
            }
        });
    const auto frames = [&](double seconds, const std::function<bool()>& done) {
        const auto start = std::chrono::steady_clock::now();
        const auto until = start + std::chrono::duration<double>(seconds);
        for (int ticks = 0; std::chrono::steady_clock::now() < until && !done();) {
            service.poll();
            // 30 ticks a second, as the launcher's loop runs them.
            for (; ticks < (std::chrono::steady_clock::now() - start) / std::chrono::milliseconds(33); ++ticks) service.tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    };
    frames(1.0, [] { return false; });
    // A newcomer's first try is placed while the attack goes on.
    auto player = net::make_beast_client("127.0.0.1", port, "/");
    bool said = false;
    std::optional<std::string> reply;
    frames(2.0, [&] {
        player->poll();
        if (!said && player->state() == LinkState::open) said = player->send_text(token(42));
        net::Message m;
        if (player->receive(m) && m.text) reply = std::string(m.data.begin(), m.data.end());
        return reply.has_value() || player->state() == LinkState::closed;
    });
    stop = true;
    for (auto& t : attackers) t.join();
    EXPECT_GT(opened.load(), 10 * service.link_limit());
    ASSERT_TRUE(reply) << "the newcomer was " << (said ? "closed before its reply" : "never let in");
    EXPECT_NE(reply->find("\"room\""), std::string::npos);
    player.reset();
    service.shutdown();
}

}  // namespace
