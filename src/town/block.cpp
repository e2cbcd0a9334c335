/*
 * Builds the mesh of one storey as plain boxes, discs and triangles, with a tag for each vertex.
 * `make` sets the size, kind and colours that the other steps read, then adds the floor or deck,
 * the eight wall halves and, if no storey stands above, the top. Each step appends vertices and a
 * following `_mark` tags those added since the last one, so geometry and marks must keep their
 * order. `_panel` sets the wall frame that `_beam` places pieces in, while `_clad`, `_beam`,
 * `_floor` and `_deck` are virtual so that a simpler variant can replace them.
 */
#include "town/block.h"

#include <cmath>

#include "mesh/blend.h"
#include "sim/section.h"

namespace art {

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float WALL_HEIGHT = float(sim::section::WALL_HEIGHT);

Basis yaw_turn(float a) { return Basis::rotation({0, 1, 0}, a); }
Basis roll_turn(float a) { return Basis::rotation({0, 0, 1}, a); }

// White takes the alpha of `c`, so that mixing changes the colour but not the opacity.
Color lighten(Color c, float k) { return mix(c, Color{1, 1, 1, c.a}, k); }

// Half to the nearest whole number with halves away from zero, as the tags' quadrants want.
int nearest(float v) { return int(std::lround(v)); }

}  // namespace

// A quarter turn back about x sends local +z to +y, so a disc whose depth runs along z stands with
// its depth upward.
const Basis Block::FLAT = Basis::rotation({1, 0, 0}, -PI / 2);

// Barn, mill and station have fixed colours and ignore the variant; any other kind is coloured as
// a house.
Block::Colors Block::colors(const std::string& kind, int variant) {
    if (kind == "barn") return {Color::hex(0xbc4533), Color::hex(0xffddac), Color::hex(0x33435a)};
    if (kind == "mill") return {Color::hex(0xebd1a1), Color::hex(0x855136), Color::hex(0xc52f2d)};
    if (kind == "station") return {Color::hex(0xd6e1dd), Color::hex(0x14658a), Color::hex(0x1f657d)};
    static const Color WALLS[4] = {Color::hex(0xffb970), Color::hex(0x65c79c), Color::hex(0xeb8c72),
                                   Color::hex(0x62b5c9)};
    static const Color ROOFS[4] = {Color::hex(0x344963), Color::hex(0x344963), Color::hex(0x493446),
                                   Color::hex(0xb03e3d)};
    // In C++ the remainder of a negative number is negative, so a second step brings it into 0..3:
    // variant -1 gives -1, then 3.
    const int v = ((variant % 4) + 4) % 4;
    return {WALLS[v], WHITE, ROOFS[v]};
}

// Pads the tag list up to the vertex count, so a call tags whatever came after the previous mark,
// and a call with nothing new does nothing. Geometry left unmarked takes the tag of the next call,
// whichever section that belongs to.
void Block::_mark(int id, int fragment) {
    const engine::Vec2 tag{float(id), float(fragment)};
    while (_tags.size() < _vertices.size()) _tags.push_back(tag);
}

std::shared_ptr<engine::Mesh> Block::make(const sim::Site& h, bool storey) {
    // These fields are read by all the steps below, so they must be set before the first piece is
    // built.
    _upper = storey;
    half = sim::section::half(h);
    kind = h.kind;
    const Colors c = colors(kind, h.variant);
    wall = c.wall;
    trim = c.trim;
    roof = c.roof;
    if (_upper) {
        wall = lighten(wall, 0.2f);
        _deck();
    } else {
        _floor();
    }
    // Must come before the walls, or the floor's vertices would be tagged as wall half 0.
    _mark(FLOOR);
    for (int i = 0; i < 8; ++i) {
        _panel(i);
        _mark(i);
    }
    if (!h.upper.has_value()) {
        if (kind == "mill")
            _mill();
        else if (kind == "station")
            _station();
        else
            _loft();
    }
    // Catches what the top has not marked itself. The station's canopy makes no marks, so all of
    // it becomes fragment 0; after `_loft` or `_mill` nothing is left to tag.
    _mark(TOP);
    return _assemble(nullptr, _tags);
}

