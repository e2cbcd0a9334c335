/*
 * Reworks finished vehicle bodies in two ways, both starting from the mesh on the body's "Core"
 * child. The first half cuts the cab's triangles out of that mesh and mounts a modelled cabin with
 * seats in the space. The second half lifts the wheel arches out of it and merges them with trim,
 * engine and armour meshes into four corner panels. Both swap the Core's mesh for a filtered one
 * and leave the source mesh unchanged. Results live in static caches whose keys hold the source
 * meshes, so an address in a key cannot be reused for another mesh.
 */
#include "vehicles/utility_cab.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

#include "mesh/motor_form.h"
#include "vehicles/seat_layout.h"
#include "cars/car.h"
#include "garage.h"
#include "sim/seats.h"

namespace art {

using engine::Mesh;
using engine::MeshNode;
using engine::Node;
using engine::Surface;
using engine::Vec2;

namespace {

struct Bounds {
    Vec3 lo, hi;
};

Bounds bounds(Vec3 a, Vec3 b, Vec3 c) {
    return {{std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::min({a.z, b.z, c.z})},
            {std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}), std::max({a.z, b.z, c.z})}};
}

// A one-surface mesh with the source surface's vertex arrays and material and other indices.
std::shared_ptr<Mesh> with_indices(const Surface& src, std::vector<int32_t> indices) {
    // The vertex arrays are copied whole, so vertices that the new indices no longer use remain in
    // them.
    Surface s;
    s.positions = src.positions;
    s.normals = src.normals;
    s.colors = src.colors;
    s.uvs = src.uvs;
    s.uvs2 = src.uvs2;
    s.material = src.material;
    s.indices = std::move(indices);
    auto mesh = std::make_shared<Mesh>();
    mesh->add_surface(std::move(s));
    return mesh;
}

// The triangle list of a surface (drawn in order when it has no indices).
std::vector<int32_t> triangles(const Surface& s) {
    if (!s.indices.empty()) return s.indices;
    // Dividing and multiplying by 3 drops an incomplete last triangle: 8 positions give 6 indices.
    std::vector<int32_t> out(size_t(s.positions.size() / 3 * 3));
    for (size_t i = 0; i < out.size(); ++i) out[i] = int32_t(i);
    return out;
}

}  // namespace

namespace utility_cab {

Color _paint_of(int kind) { return Color::hex(cars::Car::parse_hex(garage::entry(kind).body.value_or(""))); }

// Removes whole triangles by their bounds and cuts none, so an opening's edge follows the source
// mesh. The result is cached per core and minibus flag.
std::shared_ptr<Mesh> _hollow(const std::shared_ptr<Mesh>& core, bool minibus) {
    static std::map<std::pair<std::shared_ptr<Mesh>, bool>, std::shared_ptr<Mesh>> cores;
    auto& slot = cores[{core, minibus}];
    if (slot) return slot;
    // A null or empty core yields an empty mesh rather than null, which is cached like any other
    // result.
    if (!core || core->surface_count() == 0) return slot = std::make_shared<Mesh>();
    const Surface& s = core->surface(0);
    // f is the lowest height the cut reaches and r its rear limit; the minibus opens almost to its
    // back, other kinds just over the front cab.
    const float f = minibus ? 0.84f : 0.86f, r = minibus ? 1.725f : -0.365f;
    std::vector<int32_t> kept;
    const std::vector<int32_t> tris = triangles(s);
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const Bounds b = bounds(s.positions[size_t(tris[t])], s.positions[size_t(tris[t + 1])],
                                s.positions[size_t(tris[t + 2])]);
        // The triangle's bounds must overlap the cab's box before either of the two tests below
        // counts.
        const bool cab = b.lo.y < 2.025f && b.hi.y > f && b.lo.z < r && b.hi.z > -1.831f;
        // True for a triangle that crosses the height of 1.38 to 1.39, whatever its x. A side
        // panel at x = 0.95 from y = 0.9 to 1.6 goes, while one from 0.9 to 1.3 stays as the outer
        // skin below the windows.
        const bool sill_band = b.hi.y > 1.39f && b.lo.y < 1.38f;
        // True for a triangle that reaches between x = -0.865 and 0.865 above the floor limit,
        // which clears the space the cabin fills.
        const bool inner = b.hi.x > -0.865f && b.lo.x < 0.865f && b.hi.y > f + 0.015f;
        if (cab && (sill_band || inner)) continue;
        kept.insert(kept.end(), {tris[t], tris[t + 1], tris[t + 2]});
    }
    return slot = with_indices(s, std::move(kept));
}

