#pragma once
// The client controller: the root of every run that is not the game server. It decides its run
// mode once at start-up, keeps the link to the server (or runs an offline room), turns the HUD's
// controls into input packets on the fixed step, and every rendered frame takes the newest
// snapshot, feeds the HUD and asks the stage to draw. Everything the platform does (sockets,
// standard output, pictures, quitting, the clock) comes through `ClientHost`, so the whole
// controller runs in tests on loopback links and the null renderer; client_desktop.cpp and the
// browser glue fill the host in.
//
// client.cpp: start-up, options, the end of a run and the screenshot tour.
// client_net.cpp: connection, snapshot intake and the offline rooms.
// client_input.cpp: controls, input packets, the fixed step and the action ops.
// client_frame.cpp: the per-frame step, toasts and the HUD view record.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/own_sounds.h"
#include "client_link.h"
#include "client_mode.h"
#include "engine/canvas/canvas_image.h"
#include "ui/hud_port.h"
#include "net/android/android_guest.h"
#include "net/android/android_update.h"
#include "net/career_feed.h"
#include "net/frame_stats.h"
#include "net/profile.h"
#include "net/io/socket.h"
#include "net/wire.h"
#include "prefs.h"
#include "sim/hunt_drive.h"
#include "sim/room.h"
#include "ui/android_account.h"
#include "audio/volley_port.h"

class RangeStage;
namespace ui {
class RangePanel;
}
namespace engine {
struct InputEvent;
}

class View;
namespace figures {
class Sight;
}
namespace engine {
class Canvas;
class Mixer;
class Renderer;
class Voice;
struct InputEvent;
}  // namespace engine

// What an Android career client gets of its platform: where the game's web service is, its own
// storage, and the system's browser, keyboard and touch setting.
struct AndroidHost {
    // The game's web origin; "" for the build's. Tests give their local server's.
    std::string origin;
    // The live game socket; "" for the one on the origin's host. Only tests move it.
    std::string live;
    // The session cookie file in the app's own storage (not under the storage root).
    std::string cookie_file{net::AndroidGuest::STORE};
    // The system's version and the device's model for the user agent ("" and "" off Android).
    std::string version, model;
    // This app's build number; 0 switches the update check off.
    int64_t build = 0;
    // Opens an address in the system browser; true when it opened.
    std::function<bool(const std::string& url)> open_url;
    // The program clock in milliseconds (the update check's); the steady clock when empty.
    std::function<double()> now_ms;
    // The on-screen keyboard and the touch-to-mouse setting of the account form.
    ui::AndroidAccount::Platform form;
};

// What the platform gives the client.
struct ClientHost {
    // A WebSocket for a ws:// or wss:// address; nullptr when it cannot even be made.
    std::function<std::unique_ptr<net::Link>(const std::string& url)> connect;
    // The same with header lines for the opening handshake (the Android account's); when empty,
    // `connect` is used and the lines are not sent.
    std::function<std::unique_ptr<net::Link>(const std::string& url, const net::HeaderLines& headers)> connect_with;
    // One line to standard output.
    std::function<void(std::string_view line)> print;
    // Ends the program (the engine loop stops).
    std::function<void()> quit;
    // Saves the window's last drawn picture as PNG; 0 on success.
    std::function<int(const std::string& path)> save_picture;
    // The window's visible size in pixels.
    std::function<sim::Vec2()> window_size;
    // Mouse capture for looking around on foot.
    std::function<void(bool captured)> capture_mouse;
    // The folder of the built assets (the own sounds under sfx/).
    std::string assets_dir = "assets";
    // Whether a display exists (sound is possible only with one).
    bool display = false;
    // Seeds the random choices (back-offs, scatter seeds); 0 takes the system's entropy.
    uint64_t seed = 0;
    // Android career builds only.
    AndroidHost android;
};

