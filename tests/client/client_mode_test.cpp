/*
 * Table-driven checks of how a client start is settled from tags, command-line arguments and the
 * web page's settings. choose() folds those three inputs into one Start, and the tests compare its
 * mode, endpoint, banner and demo flags with the expected values. hello_text() then turns a Start
 * plus two 32-character ids into the greeting, while token_for() is checked apart because it
 * depends on a TokenKind rather than a whole Start. The table loops build a new Page for each row,
 * so rows share no state and can be added or reordered freely.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/client_mode.h"

namespace client {
namespace {

using Args = std::vector<std::string>;

// Sets a flag for each capital letter found anywhere in the string, so "TW" and "WT" mean the
// same, an empty string gives no tags, and an unknown or lower-case letter is ignored.
Tags tags_of(std::string_view s) {
    Tags t;
    t.tavrik = s.find('T') != std::string_view::npos;
    t.hunt_demo = s.find('H') != std::string_view::npos;
    t.web = s.find('W') != std::string_view::npos;
    t.android = s.find('A') != std::string_view::npos;
    return t;
}

// One row of the run-mode table: the inputs first, then the expected Start. Rows are filled by
// position, so a new field has to be added to each row in the same place.
struct ModeCase {
    const char* name;
    const char* tags;  // T tavrik, H hunt_demo, W web
    Args args;
    PageParams params;
    RunMode mode;
    // Empty means the start is no trial; the loop derives the expected trial flag from this.
    std::string trial_mode;
    // The hunt scene's index, -1 outside hunt scenes. A hunt demo with a missing or unknown slug
    // expects 0, while "mill" expects 2 and "free" 4.
    int experiment;
    bool drop;
    std::string stunt;
    // Unset and empty differ here: {} means no build was given, while "" is the build from a bare
    // "--drive=", which still starts a test drive.
    std::optional<std::string> build;
    TokenKind token;
};

TEST(ClientStart, RunModeChoice) {
    // Two builds that differ in their first number, because the "pinch" stunt is kept with 52 and
    // dropped with 22, whereas "house" is kept with 22.
    const std::string B22 = "22,000,1,0,0", B52 = "52,100,0,0,0";
    // The rows pin down precedence. Career beats hunt, and hunt beats a plain test drive but keeps
    // its build. Page settings count only with the W tag, and the command line beats them: with
    // "--hunt=chase", "--hunt=free" and a page asking for "mill", the last argument wins and
    // experiment is 4. Trials need the career, and two trial options together give the same one
    // whatever their order on the line would suggest, as "--laser" with "--works" gives "laser".
    const std::vector<ModeCase> cases = {
        {"plain", "", {}, {}, RunMode::free_game, "", -1, false, "", {}, TokenKind::identity},
        {"solo", "", {"--solo"}, {}, RunMode::practice, "", -1, false, "", {}, TokenKind::identity},
        {"drop free game", "", {"--drop"}, {}, RunMode::free_game, "", -1, true, "", {}, TokenKind::identity},
        {"career tag beats hunt", "T", {"--hunt=chase"}, {}, RunMode::career, "", -1, false, "", {}, TokenKind::identity},
        {"career ignores solo", "", {"--career", "--solo"}, {}, RunMode::career, "", -1, false, "", {}, TokenKind::identity},
        {"career beats hunt demo", "TH", {}, {}, RunMode::career, "", -1, false, "", {}, TokenKind::identity},
        {"hunt demo, no slug", "H", {"--hunt=nope"}, {}, RunMode::hunt_scene, "", 0, false, "", {}, TokenKind::none},
        {"hunt demo, no choice", "H", {}, {}, RunMode::hunt_scene, "", 0, false, "", {}, TokenKind::none},
        {"hunt demo, slug", "H", {"--hunt=revenge"}, {}, RunMode::hunt_scene, "", 3, false, "", {}, TokenKind::none},
        {"no slug, no demo", "", {"--hunt=nope"}, {}, RunMode::free_game, "", -1, false, "", {}, TokenKind::identity},
        {"last hunt wins", "W", {"--hunt=chase", "--hunt=free"}, {.hunt = "mill"}, RunMode::hunt_scene, "", 4, false, "", {}, TokenKind::none},
        {"page hunt", "W", {}, {.hunt = "mill"}, RunMode::hunt_scene, "", 2, false, "", {}, TokenKind::none},
        {"hunt takes the build, not foot", "", {"--hunt=free", "--drive=" + B22, "--drop"}, {}, RunMode::hunt_scene, "", 4, false, "", B22, TokenKind::none},
        {"page fresh rpg is no trial", "TW", {}, {.fresh = "rpg"}, RunMode::career, "", -1, false, "", {}, TokenKind::stored},
        {"page fresh works", "TW", {}, {.fresh = "works"}, RunMode::career, "works", -1, false, "", {}, TokenKind::fresh},
        {"page fresh not a key", "TW", {}, {.fresh = "zzz"}, RunMode::career, "", -1, false, "", {}, TokenKind::stored},
        {"rpg on the command line", "", {"--career", "--rpg"}, {}, RunMode::career, "rpg", -1, true, "", {}, TokenKind::fresh},
        {"fresh then squad", "T", {"--squad", "--fresh"}, {}, RunMode::career, "squad", -1, false, "", {}, TokenKind::fresh},
        {"table order wins", "T", {"--laser", "--works"}, {}, RunMode::career, "laser", -1, false, "", {}, TokenKind::fresh},
        {"trial needs the career", "", {"--fresh"}, {}, RunMode::free_game, "", -1, false, "", {}, TokenKind::identity},
        {"pinch with 22 is plain", "W", {}, {.drive = B22, .stunt = "pinch"}, RunMode::test_drive, "", -1, false, "", B22, TokenKind::none},
        {"pinch with 52", "W", {}, {.drive = B52, .stunt = "pinch"}, RunMode::test_drive, "", -1, false, "pinch", B52, TokenKind::none},
        {"house route", "W", {}, {.drive = B22, .stunt = "house"}, RunMode::test_drive, "", -1, false, "house", B22, TokenKind::none},
        {"stunt not a route", "W", {}, {.drive = B22, .stunt = "roof"}, RunMode::test_drive, "", -1, false, "", B22, TokenKind::none},
        {"stunt without drive", "W", {}, {.stunt = "house"}, RunMode::free_game, "", -1, false, "", {}, TokenKind::identity},
        {"test drive not on foot", "W", {"--drop"}, {.drop = "1", .drive = "junk"}, RunMode::test_drive, "", -1, false, "", "junk", TokenKind::none},
        {"empty drive is a test drive", "", {"--drive="}, {}, RunMode::test_drive, "", -1, false, "", "", TokenKind::none},
        {"page drop", "W", {}, {.drop = "1"}, RunMode::free_game, "", -1, true, "", {}, TokenKind::identity},
        {"page drop not 1", "W", {}, {.drop = "yes"}, RunMode::free_game, "", -1, false, "", {}, TokenKind::identity},
        {"page ignored natively", "", {}, {.hunt = "chase", .drop = "1", .drive = B22}, RunMode::free_game, "", -1, false, "", {}, TokenKind::identity},
        {"launcher's own options", "", {"--server=1", "--data=/tmp/x", "--hunt"}, {}, RunMode::free_game, "", -1, false, "", {}, TokenKind::identity},
    };
    for (const auto& c : cases) {
        // Adds the row's name to a failure message; without it a failed comparison would not tell
        // which row it came from.
        SCOPED_TRACE(c.name);
        Page page;
        page.params = c.params;
        const Start s = choose(tags_of(c.tags), c.args, page);
        EXPECT_EQ(s.mode, c.mode);
        EXPECT_EQ(s.trial_mode, c.trial_mode);
        EXPECT_EQ(s.trial, !c.trial_mode.empty());
        EXPECT_EQ(s.experiment, c.experiment);
        EXPECT_EQ(s.drop, c.drop);
        EXPECT_EQ(s.stunt, c.stunt);
        // Compares optionals, so an unset build does not pass for an empty one.
        EXPECT_EQ(s.build_code, c.build);
        EXPECT_EQ(s.token, c.token);
        // From here on the expected values follow from the mode and trial columns instead of
        // having columns of their own, which holds these rules for every row at once.
        EXPECT_EQ(s.career, c.mode == RunMode::career);
        // A hunt scene counts as a test drive too.
        EXPECT_EQ(s.test_drive, c.mode == RunMode::hunt_scene || c.mode == RunMode::test_drive);
        // Practice, hunt scenes and test drives run without a server.
        EXPECT_EQ(s.connect, c.mode == RunMode::career || c.mode == RunMode::free_game);
        // A trial leaves the page id out even though it is a career run, which matches the shorter
        // trial greetings in HelloText.
        EXPECT_EQ(s.page_id, c.mode == RunMode::career && c.trial_mode.empty());
        const Hud hud = c.mode == RunMode::career ? Hud::shop : c.mode == RunMode::hunt_scene ? Hud::hunt : Hud::plain;
        EXPECT_EQ(s.hud, hud);
        // The squad trial alone opens a particular HUD page; -1 stands for none.
        EXPECT_EQ(s.hud_page, c.trial_mode == "squad" ? 4 : -1);
    }
}

TEST(ClientStart, BannersDemosAndCapture) {
    // The page argument is left out here, so these starts depend on the arguments alone.
    const Start career = choose({}, {"--career"});
    EXPECT_EQ(career.banner, BANNER_GARAGE);
    // The added "--city" moves a career from the garage banner to the drop banner.
    EXPECT_EQ(choose({}, {"--career", "--city"}).banner, BANNER_DROP);
    EXPECT_EQ(choose({}, {"--drop"}).banner, BANNER_DROP);
    EXPECT_EQ(choose({}, {}).banner, BANNER_SEARCH);

    // Both demos may be asked for at once; neither flag cancels the other.
    const Start drive = choose({}, {"--drive=22,000,1,0,0", "--pair", "--repair", "--capture=shots"});
    EXPECT_EQ(drive.banner, BANNER_TEST_DRIVE);
    EXPECT_TRUE(drive.waiting_pair);
    EXPECT_TRUE(drive.waiting_damage);
    EXPECT_EQ(drive.capture_dir, "");  // the tour runs only in the free game and practice

    Page page;
    page.params.pair = "1";
    // A present value is not enough: "0" leaves the repair demo off, while "1" above turns the
    // pair demo on.
    page.params.repair = "0";
    page.params.drive = "22,000,1,0,0";
    const Start web = choose(tags_of("W"), {}, page);
    EXPECT_TRUE(web.waiting_pair);
    EXPECT_FALSE(web.waiting_damage);

    // The last of a repeated option wins, as with "--hunt" and "--url".
    EXPECT_EQ(choose({}, {"--solo", "--capture=a", "--capture=b"}).capture_dir, "b");
    EXPECT_FALSE(choose({}, {"--pair"}).waiting_pair);  // demos belong to test drives
}

struct AddressCase {
    const char* name;
    const char* tags;
    Args args;
    PageAddress at;
    // Kept apart from the endpoint so a row can have an account whose address is empty; such a
    // career falls back to the address worked out from the page.
    bool has_account;
    std::string account_endpoint;
    std::string expected;
};

// Checks the order in which address sources are tried. A native client takes the last
// non-overridden "--url", or the local default when that is empty, and ignores the page. In the
// page, a free game takes "--url" before the page's address. A career there puts a non-empty
// account endpoint first, unless it is a trial, then the page's address, even over "--url".
TEST(ClientStart, ServerAddress) {
    // The values are, in order, host name, host with port, port, scheme with its colon, and path.
    const PageAddress local19086{"127.0.0.1", "127.0.0.1:19086", "19086", "http:", "/"};
    const PageAddress local19686{"127.0.0.1", "127.0.0.1:19686", "19686", "http:", "/"};
    const PageAddress local_other{"127.0.0.1", "127.0.0.1:8000", "8000", "http:", "/"};
    const PageAddress lan{"192.168.1.5", "192.168.1.5:8080", "8080", "http:", "/"};
    // On the scheme's default port the port is empty and the host carries none.
    const PageAddress secure{"game.example", "game.example", "", "https:", "/"};
    const PageAddress career_site{"game.example", "game.example:8443", "8443", "https:", "/tavrik/play"};
    const std::vector<AddressCase> cases = {
        {"native default", "", {}, {}, false, "", "ws://127.0.0.1:9687"},
        {"native url", "", {"--url=ws://10.0.0.2:1234", "--url=wss://a.example/x"}, {}, false, "", "wss://a.example/x"},
        {"native career ignores the page", "T", {}, local19686, true, "wss://acct", "ws://127.0.0.1:9687"},
        {"plain page", "W", {}, lan, false, "", "ws://192.168.1.5:9687"},
        {"secure page", "W", {}, secure, false, "", "wss://game.example/vuda"},
        {"free game on 19086", "W", {}, local19086, false, "", "ws://127.0.0.1:19087"},
        {"free game, local other port", "W", {}, local_other, false, "", "ws://127.0.0.1:9687"},
        {"free game ignores the career path", "W", {}, career_site, false, "", "wss://game.example/vuda"},
        {"free game ignores the account", "W", {}, lan, true, "wss://acct/live", "ws://192.168.1.5:9687"},
        {"empty url", "", {"--url=ws://x:1", "--url="}, {}, false, "", "ws://127.0.0.1:9687"},
        {"url in the page", "W", {"--url=ws://x:1"}, lan, false, "", "ws://x:1"},
        {"career on 19686", "TW", {}, local19686, false, "", "ws://127.0.0.1:20687"},
        {"career on 19086", "TW", {}, local19086, false, "", "ws://127.0.0.1:19687"},
        {"career site path", "TW", {}, career_site, false, "", "wss://game.example:8443/tavrik/vuda"},
        {"career elsewhere", "TW", {}, lan, false, "", "ws://192.168.1.5:9687"},
        {"career account wins", "TW", {}, career_site, true, "wss://acct.example/live", "wss://acct.example/live"},
        {"career account without address", "TW", {}, local19686, true, "", "ws://127.0.0.1:20687"},
        {"trial ignores the account", "TW", {"--works"}, career_site, true, "wss://acct.example/live", "wss://game.example:8443/tavrik/vuda"},
        {"career beats url", "TW", {"--url=ws://x:1"}, local19686, false, "", "ws://127.0.0.1:20687"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Page page;
        page.address = c.at;
        page.has_account = c.has_account;
        page.account_endpoint = c.account_endpoint;
        EXPECT_EQ(choose(tags_of(c.tags), c.args, page).endpoint, c.expected);
    }
}

TEST(ClientStart, HelloText) {
    // Different fill letters make a swapped or missing id show up in the comparison.
    const std::string token(32, 'a'), page_id(32, 'b');
    struct Case {
        Args args;
        std::string expected;
    };
    // A plain free game sends the bare 32-character token. Other starts put one letter in front,
    // and only a career that is no trial appends the page id, for 1 + 32 + 32 = 65 characters.
    const std::vector<Case> cases = {
        {{}, token},
        {{"--drop"}, "D" + token},
        {{"--career"}, "C" + token + page_id},
        {{"--career", "--bucket"}, "B" + token},
        {{"--career", "--mill"}, "M" + token},  // the trial's letter, not the on-foot one
        {{"--career", "--fresh"}, "S" + token},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.substr(0, 1));
        EXPECT_EQ(hello_text(choose({}, c.args), token, page_id), c.expected);
    }
}

TEST(ClientStart, TokenAndStuntToast) {
    const std::string identity = "0123456789abcdef0123456789abcdef";
    const std::string other = "fedcba9876543210fedcba9876543210";
    // Both ids are passed in, yet this kind must return neither.
    EXPECT_EQ(token_for(TokenKind::none, identity, other).token, "");
    EXPECT_EQ(token_for(TokenKind::identity, identity, other).token, identity);
    // The page's stored token stands when it is a valid one; anything else is replaced and stored.
    struct Stored {
        std::string entry;
        std::string token;
        bool store;
    };
    // A valid entry is exactly 32 lower-case hex digits. The rows break that by being empty,
    // upper-case, one digit too long, or not hex at all; each must yield the identity and ask for
    // it to be stored.
    for (const Stored& c : std::vector<Stored>{{other, other, false},
                                               {"", identity, true},
                                               {"FEDCBA9876543210FEDCBA9876543210", identity, true},
                                               {other + "0", identity, true},
                                               {"<script>", identity, true}}) {
        SCOPED_TRACE(c.entry);
        const TokenChoice t = token_for(TokenKind::stored, identity, c.entry);
        EXPECT_EQ(t.token, c.token);
        EXPECT_EQ(t.store, c.store);
    }
    // A trial's token is new at every start.
    const std::string a = token_for(TokenKind::fresh, identity, other).token;
    // Called again with the same inputs, so a token merely derived from them would repeat and fail
    // the comparison below.
    const std::string b = token_for(TokenKind::fresh, identity, other).token;
    EXPECT_EQ(a.size(), 32u);
    // Together with the length check this gives a new token the same form that a stored one must
    // have.
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, b);
    EXPECT_NE(a, identity);

    EXPECT_EQ(stunt_toast("mill"), "Держи газ прямо  ·  Мельница");
    EXPECT_EQ(stunt_toast("house"), "Держи газ прямо  ·  Дом");
    EXPECT_EQ(stunt_toast("pinch"), "Держи газ прямо  ·  Прижми «Шмеля»");
    // No stunt gives no toast, not the shared opening words alone.
    EXPECT_EQ(stunt_toast(""), "");
}

}  // namespace
}  // namespace client
