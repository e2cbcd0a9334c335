// The Android account session and update check against a local HTTP server: the requests they
// send, the cookie they keep and store, the texts a failure ends in, and which manifests offer
// an update.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "http_test_server.h"
#include "net/android/android_guest.h"
#include "net/android/android_update.h"
#include "net/files.h"
#include "temp_dir.h"

namespace {

using net::AndroidGuest;
using net::AndroidUpdate;
using net::testing::HttpTestServer;
using net::testing::pump;

// A session value is 64 hex digits. The two differ so that a test can tell a rotated cookie from
// the old one, and the second ends in a capital to show that both cases of hex are accepted.
const std::string HEX_A(64, 'a');
const std::string HEX_B = std::string(63, '0') + "F";
const std::string COOKIE_A = "__Host-race-session=" + HEX_A;
const std::string COOKIE_B = "__Host-race-session=" + HEX_B;

// Binary mode stores the text byte for byte, which matters for the case with a line end. The
// temporary stream closes at the end of the statement, so a guest created next reads the whole
// file.
void write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The marker keeps a file that is not there apart from one that is empty.
std::string read_file(const std::string& path) {
    auto t = net::files::read(path);
    return t ? *t : std::string("<missing>");
}


// One account request through the guest against the server; the text it ended in.
std::string ask(AndroidGuest& guest, HttpTestServer& server, const std::string& op, const std::string& mail = "",
                const std::string& password = "") {
    // Stays empty until the callback runs. An empty optional is needed because success is reported
    // as an empty string, which could not be told from no answer.
    std::optional<std::string> result;
    guest.request(op, 1280, 720, mail, password, [&](const std::string& m) { result = m; });
    // Server and guest only make progress when polled, so both are turned in the same loop until
    // the callback has fired.
    EXPECT_TRUE(pump([&] { server.poll(); guest.poll(); }, [&] { return result.has_value(); })) << op;
    return result.value_or("<no answer>");
}

std::string header(const HttpTestServer::Request& r, const char* name) { return std::string(r[name]); }

TEST(AndroidGuest, OnlyAWellFormedStoredCookieIsTaken) {
    net::testing::TempDir dir;
    const std::string file = dir / "android_guest.dat";
    const struct {
        const char* what;
        std::optional<std::string> content;
        bool taken;
    } cases[] = {
        {"valid", COOKIE_A, true},
        {"upper-case hex", COOKIE_B, true},
        {"63 digits", "__Host-race-session=" + std::string(63, 'a'), false},
        {"another name", "__Host-game-session=" + HEX_A, false},
        {"with a line end", COOKIE_A + "\n", false},
        {"not hex", "__Host-race-session=" + std::string(63, 'a') + "g", false},
        {"missing", std::nullopt, false},
    };
    for (const auto& c : cases) {
        // Clears the file of the case before, so that the row without content really starts with
        // no file.
        net::files::remove(file);
        if (c.content) write_file(file, *c.content);
        // The file must be in place by now: has_cookie is asked straight after construction,
        // without a poll in between. The address is never contacted.
        AndroidGuest guest("http://127.0.0.1:1", file);
        EXPECT_EQ(guest.has_cookie(), c.taken) << c.what;
        const auto h = guest.headers();
        // Origin and User-Agent come first and are there in both cases; a held cookie adds a third
        // line. The reply test below relies on this order when it looks at the third entry.
        EXPECT_EQ(h.size(), c.taken ? 3u : 2u) << c.what;
        EXPECT_EQ(h[0], (std::pair<std::string, std::string>{"Origin", "http://127.0.0.1:1"}));
        EXPECT_EQ(h[1], (std::pair<std::string, std::string>{"User-Agent", "Vantorix-APK/1 (Test)"}));
    }
    EXPECT_EQ(AndroidGuest::user_agent_for("14", "Pixel 8"), "Vantorix-APK/1 (Android 14; Pixel 8 Build/1) Mobile");
    // A secure origin gives a secure socket address, with wss for https; the handshake test below
    // covers ws for http.
    EXPECT_EQ(AndroidGuest("https://game.example").endpoint(), "wss://game.example/tavrik/live");
}

TEST(AndroidGuest, RequestsCarryTheHeadersAndBodiesOfEachOperation) {
    net::testing::TempDir dir;
    write_file(dir / "c.dat", COOKIE_A);
    HttpTestServer server([](const HttpTestServer::Request&) {
        // Each reply hands out the second cookie with attributes behind it; only the part before
        // the first semicolon may be sent back.
        return HttpTestServer::reply(200, R"({"email":"a@b.ru"})", {{"Set-Cookie", COOKIE_B + "; Path=/; Secure"}});
    });
    AndroidGuest guest(server.origin(), dir / "c.dat");
    EXPECT_EQ(ask(guest, server, "open"), "");
    // The spaces and the tab around the address are trimmed, while the password keeps its spaces,
    // since they may belong to it.
    EXPECT_EQ(ask(guest, server, "register", "  a@b.ru \t", " pass word "), "");
    EXPECT_EQ(ask(guest, server, "logout"), "");
    // Asserted, because the lines below index the three requests.
    ASSERT_EQ(server.seen.size(), 3u);
    for (const auto& r : server.seen) {
        EXPECT_EQ(r.method_string(), "POST");
        EXPECT_EQ(r.target(), "/tavrik/account");
        EXPECT_EQ(header(r, "Origin"), server.origin());
        EXPECT_EQ(header(r, "User-Agent"), "Vantorix-APK/1 (Test)");
        EXPECT_EQ(header(r, "Content-Type"), "application/json");
    }
    EXPECT_EQ(header(server.seen[0], "Cookie"), COOKIE_A);
    EXPECT_EQ(header(server.seen[1], "Cookie"), COOKIE_B);  // rotated by the first reply
    using nlohmann::json;
    // Comparing parsed values leaves key order and spacing free. The screen text is built from the
    // 1280 and 720 that ask passes.
    EXPECT_EQ(json::parse(server.seen[0].body()),
              json({{"op", "open"}, {"visit", {{"source", "Android APK"}, {"screen", "1280x720"}}}}));
    EXPECT_EQ(json::parse(server.seen[1].body()), json({{"op", "register"}, {"email", "a@b.ru"}, {"password", " pass word "}}));
    // Logging out sends the operation alone: no visit, address or password, not even empty ones.
    EXPECT_EQ(json::parse(server.seen[2].body()), json({{"op", "logout"}}));
    EXPECT_EQ(guest.email, "a@b.ru");
}

TEST(AndroidGuest, RepliesEndInTheRightTextAndCookie) {
    using Lines = std::vector<std::pair<std::string, std::string>>;
    // Together the rows give these rules. A 200 reply needs an email key holding text or null.
    // Opening can go on with the held cookie, but a login needs a new one. Of several cookie lines
    // the last well-formed one counts, so A, B, short ends in B. A reply that fails leaves the old
    // cookie alone even if it brought a new one, and its own message is shown only when that is
    // text.
    const struct {
        const char* what;
        bool held;  // a cookie in the file at the start
        std::string op;
        int status;
        std::string body;
        Lines lines;
        std::string text;    // what the request ends in
        std::string cookie;  // the cookie held (and stored) afterwards, "" for none
    } cases[] = {
        {"open keeps the held cookie", true, "open", 200, R"({"email":null})", {}, "", COOKIE_A},
        {"open without any cookie", false, "open", 200, R"({"email":null})", {}, std::string(AndroidGuest::FAILED), ""},
        {"login needs a rotated cookie", true, "login", 200, R"({"email":"x@y"})", {}, std::string(AndroidGuest::FAILED), COOKIE_A},
        {"the last valid line wins", false, "login", 200, R"({"email":"x@y"})",
         {{"Set-Cookie", COOKIE_A}, {"Set-Cookie", COOKIE_B + ";Path=/"}, {"Set-Cookie", "__Host-race-session=short"}}, "", COOKIE_B},
        {"capitals count", false, "login", 200, R"({"email":"x@y"})", {{"SET-COOKIE", "  " + COOKIE_A + " ; HttpOnly"}}, "", COOKIE_A},
        {"the service's message", true, "login", 403, R"({"message":"Неверный пароль"})", {}, "Неверный пароль", COOKIE_A},
        {"a message that is not text", true, "login", 403, R"({"message":5})", {}, std::string(AndroidGuest::FAILED), COOKIE_A},
        {"not JSON", true, "login", 500, "<html>oops</html>", {{"Set-Cookie", COOKIE_B}}, std::string(AndroidGuest::FAILED), COOKIE_A},
        {"no email key", true, "login", 200, R"({"mail":"x"})", {{"Set-Cookie", COOKIE_B}}, std::string(AndroidGuest::FAILED), COOKIE_A},
        {"email of the wrong type", true, "login", 200, R"({"email":7})", {{"Set-Cookie", COOKIE_B}}, std::string(AndroidGuest::FAILED), COOKIE_A},
        {"a redirect is not followed", true, "open", 302, R"({})", {{"Location", "http://elsewhere/"}}, std::string(AndroidGuest::FAILED), COOKIE_A},
    };
    for (const auto& c : cases) {
        // A new folder, server and guest for each row, so no cookie carries over from one to the
        // next.
        net::testing::TempDir dir;
        const std::string file = dir / "c.dat";
        if (c.held) write_file(file, COOKIE_A);
        HttpTestServer server([&](const HttpTestServer::Request&) { return HttpTestServer::reply(c.status, c.body, c.lines); });
        AndroidGuest guest(server.origin(), file);
        EXPECT_EQ(ask(guest, server, c.op, "x@y", "pw"), c.text) << c.what;
        // Three header lines mean that a cookie is held, and the third is its value.
        EXPECT_EQ(guest.headers().size() == 3 ? guest.headers()[2].second : "", c.cookie) << c.what;
        // The file must agree with memory after failures as well, so a restart would continue with
        // the same session.
        EXPECT_EQ(read_file(file), c.cookie.empty() ? "<missing>" : c.cookie) << c.what;
        // The flag must drop after a failed request too, otherwise the next one would be turned
        // away.
        EXPECT_FALSE(guest.busy);
    }
}

TEST(AndroidGuest, TheCookieFileIsPrivateAndAFailedStoreIsReported) {
    net::testing::TempDir dir;
    HttpTestServer server([](const HttpTestServer::Request&) {
        // The header name is in lower case here and in capitals in the table above; both must be
        // recognised.
        return HttpTestServer::reply(200, R"({"email":"a@b","diagnostics":true})", {{"set-cookie", COOKIE_A}});
    });
    AndroidGuest guest(server.origin(), dir / "c.dat");
    EXPECT_EQ(ask(guest, server, "login", "a@b", "pw"), "");
    EXPECT_TRUE(guest.diagnostics);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "c.dat").c_str(), &st), 0);
    // The mask drops the file type and leaves the permission bits: the owner may read and write,
    // group and others have no access.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(read_file(dir / "c.dat"), COOKIE_A);

    // The folder does not exist, so the reply is fine but the cookie cannot be stored. The caller
    // gets a text of its own for this instead of the empty one for success.
    AndroidGuest nowhere(server.origin(), dir / "no/such/folder/c.dat");
    EXPECT_EQ(ask(nowhere, server, "login", "a@b", "pw"), AndroidGuest::NOT_SAVED);
}

