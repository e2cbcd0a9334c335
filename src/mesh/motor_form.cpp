/*
 * Builds car-body pieces on top of the Shapes arrays: bars and tubes become oriented boxes and
 * discs, while rim and panel return plain point lists that walls and deck turn into triangles.
 * Those outlines run counter-clockwise seen from above, and the facing of walls depends on it.
 * cut_wheel_well rewrites the triangles already stored, so it has to run after the pieces it
 * should cut and before those that must stay whole.
 */
#include "mesh/motor_form.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace art {
namespace {

constexpr float PI = 3.14159265358979f;

float cross2(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

// The plan point of an outline corner: (z, x).
struct Plan {
    // u is z and v is x, in that order because z cross x is +y: counter-clockwise here is
    // counter-clockwise seen from above.
    float u, v;
};

bool inside_tri(Plan p, Plan a, Plan b, Plan c) {
    // Strictly inside a counter-clockwise triangle.
    return cross2(b.u - a.u, b.v - a.v, p.u - a.u, p.v - a.v) > 0 && cross2(c.u - b.u, c.v - b.v, p.u - b.u, p.v - b.v) > 0 &&
           cross2(a.u - c.u, a.v - c.v, p.u - c.u, p.v - c.v) > 0;
}

}  // namespace

Basis MotorForm::frame(Vec3 a, Vec3 b) {
    const Vec3 d = b - a;
    const float len = d.length();
    if (len <= 0.0f) return Basis{};
    const Vec3 third = d * (-1.0f / len);
    // Near vertical, up would be almost parallel to the piece and their cross product close to
    // zero, so x takes over: a rise of 0.98 per unit length uses x, 0.97 still uses up.
    const Vec3 ref = std::fabs(d.y) / len > 0.975f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    const Vec3 first = ref.cross(third).normalized();
    const Vec3 second = third.cross(first);
    return {first, second, third};
}

void MotorForm::beam(Vec3 a, Vec3 b, float width, float depth, Color col) {
    box((a + b) * 0.5f, {width, depth, (b - a).length() + 0.008f}, col, frame(a, b));
}

void MotorForm::pipe(Vec3 a, Vec3 b, float r, Color col, int sides) {
    disc((a + b) * 0.5f, r, (b - a).length(), col, sides, frame(a, b));
}

MotorForm::Outline MotorForm::rim(float w, float y, float front, float back, float bevel) {
    // The limit keeps the front and back cuts from meeting: with front 0, back 0.2 and bevel 0.1
    // the cut becomes 0.089, which leaves 0.022 of straight side.
    const float c = std::min(bevel, 0.445f * (back - front));
    return {{w - c, y, front},  {-w + c, y, front}, {-w, y, front + c}, {-w, y, back - c},
            {-w + c, y, back},  {w - c, y, back},   {w, y, back - c},   {w, y, front + c}};
}

void MotorForm::walls(const Outline& a, const Outline& b, Color paint, bool ends) {
    const size_t n = a.size();
    if (n != b.size() || n < 2) return;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        // With counter-clockwise outlines and a below b this corner order turns the quad outward;
        // swapping the two outlines turns it inward.
        face(a[i], a[j], b[j], b[i], paint);
    }
    if (!ends) return;
    for (size_t i = 1; i + 1 < n; ++i) tri(b[0], b[i], b[i + 1], paint);
    for (size_t i = 1; i + 1 < n; ++i) tri(a[0], a[i + 1], a[i], paint);
}

