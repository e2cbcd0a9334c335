#pragma once
// The destructible town in 3D: every building storey and tree of the frame state's site list, the
// paved side street, and the work-target marker. Each site keeps a Plot, a mirror of what has been
// applied to its meshes, so a pass touches only what changed: broken sections and tops start a
// short breakage (drawn by the facade shader from the section ages) or vanish at once, ruins show
// their rubble, rebuild progress raises the model again, felled trees burst into chunks, and the
// facade is cut away where the player would be hidden in or behind it. The mills' wheels, their
// loose blades and the camera-arm test are the town's too.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "town/camera_arm.h"
#include "town/sails.h"
#include "town/worksite.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh_node.h"
#include "sim/map.h"

namespace scenery {
class Props;
}

namespace art {

// One site (or the upper storey of a two-storey house) as drawn.
struct Plot {
    std::unique_ptr<Plot> upper;  // the upper storey of a two-storey house
    sim::Site layer;              // the upper storey's record, rewritten from the site at every visit
    bool storey = false;          // this is an upper storey
    engine::MeshNode* model = nullptr;
    std::shared_ptr<engine::Mesh> full, distant;
    bool simplified = false;
    engine::MeshNode* rubble = nullptr;
    std::string key;
    bool tree = false;
    double scale = 1.0;
    sim::Vec2 pos;
    engine::Transform base;
    float occluder = 0.0f;
    double elapsed = -1.0;  // s since the running breakage began, -1 none
    bool built = true;
    double progress = 0.0;
    int mask = 0;
    bool roof_lost = false;
    double last_progress = -1.0;
    std::array<float, 9> ages{-1, -1, -1, -1, -1, -1, -1, -1, -1};
    sim::Vec2 cut;
    std::shared_ptr<engine::Material> reveal;
    std::vector<engine::MeshNode*> parts;
    std::vector<Vec3> pivots;
    bool mill = false;
    SailWheel wheel;
    double yaw = 0.0;
    sim::Vec2 half;
    sim::Vec2 camera_half;
};

// A fixed patch of the town whose whole storeys are drawn as one mesh (node "Quarter"), built
// once and again only when one of its storeys changes what it shows, so a moving camera never
// makes it rebuild. A storey drawn by its quarter keeps its own model as it is (shown, mesh,
// material), with only the model's own drawing held off.
struct Quarter {
    std::vector<Plot*> storeys;  // every storey that may join, in a fixed order
    struct Joined {
        Plot* storey;
        const engine::Mesh* mesh;
        engine::Transform at;
    };
    std::vector<Joined> joined;  // what the mesh holds (drawn when two or more)
    engine::MeshNode* node = nullptr;
    float radius = 0.0f;  // the farthest storey's origin from the node's
    double built = -1e30;  // the town's time at the last build since the lay-out
    bool stale = true;
    bool shown = false;  // the node draws and its storeys are held
};

class Scenery : public engine::Node {
public:
    static constexpr float RANGE = 452.0f;
    static constexpr float DONE = 2.0f;
    static constexpr float BREAK_TIME = 1.46f;
    static constexpr float FALL_TIME = 1.95f;
    static constexpr std::array<float, 4> DETAIL = {108, 164, 258, 452};
    static constexpr std::array<float, 4> EFFECTS = {53, 68, 86, 112};
    static constexpr std::array<int, 4> LIMIT = {3, 5, 8, 12};

    // props: the prop library the trees come from (a private one over assets_dir when null).
    explicit Scenery(std::shared_ptr<scenery::Props> props = nullptr, std::string assets_dir = "assets");

    // Once, with the first frame state's sites; level 0 takes 1 when lite, else 3.
    void setup(const std::vector<sim::Site>& houses, bool lite, int level = 0);
    void set_quality(int level);
    // The per-frame update; dt is the time gathered since the last call. A site list longer than
    // the layout's is read only as far as the layout goes, a shorter one only as far as it goes.
    void sync(const std::vector<sim::Site>& houses, double dt, sim::Vec2 focus, int target, bool walking = false,
              bool repair_target = false, bool unchanged = false);

