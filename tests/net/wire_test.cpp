// World snapshot: sizes, field round trips, pulse choice, site cache, rejection of bad input.

#include "net/wire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <string>

#include "sim/math.h"

namespace {

using net::wire::Bytes;
using net::wire::CarView;
using net::wire::FrameState;
using sim::Car;
using sim::Pulse;
using sim::Vec2;
using sim::Vec3;
namespace wire = net::wire;

constexpr double PI = sim::math::PI;

// The shared career room is told apart by its 36 player seats.
class SharedRoom : public sim::Room {
public:
    // With 36 seats the writer picks form 21, which sends all 44 slots and needs no presence bits.
    // A plain sim::Room gives form 19, or 20 when earning_bots is set.
    int driver_slots() const override { return 36; }
};

// A slot below 12 gets an entry once it is no longer a bot, and the decoder accepts no bot as the
// recipient, so tests call this before decoding.
void make_human(sim::Room& room, int slot) {
    Car& c = room.cars[size_t(slot)];
    c.bot = false;
    c.park = false;
}

// The world bytes are the same for every recipient and already end in 46 bytes of tail space;
// personal then fills that space for the one car in `slot`.
Bytes snapshot_for(const sim::Room& room, int slot, uint32_t tick = 7, bool contacts = false,
                   wire::TailProfile prof = {}) {
    return wire::personal(wire::world(room, tick, contacts), room.cars[size_t(slot)], prof);
}

// On a refused snapshot this records a failure and returns a FrameState without cars, so callers
// that index cars right away rely on the snapshot being valid.
FrameState decoded(const sim::Room& room, int slot, bool contacts = false) {
    auto fs = wire::decode(snapshot_for(room, slot, 7, contacts));
    EXPECT_TRUE(fs.has_value());
    return fs ? std::move(*fs) : FrameState{};
}

// Module 4 makes the pulse a rocket, which the writer favours when there are too many shots to
// send. Owner 13 is a bot slot that has an entry in each form.
Pulse shot(int id, int module = 0, Vec2 pos = {1.0, 2.0}) {
    Pulse s;
    s.id = id;
    s.owner = 13;
    s.module = module;
    s.pos = pos;
    s.dir = {1.0, 0.0};
    return s;
}

// The site list holds the buildings first and the trees after them. Trees cost one bit each on the
// wire, so the count decides how many bytes close the site block.
int tree_count() { return int(wire::layout().sites.size()) - sim::Map::buildings; }

// -- Sizes ------------------------------------------------------------------------------------

TEST(WireSnapshot, SizeFollowsTheFormulaInEveryForm) {
    // Site bytes after the building rows, with the fixed layout: 14 storeys, phase, 4 nibbles.
    EXPECT_EQ(wire::extra_bytes(), 19);
    // Each of the 42 buildings has a state byte and a sections byte; 19 extra bytes follow, then
    // one bit per tree, rounded up to whole bytes.
    const int site_bytes = 2 * 42 + 19 + (tree_count() + 7) / 8;

    struct Case {
        const char* name;
        int form;
        int entries;
        int width;
    };
    // Slots 12 to 43 make 32 entries, and the human in slot 0 adds one more, hence 33. The shared
    // form sends all 44. An entry has 25 bytes in the plain form and 27 in the other two.
    for (const Case& k : {Case{"plain", 19, 33, 25}, Case{"career", 20, 33, 27}, Case{"shared", 21, 44, 27}}) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<sim::Room> room = k.form == 21 ? std::make_unique<SharedRoom>() : std::make_unique<sim::Room>();
        room->earning_bots = k.form == 20;
        make_human(*room, 0);
        // Two wounded seats on a vehicle, one laser car, a wound on a person (not sent).
        room->cars[13].wounds = {0.5, 0.0, 0.01, 0.0};
        // Kind 24 with gear tier 3 is what adds the 8-byte beam record, so both have to be set.
        room->cars[17].kind = 24;
        room->cars[17].levels[3] = 3;
        room->cars[17].walk = false;
        room->cars[17].bot = true;
        room->cars[17].park = false;
        // This slot is on foot with four wounds, so the size would come out four bytes too long if
        // wounds of walkers were sent.
        room->cars[38].walk = true;
        room->cars[38].wounds = {1.0, 1.0, 1.0, 1.0};
        room->shots = {shot(1), shot(2, 4)};
        room->impacts = {shot(3, 4)};
        room->bullet_contacts = {shot(4)};
        // No other laser cars or wounds in the room.
        for (int s = 0; s < 44; ++s) {
            // Bots the room starts with could carry tier 3 lasers or wounds of their own, which
            // would add bytes the formula does not count.
            Car& c = room->cars[size_t(s)];
            if (s != 17 && c.kind == 24) c.levels[3] = 0;
            if (s != 13 && s != 38) c.wounds = {};
        }
        const Bytes plain = wire::world(*room, 5);
        EXPECT_EQ(plain[0], k.form);
        // After the sites come 2 wound bytes, since just two seats of slot 13 are hurt, then 8
        // beam bytes, three pulses of 12 and the 46-byte tail. The bullet contact is left out
        // because it was not asked for.
        EXPECT_EQ(plain.size(), size_t(10 + k.entries * k.width + site_bytes + 2 + 8 + 3 * 12 + 46));
        const Bytes with = wire::world(*room, 5, true);
        // Asking for contacts adds the single bullet contact, one more 12-byte pulse.
        EXPECT_EQ(with.size(), plain.size() + 12);
        EXPECT_TRUE(wire::decode(wire::personal(with, room->cars[0], {})).has_value());
    }
}

TEST(WireSnapshot, PlainRoomOfBotsHasNoPresenceAnd32Entries) {
    sim::Room room;
    for (auto& c : room.cars) c.wounds = {};
    // Taking gear tier 3 away from the kind 24 cars removes their beam records, so that the size
    // below consists of fixed parts only.
    for (auto& c : room.cars) c.levels[3] = c.kind == 24 ? 0 : c.levels[3];
    const Bytes b = wire::world(room, 1);
    // Header bytes 8 and 9 are a little-endian mask of which slots from 0 to 11 have an entry.
    EXPECT_EQ(b[8] | b[9] << 8, 0);
    const int site_bytes = 2 * 42 + 19 + (tree_count() + 7) / 8;
    EXPECT_EQ(b.size(), size_t(10 + 32 * 25 + site_bytes + 46));
    // No human seat to name in the tail: every recipient is rejected.
    for (int id : {0, 5, 11, 12}) {
        Bytes t = b;
        // Byte 12 of the tail names the recipient. Slots 0, 5 and 11 have no entry in this room,
        // and slot 12 has one but is a bot, so each is refused for one of two reasons.
        t[t.size() - 46 + 12] = uint8_t(id);
        EXPECT_FALSE(wire::decode(t).has_value()) << id;
    }
}

TEST(WireSnapshot, SameRoomStateGivesSameBytes) {
    // Two rooms built apart but set alike must encode to equal bytes, so nothing such as an
    // address or uninitialised memory may leak into the snapshot.
    sim::Room a, b;
    for (sim::Room* r : {&a, &b}) {
        make_human(*r, 3);
        r->_clock = 12.5;
        r->shots = {shot(9), shot(10, 4)};
        r->cars[3].wounds[1] = 0.3;
    }
    EXPECT_EQ(wire::world(a, 99), wire::world(b, 99));
    EXPECT_EQ(wire::world(a, 99), wire::world(a, 99));
    EXPECT_NE(wire::world(a, 99), wire::world(a, 100));
    // The tail is always rewritten whole, whatever was there before.
    Bytes reused = wire::personal(wire::world(a, 99), a.cars[3], {22, 1, 500});
    // One buffer can serve one recipient after another, because the second write covers each tail
    // byte of the first, here with a different starter, slot and coin count.
    wire::personal_into(reused, a.cars[3], {3, 0, 7});
    EXPECT_EQ(reused, wire::personal(wire::world(a, 99), a.cars[3], {3, 0, 7}));
}

