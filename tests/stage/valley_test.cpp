// The valley's own queries and build: pad rise and debris ground, the ramps, the street mouth,
// the flower patches and the switch to the compact road.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "town/road_paint.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/shader.h"
#include "sim/map.h"
#include "sim/stunts.h"
#include "stage/stage_fixture.h"

namespace {

engine::Vec2 to2(sim::Vec2 p) { return {float(p.x), float(p.y)}; }

// The ramps the valley laid: the distinct footprints over all its cells.
size_t ramps(const Valley& v) {
    std::set<const Valley::RampFootprint*> seen;
    for (const auto& [cell, list] : v._ramp_cells)
        for (const auto& f : list) seen.insert(f.get());
    return seen.size();
}

// Vertices of the given colours within radius of a ground point, over the chunks of the full road.
int painted_near(const Valley& v, engine::Vec2 p, float radius, std::initializer_list<engine::Color> colours) {
    int n = 0;
    for (const engine::MeshNode* chunk : v._full_track) {
        if (!chunk->mesh) continue;
        const engine::Surface& s = chunk->mesh->surface(0);
        for (size_t i = 0; i < s.positions.size(); ++i) {
            const engine::Vec3 q = s.positions[i];
            if (std::hypot(q.x - p.x, q.z - p.y) > radius) continue;
            for (engine::Color c : colours) n += s.colors[i] == c;
        }
    }
    return n;
}

}  // namespace

TEST(Valley, RiseForProjectsOnlyWhereAPadCouldLift) {
    Valley& v = stage_fixture::shared_valley();
    const Track::Pad jump = v.pads[1];

    // A record with its road position known is answered from it, wherever its pos says it is.
    net::wire::CarView known;
    known.pos = {500, 500};
    known.d = jump.d;
    known.x = jump.x;
    EXPECT_NEAR(v.rise_for(known, false), 0.5625, 1e-9);

    // Left out, away from every pad cell: a cheap query answers 0 and leaves it for later.
    net::wire::CarView far;
    far.pending_lane = true;
    far.pos = sim::Map::at(jump.d + 60.0, 1.0);
    far.d = -1;
    ASSERT_EQ(v._pad_cells.count(Valley::cell_of(to2(far.pos))), 0u);
    EXPECT_EQ(v.rise_for(far, false), 0.0);
    EXPECT_TRUE(far.pending_lane);
    EXPECT_EQ(far.d, -1);
    // A detailed query projects it.
    EXPECT_EQ(v.rise_for(far, true), 0.0);
    EXPECT_FALSE(far.pending_lane);
    const sim::Vec2 road = sim::Map::project(far.pos);
    EXPECT_DOUBLE_EQ(far.d, road.x);
    EXPECT_DOUBLE_EQ(far.x, road.y);

    // Left out on a pad: even the cheap query projects it and lifts it.
    net::wire::CarView on;
    on.pending_lane = true;
    on.pos = sim::Map::at(jump.d, jump.x);
    EXPECT_NEAR(v.rise_for(on, false), 0.5625, 1e-3);
    EXPECT_FALSE(on.pending_lane);
    EXPECT_NEAR(on.x, jump.x, 1e-3);

    // A broken position is never projected.
    net::wire::CarView lost;
    lost.pending_lane = true;
    lost.pos = {std::nan(""), 0.0};
    EXPECT_EQ(v.rise_for(lost, true), 0.0);
    EXPECT_TRUE(lost.pending_lane);
}

