/*
 * Builds the cottage's meshes from simple solids once per side and poses them as a site that
 * rises, stands whole or flies apart. setup mounts the shared meshes; sync_state then records the
 * target and either shows the whole mesh or turns on the frame callback that runs step. step eases
 * _fraction toward _target, derives the parts' poses from it, and unhooks itself once a built
 * cottage is complete. While _collapse is zero or more, _collapse_pose places the parts from the
 * time since the loss instead; -1 means no collapse is running.
 */
#include "town/house.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "mesh/blend.h"
#include "engine/gfx/mesh_node.h"

namespace art {

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float G = 19.5f;  // m/s^2, the collapse's gravity

Basis about_x(float a) { return Basis::rotation({1, 0, 0}, a); }
Basis about_y(float a) { return Basis::rotation({0, 1, 0}, a); }
Basis about_z(float a) { return Basis::rotation({0, 0, 1}, a); }

Color lighten(Color c, float k) { return mix(c, Color{1, 1, 1, c.a}, k); }
Color darken(Color c, float k) { return {c.r * (1 - k), c.g * (1 - k), c.b * (1 - k), c.a}; }

// A window facing along f (unit, horizontal) with its up u, centred at c.
void window(Shapes& s, Vec3 c, Vec3 f, Vec3 u = {0, 1, 0}) {
    // Up crossed with the facing gives a right-handed frame whose z points out of the wall, so the
    // same sizes serve every side. For f = +z the first axis is +x.
    const Basis axes{u.cross(f), u, f};
    s.box(c, {0.93f, 0.98f, 0.14f}, House::CREAM, axes);
    // Each layer's front lies further out than the one behind it: 0.07 for the frame, 0.0875 for
    // the glass, 0.1125 for the tint and 0.14 for the bars. Equal depths would flicker.
    s.box(c + f * 0.07f, {0.81f, 0.87f, 0.035f}, House::GLASS, axes);
    s.box(c + f * 0.095f + u * 0.23f, {0.8f, 0.39f, 0.035f}, House::SKY, axes);
    s.box(c + f * 0.12f, {0.06f, 0.94f, 0.04f}, House::CREAM, axes);
    s.box(c + f * 0.12f, {0.9f, 0.06f, 0.04f}, House::CREAM, axes);
    s.box(c + f * 0.05f - u * 0.47f, {1.08f, 0.12f, 0.26f}, House::CREAM, axes);
}

// A disc facing along +z or -z.
Basis facing(float sign) { return sign > 0 ? Basis{} : about_y(PI); }

void side_wall(Shapes& s, float sx, Color wall) {
    s.box({sx * 1.53f, 1.48f, 0}, {0.18f, 2.0f, 2.88f}, wall);
    for (float z : {-0.65f, 0.65f}) window(s, {sx * 1.64f, 1.54f, z}, {sx, 0, 0});
}

void end_wall(Shapes& s, float sz, Color wall) {
    s.box({0, 1.48f, sz * 1.44f}, {3.22f, 2.0f, 0.18f}, wall);
    for (float x : {-1.55f, 1.55f}) s.box({x, 1.48f, sz * 1.44f}, {0.22f, 2.0f, 0.25f}, House::CREAM);
}

void roof_side(Shapes& s, float sx, Vec3 home, Color tile) {
    // The sign makes both slopes fall outward. On the +x side the slab's inner edge, 1.11 from its
    // centre, lands near x = -0.05, y = 3.6, which is the height of the ridge box.
    const Basis tilt = about_z(-sx * 0.57f);
    s.box(home, {2.22f, 0.22f, 3.64f}, tile, tilt);
    for (float z : {-1.8f, 1.8f}) s.box(home + Vec3{0, 0, z}, {2.26f, 0.26f, 0.13f}, lighten(tile, 0.12f), tilt);
    // The offsets -0.765, -0.255, 0.255 and 0.765 are turned by the tilt before being added, so
    // the ribs stay on the slab's surface.
    for (int j = 0; j < 4; ++j)
        s.box(home + tilt * Vec3{(float(j) - 1.5f) * 0.51f, 0.12f, 0}, {0.09f, 0.09f, 3.59f}, darken(tile, 0.11f), tilt);
}

House::Assets build(int side) {
    const Color tile = side > 0 ? House::RED : Color::hex(0x2261cc);
    const Color wall = side > 0 ? Color::hex(0x44cda4) : Color::hex(0xffad3a);
    House::Assets a;
    Shapes whole;
    std::array<Shapes, House::PARTS> p;
    // Rest position of each part, indexed like p and in building order, as step reveals the parts
    // by index. Changing the order changes what rises first.
    const Vec3 homes[House::PARTS] = {{0, 0.35f, 0},    {-1.53f, 1.48f, 0}, {0, 1.48f, -1.44f},
                                      {1.53f, 1.48f, 0}, {0, 1.48f, 1.44f}, {0, 2.71f, 0},
                                      {-0.88f, 3.0f, 0}, {0.88f, 3.0f, 0},  {0.41f, 3.6f, -0.46f}};
    // 0: floor.
    p[0].box({0, 0.28f, 0}, {3.46f, 0.25f, 3.18f}, Color::hex(0xd3e8ee));
    p[0].box({0, 0.42f, 0}, {3.39f, 0.12f, 3.14f}, House::CREAM);
    p[0].box({-0.69f, 0.33f, 1.66f}, {1.1f, 0.28f, 0.47f}, House::CREAM);
    // 1, 3: the side walls; 2: the back wall.
    side_wall(p[1], -1, wall);
    side_wall(p[3], 1, wall);
    end_wall(p[2], -1, wall);
    for (float x : {0.68f, -0.68f}) window(p[2], {x, 1.54f, -1.55f}, {0, 0, -1});
    // 4: the front wall with the door.
    end_wall(p[4], 1, wall);
    window(p[4], {0.68f, 1.54f, 1.55f}, {0, 0, 1});
    p[4].box({-0.68f, 1.31f, 1.56f}, {1.05f, 1.76f, 0.14f}, House::CREAM);
    p[4].box({-0.68f, 1.26f, 1.64f}, {0.88f, 1.6f, 0.09f}, darken(tile, 0.21f));
    p[4].disc({-0.68f, 1.71f, 1.7f}, 0.23f, 0.09f, House::CREAM);
    p[4].disc({-0.68f, 1.71f, 1.75f}, 0.17f, 0.04f, House::SKY);
    p[4].disc({-0.41f, 1.23f, 1.71f}, 0.073f, 0.1f, House::GOLD);
    // Seven slats at a pitch of 0.184 run from -1.234 to -0.13, centred over the door at -0.68;
    // the extra 0.001 in width closes the gaps between them.
    for (int j = 0; j < 7; ++j)
        p[4].box({-1.234f + 0.184f * float(j), 2.2f, 1.77f}, {0.185f, 0.14f, 0.59f}, j % 2 ? House::CREAM : tile,
                 about_x(0.23f));
    // 5: ceiling and gables.
    p[5].box({0, 2.465f, 0}, {3.51f, 0.18f, 3.25f}, House::CREAM);
    for (float sz : {-1.0f, 1.0f}) {
        const float z = sz * 1.53f;
        // The corner order is reversed at the back so that each triangle's front faces away from
        // the house.
        if (sz > 0)
            p[5].tri({-1.63f, 2.5f, z}, {1.63f, 2.5f, z}, {0, 3.55f, z}, wall);
        else
            p[5].tri({-1.63f, 2.5f, z}, {0, 3.55f, z}, {1.63f, 2.5f, z}, wall);
        p[5].disc({0, 2.91f, sz * 1.54f}, 0.32f, 0.12f, House::CREAM, 12, facing(sz));
        p[5].disc({0, 2.91f, sz * 1.54f}, 0.24f, 0.16f, House::GLASS, 12, facing(sz));
    }
    // 6, 7: the roof slopes; 8: ridge and chimney.
    roof_side(p[6], -1, homes[6], tile);
    roof_side(p[7], 1, homes[7], tile);
    p[8].box({0, 3.6f, 0}, {0.3f, 0.24f, 3.76f}, lighten(tile, 0.12f));
    p[8].box({0.82f, 3.45f, -0.73f}, {0.48f, 1.15f, 0.52f}, House::CREAM);
    p[8].box({0.82f, 4.01f, -0.73f}, {0.64f, 0.2f, 0.68f}, tile);
    p[8].box({0.82f, 4.11f, -0.73f}, {0.34f, 0.03f, 0.34f}, House::NAVY);
    for (int i = 0; i < House::PARTS; ++i) {
        whole.merge(p[size_t(i)]);
        // The same point goes to finish and is kept beside the mesh, because setup and step place
        // the part's node there. The two must stay equal or the assembled parts would not match
        // the whole mesh.
        a.parts[size_t(i)] = {p[size_t(i)].finish(homes[i]), homes[i]};
    }
    a.whole = whole.finish();

    Shapes pad;
    pad.box({0, 0.06f, 0}, {3.86f, 0.14f, 4.68f}, House::NAVY);
    for (float s : {-1.0f, 1.0f}) {
        pad.box({s * 1.81f, 0.144f, 0}, {0.18f, 0.04f, 4.64f}, House::GOLD);
        pad.box({0, 0.144f, s * 2.21f}, {3.54f, 0.04f, 0.18f}, House::TEAL);
        for (int i = 0; i < 9; ++i)
            pad.box({float(i - 4) * 0.38f, 0.144f, s * 1.93f}, {0.2f, 0.05f, 0.37f}, House::GOLD, about_y(0.49f));
    }
    // Turns a disc's z axis to point straight up, so discs lie flat on the pad.
    const Basis flat = about_x(-PI / 2);
    for (float x : {-1.75f, 1.75f})
        for (float z : {-2.15f, 2.15f}) {
            pad.box({x, 0.15f, z}, {0.4f, 0.13f, 0.4f}, House::NAVY);
            pad.disc({x, 0.45f, z}, 0.172f, 0.47f, House::RED, 8, flat, 0.057f);
            pad.disc({x, 0.51f, z}, 0.114f, 0.11f, House::CREAM, 8, flat, 0.087f);
        }
    // These centre markings top out at 0.195, inside the floor slab that spans 0.155 to 0.405, so
    // they show only until the floor is in place.
    pad.disc({0, 0.144f, 0}, 1.35f, 0.025f, House::TEAL, 24, flat);
    pad.disc({0, 0.162f, 0}, 1.18f, 0.022f, House::NAVY, 24, flat);
    pad.box({0, 0.18f, 0}, {1.65f, 0.03f, 0.4f}, House::CREAM);
    pad.box({0, 0.18f, 0}, {0.4f, 0.03f, 1.65f}, House::CREAM);
    a.pad = pad.finish();

    Shapes sign;
    sign.disc({}, 0.86f, 0.2f, House::GOLD, 8);
    sign.disc({}, 0.93f, 0.18f, House::NAVY, 8);
    sign.box({0, -0.78f, 0}, {0.65f, 0.65f, 0.14f}, House::GOLD, about_z(PI / 4));
    // The basis turns the centres as well as the boxes, so the tool tilts as one piece about the
    // sign's origin.
    const Basis hammer = about_z(-0.63f);
    sign.box(hammer * Vec3{0, -0.1f, 0}, {0.2f, 0.98f, 0.25f}, House::NAVY, hammer);
    sign.box(hammer * Vec3{0, 0.32f, 0}, {0.92f, 0.35f, 0.29f}, House::NAVY, hammer);
    sign.box(hammer * Vec3{-0.4f, 0.32f, 0}, {0.22f, 0.44f, 0.31f}, House::NAVY, hammer);
    sign.box(hammer * Vec3{0, -0.42f, 0}, {0.22f, 0.32f, 0.27f}, House::TEAL, hammer);
    a.sign = sign.finish();
    return a;
}

}  // namespace