// Models the interior around the driver's seat measurements, so floor, sill and roof fit the seats
// drawn into it. The cache goes by kind alone and the paint is baked into the mesh, so a kind must
// come with the same paint on every call.
std::shared_ptr<Mesh> _cabin(int kind, Color paint) {
    static std::map<int, std::shared_ptr<Mesh>> salons;
    auto& slot = salons[kind];
    if (slot) return slot;
    const bool bus = kind == sim::seats::MINIBUS;
    const seat_layout::Seat& driver = seat_layout::seat(kind, 0);
    const float fl = driver.floor, si = driver.sill, ro = driver.roof;
    // The cabin runs from fr to bk: a length of 3.794 centred on -0.047 for the minibus, 1.624
    // centred on -1.132 for the others.
    const float fr = -1.944f, bk = bus ? 1.85f : -0.32f, mid = (fr + bk) / 2, len = bk - fr, h = si - fl;
    MotorForm m;
    m.box({0, fl - 0.08f, mid}, {1.922f, 0.16f, len}, DARK);
    m.box({0, ro + 0.042f, mid}, {1.791f, 0.08f, len - 0.17f}, SOFT);
    for (float s : {-1.0f, 1.0f}) m.box({0.924f * s, fl + h / 2, mid}, {0.096f, h, len}, SOFT);
    for (float s : {-1.0f, 1.0f}) m.box({0.956f * s, si - 0.067f, mid}, {0.07f, 0.121f, len - 0.032f}, paint);
    for (float s : {-1.0f, 1.0f}) m.box({0.944f * s, si, mid}, {0.1f, 0.033f, len + 0.024f}, DARK);
    for (float s : {-1.0f, 1.0f}) {
        const float zf = fr + 0.02f, zr = bk - 0.032f;
        // The corner posts lean inward from 0.931 at the sill to 0.86 at the roof; the front pair
        // also leans back by 0.12 and the rear pair forward by 0.09.
        m.beam({0.931f * s, si - 0.06f, zf}, {0.86f * s, ro + 0.072f, zf + 0.12f}, 0.114f, 0.105f, paint);
        m.beam({0.931f * s, si - 0.06f, zr}, {0.86f * s, ro + 0.072f, zr - 0.09f}, 0.114f, 0.105f, paint);
    }
    if (bus) {
        for (float s : {-1.0f, 1.0f}) m.box({0.917f * s, (si + ro) / 2, -0.05f}, {0.083f, ro - si, 0.11f}, DARK);
        for (float s : {-1.0f, 1.0f})
            m.box({0.966f * s, (si + ro) / 2, -0.05f}, {0.025f, ro - si + 0.018f, 0.062f}, paint);
    }
    for (float s : {-1.0f, 1.0f})
        m.beam({0.86f * s, ro - 0.01f, fr + 0.1f}, {0.86f * s, ro - 0.01f, bk - 0.08f}, 0.09f, 0.064f, DARK);
    m.box({0, fl + h / 2, fr + 0.057f}, {1.879f, h + 0.018f, 0.118f}, paint);
    m.box({0, si - 0.04f, fr + 0.128f}, {1.84f, 0.113f, 0.163f}, DARK);
    m.box({0, si + 0.012f, fr + 0.195f}, {0.32f, 0.048f, 0.077f}, STEEL);
    m.box({0, fl + h / 2, bk - 0.045f}, {1.857f, h + 0.018f, 0.102f}, paint);
    // A short cab is closed behind the seats by a wall from sill to roof with six slats, the
    // lowest 0.08 above the sill; the minibus has no such wall.
    if (!bus) {
        m.box({0, (si + ro) / 2, bk - 0.067f}, {1.754f, ro - si, 0.074f}, SOFT);
        for (int i = 0; i < 6; ++i)
            m.box({0.485f, si + 0.08f + 0.075f * float(i), bk - 0.11f}, {0.56f, 0.038f, 0.058f}, DARK);
    }
    // The dump truck's cab draws slots 0 and 1 alone, because slots 2 and 3 belong to the deck
    // that _bench builds.
    const int seats = kind == sim::kinds::DUMP_TRUCK ? 2 : sim::seats::capacity(kind);
    for (int slot_index = 0; slot_index < seats; ++slot_index) seat_layout::chair(m, kind, slot_index);
    seat_layout::wheel(m, kind);
    if (kind == sim::kinds::EXCAVATOR) {
        m.box({0.427f, 1.046f, -1.052f}, {0.539f, 0.374f, 0.428f}, SOFT);
        for (float s : {-1.0f, 1.0f}) {
            // The top of a lever, at x = 0.307 or 0.551; the knobs drawn afterwards are centred on
            // the same points.
            const Vec3 p{0.429f + 0.122f * s, 1.392f, -1.145f};
            m.pipe(p + Vec3{0, -0.19f, 0.041f}, p, 0.023f, STEEL);
        }
        for (float s : {-1.0f, 1.0f}) m.oval({0.429f + 0.122f * s, 1.392f, -1.145f}, {0.05f, 0.074f, 0.05f}, KNOBS, 6, 3);
    }
    return slot = m.finish();
}

