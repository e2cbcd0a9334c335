// The generated vehicle scenes carry the node names, child order and arrays the models read.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vehicles/air/air.h"
#include "vehicles/seat_layout.h"
#include "vehicles/utility_cab.h"
#include "assets_dir.h"
#include "vehicles/cars/car.h"
#include "vehicles/cars/steam.h"
#include "engine/gfx/mesh_node.h"
#include "engine/gfx/scene_asset.h"
#include "vehicles/garage.h"
#include "sim/fleet.h"
#include "sim/seats.h"

using namespace vehicles_test;

namespace {

// Keyed by the value of Car::rig_kind, not directly by vehicle id. required() reads it with at(),
// which throws on a missing key, so a new rig kind needs an entry here.
const std::map<int, std::vector<std::string>> TOOLS = {
    {0, {"Ladder"}}, {38, {"Plow"}}, {40, {"Tail"}}, {41, {"Tail"}}, {42, {"Tail"}}, {53, {"Chute"}},
    {54, {"Equipment", "Boom", "Piston", "Cable", "Hook"}},
    {55, {"Equipment", "Boom", "Elbow", "Piston", "Cylinder", "Bucket"}},
    {56, {"Blade"}}, {57, {"DrumFront", "DrumBack"}}, {58, {"Forks"}}, {59, {"Equipment", "Boom", "Piston", "Basket"}},
    {61, {"Equipment", "Auger"}}, {63, {"Screed"}}, {64, {"Boom", "Cable", "Hook"}}, {67, {"Hopper"}},
    {68, {"Pump"}}, {69, {"Brushes"}}, {76, {"Hitch"}}, {77, {"Reel"}},
};

// What each id's scene must hold beyond "Core": the names the light bar, steam, rigs and cabs look up.
std::vector<std::string> required(int id) {
    std::vector<std::string> names;
    const int air = garage::air_type(id);
    // Aircraft return early and take none of the road and rail rules below. The part tables are
    // indexed by air type, not by id, and a null AUX entry means there is no such part to ask for.
    if (air >= 0) {
        for (const char* n : air::Air::IMPACT_PARTS[air]) names.push_back(n);
        names.push_back(air::Air::DRIVE[air]);
        if (air::Air::AUX[air]) names.push_back(air::Air::AUX[air]);
        if (id == 104 || id == 106) names.push_back("Lightbar");
        return names;
    }
    if (garage::train(id)) names.insert(names.end(), {"Chimney", "RodL", "RodR"});
    // The loop is a membership test: the ids are distinct, so the name is added at most once.
    for (int k : {0, 1, 2, 35, 65, 72, 75, 124, 125, 126})
        if (k == id) names.push_back("Lightbar");
    if (id == 64) names.push_back("Beacon");
    if (id == 0) names.insert(names.end(), {"SideLeft", "SideRight"});
    if (id == 1) names.insert(names.end(), {"PanelLeft", "PanelRight"});
    if (id == 2) names.push_back("RearBumper");
    if (id == 52) names.push_back("Rocks");
    // A negative rig kind means the vehicle has no rig, and the table is then not consulted.
    if (int rig = cars::Car::rig_kind(id); rig >= 0)
        for (const auto& n : TOOLS.at(rig)) names.push_back(n);
    return names;
}

// Casting a null node gives null, so a missing child is reported here as a failure and the caller
// goes on with an empty surface. ASSERT macros cannot be used in a function that returns a value.
// The reference otherwise points into the node's mesh, so the tree must stay alive while it is
// used.
const engine::Surface& first_surface(const engine::Node* n) {
    const auto* m = dynamic_cast<const engine::MeshNode*>(n);
    EXPECT_TRUE(m && m->mesh && m->mesh->surface_count() > 0) << (n ? n->name : "none");
    static engine::Surface empty;
    return m && m->mesh && m->mesh->surface_count() > 0 ? m->mesh->surface(0) : empty;
}

}  // namespace

