#pragma once
// Paratroopers: soldiers on foot with a four-tube rocket launcher, a rotary gun, a vest that
// stops hits and four skills a bot buys from its own wallet. Stateless: a trooper's state is
// keys of its car record.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sim/vec.h"

namespace sim {

struct Car;
struct Pulse;

namespace paratrooper {

// Skill ids.
inline constexpr int POWER_SKILL = 0;
inline constexpr int VEST_SKILL = 1;
inline constexpr int RUN_SKILL = 2;
inline constexpr int TEMPO_SKILL = 3;
inline constexpr int TOP_GRADE = 3;

inline constexpr std::array<std::string_view, 4> NAMES = {"Импульс", "Бронежилет", "Бег", "Темп"};
// Coins to raise a skill from grade 0, 1, 2.
inline constexpr std::array<std::array<int, 3>, 4> PRICES = {
    {{165, 290, 480}, {130, 235, 405}, {125, 210, 355}, {155, 255, 425}}};
inline constexpr std::array<double, 4> POWER = {24.0, 27.0, 30.0, 33.0};  // rocket damage
inline constexpr std::array<double, 4> SPEED = {7.2, 7.9, 8.65, 9.4};     // running, m/s
inline constexpr std::array<double, 4> DELAY = {7.2, 6.45, 5.8, 5.15};    // refill wait, s
inline constexpr double FLIGHT = 94.0;
inline constexpr int TUBES = 4;
inline constexpr double SALVO_GAP = 4.0 / 30.0;
inline constexpr double ROTARY_GAP = 2.0 / 30.0;
inline constexpr double ROTARY_POWER = 2.15;
inline constexpr double BLAST_RADIUS = 5.6;
inline constexpr double SHOULDER = 0.19;
inline constexpr double RIFLE_Y = 1.16;
// The skill orders of trooper bots, by slot mod 6.
inline constexpr std::array<std::array<int, 4>, 6> PLANS = {
    {{0, 1, 2, 3}, {1, 2, 3, 0}, {2, 0, 1, 3}, {3, 0, 1, 2}, {1, 3, 2, 0}, {2, 1, 0, 3}}};

// One purchase a bot plans: {"op": "drop", "id", "name", "cost"}.
struct PlanEntry {
    std::string op = "drop";
    int id = 0;
    std::string name;
    int cost = 0;

    bool operator==(const PlanEntry&) const = default;
};

// A grade read from a record, bounded to a table row.
int grade(const Car& c, int id);

// Makes c a trooper with the four grades of `ranks`, ready on the ground.
void begin(Car& c, const std::array<int, 4>& ranks);
// Readies a trooper that lands: vest charges, full tubes, the first rocket's wait.
void land(Car& c);
// The next skill a trooper bot buys; nothing once every skill is at the top grade.
std::optional<PlanEntry> plan(const Car& c);
// The same plan written over `out` (its op kept), so a bot that replans reuses its strings;
// false when there is none.
bool plan_into(const Car& c, int& id, std::string& name, int& cost);
// Raises skill `id` of a walking trooper when `coins` pays for it; takes the price.
bool buy(Car& c, int id, int64_t& coins);
// What the trooper's present grades cost together.
int spent(const Car& c);
// The vest stops a hit: one charge and a short shield.
bool absorb(Car& c);
// Flash, facing and launcher timers; refills the tubes once the wait is over.
void tick(Car& c, double dt);
// After a trooper's rocket.
void fired(Car& c);
// The pulse is a rocket of a soldier on foot.
bool heavy(const Pulse& s);
// The chassis stress a heavy rocket of `power` puts on car c when it breaks a body corner.
double transfer(const Car& c, double power);
// The 3D point (ground x, height, ground y) a soldier facing `yaw` fires from.
Vec3 rifle_base(Vec2 foot, double lift, double yaw);

}  // namespace paratrooper
}  // namespace sim
