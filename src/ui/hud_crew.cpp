// The crew and damage plate of the driving overlay and the crew helpers the garage shares: who
// is manned, hurt or thrown out, what is broken and repairing, and the roof pod's sides.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "crew/crew_styles.h"
#include "sim/damage_mask.h"
#include "sim/kinds.h"
#include "sim/modules.h"
#include "sim/room.h"
#include "sim/workshop.h"
#include "ui/hud.h"

namespace ui {

namespace {

// Prints one decimal with a comma, so 1.5 becomes "1,5".
std::string comma_tenths(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    std::string s = buf;
    for (char& ch : s)
        if (ch == '.') ch = ',';
    return s;
}

// Lower-cases the Cyrillic and Latin capitals of a UTF-8 text (the labels are in those scripts).
std::string lower(const std::string& s) {
    // Works on bytes: the capitals handled here are one byte in Latin and two bytes led by 0xD0 in
    // Cyrillic. The length stays the same, which is why reserving the input's size is enough.
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 'A' && c <= 'Z') {
            out += char(c + 32);
        } else if (c == 0xD0 && i + 1 < s.size()) {
            const unsigned char d = static_cast<unsigned char>(s[i + 1]);
            if (d >= 0x90 && d <= 0x9F) {  // А..П
                // These lower-case letters share the lead byte: А is D0 90 and а is D0 B0.
                out += char(0xD0);
                out += char(d + 0x20);
            } else if (d >= 0xA0 && d <= 0xAF) {  // Р..Я
                // Here the lower-case letters move to the next lead byte, so the second byte goes
                // down: Р is D0 A0 and р is D1 80.
                out += char(0xD1);
                out += char(d - 0x20);
            } else if (d == 0x81) {  // Ё
                out += char(0xD1);
                out += char(0x91);
            } else {
                // Other letters behind 0xD0, such as the lower-case а to п, are copied as a pair.
                out += char(c);
                out += char(d);
            }
            // The second byte has been consumed, so the loop must step over it.
            ++i;
        } else {
            // Everything else passes through unchanged, including pairs led by 0xD1, which are
            // copied one byte at a time.
            out += char(c);
        }
    }
    return out;
}

}  // namespace

std::string Hud::_lower(const std::string& s) { return lower(s); }

// Seconds until the seat is well again. Empty or out-of-range seats, negative values and
// non-finite values all give 0, so callers can compare the result without checks of their own.
double Hud::_wound(int seat) const {
    if (seat < 0 || seat >= _occupancy() || seat >= 4) return 0.0;
    const double w = _data.wounds[size_t(seat)];
    return std::isfinite(w) ? std::max(0.0, w) : 0.0;
}

int Hud::_next_recovery() const {
    int best = -1;
    for (int s = 0; s < _occupancy(); ++s) {
        const double w = _wound(s);
        if (w <= 0) continue;
        if (best < 0) {
            best = s;
            continue;
        }
        const double b = _wound(best);
        const bool out = w > FIRE_RESUMES, best_out = b > FIRE_RESUMES;
        // The comparisons are strict, so of two equal waits the lower seat is kept.
        if (out != best_out ? out : w < b) best = s;
    }
    return best;
}

// Counts first down to the moment the seat can fire, then down to full health. 5.0 left reads "До
// огня 1,5 с", while exactly 3.5 is already in the second stage and reads "До нормы 3,5 с". The
// thrown-out wording needs a valid seat, so the default of -1 never gives it.
std::string Hud::_recovery_label(double remaining, int seat) const {
    const bool paused = remaining > FIRE_RESUMES;
    const double seconds = paused ? remaining - FIRE_RESUMES : remaining;
    // Rounds up to tenths so that a running count does not show zero early: 0.01 reads "0,1". The
    // tiny subtraction stops floating-point noise from pushing an exact tenth up to the next one.
    const std::string count = comma_tenths(std::ceil(seconds * 10.0 - 1e-9) / 10.0);
    if (paused && seat >= 0 && seat < 4 && (_data.ejected >> seat & 1)) return "Вернётся " + count + " с";
    return (paused ? "До огня " : "До нормы ") + count + " с";
}