// NaN has to become 0 and infinities the end of the field's range; a plain cast of such doubles to
// an integer would be undefined behaviour.
TEST(WireSnapshot, NonFiniteAndHugeValuesStillMakeAValidSnapshot) {
    sim::Room room;
    make_human(room, 0);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    Car& c = room.cars[0];
    c.pos = {nan, inf};
    c.z = -inf;
    c.v = 1e300;
    c.yaw = inf;
    c.u = nan;
    c.rack = nan;
    c.push_time = inf;
    c.wounds = {nan, inf, -1.0, 1e30};
    c.d = nan;
    c.repair = inf;
    c.steer = -inf;
    Car& w = room.cars[38];
    w.walk = true;
    w.out = inf;
    w.floor_y = -5.0;
    w.airtime = nan;
    w.launched = true;
    Pulse s = shot(1);
    s.dir = {nan, 0.0};
    s.pitch = inf;
    s.pos = {-inf, 1e20};
    room.shots = {s};
    auto fs = wire::decode(snapshot_for(room, 0));
    ASSERT_TRUE(fs.has_value());
    EXPECT_EQ(fs->cars[0].pos.x, 0.0);
    // Positions are 16-bit counts of 1/128, so infinity saturates at 32767 / 128, just under 256,
    // and z at minus infinity reaches -32768 / 128 = -256.
    EXPECT_EQ(fs->cars[0].pos.y, 32767 / 128.0);
    EXPECT_EQ(fs->cars[0].z, -256.0);
    // A wound is one unsigned byte of twentieths, so it tops out at 12.75 and the negative wound
    // of seat 2 becomes 0.
    EXPECT_EQ(fs->cars[0].wounds[1], 255 / 20.0);
    EXPECT_EQ(fs->cars[0].wounds[2], 0.0);
    EXPECT_EQ(fs->cars[38].floor_y, 0.0);
    // Pulse positions count hundredths and are limited evenly to 32767 on both sides, unlike car
    // positions, which go down to -32768.
    EXPECT_EQ(fs->shots[0].pos.x, -327.67);
}

// -- Byte layout ---------------------------------------------------------------------------------
// Round trips cannot see a field that writer and reader both put in the wrong place; these bytes
// are worked out by hand from the protocol's tables.

Bytes slice(const Bytes& b, size_t at, size_t n) { return Bytes(b.begin() + long(at), b.begin() + long(at + n)); }

// The recipient: a vehicle with every field of its entry and its own tail set off its default.
void set_every_field(Car& me) {
    me.bot = false;
    me.park = false;
    me.walk = false;
    me.pos = {1.5, -2.25};
    me.z = 0.5;
    me.v = -3.0;
    me.u = 1.3;
    me.kind = 7;
    me.levels = {1, 2, 3, 0};
    // The mask is wider than one byte on purpose: the entry byte that carries it holds just the
    // low part, 0xA3.
    me.mask = 0x1A3;
    // 258 does not fit the one-byte counter and goes out as 2.
    me.fired = 258;
    me.boost = 0.5;
    me.push_time = 0.3;
    me.yaw = 1.0;
    me.crew = 2;
    me.seat = 1;
    me.wounds = {0.0, 0.26, 0.0, 0.0};
    me.loadout = {0, 1, 2, 3};
    me.firing_mask = 5;
    me.ejected = 2;
    me.hit_part = 6;
    me.hit_flash = 0.5;
    me.core = 2;
    me.skills = {3, 0, 1, 2};
    me.rack = 0.5;
    me.single = false;
    me.pod_damage = 1;
    me.pod_active = 2;
    me.pod_repair = 0.5;
    me.pod_wait = 0.0;
    me.wear_time = 1.0;
    me.wear = {0.1, 0.0, 0.0, 0.2, 0.0, 0.0, 0.0, 0.0};
    me.side_fired = 3;
    me.rebuilding = true;
    me.pinch_by = 5;
    // -1 means no target, so the flag for pinch_target stays clear while the one for pinch_by is
    // set.
    me.pinch_target = -1;
    me.beam_touch = true;
    me.records = 257;
    me.off_ticks = 4;
    me.road_pay = 45;
    me.push = -1;
    me.steer = -0.5;
    me.d = 100.0;
    me.mission = 1;
    me.progress = 3;
    me.build = 40;
    me.road_awards = 70000;
    me.stars = 0x100005;
    me.road_best = 1234;
    me.road_ticks = 99;
    me.repair = 0.3;
    me.repair_wait = 0.5;
    me.service = false;
    me.recovery = 2.0;
    me.paid_lap = 2;
    me.repair_part = 5;
    me.confirm_pod = 2;
    me.confirm = 33;
    me.confirm_part = 6;
    me.damage_silver = 77;
}

// A room whose bytes the test below works out by hand: the recipient in slot 0, a laser car,
// an excavator, a bot trooper on foot, one pulse and four changed sites.
void set_byte_layout(sim::Room& room) {
    // Clears wounds and tier 3 gear in every slot first, so that the wound and beam bytes after
    // the sites come only from the two cars set up below.
    for (auto& c : room.cars) {
        c.wounds = {};
        if (c.kind == 24) c.levels[3] = 0;
    }
    room.shots.clear();
    room.impacts.clear();
    room.bullet_contacts.clear();
    room._clock = 2.0;

    set_every_field(room.cars[0]);  // a vehicle, and the recipient

    Car& laser = room.cars[17];
    laser.kind = 24;
    laser.walk = false;
    laser.levels[3] = 3;
    laser.skills = {1, 0, 0, 0};
    // The hand direction travels in spare bits of the gear and skills bytes. The yaw of -0.5 is
    // wrapped to 2 pi - 0.5 and becomes code 59 of 64.
    laser.hand_event = Vec2{-0.5, -1.15};
    laser.beam_yaw = 0.7;
    laser.beam_end = Vec3{10.25, 1.5, -20.75};

    Car& dig = room.cars[33];
    dig.kind = 55;
    dig.walk = false;
    dig.levels[3] = 0;
    dig.skills = {2, 0, 0, 0};
    dig.firing_mask = 1;
    dig.ejected = 1;
    // The arm is packed into bits that firing mask, ejected and skills leave free, so those three
    // are set as well to show that they survive.
    dig.boom = sim::Boom{3, 0.5, 1.2, 3.0};

    Car& man = room.cars[37];  // a bot trooper on foot
    man = Car{};
    man.slot = 37;
    man.walk = true;
    man.bot = true;
    man.foot = {10.0, 20.0};
    // pos differs from foot so that the expected bytes prove that a walker is sent at its foot
    // position.
    man.pos = {99.0, 99.0};
    man.v = 2.0;
    man.u = 5.0;
    man.pitch = 0.3;
    man.kind = 3;
    man.launched = true;
    man.airtime = 0.84;
    man.look = -1.0;
    // yaw differs from look for the same reason: a walker's heading bytes must hold look, -1.0,
    // and not this value.
    man.yaw = 2.0;
    man.mode = 1;
    man.out = 0.51;
    man.floor_y = 3.3;
    man.skills = {1, 2, 3, 0};
    man.trooper = true;
    man.vest = 2;
    man.rocket_wait = 0.3;
    man.tubes = 3;

    Pulse s;
    s.pos = {12.34, -6.78};
    s.z = 2.5;
    s.owner = 13;
    s.mode = 1;
    s.id = 0x1234;
    s.dir = {0.0, 1.0};
    s.pitch = -0.2;
    s.seat = 2;
    s.module = 4;
    s.second = true;
    room.shots = {s};

    auto& h = room.houses;
    // Starts these four sites from the fixed layout, so that any difference in their bytes comes
    // from the lines below.
    for (int i : {0, 1, 5, 9}) h[size_t(i)] = wire::layout().sites[size_t(i)];
    h[1].grace = 3.0;
    h[5].roof_lost = true;
    h[5].sections = 1;
    h[5].progress = 1.0;
    // A building that is down sends its rebuilding progress in steps of 1/253: 0.5 * 253 = 126.5
    // rounds to 127.
    h[9].built = false;
    h[9].sections = 255;
    h[9].progress = 0.5;
}

