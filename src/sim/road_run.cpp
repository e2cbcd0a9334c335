#include "sim/road_run.h"

#include <cmath>

#include "sim/room.h"

namespace sim::road_run {

int bonus(int mission, int road_ticks) {
    if (mission != 0) return PASSIVE;
    int periods = road_ticks / PERIOD;
    if (periods > 2) periods = 2;
    if (periods < 0) periods = 0;
    return FIRST + RAISE * periods;
}

int bonus(const Car& c) { return bonus(c.mission, c.road_ticks); }

int remainder(const Car& c) {
    int ticks = c.road_ticks;
    if (ticks <= 0) return 0;
    int blocks = (ticks % PERIOD) / PART;
    if (blocks <= 0) return 0;
    // The small addend makes a whole number of stretches that arrived as 11.99999... count.
    double stretches = std::floor((std::fabs(c.road_advance) + 0.0001) / 12.0);
    int moved = stretches > blocks ? blocks : int(stretches);
    return moved * (c.mission == 0 ? RESCUE : PASSIVE_RESCUE);
}

void reset(Car& c) {
    if (c.road_ticks >= PART) c.earned += remainder(c);
    c.road_ticks = 0;
    c.bump_ticks = 0;
    c.road_advance = 0.0;
    c.off_ticks = 0;
    c.record_paid = false;
    if (c.mission == 0) c.progress = 0;
}

void tick(Car& c, double distance) {
    if (c.bump_ticks > 0) c.bump_ticks -= 1;
    if (c.core == 3 || c.park || c.walk || !c.started) {
        reset(c);
        return;
    }

    bool on_road = std::fabs(c.x) <= ROAD_HALF;
    double step = std::fabs(distance);
    // A NaN distance fails these comparisons and so never counts.
    bool counts = on_road && c.vel.length() >= MIN_SPEED && step >= 0.08 && step <= 2.5;
    if (!counts) {
        if (c.road_ticks > 0) {
            c.off_ticks += 1;
            if (!on_road) c.bump_ticks = 0;
            if (c.off_ticks > GRACE && c.bump_ticks <= 0) reset(c);
        }
        return;
    }

    c.off_ticks = 0;
    int payout = bonus(c);
    c.road_ticks += 1;
    c.road_advance += distance;
    c.road_cycle += 1;
    if (c.road_cycle >= PERIOD) {
        // The stars on the road may be collected again.
        c.road_cycle = 0;
        c.stars = 0;
        c.paid_lap = 0;
        if (c.air_ids == 3) c.air_ids = 0;
    }

    if (c.mission == 0) c.progress = (c.road_ticks % PERIOD) / HZ;

    if (c.road_ticks % PERIOD == 0) {
        c.road_advance = 0.0;
        c.earned += payout;
        c.road_awards = (c.road_awards + 1) % 65536;
        c.road_pay = payout;
        if (c.mission == 0) c.completed += 1;
    }

    if (c.road_ticks > c.road_best) {
        // A record counts once per series, after 30 s, and only for a new tenth of a second.
        if (!c.record_paid && c.road_ticks >= PERIOD && c.road_ticks / 3 > c.road_best / 3) {
            c.earned += RECORD;
            c.record_paid = true;
            c.records = (c.records + 1) % 256;
        }
        c.road_best = c.road_ticks;
    }
}

}  // namespace sim::road_run
