// The generated vehicle scenes carry the node names, child order and arrays the models read.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "vehicles/air/air.h"
#include "assets_dir.h"
#include "vehicles/cars/car.h"
#include "engine/gfx/mesh_node.h"
#include "engine/gfx/scene_asset.h"
#include "vehicles/garage.h"
#include "sim/fleet.h"

using namespace vehicles_test;

namespace {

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
    if (air >= 0) {
        for (const char* n : air::Air::IMPACT_PARTS[air]) names.push_back(n);
        names.push_back(air::Air::DRIVE[air]);
        if (air::Air::AUX[air]) names.push_back(air::Air::AUX[air]);
        if (id == 104 || id == 106) names.push_back("Lightbar");
        return names;
    }
    if (garage::train(id)) names.insert(names.end(), {"Chimney", "RodL", "RodR"});
    for (int k : {0, 1, 2, 35, 65, 72, 75, 124, 125, 126})
        if (k == id) names.push_back("Lightbar");
    if (id == 64) names.push_back("Beacon");
    if (id == 0) names.insert(names.end(), {"SideLeft", "SideRight"});
    if (id == 1) names.insert(names.end(), {"PanelLeft", "PanelRight"});
    if (id == 2) names.push_back("RearBumper");
    if (id == 52) names.push_back("Rocks");
    if (int rig = cars::Car::rig_kind(id); rig >= 0)
        for (const auto& n : TOOLS.at(rig)) names.push_back(n);
    return names;
}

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
        ASSERT_GT(tree->child_count(), 1) << id;
        EXPECT_EQ(tree->child_at(0)->name, "Core") << id;
        for (const auto& c : tree->children()) {
            const engine::Surface& s = first_surface(c.get());
            EXPECT_TRUE(s.valid()) << id << " " << c->name;
            EXPECT_FALSE(s.indices.empty()) << id << " " << c->name;
            EXPECT_EQ(s.normals.size(), s.positions.size()) << id << " " << c->name;
            EXPECT_EQ(s.colors.size(), s.positions.size()) << id << " " << c->name;
            EXPECT_EQ(s.uvs2.size(), s.positions.size()) << id << " " << c->name;
        }
        for (const auto& name : required(id)) EXPECT_NE(tree->child(name), nullptr) << id << " lacks " << name;
        ++checked;
    }
    EXPECT_EQ(checked, garage::COUNT - 20);
}

TEST(VehicleScenes, DumpTruckAndExcavatorShareOneCore) {
    use_build_assets();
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
    auto spans = [&](const char* name, engine::Vec3 a, engine::Vec3 b) {
        const engine::Surface& s = first_surface(tree->child(name));
        engine::Aabb box;
        for (auto p : s.positions) box.expand(p);
        for (engine::Vec3 p : {a, b}) {
            EXPECT_NEAR(p.y, std::clamp(p.y, box.min.y, box.max.y), 0.2f) << name;
            EXPECT_NEAR(p.z, std::clamp(p.z, box.min.z, box.max.z), 0.2f) << name;
        }
        EXPECT_GT(box.size().length(), (b - a).length() * 0.9f) << name;
    };
    spans("Boom", {0, 1.614f, 0.556f}, {0, 2.79f, 1.237f});
    spans("Elbow", {0, 2.79f, 1.237f}, {0, 1.68f, 1.988f});
    spans("Piston", {0.28f, 1.427f, 1.035f}, {0.28f, 2.689f, 1.293f});
    spans("Cylinder", {0.2f, 2.843f, 1.582f}, {0.2f, 1.721f, 2.159f});
    const engine::Surface& bucket = first_surface(tree->child("Bucket"));
    float lowest = 1e9f;
    for (auto p : bucket.positions) lowest = std::min(lowest, p.y);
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
    float red_x = 0, blue_x = 0;
    for (size_t i = 0; i < bar.positions.size(); ++i) {
        if (bar.uvs2[i].x > 0.5f) red_x = bar.positions[i].x;
        if (bar.uvs2[i].x < -0.5f) blue_x = bar.positions[i].x;
    }
    EXPECT_LT(red_x, 0.0f);
    EXPECT_GT(blue_x, 0.0f);
}
