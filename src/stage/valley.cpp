/*
 * Builds the world's ground as meshes, then answers height queries against the same shapes. _bake
 * samples the closed road into N frames, and both the full and the compact road are strips
 * stretched between those frames, so it has to run before them. While the pads and ramps are
 * placed, their positions are also filed in 16-unit cells, which rise_for and debris_ground read
 * later to pass over points with nothing near. Road and verge chunks are noted as they are
 * attached, so that compact() can hide them behind a coarser road.
 */
#include "valley.h"

#include <algorithm>
#include <cmath>

#include "town/road_paint.h"
#include "engine/gfx/builtin_shaders.h"
#include "engine/gfx/primitives.h"
#include "engine/gfx/shader.h"
#include "sim/stunts.h"

namespace {

constexpr float PI = 3.14159265358979323846f;
constexpr float TAU = 2.0f * PI;

using engine::Color;
using engine::Transform;
using engine::Vec2;
using engine::Vec3;

std::shared_ptr<engine::Shader> builtin(const char* name) {
    const char* text = engine::builtin_shader(name);
    return engine::Shader::from_source("", text ? text : "");
}

// In these 2D points y stands for the world z; height is left out.
Vec2 to2(sim::Vec2 p) { return {float(p.x), float(p.y)}; }
sim::Vec2 to_sim(Vec2 p) { return {double(p.x), double(p.y)}; }

// The vertical component of the cross product of two frames' local +z axes.
float turn_between(const Transform& a, const Transform& b) { return a.basis.z.cross(b.basis.z).y; }

}  // namespace

Valley::Valley() : Track("Valley") {}

bool Valley::career_wanted(const std::vector<std::string>& args) {
    return std::find(args.begin(), args.end(), "--career") != args.end();
}

// The floor keeps cells equal in size across zero: -0.5 falls in cell -1, where plain truncation
// would put it in cell 0 together with 0.5. A coordinate that is not finite goes to cell 0, since
// converting it to int would be undefined.
Valley::Cell Valley::cell_of(Vec2 p) {
    // Points far outside the world still land in some cell: the floor is taken in double and clamped.
    auto axis = [](float v) {
        const double c = std::floor(double(v) / 16.0);
        return std::isfinite(c) ? int(std::clamp(c, -1.0e6, 1.0e6)) : 0;
    };
    return {axis(p.x), axis(p.y)};
}

void Valley::_bake() {
    length = MAP::LENGTH;
    frames.assign(N, Transform{});
    // Frame i lies at i / N of the length. The point at the full length gets no frame, because it
    // is frame 0 again; code that looks ahead therefore wraps its index with % N.
    for (int i = 0; i < N; ++i) {
        const double d = i * length / N;
        const sim::Vec2 p = MAP::at(d);
        frames[size_t(i)].basis = engine::Basis::rotation({0, 1, 0}, float(MAP::yaw(d)));
        frames[size_t(i)].origin = {float(p.x), 0.0f, float(p.y)};
    }
}

// Tells whether the road edge between frames a and b stays open for the street at the junction.
// Only the local +x side can open. The x test rejects stretches of the ring that pass the same z
// at least 6 units to the lower-x side of the junction.
bool Valley::_street_mouth(int a, int b, float k) const {
    if (k < 0) return false;
    const Vec2 j = to2(MAP::junction);
    const Transform &A = frames[size_t(a)], &B = frames[size_t(b)];
    const float z = 0.5f * (A.origin.z + B.origin.z);
    return std::fabs(z - j.y) <= 8.6f && A.origin.x > j.x - 6.0f;
}

void Valley::_bend_chevrons(engine::SurfaceBuilder& builder, int i, float k) {
    // Both remainders are even, so _build_compact, which steps two frames at a time, still meets
    // the arrow frames.
    if (i % 12 != 0 && i % 12 != 2) return;
    // For level frames turn_between gives the sine of the yaw change. Multiplying by k keeps the
    // arrows on one side: a bend of 0.3 passes for k = 1 and fails as -0.3 for k = -1.
    const float bend = turn_between(frames[size_t((i + 6) % N)], frames[size_t((i + 26) % N)]);
    if (bend * k <= 0.22f) return;
    const Transform& F = frames[size_t(i)];
    const float c = 6.16f * k, h = 0.025f;
    for (float f : {-0.77f, 0.77f})
        _quad(builder, F.xform({c + f, h, 0.45f}), F.xform({c + f, h, -0.04f}), F.xform({c, h, -0.56f}),
              F.xform({c, h, -0.07f}), art::road_paint::GOLD);
}

