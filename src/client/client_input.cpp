// The player's controls as input records and packets, the fixed step and the action ops.
#include <algorithm>
#include <array>

#include "client.h"
#include "engine/core/loop.h"
#include "engine/audio/mixer.h"
#include "sim/clock.h"
#include "sim/loaner.h"
#include "stage/view.h"

namespace {

constexpr double STEP = sim::TICK;
// The on-foot player waits this many drawn frames after connecting or switching.
constexpr int SETTLE_FRAMES = 5;
// An unchanged packet goes out again after this many steps.
constexpr int RESEND_STEPS = 6;
// Practice saves the local profile every this many steps.
constexpr int SAVE_STEPS = 90;

bool one_of(const std::string& op, std::initializer_list<const char*> ops) {
    for (const char* o : ops)
        if (op == o) return true;
    return false;
}

}  // namespace

// Builds the input from the HUD's controls and the current mode. It also writes the aiming flag
// into the sight, so calling it is not free of effects.
sim::Input Client::_controls() {
    HudControls h = hud.controls();
    // Only the HUD's controls are emptied. The parked and on-foot flags below still go out as they
    // are.
    if (_profile_active) h = {};  // the account dialog holds every control
    sim::Input in;
    in.steer = std::clamp(h.steer, -1, 1);
    in.gas = h.gas;
    in.brake = h.brake;
    in.jump = h.jump;
    in.reset = h.reset;
    in.fire = drop && h.fire;
    in.park = garage;
    in.walk = drop;
    in.mode = drop ? fire_mode : 0;
    in.manual = drop;
    // 99 is no real angle and fills the field while driving.
    in.aim = drop ? sight().yaw : 99.0;
    in.pitch = drop ? sight().pitch : 0.0;
    sight().aiming = h.aiming;
    return in;
}

// force skips the test for an unchanged packet, but not the settling frames or the need for an
// open socket.
void Client::_send_input(bool force) {
    if (drop && airborne_frames < SETTLE_FRAMES) return;
    if (!ws || ws->state() != net::LinkState::open) return;
    const std::vector<uint8_t> packet = net::wire::input_packet(_controls());
    if (!force && frame_count - _input_frame < RESEND_STEPS && packet == _previous_input) return;
    // Remembered only when the socket took the packet, so a failed send is tried again on the next
    // step.
    if (ws->send_binary(packet)) {
        _previous_input = packet;
        _input_frame = frame_count;
    }
}

// Without a local world the step only sends input. With one it advances the simulation and ends in
// _sync. Hunt scenes are handled first and never reach the test drive or profile code below.
void Client::fixed_step() {
    ++frame_count;
    if (quitting) return;
    if (!world) {
        _send_input();
        return;
    }
    sim::Input cmd = _controls();
    sim::Car& me = world->cars[0];
    if (experiment >= 0) {
        // Acts on the press, not the hold, so a held reset restarts once. It is then removed from
        // the command, and the simulation does not react to it as well.
        const bool fresh = cmd.reset && !stunt_reset;
        stunt_reset = cmd.reset;
        cmd.reset = false;
        if (fresh && experiment != 4) {
            _start_hunt(experiment);
            return;
        }
        // The cast relies on world being a HuntDrive whenever experiment is 0 or more.
        static_cast<sim::HuntDrive&>(*world).advance(STEP, cmd);
        if (local_profile) local_profile->data.coins = world->cars[0].earned;
        _sync();
        return;
    }
    if (test_drive && !stunt.empty()) {
        const bool fresh = cmd.reset && !stunt_reset && !garage;
        stunt_reset = cmd.reset;
        cmd.reset = false;
        if (fresh) {
            _new_test_drive();
            _sync();
            return;
        }
    }
    // The scene waits for the first gas outside the garage, and clearing the flag lets it start
    // once.
    if (test_drive && waiting_pair && cmd.gas && !garage) {
        waiting_pair = false;
        sim::loaner::start_pair(*world);
    }
    if (test_drive && waiting_damage && cmd.gas && !garage) {
        waiting_damage = false;
        sim::loaner::damage_demo(me);
        _toast("Проверка ремонта  ·  Остановись для ускорения", 2.5);
    }
    // The local world stands still on foot until enough frames have been drawn, just as
    // _send_input holds back online.
    if (drop && airborne_frames < SETTLE_FRAMES) return;
    sim::Inputs inputs;
    inputs[0] = cmd;
    world->step(STEP, inputs);
    sim::Car& after = world->cars[0];
    if (test_drive) {
        if (after.completed > previous_jobs) {
            _toast("Задание выполнено  ·  Тест-драйв", 2.0);
            _play("star");
        }
        // Never lowered, so a count that drops and climbs back does not announce the same job
        // twice.
        previous_jobs = std::max(previous_jobs, after.completed);
        // A test drive keeps only the best road time; the crediting below is for normal practice.
        if (local_profile) local_profile->data.road_best = after.road_best;
    } else if (local_profile) {
        local_profile->credit(after);
        if (frame_count % SAVE_STEPS == 0) local_profile->save();
    }
    _sync();
}

