#pragma once
// The guns crew members hold. Every crewed seat has three pistols (tiers 0..2, the seat's gear)
// and some seats a long gun (tier 3). Pistols are not listed one by one: a seat names a grip
// form, three magazines and three titles, and the numbers follow from the form by one fixed
// formula, worked out once before the first query. Long guns are listed whole.

#include <array>
#include <string_view>

#include "sim/clock.h"

namespace sim::armory {

// One gun. The empty record (no name) answers a query with nothing shelved; its spread, pitch
// and kick are the neutral 1.0 callers fall back to.
struct Item {
    std::string_view name;  // the title shown to players
    std::string_view form;  // grip form of a pistol, model word of a long gun
    int finish = 0;         // 0..6, one of the metal tints of the model
    double power = 0.0;     // damage of one shot
    double gap = 0.0;       // s between shots of one series
    int count = 0;          // shots per series; 1 for belt-fed guns
    double reload = 0.0;    // s after the last shot of a series; 0 for belt-fed guns
    double spread = 1.0;    // factor on shot dispersion
    double pitch = 1.0;     // factor on the shot sound's pitch
    double kick = 1.0;      // factor on the rider's recoil

    bool empty() const { return name.empty(); }
};

struct Grip {
    std::string_view form;
    double power;
    double spread;
    double reload;  // s
    double pitch;
    double kick;
};

inline constexpr std::array<Grip, 9> GRIPS = {{
    {"block", 0.86, 1.05, 1.46, 1.09, 0.79},
    {"open", 0.94, 0.97, 1.58, 1.04, 0.91},
    {"slim", 0.84, 1.08, 1.31, 1.13, 0.77},
    {"service", 1.0, 1.0, 1.8, 1.0, 1.0},
    {"wood", 1.07, 0.95, 1.76, 0.97, 1.06},
    {"sport", 0.98, 0.88, 1.72, 1.03, 0.96},
    {"snub", 1.18, 1.07, 2.14, 0.91, 1.19},
    {"magnum", 1.39, 0.95, 2.48, 0.84, 1.39},
    {"heavy", 1.31, 1.1, 2.02, 0.87, 1.32},
}};

// Seat key (kind × 10 + seat) → handling factor; every other seat 1.0. It divides a pistol's
// reload and multiplies its spread.
struct Handling {
    int key;
    double factor;
};

inline constexpr std::array<Handling, 10> HANDLING = {{
    {73, 0.93}, {133, 1.08}, {140, 0.91}, {151, 1.05}, {202, 1.09},
    {240, 0.92}, {261, 1.06}, {310, 0.94}, {520, 0.95}, {522, 1.07},
}};

// One seat's pistols: grip form, the magazines and titles of tiers 0, 1, 2.
struct Branch {
    int kind;
    int seat;
    std::string_view form;
    std::array<int, 3> magazine;
    std::array<std::string_view, 3> title;
};

inline constexpr std::array<Branch, 65> PATHS = {{
    {3, 0, "block", {7, 15, 19}, {"CZ P-10 M", "CZ P-10 C", "CZ P-10 F"}},
    {3, 1, "wood", {8, 12, 16}, {"CZ 50", "CZ 82", "CZ 75 B"}},
    {4, 0, "service", {8, 12, 18}, {"ПМ", "ПММ", "ПЯ Грач"}},
    {4, 1, "service", {8, 12, 18}, {"ТТ", "АПС", "СР-1"}},
    {4, 2, "snub", {5, 6, 7}, {"Р-92", "РСА", "Наган"}},
    {4, 3, "block", {7, 12, 18}, {"ПСМ", "П-96", "ГШ-18"}},
    {5, 0, "slim", {6, 10, 12}, {"Walther TPH", "Walther PPK", "Walther P99"}},
    {5, 1, "open", {8, 13, 15}, {"Beretta 70", "Beretta 84", "Beretta 90Two"}},
    {6, 0, "wood", {8, 9, 13}, {"FÉG 37M", "FÉG PA-63", "FÉG P9R"}},
    {6, 1, "snub", {5, 6, 6}, {"Rossi 68", "Rossi 88", "Rossi 971"}},
    {6, 2, "slim", {7, 8, 10}, {"Astra 300", "Astra 400", "Astra A-90"}},
    {6, 3, "sport", {8, 12, 15}, {"Star BM", "Star 28", "Star 30M"}},
    {7, 0, "magnum", {5, 6, 6}, {"S&W 60", "S&W 66", "S&W 629"}},
    {7, 1, "wood", {7, 8, 9}, {"Colt 1903", "Colt Commander", "Colt M1911"}},
    {7, 2, "block", {10, 13, 15}, {"HK VP9SK", "HK P2000", "HK VP9"}},
    {7, 3, "open", {8, 13, 15}, {"Taurus PT22", "Taurus PT58", "Taurus PT92"}},
    {8, 0, "open", {8, 13, 15}, {"Beretta 85", "92 Compact", "Beretta 92 FS"}},
    {8, 1, "sport", {10, 16, 17}, {"Tanfoglio BTA", "Stock II", "Stock III"}},
    {10, 0, "slim", {7, 10, 12}, {"ИЖ-71", "МР-444", "МР-445"}},
    {10, 1, "service", {8, 10, 15}, {"Zastava M70", "Zastava M88", "Zastava CZ99"}},
    {10, 2, "snub", {5, 6, 6}, {"Taurus 85", "Taurus 82", "Taurus 65"}},
    {10, 3, "wood", {8, 10, 13}, {"FN 1910", "FN 1922", "Hi-Power"}},
    {12, 0, "magnum", {5, 6, 7}, {"S&W 36", "S&W 19", "686 Plus .357"}},
    {12, 1, "wood", {7, 8, 10}, {"Colt Mustang", "Colt Defender", "Delta Elite"}},
    {12, 2, "block", {8, 12, 17}, {"Ruger LC9", "Ruger SR9c", "Ruger SR9"}},
    {13, 0, "block", {8, 12, 15}, {"SIG P290", "SIG P239", "SIG P228"}},
    {13, 1, "sport", {8, 10, 15}, {"SIG P230", "SIG P220", "SIG P226"}},
    {13, 2, "snub", {5, 6, 6}, {"Colt Agent", "Cobra", "King Cobra"}},
    {13, 3, "slim", {7, 8, 9}, {"Browning Baby", "BDA 380", "BDA 9"}},
    {14, 0, "sport", {8, 14, 18}, {"CZ 83", "CZ P-01", "Shadow 2"}},
    {14, 1, "block", {10, 13, 17}, {"Steyr S9", "Steyr M9", "Steyr L9"}},
    {15, 0, "block", {10, 15, 17}, {"SIG P365", "P320 Compact", "P320 XFull"}},
    {15, 1, "sport", {10, 15, 18}, {"HK P7", "HK USP", "USP Expert"}},
    {18, 0, "slim", {7, 8, 13}, {"Walther PP", "Walther P5", "Walther P88"}},
    {18, 1, "snub", {5, 6, 7}, {"Taurus 605", "Taurus 66", "Taurus 627"}},
    {18, 2, "service", {8, 12, 15}, {"Mauser HSc", "Mauser 90DA", "Mauser M2"}},
    {18, 3, "wood", {8, 9, 13}, {"Radom P-64", "Radom P-83", "MAG-95"}},
    {19, 0, "service", {8, 12, 16}, {"ОЦ-21", "ОЦ-27", "ОЦ-33"}},
    {19, 1, "block", {9, 13, 18}, {"ПЛК", "МПЛ", "ПЛ-15"}},
    {20, 0, "open", {8, 12, 17}, {"Beretta 81", "Beretta 8000", "Beretta PX4"}},
    {20, 1, "sport", {8, 12, 17}, {"Walther PPS", "Walther PPQ", "Walther PDP"}},
    {20, 2, "magnum", {5, 6, 6}, {"Ruger SP101", "Security-Six", "Redhawk"}},
    {22, 0, "heavy", {6, 15, 7}, {"Micro Eagle", "Jericho 941", "Desert Eagle"}},
    {22, 1, "magnum", {6, 6, 6}, {"Colt D.S.", "Colt Trooper", "Colt Python"}},
    {24, 0, "block", {10, 15, 17}, {"Glock 26", "Glock 19", "Glock 17"}},
    {26, 0, "slim", {8, 10, 13}, {"HK P7M8", "HK P7M10", "HK P7M13"}},
    {26, 1, "service", {8, 15, 17}, {"HK 45C", "HK P30", "HK P30L"}},
    {28, 0, "magnum", {5, 6, 6}, {"S&W 637", "S&W 27", "S&W 29 .44"}},
    {28, 1, "service", {9, 13, 16}, {"Ruger LCP", "Ruger P89", "Ruger P95"}},
    {28, 2, "wood", {7, 8, 10}, {"Remington 51", "Remington R1", "R1 Hunter"}},
    {28, 3, "snub", {5, 6, 6}, {"Charter Undercover", "Police Bulldog", "Ruger GP100"}},
    {29, 0, "sport", {8, 10, 15}, {"SIG P210", "P226 Elite", "X-Five"}},
    {29, 1, "heavy", {7, 8, 9}, {"AMT Backup", "AutoMag III", "Auto Mag .44"}},
    {29, 2, "open", {8, 13, 15}, {"Beretta 80X", "92X Compact", "92X Performance"}},
    {29, 3, "magnum", {5, 6, 8}, {"S&W 640", "S&W 586", "S&W 627"}},
    {30, 0, "block", {9, 13, 17}, {"M&P Shield", "M&P Compact", "M&P 9"}},
    {30, 1, "slim", {6, 7, 8}, {"Kahr P380", "Kahr K9", "Kahr T9"}},
    {30, 2, "service", {8, 12, 15}, {"FN 503", "FN 509C", "FN 509"}},
    {31, 0, "service", {8, 12, 16}, {"CZ 70", "CZ 85", "CZ SP-01"}},
    {31, 1, "block", {10, 15, 19}, {"CZ P-10 S", "CZ P-07", "CZ P-09"}},
    {52, 0, "block", {10, 15, 17}, {"Glock 27", "Glock 23", "Glock 22"}},
    {52, 1, "heavy", {7, 8, 10}, {"Glock 36", "Glock 30", "Glock 21"}},
    {52, 2, "snub", {5, 6, 6}, {"S&W 442", "S&W 10", "S&W 64"}},
    {52, 3, "wood", {8, 10, 12}, {"Tokagypt", "Type 54", "Norinco 213"}},
    {55, 0, "magnum", {5, 6, 6}, {"Ruger LCR", "Blackhawk", "Super Redhawk"}},
}};

// The tier-3 long guns by seat key; gaps in seconds (2 / TICK_RATE is two ticks).
struct LongGun {
    int key;
    std::string_view name;
    std::string_view form;
    double power;
    double gap;
    int count;
    double reload;
    double spread;
    double pitch;
    double kick;
};

inline constexpr std::array<LongGun, 26> LONG = {{
    {30, "MP5K", "mp5", 4.55, 0.1, 6, 0.94, 0.96, 1.06, 0.62},
    {31, "M4A1", "carbine", 7.7, 0.1, 4, 1.03, 1.0, 1.0, 1.0},
    {50, "Micro Uzi", "uzi", 3.52, 2.0 / TICK_RATE, 8, 0.98, 1.14, 1.17, 0.54},
    {51, "FN Minimi", "belt", 2.08, 1.0 / 15.0, 1, 0.0, 1.0, 1.0, 0.51},
    {80, "Beretta M12", "m12", 5.2, 4.0 / TICK_RATE, 5, 0.86, 0.93, 0.97, 0.72},
    {81, "MG 3", "vent", 1.82, 1.0 / 18.0, 1, 0.0, 1.05, 1.09, 0.43},
    {101, "ПП-2000", "mp7", 4.61, 0.1, 6, 0.99, 0.94, 1.08, 0.61},
    {102, "ОЦ-14 Гроза", "bull", 8.25, 0.1, 3, 1.02, 0.89, 0.91, 1.12},
    {103, "Vz. 61 Škorpion", "mac", 3.84, 2.0 / TICK_RATE, 8, 1.12, 1.08, 1.18, 0.59},
    {140, "XM214", "rotary", 1.65, 1.0 / 19.0, 1, 0.0, 1.1, 1.12, 0.42},
    {141, "MAC-10", "mac", 4.03, 2.0 / TICK_RATE, 7, 0.93, 1.16, 1.14, 0.61},
    {150, "FAMAS", "carry", 6.45, 2.0 / TICK_RATE, 5, 1.05, 1.05, 1.1, 0.88},
    {151, "Steyr AUG", "bull", 8.6, 0.1, 3, 0.84, 0.86, 0.95, 1.06},
    {190, "АКМ", "ak", 9.1, 4.0 / TICK_RATE, 4, 1.12, 1.09, 0.92, 1.14},
    {191, "РПК", "drum", 2.36, 1.0 / 13.0, 1, 0.0, 0.92, 0.93, 0.62},
    {202, "M134", "rotary", 1.54, 1.0 / 21.0, 1, 0.0, 1.12, 1.04, 0.47},
    {220, "ПП-19 Бизон", "helix", 4.32, 0.1, 7, 0.99, 1.03, 1.01, 0.6},
    {260, "HK MP7", "mp7", 4.75, 0.1, 5, 0.82, 0.89, 1.13, 0.59},
    {261, "HK MG4", "box", 2.21, 1.0 / 14.0, 1, 0.0, 0.95, 0.96, 0.53},
    {302, "АК-74", "ak74", 7.7, 0.1, 4, 1.03, 0.97, 1.02, 0.97},
    {310, "M60", "m60", 2.55, 1.0 / 12.5, 1, 0.0, 1.03, 0.88, 0.67},
    {311, "HK G36", "g36", 7.03, 0.1, 5, 1.08, 0.96, 1.05, 0.92},
    {520, "ОЦ-02 Кипарис", "m12", 4.95, 4.0 / TICK_RATE, 5, 0.96, 1.02, 1.03, 0.75},
    {521, "B&T MP9", "mp5", 4.08, 0.1, 7, 1.06, 1.09, 1.15, 0.55},
    {522, "ПКМ", "pkm", 2.42, 1.0 / 13.5, 1, 0.0, 0.98, 0.91, 0.61},
    {523, "АКС-74У", "short", 7.4, 0.1, 5, 1.12, 1.12, 1.07, 0.94},
}};

// The gun of a kind's seat (0..3) at a tier (0..3): index (kind × 10 + seat) × 4 + tier.
// The empty record for anything outside the shelf.
const Item& get_item(int kind, int seat, int tier);

}  // namespace sim::armory
