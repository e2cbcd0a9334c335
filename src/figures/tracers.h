#pragma once
// Shot tracers: each live shot gets one glowing streak that starts at the shooter's muzzle and
// chases the shot's latest reported position; bullet contacts burst into short-lived sparks;
// rocket shots and explosions go to the rocket renderer. Every streak is one instance of one
// batch, every spark one instance of a second batch sharing the streak mesh.

#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "vehicles/comets.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/multi_mesh_node.h"
#include "engine/gfx/node.h"
#include "net/wire.h"
#include "sim/room.h"

namespace figures {

inline constexpr float INF = std::numeric_limits<float>::infinity();

struct Stroke {
    int owner = -1;
    int seat = 0;
    bool foot = false;
    engine::Vec3 tip;
    engine::Vec3 goal;
    engine::Vec3 direction{0, 0, -1};
    float traveled = 1.0f;
    bool attached = false;
    bool straight = false;
    float idle = 0.0f;
    engine::Vec3 smoke{INF, INF, INF};
};

// The rocket and explosion renderer the tracers hand rockets and impacts to, taking the tracers'
// strokes as its rocket paths (a stroke's smoke anchor is read and written back). It also counts
// what it is handed.
class Comets : public art::Comets {
public:
    static constexpr double AFTERGLOW = art::Comets::AFTERGLOW;
    int begun = 0;
    int drawn = 0;
    int personal_drawn = 0;
    void begin(double dt, const std::vector<sim::Pulse>& contacts, int viewer, engine::Vec3 eye, engine::Vec3 forward) {
        ++begun;
        art::Comets::begin(float(dt), contacts, viewer, eye, forward);
    }
    void draw_one(Stroke& path, float fade, bool personal, int kind) {
        if (fade <= 0) return;
        ++drawn;
        if (personal) ++personal_drawn;
        art::RocketPath rocket{path.tip, path.direction, path.smoke};
        art::Comets::draw_one(rocket, fade, personal, kind);
        path.smoke = rocket.smoke;
    }
    double kick(sim::Vec2 focus) const { return art::Comets::kick({float(focus.x), float(focus.y)}); }
};

class Tracers : public engine::Node {
public:
    Tracers();

    static constexpr int LIMIT = 36;
    static constexpr double SPEED = 73.0;
    static constexpr double PAUSE = 0.14;
    static constexpr double EXPIRE = 0.24;
    static constexpr double SPARK_LIFE = 0.24;
    static constexpr int SPARK_LIMIT = 96;

    bool bench = false;
    bool compact = false;
    // The camera the streaks are sized and culled for, and the viewport's visible height (px).
    const engine::Camera* camera = nullptr;
    float viewport_height = 720.0f;

    using Origins = std::map<int, engine::Vec3>;

    void render(const net::wire::FrameState& state, double dt, bool garage, const Origins& origins);
    // The range form: only shots, impacts and contacts; viewer -1.
    void render_lists(const std::vector<sim::Pulse>& shots, const std::vector<sim::Pulse>& impacts,
                      const std::vector<sim::Pulse>& contacts, int viewer, double dt, bool garage,
                      const Origins& origins);
    double kick(sim::Vec2 focus) const;
    void reset();
    static std::shared_ptr<engine::Mesh> _streak();

    std::map<int, Stroke> _alive, _next;
    struct Contact {
        engine::Vec3 point, away;
        double age = 0.0;
        std::vector<engine::Vec3> velocities;
    };
    std::vector<std::pair<int, Contact>> _contacts;  // insertion order
    engine::MultiMeshNode* _batch = nullptr;
    engine::MultiMeshNode* _sparks = nullptr;
    Comets* _comets = nullptr;
    double _tail = 0.0;

    // Streak instances drawn last frame.
    int drawn() const;
    int sparks_drawn() const;

private:
    bool _sample(const sim::Pulse& s, const engine::Vec3* origin, double dt, Stroke& out);
    void _contact_sparks(const std::vector<sim::Pulse>& events, double dt, engine::Vec3 eye, engine::Vec3 forward);
};

}  // namespace figures