// Builds the dump truck's rear deck once: a floor, stowage and the chairs of slots 2 and 3, each
// with a guard rail on its outer side.
std::shared_ptr<Mesh> _bench() {
    static std::shared_ptr<Mesh> bench;
    if (bench) return bench;
    MotorForm m;
    m.box({0, 1.516f, 1.04f}, {1.81f, 0.068f, 1.72f}, SOFT);
    m.box({0.493f, 1.703f, 1.29f}, {0.71f, 0.31f, 0.52f}, DARK);
    m.box({-0.493f, 1.8f, 0.63f}, {0.54f, 0.5f, 0.58f}, DARK);
    m.box({-0.493f, 2.028f, 0.57f}, {0.78f, 0.07f, 1.12f}, STEEL);
    m.box({-0.493f, 2.088f, 0.05f}, {0.78f, 0.09f, 0.1f}, RAILS);
    for (int slot = 2; slot <= 3; ++slot) {
        seat_layout::chair(m, sim::kinds::DUMP_TRUCK, slot);
        const float x = slot == 2 ? -0.82f : 0.82f;
        // Two posts joined at the top by a rail, at z = 1.49 and 0.59 beside the chair.
        m.pipe({x, 1.55f, 1.49f}, {x, 2.24f, 1.49f}, 0.046f, STEEL);
        m.pipe({x, 2.24f, 1.49f}, {x, 2.24f, 0.59f}, 0.046f, RAILS);
        m.pipe({x, 2.24f, 0.59f}, {x, 1.55f, 0.59f}, 0.046f, STEEL);
    }
    return bench = m.finish();
}

// Fits the cabin to a body that must already have a "Core" child with a mesh; without one it logs
// a message and leaves the body as it was.
void mount_body(Node& body, int kind, int crew, Color paint) {
    auto* core = dynamic_cast<MeshNode*>(body.child("Core"));
    if (!core || !core->mesh) {
        std::fprintf(stderr, "utility cab: the body of kind %d has no \"Core\" mesh\n", kind);
        return;
    }
    core->mesh = _hollow(core->mesh, kind == sim::seats::MINIBUS);
    Shapes::mount(body, _cabin(kind, paint), "Cabin", RANGE);
    // The crew deck takes the place of the load, so the rocks are hidden first. If the body has no
    // rocks, that is logged and the deck is still mounted.
    if (kind == sim::kinds::DUMP_TRUCK && crew >= 2) {
        if (Node* rocks = body.child("Rocks"))
            rocks->visible = false;
        else
            std::fprintf(stderr, "utility cab: the dump truck's body has no \"Rocks\"\n");
        Shapes::mount(body, _bench(), "CrewDeck", RANGE);
    }
}

}  // namespace utility_cab

