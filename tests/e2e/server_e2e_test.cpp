// The real server process on a loopback port with real WebSocket clients: the hello and the
// join reply, snapshots at 15 a second, driving, a garage command seen in the snapshots and the
// profile file, the room limit, and the ends by stop file and by signal.

#include "e2e_fixture.h"

namespace {

TEST_F(ServerE2E, PlaysDrivesChangesTheGarageAndStopsWithEveryProfileSaved) {
    start({"--rooms=1"});
    EXPECT_TRUE(server->output_has("KORVETH READY 127.0.0.1:" + std::to_string(port) + " rooms=1 shared=0\n", 1))
        << server->out();
    const std::string me = token(1);
    Player a(port);
    ASSERT_TRUE(a.open());
    a.ws->send_text(me);
    auto reply = a.reply();
    ASSERT_TRUE(reply && reply->is_object());
    EXPECT_EQ(*reply, (nlohmann::json{{"room", 1}, {"shared", false}, {"guest", false}, {"can_deploy", false}}));
    EXPECT_TRUE(server->output_has("JOIN room=1 slot=0 humans=1", 5));

    // Two seconds of full throttle: about 30 snapshots, every one decodes, and the car moves.
    a.got.clear();
    sim::Input gas;
    gas.gas = true;
    a.drive(gas, 2.0);
    const int count = a.binaries();
    // 30 on time; a loaded test machine may run late, never early.
    EXPECT_GE(count, 18);
    EXPECT_LE(count, 36);
    auto frames = a.frames();
    EXPECT_EQ(int(frames.size()), count);
    ASSERT_GE(frames.size(), 10u);
    for (const auto& f : frames) EXPECT_EQ(f.id, 0);
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_GT(frames[i].tick, frames[i - 1].tick);
    const sim::Vec2 from = frames.front().cars[0].pos, to = frames.back().cars[0].pos;
    EXPECT_GT(std::hypot(to.x - from.x, to.y - from.y), 2.0);
    EXPECT_FALSE(frames.back().cars[0].bot);

    // In the garage, the dump truck's bay is made active.
    sim::Input park;
    park.park = true;
    a.drive(park, 0.3);
    a.ws->send_binary(std::vector<uint8_t>{2, 1, 0});
    a.got.clear();
    a.drive(park, 1.0);
    frames = a.frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().cars[0].kind, 52);
    EXPECT_EQ(frames.back().profile.slot, 1);
    auto saved = profile(me);
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)["slot"], 1);

    // Eleven more fill the room; the thirteenth is refused.
    std::vector<std::unique_ptr<Player>> others;
    for (int i = 0; i < 11; ++i) {
        others.push_back(std::make_unique<Player>(port));
        ASSERT_TRUE(others.back()->open());
        others.back()->ws->send_text(token(100 + i));
        auto r = others.back()->reply();
        ASSERT_TRUE(r) << i;
        EXPECT_EQ((*r)["room"], 1);
    }
    Player late(port);
    ASSERT_TRUE(late.open());
    late.ws->send_text(token(200));
    ASSERT_TRUE(late.until([&] { return late.ws->state() == net::LinkState::closed; }, 5));
    EXPECT_EQ(late.ws->close_code(), 1008);
    EXPECT_EQ(late.ws->close_reason(), "Room limit");
    EXPECT_EQ(late.first_text(), nullptr);

    // The stop file ends the process cleanly; every player's profile is on disk.
    std::ofstream(data / "stop") << "";
    auto code = server->wait(5);
    ASSERT_TRUE(code) << server->out();
    EXPECT_EQ(*code, 0) << server->err();
    EXPECT_NE(server->out().find("LEAVE room=1 humans=0"), std::string::npos) << server->out();
    a.until([&] { return a.ws->state() == net::LinkState::closed; }, 2);
    EXPECT_EQ(a.ws->state(), net::LinkState::closed);
    saved = profile(me);
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)["slot"], 1);
    for (int i = 0; i < 11; ++i) EXPECT_TRUE(profile(token(100 + i))) << i;
    EXPECT_FALSE(profile(token(200)));
}

