// World snapshot costs: the common part of a full plain room, the personal tail per
// recipient, and the client's decode.

#include <benchmark/benchmark.h>

#include <array>

#include "alloc_count.h"
#include "net/wire.h"

namespace {

namespace wire = net::wire;

// Twelve players, every pulse slot in use, a few wounded seats.
sim::Room& full_room() {
    // The room is filled on the first call and shared by all the benchmarks below, which take it
    // as const. Without the ready check each further call would push another 40 shots and 8
    // impacts into it.
    static sim::Room room;
    static bool ready = false;
    if (ready) return room;
    ready = true;
    for (int s = 0; s < 12; ++s) {
        sim::Car& c = room.cars[size_t(s)];
        c.bot = false;
        c.park = false;
        c.pos = sim::Map::at(40.0 * s, 1.5);
        c.v = 20.0;
        // Seats 0, 3, 6 and 9 get 1.5 here, the other eight 0.
        c.wounds[1] = s % 3 == 0 ? 1.5 : 0.0;
    }
    for (int i = 0; i < 40; ++i) {
        sim::Pulse p;
        p.id = i;
        // Owners run from 12 to 41, so no pulse belongs to the twelve cars set up above. At i = 30
        // the count starts again at 12, which gives owners 12 to 21 two pulses each.
        p.owner = 12 + i % 30;
        // Five pulses (i = 0, 9, 18, 27 and 36) get module 4.
        p.module = i % 9 == 0 ? 4 : 0;
        p.pos = sim::Map::at(10.0 * i, 2.0);
        p.dir = {0.6, 0.8};
        p.z = 1.2;
        room.shots.push_back(p);
    }
    // Impacts are copies of the first eight shots, ids 0 to 7 included, with only the module
    // changed, so the shots have to be in the list first.
    for (int i = 0; i < 8; ++i) {
        sim::Pulse p = room.shots[size_t(i)];
        p.module = 4;
        room.impacts.push_back(p);
    }
    // The clock is set directly and the room is never stepped here, so cars and pulses stay where
    // they were put and every benchmark works on the same contents.
    room._clock = 12.0;
    return room;
}

void BM_World(benchmark::State& state) {
    const sim::Room& room = full_room();
    uint32_t tick = 0;
    for (auto _ : state) benchmark::DoNotOptimize(wire::world(room, tick++));
    // The size comes from one more snapshot made after the loop, outside the timed part.
    state.SetLabel(std::to_string(wire::world(room, 0).size()) + " bytes");
}
BENCHMARK(BM_World);

void BM_PersonalInPlace(benchmark::State& state) {
    const sim::Room& room = full_room();
    const wire::Bytes common = wire::world(room, 1);
    wire::Bytes out = common;
    int slot = 0;
    // Read once both buffers exist, so that their own allocations stay out of the count.
    const long before = bench::allocations();
    for (auto _ : state) {
        // out started as a copy of common and so has its length, which lets this overwrite it
        // without growing it. The copy is timed together with the tail.
        std::copy(common.begin(), common.end(), out.begin());
        wire::personal_into(out, room.cars[size_t(slot)], {3, 0, 1000});
        slot = (slot + 1) % 12;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["allocs/iter"] =
        benchmark::Counter(double(bench::allocations() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PersonalInPlace);

// Counterpart of BM_PersonalInPlace: personal returns a buffer of its own and leaves common as it
// was, so nothing has to be restored between recipients.
void BM_PersonalCopy(benchmark::State& state) {
    const sim::Room& room = full_room();
    const wire::Bytes common = wire::world(room, 1);
    int slot = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(wire::personal(common, room.cars[size_t(slot)], {3, 0, 1000}));
        slot = (slot + 1) % 12;
    }
}
BENCHMARK(BM_PersonalCopy);

// The client's path: the previous site list and the cache, sites unchanged.
void BM_Decode(benchmark::State& state) {
    const sim::Room& room = full_room();
    const wire::Bytes snap = wire::personal(wire::world(room, 1), room.cars[0], {3, 0, 1000});
    wire::SiteCache cache{true, {}, {}};
    // This untimed decode supplies the site list and is given the same cache, so the first timed
    // iteration already has a predecessor.
    auto sites = wire::decode(snap, {}, true, &cache)->houses;
    for (auto _ : state) {
        auto fs = wire::decode(snap, sites, true, &cache);
        benchmark::DoNotOptimize(fs);
    }
}
BENCHMARK(BM_Decode);

// Every site byte decoded into the reused list.
void BM_DecodeSites(benchmark::State& state) {
    const sim::Room& room = full_room();
    const wire::Bytes snap = wire::personal(wire::world(room, 1), room.cars[0], {3, 0, 1000});
    auto sites = wire::decode(snap)->houses;
    for (auto _ : state) {
        // The null cache is what sets this loop apart from the one in BM_Decode.
        auto fs = wire::decode(snap, sites, true, nullptr);
        benchmark::DoNotOptimize(fs);
    }
}
BENCHMARK(BM_DecodeSites);

// A first snapshot: a fresh copy of the layout's sites.
void BM_DecodeCold(benchmark::State& state) {
    const sim::Room& room = full_room();
    const wire::Bytes snap = wire::personal(wire::world(room, 1), room.cars[0], {3, 0, 1000});
    for (auto _ : state) benchmark::DoNotOptimize(wire::decode(snap));
}
BENCHMARK(BM_DecodeCold);

// Same loop as BM_Decode but fed the compact form, so the difference between the two times is the
// price of expanding it.
void BM_DecodeCompact(benchmark::State& state) {
    const sim::Room& room = full_room();
    const wire::Bytes z = wire::compact(wire::personal(wire::world(room, 1), room.cars[0], {3, 0, 1000}));
    wire::SiteCache cache{true, {}, {}};
    auto sites = wire::decode(z, {}, true, &cache)->houses;
    for (auto _ : state) benchmark::DoNotOptimize(wire::decode(z, sites, true, &cache));
    state.SetLabel(std::to_string(z.size()) + " bytes");
}
BENCHMARK(BM_DecodeCompact);

}  // namespace

namespace {

// The compact form of one recipient's snapshot as the career server sends it: made afresh per
// send from a joined copy, or through the recipient's kept compressor from the two parts.
void BM_CompactPerSend(benchmark::State& state) {
    const sim::Room& room = full_room();
    const wire::Bytes common = wire::world(room, 1);
    std::array<uint8_t, wire::END> tail{};
    wire::personal_into(tail, room.cars[0], {3, 0, 1000});
    // common already has room for the tail in its last END bytes; the prefix is what comes before
    // them, the same for every recipient.
    const size_t prefix = common.size() - tail.size();
    for (auto _ : state) {
        wire::Bytes whole(common.begin(), common.begin() + std::ptrdiff_t(prefix));
        whole.insert(whole.end(), tail.begin(), tail.end());
        benchmark::DoNotOptimize(wire::compact(whole));
    }
}
BENCHMARK(BM_CompactPerSend);

void BM_CompactKept(benchmark::State& state) {
    const sim::Room& room = full_room();
    const wire::Bytes common = wire::world(room, 1);
    std::array<uint8_t, wire::END> tail{};
    wire::personal_into(tail, room.cars[0], {3, 0, 1000});
    const size_t prefix = common.size() - tail.size();
    // Lives across all iterations, so whatever it keeps is reused from one send to the next.
    wire::Compactor kept;
    const long before = bench::allocations();
    // The two parts go in as spans, without the joined copy that BM_CompactPerSend builds each
    // time.
    for (auto _ : state) benchmark::DoNotOptimize(kept.compact(std::span(common).first(prefix), tail).data());
    state.counters["allocs/iter"] =
        benchmark::Counter(double(bench::allocations() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CompactKept);

}  // namespace
