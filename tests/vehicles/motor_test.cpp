#include "vehicles/motor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/gfx/camera.h"
#include "engine/gfx/renderer.h"

#include "engine/expect_vec.h"

using art::Motor;
using engine::Node;
using engine::Vec3;

namespace {

constexpr sim::fleet::Levels STOCK{0, 0, 0, 0};

struct Rig {
    Node root;
    Motor* car = nullptr;
    explicit Rig(int kind, sim::fleet::Levels levels = STOCK) {
        car = root.add<Motor>();
        car->assemble(kind, levels);
    }
    // A pose of a car at rest on the road.
    void rest(double dt, int mask = 0, int hit = -1, double flash = 0, bool snap = false) {
        car->drive_pose(dt, 0, 0, false, 0, 0, false, mask, hit, flash, snap);
        car->settle();  // as the stage does once the frame is done with the corners
    }
};

// The heading of a wheel about the vertical, taken from where its axle points.
float yaw_of(const engine::Basis& b) { return std::atan2(-b.x.z, b.x.x); }

float wrap_pi(float a) {
    while (a > 3.14159265f) a -= 6.2831853f;
    while (a < -3.14159265f) a += 6.2831853f;
    return a;
}

}  // namespace

TEST(Motor, AssemblesTheNodeInterface) {
    Rig rig(4);
    Motor& m = *rig.car;
    ASSERT_NE(m._body, nullptr);
    EXPECT_EQ(m._body->name, "Cab");
    ASSERT_EQ(m.parts.size(), 4u);
    ASSERT_EQ(m.wheels.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m.parts[size_t(i)]->name, "Wing" + std::to_string(i));
        EXPECT_EQ(m.parts[size_t(i)]->parent(), m._body);
        EXPECT_EQ(m.wheels[size_t(i)]->name, "Tyre" + std::to_string(i));
        EXPECT_EQ(m.wheels[size_t(i)]->parent(), &m);
        EXPECT_EQ(m.parts[size_t(i)]->visibility_range_end, 0.0f);
    }
    ASSERT_NE(m._frame, nullptr);
    EXPECT_EQ(m._frame->child_count(), 0);
    EXPECT_EQ(m.aircraft, nullptr);
    EXPECT_EQ(m.tool, nullptr);
    // Front-left tyre at (-side, radius, -axle), turned half a turn.
    const auto& spec = sim::fleet::get_car(4);
    expect_near3(m.wheels[0]->transform.origin, {-m._side, float(spec.wheel), -float(spec.axle_z)});
    EXPECT_NEAR(m.wheels[0]->transform.basis.x.x, -1.0f, 1e-6f);

    // Assembling again replaces what was there: a cab, a frame and four tyres.
    m.assemble(4, {3, 3, 3, 0});
    EXPECT_EQ(m.child_count(), 6);
    EXPECT_EQ(m.parts.size(), 4u);

    // Another kind builds nothing.
    Rig other(52);
    EXPECT_EQ(other.car->_body, nullptr);
    EXPECT_TRUE(other.car->wheels.empty());
    other.rest(0.03);  // and posing it is harmless
}

TEST(Motor, CoupeSuspensionConstants) {
    Rig rig(3);
    const Motor& m = *rig.car;
    EXPECT_NEAR(m._frequency, 17.51f, 0.01f);
    EXPECT_NEAR(m._damping, 0.52f, 0.001f);
    EXPECT_NEAR(m._bank, 0.100f, 0.001f);
    EXPECT_NEAR(m._pitch_gain, 0.0040f, 0.0001f);
    EXPECT_NEAR(m._travel, 0.113f, 0.001f);
    EXPECT_NEAR(m._side, 0.833f, 0.001f);
    EXPECT_NEAR(m._axle, 1.18f, 1e-6f);
    // Losing the front-left wheel: the body drops and tips toward it.
    rig.rest(0.0, 1);
    expect_near3(m._sag, {-0.061f, -0.058f, 0.087f}, 0.001f, "sag");
}