TEST(AndroidGuest, OneRequestAtATimeAndAnUnreachableServiceFails) {
    HttpTestServer server([](const HttpTestServer::Request&) { return HttpTestServer::reply(200, R"({"email":null})"); });
    AndroidGuest guest(server.origin(), "");
    // The placeholder cannot be an empty string, since that is what a successful request reports.
    std::string first = "<none>", second = "<none>";
    guest.request("login", 1, 1, "a", "b", [&](const std::string& m) { first = m; });
    guest.request("login", 1, 1, "a", "b", [&](const std::string& m) { second = m; });
    // Nothing has been polled yet, so the refusal arrives from within the second call to request.
    // The first request goes on and still gets its answer below.
    EXPECT_EQ(second, AndroidGuest::WAIT);
    EXPECT_TRUE(pump([&] { server.poll(); guest.poll(); }, [&] { return first != "<none>"; }));

    // A port nobody listens on.
    uint16_t closed = 0;
    {
        HttpTestServer gone([](const HttpTestServer::Request&) { return HttpTestServer::reply(200, "{}"); });
        // The server takes a port, and leaving the block destroys it, so the number that remains
        // belongs to a port that was just given up.
        closed = gone.port();
    }
    AndroidGuest lost("http://127.0.0.1:" + std::to_string(closed), "");
    // Only here because ask polls a server; the guest is pointed at the closed port and never
    // reaches this one.
    HttpTestServer idle([](const HttpTestServer::Request&) { return HttpTestServer::reply(200, "{}"); });
    EXPECT_EQ(ask(lost, idle, "open"), AndroidGuest::FAILED);
}