void Valley::_road() {
    using namespace art::road_paint;
    for (int i = 0; i < N; ++i) {
        // Each run of 75 frames becomes its own chunk. The flush comes before the frame is drawn,
        // so the last run is still in the builders when the loop ends.
        if (i > 0 && i % 75 == 0) {
            _attach(road_mesh, false);
            _attach(grass_mesh, false);
        }
        const int b = (i + 1) % N;
        const Transform &A = frames[size_t(i)], &B = frames[size_t(b)];
        _strip(road_mesh, A, B, -7.36f, 0, 7.36f, 0, ASPHALT);
        if (i % 8 < 3) _strip(road_mesh, A, B, -0.115f, 0.014f, 0.115f, 0.014f, Color::hex(0xffeaa9));
        const float turn = turn_between(A, frames[size_t((i + 16) % N)]);
        if (std::fabs(turn) > 0.18f)
            for (float o : {-1.04f, 1.04f}) {
                // Two dark bands shift sideways with the bend: a turn of 0.3 moves them by -0.69,
                // to -1.73 and 0.35. At height 0.007 they lie above the asphalt but below the
                // centre dashes at 0.014.
                const float c = o - 2.3f * turn;
                _strip(road_mesh, A, B, c - 0.14f, 0.007f, c + 0.14f, 0.007f, ASPHALT.darkened(0.08f));
            }
        for (float k : {-1.0f, 1.0f}) {
            // An open mouth drops everything on this side: edge line, kerb, verge and arrows.
            if (_street_mouth(i, b, k)) continue;
            _strip(road_mesh, A, B, k * 7.08f, 0.018f, k * 7.29f, 0.018f, IVORY);
            _strip(road_mesh, A, B, k * 7.32f, 0, k * 7.41f, 0.055f, IVORY);
            _strip(road_mesh, A, B, k * 7.41f, 0.055f, k * 8.22f, 0.01f, i % 4 < 2 ? accent : IVORY);
            _strip(grass_mesh, A, B, k * 8.22f, 0, k * 8.56f, -0.015f, Color::hex(0xc5aa74));
            // The outer edge ends at -0.045, just above the field plane at -0.05, so the field
            // does not cover it.
            _strip(grass_mesh, A, B, k * 8.56f, -0.018f, k * 9.23f, -0.045f, Color::hex(0x91ac57));
            _bend_chevrons(road_mesh, i, k);
        }
    }
    _grass_shader = std::make_shared<engine::Material>();
    _grass_shader->shader = builtin("field.frag");
    // Has no shader until _build_compact gives it one; compact() uses it only once the compact
    // road exists.
    _mobile_grass = std::make_shared<engine::Material>();
    auto* field = add<scenery::PropNode>("Field", engine::primitives::plane({1000, 1000}));
    field->transform.origin = {0, -0.05f, 0};
    field->material_override = _grass_shader;
    field->cast_shadow = false;
    _field = field;
}

void Valley::_pads() {
    Track::_pads();
    for (const Pad& p : pads) {
        const Vec2 centre = to2(MAP::at(p.d, p.x));
        const Cell c = cell_of(centre);
        // Each centre is filed in its own cell and the eight around it. A point within 16 units of
        // a pad therefore finds it by looking in its own cell alone, which covers the 5-unit
        // radius of debris_ground.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) _pad_cells[{c.first + dx, c.second + dy}].push_back(centre);
    }
    for (const sim::Ramp& r : sim::stunts::routes(layout.sites, career)) _ramp(r);
}

