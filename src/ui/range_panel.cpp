/*
 * Runs and draws a firing range where the chosen weapon is tried on two targets of the same model,
 * the second at grade 3. `_layout` turns the pixel size into named boxes in design units; `input`
 * maps a key or a pointer position to such a name, and `_act` changes the choice and usually calls
 * `replay`, which restarts both trials. `advance` then steps them at a fixed rate, and `paint`
 * draws from the same boxes and trials. Nothing is painted until `start` has run and a valid size
 * has produced boxes. Changes raise `_redraw`, and `paint` lowers it.
 */
#include "ui/range_panel.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas/canvas_image.h"
#include "sim/armor.h"
#include "sim/modules.h"
#include "sim/seats.h"
#include "ui/gear_grid.h"

namespace ui {

namespace modules = sim::modules;
using engine::Key;

// The names go to `_act`, the same entry that clicks use. "burst" has no box of its own: the key
// cycles the show length, while the buttons "b0" to "b3" pick it directly.
const std::vector<std::pair<Key, std::string_view>> RangePanel::KEYS = {
    {Key::Escape, "exit"}, {Key::P, "exit"},      {Key::A, "prev"},     {Key::D, "next"},
    {Key::Left, "left"},   {Key::Right, "right"}, {Key::Num1, "m0"},    {Key::Num2, "m1"},
    {Key::Num3, "m2"},     {Key::Num4, "m3"},     {Key::Q, "lower"},    {Key::E, "higher"},
    {Key::B, "burst"},     {Key::Space, "repeat"}, {Key::R, "repair"}, {Key::Tab, "seat"},
};

namespace {

// A kind that is not in MODELS falls back to index 0, so the result can be used as an index as
// long as the list is not empty.
int index_of_kind(int kind) {
    const auto& m = sim::RangeTrial::MODELS;
    const auto it = std::find(m.begin(), m.end(), kind);
    return it == m.end() ? 0 : int(it - m.begin());
}

// Eases from 0 at `a` to 1 at `b`, flat at both ends and clamped outside; `a` and `b` must differ.
// Halfway, as in smoothstep(3, 7, 5), it gives 0.5.
double smoothstep(double a, double b, double x) {
    const double u = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return u * u * (3.0 - 2.0 * u);
}

bool series_weapon(int code) {
    return code == modules::RAPID || code == modules::BURST || code == modules::COMPACT;
}

}  // namespace

RangePanel::RangePanel() {
    // `shooter` and `model` are positions in MODELS, not kinds, while the seat lookup below takes
    // a kind.
    shooter = model = index_of_kind(Trial::SHOOTER);
    seat = Trial::active_seat(Trial::SHOOTER);
    touch = touch_layout();
}

// Empty for an unknown name and before the first layout. `paint` dereferences the result
// unchecked, so each box it asks for must be added by `_layout` in both arrangements.
std::optional<Rect> RangePanel::box(std::string_view name) const {
    for (const auto& [k, r] : _boxes) {
        if (k == name) return r;
    }
    return std::nullopt;
}

// The first box in the order of adding wins where two overlap. A miss gives an empty name, which
// `_act` ignores.
std::string RangePanel::_at(Vec2 design) const {
    for (const auto& [k, r] : _boxes) {
        if (r.contains(design)) return k;
    }
    return {};
}

void RangePanel::start(Vec2 pixels) {
    trials[1].grade = 3;
    _started = true;
    resize(pixels);
    replay();
}

void RangePanel::resize(Vec2 pixels) {
    // Written as a negated test so that NaN is refused as well as sizes below one pixel; this
    // keeps `ratio` from becoming zero. An unchanged size skips the work.
    if (!(pixels.x >= 1 && pixels.y >= 1) || pixels == _pixels) return;
    _pixels = pixels;
    _layout();
}

void RangePanel::_layout() {
    const float w = _pixels.x, h = _pixels.y;
    tall = w < 1.14f * h;
    // Scales so that at least 760 x 1210 units fit when tall, or 1220 x 684 when wide. At 1920 x
    // 1080 the ratio is min(1.574, 1.579) = 1.574 and the bounds are about 1220 x 686: the width
    // fits exactly and the spare height goes to the layout.
    ratio = tall ? std::min(w / 760.0f, h / 1210.0f) : std::min(w / 1220.0f, h / 684.0f);
    bounds = _pixels * (1.0f / ratio);
    const float W = bounds.x, H = bounds.y;
    _fit_text(touch, int(w));
    _boxes.clear();
    auto add = [this](std::string name, Rect r) { _boxes.emplace_back(std::move(name), r); };
    // `c` is the width of the choice column, `e` the part of it given to the weapons and `b` the
    // pitch of the four weapon buttons. With W = 1220 in the wide form, c = 758, e is about 424
    // and b about 105, so each button is about 99 wide.
    const float c = tall ? W - 32 : W - 462, e = 0.56f * c, b = (e - 6) / 4;
    add("exit", {W - 166, 12, 146, 58});
    // Two equal arrow groups: shooter, then target.
    const float gx0 = tall ? 16 : 205, gx1 = tall ? W - 16 : W - 184, gy = tall ? 82 : 12;
    // Two groups with 14 units between them. For W = 1220 in the wide form the span is 205 to
    // 1036, so each group is 408.5 wide and the second starts at 627.5.
    const float g = (gx1 - gx0 - 14) / 2;
    add("prev", {gx0, gy, 62, 58});
    add("next", {gx0 + g - 62, gy, 62, 58});
    add("left", {gx0 + g + 14, gy, 62, 58});
    add("right", {gx1 - 62, gy, 62, 58});
    const float my = tall ? 154 : 86;
    for (int i = 0; i < 4; ++i) add("m" + std::to_string(i), {16 + float(i) * b, my, b - 6, 76});
    add("lower", {e + 24, my, 68, 76});
    add("higher", {c - 46, my, 68, 76});
    add("rank", {e + 92, my, c - 46 - (e + 92), 76});
    const float widths[4] = {52, 52, 94, 129};
    float bx = tall ? W / 2 - 118 : c + 92;
    for (int i = 0; i < 4; ++i) {
        add("b" + std::to_string(i), {bx, tall ? 240.0f : 86.0f, widths[i], tall ? 60.0f : 76.0f});
        bx += widths[i] + 5;
    }
    // `top` and `bottom` bound the middle strip, which is split into two equal lanes, one for each
    // trial.
    top = tall ? 312 : 174;
    bottom = tall ? H - 164 : H - 88;
    const float lane = (bottom - top) / 2;
    for (int j = 0; j < 2; ++j) {
        const float y = top + float(j) * lane;
        if (tall) {
            windows[size_t(j)] = {8, y + 5, W - 16, lane - 157};
            cards[size_t(j)] = {18, y + lane - 147, W - 36, 140};
        } else {
            // The card takes 30% of the width within limits: at W = 1220 that is 366, raised to
            // 372, and the window gets what is left.
            const float r = std::clamp(0.3f * W, 372.0f, 510.0f), s = W - r - 30;
            windows[size_t(j)] = {8, y + 5, s - 16, lane - 10};
            cards[size_t(j)] = {s + 6, y + 5, r, lane - 10};
        }
    }
    // In the tall form the two buttons fill the row: at W = 760, q = 352 puts "repair" at x = 20
    // and "repeat" at x = 380.
    const float q = tall ? W / 2 - 28 : std::min(260.0f, 0.197f * W);
    const Rect repeat{W - 28 - q, H - 74, q, 60};
    add("repair", {repeat.x - 8 - q, H - 74, q, 60});
    add("repeat", repeat);
    add("seat", {16, bottom + 12, 171, 62});
    // The tableau is optional; it must get the new windows after they have been computed.
    if (tableau) tableau->align(bounds, windows);
    _redraw = true;
}

void RangePanel::replay() {
    notice = 0.0;
    repairing = false;
    clock = 0.0;
    const int k = kind();
    // The tier is cut to what this kind and seat allow before the module is looked up from it. The
    // cut is stored, so going back to a stronger shooter does not restore the earlier choice.
    tier = std::clamp(std::min(tier, Trial::max_tier(k, seat)), 0, 3);
    module = modules::type_for(k, seat, tier);
    // A negative start gives a lead-in: `advance` steps the trials only once `elapsed` is above
    // zero, after 0.46 s, or 0.7 s for rockets.
    elapsed = module == modules::ROCKET ? -0.7 : -0.46;
    const int shots = count <= 0   ? 1
                      : count == 1 ? 2
                      : count == 2 ? Trial::demo_count(k, seat, tier)
                                   : Trial::UNTIL_WRECK;
    trials[1].grade = 3;
    for (Trial& t : trials) t.start(Trial::MODELS[size_t(model)], k, tier, rank, shots, seat);
    // Comes after the trials have been started, since the tableau is set up from their new state.
    if (tableau) tableau->setup(trials);
    _redraw = true;
}

// True while either trial's rack is below full. It keeps `advance` stepping after the shots are
// over and makes `paint` show the progress bar.
bool RangePanel::_rockets_grow() const {
    return module == modules::ROCKET && (trials[0].source.rack < 1.0 || trials[1].source.rack < 1.0);
}

void RangePanel::advance(double dt) {
    if (paused) return;
    // NaN, infinite and negative steps count as zero, so they cannot spoil the clocks.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    if (notice > 0) {
        notice -= dt;
        if (notice <= 0) {
            notice = 0;
            _redraw = true;
        }
    }
    // The cap keeps a long stall from being caught up in one burst of steps. The notice above
    // counts down in uncapped time.
    const double time = std::min(0.15, dt);
    elapsed += time;
    const bool grow = _rockets_grow();
    // Short shows run in slow motion: 0.36 for one or two shots and 0.65 for the series. Repair,
    // rocket growth and the run until a wreck use normal speed.
    double pace = repairing || count == 3 || grow ? 1.0 : count <= 1 ? 0.36 : 0.65;
    // Series weapons run at normal speed in the longer shows. With other weapons the run until a
    // wreck speeds up between 3 and 7 seconds, from 1.0 to 3.5; at 5 seconds the pace is 2.25.
    if (count >= 2 && series_weapon(module)) pace = 1.0;
    else if (count == 3 && !repairing && !complete()) pace += 2.5 * smoothstep(3.0, 7.0, elapsed);
    const bool active = !complete() || (repairing && !finished()) || grow;
    if (active && elapsed > 0) {
        // In the frame where the lead-in ends only the part after zero counts: going from -0.05 to
        // 0.05 in a 0.1 s frame adds 0.05, not 0.1.
        clock += std::min(time, elapsed) * pace;
        // Whole fixed steps are taken and the remainder stays in `clock` for the next call, so the
        // result of a trial does not hang on the frame rate.
        while (clock >= Trial::STEP) {
            clock -= Trial::STEP;
            bool fired = false;
            for (Trial& t : trials) {
                if (t.done && module == modules::ROCKET) t.after_launch(Trial::STEP);
                if (repairing) {
                    t.service();
                } else {
                    // A shot is noticed by the change in the counter. Both trials feed one flag,
                    // so two shots in the same step call `sample` once.
                    const int before = t.source.fired;
                    t.step_trial();
                    fired = fired || t.source.fired != before;
                }
            }
            if (fired && sample) sample(tier, module);
        }
        _redraw = true;
    }
    // Runs during the lead-in and after the end too. The pace is capped at 1, so the speed-up of a
    // long run does not hurry the tableau, while slow motion does slow it.
    if (tableau) tableau->advance(trials, time * std::min(1.0, pace));
}

