/*
 * Adapts `hud` to the client's interface by translating records and keeping two sets of shared
 * fields in step. `_push` copies the client's fields into `hud` and `_pull` brings back those that
 * the HUD may have changed. A view update does both around the conversion, while `input` and
 * `_press` only pull, so a field the client sets takes effect in the HUD at the next view update.
 * Events travel the other way through callbacks installed in the constructor.
 */
#include "ui/ported_hud.h"

#include "engine/font.h"

namespace ui {

PortedHud::PortedHud(const std::string& assets_dir) {
    hud.set_font(engine::Font::load_ui(assets_dir));
    // The three lambdas capture `this`, so the object must stay at its address. They look up the
    // client's callback when called, so it can be set or replaced after construction, and an unset
    // one drops the event.
    hud.action = [this](const ActionOp& op) {
        if (action) action(op.op, op.index);
    };
    hud.looked = [this](Vec2 d) {
        if (looked) looked(sim::Vec2{d.x, d.y});
    };
    hud.rotated = [this](float a) {
        if (rotated) rotated(a);
    };
    _mobile = hud._mobile;
}

// Copies field by field, so a new field in the view reaches the HUD only once it is added here.
ViewRecord PortedHud::record_of(const HudView& v) {
    ViewRecord r;
    r.garage = v.garage;
    r.walk = v.walk;
    r.career = v.career;
    r.trial = v.trial;
    r.test_drive = v.test_drive;
    r.stunt = v.stunt;
    r.stunt_target = v.stunt_target;
    r.stunt_peak = v.stunt_peak;
    r.roof_open = v.roof_open;
    r.online = v.online;
    r.room = v.room;
    r.humans = v.humans;
    r.bots = v.bots;
    r.quality = v.quality;
    r.quality_level = v.quality_level;
    r.mobile_rescue = v.mobile_rescue;
    r.minimal_render = v.minimal_render;
    r.sound = v.sound;
    r.voices = v.voices;
    r.captured = v.captured;
    r.coins = v.coins;
    r.silver_delta = v.silver_delta;
    r.kind = v.kind;
    r.title = v.title;
    r.slot = v.slot;
    r.starter_id = v.starter_id;
    r.levels = v.levels;
    r.prices = v.prices;
    r.loadout = v.loadout;
    r.skills = v.skills;
    r.crew = v.crew;
    r.capacity = v.capacity;
    r.core = v.core;
    r.altitude = v.altitude;
    r.out = v.out;
    r.v = v.v;
    r.terrain = v.terrain.empty() ? "Асфальт" : v.terrain;
    r.mission = v.mission;
    r.progress = v.progress;
    r.job_paid = v.job_paid;
    r.series = v.series;
    r.best = v.best;
    r.active = v.active;
    r.grace = v.grace;
    r.impact_pause = v.impact_pause;
    r.bonus = v.bonus;
    r.hint = v.hint;
    r.bearing = v.bearing;
    r.target_xz = v.target_xz;
    r.world_xz = v.world_xz;
    r.heading = v.heading;
    r.build = v.build;
    r.inside = v.inside;
    r.mode = v.mode;
    r.can_fire = v.can_fire;
    r.toast = v.toast;
    // The site list is read only while a building task is driven; copied then, since the
    // client's list holds for the call only.
    if (v.lots && !v.walk && (v.mission == 2 || v.mission == 3))
        r.lots = std::make_shared<const std::vector<sim::Site>>(*v.lots);
    // A null list leaves `others` empty.
    if (v.others) {
        r.others.reserve(v.others->size());
        for (const auto& c : *v.others) r.others.push_back(OtherCar::of(c));
    }
    return r;
}

void PortedHud::_push() {
    hud.diagnostics = diagnostics;
    hud.can_deploy = can_deploy;
    hud.cabin = cabin;
    hud.show_tuned = show_tuned;
    hud.startup_ms = int(startup_ms);
    hud.download_ms = int(download_ms);
    hud.startup_until = double(startup_until);
    // A client that clears `_screen_slot` also clears the HUD's sent flag here. Otherwise the
    // following `_pull` would put the old slot back.
    if (!_screen_slot) hud._screen_sent = false;
}

void PortedHud::_pull() {
    exit_prompt = hud.exit_prompt;
    cabin = hud.cabin;
    show_tuned = hud.show_tuned;
    _mobile = hud._mobile;
    if (hud._screen_sent) _screen_slot = hud._screen_slot;
}

void PortedHud::update_view(const HudView& view) {
    _push();
    hud.update_view(record_of(view));
    _pull();
}

bool PortedHud::input(const engine::InputEvent& event) {
    // While input is disabled the event is left for others and the HUD's state stays untouched.
    if (!input_enabled) return false;
    const bool taken = hud.input(event);
    _pull();
    return taken;
}

HudControls PortedHud::controls() {
    const ControlRecord c = hud.controls();
    HudControls out;
    out.steer = int(c.steer);
    out.gas = c.gas;
    out.brake = c.brake;
    out.jump = c.jump;
    out.fire = c.fire;
    out.reset = c.reset;
    out.aiming = c.aiming;
    return out;
}

void PortedHud::draw(engine::Canvas& canvas, int width, int height) {
    // The size and the end of the frame are passed on even when the HUD is hidden; only the
    // painting is skipped.
    hud.set_window_size(width, height);
    hud.end_frame();
    if (!visible) return;
    if (auto* gl = dynamic_cast<engine::CanvasGl*>(&canvas)) {
        hud.render(_painter);
        hud.composite(*gl);
        return;
    }
    // A canvas without GL (a recording canvas): the HUD paints straight onto it.
    hud.redraw(canvas);
}

}  // namespace ui
