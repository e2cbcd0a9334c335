// Gun models: the generic models by rank, the rotor's ports, the muzzle faces, and the held gun
// chosen per seat (generic fallbacks, remote seats, the rotary items, the item cache).

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "engine/gfx/mesh.h"
#include "figures/guns.h"
#include "sim/armory.h"
#include "sim/modules.h"

using namespace figures;

TEST(Guns, ModelClampsRankAndCachesEachMesh) {
    EXPECT_EQ(sidearm::model(-1), sidearm::model(0));
    EXPECT_EQ(sidearm::model(7), sidearm::burst());
    EXPECT_EQ(sidearm::model(3), sidearm::burst());
    EXPECT_NE(sidearm::model(0), sidearm::model(1));
    EXPECT_EQ(sidearm::rotor(), sidearm::rotor());
    EXPECT_EQ(sidearm::flash(), sidearm::flash());
}

TEST(Guns, PortsGoRoundTheRotor) {
    struct Case {
        int i;
        engine::Vec3 want;
    } cases[] = {{0, {0, 0.164f, -0.8675f}},        {3, {0, -0.164f, -0.8675f}},
                 {1, {-0.14203f, 0.082f, -0.8675f}}, {2, {-0.14203f, -0.082f, -0.8675f}},
                 {4, {0.14203f, -0.082f, -0.8675f}}, {5, {0.14203f, 0.082f, -0.8675f}}};
    for (const Case& c : cases) {
        const engine::Vec3 p = sidearm::port(c.i);
        EXPECT_NEAR(p.x, c.want.x, 1e-4) << c.i;
        EXPECT_NEAR(p.y, c.want.y, 1e-4) << c.i;
        EXPECT_NEAR(p.z, c.want.z, 1e-6) << c.i;
    }
}

TEST(Guns, MuzzleFacesAreTheFrontmostPoints) {
    EXPECT_NEAR(sidearm::burst()->aabb().min.z, -1.0765f, 1e-4);
    EXPECT_NEAR(sidearm::rapid()->aabb().min.z, -0.5505f, 1e-4);
    EXPECT_NEAR(sidearm::rotor()->aabb().min.z, -sidearm::PORT_FACE, 1e-4);
    // Generic pistols: the muzzle sits just in front of -L.
    const float L[3] = {0.354f, 0.445f, 0.529f};
    for (int t = 0; t < 3; ++t) {
        const float front = sidearm::model(t)->aabb().min.z;
        EXPECT_LT(front, -L[t]) << t;
        EXPECT_GT(front, -L[t] - 0.04f) << t;
    }
    // The flash reaches 0.2 ahead of its point.
    EXPECT_NEAR(sidearm::flash()->aabb().min.z, -0.2f, 0.01f);
}

TEST(Guns, ItemPistolLengthGrowsWithFinish) {
    for (const char* form : {"block", "magnum", "open", "heavy"}) {
        const float a = weapon::pistol(form, 1, 2)->aabb().min.z;
        const float b = weapon::pistol(form, 1, 3)->aabb().min.z;
        EXPECT_NEAR(a - b, 0.005f, 1e-5) << form;
    }
    // Tier and form set the length: L = [0.312, 0.398, 0.485][t] + form term + 0.005 finish.
    EXPECT_NEAR(weapon::pistol("magnum", 2, 0)->aabb().min.z, -(0.485f + 0.085f), 1e-4);
    EXPECT_NEAR(weapon::pistol("slim", 0, 4)->aabb().min.z, -(0.312f - 0.037f + 0.02f), 1e-4);
}

TEST(Guns, EquippedFallsBackToTheGenericModels) {
    // A kind without armory items, and a seat the kind does not have.
    EXPECT_EQ(weapon::equipped(99, 0, 1), sidearm::model(1));
    EXPECT_EQ(weapon::equipped(24, 2, 3), sidearm::burst());
    EXPECT_EQ(weapon::equipped(24, 2, 0), sidearm::model(0));
}

TEST(Guns, RemoteSeatsHoldTheirPistols) {
    // Kind 24's driver at tier 3 has the turret: the seat's tier-2 pistol. Kind 12's seat 2 at
    // tier 3 has the rocket pair: its tier-1 pistol.
    ASSERT_EQ(sim::modules::type_for(24, 0, 3), sim::modules::TURRET);
    ASSERT_EQ(sim::modules::type_for(12, 2, 3), sim::modules::ROCKET);
    EXPECT_EQ(weapon::equipped(24, 0, 3), weapon::equipped(24, 0, 2));
    EXPECT_EQ(weapon::equipped(12, 2, 3), weapon::equipped(12, 2, 1));
}