TEST(WireSnapshot, BytesSitWhereTheProtocolPutsThem) {
    sim::Room room;
    set_byte_layout(room);
    const Bytes b = snapshot_for(room, 0, 0x01020304, false, {22, 2, 150000});
    const size_t site_bytes = 2 * 42 + 19 + size_t(tree_count() + 7) / 8;
    // The ten-byte header is followed by 33 entries: slot 0 and slots 12 to 43.
    const size_t sites_at = 10 + 33 * 25;
    ASSERT_EQ(b.size(), sites_at + site_bytes + 1 + 8 + 12 + 46);

    // The header holds form, slot count, site count, pulse count, the tick with its low byte
    // first, and the presence mask with slot 0 alone.
    EXPECT_EQ(slice(b, 0, 10), (Bytes{19, 44, uint8_t(wire::layout().sites.size()), 1, 4, 3, 2, 1, 1, 0}));
    // Worked out by hand: x is 1.5 * 128 = 192 = 0x00C0, y is -2.25 * 128 = -288 = 0xFEE0, u is
    // 1.3 * 4 rounded to 5, and yaw 1.0 is 10000 = 0x2710. Levels 1, 2, 3, 0 take two bits each
    // from the low end: 1 + 8 + 48 = 0x39.
    EXPECT_EQ(slice(b, 10, 25), (Bytes{0xC0, 0x00, 0xE0, 0xFE, 0x40, 0x00, 0x80, 0xFE, 0x05, 0x07, 0x39, 0xA3, 0x02,
                                       0x48, 0x10, 0x27, 0x26, 0xE4, 0x25, 0xA6, 0x93, 0x7F, 0x89, 0x08, 0xB3}));
    // Entries: slot 0, then slots 12..43.
    const size_t laser_at = 10 + 6 * 25, dig_at = 10 + 22 * 25, man_at = 10 + 26 * 25;
    EXPECT_EQ(b[laser_at + 17], 0xEF);  // gear tier 3, hand yaw code 59
    EXPECT_EQ(b[laser_at + 20], 0x05);  // skill 1, hand pitch code 1
    EXPECT_EQ(b[dig_at + 17], 0xB0);    // arm angle code 44
    EXPECT_EQ(b[dig_at + 18], 0x71);    // driver bits kept, phase low bits 0, reach code 3
    EXPECT_EQ(b[dig_at + 20], 0x8E);    // skill 2, sweep, phase high bits 8
    // Foot x is 10 * 128 = 0x0500. The byte that holds u for a vehicle holds pitch in hundredths
    // here, 30 = 0x1E. The heading is look, -10000 = 0xD8F0, and floor_y 3.3 goes out in sixtieths
    // as 198 = 0xC6.
    EXPECT_EQ(slice(b, man_at, 25), (Bytes{0x00, 0x05, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x01, 0x1E, 0x03, 0x00, 0x00, 0x00,
                                           0x75, 0xF0, 0xD8, 0x8B, 0xC6, 0x00, 0x00, 0x39, 0xFE, 0xB6, 0x00, 0x00}));

    // State byte 255 is an intact building, 254 an intact one under grace and 253 a complete one
    // without its roof. Site 9 is down, with its progress code 127.
    EXPECT_EQ(slice(b, sites_at, 2), (Bytes{255, 254}));
    EXPECT_EQ(b[sites_at + 5], 253);
    EXPECT_EQ(b[sites_at + 9], 127);
    // The second row of 42 bytes holds the sections masks, in the same building order as the state
    // bytes.
    EXPECT_EQ(b[sites_at + 42 + 0], 0);
    EXPECT_EQ(b[sites_at + 42 + 5], 1);
    EXPECT_EQ(b[sites_at + 42 + 9], 255);
    // 2 s * 0.58 rad/s = 1.16 rad, which in 256ths of a turn is 47.26 and so 47. The phase byte
    // follows the 14 storey bytes.
    EXPECT_EQ(b[sites_at + 84 + 14], 47);  // mill phase at 2 s

    const size_t after_sites = sites_at + site_bytes;
    // 0.26 * 20 = 5.2, rounded up to 6.
    EXPECT_EQ(b[after_sites], 6);  // the wound of seat 1, in twentieths, rounded up
    // The beam record is four signed 16-bit values: yaw 0.7 as 7000 = 0x1B58, then the end point
    // in hundredths as 1025, 150 and -2075.
    EXPECT_EQ(slice(b, after_sites + 1, 8), (Bytes{0x58, 0x1B, 0x01, 0x04, 0x96, 0x00, 0xE5, 0xF7}));
    // The pulse position is 1234 and -678 hundredths, and z is 2.5 * 128 = 320. Owner 13 shares a
    // byte with mode 1 in bit 6, giving 0x4D. The direction is a quarter turn, 64 of 256, and
    // pitch -0.2 is -20 = 0xEC.
    EXPECT_EQ(slice(b, after_sites + 9, 12),
              (Bytes{0xD2, 0x04, 0x5A, 0xFD, 0x40, 0x01, 0x4D, 0x34, 0x12, 0x40, 0xEC, 0x52}));
    // The tail opens with four wound bytes. Push and build are sent plus one, so that -1 becomes 0
    // and 40 becomes 0x29. The lane distance is 100 * 64 = 0x1900, and of the 70000 awards the low
    // 16 bits remain, 4464 = 0x1170. The coins keep 32 bits: 150000 = 0x000249F0.
    EXPECT_EQ(slice(b, b.size() - 46, 46),
              (Bytes{0, 6, 0, 0, 1, 4, 45, 0, 0x40, 0xC0, 0x00, 0x19, 0, 22, 2, 1, 3, 0x29, 0x70, 0x11, 0xF0, 0x49, 0x02,
                     0x00, 0x05, 0x00, 0x10, 0x00, 0xD2, 0x04, 0, 0, 0x63, 0, 0, 0, 0x11, 0x0F, 0x56, 0x0E, 0x4D, 0, 0, 0,
                     0x2E, 0x01}));
}

// -- Field round trips ---------------------------------------------------------------------------

struct Field {
    // One row of a table-driven round trip: `set` changes the source car, `get` reads the decoded
    // view, and `want` is the value after rounding to the wire's steps.
    const char* name;
    std::function<void(Car&)> set;
    std::function<double(const CarView&)> get;
    double want;
    double tolerance;
};

void check_fields(const std::vector<Field>& fields, sim::Room& room, int slot, int recipient) {
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        // The car is put back after each row, so a row sees its own change only and the order of
        // rows does not matter.
        Car saved = room.cars[size_t(slot)];
        f.set(room.cars[size_t(slot)]);
        FrameState fs = decoded(room, recipient);
        // A refused snapshot was already reported by decoded and has no cars, so indexing it here
        // would run off the end.
        if (!fs.cars.empty()) {
            EXPECT_NEAR(f.get(fs.cars[size_t(slot)]), f.want, f.tolerance);
        }
        room.cars[size_t(slot)] = saved;
    }
}

