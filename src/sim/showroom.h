#pragma once
// The dealer: the 23 models for sale, their prices, titles and garage bays, the descriptions
// and driving values of the three special vehicles, and the coins paid for wrecking a car.
// Bays: 0 the selected fleet car, 1 the dump truck 52, 2 the excavator 55, 3 the minibus 10.

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "sim/fleet.h"
#include "sim/kinds.h"
#include "sim/seats.h"

namespace sim::showroom {

namespace Fleet = ::sim::fleet;
namespace Seats = ::sim::seats;

// The fleet in catalogue order, then the specials.
inline constexpr std::array<int, 23> MODELS = {3,  4,  5,  6,  7,  8,  12, 13, 14, 15, 18, 19,
                                               20, 22, 24, 26, 28, 29, 30, 31, 10, 52, 55};

// The specials in bay order: a special's bay is its position here plus one.
inline constexpr std::array<int, 3> SPECIAL = {kinds::DUMP_TRUCK, kinds::EXCAVATOR, kinds::MINIBUS};

inline constexpr int FLEET_PRICE = 3000;
inline constexpr std::array<std::pair<int, int>, 3> PRICES = {{{10, 6000}, {52, 9000}, {55, 12000}}};
inline constexpr std::array<std::pair<int, std::string_view>, 3> NAMES = {
    {{10, "Микробус"}, {52, "Самосвал"}, {55, "Экскаватор"}}};

inline constexpr int MAX_WRECK_PAY = 9;

// What the dealer says of a special, by bay 1..3.
struct Description {
    int kind;
    std::string_view category;
    std::string_view strength;
    std::string_view drawback;
};

inline constexpr std::array<Description, 3> DESCRIPTIONS = {{
    {52, "стройка", "ПКМ вперёд, АКС назад", "Открытый кузов"},
    {55, "стройка", "Ковш и гранатомёт", "Медленный снаряд"},
    {10, "микроавтобус", "Два ПП и автомат", "Хрупкие оси"},
}};

// A dealer entry. For a fleet car `car` points at its shared fleet spec and the texts repeat
// the fleet spec's; for a special `car` is null. The empty record (id -1) for a kind not for sale.
struct Entry {
    int id = -1;
    std::string title;
    std::string category;
    std::string strength;
    std::string drawback;
    std::string trait;  // strength + " · " + drawback
    int seats = 0;
    const fleet::FleetSpec* car = nullptr;
};

// Purchase price, or -1 for a kind that is not sold.
int price(int kind);

// The name shown for a kind, or the empty text.
std::string_view title(int kind);

// 1 for 52, 2 for 55, 3 for 10, 0 for every other kind.
int bay(int kind);

Entry entry(int kind);

// Driving values: the fleet tune record for a fleet car; for a special the six values the room
// gives it (drive, dirt, mass, axle, frame, recovery; the other fields keep their neutral
// defaults). Levels are clamped to 0..3. `Tune{}` for any other kind.
fleet::Tune stats(int kind, const fleet::Levels& levels);

// Coins for wrecking a car of this kind: 1 + 2 × floor(price / 3000), clamped to 3..9.
int wreck_pay(int kind);

}  // namespace sim::showroom
