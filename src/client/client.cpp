/*
 * Starts, draws and shuts down the game client. `start` applies the launch choice and the
 * preferences, wires the HUD and gunfire callbacks, then takes one route: career, hunt scene,
 * build test drive, or ordinary play with or without a server. The screenshot tour runs through
 * `drawn`, which calls `_capture_next` once a frame is finished to save a picture and act for the
 * next one. Quitting and destruction both save the local profile and close the socket, while
 * `test_drive` keeps a borrowed profile from being saved.
 */
#include "client.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "stage/range_stage.h"
#include "engine/canvas/canvas.h"
#include "engine/audio/mixer.h"
#include "engine/page/page.h"
#include "net/entropy.h"
#include "sim/loaner.h"
#include "sim/map.h"
#include "sim/math.h"
#include "ui/range_panel.h"
#include "stage/view.h"

namespace {

constexpr double PI = 3.14159265358979323846;

// The constant stands in when the system gives no entropy or not exactly 8 bytes, so a seed is
// always returned.
uint64_t seed_from_system() {
    uint64_t seed = 0x9e3779b97f4a7c15ull;
    if (auto bytes = net::entropy::bytes(8); bytes && bytes->size() == 8) std::memcpy(&seed, bytes->data(), 8);
    return seed;
}

client::Link::Config link_config(const client::Tags& tags, const std::vector<std::string>& args,
                                 const client::Page& page) {
    const client::Start s = client::choose(tags, args, page);
    // An Android career outside a trial opens the way through the account before every attempt.
    return {s.career, tags.android && s.career && !s.trial};
}

// The screenshot tour: each step's action before its picture.
struct CaptureStep {
    const char* name;
    const char* press;  // a HUD press before the action, or nullptr
    const char* op;     // the action op, or nullptr for none
    int index;
};
// An entry's action runs after the previous entry's picture. The first entry's action would never
// run, so it has none.
constexpr CaptureStep CAPTURE[] = {
    {"drive", nullptr, nullptr, 0},     {"garage", nullptr, "toggle", -1}, {"crew", nullptr, "buy", 3},
    {"truck", nullptr, "equip", 1},     {"tasks", "tab1", "mission", 2},   {"digger", "tab0", "equip", 2},
    {"demolition", "tab1", "mission", 3}, {"outside", nullptr, "toggle", -1},
};
constexpr double CAPTURE_SETTLE = 0.7;

}  // namespace

// The spare is made on first use and serves until the stage has a sight of its own. Ask again
// instead of keeping the reference: the answer changes then, and nothing is copied across here.
figures::Sight& Client::sight() {
    if (stage.sight) return *stage.sight;
    if (!_spare_sight) _spare_sight = std::make_unique<figures::Sight>();
    return *_spare_sight;
}

// Members are initialised in the order the class declares them, not the order written here. `link`
// reads `args`, `page` and `host.seed`, so it must be declared before the members that move from
// them.
Client::Client(client::Tags tags_, std::vector<std::string> args, client::Page page, ClientHost host, HudPort& hud_,
               VolleyPort& volley_, View& stage_, engine::Mixer* mixer)
    : tags(tags_),
      link(link_config(tags_, args, page), host.seed ? host.seed : seed_from_system()),
      hud(hud_),
      volley(volley_),
      stage(stage_),
      _args(std::move(args)),
      _page(std::move(page)),
      _host(std::move(host)),
      _mixer(mixer) {
    // A given host seed is scrambled so that this seed differs from the one `link` received, yet a
    // run stays repeatable. Zero means a fresh system seed.
    _seed = _host.seed ? _host.seed * 0x2545f4914f6cdd1dull + 1 : seed_from_system();
    _site_cache.changed = true;
    // With these defaults the three callbacks can be called unchecked. `capture_mouse` and
    // `save_picture` get none and must be tested before each use.
    if (!_host.print) _host.print = [](std::string_view) {};
    if (!_host.quit) _host.quit = [] {};
    if (!_host.window_size) _host.window_size = [] { return sim::Vec2{1280, 720}; };
}

Client::~Client() {
    // On removal: what is pending is written, the pointer given back, the socket closed.
    // A zoom change still waiting out its save delay would otherwise be lost on a quick quit.
    if (_save_zoom_in > 0.0) _save_options();
    // Removes only the ducking share from the master volume: with -6 ducked, a bus at -9 goes back
    // to -3. A value that isn't finite is skipped, as it would spoil the bus volume for good.
    if (_mixer && std::isfinite(_duck_db) && _duck_db != 0.0) _mixer->bus(engine::Mixer::MASTER).volume_db -= float(_duck_db);
    if (drop && captured && _host.capture_mouse) _host.capture_mouse(false);
    if (!test_drive) _save_local();
    if (ws) ws->close(1000, "bye");
}

