// The range screen's words: result cards, caption and hint line, worked out afresh at every
// drawing from the screen's state and its two trials.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sim/damage_mask.h"
#include "sim/modules.h"
#include "sim/section.h"
#include "sim/seats.h"
#include "ui/range_panel.h"

namespace ui {

namespace modules = sim::modules;

namespace {

// A number with `places` decimals and a decimal comma.
std::string decimal(double v, int places) {
    // Infinity and NaN would print as words, so they become 0 first. The printed text is rounded,
    // then its point is swapped for a comma: 3.456 with two places gives "3,46".
    if (!std::isfinite(v)) v = 0;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", places, v);
    std::string s = buf;
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

std::string num(int v) { return std::to_string(v); }

}  // namespace

std::string RangePanel::_time(double seconds) { return decimal(seconds, 2) + " с"; }

// Depends on the weapon type alone. The default repeats the third entry of LABELS, and `_hint`
// reuses this word for a series chosen with `count` 2.
std::string RangePanel::_series_label() const {
    switch (module) {
        case modules::BURST:
        case modules::COMPACT: return "Серия";
        case modules::ROCKET: return "2 пары";
        case modules::RAPID: return "Поток";
        default: return "4";
    }
}

// The type is checked before the title because lasers and rockets get a fixed short word whatever
// their title says.
std::string RangePanel::_weapon_label(int i) const {
    const int code = modules::type_for(kind(), seat, i);
    if (code == modules::TURRET) return "Лазер";
    if (code == modules::ROCKET) return "Ракеты";
    std::string t = modules::title(kind(), seat, i);
    // The trailing space is part of the match, so a title that is just the bare word stays whole
    // instead of becoming empty.
    static const std::string pistol = "Пистолет ";
    if (t.rfind(pistol, 0) == 0) t.erase(0, pistol.size());
    return t;
}

std::string RangePanel::_seat_text() const {
    const int seats = sim::seats::capacity(kind());
    if (seats < 2) return "Одно место";
    // `seat` counts from 0 and the text from 1: seat 1 of 4 reads "Место 2/4". The key reminder is
    // dropped once `touch` is set.
    return "Место " + num(seat + 1) + "/" + num(seats) + (touch ? "" : "   ·   Tab");
}

std::string RangePanel::_seat_role() const {
    // With three seats the third has the rear to itself, so the left and right wording of ROLES
    // would mislead. The clamp below keeps the index inside the four names.
    if (sim::seats::capacity(kind()) == 3 && seat == 2) return "Сзади";
    return std::string(ROLES[size_t(std::clamp(seat, 0, 3))]);
}

std::string RangePanel::_status(int j) const {
    const Trial& t = trials[size_t(j)];
    const int core = t.target.core, mask = t.target.mask;
    // The tests run from the strongest statement to the weakest and the first match wins. A
    // repaired lane that never had work to do falls through and is described by its core and mask.
    if (t.repaired && t.initial_work > 0) return "Машина восстановлена";
    // The count is for a lane that ended wrecked and follows the live mask as it empties: three
    // supports lost reads "5 из 8". With the mask at 0 the core decides the text again.
    if (repairing && t.final_core == 3 && mask != 0)
        return "Сборка  ·  " + num(8 - sim::section::supports_lost(mask)) + " из 8";
    if (core >= 3) return "Машина разбита";
    if (core == 2) return "Критический износ рамы";
    if (core == 1) return "Рама помята";
    // Lost parts are named only while the core is below 1; any frame damage has already returned
    // above.
    const bool wheel = (mask & sim::mask::WHEELS) != 0, body = (mask & sim::mask::CORNERS) != 0;
    if (wheel && body) return "Панель + колесо";
    if (wheel) return "Потеряно колесо";
    if (body) return "Сорвана панель";
    return "Без поломок";
}

std::string RangePanel::_hit_line(int j) const {
    const Trial& t = trials[size_t(j)];
    std::string s;
    if (module == modules::TURRET) s = "Пистолет ×" + num(t.landed) + "  ·  Луч " + _time(t.beam_ticks * Trial::STEP);
    else if (module == modules::ROCKET) s = "Ракеты ×" + num(t.landed) + "  ·  Пистолет ×" + num(t.side_landed);
    else s = "Попаданий  " + num(t.landed);
    // At most one ending is added: the wreck time, else survival of a full run, else the first
    // shot that broke something. `first_break` 0 means nothing broke. Ticks become seconds through
    // STEP.
    if (t.final_core == 3) s += "   ·   До краха  " + _time(t.finish_tick * Trial::STEP);
    else if (t.done && count == 3) s += "   ·   Выстояла";
    else if (t.first_break > 0 && !modules::remote(module)) s += "   ·   Поломка с " + num(t.first_break) + "-го";
    return s;
}

std::string RangePanel::_crew_text(int j, Color* tone) const {
    const Trial& t = trials[size_t(j)];
    // Crew 0 still means one seat. A wound exactly at SEAT_RESUME counts as able, so crew 3 with
    // one wound above it reads "3/4" in GOLD.
    const int seats = std::clamp(t.target.crew + 1, 1, 4);
    int able = 0;
    for (int i = 0; i < seats; ++i) able += t.target.wounds[size_t(i)] <= Trial::SEAT_RESUME ? 1 : 0;
    if (tone) *tone = able == seats ? TEAL : able > 0 ? GOLD : CORAL;
    return "В строю  " + num(able) + "/" + num(seats);
}

std::string RangePanel::_speed_text(int j) const {
    const Trial& t = trials[size_t(j)];
    // A wreck reads as stopped before the loss is even asked for, so no percentage appears for it.
    if (t.target.core >= 3) return "Стоп";
    const int loss = t.loss(t.target.mask);
    return loss == 0 ? "0%" : "−" + num(loss) + "%";
}

std::string RangePanel::_repair_label(int j) const {
    // Judged per lane: the one that finishes first returns to the plain label while the other
    // still counts down.
    return repairing && !trials[size_t(j)].repaired ? "Осталось" : "Ремонт стоя";
}

std::string RangePanel::_repair_value(int j) const {
    const Trial& t = trials[size_t(j)];
    // The negated test sends NaN to the dash as well as zero. After it the order matters: the
    // final time once repaired, the running estimate during repair, the full work before it
    // starts.
    if (!(t.initial_work > 0)) return "—";
    if (t.repaired) return _time(t.seconds);
    if (repairing) return _time(t.estimate());
    return _time(t.initial_work);
}

std::string RangePanel::_caption() const {
    const Trial& t = trials[0];
    // The numbers come from the first lane only, and the seat from its trial rather than from the
    // panel's own `seat`.
    const int k = kind(), s = t.seat;
    std::string c = modules::title(k, s, tier);
    switch (module) {
        case modules::BURST:
        case modules::COMPACT: c += " ×" + num(t.burst_count); break;
        case modules::RAPID: c += "  ·  Без перезарядки"; break;
        case modules::ROCKET: c += " ×2  +  " + modules::title(k, s, 1); break;
        case modules::TURRET:
            // The beam's figure is per second, so this returns before the per-shot damage and step
            // are added.
            return c + "  ·  " + decimal(modules::impact(k, s, tier), 1) + "/с + " + modules::title(k, s, 2);
        default: break;
    }
    if (!(t.power > 0)) return c;
    c += "  ·  Урон " + decimal(t.power, 1) + "  ·  Шаг " + _time(t.delay);
    // The same delay is worded as growth for rockets and as a pause between bursts for the rest.
    if (t.burst_delay > 0) c += (module == modules::ROCKET ? "  ·  Рост " : "  ·  Пауза ") + _time(t.burst_delay);
    return c;
}

std::pair<std::string, Color> RangePanel::_hint() const {
    const Trial &base = trials[0], &full = trials[1];
    // A chain of early returns where the first match wins: notice, repair, weapon advice,
    // shooting, then results. The notice bypasses `say` because it needs its own colour.
    if (notice > 0) {
        if (sim::seats::capacity(kind()) == 3) return {"На этом месте максимум III  ·  Выбери заднее", GOLD};
        return {"У этого места три ступени личного оружия", GOLD};
    }
    const bool grow = _rockets_grow();
    const Color tone = grow ? TEAL : LOW;
    auto say = [tone](std::string s) { return std::pair<std::string, Color>{std::move(s), tone}; };
    const bool done = complete();
    if (finished()) return say("Ремонт завершён  ·  Время от последнего попадания");
    if (repairing) return say("Ремонт без газа  ·  В реальном времени");
    if (module == modules::TURRET && !done) return say("Число выстрелов пистолета  ·  Луч действует непрерывно");
    if (module == modules::ROCKET) {
        if (grow) {
            // The lane with the emptier rack is reported, the factory one on a tie. Rounding down
            // keeps 100% from showing early: a rack of 0.25 with a `rack_time` of 4 reads 25% and
            // "3,00 с".
            const Trial& slow = full.source.rack < base.source.rack ? full : base;
            const double rack = std::clamp(slow.source.rack, 0.0, 1.0);
            return say("Ракеты растут  ·  " + num(int(std::floor(rack * 100))) + "%  ·  До пары " +
                       _time((1.0 - rack) * slow.source.rack_time));
        }
        if (count == 0 && base.source.single) return say("Одна в запасе  ·  Нажми «2 пары», чтобы увидеть рост");
        if (!done && count != 3 && base.source.single) return say("Осталась одна  ·  Новая пара вырастет после второй");
        if (!done && count != 3) return say("Пара готова  ·  После пуска вырастет новая");
    }
    const bool series = module == modules::RAPID || module == modules::BURST || module == modules::COMPACT;
    if (!done) {
        if (count >= 2 && series) {
            const std::string what = count == 3 ? "До краха" : _series_label();
            // The lanes may have fired different numbers of shots, so the larger one is shown: 3
            // and 5 of 12 rounds reads "5 из 12".
            const int fired = std::max(base.source.fired, full.source.fired);
            return say(what + " 1×  ·  " + num(fired) + " из " + num(base.rounds) + "  ·  В гонке разброс выше");
        }
        // Counts 0 and 1 are the buttons "1" and "2", too short to show a whole series, so the
        // hint points at the longer choice.
        if (tier == 3 && count < 2 && (module == modules::BURST || module == modules::COMPACT))
            return say("Нажми «Серия», чтобы увидеть всю очередь");
        if (tier == 3 && count < 2 && module == modules::RAPID)
            return say("Нажми «Поток», чтобы увидеть непрерывную стрельбу");
        if (tier == 3 && count != 3) return say(modules::hint(kind(), seat, tier) + "  ·  Замедленный показ");
        // Burst and rapid weapons with this count have already returned above, so only the other
        // types get here. The wording changes once `elapsed` passes three seconds.
        if (count == 3)
            return say("До краха или " + num(base.rounds) + " выстрелов  ·  " +
                       (elapsed > 3.0 ? "Ускоренный показ" : "Газ нажат"));
        return say("Замедленный показ  ·  В гонке разброс выше");
    }
    // From here on both lanes are done. With two wrecks, remote weapons are compared by time and
    // others by hits; equal hits leave only the repair time to compare.
    if (base.final_core == 3 && full.final_core == 3) {
        if (modules::remote(module))
            return say("До краха  ·  Заводская " + _time(base.finish_tick * Trial::STEP) + "   /   Прокачанная " +
                       _time(full.finish_tick * Trial::STEP));
        if (base.landed != full.landed)
            return say("До краха  ·  Заводская " + num(base.landed) + "   /   Прокачанная " + num(full.landed));
        return say("Обе разбиты  ·  Сравни время ремонта");
    }
    if (base.final_core == 3) return say("Прокачанная машина осталась на ходу");
    if (full.final_core == 3) return say("Заводская машина осталась на ходу");
    if (count == 3) return say("Обе машины на ходу после серии из " + num(base.rounds) + " выстрелов");
    // Neither lane is wrecked here, so smaller differences are tried in order: frame, wheel,
    // panel. The wheel and panel lines need the factory lane to have lost the part and the
    // upgraded one to have kept it.
    if (base.final_core > full.final_core) return say("Прокачка снизила повреждения рамы");
    if ((base.final_mask & sim::mask::WHEELS) && !(full.final_mask & sim::mask::WHEELS)) return say("Прокачка сохранила колесо");
    if ((base.final_mask & sim::mask::CORNERS) && !(full.final_mask & sim::mask::CORNERS)) return say("Прокачка сохранила панель");
    // Both lanes are done and no repair is running at this point, so this comes down to whether
    // either lane has work to repair.
    if (can_repair()) return say("Сравни ремонт или выбери «До краха»");
    return say("Обе машины целы  ·  Увеличь серию");
}

}  // namespace ui
