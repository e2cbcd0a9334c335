// The career dashboard's panels: clock panel, leaders strip with its standings rows, feedback
// and receipt boxes, utility bar, camera tip, crew card, pedals and speed panel.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sim/clock.h"
#include "sim/damage_mask.h"
#include "sim/hunt.h"
#include "sim/modules.h"
#include "sim/road_run.h"
#include "ui/vuda_dashboard.h"

namespace ui {

namespace {

// Paints the race panels from three sources: the career feed, the viewer's car and the view data
// in _data. Painters look up their rectangles with area() or the box helpers, so _layout() has to
// run first, and a missing area mostly means that its panel is skipped. The text is chosen in
// const helpers such as _feedback_lines() and _lead_texts(), which the painters then measure and
// draw. The feed may be null, and helpers and painters then fall back to empty or default values.
// _row_height() and _row_count() tie the standings to the minimap below and to the receipt's
// place.
std::string format(const char* f, int v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// The format must take exactly two ints; a longer result is cut to fit the buffer.
std::string format2(const char* f, int a, int b) {
    char buf[96];
    std::snprintf(buf, sizeof buf, f, a, b);
    return buf;
}

// Minutes and two-digit seconds of a non-negative count of seconds.
std::string clock_text(int seconds) {
    // A countdown that has run past its end shows 0:00. Otherwise 75 gives 1:15.
    seconds = std::max(0, seconds);
    return format2("%d:%02d", seconds / 60, seconds % 60);
}

// Null stands for no feed, an index out of range or an empty row, so callers can pass the result
// straight to field(). The pointer leads into the feed's own ranks and must not be kept after they
// change.
const std::vector<int>* standing(const net::CareerFeed* f, int k) {
    if (!f || k < 0 || size_t(k) >= f->ranks.size() || f->ranks[size_t(k)].empty()) return nullptr;
    return &f->ranks[size_t(k)];
}

// A null or short row reads as 0. In the standings the indexes are 0 for the viewer's result, 1
// for the leading one, 2 for what is still lacking and 3 for the runner-up.
int field(const std::vector<int>* row, size_t i) { return row && i < row->size() ? (*row)[i] : 0; }

}  // namespace

// -- Values -------------------------------------------------------------------------------------

std::string VudaDashboard::_amount(int k, int value) {
    // Only category 0 is a time, counted in steps of road_run::HZ. It is rounded to tenths, and a
    // zero tenth is dropped: 125 tenths read "12,5 с" and 120 read "12 с".
    if (k != 0) return std::to_string(value);
    const int tenths = int(std::lround(double(value) * 10.0 / sim::road_run::HZ));
    std::string s = std::to_string(tenths / 10);
    if (tenths % 10) s += "," + std::to_string(tenths % 10);
    return s + " с";
}

// The fifth row is there only while some tag has why 3. _leaders() builds its rows by the same
// rule from the race's tags; the two must agree, or the rows would not fit the height worked out
// here.
int VudaDashboard::_row_count() const {
    if (const net::CareerFeed* f = feed())
        for (const net::FeedTag& t : f->tags)
            if (t.tag.why == 3) return 5;
    return 4;
}

float VudaDashboard::_row_height() const {
    const Rect l = area("leaders").value_or(Rect{});
    // Shares the space between the strip and the minimap, less 13, among the rows. With 230 units
    // free, four rows reach the cap of 54 and five get 43.
    return std::min(54.0f, std::floor((_map_area().y - (l.y + l.h) - 13) / float(_row_count())));
}

std::string VudaDashboard::_stat(int value, std::string_view suffix) const {
    // Zero and below mean that there is no reading, shown as a dash.
    return value > 0 ? std::to_string(value) + std::string(suffix) : "—";
}

std::pair<std::string, std::string> VudaDashboard::_lead_texts() const {
    const net::CareerFeed* f = feed();
    if (!f) return {};
    const int tier = sim::Hunt::lead_tier(f->lead_rounds);
    const int rate = sim::Hunt::LEAD_RATES[size_t(tier)];
    // Whole seconds left in the current payout interval; the ticks are cut to full seconds first.
    const int left = sim::Hunt::LEAD_SECONDS - f->lead_ticks / sim::TICK_RATE;
    // While the lead is not active the rate is still shown, but the countdown gives way to what
    // resumes it.
    if (!f->lead_active) return {format("Пауза · +%d", rate), "Набери 20 км/ч"};
    const std::string upper = format("+%d · 0:", rate) + format("%02d", std::max(0, left));
    // The top tier has no next step: the table ends there.
    if (tier >= 2) return {upper, "Макс. ставка"};
    // Time to the next rate: its threshold in seconds, less 15 for each finished round and the
    // seconds already spent in this one. A threshold of 60 with two rounds done and 5 seconds left
    // gives 60 - 30 - 10 = 20. The fixed 15 has to match LEAD_SECONDS.
    const int next = sim::Hunt::LEAD_STEPS[size_t(tier + 1)] - 15 * f->lead_rounds - (15 - left);
    return {upper, format("+%d через ", sim::Hunt::LEAD_RATES[size_t(tier + 1)]) + clock_text(next)};
}

// -- Clock panel --------------------------------------------------------------------------------

void VudaDashboard::_clock_panel() {
    const float b = _mobile ? 66 : 54;
    const Rect r{18, 18, BOARD_W, b};
    const double grace = _grace(), series = _series();
    // A positive grace means that the series is about to be reset, which turns the whole panel
    // from progress to a warning countdown.
    const bool paused = grace > 0;
    const Color accent = paused ? CORAL : MARK;
    _box(r, GLASS, 13);
    const float cy = r.y + r.h / 2;
    _checks({34, cy - 12}, 6, 5, accent);
    _text(_format_time(series), {70, cy}, _mobile ? 31 : 27, PAPER);
    const Vec2 rule[2] = {{r.x + r.w / 2 + 11, r.y + 10}, {r.x + r.w / 2 + 11, r.y + r.h - 10}};
    _path(rule, STROKE, 1);
    if (paused) {
        _text("Сброс " + _time_left(), {303, cy}, 20, GOLD, 0, 1.0f);
    } else {
        // Rounding down before subtracting keeps the count between 30 and 1: at 42.7 seconds 12.7
        // have passed and 18 is shown, and at exactly 60 it starts again from 30.
        _text(format("%d с", 30 - int(std::floor(std::fmod(series, 30.0)))), {226, cy}, 20, MUTED, 0, 1.0f);
        const sim::Car* me = race().car(0);
        // Without a car the basic 30 is shown.
        _text(format("+%d", me ? sim::road_run::bonus(*me) : 30), {278, cy}, 20, accent, 0, 1.0f);
        _icon("coin", {294, cy}, 18);
    }
    // In a pause the bar drains from the full grace, 4 seconds after an impact and 1.5 otherwise,
    // so 3 seconds left after an impact fill 0.75. Outside a pause it fills over each 30 seconds.
    const double fill = paused ? grace / (_data.impact_pause ? 4.0 : 1.5) : std::fmod(series, 30.0) / 30.0;
    const float by = r.y + r.h - 3 - 2;
    const Vec2 track[2] = {{32, by}, {32 + 272, by}};
    _path(track, engine::rgba_hex(0x505364ff), 4);
    const Vec2 bar[2] = {{32, by}, {32 + 272 * float(std::clamp(fill, 0.0, 1.0)), by}};
    // An empty bar is skipped, as a path of no length could still leave a mark.
    if (fill > 0) _path(bar, accent, 4);
}

// -- Leaders strip ------------------------------------------------------------------------------

void VudaDashboard::_leaders(const std::vector<sim::TargetTag>& items, const sim::Car& me) {
    const auto area = this->area("leaders");
    const net::CareerFeed* f = feed();
    if (!area || !f) return;
    const float s = area->h;
    // The first category led by the viewer's slot is the one the strip names, so with several
    // titles the lowest index wins.
    int owner = -1;
    for (size_t k = 0; k < f->leads.size(); ++k)
        if (f->leads[k] == me.slot) {
            owner = int(k);
            break;
        }
    const sim::TargetTag* revenge = nullptr;
    for (const sim::TargetTag& t : items)
        if (t.why == 3) revenge = &t;
    // The rows need all five categories in the feed. Until they are there the strip stays closed
    // even when expanded is set.
    const bool rows_shown = expanded && f->ranks.size() >= 5;
    std::vector<int> cats = {0, 1, 2, 4};
    // The revenge row exists only with a matching tag and goes last, so the other four keep their
    // places when it comes and goes.
    if (revenge) cats.push_back(3);
    const float rh = _row_height();
    Rect box = *area;
    if (rows_shown) box.h += rh * float(cats.size()) + 4;
    const int lost = f->lost_title;
    // Here "chase" means winning back a lost title, not the camera. The viewer must hold no title,
    // and the lost one must have a standing to read the shortfall from.
    const bool chase = owner < 0 && lost >= 0 && standing(f, lost);
    // A new title is highlighted until a time on the feed's own clock, so it can't be compared
    // with now().
    const bool fresh = owner >= 0 && f->gained_until > f->_clock;
    _box(box, _tone("leaders", GLASS), 15, fresh ? MARK : CLEAR, fresh ? 2 : 0);
    // Centres a block 42 high in the strip: 2 below the top at a height of 46, 10 at 62.
    const Vec2 o{area->x, area->y + s / 2 - 21};
    _icon("target", o + Vec2{24, 21}, 23, owner >= 0 ? CORAL : TEAL);
    // The clamp keeps an unexpected category inside the five-entry colour table.
    const auto colour = [](int k) { return HuntHud::TAGS[size_t(std::clamp(k, 0, 4))]; };
    if (owner >= 0) {
        _text(fresh ? "Ты лидер!" : "В розыске", o + Vec2{46, 11}, 18, fresh ? MARK : CORAL, 96);
        _text(std::string(sim::Hunt::TITLES[size_t(owner)]), o + Vec2{46, 31}, 16, colour(owner), 96);
        const auto [upper, lower] = _lead_texts();
        _text(upper, o + Vec2{262, 11}, 17, f->lead_active ? MARK : MUTED, 110, 1.0f);
        _text(lower, o + Vec2{262, 31}, 15, MUTED, 110, 1.0f);
        const Vec2 rule[2] = {{area->x + 147, area->y + 8}, {area->x + 147, area->y + s - 8}};
        _path(rule, STROKE, 1);
        const float py = area->y + s - 3;
        const Vec2 track[2] = {{area->x + 14, py}, {area->x + 14 + 272, py}};
        _path(track, STROKE, 3);
        // The bar is full at 450 ticks, so 225 fill half of it; the clamp keeps a late reset from
        // drawing beyond the track.
        const float t = std::clamp(float(f->lead_ticks) / 450.0f, 0.0f, 1.0f);
        const Vec2 bar[2] = {{area->x + 14, py}, {area->x + 14 + 272 * t, py}};
        if (t > 0) _path(bar, f->lead_active ? MARK : MUTED, 3);
    } else if (chase) {
        _text("Верни титул", o + Vec2{46, 11}, 18, MARK, 110);
        _text(std::string(sim::Hunt::TITLES[size_t(lost)]), o + Vec2{46, 31}, 16, colour(lost), 110);
        _text("Ещё " + _amount(lost, field(standing(f, lost), 2)), o + Vec2{262, 11}, 17, PAPER, 110, 1.0f);
        _text("+5 за 15 с", o + Vec2{262, 31}, 15, MARK, 110, 1.0f);
    } else {
        _text(_mobile ? "Лидеры" : "Лидеры · L", o + Vec2{46, 21}, 19, TEAL, 120);
        _text(rows_shown ? "Рекорд " + _format_time(_data.best) : "до +10 / 15 с", o + Vec2{262, 21}, 17, MARK, 110,
              1.0f);
    }
    const Vec2 tip = o + Vec2{277, 21};
    // The sign flips the arrow: it points down when the rows are closed and up when they are open.
    const float d = rows_shown ? -4.0f : 4.0f;
    const Vec2 chevron[3] = {{tip.x - 6, tip.y - d / 2}, {tip.x, tip.y + d / 2}, {tip.x + 6, tip.y - d / 2}};
    _path(chevron, MUTED, 2);
    if (!rows_shown) return;

    const int tier = sim::Hunt::lead_tier(f->lead_rounds);
    for (size_t j = 0; j < cats.size(); ++j) {
        const int k = cats[j];
        const float y = area->y + s + rh * float(j);
        // The revenge row takes its car from the tag, the others from the feed's leads. A missing
        // entry becomes -1, the same as a category nobody leads.
        const int who = k == 3 ? (revenge ? revenge->slot : -1) : (size_t(k) < f->leads.size() ? f->leads[size_t(k)] : -1);
        const Color col = colour(k);
        const bool from_me = who == me.slot;
        const Vec2 rule[2] = {{31, y}, {305, y}};
        _path(rule, engine::rgba_hex(0xffffff25), 1);
        if (from_me) {
            _box({area->x + 4, y + 2, area->w - 8, rh - 4}, col.with_alpha(0.13f), 8);
            _box({area->x + 4, y + 2, 3, rh - 4}, col, 1);
        }
        const float upper = y + rh * 0.36f, lower = y + rh * 0.74f;
        _icon(std::string(HuntHud::SIGNS[size_t(k)]), {34, upper}, 24, col);
        _text(std::string(sim::Hunt::TITLES[size_t(k)]), {52, upper}, _mobile ? 20 : 18, PAPER, 120);
        const std::vector<int>* row = standing(f, k);
        const std::string mine = _amount(k, field(row, 0)), best = _amount(k, field(row, 1));
        std::string gap, line;
        if (k == 3) {
            const net::FeedTag* tag = nullptr;
            for (const net::FeedTag& t : f->tags)
                if (revenge && t.tag.slot == revenge->slot && t.tag.why == 3) tag = &t;
            // The countdown comes from the feed's tag, not the race's, matched by both slot and
            // reason because a car may carry other tags. Without a match it reads 0.
            gap = format("%d с", tag ? tag->score : 0);
            line = _car_name(who) + "  ·  твой обидчик";
        } else if (from_me) {
            gap = "Ты лидер";
            line = "Твой результат  " + best + "   ·   следом  " + _amount(k, field(row, 3));
        } else if (who < 0) {
            gap = "Ещё " + _amount(k, field(row, 2));
            // Nobody leads this category, so the line gives its goal instead of a rival. The empty
            // GOALS entry for 3 is not reached, since that row is handled above.
            line = std::string(GOALS[size_t(k)]) + "  ·  " + mine;
        } else {
            gap = "Ещё " + _amount(k, field(row, 2));
            const sim::Car* c = race().car(who);
            // Straight-line distance in the ground plane, rounded to a metre. A leader whose car
            // is not in the race shows 0.
            const int metres = c ? int(std::lround(std::hypot(c->pos.x - me.pos.x, c->pos.y - me.pos.y))) : 0;
            line = "Ты  " + mine + "   ·   " + _car_name(who) + "  " + best + "   ·   " + format("%d м", metres);
        }
        _text(gap, {290, upper}, _mobile ? 19 : 17, col, 0, 1.0f);
        std::string bonus;
        if (from_me && k != 3) {
            // The most this title can pay at the current rate: its prize plus the extra of the
            // tier reached.
            bonus = "до " + std::to_string(sim::Hunt::PRIZES[size_t(k)] + sim::Hunt::LEAD_EXTRA[size_t(tier)]);
        } else if (who >= 0 && !from_me) {
            for (const sim::TargetTag& t : items) {
                if (t.slot != who) continue;
                // The first tag on that car decides. Its value goes first, then the time left,
                // rounded up so that 2.1 shows 3; the tiny subtraction keeps 3.0000000001 from
                // showing 4. With neither there is a dash.
                bonus = t.value > 0 ? format("+%d", t.value)
                        : t.left > 0 ? format("%d с", int(std::ceil(t.left - 1e-9)))
                                     : "—";
                break;
            }
        }
        // The line gives way to the bonus at the right end.
        const float room = bonus.empty() ? 238.0f : std::min(238.0f, 305 - _measure_text(bonus, 16) - 8 - 52);
        _text(line, {52, lower}, _mobile ? 17 : 15, MUTED, room);
        if (!bonus.empty()) _text(bonus, {305, lower}, 16, MARK, 0, 1.0f);
    }
}

// -- Feedback and receipt -----------------------------------------------------------------------

VudaDashboard::Feedback VudaDashboard::_feedback_lines(const sim::Car& me) const {
    Feedback fb;
    const net::CareerFeed* f = feed();
    // A missing feed counts as not running, so the starting instructions appear then too.
    const bool running = f && f->running;
    const double grace = _grace();
    // Off the road means more than 8.2 to either side of its middle.
    const bool off_road = std::abs(me.x) > 8.2;
    const bool broken = std::clamp(_data.core, 0, 3) == 3 || me.rebuilding;
    const double clock = f ? f->_clock : 0.0;
    // The first branch that fits wins, so this order is the order of importance: starting help, a
    // broken car, a work site, the reset warning, a feed hint, then advice for beginners. This
    // branch sets a headline in all its cases, which the status code below relies on.
    if (!running) {
        fb.icon = "gas";
        if (_data.works) {
            fb.headline = "Стройка  ·  4 чувака в самосвале";
            fb.subline = "Коснись газа и отпусти. Стой рядом с домом";
            fb.icon = "build";
        } else if (_data.bucket) {
            fb.headline = "Экскаватор  ·  удар ковшом";
            fb.subline = _mobile ? "Держи газ, не рули. Смотри направо" : "Удерживай W, не рули. Смотри направо";
            fb.icon = "demolish";
        } else if (_data.laser) {
            fb.headline = "Шмель  ·  максимум";
            fb.subline = "Слева лазер, справа пистолет водителя";
        } else if (_data.squad) {
            fb.headline = "Десантник  ·  полная прокачка";
            fb.subline = "Коснись газа и отпусти. Смотри налево";
        } else {
            fb.headline = _mobile ? "Держи газ" : "Зажми W";
            fb.subline = "30 секунд на трассе   +30 серебра";
        }
    } else if (broken) {
        const bool wrecked = std::clamp(_data.core, 0, 3) == 3;
        fb.headline = wrecked ? "Машина разбита" : "Идёт сборка";
        fb.subline = wrecked ? "Эвакуация с трассы" : "Защита до окончания ремонта";
        fb.icon = "hull";
        fb.accent = CORAL;
    } else if (f && f->site && (f->site->own || grace <= 0)) {
        const sim::WorkInfo& w = *f->site;
        fb.headline = w.label;
        fb.subline = w.own ? w.detail : (w.dig ? "Снос  ·  " : "Стройка  ·  ") + w.detail;
        fb.icon = w.dig ? "demolish" : "build";
        fb.accent = w.dig ? GOLD : TEAL;
        fb.fill = w.fill;
    } else if (grace > 0) {
        fb.headline = _data.impact_pause ? "После удара  ·  Разгоняйся"
                      : off_road         ? "Вернись на трассу"
                                         : "Разгонись до 20 км/ч";
        fb.subline = "До сброса серии   " + _time_left();
        fb.icon = "timer";
        fb.accent = GOLD;
    } else if (f && f->ledger.hint_until > clock && !f->ledger.hint.empty()) {
        fb.headline = f->ledger.hint;
        fb.icon = f->ledger.hint_icon;
        fb.accent = TEAL;
    } else if (_series() == 0 && f && f->played < 12) {
        fb.headline = off_road ? "Выезжай на асфальт" : "Набери 20 км/ч";
        fb.icon = "timer";
        fb.accent = TEAL;
    }
    // This status survives the code below, because notices and navigation replace it only when
    // there is no headline, and before the start there is one.
    if (!running && _data.trial) {
        fb.status = _data.works    ? "Слева работает экскаватор  ·  заезд без сохранения"
                    : _data.bucket ? "Ковш сработает сам  ·  заезд без сохранения"
                    : _data.laser  ? "Нажми газ  ·  заезд без сохранения"
                    : _data.squad  ? "Прокачка в списке ботов  ·  без сохранения"
                                   : "Пробный заезд  ·  без сохранения";
    }
    if (!f) return fb;
    // Only the front notice is looked at, and one with a plus sign in its text is not shown here.
    const bool notice = !f->notices.empty() && f->notices.front().until > clock &&
                        f->notices.front().text.find('+') == std::string::npos;
    if (notice) {
        if (fb.headline.empty()) fb.status = f->notices.front().text;
    } else if (fb.headline.empty() && f->nav.until > f->played && _data.voices && grace <= 0 && !me.rebuilding &&
               !f->nav.line.empty()) {
        fb.status = f->nav.line;
    }
    return fb;
}

void VudaDashboard::_feedback(const sim::Car& me) {
    const net::CareerFeed* f = feed();
    const bool receipt = f && !f->receipt.empty();
    // In portrait the open standings take this place, so ordinary feedback is dropped. A receipt
    // is still shown, moved below the rows.
    if (_portrait && expanded && !receipt) return;
    const float W = bounds.x;
    float max_width = 468, cx = W / 2;
    const float cy = _portrait ? 212.0f : _mobile ? 51.0f : 45.0f;
    if (_portrait) {
        max_width = std::min(410.0f, W - 350);
        cx = 18 + max_width / 2;
    } else if (_offer_box.w > 0 && (area("apk_update") || android_offer)) {
        // The box fits between 328, which is 10 right of the leaders strip, and 10 left of the
        // offer. An offer starting at 742 leaves 404, and the centre moves to 530.
        const float space = _offer_box.x - 10 - 328;
        max_width = std::min(max_width, space);
        cx = std::min(cx, 328 + space / 2);
    }
    if (receipt) {
        float y = cy;
        if (_portrait && expanded) {
            const Rect l = area("leaders").value_or(Rect{});
            // The 45 is taken to the receipt's centre; as its height is at most 66, at least 12
            // stay clear under the last row.
            y = l.y + l.h + _row_height() * float(_row_count()) + 45;
        }
        _receipt({cx, y}, max_width);
        return;
    }
    const Feedback fb = _feedback_lines(me);
    if (!fb.headline.empty()) {
        const bool sub = !fb.subline.empty();
        const float wide = std::max(_measure_text(fb.headline, 23), sub ? _measure_text(fb.subline, 19) : 0.0f);
        // The 82 covers the icon's inset of 57 and the space on the right. The minimum of 190
        // gives way when max_width is smaller.
        const float w = std::min(max_width, std::max(190.0f, wide + 82));
        const float h = sub ? (_mobile ? 66.0f : 58.0f) : 52.0f;
        const Rect box{cx - w / 2, cy - h / 2, w, h};
        _box(box, GLASS, 16);
        if (!fb.icon.empty()) _icon(fb.icon, {box.x + 30, cy}, 30, fb.accent);
        _text(fb.headline, {box.x + 57, sub ? cy - 12 : cy}, 23, PAPER, w - 66);
        if (sub) _text(fb.subline, {box.x + 57, cy + 12}, 19, fb.accent, w - 66);
        // The default fill of -1 means no bar, and 0 draws none either.
        if (fb.fill > 0) {
            const Vec2 line[2] = {{box.x + 9, box.y + h - 2},
                                  {box.x + 9 + (w - 18) * float(std::min(1.0, fb.fill)), box.y + h - 2}};
            _path(line, fb.accent, 4);
        }
    }
    if (fb.status.empty()) return;
    const float limit = _portrait ? 410.0f : max_width;
    float w = std::min(limit, _measure_text(fb.status, 18) + 32);
    float sx = cx, sy = fb.headline.empty() ? cy : cy + 57;
    if (_portrait) {
        sy = fb.headline.empty() ? 207.0f : 276.0f;
    } else if (!fb.headline.empty()) {
        // The status sits lower when there is a headline, level with the second row of buttons, so
        // it must end 10 before the first of them.
        const float right = (_simple_hud() ? _profile_box().x : _room_box().x) - 10;
        if (right > 328) {
            // The width is cut before the centre is clamped, so the lower bound can't pass the
            // upper one, which std::clamp requires. With right = 700 and w = 300 the centre stays
            // between 478 and 550.
            w = std::min(w, right - 328);
            sx = std::clamp(sx, 328 + w / 2, right - w / 2);
        }
    }
    _box({sx - w / 2, sy - 17, w, 34}, GLASS, 8);
    _center(fb.status, {sx, sy}, 18, MARK, w - 16);
}

void VudaDashboard::_receipt(Vec2 center, float max_width) {
    const net::CareerFeed* f = feed();
    if (!f || f->receipt.empty()) return;
    const auto& lines = f->receipt;
    const bool split = lines.size() >= 2;
    int total = 0;
    float widest = 0;
    const int label_size = split ? 21 : 24;
    for (const auto& [key, line] : lines) {
        // The total counts the whole receipt, while only the first two lines are drawn below.
        total += line.amount;
        widest = std::max(widest, _measure_text(line.label, label_size));
    }
    const float w = std::min(max_width, std::max(264.0f, widest + (split ? 214.0f : 154.0f)));
    const float h = split || _mobile ? 66.0f : 58.0f;
    const Rect box{center.x - w / 2, center.y - h / 2, w, h};
    _box(box, engine::rgba_hex(0x161923fa), 14, MARK, 2);
    _icon("coin", {box.x + 26, center.y}, 30);
    _center(format("+%d", total), {box.x + 79, center.y}, 36, MARK);
    const Vec2 rule[2] = {{box.x + 124, box.y + 10}, {box.x + 124, box.y + h - 10}};
    _path(rule, STROKE, 1);
    for (size_t i = 0; i < lines.size() && i < 2; ++i) {
        const float y = split ? center.y + (i == 0 ? -13.0f : 13.0f) : center.y;
        // The label starts at 139, past the total and the rule. With two lines, 75 stay free on
        // the right for the amount.
        _text(lines[i].second.label, {box.x + 139, y}, label_size, PAPER, w - 139 - (split ? 75.0f : 14.0f));
        // A single line needs no amount of its own, as it would equal the total.
        if (split) _text(format("+%d", lines[i].second.amount), {box.x + w - 14, y}, 21, MARK, 0, 1.0f);
    }
}

std::string VudaDashboard::_toast_text() const {
    const net::CareerFeed* f = feed();
    if (!f || f->receipt.empty()) return HuntHud::_toast_text();
    std::string s;
    // On foot the receipt is joined into one text, with no limit of two lines; each entry keeps
    // its own amount and no total is given.
    for (const auto& [key, line] : f->receipt) {
        if (!s.empty()) s += "  ·  ";
        s += line.label + format(" +%d", line.amount);
    }
    return s;
}

// -- Utility bar --------------------------------------------------------------------------------

void VudaDashboard::_account_button() {
    const auto r = area("account");
    // An area of no width is the layout's way of saying that there is no button, and drawing it
    // would leave a stray frame.
    if (!r || r->w <= 0) return;
    _box(*r, _tone("account", GLASS), 13, STROKE, 1);
    const Vec2 c = r->centre();
    _icon(account_signed_in ? "crew" : "save_profile", {r->x + 23, c.y}, 24, account_signed_in ? TEAL : MARK);
    _center(account_label, {c.x + 14, c.y}, 20, PAPER, r->w - 56);
}

void VudaDashboard::_utility() {
    _account_button();
    if (const auto r = area("apk_update")) {
        _box(*r, _tone("apk_update", GLASS), 16, TEAL, 2);
        // While waiting, the label tells how the last attempt went, whether the browser opened or
        // it has to be tried again; afterwards it offers the update once more.
        const bool waiting = now() < _retry_until;
        _center(waiting ? (_browser_opened ? "В браузере" : "Повтори") : "Обновить", r->centre(), _mobile ? 22 : 19,
                TEAL, r->w - 12);
    }
    if (const auto r = area("statement")) {
        _box(*r, _tone("statement", GLASS), 13);
        const Vec2 c = r->centre();
        _icon("coin", {c.x - 37, c.y}, 27);
        _text(_silver(_data.coins), {c.x + 48, c.y}, 26, PAPER, r->w - 60, 1.0f);
    }
    if (const auto r = area("toggle")) {
        _box(*r, _tone("toggle", MARK), 13);
        const Vec2 c = r->centre();
        _icon("garage", {c.x - 51, c.y}, 29, INK);
        _center("Гараж", {c.x + (_mobile ? 16.0f : 1.0f), c.y}, _mobile ? 24 : 20, INK, r->w - 90);
        if (!_mobile) _shortcut("G", {c.x + 56, c.y});
    }
    if (_stats_open) {
        _diagnostics();
        // The open diagnostics panel lies over the camera, room, FPS and voices buttons, so none
        // of them is drawn.
        return;
    }
    _camera_button();
    if (const auto r = area("online"); r && r->w > 0 && !_simple_hud()) {
        const bool shared = _shared_room();
        _box(*r, _tone("online", GLASS), 15);
        if (shared) _room_badge();
        const bool own_fps = _separate_fps();
        const Vec2 c = r->centre();
        // Without a separate FPS box this button carries two lines, and its name moves up to leave
        // the lower one for the frame rate.
        const float cy = own_fps ? c.y : c.y - 0.22f * r->h;
        if (!shared) _icon("crew", {c.x - 43, cy}, 23, TEAL);
        _center(_data.squad ? "Десант" : "Боты", {c.x + (shared ? -34.0f : -23.0f) + 30, cy}, _mobile ? 20 : 18, PAPER,
                r->w - 40);
        if (_mobile) _text("›", {r->x + r->w - 12, cy}, 22, PAPER, 0, 1.0f);
        else _text("M", {r->x + r->w - 12, cy}, 15, TEAL, 0, 1.0f);
        if (!own_fps)
            _center(_stat(_data.render_fps, "") + " FPS", {c.x, c.y + 0.25f * r->h}, _mobile ? 22 : 17, MARK,
                    r->w - 8);
    }
    if (_separate_fps()) {
        const Rect fps = _fps_box();
        _box(fps, GLASS, 13);
        _center(_stat(_data.render_fps, "") + " FPS", fps.centre(), _mobile ? 23 : 19, MUTED, fps.w - 8);
    }
    if (!_compact_settings()) {
        if (const auto r = area("voices")) {
            _box(*r, _tone("voices", GLASS), 15);
            const Vec2 c = r->centre();
            _icon(_data.voices ? "voices" : "silent", {c.x - 8, c.y}, 27, _data.voices ? PAPER : MUTED);
            if (!_mobile) _text("N", {c.x + 16, c.y}, 15, MUTED);
        }
    }
}

void VudaDashboard::_camera_button() {
    const auto r = area("chase");
    if (!r) return;
    bool held = _hover == "chase";
    // Any finger on the button lights it, and so does the hovering pointer.
    for (const auto& [finger, role] : _touches) held = held || role == "chase";
    _box(*r, held ? ACTIVE : GLASS, 13);
    const Vec2 c = r->centre();
    _icon("chase", {c.x, c.y - 4}, _mobile ? 30 : 25, held ? MARK : PAPER);
    // The thresholds are the same as in _preset() and _chase_cycle() and must change together with
    // them, or the lit dot would disagree with the name in the tip. From the left, the dots are
    // far, standard and near.
    const int current = chase_zoom > 0.5 ? 2 : chase_zoom < -0.5 ? 0 : 1;
    for (int i = 0; i < 3; ++i)
        _disk({c.x + 10 * float(i - 1), c.y + 0.3f * r->h}, i == current ? 3.0f : 2.0f,
              i == current ? MARK : engine::rgba_hex(0x86909fff));
}

void VudaDashboard::_room_badge() {
    const Rect r = _room_box();
    _box(r, _tone("room", GLASS), 15);
    const Vec2 c = r.centre();
    const float dy = _mobile ? 12 : 9;
    _center("Комната №" + std::to_string(_data.room), {c.x, c.y - dy}, _mobile ? 18 : 15, MUTED, r.w - 8);
    _disk({c.x - 51, c.y + dy}, 4, TEAL);
    _center(format("%d / 36", _data.humans), {c.x, c.y + dy}, _mobile ? 21 : 18, TEAL, r.w - 40);
    _text("›", {c.x + 51, c.y + dy}, 18, TEAL, 0, 0.5f);
}

void VudaDashboard::_diagnostics() {
    const Rect r = _stats_box();
    _box(r, GLASS, 15);
    const float upper = r.y + 0.28f * r.h, lower = upper + 0.46f * r.h;
    _text(_stat(_data.render_fps, "") + " FPS", {r.x + 12, upper}, _mobile ? 21 : 18, TEAL, 77);
    const bool sos = _data.mobile_rescue;
    _text(std::string(sos ? "SOS " : "3D ") + _stat(_data.render_scale, "%") + " · макс. за 10 с", {r.x + 97, upper},
          _mobile ? 18 : 15, sos ? MARK : MUTED, r.w - 140);
    // The cross is only a sign: _at() treats the whole box as the closing button.
    _text("×", {r.x + r.w - 32, upper}, 22, PAPER);
    _text("Кадр  " + _stat(_data.max_frame_ms, " мс"), {r.x + 12, lower}, _mobile ? 20 : 17, PAPER);
    _text("Обновления  " + _stat(_data.max_world_ms, " мс"), {r.x + r.w - 24, lower}, _mobile ? 20 : 17, PAPER, 0,
          1.0f);
}

void VudaDashboard::_camera_tip() {
    if (_stats_open || statement) return;
    bool held = false;
    for (const auto& [finger, role] : _touches) held = held || role == "chase";
    // The tip stays as long as the button is held, even when the finger rests, and then until the
    // time set by the last change or release.
    if (!held && now() >= _chase_tip_until) return;
    const Rect profile = _profile_box();
    // Follows the account box's position even when no account button is drawn, so the tip doesn't
    // jump with the sign-in state.
    float top = profile.y + profile.h + 10;
    if (_portrait) top = std::max(top, 302.0f);
    const Rect box{bounds.x - 328, top, 310, 94};
    _box(box, GLASS, 16, STROKE, 1);
    _icon("chase", {box.x + 28, box.y + 26}, 25, MARK);
    _text("Камера", {box.x + 53, box.y + 26}, 23, PAPER);
    _text(std::string(_preset(chase_zoom)), {box.x + 290, box.y + 26}, 21, MARK, 0, 1.0f);
    const Vec2 mid{box.x + 155, box.y + 51};
    const Vec2 track[2] = {{mid.x - 134, mid.y}, {mid.x + 134, mid.y}};
    _path(track, MUTED, 2);
    _disk(mid, 3, PAPER);
    // The knob runs 134 to either side of the middle: a zoom of 0.5 puts it 67 to the right, and
    // the ends of the track are -1 and 1.
    _disk({mid.x + 134 * float(chase_zoom), mid.y}, 6, MARK);
    _center(_mobile ? "Тяни вверх или вниз" : "Смена вида · C     Зум · колесо", {mid.x, box.y + 74}, 18, MUTED,
            box.w - 20);
}

// -- Crew card ----------------------------------------------------------------------------------

void VudaDashboard::_crew_button() {
    if (_walking() || _in_garage()) {
        Hud::_crew_button();
        return;
    }
    const auto area = this->area("crew");
    if (!area) return;
    const Rect r = *area;
    const int mask = _data.mask & sim::mask::ALL;
    const int core = std::clamp(_data.core, 0, 3);
    // A part that is both dented and damaged counts as damaged only: damage 0x10 with dents 0x30
    // leaves 0x20 worn.
    const int worn = (_data.dent_mask & sim::mask::ALL) & ~mask;
    // Two bits, one for each side: 1 is the left, 2 the right and 3 both.
    const int pod = _data.pod_damage & 3;
    // A total given by the view data is used as it is; otherwise the repair and the wait before it
    // are added up.
    const double total = _data.repair_total.value_or(_data.repair + _data.repair_wait);
    const int current = _next_recovery();
    const int part = _repair_part(mask);
    const int loss = _speed_loss(mask, core);
    // Red is kept for a core at 2 or worse, or for a crew wound above FIRE_RESUMES. Lesser damage
    // gives yellow and a sound car teal.
    const bool urgent = core >= 2 || (current >= 0 && _wound(current) > FIRE_RESUMES);
    const Color tint = urgent ? CORAL : (mask || worn || pod || current >= 0) ? MARK : TEAL;
    _box(r, _tone("crew", GLASS), 16, STROKE, 1);
    const Vec2 rule[2] = {{r.x + 74, r.y + 16}, {r.x + 74, r.y + r.h - 16}};
    _path(rule, STROKE, 1);
    // The cached picture is used when its surface is ready. Its offset of -2 and -7 puts it where
    // the direct drawing below would be, so both ways have to be kept in step.
    if (const DashTile* silhouette = _tile(_silhouette)) {
        silhouette->blit(*_canvas, {r.x - 2, r.y - 7});
    } else {
        const ChassisData d{_data.kind, _data.mask, _data.dent_mask, _data.core, _data.crew};
        _chassis.draw(*this, {r.x + 42, r.y + r.h / 2}, r.h - 13, d, part, LIME,
                      [this](Vec2 p, int seat, float radius) { _seat_mark(p, seat, radius); });
    }
    const float x = r.x + 84, right = r.x + r.w - 14;
    _text(_data.title, {x, r.y + 0.265f * r.h}, _mobile ? 23 : 20, PAPER, 116);
    _icon("crew", {right - 60, r.y + 0.265f * r.h}, 21, current >= 0 ? CORAL : TEAL);
    // During a recovery the count is of active crew among those aboard; otherwise it is of those
    // aboard among the seats.
    const std::string seats = current >= 0 ? format2("%d/%d", _active_seats(), _occupancy())
                                           : format2("%d/%d", _occupancy(), _capacity());
    _text(seats, {right, r.y + 0.265f * r.h}, _mobile ? 23 : 20, PAPER, 0, 1.0f);
    std::string body = _body_label(core, part);
    // The pod is named only when no body part is damaged, and wear only when the pod is whole too,
    // so the line shows the gravest state.
    if (pod && !mask) {
        body = _data.pod_code == sim::modules::TURRET ? "Турель"
               : pod == 1                              ? "Левая ракета"
               : pod == 2                              ? "Правая ракета"
                                                       : "Обе ракеты";
    } else if (!mask && worn) {
        // A bit in 0xf0 makes the text speak of dents; with only the lower four bits set it speaks
        // of worn wheels.
        body = (worn & 0xf0) ? "Вмятины" : "Износ колёс";
    }
    // A third line always follows: the repair or recovery, else the "Стой ×3" mark.
    const float by = r.y + 0.55f * r.h;
    _text(body, {x, by}, _mobile ? 20 : 18, tint, loss > 0 ? 124.0f : 193.0f);
    if (loss > 0) _text(format("−%d%%", loss), {right, by}, 19, CORAL, 0, 1.0f);
    const float ty = r.y + 0.81f * r.h;
    std::string repair;
    // A crew recovery goes before the repair on this line, so with both under way the repair time
    // is not shown.
    if (current >= 0) repair = _seat_name(current) + " · " + _lower(_recovery_label(_wound(current), current));
    else if (mask || pod) repair = "Ремонт " + _seconds(total);
    // The 60 taken off leaves space for the mark at the right end.
    if (!repair.empty()) _text(repair, {x, ty}, _mobile ? 18 : 16, PAPER, right - x - 60);
    if (current < 0) _text(_data.service ? "×3" : "Стой ×3", {right, ty}, 16, TEAL, 0, 1.0f);
}

// -- Pedals and speed panel ---------------------------------------------------------------------

void VudaDashboard::_pedals() {
    static constexpr std::array<std::string_view, 4> KEYS = {"left", "right", "brake", "gas"};
    static constexpr std::array<std::string_view, 4> ICONS = {"turn_left", "turn_right", "brake", "gas"};
    static constexpr std::array<std::string_view, 4> LETTERS = {"A", "D", "S", "W"};
    const DashTile* plate = _tile(_plate);
    for (size_t i = 0; i < KEYS.size(); ++i) {
        const auto r = area(KEYS[i]);
        if (!r) continue;
        const bool down = _down(KEYS[i]);
        const Vec2 c = r->centre();
        if (plate) {
            // The stored picture has a margin of 3 around the pad, so the target is widened by 3
            // on each side to keep the pad at its true size.
            plate->copy(*_canvas, _button_region(int(i), down ? 1 : 0), {r->x - 3, r->y - 3, r->w + 6, r->h + 6});
            continue;
        }
        // Touch pads without a ready tile are drawn directly; the lettered boxes below are for the
        // keyboard.
        if (_mobile) {
            _touch_button(*this, int(i), *r, down);
            continue;
        }
        const Color on = i == 2 ? CORAL : MARK;
        _box(*r, down ? on : GLASS, 13, down ? on : STROKE, 1);
        const Color ink = down ? INK : i == 3 ? MARK : i == 2 ? CORAL : PAPER;
        _icon(std::string(ICONS[i]), {c.x - 16, c.y}, 26, ink);
        _center(LETTERS[i], {c.x + 15, c.y}, 21, ink);
    }
    if (const auto j = area("jump")) {
        _box(*j, _tone("jump", GLASS), 16, STROKE, 1);
        _center(_mobile ? "Прыжок" : "Shift  Прыжок", j->centre(), 22, PAPER, j->w - 16);
    }
    const Rect map = _map_area();
    // Stands 9 to the right of the minimap with their bottom edges level, so it follows any move
    // of the map.
    const Rect sp{map.x + map.w + 9, map.y + map.h - 94, 126, 94};
    _box(sp, GLASS, 16);
    const Vec2 c = sp.centre();
    // Metres per second become km/h, so 10 reads 36. The sign is dropped here, as reversing is
    // shown by the word below.
    const double kmh = std::abs(_data.v) * 3.6;
    _center(std::to_string(std::lround(kmh)), {c.x, c.y - 19}, 45, PAPER);
    // Speeds down to -0.15 don't count as reversing, which keeps the word from flickering when the
    // car is almost still. On asphalt the unit is shown, elsewhere the name of the ground.
    const std::string unit = _data.v < -0.15 ? "Назад" : _data.terrain == "Асфальт" ? "км/ч" : _data.terrain;
    _center(unit, {c.x, c.y + 13}, 18, MUTED, sp.w - 10);
    for (int j = 0; j < 9; ++j) {
        const float bx = c.x - 47 + 11.8f * float(j);
        const Vec2 bar[2] = {{bx, sp.y + sp.h - 10}, {bx + 4, sp.y + sp.h - 22}};
        // Bar j lights above 18 times j: none at a standstill, five at 90 km/h, since 90 is not
        // above 90. The last two, from 126 up, are red.
        const bool lit = kmh > 18.0 * j;
        _path(bar, lit ? (j >= 7 ? CORAL : MARK) : STROKE, 8);
    }
}

}  // namespace ui