// Entries are added but never removed, and a std::map keeps its elements in place, so a returned
// reference stays valid when the other side is built later.
const House::Assets& House::assets(int side) {
    static std::map<int, Assets> cache;
    const int key = side < 0 ? -1 : 1;
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, build(key)).first;
    return it->second;
}

void House::setup(int side) {
    // A second call does nothing, even with another side: the meshes already mounted stay.
    if (_intact) return;
    _side = side < 0 ? -1 : 1;
    const Assets& a = assets(_side);
    _pad = Shapes::mount(*this, a.pad, "WorkZone", 150);
    _intact = Shapes::mount(*this, a.whole, "Cottage", 150);
    _sign = Shapes::mount(*this, a.sign, "BuildMarker", 125);
    _sign->visible = false;
    for (int i = 0; i < PARTS; ++i) {
        _parts[size_t(i)] = Shapes::mount(*this, a.parts[size_t(i)].first, "Part" + std::to_string(i), 130);
        _parts[size_t(i)]->visible = false;
        _homes[size_t(i)] = a.parts[size_t(i)].second;
        _parts[size_t(i)]->transform = engine::Transform::at(_homes[size_t(i)]);
    }
    _animate(false);
}

void House::_animate(bool on) {
    if (on)
        on_frame = [](engine::Node& self, double dt) { static_cast<House&>(self).step(dt); };
    else
        on_frame = nullptr;
}