TEST(Motor, LevelsAreClampedSoTheCachesStayBounded) {
    Motor::_rims().clear();
    Rig rig(8, {9, -5, 77, 4});
    EXPECT_EQ(rig.car->_levels, (sim::fleet::Levels{3, 0, 3, 3}));
    EXPECT_TRUE(Motor::_skins().holds({8, 3, 3}));
    for (const auto& [key, mesh] : Motor::_rims()) {
        EXPECT_GE(key.second, 0);
        EXPECT_LE(key.second, 3);
    }
    // Any tyre levels at all give at most four tyre meshes per kind.
    for (int t = -100; t < 100; t += 7) Rig(8, {0, t, 0, 0});
    EXPECT_LE(Motor::_rims().size(), 4u);
}

TEST(Motor, SkinCacheDropsTheFirstStoredBodyButNotAShownOne) {
    Motor::SkinCache cache;
    int builds = 0;
    auto make = [&] {
        ++builds;
        return Motor::Skin{std::make_shared<engine::Mesh>()};
    };
    const Motor::Skin first = cache.fetch({3, 0, 0}, make);
    std::weak_ptr<engine::Mesh> shown = first[0];
    for (int i = 1; i < 48; ++i) cache.fetch({3 + i, 0, 0}, make);
    EXPECT_EQ(cache.entries.size(), 48u);
    cache.fetch({3, 0, 0}, make);  // a hit: used a moment ago, still first stored
    EXPECT_EQ(builds, 48);
    cache.fetch({99, 9, 9}, make);  // the 49th key
    EXPECT_EQ(cache.entries.size(), 48u);
    EXPECT_FALSE(cache.holds({3, 0, 0}));
    EXPECT_TRUE(cache.holds({4, 0, 0}));
    // The dropped body lives on while something still shows it.
    EXPECT_FALSE(shown.expired());

    // The same through real nodes: a car keeps drawing its body after the cache lets it go.
    Motor::_skins().clear();
    auto car = std::make_unique<Rig>(5);
    auto* cab = dynamic_cast<engine::MeshNode*>(car->car->_body);
    ASSERT_NE(cab, nullptr);
    std::weak_ptr<engine::Mesh> core = cab->mesh;
    Motor::_skins().clear();
    ASSERT_FALSE(core.expired());
    EXPECT_GT(cab->mesh->surface(0).triangle_count(), 100);
    car.reset();
    EXPECT_TRUE(core.expired());
}

TEST(Motor, FirstPoseAndGapsReset) {
    // A first call with every part lost starts at the full sag with no kick.
    Rig wreck(3);
    wreck.rest(0.03, 255, 2, 1.0);
    const float r = wreck.car->_radius;
    expect_near3(wreck.car->_pose, {-0.6f * r, 0, 0}, 1e-5f);
    expect_near3(wreck.car->_rate, {0, 0, 0}, 1e-6f);
    EXPECT_NEAR(wreck.car->_body->transform.origin.y, -0.6f * r, 1e-5f);

    // A 0.2 s frame is a reset; a 0.15 s frame is integrated as 0.1 s.
    Rig a(4), b(4), c(4);
    for (Rig* rig : {&a, &b, &c}) {
        rig->car->drive_pose(0.03, 10, 0, false, 0, 0, false, 0);
        rig->car->drive_pose(0.03, 14, 0.6, false, 0, 0, false, 0);  // a pitch kick and some roll
    }
    // Coming to rest over a gap: the motion so far is dropped, and the stop gives no kick.
    a.car->drive_pose(0.2, 0, 0, false, 0, 0, false, 0);
    expect_near3(a.car->_rate, {0, 0, 0}, 1e-6f, "reset");
    expect_near3(a.car->_pose, {0, 0, 0}, 1e-6f, "reset");
    b.car->drive_pose(0.15, 14, 0.6, false, 0, 0, false, 0);
    c.car->drive_pose(0.1, 14, 0.6, false, 0, 0, false, 0);
    expect_near3(b.car->_pose, c.car->_pose, 1e-6f, "0.15 s as 0.1 s");
    expect_near3(b.car->_rate, c.car->_rate, 1e-6f);
    EXPECT_NE(b.car->_rate.length(), 0.0f);

    // A bad frame time or speed resets or is ignored; nothing becomes NaN.
    b.car->drive_pose(NAN, NAN, NAN, true, INFINITY, NAN, true, 3, 1, NAN);
    b.car->drive_pose(0.03, 5, 0, false, 0, 0, false, 3);
    for (float v : {b.car->_pose.x, b.car->_pose.y, b.car->_pose.z, b.car->_rate.x, float(b.car->_distance)})
        EXPECT_TRUE(std::isfinite(v));
}

