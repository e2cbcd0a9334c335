/*
 * Lays out and draws the fittings of a looped road. build runs the virtual steps in order: they
 * add quads to three shared builders or add child nodes, and the builders then become one mesh
 * node apiece. Pads and stars are placed through frame, so length and frames have to be filled
 * before _pads runs. Afterwards frame and surface_height answer from the stored lists, and animate
 * sets stars and balloons from absolute time, so it can be called at irregular intervals.
 */
#include "track.h"

#include <algorithm>
#include <cmath>

#include "toys.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double TAU = 2.0 * PI;

// d wrapped into [0, length); 0 for a length or distance that cannot be wrapped.
double wrap(double d, double length) {
    if (!(length > 0.0) || !std::isfinite(d)) return 0.0;
    double w = std::fmod(d, length);
    if (w < 0.0) w += length;
    // fmod keeps the sign of d, so wrap(-3, 100) goes from -3 to 97 above. Adding length to a tiny
    // negative remainder can round to length itself, which lies outside the range.
    return w >= length ? 0.0 : w;
}

uint32_t pack(engine::Color c) {
    auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(c.r) << 24 | byte(c.g) << 16 | byte(c.b) << 8 | byte(c.a);
}

}  // namespace

Track::Track(std::string name) : engine::Node(std::move(name)) {}

void Track::build(int which, std::shared_ptr<scenery::Props> library) {
    if (_built) return;  // the nodes, pads and stars others hold pointers into stay as they are
    _built = true;
    theme = which;
    props = std::move(library);
    rng.seed(uint64_t(8430 + which));
    accent = engine::Color::hex(0xee364c);
    road_mesh.clear();
    grass_mesh.clear();
    stone_mesh.clear();
    _bake();
    _road();
    _pads();
    _world();
    // Whatever writes into the builders has to run before these calls, which empty them.
    _attach(road_mesh, true);
    _attach(grass_mesh, false);
    _attach(stone_mesh, true);
    // The joined surfaces cull as one, so their joined draw stays put while the camera moves
    // (rebuilt only when one is shown or hidden) instead of being built again as each leaves
    // or enters the view.
    engine::Aabb all;
    std::vector<engine::MeshNode*> joined;
    for (const auto& child : children()) {
        if (child->kind() != engine::Node::Kind::mesh) continue;
        auto* node = static_cast<engine::MeshNode*>(child.get());
        if (node->material_override || !node->mesh || node->mesh->surface_count() != 1 ||
            node->mesh->material(0) != _surface_material)
            continue;
        // Gathered in the track's space over all such nodes first, since a node's custom box can
        // be set only once the whole is known; it is then turned back into that node's own space.
        all.expand(node->mesh->aabb().transformed(node->transform));
        joined.push_back(node);
    }
    for (engine::MeshNode* node : joined) node->custom_aabb = all.transformed(node->transform.inverse());
}

// A turn by h about +y puts the z axis at (sin h, 0, cos h), so atan2 gives h back.
float Track::_heading(const engine::Transform& t) { return std::atan2(t.basis.z.x, t.basis.z.z); }

// Only heading and origin are blended; a tilt or scale in either frame is lost. From 170 to -170
// degrees the raw difference is -340, which remainder turns into 20, so halfway is 180.
engine::Transform Track::_between(const engine::Transform& a, const engine::Transform& b, float f) {
    const float ha = _heading(a);
    float delta = _heading(b) - ha;
    delta = float(std::remainder(double(delta), TAU));  // the shorter arc
    engine::Transform t;
    t.basis = engine::Basis::rotation({0, 1, 0}, ha + delta * f);
    t.origin = a.origin + (b.origin - a.origin) * f;
    return t;
}

engine::Transform Track::frame(double d) const {
    if (frames.size() != size_t(N) || !(length > 0.0)) return {};
    // With length 1200 each step is 2 m, so d = 1201 wraps to 1 and t = 0.5: halfway between
    // frames 0 and 1. After the last frame comes frame 0 again, which closes the loop.
    const double t = wrap(d, length) / length * N;
    const double base = std::floor(t);
    const int i = std::clamp(int(base), 0, N - 1);
    return _between(frames[size_t(i)], frames[size_t((i + 1) % N)], float(t - base));
}

