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
#include "ui/view_record.h"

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
