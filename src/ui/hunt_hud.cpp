// The hunt layer: target tags, the wanted board, the hint box, the earnings statement and the
// hunt scenes' buttons over the plain HUD.
#include "ui/hunt_hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "net/career_feed.h"
#include "sim/clock.h"
#include "sim/fleet.h"
#include "sim/kinds.h"
#include "sim/road_run.h"

namespace ui {

namespace {

constexpr float PI = 3.14159265f;

// `f` must hold exactly one integer conversion, because `v` is the only argument; a literal
// percent sign is written twice. Text past 95 bytes is cut, and a Cyrillic letter takes two bytes
// in UTF-8, so long phrases are joined outside.
std::string format(const char* f, int v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// Rounds up so that a countdown shows 1 until it has really ended: 2.1 gives 3. The tiny
// subtraction absorbs floating-point noise, so 3.0000000001 still gives 3. Negative time counts as
// 0.
int ceil_seconds(double s) { return int(std::ceil(std::max(0.0, s) - 1e-9)); }

}  // namespace

// The order must match `sim::Hunt::CHANNELS`, since `_statement` reads both by one index. The last
// three rows are shown in a career only. The rates are typed out as text, so a change to the
// payouts does not reach them by itself.
const std::array<std::pair<std::string_view, std::string_view>, 14> HuntHud::CHANNEL_TEXTS = {{
    {"Серия и остаток", "30 / 45 / 60 за 30 с   ·   4 за 5 с остатка"},
    {"Личный рекорд", "20 за улучшение от 30 с"},
    {"Звёзды", "1 за штуку   ·   ещё 6 за тройку"},
    {"Самолёты", "14 за каждый из двух"},
    {"Восстановление", "До 35   ·   за два разных ещё 6"},
    {"Снос", "До 35 за обрушение"},
    {"Деревья", "36 за каждые четыре"},
    {"Детали", "1 за деталь · с разгромом до 24/мин"},
    {"За лидеров", "16 / 22 / 18 / 18 + до 8 за серию"},
    {"Реванш", "8 за обидчика в течение 90 с"},
    {"Детали лидеров", "До 4 в счёт награды за разгром"},
    {"Трюки", "3 / 6 / 9  ·  ещё 8 за крышу  ·  до 30/мин"},
    {"Разгром", "3 / 5 / 7 / 9 по цене машины"},
    {"Лидерство", "5 / 7 / 10 за 15 с · рост на 2 и 5 мин"},
}};

// Null stands for no list, a negative slot or one past the end, and callers test for it. The
// pointer reaches into the source's own list, so it is for use at once and not for keeping.
const sim::Car* Race::car(int slot) const {
    if (!cars || slot < 0 || size_t(slot) >= cars->size()) return nullptr;
    return &(*cars)[size_t(slot)];
}

// Puts a local hunt and a career feed into one shape, so the drawing code below need not know
// which it has. With neither set, the result is a default `Race` with no cars. It is rebuilt on
// each call and points into its source, so take it once per frame and let it go.
Race HuntHud::race() const {
    Race r;
    if (auto* const* hp = std::get_if<sim::Hunt*>(&vuda); hp && *hp) {
        sim::Hunt& h = **hp;
        r.cars = &h.cars;
        r.tags = h.labels(0);
        for (const sim::Notice& n : h.notices) r.notices.push_back(&n);
        r.leads = h.leads;
        r.running = h.running;
        r.scenario = h.scenario;
        r.clock = h._clock;
        sim::Hunt* hunt = &h;
        // Only the local hunt fills `rows`; for a career it stays an empty function, which throws
        // if called, so `_score` tests it first.
        r.rows = [hunt](int slot) { return hunt->row_at(slot); };
        // If the player has no row, the budget, the earnings and the hint keep their defaults.
        if (sim::BoardRow* row = h.row_at(0)) {
            r.available = h._available(*row);
            r.silver = {row->silver.begin(), row->silver.end()};
            r.hint = row->hint;
            r.hint_icon = row->hint_icon;
            r.hint_until = row->hint_until;
        }
    } else if (auto* const* fp = std::get_if<net::CareerFeed*>(&vuda); fp && *fp) {
        net::CareerFeed& f = **fp;
        r.cars = &f.cars;
        for (const net::FeedTag* t : f.labels(0)) r.tags.push_back(t->tag);
        for (const sim::Notice& n : f.notices) r.notices.push_back(&n);
        r.leads = f.leads;
        r.running = f.running;
        r.scenario = f.scenario;
        r.clock = f._clock;
        r.available = f.available;
        r.silver = f.ledger.silver;
        r.hint = f.ledger.hint;
        // A blank icon name is left unset, so that `hint_lines` falls back to its star.
        if (!f.ledger.hint_icon.empty()) r.hint_icon = f.ledger.hint_icon;
        r.hint_until = f.ledger.hint_until;
        r.damage_left = f.damage_left;
        r.career = true;
    }
    // An empty list turns into null, and later code has a single test for having no cars.
    if (r.cars && r.cars->empty()) r.cars = nullptr;
    return r;
}

// -- Overrides ----------------------------------------------------------------------------------

bool HuntHud::_can_replay() const {
    // Only scenes 0 to 3 of a local hunt can be replayed; scene 4, the free ride, cannot.
    if (career) return false;
    const auto* hp = std::get_if<sim::Hunt*>(&vuda);
    return hp && *hp && (*hp)->scenario >= 0 && (*hp)->scenario <= 3;
}

std::string HuntHud::_keyboard(const engine::InputEvent& e) const {
    // Repeats are ignored so that holding the key does not flip the statement open and shut. With
    // a modifier held, or in the garage, the key goes to the plain HUD.
    if (!_in_garage() && e.pressed && !e.repeat && !e.alt && !e.ctrl && !e.meta &&
        (e.code == engine::Key::Tab || e.key == engine::Key::Tab))
        return "statement";
    return Hud::_keyboard(e);
}

// The plain layout runs first and is then rearranged for a hunt drive. The garage and walking
// scenes keep it as it is.
void HuntHud::_layout() {
    Hud::_layout();
    if (_walking() || _in_garage()) return;
    if (area("statement")) return;  // already laid out for this key and size
    const float W = bounds.x;
    const Rect wallet = _wallet_box();
    // The two buttons are shrunk to empty rectangles and not erased, so the list keeps its entries
    // and their order.
    for (auto& [name, r] : _hit) {
        if (name == "missions" || name == "online") r = {};
    }
    const Rect exit = _portrait ? Rect{W - 101, 99, 91, 39} : Rect{W - 306, 86, 288, 36};
    // Moves the exit button if the plain layout made one and adds it otherwise, so the name does
    // not appear twice.
    auto it = std::find_if(_hit.begin(), _hit.end(), [](const auto& h) { return h.first == "toggle"; });
    if (it != _hit.end()) it->second = exit;
    else _add("toggle", exit);
    // The wallet doubles as the statement button. Adding this area also marks the layout as done
    // for the test at the top.
    _add("statement", wallet);
}

// Drawing and hit testing both take the rectangle from here, so they cannot drift apart. On a 1280
// × 720 layer it starts at 302, 125.
Rect HuntHud::_statement_panel() const {
    return {(bounds.x - 676) / 2, (bounds.y - 470) / 2, 676, 470};
}

std::string HuntHud::_at(Vec2 point) const {
    // An open statement covers what lies under it: a press anywhere on the panel counts as
    // "statement" and closes it, and does not reach the controls below.
    if (statement && _statement_panel().contains(point)) return "statement";
    return Hud::_at(point);
}

void HuntHud::_press(std::string_view key) {
    // This test has to come first: with the statement open, the exit key closes it and does not
    // leave the run.
    if (key == "statement" || (key == "toggle" && statement)) {
        statement = !statement;
        _request_redraw();
        return;
    }
    // A career keeps the plain HUD's meaning for all other keys and only shuts the statement.
    if (career) {
        statement = false;
        Hud::_press(key);
        return;
    }
    // In a local hunt both keys ask the client for another scene, and the statement of the old one
    // is closed.
    if (key == "missions" || key == "back_to_fleet") {
        statement = false;
        _action("scene", 0);
        _request_redraw();
        return;
    }
    if (key == "toggle") {
        _action("quit", 0);
        return;
    }
    // These two keys are swallowed in a local hunt, so the plain HUD does not act on them.
    if (key == "crew" || key == "online") return;
    Hud::_press(key);
}

// -- Names and scores ---------------------------------------------------------------------------

std::string HuntHud::_car_name(int slot) const {
    // Builds a whole `Race` to find one car, so call it per row at most. A slot without a car goes
    // on as kind −1, and a kind that matches no test is named as the minibus.
    const sim::Car* c = race().car(slot);
    const int kind = c ? c->kind : -1;
    if (sim::fleet::has(kind)) return std::string(sim::fleet::get_car(kind).title);
    if (kind == sim::kinds::DUMP_TRUCK) return "Самосвал";
    if (kind == sim::kinds::EXCAVATOR) return "Экскаватор";
    return "Микробус";
}

float HuntHud::_board_top() const { return _portrait ? 232.0f : 109.0f; }

// Shares the height between the board's top and the map among the rows, within 36 to 48. With the
// map at 400 and the board at 109 there are 245 units: five rows would get 49 and are held to 48,
// eight would get 30.6 and are held to 36. An empty board counts as one row to avoid dividing by
// zero.
float HuntHud::_spacing(int count) const {
    return std::clamp((_map_area().y - _board_top() - 46) / float(std::max(count, 1)), 36.0f, 48.0f);
}

// The figure depends on why the car is wanted: whole seconds on the road, wins, demolished lots,
// or for the rest the time left on the player's own row. Without `rows`, as in a career, the last
// three read as 0.
std::string HuntHud::_score(const Race& r, const sim::TargetTag& tag) const {
    const sim::Car* c = r.car(tag.slot);
    const sim::BoardRow* row = r.rows ? r.rows(tag.slot) : nullptr;
    switch (tag.why) {
        case 0: return format("%d с", c ? c->road_ticks / sim::TICK_RATE : 0);
        case 1: return format("×%d", row ? int(row->wins.size()) : 0);
        case 2: return format("×%d", row ? int(row->lots.size()) : 0);
        default: {
            const sim::BoardRow* mine = r.rows ? r.rows(0) : nullptr;
            return format("%d с", ceil_seconds(mine ? mine->end - r.clock : 0.0));
        }
    }
}

// Returns the most valuable category led by slot 0, the player, or −1 if there is none. On equal
// prizes the earlier category stays, because the comparison is strict. Both lengths bound the
// loop, so a short or empty `leads` is fine.
int HuntHud::personal(const Race& r) {
    int best = -1;
    for (size_t k = 0; k < r.leads.size() && k < sim::Hunt::PRIZES.size(); ++k) {
        if (r.leads[k] != 0) continue;
        if (best < 0 || sim::Hunt::PRIZES[k] > sim::Hunt::PRIZES[size_t(best)]) best = int(k);
    }
    return best;
}

// -- Target tags --------------------------------------------------------------------------------

void HuntHud::_tags(const Race& r, const std::vector<sim::TargetTag>& tags) {
    // Each tag is placed in turn and dodges those already placed, so the tags early in the list
    // get the best spots.
    if (!project || !r.cars) return;
    const float w = _portrait ? 93.0f : 101.0f, h = 38.0f;
    const float ceiling_base = _portrait ? 248.0f : 158.0f;
    const float left_edge = career ? 368.0f : 270.0f;
    const int count = int(tags.size());
    std::vector<Vec2> placed;
    for (const sim::TargetTag& tag : tags) {
        const sim::Car* c = r.car(tag.slot);
        if (!c) continue;
        // The point is half a unit above the roof. The projection takes height as its second
        // coordinate, while the simulation keeps it in `z`, hence the swapped order.
        const auto screen = project({c->pos.x, c->z + c->height + 0.5, c->pos.y});
        if (!screen) continue;
        // Screen pixels are brought to layout units, which the bounds and all sizes below are in.
        const Vec2 at = *screen / ratio;
        if (at.x < 0 || at.x > bounds.x || at.y < 0 || at.y > 0.83f * bounds.y) continue;
        const size_t why = size_t(std::clamp(tag.why, 0, 4));
        const Color colour = tag.value > 0 ? TAGS[why] : LOW;
        const std::string text = tag.value > 0 ? "+" + std::to_string(tag.value) : "—";
        float ceiling = ceiling_base;
        // On the left the wanted board is in the way, so the ceiling drops below it. Three rows of
        // 48 under a board at 109 give 109 + 144 + 61 = 314.
        if (at.x < left_edge) ceiling = std::max(ceiling, _board_top() + float(count) * _spacing(count) + 61);
        // With less than 24 units between the ceiling and the car there is no room for a tag, and
        // the car goes without one.
        if (at.y < ceiling + 24) continue;
        Vec2 anchor{std::clamp(at.x, 0.51f * w + 9, bounds.x - 0.51f * w - 9), std::max(at.y - 53, ceiling)};
        // A tag that overlaps an earlier one moves up 54, just over the 52 needed to clear it. If
        // that passes the ceiling, it goes beside the other tag instead, on the side its own car
        // is on. Every move can cause a new overlap, so all placed tags are checked again; four
        // passes bound the work, and the last position is then taken as it is.
        for (int pass = 0; pass < 4; ++pass) {
            bool overlap = false;
            for (const Vec2& p : placed) {
                if (std::abs(p.x - anchor.x) >= w + 6 || std::abs(p.y - anchor.y) >= 52) continue;
                overlap = true;
                anchor.y -= 54;
                if (anchor.y < ceiling) {
                    const float x = at.x < p.x ? p.x - (w + 8) : p.x + (w + 8);
                    anchor = {std::clamp(x, w / 2 + 4, bounds.x - w / 2 - 4), ceiling};
                }
                break;
            }
            if (!overlap) break;
        }
        placed.push_back(anchor);
        // A tag usually floats 53 above its car and gets a line to it. The line is left out when
        // the ceiling holds the tag within 36 of the car. The wider dark stroke goes first to
        // outline the coloured one.
        if (_canvas && (at - anchor).length() > 36) {
            const Vec2 line[2] = {anchor + Vec2{0, h / 2}, at};
            _path(line, engine::rgba_hex(0x050c1bcc), 4);
            _path(line, colour, 2);
        }
        const Vec2 tri[3] = {at + Vec2{-6, -8}, at + Vec2{6, -8}, at};
        _polygon(tri, colour);
        const Rect box{anchor.x - w / 2, anchor.y - h / 2, w, h};
        _box(box, NIGHT, 19, colour, 2);
        _disk({box.x + 19, anchor.y}, 14, colour);
        _icon(SIGNS[why], {box.x + 19, anchor.y}, 20, INK);
        _center(text, {anchor.x + 14, anchor.y}, 19, colour, w - 40);
    }
}

// -- Wanted board -------------------------------------------------------------------------------

void HuntHud::_board(const Race& r, const std::vector<sim::TargetTag>& tags, const sim::Car& me) {
    // The map markers are drawn from the loop below as well, so an empty list leaves the map
    // without them.
    if (tags.empty()) return;
    const int count = int(tags.size());
    const float top = _board_top(), dy = _spacing(count), width = 259;
    const Rect frame{18, top, width, 40 + float(count) * dy};
    _box(frame, engine::rgba_hex(0x081831e9), 16, engine::rgba_hex(0x6486a9c5), 0);
    _stripes({30, top + 20}, 18, 14, LIME);
    _text("РОЗЫСК", {56, top + 20}, 17, LIME);
    _text("ЗА РАЗГРОМ", {18 + width - 14, top + 20}, 13, SILVER, 0, 1.0f);
    for (int i = 0; i < count; ++i) {
        const sim::TargetTag& tag = tags[size_t(i)];
        const size_t why = size_t(std::clamp(tag.why, 0, 4));
        const Color colour = tag.value > 0 ? TAGS[why] : LOW;
        const float y = top + 40 + dy * (float(i) + 0.5f);
        _disk({38, y}, 14, colour);
        _icon(SIGNS[why], {38, y}, 19, INK);
        std::string caption;
        // A car wanted for several reasons lists their titles alone; with a single reason there is
        // room for its score too.
        if (tag.flags.size() > 1) {
            for (size_t k = 0; k < tag.flags.size(); ++k) {
                if (k) caption += " · ";
                caption += sim::Hunt::TITLES[size_t(std::clamp(tag.flags[k], 0, 4))];
            }
        } else {
            caption = std::string(sim::Hunt::TITLES[why]) + " " + _score(r, tag);
        }
        _text(caption, {60, y - 8}, 16, colour, 140);
        std::string info;
        const sim::Car* target = r.car(tag.slot);
        // The wait before a repeat comes first, then the spent limit of the minute, and only a car
        // that pays now shows its name and distance. A wait of 12.3 s reads as 13.
        if (tag.left > 0) info = format("Повтор через %d с", ceil_seconds(tag.left));
        else if (tag.value == 0) info = "Лимит на минуту";
        else {
            const double d = target ? std::hypot(target->pos.x - me.pos.x, target->pos.y - me.pos.y) : 0.0;
            info = _car_name(tag.slot) + format("  ·  %d м", int(std::lround(d)));
        }
        _text(info, {60, y + 10}, 13, LOW, 150);
        const Rect badge{18 + width - 62, y - 13, 50, 26};
        _box(badge, INK, 13, colour, 1.5f);
        _center(tag.value > 0 ? "+" + std::to_string(tag.value) : "—", badge.centre(), 16, colour, 46);
        if (i + 1 < count && _canvas) {
            const Vec2 rule[2] = {{30, y + dy / 2}, {18 + width - 12, y + dy / 2}};
            _path(rule, engine::rgba_hex(0x6486a94d), 1);
        }
        if (target) _marker(tag, Vec2{float(target->pos.x - me.pos.x), float(target->pos.y - me.pos.y)}, r);
    }
}

// Draws over the map, so the map has to be painted before the board. The arrowhead shows the
// direction from the player to the target.
void HuntHud::_marker(const sim::TargetTag& tag, Vec2 direction, const Race& r) {
    const sim::Car* c = r.car(tag.slot);
    if (!c) return;
    const Rect sq = _map_area();
    // The map is centred on the world's origin and not on the player. A square 216 wide gives 98 /
    // 206, so a car at x = 103 is drawn 49 units right of the centre.
    const float scale_map = (sq.w / 2 - 10) / 206.0f;
    const Vec2 at = sq.centre() + Vec2{float(c->pos.x), float(c->pos.y)} * scale_map;
    const Color colour = TAGS[size_t(std::clamp(tag.why, 0, 4))];
    _disk(at, 5.5f, INK);
    _disk(at, 3.8f, colour);
    const float len = direction.length();
    // A target on the player's own spot has no direction, and dividing by its length would spoil
    // the points, so it keeps just the dot.
    if (len > 1e-3f) {
        const Vec2 d = direction / len, n{-d.y, d.x};
        const Vec2 tip = at + d * 11.0f;
        const Vec2 head[3] = {tip, at + d * 6.5f + n * 3.5f, at + d * 6.5f - n * 3.5f};
        _polygon(head, colour);
    }
}

// -- Hint box -----------------------------------------------------------------------------------

HuntHud::HintLines HuntHud::hint_lines(const Race& r, const sim::Car& me, const std::vector<sim::TargetTag>& tags) const {
    // The hint is chosen by a ladder of tests where the first match returns, so the order of the
    // blocks is the order of importance. What is set up here, the time to the next series reward,
    // is the answer when none of them applies.
    const double seconds = std::max(0.0, _data.series);
    // Counts down to the next multiple of 30 s: at 72.4 s the rest is 12, so 18 remain. On the
    // mark itself it shows 30, not 0.
    const int remaining = 30 - int(std::fmod(std::floor(seconds), 30.0));
    const int bonus = sim::road_run::bonus(me);
    HintLines h{format("Ещё %d с по трассе", remaining), format("За серию   +%d серебра", bonus), "timer", TEAL, {}};
    const int mine = personal(r);
    const int scene = r.scenario;
    const bool off_road = std::abs(me.x) > 8.2;
    auto category = [&](int k) {
        h.accent = TAGS[size_t(k)];
        h.icon = std::string(SIGNS[size_t(k)]);
    };
    if (!r.running) {
        static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> START = {{
            {"Ещё 4 с до розыска", "Нажми газ и держись на трассе"},
            {"Три лидера впереди", "Сбей деталь   +4  ·  добей за остаток"},
            {"Прижми «Шмеля» к стене", "Держи газ прямо   ·   +18"},
            {"Догони обидчика", "На реванш есть 90 с   ·   +8"},
            {"Свободный заезд", "Просто езжай   ·   от 20 км/ч"},
        }};
        // A scene outside the table keeps the default text. Scenes 0 and 4 also keep the timer
        // look, as only 1 to 3 have a category colour and sign.
        if (scene >= 0 && scene <= 4) {
            h.header = START[size_t(scene)].first;
            h.subtitle = START[size_t(scene)].second;
        }
        if (scene >= 1 && scene <= 3) category(scene);
        return h;
    }
    // Stands above all running goals, since the car is out of play. A destroyed core names the
    // evacuation even if the rebuilding has begun.
    if (me.rebuilding || me.core >= 3) {
        h.header = me.core >= 3 ? "Эвакуация" : "Идёт сборка";
        h.subtitle = "Защита до конца ремонта";
        h.accent = CORAL;
        h.icon = "hull";
        return h;
    }
    if (mine >= 0) {
        static constexpr std::array<std::string_view, 5> WHY = {"45 с на трассе", "лидер по разгромам", "лидер по сносу",
                                                                "", "разные трамплины"};
        h.header = std::string(sim::Hunt::TITLES[size_t(mine)]) + "  ·  " + std::string(WHY[size_t(mine)]);
        h.subtitle = format("За твой разгром сопернику до %d", sim::Hunt::PRIZES[size_t(mine)]);
        h.accent = TAGS[size_t(mine)];
        h.icon = "target";
        return h;
    }
    // Restoring wins if both are true. Only this block sets `ring`, so `_hint` draws the progress
    // arc for building work alone: 0.5 gives "50%" and half a circle.
    if (me.build >= 0 || me.push_time > 0) {
        const bool restoring = me.build >= 0;
        const double progress = std::clamp(_data.build, 0.0, 1.0);
        h.header = restoring ? "Стой рядом с домом" : "Держи газ";
        h.icon = restoring ? "build" : "demolish";
        h.subtitle = std::string(restoring ? "Ремонт" : "Снос") + format("   ·   %d%%", int(std::lround(100 * progress)));
        h.ring = progress;
        return h;
    }
    // An event's hint is shown only in the scenes without a chase goal, and it gives way to the
    // countdown before a series is lost.
    if (r.hint_until > r.clock && (scene == 0 || scene == 4) && _grace() <= 0) {
        h.header = r.hint;
        h.subtitle = format("На трассе   ·   ещё %d с до +", remaining) + std::to_string(bonus);
        h.icon = r.hint_icon.value_or("star");
        return h;
    }
    const sim::Car* rival = r.car(1);
    if (scene == 2 && rival && rival->rebuilding) {
        h.header = "«Шмель» смят!";
        h.subtitle = "Метка снята   ·   можно повторить";
        // `category` sets the icon along with the colour, so the check mark has to be assigned
        // after it.
        category(2);
        h.icon = "check";
        return h;
    }
    if (_grace() > 0) {
        h.header = off_road ? "Вернись на трассу" : "Разгонись до 20 км/ч";
        h.subtitle = "До сброса серии   " + _time_left();
        h.accent = GOLD;
        return h;
    }
    if (!tags.empty() && scene >= 1 && scene <= 3) {
        static constexpr std::array<std::string_view, 3> CHASE = {"Догони лидера", "Держи газ прямо", "Личный реванш"};
        h.header = CHASE[size_t(scene - 1)];
        // `available` is what the wanted prizes can still pay. At zero the whole pot is spent;
        // below the second prize the rest is named, since a win may not pay in full.
        const int a = r.available;
        if (a == 0) h.subtitle = format("Лимит розыска   ·   %d из ", sim::Hunt::POT) + std::to_string(sim::Hunt::POT);
        else if (a < sim::Hunt::PRIZES[1]) h.subtitle = format("Лимит на минуту   ·   осталось +%d", a);
        else h.subtitle = "Разбей машину с меткой";
        category(std::clamp(tags.front().why, 0, 4));
        return h;
    }
    if (seconds <= 0) {
        h.header = off_road ? "Выезжай на асфальт" : "Набери 20 км/ч";
        h.subtitle = "30 с без остановки   ·   +30";
        return h;
    }
    // Shown from 36 s on while nobody leads the first category. At 40.2 s the time rounds up to 41
    // and 4 remain; the lower bound keeps it at 1 until the status changes.
    if (seconds >= 36 && (r.leads.empty() || r.leads[0] < 0)) {
        h.header = format("До розыска   %d с", std::max(1, 45 - ceil_seconds(seconds)));
        h.subtitle = "За тебя назначат до +16 серебра";
    }
    return h;
}

// Returns the small line under the hint, or an empty string for none. `lime` is an output and is
// set on every path.
std::string HuntHud::notice_line(const Race& r, const sim::Car& me, bool& lime) const {
    lime = false;
    const sim::Notice* live = nullptr;
    // The first notice still running wins, in the order of the list; the later ones are not looked
    // at even if their priority is higher.
    for (const sim::Notice* n : r.notices) {
        if (n->until > r.clock) {
            live = n;
            break;
        }
    }
    // The wanted notice (priority 5) is not repeated here: the rules below speak instead, lime.
    if (live) {
        lime = true;
        if (live->priority != 5) return live->text;
    }
    // While the player is wanted, the line tells what threatens that status: first the series
    // about to be lost, then a driver thrown out (the lowest bit of `ejected`), and otherwise the
    // way to the next reward.
    if (personal(r) >= 0) {
        if (_grace() > 0) return "До сброса серии  " + _time_left();
        if (me.ejected & 1) return "Водитель вылетел  ·  Розыск остаётся";
        const double seconds = std::max(0.0, _data.series);
        const int remaining = 30 - int(std::fmod(std::floor(seconds), 30.0));
        return format("Ещё %d с по трассе   ·   +", remaining) + std::to_string(sim::road_run::bonus(me));
    }
    if (!r.running) return "W или газ   •   Все задания уже идут";
    return {};
}

void HuntHud::_hint(const Race& r, const sim::Car& me, const std::vector<sim::TargetTag>& tags) {
    const HintLines h = hint_lines(r, me, tags);
    const float y = _portrait ? 142.0f : 54.0f, w = _portrait ? 522.0f : 440.0f;
    const Rect box{(bounds.x - w) / 2, y - 36, w, 72};
    _box(box, NIGHT, 22, h.accent, 2.5f);
    const Vec2 disk{box.x + 38, y};
    _disk(disk, 24, h.accent);
    _icon(h.icon, disk, 28, INK);
    // The arc starts at the top of the disk, a quarter turn before angle zero, and grows with the
    // progress: at 0.25 it ends at angle zero.
    if (h.ring && _canvas) _canvas->arc(disk, 28, -PI / 2, -PI / 2 + 2 * PI * float(*h.ring), h.accent, 3);
    _text(h.header, {box.x + 74, y - 11}, 22, PAPER, w - 90);
    _text(h.subtitle, {box.x + 74, y + 16}, 15, h.accent, w - 90);
    bool lime = false;
    const std::string line = notice_line(r, me, lime);
    if (line.empty()) return;
    // The note is as wide as its text and padding, but no wider than the hint box above it.
    const float lw = std::min(w, _measure_text(line, 16) + 38);
    const Rect note{(bounds.x - lw) / 2, y + 60 - 17, lw, 34};
    _box(note, NIGHT, 17, CLEAR, 0);
    _center(line, note.centre(), 16, lime ? LIME : PAPER, lw - 20);
}

// -- Earnings statement -------------------------------------------------------------------------

void HuntHud::_statement(const Race& r, const sim::Car& me) {
    const Rect p = _statement_panel();
    _box(p, engine::rgba_hex(0x081831fa), 24, SKY, 3);
    _icon("coin", {p.x + 36, p.y + 34}, 30);
    _text("За этот заезд", {p.x + 62, p.y + 34}, 24, PAPER);
    _text(_mobile ? "Закрыть" : "Закрыть  ·  Tab", {p.x + p.w - 60, p.y + 34}, 16, LOW, 0, 1.0f);
    _icon("close", {p.x + p.w - 34, p.y + 34}, 22, PAPER);
    // Fourteen rows of 24 just fit: the last is centred at 390 and ends at 402, and the rule below
    // is at 414. One more row would land on the rule, so the panel has to grow with the list.
    const size_t channels = r.career ? 14 : 11;
    float y = p.y + 78;
    for (size_t i = 0; i < channels; ++i, y += 24) {
        if (i % 2 == 0) _box({p.x + 14, y - 12, p.w - 28, 24}, engine::rgba_hex(0x173051ff), 6);
        const auto& [name, rate] = CHANNEL_TEXTS[i];
        _text(name, {p.x + 28, y}, 16, PAPER, 180);
        _text(rate, {p.x + 212, y}, 14, LOW, 340);
        // Amounts are found by channel name and not by position; a channel that has paid nothing
        // may be absent and shows a dash.
        const auto it = r.silver.find(std::string(sim::Hunt::CHANNELS[i]));
        const int amount = it == r.silver.end() ? 0 : it->second;
        _text(amount > 0 ? "+" + std::to_string(amount) : "—", {p.x + p.w - 28, y}, 16, amount > 0 ? TEAL : LOW, 0,
              1.0f);
    }
    const float bottom = p.y + p.h - 34;
    if (_canvas) {
        const Vec2 rule[2] = {{p.x + 20, bottom - 22}, {p.x + p.w - 20, bottom - 22}};
        _path(rule, engine::rgba_hex(0x6486a980), 1);
    }
    std::string limits = format("Розыск  %d/", r.available) + std::to_string(sim::Hunt::POT);
    if (r.career) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "Доступно  ·  Урон %d/%d  ·  ", r.damage_left, 24);
        limits = buf + limits;
    }
    _text(limits, {p.x + 28, bottom}, 15, LOW, 420);
    // The total is the car's own counter and not a sum of the rows above.
    _text(format("Итого   %d", me.earned), {p.x + p.w - 28, bottom}, 20, LIME, 0, 1.0f);
}

