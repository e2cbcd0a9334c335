// The Android career client on scripted sockets and a local account service: the "open" before
// every attempt and the handshake lines it gives, the occupied garage, what the form's
// submissions do, the account button, the update download and the back request.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <deque>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "client/client.h"
#include "client/client_ports.h"
#include "net/http_test_server.h"
#include "scripted_link.h"
#include "engine/gfx/renderer.h"
#include "net/files.h"
#include "net/wire.h"
#include "net/temp_dir.h"
#include "stage/view.h"

namespace {

using net::testing::HttpTestServer;

constexpr double FRAME = 1.0 / 60.0;
const std::string COOKIE_A = "__Host-race-session=" + std::string(64, 'a');
const std::string COOKIE_B = "__Host-race-session=" + std::string(64, 'b');

std::vector<uint8_t> snapshot(sim::Room& room, uint32_t tick) {
    room.cars[0].bot = false;
    room.cars[0].park = false;
    room.step(1.0 / 30.0, {});
    return net::wire::personal(net::wire::world(room, tick), room.cars[0], {});
}

struct RecordingHud : BasicHud {
    std::vector<int> offers;
    std::vector<bool> feedback;
    int redraws = 0;
    void offer_update(int code) override { offers.push_back(code); }
    void download_feedback(bool opened) override { feedback.push_back(opened); }
    void redraw() override { ++redraws; }
};

class AndroidClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        net::Profile::set_storage(dir.path());
        stage = std::make_unique<View>(&renderer, KORVETH_ASSET_DIR);
        stage->resize(640, 360);
        stage->enter();
    }
    void TearDown() override { client.reset(); }

    // The web service: the manifest, and the account answering in turn from `answers`, then a
    // guest "open" with cookie A.
    HttpTestServer::Response answer(const HttpTestServer::Request& r) {
        if (r.target() == "/tavrik/manifest.webmanifest") return manifest;
        if (!answers.empty()) {
            auto a = answers.front();
            answers.pop_front();
            return a;
        }
        return HttpTestServer::reply(200, R"({"email": null})", {{"Set-Cookie", COOKIE_A + "; Path=/; Secure"}});
    }

    Client& make(std::vector<std::string> args = {"--career"}, int64_t build = 0) {
        ClientHost host;
        host.connect = [this](const std::string& url) -> std::unique_ptr<net::Link> { return take(url, {}); };
        host.connect_with = [this](const std::string& url, const net::HeaderLines& h) { return take(url, h); };
        host.print = [this](std::string_view line) { out.emplace_back(line); };
        host.seed = 7;
        host.android.origin = server.origin();
        host.android.live = "ws://127.0.0.1:1/tavrik/live";
        host.android.cookie_file = dir / "android_guest.dat";
        host.android.build = build;
        host.android.now_ms = [this] { return now_ms; };
        host.android.open_url = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        client = std::make_unique<Client>(client::Tags{.android = true}, std::move(args), client::Page{},
                                          std::move(host), hud, volley, *stage);
        return *client;
    }
    std::unique_ptr<net::Link> take(const std::string& url, const net::HeaderLines& h) {
        urls.push_back(url);
        handshakes.push_back(h);
        auto l = std::make_unique<ScriptedLink>();
        last = l.get();
        closes.push_back(l->texts_sent);
        return l;
    }
    // Frames (and the service) until done holds.
    void frames_until(const std::function<bool()>& done) {
        ASSERT_TRUE(net::testing::pump(
            [&] {
                server.poll();
                client->frame(FRAME);
            },
            done));
    }
    // Frames until the account request under way has answered.
    void settle() {
        frames_until([&] { return !client->account->busy; });
    }
    // A career client that opened its account and took its first snapshot.
    void online() {
        make().start();
        settle();
        ASSERT_NE(last, nullptr);
        last->push_text(R"({"room": 1, "guest": false})");
        last->push_binary(snapshot(room, 1));
        client->frame(FRAME);
        ASSERT_TRUE(client->link.online());
    }
    std::string header(const net::HeaderLines& h, const std::string& name) {
        for (const auto& [k, v] : h)
            if (k == name) return v;
        return "<none>";
    }
    nlohmann::json body(size_t i) { return nlohmann::json::parse(server.seen.at(i).body(), nullptr, false); }

    net::testing::TempDir dir;
    HttpTestServer server{[this](const HttpTestServer::Request& r) { return answer(r); }};
    std::deque<HttpTestServer::Response> answers;
    HttpTestServer::Response manifest = HttpTestServer::reply(404, "{}");
    engine::Renderer renderer;
    std::unique_ptr<View> stage;
    sim::Room room;
    RecordingHud hud;
    BasicVolley volley;
    std::unique_ptr<Client> client;
    ScriptedLink* last = nullptr;
    std::vector<std::string> urls, out, opened;
    std::vector<net::HeaderLines> handshakes;
    double now_ms = 0;
    std::vector<std::shared_ptr<int>> closes;
    // The first socket is gone (the client dropped it: only the test's share is left).
    bool first_closed() const { return !closes.empty() && closes[0].use_count() == 1; }
};

