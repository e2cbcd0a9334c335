/*
 * Overrides the storey builder's hooks so that trim and cladding become single outward faces and
 * floors single slabs. _clad and _beam choose which face of a box to keep, and _outer_face gives
 * it the right winding.
 */
#include "town/quality_lod.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

Basis roll_turn(float a) { return Basis::rotation({0, 0, 1}, a); }

}  // namespace

void QualityLod::_floor() {
    const float x = float(half.x), z = float(half.y);
    // The slab reaches 0.26 past each edge, and its top lies at -0.001, just under the deck's top
    // at 0, so the two do not flicker where they meet.
    box({0, -0.091f, 0}, {2 * x + 0.52f, 0.18f, 2 * z + 0.52f}, SLATE);
}

void QualityLod::_deck() { box({0, -0.09f, 0}, {2 * float(half.x), 0.18f, 2 * float(half.y)}, WOOD); }

void QualityLod::_outer_face(Vec3 centre, Vec3 a, Vec3 b, Vec3 normal, Color col) {
    // Corners ordered so that the face's front is `normal`.
    Vec3 p0 = centre - a - b, p1 = centre + a - b, p2 = centre + a + b, p3 = centre - a + b;
    // Swapping two opposite corners reverses the winding without changing the outline.
    if ((p1 - p0).cross(p2 - p0).dot(normal) < 0) std::swap(p1, p3);
    face(p0, p1, p2, p3, col);
}

void QualityLod::_clad(Vec3 p, Vec3 size, Color col, const Basis& axes, Vec3 axis) {
    const Vec3 cols[3] = {axes.x, axes.y, axes.z};
    const float sizes[3] = {size.x, size.y, size.z};
    int along = 0;
    float best = -1.0f;
    for (int i = 0; i < 3; ++i) {
        // The absolute value lets an axis match in either direction; sign below picks the side.
        const float match = std::fabs(cols[i].normalized().dot(axis.normalized()));
        if (match > best) best = match, along = i;
    }
    const Vec3 n = cols[along].normalized();
    const float sign = p.dot(axis) >= 0 ? 1.0f : -1.0f;
    const int a = (along + 1) % 3, b = (along + 2) % 3;
    // With unrotated axes, a 3 x 2 x 0.2 box at z = 1.4 and axis +z becomes a 3 x 2 face at z =
    // 1.5.
    _outer_face(p + n * (sign * sizes[along] / 2), cols[a].normalized() * (sizes[a] / 2),
                cols[b].normalized() * (sizes[b] / 2), n * sign, col);
}

void QualityLod::_beam(Color col, float u, float y, float d, float width, float height, float thickness, float roll) {
    if (width < 0.002f || height < 0.002f) return;
    // Pieces in exactly the wall colour are kept, since dropping them would leave holes. Other
    // trim must be at least 1.5 long and 0.11 wide: 2 x 0.12 stays, 2 x 0.1 goes.
    if (!(col == wall) && (std::max(width, height) < 1.5f || std::min(width, height) < 0.11f)) return;
    const Basis axes = _side * roll_turn(roll);
    _outer_face(_side * Vec3{u, y, _edge + d + thickness / 2}, axes.x * (width / 2), axes.y * (height / 2), axes.z,
                col);
}

std::shared_ptr<engine::Mesh> QualityLod::tree(int variant) {
    Shapes t;
    t.box({0, 1.96f, 0}, {0.63f, 4.2f, 0.62f}, WOOD);
    switch (((variant % 4) + 4) % 4) {
        case 1:
            t.oval({0, 5.9f, 0}, {1.77f, 2.6f, 1.74f}, Color::hex(0x208568), 7, 4);
            t.oval({0, 7.9f, 0}, {1.26f, 2.2f, 1.25f}, Color::hex(0x85ba3d), 7, 4);
            break;
        case 2:
            t.oval({-0.25f, 4.28f, 0}, {2.83f, 1.74f, 2.82f}, Color::hex(0xe5b531), 8, 4);
            break;
        case 0:
            t.oval({0, 4.3f, 0}, {2.19f, 1.78f, 2.0f}, Color::hex(0x3cbb51), 8, 4);
            t.oval({0.1f, 5.3f, 0}, {2.36f, 2.06f, 2.5f}, Color::hex(0x83ca35), 8, 4);
            break;
        default:
            t.oval({0, 4.3f, 0}, {2.19f, 1.78f, 2.0f}, Color::hex(0x11a65d), 8, 4);
            t.oval({0.1f, 5.3f, 0}, {2.36f, 2.06f, 2.5f}, Color::hex(0x46ac36), 8, 4);
            break;
    }
    return t.finish();
}

}  // namespace art