// -- The in-run overlay -------------------------------------------------------------------------

void HuntHud::_driving() {
    // On foot the plain overlay is used whole. In a car this method replaces it and calls the
    // shared pieces itself, so a piece added to the plain overlay does not appear here until it is
    // called.
    if (_walking()) {
        Hud::_driving();
        return;
    }
    // One snapshot serves the tags, the board, the hint and the statement, so they agree within a
    // frame. Without the player's car nothing is drawn.
    const Race r = race();
    const sim::Car* me = r.car(0);
    if (!me) return;
    const std::vector<sim::TargetTag>& tags = r.tags;
    // The tags belong to the world view, so they go first and the panels cover them.
    _tags(r, tags);
    _vuda_clock();
    _voices_button();
    if (const auto w = area("statement")) {
        _box(*w, PANEL, 24, statement ? LIME : RIM, 3);
        const Vec2 c = w->centre();
        _icon("coin", {w->x + 22, c.y}, 30);
        _center(_mobile ? "Доход" : "Доход · Tab", {c.x + 16, c.y - 12}, 13, LOW, w->w - 50);
        _center(_silver(me->earned), {c.x + 16, c.y + 11}, 20, SILVER, w->w - 50);
    }
    if (const auto b = area("back_to_fleet")) {
        _box(*b, _tone("back_to_fleet", LIME), 22, CLEAR, 3);
        const Vec2 c = b->centre();
        _center(format("СИМУЛЯЦИЯ  %d/5", std::clamp(r.scenario, 0, 4) + 1), {c.x, c.y - 12}, 15, INK, b->w - 16);
        _center("Дальше  ›", {c.x, c.y + 12}, 20, INK, b->w - 16);
    }
    if (const auto t = area("toggle")) {
        _box(*t, _tone("toggle", PANEL), 16, RIM, 2);
        _center(_portrait ? "Выйти" : "Выйти из демо   ·   Esc", t->centre(), 16, PAPER, t->w - 12);
    }
    // The map must come before the board, which puts its target markers on top of it.
    _map.paint(*this);
    _board(r, tags, *me);
    _hint(r, *me, tags);
    _crew_button();
    _pads.paint(*this);
    _speedometer(_speed_box().centre());
    // Drawn last, so that the open statement lies over everything else.
    if (statement) _statement(r, *me);
}

}  // namespace ui