TEST(VehicleScenes, EveryBodyCarriesItsNamedPieces) {
    use_build_assets();
    int checked = 0;
    for (int id = 0; id < garage::COUNT; ++id) {
        if (sim::fleet::has(id)) continue;
        auto asset = garage::model(id);
        ASSERT_FALSE(garage::uses_fallback(id)) << id;
        auto tree = asset->instantiate();
        // Core alone is not enough: the scene needs at least one further piece, and Core has to
        // come first among the children.
        ASSERT_GT(tree->child_count(), 1) << id;
        EXPECT_EQ(tree->child_at(0)->name, "Core") << id;
        for (const auto& c : tree->children()) {
            const engine::Surface& s = first_surface(c.get());
            EXPECT_TRUE(s.valid()) << id << " " << c->name;
            EXPECT_FALSE(s.indices.empty()) << id << " " << c->name;
            // The vertex arrays run in parallel, so one index must be valid in each of them. A
            // shorter array would leave some vertices without a value.
            EXPECT_EQ(s.normals.size(), s.positions.size()) << id << " " << c->name;
            EXPECT_EQ(s.colors.size(), s.positions.size()) << id << " " << c->name;
            EXPECT_EQ(s.uvs2.size(), s.positions.size()) << id << " " << c->name;
        }
        for (const auto& name : required(id)) EXPECT_NE(tree->child(name), nullptr) << id << " lacks " << name;
        ++checked;
    }
    // Pins the number of ids skipped as fleet kinds at 20, so the loop cannot pass by quietly
    // checking fewer scenes. Moving a kind into or out of the fleet means changing this number.
    EXPECT_EQ(checked, garage::COUNT - 20);
}

TEST(VehicleScenes, DumpTruckAndExcavatorShareOneCore) {
    use_build_assets();
    // Both trees are kept in locals because the surface references below point into their meshes.
    auto a = garage::model(52)->instantiate(), b = garage::model(55)->instantiate();
    const engine::Surface &ca = first_surface(a->child("Core")), &cb = first_surface(b->child("Core"));
    ASSERT_FALSE(ca.positions.empty());
    EXPECT_EQ(ca.positions, cb.positions);
    EXPECT_EQ(ca.indices, cb.indices);
    EXPECT_EQ(ca.colors, cb.colors);
}

// The excavator is modelled in its rest pose: boom from the slew pivot to the boom head, the stick
// on to the bucket pin, the bucket edge 0.32 m below the pin and 0.24 m toward the front.
TEST(VehicleScenes, ExcavatorRestPose) {
    use_build_assets();
    auto tree = garage::model(55)->instantiate();
    // Checks that a part's bounding box reaches both of its pivots and is long enough to join
    // them. The x coordinate is left out of the reach test but counts in the length.
    auto spans = [&](const char* name, engine::Vec3 a, engine::Vec3 b) {
        const engine::Surface& s = first_surface(tree->child(name));
        engine::Aabb box;
        for (auto p : s.positions) box.expand(p);
        for (engine::Vec3 p : {a, b}) {
            // Clamping returns the point itself when it is inside the box, so the difference is
            // the distance outside it. For the boom head at y 2.79, a box top of 2.6 passes and
            // one of 2.5 fails.
            EXPECT_NEAR(p.y, std::clamp(p.y, box.min.y, box.max.y), 0.2f) << name;
            EXPECT_NEAR(p.z, std::clamp(p.z, box.min.z, box.max.z), 0.2f) << name;
        }
        EXPECT_GT(box.size().length(), (b - a).length() * 0.9f) << name;
    };
    // The boom ends where the elbow starts, so the two calls share a point; move both together.
    // The pivots are about 1.36 apart, so the box diagonal must exceed about 1.22.
    spans("Boom", {0, 1.614f, 0.556f}, {0, 2.79f, 1.237f});
    spans("Elbow", {0, 2.79f, 1.237f}, {0, 1.68f, 1.988f});
    spans("Piston", {0.28f, 1.427f, 1.035f}, {0.28f, 2.689f, 1.293f});
    spans("Cylinder", {0.2f, 2.843f, 1.582f}, {0.2f, 1.721f, 2.159f});
    const engine::Surface& bucket = first_surface(tree->child("Bucket"));
    float lowest = 1e9f;
    for (auto p : bucket.positions) lowest = std::min(lowest, p.y);
    // 1.68 is the height at which the elbow ends, so the lowest bucket vertex has to lie between
    // about 1.32 and 1.38.
    EXPECT_NEAR(lowest, 1.68f - 0.33f, 0.03f);
}

