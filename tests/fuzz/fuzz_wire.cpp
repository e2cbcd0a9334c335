// Snapshot reader under arbitrary bytes: raw input, a real snapshot with bytes overwritten,
// cut or grown, and its gzip form likewise. The reader must never crash, and what it accepts
// must be safe to index; the browser's inflate must agree with zlib's on the same bytes.

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "net/wire.h"

namespace {

using net::wire::Bytes;
namespace wire = net::wire;

// A snapshot that reaches every section: humans, a laser car, an excavator arm, troopers,
// wounds, pulses of every list.
Bytes seed_snapshot(bool career) {
    sim::Room room;
    room.earning_bots = career;
    for (int s : {0, 3, 7}) {
        room.cars[size_t(s)].bot = false;
        room.cars[size_t(s)].park = false;
    }
    room.cars[3].walk = true;
    room.cars[3].trooper = true;
    room.cars[7].wounds = {0.5, 0.0, 1.0, 0.0};
    sim::Car& laser = room.cars[17];
    laser.kind = 24;
    laser.walk = false;
    laser.levels[3] = 3;
    laser.hand_event = sim::Vec2{1.0, 0.2};
    laser.beam_end = sim::Vec3{1.0, 2.0, 3.0};
    sim::Car& dig = room.cars[33];
    dig.kind = 55;
    dig.walk = false;
    dig.boom = sim::Boom{1, 0.4, 0.5, 2.5};
    room.cars[38].trooper = true;
    for (int i = 0; i < 6; ++i) {
        sim::Pulse p;
        p.id = i;
        p.owner = 12 + i;
        p.module = i % 6;
        p.dir = {1.0, 0.0};
        room.shots.push_back(p);
    }
    room.impacts.push_back(room.shots[4]);
    room.bullet_contacts.push_back(room.shots[0]);
    room.houses[2].sections = 5;
    room.houses[2].blades = 3;
    return wire::personal(wire::world(room, 42, true), room.cars[0], {7, 1, 1000});
}

void check(const wire::FrameState& fs) {
    if (fs.cars.size() != 44 || !fs.houses || fs.houses->size() != wire::layout().sites.size()) std::abort();
    if (fs.id < 0 || fs.id >= 36) std::abort();
    if (fs.shots.size() + fs.impacts.size() + fs.bullet_contacts.size() > 44) std::abort();
    for (const auto* list : {&fs.shots, &fs.impacts, &fs.bullet_contacts})
        for (const sim::Pulse& p : *list)
            if (p.owner < -1 || p.owner >= 44 || p.module < 0 || p.module > 5 || p.seat < 0 || p.seat > 3) std::abort();
    for (const auto& c : fs.cars)
        if (c.tubes < 0 || c.tubes > 4 || c.seat < 0 || c.seat > 3 || c.crew < 0 || c.crew > 3 || c.mission < 0 ||
            c.mission > 5 || c.push >= int(fs.houses->size()) || c.build >= int(fs.houses->size()))
            std::abort();
    if (fs.profile.slot < 0 || fs.profile.slot > 3) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Bytes plain = seed_snapshot(false);
    static const Bytes career = seed_snapshot(true);
    static std::shared_ptr<std::vector<sim::Site>> sites;
    static wire::SiteCache cache{true, {}, {}};
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;

    Bytes b;
    const Bytes& seed = (mode & 8) ? career : plain;
    switch (mode & 7) {
        case 0:  // raw bytes
            b.assign(data, data + size);
            break;
        case 1:  // the snapshot with (offset, value) pairs written over it
        case 2: {
            b = seed;
            for (size_t i = 0; i + 2 < size; i += 3) b[(data[i] | data[i + 1] << 8) % b.size()] = data[i + 2];
            if ((mode & 7) == 2) b = wire::compact(b);
            break;
        }
        case 3: {  // cut or grown by a few bytes
            b = seed;
            const int delta = size ? int(int8_t(data[0])) : 0;
            b.resize(size_t(std::max<int>(0, int(b.size()) + delta)), size > 1 ? data[1] : 0);
            break;
        }
        case 4: {  // the gzip form with bytes written over it
            b = wire::compact(seed);
            for (size_t i = 0; i + 2 < size; i += 3) b[(data[i] | data[i + 1] << 8) % b.size()] = data[i + 2];
            break;
        }
        default:  // raw bytes behind a valid header
            b.assign(seed.begin(), seed.begin() + 10);
            b.insert(b.end(), data, data + size);
            break;
    }
    // The browser's inflate (stb) takes and refuses exactly what zlib does, and never crashes.
    if (b.size() >= 18 && (mode & 64)) {
        const size_t claimed = std::min<size_t>(b[b.size() - 4] | b[b.size() - 3] << 8, 4096);
        if (wire::stb_gunzip(b, claimed) != wire::gunzip(b, claimed)) std::abort();
    }
    auto fs = wire::decode(b, sites, (mode & 16) != 0, (mode & 32) ? &cache : nullptr);
    if (fs) {
        check(*fs);
        sites = fs->houses;
    }
    return 0;
}