TEST(WireSnapshot, VehicleFieldsRoundTrip) {
    sim::Room room;
    room.earning_bots = true;  // the 27-byte form carries the lean too
    make_human(room, 0);
    // The car under test is not the recipient, so its wounds and lane come from the shared bytes
    // and not from the tail.
    make_human(room, 4);
    Car& base = room.cars[4];
    // Kind 7 keeps the gear and skills bytes plain; kinds 24 and 55 use spare bits there for the
    // laser hand and the excavator arm.
    base.kind = 7;
    base.wounds = {};
    // Wanted values include the wire's rounding. For example u 3.3 * 4 = 13.2 becomes 13 and reads
    // 3.25, hit_flash 0.5 * 7 = 3.5 becomes 4 / 7, and a wound of 3.33 * 20 = 66.6 is rounded up
    // to 67. In the dents row part 6 is worn but also set in mask, so just bit 1 is left.
    const std::vector<Field> fields = {
        {"pos.x", [](Car& c) { c.pos.x = 101.3; }, [](const CarView& c) { return c.pos.x; }, 101.3, 0.5 / 128},
        {"pos.y", [](Car& c) { c.pos.y = -87.77; }, [](const CarView& c) { return c.pos.y; }, -87.77, 0.5 / 128},
        {"pos beyond 16 bits clamps", [](Car& c) { c.pos.x = 300.0; }, [](const CarView& c) { return c.pos.x; }, 32767 / 128.0, 1e-9},
        {"pos below 16 bits clamps", [](Car& c) { c.pos.y = -1e9; }, [](const CarView& c) { return c.pos.y; }, -256.0, 1e-9},
        {"z", [](Car& c) { c.z = 2.25; }, [](const CarView& c) { return c.z; }, 2.25, 0.5 / 128},
        {"v", [](Car& c) { c.v = -13.1; }, [](const CarView& c) { return c.v; }, -13.1, 0.5 / 128},
        {"u", [](Car& c) { c.u = 3.3; }, [](const CarView& c) { return c.u; }, 3.25, 1e-9},
        {"u clamps", [](Car& c) { c.u = 80.0; }, [](const CarView& c) { return c.u; }, 127 / 4.0, 1e-9},
        {"kind", [](Car& c) { c.kind = 31; }, [](const CarView& c) { return c.kind; }, 31, 0},
        {"levels[2]", [](Car& c) { c.levels = {1, 2, 3, 0}; }, [](const CarView& c) { return c.levels[2]; }, 3, 0},
        {"mask", [](Car& c) { c.mask = 0xA5; }, [](const CarView& c) { return c.mask; }, 0xA5, 0},
        {"fired mod 256", [](Car& c) { c.fired = 259; }, [](const CarView& c) { return c.fired; }, 3, 0},
        {"boost", [](Car& c) { c.boost = 0.2; }, [](const CarView& c) { return c.boost; }, 1.0, 0},
        {"push_time", [](Car& c) { c.push_time = 0.64; }, [](const CarView& c) { return c.push_time; }, 0.64, 1e-9},
        {"yaw wraps", [](Car& c) { c.yaw = 2 * PI + 1.0; }, [](const CarView& c) { return c.yaw; }, 1.0, 1e-4},
        {"crew", [](Car& c) { c.crew = 2; }, [](const CarView& c) { return c.crew; }, 2, 0},
        {"seat", [](Car& c) { c.seat = 3; }, [](const CarView& c) { return c.seat; }, 3, 0},
        {"loadout[3]", [](Car& c) { c.loadout = {0, 1, 2, 3}; }, [](const CarView& c) { return c.loadout[3]; }, 3, 0},
        {"loadout[0] is the gear tier", [](Car& c) { c.levels[3] = 2; }, [](const CarView& c) { return c.loadout[0]; }, 2, 0},
        {"firing_mask", [](Car& c) { c.firing_mask = 9; }, [](const CarView& c) { return c.firing_mask; }, 9, 0},
        {"ejected", [](Car& c) { c.ejected = 6; }, [](const CarView& c) { return c.ejected; }, 6, 0},
        {"hit_part", [](Car& c) { c.hit_part = 5; }, [](const CarView& c) { return c.hit_part; }, 5, 0},
        {"hit_flash", [](Car& c) { c.hit_flash = 0.5; }, [](const CarView& c) { return c.hit_flash; }, 4 / 7.0, 1e-9},
        {"core", [](Car& c) { c.core = 3; }, [](const CarView& c) { return c.core; }, 3, 0},
        {"skills[1]", [](Car& c) { c.skills = {0, 3, 1, 2}; }, [](const CarView& c) { return c.skills[1]; }, 3, 0},
        {"rack", [](Car& c) { c.rack = 0.5; }, [](const CarView& c) { return c.rack; }, 0.5, 1e-9},
        {"single", [](Car& c) { c.single = true; }, [](const CarView& c) { return c.single; }, 1, 0},
        {"pod_damage", [](Car& c) { c.pod_damage = 2; }, [](const CarView& c) { return c.pod_damage; }, 2, 0},
        {"pod_active", [](Car& c) { c.pod_active = 1; }, [](const CarView& c) { return c.pod_active; }, 1, 0},
        {"pod_repair", [](Car& c) { c.pod_repair = 0.4; }, [](const CarView& c) { return c.pod_repair; }, 6 / 15.0, 1e-9},
        {"dents", [](Car& c) { c.wear_time = 3; c.wear[1] = 0.5; c.wear[6] = 0.2; c.mask = 64; }, [](const CarView& c) { return c.dent_mask; }, 2, 0},
        {"side_fired mod 16", [](Car& c) { c.side_fired = 17; }, [](const CarView& c) { return c.side_fired; }, 1, 0},
        {"rebuilding", [](Car& c) { c.rebuilding = true; }, [](const CarView& c) { return c.rebuilding; }, 1, 0},
        {"pinch_by held", [](Car& c) { c.pinch_by = 17; }, [](const CarView& c) { return c.pinch_by; }, 0, 0},
        {"pinch_target free", [](Car& c) { c.pinch_target = -1; }, [](const CarView& c) { return c.pinch_target; }, -1, 0},
        {"beam_touch", [](Car& c) { c.beam_touch = true; }, [](const CarView& c) { return c.beam_touch; }, 1, 0},
        {"lean.x", [](Car& c) { c.lean = {0.3, -0.2}; }, [](const CarView& c) { return c.lean.x; }, 42 / 140.0, 1e-9},
        {"lean.y", [](Car& c) { c.lean = {0.3, -0.2}; }, [](const CarView& c) { return c.lean.y; }, -28 / 140.0, 1e-9},
        {"wound seat 2", [](Car& c) { c.wounds[2] = 0.01; }, [](const CarView& c) { return c.wounds[2]; }, 1 / 20.0, 1e-9},
        {"wound seat 0", [](Car& c) { c.wounds[0] = 3.33; }, [](const CarView& c) { return c.wounds[0]; }, 67 / 20.0, 1e-9},
        {"lane projected", [](Car& c) { c.pos = sim::Map::at(100.0, 2.0); }, [](const CarView& c) { return c.d; }, 100.0, 0.2},
    };
    check_fields(fields, room, 4, 0);
}

TEST(WireSnapshot, VelocityFollowsHeading) {
    sim::Room room;
    make_human(room, 0);
    Car& c = room.cars[15];
    c.walk = false;
    c.yaw = 0.0;
    c.v = 10.0;
    c.u = 2.0;
    // The reader builds vel from yaw, v and u, so a wrong sign in either axis would show here as a
    // mirrored velocity.
    const FrameState fs = decoded(room, 0);
    // forward(0) = (0, -1), right of it = (1, 0).
    EXPECT_NEAR(fs.cars[15].vel.x, 2.0, 1e-9);
    EXPECT_NEAR(fs.cars[15].vel.y, -10.0, 1e-9);
}

TEST(WireSnapshot, OnFootFieldsRoundTrip) {
    sim::Room room;
    make_human(room, 0);
    make_human(room, 2);
    Car& base = room.cars[2];
    base.walk = true;
    base.foot = {20.0, -30.0};
    // Keeps pos and foot together, so that only the rows that change one of them separate the two.
    base.pos = base.foot;
    // On foot several bytes change their meaning: pitch replaces u, look replaces yaw, and crew
    // and wounds read as zero. out and rocket_wait are rounded up, so 0.51 * 20 = 10.2 reads as 11
    // / 20 and 1.01 * 30 = 30.3 as 31 / 30.
    const std::vector<Field> fields = {
        {"foot", [](Car& c) { c.foot = {12.5, 3.0}; }, [](const CarView& c) { return c.foot.x; }, 12.5, 1e-9},
        {"pitch", [](Car& c) { c.pitch = -0.42; }, [](const CarView& c) { return c.pitch; }, -0.42, 1e-9},
        {"u is 0 on foot", [](Car& c) { c.u = 5; }, [](const CarView& c) { return c.u; }, 0, 0},
        {"look", [](Car& c) { c.look = -2.5; }, [](const CarView& c) { return c.look; }, -2.5, 1e-4},
        {"mode", [](Car& c) { c.mode = 1; }, [](const CarView& c) { return c.mode; }, 1, 0},
        {"out", [](Car& c) { c.out = 0.51; }, [](const CarView& c) { return c.out; }, 11 / 20.0, 1e-9},
        {"floor_y", [](Car& c) { c.floor_y = 3.3; }, [](const CarView& c) { return c.floor_y; }, 3.3, 1 / 120.0},
        {"launched", [](Car& c) { c.launched = true; c.airtime = 0.9; }, [](const CarView& c) { return c.airtime; }, 0.9, 1e-9},
        {"not launched", [](Car& c) { c.launched = false; }, [](const CarView& c) { return c.launched; }, 0, 0},
        {"no crew on foot", [](Car& c) { c.crew = 2; }, [](const CarView& c) { return c.crew; }, 0, 0},
        {"no wounds on foot", [](Car& c) { c.wounds = {1, 1, 1, 1}; }, [](const CarView& c) { return c.wounds[1]; }, 0, 0},
        {"trooper tubes", [](Car& c) { c.trooper = true; c.tubes = 3; }, [](const CarView& c) { return c.tubes; }, 3, 0},
        {"trooper vest", [](Car& c) { c.trooper = true; c.vest = 2; }, [](const CarView& c) { return c.vest; }, 2, 0},
        {"player trooper shows launcher in mode 0", [](Car& c) { c.trooper = true; c.mode = 0; }, [](const CarView& c) { return c.carrier; }, 1, 0},
        {"player trooper rocket wait", [](Car& c) { c.trooper = true; c.rocket_wait = 1.01; }, [](const CarView& c) { return c.rocket_wait; }, 31 / 30.0, 1e-9},
        {"trooper has no pod", [](Car& c) { c.trooper = true; c.pod_damage = 3; }, [](const CarView& c) { return c.pod_damage; }, 0, 0},
        {"walker with pod state is no trooper", [](Car& c) { c.pod_repair = 1.0; }, [](const CarView& c) { return c.trooper; }, 0, 0},
        {"no lane on foot", [](Car& c) { c.foot = sim::Map::at(50.0); }, [](const CarView& c) { return c.d; }, 0, 0},
    };
    check_fields(fields, room, 2, 0);
}

