// The client controller on fake sockets and the null renderer: start-up per run mode, snapshot
// intake, input packets, the fall-back to practice and the preferences the actions write.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "stage/range_stage.h"
#include "client/client.h"
#include "client/client_ports.h"
#include "client/client_volley.h"
#include "engine/audio/audio_null_sink.h"
#include "engine/audio/mixer.h"
#include "scripted_link.h"
#include "engine/canvas/canvas_recorder.h"
#include "engine/canvas/font.h"
#include "engine/gfx/renderer.h"
#include "net/wire.h"
#include "sim/fleet.h"
#include "sim/seats.h"
#include "ui/range_panel.h"
#include "stage/view.h"

namespace {

constexpr double FRAME = 1.0 / 60.0;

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
              ("client_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "_" + std::to_string(::getpid()));  // parallel runs of the suite stay apart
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
        host.assets_dir = KORVETH_ASSET_DIR;
        client = std::make_unique<Client>(tags, std::move(args), client::Page{}, std::move(host), hud,
                                          port ? *port : static_cast<VolleyPort&>(volley), *stage, mixer);
        return *client;
    }
    ScriptedLink* offer() {
        auto l = std::make_unique<ScriptedLink>();
        ScriptedLink* raw = l.get();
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
    // A client of these options that took its first snapshot from `room`; its socket.
    ScriptedLink* joined(std::vector<std::string> args) {
        ScriptedLink* link = offer();
        make(std::move(args)).start();
        link->push_binary(snapshot(room, 1));
        client->frame(FRAME);
        EXPECT_TRUE(client->link.online());
        return link;
    }

    sim::Room room;
    FakeHud hud;
    BasicVolley volley;
    // Set before `make`: the engine's mixer for the own sounds and the gunfire mixer in place of
    // the silent one.
    engine::Mixer* mixer = nullptr;
    VolleyPort* port = nullptr;
    std::unique_ptr<Client> client;
    std::deque<std::unique_ptr<ScriptedLink>> links;
    ScriptedLink* last = nullptr;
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
    ScriptedLink* link = offer();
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
    ScriptedLink* link = joined({});
    Client& cl = *client;
    const size_t before = link->sent.size();
    // The first step sends; the gas on step 4 goes out at once, and its release on step 5 too;
    // unchanged controls then wait six steps.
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
    // makes three attempts again and keeps the same room when they fail.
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
        EXPECT_EQ(urls.size(), 6u) << "the online op tries three times too";
        EXPECT_EQ(cl.world.get(), practice);
        EXPECT_EQ(printed("TRAINING"), 1);
        client.reset();
    }
    // Online, then the server goes: two more attempts, then practice with the other toast.
    {
        out.clear();
        urls.clear();
        ScriptedLink* link = joined({});
        Client& cl = *client;
        link->st = net::LinkState::closed;
        offer()->st = net::LinkState::closed;
        const std::shared_ptr<int> silent_hello = offer()->texts_sent;  // open, never a snapshot
        for (int i = 0; i < 60 * 10 && cl.world == nullptr; ++i) cl.frame(FRAME);
        EXPECT_EQ(urls.size(), 3u);
        EXPECT_EQ(*silent_hello, 1);  // it got its hello, and was dropped after 4.5 s of silence
        EXPECT_EQ(printed("TRAINING"), 1);
        EXPECT_EQ(cl.notice, "Связь прервалась · тренировка");
    }
}

