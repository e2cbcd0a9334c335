// What makes each fleet body recognisable: the style signature in the core (never lost), and the
// livery and fittings of each corner section (lost with it).

#include <cmath>

#include "vehicles/motor_body.h"

namespace art {

namespace {

// Adds the shapes that tell one style from another, picked by comparing style names. The signature
// is one chain of branches, so a car gets at most one of them, and a style without a branch, such
// as the sedan, gets none. Livery and fittings work on one corner at a time and test each group of
// styles in turn, so several can apply. They mirror their pieces by multiplying with the side sign
// x and the end sign z. This helper tilts boxes about the car's width axis, for scoops, slats and
// wings.
Basis about_x(float a) { return Basis::rotation({1, 0, 0}, a); }

}  // namespace

// Four discs on one axis along z, each smaller than the last and centred further to the rear, so
// every ring shows when seen from behind. The tyre has the car's own wheel radius r.
void MotorBody::_spare(MotorForm& m, Vec3 p) const {
    m.disc(p, r, 0.249f, INK, 14);
    m.disc(p + Vec3{0, 0, 0.112f}, 0.681f * r, 0.161f, trim, 12);
    m.disc(p + Vec3{0, 0, 0.201f}, 0.339f * r, 0.084f, STEEL, 9);
    m.disc(p + Vec3{0, 0, 0.26f}, 0.201f * r, 0.089f, INK, 7);
}

// v is the height of the rails' centre. The cross bars lie 0.079 higher and sink slightly into the
// rails; their tops, at v + 0.12, are the level on which a roof load has to rest.
void MotorBody::_roof_rails(MotorForm& m, float v) const {
    for (float x : {-1.0f, 1.0f})
        m.box({0.78f * tw * x, v, (peak + tail) / 2}, {0.073f, 0.107f, tail - peak - 0.174f}, INK);
    for (float z : {peak + 0.216f, tail - 0.207f}) m.box({0, v + 0.079f, z}, {1.749f * tw, 0.082f, 0.071f}, ALLOY);
}

void MotorBody::_signature(MotorForm& m) const {
    const float mid = (peak + tail) / 2;
    if (_any({"coupe", "muscle", "liftback"})) {
        const bool lift = _is("liftback");
        // Offset and width of the roof stripes. _livery repeats these numbers for the bonnet and
        // tail, so change both places together or the stripes no longer line up.
        const float o = lift ? 0.508f : 0.198f, sw = lift ? 0.146f : 0.215f;
        for (float x : {-1.0f, 1.0f}) m.box({x * o, h + 0.005f, mid}, {sw, 0.014f, tail - peak}, trim);
        if (lift) {
            for (int i = 0; i < 5; ++i) {
                // t runs from 1/6 to 5/6, which spaces five slats evenly down the rear window and
                // leaves its top and bottom edges free. The slat with i = 2 lies exactly halfway.
                const float t = float(i + 1) / 6;
                m.box({0, (h - 0.104f) + t * (y - h + 0.104f) + 0.022f, tail + t * (back - tail) + 0.073f},
                      {1.9f * tw, 0.055f, 0.183f}, INK, about_x(0.15f));
            }
        }
    } else if (_is("micro")) {
        m.walls(MotorForm::rim(0.42f, h, peak + 0.129f, tail - 0.169f, 0.101f),
                MotorForm::rim(0.379f, h + 0.026f, peak + 0.168f, tail - 0.209f, 0.091f), SKY, true);
        m.box({0, h + 0.044f, tail - 0.077f}, {0.174f, 0.106f, 0.125f}, paint);
        m.pipe({0, h + 0.084f, tail - 0.077f}, {0, h + 0.325f, tail + 0.144f}, 0.018f, INK, 5);
        m.oval({0, h + 0.321f, tail + 0.138f}, {0.076f, 0.076f, 0.076f}, paint, 7, 3);
    } else if (_is("wagon")) {
        _roof_rails(m, h + 0.04f);
        const Color planks[3] = {Color::hex(0xad6735), Color::hex(0xdf9152), trim};
        // The first plank's underside is at h + 0.204 - 0.044 = h + 0.16, just on top of the cross
        // bars. The step of 0.096 leaves a gap of 0.008 between planks 0.088 thick.
        for (int i = 0; i < 3; ++i)
            m.box({-0.281f, h + 0.204f + 0.096f * float(i), 0.679f}, {0.754f, 0.088f, 3.394f}, planks[i]);
        m.box({0.391f, h + 0.396f, 0.556f}, {0.426f, 0.469f, 1.59f}, Color::hex(0xc44324));
        for (float z : {-0.213f, 1.304f}) {
            m.box({-0.281f, h + 0.494f, z}, {0.764f, 0.036f, 0.136f}, INK);
            for (float x : {-0.656f, 0.091f}) m.box({x, h + 0.339f, z}, {0.047f, 0.323f, 0.136f}, INK);
        }
    } else if (_is("mud")) {
        _spare(m, {0, y - 0.034f, l - 0.032f});
        _roof_rails(m, h + 0.05f);
        // Stands on the right side only, so it is kept out of any loop over x.
        m.pipe({w - 0.05f, y - 0.082f, front}, {w - 0.05f, h + 0.17f, front}, 0.076f, INK);
        m.box({w - 0.05f, h + 0.17f, front - 0.034f}, {0.236f, 0.177f, 0.326f}, INK);
    } else if (_is("roadster")) {
        const float z = float(spec.front) + 0.441f;
        for (float x : {-1.0f, 1.0f}) {
            // e carries the side sign as well, so A - e is the inner end of the hoop's top bar on
            // both sides.
            const Vec3 A{0.48f * x, y + 0.439f, z}, e{0.132f * x, 0, 0};
            m.pipe({0.259f * x, y, z}, A - e, 0.065f, ALLOY);
            m.pipe(A - e, A + e, 0.065f, ALLOY);
            m.pipe({0.702f * x, y, z}, A + e, 0.065f, ALLOY);
        }
    } else if (_is("minivan")) {
        _roof_rails(m, h + 0.048f);
        // The lower shell widens upwards and the upper one narrows, which gives the roof box its
        // bulge. Its base at h + 0.165 dips 0.003 into the cross bars, whose tops are at h +
        // 0.168.
        m.walls(MotorForm::rim(0.59f, h + 0.165f, -0.73f, 1.371f, 0.221f),
                MotorForm::rim(0.68f, h + 0.277f, -0.875f, 1.48f, 0.266f), INK, true);
        m.walls(MotorForm::rim(0.691f, h + 0.283f, -0.879f, 1.484f, 0.274f),
                MotorForm::rim(0.514f, h + 0.511f, -0.47f, 1.344f, 0.197f), trim, true);
        for (float x : {-1.0f, 1.0f}) m.box({0.972f * x, y + 0.12f, 1.083f}, {0.076f, 0.081f, 1.49f}, ALLOY);
    } else if (_any({"buggy", "safari"})) {
        const bool buggy = _is("buggy");
        const float ft = buggy ? h - 0.27f : h - 0.36f;
        for (float x : {-1.0f, 1.0f}) {
            const Vec3 rail_front{x * tw, ft, peak}, rail_back{x * tw, ft, tail};
            m.pipe(rail_front, rail_back, 0.061f, INK);
            if (buggy) {
                // Limits the feet of the buggy's tubes to the space between the wheels. With axle
                // = 1.4 and r = 0.45 the span is 0.676, so a front of -0.9 is pulled back to
                // -0.676, while -0.5 stays as it is.
                const float span = axle - 1.12f * r - 0.22f;
                const Vec3 N{0.69f * w * x, y, std::max(front, -span)}, T{0.69f * w * x, y, std::min(back, span)};
                m.pipe(rail_front, N, 0.062f, INK);
                m.pipe(rail_back, T, 0.062f, INK);
                m.pipe(N, T, 0.063f, paint);
            } else {
                m.pipe(rail_back, {x * (w - 0.087f), y, back}, 0.062f, INK);
            }
        }
        // These tubes run the full width, so they are added once, outside the loop over the sides.
        for (float z : {peak, tail}) m.pipe({-tw, ft, z}, {tw, ft, z}, 0.061f, INK);
        if (buggy) {
            for (int i = 0; i < 3; ++i) {
                const float x = float(i - 1) * 0.306f;
                m.disc({x, y + 0.093f, front - 0.225f}, 0.141f, 0.168f, INK, 9);
                m.disc({x, y + 0.093f, front - 0.312f}, 0.11f, 0.066f, WHITE, 9);
            }
        } else {
            _spare(m, {0, y + 0.147f, l - 0.044f});
            for (float x : {-1.0f, 1.0f}) m.pipe({x * tw, ft, 0.239f}, {x * (w - 0.086f), y, 0.348f}, 0.06f, trim);
            m.disc({0, y + 0.138f, back + 0.14f}, 0.153f, 1.59f, trim, 9, ACROSS);
        }
    } else if (_is("taxi")) {
        m.box({0, h + 0.06f, 0.194f}, {0.82f, 0.114f, 0.385f}, INK);
        m.walls(MotorForm::rim(0.393f, h + 0.103f, 0.032f, 0.365f, 0.083f),
                MotorForm::rim(0.294f, h + 0.324f, 0.083f, 0.319f, 0.066f), GOLD, true);
        for (int i = 0; i < 5; ++i)
            m.box({0.101f * float(i - 2), h + 0.203f + 0.043f * float(i % 2), 0.186f}, {0.091f, 0.092f, 0.354f}, INK);
    } else if (_is("rally")) {
        m.box({0, h + 0.043f, 0.077f}, {0.626f, 0.109f, 0.464f}, trim, about_x(0.131f));
        m.box({0, h + 0.063f, -0.147f}, {0.476f, 0.085f, 0.065f}, INK);
        m.box({0, h + 0.064f, tail + 0.091f}, {1.74f * w, 0.093f, 0.328f}, paint, about_x(-0.091f));
    } else if (_is("kei")) {
        const float z = back + 0.128f;
        for (float x : {-0.722f, 0.722f}) m.pipe({x, y, z}, {x, h + 0.074f, z}, 0.045f, STEEL);
        for (int k = 0; k < 4; ++k) m.box({0, y + 0.26f + 0.204f * float(k), z}, {1.501f, 0.063f, 0.055f}, trim);
    } else if (_is("tiny")) {
        // The z positions here are plain metres, not taken from back or l, so they stay put when
        // the body's length changes.
        m.box({0, y + 0.152f, 0.984f}, {0.462f, 0.312f, 0.664f}, INK);
        m.box({0, y + 0.312f, 0.768f}, {0.369f, 0.189f, 0.227f}, trim);
        for (int i = 0; i < 3; ++i) m.box({0, y + 0.313f, 0.983f + 0.108f * float(i)}, {0.404f, 0.056f, 0.074f}, ALLOY);
    } else if (_is("panel")) {
        m.box({0, (h + y) / 2, back + 0.066f}, {2 * tw, h - y, 0.121f}, paint);
        m.box({0, (h + y) / 2, back + 0.139f}, {0.048f, h - y, 0.056f}, INK);
        for (float x : {-1.0f, 1.0f}) {
            m.box({0.41f * x, y + 0.34f, back + 0.131f}, {0.788f, 0.611f, 0.054f}, trim);
            for (float s : {-1.0f, 1.0f})
                m.beam({0.41f * x, y + 0.322f, back + 0.177f}, {0.41f * x + s * 0.356f, y + 0.585f, back + 0.177f}, 0.044f,
                       0.068f, paint);
            const Vec3 A{x * (w - 0.084f), y + 0.341f, 0.847f}, B{x * (tw + 0.046f), y + 0.698f, 0.847f};
            m.beam(A, B, 0.77f, 0.078f, trim);
            // The point of the V on the side sign, 0.436 of the way up the leaning panel. It is
            // pushed outward by 0.071 so that the ink lines stand out from the panel instead of
            // sinking into it.
            const Vec3 fold = _at(A, B, 0.436f) + Vec3{0.071f * x, 0, 0};
            for (float s : {-1.0f, 1.0f}) m.beam(fold, B + Vec3{0.061f * x, 0, s * 0.356f}, 0.055f, 0.05f, INK);
        }
    } else if (_is("limo")) {
        m.box({0, h + 0.012f, 0.228f}, {1.382f, 0.039f, 1.013f}, GLASS);
    } else if (_is("beach")) {
        for (float x : {-1.0f, 1.0f}) {
            m.pipe({0.789f * x, y, tail - 0.296f}, {0.724f * x, h - 0.185f, tail + 0.363f}, 0.047f, ALLOY);
            m.pipe({0.789f * x, y, 0.274f}, {0.724f * x, h - 0.185f, tail + 0.153f}, 0.047f, ALLOY);
        }
        for (int i = 0; i < 7; ++i) {
            const float x = float(i - 3) * 0.261f;
            // The step equals the width, 0.261, so the seven stripes join edge to edge. An odd
            // count puts the trim colour on both outer edges.
            const Color col = i % 2 == 0 ? trim : paint;
            m.box({x, h - 0.184f, tail + 0.286f}, {0.261f, 0.074f, 0.437f}, col);
            m.box({x, h - 0.243f, tail + 0.459f}, {0.261f, 0.169f, 0.105f}, col);
            m.box({x, y + 0.126f, tail + 0.477f}, {0.261f, 0.084f, 0.566f}, col);
        }
    } else if (_is("tow")) {
        m.box({0, h + 0.051f, peak + 0.315f}, {1.39f, 0.105f, 0.267f}, INK);
        for (float x : {-0.466f, 0.466f}) m.box({x, h + 0.186f, peak + 0.315f}, {0.378f, 0.176f, 0.256f}, GOLD);
        for (float s : {-1.0f, 1.0f}) {
            m.beam({s * 0.621f, y, 0.014f}, {s * 0.173f, h + 0.126f, 1.891f}, 0.171f, 0.2f, trim);
            m.pipe({s * 0.579f, y, 0.926f}, {s * 0.203f, h, 1.684f}, 0.064f, ALLOY);
        }
        m.disc({0, h + 0.115f, 1.871f}, 0.143f, 0.637f, INK, 10, ACROSS);
        // Both ends share z = 2.017, so the cable hangs straight down; the gold disc at its lower
        // end must move with it.
        m.pipe({0, h + 0.113f, 2.017f}, {0, y + 0.561f, 2.017f}, 0.033f, STEEL);
        m.disc({0, y + 0.541f, 2.017f}, 0.174f, 0.138f, GOLD, 8);
    }
}

void MotorBody::_livery(MotorForm& m, float x, float z) const {
    if (_any({"coupe", "roadster", "rally", "liftback", "muscle", "tiny"})) {
        // Distance from the car's middle to where the cabin ends, positive at both ends because
        // front is negative. With l = 2 and front = -0.8, start is 0.8 and span 1.107, and the
        // factor z puts the stripe on the right end.
        const float start = z < 0 ? -front : back;
        const float span = l - 0.093f - start;
        if (span > 0.06f) {
            const float o = _is("liftback") ? 0.508f : 0.198f;
            const float sw = _any({"coupe", "roadster", "muscle"}) ? 0.215f : 0.145f;
            m.box({x * o, y + 0.006f, z * (start + span / 2)}, {sw, 0.016f, span}, trim);
        }
    }
    if (_is("taxi")) {
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 2; ++i)
                m.box({x * (w + 0.018f), y - 0.211f - 0.143f * float(i), z * (0.097f + 0.142f * float(j))},
                      {0.027f, 0.145f, 0.144f}, (i + j) % 2 == 0 ? INK : WHITE);
    }
    if (_any({"rally", "muscle", "coupe", "liftback", "beach", "roadster"})) {
        // Length of the strip from the car's middle toward the wheel, ending 0.145 short of the
        // tyre. With axle = 1.4 and r = 0.45 it is 0.805. The box is centred at d / 2, so the
        // front and rear halves meet at z = 0.
        const float d = axle - r - 0.145f;
        m.box({x * (w + 0.013f), sill + 0.167f, z * d / 2}, {0.053f, 0.108f, d}, trim);
        if (z < 0 && _any({"coupe", "rally", "muscle"}))
            for (int i = 0; i < 3; ++i)
                m.box({x * (w + 0.017f), y - 0.231f, -0.349f - 0.145f * float(i)}, {0.044f, 0.238f, 0.073f}, trim,
                      about_x(-0.469f));
    }
    if (_any({"pickup", "minivan", "taxi", "wagon", "kei", "limo", "panel", "tow", "sedan", "mud"})) {
        const float sw = _any({"kei", "pickup", "minivan", "panel", "tow"}) ? 0.15f : 0.059f;
        // Subtracting sw / 2 keeps the top edge at y - 0.128 for both widths. The length stops
        // just short of the corner chamfer.
        m.box({x * (w + 0.011f), y - 0.128f - sw / 2, z * 0.495f * (l - cut)}, {0.026f, sw, 0.99f * (l - cut)},
              _is("sedan") ? INK : trim);
    }
    if (_is("wagon")) {
        const float d = axle - r - 0.11f;
        m.box({x * (w + 0.02f), y - 0.406f, z * d / 2}, {0.059f, 0.367f, d}, trim);
        // Smaller than the trim box behind it and about 0.01 further out, so the trim shows as a
        // frame around it.
        m.box({x * (w + 0.05f), y - 0.406f, z * d / 2}, {0.018f, 0.293f, d - 0.085f}, Color::hex(0x9e583f));
    }
}

