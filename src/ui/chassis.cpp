// The top-down vehicle diagram: measures from the fleet spec (for the specials fixed ones and the
// catalogue's colours), then body, glass, bed, wheels, seats and part markers.
#include "ui/chassis.h"

#include <algorithm>
#include <cmath>

#include "crew/seat_geometry.h"
#include "vehicles/cars/car.h"
#include "vehicles/garage.h"
#include "sim/damage_mask.h"
#include "sim/fleet.h"
#include "sim/kinds.h"
#include "sim/seats.h"

namespace ui {

namespace {

// Shifts a 0xRRGGBB value up one byte and fills the low byte with full alpha.
Color hex(uint32_t rgb) { return engine::rgba_hex((rgb << 8) | 0xff); }
// Moves each channel the share t of its way to white and keeps alpha: 0.5 with t = 0.38 becomes
// 0.69.
Color lighten(Color c, float t) { return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a}; }
Color darken(Color c, float t) { return {c.r * (1 - t), c.g * (1 - t), c.b * (1 - t), c.a}; }
bool one_of(const std::string& s, std::initializer_list<const char*> list) {
    for (const char* v : list)
        if (s == v) return true;
    return false;
}

}  // namespace

// Bit 0 picks right over left and bit 1 rear over front, with negative y as the front: 0 is front
// left, 3 rear right. Only the low two bits count, so parts 4 to 7 map to the same quadrants as 0
// to 3.
Vec2 Chassis::quadrant(int i) { return {(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f}; }

// Parts 0 to 3 are anchored at the wheels, 4 to 7 inside the matching body corner. The result is
// in the car's own units; callers scale and shift it.
Vec2 Chassis::anchor(int i) const {
    const Vec2 q = quadrant(i);
    if (i < 4) return {q.x * track, q.y * axle};
    return {q.x * 0.43f * half.x, q.y * 0.79f * half.y};
}

// Measures are recomputed only when the kind changes, so `draw` can call this every time.
// Everything set here stays in the car's own units, independent of the drawn size.
void Chassis::fit(int id) {
    if (id == kind) return;
    kind = id;
    // At least one seat is assumed, so `count - 1` below is a valid index even for a capacity of
    // zero.
    const int count = std::max(1, sim::seats::capacity(id));
    if (sim::fleet::has(id)) {
        const sim::fleet::FleetSpec& spec = sim::fleet::get_car(id);
        paint = hex(spec.paint);
        trim = hex(spec.trim);
        style = spec.style;
        const float w = float(spec.width) / 2 - 0.041f, l = float(spec.length) / 2 - 0.076f;
        // Tiny and buggy bodies are narrowed while the track below still uses the full width,
        // which leaves their wheels standing outside the body.
        half = {one_of(style, {"tiny", "buggy"}) ? w * 0.73f : w, l};
        cut = one_of(style, {"coupe", "roadster", "muscle", "tiny"}) ? 0.22f : 0.14f;
        axle = float(spec.axle_z);
        tyre = float(spec.wheel);
        const bool wide = one_of(style, {"buggy", "mud", "pickup", "safari", "tow", "beach"});
        // Brings the wheel centres in from the full width by a share of the tyre: width 2.0 and
        // tyre 0.4 give 1 - 0.144 + 0.004 = 0.86, or 0.836 for the wide styles.
        track = float(spec.width) / 2 - tyre * (wide ? 0.42f : 0.36f) + 0.004f;
        const auto& driver = art::seat_layout::seat(id, 0);
        front = driver.front - 0.066f;
        // The cabin normally reaches behind the last seat. With a "bed" cabin it ends behind the
        // driver, leaving the space aft for the bed even when other seats lie there.
        const auto& last = art::seat_layout::seat(id, spec.cabin == "bed" ? 0 : count - 1);
        rear = last.hip.z + 0.411f;
    } else {
        // The catalogue row's colours, read as the scene-built car reads them for its paint.
        const garage::Row& row = garage::entry(id);
        paint = hex(cars::Car::parse_hex(row.body.value_or("")));
        trim = hex(cars::Car::parse_hex(row.trim.value_or("")));
        style = id == sim::kinds::MINIBUS ? "van" : id == sim::kinds::DUMP_TRUCK ? "dump" : "bucket";
        half = id == sim::kinds::MINIBUS ? Vec2{1.071f, 2.098f} : Vec2{1.092f, 2.066f};
        cut = id == sim::kinds::MINIBUS ? 0.18f : 0.08f;
        axle = 1.21f;
        track = 0.922f;
        tyre = 0.461f;
        front = -1.944f;
        rear = id == sim::kinds::MINIBUS ? 1.85f : -0.32f;
    }
    hips.clear();
    for (int s = 0; s < count; ++s) {
        const auto& seat = art::seat_layout::seat(id, s);
        hips.push_back({seat.hip.x, seat.hip.z});
    }
    for (int i = 0; i < 4; ++i) {
        const Vec2 q = quadrant(i);
        // One quarter of the body from the centre outwards, with its outer corner cut off. For
        // half = (1, 2) and cut = 0.2 the points are (0,0), (0,2), (0.8,2), (1,1.8), (1,0); the
        // quadrant signs mirror them into place.
        const Vec2 pts[5] = {{0, 0}, {0, half.y}, {half.x - cut, half.y}, {half.x, half.y - cut}, {half.x, 0}};
        corners[size_t(i)].clear();
        for (const Vec2& p : pts) corners[size_t(i)].push_back({p.x * q.x, p.y * q.y});
    }
}

void Chassis::_bed(Paint& ui, Vec2 c, float s, bool occupied) {
    // The bed fills what is left between the cabin's rear and the tail, less small gaps. With rear
    // = -0.32 and half.y = 2.066 it is 2.066 + 0.25 - 0.11 = 2.206 long; under 0.3 nothing is
    // drawn.
    const float top = rear + 0.07f, bw = 0.78f * half.x, len = half.y - top - 0.11f;
    if (len < 0.3f) return;
    const Rect bed{c.x - bw * s, c.y + top * s, 2 * bw * s, len * s};
    ui._box(bed, darken(paint, 0.55f), 3, trim, 0);
    const Vec2 mid = bed.centre();
    if (style == "bucket") {
        ui._disk({mid.x, bed.y + 0.2f * bed.h}, 0.46f * s, RUBBER);
        ui._box({mid.x - 4, bed.y + 0.15f * bed.h, 8, 0.7f * bed.h}, paint, 2, INK, 0);
        ui._box({mid.x - 8, bed.y + bed.h - 8, 16, 7}, trim, 2);
    } else if (style == "dump" && !occupied) {
        // The load is six disks in two columns, with rows at 0.2, 0.5 and 0.8 of the bed. An
        // occupied dump bed skips it and gets the plain ribs of the last branch.
        const float r = 0.37f * bw * s;
        for (int i = 0; i < 6; ++i)
            ui._disk({mid.x + ((i % 2) ? 0.45f : -0.45f) * bw * s, bed.y + bed.h * (0.2f + 0.3f * float(i / 2))}, r,
                     (i % 3) ? EDGE : LOW);
    } else if (style == "tow") {
        const Vec2 v[3] = {{mid.x - 8, bed.y + 6}, {mid.x, bed.y + bed.h - 6}, {mid.x + 8, bed.y + 6}};
        ui._path(v, trim, 2.4f);
    } else {
        for (int i = -1; i <= 1; ++i) {
            const Vec2 rib[2] = {{mid.x + float(i) * 0.5f * bw * s, bed.y + 4}, {mid.x + float(i) * 0.5f * bw * s, bed.y + bed.h - 4}};
            ui._path(rib, paint, 2.0f);
        }
    }
}

// Paints from the bottom up: base plate, body quarters, stripes, glass, bed, wheels, seat marks,
// damage markers. The order matters, since later shapes cover earlier ones.
void Chassis::draw(Paint& ui, Vec2 c, float height, const ChassisData& data, int part, Color accent,
                   const std::function<void(Vec2, int, float)>& seat_mark) {
    fit(data.kind);
    const int mask = data.mask & sim::mask::ALL;
    // A lost part is removed from the dents, so it is never marked as both: mask 0b01 with dents
    // 0b11 leaves 0b10.
    const int dents = (data.dent_mask & sim::mask::ALL) & ~mask;
    const int core = std::clamp(data.core, 0, 3);
    // Fits the car to the height but limits its half width to 42 pixels. With half = (1.092,
    // 2.066), track 0.922 and height 200, the height allows 48.4 and the width 42 / 1.112 = 37.8,
    // so 37.8 wins.
    const float s = std::max(0.01f, std::min(height / (2 * half.y), 42.0f / std::max(half.x, track + 0.19f)));
    const Color rim = core >= 2 ? CORAL : core == 1 ? WORN : LOW;
    ui._box({c.x - 0.65f * half.x * s, c.y - 0.92f * half.y * s, 1.3f * half.x * s, 1.84f * half.y * s}, RUBBER, 5,
            rim, 0);
    for (int i = 0; i < 4; ++i) {
        std::vector<Vec2> poly;
        for (const Vec2& p : corners[size_t(i)]) poly.push_back(c + p * s);
        // A lost quarter gets a translucent fill, letting the base plate show through, and
        // `continue` skips its lamp. The first point is appended only after the fill, to close the
        // outline.
        if (mask & sim::mask::corner(i)) {
            ui._polygon(poly, engine::rgba_hex(0x641e32a6));
            poly.push_back(poly.front());
            ui._path(poly, LOST, 2);
            continue;
        }
        ui._polygon(poly, paint);
        poly.push_back(poly.front());
        ui._path(poly, lighten(paint, 0.38f), 1.6f);
        const Vec2 q = quadrant(i);
        const Vec2 lamp = c + Vec2{q.x * 0.59f * half.x, q.y * (half.y - 0.085f)} * s;
        ui._box({lamp.x - 5, lamp.y - 1.5f, 10, 3}, i < 2 ? PAPER : LOST, 1);
    }
    if (one_of(style, {"roadster", "muscle", "liftback", "coupe", "tiny", "rally"})) {
        for (float side : {-1.0f, 1.0f}) {
            const Vec2 stripe[2] = {c + Vec2{side * 0.1f, 0} * s, c + Vec2{side * 0.1f, -(half.y - 0.08f)} * s};
            ui._path(stripe, trim, 3.1f);
        }
    }
    const Rect glass{c.x - 0.81f * half.x * s, c.y + front * s, 1.62f * half.x * s, (rear - front) * s};
    ui._box(glass, GLASS, 5, INK, 0);
    if (!one_of(style, {"buggy", "tiny"}) && glass.w > 8) {
        const Vec2 glint[2] = {{glass.x + 4, glass.y + 2}, {glass.x + glass.w - 4, glass.y + 2}};
        ui._path(glint, SKY, 1.5f);
    }
    if (one_of(style, {"pickup", "kei", "dump", "bucket", "panel", "tow"})) _bed(ui, c, s, data.crew >= 2);
    if (style == "taxi") ui._checks({glass.centre().x - 10, glass.centre().y - 4}, 4, 5, INK);
    if (style == "mud" || style == "safari") {
        ui._disk(c + Vec2{0, half.y} * s, 7, RUBBER);
        ui._disk(c + Vec2{0, half.y} * s, 4, trim);
    }
    for (int i = 0; i < 4; ++i) {
        const Vec2 w = c + anchor(i) * s;
        // The width has a floor of ten pixels so that wheels stay visible on a small diagram; the
        // length keeps to scale.
        const float ww = std::max(10.0f, 0.93f * tyre * s), wl = 2 * tyre * s;
        const Rect r{w.x - ww / 2, w.y - wl / 2, ww, wl};
        if (mask & (1 << i)) {
            ui._box(r, engine::rgba_hex(0x490f28ff), 3, LOST, 0);
        } else {
            ui._box(r, RUBBER, 3, LOW, 0);
            for (float t : {-0.44f, 0.0f, 0.44f}) {
                const Vec2 tread[2] = {{r.x + 2, w.y + t * tyre * s}, {r.x + r.w - 2, w.y + t * tyre * s}};
                ui._path(tread, EDGE, 1.2f);
            }
        }
    }
    for (size_t seat = 0; seat < hips.size(); ++seat)
        if (seat_mark) seat_mark(c + hips[seat] * s, int(seat), std::min(10.5f, 0.35f * s));
    for (int i = 0; i < 8; ++i) {
        const bool lost = mask & (1 << i), dented = dents & (1 << i);
        // Intact parts are skipped before the highlight below, so the selected part gets its ring
        // only when it is lost or dented.
        if (!lost && !dented) continue;
        Vec2 at = c + anchor(i) * s;
        if (i >= 4) {
            const Vec2 q = quadrant(i);
            // Body markers leave their anchors for the car's ends: at least 10 pixels off the
            // centre line and 7 pixels inside the edge.
            at = {c.x + q.x * std::max(10.0f, 0.39f * half.x * s), c.y + q.y * (half.y * s - 7)};
        }
        if (i == part) {
            if (auto* cv = ui.canvas()) cv->arc(at, 11.3f, 0, 6.2832f, accent, 3.3f);
        }
        ui._disk(at, 8.5f, lost ? LOST : WORN);
        if (lost) ui._icon("close", at, 12, RUBBER);
        else ui._center("!", at, 14, RUBBER);
    }
}

}  // namespace ui