TEST(Guns, RotaryItemsShowTheHeavyRapidGunAndAreNeverCached) {
    const auto& xm = sim::armory::get_item(14, 0, 3);
    const auto& m134 = sim::armory::get_item(20, 2, 3);
    ASSERT_EQ(xm.form, "rotary");
    ASSERT_EQ(m134.form, "rotary");
    EXPECT_EQ(weapon::equipped(14, 0, 3), sidearm::rapid());
    EXPECT_EQ(weapon::equipped(20, 2, 3), sidearm::rapid());
    EXPECT_FALSE(weapon::caches(std::string(xm.name)));
    EXPECT_FALSE(weapon::caches(std::string(m134.name)));
    EXPECT_TRUE(weapon::rotary(14, 0, 3));
}

TEST(Guns, AnItemIsBuiltOnce) {
    const auto first = weapon::equipped(30, 2, 3);
    const int count = weapon::cached();
    EXPECT_EQ(weapon::equipped(30, 2, 3), first);
    EXPECT_EQ(weapon::cached(), count);
    EXPECT_TRUE(weapon::caches(std::string(sim::armory::get_item(30, 2, 3).name)));
    // A long gun's muzzle is near -l: an "ak74" rifle is 1.048 long.
    EXPECT_NEAR(first->aabb().min.z, -1.048f, 1e-4);
}

namespace {

// The solids of a kit mesh: triangles joined by sharing a corner position (every box, disc and
// oval of the kit is one closed convex solid; separate solids share no corner).
struct Solid {
    std::vector<engine::Vec3> points;
    std::vector<engine::Vec3> normals;  // outward face normals
    std::vector<float> offsets;         // n . p of each face
    std::vector<engine::Vec3> edges;    // edge directions
};

std::vector<Solid> solids(const engine::Mesh& mesh) {
    const engine::Surface& s = mesh.surface(0);
    const size_t n = s.indices.size() / 3;
    std::vector<size_t> root(n);
    for (size_t i = 0; i < n; ++i) root[i] = i;
    auto find = [&](size_t i) {
        while (root[i] != i) i = root[i] = root[root[i]];
        return i;
    };
    std::map<std::tuple<float, float, float>, size_t> first;
    for (size_t t = 0; t < n; ++t)
        for (int k = 0; k < 3; ++k) {
            const engine::Vec3 p = s.positions[size_t(s.indices[3 * t + size_t(k)])];
            auto [it, fresh] = first.emplace(std::make_tuple(p.x, p.y, p.z), t);
            if (!fresh) root[find(t)] = find(it->second);
        }
    std::map<size_t, Solid> by_root;
    for (size_t t = 0; t < n; ++t) {
        Solid& solid = by_root[find(t)];
        engine::Vec3 c[3];
        for (int k = 0; k < 3; ++k) c[k] = s.positions[size_t(s.indices[3 * t + size_t(k)])];
        for (int k = 0; k < 3; ++k) {
            solid.points.push_back(c[k]);
            const engine::Vec3 e = (c[(k + 1) % 3] - c[k]).normalized();
            if (!e.is_zero()) solid.edges.push_back(e);
        }
        const engine::Vec3 normal = (c[1] - c[0]).cross(c[2] - c[0]).normalized();
        if (!normal.is_zero()) {
            solid.normals.push_back(normal);
            solid.offsets.push_back(normal.dot(c[0]));
        }
    }
    std::vector<Solid> out;
    for (auto& [r, solid] : by_root) {
        engine::Vec3 mid;
        for (const auto& p : solid.points) mid = mid + p;
        mid = mid * (1.0f / float(solid.points.size()));
        for (size_t f = 0; f < solid.normals.size(); ++f)
            if (solid.normals[f].dot(mid) > solid.offsets[f]) {
                solid.normals[f] = -solid.normals[f];
                solid.offsets[f] = -solid.offsets[f];
            }
        out.push_back(std::move(solid));
    }
    return out;
}

bool contains(const Solid& s, engine::Vec3 p) {
    for (size_t f = 0; f < s.normals.size(); ++f)
        if (s.normals[f].dot(p) > s.offsets[f] + 1e-6f) return false;
    return true;
}

// The widest gap between two convex solids along any separating axis (their distance when
// apart; zero or less when they touch or overlap).
float gap(const Solid& a, const Solid& b) {
    float widest = -1e9f;
    auto along = [&](engine::Vec3 axis) {
        if (axis.length() < 1e-4f) return;
        axis = axis.normalized();
        float amin = 1e9f, amax = -1e9f, bmin = 1e9f, bmax = -1e9f;
        for (const auto& p : a.points) amin = std::min(amin, axis.dot(p)), amax = std::max(amax, axis.dot(p));
        for (const auto& p : b.points) bmin = std::min(bmin, axis.dot(p)), bmax = std::max(bmax, axis.dot(p));
        widest = std::max(widest, std::max(bmin - amax, amin - bmax));
    };
    for (const auto& n : a.normals) along(n);
    for (const auto& n : b.normals) along(n);
    for (const auto& e : a.edges)
        for (const auto& f : b.edges) along(e.cross(f));
    return widest;
}

// A solid moved by an offset.
Solid moved(Solid s, engine::Vec3 by) {
    for (auto& p : s.points) p = p + by;
    for (size_t f = 0; f < s.normals.size(); ++f) s.offsets[f] += s.normals[f].dot(by);
    return s;
}

struct Gun {
    std::string name;
    std::shared_ptr<engine::Mesh> mesh;
    bool long_gun;  // a tier-3 gun, held by a grip under its receiver; else a pistol on its frame
    // The gun's solids, with those of the rotor it carries (the heavy rapid gun's, in its collar).
    std::vector<Solid> parts() const {
        std::vector<Solid> out = solids(*mesh);
        if (mesh == sidearm::rapid())
            for (const Solid& s : solids(*sidearm::rotor())) out.push_back(moved(s, sidearm::ROTOR_MOUNT));
        return out;
    }
};

// Every held gun the crews and the figures show.
std::vector<Gun> every_gun() {
    std::vector<Gun> guns;
    std::set<const engine::Mesh*> seen;
    auto add = [&](const std::string& name, std::shared_ptr<engine::Mesh> m, bool long_gun) {
        if (m && seen.insert(m.get()).second) guns.push_back({name, std::move(m), long_gun});
    };
    for (int t = 0; t <= 3; ++t) add("generic " + std::to_string(t), sidearm::model(t), t == 3);
    add("rapid", sidearm::rapid(), true);
    for (int kind = 0; kind < 100; ++kind)
        for (int seat = 0; seat < 4; ++seat)
            for (int tier = 0; tier <= 3; ++tier) {
                const auto& item = sim::armory::get_item(kind, seat, tier);
                if (item.empty()) continue;
                add(std::string(item.name) + " (" + std::string(item.form) + ")", weapon::equipped(kind, seat, tier),
                    tier == 3 && !sim::modules::remote(sim::modules::type_for(kind, seat, tier)));
            }
    return guns;
}

}  // namespace

