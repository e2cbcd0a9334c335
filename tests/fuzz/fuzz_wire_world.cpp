// The snapshot writer under arbitrary room state: whatever the records hold (NaN, huge or
// negative values, unknown kinds), the snapshot it writes must read back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "net/wire.h"

namespace {

namespace wire = net::wire;

// Reads values off the fuzzer's bytes; zeros once they run out.
struct Source {
    // Next unread byte; it moves only while n, the count of bytes left, is above zero, so reads
    // stop at the end of the input.
    const uint8_t* p;
    size_t n;
    uint8_t byte() {
        if (!n) return 0;
        --n;
        return *p++;
    }
    // Both ends are included, and an exhausted source gives lo. With 0 to 43, byte 50 gives 50 %
    // 44 = 6. hi must not be lo - 1, which would make the divisor zero.
    int small(int lo, int hi) { return lo + byte() % (hi - lo + 1); }
    // Takes four bytes, highest first, so four 0xFF bytes give -1. The shift is done unsigned
    // because bits may run into the sign.
    int any_int() {
        int32_t v = 0;
        for (int i = 0; i < 4; ++i) v = int32_t(uint32_t(v) << 8 | byte());
        return v;
    }
    // One byte below 128 gives a value from -23.68 to 23.31; a higher one takes eight more bytes
    // as the raw bits of a double, which is where NaN, infinities and huge values come from. An
    // exhausted source gives -23.68 here, not 0.
    double real() {
        uint64_t bits = 0;
        const uint8_t k = byte();
        if (k < 128) return (k - 64) * 0.37;  // ordinary values most of the time
        for (int i = 0; i < 8; ++i) bits = bits << 8 | byte();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One room, put back to its first state on every run, so a finding replays from its input.
    static sim::Room r;
    // Copied once, on the first run, before anything below has changed the room.
    static const std::vector<sim::Car> cars = r.cars;
    static const std::vector<sim::Site> houses = r.houses;
    r.cars = cars;
    r.houses = houses;
    Source in{data, size};
    r.earning_bots = in.byte() & 1;
    r._clock = in.real();
    r.shots.clear();
    r.impacts.clear();
    r.bullet_contacts.clear();

    // Read before the changes, but applied to the car only after them.
    const int recipient = in.small(0, 11);
    for (int k = 0, changes = in.small(0, 60); k < changes; ++k) {
        sim::Car& c = r.cars[size_t(in.small(0, 43))];
        switch (in.small(0, 19)) {
            // Braced lists are evaluated left to right, so the same bytes fill the same fields
            // under every compiler.
            case 0: c.pos = {in.real(), in.real()}; break;
            case 1: c.kind = in.byte() & 1 ? in.any_int() : (in.byte() & 1 ? 24 : 55); break;
            case 2: c.levels = {in.any_int(), in.any_int(), in.any_int(), in.any_int()}; break;
            case 3: c.walk = in.byte() & 1; c.foot = {in.real(), in.real()}; break;
            case 4: c.wounds = {in.real(), in.real(), in.real(), in.real()}; break;
            case 5: c.bot = in.byte() & 1; c.park = in.byte() & 1; break;
            case 6: c.boom = sim::Boom{in.any_int(), in.real(), in.real(), in.real()}; break;
            case 7: c.hand_event = sim::Vec2{in.real(), in.real()}; break;
            case 8: c.beam_end = sim::Vec3{in.real(), in.real(), in.real()}; c.beam_yaw = in.real(); break;
            case 9: c.trooper = in.byte() & 1; c.tubes = in.any_int(); c.vest = in.any_int(); break;
            case 10: c.yaw = in.real(); c.look = in.real(); c.v = in.real(); c.u = in.real(); break;
            case 11: c.crew = in.any_int(); c.seat = in.any_int(); c.mode = in.any_int(); break;
            case 12: c.loadout = {in.any_int(), in.any_int(), in.any_int(), in.any_int()}; break;
            case 13: c.skills = {in.any_int(), in.any_int(), in.any_int(), in.any_int()}; break;
            case 14: c.rack = in.real(); c.single = in.byte() & 1; c.rocket_wait = in.real(); break;
            case 15: c.push = in.any_int(); c.build = in.any_int(); c.mission = in.any_int(); break;
            case 16: c.repair = in.real(); c.repair_wait = in.real(); c.mask = in.any_int(); c.recovery = in.real(); break;
            case 17: c.out = in.real(); c.floor_y = in.real(); c.airtime = in.real(); c.launched = in.byte() & 1; break;
            case 18: c.fired = in.any_int(); c.side_fired = in.any_int(); c.firing_mask = in.any_int(); break;
            default: c.pod_damage = in.any_int(); c.pod_repair = in.real(); c.pod_wait = in.real(); break;
        }
    }
    // Up to 90 pulses over three lists, well past the 44 in total that fuzz_wire.cpp accepts from
    // a decoded frame.
    for (int k = 0, count = in.small(0, 90); k < count; ++k) {
        sim::Pulse p;
        p.id = in.any_int();
        p.owner = in.any_int();
        p.module = in.small(0, 7);
        p.pos = {in.real(), in.real()};
        p.dir = {in.real(), in.real()};
        p.pitch = in.real();
        const int list = in.small(0, 2);
        (list == 0 ? r.shots : list == 1 ? r.impacts : r.bullet_contacts).push_back(p);
    }
    for (int k = 0, changes = in.small(0, 10); k < changes; ++k) {
        sim::Site& h = r.houses[size_t(in.small(0, int(r.houses.size()) - 1))];
        h.built = in.byte() & 1;
        h.sections = in.any_int();
        h.progress = in.real();
        h.grace = in.real();
        // upper and blades change only where they already test true, so a site without them does
        // not gain them here.
        if (h.upper) h.upper = in.any_int();
        if (h.blades) h.blades = in.any_int();
    }
    // Set last, since the changes above may have made this car a bot; the slot is what the decoded
    // id is compared with.
    sim::Car& me = r.cars[size_t(recipient)];
    me.bot = false;
    me.slot = recipient;

    const bool contacts = in.byte() & 1;
    const wire::Bytes common = wire::world(r, 5, contacts);
    const wire::Bytes snap = wire::personal(common, me, {in.any_int(), in.any_int(), int64_t(in.any_int())});
    // The personal part must fill room already present in the common snapshot, never lengthen it.
    if (snap.size() != common.size()) std::abort();
    const auto fs = wire::decode(snap);
    if (!fs || fs->id != recipient) std::abort();
    // The gzip form goes through the same reader and must be accepted too.
    const auto packed = wire::decode(wire::compact(snap));
    if (!packed) std::abort();
    return 0;
}