TEST(Motor, LossesAndHitsKickTheBody) {
    constexpr double TINY = 1e-6;  // so the spring barely moves after the kick
    struct Row {
        int mask;
        Vec3 kick;
    };
    for (const Row& row : {Row{8, {-0.84f, 0.91f, -1.41f}}, Row{16, {-0.84f, -0.91f, 1.41f}}}) {
        Rig rig(4);
        rig.rest(0.03);
        rig.rest(TINY, row.mask);
        expect_near3(rig.car->_rate, row.kick, 2e-3f, "loss " + std::to_string(row.mask));
    }
    // A falling flash never counts as a new hit; a rise of more than 0.05 or a new part does.
    Rig rig(4);
    rig.rest(0.03, 0, 5, 1.0);  // the first pose: a reset, no kick
    rig.rest(TINY, 0, 5, 6.0 / 7);
    expect_near3(rig.car->_rate, {0, 0, 0}, 1e-3f, "falling");
    rig.rest(TINY, 0, 5, 6.0 / 7 + 0.04);
    expect_near3(rig.car->_rate, {0, 0, 0}, 1e-3f, "small rise");
    rig.rest(TINY, 0, 5, 1.0);
    expect_near3(rig.car->_rate, {-0.62f, -0.68f, -0.86f}, 2e-3f, "rise on part 5");
    rig.rest(0.0);  // settle (a reset)
    rig.rest(TINY, 0, 2, 0.9);
    expect_near3(rig.car->_rate, {-0.62f, 0.68f, 0.86f}, 2e-3f, "new part 2");
    // A new loss arriving with a hit kicks once, as the hit.
    rig.rest(0.0);
    rig.rest(TINY, 1, 0, 1.0);
    expect_near3(rig.car->_rate, {-0.62f, -0.68f, 0.86f}, 2e-3f, "loss with hit");
}

TEST(Motor, RefittedPiecesSlideBackIntoPlace) {
    Rig rig(4);
    Motor& m = *rig.car;
    rig.rest(0.03, 1 | 16);  // front-left wheel and corner lost (a reset)
    rig.rest(0.01, 0);       // both refitted
    EXPECT_EQ(m._fitting, 1 | 16);
    EXPECT_NEAR(m.wheels[0]->transform.origin.x, -m._side - 0.38f, 0.005f);
    expect_near3(m.parts[0]->transform.origin, {-0.31f, 0.24f, -0.18f}, 0.003f, "corner");
    for (int i = 0; i < 5; ++i) rig.rest(0.05, 0);
    EXPECT_EQ(m._fitting, 0);
    EXPECT_NEAR(m.wheels[0]->transform.origin.x, -m._side, 1e-5f);
    expect_near3(m.parts[0]->transform.origin, {0, 0, 0}, 1e-6f, "corner home");
    // Refitted during a reset: in place at once.
    rig.rest(0.03, 2);
    rig.rest(0.03, 0, -1, 0, true);
    EXPECT_EQ(m._fitting, 0);
    EXPECT_NEAR(m.wheels[1]->transform.origin.x, m._side, 1e-5f);
}

