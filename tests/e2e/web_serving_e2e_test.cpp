// The real server serving a browser client's folder on its game port beside the game itself.
#include "e2e_fixture.h"

namespace {

class WebServingE2E : public ServerE2E {};

// One whole plain answer, read until the server closes.
std::string answer_of(net::testing::RawClient& c, double seconds = 5) {
    std::string a;
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until && c.read_some(a, 20)) {
    }
    return a;
}

TEST_F(WebServingE2E, ServesThePageBesideThePlayersAndAPageLoadIsNoAbuse) {
    const std::string web = data / "web";
    fs::create_directories(web);
    std::ofstream(web + "/index.html") << "<!doctype html>page";
    std::ofstream(web + "/korveth.wasm", std::ios::binary) << std::string(200000, 'w');
    start({"--web=" + web});

    // A page load from a player's address (not the loopback the gateway peers exempt), as a
    // browser makes it: six connections at a time, each new one once an answer has come.
    const std::string peer = "127.0.0.7";
    auto request = [&](int n) {
        auto c = std::make_unique<net::testing::RawClient>(port, peer);
        c->send_raw(std::string("GET ") + (n % 2 ? "/korveth.wasm" : "/") +
                    " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        return c;
    };
    std::vector<std::unique_ptr<net::testing::RawClient>> slots;
    std::vector<int> numbers;
    int next = 0, answered = 0;
    for (; next < 6; ++next) {
        slots.push_back(request(next));
        numbers.push_back(next);
    }
    const auto until = Clock::now() + std::chrono::seconds(20);
    std::vector<std::string> answers(6);
    while (answered < 40 && Clock::now() < until) {
        for (size_t i = 0; i < slots.size(); ++i) {
            if (!slots[i] || slots[i]->read_some(answers[i], 1)) continue;
            const std::string& a = answers[i];
            const int n = numbers[i];
            EXPECT_EQ(a.substr(0, a.find("\r\n")), "HTTP/1.1 200 OK") << n;
            EXPECT_NE(a.find(n % 2 ? "Content-Type: application/wasm" : "Content-Type: text/html"), std::string::npos) << n;
            EXPECT_EQ(a.size() - a.find("\r\n\r\n") - 4, n % 2 ? 200000u : 19u) << n;
            ++answered;
            answers[i].clear();
            slots[i] = next < 40 ? request(next) : nullptr;
            numbers[i] = next++;
        }
    }
    EXPECT_EQ(answered, 40);
    net::testing::RawClient out(port);
    out.send_raw("GET /../stop HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const std::string refused = answer_of(out);
    EXPECT_EQ(refused.substr(0, refused.find("\r\n")), "HTTP/1.1 400 Bad Request");

    // The game goes on as before on the same port.
    Player p(port);
    ASSERT_TRUE(p.open());
    p.ws->send_text(token(5));
    ASSERT_TRUE(p.reply());
    EXPECT_TRUE(server->output_has("JOIN room=1", 5));
    EXPECT_EQ(server->err().find("ABUSE"), std::string::npos) << server->err();
}

TEST_F(WebServingE2E, ReadersThatNeverReadThePageKeepNoPlayerOut) {
    const std::string web = data / "web";
    fs::create_directories(web);
    std::ofstream(web + "/big.data", std::ios::binary) << std::string(8 << 20, 'b');
    start({"--web=" + web, "--rooms=1"});

    // More readers than the room has seats hold answers under way, never reading them.
    std::vector<std::unique_ptr<net::testing::RawClient>> readers;
    int started = 0;
    for (int i = 0; i < 30; ++i) {
        readers.push_back(std::make_unique<net::testing::RawClient>(port, "127.0.0.8", 4096));
        readers.back()->send_raw("GET /big.data HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        std::string head;
        readers.back()->read_some(head, 2000);
        started += head.rfind("HTTP/1.1 200 OK", 0) == 0;
    }
    EXPECT_EQ(started, 30);

    // A full room of players still gets in.
    std::vector<std::unique_ptr<Player>> players;
    for (int i = 0; i < 12; ++i) {
        players.push_back(std::make_unique<Player>(port));
        ASSERT_TRUE(players.back()->open()) << i;
        players.back()->ws->send_text(token(300 + i));
        EXPECT_TRUE(players.back()->reply()) << i;
    }
    EXPECT_EQ(server->err().find("ABUSE"), std::string::npos) << server->err();
}

TEST_F(WebServingE2E, AWebFolderThatCannotBeServedStopsTheStart) {
    Process p({"--server", "--port=" + std::to_string(port), "--data=" + data.path, "--web=" + data / "missing"});
    const auto code = p.wait(10);
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 2);
    EXPECT_NE(p.err().find("Listen failed: cannot serve files from"), std::string::npos) << p.err();
}

}  // namespace
