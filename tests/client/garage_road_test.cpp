// Every garage action the whole road offline: a press on the real HUD emits its action op, the
// client turns it into a garage command on the practice profile, the practice room takes the new
// car, the next view record shows it, and the profile file keeps it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "client/client.h"
#include "client/client_ports.h"
#include "engine/canvas/font.h"
#include "engine/gfx/renderer.h"
#include "sim/fleet.h"
#include "sim/seats.h"
#include "ui/hud.h"
#include "stage/view.h"

namespace {

constexpr double FRAME = 1.0 / 60.0;

class GarageRoad : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("garage_road_test_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        net::Profile::set_storage(dir.string());
        stage = std::make_unique<View>(&renderer, KORVETH_ASSET_DIR);
        stage->resize(1280, 720);
        stage->enter();
        hud.set_font(engine::Font::load_ui(KORVETH_ASSET_DIR));
        hud.device_touch = false;
        hud._mobile = false;
        hud.set_window_size(1280, 720);
        ClientHost host;
        host.connect = [](const std::string&) { return std::unique_ptr<net::Link>(); };
        host.seed = 7;
        client = std::make_unique<Client>(client::Tags{}, std::vector<std::string>{"--solo"}, client::Page{},
                                          std::move(host), hud, volley, *stage);
        client->start();
        ASSERT_TRUE(client->local_profile && client->world);
    }
    void TearDown() override {
        client.reset();
        std::filesystem::remove_all(dir);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            client->fixed_step();
            client->frame(FRAME);
        }
    }
    // The practice profile file as saved.
    nlohmann::json saved() const {
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("solo_", 0) == 0 && e.path().extension() == ".json") {
                std::ifstream in(e.path());
                return nlohmann::json::parse(in, nullptr, false);
            }
        }
        return {};
    }
    const sim::Car& car() const { return client->world->cars[0]; }

    std::filesystem::path dir;
    engine::Renderer renderer;
    std::unique_ptr<View> stage;
    ui::Hud hud;
    BasicVolley volley;
    std::unique_ptr<Client> client;
};

TEST_F(GarageRoad, EveryGarageActionReachesTheRoomTheViewAndTheFile) {
    // A four-seat car and coins for everything.
    int four = -1;
    for (int k : sim::fleet::IDS)
        if (sim::seats::capacity(k) == 4) four = k;
    client->local_profile->data.coins = 100000;
    frames(2);
    hud._press("toggle");
    frames(2);
    ASSERT_TRUE(client->garage);
    ASSERT_TRUE(hud.data().garage);

    // The catalogue: the four-seat car becomes the starter (by its kind, not its index).
    hud._press("tab2");
    const auto& ids = sim::fleet::IDS;
    const int index = int(std::find(ids.begin(), ids.end(), four) - ids.begin());
    hud._press("model" + std::to_string(index));
    frames(2);
    ASSERT_EQ(car().kind, four);
    EXPECT_EQ(hud.data().kind, four);

    // Upgrades: the engine; then a rider hired, outfitted and trained.
    hud._press("tab0");
    frames(1);
    hud._press("buy0");
    frames(2);
    EXPECT_EQ(car().levels[0], 1);
    EXPECT_EQ(hud.data().levels[0], 1);
    hud._press("hire");
    frames(2);
    EXPECT_EQ(car().crew, 1);
    EXPECT_EQ(hud.data().crew, 1);
    const int tier = car().loadout[1];
    hud._press("gear1");
    frames(2);
    EXPECT_EQ(car().loadout[1], tier + 1);
    hud._press("tab3");
    hud._press("person1");
    hud._press("train");
    frames(2);
    EXPECT_EQ(car().skills[1], 1);
    EXPECT_EQ(hud.data().skills[1], 1);

    // A mission, and the dump truck's bay.
    hud._press("tab1");
    hud._press("mission4");
    frames(2);
    EXPECT_EQ(car().mission, 4);
    hud._press("equip1");
    frames(2);
    EXPECT_EQ(car().kind, 52);
    EXPECT_EQ(hud.data().slot, 1);
    EXPECT_EQ(hud.data().title, "Самосвал");

    // Closing the garage and ending the run saves it all.
    hud._press("go");
    frames(1);
    EXPECT_FALSE(client->garage);
    const long long left = client->local_profile->data.coins;
    EXPECT_LT(left, 100000);
    client.reset();
    const nlohmann::json file = saved();
    ASSERT_TRUE(file.is_object());
    EXPECT_EQ(file["coins"].get<double>(), double(left));
    EXPECT_EQ(file["slot"], 1);
    EXPECT_EQ(file["mission"], 4);
    EXPECT_EQ(file["selected"], four);
    // Bay 0 (the four-seat car) keeps its upgrade and its rider while another bay is active.
    EXPECT_EQ(file["parts"][0][0], 1);
    EXPECT_EQ(file["crew"][0], 1);
}

}  // namespace