void RangePanel::_act(std::string_view key) {
    const int k = kind();
    if (key == "exit") {
        if (closed) closed();
        return;
    }
    if (key == "repair") {
        // Repair works on the trials as they stand, so it returns without reaching `replay`, which
        // would start them afresh.
        if (can_repair()) {
            repairing = true;
            clock = 0;
            _redraw = true;
        }
        return;
    }
    const int n = int(Trial::MODELS.size());
    if (key == "prev" || key == "next") {
        // Adding n - 1 steps back without a negative remainder: from index 0 it gives n - 1, the
        // last model.
        shooter = (shooter + (key == "next" ? 1 : n - 1)) % n;
        // The old seat number may not exist on the new shooter, so its own active seat is taken.
        seat = Trial::active_seat(kind());
    } else if (key == "left" || key == "right") {
        model = (model + (key == "right" ? 1 : n - 1)) % n;
    } else if (key == "seat") {
        const int cap = sim::seats::capacity(k);
        if (cap < 2) return;
        seat = (seat + 1) % cap;
    } else if (key.size() == 2 && key[0] == 'm' && key[1] >= '0' && key[1] <= '3') {
        const int i = key[1] - '0';
        // A tier above the limit shows a notice for 2.5 seconds and leaves the choice and the
        // running show as they are.
        if (i > Trial::max_tier(k, seat)) {
            notice = 2.5;
            _redraw = true;
            return;
        }
        tier = i;
    } else if (key == "lower") {
        // Adding 3 modulo 4 is one step down with wrap-around: 2 becomes 1 and 0 becomes 3.
        rank = (rank + 3) % 4;
    } else if (key == "higher" || key == "rank") {
        rank = (rank + 1) % 4;
    } else if (key.size() == 2 && key[0] == 'b' && key[1] >= '0' && key[1] <= '3') {
        count = key[1] - '0';
    } else if (key == "burst") {
        count = (count + 1) % 4;
    } else if (key != "repeat") {
        // Unknown and empty names stop here; "repeat" changes nothing and goes on to `replay`.
        return;
    }
    replay();
}

