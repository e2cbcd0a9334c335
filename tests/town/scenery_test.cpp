// The town view: set-up, what each site record's state shows (storeys breaking, ruins, rebuilds,
// upper storeys, trees in chunks), level of detail, the pass structure, the cutaway, the marker,
// and frame states whose site lists do not match the layout.

#include "town/scenery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "town/worksite.h"
#include "engine/gfx/renderer.h"
#include "town/props.h"
#include "sim/map.h"
#include "sim/section.h"

using art::Plot;
using art::Scenery;

namespace {

constexpr float DONE = Scenery::DONE;

sim::Site building(const char* kind, sim::Vec2 pos, bool two_storeys = false) {
    sim::Site h;
    h.kind = kind;
    h.pos = pos;
    h.radius = 5.0;
    if (two_storeys) h.upper = 0;
    if (std::string(kind) == "mill") {
        h.blades = 0;
        h.spin = 0.0;
    }
    return h;
}

sim::Site tree(sim::Vec2 pos) {
    sim::Site h;
    h.kind = "tree";
    h.pos = pos;
    h.radius = 1.0;
    return h;
}

// A house, a two-storey house, a mill and a tree along the x axis, 30 m apart, and a town node
// over them at quality 3 (effects within 86 m, 8 at once).
struct Town {
    std::vector<sim::Site> houses{building("house", {0, 0}), building("house", {30, 0}, true),
                                  building("mill", {60, 0}), tree({90, 0})};
    engine::Node root;
    Scenery* town = nullptr;
    engine::Camera* camera = nullptr;

    Town() {
        town = root.add<Scenery>(std::make_shared<scenery::Props>(KORVETH_ASSET_DIR));
        camera = root.add<engine::Camera>("Camera");
        town->camera = camera;
        town->setup(houses, false, 3);
    }
    Plot& plot(int i) { return *town->_plots[size_t(i)]; }
    void step(double dt, sim::Vec2 focus = {0, 5}, int target = -1, bool walking = false) {
        camera->transform.origin = {float(focus.x), 6.0f, float(focus.y) + 8.0f};
        town->sync(houses, dt, focus, target, walking);
    }
    // Runs for seconds in frames of 1/30 s.
    void run(double seconds, sim::Vec2 focus = {0, 5}) {
        for (int i = 0; i < int(std::lround(seconds * 30)); ++i) step(1.0 / 30, focus);
    }
};

template <class T>
T param(const Plot& p, const char* name) {
    const engine::ParamValue* v = p.reveal->param(name);
    return v ? std::get<T>(*v) : T{};
}

}  // namespace

TEST(Scenery, SetUpBuildsEveryStoreyAndTree) {
    Town t;
    ASSERT_EQ(t.town->_plots.size(), 4u);
    EXPECT_EQ(t.plot(0).upper, nullptr);
    ASSERT_NE(t.plot(1).upper, nullptr);
    EXPECT_FLOAT_EQ(t.plot(1).upper->model->transform.origin.y, 3.3f);
    EXPECT_TRUE(t.plot(1).upper->storey);
    EXPECT_NE(t.plot(0).model->mesh, t.plot(1).model->mesh) << "the lower storey of two has no roof";
    EXPECT_EQ(t.plot(0).model->name, "Site");
    EXPECT_EQ(t.plot(0).model->material_override, Scenery::pristine()) << "whole storeys share one material";
    EXPECT_EQ(t.plot(0).reveal->shader, Scenery::facade());
    EXPECT_EQ(param<int>(t.plot(0), "intact"), 1);
    EXPECT_NE(t.town->child("Street"), nullptr) << "a record with an upper storey brings the street";
    EXPECT_FALSE(t.town->child("Target")->visible);
    EXPECT_FALSE(t.town->child("Perimeter")->visible);
    // The mill's wheel hangs off its model; its blocking box reaches past the wheel's front.
    ASSERT_NE(t.plot(2).wheel.rotormesh, nullptr);
    EXPECT_EQ(t.plot(2).wheel.rotormesh->parent(), t.plot(2).model);
    EXPECT_NEAR(t.plot(2).camera_half.y, 1.23 * 3.65 + 0.815 + 0.36, 1e-4);
    // The tree is its prop, with a low-detail stand-in and a crown box from the prop's bounds.
    EXPECT_TRUE(t.plot(3).tree);
    EXPECT_EQ(t.plot(3).key, "tree0");
    EXPECT_GT(t.plot(3).camera_half.x, 1.0);
    EXPECT_EQ(t.town->arm.sites.size(), 4u);

    // Without any two-storey record there is no street; ruins show their rubble from the start.
    std::vector<sim::Site> plain{building("barn", {0, 0}), tree({20, 0})};
    plain[0].built = false;
    plain[0].sections = 255;
    plain[0].progress = 0.0;
    plain[1].built = false;
    engine::Node root;
    auto* town = root.add<Scenery>(std::make_shared<scenery::Props>(KORVETH_ASSET_DIR));
    town->setup(plain, true);
    EXPECT_EQ(town->level, 1) << "lite";
    EXPECT_EQ(town->child("Street"), nullptr);
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(town->_plots[size_t(i)]->rubble, nullptr);
        EXPECT_TRUE(town->_plots[size_t(i)]->rubble->visible);
        EXPECT_FALSE(town->_plots[size_t(i)]->model->visible);
    }
    EXPECT_EQ(town->_plots[0]->ages[0], DONE);
}

