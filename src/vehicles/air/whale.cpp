/*
 * Models a crowned cartoon whale in code and animates it. build() fills a Bake with lofted tubes,
 * balls and a mouth patch, coloured per vertex, and _model() caches the resulting mesh by part
 * name for all whales to share. _ready() hangs those meshes on a rig, with eyes, tail and flippers
 * as separate nodes so that they can move about their own origins. animate() must come after it
 * and derives the pose from absolute time; just joy and _last carry over between calls.
 */
#include "vehicles/air/whale.h"

#include <algorithm>
#include <cmath>

#include "mesh/blend.h"
#include "engine/gfx/material.h"
#include "engine/gfx/shader.h"

namespace air {
namespace {

using engine::Mesh;
using engine::MeshNode;
using engine::Transform;

constexpr float PI = 3.14159265358979f;

using Ring = std::array<float, 4>;  // along, centre height, half-width, half-height
using Tint = std::function<Color(Vec3 p, float u, float v)>;

using art::mix;
using art::smoothstep;

Basis turn_y(float a) { return Basis::rotation({0, 1, 0}, a); }

// v is the sine of the angle around the ring, -1 underneath and 1 on top. At p.z = 0 the band is
// -0.18, so the belly colour ends at -0.244, a pale stripe follows up to -0.18, and blue fades to
// sky above. The band drops to -0.34 towards the snout.
Color skin(Vec3 p, float, float v) {
    const float band = -0.18f - 0.16f * smoothstep(1.6f, 3.8f, p.z);
    if (v < band - 0.064f) return mix(Color::hex(0xc6f3ff), Whale::BELLY, smoothstep(-2, 2, p.z));
    if (v < band) return Whale::PALE;
    return mix(Whale::BLUE, Whale::SKY, smoothstep(-0.45f, 0.72f, v));
}

// Under sideways() the ring's x axis points up, so u below -0.25 is the underside of a flipper or
// fluke.
Color fin(Vec3, float u, float) {
    if (u < -0.25f) return Whale::PALE;
    return mix(Whale::BLUE, Whale::SKY, smoothstep(-0.18f, 0.85f, u));
}

Color gold(Vec3, float, float v) { return mix(Whale::SUN, Whale::LEMON, 0.32f + 0.19f * v); }

// Four growing arrays, finished into one surface per part.
struct Bake {
    std::vector<Vec3> positions, normals;
    std::vector<Color> colors;
    std::vector<int32_t> indices;

    void vertex(Vec3 p, Vec3 n, Color c) {
        positions.push_back(p);
        normals.push_back(n);
        colors.push_back(c);
    }
    // Joins the newest vertex to a grid of row length w.
    void join(int w) {
        // Vertices must arrive row by row, and the newest needs a neighbour before it and a row
        // behind it, hence the j >= 1 && k >= 1 tests of the callers. With w = 25, vertex 26 adds
        // the triangles 0, 25, 1 and 1, 25, 26.
        const int n = int(positions.size()) - 1;
        indices.insert(indices.end(), {n - w - 1, n - 1, n - w, n - w, n - 1, n});
    }

    // Skins a tube through elliptical rings. The normal is the cross product of the tangent around
    // the ring and the slope between the neighbouring rings, so it points outward only if the
    // rings run in rising "along" order and axes is a proper rotation. Each row has n + 1 vertices
    // because the seam is doubled. The ends are not capped. tint sees the point before place and
    // axes are applied.
    void loft(const std::vector<Ring>& rings, Vec3 place, const Basis& axes, const Tint& tint, int n = 24) {
        const int last = int(rings.size()) - 1;
        for (int j = 0; j <= last; ++j) {
            const Ring& r = rings[size_t(j)];
            const Ring& lo = rings[size_t(std::max(0, j - 1))];
            const Ring& hi = rings[size_t(std::min(last, j + 1))];
            const float d_along = hi[0] - lo[0], d_centre = hi[1] - lo[1], d_w = hi[2] - lo[2], d_h = hi[3] - lo[3];
            for (int k = 0; k <= n; ++k) {
                const float a = 2 * PI * float(k) / float(n), ca = std::cos(a), sa = std::sin(a);
                const Vec3 p{r[2] * ca, r[1] + r[3] * sa, r[0]};
                const Vec3 tangent{-r[2] * sa, r[3] * ca, 0};
                const Vec3 normal = tangent.cross({d_w * ca, d_centre + d_h * sa, d_along}).normalized();
                vertex(place + axes * p, (axes * normal).normalized(), tint(p, ca, sa));
                if (j >= 1 && k >= 1) join(n + 1);
            }
        }
    }