TEST(VehicleScenes, AxleTyreAndParts) {
    use_build_assets();
    for (const char* path : {"cars/axle", "cars/tire", "cars/fallback"}) {
        auto tree = garage::scene(path)->instantiate();
        ASSERT_GT(tree->child_count(), 0) << path;
        EXPECT_FALSE(first_surface(tree->child_at(0)).positions.empty()) << path;
    }
    // The tyre's hub (the trim-painted face) is its outer side, toward +x.
    auto tyre = garage::scene("cars/tire")->instantiate();
    const engine::Surface& t = first_surface(tyre->child_at(0));
    // Counts the trim vertices, since the position check inside the loop would pass unnoticed if
    // no vertex matched.
    int hub = 0;
    for (size_t i = 0; i < t.positions.size(); ++i)
        if (t.uvs[i].x > 1.5f) {
            EXPECT_GT(t.positions[i].x, 0.1f);
            ++hub;
        }
    EXPECT_GT(hub, 0);
    // Lamps of a light bar: a red one on the left and a blue one on the right in the second uv set.
    auto police = garage::model(35)->instantiate();
    const engine::Surface& bar = first_surface(police->child("Lightbar"));
    // Both start at 0 and the final comparisons are strict, so a lamp colour that is absent fails
    // as well. With several matching vertices the last one decides.
    float red_x = 0, blue_x = 0;
    for (size_t i = 0; i < bar.positions.size(); ++i) {
        if (bar.uvs2[i].x > 0.5f) red_x = bar.positions[i].x;
        if (bar.uvs2[i].x < -0.5f) blue_x = bar.positions[i].x;
    }
    EXPECT_LT(red_x, 0.0f);
    EXPECT_GT(blue_x, 0.0f);
}

namespace {

struct Triangle {
    engine::Vec3 p[3];
    engine::Color colour;
};

// Copies positions out of the first surface, so the list stays usable after the mesh is gone. A
// triangle takes the colour of its first corner, which is enough for faces painted in one colour.
std::vector<Triangle> triangles_of(const engine::Mesh& mesh) {
    std::vector<Triangle> out;
    const engine::Surface& s = mesh.surface(0);
    for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
        Triangle t;
        for (int k = 0; k < 3; ++k) t.p[k] = s.positions[size_t(s.indices[i + size_t(k)])];
        t.colour = s.colors.empty() ? engine::Color{} : s.colors[size_t(s.indices[i])];
        out.push_back(t);
    }
    return out;
}

// Where the line through (u, v) along the third axis (axes by index: 0 x, 1 y, 2 z) crosses the
// triangle: that axis's coordinate there; nothing when it misses.
std::optional<float> cross(const Triangle& t, float u, float v, int ui, int vi, int wi) {
    auto at = [](engine::Vec3 p, int i) { return i == 0 ? p.x : i == 1 ? p.y : p.z; };
    const float u0 = at(t.p[0], ui), v0 = at(t.p[0], vi), u1 = at(t.p[1], ui), v1 = at(t.p[1], vi);
    const float u2 = at(t.p[2], ui), v2 = at(t.p[2], vi);
    // Twice the signed area of the triangle as projected on the (u, v) plane. Near zero it is seen
    // edge-on, and the divisions below would blow up.
    const float d = (v1 - v2) * (u0 - u2) + (u2 - u1) * (v0 - v2);
    if (std::fabs(d) < 1e-9f) return std::nullopt;
    // a, b and c are the corner weights, summing to 1. For corners (0,0), (1,0), (0,1) with third
    // coordinates 5, 6, 7, the point (0.25, 0.25) gives 0.5, 0.25, 0.25 and the result 5.75.
    const float a = ((v1 - v2) * (u - u2) + (u2 - u1) * (v - v2)) / d;
    const float b = ((v2 - v0) * (u - u2) + (u0 - u2) * (v - v2)) / d;
    const float c = 1 - a - b;
    // A weight of exactly 0 is accepted, so a line through an edge shared by two triangles is not
    // lost between them.
    if (a < 0 || b < 0 || c < 0) return std::nullopt;
    return a * at(t.p[0], wi) + b * at(t.p[1], wi) + c * at(t.p[2], wi);
}

bool close(engine::Color a, engine::Color b) {
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) < 0.02f;
}

}  // namespace

