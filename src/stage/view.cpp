#include "view.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "stage/contact.h"
#include "vehicles/wreck.h"
#include "vehicles/wreck_form.h"
#include "engine/gfx/material.h"
#include "engine/page/page.h"
#include "engine/gfx/multi_mesh_node.h"
#include "engine/gfx/primitives.h"
#include "vehicles/garage.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr float FAR = 620.0f;
constexpr float EMERGENCY_FAR = 184.0f;
constexpr float MINIMAL_FAR = 148.0f;
constexpr float FOG_DENSITY = 0.0023f;
constexpr float SUN_ENERGY = 1.2f;
constexpr double KICK = 0.132;
// The effect warm-up's pieces: their scale, place behind the eye and culling margin.
constexpr float WARM_SCALE = 0.05f;
constexpr float WARM_BEHIND = 0.25f;
constexpr float WARM_MARGIN = 20.0f;

float radians(double degrees) { return float(degrees * PI / 180.0); }

int64_t steady_micros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

View::View(engine::Renderer* renderer, std::string assets_dir)
    : engine::Node("Stage"), _assets_dir(std::move(assets_dir)) {
    if (!renderer) {
        _own_renderer = std::make_unique<engine::Renderer>();
        renderer = _own_renderer.get();
    }
    _renderer = renderer;
    clock = steady_micros;
    auto town = std::make_unique<art::Scenery>(nullptr, _assets_dir);
    scenery = town.get();
    _town = std::move(town);
}

void View::enter() {
    if (_entered) return;
    engine::Environment& env = _renderer->environment;
    // Sky. Our sky's sun disc is hard-edged: its radius is half the largest angle of a fading one.
    env.sky = true;
    env.sky_top = engine::Color::hex(0x1471e6);
    env.sky_horizon = engine::Color::hex(0xadf0ff);
    env.sky_curve = 0.27f;
    env.ground_horizon = engine::Color::hex(0x94deff);
    env.sun_disc = std::cos(radians(9.0 / 2));
    // Ambient from a fixed colour; fog waits for the emergency state.
    env.ambient_color = engine::Color::hex(0xe1ecff);
    env.ambient_energy = 0.47f;
    env.fog_enabled = false;
    env.fog_density = FOG_DENSITY;
    env.fog_color = engine::Color::hex(0xaae4ff);
    // Sun: pitched -51 degrees about x, then turned -38 degrees about the vertical; it shines
    // along its -z, so the direction toward it is the opposite.
    const engine::Basis turn = engine::Basis::rotation({0, 1, 0}, radians(-38)) *
                               engine::Basis::rotation({1, 0, 0}, radians(-51));
    const engine::Vec3 travel = turn * engine::Vec3{0, 0, -1};
    env.sun_enabled = true;
    env.sun_direction = {-travel.x, -travel.y, -travel.z};
    env.sun_color = engine::Color::hex(0xfff4e0);

    // The vehicle scenes lie in the same assets folder as the prop meshes.
    if (garage::root() != _assets_dir) garage::set_root(_assets_dir);
    // The body pools first, then the wreck effects (`wreck`, inherited from the vehicle actors,
    // in the stage's frame), the road, the contact shadows and the showroom floor. Debris falls
    // on the road's pads and ramps.
    _pools_enter();
    wreck = add<art::Wreck>();
    wreck->ground_at = [this](engine::Vec2 at) { return road ? float(road->debris_ground(at)) : 0.0f; };
    // Muzzles come from the actors' kits unless the maker set its own.
    if (!vehicle_flash)
        vehicle_flash = [this](int owner, int seat, bool second, int pulse) {
            return _vehicle_flash(owner, seat, second, pulse);
        };
    road = add<Valley>();
    road->build(0, std::make_shared<::scenery::Props>(_assets_dir));
    contact = add<art::Contact>();
    paddock = add<art::Paddock>();

    camera = add<engine::Camera>("Camera");
    camera->far = FAR;
    add_child(std::move(_town));
    scenery->camera = camera;

    quality.touch = _touch_device();
    if (quality.touch) quality.restart();
    if (quality.mode == 0) quality.level = quality.touch ? 2 : 3;
    if (quality.touch && quality.mode <= 1 && engine::page::available() && _warm_start()) {
        quality._rescue();
        quality.minimal = true;
    }
    _entered = true;
    _apply_quality();

    auto ring = engine::primitives::torus(0.52f, 0.63f, 24, 6);
    auto material = engine::Material::unlit();
    material->albedo = engine::Color::hex(0x44ffb1);
    ring->set_material(0, material);
    door_ring = add<engine::MeshNode>("DoorRing", ring);
    door_ring->visible = false;
    _figures_enter();
}