    // Ellipsoid with radii r. n must be even, or the last row stops short of the pole. Dividing
    // the unit vector by the radii gives the true normal of the stretched surface, so no radius
    // may be zero.
    void ball(Vec3 centre, Vec3 r, Color col, const Basis& axes = Basis{}, int n = 12) {
        for (int j = 0; j <= n / 2; ++j) {
            const float b = 2 * PI * float(j) / float(n) - PI / 2;
            for (int k = 0; k <= n; ++k) {
                const float a = 2 * PI * float(k) / float(n);
                const Vec3 u{std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), std::sin(b)};
                vertex(centre + axes * r.mul(u), (axes * Vec3{u.x / r.x, u.y / r.y, u.z / r.z}).normalized(), col);
                if (j >= 1 && k >= 1) join(n + 1);
            }
        }
    }

    void bead(Vec3 p, float radius, Color col) { ball(p, {radius, radius, radius}, col, Basis{}, 10); }

    // Empties the builder into a one-surface mesh and resets it, since moved-from vectors have no
    // specified content.
    std::shared_ptr<Mesh> finish(std::shared_ptr<engine::Material> material) {
        engine::Surface s;
        s.positions = std::move(positions);
        s.normals = std::move(normals);
        s.colors = std::move(colors);
        s.indices = std::move(indices);
        s.material = std::move(material);
        auto mesh = std::make_shared<Mesh>();
        mesh->add_surface(std::move(s));
        *this = Bake{};
        return mesh;
    }
};

// Finds the point of the snout at a given x and y, on the ellipsoid centred at (0, 0.04, 1.18)
// with half-axes 1.76, 1.59 and 2.82. face_point(0, 0.04) lies at z = 4. Outside the outline the
// root is clamped to 0 and z stays at 1.18.
Vec3 face_point(float x, float y) {
    const float e = 1 - (x / 1.76f) * (x / 1.76f) - ((y - 0.04f) / 1.59f) * ((y - 0.04f) / 1.59f);
    return {x, y, 1.18f + 2.82f * std::sqrt(std::max(0.0f, e))};
}

std::vector<Ring> body_rings() {
    std::vector<Ring> r = {{-2.41f, 0.15f, 0.252f, 0.25f},   {-2.22f, 0.144f, 0.452f, 0.408f},
                           {-1.87f, 0.076f, 0.646f, 0.591f},  {-1.452f, 0.026f, 0.841f, 0.811f},
                           {-0.96f, -0.018f, 1.094f, 1.027f}, {-0.48f, -0.019f, 1.338f, 1.239f},
                           {0.041f, 0.013f, 1.539f, 1.414f},  {0.563f, 0.029f, 1.682f, 1.539f}};
    // Continues the body as the ellipsoid that face_point() assumes; change both together or eyes,
    // cheeks and mouth leave the skin. The angle stops just short of pi / 2, leaving a last
    // half-width of about 0.001, because a ring of size zero has no tangent to build a normal
    // from.
    for (int j = 0; j <= 18; ++j) {
        const float a = float(j) * 1.5702f / 18;
        r.push_back({1.18f + 2.82f * std::sin(a), 0.04f, 1.76f * std::cos(a), 1.59f * std::cos(a)});
    }
    return r;
}

// Flippers and flukes lie flat and point sideways, outward on side s.
Basis sideways(float s) { return {{0, 1, 0}, {0, 0, s}, {s, 0, 0}}; }

// sideways() multiplies the centre height by s once more, so s cancels out and both flippers sweep
// back towards -z.
std::vector<Ring> flipper_rings(float s) {
    return {{-0.304f, 0.01f * s, 0.236f, 0.281f},  {-0.044f, -0.064f * s, 0.254f, 0.443f},
            {0.219f, -0.198f * s, 0.231f, 0.548f}, {0.541f, -0.387f * s, 0.19f, 0.534f},
            {0.822f, -0.612f * s, 0.155f, 0.432f}, {1.051f, -0.821f * s, 0.118f, 0.292f},
            {1.161f, -0.988f * s, 0.073f, 0.161f}, {1.223f, -1.059f * s, 0.006f, 0.016f}};
}

std::shared_ptr<engine::Material> skin_material() {
    // Created on first use and shared by the parts of all whales, so a change to it shows on every
    // one of them.
    static std::shared_ptr<engine::Material> m = [] {
        auto mat = engine::Material::lit();
        mat->roughness = 0.29f;
        mat->metallic = 0.06f;
        mat->use_vertex_color = true;
        mat->vertex_color_srgb = true;
        return mat;
    }();
    return m;
}

std::shared_ptr<engine::Material> soap_material() {
    // The shader works in view space, so the gleam stays at the upper left of a bubble wherever
    // the camera stands. Opacity is 0.36 where the surface faces the viewer, away from the gleam,
    // and reaches 1 at the rim.
    static std::shared_ptr<engine::Material> m = [] {
        auto mat = engine::Material::unlit();
        mat->blend = engine::Blend::Alpha;
        mat->receive_fog = false;
        mat->shader = engine::Shader::from_source(
            "",
            "uniform mat4 u_view;\n"
            "uniform vec3 u_camera_position;\n"
            "in vec3 v_world;\n"
            "in vec3 v_normal;\n"
            "out vec4 o_color;\n"
            "void main() {\n"
            "    vec3 n = normalize(mat3(u_view) * normalize(v_normal));\n"
            "    vec3 view = normalize(mat3(u_view) * (u_camera_position - v_world));\n"
            "    float rim = pow(1.0 - max(0.0, dot(view, n)), 1.35);\n"
            "    float gleam = 1.0 - smoothstep(0.127, 0.24, distance(n.xy, vec2(-0.31, 0.52)));\n"
            "    vec3 c = mix(vec3(0.084, 0.642, 1.0), vec3(0.87, 1.0, 1.0), 0.87 * rim + gleam);\n"
            "    o_color = vec4(c, min(1.0, 0.36 + 0.85 * rim + gleam));\n"
            "}\n");
        return mat;
    }();
    return m;
}

// Bakes one part by name, in the coordinates of the node that will carry it. An unknown name gives
// nullptr.
std::shared_ptr<Mesh> build(const std::string& part) {
    Bake m;
    if (part == "Whale") {
        const std::vector<Ring> body = body_rings();
        m.loft(body, {}, Basis{}, skin, 56);
        // The back fin: these axes turn "along" upward and ring height into z, so the negative
        // centres sweep it backwards. skin's belly colour therefore falls on the trailing edge.
        // The lowest ring is sunk into the body.
        m.loft({{0.813f, -0.643f, 0.171f, 0.411f},
                {1.152f, -0.651f, 0.179f, 0.49f},
                {1.385f, -0.804f, 0.118f, 0.304f},
                {1.554f, -1.006f, 0.071f, 0.145f},
                {1.59f, -1.087f, 0.017f, 0.036f}},
               {}, Basis{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, skin, 16);
        for (float s : {-1.0f, 1.0f}) {
            for (int j = 2; j <= 7; ++j) {
                const Ring& r = body[size_t(j)];
                const float phi = 0.46f + 0.152f * std::sin(1.66f * float(j));
                // A point on the ring's own ellipse, drawn slightly towards the origin so that the
                // spot sits partly in the skin.
                const Vec3 p = Vec3{s * r[2] * std::cos(phi), r[1] + r[3] * std::sin(phi), r[0]} * 0.991f;
                m.bead(p, 0.052f + 0.069f * std::fabs(std::sin(1.49f * float(j))), Whale::PALE);
            }
            m.ball(face_point(1.334f * s, -0.33f), {0.255f, 0.118f, 0.051f}, Whale::PINK, turn_y(0.759f * s), 18);
            for (int i = 0; i < 3; ++i)
                m.bead(face_point(s * (1.294f + 0.091f * float(i)), 0.638f + 0.091f * std::sin(2.47f * float(i))), 0.047f,
                       Whale::PALE);
            // Covers the mouth corner, where the patch below narrows to a sliver 0.005 high at x =
            // 0.711.
            m.bead(face_point(0.699f * s, -0.328f), 0.076f, Whale::INK);
        }
        for (int i = 0; i <= 24; ++i) {
            const float u = float(i - 12) / 12, x = 0.711f * u;
            const float top = -0.506f + 0.192f * u * u, bottom = -0.801f + 0.482f * u * u;
            for (int k = 0; k <= 6; ++k) {
                // k runs from the upper lip down, which gives join() the same winding as in loft()
                // and ball(); counting upward would turn the patch inside out.
                const float y = bottom + (top - bottom) * float(6 - k) / 6;
                const Vec3 p = face_point(x, y);
                const Vec3 d = p - Vec3{0, 0.04f, 1.18f};
                // The divisors are the squared half-axes of the snout ellipsoid, which makes this
                // its surface normal.
                const Vec3 n = Vec3{d.x / 3.098f, d.y / 2.528f, d.z / 7.952f}.normalized();
                // The tongue fills the lower rows in an arch: at u = 0 rows 4 to 6 are pink, at u
                // = 0.5 just 5 and 6.
                const bool tongue = k >= 4 && std::fabs(u) < 0.69f && float(6 - k) < 2.99f - 5 * u * u;
                // Lifted 0.03 off the skin so that the two surfaces do not fight for depth.
                m.vertex(p + n * 0.03f, n, tongue ? Whale::PINK : Whale::INK);
                if (i >= 1 && k >= 1) m.join(7);
            }
        }
        // The crown's tilt; rim, points and jewels take their directions from it, so they lean
        // together.
        const Basis c = Basis::rotation({0, 0, 1}, -0.13f) * Basis::rotation({1, 0, 0}, 0.111f);
        const Vec3 base{0.148f, 1.511f, 1.923f};
        m.loft({{-0.126f, 0, 0.414f, 0.414f},
                {0.012f, 0, 0.446f, 0.446f},
                {0.073f, 0, 0.471f, 0.471f},
                {0.141f, 0, 0.452f, 0.452f},
                {0.195f, 0, 0.451f, 0.451f}},
               base, Basis{c.x, -c.z, c.y}, gold, 30);
        for (int j = 0; j < 6; ++j) {
            const float th = 2 * PI * float(j) / 6;
            const Vec3 o = c * Vec3{std::sin(th), 0, std::cos(th)};
            // Ring height points inward here, so the negative centres bend the points outward, by
            // 0.118 at the tip, where the bead is placed with the same offset.
            const Basis frame{c * Vec3{std::cos(th), 0, -std::sin(th)}, -o, c.y};
            const Vec3 p = base + o * 0.382f;
            m.loft({{0.077f, 0, 0.247f, 0.073f},
                    {0.211f, -0.029f, 0.218f, 0.063f},
                    {0.31f, -0.064f, 0.131f, 0.061f},
                    {0.499f, -0.118f, 0.047f, 0.053f}},
                   p, frame, gold, 14);
            m.bead(p + c.y * 0.525f + o * 0.118f, 0.087f, Whale::LEMON);
            m.ball(p + c.y * 0.148f + o * 0.069f, {0.072f, 0.085f, 0.047f},
                   Color::hex(j % 2 == 0 ? 0xfb3666 : 0x22fff2), Basis{frame.x, c.y, o});
        }
    } else if (part == "Eyes") {
        for (float s : {-1.0f, 1.0f}) {
            const Basis axes = turn_y(0.775f * s);
            // The height is taken out again so that the eyes are centred on y = 0: animate()
            // blinks by scaling the node in y, and they would slide if modelled off-centre. The
            // node's origin supplies the height.
            const Vec3 c = face_point(0.986f * s, 0.17f) - Vec3{0, 0.17f, 0};
            m.ball(c, {0.391f, 0.427f, 0.146f}, Whale::BELLY, axes, 24);
            const Vec3 ci = c + axes * Vec3{-0.033f * s, 0.023f, 0.104f};
            // Each layer reaches further forward than the last to show through it: white 0.146,
            // iris 0.259, pupil 0.291 along the eye's axis.
            m.ball(ci, {0.319f, 0.357f, 0.155f}, Color::hex(0x18569b), axes, 22);
            m.ball(ci + axes * Vec3{0, 0.029f, 0.044f}, {0.294f, 0.31f, 0.143f}, Whale::INK, axes, 20);
            // The highlights are not mirrored by s, so both eyes seem lit from the same side.
            m.bead(ci + axes * Vec3{-0.109f, 0.171f, 0.159f}, 0.092f, Color::hex(0xffffff));
            m.bead(ci + axes * Vec3{0.127f, -0.078f, 0.172f}, 0.045f, Color::hex(0xffffff));
        }
    } else if (part == "Tail") {
        m.loft({{-1.516f, 0.298f, 0.117f, 0.093f},
                {-1.198f, 0.226f, 0.33f, 0.187f},
                {-0.854f, 0.164f, 0.342f, 0.26f},
                {-0.628f, 0.102f, 0.321f, 0.304f},
                {-0.347f, 0.04f, 0.353f, 0.344f},
                {0.02f, -0.016f, 0.461f, 0.436f},
                {0.287f, -0.069f, 0.543f, 0.488f}},
               {}, Basis{}, skin, 24);
        // The flukes start at -0.036, slightly across the middle, so the two halves overlap
        // without a gap.
        for (float s : {-1.0f, 1.0f})
            m.loft({{-0.036f, -1.03f * s, 0.124f, 0.295f},
                    {0.236f, -1.161f * s, 0.172f, 0.448f},
                    {0.509f, -1.244f * s, 0.195f, 0.481f},
                    {0.867f, -1.371f * s, 0.164f, 0.416f},
                    {1.188f, -1.518f * s, 0.103f, 0.322f},
                    {1.466f, -1.732f * s, 0.066f, 0.152f},
                    {1.537f, -1.856f * s, 0.005f, 0.016f}},
                   {0, 0.237f, 0}, sideways(s), fin, 24);
    } else if (part == "Left" || part == "Right") {
        const float s = part == "Left" ? -1.0f : 1.0f;
        m.loft(flipper_rings(s), {}, sideways(s), fin, 24);
    } else if (part == "Fountain") {
        // A unit ball, because animate() uses the instance scale directly as the drop's radius.
        m.ball({}, {1, 1, 1}, Color::hex(0xffffff), Basis{}, 14);
        return m.finish(soap_material());
    } else {
        return nullptr;
    }
    return m.finish(skin_material());
}

}  // namespace

// Bakes a part on first request. The returned reference stays valid when other parts are added,
// since std::map does not move its elements. A null result is not remembered as done and is built
// again next time.
const std::shared_ptr<Mesh>& Whale::_model(const std::string& part) {
    static std::map<std::string, std::shared_ptr<Mesh>> models;
    auto& slot = models[part];
    if (!slot) slot = build(part);
    return slot;
}

Whale::Whale(std::string name) : engine::Node(std::move(name)) {}

void Whale::_ready() {
    // Guards against a second rig if the node becomes ready again.
    if (rig) return;
    rig = add<engine::Node>("Rig");
    rig->add<MeshNode>("Whale", _model("Whale"));
    eyes = rig->add<MeshNode>("Eyes", _model("Eyes"));
    eyes->transform.origin = {0, EYES_Y, 0};
    tail = rig->add<MeshNode>("Tail", _model("Tail"));
    tail->transform.origin = REAR;
    flippers[0] = rig->add<MeshNode>("Left", _model("Left"));
    flippers[0]->transform.origin = {-1.426f, -0.246f, 1.012f};
    flippers[1] = rig->add<MeshNode>("Right", _model("Right"));
    flippers[1]->transform.origin = {1.426f, -0.246f, 1.012f};
    auto drops = std::make_shared<engine::MultiMesh>();
    drops->mesh = _model("Fountain");
    drops->set_instance_count(DROPS);
    fountain = rig->add<engine::MultiMeshNode>("Fountain", drops);
    fountain->material_override = soap_material();
    // Fixed bounds for the moving drops. They spread at most 1.783 sideways and rise at most 2.709
    // above SPRAY, so larger numbers in animate() may need a larger box.
    fountain->custom_aabb.expand(Vec3{-3, 0, -2});
    fountain->custom_aabb.expand(Vec3{3, 6, 4});
    animate(0, false);
}

void Whale::animate(double time, bool excited) {
    if (!rig) return;
    // Limits the step to 0 to 0.1 s, so a pause or a clock set back cannot make joy jump.
    const float dt = float(std::clamp(time - _last, 0.0, 0.1));
    _last = time;
    // Excitement builds up in 0.2 s and fades in about 0.67 s. It scales the extra motions below,
    // so they blend in rather than switch.
    joy = excited ? std::min(1.0f, joy + 5.0f * dt) : std::max(0.0f, joy - 1.5f * dt);
    const float t = float(time);

    rig->transform.origin = {0, 0.092f * std::sin(1.71f * t) + joy * (0.154f + 0.087f * std::sin(6.1f * t)), 0};
    rig->transform.basis =
        Basis::rotation({0, 0, 1}, 0.034f * std::sin(1.4f * t) + 0.117f * joy * std::sin(5.6f * t));
    tail->transform.basis =
        Basis::rotation({1, 0, 0}, 0.104f + 0.264f * std::sin(2.73f * t) + 0.276f * joy * std::sin(7.86f * t));

    // One blink per 4.93 s, lowest at m = 2.47 and fully open again 0.139 s to either side. fmod
    // keeps the sign of a negative time, hence the correction. The lids stop at 0.063, so the
    // scale never becomes zero.
    float m = std::fmod(t + 1.61f, 4.93f);
    if (m < 0) m += 4.93f;
    const float open = 0.063f + (1 - 0.063f) * smoothstep(0.012f, 0.139f, std::fabs(m - 2.47f));
    eyes->transform.basis = Basis::from_scale({1, open, 1});

    for (int j = 0; j < 2; ++j) {
        const float s = j == 0 ? -1.0f : 1.0f;
        // The outer s mirrors the stroke; the one inside the sine sets the flippers 0.32 rad
        // apart, so they do not beat in perfect unison.
        const float roll =
            s * (-0.187f + 0.279f * std::sin(2.31f * t + 0.16f * s) + joy * (0.34f + 0.354f * std::sin(7.1f * t)));
        const float pitch = -0.187f + 0.171f * std::cos(2.31f * t);
        flippers[size_t(j)]->transform.basis =
            Basis::rotation({1, 0, 0}, pitch) * Basis::rotation({0, 0, 1}, roll);
    }

    engine::MultiMesh& drops = *fountain->multimesh;
    drops.set_visible_count(joy > 0.1f ? DROPS : 10);
    // Hidden drops are placed too, so they are already on their paths when joy brings them into
    // view.
    for (int i = 0; i < DROPS; ++i) {
        // Kept in double so that the fraction stays fine after a long run. Steps of 0.618034
        // scatter the starting phases: 0, 0.618, 0.236 and so on.
        const double phase = time * (0.673 + 0.027 * (i % 5)) + 0.618034 * i;
        const float q = float(phase - std::floor(phase));
        const float a = 2.39996f * float(i) + 0.48f * t;
        const float spread = q * (0.591f + 0.273f * float(i % 3) + 0.646f * joy);
        // A parabola that peaks at q = 0.595 and has come down to 0.54 by the end of the cycle, so
        // drops vanish while falling.
        const float rise = 1 - (1 - 1.68f * q) * (1 - 1.68f * q);
        const Vec3 p = SPRAY + Vec3{spread * std::cos(a), rise * (1.19f + joy + 0.173f * float(i % 4)), spread * std::sin(a)};
        // Drops grow in at the start and shrink away at the end, which hides the jump back to the
        // spout. The floor keeps the basis invertible.
        const float r = std::max(0.001f, (0.078f + 0.036f * float(i % 4)) * (1 + 0.19f * joy) * smoothstep(0, 0.113f, q) *
                                             (1 - smoothstep(0.779f, 1, q)));
        drops.set_transform(i, {Basis::from_scale({r, r, r}), p});
    }
}

}  // namespace air