bool RangePanel::input(const engine::InputEvent& e) {
    using T = engine::InputEvent::Type;
    if (!visible || e.emulated) return false;
    if (e.type == T::Key) {
        if (!e.pressed || e.repeat) return false;
        std::string_view name;
        for (const auto& [key, n] : KEYS) {
            if (key == e.code) name = n;
        }
        // Each fresh key press is taken while the panel is visible, even one without a name, so it
        // does not reach what lies behind.
        _act(name);
        return true;
    }
    // Events come in pixels and the boxes are in design units, so the position is divided by the
    // layout's scale.
    const Vec2 design = e.position * (1.0f / ratio);
    if (e.type == T::MouseMotion) {
        std::string h = _at(design);
        // Redraws only when the pointer enters another box. Motion is reported as not taken.
        if (h != hover) {
            hover = std::move(h);
            _redraw = true;
        }
        return false;
    }
    if (e.type == T::TouchPress) {
        // The first touch switches the text sizes to the touch form; the same press still acts on
        // the box under it.
        if (!touch) {
            touch = true;
            _fit_text(touch, int(_pixels.x));
            _redraw = true;
        }
        _act(_at(design));
        return true;
    }
    if (e.type == T::MouseButton && e.pressed && e.button == 1) {
        _act(_at(design));
        return true;
    }
    return false;
}