MotorForm::Outline MotorForm::panel(float x, float z, float w, float y, float length, float cut, float inner,
                                    float start, float end) {
    const float sx = x < 0 ? -1.0f : 1.0f, sz = z < 0 ? -1.0f : 1.0f;
    float near, far;
    // Turns the opening's z range into distances from the centre within this quarter. With start
    // -0.5 and end 0.8 the rear quarter gets 0 to 0.8 and the front one 0 to 0.5; a range wholly
    // on the other side collapses to 0 and cuts nothing.
    if (sz > 0) {
        near = std::max(0.0f, start);
        far = std::max(0.0f, end);
    } else {
        near = std::max(0.0f, -end);
        far = std::max(0.0f, -start);
    }
    Outline out;
    if (inner > 0 && far > near) {
        if (near > 0) {
            out.push_back({0, y, 0});
            out.push_back({0, y, sz * near});
        }
        out.push_back({sx * inner, y, sz * near});
        out.push_back({sx * inner, y, sz * far});
        out.push_back({0, y, sz * far});
    } else {
        out.push_back({0, y, 0});
    }
    out.push_back({0, y, sz * length});
    out.push_back({sx * (w - cut), y, sz * length});
    out.push_back({sx * w, y, sz * (length - cut)});
    out.push_back({sx * w, y, 0});
    // One mirrored axis reverses the direction round the outline and two restore it, so this
    // leaves all four quarters counter-clockwise from above.
    if (sx * sz < 0) std::reverse(out.begin(), out.end());
    return out;
}

void MotorForm::deck(const Outline& a, Color col) {
    // Ear clipping in the (z, x) plan, counter-clockwise there, which the kit's normal rule
    // turns into upward faces.
    std::vector<int> ring;
    for (int i = 0; i < int(a.size()); ++i) {
        if (!ring.empty() && a[size_t(ring.back())].x == a[size_t(i)].x && a[size_t(ring.back())].z == a[size_t(i)].z)
            continue;
        ring.push_back(i);
    }
    while (ring.size() > 1 && a[size_t(ring.front())].x == a[size_t(ring.back())].x &&
           a[size_t(ring.front())].z == a[size_t(ring.back())].z)
        ring.pop_back();
    if (ring.size() < 3) return;
    auto plan = [&](int i) { return Plan{a[size_t(i)].z, a[size_t(i)].x}; };
    float area = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        Plan p = plan(ring[i]), q = plan(ring[(i + 1) % ring.size()]);
        // Shoelace sum, twice the signed area. A negative total means a clockwise ring, which is
        // reversed so that convex corners have a positive turn.
        area += cross2(p.u, p.v, q.u, q.v);
    }
    if (area == 0.0f) return;
    if (area < 0) std::reverse(ring.begin(), ring.end());

    // Triangles are gathered here and added only at the end, so an outline that fails halfway
    // leaves the mesh untouched.
    std::vector<std::array<int, 3>> out;
    size_t guard = ring.size() * ring.size() + 8;
    while (ring.size() > 3 && guard-- > 0) {
        bool clipped = false;
        for (size_t i = 0; i < ring.size() && !clipped; ++i) {
            const size_t n = ring.size();
            const int ip = ring[(i + n - 1) % n], ic = ring[i], in = ring[(i + 1) % n];
            Plan p = plan(ip), c = plan(ic), q = plan(in);
            const float turn = cross2(c.u - p.u, c.v - p.v, q.u - c.u, q.v - c.v);
            if (turn == 0.0f) {  // a straight corner adds no area: drop it
                ring.erase(ring.begin() + std::ptrdiff_t(i));
                clipped = true;
                break;
            }
            // A negative turn is a reflex corner, whose triangle would lie outside the outline.
            if (turn < 0) continue;
            bool empty = true;
            for (int k : ring)
                if (k != ip && k != ic && k != in && inside_tri(plan(k), p, c, q)) {
                    empty = false;
                    break;
                }
            if (!empty) continue;
            out.push_back({ip, ic, in});
            ring.erase(ring.begin() + std::ptrdiff_t(i));
            clipped = true;
        }
        if (!clipped) return;  // not a simple outline: add nothing
    }
    if (ring.size() == 3) {
        Plan p = plan(ring[0]), c = plan(ring[1]), q = plan(ring[2]);
        if (cross2(c.u - p.u, c.v - p.v, q.u - p.u, q.v - p.v) > 0) out.push_back({ring[0], ring[1], ring[2]});
    }
    for (const auto& t : out) tri(a[size_t(t[0])], a[size_t(t[1])], a[size_t(t[2])], col);
}