int Hud::_active_seats() const {
    int n = 0;
    // A hurt seat counts as active again once its wait is down to the firing threshold.
    for (int s = 0; s < _occupancy(); ++s) n += _wound(s) <= FIRE_RESUMES;
    return n;
}

// Trusts the view record's part only if it is in range and still set in the mask; otherwise the
// workshop's choice for this mask is used. An empty mask gives -1.
int Hud::_repair_part(int mask) const {
    mask &= sim::mask::ALL;
    if (mask == 0) return -1;
    const int p = _data.repair_part;
    if (p >= 0 && p <= 7 && (mask >> p & 1)) return p;
    return sim::workshop::first_part(mask);
}

int Hud::_speed_loss(int mask, int core) {
    // Turns the remaining share of speed into a rounded loss: 0.85 gives 15.
    return int(std::lround(100.0 * (1.0 - sim::Room::speed_fraction(mask & sim::mask::ALL, std::clamp(core, 0, 3)))));
}

std::string Hud::_body_label(int core, int part) const {
    core = std::clamp(core, 0, 3);
    // While the core is intact, a valid part names the damaged area. Halving the index maps pairs
    // to the four names: 0 and 1 are the front wheels, 2 and 3 the rear wheels, 4 and 5 the front
    // of the body, 6 and 7 its rear.
    if (core == 0 && part >= 0 && part <= 7) return std::string(REPAIR_PARTS[size_t(part >> 1)]);
    return std::string(CORE_STATES[size_t(core)]);
}

std::string Hud::_part_name(int index) {
    static constexpr std::array<std::string_view, 4> NAMES = {"Спереди слева", "Спереди справа", "Сзади слева",
                                                              "Сзади справа"};
    // Wheels 0 to 3 and body parts 4 to 7 use the same corner order, so the low two bits are
    // enough: part 5 is front right, like wheel 1.
    return std::string(NAMES[size_t(index & 3)]);
}

// Returns "ok", "lost" or a percentage; `_pod_row` compares these exact words. "lost" means
// damaged but not the side being repaired now.
std::string Hud::_pod_status(int bit) const {
    if (!(_data.pod_damage & bit)) return "ok";
    if (_data.pod_active != bit) return "lost";
    const double t = std::isfinite(_data.pod_repair) ? std::clamp(_data.pod_repair, 0.0, 1.0) : 0.0;
    // Rounded down, so 0.999 shows 99% and 100% appears only at the full value.
    return std::to_string(int(std::floor(100.0 * t))) + "%";
}

std::string Hud::_seat_name(int seat) const {
    seat = std::clamp(seat, 0, 3);
    // The dump truck's last two seats have places of their own, so they are named before the
    // general table is consulted.
    if (_data.kind == sim::kinds::DUMP_TRUCK && seat == 2) return "Сверху · вперёд";
    if (_data.kind == sim::kinds::DUMP_TRUCK && seat == 3) return "Корма · назад";
    // With three seats there is only one at the back, and no left or right to tell apart.
    if (seat == 2 && _capacity() == 3) return "Сзади";
    return std::string(SEATS[size_t(seat)]);
}

int Hud::_skill(int seat) const {
    if (seat < 0 || seat > 3) return 0;
    return std::clamp(_data.skills[size_t(seat)], 0, 3);
}

