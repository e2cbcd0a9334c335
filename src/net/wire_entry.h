// Layout of one car entry in the world snapshot, named once for its writer and its reader.
#pragma once

#include <array>
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "net/wire.h"
#include "net/wire_bytes.h"
#include "sim/room.h"

namespace net::wire::entry {

using namespace bytes;

// How a field's value becomes bytes. PACKED bytes hold several small keys and are packed by hand.
enum Code : uint8_t { S16, S8, U8, LOW8, PACKED };

struct Field {
    int at;        // byte offset in the entry
    int width;     // bytes
    Code code;
    double scale;  // wire units per value unit (S16, S8)
};

inline constexpr Field X{0, 2, S16, PER_METRE};  // position, or the walker's foot position
inline constexpr Field Y{2, 2, S16, PER_METRE};
inline constexpr Field Z{4, 2, S16, PER_METRE};
inline constexpr Field V{6, 2, S16, PER_METRE};
inline constexpr Field SWAY{8, 1, PACKED, 0};     // side speed, or a walker's pitch
inline constexpr Field KIND{9, 1, U8, 1};
inline constexpr Field LEVELS{10, 1, PACKED, 0};
inline constexpr Field MASK{11, 1, LOW8, 1};
inline constexpr Field FIRED{12, 1, LOW8, 1};
inline constexpr Field FLAGS{13, 1, PACKED, 0};   // bot, park, on foot, boost; push time or airtime
inline constexpr Field YAW{14, 2, S16, PER_RADIAN};  // yaw, or a walker's look
inline constexpr Field CREW{16, 1, PACKED, 0};    // crew, seat, wounds; or a walker's out time
inline constexpr Field LOADOUT{17, 1, PACKED, 0};  // or a walker's floor height, boom angle, hand yaw
inline constexpr Field FIRING{18, 1, PACKED, 0};
inline constexpr Field HIT{19, 1, PACKED, 0};
inline constexpr Field SKILLS{20, 1, PACKED, 0};
inline constexpr Field RACK{21, 1, PACKED, 0};
inline constexpr Field POD{22, 1, PACKED, 0};
inline constexpr Field DENTS{23, 1, PACKED, 0};
inline constexpr Field SIDE_FIRED{24, 1, PACKED, 0};
inline constexpr Field LEAN_X{25, 1, S8, 140};  // wide forms only
inline constexpr Field LEAN_Y{26, 1, S8, 140};

inline constexpr std::array ALL{X,     Y,      Z,    V,      SWAY,   KIND, LEVELS, MASK,  FIRED,
                                FLAGS, YAW,    CREW, LOADOUT, FIRING, HIT,  SKILLS, RACK, POD,
                                DENTS, SIDE_FIRED, LEAN_X, LEAN_Y};

// The fields follow each other without gap or overlap and fill the wide form exactly.
constexpr bool tiles(int end) {
    int next = 0;
    for (const Field& f : ALL) {
        if (f.at != next || f.width < 1) return false;
        next += f.width;
    }
    return next == end;
}
static_assert(tiles(WIDTH + 2), "the field table must cover the car entry");
static_assert(LEAN_X.at == WIDTH, "the narrow form ends where the lean begins");

// Fields that carry one member of the car as it is, in both directions.
template <class T>
struct Plain {
    Field field;
    T sim::Car::*member;
};
inline constexpr std::tuple PLAIN{Plain<double>{Z, &sim::Car::z}, Plain<double>{V, &sim::Car::v},
                                  Plain<int>{KIND, &sim::Car::kind}, Plain<int>{MASK, &sim::Car::mask},
                                  Plain<int>{FIRED, &sim::Car::fired}};

inline void put(uint8_t* e, const Field& f, double v) {
    if (f.code == S16) put_s16(e + f.at, s16(v * f.scale));
    else e[f.at] = s8(v * f.scale);
}
inline void put(uint8_t* e, const Field& f, int v) {
    e[f.at] = f.code == U8 ? u8(v) : uint8_t(v & 255);
}
inline double get_real(const uint8_t* e, const Field& f) {
    return f.code == S16 ? get_s16(e + f.at) / f.scale : int8_t(e[f.at]) / f.scale;
}

inline void put_plain(uint8_t* e, const sim::Car& c) {
    std::apply([&](const auto&... p) { (put(e, p.field, c.*p.member), ...); }, PLAIN);
}

template <class T>
inline void get(T& out, const uint8_t* e, const Field& f) {
    if constexpr (std::is_same_v<T, double>) out = get_real(e, f);
    else out = e[f.at];
}
inline void get_plain(sim::Car& c, const uint8_t* e) {
    std::apply([&](const auto&... p) { (get(c.*p.member, e, p.field), ...); }, PLAIN);
}

}  // namespace net::wire::entry