TEST(Motor, WheelsSteerSpinAndHangInTheAir) {
    Rig rig(4);
    Motor& m = *rig.car;
    m.drive_pose(0.03, 0, 1.0, false, 0, 0, false, 0);
    EXPECT_NEAR(wrap_pi(yaw_of(m.wheels[0]->transform.basis) - 3.14159265f), -0.313f, 1e-4f);
    EXPECT_NEAR(yaw_of(m.wheels[1]->transform.basis), -0.459f, 1e-4f);
    EXPECT_NEAR(yaw_of(m.wheels[3]->transform.basis), 0.0f, 1e-6f);
    // One metre forward rolls the wheels back by 1/r.
    const double before = m._roll;
    m.drive_pose(0.1, 10, 0, false, 0, 0, false, 0);
    EXPECT_NEAR(Motor::wrap(before - m._roll, 2 * 3.141592653589793), 1.0 / m._radius, 1e-4);
    // High in the air the wheels hang at full travel below the body.
    for (int i = 0; i < 40; ++i) m.drive_pose(0.05, 10, 0, false, 0, 2.0, false, 0);
    EXPECT_GT(m._flight, 0.99f);
    const Vec3 home{m._side, m._radius, -m._axle};
    const Vec3 hung = m._body->transform.xform(home) - Vec3{0, m._travel, 0};
    expect_near3(m.wheels[1]->transform.origin, home + (hung - home) * m._flight, 1e-5f, "hung");
    // Landing kicks the body down.
    m.drive_pose(0.05, 10, 0, false, 0, 0.5, false, 0);
    m.drive_pose(0.05, 10, 0, false, 0, 0.0, false, 0);
    EXPECT_LT(m._rate.x, 0.0f);
}

// Tyre pieces by tier: spokes by family (by kind at tier 0), the tuned hub, the ring of quads at
// tiers 2 and 3, the extra spoke bars at tier 3, and tread blocks for wide styles (and family 2
// from tier 2).
TEST(Motor, TyrePiecesByTier) {
    constexpr int DISCS = 2 * (2 + 6 * 14) + 2 * (2 + 6 * 12), HUB = 2 + 6 * 8, BOX = 24, RING = 14 * 4;
    const engine::Color none = engine::Color::hex(0x000000);
    struct Row {
        int kind, tier, spokes;
        bool ring, tread;
        engine::Color rim, hub, tread_col;
    };
    const auto paint = [](int kind) { return engine::Color::hex(sim::fleet::get_car(kind).paint); };
    const auto trim = [](int kind) { return engine::Color::hex(sim::fleet::get_car(kind).trim); };
    const Row rows[] = {
        {3, 0, 5, false, false, Motor::ALLOY, paint(3), none},
        {3, 1, 5, false, false, trim(3), Motor::BRASS, none},
        {3, 3, 5, true, false, trim(3), Motor::BRASS, none},
        {19, 0, 6, false, false, trim(19), paint(19), none},
        {7, 0, 6, false, true, Motor::ALLOY, paint(7), Motor::RUBBER},
        {7, 2, 5, true, true, trim(7), Motor::BRASS, Motor::EDGE},
        {5, 1, 4, false, false, trim(5), Motor::BRASS, none},
        {5, 2, 4, true, true, trim(5), Motor::BRASS, Motor::EDGE},
        {6, 2, 6, true, false, Motor::ALLOY, Motor::BRASS, none},
        {24, 2, 8, true, false, engine::Color::hex(0xfff1c5), Motor::BRASS, none},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "kind " << row.kind << " tier " << row.tier);
        const auto& spec = sim::fleet::get_car(row.kind);
        const auto mesh = Motor::_tyre(spec, row.tier);
        const auto& s = mesh->surface(0);
        const int spoke_boxes = row.spokes * (row.tier == 3 ? 2 : 1);
        EXPECT_EQ(s.vertex_count(), DISCS + HUB + spoke_boxes * BOX + (row.ring ? RING : 0) + (row.tread ? 12 * BOX : 0));
        int rim = 0, hub = 0, tread = 0;
        float rubber_x = 0;
        for (size_t i = 0; i < s.colors.size(); ++i) {
            rim += s.colors[i] == row.rim;
            hub += s.colors[i] == row.hub;
            tread += s.colors[i] == row.tread_col;
            if (s.colors[i] == Motor::RUBBER) rubber_x = std::max(rubber_x, s.positions[i].x);
        }
        EXPECT_GE(rim, (2 + 6 * 12) + row.spokes * BOX);
        EXPECT_GE(hub, HUB);
        if (row.tread) {
            EXPECT_GE(tread, 12 * BOX);
        }
        // The tyre grows 7 mm wider on each side per tier (the tread blocks reach a little further).
        const float half = Motor::track(spec) + 0.007f * float(row.tier);
        EXPECT_NEAR(rubber_x, row.tread && row.tier < 2 ? 1.045f * half : half, 1e-4f);
        // Outer face toward +x: the hub stands out on that side only.
        EXPECT_NEAR(mesh->aabb().min.x, row.tread ? -1.045f * half : -half, 1e-4f);
    }
}