TEST(Scenery, StoreyStatesFollowTheRecord) {
    // One single-storey house, driven through its states by its record.
    Town t;
    sim::Site& h = t.houses[0];
    Plot& p = t.plot(0);
    t.step(0.0);

    // Sections lost within the effects range break over 1.46 s, then are gone. (The room drops
    // the progress to 0 at every break; a progress above 1 % means rebuilding has begun.)
    h.sections = 0b11;
    h.progress = 0.0;
    t.step(0.1);
    EXPECT_NEAR(p.ages[0], 0.1f, 1e-5f);
    EXPECT_EQ(p.ages[2], -1.0f);
    EXPECT_EQ(t.town->active_fx, 1);
    EXPECT_EQ(param<int>(p, "intact"), 0);
    EXPECT_EQ(p.model->material_override, p.reveal);
    EXPECT_NEAR(param<engine::Vec4>(p, "face_a").x, 0.1f, 1e-5f);
    t.run(1.5);
    EXPECT_EQ(p.ages[0], DONE);
    EXPECT_EQ(p.ages[1], DONE);
    EXPECT_EQ(p.elapsed, -1.0);
    EXPECT_EQ(t.town->active_fx, 0);
    EXPECT_TRUE(p.model->visible);
    EXPECT_FALSE(p.rubble && p.rubble->visible);

    // A section the room restores stands again at once.
    h.sections = 0b01;
    t.step(0.03);
    EXPECT_EQ(p.ages[1], -1.0f);
    EXPECT_EQ(p.ages[0], DONE);

    // Down: the ruin breaks, then hides; the rubble shows.
    h.built = false;
    h.sections = 255;
    h.roof_lost = true;
    h.progress = 0.0;
    t.step(0.03);
    EXPECT_EQ(p.ages[0], DONE) << "already gone";
    EXPECT_NEAR(p.ages[5], 0.03f, 1e-5f);
    EXPECT_NEAR(p.ages[8], 0.03f, 1e-5f);
    ASSERT_NE(p.rubble, nullptr);
    EXPECT_TRUE(p.rubble->visible);
    EXPECT_TRUE(p.model->visible) << "while breaking";
    t.run(1.5);
    EXPECT_FALSE(p.model->visible);
    for (float a : p.ages) EXPECT_EQ(a, DONE);

    // Rebuild stages: the model comes back with the progress, the rubble goes at 19 %.
    struct Stage {
        double progress;
        bool model, rubble;
    };
    for (const Stage& s : {Stage{0.1, true, true}, Stage{0.3, true, false}, Stage{0.9, true, false}}) {
        h.progress = s.progress;
        t.step(0.03);
        EXPECT_EQ(p.model->visible, s.model) << s.progress;
        EXPECT_EQ(p.rubble->visible, s.rubble) << s.progress;
        EXPECT_FLOAT_EQ(param<float>(p, "rebuilding"), float(s.progress));
    }
    // Finished: whole again.
    h.built = true;
    h.sections = 0;
    h.roof_lost = false;
    h.progress = 1.0;
    t.step(0.03);
    for (float a : p.ages) EXPECT_EQ(a, -1.0f);
    EXPECT_EQ(p.progress, 0.0);
    EXPECT_EQ(param<int>(p, "intact"), 1);
    EXPECT_FLOAT_EQ(param<float>(p, "rebuilding"), 0.0f);
    EXPECT_FALSE(p.rubble->visible);
    EXPECT_TRUE(p.model->visible);
    EXPECT_EQ(p.model->material_override, Scenery::pristine());
}