void Block::_floor() {
    const float x = float(half.x), z = float(half.y);
    box({0, -0.091f, 0}, {2 * x + 0.52f, 0.18f, 2 * z + 0.52f}, SLATE);
    const bool station = kind == "station";
    // Twelve planks of pitch z / 6 run from -z to z, each 0.009 narrower than its pitch to leave a
    // seam. The factor (3 * i) % 5 gives 0, 3, 1, 4, 2, so neighbouring planks differ in shade and
    // the pattern repeats after five.
    for (int i = 0; i < 12; ++i) {
        const Color plank = station ? Color::hex(0x647486) : Color::hex(0xae7955);
        box({0, 0.008f, (float(i) - 5.5f) * z / 6}, {2 * x, 0.018f, z / 6 - 0.009f},
            lighten(plank, 0.04f * float((3 * i) % 5)));
    }
    if (station)
        for (int k = -5; k <= 5; ++k) box({float(k) * x / 6, 0.02f, 0}, {0.018f, 0.008f, 2 * z}, SLATE);
    for (int k : {-1, 1}) {
        const float fk = float(k);
        box({0, 0.004f, fk * (z + 0.52f)}, {2.31f, 0.035f, 1.41f}, Color::hex(0x717678));
        for (int j = 0; j < 2; ++j)
            for (int sx : {-1, 1}) {
                const float fs = float(sx);
                // The turn changes sign with both the side and the end, so the two bars form a
                // mirrored arrow that keeps its sense relative to the doorway at either end.
                box({fs * 0.22f, 0.03f, fk * (z + 0.45f + 0.47f * float(j)) + 0.09f * fk}, {0.57f, 0.017f, 0.105f},
                    GOLD, yaw_turn(-0.55f * fs * fk));
            }
    }
    if (kind == "house") {
        box({0, 0.022f, 0}, {3.35f, 0.025f, 3.86f}, WHITE);
        box({0, 0.044f, 0}, {3.19f, 0.023f, 3.72f}, Color::hex(0xac423d));
        // Smaller squares lie higher, so that the coplanar faces do not flicker and the inner ones
        // stay visible: side 1.4 is centred at y = 0.059, side 0.6 at 0.063.
        const float sides[3] = {1.4f, 1.15f, 0.6f};
        const Color paints[3] = {Color::hex(0xd88245), Color::hex(0xac423d), Color::hex(0xd88245)};
        for (int i = 0; i < 3; ++i)
            box({0, 0.066f - 0.005f * sides[i], 0}, {sides[i], 0.008f, sides[i]}, paints[i], yaw_turn(PI / 4));
    } else if (kind == "mill") {
        // The same stacking by size: radius 2.0 sits at y = 0.026 and radius 1.53 at about 0.035,
        // so the inner rings show above the outer.
        const float radii[3] = {2.0f, 1.76f, 1.53f};
        const Color paints[3] = {WOOD, Color::hex(0xf3bf74), WOOD};
        for (int i = 0; i < 3; ++i) disc({0, 0.064f - 0.019f * radii[i], 0}, radii[i], 0.011f, paints[i], 12, FLAT);
        for (int i = 0; i < 8; ++i) {
            const Basis turn = yaw_turn(float(i) * PI / 4);
            box(turn * Vec3{0, 0.068f, 0.58f}, {0.12f, 0.014f, 1.14f}, Color::hex(0xdd9857), turn);
        }
    } else if (kind == "barn") {
        for (float sx : {-1.21f, 1.21f}) box({sx, 0.029f, 0}, {0.125f, 0.018f, 2 * z}, Color::hex(0xdfac66));
    } else if (kind == "station") {
        for (float sx : {-1.65f, 1.65f}) box({sx, 0.027f, 0}, {0.105f, 0.013f, 2 * z}, GOLD);
        for (float bx : {-3.64f, 3.64f}) {
            box({bx, 0.025f, 0}, {2.85f, 0.024f, 3.9f}, SLATE);
            box({bx, 0.04f, 0}, {2.5f, 0.017f, 3.54f}, trim);
            for (int j = 0; j < 5; ++j)
                box({bx, 0.059f, float(j - 2) * 0.63f}, {1.93f, 0.023f, 0.099f}, Color::hex(0x1d4960));
            for (float r : {-1.21f, 1.21f}) box({bx + r, 0.055f, 0}, {0.12f, 0.018f, 3.51f}, GOLD);
        }
        for (int j = 0; j < 6; ++j) box({0, 0.029f, (float(j) - 2.5f) * 1.18f}, {0.16f, 0.014f, 0.65f}, WHITE);
    }
}