void Valley::_ramp(const sim::Ramp& r) {
    namespace st = sim::stunts;
    // The footprint tests take out as a unit vector: dot products with it are read directly as
    // distances.
    const Vec2 out = to2(r.out);
    const Vec2 lip = to2(r.pos) + out * float(st::LIP);
    const float span = float(st::ENTRY - st::LIP), half = float(st::HALF), height = float(st::HEIGHT);
    const Vec2 entry = lip + out * span;
    auto foot = std::make_shared<RampFootprint>(RampFootprint{lip, out, span, half, height});
    // The box around the centre line, widened by half on every side, contains the ramp at any
    // angle. It may include cells the ramp misses, which costs only a failed test in
    // debris_ground.
    const Cell lo = cell_of({std::min(lip.x, entry.x) - half, std::min(lip.y, entry.y) - half});
    const Cell hi = cell_of({std::max(lip.x, entry.x) + half, std::max(lip.y, entry.y) + half});
    for (int x = lo.first; x <= hi.first; ++x)
        for (int y = lo.second; y <= hi.second; ++y) _ramp_cells[{x, y}].push_back(foot);

    // This turn maps local +z onto out, so in ramp space z = 0 is the high lip and z = span the
    // low entry.
    const Transform R{engine::Basis::rotation({0, 1, 0}, std::atan2(out.x, out.y)), {lip.x, 0, lip.y}};
    const Color tint = Color::hex(r.name == "house" ? 0xfc6837 : 0x11b4ca);
    auto q = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color col) {
        _quad(stone_mesh, R.xform(a), R.xform(b), R.xform(c), R.xform(d), col);
    };
    q({-half, 0.04f, span}, {half, 0.04f, span}, {half, height, 0}, {-half, height, 0}, Color::hex(0x273a56));
    q({-half, 0, 0}, {-half, height, 0}, {half, height, 0}, {half, 0, 0}, tint.darkened(0.45f));
    // S is tilted to run parallel to the deck and sits slightly above it, so the arrows can be
    // laid out flat. With a height of 1.68 and a span of 9 the tilt is atan(1.64 / 9), about 10
    // degrees.
    const Transform S = R * Transform{engine::Basis::rotation({1, 0, 0}, std::atan((height - 0.04f) / span)),
                                      {0, height + 0.038f, 0}};
    for (float s : {-1.0f, 1.0f}) {
        const float e = half * s;
        q({e, 0.04f, span}, {e, 0, span}, {e, 0, 0}, {e, height, 0}, tint.darkened(0.23f));
        q({e, 0.07f, span}, {0.86f * e, 0.07f, span}, {0.86f * e, height + 0.03f, 0}, {e, height + 0.03f, 0}, tint);
        for (int j = 0; j < 4; ++j) {
            // The middle of each arrow has the smaller z, so it points up the ramp towards the
            // lip.
            const float z = 0.26f + 2.08f * float(j);
            _quad(stone_mesh, S.xform({0, 0, z}), S.xform({1.86f * s, 0, z + 0.87f}), S.xform({1.86f * s, 0, z + 1.6f}),
                  S.xform({0, 0, z + 0.73f}), j % 2 == 0 ? Color::hex(0xfffeda) : tint);
        }
    }
}

