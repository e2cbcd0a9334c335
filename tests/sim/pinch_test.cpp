// Push credit, the "pinch" stunt scene, riders that stick out of a body, and the body's lean.
#include "sim/pinch.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sim/airframe.h"
#include "sim/math.h"
#include "sim/riders.h"
#include "sim/room.h"
#include "sim/section.h"

namespace sim {
namespace {

// Gives each test a fresh Room with a pinned wall clock. Cases within one test share that room, so
// they rebuild their cars through ready and move room._clock by hand.
class PinchTest : public ::testing::Test {
protected:
    PinchTest() { room.wall_clock = [] { return 1.7e9; }; }

    // A started, unshielded minibus at p facing -y; slots below 12 are joined players.
    Car& ready(int slot, Vec2 p = {}, int crew = 0) {
        // A player's car goes through join, a bot's record is replaced by a new one. Either way an
        // earlier case's link, damage and silver must be gone, because the tables below call this
        // for the same slots again and again.
        if (slot < Room::DRIVERS) {
            JoinSpec spec;
            spec.kind = 10;
            spec.crew = crew;
            room.join(slot, spec);
        } else {
            room.cars[size_t(slot)] = room._new_car(slot);
        }
        Car& c = room.cars[size_t(slot)];
        c.kind = 10;
        c.crew = crew;
        // _stats derives measures such as half_width and the riders' anchors from the car's kind,
        // so it has to follow the write of kind.
        Room::_stats(c);
        c.pos = p;
        c.yaw = 0;
        c.vel = {};
        c.started = true;
        c.park = false;
        c.shield = c.launch = c.impact_cd = 0;
        return c;
    }

    Vec2 turned(double degrees) const {
        const double a = degrees * math::PI / 180;
        return {std::sin(a), -std::cos(a)};
    }