void View::set_quality(int mode) {
    quality.select(mode);
    if (_entered) _apply_quality();
}

void View::set_active(bool active) {
    if (active && !_active) quality.restart();
    _active = active;
}

void View::resize(int width, int height) {
    _width = std::max(0, width);
    _height = std::max(0, height);
    if (_entered && quality.touch) _apply_scale();
}

void View::prepare_combat_effects() {
    if (!camera || _warm_holder) return;
    // The wreck smoke, debris shade and tracer streak are drawn once under the holder, so the
    // first wreck and shot find their materials ready. Those effects draw instanced, so each
    // piece comes as a batch of one instance, and once plainly as the fireball and shock ring
    // draw: each draw compiles its program now. They stand just behind the eye, scaled down:
    // their widened culling bounds still reach into the view, so each is drawn, while the
    // pixels fall behind the camera and show nothing.
    _warm_holder = camera->add<engine::Node>("EffectWarmUp");
    _warm_drawn = false;
    const auto& fx = art::wreck_form::effects();
    const std::pair<const char*, std::shared_ptr<engine::Mesh>> pieces[] = {
        {"Plume", fx.plume}, {"Shade", fx.shade}, {"Streak", figures::Tracers::_streak()}};
    const engine::Transform place{engine::Basis::from_scale({WARM_SCALE, WARM_SCALE, WARM_SCALE}), {0, 0, WARM_BEHIND}};
    for (const auto& [name, mesh] : pieces) {
        auto batch = std::make_shared<engine::MultiMesh>();
        batch->mesh = mesh;
        batch->set_instance_count(1);
        auto* node = _warm_holder->add<engine::MultiMeshNode>(std::string(name) + "Batch", batch);
        node->transform = place;
        node->extra_cull_margin = WARM_MARGIN;
        auto* plain = _warm_holder->add<engine::MeshNode>(name, mesh);
        plain->transform = place;
        plain->extra_cull_margin = WARM_MARGIN;
    }
}

void View::_apply_scale() {
    const double scale = quality.scale_for(_width, _height);
    if (std::isfinite(scale) && std::fabs(scale - _renderer->render_scale()) > 1e-3)
        _renderer->set_render_scale(float(scale));
}

void View::_apply_quality() {
    ++applied;
    _dirty_sites = true;
    _tell_page();
    _apply_scale();
    const bool emergency = quality.emergency;
    camera->far = quality.minimal ? MINIMAL_FAR : emergency ? EMERGENCY_FAR : FAR;
    _renderer->environment.fog_enabled = emergency;
    road->compact(emergency);
    scenery->compact = emergency;
    tracers_compact = emergency;
    if (tracers) tracers->compact = emergency;
    const int level = std::clamp(quality.level, 1, 4);
    for (::scenery::PropNode* flower : road->flowers) {
        flower->visibility_range_end = emergency ? 30.0f : float(art::Quality::FLOWERS[level - 1]);
        flower->visibility_range_end_margin = emergency ? 4.0f : 15.0f;
    }
    if (level != _applied_level) {
        _applied_level = level;
        lite = level <= 2;
        // The sun never casts shadows.
        _renderer->environment.sun_energy = SUN_ENERGY;
        scenery->set_quality(level);
    }
}