TEST(WireSnapshot, BotTrooperLauncherAndFlash) {
    sim::Room room;
    make_human(room, 0);
    Car& c = room.cars[37];
    c.walk = true;
    c.foot = {5.0, 5.0};
    c.trooper = true;
    c.bot = true;
    c.rocket_wait = 0.3;
    c.shield = 0.0;
    // For a bot trooper `carrier` follows the time left to the next rocket: shown at 0.3, hidden
    // at 2.0.
    EXPECT_TRUE(decoded(room, 0).cars[37].carrier);
    c.rocket_wait = 2.0;
    EXPECT_FALSE(decoded(room, 0).cars[37].carrier);
    // A launch flash shows the launcher even though rocket_wait is still 2.0, so the shot does not
    // appear to come from nowhere.
    c.launch_flash = 0.1;
    const FrameState fs = decoded(room, 0);
    EXPECT_TRUE(fs.cars[37].carrier);
    EXPECT_GT(fs.cars[37].launch_flash, 0.0);
}

TEST(WireSnapshot, ExcavatorArmAndLaserHand) {
    sim::Room room;
    make_human(room, 0);
    Car& dig = room.cars[33];
    dig.kind = 55;
    dig.walk = false;
    dig.skills = {2, 0, 0, 0};
    dig.firing_mask = 1;
    dig.ejected = 1;
    dig.boom = sim::Boom{3, 0.5, 1.2, 3.0};
    Car& laser = room.cars[17];
    laser.kind = 24;
    laser.walk = false;
    laser.levels[3] = 3;
    laser.skills = {1, 0, 0, 0};
    laser.hand_event = Vec2{-0.5, -1.15};
    laser.beam_yaw = 0.7;
    laser.beam_end = Vec3{10.25, 1.5, -20.75};

    FrameState fs = decoded(room, 0);
    const CarView& d = fs.cars[33];
    ASSERT_TRUE(d.boom.has_value());
    EXPECT_EQ(d.boom->mode, 3);
    // Phase is a 7-bit code split over two bytes: 0.5 * 127 = 63.5 rounds to 64, whose low three
    // bits are 0 and whose upper bits are 8.
    EXPECT_NEAR(d.boom->phase, 64 / 127.0, 1e-9);
    EXPECT_NEAR(d.boom->angle, 1.2, 2 * PI / 63);
    // Reach is a 3-bit code over 1.92 to 4.56, so half a step is the range over 14. Code 3 reads
    // 1.92 + 3 * 2.64 / 7, about 3.05.
    EXPECT_NEAR(d.boom->reach, 3.0, (4.56 - 1.92) / 14 + 1e-9);
    // Skill, firing mask and ejected share their bytes with the arm, so the reader has to mask the
    // arm bits away.
    EXPECT_EQ(d.skills[0], 2);
    EXPECT_EQ(d.firing_mask, 1);
    EXPECT_EQ(d.ejected, 1);

    const CarView& l = fs.cars[17];
    ASSERT_TRUE(l.hand_event.has_value());
    // The yaw comes back in 0 to 2 pi, so -0.5 reads near 5.78. Sixty-four codes per turn make
    // half a step 2 pi / 128.
    EXPECT_NEAR(l.hand_event->x, 2 * PI - 0.5, 2 * PI / 128);
    EXPECT_NEAR(l.hand_event->y, -1.15, 1e-9);  // pitch code 1
    EXPECT_EQ(l.skills[0], 1);
    EXPECT_NEAR(l.beam_yaw, 0.7, 1e-4);
    ASSERT_TRUE(l.beam_end.has_value());
    EXPECT_NEAR(l.beam_end->x, 10.25, 1e-9);
    EXPECT_NEAR(l.beam_end->y, 1.5, 1e-9);
    EXPECT_NEAR(l.beam_end->z, -20.75, 1e-9);

    // Without a hand event the skills go out as they are and no hand event comes back;
    // without a beam end the reader gets none.
    laser.hand_event.reset();
    laser.beam_end.reset();
    fs = decoded(room, 0);
    EXPECT_FALSE(fs.cars[17].hand_event.has_value());
    EXPECT_FALSE(fs.cars[17].beam_end.has_value());
}

TEST(WireSnapshot, TailRoundTrip) {
    sim::Room room;
    make_human(room, 5);
    Car& c = room.cars[5];
    c.wounds = {0.01, 0.0, 2.0, 20.0};
    c.records = 300;
    c.off_ticks = 17;
    c.road_pay = 9;
    c.push = 12;
    c.push_time = 0.6;
    c.steer = -0.5;
    c.d = 800.0;  // wraps into the loop
    c.mission = 4;
    c.progress = 2;
    c.build = 40;
    c.road_awards = 70000;
    c.stars = (1 << 20) | 5;
    c.road_best = 1234;
    c.road_ticks = 99;
    c.repair = 0.55;
    c.repair_wait = 0.5;
    c.service = false;
    // Two mask bits stand for two broken parts, which lengthens repair_total below.
    c.mask = 3;
    c.recovery = 2.25;
    // The tail has a single lap bit for the current mission, so paid_lap is set to the bit of
    // mission 4.
    c.paid_lap = 1 << 4;
    c.repair_part = 1;
    c.confirm_pod = 3;
    c.confirm = 33;
    c.confirm_part = 6;
    c.damage_silver = 77;

    // The profile goes in as starter, garage slot and coins; road_best also comes back in the
    // profile although it is taken from the car.
    auto fs = wire::decode(snapshot_for(room, 5, 3, false, {22, 2, 150000}));
    ASSERT_TRUE(fs.has_value());
    EXPECT_EQ(fs->id, 5);
    EXPECT_EQ(fs->tick, 3);
    EXPECT_EQ(fs->profile.starter, 22);
    EXPECT_EQ(fs->profile.slot, 2);
    EXPECT_EQ(fs->profile.coins, 150000);
    EXPECT_EQ(fs->profile.road_best, 1234);
    const CarView& m = fs->cars[5];
    EXPECT_DOUBLE_EQ(m.wounds[0], 1 / 20.0);  // never rounded down to nothing
    EXPECT_DOUBLE_EQ(m.wounds[1], 0.0);
    EXPECT_DOUBLE_EQ(m.wounds[2], 2.0);
    // 20.0 would need 400 twentieths, so it saturates at 255.
    EXPECT_DOUBLE_EQ(m.wounds[3], 255 / 20.0);
    EXPECT_EQ(m.records, 300 % 256);
    EXPECT_EQ(m.off_ticks, 17);
    EXPECT_EQ(m.road_pay, 9);
    EXPECT_EQ(m.push, 12);
    EXPECT_NEAR(m.push_time, 0.6, 1.2 / 255);
    EXPECT_NEAR(m.steer, -0.5, 1 / 127.0);
    // 763.68 is the length of the loop, so 800 is sent as 36.32, in steps of 1/64.
    EXPECT_NEAR(m.d, 800.0 - 763.68, 1 / 64.0);
    EXPECT_EQ(m.mission, 4);
    EXPECT_EQ(m.progress, 2);
    EXPECT_EQ(m.build, 40);
    // Awards keep their low 16 bits, so 70000 reads as 4464, while stars keep all 32 and with them
    // bit 20.
    EXPECT_EQ(m.road_awards, 70000 % 65536);
    EXPECT_EQ(m.stars, (1 << 20) | 5);
    EXPECT_EQ(m.road_best, 1234);
    EXPECT_EQ(m.road_ticks, 99);
    // Repair work is divided by the rate of 0.55 per second: 0.55 / 0.55 = 1 s, sent in thirtieths
    // of a second.
    EXPECT_NEAR(m.repair_seconds, 1.0, 1 / 30.0);
    EXPECT_NEAR(m.repair_wait, 0.5, 1 / 30.0);
    // Two broken parts: wait + (repair + 0.62 * recovery) / 0.55.
    EXPECT_NEAR(m.repair_total, 0.5 + (0.55 + 0.62 * 2.25) / 0.55, 1 / 30.0);
    EXPECT_FALSE(m.service);
    EXPECT_EQ(m.paid_lap, 1 << 4);
    EXPECT_EQ(m.repair_part, 1);
    EXPECT_EQ(m.confirm_pod, 3);
    // confirm is reduced to a yes or no flag, so 33 reads as 1.
    EXPECT_EQ(m.confirm, 1);
    EXPECT_EQ(m.confirm_part, 6);
    EXPECT_EQ(m.damage_silver, 77);
}