void Valley::_world() {
    // Draws share one generator, so adding, removing or reordering a call changes the placements
    // after it. Keep them in separate declarations: C++ does not fix the order in which function
    // arguments are evaluated.
    auto uniform = [this](double a, double b) { return float(rng.uniform(a, b)); };
    // 1. Balloons.
    for (int i = 0; i < 9; ++i) {
        const Transform F = frame((i + 0.22) * length / 9);
        const float lateral = uniform(30, 67), height = uniform(20, 38);
        const float side = i % 2 == 0 ? -1.0f : 1.0f;
        const Vec3 p = F.xform({side * lateral, height, -10});
        const float yaw = uniform(0, TAU), factor = uniform(0.6, 1.22);
        balloons.emplace_back(_prop("balloon", p, yaw, factor), p.y);
    }
    // 2. Hills, with a cloud after every other one.
    const auto sphere = engine::primitives::sphere(0.5f, 1.0f, 24, 12);
    const Color hill_colours[4] = {Color::hex(0x489477), Color::hex(0x4aa395), Color::hex(0x84bd6e),
                                   Color::hex(0x65ad78)};
    for (int i = 0; i < 62; ++i) {
        const float a = float(i) * TAU / 62.0f;
        const Vec3 dir{std::cos(a), 0, std::sin(a)};
        const float w = uniform(30, 61), extra = uniform(0, 54);
        // The sphere's radius is 0.5, so w becomes the full width. Even with w = 30 and extra = 0
        // the near side is at 222 + 15 = 237, outside the fence at 207.
        auto* hill = _mesh(sphere, dir * (222.0f + w + extra) - Vec3{0, 16, 0}, hill_colours[i % 4]);
        const float h = uniform(30, 83);
        hill->transform.basis = engine::Basis::from_scale({w, h, w});
        hill->cast_shadow = false;
        if (i % 2 == 0) {
            const float r = uniform(170, 290), up = uniform(40, 88);
            const float factor = uniform(1.9, 4.2);
            _prop("cloud", dir * r + Vec3{0, up, 0}, -a + PI / 2, factor);
        }
    }
    // 3. (The browser draws the flat-colour materials as natively: nothing to switch there.)
    // 4. The fence ring, in 12 chunks of 12 segments.
    engine::SurfaceBuilder pads_and_ramps;
    // The fence is also built in stone_mesh, so the geometry already there is set aside; otherwise
    // the first fence chunk would take it along. The second swap puts it back.
    std::swap(pads_and_ramps, stone_mesh);
    for (int chunk = 0; chunk < 12; ++chunk) {
        for (int i = chunk * 12; i < chunk * 12 + 12; ++i) {
            const float t = float(i) * TAU / 144.0f;
            const Transform T{engine::Basis::rotation({0, 1, 0}, t), {207.0f * std::sin(t), 0, 207.0f * std::cos(t)}};
            if (i % 2 == 0) {
                _box(T, {0, 1, 0}, {0.3f, 2, 0.3f}, Color::hex(0x353c46));
                _box(T, {0, 1.64f, 0}, {0.32f, 0.37f, 0.32f}, Color::hex(0xffbd33));
            }
            // Neighbouring segments are about 9.03 apart (TAU * 207 / 144), so rails of 9.08
            // overlap slightly and leave no gaps.
            _box(T, {0, 1.25f, 0}, {9.08f, 0.17f, 0.16f}, Color::hex(0xe6b859));
        }
        _attach(stone_mesh, false);
    }
    std::swap(pads_and_ramps, stone_mesh);
    // 5. Flower patches off the road and the village street.
    for (int i = 0; i < 150; ++i) {
        const float d = uniform(0, length), lateral = uniform(10.3, 44);
        const float side = i % 2 == 0 ? 1.0f : -1.0f;
        const Vec3 p = frame(d).xform({side * lateral, -0.05f, 0});
        const sim::Vec2 ground{p.x, p.z};
        // The offset starts at 10.3 from its own frame, but the patch can still land near another
        // stretch of the ring. A rejected patch skips its last two draws, so changing this test
        // also moves later patches.
        if (std::fabs(MAP::project(ground).y) < 10.0 || MAP::paved(ground, 2.65)) continue;
        const float yaw = uniform(0, TAU), factor = uniform(0.52, 1.03);
        scenery::PropNode* patch = _prop("flowers", p, yaw, factor);
        // A starting value; View::_apply_quality replaces it according to the quality level.
        patch->visibility_range_end = 66.0f;
        patch->cast_shadow = false;
        flowers.push_back(patch);
    }
}

scenery::PropNode* Valley::_attach(engine::SurfaceBuilder& builder, bool shadows) {
    builder.index();
    // The builders are told apart by address, so only the two members themselves count, not a
    // local builder with similar content.
    const bool road = &builder == &road_mesh, verge = &builder == &grass_mesh;
    scenery::PropNode* node = Track::_attach(builder, shadows);
    if (road) node->material_override = art::road_paint::asphalt_material();
    if (road || verge) _full_track.push_back(node);
    return node;
}