void MotorForm::wheel_arch(float x, float z, float center, float r, float width, Color col) {
    // The sign mirrors both the sweep along z and the inward flange, so the lip faces away from
    // the centre line on either side of the car.
    const float flip = x < 0 ? -1.0f : (x > 0 ? 1.0f : 0.0f);
    const Vec3 o{x, center, z};
    const Vec3 k{-0.13f * flip, 0, 0};
    for (int i = 0; i < 8; ++i) {
        const float t0 = float(i) * PI / 8, t1 = float(i + 1) * PI / 8;
        const Vec3 a{0, std::sin(t0), flip * std::cos(t0)}, b{0, std::sin(t1), flip * std::cos(t1)};
        const Vec3 a1 = o + a * r, b1 = o + b * r, a2 = o + a * (r + width), b2 = o + b * (r + width);
        face(a1, b1, b2, a2, col);
        face(a2, b2, b2 + k, a2 + k, col);
    }
}

// Splits each affected triangle by one plane after another: the part outside the current plane is
// kept, the rest goes on to the next, and what is left after all ten lies in the well and is
// dropped. side is 1 or -1.
void MotorForm::cut_wheel_well(float side, float inner, float axle, float center, float radius) {
    // Signed distances to the ten planes; inside the well is below zero for all of them.
    auto distance = [&](int plane, Vec3 p) {
        if (plane == 0) return inner - side * p.x;
        // Planes 1 to 9 touch the arch circle every 22.5 degrees from the rear over the top to the
        // front. The corners between them reach radius / cos(11.25 degrees), so a radius of 0.4
        // cuts out to about 0.408.
        const float th = float(plane - 1) * PI / 8;
        return std::sin(th) * (p.y - center) + std::cos(th) * (p.z - axle) - radius;
    };
    std::vector<int32_t> kept;
    kept.reserve(_indices.size());
    for (size_t t = 0; t + 2 < _indices.size(); t += 3) {
        const int32_t ia = _indices[t], ib = _indices[t + 1], ic = _indices[t + 2];
        const std::array<Vec3, 3> tri3 = {_vertices[size_t(ia)], _vertices[size_t(ib)], _vertices[size_t(ic)]};
        bool clear = false;
        for (int k = 0; k < 10 && !clear; ++k)
            clear = distance(k, tri3[0]) >= 0 && distance(k, tri3[1]) >= 0 && distance(k, tri3[2]) >= 0;
        if (clear) {
            kept.insert(kept.end(), {ia, ib, ic});
            continue;
        }
        const Vec3 normal = _normals[size_t(ia)];
        const Color color = _colors[size_t(ia)];
        std::vector<Vec3> poly(tri3.begin(), tri3.end());
        for (int k = 0; k < 10; ++k) {
            std::vector<Vec3> outside, inside;
            Vec3 prev = poly.back();
            float dp = distance(k, prev);
            for (const Vec3& cur : poly) {
                const float dc = distance(k, cur);
                if ((dp > 0) != (dc > 0)) {
                    // The crossing point, by the ratio of distances: dp 0.3 and dc -0.1 put it
                    // 0.75 of the way to cur. Just one of the two is above zero, so the divisor
                    // cannot be zero.
                    const Vec3 x = prev + (cur - prev) * (dp / (dp - dc));
                    outside.push_back(x);
                    inside.push_back(x);
                }
                (dc > 0 ? outside : inside).push_back(cur);
                prev = cur;
                dp = dc;
            }
            // The outside part of a convex polygon is convex, so a fan covers it and keeps the
            // triangle's winding.
            for (size_t j = 1; j + 1 < outside.size(); ++j) {
                const int32_t n = int32_t(_vertices.size());
                for (const Vec3& p : {outside[0], outside[j], outside[j + 1]}) _vertex(p, normal, color);
                kept.insert(kept.end(), {n, n + 1, n + 2});
            }
            if (inside.size() < 3) break;
            poly = std::move(inside);
        }
    }
    // Only the index list is replaced; the corners of cut triangles stay in the vertex arrays
    // unreferenced.
    _indices = std::move(kept);
}

}  // namespace art