void House::_show_whole() {
    if (_intact) _intact->visible = true;
    if (_sign) _sign->visible = false;
    for (engine::MeshNode* p : _parts)
        if (p) p->visible = false;
    _animate(false);
}

void House::sync_state(bool built, float progress) {
    // std::clamp would let a NaN through, and it would then stick in _fraction for good.
    if (!std::isfinite(progress)) progress = 0.0f;
    _target = built ? 1.0f : std::clamp(progress, 0.0f, 1.0f);
    // The first state is adopted without animation, so a cottage that is already built or half
    // built when it appears does not rise from the ground.
    if (!_started) {
        _started = true;
        _fraction = _target;
    } else if (_built && !built) {
        // Only the change from built to unbuilt starts a collapse. _fraction drops to zero so that
        // the site starts again from nothing afterwards.
        _collapse = 0.0;
        _fraction = 0.0f;
    }
    _built = built;
    if (built && _fraction >= 1.0f) {
        _show_whole();
    } else {
        if (_intact) _intact->visible = false;
        _animate(true);
        // Poses the parts at once, without advancing time, so the hidden whole mesh leaves no
        // empty frame.
        step(0.0);
    }
}

void House::step(double dt) {
    if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
    _clock += dt;
    if (_collapse >= 0.0) {
        _collapse += dt;
        // New progress above 0.01, or being built again, cuts the collapse short, and the parts go
        // straight to their rising poses.
        if (_collapse < CHUNK_TIME && _target <= 0.01f) {
            _collapse_pose(float(_collapse));
            return;
        }
        _collapse = -1.0;
    }
    // Progress is followed at no more than 2.1 per second, so a jump from 0 to 1 takes about 0.48
    // s.
    const float reach = 2.1f * float(dt);
    _fraction += std::clamp(_target - _fraction, -reach, reach);
    if (_built && _fraction >= 1.0f) {
        _show_whole();
        return;
    }
    if (_intact) _intact->visible = false;
    const float clock = float(_clock);
    if (_sign) {
        _sign->visible = !_built;
        const float turn = -0.25f * float(_side) + 0.22f * std::sin(2.5f * clock);
        _sign->transform = {Basis::rotation({0, 1, 0}, turn),
                            {0, 1.58f + 3.48f * _fraction + 0.11f * std::sin(3.6f * clock), 0}};
    }
    for (int i = 0; i < PARTS; ++i) {
        engine::MeshNode* p = _parts[size_t(i)];
        if (!p) continue;
        // Each part takes a tenth of the progress, and the last is done at 0.9. At 0.35, parts 0
        // to 2 are complete, part 3 is at k = 0.5 and the rest are hidden.
        const float k = std::clamp(10.0f * _fraction - float(i), 0.0f, 1.0f);
        p->visible = k > 0.001f;
        // Cubic ease-out: k = 0.5 already gives a scale of 0.875. The part comes down from 0.75
        // above its home and dips slightly below it on the way, with both offsets gone at k = 1.
        const float s = 1.0f - (1.0f - k) * (1.0f - k) * (1.0f - k);
        const Vec3 at = _homes[size_t(i)] + Vec3{0, 0.75f * (1 - k) - 0.09f * std::sin(PI * k), 0};
        p->transform = {Basis::from_scale({s, s, s}), at};
    }
}