class Client {
public:
    Client(client::Tags tags, std::vector<std::string> args, client::Page page, ClientHost host, HudPort& hud,
           VolleyPort& volley, View& stage, engine::Mixer* mixer = nullptr);
    ~Client();  // saves what is pending (on removal)
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Start-up: run mode, preferences, token, then the connection or an offline room.
    void start();
    // Once per rendered frame, dt in seconds.
    void frame(double dt);
    // The frame's picture is on screen: the screenshot tour may take it.
    void drawn();
    // 30 times a second.
    void fixed_step();
    // The window's focus changed.
    void focus(bool gained);
    // The window's input events in the client's order: the account form over the HUD.
    bool input(const engine::InputEvent& event);
    // Text from the platform's text input (the account form's fields).
    void text_input(std::string_view utf8);
    // The Android back request.
    void back();
    // The 2D layer over the stage: the HUD, and above it the connecting banner.
    void draw_layer(engine::Canvas& canvas, int width, int height);
    // While the shooting range is open its screen takes the window's events before the HUD
    // (true when it took one), and its stage is drawn instead of the world stage.
    bool range_input(const engine::InputEvent& event);
    RangeStage* range_view() const { return range_stage.get(); }
    // This frame's 3D picture: the range's stage in its own light while it is open, else the
    // world stage (client_range.cpp). Every platform's loop draws through this one call.
    void render_stage(engine::Renderer& renderer, int width, int height);
    std::unique_ptr<ui::RangePanel> range_panel;
    std::unique_ptr<RangeStage> range_stage;
    // The weapon pictures of the range's buttons, read once (null: the buttons name the weapons).
    std::shared_ptr<const engine::CanvasImage> gear_icons;
    bool gear_icons_read = false;
    bool _range_closing = false;  // the screen asked to close during its own call

    // -- Run modes and start-up (client.cpp) ------------------------------------------------------
    void _quit();
    void _capture();
    void _play(std::string_view key);
    // The own sound players, or nullptr without the engine's mixer.
    audio::OwnSounds* own_sounds() { return _own.get(); }
    void _save_options();

    // -- Connection and offline rooms (client_net.cpp) --------------------------------------------
    void _connect_server();
    void _retry(bool full = false);
    void _network(double dt);
    void _practice();
    void _start_hunt(int scene);
    void _new_test_drive();
    void _sync();
    // The page's account dialog (or the Android form) opened or closed.
    void _profile_vis(bool open);
    // The Android account glue: the form shown and closed, the account button, the form's submissions.
    void _account_show(bool occupied = false);
    void _account_closed();
    void _account_label();
    void _account_request(std::string_view op, std::string_view mail, std::string_view password);

    // -- Input and actions (client_input.cpp) -----------------------------------------------------
    sim::Input _controls();
    void _send_input(bool force = false);
    void _action(const std::string& op, int index);
    void _look(sim::Vec2 delta);

    // -- The frame (client_frame.cpp) -------------------------------------------------------------
    void _hud(const net::wire::CarView& c, double dt);
    void _toast(std::string text, double life = 2.0);
    net::wire::FrameState& _preview_state(const net::wire::CarView& c);
    // Browser: once after the first world frame was drawn.
    void _first_frame();
    // A shooting-range demo the page asks for: "shooter kind,seat,target kind,tier[,rank]".
    void _show_demo(std::string_view text);
    // The demo's numbers, or nothing when the text breaks any rule.
    static std::optional<std::vector<int>> demo_values(std::string_view text);
    // The shooting-range screen and its stage (client_range.cpp). `_close_range` is also the
    // screen's `closed` handler, run once the screen's own call has returned.
    void _open_range(const std::vector<int>& demo = {});
    void _close_range();
    bool range_open() const { return range_panel != nullptr; }
    // The range's share of a frame: true when the range is open and the frame ends there.
    bool _range_frame(double dt);

    // -- Fields fixed at start-up -----------------------------------------------------------------
    client::Tags tags;
    client::Start start_info;
    bool career = false;
    bool trial = false;
    std::string trial_mode;
    int experiment = -1;
    bool test_drive = false;
    std::string hunt_build;
    bool drop = false;
    std::string stunt;
    bool waiting_pair = false, waiting_damage = false;
    bool skip_connect = false;
    std::string capture_dir;
    std::string endpoint{client::DEFAULT_ENDPOINT};
    std::string token;  // secret: never printed or logged
    std::string page_id;
    int quality = 0;
    bool voices = true;
    bool sound = false, sound_available = false;
    client::prefs::Prefs prefs;