TEST(Scenery, RoofOnlyAndFarLosses) {
    Town t;
    t.step(0.0);
    // A single storey that loses only its roof: intact false, the top's age runs, walls stand.
    t.houses[0].roof_lost = true;
    t.houses[0].progress = 0.0;
    t.step(0.0);
    Plot& p = t.plot(0);
    EXPECT_EQ(param<int>(p, "intact"), 0);
    EXPECT_EQ(p.ages[8], 0.0f);
    t.run(1.0);
    EXPECT_NEAR(p.ages[8], 1.0f, 1e-4f);
    t.run(0.5);
    EXPECT_EQ(p.ages[8], DONE);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(p.ages[size_t(i)], -1.0f);

    // Beyond the effects range a lost section is gone at once, with no animation.
    t.houses[0].sections = 0b100;
    t.step(0.03, {0, 200});
    EXPECT_EQ(p.ages[2], DONE);
    EXPECT_EQ(p.elapsed, -1.0);
    EXPECT_EQ(t.town->active_fx, 0);

    // A breaking storey that the focus leaves ends at once, every running age gone.
    t.houses[0].sections = 0b1100;
    t.step(0.03);
    EXPECT_GE(p.elapsed, 0.0);
    t.step(0.03, {0, 200});
    EXPECT_EQ(p.ages[3], DONE);
    EXPECT_EQ(p.elapsed, -1.0);
    EXPECT_EQ(t.town->active_fx, 0);
}

TEST(Scenery, BreakageBudget) {
    // With LIMIT animations running a further site loses its section at once, while a storey that
    // is already breaking may lose more, which start at age 0.
    std::vector<sim::Site> row;
    for (int i = 0; i < 4; ++i) row.push_back(building("barn", {double(i) * 14, 0}));
    for (sim::Site& h : row) h.progress = 0.0;
    engine::Node root;
    auto* town = root.add<Scenery>(std::make_shared<scenery::Props>(KORVETH_ASSET_DIR));
    town->setup(row, false, 1);  // LIMIT 3
    town->sync(row, 0.0, {20, 0}, -1);
    for (int i = 0; i < 3; ++i) row[size_t(i)].sections = 1;
    town->sync(row, 0.1, {20, 0}, -1);
    EXPECT_EQ(town->active_fx, 3);
    row[3].sections = 1;
    row[0].sections = 0b11;
    town->sync(row, 0.1, {20, 0}, -1);
    EXPECT_EQ(town->_plots[3]->ages[0], DONE);
    EXPECT_EQ(town->_plots[3]->elapsed, -1.0);
    EXPECT_NEAR(town->_plots[0]->ages[1], 0.1f, 1e-5f) << "started at 0 this pass";
    EXPECT_EQ(town->active_fx, 3);
    for (int i = 0; i < 60; ++i) town->sync(row, 1.0 / 30, {20, 0}, -1);
    EXPECT_EQ(town->active_fx, 0);
}

TEST(Scenery, UpperStoreyCollapseSinksIntoTheGroundStorey) {
    Town t;
    t.step(0.0, {30, 5});
    Plot& ground = t.plot(1);
    Plot& upper = *ground.upper;
    t.houses[1].upper = 255;  // the upper storey comes down, the house stands
    t.houses[1].roof_lost = true;
    t.houses[1].progress = 0.0;
    t.step(0.0, {30, 5});
    EXPECT_GE(upper.elapsed, 0.0);
    EXPECT_FLOAT_EQ(upper.model->transform.origin.y, 3.3f);
    t.run(0.4, {30, 5});
    const float mid = upper.model->transform.origin.y;
    EXPECT_GT(mid, 0.1f);
    EXPECT_LT(mid, 3.2f);
    t.run(0.5, {30, 5});
    EXPECT_NEAR(upper.model->transform.origin.y, 0.0f, 1e-5f);
    t.run(0.7, {30, 5});
    EXPECT_FALSE(upper.model->visible);
    EXPECT_TRUE(ground.model->visible);
    EXPECT_EQ(ground.mask, 0);
    EXPECT_TRUE(ground.rubble == nullptr || !ground.rubble->visible);
    EXPECT_EQ(upper.rubble, nullptr) << "an upper storey has no rubble of its own";

    // The rebuild's second half raises it again.
    t.houses[1].progress = 0.75;
    t.step(0.03, {30, 5});
    EXPECT_NEAR(upper.model->transform.origin.y, 3.3f * 0.5f, 1e-4f);
    EXPECT_TRUE(upper.model->visible);
}

