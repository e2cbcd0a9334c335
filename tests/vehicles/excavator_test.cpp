#include "vehicles/excavator.h"

#include <gtest/gtest.h>

#include "engine/expect_vec.h"

#include <cmath>
#include <memory>

#include "mesh/motor_form.h"
#include "sim/bucket.h"
#include "sim/room.h"

namespace ex = art::excavator;
using cars::Attachments;
using engine::Node;
using engine::Transform;
using engine::Vec3;

namespace {

constexpr float PI = 3.14159265358979f;


// An excavator body with its six parts as bars in the rest pose, each part node at the origin
// except the bucket, hung on its pin (a placed part must be posed from its own rest transform).
std::unique_ptr<Node> excavator_body() {
    auto body = std::make_unique<Node>("Body");
    auto bar = [&](const char* name, Vec3 a, Vec3 b, Transform at = {}) {
        art::MotorForm m;
        m.beam(a, b, 0.2f, 0.2f, engine::Color::hex(0xffb420));
        auto* n = art::Shapes::mount(*body, m.finish(), name, 0);
        n->transform = at;
    };
    bar("Equipment", {0, 1.2f, -0.6f}, {0, 1.2f, 1.0f});
    bar("Boom", ex::BASE, ex::TOP);
    bar("Elbow", ex::TOP, ex::PIN);
    bar("Piston", ex::BOOM_RAM_FOOT, ex::BOOM_RAM_HEAD);
    bar("Cylinder", ex::BUCKET_RAM_FOOT, ex::BUCKET_RAM_HEAD);
    bar("Bucket", {0, 0, 0}, ex::EDGE, Transform::at(ex::PIN));
    return body;
}

Vec3 placed(const Attachments& rig, const char* part, Vec3 p) { return rig.parts.at(part)->transform.xform(p); }

}  // namespace

TEST(Excavator, RigRecordsItsPartsAndLeavesOtherKindsAlone) {
    auto body = excavator_body();
    Attachments rig(*body, 55);
    EXPECT_EQ(rig.parts.size(), 6u);
    EXPECT_EQ(rig.home.at("Bucket"), Transform::at(ex::PIN));
    EXPECT_EQ(rig.tip, Vec3{});
    EXPECT_FLOAT_EQ(rig.radius, 0.42f);
    // The crane row shares names; its missing parts are left out instead of posed.
    Attachments crane(*body, 54);
    EXPECT_EQ(crane.parts.size(), 3u);
    crane._around("Hook", {}, engine::Basis::rotation({0, 1, 0}, 1.0f));
    Attachments none(*body, 1);
    EXPECT_TRUE(none.parts.empty());
    EXPECT_EQ(Attachments::TOOLS().size(), 20u);
}

