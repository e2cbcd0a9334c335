#pragma once
// The ground under the stage's world: a loop of road frames along which everything road-bound is
// laid out, the three vertex-coloured surfaces the road, verges and solid fittings are built into,
// the eight boost and jump pads, the 21 collectable stars and the placing of props. It answers the
// road frame at a distance and the pad surface height under a road position. The room lays out the
// same pads and stars on its own and decides what they do; this only draws them.
//
// Road coordinates (d, x): d along the loop (wrapping at `length`), x to the right of the direction
// of travel. A road frame turns about the vertical only: local +x to the right, -z forward, +y up.

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/gfx/material.h"
#include "engine/gfx/mesh_node.h"
#include "engine/gfx/node.h"
#include "engine/gfx/surface_builder.h"
#include "engine/core/vec.h"
#include "town/props.h"
#include "sim/rng.h"

class Track : public engine::Node {
public:
    static constexpr int N = 600;  // road frames

    // Pad and star layout: pad n (with n + theme) takes its lane from PAD_LANES[(n + theme) mod 8],
    // is a jump pad when n + theme is odd, and gives its stars STAR_LANES[(n + theme) mod 4].
    static constexpr double PAD_LANES[8] = {0.0, -3.75, 3.75, 0.0, -3.75, 0.0, 3.75, 0.0};
    static constexpr double STAR_LANES[4] = {3.6, 0.0, -3.6, 0.0};
    static constexpr int PAD_COUNT = 8;
    static constexpr int STARS_PER_PAD = 3;  // after every pad but the last
    static constexpr double PAD_HALF_LENGTH = 3.8;
    static constexpr double PAD_HALF_WIDTH = 2.09;
    static constexpr double PAD_BASE = 0.055;  // surface height at a pad's start
    static constexpr double JUMP_END = 1.07;
    static constexpr double BOOST_END = 0.068;
    static constexpr double STAR_HEIGHT = 1.24;

    struct Pad {
        double d = 0.0;  // centre, road distance
        double x = 0.0;  // centre line, lateral
        bool jump = false;
    };
    struct Star {
        double d = 0.0;
        double x = 0.0;
        double y = STAR_HEIGHT;  // resting height
        engine::MeshNode* obj = nullptr;
        bool taken = false;
    };

    explicit Track(std::string name = "Track");

    double length = 0.0;
    std::vector<engine::Transform> frames;  // frame i at i * length / N
    int theme = 0;
    std::shared_ptr<scenery::Props> props;
    sim::Rng rng;
    engine::SurfaceBuilder road_mesh, grass_mesh, stone_mesh;
    std::map<uint32_t, std::shared_ptr<engine::Material>> mat_cache;  // packed sRGB -> flat material
    std::shared_ptr<engine::Material> _surface_material;  // the vertex-colour surfaces' one material
    engine::Color accent = engine::Color::hex(0xee364c);
    std::shared_ptr<engine::Mesh> star_mesh;
    std::vector<Pad> pads;
    std::vector<Star> stars;
    std::vector<std::pair<engine::Node*, float>> balloons;  // node, resting height

    // Builds everything once; which is the theme (the stage passes 0). A second call does nothing.
    void build(int which, std::shared_ptr<scenery::Props> library);
    bool built() const { return _built; }
    // The frame at any road distance, interpolated between the two frames around it (the turn by
    // the shorter arc, the origin linearly). Identity before the frames exist; a distance that is
    // not finite answers the frame at 0.
    engine::Transform frame(double d) const;
    // The pad surface height at (d, lane); 0 off the pads and for coordinates that are not finite.
    double surface_height(double d, double lane) const;
    // Per rendered frame: stars not taken spin and bob, balloons drift. A time that is not finite
    // changes nothing.
    void animate(double time);

protected:
    virtual void _bake() {}
    virtual void _road() {}
    virtual void _pads();
    virtual void _world() {}
    // Turns a builder into a new child mesh node (the track's last child) with the vertex-colour
    // surface material; the builder is left empty.
    virtual scenery::PropNode* _attach(engine::SurfaceBuilder& builder, bool shadows);

    void _quad(engine::SurfaceBuilder& builder, engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Vec3 d,
               engine::Color colour);
    void _strip(engine::SurfaceBuilder& builder, const engine::Transform& A, const engine::Transform& B, float x,
                float h, float x2, float h2, engine::Color colour);
    void _box(const engine::Transform& T, engine::Vec3 centre, engine::Vec3 size, engine::Color colour);
    scenery::PropNode* _mesh(std::shared_ptr<engine::Mesh> mesh, engine::Vec3 position, engine::Color colour);
    scenery::PropNode* _prop(std::string_view key, engine::Vec3 position, float yaw, float factor);
    // The flat-colour material of a colour (albedo = colour, roughness 0.63), one per colour.
    std::shared_ptr<engine::Material> _flat(engine::Color colour);
    // An integer in [lo, hi] from the layout's generator.
    int _draw_int(int lo, int hi);

    // The transform between two frames at fraction f.
    static engine::Transform _between(const engine::Transform& a, const engine::Transform& b, float f);
    // The vertical turn of a frame.
    static float _heading(const engine::Transform& t);

private:
    bool _built = false;
};