TEST(Scenery, FelledTreeChunksAndStump) {
    Town t;
    const sim::Vec2 near{90, 5};
    t.step(0.0, near);
    Plot& p = t.plot(3);
    t.houses[3].built = false;
    t.houses[3].progress = 0.0;
    t.step(0.03, near);
    const size_t chunks = art::Worksite::split(*p.full, true).size();
    ASSERT_GT(chunks, 0u);
    EXPECT_LE(chunks, 6u);
    EXPECT_EQ(p.parts.size(), chunks);
    EXPECT_EQ(p.parts[0]->name, "Fragment");
    EXPECT_EQ(t.town->active_fx, 1);
    ASSERT_NE(p.rubble, nullptr);
    EXPECT_TRUE(p.rubble->visible);
    EXPECT_FALSE(p.model->visible);
    // At t = 0+ every chunk still stands where it was in the tree.
    const engine::Transform first = p.parts[0]->transform;
    t.run(0.5, near);
    EXPECT_NE(p.parts[0]->transform, first);
    t.run(1.5, near);
    EXPECT_TRUE(p.parts.empty()) << "the fall ends after 1.95 s";
    EXPECT_EQ(t.town->active_fx, 0);
    EXPECT_EQ(t.town->_pieces.size(), 1u);

    // Replanted: stands, stump hidden.
    t.houses[3].built = true;
    t.step(0.03, near);
    EXPECT_TRUE(p.model->visible);
    EXPECT_FALSE(p.rubble->visible);

    // Felled beyond the effects range: no chunks, the stump at once.
    t.houses[3].built = false;
    t.step(0.03, {90, 200});
    EXPECT_TRUE(p.parts.empty());
    EXPECT_FALSE(p.model->visible);
    EXPECT_TRUE(p.rubble->visible);
    EXPECT_EQ(t.town->active_fx, 0);
}

TEST(Scenery, LevelOfDetailBands) {
    Town t;  // DETAIL 258 m at level 3
    Plot& p = t.plot(1);
    struct Case {
        double distance;
        bool simplified;
    };
    // Out past DETAIL + 8 m, back only within DETAIL.
    for (const Case& c : {Case{200, false}, Case{265, false}, Case{267, true}, Case{262, true}, Case{257, false}}) {
        t.step(0.0, {30, c.distance});
        EXPECT_EQ(p.simplified, c.simplified) << c.distance;
        EXPECT_EQ(p.model->mesh, c.simplified ? p.distant : p.full) << c.distance;
        EXPECT_EQ(p.upper->model->mesh, c.simplified ? p.upper->distant : p.upper->full) << c.distance;
    }
    // Compact: 26 m for buildings, 14 m for trees.
    t.town->compact = true;
    t.step(0.0, {30, 25});
    EXPECT_FALSE(p.simplified);
    t.step(0.0, {30, 35});
    EXPECT_TRUE(p.simplified);
    t.step(0.0, {90, 13});
    EXPECT_FALSE(t.plot(3).simplified);
    t.step(0.0, {90, 23});
    EXPECT_TRUE(t.plot(3).simplified);
}

TEST(Scenery, ReusePassVisitsOnlyTargetMillsAndFallenTrees) {
    Town t;
    t.houses[3].built = false;
    t.step(0.0, {0, 5});
    t.run(2.5, {0, 5});  // let every animation end
    t.town->sync(t.houses, 0.03, {0, 5}, 0, false, false, false);
    t.town->sync(t.houses, 0.03, {0.5, 5}, 0, false, false, true);
    EXPECT_EQ(t.town->_visited, (std::vector<int>{0, 2, 3}));
    // Moving more than 2 m makes it a full pass again.
    t.town->sync(t.houses, 0.03, {5, 5}, 0, false, false, true);
    EXPECT_EQ(t.town->_visited.front(), 0);
    EXPECT_GE(t.town->_visited.size(), 3u);
}