TEST(Excavator, WorkedPoses) {
    auto body = excavator_body();
    Attachments rig(*body, 55);
    // Stowed: every part at rest but the boom ram, whose head goes to 91 % of the boom.
    ex::draw(rig, 0, 0, 0, float(sim::bucket::STOWED), 1.43f);
    for (const char* p : {"Equipment", "Boom", "Elbow", "Cylinder", "Bucket"}) {
        const Transform t = rig.parts.at(p)->transform, h = rig.home.at(p);
        expect_near3(t.origin, h.origin, 1e-5f, p);
        expect_near3(t.basis.x, h.basis.x, 1e-5f, p);
        expect_near3(t.basis.z, h.basis.z, 1e-5f, p);
    }
    expect_near3(placed(rig, "Piston", ex::BOOM_RAM_HEAD), {0.28f, 2.684f, 1.176f}, 1e-3f, "ram head");
    expect_near3(rig.tip, {0, 1.36f, 1.748f}, 1e-4f, "stowed tip");
    EXPECT_FLOAT_EQ(rig.radius, 0.6f);

    // Raised and stretched to the rear.
    ex::draw(rig, 1, 1, 0, 4.56f, 0.76f);
    expect_near3(placed(rig, "Boom", ex::TOP), {0, 3.59f, 3.155f}, 1e-3f, "joint");
    expect_near3(placed(rig, "Elbow", ex::TOP), {0, 3.59f, 3.155f}, 1e-3f, "stick foot");
    expect_near3(placed(rig, "Elbow", ex::PIN), {0, 1.01f, 5.116f}, 1e-3f, "pin");
    expect_near3(placed(rig, "Bucket", {}), {0, 1.01f, 5.116f}, 1e-3f, "bucket on its pin");
    expect_near3(rig.tip, {0, 0.61f, 5.15f}, 0.01f, "tip");
    expect_near3(placed(rig, "Bucket", ex::EDGE), rig.tip, 1e-4f, "drawn edge is the tip");
    // The boom keeps its cross-section while it stretches along itself.
    const engine::Basis m = rig.parts.at("Boom")->transform.basis;
    EXPECT_NEAR(m.x.length(), 1.0f, 1e-4f);
    EXPECT_NEAR((m * (ex::TOP - ex::BASE)).length() / (ex::TOP - ex::BASE).length(),
                (Vec3{0, 3.59f, 3.155f} - ex::BASE).length() / (ex::TOP - ex::BASE).length(), 5e-4f);

    // Swung over the cab at no extension.
    ex::draw(rig, 1, 0, PI, 4.56f, 0.76f);
    expect_near3(placed(rig, "Boom", ex::TOP), {0, 4.44f, -0.125f}, 1e-3f, "joint over the cab");
    expect_near3(placed(rig, "Elbow", ex::PIN), {0, 4.56f, -0.876f}, 1e-3f, "pin over the cab");

    // A quarter turn puts the arm to the side; the rams keep their offset along the slewed x.
    for (float s : {-1.0f, 1.0f}) {
        ex::draw(rig, 1, 0.5f, s * PI / 2, 3.0f, 1.0f);
        const Vec3 pin = placed(rig, "Elbow", ex::PIN);
        EXPECT_GT(pin.x * s, 1.5f);
        EXPECT_NEAR(pin.z, ex::BASE.z, 1e-4f);
        const Vec3 foot = placed(rig, "Piston", ex::BOOM_RAM_FOOT);
        EXPECT_NEAR(foot.z - ex::BASE.z, -s * 0.28f, 1e-4f);
    }
    // reset then draw is the same as draw alone.
    ex::draw(rig, 0.7f, 0.4f, 0.3f, 3.2f, 1.1f);
    const Transform once = rig.parts.at("Cylinder")->transform;
    rig.reset();
    EXPECT_EQ(rig.parts.at("Cylinder")->transform, rig.home.at("Cylinder"));
    ex::draw(rig, 0.7f, 0.4f, 0.3f, 3.2f, 1.1f);
    EXPECT_EQ(rig.parts.at("Cylinder")->transform, once);
    // With reach 1.432 at full extension the pin stays 1.432 m from the pivot horizontally.
    ex::draw(rig, 1, 1, 0.6f, 1.432f, 1.2f);
    const Vec3 pin = placed(rig, "Elbow", ex::PIN) - ex::BASE;
    EXPECT_NEAR(std::hypot(pin.x, pin.z), 1.432f, 1e-4f);
}

// The drawn bucket edge is the simulation's striking point at every phase of every stroke.
TEST(Excavator, TipIsTheSimulationsTip) {
    auto body = excavator_body();
    Attachments rig(*body, 55);
    const struct {
        int mode;
        double angle, reach;
    } arms[] = {{sim::bucket::SWEEP, 0.0, 4.56}, {sim::bucket::SWEEP, 2.4, 3.1}, {sim::bucket::SWEEP, -1.2, 1.92},
                {sim::bucket::DIG, 0.5, 2.5},    {sim::bucket::BUILD, -2.9, 4.0}, {sim::bucket::BUILD, 3.1, 4.56}};
    for (const auto& a : arms)
        for (double t : {0.0, 0.1, 0.25, 0.4, 0.5, 0.66, 0.8, 1.0}) {
            sim::Boom boom;
            boom.mode = a.mode;
            boom.angle = a.angle;
            boom.reach = a.reach;
            const sim::bucket::Pose p = sim::bucket::pose(a.mode, t);
            ex::draw(rig, float(p.turn), float(p.extension), float(a.angle * p.turn), float(a.reach), float(p.goal));
            const sim::Vec3 want = sim::bucket::tip(boom, t);
            expect_near3(rig.tip, {float(want.x), float(want.y), float(want.z)}, 2e-4f,
                  "mode " + std::to_string(a.mode) + " t " + std::to_string(t));
            expect_near3(placed(rig, "Bucket", ex::EDGE), rig.tip, 2e-4f, "drawn edge");
        }
}