void View::draw_state(net::wire::FrameState& state, double dt, bool garage, double age, int target_id) {
    // A frame time or age that is not a number counts as none: nothing below divides by them, but
    // they would poison the clocks and the animations.
    if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
    if (!std::isfinite(age) || age < 0.0) age = 0.0;
    if (!_entered) enter();
    // A warm-up made before this call is drawn with this frame and goes at the next call, so it
    // is drawn in exactly one frame.
    if (_warm_holder) {
        if (_warm_drawn) {
            _warm_holder->queue_free();
            _warm_holder = nullptr;
        } else {
            _warm_drawn = true;
        }
    }
    if (state.id < 0 || size_t(state.id) >= state.cars.size()) return;

    elapsed += dt;
    const int me = state.id;
    const sim::Car& p = state.cars[size_t(me)];
    const std::vector<sim::Site>& houses = state.houses ? *state.houses : _no_houses;
    // Riders thrown while the vehicles hand in their damage land among this frame's sites: the
    // last frame's list may be gone.
    tumble->houses = &houses;
    if (me != driver_id) {
        driver_id = me;
        view_mode = -1;
        playback.reset();
    }
    if (!populated) {
        scenery->setup(houses, lite, quality_level());
        populated = true;
    }
    if (garage || !_active) {
        if (_sampling) quality.restart();
        _sampling = false;
    } else {
        _sampling = true;
        if (quality.sample(clock())) _apply_quality();
    }
    const bool walking = p.walk;
    if (walking) garage = false;
    age = playback.sample(state, dt, age, !garage);
    drawn_age = age;

    road->visible = !garage;
    scenery->visible = !garage;
    focus = walking ? p.foot : p.pos;

    door_ring->visible = walking && p.z < 0.03 && p.out <= 0.0 && door_position.has_value();
    if (door_ring->visible) {
        const float s = float(0.92 + 0.11 * std::sin(4.0 * elapsed));
        door_ring->transform = engine::Transform{engine::Basis::from_scale({s, s, s}),
                                                 {float(door_position->x), 0.16f, float(door_position->y)}};
    }

    showroom = state.showroom;
    if (!garage) inspect_cabin = false;

    // Debris and explosions age before the vehicles hand in this frame's damage.
    if (wreck) wreck->advance(float(dt), garage, lite);
    _lod_pass(state, dt, garage, age, walking);

    if (!garage) {
        for (size_t i = 0; i < road->stars.size(); ++i) {
            Track::Star& star = road->stars[i];
            star.taken = walking || (i < 32 && ((p.stars >> i) & 1) != 0);
            if (star.obj) star.obj->visible = !star.taken;
        }
        road->animate(elapsed);
    }

    _camera_rig(state, dt, garage, walking);
    _effects(state, dt, garage, walking);
    camera_offset = (walking || garage) ? 0.0 : KICK * _tracers_kick(p.pos);
    camera->v_offset = float(camera_offset);

    _hidden_time += dt;
    if (!state.sites_changed.has_value() || *state.sites_changed) _dirty_sites = true;
    if (state.sites_changed.has_value()) state.sites_changed = false;
    const bool working = p.push >= 0 || p.build >= 0;
    if ((!garage && (!quality.minimal || walking || working || _hidden_time >= 0.1)) || _hidden_time >= 0.25) {
        town_sync = {town_sync.count + 1, _hidden_time, garage ? -1 : target_id, walking,
                     p.mission == 2 || p.build >= 0, !_dirty_sites};
        scenery->sync(houses, town_sync.dt, focus, town_sync.target, walking, town_sync.repair_target,
                      town_sync.unchanged);
        _dirty_sites = false;
        _hidden_time = 0.0;
    }
}

// The level-of-detail pass over the car records: vehicle actors with their kits and wreck effects,
// proxies and contact shadows, then the figures on foot, the thrown riders and the knocked-down
// walkers (the cabin view is the garage floor's, `_garage_floor`).
void View::_lod_pass(net::wire::FrameState& state, double dt, bool garage, double age, bool walking) {
    LodFrame f;
    f.dt = dt;
    f.garage = garage;
    f.age = age;
    f.focus = focus;
    f.walking = walking;
    f.level = quality.level;
    f.lite = lite;
    f.emergency = quality.emergency;
    f.minimal = quality.minimal;
    f.inspect = inspect_cabin;
    f.camera = camera;
    f.frustum = !garage && (view_mode == 0 || view_mode == 3);
    f.aspect = (_width > 0 && _height > 0) ? double(_width) / double(_height) : 1.0;
    _rear_interest = _vehicles(state, f, *this, playback, road);
    _figures_pass(state, dt, garage, age);
}

