#pragma once
// Rules of crew weapons. A seat's weapon follows from the vehicle kind, the seat (0 is the
// driver) and its gear tier 0..3: tiers 0..2 are always a pistol, tier 3 the seat's final
// module (a long gun, a laser turret or a rocket pair on the roof pod). These queries give the
// title and hint the garage and HUD show, and every number the room needs to fire it.
// All are pure except `reload_tick`, which refills a car's rocket rack.

#include <array>
#include <string>
#include <string_view>

#include "sim/armory.h"
#include "sim/seats.h"
#include "sim/vec.h"

namespace sim {
struct Car;
}

namespace sim::modules {

namespace ARMORY = ::sim::armory;
namespace SEATS = ::sim::seats;

// Module codes, as the car record's pod_code, the pulse records and the snapshot carry them.
inline constexpr int BASIC = 0;    // a pistol
inline constexpr int BURST = 1;    // a rifle firing bursts
inline constexpr int RAPID = 2;    // a machine gun: no series, no reload
inline constexpr int TURRET = 3;   // the laser turret on the roof pod
inline constexpr int ROCKET = 4;   // a rocket pair on the roof pod
inline constexpr int COMPACT = 5;  // a submachine gun firing bursts

inline constexpr std::array<std::string_view, 6> NAMES = {"", "Автомат", "Пулемёт",
                                                          "Лазерная турель", "Авторакета", "ПП"};
inline constexpr std::array<std::string_view, 3> STEPS = {"Пистолет I", "Пистолет II",
                                                          "Пистолет III"};
inline constexpr std::array<int, 6> SERIES = {1, 4, 1, 1, 2, 6};
inline constexpr int MAGAZINE = 6;
inline constexpr std::array<double, 3> PISTOL_GAP = {1.04, 0.83, 0.63};
inline constexpr double PISTOL_RELOAD = 1.8;
inline constexpr std::array<std::string_view, 6> HINTS = {
    "Одиночный", "Серия из 4", "Без перезарядки", "Луч + пистолет III", "Пара + пистолет II",
    "Серия из 6"};

// The module of each seat at tier 3; seats past `count`, and unlisted kinds, are BASIC.
struct Final {
    int kind;
    int count;
    std::array<int, 4> seat;
};

inline constexpr std::array<Final, 16> FINAL = {{
    {3, 2, {COMPACT, BURST}},
    {5, 2, {COMPACT, RAPID}},
    {8, 2, {COMPACT, RAPID}},
    {10, 4, {BASIC, COMPACT, BURST, COMPACT}},
    {12, 3, {BASIC, BASIC, ROCKET}},
    {14, 2, {RAPID, COMPACT}},
    {15, 2, {BURST, BURST}},
    {19, 2, {BURST, RAPID}},
    {20, 3, {BASIC, BASIC, RAPID}},
    {22, 2, {COMPACT, ROCKET}},
    {24, 1, {TURRET}},
    {26, 2, {COMPACT, RAPID}},
    {30, 3, {BASIC, BASIC, BURST}},
    {31, 2, {RAPID, BURST}},
    {52, 4, {COMPACT, COMPACT, RAPID, BURST}},
    {55, 1, {ROCKET}},
}};

// A rocket rack on the roof pod.
struct Rack {
    int kind;
    std::string_view name;
    double power;   // damage of one rocket
    double gap;     // s between the two rockets of a pair
    double reload;  // s to refill the rack after a pair
    double speed;   // flight speed, m/s
    double lift;    // height of the flight arc per metre of span
    double radius;  // blast radius, m
    double wave;    // factor on blast damage
    double spread;  // factor on aiming dispersion
};

inline constexpr std::array<Rack, 3> RACKS = {{
    {12, "Ракеты «Шквал»", 14.8, 0.3, 1.93, 45.0, 0.06, 4.6, 0.57, 1.06},
    {22, "Ракеты «Стрела»", 18.2, 0.6, 1.78, 61.0, 0.043, 3.9, 0.49, 0.78},
    {55, "Гранатомёт «Обвал»", 21.6, 0.64, 1.86, 34.0, 0.145, 5.85, 0.74, 1.08},
}};

// The rack of a kind, or nullptr.
const Rack* rack(int kind);

int type_for(int kind, int seat, int tier);
std::string title(int kind, int seat, int tier);
std::string hint(int kind, int seat, int tier);
int rounds(int kind, int seat, int tier);
double impact(int kind, int seat, int tier);
double sustained(int kind, int seat, int tier, int rank);
bool remote(int code);
int cycle(int code);
double pace(int kind, int seat);
double strength(int code, int tier);
double dispersion(int code, double distance, double motion);
// seats is clamped to 0..4.
double force(int code, int tier, int seats);
double interval(int code, int tier, bool last);
double cadence(int kind, int seat, int tier, int rank, bool last);
void reload_tick(Car& c, double dt);
Vec3 mount(int kind);

}  // namespace sim::modules