TEST(Scenery, SiteListsOfAnotherLengthAreReadOnlyAsFarAsTheyGo) {
    Town t;
    // A frame state that lost its trees, then one with extra sites: neither reads past a list.
    std::vector<sim::Site> fewer(t.houses.begin(), t.houses.begin() + 2);
    fewer[0].sections = 1;
    fewer[0].progress = 0.0;
    t.town->sync(fewer, 0.03, {0, 5}, 3);  // the target lies past the list too
    EXPECT_NEAR(t.plot(0).ages[0], 0.03f, 1e-5f);
    EXPECT_FALSE(t.town->child("Target")->visible);
    std::vector<sim::Site> more = t.houses;
    more.push_back(building("house", {200, 0}));
    more.push_back(tree({220, 0}));
    t.town->sync(more, 0.03, {0, 5}, 5);
    EXPECT_EQ(t.town->_plots.size(), 4u);
    std::vector<sim::Site> none;
    t.town->sync(none, 0.03, {0, 5}, -1);
    EXPECT_TRUE(t.town->_visited.empty());
    // The arm reads as far as both lists go.
    EXPECT_NEAR(t.town->arm_length({0, 20}, {0, -40}, fewer), t.town->arm_length({0, 20}, {0, -40}, t.houses), 1e-9);
}

TEST(Scenery, Cutaway) {
    Town t;
    Plot& p = t.plot(0);
    const engine::Vec2 none{0, 0};
    auto cut = [&] { return param<engine::Vec2>(p, "cut"); };
    // On foot under the overhead camera, within 1.48 m of the footprint (half 4 x 3.7).
    t.step(0.03, {0, 5.0}, -1, true);
    EXPECT_EQ(cut(), (engine::Vec2{-0.0f, 1.0f}));
    t.step(0.03, {0, 5.4}, -1, true);
    EXPECT_EQ(cut(), none);
    // Over the shoulder it stays off.
    t.town->overhead = false;
    t.step(0.03, {0, 4.0}, -1, true);
    EXPECT_EQ(cut(), none);
    t.town->overhead = true;
    // Driving inside the footprint.
    t.step(0.03, {1, 1});
    EXPECT_EQ(cut(), (engine::Vec2{0.0f, 0.15f}));
    EXPECT_EQ(p.model->material_override, p.reveal) << "the cutaway is the storey's own";
    t.step(0.03, {1, 4.5});
    EXPECT_EQ(cut(), none);
}

TEST(Scenery, Marker) {
    Town t;
    auto* badge = static_cast<engine::MeshNode*>(t.town->child("Target"));
    auto* ring = static_cast<engine::MeshNode*>(t.town->child("Perimeter"));
    t.step(0.03, {0, 20}, 0);
    EXPECT_TRUE(badge->visible);
    EXPECT_TRUE(ring->visible);
    EXPECT_EQ(ring->mesh, t.town->_rings[0]) << "a standing building is to be demolished";
    EXPECT_NEAR(ring->transform.basis.x.length(), 6.5f, 1e-4f);
    EXPECT_NEAR(badge->transform.origin.y, 3.2f, 0.16f);
    // Pulled toward the camera by the occluder + 1.37 m at most.
    EXPECT_NEAR(std::hypot(badge->transform.origin.x, badge->transform.origin.z),
                t.plot(0).occluder + 1.37f, 1e-3f);
    t.town->sync(t.houses, 0.03, {0, 20}, 0, false, true);
    EXPECT_EQ(ring->mesh, t.town->_rings[1]) << "repair";
    // Not while walking; nor without a target or a camera.
    t.step(0.03, {0, 20}, 0, true);
    EXPECT_FALSE(badge->visible);
    t.step(0.03, {0, 20}, -1);
    EXPECT_FALSE(ring->visible);
    t.town->camera = nullptr;
    t.town->sync(t.houses, 0.03, {0, 20}, 0);
    EXPECT_FALSE(badge->visible);
    // A tree's marker is the repair one only when it is down.
    t.town->camera = t.camera;
    t.step(0.03, {90, 20}, 3);
    EXPECT_EQ(ring->mesh, t.town->_rings[0]);
}