// The order matters: preferences and callbacks are in place before a route is chosen, and the
// career, hunt and build routes each return early.
void Client::start() {
    start_info = client::choose(tags, _args, _page);
    const client::Start& s = start_info;
    career = s.career;
    trial = s.trial;
    trial_mode = s.trial_mode;
    experiment = s.experiment;
    capture_dir = s.capture_dir;
    endpoint = s.endpoint;
    stunt = s.stunt;
    waiting_pair = s.waiting_pair;
    waiting_damage = s.waiting_damage;
    skip_connect = s.skip_connect;
    drop = s.drop;
    if (s.hud_page >= 0) hud.page = s.hud_page;

    // The browser shows the stage from the first world frame on.
    if (tags.web) stage.visible = false;
    // Preferences: missing or malformed files give the defaults.
    prefs = client::prefs::load(client::prefs::path(), career);
    quality = prefs.quality;
    voices = prefs.voices;
    if (career) {
        stage.chase_zoom = prefs.chase_zoom;
        hud.chase_zoom = prefs.chase_zoom;
    }
    volley.set_voices_enabled(voices);
    if (quality != 0) stage.set_quality(quality);

    banner = std::string(client::BANNER_SEARCH);
    banner_visible = true;
    // These callbacks hold `this`, so the HUD and the gunfire player may call them only while the
    // client exists.
    hud.action = [this](const std::string& op, int index) { _action(op, index); };
    hud.looked = [this](sim::Vec2 delta) { _look(delta); };
    hud.rotated = [this](double amount) {
        if (stage.paddock) stage.paddock->drag(amount);
    };
    volley.local_foot_shot = [this] { hud.confirm_foot_shot(); };
    if (tags.android && career) _android_start();

    sound_available = tags.web ? engine::page::can_play_sound() : _host.display;
    sound = sound_available;

    // `_own` plays from `_sfx`, so the bank is made first and must outlive it. Without a mixer
    // both stay null and `_play` does nothing.
    if (_mixer) {
        _sfx = std::make_unique<audio::ClipBank>(_host.assets_dir + "/sfx");
        _own = std::make_unique<audio::OwnSounds>(*_mixer, *_sfx);
    }

    if (trial_mode == "rpg") sight().yaw = -PI / 2 - 0.32;
    if (trial_mode == "city") sight().yaw = 0.0;
    if (trial_mode == "mill") {
        const sim::Map& map = net::wire::layout();
        // With no mill, or an index past the last site, the yaw stays as it was and only the pitch
        // is set.
        if (!sim::Map::mills.empty() && sim::Map::mills[0] < int(map.sites.size()))
            sight().yaw = map.sites[size_t(sim::Map::mills[0])].yaw;
        sight().pitch = 0.285;
    }
    if (drop) banner = std::string(client::BANNER_DROP);
    if (tags.web) engine::page::stage(engine::page::Stage::connect);

    if (career) {
        banner = s.banner;
        // The page's stored entry is read only when the launch asks for it; otherwise `token_for`
        // gets an empty one and decides from the identity.
        const std::string identity = net::Profile::identity();
        const std::string stored = s.token == client::TokenKind::stored ? engine::page::identity_entry() : "";
        const client::TokenChoice t = client::token_for(s.token, identity, stored);
        token = t.token;
        if (t.store) engine::page::set_identity_entry(token, net::Profile::valid);
        if (s.page_id) page_id = client::random_hex();
        feed = std::make_unique<net::CareerFeed>();
        // The HUD only borrows the feed, which this client owns. Connecting comes last, once
        // token, page id and feed are set.
        hud.vuda = feed.get();
        _connect_server();
        return;
    }
    if (experiment >= 0) {
        // Set before the scene starts, so that `_save_local` writes nothing during a hunt.
        test_drive = true;
        drop = false;
        hunt_build = s.hunt_build;
        _start_hunt(experiment);
        return;
    }
    if (s.build_code) {
        drop = false;
        std::optional<net::Profile> built = sim::loaner::from_text(*s.build_code);
        // A code that can't be read falls back to the built-in build with a message; if that fails
        // too, a default profile is used, so `local_profile` is never null here.
        if (!built) {
            built = sim::loaner::from_text(client::FALLBACK_BUILD);
            _toast(std::string(client::TOAST_BAD_BUILD), 4.0);
        }
        local_profile = std::make_unique<net::Profile>(built ? std::move(*built) : net::Profile{});
        test_drive = true;
        _new_test_drive();
        if (waiting_pair && world) sim::loaner::pair(*world);
        if (waiting_damage) _toast(std::string(client::TOAST_REPAIR), 6.0);
        _sync();
        banner = std::string(client::BANNER_TEST_DRIVE);
        return;
    }
    token = net::Profile::identity();
    if (skip_connect) _practice();
    else _connect_server();
    // Only ordinary play gets this far, so the tour never runs in a career, a hunt or a build test
    // drive.
    if (!capture_dir.empty()) _capture();
}