TEST_F(AndroidClientTest, EveryAttemptOpensTheAccountFirstAndSendsItsCookie) {
    // The service is down at first: the banner says so and the career keeps retrying.
    answers.push_back(HttpTestServer::reply(500, "<html>oops</html>"));
    Client& cl = make();
    cl.start();
    EXPECT_FALSE(cl.back_quits);
    EXPECT_TRUE(urls.empty());  // no socket before the account answered
    settle();
    EXPECT_TRUE(urls.empty());
    EXPECT_EQ(cl.banner, "Не удалось связаться с гаражом. Повтори ещё раз.");
    EXPECT_GT(cl.link.backoff(), 0.6);  // the first career step, 0.65 s, less a frame
    EXPECT_LE(cl.link.backoff(), 0.65);
    ASSERT_EQ(server.seen.size(), 1u);
    EXPECT_EQ(server.seen[0].target(), "/tavrik/account");
    EXPECT_EQ(body(0), (nlohmann::json{{"op", "open"}, {"visit", {{"source", "Android APK"}, {"screen", "1280x720"}}}}));

    // After the back-off the next "open" gets a guest session: the socket goes to the live address
    // with the account's lines, the cookie among them.
    frames_until([&] { return !urls.empty(); });
    ASSERT_EQ(urls, std::vector<std::string>{"ws://127.0.0.1:1/tavrik/live"});
    EXPECT_EQ(header(handshakes[0], "Origin"), server.origin());
    EXPECT_EQ(header(handshakes[0], "User-Agent"), "Vantorix-APK/1 (Test)");
    EXPECT_EQ(header(handshakes[0], "Cookie"), COOKIE_A);
    EXPECT_EQ(hud.account_label, "Сохранить гараж");
    EXPECT_FALSE(hud.account_signed_in);
    // The cookie file is the owner's alone.
    struct stat st{};
    ASSERT_EQ(::stat((dir / "android_guest.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Nothing printed holds the cookie.
    for (const std::string& line : out) EXPECT_EQ(line.find(std::string(64, 'a')), std::string::npos) << line;

    // The hello is the career's; the next attempt sends the held cookie to the service too.
    last->push_binary(snapshot(room, 1));
    cl.frame(FRAME);
    ASSERT_TRUE(cl.link.online());
    ASSERT_FALSE(last->sent.empty());
    EXPECT_EQ(last->sent[0].data.size(), 65u);  // "C" + token + page id
    last->st = net::LinkState::closed;
    frames_until([&] { return urls.size() >= 2; });
    ASSERT_EQ(server.seen.size(), 3u);
    EXPECT_EQ(std::string(server.seen[2]["Cookie"]), COOKIE_A);
}

TEST_F(AndroidClientTest, AnOccupiedGarageHandsOverToTheForm) {
    make().start();
    settle();
    last->push_text(R"({"room": 1, "guest": true})");
    last->push_binary(snapshot(room, 1));
    client->frame(FRAME);
    Client& cl = *client;
    EXPECT_TRUE(first_closed());
    EXPECT_EQ(cl.ws, nullptr);
    EXPECT_FALSE(cl.link.online());
    EXPECT_FALSE(cl.banner_visible);
    EXPECT_FALSE(cl.has_state);  // the snapshot behind the reply was dropped
    ASSERT_TRUE(cl.account_form->visible);
    EXPECT_EQ(cl.account_form->mode, "occupied");
    EXPECT_TRUE(cl._profile_active);
    EXPECT_FALSE(hud.input_enabled);
    // Nothing reconnects by itself, and the back button leaves the form up.
    for (int i = 0; i < 30; ++i) cl.frame(0.1);
    EXPECT_EQ(urls.size(), 1u);
    cl.back();
    EXPECT_TRUE(cl.account_form->visible);

    // "Подключиться": a new page, the account opened again, a new socket.
    const std::string page = cl.page_id;
    cl.account_form->press("submit");
    EXPECT_FALSE(cl.account_form->visible);
    EXPECT_FALSE(cl._profile_active);
    EXPECT_EQ(cl.banner, "Открываем гараж…");
    EXPECT_FALSE(hud.visible);
    EXPECT_NE(cl.page_id, page);
    settle();
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(server.seen.size(), 2u);
    EXPECT_EQ(body(1)["op"], "open");
    last->push_text(R"({"room": 2, "guest": false})");
    last->push_binary(snapshot(room, 2));
    cl.frame(FRAME);
    EXPECT_TRUE(cl.link.online());
    EXPECT_TRUE(hud.visible);
    EXPECT_TRUE(hud.input_enabled);
    EXPECT_EQ(std::count(out.begin(), out.end(), "JOINED 2 slot=0"), 1);
}

TEST_F(AndroidClientTest, TheFormsSubmissionsAndWhatFollows) {
    online();
    Client& cl = *client;
    const size_t before = urls.size();

    // The account button opens the form only online and with no dialog open.
    cl._action("account", -1);
    ASSERT_TRUE(cl.account_form->visible);
    EXPECT_EQ(cl.account_form->mode, "register");
    EXPECT_TRUE(cl.garage);  // the garage shows behind the form

    // Saving the guest garage: the service's refusal comes back into the form.
    answers.push_back(HttpTestServer::reply(403, R"({"message": "Почта уже занята"})"));
    cl.account_form->focus(0);
    cl.account_form->type_text("  me@example.ru ");
    cl.account_form->focus(1);
    cl.account_form->type_text("secret");
    cl.account_form->press("submit");
    EXPECT_TRUE(cl._switching);
    settle();
    EXPECT_FALSE(cl._switching);
    EXPECT_EQ(body(1), (nlohmann::json{{"op", "register"}, {"email", "me@example.ru"}, {"password", "secret"}}));
    EXPECT_EQ(cl.account_form->warning, "Почта уже занята");
    EXPECT_FALSE(cl.account_form->pending);

    // Accepted: the form closes, the garage is saved, the connection stays.
    answers.push_back(
        HttpTestServer::reply(200, R"({"email": "me@example.ru", "diagnostics": true})", {{"set-cookie", COOKIE_B}}));
    cl.account_form->focus(1);
    cl.account_form->type_text("secret");
    cl.account_form->press("submit");
    settle();
    EXPECT_FALSE(cl.account_form->visible);
    EXPECT_EQ(cl.notice, "Гараж сохранён");
    EXPECT_EQ(hud.account_label, "Аккаунт");
    EXPECT_TRUE(hud.account_signed_in);
    EXPECT_TRUE(hud.diagnostics);
    EXPECT_EQ(urls.size(), before);
    EXPECT_TRUE(cl.link.online());
    EXPECT_FALSE(cl.garage);  // back where the player was
    EXPECT_EQ(net::files::read(dir / "android_guest.dat").value_or(""), COOKIE_B);

    // Signed in: the form offers to sign out; that reconnects with a fresh feed and page.
    cl._action("account", -1);
    ASSERT_EQ(cl.account_form->mode, "logout");
    answers.push_back(HttpTestServer::reply(200, R"({"email": null})", {{"Set-Cookie", COOKIE_A}}));
    const net::CareerFeed* old_feed = cl.feed.get();
    const std::string page = cl.page_id;
    cl.account_form->press("submit");
    settle();  // the logout
    EXPECT_FALSE(cl.account_form->visible);
    EXPECT_NE(cl.feed.get(), old_feed);
    EXPECT_NE(cl.page_id, page);
    EXPECT_FALSE(hud.visible);
    EXPECT_EQ(cl.banner, "Открываем гараж…");
    settle();  // the "open" of the new attempt
    EXPECT_EQ(urls.size(), before + 1);
    EXPECT_EQ(header(handshakes.back(), "Cookie"), COOKIE_A);
    EXPECT_EQ(hud.account_label, "Сохранить гараж");

    // Offline, signing in waits for the link.
    cl._action("account", -1);
    EXPECT_FALSE(cl.account_form->visible);  // not online yet: the button does nothing
    cl._account_show();
    cl.account_form->press("switch");
    cl.account_form->focus(0);
    cl.account_form->type_text("me@example.ru");
    cl.account_form->focus(1);
    cl.account_form->type_text("secret");
    const size_t asked = server.seen.size();
    cl.account_form->press("submit");
    EXPECT_EQ(cl.account_form->warning, "Связь восстанавливается. Повтори через пару секунд.");
    EXPECT_EQ(server.seen.size(), asked);
}

TEST_F(AndroidClientTest, BackRequestAndUpdateDownload) {
    make({"--career"}, 41).start();
    Client& cl = *client;
    ASSERT_TRUE(cl.updater);
    // With no frame state yet the back request ends the run.
    cl.back();
    EXPECT_TRUE(cl.quitting);
    client.reset();

    online();
    Client& c2 = *client;
    c2._action("account", -1);
    c2.back();  // the form closes first
    EXPECT_FALSE(c2.account_form->visible);
    EXPECT_FALSE(c2.garage);
    c2.back();  // driving: into the garage
    EXPECT_TRUE(c2.garage);
    c2.back();  // in the garage: the exit question
    EXPECT_TRUE(hud.exit_prompt);
    c2.back();  // and away again
    EXPECT_FALSE(hud.exit_prompt);
    EXPECT_FALSE(c2.quitting);

    // With no build number the check is off: the download refuses, nothing opens.
    c2._action("apk_update", 42);
    EXPECT_EQ(hud.feedback, std::vector<bool>{false});
    EXPECT_TRUE(opened.empty());
}

TEST_F(AndroidClientTest, TheUpdateCheckOffersANewerBuildAndOpensOnlyItsAddress) {
    const std::string prefix = server.origin() + "/android/test/dorvant.apk?build=";
    manifest = HttpTestServer::reply(
        200, nlohmann::json{{"related_applications",
                             {{{"platform", "android"}, {"id", "com.vantorix.vuda.test"}, {"url", prefix + "45"}}}}}
                 .dump());
    make({"--career", "--works"}, 41).start();  // a trial: no account "open", only the manifest
    Client& cl = *client;
    ASSERT_TRUE(net::testing::pump(
        [&] {
            server.poll();
            cl.frame(FRAME);
        },
        [&] { return !hud.offers.empty(); }));
    EXPECT_EQ(server.seen.at(0).target(), "/tavrik/manifest.webmanifest");
    EXPECT_EQ(hud.offers, std::vector<int>{45});
    cl._action("apk_update", 45);
    EXPECT_EQ(opened, std::vector<std::string>{prefix + "45"});
    EXPECT_EQ(hud.feedback, std::vector<bool>{true});
    cl._action("apk_update", 41);  // the installed build: refused
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(hud.feedback.back(), false);
}

}  // namespace