// Lays the deck around a stair opening of 2w by 2r and hangs the flight below it. Local y = 0 is
// the deck level, so the foot of the stairs is at -WALL_HEIGHT, on the storey underneath. The
// sizes come from `sim::section`, which keeps the drawn steps in line with that section's numbers.
void Block::_deck() {
    const float w = float(sim::section::HALF_STAIR), r = float(sim::section::RUN), H = WALL_HEIGHT;
    const float hx = float(half.x), hz = float(half.y);
    for (int si : {-1, 1}) {
        const float s = float(si);
        // The side slabs run the full depth from w out to hx; the end slabs fill just the stair's
        // width from r to hz, so the four meet without overlapping.
        box({s * (hx + w) / 2, -0.09f, 0}, {hx - w, 0.18f, 2 * hz}, SLATE);
        box({0, -0.09f, s * (hz + r) / 2}, {2 * w, 0.18f, hz - r}, WOOD);
        box({s * (w + 0.04f), 0.035f, 0}, {0.09f, 0.07f, 2 * r}, GOLD);
        for (int i = 0; i < 6; ++i)
            box({s * (hx + w) / 2, 0.008f, (float(i) - 2.5f) * hz / 3}, {hx - w, 0.02f, hz / 3 - 0.017f},
                lighten(WOOD, i % 2 ? 0.18f : 0.25f));
    }
    const int steps = sim::section::STEPS;
    const float D = 2 * r / float(steps), R = H / float(steps);
    for (int i = 0; i < steps; ++i) {
        // The flight climbs from +z to -z: step 0 has its underside at -H next to z = r, and the
        // last step has its top at 0 next to z = -r.
        const Vec3 c{0, -H + (float(i) + 0.5f) * R, r - (float(i) + 0.5f) * D};
        // The extra 0.025 of depth makes neighbouring steps overlap, which closes the cracks
        // between them.
        box(c, {2 * w, R, D + 0.025f}, i % 2 ? SLATE : WOOD);
        box(c + Vec3{0, 0.46f * R, 0}, {2 * w, 0.042f, D}, Color::hex(0xe1ac70));
        box(c + Vec3{0, 0.45f * R, 0.44f * D}, {2 * w, 0.055f, 0.052f}, GOLD);
    }
    // The rail is the diagonal of a rise H over a run 2r. A positive turn about x lowers its +z
    // end, the foot of the flight; turning the other way would cross the stairs.
    const float rail = std::sqrt(H * H + 4 * r * r);
    const float tilt = std::atan2(H, 2 * r);
    for (int si : {-1, 1}) {
        const float s = float(si);
        box({s * w, -H / 2 + 0.52f, 0}, {0.065f, 0.065f, rail}, GOLD, Basis::rotation({1, 0, 0}, tilt));
        // Here t goes from the foot (0) to the head (1). A post spans from 0.04 below the stair
        // line to 0.52 above it, which is the height of the rail's centre.
        for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
            box({s * w, -H * (1 - t) + 0.24f, r * (1 - 2 * t)}, {0.055f, 0.56f, 0.055f}, SLATE);
    }
}

// At full detail all faces are built, so the axis is ignored; it is there for overrides.
void Block::_clad(Vec3 p, Vec3 size, Color col, const Basis& axes, Vec3 /*axis*/) { box(p, size, col, axes); }

// Needs `_side` and `_edge` from `_panel`. Widths are often differences of wall measures and can
// reach zero or less, so such pieces are dropped instead of making flat or inverted boxes.
void Block::_beam(Color col, float u, float y, float d, float width, float height, float thickness, float roll) {
    if (width < 0.002f || height < 0.002f) return;
    box(_side * Vec3{u, y, _edge + d}, {width, height, thickness}, col, _side * roll_turn(roll));
}