// No part of a held gun floats: its solids hang together, each within 1 mm of another (the heavy
// rapid gun's rotor, mounted in its collar, included), and the grip the hand holds (the solid
// round the model's origin) touches the body above it: a long gun's receiver, a pistol's frame.
TEST(Guns, EveryPartOfAHeldGunTouchesIt) {
    int long_guns = 0, pistols = 0;
    for (const Gun& gun : every_gun()) {
        SCOPED_TRACE(gun.name);
        ++(gun.long_gun ? long_guns : pistols);
        const std::vector<Solid> parts = gun.parts();
        ASSERT_GT(parts.size(), 3u);
        // Clusters of parts within 1 mm of each other; all but the largest float.
        std::vector<int> cluster(parts.size(), -1);
        std::vector<int> sizes;
        for (size_t seed = 0; seed < parts.size(); ++seed) {
            if (cluster[seed] >= 0) continue;
            const int c = int(sizes.size());
            sizes.push_back(0);
            std::vector<size_t> stack{seed};
            cluster[seed] = c;
            while (!stack.empty()) {
                const size_t i = stack.back();
                stack.pop_back();
                ++sizes.back();
                for (size_t j = 0; j < parts.size(); ++j)
                    if (cluster[j] < 0 && gap(parts[i], parts[j]) <= 0.001f) {
                        cluster[j] = c;
                        stack.push_back(j);
                    }
            }
        }
        const int main = int(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
        for (size_t j = 0; j < parts.size(); ++j) {
            if (cluster[j] == main) continue;
            engine::Aabb box;
            for (const auto& p : parts[j].points) box.expand(p);
            ADD_FAILURE() << "a part floats at " << box.min.x << " " << box.min.y << " " << box.min.z << " .. "
                          << box.max.x << " " << box.max.y << " " << box.max.z;
        }
        // A long gun's receiver holds the point 0.15 above the hand, a pistol's frame the point 0.075.
        const engine::Vec3 body{0, gun.long_gun ? 0.15f : 0.075f, 0};
        const Solid* grip = nullptr;
        std::vector<const Solid*> above;
        for (const Solid& s : parts) {
            if (contains(s, {0, 0, 0})) grip = &s;
            if (contains(s, body)) above.push_back(&s);
        }
        ASSERT_NE(grip, nullptr);
        ASSERT_FALSE(above.empty());
        float nearest = 1e9f;
        for (const Solid* r : above) nearest = std::min(nearest, gap(*grip, *r));
        EXPECT_LE(nearest, 0.001f) << "the grip floats under the " << (gun.long_gun ? "receiver" : "frame");
        if (gun.long_gun) continue;
        // A pistol's trigger hangs from the frame (or a revolver's cylinder) right above it.
        const Solid* trigger = nullptr;
        nearest = 1e9f;
        for (const Solid& s : parts)
            if (contains(s, {0, -0.02f, -0.045f})) trigger = &s;
        ASSERT_NE(trigger, nullptr);
        for (const Solid& s : parts)
            if (contains(s, {0, 0.075f, -0.045f})) nearest = std::min(nearest, gap(*trigger, s));
        EXPECT_LE(nearest, 0.001f) << "the trigger floats under the frame";
    }
    EXPECT_GT(long_guns, 20);
    EXPECT_GT(pistols, 20);
}
