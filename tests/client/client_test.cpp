// The client controller on fake sockets and the null renderer: start-up per run mode, snapshot
// intake, input packets, the fall-back to practice and the preferences the actions write.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "client.h"
#include "client_ports.h"
#include "engine/renderer.h"
#include "net/wire.h"
#include "view.h"

namespace {

constexpr double FRAME = 1.0 / 60.0;

// A socket the test drives by hand: its state, what the server sent, what the client sent.
struct FakeLink : net::Link {
    net::LinkState st = net::LinkState::open;
    std::deque<net::Message> inbox;
    std::vector<net::Message> sent;
    int code = 0;

    void poll() override {}
    net::LinkState state() const override { return st; }
    bool receive(net::Message& out) override {
        if (inbox.empty()) return false;
        out = std::move(inbox.front());
        inbox.pop_front();
        return true;
    }
    bool send(bool text, std::span<const uint8_t> data) override {
        if (st != net::LinkState::open) return false;
        sent.push_back({text, {data.begin(), data.end()}});
        return true;
    }
    void close(int, std::string_view) override { st = net::LinkState::closed; }
    size_t queued_bytes() const override { return 0; }
    std::string requested_path() const override { return "/"; }
    std::string peer_address() const override { return "127.0.0.1"; }
    int close_code() const override { return code; }
    std::string close_reason() const override { return {}; }

    void push_binary(std::vector<uint8_t> b) { inbox.push_back({false, std::move(b)}); }
    void push_text(const std::string& s) { inbox.push_back({true, {s.begin(), s.end()}}); }
    // Binary messages the client sent of this size (input packets are 3, 5 or 7 bytes).
    int binary_of(size_t size) const {
        int n = 0;
        for (const auto& m : sent) n += !m.text && m.data.size() == size;
        return n;
    }
};

struct FakeHud : BasicHud {
    HudControls next;
    HudControls controls() override { return next; }
};

// A room to cut snapshots from.
std::vector<uint8_t> snapshot(sim::Room& room, uint32_t tick) {
    room.cars[0].bot = false;  // the recipient's own seat
    room.cars[0].park = false;
    room.step(1.0 / 30.0, {});
    return net::wire::personal(net::wire::world(room, tick), room.cars[0], {});
}

class ClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("client_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        net::Profile::set_storage(dir.string());
        stage = std::make_unique<View>(&renderer, KORVETH_ASSET_DIR);
        stage->resize(640, 360);
        stage->enter();
    }
    void TearDown() override {
        client.reset();
        std::filesystem::remove_all(dir);
    }

    // A client whose connection attempts get `links` in turn (nullptr: cannot connect), then none.
    Client& make(std::vector<std::string> args, client::Tags tags = {}) {
        ClientHost host;
        host.connect = [this](const std::string& url) -> std::unique_ptr<net::Link> {
            urls.push_back(url);
            if (links.empty()) return nullptr;
            auto l = std::move(links.front());
            links.pop_front();
            if (l) last = l.get();
            return l;
        };
        host.print = [this](std::string_view line) { out.emplace_back(line); };
        host.seed = 42;
        client = std::make_unique<Client>(tags, std::move(args), client::Page{}, std::move(host), hud, volley, *stage);
        return *client;
    }
    FakeLink* offer() {
        auto l = std::make_unique<FakeLink>();
        FakeLink* raw = l.get();
        links.push_back(std::move(l));
        return raw;
    }
    int printed(const std::string& line) const { return int(std::count(out.begin(), out.end(), line)); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) client->frame(FRAME);
    }

    std::filesystem::path dir;
    engine::Renderer renderer;
    std::unique_ptr<View> stage;
    FakeHud hud;
    BasicVolley volley;
    std::unique_ptr<Client> client;
    std::deque<std::unique_ptr<FakeLink>> links;
    FakeLink* last = nullptr;
    std::vector<std::string> urls;
    std::vector<std::string> out;
};

