// A career checkpoint comes back from a profile file, where anything may have happened to it:
// whatever its bytes, a career room must start from it, step, and save a checkpoint that reads
// back the same.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/career_checkpoint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    sim::Career room;
    room.wall_clock = [] { return 1.8e9; };
    room.begin(sim::JoinSpec{}, net::decode_checkpoint(text));
    sim::Inputs in;
    in[0] = sim::Input{};
    in[0]->gas = true;
    for (int i = 0; i < 31; ++i) room.step(1.0 / 30.0, in);
    for (const sim::Car& c : room.cars)
        if (!sim::car_finite(c)) std::abort();
    const sim::CareerBulletin b = room.bulletin();
    if (!std::isfinite(b.time) || b.damage_left > sim::Room::CAREER_DAMAGE_LIMIT) std::abort();
    // What the room saves, a room of its own restores and saves unchanged.
    const std::string saved = net::encode_checkpoint(room.checkpoint());
    sim::Career again;
    again.wall_clock = [] { return 1.8e9; };
    again.begin(sim::JoinSpec{}, net::decode_checkpoint(saved));
    if (net::encode_checkpoint(again.checkpoint()) != saved) std::abort();
    return 0;
}
