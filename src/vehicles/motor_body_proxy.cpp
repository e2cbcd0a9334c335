// The one-mesh stand-in of a fleet car seen from afar: silhouette, colours and a few telling
// features; no turning wheels, corners, damage or tiers.

#include <algorithm>

#include "vehicles/motor_body.h"

namespace art {

// Builds a whole car in one pass from the same measures as the detailed body, so the two share an
// outline. The lower body comes first, then either an open cockpit or a glazed cabin with a roof,
// then the style's telling shapes, and last the lamps, mirrors and wheels. Each call fills its own
// form and returns a new mesh.
std::shared_ptr<engine::Mesh> MotorBody::proxy() const {
    MotorForm m;
    const bool exposed = _any({"buggy", "tiny"});
    // The buggy and tiny get a narrower hull, which leaves their wheels standing outside it.
    const float pw = exposed ? 0.73f * w : w;
    const bool open = spec.cabin == "open";
    m.walls(MotorForm::rim(0.958f * pw, sill, -l + 0.088f, l - 0.083f, cut), MotorForm::rim(pw, y, -l, l, cut), paint, true);

    const float t = h - 0.033f;
    if (open) {
        m.box({0, y + 0.025f, (peak + tail) / 2}, {1.602f * pw, 0.075f, tail - peak}, INK);
        m.beam({0, y, front}, {0, t, peak}, 2 * tw, 0.143f, GLASS);
        if (_any({"safari", "beach"})) m.box({0, y + 0.226f, tail + 0.385f}, {1.52f, 0.169f, 0.687f}, trim);
    } else {
        m.walls(MotorForm::rim(0.84f * w, y, front, back, 0.131f), MotorForm::rim(tw, t, peak, tail, 0.118f), GLASS, true);
        m.box({0, t, (peak + tail) / 2}, {2 * tw + 0.1f, 0.112f, tail - peak + 0.118f}, roof);
    }
    // The box starts at about t, since 0.162 is half its height, so its foot is sunk in the roof
    // slab and no gap shows.
    if (_any({"taxi", "wagon", "minivan"}))
        m.box({0, t + 0.162f, 0.377f}, {0.959f, 0.323f, _is("taxi") ? 0.412f : 1.756f}, _is("taxi") ? GOLD : trim);
    if (_any({"mud", "safari"})) m.disc({0, y, l}, r, 0.306f, INK, 8);
    if (_is("panel")) m.box({0, (y + h) / 2, 1.131f}, {1.785f * w, h - y, 2.41f}, paint);
    if (_is("tow")) m.beam({0, y, 0.161f}, {0, h + 0.132f, 1.954f}, 0.582f, 0.284f, trim);
    if (_in(TRUCK)) m.box({0, y + 0.141f, (l + back) / 2}, {1.901f * w, 0.313f, l - back}, paint);

    m.box({0, y - 0.23f, -l - 0.018f}, {0.89f * w, 0.21f, 0.084f}, GRILLE);
    m.box({0, y - 0.28f, l + 0.025f}, {0.54f, 0.161f, 0.059f}, WHITE);
    m.box({0, sill + 0.11f, l}, {1.68f * w, 0.13f, 0.122f}, STEEL);
    for (float x : {-1.0f, 1.0f}) {
        if (!open) {
            m.beam({0.85f * w * x, y, (front + back) / 2}, {tw * x, t, (peak + tail) / 2}, 0.077f, 0.103f, paint);
            m.box({w * x, y + 0.11f, front + 0.21f}, {0.256f, 0.112f, 0.163f}, trim);
        }
        m.box({w * x, y - 0.091f, 0.062f}, {0.067f, 0.073f, 0.31f}, CHROME);
        // The floor of 0.12 keeps the length positive on a short nose: with l = 2 and front = -1.9
        // the sum alone gives -0.02.
        m.box({0.58f * w * x, y + 0.016f, (front - l) / 2}, {0.095f, 0.033f, std::max(0.12f, l + front - 0.12f)}, trim);
        m.box({0.688f * (w - cut) * x, y - 0.245f, -l}, {0.417f, 0.22f, 0.124f}, WHITE);
        m.box({0.688f * (w - cut) * x, y - 0.245f, l}, {0.354f, 0.231f, 0.121f}, RED);
    }
    if (exposed)
        for (float end : {-1.0f, 1.0f})
            for (float side : {-1.0f, 1.0f}) _wheel_opening(m, side, end);
    for (float x : {-1.0f, 1.0f})
        for (float z : {-1.0f, 1.0f}) {
            m.disc({x * (w - 0.123f), r, z * axle}, r, 0.388f, GRILLE, 7, ACROSS);
            // Centred 0.204 further out than the tyre disc, so the lighter hub shows on its outer
            // side.
            m.disc({x * (w + 0.081f), r, z * axle}, 0.59f * r, 0.049f, ALLOY, 7, ACROSS);
        }
    return m.finish();
}

}  // namespace art
