/*
 * Checks how request targets become file names and content types, then drives a real listener over
 * loopback with raw request bytes. The fixture builds a small web folder, serves it on a free port
 * and offers helpers that send a request and read the answer. Server and client share the test's
 * thread, so every wait has to keep polling the listener or no answer would come. The later tests
 * crowd the server from several 127.x.y.z addresses and compare what happens with the default
 * Limits.
 */
#include "net/io/http_files.h"
#include "net/io/socket.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "raw_client.h"
#include "temp_dir.h"

namespace {

namespace hf = net::http_files;

TEST(HttpFiles, NormaliseTable) {
    struct Case {
        const char* target;
        const char* name;  // nullptr: refused
    };
    // Query and fragment are cut off, and a trailing slash gets index.html. Escapes are decoded
    // before the name is judged: "/%6Borveth.js" is accepted as korveth.js, while "/%2E%2E%2Fetc"
    // turns into "/../etc" and is refused. Segments that begin with a dot, empty segments,
    // backslashes, control characters and broken escapes are refused too.
    const Case cases[] = {
        {"/", "index.html"},
        {"/index.html", "index.html"},
        {"/korveth.wasm?v=3#x", "korveth.wasm"},
        {"/?hunt=chase", "index.html"},
        {"/tavrik/", "tavrik/index.html"},
        {"/assets/ui/Nunito.ttf", "assets/ui/Nunito.ttf"},
        {"/%6Borveth.js", "korveth.js"},
        {"/a%2Fb.js", "a/b.js"},
        {"", nullptr},
        {"index.html", nullptr},
        {"http://127.0.0.1/index.html", nullptr},
        {"/..", nullptr},
        {"/../etc/passwd", nullptr},
        {"/assets/../../x", nullptr},
        {"/%2e%2e/etc/passwd", nullptr},
        {"/%2E%2E%2Fetc", nullptr},
        {"/.%2e/x", nullptr},
        {"/./index.html", nullptr},
        {"/.git/config", nullptr},
        {"//etc/passwd", nullptr},
        {"/a//b", nullptr},
        {"/a%00.html", nullptr},
        {"/a%0a.html", nullptr},
        {"/a\\..\\b", nullptr},
        {"/a%5c..%5cb", nullptr},
        {"/bad%zz", nullptr},
        {"/cut%4", nullptr},
        {"/cut%", nullptr},
    };
    for (const Case& c : cases) {
        const auto got = hf::normalise(c.target);
        if (c.name) {
            ASSERT_TRUE(got.has_value()) << c.target;
            EXPECT_EQ(*got, c.name) << c.target;
        } else {
            EXPECT_FALSE(got.has_value()) << c.target << " gave " << got.value_or("");
        }
    }
    // The length is given by hand because a plain literal would end at the NUL and pass as "/a".
    EXPECT_FALSE(hf::normalise(std::string_view("/a\0b", 4)));
    // Every character here is acceptable, so only the length can be the reason for the refusal.
    EXPECT_FALSE(hf::normalise("/" + std::string(1100, 'a')));
}

TEST(HttpFiles, ContentTypes) {
    EXPECT_EQ(hf::content_type("korveth.wasm"), "application/wasm");
    EXPECT_EQ(hf::content_type("index.html"), "text/html; charset=utf-8");
    EXPECT_EQ(hf::content_type("korveth.js"), "text/javascript; charset=utf-8");
    // The extension is matched without regard to case.
    EXPECT_EQ(hf::content_type("a/B.PNG"), "image/png");
    EXPECT_EQ(hf::content_type("korveth.data"), "application/octet-stream");
    // The last dot belongs to the folder, so the file has no extension and gets the general binary
    // type.
    EXPECT_EQ(hf::content_type("v1.0/README"), "application/octet-stream");
}

// The stream closes at the end of the statement, so the whole file is there before a request asks
// for it.
void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A real listener serving a small folder; `fetch` sends raw request bytes and reads the whole
// answer while the listener is polled, as the server's frame does.
class HttpServe : public ::testing::Test {
protected:
    void SetUp() override {
        root = tmp / "web";
        std::filesystem::create_directories(root + "/assets");
        write_file(root + "/index.html", "<!doctype html>page");
        // The explicit length is needed, since the bytes begin with a NUL and a plain literal
        // would give an empty string.
        write_file(root + "/korveth.wasm", std::string("\0asm\1\0\0\0", 8));
        write_file(root + "/korveth.js", "var Module;");
        write_file(root + "/assets/a.png", "png");
        write_file(root + "/.hidden", "secret");
        write_file(tmp / "outside.txt", "outside");
        // One link leads out of the served folder and the next stays inside it: the first must not
        // be followed, the second may be.
        std::filesystem::create_symlink(tmp / "outside.txt", root + "/out.txt");
        std::filesystem::create_symlink(root + "/korveth.js", root + "/in.js");
        std::filesystem::create_directories(root + "/folder");
        listener = net::make_beast_listener();
        std::string err;
        ASSERT_TRUE(listener->serve_files(root, err)) << err;
        // Port 0 lets the system pick a free port, which the clients learn from port(). If this
        // fails, the test body is not run.
        ASSERT_TRUE(listener->listen("127.0.0.1", 0, err)) << err;
    }