void Client::_play(std::string_view key) {
    if (!sound) return;
    if (_own) _own->play(key);
}

void Client::_save_options() {
    client::prefs::Prefs p;
    p.quality = quality;
    p.voices = voices;
    // Outside a career the zoom keeps its default in the saved record. Clearing the timer below
    // cancels a delayed save that this write already covers.
    if (career) p.chase_zoom = stage.chase_zoom;
    _save_zoom_in = 0.0;
    client::prefs::save(client::prefs::path(), p, career);  // a failed write keeps the old file
}

void Client::_save_local() {
    if (local_profile && !test_drive) local_profile->save();
}

void Client::_quit() {
    // Later calls do nothing, so a second request can't restart the closing delay or finish twice.
    if (quitting) return;
    quitting = true;
    // A hunt scene lets its last sounds end: nothing steps, nothing sounds, then it quits.
    if (experiment >= 0 && !tags.web && sound_available) {
        hud.set_input_enabled(false);
        volley.reset();
        if (_own) _own->stop();
        _closing = 0.12;
        return;
    }
    _finish_quit();
}

void Client::_finish_quit() {
    _closing = -1.0;
    if (!test_drive) _save_local();
    if (ws) ws->close(1000, "bye");
    // Dropping the socket here keeps the destructor from closing it a second time.
    ws.reset();
    if (tags.web) {
        if (experiment >= 0) engine::page::replace_with_root();
        else if (test_drive) engine::page::replace_with_balance();
        else engine::page::reload();
    }
    _host.quit();
}

void Client::_capture() {
    if (capture_dir.empty()) return;
    _capture_step = 0;
    _capture_wait = CAPTURE_SETTLE;
    _capture_due = false;
}

void Client::_capture_next() {
    const int steps = int(std::size(CAPTURE));
    // -1 means that no tour is running; it is set again after the last picture, before quitting.
    if (_capture_step < 0 || _capture_step >= steps) return;
    const CaptureStep& step = CAPTURE[_capture_step];
    const std::string path = capture_dir + "/" + step.name + ".png";
    // Without a picture callback the step reports code 1 and the tour still moves on.
    const int code = _host.save_picture ? _host.save_picture(path) : 1;
    _host.print("SNAP " + std::string(step.name) + " " + std::to_string(code));
    ++_capture_step;
    if (_capture_step >= steps) {
        _capture_step = -1;
        _quit();
        return;
    }
    const CaptureStep& next = CAPTURE[_capture_step];
    // The press comes first because the action may need its tab: "tasks" opens `tab1` and then
    // picks mission 2.
    if (next.press) hud._press(next.press);
    if (next.op) _action(next.op, next.index);
    _capture_wait = CAPTURE_SETTLE;
    _capture_due = false;
}

// Call it after the frame is drawn, since the tour's picture is of that frame. Each flag is
// cleared before its work, so one request runs once.
void Client::drawn() {
    if (_first_frame_due) {
        _first_frame_due = false;
        _first_frame();
    }
    if (_capture_due) {
        _capture_due = false;
        _capture_next();
    }
}

// Later items cover earlier ones: range panel, HUD, banner, then the account form on top.
void Client::draw_layer(engine::Canvas& canvas, int width, int height) {
    if (range_panel) range_panel->paint(canvas);
    if (hud.visible) hud.draw(canvas, width, height);
    if (banner_visible && !banner.empty() && canvas.font()) {
        constexpr float SIZE = 32.0f, OUTLINE = 10.0f;
        const float w = canvas.measure(banner, SIZE);
        // Centres the text's height, not its baseline: at height 720 with ascent 24 and descent 8
        // the baseline is 360 + 8 = 368.
        const float baseline = float(height) / 2 + (canvas.ascent(SIZE) - canvas.descent(SIZE)) / 2;
        canvas.text(banner, {(float(width) - w) / 2, baseline}, SIZE, engine::Color{1, 1, 1, 1}, OUTLINE,
                    engine::Color{0.05f, 0.07f, 0.1f, 0.85f});
    }
    if (account_form && account_form->visible) {
        // The form takes the canvas font at its first drawing that has one, as the font may not be
        // there earlier.
        if (!account_form->font() && canvas.font()) account_form->set_font(canvas.font());
        account_form->draw(canvas, width, height);
    }
}

void Client::focus(bool gained) {
    // Losing focus writes a waiting zoom change at once, since the program may not come back to
    // finish the delay.
    if (!gained && _save_zoom_in > 0.0) _save_options();
    _foreground = gained;
    // Restarted on both loss and gain, so that frame times from before and after the switch aren't
    // mixed.
    frame_stats.reset();
    if (updater) updater->set_foreground(gained);
}