// The utility cab opens each special vehicle's Core: no opaque glass is left in the opened cab, a
// look through the side window at each seat's head reaches the rider, and seen from above the
// roof covers the code-built cabin (its headliner included) wherever the cabin lies under it.
TEST(VehicleScenes, CabsOpenUnderTheirRoofs) {
    use_build_assets();
    const engine::Color glass = engine::Color::hex(0x2c4258);
    for (int kind : {10, 52, 55}) {
        SCOPED_TRACE(::testing::Message() << "kind " << kind);
        const bool bus = kind == 10;
        auto tree = garage::model(kind)->instantiate();
        const auto* core = dynamic_cast<const engine::MeshNode*>(tree->child("Core"));
        ASSERT_TRUE(core && core->mesh);
        const auto raw = triangles_of(*core->mesh);
        // The hollowed mesh may be a temporary here; triangles_of has copied what it needs by the
        // end of the statement.
        const auto kept = triangles_of(*art::utility_cab::_hollow(core->mesh, bus));
        const auto cabin = triangles_of(*art::utility_cab::_cabin(kind, art::utility_cab::_paint_of(kind)));
        // The opened volume: over the floor, under 2.025 m, from the front to the cab's back.
        const float f = bus ? 0.84f : 0.86f, r = bus ? 1.725f : -0.365f;
        // Tests whether the triangle's y and z ranges overlap the volume, ignoring x. A pane only
        // partly inside counts: in a short cab, z from -0.5 to 0.2 qualifies because -0.5 is below
        // -0.365.
        auto inside = [&](const Triangle& t) {
            float lo_y = 1e9f, hi_y = -1e9f, lo_z = 1e9f, hi_z = -1e9f;
            for (const auto& p : t.p) {
                lo_y = std::min(lo_y, p.y), hi_y = std::max(hi_y, p.y);
                lo_z = std::min(lo_z, p.z), hi_z = std::max(hi_z, p.z);
            }
            return lo_y < 2.025f && hi_y > f && lo_z < r && hi_z > -1.831f;
        };
        // Shows that the untouched Core has glass in this volume. Without it, the check on the
        // hollowed triangles could pass simply because the colour or the bounds no longer match.
        int panes = 0;
        for (const auto& t : raw) panes += close(t.colour, glass) && inside(t);
        EXPECT_GT(panes, 0) << "the scene glazes its cab";
        for (const auto& t : kept)
            EXPECT_FALSE(close(t.colour, glass) && inside(t))
                << "glass left at " << t.p[0].x << " " << t.p[0].y << " " << t.p[0].z;

        // The dump truck's slots 2 and 3 sit behind the cab at positive z, so they have no side
        // window to look through.
        const int seats = kind == 52 ? 2 : sim::seats::capacity(kind);
        for (int seat = 0; seat < seats; ++seat) {
            const auto& s = art::seat_layout::seat(kind, seat);
            const float side = s.hip.x < 0 ? -1.0f : 1.0f;
            // Casts a line along x at three heights. For a hip at x -0.455, a surface at -1.1
            // gives 1.1, above the limit of 0.755, and fails; one at +1.1 gives -1.1 and is
            // ignored, being on the other side.
            for (float y : {1.5f, 1.7f, 1.9f})
                for (const auto& t : kept)
                    if (auto x = cross(t, y, s.hip.z, 1, 2, 0))
                        EXPECT_FALSE(*x * side > std::fabs(s.hip.x) + 0.3f)
                            << "seat " << seat << ": the window is shut at height " << y << ", x " << *x;
        }

        // Sampling stops 0.1 short of this value, at about z 1.75 for the minibus and -0.42 for
        // the other two.
        const float back = bus ? 1.85f : -0.32f;
        for (float x = -0.85f; x <= 0.85f; x += 0.1f)
            for (float z = -1.85f; z <= back - 0.1f; z += 0.1f) {
                // The huge negative value means nothing was hit; otherwise the highest crossing
                // wins. Columns without cabin are skipped, but cabin with no roof above leaves
                // roof at the sentinel and fails.
                float roof = -1e9f, below = -1e9f;
                for (const auto& t : kept)
                    if (auto y = cross(t, x, z, 0, 2, 1)) roof = std::max(roof, *y);
                for (const auto& t : cabin)
                    if (auto y = cross(t, x, z, 0, 2, 1)) below = std::max(below, *y);
                if (below > -1e9f) EXPECT_GT(roof, below) << "the cabin shows through the roof at " << x << " " << z;
            }
    }
}

// A locomotive's steam rises from the top of its chimney.
TEST(VehicleScenes, SteamRisesFromTheChimneyTop) {
    use_build_assets();
    int trains = 0;
    for (int id = 0; id < garage::COUNT; ++id) {
        if (!garage::train(id)) continue;
        ++trains;
        auto tree = garage::model(id)->instantiate();
        const auto* pipe = dynamic_cast<const engine::MeshNode*>(tree->child("Chimney"));
        ASSERT_TRUE(pipe && pipe->mesh) << id;
        auto* steam = tree->add<cars::Steam>();
        ASSERT_TRUE(steam->setup(*tree, false)) << id;
        // Adds the mesh's highest y to the node's origin, so origin y 1.2 and mesh top 0.5 give
        // 1.7. Rotation and scale of the node are not applied, so this holds for a chimney that is
        // only translated.
        const engine::Vec3 top = pipe->transform.origin + engine::Vec3{0, pipe->mesh->aabb().max.y, 0};
        EXPECT_NEAR((steam->origin - top).length(), 0.0f, 1e-4f) << id;
    }
    // Fixes the number of locomotives, so the test cannot pass without having looked at any.
    EXPECT_EQ(trains, 11);
}