// -- The update check --------------------------------------------------------------------------

std::string manifest(const std::string& apps) { return R"({"name":"x","related_applications":)" + apps + "}"; }

// The defaults make an entry that counts for this app, so a table row changes just the one field
// it is about.
std::string entry(const std::string& url, const std::string& platform = "android",
                  const std::string& id = "com.vantorix.vuda.test") {
    // The arguments go into the JSON unescaped, so they must not contain quotes or backslashes.
    return R"({"platform":")" + platform + R"(","id":")" + id + R"(","url":")" + url + R"("})";
}

// The game socket opens with the account's lines; a line that would smuggle in another is left out.
TEST(AndroidGuest, TheGameSocketsHandshakeCarriesTheAccountsLines) {
    // The refusal does not matter: the server records the request before answering, and the
    // recorded handshake is all this test looks at.
    HttpTestServer server([](const HttpTestServer::Request&) { return HttpTestServer::reply(400, ""); });
    AndroidGuest guest(server.origin());
    EXPECT_EQ(guest.endpoint(), "ws://127.0.0.1:" + std::to_string(server.port()) + "/tavrik/live");
    net::HeaderLines lines = guest.headers();
    // The guest was created without a cookie file and holds no cookie, so one is added by hand.
    lines.emplace_back("Cookie", COOKIE_A);
    // Written out as it stands, the line end would close this header and start a second one.
    lines.emplace_back("X-Note", "a\r\nX-Injected: 1");
    // A header name may not contain a space.
    lines.emplace_back("Bad Name", "x");
    auto link = net::make_client(guest.endpoint(), {}, {}, lines);
    ASSERT_TRUE(link);
    ASSERT_TRUE(pump([&] { server.poll(); link->poll(); }, [&] { return !server.seen.empty(); }));
    const auto& r = server.seen[0];
    EXPECT_EQ(r.target(), "/tavrik/live");
    EXPECT_EQ(header(r, "Origin"), server.origin());
    EXPECT_EQ(header(r, "User-Agent"), "Vantorix-APK/1 (Test)");
    EXPECT_EQ(header(r, "Cookie"), COOKIE_A);
    // The bad lines must be gone as a whole: neither the part before the line end nor the part
    // after it may arrive, while the good lines around them still do.
    EXPECT_EQ(r.count("X-Note"), 0u);
    EXPECT_EQ(r.count("X-Injected"), 0u);
    EXPECT_EQ(r.count("Bad Name"), 0u);
}