// Sends the command to the server when online, else applies it to the local profile. Outside the
// garage it does nothing.
void Client::_garage_command(const std::string& op, int index) {
    if (!garage) return;
    const bool online = ws && ws->state() == net::LinkState::open && link.online();
    if (online) {
        int rank = 0;
        if (op == "train") {
            if (index < 0 || index > 3 || !has_state) return;
            if (state.id < 0 || size_t(state.id) >= state.cars.size()) return;
            // Training sends the seat's present skill along; other commands send 0.
            rank = state.cars[size_t(state.id)].skills[size_t(index)];
        }
        // The server reads each value as one byte; anything else is not a command of ours.
        if (index < 0 || index > 255) return;
        const auto& names = net::Profile::COMMANDS;
        const auto at = std::find(names.begin(), names.end(), op);
        // The position in COMMANDS is the byte on the wire. Unknown names and the entry at
        // position 0 are refused.
        if (at == names.end() || at == names.begin()) return;
        // Sent ahead of the command so that the input with the parked flag goes out first.
        _send_input(true);
        const std::array<uint8_t, 3> bytes{uint8_t(at - names.begin()), uint8_t(index), uint8_t(std::clamp(rank, 0, 3))};
        ws->send_binary(bytes);
    } else if (local_profile && world) {
        // The car is set up again only when the profile accepted the command.
        if (local_profile->command(op, index, !test_drive)) world->configure(0, local_profile->spec(drop));
    }
    if (!((op == "gear" || op == "buy") && index == 3)) _play("change");
}

// Runs an operation from the HUD by name. The filters come first, for hunt scenes, test drives and
// play on foot, so an operation that reaches the chain below is allowed in the present mode.
void Client::_action(const std::string& op, int index) {
    if (quitting || range_open()) return;
    if (op == "account") {
        if (account_form && link.online() && !_profile_active) _account_show();
        return;
    }
    if (op == "deploy" || op == "return_car") {
        const bool open = ws && ws->state() == net::LinkState::open;
        // Both operations need the link online, the HUD's permission and an open socket, otherwise
        // they are ignored.
        if (!link.online() || !hud.can_deploy || !open) return;
        if (op == "deploy" && garage && !drop) {
            _send_input(true);
            ws->send_binary(net::wire::request_drop);
        } else if (op == "return_car" && drop) {
            ws->send_binary(net::wire::request_car);
        }
        return;
    }
    if (op == "apk_update") {
        if (updater) hud.download_feedback(updater->download(index) == net::AndroidUpdate::Opened::OK);
        return;
    }
    if (experiment >= 0) {
        if (op == "scene") {
            // The modulo returns to scene 0 after the last one.
            _start_hunt((experiment + 1) % sim::HuntDrive::SCENES);
            return;
        }
        if (!one_of(op, {"sound", "quality", "voices", "quit"})) return;
    }
    if (test_drive && !one_of(op, {"back_to_fleet", "toggle", "quit", "quality", "sound", "mission", "voices"}))
        return;
    if (drop && one_of(op, {"toggle", "equip", "mission", "buy", "hire", "gear", "train", "select", "range"})) return;

    if (op == "back_to_fleet") {
        if (test_drive) _quit();
    } else if (op == "range") {
        _open_range();
    } else if (op == "toggle") {
        garage = !garage;
        _play("change");
        // Forced, because the parked flag has just changed and should not wait for the next step.
        _send_input(true);
    } else if (op == "camera") {
        if (drop) {
            sight().first_person = !sight().first_person;
            _play("change");
        }
    } else if (op == "capture") {
        if (drop && _host.capture_mouse) {
            // captured is set only where the host offers mouse capture, while release clears it in
            // any case.
            _host.capture_mouse(true);
            captured = true;
        }
    } else if (op == "release") {
        if (drop && _host.capture_mouse) _host.capture_mouse(false);
        captured = false;
    } else if (op == "mode") {
        if (drop && !garage) {
            fire_mode = 1 - fire_mode;
            _play("change");
            _send_input(true);
        }
    } else if (op == "quality") {
        // The clamp also keeps the index into the QUALITY names in range.
        quality = std::clamp(index, 0, 4);
        stage.set_quality(quality);
        _save_options();
        _toast("Графика  ·  " + std::string(HudPort::QUALITY[size_t(quality)]), 1.4);
    } else if (op == "voices") {
        voices = !voices;
        volley.set_voices_enabled(voices);
        _save_options();
        _toast(voices ? "Голоса включены" : "Голоса выключены", 1.3);
    } else if (op == "sound") {
        if (!sound_available) {
            _toast("Браузер не поддерживает звук", 2.0);
        } else {
            sound = !sound;
            if (_mixer) _mixer->bus(engine::Mixer::MASTER).mute = !sound;
        }
    } else if (op == "quit") {
        _quit();
    } else if (op == "online") {
        // Only a local world without a socket can go online.
        if (world && !ws) {
            _apply(link.go_online());
        }
    } else if (one_of(op, {"buy", "equip", "mission", "hire", "gear", "train", "select", "order"})) {
        _garage_command(op, index);
    }
}

void Client::_look(sim::Vec2 delta) {
    if (!drop || !has_state) return;
    if (state.id < 0 || size_t(state.id) >= state.cars.size()) return;
    const net::wire::CarView& c = state.cars[size_t(state.id)];
    // The view does not turn while the player is off the ground or out, the same cases in which
    // _foot_hint gives no direction.
    if (c.z > 0.01 || c.out > 0.0) return;
    sight().turn({float(delta.x), float(delta.y)}, _host.window_size().y);
}
