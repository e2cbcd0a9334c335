#pragma once
// What the client controller calls of the HUD chain (the plain HUD, the hunt HUD, the shop HUD):
// the events it raises, the records it takes and the fields the client sets or reads. The client
// holds exactly one HUD through this interface; `BasicHud` (client_hud.cpp) is the minimal one
// that draws nothing and reads the driving keys only.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "net/profile.h"
#include "net/wire.h"
#include "sim/vec.h"

namespace engine {
class Canvas;
struct InputEvent;
}  // namespace engine
namespace net {
class CareerFeed;
}
namespace sim {
class Hunt;
}

// The HUD's control record, polled once per fixed-rate step.
struct HudControls {
    int steer = 0;  // -1, 0 or 1
    bool gas = false;
    bool brake = false;
    bool jump = false;
    bool fire = false;
    bool reset = false;
    bool aiming = false;

    bool operator==(const HudControls&) const = default;
};

// The HUD view record, built by the client every rendered frame. Lists are shared with the frame
// state, not copied: they hold for the call only.
struct HudView {
    bool garage = false;
    int quality = 0;
    int quality_level = 1;
    bool mobile_rescue = false;
    int render_scale = 100;
    int render_fps = 0;
    bool online = false;
    int room = 0;
    int humans = 0;
    int bots = 30;
    int max_frame_ms = 0;
    int max_world_ms = 0;
    bool minimal_render = false;
    bool career = false;
    bool trial = false;
    bool works = false;
    bool bucket = false;
    bool squad = false;
    bool laser = false;
    bool test_drive = false;
    bool stunt = false;
    bool voices = true;
    int dent_mask = 0;
    std::string stunt_target;
    double stunt_peak = 0.0;
    bool roof_open = false;
    int pod_code = 0;
    int pod_damage = 0;
    int pod_active = 0;
    double pod_repair = 0.0;
    bool first_person = false;
    bool aiming = false;
    bool rpg = false;
    double rocket_wait = 0.0;
    int vest = 0;
    int tubes = 0;
    double rocket_reload = 0.0;
    bool captured = false;
    bool can_fire = false;
    sim::Vec2 crosshair;
    std::array<int, 4> loadout{};
    std::array<int, 4> skills{};
    int crew = 0;
    int capacity = 1;
    std::array<double, 4> wounds{};
    int ejected = 0;
    int core = 0;
    int silver_delta = 0;
    double repair_total = 0.0;
    double altitude = 0.0;
    double out = 0.0;
    bool sound = false;
    int64_t coins = 0;
    int kind = 0;
    std::string title;
    int slot = 0;
    int starter_id = 0;
    std::string starter;
    std::array<int, 4> levels{};
    std::array<int, 4> prices{};
    double repair = 0.0;
    double repair_wait = 0.0;
    bool service = false;
    int repair_part = 0;
    bool job_paid = false;
    double series = 0.0;
    double best = 0.0;
    double v = 0.0;
    int mission = 0;
    int progress = 0;
    bool active = false;
    double grace = 0.0;
    bool impact_pause = false;
    int bonus = 0;
    std::string terrain;
    double bearing = 99.0;
    bool walk = false;
    std::optional<sim::Vec2> car_xz;
    std::string inside;
    int walls = -1;
    int mode = 0;
    sim::Vec2 world_xz;
    double heading = 0.0;
    std::optional<sim::Vec2> target_xz;
    const std::vector<sim::Site>* lots = nullptr;
    const std::vector<net::wire::CarView>* others = nullptr;
    int mask = 0;
    double build = -1.0;
    std::string hint;
    std::string toast;
};

class HudPort {
public:
    static constexpr std::array<std::string_view, 5> QUALITY{"Авто", "Эконом", "Баланс", "Высокое", "Ультра"};
    static constexpr std::array<std::string_view, 4> SEATS{"Водитель", "Справа", "Сзади слева", "Сзади справа"};
    static constexpr std::array<std::string_view, 4> SKILLS{"Новичок", "Умелый", "Профи", "Ас"};

    virtual ~HudPort() = default;

    // -- Events (the client connects them) --------------------------------------------------------
    std::function<void(const std::string& op, int index)> action;
    std::function<void(sim::Vec2 delta)> looked;  // on-foot look drag, screen pixels
    std::function<void(double amount)> rotated;   // garage preview drag, radians

    // -- Placement on the client's 2D layer -------------------------------------------------------
    virtual void set_visible(bool on) { visible = on; }
    virtual void set_input_enabled(bool on) { input_enabled = on; }
    virtual void redraw() {}
    // The window's events in the client's input order; true when the HUD took the event.
    virtual bool input(const engine::InputEvent& event) = 0;
    // Draws the HUD onto the 2D layer of a window of width x height pixels.
    virtual void draw(engine::Canvas& canvas, int width, int height) = 0;

    // -- Operations -------------------------------------------------------------------------------
    virtual HudControls controls() = 0;
    virtual void update_view(const HudView& view) = 0;
    virtual void confirm_foot_shot() {}
    virtual void confirm_exit(bool show) = 0;
    virtual void _clear_input() = 0;
    virtual bool catalogue_open() const = 0;
    virtual int catalogue_id() const = 0;
    virtual void _press(std::string_view key) = 0;
    // Career and shop HUD only; the plain HUD ignores them.
    virtual void offer_update(int /*code*/) {}
    virtual void download_feedback(bool /*opened*/) {}
    virtual void inventory(const std::vector<net::InventoryRow>& /*rows*/) {}
    virtual void report_progress(const net::wire::FrameProfile& /*profile*/) {}
    virtual void fit_preview(sim::Car& /*car*/) const {}

    // -- Fields the client sets or reads ----------------------------------------------------------
    bool visible = true;
    bool input_enabled = true;
    bool diagnostics = false;
    bool can_deploy = false;
    bool account_signed_in = false;
    std::string account_label;
    std::map<int, net::InventoryRow> owned_cars;  // by vehicle kind
    std::variant<std::monostate, sim::Hunt*, net::CareerFeed*> vuda;
    bool statement = false;
    bool cabin = false;
    bool exit_prompt = false;
    std::optional<std::array<double, 4>> _screen_slot;
    bool _mobile = false;
    int64_t startup_ms = 0, download_ms = 0, startup_until = 0;
    double chase_zoom = 0.0;
    bool show_tuned = false;
    int page = 0;
};
