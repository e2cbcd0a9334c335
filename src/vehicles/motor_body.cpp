/*
 * Turns a fleet spec into the meshes of a car body. The constructor resolves measurements and
 * colours once, from the spec, the style's row in CUTS and the seat layout, and the const builders
 * read those shared fields. skin runs them into one form for the core and one per corner, where x
 * and z of -1 or 1 select the side and the end. Style lists decide which shapes a car gets, and
 * tiers add parts. Motor mounts the meshes by index, so their order must hold.
 */
#include "vehicles/motor_body.h"

#include <algorithm>
#include <cmath>

#include "vehicles/seat_layout.h"

namespace art {

namespace {

constexpr float HALF_PI = 1.57079632679489661923f;

Basis about_z(float a) { return Basis::rotation({0, 0, 1}, a); }

}  // namespace

// Discs face along z by default, as the lamps do; this quarter turn about y lays them along x for
// wheels and axle shafts.
const Basis MotorBody::ACROSS = Basis::rotation({0, 1, 0}, HALF_PI);

const std::array<MotorBody::Cut, 20> MotorBody::CUTS = {{
    {"coupe", 0.56f, 0.65f, 0.78f, 0.2f},     {"sedan", 0.52f, 1.25f, 0.46f, 0.14f},
    {"micro", 0.49f, 0.74f, 0.44f, 0.33f},    {"wagon", 0.38f, 1.98f, 0.26f, 0.15f},
    {"mud", 0.2f, 1.96f, 0.07f, 0.085f},      {"roadster", 0.45f, 0.92f, 0.1f, 0.32f},
    {"pickup", 0.29f, 0.24f, 0.07f, 0.16f},   {"minivan", 0.6f, 1.87f, 0.28f, 0.31f},
    {"buggy", 0.23f, 0.71f, 0.32f, 0.31f},    {"liftback", 0.76f, 0.64f, 1.32f, 0.29f},
    {"taxi", 0.37f, 1.27f, 0.55f, 0.26f},     {"rally", 0.61f, 1.48f, 0.23f, 0.24f},
    {"kei", 0.18f, -0.19f, 0.05f, 0.17f},     {"muscle", 0.64f, 0.89f, 0.79f, 0.1f},
    {"tiny", 0.4f, 0.7f, 0.45f, 0.26f},       {"panel", 0.4f, 2.23f, 0.07f, 0.14f},
    {"safari", 0.23f, 1.42f, 0.27f, 0.08f},   {"limo", 0.29f, 1.47f, 0.71f, 0.13f},
    {"beach", 0.29f, 1.18f, 0.24f, 0.25f},    {"tow", 0.31f, -0.35f, 0.12f, 0.12f},
}};

// w and l are half extents less a small inset: a car 1.8 wide and 4.2 long gets 0.859 and 2.024.
// Later fields build on earlier ones, so the order of assignments matters.
MotorBody::MotorBody(const sim::fleet::FleetSpec& c) : spec(c), style(c.style) {
    paint = Color::hex(c.paint);
    trim = Color::hex(c.trim);
    roof = _any({"micro", "taxi", "minivan", "kei", "limo", "mud"}) ? trim : paint;
    w = float(c.width) * 0.5f - 0.041f;
    l = float(c.length) * 0.5f - 0.076f;
    y = float(c.belt);
    h = float(c.height);
    r = float(c.wheel);
    axle = float(c.axle_z);
    sill = 0.82f * r;
    // Only fleet styles have a row; anything else keeps a flat profile rather than failing.
    Cut row{style, 0.0f, 0.0f, 0.0f, 0.0f};
    for (const Cut& k : CUTS)
        if (k.style == style) row = k;
    peak = float(c.front) - (c.cabin == "open" ? 0.72f : 0.496f);
    // front lies row.run ahead of peak but at least 0.08 behind the nose at -l: with l 1.8, peak
    // -1.2 and run 0.64 it is held at -1.72 instead of -1.84.
    front = std::max(-l + 0.08f, peak - row.run);
    tail = row.tail;
    back = tail + row.rear;
    cut = row.cut;
    tw = c.cabin == "tight" ? w * 0.73f : _any({"mud", "panel", "kei", "tow"}) ? w * 0.9f : w * 0.81f;
    const seat_layout::Seat& first = seat_layout::seat(c.id, 0);
    floor_y = first.floor;
    firewall = first.front - 0.066f;
    // A bed cabin measures its rear wall from the first seat, others from the last; the max keeps
    // the index at 0 for a spec without seats.
    const int last = c.cabin == "bed" ? 0 : std::max(0, c.seats - 1);
    bulkhead = seat_layout::seat(c.id, last).hip.z + 0.411f;
    // These two styles have body panels at 0.73 of w, as _corner builds them, so the interior
    // narrows by the same factor to stay within.
    inside = _any({"buggy", "tiny"}) ? w * 0.73f - 0.126f : w - 0.126f;
    const int i = sim::fleet::index_of(c.id);
    family = i < 0 ? 0 : std::clamp(sim::fleet::STATS[size_t(i)].family, 0, 5);
}

// Gives half the width left between the wheel wells. The front, where Motor steers the wheels,
// gives up 0.66r against 0.28r at the rear: width 1.8, half_tread 0.15 and r 0.35 leave 0.304 and
// 0.437. The added 0.027 covers the 0.021 per side that the top tyre tier gains.
float MotorBody::_wheel_inside(float end) const {
    const float half_tread = tyre_half(style, r) + 0.027f;
    return float(spec.width) * 0.5f - 2 * half_tread - r * (end < 0 ? 0.66f : 0.28f) - 0.065f;
}

// Core and corners are cut with the same numbers, so the openings line up across separate meshes.
// Change the radius together with _wheel_lip, whose arch lies 0.02 outside it around the same
// centre.
void MotorBody::_wheel_opening(MotorForm& m, float side, float end) const {
    m.cut_wheel_well(side, _wheel_inside(end), end * axle, r + 0.12f, 1.12f * r + 0.145f);
}

void MotorBody::_wheel_lip(MotorForm& m, float side, float end) const {
    const float radius = 1.12f * r + 0.165f;
    // The arch top is at 2.12r + 0.285; if it would rise more than 0.055 over the belt line, the
    // lip is left out. With r 0.35 that happens for y below 0.972.
    if (_any({"buggy", "tiny"}) || r + 0.12f + radius > y + 0.055f) return;
    m.wheel_arch(side * (w + 0.034f), end * axle, r + 0.12f, radius, 0.056f, paint.darkened(0.18f));
}

std::vector<std::shared_ptr<engine::Mesh>> MotorBody::skin(int engine, int protection) const {
    engine = std::clamp(engine, 0, 3);
    protection = std::clamp(protection, 0, 3);
    std::vector<std::shared_ptr<engine::Mesh>> out;
    out.reserve(5);

    MotorForm core;
    core.box({0, sill + 0.067f, 0}, {1.7f * inside, 0.212f, 2 * l - 0.61f}, INK);
    core.box({0, (floor_y + sill) / 2, 0}, {2 * inside, floor_y - sill, 1.77f * l}, OUTLINE);
    const float bay_y = (y + floor_y) / 2 - 0.023f, bay_h = y - floor_y - 0.046f;
    // The filled bays lie ahead of the firewall and behind the bulkhead, 0.018 clear of the cabin.
    // A cabin that reaches an end gives b <= a and no box there.
    for (auto [a, b] : {std::pair{-l + 0.156f, firewall - 0.018f}, std::pair{bulkhead + 0.018f, l - 0.156f}})
        if (b > a) core.box({0, bay_y, (a + b) / 2}, {1.9f * inside, bay_h, b - a}, INK);
    for (float s : {-1.0f, 1.0f}) {
        core.box({0, y - 0.33f, s * (l - 0.355f)}, {1.18f, 0.31f, 0.13f}, GRILLE);
        for (int k = -2; k <= 2; ++k)
            core.box({0.222f * float(k), y - 0.33f, s * (l - 0.345f)}, {0.095f, 0.265f, 0.18f}, STEEL);
    }
    _cabin(core);
    _signature(core);
    _cage(core, protection);
    for (float end : {-1.0f, 1.0f}) {
        _wheel_opening(core, -1, end);
        _wheel_opening(core, 1, end);
        core.disc({0, r, end * axle}, 0.095f, 2 * _wheel_inside(end), STEEL, 7, ACROSS);
    }
    out.push_back(core.finish());

    // Bit 0 of i selects the right side and bit 1 the rear, the same numbering as Motor's wheels,
    // so corner i becomes piece i + 1.
    for (int i = 0; i < 4; ++i) {
        const float x = i % 2 == 0 ? -1.0f : 1.0f;
        const float z = i < 2 ? -1.0f : 1.0f;
        MotorForm m;
        _corner(m, x, z);
        _bumper(m, x, z, protection);
        if (z < 0)
            _front(m, x);
        else
            _tail(m, x, engine);
        _livery(m, x, z);
        _fittings(m, x, z);
        if (engine > 0) _performance(m, x, z, engine);
        // The well is cut once the corner's parts are in place and before the lip is added, so a
        // new corner part belongs above this line.
        _wheel_opening(m, x, z);
        _wheel_lip(m, x, z);
        out.push_back(m.finish());
    }
    return out;
}

void MotorBody::_corner(MotorForm& m, float x, float z) const {
    const bool exposed = _any({"tiny", "buggy"});
    const float width = exposed ? 0.73f * w : w;
    const auto lo = MotorForm::panel(x, z, 0.92f * width, sill, l - 0.11f, cut);
    const auto mid = MotorForm::panel(x, z, width, sill + 0.14f, l - 0.035f, cut);
    // well repeats mid with the cabin bounds and starts 0.001 lower, so the painted wall overlaps
    // the dark lower one and no gap opens between them.
    const auto well = MotorForm::panel(x, z, width, sill + 0.139f, l - 0.035f, cut, inside, firewall, bulkhead);
    const auto shoulder = MotorForm::panel(x, z, width, y - 0.128f, l, cut, inside, firewall, bulkhead);
    const auto top = MotorForm::panel(x, z, width - 0.071f, y, l - 0.083f, 0.82f * cut, inside, firewall, bulkhead);
    const Color bevel = paint.lightened(0.055f);
    m.walls(lo, mid, OUTLINE, true);
    m.walls(well, shoulder, paint);
    m.walls(shoulder, top, bevel);
    m.deck(top, bevel);
    // Panels of exposed styles sit inside w, so the door line, handle and mirror, which are placed
    // by w, would float beside the body.
    if (exposed) return;

    const float side = axle - r - 0.06f;
    m.box({x * w, (y + sill) / 2, z * 0.53f * side}, {0.015f, y - sill - 0.37f, 0.02f}, paint.darkened(0.37f));
    if (z < 0 || spec.seats > 2) m.box({x * (w + 0.012f), y - 0.213f, z * 0.215f}, {0.036f, 0.053f, 0.204f}, CHROME);
    if (z < 0 && !_is("safari")) {
        const float mx = x * (w + 0.036f);
        m.box({mx, y + 0.015f, peak - 0.04f}, {0.183f, 0.107f, 0.165f}, INK);
        m.box({mx, y + 0.033f, peak - 0.102f}, {0.175f, 0.104f, 0.089f}, paint);
        m.box({mx, y + 0.012f, peak + 0.048f}, {0.138f, 0.074f, 0.046f}, CHROME);
    }
}

float MotorBody::_bumper_half() const { return _any({"tiny", "buggy"}) ? 0.71f * w : w - 0.33f * cut; }

// Protection tiers build up: 1 adds a ram bar and uprights, 2 adds side rails except on two styles
// and family 5, and 3 adds the bracing.
void MotorBody::_bumper(MotorForm& m, float x, float z, int protection) const {
    const bool heavy = _in(OUTBACK) || _any({"panel", "kei"});
    const bool retro = _any({"limo", "taxi", "pickup", "liftback", "wagon", "beach"});
    const Color col = retro ? CHROME : heavy || _in(SPRINT) ? INK : paint.darkened(0.16f);
    const float bw = _bumper_half(), level = _bumper_level();
    // Centred at half of bw and bw wide, the piece runs outward from the centre line, where left
    // and right halves meet: bw 0.8 covers 0 to 0.8.
    m.box({x * bw * 0.5f, level, z * l}, {bw, heavy ? 0.18f : 0.128f, 0.159f}, col);
    if (_in(SPRINT)) m.box({x * bw * 0.498f, level - 0.081f, z * (l + 0.017f)}, {bw, 0.051f, 0.197f}, trim);
    if (protection < 1) return;

    const int a = protection;
    _package(m, x, z, a);
    m.box({x * 0.46f * bw, level, z * (l + 0.092f)}, {0.92f * bw, 0.13f, 0.144f}, STEEL);
    const Vec3 S{x * 0.51f * bw, level - 0.09f, z * (l + 0.15f)};
    const Vec3 F{x * 0.59f * bw, level + 0.33f, z * (l + 0.15f)};
    m.beam(S, F, 0.109f, 0.161f, INK);
    m.box(F, {0.112f, 0.078f, 0.175f}, trim);
    if (a >= 2 && !_any({"tiny", "buggy"}) && family != 5) {
        const float run = axle - r;
        m.box({x * (w + 0.028f), sill + 0.081f, z * run / 2}, {0.105f, 0.132f, run}, STEEL);
        m.box({x * (w + 0.09f), sill + 0.08f, z * run / 2}, {0.032f, 0.062f, run - 0.104f}, trim);
    }
    if (a == 3) {
        const Vec3 B = F + Vec3{0.37f * x, 0.021f, -0.37f * z};
        m.beam(F, B, 0.09f, 0.097f, ALLOY);
        m.beam(B, B + Vec3{-0.06f * x, -0.24f, 0}, 0.1f, 0.091f, OUTLINE);
        const Vec3 R{x * (bw - 0.015f), y - 0.107f, z * (l + 0.142f)};
        const Vec3 E{x * (bw - 0.015f), level + 0.059f, z * (l + 0.142f)};
        m.beam(S, E, 0.092f, 0.102f, STEEL);
        m.beam(E, R, 0.099f, 0.098f, ALLOY);
        m.beam(R, R + Vec3{-0.224f * x, 0.035f, -0.196f * z}, 0.077f, 0.097f, trim);
    }
}

void MotorBody::_front(MotorForm& m, float x) const {
    const float nose = -l, level = y - 0.3f;
    const bool slim = _any({"roadster", "liftback", "sedan", "rally", "coupe", "minivan"});
    const bool vertical = _any({"limo", "mud", "safari", "tow"});
    const bool exposed = _any({"tiny", "buggy"});
    const float fw = w * (exposed ? 0.79f : 1.0f) - 0.67f * cut;
    const Color lamp = _any({"rally", "muscle", "limo"}) ? Color::hex(0xffdf82) : WHITE;
    const Vec3 pos{x * fw * 0.696f, level, nose - 0.014f};
    const float gi = fw * (vertical ? 0.418f : 0.49f);
    const bool tiny = _is("tiny");

    if (_is("limo")) {
        m.box({x * gi * 0.5f, level + 0.018f, nose - 0.021f}, {gi, 0.5f, 0.11f}, trim);
        m.box({x * gi * 0.49f, level + 0.018f, nose - 0.081f}, {0.89f * gi, 0.43f, 0.034f}, GRILLE);
    } else if (!tiny) {
        m.box({x * gi * 0.5f, level - 0.032f, nose - 0.019f}, {gi, vertical ? 0.38f : 0.241f, 0.11f}, INK);
    }
    if (vertical) {
        for (int j = 0; j < 3; ++j)
            m.box({x * gi * (0.15f + 0.31f * float(j)), level - 0.009f, nose - 0.098f}, {0.052f, 0.35f, 0.032f}, ALLOY);
    } else if (!tiny) {
        m.box({x * gi * 0.51f, level - 0.058f, nose - 0.077f}, {0.971f * gi, 0.035f, 0.045f}, _in(SPRINT) ? trim : CHROME);
    }

    // ROUND is tested first, so a style also named in the next branch would get the single round
    // lamp. Housing, glass and glint step further toward -z, or the housing would hide the layers
    // after it.
    if (_in(ROUND)) {
        const float q = exposed ? 0.125f : _is("micro") ? 0.183f : 0.157f;
        m.disc(pos, q + 0.045f, 0.198f, INK, 10);
        m.disc(pos + Vec3{0, 0, -0.109f}, q, 0.06f, lamp, 10);
        m.disc(pos + Vec3{-0.016f, 0.032f, -0.148f}, 0.58f * q, 0.034f, CHROME, 9);
    } else if (_any({"muscle", "limo"})) {
        for (float s : {-1.0f, 1.0f}) {
            const Vec3 p = pos + Vec3{s * 0.121f, 0, 0};
            m.disc(p, 0.136f, 0.165f, INK, 10);
            m.disc(p + Vec3{0, 0, -0.089f}, 0.098f, 0.05f, lamp, 10);
        }
    } else {
        const Vec3 s{0.541f * fw, slim ? 0.16f : 0.26f, 0.105f};
        const Basis turn = slim ? about_z(0.14f * x) : Basis{};
        m.box(pos, s + Vec3{0.049f, 0.058f, 0}, INK, turn);
        m.box(pos + Vec3{0, 0, -0.05f}, s, lamp, turn);
        // The slim lamp is tilted so that its outer end rises, and the marker gets a matching lift
        // of 0.17 * sin(0.14), about 0.024, on both sides.
        m.box(pos + Vec3{x * 0.214f * fw, slim ? 0.17f * std::sin(0.14f) : 0.0f, -0.11f}, {0.09f, s.y, 0.02f}, GOLD, turn);
    }
    if (_any({"rally", "tow", "panel", "kei", "muscle"}))
        m.box({x * 0.31f, y - 0.54f, nose - 0.062f}, {0.57f, 0.121f, 0.133f}, GRILLE);
    if (_is("rally")) {
        for (int i = 0; i < 2; ++i) {
            const float sx = x * (0.142f + 0.286f * float(i)), sy = y - 0.115f;
            m.disc({sx, sy, nose - 0.106f}, 0.143f, 0.18f, INK, 10);
            m.disc({sx, sy, nose - 0.203f}, 0.116f, 0.053f, WHITE, 10);
        }
    }
}

void MotorBody::_tail(MotorForm& m, float x, int engine) const {
    const bool exposed = _any({"buggy", "tiny"});
    const Vec3 pos{x * (w - cut) * 0.756f * (exposed ? 0.69f : 1.0f), y - 0.263f, l + 0.011f};
    const bool tall = _any({"wagon", "mud", "minivan", "panel", "tow", "kei", "pickup"});

    if (!_any({"mud", "safari", "tiny", "buggy", "tow"})) {
        m.box({0.137f * x, y - 0.315f, l + 0.008f}, {0.274f, 0.193f, 0.062f}, INK);
        m.box({0.12f * x, y - 0.315f, l + 0.045f}, {0.24f, 0.143f, 0.021f}, WHITE);
        for (int i = 0; i < 3; ++i)
            m.box({x * (0.052f + 0.064f * float(i)), y - 0.315f, l + 0.059f}, {0.038f, 0.084f, 0.015f}, INK);
    }
    if (_any({"roadster", "liftback", "micro", "taxi", "beach", "buggy", "tiny"})) {
        const int lamps = _any({"roadster", "liftback"}) ? 2 : 1;
        for (int i = 0; i < lamps; ++i) {
            const Vec3 c = pos + Vec3{x * (0.08f - 0.219f * float(i)), 0, 0};
            m.disc(c, 0.125f, 0.11f, INK, 10);
            m.disc(c + Vec3{0, 0, 0.056f}, 0.093f, 0.057f, RED, 10);
            m.disc(c + Vec3{0, 0, 0.09f}, 0.041f, 0.012f, GOLD, 7);
        }
    } else {
        // Tall lamps are placed from the corner's edge rather than by a share of the width, which
        // keeps the narrow unit outboard.
        const Vec3 c = tall ? Vec3{x * (w - cut - 0.069f), pos.y, pos.z} : pos;
        const float lw = tall ? 0.2f : 0.418f, lh = tall ? 0.388f : 0.167f;
        m.box(c, {lw + 0.05f, lh + 0.052f, 0.12f}, INK);
        m.box(c + Vec3{0, 0, 0.048f}, {lw, lh, 0.066f}, RED);
        m.box(c + Vec3{x * 0.37f * lw, 0, 0.091f}, {0.207f * lw, lh, 0.04f}, GOLD);
        m.box(c + Vec3{-0.02f * x, 0.237f * lh, 0.089f}, {0.714f * lw, 0.039f, 0.01f}, Color::hex(0xff8e6a));
    }
    const bool stock = _any({"muscle", "roadster", "liftback", "coupe", "rally", "sedan", "taxi", "limo"});
    // The plain exhaust belongs to engine tier 0, since skin calls _performance for the tiers
    // above. SPRINT styles in the list get one on both sides, the others just on the left.
    if (engine == 0 && stock && (x < 0 || _in(SPRINT))) {
        const Vec3 p{x * (w - 0.35f), sill - 0.026f, l + 0.023f};
        m.disc(p, 0.083f, 0.177f, ALLOY, 9);
        m.disc(p + Vec3{0, 0, 0.094f}, 0.058f, 0.021f, INK, 9);
    }
}

}  // namespace art