TEST_F(ServerE2E, AReloadPlaysTheOwnProfileAgain) {
    start();
    const std::string me = token(3);
    auto a = std::make_unique<Player>(port);
    ASSERT_TRUE(a->open());
    a->ws->send_text(me);
    ASSERT_TRUE(a->reply());
    sim::Input gas;
    gas.gas = true;
    a->drive(gas, 0.3);
    a.reset();  // the page goes away without a word
    Player b(port);
    ASSERT_TRUE(b.open());
    b.ws->send_text(me);
    auto reply = b.reply();
    ASSERT_TRUE(reply && reply->is_object());
    EXPECT_EQ((*reply)["guest"], false);
    EXPECT_TRUE(server->output_has("LEAVE room=1 humans=0", 5));
}

TEST_F(ServerE2E, SignalEndsThroughTheSameShutdown) {
    start();
    Player a(port);
    ASSERT_TRUE(a.open());
    a.ws->send_text(token(2));
    ASSERT_TRUE(a.reply());
    server->signal(SIGTERM);
    auto code = server->wait(5);
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0);
    EXPECT_NE(server->out().find("LEAVE room=1 humans=0"), std::string::npos) << server->out();
    EXPECT_TRUE(profile(token(2)));
}

TEST_F(ServerE2E, LauncherRolesAndListenFailure) {
    {
        // Only the whole argument is the switch: this process is a client (practising, its short
        // screenshot tour ending the run).
        Process client({"--server=1", "--data=" + data.path, "--solo", "--capture=" + data / "pictures"});
        auto code = client.wait(60);
        ASSERT_TRUE(code) << client.out() << client.err();
        EXPECT_EQ(*code, 0);
        EXPECT_NE(client.out().find("TRAINING\n"), std::string::npos) << client.out();
        EXPECT_NE(client.out().find("SNAP outside "), std::string::npos) << client.out();
        EXPECT_EQ(client.out().find("KORVETH READY"), std::string::npos);
    }
    // A port taken by another listener.
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(s, 4), 0);
    Process busy({"--server", "--port=" + std::to_string(port), "--data=" + data.path});
    auto code = busy.wait(10);
    ::close(s);
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 2);
    EXPECT_EQ(busy.err().rfind("Listen failed: ", 0), 0u) << busy.err();
}

