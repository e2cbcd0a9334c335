// The driving overlay: series clock, task panel, garage button, wallet, status box, pads,
// speedometer, toast and the compact settings popover, plus the series and reward values.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <span>

#include "sim/road_run.h"
#include "ui/hud.h"

namespace ui {

namespace {

// Paints the driving overlay from the view record and derives the series and reward values it
// shows. _driving runs one of two ordered step tables, for driving or on foot, and each piece
// looks up its own area and usually draws nothing when the layout lacks it. The value helpers feed
// the clock, task panel and route box, so these agree on grace, bonus and paid state. FrameMetrics
// collects frame times for the status box, and SettingsPopover keeps its open flag between its
// paint, hit test and input.
constexpr float PI = std::numbers::pi_v<float>;

// "%.1f" with a decimal comma; printf's decimal point depends on the locale, this does not.
std::string tenths(double v) {
    if (!std::isfinite(v)) v = 0;
    // Rounding to whole tenths first lets the carry reach the integer part: 9.96 becomes 100
    // tenths and prints "10,0". The sign is written apart because -4 / 10 is 0 and would lose it:
    // -0.37 prints "-0,4", while -0.04 rounds to zero and has no minus.
    const long long t = std::llround(v * 10.0);
    const long long a = t < 0 ? -t : t;
    return (t < 0 ? "-" : "") + std::to_string(a / 10) + "," + std::to_string(a % 10);
}

// Rounds to the nearest integer, with a non-finite value shown as 0.
std::string whole(double v) { return std::to_string(std::isfinite(v) ? std::llround(v) : 0LL); }

}  // namespace

// -- Values -------------------------------------------------------------------------------------

double Hud::_series() const { return std::isfinite(_data.series) ? std::max(0.0, _data.series) : 0.0; }

// Seconds left to resume a broken series. It is zero while the series runs or when there is none
// to save, so callers can read any positive value as "paused". The result stays within 0 to 4.
double Hud::_grace() const {
    if (_data.active || _series() == 0) return 0;
    // `grace` is seconds already: the client converts the road series' hold from steps.
    return std::isfinite(_data.grace) ? std::clamp(_data.grace, 0.0, 4.0) : 0.0;
}

int Hud::_road_reward() const {
    // Series seconds become whole simulation steps. The small addend keeps a product that floating
    // point leaves just under a whole step from being floored to the step before.
    return sim::road_run::bonus(0, int(std::floor(_series() * sim::road_run::HZ + 0.0001)));
}

// A test drive pays nothing, and that check comes before the bonus carried by the view record,
// which in turn wins over the locally computed value.
int Hud::_series_bonus() const {
    if (_test_drive()) return 0;
    if (_data.bonus) return *_data.bonus;
    return _data.mission == 0 ? _road_reward() : sim::road_run::PASSIVE;
}

// Task 0 uses the series bonus when it is the current mission, and the plain road reward when
// another one is. The other tasks read PAYOUT with actions included or BONUS without; an index
// outside 0 to 5 gives 0 instead of reading past the tables.
int Hud::_mission_reward(int task, bool include_actions) const {
    if (_test_drive()) return 0;
    if (task == 0) return _data.mission == 0 ? _series_bonus() : _road_reward();
    if (task < 0 || task > 5) return 0;
    return include_actions ? PAYOUT[size_t(task)] : BONUS[size_t(task)];
}

// Only tasks 1 and 4 can count as paid, and only while they are the current mission, because
// job_paid belongs to that mission alone.
bool Hud::_job_paid(int task) const { return (task == 1 || task == 4) && task == _data.mission && _data.job_paid; }

// Tells whether leaving the current mission would discard something: task 0 has nothing to lose,
// and neither does a job already paid.
bool Hud::_loses_progress() const { return _data.mission != 0 && _data.progress > 0 && !_job_paid(_data.mission); }

// Lightens the colour by 0.15 when the pointer hovers over the key or any finger holds it. The
// empty-key check keeps a nameless piece from matching an empty hover.
Color Hud::_tone(std::string_view key, Color base) const {
    if (!key.empty() && _hover == key) return base.lightened(0.15f);
    for (const auto& [f, role] : _touches) {
        if (role == key) return base.lightened(0.15f);
    }
    return base;
}

// -- Small parts --------------------------------------------------------------------------------

void Hud::_shortcut(std::string_view label, Vec2 pos, bool dark) {
    _box({pos.x - 13, pos.y - 13, 26, 26}, dark ? INK : SOFT, 7);
    _center(label, pos, 15, PAPER);
}

void Hud::_voices_button() {
    const auto r = area("voices");
    // With the compact settings the popover's button stands in its place.
    if (!r || _compact_settings()) return;
    const bool on = _data.voices;
    _box(*r, _tone("voices", PANEL), 19, on ? SKY : EDGE, 2);
    const Vec2 c = r->centre();
    // Without touch controls the icon moves 9 left so that the key letter, 16 further right, fits
    // beside it.
    const float dx = _mobile ? 0.0f : -9.0f;
    _icon(on ? "voices" : "silent", c + Vec2{dx, -10}, 24, on ? SKY : LOW);
    if (!_mobile) _text("N", c + Vec2{dx + 16, -10}, 15, LOW);
    _center(on ? "Голоса" : "Без реплик", c + Vec2{0, 13}, 15, on ? PAPER : LOW, r->w - 8);
}

// The first of these areas that exists anchors the wallet, so their order is a priority. The box
// is 118 wide and starts 128 to the left, which leaves a gap of 10. With none of them the
// rectangle is empty.
Rect Hud::_wallet_box() const {
    for (const char* name : {"back_to_fleet", "toggle", "quit", "sound"}) {
        if (auto r = area(name)) return {r->x - 128, 18, 118, 62};
    }
    return {};
}

void Hud::_coin(const Rect& r) {
    const Vec2 c = r.centre();
    if (_test_drive()) {
        _box(r, INK, 18, GOLD, 2);
        _center("ПРОБНЫЙ", c + Vec2{0, -11}, 17, GOLD, r.w - 12);
        _center("ЗАЕЗД", c + Vec2{0, 12}, 17, PAPER, r.w - 12);
        return;
    }
    // A negative delta counts as no gain, so spending never shows here. While there is a gain, its
    // amount takes the place of the heading and the border changes colour.
    const int gain = std::max(0, _data.silver_delta);
    _box(r, PANEL, 24, gain > 0 ? LIME : RIM, 3);
    _icon("coin", {r.x + 22, c.y}, 30);
    const float tx = c.x + 16;
    if (gain > 0) _center("+" + _silver(gain), {tx, c.y - 12}, 17, LIME, r.w - 50);
    else _center("СЕРЕБРО", {tx, c.y - 12}, 12, LOW, r.w - 50);
    _center(_silver(_data.coins), {tx, c.y + 11}, 20, SILVER, r.w - 50);
}

// The key names the hit area, the icon and the colour at once, so a new pad needs all three to
// match. A pressed pad moves 3 units down as a whole, and the jump pad has its own wide shape and
// returns early.
void PadControls::_pad(Hud& h, std::string_view key, std::string_view label, std::string_view hotkey) {
    const auto a = h.area(key);
    if (!a) return;
    const bool on = h._down(key);
    const float down = on ? 3.0f : 0.0f;
    const Vec2 c = a->centre() + Vec2{0, down};
    const std::string_view caption = h._mobile ? label : hotkey;
    if (key == "jump") {
        h._box({c.x - 102, c.y - 28, 204, 56}, h._tone(key, on ? TEAL : PANEL), 27, on ? PAPER : SKY, on ? 0.0f : 4.0f);
        h._icon("lift", c + Vec2{-72, 0}, 30, on ? INK : SKY);
        h._center(caption, c + Vec2{12, 0}, 18, on ? INK : PAPER, 140);
        return;
    }
    const Color accent = key == "gas" ? LIME : key == "brake" ? CORAL : BLUE;
    const float radius = 0.46f * a->h;
    const Vec2 bc = c + Vec2{0, -9};
    h._badge(bc, radius, h._tone(key, on ? TEAL : accent), on ? LIME : PAPER);
    const bool pedal = key == "gas" || key == "brake";
    h._icon(key, bc, 0.91f * radius, on ? INK : pedal ? INK : PAPER);
    // The caption plate fits the text plus 22, kept between 38 and the pad's width: a text 40 wide
    // gets a plate of 62. std::clamp requires the area to be at least 38 wide.
    const float tw = std::clamp(h._measure_text(caption, 18) + 22, 38.0f, a->w);
    const float top = a->y + a->h - 27 + down;
    h._box({c.x - tw / 2, top, tw, 28}, INK, 14, on ? TEAL : RIM);
    h._center(caption, {c.x, top + 14}, 18, PAPER, tw - 8);
}

// -- Series clock -------------------------------------------------------------------------------

void Hud::_vuda_clock() {
    const Rect r{18, 18, 300, 78};
    // A stunt in task 0 replaces the series clock with its own live value and peak.
    if (_data.stunt && _data.mission == 0) {
        _box(r, PANEL, 35, RIM, 4);
        const bool pinch = _data.stunt_target == "pinch";
        // Speed is converted from metres per second here, but stunt_peak is printed unconverted
        // with the km/h unit. For other stunts both values are heights in metres.
        const std::string value = pinch ? whole(std::fabs(_data.v) * 3.6) + " км/ч" : tenths(_data.altitude) + " м";
        const std::string peak = pinch ? whole(_data.stunt_peak) + " км/ч" : tenths(_data.stunt_peak) + " м";
        _text(pinch ? "Разгон" : "Высота", {38, 40}, 18, PAPER);
        _text(value, {298, 40}, 28, TEAL, 150, 1.0f);
        _text("Максимум", {38, 74}, 15, SKY);
        _text(peak, {298, 74}, 15, SKY, 120, 1.0f);
        return;
    }
    const double left = _grace();
    const bool held = left > 0;
    const Color accent = held ? GOLD : _data.active ? TEAL : LOW;
    _box(r, PANEL, 35, held ? GOLD : RIM, 4);
    const Vec2 ring{59, 57};
    _disk(ring, 32, INK);
    if (_canvas) _canvas->arc(ring, 30, 0, 2 * PI, EDGE, 4);
    // During a pause the ring empties with the time left, out of 4 seconds after an impact and 1.5
    // otherwise: 0.75 of 1.5 is half a ring. Without a pause it fills once per 30 seconds of
    // series, so 75 seconds also give half.
    const double fraction = held ? left / (_data.impact_pause ? 4.0 : 1.5) : std::fmod(_series(), 30.0) / 30.0;
    if (fraction > 0 && _canvas)
        _canvas->arc(ring, 30, -PI / 2, -PI / 2 + 2 * PI * float(std::min(1.0, fraction)), accent, 4.5f);
    // The countdown comes first, then the bonus, and the timer icon fills the ring only when there
    // is neither.
    if (held) {
        _center(_time_left(), ring, 15, GOLD, 56);
    } else if (_series_bonus() > 0) {
        _icon("coin", ring + Vec2{0, -10}, 20);
        _center("+" + std::to_string(_series_bonus()), ring + Vec2{0, 12}, 17, LIME, 56);
    } else {
        _icon("timer", ring, 30, accent);
    }
    _text(held ? "ПАУЗА" : "СЕРИЯ", {104, 42}, 16, accent);
    _text(_format_time(_series()), {298, 42}, 30, held ? GOLD : PAPER, 120, 1.0f);
    _text("Рекорд", {104, 76}, 15, SKY);
    _text(_data.best > 0 ? _format_time(_data.best) : "—", {298, 76}, 15, SKY, 100, 1.0f);
}

// -- Task panel ---------------------------------------------------------------------------------

void Hud::_objective() {
    const auto a = area("missions");
    if (!a) return;
    const Rect r = *a;
    // The clamp keeps the task usable as an index into the icon, title and target tables below.
    const int task = std::clamp(_data.mission, 0, 5);
    _box(r, _tone("missions", PANEL), 31, RIM, 3);
    const Vec2 emblem{r.x + 34, r.y + r.h / 2};
    _disk(emblem, 27, INK);
    _disk(emblem, 25, TEAL);
    _icon(TASK_ICONS[size_t(task)], emblem, 30, INK);
    // The text leaves 69 units free on each side, for the emblem at the left and the dial at the
    // right.
    const float tx = r.x + 69, span = r.w - 138;
    const float upper = r.y + r.h * 0.34f, lower = r.y + r.h * 0.72f;
    // The route box hangs 6 units under the panel but is centred on the screen, not on the panel.
    const Rect route{bounds.x / 2 - 184, r.y + r.h + 6, 368, 38};
    // A stunt takes over the whole panel, including the dial's place, and returns after drawing
    // the route.
    if (task == 0 && _data.stunt) {
        const bool pinch = _data.stunt_target == "pinch";
        _text(pinch ? "Таран у стены" : std::string("Трамплин  ·  ") + (_data.stunt_target == "mill" ? "Мельница" : "Дом"),
              {tx, upper}, 20, PAPER, span);
        // The roof_open flag means success in both stunts: the crushed car in the pinch, the
        // broken roof in the jump.
        const char* line = pinch ? (_data.roof_open ? "«Шмель» смят!" : "Прижми «Шмеля»")
                                 : (_data.roof_open ? "Верх снесён!" : "Пробей крышу");
        _text(line, {tx, lower}, 16, _data.roof_open ? LIME : TEAL, span);
        if (_data.roof_open) _icon("check", {r.x + r.w - 34, r.y + r.h / 2}, 30, LIME);
        _route(route);
        return;
    }
    const bool paid = _job_paid(task);
    _text(TASKS[size_t(task)], {tx, upper}, 20, PAPER, span);
    const std::string left_text = paid                          ? "Выполнено"
                                  : task == 0 && _test_drive() ? "Без наград"
                                  : _mobile                    ? "Задания"
                                                               : "Задания  M";
    _text(left_text, {tx, lower}, 16, TEAL);
    const float right_end = tx + span;
    if (task == 0) {
        _text(_test_drive() ? "Осталось" : "До бонуса", {right_end, lower}, 16, LOW, 0, 1.0f);
    } else if (_test_drive()) {
        _text("Без наград", {right_end, lower}, 16, LOW, 0, 1.0f);
    } else if (_mission_reward(task) > 0 && !paid) {
        _icon("coin", {tx + 0.63f * span, lower}, 18);
        const std::string amount = (task == 2 || task == 3 ? "до " : "+") + std::to_string(_mission_reward(task));
        _text(amount, {tx + 0.63f * span + 12, lower}, 16, SILVER);
    }
    const Vec2 dial{r.x + r.w - 34, r.y + r.h / 2};
    _disk(dial, 25, INK);
    if (_canvas) _canvas->arc(dial, 24, 0, 2 * PI, EDGE, 2);
    const int goal = TARGETS[size_t(task)];
    const int progress = std::clamp(_data.progress, 0, goal);
    // Progress is clamped to the goal, so a progress above zero implies a goal above zero and the
    // division below is sound. A paid job fills the ring whatever its progress says.
    if ((progress > 0 || paid) && _canvas) {
        const float f = paid ? 1.0f : float(progress) / float(goal);
        _canvas->arc(dial, 24, -PI / 2, -PI / 2 + 2 * PI * f, LIME, 3.5f);
    }
    if (task == 0) _center(std::to_string(30 - progress) + " с", dial, 15, PAPER, 40);
    else if (paid) _icon("check", dial, 26, LIME);
    else _center(std::to_string(progress) + "/" + std::to_string(goal), dial, 15, PAPER, 40);
    _route(route);
}

// -- Garage button and status box ---------------------------------------------------------------

void Hud::_garage_button() {
    // The key selects both the hit area and the highlight, so in a test drive the same button
    // becomes the way back to the build.
    const std::string key = _test_drive() ? "back_to_fleet" : "toggle";
    const auto a = area(key);
    if (!a) return;
    _box(*a, _tone(key, LIME), 26, PAPER, 4);
    const Vec2 c = a->centre();
    _icon(_test_drive() ? "tune" : "garage", {a->x + 30, c.y}, 30, INK);
    _center(_test_drive() ? "К сборке" : "Гараж", {c.x + 8, c.y}, 22, INK, a->w - 80);
    if (!_test_drive() && !_mobile) _shortcut("G", {a->x + a->w - 24, c.y});
}

void Hud::_status_box() {
    const auto a = area("online");
    // The simple career HUD has no status box on foot.
    if (!a || (_walking() && _simple_hud())) return;
    const Rect r = *a;
    _box(r, _tone("online", PANEL), 21, CLEAR, 2);
    const float cy = r.y + r.h / 2;
    _icon(_test_drive() ? "speed" : "signal", {r.x + 20, cy}, 22, _data.online ? TEAL : GOLD);
    const float tx = r.x + 38, right = r.x + r.w - 14;
    char buf[96];
    // The order of the branches is the priority. A test drive shows its note unless the metrics
    // are on; being offline outside a test drive hides the metrics too; the startup times come
    // next, and the room's counts are what remains.
    if (_test_drive() && !_frame.on()) {
        _text("Без наград и трат серебра", {tx, cy}, 16, PAPER, r.w - 52);
    } else if (!_data.online && !_test_drive()) {
        _text("Тренировка", {tx, cy}, 17, LIME);
        _text("В сеть", {right - 26, cy}, 17, LIME, 0, 1.0f);
        _icon("right", {right - 10, cy}, 18, LIME);
    } else if (_frame.on()) {
        const int fps = _frame.fps();
        // The rate is 0 until the first full second has been sampled, and the box shows a waiting
        // text until then.
        _text(fps > 0 ? std::to_string(fps) + " FPS" : "Замер…", {tx, cy}, 17, PAPER);
        if (fps > 0) {
            std::snprintf(buf, sizeof buf, "p95 %d мс", _frame.p95());
            _text(buf, {tx + 96, cy}, 17, TEAL);
        }
        if (startup_ms > 0) _text("Вход " + tenths(startup_ms / 1000.0) + " с", {right, cy}, 17, GOLD, 0, 1.0f);
    } else if (startup_ms > 0 && now() < startup_until) {
        _text(download_ms > 0 ? "Файлы " + tenths(download_ms / 1000.0) + " с" : "Комната " + std::to_string(_data.room),
              {tx, cy}, 17, PAPER);
        _text("Вход за " + tenths(startup_ms / 1000.0) + " с", {right, cy}, 17, TEAL, 0, 1.0f);
    } else {
        _text("Комната " + std::to_string(_data.room), {tx, cy}, 17, PAPER);
        _text("Людей " + std::to_string(_data.humans), {tx + 118, cy}, 17, TEAL);
        _text("Ботов " + std::to_string(_data.bots), {right, cy}, 17, GOLD, 0, 1.0f);
    }
}

// -- Frame metrics ------------------------------------------------------------------------------

void FrameMetrics::record(int64_t t) {
    const int64_t span = t - _prev_us;
    const bool first = _prev_us == 0;
    _prev_us = t;
    // A zero previous time marks the first frame, which has no span yet. Spans of a second or
    // more, such as after a suspended window, are dropped so that they don't distort the sample;
    // _prev_us is already updated, so the next span is measured from this frame.
    if (first || span <= 0 || span >= 1000000) return;
    _sample_us += span;
    _times.push_back(float(double(span) / 1000.0));
    // The sample closes once the accepted spans add up to a second. Each is shorter than that, so
    // at least two are present and the index below is valid.
    if (_sample_us >= 1000000) {
        const size_t n = _times.size();
        // The count is divided by the time actually sampled, which usually runs slightly over a
        // second: 50 frames in 1,010,000 microseconds give 49.5 and show as 50.
        _fps = int(std::lround(double(n) * 1e6 / double(_sample_us)));
        std::sort(_times.begin(), _times.end());
        // Takes the nearest rank in the sorted times: with 50 frames, ceil(47.5) - 1 = 47, the
        // third longest.
        _p95 = int(std::lround(_times[size_t(std::ceil(0.95 * double(n))) - 1]));
        _sample_us = 0;
        _times.clear();
    }
}

void FrameMetrics::toggle() {
    _on = !_on;
    // Zero makes the next recorded frame count as the first, so the time spent switched off never
    // enters a sample.
    _prev_us = 0;
    _sample_us = 0;
    _times.clear();
    // A zero rate also hides the old p95 in the status box, which prints it only beside a positive
    // rate.
    _fps = 0;
}

// -- Speedometer and toast ----------------------------------------------------------------------

Rect Hud::_speed_box() const {
    const Rect right = area("right").value_or(Rect{});
    // The speedometer starts 12 units right of the right pad. In portrait it also has to end 12
    // before the brake, so its width depends on the gap; in landscape it is a fixed square.
    const float left = right.x + right.w + 12;
    if (!_portrait) return {left, bounds.y - 172, 157, 157};
    const Rect brake = area("brake").value_or(Rect{});
    return {left, bounds.y - 159, brake.x - left - 12, 144};
}

void Hud::_speedometer(Vec2 centre) {
    const Rect box = _speed_box();
    const float radius = std::min(box.w, box.h) / 2;
    // A portrait layout with no room between the pads gives a width of zero or less, and then
    // nothing is drawn.
    if (radius <= 0) return;
    const double kmh = std::isfinite(_data.v) ? std::fabs(_data.v) * 3.6 : 0.0;
    // The scale ends at 160 km/h; faster driving keeps the dial full while the number goes on
    // rising.
    const float fill = float(std::clamp(kmh / 160.0, 0.0, 1.0));
    _disk(centre + Vec2{0, 3}, radius + 1, engine::rgba_hex(0x05143368));
    _disk(centre, radius, PANEL);
    if (_canvas) _canvas->arc(centre, radius, 0, 2 * PI, RIM, 2);
    // The scale runs clockwise from the lower left over the top to the lower right, 244.8 degrees
    // in all.
    const float start = 0.82f * PI, sweep = 1.36f * PI;
    for (int j = 0; j < 28; ++j) {
        const float a = start + sweep * float(j) / 27.0f;
        const float inner = radius - (j % 3 == 0 ? 18.0f : 13.0f);
        const Vec2 dir{std::cos(a), std::sin(a)};
        // At 80 km/h the fill is 0.5, so 0.5 * 28 = 14 and segments 0 to 13 are lit. The colour
        // changes at segments 18 and 23, which light above about 103 and 131 km/h.
        const bool lit = fill * 28.0f > float(j);
        const Color col = !lit ? EDGE : j >= 23 ? CORAL : j >= 18 ? LIME : TEAL;
        const Vec2 pts[2] = {centre + dir * inner, centre + dir * (radius - 6)};
        _path(pts, col, 4);
    }
    const float a = start + sweep * fill;
    const Vec2 dir{std::cos(a), std::sin(a)}, side{-dir.y, dir.x};
    // The pointer is a triangle with its tip near the rim and its base 16 units further in, spread
    // 5 to each side along the perpendicular.
    const Vec2 tri[3] = {centre + dir * (radius - 6), centre + dir * (radius - 22) + side * 5,
                         centre + dir * (radius - 22) - side * 5};
    _polygon(tri, LIME);
    _center(whole(kmh), centre + Vec2{0, -8}, 34, PAPER, radius * 1.4f);
    _center("КМ/Ч", centre + Vec2{0, 16}, 12, LOW);
    // The small threshold keeps a car that barely rolls back from flickering to the reverse label.
    const bool back = _data.v < -0.15;
    const std::string surface = back ? "Назад" : _data.terrain;
    _center(surface, centre + Vec2{0, 34}, 14, back ? CORAL : surface == "Асфальт" ? TEAL : LIME, radius * 1.3f);
}

// Chooses the place by mode: under the task panel when driving in portrait, between the
// speedometer and the brake in landscape, above the info card on foot on a portrait phone, and
// otherwise 66 units above the anchor. Each place also sets the greatest width the toast may take.
Rect Hud::_toast_box(Vec2 anchor, std::string_view text) {
    if (text.empty()) return {};
    Vec2 centre = anchor - Vec2{0, 66};
    float limit = _portrait ? bounds.x - 376 : 540;
    if (!_walking()) {
        if (_portrait) {
            const Rect m = area("missions").value_or(Rect{});
            centre = {bounds.x / 2, m.y + m.h + 79};
            limit = bounds.x - 60;
        } else {
            const Rect sb = _speed_box();
            const Rect brake = area("brake").value_or(Rect{});
            const float start = sb.x + sb.w + 16, end = brake.x - 16;
            centre = {(start + end) / 2, bounds.y - 51};
            limit = std::min(510.0f, end - start);
        }
    }
    if (_walking() && _mobile && _portrait) {
        const Rect card = _foot_info();
        centre = {card.centre().x, card.y - 34};
        limit = card.w;
    }
    // The box follows the measured text with 26 units of padding on each side until it meets the
    // limit; _toast then passes the narrower inner width to the text.
    const float w = std::min(_measure_text(text, 20) + 52, limit);
    return {centre.x - w / 2, centre.y - 22, w, 44};
}

void Hud::_toast(Vec2 anchor) {
    const std::string text = _toast_text();
    if (text.empty()) return;
    const Rect r = _toast_box(anchor, text);
    _box(r, INK, 22, TEAL, 4);
    _center(text, r.centre(), 20, PAPER, r.w - 38);
}

// -- Settings popover ---------------------------------------------------------------------------

void SettingsPopover::paint(Hud& h) {
    // Draws in the voices area under the very condition that makes _voices_button step aside, so
    // the two never share it.
    if (!h._compact_settings()) return;
    const auto a = h.area("voices");
    if (!a) return;
    h._box(*a, _open ? SOFT : PANEL, 15, EDGE);
    h._icon("tune", a->centre(), 28, _open ? TEAL : PAPER);
    if (!_open) return;
    const Rect box = h._settings_box();
    h._box(box, PANEL, 16, EDGE, 4);
    const HudView& d = h.data();
    const bool sound = d.sound, voices = d.voices;
    const std::array<std::string, 3> icons = {sound ? "sound" : "mute", voices ? "voices" : "silent", "tune"};
    const std::array<std::string, 3> labels = {"Звук", "Голоса", "Графика"};
    const std::array<std::string, 3> values = {sound ? "Вкл" : "Выкл", voices ? "Вкл" : "Выкл",
                                               std::string(Hud::QUALITY[size_t(std::clamp(d.quality, 0, 4))])};
    for (int i = 0; i < 3; ++i) {
        // Rows are 56 high with their centres at 28, 84 and 140, and the separators fall on the
        // row borders. The hit test divides by the same 56, so both must change together.
        const float y = box.y + 28 + 56 * float(i);
        h._icon(icons[size_t(i)], {box.x + 28, y}, 24, TEAL);
        h._text(labels[size_t(i)], {box.x + 52, y}, 18, PAPER);
        h._text(values[size_t(i)], {box.x + 219, y}, 16, LOW, 0, 1.0f);
        if (i > 0) {
            const Vec2 line[2] = {{box.x + 12, y - 28}, {box.x + box.w - 12, y - 28}};
            h._path(line, EDGE, 1);
        }
    }
}

std::optional<std::string> SettingsPopover::hit(const Hud& h, Vec2 point) const {
    if (h.area("voices")->contains(point)) return "vuda_settings";
    const Rect box = h._settings_box();
    if (_open && box.contains(point)) {
        static constexpr std::array<const char*, 3> ROWS = {"sound", "voices", "quality"};
        // The offset from the box's top selects the row: 120 / 56 gives 2, the quality row. The
        // clamp keeps a point at the very bottom edge on the last row.
        return ROWS[size_t(std::clamp(int((point.y - box.y) / 56), 0, 2))];
    }
    return std::nullopt;
}

std::optional<bool> SettingsPopover::input(Hud&, HudEvent& ev) {
    // A press on anything but the popover and the buttons it stands for closes it.
    static constexpr std::array<std::string_view, 4> KEEP = {"vuda_settings", "sound", "voices", "quality"};
    if (ev.press && std::find(KEEP.begin(), KEEP.end(), ev.key) == KEEP.end()) _open = false;
    // The press is passed on even when it closed the popover, so the control under it still gets
    // the event.
    return std::nullopt;
}

// -- The overlay --------------------------------------------------------------------------------

void Hud::_driving() {
    // The overlay's draw order, driving and on foot. Each piece draws only where it is laid out
    // and shown: the voices and quality buttons give way to the compact settings, the simple
    // career HUD has no status box.
    using Step = void (*)(Hud&);
    // The lambdas capture nothing, which lets them convert to plain function pointers and the
    // table be a compile-time constant.
    static constexpr Step DRIVING[] = {
        [](Hud& h) { h._voices_button(); },
        [](Hud& h) { h._vuda_clock(); },
        [](Hud& h) { h._objective(); },
        [](Hud& h) { h._garage_button(); },
        [](Hud& h) { h._coin(h._wallet_box()); },
        [](Hud& h) { h._map.paint(h); },
        [](Hud& h) { h._status_box(); },
        [](Hud& h) { h._crew_button(); },
        [](Hud& h) { h._pads.paint(h); },
        [](Hud& h) {
            // The toast takes the speedometer's centre as its anchor, so both come from one
            // computed box.
            const Vec2 centre = h._speed_box().centre();
            h._speedometer(centre);
            h._toast(centre);
        },
    };
    static constexpr Step ON_FOOT[] = {
        [](Hud& h) { h._voices_button(); },
        [](Hud& h) { h._trooper(); },
        [](Hud& h) { h._quality_button(); },
        [](Hud& h) { h._coin(h._wallet_box()); },
        [](Hud& h) { h._map.paint(h); },
        [](Hud& h) { h._status_box(); },
        [](Hud& h) { h._foot.paint(h); },
    };
    // The two tables differ in length and so in type; wrapping both in a span gives the
    // conditional one common type to iterate.
    for (Step step : _walking() ? std::span<const Step>(ON_FOOT) : std::span<const Step>(DRIVING)) step(*this);
}

// Each pad passes two captions, the first for touch screens and the second naming its key. The
// replay button is drawn here as well because it has a wide shape that _pad doesn't cover.
void PadControls::paint(Hud& h) {
    _pad(h, "left", "Влево", "A");
    _pad(h, "right", "Вправо", "D");
    _pad(h, "brake", "Тормоз", "S  Тормоз");
    _pad(h, "gas", "Газ", "W  Газ");
    if (h.area("jump")) _pad(h, "jump", "Прыжок", "Shift  Прыжок");
    if (const auto r = h.area("reset")) {
        h._box(*r, h._tone("reset", PANEL), 27, RIM, 3);
        const Vec2 c = r->centre();
        h._icon("reset", {r->x + 28, c.y}, 26, SKY);
        h._center("Повтор", c, 20, PAPER);
        if (!h._mobile) h._shortcut("R", {r->x + r->w - 24, c.y}, false);
    }
}

}  // namespace ui