// Draws on the canvas passed in, not on the HUD itself. An unoccupied seat is only a ring. An
// occupied one shows its state by colour: coral while it cannot fire, gold while it recovers but
// can, otherwise lime for the driver and teal for the rest.
void Hud::_paint_seat(Paint& canvas, Vec2 pos, int seat, float radius) {
    canvas._disk(pos, radius + 1.5f, INK);
    if (seat >= _occupancy()) {
        if (auto* cv = canvas.canvas()) cv->arc(pos, radius - 1, 0, 6.2832f, LOW, 1.5f);
        return;
    }
    const double remain = _wound(seat);
    const bool paused = remain > FIRE_RESUMES;
    // Thrown out counts only while the seat is still unable to fire; after that the ejected bit no
    // longer changes the icon.
    const bool gone = paused && (_data.ejected >> seat & 1);
    Color fill = seat == 0 ? LIME : TEAL;
    if (remain > 0) fill = paused ? CORAL : GOLD;
    canvas._disk(pos, radius, fill);
    canvas._icon(gone ? "jump" : paused ? "plus" : "crew", pos, 1.52f * radius, INK);
    if (remain > 0 && !paused) {
        const Vec2 b = pos + Vec2{6, -6};
        canvas._disk(b, 5, INK);
        canvas._icon("plus", b, 8, LIME);
    }
}

void Hud::_seating(Vec2 at) {
    const int cap = _capacity();
    for (int s = 0; s < cap; ++s) {
        Vec2 p = at;
        // More than two seats form a two-by-two grid with centres 20 apart, two seats share one
        // line, and a single seat stays at the given point. A third seat lands at the lower left.
        if (cap > 2) p = at + Vec2{(s % 2) ? 10.0f : -10.0f, s >= 2 ? 10.0f : -10.0f};
        else if (cap == 2) p = at + Vec2{(s % 2) ? 10.0f : -10.0f, 0};
        const double remain = _wound(s);
        if (s < _occupancy() && remain > 0) {
            const bool paused = remain > FIRE_RESUMES;
            const Color c = paused ? CORAL : LIME;
            _disk(p, 9.5f, INK);
            if (_canvas) {
                _canvas->arc(p, 9.5f, 0, 6.2832f, EDGE, 1.5f);
                // The share of the recovery already done, drawn from the top of the ring: 4.5 of 6
                // seconds left gives a quarter. Waits longer than 6 are clamped and draw no arc.
                const float frac = float(std::clamp(1.0 - remain / WOUND_DURATION, 0.0, 1.0));
                if (frac > 0) _canvas->arc(p, 9.5f, -1.5708f, -1.5708f + 6.2832f * frac, c, 2.0f);
            }
            _icon(paused ? "plus" : "crew", p, 12, c);
        } else {
            const bool manned = s < _occupancy();
            _box({p.x - 8, p.y - 8, 16, 16}, manned ? (s == 0 ? GOLD : TEAL) : EDGE, 5);
            _icon("crew", p, 12, manned ? INK : LOW);
        }
    }
}

void Hud::_pod_row(Vec2 at, float span, int code) {
    const bool pair = code == sim::modules::ROCKET;
    _text(pair ? "Ракеты" : "Турель", at, 17, PAPER);
    const int boxes = pair ? 2 : 1;
    // The widths fill the span exactly: the label takes 82 and the gap between two boxes 4, so a
    // span of 200 gives rocket boxes of 57 each, ending at 82 + 57 + 4 + 57 = 200.
    const float bw = pair ? (span - 86) / 2 : span - 82;
    for (int k = 0; k < boxes; ++k) {
        // Bit 1 is the left side, or the whole turret; bit 2 is the right side and is read only
        // for rockets.
        const int bit = k == 0 ? 1 : 2;
        const Rect r{at.x + 82 + float(k) * (bw + 4), at.y - 14, bw, 28};
        _box(r, INK, 9);
        float x = r.x + 10;
        if (pair) {
            _text(k == 0 ? "Л" : "П", {x, at.y}, 15, LOW);
            x += 16;
        }
        const std::string st = _pod_status(bit);
        if (st == "ok") {
            _icon("check", {x + 8, at.y}, 16, TEAL);
            // The paired boxes are too narrow for words, so they show just the icon or the
            // percentage.
            if (!pair) _text("В строю", {x + 22, at.y}, 15, TEAL);
        } else if (st == "lost") {
            _icon("close", {x + 8, at.y}, 16, Chassis::LOST);
            if (!pair) _text("Повреждена", {x + 22, at.y}, 15, Chassis::LOST);
        } else {
            _text(pair ? st : "Ремонт " + st, {x, at.y}, 15, LIME);
            const float t = float(std::clamp(_data.pod_repair, 0.0, 1.0));
            const Vec2 line[2] = {{r.x + 5, r.y + r.h - 3}, {r.x + 5 + (r.w - 10) * t, r.y + r.h - 3}};
            if (t > 0) _path(line, LIME, 2);
        }
    }
}

