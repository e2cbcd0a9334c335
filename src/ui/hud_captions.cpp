// The garage's weapon and armour captions, built from the weapon-module catalogue at each seat's
// limit tier and from the armour table.
#include <cmath>

#include "sim/armor.h"
#include "sim/modules.h"
#include "sim/seats.h"
#include "ui/hud.h"

namespace ui {

namespace M = sim::modules;

// Describes the weapon at the seat's limit tier, not the one fitted now. A negative limit means
// the seat has no caption. COMPACT and BURST put a prefix before the catalogue's hint, while RAPID
// replaces the hint altogether.
std::string Hud::_module_caption(int kind, int seat) {
    const int cap = sim::seats::limit(kind, seat);
    if (cap < 0) return "";
    const int code = M::type_for(kind, seat, cap);
    std::string hint = M::hint(kind, seat, cap);
    if (code == M::COMPACT) hint = "Одна рука  ·  " + hint;
    else if (code == M::BURST) hint = "Две руки  ·  " + hint;
    else if (code == M::RAPID) hint = "Без пауз, пока есть цель";
    return M::title(kind, seat, cap) + "  ·  " + hint;
}

std::string Hud::_short_module(int kind, int seat) {
    const int cap = sim::seats::limit(kind, seat);
    if (cap < 0) return "";
    const int code = M::type_for(kind, seat, cap);
    std::string text = M::title(kind, seat, cap);
    // RAPID gets a suffix instead of a round count, and codes outside these four keep the bare
    // title.
    if (code == M::RAPID) text += " без пауз";
    else if (code == M::COMPACT || code == M::BURST || code == M::ROCKET)
        text += " ×" + std::to_string(M::rounds(kind, seat, cap));
    return text;
}

std::string Hud::_lineup(int kind) {
    const int seats = sim::seats::capacity(kind);
    // A single seat has room for the long caption; with two or more seats the short form is used,
    // and from three up the seats are not named, so their order tells them apart.
    if (seats <= 1) return "Предел  ·  " + _module_caption(kind, 0);
    if (seats == 2) return "Макс.  ·  Водитель — " + _short_module(kind, 0) + "  /  Справа — " + _short_module(kind, 1);
    std::string text = "Макс.  ·  ";
    for (int s = 0; s < seats; ++s) text += (s > 0 ? "  /  " : "") + _short_module(kind, s);
    return text;
}

std::string Hud::_armor_caption(int kind, int grade) {
    const int n = sim::armor::layers(kind, grade), top = sim::armor::layers(kind, 3);
    // The top grade decides the wording: a kind with no layers even at grade 3 gets no "0/N"
    // count.
    if (n == 0) return top == 0 ? "Без брони" : "Без брони  ·  0/" + std::to_string(top);
    // Strength is a multiplier, so 1.25 becomes +25%.
    const long gain = std::lround((sim::armor::strength(kind, grade) - 1.0) * 100.0);
    return "Броня " + std::to_string(n) + "/" + std::to_string(top) + "  ·  +" + std::to_string(gain) + "%";
}

std::string Hud::_armor_change(int kind, int grade) {
    // The next grade is capped at 3, so at grade 3 the difference is 0 and the caption is empty.
    const int extra = sim::armor::layers(kind, std::min(grade + 1, 3)) - sim::armor::layers(kind, grade);
    if (extra <= 0) return "";
    return "+" + std::to_string(extra) + " " + (extra == 1 ? "слой" : "слоя") + " брони";
}

}  // namespace ui
