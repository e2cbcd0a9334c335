// The cabin of a fleet body, in the core mesh: seats, dashboard and steering wheel, windscreen,
// and for closed cabins the roof, rear window, side posts and rear quarter panels. The glass
// covers bands of each opening only, so the seats and riders show from outside.

#include "vehicles/motor_body.h"
#include "vehicles/seat_layout.h"

namespace art {

// Adds seats, dashboard, glass and window frames to the mesh it is given, reading the car's
// measures without changing them. The method below places one chair per seat, calls this one, then
// frames the windscreen. Open cars stop there, while closed ones go on to the roof, rear window
// and sides. The block in front of the driver follows the hub of seat 0, or sits on the centre
// line when that seat has none.
void MotorBody::_dashboard(MotorForm& m) const {
    m.box({0, y - 0.054f, firewall + 0.028f}, {1.98f * inside, 0.113f, 0.163f}, INK);
    m.box({0, y - 0.044f, firewall + 0.117f}, {1.9f * inside, 0.021f, 0.022f}, trim);
    const seat_layout::Seat& driver = seat_layout::seat(spec.id, 0);
    const float hub_x = driver.hub ? driver.hub->x : 0.0f;
    m.box({hub_x, y + 0.032f, firewall + 0.023f}, {0.322f, 0.079f, 0.139f}, OUTLINE);
    m.box({hub_x, y + 0.029f, firewall + 0.094f}, {0.241f, 0.041f, 0.016f}, BLUE);
    seat_layout::wheel(m, spec.id);
}

void MotorBody::_cabin(MotorForm& m) const {
    for (int i = 0; i < spec.seats; ++i) seat_layout::chair(m, spec.id, i);
    _dashboard(m);

    const bool open = spec.cabin == "open";
    const float low = y + 0.008f;
    // The safari's value must match the tube height in _signature, also h - 0.36, or its tubes no
    // longer meet the top corners of the windscreen frame.
    const float top = _is("safari") ? h - 0.36f : _is("beach") ? h - 0.135f : _is("tiny") ? h - 0.213f : h - 0.098f;
    const float base = _any({"tiny", "buggy"}) ? 0.629f * w : w - 0.102f;
    if (_is("tiny")) {
        m.walls(MotorForm::rim(0.414f, low, front, peak + 0.08f, 0.126f),
                MotorForm::rim(0.291f, top, peak - 0.165f, peak + 0.06f, 0.09f), SKY, true);
    } else if (!_is("buggy")) {
        // The pane climbs this share of the slope. For an open car, dark glass ends at 0.62 *
        // 0.74, about 0.46 of the way up, and light glass fills the rest to 0.62.
        const float fraction = spec.cabin == "tight" ? 0.215f : open ? 0.62f : 0.22f;
        const Vec3 lf{-base, low, front}, rf{base, low, front}, lt{-tw, top, peak}, rt{tw, top, peak};
        const Vec3 a = _at(lf, lt, fraction), b = _at(rf, rt, fraction);
        const float line = open ? 0.74f : 1.0f;
        const Vec3 ll = _at(lf, a, line), lr = _at(rf, b, line);
        m.face(rf, lf, ll, lr, GLASS);
        m.face(lf, rf, b, a, INK);
        if (open) m.face(lr, ll, a, b, SKY);
        m.beam(lf, lt, 0.101f, 0.092f, paint);
        m.beam(rf, rt, 0.101f, 0.092f, paint);
        m.beam(lt, rt, 0.116f, 0.093f, open ? INK : paint);
        m.beam(lf, rf, 0.111f, 0.048f, INK);
    }
    if (open) return;

    // The drip rim is the widest of the three, so the roof edge overhangs the ink band below and
    // then draws in to tw - 0.02 at the top.
    const auto drip = MotorForm::rim(tw + 0.069f, h - 0.047f, peak - 0.068f, tail + 0.062f, 0.111f);
    m.walls(MotorForm::rim(tw + 0.061f, top - 0.01f, peak - 0.064f, tail + 0.059f, 0.106f), drip, INK, true);
    m.walls(drip, MotorForm::rim(tw - 0.02f, h, peak, tail, 0.087f), roof, true);

    const Vec3 A{-base, low, back}, B{base, low, back}, C{tw, top, tail}, D{-tw, top, tail};
    if (_any({"tow", "kei", "pickup", "panel", "liftback"})) {
        m.face(A, B, _at(B, C, 0.74f), _at(A, D, 0.74f), GLASS);
        m.face(D, C, B, A, INK);
        m.face(_at(A, D, 0.74f), _at(B, C, 0.74f), C, D, SKY);
    } else {
        m.face(A, B, _at(B, C, 0.18f), _at(A, D, 0.18f), GLASS);
        m.face(_at(A, D, 0.88f), _at(B, C, 0.88f), C, D, SKY);
    }
    m.beam(A, D, 0.15f, 0.159f, paint);
    m.beam(B, C, 0.15f, 0.159f, paint);
    m.beam(C, D, 0.118f, 0.121f, paint);
    m.beam(A, B, 0.121f, 0.115f, INK);

    const bool four = spec.seats == 4;
    const bool posted = _any({"panel", "rally"});
    for (float x : {-1.0f, 1.0f}) {
        // The z of the post. With four seats it stands midway between the rows, and door then
        // moves behind the rear seats, where the quarter panel starts.
        float door = four ? float(spec.front + spec.rear) / 2 : tail - 0.164f;
        if (posted) door = float(spec.front) + 0.554f;
        if (four || posted) {
            m.beam({x * base, low, door}, {x * tw, top, door + 0.017f}, 0.075f, 0.084f, INK);
            if (four) door = float(spec.rear) + 0.51f;
        }
        // A panel shorter than 0.12 is left out. The plain case, tail - 0.164, always passes.
        if (tail - door < 0.12f) continue;
        const Vec3 p1{x * base, low, door}, p2{x * tw, top, door + 0.03f}, p3{x * tw, top, tail}, p4{x * base, low, back};
        const Color col = posted ? paint : GLASS;
        m.face(p1, p2, p3, p4, col);
        m.face(p4, p3, p2, p1, col);
        m.beam(p1, p2, 0.104f, 0.094f, paint);
    }
    if (_in(TRUCK)) m.box({0, y + 0.328f, back + 0.025f}, {1.92f * base, 0.694f, 0.083f}, paint);
}

}  // namespace art