    // The camera-arm test over the town's sites.
    double arm_length(sim::Vec2 origin, sim::Vec2 arm_vec, const std::vector<sim::Site>& houses, bool low = false,
                      bool walls_only = false) {
        return arm.arm_length(origin, arm_vec, houses, low, walls_only);
    }

    bool compact = false;
    bool overhead = true;
    int active_fx = 0;
    engine::Camera* camera = nullptr;  // the stage's camera; none skips the arm, behind test and marker
    CameraArm arm;

    // What the stage last asked, for its own checks.
    int level = 0;
    int passes = 0;
    bool set_up = false;

    std::vector<std::unique_ptr<Plot>> _plots;
    std::map<std::string, std::shared_ptr<engine::Mesh>> _ruins;
    std::map<std::string, std::vector<Chunk>> _pieces;
    std::array<std::shared_ptr<engine::Mesh>, 2> _markers, _rings;
    engine::MeshNode* _marker = nullptr;
    engine::MeshNode* _ring = nullptr;
    engine::MeshNode* _street = nullptr;
    double _time = 0.0;
    float _detail = DETAIL[2];
    float _fx_range = EFFECTS[2];
    int _limit = LIMIT[2];
    sim::Vec2 _last_focus{1e30, 1e30};
    int _last_target = -1;
    std::vector<int> _all_sites, _animated_sites;
    std::vector<int> _visited;  // the records the last pass visited
    std::vector<Quarter> _quarters;
    static constexpr float QUARTER = 100.0f;  // the side of a quarter's square, m
    static constexpr int QUARTER_BUILDS = 1;  // quarters built again in one pass; the rest wait a pass
    // A quarter is built again at most once in this many seconds: storeys that keep changing (the
    // compact mode's near level of detail as the car drives on) draw themselves meanwhile.
    static constexpr double QUARTER_REST = 1.0;
    SailDebris _debris;

    // The facade shader, compiled once.
    static const std::shared_ptr<engine::Shader>& facade();
    // The one facade material of every whole storey with no cutaway: storeys that share a mesh
    // then share a draw. A storey shows its own material (`reveal`) while anything of it differs.
    static const std::shared_ptr<engine::Material>& pristine();

    using MeshCache = std::map<std::tuple<std::string, double, double, bool, bool>,
                               std::pair<std::shared_ptr<engine::Mesh>, std::shared_ptr<engine::Mesh>>>;
    void _make_block(Plot& site, const sim::Site& h, bool storey, MeshCache& blocks);
    void _make_tree(Plot& site, const sim::Site& h, std::map<std::string, std::shared_ptr<engine::Mesh>>& distant);
    void _make_street();
    void _apply(Plot& site);
    void _dress(Plot& site);
    void _set_rubble(Plot& site, const std::string& kind);
    void _sync_block(Plot& site, const sim::Site& h, double dt, float d2, sim::Vec2 delta, bool behind, bool walking);
    void _sync_upper(Plot& site, const sim::Site& h, double dt, float d2, sim::Vec2 delta, bool behind, bool walking);
    void _sync_tree(Plot& site, const sim::Site& h, double dt, float d2, bool behind);
    void _spawn_parts(Plot& site);
    void _collapse(Plot& site);
    void _cleanup(Plot& site);
    bool _settled(const Plot& site, const sim::Site& h) const;
    void _target(Plot& site, const sim::Site& h, float distance, bool repair_target);
    void _level_of_detail(Plot& site, float d2);
    // Quarters: laid out once after the sites, brought in line with the storeys after each pass.
    void _lay_quarters();
    void _sync_quarters();
    void _build_quarter(Quarter& q);
    void _show_quarter(Quarter& q, bool shown);

private:
    std::shared_ptr<scenery::Props> _lib;
};

}  // namespace art