TEST(Valley, DebrisGroundOnRampsAndPads) {
    Valley& v = stage_fixture::shared_valley();
    const std::vector<sim::Ramp> ramps = sim::stunts::routes(v.layout.sites);
    ASSERT_EQ(ramps.size(), 2u);
    for (const sim::Ramp& r : ramps) {
        SCOPED_TRACE(r.id);
        const engine::Vec2 out = to2(r.out), lip = to2(r.pos) + out * float(sim::stunts::LIP);
        const engine::Vec2 side{-out.y, out.x};
        EXPECT_NEAR(v.debris_ground(lip + out * 4.5f), 0.86, 1e-4);
        EXPECT_NEAR(v.debris_ground(lip), 1.68, 1e-4);
        EXPECT_NEAR(v.debris_ground(lip + side * 2.4f + out * 0.01f), 1.68, 2e-3);
        EXPECT_EQ(v.debris_ground(lip + side * 2.5f + out * 0.01f), 0.0);
        EXPECT_EQ(v.debris_ground(lip - out * 0.01f), 0.0);
        EXPECT_NEAR(v.debris_ground(lip + out * 9.0f), 0.04, 1e-4);
        EXPECT_EQ(v.debris_ground(lip + out * 9.01f), 0.0);
    }
    for (const Track::Pad& p : v.pads) {
        SCOPED_TRACE(p.d);
        const double centre = p.jump ? 0.5625 : 0.0615;
        EXPECT_NEAR(v.debris_ground(to2(sim::Map::at(p.d, p.x))), centre, 2e-3);
        // Within 5 m of the centre but beside the pad: bare ground.
        EXPECT_EQ(v.debris_ground(to2(sim::Map::at(p.d + 2.6, p.x + 3.0))), 0.0);
    }
    EXPECT_EQ(v.debris_ground({180, -180}), 0.0);
    EXPECT_EQ(v.debris_ground({std::nanf(""), 3}), 0.0);
}

TEST(Valley, CareerRoomsGetTenRampsOthersTwo) {
    EXPECT_EQ(ramps(stage_fixture::shared_valley()), 2u);
    auto career = stage_fixture::make_valley(true);
    EXPECT_EQ(ramps(*career), 10u);
    // The ramps' cells list every footprint the ramp's box touches.
    for (const sim::Ramp& r : sim::stunts::routes(career->layout.sites, true)) {
        const engine::Vec2 lip = to2(r.pos) + to2(r.out) * 21.0f;
        EXPECT_NEAR(career->debris_ground(lip + to2(r.out) * 4.5f), 0.86, 1e-4) << r.id;
    }
    EXPECT_TRUE(Valley::career_wanted({"korveth", "--career"}));
    EXPECT_FALSE(Valley::career_wanted({"korveth", "--careers"}));
}

TEST(Valley, RoadChunksAndTheStreetMouth) {
    const Valley& v = stage_fixture::shared_valley();
    ASSERT_EQ(v._full_track.size(), 16u);
    int roads = 0;
    for (const engine::MeshNode* chunk : v._full_track) {
        ASSERT_NE(chunk->mesh, nullptr);
        EXPECT_FALSE(chunk->mesh->surface(0).indices.empty());  // equal vertices merged
        if (chunk->material_override) {
            ++roads;
            EXPECT_EQ(chunk->material_override->shader, art::road_paint::road_shader());
        }
    }
    EXPECT_EQ(roads, 8);
    // Right of the road at the junction the kerb and edge line stop; the left side runs on.
    const std::initializer_list<engine::Color> kerb = {art::road_paint::IVORY, v.accent};
    EXPECT_EQ(painted_near(v, to2(sim::Map::at(sim::Map::EXIT_D, 7.6)), 3.0f, kerb), 0);
    EXPECT_GT(painted_near(v, to2(sim::Map::at(sim::Map::EXIT_D, -7.6)), 3.0f, kerb), 0);
    EXPECT_GT(painted_near(v, to2(sim::Map::at(sim::Map::EXIT_D + 60, 7.6)), 3.0f, kerb), 0);
}

TEST(Valley, FlowersStayOffTheRoadAndStreet) {
    const Valley& v = stage_fixture::shared_valley();
    EXPECT_GT(v.flowers.size(), 60u);
    EXPECT_LE(v.flowers.size(), 150u);
    for (const scenery::PropNode* f : v.flowers) {
        const sim::Vec2 p{f->transform.origin.x, f->transform.origin.z};
        EXPECT_GE(std::fabs(sim::Map::project(p).y), 10.0);
        EXPECT_FALSE(sim::Map::paved(p, 2.65));
        EXPECT_FALSE(f->cast_shadow);
        EXPECT_EQ(f->visibility_range_end, 66.0f);
        EXPECT_NE(f->mesh, nullptr);
    }
    // The layout follows the seed: a second valley puts every patch in the same place.
    auto again = stage_fixture::make_valley();
    ASSERT_EQ(again->flowers.size(), v.flowers.size());
    for (size_t i = 0; i < v.flowers.size(); ++i) EXPECT_EQ(again->flowers[i]->transform, v.flowers[i]->transform);
}

