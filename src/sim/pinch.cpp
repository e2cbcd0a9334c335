/*
 * Traces a shove back to the car that began it, so that damage taken against an obstacle pays that
 * car. push resolves the shover through source and stores the result as the shoved car's link;
 * stop asks source again, spends the link, adds stress and hands the owner to credit. Links expire
 * by world._clock, so tick needs that same clock.
 */
#include "sim/pinch.h"

#include <algorithm>
#include <cmath>

#include "sim/kinds.h"
#include "sim/map.h"
#include "sim/room.h"
#include "sim/section.h"

namespace sim::pinch {

namespace {

constexpr double SILENT = 3600.0;  // weapons of the stunt scene stay quiet this long, s

// A slot can pass to another car while the link lives, so serial and kind must still match before
// the pusher is named.
bool live(const Room& world, const PushLink& link) {
    if (!(world._clock < link.until)) return false;
    const Car* pusher = world.car_at(link.slot);
    return pusher && pusher->serial == link.serial && pusher->kind == link.kind && !pusher->park &&
           pusher->started;
}

}  // namespace

void clear(Car& c) {
    c.carried.reset();
    c.pinch_by = -1;
    c.pinch_target = -1;
}

void tick(Car& c, double clock) {
    if (c.carried && (!(clock < c.carried->until) || c.park || c.rebuilding || c.shield > 0))
        c.carried.reset();
    if ((c.pinch_by >= 0 || c.pinch_target >= 0) && c.pinch_until <= clock) {
        c.pinch_by = -1;
        c.pinch_target = -1;
    }
}

Car& source(Room& world, Car& c, Vec2 n, double speed) {
    if (!c.carried || !(speed >= MIN_IN)) return c;
    const PushLink& link = *c.carried;
    if (!live(world, link)) return c;
    const double along = link.dir.dot(n);
    // The link must explain at least half of the present speed: a link of 6 m/s at a cosine of 0.8
    // gives 4.8, enough for a speed of up to 9.6.
    if (!(along >= ALIGN) || !(link.speed * along >= 0.5 * speed)) return c;
    Car* pusher = world.car_at(link.slot);
    return pusher ? *pusher : c;
}

Car& push(Room& world, Car& a, Car& b, Vec2 n, double speed, double transferred) {
    if (a.air || b.air || a.rebuilding || b.rebuilding || b.shield > 0) return a;
    if (!(speed >= MIN_IN) || !(transferred >= MIN_IN)) return a;
    Car& owner = source(world, a, n, speed);
    // Following a's link can lead back to b, which would make b its own pusher; then a is credited
    // and b's link stays as it was.
    if (&owner == &b) return a;
    const double share = std::min(speed, transferred);
    // A weaker push in much the same direction changes neither the owner nor the expiry. A new
    // link stores the resolved owner, so a chain of cars needs just one lookup later.
    if (!b.carried || b.carried->speed < share || b.carried->dir.dot(n) < ALIGN)
        b.carried = PushLink{owner.slot, owner.serial, owner.kind, n, share, world._clock + WINDOW};
    return owner;
}

void credit(Room& world, Car& sender, Car& c, int mask, int core) {
    if ((sender.bot && !world.pursuit) || c.air || core == 3 || !world.damage_rewards) return;
    if (!world._solving) {
        world._damage_reward(sender, c, mask, core);
        return;
    }
    for (const ContactPay& row : world._contact_pay)
        if (row.victim_slot == c.slot) return;  // the first payment per victim wins
    // The row keeps pointers to both cars, so they must stay where they are until the queue is
    // paid.
    world._contact_pay.push_back({c.slot, &sender, &c, mask, core});
}

void stop(Room& world, Car& c, Vec2 n, double speed, double reaction, int mask, int core) {
    if (!c.carried) return;
    Car& owner = source(world, c, n, speed);
    if (&owner == &c || core == 3) return;
    // A car that is already a wreck passes even when shielded or rebuilding, so its wrecking can
    // still be credited.
    if (c.core != 3 && (c.shield > 0 || c.rebuilding)) return;

    const PushLink link = *c.carried;
    const double squeeze = std::min({reaction, speed, link.speed * link.dir.dot(n)});
    // The link is spent here even if the squeeze proves too weak, so it cannot count again at the
    // next obstacle.
    c.carried.reset();
    if (!(squeeze > MIN_IN)) return;

    const Vec2 f = Room::forward(c.yaw);
    const bool front = f.dot(n) > 0;
    // Corners 0 and 1 are at the front, 2 and 3 at the rear; the sign of the cross product picks
    // the side.
    const int corner = (front ? 0 : 2) + (f.cross(n) > 0 ? 1 : 0);
    const double strength = c.armor_strength > 0 ? c.armor_strength : 1.0;
    const double shell = c.frame * (front ? c.nose : c.tail) * strength;
    // With a shell of 10 the threshold is 8.2, so a squeeze of 9 leaves 0.8. A weak shell never
    // lowers it below MIN_IN.
    const double excess = squeeze - std::max(MIN_IN, 0.82 * shell);

    // Only a car already broken before this hit is squeezed: the hit's own damage is the
    // contact's, and it is credited below all the same.
    if ((mask & mask::ALL) != 0 && excess > 0) {
        if (c.core != 3) world._stress(c, 2.7 * excess / strength, corner, true);
        c.pinch_by = owner.slot;
        owner.pinch_target = c.slot;
        c.pinch_until = owner.pinch_until = world._clock + MARK;
    }
    if (c.mask != mask || c.core == 3) credit(world, owner, c, mask, core);
}

void start(Room& world) {
    for (Car& c : world.cars) c.park = true;
    JoinSpec spec;
    spec.kind = kinds::TINY;  // the one-seat turret car
    world.join(1, spec);
    if (world.cars.size() < 2 || world.houses.size() <= size_t(SCENE_SITE)) return;
    const Site& h = world.houses[size_t(SCENE_SITE)];
    for (int slot : {0, 1}) {
        Car& c = world.cars[size_t(slot)];
        c.park = false;
        c.shield = 0.0;
        c.z = 0.0;
        c.vel = {};
        c.yaw = h.yaw;
        // The two cars stand 39 and 6 beyond half.y on one line, so the turret car is 33 ahead of
        // the player, between it and the building.
        c.pos = section::world_point(h, {0.0, h.half.y + (slot == 0 ? 39.0 : 6.0)});
        const Vec2 track = Map::project(c.pos);
        c.d = c.previous = track.x;
        c.x = track.y;
        c.ready = {SILENT, SILENT, SILENT, SILENT};
        c.reload = SILENT;
        c.side_cd = SILENT;
        // live() accepts only a started pusher, so a push by slot 0 counts once that car's flag is
        // set.
        c.started = slot == 1;
    }
}

}  // namespace sim::pinch