void Hud::_crew_button() {
    // The local variable hides the method of the same name, hence the explicit `this`. Without a
    // registered area nothing is drawn.
    const auto area = this->area("crew");
    if (!area) return;
    const int mask = _data.mask & sim::mask::ALL;
    // Broken parts are removed from the dents, so one part is not reported as both.
    const int dents = (_data.dent_mask & sim::mask::ALL) & ~mask;
    const int core = std::clamp(_data.core, 0, 3);
    const int part = _repair_part(mask);
    const double wait = _data.repair_wait;
    // When the record carries no total, it is the repair time plus the wait before it.
    const double total = _data.repair_total.value_or(_data.repair + _data.repair_wait);
    const int current = _next_recovery();
    const int pod = _data.pod_code;
    const bool installed = pod == sim::modules::TURRET || pod == sim::modules::ROCKET;
    const bool damaged = installed && _data.pod_damage != 0;
    const Color accent = wait > 0 ? PAPER : LIME;
    // The worst state picks the outline: a core at 2 or 3 gives coral, any lesser damage or injury
    // gold, and an untouched vehicle the plain rim.
    const Color outline = core >= 2 ? CORAL : (mask || dents || core || damaged || current >= 0) ? GOLD : RIM;
    // Counts the rows drawn further down and must stay in step with them, since the panel's height
    // and row spacing depend on it. Title and body are always there; a hurt crew member, a pod, a
    // broken part and the repair total add one each. A hurt crew and a broken wheel without a pod
    // make 5.
    const int rows = 2 + (current >= 0) + installed + (mask != 0) + (mask != 0 || damaged);
    // Five rows on desktop ask for 5 × 26 + 18 = 148. The area's own height is the upper limit,
    // and the panel below is aligned to the area's bottom edge.
    const float height = std::min(area->h, std::max(_mobile ? 130.0f : 121.0f, float(rows) * (_mobile ? 28 : 26) + 18));
    Rect r{area->x, area->y + area->h - height, area->w, height};
    // A short list needs less width, so the left edge moves in by 40 and the right edge stays in
    // place.
    if (rows <= 3) {
        r.x += 40;
        r.w -= 40;
    }
    _box(r, _tone("crew", PANEL), 21, outline, 3);
    ChassisData d{_data.kind, _data.mask, _data.dent_mask, _data.core, _data.crew};
    _chassis.draw(*this, {r.x + 56, r.y + r.h / 2}, std::min(r.h - 22, 142.0f), d, part, accent,
                  [this](Vec2 p, int seat, float radius) { _seat_mark(p, seat, radius); });

    const float x = r.x + 111, span = r.w - 123, end = _mobile ? span : span - 33;
    // Rows spread out to at most 37 apart and are centred on the panel: at a height of 148, five
    // rows are 26.4 apart, and the first lies two steps above the middle.
    const float step = std::min(37.0f, (r.h - 16) / float(rows));
    float y = r.y + r.h / 2 - step * float(rows - 1) / 2;
    // Title row.
    const bool hurt = current >= 0;
    _icon("crew", {x + 9, y}, 18, hurt ? CORAL : TEAL);
    _text(_data.title, {x + 24, y}, 19, PAPER, end - 64);
    // The figure changes meaning with injuries: those able to fire out of the crew while someone
    // is hurt, otherwise the crew out of the seats. With one of three people out, it reads "2/3".
    const std::string count = hurt ? std::to_string(_active_seats()) + "/" + std::to_string(_occupancy())
                                   : std::to_string(_occupancy()) + "/" + std::to_string(_capacity());
    _text(count, {x + end, y}, 19, PAPER, 0, 1.0f);
    if (!_mobile && !_test_drive()) _shortcut("F", {r.x + r.w - 22, y}, false);
    y += step;
    if (hurt) {
        const double w = _wound(current);
        _text(_seat_name(current) + " · " + _lower(_recovery_label(w, current)), {x, y}, 16,
              w > FIRE_RESUMES ? CORAL : LIME, end);
        y += step;
    }
    // Body row.
    std::string body(CORE_STATES[size_t(core)]);
    // Only an intact core gives way to these finer wordings, and breakage goes before dents. The
    // mask 240 covers bits 4 to 7, the body parts; dents in bits 0 to 3 alone mean worn wheels.
    if (core == 0 && mask) body = "Есть поломки";
    else if (core == 0 && dents) body = (dents & 240) ? "Есть вмятины" : "Износ колёс";
    const Color body_col = (!mask && !dents && core == 0) ? TEAL : core >= 2 ? CORAL : GOLD;
    _text(body, {x, y}, 16, body_col, end - 70);
    const int loss = _speed_loss(mask, core);
    if (loss > 0) {
        _icon("speed", {x + end - 62, y}, 16, CORAL);
        _text("−" + std::to_string(loss) + "%", {x + end, y}, 16, CORAL, 0, 1.0f);
    }
    y += step;
    if (part >= 0) {
        _icon(part < 4 ? "wheels" : "hull", {x + 8, y}, 16, accent);
        _text(_part_name(part), {x + 22, y}, 16, accent);
        _text(_seconds(_data.repair), {x + end, y}, 16, accent, 0, 1.0f);
        y += step;
    }
    if (mask || damaged) {
        _text("Ремонт " + _seconds(total), {x, y}, 16, PAPER);
        // A pending wait takes the place of the speed-up note, and a core at 3 changes the wording
        // to say the vehicle cannot move.
        if (wait > 0) _text((core == 3 ? "Без хода " : "Пауза ") + _seconds(wait), {x + end, y}, 15, LOW, 0, 1.0f);
        else _text(_data.service ? "Ускорен ×3" : "Стоя ×3", {x + end, y}, 15, TEAL, 0, 1.0f);
        y += step;
    }
    if (installed) _pod_row({x, y}, span, pod);
}

