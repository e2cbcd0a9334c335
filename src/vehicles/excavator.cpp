/*
 * Works out where the boom head and bucket pin stand for the given arm state, then moves each part
 * from its rest pose to match. draw sets the two joints first, because the boom, stick and rams
 * all hang between them and _link stretches each to fit.
 */
#include "vehicles/excavator.h"

#include <algorithm>
#include <cmath>

#include "mesh/blend.h"
#include "sim/bucket.h"

namespace art::excavator {
namespace {

float lerp(float a, float b, float t) { return a + (b - a) * t; }
Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

// Third axis along the segment, second the given side axis made square to it.
Basis segment_frame(Vec3 along, Vec3 side) {
    // along must not be zero or parallel to side, or normalizing fails.
    const Vec3 z = along.normalized();
    const Vec3 y = (side - z * side.dot(z)).normalized();
    return {y.cross(z), y, z};
}

}  // namespace

void _link(cars::Attachments& tool, const std::string& label, Vec3 a, Vec3 b, Vec3 c, Vec3 d, const Basis& yaw) {
    const Vec3 before = b - a, after = d - c;
    const float lb = before.length();
    if (lb <= 0.0f) return;
    const Basis f0 = segment_frame(before, {1, 0, 0});
    const Basis f1 = segment_frame(after, yaw.x);
    // The transpose undoes the rest frame, the scale stretches only along the segment, and f1
    // turns it into place. A span going from 1 to 1.2 grows 20% longer but no thicker.
    const Basis m = f1 * Basis::from_scale({1, 1, after.length() / lb}) * f0.transposed();
    tool._around(label, a, m, c - a);
}

void draw(cars::Attachments& tool, float turn, float e, float angle, float reach, float goal) {
    const Vec3 dir{std::sin(angle), 0, std::cos(angle)};
    const Vec3 side{std::cos(angle), 0, -std::sin(angle)};
    const Basis yaw = Basis::rotation({0, 1, 0}, angle);
    // Zero while the arm points rearward or sideways, rising to turn as it swings to the front,
    // where it lifts the boom by up to 0.85.
    const float above = smoothstep(0.12f, 0.82f, -std::cos(angle)) * turn;

    Vec3 joint = BASE + dir * lerp(0.681f, lerp(0.57f * reach, 1.52f, above), e);
    joint.y = lerp(2.79f, 3.59f, turn) + 0.85f * above;
    Vec3 pin = BASE + dir * lerp(float(sim::bucket::STOWED), reach, e);
    pin.y = float(sim::bucket::pin_height(turn, e, goal, angle));

    tool._around("Equipment", BASE, yaw);
    _link(tool, "Piston", BOOM_RAM_FOOT, BOOM_RAM_HEAD, BASE + yaw * (BOOM_RAM_FOOT - BASE),
          lerp(BASE, joint, 0.91f) + side * 0.28f, yaw);
    _link(tool, "Boom", BASE, TOP, BASE, joint, yaw);
    _link(tool, "Elbow", TOP, PIN, joint, pin, yaw);
    _link(tool, "Cylinder", BUCKET_RAM_FOOT, BUCKET_RAM_HEAD, joint + yaw * Vec3{0.2f, 0.053f, 0.345f},
          pin + yaw * Vec3{0.2f, 0.041f, 0.171f}, yaw);
    const Basis curl = yaw * Basis::rotation({1, 0, 0}, -0.73f * e);
    tool._around("Bucket", PIN, curl, pin - PIN);
    // The same curl poses the bucket and its edge, so tip stays on the drawn edge.
    tool.tip = pin + curl * EDGE;
    tool.radius = float(sim::bucket::RADIUS);
}

}  // namespace art::excavator
