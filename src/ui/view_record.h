#pragma once
// What passes between the client controller and the HUD every frame: the HUD view record the
// client fills and the HUD keeps until the next one, and the action ops the HUD emits.
// Member defaults are the values the HUD uses when the client has nothing to say; the HUD keeps
// the record past the call, so it owns everything it holds.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/map.h"
#include "sim/vec.h"

namespace ui {

// One actor slot as the minimap reads it (the frame state's car record, thinned).
struct OtherCar {
    bool park = false;
    bool bot = false;
    bool walk = false;
    int kind = 0;
    double out = 0.0;
    sim::Vec2 pos;
    sim::Vec2 foot;

    // From any car record with these keys (sim::Car, net::wire::CarView).
    template <class Car>
    static OtherCar of(const Car& c) {
        return {c.park, c.bot, c.walk, c.kind, c.out, c.pos, c.foot};
    }
};

// An action op: what the HUD asks the client to do; index -1 where it carries nothing.
struct ActionOp {
    std::string op;
    int index = -1;

    bool operator==(const ActionOp&) const = default;
};

}  // namespace ui

// The HUD view record, built by the client every rendered frame.
struct HudView {
    bool garage = false;
    bool walk = false;
    bool career = false;
    bool trial = false;
    // The career trial's kind, at most one set.
    bool works = false;
    bool bucket = false;
    bool squad = false;
    bool laser = false;
    bool test_drive = false;
    bool stunt = false;
    std::string stunt_target;
    double stunt_peak = 0.0;
    bool roof_open = false;
    bool online = false;
    int room = 0;
    int humans = 0;
    int bots = 0;
    int quality = 0;
    int quality_level = 3;
    bool mobile_rescue = false;
    bool minimal_render = false;
    bool sound = true;
    bool voices = true;
    bool captured = false;
    long long coins = 0;
    int silver_delta = 0;
    int kind = -1;
    std::string title;
    int slot = 0;
    int starter_id = 3;
    std::array<int, 4> levels{};
    std::array<int, 4> prices{-1, -1, -1, -1};
    std::array<int, 4> loadout{};
    std::array<int, 4> skills{};
    int crew = 0;
    int capacity = 1;
    std::array<double, 4> wounds{};
    int ejected = 0;
    int mask = 0;
    int dent_mask = 0;
    int core = 0;
    int repair_part = -1;
    double repair = 0.0;
    double repair_wait = 0.0;
    // Absent: repair + repair_wait.
    std::optional<double> repair_total;
    bool service = false;
    int pod_code = 0;
    int pod_damage = 0;
    int pod_active = 0;
    double pod_repair = 0.0;
    std::string starter;
    int render_fps = 0;
    int render_scale = 100;
    int max_frame_ms = 0;
    int max_world_ms = 0;
    // On foot.
    int walls = -1;
    bool rpg = false;
    int vest = 0;
    int tubes = 0;
    double rocket_wait = 0.0;
    // Absent: rocket_wait.
    std::optional<double> rocket_reload;
    bool first_person = false;
    bool aiming = false;
    std::optional<sim::Vec2> crosshair;
    double altitude = 0.0;
    double out = 0.0;
    double v = 0.0;
    std::string terrain = "Асфальт";
    int mission = 0;
    int progress = 0;
    bool job_paid = false;
    double series = 0.0;
    double best = 0.0;
    bool active = false;
    // Seconds left before a broken series resets (seconds, not room steps).
    double grace = 0.0;
    bool impact_pause = false;
    // The next road payout; absent, the HUD works it out from the series.
    std::optional<int> bonus;
    std::string hint;
    double bearing = 99.0;
    std::optional<sim::Vec2> target_xz;
    // The car's place while driving, absent on foot.
    std::optional<sim::Vec2> car_xz;
    // Absent: no minimap.
    std::optional<sim::Vec2> world_xz;
    double heading = 0.0;
    double build = -1.0;
    std::string inside;
    int mode = 0;
    bool can_fire = true;
    // The town's sites, only while a building task is driven (the minimap marks them then).
    std::shared_ptr<const std::vector<sim::Site>> lots;
    std::vector<ui::OtherCar> others;
    std::string toast;
};