TEST(Valley, CompactRoadIsBuiltOnFirstNeedAndSwitches) {
    auto v = stage_fixture::make_valley();
    const auto field = v->_field->material_override;
    v->compact(false);
    EXPECT_EQ(v->_compact_track, nullptr);
    EXPECT_EQ(v->_field->material_override, field);
    for (const auto* n : v->_full_track) EXPECT_TRUE(n->visible);

    v->compact(true);
    ASSERT_NE(v->_compact_track, nullptr);
    EXPECT_TRUE(v->_compact_track->visible);
    ASSERT_EQ(v->_compact_track->child_count(), 10);
    std::shared_ptr<engine::Material> shared;
    for (int i = 0; i < 10; ++i) {
        auto* chunk = dynamic_cast<scenery::PropNode*>(v->_compact_track->child_at(i));
        ASSERT_NE(chunk, nullptr);
        ASSERT_NE(chunk->mesh, nullptr);
        const engine::Surface& s = chunk->mesh->surface(0);
        EXPECT_FALSE(s.indices.empty());
        EXPECT_FALSE(chunk->cast_shadow);
        if (!shared) shared = s.material;
        EXPECT_EQ(s.material, shared);  // one material for every chunk
    }
    const auto* grain = shared->param("asphalt_grain");
    ASSERT_NE(grain, nullptr);
    EXPECT_EQ(std::get<int>(*grain), 0);
    for (const auto* n : v->_full_track) EXPECT_FALSE(n->visible);
    EXPECT_EQ(v->_field->material_override, v->_mobile_grass);
    ASSERT_NE(v->_mobile_grass->shader, nullptr);

    const engine::Node* holder = v->_compact_track;
    v->compact(false);
    EXPECT_EQ(v->_compact_track, holder);  // kept, not rebuilt
    EXPECT_FALSE(holder->visible);
    for (const auto* n : v->_full_track) EXPECT_TRUE(n->visible);
    EXPECT_EQ(v->_field->material_override, field);
}

// The verges, fence chunks, pads and ramps share one joining material and cull as one: seen from
// the road they are one draw, and turning the camera round does not build that draw again.
TEST(Valley, VertexColourSurfacesJoinIntoOneDrawThatStaysPut) {
    auto v = stage_fixture::make_valley();
    engine::Node root;
    auto* camera = root.add<engine::Camera>("Camera");
    engine::Node* valley = root.add_child(std::move(v));
    auto* track = static_cast<Valley*>(valley);
    std::vector<const engine::MeshNode*> surfaces;
    for (const auto& c : track->children())
        if (c->name == "Surface" && !static_cast<engine::MeshNode*>(c.get())->material_override)
            surfaces.push_back(static_cast<engine::MeshNode*>(c.get()));
    ASSERT_EQ(surfaces.size(), 21u);  // 8 verges, 12 fence chunks, the pads and ramps
    for (const auto* s : surfaces) {
        EXPECT_EQ(s->mesh->material(0), surfaces[0]->mesh->material(0));
        EXPECT_EQ(s->custom_aabb.min, surfaces[0]->custom_aabb.min);
        EXPECT_EQ(s->custom_aabb.max, surfaces[0]->custom_aabb.max);
    }
    EXPECT_TRUE(surfaces[0]->mesh->material(0)->join);

    engine::Renderer renderer;
    const sim::Vec2 eye = sim::Map::at(40.0);
    const engine::Surface* joined = nullptr;
    uint32_t built = 0;
    for (float heading : {0.0f, 1.6f, 3.2f, 4.8f}) {
        camera->transform = engine::Transform::looking_at(
            {float(eye.x), 4.5f, float(eye.y)}, {float(eye.x) + 30 * std::cos(heading), 0.0f, float(eye.y) + 30 * std::sin(heading)});
        renderer.render(root, *camera, 1280, 720);
        int draws = 0;
        for (const engine::DrawItem& it : renderer.draw_list().opaque)
            if (it.material == surfaces[0]->mesh->material(0).get()) {
                ++draws;
                EXPECT_EQ(it.joined_count, 21) << heading;
                if (!joined) {
                    joined = it.surface;
                    built = it.surface->revision;
                }
                EXPECT_EQ(it.surface, joined) << heading;
                EXPECT_EQ(it.surface->revision, built) << heading;
            }
        EXPECT_EQ(draws, 1) << heading;
    }
}
