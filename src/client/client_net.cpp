// The client's link to the server: attempts, the hello, text messages, snapshot intake; and the
// offline rooms with the frame state built from them.
#include <nlohmann/json.hpp>

#include "client.h"
#include "engine/page/page.h"
#include "net/log.h"
#include "sim/loaner.h"
#include "sim/pinch.h"
#include "sim/rng.h"
#include "sim/stunts.h"
#include "stage/view.h"

namespace {

uint32_t next_seed(uint64_t& seed) {
    sim::Rng rng(seed);
    const uint32_t out = uint32_t(rng.next_unit() * 4294967296.0);
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return out;
}

// The own car record of a frame state, or nullptr when the slot is out of the list.
const net::wire::CarView* own_car(const net::wire::FrameState& s) {
    if (s.id < 0 || size_t(s.id) >= s.cars.size()) return nullptr;
    return &s.cars[size_t(s.id)];
}

// The bulletin's owned cars: rows of [kind, levels, crew, loadout, skills]; malformed rows are
// left out, missing numbers read 0.
std::vector<net::InventoryRow> inventory_rows(const nlohmann::json& list) {
    std::vector<net::InventoryRow> rows;
    auto number = [](const nlohmann::json& v) { return v.is_number_integer() ? int(v.get<int64_t>()) : 0; };
    auto row4 = [&number](const nlohmann::json& v, net::Row4& out) {
        if (!v.is_array()) return;
        for (size_t i = 0; i < out.size() && i < v.size(); ++i) out[i] = number(v[i]);
    };
    for (const nlohmann::json& r : list) {
        if (!r.is_array() || r.size() != 5) continue;
        net::InventoryRow row;
        row.kind = number(r[0]);
        row4(r[1], row.levels);
        row.crew = number(r[2]);
        row4(r[3], row.loadout);
        row4(r[4], row.skills);
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

void Client::_apply(const client::Effects& e) {
    if (e.close && ws) ws->close(1000, "retry");
    if (e.close) ws.reset();
    if (e.attempt) {
        // Every attempt starts clean, whoever starts it (start-up, the back-off, «В сеть»): the
        // first packet goes out at once, the first timing report leaves the outage out, and an
        // on-foot player waits out the settle frames again.
        _previous_input.clear();
        frame_stats.reset();
        airborne_frames = 0;
    }
    if (e.drop_local) {
        _save_local();
        world.reset();
        local_profile.reset();
    }
    if (e.open_account) _open_account();
    if (e.connect) {
        if (!_handshake.empty() && _host.connect_with) ws = _host.connect_with(endpoint, _handshake);
        else ws = _host.connect ? _host.connect(endpoint) : nullptr;
        if (!ws) {
            _apply(link.connect_failed());
            return;
        }
    }
    if (e.stage_full && tags.web) engine::page::stage(engine::page::Stage::full);
    if (e.hide_banner) banner_visible = false;
    if (e.banner) {
        banner = *e.banner;
        banner_visible = true;
    }
    if (e.practice) _practice();
    if (e.toast) _toast(e.toast->text, e.toast->seconds);
}

void Client::_connect_server() {
    if (test_drive) return;
    _apply(link.connect_server());
}

void Client::_retry(bool full) { _apply(link.retry(full)); }

void Client::_network(double dt) {
    client::SocketState socket;
    std::vector<net::Message> inbox;
    if (ws) {
        ws->poll();
        const net::LinkState st = ws->state();
        socket.open = st == net::LinkState::open;
        socket.closed = st == net::LinkState::closing || st == net::LinkState::closed;
        socket.close_code = socket.closed ? ws->close_code() : 0;
        net::Message m;
        while (ws->receive(m)) inbox.push_back(std::move(m));
        socket.message_waiting = !inbox.empty();
    }
    const bool had_socket = bool(ws);
    const client::Effects e = link.network(dt, socket);
    if (had_socket && e.close) {  // closed or silent: the attempt ended
        _apply(e);
        return;
    }
    if (!had_socket) {
        _apply(e);
        return;
    }
    if (!socket.open) return;
    if (e.send_hello) {
        // The socket's no-delay option is the link's own (Beast sets it on connecting).
        const client::Start& s = start_info;
        ws->send_text(client::hello_text(s, token, page_id));
        if (career) ws->send_binary(net::wire::request_gzip);
        ws->send_binary(net::wire::request_bullet_contacts);
    }

    // Text messages in order; of the binary ones only the newest is decoded.
    const net::Message* newest = nullptr;
    for (const net::Message& m : inbox) {
        if (m.text) {
            _take_message(m);
            if (!ws) return;  // a hand-off closed the socket
        } else {
            newest = &m;
            ++_received;
        }
    }
    if (!newest) return;
    std::optional<net::wire::FrameState> decoded =
        net::wire::decode(newest->data, _received_sites, stage.lite, &_site_cache);
    if (!decoded) {
        _received = 0;
        return;
    }
    ++_decoded;
    _received_sites = decoded->houses;
    const bool changed = _site_cache.changed.value_or(true);
    if (changed) _scan_world = true;
    decoded->sites_changed = changed;

    const client::Effects joined = link.good_snapshot();
    if (joined.joined) {
        stage.reset_playback();
        volley.reset();
        _forget_last_frame();
        _apply(joined);
        if (account_form && !range_open()) {
            hud.set_visible(true);
            hud.set_input_enabled(!_profile_active);
        }
        // The garage shows exactly while the account dialog is open.
        garage = _profile_active;
        _host.print("JOINED " + std::to_string(room_id) + " slot=" + std::to_string(decoded->id));
        if (guest) _toast(std::string(client::TOAST_GUEST), 3.0);
    }
    age = 0.0;
    state = std::move(*decoded);
    has_state = true;

    // The server moved the player between car and foot.
    if (career && !trial) {
        const net::wire::CarView* c = own_car(state);
        if (c && c->walk != drop) {
            drop = c->walk;
            garage = false;
            hud.cabin = false;
            hud._clear_input();
            airborne_frames = 0;
            fire_mode = 0;
            last_kind = -1;
            _previous_input.clear();
            if (captured && _host.capture_mouse) _host.capture_mouse(false);
            captured = false;
            stage.reset_playback();
            sight().reset();
            if (drop) {
                sight().yaw = -1.5707963267948966 - 0.32;
                sight().pitch = -0.045;
            }
            _play("change");
        }
    }
    if (tags.web && career && !trial && !guest) hud.report_progress(state.profile);
    if (career && feed) {
        std::vector<sim::Car> cars(state.cars.begin(), state.cars.end());
        feed->snapshot(std::move(cars), state.id);
    }
}

void Client::_take_message(const net::Message& m) {
    const std::string text(m.data.begin(), m.data.end());
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return;
    auto int_of = [&j](const char* key, int fallback) {
        const auto it = j.find(key);
        return it != j.end() && it->is_number_integer() ? int(it->get<int64_t>()) : fallback;
    };
    auto bool_of = [&j](const char* key, bool fallback) {
        const auto it = j.find(key);
        return it != j.end() && it->is_boolean() ? it->get<bool>() : fallback;
    };
    if (j.contains("room")) {
        room_id = int_of("room", 0);
        guest = bool_of("guest", false);
        hud.can_deploy = career && !trial && !guest && bool_of("can_deploy", false);
        if (tags.web && _page.has_account) engine::page::account_temporary(guest);
        // The garage is open on another device: the form takes over until the player chooses.
        if (guest && account_form && !trial) {
            _apply(link.guest_handoff());
            _account_show(true);
        }
        return;
    }
    if (career && j.contains("career")) {
        if (feed) {
            feed->receive(j);
            if (tags.web && int(feed->running) != _reported_playing) {
                _reported_playing = int(feed->running);
                engine::page::set_playing(feed->running);
            }
        }
        _connected_drivers = int_of("humans", -1);
        _vuda_live = bool_of("live", feed && feed->running);
        _bot_count = int_of("bots", 30);
        if (const auto it = j.find("inventory"); it != j.end() && it->is_array()) hud.inventory(inventory_rows(*it));
    }
}

void Client::_practice() {
    volley.reset();
    if (ws) ws->close(1000, "practice");
    ws.reset();
    room_id = 0;
    guest = false;
    garage = false;
    _forget_last_frame();
    world = std::make_unique<sim::Room>();
    world->scatter_seed = next_seed(_seed);
    local_profile = std::make_unique<net::Profile>();
    local_profile->open(token, true);
    world->join(0, local_profile->spec(drop));
    link.local_room_started(true);
    _sync();
    _host.print("TRAINING");
}

void Client::_start_hunt(int scene) {
    experiment = scene;
    // The scene sets its own scatter seed; the player's car and the local profile are the
    // scene's build (scene 4 takes the --drive build when it decodes).
    auto hunt = std::make_unique<sim::loaner::HuntScenes>();
    local_profile = std::make_unique<net::Profile>(hunt->stage_scene(scene, hunt_build));
    hud.vuda = static_cast<sim::Hunt*>(hunt.get());
    world = std::move(hunt);
    garage = false;
    seen_sites.clear();
    seen_sections.clear();
    _forget_last_frame();
    ttl = 0.0;
    target_id = -1;
    volley.reset();
    link.local_room_started(false);
    const int slug = std::clamp(scene, 0, sim::HuntDrive::SCENES - 1);
    _host.print("HUNT " + std::string(sim::HuntDrive::SLUGS[size_t(slug)]));
    _sync();
}

void Client::_new_test_drive() {
    if (!local_profile) local_profile = std::make_unique<net::Profile>();
    world = std::make_unique<sim::Room>();
    world->scatter_seed = next_seed(_seed);
    world->damage_rewards = false;
    world->join(0, local_profile->spec());
    link.local_room_started(false);
    previous_jobs = 0;
    if (!stunt.empty()) {
        waiting_pair = waiting_damage = false;
        if (stunt == "pinch") sim::pinch::start(*world);
        else sim::stunts::start(*world, stunt);
        stunt_peak = 0.0;
        pressed_flat = false;
        seen_sites.clear();
        seen_sections.clear();
        volley.reset();
        _toast(client::stunt_toast(stunt), 4.0);
    }
}

void Client::_sync() {
    if (!world) return;
    net::wire::FrameState s;
    s.tick = -1;
    s.id = 0;
    s.cars.resize(world->cars.size());
    for (size_t i = 0; i < world->cars.size(); ++i) static_cast<sim::Car&>(s.cars[i]) = world->cars[i];
    // The room's own site list, not copied: it lives as long as the room.
    s.houses = std::shared_ptr<std::vector<sim::Site>>(std::shared_ptr<void>{}, &world->houses);
    s.shots = world->shots;
    s.impacts = world->impacts;
    s.bullet_contacts = world->bullet_contacts;
    if (local_profile) {
        const net::ProfileRecord& r = local_profile->data;
        s.profile.starter = r.selected;
        s.profile.slot = r.slot;
        s.profile.coins = r.coins;
        s.profile.road_best = r.road_best;
    }
    state = std::move(s);
    has_state = true;
    age = 0.0;
    _scan_world = true;
}

void Client::_forget_last_frame() {
    last_kind = -1;
    last_coins = -1;
    last_levels.clear();
    last_crew = -1;
    last_loadout.clear();
    last_skills.clear();
    last_confirm = -1;
    last_damage_silver = -1;
    last_core = 0;
    last_damage = 0;
    last_pod_damage = 0;
    last_height = 0.0;
    last_boost = false;
    last_road_awards = -1;
    last_records = -1;
    last_mission = -1;
}

void Client::_profile_vis(bool open) {
    _profile_active = open;
    if (open) _garage_before_profile = garage;
    hud._clear_input();
    hud.set_input_enabled(!open);
    // The garage shows while the dialog is open; the earlier place comes back after.
    if ((open || _garage_before_profile) != garage) _action("toggle", -1);
}
