#pragma once
// What the client decides once at start-up, before any window or socket exists: the run mode
// from the build's feature tags, the command line and (in the browser) the page address; the
// server address; which identity it presents; the first hello text. Pure functions over plain
// values, so one build's tests walk every tag's path; the window and socket glue calls them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace client {

// The build's feature tags (fixed per build by CMake; handed in as a value).
struct Tags {
    bool tavrik = false;     // career build
    bool hunt_demo = false;  // always a hunt scene unless a career
    bool web = false;        // browser build: the page is read
    bool android = false;    // account client, form and update checker with the career
};

// The page's address as the page bridge reports it (browser only).
struct PageAddress {
    std::string hostname;  // "127.0.0.1"
    std::string host;      // with the port when the address has one
    std::string port;      // "" for the protocol's own
    std::string protocol;  // "http:", "https:"
    std::string path;      // "/tavrik/"
};

// The page parameters start-up reads; nothing where the address lacks one.
struct PageParams {
    std::optional<std::string> hunt{}, fresh{}, drop{}, drive{}, stunt{}, pair{}, repair{};
};

// Everything start-up reads from the hosting page (ignored outside the browser).
struct Page {
    PageParams params;
    PageAddress address;
    bool has_account = false;      // the page offers its account object
    std::string account_endpoint;  // the server address that account gives; "" for none
};

// The client's own command-line options (the launcher's are skipped); the last one of a kind wins.
struct Options {
    bool career = false;
    bool fresh = false;
    std::vector<std::string> trials;  // keys given as two hyphens + key, in the order given
    std::optional<std::string> hunt;
    bool drop = false, pair = false, repair = false, solo = false;
    std::optional<std::string> drive, url, capture;
};
Options parse_options(const std::vector<std::string>& args);

enum class RunMode { career, hunt_scene, test_drive, practice, free_game };
enum class Hud { shop, hunt, plain };
// Which identity token the hello carries.
enum class TokenKind {
    none,      // test drives and hunt scenes present none
    identity,  // the installation's identity token
    fresh,     // career trial: 16 new random bytes at every start
    stored,    // browser career without the page's account: the valid token kept in the page's
               // local storage, else the identity token (written there)
};

inline constexpr std::string_view DEFAULT_ENDPOINT = "ws://127.0.0.1:9687";
inline constexpr std::string_view BANNER_SEARCH = "ДОРВАНТ   ·   Ищем свободную машину…";
inline constexpr std::string_view BANNER_DROP = "ДОРВАНТ   ·   Готовим высадку…";
inline constexpr std::string_view BANNER_GARAGE = "ДОРВАНТ   ·   Готовим твой гараж…";
inline constexpr std::string_view BANNER_TEST_DRIVE = "ТЕСТ-ДРАЙВ  ·  Выезжаем на трассу…";
// The build a test drive gets when its code is invalid, and the toast that says so.
inline constexpr std::string_view FALLBACK_BUILD = "22,000,1,0,0";
inline constexpr std::string_view TOAST_BAD_BUILD = "Сборка недоступна · Выдан заводской Гром";
inline constexpr std::string_view TOAST_REPAIR = "Проверка ремонта  ·  Коротко нажми газ";

// The start-up decisions.
struct Start {
    RunMode mode = RunMode::free_game;
    Hud hud = Hud::plain;
    int hud_page = -1;  // the shop HUD's first page (4, its bots, in trial "squad"); -1 its own
    bool career = false;
    bool trial = false;
    std::string trial_mode;  // "" or a trial key of the profile store
    int experiment = -1;     // hunt scene index, -1 when none runs
    bool test_drive = false;
    std::optional<std::string> build_code;  // the test drive's (or hunt scene 4's) build
    std::string hunt_build;                 // build code handed to the hunt scenes
    bool drop = false;
    std::string stunt;  // "", "house", "mill" or "pinch"
    bool waiting_pair = false, waiting_damage = false;
    bool skip_connect = false;
    std::string capture_dir;
    std::string endpoint{DEFAULT_ENDPOINT};
    TokenKind token = TokenKind::identity;
    bool page_id = false;  // a page id of 16 random bytes goes with the hello
    bool connect = false;  // start-up ends with a connection attempt
    std::string banner{BANNER_SEARCH};
};

// The hunt choice: the page's `hunt` (browser), replaced by every --hunt=; in a hunt_demo build a
// choice that is not a scene slug becomes the first scene's. "" when none.
std::string hunt_choice(const Tags& tags, const Options& options, const Page& page);

// The career trial mode: the page's `fresh` (not "rpg", "city" or "mill"), --fresh, then the
// options of two hyphens and a key in the trial table's order. "" for none.
std::string trial_choice(const Tags& tags, const Options& options, const Page& page);

// The server address for this run.
std::string endpoint(const Tags& tags, bool career, bool trial, const Options& options, const Page& page);

// A stunt scene the page asks for, checked against the page's build code: "" when not accepted.
std::string stunt_choice(const PageParams& params);

// Every start-up decision; `page` is read only in a browser build.
Start choose(const Tags& tags, const std::vector<std::string>& args, const Page& page = {});

// 16 random bytes as 32 lower-case hex characters (a trial's token, a page id); "" only when
// the system has no random source.
std::string random_hex();

// The token a run presents (secret: never print or log it). `identity` is the installation's
// identity token, `stored` the page's local storage entry; `store` asks the glue to write the
// token into that entry.
struct TokenChoice {
    std::string token;
    bool store = false;
};
TokenChoice token_for(TokenKind kind, std::string_view identity, std::string_view stored);

// The toast that opens a stunt scene ("" for none).
std::string stunt_toast(std::string_view stunt);

// The hello text (token and page id are secret: never print it).
std::string hello_text(const Start& start, std::string_view token, std::string_view page_id);

}  // namespace client
