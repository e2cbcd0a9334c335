// Input packet and the table that tells a client's binary messages apart.

#include <algorithm>
#include <cmath>

#include "net/wire.h"
#include "net/wire_bytes.h"
#include "sim/math.h"

namespace net::wire {

using namespace bytes;

namespace {

// The cut-off also keeps a written aim within 16 bits: about 3.1426 rad becomes 31426, below
// 32767.
constexpr double AIM_LIMIT = sim::math::PI + 0.001;  // beyond it an aim means "no aim"
constexpr double PITCH_LIMIT = 1.15;

bool same(std::span<const uint8_t> b, const std::array<uint8_t, 2>& r) {
    return b.size() == 2 && b[0] == r[0] && b[1] == r[1];
}

}  // namespace

Bytes input_packet(const sim::Input& in) {
    const bool aimed = std::isfinite(in.aim) && std::fabs(in.aim) <= AIM_LIMIT;
    // The length carries meaning: 3 bytes have no aim, 5 add the aim and 7 add the pitch. A manual
    // input without a usable aim goes out as 3 bytes and loses its manual flag. Byte 0 keeps the 0
    // that input_state and classify require.
    Bytes out(aimed ? (in.manual ? 7 : 5) : 3, 0);
    // A steer outside -1..1 is clamped, so the byte stays 0..254.
    const double steer = std::isfinite(in.steer) ? std::clamp(in.steer, -1.0, 1.0) : 0.0;
    out[1] = uint8_t(nearest(PER_STEER * steer) + 127);
    // Mode shrinks to one bit: 3 is sent as 0x80 and read back as 1. Reset has no bit here.
    out[2] = uint8_t((in.jump ? 1 : 0) | (in.brake ? 2 : 0) | (in.fire ? 4 : 0) | (in.park ? 8 : 0) |
                     (in.gas ? 16 : 0) | (in.mode.value_or(0) > 0 ? 0x80 : 0));
    if (aimed) put_s16(&out[3], s16(in.aim * PER_RADIAN));
    if (aimed && in.manual) {
        const double pitch = std::isfinite(in.pitch) ? std::clamp(in.pitch, -PITCH_LIMIT, PITCH_LIMIT) : 0.0;
        put_s16(&out[5], s16(pitch * PER_RADIAN));
    }
    return out;
}

std::optional<sim::Input> input_state(std::span<const uint8_t> b) {
    if ((b.size() != 3 && b.size() != 5 && b.size() != 7) || b[0] != 0) return std::nullopt;
    sim::Input in;
    // input_packet never writes 255, but that byte would give 128 / 127, hence the clamp.
    in.steer = std::clamp((b[1] - 127) / PER_STEER, -1.0, 1.0);
    in.jump = b[2] & 1;
    in.brake = (b[2] & 2) != 0;
    in.fire = (b[2] & 4) != 0;
    in.park = (b[2] & 8) != 0;
    in.gas = (b[2] & 16) != 0;
    in.reset = false;
    in.mode = b[2] >> 7;
    // 99 lies beyond AIM_LIMIT, so a 3-byte input reads as having no aim.
    in.aim = b.size() >= 5 ? get_s16(&b[3]) / PER_RADIAN : 99.0;
    if (b.size() == 7) {
        in.aim = std::clamp(in.aim, -sim::math::PI, sim::math::PI);
        in.manual = true;
        in.pitch = std::clamp(get_s16(&b[5]) / PER_RADIAN, -PITCH_LIMIT, PITCH_LIMIT);
    }
    return in;
}

std::optional<GarageCommand> garage_command(std::span<const uint8_t> b) {
    if (b.size() != 3 || b[0] < 1 || b[0] > LAST_GARAGE) return std::nullopt;
    return GarageCommand{b[0], b[1], b[2]};
}

// Input and garage messages can both be 3 bytes long; byte 0 separates them, 0 for input and 1 to
// LAST_GARAGE for garage. Timing reports are recognised by length alone.
Message classify(std::span<const uint8_t> b) {
    if (same(b, request_gzip)) return Message::gzip;
    if (same(b, request_bullet_contacts)) return Message::bullet_contacts;
    if (same(b, request_drop)) return Message::drop;
    if (same(b, request_car)) return Message::car;
    if (b.size() == 16 || b.size() == 28) return Message::timing_report;
    if ((b.size() == 3 || b.size() == 5 || b.size() == 7) && b[0] == 0) return Message::input;
    if (garage_command(b)) return Message::garage;
    return Message::ignored;
}

}  // namespace net::wire
