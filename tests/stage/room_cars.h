#pragma once
// A full room of 44 cars on the road for the stage's vehicle pictures and benchmarks: the own car
// (slot 0) behind the pack, the other 43 three abreast ahead of it, of many kinds.

#include <memory>
#include <vector>

#include "net/wire.h"
#include "sim/map.h"

namespace room_cars {

inline constexpr double START = 75.0;  // road distance of the own car, m

inline net::wire::FrameState full_room() {
    static const sim::Map map;  // bakes the road the cars stand on
    net::wire::FrameState s;
    s.tick = -1;
    s.id = 0;
    s.cars.resize(44);
    // Scene-built cars, fleet cars, trucks, the excavator.
    static constexpr int KINDS[] = {0, 1, 2, 3, 10, 4, 32, 52, 13, 55, 9, 24, 11, 20, 16, 60, 17, 29, 21};
    for (int i = 0; i < 44; ++i) {
        net::wire::CarView& c = s.cars[size_t(i)];
        c.slot = i;
        c.kind = i == 0 ? 3 : KINDS[size_t(i) % std::size(KINDS)];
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
