#pragma once
// A full room of 44 cars on the road for the stage's vehicle pictures and benchmarks: the kinds a
// new room gives its slots (fleet cars, trucks, excavators and two small planes), the own car
// (slot 0) behind the pack, the other 43 three abreast ahead of it.

#include <memory>
#include <vector>

#include "net/wire.h"
#include "sim/map.h"
#include "sim/room.h"

namespace room_cars {

inline constexpr double START = 75.0;  // road distance of the own car, m

inline net::wire::FrameState full_room() {
    static const sim::Room room;  // bakes the road the cars stand on; its slots' kinds
    net::wire::FrameState s;
    s.tick = -1;
    s.id = 0;
    s.cars.resize(44);
    for (int i = 0; i < 44; ++i) {
        net::wire::CarView& c = s.cars[size_t(i)];
        c.slot = i;
        c.kind = room.cars[size_t(i)].kind;
        const double d = i == 0 ? START : START + 9.0 + 6.5 * ((i - 1) / 3);
        const double lane = i == 0 ? 0.0 : ((i - 1) % 3 - 1) * 3.4;
        c.pos = sim::Map::at(d, lane);
        c.yaw = sim::Map::yaw(d);
        c.d = d;
        c.x = lane;
    }
    s.houses = std::make_shared<std::vector<sim::Site>>();
    return s;
}

}  // namespace room_cars