// Builds wall half i: i / 2 picks the wall (0 is +z, 1 is +x, 2 is -z, 3 is -x) and i % 2 the
// half. Walls 0 and 2 have the door gap. Pieces that cross the middle are split there, so that
// each half can carry its own tag.
void Block::_panel(int i) {
    const int k = i / 2;
    const bool door = k % 2 == 0;
    _side = yaw_turn(float(k) * PI / 2);
    _edge = float(door ? half.y : half.x);
    // On walls 1 and 2 the local x axis points toward the negative world axis, so the sign is
    // flipped. An odd i is thus the half with the larger world x or z: for i = 3, s is -1, which
    // on wall 1 lies at +z.
    const float s = float(i % 2 ? 1 : -1) * float(k == 0 || k == 3 ? 1 : -1);
    const float W = float(door ? half.x : half.y);
    const float L = door ? float(sim::section::DOOR) : 0.0f;
    // The window runs from lo to hi around C, and M is the middle of the stretch beside the door.
    // With W = 4 on a wall without a door, C = 2.48, lo = 1.64 and hi = 3.32.
    const float C = 0.62f * W, lo = C - 0.84f, hi = C + 0.84f, M = (W + L) / 2, T = WALL_HEIGHT;

    // Four pieces leave the window open between y = 0.832 and 2.338: two piers, a parapet and a
    // header. The piers are 0.022 narrower than their space, a thin joint.
    _beam(wall, s * (lo + L) / 2, T / 2, 0, lo - L - 0.022f, T, 0.235f);
    _beam(wall, s * (W + hi) / 2, T / 2, 0, W - hi - 0.022f, T, 0.235f);
    _beam(wall, s * C, 0.416f, 0, 1.68f, 0.832f, 0.235f);
    _beam(wall, s * C, 2.819f, 0, 1.68f, 0.962f, 0.235f);
    // Upstairs the door gap becomes a window: wall fills it up to 0.87 and again from 2.3. On the
    // ground floor it stays open up to 2.65.
    if (door && _upper) {
        _beam(wall, s * L / 2, 0.435f, 0, L, 0.87f, 0.235f);
        _beam(wall, s * L / 2, 2.8f, 0, L, 1.0f, 0.235f);
        _beam(trim, s * (L + 0.045f), 1.6f, 0, 0.115f, 1.66f, 0.35f);
        _beam(trim, s * L / 2, 0.837f, 0, L, 0.08f, 0.51f);
        _beam(roof, s * L / 2, 2.38f, 0.05f, L, 0.17f, 0.4f);
    } else if (door) {
        _beam(wall, s * L / 2, 2.975f, 0, L, 0.65f, 0.235f);
        _beam(trim, s * (L + 0.074f), 1.34f, 0, 0.148f, 2.68f, 0.42f);
        _beam(trim, s * (L + 0.1f) / 2, 2.75f, 0, L + 0.1f, 0.2f, 0.49f);
        _beam(roof, s * (L + 0.17f) / 2, 2.92f, 0.29f, L + 0.17f, 0.125f, 0.65f);
        _beam(GOLD, s * 0.27f, 2.814f, 0.556f, 0.53f, 0.16f, 0.07f);
    } else {
        _beam(trim, s * 0.08f, 1.65f, 0.01f, 0.16f, T, 0.31f);
    }
    _beam(trim, s * (W - 0.035f), 1.683f, 0, 0.29f, 3.366f, 0.389f);
    _beam(kind == "mill" ? WOOD : SLATE, s * M, 0.22f, 0.035f, W - L, 0.43f, 0.35f);
    _beam(trim, s * M, 0.52f, 0.06f, W - L, 0.11f, 0.295f);
    _beam(trim, s * W / 2, 3.21f, 0.02f, W, 0.21f, 0.365f);
    // The jambs lie symmetrically about the window's centre, so j needs no factor s.
    for (float j : {-0.901f, 0.901f}) _beam(trim, s * C + j, 1.583f, 0, 0.121f, 1.59f, 0.376f);
    _beam(trim, s * C, 0.784f, 0.01f, 1.98f, 0.172f, 0.48f);
    _beam(trim, s * C, 2.362f, 0.017f, 1.995f, 0.124f, 0.398f);
    // A negative offset is toward the inside of the wall.
    _beam(CYAN, s * C, 0.834f, -0.23f, 1.78f, 0.06f, 0.08f);
    if (kind == "house")
        _beam(roof, s * C, 2.51f, 0.18f, 2.1f, 0.144f, 0.23f);
    else if (kind == "barn")
        _beam(trim, s * M, 2.789f, 0.154f, W - L - 0.25f, 0.13f, 0.107f, 0.185f * s);
    else if (kind == "mill")
        _beam(GOLD, s * C, 2.61f, 0.032f, 0.32f, 0.32f, 0.24f, PI / 4);
    else if (kind == "station")
        _beam(Color::hex(0xfa862d), s * M, 0.635f, 0.027f, W - L, 0.134f, 0.34f);

    if (door && kind == "station") {
        const float u = s * 1.9f;
        _beam(Color::hex(0xcb3a37), u, 0.49f, -0.29f, 1.04f, 0.94f, 0.49f);
        _beam(SLATE, u, 1.0f, -0.29f, 1.1f, 0.09f, 0.54f);
        // The stripes reach to -0.585 while the cabinet's inner face is at -0.535, so they stand
        // 0.05 proud of it.
        for (float y : {0.32f, 0.56f, 0.80f}) _beam(WHITE, u, y, -0.55f, 0.77f, 0.055f, 0.07f);
        _beam(trim, u, 1.67f, -0.15f, 0.9f, 0.78f, 0.09f);
        _beam(CYAN, u, 1.67f, -0.21f, 0.56f, 0.15f, 0.06f);
        _beam(CYAN, u, 1.67f, -0.21f, 0.15f, 0.56f, 0.06f);
    }
    if (door && _interior_detail()) {
        // The point is turned into the wall frame once; later offsets are purely vertical, which a
        // yaw leaves unchanged.
        const Vec3 p = _side * Vec3{s * (W - 0.54f), 0.265f, _edge - 0.43f};
        const bool station = kind == "station";
        box(p, {0.75f, 0.52f, 0.57f}, station ? SLATE : WOOD, _side);
        box(p + Vec3{0, 0.26f, 0}, {0.84f, 0.07f, 0.65f}, trim, _side);
        if (kind == "house") {
            disc(p + Vec3{0, 0.44f, 0}, 0.14f, 0.285f, Color::hex(0xbd6048), 7, FLAT, 0.205f);
            oval(p + Vec3{0, 0.65f, 0}, {0.255f, 0.24f, 0.255f}, Color::hex(0x469846), 6, 3);
        } else {
            box(p + Vec3{0, 0.405f, 0}, {0.61f, 0.23f, 0.41f}, station ? Color::hex(0xd94634) : GOLD, _side);
        }
    }
}