    // Collects everything until the server closes the connection. A request should therefore ask
    // for the close or provoke a refusal, otherwise the call runs its full three seconds before it
    // returns what it has.
    std::string fetch(const std::string& request) {
        net::testing::RawClient c(listener->port());
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(c.connected());
        c.send_raw(request);
        std::string answer;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < until) {
            poll();
            // A false result is taken as the end of the connection.
            if (!c.read_some(answer, 1)) break;
        }
        return answer;
    }
    // Lets the listener work once and takes out the links it has ready, holding them until the
    // fixture is destroyed.
    void poll() {
        listener->poll();
        while (auto l = listener->accept({})) links.push_back(std::move(l));
    }

    // A peer that stays connected after its request from `source` (any 127.x.y.z), and the
    // status line of its first answer, the listener polled meanwhile ("" when none came).
    using Peer = std::unique_ptr<net::testing::RawClient>;
    // The connection lasts as long as the returned Peer, so a test keeps it to hold its place on
    // the server. A small receive buffer makes a large answer stall early, because the client's
    // side soon takes no more.
    Peer ask(const std::string& source, const std::string& request, int receive_buffer = 0) {
        auto c = std::make_unique<net::testing::RawClient>(listener->port(), source, receive_buffer);
        EXPECT_TRUE(c->connected()) << source;
        c->send_raw(request);
        return c;
    }
    std::string first_status(net::testing::RawClient& c) {
        std::string got;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        // Stops at the first line end and leaves the rest of the answer unread, which is what
        // keeps a large answer under way.
        while (got.find("\r\n") == std::string::npos && std::chrono::steady_clock::now() < until) {
            poll();
            if (!c.read_some(got, 1)) break;
        }
        return status(got);
    }
    // Whether the server has closed `c`'s connection within `seconds`, polled meanwhile.
    bool closed(net::testing::RawClient& c, double seconds = 0.5) {
        // Returns as soon as the close is seen, but a connection that stays open costs the full
        // time. Checks that expect it open therefore pass a shorter wait.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        std::string scrap;
        while (std::chrono::steady_clock::now() < until) {
            poll();
            if (!c.read_some(scrap, 1)) return true;
        }
        return false;
    }
    // A file that takes long to read (sparse: no disk).
    void write_big_file() {
        std::ofstream big(root + "/big.data", std::ios::binary);
        // Seeking 32 MiB ahead and writing one byte makes a file of 32 MiB + 1, well under the 64
        // MiB limit on served files.
        big.seekp(32 << 20);
        big.put('x');
    }
    // HTTP/1.1 keeps a connection open unless told otherwise, so after this answer the connection
    // sits idle between requests.
    static constexpr const char* KEPT = "GET /korveth.js HTTP/1.1\r\nHost: x\r\n\r\n";
    static constexpr const char* OK = "HTTP/1.1 200 OK";
    // Asks for the close, so fetch returns as soon as the answer is complete.
    std::string get(const std::string& target, const std::string& method = "GET") {
        return fetch(method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    }
    // Without a line end the whole text is returned, so an empty answer gives an empty status.
    static std::string status(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }
    static std::string body(const std::string& answer) {
        const size_t end = answer.find("\r\n\r\n");
        return end == std::string::npos ? "" : answer.substr(end + 4);
    }

    // Members are destroyed in reverse order: the links go first, then the listener, and the
    // folder being served goes last.
    net::testing::TempDir tmp;
    std::string root;
    std::unique_ptr<net::Listener> listener;
    std::vector<std::unique_ptr<net::Link>> links;
};

TEST_F(HttpServe, PathsMethodsAndTypes) {
    struct Case {
        // An empty type means that the Content-Type header is not checked.
        std::string method, target, status, type;
    };
    // A target that cannot be normalised gets 400. A well-formed name that leads to no servable
    // file gets 404, which covers a missing file, a folder and a link out of the root alike.
    // Methods other than GET and HEAD get 405.
    const std::vector<Case> cases = {
        {"GET", "/", "HTTP/1.1 200 OK", "text/html; charset=utf-8"},
        {"GET", "/?hunt=chase", "HTTP/1.1 200 OK", "text/html; charset=utf-8"},
        {"GET", "/korveth.wasm", "HTTP/1.1 200 OK", "application/wasm"},
        {"GET", "/korveth.js", "HTTP/1.1 200 OK", "text/javascript; charset=utf-8"},
        {"GET", "/in.js", "HTTP/1.1 200 OK", "text/javascript; charset=utf-8"},
        {"GET", "/assets/a.png", "HTTP/1.1 200 OK", "image/png"},
        {"HEAD", "/korveth.wasm", "HTTP/1.1 200 OK", "application/wasm"},
        {"GET", "/missing.js", "HTTP/1.1 404 Not Found", ""},
        {"GET", "/folder", "HTTP/1.1 404 Not Found", ""},
        {"GET", "/out.txt", "HTTP/1.1 404 Not Found", ""},
        {"GET", "/.hidden", "HTTP/1.1 400 Bad Request", ""},
        {"GET", "/../outside.txt", "HTTP/1.1 400 Bad Request", ""},
        {"GET", "/%2e%2e/outside.txt", "HTTP/1.1 400 Bad Request", ""},
        {"GET", "/..%2Foutside.txt", "HTTP/1.1 400 Bad Request", ""},
        {"GET", "/index.html%00.png", "HTTP/1.1 400 Bad Request", ""},
        {"GET", "http://127.0.0.1/index.html", "HTTP/1.1 400 Bad Request", ""},
        {"POST", "/index.html", "HTTP/1.1 405 Method Not Allowed", ""},
        {"PUT", "/index.html", "HTTP/1.1 405 Method Not Allowed", ""},
        {"DELETE", "/", "HTTP/1.1 405 Method Not Allowed", ""},
        {"OPTIONS", "/", "HTTP/1.1 405 Method Not Allowed", ""},
    };
    for (const Case& c : cases) {
        const std::string a = get(c.target, c.method);
        EXPECT_EQ(status(a), c.status) << c.method << " " << c.target;
        if (!c.type.empty()) {
            EXPECT_NE(a.find("Content-Type: " + c.type + "\r\n"), std::string::npos) << c.target;
        }
        EXPECT_NE(a.find("Connection: close\r\n"), std::string::npos) << c.target;
        // A 405 must also list the methods that would have worked.
        if (c.status.find("405") != std::string::npos) {
            EXPECT_NE(a.find("Allow: GET, HEAD\r\n"), std::string::npos);
        }
    }
    EXPECT_EQ(body(get("/")), "<!doctype html>page");
    // Compared with its length, so the NUL bytes inside the file have to arrive too.
    EXPECT_EQ(body(get("/korveth.wasm")), std::string("\0asm\1\0\0\0", 8));
    const std::string head = get("/korveth.wasm", "HEAD");
    // HEAD announces the 8 bytes a GET would send but carries no body.
    EXPECT_NE(head.find("Content-Length: 8\r\n"), std::string::npos);
    EXPECT_EQ(body(head), "");
    EXPECT_EQ(body(get("/out.txt")).find("outside"), std::string::npos);
}

TEST_F(HttpServe, AKeptConnectionAnswersItsRequestsInTurn) {
    // Two requests sent at once: the second waits in what was read with the first.
    const std::string a = fetch("GET /korveth.js HTTP/1.1\r\nHost: x\r\n\r\n"
                                "HEAD /missing HTTP/1.1\r\nHost: x\r\n\r\n"
                                "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    // The search for the third answer starts at 1 to step over the first one, which has the same
    // status line at position 0.
    const size_t second = a.find("HTTP/1.1 404 Not Found"), third = a.find("HTTP/1.1 200 OK", 1);
    EXPECT_EQ(a.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << a;
    ASSERT_NE(second, std::string::npos) << a;
    ASSERT_NE(third, std::string::npos) << a;
    EXPECT_LT(second, third);
    // The second status line follows directly on the first body, so nothing extra was sent between
    // the answers.
    EXPECT_NE(a.find("var Module;HTTP/1.1 404"), std::string::npos) << a;
    // The last 19 characters are the whole index page, so the third answer ends with its body.
    EXPECT_EQ(a.substr(a.size() - 19), "<!doctype html>page");
    // A refusal ends the connection: what follows it is not read.
    const std::string b = fetch("PUT / HTTP/1.1\r\nHost: x\r\n\r\nGET / HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(status(b), "HTTP/1.1 405 Method Not Allowed");
    EXPECT_EQ(b.find("200 OK"), std::string::npos) << b;
}

TEST_F(HttpServe, BodiesLongHeadersAndTheWebSocketStillUpgrades) {
    // A body on a plain request is refused; a POST with one still learns the methods allowed.
    EXPECT_EQ(status(fetch("GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc")), "HTTP/1.1 400 Bad Request");
    // Garbage is no request.
    EXPECT_EQ(fetch("\x16\x03\x01 hello\r\n\r\n"), "");

    // The game's own connections are untouched by the serving.
    net::testing::RawClient ws(listener->port());
    ASSERT_TRUE(ws.connected());
    bool upgraded = false;
    // The upgrade waits for the server's reply, so it runs in a thread of its own while this one
    // polls the listener.
    std::thread t([&] { upgraded = ws.upgrade("/", 3); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    std::unique_ptr<net::Link> link;
    // The link may be handed out before its handshake is done, so the loop goes on until its state
    // is open or time runs out.
    while (std::chrono::steady_clock::now() < until && !(link && link->state() == net::LinkState::open)) {
        listener->poll();
        if (!link) link = listener->accept({});
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The join comes before upgraded is read, so the two threads never touch it at the same time.
    t.join();
    EXPECT_TRUE(upgraded);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->state(), net::LinkState::open);
}

TEST_F(HttpServe, RequestsTheParserRefusesAreAnsweredWithWhy) {
    struct Case {
        std::string what, request, status;
    };
    // 9000 characters in one header exceed the 8 KiB (8192 bytes) allowed for all of them.
    const std::string long_header = "X-Long: " + std::string(9000, 'a') + "\r\n";
    // A version that is well formed but not spoken gets 505, while "HTTP/x.1" is no version at all
    // and gets 400. Doubtful body lengths are refused even when both agree, as with the two zeros.
    const std::vector<Case> cases{
        {"header past 8 KiB", "GET / HTTP/1.1\r\nHost: x\r\n" + long_header + "\r\n", "HTTP/1.1 431 Request Header Fields Too Large"},
        {"HTTP/2.0", "GET / HTTP/2.0\r\nHost: x\r\n\r\n", "HTTP/1.1 505 HTTP Version Not Supported"},
        {"HTTP/1.2", "GET / HTTP/1.2\r\nHost: x\r\n\r\n", "HTTP/1.1 505 HTTP Version Not Supported"},
        {"bad version", "GET / HTTP/x.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"bare LF", "GET / HTTP/1.1\nHost: x\n\n", "HTTP/1.1 400 Bad Request"},
        {"two lengths", "GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nContent-Length: 0\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"negative length", "GET / HTTP/1.1\r\nHost: x\r\nContent-Length: -1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"length and chunked",
         "GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(status(fetch(c.request)), c.status) << c.what;
        // The same as the second request of a kept connection.
        const std::string kept = fetch("GET /korveth.js HTTP/1.1\r\nHost: x\r\n\r\n" + c.request);
        // rfind with position 0 tests only the start of the text: the first request must have been
        // answered normally before the refusal follows its body.
        EXPECT_EQ(kept.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << c.what;
        EXPECT_NE(kept.find("var Module;" + c.status + "\r\n"), std::string::npos) << c.what << ": " << kept;
    }
}

TEST_F(HttpServe, IdleKeptConnectionsGiveWayToNewRequests) {
    // One host keeps 64 connections between requests (as many as there are sessions): only its
    // share stays, its oldest closing for each newer one, and neither another host nor itself
    // is turned away.
    const hf::Limits limits;
    // Holding the peers keeps their connections open from the client's side, so any close seen
    // below comes from the server.
    std::vector<Peer> idle;
    for (int i = 0; i < limits.sessions; ++i) {
        idle.push_back(ask("127.0.0.1", KEPT));
        ASSERT_EQ(first_status(*idle.back()), OK) << i;
    }
    EXPECT_TRUE(closed(*idle.front()));
    // The newest connection is within the host's share and stays open.
    EXPECT_FALSE(closed(*idle.back(), 0.1));
    EXPECT_EQ(status(get("/")), OK);
    auto other = ask("127.0.0.2", "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(first_status(*other), OK);
    // Drops the first crowd, so that the count below starts from connections the server is free to
    // let go.
    idle.clear();

    // Hosts holding 8 each, then one holding its share, fill the server: it closes the oldest
    // waiting connection of the address that holds the most, not the oldest of all.
    static_assert((hf::Limits{}.connections - hf::Limits{}.share) % 8 == 0 && hf::Limits{}.share > 8);
    std::vector<Peer> many;
    // This many hosts with 8 connections each, plus one host with its share, come to exactly
    // limits.connections. The newcomer is then the first one over.
    const int small = (limits.connections - limits.share) / 8;
    for (int host = 2; host < 2 + small; ++host)
        for (int i = 0; i < 8; ++i) {
            many.push_back(ask("127.0.0." + std::to_string(host), KEPT));
            ASSERT_EQ(first_status(*many.back()), OK);
        }
    // The share is larger than 8, so this host becomes the largest holder although its connections
    // are the youngest.
    for (int i = 0; i < limits.share; ++i) {
        many.push_back(ask("127.0.0.1", KEPT));
        ASSERT_EQ(first_status(*many.back()), OK);
    }
    auto newcomer = ask("127.0.0.200", KEPT);
    EXPECT_EQ(first_status(*newcomer), OK);
    // The small hosts fill the first small * 8 places, so this index is the oldest connection of
    // the largest holder.
    EXPECT_TRUE(closed(*many[size_t(small * 8)]));  // 127.0.0.1's first
    // The oldest of all is spared, because its host holds only 8.
    EXPECT_FALSE(closed(*many[0], 0.1));
}

TEST_F(HttpServe, AnswersUnderWayCountAsHeldDescriptors) {
    // An answer under way holds its descriptor until it closes, and counts apart from the
    // links' sockets; a kept connection between requests, which gives way to any request, is
    // not counted.
    write_big_file();
    // The client reads little beyond the status line and has a 4096-byte buffer, so the 32 MiB
    // answer cannot finish and its file stays open.
    auto reader = ask("127.0.0.1", "GET /big.data HTTP/1.1\r\nHost: x\r\n\r\n", 4096);
    ASSERT_EQ(first_status(*reader), OK);
    EXPECT_EQ(listener->open_files(), 1u);
    EXPECT_EQ(listener->open_links(), 0u);
    auto kept = ask("127.0.0.2", KEPT);
    ASSERT_EQ(first_status(*kept), OK);
    // Still 1: the second host's answer is finished, and its idle connection adds nothing.
    EXPECT_EQ(listener->open_files(), 1u);
    // The server finds out about the closed peer only while it is polled, so the count is awaited
    // rather than checked at once.
    reader.reset();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (listener->open_files() != 0 && std::chrono::steady_clock::now() < until) poll();
    EXPECT_EQ(listener->open_files(), 0u);
}

TEST_F(HttpServe, SlowReadersAndRefusalsOfOneHostLeaveTheOthersServed) {
    write_big_file();
    struct Case {
        const char* what;
        std::string request;
        const char* status;  // what the host's first requests get
        int receive_buffer;
    };
    const Case cases[] = {
        // Readers that never read a large file: their answers stay under way.
        {"never-reading readers", "GET /big.data HTTP/1.1\r\nHost: x\r\n\r\n", OK, 4096},
        // Refusals whose peers stay silent: each reads out the rest for a second.
        {"refusals", "GET / HTTP/x.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400 Bad Request", 0},
    };
    const hf::Limits limits;
    // Six more than there are sessions, so a crowd that held one session each could not all be
    // answered.
    const int crowd_size = limits.sessions + 6;
    for (const Case& c : cases) {
        // Lives inside the loop, so one case's peers are released before the next case begins.
        std::vector<Peer> crowd;
        int answered = 0, turned_away = 0;
        for (int i = 0; i < crowd_size; ++i) {
            crowd.push_back(ask("127.0.0.1", c.request, c.receive_buffer));
            const std::string got = first_status(*crowd.back());
            // Each comparison adds 1 or 0. Keeping two counters shows that every request got one
            // of the two expected answers and none was dropped in silence.
            answered += got == c.status;
            turned_away += got == "HTTP/1.1 503 Service Unavailable";
        }
        EXPECT_EQ(answered + turned_away, crowd_size) << c.what;
        // Readers of one host (a proxy's crowd, say) take every answer but those kept for the
        // other hosts; a refusal being read out takes none.
        EXPECT_EQ(answered, c.receive_buffer ? limits.sessions - limits.share : crowd_size) << c.what;
        // Asked while the whole crowd is still connected: the sessions held back for other hosts
        // have to serve it.
        auto other = ask("127.0.0.2", "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(first_status(*other), OK) << c.what;
    }
}

TEST_F(HttpServe, FilesPastTheSizeLimitAndFoldersThatCannotBeServed) {
    // The limit is 64 MiB: a sparse file just past it costs no disk.
    {
        std::ofstream big(root + "/big.data", std::ios::binary);
        // One byte after 64 MiB gives 64 MiB + 1, the smallest size over the limit.
        big.seekp((64ll << 20));
        big.put('x');
    }
    EXPECT_EQ(status(get("/big.data")), "HTTP/1.1 403 Forbidden");
    auto other = net::make_beast_listener();
    std::string err;
    // The folder is checked when serving is set up, not at the first request, and the error names
    // the path. A plain file in place of a folder is refused as well.
    EXPECT_FALSE(other->serve_files(tmp / "no-such-folder", err));
    EXPECT_NE(err.find("no-such-folder"), std::string::npos);
    EXPECT_FALSE(other->serve_files(root + "/index.html", err));
}

}  // namespace
