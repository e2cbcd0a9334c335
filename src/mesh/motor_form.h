#pragma once
// The mesh kit with the pieces car bodies are made of: bars and tubes between two points,
// chamfered and quarter plan outlines, walls and flat tops between outlines, a wheel-arch lip,
// and a cut that takes a wheel well out of everything built so far.
//
// Model space: x right, y up, z toward the rear (the nose faces -z). An outline is a list of
// points at one height, the last joining the first.

#include <vector>

#include "mesh/shapes.h"

namespace art {

class MotorForm : public Shapes {
public:
    using Outline = std::vector<Vec3>;

    // The frame of a piece from a to b: third axis from b back to a, first axis horizontal and
    // square to the segment (in the plane x = 0 for a near-vertical one), second completing it.
    static Basis frame(Vec3 a, Vec3 b);

    // A bar from a to b overshooting each end by 0.004 m, so bars meeting at a point close it.
    void beam(Vec3 a, Vec3 b, float width, float depth, Color col);
    // A capped tube from exactly a to exactly b.
    void pipe(Vec3 a, Vec3 b, float r, Color col, int sides = 7);
    // The rectangle x in [-w, w], z in [front, back] at height y with 45-degree corners of
    // min(bevel, 0.445 (back - front)), from the front right corner round the front first.
    static Outline rim(float w, float y, float front, float back, float bevel);
    // One quad per edge between two outlines of equal length (nothing when they differ); with
    // ends, fans over both as caps (for convex outlines).
    void walls(const Outline& a, const Outline& b, Color paint, bool ends = false);
    // One quarter of the body plan in the quadrant of the signs of x and z, from the centre line
    // to the side w and out to length, the outer corner cut by `cut`, and with the cabin opening
    // (x out to inner, z over [start, end]) taken out where it reaches this quarter.
    static Outline panel(float x, float z, float w, float y, float length, float cut, float inner = 0.0f,
                         float start = 0.0f, float end = 0.0f);
    // Fills an outline with upward-facing triangles (non-convex allowed); nothing when it cannot.
    void deck(const Outline& a, Color col);
    // A half-ring lip over a wheel in the plane at x, from the rear over the top to the front.
    void wheel_arch(float x, float z, float center, float r, float width, Color col);
    // Removes from every triangle built so far what lies inside the wheel well outboard of
    // x = side * inner, within an arch of radius about (y center, z axle), open downwards.
    void cut_wheel_well(float side, float inner, float axle, float center, float radius);
};

}  // namespace art