void Hud::_portrait_icon(Vec2 pos, int seat) {
    // The face in the 3D rider's colours: the seat's colour style picks both.
    const size_t style = size_t(figures::crew::style(_data.kind, seat)) % figures::crew::HULL.size();
    _disk(pos, 18, INK);
    _disk(pos, 16, figures::crew::HULL[style]);
    _box({pos.x - 3, pos.y - 14, 6, 9}, figures::crew::TRIM[style], 2);
    _box({pos.x - 17, pos.y - 6, 34, 17}, INK, 6);
    // The pupils shift right for even seats and left for odd ones, so neighbours look in different
    // directions.
    const float look = (seat % 2 == 0) ? 1.5f : -1.5f;
    _disk({pos.x + 7, pos.y + 2}, 7, PAPER);
    _disk({pos.x - 7, pos.y + 2}, 6, PAPER);
    _disk({pos.x + 7 + look, pos.y + 2}, 3, INK);
    _disk({pos.x - 7 + look, pos.y + 2}, 3, INK);
    // The injury badge is drawn last, over the portrait's lower right edge, and stays until the
    // wound is fully gone.
    if (_wound(seat) > 0) {
        _disk(pos + Vec2{13, 13}, 7, CORAL);
        _icon("plus", pos + Vec2{13, 13}, 10, INK);
    }
}

}  // namespace ui