namespace utility_panels {

// Splits the wheel arches from the rest of a core by a flood fill over touching triangles. The
// fill starts at triangles on the outer lip and spreads through shared corner positions, but stays
// within the candidate region. The returned reference stays valid because map nodes do not move
// when others are added.
const Hull& _hull(const std::shared_ptr<Mesh>& core) {
    static std::map<std::shared_ptr<Mesh>, Hull> hulls;
    auto it = hulls.find(core);
    if (it != hulls.end()) return it->second;
    Hull& out = hulls[core];
    // Set before any early return, so a core without arches comes back whole as the hull.
    out.hull = core;
    if (!core || core->surface_count() == 0) return out;
    const Surface& s = core->surface(0);
    const std::vector<int32_t> tris = triangles(s);
    const size_t n = tris.size() / 3;
    std::vector<char> candidate(n, 0), marked(n, 0);
    using Key = std::tuple<float, float, float>;
    std::map<Key, std::vector<size_t>> at;
    std::vector<size_t> stack;
    for (size_t t = 0; t < n; ++t) {
        const Vec3 p[3] = {s.positions[size_t(tris[3 * t])], s.positions[size_t(tris[3 * t + 1])],
                           s.positions[size_t(tris[3 * t + 2])]};
        const Bounds b = bounds(p[0], p[1], p[2]);
        // A candidate lies entirely within one of four corner regions: y from 0.38 to 1.12, x at
        // least 0.64 from the centre and z between 0.55 and 1.87 from it, on either side.
        const bool ok = b.lo.y >= 0.38f && b.hi.y <= 1.12f && (b.lo.x >= 0.64f || b.hi.x <= -0.64f) &&
                        (b.lo.z >= 0.55f || b.hi.z <= -0.55f) && b.lo.z >= -1.87f && b.hi.z <= 1.87f;
        if (!ok) continue;
        candidate[t] = 1;
        bool seed = false;
        for (const Vec3& q : p) {
            // Corners are matched by exact position, not by index, so triangles with separate
            // copies of a vertex still count as touching. Since candidates alone are entered here,
            // the fill cannot run on into the rest of the body.
            at[{q.x, q.y, q.z}].push_back(t);
            // One corner far enough out, up and along makes the triangle a starting point.
            seed = seed || (std::fabs(q.x) > 1.04f && q.y > 0.62f && std::fabs(q.z) > 0.76f);
        }
        if (seed) stack.push_back(t);
    }
    while (!stack.empty()) {
        const size_t t = stack.back();
        stack.pop_back();
        // A triangle can be pushed several times before it is first taken off the stack; the
        // repeats end here.
        if (marked[t]) continue;
        marked[t] = 1;
        for (int k = 0; k < 3; ++k) {
            const Vec3 q = s.positions[size_t(tris[3 * t + size_t(k)])];
            auto reg = at.find({q.x, q.y, q.z});
            if (reg == at.end()) continue;
            for (size_t other : reg->second)
                if (!marked[other]) stack.push_back(other);
            // The triangles at this position are now marked or on the stack, so emptying the list
            // keeps it from being scanned again.
            reg->second.clear();
        }
    }
    std::vector<int32_t> hull, arches;
    for (size_t t = 0; t < n; ++t) {
        std::vector<int32_t>& into = marked[t] ? arches : hull;
        into.insert(into.end(), {tris[3 * t], tris[3 * t + 1], tris[3 * t + 2]});
    }
    if (arches.empty()) return out;
    out.hull = with_indices(s, std::move(hull));
    out.arches = with_indices(s, std::move(arches));
    return out;
}

namespace {

// One pass of polygon clipping to sign * p[axis] >= 0; crossings land exactly on the plane.
std::vector<Vec3> clip(const std::vector<Vec3>& poly, int axis, float sign) {
    auto coord = [axis](const Vec3& v) { return axis == 0 ? v.x : v.z; };
    std::vector<Vec3> out;
    if (poly.empty()) return out;
    // Starting from the last corner includes the closing edge of the polygon.
    Vec3 prev = poly.back();
    for (const Vec3& cur : poly) {
        const float dp = coord(prev) * sign, dc = coord(cur) * sign;
        if ((dp < 0) != (dc < 0)) {
            // The signs differ here, so the divisor cannot be zero. An edge from -1 to 3 gives -1
            // / -4 = 0.25, a quarter of the way along.
            const float t = coord(prev) / (coord(prev) - coord(cur));
            Vec3 x = prev + (cur - prev) * t;
            (axis == 0 ? x.x : x.z) = 0.0f;
            out.push_back(x);
        }
        // Corners exactly on the plane are kept for either sign, so both halves end on the same
        // edge.
        if (dc >= 0) out.push_back(cur);
        prev = cur;
    }
    return out;
}

// Accumulates triangles and merges identical vertices when done.
struct Quarter {
    std::vector<Vec3> positions, normals;
    std::vector<Color> colors;
    std::vector<Vec2> uvs, uvs2;
    std::shared_ptr<engine::Material> material;

