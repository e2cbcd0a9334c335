#pragma once
// The client's 3D stage: one scene node that the client creates once, adds to its scene and asks
// every rendered frame to draw the frame state. It owns everything seen in 3D (sky, sun and fog,
// the road and terrain, the town, vehicles, figures, effects, the camera) and keeps no game state
// of its own: each frame it reads the frame state and writes back only `sites_changed` and the
// lane of cars whose lane the decoder left for later.
//
// The pieces the stage drives that other parts of the client build are called through the stage's
// own members below; those whose classes do not exist yet are placeholders that draw nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "art/playback.h"
#include "art/quality.h"
#include "camera_rigs.h"
#include "engine/camera.h"
#include "engine/mesh_node.h"
#include "engine/renderer.h"
#include "net/wire.h"
#include "sim/vec.h"
#include "valley.h"

// The destructible town as the stage drives it. Not built yet: it keeps what it was told and draws
// nothing.
struct StageTown {
    bool visible = true;
    bool compact = false;
    int quality = 0;
    int setups = 0;
    int syncs = 0;
    // The last synchronisation's arguments.
    double dt = 0.0;
    sim::Vec2 focus;
    int target = -1;
    bool walking = false;
    bool repair_target = false;
    bool unchanged = false;
    bool overhead = true;  // the own figure is not standing on the ground
    CameraArm arm;         // finds nothing in the way

    void setup(const std::vector<sim::Site>& houses, bool lite, int level);
    void set_quality(int level) { quality = level; }
    void sync(const std::vector<sim::Site>& houses, double dt, sim::Vec2 focus, int target, bool walking,
              bool repair_target, bool unchanged);
};

namespace art {
class Wreck;
}

class View : public engine::Node, public CameraRigs {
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
    void prepare_combat_effects();

    // Focus and pause notifications, between frames.
    void set_active(bool active);
    // The window's size in pixels; a touch device re-applies the render scale on every change.
    void resize(int width, int height);

    Valley* road = nullptr;  // made and built on entering the scene
    art::Wreck* wreck = nullptr;  // the wreck effects, made on entering the scene
    StageTown scenery;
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
    // The garage floor's and cabin view's part of the orbit (not built yet: no drag, no cabin).
    GarageFloor floor;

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

    // Steps of later parts of the client (the level-of-detail pass and tracers are not built yet).
    void _lod_pass(net::wire::FrameState& state, double dt, bool garage, double age, bool walking);
    void _camera_rig(const net::wire::FrameState& state, double dt, bool garage, bool walking);
    double _tracers_kick(sim::Vec2 /*focus*/) const { return 0.0; }

    engine::Renderer* _renderer = nullptr;
    std::string _assets_dir;
    std::unique_ptr<engine::Renderer> _own_renderer;
    engine::Node* _warm_holder = nullptr;
    bool _entered = false;
    int _applied_level = 0;
    int _width = 0;
    int _height = 0;
    std::vector<sim::Site> _no_houses;
};