// -- Drawing -------------------------------------------------------------------------------------

namespace {
constexpr Color DIM = engine::rgba_hex(0xc1c7d770);
constexpr Color CARD = engine::rgba_hex(0x12141de8);
}  // namespace

// `highlighted` wins over `enabled`. The hover edge appears only on an enabled button that is not
// highlighted, so `key` matters in that state alone.
void RangePanel::_draw_button(const Rect& r, std::string_view text, Color accent, bool highlighted, bool enabled,
                              std::string_view key, int fs) {
    Color ink = PAPER;
    if (highlighted) {
        _box(r, accent, 14);
        ink = INK;
    } else if (enabled) {
        _box(r, SOFT, 14, hover == key ? PAPER : CLEAR, hover == key ? 2.0f : 0.0f);
    } else {
        _box(r, INK, 14, EDGE, 1);
        ink = DIM;
    }
    // _center takes the middle of the line: the label sits in the button's middle.
    if (!text.empty()) _center(text, r.centre(), fs, ink, r.w - 12);
}

void RangePanel::paint(engine::Canvas& c) {
    _redraw = false;
    if (!_started || _boxes.empty()) return;
    // The drawing helpers work on this pointer, so it is set before the first of them and cleared
    // at the end; the canvas is borrowed for the call only.
    _canvas = &c;
    if (font()) c.set_font(font());
    c.set_oversampling(_oversampling);
    _reset_draw();
    const float W = bounds.x, H = bounds.y;
    // Only the bands above and below the middle strip are filled, which leaves the trial windows
    // uncovered.
    _box({0, 0, W, top}, INK, 0);
    _box({0, bottom, W, H - bottom}, INK, 0);

    // Heading.
    const Vec2 head = tall ? Vec2{18, 22} : Vec2{18, 24};
    _stripes(head, 26, 26, LIME);
    _text("Полигон", head + Vec2{40, 20}, 26, PAPER, 130);
    _text("Без начислений", head + Vec2{40, 44}, 16, LOW, 130);

    const Rect exit = *box("exit");
    _draw_button(exit, "В гараж", LIME, false, true, "exit", 24);

    // The three choice groups.
    auto arrows = [this](std::string_view a, std::string_view b) {
        for (std::string_view k : {a, b}) {
            const Rect r = *box(k);
            const Vec2 at = r.centre();
            _badge(at, 24, hover == k ? BLUE : SOFT);
            _icon(k == a ? "left" : "right", at, 24, PAPER);
        }
    };
    auto group = [this](const Rect& lo, const Rect& hi, std::string_view title, const std::string& value,
                        Color tone) {
        const float x0 = lo.x + lo.w, x1 = hi.x, mid = (x0 + x1) / 2, y = lo.y + lo.h / 2;
        _center(title, {mid, y - 6}, 15, LOW, x1 - x0 - 8);
        _center(value, {mid, y + 20}, 23, tone, x1 - x0 - 8);
    };
    arrows("prev", "next");
    arrows("left", "right");
    group(*box("prev"), *box("next"), "Стреляет", Trial::title(kind()), LIME);
    group(*box("left"), *box("right"), "Цель", Trial::title(Trial::MODELS[size_t(model)]), TEAL);
    for (std::string_view k : {"lower", "higher"}) {
        const Rect r = *box(k);
        _badge(r.centre(), 24, hover == k ? BLUE : SOFT);
        _icon(k == "lower" ? "left" : "right", r.centre(), 24, PAPER);
    }
    {
        const Rect r = *box("rank");
        _center("Навык чувака", {r.x + r.w / 2, r.y + r.h / 2 - 6}, 15, LOW, r.w - 8);
        _center(RANKS[size_t(rank)], {r.x + r.w / 2, r.y + r.h / 2 + 20}, 23, GOLD, r.w - 8);
    }

    // Show length.
    const Rect b0 = *box("b0");
    // Wide: between the rank's right arrow and the first count button; tall: before the buttons'
    // own row.
    const float label_x = tall ? b0.x - 84 : box("higher")->x + box("higher")->w + 6;
    const float label_w = b0.x - 6 - label_x;
    // With touch the key hint "B" is dropped and the label moves to the middle of the row.
    _text("Показ", {label_x, b0.y + b0.h / 2 + (touch ? 0.0f : -9.0f)}, 19, PAPER, label_w);
    if (!touch) _text("B", {label_x, b0.y + b0.h / 2 + 15}, 15, LOW, label_w);

    // Weapon buttons.
    const int k = kind(), limit = Trial::max_tier(k, seat);
    for (int i = 0; i < 4; ++i) {
        const std::string key = "m" + std::to_string(i);
        const Rect r = *box(key);
        // A button above the limit is never `chosen`; it gets a lock and skips the weapon picture
        // below.
        const bool on = i <= limit, chosen = on && i == tier;
        _draw_button(r, "", LIME, chosen, on, key);
        const Color ink = chosen ? INK : on ? PAPER : DIM;
        if (!on) {
            _icon("lock", {r.x + r.w / 2, r.y + 21}, 22, DIM);
            _center("Предел III", {r.x + r.w / 2, r.y + r.h - 14}, 16, ink, r.w - 10);
            continue;
        }
        const std::string label = _weapon_label(i);
        if (thumbnails) {
            const Rect src = GearGrid::region(k, seat, i);
            // The picture shrinks to the button's width less 8, and its height is scaled by the
            // same factor to keep the proportions.
            const float tw = std::min(GearGrid::TILE.x, r.w - 8);
            if (_canvas && src.w > 0)
                _canvas->image(*thumbnails, {r.x + (r.w - tw) / 2, r.y + 4, tw, GearGrid::TILE.y * tw / GearGrid::TILE.x},
                               src);
            _center(label, {r.x + r.w / 2, r.y + r.h - 14}, 16, ink, r.w - 10);
        } else {
            // Without the atlas the button names the weapon in the picture's place.
            _center(modules::title(k, seat, i), {r.x + r.w / 2, r.y + r.h / 2}, 18, ink, r.w - 10);
        }
    }
    for (int i = 0; i < 4; ++i) {
        const std::string key = "b" + std::to_string(i);
        const std::string label = i == 2 ? _series_label() : std::string(LABELS[size_t(i)]);
        _draw_button(*box(key), label, LIME, i == count, true, key, i == 3 ? 19 : 22);
    }

    _draw_card(0);
    _draw_card(1);

    // Seat button.
    {
        const Rect r = *box("seat");
        const bool many = sim::seats::capacity(k) >= 2;
        _box(r, SOFT, 14, hover == "seat" && many ? PAPER : CLEAR, hover == "seat" && many ? 2.0f : 0.0f);
        _text(_seat_text(), {r.x + 14, r.y + 26}, 18, many ? LIME : LOW, r.w - (many ? 52 : 24));
        if (many) _icon("right", {r.x + r.w - 20, r.centre().y}, 20, LIME);
        _text(_seat_role(), {r.x + 14, r.y + 50}, 16, PAPER, r.w - 24);
    }

    // Caption and hint.
    const Rect repair = *box("repair");
    const float tx = 16 + 171 + 18;
    const float right_edge = tall ? W - 18 : repair.x - 14;
    _text(_caption(), {tx, bottom + 34}, 19, PAPER, right_edge - tx);
    const auto [hint, tone] = _hint();
    const bool bar = _rockets_grow() && notice <= 0 && !repairing;
    // While the bar shows, the hint gives up 145 units: 128 for the bar and 17 of space.
    _text(hint, {tx, bottom + 62}, 17, tone, right_edge - tx - (bar ? 145.0f : 0.0f));
    if (bar) {
        // The emptier of the two racks decides: with 0.4 and 0.9 the bar is 51.2 units long.
        const double rack = std::clamp(std::min(trials[0].source.rack, trials[1].source.rack), 0.0, 1.0);
        const Rect track{right_edge - 128, bottom + 53, 128, 9};
        _box(track, SOFT, 4);
        _box({track.x, track.y, float(128.0 * rack), 9}, TEAL, 4);
    }

    _draw_button(*box("repeat"), "Повторить", LIME, true, true, "repeat", 24);
    const std::string rl = finished() ? "Готово" : repairing ? "Ремонт…" : "Ремонт";
    _draw_button(repair, rl, TEAL, can_repair(), can_repair(), "repair", 24);
    _canvas = nullptr;
}