    void add(Vec3 p, Vec3 n, Color c, Vec2 uv, Vec2 uv2) {
        positions.push_back(p);
        normals.push_back(n);
        colors.push_back(c);
        uvs.push_back(uv);
        uvs2.push_back(uv2);
    }

    std::shared_ptr<Mesh> commit() const {
        auto mesh = std::make_shared<Mesh>();
        // A quarter that received no triangles becomes a mesh without surfaces, not a null
        // pointer.
        if (positions.empty()) return mesh;
        Surface s;
        s.material = material;
        // Vertices merge when position, normal, colour and both uv sets are equal, so corners
        // where two faces meet at an angle keep their separate normals.
        std::map<std::array<float, 15>, int32_t> seen;
        for (size_t i = 0; i < positions.size(); ++i) {
            const std::array<float, 15> key = {positions[i].x, positions[i].y, positions[i].z, normals[i].x,
                                               normals[i].y,   normals[i].z,   colors[i].r,    colors[i].g,
                                               colors[i].b,    colors[i].a,    uvs[i].x,       uvs[i].y,
                                               uvs2[i].x,      uvs2[i].y,      0.0f};
            // The index offered is the one the vertex will get if it is new; for a known vertex,
            // emplace returns the stored index instead.
            auto [it, fresh] = seen.emplace(key, int32_t(s.positions.size()));
            if (fresh) {
                s.positions.push_back(positions[i]);
                s.normals.push_back(normals[i]);
                s.colors.push_back(colors[i]);
                s.uvs.push_back(uvs[i]);
                s.uvs2.push_back(uvs2[i]);
            }
            s.indices.push_back(it->second);
        }
        mesh->add_surface(std::move(s));
        return mesh;
    }
};

}  // namespace

// Cuts the pieces, placed in the body's space, along the planes x = 0 and z = 0 into four meshes.
// Quarter 0 is -x -z, 1 is +x -z, 2 is -x +z and 3 is +x +z. Null and empty pieces are skipped.
std::array<std::shared_ptr<Mesh>, 4> _quarters(const std::vector<Piece>& sources) {
    std::array<Quarter, 4> quarters;
    for (const Piece& src : sources) {
        if (!src.mesh || src.mesh->surface_count() == 0) continue;
        const Surface& s = src.mesh->surface(0);
        // The first material found serves all four quarters, so pieces with different materials
        // end up drawn with one.
        for (Quarter& q : quarters)
            if (!q.material) q.material = s.material;
        // Normals follow the inverse transpose, so a non-uniform scale keeps them square to
        // their faces.
        const engine::Basis normal_matrix = src.place.basis.inverse().transposed();
        const std::vector<int32_t> tris = triangles(s);
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            // Colour, uvs and normal come from the triangle's first vertex and apply to the whole
            // face, so corners made by clipping need no interpolation.
            const size_t first = size_t(tris[t]);
            const Vec3 p[3] = {src.place.xform(s.positions[size_t(tris[t])]),
                               src.place.xform(s.positions[size_t(tris[t + 1])]),
                               src.place.xform(s.positions[size_t(tris[t + 2])])};
            const Bounds b = bounds(p[0], p[1], p[2]);
            const Color col = first < s.colors.size() ? s.colors[first] : Color{};
            const Vec2 uv = first < s.uvs.size() ? s.uvs[first] : Vec2{0.53f, 0.04f};
            const Vec2 uv2 = first < s.uvs2.size() ? s.uvs2[first] : Vec2{};
            const Vec3 n = (normal_matrix * (first < s.normals.size() ? s.normals[first] : Vec3{0, 1, 0})).normalized();
            const bool straddle_x = b.lo.x < 0 && 0 < b.hi.x, straddle_z = b.lo.z < 0 && 0 < b.hi.z;
            for (int i = 0; i < 4; ++i) {
                const float sx = i % 2 == 0 ? -1.0f : 1.0f, sz = i < 2 ? -1.0f : 1.0f;
                // Skips triangles wholly on the other side. One lying flat in the plane x = 0
                // passes the test for the positive side alone, so it is not added twice; the next
                // line treats z the same way.
                if (sx > 0 ? (b.hi.x <= 0 && b.lo.x < 0) : (b.lo.x >= 0)) continue;
                if (sz > 0 ? (b.hi.z <= 0 && b.lo.z < 0) : (b.lo.z >= 0)) continue;
                std::vector<Vec3> poly(p, p + 3);
                // Clipping runs just for triangles that really cross the plane; the others keep
                // their exact corners.
                if (straddle_x) {
                    poly = clip(poly, 0, sx);
                    if (poly.size() < 3) continue;
                }
                if (straddle_z) {
                    poly = clip(poly, 2, sz);
                    if (poly.size() < 3) continue;
                }
                // Clipping a triangle leaves a convex polygon of at most five corners, which a fan
                // from corner 0 divides into at most three triangles.
                for (size_t k = 1; k + 1 < poly.size(); ++k) {
                    // Drops slivers, such as those left when an edge starts exactly on the plane
                    // and the clip adds the same point twice. The value compared is the square of
                    // twice the area.
                    if ((poly[k] - poly[0]).cross(poly[k + 1] - poly[0]).length_sq() < 1e-11f) continue;
                    for (const Vec3& v : {poly[0], poly[k], poly[k + 1]}) quarters[size_t(i)].add(v, n, col, uv, uv2);
                }
            }
        }
    }
    std::array<std::shared_ptr<Mesh>, 4> out;
    for (size_t i = 0; i < 4; ++i) out[i] = quarters[i].commit();
    return out;
}