TEST(WireSnapshot, TailValuesThatIndexTablesAreClamped) {
    sim::Room room;
    make_human(room, 0);
    Bytes b = snapshot_for(room, 0);
    // The tail is the last 46 bytes whatever comes before it, so its offsets are counted from the
    // end of the snapshot.
    uint8_t* t = b.data() + b.size() - 46;
    t[7] = 250;   // push: no such site
    t[14] = 200;  // garage bay
    t[15] = 200;  // mission
    t[17] = 251;  // build: no such site
    t[38] |= 2;   // the mission's lap bit
    auto fs = wire::decode(b);
    ASSERT_TRUE(fs.has_value());
    // Push and build must name an existing site or be -1, because they index the site list. The
    // garage slot and the mission are pulled down to their highest values instead, 3 and 5.
    EXPECT_EQ(fs->cars[0].push, -1);
    EXPECT_EQ(fs->cars[0].build, -1);
    EXPECT_EQ(fs->profile.slot, 3);
    EXPECT_EQ(fs->cars[0].mission, 5);
    // The lap bit is shifted by the mission after clamping; shifting by the raw 200 would be
    // undefined.
    EXPECT_EQ(fs->cars[0].paid_lap, 1 << 5);
}

TEST(WireSnapshot, SlotsWithoutEntryAreShortParkedBots) {
    sim::Room room;
    make_human(room, 1);
    const FrameState fs = decoded(room, 1);
    // The reader returns all 44 slots in order even when the snapshot has fewer entries, so cars
    // can be indexed by slot.
    ASSERT_EQ(fs.cars.size(), 44u);
    for (int s : {0, 2, 11}) {
        const CarView& c = fs.cars[size_t(s)];
        EXPECT_EQ(c.slot, s);
        EXPECT_TRUE(c.bot);
        EXPECT_TRUE(c.park);
        EXPECT_FALSE(c.walk);
        EXPECT_EQ(c.kind, 0);
        EXPECT_EQ(c.pos, Vec2{});
    }
    EXPECT_FALSE(fs.cars[1].bot);
    EXPECT_EQ(fs.cars[43].kind, room.cars[43].kind);
    EXPECT_TRUE(fs.cars[43].air);
    EXPECT_EQ(fs.cars[43].d, 0.0);  // aircraft take no lane
}

TEST(WireSnapshot, SharedRoomSendsParkedBotsAsEmptyEntries) {
    SharedRoom room;
    // Parked bots get wounds and tier 3 gear, so the exact size below proves that they add neither
    // wound bytes nor beam records.
    for (auto& c : room.cars) {
        c.park = true;
        c.wounds = {1, 1, 1, 1};
        c.levels[3] = 3;
    }
    // Has to follow the loop, which parks every car; make_human clears park again for this slot.
    make_human(room, 20);
    room.cars[20].wounds = {};
    room.cars[20].kind = 7;
    const Bytes b = wire::world(room, 1);
    const int site_bytes = 2 * 42 + 19 + (tree_count() + 7) / 8;
    EXPECT_EQ(b.size(), size_t(10 + 44 * 27 + site_bytes + 46));
    EXPECT_EQ(b[8] | b[9] << 8, 0);
    Bytes empty(27, 0);
    // Byte 13 of an entry holds the flags, and 3 is bot plus park. All the other bytes of a parked
    // bot are zero.
    empty[13] = 3;
    EXPECT_EQ(slice(b, 10 + 3 * 27, 27), empty);
    auto fs = wire::decode(wire::personal(b, room.cars[20], {}));
    ASSERT_TRUE(fs.has_value());
    const CarView& bot = fs->cars[3];
    EXPECT_TRUE(bot.bot);
    EXPECT_TRUE(bot.park);
    EXPECT_EQ(bot.kind, 0);
    EXPECT_EQ(bot.pos, Vec2{});
    EXPECT_EQ(bot.wounds[0], 0.0);
    EXPECT_FALSE(bot.beam_end.has_value());
    // A bot's seat cannot be the recipient.
    EXPECT_FALSE(wire::decode(wire::personal(b, room.cars[3], {})).has_value());
}

TEST(WireSnapshot, CompactViewDefersOtherPlayersLanes) {
    SharedRoom room;
    make_human(room, 0);
    make_human(room, 1);
    room.cars[0].pos = sim::Map::at(200.0, 1.0);
    room.cars[1].pos = sim::Map::at(300.0, -1.0);
    room.cars[1].walk = false;
    room.cars[1].kind = 7;
    const Bytes b = snapshot_for(room, 0);
    auto full = wire::decode(b);
    // The third argument asks for the compact view, in which the lanes of cars other than the
    // recipient's are not projected but marked with pending_lane.
    auto lazy = wire::decode(b, {}, true);
    ASSERT_TRUE(full && lazy);
    EXPECT_FALSE(full->cars[1].pending_lane);
    EXPECT_NEAR(full->cars[1].d, 300.0, 0.2);
    EXPECT_TRUE(lazy->cars[1].pending_lane);
    EXPECT_EQ(lazy->cars[1].d, 0.0);
    // The recipient's own lane is worked out at once even in the compact view.
    EXPECT_FALSE(lazy->cars[0].pending_lane);
    EXPECT_NEAR(lazy->cars[0].x, 1.0, 0.01);
}

// Snapshot after snapshot, every lane is the projection of the position just decoded: a car that
// moves, stands, returns to an earlier spot or swaps places with another.
TEST(WireSnapshot, LanesFollowEveryMoveAcrossSnapshots) {
    sim::Room room;
    make_human(room, 0);
    // The path stands still, moves, returns to an earlier spot and jumps, so a lane kept from an
    // earlier snapshot would be caught when it no longer fits the position.
    const std::vector<std::pair<double, double>> path = {
        {100.0, 2.0}, {100.0, 2.0}, {100.5, 2.0}, {100.0, 2.0}, {101.0, -3.0}, {101.0, -3.0}, {5.0, 0.0}};
    for (size_t step = 0; step < path.size(); ++step) {
        SCOPED_TRACE(step);
        room.cars[0].pos = sim::Map::at(path[step].first, path[step].second);
        // Slot 20 runs the path backwards with its own lane offset, so the two cars trade places
        // along the road between steps.
        room.cars[20].pos = sim::Map::at(path[path.size() - 1 - step].first, 1.0);
        const FrameState fs = decoded(room, 0);
        for (int slot : {0, 20}) {
            const CarView& c = fs.cars[size_t(slot)];
            // Projects the decoded position and not the original one, since rounding to 1/128
            // moves the car slightly; that is why the lanes can be compared exactly.
            const Vec2 lane = sim::Map::project(c.pos);
            EXPECT_EQ(c.x, lane.y);
            if (slot != 0) EXPECT_EQ(c.d, lane.x);  // the recipient's own d comes from its tail
        }
    }
}

// -- Pulses -----------------------------------------------------------------------------------

std::vector<int> ids(const std::vector<Pulse>& list) {
    std::vector<int> out;
    for (const Pulse& s : list) out.push_back(s.id);
    return out;
}

TEST(WirePulses, ThirtySevenShotsWithOneRocket) {
    sim::Room room;
    make_human(room, 0);
    // 37 shots are one more than the 36 that fit, and the rocket is among the older ones, with id
    // 110, so plain newest-first order would place it near the end.
    for (int i = 0; i < 37; ++i) room.shots.push_back(shot(100 + i, i == 10 ? 4 : 0));
    const FrameState fs = decoded(room, 0);
    // The rocket first, then the other shots newest first; the oldest (100) is left out.
    std::vector<int> want = {110};
    // From the newest, 136, down to 101, leaving out 110 because it is already at the front.
    for (int id = 136; id >= 101; --id)
        if (id != 110) want.push_back(id);
    EXPECT_EQ(ids(fs.shots), want);
    EXPECT_EQ(fs.shots.size(), 36u);
}

