#pragma once
// The client's 3D stage: one scene node that the client creates once, adds to its scene and asks
// every rendered frame to draw the frame state. It owns everything seen in 3D (sky, sun and fog,
// the road and terrain, the town, vehicles, figures, effects, the camera) and keeps no game state
// of its own: each frame it reads the frame state and writes back only `sites_changed` and the
// lane of cars whose lane the decoder left for later.
//
// The pieces the stage drives that other parts of the client build are called through the stage's
// own members below.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "actors.h"
#include "vehicles/interior.h"
#include "vehicles/paddock.h"
#include "stage/playback.h"
#include "stage/quality.h"
#include "town/scenery.h"
#include "camera_rigs.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/mesh_node.h"
#include "engine/gfx/renderer.h"
#include "figures/fallen.h"
#include "figures/foot_camera.h"
#include "figures/tracers.h"
#include "figures/tumble.h"
#include "figures/walker.h"
#include "net/wire.h"
#include "sim/vec.h"
#include "valley.h"

// What the stage last asked of the town, for its own checks.
struct TownSync {
    int count = 0;
    double dt = 0.0;
    int target = -1;
    bool walking = false;
    bool repair_target = false;
    bool unchanged = false;
};

class View : public engine::Node, public CameraRigs, public VehicleActors {
public:
    // renderer: the one the client draws the stage with (its sky, fog and render scale are the
    // stage's to set); none gives a null renderer of the stage's own. assets_dir holds the prop
    // meshes (scenery/meshes/).
    explicit View(engine::Renderer* renderer = nullptr, std::string assets_dir = "assets");

    // Start-up, once, when the stage enters the scene.
    void enter();
    bool entered() const { return _entered; }

    // Once per rendered frame: the frame state (or the garage preview copy), the frame time in s,
    // whether the own car stands on the garage floor, the age of the newest snapshot in s, and the
    // site the current task points at (-1 none).
    void draw_state(net::wire::FrameState& state, double dt, bool garage, double age, int target_id);

    void set_quality(int mode);
    int quality_level() const { return quality.level; }
    int render_fps() const { return quality.fps; }
    bool mobile_rescue() const { return quality.emergency; }
    bool minimal_render() const { return quality.minimal; }
    float render_scale() const { return _renderer->render_scale(); }
    void reset_playback() { playback.reset(); }
    // Before a frame's draw_state: the combat effects' meshes are drawn with that frame only, so
    // their materials are ready before the first explosion or shot.
    void prepare_combat_effects();

    // Focus and pause notifications, between frames.
    void set_active(bool active);
    // The window's size in pixels; a touch device re-applies the render scale on every change.
    void resize(int width, int height);

    Valley* road = nullptr;  // made and built on entering the scene
    art::Scenery* scenery = nullptr;  // made with the stage, in the scene from entering it
    TownSync town_sync;
    engine::Camera* camera = nullptr;
    engine::MeshNode* door_ring = nullptr;
    std::optional<sim::Vec2> door_position;
    bool inspect_cabin = false;
    bool showroom = false;
    bool populated = false;
    double elapsed = 0.0;
    int driver_id = -1;
    bool lite = false;
    // The camera's vertical view offset: the nearby explosion kick.
    double camera_offset = 0.0;
    bool tracers_compact = false;
    // The garage floor's and cabin view's part of the orbit, and the two pieces that set it: the
    // showroom floor (a child of the stage, made on entering the scene) and the cabin view.
    GarageFloor floor;
    art::Paddock* paddock = nullptr;
    art::Interior interior;

    // Figures and effects: the on-foot camera (a child of the camera), the tracers, the
    // knocked-down walkers and the thrown riders, made on entering the scene; the on-foot figures
    // and far scouts by slot, made on first need.
    figures::Sight* sight = nullptr;
    figures::Tracers* tracers = nullptr;
    figures::Fallen* fallen = nullptr;
    figures::Tumble* tumble = nullptr;
    std::map<int, figures::Pilot*> pilots;
    std::map<int, engine::Node*> _scouts;
    // What the stage remembers of a drawn vehicle between updates: heading, velocity and the
    // ejected seats already seen.
    struct Occupancy {
        double yaw = 0.0;
        sim::Vec2 pos;
        sim::Vec2 velocity;
        int away = 0;
        bool seen = false;
    };
    std::map<int, Occupancy> occupancy;
    // The drawn vehicle kit's muzzle point of a seat's shot (owner slot, seat, second, pulse id); the
    // zero vector for none. The stage sets it to its actors' kits on entering the scene.
    std::function<engine::Vec3(int, int, bool, int)> vehicle_flash;
    // The muzzle origin map of the last frame.
    figures::Tracers::Origins origins;

    art::Playback playback;
    art::Quality quality;
    // Microseconds of a steady clock; tests set their own.
    std::function<int64_t()> clock;

    // What the frame's steps saw, for the client's figures and tests.
    double drawn_age = 0.0;
    sim::Vec2 focus;
    int applied = 0;  // quality applications so far

    bool _active = true;
    bool _sampling = false;
    double _hidden_time = 0.0;
    bool _dirty_sites = true;

private:
    void _apply_quality();
    void _apply_scale();
    bool _touch_device() const;
    bool _warm_start() const;
    void _tell_page();

    // The vehicles, then the figures (`_figures_pass`).
    void _lod_pass(net::wire::FrameState& state, double dt, bool garage, double age, bool walking);
    // The figures' share of the pass: pilots on foot, scouts, thrown riders (view_figures.cpp).
    void _figures_pass(net::wire::FrameState& state, double dt, bool garage, double age);
    void _camera_rig(const net::wire::FrameState& state, double dt, bool garage, bool walking);
    void _garage_floor(const Actor* own, const sim::Car& p, const RigSubject& a, double dt, bool garage, bool walking);
    double _tracers_kick(sim::Vec2 focus) const { return tracers ? tracers->kick(focus) : 0.0; }
    void _pools_enter();
    void _figures_enter();
    void _pilot(int i, int me, const net::wire::CarView& c, double dt, sim::Vec2 focus, bool garage, double age);
    // snap: the vehicle jumped since the last update (a respawn, a teleport, a snapshot that does
    // not follow on).
    void _occupants(const net::wire::CarView& c, bool snap, const std::vector<sim::Pulse>& impacts);
    void _origins(const net::wire::FrameState& state);
    void _effects(const net::wire::FrameState& state, double dt, bool garage, bool walking);
    bool _sight_followed = false;

    engine::Renderer* _renderer = nullptr;
    std::string _assets_dir;
    std::unique_ptr<engine::Renderer> _own_renderer;
    engine::Node* _warm_holder = nullptr;
    bool _warm_drawn = false;  // a draw_state has passed since the holder was made
    bool _entered = false;
    int _applied_level = 0;
    int _width = 0;
    int _height = 0;
    std::vector<sim::Site> _no_houses;
    std::unique_ptr<engine::Node> _town;  // the town until it enters the scene
};
