#pragma once
// The mesh kit: flat-shaded, vertex-coloured triangle meshes built from faces, triangles, boxes,
// discs and ovals, finished into one surface with the kit's shared material, and mounted under a
// parent with a visibility range. Every face gets vertices of its own (one normal, one colour), so
// every model is faceted. Triangles wind clockwise seen from the side their normal points to,
// which the renderer takes as the front.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/gfx/mesh.h"
#include "engine/gfx/mesh_node.h"
#include "engine/core/vec.h"

namespace art {

using engine::Basis;
using engine::Color;
using engine::Vec3;

class Shapes {
public:
    // The builder's arrays are part of its interface: subclasses and the figure-baking classes
    // append to them directly, keeping the three vertex arrays parallel and offsetting indices.
    std::vector<Vec3> _vertices;
    std::vector<Vec3> _normals;
    std::vector<Color> _colors;
    std::vector<int32_t> _indices;

    virtual ~Shapes() = default;

    void _vertex(Vec3 pos, Vec3 normal, Color paint);
    void face(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color col);
    void tri(Vec3 a, Vec3 b, Vec3 c, Color col);
    void box(Vec3 p, Vec3 size, Color col, const Basis& axes = Basis{});
    // A capped prism along axes.z; tip >= 0 sets the front (+z) radius: 0 a cone, any negative none.
    void disc(Vec3 p, float radius, float depth, Color col, int sides = 12, const Basis& axes = Basis{},
              float tip = -1.0f);
    // The cached points of a unit sphere: (rings + 1) rows of `sides` points from the -y pole up.
    static const std::vector<Vec3>& _unit_sphere(int sides, int rings);
    // An axis-aligned ellipsoid, poles on +-y.
    void oval(Vec3 p, Vec3 radii, Color col, int sides = 10, int rings = 6);
    // Appends a copy of the other builder's geometry; the other is unchanged.
    void merge(const Shapes& part);
    // Appends every surface of a finished mesh placed by `place`, its normals turned by `turn`
    // (missing normals point up, missing colours are black); a mirroring placement keeps the
    // front faces out.
    void append(const engine::Mesh& mesh, const engine::Transform& place = {}, const Basis& turn = Basis{});
    // One surface of triangles with the shared material; a non-zero origin first shifts this
    // builder's own vertices by -origin (so a second finish shifts again).
    std::shared_ptr<engine::Mesh> finish(Vec3 origin = {});
    // One surface of the builder's arrays as they are, with this material (none allowed) and uvs.
    std::shared_ptr<engine::Mesh> _assemble(std::shared_ptr<engine::Material> material,
                                            std::vector<engine::Vec2> uvs = {}) const;
    // A new mesh node named label under parent, hidden beyond distance metres (0: never) with a
    // 4 m hysteresis margin. mesh may be null.
    static engine::MeshNode* mount(engine::Node& parent, std::shared_ptr<engine::Mesh> mesh, const std::string& label,
                                   float distance = 85.0f);

    int vertex_count() const { return int(_vertices.size()); }

    // The one lit material every kit mesh shares (roughness 0.54, sRGB vertex colours, back faces culled).
    static const std::shared_ptr<engine::Material>& _paint();

    static constexpr float RANGE_MARGIN = 4.0f;

private:
    static std::map<std::pair<int, int>, std::vector<Vec3>>& _spheres();
};

}  // namespace art