void Block::_loft() {
    const bool house = kind == "house";
    const float hx = float(half.x), hz = float(half.y);
    const float X = hx + 0.45f, Z = hz + 0.49f;
    const float E = house ? 4.94f : 4.28f, P = house ? 7.52f : 7.08f;
    const float alpha = std::atan2(P - E, X), w = std::sqrt(X * X + (P - E) * (P - E));
    for (int j = 0; j < 4; ++j) {
        const Basis side = yaw_turn(float(j) * PI / 2);
        const float e = j % 2 ? hx : hz, width = j % 2 ? 2 * hz : 2 * hx;
        // Set in by half its thickness, so that its outer face is flush with the wall line e.
        _clad(side * Vec3{0, (E + 3.27f) / 2, e - 0.09f}, {width, E - 3.27f, 0.18f}, wall, side, side.z);
        _clad(side * Vec3{0, 3.39f, e}, {width + 0.54f, 0.22f, 0.54f}, trim, side, side.z);
        _mark(TOP, 7 + j);
    }
    for (int si : {-1, 1}) {
        // One pass builds two unrelated pieces: the roof slope on the sg side of x, then the gable
        // on the sg side of z. The mark between them keeps their fragments apart.
        const float sg = float(si);
        const Basis slope = roll_turn(-sg * alpha);
        box({sg * X / 2, (E + P) / 2, 0}, {w + 0.15f, 0.31f, 2 * Z}, roof, slope);
        for (float t : {0.27f, 0.525f, 0.78f})
            _clad({sg * t * X, P + t * (E - P) + 0.168f, 0}, {0.086f, 0.036f, 2 * Z}, lighten(roof, 0.14f), slope,
                  slope.y);
        _mark(TOP, si < 0 ? 1 : 2);

        const float gz = sg * hz;
        // The corner order is swapped between the ends so that both normals point outward.
        if (si > 0)
            tri({-X, E, gz}, {X, E, gz}, {0, P, gz}, wall);
        else
            tri({-X, E, gz}, {0, P, gz}, {X, E, gz}, wall);
        for (int ki : {-1, 1}) {
            const float k = float(ki);
            const Basis board = roll_turn(-k * alpha);
            _clad({k * X / 2, (E + P) / 2, sg * Z}, {w + 0.185f, 0.21f, 0.13f}, trim, board, board.z);
        }
        const Basis none{};
        if (house) {
            const Vec3 c{0, 5.26f, gz};
            // Layers share one centre and grow in thickness, so each shows in front of the last:
            // the frame stands out 0.17, the pane 0.19, the bars 0.215.
            _clad(c, {1.6f, 1.48f, 0.34f}, trim, none, none.z);
            _clad(c, {1.34f, 1.22f, 0.38f}, SLATE, none, none.z);
            _clad(c, {1.37f, 0.1f, 0.43f}, trim, none, none.z);
            _clad(c, {0.1f, 1.23f, 0.43f}, trim, none, none.z);
            for (float zz : {-0.56f * hz, 0.56f * hz}) {
                const Vec3 a{sg * hx, 4.2f, zz};
                _clad(a, {0.34f, 0.81f, 1.45f}, trim, none, none.x);
                _clad(a, {0.39f, 0.61f, 1.18f}, SLATE, none, none.x);
            }
        } else {
            const Vec3 c{0, 4.92f, gz};
            _clad(c, {2.18f, 2.11f, 0.25f}, trim, none, none.z);
            _clad(c, {1.96f, 1.9f, 0.34f}, Color::hex(0x773329), none, none.z);
            for (float r : {PI / 4, -PI / 4}) {
                const Basis bar = roll_turn(r);
                _clad(c, {2.58f, 0.18f, 0.4f}, trim, bar, bar.z);
            }
        }
        _mark(TOP, si < 0 ? 3 : 4);
    }
    if (house) {
        // The base at 5.15 is below the roof line there, so the chimney leaves no gap. With P =
        // 7.52 and a rise of 2.58, the slope at 0.51 X is at 6.20.
        box({0.51f * X, 6.35f, -1.6f}, {0.87f, 2.4f, 0.91f}, Color::hex(0xae4831));
        box({0.51f * X, 7.42f, -1.6f}, {1.06f, 0.24f, 1.12f}, SLATE);
    }
    box({0, P + 0.1f, 0}, {0.32f, 0.25f, 2 * Z + 0.16f}, lighten(roof, 0.17f));
    _mark(TOP, 5);
}