void MotorBody::_fittings(MotorForm& m, float x, float z) const {
    if (z < 0) {
        if (_is("muscle")) {
            // Each front corner carries half the scoop. The centre at 0.1615 is half the width of
            // 0.323, so the halves meet on the centre line, and losing one corner leaves the other
            // half in place.
            m.box({x * 0.1615f, y + 0.108f, front - 0.355f}, {0.323f, 0.206f, 0.608f}, INK, about_x(-0.093f));
            m.box({x * 0.126f, y + 0.068f, front - 0.665f}, {0.252f, 0.112f, 0.041f}, trim);
        }
        // A piece on the centre line cannot be mirrored, so the left corner alone adds it; without
        // this test it would be built twice.
        if (_is("limo") && x < 0) {
            m.disc({0, y + 0.132f, -l + 0.142f}, 0.107f, 0.047f, trim, 8);
            m.box({0, y + 0.057f, -l + 0.161f}, {0.031f, 0.21f, 0.064f}, trim);
        }
        if (_any({"muscle", "tiny", "rally", "coupe"}))
            for (int i = 0; i < 3; ++i)
                m.box({x * 0.487f * w, y + 0.012f, front - 0.186f - 0.158f * float(i)}, {0.209f, 0.047f, 0.076f}, INK,
                      about_x(0.114f));
        if (_any({"safari", "mud", "tow"}))
            m.box({x * (w - 0.244f), y + 0.028f, front - 0.306f}, {0.081f, 0.104f, 0.457f}, INK);
        // All that follows belongs to the rear corners.
        return;
    }
    if (_in(TRUCK)) {
        // The bed runs from the cab's back to 0.121 short of the tail. Floor, ribs and side walls
        // share bl and mid, so they keep the same ends.
        const float bl = l - back - 0.121f, bh = _is("tow") ? 0.231f : 0.353f, mid = back + bl / 2;
        m.box({x * 0.428f * w, y + 0.022f, mid}, {0.856f * w, 0.053f, bl}, OUTLINE);
        for (int j = 0; j < 4; ++j) m.box({x * (float(j) + 0.51f) * 0.19f * w, y + 0.059f, mid}, {0.093f, 0.017f, bl}, STEEL);
        m.box({x * (w - 0.115f), y + bh / 2, mid}, {0.113f, bh, bl}, paint);
        m.box({x * (w - 0.115f), y + bh, mid}, {0.148f, 0.067f, bl + 0.034f}, trim);
        m.box({x * 0.414f * w, y + bh / 2, l - 0.13f}, {0.828f * w, bh, 0.073f}, paint);
        if (_is("tow"))
            for (int i = 0; i < 4; ++i)
                m.box({x * (0.143f + 0.196f * float(i)), y + 0.09f, l - 0.075f}, {0.124f, 0.202f, 0.044f}, INK,
                      Basis::rotation({0, 0, 1}, 0.562f * x));
        if (_is("pickup")) {
            for (float sz : {back + 0.168f, l - 0.309f})
                m.box({(w - 0.224f) * x, y + 0.303f, sz}, {0.105f, 0.707f, 0.122f}, Color::hex(0x8a4d2e));
            m.box({(w - 0.224f) * x, y + 0.56f, (back + l) / 2}, {0.069f, 0.162f, l - back - 0.11f}, Color::hex(0xcd804b));
        }
    } else if (_is("sedan")) {
        if (x > 0) m.pipe({0.58f, y, l - 0.343f}, {0.58f, h + 0.135f, l - 0.111f}, 0.015f, INK, 5);
        m.box({x * 0.337f, y + 0.045f, l - 0.162f}, {0.674f, 0.061f, 0.132f}, paint);
    } else if (_any({"liftback", "rally", "tiny", "muscle", "coupe"})) {
        const float wl = _any({"rally", "tiny"}) ? y + 0.245f : y + 0.084f;
        // ws is the width of one half of the wing, not of the whole: the box centred at 0.5 * ws
        // reaches from the centre line out to ws. Each half has its own support, which fills the
        // height from the belt line y to wl.
        const float ws = _is("tiny") ? 0.96f * w : 0.874f * w;
        m.box({x * 0.553f * ws, (y + wl) / 2, l - 0.17f}, {0.074f, wl - y, 0.156f}, INK);
        m.box({x * 0.5f * ws, wl, l - 0.175f}, {ws, 0.089f, 0.231f}, _any({"tiny", "liftback", "rally"}) ? trim : paint,
              about_x(-0.11f));
    }
}

}  // namespace art