TEST_F(ClientTest, StartUpByRunMode) {
    struct Case {
        std::vector<std::string> args;
        client::Tags tags;
        const char* line;      // printed at start, "" for none
        bool connects;         // tried the server
        bool local_room;       // an offline room runs
        bool test_drive;
        const char* toast;     // the toast at start, "" for none
    };
    const Case cases[] = {
        {{}, {}, "", true, false, false, ""},
        {{"--solo"}, {}, "TRAINING", false, true, false, ""},
        {{"--hunt=chase"}, {}, "HUNT chase", false, true, true, ""},
        {{"--hunt=nonsense"}, {.hunt_demo = true}, "HUNT series", false, true, true, ""},
        {{"--hunt=chase", "--career"}, {}, "", true, false, false, ""},
        {{"--drive=22,000,1,0,0"}, {}, "", false, true, true, ""},
        {{"--drive=99,zz"}, {}, "", false, true, true, "Сборка недоступна · Выдан заводской Гром"},
        {{"--drive=22,000,1,0,0", "--repair"}, {}, "", false, true, true, "Проверка ремонта  ·  Коротко нажми газ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        out.clear();
        urls.clear();
        Client& cl = make(c.args, c.tags);
        cl.start();
        EXPECT_EQ(printed(c.line), *c.line ? 1 : 0);
        EXPECT_EQ(!urls.empty(), c.connects);
        EXPECT_EQ(cl.world != nullptr, c.local_room);
        EXPECT_EQ(cl.test_drive, c.test_drive);
        EXPECT_EQ(cl.notice, c.toast);
        EXPECT_EQ(cl.token.empty(), c.test_drive);  // test drives and hunt scenes present none
        client.reset();
    }
}

TEST_F(ClientTest, TwoSnapshotsInOneFrameDecodeOnlyTheLater) {
    sim::Room room;
    FakeLink* link = offer();
    Client& cl = make({"--url=ws://127.0.0.1:1"});
    cl.start();
    ASSERT_EQ(urls, std::vector<std::string>{"ws://127.0.0.1:1"});
    link->push_text(R"({"room": 3, "can_deploy": true})");
    link->push_binary(snapshot(room, 10));
    link->push_binary(snapshot(room, 11));
    cl.frame(FRAME);
    // The hello went out first: the identity token as one text message, then the control request.
    ASSERT_GE(link->sent.size(), 2u);
    EXPECT_TRUE(link->sent[0].text);
    EXPECT_EQ(link->sent[0].data.size(), 32u);
    EXPECT_EQ(link->sent[1].data, std::vector<uint8_t>(net::wire::request_bullet_contacts.begin(),
                                                      net::wire::request_bullet_contacts.end()));
    EXPECT_EQ(cl.state.tick, 11);
    EXPECT_EQ(cl._decoded, 1);
    EXPECT_EQ(cl._received, 2);
    EXPECT_EQ(cl.room_id, 3);
    EXPECT_FALSE(cl.hud.can_deploy);  // only a career run may leave the car
    EXPECT_EQ(printed("JOINED 3 slot=0"), 1);
    EXPECT_TRUE(cl.link.online());
    EXPECT_GE(volley.syncs, 1);

    // A later snapshot that fails validation is skipped: the older good one is not decoded either.
    std::vector<uint8_t> broken = snapshot(room, 13);
    broken.resize(broken.size() / 2);
    link->push_binary(snapshot(room, 12));
    link->push_binary(broken);
    link->push_text("not json {");
    cl.frame(FRAME);
    EXPECT_EQ(cl.state.tick, 11);
    EXPECT_EQ(cl._decoded, 1);
    EXPECT_EQ(cl._received, 0);
    EXPECT_EQ(printed("JOINED 3 slot=0"), 1);  // joined once per connection
}

TEST_F(ClientTest, InputPacketsOnChangeOrEverySixthStep) {
    sim::Room room;
    FakeLink* link = offer();
    Client& cl = make({});
    cl.start();
    link->push_binary(snapshot(room, 1));
    cl.frame(FRAME);
    ASSERT_TRUE(cl.link.online());
    const size_t before = link->sent.size();
    // Unchanged controls: steps 1, 7 and 13 send; the gas on step 4 goes out at once, and its
    // release on step 5 too; then six more steps pass before the next.
    std::vector<int> sent_on;
    for (int step = 1; step <= 13; ++step) {
        hud.next.gas = step == 4;
        const size_t n = link->sent.size();
        cl.fixed_step();
        if (link->sent.size() > n) sent_on.push_back(step);
    }
    EXPECT_EQ(sent_on, (std::vector<int>{1, 4, 5, 11}));
    EXPECT_EQ(link->sent.size() - before, 4u);
    for (size_t i = before; i < link->sent.size(); ++i) EXPECT_EQ(link->sent[i].data.size(), 3u);

    // Garage commands force a packet first; "train" out of range sends nothing.
    cl._action("toggle", -1);
    ASSERT_TRUE(cl.garage);
    const size_t at = link->sent.size();
    cl._action("train", 4);
    EXPECT_EQ(link->sent.size(), at);
    cl._action("buy", 3);
    ASSERT_EQ(link->sent.size(), at + 2);
    EXPECT_EQ(link->sent[at].data.size(), 3u);
    EXPECT_EQ(link->sent[at + 1].data, (std::vector<uint8_t>{1, 3, 0}));
}

TEST_F(ClientTest, FallsBackToPracticeWithTheRightToast) {
    // No server: three attempts, then practice with its toast; the "online" op from practice
    // keeps the same room when it fails again.
    {
        Client& cl = make({});
        cl.start();
        for (int i = 0; i < 300 && cl.world == nullptr; ++i) cl.frame(FRAME);
        EXPECT_EQ(urls.size(), 3u);
        EXPECT_EQ(printed("TRAINING"), 1);
        EXPECT_EQ(cl.notice, "Сервер недоступен · тренировка");
        EXPECT_FALSE(cl.link.online());
        sim::Room* practice = cl.world.get();
        // Practice steps the local room and credits the local profile.
        for (int i = 0; i < 5; ++i) cl.fixed_step();
        EXPECT_GT(cl.state.cars.size(), 0u);
        cl._action("online", -1);
        frames(200);
        EXPECT_EQ(cl.world.get(), practice);
        EXPECT_EQ(printed("TRAINING"), 1);
        client.reset();
    }
    // Online, then the server goes: two more attempts, then practice with the other toast.
    {
        sim::Room room;
        out.clear();
        urls.clear();
        FakeLink* link = offer();
        Client& cl = make({});
        cl.start();
        link->push_binary(snapshot(room, 1));
        cl.frame(FRAME);
        ASSERT_TRUE(cl.link.online());
        link->st = net::LinkState::closed;
        offer()->st = net::LinkState::closed;
        FakeLink* silent = offer();  // open, but never a snapshot: dropped after 4.5 s
        for (int i = 0; i < 60 * 10 && cl.world == nullptr; ++i) cl.frame(FRAME);
        EXPECT_EQ(urls.size(), 3u);
        EXPECT_FALSE(silent->sent.empty());  // it got its hello
        EXPECT_EQ(printed("TRAINING"), 1);
        EXPECT_EQ(cl.notice, "Связь прервалась · тренировка");
    }
}

TEST_F(ClientTest, ActionsWriteThePreferences) {
    {
        std::ofstream(dir / "video.cfg") << "[video]\nquality=9\nchase_zoom=-3\n[audio]\nvoices=false\n[extra]\nkeep=1\n";
    }
    Client& cl = make({"--solo"});
    cl.start();
    EXPECT_EQ(cl.quality, 4);
    EXPECT_FALSE(cl.voices);
    EXPECT_FALSE(volley.voices_enabled());
    cl._action("quality", 2);
    EXPECT_EQ(cl.notice, "Графика  ·  Баланс");
    cl._action("voices", 0);
    EXPECT_EQ(cl.notice, "Голоса включены");
    EXPECT_TRUE(volley.voices_enabled());
    std::stringstream text;
    text << std::ifstream(dir / "video.cfg").rdbuf();
    const client::prefs::Prefs saved = client::prefs::parse(text.str(), false);
    EXPECT_EQ(saved.quality, 2);
    EXPECT_TRUE(saved.voices);
    EXPECT_NE(text.str().find("keep=1"), std::string::npos);
    // Without sound possible the sound op only says so.
    cl._action("sound", -1);
    EXPECT_EQ(cl.notice, "Браузер не поддерживает звук");
    EXPECT_FALSE(cl.sound);
}

TEST_F(ClientTest, OnFootAndTestDriveGuards) {
    Client& cl = make({"--solo", "--drop"});
    cl.start();
    ASSERT_TRUE(cl.drop);
    for (const char* op : {"toggle", "buy", "range"}) cl._action(op, 0);
    EXPECT_FALSE(cl.garage);
    // The on-foot player waits five drawn frames before the room steps.
    const double clock = cl.world->_clock;
    cl.fixed_step();
    EXPECT_EQ(cl.world->_clock, clock);
    frames(5);
    cl.fixed_step();
    EXPECT_GT(cl.world->_clock, clock);
    client.reset();

    // A test drive's "mission" reconfigures the room and never writes a profile file.
    Client& drive = make({"--drive=52,000,1,0,0"});
    drive.start();
    drive._action("toggle", -1);
    ASSERT_TRUE(drive.garage);
    drive._action("mission", 2);
    EXPECT_EQ(drive.world->cars[0].mission, 2);
    drive._action("hire", 0);  // ignored in a test drive
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().rfind("pilot_", 0), std::string::npos);
}

}  // namespace
