// Road progress, the stars of the road, and the pay of the six tasks.

#include <algorithm>
#include <cmath>

#include "sim/road_run.h"
#include "sim/room.h"

namespace sim {

// Bots take part only where earning_bots is set. The road run is advanced before the star tests,
// so a car off the road still reaches it.
void Room::_progress(Car& c) {
    const double advance = _gap(c.d - c.previous);
    if (c.bot && !earning_bots) return;

    road_run::tick(c, advance);

    // The comparisons are negated so that a position that is not a number also returns.
    if (!c.started || !(std::fabs(c.x) <= 8.2) || !(c.z <= 2.0) || c.core >= 3) return;
    if (!(c.d >= 0.0 && c.d < LENGTH)) return;
    // Star ids start at three times the sector, so sector 2 starts at 6 and the last sector, 6, at
    // 18.
    const int sector = std::max(0, int(std::floor(c.d / SECTOR_LENGTH)));
    if (sector >= 7) return;
    for (int j = 3 * sector; j < 3 * sector + STARS_PER_PAD; ++j) {
        const Vec2 star = _stars[size_t(j)];
        if (std::fabs(c.d - star.x) < 1.9 && std::fabs(c.x - star.y) < 2.15 && !star_taken(c.slot, j)) {
            c.stars |= 1 << j;
            _award(c, STAR_CASH, 4);
        }
    }
}

bool Room::star_taken(int slot, int j) const {
    const int bound = earning_bots ? FIRST_FOOT : DRIVERS;
    if (slot < 0 || slot >= bound || j < 0 || j >= int(_stars.size())) return false;
    const Car* c = car_at(slot);
    return c && ((c->stars >> j) & 1);
}

// Cash is paid whatever the mission is; progress counts only when the task is the current mission.
// Tasks 1 and 4 stop counting once their paid_lap bit is set.
void Room::_award(Car& c, int cash, int task) {
    if (c.bot && !c.earns) return;
    c.earned += cash;
    if (task < 0 || task >= int(TASK_GOAL.size()) || task != c.mission) return;
    const bool per_cycle = task == 1 || task == 4;
    if (per_cycle && ((c.paid_lap >> task) & 1)) return;
    c.progress += 1;
    if (c.progress >= TASK_GOAL[size_t(task)]) {
        if (per_cycle) c.paid_lap |= 1 << task;
        c.progress = 0;
        c.completed += 1;
        c.earned += TASK_BONUS[size_t(task)];
    }
}

void Room::_contract(Car& c, int id, int task) {
    if (c.bot || task < 0 || task >= int(TASK_BONUS.size()) || c.mission != task) return;
    const auto lock = c.jobs_by_site.find(id);
    if (lock != c.jobs_by_site.end() && lock->second > _clock) return;
    double value = TASK_BONUS[size_t(task)];
    // Each term is the whole seconds since that site's lock began, so the latest job anywhere
    // limits the pay: 12.4 s after it, at most 12. The small addend stops rounding from losing a
    // second.
    for (const auto& [site, until] : c.jobs_by_site)
        value = std::min(value, std::floor(_clock + SITE_LOCK - until + 0.00001));
    if (!(value > 0)) return;
    c.jobs_by_site[id] = _clock + SITE_LOCK;
    c.paid_site = id;
    c.earned += int(value);
    c.completed += 1;
    c.progress = 0;
}

void Room::_air_credit(Car& c, int target) {
    if (c.bot || c.mission != 1 || ((c.paid_lap >> 1) & 1)) return;
    if (target < FIRST_PLANE || target >= SLOT_COUNT) return;
    const int flag = 1 << (target - FIRST_PLANE);
    // One plane counts once; the flag is set before the award. Cash comes with the first plane,
    // the second relying on the task bonus.
    if (c.air_ids & flag) return;
    c.air_ids |= flag;
    _award(c, c.progress == 0 ? AIR_FIRST : 0, 1);
}

}  // namespace sim