// Draws one trial's results; `j` indexes both `cards` and `trials`, 0 for the first and 1 for the
// grade 3 target. The wide card is one column with rows at fractions of its height, the tall one
// has two columns split at 36% of the width.
void RangePanel::_draw_card(int j) {
    const Rect r = cards[size_t(j)];
    const Trial& t = trials[size_t(j)];
    const Color accent = j == 0 ? CORAL : TEAL;
    _box(r, CARD, 16, accent, 2);
    const int layers = sim::armor::layers(t.target.kind, t.grade);
    Color crew_tone = TEAL;
    // The call also receives the text's colour through the pointer, so it must come before the
    // crew line is drawn.
    const std::string crew = _crew_text(j, &crew_tone);
    const std::string title = j == 0 ? "Заводская" : "Прокачанная";
    auto armour = [&](Vec2 at) {
        const Color c = layers > 0 ? TEAL : LOW;
        // `at` is the top left of the shield; the count stands beside its middle.
        _icon("hull", at + Vec2{11, 11}, 22, c);
        _text(std::to_string(layers), at + Vec2{27, 11}, 19, c);
    };
    const float x = r.x + 18;
    if (!tall) {
        // Turns a fraction of the card's height into y: on a card 200 high, 0.16 is 32 units below
        // its top.
        auto fy = [&](float f) { return r.y + f * r.h; };
        _text(title, {x, fy(0.16f) + 6}, 24, accent, r.w - 110);
        armour({r.x + r.w - 62, fy(0.16f) - 14});
        _text(crew, {x, fy(0.30f) + 6}, 17, crew_tone, r.w - 36);
        _text(_status(j), {x, fy(0.46f) + 6}, 21, PAPER, r.w - 36);
        _text(_hit_line(j), {x, fy(0.59f) + 6}, 15, LOW, r.w - 36);
        _box({x, fy(0.67f), r.w - 36, 1}, engine::rgba_hex(0xffffff30), 0);
        _text("Макс. скорость", {x, fy(0.78f)}, 15, LOW, r.w / 2 - 24);
        _text(_speed_text(j), {x, fy(0.92f)}, 24, accent, r.w / 2 - 24);
        _text(_repair_label(j), {r.x + r.w / 2, fy(0.78f)}, 15, LOW, r.w / 2 - 18);
        _text(_repair_value(j), {r.x + r.w / 2, fy(0.92f)}, 24, PAPER, r.w / 2 - 18);
    } else {
        const float mid = r.x + 0.36f * r.w;
        _text(title, {x, r.y + 32}, 23, accent, mid - x - 60);
        armour({mid - 56, r.y + 14});
        _text(crew, {x, r.y + 60}, 17, crew_tone, mid - x - 10);
        _text(_status(j), {mid, r.y + 32}, 21, PAPER, r.x + r.w - 18 - mid);
        _text(_hit_line(j), {mid, r.y + 60}, 15, LOW, r.x + r.w - 18 - mid);
        _box({x, r.y + 76, r.w - 36, 1}, engine::rgba_hex(0xffffff30), 0);
        _text("Макс. скорость", {x, r.y + 100}, 15, LOW, mid - x - 10);
        _text(_speed_text(j), {x, r.y + 128}, 23, accent, mid - x - 10);
        _text(_repair_label(j), {mid, r.y + 100}, 15, LOW, r.x + r.w - 18 - mid);
        _text(_repair_value(j), {mid, r.y + 128}, 23, PAPER, r.x + r.w - 18 - mid);
    }
}

}  // namespace ui