// Tapered tower of sixteen facets with a cap. It is laid out from half.x alone, so it fits a
// square plan.
void Block::_mill() {
    const float R = float(half.x);
    for (int j = 0; j < 4; ++j) {
        const Basis side = yaw_turn(float(j) * PI / 2);
        _clad(side * Vec3{0, 3.39f, R}, {2 * R + 0.55f, 0.23f, 0.55f}, trim, side, side.z);
        _mark(TOP, 7 + j);
    }
    const float step = PI / 8;
    // Angle 0 is +z and grows toward +x, the same sense as `yaw_turn`, so facet corners and the
    // boxes placed with `seg` line up.
    auto rim = [](float a, float y, float r) { return Vec3{r * std::sin(a), y, r * std::cos(a)}; };
    for (int j = 0; j < 16; ++j) {
        const float a = float(j) * step;
        const Vec3 l0 = rim(a - step / 2, 3.45f, 1.04f * R), l1 = rim(a + step / 2, 3.45f, 1.04f * R);
        const Vec3 u0 = rim(a - step / 2, 11.05f, 0.64f * R), u1 = rim(a + step / 2, 11.05f, 0.64f * R);
        // Wound so that the normal points away from the axis.
        const Vec3 out = rim(a, 0, 1);
        const bool flip = (u0 - l0).cross(u1 - l0).dot(out) < 0;
        if (flip) {
            tri(l0, u1, u0, wall);
            tri(l0, l1, u1, wall);
        } else {
            tri(l0, u0, u1, wall);
            tri(l0, u1, l1, wall);
        }
        const Basis seg = yaw_turn(a);
        // At radius 0.995 R a facet needs a width of about 0.396 R; 0.419 R makes neighbouring
        // bands overlap at the corners.
        _clad(seg * Vec3{0, 5.13f, 0.995f * R}, {0.419f * R, 0.32f, 0.37f}, WOOD, seg, seg.z);
        _clad(seg * Vec3{0, 5.73f, 1.015f * R}, {0.12f, 1.06f, 0.13f}, WOOD, seg, seg.z);
        _clad(seg * Vec3{0, 6.22f, 0.999f * R}, {0.409f * R, 0.118f, 0.17f}, WOOD, seg, seg.z);
        // Windows go on alternate facets, leaving out facet 0, where the shaft comes out on the +z
        // side. The tilt leans their tops inward with the taper.
        if (j % 2 == 0 && j > 0) {
            const Basis tilted = seg * Basis::rotation({1, 0, 0}, -0.18f);
            _clad(seg * Vec3{0, 8.29f, 0.784f * R}, {0.89f, 1.61f, 0.21f}, WHITE, tilted, tilted.z);
            const Vec3 pane = seg * Vec3{0, 8.29f, 0.789f * R};
            _clad(pane, {0.65f, 1.35f, 0.29f}, SLATE, tilted, tilted.z);
            _clad(pane, {0.71f, 0.1f, 0.3f}, WHITE, tilted, tilted.z);
        }
        // Groups the facets into quadrants centred on the four sides, matching the trim's
        // fragments 7..10. Facets 14, 15, 0 and 1 give 0, and 2 to 5 give 1. Rounding halves to
        // even would move facet 2 into quadrant 0 and leave the groups unequal.
        _mark(TOP, 7 + nearest(float(j) / 4) % 4);
    }
    disc({0, 11.04f, 0}, 0.85f * R, 0.35f, WOOD, 16, FLAT);
    disc({0, 12.32f, 0}, 0.89f * R, 2.36f, roof, 16, FLAT, 0.26f);
    disc({0, 13.57f, 0}, 0.21f, 0.38f, GOLD, 9, FLAT);
    // Without FLAT the disc's depth runs along z, so this is a horizontal shaft at the front of
    // the tower.
    disc({0, 9.6f, 0.86f * R}, 0.48f, 0.77f * R, WOOD, 9);
    _mark(TOP, 6);
}