    Room room;
};

TEST_F(PinchTest, AShoveLeavesALinkOnlyWhenHardEnough) {
    const Vec2 n{0, -1};
    const struct {
        const char* name;
        double speed, transferred;
        bool shielded, plane;
        bool link;
    } cases[] = {
        {"a firm shove", 6.0, 5.0, false, false, true},
        {"too slow", 3.9, 5.0, false, false, false},
        {"too little given", 6.0, 3.9, false, false, false},
        {"a shielded car", 6.0, 5.0, true, false, false},
        {"a plane", 6.0, 5.0, false, true, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Car& a = ready(0);
        Car& b = ready(12, {0, -4});
        b.shield = k.shielded ? 1.0 : 0.0;
        b.air = k.plane;
        Car& owner = pinch::push(room, a, b, n, k.speed, k.transferred);
        EXPECT_EQ(&owner, &a);
        ASSERT_EQ(b.carried.has_value(), k.link);
        if (k.link) {
            // The link keeps the transferred 5.0 and not the closing speed of 6.0. Slot, kind and
            // serial together identify the pusher later, since a slot can pass to another
            // occupant.
            EXPECT_EQ(b.carried->slot, 0);
            EXPECT_EQ(b.carried->kind, 10);
            EXPECT_EQ(b.carried->serial, a.serial);
            EXPECT_EQ(b.carried->speed, 5.0);
            EXPECT_EQ(b.carried->dir, n);
            EXPECT_DOUBLE_EQ(b.carried->until, room._clock + 0.7);
        }
    }
    // A weaker shove from about the same direction keeps the stronger link; a stronger one,
    // or one from more than about 49 degrees away, replaces it.
    const struct { const char* name; double degrees, speed, kept; } replace[] = {
        {"weaker, 30 degrees off", 30, 6.0, 8.0},
        {"stronger", 0, 10.0, 10.0},
        {"weaker, 60 degrees off", 60, 5.0, 5.0},
    };
    for (const auto& k : replace) {
        SCOPED_TRACE(k.name);
        Car& a = ready(0);
        Car& b = ready(12, {0, -4});
        pinch::push(room, a, b, n, 8.0, 8.0);
        // The first push leaves a link of 8.0. At 30 degrees the cosine of 0.87 still counts as
        // the same direction, so 6.0 loses to 8.0; at 60 degrees it is 0.5, and even 5.0 takes
        // over.
        pinch::push(room, a, b, turned(k.degrees), k.speed, k.speed);
        EXPECT_EQ(b.carried->speed, k.kept);
    }
}

TEST_F(PinchTest, OnlyALiveLinkNamesTheRealPusher) {
    const Vec2 n{0, -1};
    // The first case leaves a link of 8.0 along {0, -1} alone and the others spoil one thing, upon
    // which source answers the pushed car itself. The direction {0.8, -0.6} has a cosine of 0.6
    // with the link, too far off, and 16.1 is just over twice 8.0. The end of the window is
    // already outside it: a link until 10.7 is dead when the clock reads 10.7.
    const struct {
        const char* name;
        void (*change)(Room&, Car& pusher, Car& pushed);
        Vec2 along;
        double speed;
        bool pusher;
    } cases[] = {
        {"a live link", [](Room&, Car&, Car&) {}, {0, -1}, 6.0, true},
        {"slower than the credit speed", [](Room&, Car&, Car&) {}, {0, -1}, 3.9, false},
        {"older than its window", [](Room& r, Car&, Car&) { r._clock += 0.7; }, {0, -1}, 6.0, false},
        {"another occupant of the slot", [](Room&, Car& p, Car&) { p.serial += 1; }, {0, -1}, 6.0, false},
        {"the pusher changed kind", [](Room&, Car& p, Car&) { p.kind = 52; }, {0, -1}, 6.0, false},
        {"the pusher parked", [](Room&, Car& p, Car&) { p.park = true; }, {0, -1}, 6.0, false},
        {"another direction", [](Room&, Car&, Car&) {}, {0.8, -0.6}, 6.0, false},
        {"a push far stronger than the link", [](Room&, Car&, Car&) {}, {0, -1}, 16.1, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        room._clock = 10;
        Car& a = ready(0);
        Car& b = ready(12, {0, -4});
        pinch::push(room, a, b, n, 8.0, 8.0);
        k.change(room, a, b);
        EXPECT_EQ(&pinch::source(room, b, k.along, k.speed), k.pusher ? &a : &b);
    }
    // A car pushed by X that shoves Y passes X's credit on; pushing back at X credits itself.
    room._clock = 10;
    // x pushes m and m pushes y, so y's link must name slot 0 and not m's slot 12. A chain of
    // shoves thus credits the car that began it.
    Car& x = ready(0);
    Car& m = ready(12, {0, -4});
    Car& y = ready(13, {0, -8});
    pinch::push(room, x, m, n, 8.0, 8.0);
    EXPECT_EQ(&pinch::push(room, m, y, n, 6.0, 6.0), &x);
    EXPECT_EQ(y.carried->slot, 0);
    // x now carries a link that names m. When x shoves m, following that link would credit m for
    // its own damage, so push falls back to x.
    x.carried = PushLink{12, m.serial, m.kind, {0, 1}, 8.0, room._clock + 0.7};
    EXPECT_EQ(&pinch::push(room, x, m, {0, 1}, 6.0, 6.0), &x);
}

TEST_F(PinchTest, DuringTheContactsTheFirstCreditPerVictimWaits) {
    Car& first = ready(0);
    Car& second = ready(1);
    Car& victim = ready(12);
    Car& bot = ready(13);
    victim.mask = 1;
    room._solving = true;
    pinch::credit(room, first, victim, 0, 0);
    pinch::credit(room, second, victim, 0, 0);
    pinch::credit(room, bot, victim, 0, 0);  // a bot outside a pursuit room is not credited
    // While _solving is set, credits wait in _contact_pay and no silver moves. The second pusher
    // finds the victim already taken, so the order of the calls decides who is paid.
    ASSERT_EQ(room._contact_pay.size(), 1u);
    EXPECT_EQ(room._contact_pay[0].sender, &first);
    EXPECT_EQ(first.damage_silver, 0);
    room._solving = false;
    room._contact_pay.clear();
    // Outside the contact pass the credit is paid at once; a wreck before the hit never is.
    pinch::credit(room, second, victim, 0, 0);
    EXPECT_EQ(second.damage_silver, 1);
    pinch::credit(room, first, victim, 0, 3);
    EXPECT_EQ(first.damage_silver, 0);
}

TEST_F(PinchTest, ASqueezeStrainsOnlyACarBrokenBeforeTheHit) {
    const Vec2 n{0, -1};
    // A shield ends stop early with the link kept; otherwise the link is used up. A squeeze of 4.0
    // is too soft to do more, while 6.0 credits the pusher but stays below the frame's 0.82 * 7.8
    // = 6.396, so it adds no strain. Strain and marks also need damage from before the hit, and
    // silver needs a bit in now that before lacks: 1 to 3 pays, 1 to 1 does not.
    const struct {
        const char* name;
        int before, now;  // damage masks before and after the hit
        double squeeze;
        double shield;
        bool strained, marked, paid, link_left;
    } cases[] = {
        // The hit itself broke the first part: the pusher is credited, nothing more.
        {"whole before the hit", 0, 1, 12.0, 0, false, false, true, false},
        {"broken before, more now", 1, 3, 12.0, 0, true, true, true, false},
        {"broken before, nothing new", 1, 1, 12.0, 0, true, true, false, false},
        {"a soft squeeze only uses the link up", 1, 3, 4.0, 0, false, false, false, false},
        {"within the frame's strength", 1, 3, 6.0, 0, false, false, true, false},
        {"shielded", 1, 3, 12.0, 1.0, false, false, false, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Car& a = ready(0);
        Car& c = ready(12, {0, -4});
        pinch::push(room, a, c, n, 20.0, 20.0);
        // The mask is written after the push and before stop, which compares it with k.before to
        // find what this hit broke.
        c.mask = k.now;
        c.shield = k.shield;
        pinch::stop(room, c, n, k.squeeze, k.squeeze, k.before, 0);
        EXPECT_EQ(c.strain > 0, k.strained);
        // The marks point at each other: the victim names the pusher's slot and the pusher names
        // the victim's, for 0.55 s.
        EXPECT_EQ(c.pinch_by == 0, k.marked);
        EXPECT_EQ(a.pinch_target == 12, k.marked);
        if (k.marked) EXPECT_DOUBLE_EQ(c.pinch_until, room._clock + 0.55);
        EXPECT_EQ(a.damage_silver, k.paid ? 1 : 0);
        EXPECT_EQ(c.carried.has_value(), k.link_left);
    }
    // Excess over max(4, 0.82 of the shell): 12 - 0.82 * 7.8 = 5.604 gives 2.7 times that.
    Car& a = ready(0);
    Car& c = ready(12, {0, -4});
    pinch::push(room, a, c, n, 20.0, 20.0);
    c.mask = 1;
    pinch::stop(room, c, n, 12.0, 12.0, 1, 0);
    EXPECT_NEAR(c.strain, 2.7 * (12.0 - 0.82 * 7.8), 1e-9);
    EXPECT_EQ(c.hit_part, 0);  // struck along its forward axis, dead ahead: the front-left corner
}

TEST_F(PinchTest, LinksAndMarksExpire) {
    Car& c = ready(12);
    // The link and the marks both run until 10.7, and that moment itself already counts as over.
    // Parking, rebuilding or a shield drops the link early, while the marks wait for their time.
    const struct { const char* name; double clock; bool park, rebuilding; double shield; bool link, marks; } cases[] = {
        {"before the end", 10.6, false, false, 0, true, true},
        {"the marks end first", 10.6, false, false, 0, true, true},
        {"parked", 10.1, true, false, 0, false, true},
        {"rebuilding", 10.1, false, true, 0, false, true},
        {"shielded", 10.1, false, false, 0.5, false, true},
        {"the link's end", 10.7, false, false, 0, false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        c.carried = PushLink{0, 1, 10, {0, -1}, 6.0, 10.7};
        c.pinch_by = 3;
        c.pinch_target = 5;
        c.pinch_until = 10.7;
        c.park = k.park;
        c.rebuilding = k.rebuilding;
        c.shield = k.shield;
        pinch::tick(c, k.clock);
        EXPECT_EQ(c.carried.has_value(), k.link);
        EXPECT_EQ(c.pinch_by == 3 && c.pinch_target == 5, k.marks);
        if (!k.marks) EXPECT_EQ(c.pinch_by, -1);
    }
    // The step runs it for a parked record too, and placing a car clears both.
    c.carried = PushLink{0, 1, 10, {0, -1}, 6.0, room._clock + 0.7};
    c.pinch_by = 2;
    // The link has 0.7 s left here, so it is the placing and not its age that ends it. A pinch_by
    // of -1 names no slot.
    room._place(c, 100, 0, 0);
    EXPECT_FALSE(c.carried.has_value());
    EXPECT_EQ(c.pinch_by, -1);
}

TEST_F(PinchTest, TheStuntSceneFacesATurretCarAtTheBuilding) {
    pinch::start(room);
    const Site& h = room.houses[size_t(pinch::SCENE_SITE)];
    const Car& player = room.cars[0];
    const Car& turret = room.cars[1];
    EXPECT_EQ(turret.kind, 24);
    EXPECT_FALSE(turret.bot);
    for (const Car* c : {&player, &turret}) {
        EXPECT_FALSE(c->park);
        EXPECT_EQ(c->yaw, h.yaw);
        EXPECT_EQ(c->shield, 0.0);
        EXPECT_EQ(c->vel, (Vec2{}));
        EXPECT_EQ(c->reload, 3600.0);
        EXPECT_EQ(c->ready[2], 3600.0);
        EXPECT_EQ(c->side_cd, 3600.0);
        const Vec2 local = section::local_point(h, c->pos);
        EXPECT_NEAR(local.x, 0.0, 1e-9);
        EXPECT_NEAR(c->d, Map::project(c->pos).x, 1e-9);
        // previous equals d, so the jump to the scene does not look like distance driven.
        EXPECT_EQ(c->previous, c->d);
    }
    // Both cars stand on the site's centre line beyond its +y side, the turret car 6 from the wall
    // and the player 39, which leaves 33 between them.
    EXPECT_NEAR(section::local_point(h, player.pos).y, h.half.y + 39, 1e-9);
    EXPECT_NEAR(section::local_point(h, turret.pos).y, h.half.y + 6, 1e-9);
    EXPECT_TRUE(turret.started);
    EXPECT_FALSE(player.started);
    for (size_t s = 2; s < room.cars.size(); ++s) EXPECT_TRUE(room.cars[s].park) << s;
    // Facing the building: ahead of the turret car lies the site.
    const Vec2 ahead = turret.pos + Room::forward(turret.yaw) * 6.0;
    EXPECT_LT((ahead - h.pos).length(), (turret.pos - h.pos).length());
}

// ---------------------------------------------------------------------------------------------
// Riders

TEST(Riders, AnchorsStickOutOfTheBodyBySeatAndCabin) {
    // Anchors come in seat order, left and right in turn, with x across the body, y up and z along
    // it, the front being negative. The window cabin keeps its four seats at one height, while the
    // open bed raises the rear pair, each to a height of its own.
    const struct {
        const char* name;
        int kind;
        bool air;
        std::vector<Vec3> anchors;
    } cases[] = {
        {"window cabin", 10, false, {{-1.39, 1.74, -0.76}, {1.39, 1.74, -0.76}, {-1.39, 1.74, 0.711}, {1.39, 1.74, 0.711}}},
        {"open bed of a truck", 52, false, {{-1.51, 1.74, -1.1}, {1.51, 1.74, -1.1}, {-1.51, 3.16, 0.63}, {1.51, 2.65, 1.29}}},
        {"a free cabin of a builder is tucked, one seat in the middle", 55, false, {{0.0, 1.61, -1.1}}},
        {"a plane has none", 104, true, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Car c;
        c.kind = k.kind;
        c.air = k.air;
        Room::_stats(c);
        const std::vector<Vec3> got = riders::anchors(c);
        ASSERT_EQ(got.size(), k.anchors.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, k.anchors[i].x, 1e-9) << i;
            EXPECT_NEAR(got[i].y, k.anchors[i].y, 1e-9) << i;
            EXPECT_NEAR(got[i].z, k.anchors[i].z, 1e-9) << i;
        }
        // _stats has already stored the same anchors in c.riders, so changing a car's kind without
        // calling it again would leave the old seats behind.
        EXPECT_EQ(c.riders, got);
    }
    // A tight cabin tucks its riders inside; three seats put the third in the middle.
    Car tight;
    tight.kind = 3;
    Room::_stats(tight);
    EXPECT_NEAR(tight.riders[1].x, tight.half_width - 0.18, 1e-12);
    Car three;
    three.kind = 12;
    Room::_stats(three);
    ASSERT_EQ(three.riders.size(), 3u);
    EXPECT_EQ(three.riders[2].x, 0.0);
}

TEST(Riders, ExposureAndHardnessOfABlow) {
    Car c;
    c.kind = 10;
    c.crew = 3;
    Room::_stats(c);
    Car tight;
    tight.kind = 3;
    tight.crew = 1;
    Room::_stats(tight);
    Car open;
    open.kind = 8;
    open.crew = 1;
    Room::_stats(open);
    // The squared speed plus 1.3 times the squared closing speed must reach the square of the
    // seat's limit, which is 13 at a window and 8 behind a torn corner. Closing at 8.6 gives 73.96
    // * 2.3 = 170.1 against 169, while 8.5 gives 166.2. Bit 5 of the mask is the corner that
    // covers seat 1.
    const struct {
        const char* name;
        const Car* car;
        int seat, mask;
        double wound;
        Vec2 relative;  // the rider's velocity against the obstacle; its outward side is (1, 0)
        bool exposed, strikes;
    } cases[] = {
        {"a window rider, a blow of 13", &c, 1, 0, 0, {0, -13}, true, true},
        {"a window rider, a blow of 12.9", &c, 1, 0, 0, {0, -12.9}, true, false},
        {"behind a torn corner, 8", &c, 1, 1 << 5, 0, {0, -8}, true, true},
        {"behind a torn corner, 7.9", &c, 1, 1 << 5, 0, {0, -7.9}, true, false},
        {"closing adds 1.3 of its square", &c, 1, 0, 0, {8.6, 0}, true, true},
        {"closing just short of it", &c, 1, 0, 0, {8.5, 0}, true, false},
        {"moving apart faster than 1.5 never", &c, 1, 0, 0, {-1.6, -20}, true, false},
        {"wounded", &c, 1, 0, 2.0, {0, -20}, false, false},
        {"tucked behind a whole corner", &tight, 1, 0, 0, {0, -20}, false, false},
        {"tucked behind a torn corner", &tight, 1, 1 << 5, 0, {0, -8}, true, true},
        {"an open cabin at 9.5", &open, 1, 0, 0, {0, -9.5}, true, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Car r = *k.car;
        r.mask = k.mask;
        r.wounds[size_t(k.seat)] = k.wound;
        const Vec3 p = riders::_point(r, k.seat);
        // _point answers x = 0 for a rider who cannot be hit. A torn corner moves the rider out to
        // 0.18 beyond the body's side, even in the tight cabin that otherwise keeps it 0.18
        // inside.
        EXPECT_EQ(p.x != 0.0, k.exposed);
        if (k.mask) EXPECT_NEAR(p.x, r.half_width + 0.18, 1e-12);
        const bool hit = k.exposed && riders::_fast(r, k.seat, k.relative, {1, 0});
        EXPECT_EQ(hit, k.strikes);
    }
    // The middle seat is never struck.
    Car three;
    three.kind = 12;
    three.crew = 2;
    three.mask = 255;
    Room::_stats(three);
    EXPECT_EQ(riders::_point(three, 2).x, 0.0);
}

TEST(Riders, AWallOrAPostStrikesARiderWhoSticksOut) {
    Room room;
    int id = -1;
    for (size_t i = 0; i < room.houses.size(); ++i)
        if (room.houses[i].kind == "house" && !room.houses[i].upper) {
            id = int(i);
            break;
        }
    ASSERT_GE(id, 0);
    const Site& h = room.houses[size_t(id)];
    // A minibus drives along the house's +x wall, its right side to the wall, 0.13 m clear.
    const Vec2 f = section::world_point(h, {0, 1}) - h.pos;
    const double yaw = std::atan2(-f.x, -f.y);
    ASSERT_NEAR(Room::forward(yaw).dot(f), 1.0, 1e-9);
    auto car = [&](double speed, int mask, int crew) {
        // Works on a copy, so the room's own slot 12 is untouched. _stats has to run before pos is
        // set, because the gap to the wall is measured from half_width.
        Car c = room._new_car(12);
        c.kind = 10;
        c.crew = crew;
        Room::_stats(c);
        c.started = true;
        c.yaw = yaw;
        c.pos = section::world_point(h, {h.half.x + c.half_width + 0.13, 0});
        c.vel = f * speed;
        c.mask = mask;
        return c;
    };
    // struck has one bit for each seat: 0b10 is seat 1 and 0b1010 adds seat 3, both on the right.
    // With limits of 8 behind a torn corner and 13 behind a whole one, 10 m/s strikes behind the
    // torn corner alone and 14 m/s behind either. A crew of 1 fills seat 1, and a crew of 0 leaves
    // it empty.
    const struct {
        const char* name;
        double speed;
        int mask, crew;
        double wound, shield;
        int struck;
    } cases[] = {
        {"behind a torn corner at 10 m/s", 10, 1 << 5, 1, 0, 0, 0b10},
        {"behind a whole corner at 10 m/s", 10, 0, 1, 0, 0, 0},
        {"behind a whole corner at 14 m/s", 14, 0, 3, 0, 0, 0b1010},
        {"at 4.9 m/s, not spinning", 4.9, 0xF0, 3, 0, 0, 0},
        {"nobody in the seat", 14, 1 << 5, 0, 0, 0, 0},
        {"the rider is already hurt", 14, 1 << 5, 1, 1.0, 0, 0},
        {"a shielded car", 14, 1 << 5, 1, 0, 1.0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Car c = car(k.speed, k.mask, k.crew);
        c.wounds[1] = k.wound;
        c.shield = k.shield;
        const int bits = riders::wall(c, h, Room::forward(c.yaw), 1.0 / 30);
        EXPECT_EQ(bits, k.struck);
        // The room throws the struck riders out with a wound.
        room._spill(c, bits);
        EXPECT_EQ(c.ejected, k.struck);
    }
    // The riders on the other side never meet this wall.
    Car far = car(14, 0xF0, 3);
    // Half a turn puts the left seats beside the wall. They may be struck, so their bits are
    // masked out and the check asks about seats 1 and 3 alone.
    far.yaw += math::PI;
    far.vel = Room::forward(far.yaw) * 14.0;
    EXPECT_EQ(riders::wall(far, h, Room::forward(far.yaw), 1.0 / 30) & 0b1010, 0);

    // A post beside the front-right rider.
    Car c = room._new_car(12);
    c.kind = 10;
    c.crew = 1;
    Room::_stats(c);
    c.started = true;
    c.mask = 1 << 5;
    for (double speed : {10.0, 4.9}) {
        c.vel = {0, -speed};
        // The post stands level with the seat's own z of -0.76, so the sideways distance decides:
        // 1.6 is within reach and 1.7 below is not.
        EXPECT_EQ(riders::post(c, {1.6, -0.76}, Room::forward(0), 0.1), speed > 5 ? 0b10 : 0) << speed;
    }
    c.vel = {0, -10};
    EXPECT_EQ(riders::post(c, {1.7, -0.76}, Room::forward(0), 0.1), 0);   // out of reach
    EXPECT_EQ(riders::post(c, {-1.6, -0.76}, Room::forward(0), 0.1), 0);  // the left, no rider
}

// ---------------------------------------------------------------------------------------------
// Body lean

TEST(Airframe, LandingsJoltAndBounceTheBody) {
    Car c;
    c.kind = 10;
    Room::_stats(c);
    // A tilt gives the landing jolt something to act on: the rate comes out negative, which turns
    // the lean of 0.2 back towards level.
    c.lean = {0.2, 0.0};
    c.vel = {0, -10};
    airframe::motion(c, 1.0 / 30, 0.5, -10.0);  // from 0.5 m at 10 m/s down to the ground
    // The fall ends in a bounce, with w going from 10 down to 1.6 up, and the landing also takes
    // some of the forward speed.
    EXPECT_DOUBLE_EQ(c.w, 1.6);
    EXPECT_LT(c.lean_rate.x, 0.0);
    EXPECT_LT(c.vel.length(), 10.0);
    // A level car at rest on the ground is left alone; a settled lean snaps to zero.
    Car still;
    airframe::motion(still, 1.0 / 30, 0.0, 0.0);
    EXPECT_EQ(still.lean, (Vec2{}));
    // Without the snap, a damped lean would keep shrinking and might not compare equal to zero for
    // a long time.
    still.lean = {0.0002, 0.0};
    airframe::motion(still, 1.0 / 30, 0.0, 0.0);
    EXPECT_EQ(still.lean, (Vec2{}));
    EXPECT_EQ(still.lean_rate, (Vec2{}));
}

TEST(Airframe, ACarOnARoofSettlesAndShocksOnlyWhenFast) {
    Room room;
    Car base = room._new_car(12);
    Car top = room._new_car(13);
    for (Car* c : {&base, &top}) {
        c->kind = 10;
        Room::_stats(*c);
    }
    top.z = 1.7;
    EXPECT_EQ(airframe::roof(top, base, 0.1), (Vec2{}));
    EXPECT_NEAR(top.z, 1.7 + 0.104, 1e-12);  // a grounded base lifts the top by all of it
    EXPECT_EQ(base.z, 0.0);
    // w is written again before each call because roof changes it: closing at 3 m/s gives the top
    // car an upward speed but no shock.
    top.w = -3.0;
    EXPECT_EQ(airframe::roof(top, base, 0.01), (Vec2{}));  // closing at 3 m/s: no shock
    EXPECT_GT(top.w, 0.0);
    top.w = -6.0;
    const Vec2 shock = airframe::roof(top, base, 0.01);
    EXPECT_NEAR(shock.x, 6.0 * 1.21 * 0.5 * 1.14, 1e-9);
    EXPECT_NEAR(shock.y, 6.0 * 1.21 * 0.5 * 1.65, 1e-9);
    EXPECT_EQ(top.sway, 1.0);
    EXPECT_EQ(base.sway, 1.0);
}

}  // namespace
}  // namespace sim