// Players that all drive at once: 30 inputs a second each, every one read meanwhile.
void drive_all(std::vector<std::unique_ptr<Player>>& players, double seconds) {
    sim::Input gas;
    gas.gas = true;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    auto next = Clock::now();
    while (Clock::now() < end) {
        const bool due = Clock::now() >= next;
        if (due) next += std::chrono::microseconds(33333);
        for (auto& p : players) {
            if (due) p->ws->send_binary(net::wire::input_packet(gas));
            p->pump();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Places players with their hellos; false when any is not placed in time.
// Connects `count` players, all from one address as on loopback, and says each one's hello. The
// server keeps only a few of one address's links unfinished at a time, so a few at most are on
// their way in at once, as players behind one address come; one whose link still closes before
// its join reply connects again, as the client does.
bool place_all(std::vector<std::unique_ptr<Player>>& players, uint16_t port, int count, int first_token,
               double seconds) {
    constexpr size_t ON_THE_WAY = 4;
    std::vector<bool> said;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        size_t placed = 0;
        for (size_t i = 0; i < players.size(); ++i) {
            players[i]->pump();
            if (!players[i]->first_text() && players[i]->ws->state() == net::LinkState::closed) {
                players[i] = std::make_unique<Player>(port);
                said[i] = false;
            }
            if (!said[i] && players[i]->ws->state() == net::LinkState::open)
                said[i] = players[i]->ws->send_text(token(first_token + int(i)));
            placed += players[i]->first_text() != nullptr;
        }
        if (placed == size_t(count)) return true;
        while (players.size() < size_t(count) && players.size() - placed < ON_THE_WAY) {
            players.push_back(std::make_unique<Player>(port));
            said.push_back(false);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST_F(ServerE2E, UnderAttackAndAfterAStopEveryPlayerKeepsPlaying) {
    start({"--rooms=2"});
    std::vector<std::unique_ptr<Player>> players;
    ASSERT_TRUE(place_all(players, port, 24, 400, 10));

    // One peer floods pings and pongs on links that never say hello; another keeps reopening
    // connections that never finish their upgrade.
    std::atomic<bool> over{false};
    std::thread flooder([&] {
        for (int round = 0; !over; ++round) {
            net::testing::RawClient a(port, "127.0.0.2");
            if (!a.connected() || !a.upgrade()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            while (!over && a.frames(round % 2 ? 0x9 : 0xA, 64)) {}
        }
    });
    std::thread holder([&] {
        std::deque<std::unique_ptr<net::testing::RawClient>> held;
        for (int n = 0; !over; ++n) {
            held.push_back(std::make_unique<net::testing::RawClient>(port, "127.0.0.3"));
            if (n % 2) held.back()->send_raw("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
            if (held.size() > 60) held.pop_front();  // each held for three seconds
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    // A third sends a few pings a second, within the limit, and never says hello.
    std::thread pinger([&] {
        while (!over) {
            net::testing::RawClient a(port, "127.0.0.4");
            if (!a.connected() || !a.upgrade()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            while (!over && a.frames(0x9, 1)) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    auto snapshots = [&] {
        std::vector<int> n;
        for (auto& p : players) n.push_back(p->binaries());
        return n;
    };
    auto gained = [&](const std::vector<int>& before) {
        int least = 1 << 30;
        const auto now = snapshots();
        for (size_t i = 0; i < now.size(); ++i) least = std::min(least, now[i] - before[i]);
        return least;
    };

    drive_all(players, 2.0);  // the attack gets going
    auto before = snapshots();
    drive_all(players, 5.0);
    // 75 on time; a loaded test machine may run late.
    EXPECT_GE(gained(before), 45);

    // Ten seconds stopped; the players go on sending meanwhile.
    server->signal(SIGSTOP);
    drive_all(players, 10.0);
    server->signal(SIGCONT);
    drive_all(players, 1.0);
    before = snapshots();
    drive_all(players, 4.0);
    over = true;
    flooder.join();
    holder.join();
    pinger.join();
    EXPECT_GE(gained(before), 36);
    for (size_t i = 0; i < players.size(); ++i) EXPECT_EQ(players[i]->ws->state(), net::LinkState::open) << i;

    server->read();
    EXPECT_EQ(server->out().find("LEAVE"), std::string::npos) << server->out();
    EXPECT_NE(server->err().find("ABUSE peer=127.0.0.2 reason=control frames"), std::string::npos) << server->err();
    // The holder's links, the heaviest address's, are closed to make room before their upgrade
    // time runs out: making room is no abuse, so they need no line.
    EXPECT_NE(server->err().find("ABUSE peer=127.0.0.4 reason=no hello"), std::string::npos) << server->err();
    EXPECT_EQ(server->err().find("ABUSE peer=127.0.0.1"), std::string::npos) << server->err();
    const std::regex token_text("[0-9a-f]{32}");
    EXPECT_FALSE(std::regex_search(server->out(), token_text));
    EXPECT_FALSE(std::regex_search(server->err(), token_text));
}

TEST_F(ServerE2E, ABurstOfAFullServersPlayersIsPlacedWhole) {
    start({"--rooms=20"});
    std::vector<std::unique_ptr<Player>> players;
    ASSERT_TRUE(place_all(players, port, 240, 1000, 30));
    std::set<int> rooms;
    for (auto& p : players) {
        auto r = p->reply(0);
        ASSERT_TRUE(r && r->is_object());
        rooms.insert((*r)["room"].get<int>());
    }
    EXPECT_EQ(rooms.size(), 20u);
}

TEST_F(ServerE2E, StorageRootIsMadePrivateOrTheServerDoesNotStart) {
    ASSERT_EQ(::chmod(data.path.c_str(), 0755), 0);
    start();
    struct stat st {};
    ASSERT_EQ(::stat(data.path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    server->signal(SIGTERM);
    ASSERT_TRUE(server->wait(5));

    if (::geteuid() != 0) GTEST_SKIP() << "only root can hand a folder to someone else";
    const std::string theirs = data / "theirs";
    ASSERT_EQ(::mkdir(theirs.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(theirs.c_str(), 0755), 0);
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    Process refused({"--server", "--port=" + std::to_string(port), "--data=" + theirs});
    auto code = refused.wait(10);
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 2);
    EXPECT_NE(refused.err().find("Storage folder " + theirs + " cannot be made private"), std::string::npos)
        << refused.err();
    EXPECT_EQ(refused.out().find("KORVETH READY"), std::string::npos);
}

}  // namespace
