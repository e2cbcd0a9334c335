// Input packets and control requests under arbitrary bytes, and the packet writer under
// arbitrary input records (NaN and infinities included).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "net/wire.h"

namespace wire = net::wire;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const wire::Message m = wire::classify(bytes);
    const auto in = wire::input_state(bytes);
    if (in.has_value() != (m == wire::Message::input)) std::abort();
    if (in) {
        if (!(in->steer >= -1.0 && in->steer <= 1.0) || !std::isfinite(in->aim)) std::abort();
        if (in->manual && !(std::fabs(in->pitch) <= 1.15 && std::fabs(in->aim) <= 3.1416)) std::abort();
        // What was read writes back as a packet of the same form (a 5-byte aim past pi + 0.001
        // reads as "no aim" and goes back in the short form), with the steer byte kept in 0..254.
        const wire::Bytes again = wire::input_packet(*in);
        const bool aimed = std::fabs(in->aim) <= 3.14159265358979323846 + 0.001;
        if ((aimed && again.size() != size) || again[1] != std::min<int>(data[1], 254) ||
            wire::classify(again) != wire::Message::input)
            std::abort();
    }

    // The writer on records built from raw bits.
    if (size >= 26) {
        sim::Input rec;
        std::memcpy(&rec.steer, data, 8);
        std::memcpy(&rec.aim, data + 8, 8);
        std::memcpy(&rec.pitch, data + 16, 8);
        rec.manual = data[24] & 1;
        rec.gas = data[24] & 2;
        rec.mode = int(int8_t(data[25]));
        const wire::Bytes p = wire::input_packet(rec);
        if (wire::classify(p) != wire::Message::input || !wire::input_state(p)) std::abort();
        if (p[1] > 254) std::abort();
    }
    return 0;
}
