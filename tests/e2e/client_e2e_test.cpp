// The desktop client against the real server, in a window (run under Xvfb): it joins, draws the
// snapshots and saves the screenshot tour; with no server it falls back to practice after its
// third attempt.

#include <sstream>

#include "e2e_fixture.h"
#include "watcher.h"
#include "engine/gfx/image_decode.h"
#include "sim/fleet.h"
#include "sim/seats.h"

namespace {

TEST_F(ServerE2E, DesktopClientJoinsDrawsAndSavesTheTour) {
    start({"--rooms=1"});
    TempDir client_data;
    const std::string pictures = std::string(KORVETH_TEST_OUTPUT_DIR) + "/client-capture";
    fs::remove_all(pictures);
    fs::create_directories(pictures);
    Process client({"--data=" + client_data.path, "--url=ws://127.0.0.1:" + std::to_string(port),
                    "--capture=" + pictures});
    ASSERT_TRUE(client.output_has("JOINED 1 slot=0\n", 30)) << client.out() << client.err();
    EXPECT_TRUE(server->output_has("JOIN room=1 slot=0 humans=1", 5)) << server->out();
    // Eight pictures, each saved, then the tour ends the run.
    EXPECT_EQ(client.wait(90), 0) << client.out() << client.err();
    for (const char* step : {"drive", "garage", "crew", "truck", "tasks", "digger", "demolition", "outside"}) {
        EXPECT_NE(client.out().find("SNAP " + std::string(step) + " 0\n"), std::string::npos) << step;
        EXPECT_TRUE(fs::exists(pictures + "/" + step + ".png")) << step;
    }
    EXPECT_EQ(client.out().find("TRAINING"), std::string::npos);

    // The first picture shows the world: sky above, and many colours below the horizon.
    const engine::Image drive = engine::image_decode::file(pictures + "/drive.png");
    ASSERT_FALSE(drive.empty());
    const engine::Color sky = drive.pixel(drive.width / 2, 4);
    EXPECT_GT(sky.b, sky.r + 0.1f);
    std::set<uint32_t> colours;
    for (int y = drive.height / 2; y < drive.height; y += 7)
        for (int x = 0; x < drive.width; x += 7) {
            const engine::Color c = drive.pixel(x, y);
            colours.insert(uint32_t(c.r * 31) << 10 | uint32_t(c.g * 31) << 5 | uint32_t(c.b * 31));
        }
    EXPECT_GT(colours.size(), 20u);
    // The player's practice profile was never made: the run was online.
    EXPECT_FALSE(fs::exists(client_data / "solo_"));
}

#ifdef KORVETH_XDOTOOL
// Keys pressed in the client's window as a player would press them (XTEST, to the focused window).
bool press_keys(const std::string& keys) {
    const std::string xdo = KORVETH_XDOTOOL;
    const std::string find = xdo + " search --sync --name '^Korveth$' windowfocus --sync >/dev/null 2>&1";
    if (std::system(find.c_str()) != 0) return false;
    // Each key held a moment, as a finger does, so a slow frame still sees it down.
    std::istringstream list(keys);
    for (std::string key; list >> key;) {
        const std::string cmd = xdo + " keydown " + key + " sleep 0.3 keyup " + key + " sleep 0.25 >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) return false;
    }
    return true;
}

// The garage through the HUD: G opens it, 1 buys the engine upgrade, H hires a rider. The server
// applies both to the player's profile: the later snapshots and the profile file show them.
TEST_F(ServerE2E, DesktopGaragePurchasesReachTheProfile) {
    // A four-seat starter with coins enough for both, seeded before the server starts.
    int kind = -1;
    for (int k : sim::fleet::IDS)
        if (sim::seats::capacity(k) == 4) kind = k;
    ASSERT_GE(kind, 0);
    const std::string me = token(7);
    const nlohmann::json seeded = {{"starter", kind}, {"slot", 0}, {"mission", 0}, {"coins", 50000}, {"best", 0},
                                   {"total", 0}, {"progress", 0}, {"crew", {0, 0, 0, 0}},
                                   {"parts", {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}}};
    std::ofstream(data / ("pilot_" + me + ".json")) << seeded.dump();
    start({"--rooms=1"});
    TempDir client_data;
    std::ofstream(client_data / "driver.key") << me;
    Process client({"--data=" + client_data.path, "--url=ws://127.0.0.1:" + std::to_string(port)});
    ASSERT_TRUE(client.output_has("JOINED 1 slot=0\n", 30)) << client.out() << client.err();
    // Each press waits for what the one before did, as the room shows it to another player.
    Watcher watcher(port, token(8));
    ASSERT_TRUE(watcher.joined);
    // Out on the road first (a car just placed may still stand parked), then parked in the garage.
    ASSERT_TRUE(watcher.until([](const net::wire::FrameState& f) { return !f.cars[0].park; }, 20)) << "on the road";
    ASSERT_TRUE(press_keys("g"));
    ASSERT_TRUE(watcher.until([](const net::wire::FrameState& f) { return f.cars[0].park; }, 20)) << "in the garage";
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the garage's screen follows its snapshot
    ASSERT_TRUE(press_keys("1"));
    ASSERT_TRUE(watcher.until([](const net::wire::FrameState& f) { return f.cars[0].levels[0] == 1; }, 20))
        << "the engine upgrade";
    ASSERT_TRUE(press_keys("h"));
    ASSERT_TRUE(watcher.until([](const net::wire::FrameState& f) { return f.cars[0].crew == 1; }, 20)) << "the rider";
    client.signal(SIGTERM);
    ASSERT_TRUE(client.wait(20)) << client.out() << client.err();
    ASSERT_TRUE(server->output_has("LEAVE room=1 humans=1", 10)) << server->out();  // the watcher stays

    // The player comes back: the first snapshots carry the upgrade and the rider.
    Player again(port);
    ASSERT_TRUE(again.open());
    again.ws->send_text(me);
    ASSERT_TRUE(again.reply());
    ASSERT_TRUE(again.until([&] { return !again.frames().empty(); }, 5));
    const net::wire::FrameState frame = again.frames().back();
    const net::wire::CarView& car = frame.cars[size_t(frame.id)];
    EXPECT_EQ(car.kind, kind);
    EXPECT_EQ(car.levels[0], 1);
    EXPECT_EQ(car.crew, 1);
    EXPECT_LT(frame.profile.coins, 50000);

    // And the profile file, once the server stops.
    std::ofstream(data / "stop") << "";
    ASSERT_TRUE(server->wait(10));
    const auto saved = profile(me);
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)["parts"][0][0], 1);
    EXPECT_EQ((*saved)["crew"][0], 1);
    EXPECT_EQ((*saved)["coins"].get<double>(), double(frame.profile.coins));
}
#endif