TEST(WirePulses, FewShotsKeepListOrderThenImpactsThenContacts) {
    sim::Room room;
    make_human(room, 0);
    // While all shots fit, the list order stays as it is: the rocket, id 3, is not moved to the
    // front.
    room.shots = {shot(5), shot(3, 4), shot(9)};
    room.impacts = {shot(20, 4), shot(21, 4)};
    room.bullet_contacts = {shot(30), shot(31)};
    FrameState fs = decoded(room, 0);
    EXPECT_EQ(ids(fs.shots), (std::vector<int>{5, 3, 9}));
    EXPECT_EQ(ids(fs.impacts), (std::vector<int>{20, 21}));
    EXPECT_TRUE(fs.bullet_contacts.empty());
    fs = decoded(room, 0, true);
    EXPECT_EQ(ids(fs.bullet_contacts), (std::vector<int>{30, 31}));

    // Bullet contacts fill up to 44 pulses, oldest first.
    room.shots.clear();
    for (int i = 0; i < 36; ++i) room.shots.push_back(shot(i));
    room.impacts.clear();
    room.bullet_contacts.clear();
    for (int i = 0; i < 12; ++i) room.bullet_contacts.push_back(shot(200 + i));
    fs = decoded(room, 0, true);
    // 36 shots leave room for 8 of the 12 contacts, since a snapshot holds at most 44 pulses.
    EXPECT_EQ(fs.shots.size() + fs.impacts.size() + fs.bullet_contacts.size(), 44u);
    EXPECT_EQ(ids(fs.bullet_contacts), (std::vector<int>{200, 201, 202, 203, 204, 205, 206, 207}));
}

TEST(WirePulses, PulseFieldsRoundTrip) {
    sim::Room room;
    make_human(room, 0);
    // The sent pulse has no rack_kind set; the reader is expected to return 22, the kind given to
    // its owner's slot here.
    room.cars[22].kind = 22;
    // 65535 is the largest 16-bit id. The position is rounded to hundredths, so -150.256 reads as
    // -150.26 and 199.994 as 199.99.
    Pulse s = shot(65535, 4, {-150.256, 199.994});
    s.owner = 22;
    s.z = 3.5;
    s.mode = 1;
    s.dir = {0.0, -1.0};
    s.pitch = 0.333;
    s.seat = 3;
    s.second = true;
    s.auxiliary = true;
    // 400 would need 40000 hundredths, beyond 16 bits, so both coordinates stop at 327.67 with
    // their sign kept.
    Pulse far = shot(7, 0, {400.0, -400.0});
    far.foot = true;
    far.owner = -1;
    room.shots = {s, far};
    const FrameState fs = decoded(room, 0);
    ASSERT_EQ(fs.shots.size(), 2u);
    const Pulse& a = fs.shots[0];
    EXPECT_NEAR(a.pos.x, -150.26, 1e-9);
    EXPECT_NEAR(a.pos.y, 199.99, 1e-9);
    EXPECT_NEAR(a.z, 3.5, 1e-9);
    EXPECT_EQ(a.owner, 22);
    EXPECT_EQ(a.mode, 1);
    EXPECT_EQ(a.id, 65535);
    EXPECT_NEAR(a.dir.x, 0.0, 1e-9);
    EXPECT_NEAR(a.dir.y, -1.0, 1e-9);
    EXPECT_NEAR(a.pitch, 0.33, 1e-9);
    EXPECT_EQ(a.seat, 3);
    EXPECT_EQ(a.module, 4);
    EXPECT_TRUE(a.second);
    EXPECT_TRUE(a.auxiliary);
    EXPECT_EQ(a.rack_kind, 22);
    const Pulse& b = fs.shots[1];
    EXPECT_NEAR(b.pos.x, 327.67, 1e-9);  // clamped, not wrapped
    EXPECT_NEAR(b.pos.y, -327.67, 1e-9);
    EXPECT_TRUE(b.foot);
    EXPECT_EQ(b.owner, -1);  // no such slot
    EXPECT_FALSE(b.rack_kind.has_value());
}

// -- Site bytes and the site cache -------------------------------------------------------------

TEST(WireSites, StatesRoundTrip) {
    sim::Room room;
    make_human(room, 0);
    auto& h = room.houses;
    h[1].grace = 3.0;                      // intact, protected
    h[2].sections = 0b101;                 // a mill, damaged
    h[2].progress = 0.5;
    h[2].blades = 0b1001;
    h[5].roof_lost = true;                 // damaged, roofless
    h[5].sections = 1;
    h[5].progress = 1.0;
    h[6].upper = 0x81;                     // a two-storey house
    h[9].built = false;                    // down, half rebuilt
    h[9].sections = 255;
    h[9].progress = 0.5;
    const int tree = sim::Map::buildings + 3;
    h[size_t(tree)].built = false;
    room._clock = 2.0;

    const FrameState fs = decoded(room, 0);
    const auto& d = *fs.houses;
    ASSERT_EQ(d.size(), room.houses.size());
    EXPECT_TRUE(d[1].built);
    // Grace is sent as a yes or no, so 3.0 seconds read as 1.0.
    EXPECT_EQ(d[1].grace, 1.0);
    EXPECT_EQ(d[1].progress, 1.0);
    EXPECT_EQ(d[0].grace, 0.0);
    EXPECT_EQ(d[2].sections, 0b101);
    // A damaged building with its roof has 126 progress steps, and 0.5 * 126 = 63 is exact.
    EXPECT_NEAR(d[2].progress, 63 / 126.0, 1e-9);
    EXPECT_FALSE(d[2].roof_lost);
    EXPECT_EQ(d[2].blades, 0b1001);
    // All mills share one phase byte, and each adds its own pos.x so that they do not turn in
    // step. At 2 s the byte is 47.
    EXPECT_NEAR(*d[2].spin, std::round(std::fmod(2.0 * 0.58, 2 * PI) * 256 / (2 * PI)) * 2 * PI / 256 + h[2].pos.x, 1e-9);
    EXPECT_TRUE(d[5].roof_lost);
    EXPECT_EQ(d[5].progress, 1.0);
    EXPECT_EQ(d[6].upper, 0x81);
    EXPECT_FALSE(d[9].built);
    // A building that is down reads as roofless even though roof_lost was not set on it.
    EXPECT_TRUE(d[9].roof_lost);
    EXPECT_NEAR(d[9].progress, 127 / 253.0, 1e-9);
    EXPECT_FALSE(d[size_t(tree)].built);
    // A tree has just one bit, built or down, so the reader fills in full sections and zero
    // progress for one that is down.
    EXPECT_EQ(d[size_t(tree)].sections, 255);
    EXPECT_EQ(d[size_t(tree)].progress, 0.0);
    EXPECT_TRUE(d[size_t(tree) + 1].built);
}

TEST(WireSites, CacheReportsChangesAndSkipsUnchangedBytes) {
    sim::Room room;
    make_human(room, 0);
    wire::SiteCache cache;
    // Giving `changed` a value is what switches the cache on; the last block shows that an empty
    // one leaves the cache unused.
    cache.changed = true;

    auto first = wire::decode(snapshot_for(room, 0), {}, true, &cache);
    ASSERT_TRUE(first);
    EXPECT_TRUE(*cache.changed);  // a fresh list
    auto list = first->houses;

    auto second = wire::decode(snapshot_for(room, 0), list, true, &cache);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->houses, list);  // filled in place
    EXPECT_TRUE(*cache.changed);      // first use of this list

    // Only the mill phase moves: no change, and only the spins follow.
    room._clock = 3.0;
    (*list)[0].progress = 0.25;  // the skipped bytes would have reset this
    auto third = wire::decode(snapshot_for(room, 0), list, true, &cache);
    ASSERT_TRUE(third);
    EXPECT_FALSE(*cache.changed);
    EXPECT_EQ((*list)[0].progress, 0.25);
    const int mill = sim::Map::mills[0];
    const double phase = std::round(std::fmod(3.0 * 0.58, 2 * PI) * 256 / (2 * PI));
    // The spin is updated even when the site bytes are skipped, so mills keep turning: 3 * 0.58 =
    // 1.74 rad is phase 71.
    EXPECT_NEAR(*(*list)[size_t(mill)].spin, phase * 2 * PI / 256 + room.houses[size_t(mill)].pos.x, 1e-9);

    // A site changes: decoded again.
    room.houses[4].sections = 2;
    auto fourth = wire::decode(snapshot_for(room, 0), list, true, &cache);
    ASSERT_TRUE(fourth);
    EXPECT_TRUE(*cache.changed);
    EXPECT_EQ((*list)[4].sections, 2);
    // One changed site makes the reader decode the whole list again, which overwrites the planted
    // 0.25.
    EXPECT_EQ((*list)[0].progress, 1.0);

    // Another list of the right size is not the cached one.
    auto other = std::make_shared<std::vector<sim::Site>>(*list);
    ASSERT_TRUE(wire::decode(snapshot_for(room, 0), other, true, &cache));
    EXPECT_TRUE(*cache.changed);

    // A cache without `changed` is left alone and every byte is decoded.
    wire::SiteCache idle;
    (*list)[0].progress = 0.25;
    ASSERT_TRUE(wire::decode(snapshot_for(room, 0), list, true, &idle));
    EXPECT_FALSE(idle.changed.has_value());
    EXPECT_TRUE(idle.bytes.empty());
    EXPECT_EQ((*list)[0].progress, 1.0);
}