// Replaces the body's arches and trim parts with four corner panels and returns them in the order
// _quarters uses. Without a "Core" mesh node it logs a message and returns four null pointers,
// with `parts` untouched.
std::array<MeshNode*, 4> fit_body(Node& body, int kind, std::vector<Node*>& parts,
                                  const std::shared_ptr<Mesh>& engine_mesh, const std::shared_ptr<Mesh>& armor) {
    std::array<MeshNode*, 4> panels{};
    auto* core = dynamic_cast<MeshNode*>(body.child("Core"));
    if (!core) {
        std::fprintf(stderr, "utility panels: the body of kind %d has no \"Core\" mesh\n", kind);
        return panels;
    }
    const Hull& hull = _hull(core->mesh);
    core->mesh = hull.hull;
    std::vector<MeshNode*> trim;
    for (Node* part : parts)
        if (part && std::find(TRIM.begin(), TRIM.end(), part->name) != TRIM.end()) {
            // The trim's shape goes into the panels, so the original node is hidden to keep it
            // from being drawn twice.
            part->visible = false;
            if (auto* m = dynamic_cast<MeshNode*>(part)) trim.push_back(m);
        }
    using Key = std::tuple<int, std::shared_ptr<Mesh>, std::shared_ptr<Mesh>>;
    static std::map<Key, std::array<std::shared_ptr<Mesh>, 4>> cache;
    // The key leaves out the hull and the trim, so bodies with the same kind, engine mesh and
    // armour must also share those: a cache hit reuses the panels cut for the first one.
    const Key key{kind, engine_mesh, armor};
    auto it = cache.find(key);
    if (it == cache.end()) {
        std::vector<Piece> sources;
        if (hull.arches) sources.push_back({hull.arches, {}});
        // Trim nodes may sit anywhere below the body, so their world transforms are brought back
        // into its space. The arches, engine and armour are taken as already being in that space.
        const engine::Transform to_body = body.global_transform().inverse();
        for (MeshNode* m : trim) sources.push_back({m->mesh, to_body * m->global_transform()});
        if (engine_mesh) sources.push_back({engine_mesh, {}});
        if (armor) sources.push_back({armor, {}});
        it = cache.emplace(key, _quarters(sources)).first;
    }
    // The caller's list now holds the four panels alone; nodes it named before remain on the body.
    parts.clear();
    for (size_t i = 0; i < 4; ++i) {
        panels[i] = Shapes::mount(body, it->second[i], "Panel" + std::to_string(i), 0);
        // The panels take over the Core's override as it is now; a later change to the Core's does
        // not reach them.
        panels[i]->material_override = core->material_override;
        parts.push_back(panels[i]);
    }
    return panels;
}

}  // namespace utility_panels

}  // namespace art
