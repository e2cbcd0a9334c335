// The client with the android feature tag runs its career start-up on the desktop: the account
// "open" against a local web service, then a real WebSocket with the account's lines to a real
// `--career` server, a career room and its bulletins; then a sign-in that opens the garage anew.
#include "e2e_fixture.h"

#include "../net/http_test_server.h"
#include "client/client.h"
#include "client/client_ports.h"
#include "engine/gfx/renderer.h"
#include "net/files.h"
#include "stage/view.h"

namespace {

using net::testing::HttpTestServer;

const std::string GUEST = "__Host-race-session=" + std::string(64, 'c');
const std::string SIGNED = "__Host-race-session=" + std::string(64, 'd');

class AndroidE2E : public ServerE2E {
protected:
    HttpTestServer web{[this](const HttpTestServer::Request& r) {
        const auto body = nlohmann::json::parse(r.body(), nullptr, false);
        const std::string op = body.is_object() && body.contains("op") ? body["op"].get<std::string>() : "";
        ops.push_back(op);
        if (op == "login") return HttpTestServer::reply(200, R"({"email": "me@example.ru"})", {{"Set-Cookie", SIGNED}});
        if (op == "open" && signed_in) return HttpTestServer::reply(200, R"({"email": "me@example.ru"})");
        return HttpTestServer::reply(200, R"({"email": null})", {{"Set-Cookie", GUEST + "; Secure; HttpOnly"}});
    }};
    std::vector<std::string> ops, out;
    bool signed_in = false;

    // Frames of the client (and the web service) until done holds or the time is up.
    bool run(Client& c, const std::function<bool()>& done, double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            web.poll();
            c.frame(1.0 / 60.0);
            c.fixed_step();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    int joined() const {
        return int(std::count_if(out.begin(), out.end(), [](const std::string& l) { return l.rfind("JOINED ", 0) == 0; }));
    }
};

TEST_F(AndroidE2E, CareerStartUpThroughTheAccountAndASignIn) {
    start({"--career"});
    engine::Renderer renderer;
    View stage(&renderer, KORVETH_ASSET_DIR);
    stage.resize(640, 360);
    stage.enter();
    BasicHud hud;
    BasicVolley volley;
    net::Profile::set_storage(data.path);

    ClientHost host;
    auto connect = [](const std::string& url, const net::HeaderLines& headers) {
        net::LinkLimits limits;
        limits.inbound_bytes = 64u << 10;
        return net::make_client(url, limits, {}, headers);
    };
    host.connect = [connect](const std::string& url) { return connect(url, {}); };
    host.connect_with = connect;
    host.print = [this](std::string_view line) { out.emplace_back(line); };
    host.android.origin = web.origin();
    host.android.live = "ws://127.0.0.1:" + std::to_string(port) + "/tavrik/live";
    host.android.cookie_file = data / "android_guest.dat";
    Client client(client::Tags{.android = true}, {"--career"}, {}, std::move(host), hud, volley, stage);
    client.start();

    ASSERT_TRUE(run(client, [&] { return joined() == 1; }, 15)) << server->out() << server->err();
    EXPECT_EQ(ops, std::vector<std::string>{"open"});
    EXPECT_TRUE(client.link.online());
    EXPECT_TRUE(server->output_has("JOIN room=", 2));
    EXPECT_EQ(hud.account_label, "Сохранить гараж");
    // The guest session is kept for the next start, readable by its owner alone.
    EXPECT_EQ(net::files::read(data / "android_guest.dat").value_or(""), GUEST);
    struct stat st{};
    ASSERT_EQ(::stat((data / "android_guest.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The career room's bulletins come in.
    ASSERT_TRUE(run(client, [&] { return client.feed && client.feed->roster.size() == 30; }, 5));

    // Signing in to a saved garage: the form's submission, then the garage opened anew.
    client._action("account", -1);
    ASSERT_TRUE(client.account_form && client.account_form->visible);
    client.account_form->press("switch");
    client.account_form->focus(0);
    client.account_form->type_text("me@example.ru");
    client.account_form->focus(1);
    client.account_form->type_text("secret");
    signed_in = true;
    client.account_form->press("submit");
    ASSERT_TRUE(run(client, [&] { return joined() == 2; }, 15)) << server->out();
    EXPECT_EQ(ops, (std::vector<std::string>{"open", "login", "open"}));
    EXPECT_EQ(hud.account_label, "Аккаунт");
    EXPECT_FALSE(client.account_form->visible);
    EXPECT_TRUE(hud.visible);
    EXPECT_EQ(net::files::read(data / "android_guest.dat").value_or(""), SIGNED);
    // Nothing the client printed holds the session or the password.
    for (const std::string& line : out) {
        EXPECT_EQ(line.find(std::string(64, 'd')), std::string::npos) << line;
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    }
}

}  // namespace
