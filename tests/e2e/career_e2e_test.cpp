// The career server as a real process: private rooms with their bulletins, a world kept for a
// reconnect, checkpoints that survive a kill at any moment and a restart, and the shared room
// with 36 seats, each with its own bulletin.

#include "e2e_fixture.h"

namespace {

const std::string PAGE = token(900);

// The career bulletins a player has got so far.
std::vector<nlohmann::json> bulletins(const Player& p) {
    std::vector<nlohmann::json> out;
    for (const auto& m : p.got) {
        if (!m.text) continue;
        auto j = nlohmann::json::parse(std::string(m.data.begin(), m.data.end()), nullptr, false);
        if (j.is_object() && j.contains("career")) out.push_back(std::move(j));
    }
    return out;
}

std::unique_ptr<Player> career_player(uint16_t port, const std::string& hello) {
    auto p = std::make_unique<Player>(port);
    if (!p->open()) return nullptr;
    p->ws->send_text(hello);
    if (!p->reply()) return nullptr;
    return p;
}

sim::Input gas() {
    sim::Input in;
    in.gas = true;
    return in;
}

sim::Input park() {
    sim::Input in;
    in.park = true;
    return in;
}

class CareerE2E : public ServerE2E {};

TEST_F(CareerE2E, PrivateRoomBulletinsAndTheSameWorldAfterAReconnect) {
    start({"--career"});
    EXPECT_TRUE(server->output_has(" rooms=5 shared=0\n", 1));
    const std::string me = token(1);
    auto a = career_player(port, "C" + me + PAGE);
    ASSERT_TRUE(a);
    EXPECT_EQ(*a->reply(), (nlohmann::json{{"room", 1}, {"shared", false}, {"guest", false}, {"can_deploy", false}}));
    ASSERT_TRUE(a->until([&] { return !bulletins(*a).empty(); }, 3));
    auto first = bulletins(*a).front();
    EXPECT_EQ(first["live"], false);
    ASSERT_TRUE(first["roster"].is_array());
    EXPECT_EQ(first["roster"].size(), 30u);
    EXPECT_TRUE(first["inventory"].is_array());

    a->drive(gas(), 2.0);
    auto live = bulletins(*a).back();
    EXPECT_EQ(live["live"], true);
    EXPECT_EQ(live["running"], true);
    const double time = live["time"].get<double>();
    EXPECT_GT(time, 1.0);
    EXPECT_GE(a->binaries(), 18);

    // Gone and back within 90 s with the same page: the same world, its clock carried on,
    // waiting in the garage until the player drives again.
    a.reset();
    ASSERT_TRUE(server->output_has("LEAVE room=1 humans=0", 3));
    auto b = career_player(port, "C" + me + PAGE);
    ASSERT_TRUE(b);
    EXPECT_EQ((*b->reply())["room"], 2);
    ASSERT_TRUE(b->until([&] { return !bulletins(*b).empty(); }, 3));
    auto again = bulletins(*b).front();
    EXPECT_GE(again["time"].get<double>(), time);
    EXPECT_EQ(again["live"], false);
    b->drive(gas(), 0.7);
    EXPECT_EQ(bulletins(*b).back()["live"], true);
    EXPECT_GT(bulletins(*b).back()["time"].get<double>(), time);
}

// The play time of the checkpoint in a player's profile file; nothing without one.
std::optional<double> checkpoint_time(const std::optional<nlohmann::json>& saved) {
    if (!saved || !saved->contains("career")) return std::nullopt;
    const auto& cp = (*saved)["career"];
    if (!cp.is_object() || !cp.contains("time") || !cp["time"].is_number()) return std::nullopt;
    return cp["time"].get<double>();
}

TEST_F(CareerE2E, AKillAtAnyMomentKeepsTheLastCheckpointAndARestartResumesFromIt) {
    const std::string me = token(2);
    double last = 0.0;
    // Each round saves in the garage, plays on and is killed at a varied moment.
    for (int round = 0; round < 4; ++round) {
        start({"--career"});
        auto p = career_player(port, "C" + me + token(910 + round));
        ASSERT_TRUE(p) << round;
        p->drive(gas(), 0.5);
        p->drive(park(), 0.3);
        p->drive(gas(), 0.05 + 0.17 * round);
        server->signal(SIGKILL);
        server->wait(5);
        const auto saved = profile(me);
        ASSERT_TRUE(saved) << round;  // never missing, never half written
        const auto time = checkpoint_time(saved);
        ASSERT_TRUE(time) << round;
        EXPECT_GT(*time, last) << round;  // each new world began from the one before
        last = *time;
    }

    // A new process: the new world begins from the last checkpoint on disk.
    start({"--career"});
    auto p = career_player(port, "C" + me + PAGE);
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->until([&] { return !bulletins(*p).empty(); }, 3));
    const auto b = bulletins(*p).front();
    EXPECT_NEAR(b["played"].get<double>(), last, 1e-6);
    EXPECT_LT(b["time"].get<double>(), 0.5);  // a new world's clock
    EXPECT_EQ(b["resumed"], true);
}

TEST_F(CareerE2E, SharedServerSeatsThirtySixPlayersEachWithItsOwnBulletin) {
    start({"--career", "--shared", "--public-rooms=1", "--rooms=1"});
    EXPECT_TRUE(server->output_has(" rooms=1 shared=1\n", 1));
    std::vector<std::unique_ptr<Player>> players;
    for (int i = 0; i < 36; ++i) {
        players.push_back(career_player(port, token(100 + i)));
        ASSERT_TRUE(players.back()) << i;
        EXPECT_EQ(*players.back()->reply(), (nlohmann::json{{"room", 1}, {"shared", true}, {"guest", false}, {"can_deploy", false}}));
    }
    auto late = std::make_unique<Player>(port);
    ASSERT_TRUE(late->open());
    late->ws->send_text(token(200));
    ASSERT_TRUE(late->until([&] { return late->ws->state() == net::LinkState::closed; }, 5));
    EXPECT_EQ(late->ws->close_reason(), "Room limit");

    // Everyone drives a little; every seat hears of itself only.
    const auto until = Clock::now() + std::chrono::milliseconds(1500);
    while (Clock::now() < until) {
        for (auto& p : players) {
            p->ws->send_binary(net::wire::input_packet(gas()));
            p->pump();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    std::set<int> viewers;
    for (size_t i = 0; i < players.size(); ++i) {
        const auto bs = bulletins(*players[i]);
        ASSERT_FALSE(bs.empty()) << i;
        const auto& last = bs.back();
        EXPECT_EQ(last["shared"], true);
        EXPECT_EQ(last["humans"], 36);
        EXPECT_EQ(last["bots"], 0);
        for (const auto& b : bs) EXPECT_EQ(b["viewer"], last["viewer"]) << i;
        viewers.insert(last["viewer"].get<int>());
    }
    EXPECT_EQ(viewers.size(), 36u);
    std::ofstream(data / "stop") << "";
    EXPECT_EQ(server->wait(5), 0);
    for (int i = 0; i < 36; ++i) {
        auto saved = profile(token(100 + i));
        ASSERT_TRUE(saved) << i;
        EXPECT_EQ((*saved)["raced"], true) << i;
    }
}

}  // namespace