// Whoever starts a connection attempt (start-up, the back-off, the «В сеть» op from practice),
// it forgets the last input packet, starts a new timing window and counts the settle frames
// again, in the free game and in the career.
TEST_F(ClientTest, EveryConnectionAttemptStartsClean) {
    // What a run leaves behind: a packet sent, a timing window with a 500 ms gap, a settled walker.
    auto dirty = [](Client& cl) {
        cl._previous_input = {0x11, 0x22, 0x33};
        cl.frame_stats.reset();
        cl.frame_stats.sample(1000, true, 1);
        cl.frame_stats.sample(1500, true, 1);
        ASSERT_EQ(cl.frame_stats.max_frame_ms, 500);
        cl.airborne_frames = 5;
    };
    enum class Path { start_up, back_off, go_online };
    struct Case {
        const char* name;
        std::vector<std::string> args;
        Path path;
    };
    const Case cases[] = {
        {"free game, start-up", {}, Path::start_up},
        {"free game, back-off", {}, Path::back_off},
        {"free game, «В сеть»", {}, Path::go_online},
        {"career, start-up", {"--career"}, Path::start_up},
        {"career, back-off", {"--career"}, Path::back_off},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        urls.clear();
        links.clear();
        if (k.path == Path::start_up) {
            dirty(make(k.args));
            client->start();
            ASSERT_EQ(urls.size(), 1u);
        } else if (k.path == Path::back_off) {
            ScriptedLink* link = joined(k.args);
            link->st = net::LinkState::closed;
            frames(1);  // the attempt ends; the next one waits out its back-off
            ASSERT_GT(client->link.backoff(), 0.0);
            dirty(*client);
            for (int i = 0; i < 60 * 4 && urls.size() == 1; ++i) client->frame(FRAME);
            ASSERT_EQ(urls.size(), 2u) << "the back-off started an attempt";
        } else {
            make(k.args).start();
            for (int i = 0; i < 300 && !client->world; ++i) client->frame(FRAME);
            ASSERT_TRUE(client->world);
            const size_t tried = urls.size();
            dirty(*client);
            client->_action("online", -1);
            ASSERT_EQ(urls.size(), tried + 1) << "«В сеть» started an attempt";
        }
        EXPECT_TRUE(client->_previous_input.empty()) << "the next packet goes out at once";
        EXPECT_EQ(client->frame_stats.max_frame_ms, 0) << "the outage stays out of the next timing report";
        EXPECT_EQ(client->airborne_frames, 0) << "a walker waits out the settle frames again";
        client.reset();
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
    client.reset();

    // A career run reads the chase zoom (clamped) into the stage and the HUD, and saves it.
    std::ofstream(dir / "video.cfg") << "[video]\nquality=9\nchase_zoom=-3\n";
    Client& career = make({"--career"});
    career.start();
    EXPECT_EQ(career.quality, 4);
    EXPECT_EQ(stage->chase_zoom, -1.0);
    EXPECT_EQ(hud.chase_zoom, -1.0);
    stage->chase_zoom = 0.5;
    career._save_options();
    std::stringstream again;
    again << std::ifstream(dir / "video.cfg").rdbuf();
    EXPECT_EQ(client::prefs::parse(again.str(), true).chase_zoom, 0.5);
}

TEST_F(ClientTest, AZoomChangeIsSavedOnAQuickQuit) {
    // The zoom is saved a moment after the last change; a client removed before then writes it.
    joined({"--career"});
    hud.chase_zoom = 0.8;
    client->frame(FRAME);
    EXPECT_EQ(stage->chase_zoom, 0.8);
    EXPECT_FALSE(std::filesystem::exists(dir / "video.cfg")) << "still waiting to be saved";
    client.reset();
    std::stringstream text;
    text << std::ifstream(dir / "video.cfg").rdbuf();
    EXPECT_EQ(client::prefs::parse(text.str(), true).chase_zoom, 0.8);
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

namespace {

// The HUD feed on a practice client: each row changes the own car record (and the coins) from a
// common first frame and says what the toast and the view record show afterwards.
TEST_F(ClientTest, HudFeedToastsAndHints) {
    Client& cl = make({"--solo"});
    cl.start();
    ASSERT_TRUE(cl.world);
    const net::wire::CarView base = cl.state.cars[0];

    struct Step {
        double dt;
        std::function<void(net::wire::CarView&, Client&)> change;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::string toast;
        std::function<void(const Client&)> check;
    };
    auto silver = [](int v) { return [v](net::wire::CarView& c, Client&) { c.damage_silver = v; }; };
    auto coins = [](int v) { return [v](net::wire::CarView&, Client& cl) { cl.state.profile.coins = 100 + v; }; };
    const Case cases[] = {
        {"silver gains 0.5 s apart add up",
         {{0.0, silver(10)}, {0.5, silver(15)}},
         "",
         [](const Client& cl) { EXPECT_EQ(cl.view.silver_delta, 15); }},
        {"silver gains 0.8 s apart stand alone",
         {{0.0, silver(10)}, {0.8, silver(15)}},
         "",
         [](const Client& cl) { EXPECT_EQ(cl.view.silver_delta, 5); }},
        {"a coin gain of 11 shows nothing", {{0.0, coins(11)}}, "", nullptr},
        {"a coin gain of 12", {{0.0, coins(12)}}, "+12 серебра", nullptr},
        {"a task pay", {{0.0, coins(25)}}, "Задание   +25 серебра", nullptr},
        {"a record and a series prize together",
         {{0.0,
           [](net::wire::CarView& c, Client&) {
               c.records += 1;
               c.road_awards += 1;
               c.road_pay = 7;
           }}},
         "Личный рекорд!  +27 серебра",
         nullptr},
        {"a rival's part while another toast shows is dropped",
         {{0.0,
           [](net::wire::CarView& c, Client& cl) {
               cl._toast("другое", 2.0);
               c.confirm += 1;
           }}},
         "другое",
         nullptr},
        {"a rival's wheel",
         {{0.0, [](net::wire::CarView& c, Client&) { c.confirm += 1; }}},
         "У соперника сорвало колесо",
         nullptr},
        {"a new kind shows no crew or upgrade toast",
         {{0.0,
           [](net::wire::CarView& c, Client&) {
               c.kind = c.kind == 12 ? 19 : 12;
               c.crew += 1;
               c.levels[0] += 1;
           }}},
         "",
         nullptr},
        {"the same kind's crew grew",
         {{0.0, [](net::wire::CarView& c, Client&) { c.crew = 1; }}},
         "Чувак в машине  ·  2 из " + std::to_string(sim::seats::capacity(base.kind)),
         nullptr},
        {"both planes down",
         {{0.0,
           [](net::wire::CarView& c, Client& cl) {
               c.mission = 1;
               cl.state.cars[42].mask = 1;
               cl.state.cars[43].mask = 1;
           }}},
         "",
         [](const Client& cl) {
             EXPECT_EQ(cl.view.hint, "Ищем самолёт");
             EXPECT_EQ(cl.view.bearing, 99.0);
             EXPECT_FALSE(cl.view.target_xz);
             EXPECT_FALSE(cl.view.lots) << "the sites only go with a building task";
         }},
        {"a building task takes its own copy of the sites and every car",
         {{0.0, [](net::wire::CarView& c, Client&) { c.mission = 3; }}},
         "",
         [](const Client& cl) {
             ASSERT_TRUE(cl.view.lots);
             EXPECT_NE(cl.view.lots.get(), cl.state.houses.get()) << "the room changes its list in place";
             EXPECT_EQ(cl.view.lots->size(), cl.state.houses->size());
             ASSERT_EQ(cl.view.others.size(), cl.state.cars.size());
             EXPECT_EQ(cl.view.others[42].kind, cl.state.cars[42].kind);
             EXPECT_EQ(cl.view.others[42].pos, cl.state.cars[42].pos);
         }},
        // The title: the fleet's for a fleet car, the vehicle catalogue's entry name for the rest.
        {"the minibus's title",
         {{0.0, [](net::wire::CarView& c, Client&) { c.kind = 10; }}},
         "",
         [](const Client& cl) { EXPECT_EQ(cl.view.title, "Микроавтобус"); }},
        {"the excavator's title",
         {{0.0, [](net::wire::CarView& c, Client&) { c.kind = 55; }}},
         "",
         [](const Client& cl) { EXPECT_EQ(cl.view.title, "Экскаватор"); }},
        {"a fleet car's title",
         {{0.0, [](net::wire::CarView& c, Client&) { c.kind = 4; }}},
         "",
         [](const Client& cl) { EXPECT_EQ(cl.view.title, sim::fleet::get_car(4).title); }},
        {"on foot at the valley's edge facing away",
         {{0.0,
           [](net::wire::CarView& c, Client& cl) {
               cl.drop = true;
               c.walk = true;
               c.foot = {197.0, 0.0};
               c.z = 0.0;
               cl.sight().yaw = -1.5707963267948966;  // facing +x, away from the centre
           }}},
         "",
         [](const Client& cl) {
             EXPECT_EQ(cl.view.hint, "Край долины");
             EXPECT_NEAR(std::fabs(cl.view.bearing), 3.14159265358979, 1e-9);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh first frame: the memory takes the base record.
        cl.drop = false;
        cl.state.cars[0] = base;
        cl.state.cars[42].mask = cl.state.cars[43].mask = 0;
        cl.state.profile.coins = 100;
        cl.notice.clear();
        cl.ttl = 0.0;
        cl.silver_time = 0.0;
        cl.silver_delta = 0;
        cl.feedback_cooldown = 0.0;
        cl._forget_last_frame();
        cl._hud(cl.state.cars[0], 0.0);
        ASSERT_EQ(cl.view.toast, "");
        for (const Step& s : k.steps) {
            net::wire::CarView c = cl.state.cars[0];
            s.change(c, cl);
            cl.state.cars[0] = c;
            cl._hud(c, s.dt);
        }
        EXPECT_EQ(cl.view.toast, k.toast);
        if (k.check) k.check(cl);
    }
}

TEST_F(ClientTest, BannerStandsUntilTheFirstWorldFrame) {
    ScriptedLink* link = offer();
    Client& cl = make({"--drop"});
    cl.start();
    engine::CanvasRecorder canvas;
    canvas.set_font(engine::Font::load_ui(KORVETH_ASSET_DIR));
    ASSERT_TRUE(canvas.font());
    cl.frame(FRAME);
    cl.draw_layer(canvas, 1280, 720);
    const engine::CanvasCommand* banner = canvas.find_text("ДОРВАНТ   ·   Готовим высадку…");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->size, 32.0f);
    EXPECT_EQ(banner->outline, 10.0f);
    link->push_binary(snapshot(room, 1));
    cl.frame(FRAME);
    engine::CanvasRecorder after;
    after.set_font(canvas.font());
    cl.draw_layer(after, 1280, 720);
    EXPECT_TRUE(after.texts().empty());
}

TEST_F(ClientTest, StageExtrapolatesAtMostAShortWhile) {
    for (const bool career : {false, true}) {
        SCOPED_TRACE(career ? "career room not live" : "free game");
        joined(career ? std::vector<std::string>{"--career"} : std::vector<std::string>{});
        Client& cl = *client;
        frames(20);  // a third of a second without a snapshot
        EXPECT_DOUBLE_EQ(cl.prediction, career ? 0.0 : 0.09);
        client.reset();
    }
}

}  // namespace

namespace {

TEST(ClientDemo, RangeDemoTextRules) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"4,0,4,2", true},   {"4,0,4,0", true},     {"4,0,4,2,3", true},  {"4,0,4,9", false},  // tier above the limit
        {"4,0,4", false},    {"4,0,4,2,3,1", false}, {"4,0,4,2,4", false}, {"4,9,4,2", false},  // no such seat
        {"1,0,4,2", false},  {"4,0,4,-1", false},    {"4,,4,2", false},    {"004,0,4,2", false},
        {"4,0,4,2,", false}, {"", false},            {"4 ,0,4,2", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Client::demo_values(c.text).has_value(), c.valid) << c.text;
}

}  // namespace

namespace {

TEST_F(ClientTest, ResetRestartsAHuntSceneOncePerPress) {
    for (const char* slug : {"series", "free"}) {
        SCOPED_TRACE(slug);
        out.clear();
        Client& cl = make({std::string("--hunt=") + slug});
        cl.start();
        const bool restarts = std::string(slug) != "free";
        const sim::Room* first = cl.world.get();
        hud.next.reset = true;
        for (int i = 0; i < 10; ++i) cl.fixed_step();  // held: one restart at most
        EXPECT_EQ(printed(std::string("HUNT ") + slug), restarts ? 2 : 1);
        EXPECT_EQ(cl.world.get() != first, restarts);
        hud.next.reset = false;
        cl.fixed_step();
        hud.next.reset = true;
        cl.fixed_step();  // a new press
        EXPECT_EQ(printed(std::string("HUNT ") + slug), restarts ? 3 : 1);
        hud.next.reset = false;
        // Garage ops do nothing in a hunt scene; "scene" moves on to the next one.
        cl._action("mission", 2);
        EXPECT_EQ(cl.world->cars[0].mission, 0);
        cl._action("scene", 0);
        EXPECT_EQ(cl.experiment, restarts ? 1 : 0);
        client.reset();
    }
}

// Every hunt scene seats the player in the scene's own build, and the client plays with the
// profile that build decodes into; only the free scene takes a --drive build, and only one that
// decodes.
TEST_F(ClientTest, HuntScenesPlayTheirOwnBuilds) {
    using Row = std::array<int, 4>;
    struct Case {
        std::vector<std::string> args;
        int kind, bay;
        Row levels;  // engine, tires, frame, driver gear
        int crew;
        Row loadout, skills;
    };
    const Case cases[] = {
        {{"--hunt=series"}, 19, 0, {3, 3, 3, 3}, 1, {3, 3, 0, 0}, {3, 3, 0, 0}},
        {{"--hunt=chase"}, 12, 0, {3, 3, 3, 2}, 2, {2, 2, 3, 0}, {3, 3, 3, 0}},
        {{"--hunt=mill"}, 52, 1, {3, 3, 3, 3}, 1, {3, 3, 0, 0}, {3, 3, 0, 0}},
        {{"--hunt=revenge"}, 19, 0, {3, 3, 3, 3}, 1, {3, 3, 0, 0}, {3, 3, 0, 0}},
        {{"--hunt=free"}, 19, 0, {3, 3, 3, 3}, 1, {3, 3, 0, 0}, {3, 3, 0, 0}},
        {{"--hunt=free", "--drive=4,003,4,2222,3123"}, 4, 0, {0, 0, 3, 2}, 3, {2, 2, 2, 2}, {3, 1, 2, 3}},
        {{"--drive=4,003,4,2222,3123", "--hunt=free"}, 4, 0, {0, 0, 3, 2}, 3, {2, 2, 2, 2}, {3, 1, 2, 3}},
        // A build that does not decode, and a build given to another scene, leave the scene's own.
        {{"--hunt=free", "--drive=4,003,4,3222,3333"}, 19, 0, {3, 3, 3, 3}, 1, {3, 3, 0, 0}, {3, 3, 0, 0}},
        {{"--hunt=chase", "--drive=4,003,4,2222,3123"}, 12, 0, {3, 3, 3, 2}, 2, {2, 2, 3, 0}, {3, 3, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        Client& cl = make(c.args);
        cl.start();
        ASSERT_TRUE(cl.world && cl.local_profile);
        const sim::Car& me = cl.world->cars[0];
        EXPECT_EQ(me.kind, c.kind);
        EXPECT_EQ(me.levels, c.levels);
        EXPECT_EQ(me.crew, c.crew);
        EXPECT_EQ(me.loadout, c.loadout);
        EXPECT_EQ(me.skills, c.skills);
        // The local profile is the build's: no coins, the build in its bay, the bay in use.
        const net::ProfileRecord& r = cl.local_profile->data;
        EXPECT_EQ(r.slot, c.bay);
        EXPECT_EQ(cl.local_profile->model(r.slot), c.kind);
        EXPECT_EQ(r.parts[size_t(c.bay)], c.levels);
        EXPECT_EQ(r.crew[size_t(c.bay)], c.crew);
        EXPECT_EQ(r.loadouts[size_t(c.bay)], c.loadout);
        EXPECT_EQ(r.skills[size_t(c.bay)], c.skills);
        EXPECT_EQ(r.coins, 0);
        if (c.bay == 0) EXPECT_EQ(r.selected, c.kind);
        EXPECT_EQ(cl.state.profile.slot, c.bay);
        EXPECT_EQ(cl.state.profile.starter, r.selected);
        // A restart stages the same build again.
        hud.next.reset = true;
        cl.fixed_step();
        hud.next.reset = false;
        EXPECT_EQ(cl.world->cars[0].kind, c.kind);
        EXPECT_EQ(cl.local_profile->data.parts[size_t(c.bay)], c.levels);
        client.reset();
    }
    // Hunt scenes write no profile file.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find("json"), std::string::npos) << entry.path();
}

}  // namespace

namespace {

// A renderer that notes what each frame's draw was of: the root, the camera and the sky setting
// it was drawn in.
struct NotingRenderer : engine::Renderer {
    const engine::Node* root = nullptr;
    const engine::Camera* camera = nullptr;
    bool sky = false;
    engine::RenderStats render_viewport(engine::Node& r, const engine::Camera& c, const engine::Viewport& v, int w,
                                        int h, engine::RenderTarget* t) override {
        root = &r;
        camera = &c;
        sky = environment.sky;
        return engine::Renderer::render_viewport(r, c, v, w, h, t);
    }
};

TEST_F(ClientTest, RangeOpensFromTheGarageAndCloses) {
    Client& cl = make({"--solo"});
    cl.start();
    frames(2);
    ASSERT_TRUE(cl.has_state);
    // Every loop draws the frame's 3D picture through the client: the world stage while no range
    // is open, the range's own stage in its own light while it is.
    NotingRenderer gpu;
    gpu.environment.sky = true;
    auto drawn = [&](const engine::Node* root, const engine::Camera* camera, bool sky) {
        gpu.root = nullptr;
        cl.render_stage(gpu, 640, 360);
        EXPECT_EQ(gpu.root, root);
        EXPECT_EQ(gpu.camera, camera);
        EXPECT_EQ(gpu.sky, sky);
        EXPECT_TRUE(gpu.environment.sky) << "the world's light comes back after the range's draw";
    };
    drawn(stage.get(), stage->camera, true);
    // Only in the garage.
    cl._action("range", -1);
    EXPECT_FALSE(cl.range_open());
    cl._action("toggle", -1);
    ASSERT_TRUE(cl.garage);
    cl._action("range", -1);
    ASSERT_TRUE(cl.range_open());
    ASSERT_TRUE(cl.range_view());
    drawn(cl.range_view(), cl.range_view()->eye, cl.range_view()->env.sky);
    EXPECT_FALSE(cl.range_view()->env.sky);
    EXPECT_FALSE(hud.visible);
    EXPECT_FALSE(hud.input_enabled);
    EXPECT_FALSE(stage->visible);
    EXPECT_TRUE(cl.range_panel->thumbnails) << "the weapon buttons show the installed gear atlas";
    // Every op is ignored while it is open.
    cl._action("toggle", -1);
    EXPECT_TRUE(cl.garage);
    // Frames run the show; the world's frame does not.
    frames(60);
    EXPECT_GT(cl.range_panel->trials[0].ticks, 0);
    EXPECT_FALSE(cl.range_panel->complete());
    // "В гараж" (Esc) closes it once the screen's own call is over.
    engine::InputEvent esc;
    esc.type = engine::InputEvent::Type::Key;
    esc.code = esc.key = engine::Key::Escape;
    esc.pressed = true;
    EXPECT_TRUE(cl.range_input(esc));
    EXPECT_FALSE(cl.range_open());
    EXPECT_FALSE(cl.range_view());
    drawn(stage.get(), stage->camera, true);
    EXPECT_TRUE(hud.visible);
    EXPECT_TRUE(hud.input_enabled);
    EXPECT_TRUE(stage->visible);
    EXPECT_FALSE(cl.range_input(esc));
    // Leaving the garage closes an open range.
    cl._action("range", -1);
    ASSERT_TRUE(cl.range_open());
    cl.garage = false;
    frames(1);
    EXPECT_FALSE(cl.range_open());
}

TEST_F(ClientTest, PageDemoOpensTheRangeWithItsChoices) {
    Client& cl = make({"--solo"});
    cl.start();
    frames(2);
    cl._show_demo("4,0,4,9");  // a tier above the seat's limit
    EXPECT_FALSE(cl.range_open());
    EXPECT_FALSE(cl.garage);
    cl._show_demo("24,0,5,1");
    ASSERT_TRUE(cl.range_open());
    EXPECT_TRUE(cl.garage);
    const ui::RangePanel& p = *cl.range_panel;
    EXPECT_EQ(sim::RangeTrial::MODELS[size_t(p.shooter)], 24);
    EXPECT_EQ(p.seat, 0);
    EXPECT_EQ(sim::RangeTrial::MODELS[size_t(p.model)], 5);
    EXPECT_EQ(p.tier, 1);
    EXPECT_EQ(p.rank, 3);  // no fifth number: 3 above tier 0
    EXPECT_EQ(p.count, 2);
    EXPECT_EQ(p.trials[0].rounds, sim::RangeTrial::demo_count(24, 0, 1));
    // A second demo while it is open is ignored.
    cl._show_demo("4,1,4,0,2");
    EXPECT_EQ(sim::RangeTrial::MODELS[size_t(cl.range_panel->shooter)], 24);
    cl._close_range();
    cl._show_demo("4,1,4,0");
    ASSERT_TRUE(cl.range_open());
    EXPECT_EQ(cl.range_panel->rank, 0);  // tier 0 without a rank: a novice
}

// The view op on foot flips the stage's own sight: the rig the stage places the camera with goes
// first-person and back, and the look drags turn that same rig, whose angles are the aim sent.
TEST_F(ClientTest, TheViewOpOnFootTurnsTheStagesView) {
    Client& cl = make({"--solo", "--drop"});
    cl.start();
    ASSERT_TRUE(cl.drop);
    // The drop glides down first; on the ground the sight places the camera.
    for (int i = 0; i < 30 * 60 && stage->view_mode != 3; ++i) {
        cl.fixed_step();
        cl.frame(FRAME);
    }
    ASSERT_EQ(stage->view_mode, 3);
    ASSERT_TRUE(stage->sight);
    const figures::Sight& rig = *stage->sight;
    ASSERT_FALSE(rig.close) << "over the shoulder to begin with";
    cl._action("camera", -1);
    EXPECT_TRUE(rig.first_person);
    frames(2);
    EXPECT_TRUE(rig.close);
    EXPECT_TRUE(rig.visible) << "the first-person view model shows";
    EXPECT_TRUE(cl.view.first_person) << "the HUD's caption reads the same flag";
    cl._action("camera", -1);
    EXPECT_FALSE(rig.first_person);
    frames(2);
    EXPECT_FALSE(rig.close);
    EXPECT_FALSE(cl.view.first_person);

    const double yaw = rig.yaw;
    cl._look({120.0, 0.0});
    EXPECT_LT(rig.yaw, yaw) << "a drag to the right turns the rig";
    const sim::Input in = cl._controls();
    EXPECT_EQ(in.aim, rig.yaw);
    EXPECT_EQ(in.pitch, rig.pitch);
}

}  // namespace
// The engine's mixer on the null sink, and the gunfire mixer on it with the generated clips.
struct Sound {
    engine::Mixer mixer{48000};
    engine::AudioNullSink sink;
    MixerVolley volley{mixer, KORVETH_ASSET_DIR "/audio"};
    Sound() { sink.open(mixer); }
};

// The own sounds on the engine's mixer (null sink): each change of the car record plays its
// sound while sound is on, and the engine loop follows the car.
TEST_F(ClientTest, OwnSoundsFollowTheCarRecord) {
    Sound sound;
    mixer = &sound.mixer;
    Client& cl = make({"--solo"});
    cl.start();
    ASSERT_TRUE(cl.own_sounds());
    EXPECT_FALSE(cl.sound);  // no display: no sound
    const net::wire::CarView base = cl.state.cars[0];
    struct Case {
        const char* name;
        bool sound;
        std::function<void(net::wire::CarView&, Client&)> change;
        std::string key;  // the sound that plays, "" for none
    };
    const Case cases[] = {
        {"a coin gain of 2", true, [](net::wire::CarView&, Client& cl) { cl.state.profile.coins += 2; }, "star"},
        {"a coin gain of 1", true, [](net::wire::CarView&, Client& cl) { cl.state.profile.coins += 1; }, ""},
        {"a coin gain with sound off", false, [](net::wire::CarView&, Client& cl) { cl.state.profile.coins += 30; }, ""},
        {"leaving the ground", true, [](net::wire::CarView& c, Client&) { c.z = 0.2; }, "jump"},
        {"a boost", true, [](net::wire::CarView& c, Client&) { c.boost = 1.0; }, "boost"},
        {"a part fixed", true, [](net::wire::CarView& c, Client&) { c.mask = 0; }, "fix"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        cl.sound = k.sound;
        cl.own_sounds()->stop();
        cl.state.cars[0] = base;
        cl.state.cars[0].z = 0.0;
        cl.state.cars[0].boost = 0.0;
        cl.state.cars[0].mask = std::string_view(k.name) == "a part fixed" ? 1 : 0;
        cl.state.profile.coins = 100;
        cl._forget_last_frame();
        cl._hud(cl.state.cars[0], 0.0);
        for (auto key : audio::OwnSounds::KEYS) ASSERT_FALSE(cl.own_sounds()->player(key)->playing()) << key;
        net::wire::CarView c = cl.state.cars[0];
        k.change(c, cl);
        cl.state.cars[0] = c;
        cl._hud(c, FRAME);
        for (auto key : audio::OwnSounds::KEYS) EXPECT_EQ(cl.own_sounds()->player(key)->playing(), key == k.key) << key;
    }
    // The engine loop: silent in the garage, then it starts and its pitch follows the speed.
    cl.sound = true;
    cl.own_sounds()->stop();
    net::wire::CarView c = base;
    c.v = 20.0;
    cl.garage = true;
    cl._hud(c, FRAME);
    EXPECT_FALSE(cl.own_sounds()->engine_loop().playing());
    cl.garage = false;
    cl._hud(c, FRAME);
    EXPECT_TRUE(cl.own_sounds()->engine_loop().playing());
    EXPECT_NEAR(cl.own_sounds()->engine_loop().rate(), 0.68 + 0.026 * 20.0, 1e-5);
    client.reset();  // before the mixer it plays on
}

// Opening the range stops the engine loop, from the garage and from a page demo, and the range's
// frames do not start it again; once the range is closed the feed takes it up as before.
TEST_F(ClientTest, TheRangeStopsTheEngineLoop) {
    Sound sound;
    mixer = &sound.mixer;
    Client& cl = make({"--solo"});
    cl.start();
    cl.sound = true;
    const engine::Voice& loop = cl.own_sounds()->engine_loop();
    for (const bool demo : {false, true}) {
        SCOPED_TRACE(demo ? "page demo" : "garage");
        frames(3);
        ASSERT_FALSE(cl.garage);
        ASSERT_TRUE(loop.playing()) << "driving: the loop plays";
        if (demo) {
            cl._show_demo("24,0,5,1");
        } else {
            cl._action("toggle", -1);
            frames(5);
            ASSERT_TRUE(loop.playing()) << "the garage hushes the loop but lets it play";
            cl._action("range", -1);
        }
        ASSERT_TRUE(cl.range_open());
        EXPECT_FALSE(loop.playing());
        frames(30);
        EXPECT_FALSE(loop.playing()) << "the range's frames leave it stopped";
        cl._close_range();
        frames(2);
        EXPECT_FALSE(loop.playing()) << "in the garage the feed does not start it";
        cl._action("toggle", -1);
        frames(1);
        EXPECT_TRUE(loop.playing()) << "out of the garage it plays again";
    }
    client.reset();  // before the mixer it plays on
}

// The gunfire mixer bound as the client's port: voices follow the preferences, the career
// navigator gets the crew voice, and a shot of the player on foot reaches the HUD.
TEST_F(ClientTest, TheGunfireMixerIsTheClientsPort) {
    Sound sound;
    MixerVolley& mixed = sound.volley;
    port = &mixed;
    Client& cl = make({"--solo"});
    cl.start();
    EXPECT_EQ(mixed.volley().voices_enabled(), cl.voices);
    mixed.set_voices_enabled(false);
    EXPECT_FALSE(mixed.volley().voices_enabled());
    EXPECT_FALSE(mixed._reactions()->prompt("nav_left.ogg"));  // voices off: nothing said
    mixed.set_voices_enabled(true);
    int shots = 0;
    mixed.local_foot_shot = [&shots] { ++shots; };
    mixed.volley().local_foot_shot();
    EXPECT_EQ(shots, 1);
    EXPECT_TRUE(mixed.clips().failed().empty());
    client.reset();  // before the mixer it plays on
}

// A live career run: the navigator's hint goes out through the bound mixer's crew voice, only
// while voices are on.
TEST_F(ClientTest, TheCareerNavigatorSpeaksThroughTheCrewVoice) {
    Sound sound;
    port = &sound.volley;
    joined({"--career"});
    Client& cl = *client;
    ASSERT_TRUE(cl.feed);
    for (const bool voices : {false, true}) {
        SCOPED_TRACE(voices);
        cl.voices = voices;
        cl.sound = true;
        cl.garage = false;
        cl.feed->running = true;
        cl.feed->played = 10.0;
        cl.feed->nav = {};
        cl.feed->nav.next = 0.0;
        auto& c = cl.state.cars[size_t(cl.state.id)];
        c.v = 10.0;
        c.z = 0.0;
        c.road_ticks = 100;  // a road series under way
        cl.age = 0.0;
        cl.frame(FRAME);
        EXPECT_EQ(cl.feed->nav.heard.count("road"), voices ? 1u : 0u);
        EXPECT_EQ(cl.feed->nav.line, voices ? "Ещё немного  ·  За 30 с на трассе от 30" : "");
    }
    client.reset();  // before the mixer it plays on
}