    // -- Connection ----------------------------------------------------------------------------
    std::unique_ptr<net::Link> ws;
    client::Link link;
    double age = 0.0;
    int room_id = 0;
    bool guest = false;
    bool has_state = false;
    net::wire::FrameState state;
    std::shared_ptr<std::vector<sim::Site>> _received_sites;
    net::wire::SiteCache _site_cache;
    bool _scan_world = true;
    int _received = 0;
    int _decoded = 0;  // snapshots decoded so far (the newest of each frame only)
    int _connected_drivers = -1;
    bool _vuda_live = false;
    int _bot_count = 30;
    int _reported_playing = -1;
    bool _switching = false;
    bool _profile_active = false;
    bool _garage_before_profile = false;
    bool _auto_back = true;
    // Whether the back request quits the program (the platform's setting; off in Android careers).
    bool back_quits = true;
    // Android career builds: the account client, its form and the update checker.
    std::unique_ptr<net::AndroidGuest> account;
    std::unique_ptr<ui::AndroidAccount> account_form;
    std::unique_ptr<net::AndroidUpdate> updater;
    // The career feed: the bulletins mirrored for the HUD (career runs only).
    std::unique_ptr<net::CareerFeed> feed;
    std::unique_ptr<sim::Room> world;
    std::unique_ptr<net::Profile> local_profile;
    int airborne_frames = 0;
    net::FrameStats frame_stats;

    // -- Input ---------------------------------------------------------------------------------
    int64_t frame_count = 0;  // fixed-rate steps since start-up
    int fire_mode = 0;
    std::vector<uint8_t> _previous_input;
    int64_t _input_frame = -6;
    bool stunt_reset = false;
    int previous_jobs = 0;
    bool garage = false;
    // The on-foot sight: the stage's camera rig, whose yaw and pitch are the aim the client sends
    // and whose first_person the view op flips.
    figures::Sight& sight();
    bool captured = false;

    // -- The frame -----------------------------------------------------------------------------
    std::string notice;
    double ttl = 0.0;
    int silver_delta = 0;
    double silver_time = 0.0;
    double feedback_cooldown = 0.0;
    int target_id = -1;
    double stunt_peak = 0.0;
    bool pressed_flat = false;
    std::vector<uint8_t> seen_sites;
    std::vector<int> seen_sections;
    int _humans = 0;
    double _duck_db = 0.0;
    double _save_zoom_in = 0.0;
    bool _foreground = true;
    int preview_tier = -1, preview_module = 0, preview_seat = 0;
    int last_kind = -1;
    int64_t last_coins = -1;
    std::vector<int> last_levels;
    int last_crew = -1;
    std::vector<int> last_loadout, last_skills;
    int last_confirm = -1;
    int last_damage_silver = -1;
    int last_core = 0;
    int last_damage = 0;
    int last_pod_damage = 0;
    double last_height = 0.0;
    bool last_boost = false;
    int last_road_awards = -1;
    int last_records = -1;
    int last_mission = -1;
    HudView view;  // the last HUD view record
    std::string banner;
    bool banner_visible = true;
    bool quitting = false;
    double _closing = -1.0;  // a hunt scene's last sounds: seconds left before the program quits

    // The HUD, the mixer and the stage the client drives.
    HudPort& hud;
    VolleyPort& volley;
    View& stage;

    // Clears the last-frame memory: the next frame shows no toast and plays no sound for changes.
    void _forget_last_frame();
    // The extrapolation age last handed to the stage.
    double prediction = 0.0;

private:
    void _apply(const client::Effects& e);
    void _android_start();
    void _open_account();
    void _account_answered(const std::string& op, const std::string& failure);
    void _take_message(const net::Message& m);
    void _garage_command(const std::string& op, int index);
    void _site_events(sim::Vec2 focus);
    void _task_hint(const net::wire::CarView& c, HudView& v);
    void _foot_hint(const net::wire::CarView& c, HudView& v, const std::vector<sim::Site>& sites);
    void _build_view(const net::wire::CarView& c);
    void _capture_next();
    void _save_local();
    void _finish_quit();

    std::vector<std::string> _args;
    client::Page _page;
    ClientHost _host;
    engine::Mixer* _mixer = nullptr;
    uint64_t _seed = 0;
    net::wire::FrameState _preview;
    // The own sounds on the engine's mixer (none without one); clips from the sfx folder.
    std::unique_ptr<audio::ClipBank> _sfx;
    std::unique_ptr<audio::OwnSounds> _own;
    // The screenshot tour: the step shown next, time left before its picture, and whether the
    // picture waits for the next drawn frame.
    int _capture_step = -1;
    double _capture_wait = 0.0;
    bool _capture_due = false;
    bool _first_frame_due = false;
    // Stands in for the stage's sight only while the stage has not entered its scene.
    std::unique_ptr<figures::Sight> _spare_sight;
    // The handshake lines of the next socket (the account's, once "open" succeeded).
    net::HeaderLines _handshake;
};

// The build's feature tags (CMake options KORVETH_TAG_*; "web" in the browser build).
client::Tags client_build_tags();
// Runs the client on this platform's window and loop until its run ends; the exit code.
int run_client(const std::vector<std::string>& args);
