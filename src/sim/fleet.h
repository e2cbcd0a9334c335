#pragma once
// The catalogue of the 20 ordinary cars (the fleet): body measures, seats and colours, base
// driving values, the three upgrade packs, and the rule that turns upgrade levels into the
// constants the room drives with. The specials (minibus 10, dump truck 52, excavator 55) are
// not fleet cars: callers that may hold another kind test `has` first.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "sim/kinds.h"

namespace sim::fleet {

inline constexpr int COUNT = 20;

// The fleet kinds in catalogue order: garage pages, the dealer and the starter cars use it.
inline constexpr std::array<int, COUNT> IDS = {3, 4, 5, 6, 7, 8, 12, 13, 14, 15,
                                               18, 19, 20, 22, 24, 26, 28, 29, 30, 31};

// Upgrade levels 0..3: [engine, tires, frame, driver gear]. Tuning reads the first three.
using Levels = std::array<int, 4>;

inline constexpr int MAX_LEVEL = 3;

// Body row; the field order is `KEYS`. Colours are 0xRRGGBB.
struct Shape {
    int kind;
    std::string_view style;
    std::string_view title;
    std::string_view category;
    int seats;                // including the driver, 1..4
    std::string_view cabin;   // "tight", "window", "open" or "bed"
    uint32_t paint;
    uint32_t trim;
    double width;
    double length;
    double height;
    double belt;              // height of the window line
    double front;             // seat rows along the body, negative toward the nose
    double rear;              // 0 where there is no rear row
    double wheel;             // wheel radius
    double axle_z;            // each axle's distance from the body centre
};

inline constexpr std::array<std::string_view, 15> KEYS = {
    "style", "title", "category", "seats", "cabin", "paint", "trim", "width",
    "length", "height", "belt", "front", "rear", "wheel", "axle_z"};

inline constexpr std::array<Shape, COUNT> SHAPES = {{
    {3, "coupe", "Пыж", "купе", 2, "tight", 0xff6540, 0xffedb9, 1.95, 3.84, 1.55, 1.09, 0.02, 0.0, 0.405, 1.18},
    {4, "sedan", "Смена", "седан", 4, "window", 0x8caac5, 0xdef7ff, 2.09, 4.44, 1.73, 1.13, -0.26, 0.78, 0.435, 1.38},
    {5, "micro", "Кнопка", "микрокар", 2, "window", 0xc4ee32, 0x293c54, 1.83, 3.05, 1.83, 1.11, 0.08, 0.0, 0.36, 0.94},
    {6, "wagon", "Дача", "универсал", 4, "window", 0x218775, 0xf7db9f, 2.13, 4.83, 1.9, 1.18, -0.34, 0.84, 0.452, 1.49},
    {7, "mud", "Брод", "внедорожник", 4, "window", 0xa9ac62, 0x332f36, 2.28, 4.59, 2.17, 1.41, -0.23, 0.86, 0.56, 1.41},
    {8, "roadster", "Искра", "родстер", 2, "open", 0x26c4ed, 0xffeaad, 2.1, 4.01, 1.44, 0.98, 0.22, 0.0, 0.423, 1.26},
    {12, "pickup", "Фермер", "пикап", 3, "bed", 0xdf5836, 0xffe4b5, 2.22, 4.98, 2.01, 1.29, -0.36, 1.04, 0.5, 1.56},
    {13, "minivan", "Караван", "минивэн", 4, "window", 0x936ed8, 0xfae3c4, 2.19, 4.81, 2.26, 1.24, -0.74, 0.53, 0.455, 1.52},
    {14, "buggy", "Сверчок", "багги", 2, "open", 0xffd335, 0x3d3a54, 2.17, 3.73, 1.82, 1.02, -0.06, 0.0, 0.52, 1.21},
    {15, "liftback", "Комета", "фастбэк", 2, "tight", 0xcd385e, 0xffe59e, 2.1, 4.47, 1.55, 1.08, 0.05, 0.0, 0.435, 1.36},
    {18, "taxi", "Шашки", "такси", 4, "window", 0xffb624, 0x243443, 2.11, 4.55, 1.87, 1.17, -0.34, 0.82, 0.446, 1.39},
    {19, "rally", "След", "ралли", 2, "window", 0x235bd9, 0xe6ff86, 2.11, 4.03, 1.71, 1.12, 0.02, 0.0, 0.465, 1.26},
    {20, "kei", "Бублик", "мини-грузовик", 3, "bed", 0x60d1c0, 0xfff4d9, 1.88, 3.7, 2.12, 1.27, -0.87, 0.81, 0.391, 1.11},
    {22, "muscle", "Гром", "маслкар", 2, "tight", 0x7642b2, 0xefb34e, 2.32, 4.81, 1.6, 1.13, 0.21, 0.0, 0.48, 1.47},
    {24, "tiny", "Шмель", "одноместный", 1, "open", 0xef9f21, 0x28293e, 1.61, 3.52, 1.35, 0.88, 0.11, 0.0, 0.408, 1.11},
    {26, "panel", "Почта", "фургон", 2, "window", 0x2678ba, 0xffd852, 2.19, 4.82, 2.38, 1.29, -0.9, 0.0, 0.468, 1.52},
    {28, "safari", "Сафари", "джип", 4, "open", 0xcca066, 0x314e42, 2.3, 4.44, 2.05, 1.24, -0.28, 0.81, 0.538, 1.36},
    {29, "limo", "Барон", "лимузин", 4, "tight", 0x422d52, 0xf7ca81, 2.25, 5.41, 1.81, 1.2, -0.48, 0.92, 0.475, 1.68},
    {30, "beach", "Бриз", "пляжный", 3, "open", 0xff74a3, 0xfaffc7, 2.03, 3.98, 1.61, 1.01, -0.35, 0.73, 0.445, 1.21},
    {31, "tow", "Тягач", "эвакуатор", 2, "window", 0xe88122, 0x3a5466, 2.31, 5.28, 2.34, 1.43, -1.03, 0.0, 0.509, 1.62},
}};

// Base driving row, in the column order the vehicle models rely on (family is the 15th value).
struct Stats {
    int kind;
    double mass;         // relative mass, an ordinary car about 1.0
    double drive;        // top speed on the road, m/s
    double axle;         // strength of wheels and axles
    double frame;        // strength of the body
    double dirt;         // grip factor off the road, at most 1.0
    double grip;
    double turn;
    double accel;
    double nose;
    double tail;
    double recovery;     // repair work of one lost part
    double engine_gain;  // m/s added to drive by the full engine pack
    double tire_gain;    // added to axle by the full tire pack
    double frame_gain;   // added to frame by the full frame pack
    int family;          // 0..5: which `CURVES` rows shape the upgrades
    std::string_view strength;
    std::string_view drawback;
};

inline constexpr std::array<Stats, COUNT> STATS = {{
    {3, 0.97, 29.5, 5.9, 7.3, 0.63, 1.05, 1.06, 1.07, 0.92, 1.05, 2.05, 6.3, 3.6, 4.3, 0, "Резвый старт", "Хрупкий нос"},
    {4, 1.13, 28.0, 6.5, 8.2, 0.71, 1.0, 1.0, 1.0, 1.0, 0.98, 1.96, 5.0, 4.5, 5.2, 1, "Быстрый ремонт", "Только пистолеты"},
    {5, 0.79, 26.5, 5.4, 6.3, 0.66, 1.05, 1.16, 1.14, 1.04, 0.83, 1.59, 4.1, 3.4, 3.9, 2, "Малый радиус разворота", "Слабая корма"},
    {6, 1.31, 26.0, 7.3, 8.7, 0.76, 0.97, 0.94, 0.94, 0.95, 1.24, 2.1, 4.8, 4.3, 5.8, 3, "Крепкая корма", "Длинная база"},
    {7, 1.64, 24.0, 8.6, 10.3, 0.95, 0.96, 0.93, 0.89, 1.17, 1.0, 2.62, 3.6, 5.6, 5.5, 4, "Цепкий на грунте", "Медленный разгон"},
    {8, 0.9, 32.4, 5.7, 6.5, 0.59, 1.09, 1.1, 1.13, 0.89, 1.1, 2.18, 6.8, 3.0, 3.7, 5, "Спринт на асфальте", "Буксует на траве"},
    {12, 1.53, 25.2, 8.1, 9.2, 0.85, 0.95, 0.96, 0.97, 1.12, 0.94, 2.32, 4.5, 4.8, 5.9, 4, "Сильный таран", "Слабая корма"},
    {13, 1.36, 25.8, 6.9, 9.1, 0.7, 1.03, 0.91, 0.91, 1.07, 1.14, 2.02, 5.4, 4.0, 5.2, 1, "Устойчив на прямой", "Медленный разгон"},
    {14, 0.88, 27.6, 8.1, 6.1, 0.93, 1.02, 1.14, 1.09, 1.06, 0.85, 1.78, 5.3, 5.9, 3.8, 2, "Прыжок по кнопке", "Хрупкая рама"},
    {15, 1.1, 31.2, 6.3, 7.9, 0.62, 0.97, 1.01, 1.08, 1.09, 0.89, 2.22, 6.5, 3.5, 4.1, 0, "Быстрый разгон", "Слабая корма"},
    {18, 1.19, 27.5, 7.1, 8.3, 0.67, 1.04, 1.08, 1.08, 1.03, 1.02, 1.7, 4.6, 4.1, 4.6, 1, "Быстро чинится", "Скользит на траве"},
    {19, 1.09, 29.1, 7.5, 7.6, 0.84, 1.07, 1.09, 1.03, 1.15, 0.94, 2.04, 5.6, 4.9, 4.2, 5, "Цепкий в поворотах", "Уязвим сзади"},
    {20, 0.95, 24.6, 6.4, 6.9, 0.78, 0.99, 1.13, 1.05, 0.85, 1.18, 1.51, 4.9, 5.1, 4.6, 2, "Быстрейший ремонт", "Хрупкий нос"},
    {22, 1.52, 31.8, 6.1, 9.7, 0.58, 0.93, 0.88, 1.15, 1.21, 0.93, 2.73, 6.9, 3.0, 5.4, 0, "Мощный разгон", "Широкий занос"},
    {24, 0.72, 33.0, 5.3, 5.7, 0.6, 1.09, 1.13, 1.12, 0.93, 0.83, 1.86, 7.2, 2.9, 3.6, 5, "Быстрее всех", "Самая хрупкая рама"},
    {26, 1.44, 25.3, 7.4, 9.8, 0.75, 0.98, 0.94, 0.92, 0.91, 1.28, 2.13, 4.3, 4.2, 6.0, 3, "Усиленная корма", "Слабый передок"},
    {28, 1.43, 25.6, 8.3, 8.8, 0.91, 0.99, 1.02, 0.97, 1.12, 1.08, 2.34, 4.2, 5.4, 4.8, 4, "Прочные оси", "Открытый салон"},
    {29, 1.67, 27.9, 6.8, 10.6, 0.61, 0.96, 0.85, 0.86, 1.02, 1.21, 2.48, 5.1, 4.0, 6.0, 3, "Крепкий кузов", "Тяжело поворачивает"},
    {30, 0.98, 27.8, 6.6, 6.7, 0.86, 1.03, 1.1, 1.07, 0.94, 1.12, 1.92, 5.3, 5.0, 3.9, 2, "Манёврен на грунте", "Слабая рама"},
    {31, 1.86, 23.6, 8.9, 11.3, 0.8, 0.95, 0.89, 0.87, 1.24, 1.11, 2.57, 3.9, 5.1, 5.7, 4, "Мощный таран", "Медленно чинится"},
}};

// Share of an upgrade's full gain installed at levels 0..3.
inline constexpr std::array<std::array<double, 4>, 6> CURVES = {{
    {0.0, 0.28, 0.61, 1.0},
    {0.0, 0.26, 0.59, 1.0},
    {0.0, 0.24, 0.56, 1.0},
    {0.0, 0.25, 0.57, 1.0},
    {0.0, 0.27, 0.6, 1.0},
    {0.0, 0.23, 0.55, 1.0},
}};

// Upgrade packs: titles, then the full-upgrade gains (percent of the base value unless noted).
struct Pack {
    int kind;
    std::string_view engine;
    std::string_view tire;
    std::string_view frame;
    int accel;          // %
    int grip;           // %
    int turn;           // %
    int dirt;           // hundredths, added
    int mass;           // thousandths, added
    int nose;           // %
    int tail;           // %
    int recovery_cut;   // %
};

inline constexpr std::array<Pack, COUNT> PACKS = {{
    {3, "Спринт", "Слики", "Распорки", 22, 11, 4, 6, 90, 8, 3, 18},
    {4, "Разгон", "Радиалы", "Каркас", 19, 9, 5, 8, 100, 5, 5, 22},
    {5, "Подхват", "Поворот", "Дуги", 20, 10, 7, 9, 50, 3, 7, 21},
    {6, "Тяга", "Рессоры", "Щит", 18, 8, 4, 10, 135, 4, 12, 19},
    {7, "Редуктор", "Грунт", "Отбойник", 21, 8, 4, 5, 155, 12, 4, 16},
    {8, "Форсаж", "Слики", "Монокок", 17, 12, 3, 5, 60, 6, 3, 17},
    {12, "Тяга", "Грунт", "Дуга", 20, 7, 5, 11, 145, 10, 5, 18},
    {13, "Турбина", "Подвеска", "Стойки", 19, 11, 3, 8, 105, 5, 6, 20},
    {14, "Подхват", "Кросс", "Трубки", 16, 8, 6, 7, 65, 4, 7, 21},
    {15, "Спринт", "Слики", "Стяжки", 21, 11, 3, 5, 95, 4, 8, 17},
    {18, "Старт", "Поворот", "Каркас", 23, 10, 6, 8, 90, 6, 5, 23},
    {19, "Ралли", "Зацеп", "Монокок", 19, 11, 5, 10, 75, 4, 6, 18},
    {20, "Подхват", "Пружины", "Бампер", 21, 9, 6, 12, 70, 8, 3, 23},
    {22, "Турбина", "Слики", "Распорки", 24, 9, 2, 5, 110, 4, 7, 16},
    {24, "Форсаж", "Зацеп", "Кожух", 15, 12, 4, 5, 50, 4, 4, 20},
    {26, "Тяга", "Рессоры", "Створки", 17, 8, 3, 10, 125, 3, 12, 20},
    {28, "Редуктор", "Кросс", "Бампер", 18, 9, 5, 9, 135, 10, 5, 17},
    {29, "Разгон", "Подвеска", "Пороги", 16, 10, 3, 6, 145, 5, 9, 19},
    {30, "Подхват", "Песок", "Дуги", 18, 8, 7, 12, 65, 5, 5, 22},
    {31, "Редуктор", "Рессоры", "Отбойник", 22, 7, 4, 11, 170, 11, 5, 16},
}};

// Read-only description of one fleet car, shared by every caller (`get_car`).
struct FleetSpec {
    int id = -1;  // the kind; -1 in the empty record
    std::string style;
    std::string title;
    std::string category;
    int seats = 0;
    std::string cabin;
    uint32_t paint = 0;
    uint32_t trim = 0;
    double width = 0.0;
    double length = 0.0;
    double height = 0.0;
    double belt = 0.0;
    double front = 0.0;
    double rear = 0.0;
    double wheel = 0.0;
    double axle_z = 0.0;
    std::string strength;
    std::string drawback;
    std::string trait;  // strength + " · " + drawback
};

// Drive constants at given upgrade levels, made afresh by each `tune`. The defaults are the
// neutral values of a kind that has no row.
struct Tune {
    double mass = 1.0;
    double drive = 0.0;
    double axle = 0.0;
    double frame = 0.0;
    double dirt = 0.0;
    double grip = 1.0;
    double turn = 1.0;
    double accel = 1.0;
    double nose = 1.0;
    double tail = 1.0;
    double recovery = 0.0;
};

// [pack name, short effect, detail line], as the garage shows an upgrade.
using UpgradeRow = std::array<std::string, 3>;

// Position of a fleet kind in `IDS`, or -1.
constexpr int index_of(int kind) {
    for (int i = 0; i < COUNT; ++i)
        if (IDS[size_t(i)] == kind) return i;
    return -1;
}

constexpr bool has(int kind) { return index_of(kind) >= 0; }

// Only the buggy honours the jump control.
constexpr bool can_jump(int kind) { return kind == kinds::BUGGY; }

// The shared spec of a fleet kind, built once; the empty record (id -1) for any other kind.
const FleetSpec& get_car(int kind);

// Drive constants of a fleet kind; levels outside 0..3 are clamped. Another kind gets `Tune{}`.
Tune tune(int kind, const Levels& levels);

// The engine, tires and frame rows; three empty rows for a kind outside the fleet.
std::array<UpgradeRow, 3> upgrades(int kind, const Levels& levels);

// The change from current to after in whole percent, halves away from zero; 0 when current is 0.
int _gain(double current, double after);

}  // namespace sim::fleet
