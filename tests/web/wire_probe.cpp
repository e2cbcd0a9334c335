// Prints a digest of world snapshots and of what the reader makes of them; the native build
// reaches the same through tests/net, so the browser client writes and reads the same bytes.
#include "net/wire.h"
#include "sim/rng.h"
#include "digests.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

// Fills 20 rooms with seeded random values, encodes each one, and folds both the bytes and the
// decoded values into one hash. A frame that does not decode, or reads back differently from gzip,
// ends the run with 0, which is not the expected digest, so main reports failure.
uint64_t wire_digest() {
    uint64_t h = 0;
    auto mix_bits = [&](uint64_t v) { h = sim::hash_combine(h, v); };
    // Hashes the exact bit pattern of the double, so a difference in the last bit shows, and so
    // does 0.0 against -0.0.
    auto mix = [&](double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        mix_bits(bits);
    };
    // One generator feeds all rounds, so the digest depends on the order and number of draws.
    // Adding, removing or moving a single draw below changes everything after it. Draws inside
    // braces are safe to rely on, as C++ evaluates a braced list from left to right.
    sim::Rng r(1903);
    for (int round = 0; round < 20; ++round) {
        sim::Room room;
        // Odd rounds have earning bots and even rounds do not, so both forms of the room are
        // encoded.
        room.earning_bots = round % 2 == 1;
        room._clock = r.uniform(0.0, 500.0);
        for (int s = 0; s < 44; ++s) {
            // A fresh record, so the digest follows the codec and not the room's creation.
            sim::Car& c = room.cars[size_t(s)];
            c = sim::Car{};
            c.slot = s;
            static constexpr int KINDS[] = {3, 24, 55, 7, 22, 52, 104, 12};
            // The indices 0 to 7 match the eight entries of KINDS; a change in the list needs a
            // change here.
            c.kind = KINDS[r.range(0, 7)];
            // Of the listed kinds only 104 passes this test.
            c.air = c.kind >= 100;
            // Slots from 12 up are bots without a draw; the short circuit means that only the
            // first twelve slots use up a random number here.
            c.bot = s >= 12 || r.next_unit() < 0.5;
            c.park = r.next_unit() < 0.1;
            // Six slots, 36 to 41, are walkers. The trooper and launched draws happen for these
            // alone.
            c.walk = s >= 36 && s < 42;
            c.trooper = c.walk && r.next_unit() < 0.5;
            c.tubes = int(r.range(0, 4));
            c.vest = int(r.range(0, 3));
            c.rocket_wait = r.uniform(0.0, 2.0);
            c.launched = c.walk && r.next_unit() < 0.3;
            c.airtime = r.uniform(0.0, 2.0);
            c.out = r.uniform(0.0, 3.0);
            c.floor_y = r.uniform(0.0, 3.3);
            c.levels = {int(r.range(0, 3)), int(r.range(0, 3)), int(r.range(0, 3)), int(r.range(0, 3))};
            // The first loadout entry repeats the fourth level instead of drawing its own value.
            c.loadout = {c.levels[3], int(r.range(0, 3)), int(r.range(0, 3)), int(r.range(0, 3))};
            c.skills = {int(r.range(0, 3)), int(r.range(0, 3)), int(r.range(0, 3)), int(r.range(0, 3))};
            c.crew = int(r.range(0, 3));
            c.seat = int(r.range(0, 3));
            c.fired = int(r.range(0, 1000));
            c.boost = r.uniform(-1.0, 1.0);
            c.pod_damage = int(r.range(0, 3));
            c.pod_repair = r.next_unit();
            c.wear_time = r.uniform(-1.0, 5.0);
            // Fixed zeros sit between drawn values, so worn and unworn entries occur side by side
            // in one record.
            c.wear = {r.next_unit(), 0.0, r.next_unit(), 0.0, r.next_unit(), 0.0, 0.0, r.next_unit()};
            c.core = int(r.range(0, 3));
            c.single = r.next_unit() < 0.2;
            c.service = r.next_unit() < 0.5;
            c.recovery = 2.25;
            c.repair_wait = r.uniform(0.0, 2.0);
            c.mission = int(r.range(0, 5));
            c.paid_lap = int(r.range(0, 63));
            // The largest value is 2097151, which has all 21 low bits set.
            c.stars = int(r.range(0, (1 << 21) - 1));
            c.road_best = int(r.range(0, 100000));
            c.steer = r.uniform(-1.0, 1.0);
            c.pos = {r.uniform(-200.0, 200.0), r.uniform(-200.0, 200.0)};
            c.foot = c.pos;
            c.yaw = r.uniform(-10.0, 10.0);
            c.look = r.uniform(-10.0, 10.0);
            c.v = r.uniform(-40.0, 40.0);
            c.u = r.uniform(-5.0, 5.0);
            c.z = r.uniform(0.0, 6.0);
            c.pitch = r.uniform(-1.15, 1.15);
            c.wounds = {r.uniform(-2.0, 4.0), r.uniform(-2.0, 4.0), 0.0, r.uniform(-2.0, 4.0)};
            c.push_time = r.uniform(0.0, 1.2);
            c.hit_flash = r.next_unit();
            c.rack = r.next_unit();
            c.lean = {r.uniform(-0.5, 0.5), r.uniform(-0.5, 0.5)};
            c.d = r.uniform(0.0, 800.0);
            c.repair = r.uniform(0.0, 3.0);
            c.mask = int(r.range(0, 255));
            // Kinds 24 and 55 carry extra state. Their draws are made only for those kinds, so the
            // kind picked above also decides how far the generator advances.
            if (c.kind == 24) {
                c.levels[3] = 3;
                c.hand_event = sim::Vec2{r.uniform(-7.0, 7.0), r.uniform(-1.2, 1.2)};
                c.beam_yaw = r.uniform(-4.0, 4.0);
                c.beam_end = sim::Vec3{r.uniform(-200.0, 200.0), r.uniform(0.0, 5.0), r.uniform(-200.0, 200.0)};
            }
            if (c.kind == 55) c.boom = sim::Boom{int(r.range(1, 3)), r.next_unit(), r.uniform(-3.1, 3.1), r.uniform(1.9, 4.6)};
        }
        // The 44 pulses split by index: 38 become shots, the next 4 impacts and the last 2 bullet
        // contacts.
        for (int i = 0; i < 44; ++i) {
            sim::Pulse p;
            // The upper end, 65535, is the largest number that fits 16 bits.
            p.id = int(r.range(0, 65535));
            p.owner = int(r.range(0, 43));
            p.module = int(r.range(0, 5));
            p.pos = {r.uniform(-250.0, 250.0), r.uniform(-250.0, 250.0)};
            p.z = r.uniform(0.0, 10.0);
            p.dir = {r.uniform(-1.0, 1.0), r.uniform(-1.0, 1.0)};
            p.pitch = r.uniform(-1.15, 1.15);
            (i < 38 ? room.shots : i < 42 ? room.impacts : room.bullet_contacts).push_back(p);
        }
        for (auto& site : room.houses) {
            site.built = r.next_unit() < 0.8;
            site.progress = r.next_unit();
            // The second draw is made only when the first falls below 0.3; otherwise the value is
            // 0.
            site.sections = r.next_unit() < 0.3 ? int(r.range(0, 255)) : 0;
            site.roof_lost = r.next_unit() < 0.2;
            site.grace = r.next_unit() < 0.2 ? 1.0 : 0.0;
            // Only a site that already has a value here gets a new one, so the sites of a newly
            // made room also shape the sequence of draws. The same holds for blades.
            if (site.upper) site.upper = int(r.range(0, 255));
            if (site.blades) site.blades = int(r.range(0, 15));
        }
        // Looks for the first slot below 12 that is not a bot. If slots 0 to 10 are all bots the
        // search stops at 11, and the line after the loop turns whichever slot was found into a
        // player, so a recipient always exists.
        int recipient = 0;
        while (recipient < 11 && room.cars[size_t(recipient)].bot) ++recipient;
        room.cars[size_t(recipient)].bot = false;
        // The shared world frame is built first and then made personal for the recipient. The last
        // argument of world is true in rounds 0, 3, 6 and so on up to 18.
        const net::wire::Bytes b = net::wire::personal(net::wire::world(room, uint32_t(round), round % 3 == 0),
                                                       room.cars[size_t(recipient)], {3, 1, 1000 + round});
        // Every byte written goes into the hash, which pins down the writer; the decoded values
        // mixed in below pin down the reader.
        for (uint8_t x : b) mix_bits(x);
        const auto fs = net::wire::decode(b);
        if (!fs) return 0;
        // The gzip form (zlib natively, stb in the browser) reads back as the same frame.
        const net::wire::Bytes z = net::wire::gzip(b);
        const auto fz = net::wire::decode(z);
        // The gzip bytes themselves stay out of the hash, because two compressors may pack the
        // same data differently. Only a few decoded fields are compared with the plain frame.
        if (!fz || fz->tick != fs->tick || fz->id != fs->id || fz->shots.size() != fs->shots.size() ||
            fz->cars[size_t(recipient)].d != fs->cars[size_t(recipient)].d)
            return 0;
        for (const auto& c : fs->cars) {
            mix(c.pos.x);
            mix(c.vel.x);
            mix(c.vel.y);
            mix(c.d);
            mix(c.x);
        }
        for (const auto& p : fs->shots) {
            mix(p.dir.x);
            mix(p.dir.y);
        }
        // A house without a spin counts as 0.0, so each house adds exactly one value.
        for (const auto& s : *fs->houses) mix(s.spin.value_or(0.0));
    }
    return h;
}

#ifndef WIRE_PROBE_NO_MAIN
int main() {
    const uint64_t d = wire_digest();
    // The casts fit the arguments to %llx on both builds, since uint64_t may be unsigned long on
    // one platform and unsigned long long on another.
    std::printf("wire digest %016llx (want %016llx)\n", (unsigned long long)d, (unsigned long long)WIRE_DIGEST);
    return d == WIRE_DIGEST ? 0 : 1;
}
#endif