// Every pose is computed afresh from t, with directions and speeds taken from the part's index and
// side, so nothing accumulates between frames and a collapse looks the same each time.
void House::_collapse_pose(float t) {
    if (_intact) _intact->visible = false;
    if (_sign) {
        _sign->visible = t > 0.42f;
        _sign->transform = {Basis{}, {0, 1.58f + 0.11f * std::sin(3.6f * float(_clock)), 0}};
    }
    for (int i = 0; i < PARTS; ++i) {
        engine::MeshNode* p = _parts[size_t(i)];
        if (!p) continue;
        const Vec3 h = _homes[size_t(i)];
        const float a = 2.4f * float(i) + 0.52f * float(_side);
        const Vec3 drift = Vec3{std::sin(a), 0, std::cos(a) - 0.7f} * (1.1f + 0.4f * float(i % 4));
        // The remainder scatters launch speeds between 2.7 and 5.88 without following the building
        // order.
        const float v = 2.7f + 0.53f * float((5 * i) % 7);
        // The time at which the part's origin reaches y = 0, the later root of h.y + v*t -
        // G*t*t/2. Part 0, with h.y = 0.35 and v = 2.7, lands after about 0.37 s.
        const float T = (v + std::sqrt(v * v + 2 * G * h.y)) / G;
        // Shrinks to 35% by 0.57 s and to nothing at 1.42 s, which matches CHUNK_TIME, so no part
        // is cut off in view when the collapse ends.
        const float size = (1 - 0.65f * smoothstep(0, 0.57f, t)) * (1 - smoothstep(0.78f, 1.42f, t));
        p->visible = size > 0.007f;
        if (!p->visible) continue;
        float y = h.y + v * t - G * t * t / 2;
        if (t > T) {
            const float u = t - T;
            // One bounce at 0.32 of the landing speed G*T - v; the clamp then holds the part on
            // the ground.
            y = std::max(0.0f, 0.32f * (G * T - v) * u - G * u * u / 2);
        }
        // Sliding stops 0.22 s after landing and spinning 0.25 s after, so the parts come to rest.
        const Vec3 across = drift * std::min(t, T + 0.22f);
        // The origin is inside the part, so it is lifted with its current size to keep it from
        // sinking halfway into the ground.
        const Vec3 at{h.x + across.x, y + 0.54f * size * smoothstep(0, T, t), h.z + across.z};
        const float spin = std::min(t, T + 0.25f);
        const Basis turn = Basis::rotation({1, 0, 0}, 4.7f * spin) * Basis::rotation({0, 1, 0}, 1.8f * std::sin(a) * spin) *
                           Basis::rotation({0, 0, 1}, 4.2f * std::cos(a) * spin);
        p->transform = {turn.scaled({size, size, size}), at};
    }
}

}  // namespace art
