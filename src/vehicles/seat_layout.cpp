/*
 * Builds seats and steering wheels from boxes, discs and flat faces. `chair` and `wheel` read a
 * slot's measurements from `seat` and take their colours from `palette`, which goes by the fleet
 * car's style. Neither keeps any state: they append to the caller's shapes, so the caller decides
 * when to finish the mesh.
 */
#include "vehicles/seat_layout.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "mesh/blend.h"
#include "mesh/motor_form.h"
#include "sim/fleet.h"

namespace art::seat_layout {
namespace {

constexpr Color TRIM_DEFAULT = Color::hex(0xffb747);
constexpr Color FABRIC_DEFAULT = Color::hex(0x45607e);

struct Palette {
    Color fabric = FABRIC_DEFAULT;
    Color trim = TRIM_DEFAULT;
    bool sports = false;
};

// A kind without a fleet car keeps the defaults. Two groups of styles get fixed fabrics, the
// second also the sports flag that widens the seat stripes; other styles blend the car's own paint
// and trim into the colours.
Palette palette(int kind) {
    Palette p;
    if (!sim::fleet::has(kind)) return p;
    const sim::fleet::FleetSpec& spec = sim::fleet::get_car(kind);
    const std::string_view st = spec.style;
    const Color paint = Color::hex(spec.paint), trim = Color::hex(spec.trim);
    for (std::string_view w : {"limo", "pickup", "roadster", "panel", "wagon", "safari"})
        if (st == w) return {Color::hex(0xa35b36), Color::hex(0xffd79e), false};
    for (std::string_view w : {"muscle", "coupe", "liftback", "rally", "tiny", "buggy"})
        if (st == w) return {Color::hex(0x34455a), mix(paint, Color::hex(0xffb034), 0.23f), true};
    return {mix(Color::hex(0x314560), paint, 0.32f), mix(trim, Color::hex(0xffefbc), 0.13f), false};
}

// A box from `from` to `to` whose second axis leans toward `up`.
Basis along(Vec3 from, Vec3 to, Vec3 up) {
    Vec3 z = (to - from).normalized();
    // Taking away the part of `up` that runs along z leaves a vector square to z. `up` must not be
    // parallel to the segment, or nothing is left to normalise.
    Vec3 y = (up - z * up.dot(z)).normalized();
    return {y.cross(z), y, z};
}

}  // namespace

void wheel(Shapes& m, int kind) {
    const Seat& d = seat(kind, 0);
    // A kind whose driver's seat has no hub gets neither wheel nor column.
    if (!d.hub) return;
    const Vec3 hub = *d.hub;
    const Vec3 mount{hub.x, d.sill - 0.084f, d.front - 0.066f};
    m.disc((mount + hub) * 0.5f, 0.041f, (hub - mount).length(), DARK, 5, MotorForm::frame(mount, hub));
    m.disc(hub, 0.053f, 0.051f, palette(kind).trim, 6, d.plane);
    const Vec3 axis = d.plane.z;
    constexpr float PI = 3.14159265358979f;
    for (int k = 0; k < 8; ++k) {
        Vec3 a = rim(kind, float(k) * 2.0f * PI / 8.0f), b = rim(kind, float(k + 1) * 2.0f * PI / 8.0f);
        // The chord is lengthened by 0.01 so that neighbouring rim segments overlap at the
        // corners.
        m.box((a + b) * 0.5f, {0.034f, 0.034f, (b - a).length() + 0.01f}, DARK, along(a, b, axis));
    }
    // Three spokes a quarter turn apart; the one at a quarter turn is left out.
    for (float angle : {PI, 1.5f * PI, 2.0f * PI}) {
        Vec3 p = rim(kind, angle);
        m.box((hub + p) * 0.5f, {0.033f, 0.023f, d.radius}, CLIP, along(hub, p, axis));
    }
}

void chair(Shapes& m, int kind, int slot) {
    const Seat& st = seat(kind, slot);
    const Palette pal = palette(kind);
    const Vec3 hip = st.hip;
    // f turns the offsets along z round for a seat that faces the rear.
    const float u = st.scale, w = st.width, f = rear_facing(kind, slot) ? -1.0f : 1.0f;
    const float r = riser(kind, slot);

    if (r > 0.0f) {
        // The top stays 0.2635 below the hip while the foot drops with r, so a higher riser grows
        // downward.
        m.box(hip + Vec3{0, -0.287f - r / 2, -0.047f}, {0.407f, r + 0.047f, 0.359f}, DARK);
        m.box(hip + Vec3{0, -0.337f, -0.225f}, {0.655f, 0.113f, 0.787f}, pal.fabric);
        m.box(hip + Vec3{0, -0.363f, -0.225f}, {0.695f, 0.041f, 0.804f}, pal.trim);
    }
    // The base ends 0.09 * u below the hip, inside the cushion, which reaches down to 0.11 * u, so
    // no gap shows between them.
    const float stem = hip.y - st.floor - 0.09f * u;
    m.box({hip.x, st.floor + stem / 2, hip.z - 0.041f * u * f}, {0.71f * w, stem, 0.311f * u}, DARK);
    m.box(hip + Vec3{0, -0.055f * u, -0.076f * u * f}, {0.97f * w, 0.11f * u, 0.484f * u}, pal.fabric);

    const Vec3 a{hip.x, hip.y - 0.051f * u, st.back + 0.063f * u * f};
    const Vec3 b{hip.x, st.top - 0.171f * u, st.back + 0.123f * u * f};
    // The angle tilts the box's y axis onto the line from a to b, so the backrest leans as the two
    // points do.
    Basis rot = Basis::rotation({1, 0, 0}, std::atan2(b.z - a.z, b.y - a.y));
    // Negating x and z is a half turn about the backrest's own y axis: the lean stays, and
    // `forward` now points to the rear.
    if (f < 0) rot = {-rot.x, rot.y, -rot.z};
    const Vec3 mid = (a + b) * 0.5f, forward = -rot.z;
    const float len = (b - a).length();

    m.box(mid, {0.89f * w, len, 0.124f * u}, DARK, rot);
    m.box(mid + forward * (0.07f * u), {0.65f * w, 0.9f * len, 0.027f * u}, pal.fabric, rot);
    for (float t : {-1.0f, 1.0f}) {
        const Vec3 side = mid + Vec3{0.431f * w * t, 0, 0} + forward * (0.054f * u);
        m.box(side, {0.137f * w, len + 0.022f * u, 0.182f * u}, pal.fabric, rot);
        m.box(hip + Vec3{0.431f * w * t, -0.018f * u, -0.095f * u * f}, {0.165f * w, 0.124f * u, 0.416f * u}, DARK,
              Basis::rotation({1, 0, 0}, 0.067f));
        {
            // The pad's face lies 0.0835 * u ahead of the middle, so the stripe at 0.085 * u sits
            // just in front of it instead of in the same plane.
            const Vec3 c = mid + Vec3{0.203f * w * t, 0, 0} + forward * (0.085f * u);
            const Vec3 ax{(pal.sports ? 0.046f : 0.017f) * w, 0, 0};
            const Vec3 bx = rot.y * (0.434f * len);
            m.face(c + ax - bx, c - ax - bx, c - ax + bx, c + ax + bx, pal.trim);
        }
        {
            const Vec3 c = side + Vec3{0.072f * w * t, 0, 0};
            // The factor t reverses the corner order between the two sides, so each strip faces
            // outward.
            const Vec3 ax = rot.z * (0.02f * u * t), bx = rot.y * (0.46f * len);
            m.face(c + ax - bx, c - ax - bx, c - ax + bx, c + ax + bx, pal.trim);
        }
        m.box(b + Vec3{0.114f * w * t, 0.021f * u, 0}, {0.034f * u, 0.083f * u, 0.045f * u}, CLIP);
    }
    m.box(b + Vec3{0, 0.104f * u, 0}, {0.64f * w, 0.134f * u, 0.142f * u}, pal.fabric, rot);
    m.box(b + Vec3{0, 0.119f * u, 0}, {0.65f * w, 0.033f * u, 0.152f * u}, pal.trim, rot);
}

}  // namespace art::seat_layout