// -- Malformed input ----------------------------------------------------------------------------

TEST(WireSnapshot, RejectsEveryMalformedLengthOrForm) {
    sim::Room room;
    make_human(room, 0);
    room.cars[13].walk = false;
    // One wounded seat on a vehicle gives exactly one wound byte, which the two wound cases below
    // make disagree with the flags.
    room.cars[13].wounds = {0.5, 0, 0, 0};
    room.shots = {shot(1)};
    const Bytes good = snapshot_for(room, 0);
    ASSERT_TRUE(wire::decode(good).has_value());
    const size_t tail = good.size() - 46;
    // Entry of slot 13 in a plain room with slot 0 human: index 1 + 1 (slot 12).
    const size_t entry13 = 10 + 2 * 25;

    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
    };
    // The length must follow exactly from the header and the entry flags. Setting bit 0x20 in byte
    // 16 claims a second wound byte, clearing the upper nibble disowns the one that is there, and
    // kind 24 with tier 3 claims 8 beam bytes that were not sent.
    const std::vector<Case> cases = {
        {"empty", [](Bytes& b) { b.clear(); }},
        {"header only", [](Bytes& b) { b.resize(10); }},
        {"one byte short", [](Bytes& b) { b.pop_back(); }},
        {"one byte too many", [](Bytes& b) { b.push_back(0); }},
        {"unknown form", [](Bytes& b) { b[0] = 18; }},
        {"form 22", [](Bytes& b) { b[0] = 22; }},
        {"wrong slot count", [](Bytes& b) { b[1] = 43; }},
        {"wrong site count", [](Bytes& b) { b[2] = uint8_t(b[2] - 1); }},
        {"presence bit 12", [](Bytes& b) { b[9] |= 0x10; }},
        {"presence without entry", [](Bytes& b) { b[8] |= 2; }},
        {"45 pulses", [](Bytes& b) { b[3] = 45; }},
        {"one pulse more than sent", [](Bytes& b) { b[3] = 2; }},
        {"a wound byte missing", [entry13](Bytes& b) { b[entry13 + 16] |= 0x20; }},
        {"a wound byte too many", [entry13](Bytes& b) { b[entry13 + 16] &= 0x0F; }},
        {"a beam entry missing", [entry13](Bytes& b) { b[entry13 + 9] = 24; b[entry13 + 10] |= 0xC0; }},
        {"recipient not present", [tail](Bytes& b) { b[tail + 12] = 1; }},
        {"recipient a bot slot", [tail](Bytes& b) { b[tail + 12] = 20; }},
        {"recipient out of range", [tail](Bytes& b) { b[tail + 12] = 255; }},
        {"shared form with presence", [](Bytes& b) { b[0] = 21; }},
        {"gzip magic on a short input", [](Bytes& b) { b.assign({31, 139, 8, 0, 0, 0, 0, 0, 0, 0}); }},
    };
    for (const Case& k : cases) {
        // Each case damages a fresh copy, so a refusal comes from that one change.
        Bytes b = good;
        k.change(b);
        EXPECT_FALSE(wire::decode(b).has_value()) << k.name;
    }
}

TEST(WireSnapshot, FailedDecodeLeavesBufferAndCacheAlone) {
    sim::Room room;
    make_human(room, 0);
    wire::SiteCache cache;
    cache.changed = true;
    auto list = wire::decode(snapshot_for(room, 0), {}, true, &cache)->houses;
    // The second decode makes `list` the cached list, so the failing decode below starts with a
    // cache in use.
    ASSERT_TRUE(wire::decode(snapshot_for(room, 0), list, true, &cache));
    const auto before = *list;
    const Bytes cached = cache.bytes;
    room.houses[3].sections = 7;
    Bytes bad = snapshot_for(room, 0);
    // The changed site shows whether anything was written, and the extra byte makes the length
    // wrong. The reader has to check the whole length before it touches the list or the cache.
    bad.push_back(0);
    EXPECT_FALSE(wire::decode(bad, list, true, &cache));
    EXPECT_EQ(*list, before);
    EXPECT_EQ(cache.bytes, cached);
    // The flag keeps its value from the last successful decode.
    EXPECT_TRUE(*cache.changed);
}

// -- Compressed form ---------------------------------------------------------------------------

TEST(WireCompact, CompressesWhenItPaysAndDecodesTheSame) {
    sim::Room room;
    make_human(room, 0);
    room.shots = {shot(1), shot(2)};
    const Bytes b = snapshot_for(room, 0);
    const Bytes z = wire::compact(b);
    ASSERT_LT(z.size(), b.size());
    // 31 and 139 are the gzip magic, by which the reader tells a packed snapshot from a plain one,
    // whose first byte is a form from 19 to 21.
    EXPECT_EQ(z[0], 31);
    EXPECT_EQ(z[1], 139);
    auto plain = wire::decode(b);
    auto packed = wire::decode(z);
    ASSERT_TRUE(plain && packed);
    EXPECT_EQ(packed->cars[0].pos, plain->cars[0].pos);
    EXPECT_EQ(ids(packed->shots), ids(plain->shots));
    EXPECT_EQ(*packed->houses, *plain->houses);
}

TEST(WireCompact, Bounds) {
    // Longer than 4096: never compressed.
    const Bytes big(4097, 0);
    EXPECT_EQ(wire::compact(big), big);
    // At 4096 it is.
    EXPECT_LT(wire::compact(Bytes(4096, 0)).size(), 4096u);
    // Incompressible or tiny: unchanged.
    Bytes noise(64);
    uint32_t n = 1;
    // A fixed linear congruential sequence gives the same noise in every run, and its top byte is
    // used because the low bits of such a sequence repeat quickly.
    for (auto& x : noise) x = uint8_t((n = n * 1664525 + 1013904223) >> 24);
    EXPECT_EQ(wire::compact(noise), noise);
    EXPECT_EQ(wire::compact(Bytes(10, 0)), Bytes(10, 0));

    // A trailer that claims more than 4096 or fewer than 56 bytes is rejected before inflating.
    for (size_t claim : {size_t(55), size_t(4097), size_t(1) << 31}) {
        // For 55 and 4097 the claim is true, so only the size limits can refuse the stream. For
        // 2^31 a short stream stands in, and its trailer is overwritten below.
        Bytes z = wire::gzip(Bytes(claim > 5000 ? 100 : claim, 0));
        ASSERT_GE(z.size(), 18u);
        // The last four bytes of a gzip stream hold the inflated size with the low byte first.
        for (int i = 0; i < 4; ++i) z[z.size() - 4 + i] = uint8_t(claim >> (8 * i));
        EXPECT_FALSE(wire::decode(z).has_value()) << claim;
    }
    // A stream whose trailer lies about its size, or is cut, is rejected.
    sim::Room room;
    make_human(room, 0);
    Bytes z = wire::compact(snapshot_for(room, 0));
    Bytes lie = z;
    // Flipping the lowest bit moves the claimed size by one, still within the limits, so the
    // mismatch is found by inflating.
    lie[lie.size() - 4] ^= 1;
    EXPECT_FALSE(wire::decode(lie).has_value());
    Bytes cut(z.begin(), z.begin() + long(z.size() / 2));
    // Puts the true size trailer back after the cut, so that the size check passes and the broken
    // deflate data itself has to be refused.
    cut.insert(cut.end(), z.end() - 4, z.end());
    EXPECT_FALSE(wire::decode(cut).has_value());
}

}  // namespace
