/*
 * Keeps a trooper's launcher, vest and skill purchases in its car record. begin stores the grades
 * and calls land, which derives vest charges, tubes and the first wait from them. From then on
 * fired empties a tube and sets the wait, while tick runs the wait down and refills the tubes.
 * Prices and delays are table rows picked by grade, so stored skills pass through grade() before
 * they index a table.
 */
#include "sim/paratrooper.h"

#include <algorithm>
#include <cmath>

#include "sim/math.h"
#include "sim/modules.h"
#include "sim/room.h"

namespace sim::paratrooper {

namespace {

constexpr double BOT_STAGGER = 0.18;  // bots of neighbouring slots do not fire together
constexpr double BOT_FIRST = 0.45;
constexpr double PLAYER_FLASH = 0.11;
constexpr double BOT_FLASH = 0.34;
constexpr double FACE = 0.54;
constexpr double VEST_SHIELD = 0.42;

// The second remainder keeps negative slots in range: for -1 the inner one gives -1, and (-1 + 6)
// % 6 is row 5.
int slot_row(int slot) { return ((slot % 6) + 6) % 6; }

void count_down(double& t, double dt) { t = std::max(0.0, t - dt); }

}  // namespace

int grade(const Car& c, int id) {
    if (id < 0 || id > 3) return 0;
    return std::clamp(c.skills[size_t(id)], 0, TOP_GRADE);
}

void begin(Car& c, const std::array<int, 4>& ranks) {
    c.trooper = true;
    for (size_t i = 0; i < 4; ++i) c.skills[i] = std::clamp(ranks[i], 0, TOP_GRADE);
    land(c);
}

void land(Car& c) {
    c.vest = grade(c, VEST_SKILL);
    c.tubes = TUBES;
    // A bot in slot 2 first waits 0.45 + 0.18 * 2 = 0.81 s; slots six apart share the same wait.
    c.rocket_wait = c.bot ? BOT_FIRST + BOT_STAGGER * slot_row(c.slot) : 0.0;
    c.launch_flash = 0.0;
    c.face_time = 0.0;
}

bool plan_into(const Car& c, int& id, std::string& name, int& cost) {
    const auto& order = PLANS[size_t(slot_row(c.slot))];
    // The outer loop runs over grades, so skills rise evenly. With grades {1, 0, 0, 0} and the
    // order 0, 1, 2, 3, skill 1 comes next for 130 coins.
    for (int g = 0; g < TOP_GRADE; ++g)
        for (int skill : order)
            if (grade(c, skill) == g) {
                id = skill;
                name.assign(NAMES[size_t(skill)]);
                name += ' ';
                name += std::to_string(g + 1);
                cost = PRICES[size_t(skill)][size_t(g)];
                return true;
            }
    return false;
}

std::optional<PlanEntry> plan(const Car& c) {
    PlanEntry e;
    if (!plan_into(c, e.id, e.name, e.cost)) return std::nullopt;
    return e;
}

bool buy(Car& c, int id, int64_t& coins) {
    if (!c.walk || !c.trooper || id < 0 || id > 3) return false;
    const int g = grade(c, id);
    if (g >= TOP_GRADE) return false;
    const int price = PRICES[size_t(id)][size_t(g)];
    if (coins < price) return false;
    coins -= price;
    c.skills[size_t(id)] = g + 1;
    // The purchase adds one charge and does not restore spent ones: going to grade 2 with no
    // charges left gives 1, not 2.
    if (id == VEST_SKILL && c.out <= 0) c.vest = std::min(TOP_GRADE, std::max(0, c.vest) + 1);
    return true;
}

int spent(const Car& c) {
    int sum = 0;
    for (int id = 0; id < 4; ++id)
        for (int j = 0; j < grade(c, id); ++j) sum += PRICES[size_t(id)][size_t(j)];
    return sum;
}

bool absorb(Car& c) {
    if (!c.trooper || c.vest <= 0 || c.out > 0) return false;
    --c.vest;
    c.shield = VEST_SHIELD;
    return true;
}

void tick(Car& c, double dt) {
    count_down(c.launch_flash, dt);
    count_down(c.face_time, dt);
    // A shielded bot's wait stands still, so a hit taken by the vest also holds back its next
    // rocket.
    if (!(c.bot && c.shield > 0)) count_down(c.rocket_wait, dt);
    if (c.rocket_wait <= 0 && c.tubes <= 0) c.tubes = TUBES;
}

void fired(Car& c) {
    c.tubes = std::max(0, c.tubes - 1);
    // A player waits only after the last tube, a bot after each rocket.
    c.rocket_wait = (c.tubes == 0 || c.bot) ? DELAY[size_t(grade(c, TEMPO_SKILL))] : 0.0;
    c.launch_flash = c.bot ? BOT_FLASH : PLAYER_FLASH;
    c.face_time = FACE;
}

bool heavy(const Pulse& s) { return s.foot && s.module == modules::ROCKET; }

double transfer(const Car& c, double power) {
    const double weight = std::sqrt(c.mass) * c.armor_strength;
    // A record without mass or armour strength takes no stress rather than an infinite one.
    if (!(weight > 0) || !std::isfinite(weight) || !std::isfinite(power)) return 0.0;
    return 1.24 * power / weight;
}

Vec3 rifle_base(Vec2 foot, double lift, double yaw) {
    const Vec2 side{math::cos(yaw), -math::sin(yaw)};
    return {foot.x + side.x * SHOULDER, RIFLE_Y + lift, foot.y + side.y * SHOULDER};
}

}  // namespace sim::paratrooper