TEST_F(ServerE2E, DesktopCareerClientJoinsItsWorld) {
    start({"--career"});
    TempDir client_data;
    Process client({"--data=" + client_data.path, "--career", "--url=ws://127.0.0.1:" + std::to_string(port)});
    ASSERT_TRUE(client.output_has("JOINED ", 30)) << client.out() << client.err();
    EXPECT_EQ(client.out().find("TRAINING"), std::string::npos);
    // The career presents the installation's identity, never printed.
    std::ifstream key(client_data / "driver.key");
    std::string token;
    key >> token;
    ASSERT_EQ(token.size(), 32u);
    client.read();
    EXPECT_EQ(client.out().find(token), std::string::npos);
    EXPECT_EQ(client.err().find(token), std::string::npos);
    EXPECT_EQ(server->out().find(token), std::string::npos);
}

// A listener that takes connections and closes them at once, counting them.
struct Refuser {
    int fd = -1;
    uint16_t port = 0;
    int accepted = 0;
    Refuser() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 8);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
    }
    ~Refuser() { ::close(fd); }
    void pump() {
        for (int c; (c = ::accept(fd, nullptr, nullptr)) >= 0;) {
            ++accepted;
            ::close(c);
        }
    }
};

TEST(ClientE2E, WithoutAServerPracticeStartsAfterTheThirdAttempt) {
    TempDir client_data;
    Refuser refuser;
    Process client({"--data=" + client_data.path, "--url=ws://127.0.0.1:" + std::to_string(refuser.port)});
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < until && client.out().find("TRAINING") == std::string::npos) {
        refuser.pump();
        client.read();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_NE(client.out().find("TRAINING\n"), std::string::npos) << client.out() << client.err();
    EXPECT_EQ(refuser.accepted, 3);
    EXPECT_EQ(client.out().find("JOINED"), std::string::npos);
    // Practice runs on: it keeps its training profile under the storage root.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    refuser.pump();
    EXPECT_EQ(refuser.accepted, 3);  // no more attempts by themselves
    bool training_file = false;
    for (const auto& entry : fs::directory_iterator(client_data.path))
        training_file |= entry.path().filename().string().rfind("solo_", 0) == 0;
    EXPECT_TRUE(training_file);
}

}  // namespace