double Track::surface_height(double d, double lane) const {
    if (!std::isfinite(d) || !std::isfinite(lane)) return 0.0;
    const double w = wrap(d, length);
    // Both bounds inclusive, compared exactly as the room compares them, so the two agree to the last bit.
    for (const Pad& p : pads) {
        // A plain difference works while no pad crosses the seam: centres lie between 0.0725 and
        // 0.9475 of the length, so a loop over about 73 m keeps them clear of it.
        if (std::fabs(w - p.d) <= PAD_HALF_LENGTH && std::fabs(lane - p.x) <= PAD_HALF_WIDTH) {
            const double end = p.jump ? JUMP_END : BOOST_END;
            // Rises from 0 at the pad's near edge to 1 at its far edge; at the centre of a jump
            // pad f is 0.5 and the height 0.5625.
            const double f = std::clamp((w - p.d + PAD_HALF_LENGTH) / (2.0 * PAD_HALF_LENGTH), 0.0, 1.0);
            return PAD_BASE + (end - PAD_BASE) * f;
        }
    }
    return 0.0;
}

void Track::animate(double time) {
    if (!std::isfinite(time)) return;
    for (size_t i = 0; i < stars.size(); ++i) {
        Star& s = stars[i];
        if (s.taken || !s.obj) continue;
        const float heading = float(1.32 * time + 0.46 * double(i));
        // The basis is replaced below, so the star's size is read back from it first and put in
        // again.
        const float scale = s.obj->transform.basis.x.length();
        s.obj->transform.basis = engine::Basis::rotation({0, 1, 0}, heading).scaled({scale, scale, scale});
        s.obj->transform.origin.y = float(s.y + 0.14 * std::sin(3.1 * time + double(i)));
    }
    for (size_t i = 0; i < balloons.size(); ++i) {
        auto& [node, rest] = balloons[i];
        if (node) node->transform.origin.y = float(double(rest) + 1.1 * std::sin(0.69 * time + double(i)));
    }
}

void Track::_pads() {
    star_mesh = toys::star();
    pads.clear();
    stars.clear();
    for (int n = 0; n < PAD_COUNT; ++n) {
        const int k = n + theme;
        // With length 1200 the pads stand 150 apart, from 87 to 1137.
        const double d = (n + 0.58) * length / PAD_COUNT;
        // The double modulo keeps the index in range when theme is negative: k = -3 gives 5.
        const double x = PAD_LANES[((k % 8) + 8) % 8];
        const bool jump = ((k % 2) + 2) % 2 == 1;
        pads.push_back({d, x, jump});

        const engine::Transform A = frame(d - PAD_HALF_LENGTH), B = frame(d + PAD_HALF_LENGTH);
        const float base = float(PAD_BASE), end = float(jump ? JUMP_END : BOOST_END);
        const engine::Color colour = engine::Color::hex(jump ? 0xff8924 : 0x00cecb);
        const float fx = float(x), hw = float(PAD_HALF_WIDTH);
        for (float e : {fx - 2.08f, fx + 2.08f})
            _quad(stone_mesh, A.xform({e, base, 0}), A.xform({e, 0, 0}), B.xform({e, 0, 0}), B.xform({e, end, 0}),
                  colour.darkened(0.36f));
        _quad(stone_mesh, A.xform({fx - hw, base, 0}), A.xform({fx + hw, base, 0}), B.xform({fx + hw, end, 0}),
              B.xform({fx - hw, end, 0}), colour);
        const float pitch = std::atan((end - base) / float(2.0 * PAD_HALF_LENGTH));
        const engine::Transform tilt{engine::Basis::rotation({1, 0, 0}, pitch), {}};
        for (float f : {0.2f, 0.47f, 0.74f}) {
            // The tilt leans the arrow with the ramp, on a jump pad by about 0.13 rad, and the
            // extra 0.048 in h lifts it above the surface so the two do not coincide.
            const engine::Transform F = _between(A, B, f) * tilt;
            const float h = base + (end - base) * f + 0.048f;
            for (float p : {-1.0f, 1.0f})
                _quad(stone_mesh, F.xform({fx, h, -0.67f}), F.xform({fx + 1.72f * p, h, 0.16f}),
                      F.xform({fx + 1.72f * p, h, 0.77f}), F.xform({fx, h, -0.06f}), engine::Color::hex(0xfffdd3));
        }

        if (n == PAD_COUNT - 1) continue;
        const double lane = STAR_LANES[((k % 4) + 4) % 4];
        for (int j = 0; j < STARS_PER_PAD; ++j) {
            const double sd = wrap(d + 17.0 + 5.0 * j, length);
            const engine::Transform at = frame(sd);
            auto* node = add<scenery::PropNode>("Star", star_mesh);
            node->transform.basis = at.basis.scaled({0.86f, 0.86f, 0.86f});
            node->transform.origin = at.xform({float(lane), float(STAR_HEIGHT), 0});
            stars.push_back({sd, lane, STAR_HEIGHT, node, false});
        }
    }
}