TEST(Scenery, WholeLayout) {
    sim::Map map;
    engine::Node root;
    auto* town = root.add<Scenery>(std::make_shared<scenery::Props>(KORVETH_ASSET_DIR));
    town->setup(map.sites, false, 4);
    ASSERT_EQ(town->_plots.size(), map.sites.size());
    int uppers = 0, ruins = 0;
    for (size_t i = 0; i < map.sites.size(); ++i) {
        const Plot& p = *town->_plots[i];
        uppers += p.upper != nullptr;
        if (!map.sites[i].built) {
            ++ruins;
            EXPECT_TRUE(p.rubble && p.rubble->visible) << i;
        }
    }
    EXPECT_EQ(uppers, 14);
    EXPECT_GT(ruins, 0);
    // The arm from the road toward a built roadside house stops at its box.
    for (size_t i = 0; i < map.sites.size(); ++i) {
        const sim::Site& h = map.sites[i];
        if (h.kind != "house" || !h.built) continue;
        const sim::Vec2 from = h.pos + sim::Vec2{0, 25};
        const double got = town->arm_length(from, {0, -25}, map.sites, false, true);
        EXPECT_LT(got, 25.0 - town->_plots[i]->half.x + 1.0) << i;
        break;
    }
}

// The whole storeys of a quarter are drawn as one mesh, built again only when a storey changes
// what it shows (at most once a second); a storey that breaks draws itself, and the camera
// moving rebuilds nothing.
TEST(Scenery, QuartersDrawWholeStoreysAsOne) {
    Town t;  // the house and both storeys of the two-storey house share a quarter; the mill does not join
    ASSERT_EQ(t.town->_quarters.size(), 1u);
    art::Quarter& q = t.town->_quarters[0];
    engine::Renderer renderer;
    // Which of the three storeys the frame draws singly, and whether it draws the quarter.
    auto drawn = [&](sim::Vec2 focus) {
        t.step(0.03, focus);
        t.camera->transform = engine::Transform::looking_at({30, 60, 90}, {30, 0, 0});
        renderer.render(t.root, *t.camera, 640, 360);
        std::vector<const engine::Node*> singles;
        bool quarter = false;
        for (const engine::DrawItem& it : renderer.draw_list().opaque) {
            quarter = quarter || it.node == q.node;
            for (const engine::MeshNode* m : {t.plot(0).model, t.plot(1).model, t.plot(1).upper->model})
                if (it.node == m) singles.push_back(m);
        }
        return std::pair{quarter, singles};
    };
    const uint32_t built = q.node->mesh->surface(0).revision;
    auto [quarter, singles] = drawn({0, 5});
    EXPECT_TRUE(quarter);
    EXPECT_TRUE(singles.empty());
    const size_t vertices = q.node->mesh->surface(0).positions.size();
    EXPECT_EQ(int(vertices), t.plot(0).full->surface(0).vertex_count() + t.plot(1).full->surface(0).vertex_count() +
                                 t.plot(1).upper->full->surface(0).vertex_count());
    drawn({20, 40});
    EXPECT_EQ(q.node->mesh->surface(0).revision, built) << "the camera moved, nothing changed";

    // A broken wall: the house draws itself with its own material, the quarter the other two.
    t.houses[0].sections = 0b1;
    std::tie(quarter, singles) = drawn({0, 5});
    EXPECT_TRUE(quarter);
    ASSERT_EQ(singles.size(), 1u);
    EXPECT_EQ(singles[0], t.plot(0).model);
    EXPECT_EQ(t.plot(0).model->material_override, t.plot(0).reveal);
    EXPECT_EQ(q.joined.size(), 2u);
    // A quarter left with one whole storey draws nothing: that storey draws itself.
    t.houses[1].sections = 0b1;
    t.run(2.0);
    std::tie(quarter, singles) = drawn({0, 5});
    EXPECT_FALSE(quarter);
    EXPECT_EQ(singles.size(), 3u);
    // Whole again: one quarter mesh of all three.
    t.houses[0].sections = 0;
    t.houses[1].sections = 0;
    std::tie(quarter, singles) = drawn({0, 5});
    EXPECT_TRUE(quarter);
    EXPECT_TRUE(singles.empty());
    EXPECT_EQ(q.node->mesh->surface(0).positions.size(), vertices);
    // Another change within a second of that build: the storeys draw themselves until the
    // quarter may be built again.
    t.houses[0].sections = 0b10;
    std::tie(quarter, singles) = drawn({0, 5});
    EXPECT_FALSE(quarter);
    EXPECT_EQ(singles.size(), 3u);
    t.run(1.0);
    std::tie(quarter, singles) = drawn({0, 5});
    EXPECT_TRUE(quarter);
    EXPECT_EQ(singles.size(), 1u);
}
