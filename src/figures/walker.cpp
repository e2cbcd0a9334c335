/*
 * Builds the jointed walking figures from simple shapes and poses the piloted ones frame by frame.
 * Walker mounts per-rank meshes into a tree of torso, helmet, arms and legs, and Pilot adds a
 * parachute, a held device, a vest, a ground marker and a flash. Pilot::drive takes the wire
 * state, smooths position and heading, updates recoil and then picks a gliding or a ground pose.
 * On the ground _wobble has to come first, because the device and arm poses build on the torso
 * transform, lag and torso_yaw it leaves behind. Meshes sit in static caches and are shared
 * between figures, so motion goes into node transforms and not into the meshes.
 */
#include "figures/walker.h"

#include <algorithm>
#include <cmath>

#include "mesh/shapes.h"
#include "figures/guns.h"
#include "figures/pose.h"
#include "figures/riders.h"
#include "sim/paratrooper.h"

namespace figures {

using art::Shapes;
using engine::Color;
using engine::Vec3;

namespace {
constexpr Color INK = Color::hex(0x172c4e), RUBBER = Color::hex(0x131d37), LIGHT = Color::hex(0xfff9de),
                GOLD = Color::hex(0xffce1c), CYAN = Color::hex(0x43f4ef);
constexpr std::array<Color, 3> PRIMARY = {Color::hex(0xff5528), Color::hex(0x1689ed), Color::hex(0x813eef)};
const Basis UP = rot_x(float(-PI / 2));     // a disc's axis along +y
const Basis SIDEWAYS = rot_y(float(PI / 2));  // along +x
}  // namespace

// Replaces the whole basis and keeps the origin. A scale held in the basis is lost too, so callers
// that scale a node must apply the scale again afterwards.
void Walker::turn(engine::Node& n, Vec3 a) { n.transform.basis = euler(a); }
void Walker::place(engine::Node& n, Vec3 pos, Vec3 a) { n.transform = {euler(a), pos}; }

std::map<int, WalkerParts>& Walker::_cache() {
    static std::map<int, WalkerParts> cache;
    return cache;
}

// Out-of-range levels share the nearest valid entry, so 0 gives level 1 and 9 gives level 3. The
// returned reference stays good while other levels are added, because std::map does not move its
// elements on insertion.
const WalkerParts& Walker::parts(int level) {
    level = std::clamp(level, 1, 3);
    auto& cache = _cache();
    auto it = cache.find(level);
    if (it == cache.end()) it = cache.emplace(level, _make_parts(level)).first;
    return it->second;
}

// Each part is modelled around its own joint, with limbs hanging down -y and the front facing -z.
// The joint offsets in build() and the limb lengths in _wobble and _grasp depend on these
// proportions, so change them together.
WalkerParts Walker::_make_parts(int level) {
    level = std::clamp(level, 1, 3);
    const Color P = PRIMARY[size_t(level - 1)];
    WalkerParts out;
    {
        Shapes m;  // torso: origin at the hips, shoulders 0.33 up, helmet 0.47
        m.disc({0, 0.2f, 0}, 0.24f, 0.42f, P, 8, UP, 0.2f);
        m.disc({0, 0.0f, 0}, 0.25f, 0.07f, INK, 8, UP);
        m.box({0, 0.0f, -0.24f}, {0.08f, 0.06f, 0.03f}, GOLD);
        m.disc({0, 0.27f, 0}, 0.225f, 0.05f, LIGHT, 8, UP);
        m.disc({0, 0.43f, 0}, 0.1f, 0.06f, INK, 8, UP);
        m.box({0, 0.22f, 0.24f}, {0.3f, 0.34f, 0.12f}, INK);
        m.box({0, 0.22f, 0.305f}, {0.2f, 0.2f, 0.02f}, P);
        for (int s : {-1, 1}) m.box({0.08f * float(s), 0.25f, -0.215f}, {0.04f, 0.3f, 0.02f}, LIGHT, rot_z(0.4f * float(s)));
        out.body = m.finish();
    }
    {
        Shapes m;
        const Vec3 C{0, 0.245f, 0};
        m.oval(C, {0.335f, 0.321f, 0.324f}, P, 12, 8);
        for (int k = 0; k < 11; ++k) {
            // Eleven steps sweep the crest from front to back over the helmet, stopping 0.25 rad
            // short of horizontal at both ends. k = 0 gives -1.32 rad at the front, k = 5 gives 0
            // at the top and k = 10 gives +1.32 at the back.
            const float a = float(-PI / 2 + 0.25 + (PI - 0.5) * k / 10.0);
            const Vec3 p = C + Vec3{0, 0.323f * std::cos(a), 0.326f * std::sin(a)};
            for (int s : {-1, 1}) m.box(p + Vec3{0.04f * float(s), 0, 0}, {0.025f, 0.02f, 0.05f}, LIGHT, rot_x(a));
        }
        m.box(C + Vec3{0, 0.0f, -0.28f}, {0.46f, 0.17f, 0.1f}, RUBBER);
        m.box(C + Vec3{0, 0.0f, -0.33f}, {0.4f, 0.12f, 0.02f}, Color::hex(0x134672));
        m.box(C + Vec3{0, -0.055f, -0.345f}, {0.4f, 0.015f, 0.01f}, CYAN);
        m.box(C + Vec3{0.1f, 0.03f, -0.346f}, {0.06f, 0.03f, 0.01f}, LIGHT);
        m.disc(C, 0.06f, 0.72f, INK, 8, SIDEWAYS);
        m.disc(C, 0.04f, 0.74f, GOLD, 8, SIDEWAYS);
        m.box(C + Vec3{0, -0.1f, 0.29f}, {0.25f, 0.12f, 0.06f}, INK);
        // One gold bar per level on the back of the helmet, stacked 0.05 apart: level 3 puts them
        // at 0.05, 0.10 and 0.15 above the helmet's centre.
        for (int k = 0; k < level; ++k) m.box(C + Vec3{0, 0.05f + 0.05f * float(k), 0.31f}, {0.16f, 0.025f, 0.04f}, GOLD);
        out.head = m.finish();
    }
    {
        Shapes m;
        m.oval({0, 0, 0}, {0.1f, 0.1f, 0.1f}, P, 8, 4);
        m.disc({0, -0.12f, 0}, 0.075f, 0.22f, P, 8, UP);
        m.disc({0, -0.2f, 0}, 0.08f, 0.03f, GOLD, 8, UP);
        out.arm = m.finish();
    }
    {
        Shapes m;
        m.oval({0, 0, 0}, {0.07f, 0.07f, 0.07f}, INK, 8, 4);
        m.disc({0, -0.11f, 0}, 0.065f, 0.2f, INK, 8, UP);
        m.disc({0, -0.2f, 0}, 0.075f, 0.04f, GOLD, 8, UP);
        m.oval({0, -0.26f, 0}, {0.07f, 0.08f, 0.075f}, LIGHT, 8, 4);
        out.hand = m.finish();
    }
    {
        Shapes m;
        m.disc({0, -0.14f, 0}, 0.09f, 0.28f, INK, 8, UP);
        m.disc({0, -0.12f, 0}, 0.095f, 0.07f, P, 8, UP);
        out.leg = m.finish();
    }
    {
        Shapes m;
        m.oval({0, 0, 0}, {0.08f, 0.08f, 0.08f}, INK, 8, 4);
        m.disc({0, -0.13f, 0}, 0.07f, 0.24f, INK, 8, UP);
        m.disc({0, -0.1f, 0}, 0.075f, 0.05f, P, 8, UP);
        m.box({0, -0.28f, -0.05f}, {0.14f, 0.09f, 0.24f}, LIGHT);
        m.box({0, -0.33f, -0.05f}, {0.15f, 0.03f, 0.25f}, RUBBER);
        out.foot = m.finish();
    }
    {
        Shapes m;
        m.oval({0, 0, 0}, {0.2f, 0.2f, 0.2f}, CYAN, 10, 6);
        m.disc({0, 0, 0}, 0.21f, 0.03f, LIGHT, 12, UP);
        out.ball = m.finish();
    }
    return out;
}

// Does nothing on a second call, since _torso doubles as the built marker. Helmet and upper arms
// hang from the torso and follow its lean, while the thighs hang from the figure itself, so the
// legs stay put when the torso tilts. Index 0 is the -x side and index 1 the +x side.
void Walker::build() {
    if (_torso) return;
    rank = std::clamp(rank, 1, 3);
    const WalkerParts& p = parts(rank);
    _torso = Shapes::mount(*this, p.body, "Suit");
    _helmet = Shapes::mount(*_torso, p.head, "Helmet");
    for (int i = 0; i < 2; ++i) {
        const float s = i == 0 ? -1.0f : 1.0f;
        _upper[size_t(i)] = Shapes::mount(*_torso, p.arm, i == 0 ? "Shoulder0" : "Shoulder1");
        _forearm[size_t(i)] = Shapes::mount(*_upper[size_t(i)], p.hand, "Glove");
        _thigh[size_t(i)] = Shapes::mount(*this, p.leg, i == 0 ? "Hip0" : "Hip1");
        _shin[size_t(i)] = Shapes::mount(*_thigh[size_t(i)], p.foot, "Knee");
        place(*_upper[size_t(i)], {0.263f * s, 0.33f, 0}, {-0.22f, 0, 0.27f * s});
        place(*_forearm[size_t(i)], {0, -0.244f, 0}, {0.36f, 0, 0});
        place(*_thigh[size_t(i)], {0.134f * s, 0.674f, 0}, {0.08f, 0, 0.066f * s});
        place(*_shin[size_t(i)], {0, -0.277f, 0}, {-0.15f, 0, 0});
    }
    _ball = Shapes::mount(*_forearm[1], p.ball, "Spark");
    _ball->transform.origin = {0, -0.37f, -0.018f};
    _ball->visible = false;
    place(*_torso, {0, 0.674f, 0}, {-0.025f, 0, 0});
    place(*_helmet, {0, 0.47f, 0}, {0.061f, 0, 0});
}

// ---- Pilot -------------------------------------------------------------------------------------

std::shared_ptr<engine::Mesh> Pilot::_airborne() {
    // The function-local static builds the mesh on the first call, and later calls hand out the
    // same shared pointer.
    static std::shared_ptr<engine::Mesh> mesh = [] {
        Shapes m;
        const Color F = Color::hex(0xffc346);
        m.oval({0, 0.224f, 0}, {0.34f, 0.335f, 0.322f}, Color::hex(0xdd945a), 12, 8);
        m.oval({0, 0.383f, 0}, {0.381f, 0.228f, 0.366f}, Color::hex(0x226a65), 12, 7);
        m.disc({0, 0.351f, 0}, 0.385f, 0.066f, INK, 12, UP);
        for (int s : {-1, 1}) {
            const float x = float(s);
            m.oval({0.144f * x, 0.244f, -0.289f}, {0.153f, 0.166f, 0.119f}, LIGHT, 10, 6);
            m.oval({0.127f * x, 0.237f, -0.395f}, {0.049f, 0.073f, 0.035f}, INK, 8, 6);
            m.box({0.34f * x, 0.22f, 0}, {0.097f, 0.181f, 0.196f}, INK);
            m.box({0.39f * x, 0.216f, 0}, {0.038f, 0.106f, 0.133f}, F);
            m.box({0.075f * x, 0.456f, 0.317f}, {0.064f, 0.207f, 0.047f}, F, rot_x(-0.45f));
        }
        m.box({0, 0.066f, -0.269f}, {0.194f, 0.043f, 0.041f}, INK, rot_z(-0.13f));
        m.box({-0.311f, 0.52f, 0.039f}, {0.03f, 0.41f, 0.026f}, INK, rot_z(0.29f));
        m.box({-0.376f, 0.718f, 0.039f}, {0.058f, 0.093f, 0.058f}, Color::hex(0xf65d37));
        return m.finish();
    }();
    return mesh;
}

std::shared_ptr<engine::Mesh> Pilot::_jacket(int level) {
    static std::array<std::shared_ptr<engine::Mesh>, 3> cache;
    level = std::clamp(level, 1, 3);
    auto& slot = cache[size_t(level - 1)];
    if (!slot) {
        Shapes m;
        m.box({0, 0.2f, 0}, {0.49f, 0.29f, 0.352f}, INK);
        // One pair of bands, front and back, per vest level: level 2 has them at heights 0.115 and
        // 0.199.
        for (int j = 0; j < level; ++j)
            for (int s : {-1, 1})
                m.box({0, 0.115f + 0.084f * float(j), 0.18f * float(s)}, {0.423f, 0.069f, 0.043f}, Color::hex(0x51ddcf));
        slot = m.finish();
    }
    return slot;
}

std::shared_ptr<engine::Mesh> Pilot::_circle(bool own) {
    static std::array<std::shared_ptr<engine::Mesh>, 2> cache;
    auto& slot = cache[own ? 1 : 0];
    if (!slot) {
        const Color c = own ? Color::hex(0xd2ff49) : Color::hex(0x47f7f0);
        Shapes m;
        for (int i = 0; i < 32; ++i) {
            // Leaves gaps in the ring near the back (31 and 0) and near the front (15 and 16),
            // where the arrow sits, so 28 of the 32 segments are drawn.
            if (i == 0 || i == 15 || i == 16 || i == 31) continue;
            const Basis b = rot_y(float(i * TAU / 32));
            m.box(b * Vec3{0, 0.012f, 0.61f}, {0.131f, 0.027f, 0.079f}, c, b);
        }
        m.tri({-0.17f, 0.04f, -0.75f}, {0.17f, 0.04f, -0.75f}, {0, 0.04f, -1.05f}, c);
        // The same triangle with its corners in the opposite order, which gives the arrow a face
        // on both sides.
        m.tri({-0.17f, 0.04f, -0.75f}, {0, 0.04f, -1.05f}, {0.17f, 0.04f, -0.75f}, c);
        slot = m.finish();
    }
    return slot;
}

// Walker::build has to run first, because the helmet, torso and forearm it mounts are altered or
// used as parents here. Set suit_color and owned before the first call: the head, canopy and
// marker meshes are chosen from them once.
void Pilot::build() {
    if (built()) return;
    Walker::build();
    _helmet->mesh = owned ? _airborne() : crew::head(floor_mod(suit_color, 4), false, false);
    _helmet->transform = {Basis::from_scale({0.96f, 0.96f, 0.96f}) * euler(0.061f, 0, 0), {0, 0.45f, 0}};
    // Starts figures of different suit colours at different points of the stride, so they do not
    // step in unison.
    phase = 1.79 * suit_color;
    parachute = Shapes::mount(*this, canopy::mesh(floor_mod(suit_color, 4)), "Parachute", 100.0f);
    parachute->visible = false;
    device = Shapes::mount(*_torso, sidearm::model(0), "Pulse");
    jacket = Shapes::mount(*_torso, _jacket(1), "Vest");
    jacket->visible = false;
    halo = Shapes::mount(*this, _circle(owned), "Marker", 35.0f);
    // The spark ball becomes the muzzle flash under the device, keeping its local offset.
    auto ball = _forearm[1]->remove_child(_ball);
    ball->name = "Flash";
    flash = static_cast<engine::MeshNode*>(device->add_child(std::move(ball)));
    flash->mesh = sidearm::flash();
    flash->visible = false;
    // The node now belongs to the device and is reached through flash, so the old pointer is
    // cleared.
    _ball = nullptr;
}

// Chooses the device mesh and moves the flash to its muzzle. The rifle case at the end overrides
// the mesh and flash position set by the first branch.
void Pilot::_pick_device(int shown, int count, bool rifle) {
    if (shown == 2) {
        device->mesh = quad::model(count);
        flash->transform.origin = quad::port(quad::flash_tube(count));
    } else {
        device->mesh = sidearm::model(shown == 1 ? 3 : 0);
        const engine::Aabb& box = device->mesh->aabb();
        // The front is -z, so min.z is the muzzle end and the flash sits 0.066 beyond it: a mesh
        // reaching -0.40 puts the flash at -0.466.
        flash->transform.origin = {0, 0.14f, box.min.z - 0.066f};
    }
    // Drops the stretched arm bases that _grasp leaves after a rifle pose. drive() writes the new
    // arm pose later in the same call.
    for (int i = 0; i < 2; ++i) {
        _upper[size_t(i)]->transform.basis = Basis{};
        _forearm[size_t(i)]->transform.basis = Basis{};
    }
    if (rifle) {
        device->mesh = drop_rifle::model();
        flash->transform.origin = drop_rifle::TIP;
    }
}

void Pilot::drive(const net::wire::CarView& c, double dt, bool fresh, double local_pitch, sim::Vec2 offset) {
    if (!built()) build();
    // A negative or non-finite dt becomes 0, which skips the smoothing branch below and with it
    // the division by dt.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    const bool was_gliding = gliding;
    gliding = c.z > 0.015;
    const Vec3 target{float(c.foot.x + offset.x), float(0.06 + c.z + c.floor_y), float(c.foot.y + offset.y)};
    Vec3& pos = transform.origin;
    // Jumps straight to the target for a fresh figure or a gap over 2 units. The finite test is
    // needed as well, because a NaN position makes the distance comparison false and would
    // otherwise be smoothed forever.
    const bool snap = fresh || (pos - target).length() > 2.0f || !finite(pos);
    if (snap) {
        speed = recoil = pulse = stride = landing = 0;
        follow_velocity = {};
        lag = lag_rate = {};
        last_heading = c.look;
        heading = c.look;
        pos = target;
        // Takes over the shot counter without a flash, so shots fired before the jump are not
        // replayed.
        last_fired = c.fired;
    } else if (dt > 0) {
        const Vec3 before = pos;
        // Own figure on the ground: a critically damped spring solved in closed form, so a long
        // frame cannot make it unstable. With gap 1, no velocity and dt = 1/39, impulse is 1 and
        // decay 0.368, leaving a gap of 0.736 and a velocity of -14.3.
        if (owned && !gliding && !was_gliding) {
            const Vec3 gap = pos - target;
            const Vec3 impulse = (follow_velocity + gap * 39.0f) * float(dt);
            const float decay = float(std::exp(-39.0 * dt));
            pos = target + (gap + impulse) * decay;
            follow_velocity = (follow_velocity - impulse * 39.0f) * decay;
        } else {
            // Other figures, and gliding ones, close a fixed share of the gap per unit of time,
            // about 37% in a 1/60 s frame. Clearing follow_velocity lets the spring start from
            // rest when it takes over.
            pos = pos + (target - pos) * float(1.0 - std::exp(-28.0 * dt));
            follow_velocity = {};
        }
        // Speed comes from the distance the drawn figure really moved, so the legs match what is
        // seen. The min keeps a long frame from overshooting the measured value.
        speed += ((pos - before).length() / dt - speed) * std::min(1.0, 12.0 * dt);
        // wrap_pi turns the short way round: from 3.0 to -3.0 the difference is +0.283 and not -6.
        heading += wrap_pi(c.look - heading) * (1.0 - std::exp(-26.0 * dt));
    }
    // Any change of the counter counts as a shot, a decrease included. Several shots within one
    // frame give a single flash.
    const bool shot = c.fired != last_fired;
    if (shot) {
        pulse = 0.065;
        last_fired = c.fired;
    }
    const int layers = std::clamp(c.vest, 0, 3);
    vest_shown = layers;
    jacket->visible = layers > 0;
    if (layers > 0) jacket->mesh = _jacket(layers);
    const int shown = c.carrier ? 2 : std::clamp(c.mode, 0, 1);
    const bool rifle = shown == 1 && c.trooper;
    const int count = std::clamp(c.tubes, 0, 4);
    // Meshes are swapped only when something visible changes. The rifle is compared only in mode
    // 1, since it can be held in no other mode and leaving mode 1 already changes shown.
    if (shown != mode || count != loaded || (shown == 1 && rifle != rifle_held)) {
        mode = shown;
        loaded = count;
        rifle_held = rifle;
        _pick_device(shown, count, rifle);
    }
    if (fresh) rotary.animate(*device, flash, false, false, 0);
    rotary.animate(*device, flash, rifle && !gliding, shot, dt);
    // Recoil rises while pulse is above 0.038 and then decays. At 60 frames per second a shot
    // gives about 0.55, 0.80 and then 0.54. The pulse is reduced afterwards, so the shot's own
    // frame sees the full 0.065.
    if (pulse > 0.038) recoil += (1 - recoil) * (1 - std::exp(-48 * dt));
    else recoil += (0 - recoil) * (1 - std::exp(-23 * dt));
    pulse = std::max(0.0, pulse - dt);
    _clock += dt;
    // Touchdown without a jump: the fall's speed is dropped so it does not count as running,
    // last_heading is renewed because _wobble did not run in the air, and lag_rate gives the body
    // a jolt.
    if (!gliding && was_gliding && !snap) {
        speed = 0;
        last_heading = c.look;
        landing = 1;
        lag_rate = {-4.6, 2.2};
        lag = {};
    }
    _torso->transform.origin = {0, 0.65f, 0};
    parachute->visible = gliding;
    device->visible = !gliding;
    const float figure_y = pos.y;
    // The marker is a child of the figure, so its offset cancels the figure's height and holds it
    // at 0.215 in the parent's space: at y = 3.06 the offset is -2.845. It also grows with
    // altitude.
    halo->transform = {Basis::from_scale(Vec3{1, 1, 1} * float(1 + 0.025 * std::sin(4 * _clock) + 0.042 * c.z)),
                       {0, float(0.155 - (figure_y - 0.06)), 0}};
    if (gliding) {
        const double sway = std::sin(2.35 * _clock + suit_color);
        // High up the figure is turned half round and sways. Both fade out as c.z falls from 2.55
        // to 0.08, so it lands facing c.look.
        transform.basis = rot_y(float(c.look + (PI + 0.38 * sway) * smooth(0.08, 2.55, c.z)));
        turn(*_helmet, {0.225f, float(0.35 * sway), float(0.175 * std::cos(3.15 * _clock))});
        _helmet->transform.basis = Basis::from_scale({0.96f, 0.96f, 0.96f}) * _helmet->transform.basis;
        // The canopy spreads over the first 0.57 of height. The 0.01 floor on its width keeps the
        // basis invertible when it is closed.
        const double open = smooth(0, 0.57, c.z);
        parachute->transform = {euler(float(0.055 * std::cos(1.9 * _clock)), 0, float(0.044 * sway))
                                    .scaled({float(std::max(0.01, open)), float(0.55 + 0.45 * open), float(std::max(0.01, open))}),
                                {}};
        turn(*_torso, {0.13f, 0, float(0.16 * sway)});
        for (int i = 0; i < 2; ++i) {
            const float s = i == 0 ? -1.0f : 1.0f;
            turn(*_upper[size_t(i)], {2.47f, 0, -0.26f * s});
            turn(*_forearm[size_t(i)], {0.77f, 0, 0});
            place(*_thigh[size_t(i)], {0.134f * s, 0.65f, 0}, {float(0.56 + 0.56 * s * sway), 0, 0.35f * s});
            turn(*_shin[size_t(i)], {-0.68f, 0, 0});
        }
    } else {
        transform.basis = rot_y(float(heading));
        // Gets the raw look, not the smoothed heading, so that quick turns reach the lag spring in
        // full.
        _wobble(c.look, recoil, dt);
        // A finite local_pitch takes precedence over the pitch from the wire; a non-finite one
        // selects c.pitch.
        const double angle = std::isfinite(local_pitch) ? local_pitch : c.pitch;
        if (rifle) {
            // The extra lean multiplies a basis that _wobble has just rebuilt, so it does not add
            // up over frames. It must come before aim_rifle, which inverts the torso transform.
            _torso->transform.basis = _torso->transform.basis * rot_x(float(-(0.09 + 0.045 * recoil)));
            aim_rifle(angle);
        } else {
            // The y-turn undoes the torso's own, so the device keeps pointing along the heading.
            device->transform = {euler(float(angle + 0.2 * recoil - 0.63 * lag.x), float(-torso_yaw), float(0.23 * lag.y)),
                                 {0.342f, float(0.296 + 0.047 * std::sin(phase) * stride), float(-0.49 + 0.09 * recoil)}};
            if (shown == 2) {
                const double l = quad::lower(c);
                device->transform.origin = {0.564f, float(0.47 - 0.12 * l), float(-0.305 + 0.124 * recoil)};
                // The roll kick changes side with the number of loaded tubes: +0.06 at 3, -0.06 at
                // 4.
                const float odd = (count % 2 == 1) ? 0.06f : -0.06f;
                device->transform.basis = device->transform.basis *
                                          euler(float(-0.44 * l), float(0.042 * recoil), float(0.25 * l + odd * recoil));
                _torso->transform.basis = _torso->transform.basis * rot_x(float(-0.113 * recoil));
                _helmet->transform.basis = _helmet->transform.basis * rot_x(float(0.145 * recoil));
                turn(*_upper[1], {float(1.37 - 0.27 * l), 0.06f, 0.65f});
                turn(*_forearm[1], {float(0.51 + 0.16 * recoil), 0, 0});
                turn(*_upper[0], {float(1.53 - 0.42 * l), -0.84f, 0.06f});
                turn(*_forearm[0], {float(0.33 + 0.8 * l), -0.21f, 0.48f});
            }
        }
    }
    flash->visible = pulse > 0;
    if (flash->visible) {
        // The flash shrinks with the remaining pulse and is smaller on the own figure: 0.048 left
        // gives about 0.74, or 0.46 when owned.
        const float k = float(std::max(0.01, pulse / 0.065) * (owned ? 0.62 : 1.0));
        flash->transform.basis = Basis::from_scale({k, k, k});
    }
}

// Advances the gait and a damped lag spring, then poses the torso, helmet, legs and arms from
// them. lag.x tips the body forward and back, lag.y sideways, and the helmet turns partly against
// both.
void Pilot::_wobble(double look, double kick, double dt) {
    const double turn_amount = clampd(wrap_pi(look - last_heading), -1.15, 1.15);
    last_heading = look;
    const double gait = smooth(0.2, 5.5, speed);
    // Compares the wanted gait with the old stride, so it must be read before stride is updated on
    // the next line.
    const double impulse = clampd((gait - stride) * 3.5, -1, 1);
    stride += (gait - stride) * (1 - std::exp(-9 * std::min(dt, 0.1)));
    phase = std::fmod(phase + dt * (3.7 + 10.5 * stride), TAU);
    const double swing = std::sin(phase) * stride, roll = std::cos(phase) * stride, bounce = std::fabs(roll);
    double frame = std::min(dt, 0.083);
    // The first term is a rate and is scaled by the frame time; the turn is already the angle
    // covered in this frame, so it is not.
    lag_rate += sim::Vec2{-21 * impulse * frame, 3.6 * turn_amount};
    const sim::Vec2 target{-0.19 * stride + 0.24 * kick - 0.53 * landing, 0.245 * swing + 0.032 * std::sin(3 * _clock)};
    // Steps of at most 1/90 s keep the stiff spring stable: a 1/60 s frame runs one of 1/90 and
    // one of 1/180. The 1e-9 limit stops rounding leftovers from adding a step. Damping is below
    // critical, so the body rocks past its target before settling.
    while (frame > 1e-9) {
        const double h = std::min(frame, 1.0 / 90.0);
        lag_rate += ((target - lag) * 204.0 - lag_rate * 13.0) * h;
        lag += lag_rate * h;
        frame -= h;
    }
    if (lag.length() > 0.69) lag = lag * (0.69 / lag.length());
    const double hips = 0.565 + 0.087 * bounce + 0.008 * std::sin(3.7 * _clock) - 0.137 * landing;
    // Must equal the y angle given to the torso just below, because drive() subtracts it to keep
    // the device on the heading.
    torso_yaw = 0.15 * roll;
    place(*_torso, {float(-0.084 * swing), float(hips), 0},
          {float(lag.x - 0.055), float(0.15 * roll), float(lag.y + 0.112 * roll)});
    place(*_helmet, {0, float(0.45 + 0.024 * bounce - 0.033 * landing), 0},
          {float(0.23 - 0.55 * lag.x - 0.13 * roll), float(0.28 * std::sin(2.1 * _clock) - 0.18 * roll),
           float(-0.58 * lag.y - 0.155 * swing)});
    _helmet->transform.basis = _helmet->transform.basis.scaled({0.96f, 0.96f, 0.96f});
    double across_r = 0;
    for (int i = 0; i < 2; ++i) {
        const double s = i == 0 ? -1 : 1;
        const double across = swing * s;
        if (i == 1) across_r = across;
        // Only one foot lifts at a time, and it does so while it swings forward, since roll is the
        // cosine to swing's sine.
        const double lift = 0.216 * std::max(0.0, roll * s);
        const double reach = 0.251 * across + 0.043 * s * stride;
        const double low = hips - 0.07 - lift;
        // Two-bone leg with equal 0.277 segments: half the knee angle is acos(distance / 0.554).
        // Standing, 0.495 / 0.554 gives 0.466 rad, so the thigh turns +0.466 and the shin -0.932.
        // The upper clamp keeps acos defined, the lower one limits the fold.
        const double bend = std::acos(clampd(std::hypot(low, reach) / 0.554, 0.14, 1));
        place(*_thigh[size_t(i)], {float(0.142 * s - 0.06 * swing), float(hips), 0},
              {float(std::atan2(reach, low) + bend), 0, float(s * (0.125 + 0.21 * lift))});
        turn(*_shin[size_t(i)], {float(-2 * bend), 0, 0});
    }
    const double across_l = -swing;
    // The left arm swings against the left leg. The right arm moves much less because it holds the
    // device.
    turn(*_upper[0], {float(0.27 - 1.11 * across_l), -0.24f, float(-0.54 - 0.52 * bounce - 0.82 * landing)});
    turn(*_forearm[0], {float(0.67 + 0.35 * roll), 0, 0});
    turn(*_upper[1], {float(1.0 + 0.28 * kick - 0.37 * across_r), 0.16f, float(0.38 + 0.19 * roll)});
    turn(*_forearm[1], {float(0.62 + 0.28 * swing), 0, 0});
    // A landing dip fades out linearly in about 0.26 s.
    landing = std::max(0.0, landing - 3.85 * dt);
}

void Pilot::aim_rifle(double angle) {
    if (!built()) return;
    // The rifle's pose in the figure's frame, expressed in the torso's frame.
    const Basis turn_x = rot_x(float(angle));
    // The figure's origin stands 0.06 above the floor, so that much is taken off the rifle height.
    // Recoil pushes the rifle back along its own turned axis.
    Vec3 origin{float(sim::paratrooper::SHOULDER), float(sim::paratrooper::RIFLE_Y - 0.06), 0};
    origin += turn_x * Vec3{0, 0, float(0.038 * recoil)};
    const Transform in_figure{turn_x, origin};
    const Transform torso = _torso->transform;
    // Undoing the torso transform keeps the rifle at exactly the given angle, however the body
    // leans or sways. The hands are placed afterwards because their targets come from this
    // transform.
    device->transform = torso.inverse() * in_figure;
    _grasp(1, device->transform.xform(drop_rifle::TRIGGER));
    _grasp(0, device->transform.xform(drop_rifle::FORE));
}

// Bends arm i so the hand reaches target, given in the torso's frame, and stretches both segments
// to fit exactly.
void Pilot::_grasp(int i, Vec3 target) {
    engine::MeshNode* upper = _upper[size_t(i)];
    engine::MeshNode* fore = _forearm[size_t(i)];
    const Vec3 start = upper->transform.origin;
    const Vec3 v = target - start;
    Vec3 bend{i == 1 ? 1.0f : -1.0f, -1.0f, 0.05f};
    const Vec3 vn = v.normalized();
    // Removes the part of the outward and downward hint that lies along the arm, so the elbow is
    // pushed out squarely to the shoulder-hand line.
    bend = (bend - vn * bend.dot(vn)).normalized();
    // The nearer the hand, the further the elbow sticks out: a reach of 0.4 gives sqrt(0.033) =
    // 0.18. Beyond about 0.53 the 0.003 floor takes over, which avoids a negative root and keeps a
    // slight bend.
    const Vec3 elbow = start + v * 0.49f + bend * float(std::sqrt(std::max(0.003, 0.073 - v.length_sq() / 4.0)));
    const Vec3 e1 = elbow - start, e2 = target - elbow;
    const Basis ub = shortest_arc({0, -1, 0}, e1.normalized());
    // Scaling y by length / 0.244 brings the forearm's fixed mount point onto the elbow: at a
    // reach of 0.4 the upper arm is 0.267 long and the factor 1.09.
    upper->transform.basis = ub * Basis::from_scale({1, e1.length() / 0.244f, 1});
    // The forearm hangs 0.244 below the shoulder in the upper arm's unstretched frame; in torso
    // space the elbow is where the stretched upper arm ends.
    const Basis fb_torso = shortest_arc({0, -1, 0}, e2.normalized()) * Basis::from_scale({1, e2.length() / 0.241f, 1});
    // The inverse includes the upper arm's stretch, so the forearm does not inherit it. The upper
    // basis must therefore be set first.
    fore->transform.basis = upper->transform.basis.inverse() * fb_torso;
}

}  // namespace figures