TEST(AndroidUpdate, WhichManifestsOfferANewerBuild) {
    const std::string o = "https://game.example";
    const std::string d = o + "/android/test/dorvant.apk?build=";
    // The number after the prefix must be plain digits without sign, leading zero or trailing
    // text, at most 10 characters and at most 2100000000. It must also exceed the installed build,
    // and 0 stands for no offer. The first entry that counts decides, so 130 is returned although
    // 140 follows. An installed build of 0 turns offers off.
    const struct {
        const char* what;
        std::string body;
        int64_t current;
        int64_t want;
    } cases[] = {
        {"newer", manifest("[" + entry(d + "120") + "]"), 100, 120},
        {"same build", manifest("[" + entry(d + "100") + "]"), 100, 0},
        {"older", manifest("[" + entry(d + "99") + "]"), 100, 0},
        {"leading zero", manifest("[" + entry(d + "0120") + "]"), 100, 0},
        {"plus sign", manifest("[" + entry(d + "+120") + "]"), 100, 0},
        {"11 characters", manifest("[" + entry(d + "10000000000") + "]"), 100, 0},
        {"the highest", manifest("[" + entry(d + "2100000000") + "]"), 100, 2100000000},
        {"above the highest", manifest("[" + entry(d + "2100000001") + "]"), 100, 0},
        {"trailing text", manifest("[" + entry(d + "120x") + "]"), 100, 0},
        {"no number", manifest("[" + entry(d) + "]"), 100, 0},
        {"another prefix", manifest("[" + entry("https://evil.example/android/test/dorvant.apk?build=120") + "]"), 100, 0},
        {"platform web", manifest("[" + entry(d + "120", "web") + "]"), 100, 0},
        {"another id", manifest("[" + entry(d + "120", "android", "com.other") + "]"), 100, 0},
        {"the first counting entry wins", manifest("[" + entry(d + "120", "web") + "," + entry(d + "130") + "," + entry(d + "140") + "]"), 100, 130},
        {"an entry that is not an object", manifest("[5," + entry(d + "130") + "]"), 100, 130},
        {"installed unset", manifest("[" + entry(d + "120") + "]"), 0, 0},
        {"not JSON", "{related_applications:[]}", 100, 0},
        {"a list at the top", "[" + entry(d + "120") + "]", 100, 0},
        {"no list", R"({"related_applications":{"a":1}})", 100, 0},
        {"url not text", manifest(R"([{"platform":"android","id":"com.vantorix.vuda.test","url":120}])"), 100, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(AndroidUpdate::newer(c.body, c.current, o), c.want) << c.what;
}

// Time for the update check, moved by hand so that minutes pass without waiting.
struct Clock {
    double ms = 0.0;
};

TEST(AndroidUpdate, ChecksAreSpacedAndAnnounceNewerBuilds) {
    // Declared before the server because the handler reads it by reference, and filled after it
    // because the manifest needs the server's origin with its port.
    std::string body;
    HttpTestServer server([&](const HttpTestServer::Request& r) {
        EXPECT_EQ(r.target(), "/tavrik/manifest.webmanifest");
        EXPECT_EQ(std::string(r["Cache-Control"]), "no-cache");
        return HttpTestServer::reply(200, body);
    });
    body = manifest("[" + entry(server.origin() + "/android/test/dorvant.apk?build=57") + "]");
    Clock clock;
    std::vector<std::string> opened;
    AndroidUpdate::Platform p;
    p.now_ms = [&] { return clock.ms; };
    p.open_url = [&](const std::string& u) {
        opened.push_back(u);
        return true;
    };
    p.unit = [] { return 0.5; };  // a 120 s period
    AndroidUpdate update(50, p, server.origin());
    std::vector<int64_t> offered;
    // Set before start, so that the offer from the first fetch is not missed.
    update.available = [&](int64_t code) { offered.push_back(code); };
    // Setting the clock does nothing by itself; the timer is noticed in poll. This turns both
    // sides until no fetch is under way, so the counts after it are final.
    auto settle = [&] { EXPECT_TRUE(pump([&] { server.poll(); update.poll(); }, [&] { return !update.busy(); })); };

    update.start();
    settle();
    EXPECT_EQ(server.seen.size(), 1u);
    // The first fetch starts with start itself, at time 0, and 57 is above the installed 50.
    EXPECT_EQ(offered, std::vector<int64_t>{57});

    // Two resumes within 30 s of the last fetch start nothing; the background stops checks.
    clock.ms = 10000;
    // At 10 s and again at 29 s the last fetch, made at 0, is less than 30 s old, so coming back
    // to the foreground adds no request.
    update.set_foreground(false);
    update.set_foreground(true);
    clock.ms = 29000;
    update.set_foreground(false);
    update.set_foreground(true);
    settle();
    EXPECT_EQ(server.seen.size(), 1u);
    clock.ms = 40000;
    update.set_foreground(false);
    // In the background even a direct call fetches nothing, although 40 s have passed since the
    // last fetch.
    update.check();
    settle();
    EXPECT_EQ(server.seen.size(), 1u);
    update.set_foreground(true);  // resumed: checks at once
    settle();
    EXPECT_EQ(server.seen.size(), 2u);

    // The timer: 120 s after the start.
    clock.ms = 119000;
    settle();
    EXPECT_EQ(server.seen.size(), 2u);
    // The period runs from the start at 0. Counted from the resume fetch at 40 s, the third
    // request would not come before 160 s.
    clock.ms = 120000;
    settle();
    EXPECT_EQ(server.seen.size(), 3u);
    // The same build is announced after each of the three fetches, so a listener must cope with
    // repeats.
    EXPECT_EQ(offered, (std::vector<int64_t>{57, 57, 57}));

    EXPECT_EQ(update.download(57), AndroidUpdate::Opened::OK);
    EXPECT_EQ(opened, std::vector<std::string>{server.origin() + "/android/test/dorvant.apk?build=57"});
    // Only a build above the installed one can be downloaded. The same and an older number are
    // refused before open_url is called, which the count of opened addresses confirms.
    EXPECT_EQ(update.download(50), AndroidUpdate::Opened::INVALID_PARAMETER);
    EXPECT_EQ(update.download(49), AndroidUpdate::Opened::INVALID_PARAMETER);
    EXPECT_EQ(opened.size(), 1u);
}

TEST(AndroidUpdate, UnsetBuildNeverFetchesAndFailedFetchesStaySilent) {
    int status = 200;
    HttpTestServer server([&](const HttpTestServer::Request&) { return HttpTestServer::reply(status, "{}"); });
    Clock clock;
    AndroidUpdate::Platform p;
    p.now_ms = [&] { return clock.ms; };
    p.open_url = [](const std::string&) { return true; };
    // Build 0 means that the installed version is unknown: neither start nor check sends a
    // request, and a download is refused whatever the number.
    AndroidUpdate off(0, p, server.origin());
    off.start();
    off.check();
    // There is no event to wait for when nothing should happen, so both sides get a fixed 20
    // turns. The comma runs both polls in each.
    for (int i = 0; i < 20; ++i) server.poll(), off.poll();
    EXPECT_TRUE(server.seen.empty());
    EXPECT_EQ(off.download(5), AndroidUpdate::Opened::INVALID_PARAMETER);

    // The handler reads the status by reference, so the same server now answers with an error. It
    // has seen no request so far, which makes the count below the second checker's alone.
    status = 500;
    AndroidUpdate on(10, p, server.origin());
    int offers = 0;
    on.available = [&](int64_t) { ++offers; };
    on.start();
    EXPECT_TRUE(pump([&] { server.poll(); on.poll(); }, [&] { return !on.busy(); }));
    // One request and no offer: a failed fetch is neither announced nor repeated at once.
    EXPECT_EQ(server.seen.size(), 1u);
    EXPECT_EQ(offers, 0);
}

}  // namespace
