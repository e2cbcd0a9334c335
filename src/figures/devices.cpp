/*
 * Builds the carried devices from primitive shapes in code and computes the motion that goes with
 * them. Meshes are made on first request and kept in function statics, so holders share them and
 * must not alter them. What differs per holder stays outside the mesh: BarrelSpin keeps the
 * turning barrels' state, and the launcher's loaded count picks one of five ready meshes. The tube
 * numbering in quad is shared by model, port and flash_tube and has to stay the same in them.
 */
#include "figures/devices.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "mesh/shapes.h"
#include "figures/guns.h"
#include "figures/pose.h"
#include "sim/paratrooper.h"
#include "sim/room.h"

namespace figures {

using art::Shapes;
using engine::Color;

namespace drop_rifle {

std::shared_ptr<engine::Mesh> model() {
    static std::shared_ptr<engine::Mesh> mesh = [] {
        const Color STEEL = Color::hex(0x687e92), BLACK = Color::hex(0x182334), PAINT = Color::hex(0xbc3224),
                    BRASS = Color::hex(0xffb633);
        Shapes m;
        m.disc({0, AXIS.y, -0.3f}, 0.16f, 0.34f, BLACK, 12);                 // rotor housing
        m.disc({0, AXIS.y, -0.48f}, 0.165f, 0.04f, STEEL, 12);
        m.disc({0, AXIS.y, -0.2f}, 0.168f, 0.04f, BRASS, 12);
        m.box({0, -0.02f, 0.02f}, {0.16f, 0.2f, 0.36f}, PAINT);             // body
        m.box({0, 0.09f, 0.0f}, {0.14f, 0.03f, 0.32f}, BLACK);              // top cover
        for (int k = 0; k < 4; ++k) m.box({0, 0.11f, -0.1f + 0.07f * float(k)}, {0.1f, 0.02f, 0.02f}, STEEL);
        // The grips are placed from TRIGGER and FORE, so they move along when those points are
        // changed.
        m.box(TRIGGER + engine::Vec3{0, -0.02f, 0.06f}, {0.05f, 0.15f, 0.07f}, BLACK, rot_x(-0.2f));
        m.box(FORE + engine::Vec3{0.05f, 0.03f, 0}, {0.1f, 0.03f, 0.05f}, STEEL);
        m.box(FORE + engine::Vec3{0, -0.04f, 0}, {0.05f, 0.12f, 0.05f}, BLACK);
        m.box({0.16f, -0.06f, 0.02f}, {0.12f, 0.14f, 0.2f}, PAINT);         // ammunition box
        m.disc({0.16f, 0.04f, 0.02f}, 0.06f, 0.1f, BLACK, 10, rot_y(float(PI / 2)));
        m.disc({0.22f, 0.04f, 0.02f}, 0.04f, 0.02f, STEEL, 10, rot_y(float(PI / 2)));
        // The brass pieces step from (0.1, -0.02) down to (0.02, -0.18), between the box at the
        // side and the body.
        for (int k = 0; k < 5; ++k) m.box({0.1f - 0.02f * float(k), -0.02f - 0.04f * float(k), -0.06f}, {0.03f, 0.03f, 0.04f}, BRASS);
        return m.finish();
    }();
    return mesh;
}

}  // namespace drop_rifle

// Advances the phase with the speed of the previous call, then lets a shot set the new speed and
// the firing barrel, and last places rotor and flash. The rotor is mounted once, on the first
// enabled call, so later calls should pass the same parent.
void BarrelSpin::animate(engine::Node& parent, engine::Node* flash, bool enabled, bool shot, double dt) {
    if (!enabled) {
        if (rotor) rotor->visible = false;
        speed = phase = coast = 0.0;
        active = 0;
        return;
    }
    if (!rotor) rotor = Shapes::mount(parent, sidearm::rotor(), "SixBarrels");
    rotor->visible = true;
    // A long or broken frame turns the barrels by at most 0.1 s worth of speed.
    const double step = clampd(std::isfinite(dt) ? dt : 0.0, 0.0, 0.1);
    phase = std::fmod(phase + speed * step, TAU);
    if (phase < 0) phase += TAU;
    if (shot) {
        // A shot holds full speed for 0.105 s, and that speed is one barrel step per shot
        // interval, so steady fire brings up the next barrel in time.
        coast = 0.105;
        speed = drop_rifle::STEP / sim::paratrooper::ROTARY_GAP;
        // Counts the steps back from the current phase: a phase of two steps gives -2, which wraps
        // to barrel 4.
        active = floor_mod(int(std::lround(-phase / drop_rifle::STEP)), 6);
    } else if (coast <= 0.0) {
        // Once the coast time is used up, the spin loses 39 radians per second each second until
        // it stands still.
        speed = std::max(0.0, speed - 39.0 * step);
    }
    coast = std::max(0.0, coast - step);
    const Transform t{rot_z(float(phase)).scaled(drop_rifle::SCALE), drop_rifle::AXIS};
    rotor->transform = t;
    // The port goes through the rotor's own transform, so the flash keeps to the turning barrel
    // between shots.
    if (flash) flash->transform.origin = t.xform(sidearm::port(active));
}

namespace quad {

namespace {
// Tubes 0 and 1 are the upper pair, 2 and 3 the lower; odd numbers lie at positive x.
engine::Vec3 tube_axis(int i) { return {(i % 2 == 1) ? 0.112f : -0.112f, i < 2 ? 0.112f : -0.112f, 0}; }
}  // namespace

std::shared_ptr<engine::Mesh> model(int count) {
    count = std::clamp(count, 0, 4);
    static std::array<std::shared_ptr<engine::Mesh>, 5> cache;
    auto& slot = cache[size_t(count)];
    if (slot) return slot;
    const Color STEEL = Color::hex(0x394650), DARK = Color::hex(0x142332), EDGE = Color::hex(0x93a6a4),
                PAINT = Color::hex(0xc88027), GOLD = Color::hex(0xffcd46), OLIVE = Color::hex(0x546352);
    Shapes m;
    m.box({0, 0, 0}, {0.442f, 0.442f, 1.12f}, OLIVE);
    for (int e : {-1, 1}) {
        m.box({0, 0, 0.5f * float(e)}, {0.46f, 0.46f, 0.06f}, DARK);
        m.box({0, 0, 0.54f * float(e)}, {0.465f, 0.465f, 0.015f}, EDGE);
    }
    m.box({0, -0.3f, 0.05f}, {0.06f, 0.16f, 0.08f}, DARK);
    m.box({-0.1f, 0.26f, 0.0f}, {0.06f, 0.08f, 0.14f}, DARK);
    m.disc({-0.1f, 0.26f, -0.075f}, 0.025f, 0.01f, GOLD, 8);
    m.box({0, 0, 0.0f}, {0.45f, 0.45f, 0.16f}, PAINT);
    for (int k = 0; k < 3; ++k) m.box({0, 0.227f, -0.05f + 0.05f * float(k)}, {0.3f, 0.01f, 0.02f}, GOLD);
    for (int i = 0; i < 4; ++i) {
        const engine::Vec3 a = tube_axis(i);
        // Tubes empty from 0 upwards: a count of 3 leaves tube 0 bare and fills 1, 2 and 3.
        const bool loaded = i >= 4 - count;
        for (int e : {-1, 1}) {
            const float f = float(e);
            m.disc({a.x, a.y, 0.598f * f}, 0.113f, 0.111f, STEEL, 10);
            m.disc({a.x, a.y, 0.639f * f}, 0.108f, 0.04f, EDGE, 10);
            m.disc({a.x, a.y, 0.663f * f}, 0.09f, 0.019f, DARK, 10);
            if (loaded) {
                m.disc({a.x, a.y, 0.674f * f}, 0.073f, 0.022f, Color::hex(0xd8542c), 10);
                m.disc({a.x, a.y, 0.69f * f}, 0.048f, 0.019f, GOLD, 10);
            }
        }
    }
    slot = m.finish();
    return slot;
}

engine::Vec3 port(int i) {
    const engine::Vec3 a = tube_axis(floor_mod(i, 4));
    // Slightly ahead of the rocket tips, which are drawn at 0.69; the firing end points along
    // negative z.
    return {a.x, a.y, -0.741f};
}

double lower(const sim::Car& p) {
    const double w = std::isfinite(p.rocket_wait) ? p.rocket_wait : 0.0;
    if (p.bot || w <= 0.0) return 0.0;
    // Gives 1 while the wait is between 0.48 and 4.65, and eases back to 0 towards a wait of 0 and
    // of 5.08.
    return smooth(0.0, 0.48, w) * (1.0 - smooth(4.65, 5.08, w));
}

// Three rockets left give 4, which wraps to tube 0; none left gives tube 3, and so does a full
// launcher.
int flash_tube(int count) { return floor_mod(7 - count, 4); }

}  // namespace quad

namespace canopy {

// The tint index wraps, so 5 gives the same mesh as 1.
std::shared_ptr<engine::Mesh> mesh(int index) {
    static std::array<std::shared_ptr<engine::Mesh>, 4> cache;
    const int tint = floor_mod(index, 4);
    auto& slot = cache[size_t(tint)];
    if (slot) return slot;
    constexpr std::array<Color, 4> COLORS = {Color::hex(0xfc4f28), Color::hex(0x1175da), Color::hex(0x8e39ed),
                                             Color::hex(0x06bc92)};
    const Color IVORY = Color::hex(0xfff8df), INK = Color::hex(0x15314b);
    const Color stripe = tint < 2 ? Color::hex(0xffb724) : Color::hex(0x60eef3);
    // Maps a panel coordinate f and a depth t, 0 at the crown and 1 at the hem, onto a flattened
    // dome. The swell is zero at whole f, so neighbouring panels meet at their seams and bulge
    // between them.
    auto point = [](double f, double t) {
        const double angle = f * TAU / PANELS;
        const double curve = 0.16 + 1.4 * t;
        const double frac = f - std::floor(f);
        const double swell = std::sin(PI * frac) * 0.11 * t;
        const double radius = std::sin(curve) * (1 + 0.18 * swell);
        return engine::Vec3{float(2.51 * radius * std::cos(angle)), float(4.1 + 1.28 * std::cos(curve) + swell),
                            float(2.13 * radius * std::sin(angle))};
    };
    const double rings[6] = {0, 0.21, 0.56, 0.84, 0.948, 1.0};
    Shapes m;
    for (int i = 0; i < PANELS; ++i) {
        for (int r = 0; r < 5; ++r) {
            Color c = (r == 0 || r == 4) ? INK : r == 3 ? stripe : (i % 3 == 1 ? IVORY : COLORS[size_t(tint)]);
            // Three slices per panel let the bulge show; with one, both edges would lie on seams
            // and the panel would be flat.
            for (int k = 0; k < 3; ++k) {
                const double f0 = i + k / 3.0, f1 = i + (k + 1) / 3.0;
                const engine::Vec3 a = point(f0, rings[r]), b = point(f1, rings[r]), cc = point(f1, rings[r + 1]),
                                   d = point(f0, rings[r + 1]);
                m.face(a, b, cc, d, c);
                // The same quad wound the other way and slightly darker, so the canopy also shows
                // from below.
                m.face(a, d, cc, b, Color{c.r * 0.915f, c.g * 0.915f, c.b * 0.915f, 1});
            }
        }
        const engine::Vec3 hem = point(i, 1.0);
        // Lines go to the shoulder on their own side. Seams 3 and 9 have x near zero and are split
        // by z, which gives each shoulder six lines.
        const float s = (hem.x > 0.001f || (std::fabs(hem.x) <= 0.001f && hem.z > 0)) ? 1.0f : -1.0f;
        const engine::Vec3 shoulder{0.34f * s, 1.3f, 0.018f};
        const engine::Vec3 d = shoulder - hem;
        // The box is long in z, so it is turned from z onto the line's direction and centred
        // halfway.
        m.box((hem + shoulder) * 0.5f, {0.026f, 0.026f, d.length()}, IVORY, shortest_arc({0, 0, 1}, d.normalized()));
    }
    m.disc({0, 5.373f, 0}, 0.32f, 0.069f, stripe, 12, rot_x(float(-PI / 2)));
    slot = m.finish();
    return slot;
}

}  // namespace canopy

}  // namespace figures
