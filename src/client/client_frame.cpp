// The per-frame step: snapshot intake, toasts and sounds from changes of the own car record, the
// task hint, the HUD view record and the stage's draw.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "audio/navigator.h"
#include "client.h"
#include "engine/core/loop.h"
#include "engine/audio/mixer.h"
#include "engine/page/page.h"
#include "sim/clock.h"
#include "sim/fleet.h"
#include "sim/kinds.h"
#include "sim/map.h"
#include "sim/modules.h"
#include "sim/paratrooper.h"
#include "sim/range_trial.h"
#include "sim/road_run.h"
#include "sim/seats.h"
#include "sim/section.h"
#include "sim/stunts.h"
#include "sim/workshop.h"
#include "stage/actors.h"
#include "stage/view.h"
#include "vehicles/garage.h"

namespace {

// Offset from the normal master volume while ducked. At 75 dB per second the full 16 dB takes
// about 0.21 s.
constexpr double DUCK_DB = -16.0;
constexpr double DUCK_RATE = 75.0;  // dB per second
// Seconds. Caps the age handed to the stage as prediction, so when snapshots stay away the value
// stops growing at 90 ms.
constexpr double MAX_PREDICTION = 0.09;
// Seconds. A long frame reaches the stage as at most this much time, while the HUD timers and the
// volley still get the whole dt.
constexpr double MAX_STAGE_DT = 0.12;
// Each zoom change restarts this wait, so a run of changes ends in one save 0.45 s after the last
// of them.
constexpr double ZOOM_SAVE_DELAY = 0.45;

// The format must hold exactly one %lld conversion. Text past 159 bytes is cut, and a Cyrillic
// letter takes two bytes in UTF-8.
std::string with_number(const char* format, long long n) {
    char buf[160];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

// Yaw 0 looks along negative y, and a yaw of pi/2 gives (-1, 0).
sim::Vec2 forward(double yaw) { return {-std::sin(yaw), -std::cos(yaw)}; }

// Signed angle from direction f to the direction from `from` to `to`.
double bearing_to(sim::Vec2 f, sim::Vec2 from, sim::Vec2 to) {
    // Cross product over dot product, so the result lies within -pi..pi and needs no wrapping.
    // With f = (0, -1) and a target at offset (1, 0) the cross is 1 and the dot 0, which gives
    // +pi/2.
    const double dx = to.x - from.x, dy = to.y - from.y;
    return std::atan2(f.x * dy - f.y * dx, f.x * dx + f.y * dy);
}

double dist(sim::Vec2 a, sim::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

std::vector<int> to_vector(const std::array<int, 4>& a) { return {a.begin(), a.end()}; }

// The vehicle's name: the fleet car's title, or the vehicle catalogue's entry name for every
// other kind (the minibus, the dump truck, the excavator), as the garage's catalogue names it.
std::string vehicle_title(int kind) {
    return sim::fleet::has(kind) ? sim::fleet::get_car(kind).title : garage::entry(kind).name;
}

}  // namespace

// There is one toast slot: a new text replaces both the old text and its remaining life. When
// several steps of _hud speak in one frame, the last call wins, so their order is their priority.
void Client::_toast(std::string text, double life) {
    notice = std::move(text);
    ttl = life;
}

void Client::frame(double dt) {
    // A NaN would stick in every timer it is added to and a negative step would run them
    // backwards, so either counts as a frame of no time.
    if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
    // A negative _closing means no countdown is running. While it runs nothing else in the frame
    // does, and _finish_quit is called on the frame that takes it below zero.
    if (_closing >= 0.0) {
        _closing -= dt;
        if (_closing < 0.0) _finish_quit();
        return;
    }
    if (quitting) return;
    // Ducking: the career garage plays quietly under the menu.
    const bool quiet = career && !trial && (garage || _profile_active);
    const double goal = quiet ? DUCK_DB : 0.0;
    // The offset moves towards the goal by at most 75 * dt, about 1.2 dB in a 16 ms frame. The
    // same step goes to _duck_db and to the bus, so the bus keeps its own base volume and
    // returning to 0 undoes the ducking exactly.
    const double step = std::clamp(goal - _duck_db, -DUCK_RATE * dt, DUCK_RATE * dt);
    if (step != 0.0) {
        _duck_db += step;
        if (_mixer) _mixer->bus(engine::Mixer::MASTER).volume_db += float(step);
    }

    age += dt;
    // Cleared ahead of _network, so the sample taken below gets the count of this frame alone.
    _received = 0;
    if (account) account->poll();
    if (updater) updater->poll();
    if (account_form) account_form->frame();
    _network(dt);
    // A career without its connection ends the frame here, so neither the HUD record nor the stage
    // is touched.
    if (career && !link.online()) return;
    if (career && _foreground) {
        const int64_t now_ms = int64_t(engine::Loop::clock() * 1000.0);
        // An empty vector means there is nothing to send. A report that finds the socket not open
        // is dropped, not kept for later.
        const std::vector<uint8_t> report =
            frame_stats.sample(now_ms, _vuda_live && feed && feed->running && !garage, _received, has_state ? &state : nullptr);
        if (!report.empty() && ws && ws->state() == net::LinkState::open) ws->send_binary(report);
    }
    // When the range takes the frame, the HUD step and the normal stage draw below are skipped.
    if (_range_frame(dt)) return;
    if (!has_state) return;
    // On the web the stage stays hidden until a state has arrived. Setting visible here closes the
    // branch for the frames that follow.
    if (tags.web && !stage.visible) {
        stage.visible = true;
        engine::page::stage(engine::page::Stage::world);
        stage.prepare_combat_effects();
        link.world_frame_shown();
        _first_frame_due = true;
    }
    banner_visible = false;
    // Counts drawn frames on foot and stops at 5, the value of SETTLE_FRAMES in the input code.
    // With a lower stop, _send_input and fixed_step would hold the player back for good.
    if (drop && airborne_frames < 5) ++airborne_frames;
    // Everything below indexes state.cars with this id, _preview_state included, so an id outside
    // the list ends the frame.
    if (state.id < 0 || size_t(state.id) >= state.cars.size()) return;
    const net::wire::CarView c = state.cars[size_t(state.id)];
    // This has to come before the draw: through _build_view it reaches _task_hint, which sets the
    // target_id that draw_state takes.
    _hud(c, dt);

    if (career) {
        if (hud.chase_zoom != stage.chase_zoom) {
            stage.chase_zoom = std::clamp(hud.chase_zoom, -1.0, 1.0);
            _save_zoom_in = ZOOM_SAVE_DELAY;
        } else if (_save_zoom_in > 0.0) {
            _save_zoom_in -= dt;
            if (_save_zoom_in <= 0.0) _save_options();
        }
    }
    stage.inspect_cabin = garage && hud.cabin;
    // Career play that is not live is drawn without prediction, otherwise the age of the state is
    // used up to the cap.
    prediction = career && !_vuda_live ? 0.0 : std::min(age, MAX_PREDICTION);
    stage.draw_state(_preview_state(c), std::min(dt, MAX_STAGE_DT), garage, prediction, target_id);
    volley.minimal = stage.minimal_render();
    volley.sync(state, dt, garage, sound, stage.camera, quiet);
    // The career's spoken route hints, only while the frame state is fresh.
    if (career && feed && !drop && !garage && sound && voices && age < 0.3) {
        const std::vector<sim::Site> none;
        audio::Navigator::update(c, state.houses ? *state.houses : none, stage.camera, *feed, volley._reactions(), true,
                                 state.profile.coins, _host.window_size());
    }
    // _hud leaves this request when a seat's loadout rises in the garage. It is taken once, after
    // the volley has synced with the new state, and -1 marks it as done.
    if (preview_tier >= 0) {
        volley.preview(preview_tier, preview_module, c.kind, preview_seat);
        preview_tier = -1;
    }
    if (_capture_step >= 0 && !_capture_due) {
        _capture_wait -= dt;
        if (_capture_wait <= 0.0) _capture_due = true;
    }
}

// Compares the car record with the last_* fields of the previous frame and turns the differences
// into toasts and sounds. Negative counters and empty vectors mean there is nothing to compare
// with yet, so the first record does not announce its coins, crew or levels. Every comparison must
// stay above step 10, which overwrites that memory.
void Client::_hud(const net::wire::CarView& c, double dt) {
    // Another vehicle brings its own mask, levels and crew. Without this test a switch would be
    // reported as repairs or upgrades.
    const bool same_kind = c.kind == last_kind;
    const int64_t coins = state.profile.coins;

    // 1. Damage silver.
    silver_time -= dt;
    // Gains that follow each other within 0.6 s add up, because the timer starts at 1.3 and must
    // still be above 0.7. A gain of 3 and then 2 after 0.4 s shows 5, while after 0.8 s it shows
    // 2.
    if (last_damage_silver >= 0 && c.damage_silver > last_damage_silver && !garage) {
        const int gain = c.damage_silver - last_damage_silver;
        silver_delta = gain + (silver_time > 0.7 ? silver_delta : 0);
        silver_time = 1.3;
    } else if (last_damage_silver >= 0 && c.damage_silver < last_damage_silver) {
        silver_time = 0.0;
    }
    // 2. Core state.
    if (!garage) {
        if (same_kind && c.core == 3 && last_core != 3) _toast("Машина разбита  ·  Эвакуация", 2.3);
        else if (last_core == 3 && c.core == 2 && c.rebuilding) _toast("Свободный участок  ·  Собираем колёса", 2.2);
        else if (last_core == 1 && c.core == 0 && last_damage != 0 && c.mask == 0)
            _toast("Снова в строю  ·  Можно ехать", 1.5);
    }
    // 3. A rival's part came off.
    feedback_cooldown -= dt;
    // The least urgent message: it waits for the cooldown and never replaces a toast still on
    // screen. Step 10 stores the new confirm value either way, so a message held back here is
    // dropped, not shown late.
    if (last_confirm >= 0 && c.confirm != last_confirm && feedback_cooldown <= 0.0 && ttl <= 0.0 && !garage) {
        std::string text;
        switch (c.confirm_pod) {
            case 1: text = "У соперника выбита левая установка"; break;
            case 2: text = "У соперника выбита правая установка"; break;
            case 3: text = "У соперника выбита турель"; break;
            default: text = c.confirm_part < 4 ? "У соперника сорвало колесо" : "У соперника сорвало панель";
        }
        _toast(text, 0.95);
        feedback_cooldown = 2.2;
    }
    // 4. Coins.
    if (last_coins >= 0 && coins > last_coins) {
        const int64_t gain = coins - last_coins;
        if (gain >= 25) _toast(with_number("Задание   +%lld серебра", gain), 2.0);
        else if (gain >= 12) _toast(with_number("+%lld серебра", gain), 1.3);
        if (gain >= 2) _play("star");
    }
    // 5. Road awards.
    if (last_coins >= 0 && !garage && !c.walk) {
        // When a record and an award fall in the same frame, the record gives the title and the
        // two payments are summed. This toast replaces the coin toast of step 4, and the cooldown
        // keeps step 3 quiet for as long as it shows.
        const bool record = last_records >= 0 && c.records != last_records;
        const bool award = last_road_awards >= 0 && c.road_awards != last_road_awards;
        if (record || award) {
            std::string text = record ? "Личный рекорд!" : "Ещё 30 секунд!";
            if (test_drive) text += "  ·  Тест-драйв";
            else
                text += with_number("  +%lld серебра",
                                    (record ? sim::road_run::RECORD : 0) + (award ? c.road_pay : 0));
            _toast(text, 2.65);
            feedback_cooldown = 2.65;
        }
    }
    // 6. A part repaired.
    if (same_kind && (last_damage & ~c.mask) != 0) _play("fix");
    // 7. Roof pod.
    if (same_kind && c.pod_damage != last_pod_damage && !garage && c.core != 3) {
        if ((c.pod_damage & ~last_pod_damage) != 0) {
            _play("smash");
            const char* text = c.kind == sim::kinds::TINY ? "Турель повреждена"
                               : c.pod_damage == 1 ? "Левая установка повреждена"
                               : c.pod_damage == 2 ? "Правая установка повреждена"
                                                   : "Обе установки повреждены";
            _toast(text, 1.45);
        } else if (c.pod_damage == 0) {
            _play("fix");
            _toast(c.kind == sim::kinds::TINY ? "Турель восстановлена" : "Обе установки в строю", 1.3);
        }
    }
    // 8. Jumps and boosts.
    if (last_height <= 0.05 && c.z > 0.05) _play("jump");
    const bool boosting = c.boost > 0.0;
    if (boosting && !last_boost) _play("boost");
    // 9. Crew, upgrades, ranks and weapons.
    const int capacity = sim::seats::capacity(c.kind);
    if (same_kind) {
        // crew leaves out the driver, hence the + 1: a crew of 1 in a vehicle for three reads "2
        // из 3".
        if (last_crew >= 0 && c.crew > last_crew)
            _toast("Чувак в машине  ·  " + std::to_string(c.crew + 1) + " из " + std::to_string(capacity), 2.0);
        if (!last_levels.empty() && to_vector(c.levels) != last_levels) _toast("Улучшение установлено", 2.0);
        // Seats are compared only while the crew is unchanged, otherwise a newcomer's skills and
        // loadout would replace the crew toast above.
        if (c.crew == last_crew) {
            for (int seat = 0; seat <= c.crew && seat < 4; ++seat) {
                const size_t s = size_t(seat);
                // The size test rules out the empty memory before the first record, which would be
                // indexed out of range.
                if (last_skills.size() == 4 && c.skills[s] > last_skills[s])
                    _toast(std::string(HudPort::SEATS[s]) + "   ·   " +
                               std::string(HudPort::SKILLS[size_t(std::clamp(c.skills[s], 0, 3))]),
                           2.0);
                if (last_loadout.size() == 4 && c.loadout[s] > last_loadout[s]) {
                    _toast(std::string(HudPort::SEATS[s]) + "   ·   " + sim::modules::title(c.kind, seat, c.loadout[s]),
                           2.0);
                    // Asks for a demonstration of the new module; frame() plays it later in this
                    // same frame.
                    if (garage && sound) {
                        preview_tier = c.loadout[s];
                        preview_seat = seat;
                        preview_module = sim::modules::type_for(c.kind, seat, c.loadout[s]);
                    }
                }
            }
        }
    }
    // 10. The memory of this frame.
    last_kind = c.kind;
    last_coins = coins;
    last_levels = to_vector(c.levels);
    last_crew = c.crew;
    last_loadout = to_vector(c.loadout);
    last_skills = to_vector(c.skills);
    last_confirm = c.confirm;
    last_damage_silver = c.damage_silver;
    last_core = c.core;
    last_damage = c.mask;
    last_pod_damage = c.pod_damage;
    last_height = c.z;
    last_boost = boosting;
    last_road_awards = c.road_awards;
    last_records = c.records;
    // 11. The engine loop follows the car.
    if (_own) _own->follow(c.v, garage, drop, sound, dt);
    // 12. and 16. The task hint and the view record.
    _build_view(c);
    // 13. The door marker on foot.
    stage.door_position = drop && view.inside.empty() ? view.target_xz : std::nullopt;
    // 14. The world scan.
    if (_scan_world) {
        // The flag is taken once per request. _build_view sets world_xz on every path, so the
        // dereference below always finds a value.
        _scan_world = false;
        _site_events(*view.world_xz);
        int humans = 0;
        for (const net::wire::CarView& car : state.cars) humans += car.bot ? 0 : 1;
        // In a career the number of connected drivers is preferred when it is positive, otherwise
        // the cars that are not bots are counted. The view was built before this scan, so its
        // count is corrected here as well.
        _humans = career && _connected_drivers > 0 ? _connected_drivers : humans;
        view.humans = _humans;
    }
    // 15. The toast runs down.
    ttl -= dt;
    // _build_view starts from an empty record each frame, so the toast has to be put in again for
    // as long as it lives.
    if (ttl > 0.0) view.toast = notice;
    hud.update_view(view);
}

// Fills a new HudView and moves it into view at the end, so no hint, target or bearing survives
// from the previous frame. What is not set here or in _task_hint keeps its default.
void Client::_build_view(const net::wire::CarView& c) {
    HudView v;
    v.garage = garage;
    v.quality = quality;
    v.quality_level = stage.quality_level();
    v.mobile_rescue = stage.mobile_rescue();
    v.render_scale = int(std::lround(stage.render_scale() * 100.0));
    v.render_fps = stage.render_fps();
    v.online = link.online();
    v.room = room_id;
    v.humans = _humans;
    v.bots = _bot_count;
    v.max_frame_ms = int(frame_stats.max_frame_ms);
    v.max_world_ms = int(frame_stats.max_world_ms);
    v.minimal_render = stage.minimal_render();
    v.career = career;
    v.trial = trial;
    v.works = trial_mode == "works";
    v.bucket = trial_mode == "bucket";
    v.squad = trial_mode == "squad";
    v.laser = trial_mode == "laser";
    v.test_drive = test_drive;
    v.stunt = !stunt.empty();
    v.voices = voices;
    // With a local world the workshop figures are computed from the car record; without one the
    // values carried in the record are used. The repair times below follow the same rule.
    v.dent_mask = world ? sim::workshop::dents(c) : c.dent_mask;
    v.stunt_target = stunt;
    v.stunt_peak = stunt_peak;
    int pod = 0;
    if (!c.walk)
        for (int seat = 1; seat <= c.crew && seat < 4; ++seat) {
            const int code = sim::modules::type_for(c.kind, seat, c.loadout[size_t(seat)]);
            if (code == sim::modules::TURRET || code == sim::modules::ROCKET) pod = code;
        }
    v.pod_code = pod;
    v.pod_damage = c.pod_damage;
    v.pod_active = c.pod_active;
    v.pod_repair = c.pod_repair;
    v.first_person = sight().first_person;
    v.aiming = sight().aiming;
    v.rpg = c.trooper;
    v.rocket_wait = c.rocket_wait;
    v.vest = c.vest;
    v.tubes = c.tubes;
    v.rocket_reload = sim::paratrooper::DELAY[size_t(std::clamp(c.skills[3], 0, 3))];
    v.captured = captured;
    // On foot, fire mode 1 is always ready and mode 0 waits until rocket_wait has run out. In a
    // car the first wound value must not exceed 3.5.
    v.can_fire = drop ? (fire_mode == 1 || c.rocket_wait <= 0.0) : c.wounds[0] <= 3.5;
    const sim::Vec2 size = _host.window_size();
    v.crosshair = {size.x / 2, size.y / 2};
    v.loadout = c.loadout;
    v.skills = c.skills;
    v.crew = c.crew;
    v.capacity = sim::seats::capacity(c.kind);
    v.wounds = c.wounds;
    v.ejected = c.ejected;
    v.core = c.core;
    v.silver_delta = silver_time > 0.0 ? silver_delta : 0;
    v.repair_total = world ? sim::workshop::total_seconds(c) : c.repair_total;
    v.altitude = c.z;
    v.out = c.out;
    v.sound = sound;
    v.coins = state.profile.coins;
    v.kind = c.kind;
    v.title = vehicle_title(c.kind);
    v.slot = state.profile.slot;
    v.starter_id = world && local_profile ? local_profile->data.selected : state.profile.starter;
    v.starter = vehicle_title(v.starter_id);
    v.levels = c.levels;
    v.prices = net::Profile::prices(c.levels, c.kind);
    v.repair = world ? sim::workshop::seconds(c) : c.repair_seconds;
    v.repair_wait = c.repair_wait;
    v.service = c.service;
    v.repair_part = c.repair_part;
    // One bit per mission. With paid_lap 5 (binary 101) mission 2 is paid and mission 1 is not.
    // The bound of 31 keeps the shift within the width of an int.
    v.job_paid = c.mission >= 0 && c.mission < 31 && (c.paid_lap >> c.mission & 1) != 0;
    v.series = c.road_ticks / double(sim::TICK_RATE);
    v.best = c.road_best / double(sim::TICK_RATE);
    v.v = c.v;
    v.mission = c.mission;
    v.progress = c.progress;
    v.active = c.road_ticks > 0 && c.off_ticks == 0;
    const int impact = career && feed ? feed->impact : 0;
    // Both values are in ticks: what is left of the off-road allowance and the feed's impact
    // pause. The longer one is shown, in seconds.
    v.grace = std::max(sim::road_run::GRACE - c.off_ticks, impact) / double(sim::TICK_RATE);
    v.impact_pause = career && impact > 0;
    v.bonus = sim::road_run::bonus(c);
    v.terrain = std::fabs(c.x) <= 8.2 || sim::Map::paved(c.pos) ? "Асфальт" : "Трава";
    v.walk = drop && !garage;
    if (!drop) v.car_xz = c.pos;
    v.mode = fire_mode;
    v.world_xz = drop ? c.foot : c.pos;
    v.heading = drop ? sight().yaw : c.yaw;
    // The HUD keeps the record past this frame: the site list (which the offline room changes in
    // place) is copied, and only while a building task is driven, when the minimap marks sites.
    if (state.houses && !v.walk && (v.mission == 2 || v.mission == 3))
        v.lots = std::make_shared<const std::vector<sim::Site>>(*state.houses);
    v.others.reserve(state.cars.size());
    for (const net::wire::CarView& car : state.cars) v.others.push_back(ui::OtherCar::of(car));
    v.mask = c.mask;
    _task_hint(c, v);
    view = std::move(v);
}

// Chooses the target, hint and bearing in layers, each overriding the one before: the mission's
// target, then work under way, then the edge of the valley. target_id outlives the frame so that
// the current target can be favoured, which stops the marker from flickering between two similar
// sites.
void Client::_task_hint(const net::wire::CarView& c, HudView& v) {
    // A target chosen for one mission must not get the current-target discount in another.
    if (c.mission != last_mission) target_id = -1;
    last_mission = c.mission;
    const std::vector<sim::Site> no_sites;
    const std::vector<sim::Site>& sites = state.houses ? *state.houses : no_sites;
    std::optional<sim::Vec2> point;
    if (drop) {
        _foot_hint(c, v, sites);
        return;
    }
    const sim::Vec2 f = forward(c.yaw);
    // Stunt scenes.
    if (stunt == "pinch") {
        // For this stunt the peak is a speed in km/h, so 10 m/s gives 36. For the other stunts the
        // same field holds a height.
        stunt_peak = std::max(stunt_peak, std::fabs(c.v) * 3.6);
        // The flag stays set after the other car has been rebuilt, so the stunt still counts as
        // done.
        if (state.cars.size() > 1 && (state.cars[1].core == 3 || state.cars[1].rebuilding)) pressed_flat = true;
        v.roof_open = pressed_flat;
    } else if (!stunt.empty()) {
        stunt_peak = std::max(stunt_peak, c.z);
        for (const sim::stunts::RampSite& r : sim::stunts::ROUTES)
            if (r.name == stunt && r.id >= 0 && size_t(r.id) < sites.size())
                v.roof_open = sites[size_t(r.id)].roof_lost || !sites[size_t(r.id)].built;
    }
    // _build_view copied the peak before it was raised here, so it is written again.
    v.stunt_peak = stunt_peak;
    if (c.mission == 0 && !stunt.empty()) {
        if (v.roof_open) v.hint = "Ещё раз  ·  «Повтор» или R";
        else if (stunt == "pinch") v.hint = "Держи газ  ·  Толкай до стены";
        else if (c.z > 0.15) v.hint = "В полёте!";
        else if (stunt_peak > 2.0) v.hint = "Попробуй ещё раз";
        else v.hint = "Разгон  ·  держи газ";
    } else if (c.mission == 1) {
        double best = 1e18;
        for (int slot : {42, 43}) {
            // Slots missing from the list are passed over, and so are damaged ones, so the search
            // can end without a point.
            if (size_t(slot) >= state.cars.size() || state.cars[size_t(slot)].mask != 0) continue;
            const sim::Vec2 p = state.cars[size_t(slot)].pos;
            double cost = dist(c.pos, p);
            // A target behind the car counts double: one 50 m behind costs 100 and loses to one 90
            // m ahead. The hint still shows the true distance.
            if (f.x * (p.x - c.pos.x) + f.y * (p.y - c.pos.y) <= 0) cost *= 2.0;
            if (cost < best) {
                best = cost;
                point = p;
            }
        }
        v.hint = point ? with_number("Самолёт  ·  %lld м", std::llround(dist(c.pos, *point))) : "Ищем самолёт";
    } else if (c.mission == 4) {
        target_id = -1;
        double best = 1e18;
        const std::vector<Track::Star> no_stars;
        const std::vector<Track::Star>& stars = stage.road ? stage.road->stars : no_stars;
        // Taken stars are bits of c.stars, so the search stops at 31 to keep the shift valid.
        for (size_t j = 0; j < stars.size() && j < 31; ++j) {
            if ((c.stars >> j & 1) != 0) continue;
            const sim::Vec2 p = sim::Map::at(stars[j].d, stars[j].x);
            double cost = dist(c.pos, p);
            // A star more than 1 m behind costs 32 m extra. At 10 m behind it costs 42 and loses
            // to one 40 m ahead.
            if (f.x * (p.x - c.pos.x) + f.y * (p.y - c.pos.y) < -1.0) cost += 32.0;
            if (cost < best) {
                best = cost;
                point = p;
            }
        }
        v.hint = point ? with_number("Звезда  ·  %lld м", std::llround(dist(c.pos, *point)))
                       : "Звёзды вернутся после езды по трассе";
    } else if (c.mission == 5) {
        double best = 1e18;
        int pick = -1;
        // The site list holds the buildings first. This search begins after them, the building
        // search further down ends there.
        for (size_t i = size_t(std::max(0, sim::Map::buildings)); i < sites.size(); ++i) {
            const sim::Site& s = sites[i];
            if (!s.built || s.grace > 0.0) continue;
            const double d = dist(c.pos, s.pos);
            const double cosine = d > 1e-9 ? (f.x * (s.pos.x - c.pos.x) + f.y * (s.pos.y - c.pos.y)) / d : 1.0;
            // The surcharge grows with the angle: nothing straight ahead, 22 m at a right angle,
            // 44 m directly behind.
            double cost = d + (1.0 - cosine) * 22.0;
            // The current target keeps an advantage: at a cost of 25 it counts as 20, so a rival
            // has to be clearly better to take over.
            if (int(i) == target_id) cost *= 0.8;
            if (cost < best) {
                best = cost;
                pick = int(i);
            }
        }
        target_id = pick;
        if (pick >= 0) {
            point = sites[size_t(pick)].pos;
            v.hint = with_number("Дерево  ·  %lld м", std::llround(dist(c.pos, *point)));
        } else {
            v.hint = "Деревья восстанавливаются";
        }
    } else if (c.mission == 2 || c.mission == 3) {
        const bool demolish = c.mission == 3;
        double best = 1e18;
        int pick = -1;
        for (size_t i = 0; i < sites.size() && int(i) < sim::Map::buildings; ++i) {
            const sim::Site& s = sites[i];
            // Demolition needs a standing building whose grace has run out; repair takes any
            // building that is not intact.
            if (demolish ? (!s.built || s.grace > 0.0) : sim::section::intact(s)) continue;
            const double d = dist(c.pos, s.pos);
            double score = d;
            // Within 6 m of the building's radius the facing no longer matters, so turning beside
            // a wall does not lose the target. Further away, up to about 37 degrees off course is
            // free, a right angle adds 36.8 and straight behind 82.8.
            if (d > s.radius + 6.0) {
                const double facing = d > 1e-9 ? (f.x * (s.pos.x - c.pos.x) + f.y * (s.pos.y - c.pos.y)) / d : 1.0;
                score += std::max(0.0, 0.8 - facing) * 46.0;
            }
            if (int(i) == target_id) score *= 0.62;
            if (score < best) {
                best = score;
                pick = int(i);
            }
        }
        target_id = pick;
        if (pick >= 0) {
            const sim::Site& s = sites[size_t(pick)];
            point = s.pos;
            // Measured from the building's radius, not its centre. It can be negative close in,
            // which is why the hint below cuts it off at zero.
            const double d = dist(c.pos, s.pos) - s.radius;
            if (d <= 8.0) {
                if (!demolish) v.hint = d <= 6.0 ? "Остановись для ремонта" : "Подъедь ближе";
                else v.hint = c.kind == sim::kinds::EXCAVATOR ? "Упрись и держи газ" : "Ударь с разгона";
            } else {
                v.hint = std::string(sim::Map::label(s.kind)) + with_number("  ·  %lld м", std::max(0LL, std::llround(d)));
                const int lost = sim::section::supports_lost(s.sections);
                // Eight supports in all: with three lost the hint ends in 5/8.
                if (s.built && lost > 0) v.hint += with_number("  ·  %lld/8", 8 - lost);
            }
        } else {
            v.hint = demolish ? "Сначала восстанови здание" : "Все целы · снеси постройку";
        }
    }
    // Work under way.
    if (c.build >= 0 && size_t(c.build) < sites.size()) {
        v.build = sites[size_t(c.build)].progress;
        v.hint = "Ремонт  ·  стой на месте";
        point.reset();
        target_id = c.build;
    } else if (c.push_time > 0.0) {
        // Scaled to a share of 1.2 s: a push of 0.6 s shows half.
        v.build = c.push_time / 1.2;
        v.hint = "Снос  ·  держи газ";
        point.reset();
        target_id = c.push;
    } else if (c.mission == 0 || c.mission == 1) {
        target_id = -1;
    }
    if (point) {
        v.target_xz = point;
        v.bearing = bearing_to(f, c.pos, *point);
    }
    // Beyond 193 from the origin the bearing turns to the centre, whatever target was chosen
    // above.
    if (std::hypot(c.pos.x, c.pos.y) > 193.0) {
        v.hint = "Край долины  ·  развернись";
        v.bearing = bearing_to(f, c.pos, {0, 0});
    }
}

// Looks for the building the player stands in, else for the nearest door. Directions follow the
// sight's yaw, not the car's. As in _task_hint later blocks override earlier ones, and the last
// one clears everything while the player is off the ground.
void Client::_foot_hint(const net::wire::CarView& c, HudView& v, const std::vector<sim::Site>& sites) {
    target_id = -1;
    const sim::Vec2 focus = c.foot;
    const sim::Vec2 f = forward(sight().yaw);
    int chosen = -1;
    bool inside = false;
    std::optional<sim::Vec2> door;
    double nearest = 1e18;
    bool any = false;
    for (size_t i = 0; i < sites.size() && int(i) < sim::Map::buildings; ++i) {
        const sim::Site& s = sites[i];
        if (!s.built) continue;
        any = true;
        // Being inside settles the search. The door found for an earlier building is dropped, so
        // neither marker nor bearing is set.
        if (sim::section::inside(s, focus)) {
            chosen = int(i);
            inside = true;
            door.reset();
            v.inside = std::string(sim::Map::label(s.kind));
            break;
        }
        const sim::Vec2 d = sim::section::door(s, focus);
        const double dd = dist(focus, d);
        if (dd < nearest) {
            nearest = dd;
            door = d;
            chosen = int(i);
        }
    }
    if (chosen >= 0) {
        const sim::Site& s = sites[size_t(chosen)];
        if (inside || dist(focus, s.pos) <= s.radius + 6.0) {
            const double y = sim::section::person_y(c);
            const bool two = sim::section::upstairs(s);
            // The 0.05 allows for feet slightly below the upper floor. It also decides which
            // storey's supports are counted for the walls.
            const bool up = two && y >= sim::section::WALL_HEIGHT - 0.05;
            v.walls = 8 - sim::section::supports_lost(up ? s.upper.value_or(0) : s.sections);
            if (inside && two) v.inside = up ? "Второй этаж" : y > 0.05 ? "Лестница" : "Первый этаж";
        }
    }
    // door and chosen are set together in the search, so a door here means that chosen is a valid
    // index.
    if (!inside && door) {
        v.target_xz = door;
        v.bearing = bearing_to(f, focus, *door);
        const sim::Site& s = sites[size_t(chosen)];
        if (sim::section::upstairs(s)) v.hint = with_number("Два этажа  ·  вход %lld м", std::llround(nearest));
        else if (nearest < 1.1) v.hint = "Вход открыт";
        else v.hint = std::string(sim::Map::label(s.kind)) + with_number("  ·  вход %lld м", std::llround(nearest));
    } else if (!any) {
        v.hint = "Все здания разрушены";
    }
    if (std::hypot(focus.x, focus.y) > 196.0) {
        v.hint = "Край долины";
        v.bearing = bearing_to(f, focus, {0, 0});
    }
    // In the air or out, no direction is offered. The 99 lies outside the -pi..pi that bearing_to
    // returns, so it cannot be mistaken for an angle.
    if (c.z > 0.02 || c.out > 0.0) {
        v.bearing = 99.0;
        v.target_xz.reset();
        v.hint.clear();
        v.inside.clear();
        v.walls = -1;
    }
}

// Compares each site with the previous scan and plays or announces what changed near the focus.
void Client::_site_events(sim::Vec2 focus) {
    if (!state.houses) return;
    const std::vector<sim::Site>& sites = *state.houses;
    // A list of another size starts the memory over. The 2 matches neither built nor not built, so
    // the next pass only records and a new map does not sound like mass destruction.
    if (seen_sites.size() != sites.size()) {
        seen_sites.assign(sites.size(), 2);
        seen_sections.assign(sites.size(), 0);
    }
    for (size_t i = 0; i < sites.size(); ++i) {
        const sim::Site& s = sites[i];
        const bool building = int(i) < sim::Map::buildings;
        int word = int(s.sections);
        // Packs the state into one number to compare: sections in the low bits, the lost roof as
        // 256, the upper storey from bit 9 and the blades from bit 17. Sections 3, a lost roof and
        // blade bit 0 give 3 + 256 + 131072 = 131331. Sections and upper must each fit in eight
        // bits to stay apart.
        if (building) word += (s.roof_lost ? 256 : 0) + (int(s.upper.value_or(0)) << 9) + (s.blades.value_or(0) << 17);
        const uint8_t built = s.built ? 1 : 0;
        const double reach = s.kind == "mill" ? 32.0 : 15.0;
        if (seen_sites[i] != 2 && dist(focus, s.pos) <= reach) {
            if (built != seen_sites[i]) {
                _play(built ? "fix" : "smash");
            } else if (building && word != seen_sections[i]) {
                _play(word != 0 ? "smash" : "fix");
                // Shifting the stored word by 17 brings back the earlier blade bits, and comparing
                // the bit counts tells a new loss from a repair.
                const int lost_now = std::popcount(unsigned(s.blades.value_or(0))), lost_before = std::popcount(unsigned(seen_sections[i] >> 17));
                if (trial_mode == "mill" && lost_now > lost_before)
                    _toast(with_number("Лопасть отлетела  ·  Осталось %lld из 4", 4 - lost_now), 1.6);
                // The old 256 bit must be clear, so the message comes when the roof goes and not
                // on each later change.
                if ((stunt == "house" || stunt == "mill") && s.roof_lost && !(seen_sections[i] & 256))
                    _toast("Верх снесён  ·  Ещё раз? Нажми «Повтор».", 3.0);
            }
        }
        // Updated for distant sites too, so something that changed far away makes no noise when
        // the player arrives later.
        seen_sites[i] = built;
        seen_sections[i] = word;
    }
}

// Returns the live state, or while the garage catalogue is open a copy in which the own car is
// replaced by the vehicle on show. The live state is not altered, so _hud never sees the preview
// as a change. The returned copy is overwritten by the next preview.
net::wire::FrameState& Client::_preview_state(const net::wire::CarView& c) {
    if (!garage || !hud.catalogue_open()) return state;
    net::wire::CarView car = c;
    car.kind = hud.catalogue_id();
    const int capacity = sim::seats::capacity(car.kind);
    if (hud.show_tuned) {
        // A kind without seats (an aircraft) shows stock.
        car.crew = std::max(0, capacity - 1);
        car.levels = {3, 3, 3, std::max(0, sim::seats::limit(car.kind, 0))};
        // Each manned seat gets its highest tier, seats beyond the crew get 0.
        for (int seat = 0; seat < 4; ++seat)
            car.loadout[size_t(seat)] = seat <= car.crew ? std::max(0, sim::seats::limit(car.kind, seat)) : 0;
    } else if (car.kind != c.kind) {
        car.crew = 0;
        car.levels = {};
        car.loadout = {};
        if (career) hud.fit_preview(car);
    }
    VehicleActors::make_whole(car);
    car.park = false;
    _preview = state;
    _preview.cars[size_t(state.id)] = car;
    _preview.showroom = true;
    return _preview;
}

// Parses four or five comma-separated numbers: shooter, seat, target, tier and an optional value
// up to 3. Any fault rejects the whole text: "1,,2,0" fails at the empty part and "1,2,3" for
// having too few numbers.
std::optional<std::vector<int>> Client::demo_values(std::string_view text) {
    std::vector<int> values;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string_view part = text.substr(start, comma == std::string_view::npos ? text.size() - start : comma - start);
        // Two digits at most keep each number within 0..99. It can neither overflow nor be
        // negative, so the checks below test upper bounds only.
        if (part.empty() || part.size() > 2) return std::nullopt;
        int n = 0;
        for (const char ch : part) {
            if (ch < '0' || ch > '9') return std::nullopt;
            n = n * 10 + (ch - '0');
        }
        values.push_back(n);
        if (values.size() > 5) return std::nullopt;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (values.size() < 4) return std::nullopt;
    auto model = [](int kind) {
        const auto& models = sim::RangeTrial::MODELS;
        return std::find(models.begin(), models.end(), kind) != models.end();
    };
    const int shooter = values[0], seat = values[1], target = values[2], tier = values[3];
    if (!model(shooter) || !model(target)) return std::nullopt;
    if (seat >= sim::seats::capacity(shooter)) return std::nullopt;
    if (tier > sim::seats::limit(shooter, seat)) return std::nullopt;
    if (values.size() == 5 && values[4] > 3) return std::nullopt;
    return values;
}

// Text that does not parse changes nothing: the garage is entered only once the values are valid.
void Client::_show_demo(std::string_view text) {
    if (drop || !has_state || range_open()) return;
    const std::optional<std::vector<int>> values = demo_values(text);
    if (!values) return;
    garage = true;
    _open_range(*values);
}

void Client::_first_frame() {
    const double startup = engine::page::finish();
    // Zero means there is no startup time to report. Otherwise the figures stay up until 6.5 s
    // from now, in milliseconds of the loop clock.
    if (startup != 0.0) {
        hud.startup_ms = int64_t(startup);
        hud.download_ms = int64_t(engine::page::loaded());
        hud.startup_until = int64_t(engine::Loop::clock() * 1000.0) + 6500;
    }
    if (drop || test_drive || career) return;
    if (const std::optional<std::string> demo = engine::page::param(engine::page::Param::demo); demo && !demo->empty())
        _show_demo(*demo);
}