void Block::_station() {
    const float x = float(half.x), z = float(half.y);
    box({0, 3.65f, 0}, {2 * x + 0.72f, 0.69f, 2 * z + 0.37f}, roof);
    box({0, 4.1f, 0.42f}, {2 * x + 1.17f, 0.42f, 2 * z + 1.55f}, WHITE);
    box({0, 4.39f, 0.42f}, {2 * x + 1.19f, 0.18f, 2 * z + 1.57f}, Color::hex(0xff8b25));
    const Basis none{};
    for (int ki : {-1, 1}) {
        const float k = float(ki);
        // The canopy is shifted by 0.42 toward +z, and the fascias share that shift to stay on its
        // edges.
        const Vec3 fascia{0, 4.0f, 0.42f + k * (z + 0.86f)};
        _clad(fascia, {4.4f, 1.14f, 0.2f}, roof, none, none.z);
        const Basis chevron = roll_turn(-0.33f);
        for (float cx : {-0.88f, 0.0f, 0.88f})
            _clad(fascia + Vec3{cx, 0, 0}, {0.39f, 0.73f, 0.25f}, GOLD, chevron, chevron.z);
        box({0.69f * k * x, 4.83f, -0.41f * z}, {2.87f, 0.84f, 2.4f}, SLATE);
        for (int j = 0; j < 5; ++j)
            _clad({0.69f * k * x, 5.27f, -0.41f * z + float(j - 2) * 0.39f}, {2.22f, 0.09f, 0.14f}, WHITE, none,
                  none.y);
    }
}

}  // namespace art