// A whole body is one draw: the joined mesh holds every piece's triangles, and the car falls
// back to its pieces while a corner is away, hidden or dented (another mesh in its place), keeping
// what was put there; the next pose hands the corners their meshes before anyone reads them.
TEST(Motor, WholeBodyDrawsOnceAndSplitsWhileACornerIsAway) {
    Rig rig(4);
    Motor& m = *rig.car;
    auto* cab = dynamic_cast<engine::MeshNode*>(m._body);
    ASSERT_NE(cab, nullptr);
    int pieces = 0;
    for (int i = 0; i < 5; ++i) pieces += m.piece(i)->surface(0).triangle_count();
    auto draws = [&] {
        auto* cam = rig.root.add<engine::Camera>("Cam");
        cam->transform = engine::Transform::looking_at({6, 4, -7}, {0, 0.8f, 0});
        engine::Renderer renderer;
        renderer.auto_batch = false;  // every piece its own draw: the body's share shows
        const int n = renderer.render(rig.root, *cam, 320, 240).draw_calls;
        rig.root.remove_child(cam);
        return n;
    };
    auto pieces_shown = [&] {
        int n = 0;
        for (const engine::MeshNode* p : m.parts) n += p->mesh != nullptr;
        return n;
    };
    EXPECT_FALSE(m.whole());  // assembled: in pieces until settled
    EXPECT_EQ(draws(), 9);
    rig.rest(0.03, 0, -1, 0, true);
    ASSERT_TRUE(m.whole());
    EXPECT_EQ(cab->mesh->surface(0).triangle_count(), pieces);
    EXPECT_EQ(pieces_shown(), 0);
    EXPECT_EQ(draws(), 5);  // the body and the four tyres
    // Posing hands the corners back their own pieces.
    m.drive_pose(0.01, 0, 0, false, 0, 0, false, 0);
    EXPECT_FALSE(m.whole());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m.parts[size_t(i)]->mesh, m.piece(i + 1));
    m.settle();

    art::Shapes copy;  // as the dents put a pressed copy in a corner's place
    copy.append(*m.piece(2));
    const auto dented = copy.finish();
    struct Case {
        const char* what;
        std::function<void()> act, undo;
        int draws;
    };
    const Case cases[] = {
        {"a refitted corner sliding home", [&] { rig.rest(0.03, 16), rig.rest(0.01, 0); }, [] {}, 9},
        {"a hidden corner", [&] { m.drive_pose(0.01, 0, 0, false, 0, 0, false, 0), m.parts[2]->visible = false, m.settle(); },
         [&] { m.parts[2]->visible = true; }, 8},
        {"a dented corner", [&] { m.drive_pose(0.01, 0, 0, false, 0, 0, false, 0), m.parts[1]->mesh = dented, m.settle(); },
         [&] { m.parts[1]->mesh = m.piece(2); }, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.rest(0.03, 0, -1, 0, true);
        ASSERT_TRUE(m.whole());
        c.act();
        rig.rest(0.01, 0);  // a frame later: still apart, with what was put in place
        EXPECT_FALSE(m.whole());
        EXPECT_EQ(cab->mesh, m.piece(0));
        EXPECT_EQ(pieces_shown(), 4);
        if (std::string(c.what) == "a dented corner") EXPECT_EQ(m.parts[1]->mesh, dented);
        EXPECT_EQ(draws(), c.draws);
        // Back home, shown and undented: whole again.
        c.undo();
        for (int i = 0; i < 6; ++i) rig.rest(0.05, 0);
        EXPECT_TRUE(m.whole());
        EXPECT_EQ(pieces_shown(), 0);
        EXPECT_EQ(draws(), 5);
    }
}