// Work view bookkeeping, then the on-foot sight for a figure standing on the ground or one of
// the camera rigs.
void View::_camera_rig(const net::wire::FrameState& state, double dt, bool garage, bool walking) {
    const sim::Car& p = state.cars[size_t(state.id)];
    const std::vector<sim::Site>& houses = state.houses ? *state.houses : _no_houses;
    work_view(p, houses, dt, garage, walking);
    const bool grounded = walking && p.z <= 0.01 && p.out <= 0.0;
    scenery->overhead = !grounded;
    // A window of no size yet counts as square.
    const double aspect = (_width > 0 && _height > 0) ? double(_width) / double(_height) : 1.0;
    auto figure = pilots.find(state.id);
    if (grounded) {
        view_mode = 3;
        if (figure != pilots.end()) {
            sight->aspect = aspect;
            sight->follow(*camera, *figure->second, state.cars[size_t(state.id)], state, dt);
            _sight_followed = true;
        }
        return;
    }
    camera->near = 0.05f;
    if (_sight_followed) {
        _sight_followed = false;
        sight->reset();
        if (walking) {
            sight->yaw = -PI / 2 - (p.trooper ? 0.32 : 0.0);
            sight->pitch = -0.045;
        }
    }
    // The rig follows the own actor; a car not drawn this frame (on foot) where the playback puts it.
    RigSubject a;
    const Actor* own = size_t(state.id) < cars.size() ? cars[size_t(state.id)].get() : nullptr;
    if (own && own->car->visible) {
        a.pos = own->pos;
        a.yaw = own->yaw;
        a.z = own->z;
        a.crew = own->crew;
    } else {
        a.pos = playback.point(p, drawn_age);
        a.yaw = playback.heading(p, drawn_age);
        a.z = p.z;
        a.crew = p.crew;
    }
    if (figure != pilots.end() && figure->second->visible) a.figure = figure->second->global_position();
    RigFrame f;
    f.dt = dt;
    f.garage = garage;
    f.showroom = showroom;
    f.aspect = aspect;
    f.elapsed = elapsed;
    _garage_floor(own, p, a, dt, garage, walking);
    _camera(*camera, a, p, f, scenery->arm, houses, floor);
    if (paddock) paddock->fill->transform.origin = floor.fill;
}

// The showroom floor under the own car and the cabin view while the garage is shown; both rest
// outside it.
void View::_garage_floor(const Actor* own, const sim::Car& p, const RigSubject& a, double dt, bool garage,
                         bool walking) {
    if (paddock) {
        if (garage) {
            const engine::Transform tr{engine::Basis::rotation({0, 1, 0}, float(a.yaw)),
                                       {float(a.pos.x), 0.0f, float(a.pos.y)}};
            paddock->update_pose(tr, p.kind, dt);
        } else {
            paddock->rest();
        }
        floor.paused = paddock->pause > 0.0;
        floor.rotation_offset = paddock->rotation_offset;
    }
    if (garage && inspect_cabin && !walking && own && own->car) {
        interior.inspect(own->car, own->kind);
        floor.cabin_focus = interior.focus;
        floor.cabin_distance = interior.distance;
    } else if (interior._kit) {
        interior.rest();
    }
    floor.inspect = interior._kit != nullptr;
}

// A touch device: in the browser a page with a RuvoVaruda object or a coarse primary pointer;
// the desktop platform layer reports no mobile device.
bool View::_touch_device() const { return engine::page::available() && engine::page::touch_page(); }

bool View::_warm_start() const { return engine::page::warm_start(); }

// Every application tells a touch page the render size it chose and whether memory runs short.
void View::_tell_page() {
    if (!quality.touch || !engine::page::available()) return;
    const bool native = quality.level >= 4 || quality.mode >= 3;
    engine::page::native_size(native, quality.emergency, quality.minimal);
    engine::page::low_memory(quality.emergency);
}