void Valley::_build_compact() {
    using namespace art::road_paint;
    _compact_track = add<engine::Node>("CompactRoad");
    auto material = asphalt_material();
    material->set_param("asphalt_grain", 0);
    _mobile_grass->shader = builtin("meadow.frag");
    for (int start = 0; start < N; start += 60) {
        engine::SurfaceBuilder b;
        // The inner loop takes a full 60 frames without checking the end, so N must be a multiple
        // of 60.
        for (int i = start; i < start + 60; i += 2) {
            const int next = (i + 2) % N;
            const Transform &A = frames[size_t(i)], &B = frames[size_t(next)];
            _strip(b, A, B, -7.36f, 0, 7.36f, 0, ASPHALT);
            if (i % 8 < 4) _strip(b, A, B, -0.115f, 0.014f, 0.115f, 0.014f, Color::hex(0xffeaa9));
            for (float k : {-1.0f, 1.0f}) {
                if (_street_mouth(i, next, k)) continue;
                _bend_chevrons(b, i, k);
                _strip(b, A, B, k * 7.08f, 0.018f, k * 7.36f, 0.018f, IVORY);
                _strip(b, A, B, k * 7.36f, 0.018f, k * 8.22f, 0.01f, i % 4 < 2 ? accent : IVORY);
                _strip(b, A, B, k * 8.22f, 0, k * 8.67f, -0.025f, Color::hex(0xc5aa74));
            }
        }
        b.index();
        b.set_material(material);
        // These chunks do not go through _attach, which keeps them out of _full_track, the list
        // compact() hides.
        auto* chunk = new scenery::PropNode("CompactChunk", b.commit());
        chunk->cast_shadow = false;
        _compact_track->add_child(std::unique_ptr<engine::Node>(chunk));
    }
}

void Valley::compact(bool enabled) {
    // Before _bake has filled the frames nothing is built, and a later enabled call can still do
    // it.
    if (enabled && !_compact_track && frames.size() == size_t(N)) _build_compact();
    if (_compact_track) _compact_track->visible = enabled;
    for (engine::MeshNode* n : _full_track) n->visible = !enabled;
    if (_field) _field->material_override = enabled && _compact_track ? _mobile_grass : _grass_shader;
}

double Valley::rise_for(net::wire::CarView& c, bool detailed) {
    if (c.pending_lane) {
        // A position that is not a number has no road position to find.
        if (!std::isfinite(c.pos.x) || !std::isfinite(c.pos.y)) return 0.0;
        const Vec2 p{float(c.pos.x), float(c.pos.y)};
        // Away from the pads the projection is skipped and pending_lane stays set, so a later
        // detailed call can still fill d and x.
        if (!detailed && !_pad_cells.count(cell_of(p))) return 0.0;
        const sim::Vec2 road = MAP::project(c.pos);
        c.d = road.x;
        c.x = road.y;
        c.pending_lane = false;
    }
    return surface_height(c.d, c.x);
}

double Valley::debris_ground(Vec2 p) const {
    double result = 0.0;
    const Cell cell = cell_of(p);
    if (auto it = _pad_cells.find(cell); it != _pad_cells.end())
        for (Vec2 centre : it->second) {
            const Vec2 gap = p - centre;
            if (gap.dot(gap) <= 25.0f) {
                const sim::Vec2 road = MAP::project(to_sim(p));
                // The height follows from the road position, not from the pad that matched, so the
                // first pad in reach is enough.
                result = surface_height(road.x, road.y);
                break;
            }
        }
    if (auto it = _ramp_cells.find(cell); it != _ramp_cells.end())
        for (const auto& f : it->second) {
            const Vec2 gap = p - f->lip;
            const float forward = gap.dot(f->out);
            const float across = std::fabs(gap.x * f->out.y - gap.y * f->out.x);
            // Inside the footprint the height follows the drawn deck: with height 1.68 and span 9,
            // a point 4.5 out gets 1.68 - 0.82 = 0.86. Where surfaces overlap, the highest wins.
            if (forward >= 0 && forward <= f->span && across <= f->half)
                result = std::max(result, double(f->height + (0.04f - f->height) * forward / f->span));
        }
    return result;
}