scenery::PropNode* Track::_attach(engine::SurfaceBuilder& builder, bool shadows) {
    // One material for every such surface, joined into one draw: the fence chunks, the verges
    // (1200 vertices each) and the pads and ramps.
    if (!_surface_material) {
        _surface_material = std::make_shared<engine::Material>();
        _surface_material->use_vertex_color = true;
        _surface_material->vertex_color_srgb = true;
        _surface_material->cull = engine::Cull::Disabled;
        _surface_material->roughness = 0.86f;
        _surface_material->join = true;
        _surface_material->join_vertices = 1536;
    }
    builder.set_material(_surface_material);
    auto* node = add<scenery::PropNode>("Surface", builder.commit());
    node->cast_shadow = shadows;
    return node;
}

void Track::_quad(engine::SurfaceBuilder& builder, engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Vec3 d,
                  engine::Color colour) {
    // One normal, taken at corner a, serves both triangles; listing the corners in the opposite
    // direction reverses it.
    builder.set_normal((d - a).cross(b - a).normalized());
    builder.set_color(colour);
    for (engine::Vec3 p : {a, b, c, c, d, a}) builder.add_vertex(p);
}

void Track::_strip(engine::SurfaceBuilder& builder, const engine::Transform& A, const engine::Transform& B, float x,
                   float h, float x2, float h2, engine::Color colour) {
    _quad(builder, A.xform({x, h, 0}), A.xform({x2, h2, 0}), B.xform({x2, h2, 0}), B.xform({x, h, 0}), colour);
}

// Spans size.z along T's z axis between E1 and E2. It writes to stone_mesh alone, so calls belong
// before build attaches that builder.
void Track::_box(const engine::Transform& T, engine::Vec3 centre, engine::Vec3 size, engine::Color colour) {
    const engine::Transform E1 = T * engine::Transform::at(centre + engine::Vec3{0, 0, size.z / 2});
    const engine::Transform E2 = T * engine::Transform::at(centre - engine::Vec3{0, 0, size.z / 2});
    const float x = size.x / 2, y = size.y / 2;
    _strip(stone_mesh, E1, E2, -x, y, x, y, colour);
    _strip(stone_mesh, E1, E2, x, -y, -x, -y, colour);
    _strip(stone_mesh, E1, E2, -x, y, -x, -y, colour);
    _strip(stone_mesh, E2, E1, x, y, x, -y, colour);
    for (const engine::Transform* E : {&E1, &E2})
        _quad(stone_mesh, E->xform({-x, -y, 0}), E->xform({x, -y, 0}), E->xform({x, y, 0}), E->xform({-x, y, 0}),
              colour);
}

std::shared_ptr<engine::Material> Track::_flat(engine::Color colour) {
    // Nodes share the material: changing one returned here recolours every node of that colour.
    auto& slot = mat_cache[pack(colour)];
    if (!slot) {
        slot = std::make_shared<engine::Material>();
        slot->use_vertex_color = false;
        slot->albedo = colour;
        slot->roughness = 0.63f;
    }
    return slot;
}

scenery::PropNode* Track::_mesh(std::shared_ptr<engine::Mesh> mesh, engine::Vec3 position, engine::Color colour) {
    auto* node = add<scenery::PropNode>("Primitive", std::move(mesh));
    node->transform.origin = position;
    // The override also keeps the node out of the joined group in build.
    node->material_override = _flat(colour);
    return node;
}

int Track::_draw_int(int lo, int hi) {
    const int span = hi - lo + 1;
    // For 0 to 3, a draw of 0.74 gives int(2.96) = 2; the min holds the result at hi should the
    // product reach span.
    return lo + std::min(span - 1, int(rng.next_unit() * span));
}

scenery::PropNode* Track::_prop(std::string_view key, engine::Vec3 position, float yaw, float factor) {
    const int variant = _draw_int(0, 3);  // drawn whatever the key, so later draws do not shift
    // Without a library the node is made from the tag alone, and it is placed and added to the
    // track in the same way.
    std::unique_ptr<scenery::PropNode> made =
        props ? props->make(key, variant) : std::make_unique<scenery::PropNode>(scenery::Props::tag(key, variant));
    made->transform.basis = engine::Basis::rotation({0, 1, 0}, yaw).scaled({factor, factor, factor});
    made->transform.origin = position;
    if (key != "cloud" && key != "balloon") {
        made->visibility_range_end = 235.0f;
        made->visibility_range_end_margin = 15.0f;
    }
    return static_cast<scenery::PropNode*>(add_child(std::move(made)));
}
